// Stand-in for the program cycle's run state until cycle start is built.
#include "executive/cycle_state.h"

// PENDING: set by cycle start and the program end as the cycle runs.
int16_t run_state;

void reset_cycle_state_words() {
  run_state = 0;
}
