// The motion queue in both configurations: the space check, the flags a
// commit stamps, the machine-side move and the sync marker (the MILL commit's
// own rules are in motion_queue_test_mill.cpp, the LATHE's in
// motion_blocks_test_lathe.cpp).
#include "interpreter_support.h"
#include "executive/power_up.h"

#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/execution.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

namespace {

using MotionQueue = interpreter_test;

void disable_axis(int16_t axis) { set_axis_parameter(KIND_SWITCHES, axis, SW_DISABLED); }

}  // namespace

TEST_F(MotionQueue, TheSpaceCheckKeepsEightSlots) {
  struct row {
    int16_t outstanding, n, result;
  };
  for (const row& r : {row{103, 9, -1}, row{102, 9, 0}, row{0, 111, 0}, row{0, 112, -1}, row{108, 3, 0}}) {
    motion_queue_count.store(r.outstanding);
    EXPECT_EQ(check_queue_space(r.n), r.result) << r.outstanding << " + " << r.n;
  }
}

TEST_F(MotionQueue, ACommitStampsTheProgramBlockAndItsFlags) {
  ASSERT_EQ(parse("G09 X1."), 0);
  block_start_position = 4242;
  block_program_index = 7;
  clear_motion_block(0);
  commit_motion_block();
  EXPECT_EQ(motion_queue[0].memory_position, 4242);
  EXPECT_EQ(motion_queue[0].program_index, 7);
  EXPECT_EQ(motion_queue[0].flags & BLOCK_EXACT_STOP, BLOCK_EXACT_STOP);
  EXPECT_EQ(motion_queue[0].flags & BLOCK_MACHINE, 0);
  // A tool-change move carries the G53 bit without G53 in the program.
  force_machine_coordinates = -1;
  queued_sequence_kind = -2;
  clear_motion_block(1);
  commit_motion_block();
  EXPECT_EQ(motion_queue[1].flags & (BLOCK_MACHINE | BLOCK_CANNED | BLOCK_ATC), BLOCK_MACHINE | BLOCK_CANNED | BLOCK_ATC);
}

TEST_F(MotionQueue, AnAlarmRecordStopsTheReading) {
  read_ahead_running = 1;
  clear_motion_block(0);
  motion_queue[0].code = -2;
  commit_motion_block();
  EXPECT_EQ(read_ahead_running, 0);
}

TEST_F(MotionQueue, AMachineMoveLeavesOutADisabledAxis) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: queue_machine_move is the lathe form (tests/lathe/move_builders_test_lathe.cpp)";
  disable_axis(AXIS_Y);
  queue_machine_move(100, 200, 300, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_X | MOVE_Y | MOVE_Z | MOVE_EXACT_STOP);
  const motion_block_rec& r = motion_queue[0];
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.kind[AXIS_X], 2);
  EXPECT_EQ(r.kind[AXIS_Y], 0);
  EXPECT_EQ(r.kind[AXIS_Z], 2);
  EXPECT_EQ(r.target[AXIS_Z], 300);
  EXPECT_EQ(axis_targets[AXIS_X], 100);
  EXPECT_EQ(r.flags & BLOCK_EXACT_STOP, BLOCK_EXACT_STOP);
  EXPECT_EQ(r.marks & MARK_MACHINE_MOVE, MARK_MACHINE_MOVE);
  // With all set the disabled axis moves too; with no axis left the rapid is still queued.
  queue_machine_move(100, 200, 300, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Y);
  EXPECT_EQ(motion_queue[1].kind[AXIS_Y], 2);
  queue_machine_move(100, 200, 300, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Y);
  EXPECT_EQ(motion_queue_count.load(), 3);
  EXPECT_EQ(motion_queue[2].kind[AXIS_Y], 0);
}

TEST_F(MotionQueue, LinearRapidsRefuseAnIndexer) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: queue_machine_move is the lathe form (tests/lathe/move_builders_test_lathe.cpp)";
  set_parameter_by_number(315, CS4_HIGH_SPEED_RAPIDS);
  set_parameter_by_number(PAR_A_INDEXER_INCREMENT, 5000);
  queue_machine_move(0, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0, MOVE_A);
  EXPECT_TRUE(alarm_posted(ALARM_NO_INDEXERS_WITH_LINEAR_RAPIDS));
  EXPECT_EQ(motion_queue_count.load(), 0);
  // One count per unit on X: the feed in counts per minute equals the rapid feed.
  set_axis_parameter(KIND_RATIO, AXIS_X, 10000);
  compute_axis_unit_scales();
  queue_machine_move(500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_X);
  EXPECT_EQ(motion_queue[0].code, 218);
  EXPECT_EQ(motion_queue[0].feed, 30000000);
}

TEST_F(MotionQueue, TheSyncMarkerHoldsTheReadAhead) {
  queue_sync_marker_block();
  const motion_block_rec& r = motion_queue[0];
  EXPECT_EQ(r.letter, 'd');
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(r.value, 15);
  EXPECT_EQ(r.flags & BLOCK_END, BLOCK_END);
  EXPECT_EQ(r.marks & MARK_NO_SINGLE_STOP, MARK_NO_SINGLE_STOP);
  EXPECT_EQ(sync_marker_wait.load(), 1);
  // Under cutter compensation the alarm record comes first.
  comp_held_slot = 0;
  queue_sync_marker_block();
  EXPECT_EQ(motion_queue[1].code, -ALARM_COMMAND_IN_CUTTER_COMP);
  EXPECT_EQ(motion_queue[2].letter, 'd');
}

TEST_F(MotionQueue, ResetEmptiesTheQueue) {
  queue_machine_move(1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_X);
  rdyq.store(4);
  call_stack_depth = 3;
  controller_mailbox.pending.store(1);
  reset_motion_queue();
  EXPECT_EQ(motion_queue_count.load(), 0);
  EXPECT_EQ(motion_queue_write_index.load(), 0);
  EXPECT_EQ(rdyq.load(), 0);
  EXPECT_EQ(call_stack_depth, 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(motion_queue[0].kind[AXIS_X], 0);
}
