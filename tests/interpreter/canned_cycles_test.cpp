// Canned drilling cycles, rigid tapping and bolt-hole patterns, run through
// the read-ahead: the records each hole queues, in order.
#include "moves_support.h"

#include <string>
#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/run_state.h"

namespace {

struct CannedCycles : moves_test {
  std::vector<motion_block_rec> records;

  void SetUp() override {
    moves_test::SetUp();
    spindle_direction = 1;  // the spindle runs: no M03 before each hole
    commanded_spindle_speed = 1000;
    reset_canned_cycle_words();
  }

  // Runs the program through the read-ahead, taking every committed record
  // into records as the executor retires it.
  void run_program(const std::vector<std::string>& lines) {
    records.clear();
    store_program(lines);
    for (int i = 0; i < 400 && read_ahead_running; ++i) {
      run_read_ahead();
      take_records();
    }
    take_records();
  }
  void take_records() {
    for (int16_t slot = motion_queue_read_index.load(); slot != motion_queue_write_index.load();
         slot = next_queue_slot(slot))
      records.push_back(motion_queue[slot]);
    drain();
  }

  static bool is_move(const motion_block_rec& r) {
    if (r.code != 0 && r.code != 1) return false;
    if (r.letter != 0) return false;
    for (int16_t a = AXIS_X; a <= AXIS_B; ++a)
      if (r.kind[a] != 0) return true;
    return false;
  }
  // "R" rapid or "F" feed with the targets of the axes it names, e.g. "R X10000 Y10000".
  static std::string describe(const motion_block_rec& r) {
    std::string s = r.code == 0 ? "R" : "F";
    constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
    for (int16_t a = AXIS_X; a <= AXIS_B; ++a)
      if (r.kind[a] != 0) s += std::string(" ") + letters[a] + std::to_string(r.target[a]);
    return s;
  }
  std::vector<std::string> moves() const {
    std::vector<std::string> out;
    for (const motion_block_rec& r : records)
      if (is_move(r)) out.push_back(describe(r));
    return out;
  }
  // The Z targets of the moves that name only Z.
  std::vector<std::string> z_moves() const {
    std::vector<std::string> out;
    for (const motion_block_rec& r : records)
      if (is_move(r) && r.kind[AXIS_Z] != 0 && r.kind[AXIS_X] == 0 && r.kind[AXIS_Y] == 0) out.push_back(describe(r));
    return out;
  }
  int count(int16_t letter, int32_t value = -1) const {
    int n = 0;
    for (const motion_block_rec& r : records)
      if (r.letter == letter && (value == -1 || r.value == value)) ++n;
    return n;
  }
  const motion_block_rec* find_code(int16_t code) const {
    for (const motion_block_rec& r : records)
      if (r.code == code) return &r;
    return nullptr;
  }
};

using strings = std::vector<std::string>;

TEST_F(CannedCycles, G81DrillsEachHoleFromTheRPlane) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G81 X1. Y1. Z-0.5 R0.1 F5.", "X2.", "G80", "M30"});
  EXPECT_EQ(moves(), (strings{"R X0 Y0 Z10000",
                              "R X10000 Y10000", "R Z1000", "F Z-5000", "R Z1000",
                              "R X20000", "R Z1000", "F Z-5000", "R Z1000"}));
  // Every hole's records carry "CAN"; the positioning and the rapid to R are single-block stops.
  int moves_seen = 0, canned = 0, stops = 0;
  for (const motion_block_rec& r : records) {
    if (!is_move(r) || moves_seen++ == 0) continue;  // not the G00 before the cycle
    if (r.flags & BLOCK_CANNED) ++canned;
    if (r.flags & BLOCK_SINGLE_BLOCK) ++stops;
  }
  EXPECT_EQ(canned, 8);
  EXPECT_EQ(stops, 4);
  // The speed goes again with each hole, and each hole is counted for the tool.
  EXPECT_EQ(count('S'), 2);
  EXPECT_EQ(count('T', 173), 2);
}

TEST_F(CannedCycles, RetractPlaneAndBlocksWithoutPosition) {
  struct row {
    const char* name;
    std::vector<std::string> program;
    int16_t setting_28;
    strings expected;
  } rows[] = {
      {"G98 back to the initial plane",
       {"G00 G90 X0 Y0 Z1.", "G98 G81 X1. Z-0.5 R0.1 F5.", "G80"}, 0,
       {"R X0 Y0 Z10000", "R X10000", "R Z1000", "F Z-5000", "R Z10000"}},
      {"only Z, setting 28 off: no hole",
       {"G00 G90 X1. Y1. Z1.", "G99 G81 Z-0.5 R0.1 F5.", "G80"}, 0,
       {"R X10000 Y10000 Z10000"}},
      {"only Z, setting 28 on: a hole where the tool is",
       {"G00 G90 X1. Y1. Z1.", "G99 G81 Z-0.5 R0.1 F5.", "G80"}, 1,
       {"R X10000 Y10000 Z10000", "R Z1000", "F Z-5000", "R Z1000"}},
      {"L0 only positions",
       {"G00 G90 X0 Y0 Z1.", "G99 G81 X1. Y1. Z-0.5 R0.1 F5. L0", "G80"}, 0,
       {"R X0 Y0 Z10000", "R X10000 Y10000"}},
      {"G91: R and Z from the R plane",
       {"G00 G90 X0 Y0 Z1.", "G91 G99 G81 X1. Z-0.6 R-0.9 F5.", "G80"}, 0,
       {"R X0 Y0 Z10000", "R X10000", "R Z1000", "F Z-5000", "R Z1000"}},
      {"G91 repeated by L: every hole like the first",
       {"G00 G90 X0 Y0 Z1.", "G91 G99 G81 X1. Z-0.6 R-0.9 F5. L3", "G80"}, 0,
       {"R X0 Y0 Z10000", "R X10000", "R Z1000", "F Z-5000", "R Z1000", "R X20000", "R Z1000", "F Z-5000",
        "R Z1000", "R X30000", "R Z1000", "F Z-5000", "R Z1000"}},
      {"G98 repeated by L: back to the first initial plane",
       {"G00 G90 X0 Y0 Z1.", "G91 G98 G81 X1. Z-0.6 R-0.9 F5. L2", "G80"}, 0,
       {"R X0 Y0 Z10000", "R X10000", "R Z1000", "F Z-5000", "R Z10000", "R X20000", "R Z1000", "F Z-5000",
        "R Z10000"}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    set_setting(SETTING_CAN_CYCLE_ACT_WITHOUT_XY, c.setting_28);
    reset_modal_codes();
    reset_motion_queue();
    run_program(c.program);
    EXPECT_EQ(moves(), c.expected);
  }
}

TEST_F(CannedCycles, G83PecksWithFullRetractsAboveR) {
  set_setting(SETTING_CAN_CYCLE_DELTA_Z, 100);
  set_setting(SETTING_G83_RETRACT_ABOVE_R, 200);
  // From R 0.1 to Z-0.25: 0.35 deep in pecks of 0.1.
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G83 X1. Z-0.25 R0.1 Q0.1 F5.", "G80"});
  EXPECT_EQ(z_moves(), (strings{"R Z1000",
                                "F Z0", "R Z1200", "R Z100",
                                "F Z-1000", "R Z1200", "R Z-900",
                                "F Z-2000", "R Z1200", "R Z-1900",
                                "F Z-2500", "R Z1000"}));
}

TEST_F(CannedCycles, G73BreaksTheChipWithShrinkingPecks) {
  set_setting(SETTING_CAN_CYCLE_DELTA_Z, 100);
  // 0.6 deep: pecks 0.2, 0.15, 0.1, 0.1, then the last 0.05.
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G73 X1. Z-0.5 R0.1 I0.2 J0.05 K0.1 F5.", "G80"});
  EXPECT_EQ(z_moves(), (strings{"R Z1000",
                                "F Z-1000", "R Z-900",
                                "F Z-2500", "R Z-2400",
                                "F Z-3500", "R Z-3400",
                                "F Z-4500", "R Z-4400",
                                "F Z-5000", "R Z1000"}));
}

TEST_F(CannedCycles, PeckWordsAreChecked) {
  struct row {
    const char* block;
    int16_t alarm;
  } rows[] = {
      {"G83 X1. Z-0.5 R0.1 Q0 F5.", ALARM_INVALID_Q_IN_CANNED_CYCLE},
      {"G83 X1. Z-0.5 R0.1 I0.2 J0.05 F5.", ALARM_INVALID_IJKQ_IN_CANNED_CYCLE},
      {"G83 G70 I1. L4 Z-0.5 R0.1 F5.", ALARM_INVALID_IJKQ_IN_CANNED_CYCLE},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.block);
    reset_modal_codes();
    reset_motion_queue();
    reset_canned_cycle_words();
    pending_stop_code = 0;
    run_program({"G00 G90 X0 Y0 Z1.", c.block});
    EXPECT_EQ(pending_stop_code, c.alarm);
    EXPECT_EQ(z_moves(), strings{});
  }
}

TEST_F(CannedCycles, G84FloatingTapReversesAtDepthInsideTapMarks) {
  spindle_direction = 0;
  run_program({"G00 G90 X0 Y0 Z1.", "S500 G99 G84 X1. Z-0.5 R0.1 F5.", "G80"});
  EXPECT_EQ(z_moves(), (strings{"R Z1000", "F Z-5000", "F Z1000", "R Z1000"}));
  // The feed in and out cannot be stopped by single block or feed hold, the others can.
  for (const motion_block_rec& r : records) {
    if (!is_move(r) || r.kind[AXIS_Z] == 0) continue;
    EXPECT_EQ(r.marks & MARK_SEQUENCE_BITS, r.code == 1 ? MARK_SEQUENCE_BITS : 0) << describe(r);
  }
}

TEST_F(CannedCycles, RigidTapRecordAndItsAlarms) {
  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_RIGID_TAPPING);
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
  run_program({"G00 G90 X0 Y0 Z1.", "S1000 G99 G84 X1. Z-0.5 R0.1 F5. J2", "G80"});
  const motion_block_rec* tap = find_code(17);
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(tap->kind[AXIS_Z], 10);
  EXPECT_EQ(tap->target[AXIS_Z], -5000);
  // 0.6 in at 5 in/min and 1000 rpm: 120 turns of 4096 counts.
  EXPECT_EQ(tap->length_2, 120 * 4096);
  EXPECT_EQ(tap->centre_j, 200);
  EXPECT_EQ(z_moves(), (strings{"R Z1000", "R Z1000"}));

  struct row {
    const char* block;
    int16_t code;
  } rows[] = {
      {"G99 G84 X1. Z-0.5 R0.1 F5.", -ALARM_NO_SPINDLE_SPEED},  // no S given since the start
      {"S1000 G99 G84 X1. Z0.5 R0.1 F5.", -ALARM_INVALID_MOTION_IN_G74_G84},
      {"S1000 G99 G74 X1. Z-0.5 R0.1 F5. J12", -ALARM_INVALID_IJKQ_IN_CANNED_CYCLE},
      {"S1000 G99 G74 X1. Z-0.5 R0.1 F5.", 18},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.block);
    reset_modal_codes();
    reset_motion_queue();
    block_word_values[letter_slot('S')] = 0;
    run_program({"G00 G90 X0 Y0 Z1.", c.block, "G80"});
    EXPECT_NE(find_code(c.code), nullptr);
  }
}

TEST_F(CannedCycles, BoringCyclesShiftStopAndBoreBack) {
  set_setting(SETTING_G76_G77_SHIFT_DIR, 0);  // Q shifts along +X
  struct row {
    const char* block;
    strings expected;  // the moves after the rapid to (0, 0, 1)
    int jogs;
  } rows[] = {
      // G76: down, shift by I, out, back over the hole.
      {"G99 G76 X1. Z-0.5 R0.1 I0.05 F5.",
       {"R X10000", "R Z1000", "F Z-5000", "R X10500 Y0", "R Z1000", "R X10000 Y0 Z1000"}, 0},
      // G86: the spindle stops at depth and Z rapids out.
      {"G99 G86 X1. Z-0.5 R0.1 F5.", {"R X10000", "R Z1000", "F Z-5000", "R Z1000", "R Z1000"}, 0},
      // G87: the operator jogs Z out by hand.
      {"G99 G87 X1. Z-0.5 R0.1 F5.", {"R X10000", "R Z1000", "F Z-5000", "R Z1000"}, 1},
      // G89: feeds out again.
      {"G99 G89 X1. Z-0.5 R0.1 F5.", {"R X10000", "R Z1000", "F Z-5000", "F Z1000", "R Z1000"}, 0},
      // G77: shifted down to R below the part, bored up to Z, shifted out, up, back.
      {"G99 G77 X1. Z-0.2 R-0.5 Q0.05 F5.",
       {"R X10000", "R X10500 Y0", "R Z-5000", "R X10000 Y0", "F Z-2000", "R X10500 Y0", "R Z10000",
        "R X10000 Y0"}, 0},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.block);
    reset_modal_codes();
    reset_motion_queue();
    reset_canned_cycle_words();
    run_program({"G00 G90 X0 Y0 Z1.", c.block, "G80"});
    strings after = moves();
    ASSERT_FALSE(after.empty());
    after.erase(after.begin());
    EXPECT_EQ(after, c.expected);
    EXPECT_EQ(count('J'), c.jogs);
  }
}

TEST_F(CannedCycles, TiltedCycleDrillsAlongTheToolAxisByE) {
  // Without a gimbal spindle the tool axis points down Z.
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G161 X1. Y1. Z0 E0.5 F5.", "G80"});
  EXPECT_EQ(moves(), (strings{"R X0 Y0 Z10000", "R X10000 Y10000 Z0", "F X10000 Y10000 Z-5000",
                              "F X10000 Y10000 Z0"}));
  reset_modal_codes();
  reset_motion_queue();
  alarm_count = 0;
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G161 X1. Y1. Z0 F5.", "G80"});
  EXPECT_TRUE(alarm_posted(ALARM_INVALID_OR_MISSING_E_CODE));
}

TEST_F(CannedCycles, G184TapsAlongItsPath) {
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
  run_program({"G00 G90 X0 Y0 Z0", "S1000 G184 X0.3 Y0.4 F5."});
  const motion_block_rec* tap = find_code(17);
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(tap->kind[AXIS_X], 10);
  EXPECT_EQ(tap->kind[AXIS_Y], 10);
  EXPECT_EQ(tap->target[AXIS_X], 3000);
  EXPECT_EQ(tap->target[AXIS_Y], 4000);
  // 0.5 in at 5 in/min and 1000 rpm: 100 turns.
  EXPECT_EQ(tap->length_2, 100 * 4096);
  EXPECT_EQ(tap->centre_j, 100);
  if constexpr (is_mill) EXPECT_EQ(tap->marks & 0x8, 0x8);  // a LATHE commit takes mode bits 0-2 only
  EXPECT_EQ(sequence_block_marks, 0);
}

TEST_F(CannedCycles, EachHoleTurnsTheSpindleForwardUnlessItAlreadyIs) {
  // After G74 the spindle runs in reverse; the next G81 hole must turn it forward.
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G74 X1. Z-0.5 R0.1 F5.", "G81 X2.", "G80"});
  EXPECT_EQ(spindle_direction, 1);
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G74 X1. Z-0.5 R0.1 F5.", "G80"});
  EXPECT_EQ(spindle_direction, -1);
}

TEST_F(CannedCycles, BoltHolePatterns) {
  struct row {
    const char* block;
    strings holes;  // the positioning rapids after the first
  } rows[] = {
      {"G99 G81 G70 I1. L4 X0 Y0 Z-0.5 R0.1 F5.",
       {"R X0 Y0", "R X10000 Y0", "R X0 Y10000", "R X-10000 Y0", "R X0 Y-10000", "R X0 Y0"}},
      {"G99 G81 G71 I1. J45. K30. L3 X0 Y0 Z-0.5 R0.1 F5.",
       {"R X0 Y0", "R X7071 Y7071", "R X2588 Y9659", "R X-2588 Y9659", "R X0 Y0"}},
      {"G99 G81 G72 I0.5 L3 X0 Y0 Z-0.5 R0.1 F5.",
       {"R X0 Y0", "R X0 Y0", "R X5000 Y0", "R X10000 Y0"}},
      {"G99 G81 G70 I-1. L2 X0 Y0 Z-0.5 R0.1 F5.",
       {"R X0 Y0", "R X-10000 Y0", "R X10000 Y0", "R X0 Y0"}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.block);
    reset_modal_codes();
    reset_motion_queue();
    run_program({"G00 G90 X0 Y0 Z1.", c.block, "G80"});
    strings xy;
    for (const std::string& m : moves())
      if (m.find('Z') == std::string::npos) xy.push_back(m);
    EXPECT_EQ(xy, c.holes);
    EXPECT_EQ(canned_cycle_params.pattern_return_pending, 0);
  }
}

TEST_F(CannedCycles, PatternWithoutLQueuesItsAlarm) {
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G81 G70 I1. X0 Y0 Z-0.5 R0.1 F5.", "G80"});
  EXPECT_NE(find_code(-ALARM_MISSING_IKL_IN_PATTERN), nullptr);
}

TEST_F(CannedCycles, MillRefusesM141InACycleBlock) {
  if (!is_mill) GTEST_SKIP();
  run_program({"G00 G90 X0 Y0 Z1.", "G99 G81 X1. Z-0.5 R0.1 F5. M141", "G80"});
  EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_M_CODE);
}

TEST_F(CannedCycles, RunStateResetClearsThePattern) {
  canned_cycle_params.pattern_return_pending = -1;
  canned_cycle_params.peck_mode = -1;
  reset_interpreter_run_state();
  EXPECT_EQ(canned_cycle_params.pattern_return_pending, 0);
  EXPECT_EQ(canned_cycle_params.peck_mode, 0);
}

}  // namespace
