// Placeholders of the bar feeder's macro variables: RAM cells that keep
// what is stored until the bar feeder keeps its own.
#include <cmath>

#include "executive/machine_parameters.h"
#include "lathe/devices/bar_feeder.h"

namespace {

constexpr int32_t bar_feeder_first = 3100, variable_count = 14;

int32_t bar_feeder_cells[variable_count];  // the scaled cells the sequences use

bool in_range(int32_t number, int32_t first) { return number >= first && number < first + variable_count; }

// The cell scale of a bar feeder number: lengths x 10000, the short
// feeder's stop positions x 100000, counts and times whole.
double bar_scale(int32_t number) {
  switch (number) {
    case 3103: case 3104: case 3106: case 3107: return 1.0;
    case 3111: case 3112: return bar_feeder_type() == 2 ? 100000.0 : 10000.0;
    default: return 10000.0;
  }
}

}  // namespace

float get_bar_feeder_variable(int32_t number) {
  // PENDING: the bar feeder's variable cells (the issue "Bar feeders II: variables #3100-#3113, the bar feeder pages and the status box"). Until then the RAM cell of the number.
  return in_range(number, bar_feeder_first) ? float(bar_feeder_cells[number - bar_feeder_first] / bar_scale(number))
                                            : 0.0f;
}

int16_t set_bar_feeder_variable(int32_t number, float value, int16_t) {
  // PENDING: the bar feeder's variable cells (the issue "Bar feeders II: variables #3100-#3113, the bar feeder pages and the status box"). Until then the RAM cell of the number.
  if (!in_range(number, bar_feeder_first)) return 0;
  const double scaled = double(value) * bar_scale(number);
  bar_feeder_cells[number - bar_feeder_first] = bar_scale(number) == 1.0 ? int32_t(scaled) : int32_t(std::lround(scaled));
  return 1;
}

int32_t get_bar_cell(int32_t number) {
  // PENDING: the bar feeder's battery-backed cells (the issue "Bar feeders II"). Until then the RAM cell.
  return in_range(number, bar_feeder_first) ? bar_feeder_cells[number - bar_feeder_first] : 0;
}

void set_bar_cell(int32_t number, int32_t value) {
  // PENDING: the bar feeder's battery-backed cells (the issue "Bar feeders II"). Until then the RAM cell.
  if (in_range(number, bar_feeder_first)) bar_feeder_cells[number - bar_feeder_first] = value;
}

void reset_device_variable_words() {
  for (int32_t& cell : bar_feeder_cells) cell = 0;
}
