// Check words of the stored tables, the parameter check at start-up, the
// power-up verification of every table and the rotary tables (CNC thread).
// Each CRC is crc16_words chained over its table's parts; the stored word is
// its complement.
#include "executive/stored_tables.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/power_up.h"
#include "offsets/tool_management.h"
#include "toolchanger/tool_changer.h"

uint16_t parameter_crc_at_start;
int16_t parameter_crc_bad;

namespace {

uint16_t crc_of(uint32_t offset, int32_t bytes, uint16_t seed) { return crc16_words(bbu_array<uint8_t>(offset), bytes, seed); }

// The controller keeps copies of some parameters and settings; a controller
// whose version text begins with 'S' gets them whenever a check word is made.
void sync_registers_for_check_word() {
  if (controller_s_version) sync_controller_registers();
}

// Axis a table row moves to or from: A for setting 30 (index 29), else B.
// The axis a rotary-model setting index stands for. The lathe names a third
// one: any index but the fourth and fifth axis's selects axis 5.
int16_t rotary_axis_of(int16_t setting_index) {
  if (setting_index == SETTING_4TH_AXIS - 1) return 3;
  if (is_lathe && setting_index != SETTING_5TH_AXIS - 1) return 5;
  return 4;
}

// Waits until tick_count moves on.
void wait_next_tick() {
  int32_t start = tick_count.load();
  while (tick_count.load() == start) wait_pause_hw();
}

}  // namespace

uint16_t settings_checksum() {
  sync_registers_for_check_word();
  return uint16_t(~crc_of(bbu::settings, setting_count * 4, 0));
}

uint16_t parameter_checksum() {
  sync_registers_for_check_word();
  return uint16_t(~crc_of(bbu::parameters, int32_t(bbu::parameter_count) * 4, 0));
}

uint16_t rotary_table_checksum() {
  return uint16_t(~crc_of(bbu::rotary_tables, rotary_table_models * rotary_table_values * 4, 0));
}

uint16_t offset_tables_crc() {
  if constexpr (is_lathe) {
    // Z geometry, Z wear, radius geometry, radius wear, taper, the 106 work
    // offset rows, the tips. X geometry, X wear, the G92 row and the common
    // row lie outside the word.
    const int32_t column = int32_t(bbu::tool_offset_column_size);
    uint16_t crc = crc_of(bbu::tool_offsets, 4 * column, 0);
    crc = crc_of(bbu::tool_offsets + 6 * bbu::tool_offset_column_size, column, crc);
    crc = crc_of(bbu::work_offsets, 106 * int32_t(bbu::work_offset_row_size), crc);
    return crc_of(bbu::tool_tips, 50, crc);
  }
  uint16_t crc = crc_of(bbu::tool_offsets, 4 * int32_t(bbu::tool_offset_column_size), 0);
  crc = crc_of(bbu::work_offsets, 106 * 5 * 4, crc);
  if (common_switch_1() & CS1_COOLANT_SPIGOT) crc = crc_of(bbu::coolant_positions, 200 * 2, crc);
  return crc_of(bbu::tool_flutes, 200 * 2, crc);
}

uint16_t lead_screw_tables_crc() {
  uint16_t crc = crc_of(bbu::lead_screw_x, 256, 0);
  crc = crc_of(bbu::lead_screw_y, 256, crc);
  crc = crc_of(bbu::lead_screw_z, 256, crc);
  crc = crc_of(bbu::lead_screw_a, 512, crc);
  crc = crc_of(bbu::lead_screw_b, 512, crc);
  if constexpr (is_lathe) crc = crc_of(bbu::lead_screw_c, 512, crc);
  return crc;
}

uint16_t pallet_table_crc() {
  uint16_t crc = crc_of(bbu::pallet_schedule, 84, 0);
  return uint16_t(~crc_of(bbu::pallet_schedule_companion, 36, crc));
}

void renew_all_check_words() {
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  table_check_words[CHECK_LEAD_SCREW] = int16_t(~lead_screw_tables_crc());
  table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc());
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
  table_check_words[CHECK_DIRECTORY] = int16_t(~program_directory_crc());
  table_check_words[CHECK_ROTARY] = int16_t(rotary_table_checksum());
  table_check_words[CHECK_TOOL_MGMT] = int16_t(~tool_management_checksum());
  table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
}

void check_parameters_at_start() {
  const int16_t last_axis = is_mill ? 9 : 11;
  const int16_t last_main_axis = is_mill ? 4 : 5;
  for (int16_t a = 0; a <= last_axis; ++a) {
    if (a > last_main_axis && a < 6) continue;  // the auxiliary C axis keeps what it has
    bool needs_ratio = a <= last_main_axis || !(axis_switches(a) & SW_DISABLED);
    if (needs_ratio && get_axis_parameter(KIND_RATIO, a) == 0) {
      set_axis_parameter(KIND_RATIO, a, default_axis_ratio);
      table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
    }
  }
  int32_t aux = get_setting(SETTING_AUX_AXIS_NUMBER);
  if (aux < 0 || aux > (is_mill ? 4 : 1)) set_setting(SETTING_AUX_AXIS_NUMBER, 0);
}

void compare_parameter_check_word() {
  uint16_t word = parameter_checksum();
  if (word == uint16_t(table_check_words[CHECK_PARAMETERS]))
    parameter_crc_at_start = word;
  else
    parameter_crc_bad = -1;
}

void check_battery() {
  int16_t good_run = 0, bad_run = 0;
  for (int sample = 0; sample < 50; ++sample) {
    if (sample > 0) wait_next_tick();
    if (get_battery_status_hw() != 0) {
      bad_run = 0;
      if (++good_run == 3) return;
    } else {
      good_run = 0;
      if (++bad_run == 3) break;
    }
  }
  post_alarm(ALARM_LOW_BATTERY);
}

void verify_stored_tables() {
  check_battery();
  if constexpr (is_mill) check_tool_changer_at_power_up();
  if (!(common_switch_3() & CS3_NO_MFIN_CHECK_AT_POWER_UP) && read_input(INPUT_M_CODE_FINISH) == 0) post_alarm(ALARM_M_FIN_FAULT);

  // Settings: a wrong word is repaired at once, so 202 comes once only.
  if (uint16_t(table_check_words[CHECK_SETTINGS]) != settings_checksum()) {
    post_alarm(ALARM_SETTING_CRC);
    set_setting(SETTING_BAUD_RATE, 9);
  } else {
    set_setting(SETTING_LOAD_POCKET_TABLES, 0);
    set_setting(SETTING_DOOR_HOLD_OVERRIDE, 0);
    set_setting(SETTING_JOG_WITHOUT_ZERO, 0);
    if (get_setting(SETTING_SERIAL_NUMBER) != 0) set_setting(SETTING_PARAMETER_LOCK, 1);
  }
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());

  // Parameters: the power-up renews this word later, so 201 comes once.
  if (uint16_t(table_check_words[CHECK_PARAMETERS]) != parameter_crc_at_start || parameter_crc_bad)
    post_alarm(ALARM_PARAMETER_CRC);
  // These tables keep their data and their word: the alarm returns until the table is rewritten.
  if (uint16_t(table_check_words[CHECK_LEAD_SCREW]) != uint16_t(~lead_screw_tables_crc())) post_alarm(ALARM_LEAD_SCREW_CRC);
  if (uint16_t(table_check_words[CHECK_OFFSETS]) != uint16_t(~offset_tables_crc())) post_alarm(ALARM_OFFSET_CRC);
  // The rotary-table store and tool management are the MILL's; the LATHE checks neither.
  if constexpr (is_mill) {
    if (uint16_t(table_check_words[CHECK_ROTARY]) != rotary_table_checksum()) post_alarm(ALARM_ROTARY_CRC);
    if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) &&
        uint16_t(table_check_words[CHECK_TOOL_MGMT]) != uint16_t(~tool_management_checksum()))
      post_alarm(ALARM_WQF_CRC);
  }

  // The MESSAGES note: a 0 byte becomes a blank and ends the text after it,
  // so the note reads as blanks from its first 0 on. Sound form: the byte
  // after the last one is outside the note and is never written.
  uint8_t* note = bbu_array<uint8_t>(bbu::message_area);
  for (uint32_t i = 0; i < bbu::message_area_size; ++i) {
    if (note[i] != 0) continue;
    note[i] = ' ';
    if (i + 1 < bbu::message_area_size) note[i + 1] = 0;
  }
}

void save_rotary_axis_to_table(int16_t setting_index) {
  int16_t axis = rotary_axis_of(setting_index);
  int32_t model = get_setting(int16_t(setting_index + 1));
  if ((axis_switches(axis) & SW_DISABLED) || model < 1 || model > rotary_table_models) return;
  // The lathe keeps no rotary-table store: its axes copy nothing.
  if constexpr (is_lathe) return;
  int32_t* row = rotary_tables + (model - 1) * rotary_table_values;
  for (int16_t k = 0; k < rotary_table_values; ++k) row[k] = get_axis_parameter(k, axis);
  table_check_words[CHECK_ROTARY] = int16_t(rotary_table_checksum());
}

// LATHE: a model other than 0 recomputes the unit factors and enables the
// axis without loading anything; nothing in the LATHE calls it.
void load_rotary_axis_from_table(int16_t setting_index, int16_t model) {
  int16_t axis = rotary_axis_of(setting_index);
  if (model == 0) {
    set_axis_parameter(KIND_SWITCHES, axis, axis_switches(axis) | SW_DISABLED);
  } else if (is_lathe) {
    // No store to read: the axis is enabled with the parameters it has.
    compute_axis_unit_scales();
    set_axis_parameter(KIND_SWITCHES, axis, axis_switches(axis) & ~SW_DISABLED);
  } else if (model >= 1 && model <= rotary_table_models) {
    // Sound form: a model beyond the 23 rows reads nothing outside the tables.
    const int32_t* row = rotary_tables + (model - 1) * rotary_table_values;
    for (int16_t k = 0; k < rotary_table_values; ++k) set_axis_parameter(k, axis, row[k]);
    compute_axis_unit_scales();
    set_axis_parameter(KIND_SWITCHES, axis, axis_switches(axis) & ~SW_DISABLED);
  }
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
}

void reset_stored_table_words() {
  // The tables and their check words are battery-backed.
  parameter_crc_at_start = 0;
  parameter_crc_bad = 0;
}
