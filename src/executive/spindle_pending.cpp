// Stand-ins for the spindle, gear and tool functions until they are built.
#include "executive/spindle.h"

#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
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

// PENDING: the draw-bar inputs (tool clamped / unclamped) read against the tool-unclamp output;
// until then the tool counts as clamped while the unclamp output is off.
int16_t is_tool_clamped() { return read_output(OUTPUT_UNCLAMP_TOOL) ? int16_t(0) : int16_t(-1); }

// PENDING: the synchronisation block between a reversal and the new direction, and the
// spindle check after a start (queue_spindle_check of the tool changer).
void run_spindle_command(int16_t code) {
  if (code == 3 || code == 4) {
    const int16_t on = code == 3 ? OUTPUT_DRIVE_SPINDLE_FORWARD : OUTPUT_DRIVE_SPINDLE_REVERSE;
    const int16_t off = code == 3 ? OUTPUT_DRIVE_SPINDLE_REVERSE : OUTPUT_DRIVE_SPINDLE_FORWARD;
    queue_mcode_block(off, 0);
    queue_mcode_block(on, 1);
    spindle_direction = code == 3 ? int16_t(1) : int16_t(-1);
  } else if (code == 5) {
    flush_pending_sync_block();
    queue_spindle_stop();
  }
}

// PENDING: the synchronisation block after the two outputs and the orient state of the tool changer.
void queue_spindle_stop() {
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
  spindle_direction = 0;
}

// PENDING: the gear change (queue_gear_change) by the gear-change speed parameter, unless the
// block gives M41 or M42 against it; until then only the speed block.
int16_t queue_spindle_speed_word(int32_t speed) {
  queue_spindle_speed_block(speed);
  return 0;
}
