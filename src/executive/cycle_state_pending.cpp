// Stand-in for the program cycle's run state until cycle start is built.
#include "executive/cycle_state.h"

// PENDING: set by cycle start and the program end as the cycle runs.
int16_t run_state;
// PENDING: set by every accepted CYCLE START, cleared when the cycle ends.
int16_t cycle_running;

void reset_cycle_state_words() {
  run_state = 0;
  cycle_running = 0;
}
