// The read-ahead: block repeats, the look-ahead limit, end records, stops
// after the blocks before them, the program end and waiting for queue room.
#include "moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_services.h"
#include "interpreter/subprogram_calls.h"
#include "executive/controller_registers.h"
#include "offsets/work_offsets.h"
#include "screen/status_bar.h"
#include "lathe/execution/motion_blocks.h"

namespace {

using ReadAhead = moves_test;

// Steps the read-ahead until it stops or n passes ran.
void step(int n) {
  // The loop ends early once read_ahead_running drops to 0, so callers can pass a generous n. A
  // read-ahead that only waits keeps the flag at 1, and then all n passes run without a new
  // record.
  for (int i = 0; i < n && read_ahead_running; ++i) run_read_ahead();
}

// L3 makes three passes over the same block, one record a pass, and run_position moves on only
// with the third. Under G91 each pass adds 10000 to the X target, so it ends at 3 x 10000 = 30000.
TEST_F(ReadAhead, RepeatedBlockIsInterpretedEachTimeBeforeThePositionAdvances) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  store_program({"G91 G00 X1. L3", "G00 Y1."});
  run_read_ahead();
  EXPECT_EQ(run_position, block_at);
  EXPECT_EQ(committed(), 1);
  run_read_ahead();
  EXPECT_EQ(run_position, block_at);
  run_read_ahead();
  EXPECT_NE(run_position, block_at);
  EXPECT_EQ(committed(), 3);
  EXPECT_EQ(axis_targets[AXIS_X], 30000);
  run_read_ahead();
  // Slots 0 to 2 hold the three repeats, so the Y block lands in slot 3.
  EXPECT_EQ(motion_queue[3].kind[AXIS_Y], 2);
}

// With a limit of 2 the queue holds the first block and two ahead of it, so three of the five
// blocks are committed however many passes run. The reading is held, not ended: read_ahead_running
// stays 1.
TEST_F(ReadAhead, LookaheadLimitHoldsTheReading) {
  store_program({"G00 X1.", "G00 X2.", "G00 X3.", "G00 X4.", "G00 X5."});
  lookahead_limit = 2;
  if constexpr (is_lathe) serial_numbering_enabled = 1;  // the lathe run control sets it at cycle start
  step(10);
  // Each record after a finished block opens the next: two blocks ahead reached.
  EXPECT_EQ(lookahead_count, 2);
  EXPECT_EQ(committed(), 3);
  EXPECT_EQ(read_ahead_running, 1);
  retire_one();
  // Retiring one record leaves 2 outstanding and a single pass brings the count back to 3. The new
  // record is the fourth block, X4. = 40000, in slot 3.
  step(1);
  EXPECT_EQ(committed(), 3);
  EXPECT_EQ(motion_queue[3].target[AXIS_X], 40000);
}

TEST_F(ReadAhead, BlockWithoutRecordsCommitsAnEndRecord) {
  store_program({"G00 X1.", "N20"});
  step(2);
  ASSERT_EQ(committed(), 2);
  EXPECT_EQ(motion_queue[0].flags & BLOCK_END, BLOCK_END);
  // N20 has nothing to execute, yet it still takes a place in the queue. Its one record carries
  // both the begin and the end flag, because it is the whole block.
  EXPECT_EQ(motion_queue[1].letter, 'E');
  EXPECT_EQ(motion_queue[1].flags & (BLOCK_END | BLOCK_BEGIN), BLOCK_END | BLOCK_BEGIN);
}

// G01 with F0 stops the reading at the third block, so only two records are committed and the
// fourth block is not read. The alarm code waits in pending_stop_code, and serve_pending_stop
// posts it only when both earlier records are retired.
TEST_F(ReadAhead, AlarmIsPostedAfterTheBlocksBeforeItDrained) {
  store_program({"G00 X1.", "G00 X2.", "G01 X3. F0", "G00 X4."});
  step(10);
  EXPECT_EQ(read_ahead_running, 0);
  EXPECT_EQ(pending_stop_code, ALARM_NO_FEED_RATE);
  EXPECT_EQ(committed(), 2);
  serve_pending_stop();
  EXPECT_FALSE(alarm_posted(ALARM_NO_FEED_RATE));
  retire_one();
  serve_pending_stop();
  EXPECT_FALSE(alarm_posted(ALARM_NO_FEED_RATE));
  retire_one();
  serve_pending_stop();
  EXPECT_TRUE(alarm_posted(ALARM_NO_FEED_RATE));
}

// An emptied queue is not enough for the program end: a nonzero axis state word still holds the
// message back. The message comes at either call depth, but the alarm is added only when the
// program ends with call_stack_depth nonzero.
TEST_F(ReadAhead, ProgramEndShowsOnceTheAxesAreSettled) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  install_english();
  for (int16_t depth : {0, 1}) {
    SCOPED_TRACE(depth);
    alarm_count = 0;
    reset_motion_queue();
    store_program({"G00 X0"});
    call_stack_depth = depth;
    step(5);
    EXPECT_EQ(pending_stop_code, STOP_PROGRAM_END);
    drain();
    // Emptied so that the text of the previous pass cannot be taken for this one's.
    message_line_text[0] = 0;
    axis_state_words[AXIS_X].store(1);  // still moving
    serve_pending_stop();
    EXPECT_STREQ(message_line_text, "");
    axis_state_words[AXIS_X].store(0);
    serve_pending_stop();
    EXPECT_STREQ(message_line_text, "PROGRAM END");
    EXPECT_EQ(alarm_posted(ALARM_PROGRAM_END), depth != 0);
  }
}

TEST_F(ReadAhead, FullQueueWaitsAndThenGivesTheSameRecords) {
  const std::vector<std::string> program = {"G00 X1. Y1.", "G01 X2. F10.", "G02 X3. Y2. R1.", "N40", "G00 Z1."};
  // Unhindered.
  store_program(program);
  step(20);
  // The reference records are copied out before the queue is reset and reused. The copy starts at
  // slot 0, so it relies on this first run having begun there with nothing retired.
  std::vector<motion_block_rec> expected(motion_queue, motion_queue + committed());
  // With 110 records outstanding.
  reset_motion_queue();
  // The second run must start from the same modal codes and axis targets as the first. Otherwise
  // leftovers such as X at 30000 would change the records, and the comparison would no longer be
  // about the waiting.
  reset_modal_codes();
  for (auto& t : axis_targets) t = 0;
  // Filler records go straight into the slot at the write index, and each commit moves that index
  // on.
  for (int i = 0; i < 110; ++i) {
    clear_motion_block(motion_queue_write_index.load());
    motion_queue[motion_queue_write_index.load()].letter = 'E';
    commit_motion_block();
  }
  store_program(program);
  step(5);
  // Five passes add nothing to the 110 fillers, while read_ahead_running stays 1: the block waits
  // for room and is not dropped.
  EXPECT_EQ(committed(), 110);
  EXPECT_EQ(read_ahead_running, 1);
  drain();
  step(20);
  ASSERT_EQ(size_t(committed()), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // The program's records follow the 110 fillers, and the modulo carries the index over the end
    // of the ring.
    const motion_block_rec& r = motion_queue[(110 + i) % motion_queue_size];
    EXPECT_EQ(r.code, expected[i].code) << i;
    EXPECT_EQ(r.letter, expected[i].letter) << i;
    EXPECT_EQ(r.feed, expected[i].feed) << i;
    for (int a = 0; a < 10; ++a) {
      EXPECT_EQ(r.kind[a], expected[i].kind[a]) << i;
      EXPECT_EQ(r.target[a], expected[i].target[a]) << i;
    }
  }
}

TEST_F(ReadAhead, ClassifiesBlockWords) {
  struct row {
    const char* block;
    int16_t kind;
  } rows[] = {{"G01 X1.", 1}, {"G02 R1.", 2}, {"G02 X1. I1.", 2}, {"M03", 0}, {"G00 A1.", 1}};
  for (const row& c : rows) {
    // The classifier takes no argument and works on what the last parse left behind, so the parse
    // must succeed first.
    ASSERT_EQ(parse(c.block), 0) << c.block;
    EXPECT_EQ(classify_block_words(), c.kind) << c.block;
  }
}

TEST_F(ReadAhead, CountsUnsettledAxes) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  EXPECT_EQ(count_unsettled_axes(), 0);
  axis_targets[AXIS_X] = 10000;  // 80000 counts from where the machine stands
  EXPECT_EQ(count_unsettled_axes(), 1);
  axis_state_words[AXIS_X].store(AXIS_OUT_OF_PROGRAM);  // taken out of program motion
  EXPECT_EQ(count_unsettled_axes(), 0);
  axis_state_words[AXIS_X].store(0);
  // The limit now equals X's distance of 80000 counts, so X drops out. The 1 counted below is Y's,
  // which is unsettled by its state word alone although its target was not changed.
  set_axis_parameter(14, AXIS_X, 80000);  // within its in-position limit
  axis_state_words[AXIS_Y].store(1);
  EXPECT_EQ(count_unsettled_axes(), 1);
  axis_state_words[AXIS_Y].store(0);
}

}  // namespace

namespace {

TEST_F(ReadAhead, SyncPointTakesTheMachinePositionAndTheG36Result) {
  ASSERT_EQ(parse("G00 X1. Y2. I.5"), 0);
  modal_codes[GROUP_WORK_OFFSET] = 55;  // row 2
  axis_targets[AXIS_X] = 10000;
  axis_position_regs[AXIS_X][0].store(40000);  // the machine stopped at X 0.5
  axis_position_regs[AXIS_Y][0].store(160000);  // and Y 2.0
  // Still waiting for the executor, or for the controller.
  sync_marker_wait.store(36);
  // A positive 36 means the marker is still pending, so the call must leave the targets alone.
  // Only the negated value lets it finish and clear the marker.
  finish_sync_point();
  EXPECT_EQ(axis_targets[AXIS_X], 10000);
  sync_marker_wait.store(-36);
  finish_sync_point();
  EXPECT_EQ(sync_marker_wait.load(), 0);
  // 40000 counts at 80000 counts per inch are 0.5 inch, or 5000 in target units. Both target
  // arrays take it, replacing the 10000 planned.
  EXPECT_EQ(axis_targets[AXIS_X], 5000);
  EXPECT_EQ(axis_targets_previous[AXIS_X], 5000);
  // No probe offsets are set; I is added.
  EXPECT_EQ(work_offset_axis_value(2, AXIS_X), -5000 + 5000);
  EXPECT_EQ(work_offset_axis_value(2, AXIS_Y), -20000);
  EXPECT_EQ(work_offset_axis_value(2, AXIS_Z), 0);  // no Z word
}

}  // namespace
