// The TOOL LOAD table and the vibration monitor (CNC thread). The table acts
// on its key first and then draws everything in text cells of the TOOL LOAD
// frame's viewport; the monitor runs in the periodic service.
#include "diagnostics/tool_load.h"

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/control_utilities.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_supervision.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/reset.h"
#include "interpreter/run_state.h"
#include "offsets/tool_management.h"
#include "pages/operator_pages.h"
#include "screen/display_formats.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#ifndef ZELK_MILL
#include "lathe/diagnostics/tool_load_lathe.h"
#endif

// Lets the operator browse, zero and limit four per-tool tables of spindle load and vibration, and
// compares the live vibration with them while the spindle's tool cuts. A key goes through
// take_tool_load_key, which changes a table entry or the cursor words and then clamps the cursor;
// the drawing functions read those words afterwards and rely on that clamp. Help takes a longer
// path: its key only raises a request, the end of the drawing opens the popup, and the popup's
// callback leaves the chosen key in tool_load_key. check_tool_vibration works without the cursor
// and shares the vibration tables with the page. Tool t sits at index t - 1, so row 0 is free to
// mean the header line.
int16_t tool_load_row;
int16_t tool_load_column = 5;
int16_t tool_load_help_request;
int16_t tool_load_key;

namespace {

constexpr int16_t PROMPT_SPINDLE_LOAD = 163;
constexpr int16_t PROMPT_VIBRATION = 164;
constexpr int16_t PROMPT_LEGEND_FIRST = 166;  // MAX, LIMIT, ORIGIN lines
constexpr int16_t PROMPT_VIBRATION_LIMIT = 169;
constexpr int16_t LABEL_TOOL = is_mill ? 197 : 191;
constexpr int16_t LABEL_MAX_PCT = is_mill ? 195 : 189;
constexpr int16_t LABEL_LIMIT_PCT = is_mill ? 196 : 190;
constexpr int16_t LABEL_MAX_G = 23;
constexpr int16_t LABEL_LIMIT_G = 24;
constexpr int16_t LABEL_NO_SENSOR = 25;
constexpr int16_t LABEL_SP_LOAD = is_mill ? 200 : 194;
constexpr int16_t LABEL_BALL_SCREW_TEMPS = 488;
constexpr int16_t LABEL_SENSOR_FIRST = 483;  // X, Y, Z Sensor
constexpr int16_t HEADING_TOOL_LOAD_HELP = is_mill ? 52 : 24;  // empty in the LATHE table: the popup has no title text
constexpr int16_t KEY_HELP_ZERO = 17;
constexpr int16_t KEY_HELP_ADD = 13;
constexpr int16_t HELP_LINE_ZERO = 10;
constexpr int16_t HELP_LINE_ADD = 28;

constexpr int16_t COLUMN_MAX_PCT = 5, COLUMN_LIMIT_PCT = 6, COLUMN_MAX_G = 7, COLUMN_LIMIT_G = 8;
constexpr int16_t last_column = is_mill ? COLUMN_LIMIT_G : COLUMN_LIMIT_PCT;  // the LATHE has no vibration columns
constexpr int16_t table_length = 200;  // entries of each per-tool table
constexpr int16_t side_column = 47;

// The default covers COLUMN_LIMIT_G, so a column outside 5 to 8 would also land in that table; the
// clamp at the end of take_tool_load_key keeps the column in range between keys.
uint16_t* column_table(int16_t column) {
  switch (column) {
    case COLUMN_MAX_PCT: return tool_load_max;
    case COLUMN_LIMIT_PCT: return tool_load_limit;
    case COLUMN_MAX_G: return tool_vibration_max;
    default: return tool_vibration_limit;
  }
}

void refuse_number() { show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0); }

// A typed tool number selects its row; an empty line steps the row.
void move_row(int16_t step) {
  if (input_line_length == 0) {
    // The step may leave the table at either end, for example -1 from the header line;
    // take_tool_load_key corrects the row before anything is drawn.
    tool_load_row = int16_t(tool_load_row + step);
    return;
  }
  const int16_t tool = get_input_line_number();
  // A refused number leaves the row as it was and skips clear_input_line. Typing 0 is accepted and
  // selects the header line.
  if (tool < 0 || tool > tool_load_last_tool()) return refuse_number();
  tool_load_row = tool;
  clear_input_line();
}

void zero_selection() {
  uint16_t* table = column_table(tool_load_column);
  if (tool_load_row > 0) {
    // The row was clamped at the end of the previous key, so it is checked again here against the
    // present last tool before it is used as an index.
    if (tool_load_row <= tool_load_last_tool()) table[tool_load_row - 1] = 0;
    return;
  }
  // On the header line the whole selected column is zeroed, but just up to the last tool; entries
  // beyond it keep their values.
  for (int16_t t = 1; t <= tool_load_last_tool(); ++t) table[t - 1] = 0;
}

// WRITE on a tool line: LIMIT% takes a whole number, LIMIT(G) a number of g
// from 0 to 5. Sound form: a LIMIT% that does not fit its 16-bit entry
// (shown as 15 bits) is refused rather than wrapped.
void write_limit() {
  // The header line is excluded because its index would be -1. The MAX columns match neither
  // branch below, so WRITE there changes nothing and keeps the typed line.
  if (tool_load_row <= 0 || tool_load_row > tool_load_last_tool() || input_line_length == 0) return;
  if (tool_load_column == COLUMN_LIMIT_PCT) {
    const int32_t value = parse_input_line_digits(0);
    if (value < 0 || value > 0x7FFF) return refuse_number();
    tool_load_limit[tool_load_row - 1] = uint16_t(value);
    clear_input_line();
  } else if (tool_load_column == COLUMN_LIMIT_G) {
    float g = 0;
    if (!parse_input_line_number(&g, 6, 12) || g < 0.0f || g > 5.0f) return refuse_number();
    // The 5 g ceiling is what makes the value fit: 5.0 * 13107 = 65535, the largest 16-bit number.
    // Fractions are cut off, so 2.5 g gives 32767.5 and is stored as 32767.
    tool_vibration_limit[tool_load_row - 1] = uint16_t(g * vibration_units_per_g);
    clear_input_line();
  }
}

int16_t inverse_if(bool on) { return on ? 1 : 0; }

void draw_headings() {
  // A heading is inverse just while row 0 is selected, which shows that zeroing would act on the
  // whole column.
  const bool header = tool_load_row == 0;
  print_text_field(get_prompt_text(PROMPT_SPINDLE_LOAD), 12, 9, 2, 0, 0);
  print_text_field(get_prompt_text(PROMPT_VIBRATION), 12, 30, 2, 0, 0);
  print_text_field(get_label_text(LABEL_TOOL), 4, 2, 3, 0, 0);
  print_text_field(get_label_text(LABEL_MAX_PCT), 4, 10, 3, inverse_if(header && tool_load_column == COLUMN_MAX_PCT), 0);
  print_text_field("  ", 2, 14, 3, 0, 0);
  print_text_field(get_label_text(LABEL_LIMIT_PCT), 6, 16, 3,
                   inverse_if(header && tool_load_column == COLUMN_LIMIT_PCT), 0);
  print_text_field(get_label_text(LABEL_MAX_G), 6, 28, 3, inverse_if(header && tool_load_column == COLUMN_MAX_G), 0);
  print_text_field(get_label_text(LABEL_LIMIT_G), 8, 36, 3,
                   inverse_if(header && tool_load_column == COLUMN_LIMIT_G), 0);
}

void draw_tool_line(int16_t tool, int16_t row) {
  char text[16];
  // Column 0 matches none of the columns 5 to 8, so a line that is not selected gets no inverse
  // field.
  const int16_t selected = tool == tool_load_row ? tool_load_column : 0;
  format_string(text, "%3d ", int32_t(tool));
  // The tool number is inverse for the tool in the spindle, independently of the cursor, so both
  // marks can appear on different lines.
  print_text_field(text, 4, 2, row, inverse_if(tool == tool_in_spindle.load()), 0);
  print_text_field("    ", 4, 6, row, 0, 0);
  format_string(text, "%4u", uint32_t(tool_load_max[tool - 1] & 0x7FFF));
  print_text_field(text, 4, 10, row, inverse_if(selected == COLUMN_MAX_PCT), 0);
  print_text_field("  ", 2, 14, row, 0, 0);
  format_string(text, "%5u", uint32_t(tool_load_limit[tool - 1] & 0x7FFF));
  print_text_field(text, 5, 16, row, inverse_if(selected == COLUMN_LIMIT_PCT), 0);
  format_string(text, "%5.2f", double(tool_vibration_max[tool - 1]) / vibration_units_per_g);
  print_text_field(text, 5, 28, row, inverse_if(selected == COLUMN_MAX_G), 0);
  print_text_field("   ", 3, 33, row, 0, 0);
  format_string(text, "%5.2f", double(tool_vibration_limit[tool - 1]) / vibration_units_per_g);
  print_text_field(text, 5, 36, row, inverse_if(selected == COLUMN_LIMIT_G), 0);
}

void draw_tool_lines(int16_t rows) {
  // Ten screen rows are kept free of tool lines. The minimum of 1 also protects the division below
  // from a zero divisor on a very short screen.
  const int16_t per_screen = int16_t(rows - 10 > 0 ? rows - 10 : 1);
  // Integer division turns the selected tool into the first tool of its page. With 20 lines per
  // page, tool 25 gives 1 + 24 / 20 * 20 = 21, so the page shows tools 21 to 40.
  const int16_t first = int16_t(tool_load_row > 0 ? 1 + (tool_load_row - 1) / per_screen * per_screen : 1);
  const int16_t last_tool = get_max_tool_number();
  for (int16_t i = 0; i < per_screen; ++i) {
    const int16_t tool = int16_t(first + i);
    const int16_t row = int16_t(4 + i);
    if (tool <= last_tool && tool <= 200)
      draw_tool_line(tool, row);
    else
      print_text_field("", 40, 2, row, 0, 0);
  }
}

// The reading is the upper half of the register, in the same units as the vibration tables, so the
// two compare directly: 13107 is 1.00 g.
uint16_t vibration_reading() { return uint16_t(vibration_sensor_register.load() >> 16); }

void draw_side_panel(int16_t rows) {
  char text[32];
  draw_tool_in_spindle(side_column, 4);
  goto_text_cell(side_column, 5);
  put_text(get_prompt_text(PROMPT_VIBRATION));
  if (common_switch_4() & CS4_VIBRATION_SENSOR) {
    format_string(text, "%5.2f(G)", double(vibration_reading()) / vibration_units_per_g);
    put_text(text);
  } else {
    put_text(get_label_text(LABEL_NO_SENSOR));
  }
  // The spindle's current word squared against its fuse level: inverse while the spindle is overloaded.
  const int64_t current = axis_load_readings[5].load();
  // Both sides are compared in 64 bits, so squaring a 32-bit reading cannot overflow.
  const bool overloaded = current * current > int64_t(get_axis_parameter(KIND_FUSE_LEVEL, 5));
  print_text_field(get_label_text(LABEL_SP_LOAD), 9, side_column, 7, inverse_if(overloaded), 0);
  format_string(text, "%3u%%", uint32_t(uint16_t(spindle_load_pct)));
  print_text_field(text, 4, int16_t(side_column + 9), 7, 0, 0);
  const int16_t axes = second_board_present.load() ? 10 : 6;
  int16_t shown = 0;
  for (int16_t axis = 0; axis < axes; ++axis) {
    if (axis_disabled(axis)) continue;
    // Disabled axes take no place, so the lines close up: the first five shown fill rows 8 to 12
    // and the next ones start again at row 8 in column 63. Ten axes therefore stay above the
    // temperatures at row 15.
    const int16_t col = shown < 5 ? side_column : 63;
    const int16_t row = int16_t(8 + (shown < 5 ? shown : shown - 5));
    draw_axis_load_line(col, row, axis);
    ++shown;
  }
  bool sensors = false;
  // All three axes are checked first, so that the heading appears only if at least one sensor is
  // fitted.
  for (int16_t a = 0; a < 3; ++a) sensors |= (get_axis_parameter(KIND_SPARE_2, a) & SW2_TEMP_SENSOR) != 0;
  if (sensors) {
    print_text_field(get_label_text(LABEL_BALL_SCREW_TEMPS), 17, side_column, 15, 0, 0);
    constexpr int registers[3] = {ANALOG_X_SCREW_TEMP, ANALOG_Y_SCREW_TEMP, ANALOG_Z_SCREW_TEMP};
    int16_t row = 16;
    for (int16_t a = 0; a < 3; ++a) {
      if (!(get_axis_parameter(KIND_SPARE_2, a) & SW2_TEMP_SENSOR)) continue;
      const uint32_t r = analog_registers[registers[a]].load();
      // Adding half the divisor rounds to the nearest degree. If r / 256 is 2339610, Fahrenheit is
      // 2356322 / 33423 = 70 and Celsius is 2369691 / 60161 - 18 = 39 - 18 = 21. The cast to a
      // signed type comes before the subtraction so that Celsius can go below zero.
      format_string(text, "%3luF/%3ldC", (r / 256 + 16712) / 33423, int32_t((r / 256 + 30081) / 60161) - 18);
      // The row advances only for a fitted sensor, while the label follows the axis, so a missing
      // sensor leaves no gap.
      goto_text_cell(side_column, row++);
      put_text(get_label_text(int16_t(LABEL_SENSOR_FIRST + a)));
      put_text(text);
    }
  }
  const int16_t legend = int16_t(rows - 5);
  print_text_field("-------------------------------", 31, side_column, legend, 0, 0);
  for (int16_t i = 0; i < 3; ++i)
    print_text_field(get_prompt_text(int16_t(PROMPT_LEGEND_FIRST + i)), 32, side_column, int16_t(legend + 1 + i), 0, 0);
}

// Whether the tool in the spindle is cutting: the controller feeds, or Z jogs.
bool cutting() {
  const int16_t state = controller_motion_state.load();
  return state == 1 || state == 2 || axis_jog_states[2] == 10 || axis_jog_states[2] == 11;
}

}  // namespace

int16_t tool_load_last_tool() {
  const int16_t n = get_max_tool_number();
  return n > table_length ? table_length : n;
}

void take_tool_load_key(int16_t key) {
  switch (key) {
    case KLEFT: --tool_load_column; break;
    case KRIGHT: ++tool_load_column; break;
    case KUP: move_row(-1); break;
    case KDOWN: move_row(1); break;
    case KHOME:
      tool_load_row = 1;
      tool_load_column = COLUMN_MAX_PCT;
      break;
    case KHELP: tool_load_help_request = -1; break;
    case KZORIG: zero_selection(); break;
    case KWRITE: write_limit(); break;
    default: break;
  }
  // The limits are applied after the key has acted, whichever key it was, and also for key 0. A
  // row still above the last tool falls back to the header line, while the column stops at its
  // ends.
  tool_load_row = validate_tool_number(tool_load_row);
  if (tool_load_row > tool_load_last_tool()) tool_load_row = 0;
  if (tool_load_column < COLUMN_MAX_PCT) tool_load_column = COLUMN_MAX_PCT;
  if (tool_load_column > last_column) tool_load_column = last_column;
}

void draw_tool_load_table(int16_t key) {
#ifndef ZELK_MILL
  // The lathe table receives the key unhandled, so the key must not be acted on here as well.
  draw_lathe_tool_load_table(key);
  return;
#endif
  take_tool_load_key(key);
  set_colour(7);
  const int16_t rows = get_screen_metric(4);
  draw_headings();
  draw_tool_lines(rows);
  draw_side_panel(rows);
  // The popup is opened after the table is drawn, and the request is cleared at once so that the
  // next drawing does not open it again.
  if (tool_load_help_request == -1) {
    open_popup(fill_tool_load_help, take_tool_load_help_choice, -1, 0);
    tool_load_help_request = 0;
  }
}

void fill_tool_load_help(popup_items_rec* popup) {
  popup->title = get_heading_text(HEADING_TOOL_LOAD_HELP);
  // Each item carries a key code that the table itself understands, so a choice can later be
  // handled like the pressed key.
  popup->items[0] = {get_key_help_text(KEY_HELP_ZERO), get_help_line_text(HELP_LINE_ZERO), KZORIG};
  popup->items[1] = {get_key_help_text(KEY_HELP_ADD), get_help_line_text(HELP_LINE_ADD), KWRITE};
  popup->count = 2;
  popup->x = 125;
  popup->y = 150;
  popup->width = 420;
  popup->help_area = is_mill ? 1 : -1;
  popup->help_rows = 3;
}

int16_t take_tool_load_help_choice(int16_t key) {
  // The choice is only stored; no table entry changes until the key is passed to the table.
  tool_load_key = key;
  return 0;
}

void take_group_vibration_action(int16_t action) {
  switch (action) {
    case 0:  // alarm and hold
      post_alarm(ALARM_TOOL_LOAD_EXCEEDED);
      // The hold is requested here in addition to the alarm; action 1 requests the same hold
      // without an alarm.
      hold_request = -2;
      if constexpr (is_mill) clear_spindle_orient_state();
      break;
    case 1:  // feed hold
      hold_request = -2;
      door_hold_active = 0;
      clear_display_update_bit(2);
      break;
    case 2:  // beep
      main_loop_key_marker = -2;
      break;
    case 3:
      show_message(get_prompt_text(PROMPT_VIBRATION_LIMIT), 0);
      break;
    default: break;
  }
}

void check_tool_vibration() {
  const uint16_t v = vibration_reading();
  const int16_t tool = tool_in_spindle.load();
  // This check must come before the indexing below, since each table has 200 entries and tool 0
  // would give index -1.
  if (tool < 1 || tool > 200) return;
  if (!cutting()) return;
  // The peak is recorded before the limits are looked at, so it is also kept for tools that are
  // handled by their group.
  if (v > tool_vibration_max[tool - 1]) tool_vibration_max[tool - 1] = v;
  // For a tool in the called group the group's action decides alone; the return means the tool's
  // own limit is not checked.
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && tool_in_called_group(tool)) {
    take_group_vibration_action(check_group_tool_vibration());
    return;
  }
  const uint16_t limit = tool_vibration_limit[tool - 1];
  // A limit of 0 switches the check off, and a reading equal to the limit does not count as
  // passed.
  if (limit != 0 && v > limit) show_message(get_prompt_text(PROMPT_VIBRATION_LIMIT), 0);
}

// Only the cursor, the help request and the held key are reset; the peaks and limits in the
// battery-backed tables stay untouched.
void reset_tool_load_words() {
  tool_load_row = is_mill ? 0 : 1;  // LATHE: the page opens on tool 1
  tool_load_column = 5;
  tool_load_help_request = 0;
  tool_load_key = 0;
}
