// The second board's servo page of the lathe position sub-displays (kind
// 13, offered in the hidden debug mode with the second board fitted): the
// target, command, actual and error words of U, V and W, their integrator,
// current, fuse and lag, and the path speed and two distances measured over
// three ticks. It also hosts the memory dump that DP starts on this view:
// while the dump is on, the page is the dump and the main loop waits in its
// key loop. Words are read as the emulated boards leave them. CNC thread;
// nothing in battery-backed memory.
#include <cmath>
#include <cstring>

#include "diagnostics/debug_command.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "lathe/pages/extra_axes.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"

namespace {

constexpr int16_t first_board2_axis = 6;  // U
constexpr int16_t last_board2_axis = 11;  // Ss
constexpr int16_t sampled_axes = last_board2_axis - first_board2_axis + 1;
constexpr int16_t shown_axes = 3;         // U, V, W
constexpr char shown_letters[shown_axes] = {'U', 'V', 'W'};
constexpr int32_t dump_page_bytes = 128;  // 16 lines of 8 bytes
constexpr int16_t speed_ticks = 3;        // the path speed is measured over three ticks
constexpr int32_t speed_factor = 1500;

// Screen cells of the 80-column text screen.
constexpr int16_t letter_col = 18;
constexpr int16_t position_head_row = 4, position_first_row = 5;
// Right ends of "(TARGET)", "(COMMAND)", "(ACTUAL)" and "(ERROR)" in the head at column 22.
constexpr int16_t position_value_ends[4] = {29, 39, 48, 57};
constexpr int16_t servo_head_row = 9, servo_first_row = 10;
constexpr int16_t figures_col = 60, figures_first_row = 5;

int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

void put_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

// A value in the position format, its first characters replaced by a name.
void put_figure(int16_t row, const char* name, int32_t value) {
  char text[48];
  format_fixed4(value, text);
  const size_t n = std::strlen(name);
  if (std::strlen(text) >= n) std::memcpy(text, name, n);
  put_at(figures_col, row, text);
}

// The dump in place of the page: the dump area cleared, then 128 bytes.
void draw_dump() {
  fill_rect(15, 50, 600 - 15, 330 - 50);
  draw_memory_dump(memory_dump_address);
}

// The dump's key loop: KPDOWN (135) pages on by 128 bytes and KPUP (134)
// back; any other key ends the dump and has the whole screen drawn again.
void run_dump() {
  draw_dump();
  while (memory_dump_request == 1) {
    show_message("Press Any Key ", 1);
    const int16_t key = wait_key_serviced();
    if (key == KPDOWN || key == KPUP) {
      memory_dump_address += key == KPDOWN ? uint32_t(dump_page_bytes) : uint32_t(-dump_page_bytes);
      draw_dump();
    } else {
      memory_dump_request = 0;
      restart_screen(40);
    }
  }
}

void draw_position_rows() {
  put_at(22, position_head_row, "(TARGET) (COMMAND) (ACTUAL)  (ERROR)");
  char number[48];
  for (int16_t i = 0; i < shown_axes; ++i) {
    const int16_t axis = int16_t(first_board2_axis + i), row = int16_t(position_first_row + i);
    const char letter[2] = {shown_letters[i], 0};
    put_at(letter_col, row, letter);
    const int32_t values[4] = {axis_motion_word(axis, 2), axis_motion_word(axis, 1), axis_motion_word(axis, 0),
                               get_capture_channel(axis)};
    for (int16_t v = 0; v < 4; ++v) {
      // Right-aligned under its head without its leading blanks, so a
      // value never covers the last digit of the one before.
      format_fixed4(values[v], number);
      const char* digits = number;
      while (*digits == ' ') ++digits;
      put_at(int16_t(position_value_ends[v] + 1 - int16_t(std::strlen(digits))), row, digits);
    }
  }
}

void draw_servo_rows() {
  put_at(22, servo_head_row, "INTEG   CURR FUSE   LAG");
  char text[48];
  for (int16_t i = 0; i < shown_axes; ++i) {
    const int16_t axis = int16_t(first_board2_axis + i), row = int16_t(servo_first_row + i);
    const char letter[2] = {shown_letters[i], 0};
    put_at(letter_col, row, letter);
    const int32_t lag = axis_motion_word(axis, 1) - axis_motion_word(axis, 0);
    format_string(text, "%6ld%6d%6ld%8ld", board2_integrator_words[i] >> 16, board2_current_words[i],
                  board2_fuse_words[i] / 256, lag);
    put_at(21, row, text);
  }
}

// The root of the summed squares of two axis values in counts, in units of the first axis.
int32_t pair_distance(int32_t a_counts, int16_t a_axis, int32_t b_counts, int16_t b_axis) {
  const double a = counts_to_units(a_counts, a_axis), b = counts_to_units(b_counts, b_axis);
  return int32_t(std::lround(std::sqrt(a * a + b * b)));
}

// F: the path speed of axes 6 to 11 from their actual words at the sample to
// those three ticks later; DC: the distance of U and V by their command
// words; DE: by their actual words at the sample.
void draw_motion_figures(int32_t sampled_at, const int32_t* sampled) {
  wait_ticks_since(sampled_at, speed_ticks);
  double sum = 0;
  for (int16_t i = 0; i < sampled_axes; ++i) {
    const int16_t axis = int16_t(first_board2_axis + i);
    const double d = counts_to_units(axis_motion_word(axis, 0) - sampled[i], axis);
    sum += d * d;
  }
  put_figure(figures_first_row, "F", int32_t(std::lround(std::sqrt(sum) * speed_factor)));
  put_figure(int16_t(figures_first_row + 1), "DC",
             pair_distance(axis_motion_word(AXIS_U, 1), AXIS_U, axis_motion_word(AXIS_V, 1), AXIS_V));
  put_figure(int16_t(figures_first_row + 2), "DE", pair_distance(sampled[0], AXIS_U, sampled[1], AXIS_V));
}

}  // namespace

void show_servo_diagnostics() {
  const int32_t start = wait_tick_change(now_tick());
  if (memory_dump_request == 1) {
    run_dump();
    return;
  }
  int32_t sampled[sampled_axes];
  for (int16_t i = 0; i < sampled_axes; ++i) sampled[i] = axis_motion_word(int16_t(first_board2_axis + i), 0);
  draw_position_rows();
  draw_servo_rows();
  draw_motion_figures(start, sampled);
}
