// Placeholders of the lathe devices and parts loader (subsystem 15): the
// presetter arm, door, bar feeders, tailstock and the parts loader.
#include "lathe/devices/bar_feeder.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "lathe/control/command_blocks.h"
#include "lathe/devices/turret.h"

void track_cutoff_subprogram(int16_t) {
  // PENDING: the bar feeder's cutoff subprogram (the issue "Bar feeders I: G105 control, servo bar feeder sequences
  // and the short bar feeder"). No G105 runs yet, so no call is a G105's cutoff subprogram: nothing to follow.
}

// --- the devices of the M codes ---

int16_t bar_feeder_move_flag;

void reset_lathe_device_words() {
  bar_feeder_move_flag = 0;
}

void queue_servo_bar_unclamp() {
  // PENDING: the servo bar feeder's unclamp step of M11 (the issue "Bar feeders I: G105 control, servo bar feeder
  // sequences and the short bar feeder"). Nothing yet: no bar feeder runs.
}

void queue_tailstock_move(int32_t) {
  // PENDING: the hydraulic tailstock's move (the issue "Hydraulic and simple tailstock, and the tailstock settings
  // window"). Nothing yet: the emulated tailstock does not move.
}

void derive_tailstock_positions() {
  // PENDING: the hydraulic tailstock's position values in motor counts (the issue "Hydraulic and simple tailstock,
  // and the tailstock settings window"). Nothing yet: no tailstock move reads them.
}

void queue_loader_rotate_block(int32_t) {
  // PENDING: the parts loader's rotation of M164 (the issue "Parts loader: codes G159-G161 and M164, variables #3200-#3213, door interlock, background sequence, loader axes, gripper rotator and the loader page"). Nothing yet: no parts loader runs.
}

// --- run-time steps of the executor ---

void run_simple_tailstock_step(int16_t) {
  // PENDING: the simple tailstock's advance and retract steps (the issue "Hydraulic and simple tailstock, and the
  // tailstock settings page"). Nothing yet: the emulated lathe has no simple tailstock.
}

void run_parts_loader_step(int16_t) {
  // PENDING: the parts loader's run-time steps of devices 159-162 (the issue "Parts loader: codes G159-G161 and M164, variables #3200-#3213, door interlock, background sequence, loader axes, gripper rotator and the loader page"). Nothing yet: no parts loader runs.
}

void run_bar_feeder_step() {
  // PENDING: the bar feeder's run-time step of letter 'b' (the issue "Bar feeders I: G105 control, servo bar feeder
  // sequences and the short bar feeder"). Nothing yet: no bar feeder sequence runs.
}
