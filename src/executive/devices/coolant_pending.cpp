// Stand-ins for the coolant area until it is built.
#include "executive/devices/coolant.h"

#include "executive/block_builders.h"

int16_t tsc_step;
int32_t manual_tsc_state;
int16_t tsc_request;
int32_t tsc_spindle_speed_limit = -1;

// PENDING: low-pressure and precharge supervision of the through-spindle coolant.
void monitor_tsc() {}

void reset_coolant_words() {
  tsc_step = 0;
  manual_tsc_state = 0;
  tsc_request = 0;
  tsc_spindle_speed_limit = -1;
}

// PENDING: the pre-charge, pump and purge output steps of each type; until then one
// recognisable step block (code 88) with the type and state.
void queue_through_spindle_coolant(int16_t type, int16_t state) {
  if (type > 4) return;
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  queue_tsc_step_block(type, state);
}
// PENDING: switch the through-spindle coolant outputs of the step (alarm 363 while locked off).
void execute_tsc_step() {}
