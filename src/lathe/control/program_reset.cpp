// The lathe's additions to the program-execution reset (CNC thread): its run
// words before the common reset, end_program_reset (the common execution
// reset with the lathe's cycle, compensation and gear words) and its spindle,
// coolant and turret words after it. reset_program_execution itself is one
// body for both configurations (executive/execution_reset.cpp).
#include "emulator/hw_hooks.h"
#include "executive/execution_reset.h"
#include "executive/io_numbers.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/chuck.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/stock_removal.h"

void end_program_reset() {
  reset_execution_state();  // interpreter run state with its corner and compensation words, locals, modes, queue, targets
  profile_pass_code = 0;
  cycle_expansion_active = 0;
  thread_chamfer_on = -1;
  // The turning cycles are aborted: G71/G72 forget a depth and retract of a one-block form.
  run_g71_cycle(CYCLE_OP_ABORT);
  run_g72_cycle(CYCLE_OP_ABORT);
  cycle_alarm = cycle_alarm_rec{};
  clear_per_rev_feed_cache();
  // The gear as the gear switches report it: A high, B low.
  current_gear = get_gear_switch_a_hw() ? GEAR_HIGH : (get_gear_switch_b_hw() ? GEAR_LOW : int16_t(0));
}

void clear_lathe_program_words() {
  zero_return_active = 0;
  restart_machine_states.coolant = 0;
  restart_machine_states.hpc = 0;
  // The high-pressure coolant stays on in JOG, where the operator runs it by hand.
  if ((hpc_state != 0 || hpc_on != 0) && operating_mode != MODE_JOG) {
    write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
    hpc_state = 0;
    hpc_on = 0;
  }
  sub_spindle_running_direction = 0;
  spindle_direction = 0;
  spindle_running_flag.store(0);
  sub_spindle_output_bits.store(0);
  spindle_output_bits.store(0);
  restart_machine_states.spindle_clamp = 0;
  restart_machine_states.parts_catcher = 0;
  for (int16_t& relay : restart_machine_states.relays) relay = 0;
  turret_direction_mode = get_setting(LSETTING_TOOL_CHANGE_DIRECTION) != 0 ? 17 : 0;
  block_mode_bits = 0;
  manual_function_active = 0;
}
