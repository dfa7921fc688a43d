// M95 and M109 of a program: the sleep time read from the block's (hh:mm)
// comment, the sleep the executor starts (or alarm 268 with the door open),
// and the interactive input whose typed key fills a macro variable before
// the read-ahead reads on.
#include "moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/run_state.h"
#include "screen/status_bar.h"

namespace {

// Mailbox, inputs, outputs, sleep time and message start out empty, so whatever a test finds in
// them was put there by the block it ran.
struct SleepAndInput : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    controller_mailbox.pending.store(0);
    output_word.store(0);
    input_word.store(0);
    sleep_time_left = 0;
    message_line_text[0] = 0;
  }
  void TearDown() override { sleep_time_left = 0; }

  static void input(int16_t n, int16_t on) {
    // The map counts bits from the most significant end: an entry of 0 is bit 31 and an entry of
    // 31 is bit 0.
    const uint32_t bit = 1u << (31 - input_bit_map[n]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  // Makes the first record of letter and code the one at the read index; false when there is none.
  static bool read_at(int16_t letter, int16_t code) {
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      if (motion_queue[s].letter == letter && motion_queue[s].code == code) {
        // Records before this one are passed over without being executed. execute_queued_word()
        // then acts on this record, and queued() counts from it.
        motion_queue_read_index.store(s);
        return true;
      }
    }
    return false;
  }
  static int16_t queued() {
    // The queue is a ring of 120 slots, and adding 120 keeps the difference from going negative:
    // write 2 and read 118 give 4.
    return int16_t((motion_queue_write_index.load() - motion_queue_read_index.load() + 120) % 120);
  }
};

struct sleep_case {
  const char* block;
  int32_t ms;  // the sleep block's value, 0 when refused with 324
};

TEST_F(SleepAndInput, SleepTimeComesFromTheComment) {
  // The value is (hours * 60 + minutes) * 60000, so 12:00 is 43200000 and 99:59 is 359940000,
  // which still fits in 32 bits. One hour digit is accepted, but one minute digit, three hour
  // digits, another separator or a time of zero are refused.
  const sleep_case cases[] = {
      {"M95 (00:30)", 1800000},  {"M95 (0:45)", 2700000},  {"M95 (12:00)", 43200000},
      {"M95 (00:01)", 60000},    {"M95 (99:59)", 359940000},
      {"M95 (00:00)", 0},        {"M95 (0:5)", 0},          {"M95", 0},
      {"M95 (00-30)", 0},        {"M95 (001:00)", 0},       {"M95 (0a:30)", 0},
      {"M95 ()", 0},             {"M95 (SLEEP)", 0},
  };
  for (const sleep_case& c : cases) {
    SCOPED_TRACE(c.block);
    // Without this, read_at() could find the M95 of an earlier row and hide that a refused block
    // queued nothing.
    reset_motion_queue();
    pending_stop_code = 0;
    ASSERT_EQ(run(c.block), 0);
    if (c.ms == 0) {
      EXPECT_EQ(pending_stop_code, ALARM_DELAY_TIME_RANGE_ERROR);
      EXPECT_FALSE(read_at('M', 95));
    } else {
      EXPECT_EQ(pending_stop_code, 0);
      ASSERT_TRUE(read_at('M', 95));
      EXPECT_EQ(motion_queue[motion_queue_read_index.load()].value, c.ms);
    }
  }
}

TEST_F(SleepAndInput, SleepStartsWithTheDoorClosed) {
  set_parameter_by_number(209, CS2_GREEN_BEACON);
  ASSERT_EQ(run("M95 (00:30)"), 0);
  ASSERT_TRUE(read_at('M', 95));
  // The beacon and the display mask are switched on first, so that the zeros checked below come
  // from the sleep itself.
  output_word.fetch_or(1u << OUTPUT_GREEN_BEACON);
  display_update_mask = 1;
  execute_queued_word();
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(display_update_mask, 0);
  EXPECT_EQ(sleep_time_left, 1800000);
  EXPECT_EQ(controller_mailbox.command, controller_sleep);
  // The same time goes from the record to both sleep_time_left and the controller's command.
  EXPECT_EQ(controller_mailbox.param[2], 1800000);
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(read_output(OUTPUT_GREEN_BEACON), 0);
}

TEST_F(SleepAndInput, OpenDoorRaisesItsAlarmInsteadOfTheSleep) {
  ASSERT_EQ(run("M95 (00:30)"), 0);
  ASSERT_TRUE(read_at('M', 95));
  // The door opens after the block has been read, so the alarm has to come from a check made when
  // the M95 is executed.
  input(INPUT_DOOR_SAFETY_SWITCH, 1);
  display_update_mask = 1;
  execute_queued_word();
  EXPECT_TRUE(alarm_posted(ALARM_DOOR_OPEN_AT_M95_START));
  EXPECT_EQ(sleep_time_left, 0);
  EXPECT_NE(display_update_mask, 0);  // the displays stay on
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
}

// The typed A has code 65, so X[#500/100.] becomes 0.65 in, or 6500. Had the move been read before
// the key was stored, it would have used the old value of #500.
TEST_F(SleepAndInput, TypedKeyFillsTheVariableBeforeTheNextBlockIsRead) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE reads G01 in its default G99 (feed per revolution) through the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  store_program({"M109 P500 (PRESS A KEY)", "G01 X[#500/100.] F10.", "M30"});
  for (int i = 0; i < 6; ++i) run_read_ahead();
  // The read-ahead waits at the input block: the move is not read yet.
  EXPECT_EQ(sync_marker_wait.load(), SYNC_WAIT_FOR_STOP);
  ASSERT_TRUE(read_at('M', 109));
  EXPECT_EQ(queued(), 1);
  execute_queued_word();
  EXPECT_STREQ(message_line_text, "PRESS A KEY");
  // Holds the number of the variable waiting for a key, with 0 for none.
  EXPECT_EQ(input_key_variable_pending, 500);
  // Nothing typed yet: nothing happens.
  store_input_key_variable();
  EXPECT_EQ(input_key_variable_pending, 500);
  input_line[0] = 'A';
  input_line_length = 1;
  // Taking the key also empties the input line and the message and releases the read-ahead, as the
  // checks below show.
  store_input_key_variable();
  float v = 0;
  ASSERT_EQ(read_macro_variable(500, &v), 0);
  EXPECT_EQ(v, 65.f);
  EXPECT_EQ(input_key_variable_pending, 0);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_STREQ(message_line_text, "");
  EXPECT_EQ(sync_marker_wait.load(), 0);
  // The loop below stops at the first record it finds queued, so the M109 must be out of the queue
  // before it starts.
  drain();
  for (int i = 0; i < 6 && queued() == 0; ++i) run_read_ahead();
  ASSERT_TRUE(read_at(0, 1));
  EXPECT_EQ(motion_queue[motion_queue_read_index.load()].target[AXIS_X], 6500);
}

TEST_F(SleepAndInput, GraphicsSimulationDoesNotWaitForAKey) {
  current_display = DISPLAY_GRAPHICS;
  ASSERT_EQ(run("M109 P501"), 0);
  // A wait here would hold up the simulation until a key came. The record is still queued, with
  // the variable number in length_2.
  EXPECT_EQ(sync_marker_wait.load(), 0);
  ASSERT_TRUE(read_at('M', 109));
  EXPECT_EQ(motion_queue[motion_queue_read_index.load()].length_2, 501);
}

TEST_F(SleepAndInput, ExecutionResetEndsTheWaitingInputAndTheReadStop) {
  store_program({"M109 P500", "G01 X1. F10."});
  for (int i = 0; i < 6; ++i) run_read_ahead();
  ASSERT_TRUE(read_at('M', 109));
  execute_queued_word();
  ASSERT_EQ(input_key_variable_pending, 500);
  // Any alarm would do; it is set so that the reset has a read stop to clear.
  pending_stop_code = ALARM_ILLEGAL_DPRNT;
  reset_program_execution();
  EXPECT_EQ(input_key_variable_pending, 0);
  EXPECT_EQ(pending_stop_code, 0);
  EXPECT_EQ(sync_marker_wait.load(), 0);
  // A key typed afterwards is an ordinary key: no variable takes it.
  input_line[0] = 'B';
  input_line_length = 1;
  store_input_key_variable();
  float v = 0;
  ASSERT_EQ(read_macro_variable(500, &v), 0);
  // The variable may hold a value from before, so the test rules out just the code of B, 66. The
  // unchanged line length shows that the key was not consumed.
  EXPECT_NE(v, 66.f);
  EXPECT_EQ(input_line_length, 1);
}

}  // namespace
