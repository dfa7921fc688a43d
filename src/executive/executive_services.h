// Executive services the main loop calls each pass that no area has built
// yet: the machine keys and the door-interlock recompute (the conveyor
// timer is the conveyor area's). Each area
// gets its own header as it is built; until then the declarations live here
// with placeholder bodies.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t feed_hold_flag;  // non-zero while feed hold is on

// --- supervision and devices ---
#include "executive/devices/chip_conveyor.h"  // restart_conveyor_timer

// Puts this area's RAM words back to their values at program start.
void reset_executive_service_words();
