// Timed monitors: brake oil, spindle fan and transmission oil. CNC thread.
#pragma once
#include <cstdint>

extern int16_t brake_oil_fault;        // 1 while the A-axis brake-oil fault is latched

void run_brake_oil_monitor(int16_t mode);
void run_spindle_fan_and_trans_oil(int16_t elapsed);
int16_t get_brake_oil_fault();         // the brake-oil fault flag while parameter 291 is non-zero, else 0

// Puts this area's RAM words back to their values at program start.
void reset_timed_monitor_words();
