// Door hold and the door refusals: the feed hold while the door opens during
// a cycle, the refusal of key actions while the door stands open, and the door
// lock output. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t door_hold_active;  // non-zero while a door hold holds the program

// -1 when the open door refuses the action (its message was shown), 0 when the door allows it.
int16_t refuse_if_door_open();
// Ends a remembered door hold when the door allows it (the read-ahead calls it while one is pending).
void check_door_hold();

// Puts this area's RAM words back to their values at program start.
void reset_door_hold_words();
