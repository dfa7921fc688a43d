// The M-code dispatcher and the block's words: what each M code queues, the
// alarms it leaves for the read-ahead, queues as an alarm record or posts, and
// the records the spindle, coolant and output codes become.
#include "moves_support.h"

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_executor.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/subprogram_calls.h"
#include "offsets/offset_tables.h"
#include "toolchanger/tool_changer.h"

namespace {

struct MCodes : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    set_setting(SETTING_COOLANT_OVERRIDE, 1);
  }

  // The count is an upper limit: stepping ends early once the read-ahead stops itself, for example
  // at an alarm or the program's end.
  static void step(int n) {
    for (int i = 0; i < n && read_ahead_running; ++i) run_read_ahead();
  }

  // Records committed since the queue was reset, in order.
  static std::vector<motion_block_rec> records() {
    std::vector<motion_block_rec> out;
    // Walks from the read to the write index and wraps at the end of the ring; equal indices mean
    // an empty queue. Nothing is consumed, so a test can look at the same records several times.
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      out.push_back(motion_queue[s]);
    return out;
  }

  // The first record of letter (and code, unless any), or null.
  static const motion_block_rec* find(int16_t letter, int16_t code, bool any_code = false) {
    // The pointer returned leads into the queue itself, so it should be used before the queue is
    // reset or filled again.
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      if (motion_queue[s].letter == letter && (any_code || motion_queue[s].code == code)) return &motion_queue[s];
    return nullptr;
  }

  // The code of the first alarm record (code -n), 0 when none was queued.
  static int16_t queued_alarm() {
    // Alarms from 300 to 399 travel as a small negative code: -39 stands for 300 + 39 = 339. Codes
    // of -100 and below hold the whole alarm number, negated.
    for (const motion_block_rec& r : records())
      if (r.code < 0) return r.code <= -100 ? int16_t(-r.code) : int16_t(300 - r.code);
    return 0;
  }
};

// --- what the read-ahead is left with ---

struct stop_case {
  // An alarm can be left for the read-ahead, queued as a record so that it is raised when
  // execution reaches it, or both, as M109 P499 does; the two fields keep these routes apart.
  const char* block;
  int16_t pending;  // pending_stop_code after the block
  int16_t record;   // alarm record queued, 0 none
};

TEST_F(MCodes, AlarmsLeftForTheReadAheadOrQueuedAsRecords) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  const stop_case cases[] = {
      {"M20", ALARM_UNDEFINED_M_CODE, 0},
      {"M59 P1099", 0, ALARM_P_DEFINITION_ERROR},
      {"M69 P1156", 0, ALARM_P_DEFINITION_ERROR},
      {"M96", 0, ALARM_NO_P_CODE},
      {"M96 P100 Q64", 0, ALARM_INVALID_Q_CODE},
      {"M96 P100.5 Q1", 0, ALARM_INVALID_P_CODE_IN_CALL},
      {"M109 P499", ALARM_INVALID_P_CODE_IN_CALL, ALARM_INVALID_P_CODE_IN_CALL},
      {"M93 P1", ALARM_INVALID_IJK_OR_Q, 0},
      {"M93 Q2", ALARM_INVALID_P_CODE, 0},
      {"M98", ALARM_NO_P_CODE, 0},
      {"M31", ALARM_UNDEFINED_M_CODE, 0},
      {"M141", ALARM_UNDEFINED_M_CODE, 0},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.block);
    // Needed before each case, as queued_alarm returns the first alarm record it meets and would
    // otherwise report the one from an earlier block.
    reset_motion_queue();
    pending_stop_code = 0;
    // The run itself returns 0 even for a refused code; the alarm shows up only in the pending
    // code or in the queue.
    ASSERT_EQ(run(c.block), 0);
    EXPECT_EQ(pending_stop_code, c.pending);
    EXPECT_EQ(queued_alarm(), c.record);
  }
}

// The alarm waits for the moves ahead of it. The first serve_pending_stop finds the X1. move still
// queued and posts nothing; after the drain the second one posts.
TEST_F(MCodes, UndefinedCodeIsPostedAfterTheQueueDrained) {
  store_program({"G00 X1.", "M20"});
  step(10);
  EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_M_CODE);
  serve_pending_stop();
  EXPECT_FALSE(alarm_posted(ALARM_UNDEFINED_M_CODE));
  drain();
  serve_pending_stop();
  EXPECT_TRUE(alarm_posted(ALARM_UNDEFINED_M_CODE));
}

TEST_F(MCodes, AnMCodeInABlockRepeatedByLHasNoLoop) {
  store_program({"M08 L2"});
  step(3);
  EXPECT_EQ(pending_stop_code, ALARM_NO_LOOP_FOR_M_CODE);
}

TEST_F(MCodes, MultipleOrientationWordsRaise339WhenReached) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  ASSERT_EQ(run("M19 P90 R10."), 0);
  // The record carries 339 in its short form, 300 - 339 = -39. Queueing alone must not post the
  // alarm; raise_alarm_block does that with the code taken from the record.
  const motion_block_rec* r = find('M', int16_t(-(ALARM_MULTIPLE_CODES - 300)));
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(alarm_posted(ALARM_MULTIPLE_CODES));
  raise_alarm_block(r->code);
  EXPECT_TRUE(alarm_posted(ALARM_MULTIPLE_CODES));
}

// Calls the dispatcher directly and then runs the code from a program, because the jump must
// neither queue a record nor raise an alarm on either path.
TEST_F(MCodes, PalletJumpCodeQueuesAndPostsNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  const int16_t before = motion_queue_write_index.load();
  dispatch_m_code(46);
  EXPECT_EQ(motion_queue_write_index.load(), before);
  EXPECT_EQ(alarm_count, 0);
  store_program({"M46 P10 Q1", "G00 X1."});
  step(1);
  EXPECT_EQ(find('M', 0, true), nullptr);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(pending_stop_code, 0);
}

TEST_F(MCodes, BlockWithOnlySQueuesTheSpeedWord) {
  set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 8000);  // the speed block is limited to the gear's maximum
  ASSERT_EQ(run("S1000"), 0);
  const motion_block_rec* s = find('S', INTERNAL_WORD_CODE);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->value, 1000);
  EXPECT_EQ(multistep_code_state, 0);
}

// --- records ---

TEST_F(MCodes, OrientationByPIsQueuedTwiceAtTheOffsetPlusTheAngle) {
  if constexpr (!is_mill) GTEST_SKIP() << "the orientation blocks are the mill's tool changer's";
  // At 4096 steps a revolution, 90 degrees are 1024 steps, and the offset of 500 brings the target
  // to 1524. Both spindle devices must get this same target, in the order listed.
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
  set_parameter_by_number(PAR_SPINDLE_ORIENT_OFFSET, 500);
  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_M19_SPINDLE_ORIENT);
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE);
  ASSERT_EQ(run("M19 P90"), 0);
  std::vector<int32_t> devices, angles;
  for (const motion_block_rec& r : records()) {
    if (r.letter != 'T') continue;
    motion_block_rec copy = r;
    devices.push_back(block_parameter_a(copy));
    angles.push_back(block_parameter_b(copy));
  }
  EXPECT_EQ(devices, (std::vector<int32_t>{DEVICE_SPINDLE_ORIENT, DEVICE_SPINDLE_ORIENT_DRIVE}));
  EXPECT_EQ(angles, (std::vector<int32_t>{500 + 1024, 500 + 1024}));
}

// The output number is in the high part and the state in the low byte: 5 * 256 + 1 switches output
// 5 on, 5 * 256 + 0 switches it off.
struct output_case {
  const char* block;
  std::vector<int32_t> outputs;  // value n x 256 + s of each output record, in order
};

// The order of the records is compared too. For M03 and M04 the output of the opposite direction
// goes off before the wanted one comes on, so the two are not on together during a change of
// direction.
TEST_F(MCodes, OutputCodesQueueTheirOutputRecords) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  const output_case cases[] = {
      {"M08", {5 * 256 + 1}},
      {"M09", {5 * 256 + 0}},
      {"M10", {4 * 256 + 0}},
      {"M12", {22 * 256 + 0}},
      {"M21", {108 * 256 + 1}},
      {"M51", {24 * 256 + 1}},
      {"M61", {24 * 256 + 0}},
      {"M03", {66 * 256 + 0, 65 * 256 + 1}},
      {"M04", {65 * 256 + 0, 66 * 256 + 1}},
      {"M05", {65 * 256 + 0, 66 * 256 + 0}},
  };
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_motion_queue();
    pending_stop_code = 0;
    ASSERT_EQ(run(c.block), 0);
    std::vector<int32_t> outputs;
    for (const motion_block_rec& r : records())
      if (r.letter == 'M' && r.code == RUN_OUTPUT_BLOCK) outputs.push_back(r.value);
    EXPECT_EQ(outputs, c.outputs);
  }
}

// With a nonzero indexer increment, M11 queues neither the output nor the delay. With it back at
// 0, the release becomes output 4 on (4 * 256 + 1) and a P record holding the 300 of the brake
// delay parameter.
TEST_F(MCodes, BrakeReleaseOfAnIndexerQueuesNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  set_parameter_by_number(PAR_A_INDEXER_INCREMENT, 2);
  ASSERT_EQ(run("M11"), 0);
  EXPECT_EQ(find('M', 0, true), nullptr);
  EXPECT_EQ(find('P', 0, true), nullptr);
  set_parameter_by_number(PAR_A_INDEXER_INCREMENT, 0);
  set_parameter_by_number(PAR_A_BRAKE_DELAY, 300);
  reset_motion_queue();
  ASSERT_EQ(run("M11"), 0);
  ASSERT_NE(find('M', RUN_OUTPUT_BLOCK), nullptr);
  EXPECT_EQ(find('M', RUN_OUTPUT_BLOCK)->value, 4 * 256 + 1);
  ASSERT_NE(find('P', INTERNAL_WORD_CODE), nullptr);
  EXPECT_EQ(find('P', INTERNAL_WORD_CODE)->value, 300);
}

// The record holds the output number and not the macro variable number: P1103 - 1100 = 3.
TEST_F(MCodes, OutputSetCarriesTheOutputNumber) {
  ASSERT_EQ(run("M59 P1103"), 0);
  const motion_block_rec* r = find('M', 59);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->value, 3);
}

// Q63 is the highest input accepted, as Q64 is refused in the alarm table above. The input is
// stored one higher, so 63 becomes 64 in length_2. The read-ahead has to wait, because which block
// comes next depends on the input when the record runs.
TEST_F(MCodes, InputJumpCarriesLabelAndInputAndMakesTheReadAheadWait) {
  ASSERT_EQ(run("M96 P100 Q63"), 0);
  const motion_block_rec* r = find('M', 96);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->value, 100);
  EXPECT_EQ(r->length_2, 64);
  EXPECT_EQ(sync_marker_wait.load(), SYNC_WAIT_FOR_STOP);
}

// M30 acts twice: the pending stop ends the read-ahead at once, while the queued record does its
// work when execution gets there.
TEST_F(MCodes, ProgramEndLeavesNormalStopAndQueuesItsRunTimeCode) {
  ASSERT_EQ(run("M30"), 0);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_NE(find('M', 30), nullptr);
}

// With compensation active, the alarm record takes the place of the program stop, so both are
// checked.
TEST_F(MCodes, ProgramStopInCutterCompensationQueues349) {
  modal_codes[GROUP_CUTTER_COMP] = 41;
  ASSERT_EQ(run("M00"), 0);
  EXPECT_EQ(queued_alarm(), ALARM_STOP_IN_CUTTER_COMP);
  EXPECT_EQ(find('M', RUN_PROGRAM_STOP), nullptr);
}

TEST_F(MCodes, HWordOutsideTheCoolantTableQueuesNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_COOLANT_SPIGOT);
  // The table is indexed from 0 while H counts from 1, so H5 reads entry 4.
  coolant_positions[4] = 7;
  ASSERT_EQ(run("H5"), 0);
  ASSERT_NE(find('M', RUN_SPIGOT_POSITION), nullptr);
  EXPECT_EQ(find('M', RUN_SPIGOT_POSITION)->value, 7);
  // Without the reset, the record queued for H5 would still be found and hide the result for H201.
  reset_motion_queue();
  ASSERT_EQ(run("H201"), 0);
  EXPECT_EQ(find('M', RUN_SPIGOT_POSITION), nullptr);
}

}  // namespace
