// The serial on-line monitor and the hidden debug display mode.
#pragma once
#include <cstdint>

extern int16_t debug_display_mode;  // 25 in the hidden debug display mode
// Key of the serial on-line monitor, 0 when nothing waits.
int16_t poll_online_monitor();
