// Internal records that the machine functions queue behind the program's own
// (CNC thread): the alarm and stop record and the axis offset command.
#include "executive/block_builders.h"

#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"

inline constexpr int16_t axis_offset_command = 172;

void queue_special_block(int16_t code) {
  int16_t slot = motion_queue_write_index.load();
  clear_motion_block(slot);
  motion_queue[slot].code = int16_t(-code);
  special_block_slot = slot;
  commit_motion_block();
  read_ahead_running = 0;
}

void queue_axis_offset_block(int16_t axis, int32_t counts) {
  int16_t slot = motion_queue_write_index.load();
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'T';
  r.code = axis_offset_command;
  r.value = axis;
  r.target[axis] = counts;
  commit_motion_block();
}
