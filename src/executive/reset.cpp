// RESET's shared words (CNC thread): the jog states RESET and the start
// clear, the deferral flags and the tick of the last RESET. Each
// configuration links its own reset_control (reset_mill.cpp,
// src/lathe/control/lathe_reset.cpp).
#include "executive/reset.h"

#include "emulator/hw_hooks.h"
#include "executive/jog_selection.h"

int16_t device_sequence_flags;
int32_t last_reset_tick;
int16_t axis_jog_states[10];

int16_t clear_axis_jog_states() {
  sync_motion_board_hw();
  sync_second_motion_board_hw();
  for (int16_t& state : axis_jog_states) state = 0;
  stop_manual_motion();
  return 0;
}

void reset_reset_words() {
  device_sequence_flags = 0;
  last_reset_tick = 0;
  for (auto& s : axis_jog_states) s = 0;
}
