// The MILL motion queue's commit and clear: the serial of a new program block
// while the cycle runs, the full ring counted by the queued records, and the
// C slot a clear leaves alone.
#include "interpreter_support.h"

#include "executive/alarm_numbers.h"
#include "executive/cycle_state.h"

namespace {

using MotionQueueMill = interpreter_test;

}  // namespace

TEST_F(MotionQueueMill, ACommitAtSlot119WrapsToZero) {
  motion_queue_write_index.store(119);
  motion_queue[118].flags = BLOCK_END;
  motion_queue[119].flags = 0;
  cycle_running = 1;
  clear_motion_block(119);
  EXPECT_EQ(commit_motion_block(), 0);
  EXPECT_EQ(motion_queue_write_index.load(), 0);
  EXPECT_EQ(motion_queue_count.load(), 1);
  EXPECT_EQ(motion_queue[119].serial, 1);  // the record after an END record begins a new block
  // The END test of slot 0 looks at slot 119.
  motion_queue[119].flags = BLOCK_END;
  clear_motion_block(0);
  commit_motion_block();
  EXPECT_EQ(motion_queue[0].serial, 2);
  EXPECT_EQ(lookahead_count, 2);
}

TEST_F(MotionQueueMill, ACommitWith119OutstandingPosts207AndKeepsTheWriteIndex) {
  motion_queue_write_index.store(5);
  motion_queue_count.store(119);
  clear_motion_block(5);
  commit_motion_block();
  EXPECT_TRUE(alarm_posted(ALARM_QUEUE_ADVANCE_ERROR));
  EXPECT_EQ(motion_queue_write_index.load(), 5);
  EXPECT_EQ(motion_queue_count.load(), 120);
}

TEST_F(MotionQueueMill, OneBlocksRecordsShareASerialAndTheNextBlockGetsTheNextOnlyInACycle) {
  for (int running = 0; running <= 1; ++running) {
    reset_motion_queue();
    cycle_running = int16_t(running);
    clear_motion_block(0);
    commit_motion_block();
    clear_motion_block(1);
    motion_queue[1].flags = BLOCK_END;  // the last record of the program block
    commit_motion_block();
    clear_motion_block(2);
    commit_motion_block();
    EXPECT_EQ(motion_queue[0].serial, motion_queue[1].serial);
    EXPECT_EQ(motion_queue[2].serial, motion_queue[1].serial + running) << "cycle running " << running;
  }
}

TEST_F(MotionQueueMill, ClearKeepsBeginAndStampsTheMirrorAndRunModeBits) {
  motion_queue[3].flags = BLOCK_BEGIN | BLOCK_END | BLOCK_TAP;
  motion_queue[3].code = 5;
  motion_queue[3].target[AXIS_C] = 99;
  mirror_bits = 0x80;
  run_mode_marks = 1;
  clear_motion_block(3);
  EXPECT_EQ(motion_queue[3].flags, BLOCK_BEGIN);
  EXPECT_EQ(motion_queue[3].code, 0);
  EXPECT_EQ(motion_queue[3].marks, 0x81);
  EXPECT_EQ(motion_queue[3].target[AXIS_C], 99);  // the C slot is left as it is
}
