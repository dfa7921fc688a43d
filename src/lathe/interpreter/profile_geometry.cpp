// Profile geometry (CNC thread): arcs completed and tested for monotony, pass
// levels crossing elements, arc extremes, line and circle intersections and
// the corner of two shifted elements. Works in the cycle's tenths with X on
// the diameter; see profile_geometry.h.
#include "lathe/interpreter/profile_geometry.h"

#include <cmath>
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/stock_removal.h"
#include "offsets/offset_tables.h"

// Turns one or two profile elements into crossing points, turning points and corner offsets. Arc
// work needs both centre offsets and radius, so complete_arc has to run before the monotony test
// and the level crossings; the extremes and the corner call it themselves. The intersection
// helpers answer relative to a circle's centre with X halved, and corner_between_elements converts
// that into an offset from the joint with X on the diameter. The words below are shared state: the
// pending-turn corner and the nose offsets read the directions and allowances, so those must be
// set before either is called.
int16_t dir_x, dir_z;
int32_t start_x, start_z;
int32_t z_allowance_near, z_allowance_far;
int32_t x_allowance_near, x_allowance_far;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr int16_t KIND_G02 = 2, KIND_G03 = 3;
constexpr int32_t RADIUS_SLACK = 50;  // doubled units a chord may exceed 2 R by and still be a half circle

int32_t rounded(double v) { return int32_t(std::lround(v)); }
bool is_arc(const profile_element_rec& e) { return e.kind == KIND_G02 || e.kind == KIND_G03; }

// 0 inside the tolerance, 1 at or below -tolerance, 2 at or above it.
int32_t tolerance_class(int32_t v, int32_t tolerance) {
  if (v <= -tolerance) return 1;
  if (v >= tolerance) return 2;
  return 0;
}
// 1 negative, 0 zero, 2 positive.
int32_t sign_class(int32_t v) { return v < 0 ? 1 : v > 0 ? 2 : 0; }
// -1, 0, +1 with the monotony tolerance.
int16_t tolerance_sign(int32_t v) {
  if (v >= MONOTONY_TOLERANCE) return 1;
  if (v <= -MONOTONY_TOLERANCE) return -1;
  return 0;
}

// The monotony tables, one byte per start class index s = 0..7; bit e is the end class index.
constexpr uint8_t monotony_z[2][8] = {{0xf2, 0x5d, 0x49, 0xf3, 0x4d, 0x92, 0xb2, 0x5f},
                                      {0x9e, 0xe9, 0x92, 0x96, 0xeb, 0x49, 0x9f, 0x69}};
constexpr uint8_t monotony_x[2][8] = {{0xe0, 0x1c, 0xe9, 0xe1, 0xed, 0x9e, 0xbe, 0x1e},
                                      {0x1c, 0xe0, 0xf2, 0xf6, 0xe2, 0x5d, 0x1d, 0x7d}};
constexpr uint8_t monotony_chord[2][8] = {{0x1c, 0xe0, 0x92, 0x16, 0xa2, 0x49, 0x0d, 0x61},
                                          {0xe0, 0x1c, 0x49, 0x61, 0x0d, 0x92, 0xa2, 0x16}};

// The row t is 0 for G02 and 1 for G03. Both s and e come from 3 * Z class + X class - 1, which
// runs from -1 to 7, so the negative test also keeps the index and the shift in range.
bool table_bit(const uint8_t (&table)[2][8], int32_t t, int32_t s, int32_t e) {
  if (s < 0 || e < 0) return false;  // a vector within the tolerance in both components selects nothing
  return (table[t][s] >> e) & 1;
}

// The centre of an arc element (X as a radius value).
double centre_x(const profile_element_rec& e) { return e.x_start / 2.0 + e.centre_i; }
double centre_z(const profile_element_rec& e) { return double(e.z_start) + e.centre_k; }

}  // namespace

// --- arcs ---

int16_t arc_centre_from_radius(int16_t direction, int32_t a, int32_t b, int32_t c, int32_t* i, int32_t* k) {
  // The squares are taken in double because doubled tenths would overflow int32_t. g is the
  // doubled chord; the two tests after it must come before the divisions by g, which is zero when
  // start and end coincide.
  const double g = std::sqrt(double(a) * a + double(b) * b);
  if (c == 0) return ALARM_INVALID_R_IN_ARC;
  if (a == 0 && b == 0) return ALARM_INVALID_XYZ_IN_ARC;
  if (rounded(g / 2) - std::abs(c) > RADIUS_SLACK) return ALARM_INVALID_R_IN_ARC;
  // The root of f is twice the distance from the chord's middle to the centre. G03 from X0 Z0 to
  // X20000 Z-10000 with R10000 gives a = -20000, b = 20000, c = 20000, so f = 2e8, r = 14142, i =
  // 0 and k = -20000, still doubled.
  double f = double(c) * c - (double(a) * a + double(b) * b) / 4;
  if (f < 0) {
    // Slightly too small a radius: the half circle over the chord.
    f = 0;
    c = int32_t(g / 2);
  }
  double r = std::sqrt(f);
  if (direction < 0) r = -r;
  if (c < 0) r = -r;  // a negative R takes the arc of more than half a circle
  *i = rounded(b / 2 + a * r / g);
  *k = rounded(a / 2 - b * r / g);
  // The caller halves with a right shift, which rounds downwards, so a residue of -1 to -3 would
  // become a centre offset of -1 or -2 instead of 0.
  if (*k >= -3 && *k <= -1) *k = 0;
  return 0;
}

int16_t complete_arc(profile_element_rec& element, int16_t alarm_kind) {
  if (element.kind < 0) return -1;
  if (!is_arc(element)) return 0;
  if (element.element_flags & PROFILE_BY_RADIUS) {
    int32_t i = 0, k = 0;
    const int16_t alarm = arc_centre_from_radius(element.kind == KIND_G02 ? int16_t(-1) : int16_t(1),
                                                 2 * (element.z_end - element.z_start),
                                                 element.x_end - element.x_start, 2 * element.radius, &i, &k);
    if (alarm != 0) return alarm_kind == 2 ? cancel_cycle_type2_alarm(alarm) : cancel_cycle_with_alarm(alarm);
    // The centre was worked out in doubled units; halving brings it back to the element's own, so
    // the k of -20000 above is stored as -10000.
    element.centre_i = i >> 1;
    element.centre_k = k >> 1;
    return 0;
  }
  element.radius = int32_t(std::sqrt(double(element.centre_i) * element.centre_i +
                                     double(element.centre_k) * element.centre_k));
  return 0;
}

// Reads the centre offsets as they stand, so an arc given by R must be completed first. Both
// vectors point towards the centre, one from the start and one from the end. With I 0, K -10000
// and a tolerance of 70, the start classes are 1 in Z and 0 in X, giving s = 3 + 0 - 1 = 2.
int32_t arc_monotony_flags(const profile_element_rec& e, int32_t tolerance) {
  if (!is_arc(e)) return 0;
  const int32_t s = 3 * tolerance_class(e.centre_k, tolerance) + tolerance_class(e.centre_i, tolerance) - 1;
  const int32_t end = 3 * tolerance_class(e.centre_k + e.z_start - e.z_end, tolerance) +
                      tolerance_class(e.centre_i + ((e.x_start - e.x_end) >> 1), tolerance) - 1;
  const int32_t t = e.kind - KIND_G02;
  int32_t flags = 0;
  if (table_bit(monotony_z, t, s, end)) flags = NOT_MONOTONIC_Z;
  if (table_bit(monotony_x, t, s, end)) flags |= NOT_MONOTONIC_X;
  if (flags != 0) return flags;
  // The chord decides where both ends lie on one side of the centre.
  const int32_t c = 3 * sign_class(e.z_end - e.z_start) + sign_class((e.x_end - e.x_start) >> 1) - 1;
  // Reached only when neither table above set a flag. The chord is classed by its plain sign,
  // without the tolerance, and a set bit here reports both axes at once.
  return table_bit(monotony_chord, t, s, c) ? NOT_MONOTONIC_BOTH : 0;
}

// --- level crossings ---

int32_t z_at_x_on_line(const profile_element_rec& e, int32_t x, int16_t flag) {
  // Catches the zero divisor below. Every Z of such a line has the same X, so the flag chooses
  // which end to report.
  if (e.x_end == e.x_start) return flag == 1 ? e.z_end : e.z_start;  // along Z
  if (e.z_end == e.z_start) return e.z_start;                        // along X
  // The product needs 64 bits. Nothing limits x to the element, so a level outside it is
  // extrapolated. From X0 Z0 to X20000 Z-10000, x = 5000 gives 5000 * -10000 / 20000 = -2500.
  return e.z_start + int32_t(int64_t(x - e.x_start) * (e.z_end - e.z_start) / (e.x_end - e.x_start));
}

int32_t x_at_z_on_line(const profile_element_rec& e, int32_t z, int16_t flag) {
  if (e.x_end == e.x_start) return e.x_end;                          // along Z
  if (e.z_end == e.z_start) return flag == 0 ? e.x_start : e.x_end;  // along X
  // Measured from the end, unlike z_at_x_on_line, so truncation pulls the result towards the end
  // point and z_end returns x_end exactly.
  return e.x_end + int32_t(int64_t(z - e.z_end) * (e.x_start - e.x_end) / (e.z_start - e.z_end));
}

int32_t z_at_x_on_arc(const profile_element_rec& e, int32_t x) {
  const double i = e.centre_i, k = e.centre_k;
  const double d = double(x >> 1) - double((e.x_start >> 1) + e.centre_i);
  double s = std::sqrt(std::fabs(i * i + k * k - d * d));
  // A level meets the circle at two Z values; the X travel and the motion code pick one. For G03
  // from X0 Z0 to X20000 Z-10000 about Z-10000, x = 10000 gives d = 5000, the sign flips twice,
  // and Z is 8660 - 10000 = -1340.
  if (e.x_start < e.x_end) s = -s;
  if (e.kind == KIND_G03) s = -s;
  return rounded(s) + e.centre_k + e.z_start;
}

int32_t x_at_z_on_arc(const profile_element_rec& e, int32_t z, int16_t direction) {
  const double i = e.centre_i, k = e.centre_k;
  const double d = double(z) - e.centre_k - e.z_start;
  const int32_t s = int32_t(std::sqrt(std::fabs(i * i + k * k - d * d)));
  // With a negative direction G03 takes the larger X and G02 the smaller; zero or positive swaps
  // them. The same G03 arc at z = -5000 with direction -1 gives X = 2 * 8660 = 17320.
  const int32_t f = e.kind == KIND_G02 ? -s : s;
  if (direction < 0) return e.x_start + 2 * e.centre_i + 2 * f;
  return e.x_start - 2 * f + 2 * e.centre_i;
}

// --- extremes ---

int16_t arc_x_extreme(profile_element_rec& e, int32_t* x, int32_t* z) {
  // The radius is needed below, so the arc is completed first; an alarm there is reported as no
  // turn.
  if (complete_arc(e, 2) > 0) return 0;
  const int16_t a = tolerance_sign(e.centre_k);
  const int16_t end = tolerance_sign(e.z_end - e.z_start - e.centre_k);  // the end seen from the centre
  if (!is_arc(e)) return e.kind < 0 ? int16_t(-1) : int16_t(0);
  // The start lies on the side opposite to a, so equal signs mean the arc passes the centre's Z
  // and turns in X there. Otherwise x and z stay untouched, yet the result can be -1, so a caller
  // must preset them to tell that case from a real extreme.
  if (a != end) return end < 0 ? int16_t(-1) : int16_t(0);
  // G02 from X20000 Z0 to X20000 Z-10000 with I 0, K -5000 has a = end = -1 and f = -1, so the
  // extreme is X = 20000 - 2 * 5000 = 10000 at Z-5000.
  const int16_t f = e.kind == KIND_G03 ? int16_t(-a) : a;
  *x = e.x_start + 2 * e.centre_i + f * 2 * e.radius;
  *z = e.z_start + e.centre_k;
  return f;
}

int16_t arc_z_extreme(profile_element_rec& e, int32_t* x, int32_t* z) {
  if (complete_arc(e, 2) > 0) return 0;
  const int16_t a = tolerance_sign(e.centre_i);
  // The end seen from the centre, as arc_x_extreme takes it in Z.
  const int16_t end = tolerance_sign((e.x_end - e.x_start) / 2 - e.centre_i);
  if (!is_arc(e)) return e.kind < 0 ? int16_t(-1) : int16_t(0);
  if (a != end) return end < 0 ? int16_t(-1) : int16_t(0);
  // The motion codes swap roles against arc_x_extreme, because the turn is now looked for along
  // the other axis.
  const int16_t f = e.kind == KIND_G02 ? int16_t(-a) : a;
  *x = e.x_start + 2 * e.centre_i;
  *z = e.z_start + e.centre_k + f * e.radius;
  return f;
}

// --- intersections ---

int16_t line_through_points(double x1, double z1, double x2, double z2, double* m, double* b) {
  // Such a line has no slope over Z, so b carries its Z instead of an X intercept; callers must
  // look at the result before using b.
  if (z1 == z2) {
    *m = 0;
    *b = z1;
    return 1;
  }
  *m = (x2 - x1) / (z2 - z1);
  *b = x1 - z1 * *m;
  return 0;
}

int16_t intersect_lines(double x1, double z1, double x2, double z2, double x3, double z3, double x4, double z4,
                        double* x, double* z) {
  double m1, b1, m2, b2;
  const int16_t along_x1 = line_through_points(x1, z1, x2, z2, &m1, &b1);
  const int16_t along_x2 = line_through_points(x3, z3, x4, z4, &m2, &b2);
  // Parallel lines do not cross: nothing is written.
  if (along_x1 && along_x2) return -1;
  // Slopes are compared exactly, so nearly parallel lines still give a crossing, possibly far
  // away.
  if (!along_x1 && !along_x2 && m1 == m2) return -1;
  if (along_x2) {
    *z = b2;
    *x = m1 * b2 + b1;
  } else if (along_x1) {
    *z = b1;
    *x = m2 * b1 + b2;
  } else {
    *z = (b2 - b1) / (m1 - m2);
    *x = m1 * *z + b1;
  }
  return 0;
}

int16_t intersect_element_line_circle(const profile_element_rec& a, const profile_element_rec& b, double dx, double dz,
                                      point_pair* pair) {
  const double cx = centre_x(b), cz = centre_z(b), r = b.radius;
  if (a.z_start == a.z_end) {
    // The line's Z seen from the circle's centre; its X extent plays no part, as the element is
    // treated as an endless line.
    const double g = dz + a.z_start - cz;
    if (r * r < g * g) return -1;
    const double s = std::sqrt(r * r - g * g);
    *pair = {s, g, -s, g};
    return 0;
  }
  const double t = double(a.x_end - a.x_start) / (2.0 * (a.z_end - a.z_start));
  // f is the shifted line's X at the centre's Z, as a radius value. Putting x = f + t * z into x *
  // x + z * z = r * r gives the quadratic solved below; a tangent line yields the same point
  // twice.
  const double f = dx / 2 + (a.x_end / 2.0 - cx - t * (dz + a.z_end - cz));
  const double u = 2 * t * f, v = t * t + 1;
  const double w = u * u - 4 * v * (f * f - r * r);
  if (w < 0) return -1;
  const double z1 = (std::sqrt(w) - u) / (2 * v), z2 = (-u - std::sqrt(w)) / (2 * v);
  *pair = {f + t * z1, z1, f + t * z2, z2};
  return 0;
}

double angle_of_vector(double x, double z) {
  const double a = std::atan2(x, z);
  return a < 0 ? a + two_pi : a;
}

double angle_difference(double a, double b) { return a <= b ? b - a : b + two_pi - a; }

int16_t pick_point_on_arc(const profile_element_rec& arc, const point_pair& pair, double* x, double* z) {
  // The start seen from the centre is the centre offset reversed.
  const double a = angle_of_vector(-arc.centre_i, -arc.centre_k);
  const double b = angle_of_vector(arc.x_end / 2.0 - centre_x(arc), arc.z_end - centre_z(arc));
  const bool cw = arc.kind == KIND_G02;
  // Angles grow in the G03 sense, so a G02 arc is measured backwards from its end to its start.
  // Both ends count as on the arc, and the first point wins when both lie on it.
  const double sweep = cw ? angle_difference(b, a) : angle_difference(a, b);
  const double from = cw ? b : a;
  if (angle_difference(from, angle_of_vector(pair.x1, pair.z1)) <= sweep) {
    *x = pair.x1;
    *z = pair.z1;
    return 0;
  }
  if (angle_difference(from, angle_of_vector(pair.x2, pair.z2)) <= sweep) {
    *x = pair.x2;
    *z = pair.z2;
    return 0;
  }
  return -1;
}

int16_t intersect_circles(const profile_element_rec& a, const profile_element_rec& b, double dx, double dz, int32_t* x,
                          int32_t* z) {
  // In this frame dz is added to b's centre while dx is subtracted, halved to a radius value;
  // callers choose their signs to suit.
  const double bz = dz + centre_z(b) - centre_z(a);
  const double d = centre_x(b) - centre_x(a) - dx / 2;
  const double f = std::sqrt(bz * bz + d * d);
  if (f == 0) return -1;  // concentric circles: no crossing to choose
  const double ra = a.radius, rb = b.radius;
  // p is the distance from a's centre to the common chord and o below is half that chord. Two
  // radii of 5000 with centres 6000 apart give p = 3000 and o = 4000. Circles too far apart, or
  // one inside the other, make p exceed ra.
  const double p = (f + (ra * ra - rb * rb) / f) / 2;
  if (ra * ra < p * p) return -1;
  const double o = std::sqrt(ra * ra - p * p);
  const double t = bz / f, u = d / f;
  const point_pair pair{p * u + o * t, p * t - o * u, p * u - o * t, p * t + o * u};
  double px, pz;
  if (pick_point_on_arc(a, pair, &px, &pz) != 0) return -1;
  *x = rounded(2 * px);
  *z = rounded(pz);
  return 0;
}

int16_t nearer_point(double x, double z, const point_pair& pair) {
  const double d1 = (pair.x1 - x) * (pair.x1 - x) + (pair.z1 - z) * (pair.z1 - z);
  const double d2 = (pair.x2 - x) * (pair.x2 - x) + (pair.z2 - z) * (pair.z2 - z);
  // Squared distances are enough for the comparison; a tie keeps the first point.
  return d1 > d2 ? int16_t(1) : int16_t(0);
}

namespace {

// Step 1 of corner_between_elements: the extreme point of b relative to its
// end when the profile turned on the element before.
int16_t corner_at_pending_turn(int16_t c, profile_element_rec& b, int32_t* out_x, int32_t* out_z) {
  // Presetting the end makes the offset zero when the extreme function writes nothing.
  int32_t ex = b.x_end, ez = b.z_end;
  const double r = b.radius;
  if (profile_pass_code == 72 || profile_pass_code == -72) {
    arc_z_extreme(b, &ex, &ez);
    *out_x = ex - b.x_end;
    *out_z = ez - b.z_end;
    if (c != dir_z && x_allowance_near != x_allowance_far) {
      // This is half the difference, near minus far. It is a diameter value, hence g / 2 where it
      // meets the radius.
      const double g = (double(x_allowance_near) + x_allowance_far) / 2 - x_allowance_far;
      *out_x += int32_t(g);
      *out_z += int32_t(c * (r - std::sqrt(std::fabs(r * r - (g / 2) * (g / 2)))));
    }
    return 0;
  }
  arc_x_extreme(b, &ex, &ez);
  *out_x = ex - b.x_end;
  *out_z = ez - b.z_end;
  if (c != dir_x && z_allowance_near != z_allowance_far) {
    // Near 8000 and far 2000 give g = 5000 - 2000 = 3000. Z enters the root whole, and the X
    // result is doubled for the diameter.
    const double g = (double(z_allowance_near) + z_allowance_far) / 2 - z_allowance_far;
    *out_z += int32_t(g);
    *out_x += int32_t(2 * c * (r - std::sqrt(std::fabs(r * r - g * g))));
  }
  return 0;
}

}  // namespace

int16_t corner_between_elements(profile_element_rec& a, profile_element_rec& b, int32_t* out_x, int32_t* out_z,
                                int32_t dx, int32_t dz, const char* buffer) {
  const int16_t g = (profile_pass_code == 72 || profile_pass_code == -72) ? int16_t(72) : int16_t(71);
  // Operation 3 only returns the turn recorded by the last tracking step, so that step must come
  // before this call. A non-zero turn means the corner is b's own extreme, and a is not used.
  if (const int16_t c = track_profile_direction(3, g, buffer)) return corner_at_pending_turn(c, b, out_x, out_z);
  if (a.kind < 0 || a.kind > KIND_G03 || b.kind < 0 || b.kind > KIND_G03) return -1;
  if (complete_arc(a, 2) > 0 || complete_arc(b, 2) > 0) return -1;
  const bool a_arc = is_arc(a), b_arc = is_arc(b);
  if (!a_arc && !b_arc) {
    // b is taken to start at a's end. In all cases below a stays in place and b is moved by -dx in
    // X and +dz in Z, the result being measured from the unmoved joint.
    const bool a_along_x = a.z_end == a.z_start, b_along_x = b.z_end == a.z_end;
    if (a_along_x && b_along_x) return -1;
    double x, z;
    if (b_along_x) {
      const double ma = double(a.x_end - a.x_start) / (a.z_end - a.z_start);
      // b's shifted Z fixes the corner and a's slope gives X: with ma = -2 and dz = 1000 the
      // offset is Z 1000, X -2000.
      z = dz;
      x = ma * dz;
    } else if (a_along_x) {
      const double mb = double(b.x_end - a.x_end) / (b.z_end - a.z_end);
      z = 0;
      x = -mb * dz - dx;
    } else {
      const double ma = double(a.x_end - a.x_start) / (a.z_end - a.z_start);
      const double mb = double(b.x_end - a.x_end) / (b.z_end - a.z_end);
      if (ma == mb) return -1;
      z = (dz * mb + dx) / (mb - ma);
      x = ma * z;
    }
    *out_x = rounded(x);
    *out_z = rounded(z);
    return 0;
  }
  point_pair pair{};
  if (!a_arc) {
    // Line to arc: the point nearer to the arc's start.
    if (intersect_element_line_circle(a, b, dx, -dz, &pair) != 0) return -1;
    const bool second = nearer_point(-b.centre_i, -b.centre_k, pair) != 0;
    const double px = second ? pair.x2 : pair.x1, pz = second ? pair.z2 : pair.z1;
    *out_x = int32_t(2 * (b.centre_i + px) - dx);
    *out_z = int32_t(dz + (b.centre_k + pz));
    return 0;
  }
  if (b_arc) {
    int32_t x = 0, z = 0;
    // b goes first because the point must lie on arc b and comes back relative to b's centre; the
    // shift is reversed since a now moves relative to b.
    if (intersect_circles(b, a, -dx, -dz, &x, &z) != 0) return -1;
    *out_x = x + 2 * b.centre_i - dx;
    *out_z = z + dz + b.centre_k;
    return 0;
  }
  // Arc to line: the point nearer to the arc's end.
  if (intersect_element_line_circle(b, a, -dx, dz, &pair) != 0) return -1;
  // a is the unmoved element, so its centre needs no shift when the point is turned into an offset
  // from the joint.
  const bool second = nearer_point(a.x_end / 2.0 - centre_x(a), a.z_end - centre_z(a), pair) != 0;
  const double px = second ? pair.x2 : pair.x1, pz = second ? pair.z2 : pair.z1;
  *out_x = int32_t(2 * px - (a.x_end - a.x_start) + 2 * a.centre_i);
  *out_z = int32_t(pz - (a.z_end - a.z_start) + a.centre_k);
  return 0;
}

namespace {

// The nose radius (geometry + wear, tenths) and tip of the selected tool offset; false without one.
bool selected_nose(int32_t* r, int16_t* tip) {
  const int16_t n = tool_offset_number;
  // Offset numbers count from 1 and the tables from 0. Number 0 or one beyond the table leaves
  // both allowances unchanged.
  if (n < 1 || n > tool_offset_count) return false;
  *r = tool_offset_table[TOOL_RADIUS_GEOMETRY][n - 1] + tool_offset_table[TOOL_RADIUS_WEAR][n - 1];
  *tip = tool_tips[n - 1];
  return true;
}

}  // namespace

void add_nose_offset_x(int32_t* p, int32_t* q) {
  int32_t r = 0;
  int16_t tip = 0;
  if (!selected_nose(&r, &tip)) return;
  // In each group p minus q grows by 4 r when dir_x is negative and shrinks by 4 r otherwise. The
  // tip decides whether one side grows, the other shrinks, or both share the change; other tips
  // change nothing.
  switch (tip) {
    case 1: case 2:
      if (dir_x < 0) *p += 4 * r;
      else *q += 4 * r;
      break;
    case 3: case 4:
      if (dir_x < 0) *q -= 4 * r;
      else *p -= 4 * r;
      break;
    case 5: case 7:
      if (dir_x < 0) *q -= 2 * r, *p += 2 * r;
      else *q += 2 * r, *p -= 2 * r;
      break;
    default:
      break;
  }
}

void add_nose_offset_z(int32_t* p, int32_t* q) {
  int32_t r = 0;
  int16_t tip = 0;
  if (!selected_nose(&r, &tip)) return;
  // The same scheme with half the amounts, since Z is not a diameter: p minus q moves by 2 r.
  switch (tip) {
    case 1: case 4:
      if (dir_z < 0) *p += 2 * r;
      else *q += 2 * r;
      break;
    case 2: case 3:
      if (dir_z < 0) *q -= 2 * r;
      else *p -= 2 * r;
      break;
    case 6: case 8:
      if (dir_z < 0) *q -= r, *p += r;
      else *q += r, *p -= r;
      break;
    default:
      break;
  }
}

int16_t direction_to_end_x(int32_t value, const profile_element_rec& element) {
  return value == element.x_end ? int16_t(0) : value < element.x_end ? int16_t(1) : int16_t(-1);
}

int16_t direction_to_end_z(int32_t value, const profile_element_rec& element) {
  return value == element.z_end ? int16_t(0) : value < element.z_end ? int16_t(1) : int16_t(-1);
}

void reset_profile_geometry_words() {
  // A direction of 0 takes the positive branch in the nose offset functions.
  dir_x = dir_z = 0;
  start_x = start_z = 0;
  z_allowance_near = z_allowance_far = 0;
  x_allowance_near = x_allowance_far = 0;
}
