// The graphics segment ring and its replay, and the Z view's tool picture with
// its flutes, tip, spindle face and work-zero line. CNC thread.
#include "interpreter/graphics_ring.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "config.h"

#include "executive/cycle_state.h"
#include "interpreter/axis_targets.h"
#include "interpreter/graphics_view.h"
#include "interpreter/modal_state.h"
#include "screen/draw_primitives.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"

graphics_segment_ring_rec graphics_segment_ring;
int16_t work_zero_line_row = -1;

namespace {

constexpr int16_t RECT_TOOL_PATH = 1, RECT_Z_VIEW = 3;
// Colours of the work-zero line: inside the Z view, clamped to its top, clamped to its bottom.
constexpr uint8_t WORK_ZERO_COLOUR = 56, WORK_ZERO_ABOVE_COLOUR = 7, WORK_ZERO_BELOW_COLOUR = 71;

int16_t next_slot(int16_t i) { return i >= graphics_ring_size - 1 ? int16_t(0) : int16_t(i + 1); }

// A plotted step ends by drawing the tool marker at its end point, and the
// next step begins by erasing it there (drawing it again). Within a replay
// the drawing at the end is held back: when the next step starts at the same
// point the two become one pass over the marker's pixels (they give the same
// pixels as two), and anything else that might touch the marker's pixels
// first has the held drawing done. Inset lines away from the marker do not
// touch them and pass it by.
struct held_marker_rec {
  bool held;
  int16_t x, y;
};
held_marker_rec held_marker;

// The Z view's tool picture is held back the same way (MILL): drawn at the
// end of one step and erased at the start of the next, the two become one
// pass (draw_z_view_tool_twice). Its pixels all lie in the Z view's columns;
// anything else that may reach those columns first has it drawn.
struct held_tool_rec {
  bool held;
  int16_t depth, phase;
};
held_tool_rec held_tool;

int16_t nn(int16_t v) { return v < 0 ? 0 : v; }

// What a replay knows once for all its segments. direct: the frame-buffer
// driver's path marker and line are installed (nothing in a replay installs
// another). window_set: the tool-path view's clip window has been set (every
// later set_clip_window of the replay sets the same bounds: nothing in it
// changes the view rectangles). fast: both, and the window not left or above
// the screen's corner, so that a point inside it needs neither the clamp to
// 16 bits nor the driver wrappers' raise to 0: its markers and lines go
// straight to the frame buffer.
struct replay_rec {
  bool direct, window_set, fast;
};
replay_rec replay;

void set_tool_path_window() {
  if (replay.window_set) return;
  set_clip_window(RECT_TOOL_PATH, 0);
  replay.window_set = replay.direct;
  replay.fast = replay.direct && clip_window.left >= 0 && clip_window.top >= 0;
}

bool inside_clip_window(int32_t x, int32_t y) {
  const clip_window_rec& c = clip_window;
  return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
}

// plot_clipped_marker, for a marker the window holds in one call.
void plot_marker(int16_t x, int16_t y, int16_t times = 1) {
  if (!replay.fast) {
    plot_clipped_marker(x, y, times);
    return;
  }
  if (!inside_clip_window(x, y)) return;
  const graphics_driver_rec& d = *current_graphics_driver;
  fb_draw_path_marker(x, y, d.foreground, d.background, times);
}

// draw_clipped_line in the tool-path window, a line with both ends inside it
// in one call (leaving the clip line's ends as the clipper does).
void draw_path_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!replay.fast || !inside_clip_window(x1, y1) || !inside_clip_window(x2, y2)) {
    draw_clipped_line(x1, y1, x2, y2, 0);
    return;
  }
  clip_p0 = {x1, y1};
  clip_p1 = {x2, y2};
  fb_draw_line(x1, y1, x2, y2, current_graphics_driver->foreground);
}

// draw_line, in one call where the frame buffer is installed.
void draw_replay_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!replay.direct) {
    draw_line(x1, y1, x2, y2);
    return;
  }
  fb_draw_line(nn(x1), nn(y1), nn(x2), nn(y2), current_graphics_driver->foreground);
}

void draw_held_tool();
bool draw_z_view_tool_twice(int16_t depth, int16_t phase);

// True when columns c0..c1 may meet the Z view's (always, when the view
// reaches left of column 0: the driver wrappers raise its columns to 0).
bool meets_z_view_columns(int32_t c0, int32_t c1) {
  const view_rect_rec& r = view_rect_table[RECT_Z_VIEW];
  return r.x0 < 0 || !(c1 < r.x0 || c0 > r.x1);
}

// The held tool is drawn before a marker at x that may meet it.
void before_marker_at(int16_t x) {
  if (held_tool.held && meets_z_view_columns(nn(x) - 20, nn(x) + 20)) draw_held_tool();
}

// The held tool is drawn before a line from x1 to x2 that may meet it.
void before_line(int16_t x1, int16_t x2) {
  if (held_tool.held && meets_z_view_columns(std::min(nn(x1), nn(x2)), std::max(nn(x1), nn(x2))))
    draw_held_tool();
}

void draw_held_marker() {
  if (!held_marker.held) return;
  before_marker_at(held_marker.x);
  held_marker.held = false;
  set_tool_path_window();
  plot_marker(held_marker.x, held_marker.y);
}

// The marker a step starts with: the held one at the same point is erased with it.
void first_marker(int16_t x, int16_t y) {
  before_marker_at(x);
  int16_t times = 1;
  if (held_marker.held && held_marker.x == x && held_marker.y == y) {
    held_marker.held = false;
    times = 2;
  } else {
    draw_held_marker();
  }
  plot_marker(x, y, times);
}

// The marker a step ends with: held.
void last_marker(int16_t x, int16_t y) {
  draw_held_marker();
  held_marker = {true, x, y};
}

// True when the line's pixels cannot meet the held marker's: every point of
// the marker lies within 20 pixels of its centre, every point of a line within
// the box of its ends (both as the driver wrappers raise them to 0).
bool away_from_held_marker(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int32_t mx = nn(held_marker.x), my = nn(held_marker.y);
  const int32_t lx0 = std::min(nn(x1), nn(x2)), lx1 = std::max(nn(x1), nn(x2));
  const int32_t ly0 = std::min(nn(y1), nn(y2)), ly1 = std::max(nn(y1), nn(y2));
  return lx1 < mx - 20 || lx0 > mx + 20 || ly1 < my - 20 || ly0 > my + 20;
}

// True when the Z view's tool picture cannot meet the held marker's pixels:
// every point of the picture (tip, face, flutes, work-zero lines) lies in the
// columns of the Z view's rectangle, every point of the marker within 20
// columns of its centre. Drawing the two in either order then gives the same
// pixels, and the marker drawn at a step's end can still be erased with the
// next step's first marker in one pass.
bool z_view_away_from_held_marker() {
  const view_rect_rec& r = view_rect_table[RECT_Z_VIEW];
  if (r.x0 < 0) return false;  // the driver wrappers would raise its columns to 0
  const int32_t mx = nn(held_marker.x);
  return r.x1 < mx - 20 || r.x0 > mx + 20;
}

void draw_order(const graphics_segment_rec& s) {
  switch (s.type) {
    case GSEG_MOVE:
      set_tool_path_window();
      first_marker(s.x1, s.y1);
      last_marker(s.x2, s.y2);
      break;
    case GSEG_LINE:
      set_tool_path_window();
      first_marker(s.x1, s.y1);
      before_line(s.x1, s.x2);
      draw_path_line(s.x1, s.y1, s.x2, s.y2);
      last_marker(s.x2, s.y2);
      break;
    case GSEG_MARKER:
      set_tool_path_window();
      last_marker(s.x1, s.y1);
      break;
    case GSEG_INSET_LINE:
      if (held_marker.held && !away_from_held_marker(s.x1, s.y1, s.x2, s.y2)) draw_held_marker();
      before_line(s.x1, s.x2);
      draw_replay_line(s.x1, s.y1, s.x2, s.y2);
      break;
    case GSEG_Z_TOOL:
      if constexpr (is_lathe) {
        draw_held_marker();
        break;  // the LATHE page has no Z view
      }
      if (held_marker.held && !z_view_away_from_held_marker()) draw_held_marker();
      // The picture the last step drew, erased here: one pass for both.
      if (held_tool.held && held_tool.depth == s.x1 && held_tool.phase == s.y1 &&
          draw_z_view_tool_twice(s.x1, s.y1)) {
        held_tool.held = false;
      } else {
        draw_held_tool();
        draw_z_view_tool(s.x1, s.y1);
      }
      held_tool = {true, s.x2, s.y2};
      break;
    case GSEG_DRILL_POINT:
      draw_held_tool();
      draw_held_marker();
      draw_clipped_line(s.x1 - 3, s.y1 - 3, s.x1 + 3, s.y1 + 3, 0);
      draw_clipped_line(s.x1 - 3, s.y1 + 3, s.x1 + 3, s.y1 - 3, 0);
      break;
    default:
      draw_held_tool();
      draw_held_marker();
      break;
  }
}

void toggle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  draw_toggle_line(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
}

constexpr int16_t NO_ROW = INT16_MIN;

// The work-zero line of the Z view: moved when the row changed, drawn while a
// cycle runs. Returns the row drawn solid, NO_ROW when none.
// The row of the Z view's work-zero line below the face row top, and its
// colour (kept inside the view, in another colour where it is clamped).
int16_t work_zero_row(int16_t top, uint8_t* colour) {
  const view_rect_rec& r = view_rect_table[RECT_Z_VIEW];
  const int32_t scale = graphics_scale[AXIS_Z];
  const int32_t wz =
      scale == 0 ? 0 : int32_t((int64_t(work_offsets_in_effect[AXIS_Z]) - graphics_origin[AXIS_Z]) * 128 / scale);
  int16_t row = int16_t(top + wz);
  *colour = WORK_ZERO_COLOUR;
  if (row <= r.y0) {
    row = int16_t(r.y0 + 1);
    *colour = WORK_ZERO_ABOVE_COLOUR;
  } else if (row >= r.y1) {
    row = int16_t(r.y1 - 1);
    *colour = WORK_ZERO_BELOW_COLOUR;
  }
  return row;
}

int16_t draw_work_zero_line(int16_t top, int16_t cx, int16_t hw) {
  const view_rect_rec& r = view_rect_table[RECT_Z_VIEW];
  uint8_t colour = WORK_ZERO_COLOUR;
  const int16_t row = work_zero_row(top, &colour);
  if (work_zero_line_row == -1) work_zero_line_row = row;
  const uint8_t saved = set_foreground(colour);
  if (work_zero_line_row != row)
    draw_and_toggle_line(int16_t(r.x0 + 1), work_zero_line_row, int16_t(r.x1 - 1), work_zero_line_row);
  if (cycle_running) draw_line(int16_t(cx - hw), row, int16_t(cx + hw), row);
  work_zero_line_row = row;
  set_foreground(saved);
  return cycle_running ? row : NO_ROW;
}

// The tool picture's toggled lines as draw_z_view_tool draws them, the tip
// first; -1 when they do not fit in lines.
constexpr int16_t max_tool_lines = 64;
int16_t z_tool_lines(int16_t depth, int16_t phase, int16_t cx, int16_t hw, int16_t top,
                     int16_t (&lines)[max_tool_lines][4]) {
  int16_t n = 0;
  auto add = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (n >= max_tool_lines) {
      n = -1;
      return;
    }
    lines[n][0] = int16_t(x0), lines[n][1] = int16_t(y0), lines[n][2] = int16_t(x1), lines[n][3] = int16_t(y1);
    ++n;
  };
  add(cx - hw, top + depth, cx + hw, top + depth);
  int32_t e = -phase - hw;
  for (; e < 0 && n >= 0; e += hw) {
    if (depth + e <= 0) continue;
    if (e + 2 * hw <= depth)
      add(cx + hw + e, top, cx - hw, top + e + 2 * hw);
    else
      add(cx + hw + e, top, cx + hw + e - depth, top + depth);
  }
  for (; n >= 0 && depth > e + 2 * hw; e += hw) add(cx + hw, top + e, cx - hw, top + e + 2 * hw);
  for (; n >= 0 && depth > e; e += hw) add(cx + hw, top + e, cx + hw + e - depth, top + depth);
  return n;
}

// draw_z_view_tool twice at the same depth and phase, as one pass; false,
// drawing nothing, where the frame buffer cannot take it so. Within a replay
// the second drawing sets the same face and work-zero rows and toggles the
// same lines: a pixel only toggled ends as two toggles leave it (fg stays,
// any other colour becomes bg); a pixel of a set row ends as one drawing
// leaves it: set, then toggled by the flute that crosses the row there (the
// flutes are 45-degree lines of one direction, so no two share a pixel and
// each crosses a row once; the tip is toggled before the rows are set).
bool draw_z_view_tool_twice(int16_t depth, int16_t phase) {
  const view_rect_rec& r = view_rect_table[RECT_Z_VIEW];
  const int16_t hw = int16_t((r.x1 - r.x0) / 2);
  if (hw <= 0) return true;  // each drawing draws nothing
  const int16_t cx = int16_t(r.x0 + hw);
  int16_t top = 0;
  map_z_to_view_row(0, &top);
  int16_t lines[max_tool_lines][4];
  const int16_t n = z_tool_lines(depth, phase, cx, hw, top, lines);
  if (n < 1) return false;
  // The box of every pixel: the lines, the face row and the work-zero rows
  // (inside the view's rectangle).
  int32_t x0 = cx - hw, x1 = cx + hw, y0 = std::min<int32_t>(top, r.y0), y1 = std::max<int32_t>(top, r.y1);
  for (int16_t i = 0; i < n; ++i) {
    const int32_t dx = std::abs(lines[i][2] - lines[i][0]), dy = std::abs(lines[i][3] - lines[i][1]);
    if (dx != 0 && dy != 0 && dx != dy) return false;
    for (int16_t end = 0; end < 4; end += 2) {
      const int32_t x = lines[i][end], y = lines[i][end + 1];
      x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1;
      y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
    }
  }
  if (x0 < 0 || y0 < 0 || x1 > INT16_MAX || y1 > INT16_MAX ||
      !toggle_twice_possible(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)))
    return false;
  // Where the work-zero line stays on its row (nearly always), the frame
  // buffer draws the whole picture in one call: the same primitives in the
  // same order, its report the box around their reports.
  uint8_t zero_colour = WORK_ZERO_COLOUR;
  const int16_t zero = work_zero_row(top, &zero_colour);
  const int16_t zero_row = cycle_running ? zero : NO_ROW;
  if ((work_zero_line_row == -1 || work_zero_line_row == zero) &&
      (zero_row == NO_ROW || (zero_row >= y0 && zero_row <= y1))) {
    draw_tool_picture_twice(lines, n, int16_t(cx - hw), int16_t(cx + hw), top, zero_row, zero_colour);
    work_zero_line_row = zero;
    set_foreground(get_foreground());  // as draw_work_zero_line leaves the drawing colour
    return true;
  }
  draw_toggle_line_twice(lines[0][0], lines[0][1], lines[0][2], lines[0][3], NO_ROW, NO_ROW);  // the tip
  draw_line(int16_t(cx - hw), top, int16_t(cx + hw), top);
  const int16_t work_zero = draw_work_zero_line(top, cx, hw);
  for (int16_t i = 1; i < n; ++i) draw_toggle_line_twice(lines[i][0], lines[i][1], lines[i][2], lines[i][3], top, work_zero);
  return true;
}

void draw_held_tool() {
  if (!held_tool.held) return;
  held_tool.held = false;
  draw_z_view_tool(held_tool.depth, held_tool.phase);
}

}  // namespace

// --- the ring ---

void clear_graphics_ring() {
  for (graphics_segment_rec& s : graphics_segment_ring.slots) s.type = GSEG_EMPTY;
  graphics_segment_ring.write_index = 0;
  graphics_segment_ring.read_index = 0;
}

void add_graphics_segment(int16_t type, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  graphics_segment_ring_rec& g = graphics_segment_ring;
  g.slots[g.write_index] = {type, x1, y1, x2, y2};
  g.write_index = next_slot(g.write_index);
}

int16_t take_graphics_segment(graphics_segment_rec* out) {
  graphics_segment_ring_rec& g = graphics_segment_ring;
  graphics_segment_rec& s = g.slots[g.read_index];
  if (s.type == GSEG_EMPTY) return 0;
  *out = s;
  s.type = GSEG_EMPTY;
  g.read_index = next_slot(g.read_index);
  return -1;
}

void replay_graphics_segments() {
  graphics_segment_rec s;
  if (graphics_segment_ring.slots[graphics_segment_ring.read_index].type == GSEG_EMPTY) return;
  // A replay draws a dozen short lines a plotted step (the spinning tool
  // picture above all): the window hears of them once.
  begin_screen_report_batch();
  replay = {frame_buffer_paths_installed(), false, false};
  while (take_graphics_segment(&s)) draw_order(s);
  draw_held_marker();
  draw_held_tool();
  replay = {};
  end_screen_report_batch();
}

// --- the Z view ---

void draw_z_view_tool(int16_t depth, int16_t phase) {
  const view_rect_rec& r = view_rect_table[RECT_Z_VIEW];
  const int16_t hw = int16_t((r.x1 - r.x0) / 2);
  if (hw <= 0) return;  // mended: a rectangle without width has no flutes to step through
  const int16_t cx = int16_t(r.x0 + hw);
  int16_t top = 0;
  map_z_to_view_row(0, &top);
  // Tool tip (toggled) and spindle face (solid).
  toggle(cx - hw, top + depth, cx + hw, top + depth);
  draw_line(int16_t(cx - hw), top, int16_t(cx + hw), top);
  (void)draw_work_zero_line(top, cx, hw);
  // Flutes: 45-degree lines hw apart between the face and the tip, shifted by the phase.
  int32_t e = -phase - hw;
  for (; e < 0; e += hw) {
    if (depth + e <= 0) continue;
    if (e + 2 * hw <= depth)
      toggle(cx + hw + e, top, cx - hw, top + e + 2 * hw);
    else
      toggle(cx + hw + e, top, cx + hw + e - depth, top + depth);
  }
  for (; depth > e + 2 * hw; e += hw) toggle(cx + hw, top + e, cx - hw, top + e + 2 * hw);
  for (; depth > e; e += hw) toggle(cx + hw, top + e, cx + hw + e - depth, top + depth);
}

void reset_work_zero_line() { work_zero_line_row = -1; }

void reset_graphics_ring_words() {
  clear_graphics_ring();  // graphics_segment_ring: every slot empty, both indices 0
  held_marker = {};
  held_tool = {};
  replay = {};
  work_zero_line_row = -1;
}
