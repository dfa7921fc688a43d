// The run-time words: what the executor's block start does with the M, S and
// output records the dispatcher queued (controller commands, outputs read
// back, program stop and end, the input jump, the spindle start check).
#include "moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/spindle.h"
#include "executive/machine_keys.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "interpreter/block_executor.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/run_state.h"
#include "interpreter/run_words.h"
#include "pages/operator_pages.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// Executes single queued records the way the block start does and checks what each one causes. A
// program line or a block builder fills the motion queue, read_at moves the read index to the
// wanted record, and execute_queued_word acts on the record there. The effects are then read from
// the controller mailbox, the output words, the alarms or the execution state. Queue and mailbox
// are shared by all these steps, so tests that loop over cases reset the queue before each one.
// The setup switches the coolant setting on and clears the outputs and the pending mailbox
// command.
struct RunWords : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    set_setting(SETTING_COOLANT_OVERRIDE, 1);
    output_word.store(0);
    output_word_2.store(0);
    controller_mailbox.pending.store(0);
  }

  // Makes the first record of letter and code the one at the read index; false when there is none.
  static bool read_at(int16_t letter, int16_t code) {
    // Records before the match are skipped without being executed, since only the read index
    // moves. On a miss the index stays where it was, so a caller may probe for a record that need
    // not exist.
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      if (motion_queue[s].letter == letter && motion_queue[s].code == code) {
        motion_queue_read_index.store(s);
        return true;
      }
    }
    return false;
  }

  // Runs line and executes its first record of letter and code as the executor's block start would.
  static void run_and_execute(const std::string& line, int16_t letter, int16_t code) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // checks still run.
    ASSERT_EQ(run(line), 0);
    ASSERT_TRUE(read_at(letter, code)) << line;
    execute_queued_word();
  }
};

struct command_case {
  int16_t output, state;
  int16_t command;
  int32_t argument;
};

// The output number, not the state, picks the command: output 4 with state 0 still goes out as
// controller_output_on. From 100 on the other command is used and the number is reduced by 84, so
// 100 is sent as 16. The argument holds number and state in its upper half: output 5 on gives
// (1280 + 1) << 16 = 83951616.
TEST_F(RunWords, OutputBlockBecomesItsControllerCommand) {
  const command_case cases[] = {
      {5, 1, controller_output_on, (5 * 256 + 1) << 16},
      {4, 0, controller_output_on, (4 * 256 + 0) << 16},
      {99, 1, controller_output_on, (99 * 256 + 1) << 16},
      {100, 1, controller_output_off, ((100 - 84) * 256 + 1) << 16},
      {108, 1, controller_output_off, ((108 - 84) * 256 + 1) << 16},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.output);
    reset_motion_queue();
    // Cleared so that the pending flag checked below can only come from this row's command.
    controller_mailbox.pending.store(0);
    queue_mcode_block(c.output, c.state);
    ASSERT_TRUE(read_at('M', RUN_OUTPUT_BLOCK));
    execute_queued_word();
    EXPECT_EQ(controller_mailbox.command, c.command);
    EXPECT_EQ(controller_mailbox.param[2], c.argument);
    EXPECT_EQ(controller_mailbox.pending.load(), 1);
  }
}

TEST_F(RunWords, OutputSetSwitchesTheOutputThatReadsBack) {
  run_and_execute("M59 P1103", 'M', 59);
  EXPECT_EQ(read_output(3), 1);
  // Without the reset the M59 record would still share the queue with the M69 one.
  reset_motion_queue();
  run_and_execute("M69 P1103", 'M', 69);
  EXPECT_EQ(read_output(3), 0);
}

TEST_F(RunWords, SpindleStartWithTheToolUnclampedRaises130AndResetsTheRun) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL's tool-unclamp check; the LATHE's output block checks the chuck (its own tests)";
  set_output_image_bit(OUTPUT_UNCLAMP_TOOL, 1);
  cycle_running = 1;
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
  ASSERT_TRUE(read_at('M', RUN_OUTPUT_BLOCK));
  execute_queued_word();
  EXPECT_TRUE(alarm_posted(ALARM_TOOL_UNCLAMPED));
  // The start is refused before anything reaches the controller, so no command is pending beside
  // the alarm.
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(motion_queue_count.load(), 0);  // the execution reset emptied the queue
}

TEST_F(RunWords, SpeedWordCommandsTheSpeedAndRemembersIt) {
  set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 8000);  // the speed block is limited to the gear's maximum
  input_word.fetch_or(input_bit_draw_bar_closed);      // the draw bar holds the tool, as the board reports
  // The LATHE starts no spindle with the turret unclamped: the servo turret (type 0) reports itself locked.
  if constexpr (is_lathe) input_word.fetch_or(1u << (31 - input_bit_map[LINPUT_TURRET_LOCKED]));
  run_and_execute("S1200", 'S', INTERNAL_WORD_CODE);
  EXPECT_EQ(controller_mailbox.command, controller_spindle_speed);
  // The speed travels in the upper 16 bits of the parameter, while commanded_spindle_speed keeps
  // the plain 1200.
  EXPECT_EQ(controller_mailbox.param[2], 1200 << 16);
  EXPECT_EQ(commanded_spindle_speed, 1200);
}

TEST_F(RunWords, CoolantLockedOffPosts363AndSwitchesNothing) {
  // Overrides the 1 from the setup; with 0 the pump block ends in the alarm and no mailbox command
  // is sent.
  set_setting(SETTING_COOLANT_OVERRIDE, 0);
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 1);
  ASSERT_TRUE(read_at('M', RUN_OUTPUT_BLOCK));
  execute_queued_word();
  EXPECT_TRUE(alarm_posted(ALARM_COOLANT_LOCKED_OFF));
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
}

TEST_F(RunWords, ConveyorBlockWithoutAConveyorPosts329AndShowsItIsDisabled) {
  install_english();
  run_and_execute("M31", 'M', RUN_CONVEYOR_FORWARD);
  EXPECT_TRUE(alarm_posted(ALARM_UNDEFINED_M_CODE));
  EXPECT_STREQ(message_line_text, get_message_text(MESSAGE_CONVEYOR_DISABLED));
}

// With the switch on, a RUN_PROGRAM_STOP record is found once the optional-stop record has been
// executed, and it is that second record which stops the run. With the switch off there is none
// and the run goes on. Either way sync_marker_wait ends at 0, unlike after M00, which leaves the
// read-ahead waiting for the stop.
TEST_F(RunWords, OptionalStopStopsOnlyWithTheSwitchOn) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  for (int16_t switch_on : {0, -1}) {
    SCOPED_TRACE(switch_on);
    reset_motion_queue();
    execution_state.store(0);
    optional_stop_word = switch_on;
    run_and_execute("M01", 'M', RUN_OPTIONAL_STOP);
    const bool stop_queued = read_at('M', RUN_PROGRAM_STOP);
    EXPECT_EQ(stop_queued, switch_on != 0);
    if (stop_queued) execute_queued_word();
    EXPECT_EQ(execution_state.load(), switch_on != 0 ? EXEC_PROGRAM_STOP : EXEC_RUNNING);
    EXPECT_EQ(sync_marker_wait.load(), 0);
  }
}

TEST_F(RunWords, ProgramStopStopsTheExecutorAndHoldsTheReadAheadForCycleStart) {
  run_and_execute("M00", 'M', RUN_PROGRAM_STOP);
  EXPECT_EQ(execution_state.load(), EXEC_PROGRAM_STOP);
  EXPECT_EQ(sync_marker_wait.load(), SYNC_WAIT_FOR_STOP);
}

TEST_F(RunWords, ProgramEndCountsShiftsTheCycleTimesAndResetsOverrides) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL's M30 block; the LATHE counts its program end in its own executor (its own tests)";
  m30_counter_1 = 4;
  m30_counter_2 = 9;
  last_cycle_times[0] = 200;
  last_cycle_times[1] = 100;
  this_cycle_time = 300;
  feed_override = 50;
  for (int32_t resets : {0, 1}) {
    SCOPED_TRACE(resets);
    // The pass with the setting off must come first: it has to find the override still at 50, and
    // the second pass then resets it to 100.
    set_setting(SETTING_M30_RESETS_OVERRIDE, resets);
    reset_motion_queue();
    pending_stop_code = 0;
    run_and_execute("M30", 'M', 30);
    EXPECT_EQ(execution_state.load(), EXEC_PROGRAM_END_M30);
    EXPECT_EQ(feed_override, resets ? 100 : 50);
  }
  // Two program ends ran, so both counters rose by 2, from 4 to 6 and from 9 to 11. The times
  // shift by one place at each end: 200, 100 with a current 300 becomes 300, 200 and then 0, 300.
  EXPECT_EQ(m30_counter_1, 6);
  EXPECT_EQ(m30_counter_2, 11);
  EXPECT_EQ(last_cycle_times[0], 0);    // the second end: this cycle was 0 after the first
  EXPECT_EQ(last_cycle_times[1], 300);
  EXPECT_EQ(this_cycle_time, 0);
}

TEST_F(RunWords, InputJumpContinuesAtTheLabelWhileTheInputIsOff) {
  store_program({"G00 X1.", "M96 P100 Q63", "G00 X2.", "N100 G00 X3."});
  // The program at block_at is the running program.
  program_offsets[1] = block_at;
  run_program_index = 1;
  current_program = 1;
  for (int16_t on : {1, 0}) {
    SCOPED_TRACE(on);
    reset_motion_queue();
    // The first pass leaves the reading beyond the M96 block, so each pass starts again at the
    // first block.
    start_read_ahead(block_at);
    input_word_2.store(on ? uint32_t(1) << (31 - input_bit_map[32]) : 0u);
    // Reads only until the M96 block raises the sync marker, because where to go on depends on the
    // input at execution time. The bound of 4 passes keeps a missing marker from looping forever.
    for (int i = 0; i < 4 && sync_marker_wait.load() == 0; ++i) run_read_ahead();
    ASSERT_TRUE(read_at('M', 96));
    // Kept to tell the two outcomes apart: with the input on the reading goes on from here, with
    // it off the position is moved to the N100 block.
    const int32_t after_m96 = run_position;
    execute_queued_word();
    if (on) {
      EXPECT_EQ(run_position, after_m96);
    } else {
      EXPECT_EQ(program_memory[run_position], '@');
      EXPECT_NE(run_position, after_m96);
      EXPECT_EQ(run_position, find_block_target('N', 100, block_at, block_at));
    }
    // Jump or no jump, executing the record must release the marker, or the reading would stay
    // held.
    EXPECT_EQ(sync_marker_wait.load(), 0);
  }
}

}  // namespace
