// The serial on-line monitor and the hidden debug display mode.
#pragma once
#include <cstdint>

inline constexpr int16_t DEBUG_DISPLAY_MODE_ON = 25;  // debug_display_mode value of the hidden debug display mode

extern int16_t debug_display_mode;  // DEBUG_DISPLAY_MODE_ON in the hidden debug display mode, else 0
// Key of the serial on-line monitor, 0 when nothing waits.
int16_t poll_online_monitor();

// Puts this area's RAM words back to their values at program start.
void reset_online_monitor_words();
