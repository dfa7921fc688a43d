// The lathe devices' words of the program end and the supervision tick's
// remote tool release step (subsystem 15). CNC thread; nothing in
// battery-backed memory.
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

// The chuck pressure adjustment's four state words: no lathe code adjusts the
// pressure, so they only ever hold what this clears.
void clear_chuck_pressure_state() {
  for (auto& w : chuck_pressure_state) w = 0;
}

void reset_lathe_device_words() {
  for (auto& w : chuck_pressure_state) w = 0;
}

// --- the device ticks of the supervision tick ---

// The button's request starts the timed release: its states 1 to 3 and the
// output 24 pulse are stepped every tick by run_remote_tool_release.
void service_tool_release_timer() {
  if (remote_tool_release_request == 0 || tool_release_state != 0) return;
  remote_tool_release_request = 0;
  tool_release_requested = 1;
  tool_release_active = -1;
  tool_release_state = 1;
}
