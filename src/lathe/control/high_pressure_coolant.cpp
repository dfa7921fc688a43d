// The lathe's high-pressure coolant words (CNC thread).
#include "lathe/control/high_pressure_coolant.h"

int16_t hpc_on;
int16_t hpc_state;

void reset_high_pressure_coolant_words() {
  hpc_on = 0;
  hpc_state = 0;
}
