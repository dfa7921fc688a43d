// Cutter radius compensation: entry, corners, exit, arcs refitted, the
// failures and the two mends (a full queue while inserting, two moves of no
// X/Y length in a row). Inch, tool 1 radius 0.2500 unless a case says else.
#include "comp_support.h"

#include <cmath>

#include "executive/alarm_numbers.h"

namespace {

using CutterComp = comp_test;

struct point {
  int16_t code;
  int32_t x, y;
};

void expect_records(const std::vector<point>& want) {
  const auto got = comp_test::records();
  ASSERT_GE(got.size(), want.size());
  for (size_t n = 0; n < want.size(); ++n) {
    EXPECT_EQ(got[n].code, want[n].code) << "record " << n;
    EXPECT_EQ(got[n].target[AXIS_X], want[n].x) << "record " << n;
    EXPECT_EQ(got[n].target[AXIS_Y], want[n].y) << "record " << n;
  }
}

TEST_F(CutterComp, WorkedPathWithCornerArcs) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 2500);
  set_setting(SETTING_CUTTER_COMPENSATION, 1);
  run_lines({"G90 G17 G20 G40 G49 G80 G54", "G00 X-1. Y-1. Z0.1", "G01 Z-0.1 F20.", "G41 D1 X0. Y0.", "Y2.",
             "G02 X2. Y4. I2. J0.", "G01 X4.", "Y2.", "G40 X5. Y1.", "G00 Z1."});
  EXPECT_EQ(pending_stop_code, 0);
  EXPECT_EQ(comp_held_slot, -1);
  expect_records({{0, -10000, -10000}, {1, 0, 0}, {1, -2500, 0}, {1, -2500, 20000}, {2, 20000, 42500},
                  {1, 40000, 42500}, {2, 42500, 40000}, {1, 42500, 20000}, {1, 50000, 10000}, {0, 0, 0}});
  const auto r = records();
  // The refitted arc keeps its programmed centre (2, 2): 2.25 from its compensated start.
  EXPECT_EQ(r[4].letter, 2);
  EXPECT_EQ(r[4].centre_i, 22500);
  EXPECT_EQ(r[4].centre_j, 0);
  EXPECT_EQ(r[4].radius, 22500);
  // The corner arc about (4, 4) of the tool radius, clockwise for G41.
  EXPECT_EQ(r[6].letter, 2);
  EXPECT_EQ(r[6].centre_i, 0);
  EXPECT_EQ(r[6].centre_j, -2500);
  EXPECT_EQ(r[6].radius, 2500);
  EXPECT_EQ(r[9].target[AXIS_Z], 10000);
  // Every feed move at 20 in/min: 8 counts per unit, 1600000 counts per minute.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8}) EXPECT_NEAR(r[n].feed, 1600000, 32) << "record " << n;
}

TEST_F(CutterComp, OutsideCornersWithoutArcsMeetOrExtend) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 2500);
  struct row {
    const char* third;           // the move after X2.
    std::vector<point> records;  // from the entry move on
  } rows[] = {
      // 90 degrees: the offset lines meet at their intersection.
      {"Y-2.", {{1, -2500, 2500}, {1, 22500, 2500}}},
      // More than 90 degrees: out by R, a connecting line, the new line starts R before its offset start.
      {"X0 Y-1.", {{1, -2500, 2500}, {1, 22500, 2500}, {1, 23354, -1118}}},
  };
  for (const row& c : rows) {
    SetUp();
    set_tool_radius(1, 2500);
    run_lines({"G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "X2.", c.third});
    auto want = c.records;
    want.insert(want.begin(), point{0, 0, -10000});
    expect_records(want);
    EXPECT_EQ(records().size(), want.size() + 1) << c.third;  // and the new move, held
  }
}

TEST_F(CutterComp, StartAndEndOnArcsAndOtherPlanesAreRefused) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  set_tool_radius(1, 2500);
  struct row {
    std::vector<std::string> lines;
    int16_t alarm;
  } rows[] = {
      {{"G00 X0 Y0", "G41 D1 G02 X1. Y1. R1. F10."}, ALARM_CUTTER_COMP_BEGINS_ON_ARC},
      {{"G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "G40 G02 X1. Y1. R1."}, ALARM_CUTTER_COMP_ENDS_ON_ARC},
      {{"G00 X0 Y0", "G18 G41 D1 G01 X1. F10."}, ALARM_CUTTER_COMP_WITH_G18_G19},
  };
  for (const row& c : rows) {
    SetUp();
    set_tool_radius(1, 2500);
    run_lines(c.lines);
    EXPECT_EQ(pending_stop_code, c.alarm);
    EXPECT_EQ(comp_held_slot, -1);
    if (c.alarm != ALARM_CUTTER_COMP_WITH_G18_G19) {
      EXPECT_EQ(records().back().code, -c.alarm);
      EXPECT_EQ(read_ahead_running, 0);
    }
  }
}

TEST_F(CutterComp, InsideArcSmallerThanTheToolBecomesAlarmRecord) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 2500);
  run_lines({"G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "G03 X-0.2 Y0 I-0.1 J-0.1"});
  EXPECT_EQ(records()[1].code, -ALARM_TOOL_TOO_BIG);
  EXPECT_EQ(read_ahead_running, 0);
  EXPECT_EQ(comp_held_slot, -1);
}

TEST_F(CutterComp, DiameterOffsetsAreHalved) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 5000);
  set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);
  run_lines({"G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "X2.", "Y-2."});
  EXPECT_EQ(comp_radius, 2500);
  expect_records({{0, 0, -10000}, {1, -2500, 2500}, {1, 22500, 2500}});
}

TEST_F(CutterComp, MirroredXCutsOnTheOtherSideAndShowsTheProgrammedSide) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 2500);
  run_lines({"G101 X0.", "G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "Y2."});
  EXPECT_EQ(comp_side, 42);
  EXPECT_EQ(modal_codes[GROUP_CUTTER_COMP], 41);
  expect_records({{0, 0, -10000}, {1, 2500, 0}});
}

TEST_F(CutterComp, InsideArcFeedFollowsItsRadiusDownToSetting44) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 2500);
  struct row {
    int32_t setting_44;
    int32_t feed;  // counts per minute; F10. is 800000
  } rows[] = {{50, 600000}, {80, 640000}};
  for (const row& c : rows) {
    SetUp();
    set_tool_radius(1, 2500);
    set_setting(SETTING_MIN_F_IN_RADIUS_CC, c.setting_44);
    run_lines({"G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "G03 X-2. Y0 I-1. J0", "G01 Y-1."});
    const auto r = records();
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[2].code, 2);
    EXPECT_EQ(r[2].radius, 7500);
    EXPECT_EQ(r[2].target[AXIS_X], -17500);
    EXPECT_NEAR(r[2].feed, c.feed, 100) << c.setting_44;
  }
}

TEST_F(CutterComp, MoveAgainstItsProgrammedDirectionIsInterference) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 2500);
  run_lines({"G00 X0 Y-1.", "G01 G42 D1 X0 Y0 F10.", "X0.1", "Y-1."});
  EXPECT_EQ(records()[2].code, -ALARM_CUTTER_COMP_INTERFERENCE);
  EXPECT_EQ(read_ahead_running, 0);
  EXPECT_EQ(comp_held_slot, -1);
}

TEST_F(CutterComp, FullQueueWhileInsertingOverwritesNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
  set_tool_radius(1, 2500);
  set_setting(SETTING_CUTTER_COMPENSATION, 1);
  run_lines({"G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "X2."});
  // The read-ahead keeps room for inserted blocks, so a queue this full is
  // reached only past it: the new move Y-2. is put at the write index by hand
  // and the slot after it holds a record not yet executed.
  const int16_t w = motion_queue_write_index.load();
  clear_motion_block(w);
  motion_queue[w].code = 1;
  motion_queue[w].kind[AXIS_X] = motion_queue[w].kind[AXIS_Y] = 3;
  motion_queue[w].target[AXIS_X] = 20000;
  motion_queue[w].target[AXIS_Y] = -20000;
  axis_targets[AXIS_X] = 20000;
  axis_targets[AXIS_Y] = -20000;
  motion_queue[next_queue_slot(w)].code = 77;
  motion_queue_count.store(119);
  alarm_count = 0;
  start_cutter_compensation();  // an outside corner: a corner arc would be inserted
  EXPECT_TRUE(alarm_posted(ALARM_QUEUE_CUTTER_COMP_ERROR));
  EXPECT_EQ(motion_queue[next_queue_slot(w)].code, 77);
  EXPECT_EQ(motion_queue[w].target[AXIS_Y], -20000);
  EXPECT_EQ(motion_queue_write_index.load(), w);
  EXPECT_EQ(motion_queue_count.load(), 119);  // the count taken back
  EXPECT_EQ(comp_held_slot, -1);
  EXPECT_EQ(read_ahead_running, 0);
}

TEST_F(CutterComp, TwoMovesWithoutXYLengthMakeNoCorner) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE compensates with the tool-nose radius (its own issue); these cases hold the MILL offsets' units";
  set_tool_radius(1, 2500);
  run_lines({"G00 X0 Y-1.", "G01 G41 D1 X0 Y0 F10.", "X0 Y0 Z-0.1", "X0 Y0 Z-0.2", "Y1.", "G40 X1."});
  EXPECT_EQ(pending_stop_code, 0);
  expect_records({{0, 0, -10000}, {1, -2500, 0}, {1, -2500, 0}, {1, -2500, 0}, {1, -2500, 12500}, {1, 10000, 10000}});
  EXPECT_EQ(records()[3].target[AXIS_Z], -2000);
}

TEST_F(CutterComp, GeometryOperations) {
  int32_t x = 3, y = 4;
  rotate_vector_90(&x, &y, -1);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, -3);
  rotate_vector_90(&x, &y, 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  // A quarter of a circle of radius 1.0000: counter-clockwise from +X to +Y, clockwise the long way.
  EXPECT_EQ(arc_length_int(10000, 0, 0, 10000, 3), 15708);
  EXPECT_EQ(arc_length_int(10000, 0, 0, 10000, 2), 47124);
  double t1, t2;
  EXPECT_EQ(intersect_line_circle(-2, 0, 1, 1, 0, &t1, &t2), 2);
  EXPECT_DOUBLE_EQ(t1, 1);
  EXPECT_DOUBLE_EQ(t2, 3);
  EXPECT_EQ(intersect_line_circle(-2, 2, 1, 1, 0, &t1, &t2), 0);
  EXPECT_DOUBLE_EQ(t1, 2);
}

}  // namespace
