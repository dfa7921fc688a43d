// The profile geometry of the turning cycles: arcs completed from R, the
// monotony test, level crossings, arc extremes, line and circle crossings,
// the corner of two shifted elements and the nose correction of the
// allowances. Units as the cycles hold them: X on the diameter, I and K radii.
#include "../interpreter/interpreter_support.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/profile_geometry.h"
#include "offsets/offset_tables.h"

namespace {

using ProfileGeometry = interpreter_test;

profile_element_rec arc(int16_t kind, int32_t xs, int32_t zs, int32_t xe, int32_t ze, int32_t i, int32_t k) {
  profile_element_rec e{};
  e.kind = kind;
  e.x_start = xs;
  e.z_start = zs;
  e.x_end = xe;
  e.z_end = ze;
  e.centre_i = i;
  e.centre_k = k;
  e.radius = int32_t(std::hypot(double(i), double(k)));
  return e;
}

profile_element_rec line(int32_t xs, int32_t zs, int32_t xe, int32_t ze) { return arc(1, xs, zs, xe, ze, 0, 0); }

}  // namespace

TEST_F(ProfileGeometry, ArcCentreFromRadius) {
  // a = 2 dZ, b = dX on the diameter, c = 2 R: all in doubled units.
  struct row {
    const char* name;
    int16_t dir;
    int32_t a, b, c;
    int16_t result;
    int32_t i, k;
  };
  const row rows[] = {
      {"G02 quarter: centre above the start", -1, -2000, 2000, 2000, 0, 2000, 0},
      {"G03 quarter the other way round", 1, -2000, 2000, 2000, 0, 0, -2000},
      {"50 short of the half chord: a half circle", -1, 0, 20000, 9950, 0, 10000, 0},
      {"51 short: 302", -1, 0, 20000, 9949, ALARM_INVALID_R_IN_ARC, 0, 0},
      {"R 0: 302", -1, -2000, 2000, 0, ALARM_INVALID_R_IN_ARC, 0, 0},
      {"start and end equal: 303", -1, 0, 0, 2000, ALARM_INVALID_XYZ_IN_ARC, 0, 0},
      {"a K of -3 becomes 0", -1, -2000, 1990, 1997, 0, 1997, 0},
  };
  for (const auto& r : rows) {
    int32_t i = 0, k = 0;
    EXPECT_EQ(arc_centre_from_radius(r.dir, r.a, r.b, r.c, &i, &k), r.result) << r.name;
    if (r.result != 0) continue;
    EXPECT_EQ(i, r.i) << r.name;
    EXPECT_EQ(k, r.k) << r.name;
  }
}

TEST_F(ProfileGeometry, CompleteArcHalvesTheCentreOrTakesTheRadius) {
  profile_element_rec e = arc(2, 0, 0, 2000, -1000, 0, 0);
  e.element_flags = PROFILE_BY_RADIUS;
  e.radius = 1000;
  EXPECT_EQ(complete_arc(e, 1), 0);
  EXPECT_EQ(e.centre_i, 1000);
  EXPECT_EQ(e.centre_k, 0);
  profile_element_rec f = arc(3, 0, 0, 0, 0, 300, 400);
  f.radius = 0;
  EXPECT_EQ(complete_arc(f, 1), 0);
  EXPECT_EQ(f.radius, 500);
  profile_element_rec l = line(0, 0, 100, 100);
  EXPECT_EQ(complete_arc(l, 1), 0);
  l.kind = -1;
  EXPECT_EQ(complete_arc(l, 1), -1);
}

TEST_F(ProfileGeometry, ArcMonotony) {
  // G02 from the centre line (X 0) outwards, centre at X radius 1000 above the start.
  struct row {
    const char* name;
    profile_element_rec e;
    int32_t flags;
  };
  const row rows[] = {
      {"G02 quarter from the centre line outwards", arc(2, 0, 0, 2000, -1000, 1000, 0), 0},
      {"G02 half circle: turns back in Z", arc(2, 0, 0, 4000, 0, 1000, 0), NOT_MONOTONIC_Z},
      {"G02 over 270 degrees: both", arc(2, 0, 0, 2000, 1000, 1000, 0), NOT_MONOTONIC_BOTH},
      {"a line is monotonic", line(0, 0, 100, -100), 0},
  };
  for (const auto& r : rows) EXPECT_EQ(arc_monotony_flags(r.e, MONOTONY_TOLERANCE), r.flags) << r.name;
}

TEST_F(ProfileGeometry, LevelCrossings) {
  const profile_element_rec slope = line(1000, 0, 3000, -4000);
  EXPECT_EQ(z_at_x_on_line(slope, 3000, 0), -4000);  // the level at the end gives the end
  EXPECT_EQ(x_at_z_on_line(slope, -4000, 0), 3000);
  EXPECT_EQ(z_at_x_on_line(slope, 2000, 0), -2000);
  const profile_element_rec along_z = line(1000, 0, 1000, -4000);
  EXPECT_EQ(z_at_x_on_line(along_z, 1000, 0), 0);
  EXPECT_EQ(z_at_x_on_line(along_z, 1000, 1), -4000);
  const profile_element_rec along_x = line(1000, -500, 3000, -500);
  EXPECT_EQ(x_at_z_on_line(along_x, -500, 0), 1000);
  EXPECT_EQ(x_at_z_on_line(along_x, -500, 1), 3000);
  // The G02 quarter: at X 2000 (its end) it is at Z -1000.
  const profile_element_rec q = arc(2, 0, 0, 2000, -1000, 1000, 0);
  EXPECT_EQ(z_at_x_on_arc(q, 2000), -1000);
}

TEST_F(ProfileGeometry, ArcExtremes) {
  // G02 over the top: from (Z 0, X r 1000) through X r 2000 to (Z 2000, X r 1000).
  profile_element_rec top = arc(2, 2000, 0, 2000, 2000, 0, 1000);
  int32_t x = 0, z = 0;
  EXPECT_EQ(arc_x_extreme(top, &x, &z), 1);
  EXPECT_EQ(x, 4000);
  EXPECT_EQ(z, 1000);
  // G02 half circle from X r 2000 down to X 0 about X r 1000 turns at Z +1000.
  // (The end seen from the centre is taken in the same sense as for arc_x_extreme.)
  profile_element_rec side = arc(2, 4000, 0, 0, 0, -1000, 0);
  x = z = 0;
  EXPECT_EQ(arc_z_extreme(side, &x, &z), 1);
  EXPECT_EQ(x, 2000);
  EXPECT_EQ(z, 1000);
  // A quarter that stops before the turn has no extreme.
  profile_element_rec q = arc(2, 0, 0, 2000, -1000, 1000, 0);
  EXPECT_EQ(arc_z_extreme(q, &x, &z), 0);
  profile_element_rec l = line(0, 0, 1, 1);
  EXPECT_EQ(arc_x_extreme(l, &x, &z), 0);
}

TEST_F(ProfileGeometry, Intersections) {
  double x = 7, z = 7;
  EXPECT_EQ(intersect_lines(0, 0, 2, 2, 0, 2, 2, 0, &x, &z), 0);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(z, 1);
  // A line of constant Z on either side.
  EXPECT_EQ(intersect_lines(0, 5, 3, 5, 0, 0, 2, 2, &x, &z), 0);
  EXPECT_DOUBLE_EQ(z, 5);
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_EQ(intersect_lines(0, 0, 2, 2, 0, -3, 4, -3, &x, &z), 0);
  EXPECT_DOUBLE_EQ(z, -3);
  EXPECT_DOUBLE_EQ(x, -3);
  // Parallel lines do not cross: the outputs stay.
  x = z = 7;
  EXPECT_EQ(intersect_lines(0, 0, 2, 2, 1, 0, 3, 2, &x, &z), -1);
  EXPECT_EQ(intersect_lines(0, 1, 2, 1, 0, 4, 5, 4, &x, &z), -1);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(z, 7);
  // Concentric circles (the two halves of a split arc) do not cross either.
  const profile_element_rec a = arc(2, 0, 0, 2000, -1000, 1000, 0);
  profile_element_rec b = arc(2, 2000, -1000, 4000, 0, 0, 1000);
  int32_t ix = 9, iz = 9;
  EXPECT_EQ(intersect_circles(a, b, 0, 0, &ix, &iz), -1);
  EXPECT_EQ(ix, 9);
  EXPECT_EQ(iz, 9);
  // Two circles of radius 1000 whose centres lie 1000 apart in Z meet at Z -500
  // from a's centre, X r -866 and +866; the quarter holds the lower point.
  const profile_element_rec c = arc(3, 0, -1000, 0, -1000, 1000, 0);
  EXPECT_EQ(intersect_circles(a, c, 0, 0, &ix, &iz), 0);
  EXPECT_EQ(ix, -1732);
  EXPECT_EQ(iz, -500);
  // An arc on the other side of its centre holds neither.
  const profile_element_rec right = arc(2, 4000, 0, 0, 0, -1000, 0);
  ix = iz = 9;
  EXPECT_EQ(intersect_circles(right, c, 0, 0, &ix, &iz), -1);
  EXPECT_EQ(ix, 9);
}

TEST_F(ProfileGeometry, PickPointOnArc) {
  const profile_element_rec q = arc(2, 0, 0, 2000, -1000, 1000, 0);  // centre X r 1000, Z 0
  double x = 0, z = 0;
  // Relative to the centre: (-1000, 0) is the start, (0, -1000) the end; the far side is not on it.
  EXPECT_EQ(pick_point_on_arc(q, point_pair{0, 1000, -707.1, -707.1}, &x, &z), 0);
  EXPECT_DOUBLE_EQ(x, -707.1);
  EXPECT_EQ(pick_point_on_arc(q, point_pair{0, 1000, 1000, 0}, &x, &z), -1);
  EXPECT_DOUBLE_EQ(angle_difference(6.0, 1.0), 1.0 + 6.283185307179586 - 6.0);
  EXPECT_EQ(nearer_point(0, 0, point_pair{5, 5, 1, 1}), 1);
  EXPECT_EQ(nearer_point(0, 0, point_pair{1, 1, 5, 5}), 0);
}

TEST_F(ProfileGeometry, CornerOfTwoShiftedLines) {
  // Along Z at X 2000, then up along X: the corner moves by the Z shift alone.
  profile_element_rec a = line(2000, 0, 2000, -1000);
  profile_element_rec b = line(2000, -1000, 4000, -1000);
  int32_t x = 0, z = 0;
  EXPECT_EQ(corner_between_elements(a, b, &x, &z, 100, 50, nullptr), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(z, 50);
  // Both along X: no corner.
  profile_element_rec c = line(4000, -1000, 6000, -1000);
  EXPECT_EQ(corner_between_elements(b, c, &x, &z, 100, 50, nullptr), -1);
}

TEST_F(ProfileGeometry, NoseCorrectionOfTheAllowances) {
  tool_offset_table[TOOL_RADIUS_GEOMETRY][0] = 300;
  tool_offset_table[TOOL_RADIUS_WEAR][0] = 12;
  tool_tips[0] = 3;
  tool_offset_number = 1;
  dir_x = -1;
  dir_z = -1;
  int32_t p = 0, q = 0;
  add_nose_offset_z(&p, &q);  // tip 3, dir_z < 0: Q -= 2r
  EXPECT_EQ(p, 0);
  EXPECT_EQ(q, -624);
  p = q = 0;
  add_nose_offset_x(&p, &q);  // tip 3, dir_x < 0: Q -= 4r
  EXPECT_EQ(q, -1248);
  tool_tips[0] = 8;
  p = q = 0;
  add_nose_offset_z(&p, &q);  // tip 8: Q -= r, P += r
  EXPECT_EQ(p, 312);
  EXPECT_EQ(q, -312);
  tool_offset_number = -1;  // no tool offset: nothing
  p = q = 0;
  add_nose_offset_z(&p, &q);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(direction_to_end_x(1000, line(0, 0, 1000, 0)), 0);
  EXPECT_EQ(direction_to_end_x(900, line(0, 0, 1000, 0)), 1);
  EXPECT_EQ(direction_to_end_z(5, line(0, 0, 1000, 0)), -1);
}
