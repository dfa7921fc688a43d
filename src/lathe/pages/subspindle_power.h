// The secondary spindle's power estimate of the lathe (LATHE; CNC thread).
#pragma once

// kW: the main spindle's estimate taken with the sub-spindle's parameters
// (MAX SUBSPINDLE RPM or MAX SS RPM LOW GEAR, the sub-spindle axis's MAX
// SPEED and kind 13, PEAK SUB SP. PWR-KW), its drive's load reading and its
// measured speed. Nothing shows it: the status box that would is not part
// of the lathe's screens.
float get_subspindle_power_kw();
