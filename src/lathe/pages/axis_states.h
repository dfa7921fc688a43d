// The lathe's per-axis controller states: which axes the state pass of the
// lathe supervision looks at, the pass itself and the fault words it keeps.
// CNC thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

#include "config.h"

extern int16_t axis_controller_fault[config_axis_count];  // per axis: 1 while the controller reports it faulted
extern int16_t axis_fault_mark[config_axis_count];        // per axis: 255 once the controller reported it fault-free

// Bit a set for every axis 0..11 the state pass looks at: an axis in use
// (DISABLED clear), except axis 4 on a machine with a hydraulic or a simple
// tailstock, which drives the tailstock rather than an axis.
int32_t axis_state_pass_axes();
// Gives each axis of axis_state_pass_axes() its controller state: bit 14 of
// its status word to update_axis_fault_state. Run by the lathe supervision.
void update_axis_states();
// Puts this area's RAM words back to their values at program start.
void reset_axis_state_words();
