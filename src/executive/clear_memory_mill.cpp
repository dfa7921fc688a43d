// The MILL's clear-all-memory (the debug-mode model command and the
// automatic initialisation after a software update): the data area wiped but
// the model name and the serial number, the factory values of the chosen
// model, the built-in programs, and every table's check word renewed. The
// LATHE's is src/lathe/control/clear_memory.cpp. CNC thread.
#include "executive/power_up.h"

#include <cstring>

#include "emulator/clock_chip.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/block_builders.h"
#include "executive/check_words.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/derived_values.h"
#include "executive/devices/beacon.h"
#include "executive/devices/coolant.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/lube_monitor.h"
#include "executive/devices/nuv.h"
#include "executive/devices/pallet_restore.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/devices/smoothness.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/drive_faults.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_builders.h"
#include "interpreter/run_state.h"
#include "offsets/offset_pages.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_management.h"
#include "pages/calculators.h"
#include "pages/factory_parameters.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "pages/position_services.h"
#include "pallet/pallet_changer.h"
#include "program/builtin_programs.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/serial_transfer.h"
#include "transfer/software_update.h"

// Brings the stored data to a factory state for the chosen model by wiping it, filling it again
// and then renewing the check words. The order matters: the parameter area is zeroed before switch
// bits and factory values go in, and program memory is emptied before the built-in programs are
// loaded. The model number is used in one place, the factory parameter step. The check words come
// last, because a later write to a covered table would leave its word stale. Nothing is returned,
// so the caller gets no sign of how a step went.
void clear_all_memory(int16_t model) {
  // 1.
  clear_machine_data_words();
  wipe_control_data();
  clear_input_line();
  program_memory_end = 0;
  current_key = 0;
  clear_program_memory();
  // 2. Variables, timers, offsets, parameters.
  clear_macro_variables();
  access_hour_timer(0, 0);
  reset_clock_calibration();
  clear_block_selection();
  // The length is the distance between two layout offsets, the end being one past the last byte. A
  // table placed between them in the layout is therefore wiped here too, without a line of its
  // own.
  std::memset(bbu_image + bbu::tool_offsets, 0, bbu::offset_tables_end - bbu::tool_offsets);
  for (int32_t& w : axis_reference_words) w = 0;
  std::memset(bbu_image + bbu::parameters, 0, bbu::parameters_end - bbu::parameters);
  // 3. Settings, but the serial number.
  for (int16_t s = 1; s <= setting_count; ++s)
    if (s != SETTING_SERIAL_NUMBER) set_setting(s, 0);
  // The OR adds one bit and keeps the rest of the word. It has to follow the parameter wipe above,
  // which would otherwise clear the bit again.
  set_par<57>(common_switch_1() | CS1_COOLANT_SPIGOT);
  set_par<209>(common_switch_2() | CS2_ENABLE_CHIP_CONVEYOR);
  // 4-6.
  set_factory_parameters(model);
  set_default_jog_travel_limits();
  // The stored table is flat, row after row: value k of row 2 lands at 2 * rotary_table_values +
  // k.
  for (int16_t row = 0; row < rotary_table_models; ++row)
    for (int16_t k = 0; k < rotary_table_values; ++k)
      rotary_tables[row * rotary_table_values + k] = rotary_presets[row][k];
  reset_tool_tables();
  std::memset(bbu_image + bbu::lead_screw_tables, 0, bbu::lead_screw_tables_end - bbu::lead_screw_tables);
  std::memset(bbu_image + bbu::message_area, ' ', bbu::message_area_size);
  // 7.
  init_device_manager();
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  choose_language();
  set_default_overrides();
  // Read after the settings were zeroed, so this gives 100 unless a step in between has switched
  // the setting on.
  rapid_override_pct = get_setting(SETTING_LIMIT_RAPID_50) ? 50 : 100;
  clear_alarm_records();
  configure_serial_ports();
  // 8.
  clear_tool_life_tables();
  idle_time = 0;
  // Needs the new model's switch word, so it must stay behind the factory parameters. With the
  // tool changer disabled the input is not read at all and the spindle counts as empty.
  tool_in_spindle.store((!(common_switch_1() & CS1_DISABLE_TOOL_CHANGER) && read_input(INPUT_TOOL_ONE_IN_POS)) ? 1 : 0);
  reset_calculators(0);
  clear_axes_zeroed();
  enter_graphics_mode(1);
  reset_program_execution();
  apply_machine_parameters();
  clear_tool_management_data();
  if constexpr (is_mill) clear_pallet_tables();
  clear_tool_group_counters();
  load_builtin_programs();
  // 8-9. Fresh check words; the parameter word is also the one accepted at start-up.
  renew_all_check_words();
  // Copied only after the renewal, so that the accepted word matches the new parameters. The cast
  // undoes the signed storage: a check word of 0x9000 is stored as -28672 and comes back as 36864.
  parameter_crc_at_start = uint16_t(table_check_words[CHECK_PARAMETERS]);
  parameter_crc_bad = 0;
}
