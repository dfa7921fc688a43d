// Stand-in for the automatic door until its area is built.
#include "executive/devices/auto_door.h"

#include "interpreter/motion_queue.h"

// PENDING: the AUTO DOOR key starts opening or closing the door.
void handle_auto_door_key() {}
// PENDING: the automatic door step.
void run_auto_door(int16_t) {}

int16_t auto_door_open_request;

// PENDING: the door builder of the automatic door area; its record is built already.
void queue_auto_door_block(int16_t direction, int32_t value) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].letter = 'M';
  motion_queue[slot].code = 80;
  motion_queue[slot].radius = direction;
  motion_queue[slot].value = value;
  commit_motion_block();
}
// PENDING: open or close the door as the block's direction asks and wait for its switch.
void run_auto_door_step() {}

void reset_auto_door_words() {
  auto_door_open_request = 0;
}
