// Placeholders of the parts loader's macro variables:
// RAM cells that keep what is stored until the devices keep their own.
#include <cmath>

#include "executive/machine_parameters.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/parts_loader.h"

namespace {

constexpr int32_t parts_loader_first = 3200, variable_count = 14;

float parts_loader_cells[variable_count];

bool in_range(int32_t number, int32_t first) { return number >= first && number < first + variable_count; }

}  // namespace

float get_parts_loader_variable(int32_t number) {
  // PENDING: the parts loader's variable cells (the issue "Parts loader: codes G159-G161 and M164, variables
  // #3200-#3213, door interlock, background sequence, loader axes, gripper rotator and the loader page"). Until
  // then the RAM cell of the number.
  return in_range(number, parts_loader_first) ? parts_loader_cells[number - parts_loader_first] : 0.0f;
}

int16_t set_parts_loader_variable(int32_t number, float value, int16_t) {
  // PENDING: the parts loader's variable cells (the issue "Parts loader: codes G159-G161 and M164, variables
  // #3200-#3213, door interlock, background sequence, loader axes, gripper rotator and the loader page"). Until
  // then the RAM cell of the number.
  if (!in_range(number, parts_loader_first)) return 0;
  parts_loader_cells[number - parts_loader_first] = value;
  return 1;
}

void reset_device_variable_words() {
  for (float& cell : parts_loader_cells) cell = 0.0f;
}
