// Axis unit conversion: axis units (0.0001 in or 0.001 mm for linear axes by
// DIMENSIONING, 0.001 degree for rotary axes) against motor counts, and a
// rounded hypotenuse. The scales are computed at power-up. CNC thread.
#pragma once
#include <cstdint>

extern int32_t axis_unit_scale[10];  // axis units per unit of RATIO, times the encoder scale factor; C 0

// |value| x RATIO / scale with the sign put back (0 when the scale is 0).
int32_t units_to_counts(int32_t value, int16_t axis);
// |counts| x scale / RATIO with the sign put back (0 when RATIO is 0).
int32_t counts_to_units(int32_t counts, int16_t axis);
// The same with the value in tenths of the axis unit.
int32_t tenth_units_to_counts(int32_t value, int16_t axis);
int32_t counts_to_tenth_units(int32_t counts, int16_t axis);
// Square root of a^2 + b^2 in extended precision, rounded by round_to_int.
int32_t hypot_int(int32_t a, int32_t b);
