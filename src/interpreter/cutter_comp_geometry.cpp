// The plane geometry of cutter compensation and the pocket cycle (CNC
// thread): quarter turns, arc lengths, a line meeting a circle, and the
// corner vectors of two directions.
#include <cmath>

#include "interpreter/cutter_compensation.h"

namespace {
constexpr double pi = 3.14159265358979323846;
}

void rotate_vector_90(int32_t* x, int32_t* y, int16_t flags) {
  const int32_t t = *x;
  *x = *y;
  *y = t;
  if (flags & 0x8000) *y = -*y;
  else *x = -*x;
}

void rotate_vector_90_real(double* x, double* y, int16_t flags) {
  const double t = *x;
  *x = *y;
  *y = t;
  if (flags & 0x8000) *y = -*y;
  else *x = -*x;
}

int32_t arc_length_real(double ax, double ay, double bx, double by, int16_t direction) {
  double angle = std::atan2(ay, ax) - std::atan2(by, bx);
  if (direction != 2) angle = -angle;
  if (angle < 0) angle += 2 * pi;
  return int32_t(std::lround(angle * std::hypot(ax, ay)));
}

int32_t arc_length_int(int32_t ax, int32_t ay, int32_t bx, int32_t by, int16_t direction) {
  return arc_length_real(ax, ay, bx, by, direction);
}

int16_t intersect_line_circle(double x0, double y0, double r, double dx, double dy, double* t1, double* t2) {
  const double m = 2 * (x0 * dx + y0 * dy);
  const double g = dx * dx + dy * dy;
  if (g == 0) {
    // No direction: the line is its point.
    *t1 = *t2 = 0;
    return 0;
  }
  const double k = m * m - 4 * g * (x0 * x0 + y0 * y0 - r * r);
  if (k < 0) {
    *t1 = *t2 = -m / (2 * g);
    return 0;
  }
  const double s = std::sqrt(k);
  *t1 = (-m - s) / (2 * g);
  *t2 = (-m + s) / (2 * g);
  return *t1 != *t2 ? 2 : 1;
}

void compute_corner_vectors(int32_t radius) {
  u1x = u1y = u2x = u2y = otpq = inpq = 0;
  if (radius == 0) return;
  double ix = comp_dir_in[0], iy = comp_dir_in[1], ox = comp_dir_out[0], oy = comp_dir_out[1];
  if (ix == 0 && iy == 0) ix = ox, iy = oy;
  if (ox == 0 && oy == 0) ox = ix, oy = iy;
  // Two zero-length moves: no direction to work with, no corner.
  if (ix == 0 && iy == 0) return;
  const double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
  u1x = radius * ix / li;
  u1y = radius * iy / li;
  u2x = radius * ox / lo;
  u2y = radius * oy / lo;
  const double cross = u1y * u2x - u1x * u2y;
  const double dot = u1x * u2x + u1y * u2y;
  const double scale = std::hypot(dot, cross) / 1000;
  otpq = scale != 0 ? std::round(cross / scale) : 0;
  inpq = scale != 0 ? std::round(dot / scale) : 0;
}
