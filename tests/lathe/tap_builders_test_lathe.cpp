// The lathe cycle-positioning and tapping builders: the records they queue
// for a parsed block (words in tenths, X on the diameter), their refusals and
// the spindle counts of a tap feed.
#include "../interpreter/interpreter_support.h"

#include <functional>

#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"

namespace {

struct LatheTapBuilders : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_axis_parameter(KIND_RATIO, AXIS_X, 20000);
    set_axis_parameter(KIND_RATIO, AXIS_Y, 20000);
    set_axis_parameter(KIND_RATIO, AXIS_Z, 40000);
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
    set_parameter_by_number(LPAR_SUBSPINDLE_STEPS_PER_REV, 2000);
    set_parameter_by_number(315, 0);  // COMMON SWITCH 4
    compute_axis_unit_scales();
    modal_codes[GROUP_FEED_MODE] = 99;
    modal_codes[GROUP_POLAR] = 113;
    modal_codes[GROUP_CONSTANT_SURFACE_SPEED] = 97;
    set_setting(SETTING_EXACT_STOP_CANNED_XY, 0);
    commanded_spindle_speed = 1000;
    main_spindle_queued_speed = 0;
    g14_active = 0;
    spindle_mode_resync_pending = 0;
    css_move_marker = 1;
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = axis_offsets[a] = 0;
  }
  void TearDown() override {
    modal_codes[GROUP_CANNED_CYCLE] = 80;
    g14_active = 0;
    interpreter_test::TearDown();
  }
  // Parses line (a G01 block, so its words stay in tenths) with the canned cycle g in force.
  static void words(const std::string& line, int16_t g) {
    ASSERT_EQ(parse(line), 0) << line;
    ASSERT_EQ(block_words_in_tenths, 1) << line;
    modal_codes[GROUP_CANNED_CYCLE] = g;
  }
  static int16_t at() { return motion_queue_write_index.load(); }
  static const motion_block_rec& block(int16_t slot) { return motion_queue[slot]; }
  static int16_t next(int16_t slot) { return int16_t((slot + 1) % motion_queue_size); }
};

}  // namespace

TEST_F(LatheTapBuilders, CyclePositioningRecords) {
  struct row {
    const char* name;
    std::function<void()> check;
  };
  const row rows[] = {
      {"X2.0 (diameter) positions X 1.0 on the radius, SBK, Z left alone", [] {
         words("G01 X2.0 Z-0.5 F10.", 83);
         const int16_t s = at();
         queue_cycle_positioning_move(0);
         ASSERT_EQ(at(), next(s));
         const auto& r = block(s);
         EXPECT_EQ(r.code, 0);
         EXPECT_EQ(r.kind[AXIS_X], 2);
         EXPECT_EQ(r.target[AXIS_X], 10000);
         EXPECT_EQ(axis_targets[AXIS_X], 10000);
         EXPECT_EQ(r.kind[AXIS_Z], 0);
         EXPECT_EQ(r.flags & BLOCK_SINGLE_BLOCK, BLOCK_SINGLE_BLOCK);
         EXPECT_EQ(r.flags & BLOCK_EXACT_STOP, 0);
       }},
      {"setting 57 on adds EXT", [] {
         set_setting(SETTING_EXACT_STOP_CANNED_XY, 1);
         words("G01 X1.0 F10.", 83);
         const int16_t s = at();
         queue_cycle_positioning_move(0);
         EXPECT_EQ(block(s).flags & BLOCK_EXACT_STOP, BLOCK_EXACT_STOP);
         set_setting(SETTING_EXACT_STOP_CANNED_XY, 0);
       }},
      {"a drilling block without X..C queues nothing", [] {
         words("G01 Z-0.5 F10.", 83);
         const int16_t s = at();
         queue_cycle_positioning_move(0);
         EXPECT_EQ(at(), s);
       }},
      {"a tapping cycle positions even without X..C", [] {
         words("G01 Z-0.5 F10.", 84);
         const int16_t s = at();
         queue_cycle_positioning_move(0);
         EXPECT_EQ(at(), next(s));
       }},
      {"a repetition already at its position queues nothing", [] {
         words("G01 X1.0 F10.", 83);
         const int16_t s = at();
         queue_cycle_positioning_move(1);
         EXPECT_EQ(at(), s);
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    r.check();
  }
}

TEST_F(LatheTapBuilders, TapCycleRecords) {
  struct row {
    const char* name;
    std::function<void()> check;
  };
  const row rows[] = {
      {"G84 under G99: code 17, kind 10, per-rev counts, modal bits 7 on the tap block only", [] {
         words("G01 Z-0.5 F0.05", 84);
         const int16_t s = at();
         const int16_t kept = sequence_block_marks;
         EXPECT_EQ(queue_tap_cycle_move(84), 1);
         ASSERT_EQ(at(), next(s));
         const auto& r = block(s);
         EXPECT_EQ(r.code, 17);
         EXPECT_EQ(r.kind[AXIS_Z], 10);
         EXPECT_EQ(r.target[AXIS_Z], -5000);
         // 0.5 in at 0.05 in a turn: 10 turns of 4096 counts.
         EXPECT_EQ(r.length_2, 40960);
         EXPECT_EQ(r.marks & MARK_FEED_PER_REV, MARK_FEED_PER_REV);
         EXPECT_EQ(r.marks & 7, 7);
         EXPECT_EQ(sequence_block_marks, kept);
       }},
      {"G184 under G98: code 18, kind 11, counts from S", [] {
         modal_codes[GROUP_FEED_MODE] = 98;
         words("G01 Z-0.5 F50.", 184);
         const int16_t s = at();
         EXPECT_EQ(queue_tap_cycle_move(184), 1);
         const auto& r = block(s);
         EXPECT_EQ(r.code, 18);
         EXPECT_EQ(r.kind[AXIS_Z], 11);
         // 0.5 in at 50 in/min is 0.01 min: 10 turns at 1000 rpm.
         EXPECT_EQ(r.length_2, 40960);
         EXPECT_EQ(r.marks & MARK_FEED_PER_REV, 0);
       }},
      {"G14: select blocks 0 and 1 around the tap, the secondary spindle's counts", [] {
         g14_active = 1;
         words("G01 Z-0.5 F0.05", 84);
         const int16_t s = at();
         EXPECT_EQ(queue_tap_cycle_move(84), 1);
         EXPECT_EQ(block(s).letter, 'S');
         EXPECT_EQ(block(s).code, 102);
         EXPECT_EQ(block(s).value, 0);
         EXPECT_EQ(block(next(s)).code, 17);
         EXPECT_EQ(block(next(s)).length_2, 20000);
         EXPECT_EQ(block(next(next(s))).code, 102);
         EXPECT_EQ(block(next(next(s))).value, 1);
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    r.check();
  }
}

// Each refusal queues its alarm block and leaves the Z target where it was.
TEST_F(LatheTapBuilders, TapCycleRefusals) {
  struct row {
    const char* name;
    const char* line;
    int32_t speed;
    int16_t alarm;
  };
  const row rows[] = {
      {"no spindle speed", "G01 Z-0.5 F0.05", 0, ALARM_NO_SPINDLE_SPEED},
      {"no feed", "G01 Z-0.5 F0.05", 1000, ALARM_NO_FEED_RATE},
      {"no Z travel", "G01 Z0 F0.05", 1000, ALARM_INVALID_MOTION_IN_G74_G84},
      {"no Z word", "G01 X1.0 F0.05", 1000, ALARM_INVALID_MOTION_IN_G74_G84},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    commanded_spindle_speed = r.speed;
    words(r.line, 84);
    if (r.alarm == ALARM_NO_FEED_RATE) block_word_values[letter_slot('F')] = 0;
    const int16_t s = at();
    EXPECT_EQ(queue_tap_cycle_move(84), 0);
    ASSERT_EQ(at(), next(s));
    EXPECT_EQ(block(s).code, -r.alarm);
    EXPECT_EQ(axis_targets[AXIS_Z], 0);
  }
}

TEST_F(LatheTapBuilders, TapFeedCounts) {
  words("G01 Z-0.5 F0.05", 84);
  EXPECT_EQ(tap_feed_per_min(-5000), 40960);
  EXPECT_EQ(tap_feed_per_min(5000), 40960);
  set_parameter_by_number(315, LCS4_VERT_TURNING_CENTER);
  EXPECT_EQ(tap_feed_per_min(5000), 20000);
  set_parameter_by_number(315, 0);
  // No travel on Z or X: 93 and nothing stored.
  const int16_t s = at();
  motion_queue[s].length_2 = 0;
  EXPECT_EQ(tap_feed_per_rev(), ALARM_NO_TAP_TRAVEL);
  EXPECT_EQ(motion_queue[s].length_2, 0);
  // Z travel, else X travel.
  axis_targets[AXIS_Z] = -5000;
  EXPECT_EQ(tap_feed_per_rev(), 0);
  EXPECT_EQ(motion_queue[s].length_2, 40960);
  axis_targets[AXIS_Z] = 0;
  axis_targets[AXIS_X] = 2500;
  EXPECT_EQ(tap_feed_per_rev(), 0);
  EXPECT_EQ(motion_queue[s].length_2, 20480);
}

// --- G195/G196: the live-tool and the rigid (vertical turning centre) taps ---

namespace {

struct LatheSyncTaps : LatheTapBuilders {
  void SetUp() override {
    LatheTapBuilders::SetUp();
    set_parameter_by_number(278, LCS3_SUBSPINDLE);
    set_parameter_by_number(LPAR_MAX_SUBSPINDLE_RPM, 4000);
    set_parameter_by_number(LPAR_LIVE_TOOL_CHNG_VEL, 300);
    set_parameter_by_number(LPAR_LIVE_TOOL_CHNG_DLAY, 250);
    live_tool_change_pending = 0;
    pending_stop_code = 0;
    modal_codes[GROUP_CANNED_CYCLE] = 80;
    axis_targets[AXIS_X] = -10000;  // on the diameter
    axis_targets[AXIS_Z] = -1000;
  }
  void TearDown() override {
    set_parameter_by_number(315, 0);
    set_parameter_by_number(278, 0);
    LatheTapBuilders::TearDown();
  }
  // Parses a G195/G196 block (its words stay in tenths for the dispatcher).
  static void tap_words(const std::string& line) {
    ASSERT_EQ(parse(line), 0) << line;
    ASSERT_EQ(block_words_in_tenths, 1) << line;
  }
  // The first record from slot s up to the write index with code c (and letter l when given); -1 none.
  static int16_t find(int16_t s, int16_t c, int16_t l = -1) {
    for (int16_t i = s; i != at(); i = next(i))
      if (block(i).code == c && (l < 0 || block(i).letter == l)) return i;
    return -1;
  }
};

}  // namespace

TEST_F(LatheSyncTaps, TapRecords) {
  struct row {
    const char* name;
    const char* line;
    int32_t switch_4;      // parameter 315
    int16_t flag;          // 1 G195/G196, 0 a tapping cycle (G95/G186 in group 9)
    int16_t cycle;         // group 9 for flag 0
    int16_t code;          // the tap block's code
    int16_t x_kind, z_kind;
    int32_t x_target, z_target;
    int32_t counts;        // the tap block's spindle counts
  };
  const row rows[] = {
      {"live tool, G195 along Z: code 88, Z forward", "G195 Z-0.5 F0.05 S500", 0, 1, 80, 88, 0, 10, -10000, -5000,
       32768},
      {"live tool, G196 along X: code 89, X reverse, on the radius", "G196 X-1. F0.05 S500", 0, 1, 80, 89, 11, 0, -5000,
       -1000, 40960},
      {"live tool, G196 along X and Z: both reverse", "G196 X-1. Z-0.5 F0.05 S500", 0, 1, 80, 89, 11, 11, -5000, -5000,
       32768},
      {"rigid, G195 along Z: code 17", "G195 Z-0.5 F0.05 S500", LCS4_VERT_TURNING_CENTER, 1, 80, 17, 0, 10, -10000,
       -5000, 16000},
      {"rigid, G196 along X and Z: X reverse, Z forward", "G196 X-1. Z-0.5 F0.05 S500", LCS4_VERT_TURNING_CENTER, 1, 80,
       18, 11, 10, -5000, -5000, 16000},
      {"live-tool cycle G95 (flag 0): Z only", "G195 X-1. Z-0.5 F0.05 S500", 0, 0, 95, 88, 0, 10, -10000, -5000, 32768},
      {"rigid cycle G186 (flag 0): Z reverse", "G195 Z-0.5 F0.05 S500", LCS4_VERT_TURNING_CENTER, 0, 186, 18, 0, 11,
       -10000, -5000, 16000},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    set_parameter_by_number(315, r.switch_4);
    tap_words(r.line);
    if (r.flag == 0) {
      modal_codes[GROUP_NONMODAL] = 0;
      modal_codes[GROUP_CANNED_CYCLE] = r.cycle;
    }
    const int16_t s = at();
    const bool rigid = r.switch_4 != 0;
    EXPECT_EQ(rigid ? queue_rigid_tap_move(r.flag) : queue_live_tool_tap_move(r.flag), 1);
    EXPECT_EQ(pending_stop_code, 0);
    const int16_t tap = find(s, r.code, 0);
    ASSERT_GE(tap, 0);
    const auto& t = block(tap);
    EXPECT_EQ(t.kind[AXIS_X], r.x_kind);
    EXPECT_EQ(t.kind[AXIS_Z], r.z_kind);
    if (r.x_kind) {
      EXPECT_EQ(t.target[AXIS_X], r.x_target);
    }
    if (r.z_kind) {
      EXPECT_EQ(t.target[AXIS_Z], r.z_target);
    }
    // One pitch a turn: F0.05 over 0.4 in of Z (or 0.5 in of X) of a 4096-count spindle, 2000 counts for the secondary.
    EXPECT_EQ(t.length_2, r.counts);
    EXPECT_EQ(t.marks & MARK_FEED_PER_REV, MARK_FEED_PER_REV);
    EXPECT_EQ(t.marks & 7, 7);
    // Then the machine-coordinate rapid back to where the tap started (after the select block 1 when rigid).
    int16_t back = next(tap);
    if (rigid) {
      EXPECT_EQ(block(back).letter, 'S');
      EXPECT_EQ(block(back).code, 102);
      EXPECT_EQ(block(back).value, 1);
      back = next(back);
    }
    EXPECT_EQ(block(back).code, 0);
    EXPECT_EQ(block(back).target[AXIS_X], -10000);
    EXPECT_EQ(block(back).target[AXIS_Z], -1000);
    EXPECT_EQ(block(back).flags & BLOCK_EXACT_STOP, 0);
    EXPECT_EQ(next(back), at());
    EXPECT_EQ(axis_targets[AXIS_X], -10000);
    EXPECT_EQ(axis_targets[AXIS_Z], -1000);
  }
}

// The rigid form selects the secondary spindle and gives it the block's
// speed, at most MAX SUBSPINDLE RPM, before anything else.
TEST_F(LatheSyncTaps, RigidTapSelectsTheSecondarySpindleAndLimitsItsSpeed) {
  set_parameter_by_number(315, LCS4_VERT_TURNING_CENTER);
  for (int32_t s : {500, 4500}) {
    SCOPED_TRACE(s);
    tap_words("G195 Z-0.5 F0.05 S" + std::to_string(s));
    const int16_t first = at();
    EXPECT_EQ(queue_rigid_tap_move(1), 1);
    EXPECT_EQ(block(first).letter, 'S');
    EXPECT_EQ(block(first).code, 102);
    EXPECT_EQ(block(first).value, 0);
    EXPECT_EQ(block(next(first)).letter, 'S');
    EXPECT_EQ(block(next(first)).code, 101);
    EXPECT_EQ(block(next(first)).value, s > 4000 ? 4000 : s);
    axis_targets[AXIS_Z] = -1000;
  }
}

TEST_F(LatheSyncTaps, LiveToolChangeSpeedAndSettingFiftySeven) {
  live_tool_change_pending = 1;
  set_setting(SETTING_EXACT_STOP_CANNED_XY, 1);
  tap_words("G195 Z-0.5 F0.05 S500");
  const int16_t s = at();
  EXPECT_EQ(queue_live_tool_tap_move(1), 1);
  EXPECT_EQ(live_tool_change_pending, 0);
  // The live tool's change speed (device 81 at parameter 143) and the dwell of parameter 72 come first.
  EXPECT_EQ(block(s).letter, 'T');
  EXPECT_EQ(block(s).value, 81);
  EXPECT_EQ(block(s).radius, 300);
  EXPECT_EQ(block(next(s)).letter, 'P');
  EXPECT_EQ(find(s, 17), -1);
  EXPECT_EQ(find(s, 102, 'S'), -1);  // no select blocks in the live-tool form
  const int16_t back = previous_queue_slot(at());
  EXPECT_EQ(block(back).code, 0);
  EXPECT_EQ(block(back).flags & BLOCK_EXACT_STOP, BLOCK_EXACT_STOP);
  set_setting(SETTING_EXACT_STOP_CANNED_XY, 0);
}

// A refusal of the words queues its alarm and ends the builder: no tap, no
// rapid back, the targets where they were. No travel (93) is found on the tap
// block itself: its alarm stands in for it and the rapid back still follows.
TEST_F(LatheSyncTaps, Refusals) {
  struct row {
    const char* name;
    const char* line;
    int32_t speed;  // the speed in force
    bool no_feed;
    int16_t alarm;
  };
  const row rows[] = {
      {"an R word", "G195 Z-0.5 F0.05 S500 R0.1", 0, false, ALARM_INVALID_ADDRESS_FORMAT},
      {"no spindle speed", "G195 Z-0.5 F0.05", 0, false, ALARM_NO_SPINDLE_SPEED},
      {"no feed", "G195 Z-0.5 F0.05 S500", 0, true, ALARM_NO_FEED_RATE},
      {"no travel", "G195 Z-0.1 F0.05 S500", 0, false, ALARM_NO_TAP_TRAVEL},
  };
  for (int32_t vtc : {0, LCS4_VERT_TURNING_CENTER}) {
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (vtc ? " (rigid)" : " (live tool)"));
      SetUp();
      set_parameter_by_number(315, vtc);
      commanded_spindle_speed = int16_t(r.speed);
      tap_words(r.line);
      if (r.no_feed) block_word_values[letter_slot('F')] = 0;
      const int16_t s = at();
      EXPECT_EQ(vtc ? queue_rigid_tap_move(1) : queue_live_tool_tap_move(1), 0);
      const int16_t alarm = find(s, int16_t(-r.alarm));
      ASSERT_GE(alarm, 0);
      EXPECT_EQ(find(s, vtc ? 17 : 88, 0), -1);
      if (r.alarm == ALARM_NO_TAP_TRAVEL) {
        EXPECT_NE(next(alarm), at());
        EXPECT_EQ(block(previous_queue_slot(at())).code, 0);
      } else {
        EXPECT_EQ(next(alarm), at());
      }
      EXPECT_EQ(axis_targets[AXIS_X], -10000);
      EXPECT_EQ(axis_targets[AXIS_Z], -1000);
    }
  }
}
