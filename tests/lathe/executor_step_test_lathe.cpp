// The LATHE forms of the executor's services: the stop in position at a
// single-block point waits for X, Y, Z, A, B, C, U, V and W (B by the
// tailstock's rule, state 20 counting as in position), not on the GRAPHICS
// display; an alarm record tagged by a turning cycle posts its tag first.
#include "../interpreter/moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "interpreter/block_executor.h"
#include "interpreter/read_ahead.h"
#include "lathe/execution/motion_block_rec.h"

namespace {

struct LatheExecutorStep : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    execution_state.store(0);
    hold_request.store(0);
    in_position_stop.store(0);
    word_block_pending.store(0);
    executor_inputs.graphics.store(0);
    executor_inputs.tailstock_holds.store(0);
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_parameter(KIND_SWITCHES, a, 0);
      set_axis_parameter(KIND_IN_POSITION_LIMIT, a, 10);
      axis_command_position[a].store(1000);
      axis_position_regs[a][0].store(1000);
      axis_state_words[a].store(0);
    }
    executing_identity.marks.store(MARK_STOP_IN_POSITION);
  }
  void TearDown() override {
    executing_identity.marks.store(0);
    in_position_stop.store(0);
    hold_request.store(0);
    executor_inputs.graphics.store(0);
    executor_inputs.tailstock_holds.store(0);
    executor_inputs.machine_waits.store(0);
    for (int16_t a = 0; a < 10; ++a) axis_state_words[a].store(0);
  }
};

TEST_F(LatheExecutorStep, StopInPositionWaitsForTheNineAxes) {
  const struct { const char* what; int16_t axis; int16_t state; int16_t holds; int16_t graphics; bool stops; } rows[] = {
      {"all in position", -1, 0, 0, 0, true},
      {"U behind", 6, 0, 0, 0, false},     // U, V and W count without a second board
      {"W behind", 8, 0, 0, 0, false},
      {"T behind", 9, 0, 0, 0, true},      // past W nothing is tested
      {"C behind", 5, 0, 0, 0, false},
      {"Z out of program", 2, AXIS_AUX_BUSY, 0, 0, true},
      {"Z in state 14", 2, AXIS_OUT_OF_PROGRAM, 0, 0, false},
      {"B behind", 4, 0, 0, 0, false},
      {"B behind, tailstock holding", 4, 0, 1, 0, true},
      {"B behind, state 20", 4, AXIS_AUX_BUSY, 0, 0, false},  // the tailstock has its own rule
      {"U behind on GRAPHICS", 6, 0, 0, 1, false},            // no wait, no stop
  };
  for (const auto& r : rows) {
    SetUp();
    if (r.axis >= 0) {
      axis_position_regs[r.axis][0].store(1000 - 11);
      axis_state_words[r.axis].store(r.state);
    }
    executor_inputs.tailstock_holds.store(r.holds);
    executor_inputs.graphics.store(r.graphics);
    step_block_executor();
    EXPECT_EQ(in_position_stop.load() == -1, r.stops) << r.what;
    // Stopped: the mark is taken off; waiting: it stays for the next step.
    const bool mark_left = (executing_identity.marks.load() & MARK_STOP_IN_POSITION) != 0;
    EXPECT_EQ(mark_left, !r.stops) << r.what;
  }
}

TEST_F(LatheExecutorStep, ATaggedAlarmRecordPostsItsTagFirst) {
  const struct { int16_t tag; int16_t first; } rows[] = {
      {LALARM_CYCLE_TYPE_I, LALARM_CYCLE_TYPE_I}, {LALARM_CYCLE_TYPE_II, LALARM_CYCLE_TYPE_II}, {'E', 0},
  };
  for (const auto& r : rows) {
    SetUp();
    alarm_count = 0;
    const int16_t slot = motion_queue_read_index.load();
    clear_motion_block(slot);
    motion_queue[slot].code = -610;  // alarm 610 of the type II engine
    motion_queue[slot].letter = r.tag;
    raise_alarm_block(motion_queue[slot].code);
    EXPECT_TRUE(alarm_posted(610)) << r.tag;
    if (r.first != 0) {
      ASSERT_EQ(alarm_count, 2) << r.tag;
      EXPECT_EQ(alarm_list[0], r.first) << "the tag is posted before the record's own alarm";
      EXPECT_EQ(alarm_list[1], 610);
    } else {
      EXPECT_EQ(alarm_count, 1);
    }
    EXPECT_EQ(execution_state.load(), EXEC_ALARM_STOP);
  }
}

// The sync rule of the hand-off: while the read-ahead waits at a sync
// marker, a skip move (0x100) gets run-time bit 0x8, else a B-axis feed or
// G131 move (0x200) gets 0x10; either turns the marker negative.
TEST_F(LatheExecutorStep, HandOffSyncRule) {
  const struct { int16_t flags; int16_t wait; int16_t bits; int16_t wait_after; } rows[] = {
      {BLOCK_B_AXIS_FEED, 131, 0x10, -131},
      {int16_t(BLOCK_SKIP | BLOCK_B_AXIS_FEED), 131, 0x8, -131},
      {BLOCK_SKIP, 131, 0x8, -131},
      {BLOCK_B_AXIS_FEED, 0, 0, 0},  // no marker waiting: nothing
      {0, 131, 0, 131},
  };
  for (const auto& r : rows) {
    SetUp();
    executing_identity.marks.store(0);
    const int16_t slot = motion_queue_read_index.load();
    clear_motion_block(slot);
    motion_block_rec& b = motion_queue[slot];
    b.code = 0;
    b.ready = 1;
    b.flags = int16_t(BLOCK_BEGIN | BLOCK_END | r.flags);
    sync_marker_wait.store(r.wait);
    execute_next_block();
    EXPECT_EQ(b.ready & 0x18, r.bits) << std::hex << r.flags;
    EXPECT_EQ(sync_marker_wait.load(), r.wait_after) << std::hex << r.flags;
  }
  sync_marker_wait.store(0);
  controller_mailbox.pending.store(0);
}

// While a machine function holds the program (the door, the tailstock's pedal
// motion, the tool post's install prompt) the executor starts no block; the
// block goes once the hold ends.
TEST_F(LatheExecutorStep, AMachineFunctionHoldsTheNextBlock) {
  executing_identity.marks.store(0);
  const int16_t slot = motion_queue_read_index.load();
  clear_motion_block(slot);
  motion_block_rec& b = motion_queue[slot];
  b.code = 0;
  b.ready = 1;
  b.flags = int16_t(BLOCK_BEGIN | BLOCK_END);
  rdyq.store(1);
  controller_mailbox.pending.store(0);
  executor_inputs.machine_waits.store(1);
  step_block_executor();
  EXPECT_EQ(motion_queue_read_index.load(), slot);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  executor_inputs.machine_waits.store(0);
  step_block_executor();
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  controller_mailbox.pending.store(0);
  rdyq.store(0);
}

}  // namespace
