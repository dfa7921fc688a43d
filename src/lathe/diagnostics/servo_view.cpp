// The LATHE's debug views of the POSITION page: the servo data view (view 5,
// the servo table of six axes, with DP and the memory dump) and the machine
// data view (view 16: running times, spindle lines, identification texts,
// the measured path speed and radial distances, surface speed and watch
// words), and the memory dump loop they share. Every dumped or watched
// address is read through the control address map, and paging never leaves
// the map area the dump started in. Both views keep the main loop waiting in
// the dump loop while the periodic service runs. Runs on the CNC thread;
// owns nothing in battery-backed memory.
#include <cmath>
#include <cstring>

#include "diagnostics/address_map.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/servo_pages.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "lathe/control/spindle_io.h"
#include "lathe/diagnostics/debug_views_lathe.h"
#include "lathe/interpreter/move_builders.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "transfer/file_board.h"

namespace {

constexpr int32_t dump_page_bytes = 128;          // 16 lines of 8 bytes
constexpr int16_t servo_axes = 6;                  // X Z Y A B C of the first board
constexpr const char* axis_letters = "XYZABCUVWS ";
constexpr int32_t servo_view_refresh_ticks = 10;
constexpr int16_t SPINDLE_MODE_SURFACE_SPEED = 0x1000;  // spindle_speed_mode_word: the surface speed follows X

int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

void put_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

// Waits for the tick after the one now current; the tick it reached. The
// waits count ticks, so a headless run on the virtual clock finishes them.
int32_t wait_next_tick() {
  const int32_t start = now_tick();
  while (now_tick() == start) wait_pause_hw();
  return now_tick();
}

// The pixel rectangle (15, 50)-(600, 330) cleared, then the dump.
void draw_dump() {
  fill_rect(15, 50, 600 - 15, 330 - 50);
  draw_memory_dump(memory_dump_address);
}

// One key of the dump loop: true when it paged the dump, false when it
// ended the dump (any key but Page Up and Page Down).
bool dump_loop_key(int16_t key) {
  if (key != KPUP && key != KPDOWN) {
    memory_dump_request = 0;
    return false;
  }
  memory_dump_address = step_dump_address(memory_dump_address, key == KPUP ? -dump_page_bytes : dump_page_bytes);
  draw_dump();
  return true;
}

// "%10.4f"-style text of a value in ten-thousandths with its first
// character(s) replaced by the line's name.
void put_fixed_named(int16_t col, int16_t row, const char* name, int32_t value) {
  char text[48];
  format_fixed4(value, text);
  const size_t n = std::strlen(name);
  if (std::strlen(text) >= n) std::memcpy(text, name, n);
  put_at(col, row, text);
}

// --- the servo data view ---

void draw_servo_table() {
  char text[96], number[48];
  format_string(text, "%-48s", "(END_PT) (COMMAND) (ACTUAL)  (ERROR)  (TARGET)");
  put_at(22, 2, text);
  for (int16_t a = 0; a < servo_axes; ++a) {
    const int16_t row = int16_t(3 + a);
    const char letter[2] = {axis_letters[a], 0};
    put_at(20, row, letter);
    const int32_t values[5] = {axis_motion_word(a, 2), axis_motion_word(a, 1), axis_motion_word(a, 0),
                               get_capture_channel(a), a < axis_target_count ? axis_target_counts[a] : 0};
    goto_text_cell(21, row);
    for (int32_t v : values) {
      format_fixed4(v, number);
      put_text(number + 1);
    }
  }
  put_at(22, 10, "INTEG   CURR FUSE   LAG");
  for (int16_t a = 0; a < servo_axes; ++a) {
    const int16_t row = int16_t(11 + a);
    const char letter[2] = {axis_letters[a], 0};
    put_at(20, row, letter);
    const int32_t target = a < axis_target_count ? axis_target_counts[a] : 0;
    format_string(text, "%6ld%6d%6ld%8ld", axis_integrator_words[a] >> 16, axis_current_words[a],
                  axis_fuse_words[a] >> 8, target - axis_motion_word(a, 1));
    put_at(21, row, text);
  }
}

// --- the machine data view ---

bool axis_in_use(int16_t axis) { return !axis_disabled(axis) && axis_unavailable(axis) == 0; }

// The radial distance of X and Y words in counts with the axes' offsets, in
// tenths of the unit.
int32_t radial_distance(int32_t x, int32_t y) {
  const double dx = double(x) + tenth_units_to_counts(axis_offsets[0], 0);
  const double dy = double(y) + units_to_counts(axis_offsets[1], 1);
  return counts_to_units(round_to_int(std::sqrt(dx * dx + dy * dy)), 0) / 10;
}

void draw_time_lines() {
  const struct { const char* label; int32_t ticks; } rows[5] = {
      {"SYSTEM TIME    ", now_tick()}, {"SERVO ON TIME  ", ready_time}, {"IN MOTION TIME ", motion_time},
      {"SPINDLE TIME   ", spindle_run_ticks}, {"IDLE TIME      ", idle_time}};
  for (int16_t i = 0; i < 5; ++i) {
    goto_text_cell(0, int16_t(2 + i));
    format_run_time(rows[i].label, rows[i].ticks);
  }
}

void draw_spindle_lines() {
  char text[48];
  const int32_t rpm = int16_t(spindle_speed_word.load(std::memory_order_relaxed));
  format_string(text, "SPIN Z CHAN TRAV %7ld", -spindle_z_channel_travel);
  put_at(0, 9, text);
  if (second_board_present.load()) {
    format_string(text, "SS   Z CHAN TRAV %7ld", -second_spindle_z_channel_travel);
    put_at(0, 10, text);
  }
  format_string(text, "SPIN MOTOR ZCTRA %7ld", -spindle_motor_z_channel_count);
  put_at(0, 11, text);
  format_string(text, "SPIN RPM         %7ld", rpm);
  put_at(0, 12, text);
  format_string(text, "SPIN MTR ENC RPM %7ld", spindle_motor_encoder_rpm);
  put_at(0, 13, text);
  format_string(text, "UNCLMP MODE %d", int16_t(tool_release_state));
  put_at(0, 14, text);
  format_string(text, "TOOL_RELEASE %d", read_input_bank2(LINPUT2_TOOL_RELEASED) == 0 ? 1 : 0);
  put_at(0, 15, text);
}

// Rows 8 to 10 of the right column: the path speed over one tick after a
// 3-tick wait, and the commanded and actual radial distances.
void draw_motion_lines(int32_t start) {
  while (now_tick() - start < 3) wait_pause_hw();
  wait_next_tick();
  int32_t first[servo_axes];
  for (int16_t a = 0; a < servo_axes; ++a) first[a] = axis_motion_word(a, 0);
  wait_next_tick();
  double sum = 0;
  for (int16_t a = 0; a < servo_axes; ++a) {
    if (!axis_in_use(a)) continue;
    double d = counts_to_units(axis_motion_word(a, 0) - first[a], a);
    if (axis_switches(a) & LSW_ROTARY_AXIS) d = lathe_rotary_move_length(int32_t(d), a);
    sum += d * d;
  }
  put_fixed_named(29, 8, "F", round_to_int(std::sqrt(sum) * 50 * 60));
  put_fixed_named(29, 9, "DC", radial_distance(axis_motion_word(0, 1), axis_motion_word(1, 1)));
  put_fixed_named(29, 10, "DE", radial_distance(first[0], first[1]));
}

void draw_right_column(int32_t start) {
  char text[48];
  put_at(29, 3, build_stamp[0]);
  put_at(29, 4, build_stamp[1]);
  put_at(29, 5, get_version_text());
  put_at(29, 6, model_name);
  char board[24] = {};
  put_at(29, 7, format_board_version(board));
  draw_motion_lines(start);
  const int32_t rpm = int16_t(spindle_speed_word.load(std::memory_order_relaxed));
  format_string(text, "S%7ld", rpm);
  put_at(29, 11, text);
  goto_text_cell(29, 12);
  if (spindle_speed_mode_word & SPINDLE_MODE_SURFACE_SPEED) put_text_inverse("SF");
  else put_text("SF");
  format_string(text, "%6ld", lathe_debug_surface_speed(rpm));
  put_text(text);
  format_string(text, "SCM%5d", spindle_command_word);
  put_at(29, 13, text);
  format_string(text, "SP %08lx", uint32_t(spindle_position_counts));
  put_at(29, 14, text);
}

// Column 30, rows 16 to 19: the AD watch address, the word there, the
// second watch word and the word at the third watch address (an unmapped
// word reads 0).
void draw_watch_words() {
  uint32_t at_address = 0, at_third = 0;
  if (read_address_long(debug_address, &at_address) != 0) at_address = 0;
  if (read_address_long(debug_watch_address_3, &at_third) != 0) at_third = 0;
  const uint32_t rows[4] = {debug_address, at_address, debug_watch_word_2, at_third};
  char text[16];
  for (int16_t i = 0; i < 4; ++i) {
    format_string(text, "%08lx", rows[i]);
    put_at(30, int16_t(16 + i), text);
  }
}

}  // namespace

uint32_t step_dump_address(uint32_t address, int32_t delta) {
  const address_area_rec area = find_address_area(address);
  if (area.area == address_area::none) return address;
  // Sound form: a page step stops at the ends of the map area (the last
  // page ends at the area's end), so the dump never leaves the map.
  const int64_t first = area.first;
  const int64_t last_page = int64_t(area.first) + area.size - dump_page_bytes;
  int64_t next = int64_t(address) + delta;
  if (next > last_page) next = last_page;
  if (next < first) next = first;
  return uint32_t(next);
}

int16_t draw_lathe_servo_data_view() {
  memory_dump_request = servo_view_dump_flag_saved;
  if (current_key == KWRITE && std::strncmp(input_line, "DP ", 3) == 0) {
    uint32_t address = 0;
    // A refused address (not hexadecimal, or outside the map) leaves the flag as it was.
    if (parse_debug_address(input_line + 3, int32_t(std::strlen(input_line + 3)), 1, false, &address)) {
      memory_dump_address = address;
      if (memory_dump_request == 0) memory_dump_request = 1;
    }
    clear_input_line();
  }
  current_key = 0;
  const int32_t now = now_tick();
  if (memory_dump_request) {
    draw_dump();
  } else if (now - servo_page_next_refresh >= 0) {
    servo_page_next_refresh = now + servo_view_refresh_ticks;
    draw_servo_table();
  }
  while (memory_dump_request == 1) {
    put_at(2, 22, "Press Any Key ");
    if (!dump_loop_key(wait_key_serviced())) {
      // Leaving the dump: the servo table again on a clean screen.
      clear_text_viewport();
      fill_rect(15, 50, 600 - 15, 330 - 50);
      servo_page_next_refresh = now_tick() + servo_view_refresh_ticks;
      draw_servo_table();
    }
    servo_view_dump_flag_saved = memory_dump_request;
  }
  servo_view_dump_flag_saved = memory_dump_request;
  return memory_dump_request;
}

int16_t draw_lathe_machine_data_view() {
  if (memory_dump_request == 1) {
    draw_dump();
  } else {
    const int32_t start = now_tick();
    draw_time_lines();
    draw_spindle_lines();
    draw_right_column(start);
    draw_watch_words();
    draw_controller_fault_words(0, 18);
  }
  while (memory_dump_request == 1) {
    show_message("Press Any Key ", 1);
    if (!dump_loop_key(wait_key_serviced())) restart_screen(80);
  }
  return 0;
}
