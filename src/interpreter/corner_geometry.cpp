// Chamfer and corner-rounding geometry (any thread that calls it; no state).
// Worked in doubles from the integer points; every resulting point is
// truncated towards zero, so a point may lie up to one unit short of the
// exact one, always on the corner's side.
#include "interpreter/corner_geometry.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degrees_per_radian = 57.29577951308232;
constexpr int32_t zero_range_tolerance = 2;  // a point may lie this far off a line along an axis

int32_t trunc32(double v) { return int32_t(std::trunc(v)); }
double angle_of(double dx, double dy) { return std::atan2(dy, dx); }
// An angle brought into (-pi, pi].
double wrapped(double a) {
  if (a > pi) a -= 2 * pi;
  else if (a <= -pi) a += 2 * pi;
  return a;
}
bool unit_range(double c) { return c >= -1.0 && c <= 1.0; }  // false for NaN too
void corner_only(const corner_moves& m, corner_result* out, int16_t direction) {
  out->ax = out->bx = m.x2;
  out->ay = out->by = m.y2;
  out->direction = direction;
}

}  // namespace

// --- checks ---

int16_t check_between(int32_t start, int32_t value, int32_t end) {
  if (start < end) {
    if (value < start) return -1;
    if (value > end) return -2;
    return 0;
  }
  if (start > end) {
    if (value > start) return -3;
    if (value < end) return -4;
    return 0;
  }
  return std::abs(int64_t(value) - start) > zero_range_tolerance ? int16_t(-5) : int16_t(0);
}

int16_t check_point_in_box(double start_x, double start_y, double point_x, double point_y, double end_x,
                           double end_y) {
  if (int16_t r = check_between(trunc32(start_x), trunc32(point_x), trunc32(end_x))) return r;
  return check_between(trunc32(start_y), trunc32(point_y), trunc32(end_y));
}

int16_t check_angle_order(double a0, double a_point, double a_end, int16_t dir) {
  double d1 = a_point - a0, d2 = a_end - a0;
  if (d1 < 0) d1 += 2 * pi;
  if (d2 < 0) d2 += 2 * pi;
  if (dir == 1 && d2 < d1) return -1;
  if (dir == -1 && d2 > d1) return -1;
  return 0;
}

int16_t turn_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  const int64_t left = (int64_t(x1) - x2) * (int64_t(y3) - y2);
  const int64_t right = (int64_t(x3) - x2) * (int64_t(y1) - y2);
  return left > right ? int16_t(-1) : int16_t(1);
}

// --- chamfers ---

int16_t chamfer_point_on_line(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t e, int16_t from_end,
                              int32_t* x, int32_t* y) {
  const double dx = double(x1) - x0, dy = double(y1) - y0;
  const double length = std::hypot(dx, dy);
  if (trunc32(length) < e) {
    queue_special_block(ALARM_CHAMFER_DISTANCE);
    return -ALARM_CHAMFER_DISTANCE;
  }
  // Sound form: a zero-length line with a zero chamfer gives its own point, not a division by zero.
  const int32_t g = length == 0 ? 0 : trunc32(e * dx / length);
  const int32_t h = length == 0 ? 0 : trunc32(e * dy / length);
  if (from_end) {
    *x = x1 - g;
    *y = y1 - h;
  } else {
    *x = x0 + g;
    *y = y0 + h;
  }
  return 0;
}

int16_t chamfer_with_arcs(const corner_moves& m, int32_t e, corner_result* out) {
  const double ee = double(e) * e;
  const double first = std::pow(double(m.x2) - m.x1, 2) + std::pow(double(m.y2) - m.y1, 2);
  const double second = std::pow(double(m.x3) - m.x2, 2) + std::pow(double(m.y3) - m.y2, 2);
  if (ee > first || ee > second) return -ALARM_CHAMFER_DISTANCE;
  // A point at chord distance e from the corner lies at half the chord's
  // angle off the radius through the corner.
  auto off_radius = [e](int32_t r) { return std::acos(std::fmin(1.0, e / std::fabs(2.0 * r))); };
  if (m.dir1 != 0) {
    const double cx = double(m.x1) + m.i1, cy = double(m.y1) + m.j1;
    const double base = angle_of(cx - m.x2, cy - m.y2);
    const double k = m.dir1 == -1 ? base - off_radius(m.r1) : base + off_radius(m.r1);
    out->ax = trunc32(m.x2 + e * std::cos(k));
    out->ay = trunc32(m.y2 + e * std::sin(k));
  } else {
    chamfer_point_on_line(m.x1, m.x2, m.y1, m.y2, e, 1, &out->ax, &out->ay);
  }
  if (m.dir2 != 0) {
    const double cx = double(m.x2) + m.i2, cy = double(m.y2) + m.j2;
    const double base = angle_of(cx - m.x2, cy - m.y2);
    const double k = m.dir2 == -1 ? base + off_radius(m.r2) : base - off_radius(m.r2);
    out->bx = trunc32(m.x2 + e * std::cos(k));
    out->by = trunc32(m.y2 + e * std::sin(k));
    return 0;
  }
  return chamfer_point_on_line(m.x2, m.x3, m.y2, m.y3, e, 0, &out->bx, &out->by);
}

// --- roundings ---

int16_t round_corner_line_line(const corner_moves& m, int32_t e, corner_result* out, int16_t integer_right_angle) {
  const double s1x = double(m.x2) - m.x1, s1y = double(m.y2) - m.y1;
  const double s2x = double(m.x3) - m.x2, s2y = double(m.y3) - m.y2;
  const double l = std::hypot(s1x, s1y), o = std::hypot(s2x, s2y);
  // Mend: a zero-length move is refused before the right-angle test, whose
  // branch would otherwise divide by its zero length.
  if (trunc32(l) == 0 || trunc32(o) == 0) return -ALARM_CHAMFER_DISTANCE;
  const double t = l * l + o * o;
  const double u = std::pow(double(m.x3) - m.x1, 2) + std::pow(double(m.y3) - m.y1, 2);
  const bool right_angle = integer_right_angle ? int64_t(t) == int64_t(u) : t == u;
  double b = e;
  if (!right_angle) {
    // Tangent of half the interior angle at the corner.
    const double k = std::tan(std::acos((t - u) / (2 * l * o)) / 2);
    if (trunc32(k * 10000) == 0) return -ALARM_INVALID_CORNER_TANGENT;
    b = e / k;
  }
  out->ax = trunc32(m.x2 - std::trunc(s1x * b / l));
  out->ay = trunc32(m.y2 - std::trunc(s1y * b / l));
  out->bx = trunc32(m.x2 + std::trunc(s2x * b / o));
  out->by = trunc32(m.y2 + std::trunc(s2y * b / o));
  out->direction = turn_direction(out->ax, out->ay, m.x2, m.y2, out->bx, out->by);
  return 0;
}

int16_t round_corner_arc_arc(const corner_moves& m, int32_t e, corner_result* out) {
  const double c1x = double(m.x1) + m.i1, c1y = double(m.y1) + m.j1;
  const double c2x = double(m.x2) + m.i2, c2y = double(m.y2) + m.j2;
  // 1. Arcs that touch each other smoothly need no rounding.
  const double phi = wrapped(angle_of(c2x - m.x2, c2y - m.y2) - angle_of(c1x - m.x2, c1y - m.y2));
  const int32_t deg = trunc32(phi * degrees_per_radian);
  const bool same = m.dir1 == m.dir2;
  if ((deg == 0 && same) || ((deg == 180 || deg == -180) && !same)) {
    corner_only(m, out, 0);
    return 0;
  }
  // 2. Distances of the rounding centre from the two centres, and its direction.
  const double mr = std::fabs(double(m.r1)), vr = std::fabs(double(m.r2));
  double d1 = mr - e, d2 = vr - e;
  int16_t q;
  if (!same) {
    q = phi < 0 ? int16_t(1) : int16_t(-1);
    if ((m.dir1 == -1 && phi >= 0) || (m.dir1 == 1 && phi <= 0)) d2 = vr + e;
    else d1 = mr + e;
  } else if (m.dir1 != -1) {
    q = 1;
    if (phi < 0) q = -1, d1 = mr + e, d2 = vr + e;
  } else {
    q = -1;
    if (phi > 0) q = 1, d1 = mr + e, d2 = vr + e;
  }
  // 3. The tangent point on the first arc.
  const double dist = std::hypot(c2x - c1x, c2y - c1y);
  const double cos_a1 = (dist * dist + d1 * d1 - d2 * d2) / (2 * std::fabs(d1) * dist);
  if (!unit_range(cos_a1)) {
    corner_only(m, out, 0);
    return -ALARM_INVALID_CORNER_TANGENT;
  }
  const double z = angle_of(c2x - c1x, c2y - c1y);
  const double a1 = std::acos(cos_a1);
  const double za = phi < 0 ? z - a1 : z + a1;
  const int32_t ax = trunc32(c1x + mr * std::cos(za)), ay = trunc32(c1y + mr * std::sin(za));
  // 4. The tangent point on the second arc.
  const double cos_a2 = (dist * dist + d2 * d2 - d1 * d1) / (2 * d2 * dist);
  if (!unit_range(cos_a2)) {
    corner_only(m, out, 0);
    return -ALARM_INVALID_CORNER_TANGENT;
  }
  const double a2 = std::acos(cos_a2);
  const double w = (phi < 0 ? -a2 : a2) - z;
  const int32_t bx = trunc32(c2x - vr * std::cos(w)), by = trunc32(c2y + vr * std::sin(w));
  // 5. Each tangent point on its own arc: A before the corner, B after it.
  if (check_angle_order(angle_of(m.x1 - c1x, m.y1 - c1y), angle_of(ax - c1x, ay - c1y),
                        angle_of(m.x2 - c1x, m.y2 - c1y), m.dir1) ||
      check_angle_order(angle_of(m.x2 - c2x, m.y2 - c2y), angle_of(bx - c2x, by - c2y),
                        angle_of(m.x3 - c2x, m.y3 - c2y), m.dir2)) {
    corner_only(m, out, 0);
    return -1;
  }
  out->ax = ax, out->ay = ay, out->bx = bx, out->by = by;
  out->direction = q;
  return 0;
}

int16_t round_corner_line_arc(const corner_moves& m, int32_t e, corner_result* out) {
  if (m.dir1 == 0 && m.dir2 == 0) return -ALARM_MISC_SOFTWARE_ERROR;
  const bool arc_first = m.dir1 != 0;
  // The arc's centre, radius and direction (seen from the corner), the line's far point and the arc's.
  const double ccx = arc_first ? double(m.x1) + m.i1 : double(m.x2) + m.i2;
  const double ccy = arc_first ? double(m.y1) + m.j1 : double(m.y2) + m.j2;
  const double r = arc_first ? m.r1 : m.r2;
  const int16_t h = arc_first ? int16_t(-m.dir1) : m.dir2;
  const double lx = arc_first ? m.x3 : m.x1, ly = arc_first ? m.y3 : m.y1;
  const double apx = arc_first ? m.x1 : m.x3, apy = arc_first ? m.y1 : m.y3;
  // 1. The line's direction into the corner, and the centre's bearing from it.
  const double n = angle_of(m.x2 - lx, m.y2 - ly);
  const double rho = wrapped(angle_of(ccx - m.x2, ccy - m.y2) - n);
  // 2. Distance of the centre from the line, and the line's normal towards the rounding.
  double s = r * std::sin(rho);
  if (h == 1) s = -s;
  const double nu = h == 1 ? n + pi / 2 : n - pi / 2;
  // 3. The rounding inside or outside the arc.
  double e_signed = e;
  int16_t sigma = -1;
  if (!(rho > -pi / 2 && rho <= pi / 2)) sigma = 1, e_signed = -e;
  const double k = r + e_signed;
  const double w = (s - e_signed) / k;
  if (!(std::fabs(w) <= 1.0)) return -ALARM_INVALID_CORNER_TANGENT;
  // 4. The bearing of the rounding centre from the arc's centre.
  double beta = std::asin(w);
  if (h == 1) beta = -beta;
  const double delta = n + (sigma == 1 ? pi - beta : beta);
  // 5. The tangent point on the line, between its far point and the corner.
  const double tx = ccx - k * std::cos(delta) + e_signed * std::cos(nu);
  const double ty = ccy - k * std::sin(delta) + e_signed * std::sin(nu);
  if (check_point_in_box(lx, ly, tx, ty, m.x2, m.y2)) return -ALARM_INVALID_CORNER_TANGENT;
  // 6. The tangent point on the arc, between the corner and its far point.
  const double ux = ccx - r * std::cos(delta), uy = ccy - r * std::sin(delta);
  int16_t g = arc_first ? m.dir1 : int16_t(-m.dir2);
  if (e_signed < 0) g = int16_t(-g);
  if (check_angle_order(angle_of(m.x2 - ccx, m.y2 - ccy), angle_of(ux - ccx, uy - ccy),
                        angle_of(apx - ccx, apy - ccy), h)) {
    corner_only(m, out, g);
    return -ALARM_INVALID_CORNER_TANGENT;
  }
  // 7. The results in the order of the moves.
  if (arc_first) {
    out->ax = trunc32(ux), out->ay = trunc32(uy), out->bx = trunc32(tx), out->by = trunc32(ty);
    out->direction = int16_t(-g);
  } else {
    out->ax = trunc32(tx), out->ay = trunc32(ty), out->bx = trunc32(ux), out->by = trunc32(uy);
    out->direction = g;
  }
  return 0;
}
