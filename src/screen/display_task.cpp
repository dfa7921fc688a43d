// The display task and the display services: the screen pass of every
// main-loop pass (skipped while a fast program run needs the time, with the
// key of a skipped pass held over), the inch/metric conversion of the
// unit-dependent settings and the offset tables, the input line read as a
// number, the duration text, the linear fill of the lead-screw tables and
// two small tests. Runs on the CNC thread; converts settings, tool and work
// offsets and the pallet schedule positions in battery-backed memory in place.
#include "screen/display_task.h"

#include <cstring>

#include "emulator/host.h"
#include "diagnostics/online_monitor.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/control_utilities.h"
#include "executive/execution_reset.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "executive/key_codes.h"
#include "interpreter/execution.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "executive/devices/beacon.h"
#include "executive/machine_conditions.h"
#include "interpreter/run_state.h"
#include "offsets/work_offsets.h"
#include "pages/operator_pages.h"
#include "pages/position_pages.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

int16_t deferred_display_key;
int16_t shown_display = -1;
int32_t display_time;
const int16_t unit_setting_list[unit_setting_list_length] = {
    21,  33,  34,  51,  58,  59,  60,  61,  62,  64,  65,  66,  67,  78,  84,  109, 110, 111, 115, 116,
    120, 121, 122, 123, 124, 125, 126, 127, 128, 141, 145, 146, 147, 148, 149, 150, 151, 152, 153, -1};
uint8_t unit_setting_flags[200];

namespace {

constexpr int32_t fast_run_queue_limit = 80;    // blocks ready for the controller
constexpr int16_t display_update_fast_bits = 0x3C;
constexpr int16_t executor_waits_for_start = 131;
constexpr int16_t SETTING_COORDINATE_SYSTEM = 33;
constexpr int16_t tool_offset_columns = 5;
constexpr int16_t tool_count = 200;
constexpr int16_t work_offset_rows = 106;
constexpr int16_t work_offset_columns = 5;
constexpr int16_t pallet_schedule_entries = 7;
constexpr int16_t pallet_schedule_entry_size = 12;

using unit_conversion = int32_t (*)(int32_t);
unit_conversion conversion_to_current_unit() {
  return get_setting(SETTING_DIMENSIONING) == 1 ? inch_to_metric_units : metric_to_inch_units;
}

void convert_bbu_value(uint32_t offset, unit_conversion f) { bbu_write<int32_t>(offset, f(bbu_read<int32_t>(offset))); }

bool work_axis_converts(int16_t axis) { return !(axis_switches(axis) & SW_DISABLED) && axis_unavailable(axis) == 0; }

}  // namespace

void run_display_task() {
  // 1. a fast program run keeps the time: no screen pass, the key is held over
  if (cycle_running && rdyq <= fast_run_queue_limit && !(display_update_mask & display_update_fast_bits) &&
      execution_state == 0 && run_continues && executor_wait_word != executor_waits_for_start) {
    if (current_key) deferred_display_key = current_key;
    return;
  }
  // 2. a held key reaches the pages and the rest of this pass
  if (deferred_display_key != 0 && current_key == 0) {
    current_key = deferred_display_key;
    deferred_display_key = -1;
  }
  // 3. leaving a display
  if (current_display != shown_display) {
    if (shown_display == DISPLAY_GRAPHICS) reset_program_execution();
    reset_overlay_saves();
  }
  // 4.
  if (alarm_count) set_beacon_state(3);
  // 5-6.
  run_screen_pass();
  update_rotary_unclamp_indicator();
  // 7.
  deferred_display_key = 0;
  display_time = tick_count.load(std::memory_order_relaxed);
  clear_display_update_bit(5);
  shown_display = current_display;
  shown_program_view_kind = program_view_kind;
}

void mark_unit_settings() {
  std::memset(unit_setting_flags, 0, sizeof unit_setting_flags);
  for (const int16_t* p = unit_setting_list; *p >= 0; ++p) unit_setting_flags[*p] = 1;
}

void convert_unit_settings() {
  unit_conversion f = conversion_to_current_unit();
  for (const int16_t* p = unit_setting_list; *p >= 0; ++p) {
    if (get_setting_type(*p) >= 0) {
      show_message("SETTYPE WRONG", 0);
      continue;
    }
    int16_t setting = int16_t(*p + 1);
    set_setting(setting, f(get_setting(setting)));
  }
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
}

void convert_offset_units() {
  unit_conversion f = conversion_to_current_unit();
  // 1. tool offsets, all five columns
  for (int32_t i = 0; i < tool_offset_columns * tool_count; ++i) convert_bbu_value(bbu::tool_offsets + uint32_t(i) * 4, f);
  // 2. work offsets: X, Y and Z of the axes in use
  for (int16_t row = 0; row < work_offset_rows; ++row)
    for (int16_t axis = 0; axis < 3; ++axis)
      if (work_axis_converts(axis))
        convert_bbu_value(bbu::work_offsets + uint32_t(row * work_offset_columns + axis) * 4, f);
  if (get_setting(SETTING_COORDINATE_SYSTEM) != 1)
    if (int32_t* g92 = get_g92_offset_row())
      for (int16_t axis = 0; axis < 3; ++axis)
        if (work_axis_converts(axis)) g92[axis] = f(g92[axis]);
  sync_work_offset_mirrors();
  // 3. the manual-jog page's position sets
  if (get_setting(SETTING_ADVANCED_JOG) != 0)
    for (auto& set : manual_jog_position_sets)
      for (int axis = 0; axis < 3; ++axis) set[axis] = f(set[axis]);
  // 4. the position overlay's points
  for (auto& points : position_overlay_points)
    for (int32_t& value : points) value = f(value);
  // 5.
  table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc());
  // 6. the pallet schedule's positions
  for (int16_t e = 0; e < pallet_schedule_entries; ++e) {
    uint32_t entry = bbu::pallet_schedule + uint32_t(e * pallet_schedule_entry_size);
    convert_bbu_value(entry, f);
    convert_bbu_value(entry + 8, f);
  }
  table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
}

int16_t get_input_line_number() {
  int16_t n = input_line_length;
  if (n > 5) return -1;
  int32_t value = 0;
  for (int16_t i = 0; i < n; ++i) {
    char c = input_line[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  // Mended: a number that does not fit 16 bits is refused instead of wrapping.
  return value > 32767 ? -1 : int16_t(value);
}

void format_duration_hms(int32_t ticks, char* out) {
  uint32_t seconds = uint32_t(ticks) / 50;
  char text[32];
  format_string(text, "%1u:%2u:%2u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  for (int i = 0; i < 7 && text[i]; ++i)
    if (text[i] == ' ') text[i] = '0';
  std::memcpy(out, text, std::strlen(text) + 1);
}

namespace {

// Linear fill shared by the byte and the word tables: entries start+1 ..
// end-1 follow the straight line from entry start to entry end. The
// accumulator holds the value times 256; each entry takes its upper part.
template <typename T>
int16_t interpolate_table(T* table, int16_t start, int16_t end) {
  if (end <= 0 || start >= 255) return end;
  int32_t end_value = 0;
  if (end < 256) end_value = table[end];
  else end = 256;
  int32_t start_value = end_value;
  if (start > 0) start_value = table[start];
  else start = 0;
  if (end - start <= 1) return start;
  int32_t step = (end_value - start_value) * 256 / (end - start);
  int32_t acc = start_value * 256;
  for (int16_t i = int16_t(start + 1); i < end; ++i) {
    acc += step;
    table[i] = T(acc >> 8);
  }
  return end;
}

}  // namespace

int16_t interpolate_byte_table(int8_t* table, int16_t start, int16_t end) { return interpolate_table(table, start, end); }

// Mended: a 32-bit accumulator, so steep word tables do not overflow.
int16_t interpolate_short_table(int16_t* table, int16_t a, int16_t b) {
  return a <= b ? interpolate_table(table, a, b) : interpolate_table(table, b, a);
}

int16_t is_calculator_display() { return current_display == DISPLAY_HELP ? -1 : 0; }

int16_t tick_bits_set(int32_t mask) { return (tick_count.load(std::memory_order_relaxed) & mask) ? 1 : 0; }

// --- text-cell screens that nothing starts ---

int16_t message_editor_cursor;

namespace {

constexpr int16_t message_line_chars = 80;
constexpr int16_t message_lines = 8;
constexpr int16_t message_chars = message_line_chars * message_lines;  // 640
constexpr int16_t editor_first_row = 3;

char* message_text() { return bbu_ptr<char>(bbu::message_area); }

}  // namespace

void draw_message_text_editor() {
  goto_text_cell(0, 0);
  print_text_padded("G-CODE ERRORS", 80);
  // The error record: the program before '(', the line after the ')'.
  char program[16] = "", line[80] = "";
  const char* record = gcode_error_record;
  const char* open = std::strchr(record, '(');
  const char* close = open ? std::strchr(open, ')') : nullptr;
  size_t program_length = open ? size_t(open - record) : std::strlen(record);
  std::memcpy(program, record, program_length < 15 ? program_length : 15);
  if (close) {
    const char* rest = close + 1;
    size_t n = std::strcspn(rest, "\r\n");
    std::memcpy(line, rest, n < 79 ? n : 79);
  }
  char text[128];
  format_string(text, "PROGRAM: %s", program);
  goto_text_cell(0, 1);
  print_text_padded(text, 40);
  format_string(text, "LINE: %s", line);
  print_text_padded(text, 40);
  const char* area = message_text();
  for (int16_t r = 0; r < message_lines; ++r) {
    char row[message_line_chars + 1];
    for (int16_t c = 0; c < message_line_chars; ++c) {
      char ch = area[r * message_line_chars + c];
      row[c] = ch >= 32 && ch < 127 ? ch : ' ';
    }
    row[message_line_chars] = 0;
    goto_text_cell(0, int16_t(editor_first_row + r));
    print_text_padded(row, message_line_chars);
  }
  set_cursor_cell(int16_t(message_editor_cursor % message_line_chars),
                  int16_t(editor_first_row + message_editor_cursor / message_line_chars));
}

int16_t message_text_editor_key(int16_t key) {
  char* area = message_text();
  int16_t& cursor = message_editor_cursor;
  if (cursor < 0 || cursor >= message_chars) cursor = 0;
  switch (key) {
    case KLEFT: cursor = int16_t((cursor + message_chars - 1) % message_chars); return 0;
    case KRIGHT: cursor = int16_t((cursor + 1) % message_chars); return 0;
    case KUP: cursor = int16_t((cursor + message_chars - message_line_chars) % message_chars); return 0;
    case KDOWN: cursor = int16_t((cursor + message_line_chars) % message_chars); return 0;
    case KHOME: cursor = 0; return 0;
    case KEND: cursor = message_chars - 1; return 0;
    case KDELETE: {  // the cursor's line goes; the lines below move up, the last becomes blanks
      int16_t line_start = int16_t(cursor / message_line_chars * message_line_chars);
      std::memmove(area + line_start, area + line_start + message_line_chars,
                   size_t(message_chars - line_start - message_line_chars));
      std::memset(area + message_chars - message_line_chars, ' ', message_line_chars);
      return 0;
    }
    case KCANCEL: {  // the character before the cursor, within its line
      int16_t column = int16_t(cursor % message_line_chars);
      if (column == 0) return 0;
      int16_t line_end = int16_t(cursor - column + message_line_chars);
      std::memmove(area + cursor - 1, area + cursor, size_t(line_end - cursor));
      area[line_end - 1] = ' ';
      --cursor;
      return 0;
    }
    default:
      if (key >= 32 && key <= 127) {
        area[cursor] = char(key);
        cursor = int16_t((cursor + 1) % message_chars);
        return 0;
      }
      return key;
  }
}

void draw_format_error_line(int16_t col, int16_t row) {
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  goto_text_cell(col, row);
  print_formatted("SP ERR %s ", format_error_text);
}
