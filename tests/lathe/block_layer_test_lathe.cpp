// The lathe's block layer: the motion-group step (484, the G112 line through
// the centre), the continue step and the end of a block's records, the
// block's remaining words, the block preparation's travel checks, the busy
// tests, the zeroing services, the GRID command and the LATHE trace line.
#include "../interpreter/interpreter_support.h"

#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/jog_selection.h"
#include "executive/machine_services.h"
#include "executive/main_loop.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_control.h"
#include "lathe/control/command_blocks.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/block_prepare.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"
#include "screen/status_bar.h"

namespace {

constexpr int32_t ratio = 10000;  // counts per inch on X and Z: a count is a unit

// The fixture gives the block layer a small known machine: X programmed on the diameter, C rotary,
// X, Y and Z at the same ratio, and the targets and offsets at zero. A target found in a queue
// record can then be worked out directly from the programmed word.
struct LatheBlockLayer : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    // The stored check word is the complement of the directory's CRC. It is computed after the
    // base set-up so that it matches the directory as the test finds it.
    directory_check_word = int16_t(~program_directory_crc());
    // Feed per minute and polar mode off are the starting modes; the G112 tests switch the polar
    // group to 112 themselves.
    modal_codes[GROUP_FEED_MODE] = 98;
    modal_codes[GROUP_POLAR] = 113;
    // The switches of all twelve axes are cleared before X and C get theirs, as the reverse order
    // would wipe the diameter and rotary bits. The unit scales are computed after the ratios and
    // switches are in place.
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    for (int16_t a : {AXIS_X, AXIS_Y, AXIS_Z}) set_axis_parameter(KIND_RATIO, a, ratio);
    set_axis_parameter(KIND_RATIO, AXIS_C, 1000);
    set_axis_parameter(KIND_SWITCHES, AXIS_C, LSW_ROTARY_AXIS);
    compute_axis_unit_scales();
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = axis_offsets[a] = 0;
  }
  // Parses line as the read-ahead does and starts its steps.
  static void start(const std::string& line) {
    // A failed ASSERT leaves this helper but not the calling test, which then goes on without the
    // state having been set to 1.
    ASSERT_EQ(parse(line), 0) << line;
    multistep_code_state = 1;
  }
  static int16_t write_index() { return motion_queue_write_index.load(); }
  // The newest record is the one before the write index. The slot helper takes care of the wrap
  // from slot 0, and something must have been committed for the answer to mean anything.
  static const motion_block_rec& last() { return motion_queue[previous_queue_slot(write_index())]; }
};

}  // namespace

// --- the motion-group step ---

TEST_F(LatheBlockLayer, BWithAnotherAxisQueues484OnEveryPassAndMovesNothing) {
  start("G00 X1. B1.");
  // The slot is noted before the step runs, because the refusal is queued there as a record of its
  // own: its code is the negated alarm number and it carries no X word.
  const int16_t at = write_index();
  run_motion_group_step();
  EXPECT_EQ(motion_queue[at].code, -ALARM_CONFLICTING_AXES);
  EXPECT_EQ(motion_queue[at].kind[AXIS_X], 0);
  EXPECT_EQ(multistep_code_state, 2);  // kept: the step stays in its motion state
  run_motion_group_step();
  EXPECT_EQ(last().code, -ALARM_CONFLICTING_AXES);
  // One refusal record is added on each of the two passes, and the X target stays at 0, so the
  // refused move leaves no trace in the position from which later blocks are reckoned.
  EXPECT_EQ(write_index(), at + 2);
  EXPECT_EQ(axis_targets[AXIS_X], 0);
}

TEST_F(LatheBlockLayer, AMoveBlockPassesItsThreeStatesInOneCall) {
  start("G01 X2. Z-1. F10.");
  const int16_t at = write_index();
  run_motion_group_step();
  // State 0 after a single call means that the set-up, the motion and the finish all ran without
  // returning to the caller in between.
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_EQ(motion_queue[at].code, 1);
  EXPECT_EQ(motion_queue[at].target[AXIS_X], 10000);  // X2. on the diameter: 1 in on the radius
  EXPECT_EQ(block_words_in_tenths, 0);                 // the words are back in the axis unit
  // The record holds the radius, 20000 / 2 = 10000, but the parsed word itself keeps the diameter
  // it was programmed with.
  EXPECT_EQ(value('X'), 20000);
}

// G90 reaches its builder with the words in tenths: the pass's four moves,
// then the words are back in the axis unit.
TEST_F(LatheBlockLayer, ASingleTurningCycleQueuesItsPass) {
  start("G90 X1. Z-1. F10.");
  const int16_t at = write_index();
  run_motion_group_step();
  EXPECT_EQ(multistep_code_state, 0);
  // The count is asserted before the slots are looked at, so a pass that queued too little fails
  // here and not on stale records.
  ASSERT_EQ(write_index(), at + 4);
  EXPECT_EQ(motion_queue[at].code, 0);
  EXPECT_EQ(motion_queue[at].target[AXIS_X], 5000);  // X1. on the diameter
  EXPECT_EQ(motion_queue[next_queue_slot(at)].target[AXIS_Z], -10000);
  EXPECT_EQ(block_words_in_tenths, 0);
  EXPECT_EQ(value('X'), 10000);
}

TEST_F(LatheBlockLayer, AG112LineThroughTheCentreIsSplitThere) {
  modal_codes[GROUP_POLAR] = 112;
  // Under G112 the X word is a Cartesian coordinate and is not halved: X-1. means 10000 units on
  // the far side of the centre. The line therefore runs from +10000 to -10000 and meets the centre
  // half way.
  axis_targets[AXIS_X] = 10000;  // radius 1 in at C 0: the Cartesian point (1, 0)
  start("G01 X-1. Z-1. F10.");
  const int16_t at = write_index();
  run_motion_group_step();
  ASSERT_EQ(write_index(), at + 3);
  const motion_block_rec& to_centre = motion_queue[at];
  const motion_block_rec& turn = motion_queue[next_queue_slot(at)];
  const motion_block_rec& to_end = motion_queue[next_queue_slot(next_queue_slot(at))];
  EXPECT_EQ(to_centre.code, 1);
  // The radius cannot go negative, so the line is cut in three: feed in to radius 0, turn C by
  // half a turn while X stands still, then feed out again to a positive radius.
  EXPECT_EQ(to_centre.target[AXIS_X], 0);
  EXPECT_EQ(to_centre.target[AXIS_Z], -5000);  // half way along the line
  EXPECT_EQ(turn.code, 0);
  EXPECT_EQ(turn.kind[AXIS_C], 2);
  EXPECT_EQ(turn.target[AXIS_C], 180000);
  EXPECT_EQ(turn.kind[AXIS_X], 0);
  EXPECT_EQ(to_end.code, 1);
  EXPECT_EQ(to_end.target[AXIS_X], 10000);  // (-1, 0) is radius 1 at C 180
  EXPECT_EQ(to_end.target[AXIS_Z], -10000);
  // The C target is kept at half a turn, so the next block starts from the angle at which this one
  // ended.
  EXPECT_EQ(axis_targets[AXIS_C], 180000);
}

TEST_F(LatheBlockLayer, PolarLineCrossingCases) {
  struct row {
    const char* line;
    int32_t x0, y0;
    int16_t crossing;
  };
  // A word that is missing leaves that coordinate at its start: Y-1. from (0, 10000) runs straight
  // down through the centre. The diagonal from (10000, 10000) to (-10000, -10000) crosses it,
  // while the one to (-10000, -5000) has Y at 2500 when X is 0 and misses.
  const row rows[] = {
      {"G01 X-1.", 10000, 0, 1},          // along X through the centre
      {"G01 X-1. Y0.0004", 10000, 4, 1},  // within 4 units
      {"G01 X-1. Y0.0005", 10000, 5, 0},  // 5 units off
      {"G01 X0.5", 10000, 0, 0},          // stops short of the centre
      {"G01 Y-1.", 0, 10000, 1},          // along Y
      {"G01 X-1. Y-1.", 10000, 10000, 1}, // diagonal through the centre
      {"G01 X-1. Y-0.5", 10000, 10000, 0},
      {"G01 Z1.", 10000, 0, 0},           // neither X nor Y
  };
  modal_codes[GROUP_POLAR] = 112;
  for (const row& r : rows) {
    ASSERT_EQ(parse(r.line), 0) << r.line;
    EXPECT_EQ(polar_line_crossing(r.x0, r.y0), r.crossing) << r.line;
  }
}

// --- the continue step ---

TEST_F(LatheBlockLayer, TheContinueStepWaitsWhileTheCodeRunsThenMarksTheEnd) {
  start("G00 X1.");
  const int16_t before = write_index();
  motion_queue_count.store(110);  // no room for the set-up step
  // The call is repeated to show that waiting changes nothing: the answer stays -1, the state
  // stays 1, and no record is written. The record before the write index must not be marked END
  // either, since the code has not finished its block.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(continue_multistep_code(), -1);
    EXPECT_EQ(multistep_code_state, 1);
    EXPECT_EQ(write_index(), before);
    EXPECT_EQ(motion_queue[previous_queue_slot(before)].flags & BLOCK_END, 0);
  }
  motion_queue_count.store(0);
  EXPECT_EQ(continue_multistep_code(), 0);
  EXPECT_EQ(write_index(), next_queue_slot(before));
  EXPECT_NE(motion_queue[before].flags & BLOCK_END, 0);  // the move itself carries the end
}

TEST_F(LatheBlockLayer, ABlockWithNothingQueuedGetsAnEndRecord) {
  start("G00 X1.");
  // This leaves the newest record already closed with END. The next block cannot put its own end
  // on it, because that record belongs to the block before.
  continue_multistep_code();  // the move, marked END
  start("G04 P0");            // the dispatcher's block queues nothing here
  // With the non-modal code and the axis mask cleared there is nothing for the steps to queue, so
  // the block needs a record of its own. That 'E' record carries BEGIN and END together and is a
  // complete block.
  modal_codes[GROUP_NONMODAL] = 0;
  block_axis_mask = 0;
  const int16_t at = write_index();
  EXPECT_EQ(continue_multistep_code(), 0);
  EXPECT_EQ(motion_queue[at].letter, 'E');
  EXPECT_EQ(motion_queue[at].flags & (BLOCK_END | BLOCK_BEGIN), BLOCK_END | BLOCK_BEGIN);
}

// A G105 whose cutoff subprogram was called or has returned (bar feeder
// status 0x20) goes on at its feeding step once the block has ended.
TEST_F(LatheBlockLayer, TheCutoffCallOfAG105TakesTheCodeBackToItsFeedingStep) {
  const int16_t saved = bar_feeder_status.load();
  for (const int16_t status : {int16_t(0), BAR_STATUS_CUTOFF_CALL, BAR_STATUS_CUTOFF_RUN}) {
    SCOPED_TRACE(status);
    bar_feeder_status.store(status);
    start("G00 X1.");
    EXPECT_EQ(continue_multistep_code(), 0);
    // Of the three states tried, the CALL status sends the code back to step 3. The RUN status
    // ends at 0, just as a block with no cutoff does.
    EXPECT_EQ(multistep_code_state, status == BAR_STATUS_CUTOFF_CALL ? 3 : 0);
  }
  bar_feeder_status.store(saved);
  multistep_code_state = 0;
}

// --- the block's remaining words ---

TEST_F(LatheBlockLayer, AGearChangeIsQueuedBeforeTheSpeed) {
  // Only the disable bit is taken out of parameter 57; the other bits keep their values. With the
  // gear box disabled there would be no gear change to look for.
  set_parameter_by_number(57, get_parameter_by_number(57) & ~CS1_DISABLE_GEAR_BOX);
  start("M42 S1500");
  // State 3 is set by hand so that finish_block_words can be called directly, without the set-up
  // and motion steps before it.
  multistep_code_state = 3;
  const int16_t at = write_index();
  finish_block_words(3);
  EXPECT_EQ(multistep_code_state, 0);
  int16_t gear = -1, speed = -1, i = 0;
  // The walk goes by next_queue_slot and so survives a wrap, while i counts positions from the
  // first record. Positions can be compared for order where slot numbers could not. The first
  // match of each kind is kept.
  for (int16_t s = at; s != write_index(); s = next_queue_slot(s), ++i) {
    if (motion_queue[s].letter == 'T' && motion_queue[s].value == LDEVICE_HIGH_GEAR && gear < 0) gear = i;
    if (motion_queue[s].letter == 'S' && speed < 0) speed = i;
  }
  // Both records must have been found before the order is compared: a missing gear change would
  // leave -1, which is less than any position and would pass the last check.
  ASSERT_GE(gear, 0);
  ASSERT_GE(speed, 0);
  EXPECT_LT(gear, speed);
}

TEST_F(LatheBlockLayer, AnAuxiliaryAxisUnderG02Is364) {
  set_setting(SETTING_AUX_AXIS_NUMBER, 1);
  start("G02 V1.");
  multistep_code_state = 3;
  const int16_t at = write_index();
  finish_block_words(3);
  // The refusal takes the first slot written, as a record whose code is the negated alarm number,
  // in the same way as the 484 of the motion step.
  EXPECT_EQ(motion_queue[at].code, -ALARM_NO_CIRC_INTERP_AUX_AXIS);
}

TEST_F(LatheBlockLayer, WithoutThirtyTwoFreeSlotsTheWordsWaitAndNothingIsLost) {
  start("M08 S500");
  multistep_code_state = 3;
  const int16_t at = write_index();
  motion_queue_count.store(90);  // 90 + 32 + 8 reaches 120; 90 + 6 + 8 does not
  // The first call that finds no room moves the state from 3 to 4 and writes nothing, and a second
  // call stays there. Once the count drops, the same call queues the words and ends at 0, so a
  // caller repeats it until the state is 0.
  EXPECT_NE(finish_block_words(3), 0);
  EXPECT_EQ(multistep_code_state, 4);
  EXPECT_EQ(write_index(), at);
  EXPECT_NE(finish_block_words(3), 0);
  EXPECT_EQ(write_index(), at);
  motion_queue_count.store(0);
  finish_block_words(3);
  EXPECT_EQ(multistep_code_state, 0);
  EXPECT_NE(write_index(), at);
}

TEST_F(LatheBlockLayer, ZMovesOfTheDrillingCycles) {
  // The line is parsed for its F word, so that the feed move below has a feed to take.
  ASSERT_EQ(parse("F10."), 0);
  axis_targets[AXIS_Z] = -1000;
  int16_t at = write_index();
  queue_z_move(500, 3, 91, int16_t(0x8000));  // a feed 0.05 in down, the value negated by the flag
  EXPECT_EQ(motion_queue[at].code, 1);
  EXPECT_EQ(motion_queue[at].kind[AXIS_Z], 3);
  // With 91 the distance counts from the present target: -1000 - 500 = -1500. The sign flag turns
  // the direction only, and the two length fields below stay positive.
  EXPECT_EQ(motion_queue[at].target[AXIS_Z], -1500);
  EXPECT_EQ(motion_queue[at].length_2, 500);  // units
  EXPECT_EQ(motion_queue[at].value, 500);     // counts at 10000 an inch
  EXPECT_EQ(css_move_marker, 1);
  // This call takes an absolute target, so the result is -200 even though the move before ended at
  // -1500. Kind 2 makes it a rapid with code 0, where kind 3 above gave a feed with code 1.
  at = write_index();
  queue_z_move_to(-200, 2);  // the rapid back to the R plane
  EXPECT_EQ(motion_queue[at].code, 0);
  EXPECT_EQ(motion_queue[at].kind[AXIS_Z], 2);
  EXPECT_EQ(motion_queue[at].target[AXIS_Z], -200);
  EXPECT_EQ(axis_targets[AXIS_Z], -200);
  EXPECT_EQ(css_move_marker, 0);
}

// --- the block preparation ---

struct LathePreparation : LatheBlockLayer {
  // The wait count of 5 is the smallest that lets the preparation run, since it holds back at 4. X
  // and Z may travel from -50000 to 0 units, so a small positive target is already outside.
  void SetUp() override {
    LatheBlockLayer::SetUp();
    executor_wait_count.store(5);
    execution_state.store(0);
    shifted_plus_limit[AXIS_X] = 0;
    shifted_minus_limit[AXIS_X] = -50000;
    shifted_plus_limit[AXIS_Z] = 0;
    shifted_minus_limit[AXIS_Z] = -50000;
  }
  // A move of axis to target (axis unit) of kind committed at the write index; its slot.
  static int16_t queue_move(int16_t axis, int32_t target, int16_t kind = 2) {
    // The slot is returned because the commit moves the write index on, and the test must point
    // the preparation at this very record.
    const int16_t slot = write_index();
    clear_motion_block(slot);
    motion_queue[slot].kind[axis] = kind;
    motion_queue[slot].target[axis] = target;
    commit_motion_block();
    return slot;
  }
};

TEST_F(LathePreparation, TravelAlarmsOfThePreparation) {
  struct row {
    const char* name;
    int16_t axis;
    int32_t target;
    int16_t kind;
    int32_t switches;
    int16_t code;
  };
  // Each refusal has one cause. The disabled X has a target well inside its travel, so the alarm
  // comes from the switch; Z at -60000 is 10000 units past its minus limit. The two C rows differ
  // in the kind alone: 14 is let through and 2 is checked.
  const row rows[] = {
      {"X inside its travel", AXIS_X, -20000, 2, LSW_DIAMETER_PRG, 0},
      {"X beyond its travel", AXIS_X, 10, 2, LSW_DIAMETER_PRG, -ALARM_X_OVER_TRAVEL_RANGE},
      {"X disabled", AXIS_X, -20000, 2, SW_DISABLED, -ALARM_X_AXIS_DISABLED},
      {"Z beyond its travel", AXIS_Z, -60000, 3, 0, -ALARM_Z_OVER_TRAVEL_RANGE},
      {"C turned by the spindle is not checked", AXIS_C, 99999999, 14, LSW_ROTARY_AXIS | SW_CK_TRAVL_LIM, 0},
      {"C of kind 2 is", AXIS_C, 99999999, 2, LSW_ROTARY_AXIS | SW_CK_TRAVL_LIM, -ALARM_C_OVER_TRAVEL_RANGE},
  };
  for (const row& r : rows) {
    // SetUp is called again for each row to clear the switches, limits and execution state left by
    // the row before. The row's own switches must be stored after it, or they would be wiped.
    SetUp();
    set_axis_parameter(KIND_SWITCHES, r.axis, r.switches);
    const int16_t slot = queue_move(r.axis, r.target, r.kind);
    motion_queue_prep_index.store(slot);
    preprocess_next_block();
    const motion_block_rec& b = motion_queue[slot];
    if (r.code == 0) {
      EXPECT_EQ(b.code, 0) << r.name;
      EXPECT_EQ(b.ready, 1) << r.name;
    } else {
      // A failing move is turned into its own refusal: the code becomes the negated alarm number,
      // ready becomes -1, and the execution state records the travel error.
      EXPECT_EQ(b.code, r.code) << r.name;
      EXPECT_EQ(b.ready, -1) << r.name;
      EXPECT_EQ(execution_state.load(), EXEC_TRAVEL_ERROR) << r.name;
    }
    // The index moves on for good and bad blocks alike, so a refused move does not hold the
    // preparation at its slot.
    EXPECT_EQ(motion_queue_prep_index.load(), next_queue_slot(slot)) << r.name;
  }
}

TEST_F(LathePreparation, TheLastFailingAxisDecides) {
  set_axis_parameter(KIND_SWITCHES, AXIS_Z, SW_DISABLED);
  const int16_t slot = write_index();
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.kind[AXIS_X] = 2;
  r.target[AXIS_X] = 10;  // beyond
  r.kind[AXIS_Z] = 2;
  r.target[AXIS_Z] = -100;
  // The check returns the plain positive alarm number; the negation seen in the records is made by
  // its caller. X fails first with its travel, then the disabled Z replaces that answer.
  EXPECT_EQ(check_block_travel(r), ALARM_Z_AXIS_DISABLED);
}

TEST_F(LathePreparation, WaitsWhileFourOrFewerBlocksWait) {
  const int16_t slot = queue_move(AXIS_X, -100);
  motion_queue_prep_index.store(slot);
  // Four and five are the two sides of the limit: at 4 neither the index nor the record changes,
  // at 5 the same block is taken.
  executor_wait_count.store(4);
  preprocess_next_block();
  EXPECT_EQ(motion_queue_prep_index.load(), slot);
  EXPECT_EQ(motion_queue[slot].ready, 0);
  executor_wait_count.store(5);
  preprocess_next_block();
  EXPECT_EQ(motion_queue_prep_index.load(), next_queue_slot(slot));
}

TEST_F(LathePreparation, CommandBlocksAreLeftToTheExecutor) {
  const int16_t slot = write_index();
  clear_motion_block(slot);
  motion_queue[slot].letter = 'M';
  motion_queue[slot].code = 3;  // M03: a command, not a move
  commit_motion_block();
  motion_queue_prep_index.store(slot);
  preprocess_next_block();
  // A command gets -2, apart from the 1 of a prepared move and the -1 of a refused one. It is
  // still marked as preprocessed.
  EXPECT_EQ(motion_queue[slot].ready, -2);
  EXPECT_NE(motion_queue[slot].marks & MARK_PREPROCESSED, 0);
}

// An arc in feed per minute is held to the feed at which its chords depart
// from it by no more than setting 85: sqrt(e (2r - e)) x 1600 units a minute
// (a count is a unit here), times the feed scale of the block.
TEST_F(LathePreparation, ArcFeedIsLimitedBySetting85) {
  struct row {
    const char* name;
    int16_t code;
    int32_t radius, rounding, feed, feed_scale;
    int16_t marks;
    int32_t feed_sent;
  };
  // r 0.1 in, e 0.001 in: sqrt(10 x 1990) x 1600 = 225707.78 -> 225708.
  const row rows[] = {
      {"a fast arc is slowed", 2, 1000, 10, 500000, 60000, 0, 225708},
      {"a slow arc keeps its feed", 2, 1000, 10, 200000, 60000, 0, 200000},
      {"the feed scale 10 raises the limit", 2, 1000, 10, 2500000, 600000, 0, 2257080},
      {"a rounding of the diameter limits nothing", 2, 1000, 2000, 500000, 60000, 0, 500000},
      {"no rounding, no limit", 2, 1000, 0, 500000, 60000, 0, 500000},
      {"feed per revolution is not limited", 2, 1000, 10, 500000, 60000, MARK_FEED_PER_REV, 500000},
      {"a line is not limited", 1, 1000, 10, 500000, 60000, 0, 500000},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    SetUp();
    set_setting(SETTING_MAX_CORNER_ROUNDING, w.rounding);
    const int16_t slot = write_index();
    clear_motion_block(slot);
    motion_block_rec& r = motion_queue[slot];
    r.code = w.code;
    // An arc is told from a line by its code, its letter and its word kinds, 4 and 5 in place of
    // 3, so the row's code sets all of them together. The targets stay inside the travel so that
    // no alarm interferes.
    r.letter = int16_t(w.code == 2 ? 2 : 0);
    r.kind[AXIS_Z] = int16_t(w.code == 2 ? 4 : 3);
    r.kind[AXIS_X] = int16_t(w.code == 2 ? 5 : 3);
    r.target[AXIS_Z] = -1000;
    r.target[AXIS_X] = -1000;
    r.radius = w.radius;
    r.feed = w.feed;
    r.feed_scale = w.feed_scale;
    r.marks = int16_t(r.marks | w.marks);
    commit_motion_block();
    motion_queue_prep_index.store(slot);
    preprocess_next_block();
    EXPECT_EQ(motion_queue[slot].ready, 1);
    EXPECT_EQ(motion_queue[slot].feed, w.feed_sent);
  }
  // The setting would outlast this test, so the limit is switched off again.
  set_setting(SETTING_MAX_CORNER_ROUNDING, 0);
}

// --- machine state ---

TEST_F(LatheBlockLayer, BusyTestsInTheirOrder) {
  struct row {
    const char* state;
    void (*set)();
    int16_t busy, in_motion;
  };
  // Rows that set two things show which test comes first. A busy controller wins over a machine
  // that is not ready, and a machine that is not ready wins over a moved read index. The
  // single-block stop is the one row where the answers differ: busy, but not in motion.
  const row rows[] = {
      {"nothing", [] {}, 0, 0},
      {"controller busy, before all else", [] { controller_mailbox.busy.store(1), machine_ready.store(0); }, -1, -1},
      {"no motion controller", [] { machine_ready.store(0), motion_queue_read_index.store(3); }, 0, 0},
      {"read index moved", [] { motion_queue_read_index.store(3); }, -1, -1},
      {"controller idle in manual motion",
       [] { controller_jog_word = int32_t(0xFF000000u), machine_function_busy = 1; }, 0, 0},
      {"a device sequence waits", [] { machine_function_busy = 1; }, -1, -1},
      {"records not sent", [] { motion_queue_count.store(2), motion_queue_sent_count.store(1); }, -1, -1},
      {"at a single-block stop", [] { motion_queue_count.store(2), executing_block_state.store(2); }, -1, 0},
      {"controller command", [] { controller_mailbox.pending.store(1); }, -1, -1},
      {"second controller command", [] { controller_mailbox_pending_2.store(1); }, -1, -1},
  };
  for (const row& r : rows) {
    SetUp();
    // These three words are cleared by hand for each row in addition to SetUp, and before set()
    // runs, so that no row inherits a busy sign from the one before.
    controller_mailbox.busy.store(0);
    machine_function_busy = 0;
    controller_jog_word = 0;
    r.set();
    EXPECT_EQ(is_machine_busy(), r.busy) << r.state;
    EXPECT_EQ(is_machine_in_motion(), r.in_motion) << r.state;
  }
  controller_mailbox.busy.store(0);
  machine_function_busy = 0;
  controller_jog_word = 0;
}

TEST_F(LatheBlockLayer, NoZeroNamesZWhenOnlyZIsNotZeroed) {
  install_english();
  // In these words -1 means zeroed and 0 means not zeroed. Z is the one axis left at 0, so it is
  // the one named.
  for (auto& z : axis_zeroed) z.store(-1);
  axis_zeroed[AXIS_Z].store(0);
  EXPECT_EQ(require_axes_zeroed(), -1);
  EXPECT_STREQ(message_line_text, "NO ZERO Z ");
}

TEST_F(LatheBlockLayer, ClearingTheZeroesCountsASimpleTailstockAsZeroed) {
  set_axis_parameter(KIND_SWITCHES, AXIS_C, SW_DISABLED);
  set_parameter_by_number(315, LCS4_SIMPLE_TAILSTOCK);
  for (auto& z : axis_zeroed) z.store(-1);
  clear_axes_zeroed();
  EXPECT_EQ(axis_zeroed[AXIS_X].load(), 0);
  // The disabled C and the tailstock's B keep their -1, so neither can hold up a later check for
  // zeroed axes. Without the tailstock bit the second call clears B like an ordinary axis.
  EXPECT_EQ(axis_zeroed[AXIS_C].load(), -1);
  EXPECT_EQ(axis_zeroed[AXIS_B].load(), -1);
  set_parameter_by_number(315, 0);
  clear_axes_zeroed();
  EXPECT_EQ(axis_zeroed[AXIS_B].load(), 0);
}

TEST_F(LatheBlockLayer, GridTakesOnlyTheZeroedAxisFromWhereItStands) {
  install_english();
  // The parameter table runs through all axes for one kind before the next kind begins, so a slot
  // is the kind times the axis count plus the axis.
  const int16_t x_slot = int16_t(KIND_GRID_OFFSET * parameter_axis_count + AXIS_X);
  const int16_t z_slot = int16_t(KIND_GRID_OFFSET * parameter_axis_count + AXIS_Z);
  set_parameter(x_slot, 100);
  set_parameter(z_slot, 200);
  axis_zeroed[AXIS_X].store(-1);
  axis_zeroed[AXIS_Z].store(0);
  axis_command_position[AXIS_X].store(5000);
  apply_grid_offset_command("GRID");
  // 5000 + 100 - 2 x 10000 / 25.4
  EXPECT_EQ(get_parameter(x_slot), 5000 + 100 - 787);
  EXPECT_EQ(get_parameter(z_slot), 200);
  EXPECT_EQ(axis_zeroed[AXIS_X].load(), 0);  // it must be zeroed again
  EXPECT_STREQ(message_line_text, "GRID OFSET DONE");
  apply_grid_offset_command("GRID Q");
  EXPECT_STREQ(message_line_text, "NOT AVAILABLE");
  // Z was never zeroed here, so asking for it by name is refused with a message, where the plain
  // command above passed over it in silence.
  apply_grid_offset_command("GRID Z");
  EXPECT_STREQ(message_line_text, "NO ZERO");
}

// --- the LATHE trace line ---

TEST_F(LatheBlockLayer, TraceLineOfALatheMove) {
  motion_block_rec r{};
  r.code = 17;
  r.kind[AXIS_X] = 10;
  r.target[AXIS_X] = -12345;  // radius, 0.0001 in: the diameter -2.4690 in
  r.kind[AXIS_Z] = 10;
  r.target[AXIS_Z] = -5000;
  r.marks = int16_t(MARK_FEED_PER_REV | MARK_SPINDLE_SYNC_START);
  r.spindle_distance = 720000;
  r.flags = BLOCK_MACHINE;
  r.program_index = -1;
  const int32_t zero[10] = {};
  int32_t offsets[10] = {};
  offsets[AXIS_Z] = 1000;
  char line[200];
  // Each axis prints two positions, the target and the target with the offset added: for Z -5000
  // and -5000 + 1000 = -4000. X has no offset and repeats itself. The last argument, 305, prints
  // as T0305.
  ASSERT_GT(format_motion_trace(line, sizeof line, r, 3, zero, offsets, 305), 0);
  EXPECT_STREQ(line,
               "3 O- L0 TAP X-2.46900/-2.46900 Z-0.50000/-0.40000 FEED 0 F0.0000 PER-REV SYNC SPD720.000 MACHINE T0305");
  set_axis_parameter(KIND_SWITCHES, AXIS_X, 0);  // X on the radius
  set_metric(true);
  r.code = 0;
  r.marks = 0;
  r.flags = 0;
  ASSERT_GT(format_motion_trace(line, sizeof line, r, 4, zero, zero, 1), 0);
  // The same stored numbers now read as metric: -12345 prints as -12.3450, no longer doubled
  // because X is on the radius. The spindle distance is still in the record, but a rapid without
  // marks prints neither feed nor spindle words.
  EXPECT_STREQ(line, "4 O- L0 RAPID X-12.3450/-12.3450 Z-5.0000/-5.0000 T0001");
}
