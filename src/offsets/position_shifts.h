// Position shifts of the axes and the common work offset entry as the
// periodic service clears them. CNC thread.
#pragma once
#include <cstdint>

extern int32_t position_shift[2][5];   // the two position-shift values of X..B
void clear_common_work_offset(int16_t axis);  // the common work offset entry and its copy := 0

// Puts this area's RAM words back to their values at program start.
void reset_position_shift_words();
