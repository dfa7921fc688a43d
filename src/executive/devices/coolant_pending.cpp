// Stand-ins for the coolant area until it is built.
#include "executive/devices/coolant.h"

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
