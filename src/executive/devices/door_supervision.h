// Door, spindle-load and tool-clamp supervision as the machine core sees
// them. CNC thread.
#pragma once
#include <cstdint>

extern int16_t door_hold_word;  // bit 1: a door hold may not end

void supervise_door();                       // with SAFETY CIRCUIT
int16_t get_cycle_door_state();              // door state for the cycle
void request_door_hold(int16_t door, int16_t busy);
void supervise_spindle_load(int16_t elapsed);
void supervise_tool_clamp(int16_t elapsed);

// Puts this area's RAM words back to their values at program start.
void reset_door_supervision_words();
