// The lathe's G74 and G75 peck cycles and the G77 flatting cycle, run as the
// read-ahead runs them (one engine step a pass, the queue drained between
// passes as the executor would): the records they queue, their refusals,
// the wait for queue room and the flat moves.
#include "../interpreter/moves_support.h"

#include <cmath>
#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/nonmodal_dispatch.h"
#include "lathe/control/machine_functions.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/cycle_engines.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

namespace {

constexpr int16_t FILLER = 'Q';  // letter of the records that stand for a busy queue

// One queued record as the tests read it: the operation, the axis it moves
// (X or Z, in the axis unit, X on the radius) and its target.
struct move {
  int16_t code;  // 0 rapid, 1 feed, negative an alarm block
  int16_t axis;  // AXIS_X or AXIS_Z, -1 none
  int32_t target;
  bool sbk;
};

struct PeckCycles : moves_test {
  std::vector<motion_block_rec> log;  // every record queued, in order (block end records aside)
  int max_per_pass = 0;               // the most records one pass queued

  void SetUp() override {
    moves_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_axis_parameter(KIND_ACC_DEC_T_CONST, AXIS_X, 0);
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_setting(SETTING_CAN_CYCLE_DELTA_Z, 100);  // 0.01 in
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 4000);
    set_parameter_by_number(PAR_MAX_SP_RPM_LOW_GEAR, 1000);
    for (int16_t r = 0; r < work_offset_row_count; ++r)
      for (int16_t a = 0; a < work_offset_axis_count; ++a) work_offset_table[r][a] = 0;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) common_work_offset[a] = 0;
    reset_lathe_offset_words();
    reset_lathe_dispatch_words();
    reset_peck_cycle_words();
    reset_flatting_words();
    modal_codes[GROUP_FEED_MODE] = 98;
    modal_codes[GROUP_CUTTER_COMP] = 40;
    modal_codes[GROUP_WORK_OFFSET] = 54;
    reset_offsets_from_tables();
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = 0;
    c_axis_engaged = 0;
    pending_stop_code = 0;
  }

  // Takes the records queued since the last call into the log and retires them.
  int collect() {
    int n = 0;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      const motion_block_rec& r = motion_queue[s];
      if (r.letter == 'E' || r.letter == FILLER) continue;
      log.push_back(r);
      ++n;
    }
    drain();
    if (n > max_per_pass) max_per_pass = n;
    return n;
  }

  // Runs line's codes pass after pass until they are done; the passes taken.
  // A letter given (override) takes value before the first pass: a word the
  // parser keeps in range, as a cycle may still meet it.
  int run_cycle(const std::string& line, char override = 0, int32_t value = 0) {
    EXPECT_EQ(parse(line), 0) << line;
    if (override != 0) block_word_values[letter_slot(override)] = value;
    multistep_code_state = 1;
    continue_multistep_code();
    int passes = 1;
    collect();
    while (multistep_code_state != 0 && passes < 5000) {
      continue_multistep_code();
      collect();
      ++passes;
    }
    EXPECT_EQ(multistep_code_state, 0) << line << ": the code never ended";
    return passes;
  }

  // Puts the tool at x (diameter) and z, in the axis unit, and forgets what that queued.
  void start_at(const std::string& line) {
    run_cycle(line);
    log.clear();
    max_per_pass = 0;
  }

  // The log read as moves of X or Z.
  std::vector<move> moves() const {
    std::vector<move> out;
    for (const motion_block_rec& r : log) {
      move m{r.code, -1, 0, (r.flags & BLOCK_SINGLE_BLOCK) != 0};
      if (r.kind[AXIS_X] != 0) m.axis = AXIS_X, m.target = r.target[AXIS_X];
      if (r.kind[AXIS_Z] != 0) m.axis = AXIS_Z, m.target = r.target[AXIS_Z];
      out.push_back(m);
    }
    return out;
  }

  void expect_moves(const std::vector<move>& want) const {
    const std::vector<move> got = moves();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].code, want[i].code);
      EXPECT_EQ(got[i].axis, want[i].axis);
      EXPECT_EQ(got[i].target, want[i].target);
      EXPECT_EQ(got[i].sbk, want[i].sbk);
    }
  }
};

constexpr int16_t X = AXIS_X, Z = AXIS_Z;
constexpr int16_t RAPID = 0, FEED = 1;

// G74 with Z and K only: one groove where X stands; pecks of K, each but the
// last followed by a rapid back of setting 22; the last stops at Z exactly;
// Z returns to its start as a single-block stop.
TEST_F(PeckCycles, G74OnTheSpotPecksByKToExactlyZ) {
  start_at("G00 X1. Z0.");
  run_cycle("G74 Z-1. K0.3 F1.");
  expect_moves({
      {FEED, Z, -3000, false}, {RAPID, Z, -2900, false},
      {FEED, Z, -6000, false}, {RAPID, Z, -5900, false},
      {FEED, Z, -9000, false}, {RAPID, Z, -8900, false},
      {FEED, Z, -10000, false},
      {RAPID, Z, 0, true},
  });
  EXPECT_EQ(peck_cycle.step_over, 0);
  EXPECT_EQ(peck_cycle.peck_depth, 0);
  EXPECT_EQ(cycle_expansion_active, 0);
}

// G74 with X and I: face grooves stepped in X by I on the radius (2 x I on
// the diameter), the last exactly at X.
TEST_F(PeckCycles, G74StepsXByIOnTheRadius) {
  start_at("G00 X1. Z0.");
  run_cycle("G74 X0.3 Z-0.2 I0.15 K0.2 F1.");
  expect_moves({
      {FEED, Z, -2000, false}, {RAPID, Z, 0, true}, {RAPID, X, 3500, false},  // diameter 1.0, then 0.7
      {FEED, Z, -2000, false}, {RAPID, Z, 0, true}, {RAPID, X, 2000, false},  // 0.4
      {FEED, Z, -2000, false}, {RAPID, Z, 0, true}, {RAPID, X, 1500, false},  // 0.3, not 0.1
      {FEED, Z, -2000, false}, {RAPID, Z, 0, true},
  });
}

// G75 with X, Z, I and K: a groove every K along Z, the last exactly at Z;
// each pecked in X by I on the radius (2 x I on the diameter).
TEST_F(PeckCycles, G75GroovesEveryKTheLastAtZ) {
  start_at("G00 X1. Z0.");
  run_cycle("G75 X0.5 Z-1. I0.1 K0.3 F1.");
  std::vector<move> want;
  const int32_t grooves[] = {0, -3000, -6000, -9000, -10000};
  for (size_t g = 0; g < 5; ++g) {
    if (g > 0) want.push_back({RAPID, Z, grooves[g], false});
    // Diameter 1.0 to 0.8, back to 0.81, to 0.6, back to 0.61, to 0.5.
    for (move m : std::vector<move>{{FEED, X, 4000, false},
                                    {RAPID, X, 4050, false},
                                    {FEED, X, 3000, false},
                                    {RAPID, X, 3050, false},
                                    {FEED, X, 2500, false},
                                    {RAPID, X, 5000, true}})
      want.push_back(m);
  }
  expect_moves(want);
}

// D: each groove ends with a feed of Z by D against the step direction before
// X retracts; the final groove ends with a rapid back by D.
TEST_F(PeckCycles, ReliefByDAtTheEndOfEachGroove) {
  start_at("G00 X1. Z0.");
  run_cycle("G75 X0.5 Z-0.5 I0.5 K0.3 D0.02 F1.");
  expect_moves({
      {FEED, X, 2500, false}, {FEED, Z, 200, false}, {RAPID, X, 5000, true}, {RAPID, Z, -3000, false},
      {FEED, X, 2500, false}, {FEED, Z, -2800, false}, {RAPID, X, 5000, true}, {RAPID, Z, -5000, false},
      {FEED, X, 2500, false}, {FEED, Z, -4800, false}, {RAPID, X, 5000, true}, {RAPID, Z, -5000, false},
  });
}

// Refusals queue their alarm block and nothing else, and the code ends; L0
// and a block without X, U, Z or W queue nothing at all.
TEST_F(PeckCycles, RefusalsQueueTheirAlarmAlone) {
  struct row {
    const char* block;
    int16_t comp;   // group 7 in force
    int16_t alarm;  // 0: nothing queued
    char override = 0;
    int32_t value = 0;
  };
  const row rows[] = {
      {"G74 Z-1. K0.3 L0 F1.", 40, 0},
      {"G74 K0.3 F1.", 40, 0},  // no axis word: the code ends instead of staying in its set-up
      {"G74 Z-1. K0 F1.", 40, ALARM_INVALID_IJKQ_IN_CANNED_CYCLE},
      {"G75 X0.5 Z-1. I0 K0.3 F1.", 40, ALARM_INVALID_IJKQ_IN_CANNED_CYCLE},
      {"G75 X0.5 Z-1. I0.1 K-0.1 F1.", 40, ALARM_INVALID_IJKQ_IN_CANNED_CYCLE},
      // D-0.1 (the parser keeps D at 0 or above; a cycle still refuses a negative D)
      {"G75 X0.5 Z-1. I0.1 K0.3 D0.1 F1.", 40, LALARM_INVALID_D_CODE, 'D', -1000},
      {"G74 Z-1. K0.3 F1.", 41, ALARM_COMMAND_IN_CUTTER_COMP},
      {"G74 X0.5 U0.1 Z-1. K0.3 F1.", 40, LALARM_ARC_AXIS_CONFLICT},
      {"G74 Z-1. W0.1 K0.3 F1.", 40, LALARM_ARC_AXIS_CONFLICT},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    start_at("G00 X1. Z0.");
    modal_codes[GROUP_CUTTER_COMP] = r.comp;
    const int passes = run_cycle(r.block, r.override, r.value);
    EXPECT_LE(passes, 3);
    if (r.alarm == 0) {
      EXPECT_TRUE(log.empty());
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].code, -r.alarm);
    }
    EXPECT_EQ(cycle_expansion_active, 0);
    modal_codes[GROUP_CUTTER_COMP] = 40;
  }
}

// Without the step axis's word the grooves end where the step axis stands:
// one groove on the spot, although the X word of an earlier block lies in
// the word table.
TEST_F(PeckCycles, WithoutTheStepWordOneGrooveWhereTheAxisStands) {
  start_at("G00 X3. Z0.");
  start_at("G00 U-2.");  // X at 1.0; the table still holds X3.
  run_cycle("G74 Z-0.5 I0.1 F1.");
  expect_moves({{FEED, Z, -5000, false}, {RAPID, Z, 0, true}});
}

// The set-up waits for two free slots; the block's words stay as they were
// parsed while it waits, so the cycle cuts the same once the queue has room.
TEST_F(PeckCycles, SetUpWaitsForRoomWithItsWordsKept) {
  start_at("G00 X1. Z0.");
  while (check_queue_space(2) == 0) {
    const int16_t slot = motion_queue_write_index.load();
    clear_motion_block(slot);
    motion_queue[slot].letter = FILLER;
    commit_motion_block();
  }
  ASSERT_EQ(run("G74 Z-1. K0.3 F1."), 0);
  EXPECT_EQ(multistep_code_state, 1);
  collect();
  EXPECT_TRUE(log.empty());
  for (int passes = 0; multistep_code_state != 0 && passes < 100; ++passes) {
    continue_multistep_code();
    collect();
  }
  expect_moves({
      {FEED, Z, -3000, false}, {RAPID, Z, -2900, false},
      {FEED, Z, -6000, false}, {RAPID, Z, -5900, false},
      {FEED, Z, -9000, false}, {RAPID, Z, -8900, false},
      {FEED, Z, -10000, false},
      {RAPID, Z, 0, true},
  });
}

// A deep hole: at most six pecks (12 records) a pass; with fewer than 18
// free slots a pass queues nothing, and the cycle goes on where it stopped.
TEST_F(PeckCycles, PecksWaitForRoomAndResumeWhereTheyStopped) {
  start_at("G00 X0. Z0.");
  run_cycle("G74 Z-1. K0.01 F1.");
  const std::vector<move> straight = moves();
  ASSERT_EQ(straight.size(), 100u * 2);  // 100 pecks, 99 back-offs, the return
  EXPECT_LE(max_per_pass, 12);

  start_at("G00 X0. Z0.");
  ASSERT_EQ(run("G74 Z-1. K0.01 F1."), 0);
  collect();
  int passes = 0;
  while (multistep_code_state != 0 && passes++ < 5000) {
    if (passes % 3 == 0) {
      // The executor is behind: the queue fills up to 17 free slots.
      while (check_queue_space(18) == 0) {
        const int16_t slot = motion_queue_write_index.load();
        clear_motion_block(slot);
        motion_queue[slot].letter = FILLER;
        commit_motion_block();
      }
      const int16_t before = motion_queue_write_index.load();
      continue_multistep_code();
      EXPECT_EQ(motion_queue_write_index.load(), before) << "pass " << passes;
    } else {
      continue_multistep_code();
    }
    collect();
  }
  const std::vector<move> waited = moves();
  ASSERT_EQ(waited.size(), straight.size());
  for (size_t i = 0; i < straight.size(); ++i) {
    EXPECT_EQ(waited[i].code, straight[i].code) << i;
    EXPECT_EQ(waited[i].target, straight[i].target) << i;
  }
  EXPECT_FALSE(alarm_posted(ALARM_QUEUE_ADVANCE_ERROR));
}

// --- G77 ---

struct Flatting : PeckCycles {
  // The feed moves of X in the log (the flat moves and the phase moves).
  std::vector<motion_block_rec> x_feeds() const {
    std::vector<motion_block_rec> out;
    for (const motion_block_rec& r : log)
      if (r.code == 1 && r.kind[AXIS_X] == 3) out.push_back(r);
    return out;
  }
};

// L6 with J and R: six flats of 20 feed moves, each symmetric about its
// centre (the tool centre on the diameter 2 x (J + R) at the middle move);
// I30 (half a flat) and no acceleration time leave no phase to wait for.
TEST_F(Flatting, SixFlatsOfTwentyMovesEachSymmetric) {
  start_at("G00 X2. Z0.");
  run_cycle("G77 J0.5 R0.1 L6 I30. S10");
  EXPECT_FALSE(alarm_posted(LALARM_INVALID_ADDRESS_VALUE));
  const std::vector<motion_block_rec> f = x_feeds();
  ASSERT_EQ(f.size(), 120u);
  for (int flat = 0; flat < 6; ++flat) {
    SCOPED_TRACE(flat);
    const motion_block_rec* m = &f[size_t(flat) * 20];
    EXPECT_EQ(m[9].target[AXIS_X], 6000);  // the centre: radius 0.6
    for (int k = 1; k < 10; ++k) EXPECT_EQ(m[9 - k].target[AXIS_X], m[9 + k].target[AXIS_X]) << k;
    for (int n = 0; n < 20; ++n) EXPECT_TRUE(m[n].marks & MARK_FEED_PER_REV);
  }
  // The approach to the corner of the first flat and the return, both rapids.
  EXPECT_EQ(f[19].target[AXIS_X], 6928);  // 0.6 / cos 30
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.back().code, 0);
  EXPECT_EQ(log.back().target[AXIS_X], 10000);
  // The first move of the cycle starts in step with the spindle, no other.
  EXPECT_TRUE(f[0].marks & MARK_SPINDLE_SYNC_START);
  EXPECT_FALSE(f[1].marks & MARK_SPINDLE_SYNC_START);
}

// Without I the start phase is half a flat: X moves out and back first (the
// first of these carries the spindle's start bit); S omitted turns the
// spindle at 6 rpm.
TEST_F(Flatting, PhaseMovesAndTheSpeedWithoutS) {
  start_at("G00 X2. Z0.");
  run_cycle("G77 J0.5 R0.1 L6");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].letter, 'S');
  EXPECT_EQ(log[0].value, 6);
  const std::vector<motion_block_rec> f = x_feeds();
  ASSERT_EQ(f.size(), 122u);
  EXPECT_EQ(f[0].target[AXIS_X], 6928 + 2000);
  EXPECT_EQ(f[1].target[AXIS_X], 6928);
  EXPECT_TRUE(f[0].marks & MARK_SPINDLE_SYNC_START);
  EXPECT_FALSE(f[2].marks & MARK_SPINDLE_SYNC_START);
}

// Refusals are posted at once; nothing is queued and the code ends.
TEST_F(Flatting, RefusalsArePostedAtOnce) {
  struct row {
    const char* block;
    int16_t comp;
    int16_t c_axis;
    int32_t steps_per_rev;
    int16_t alarm;
  };
  const row rows[] = {
      {"G77 J0.5 K1. R0.1", 40, 0, 4096, LALARM_INVALID_ADDRESS_VALUE},  // J = K/2: no flat
      {"G77 J0.6 K1. R0.1", 40, 0, 4096, LALARM_INVALID_ADDRESS_VALUE},  // J outside the part
      {"G77 J0.5 R0.1 L2", 40, 0, 4096, LALARM_INVALID_ADDRESS_VALUE},  // flats of half a turn
      {"G77 J0.5 R0.1 L6", 41, 0, 4096, ALARM_COMMAND_IN_CUTTER_COMP},
      {"G77 J0.5 R0.1 L6", 40, 1, 4096, ALARM_C_AXIS_ENGAGED},
      {"G77 J0.5 L6", 40, 0, 4096, LALARM_MISSING_ADDRESS_CODE},
      {"G77 R0.1 L6", 40, 0, 4096, LALARM_MISSING_ADDRESS_CODE},
      {"G77 J0.5 R0.1", 40, 0, 4096, LALARM_MISSING_ADDRESS_CODE},
      {"G77 J0.5 K1.5 R0.1 L6", 40, 0, 4096, ALARM_MULTIPLE_CODES},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.block);
    start_at("G00 X2. Z0.");
    alarm_count = 0;
    modal_codes[GROUP_CUTTER_COMP] = r.comp;
    c_axis_engaged = r.c_axis;
    run_cycle(r.block);
    EXPECT_TRUE(alarm_posted(r.alarm));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(flatting.step, 0);
    modal_codes[GROUP_CUTTER_COMP] = 40;
    c_axis_engaged = 0;
  }
}

// A speed of 0 is refused like a negative one: the feed ratio divides by
// it. (The parser refuses S0 in a block; the word stands in for a speed
// that reaches the cycle as 0.)
TEST_F(Flatting, ASpeedOf0IsRefused) {
  start_at("G00 X2. Z0.");
  alarm_count = 0;
  ASSERT_EQ(run("G77 J0.5 R0.1 L6 S10"), 0);  // the set-up pass has run; step 0 again with S 0
  reset_motion_queue();
  log.clear();
  flatting.step = 0;
  multistep_code_state = 2;
  block_word_values[letter_slot('S')] = 0;
  EXPECT_EQ(run_g77_cycle(), LALARM_INVALID_ADDRESS_VALUE);
  EXPECT_TRUE(alarm_posted(LALARM_INVALID_ADDRESS_VALUE));
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_EQ(collect(), 0);
}

// A flat move whose spindle travel rounds to no step at all has no feed
// ratio: it is refused with 629 (and the cycle ends) instead of dividing by 0.
TEST_F(Flatting, NoSpindleStepIsTooMuchFeedPerRev) {
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 1);
  start_at("G00 X2. Z0.");
  run_cycle("G77 J0.5 R0.1 L6 I30. S10");
  EXPECT_TRUE(alarm_posted(LALARM_EXCEEDED_MAX_FEED_PER_REV));
  EXPECT_TRUE(x_feeds().empty());
}

// A flat move faster than the maximum feed becomes alarm block 309.
TEST_F(Flatting, TooFastAMoveBecomesAlarmBlock309) {
  set_parameter_by_number(PAR_MAX_FEED, 0);
  start_at("G00 X2. Z0.");
  alarm_count = 0;
  ASSERT_EQ(run("G77 J0.5 R0.1 L6 I30. S10"), 0);
  for (int n = 0; n < 4 && multistep_code_state != 0; ++n) {
    continue_multistep_code();
    collect();
  }
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().code, -ALARM_EXCEEDED_MAX_FEEDRATE);
  EXPECT_FALSE(alarm_posted(ALARM_EXCEEDED_MAX_FEEDRATE));  // raised when the executor reaches it
}

TEST_F(Flatting, AnUnknownStepIsAnInternalError) {
  multistep_code_state = 2;
  flatting.step = 9;
  EXPECT_EQ(run_g77_cycle(), ALARM_INTERNAL_PROG_ERROR);
  EXPECT_TRUE(alarm_posted(ALARM_INTERNAL_PROG_ERROR));
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_EQ(flatting.step, 0);
}

TEST_F(Flatting, PositionAngleAndTheXLimit) {
  struct row {
    int32_t i;
    bool metric;
    double degrees;
  };
  for (const row& r : {row{45, false, 45.0}, row{360, false, 360.0}, row{450000, false, 45.0},
                       row{45000, true, 45.0}, row{361, true, 0.361}}) {
    set_metric(r.metric);
    EXPECT_DOUBLE_EQ(flat_position_angle(r.i), r.degrees) << r.i;
  }
  flatting.x_limit = 100000.0;
  for (const auto& [in, out] : {std::pair{90000.0, 90000.0}, {100000.0, 100000.0}, {120000.0, 102000.0}}) {
    double x = in;
    limit_flat_x(&x);
    EXPECT_DOUBLE_EQ(x, out) << in;
  }
}

}  // namespace
