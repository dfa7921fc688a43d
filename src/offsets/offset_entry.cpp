// Offset value entry: the per-tool and work offset entries with their sign
// rules, ranges and the question of setting 142, the wear log, TOOL OFFSET
// MEASURE, the zero-all operations and the hand-overs to the calculator and
// the RS-232 port.
#include "offsets/offset_entry.h"

#include <cstdlib>

#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/operating_modes.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#ifndef ZELK_MILL
#include "lathe/pages/work_offsets_lathe.h"
#endif
#include "offsets/offset_tables.h"
#include "pages/calculators.h"
#include "pages/operator_pages.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/transfer_frame.h"

int16_t offset_tool_index;
int16_t offset_entry_column;
int16_t work_offset_row;
int16_t work_offset_axis;
int16_t offset_entry_key;
uint8_t offset_confirm_needed;

namespace {

// "ORIGIN not allowed while machine is running." and "Changes may not exceed
// setting 142 while machine is running." under each configuration's numbers.
constexpr int16_t LABEL_ORIGIN_REFUSED = is_mill ? 313 : 307;
constexpr int16_t LABEL_CHANGE_REFUSED = is_mill ? 314 : 308;
constexpr int16_t prompt_colour = 23;
constexpr int16_t prompt_cells = 70;
constexpr int16_t refusal_cells = is_mill ? 70 : 50;

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

void invalid_number() { show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0); }

// Upper bounds (exclusive) of the magnitudes by entry code. The LATHE's
// lengths are ten times finer: 100 in or 2540 mm, wear 10 in or 254 mm, and
// its X geometry (the column the actual diameter takes in MILL) half of that.
int32_t offset_limit() {
  if constexpr (is_lathe) return metric() ? 25400001 : 10000001;
  return metric() ? 2540001 : 1000001;
}
int32_t wear_limit() {
  if constexpr (is_lathe) return metric() ? 2540001 : 1000001;
  return metric() ? 254001 : 100001;
}
int32_t actual_diameter_limit() {
  if constexpr (is_lathe) return metric() ? 12700001 : 5000001;
  return offset_limit();
}

bool in_range(int16_t code, int32_t v) {
  switch (code) {
    case ENTRY_COOLANT_POSITION: return v >= 0 && v <= par<PAR_SPIGOT_POSITIONS>();
    case ENTRY_LENGTH_GEOMETRY:
    case ENTRY_DIAMETER_GEOMETRY: return std::labs(v) < offset_limit();
    case ENTRY_ACTUAL_DIAMETER: return std::labs(v) < actual_diameter_limit();
    case ENTRY_LENGTH_WEAR:
    case ENTRY_DIAMETER_WEAR: return std::labs(v) < wear_limit();
    case ENTRY_FLUTES: return v >= 1 && v <= 10;
    case ENTRY_POINT_ANGLE: return v == 0 || (v >= 60 && v <= 180);
    case ENTRY_CODE8_VALUE:
    case ENTRY_FEED: return v >= 0 && v <= 100000000;
    case ENTRY_SPINDLE_SPEED: return v >= 0 && v <= 10000;
    case ENTRY_TOOL_TYPE: return v >= 0 && v <= 5;
    default: return false;
  }
}

// Entry codes of the tool offset columns (lengths in the offsets' units).
bool is_offset_code(int16_t code) {
  return code == ENTRY_LENGTH_GEOMETRY || code == ENTRY_LENGTH_WEAR || code == ENTRY_DIAMETER_GEOMETRY ||
         code == ENTRY_DIAMETER_WEAR || code == ENTRY_ACTUAL_DIAMETER;
}

// The 32-bit value of an entry code for a tool; null for the 16-bit codes and
// codes outside the table.
int32_t* wide_target(int16_t code, int16_t tool) {
  switch (code) {
    case ENTRY_LENGTH_GEOMETRY: return &tool_offset_table[TOOL_LENGTH_GEOMETRY][tool];
    case ENTRY_LENGTH_WEAR: return &tool_offset_table[TOOL_LENGTH_WEAR][tool];
    case ENTRY_DIAMETER_GEOMETRY: return &tool_offset_table[TOOL_DIAMETER_GEOMETRY][tool];
    case ENTRY_DIAMETER_WEAR: return &tool_offset_table[TOOL_DIAMETER_WEAR][tool];
    case ENTRY_ACTUAL_DIAMETER: return &actual_diameter[tool];
    case ENTRY_POINT_ANGLE: return &tool_point_angles[tool];
    case ENTRY_CODE8_VALUE: return &tool_code8_values[tool];
    case ENTRY_SPINDLE_SPEED: return &tool_spindle_speeds[tool];
    case ENTRY_FEED: return &tool_feed_rates[tool];
    default: return nullptr;
  }
}

int16_t* narrow_target(int16_t code, int16_t tool) {
  switch (code) {
    case ENTRY_COOLANT_POSITION: return &coolant_positions[tool];
    case ENTRY_FLUTES: return &tool_flutes[tool];
    case ENTRY_TOOL_TYPE: return &tool_types[tool];
    default: return nullptr;
  }
}

// The wear log: the details go into the slot the history index points at,
// then the 958 entry is recorded in the slot after it.
void log_wear_change(int16_t tool, int16_t code, int32_t old_value) {
  const int16_t slot = alarm_history_index;
  if (slot >= 0 && slot < alarm_history_size) {
    offset_change_old_values[slot] = old_value;
    offset_change_numbers[slot] = int16_t(tool + 1);
    offset_change_columns[slot] = code;
  }
  record_alarm_history(HISTORY_WEAR_OFFSET_CHANGED);
}

// The question proper: a change beyond tolerance (0: no test) opens it.
bool hold_for_tolerance(int32_t old_value, int32_t new_value, int32_t tolerance, bool* store, int16_t key) {
  if (tolerance != 0 && std::llabs(int64_t(old_value) - new_value) > tolerance && offset_confirm_answer == 0) {
    offset_confirm_needed = OFFSET_CONFIRM_WAITING;
    offset_confirm_answer = OFFSET_CONFIRM_WAITING;
    offset_entry_key = key;
    return true;
  }
  *store = offset_confirm_answer == 0 || offset_confirm_answer == 'Y';
  offset_confirm_answer = 0;
  return false;
}

// Setting 142: true when the change is held back for the question (the
// question is opened), false when the entry goes on; *store tells whether it
// may store.
bool hold_for_question(int32_t old_value, int32_t new_value, int32_t factor, bool* store, int16_t key = current_key) {
  // Setting 142 counts in the axis units; factor: the values' units per axis unit.
  const int32_t tolerance = held_word(int64_t(get_setting(SETTING_OFFSET_CHNG_TOLERANCE)) * factor);
  return hold_for_tolerance(old_value, new_value, tolerance, store, key);
}
// The shown-axis index as the real axis: every disabled or unavailable axis
// at or below it moves it up by one.
int16_t real_work_axis(int16_t shown) {
  int16_t axis = shown;
  for (int16_t a = 0; a <= axis && a <= 5; ++a)
    if ((axis_switches(a) & SW_DISABLED) || axis_unavailable(a)) ++axis;
  return axis;
}

// The stored value of a work offset row and axis, or null outside the table.
int32_t* work_offset_cell(int16_t row, int16_t axis) {
  if (axis < 0 || axis >= work_offset_axis_count) return nullptr;
  if (row == g92_offset_row) return &g92_offset[axis];
  if (is_lathe && row == common_work_offset_row) return &common_work_offset[axis];
  if (row < 0 || row >= work_offset_row_count) return nullptr;
  return &work_offset_table[row][axis];
}

void show_calculator_value(int32_t value, int32_t factor) {
  set_calculator_value(double(value) / (metric() ? 1000.0 : 10000.0) / factor);
  change_display(DISPLAY_HELP);
  switch_page(PAGE_HELP);
}

}  // namespace

int16_t enter_tool_data_value() {
  // 1. The target.
  const int16_t code = offset_entry_column;
  const int16_t tool = offset_tool_index;
  if (tool < 0 || tool >= offset_tool_count) return 0;  // Sound form: no tool outside the tables
  if (is_offset_code(code) && tool >= tool_offset_count) return 0;  // the LATHE's turret has 50
  int32_t* wide = wide_target(code, tool);
  int16_t* narrow = narrow_target(code, tool);
  if (!wide && !narrow) return 0;
  const int32_t old_value = wide ? *wide : *narrow;
  // 2-3. The typed number: decimals scaled to the unit, a whole number as it stands.
  if (input_line_length == 0) return 0;
  int32_t value = 0;
  int16_t kind = 0;
  if (is_lathe && is_offset_code(code)) {
    // The LATHE's lengths: five decimals in inch, four in metric.
    if (!parse_offset_value_lathe(input_line, 0, input_line_length, &value, metric() ? 'A' : 'X')) {
      invalid_number();
      return 0;
    }
  } else if (parse_address_value(input_line, 0, input_line_length, &value, metric() ? 'A' : 'X', &kind, 1) != 0) {
    invalid_number();
    return 0;
  }
  // 4. F2 negates; WRITE adds to the value (not to a tool type); F1 stores as typed.
  if (current_key == KFUN2 || offset_entry_key == KFUN2)
    value = -value;
  else if ((current_key == KWRITE || offset_entry_key == KWRITE) && code != ENTRY_TOOL_TYPE)
    value += old_value;
  // 5.
  if (!in_range(code, value)) {
    invalid_number();
    return 0;
  }
  // 6. The wear log, also for a change the question then holds back.
  if (code == ENTRY_LENGTH_WEAR || code == ENTRY_DIAMETER_WEAR) log_wear_change(tool, code, old_value);
  // 7.
  if (narrow) {
    *narrow = int16_t(value);
  } else {
    bool store = false;
    if (hold_for_question(old_value, value, is_offset_code(code) ? tool_offset_factor() : 1, &store)) return 0;
    if (store) *wide = value;
  }
  // 8. The diameter geometry and the actual diameter follow each other.
  // The LATHE has no actual diameter: its column there is the X geometry.
  if (is_mill && code == ENTRY_DIAMETER_GEOMETRY) actual_diameter[tool] = tool_offset_table[TOOL_DIAMETER_GEOMETRY][tool];
  if (is_mill && code == ENTRY_ACTUAL_DIAMETER) tool_offset_table[TOOL_DIAMETER_GEOMETRY][tool] = actual_diameter[tool];
  // 9.
  renew_offset_check_word();
  clear_input_line();
  screen_redraw_request = -1;
  return 0;
}

namespace {

// LATHE: the stored int32 of a column code (the tip is a byte of its own).
int32_t* lathe_tool_column(int16_t code, int16_t tool) {
  switch (code) {
    case LATHE_X_GEOMETRY: return &tool_offset_table[TOOL_X_GEOMETRY][tool];
    case LATHE_Z_GEOMETRY: return &tool_offset_table[TOOL_Z_GEOMETRY][tool];
    case LATHE_RADIUS_GEOMETRY: return &tool_offset_table[TOOL_RADIUS_GEOMETRY][tool];
    case LATHE_TAPER: return &tool_offset_table[TOOL_TAPER][tool];
    case LATHE_X_WEAR: return &tool_offset_table[TOOL_X_WEAR][tool];
    case LATHE_Z_WEAR: return &tool_offset_table[TOOL_Z_WEAR][tool];
    case LATHE_RADIUS_WEAR: return &tool_offset_table[TOOL_RADIUS_WEAR][tool];
    default: return nullptr;
  }
}

// Magnitudes a LATHE column accepts (exclusive): lengths 100 in or 2540 mm,
// the X geometry (a radius) half of that, wear 10 in or 254 mm, the taper 0.005.
int32_t lathe_column_limit(int16_t code) {
  switch (code) {
    case LATHE_X_GEOMETRY: return actual_diameter_limit();
    case LATHE_Z_GEOMETRY:
    case LATHE_RADIUS_GEOMETRY: return offset_limit();
    case LATHE_TAPER: return 501;
    default: return wear_limit();
  }
}

}  // namespace

bool offsets_locked() {
  if (get_setting(SETTING_OFFSET_LOCK) == 0) return false;
  show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
  return true;
}

int32_t enter_tool_offset_value(int16_t tool_index, int16_t column, int16_t x_mode) {
  // 1.
  if (column < LATHE_X_GEOMETRY || column > LATHE_RADIUS_WEAR) return 0;
  if (tool_index < 0 || tool_index >= tool_offset_count) return 0;  // Sound form: only the turret's tools
  if (offsets_locked()) return 0;
  if (input_line_length <= 0) return 0;
  // 2. Five decimals in inch, four in metric; the taper five in both.
  int32_t typed = 0;
  if (!parse_fixed_point_number(input_line, 0, input_line_length, &typed, column)) {
    invalid_number();
    return OFFSET_ENTRY_INVALID;
  }
  // 3. The X geometry is held as a radius.
  int32_t value = typed;
  if (column == LATHE_X_GEOMETRY)
    value = scale_for_diameter(value, 0, 1);
  else
    x_mode = 0;
  const int16_t key = offset_entry_key;
  if (column == LATHE_TIP) {
    // 5. A plain digit: "5" reads as 50.
    if (value % 10 != 0 || value < 0 || value / 10 > 9) {
      invalid_number();
      return OFFSET_ENTRY_INVALID;
    }
    tool_tips[tool_index] = uint8_t(value / 10);
  } else {
    int32_t* cell = lathe_tool_column(column, tool_index);
    const int32_t old_value = *cell;
    // 4. F2 negates, WRITE adds (the diameter WRITE subtracts), F1 replaces.
    int64_t v = value;
    if (current_key == KFUN2 || key == KFUN2) {
      v = -v;
    } else if (current_key == KWRITE || key == KWRITE) {
      if (column == LATHE_X_GEOMETRY && x_mode == -1 && get_setting(SETTING_COORDINATE_SYSTEM) != 1)
        v = int64_t(old_value) - v;
      else
        v = int64_t(old_value) + v;
    }
    // 6. Strictly inside the column's limits.
    const int32_t limit = lathe_column_limit(column);
    if (v <= -limit || v >= limit) {
      invalid_number();
      return OFFSET_ENTRY_INVALID;
    }
    if (column >= LATHE_X_WEAR) log_wear_change(tool_index, column, old_value);
    // Setting 142 (not for the diameter WRITE): ten times finer units, half
    // that for the X geometry on a diameter X.
    int32_t tolerance = 0;
    if (x_mode == 0) {
      tolerance = held_word(int64_t(get_setting(SETTING_OFFSET_CHNG_TOLERANCE)) * 10);
      if (column == LATHE_X_GEOMETRY) tolerance = scale_for_diameter(tolerance, 0, 1);
    }
    bool store = false;
    if (hold_for_tolerance(old_value, int32_t(v), tolerance, &store, current_key)) return 0;
    if (store) *cell = int32_t(v);
  }
  // 7.
  renew_offset_check_word();
  clear_input_line();
  screen_redraw_request = -1;
  return typed;
}

namespace {

// The interpreter's copy of a stored work offset takes the value at once
// (the common row has none).
void copy_work_offset_to_interpreter(int16_t row, int16_t axis, const int32_t* cell) {
  if (row == g92_offset_row)
    g92_offset_in_effect[axis] = *cell;
  else if (row >= 0 && row < work_offset_row_count)
    work_offset_copy[row][axis] = work_offset_axis_value(row, axis);
}

// The end of a work offset entry that stored or dropped its value.
void finish_work_offset_entry() {
  renew_offset_check_word();
  offset_confirm_answer = 0;
  clear_input_line();
  screen_redraw_request = -1;
}

// Setting 142 for a work offset axis: ten times for X and Z, whose units are
// ten times finer, and half that for a diameter X.
int32_t lathe_work_tolerance(int16_t axis, bool g50_row) {
  int32_t tolerance = get_setting(SETTING_OFFSET_CHNG_TOLERANCE);
  if ((axis == 0 || axis == 2) && !g50_row) tolerance *= 10;
  if (axis == 0) tolerance = scale_for_diameter(tolerance, 0, 1);
  return tolerance;
}

// LATHE: X, Y and Z in 0.00001 in or 0.0001 mm, X held as a radius; the axes
// after Z in a tenth of that (0.0001 in, 0.001 mm, rotary 0.001 degree); the
// G50 row in axis units.
int16_t enter_lathe_work_value(int32_t* cell, int16_t axis, int16_t key) {
  const bool rotary = (axis_switches(axis) & LSW_ROTARY_AXIS) != 0;
  int32_t value = 0;
  if (!parse_offset_value_lathe(input_line, 0, input_line_length, &value, metric() || rotary ? 'A' : 'X')) {
    invalid_number();
    return 0;
  }
  int32_t limit = metric() ? 1016000001 : 400000001;
  if (axis == 0) {
    value >>= 1;  // typed as a diameter
    limit = limit / 2 + 1;
  }
  if (value < -limit || value > limit) {
    invalid_number();
    return 0;
  }
  if (axis >= 3) {
    value /= 10;
    limit /= 10;
  }
  const bool g50_row = work_offset_row == g92_offset_row;
  if (g50_row) {
    value = offset_to_axis_units(value, work_offset_factor(axis));
    limit = offset_to_axis_units(limit, work_offset_factor(axis));
  }
  if (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) value = -value;
  if (key == KFUN2 || offset_entry_key == KFUN2) {
    value = -value;
  } else if (key == KWRITE || offset_entry_key == KWRITE) {
    const int64_t sum = int64_t(value) + *cell;
    if (sum < -limit || sum > limit) {
      invalid_number();
      return 0;
    }
    value = int32_t(sum);
  }
  bool store = false;
  if (hold_for_tolerance(*cell, value, lathe_work_tolerance(axis, g50_row), &store, key)) return 0;
  if (store) *cell = value;
  copy_work_offset_to_interpreter(work_offset_row, axis, cell);
#ifndef ZELK_MILL
  // A row in force takes effect at once.
  if (store) apply_work_offset_entry(work_offset_row, axis);
#endif
  finish_work_offset_entry();
  return 0;
}

// The rectangle (columns 38-78, rows 16-18 of the current page's window)
// where the second work offset entry asks its question.
constexpr int16_t own_prompt_x = 38 * 8, own_prompt_y = 16 * 14, own_prompt_w = 41 * 8, own_prompt_h = 3 * 14;

window_rec* current_page_window() {
  screen_window_rec* rec = find_screen_window(get_current_page());
  return rec && rec->window.created ? &rec->window : nullptr;
}

}  // namespace

int16_t enter_work_offset_value(int16_t flags, int16_t key) {
  // 1. The real axis; the walk ends at the last axis, so with no usable axis
  // the cell below is missing and nothing is stored.
  work_offset_axis = real_work_axis(work_offset_axis);
  if (flags >= 0) return 0;
  // 2. The target.
  const int16_t axis = work_offset_axis;
  int32_t* cell = work_offset_cell(work_offset_row, axis);
  if (!cell) return 0;  // Sound form: nothing is written outside the rows
  if (input_line_length == 0) return 0;
  if constexpr (is_lathe) return enter_lathe_work_value(cell, axis, key);
  // 3-4. Four decimals for X, Y, Z in inch, three otherwise.
  int32_t value = 0;
  if (!parse_offset_value(input_line, 0, input_line_length, &value, work_offset_decimals(axis) == 4 ? 'X' : 'A')) {
    invalid_number();
    return 0;
  }
  const bool g92_row = work_offset_row == g92_offset_row;
  // 5-6.
  if (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) value = -value;
  if (key == KFUN2)
    value = -value;
  else if (key == KWRITE)
    value += *cell;
  // 7. Below 15400 in or 393000 mm.
  if (std::labs(value) >= (metric() ? 393000001 : 154000001)) {
    invalid_number();
    return 0;
  }
  // 8.
  bool store = false;
  if (hold_for_question(*cell, value, g92_row ? 1 : work_offset_factor(axis), &store, key)) return 0;
  if (store) *cell = value;
  // 9-10.
  copy_work_offset_to_interpreter(work_offset_row, axis, cell);
  finish_work_offset_entry();
  return 0;
}

int16_t next_offset_axis(int16_t axis) {
  for (int16_t tries = 0; tries < 6; ++tries) {
    axis = axis >= 5 ? int16_t(0) : int16_t(axis + 1);
    if (axis_selectable(axis)) break;
  }
  return axis;
}

int16_t previous_offset_axis(int16_t axis) {
  for (int16_t tries = 0; tries < 6; ++tries) {
    axis = axis <= 0 ? int16_t(5) : int16_t(axis - 1);
    if (axis_selectable(axis)) break;
  }
  return axis;
}

void enter_work_offset_value_with_prompt() {
  work_offset_axis = real_work_axis(work_offset_axis);
  const int16_t axis = work_offset_axis;
  if (input_line_length == 0) return;
  // Row 106 is the G50 row, every other row the table (Sound form: a row
  // outside it stores nothing).
  const int16_t row = work_offset_row;
  int32_t* cell = row == g92_offset_row ? work_offset_cell(row, axis)
                                        : (row >= 0 && row < work_offset_row_count ? work_offset_cell(row, axis) : nullptr);
  if (!cell) return;
  int32_t value = 0;
  if (!parse_offset_value_lathe(input_line, 0, input_line_length, &value, axis > 2 || metric() ? 'A' : 'X')) {
    invalid_number();
    return;
  }
  const bool g50_row = row == g92_offset_row;
  if (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) value = -value;
  const int16_t key = offset_entry_key;
  if (current_key == KFUN2 || key == KFUN2)
    value = -value;
  else if (current_key == KWRITE || key == KWRITE)
    value += g50_row ? *cell * work_offset_factor(axis) : (axis >= 3 ? *cell * 10 : *cell);
  const int32_t limit = metric() ? 1016000001 : 400000001;
  if (value <= -limit || value >= limit) {
    invalid_number();
    return;
  }
  if (axis == 0) value >>= 1;
  if (axis >= 3) value /= 10;
  if (g50_row) value = offset_to_axis_units(value, work_offset_factor(axis));
  window_rec* w = current_page_window();
  bool store = false;
  if (hold_for_tolerance(*cell, value, lathe_work_tolerance(axis, g50_row), &store, current_key ? current_key : key)) {
    if (w) {
      char text[160];
      format_string(text, "This %s %s", get_status_text(0), get_label_text(32));
      set_window_colour(w, 71);
      draw_window_wrapped_text(w, own_prompt_x, own_prompt_y, own_prompt_w, own_prompt_h, text, 0);
      set_window_colour(w, 7);
    }
    return;
  }
  if (store) {
    *cell = value;
    if (w) {
      set_background(uint8_t(w->background));
      fill_rect(int16_t(w->client_x0 + own_prompt_x), int16_t(w->client_y0 + own_prompt_y), own_prompt_w, own_prompt_h);
    }
  }
  finish_work_offset_entry();
}

int16_t measure_tool_length() {
  if (offset_entry_column == 0) return 0;
  const int16_t tool = offset_tool_index;
  if (tool < 0 || tool >= offset_tool_count) return 0;
  // 2. The work Z of the active work offset, with setting 64.
  int32_t work_z = 0;
  if (get_setting(SETTING_T_OFS_MEAS_USES_WORK) != 0) {
    const int16_t code = modal_codes[GROUP_WORK_OFFSET];
    const int16_t row = work_offset_row_of_code(code, g154_p);
    if (row >= 0 && row < work_offset_row_count) work_z = work_offset_axis_value(row, 2);
    if (code != 52 && get_setting(SETTING_COORDINATE_SYSTEM) != 1) work_z += work_offset_axis_value(0, 2) + g92_offset[2];
  }
  // 3. The Z axis's machine position.
  const int32_t z = counts_to_display_units(axis_position_regs[2][0].load(), 2);
  set_tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, tool, z + work_z);
  set_tool_offset_axis_value(TOOL_LENGTH_WEAR, tool, 0);
  offset_entry_column = ENTRY_LENGTH_GEOMETRY;
  // 4.
  renew_offset_check_word();
  return 0;
}

void confirm_and_zero_table(int16_t kind) {
  if (wait_key_serviced() != 'Y') return;
  switch (kind) {
    case ZERO_MACRO_VARIABLES: zero_common_macro_variables(); break;
    case ZERO_WORK_OFFSETS:
      // The interpreter's copies follow at the next modal reset.
      for (int16_t row = 0; row < work_offset_row_count; ++row)
        for (int16_t a = 0; a < work_offset_axis_count; ++a) work_offset_table[row][a] = 0;
      // The LATHE's G50 row (106) and common row (107) with them.
      if constexpr (is_lathe)
        for (int16_t a = 0; a < work_offset_axis_count; ++a) {
          common_work_offset[a] = 0;
          g92_offset[a] = 0;
        }
      renew_offset_check_word();
      break;
    case ZERO_TOOL_OFFSETS:
      for (int16_t t = 0; t < offset_tool_count; ++t) {
        coolant_positions[t] = 0;
        tool_flutes[t] = tool_default_flutes;
      }
      for (int16_t t = 0; t < tool_offset_count; ++t) {
        for (int16_t c = 0; c < tool_offset_column_count; ++c) tool_offset_table[c][t] = 0;
        if constexpr (is_lathe) tool_tips[t] = 0;
      }
      renew_offset_check_word();
      break;
    default:
      // Other kinds clear nothing (the tool wear pane's ORIGIN reads the key).
      if constexpr (is_lathe) renew_offset_check_word();
      break;
  }
}

void confirm_and_clear_tool_types() {
  if (wait_key_serviced() != 'Y') return;
  for (int16_t t = 0; t < offset_tool_count; ++t) tool_types[t] = 0;
}

void show_zero_all_prompt(window_rec* win, int16_t x, int16_t y, int16_t mode) {
  const char* text = get_message_text(MESSAGE_ZERO_ALL);
  set_window_colour(win, prompt_colour);
  if (mode == 1) {
    clear_window_cells(win, x, y, prompt_cells);
    draw_window_text(win, x, y, text, prompt_cells);
  } else {
    int16_t cells = 0;
    while (text[cells]) ++cells;
    clear_window_cells(win, x, y, cells);
  }
}

void show_offset_refusal_message(window_rec* win, int16_t x, int16_t y, int16_t key) {
  const int16_t colour = win->colour;
  set_window_colour(win, prompt_colour);
  set_window_opaque_text(win, 1);
  clear_window_cells(win, x, y, refusal_cells);
  if (key == KZORIG) draw_window_text(win, x, y, get_label_text(LABEL_ORIGIN_REFUSED), prompt_cells);
  if (key == KWRITE) draw_window_text(win, x, y, get_label_text(LABEL_CHANGE_REFUSED), prompt_cells);
  set_window_colour(win, colour);
  set_window_opaque_text(win, 0);
}

void send_tool_offset_to_calculator() {
  const int16_t tool = offset_tool_index;
  int32_t value = 0;
  if (is_lathe && tool >= 0 && tool < tool_offset_count) {
    // The lengths by column code; the X geometry shown as typed (a diameter
    // on a diameter X); taper and tip give 0.
    const int16_t code = offset_entry_column;
    if (code != LATHE_TAPER && code != LATHE_TIP && lathe_tool_column(code, tool)) value = *lathe_tool_column(code, tool);
    if (code == LATHE_X_GEOMETRY) value = scale_for_diameter(value, 0, 0);
  } else if (tool >= 0 && tool < tool_offset_count) {
    switch (offset_entry_column) {
      case 1: value = tool_offset_table[TOOL_LENGTH_GEOMETRY][tool]; break;
      case 2: value = tool_offset_table[TOOL_LENGTH_WEAR][tool]; break;
      case 3: value = tool_offset_table[TOOL_DIAMETER_GEOMETRY][tool]; break;
      case 4: value = tool_offset_table[TOOL_DIAMETER_WEAR][tool]; break;
      case 5: value = actual_diameter[tool]; break;
      default: break;
    }
  }
  show_calculator_value(value, tool_offset_factor());
}

void send_work_offset_to_calculator() {
  const int32_t* cell = work_offset_cell(work_offset_row, real_work_axis(work_offset_axis));
  const int16_t axis = real_work_axis(work_offset_axis);
  show_calculator_value(cell ? *cell : 0, work_offset_row == g92_offset_row ? 1 : work_offset_factor(axis));
}

void send_serial_text_if(const char* text, int16_t flag) {
  if (flag) write_line_rs232(text);
}

void reset_offset_selection() {
  offset_tool_index = 0;
  offset_entry_column = ENTRY_LENGTH_GEOMETRY;
  work_offset_row = 0;
  work_offset_axis = 0;
}

int32_t typed_row_number() {
  if (input_line_length == 0 || input_line_length > 5) return -1;
  int32_t n = 0;
  for (int16_t i = 0; i < input_line_length; ++i) {
    if (input_line[i] < '0' || input_line[i] > '9') return -1;
    n = n * 10 + (input_line[i] - '0');
  }
  return n;
}

bool route_help_list_key(int16_t& pending, int16_t& deferred, int16_t& full_redraw, int16_t& help_key) {
  if (deferred) {
    pending = deferred;
    deferred = 0;
  }
  if (!pending || get_popup_depth() <= 0) return true;
  help_key = 0;
  handle_popup_key(pending);
  pending = 0;
  if (get_popup_depth() > 0) return false;
  full_redraw = -1;
  if (help_key == KZORIG)
    deferred = KZORIG;
  else
    pending = help_key;
  return true;
}

void reset_offset_entry_words() {
  offset_tool_index = 0;
  offset_entry_column = ENTRY_LENGTH_GEOMETRY;
  work_offset_row = 0;
  work_offset_axis = 0;
  offset_entry_key = 0;
  offset_confirm_needed = 0;
}
