// Writing a parameter on the PARAMETERS page: the refusals in their order,
// list values and single bits with the values other areas derive from them,
// the old value and the number beside the alarm history's entry 900, and
// the check words renewed at once so a power failure between two keys never
// leaves a table and its word disagreeing. Also the B axis that follows TT
// on the changers that drive it themselves, the page reset that disables an
// unconfigured rotary axis, and the colour test screen. CNC thread.
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/derived_values.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/keypad_link.h"
#include "executive/discrete_io.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "interpreter/machine_queries.h"
#include "offsets/tool_management.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/file_board.h"

namespace {

parameters_page_rec& pg = parameters_page;

// Parameter numbers and bits with side effects.
constexpr int16_t PAR_COMMON_SWITCH_1 = 57;
constexpr int16_t PAR_COMMON_SWITCH_2 = 209;
constexpr int16_t PAR_COMMON_SWITCH_4 = 315;
constexpr int16_t PAR_EDITOR_CLIPBOARD = 226;
constexpr int16_t PAR_FIRST_MACRO_CALL = 81;   // M and G macro calls stay writable under PARAMETER LOCK
constexpr int16_t PAR_LAST_MACRO_CALL = 100;
constexpr int16_t editor_clipboard_chars = 5;
constexpr int16_t bit_safety_circuit = 8;      // COMMON SWITCH 1
constexpr int16_t bit_aux_axis_tl_changer = 8; // COMMON SWITCH 2
constexpr int16_t bit_floppy_enable = 21;      // COMMON SWITCH 2
constexpr int16_t bit_fourth_axis = 14;        // COMMON SWITCH 4
constexpr int16_t bit_fifth_axis = 15;
constexpr int16_t bit_advanced_tool_mgmt = 28;
constexpr int16_t bit_conversational = 31;
constexpr int16_t bit_disabled = 3;            // axis SWITCHES
constexpr int16_t axis_a = 3, axis_b = 4;
constexpr int16_t a_setting_index = SETTING_4TH_AXIS - 1;  // rotary column of the A axis
constexpr int16_t b_setting_index = SETTING_5TH_AXIS - 1;
constexpr int16_t synced_kinds_last = 42;      // kinds 0-26 and 28-42 follow TT
constexpr int16_t unsynced_kind = 27;

void message(int16_t n) { show_message(get_message_text(n), 0); }

void renew_parameter_check_word() { table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum()); }
void renew_settings_check_word() { table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum()); }
bool in_debug_mode() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }

// History slot the side records of the next entry go to (the entry itself lands one after).
int16_t history_slot() {
  int16_t i = alarm_history_index;
  return i < 0 || i >= alarm_history_size ? int16_t(0) : i;
}

void refresh_derived_words() {
  // Worked in 128 bits and held inside int32: a typed MAX FEED near the top of
  // its range would overflow the product.
  const __int128 feed = __int128(par<PAR_MAX_FEED>()) * 65536 * default_axis_ratio / 60000;
  controller_max_feed = feed > INT32_MAX ? INT32_MAX : feed < INT32_MIN ? INT32_MIN : int32_t(feed);
  if (number_of_tools() != 0) degrees_per_pocket = 360000 / number_of_tools();
}

void store_rotary_column_of(int16_t axis) {
  if constexpr (is_lathe) return;  // the lathe keeps no rotary-table models
  if (axis == axis_a) save_rotary_axis_to_table(a_setting_index);
  else if (axis == axis_b) save_rotary_axis_to_table(b_setting_index);
}

int16_t write_list_value(int16_t slot, int16_t number, int16_t axis) {
  double v = 0;
  bool read = parse_real_text(input_line, &v) == 1;
  if (!read || !(v >= -2147483648.0 && v <= 2147483647.0) ||
      (number == PAR_EDITOR_CLIPBOARD && input_line_length > editor_clipboard_chars)) {
    message(MESSAGE_INVALID_NUMBER);
    return -1;
  }
  const int16_t h = history_slot();
  param_change_old_values[h] = get_parameter(slot);
  param_change_numbers[h] = number;
  set_parameter(slot, int32_t(v));  // truncated towards zero
  apply_machine_parameters();
  set_rapid_override(rapid_override_pct);
  clear_input_line();
  pg.redraw = -1;
  renew_parameter_check_word();
  refresh_derived_words();
  store_rotary_column_of(axis);
  record_alarm_history(HISTORY_PARAMETER_CHANGED);
  return 0;
}

// A rotary axis switched on or off: its column follows, its enable setting starts again at 0.
void rotary_axis_bit_changed(bool now_set, int16_t setting_index, int16_t setting) {
  if (!now_set) load_rotary_axis_from_table(setting_index, 0);
  set_setting(setting, 0);
  renew_settings_check_word();
}

int16_t write_bit(int16_t slot, int16_t number, int16_t axis, int16_t bit) {
  if (input_line_length != 1) {
    message(MESSAGE_ONE_BIT_ONLY);
    return -1;
  }
  const char c = input_line[0];
  if (c != '0' && c != '1') {
    message(MESSAGE_INVALID_NUMBER);
    return -1;
  }
  clear_input_line();
  const uint32_t mask = uint32_t(1) << bit;
  const int32_t old = get_parameter(slot);
  const int32_t now = int32_t(c == '1' ? uint32_t(old) | mask : uint32_t(old) & ~mask);
  if (now == old) return 0;
  const int16_t h = history_slot();
  param_change_old_values[h] = old;
  set_parameter(slot, now);
  const bool set = c == '1';
  // The fourth- and fifth-axis and tool-management bits are the MILL's; the
  // LATHE's bits at these places switch nothing here.
  if (number == PAR_COMMON_SWITCH_4 && is_mill) {
    if (bit == bit_fourth_axis) rotary_axis_bit_changed(set, a_setting_index, SETTING_4TH_AXIS);
    if (bit == bit_fifth_axis) rotary_axis_bit_changed(set, b_setting_index, SETTING_5TH_AXIS);
    if (bit == bit_advanced_tool_mgmt && set)
      table_check_words[CHECK_TOOL_MGMT] = int16_t(~tool_management_checksum());
    if (bit == bit_conversational) {
      set_setting(SETTING_ADVANCED_JOG, 0);
      renew_settings_check_word();
    }
  }
  apply_machine_parameters();
  renew_parameter_check_word();
  store_rotary_column_of(axis);
  const int16_t zeroed_flags = int16_t(sizeof axis_zeroed / sizeof axis_zeroed[0]);
  if (slot < parameter_axis_count && slot < zeroed_flags && bit == bit_disabled) axis_zeroed[slot].store(0);
  if (number == PAR_COMMON_SWITCH_1 && bit == bit_safety_circuit && set) update_door_state(0);
  if (number == PAR_COMMON_SWITCH_2 && bit == bit_aux_axis_tl_changer && is_mill) {
    // The highest auxiliary axis number the changer leaves free.
    int16_t highest = tool_changer_type() == 2 && !second_board_present.load(std::memory_order_relaxed) ? 3 : 4;
    if (get_setting(SETTING_AUX_AXIS_NUMBER) > highest) {
      set_setting(SETTING_AUX_AXIS_NUMBER, highest >= 0 && highest <= 5 ? highest : 0);
      renew_settings_check_word();
    }
  }
  if (number == PAR_COMMON_SWITCH_2 && bit == bit_floppy_enable && set) format_board_version(file_server_id_text);
  pg.redraw = -1;
  param_change_numbers[h] = number;
  record_alarm_history(HISTORY_PARAMETER_CHANGED);
  read_skip_input(-2);
  return 0;
}

}  // namespace

bool b_axis_follows_tt() {
  if constexpr (is_lathe) return false;  // the lathe's B axis has no tool changer to follow
  int16_t t = tool_changer_type();
  // Sound form: a B axis that 5TH AXIS ENABLE makes a rotary table (model 1
  // and the other five-axis models with these changers) drives that table,
  // not the changer, so its parameters are its own and are never overwritten
  // with the changer's.
  if (get_setting(SETTING_5TH_AXIS) != 0) return false;
  return (t == 3 || t == 6 || t == 7 || t == 10) && !second_board_present.load(std::memory_order_relaxed);
}

// Sound form: the T column holds the changer's parameters only while T is
// fitted and is not the pallet changer's axis (model 1 turns its pallets on
// T, the models without a pallet changer leave T DISABLED). Copying such a
// column over B made the changer's hidden axis visible and its every change
// stop (904), and refused the write on B that mends it.
static bool b_copies_tt() {
  if (!b_axis_follows_tt()) return false;
  if (get_parameter_by_number(PAR_PALLET_CHANGER_AXIS) == tt_parameter_column) return false;
  return (axis_switches(tt_parameter_column) & SW_DISABLED) == 0;
}

int16_t write_parameter_entry() {
  const parameter_cursor_rec& c = *pg.cursor;
  const parameter_group_rec* tab = current_parameter_tab();
  if (!tab->lines || c.line < 0 || c.line >= tab->line_count) return -1;
  const parameter_line_rec& line = tab->lines[c.line];
  const int16_t slot = c.slot;
  const int16_t number = parameter_numbers[size_t(slot)];
  if (get_setting(SETTING_PARAMETER_LOCK) != 0 && (number < PAR_FIRST_MACRO_CALL || number > PAR_LAST_MACRO_CALL)) {
    message(MESSAGE_FUNCTION_LOCKED);
    return -1;
  }
  if ((is_machine_busy() || machine_function_busy) && !in_debug_mode()) {
    message(MESSAGE_WAIT_OR_RESET);
    return -1;
  }
  if (input_line_length == 0) {
    message(MESSAGE_NO_INPUT);
    return -1;
  }
  if (machine_ready.load() != 0 && !in_debug_mode()) {
    message(MESSAGE_SERVO_IS_ON);
    set_keypad_signal(15);
    return -1;
  }
  if (b_copies_tt() && is_b_axis_parameter_slot(slot)) {
    message(MESSAGE_USE_TT_PARAMS);
    clear_input_line();
    pg.redraw = 1;
    apply_screw_thermal_settings();
    return -1;
  }
  const uint8_t kind = parameter_line_kind(line);
  const int16_t axis = parameter_line_axis(line);
  int16_t r;
  if (kind == LINE_PARAMETER_LIST) {
    r = write_list_value(slot, number, axis);
    apply_screw_thermal_settings();
  } else {
    r = write_bit(slot, number, axis, int16_t(c.bit + (kind == LINE_BITS_HIGH ? 16 : 0)));
  }
  update_parameter_cursor();
  return r;
}

int16_t sync_b_axis_from_tt() {
  if (!b_copies_tt()) return 0;
  bool changed = false;
  for (int16_t k = 0; k <= synced_kinds_last; ++k) {
    if (k == unsynced_kind) continue;
    int16_t b = int16_t(k * parameter_axis_count + b_parameter_column);
    int16_t tt = int16_t(k * parameter_axis_count + tt_parameter_column);
    if (get_parameter(b) == get_parameter(tt)) continue;
    set_parameter(b, get_parameter(tt));
    changed = true;
  }
  if (!changed) return 0;
  apply_machine_parameters();
  if (!parameter_crc_bad) renew_parameter_check_word();
  return -1;
}

void reset_parameters_page() {
  if (pg.cursor) {
    pg.lead_screw_row = 0;
    pg.cursor->line = 0;
    pg.cursor->column = 0;
    pg.cursor->bit = 0;
    pg.column_memory = 0;
  }
  if constexpr (is_lathe) {
    // The LATHE puts the page back on its first group and changes no parameter.
    pg.lead_screw_row = 0;
    pg.current_group = 0;
    pg.current_axis_tab = 0;
    parameter_groups[0].cursor.line = 0;
    parameter_groups[0].cursor.column = 0;
    parameter_groups[0].cursor.bit = 0;
    if (pg.cursor) {
      pg.cursor = &parameter_groups[0].cursor;
      pg.lines = parameter_groups[0].lines;
    }
    if (pg.group_tabs.built) select_tab_list_page(&pg.group_tabs, 0, 0, 0);
    pg.redraw = -1;
    return;
  }
  bool disabled = false;
  const int32_t pallet_axis = get_parameter_by_number(PAR_PALLET_CHANGER_AXIS);
  if (!axis_disabled(axis_a) && pallet_axis != 3 && get_setting(SETTING_4TH_AXIS) == 0) {
    set_axis_parameter(KIND_SWITCHES, axis_a, axis_switches(axis_a) | SW_DISABLED);
    disabled = true;
  }
  if (!axis_disabled(axis_b) && !b_axis_follows_tt() && pallet_axis != 4 && get_setting(SETTING_5TH_AXIS) == 0) {
    set_axis_parameter(KIND_SWITCHES, axis_b, axis_switches(axis_b) | SW_DISABLED);
    disabled = true;
  }
  if (disabled) renew_parameter_check_word();
}

void draw_colour_test_screen() {
  constexpr int16_t screen_w = 1024, screen_h = 768, cell_w = 64, cell_h = 48;
  set_viewport(0, 0, screen_w, screen_h);
  create_window(&pg.colour_test_window, "", 0, 0, 0, 0, screen_w, screen_h);
  draw_window(&pg.colour_test_window, -1);
  for (int16_t c = 0; c < 256; ++c) {
    const int16_t x = int16_t((c % 16) * cell_w), y = int16_t((c / 16) * cell_h);
    set_foreground(uint8_t(c));
    for (int16_t line = 0; line < cell_h; ++line) draw_hline(x, int16_t(x + cell_w - 1), int16_t(y + line));
    char label[8];
    format_string_n(label, sizeof label, "0x%X", c);
    set_foreground(uint8_t(c < 127 ? 255 : 0));
    set_background(uint8_t(c));
    // Text goes by 8 x 14 cells: the first cell at least 5 pixels in from the corner.
    goto_text_cell(int16_t((x + 5 + 7) / 8), int16_t((y + 5 + 13) / 14));
    put_text(label);
  }
  set_foreground(0);
  set_background(255);
  goto_text_cell(10 / 8, 754 / 14);
  put_text("RESET TO EXIT");
  // RESET queued by the keypad or the PC keyboard sets the abort word.
  while (reset_abort_word.load() == 0) wait_pause_hw();
  clear_viewport();
  mark_page_for_redraw(-1);
  change_display(DISPLAY_ALARMS);
}
