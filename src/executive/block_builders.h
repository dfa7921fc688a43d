// Machine-function block builders: internal blocks queued behind the
// program's own blocks. CNC thread.
#pragma once
#include <cstdint>

extern int16_t special_block_slot;  // queue slot of the last special block

// Queues an H word homing the axes of mask (X 1, Y 2, Z 4, A 8, B 16, U 64, V 128, W 256, T 512).
void queue_home_axes_block(int32_t mask);
// Queues a dwell of ms milliseconds; 0, or 324 when out of range.
int16_t queue_dwell_block(int32_t ms);
// Queues the alarm or stop record -code at the write index and stops the read-ahead behind it.
void queue_special_block(int16_t code);
// Queues the internal synchronisation command when one is pending; 0.
int16_t flush_pending_sync_block();
// Queues the internal command that shifts the controller's position of axis by counts.
void queue_axis_offset_block(int16_t axis, int32_t counts);
// Queues a 'B' block (code 100) moving auxiliary axis to target with its word kind and feed; commits.
void queue_axis_move_block(int32_t target, int16_t kind, int16_t axis, int32_t feed);

// Puts this area's RAM words back to their values at program start.
void reset_block_builder_words();
