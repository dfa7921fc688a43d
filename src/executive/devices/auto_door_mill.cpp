// The MILL's door block (the lathe's form is in
// src/lathe/control/command_blocks.cpp). CNC thread.
#include "executive/devices/auto_door.h"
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
