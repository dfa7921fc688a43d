// The feed of interpolated moves as the parser sees it: the check of an F
// word against the maximum feed. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t FEED_NONE = -320;         // NO FEED RATE
inline constexpr int16_t FEED_ABOVE_MAXIMUM = -309;  // EXCEEDED MAX FEEDRATE

// result, or -320 for F <= 0, or -309 for F (times S in G95) above the maximum
// feed; in G93 only the first test applies.
int16_t check_feed_word(int16_t result);
