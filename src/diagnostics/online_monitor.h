// The serial on-line monitor and the hidden debug display mode.
#pragma once
#include <cstdint>

inline constexpr int16_t DEBUG_DISPLAY_MODE_ON = 25;  // debug_display_mode value of the hidden debug display mode

inline constexpr int16_t online_monitor_active = 7;  // online_monitor_state once the unlock sequence is complete

extern int16_t online_monitor_state;  // characters of the monitor's unlock sequence received, 7 while active
extern int16_t debug_display_mode;  // DEBUG_DISPLAY_MODE_ON in the hidden debug display mode, else 0
// Key of the serial on-line monitor, 0 when nothing waits.
int16_t poll_online_monitor();

// Puts this area's RAM words back to their values at program start.
void reset_online_monitor_words();
