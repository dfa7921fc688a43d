// Stand-in for the motion queue until the interpreter's queue is built.
#include "interpreter/motion_queue.h"

#include <cstring>

// PENDING: the queue commit fills the blocks and advances the write index.
motion_block_rec motion_queue[motion_queue_slots];
int16_t motion_queue_write_index;

void reset_motion_queue_words() {
  std::memset(motion_queue, 0, sizeof motion_queue);
  motion_queue_write_index = 0;
}
