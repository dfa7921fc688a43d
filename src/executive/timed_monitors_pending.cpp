// Stand-ins for the timed monitors until they are built.
#include "executive/timed_monitors.h"

// PENDING: the brake oil monitor (1 every pass, 0 from RESET).
void run_brake_oil_monitor(int16_t) {}
// PENDING: the spindle fan and the transmission oil pressure.
void run_spindle_fan_and_trans_oil(int16_t) {}
// PENDING: the latched brake-oil fault while parameter 291 is non-zero.
int16_t get_brake_oil_fault() { return 0; }
