// The debug command line and the DEBUG SYSTEM DATA subpage. A typed address
// is a map address: it is looked up in the control address map and refused
// (nothing changes) when it names no mapped bytes. Words that change memory or
// restart the control (CB, CW, CL, RESTART) run only on KWRITE, never on the
// redraw that runs the line again. Runs on the CNC thread.
#include "diagnostics/debug_command.h"

#include <cstring>

#include "diagnostics/address_map.h"
#include "diagnostics/data_collection.h"
#include "diagnostics/debug_pages.h"
#include "emulator/clock_chip.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "interpreter/run_control.h"
#include "screen/format.h"
#include "screen/language_boot.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/file_board.h"
#include "transfer/rs232.h"
#ifndef ZELK_MILL
#include "lathe/diagnostics/debug_views_lathe.h"
#endif

// Interprets developer words typed into input_line and draws the debug page that runs them. A line
// reaches run_debug_words with a mask of allowed word groups, and small helpers parse the
// operands, check addresses against the map and then store. On the page, filter_system_data_key
// turns KWRITE into debug_command_pending, draw_system_data runs the line with that value, and the
// run clears it again. Refreshing goes through take_system_data_snapshot, compare_system_data and
// draw_system_data, which share the marks array: the comparison sets marks and the drawing clears
// them.
uint32_t debug_address;
uint32_t memory_dump_address;
int16_t memory_dump_request;
int32_t debug_mad_value;
int32_t debug_mad2_value;
int32_t first_controller_memory_address;
int32_t second_controller_memory_address;
int16_t debug_command_pending;
int32_t stack_limit_words[3];

namespace {

// A prefix test: whatever follows the word is not looked at. Words such as "D " therefore include
// the blank, so that DP and DR lines do not match them too.
bool starts(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

// Hexadecimal digits 0-9, A-F, 1 to 8 of them.
bool parse_hex_digits(const char* text, int32_t length, uint32_t* value) {
  // Eight digits fill 32 bits exactly, so v * 16 below cannot lose bits. *value is written only
  // after the last digit has passed, so a refused text leaves it alone.
  if (length < 1 || length > 8) return false;
  uint32_t v = 0;
  for (int32_t i = 0; i < length; ++i) {
    const char c = text[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = uint32_t(c - '0');
    else if (c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
    else return false;
    // Digits arrive highest first: "1F" gives 1, then 1 * 16 + 15 = 31.
    v = v * 16 + d;
  }
  *value = v;
  return true;
}

// The rest of the line from position start.
int32_t rest_length(int32_t start) { return input_line_length > start ? input_line_length - start : 0; }

// CB, CW, CL: "Cx <address> <value>", the address ending at the first blank
// after c3 and the value starting one character after that blank.
void poke_word(uint32_t width) {
  const char* line = input_line;
  const int32_t L = input_line_length;
  // For "CB 1A2B 7F" (10 characters) the blank is found at 7, so the address is the 4 characters
  // from 3 and the value the 2 characters from 8.
  int32_t blank = 3;
  while (blank < L && line[blank] != ' ') ++blank;
  // Without a blank after the address there is no value, and nothing is written. A second blank
  // between the two would land in the value text, which parse_hex_digits refuses.
  if (blank >= L) return;
  uint32_t address, value;
  if (!parse_debug_address(line + 3, blank - 3, width, true, &address)) return;
  if (!parse_hex_digits(line + blank + 1, L - blank - 1, &value)) return;
  // A value wider than the target keeps its low bits: "1FF" after CB stores FF.
  if (width == 1) write_address_byte(address, uint8_t(value));
  else if (width == 2) write_address_word(address, uint16_t(value));
  else write_address_long(address, value);
}

// Must not return, because the compiler may drop whatever follows a [[noreturn]] call; the last
// call here has to end the thread. The counter is volatile so that the otherwise useless loop is
// not optimised away.
[[noreturn]] void restart_control() {
  show_message("RESTART", 1);
  // A short delay before the thread ends, as the control counts it.
  volatile int32_t count = 0;
  while (count < 665535) count = count + 1;
  get_boot_device_code();
  end_cnc_thread_for_restart();
}

// Returns a pointer so that the caller can clear the counter in place, or null when the line
// starts with none of the names. The position in names is the index into error_counters, so both
// orders must agree.
int32_t* error_counter(const char* line) {
  static constexpr const char* names[5] = {"DBZ", "FPE", "BUS", "CHK", "XLB"};
  for (int i = 0; i < 5; ++i)
    if (std::strncmp(line, names[i], 3) == 0) return &debug_variables.error_counters[i];
  return nullptr;
}

}  // namespace

// The digits are checked first, then the map. *address is written only when both pass, so an
// address stored earlier survives a refused line.
bool parse_debug_address(const char* text, int32_t length, uint32_t width, bool write, uint32_t* address) {
  uint32_t a;
  if (!parse_hex_digits(text, length, &a)) return false;
  if (!address_range_valid(a, width, write)) return false;
  *address = a;
  return true;
}

int16_t run_debug_words(uint16_t allowed, uint32_t* d_value) {
  const char* c = input_line;
  const int32_t L = input_line_length;
  int16_t read_done = 0;
  // A GRID line is handed over whole, before the mask is looked at, and no other word is tried on
  // it. It clears debug_command_pending itself because it skips the common exit at the end.
  if (starts(c, "GRID")) {
    current_key = 0;
    apply_grid_offset_command(c);
    debug_command_pending = 0;
    return 0;
  }
  if (L > 0) {
    uint32_t a;
    if (allowed & DEBUG_WORDS_FLAGS) {
      if (starts(c, "ZERO")) clear_debug_state();
      // The digit ranges match the table sizes in set_debug_flag_from_text and must change with
      // them. Requiring a digit also keeps CB, CW, CL, ST and SD out of this branch.
      if ((c[0] == 'C' && c[1] >= '1' && c[1] <= '5') || (c[0] == 'S' && c[1] >= '1' && c[1] <= '4') ||
          (c[0] == 'L' && c[1] >= '1' && c[1] <= '8'))
        set_debug_flag_from_text(c[0], c[1], c);
    }
    if (allowed & DEBUG_WORDS_OTHERS) {
      if (starts(c, "D ") && parse_debug_address(c + 2, rest_length(2), 4, false, &a)) {
        uint32_t v = 0;
        read_address_long(a, &v);
        read_done = 1;
        if (d_value) {
          *d_value = v;
        } else {
          char text[16];
          format_string(text, "%08lx", v);
          show_message(text, 0);
        }
      }
      // Sound form: a refused address changes nothing (no -1 kept as a live address).
      if (starts(c, "DP ") && parse_debug_address(c + 3, rest_length(3), 1, false, &a)) {
        memory_dump_address = a;
        memory_dump_request = 1;
      }
      // AD sets two words, the address shown on DEBUG SYSTEM DATA and the first watch address; AD1
      // below changes the watch address alone.
      if (starts(c, "AD ") && parse_debug_address(c + 3, rest_length(3), 4, false, &a))
        debug_address = watch_addresses[0] = a;
      // The characters '1' to '4' become index 0 to 3, so AD3 stores into watch_addresses[2].
      if (c[0] == 'A' && c[1] == 'D' && c[2] >= '1' && c[2] <= '4' && c[3] == ' ' &&
          parse_debug_address(c + 4, rest_length(4), 4, false, &a))
        watch_addresses[c[2] - '1'] = a;
      // MAD and MAD2 are only stored in the controllers' words, never read through.
      if (starts(c, "MAD ")) first_controller_memory_address = debug_mad_value = parse_hex_text(c + 4);
      // The number starts at position 5, behind a separator, so the line must have at least five
      // characters.
      if (starts(c, "MAD2") && L >= 5) second_controller_memory_address = debug_mad2_value = parse_hex_text(c + 5);
      if (starts(c, "DR")) show_register_dump();
      if (starts(c, "TR")) start_data_collection_if_armed();
      if (starts(c, "ST ")) set_time_from_text(L - 3, c + 3);
      if (starts(c, "SD ")) set_date_from_text(L - 3, c + 3);
    }
    // A line can still stand in the input line when the page is redrawn. Without this test every
    // full drawing would repeat its poke.
    if (allowed & DEBUG_WORDS_CHANGING) {
      if (starts(c, "CB ")) poke_word(1);
      if (starts(c, "CW ")) poke_word(2);
      if (starts(c, "CL ")) poke_word(4);
      // The exact length keeps a longer line that merely begins with RESTART from ending the
      // thread.
      if (L == 7 && starts(c, "RESTART")) restart_control();
    }
    if (allowed & DEBUG_WORDS_OTHERS) {
      // "DBZ 0" has its zero at position 4, hence the minimum of five characters. Any other
      // character there leaves the counter as it is.
      if (L >= 5 && c[4] == '0')
        if (int32_t* counter = error_counter(c)) *counter = 0;
    }
  }
  debug_command_pending = 0;
  return read_done;
}

void run_debug_command_line(int16_t on_write) {
  // The mask is 7 with on_write set and 3 without. The null destination sends the value of a D
  // word to the message line.
  run_debug_words(on_write ? DEBUG_WORDS_ALL : uint16_t(DEBUG_WORDS_FLAGS | DEBUG_WORDS_OTHERS), nullptr);
}

void set_debug_flag_from_text(char letter, char digit, const char* text) {
  const int32_t n = int32_t(std::strlen(text));
  // With an empty text, text[n - 1] would read before the string.
  if (n < 1) return;
  // Mended: the sum runs modulo 2^32 (no signed overflow), then is cut to the flag's width.
  uint32_t value = uint32_t(int32_t(text[n - 1] - '0'));
  uint32_t power = 10;
  // Works leftwards and stops at position 2, so the flag's letter and digit are not counted into
  // the number. For "L1 250" it adds 5 * 10 and 2 * 100 to the final 0. A character that is no
  // digit adds nothing but still uses up a decimal place.
  for (int32_t p = n - 2; p >= 2; --p) {
    if (text[p] >= '0' && text[p] <= '9') value += uint32_t(text[p] - '0') * power;
    power *= 10;
  }
  debug_variables_rec& d = debug_variables;
  int8_t* c_flags[5] = {&d.debug_flagC1, &d.debug_flagC2, &d.debug_flagC3, &d.debug_flagC4, &d.debug_flagC5};
  int16_t* s_flags[4] = {&d.debug_flagS1, &d.debug_flagS2, &d.debug_flagS3, &d.debug_flagS4};
  int32_t* l_flags[8] = {&d.debug_flagL1, &d.debug_flagL2, &d.debug_flagL3, &d.debug_flagL4,
                         &d.debug_flagL5, &d.debug_flagL6, &d.debug_flagL7, &d.debug_flagL8};
  const int i = digit - '1';
  // The cut can change the sign: 200 becomes -56 in a C flag, and 40000 becomes -25536 in an S
  // flag. A letter or digit outside the tables changes nothing.
  if (letter == 'C' && i >= 0 && i < 5) *c_flags[i] = int8_t(uint8_t(value));
  else if (letter == 'S' && i >= 0 && i < 4) *s_flags[i] = int16_t(uint16_t(value));
  else if (letter == 'L' && i >= 0 && i < 8) *l_flags[i] = int32_t(value);
}

// Leaves debug_address, the dump address and request, the controllers' memory-address words and
// the error counters as they are.
void clear_debug_state() {
  debug_variables_rec& d = debug_variables;
  d.debug_flagC1 = d.debug_flagC2 = d.debug_flagC3 = d.debug_flagC4 = d.debug_flagC5 = 0;
  d.debug_flagS1 = d.debug_flagS2 = d.debug_flagS3 = d.debug_flagS4 = 0;
  d.debug_flagL1 = d.debug_flagL2 = d.debug_flagL3 = d.debug_flagL4 = 0;
  d.debug_flagL5 = d.debug_flagL6 = d.debug_flagL7 = d.debug_flagL8 = 0;
  d.debug_timer_start = d.debug_timer_stop = 0;
  std::memset(watch_addresses, 0, sizeof watch_addresses);
  debug_mad_value = 0;
  debug_mad2_value = 0;
}

void format_debug_time(int32_t ticks, char* buffer) {
  // The fallback prevents a division by zero when ticks_per_second is zero, and also covers a
  // negative rate.
  const int32_t per_second = ticks_per_second > 0 ? ticks_per_second : 50;
  // Unsigned division lets a count past 2^31 keep rising instead of turning negative. At 50 ticks
  // a second, 183000 ticks are 3660 seconds, shown as 1:01:00.
  const uint32_t s = uint32_t(ticks) / uint32_t(per_second);
  char text[32];
  format_string(text, "%5u:%2u:%2u", uint16_t(s / 3600), uint16_t((s / 60) % 60), uint16_t(s % 60));
  // Starts at the last hour digit, so the blanks before the hours stay while those in the minutes
  // and seconds become zeros. The caller's buffer needs 12 bytes.
  for (int i = 4; text[i]; ++i)
    if (text[i] == ' ') text[i] = '0';
  std::strcpy(buffer, text);
}

void debug_variable_3097_hook(int32_t) {}

void send_debug_trace_text(const char* text) {
  if (debug_variables.debug_flagL6 != 0) send_text_rs232(text);
}

// Does not ask debug_flagL6 first, unlike send_debug_trace_text.
void send_debug_value_trace(int32_t value) {
  char text[32];
  format_string(text, "D0=%ld", value);
  send_text_rs232(text);
}

// --- DEBUG SYSTEM DATA ---

namespace {

// These values index marks. The drawing loops compute ROW_SYSTEM + i, ROW_SPEED + i and
// ROW_STACK_0 + i, so the five times, the three motion values and the three stack words must each
// stay consecutive and in this order.
enum system_row : int {
  ROW_SYSTEM, ROW_SERVO, ROW_MOTION, ROW_SPINDLE, ROW_IDLE, ROW_VERSION, ROW_AUX, ROW_FAULTS, ROW_ADDRESS,
  ROW_SPEED, ROW_COMMAND, ROW_ENCODER, ROW_STACK_0, ROW_STACK_1, ROW_STACK_2, ROW_SPINDLE_POS,
};
static_assert(ROW_SPINDLE_POS < SYSTEM_DATA_LATHE_FIRST_ROW, "the LATHE's spindle rows follow the common rows");

// The spindle position word: the controller reports none on the host, so the
// row reads this word, which stays 0.
int32_t spindle_position_word;

void draw_value(window_rec* w, int16_t x, int16_t y, const char* text) {
  draw_window_text(w, x, y, text, int16_t(std::strlen(text)));
}

}  // namespace

void take_system_data_snapshot(system_data_rec* live) {
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  // The times are taken together so that they belong to one moment. Between samples the record
  // keeps the old ones, and their rows are not marked again.
  if (now - live->next_sample > 0) {
    live->system_time = now;
    live->servo_time = ready_time;
    live->motion_time = motion_time;
    live->spindle_time = spindle_run_ticks;
    live->idle_time = idle_time;
    live->next_sample = now + 10;  // the times refresh five times a second
  }
  // The copy stops one byte short, so the zeroed last byte ends the text. Zeros behind the text
  // also matter to compare_system_data, which compares all 16 bytes.
  std::memset(live->version_text, 0, sizeof live->version_text);
  std::strncpy(live->version_text, file_board_version_text, sizeof live->version_text - 1);
  if (tool_changer_type() == 2 && !second_board_present.load()) live->aux_axis_position = 0;
  live->debug_address = debug_address;
  live->actual_speed = double(debug_motion_values[2]);
  live->command_distance = double(debug_motion_values[0]);
  live->encoder_distance = double(debug_motion_values[1]);
  std::memcpy(live->stack_words, stack_limit_words, sizeof live->stack_words);
  live->spindle_position = &spindle_position_word;
#ifndef ZELK_MILL
  take_lathe_spindle_lines(live);
#endif
}

// Only sets marks and never clears one, so a difference found in one pass stays due until
// draw_system_data has drawn its row. The result is 0 whether or not anything changed.
int16_t compare_system_data(system_data_rec* live, const system_data_rec* shown) {
  auto mark = [&](int row, bool differs) {
    if (differs) live->marks[row] = -1;
  };
  mark(ROW_SYSTEM, live->system_time != shown->system_time);
  mark(ROW_SERVO, live->servo_time != shown->servo_time);
  mark(ROW_MOTION, live->motion_time != shown->motion_time);
  mark(ROW_SPINDLE, live->spindle_time != shown->spindle_time);
  mark(ROW_IDLE, live->idle_time != shown->idle_time);
  mark(ROW_VERSION, std::memcmp(live->version_text, shown->version_text, sizeof live->version_text) != 0);
  mark(ROW_AUX, live->aux_axis_position != shown->aux_axis_position);
  // The second controller's code counts only while its board is present.
  mark(ROW_FAULTS, live->fault_code_1 != shown->fault_code_1 ||
                       (second_board_present.load() && live->fault_code_2 != shown->fault_code_2));
  mark(ROW_ADDRESS, live->debug_address != shown->debug_address);
  mark(ROW_SPEED, live->actual_speed != shown->actual_speed);
  mark(ROW_COMMAND, live->command_distance != shown->command_distance);
  mark(ROW_ENCODER, live->encoder_distance != shown->encoder_distance);
  for (int i = 0; i < 3; ++i) mark(ROW_STACK_0 + i, live->stack_words[i] != shown->stack_words[i]);
  // Both copies point at the same live word: its row is redrawn on every pass.
  live->marks[ROW_SPINDLE_POS] = -1;
#ifndef ZELK_MILL
  compare_lathe_spindle_lines(live, shown);
#endif
  return 0;
}

// KWRITE is swallowed here and runs nothing itself; the next draw_system_data sees the pending
// word, draws in full and runs the line.
int16_t filter_system_data_key(int16_t key) {
  if (key != KWRITE) return key;
  debug_command_pending = 1;
  return 0;
}

void draw_system_data(screen_window_rec* pane, system_data_rec* live, int16_t first) {
  window_rec* w = &pane->window;
  set_window_colour(w, 0);
  set_window_opaque_text(w, 1);
  // Must be worked out before the line runs, because the run sets debug_command_pending back to 0.
  const bool full = first || debug_command_pending;
  if (full) {
    // The line runs again on a full drawing; words that change memory or
    // restart the control run only when KWRITE asked for it.
    run_debug_command_line(debug_command_pending);
    // Taken again after the line has run, so that an address just set by AD appears in this same
    // drawing.
    take_system_data_snapshot(live);
    static constexpr struct { const char* text; int16_t x, y; } labels[] = {
        {"SYSTEM TIME:  ", 15, 29},      {"SERVO TIME:   ", 15, 43},      {"MOTION TIME:  ", 15, 57},
        {"SPINDLE TIME: ", 15, 71},      {"IDLE TIME:    ", 15, 85},      {"Floppy Version: ", 315, 29},
        {"ACTUAL SPEED: ", 315, 85},     {"COMMAND DISTANCE: ", 315, 99}, {"ENCODER DISTANCE: ", 315, 113},
        {"SPINDLE POS: ", 315, 127},     {"MAX STK PTR ALWD: ", 315, 197}, {"MAX STK PTR ACHV: ", 315, 211},
        {"STACK BOTTOM: ", 315, 225},
    };
    for (const auto& l : labels) draw_value(w, l.x, l.y, l.text);
  }
  // The LATHE has no auxiliary-axis line.
  const bool aux = is_mill && tool_changer_type() == 2 && !second_board_present.load();
  if (full && aux) draw_value(w, 315, 239, "AUX AX POSIT: ");
  // Asking clears the mark, so each row may be asked about only once in a pass.
  auto due = [&](int row) {
    if (!full && !live->marks[row]) return false;
    live->marks[row] = 0;
    return true;
  };
  char text[48];
  const int32_t times[5] = {live->system_time, live->servo_time, live->motion_time, live->spindle_time,
                            live->idle_time};
  // The order of times follows the row numbers, and 29 + 14 * i meets the label heights: idle
  // time, i = 4, lands at 85.
  for (int i = 0; i < 5; ++i)
    if (due(ROW_SYSTEM + i)) {
      format_debug_time(times[i], text);
      draw_value(w, 150, int16_t(29 + 14 * i), text);
    }
  if (due(ROW_ADDRESS)) {
    format_string(text, "%08lx", live->debug_address);
    draw_value(w, 15, 239, text);
  }
  if (due(ROW_VERSION)) draw_value(w, 450, 29, live->version_text);
  if (due(ROW_FAULTS)) {
    // The cast keeps a negative code to four digits: -1 prints as ffff.
    format_string(text, "TELDO#1: %04x", uint16_t(live->fault_code_1));
    if (live->fault_code_1) draw_value(w, 315, 43, text);
    format_string(text, "TELDO#2: %04x", uint16_t(live->fault_code_2));
    if (live->fault_code_2) draw_value(w, 315, 57, text);
  }
  const double values[3] = {live->actual_speed, live->command_distance, live->encoder_distance};
  for (int i = 0; i < 3; ++i)
    if (due(ROW_SPEED + i)) {
      format_fixed4(int32_t(values[i]), text);
      draw_value(w, 452, int16_t(85 + 14 * i), text);
    }
  if (due(ROW_SPINDLE_POS)) {
    // The LATHE shows the spindle's Z-channel travel here, negated.
    const int32_t position = live->spindle_position ? *live->spindle_position : 0;
    format_string(text, "%6ld", is_mill ? position : -position);
    draw_value(w, 452, 127, text);
  }
  for (int i = 0; i < 3; ++i)
    if (due(ROW_STACK_0 + i)) {
      format_string(text, "%08lx", live->stack_words[i]);
      draw_value(w, 452, int16_t(197 + 14 * i), text);
    }
  // due comes first so that the mark is cleared even when this control has no auxiliary-axis line.
  if (due(ROW_AUX) && aux) {
    format_string(text, "%ld", live->aux_axis_position);
    draw_value(w, 450, 239, text);
  }
#ifndef ZELK_MILL
  draw_lathe_spindle_lines(w, live, full);
#endif
}

// The watch addresses and debug flags are not reset here; clear_debug_state zeroes those.
void reset_debug_command_words() {
  debug_address = 0;
  memory_dump_address = 0;
  memory_dump_request = 0;
  debug_mad_value = 0;
  debug_mad2_value = 0;
  first_controller_memory_address = 0;
  second_controller_memory_address = 0;
  debug_command_pending = 0;
  std::memset(stack_limit_words, 0, sizeof stack_limit_words);
  spindle_position_word = 0;
}
