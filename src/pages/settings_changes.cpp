// LEFT/RIGHT, WRITE and F1 on the current setting: each refusal shows its
// message and leaves the stored value as it was; a stored value renews the
// settings check word so the power-up check passes.
#include "pages/settings_changes.h"

#include <cstring>

#include "conversational/conversational.h"
#include "diagnostics/online_monitor.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/control_utilities.h"
#include "executive/controller_registers.h"
#include "executive/derived_values.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/keypad_link.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/power_up.h"
#include "executive/switch_bits.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/devices/smoothness.h"
#include "interpreter/execution.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "pages/settings_page.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/tab_lists.h"
#include "screen/unit_settings.h"
#include "transfer/rs232.h"
#include "pages/settings_table.h"
#include "program/tokenizer.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

int16_t input_error_flag;

namespace {

void message(int16_t n) { show_message(get_message_text(n), 0); }

bool write_locked() { return (keypad_switch_word.load() & 0x400) == 0 && memory_lock_armed != 0; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
void renew_settings_check_word() { table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum()); }

// Range rules after the limit: false when the value is refused.
bool within_range(int16_t number, int32_t v) {
  switch (number) {
    case SETTING_MIN_F_IN_RADIUS_CC:
    case SETTING_DEFAULT_G51_SCALING: return v >= 1;
    case SETTING_4TH_AXIS_DIAMETER:
    case SETTING_GRAPH_SCALE:
    case SETTING_5TH_AXIS_DIAMETER: return v >= 100;
    case SETTING_TOOL_AT_POWER_UP: {
      // The LATHE's turret has no extra place: 0 to NUMBER OF TOOLS.
      int16_t changer = tool_changer_type();
      int32_t most = number_of_tools() + ((is_mill && (changer == 5 || changer == 6 || changer == 10)) ? 1 : 0);
      return v >= 0 && v <= most;
    }
    case SETTING_AUTO_POWER_OFF_TIMER:
    case SETTING_AUX_AXIS_NUMBER:
    case SETTING_SCREEN_SAVER_DELAY:
    case SETTING_WARMUP_TIME:
    case SETTING_CONVEYOR_CYCLE:
    case SETTING_CONVEYOR_ON_TIME:
    case SETTING_TAP_RETRACT_SPEED: return v >= 0;
    default: return true;
  }
}

// The word-list choice of setting 82 is a language slot; beyond the slots there is no language.
bool language_available(int32_t choice) { return get_language_marker(int16_t(choice)) != nullptr; }

int16_t write_language(settings_cursor_rec* c) {
  int16_t choice = int16_t(c->edit_value);
  // Sound form: the list offers one choice more than there are slots; get_language_marker answers null for it.
  if (c->edit_value < 0 || c->edit_value > 0x7FFF || !language_available(choice)) {
    message(MESSAGE_NOT_AVAILABLE);
    return -1;
  }
  if (is_machine_busy()) {
    message(MESSAGE_WAIT_OR_RESET);
    return -1;
  }
  if (get_setting(SETTING_LANGUAGE) == choice) return 0;
  message(MESSAGE_PLEASE_WAIT);
  if (check_language_block(language_slots[choice], -1) < 0)
    select_language(choice);
  else
    language_slots[choice] = nullptr;
  show_message("       ", 0);
  invalidate_conversational_tabs();
  clear_page_drawn(-1);
  mark_page_for_redraw(-1);
  settings_rebuild = -1;  // the tab titles are language texts
  return 0;
}

bool program_9xxx(int32_t number) { return number >= 9000 && number <= 9999; }

// 4TH or 5TH AXIS ENABLE; false when servo power is on outside the debug display mode.
bool rotary_enable_allowed() {
  if (machine_ready.load() == 0 || debug_display_mode == DEBUG_DISPLAY_MODE_ON) return true;
  message(MESSAGE_SERVO_IS_ON);
  set_keypad_signal(15);
  return false;
}

// DOOR HOLD OVERRIDE: turning it on asks for the safety confirmation; false when nothing was stored.
bool write_door_hold_override(int32_t choice) {
  if (choice == get_setting(SETTING_DOOR_HOLD_OVERRIDE) || controller_s_version) {
    set_setting(SETTING_DOOR_HOLD_OVERRIDE, choice);
    return true;
  }
  if (cycle_running) {
    message(MESSAGE_WAIT_OR_RESET);
    set_keypad_signal(15);
    return false;
  }
  if (get_setting(SETTING_DOOR_HOLD_OVERRIDE) == 0) {
    clear_tab_list_area(&settings_tabs);
    bool yes = confirm_safety_warning() == 1;
    if (yes) {
      set_setting(SETTING_DOOR_HOLD_OVERRIDE, choice);
      if (!(common_switch_1() & CS1_SAFETY_CIRCUIT)) update_door_state(-1);
      record_alarm_history(ALARM_DOOR_HOLD_OVERRIDE_ON);
    }
    settings_full_redraw = -1;
    mark_page_for_redraw(-1);
    return yes;
  }
  set_setting(SETTING_DOOR_HOLD_OVERRIDE, choice);
  update_door_state(0);
  return true;
}

// A new DIMENSIONING (already stored) over previous: the values kept in
// units convert once, then the smoothness and the modal units follow.
void apply_dimensioning(int32_t previous) {
  const int32_t choice = get_setting(SETTING_DIMENSIONING);
  if (choice != previous) {
    convert_unit_settings();
    convert_offset_units();
    load_rotary_diameters();
    enter_graphics_mode(1);
  }
  set_smoothness(get_smoothness(), int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));
  int16_t unit = choice == 1 ? 21 : 20;
  modal_codes[GROUP_UNITS] = unit;
  modal_codes_kept[GROUP_UNITS] = unit;
}

// What follows a stored choice: the first rule that applies.
void after_choice(int16_t number, int32_t choice) {
  bool mirror = (number >= SETTING_MIRROR_IMAGE_X_AXIS && number <= SETTING_MIRROR_IMAGE_A_AXIS) ||
                number == SETTING_MIRROR_IMAGE_B_AXIS;
  bool serial = (number >= SETTING_BAUD_RATE && number <= SETTING_SYNCHRONIZATION) ||
                number == SETTING_RS232_DATA_BITS || number == SETTING_AUX_AXIS_SYNC ||
                number == SETTING_AUX_AXIS_BAUD_RATE;
  if (number == SETTING_CYC_START_FH_SAME && choice == 1) {
    set_setting(SETTING_JOG_HANDLE_SNGL_BLK, 0);
  } else if (number == SETTING_JOG_HANDLE_SNGL_BLK && choice == 1) {
    set_setting(SETTING_CYC_START_FH_SAME, 0);
    clear_handle_run_keys();
  } else if (mirror) {
    apply_mirror_image_settings();
  } else if (serial) {
    configure_serial_ports();
  } else if (number == SETTING_4TH_AXIS && (is_lathe || get_parameter_by_number(PAR_PALLET_CHANGER_AXIS) != 3)) {
    load_rotary_axis_from_table(int16_t(SETTING_4TH_AXIS - 1), int16_t(choice));
    apply_rotary_axis_change(AXIS_A);
  } else if (number == SETTING_5TH_AXIS && setting_index_if_shown(SETTING_5TH_AXIS) >= 0) {
    load_rotary_axis_from_table(int16_t(SETTING_5TH_AXIS - 1), int16_t(choice));
    apply_rotary_axis_change(AXIS_B);
  } else if (number == SETTING_9XXX_PROGS_EDIT_LOCK) {
    if (program_9xxx(block_selection.number)) clear_block_selection();
  } else if (number == SETTING_LIMIT_RAPID_50 && choice == 1 && rapid_override_pct > 50) {
    rapid_override_pct = 50;
    set_rapid_override(50);
  } else if (number == SETTING_DEFAULT_SMOOTHNESS && is_mill && !program_smoothness_active) {
    set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1),
                   int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));
  }
}

}  // namespace

void apply_rotary_axis_change(int16_t axis) {
  apply_machine_parameters();
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
  axis_zeroed[axis].store(0);  // the axis has to be zeroed again
}

void sync_rotary_diameter(int16_t index, int32_t value) {
  int16_t number = int16_t(index + 1);
  if (number != SETTING_4TH_AXIS_DIAMETER && number != SETTING_5TH_AXIS_DIAMETER) return;
  int32_t old = get_setting(number);
  bool a = number == SETTING_4TH_AXIS_DIAMETER;
  if ((a ? cylindrical_map.diameter_a : cylindrical_map.diameter_b) != old) return;
  for (auto& m : cylindrical_maps) (a ? m.diameter_a : m.diameter_b) = value;
}

void show_invalid_number() {
  message(MESSAGE_INVALID_NUMBER);
  input_error_flag = -1;
}

int16_t change_setting_choice(settings_cursor_rec* c, int16_t key) {
  int16_t kind = get_setting_type(c->index);
  int16_t number = int16_t(c->index + 1);
  if (kind < 0) {
    message(MESSAGE_NOT_AVAILABLE);
    return -1;
  }
  if (number == SETTING_DIMENSIONING && (cycle_running || is_machine_busy())) return 0;
  int32_t limit = setting_limits[size_t(c->index)];
  if (key == KLEFT) {
    if (--c->edit_value < 0) c->edit_value = limit - 1;
  } else if (key == KRIGHT) {
    if (uint32_t(++c->edit_value) >= uint32_t(limit)) c->edit_value = 0;
  }
  if (number == SETTING_ADVANCED_JOG && is_mill && (common_switch_4() & CS4_CONVERSATIONAL)) {
    c->edit_value = 0;
    set_setting(number, 0);
    renew_settings_check_word();
    message(MESSAGE_OPTION_DISABLED);
  }
  return -1;
}

int16_t write_setting_number(settings_cursor_rec* c) {
  int16_t number = int16_t(c->index + 1);
  if (input_line_length == 0) return 0;
  int32_t value = 0;
  int16_t code = 0;
  int16_t letter = (setting_in_thousandths(number) || metric()) ? 'A' : 'X';
  int16_t bad = parse_address_value(input_line, 0, input_line_length, &value, letter, &code, 1);
  if (number == SETTING_PIVOT_LENGTH && debug_display_mode != DEBUG_DISPLAY_MODE_ON) {
    message(MESSAGE_FUNCTION_LOCKED);
    return -1;
  }
  int32_t limit = setting_limits[size_t(c->index)];
  if (metric() && setting_unit_flags[size_t(c->index)]) limit = inch_to_metric_units(limit);
  if (bad != 0 || !setting_within_limit(c->index, value, limit)) return show_invalid_number(), -1;
  if (get_setting_type(c->index) == SETTING_FIXED_POSITIVE && value < 0) return show_invalid_number(), -1;
  if (!within_range(number, value)) return show_invalid_number(), -1;
  if (number == SETTING_GRAPH_SCALE || (number > SETTING_GRAPH_SCALE && number <= SETTING_GRAPHICS_Z_OFFSET)) {
    int32_t bound = number == SETTING_GRAPH_SCALE ? limit : get_axis_scale_units(int16_t(number - SETTING_GRAPH_SCALE - 1));
    if (value > bound) {
      message(MESSAGE_INVALID_NUMBER);
      return -1;
    }
  }
  // MILL: a new MAX CORNER ROUNDING applies at once; the LATHE applies it only when DIMENSIONING is stored.
  if (number == SETTING_MAX_CORNER_ROUNDING && is_mill) {
    set_setting(number, value);
    if (!program_smoothness_active) set_smoothness(get_smoothness(), int16_t(value));
  }
  sync_rotary_diameter(c->index, value);
  set_setting(number, value);
  clear_input_line();
  if (number == SETTING_WARMUP_TIME) start_warmup_timer();
  if (number >= SETTING_WARMUP_X_DISTANCE && number <= SETTING_WARMUP_Z_DISTANCE) compute_warmup_offsets();
  if (number == SETTING_BACKGROUND_COLOR) mark_page_for_redraw(-1);
  renew_settings_check_word();
  c->edit_value = get_setting(number);
  apply_screw_thermal_settings();
  return 0;
}

int16_t write_setting_choice(settings_cursor_rec* c) {
  int16_t number = int16_t(c->index + 1);
  int32_t choice = c->edit_value;
  bool mirror = (number >= SETTING_MIRROR_IMAGE_X_AXIS && number <= SETTING_MIRROR_IMAGE_A_AXIS) ||
                number == SETTING_MIRROR_IMAGE_B_AXIS;
  if (mirror && cycle_running) {
    message(MESSAGE_WAIT_OR_RESET);
    return -1;
  }
  if (number == SETTING_9XXX_PROGS_EDIT_LOCK && current_program >= 0 && current_program < directory_entries &&
      program_9xxx(program_numbers[current_program])) {
    message(MESSAGE_PROGRAM_IN_USE);
    return -1;
  }
  if (number == SETTING_LANGUAGE) {
    int16_t r = write_language(c);
    renew_settings_check_word();
    return r;
  }
  if (number == SETTING_3D_GRAPHICS && choice == 1) init_graphics_view(1);
  if (number == SETTING_DIMENSIONING) {
    const int32_t previous = get_setting(SETTING_DIMENSIONING);
    set_setting(SETTING_DIMENSIONING, choice);
    apply_dimensioning(previous);
  } else if (number == SETTING_4TH_AXIS || number == SETTING_5TH_AXIS) {
    if (!rotary_enable_allowed()) return -1;
    set_setting(number, choice);
  } else if (number == SETTING_DOOR_HOLD_OVERRIDE) {
    if (!write_door_hold_override(choice)) {
      renew_settings_check_word();
      return -1;
    }
  } else {
    set_setting(number, choice);
  }
  after_choice(number, choice);
  compute_axis_unit_scales();
  renew_settings_check_word();
  return 0;
}

void renew_after_setting_store(int16_t number, int32_t previous) {
  if (number < 1 || number > setting_count) return;
  const int32_t value = get_setting(number);
  if (get_setting_type(int16_t(number - 1)) < 0) {
    // A number setting: what WRITE of a typed number renews.
    if (number == SETTING_MAX_CORNER_ROUNDING && is_mill && !program_smoothness_active)
      set_smoothness(get_smoothness(), int16_t(value));
    if (number == SETTING_WARMUP_TIME) start_warmup_timer();
    if (number >= SETTING_WARMUP_X_DISTANCE && number <= SETTING_WARMUP_Z_DISTANCE) compute_warmup_offsets();
    if (number == SETTING_BACKGROUND_COLOR) mark_page_for_redraw(-1);
    apply_screw_thermal_settings();
    renew_settings_check_word();
    return;
  }
  // A word-list setting: what WRITE of a choice renews, without the page's questions.
  if (number == SETTING_3D_GRAPHICS && value == 1) init_graphics_view(1);
  if (number == SETTING_DIMENSIONING) apply_dimensioning(previous);
  if (number == SETTING_DOOR_HOLD_OVERRIDE && value != previous && !(common_switch_1() & CS1_SAFETY_CIRCUIT))
    update_door_state(value != 0 ? -1 : 0);
  after_choice(number, value);
  compute_axis_unit_scales();
  renew_settings_check_word();
}

int16_t write_setting(settings_cursor_rec* c) {
  if (write_locked()) {
    message(MESSAGE_FUNCTION_LOCKED);
    return -1;
  }
  if (c->index + 1 == SETTING_SERIAL_NUMBER) return 0;
  return get_setting_type(c->index) < 0 ? write_setting_number(c) : write_setting_choice(c);
}

void set_rotary_user_name(int16_t which, char* text) {
  size_t lead = std::strspn(text, " ");
  std::memmove(text, text + lead, std::strlen(text + lead) + 1);
  size_t n = std::strlen(text);
  if (n > 8 || which < 1 || which > 2) return;
  char* name = rotary_user_names[which - 1];
  std::memset(name, ' ', 8);
  std::memcpy(name + 8 - n, text, n);
  name[8] = 0;
  name[9] = 0;
}

void store_rotary_user_name(settings_cursor_rec* c) {
  int16_t number = int16_t(c->index + 1);
  if (number != SETTING_4TH_AXIS && number != SETTING_5TH_AXIS) return;
  if (input_line_length < 1 || input_line_length > 8) return;
  if (c->edit_value == 22) set_rotary_user_name(1, input_line);
  else if (c->edit_value == 23) set_rotary_user_name(2, input_line);
  else return;
  clear_input_line();
}

void reset_settings_change_words() {
  input_error_flag = 0;
}
