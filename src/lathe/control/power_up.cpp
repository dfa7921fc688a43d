// The LATHE's power-up initialisation of start-up stage 2 and its start-up
// hook: the run state the lathe starts from, the main spindle in use, the
// tailstock position checked. CNC thread.
#include "executive/power_up.h"
#include <cstring>
#include "emulator/clock_chip.h"
#include "emulator/host.h"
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
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "transfer/file_board.h"
#include "transfer/serial_transfer.h"
#include "interpreter/block_parser.h"
#include "transfer/software_update.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/chuck.h"
#include "lathe/control/program_run.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "lathe/devices/device_services.h"
#include "lathe/execution/machine_state_functions.h"
#include "program/edit_cursor.h"
#include "screen/unit_settings.h"

int32_t subspindle_rpm_limit;
int16_t manual_tool_word;
int16_t tool_probe_word;

void start_lathe_run_state() {
  // The main spindle is the one in use until a program selects another.
  manual_tool_word = 1;
  set_active_spindle(1);
  g14_active = 0;  // the interpreter's spindle swap ends with it
  tool_probe_word = 0;
  // Setting 164 limits both spindles at start-up; 0 leaves them their MAX RPM.
  const int32_t powerup_limit = get_setting(LSETTING_POWERUP_SP_MAX_RPM);
  if (powerup_limit != 0) {
    spindle_speed_limit = powerup_limit;
    subspindle_rpm_limit = powerup_limit;
  } else {
    spindle_speed_limit = par<PAR_MAX_SPINDLE_RPM>();
    subspindle_rpm_limit = par<LPAR_MAX_SUBSPINDLE_RPM>();
  }
}

void clear_lathe_run_words() {
  manual_tool_word = 1;
  tool_probe_word = 0;
  zero_return_active = 0;
  profile_pass_code = 0;
}

void mark_lathe_controller_texts() {
  // The host names its software in the four-character id; without one the
  // controller's eight-character version text names the machine.
  if (software_id_text[0] != 0) return;
  if (controller_version_text[0] == 'S') {
    controller_version_text[0] = 'L';
    sync_controller_registers();
  }
  if (second_board_present.load(std::memory_order_relaxed) && board2_version_text[0] == 'S')
    board2_version_text[0] = (common_switch_3() & LCS3_SUBSP_TMP_NC) ? '2' : '1';
}

void reset_lathe_power_up_words() {
  subspindle_rpm_limit = 0;
  manual_tool_word = 0;
  tool_probe_word = 0;
}

// Kept apart from the MILL's power_up_initialisation (src/executive/power_up_mill.cpp):
// the spindle, tailstock, chuck, controller texts, unit settings and maintenance.
void power_up_initialisation() {
  // 1. The lathe's run words, spindle, tailstock and chuck outputs.
  clear_lathe_run_words();
  set_active_spindle(1);
  g14_active = 0;  // the interpreter's spindle swap ends with it
  check_tailstock_drift(1);
  refresh_work_holding_outputs();  // the chuck outputs set up from the output image
  // 2. The controller's model texts.
  mark_lathe_controller_texts();
  // 3-4. Display, program view, program memory size, edit and cycle state, alarm display, zero return mode.
  start_power_up_display();
  // 5-6. Run state, jog, hold and key flags, the channel words, the remembered display fields, timers; overrides.
  clear_power_up_run_words();
  // 7. Travel view, display, calculator, zeroed axes, turret station angle.
  convert_travel_limits_for_view(3);
  display_update_mask = 0;
  set_display_update_bit(1);
  reset_calculator();
  verify_stored_tables();
  clear_axes_zeroed();
  reset_parameters_page();
  if (number_of_tools() != 0) degrees_per_pocket = 360000 / number_of_tools();
  // 8. Graphics, execution, program memory state.
  finish_power_up_initialisation();
  // 12. Unit-setting flags, program layout, handle, devices, warm-up compensation.
  mark_unit_settings();
  {
    // Held before the product: any feed beyond 2^20 gives a rate past the word anyway.
    int64_t feed = par<PAR_MAX_FEED>();
    if (feed > (int64_t(1) << 20)) feed = int64_t(1) << 20;
    if (feed < -(int64_t(1) << 20)) feed = -(int64_t(1) << 20);
    controller_max_feed = held_word(feed * 65536 * 138718 / 60000);
  }
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
  check_maintenance_due();
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) set_wide_program_layout();
  poll_handle_as_cursor_key();
  build_position_subpages();
  start_power_up_devices();
  start_warmup_timer();
  ask_warmup_compensation();
}
