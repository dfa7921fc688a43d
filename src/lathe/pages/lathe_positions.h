// The LATHE's reading of axis positions for its pages and screens: X and Z
// in tenths of the unit, X on the diameter. LATHE; CNC thread.
#pragma once
#include <cstdint>

// The LATHE form of get_axis_display_position (systems POS_OPERATOR ..
// POS_DIST_TO_OVERLAY): X and Z in tenths of the display unit, other axes in
// axis units; X on a DIAMETER PRG axis doubled in every system (OPERATOR
// before its offset is added); WORK leaves out the finish-allowance shift of
// a profile cycle. Simulated non-zero takes the GRAPHICS tool position, and
// the simulated X and Z come back in axis units. Callers that want the axis
// unit divide X and Z by 10.
int32_t get_lathe_axis_display_position(int16_t simulated, int16_t system, int16_t axis);
