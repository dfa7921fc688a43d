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

void reset_lathe_device_state() {
  // PENDING: the lathe devices' words at RESET (the issue "Turret control and device hand-off, ..."). Nothing yet: no device sequence keeps
  // words across a RESET.
}

