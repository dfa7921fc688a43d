// The lathe's axis state pass: twelve axes, none substituted (the tailstock
// axis 4 is left out on a tailstock machine), each axis's controller fault
// kept from bit 14 of its status word. CNC thread.
#include "lathe/pages/axis_states.h"

#include "config.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"

int16_t axis_controller_fault[config_axis_count];
int16_t axis_fault_mark[config_axis_count];

namespace {
constexpr int16_t tailstock_axis = 4;
constexpr int16_t axis_state_bit = 14;  // of the axis's status word: the fault-free flag passed on
}  // namespace

int32_t axis_state_pass_axes() {
  const bool tailstock = (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0 ||
                         (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) != 0;
  int32_t axes = 0;
  for (int16_t a = 0; a < config_axis_count; ++a) {
    if (axis_disabled(a)) continue;
    if (a == tailstock_axis && tailstock) continue;
    axes |= int32_t(1) << a;
  }
  return axes;
}

void update_axis_states() {
  const int32_t axes = axis_state_pass_axes();
  for (int16_t a = 0; a < config_axis_count; ++a)
    if (axes & (int32_t(1) << a)) update_axis_fault_state(a, read_axis_status_bit(a, axis_state_bit));
}

void update_axis_fault_state(int16_t axis, int16_t flag) {
  if (axis < 0 || axis >= config_axis_count) return;
  if (flag) {
    axis_controller_fault[axis] = 0;
    axis_fault_mark[axis] = 255;
  } else {
    axis_controller_fault[axis] = 1;
  }
}

void reset_axis_state_words() {
  for (auto& w : axis_controller_fault) w = 0;
  for (auto& w : axis_fault_mark) w = 0;
}
