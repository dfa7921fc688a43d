// The status beacon: the events that drive its lamps. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t beacon_state;  // beacon state 0..13 that the lamps show; power-up clears it

// Beacon event: 0 reset, 1 resume, 2 single-block stop, 5 supervision pass, ...
void set_beacon_state(int16_t event);
// Start-up: the beacon words back to rest.
void reset_beacon();

// Puts this area's RAM words back to their values at program start.
void reset_beacon_words();
