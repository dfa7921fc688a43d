// Stand-in for the automatic door until its area is built.
#include "executive/devices/auto_door.h"

// PENDING: the AUTO DOOR key starts opening or closing the door.
void handle_auto_door_key() {}
// PENDING: the automatic door step.
void run_auto_door(int16_t) {}
