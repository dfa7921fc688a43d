// The lathe's hand-off of the block at the read index to the controller
// (execute_next_block with the lathe mailbox copy): the single-block rule of
// O9000-O9999 programs, the B target of the simple tailstock, the spindle
// check of a feed per revolution with its exempt codes, the axes kept out
// in state 20 and a restart scan that advances without posting.
#include <cstring>

#include "../interpreter/interpreter_support.h"

#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/machine_services.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"

namespace {

// The executor reads its inputs from globals that outlive a test, so SetUp puts the switches, stop
// flags, execution state and spindle word at rest, and TearDown clears what a test may leave set.
// The mailbox must start with nothing pending, because posted() takes a nonzero pending as the
// sign that a block was handed over.
struct LatheBlockHandOff : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    controller_mailbox.pending.store(0);
    executor_inputs.single_block.store(0);
    executor_inputs.single_9xxx.store(0);
    executor_inputs.restart_mode.store(0);
    executor_inputs.dry_run.store(0);
    single_block_stop.store(0);
    single_block_e_stop.store(0);
    hold_request.store(0);
    execution_state.store(0);
    spindle_drive_status_word.store(0);
    executor_inputs.spindles_swapped.store(0);
  }
  void TearDown() override {
    controller_mailbox.pending.store(0);
    spindle_drive_status_word.store(0);
    for (auto& w : axis_state_words) w.store(0);
  }
  // A record committed at the write index (the queue starts empty at slot 0).
  static motion_block_rec& queue(int16_t code, int16_t ready, int16_t letter = 0) {
    // The slot is read before the commit, which moves the write index on. The returned reference
    // still points into the queue, so a test may add kinds, targets and marks after the commit, as
    // long as it does so before execute_next_block.
    const int16_t slot = motion_queue_write_index.load();
    clear_motion_block(slot);
    motion_block_rec& r = motion_queue[slot];
    r.code = code;
    r.letter = letter;
    r.ready = ready;
    r.flags = BLOCK_BEGIN | BLOCK_END;
    commit_motion_block();
    return r;
  }
  static bool posted() { return controller_mailbox.pending.load() != 0; }
};

TEST_F(LatheBlockHandOff, Programs9xxxRunThroughSingleBlockUnlessSetting75) {
  struct row {
    int16_t source_flags, setting_75;
    int16_t result, stop;
  };
  // An end-of-run block in single block: it stops (0, stop armed) or passes (-1).
  const row rows[] = {{0, 0, 0, -1}, {1, 0, -1, 0}, {1, 1, 0, -1}};
  for (const row& c : rows) {
    reset_motion_queue();
    single_block_stop.store(0);
    single_block_e_stop.store(0);
    executor_inputs.single_block.store(1);
    executor_inputs.single_9xxx.store(c.setting_75);
    motion_block_rec& r = queue(0, -1, 'E');
    r.source_flags = c.source_flags;
    // The test sets the mark itself, from bit 0 of the source flags and setting 75, and it must be
    // in the record before the executor runs. Row {1, 0} gets it and passes with -1; row {1, 1}
    // does not and stops like the ordinary program of row {0, 0}.
    if ((r.source_flags & 1) && c.setting_75 == 0) r.marks = int16_t(r.marks | MARK_NO_SINGLE_STOP);
    EXPECT_EQ(execute_next_block(), c.result) << c.source_flags << " " << c.setting_75;
    EXPECT_EQ(single_block_stop.load(), c.stop) << c.source_flags << " " << c.setting_75;
  }
}

TEST_F(LatheBlockHandOff, SimpleTailstockSendsBAsZero) {
  for (int32_t tailstock : {0, int32_t(LCS4_SIMPLE_TAILSTOCK)}) {
    reset_motion_queue();
    controller_mailbox.pending.store(0);
    set_parameter_by_number(315, tailstock);
    motion_block_rec& r = queue(0, 1);
    r.kind[4] = 2;
    r.target[4] = 12345;
    // Z goes along as a control: its 777 must arrive with the tailstock bit on or off, so the zero
    // is put in for B (index 4) and not for the whole block.
    r.kind[2] = 2;
    r.target[2] = 777;
    EXPECT_EQ(execute_next_block(), 0);
    EXPECT_EQ(controller_block.target[4], tailstock ? 0 : 12345);
    EXPECT_EQ(controller_mailbox.axis_value[4], tailstock ? 0 : 12345);
    EXPECT_EQ(controller_mailbox.axis_value[2], 777);
    EXPECT_TRUE(posted());
  }
}

TEST_F(LatheBlockHandOff, AxisInState20StaysOutOfTheBlock) {
  axis_state_words[2].store(AXIS_AUX_BUSY);
  motion_block_rec& r = queue(0, 1);
  r.kind[0] = r.kind[2] = 2;
  r.target[0] = 10;
  r.target[2] = 20;
  execute_next_block();
  EXPECT_EQ(controller_block.word_kind[0], 2);
  EXPECT_EQ(controller_block.target[0], 10);
  // The kind is cleared along with the target. A kind of 2 left beside a target of 0 would still
  // read as a word for Z.
  EXPECT_EQ(controller_block.word_kind[2], 0);
  EXPECT_EQ(controller_block.target[2], 0);
}

TEST_F(LatheBlockHandOff, FeedPerRevolutionNeedsTheSpindleAtSpeed) {
  struct row {
    int16_t code;
    int16_t c_kind;
    bool at_speed;
    bool alarm;
  };
  // Codes 1 and 2 are refused while the spindle is not at speed. Codes 17, 18, 88, 89 and 194 pass
  // without it, and so does a code 1 whose C word has kind 14. At speed is given as 0x2, one of
  // the two bits of 0x6.
  const row rows[] = {
      {1, 0, false, true},  {1, 0, true, false},  {2, 0, false, true},
      {17, 0, false, false}, {18, 0, false, false}, {88, 0, false, false}, {89, 0, false, false},
      {194, 0, false, false}, {1, 14, false, false},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    alarm_count = 0;
    execution_state.store(0);
    controller_mailbox.pending.store(0);
    spindle_drive_status_word.store(c.at_speed ? 0x2u : 0u);
    motion_block_rec& r = queue(c.code, 1);
    r.marks = int16_t(r.marks | MARK_FEED_PER_REV);
    r.kind[5] = c.c_kind;
    r.feed_scale = 4096;
    execute_next_block();
    EXPECT_EQ(alarm_posted(ALARM_SPINDLE_NOT_TURNING), c.alarm) << c.code << " " << c.c_kind << " " << c.at_speed;
    EXPECT_EQ(posted(), !c.alarm) << c.code;
    // A refused block is neither posted nor consumed: the read index stays at 0, where an accepted
    // block moves it to 1.
    EXPECT_EQ(motion_queue_read_index.load(), c.alarm ? 0 : 1) << c.code;
  }
}

TEST_F(LatheBlockHandOff, FeedPairIsTheDryRunPairUnderDryRun) {
  for (int16_t dry : {0, 1}) {
    reset_motion_queue();
    controller_mailbox.pending.store(0);
    executor_inputs.dry_run.store(dry);
    motion_block_rec& r = queue(1, 1);
    r.feed = 111;
    r.feed_scale = 60000;
    r.spindle_feed_offset = 5;
    r.spindle_feed_ratio = 6;
    execute_next_block();
    // Under dry run the pair 5 and 6 from the spindle feed fields replaces the programmed 111 and
    // 60000. Both members change together, since a feed with the other pair's scale would give a
    // wrong rate.
    EXPECT_EQ(controller_block.feed[0], dry ? 5 : 111);
    EXPECT_EQ(controller_block.feed[1], dry ? 6 : 60000);
  }
}

TEST_F(LatheBlockHandOff, RestartScanAdvancesWithoutPosting) {
  executor_inputs.restart_mode.store(-2);
  motion_block_rec& r = queue(1, 1);
  r.marks = int16_t(r.marks | MARK_FEED_PER_REV);  // not checked while scanning
  // The -1 is a sentinel: finding it unchanged shows that the scan wrote no command. The spindle
  // word is 0 from SetUp, so the mark set above would raise the alarm if the scan checked it.
  controller_mailbox.command = -1;
  EXPECT_EQ(execute_next_block(), 0);
  EXPECT_FALSE(posted());
  EXPECT_EQ(controller_mailbox.command, -1);
  EXPECT_EQ(motion_queue_read_index.load(), 1);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(LatheBlockHandOff, EmulatedSpindleReportsAtSpeedWhileItRuns) {
  // What the hand-off reads: bits 0x6 of the spindle drive's status word.
  spindle_drive_status_word.store(0x4);
  EXPECT_NE(spindle_at_speed(), 0);
  spindle_drive_status_word.store(0x100);
  EXPECT_EQ(spindle_at_speed(), 0);
  executor_inputs.spindles_swapped.store(1);  // G14: the secondary spindle feeds, the second board's word
  // The first board reads at speed while the second does not, so the answer 0 can come from the
  // second board's word alone.
  spindle_drive_status_word.store(0x6);
  board2_status_word.store(0);
  EXPECT_EQ(spindle_at_speed(), 0);
  board2_status_word.store(0x2);
  EXPECT_EQ(spindle_at_speed(), 1);
  // TearDown does not touch the second board's word, so it is cleared here.
  board2_status_word.store(0);
  executor_inputs.spindles_swapped.store(0);
}

}  // namespace
