// The quick code's scaled views and the template diagrams drawn in them: a
// view maps a logical rectangle (template units, y up; or text rows and
// columns) onto a screen rectangle, each axis by its own scale. Lines,
// zig-zag lines, arrows, circles, labels and datum symbols are drawn through
// it; arcs are stepped pixel by pixel from their centre, so an arc in a view
// with unequal scales comes out as part of an ellipse. Runs on the CNC thread.
#include <cmath>
#include <cstring>

#include "conversational/diagrams.h"
#include "conversational/quick_code.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

namespace {

// Pixels per logical unit, signed: a view whose left exceeds its right gets a negative scale. A
// rectangle of zero width yields 0 instead of a division by zero, so every x then maps to
// screen_left.
double scale_x(const view_rec* v) {
  const double d = double(v->right) - double(v->left);
  return d == 0 ? 0.0 : (double(v->screen_right) - double(v->screen_left)) / d;
}
// Measured from bottom to top, so a view with y up on a screen with y down has a negative scale.
// With bottom -1, top 2, screen_bottom 400 and screen_top 100 it is -300 / 3 = -100, and y = 0
// lands on row 400 - 100 = 300.
double scale_y(const view_rec* v) {
  const double d = double(v->top) - double(v->bottom);
  return d == 0 ? 0.0 : (double(v->screen_top) - double(v->screen_bottom)) / d;
}

// Rounds to the nearest text cell of 8 by 14 pixels: px 11 gives column 1, px 12 gives column 2.
void view_to_cell(int16_t px, int16_t py, int16_t* column, int16_t* row) {
  *column = int16_t((px + 4) / 8);
  *row = int16_t((py + 7) / 14);
}

void draw_text_by_mode(int32_t mode, int16_t column, int16_t row, const char* text) {
  goto_text_cell(column, row);
  set_colour(96);
  if (mode == -1)
    put_text_inverse(text);
  else
    put_text(text);
  // Colour 23 is left set whatever was set before; a caller that needs another colour must set it
  // again.
  set_colour(23);
}

// The scaled pixel plot of arcs in a view and of the datum symbol.
struct scaled_plot {
  // Factors from the space the arc is stepped in back to screen pixels. draw_view_arc makes the
  // larger one exactly 1, so neither exceeds 1.
  double nx, ny;
  int32_t mode;
};
// Callback for step_arc; data must point to a scaled_plot.
void plot_scaled_pixel(int32_t x, int32_t y, void* data) {
  const scaled_plot* p = static_cast<const scaled_plot*>(data);
  plot_pixel_by_mode(p->mode, int16_t(round_to_int(x * p->nx)), int16_t(round_to_int(y * p->ny)));
}

// The datum symbol's filled quarters: a horizontal line from each stepped
// pixel to the centre column.
struct fill_plot {
  int32_t centre_x;
  int32_t mode;
};
void fill_to_centre_line(int32_t x, int32_t y, void* data) {
  const fill_plot* p = static_cast<const fill_plot*>(data);
  draw_line_by_mode(p->mode, int16_t(x), int16_t(y), int16_t(p->centre_x), int16_t(y));
}

// Tests the radius against half the chord in squares, with a slack of 25. For a chord of 20 the
// limit is 100: radius 9 passes with 81 + 25 = 106, radius 8 fails with 89. The 64-bit arguments
// keep the squares of large coordinates from overflowing 32 bits.
bool arc_fits_chord(int64_t dx, int64_t dy, int64_t r) {
  if (r * r + 25 < (dx * dx + dy * dy) / 4) return false;
  return r > 0;
}

}  // namespace

// Both rectangles are given in the order top, left, bottom, right. The mode is reset to 1, plain
// drawing, so a caller that wants another mode sets it after this call.
void set_view_rects(view_rec* v, int32_t stop, int32_t sleft, int32_t sbottom, int32_t sright, int32_t top,
                    int32_t left, int32_t bottom, int32_t right) {
  v->screen_top = stop, v->screen_left = sleft, v->screen_bottom = sbottom, v->screen_right = sright;
  v->top = top, v->left = left, v->bottom = bottom, v->right = right;
  v->mode = 1;
}

// The offset is truncated towards zero before the screen edge is added, so points inside the view
// lean towards its left and bottom edges. With 100 pixels for 3 units from screen_left 10, x = 2
// gives 66 + 10 = 76. Points outside the view are not clipped.
void view_to_screen(const view_rec* v, int32_t x, int32_t y, int16_t* px, int16_t* py) {
  *px = int16_t(int32_t(std::trunc((double(x) - v->left) * scale_x(v))) + v->screen_left);
  *py = int16_t(int32_t(std::trunc((double(y) - v->bottom) * scale_y(v))) + v->screen_bottom);
}

// One column less than the view holds: 160 pixels give 19. Below 16 pixels the result is 0 or
// less, and draw_view_text then returns without touching end_column and end_row.
int16_t view_text_width(const view_rec* v) { return int16_t(std::abs(v->screen_right - v->screen_left) / 8 - 1); }

// Breaks the text at blanks into pieces of at most the view's width. With width 10, "DRILL HOLES
// NOW" becomes "DRILL" and "HOLES NOW". On return end_column and end_row hold the cell just after
// the last character.
void draw_view_text(view_rec* v, int32_t x, int32_t y, const char* text) {
  const int32_t width = view_text_width(v);
  if (width <= 0) return;
  int16_t px, py, column, row;
  view_to_screen(v, x, y, &px, &py);
  view_to_cell(px, py, &column, &row);
  char piece[256];
  const char* rest = text;
  while (int32_t(std::strlen(rest)) > width) {
    // The search starts at index width, not width - 1, so a word that exactly fills the row is
    // kept whole when a blank follows it.
    int32_t cut = width;
    while (cut > 0 && rest[cut] != ' ') --cut;
    const bool blank = cut > 0;
    // No blank to break at, or only one at index 0: the text is cut at the full width and no
    // character is skipped.
    if (!blank) cut = width;
    const int32_t n = cut < int32_t(sizeof piece) - 1 ? cut : int32_t(sizeof piece) - 1;
    std::memcpy(piece, rest, size_t(n));
    piece[n] = 0;
    draw_text_by_mode(v->mode, column, row, piece);
    // Once y reaches bottom - 1 it stops advancing, and further pieces go to the same row.
    if (y < v->bottom - 1) {
      ++y;
      view_to_screen(v, x, y, &px, &py);
      view_to_cell(px, py, &column, &row);
    }
    rest += cut + (blank ? 1 : 0);
  }
  draw_text_by_mode(v->mode, column, row, rest);
  v->end_column = int16_t(column + int16_t(std::strlen(rest)));
  v->end_row = row;
}

void draw_view_frame(const view_rec* v) {
  draw_frame(int16_t(v->screen_left), int16_t(v->screen_top), int16_t(v->screen_right), int16_t(v->screen_bottom),
             int16_t(v->mode));
}

// Stays one pixel inside the rectangle on each side, so the border from draw_view_frame remains.
void clear_view(const view_rec* v) {
  clear_area(int16_t(v->screen_left + 1), int16_t(v->screen_top + 1), int16_t(v->screen_right - 1),
             int16_t(v->screen_bottom - 1));
}

// Either axis may run backwards, so the mapped corners are sorted to give clear_text_rect the
// smaller column and row first.
void clear_view_text(const view_rec* v) {
  int16_t x0, y0, x1, y1, c0, r0, c1, r1;
  view_to_screen(v, v->left, v->top, &x0, &y0);
  view_to_screen(v, v->right, v->bottom, &x1, &y1);
  view_to_cell(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, &c0, &r0);
  view_to_cell(x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0, &c1, &r1);
  clear_text_rect(c0, r0, c1, r1);
}

// Here -1 toggles, 0 draws and toggles, and any other mode draws. plot_pixel_by_mode treats the
// numbers differently: only 1 sets, 0 erases and the rest toggle. The two agree for 1 and -1.
void draw_line_by_mode(int32_t mode, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  set_colour(32);
  if (mode == -1)
    draw_toggle_line(x0, y0, x1, y1);
  else if (mode != 0)
    draw_line(x0, y0, x1, y1);
  else
    draw_and_toggle_line(x0, y0, x1, y1);
  set_colour(23);
}

void plot_pixel_by_mode(int32_t mode, int16_t x, int16_t y) {
  set_colour(32);
  if (mode == 1)
    set_pixel(x, y);
  else if (mode == 0)
    erase_pixel(x, y);
  else
    toggle_pixel(x, y);
  set_colour(23);
}

// --- arcs ---

void init_arc_stroke(qc_stroke_rec* s, int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t radius,
                     int32_t direction, int32_t flip) {
  *s = qc_stroke_rec{};
  // Kind 2 marks an arc; diagram_arc_length and draw_diagram treat any other kind as a straight
  // line.
  s->kind = 2;
  s->sx = sx, s->sy = sy, s->ex = ex, s->ey = ey;
  s->radius = radius;
  s->direction = direction;
  // The chord's midpoint is the centre that remains when the radius is refused below.
  s->cx = ex + (sx - ex) / 2;
  s->cy = ey + (sy - ey) / 2;
  if (!arc_fits_chord(int64_t(sx) - ex, int64_t(sy) - ey, radius)) return;
  const double dx = double(ex) - sx, dy = double(ey) - sy;
  const double length = std::sqrt(dx * dx + dy * dy);
  // h is the distance from the chord's midpoint to the centre. The slack in arc_fits_chord can
  // make the difference negative, so it is held at 0 before the root.
  double h = std::sqrt(std::fmax(double(radius) * radius - length * length / 4, 0.0));
  // The sign of h picks the side of the chord. Without flip the centre is on the side that gives
  // the shorter arc; flip 1 takes the other. From (10,0) to (0,10) with radius 10, direction 2
  // gives centre (0,0) and direction 1 gives (10,10).
  if (direction == 1) h = -h;
  if (flip == 1) h = -h;
  s->cx = sx + round_to_int(dx / 2 - dy * h / length);
  s->cy = sy + round_to_int(dy / 2 + dx * h / length);
}

// A straight stroke returns its exact length, an arc its length rounded to a whole number, which
// step_arc uses as its step count. A quarter of radius 10 gives 15.7, so 16.
double diagram_arc_length(const qc_stroke_rec* s) {
  if (s->kind != 2) {
    const double dx = double(s->ex) - s->sx, dy = double(s->ey) - s->sy;
    return std::sqrt(dx * dx + dy * dy);
  }
  constexpr double two_pi = 6.283185307179586;
  double a1 = std::atan2(double(s->sy) - s->cy, double(s->sx) - s->cx);
  double a2 = std::atan2(double(s->ey) - s->cy, double(s->ex) - s->cx);
  if (a1 < 0) a1 += two_pi;
  if (a2 < 0) a2 += two_pi;
  double sweep;
  if (s->direction == 1) {
    // Direction 1 runs towards smaller angles, so the start is lifted a full turn when it lies
    // below the end. Equal angles give length 0, not a full circle.
    if (a1 < a2) a1 += two_pi;
    sweep = a1 - a2;
  } else {
    if (a1 > a2) a2 += two_pi;
    sweep = a2 - a1;
  }
  return round_to_int(s->radius * sweep);
}

// Walks the circle in steps of about one pixel of arc length and calls back after each step, so
// the start pixel itself is not reported. A step need not move: from offset (6,8) with radius 10
// the first goes to (7,7) and the second reports (7,7) again.
void step_arc(const qc_stroke_rec* s, void (*callback)(int32_t, int32_t, void*), void* data) {
  int32_t u = s->sx - s->cx, v = s->sy - s->cy, px = s->sx, py = s->sy;
  // The loops below only run in direction 1. Direction 2 is walked as its mirror image with x and
  // y exchanged, and emit exchanges them back.
  const bool swapped = s->direction == 2;
  if (swapped) {
    std::swap(u, v);
    std::swap(px, py);
  }
  const int32_t r = s->radius;
  // Error sums for v and u, started at half the radius. Each step takes off the other offset's
  // size, and a sum that falls below 0 gains r and moves its coordinate by one pixel.
  int32_t ea = r / 2, eb = r / 2;
  // The length alone ends the walk; the end point is never compared.
  int32_t count = int32_t(diagram_arc_length(s));
  auto emit = [&] {
    if (swapped)
      callback(py, px, data);
    else
      callback(px, py, data);
    --count;
  };
  // Each inner loop covers one quadrant and stops when the offset leaves it; the outer loop then
  // picks the next by the signs, so an arc can cross several quadrants.
  while (count > 0) {
    if (u > 0 && v > 0) {
      while (count > 0 && v > 0) {
        eb -= v;
        if (eb < 0) eb += r, ++u, ++px;
        ea -= u;
        if (ea < 0) ea += r, --v, --py;
        emit();
      }
    } else if (u > 0) {
      while (count > 0 && u >= 1) {
        eb += v;
        if (eb < 0) eb += r, --u, --px;
        ea -= u;
        if (ea < 0) ea += r, --v, --py;
        emit();
      }
    } else if (v <= 0) {
      while (count > 0 && v < 1) {
        eb += v;
        if (eb < 0) eb += r, --u, --px;
        ea += u;
        if (ea < 0) ea += r, ++v, ++py;
        emit();
      }
    } else {
      while (count > 0 && u <= 0) {
        eb -= v;
        if (eb < 0) eb += r, ++u, ++px;
        ea += u;
        if (ea < 0) ea += r, ++v, ++py;
        emit();
      }
    }
  }
}

// Steps a true circle in a space where both axes have the larger scale, then shrinks each pixel
// back. With scales 4 and -2 the factors are 1 and 0.5: a screen end (100,50) becomes (100,100)
// for stepping, and a radius of 10 becomes 41.
void draw_view_arc(const view_rec* v, const qc_stroke_rec* s) {
  int16_t sx, sy, ex, ey;
  view_to_screen(v, s->sx, s->sy, &sx, &sy);
  view_to_screen(v, s->ex, s->ey, &ex, &ey);
  double kx = scale_x(v), ky = scale_y(v);
  int32_t direction = s->direction;
  // Mirroring one axis reverses the sense of rotation; mirroring both, or neither, keeps it.
  if ((kx < 0) != (ky < 0)) direction = direction == 1 ? 2 : 1;
  kx = std::fabs(kx), ky = std::fabs(ky);
  const double g = kx > ky ? kx : ky;
  if (g == 0) return;
  scaled_plot plot{kx / g, ky / g, v->mode};
  // An axis with scale 0 would make the divisions below divide by zero.
  if (plot.nx == 0 || plot.ny == 0) return;
  const int32_t radius = int32_t(std::trunc(g * s->radius + 1));
  qc_stroke_rec arc;
  // The centre is computed anew from the mapped ends; the cx and cy of the given stroke are not
  // read.
  init_arc_stroke(&arc, round_to_int(sx / plot.nx), round_to_int(sy / plot.ny), round_to_int(ex / plot.nx),
                  round_to_int(ey / plot.ny), radius, direction, 0);
  step_arc(&arc, plot_scaled_pixel, &plot);
}

// --- the other strokes ---

void draw_arrow(const view_rec* v, int16_t sx, int16_t sy, int16_t ex, int16_t ey) {
  draw_line_by_mode(v->mode, sx, sy, ex, ey);
  const double dx = double(sx) - ex, dy = double(sy) - ey;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Mended: an arrow whose points map to one pixel has no direction; the
  // head would divide by its length 0, so none is drawn.
  if (length == 0) return;
  // A vector 5 pixels long from the tip back along the shaft. For an arrow from (0,0) to (20,0)
  // the head's lines end at (15,-5) and (15,5).
  const double ux = dx * 5 / length, uy = dy * 5 / length;
  const double wx = std::trunc(ex + ux), wy = std::trunc(ey + uy);
  draw_line_by_mode(v->mode, ex, ey, int16_t(std::trunc(wx - uy)), int16_t(std::trunc(wy + ux)));
  draw_line_by_mode(v->mode, ex, ey, int16_t(std::trunc(wx + uy)), int16_t(std::trunc(wy - ux)));
}

void draw_zigzag_line(const view_rec* v, int16_t sx, int16_t sy, int16_t ex, int16_t ey) {
  const int32_t dx = ex - sx, dy = ey - sy;
  int32_t g = (dx > dy ? dx : dy) / 24;
  // An offset of 0 would flatten the zig-zag into a straight line.
  if (g == 0) g = dx >= 0 ? 1 : -1;
  int16_t px = sx, py = sy;
  for (int32_t i = 1; i <= 6; ++i) {
    // Each of the six segment ends is computed from the start point, so rounding does not add up
    // and the last one is exactly (ex, ey). With dx 240 and dy 0, g is 10 and the first segment
    // runs (0,0), (10,10), (30,-10), (40,0).
    const int16_t qx = int16_t(sx + i * dx / 6), qy = int16_t(sy + i * dy / 6);
    draw_line_by_mode(v->mode, px, py, int16_t(px + g), int16_t(py + g));
    draw_line_by_mode(v->mode, int16_t(px + g), int16_t(py + g), int16_t(qx - g), int16_t(qy - g));
    draw_line_by_mode(v->mode, int16_t(qx - g), int16_t(qy - g), qx, qy);
    px = qx, py = qy;
  }
}

// Takes screen pixels, not view units, and uses a fixed radius of 10, so the symbol has the same
// size in every view. Two opposite quarters are outlined and the other two filled.
void draw_datum_symbol(const view_rec* v, int16_t mx, int16_t my) {
  auto quarter = [&](int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    qc_stroke_rec s{};
    s.kind = 2;
    s.sx = sx, s.sy = sy, s.ex = ex, s.ey = ey;
    s.cx = mx, s.cy = my;
    s.radius = 10;
    s.direction = 1;
    return s;
  };
  scaled_plot plot{1.0, 1.0, v->mode};
  fill_plot fill{mx, v->mode};
  qc_stroke_rec a = quarter(mx, my + 10, mx + 10, my);
  step_arc(&a, plot_scaled_pixel, &plot);
  a = quarter(mx, my - 10, mx - 10, my);
  step_arc(&a, plot_scaled_pixel, &plot);
  a = quarter(mx - 10, my, mx, my + 10);
  step_arc(&a, fill_to_centre_line, &fill);
  a = quarter(mx + 10, my, mx, my - 10);
  step_arc(&a, fill_to_centre_line, &fill);
}

void draw_view_circle(const view_rec* v, int32_t cx, int32_t cy, int32_t r) {
  const int16_t saved = get_colour();
  // Only the y scale sets the radius, so a circle stays round in a view with unequal scales, where
  // draw_view_arc would bend to an ellipse.
  const int32_t radius = int32_t(std::trunc(r * std::fabs(scale_y(v))));
  int16_t px, py;
  view_to_screen(v, cx, cy, &px, &py);
  set_colour(32);
  draw_circle(px, py, int16_t(radius));
  set_colour(saved);
}

// Replaces the view's logical rectangle with -1 to 2 on both axes, so the crossed diagonals of the
// unit square fill the middle third. The earlier rectangle is not restored.
void draw_empty_cell(view_rec* v) {
  v->top = 2, v->left = -1, v->bottom = -1, v->right = 2;
  set_colour(32);
  clear_view(v);
  int16_t x0, y0, x1, y1;
  view_to_screen(v, 0, 1, &x0, &y0);
  view_to_screen(v, 1, 0, &x1, &y1);
  draw_line_by_mode(v->mode, x0, y0, x1, y1);
  view_to_screen(v, 0, 0, &x0, &y0);
  view_to_screen(v, 1, 1, &x1, &y1);
  draw_line_by_mode(v->mode, x0, y0, x1, y1);
  set_colour(23);
}

// Takes the logical rectangle from the diagram, even when position is null and nothing is drawn.
// The two flags are tested separately for each item, so geometry and annotations can be drawn
// together or in separate calls.
void draw_diagram(qc_diagram_rec* diagram, view_rec* v, int32_t flags) {
  v->top = diagram->top, v->left = diagram->left, v->bottom = diagram->bottom, v->right = diagram->right;
  if (diagram->position == nullptr) return;
  *diagram->position = diagram->first;
  for_each_diagram_item(diagram, [&](int32_t kind, const qc_stroke_rec& stroke, const qc_label_rec& label,
                                     const qc_point_rec& datum) {
    int16_t sx, sy, ex, ey;
    if (flags & QC_DRAW_GEOMETRY) {
      if (kind == QCD_STROKE && stroke.kind == 2) {
        draw_view_arc(v, &stroke);
      } else if (kind == QCD_STROKE) {
        view_to_screen(v, stroke.sx, stroke.sy, &sx, &sy);
        view_to_screen(v, stroke.ex, stroke.ey, &ex, &ey);
        draw_line_by_mode(v->mode, sx, sy, ex, ey);
      } else if (kind == QCD_ZIGZAG) {
        view_to_screen(v, stroke.sx, stroke.sy, &sx, &sy);
        view_to_screen(v, stroke.ex, stroke.ey, &ex, &ey);
        draw_zigzag_line(v, sx, sy, ex, ey);
      } else if (kind == QCD_CIRCLE) {
        draw_view_circle(v, stroke.cx, stroke.cy, stroke.radius);
      }
    }
    if (flags & QC_DRAW_ANNOTATIONS) {
      if (kind == QCD_LABEL) {
        draw_view_text(v, label.x, label.y, label.text);
      } else if (kind == QCD_DATUM) {
        view_to_screen(v, datum.x, datum.y, &sx, &sy);
        draw_datum_symbol(v, sx, sy);
      } else if (kind == QCD_ARROW) {
        view_to_screen(v, stroke.sx, stroke.sy, &sx, &sy);
        view_to_screen(v, stroke.ex, stroke.ey, &ex, &ey);
        draw_arrow(v, sx, sy, ex, ey);
      }
    }
  });
}
