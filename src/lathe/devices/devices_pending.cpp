// Placeholders of the lathe devices and parts loader (subsystem 15): the
// presetter arm, door, bar feeders and tailstock.
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/device_ticks.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/spindle_io.h"
#include "executive/spindle.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "lathe/control/command_blocks.h"
#include "lathe/devices/turret.h"

// --- the devices of the M codes ---

int16_t chuck_pressure_state[4];

void clear_chuck_pressure_state() {
  // PENDING: the chuck pressure adjustment's state (the chuck pressure steps of the chuck issue). Clears the four
  // words nothing sets yet.
  for (auto& w : chuck_pressure_state) w = 0;
}

void reset_lathe_device_words() {
  for (auto& w : chuck_pressure_state) w = 0;
}

// --- the device ticks of the supervision tick ---

void service_tool_release_timer() {
  // PENDING: the timed outputs of the remote tool release (the remote tool release timer's issue, not filed yet). Until then the turret's release pulse (run_remote_tool_release) takes the button's request.
  if (remote_tool_release_request == 0 || tool_release_state != 0) return;
  remote_tool_release_request = 0;
  tool_release_requested = 1;
  tool_release_active = -1;
  tool_release_state = 1;
}
