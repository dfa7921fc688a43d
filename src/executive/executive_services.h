// The feed-hold word that the status line, the pages and the monitor read
// (the hold itself belongs to the cycle-start area, which owns the word), and
// the conveyor timer of the supervision devices.
#pragma once
#include <cstdint>

// --- state ---
extern int16_t feed_hold_flag;  // non-zero while feed hold is on

// --- supervision and devices ---
#include "executive/devices/chip_conveyor.h"  // restart_conveyor_timer

