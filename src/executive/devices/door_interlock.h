// Door-interlock permissions: from the door state, six permission words
// that say what may run while the door is open. Runs on the CNC thread.
#pragma once
#include <cstdint>

// The permission word of class 1 to 6 (non-zero: permitted); 0 for any other class.
int16_t get_interlock_permission(int16_t interlock_class);
void recompute_door_interlocks();      // power-up: door state and interlock permissions
void update_door_state(int16_t state);
int16_t get_door_state();               // 0 while the door is open without permission
