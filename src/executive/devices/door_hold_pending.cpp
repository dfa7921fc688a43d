// Stand-ins for the door hold until its area is built.
#include "executive/devices/door_hold.h"

int16_t door_hold_active;

// PENDING: show the door message and return -1 while the door refuses the action.
int16_t refuse_if_door_open() { return 0; }

// PENDING: end the remembered door hold once the door is shut or the override allows it.
void check_door_hold() {}

void reset_door_hold_words() {
  door_hold_active = 0;
}
