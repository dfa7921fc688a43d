// Automatic door: the door open and close sequences and the AUTO DOOR key.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

// Acts on current_key (the AUTO DOOR key).
void handle_auto_door_key();
void run_auto_door(int16_t request);
