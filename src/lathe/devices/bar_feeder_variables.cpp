// The bar feeder's variables #3100-#3113 (CNC thread): fourteen int32 cells
// in battery-backed memory (bbu::bar_feeder_variables), one set for both
// feeder types, read and written by programs and the variable transfer
// through the lathe macro variables, by the bar feeder pages and by the feed
// sequences. Lengths are held in 0.0001 in whatever the unit setting, the
// short feeder's stop positions in 0.00001 in, counts and times whole.
#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/bbu_layout.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "lathe/devices/bar_feeder.h"

namespace {

// The cell of each number, #3100 first: the stored order is #3102, #3100,
// #3101, #3109, #3104, #3103, #3105, #3107, #3106, #3108, #3110-#3113.
constexpr int16_t cell_of_number[14] = {1, 2, 0, 5, 4, 6, 8, 7, 9, 3, 10, 11, 12, 13};

bool in_range(int32_t number) { return number >= BAR_FEEDER_VAR_FIRST && number <= BAR_FEEDER_VAR_LAST; }

int32_t* cell(int32_t number) {
  return bbu_array<int32_t>(bbu::bar_feeder_variables) + cell_of_number[number - BAR_FEEDER_VAR_FIRST];
}

// The cell scale of a number: counts and times whole, the short feeder's X
// and Z stop positions x 100000, every other length x 10000.
double scale_of(int32_t number) {
  switch (number) {
    case 3103: case 3104: case 3106: case 3107: return 1.0;
    case 3111: case 3112: return bar_feeder_type() == 2 ? 100000.0 : 10000.0;
    default: return 10000.0;
  }
}

// value x scale toward zero; false when that does not fit the 32-bit cell
// (a vacant or huge value), so nothing is stored. A float holds 0.7 as
// 0.69999999: the product is first moved away from zero by the float's own
// precision (2^-23 of it), so a typed length keeps its last digit while a
// count still drops its fraction (3.7 stays 3).
bool scaled_value(int32_t number, float value, int32_t* out) {
  const double product = double(value) * scale_of(number);
  const double scaled = std::trunc(product + product * 0x1p-23);
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return false;
  *out = int32_t(scaled);
  return true;
}

}  // namespace

int32_t get_bar_cell(int32_t number) { return in_range(number) ? *cell(number) : 0; }

void set_bar_cell(int32_t number, int32_t value) {
  if (in_range(number)) *cell(number) = value;
}

float get_bar_feeder_variable(int32_t number) {
  if (!in_range(number)) return 0.0f;
  return float(double(*cell(number)) / scale_of(number));
}

int16_t set_bar_feeder_variable(int32_t number, float value, int16_t from_transfer) {
  return bar_feeder_type() == 2 ? set_short_bar_variable(number, value)
                                : set_servo_bar_variable(number, value, from_transfer);
}

int16_t set_servo_bar_variable(int32_t number, float value, int16_t from_transfer) {
  if (!in_range(number)) return 1;
  // The current bar length and the two switch positions are the feeder's own
  // measurements: a program may not set them, a received variable file may.
  if ((number == 3110 || number == 3111 || number == 3112) && from_transfer == 0) {
    queue_special_block(ALARM_ILLEGAL_ASSIGNMENT_USE);
    return 1;
  }
  int32_t scaled;
  if (!scaled_value(number, value, &scaled)) return -1;  // sound form: an unfit value is not stored
  *cell(number) = scaled;
  return 1;
}

int16_t set_short_bar_variable(int32_t number, float value) {
  if (!in_range(number) || number == 3101 || number == 3113) return 0;
  int32_t scaled;
  if (!scaled_value(number, value, &scaled)) return -1;  // sound form: an unfit value is not stored
  *cell(number) = scaled;
  return 1;
}
