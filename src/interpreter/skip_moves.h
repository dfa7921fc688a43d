// Skip and probe moves as the zeroing checks see them: the positions where the
// skip signal was found. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int32_t skip_positions[10];  // per axis, machine units, where the skip signal was found

// Puts this area's RAM words back to their values at program start.
void reset_skip_move_words();
