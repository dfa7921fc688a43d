// Power-up initialisation, axis unit scales, the output switch-off, the zero
// return and POWER UP/RESTART, the model table and clear-all-memory (CNC
// thread). All output switching goes through the host's output hook.
#include "executive/power_up.h"

#include <cstring>

#include "emulator/clock_chip.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/devices/beacon.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/cycle_state.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/display_update.h"
#include "executive/drive_faults.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/devices/lube_monitor.h"
#include "executive/input_line.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/devices/nuv.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/devices/smoothness.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_builders.h"
#include "interpreter/run_state.h"
#include "offsets/offset_pages.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_management.h"
#include "pages/factory_parameters.h"
#include "pages/calculators.h"
#include "pages/manual_jog.h"
#include "pages/position_services.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "pallet/pallet_changer.h"
#include "program/builtin_programs.h"
#include "program/program_memory.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "program/program_view.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "transfer/file_board.h"
#include "transfer/serial_transfer.h"
#include "interpreter/block_parser.h"
#include "transfer/software_update.h"
#include "executive/devices/pallet_restore.h"

int32_t axis_count_rounding[10];
int16_t estop_at_power_up;
int16_t homing_active;
int32_t channel_words[26];
int16_t remembered_display_fields[20];
int16_t speed_percentage_word = 100;
uint8_t device_flag_byte;


// --- model table ---

struct model_table_rec {
  char name[model_count][model_table_name_size];
};
// Our own model names: "ZVM-nn" for the machining centres, "ZTL-nn" for the lathes.
static constexpr model_table_rec make_model_table() {
  model_table_rec t{};
  const char* prefix = is_mill ? "ZVM-" : "ZTL-";
  for (int n = 0; n < model_count; ++n) {
    int number = n + 1;
    for (int i = 0; i < 4; ++i) t.name[n][i] = prefix[i];
    t.name[n][4] = char('0' + number / 10);
    t.name[n][5] = char('0' + number % 10);
    t.name[n][6] = 0;
  }
  return t;
}
static constexpr model_table_rec model_table = make_model_table();

int16_t find_name_from_end(const char (*names)[model_table_name_size], int16_t count, const char* text) {
  for (int16_t n = int16_t(count - 1); n >= 0; --n)
    if (std::strcmp(text, names[n]) == 0) return int16_t(n + 1);
  return 0;
}

int16_t find_model_name(const char* text, int16_t store) {
  int16_t found = find_name_from_end(model_table.name, model_count, text);
  if (store) {
    char copy[bbu::model_name_size] = {0};
    if (found) std::strncpy(copy, model_table.name[found - 1], sizeof copy - 1);
    std::memcpy(model_name, copy, sizeof copy);
  }
  return found;
}

void copy_model_name(char* out, int16_t n) {
  if (n < 1) n = 1;
  if (n > model_count) n = model_count;
  std::strncpy(out, model_table.name[n - 1], bbu::model_name_size - 1);
  out[bbu::model_name_size - 1] = 0;
}

// --- axis unit scales ---

// LATHE: every axis by its ROTARY AXIS bit, twelve axes, and the travel
// limits in axis units and the in-position tolerances of the lathe motion
// checks.
static void compute_axis_unit_factors() {
  const int32_t linear = get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000;
  for (int16_t axis = 0; axis < 12; ++axis) {
    const int32_t scale = (axis_switches(axis) & LSW_ROTARY_AXIS) ? 1000 : linear;
    axis_unit_scale[axis] = scale * get_encoder_scale_factor(axis);
  }
  travel_upper_limit[0] = 0;
  travel_upper_limit[1] = 0;
  for (auto& t : in_position_tolerance) t = 0;
  if (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) in_position_tolerance[4] = 2;
  travel_upper_limit[2] = 0;
  travel_upper_limit[3] = 0;
  sync_motion_board_hw();
  sync_second_motion_board_hw();
  travel_upper_limit[4] = counts_to_units(get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 4), 4);
  travel_upper_limit[5] = counts_to_units(get_axis_parameter(KIND_MAX_TRAVEL, 5), 5);
  travel_upper_limit[7] = counts_to_units(get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 7), 7);
  for (int16_t axis = 0; axis < 12; ++axis)
    travel_lower_limit[axis] = -counts_to_units(get_axis_parameter(KIND_MAX_TRAVEL, axis), axis);
}

void compute_axis_unit_scales() {
  if constexpr (is_lathe) compute_axis_unit_factors();
  int32_t linear = get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000;
  for (int16_t axis = 0; axis < 10; ++axis) {
    if (axis == 5) continue;  // C is left as it is
    // The lathe's scales are set above; the rounding terms, dead zones and
    // count limits below stay for the run-time that reads them.
    if (is_lathe) {
      const int32_t ratio = get_axis_parameter(KIND_RATIO, axis);
      const int32_t k = get_encoder_scale_factor(axis);
      const int32_t rounding =
          int64_t(axis_unit_scale[axis]) == 1000 * int64_t(k) ? held_word(int64_t(ratio) * 2) : axis <= 2 ? ratio / 4 : ratio / 2;
      axis_count_rounding[axis] = held_word((int64_t(rounding) + k) / k);
      continue;
    }
    int32_t ratio = get_axis_parameter(KIND_RATIO, axis);
    int32_t scale, rounding;
    bool is_linear = axis <= 2 || (axis >= 6 && axis <= 8 && (axis_switches(axis) & SW_LINEAR_DISPL));
    if (axis <= 2) {
      scale = linear;
      rounding = ratio / 4;
    } else if (is_linear) {
      scale = linear;
      rounding = ratio / 2;
    } else {
      scale = 1000;
      rounding = held_word(int64_t(ratio) * 2);
    }
    int32_t k = get_encoder_scale_factor(axis);
    axis_unit_scale[axis] = held_word(int64_t(scale) * k);
    axis_count_rounding[axis] = held_word((int64_t(rounding) + k) / k);
  }
  for (int16_t axis = 0; axis < 10; ++axis) {
    controller_dead_zone[axis] = get_axis_parameter(KIND_DEAD_ZONE, axis);
    axis_minus_limit[axis] = -get_axis_parameter(KIND_MAX_TRAVEL, axis);
  }
  init_travel_limits();
  shift_travel_limits();
}


// --- power-up ---

int16_t post_gearbox_start() {
  if (common_switch_1() & CS1_DISABLE_GEAR_BOX) return 0;
  if (cycle_running) return -1;
  spindle_direction = 0;
  if constexpr (is_mill) clear_spindle_orient_state();
  prepare_controller_command(controller_gearbox_start);
  set_controller_mailbox_pending(1);  // always posted
  return 0;
}

void power_up_restart() {
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  if (!get_interlock_permission(INTERLOCK_ZERO_RETURN)) {
    refuse_if_door_open();
    return;
  }
  if (refuse_if_alarm_or_busy(-1)) return;
  reset_program_execution();
  if (require_axes_zeroed() == 0) {
    if constexpr (is_mill) check_tool_changer_power_up();
    if (!(common_switch_1() & CS1_DISABLE_TOOL_CHANGER)) {
      if (common_switch_5() & CS5_LOCK_OUT_KBD_TL_CHG) {
        show_message(get_message_text(MESSAGE_TOOL_CH_LOCKED), 0);
      } else if constexpr (is_mill) {
        // MILL: the changer's own load decides, TOOL AT POWER UP 0 included
        // (tool 1, or the side-mount carousel's home; the hydraulic changer
        // homes its magazine either way).
        load_power_up_tool();
      }
    }
    queue_return_to_zero(1, 0);
  }
  if (get_gear_high_hw() == get_gear_low_hw()) post_gearbox_start();
  start_nuv_powerup_purge();
}

// --- clear memory ---

void set_default_overrides() {
  feed_override = 100;
  saved_feed_override = 100;
  controller_feed_scale.store(0x10000);
  rapid_step_divider = 1;
}

void clear_alarm_records() {
  std::memset(bbu_image + bbu::alarm_history, 0, bbu::alarm_history_end - bbu::alarm_history);
  for (auto& entry : alarm_list) entry = 0;
  alarm_count = 0;
  for (int16_t board = 0; board < 2; ++board) {
    for (int16_t i = 0; i < 16; ++i) drive_fault_log(board)[i] = 0;
    drive_fault_log_index(board) = 0;
  }
}

// The first word of each stored table that clear memory zeroes on its own.
static constexpr struct {
  uint32_t offset, size;
} first_table_words[] = {
    {bbu::key_history, 2},
    {bbu::alarm_history, 2},
    {bbu::alarm_history_ticks, 4},
    {bbu::alarm_history_time, 4},
    {bbu::alarm_history_date, 4},
    {bbu::param_change_numbers, 2},  // the side records of history slot 0
    {bbu::param_change_old_values, 4},
    {bbu::offset_change_numbers, 2},
    {bbu::offset_change_old_values, 4},
    {bbu::offset_change_columns, 2},
    {bbu::rotary_tables, 4},
    {bbu::lead_screw_x, 1},
    {bbu::lead_screw_y, 1},
    {bbu::lead_screw_z, 1},
    {bbu::lead_screw_a, 2},
    {bbu::lead_screw_b, 2},
    {bbu::tool_offsets + 0 * bbu::tool_offset_column_size, 4},
    {bbu::tool_offsets + 1 * bbu::tool_offset_column_size, 4},
    {bbu::tool_offsets + 2 * bbu::tool_offset_column_size, 4},
    {bbu::tool_offsets + 3 * bbu::tool_offset_column_size, 4},
    {bbu::tool_offsets + 4 * bbu::tool_offset_column_size, 4},
    {bbu::work_offsets, 4},
    {bbu::coolant_positions, 2},
    {bbu::tool_flutes, 2},
    {bbu::pallet_schedule, 4},
    {bbu::pallet_schedule_companion, 4},
};

void clear_machine_data_words() {
  for (auto w : first_table_words) std::memset(bbu_image + w.offset, 0, w.size);
  set_par<316>(14);  // APC PAL. CLAMP TIME
  set_par<317>(8);   // APC UNCLAMP TIME
  set_par<318>(9);   // APC PAL. CHAIN TIME
  bbu_ref<int32_t>(bbu::machine_data_word) = 0x20000;
}

void wipe_control_data() {
  char name[bbu::model_name_size];
  std::memcpy(name, model_name, sizeof name);
  int32_t serial_number = get_setting(SETTING_SERIAL_NUMBER);
  // Kept: the marker is not data of the control, so a wipe does not ask for another.
  int32_t marker = first_run_marker;
  std::memset(bbu_image + bbu::clear_region_start, 0, bbu::program_memory - bbu::clear_region_start);
  set_setting(SETTING_SERIAL_NUMBER, serial_number);
  std::memcpy(model_name, name, sizeof name);
  first_run_marker = marker;
  finish_memory_clear_hw();
}

void reset_power_up_words() {
  for (auto& r : axis_count_rounding) r = 0;
  estop_at_power_up = 0;
  homing_active = 0;
  for (auto& w : channel_words) w = 0;
  for (auto& f : remembered_display_fields) f = 0;
  speed_percentage_word = 100;
  device_flag_byte = 0;
}

// True when some row of the work offset table holds a value.
static bool work_offset_table_has_entry() {
  for (uint32_t i = 0; i < 106 * 5; ++i)
    if (bbu_ref<int32_t>(bbu::work_offsets + i * 4) != 0) return true;
  return false;
}

void start_power_up_display() {
  set_display_update_bit(1);
  program_view_kind = (!work_offset_table_has_entry() || (common_switch_4() & CS4_CONVERSATIONAL)) ? 2 : 1;
  set_program_line_width(40);
  program_memory_size = default_program_memory_size();
  clear_block_selection();
  clear_edit_cancel_handler();
  clear_cycle_running();
  power_down_state = 0;
  change_display(4);
  alarm_page_cursor = alarm_count < 2 ? alarm_count : int16_t(2);
  last_tick_seen = tick_count.load(std::memory_order_relaxed);
  set_operating_mode(MODE_MEM, MODE_REASON_INTERNAL);
  set_operating_mode(MODE_ZERO_RET, MODE_REASON_INTERNAL);
}

void clear_power_up_run_words() {
  run_state = 0;
  jog_lock = 0;
  index_jog_lock = 0;
  hold_request = 0;
  hold_display_word = 0;
  current_key = 0;
  reset_interpreter_program_slots();
  for (int32_t& w : channel_words) w = 0;
  for (int16_t& f : remembered_display_fields) f = 0;
  idle_time = 0;
  access_ms_timer(2, 0);  // the millisecond timer of #3001 set to 0
  last_tick_seen = tick_count.load(std::memory_order_relaxed);
  reset_lube_monitor();
  beacon_state = 0;
  set_default_overrides();
  rapid_override_pct = get_setting(SETTING_LIMIT_RAPID_50) ? 50 : 100;
  set_rapid_override(rapid_override_pct);
  spindle_override = 100;
  set_feed_scale_hw(100);
  if constexpr (is_lathe) set_spindle_scale_hw(100);
  speed_percentage_word = 100;
}

void start_power_up_devices() {
  controller_reference_word = 665846400;
  // The page states: the tool-management page starts on group 1 with its
  // cursor home and the groups' life left cleared (the MILL's page).
  if constexpr (is_mill) reset_tool_management_page();
  detect_file_board();
  resume_after_update();
  if (device_flag_byte > 1) device_flag_byte = 0;
  clear_tool_management_run_words();
  reset_nuv_state();
}

// The start-up steps both configurations end their power-up initialisation
// with: graphics and execution reset, the program memory words brought into
// range, the door, E-STOP and spindle-stopped inputs, one periodic service,
// and the stored start-up message shown when no alarm stands.
void finish_power_up_initialisation() {
  enter_graphics_mode(0);
  reset_program_execution();
  if (program_count < 1 || program_count > 501) program_count = 2;
  if (current_program < 0 || current_program > program_count - 1) current_program = 1;
  recompute_program_pointers();
  update_door_state(0);
  update_interlock_permission(INTERLOCK_ALL);
  estop_at_power_up = read_input(INPUT_EMERGENCY_STOP);
  if (read_input(INPUT_DRIVE_SPINDLE_STOPPED) != ((common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0)) post_alarm(ALARM_SPINDLE_TURNING);
  run_periodic_service();
  clear_gcode_error_record();
  if (alarm_count == 0) {
    for (uint32_t i = 0; i < bbu::message_area_size; ++i) {
      uint8_t c = bbu_image[bbu::message_area + i];
      if (c != ' ' && c != 0) {
        change_display(9);
        page_key_handler = messages_page_key;
        break;
      }
    }
  }
}
