// Spindle, feed and load readouts that several pages share: the commanded and
// shown spindle speed, the programmed and actual feed as F words, the spindle
// power estimate, the text-cell feed, speed and axis load lines, and the load
// bars with the two load windows that no page row places. Runs on the CNC
// thread; owns nothing in battery-backed memory.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/axis_loads.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_supervision.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/run_tracking.h"
#include "pages/machine_state_panes.h"
#include "pages/operator_pages.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#ifndef ZELK_MILL
#include "lathe/control/run_time_blocks.h"
#endif

namespace {

constexpr int16_t LABEL_LOAD = 60;                          // "LOAD"
constexpr int16_t LABEL_READOUT_ACT = is_mill ? 221 : 215;  // "ACT "
constexpr int16_t LABEL_READOUT_CMD = is_mill ? 243 : 237;  // "CMD "
constexpr int16_t LABEL_READOUT_PGM = is_mill ? 246 : 240;  // "PGM "
constexpr int16_t tool_changer_alt_letters_type = 3;

int32_t last_readout_value;  // what the feed and speed lines computed last

// Load bar lengths: current-load bars 0..15 by number, average bars -1..-16.
constexpr int load_bar_slots = 16;
int16_t current_bar_lengths[load_bar_slots];
int16_t average_bar_lengths[load_bar_slots];

int32_t measured_spindle_rpm() { return int32_t(int16_t(spindle_speed_word.load())); }

bool spindle_output_on() {
  const uint32_t word = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  return (word & 0x6) != 0;  // bits 1 and 2: spindle forward and reverse
}

bool measured_speed_shown() { return (common_switch_1() & CS1_RIGID_TAPPING) || digital_spindle_drive(); }

int32_t block_word(char letter) { return shown_word_values[letter - 'A']; }

char axis_letter_for_load(int16_t axis) {
  constexpr char alternative[] = "XYZATCUVWT";
  constexpr char standard[] = "XYZABCUVWT";
  const int32_t type = par<PAR_TOOL_CHANGER_TYPE>();
  const bool second_board = second_board_present.load() != 0;
  if (!second_board && (type == tool_changer_alt_letters_type || type == 6 || type == 7 || type == 10))
    return alternative[axis % 10];
  if (axis == 3 && (common_switch_4() & CS4_MAP_4TH_AXIS)) return 'A';
  return standard[axis % 10];
}

int16_t bar_length_for(int16_t percent) {
  int32_t n = (int32_t(percent) * load_bar_pixels + 100) / 200;
  return int16_t(n < 0 ? 0 : n > load_bar_pixels ? load_bar_pixels : n);
}

int16_t* bar_slot(int16_t bar) {
  if (bar >= 0) return &current_bar_lengths[bar % load_bar_slots];
  return &average_bar_lengths[(-bar - 1) % load_bar_slots];
}

uint16_t axis_loads_used_before = 0xFFFF;  // axes X..B in use at the AXIS LOADS window's last full drawing

uint8_t bar_colour(int16_t pixel) { return pixel <= 64 ? 23 : pixel <= 95 ? 103 : 71; }

}  // namespace

// --- refresh times ---

int32_t ticks_from_now(int32_t n) { return int32_t(uint32_t(tick_count.load()) + uint32_t(n)); }
bool tick_reached(int32_t when) { return int32_t(uint32_t(tick_count.load()) - uint32_t(when)) >= 0; }

// --- speeds and feeds ---

int32_t get_commanded_spindle_rpm() {
  int32_t rpm = commanded_spindle_speed;
#ifndef ZELK_MILL
  // Under G96 the S word is a surface speed: the rpm in force is the one it
  // gives at the diameter at the tool.
  if (css_in_force.load(std::memory_order_acquire) != 0) rpm = css_spindle_rpm.load(std::memory_order_acquire);
#endif
  return clamp_spindle_speed(rpm * spindle_override / 100);
}

int32_t get_shown_spindle_rpm() {
  if (measured_speed_shown()) return std::abs(measured_spindle_rpm());
  return spindle_output_on() ? get_commanded_spindle_rpm() : 0;
}

void format_feed_value(char* buffer, int32_t value) {
  // The shown words hold a feed in 0.0001 of the unit in inch and in metric
  // alike; metric prints three of those decimals, inch four.
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
  // Written digit by digit (the box shows two of these every pass): "F",
  // the sign, the whole units, the point and the decimals with their zeros.
  int64_t whole = magnitude / 10000;
  int32_t fraction = int32_t(magnitude % 10000);
  int32_t decimals = 4;
  if (metric) {
    fraction /= 10;
    decimals = 3;
  }
  char digits[24];
  int32_t n = 0;
  do {
    digits[n++] = char('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  char* out = buffer;
  *out++ = 'F';
  if (value < 0) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out++ = '.';
  for (int32_t i = decimals - 1; i >= 0; --i) {
    out[i] = char('0' + fraction % 10);
    fraction /= 10;
  }
  out[decimals] = 0;
}

void format_feed_word(char* buffer, int16_t kind) {
  int32_t f = block_word('F');
  if (kind == 2) f = int32_t(std::trunc(double(f) * applied_feed_override / 100.0));
  last_readout_value = f;
  format_feed_value(buffer, f);
}

float get_spindle_power_kw() {
  const int32_t max_speed = get_gear_low_hw() ? par<150>() : par<131>();  // MAX SP RPM LOW GEAR, MAX SPINDLE RPM
  int32_t max_freq = par<183>();                                          // the spindle's MAX FREQ
  if (max_freq == 0) max_freq = 1;
  const float base = float(double(max_speed) * par<189>() * 100.0 / max_freq);  // BASE FREQ
  const uint32_t raw = analog_registers[ANALOG_VECTOR_SPINDLE_LOAD].load();
  const uint32_t percent = ((raw >> 8) + 41779u) / 83558u;
  float power = float(par<600>()) * float(percent / 200.0);  // PEAK SPIN. PWR - KW
  const float speed = float(std::abs(measured_spindle_rpm()));
  if (speed < base) power = power * speed / base;
  return power;
}

int16_t get_spindle_load_percent() { return spindle_load_pct; }

int32_t get_executing_spindle_word() { return block_word('S'); }

int16_t get_controller_load_percent() {
  const int32_t full = par<106>();
  // Sound form: a parameter 106 of 0 gives 0 instead of a division by zero.
  if (full == 0) return 0;
  return int16_t(std::lround(double(read_controller_load_word()) * 100.0 / full));
}

int32_t get_last_readout_value() { return last_readout_value; }

char* trim_trailing_zeros(char* text) {
  char* point = std::strchr(text, '.');
  if (!point) return text;
  size_t n = std::strlen(text);
  while (n > size_t(point - text + 1) && text[n - 1] == '0') text[--n] = 0;
  return text;
}

// --- text-cell lines ---

int16_t draw_feed_lines(int16_t column, int16_t row, char* buffer) {
  const int16_t labels[2] = {LABEL_READOUT_PGM, LABEL_READOUT_ACT};
  for (int16_t k = 0; k < 2; ++k) {
    print_text_field(get_label_text(labels[k]), 4, column, int16_t(row + k), 0, 0);
    format_feed_word(buffer, int16_t(k + 1));
    buffer[0] = 'F';
    print_text_field(buffer, 9, int16_t(column + 4), int16_t(row + k), 0, 0);
  }
  return int16_t(row + 2);
}

int16_t draw_speed_lines(int16_t column, int16_t row, char* buffer) {
  int32_t values[3];
  values[0] = block_word('S');
  values[1] = get_commanded_spindle_rpm();
  if (common_switch_3() & CS3_DISPLAY_ACTUAL_RPM) {
    if (measured_speed_shown()) values[2] = std::abs(measured_spindle_rpm());
    else values[2] = spindle_output_on() ? values[1] : 0;
  } else {
    values[2] = spindle_output_on() || measured_spindle_rpm() != 0 ? clamp_spindle_speed(block_word_values[letter_slot('S')])
                                                                   : 0;
  }
  const int16_t labels[3] = {LABEL_READOUT_PGM, LABEL_READOUT_CMD, LABEL_READOUT_ACT};
  for (int16_t k = 0; k < 3; ++k) {
    print_text_field(get_label_text(labels[k]), 4, column, int16_t(row + k), 0, 0);
    format_string_n(buffer, 24, "S%d", values[k]);
    print_text_field(buffer, 6, int16_t(column + 4), int16_t(row + k), 0, 0);
  }
  last_readout_value = values[2];
  return int16_t(row + 3);
}

void draw_axis_load_line(int16_t column, int16_t row, int16_t axis) {
  char letter[2] = {axis_letter_for_load(axis), 0};
  print_text_field(letter, 1, column, row, 0, 0);
  print_text_field(get_label_text(LABEL_LOAD), 4, int16_t(column + 3), row, 0, 0);
  const int16_t shown = axis == 4 && second_board_present.load() != 0 ? int16_t(9) : axis;
  char text[16];
  format_string(text, ": %3u%%", uint32_t(uint16_t(get_load_percent(shown))));
  put_text(text);
}

// --- load bars ---

void draw_load_bar(int16_t x, int16_t y, int16_t bar, int16_t percent) {
  int16_t* last = bar_slot(bar);
  const int16_t length = bar_length_for(percent);
  const uint8_t saved = get_foreground();
  for (int16_t p = length; p < *last; ++p) erase_vline(int16_t(x + p), y, int16_t(y + 7));
  for (int16_t p = 0; p < length; ++p) {
    set_foreground(bar_colour(int16_t(p + 1)));
    draw_vline(int16_t(x + p), y, int16_t(y + 7));
  }
  set_foreground(saved);
  *last = length;
}

int16_t get_load_bar_length(int16_t bar) { return *bar_slot(bar); }

// The AXIS LOADS window: a current and an average bar per used axis X Y Z A B.
void draw_axis_loads_window(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) create_window(win, "AXIS LOADS", WINDOW_TITLE_TEXT, 243, win->x0, win->y0, 375, 112);
  uint16_t used = 0;
  for (int16_t a = 0; a < 5; ++a)
    if (!axis_disabled(a)) used = uint16_t(used | 1u << a);
  if (rec->redraw || used != axis_loads_used_before) {
    set_window_highlight(win, page_frame_colour(), page_background(rec->page_id));
    draw_window(win, -1);
    for (int16_t b = 0; b < 10; ++b) current_bar_lengths[b] = average_bar_lengths[b] = 0;
    axis_loads_used_before = used;
  }
  constexpr char letters[] = "XYZAB";
  int16_t line = 0;
  for (int16_t a = 0; a < 5; ++a) {
    if (!(used & 1u << a)) continue;
    char label[2] = {letters[a], 0};
    set_window_colour(win, 0);
    draw_window_text(win, 4, int16_t(4 + line * 16), label, 1);
    const int16_t x = int16_t(win->client_x0 + 24);
    const int16_t y = int16_t(win->client_y0 + 6 + line * 16);
    draw_load_bar(x, y, a, get_load_percent(a));
    draw_load_bar(int16_t(x + 170), y, int16_t(-1 - a), peak_load_pct[a]);
    ++line;
  }
}

// The Spindle Load window: current and average spindle load.
void draw_spindle_load_window(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) create_window(win, "Spindle Load", WINDOW_TITLE_TEXT, 243, win->x0, win->y0, 184, 52);
  if (rec->redraw) {
    set_window_highlight(win, page_frame_colour(), page_background(rec->page_id));
    draw_window(win, -1);
    current_bar_lengths[10] = average_bar_lengths[10] = 0;
  }
  const int16_t load = get_spindle_load_percent();
  char text[16];
  set_window_colour(win, 0);
  set_window_opaque_text(win, 1);
  format_string(text, " CUR:%3u%%", uint32_t(uint16_t(load)));
  draw_window_text(win, 0, 0, text, 9);
  format_string(text, " AVG:%3u%%", uint32_t(uint16_t(load)));
  draw_window_text(win, 0, 16, text, 9);
  draw_load_bar(int16_t(win->client_x0 + 76), int16_t(win->client_y0 + 4), 10, load);
  draw_load_bar(int16_t(win->client_x0 + 76), int16_t(win->client_y0 + 20), -11, load);
}

void reset_spindle_readout_words() {
  last_readout_value = 0;
  axis_loads_used_before = 0xFFFF;
  for (int i = 0; i < load_bar_slots; ++i) current_bar_lengths[i] = average_bar_lengths[i] = 0;
}
