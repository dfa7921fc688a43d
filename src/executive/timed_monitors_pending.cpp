// Stand-ins for the timed monitors until they are built.
#include "executive/timed_monitors.h"

#include "executive/machine_parameters.h"

// PENDING: run_brake_oil_monitor latches it after LOW BRAKE OIL TIME and clears it when the oil is back.
int16_t brake_oil_fault;

// PENDING: the brake oil monitor (1 every pass, 0 from RESET).
void run_brake_oil_monitor(int16_t) {}
// PENDING: the spindle fan and the transmission oil pressure.
void run_spindle_fan_and_trans_oil(int16_t) {}

int16_t get_brake_oil_fault() { return par<PAR_LOW_BRAKE_OIL_TIME>() != 0 ? brake_oil_fault : 0; }

void reset_timed_monitor_words() {
  brake_oil_fault = 0;
}
