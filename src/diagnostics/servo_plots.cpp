// The capture ring, the capture channels and the servo plots. The live plot
// scales its traces by machine parameters and settings; a scale whose
// divisor is 0 (a blank parameter block) leaves its trace out instead of
// dividing by zero, and all of its arithmetic runs in 64 bits so that no
// parameter value can overflow it. Runs on the CNC thread.
#include "diagnostics/servo_plots.h"

#include <cstring>
#include <utility>

#include "diagnostics/online_monitor.h"
#include "diagnostics/servo_words.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

uint8_t sample_capture_ring[sample_ring_size];
int16_t sample_capture_index;
int16_t capture_channel_values[capture_channel_count];
int16_t capture_channel_extras[capture_channel_count];
uint8_t sample_plot_previous[sample_plot_traces * sample_plot_columns];
int16_t plot_state;
int16_t live_plot_column;
int32_t live_plot_next_time;
int32_t live_plot_interval;
plot_cursor_rec plot_cursor;

namespace {

constexpr int16_t trace_baselines[sample_plot_traces] = {85, 175, 265};
constexpr int16_t plot_bottom = 480;  // lowest row a sample trace reaches
constexpr int16_t right_half = 518;   // x offset of the live plot's right half
constexpr int16_t live_plot_ticks = 10;

// Common parameter MAX SPINDLE RPM, counted from the first common slot.
constexpr int16_t common_max_spindle_rpm = 48;

// Switch-parameter bits of the capture.
constexpr int32_t SW_CAPTURE_CHANNEL = 0x80;       // the axis's channel value goes into the ring
constexpr int32_t SW_CAPTURE_EXTRA = 0x10000;      // the axis's extra value goes into the ring
constexpr int32_t SPARE2_CAPTURE_SAMPLE = 0x10000; // SPARE 2: capture_sample stores the axis's samples


void store_sample(uint8_t byte) {
  sample_capture_ring[sample_capture_index & (sample_ring_size - 1)] = byte;
  sample_capture_index = int16_t((sample_capture_index + 1) & (sample_ring_size - 1));
}

int16_t clamp_plot_y(int32_t y) { return int16_t(y < 0 ? 0 : y > plot_bottom ? plot_bottom : y); }

// v brought into 0..99 (the remainder of the repeated subtraction of 100).
int32_t below_100(int64_t v) {
  v %= 100;
  return int32_t(v < 0 ? v + 100 : v);
}

// The LATHE mirrors a negative plot value before it brings it below 100;
// the MILL wraps it round.
int32_t plot_row(int64_t v) {
  if constexpr (is_mill) return below_100(v);
  return int32_t((v < 0 ? -v : v) % 100);
}

void append_channels(int16_t first, int16_t count, int16_t extra_count) {
  if (debug_display_mode == 0) return;
  for (int16_t i = first; i < first + count; ++i)
    if (axis_switches(i) & SW_CAPTURE_CHANNEL) store_sample(uint8_t(capture_channel_values[i]));
  for (int16_t i = first; i < first + extra_count; ++i)
    if ((axis_switches(i) & SW_CAPTURE_EXTRA) && capture_channel_extras[i] != 0)
      store_sample(uint8_t(capture_channel_extras[i]));
}

}  // namespace

// --- plots ---

void clear_sample_capture() {
  std::memset(sample_capture_ring, 0, sizeof sample_capture_ring);
  sample_capture_index = 0;
}

int16_t get_capture_channel(int16_t i) {
  if (i < 0 || i >= capture_channel_count) return 0;
  return capture_channel_values[i];
}

void draw_sample_plot() {
  // 3 x 1018 samples come from a ring of 2048 bytes: the third trace runs on
  // from the ring's start again.
  for (int k = 0; k < sample_plot_traces; ++k) {
    const int16_t base = trace_baselines[k];
    for (int16_t x = 0; x < sample_plot_columns; ++x) {
      const int n = k * sample_plot_columns + x;
      const int8_t s = int8_t(sample_capture_ring[n % sample_ring_size]);
      erase_pixel(x, clamp_plot_y(base - int8_t(sample_plot_previous[n])));
      sample_plot_previous[n] = uint8_t(s);
      set_pixel(x, clamp_plot_y(base - s));
      if (x % 2 == 0) set_pixel(x, base);
      else erase_pixel(x, base);
    }
  }
}

void draw_sample_plot_frame() {
  plot_state = -1;
  draw_line(1, 159, 0, 60);
  draw_line(1, 284, 0, 185);
  for (int16_t x = 0; x < sample_plot_columns; x += 2) {
    set_pixel(x, 160);
    set_pixel(x, 284);
  }
}

void set_plot_state(int16_t state) { plot_state = state; }
int16_t get_plot_state() { return plot_state; }

void draw_live_servo_plot() {
  if (cycle_running == 0) {
    live_plot_next_time = 0;
    live_plot_column = 0;
    return;
  }
  const int16_t column = live_plot_column;
  // Scale of the X, Y and Z traces.
  const int64_t ratio = get_axis_parameter(KIND_RATIO, AXIS_Y);
  const int64_t height = get_setting(SETTING_GRAPH_SCALE);
  if (ratio != 0 && height != 0) {
    const int64_t b = int64_t(get_axis_parameter(KIND_MAX_TRAVEL, AXIS_Y)) * 100 / ratio * 10 / height;
    int32_t v[3] = {};
    bool shown[3] = {};
    for (int16_t a = 0; a < 3; ++a) {
      const int64_t zero = get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, a);
      const int64_t span = int64_t(get_axis_parameter(KIND_MAX_TRAVEL, a)) + zero;
      if (span == 0) continue;
      const int64_t c = axis_motion_word(a, 1);
      v[a] = plot_row(b * ((c - zero) * 100 / span) + get_setting(int16_t(SETTING_GRAPHICS_X_OFFSET + a)) / 1000);
      shown[a] = true;
    }
    if (shown[0]) set_pixel(column, int16_t(40 + v[0]));
    // The LATHE computes Y's value and does not draw it.
    if (is_mill && shown[1]) set_pixel(int16_t(column + right_half), int16_t(40 + v[1]));
    if (shown[2]) set_pixel(column, int16_t(164 + v[2]));
  }
  const int64_t max_rpm = get_parameter(int16_t(first_common_parameter_slot + common_max_spindle_rpm));
  if (max_rpm != 0) {
    const int64_t speed = int16_t(spindle_speed_word.load(std::memory_order_relaxed));
    const int32_t v = below_100(speed * spindle_override / 100 * 100 / max_rpm);
    set_pixel(int16_t(column + right_half), int16_t(264 - v));
  }
  for (int16_t a = 3; a <= (is_mill ? 4 : 2); ++a) {  // A and B: MILL only
    if ((axis_switches(a) & SW_DISABLED) || axis_unavailable(a) != 0) continue;
    const int32_t v = below_100(axis_motion_word(a, 1) / 10000);
    set_pixel(int16_t(column + right_half), int16_t(264 - v));
  }
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (live_plot_column != 0 && now - live_plot_next_time < 0) return;
  live_plot_interval = live_plot_column == 0 ? 1 : now - live_plot_next_time;
  live_plot_next_time = now - live_plot_interval + live_plot_ticks;
  live_plot_column = int16_t(live_plot_column >= live_plot_last_column ? 1 : live_plot_column + 1);
}

// --- capture writers ---

void capture_sample(int16_t n, int32_t value) {
  if (debug_display_mode == 0 || value == 0 || n < 0 || n >= capture_channel_count) return;
  if (get_axis_parameter(KIND_SPARE_2, n) & SPARE2_CAPTURE_SAMPLE) store_sample(uint8_t(value));
}

void set_capture_channel(int16_t n, int16_t value) {
  if (n < 0 || n >= capture_channel_count) return;
  capture_channel_values[n] = value;
  if (axis_switches(n) & SW_CAPTURE_CHANNEL) store_sample(uint8_t(value));
}

void load_capture_channels() {
  for (int16_t i = 0; i < board1_axis_count; ++i) {
    capture_channel_values[i] = int16_t(controller_capture_words[i]);
    capture_channel_extras[i] = controller_extra_words[i];
  }
}

void load_board2_capture_channels() {
  if (!second_board_present.load()) return;
  for (int16_t i = 0; i < board2_axis_count; ++i) {
    capture_channel_values[board2_first_axis + i] = int16_t(board2_capture_words[i]);
    capture_channel_extras[board2_first_axis + i] = board2_extra_words[i];
  }
}

void append_capture_channels() { append_channels(0, board1_axis_count, 4); }

void append_board2_capture_channels() {
  if (!second_board_present.load()) return;
  append_channels(board2_first_axis, board2_axis_count, board2_axis_count);
}

void swap_capture_channels_4_9() {
  std::swap(capture_channel_values[4], capture_channel_values[9]);
  std::swap(capture_channel_extras[4], capture_channel_extras[9]);
}

// --- the cross-hair ---

void move_plot_cursor() {
  plot_cursor_rec& c = plot_cursor;
  if (current_key == KWRITE && std::strcmp(input_line, "SGC") == 0) {
    c.on = c.on ? 0 : -1;
    if (c.x < 1) c.x = 1;
    if (c.y < 1) c.y = 1;
    c.handle_count = jog_handle_count.load(std::memory_order_relaxed);
    screen_redraw_request = -1;  // the redrawn screen has no cross-hair
    return;
  }
  if (!c.on) return;
  constexpr int16_t x_keys[2] = {is_mill ? KJOGXP : KJOGYP, is_mill ? KJOGXM : KJOGYM};
  constexpr int16_t y_keys[2] = {is_mill ? KJOGYP : KJOGZP, is_mill ? KJOGYM : KJOGZM};
  if (current_key == x_keys[0] || current_key == x_keys[1]) c.axis = 1;
  if (current_key == y_keys[0] || current_key == y_keys[1]) c.axis = 2;
  const int32_t count = jog_handle_count.load(std::memory_order_relaxed);
  if (count == c.handle_count) return;
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  const int16_t step = int16_t(now - c.move_tick < 4 ? 10 : 1);
  const int16_t delta = int16_t(count > c.handle_count ? step : -step);
  c.handle_count = count;
  c.move_tick = now;
  if (c.x > 3 && c.y > 3) draw_plus_marker(c.x, c.y);  // the old cross-hair off
  if (c.axis == 2) c.y = int16_t(c.y + delta < 1 ? 1 : c.y + delta > 764 ? 764 : c.y + delta);
  else c.x = int16_t(c.x + delta < 1 ? 1 : c.x + delta > 1020 ? 1020 : c.x + delta);
  if (c.x > 3 && c.y > 3) draw_plus_marker(c.x, c.y);
  char text[16];
  format_string(text, "(%4d,%4d)", c.x, c.y);
  const int16_t columns = get_screen_metric(3);
  print_text_field(text, 11, int16_t(columns - 11), int16_t(get_screen_metric(4) - 1), 0, 0);
}

void reset_servo_plot_words() {
  std::memset(sample_capture_ring, 0, sizeof sample_capture_ring);
  sample_capture_index = 0;
  std::memset(capture_channel_values, 0, sizeof capture_channel_values);
  std::memset(capture_channel_extras, 0, sizeof capture_channel_extras);
  std::memset(sample_plot_previous, 0, sizeof sample_plot_previous);
  plot_state = 0;
  live_plot_column = 0;
  live_plot_next_time = 0;
  live_plot_interval = 0;
  plot_cursor = {};
}
