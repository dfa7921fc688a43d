// The block executor with preprocessing and run tracking, stepped in lock
// step on the test's thread: one main-loop step (preprocess, word start,
// tracking) and one emulation step (the mailbox, or the executor while it is
// idle) per pass. Moves are recorded as the mailbox takes them.
#include <vector>

#include "moves_support.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/travel_limits.h"
#include "executive/controller_registers.h"
#include "executive/devices/smoothness.h"
#include "executive/operator_actions.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/run_tracking.h"
#include "transfer/file_views.h"

namespace {

struct BlockExecutor : moves_test {
  std::vector<int32_t> sent_x;  // X target of every motion command the mailbox took
  int32_t alarm_pass = -1;      // pass at which the first alarm appeared
  int16_t sent_at_alarm = -1;   // commands taken by then

  void SetUp() override {
    moves_test::SetUp();
    for (int16_t a = AXIS_X; a <= AXIS_Z; ++a) {
      shifted_plus_limit[a] = 0;
      shifted_minus_limit[a] = -8000000;  // 100 inch
    }
    execution_state.store(0);
    hold_request.store(0);
    single_block_stop.store(0);
    single_block_switch = 0;
    word_block_pending.store(0);
    controller_mailbox.pending.store(0);
  }

  // A rapid of X to x inch (machine side), with the given flags and marks.
  static void queue_x(double x, int16_t flags, int16_t marks = 0) {
    const int16_t slot = motion_queue_write_index.load();
    clear_motion_block(slot);
    motion_block_rec& r = motion_queue[slot];
    r.code = 0;
    r.kind[AXIS_X] = 2;
    r.target[AXIS_X] = int32_t(x * 10000);
    r.flags = flags;
    r.marks = int16_t(r.marks | marks);
    commit_motion_block();
  }
  static void queue_alarm(int16_t code) {
    const int16_t slot = motion_queue_write_index.load();
    clear_motion_block(slot);
    motion_queue[slot].code = code;
    motion_queue[slot].flags = BLOCK_BEGIN | BLOCK_END;
    commit_motion_block();
  }

  void pass(int32_t number) {
    if (read_ahead_running) run_read_ahead();
    service_block_interpreter();
    if (word_block_pending.load() == 1) start_block_execution();
    track_run_position(0);
    if (controller_mailbox.pending.load() != 0) {
      sent_x.push_back(controller_mailbox.axis_value[AXIS_X]);
      controller_mailbox.pending.store(0);
    } else {
      retire_word_block();
      word_done_marker.store(-2);
      step_block_executor();
    }
    if (alarm_count != 0 && alarm_pass < 0) {
      alarm_pass = number;
      sent_at_alarm = int16_t(sent_x.size());
    }
  }
  void run(int32_t passes) {
    for (int32_t i = 0; i < passes; ++i) pass(i);
  }
};

TEST_F(BlockExecutor, MovesLeaveTheQueueInOrderAndItComesToRest) {
  queue_x(-1, BLOCK_BEGIN | BLOCK_END);
  queue_x(-2, BLOCK_BEGIN | BLOCK_END);
  queue_x(-3, BLOCK_BEGIN | BLOCK_END);
  run(60);
  EXPECT_EQ(sent_x, (std::vector<int32_t>{-80000, -160000, -240000}));
  EXPECT_EQ(motion_queue_count.load(), 0);
  EXPECT_EQ(motion_queue_sent_count.load(), 0);
  EXPECT_EQ(rdyq.load(), 0);
}

TEST_F(BlockExecutor, AlarmRecordRaisesItsAlarmOnlyAfterTheRecordsBeforeIt) {
  queue_x(-1, BLOCK_BEGIN | BLOCK_END);
  queue_x(-2, BLOCK_BEGIN | BLOCK_END);
  queue_alarm(-2);
  queue_x(-3, BLOCK_BEGIN | BLOCK_END);
  run(60);
  EXPECT_TRUE(alarm_posted(ALARM_INVALID_R_IN_ARC));
  EXPECT_EQ(sent_at_alarm, 2);
  EXPECT_EQ(sent_x.size(), 2u);  // nothing after the alarm record
  EXPECT_EQ(execution_state.load(), EXEC_ALARM_STOP);
}

// An alarm record met inside the emulation step: the alarm list, the history
// and the outputs are the CNC thread's, so the step only notes the alarm and
// stands still; the CNC thread's next pass posts it.
TEST_F(BlockExecutor, AlarmMetInTheEmulationStepIsPostedByTheCncThread) {
  queue_alarm(-2);
  motion_queue[previous_queue_slot(motion_queue_write_index.load())].letter = 'E';
  queue_x(-1, BLOCK_BEGIN | BLOCK_END);
  // The CNC thread preprocesses, the emulation step takes the records, until
  // the step has met the alarm record.
  for (int i = 0; i < 40 && deferred_executor_event.load() == 0; ++i) {
    service_block_interpreter();
    if (deferred_executor_event.load() == 0) step_block_executor();
  }
  EXPECT_EQ(deferred_executor_event.load(), -2);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(execution_state.load(), EXEC_ALARM_STOP);
  step_block_executor();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);  // the move behind the alarm is not sent
  service_block_interpreter();
  EXPECT_TRUE(alarm_posted(ALARM_INVALID_R_IN_ARC));
  EXPECT_EQ(deferred_executor_event.load(), 0);
}

TEST_F(BlockExecutor, ThirdMoveOutsideTheTravelStopsAfterTwoMovesWithAlarm316) {
  queue_x(-1, BLOCK_BEGIN | BLOCK_END);
  queue_x(-2, BLOCK_BEGIN | BLOCK_END);
  queue_x(0.5, BLOCK_BEGIN | BLOCK_END);  // beyond X's plus limit
  queue_x(-3, BLOCK_BEGIN | BLOCK_END);
  run(60);
  EXPECT_EQ(sent_x, (std::vector<int32_t>{-80000, -160000}));
  EXPECT_TRUE(alarm_posted(ALARM_X_OVER_TRAVEL_RANGE));
  EXPECT_EQ(sent_at_alarm, 2);
}

TEST_F(BlockExecutor, SingleBlockRunsTheWholeBlockThenWaitsForCycleStart) {
  single_block_switch = -1;
  queue_x(-1, BLOCK_BEGIN);
  queue_x(-2, 0);
  queue_x(-3, BLOCK_END);
  queue_x(-4, BLOCK_BEGIN | BLOCK_END);
  run(60);
  EXPECT_EQ(sent_x.size(), 3u);
  EXPECT_EQ(single_block_stop.load(), -1);
  single_block_stop.store(0);  // what CYCLE START does at a single-block stop
  run(20);
  EXPECT_EQ(sent_x.size(), 4u);
}

// Feed hold asked for while a canned-cycle sequence runs: the sequence runs
// to the end of its block; the next "BEG" is held; a record that may not
// begin a hold is still sent.
struct HoldCase {
  const char* name;
  int16_t next_marks;
  size_t sent;
};
class FeedHold : public BlockExecutor, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(FeedHold, SequenceRunsOnToTheNextBlockStart) {
  queue_x(-1, BLOCK_BEGIN | BLOCK_CANNED);
  run(12);
  ASSERT_EQ(sent_x.size(), 1u);
  hold_request.store(HOLD_AT_SINGLE_BLOCK_POINT);
  queue_x(-2, BLOCK_CANNED);
  queue_x(-3, BLOCK_CANNED | BLOCK_END);
  queue_x(-4, BLOCK_BEGIN | BLOCK_END, GetParam().next_marks);
  run(40);
  EXPECT_EQ(sent_x.size(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, FeedHold,
                         ::testing::Values(HoldCase{"NextBlockHeld", 0, 3u},
                                           HoldCase{"NoHoldMarkStillSent", MARK_NO_FEED_HOLD, 4u}),
                         [](const auto& info) { return std::string(info.param.name); });

// A feed hold asked for while a controller command runs (a tool changer's
// step): a running program enters the hold; a program standing at its stop
// (the stop after a change, the change's closing records queued behind it)
// stays at the stop, which CYCLE START releases.
TEST_F(BlockExecutor, HoldEntersFromARunButNotAtAProgramStop) {
  struct row {
    const char* name;
    int16_t state;
    int16_t after;
  };
  const row rows[] = {
      {"running", 0, EXEC_FEED_HOLD},
      {"at a program stop", EXEC_PROGRAM_STOP, EXEC_PROGRAM_STOP},
      {"already held", EXEC_FEED_HOLD, EXEC_FEED_HOLD},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    execution_state.store(r.state);
    hold_request.store(-1);
    controller_mailbox.pending.store(1);
    enter_feed_hold();
    EXPECT_EQ(execution_state.load(), r.after);
    controller_mailbox.pending.store(0);
  }
}

TEST_F(BlockExecutor, ActiveCodesChangeWhenTheBlockRunsNotWhenItIsReadAhead) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE reads G01 in its default G99 (feed per revolution) through the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  store_program({"G00 X-1.", "G01 X-2. F10.", "G01 X-3."});
  single_block_switch = -1;
  single_block_stop.store(0);
  replay_display_record(2, 0, 0);
  modal_codes_kept[GROUP_MOTION] = 0;
  run(40);
  // Everything is read ahead; the executor stands after the first block.
  EXPECT_EQ(modal_codes[GROUP_MOTION], 1);
  EXPECT_EQ(sent_x.size(), 1u);
  EXPECT_EQ(modal_codes_kept[GROUP_MOTION], 0);
  single_block_stop.store(0);
  run(20);
  EXPECT_EQ(sent_x.size(), 2u);
  EXPECT_EQ(modal_codes_kept[GROUP_MOTION], 1);
}

// --- look-ahead table ---

struct LookAhead : BlockExecutor {
  void SetUp() override {
    BlockExecutor::SetUp();
    feed_delta_v = 1000;         // K
    feed_acceleration = 15625 * 400;
    feed_override = 100;
    reset_feed_plan();
  }
  static motion_block_rec line(int32_t x, int32_t y, int32_t length, int32_t feed) {
    motion_block_rec r{};
    r.code = 1;
    r.kind[AXIS_X] = 3;
    r.kind[AXIS_Y] = 3;
    r.target[AXIS_X] = x;
    r.target[AXIS_Y] = y;
    r.length_2 = length;
    r.value = length;
    r.feed = feed;
    r.ready = 1;
    return r;
  }
};

TEST_F(LookAhead, NinetyDegreeCornerUsesTheEnlargedChange) {
  controller_max_feed = 30000 << 16;
  motion_block_rec a = line(10000, 0, 10000, 5000);
  plan_look_ahead_feed(&a);
  EXPECT_EQ(plan_directions[AXIS_X], 65536);
  motion_block_rec b = line(10000, 10000, 10000, 5000);
  plan_look_ahead_feed(&b);
  EXPECT_EQ(plan_directions[AXIS_X], 0);
  EXPECT_EQ(plan_directions[AXIS_Y], 65536);
  // h = 65536 + (65536 - 46341) x K², so the corner allows K x 65536 / h = 0.
  EXPECT_EQ(feed_plan[feed_plan_index - 1].corner_v2, 0);
  // A shallow corner (change 32768 on Y, below 46341) keeps K x 65536 / h.
  reset_feed_plan();
  motion_block_rec c = line(10000, 0, 10000, 5000);
  plan_look_ahead_feed(&c);
  motion_block_rec d = line(20000, 5000, 10000, 5000);  // Y share 0.5
  plan_look_ahead_feed(&d);
  const int64_t v = int64_t(1000) * 65536 / 32768;
  EXPECT_EQ(feed_plan[feed_plan_index - 1].corner_v2, v * v);
}

TEST_F(LookAhead, ZeroLengthLineBecomesAnEmptyExecutionRecord) {
  motion_block_rec r = line(0, 0, 0, 5000);
  plan_look_ahead_feed(&r);
  EXPECT_EQ(r.letter, 'E');
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.ready, 0);
}

TEST_F(LookAhead, LongLineDoesNotOverflow) {
  controller_max_feed = 30000 << 16;
  motion_block_rec r = line(100000, 0, 100000, 50000);
  plan_look_ahead_feed(&r);
  EXPECT_EQ(plan_directions[AXIS_X], 65536);
  EXPECT_EQ(feed_plan[feed_plan_size - 1].feed_v2, int64_t(50000) * 50000);
  motion_block_rec s = line(200000, 100000, 141421, 50000);
  plan_look_ahead_feed(&s);
  EXPECT_EQ(plan_directions[AXIS_Y], int32_t(int64_t(100000) * 65536 / 141421));
}

TEST_F(LookAhead, ThirdShortLineInARowIsNotMerged) {
  controller_max_feed = 30000 << 16;
  // Queue records so that the merges find their predecessor in the ring.
  const int16_t first = motion_queue_write_index.load();
  motion_queue[first] = line(10000, 0, 10000, 5000);
  commit_motion_block();
  motion_queue_prep_index.store(first);
  plan_look_ahead_feed(&motion_queue[first]);
  motion_queue_prep_index.store(next_queue_slot(first));
  int32_t x = 10000;
  char letters[3];
  for (int i = 0; i < 3; ++i) {
    x += 10;
    const int16_t slot = motion_queue_write_index.load();
    motion_queue[slot] = line(x, 0, 10, 5000);
    commit_motion_block();
    motion_queue_prep_index.store(slot);
    plan_look_ahead_feed(&motion_queue[slot]);
    motion_queue_prep_index.store(next_queue_slot(slot));
    letters[i] = char(motion_queue[slot].letter);
  }
  EXPECT_EQ(letters[0], 'E');  // merged into the long line
  EXPECT_EQ(letters[1], 'E');  // merged as well; the state returns to 0
  EXPECT_NE(letters[2], 'E');  // the third stays a move of its own
  EXPECT_EQ(motion_queue[first].length_2, 10020);
  EXPECT_EQ(motion_queue[first].target[AXIS_X], 10020);
}

TEST_F(LookAhead, ArcFeedIsAtMost694) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE holds an arc by setting 85 instead (LathePreparation.ArcFeedIsLimitedBySetting85)";
  motion_block_rec r{};
  r.code = 2;
  r.kind[AXIS_X] = 4;
  r.kind[AXIS_Y] = 5;
  r.value = 15708;
  r.length_2 = 15708;
  r.radius = 10000;
  r.centre_i = 10000;
  r.feed = 1600000;
  r.ready = 1;
  motion_queue[motion_queue_prep_index.load()] = r;
  prepare_block_for_controller();
  EXPECT_LE(motion_queue[motion_queue_prep_index.load()].feed, arc_feed_cap);
}

TEST(SyncedSpindleAccel, FeedPerMinuteAndPerRevolution) {
  // parameter x S / F; F x S under G95; capped at min(limit, parameter x 5000) / 5000.
  EXPECT_EQ(compute_synced_spindle_accel(1000, 100, 0, 50, 1, 1, 1000000), 50);  // 500, capped at 250000/5000
  EXPECT_EQ(compute_synced_spindle_accel(10, 100, 0, 50, 1, 1, 1000000), 5);
  EXPECT_EQ(compute_synced_spindle_accel(10, 3, 1, 50, 1, 1, 1000000), 30);
  EXPECT_EQ(compute_synced_spindle_accel(10, 100, 0, 50, 1, 1, 10000), 2);  // limit 10000 / 5000
}

TEST(ProgramEndFlags, ClearedTogether) {
  program_end_seen = 1;
  program_stop_seen = 1;
  clear_program_end_flags();
  EXPECT_EQ(was_program_end_seen(), 0);
  EXPECT_EQ(was_program_stop_seen(), 0);
}

// A request to show the main program again: a device program's file view
// goes back to the main program's line; the program in memory stays as it is.
TEST_F(BlockExecutor, ReturnToTopMovesADeviceProgramsFileView) {
  const int16_t memory_program = current_program;
  current_file_view = 0;
  file_view_table[0].current_offset = 0;
  top_level_position = 600;
  top_level_program_index = 3;
  top_level_source_flags = 0x40;  // a device-file program
  return_to_top_request = 1;
  run_state = 3;
  track_run_position(0);
  EXPECT_EQ(file_view_table[0].current_offset, 600);
  EXPECT_EQ(current_program, memory_program);
  EXPECT_EQ(shown_position, 600);
  EXPECT_EQ(return_to_top_request, 0);
  EXPECT_EQ(run_state, 1);
}

}  // namespace
