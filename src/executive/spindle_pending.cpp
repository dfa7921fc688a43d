// Stand-ins for the spindle, gear and tool functions until they are built.
#include "executive/spindle.h"

#include "executive/controller_mailbox.h"
#include "executive/devices/door_hold.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_state.h"

int16_t spindle_command_word;

int16_t spindle_state;
int16_t spindle_direction;
int16_t gear_state;
int16_t gear_shift_running;
int16_t tool_release_active;
int16_t spindle_check_pending;
uint16_t commanded_spindle_speed;
int16_t commanded_spindle_direction;

// PENDING: clear spindle_check_pending, the directions and the spindle sequence word.
void clear_spindle_sequence_words() { spindle_check_pending = 0; spindle_direction = 0; }
// PENDING: clear the spindle bits of the executing block.
void clear_executing_spindle_bits() {}
// PENDING: switch the spindle to the commanded direction, waiting for it to stop or to come up to speed.
void apply_manual_spindle_command() {}
// PENDING: the tool release button of the operator station.
void run_tool_release() {}
// PENDING: the timed tool release while idle.
void run_tool_release_step() {}
// PENDING: the changer's home check (alarm 125 for types 1-4).
void check_tool_changer_power_up() {}

// PENDING: the SECOND EDIT rule comes first once the background editor keeps its copies.
int16_t manual_function_allowed() {
  if (cycle_running && single_block_stop == -1 && check_axis_faults() == 0 && controller_device_command.load() == 0)
    return -1;
  return is_machine_in_motion() == 0 || door_hold_active != 0 ? -1 : 0;
}

// PENDING: a negative speed becomes 0 and queues special block 199; else at most MAX SP RPM LOW GEAR
// (parameter 150) in low gear, MAX SPINDLE RPM (parameter 131) otherwise.
int32_t limit_spindle_speed(int32_t speed) { return speed; }
// PENDING: queue the 'T' command 180 (device code 10158) while the pending flag is set, or after a
// drilling rapid in G96; until the synchronisation flag exists nothing is pending.
int16_t flush_pending_sync_block() { return 0; }

void reset_spindle_words() {
  spindle_command_word = 0;
  spindle_state = 0;
  spindle_direction = 0;
  gear_state = 0;
  gear_shift_running = 0;
  tool_release_active = 0;
  spindle_check_pending = 0;
  commanded_spindle_speed = 0;
  commanded_spindle_direction = 0;
}
