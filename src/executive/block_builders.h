// Machine-function block builders: internal blocks queued behind the
// program's own blocks. CNC thread.
#pragma once
#include <cstdint>

extern int16_t special_block_slot;  // queue slot of the last special block

// Queues an H word homing the axes of mask (X 1, Y 2, Z 4, A 8, B 16, U 64, V 128, W 256, T 512).
void queue_home_axes_block(int32_t mask);
// Queues a dwell of ms milliseconds; 0, or 324 when out of range.
int16_t queue_dwell_block(int32_t ms);

// Puts this area's RAM words back to their values at program start.
void reset_block_builder_words();
