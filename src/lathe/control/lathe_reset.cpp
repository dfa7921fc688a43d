// The lathe's RESET (CNC thread): reset_control from the RESET key, the
// transfer loops, the debug command line and the periodic service when a
// deferred RESET can run. Its steps keep their order: the deferral comes
// before anything of the run is changed, the alarm step before the servo-on,
// and nothing after "PRESS EMG. STOP" is done until the E-STOP cycle has
// posted its alarm. device_sequence_flags is the controller status word of
// the lathe: bit 0x1 a RESET waits, above 3 the controller is busy.
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/beacon.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/keypad_link.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/turret_sequences.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/motor_words.h"
#include "lathe/control/main_cycle.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/device_services.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/execution/machine_state_functions.h"
#include "pages/manual_jog.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/language_boot.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/serial_transfer.h"
#include "transfer/remote_program.h"
#include "transfer/software_update.h"

namespace {

// Steps 1-7: file slots, the loader screen, the updater, the spindle, the
// edit view, the manual axes and a temporarily changed feed override.
void stop_running_work() {
  stop_file_and_updater_work();
  if (!digital_spindle_drive()) write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, 0);
  reset_abort_word.store(-1);
  spindle_fault_flag = 0;
  check_tailstock_drift(1);
  stop_manual_motion();
  if (help_topic == 6)
    redraw_view_at_current_block();
  else
    remove_edit_cursor();
  leave_manual_axis_mode();
  convert_travel_limits_for_view(3);
  restore_load_limited_feed();
}

// Step 12: the newest alarm decides; with none, a machine that is not ready
// gets its servos back. The result is the wait in ticks (0 or 15), or -1
// when RESET must end at "PRESS EMG. STOP".
int16_t settle_alarms() {
  if (alarm_count > 0) return take_back_newest_alarm();
  if (machine_ready.load() != 0 || !drive_power_ok) return 0;
  if (ask_for_estop_cycle()) return -1;
  power_up_servos();
  return 0;
}

}  // namespace

// Kept apart from the MILL's reset_control (src/executive/reset_mill.cpp): no
// changer, pallet or side-mount steps, the lathe's devices and outputs; the
// steps both take are in src/executive/reset.cpp.
int16_t reset_control() {
  stop_running_work();  // 1-7
  // 8: a busy controller defers RESET to the periodic service.
  if (device_sequence_flags > 3 && alarm_count == 0 && !(common_switch_2() & CS2_RESET_STOPS_TL_CHGR)) return defer_reset();
  if (get_setting(SETTING_RESET_RESETS_OVERRIDE) == 1) reset_overrides_and_smoothness();  // 9

  // 10: the mailbox and the block start.
  controller_device_command.store(0);
  set_controller_mailbox_pending(0);
  word_block_pending.store(0);
  lookahead_count = 0;
  device_sequence_flags = 0;
  show_message("", 0);
  clear_input_line();
  int32_t t0 = tick_count.load(std::memory_order_relaxed);

  // 11: outputs.
  update_interlock_permission(INTERLOCK_ALL);
  if (common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR) set_chip_conveyor(3);
  stop_machine_outputs(1);
  refresh_work_holding_outputs();
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) set_wide_program_layout();
  control_error_word = 0;

  int16_t wait = settle_alarms();  // 12
  if (wait < 0) return 0;
  reset_program_pointer();  // 13

  // 14: the run.
  stop_live_tooling();
  reset_program_execution();
  clear_hold_state();
  redraw_after_reset();
  mark_absent_aux_axes();
  clear_axis_jog_states();

  // 15-16: keep the auxiliary link quiet, renew the serial ports, let the
  // drive reset act, the drive reset outputs off.
  if (get_setting(SETTING_AUX_AXIS_NUMBER) > 0) wait_ticks_from(t0, 15);
  end_reset_wait(t0, wait);
  if (second_board_present.load(std::memory_order_relaxed)) {
    write_secondary_output_relay_hw(65, 0);
    write_secondary_output_relay_hw(66, 0);
    write_secondary_output_relay_hw(79, 0);
  }

  // 17: the beacon and the emergency-stop latch.
  mark_reset_done();

  // 18: the run words of the lathe.
  reset_abort_word.store(0);
  clear_reset_run_words();
  execution_hold = 0;
  reset_lathe_device_state();
  run_rotator(-2);  // the gripper rotator seeks home before its next positioning
  loader_g160_active = 0;
  loader_inside = 0;
  set_active_spindle(1);
  g14_active = 0;  // the interpreter's spindle swap ends with it
  reset_motor_words();

  // 19-20.
  int16_t turret = tool_changer_type();
  if ((turret == 2 || turret == 3) && get_setting(LSETTING_TOOL_CHANGE_METHOD) == 2) cancel_tool_install_prompt(0);
  set_power_fault_latch(2);
  return 0;
}
