// Timed monitors: conditions integrated over time before they act. The
// A-axis brake-oil low signal must persist for LOW BRAKE OIL TIME seconds; the
// fault shows on the beacon while the machine works and becomes alarm 643 once
// it is idle. The spindle fan (output 7) runs while the machine is active and
// SPIN. FAN OFF DELAY ticks after; while it runs a low transmission-oil
// pressure for 3000 ticks is alarm 179. CNC thread.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t brake_oil_fault;        // 1 while the A-axis brake-oil fault is latched
extern int32_t brake_oil_count;        // 0 .. limit + 50, up while the oil is low, down while it is not
extern int16_t brake_oil_beacon_told;  // 1 once the beacon was given event 13
extern int32_t fan_accumulator;        // idle ticks while idle, low-pressure ticks while active

// The brake-oil monitor: 1 every pass, 0 from RESET (clears the count first).
void run_brake_oil_monitor(int16_t mode);
// The spindle fan and the transmission oil; ticks since the previous pass.
void run_spindle_fan_and_trans_oil(int16_t elapsed);
// The brake-oil fault flag while LOW BRAKE OIL TIME is non-zero, else 0.
int16_t get_brake_oil_fault();

// Puts this area's RAM words back to their values at program start.
void reset_timed_monitor_words();
