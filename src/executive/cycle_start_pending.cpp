// Stand-in for cycle start until its area is built.
#include "executive/cycle_start.h"

// PENDING: the machine keys toggle it; CYCLE START turns 1 into 0.
int16_t single_block_switch;

void reset_cycle_start_words() {
  single_block_switch = 0;
}
