// Position pages: the position overlay the main loop refreshes each pass and
// its two point sets.
#pragma once
#include <cstdint>

extern int32_t position_overlay_points[2][5];  // the overlay's two sets of 5 axis values, axis units

void update_position_overlay(int16_t mode);

// Puts this area's RAM words back to their values at program start.
void reset_position_page_words();
