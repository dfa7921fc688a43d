// Axis unit conversion (CNC thread). All four conversions take the sign off,
// multiply and divide through mul_div (64-bit product, quotient truncated
// towards zero, 0 for a divisor of 0) and put the sign back, so -v converts to
// exactly the negation of v.
#include "executive/axis_conversion.h"

#include <cmath>

#include "emulator/hw_hooks.h"
#include "executive/machine_parameters.h"
#include "screen/format.h"

int32_t axis_unit_scale[10];

static int32_t ratio_of(int16_t axis) { return get_axis_parameter(KIND_RATIO, axis); }
static bool axis_ok(int16_t axis) { return axis >= 0 && axis < 10; }

// a x b / c of |value| with the sign of value.
static int32_t signed_mul_div(int32_t value, int32_t b, int32_t c) {
  if (value < 0) return -mul_div(-value, b, c);
  return mul_div(value, b, c);
}

int32_t units_to_counts(int32_t value, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(value, ratio_of(axis), axis_unit_scale[axis]);
}

int32_t counts_to_units(int32_t counts, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(counts, axis_unit_scale[axis], ratio_of(axis));
}

int32_t tenth_units_to_counts(int32_t value, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(value, ratio_of(axis), axis_unit_scale[axis] * 10);
}

int32_t counts_to_tenth_units(int32_t counts, int16_t axis) {
  if (!axis_ok(axis)) return 0;
  return signed_mul_div(counts, axis_unit_scale[axis] * 10, ratio_of(axis));
}

int32_t hypot_int(int32_t a, int32_t b) {
  long double x = a, y = b;
  return round_to_int(double(std::sqrt(x * x + y * y)));
}
