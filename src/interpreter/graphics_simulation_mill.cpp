// Tool-path simulation of the records at the motion queue's read index:
// straight moves stepped 4 pixels of their dominant axis at a time (the entry
// point into the view found by stepping back), rapids as legs of equally fast
// axes, arcs in steps of 8 pixels, the plots into the three views, the drill
// crosses, and the simulated M, T and device words with their messages.
// The MILL's forms: the LATHE simulates with lathe/interpreter/graphics_sim.h
// and plots with lathe/pages/graphics_plot.h. CNC thread.
#include "interpreter/graphics_simulation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/platform/platform.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/dprnt.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_ring.h"
#include "interpreter/graphics_view.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_words.h"
#include "offsets/tool_management.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/dnc.h"

plot_state_rec tool_path_plot_state;
int32_t last_plotted_position[5];
int16_t m01_pending;
int16_t graphics_status_pending;

namespace {

constexpr int16_t RECT_TOOL_PATH = 1, RECT_INSET = 2, RECT_STATUS = 4;
constexpr int16_t KIND_ARC_FIRST = 4, KIND_ARC_SECOND = 5, KIND_HELIX = 3;
constexpr int16_t CODE_RAPID = 0, CODE_FEED = 1, CODE_ARC = 2, CODE_TAP_1 = 17, CODE_TAP_2 = 18,
                  CODE_RAPID_AS_FEED = 218;
// Device codes of the simulated changer words.
constexpr int16_t SIM_TURRET_IN = 150, SIM_TURRET_OUT = 151, SIM_SPINDLE_ORIENT = 152,
                  SIM_HIGH_GEAR = 153, SIM_LOW_GEAR = 154, SIM_TOOL_CLAMP = 155,
                  SIM_TOOL_UNCLAMP = 156;
constexpr int16_t MANUAL_TOOL_CHANGER = 9;
constexpr int16_t message_line_length = 80;
constexpr int16_t message_line_count = 8;

motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

void say(int16_t n) { show_message(get_message_text(n), 0); }

int32_t sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int16_t clamp16(int64_t v) { return int16_t(v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v)); }

// World point relative to the origin in pixels; a zero scale (no view set up) gives 0.
int16_t to_pixels(int32_t position, int32_t origin, int32_t scale) {
  if (scale == 0) return 0;
  // Sound form: a point far outside the view is held at the 16-bit range instead of wrapping round.
  return clamp16((int64_t(position) - origin) * 128 / scale);
}

double view_aspect() {
  const float a = get_screen_aspect(10);
  return a > 0.0f ? double(a) : 1.0;
}

bool hold_applies(const motion_block_rec& r) { return hold_request.load() != 0 && !(r.marks & MARK_NO_FEED_HOLD); }

// The key poll between steps; a held move waits here polling, a tick at a time.
int16_t poll_keys_waiting(bool waiting) {
  if (waiting) {
    cnc_pass_boundary();
    platform::sleep_ms(20);
  }
  return handle_dnc_key();
}

// True when a poll that does not wait has nothing to do: no key is queued
// (the key check would find none and change nothing). The steps of a move
// rely on it: while the polls are quiet nothing but the plots runs between
// two steps, so the view and the inset's scales stay as they were.
bool poll_is_quiet(bool waiting) { return !waiting && key_queue_size.load(std::memory_order_acquire) == 0; }

// The inset view's units a pixel (x128) from the full view's scales; not
// usable without a set-up view (no pixels, no extents).
struct inset_scales_rec {
  bool usable;
  int32_t ux, uy;
};

inset_scales_rec inset_scales() {
  const view_rect_rec& r1 = view_rect_table[RECT_TOOL_PATH];
  const double a = view_aspect();
  const double w = view_pixel_width, h_pixels = view_pixel_height;
  // Mended: without a set-up view (no pixels, no extents) nothing is plotted instead of dividing by zero.
  if (w == 0 || h_pixels == 0 || graphics_extent_y == 0 || r1.y1 == r1.y0 || r1.x1 == r1.x0) return {false, 0, 0};
  double h;
  if (w * a / h_pixels < double(graphics_extent_x) / double(graphics_extent_y))
    h = std::trunc(-double(graphics_extent_x) * h_pixels / (w * a));
  else
    h = -double(graphics_extent_y);
  const int32_t uy = int32_t(h / (r1.y1 - r1.y0) * 128.0);
  const int32_t ux = int32_t(double(int32_t(w * a * uy) >> 7) / (r1.x1 - r1.x0) * 128.0);
  return {true, ux, uy};
}

void plot_inset_segment_at(int16_t type, const inset_scales_rec& scales);
void plot_path_segment_of(int16_t type, uint8_t axes);

bool point_in_view(int32_t x, int32_t y) {
  const clip_bounds_rec& b = saved_clip_bounds;
  return x >= b.left && x <= b.right && y >= b.bottom && y <= b.top;
}

int32_t major_scale(int16_t major) {
  if (major == AXIS_X) return graphics_scale[AXIS_X];
  if (major == AXIS_Z) return graphics_scale[AXIS_Z];
  return graphics_scale[AXIS_Y];  // Y, and A and B take Y's
}

// One straight-move stepper: the state of Algorithm 3 shared by its steps.
struct line_stepper {
  int32_t* pos = graphics_positions;
  const int32_t* tgt = graphics_targets;
  int32_t* last = last_plotted_position;
  int32_t s[5] = {}, rem[5] = {};
  double ratio[5] = {}, offs[5] = {};
  int16_t major = 0;
  int32_t total = 0;        // length of the move on the major axis
  bool along_line = false;  // other axes follow the line (feeds, rapids as high-speed feed)

  // The other axes after the major axis moved (direction +1) or moved back (-1).
  void follow(int32_t step, int32_t direction) {
    for (int16_t i = 0; i < 5; ++i) {
      if (i == major) continue;
      if (direction > 0 && rem[i] <= 0) continue;
      if (direction < 0 && s[i] == 0) continue;
      const int32_t before = pos[i];
      if (direction > 0) last[i] = pos[i];
      if (along_line) {
        pos[i] = int32_t(double(pos[major]) * ratio[i] + offs[i]);
        rem[i] -= direction * std::abs(pos[i] - before);
      } else {
        pos[i] += direction * s[i] * step;
        rem[i] -= direction * step;
      }
      if (direction > 0 && rem[i] < 0) {
        last[i] = pos[i];
        pos[i] = tgt[i];
        rem[i] = 0;
        if (last[i] > 0) last[i] = 0;
      }
    }
  }

  // Steps back from a visible point to where the line enters the view.
  void search_entry(int32_t step_in) {
    int32_t saved_pos[5], saved_rem[5];
    bool saved = false;
    while (point_in_view(pos[AXIS_X], pos[AXIS_Y])) {
      for (int16_t i = 0; i < 5; ++i) {
        saved_pos[i] = pos[i];
        saved_rem[i] = rem[i];
      }
      saved = true;
      pos[major] -= s[major] * step_in;
      rem[major] += step_in;
      follow(step_in, -1);
      // The start lies outside the view: the search ends there at the latest.
      if (rem[major] >= total) break;
    }
    if (saved)
      for (int16_t i = 0; i < 5; ++i) {
        pos[i] = saved_pos[i];
        rem[i] = saved_rem[i];
      }
    for (int16_t i = 0; i < 5; ++i) last[i] = pos[i];
  }
};

// The drill cross of a Z-only feed.
void drill_point_if_due(const motion_block_rec& r, int16_t moving, int32_t z0) {
  if (moving == 1 && graphics_targets[AXIS_Z] != z0 && r.kind[AXIS_Z] != 0 &&
      get_setting(SETTING_GRAPHICS_DRILL_POINT) != 0 && get_setting(SETTING_3D_GRAPHICS) == 0)
    plot_drill_point();
}

// A rapid as the path of axes that all run at the same speed: a diagonal leg
// until the nearest axis arrives, then the next leg.
void simulate_rapid_legs() {
  int32_t final_target[5];
  for (int16_t i = 0; i < 5; ++i) final_target[i] = graphics_targets[i];
  for (int leg = 0; leg < 5; ++leg) {
    int16_t sel = -1;
    int32_t d[5];
    for (int16_t i = 0; i < 5; ++i) {
      d[i] = final_target[i] - graphics_positions[i];
      if (d[i] != 0 && (sel < 0 || std::abs(d[i]) < std::abs(d[sel]))) sel = i;
    }
    if (sel < 0) break;
    const int32_t length = std::abs(d[sel]);
    for (int16_t i = 0; i < 5; ++i)
      graphics_targets[i] = d[i] != 0 ? graphics_positions[i] + sign(d[i]) * length : graphics_positions[i];
    simulate_linear_move(0);
  }
  for (int16_t i = 0; i < 5; ++i) graphics_targets[i] = final_target[i];
}

// Travel bounds of X, Y, Z for the arc's over-travel check.
void arc_travel_bounds(int32_t* lower, int32_t* upper) {
  const int32_t per_unit = get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000;
  for (int16_t a = 0; a < 3; ++a) {
    lower[a] = -mul_div(get_axis_parameter(KIND_MAX_TRAVEL, a), per_unit, get_axis_parameter(KIND_RATIO, a));
    upper[a] = 0;
  }
  upper[AXIS_Z] = graphics_tool_change_offset();
}

// Appends the comment of a macro stop as the last of the eight message lines.
void append_message_line(const char* comment) {
  char* area = reinterpret_cast<char*>(bbu_array<uint8_t>(bbu::message_area));
  std::memmove(area, area + message_line_length, size_t(message_line_length) * (message_line_count - 1));
  char* last = area + message_line_length * (message_line_count - 1);
  const size_t n = std::min<size_t>(std::strlen(comment), message_line_length);
  std::memcpy(last, comment, n);
  std::memset(last + n, ' ', message_line_length - n);
}

}  // namespace

// --- moves ---

void snap_graphics_position() {
  for (int16_t i = 0; i < 5; ++i) graphics_positions[i] = graphics_targets[i];
}

int16_t is_world_line_visible(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  set_clip_line(x0, y0, x1, y1, 1);
  return clip_line(1) ? int16_t(-1) : int16_t(0);
}

void simulate_motion_block() {
  motion_block_rec& r = read_record();
  if (restart_mode != 0) return;
  // 2. Targets, with a cylindrical mapping moving the linear axis's motion to its rotary axis.
  cylindrical_map_rec& map = cylindrical_maps[MAP_PREPROCESSING];
  int16_t moving = 0;
  bool mapped = false;
  for (int16_t i = 0; i < 5; ++i) {
    if (r.kind[i] == 0) {
      graphics_targets[i] = graphics_positions[i];
      continue;
    }
    if (map.rotary_axis != 0) {
      if (i == map.linear_axis) {
        if (r.flags & BLOCK_MACHINE) {
          map.linear_start = r.target[i];
        } else {
          const int16_t rot = map.rotary_axis;
          r.kind[rot] = r.kind[i];
          r.kind[i] = 0;
          r.target[rot] = round_to_int(double(r.target[i] - map.linear_start) * map.ratio) + map.rotary_start;
          graphics_targets[i] = graphics_positions[i];
          mapped = true;
          continue;
        }
      } else if (i == map.rotary_axis && !mapped) {
        map.rotary_start = r.target[i];
      }
    }
    graphics_targets[i] = r.target[i];
    ++moving;
  }
  // 3-4. By the operation.
  int32_t z0 = graphics_positions[AXIS_Z];
  switch (r.code) {
    case CODE_RAPID:
      say(moving > 0 ? MESSAGE_RAPID : MESSAGE_EMPTY);
      simulate_rapid_legs();
      break;
    case CODE_RAPID_AS_FEED:
      say(moving > 0 ? MESSAGE_RAPID : MESSAGE_EMPTY);
      simulate_linear_move(0);
      break;
    case CODE_FEED:
      say(MESSAGE_LINEAR);
      simulate_linear_move(1);
      drill_point_if_due(r, moving, z0);
      break;
    case CODE_ARC:
      say(MESSAGE_CIRCULAR);
      simulate_arc_move();
      break;
    case CODE_TAP_1:
    case CODE_TAP_2:
      say(MESSAGE_RIGID_TAP);
      simulate_linear_move(1);
      drill_point_if_due(r, moving, z0);
      // The tool picture turns the other way while retracting.
      spindle_direction = int16_t(-spindle_direction);
      graphics_targets[AXIS_Z] = z0;
      simulate_linear_move(1);
      spindle_direction = int16_t(-spindle_direction);
      break;
    default: say_subprogram_record(r.code); break;
  }
  // 5. Nothing is posted to the controller.
  prepare_controller_command(0);
}

void simulate_linear_move(int16_t mode) {
  const motion_block_rec& r = read_record();
  line_stepper m;
  int32_t* pos = graphics_positions;
  const int32_t* tgt = graphics_targets;
  int32_t* last = last_plotted_position;
  // 1-2.
  last[AXIS_X] = pos[AXIS_X];
  last[AXIS_Y] = pos[AXIS_Y];
  if (!is_world_line_visible(pos[AXIS_X], pos[AXIS_Y], tgt[AXIS_X], tgt[AXIS_Y])) {
    snap_graphics_position();
    plot_path_segment(4);
    plot_inset_segment(2);
    return;
  }
  // 3-4. The dominant axis and the line through the move.
  int32_t d[5];
  for (int16_t i = 0; i < 5; ++i) {
    d[i] = tgt[i] - pos[i];
    m.s[i] = sign(d[i]);
    m.rem[i] = std::abs(d[i]);
    if (m.rem[i] > m.rem[m.major]) m.major = i;
  }
  if (m.rem[m.major] == 0) {
    snap_graphics_position();
    return;
  }
  m.total = m.rem[m.major];
  for (int16_t i = 0; i < 5; ++i) {
    m.ratio[i] = double(d[i]) / double(d[m.major]);
    m.offs[i] = double(tgt[i]) - double(tgt[m.major]) * m.ratio[i];
  }
  m.along_line = mode == 1 || (common_switch_4() & CS4_HIGH_SPEED_RAPIDS) != 0;
  // 5. Four pixels of the major axis, inside and outside the view.
  const int32_t sc = major_scale(m.major);
  int32_t step_out = (4 * sc) >> 7;
  if (step_out > get_setting(SETTING_GRAPH_SCALE) >> 1) step_out = get_setting(SETTING_GRAPH_SCALE) >> 1;
  if (step_out < 1) step_out = 1;
  int32_t step_in = int32_t(double(sc) * 4.0) >> 7;
  if (step_in == 0) step_in = 4;
  // 6.
  int32_t count = 0;
  bool done = false, stop = false;
  const bool rapid_dashed = get_setting(SETTING_GRAPHICS_RAPID_PATH) != 0;
  // The inset's scales hold while the polls are quiet; a key's handling or a
  // held wait's pass has them worked out again.
  // So do the view coordinates of the axes that do not move once the first
  // plot of the move (or of a stretch after a key's handling or a wait) has
  // worked them out: only the moving axes' are worked out again.
  inset_scales_rec scales = inset_scales();
  uint8_t moving_axes = 0;
  for (int16_t i = 0; i < 5; ++i)
    if (m.s[i] != 0) moving_axes = uint8_t(moving_axes | (1u << i));
  uint8_t plot_axes = 0x1F;
  while (!stop && !done) {
    const bool held = hold_applies(r);
    if (!held) {
      ++count;
      bool outside = !point_in_view(last[AXIS_X], last[AXIS_Y]);
      bool visible = false;
      bool plot = false;
      for (;;) {
        // 6.3. Entering the view: the entry point is found by stepping back.
        visible = is_world_line_visible(last[AXIS_X], last[AXIS_Y], pos[AXIS_X], pos[AXIS_Y]) != 0;
        if (visible && outside) {
          m.search_entry(step_in);
          plot = true;
          break;
        }
        if (!visible) outside = true;
        // 6.4. The major axis.
        const int32_t step = visible ? step_in : step_out;
        pos[m.major] += m.s[m.major] * step;
        m.rem[m.major] -= step;
        if (m.rem[m.major] < 0) {
          pos[m.major] = tgt[m.major];
          done = true;
        }
        // 6.5-6.6.
        m.follow(step, 1);
        plot_inset_segment_at(2, scales);
        if (!visible && !done) continue;
        if (done && !visible) {
          snap_graphics_position();
          return;
        }
        plot = true;
        break;
      }
      if (plot) {
        // 6.7. A feed is drawn solid; a rapid dashed with setting 4, else only the marker moves.
        int16_t type = 1;
        if (mode == 1 || (rapid_dashed && count % 2 == 0)) type = 2;
        plot_path_segment_of(type, plot_axes);
        plot_axes = moving_axes;
        plot_inset_segment_at(type, scales);
      }
    }
    // 6.8.
    if (!poll_is_quiet(held)) {
      stop = poll_keys_waiting(held) != 0;
      scales = inset_scales();
      plot_axes = 0x1F;
    }
  }
  snap_graphics_position();
}

int16_t step_arc_move() {
  const motion_block_rec& r = read_record();
  // 1.
  if (r.radius == 0 || r.value == 0) return 0;
  int32_t lower[3], upper[3];
  arc_travel_bounds(lower, upper);
  // 3. The plane axes, the helix axes and the dominant plane axis.
  int16_t a1 = -1, a2 = -1;
  int32_t dh[5] = {};
  for (int16_t i = 0; i < 5; ++i) {
    if (r.kind[i] == KIND_ARC_FIRST) a1 = i;
    if (r.kind[i] == KIND_ARC_SECOND) a2 = i;
    if (r.kind[i] == KIND_HELIX) dh[i] = r.target[i] - graphics_positions[i];
  }
  if (a1 < 0 || a2 < 0) return 0;
  const int32_t lmax = r.cos > r.sin ? r.cos : r.sin;
  int16_t major = r.cos > r.sin ? a1 : a2;
  const cylindrical_map_rec& map = cylindrical_maps[MAP_PREPROCESSING];
  const bool mapping = map.rotary_axis != 0;
  if (mapping && major == map.rotary_axis) major = map.linear_axis;
  // 4. Length, radius, centre and sweep in units.
  const int32_t length =
      mapping && major == map.linear_axis ? map_counts_to_units(MAP_PREPROCESSING, lmax, major) : counts_to_units(lmax, major);
  const int32_t radius = mul_div(r.radius, lmax, r.value);
  // Mended: an arc whose scaled radius comes out 0 has no sweep to step; it is snapped to its end.
  if (radius == 0) return 0;
  const int32_t c1 = mul_div(r.centre_i, lmax, r.value) + graphics_positions[a1];
  const int32_t c2 = mul_div(r.centre_j, lmax, r.value) + graphics_positions[a2];
  const double sweep = double(length) / double(radius);
  // 5. Steps of 8 pixels of the Y scale, at least 8 for a short arc.
  int32_t q = graphics_scale[AXIS_Y] >> 4;
  if (q > length >> 2) q = length >> 3;
  if (q == 0) q = 1;
  const int32_t n = length / q;
  if (n <= 0) return 0;
  const double dtheta = sweep / n;
  if (dtheta == 0.0) return 0;
  int32_t increment[5], remainder[5], error[5] = {};
  for (int16_t i = 0; i < 5; ++i) {
    increment[i] = dh[i] / n;
    remainder[i] = std::abs(dh[i] % n);
  }
  // 6. The inset's scales hold while the polls are quiet.
  inset_scales_rec scales = inset_scales();
  double theta = std::atan2(-double(r.centre_j), -double(r.centre_i));
  for (int32_t k = 0; k < n; ++k) {
    theta -= dtheta;
    graphics_positions[a1] = round_to_int(std::cos(theta) * radius) + c1;
    graphics_positions[a2] = round_to_int(std::sin(theta) * radius) + c2;
    for (int16_t i = 0; i < 5; ++i) {
      if (dh[i] == 0) continue;
      graphics_positions[i] += increment[i];
      error[i] += remainder[i];
      if (error[i] > n) {
        graphics_positions[i] += sign(dh[i]);
        error[i] -= n;
      }
    }
    for (int16_t a = 0; a < 3; ++a)
      if (graphics_positions[a] < lower[a] || graphics_positions[a] > upper[a]) {
        post_alarm(int16_t(ALARM_X_OVER_TRAVEL_RANGE + a));
        return -1;
      }
    plot_path_segment(2);
    plot_inset_segment_at(2, scales);
    // The arc waits in FEED HOLD; the keys only end that wait.
    const bool quiet = poll_is_quiet(false);
    bool stale = !quiet;
    if (quiet || poll_keys_waiting(false) == 0)
      while (hold_applies(r)) {
        stale = true;
        if (poll_keys_waiting(true) != 0) break;
      }
    if (stale) scales = inset_scales();
  }
  // 7.
  if (hold_applies(r) || current_key == KRESET) return 1;
  return 0;
}

int16_t simulate_arc_move() {
  const int16_t result = step_arc_move();
  if (result != 0) return result;
  snap_graphics_position();
  plot_path_segment(2);
  plot_inset_segment(2);
  return 0;
}

// --- plots ---

void plot_path_segment(int16_t type) { plot_path_segment_of(type, 0x1F); }

namespace {

// plot_path_segment with the view coordinates of only the axes of the bit
// mask axes worked out again; the others' must still hold for their
// positions, origins and scales.
void plot_path_segment_of(int16_t type, uint8_t axes) {
  plot_state_rec& p = tool_path_plot_state;
  // 1. A move outside the view: the current point becomes the previous one.
  if (type < 0 || type > 3) {
    for (int16_t i = 0; i < 5; ++i) p.view_previous[i] = p.view_point[i];
    return;
  }
  // 2-3.
  for (int16_t i = 0; i < 5; ++i)
    if (axes & (1u << i)) p.view_point[i] = to_pixels(graphics_positions[i], graphics_origin[i], graphics_scale[i]);
  if (type == 0) {
    for (int16_t i = 0; i < 5; ++i) p.view_previous[i] = p.view_point[i];
    return;
  }
  // 4. The Z view's tool picture turns with the spindle.
  if (type == 3) p.tool_phase = 0;
  p.tool_previous_phase = p.tool_phase;
  p.tool_phase = int16_t(p.tool_phase + spindle_direction);
  if (p.tool_phase >= 12) p.tool_phase = 0;
  if (p.tool_phase < 0) p.tool_phase = 11;
  add_graphics_segment(GSEG_Z_TOOL, int16_t(-p.view_previous[AXIS_Z]), p.tool_previous_phase,
                       int16_t(-p.view_point[AXIS_Z]), p.tool_phase);
  // 5. An unchanged point with a stopped spindle adds nothing more.
  if (std::memcmp(p.view_point, p.view_previous, sizeof p.view_point) == 0 && spindle_direction == 0 && type != 3)
    return;
  // 6-7. With 3D graphics Z shows as a vertical shift.
  int32_t ya = p.view_point[AXIS_Y], yb = p.view_previous[AXIS_Y];
  if (get_setting(SETTING_3D_GRAPHICS) != 0) {
    ya += p.view_point[AXIS_Z];
    yb += p.view_previous[AXIS_Z];
  }
  const int16_t sel = tool_path_view_state.selected_rect >= 0 ? tool_path_view_state.selected_rect : RECT_TOOL_PATH;
  const view_rect_rec& rect = view_rect_table[sel];
  add_graphics_segment(type, clamp16(rect.x1 + p.view_previous[AXIS_X]), clamp16(rect.y0 - yb),
                       clamp16(rect.x1 + p.view_point[AXIS_X]), clamp16(rect.y0 - ya));
  if (type == 3) return;
  for (int16_t i = 0; i < 5; ++i) p.view_previous[i] = p.view_point[i];
}

}  // namespace

void plot_inset_segment(int16_t type) { plot_inset_segment_at(type, inset_scales()); }

namespace {

// plot_inset_segment from step 2 on, with the full view's scales (step 1)
// worked out by the caller.
void plot_inset_segment_at(int16_t type, const inset_scales_rec& scales) {
  plot_state_rec& p = tool_path_plot_state;
  if (!scales.usable) return;
  const view_rect_rec& r1 = view_rect_table[RECT_TOOL_PATH];
  const view_rect_rec& r2 = view_rect_table[RECT_INSET];
  const int32_t ux = scales.ux, uy = scales.uy;
  // 2.
  if (type < 0 || type > 3) {
    for (int16_t i = 0; i < 5; ++i) p.inset_previous[i] = p.inset_point[i];
    return;
  }
  if (ux == 0 || uy == 0) return;
  // 3. Relative to machine zero.
  p.inset_point[AXIS_X] = to_pixels(graphics_positions[AXIS_X], 0, ux);
  p.inset_point[AXIS_Y] = to_pixels(graphics_positions[AXIS_Y], 0, uy);
  if (type == 0) {
    for (int16_t i = 0; i < 5; ++i) p.inset_previous[i] = p.inset_point[i];
    return;
  }
  // 4-5.
  if (std::memcmp(p.inset_point, p.inset_previous, sizeof p.inset_point) == 0 && spindle_direction == 0 && type != 3)
    return;
  if (type == 3) return;
  int16_t from[2] = {p.inset_previous[AXIS_X], p.inset_previous[AXIS_Y]};
  for (int16_t i = 0; i < 5; ++i) p.inset_previous[i] = p.inset_point[i];
  if (type != 2) return;
  const int16_t sel = tool_path_view_state.selected_rect >= 0 ? tool_path_view_state.selected_rect : RECT_TOOL_PATH;
  const int32_t x1 = view_rect_table[sel].x1;
  auto map_x = [&](int16_t px) { return int32_t(r2.x0 + int64_t(x1 + px) * (r2.x1 - r2.x0) / (r1.x1 - r1.x0)); };
  auto map_y = [&](int16_t py) { return int32_t(r2.y0 + int64_t(-py) * (r2.y1 - r2.y0) / (r1.y1 - r1.y0)); };
  const int32_t xa = map_x(from[0]), ya = map_y(from[1]);
  const int32_t xb = map_x(p.inset_point[AXIS_X]), yb = map_y(p.inset_point[AXIS_Y]);
  auto inside = [&](int32_t x, int32_t y) { return x >= r2.x0 && x <= r2.x1 && y >= r2.y0 && y <= r2.y1; };
  if (inside(xa, ya) && inside(xb, yb))
    add_graphics_segment(GSEG_INSET_LINE, int16_t(xa), int16_t(ya), int16_t(xb), int16_t(yb));
}

}  // namespace

void plot_drill_point() {
  const int16_t sel = tool_path_view_state.selected_rect >= 0 ? tool_path_view_state.selected_rect : RECT_TOOL_PATH;
  const view_rect_rec& rect = view_rect_table[sel];
  const int16_t x = to_pixels(graphics_positions[AXIS_X], graphics_origin[AXIS_X], graphics_scale[AXIS_X]);
  const int16_t y = to_pixels(graphics_positions[AXIS_Y], graphics_origin[AXIS_Y], graphics_scale[AXIS_Y]);
  add_graphics_segment(GSEG_DRILL_POINT, clamp16(rect.x1 + x), clamp16(rect.y0 - y), 0, 0);
}

// --- simulated words ---

void simulate_tool_word(int16_t tool) {
  // 1. A tool-group ID picks the group's first usable member.
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && tool >= 1000 && tool <= 2999) {
    tool = select_group_tool(tool);
    if (tool < 1) queue_special_block(ALARM_OUT_OF_TOOLS);
  }
  // 2.
  const int16_t tct = tool_changer_type();
  const int16_t limit = int16_t(number_of_tools() + ((tct == 5 || tct == 6 || tct == 10) ? 1 : 0));
  if (tool < 1 || tool > limit) return;
  char text[64];
  format_string(text, "%s%2d", get_setup_page_text(SETUP_FIND_TOOL), tool);
  show_message(text, 0);
  simulated_tool = tool;
  if constexpr (is_mill) chain_tc_state.tc_flags = 0;
  // The status window is drawn by the page's next pass, inside the page.
  if (view_rect_table[RECT_STATUS].flags & VIEW_RECT_HAS_FRAME) graphics_status_pending = -1;
}

int16_t simulate_device_code(int16_t code) {
  const motion_block_rec& r = read_record();
  const int16_t tct = tool_changer_type();
  switch (code) {
    case SIM_TURRET_IN: say(MESSAGE_TURRET_IN); break;
    case SIM_TURRET_OUT:
      if ((get_setting(SETTING_M00_AFTER_M06) != 0 || tct == MANUAL_TOOL_CHANGER) && restart_mode == 0) {
        execution_state.store(EXEC_PROGRAM_STOP);
        if (tct != MANUAL_TOOL_CHANGER)
          say(MESSAGE_M00_AFTER_M06);
        else if constexpr (is_mill)
          manual_tool_change_prompt(1);
      } else {
        say(MESSAGE_TURRET_OUT);
      }
      break;
    case SIM_SPINDLE_ORIENT:
      say(MESSAGE_SPINDLE_ORI);
      spindle_direction = 0;
      break;
    case SIM_HIGH_GEAR: say(MESSAGE_SEL_HI_GEAR); break;
    case SIM_LOW_GEAR: say(MESSAGE_SEL_LOW_GEAR); break;
    case SIM_TOOL_CLAMP:
      say(MESSAGE_TOOL_CLAMP);
      graphics_targets[AXIS_Z] -= counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Z);
      break;
    case SIM_TOOL_UNCLAMP:
      say(MESSAGE_TOOL_UNCLAMP);
      graphics_targets[AXIS_Z] += counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Z);
      break;
    case DEVICE_AXIS_OFFSET: {
      // The position jumps without a line.
      const int16_t a = int16_t(r.radius & 0xFFFF);
      if (a < 0 || a >= 10) break;
      graphics_positions[a] += counts_to_units(r.length_2, a);
      graphics_targets[a] = graphics_positions[a];
      plot_path_segment(0);
      plot_inset_segment(0);
      break;
    }
    default: break;
  }
  return 0;
}

int16_t simulate_m_code(int16_t code) {
  const motion_block_rec& r = read_record();
  (void)code;
  switch (r.code) {
    case 30:
      say(MESSAGE_M30_FOUND);
      execution_state.store(EXEC_PROGRAM_END_M30);
      break;
    case RUN_PROGRAM_STOP:
      say(m01_pending ? MESSAGE_M01_FOUND : MESSAGE_M00_FOUND);
      execution_state.store(EXEC_PROGRAM_STOP);
      m01_pending = 0;
      break;
    case RUN_OPTIONAL_STOP:
      if (optional_stop_word != 0) m01_pending = 1;
      optional_stop(r.length_2);
      break;
    case RUN_OUTPUT_BLOCK: {
      const int16_t tct = tool_changer_type();
      if (tct != 5 && tct != 6 && tct != 10)
        show_simulated_output_message(int16_t(r.value >> 8), int16_t(r.value & 0xFF));
      break;
    }
    case RUN_MACRO_STOP: {
      char comment[block_comment_limit + 1] = {};
      read_block_comment(r.memory_position, comment);
      if (comment[0]) {
        show_message(comment, 0);
        append_message_line(comment);
      } else {
        say(MESSAGE_MACRO_STOP_FOUND);
      }
      execution_state.store(EXEC_PROGRAM_STOP);
      break;
    }
    case RUN_MACRO_ALARM:
      read_block_comment(r.memory_position, macro_alarm_text);
      post_alarm(int16_t(r.value));
      break;
    case 144:
      if (pallet_changer_type() == 2 ? r.radius == 17 : r.radius == 13) clear_execution_wait_flags();
      break;
    default: simulate_program_flow_code(r.code); break;
  }
  return 0;
}

// --- the run-time word of a record on the GRAPHICS display ---

void simulate_word_block() {
  motion_block_rec& r = read_record();
  if (restart_mode != 0) {
    if (r.letter == 'T') chain_tc_state.tc_flags = 0;
    if (r.letter != 'G') return;
  }
  // A handler that sets new targets moves the simulated tool there at once.
  for (int16_t a = 0; a < 5; ++a) graphics_targets[a] = graphics_positions[a];
  const int16_t value = int16_t(r.value & 0xFFFF);
  switch (r.letter) {
    case 'G': execute_queued_gcode(r.code); break;
    case 'J':
      show_message(get_message_text(MESSAGE_JOG_COMD), 0);
      execution_state.store(EXEC_JOG_HALT);
      break;
    case 'M': simulate_m_code(r.code); break;
    case 'P': show_message(get_message_text(MESSAGE_DWELL_FOUND), 0); break;
    case 'S': show_message(get_message_text(MESSAGE_SPEED_COMD), 0); break;
    case 'b':
      show_message("SERVO BAR", 0);
      // A bar feeder sync (command 15) is reached: the G105 in the graphics run goes on.
      if (r.value == 15) sync_marker_wait.store(0);
      break;
    case 'd': sync_marker_wait.store(0); break;
    case 't':
      simulate_tool_word(value);
      simulate_device_code(value);
      break;
    case 'T': simulate_device_code(value); break;
    default: break;
  }
  for (int16_t a = 0; a < 5; ++a) graphics_positions[a] = graphics_targets[a];
}

void reset_graphics_simulation_words() {
  tool_path_plot_state = {};
  for (int32_t& p : last_plotted_position) p = 0;
  m01_pending = 0;
  graphics_status_pending = 0;
}
