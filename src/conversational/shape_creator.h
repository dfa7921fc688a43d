// The shape creator of the conversational screens, as the program operations
// see it. CNC thread.
#pragma once
#include <cstdint>

extern int16_t shape_creator_open;  // non-zero while the current program belongs to the shape creator

// Puts this area's RAM words back to their values at program start.
void reset_shape_creator_words();
