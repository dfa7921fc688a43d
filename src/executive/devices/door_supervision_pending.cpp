// Stand-ins for the door, spindle-load and tool-clamp supervision until built.
#include "executive/devices/door_supervision.h"

int16_t door_hold_word;

// PENDING: door supervision with the safety circuit.
void supervise_door() {}
// PENDING: door state from input 9 and the door sequence.
int16_t get_cycle_door_state() { return 0; }
// PENDING: hold the program while the door is open and the machine busy.
void request_door_hold(int16_t, int16_t) {}
// PENDING: spindle load against the tool limit.
void supervise_spindle_load(int16_t) {}
// PENDING: the tool clamp while Z is at its tool-change position.
void supervise_tool_clamp(int16_t) {}

void reset_door_supervision_words() {
  door_hold_word = 0;
}
