// The LATHE's reading of axis positions for its pages and screens: X and Z
// in tenths of the unit, X on the diameter. LATHE; CNC thread.
#pragma once
#include <cstdint>

// The LATHE form of get_axis_display_position: the actual position by the
// lathe's counts_to_units (X and Z ten times finer than the display unit),
// system 2 (machine) with no offset, every system but 0 through
// scale_for_diameter, the simulated X and Z divided by 10; callers of the
// machine system divide X and Z by 10. A placeholder (pages_pending.cpp)
// widens the common position (axis units) until the lathe page variants
// give it.
int32_t get_lathe_axis_display_position(int16_t simulated, int16_t system, int16_t axis);
