// Placeholders of the lathe devices (subsystem 15) that RESET, the power-up
// and the zero return reach, until the lathe device issues build them.
#include "emulator/hw_hooks.h"
#include "executive/block_builders.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "interpreter/axis_targets.h"
#include "lathe/devices/device_services.h"
#include "lathe/devices/turret.h"

void prepare_tailstock_home() {
  // PENDING: the hydraulic tailstock's preparation before its home (the issue "Hydraulic and simple tailstock, ..."). Nothing yet: the
  // emulated tailstock needs none.
}

int16_t check_tailstock_drift(int16_t) {
  // PENDING: the hydraulic tailstock's drift supervision (the issue "Hydraulic and simple tailstock, ..."). Nothing yet: the emulated
  // tailstock does not drift.
  return 0;
}

void stop_tailstock_motion() {
  // PENDING: the tailstock's stop (the issue "Hydraulic and simple tailstock, ..."). Until then a hydraulic tailstock's move stops by
  // the queue being emptied, which RESET and the stops do.
}

void reset_lathe_device_state() {
  // PENDING: the lathe devices' words at RESET (the issue "Turret control and device hand-off, ..."). Nothing yet: no device sequence keeps
  // words across a RESET.
}

void reset_turret_sequence(int16_t) {
  // PENDING: the turret sequence of turret types 2 and 3 at RESET (the issue "Turret device sequences: ..."). Nothing yet: no
  // turret sequence runs.
}

void switch_servo_bar_outputs_off() {
  // PENDING: the servo bar feeder's output off with its tick (the issue "Bar feeders I: ..."). Until then output 38 goes off.
  write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 0);
}
