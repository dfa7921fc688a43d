// The line-drawn pictures: exact primitives (zig-zag, frames, work-zero
// marker, arrows, quarter arcs, small digits, dashed lines) and the fixed
// pictures as polylines relative to their anchor. Runs on the CNC thread.
#include "conversational/pictures.h"

#include <initializer_list>

#include "conversational/diagrams.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"

namespace {

// Holds either an offset from a picture's anchor or, in the arc maps, a finished screen position.
// Y grows downwards, so negative offsets lie above the anchor.
struct pt {
  int16_t x, y;
};

constexpr int16_t COLOUR_0 = 7, COLOUR_1 = 23, COLOUR_2 = 39, COLOUR_3 = 55, COLOUR_4 = 71;

// Both ends are offsets from the same anchor (x, y), which is what lets a whole picture move by
// changing only the anchor.
void line(int16_t x, int16_t y, pt a, pt b) {
  draw_line(int16_t(x + a.x), int16_t(y + a.y), int16_t(x + b.x), int16_t(y + b.y));
}

// One draw_line per consecutive pair of points.
void poly(int16_t x, int16_t y, std::initializer_list<pt> points) {
  // N points give N - 1 strokes, and a list of one or none draws nothing. The outline is not
  // closed by itself: a closed shape has to repeat its first point at the end.
  const pt* p = points.begin();
  for (size_t i = 1; i < points.size(); ++i) line(x, y, p[i - 1], p[i]);
}

// The turning tools' placement: tip above the anchor (bit clear) or at it (bit set).
bool tools_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

// A picture that restores the caller's colour when it ends.
struct colour_keeper {
  // The colour is captured when the object is created, so it must be declared before the picture's
  // first set_colour. It also has to be a named local, since a temporary would restore the colour
  // at once. Keepers nest: a picture called from another hands back the colour that was current at
  // the call.
  int16_t kept = get_colour();
  ~colour_keeper() { set_colour(kept); }
};

// Quarter arcs: 10 points of radius 20 and 16 of radius 30 from the top of the arc.
constexpr pt arc20[] = {{0, 20}, {3, 20}, {7, 19}, {10, 18}, {13, 16}, {16, 13}, {18, 10}, {19, 7}, {20, 3}, {20, 0}};
// The points count x to the right and y away from the centre, so the table runs from straight
// above the centre to its right. The maps below flip the signs to obtain the other quarters.
constexpr pt arc30[] = {{0, 30},  {4, 30},  {8, 29},  {11, 28}, {13, 27}, {15, 26}, {18, 24}, {21, 22},
                        {22, 21}, {25, 18}, {26, 15}, {27, 13}, {28, 11}, {29, 8},  {30, 4},  {30, 0}};

// The map must return absolute screen positions, as nothing is added afterwards. N comes from the
// array type, so the argument has to be a real array; 10 points give 9 strokes.
template <size_t N, typename F>
void arc_through(const pt (&q)[N], F map) {
  for (size_t i = 1; i < N; ++i) {
    const pt a = map(q[i - 1]), b = map(q[i]);
    draw_line(a.x, a.y, b.x, b.y);
  }
}

}  // namespace

// --- primitives ---

int16_t draw_thread_zigzag(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  // Widened to 32 bits so that the products with i + 1 below cannot overflow.
  const int32_t dx = x1 - x0, dy = y1 - y0;
  // The deflection is a twenty-fourth of the signed larger difference. From (70, 60) to (70, 95),
  // dx is 0 and dy is 35, so e is 1.
  int32_t e = (dx > dy ? dx : dy) / 24;
  // Short runs divide to 0, which would flatten the zig-zag into a straight line, so at least one
  // pixel is kept. A run of 15 by 5 gives 15 / 24 = 0 and therefore e = 1.
  if (e == 0) e = dx < 0 ? -1 : 1;
  for (int32_t i = 0; i < 6; ++i) {
    // Each sixth is computed from the start point instead of being accumulated, so rounding does
    // not build up and the last one ends exactly on (x1, y1). In the 35-pixel example the first
    // sixth passes (70, 60), (71, 61), (69, 64) and (70, 65).
    const int32_t ax = x0 + dx * i / 6, ay = y0 + dy * i / 6;
    const int32_t bx = x0 + dx * (i + 1) / 6, by = y0 + dy * (i + 1) / 6;
    draw_line(int16_t(ax), int16_t(ay), int16_t(ax + e), int16_t(ay + e));
    draw_line(int16_t(ax + e), int16_t(ay + e), int16_t(bx - e), int16_t(by - e));
    draw_line(int16_t(bx - e), int16_t(by - e), int16_t(bx), int16_t(by));
  }
  return 6;
}

// Works in text cells of 8 by 14 pixels. The top edge is drawn in two parts, leaving a gap of 8n +
// 8 pixels for a title of n cells. A null title counts as zero cells and prints as an empty
// string.
void draw_cell_frame(int16_t col0, int16_t row0, int16_t col1, int16_t row1, const char* title, int16_t fill) {
  const int16_t n = int16_t(title ? get_text_cells(title) : 0);
  // For columns 5 to 15 and rows 17 to 18 this gives left 39, right 128, top 238 and bottom 262.
  const int16_t l = int16_t(8 * col0 - 1), r = int16_t(8 * col1 + 8), t = int16_t(14 * row0),
                b = int16_t(14 * row1 + 10);
  draw_line(int16_t(8 * col0 + 4), t, l, t);
  draw_line(l, t, l, b);
  draw_line(l, b, r, b);
  draw_line(r, t, r, b);
  draw_line(r, t, int16_t(8 * (col0 + n) + 12), t);
  goto_text_cell(int16_t(col0 + 2), row0);
  put_text(title ? title : "");
  // The filling starts below the title's row and stops one pixel short of the bottom edge: with
  // rows 17 and 18 it covers y from 255 to 261.
  if (fill > 0)
    for (int16_t y = int16_t(14 * row0 + 17); y < b; ++y) draw_line(int16_t(8 * col0 + 4), y, int16_t(8 * col1 + 4), y);
}

// Takes pixels instead of cells. The top edge lies 7 pixels below y0, half a text row, so it meets
// the title at mid-height; the right and bottom edges lie 8 and 6 pixels outside x1 and y1.
void draw_pixel_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, const char* title) {
  const int16_t n = int16_t(title ? get_text_cells(title) : 0);
  const int16_t ty = int16_t(y0 + 7);
  draw_line(x0, ty, int16_t(x0 + 4), ty);
  draw_line(int16_t(x0 + 8 * n + 12), ty, int16_t(x1 + 8), ty);
  draw_line(int16_t(x1 + 8), ty, int16_t(x1 + 8), int16_t(y1 + 6));
  draw_line(int16_t(x1 + 8), int16_t(y1 + 6), x0, int16_t(y1 + 6));
  draw_line(x0, int16_t(y1 + 6), x0, ty);
  // Whole-number division snaps the title to a text cell, while the gap follows x0 exactly. The
  // two line up best when x0 is a multiple of 8 and y0 of 14: x0 = 40 and x0 = 43 both give column
  // 6.
  goto_text_cell(int16_t(x0 / 8 + 1), int16_t(y0 / 14));
  put_text(title ? title : "");
}

// Goes over the lines with draw_and_toggle_line and blanks the title cell by cell. The title must
// be as long as the one on the screen, because its length sets both the gap and the number of
// blanked cells; a null title blanks none.
void erase_cell_frame_outline(int16_t col0, int16_t row0, int16_t col1, int16_t row1, const char* title,
                              int16_t fill) {
  const int16_t n = int16_t(title ? get_text_cells(title) : 0);
  const int16_t x = int16_t(8 * col0), t = int16_t(14 * row0 + 7), b = int16_t(14 * row1 + 14),
                r = int16_t(8 * col1 + 8);
  draw_and_toggle_line(int16_t(x + 4), t, x, t);
  draw_and_toggle_line(x, t, x, b);
  draw_and_toggle_line(x, b, r, b);
  draw_and_toggle_line(r, t, r, b);
  draw_and_toggle_line(r, t, int16_t(x + 8 * n + 12), t);
  for (int16_t c = 1; c <= n; ++c) {
    goto_text_cell(int16_t(col0 + c), row0);
    put_blank_cell();
  }
  if (fill > 0)
    for (int16_t y = int16_t(14 * row0 + 17); y <= 14 * row1 + 9; ++y)
      draw_and_toggle_line(int16_t(x + 4), y, int16_t(8 * col1 + 4), y);
}

// The signs of sx and sy choose where the zero symbol goes around the rectangle: negative sx is to
// the right, positive to the left, negative sy above, positive below, and 0 the middle of that
// direction. Mode 0 adds a centre cross, mode 1 adds corner ticks, and other modes draw the symbol
// alone.
void draw_part_zero_marker(int16_t sx, int16_t sy, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t mode) {
  const int16_t cx = int16_t(x0 + (x1 - x0) / 2), cy = int16_t(y0 + (y1 - y0) / 2);
  if (mode == 0) {
    const int16_t kept = get_colour();
    set_colour(COLOUR_3);
    draw_line(int16_t(cx - 5), cy, int16_t(cx + 5), cy);
    draw_line(cx, int16_t(cy - 5), cx, int16_t(cy + 5));
    set_colour(kept);
  }
  // The symbol sits 5 pixels outside the chosen edge. For the rectangle (100, 100) to (200, 160),
  // sx = -1 and sy = 0 put it at (205, 130), while sx = sy = -1 put it at (205, 95).
  const int16_t zx = sx < 0 ? int16_t(x1 + 5) : sx > 0 ? int16_t(x0 - 5) : cx;
  const int16_t zy = sy < 0 ? int16_t(y0 - 5) : sy > 0 ? int16_t(y1 + 5) : cy;
  draw_zero_symbol(zx, zy);
  if (mode != 1) return;
  auto tick = [&](int16_t corner) { draw_corner_tick(x0, y0, x1, y1, corner); };
  // The ticks mark the corners on the symbol's side. With sx = -1, sy = 0 satisfies both tests and
  // marks both right corners, while sy = -1 leaves only the upper one.
  if (sx < 0) {
    if (sy <= 0) tick(1);
    if (sy >= 0) tick(2);
  } else if (sx > 0) {
    if (sy <= 0) tick(3);
    if (sy >= 0) tick(4);
  } else if (sy < 0) {
    tick(3);
    tick(1);
  } else if (sy > 0) {
    tick(4);
    tick(2);
  } else {
    // Both signs are 0 here, so the symbol is in the centre and no side is preferred: all four
    // corners are marked.
    tick(4);
    tick(2);
    tick(3);
    tick(1);
  }
}

// Corners 1 and 2 are the upper and lower right, 3 and 4 the upper and lower left. Another number
// draws nothing.
void draw_corner_tick(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t corner) {
  if (corner < 1 || corner > 4) return;
  const bool right = corner <= 2, top = corner == 1 || corner == 3;
  // a: the bracket's inner corner; s: the direction into the rectangle
  const int16_t sxn = right ? -1 : 1, syn = top ? 1 : -1;
  const int16_t bx = right ? x1 : x0, by = top ? y0 : y1;
  // X and Y turn a distance from the corner into a screen position, always measured into the
  // rectangle, so one set of strokes serves all four corners. For corner 1 of (100, 100) to (200,
  // 160), X(20) is 180 and Y(10) is 110.
  auto X = [&](int16_t d) { return int16_t(bx + sxn * d); };
  auto Y = [&](int16_t d) { return int16_t(by + syn * d); };
  draw_line(X(30), Y(10), X(20), Y(10));
  draw_line(X(20), Y(10), X(20), Y(20));
  // Repeats the bracket one pixel nearer to the rectangle's edges, which makes its arms two pixels
  // thick.
  draw_line(X(30), Y(9), X(20), Y(9));
  draw_line(X(19), Y(10), X(19), Y(20));
}

// A circle with a cross, with the lower left and upper right quarters filled by vertical strokes.
void draw_zero_symbol(int16_t x, int16_t y) {
  draw_circle(x, y, 6);
  draw_line(int16_t(x - 5), y, int16_t(x + 5), y);
  draw_line(x, int16_t(y - 5), x, int16_t(y + 5));
  for (int16_t k = 1; k <= 3; ++k) draw_line(int16_t(x - k), y, int16_t(x - k), int16_t(y + 5));
  // The fourth column is one pixel shorter so that it stays inside the radius of 6: (4, 4) is
  // about 5.7 from the centre, while (4, 5) would be about 6.4.
  draw_line(int16_t(x - 4), y, int16_t(x - 4), int16_t(y + 4));
  for (int16_t k = 1; k <= 3; ++k) draw_line(int16_t(x + k), y, int16_t(x + k), int16_t(y - 5));
  draw_line(int16_t(x + 4), y, int16_t(x + 4), int16_t(y - 4));
}

namespace {
using line_fn = void (*)(int16_t, int16_t, int16_t, int16_t);
// All three strokes start at the tip, so (x, y) is the point the arrow points to. The line
// function is a parameter so that drawing and erasing share the same geometry.
void arrow(line_fn f, int16_t x, int16_t y, pt shaft, pt barb1, pt barb2) {
  f(x, y, int16_t(x + shaft.x), int16_t(y + shaft.y));
  f(x, y, int16_t(x + barb1.x), int16_t(y + barb1.y));
  f(x, y, int16_t(x + barb2.x), int16_t(y + barb2.y));
}
}  // namespace

// The shaft and barbs extend away from the direction of pointing: a tip at (100, 50) has its shaft
// up to (100, 35) and its barbs at (95, 45) and (105, 45).
void draw_arrow_down(int16_t x, int16_t y) { arrow(draw_line, x, y, {0, -15}, {-5, -5}, {5, -5}); }
void draw_arrow_up(int16_t x, int16_t y) { arrow(draw_line, x, y, {0, 15}, {-5, 5}, {5, 5}); }
void draw_arrow_right(int16_t x, int16_t y) { arrow(draw_line, x, y, {-15, 0}, {-5, -5}, {-5, 5}); }
void draw_arrow_left(int16_t x, int16_t y) { arrow(draw_line, x, y, {15, 0}, {5, -5}, {5, 5}); }
// The erasing versions need the same tip position as the matching draw call, and their offsets
// must stay equal to those above, or the strokes will not coincide.
void erase_arrow_down(int16_t x, int16_t y) { arrow(draw_and_toggle_line, x, y, {0, -15}, {-5, -5}, {5, -5}); }
void erase_arrow_up(int16_t x, int16_t y) { arrow(draw_and_toggle_line, x, y, {0, 15}, {-5, 5}, {5, 5}); }
void erase_arrow_right(int16_t x, int16_t y) { arrow(draw_and_toggle_line, x, y, {-15, 0}, {-5, -5}, {-5, 5}); }
void erase_arrow_left(int16_t x, int16_t y) { arrow(draw_and_toggle_line, x, y, {15, 0}, {5, -5}, {5, 5}); }

// The anchor is the centre of the circle: the arc runs from 20 pixels above it to 20 pixels to its
// right.
void draw_arc_top_right(int16_t x, int16_t y) {
  arc_through(arc20, [&](pt q) { return pt{int16_t(x + q.x), int16_t(y - q.y)}; });
}
void draw_arc_bottom_right(int16_t x, int16_t y) {
  arc_through(arc20, [&](pt q) { return pt{int16_t(x + q.x), int16_t(y + q.y)}; });
}
// Here the anchor is the upper left corner of the arc's 20 by 20 square, not the centre, which
// lies at (x + 20, y + 20). The arc runs from (x + 20, y) to (x, y + 20).
void draw_arc_top_left(int16_t x, int16_t y) {
  arc_through(arc20, [&](pt q) { return pt{int16_t(x + 20 - q.x), int16_t(y + 20 - q.y)}; });
}
// The anchor is the lower left corner of the square, with the centre at (x + 20, y - 20).
void draw_arc_bottom_left(int16_t x, int16_t y) {
  pt reversed[10];
  // Reversing the table changes only the direction of drawing: the arc starts at the left end (x,
  // y - 20) and finishes at the bottom (x + 20, y).
  for (int i = 0; i < 10; ++i) reversed[i] = arc20[9 - i];
  arc_through(reversed, [&](pt q) { return pt{int16_t(x + 20 - q.x), int16_t(y + q.y - 20)}; });
}
// The radius 30 arcs are anchored at their centre, like the radius 20 arcs on the right side, and
// take 15 strokes.
void draw_arc30_top_right(int16_t x, int16_t y) {
  arc_through(arc30, [&](pt q) { return pt{int16_t(x + q.x), int16_t(y - q.y)}; });
}
void draw_arc30_bottom_right(int16_t x, int16_t y) {
  arc_through(arc30, [&](pt q) { return pt{int16_t(x + q.x), int16_t(y + q.y)}; });
}

// Draws a digit 4 pixels wide and 5 high, with (x, y) as its upper left pixel. Each digit is a set
// of bits and each bit names one stroke, so digits share their strokes.
void draw_small_digit(int16_t x, int16_t y, int16_t digit) {
  enum : uint16_t {
    TOP = 1, MIDDLE = 2, BOTTOM = 4, LEFT = 8, UPPER_LEFT = 16, LOWER_LEFT = 32, RIGHT = 64, UPPER_RIGHT = 128,
    LOWER_RIGHT = 256, ONE = 512, THREE_MIDDLE = 1024
  };
  // Digit 2, for example, takes the top, the upper right side, the middle, the lower left side and
  // the bottom. Digits 1 and 3 have strokes of their own: a vertical at x = 2 and a middle bar
  // that starts at x = 1.
  static constexpr uint16_t digits[10] = {
      TOP | BOTTOM | RIGHT | LEFT,                      // 0
      ONE,                                              // 1
      TOP | MIDDLE | BOTTOM | UPPER_RIGHT | LOWER_LEFT, // 2
      TOP | THREE_MIDDLE | BOTTOM | RIGHT,              // 3
      UPPER_LEFT | RIGHT | MIDDLE,                      // 4
      TOP | MIDDLE | BOTTOM | UPPER_LEFT | LOWER_RIGHT, // 5
      TOP | MIDDLE | BOTTOM | LEFT | LOWER_RIGHT,       // 6
      TOP | RIGHT,                                      // 7
      TOP | MIDDLE | BOTTOM | LEFT | RIGHT,             // 8
      TOP | MIDDLE | BOTTOM | UPPER_LEFT | RIGHT,       // 9
  };
  // Each bit used in the digit table needs an entry here, otherwise its stroke would be missing
  // without any error. The order affects only the order of drawing.
  static constexpr struct {
    uint16_t bit;
    pt a, b;
  } strokes[] = {{TOP, {0, 0}, {3, 0}},        {ONE, {2, 0}, {2, 4}},         {MIDDLE, {0, 2}, {3, 2}},
                 {THREE_MIDDLE, {1, 2}, {3, 2}}, {BOTTOM, {0, 4}, {3, 4}},      {LEFT, {0, 0}, {0, 4}},
                 {UPPER_LEFT, {0, 0}, {0, 2}}, {LOWER_LEFT, {0, 2}, {0, 4}},  {RIGHT, {3, 0}, {3, 4}},
                 {UPPER_RIGHT, {3, 0}, {3, 2}}, {LOWER_RIGHT, {3, 2}, {3, 4}}};
  // The value indexes the table, so anything outside 0 to 9 has to leave before the loop.
  if (digit < 0 || digit > 9) return;
  for (const auto& s : strokes)
    if (digits[digit] & s.bit) line(x, y, s.a, s.b);
}

// Dashes start at screen positions divisible by 8, not at x0, so separate pieces on one line keep
// a common pattern. From 5 to 30 they start at 8, 16 and 24. A dash begun just before x1 is drawn
// whole and can reach up to 2 pixels past it.
void draw_dashed_hline(int16_t x0, int16_t x1, int16_t y) {
  // A 32-bit counter keeps the loop finite even when x1 is the largest 16-bit value.
  for (int32_t x = x0; x < x1; ++x)
    if (x % 8 == 0) draw_line(int16_t(x), y, int16_t(x + 3), y);
}

// The same rule in the vertical: the pattern is tied to screen rows divisible by 8, and y0 >= y1
// draws nothing.
void draw_dashed_vline(int16_t y0, int16_t y1, int16_t x) {
  for (int32_t y = y0; y < y1; ++y)
    if (y % 8 == 0) draw_line(x, int16_t(y), x, int16_t(y + 3));
}

// --- turning tools and the chuck ---

void draw_od_tool_picture(int16_t x, int16_t y) {
  // The tool pictures use no colour_keeper: whatever colour the caller had, COLOUR_1 is current
  // when they return. The cutting part is drawn in COLOUR_4 and the holder in COLOUR_0.
  set_colour(COLOUR_4);
  // The switch bit is read at each drawing, so a change takes effect with the next picture. With
  // the anchor at (100, 200) the tip is at (100, 140) when the bit is clear and at (100, 200) when
  // it is set.
  if (!tools_below()) {
    poly(x, y, {{0, -60}, {5, -75}, {20, -80}, {15, -65}, {0, -60}});
    set_colour(COLOUR_0);
    poly(x, y, {{5, -75}, {5, -89}});
    poly(x, y, {{30, -65}, {30, -89}});
    poly(x, y, {{15, -65}, {30, -65}});
  } else {
    poly(x, y, {{0, 0}, {15, 5}, {20, 20}, {5, 15}, {0, 0}});
    set_colour(COLOUR_0);
    poly(x, y, {{15, 5}, {30, 5}, {30, 35}});
    poly(x, y, {{5, 15}, {5, 35}});
  }
  set_colour(COLOUR_1);
}

void draw_id_tool_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_4);
  // With the bit clear the tip is 20 pixels above the anchor, not 60 as in the outside tool. The
  // holder leaves to the right, where the outside tool's holder runs vertically.
  if (!tools_below()) {
    poly(x, y, {{0, -20}, {15, -15}, {20, 0}, {5, -5}, {0, -20}});
    set_colour(COLOUR_0);
    poly(x, y, {{5, -5}, {5, 5}, {35, 5}});
    poly(x, y, {{15, -15}, {35, -15}});
  } else {
    poly(x, y, {{0, 0}, {5, -15}, {20, -20}, {15, -5}, {0, 0}});
    set_colour(COLOUR_0);
    poly(x, y, {{5, -15}, {5, -25}, {35, -25}});
    poly(x, y, {{15, -5}, {35, -5}});
  }
  set_colour(COLOUR_1);
}

void draw_od_thread_tool_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_4);
  // The two outlines are mirror images: a depth d below the anchor in the second becomes -40 - d
  // in the first, so 10 becomes -50. A change to one has to be mirrored in the other.
  if (!tools_below())
    poly(x, y, {{0, -40}, {10, -50}, {10, -60}, {-10, -60}, {-10, -50}, {0, -40}});
  else
    poly(x, y, {{0, 0}, {10, 10}, {10, 20}, {-10, 20}, {-10, 10}, {0, 0}});
  set_colour(COLOUR_1);
}

void draw_id_thread_tool_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_4);
  // Mirrored about the same -40 line as the outside thread tool, but with the body on the other
  // side of the tip: below it when the bit is clear, above it when set.
  if (!tools_below())
    poly(x, y, {{0, -40}, {10, -30}, {10, -20}, {-10, -20}, {-10, -30}, {0, -40}});
  else
    poly(x, y, {{0, 0}, {10, -10}, {10, -20}, {-10, -20}, {-10, -10}, {0, 0}});
  set_colour(COLOUR_1);
}

void draw_od_groove_tool_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_4);
  // The cutting block is 10 wide and 20 high, with its edge at -60 or 0. The holder's strokes
  // mirror each other, except that the upper ones stop at -89, the highest point the outside tools
  // reach.
  if (!tools_below()) {
    poly(x, y, {{0, -60}, {10, -60}, {10, -80}, {0, -80}, {0, -60}});
    set_colour(COLOUR_0);
    poly(x, y, {{10, -70}, {25, -70}, {25, -89}});
    poly(x, y, {{0, -80}, {0, -89}});
    poly(x, y, {{15, -70}, {15, -85}, {0, -85}});
  } else {
    poly(x, y, {{0, 0}, {10, 0}, {10, 20}, {0, 20}, {0, 0}});
    set_colour(COLOUR_0);
    poly(x, y, {{10, 10}, {25, 10}, {25, 30}});
    poly(x, y, {{0, 20}, {0, 30}});
    poly(x, y, {{15, 10}, {15, 25}, {0, 25}});
  }
  set_colour(COLOUR_1);
}

void draw_id_groove_tool_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_4);
  // The cutting block is the same for both settings and is therefore drawn before the test; only
  // the holder moves, passing below the block when the bit is clear and above it when set.
  poly(x, y, {{0, 0}, {10, 0}, {10, -20}, {0, -20}, {0, 0}});
  set_colour(COLOUR_0);
  if (!tools_below()) {
    poly(x, y, {{0, 0}, {0, 15}, {30, 15}});
    poly(x, y, {{10, -10}, {30, -10}});
    poly(x, y, {{0, 5}, {15, 5}, {15, -10}});
  } else {
    poly(x, y, {{0, -20}, {0, -35}, {30, -35}});
    poly(x, y, {{10, -10}, {30, -10}});
    poly(x, y, {{0, -25}, {15, -25}, {15, -10}});
  }
  set_colour(COLOUR_1);
}

void draw_part_off_tool_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_4);
  // The holder starts one pixel beyond the block, at -81 against -80 or 21 against 20, so its
  // colour does not overwrite the block's edge.
  if (!tools_below()) {
    poly(x, y, {{0, -60}, {10, -60}, {10, -80}, {0, -80}, {0, -60}});
    set_colour(COLOUR_0);
    poly(x, y, {{0, -81}, {10, -81}, {10, -89}});
    poly(x, y, {{0, -81}, {0, -89}});
  } else {
    poly(x, y, {{0, 0}, {10, 0}, {10, 20}, {0, 20}, {0, 0}});
    set_colour(COLOUR_0);
    poly(x, y, {{0, 21}, {10, 21}, {10, 30}});
    poly(x, y, {{0, 21}, {0, 30}});
  }
  set_colour(COLOUR_1);
}

// The anchor is the tip, which points left; the body extends 62 pixels to the right and 12 to
// either side. This picture does not consult the switch bit, so its placement is the same for both
// settings.
void draw_lathe_drill_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_4);
  poly(x, y, {{0, 0}, {6, -12}, {36, 12}});
  poly(x, y, {{13, -6}, {24, -12}, {54, 12}});
  poly(x, y, {{24, -12}, {42, -12}, {57, 0}});
  poly(x, y, {{48, -8}, {54, -12}, {62, -12}});
  poly(x, y, {{0, 0}, {6, 12}, {12, 8}});
  poly(x, y, {{0, 0}, {18, 12}, {36, 12}, {47, 6}});
  poly(x, y, {{54, 12}, {62, 12}});
  set_colour(COLOUR_1);
}

void draw_chuck_with_stock(int16_t x, int16_t y) {
  // Restores the caller's colour, unlike the tool pictures above.
  colour_keeper keep;
  set_colour(COLOUR_1);
  poly(x, y, {{21, 30}, {21, 90}});
  poly(x, y, {{21, 30}, {100, 30}});
  poly(x, y, {{21, 90}, {100, 90}});
  set_colour(COLOUR_0);
  // The chuck's lines lie one pixel outside the stock, at x = 20 against 21 and at y = 29 and 91
  // against 30 and 90, so the two colours do not overwrite each other.
  poly(x, y, {{20, 1}, {20, 120}});
  poly(x, y, {{20, 10}, {50, 10}, {60, 20}, {60, 29}});
  poly(x, y, {{20, 29}, {60, 29}});
  poly(x, y, {{20, 91}, {60, 91}, {60, 100}, {50, 110}, {20, 110}});
}

// --- mill tools, probes and parts ---

void draw_drill_sketch(int16_t x, int16_t y) {
  // This and the next four sketches set no colour: they are drawn in whatever colour is current,
  // so the caller chooses it beforehand. The strokes lie 45 to 80 right of the anchor and 0 to 85
  // below it.
  poly(x, y, {{45, 75}, {60, 85}, {65, 85}, {80, 75}});
  poly(x, y, {{45, 75}, {55, 75}, {80, 75}, {73, 55}});
  poly(x, y, {{55, 75}, {80, 45}});
  poly(x, y, {{45, 70}, {45, 75}});
  poly(x, y, {{45, 70}, {80, 25}, {80, 45}});
  poly(x, y, {{80, 25}, {73, 10}});
  poly(x, y, {{45, 40}, {80, 0}});
  poly(x, y, {{45, 15}, {60, 0}});
  poly(x, y, {{47, 0}, {51, 10}});
  poly(x, y, {{45, 15}, {45, 40}, {52, 60}});
  poly(x, y, {{55, 75}, {60, 85}});
}

void draw_end_mill_sketch(int16_t x, int16_t y) {
  poly(x, y, {{35, 85}, {90, 85}, {85, 65}});
  poly(x, y, {{70, 85}, {90, 60}});
  poly(x, y, {{65, 85}, {90, 55}});
  poly(x, y, {{40, 85}, {90, 25}});
  poly(x, y, {{35, 85}, {90, 20}});
  poly(x, y, {{35, 55}, {40, 80}});
  poly(x, y, {{85, 30}, {90, 55}});
  poly(x, y, {{86, 0}, {90, 20}});
  poly(x, y, {{35, 55}, {80, 0}});
  poly(x, y, {{35, 50}, {75, 0}});
  poly(x, y, {{35, 10}, {40, 45}});
  poly(x, y, {{35, 10}, {45, 0}});
  poly(x, y, {{35, 5}, {40, 0}});
  // The short strokes from here on close the 5-pixel gaps between neighbouring diagonals: this one
  // joins the ends at (90, 20) and (90, 25) of the two long lines drawn above.
  poly(x, y, {{90, 20}, {90, 25}});
  poly(x, y, {{90, 55}, {90, 60}});
  poly(x, y, {{35, 5}, {35, 10}});
  poly(x, y, {{35, 50}, {35, 55}});
}

void draw_center_drill_sketch(int16_t x, int16_t y) {
  // The point is at (65, 82). Above it a narrow part, 55 to 75 wide, widens between y = 50 and y =
  // 35 to the body from 45 to 85.
  poly(x, y, {{55, 75}, {65, 82}, {75, 75}});
  poly(x, y, {{65, 75}, {75, 75}});
  poly(x, y, {{55, 50}, {55, 75}});
  poly(x, y, {{65, 50}, {65, 82}});
  poly(x, y, {{75, 50}, {75, 75}});
  poly(x, y, {{65, 50}, {75, 50}});
  poly(x, y, {{45, 35}, {55, 50}});
  poly(x, y, {{50, 35}, {55, 50}});
  poly(x, y, {{70, 20}, {55, 50}});
  poly(x, y, {{70, 20}, {65, 50}});
  poly(x, y, {{85, 35}, {75, 50}});
  poly(x, y, {{68, 35}, {85, 35}});
  poly(x, y, {{45, 0}, {45, 35}});
  poly(x, y, {{50, 30}, {50, 35}});
  poly(x, y, {{60, 15}, {50, 30}});
  poly(x, y, {{85, 0}, {85, 35}});
  poly(x, y, {{60, 15}, {65, 15}, {70, 20}});
  poly(x, y, {{45, 35}, {50, 35}});
}

void draw_shell_mill_sketch(int16_t x, int16_t y) {
  // The shank stands between x = 35 and x = 90 down to y = 45, where the wider body begins; the
  // blocks along the lower edge reach down to y = 85.
  poly(x, y, {{35, 0}, {35, 45}});
  poly(x, y, {{30, 45}, {95, 45}});
  poly(x, y, {{30, 45}, {30, 55}, {25, 55}, {20, 60}, {20, 80}});
  poly(x, y, {{15, 70}, {20, 70}});
  poly(x, y, {{15, 70}, {15, 85}, {25, 85}});
  poly(x, y, {{20, 80}, {35, 80}});
  poly(x, y, {{35, 70}, {35, 85}});
  poly(x, y, {{35, 70}, {40, 70}, {40, 80}, {60, 80}});
  poly(x, y, {{25, 80}, {25, 85}});
  poly(x, y, {{35, 85}, {45, 85}});
  poly(x, y, {{45, 80}, {45, 85}});
  poly(x, y, {{60, 70}, {60, 85}});
  poly(x, y, {{60, 70}, {65, 70}, {65, 85}});
  poly(x, y, {{60, 85}, {65, 85}});
  poly(x, y, {{65, 80}, {85, 80}});
  poly(x, y, {{80, 80}, {80, 85}, {90, 85}});
  poly(x, y, {{90, 70}, {90, 85}});
  poly(x, y, {{85, 70}, {85, 80}});
  poly(x, y, {{85, 70}, {90, 70}});
  poly(x, y, {{90, 80}, {105, 80}});
  poly(x, y, {{100, 80}, {100, 85}, {110, 85}});
  poly(x, y, {{110, 70}, {110, 85}});
  poly(x, y, {{105, 60}, {105, 80}});
  poly(x, y, {{105, 70}, {110, 70}});
  poly(x, y, {{100, 55}, {105, 60}});
  poly(x, y, {{95, 55}, {100, 55}});
  poly(x, y, {{95, 45}, {95, 55}});
  poly(x, y, {{90, 0}, {90, 45}});
}

void draw_tap_sketch(int16_t x, int16_t y) {
  // the thread teeth down the left side, across the bottom and up the right
  pt outline[36];
  // The first 18 points go down the left side in steps of 5, with x alternating between 45 and 50,
  // and end at (50, 85).
  for (int16_t i = 0; i < 18; ++i) outline[i] = {int16_t(i % 2 ? 50 : 45), int16_t(5 * i)};
  // Point 18 carries the outline across the bottom to (75, 85).
  outline[18] = {75, 85};
  // The last 17 points climb the right side from (80, 80) to (80, 0). The counts must add up to
  // the array's size, 18 + 1 + 17 = 36, because the next loop reads each element.
  for (int16_t i = 0; i < 17; ++i) outline[19 + i] = {int16_t(i % 2 ? 75 : 80), int16_t(80 - 5 * i)};
  for (int i = 1; i < 36; ++i) line(x, y, outline[i - 1], outline[i]);
  for (int16_t k = 1; k <= 16; ++k) line(x, y, {55, int16_t(5 * k)}, {70, int16_t(5 * k)});
  line(x, y, {55, 0}, {55, 85});
  line(x, y, {70, 0}, {70, 85});
}

void draw_tool_setter(int16_t x, int16_t y) {
  poly(x, y, {{10, 10}, {40, 10}, {40, 20}});
  poly(x, y, {{0, 20}, {10, 10}});
  poly(x, y, {{0, 20}, {30, 20}, {40, 10}});
  poly(x, y, {{0, 20}, {0, 30}, {30, 30}});
  poly(x, y, {{30, 20}, {30, 30}, {40, 20}});
  poly(x, y, {{15, 30}, {15, 60}});
  poly(x, y, {{25, 30}, {25, 60}});
}

// The anchor is not the ball's centre, which lies 10 to the right and 40 below: to centre the ball
// on a point, pass x - 10 and y - 40. The ball's top, at y + 34, overlaps the ends of the two
// shaft lines.
void draw_probe_stylus(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_0);
  poly(x, y, {{7, 0}, {7, 35}});
  poly(x, y, {{13, 0}, {13, 35}});
  set_colour(COLOUR_4);
  draw_circle(int16_t(x + 10), int16_t(y + 40), 6);
}

void draw_probe_touch_picture(int16_t x, int16_t y) {
  colour_keeper keep;
  // Puts the ball's centre at (x + 145, y + 40), so its lower edge stays 24 pixels above the
  // part's top at y + 70.
  draw_probe_stylus(int16_t(x + 135), y);
  draw_arrow_down(int16_t(x + 143), int16_t(y + 70));
  set_colour(COLOUR_4);
  poly(x, y, {{143, 48}, {143, 70}});
  draw_arrow_up(int16_t(x + 153), int16_t(y + 50));
  set_colour(COLOUR_1);
  poly(x, y, {{100, 70}, {199, 70}, {199, 122}, {100, 122}, {100, 70}});
}

void draw_probe_web_picture(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_1);
  poly(x, y, {{40, 95}, {80, 95}, {80, 80}, {120, 80}, {120, 95}, {160, 95}, {160, 110}, {40, 110}, {40, 95}});
  poly(x, y, {{40, 110}, {20, 50}});
  poly(x, y, {{40, 95}, {20, 35}});
  poly(x, y, {{20, 50}, {20, 35}});
  poly(x, y, {{80, 95}, {60, 35}});
  poly(x, y, {{20, 35}, {60, 35}});
  poly(x, y, {{80, 80}, {60, 20}});
  poly(x, y, {{120, 80}, {100, 20}});
  // The rear edge is drawn in two pieces, stopping at 84 and starting again at 90, to leave room
  // for the shaft drawn later between these positions. Moving the shaft means moving this gap as
  // well.
  poly(x, y, {{84, 20}, {60, 20}});
  poly(x, y, {{100, 20}, {90, 20}});
  poly(x, y, {{60, 20}, {60, 35}});
  poly(x, y, {{160, 95}, {135, 35}, {105, 35}});
  set_colour(COLOUR_0);
  poly(x, y, {{84, 1}, {84, 45}});
  poly(x, y, {{90, 1}, {90, 45}, {84, 45}});
  set_colour(COLOUR_4);
  draw_circle(int16_t(x + 87), int16_t(y + 50), 6);
  // Each path leads away from the ball, down and back, ending in an arrowhead that points at the
  // raised middle: the tips are at x = 115 and x = 73.
  poly(x, y, {{100, 53}, {135, 53}, {135, 65}, {115, 65}, {120, 60}});
  poly(x, y, {{115, 65}, {120, 70}});
  poly(x, y, {{75, 53}, {50, 53}, {50, 65}, {73, 65}, {68, 60}});
  poly(x, y, {{73, 65}, {68, 70}});
}

void draw_probe_slot_picture(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_1);
  poly(x, y, {{40, 80}, {70, 80}, {70, 95}, {130, 95}, {130, 80}, {160, 80}, {160, 110}, {40, 110}, {40, 80}});
  poly(x, y, {{40, 110}, {20, 50}});
  poly(x, y, {{40, 80}, {20, 20}});
  poly(x, y, {{20, 50}, {20, 20}});
  poly(x, y, {{70, 80}, {45, 20}});
  poly(x, y, {{20, 20}, {45, 20}});
  poly(x, y, {{130, 95}, {105, 35}});
  poly(x, y, {{130, 80}, {105, 20}});
  // This edge and the next leave the 84 to 90 gap for the shaft, as in the web picture.
  poly(x, y, {{105, 35}, {90, 35}});
  poly(x, y, {{84, 35}, {50, 35}});
  poly(x, y, {{105, 20}, {105, 35}});
  poly(x, y, {{160, 80}, {135, 20}, {105, 20}});
  set_colour(COLOUR_0);
  poly(x, y, {{84, 1}, {84, 45}});
  poly(x, y, {{90, 1}, {90, 45}, {84, 45}});
  set_colour(COLOUR_4);
  draw_circle(int16_t(x + 87), int16_t(y + 50), 6);
  // Here the arrowheads point outwards, away from the ball at x = 87, with tips at 115 and 60.
  poly(x, y, {{100, 52}, {115, 52}, {110, 47}});
  poly(x, y, {{115, 52}, {110, 57}});
  poly(x, y, {{60, 52}, {75, 52}});
  poly(x, y, {{60, 52}, {65, 47}});
  poly(x, y, {{60, 52}, {65, 57}});
}

void draw_probe_step_picture(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_1);
  poly(x, y, {{20, 95}, {140, 95}, {140, 110}, {20, 110}, {20, 95}});
  poly(x, y, {{140, 95}, {150, 80}});
  poly(x, y, {{20, 95}, {30, 80}, {150, 80}});
  poly(x, y, {{30, 80}, {30, 60}, {150, 60}, {150, 80}});
  poly(x, y, {{150, 60}, {160, 45}});
  poly(x, y, {{30, 60}, {40, 45}, {160, 45}, {160, 65}, {170, 50}, {170, 65}, {140, 110}});
  poly(x, y, {{170, 50}, {160, 50}});
  set_colour(COLOUR_0);
  poly(x, y, {{85, 1}, {90, 1}, {90, 20}, {85, 20}, {85, 1}});
  set_colour(COLOUR_4);
  // The radius of 8 puts the ball's top at y + 20, exactly on the lower edge of the shaft.
  draw_circle(int16_t(x + 87), int16_t(y + 28), 8);
  draw_arrow_down(int16_t(x + 87), int16_t(y + 53));
}

void draw_probe_corner_picture_a(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_1);
  // The rear edge stops at 65 and resumes at 75, leaving space for the stylus, whose shaft lines
  // fall at 67 and 73.
  poly(x, y, {{0, 70}, {40, 10}, {65, 10}});
  poly(x, y, {{75, 10}, {140, 10}});
  poly(x, y, {{120, 40}, {140, 10}, {140, 30}});
  poly(x, y, {{120, 60}, {140, 30}});
  poly(x, y, {{120, 40}, {120, 60}});
  poly(x, y, {{70, 40}, {120, 40}});
  poly(x, y, {{50, 70}, {70, 40}, {70, 60}});
  poly(x, y, {{50, 90}, {70, 60}});
  poly(x, y, {{0, 70}, {50, 70}});
  poly(x, y, {{0, 90}, {50, 90}});
  poly(x, y, {{70, 60}, {120, 60}});
  poly(x, y, {{50, 70}, {50, 90}});
  poly(x, y, {{0, 70}, {0, 90}});
  poly(x, y, {{70, 60}, {85, 60}});
  // Raised by 10, the stylus starts above the anchor, so the picture needs 10 free pixels over y.
  // The ball is centred at (x + 70, y + 30).
  draw_probe_stylus(int16_t(x + 60), int16_t(y - 10));
}

void draw_probe_corner_picture_b(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_1);
  poly(x, y, {{40, 80}, {130, 80}, {130, 100}, {40, 100}, {40, 80}, {80, 50}});
  poly(x, y, {{130, 80}, {160, 50}});
  poly(x, y, {{80, 50}, {160, 50}, {160, 70}, {130, 100}});
  // The ball's centre lands at (x + 77, y + 40), just above the plate's rear left corner at (80,
  // 50).
  draw_probe_stylus(int16_t(x + 67), y);
  draw_arrow_right(int16_t(x + 68), int16_t(y + 55));
  draw_arrow_down(int16_t(x + 95), int16_t(y + 48));
}

// The anchor is (0, 0), so the points are screen coordinates and the picture cannot be moved by a
// caller. COLOUR_1 is left current.
void draw_fixed_outline_picture() {
  set_colour(COLOUR_0);
  poly(0, 0, {{302, 230}, {302, 350}});
  poly(0, 0, {{302, 240}, {472, 240}, {472, 278}});
  poly(0, 0, {{302, 340}, {472, 340}});
  poly(0, 0, {{472, 302}, {472, 340}});
  poly(0, 0, {{344, 290}, {350, 278}, {382, 278}});
  poly(0, 0, {{344, 290}, {350, 302}, {382, 302}});
  set_colour(COLOUR_1);
}

// --- pictures whose strokes are this program's own, within their extents ---

namespace {

// The two points may be any pair of opposite corners, as the other two are formed from their
// coordinates; repeating a closes the outline.
void box(int16_t x, int16_t y, pt a, pt b) { poly(x, y, {a, {b.x, a.y}, b, {a.x, b.y}, a}); }

// A plate seen from above at an angle: front face and the receding top edges.
void plate(int16_t x, int16_t y, int16_t left, int16_t right, int16_t front, int16_t bottom, int16_t depth) {
  // All receding edges go depth pixels right and the same amount up. With left 20, right 130,
  // front 90, bottom 110 and depth 20, the rear edge runs from (40, 70) to (150, 70) and the side
  // ends at (150, 90).
  box(x, y, {left, front}, {right, bottom});
  poly(x, y, {{left, front}, {int16_t(left + depth), int16_t(front - depth)},
              {int16_t(right + depth), int16_t(front - depth)}, {right, front}});
  poly(x, y, {{int16_t(right + depth), int16_t(front - depth)}, {int16_t(right + depth), int16_t(bottom - depth)},
              {right, bottom}});
}

// sx is an offset from x, not a screen position. COLOUR_4 stays current afterwards, and
// plate_with_feature relies on that for its arrows.
void stylus_with_ball(int16_t x, int16_t y, int16_t sx, int16_t ball_r) {
  set_colour(COLOUR_0);
  poly(x, y, {{int16_t(sx - 3), 1}, {int16_t(sx - 3), 40}});
  poly(x, y, {{int16_t(sx + 3), 1}, {int16_t(sx + 3), 40}});
  set_colour(COLOUR_4);
  // The centre is one radius below the shaft's end, so the ball touches y + 40 for any radius:
  // radius 7 gives a centre at y + 47.
  draw_circle(int16_t(x + sx), int16_t(y + 40 + ball_r), ball_r);
}

}  // namespace

void draw_spindle_side_view(int16_t x, int16_t y, int16_t layout, int16_t colour_flag) {
  colour_keeper keep;
  set_colour(COLOUR_1);
  // The three boxes stand side by side with their edges on neighbouring columns, 20 and 21, then
  // 205 and 206, so no border is drawn twice.
  box(x, y, {1, 1}, {20, 126});
  box(x, y, {21, 1}, {205, 126});
  box(x, y, {206, 1}, {221, 126});
  set_colour(COLOUR_4);
  // Three strokes next to each other make a solid bar three pixels wide.
  for (int16_t k = 5; k <= 7; ++k) poly(x, y, {{k, 105}, {k, 125}});
  // chuck jaws on the spindle face
  set_colour(COLOUR_1);
  poly(x, y, {{21, 35}, {45, 35}, {45, 48}, {21, 48}});
  poly(x, y, {{21, 86}, {45, 86}, {45, 73}, {21, 73}});
  // the gripper and the part
  const int16_t mid = int16_t(layout == 1 ? 61 : 60);
  poly(x, y, {{150, 10}, {150, 40}, {190, 40}, {190, 10}});
  if (layout == 1) poly(x, y, {{165, 40}, {165, 80}, {175, 80}, {175, 40}});
  // The colour flag changes only the part: nonzero gives COLOUR_1, zero COLOUR_2. The part starts
  // at x = 46, one pixel beyond the jaws, and its height and length depend on whether layout is 1.
  set_colour(colour_flag ? COLOUR_1 : COLOUR_2);
  if (layout == 1)
    box(x, y, {46, int16_t(mid - 12)}, {200, int16_t(mid + 12)});
  else
    box(x, y, {46, int16_t(mid - 20)}, {130, int16_t(mid + 20)});
  set_colour(COLOUR_4);
  // draw_dashed_hline expects screen positions, so the anchor is added here by hand, unlike in the
  // poly calls. It comes last so that the dashes lie over the part.
  draw_dashed_hline(x, int16_t(x + 222), int16_t(y + mid));
}

void draw_loader_gripper_picture(int16_t x, int16_t y, int16_t layout, int16_t colour_flag) {
  colour_keeper keep;
  set_colour(COLOUR_0);
  // The stacked pieces each begin one pixel below the previous one, at 1, 20, 35 and 50, so their
  // outlines stay separate.
  box(x, y, {55, 1}, {165, 19});
  poly(x, y, {{60, 20}, {160, 20}, {140, 34}, {80, 34}, {60, 20}});
  box(x, y, {90, 35}, {130, 49});
  box(x, y, {70, 50}, {150, 65});
  box(x, y, {10, 100}, {210, 110});
  if (layout == 1) {
    // Eleven neighbouring strokes form a solid bar. The part's outline follows in its own colour
    // and crosses it, so the order decides which colour shows where they meet.
    for (int16_t k = 105; k <= 115; ++k) poly(x, y, {{k, 66}, {k, 95}});
    set_colour(colour_flag ? COLOUR_1 : COLOUR_2);
    box(x, y, {50, 70}, {170, 90});
  } else {
    // Any layout other than 1 shows two short fingers in place of the bar, and a shorter, taller
    // part.
    box(x, y, {85, 66}, {95, 80});
    box(x, y, {130, 66}, {140, 80});
    set_colour(colour_flag ? COLOUR_1 : COLOUR_2);
    box(x, y, {70, 70}, {150, 95});
  }
}

// The anchor is the point where the axis meets the left face, so the outline is written twice with
// opposite signs of y. It reaches 57 above and 67 below the anchor and leaves COLOUR_0 current.
void draw_turned_end_picture(int16_t x, int16_t y) {
  set_colour(COLOUR_1);
  poly(x, y, {{0, 0}, {222, 0}});       // the axis
  poly(x, y, {{0, -57}, {0, 67}});      // the face
  poly(x, y, {{0, -40}, {120, -40}, {120, -25}, {170, -25}, {200, 0}});  // stepped end with the cone
  poly(x, y, {{0, 40}, {120, 40}, {120, 25}, {170, 25}, {200, 0}});
  set_colour(COLOUR_0);
  poly(x, y, {{120, -57}, {120, -45}});  // dimension lines
  poly(x, y, {{200, -57}, {200, -5}});
  poly(x, y, {{120, -50}, {200, -50}});
  poly(x, y, {{0, 60}, {170, 60}});
  poly(x, y, {{170, 30}, {170, 67}});
}

namespace {
void bore_or_boss(int16_t x, int16_t y, bool bore) {
  colour_keeper keep;
  // The frame and the cleared area are fixed on the screen and do not follow x and y, so the
  // anchor has to put the drawing inside them. An anchor of (420, 175) places the strokes from 440
  // to 600 and from 176 to 285.
  draw_frame(420, 175, 620, 298, 1);
  set_colour(COLOUR_0);
  // One pixel smaller on each side than the frame, so clearing leaves the border standing.
  clear_area(421, 176, 619, 297);
  set_colour(COLOUR_1);
  box(x, y, {80, 1}, {120, 40});
  poly(x, y, {{100, 40}, {100, 70}});
  if (bore) {
    poly(x, y, {{20, 60}, {70, 60}});
    poly(x, y, {{130, 60}, {180, 60}});
    // The zig-zag takes screen positions, hence the added anchor. Both variants use the same two
    // zig-zags from y = 60 to 95; what differs is whether the upper surface lies outside them or
    // between them.
    draw_thread_zigzag(int16_t(x + 70), int16_t(y + 60), int16_t(x + 70), int16_t(y + 95));
    draw_thread_zigzag(int16_t(x + 130), int16_t(y + 60), int16_t(x + 130), int16_t(y + 95));
    poly(x, y, {{20, 60}, {20, 110}, {180, 110}, {180, 60}});
  } else {
    poly(x, y, {{70, 60}, {130, 60}});
    draw_thread_zigzag(int16_t(x + 70), int16_t(y + 60), int16_t(x + 70), int16_t(y + 95));
    draw_thread_zigzag(int16_t(x + 130), int16_t(y + 60), int16_t(x + 130), int16_t(y + 95));
    poly(x, y, {{20, 95}, {70, 95}});
    poly(x, y, {{130, 95}, {180, 95}});
    poly(x, y, {{20, 95}, {20, 110}, {180, 110}, {180, 95}});
  }
}
}  // namespace

void draw_probe_bore_picture(int16_t x, int16_t y) { bore_or_boss(x, y, true); }
void draw_probe_boss_picture(int16_t x, int16_t y) { bore_or_boss(x, y, false); }

namespace {
void part_with_cut(int16_t x, int16_t y, bool pocket) {
  colour_keeper keep;
  set_colour(COLOUR_0);
  box(x, y, {25, 60}, {175, 110});
  // The cut is drawn after the part, so a pocket's top side replaces the part's edge between 70
  // and 130 with COLOUR_2. The hole's outline is open at the top and ends in a point at (100,
  // 102).
  set_colour(COLOUR_2);
  if (pocket)
    box(x, y, {70, 60}, {130, 85});
  else
    poly(x, y, {{90, 60}, {90, 95}, {100, 102}, {110, 95}, {110, 60}});
  set_colour(COLOUR_1);
  // The tool ends at y = 55, five pixels above the part, and is centred on x = 100 like the cut
  // beneath it.
  if (pocket) {
    box(x, y, {90, 0}, {110, 55});
    poly(x, y, {{90, 20}, {110, 35}});
    poly(x, y, {{90, 35}, {110, 50}});
  } else {
    poly(x, y, {{92, 0}, {92, 45}, {100, 55}, {108, 45}, {108, 0}});
    poly(x, y, {{92, 15}, {108, 30}});
  }
}
}  // namespace

void draw_drilled_part_picture(int16_t x, int16_t y) { part_with_cut(x, y, false); }
void draw_pocketed_part_picture(int16_t x, int16_t y) { part_with_cut(x, y, true); }

void draw_tool_probe_picture(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_0);
  poly(x, y, {{30, 1}, {30, 80}});
  poly(x, y, {{40, 1}, {40, 80}});
  set_colour(COLOUR_4);
  // The ball's top is at 90 - 10 = 80, where the two shaft lines end.
  draw_circle(int16_t(x + 35), int16_t(y + 90), 10);
  draw_arrow_right(int16_t(x + 65), int16_t(y + 85));
  draw_arrow_right(int16_t(x + 90), int16_t(y + 85));
  // Stops at 99, one pixel before the box that is drawn afterwards from x = 100.
  poly(x, y, {{99, 95}, {50, 95}});
  draw_arrow_left(int16_t(x + 50), int16_t(y + 95));
  set_colour(COLOUR_1);
  box(x, y, {100, 60}, {199, 122});
}

namespace {
void plate_with_feature(int16_t x, int16_t y, bool circle) {
  colour_keeper keep;
  set_colour(COLOUR_1);
  // The plate comes first, then the feature in the same colour, and then the stylus, which changes
  // the colour for the arrows that follow.
  plate(x, y, 20, 130, 90, 110, 20);
  if (circle)
    draw_circle(int16_t(x + 90), int16_t(y + 50), 30);
  else
    box(x, y, {65, 55}, {115, 80});
  stylus_with_ball(x, y, 90, 7);
  // The two arrows mirror each other about the stylus at x = 90: each begins 10 pixels from it and
  // has its tip 28 pixels away.
  poly(x, y, {{100, 54}, {118, 54}});
  draw_arrow_right(int16_t(x + 118), int16_t(y + 54));
  poly(x, y, {{80, 54}, {62, 54}});
  draw_arrow_left(int16_t(x + 62), int16_t(y + 54));
}
}  // namespace

void draw_probe_pocket_picture(int16_t x, int16_t y) { plate_with_feature(x, y, false); }
void draw_probe_circle_picture(int16_t x, int16_t y) { plate_with_feature(x, y, true); }

void draw_tool_sketch_a(int16_t x, int16_t y) {
  // Drawn in the caller's colour: nothing here sets or restores one. The same holds for the next
  // two sketches.
  poly(x, y, {{45, 0}, {45, 60}, {55, 70}, {85, 70}, {95, 60}, {95, 0}});
  for (int16_t k = 55; k <= 85; k = int16_t(k + 10)) poly(x, y, {{k, 5}, {k, 65}});
}

void draw_tool_sketch_b(int16_t x, int16_t y) {
  poly(x, y, {{55, 0}, {55, 70}});
  poly(x, y, {{105, 0}, {105, 70}});
  // Eleven points at a spacing of 5 give ten strokes, that is five teeth between y = 70 and y =
  // 80, and meet both side lines at their ends.
  poly(x, y, {{55, 70}, {60, 80}, {65, 70}, {70, 80}, {75, 70}, {80, 80}, {85, 70}, {90, 80}, {95, 70}, {100, 80},
              {105, 70}});
}

void draw_tool_sketch_c(int16_t x, int16_t y) {
  poly(x, y, {{45, 0}, {45, 40}});
  poly(x, y, {{90, 0}, {90, 40}});
  poly(x, y, {{45, 40}, {90, 40}});
  draw_thread_zigzag(int16_t(x + 60), int16_t(y + 40), int16_t(x + 75), int16_t(y + 45));
  // Joins the end of the zig-zag at (75, 45) to the top of the circle, which is at 55 - 6 = 49.
  poly(x, y, {{75, 45}, {75, 49}});
  draw_circle(int16_t(x + 75), int16_t(y + 55), 6);
  poly(x, y, {{45, 40}, {45, 80}, {90, 80}, {90, 40}});
}

void draw_tool_sketch_d(int16_t x, int16_t y) {
  set_colour(COLOUR_1);
  poly(x, y, {{45, 0}, {45, 45}});
  poly(x, y, {{85, 0}, {85, 45}});
  // The anchors follow the two arc conventions: lower left corner of the square here, centre in
  // the next call. Both arcs therefore meet at (65, 65) and continue the side lines at (45, 45)
  // and (85, 45).
  draw_arc_bottom_left(int16_t(x + 45), int16_t(y + 65));
  draw_arc_bottom_right(int16_t(x + 65), int16_t(y + 45));
}

void draw_stepped_block_picture(int16_t x, int16_t y) {
  colour_keeper keep;
  set_colour(COLOUR_0);
  // The lower block comes first, with its top receding by 20 to y = 70. The upper block's front
  // face stands on that rear edge from x = 40 to 120 and recedes by the same 20, so both share one
  // angle of view.
  box(x, y, {20, 90}, {150, 110});
  poly(x, y, {{20, 90}, {40, 70}, {170, 70}, {150, 90}});
  poly(x, y, {{170, 70}, {170, 90}, {150, 110}});
  poly(x, y, {{40, 70}, {40, 50}, {120, 50}, {120, 70}});
  poly(x, y, {{40, 50}, {60, 30}, {140, 30}, {120, 50}});
  poly(x, y, {{140, 30}, {140, 50}, {120, 70}});
}
