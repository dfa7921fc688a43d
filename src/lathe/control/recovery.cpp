// The lathe's manual recovery of the turret and the gearbox (CNC thread).
#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/execution_reset.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/devices/device_services.h"

void recover_turret_and_gear() {
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  if (get_interlock_permission(INTERLOCK_ZERO_RETURN) == 0) {
    refuse_if_door_open();
    return;
  }
  if (refuse_if_alarm_or_busy(-1) != 0) return;
  reset_program_execution();
  recover_turret();
  // Both gear switches alike: no gear is engaged, or a switch failed.
  if ((get_gear_switch_a_hw() != 0) == (get_gear_switch_b_hw() != 0)) recover_gear();
}

int16_t recover_gear() {
  if (common_switch_1() & CS1_DISABLE_GEAR_BOX) return 0;
  if (cycle_running) return -1;
  switch_main_spindle_off();
  prepare_controller_command(LCOMMAND_GEAR_RECOVERY);
  post_controller_command();
  return 0;
}
