// Drawing support above the graphics driver: view rectangles and the mapping
// into them, the line clipper, frames, the area clear, word-wrapped text in
// text cells and seven-segment digits. Runs on the CNC thread.
#include "screen/draw_primitives.h"

#include <cstring>
#include <algorithm>
#include <array>

#include "config.h"
#include "executive/parameters.h"
#include "interpreter/graphics_view.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/widget_support.h"

// The layout of a 640 x 350 screen; start-up adjusts several edges for the
// real screen (set_view_rects_for_screen).
view_rect_rec view_rect_table[view_rect_count] = {
    {300, 5, 619, 30, {0, 0}, 0x10},
    {5, 30, 594, 307, {0, 0}, 0x1F},    // tool-path view
    {310, 307, 594, 349, {0, 0}, 0x18}, // inset view
    {595, 30, 619, 172, {0, 0}, 0x1F},
    {2, 209, 160, 307, {0, 0}, 0x28},
    {300, 291, 594, 349, {0, 0}, 0x10},
    {0, 30, 319, 292, {0, 0}, 0x18},
    {319, 30, 639, 199, {0, 0}, 0x1F},
    {319, 199, 639, 292, {0, 0}, 0x1F},
    {2, 30, 319, 276, {0, 0}, 0x1F},
    {319, 30, 637, 276, {0, 0}, 0x1F},
    {0, 30, 319, 199, {0, 0}, 0x1F},
    {0, 199, 319, 276, {0, 0}, 0x1F},
    {4, 67, 631, 125, {0, 0}, 0x18},
};
// The table as it stands at program start, for the RAM reset.
static const auto view_rects_at_start = std::to_array(view_rect_table);
// Holds the window that the clipper and plot_clipped_marker test against. It keeps whatever
// set_clip_window loaded last, so a caller that plots markers depends on an earlier call having
// set it.
clip_window_rec clip_window;
// clip_line moves these two end points in place, so the original line is gone after a call that
// clips.
clip_point_rec clip_p0;
clip_point_rec clip_p1;
// Stays all zero until save_graphics_clip_bounds has run; a clip with use_saved before that would
// use an empty window at the origin.
clip_bounds_rec saved_clip_bounds;

namespace {

// Per-axis parameters lie in blocks of axis_count, one block per kind: RATIO of axis 2 on the mill
// is parameter 4 * 10 + 2 = 42, on the lathe 4 * 12 + 2 = 50.
constexpr int16_t KIND_RATIO = 4;       // per-axis parameter RATIO (STEPS/UNIT)
constexpr int16_t KIND_MAX_TRAVEL = 5;  // per-axis parameter MAX TRAVEL (STEPS)
constexpr int16_t axis_count = is_mill ? 10 : 12;

// Saturates instead of wrapping, so a point far outside the screen stays on its own side and does
// not reappear at the opposite edge.
int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Lit segments of digits 0-9, '-' and blank, in segment order.
constexpr uint8_t segment_table[12][7] = {
    {1, 1, 1, 0, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 0}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 1},
    {0, 1, 1, 1, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 1}, {1, 1, 0, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 1, 0},
    {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
};

// Tells on which sides of clip_window a point lies: 1 left, 2 right, 4 below, 8 above, 0 inside; a
// point on an edge counts as inside. With world set, y grows upwards and top is the larger value;
// otherwise y grows downwards as pixels do. The flag must match the kind of window that was
// loaded.
[[gnu::always_inline]] inline int16_t outcode(int32_t x, int32_t y, int16_t world) {
  int16_t code = 0;
  if (x > clip_window.right) code |= 2;
  else if (x < clip_window.left) code |= 1;
  if (world) {
    if (y > clip_window.top) code |= 8;
    else if (y < clip_window.bottom) code |= 4;
  } else {
    if (y < clip_window.top) code |= 8;
    else if (y > clip_window.bottom) code |= 4;
  }
  return code;
}

}  // namespace

// --- mapping ---

int16_t map_world_to_graphics_view(int32_t x, int32_t y, int16_t* out_x, int16_t* out_y) {
  // The view's origin lands on the top right corner of rectangle 1, and scale is the number of
  // units per 128 pixels. With scale_x 256 and x 100 units below the origin, the offset is -100 *
  // 128 / 256 = -50, so x1 = 594 gives pixel 544. The subtraction is done in 64 bits because two
  // 32-bit coordinates can differ by more than 32 bits hold.
  const tool_path_view_rec& v = tool_path_view_state;
  // Mended: a view with a zero scale maps nothing instead of dividing by zero.
  if (v.scale_x == 0 || v.scale_y == 0) return 0;
  *out_x = clamp16(view_rect_table[1].x1 + (int64_t(x) - v.origin_x) * 128 / v.scale_x);
  *out_y = clamp16(view_rect_table[1].y0 - (int64_t(y) - v.origin_y) * 128 / v.scale_y);
  return -1;
}

int16_t map_world_to_inset_view(int32_t x, int32_t y, int16_t* out_x, int16_t* out_y) {
  const tool_path_view_rec& v = tool_path_view_state;
  const view_rect_rec& r = view_rect_table[2];
  int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
  // Mended: an empty inset rectangle or extent maps nothing instead of dividing by zero.
  if (w == 0 || h == 0) return 0;
  // Units per pixel, with the sign of the extent turned round. An extent of -284000 over a width
  // of 284 gives 1000, so x = -3000 lands 3 pixels left of the right edge.
  int64_t per_x = -int64_t(v.extent_x) / w, per_y = -int64_t(v.extent_y) / h;
  // The integer division gives 0 when the extent is smaller than the rectangle's size in pixels,
  // and the mapping below would then divide by it.
  if (per_x == 0 || per_y == 0) return 0;
  *out_x = clamp16(r.x1 + x / per_x);
  *out_y = clamp16(r.y0 - y / per_y);
  return -1;
}

// Gives the inset the proportions of the tool-path view by moving only its left edge. With the
// table's values the view is 589 by 277 and the inset 42 high, so the width becomes 589 * 42 / 277
// = 89 and x0 becomes 594 - 89 = 505. It writes into view_rect_table, so map_world_to_inset_view
// uses the new edge from then on; call it again when either rectangle changes.
void fit_inset_window_aspect() {
  const view_rect_rec& r1 = view_rect_table[1];
  view_rect_rec& r2 = view_rect_table[2];
  int32_t h1 = r1.y1 - r1.y0;
  if (h1 == 0) return;  // mended: no division by zero
  r2.x0 = clamp16(r2.x1 - int64_t(r1.x1 - r1.x0) * (r2.y1 - r2.y0) / h1);
}

// An index outside the table is ignored and the earlier row limits stay in force.
void set_graphics_row_limits(int16_t index) {
  if (index < 0 || index >= view_rect_count) return;
  tool_path_view_state.row_top = view_rect_table[index].y0;
  tool_path_view_state.row_bottom = view_rect_table[index].y1;
}

int32_t get_axis_scale_units(int16_t axis) {
  int32_t travel = get_parameter(int16_t(KIND_MAX_TRAVEL * axis_count + axis));
  int32_t ratio = get_parameter(int16_t(KIND_RATIO * axis_count + axis));
  if (ratio == 0) return 0;  // mended: no division by zero
  double per_unit = get_setting(SETTING_DIMENSIONING) == 1 ? 25400.0 : 10000.0;
  // Steps divided by steps per unit give the travel in units: 100000 steps at a ratio of 1000 are
  // 100 units, or 1000000 with the 10000 factor. The added 0.5 makes the cut to an integer round a
  // positive travel to the nearest.
  return int32_t(double(travel) / double(ratio) * per_unit + 0.5);
}

// --- lines, boxes and frames ---

void draw_and_toggle_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  // Drawing first puts the pixels into a known state, so the toggle after it ends in the
  // background whatever was there before.
  draw_line(x0, y0, x1, y1);
  draw_toggle_line(x0, y0, x1, y1);
}

void clear_area(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  // The counter is wider than the arguments, so a y1 of 32767 still ends the loop. Nothing is
  // erased when y0 is greater than y1.
  for (int32_t y = y0; y <= y1; ++y) erase_hline(x0, x1, int16_t(y));
}

// Styles 0 and 3 are the erasing partners of 1 and 2: they cover the same pixels but leave the
// background. Style 2 is a double line set in by 1 and 2 pixels, style 4 a double line with cut
// corners, and other values toggle the plain outline. A change to the geometry of one style must
// be made in its partner too.
void draw_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t style) {
  auto edges = [&](void (*line)(int16_t, int16_t, int16_t, int16_t), int16_t i) {
    int16_t a = int16_t(x0 + i), t = int16_t(y0 + i), b = int16_t(x1 - i), u = int16_t(y1 - i);
    line(a, t, b, t);
    line(b, t, b, u);
    line(b, u, a, u);
    line(a, u, a, t);
  };
  switch (style) {
    case 0: edges(draw_and_toggle_line, 0); break;
    case 1: edges(draw_line, 0); break;
    case 2:
      edges(draw_line, 1);
      edges(draw_line, 2);
      break;
    case 3:
      edges(draw_and_toggle_line, 1);
      edges(draw_and_toggle_line, 2);
      break;
    case 4:
      // Each pass draws one closed eight-sided outline whose corners are cut by c pixels. Both
      // share the straight edges, so only the corners look doubled.
      for (int16_t c : {int16_t(5), int16_t(7)}) {
        draw_line(x0, int16_t(y0 + c), int16_t(x0 + c), y0);
        draw_line(int16_t(x0 + c), y0, int16_t(x1 - c), y0);
        draw_line(int16_t(x1 - c), y0, x1, int16_t(y0 + c));
        draw_line(x1, int16_t(y0 + c), x1, int16_t(y1 - c));
        draw_line(x1, int16_t(y1 - c), int16_t(x1 - c), y1);
        draw_line(int16_t(x1 - c), y1, int16_t(x0 + c), y1);
        draw_line(int16_t(x0 + c), y1, x0, int16_t(y1 - c));
        draw_line(x0, int16_t(y1 - c), x0, int16_t(y0 + c));
      }
      break;
    default: edges(draw_toggle_line, 0); break;
  }
}

void draw_frame_or_erase(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t on) {
  draw_frame(x0, y0, x1, y1, on ? 1 : 0);
}

void draw_frame_in_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t index, int16_t style) {
  if (index < 0 || index >= view_rect_count) return;
  const view_rect_rec& r = view_rect_table[index];
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow; a rectangle with x1 left of x0 then collapses to x0.
  x0 = std::clamp(x0, r.x0, std::max(r.x0, r.x1));
  y0 = std::clamp(y0, r.y0, std::max(r.y0, r.y1));
  x1 = x1 >= r.x1 ? r.x1 : std::max(x1, r.x0);
  y1 = y1 >= r.y1 ? r.y1 : std::max(y1, r.y0);
  draw_frame(x0, y1, x1, y0, style);
}

void draw_rect_table_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t style, int16_t index) {
  if (index < 0 || index >= view_rect_count) return;
  int32_t flags = view_rect_table[index].flags;
  // Without this bit nothing is drawn, not even the status lines. A flags value of 0x10 alone
  // passes here but draws no outline, while 0x18 draws one.
  if (!(flags & VIEW_RECT_HAS_FRAME)) return;
  if (flags & VIEW_RECT_FRAME) draw_frame(x0, y0, x1, y1, style);
  if (index == tool_path_view_state.selected_rect) {
    ++x0;
    ++y0;
    // The selected rectangle gets a second frame one pixel further in. Here style serves as an
    // on/off value: 0 erases it and anything else draws it.
    draw_frame_or_erase(x0, y0, int16_t(x1 - 1), int16_t(y1 - 1), style);
  }
  // Turns the corner from pixels into a text cell, 8 pixels to a column and 14 to a row: (2, 213)
  // gives column 0 + 2 = 2 and row 15 + 1 = 16.
  if (flags & VIEW_RECT_STATUS) draw_graphics_status(int16_t(x0 / 8 + 2), int16_t(y0 / 14 + 1));
}

// --- clipping ---

void set_clip_window(int16_t index, int16_t use_saved) {
  // The index is stored even when it is outside the table; the edges then stay as the previous
  // call left them.
  clip_window.index = index;
  if (use_saved) {
    clip_window.left = saved_clip_bounds.left;
    clip_window.top = saved_clip_bounds.top;
    clip_window.right = saved_clip_bounds.right;
    clip_window.bottom = saved_clip_bounds.bottom;
  } else if (index >= 0 && index < view_rect_count) {
    const view_rect_rec& r = view_rect_table[index];
    clip_window.left = r.x0;
    clip_window.top = r.y0;
    clip_window.right = r.x1;
    clip_window.bottom = r.y1;
  }
}

// Takes a copy, so later changes of the tool-path view do not affect clipping with use_saved until
// the next save.
void save_graphics_clip_bounds() {
  saved_clip_bounds.left = tool_path_view_state.left;
  saved_clip_bounds.top = tool_path_view_state.top;
  saved_clip_bounds.right = tool_path_view_state.right;
  saved_clip_bounds.bottom = tool_path_view_state.bottom;
}

void set_clip_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t use_saved) {
  clip_p0 = {x0, y0};
  clip_p1 = {x1, y1};
  set_clip_window(1, use_saved);
}

// Cohen-Sutherland: an end point that lies outside is moved along the line to the edge it
// violates, until both are inside or both lie beyond one side. In a pixel window from 0 to 100,
// the line (50, 50) to (150, 50) has codes 0 and 2; its second end moves to (100, 50), its code
// becomes 0 and the result is -1.
int16_t clip_line(int16_t world) {
  int16_t c0 = outcode(clip_p0.x, clip_p0.y, world);
  int16_t c1 = outcode(clip_p1.x, clip_p1.y, world);
  // Every round moves one end point onto an edge; a handful of rounds always settles.
  for (int round = 0; round < 16; ++round) {
    if (c0 == 0 && c1 == 0) return -1;
    // A shared bit means both ends lie beyond the same edge, so no part can be visible. It also
    // protects the divisions below: past this test the ends lie on different sides of the chosen
    // edge, so their difference is not zero.
    if (c0 & c1) return 0;
    bool first = c0 != 0;
    int16_t oc = first ? c0 : c1;
    // Floating point keeps the differences and products of 32-bit coordinates from overflowing.
    long double x0 = clip_p0.x, y0 = clip_p0.y, x1 = clip_p1.x, y1 = clip_p1.y;
    long double x, y;
    if (oc & (8 | 4)) {
      long double e = (oc & 8) ? clip_window.top : clip_window.bottom;
      x = x0 + (x1 - x0) * (e - y0) / (y1 - y0);
      y = e;
    } else {
      long double e = (oc & 2) ? clip_window.right : clip_window.left;
      y = y0 + (y1 - y0) * (e - x0) / (x1 - x0);
      x = e;
    }
    clip_point_rec crossing = {int32_t(x), int32_t(y)};
    if (first) {
      clip_p0 = crossing;
      c0 = outcode(clip_p0.x, clip_p0.y, world);
    } else {
      clip_p1 = crossing;
      c1 = outcode(clip_p1.x, clip_p1.y, world);
    }
  }
  return 0;
}

void draw_clipped_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t use_saved) {
  // Loads clip_window even when the line needs no clipping, and leaves it set for later calls.
  // From here on use_saved also serves as the world flag, since the saved bounds are read with y
  // growing upwards.
  set_clip_line(x0, y0, x1, y1, use_saved);
  // Both ends inside the window (nearly every step of a plotted path): the
  // clipper would accept the line as it is.
  if (outcode(x0, y0, use_saved) == 0 && outcode(x1, y1, use_saved) == 0) {
    draw_line(clamp16(x0), clamp16(y0), clamp16(x1), clamp16(y1));
    return;
  }
  if (clip_line(use_saved))
    draw_line(clamp16(clip_p0.x), clamp16(clip_p0.y), clamp16(clip_p1.x), clamp16(clip_p1.y));
}

void plot_clipped_marker(int32_t x, int32_t y, int16_t times) {
  // Tests only the marker's centre, and takes top as the smaller y. It therefore needs a window in
  // pixel coordinates, as set_clip_window loads from the table.
  if (x < clip_window.left || x > clip_window.right || y < clip_window.top || y > clip_window.bottom) return;
  draw_path_marker(clamp16(x), clamp16(y), times);
}

// --- wrapped text ---

int16_t draw_wrapped_text(int16_t col, int16_t row, int16_t right_col, int16_t last_row, int16_t word_wrap,
                          const char* text) {
  // Static because of its size, as is line below; the function therefore must not be entered again
  // before it returns.
  static char16_t units[3100];
  int16_t width = int16_t(right_col - col);
  if (!text || width <= 0) return row;  // sound form: no room for a character
  bool wide = is_wide_text(text);
  int32_t length = wide_units_of(text, units, wide ? 3098 : 3100);
  if (wide)
    for (int32_t i = 0; i < length; ++i)
      if (units[i] == 11) units[i] = u' ';
  // A wide text may hold characters of more than one cell, so widths are counted in cells while
  // positions are counted in characters.
  auto cell_of = [&](int32_t i) { return wide ? int32_t(get_char_cells(units[i])) : 1; };
  auto cells_from = [&](int32_t start) {
    int32_t c = 0;
    for (int32_t i = start; i < length; ++i) c += cell_of(i);
    return c;
  };
  // Index of the first character that no longer fits `width` cells from start.
  auto index_at_width = [&](int32_t start) {
    int32_t i = start, c = 0;
    while (i < length && c + cell_of(i) <= width) c += cell_of(i++);
    return i;
  };
  static char line[2 * 3100 + 4];
  auto print_piece = [&](int32_t start, int32_t end) {
    if (wide) {
      make_wide_text(line, units + start, end - start);
    } else {
      for (int32_t i = start; i < end; ++i) line[i - start] = char(units[i]);
      line[end - start] = 0;
    }
    // Padding to the full width overwrites what an earlier, longer text left in the row.
    print_text_padded(line, width);
  };

  int32_t pos = 0;
  // If no row gets written, as with an empty text, the result is the row before the first.
  int16_t last_written = int16_t(row - 1);
  while (cells_from(pos) > width) {
    int32_t limit = index_at_width(pos);  // the index "width" of the remaining text
    int32_t brk = limit;
    if (word_wrap) {
      // The search starts at the first character that does not fit, so a word that exactly fills
      // the row is kept whole. "HELLO WORLD" in 5 cells has its limit at the blank, index 5: the
      // row gets "HELLO" and the next starts at index 6. A word longer than the row has no blank
      // to find and is cut at the limit.
      int32_t b = limit;
      while (b > pos && units[b] != u' ') --b;
      if (b > pos) brk = b;
      else if (units[pos] == u' ') brk = pos;
    }
    // The last row is not filled here; the remaining text goes to it in one piece after the loop.
    if (row >= last_row) break;
    goto_text_cell(col, row);
    print_piece(pos, brk);
    last_written = row;
    ++row;
    if (word_wrap && units[brk] == u' ') {
      // The blank at the break is dropped. After a full stop followed by two blanks both are
      // dropped, or the next row would start with a blank.
      bool two = brk > 0 && units[brk - 1] == u'.' && brk + 2 < length && units[brk + 1] == u' ';
      pos = brk + (two ? 2 : 1);
    } else {
      pos = brk;
    }
  }
  if (pos < length && row <= last_row) {
    goto_text_cell(col, row);
    print_piece(pos, length);
    last_written = row;
    // Blanks the unused rows so that nothing of an earlier, longer text remains below.
    for (int16_t r = int16_t(row + 1); r <= last_row; ++r) {
      goto_text_cell(col, r);
      print_text_padded("", width);
    }
  }
  return last_written;
}

// --- seven-segment digits ---

void build_seven_segment_shape(seven_segment_shape_rec* shape, double size, int16_t style) {
  // All points derive from size: A is the margin, K half the thickness of a segment, and D the
  // step down from one horizontal segment to the next. Size 4 gives A 8, B 24, K 4 and D 26, so
  // the top segment runs from tip (9, 8) to tip (33, 8) over rows 4 to 12.
  const int16_t A = int16_t(2 * size), B = int16_t(6 * size), K = int16_t(size), D = int16_t(B + 2);
  const int16_t top[6][2] = {{int16_t(A + 1), A},           {int16_t(A + K + 1), K},
                             {int16_t(3 * A + K + 1), K},   {int16_t(3 * A + 2 * K + 1), A},
                             {int16_t(3 * A + K + 1), int16_t(A + K)}, {int16_t(A + K + 1), int16_t(A + K)}};
  const int16_t left[6][2] = {{A, int16_t(A + 1)},
                              {int16_t(A + K), int16_t(A + K + 1)},
                              {int16_t(A + K), int16_t(3 * A + K + 1)},
                              {A, int16_t(3 * A + 2 * K + 1)},
                              {int16_t(A - K), int16_t(3 * A + K + 1)},
                              {int16_t(A - K), int16_t(A + K + 1)}};
  // Segment: base hexagon and its offset.
  struct placement {
    const int16_t (*base)[2];
    int16_t dx, dy;
  };
  // For whole sizes this equals D, so the digit is built from two equal squares, one above the
  // other.
  const int16_t right = int16_t(2 * A + 2 * K + 2);
  const placement places[7] = {{top, 0, 0},      {left, 0, 0}, {left, right, 0}, {top, 0, D},
                               {left, 0, D},     {left, right, D}, {top, 0, int16_t(2 * D)}};
  for (int s = 0; s < 7; ++s) {
    // Index 6 wraps to point 0 and closes the hexagon; draw_segment relies on it when it reads
    // point i + 1.
    for (int p = 0; p < 7; ++p) {
      shape->segment[s][p][0] = int16_t(places[s].base[p % 6][0] + places[s].dx);
      shape->segment[s][p][1] = int16_t(places[s].base[p % 6][1] + places[s].dy);
    }
  }
  // For size 4 the advance is 24 + 16 + 2 = 42 and the height 48 + 16 + 4 = 68.
  shape->advance = int16_t(B + 2 * A + 2);
  shape->height = int16_t(2 * B + 2 * A + 4);
  // The point straddles the cell's left edge, in the gap between two digits. For size 4 it covers
  // 3 pixels to each side: the digit before ends at column 38, the point spans 39 to 45 and the
  // next digit starts at 46.
  shape->point_left = int16_t(A - K - 1);
  shape->point_right = int16_t(A - K - 1);
  shape->point_top = int16_t(2 * D + K + 1);
  shape->point_bottom = int16_t(2 * D + A + K);
  shape->filled = style;
}

namespace {

void draw_decimal_point(const seven_segment_shape_rec* s, int16_t x, int16_t y) {
  int16_t x0 = int16_t(x - s->point_left), x1 = int16_t(x + s->point_right);
  int16_t y0 = int16_t(y + s->point_top), y1 = int16_t(y + s->point_bottom);
  if (s->filled)
    for (int32_t r = y0; r <= y1; ++r) draw_hline(x0, x1, int16_t(r));
  // The outline is drawn in both cases; the rows above only fill it.
  draw_frame(x0, y0, x1, y1, 1);
}

void draw_segment(const seven_segment_shape_rec* s, int seg, int16_t x, int16_t y) {
  const int16_t(*p)[2] = s->segment[seg];
  if (!s->filled) {
    for (int i = 0; i < 6; ++i)
      draw_line(int16_t(x + p[i][0]), int16_t(y + p[i][1]), int16_t(x + p[i + 1][0]), int16_t(y + p[i + 1][1]));
    return;
  }
  // Points 1 and 2 share a row only in a horizontal hexagon, so the shape itself tells the
  // direction.
  if (p[1][1] == p[2][1]) {
    // Horizontal segment: rows from the upper edge to the lower edge, growing
    // by one pixel at both ends up to the tips' row and shrinking after.
    int16_t reach = int16_t(p[1][0] - p[0][0]);
    for (int32_t r = p[1][1]; r <= p[4][1]; ++r) {
      // The overhang for the pointed ends. In the top segment of size 4, rows 4, 8 and 12 give 0,
      // 4 and 0, so the spans go from columns 13..29 out to 9..33 and back. The limit reach keeps
      // a row from passing the tips.
      int32_t e = std::min<int32_t>({r - p[1][1], p[4][1] - r, reach});
      draw_hline(int16_t(x + p[1][0] - e), int16_t(x + p[2][0] + e), int16_t(y + r));
    }
  } else {
    // Vertical segment: columns from the left edge to the right edge.
    int16_t reach = int16_t(p[5][1] - p[0][1]);
    for (int32_t c = p[5][0]; c <= p[1][0]; ++c) {
      // The same tapering turned by a quarter: the middle column reaches furthest up and down.
      int32_t e = std::min<int32_t>({c - p[5][0], p[1][0] - c, reach});
      draw_vline(int16_t(x + c), int16_t(y + p[5][1] - e), int16_t(y + p[4][1] + e));
    }
  }
}

}  // namespace

void draw_seven_segment_text(const seven_segment_shape_rec* shape, const char* text, int16_t x, int16_t y) {
  if (!text) return;
  int16_t attribute = get_colour();
  // Multiplying by 17 puts the low three bits of the colour into both halves of the byte: 0x1F
  // gives 7 and so 0x77. Unlit segments are drawn in this colour, not skipped, so a new digit
  // overwrites the old one without an erase.
  int16_t lit = attribute, unlit = int16_t(17 * (attribute & 7));
  bool after_point = false;
  for (const char* c = text; *c; ++c) {
    // A point takes no cell of its own: it is drawn at the left edge of the cell that follows, and
    // x stays where it is.
    if (*c == '.') {
      set_colour(lit);
      draw_decimal_point(shape, x, y);
      after_point = true;
      continue;
    }
    // Shows the unlit point before each digit, except where a lit one was just drawn in the same
    // place. In "1.5" the 1 gets an unlit point and the 5 keeps the lit one.
    if (!after_point) {
      set_colour(unlit);
      draw_decimal_point(shape, x, y);
    }
    after_point = false;
    // Characters other than digits and '-' use the blank pattern, so they still take a cell and
    // show all their segments unlit.
    int pattern = *c >= '0' && *c <= '9' ? *c - '0' : *c == '-' ? 10 : 11;
    for (int seg = 0; seg < 7; ++seg) {
      set_colour(segment_table[pattern][seg] ? lit : unlit);
      draw_segment(shape, seg, x, y);
    }
    x = int16_t(x + shape->advance);
  }
  // Gives the caller back the colour it had set, since the loop changes it for each segment.
  set_colour(attribute);
}

void reset_draw_primitive_words() {
  // Also takes back edges changed since program start, such as the inset's left edge set by
  // fit_inset_window_aspect, so such adjustments have to be made again afterwards.
  std::memcpy(view_rect_table, view_rects_at_start.data(), sizeof view_rect_table);
  clip_window = {};
  clip_p0 = {};
  clip_p1 = {};
  saved_clip_bounds = {};
}
