// The tool-path graphics view: extents from the axis travels, the full view
// fitted to the tool-path rectangle's aspect, scales in world units per pixel
// times 128 (so the plots need integers only), the origin from the zoom
// settings 66-68, the zoom box and the status window's height. Setting 65
// holds the view height / 10. CNC thread.
#include "interpreter/graphics_view.h"

#include "config.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/motion_queue.h"
#include "executive/spindle.h"
#ifdef ZELK_MILL
#include "toolchanger/tool_changer.h"
#else
#include "lathe/control/run_time_blocks.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/pages/graphics_plot.h"
#endif
#include "program/editor_menus.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

tool_path_view_rec tool_path_view_state = {0, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, -1};
// The real machine's words as GRAPHICS was entered; kept_valid 0 none. The
// simulation's spindle blocks write the spindle words for its tool picture,
// and the program reset that leaving GRAPHICS runs clears them, while the
// real spindle goes on turning.
struct kept_machine_words_rec {
  int16_t kept_valid;
  int16_t spindle_way;            // spindle_direction
  int16_t commanded_way;          // commanded_spindle_direction
  int16_t programmed_way;         // programmed_spindle_direction
  uint16_t commanded_speed;       // commanded_spindle_speed, rpm
  int16_t changer_spindle_way;    // MILL: spindle_output_direction
  int16_t turret_tool, offset_number;  // LATHE: the interpreter's turret tool and offset
  int16_t spindle_bits, spindle_running;  // LATHE: the main spindle's run words
};
kept_machine_words_rec kept_machine_words;
int32_t graphics_positions[10];
int32_t graphics_targets[10];
int16_t simulated_tool;
int16_t simulated_tool_read;
int32_t graphics_extent_x;
int32_t graphics_extent_y;
int32_t graphics_extent_z;
int32_t graphics_view_width;
int32_t graphics_view_height;
int32_t graphics_view_depth;
int32_t inset_extent_x;
int32_t inset_extent_y;
int32_t graph_scale_limit = graph_scale_limit_start;
int16_t view_pixel_width;
int16_t view_pixel_height;
int16_t z_view_pixel_height;
int32_t graphics_scale[5];
int32_t graphics_origin[5];
zoom_box_rec zoom_box;
int16_t graphics_restart_flag;
int16_t graphics_program_view;
int16_t graphics_option_word;
int16_t graphics_segment_type;

namespace {

constexpr int16_t RECT_TOOL_PATH = 1, RECT_Z_VIEW = 3, RECT_STATUS = 4;

int32_t travel_extent(int16_t axis) {
  const int32_t t = get_axis_scale_units(axis);
  return t > 100 ? -t : 100;
}

// An axis counted in the status window: enabled and available.
bool status_axis(int16_t axis) { return !axis_disabled(axis) && !axis_unavailable(axis); }

// The framework's copy of the view: origin, scales, inset extents and the
// world bounds the visibility test clips against.
void publish_view_state() {
  publish_tool_path_view(graphics_origin[AXIS_X], graphics_origin[AXIS_Y], graphics_scale[AXIS_X],
                         graphics_scale[AXIS_Y]);
}

}  // namespace

// --- view geometry ---

double graphics_view_aspect() {
  const float a = get_screen_aspect(10);
  return a > 0.0f ? double(a) : 1.0;
}

void publish_tool_path_view(int32_t origin_h, int32_t origin_v, int32_t scale_h, int32_t scale_v) {
  tool_path_view_rec& v = tool_path_view_state;
  v.origin_x = origin_h;
  v.origin_y = origin_v;
  v.scale_x = scale_h;
  v.scale_y = scale_v;
  v.extent_x = inset_extent_x;
  v.extent_y = inset_extent_y;
  v.right = origin_h;
  v.left = origin_h - graphics_view_width;
  v.top = origin_v;
  v.bottom = origin_v - graphics_view_height;
}

void compute_travel_extents() {
  // The lathe's view has Z across and X up.
  graphics_extent_x = travel_extent(is_lathe ? AXIS_Z : AXIS_X);
  graphics_extent_y = travel_extent(is_lathe ? AXIS_X : AXIS_Y);
  graphics_extent_z = travel_extent(is_lathe ? AXIS_Y : AXIS_Z);
}

void compute_view_pixel_sizes() {
  const view_rect_rec& r1 = view_rect_table[RECT_TOOL_PATH];
  const view_rect_rec& r3 = view_rect_table[RECT_Z_VIEW];
  view_pixel_width = int16_t(r1.x1 - r1.x0 + 1);
  view_pixel_height = int16_t(r1.y1 - r1.y0 + 1);
  z_view_pixel_height = int16_t(r3.y1 - r3.y0 + 1);
}

void fit_view_to_window() {
  const double a = graphics_view_aspect();
  const double window = double(view_pixel_width) * a / double(view_pixel_height);
  const double travel = double(graphics_extent_x) / double(graphics_extent_y);
  if (window >= travel) {
    // The window is relatively wider than the travel: the whole Y travel shows.
    graphics_view_height = -graphics_extent_y;
    graphics_view_width = int32_t(double(graphics_view_height) * view_pixel_width * a / view_pixel_height);
    inset_extent_y = graphics_extent_y;
  } else {
    graphics_view_width = -graphics_extent_x;
    graphics_view_height = int32_t(double(graphics_view_width) * view_pixel_height / (view_pixel_width * a));
    inset_extent_y = -graphics_view_height;
    inset_extent_x = graphics_extent_x;
    graph_scale_limit = graphics_view_height;
  }
  graphics_view_depth = -graphics_extent_z;
}

void init_graphics_view(int16_t mode) {
  compute_view_pixel_sizes();
  compute_travel_extents();
  fit_view_to_window();
  if (mode == 1) set_graphics_zoom_settings(graphics_view_height / 10, 0, 0, 0);
}

void set_graphics_zoom_settings(int32_t height_div_10, int32_t x, int32_t y, int32_t z) {
  set_setting(SETTING_GRAPH_SCALE, height_div_10);
  set_setting(SETTING_GRAPHICS_X_OFFSET, x);
  set_setting(SETTING_GRAPHICS_Y_OFFSET, y);
  set_setting(SETTING_GRAPHICS_Z_OFFSET, z);
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
}

int32_t graphics_tool_change_offset() {
  return counts_to_units(par<PAR_Z_TOOL_CHANGE_OFFSET>(), AXIS_Z);
}

void setup_graphics_scales(int16_t mode) {
#ifndef ZELK_MILL
  // The lathe sets up its own view (Z across, X up).
  if constexpr (is_lathe) {
    init_graphics_screen(mode);
    return;
  }
#endif
  // 1-2. The clip window and the row limits, and their pixel sizes.
  set_clip_window(RECT_TOOL_PATH, 0);
  set_graphics_row_limits(RECT_Z_VIEW);
  view_pixel_width = int16_t(clip_window.right - clip_window.left + 1);
  view_pixel_height = int16_t(clip_window.bottom - clip_window.top + 1);
  z_view_pixel_height = int16_t(tool_path_view_state.row_bottom - tool_path_view_state.row_top + 1);
  // 3. Y first; the width follows the window's aspect.
  const double a = graphics_view_aspect();
  graphics_scale[AXIS_Y] = int32_t(double(graphics_view_height) / view_pixel_height * 128.0);
  graphics_view_width = int32_t(double(view_pixel_width) * a * graphics_scale[AXIS_Y]) >> 7;
  if (graphics_view_height == -inset_extent_y) inset_extent_x = -graphics_view_width;
  graphics_scale[AXIS_X] = int32_t(double(graphics_view_width) / view_pixel_width * 128.0);
  // 4. Z covers its travel and the tool-change offset above home.
  graphics_view_depth = -graphics_extent_z + graphics_tool_change_offset();
  graphics_scale[AXIS_Z] = int32_t(double(graphics_view_depth) / z_view_pixel_height * 128.0);
  graphics_scale[AXIS_A] = graphics_scale[AXIS_B] = graphics_scale[AXIS_Y];
  // 5-6.
  set_graphics_origin();
  if (!(mode == 2 && single_block_switch == -1 && !(run_mode_marks & 0x1))) clamp_graphics_position();
  // 7. The zoom box is the current view.
  set_zoom_box_to_view(graphics_origin[AXIS_X], graphics_origin[AXIS_Y]);
  // 8-11.
  publish_view_state();
  save_graphics_clip_bounds();
  help_topic = HELP_TOPIC_GRAPHICS;
  view_rect_table[RECT_STATUS].y0 =
      int16_t(view_rect_table[RECT_TOOL_PATH].y1 - 14 * count_graphics_status_lines());
  simulated_command_pending = 0;
  simulated_restart_pending = 0;
}

void set_zoom_box_to_view(int32_t right, int32_t top) {
  zoom_box.right = right;
  zoom_box.left = right - graphics_view_width;
  zoom_box.top = top;
  zoom_box.bottom = top - graphics_view_height;
  zoom_box.step_x = graphics_view_width / 20;
  zoom_box.step_y = graphics_view_height / 20;
}

void set_graphics_origin() {
  graphics_origin[AXIS_X] = -get_setting(SETTING_GRAPHICS_X_OFFSET);
  graphics_origin[AXIS_Y] = -get_setting(SETTING_GRAPHICS_Y_OFFSET);
  graphics_origin[AXIS_Z] = -get_setting(SETTING_GRAPHICS_Z_OFFSET);
  graphics_origin[AXIS_A] = 0;
  graphics_origin[AXIS_B] = 0;
}

void clamp_graphics_position() {
  for (int16_t a = 0; a < 5; ++a) {
    const int32_t upper = counts_to_units(axis_plus_limit[a], a);
    const int32_t lower = counts_to_units(axis_minus_limit[a], a);
    if (graphics_positions[a] < lower || graphics_positions[a] > upper) graphics_positions[a] = upper;
  }
}

int16_t count_graphics_status_lines() {
  int16_t n = 6;
  if (view_rect_table[RECT_STATUS].flags & VIEW_RECT_STATUS) ++n;
  if (status_axis(AXIS_A)) ++n;
  if (status_axis(AXIS_B)) ++n;
  n = int16_t(n + get_setting(SETTING_AUX_AXIS_NUMBER));
  if (second_board_present.load(std::memory_order_relaxed))
    for (int16_t a = 6; a <= 9; ++a)
      if (status_axis(a)) ++n;
  return n;
}

int32_t map_z_to_view_row(int32_t z, int16_t* row) {
  // Mended: a zero Z scale (no view set up yet) maps to the rectangle's top.
  const int32_t scale = graphics_scale[AXIS_Z];
  const int32_t d = scale == 0 ? 0
                               : int32_t((int64_t(z) - graphics_tool_change_offset() - graphics_origin[AXIS_Z]) *
                                         128 / scale);
  *row = int16_t(view_rect_table[RECT_Z_VIEW].y0 - d);
  return d;
}

void enter_graphics_mode(int16_t mode) {
  tool_path_view_state.selected_rect = RECT_TOOL_PATH;
  init_graphics_view(mode);
  setup_graphics_scales(0);
  simulated_tool = simulated_tool_read = tool_in_spindle.load();
}

void keep_machine_words_for_graphics() {
  kept_machine_words = kept_machine_words_rec{};
  kept_machine_words.kept_valid = 1;
  kept_machine_words.spindle_way = spindle_direction;
  kept_machine_words.commanded_way = commanded_spindle_direction.load();
  kept_machine_words.programmed_way = programmed_spindle_direction;
  kept_machine_words.commanded_speed = commanded_spindle_speed;
#ifdef ZELK_MILL
  kept_machine_words.changer_spindle_way = spindle_output_direction;
#else
  kept_machine_words.turret_tool = pending_turret_tool;
  kept_machine_words.offset_number = tool_offset_number;
  kept_machine_words.spindle_bits = spindle_output_bits.load();
  kept_machine_words.spindle_running = spindle_running_flag.load();
#endif
}

void restore_machine_words_after_graphics() {
  // Kept valid until GRAPHICS is entered again: leaving puts the words back
  // as the display changes and once more after the program reset that follows.
  if (!kept_machine_words.kept_valid) return;
  spindle_direction = kept_machine_words.spindle_way;
  commanded_spindle_direction.store(kept_machine_words.commanded_way);
  programmed_spindle_direction = kept_machine_words.programmed_way;
  commanded_spindle_speed = kept_machine_words.commanded_speed;
#ifdef ZELK_MILL
  spindle_output_direction = kept_machine_words.changer_spindle_way;
#else
  pending_turret_tool = kept_machine_words.turret_tool;
  tool_offset_number = kept_machine_words.offset_number;
  spindle_output_bits.store(kept_machine_words.spindle_bits);
  spindle_running_flag.store(kept_machine_words.spindle_running);
#endif
}

// --- the simulated position as other areas see it ---

int32_t graphics_position(int16_t axis) { return axis >= 0 && axis < 10 ? graphics_positions[axis] : 0; }

void take_graphics_position_as_target(int16_t axis) {
  if (axis < 0 || axis >= 10) return;
  axis_targets[axis] = graphics_positions[axis];
  set_axis_position_copies(axis, graphics_positions[axis]);
}

void reset_graphics_view_words() {
  tool_path_view_state = {0, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, -1};
  for (int32_t& p : graphics_positions) p = 0;
  for (int32_t& t : graphics_targets) t = 0;
  simulated_tool = simulated_tool_read = 0;
  kept_machine_words = kept_machine_words_rec{};
  graphics_extent_x = graphics_extent_y = graphics_extent_z = 0;
  graphics_view_width = graphics_view_height = graphics_view_depth = 0;
  inset_extent_x = inset_extent_y = 0;
  graph_scale_limit = graph_scale_limit_start;
  view_pixel_width = view_pixel_height = z_view_pixel_height = 0;
  for (int32_t& s : graphics_scale) s = 0;
  for (int32_t& o : graphics_origin) o = 0;
  zoom_box = {};
  graphics_restart_flag = 0;
  graphics_program_view = 0;
  graphics_option_word = 0;
  graphics_segment_type = 0;
}
