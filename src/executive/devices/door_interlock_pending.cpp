// Stand-in for the door-interlock permissions until their area is built.
#include "executive/devices/door_interlock.h"

// PENDING: the word that update_interlock_permission computed for the class.
int16_t get_interlock_permission(int16_t c) { return c >= 1 && c <= 6 ? -1 : 0; }
// PENDING: recompute the door state and the permissions.
void recompute_door_interlocks() {}
// PENDING: follow the door state without the safety circuit.
void update_door_state(int16_t) {}
// PENDING: the door state from the door switch and the permissions; non-zero closed or permitted.
int16_t get_door_state() { return -1; }
