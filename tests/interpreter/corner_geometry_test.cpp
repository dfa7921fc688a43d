// The chamfer and corner-rounding geometry: tangent and chamfer points of
// lines and arcs, the turn of the rounding, and the refusals.
#include "interpreter_support.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "interpreter/corner_geometry.h"

namespace {

using CornerGeometry = interpreter_test;

corner_moves lines(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  corner_moves m{};
  m.x1 = x1, m.y1 = y1, m.x2 = x2, m.y2 = y2, m.x3 = x3, m.y3 = y3;
  return m;
}

double distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

TEST_F(CornerGeometry, LineLineRoundingTable) {
  struct row {
    const char* name;
    corner_moves m;
    int32_t e;
    int16_t result;
    corner_result expected;
  } rows[] = {
      // Perpendicular lines of 1.0000 in, rounding 0.2500: 0.2500 from the corner on both.
      {"left turn", lines(0, 0, 10000, 0, 10000, 10000), 2500, 0, {7500, 0, 10000, 2500, 1}},
      {"right turn", lines(0, 0, 10000, 0, 10000, -10000), 2500, 0, {7500, 0, 10000, -2500, -1}},
      // 120 degrees between the lines: the tangent distance is e / tan 60 = 1443.35, truncated.
      {"120 degrees", lines(0, 0, 10000, 0, 15000, 8660), 2500, 0, {8557, 0, 10721, 1249, 1}},
      // The second line runs back on the first.
      {"folding back", lines(0, 0, 10000, 0, 5000, 0), 2500, -ALARM_INVALID_CORNER_TANGENT, {}},
      // A zero-length move is refused before the right-angle test would divide by its length.
      {"zero first move", lines(10000, 0, 10000, 0, 10000, 10000), 2500, -ALARM_CHAMFER_DISTANCE, {}},
      {"zero second move", lines(0, 0, 10000, 0, 10000, 0), 2500, -ALARM_CHAMFER_DISTANCE, {}},
  };
  for (const row& c : rows) {
    for (int16_t integer_test : {0, 1}) {
      corner_result out{};
      EXPECT_EQ(round_corner_line_line(c.m, c.e, &out, integer_test), c.result) << c.name;
      if (c.result != 0) continue;
      EXPECT_EQ(out.ax, c.expected.ax) << c.name;
      EXPECT_EQ(out.ay, c.expected.ay) << c.name;
      EXPECT_EQ(out.bx, c.expected.bx) << c.name;
      EXPECT_EQ(out.by, c.expected.by) << c.name;
      EXPECT_EQ(out.direction, c.expected.direction) << c.name;
    }
  }
}

TEST_F(CornerGeometry, ChamferOfLinesAndItsRefusals) {
  reset_motion_queue();
  int32_t x, y;
  // 0.1000 back from the end and on from the start.
  EXPECT_EQ(chamfer_point_on_line(0, 10000, 0, 0, 1000, 1, &x, &y), 0);
  EXPECT_EQ(x, 9000);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(chamfer_point_on_line(10000, 10000, 0, 10000, 1000, 0, &x, &y), 0);
  EXPECT_EQ(x, 10000);
  EXPECT_EQ(y, 1000);
  // At 45 degrees the offsets are truncated: 0.1000 x 0.7071 = 707.1 -> 707.
  EXPECT_EQ(chamfer_point_on_line(0, 10000, 0, 10000, 1000, 1, &x, &y), 0);
  EXPECT_EQ(x, 9293);
  EXPECT_EQ(y, 9293);
  EXPECT_EQ(motion_queue_count.load(), 0);
  // Longer than the line: -293 with its alarm block.
  EXPECT_EQ(chamfer_point_on_line(0, 500, 0, 0, 1000, 1, &x, &y), -ALARM_CHAMFER_DISTANCE);
  ASSERT_EQ(motion_queue_count.load(), 1);
  EXPECT_EQ(motion_queue[0].code, -ALARM_CHAMFER_DISTANCE);
  // A zero chamfer on a zero-length line is its own point.
  EXPECT_EQ(chamfer_point_on_line(700, 700, 300, 300, 0, 1, &x, &y), 0);
  EXPECT_EQ(x, 700);
  EXPECT_EQ(y, 300);
  // With arcs the chord is checked first and no alarm block is queued.
  corner_moves m = lines(0, 0, 10000, 0, 10000, 500);
  m.dir2 = 1, m.i2 = -10000, m.r2 = 10000;
  corner_result out{};
  EXPECT_EQ(chamfer_with_arcs(m, 1000, &out), -ALARM_CHAMFER_DISTANCE);
  EXPECT_EQ(motion_queue_count.load(), 1);
}

TEST_F(CornerGeometry, ChamferPointsOnAnArcLieAtChordDistance) {
  // A line along X into (1, 0), then a counter-clockwise quarter about (0, 0) to (0, 1).
  corner_moves m = lines(0, 0, 10000, 0, 0, 10000);
  m.dir2 = 1, m.i2 = -10000, m.j2 = 0, m.r2 = 10000;
  corner_result out{};
  ASSERT_EQ(chamfer_with_arcs(m, 1000, &out), 0);
  EXPECT_EQ(out.ax, 9000);
  EXPECT_EQ(out.ay, 0);
  EXPECT_NEAR(distance(out.bx, out.by, 10000, 0), 1000, 1.5);
  EXPECT_NEAR(distance(out.bx, out.by, 0, 0), 10000, 1.5);
  EXPECT_GT(out.by, 0);  // along the arc, not back behind its start
}

TEST_F(CornerGeometry, LineIntoArcRoundingTouchesBoth) {
  // A line along X into (1, 0), then a counter-clockwise quarter of radius 1
  // about (0, 0): a rounding of 0.25 inside the circle has its centre at
  // (0.7071, 0.25); it touches the line at X 0.7071 and the arc at
  // (0.9428, 0.3333), turning counter-clockwise.
  corner_moves m = lines(0, 0, 10000, 0, 0, 10000);
  m.dir2 = 1, m.i2 = -10000, m.j2 = 0, m.r2 = 10000;
  corner_result out{};
  ASSERT_EQ(round_corner_line_arc(m, 2500, &out), 0);
  EXPECT_NEAR(out.ax, 7071, 1);
  EXPECT_NEAR(out.ay, 0, 1);
  EXPECT_NEAR(out.bx, 9428, 1);
  EXPECT_NEAR(out.by, 3333, 1);
  EXPECT_EQ(out.direction, 1);
  // The same corner run backwards: the arc first (clockwise), then the line out along -X.
  corner_moves back = lines(0, 10000, 10000, 0, 0, 0);
  back.dir1 = -1, back.i1 = 0, back.j1 = -10000, back.r1 = 10000;
  ASSERT_EQ(round_corner_line_arc(back, 2500, &out), 0);
  EXPECT_NEAR(out.ax, 9428, 1);
  EXPECT_NEAR(out.ay, 3333, 1);
  EXPECT_NEAR(out.bx, 7071, 1);
  EXPECT_NEAR(out.by, 0, 1);
  EXPECT_EQ(out.direction, -1);
  // Two lines are no case for it.
  EXPECT_EQ(round_corner_line_arc(lines(0, 0, 10000, 0, 10000, 10000), 2500, &out), -ALARM_MISC_SOFTWARE_ERROR);
}

TEST_F(CornerGeometry, ArcsTouchingSmoothlyNeedNoRounding) {
  struct row {
    const char* name;
    int32_t x3, y3, i2, j2;
    int16_t dir2;
  } rows[] = {
      // Counter-clockwise on about (0, 1) to the corner (1, 1), then on round the same circle.
      {"same circle", 0, 20000, -10000, 0, 1},
      // Then clockwise about (2, 1): an S that turns without a corner.
      {"reversed bend", 20000, 20000, 10000, 0, -1},
  };
  for (const row& c : rows) {
    corner_moves m = lines(0, 0, 10000, 10000, c.x3, c.y3);
    m.dir1 = 1, m.i1 = 0, m.j1 = 10000, m.r1 = 10000;
    m.dir2 = c.dir2, m.i2 = c.i2, m.j2 = c.j2, m.r2 = 10000;
    corner_result out{1, 1, 1, 1, 5};
    EXPECT_EQ(round_corner_arc_arc(m, 2500, &out), 0) << c.name;
    EXPECT_EQ(out.ax, 10000) << c.name;
    EXPECT_EQ(out.ay, 10000) << c.name;
    EXPECT_EQ(out.bx, 10000) << c.name;
    EXPECT_EQ(out.by, 10000) << c.name;
    EXPECT_EQ(out.direction, 0) << c.name;
  }
}

TEST_F(CornerGeometry, ArcArcRoundingTouchesBothCircles) {
  // Counter-clockwise quarter about (0, 0) from (1, 0) to (0, 1), heading
  // left at the corner; then clockwise about (-1, 1) down to (-1, 0), heading
  // down: a left turn of 90 degrees between two arcs of radius 1.
  corner_moves m = lines(10000, 0, 0, 10000, -10000, 0);
  m.dir1 = 1, m.i1 = -10000, m.j1 = 0, m.r1 = 10000;
  m.dir2 = -1, m.i2 = -10000, m.j2 = 0, m.r2 = 10000;
  corner_result out{};
  const int16_t r = round_corner_arc_arc(m, 1000, &out);
  ASSERT_EQ(r, 0);
  EXPECT_NEAR(distance(out.ax, out.ay, 0, 0), 10000, 2);
  EXPECT_NEAR(distance(out.bx, out.by, -10000, 10000), 10000, 2);
  EXPECT_EQ(out.direction, 1);
  // A radius larger than the room between them has no tangent arc.
  EXPECT_EQ(round_corner_arc_arc(m, 90000, &out), -ALARM_INVALID_CORNER_TANGENT);
  EXPECT_EQ(out.ax, 0);
  EXPECT_EQ(out.ay, 10000);
  EXPECT_EQ(out.direction, 0);
}

TEST_F(CornerGeometry, ChecksTable) {
  struct between_row {
    int32_t start, value, end;
    int16_t result;
  } between[] = {
      {0, 5, 10, 0},  {0, -1, 10, -1}, {0, 11, 10, -2}, {10, 11, 0, -3},
      {10, -1, 0, -4}, {10, 0, 0, 0},  {5, 7, 5, 0},    {5, 8, 5, -5},
  };
  for (const between_row& c : between)
    EXPECT_EQ(check_between(c.start, c.value, c.end), c.result) << c.start << " " << c.value << " " << c.end;
  EXPECT_EQ(check_point_in_box(0, 0, 5.9, 1.9, 10, 0), 0);
  EXPECT_EQ(check_point_in_box(0, 0, 11.5, 0, 10, 0), -2);
  EXPECT_EQ(check_point_in_box(0, 0, 5, 3.1, 10, 0), -5);
  constexpr double q = 3.14159265358979323846 / 2;
  EXPECT_EQ(check_angle_order(0, q, 2 * q, 1), 0);
  EXPECT_EQ(check_angle_order(0, 3 * q, 2 * q, 1), -1);
  EXPECT_EQ(check_angle_order(0, -q, -2 * q, -1), 0);
  EXPECT_EQ(check_angle_order(0, q, -q, -1), -1);
  EXPECT_EQ(turn_direction(0, 0, 10, 0, 10, 10), 1);
  EXPECT_EQ(turn_direction(0, 0, 10, 0, 10, -10), -1);
  EXPECT_EQ(turn_direction(0, 0, 10, 0, 20, 0), 1);
}

}  // namespace
