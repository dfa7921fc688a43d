// The axis stop of the tool changers, pallet changers and rotary tables:
// brings an axis that moves on its own to a controlled stop at its stopping
// distance. A subsystem-11 routine compiled into both configurations,
// because the rotary brakes of common code call it. CNC thread.
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "toolchanger/tool_changer.h"

void stop_axis_motion(int16_t axis) {
  if (axis < 0 || axis > 9) return;
  const int32_t v = axis_velocity_regs[axis][0].load(std::memory_order_relaxed);
  const int32_t s = v < 0 ? -1 : 1;
  const int32_t m = v < 0 ? -v : v;
  int32_t d;
  if (m > axis_slow_threshold[axis].load(std::memory_order_relaxed)) {
    // Long estimate: v^2 / (2 * deceleration) with 8 and 16 fraction bits, plus the lag.
    const int32_t a = int32_t((uint32_t(v) << 8) |
                              (uint32_t(axis_velocity_regs[axis][1].load(std::memory_order_relaxed)) >> 24));
    const int32_t dec = axis_deceleration_regs[axis][0].load(std::memory_order_relaxed);
    int32_t b = int32_t((uint32_t(dec) << 16) |
                        (uint32_t(axis_deceleration_regs[axis][1].load(std::memory_order_relaxed)) >> 16));
    if (b <= 0) b = 1;
    d = mul_div(a, a, b) / 2 + axis_lag_allowance[axis].load(std::memory_order_relaxed);
  } else {
    // Short estimate; a divisor left at 0 counts as 1.
    int32_t divisor = axis_slow_divisor[axis].load(std::memory_order_relaxed);
    if (divisor == 0) divisor = 1;
    d = m / divisor;
  }
  d *= s;
  const int32_t target = axis_position_regs[axis][1].load(std::memory_order_relaxed) + d;
  axis_command_position[axis].store(target, std::memory_order_relaxed);
  axis_position_regs[axis][2].store(target, std::memory_order_relaxed);
  axis_command_word[axis].store(14);
}
