// Screen-geometry helpers of the shape pictures: angles, arc centres, arcs as
// one-degree chords and the clipped solid or dashed line. CNC thread.
#include "interpreter/graphics_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "screen/format.h"
#include "screen/graphics_driver.h"

// Draws shape pictures in pixels: arcs are broken into short straight lines, and
// draw_clipped_shape_line cuts each one to shape_clip_rect. draw_arc_through_points takes its
// centre from the shared arc_center_offset, which the next compute_arc_center call overwrites. The
// clip rectangle has to be set before drawing, because with the all-zero one left by a reset every
// line shrinks to a point and is dropped.
shape_clip_rect_rec shape_clip_rect;
int32_t arc_center_offset[2];

namespace {

constexpr int16_t dash_length = 4;  // pixels of each dash of a dashed line
constexpr int16_t STYLE_DASHED = 0, STYLE_CONNECT = 2, STYLE_SOLID = 3;

int32_t circle_x(int32_t cx, int32_t n, double r) { return int32_t(cx + std::cos(n * degree_factor) * r); }
int32_t circle_y(int32_t cy, int32_t n, double r) { return int32_t(cy - std::sin(n * degree_factor) * r); }

}  // namespace

void set_graphics_clip_rect(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  shape_clip_rect = {xmin, ymin, xmax, ymax};
}

// The cast cuts towards zero, so -53.13 gives -53; draw_arc_through_points bridges the error of up
// to a degree with its short lines.
int16_t compute_angle_degrees(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  return int16_t(std::atan2(double(cy - y), double(x - cx)) * radian_factor);
}

// Adds one turn at most, enough for the -180..180 of compute_angle_degrees: -126 gives 234.
int32_t normalize_angle_degrees(int32_t deg) {
  if (deg < 0) return deg + 360;
  if (deg > 360) return 0;
  return deg;
}

void compute_arc_center(int16_t dir, int32_t dx, int32_t dy, int32_t r) {
  const double l2 = double(dx) * dx + double(dy) * dy;
  // Mended: equal end points have no chord to put an arc on; no offsets instead of a division by zero.
  if (l2 == 0.0) {
    arc_center_offset[0] = arc_center_offset[1] = 0;
    return;
  }
  const double l = std::sqrt(l2);
  // h is the distance from the middle of the chord to the centre: dx 6, dy 0, r 5 gives h2 = 25 -
  // 9 = 16, h = 4 and counter-clockwise offsets (3, 4). A radius shorter than half the chord
  // leaves h at 0, so the centre is the middle of the chord.
  double h2 = double(r) * r - l2 / 4.0;
  double s = r;
  if (h2 < 0.0) {
    h2 = 0.0;
    s = l / 2.0;
  }
  double h = std::sqrt(h2);
  // The sign of h picks one of the two possible centres. A negative r flips it again and so
  // selects the arc longer than half a turn.
  if (dir == ARC_CLOCKWISE) h = -h;
  if (s < 0.0) h = -h;
  arc_center_offset[0] = round_to_int(dx / 2.0 - h * dy / l);
  arc_center_offset[1] = round_to_int(dy / 2.0 + h * dx / l);
}

void draw_arc_chords(int32_t start, int32_t end, int32_t r, int32_t cx, int32_t cy, int16_t dir) {
  int32_t px = circle_x(cx, start, r), py = circle_y(cy, start, r);
  const double radius = std::abs(r);
  auto chord_to = [&](int32_t n) {
    const int32_t x = circle_x(cx, n, radius), y = circle_y(cy, n, radius);
    draw_clipped_shape_line(px, py, x, y, STYLE_SOLID);
    px = x;
    py = y;
  };
  // Sine and cosine repeat, so the end may run past a full turn: 350 to 10 counter-clockwise steps
  // up to 370. Equal angles draw nothing, not a full circle.
  if (dir == ARC_COUNTER_CLOCKWISE) {
    if (end == start) return;
    const int32_t last = end > start ? end : end + 360;
    for (int32_t n = start; n <= last; ++n) chord_to(n);
  } else if (dir == ARC_CLOCKWISE) {
    if (end == start) return;
    const int32_t last = end < start ? end : end - 360;
    for (int32_t n = start; n >= last; --n) chord_to(n);
  }
}

void draw_arc_through_points(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int16_t dir) {
  compute_arc_center(dir, x1 - x0, y1 - y0, r);
  const int32_t cx = x1 - arc_center_offset[0], cy = y1 - arc_center_offset[1];
  const int32_t a0 = normalize_angle_degrees(compute_angle_degrees(x0, y0, cx, cy));
  const int32_t a1 = normalize_angle_degrees(compute_angle_degrees(x1, y1, cx, cy));
  const double radius = std::abs(r);
  // Short lines join the exact end points with the whole-degree chords.
  draw_clipped_shape_line(x0, y0, circle_x(cx, a0, radius), circle_y(cy, a0, radius), STYLE_CONNECT);
  draw_arc_chords(a0, a1, int32_t(radius), cx, cy, dir);
  draw_clipped_shape_line(circle_x(cx, a1, radius), circle_y(cy, a1, radius), x1, y1, STYLE_CONNECT);
}

void draw_clipped_shape_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t style) {
  int32_t line[4] = {x0, y0, x1, y1};
  const shape_clip_rect_rec& c = shape_clip_rect;
  clip_line_to_rect(line, c.xmin, c.ymin, c.xmax, c.ymax);
  if (std::abs(line[2] - line[0]) >= 1 || std::abs(line[3] - line[1]) >= 1)
    draw_shape_line(int16_t(line[0]), int16_t(line[1]), int16_t(line[2]), int16_t(line[3]), style);
}

void draw_shape_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t style) {
  if (style == STYLE_DASHED)
    draw_dashed_line(x0, y0, x1, y1, dash_length);
  else
    draw_line(x0, y0, x1, y1);
}

void clip_line_to_rect(int32_t* line, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  // The crossings are computed from these copies of the uncut line, so rounding does not build up
  // while line[] changes. For (0, 0)-(200, 100) and xmax 100, y becomes 100 * 100 / 200 = 50.
  const double X0 = line[0], Y0 = line[1], X1 = line[2], Y1 = line[3];
  const double dx = std::abs(X1 - X0), dy = std::abs(Y1 - Y0);
  int32_t& x0 = line[0];
  int32_t& y0 = line[1];
  int32_t& x1 = line[2];
  int32_t& y1 = line[3];
  // Where the line meets the vertical edge x = e, and the horizontal edge y = e.
  auto y_at = [&](double e) { return int32_t(Y0 + (Y1 - Y0) * std::abs(e - X0) / dx); };
  auto x_at = [&](double e) { return int32_t(X0 + (X1 - X0) * std::abs(e - Y0) / dy); };
  // Keeps y_at and x_at from dividing by zero: a vertical line has dx 0, a horizontal one dy 0,
  // and its other coordinate needs no correction.
  const bool slanted = dx >= 1 && dy >= 1;
  // 1-2. The x edges, second point first.
  for (int32_t* px : {&x1, &x0}) {
    int32_t* py = px == &x1 ? &y1 : &y0;
    if (*px > xmax || *px < xmin) {
      const int16_t edge = *px > xmax ? xmax : xmin;
      if (slanted) *py = y_at(edge);
      *px = edge;
    }
  }
  // 3-4. The y edges.
  for (int32_t* py : {&y1, &y0}) {
    int32_t* px = py == &y1 ? &x1 : &x0;
    if (*py > ymax || *py < ymin) {
      const int16_t edge = *py > ymax ? ymax : ymin;
      if (slanted) *px = x_at(edge);
      *py = edge;
    }
  }
  // 5.
  y1 = std::clamp<int32_t>(y1, ymin, ymax);
  y0 = std::clamp<int32_t>(y0, ymin, ymax);
  x1 = std::clamp<int32_t>(x1, xmin, xmax);
  x0 = std::clamp<int32_t>(x0, xmin, xmax);
}

void reset_graphics_geometry_words() {
  shape_clip_rect = {};
  arc_center_offset[0] = arc_center_offset[1] = 0;
}
