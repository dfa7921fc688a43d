// Rapids, feed moves, their feeds and the return to zero.
#include "moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_state.h"
#include "executive/supervision.h"
#include "executive/bbu_layout.h"
#include "executive/machine_parameters.h"
#include "executive/power_up.h"
#include "executive/switch_bits.h"
#include "interpreter/motion_builders.h"
#include "interpreter/move_feed.h"

namespace {

using MotionBuilders = moves_test;

TEST_F(MotionBuilders, RapidAndLineRecordsCarryKindsTargetsAndCode) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE reads G01 in its default G99 (feed per revolution) through the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(run("G00 X1. Y2."), 0);
  const motion_block_rec& rapid = motion_queue[0];
  EXPECT_EQ(rapid.code, 0);
  EXPECT_EQ(rapid.kind[AXIS_X], 2);
  EXPECT_EQ(rapid.kind[AXIS_Y], 2);
  EXPECT_EQ(rapid.kind[AXIS_Z], 0);
  EXPECT_EQ(rapid.target[AXIS_X], 10000);
  EXPECT_EQ(rapid.target[AXIS_Y], 20000);
  ASSERT_EQ(run("G01 X1.5 F10."), 0);
  const motion_block_rec& line = motion_queue[1];
  EXPECT_EQ(line.code, 1);
  EXPECT_EQ(line.kind[AXIS_X], 3);
  EXPECT_EQ(line.kind[AXIS_Y], 0);
  EXPECT_EQ(line.target[AXIS_X], 15000);
  EXPECT_EQ(line.flags & BLOCK_END, BLOCK_END);
}

TEST_F(MotionBuilders, LineFeedIsCountsPerMinuteInMultiplesOf16) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  // 1.0000 in at F10. (100000 units a minute), 80000 counts: 800000 counts a minute.
  ASSERT_EQ(run("G01 X1. F10."), 0);
  const motion_block_rec& r = motion_queue[0];
  EXPECT_EQ(r.value, 80000);
  EXPECT_EQ(r.radius, 80000);
  EXPECT_EQ(r.length_2, 10000);
  EXPECT_EQ(r.feed, 800000);
  EXPECT_EQ(axis_move_counts[AXIS_X], 80000);
  // F10.0001 on half an inch: 50000.5 truncated before the x 16.
  ASSERT_EQ(run("G01 Y.5 F10.0001"), 0);
  EXPECT_EQ(motion_queue[1].feed, 800000);
  // Two axes: the path is the vector length (3-4-5).
  ASSERT_EQ(run("G01 X1.3 Y.9 F10."), 0);
  EXPECT_EQ(motion_queue[2].length_2, 5000);
  EXPECT_EQ(motion_queue[2].value, 40000);
}

TEST_F(MotionBuilders, FeedModesAndErrors) {
  struct row {
    int16_t mode;
    int32_t f, s;
    int16_t expected_code;
    int32_t expected_feed;
  } rows[] = {
      {94, 100000, 0, 1, 800000},      // per minute
      {95, 100, 1000, 1, 800000},      // 0.0100 per revolution x 1000 rpm = 10 in/min
      {93, 100000, 0, 1, 800000},      // inverse time 10: 80000 counts x 10 a minute
      {94, 0, 0, FEED_NONE, 0},        // no feed: left as it was
      {94, 7000000, 0, FEED_ABOVE_MAXIMUM, 0},  // 700 in/min above 650
      {93, 7000000, 0, 1, 56000000},   // G93 has no maximum
  };
  for (const row& c : rows) {
    motion_block_rec r{};
    r.kind[AXIS_X] = 3;
    r.value = 80000;
    r.length_2 = 10000 * 16;
    axis_move_counts[AXIS_X] = 80000;
    modal_codes[GROUP_FEED_MODE] = c.mode;
    block_word_values[letter_slot('S')] = c.s;
    EXPECT_EQ(set_move_feed(&r, 1, AXIS_X, c.f), c.expected_code) << c.mode << " " << c.f;
    if (c.expected_code > 0) {
      EXPECT_EQ(r.feed, c.expected_feed) << c.mode << " " << c.f;
    }
    EXPECT_EQ(r.length_2, 10000);
  }
}

TEST_F(MotionBuilders, RescaleKeepsTheFeedAlongThePath) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE reads G01 in its default G99 (feed per revolution) through the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(run("G01 X1. F10."), 0);
  // Compensation shortens the line to half: half the counts, the same counts a minute.
  rescale_move_feed(0, 40000, 5000);
  EXPECT_EQ(motion_queue[0].value, 40000);
  EXPECT_EQ(motion_queue[0].length_2, 5000);
  EXPECT_EQ(motion_queue[0].radius, 5000);
  EXPECT_EQ(motion_queue[0].feed, 800000);
}

TEST_F(MotionBuilders, PathSpeedIsBoundByTheSlowestAxis) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  set_axis_parameter(7, AXIS_X, 10000);  // MAX SPEED of X: 600000 counts a minute
  set_axis_parameter(7, AXIS_Y, 20000);  // of Y: 1200000
  ASSERT_EQ(run("G01 X1. F10."), 0);
  EXPECT_EQ(last_path_speed_bound, 600000);
  // X 0.3 and Y 0.4: Y's share of the path limits it to 1200000 x 5 / 4.
  set_axis_parameter(7, AXIS_X, 100000);
  ASSERT_EQ(run("G01 X1.3 Y.4 F10."), 0);
  EXPECT_EQ(last_path_speed_bound, 1500000);
}

TEST_F(MotionBuilders, NoFeedRateStopsTheParserOrBecomesAnAlarmRecord) {
  EXPECT_EQ(parse("G01 X1. F0"), ALARM_NO_FEED_RATE);
  ASSERT_EQ(run("G01 X1."), 0);
  EXPECT_EQ(motion_queue[0].code, -ALARM_NO_FEED_RATE);
  EXPECT_EQ(read_ahead_running, 0);
}

TEST_F(MotionBuilders, FeedPositioningAboveTheMaximumPostsAndQueuesNothing) {
  ASSERT_EQ(parse("G01 X1."), 0);
  block_word_values[letter_slot('F')] = 650 * 10000 + 1;
  queue_feed_positioning(MOVE_X, 10000, 0, 0, 0, 0);
  EXPECT_TRUE(alarm_posted(ALARM_EXCEEDED_MAX_FEEDRATE));
  EXPECT_EQ(committed(), 0);
}

TEST_F(MotionBuilders, FeedMoveOfAnIndexerIsRefused) {
  set_parameter_by_number(PAR_A_INDEXER_INCREMENT, 2000);
  ASSERT_EQ(parse("G01 A10. F10."), 0);
  queue_feed_positioning(MOVE_A, 0, 0, 0, 10000, 0);
  EXPECT_EQ(motion_queue[0].code, -ALARM_ILLEGAL_G1_FOR_INDEXER);
}

TEST_F(MotionBuilders, FeedMoveOfOnlyAuxiliaryBitsBuildsNothing) {
  EXPECT_EQ(build_feed_move(MOVE_U | MOVE_V, 1, 2, 3, 4, 5, 100000, 1, 0), -1);
  for (int16_t a = 0; a < 10; ++a) EXPECT_EQ(motion_queue[0].kind[a], 0);
}

TEST_F(MotionBuilders, ReturnToZeroLiftsZFirst) {
  set_parameter_by_number(315, CS4_G28_TOOL_CHANGE_HEIGHT);
  set_parameter_by_number(64, 40000);  // Z tool-change position: 0.5 in
  set_axis_parameter(KIND_SPARE_2, AXIS_Y, 0x40);  // Y stays where it is
  axis_targets[AXIS_X] = 30000;
  axis_targets[AXIS_Y] = 20000;
  axis_targets[AXIS_Z] = -50000;
  queue_return_to_zero(1, 0);
  // Three rapids; the machine has no auxiliary axis, so no home command of one.
  ASSERT_EQ(committed(), 3);
  const motion_block_rec* r = motion_queue;
  // 1. Z alone up to its tool-change position.
  EXPECT_EQ(r[0].kind[AXIS_Z], 2);
  EXPECT_EQ(r[0].target[AXIS_Z], 5000);
  EXPECT_EQ(r[0].kind[AXIS_X], 0);
  EXPECT_EQ(r[0].kind[AXIS_Y], 0);
  // 2. All axes, Z held up, Y at its own target.
  EXPECT_EQ(r[1].kind[AXIS_X], 2);
  EXPECT_EQ(r[1].target[AXIS_X], 0);
  EXPECT_EQ(r[1].target[AXIS_Y], 20000);
  EXPECT_EQ(r[1].target[AXIS_Z], 5000);
  // 3. Z to 0.
  EXPECT_EQ(r[2].target[AXIS_Z], 0);
  EXPECT_EQ(r[2].target[AXIS_Y], 20000);
  EXPECT_EQ(force_machine_coordinates, 0);
  EXPECT_EQ(axis_targets[AXIS_Y], 20000);
}

TEST_F(MotionBuilders, ReturnToZeroFromAboveLowersZLast) {
  axis_targets[AXIS_X] = 30000;
  axis_targets[AXIS_Z] = 5000;
  queue_return_to_zero(1, 0);
  ASSERT_EQ(committed(), 3);  // three rapids, no auxiliary axis
  EXPECT_EQ(motion_queue[0].target[AXIS_Z], 5000);  // all axes, Z kept up
  EXPECT_EQ(motion_queue[0].target[AXIS_X], 0);
  EXPECT_EQ(motion_queue[2].kind[AXIS_Z], 2);        // then Z alone down
  EXPECT_EQ(motion_queue[2].kind[AXIS_X], 0);
  EXPECT_EQ(motion_queue[2].target[AXIS_Z], 0);
}

// A rotary axis the machine does not have (DISABLED) takes no part in the
// zero return, whose moves would else stop with its DISABLED alarm.
TEST_F(MotionBuilders, ReturnToZeroLeavesOutADisabledAxis) {
  set_axis_parameter(KIND_SWITCHES, AXIS_A, axis_switches(AXIS_A) | SW_DISABLED);
  axis_targets[AXIS_Z] = 5000;
  queue_return_to_zero(1, 0);
  ASSERT_EQ(committed(), 3);
  EXPECT_EQ(motion_queue[0].kind[AXIS_X], 2);
  EXPECT_EQ(motion_queue[0].kind[AXIS_B], 2);
  EXPECT_EQ(motion_queue[0].kind[AXIS_A], 0);
}

// The zero return homes the auxiliary channels the machine has (the servo
// channel count) and no other, so none ends with 357 AUX AXIS DISABLED.
TEST_F(MotionBuilders, ReturnToZeroHomesOnlyTheAuxiliaryAxesThatExist) {
  struct row {
    int16_t channels;
    int expected;  // home blocks of channels 0 .. expected - 1
  } rows[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}};
  for (const row& c : rows) {
    SetUp();
    servo_channel_count = c.channels;
    axis_targets[AXIS_Z] = 5000;
    queue_return_to_zero(1, 0);
    ASSERT_EQ(committed(), 3 + c.expected) << c.channels;
    for (int i = 0; i < c.expected; ++i) {
      EXPECT_EQ(motion_queue[3 + i].letter, 'B') << c.channels;
      EXPECT_EQ(motion_queue[3 + i].target[3], i) << c.channels;  // the channel
    }
  }
  servo_channel_count = 0;
}

TEST_F(MotionBuilders, IndexerRapidQueuesOnlyAChange) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  set_parameter_by_number(PAR_A_INDEXER_INCREMENT, 1000);
  ASSERT_EQ(run("G00 A10."), 0);
  EXPECT_EQ(motion_queue[0].kind[AXIS_A], 2);
  EXPECT_EQ(motion_queue[0].target[AXIS_A], 10000);
  ASSERT_EQ(run("G00 A10."), 0);
  EXPECT_EQ(motion_queue[1].kind[AXIS_A], 0);
}

TEST_F(MotionBuilders, IndexerIncrementCheck) {
  set_parameter_by_number(PAR_A_INDEXER_INCREMENT, 5000);
  // The lathe's A counts in degrees only with its ROTARY AXIS bit.
  if constexpr (is_lathe) {
    set_axis_parameter(KIND_SWITCHES, AXIS_A, axis_switches(AXIS_A) | LSW_ROTARY_AXIS);
    compute_axis_unit_scales();
  }
  struct row {
    int32_t counts;
    int16_t on;
  } rows[] = {{0, 1}, {1000, 1}, {1001, 0}, {4000, 1}, {3999, 0}, {10000, 1}, {-1000, 1}, {-2500, 0}};
  for (const row& c : rows) EXPECT_EQ(is_on_indexer_increment(c.counts), c.on) << c.counts;
}

TEST_F(MotionBuilders, RapidAsFeedRefusesAnIndexer) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the motion group runs the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  set_parameter_by_number(315, CS4_HIGH_SPEED_RAPIDS);
  set_parameter_by_number(PAR_B_INDEXER_INCREMENT, 1000);
  ASSERT_EQ(run("G00 B10."), 0);
  EXPECT_TRUE(alarm_posted(ALARM_NO_INDEXERS_WITH_LINEAR_RAPIDS));
  EXPECT_EQ(motion_queue[0].kind[AXIS_B], 0);
  // A straight-line rapid is a feed move with code 218.
  ASSERT_EQ(run("G00 X1."), 0);
  const int16_t last = previous_queue_slot(motion_queue_write_index.load());
  EXPECT_EQ(motion_queue[last].code, 218);
  EXPECT_EQ(motion_queue[last].kind[AXIS_X], 3);
}

TEST_F(MotionBuilders, HWordMustMatchTheSpindleTool) {
  set_setting(SETTING_H_T_CODE_AGREEMENT, 1);
  tool_in_spindle.store(1);
  EXPECT_EQ(parse("G00 X1. H2"), ALARM_H_AND_T_NOT_MATCHED);
  EXPECT_EQ(parse("G00 X1. H1"), 0);
}

TEST_F(MotionBuilders, DrillZMoves) {
  ASSERT_EQ(parse("G01 F10."), 0);
  queue_drill_z_move(-10000, 3, 90, 1);
  EXPECT_EQ(motion_queue[0].kind[AXIS_Z], 3);
  EXPECT_EQ(motion_queue[0].feed, 800000);
  EXPECT_EQ(last_move_was_feed, 1);
  queue_drill_z_move(-10000, 2, 90, -1);  // negated: back up to 1.0
  EXPECT_EQ(motion_queue[1].kind[AXIS_Z], 2);
  EXPECT_EQ(motion_queue[1].target[AXIS_Z], 10000);
  EXPECT_EQ(last_move_was_feed, 0);
  // Straight-line rapids: the rapid becomes a feed move at the rapid feed.
  set_parameter_by_number(315, CS4_HIGH_SPEED_RAPIDS);
  queue_drill_z_move(0, 2, 90, 1);
  EXPECT_EQ(motion_queue[2].kind[AXIS_Z], 3);
  EXPECT_EQ(motion_queue[2].code, 218);
  EXPECT_EQ(motion_queue[2].feed, 30000000 * 8 / 16 * 16);
}

}  // namespace

namespace {

TEST_F(MotionBuilders, G141OffsetsTheFeedPositioningAlongIJK) {
  if constexpr (is_lathe) GTEST_SKIP() << "G141 is no LATHE code: the LATHE builders take moves under group 7";
  // Tool 3: radius geometry 0.2500 and wear -0.0100.
  bbu_array<int32_t>(bbu::tool_offsets)[2 * 200 + 2] = 2500;
  bbu_array<int32_t>(bbu::tool_offsets)[3 * 200 + 2] = -100;
  modal_codes[GROUP_CUTTER_COMP] = 141;
  ASSERT_EQ(run("G01 X1. I.6 J.8 D3 F10."), 0);
  // R 0.2400 along (0.6, 0.8): X + 0.1440, Y + 0.1920.
  EXPECT_EQ(tool_vector_offsets[0], 1440);
  EXPECT_EQ(tool_vector_offsets[1], 1920);
  EXPECT_EQ(motion_queue[0].target[AXIS_X], 11440);
  modal_codes[GROUP_DISTANCE] = 91;
  compute_tool_vector_offsets();
  EXPECT_EQ(tool_vector_offsets[0], 0);
}

TEST_F(MotionBuilders, G60OvershootsAndComesBack) {
  if constexpr (is_lathe) GTEST_SKIP() << "G60 is no LATHE code";
  set_setting(SETTING_G60_OFFSET, 500);
  ASSERT_EQ(parse("G60 X1."), 0);
  queue_unidirectional_move();
  ASSERT_EQ(committed(), 2);
  EXPECT_EQ(motion_queue[0].kind[AXIS_X], 2);
  EXPECT_EQ(motion_queue[0].target[AXIS_X], 10500);
  EXPECT_EQ(motion_queue[1].target[AXIS_X], 10000);
  EXPECT_EQ(axis_targets[AXIS_X], 10000);
}

}  // namespace
