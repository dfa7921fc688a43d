// The lathe's graphics view: the scales of the main view with Z across and X
// up (world units per pixel x 128, the width following the window's aspect),
// the origin from the zoom settings 66-68, the start position held inside the
// travels, the rows of the position text block, the travel marks of the
// views and the zoom box. The view is published into tool_path_view_state,
// where the screen framework's mapping and clipping read it, with Z as its
// horizontal and X as its vertical axis. CNC thread.
#include "lathe/pages/graphics_plot.h"

#include <cmath>

#include "executive/cycle_start.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_page.h"
#include "interpreter/graphics_view.h"
#include "interpreter/motion_queue.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "program/editor_menus.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

namespace {

constexpr int16_t RECT_TOOL_PATH = 1, RECT_INSET = 2, RECT_DEPTH = 3, RECT_STATUS = 4;
constexpr int16_t G_Z = 0, G_X = 1, G_Y = 2;
constexpr int16_t text_row_pixels = 14;
constexpr int16_t mark_reach = 9;  // the Z limit line shows while no more than this left of the window

// Mended: a scale of 0 (zero travel parameters) is taken as 1.
int32_t nonzero(int32_t scale) { return scale != 0 ? scale : 1; }

// The framework's copy of the view: Z is its horizontal, X its vertical axis.
void publish_view_state() {
  publish_tool_path_view(lathe_graphics_origin[G_Z], lathe_graphics_origin[G_X], lathe_graphics_scale[G_Z],
                         lathe_graphics_scale[G_X]);
}

void draw_zoom_frame(int16_t view, int16_t style) {
  if (view != RECT_TOOL_PATH && view != RECT_INSET) return;
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto map = view == RECT_TOOL_PATH ? map_world_to_graphics_view : map_world_to_inset_view;
  if (!map(zoom_box.left, zoom_box.top, &x0, &y0) || !map(zoom_box.right, zoom_box.bottom, &x1, &y1)) return;
  draw_frame_in_rect(x0, y0, x1, y1, view, style);
  draw_view_marks(view);
}

}  // namespace

// --- the view ---

void init_graphics_screen(int16_t mode) {
  // 1. The clip window and the window's pixels.
  set_clip_window(RECT_TOOL_PATH, 0);
  view_pixel_width = int16_t(clip_window.right - clip_window.left + 1);
  view_pixel_height = int16_t(clip_window.bottom - clip_window.top + 1);
  if (view_pixel_width <= 0 || view_pixel_height <= 0) return;
  // Mended: a view height of 0 (GRAPH SCALE never set, as after the lathe's
  // factory values) would show nothing; the full view of the travels is
  // taken and kept in the settings instead.
  if (graphics_view_height <= 0) init_graphics_view(1);
  // 2. X (up) from the view height; the width follows the aspect, Z (across) from it.
  const double a = graphics_view_aspect();
  lathe_graphics_scale[G_X] = nonzero(int32_t(double(graphics_view_height) / view_pixel_height * 128.0));
  graphics_view_width = int32_t(double(view_pixel_width) * a * lathe_graphics_scale[G_X]) >> 7;
  if (graphics_view_height == -inset_extent_y) inset_extent_x = -graphics_view_width;
  lathe_graphics_scale[G_Z] = nonzero(int32_t(double(graphics_view_width) / view_pixel_width * 128.0));
  for (int16_t i = G_Y; i < graphics_axes; ++i) lathe_graphics_scale[i] = lathe_graphics_scale[G_X];
  // 3. The origin and the start position.
  reset_graphics_origin();
  if (!(mode == 2 && single_block_switch == -1 && !(run_mode_marks & 0x1))) check_graphics_start_position();
  // 4. The zoom box is the current view.
  set_zoom_box_to_view(lathe_graphics_origin[G_Z], lathe_graphics_origin[G_X]);
  publish_view_state();
  save_graphics_clip_bounds();
  help_topic = HELP_TOPIC_GRAPHICS;
  // 5. The position text block ends at the window's bottom row.
  graphics_position_row = int16_t(view_rect_table[RECT_TOOL_PATH].y1 - text_row_pixels * count_graphics_position_rows());
  view_rect_table[RECT_STATUS].y0 = graphics_position_row;
  simulated_command_pending = 0;
  simulated_restart_pending = 0;
}

void reset_graphics_origin() {
  lathe_graphics_origin[G_Z] = -get_setting(SETTING_GRAPHICS_X_OFFSET);
  lathe_graphics_origin[G_X] = -get_setting(SETTING_GRAPHICS_Y_OFFSET);
  lathe_graphics_origin[G_Y] = -get_setting(SETTING_GRAPHICS_Z_OFFSET);
  for (int16_t i = G_Y + 1; i < graphics_axes; ++i) lathe_graphics_origin[i] = 0;
}

void check_graphics_start_position() {
  for (int16_t a = 0; a < graphics_axes; ++a) {
    const int32_t lower = -get_axis_scale_units(a), upper = 0;
    if (graphics_positions[a] < lower || graphics_positions[a] > upper) graphics_positions[a] = upper;
  }
}

int16_t count_graphics_position_rows() {
  int16_t n = 6;
  if (view_rect_table[RECT_STATUS].flags & VIEW_RECT_STATUS) ++n;
  n = int16_t(n + get_setting(SETTING_AUX_AXIS_NUMBER));
  for (int16_t a : {int16_t(3), int16_t(4), int16_t(5)})
    if (axis_selectable(a)) ++n;
  return n;
}

int32_t graphics_x_to_row(int32_t value, int16_t* out) {
  const int32_t scale = nonzero(lathe_graphics_scale[G_X]);
  const int32_t d =
      int32_t((int64_t(value) - lathe_graphics_origin[G_X] - exec_work_offset[AXIS_Z] / 10) * 128 / scale);
  *out = int16_t(view_rect_table[RECT_DEPTH].y1 - d);
  return d;
}

// --- marks and zoom box ---

void draw_view_marks(int16_t view) {
  if (view < RECT_TOOL_PATH || view > RECT_DEPTH) return;
  const view_rect_rec& r = view_rect_table[view];
  draw_rect_table_frame(r.x0, r.y0, r.x1, r.y1, 1, view);
  if (view == RECT_TOOL_PATH) draw_main_view_marks();
  if (view == RECT_INSET) draw_inset_view_marks();
  if (view == RECT_DEPTH) {
    int16_t row = 0;
    graphics_x_to_row(0, &row);
    if (row >= r.y0 && row <= r.y1) draw_line(r.x0, row, r.x1, row);
  }
}

// The Z and X lower travel limits as lines of the main view.
void draw_main_view_marks() {
  const view_rect_rec& r = view_rect_table[RECT_TOOL_PATH];
  int16_t col = 0, row = 0;
  if (!map_world_to_graphics_view(-get_axis_scale_units(AXIS_Z), -get_axis_scale_units(AXIS_X), &col, &row)) return;
  if (col + mark_reach >= r.x0) draw_clipped_line(col, r.y0, col, r.y1, 0);
  draw_clipped_line(r.x0, row, r.x1, row, 0);
}

void draw_inset_view_marks() {
  const view_rect_rec& r = view_rect_table[RECT_INSET];
  int16_t col = 0, row = 0;
  if (!map_world_to_inset_view(-get_axis_scale_units(AXIS_Z), -get_axis_scale_units(AXIS_X), &col, &row)) return;
  if (col < r.x1) draw_line(col, r.y0, col, r.y1);
  if (row <= r.y1) draw_line(r.x0, row, r.x1, row);
}

// Kept: the box is drawn with the toggling frame of the common page, so the
// zoom keys erase it by drawing it again.
void draw_zoom_box(int16_t view) { draw_zoom_frame(view, -1); }

void draw_zoom_box_plain(int16_t view) { draw_zoom_frame(view, 0); }

void update_zoom_window(int16_t view) {
  if (view != RECT_TOOL_PATH && view != RECT_INSET) return;
  publish_view_state();
  draw_zoom_box(view);
}

// --- zoom routines nothing calls ---

// The zoom toggle through the lathe's own conversion: the box of view 1 is
// drawn (or, drawn again, erased) and the zoom option bit follows it.
void toggle_zoom_box_lathe() {
  update_zoom_window(RECT_TOOL_PATH);
  graphics_option_word = int16_t(graphics_option_word ^ GRAPHICS_OPTION_ZOOM);
}

// The zoom box of the inset view, with the zoom option cleared.
void draw_inset_zoom_box() {
  draw_zoom_box(RECT_INSET);
  graphics_option_word = int16_t(graphics_option_word & ~GRAPHICS_OPTION_ZOOM);
}
