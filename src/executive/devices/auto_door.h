// Automatic door: the door open and close sequences and the AUTO DOOR key.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

// Acts on current_key (the AUTO DOOR key).
void handle_auto_door_key();
void run_auto_door(int16_t request);

extern int16_t auto_door_open_request;  // 1 asks the automatic door to open (program stop, M30)
// Queues the 'M' block with code 80 that carries the direction (+1 open, -1 close) and the value.
void queue_auto_door_block(int16_t direction, int32_t value);
// Run-time code 80: the automatic door's step for the block at the read index.
void run_auto_door_step();

// Puts this area's RAM words back to their values at program start.
void reset_auto_door_words();
