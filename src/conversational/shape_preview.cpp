// The preview of a stored shape: the shape creator's drawing of it, fitted
// into a box and clipped to it, and two outline routines for shape pictures.
// Common; CNC thread.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "executive/position_output.h"
#include "interpreter/graphics_geometry.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

void draw_shape_preview(int16_t shape, int16_t x, int16_t y, int16_t width, int16_t height) {
  if (shape < 0 || shape >= shape_count) return;
  // 1. the box around the start point and the moves, in the drawing's own
  // axes: the mill X across and Y up, the lathe Z across and X up as a radius
  const int32_t* rows = shape_table[shape];
  const auto across = [](const int32_t* f) { return is_lathe ? f[SHAPE_Y] : f[SHAPE_X]; };
  const auto upward = [](const int32_t* f) { return is_lathe ? scale_for_diameter(f[SHAPE_X], 0, 1) : f[SHAPE_Y]; };
  int32_t min_x = across(rows), max_x = min_x, min_y = upward(rows), max_y = min_y;
  for (int16_t e = 0; e < shape_row_count; ++e) {
    const int32_t* f = &rows[e * shape_row_size];
    if (f[SHAPE_TYPE] >= SHAPE_NONE) continue;
    min_x = std::min(min_x, across(f)), max_x = std::max(max_x, across(f));
    min_y = std::min(min_y, upward(f)), max_y = std::max(max_y, upward(f));
  }
  // 2.
  clear_area(x, y, int16_t(x + width), int16_t(y + height));
  // 3. a shape without extent shows an empty box
  const int64_t dx = std::llabs(int64_t(max_x) - min_x), dy = std::llabs(int64_t(max_y) - min_y);
  if (dx < 1 || dy < 1) return;
  // 4. the zoom of the current unit fitted to the box
  fit_shape_scale(width, height, int32_t(std::min<int64_t>(dx, INT32_MAX)), int32_t(std::min<int64_t>(dy, INT32_MAX)));
  // 5.
  set_graphics_clip_rect(x, y, int16_t(x + width), int16_t(y + height));
  // 6. Y grows upwards: the highest point sits on the box's top edge. The
  // creator's drawing places its origin at the view's centre, so the view is
  // moved there for this drawing and put back after it.
  const shape_view_rec kept_view = shape_view;
  const int16_t kept_shape = shape_current_shape;
  shape_view = {int32_t(x - shape_units_to_pixels(min_x)), 0, int32_t(y + shape_units_to_pixels(max_y)), 0};
  shape_current_shape = shape;
  draw_shape_elements(shape_view.x, shape_view.y);
  shape_current_shape = kept_shape;
  shape_view = kept_view;
  // 7. the clip back on the creator's drawing area
  const int16_t ox = shape_creator_window.client_x0, oy = shape_creator_window.client_y0;
  set_graphics_clip_rect(int16_t(ox + 195), int16_t(oy + 5), int16_t(ox + 615), int16_t(oy + 268));
}

void draw_rect_outline_to_point(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t flag, int16_t xc,
                                int16_t yc) {
  if (flag != 1) return;
  if (xc < x1 && yc < y1) {
    draw_line(x0, y0, xc, y0);
    draw_line(x0, y0, x0, yc);
  } else if (xc < x1) {
    draw_line(x0, y0, xc, y0);
    draw_line(xc, y1, x0, y1);
    draw_line(x0, y0, x0, y1);
  } else if (yc < y1) {
    draw_line(x0, y0, x1, y0);
    draw_line(x1, y0, x1, yc);
    draw_line(x0, y0, x0, yc);
  }
}

void draw_rect_outline_inside(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t flag, int16_t xa, int16_t ya,
                              int16_t xb, int16_t yb) {
  if (flag != 1) return;
  const int16_t l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
  const int16_t cl = std::min(xa, xb), cr = std::max(xa, xb), ct = std::min(ya, yb), cb = std::max(ya, yb);
  // No overlap, or the second rectangle wholly inside the first: no edge crosses it.
  if (cr < l || cl > r || cb < t || ct > b) return;
  if (cl > l && cr < r && ct > t && cb < b) return;
  // Each edge of the first rectangle, cut to the second.
  const int16_t hx0 = std::max(l, cl), hx1 = std::min(r, cr), vy0 = std::max(t, ct), vy1 = std::min(b, cb);
  if (t >= ct && t <= cb) draw_line(hx0, t, hx1, t);
  if (b >= ct && b <= cb && b != t) draw_line(hx0, b, hx1, b);
  if (l >= cl && l <= cr) draw_line(l, vy0, l, vy1);
  if (r >= cl && r <= cr && r != l) draw_line(r, vy0, r, vy1);
}

// --- the shape list of the selector windows ---

namespace {

constexpr int16_t list_colour_selected = 7, list_colour_other = 0, list_colour_open = 71;
constexpr int16_t list_name_x = 16, list_marker_x = 8;

int16_t list_row_y(int16_t row) { return int16_t(16 + 16 * row); }

void draw_list_name(window_rec* win, int16_t row, int16_t colour) {
  set_window_colour(win, colour);
  draw_window_field_text(win, list_name_x, list_row_y(row), shape_names[row],
                         int16_t(std::strlen(shape_text(SHT_EMPTY))), 0);
}

void draw_list_selection(window_rec* win) {
  set_window_colour(win, list_colour_selected);
  draw_window_text(win, list_marker_x, list_row_y(shape_current_shape), "*", 1);
  draw_list_name(win, shape_current_shape, list_colour_selected);
}

void draw_list_preview(window_rec* win) {
  draw_shape_preview(shape_current_shape, int16_t(win->client_x0 + 90), int16_t(win->client_y0 + 10), 200, 150);
}

}  // namespace

void draw_shape_list(window_rec* win, int16_t* redraw, int16_t* row_drawn, const char* hint) {
  if (*redraw == -1) {
    const int16_t x = win->client_x0, y = win->client_y0;
    const int16_t kept = get_colour();
    set_colour(list_colour_other);
    draw_line(int16_t(x + 85), int16_t(y + 7), int16_t(x + 85), int16_t(y + 175));
    set_colour(kept);
    for (int16_t r = 0; r < shape_count; ++r) draw_list_name(win, r, list_colour_other);
    draw_list_selection(win);
    show_hint_text(hint, 0);
    *redraw = 0;
    *row_drawn = shape_current_shape;
    draw_list_preview(win);
  }
  if (shape_current_shape != *row_drawn) {
    // The old row and the new one are different rows: the order of the two
    // redraws does not change the pixels.
    if (*row_drawn >= 0 && *row_drawn < shape_count) {
      clear_window_cells(win, list_marker_x, list_row_y(*row_drawn), 1);
      draw_list_name(win, *row_drawn, list_colour_other);
    }
    draw_list_selection(win);
    draw_list_preview(win);
    *row_drawn = shape_current_shape;
  }
  set_window_colour(win, list_colour_selected);
}

void mark_shape_list_row_open(window_rec* win, int16_t row) {
  clear_shape_list_row(win, row);
  draw_list_name(win, row, list_colour_open);
}

void clear_shape_list_row(window_rec* win, int16_t row) { clear_window_cells(win, list_marker_x, list_row_y(row), 6); }
