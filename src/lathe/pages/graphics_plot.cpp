// The lathe's tool-path plots and simulated moves: view coordinates of the
// simulated position (Z across, X up), the segments into the ring for the
// main and the inset view, the straight move stepped along its leading axis
// and the arc stepped by angle with the travel-range checks. The key poll
// runs between steps, so FEED HOLD, CYCLE START, RESET and the mode keys act
// while a long move is drawn. CNC thread.
#include "lathe/pages/graphics_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/platform/platform.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/graphics_geometry.h"
#include "interpreter/graphics_ring.h"
#include "interpreter/graphics_view.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/interpreter/graphics_sim.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "transfer/dnc.h"

int32_t lathe_graphics_origin[graphics_axes];
int32_t lathe_graphics_scale[graphics_axes] = {1, 1, 1, 1, 1, 1};
int16_t view_point[graphics_axes];
int16_t last_view_point[graphics_axes];
int16_t tool_marker_index;
int16_t polar_redraw_flag;
int16_t inset_point[2];
int16_t last_inset_point[2];
int16_t graphics_position_row;

namespace {

constexpr int16_t RECT_TOOL_PATH = 1, RECT_INSET = 2;
constexpr int16_t G_Z = 0, G_X = 1, G_Y = 2;  // graphics-order indices of Z, X and Y
constexpr int16_t KIND_FEED = 3, KIND_ARC_FIRST = 4, KIND_ARC_SECOND = 5;
constexpr int16_t marker_steps = 12;
constexpr int32_t large_radius = 16777215;  // above this the pixel radius is divided first (32-bit room)
constexpr int16_t arc_step_pixels = 8;

motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

int16_t clamp16(int64_t v) { return int16_t(v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v)); }

// The direction the spindle in use turns: the marker's step per plot.
int16_t marker_step() {
  return active_spindle_main != 0 ? spindle_running_flag.load() : sub_spindle_running_direction;
}

const view_rect_rec& main_rect() {
  const int16_t sel = tool_path_view_state.selected_rect >= 0 ? tool_path_view_state.selected_rect : RECT_TOOL_PATH;
  return view_rect_table[sel];
}

// The view coordinate of graphics-order index i.
void compute_view_coordinate(int16_t i) {
  // Mended: a scale of 0 (no travel set) counts as 1, so no view coordinate divides by zero.
  const int32_t scale = lathe_graphics_scale[i] != 0 ? lathe_graphics_scale[i] : 1;
  view_point[i] = clamp16((int64_t(graphics_positions[graphics_order_axis[i]]) - lathe_graphics_origin[i]) * 128 / scale);
}

void compute_view_point() {
  for (int16_t i = 0; i < graphics_axes; ++i) compute_view_coordinate(i);
}

bool view_unchanged() { return std::memcmp(view_point, last_view_point, sizeof view_point) == 0; }

void take_view_point() { std::memcpy(last_view_point, view_point, sizeof view_point); }

bool hold_applies(const motion_block_rec& r) { return hold_request.load() != 0 && !(r.marks & MARK_NO_FEED_HOLD); }

bool program_stopped() { return alarm_count != 0 || execution_state.load() == EXEC_ALARM_STOP; }

// The key poll of the graphics run; a held move waits here a tick at a time.
int16_t poll_keys(bool waiting) {
  if (waiting) {
    cnc_pass_boundary();
    platform::sleep_ms(20);
  }
  return handle_dnc_key();
}

// True when a poll that does not wait has nothing to do: no key is queued
// (the key check would find none and change nothing). The steps of a move
// rely on it: while the polls are quiet nothing but the plots runs between
// two steps, so the view, its scales and the axes that do not move stay as
// they were.
bool poll_is_quiet(bool waiting) { return !waiting && key_queue_size.load(std::memory_order_acquire) == 0; }

// Travel range of an axis as the simulation sees it: machine zero down to
// minus its travel, in axis units.
int32_t travel_lower(int16_t axis) { return -get_axis_scale_units(axis); }

// Inset view: world units per pixel, the larger of the Z and X ranges
// (the Z range corrected by the screen aspect) deciding.
double inset_units_per_pixel() {
  const view_rect_rec& r2 = view_rect_table[RECT_INSET];
  const double w = r2.x1 - r2.x0, h = r2.y1 - r2.y0;
  if (w <= 0 || h <= 0) return 0;
  const float a = get_screen_aspect(10);
  const double aspect = a > 0.0f ? double(a) : 1.0;
  const double z_range = std::abs(double(graphics_extent_x)), x_range = std::abs(double(graphics_extent_y));
  return std::max(z_range / (w * aspect), x_range / h);
}

bool inside_inset(int16_t col, int16_t row) {
  const view_rect_rec& r2 = view_rect_table[RECT_INSET];
  return col >= r2.x0 && col <= r2.x1 && row >= r2.y0 && row <= r2.y1;
}

// The tool's inset point at per world units a pixel (> 0).
inline void inset_point_at(double per, int16_t* col, int16_t* row) {
  const view_rect_rec& r2 = view_rect_table[RECT_INSET];
  *col = clamp16(int64_t(r2.x1 + round_half_away(graphics_positions[AXIS_Z] / per)));
  *row = clamp16(int64_t(r2.y0 - round_half_away(graphics_positions[AXIS_X] / per)));
}

// The tool's inset point; false when the inset view has no size.
bool compute_inset_point(int16_t* col, int16_t* row) {
  const double per = inset_units_per_pixel();
  if (per <= 0) return false;
  inset_point_at(per, col, row);
  return true;
}

// plot_inset_marker with the inset's units a pixel worked out by the caller
// (inset_units_per_pixel; 0 or less: the inset has no size, nothing is plotted).
void plot_inset_marker_at(int16_t type, double per) {
  if (per <= 0) return;
  int16_t col = 0, row = 0;
  inset_point_at(per, &col, &row);
  if (type < PLOT_REPOSITION || type > PLOT_MARKER) {
    last_inset_point[0] = col;
    last_inset_point[1] = row;
    return;
  }
  inset_point[0] = col;
  inset_point[1] = row;
  if (type != PLOT_REPOSITION && type != PLOT_MARKER && inset_point[0] == last_inset_point[0] &&
      inset_point[1] == last_inset_point[1] && marker_step() == 0)
    return;
  if (type == PLOT_LINE && inside_inset(last_inset_point[0], last_inset_point[1]) && inside_inset(col, row))
    add_graphics_segment(GSEG_INSET_LINE, last_inset_point[0], last_inset_point[1], col, row);
  last_inset_point[0] = col;
  last_inset_point[1] = row;
}

void plot_from_view_point(int16_t type);

// One point of an arc: the travel test (the graphics offsets of X and Z
// taken off first); -1 after its alarm was raised.
int16_t check_arc_point(const int32_t* pos) {
  constexpr struct { int16_t axis; int16_t alarm; } checks[] = {
      {AXIS_X, ALARM_X_OVER_TRAVEL_RANGE}, {AXIS_Y, ALARM_Y_OVER_TRAVEL_RANGE}, {AXIS_Z, ALARM_Z_OVER_TRAVEL_RANGE}};
  for (const auto& c : checks) {
    const int32_t v = pos[c.axis] - get_tool_axis_offset(c.axis, 1);
    if (v < travel_lower(c.axis) || v > 0) {
      post_alarm(c.alarm);
      return -1;
    }
  }
  return 0;
}

// The arc of the block at the read index in the plane (first, second) with
// the third axis moving linearly when its kind is a feed. Each point goes
// through plot_simulated_move (the X-Y arc, whose X is the distance from the
// centre line) or straight into the plots.
int16_t step_arc(int16_t first, int16_t second, int16_t third, bool through_moves) {
  const motion_block_rec& r = read_record();
  // 1. A radius of 0 is not simulated.
  if (r.radius == 0) return 1;
  const int32_t radius = std::abs(r.radius);
  // 2. The angle step: the world length of 8 pixels over the radius.
  const int16_t scale_index = first == AXIS_Z || second == AXIS_Z ? G_Z : G_X;
  const int32_t scale = lathe_graphics_scale[scale_index] != 0 ? lathe_graphics_scale[scale_index] : 1;
  const int64_t radius_pixels = radius > large_radius ? int64_t(radius / scale) * 128 : int64_t(radius) * 128 / scale;
  // Mended: an arc below one pixel of radius is not stepped (the step divides by it); its end is plotted at once.
  if (radius_pixels == 0) return 0;
  double chord = double(radius) * arc_step_pixels / double(radius_pixels);
  if (chord > radius / 4.0) chord = radius / 8.0;
  if (chord < 1.0) chord = 1.0;
  const double step = chord / radius;
  const double sweep = double(std::abs(r.length_2)) / radius;
  const bool ccw = r.letter == ARC_COUNTER_CLOCKWISE;
  // 3.
  const double c1 = double(graphics_positions[first]) + r.centre_i;
  const double c2 = double(graphics_positions[second]) + r.centre_j;
  const double start = std::atan2(-double(r.centre_j), -double(r.centre_i));
  const int32_t third_start = graphics_positions[third];
  const int32_t third_travel = r.kind[third] == KIND_FEED ? simulated_target[third] - third_start : 0;
  int32_t point[6];
  for (double done = step; done < sweep; done += step) {
    const double angle = ccw ? start + done : start - done;
    std::memcpy(point, graphics_positions, sizeof point);
    point[first] = int32_t(std::lround(c1 + radius * std::cos(angle)));
    point[second] = int32_t(std::lround(c2 + radius * std::sin(angle)));
    point[third] = third_start + int32_t(std::lround(third_travel * (done / sweep)));
    if (check_arc_point(point) != 0) return -1;
    if (through_moves) {
      // The plotted X is the distance from the centre line.
      int32_t radial[6];
      std::memcpy(radial, point, sizeof radial);
      radial[AXIS_X] = -int32_t(std::lround(std::hypot(double(point[AXIS_X]), double(point[AXIS_Y]))));
      plot_simulated_move(1, radial);
      std::memcpy(graphics_positions, point, sizeof point);
    } else {
      set_graphics_position(point);
      plot_path_segment(PLOT_LINE);
      plot_inset_marker(PLOT_LINE);
    }
    // 4. (With no key queued the key check has nothing to do.)
    if ((!poll_is_quiet(false) && poll_keys(false) != 0) || program_stopped()) return -1;
  }
  return 0;
}

}  // namespace

// --- plots ---

void plot_path_segment(int16_t type) {
  // 1.
  if (type < 0) {
    take_view_point();
    return;
  }
  compute_view_point();
  plot_from_view_point(type);
}

namespace {

// The rest of plot_path_segment (type 0 or more) once view_point holds the
// view coordinates of graphics_positions.
void plot_from_view_point(int16_t type) {
  // 3. Type 4 takes the point without a segment.
  if (type == PLOT_NONE) {
    take_view_point();
    return;
  }
  const view_rect_rec& rect = main_rect();
  const int16_t step = marker_step();
  // 4. Under G112 the plot shows Y across and Z up.
  if (type == PLOT_POLAR) {
    if (!(view_unchanged() && step == 0 && polar_redraw_flag == 0))
      add_graphics_segment(PLOT_POLAR, clamp16(rect.x1 + last_view_point[G_Y]), clamp16(rect.y0 - last_view_point[G_Z]),
                           clamp16(rect.x1 + view_point[G_Y]), clamp16(rect.y0 - view_point[G_Z]));
    polar_redraw_flag = 0;
    take_view_point();
    return;
  }
  if (type > PLOT_MARKER) {
    take_view_point();
    return;
  }
  // 2. The marker turns with the spindle.
  if (type == PLOT_MARKER) tool_marker_index = 0;
  tool_marker_index = int16_t(tool_marker_index + step);
  if (tool_marker_index >= marker_steps) tool_marker_index = 0;
  if (tool_marker_index < 0) tool_marker_index = marker_steps - 1;
  if (type == PLOT_REPOSITION) {
    take_view_point();
    return;
  }
  if (view_unchanged() && step == 0 && type != PLOT_MARKER) return;
  // With 3D graphics the Y view coordinate shows as a lift of X.
  int32_t x_from = last_view_point[G_X], x_to = view_point[G_X];
  if (get_setting(SETTING_3D_GRAPHICS) != 0) {
    x_from += last_view_point[G_Y];
    x_to += view_point[G_Y];
  }
  add_graphics_segment(type, clamp16(rect.x1 + last_view_point[G_Z]), clamp16(rect.y0 - x_from),
                       clamp16(rect.x1 + view_point[G_Z]), clamp16(rect.y0 - x_to));
  if (type == PLOT_MARKER) return;
  // 5.
  take_view_point();
}

// plot_inset_marker_at(PLOT_LINE, per) then plot_from_view_point(type), type
// PLOT_MOVE or PLOT_LINE, for a step of a straight move after a step that
// plotted both with the same view (the polls quiet in between). That step
// left last_inset_point on the tool's inset point and last_view_point on
// view_point, and nothing else has changed the view, its rectangles or the
// 3D setting (alternate_3d), so an inset coordinate whose axis does not move
// keeps its value and the tests that cannot change are left out. As
// last_view_point held view_point before the step, the view is unchanged
// unless the step moved a view coordinate (view_moved).
inline void plot_quiet_step(int16_t type, double per, bool z_moves, bool x_moves, bool alternate_3d, bool view_moved) {
  if (per > 0) {
    const view_rect_rec& r2 = view_rect_table[RECT_INSET];
    const int16_t col = z_moves ? clamp16(int64_t(r2.x1 + round_half_away(graphics_positions[AXIS_Z] / per)))
                                : last_inset_point[0];
    const int16_t row = x_moves ? clamp16(int64_t(r2.y0 - round_half_away(graphics_positions[AXIS_X] / per)))
                                : last_inset_point[1];
    inset_point[0] = col;
    inset_point[1] = row;
    if (!(col == last_inset_point[0] && row == last_inset_point[1] && marker_step() == 0)) {
      if (inside_inset(last_inset_point[0], last_inset_point[1]) && inside_inset(col, row))
        add_graphics_segment(GSEG_INSET_LINE, last_inset_point[0], last_inset_point[1], col, row);
      last_inset_point[0] = col;
      last_inset_point[1] = row;
    }
  }
  const int16_t step = marker_step();
  tool_marker_index = int16_t(tool_marker_index + step);
  if (tool_marker_index >= marker_steps) tool_marker_index = 0;
  if (tool_marker_index < 0) tool_marker_index = marker_steps - 1;
  if (!view_moved && step == 0) return;
  const view_rect_rec& rect = main_rect();
  int32_t x_from = last_view_point[G_X], x_to = view_point[G_X];
  if (alternate_3d) {
    x_from += last_view_point[G_Y];
    x_to += view_point[G_Y];
  }
  add_graphics_segment(type, clamp16(rect.x1 + last_view_point[G_Z]), clamp16(rect.y0 - x_from),
                       clamp16(rect.x1 + view_point[G_Z]), clamp16(rect.y0 - x_to));
  take_view_point();
}

}  // namespace

void plot_inset_marker(int16_t type) { plot_inset_marker_at(type, inset_units_per_pixel()); }

void plot_inset_position() {
  int16_t col = 0, row = 0;
  if (!compute_inset_point(&col, &row) || !inside_inset(col, row)) return;
  add_graphics_segment(GSEG_INSET_LINE, col, row, col, row);
}

int32_t get_tool_axis_offset(int16_t axis, int32_t value) {
  // The targets of a simulated block already hold the tool's offset (the
  // interpreter builds them with it), so the plot shows the tool where the
  // machine would put it: no further shift, neither the offset again nor a
  // zero location, which moved every path of a tool with an offset out of
  // the view.
  (void)axis;
  (void)value;
  return 0;
}

// --- simulated moves ---

void set_graphics_position(const int32_t* values) { std::memcpy(graphics_positions, values, sizeof(int32_t) * 6); }

void plot_simulated_move(int16_t mode, const int32_t* target) {
  const motion_block_rec& r = read_record();
  // 1. A move wholly outside the main view jumps to its end.
  set_clip_line(graphics_positions[AXIS_Z], graphics_positions[AXIS_X], target[AXIS_Z], target[AXIS_X], 1);
  if (!clip_line(1)) {
    set_graphics_position(target);
    plot_path_segment(PLOT_NONE);
    plot_inset_marker(PLOT_LINE);
    return;
  }
  // 2. The leading axis and the distances of the others.
  int32_t from[6], distance[6];
  int16_t lead = 0;
  for (int16_t i = 0; i < graphics_axes; ++i) {
    const int16_t a = graphics_order_axis[i];
    from[a] = graphics_positions[a];
    distance[a] = target[a] - from[a];
    if (std::abs(distance[a]) > std::abs(distance[graphics_order_axis[lead]])) lead = i;
  }
  const int16_t lead_axis = graphics_order_axis[lead];
  const int64_t total = std::abs(int64_t(distance[lead_axis]));
  if (total == 0) {
    set_graphics_position(target);
    return;
  }
  // 3. Steps of distance x 4 / 128, at most half of the graphics step limit (setting 65).
  int64_t step = total * 4 / 128;
  const int32_t limit = get_setting(SETTING_GRAPH_SCALE) >> 1;
  if (limit > 0 && step > limit) step = limit;
  if (step < 1) step = 1;
  // 4. The axes that move: after the first step only their positions and
  // view coordinates change, and nothing but the plots runs between two
  // steps while the polls are quiet, so the view's origin and scales and the
  // inset's units a pixel are taken once. After a key's handling or a held
  // wait's pass every axis and every view value is worked out again.
  struct moving_axis_rec {
    int16_t index, axis;  // graphics order, axis order
    int32_t origin, scale;
  } moving[graphics_axes];
  int16_t moving_count = 0;
  for (int16_t i = 0; i < graphics_axes; ++i)
    if (distance[graphics_order_axis[i]] != 0) moving[moving_count++] = {i, graphics_order_axis[i], 0, 1};
  const bool alternate = get_setting(SETTING_3D_GRAPHICS) != 0;
  double inset_per = 0;
  bool every_axis = true;
  bool first_step = true;
  bool lift_3d = false;  // the 3D setting as the step after the last key poll saw it
  bool view_moved = true;  // a quiet step changed a view coordinate
  const bool z_moves = distance[AXIS_Z] != 0, x_moves = distance[AXIS_X] != 0;
  int64_t done = 0;
  int32_t count = 0;
  for (;;) {
    const bool held = hold_applies(r);
    if (!held) {
      done = std::min(done + step, total);
      if (every_axis) {
        first_step = true;
        lift_3d = get_setting(SETTING_3D_GRAPHICS) != 0;
        for (int16_t a = 0; a < graphics_axes; ++a) {
          graphics_positions[a] = from[a] + int32_t(int64_t(distance[a]) * done / total);
          // An axis never passes its target.
          if ((distance[a] > 0 && graphics_positions[a] > target[a]) ||
              (distance[a] < 0 && graphics_positions[a] < target[a]))
            graphics_positions[a] = target[a];
        }
        compute_view_point();
        inset_per = inset_units_per_pixel();
        for (int16_t k = 0; k < moving_count; ++k) {
          const int16_t i = moving[k].index;
          moving[k].origin = lathe_graphics_origin[i];
          moving[k].scale = lathe_graphics_scale[i] != 0 ? lathe_graphics_scale[i] : 1;
        }
        every_axis = false;
      } else {
        // An axis without distance keeps its position (from + 0) and its view
        // coordinate. With 0 <= done <= total the part of the distance lies
        // between 0 and the distance (the quotient truncates towards 0), so
        // a moving axis never passes its target here.
        view_moved = false;
        for (int16_t k = 0; k < moving_count; ++k) {
          const moving_axis_rec& m = moving[k];
          const int16_t a = m.axis;
          const int32_t p = from[a] + int32_t(int64_t(distance[a]) * done / total);
          graphics_positions[a] = p;
          const int16_t v = clamp16((int64_t(p) - m.origin) * 128 / m.scale);
          if (v != view_point[m.index]) view_moved = true;
          view_point[m.index] = v;
        }
      }
      ++count;
      int16_t type = mode == 1 ? PLOT_LINE : PLOT_MOVE;
      if (mode != 1 && alternate) type = count % 2 ? PLOT_MOVE : PLOT_LINE;
      if (first_step) {
        plot_inset_marker_at(PLOT_LINE, inset_per);
        // plot_path_segment (type 1 or 2) on the view coordinates worked out above.
        plot_from_view_point(type);
        first_step = false;
      } else {
        plot_quiet_step(type, inset_per, z_moves, x_moves, lift_3d, view_moved);
      }
    }
    const bool quiet = poll_is_quiet(held);
    if ((!quiet && poll_keys(held) != 0) || program_stopped() || done >= total) break;
    if (!quiet) every_axis = true;
  }
  // 5.
  set_graphics_position(target);
}

int16_t plot_arc_xy() { return step_arc(AXIS_X, AXIS_Y, AXIS_Z, true); }
int16_t plot_arc_yz() { return step_arc(AXIS_Y, AXIS_Z, AXIS_X, false); }
int16_t plot_arc_zx() { return step_arc(AXIS_Z, AXIS_X, AXIS_Y, false); }

int16_t plot_simulated_arc() {
  const motion_block_rec& r = read_record();
  auto in_plane = [&](int16_t a) { return r.kind[a] == KIND_ARC_FIRST || r.kind[a] == KIND_ARC_SECOND; };
  int16_t result = 0;
  if (!in_plane(AXIS_Z))
    result = plot_arc_xy();
  else if (!in_plane(AXIS_X))
    result = plot_arc_yz();
  else if (!in_plane(AXIS_Y))
    result = plot_arc_zx();
  else
    return 0;
  if (result != 0) return result < 0 ? result : int16_t(0);
  // The completed arc ends exactly at the block's end point.
  set_graphics_position(simulated_target);
  plot_path_segment(PLOT_LINE);
  plot_inset_marker(PLOT_LINE);
  return 0;
}

void reset_graphics_plot_words() {
  for (int32_t& o : lathe_graphics_origin) o = 0;
  for (int32_t& s : lathe_graphics_scale) s = 1;
  for (int16_t& v : view_point) v = 0;
  for (int16_t& v : last_view_point) v = 0;
  tool_marker_index = 0;
  polar_redraw_flag = 0;
  inset_point[0] = inset_point[1] = 0;
  last_inset_point[0] = last_inset_point[1] = 0;
  graphics_position_row = 0;
}
