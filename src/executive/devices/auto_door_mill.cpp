// The MILL's door block (the lathe's form is in
// src/lathe/control/command_blocks.cpp) and its AUTO DOOR key (the lathe's
// in src/lathe/devices/auto_door.cpp). CNC thread.
#include "executive/devices/auto_door.h"
#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "interpreter/motion_queue.h"

namespace {

constexpr int16_t door_code = 80;  // the 'M' record of a door block

}  // namespace

int16_t queue_auto_door_block(int16_t direction, int16_t pallet) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].letter = 'M';
  motion_queue[slot].code = door_code;
  motion_queue[slot].radius = direction;
  motion_queue[slot].value = pallet;
  commit_motion_block();
  return 0;
}

void handle_auto_door_key() {
  if (current_key != KAUTODOOR || par<PAR_A_DOOR_OPEN_ERRTIME>() == 0 || !is_auto_door_idle()) return;
  if (read_input(INPUT_DOOR_SAFETY_SWITCH)) {
    auto_door_close_step = 1;
    auto_door_close_request = 1;
    auto_door_key_close = 1;
  } else {
    auto_door_open_request = 1;
  }
}
