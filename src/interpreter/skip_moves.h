// Skip and probe moves as the zeroing checks see them: the positions where the
// skip signal was found. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int32_t skip_positions[10];  // per axis, machine units, where the skip signal was found

// The skip and probe codes at interpretation time: each queues its sync
// marker and its measuring move.
void queue_skip_move();             // G31
void queue_diameter_probe();        // G35
void queue_probe_move(int16_t g);   // G36, G136
void queue_tool_length_probe();     // G37

// Puts this area's RAM words back to their values at program start.
void reset_skip_move_words();
