// The lathe's per-axis controller states: which axes the state pass of the
// lathe supervision looks at, and the pass itself. CNC thread.
#pragma once
#include <cstdint>

// Bit a set for every axis 0..11 the state pass looks at: an axis in use
// (DISABLED clear), except axis 4 on a machine with a hydraulic or a simple
// tailstock, which drives the tailstock rather than an axis.
int32_t axis_state_pass_axes();
// Gives each axis of axis_state_pass_axes() its controller state: bit 14 of
// its status word to update_axis_fault_state.
void update_axis_states();
