// The axis stop in both configurations: the stopping point from the short and
// the long estimate with its sign, the guards for a deceleration or a slow
// divisor of 0, and the A index's stop of the rotary brakes that calls it.
#include <gtest/gtest.h>

#include <cstdint>

#include "executive/controller_registers.h"
#include "executive/devices/rotary_brakes.h"
#include "machine_fixture.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t AXIS = 3;

struct AxisStop : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    for (auto& r : axis_velocity_regs[AXIS]) r.store(0);
    for (auto& r : axis_deceleration_regs[AXIS]) r.store(0);
    axis_slow_threshold[AXIS].store(0);
    axis_slow_divisor[AXIS].store(0);
    axis_lag_allowance[AXIS].store(0);
    axis_command_word[AXIS].store(0);
    for (auto& r : axis_position_regs[AXIS]) r.store(1000);
    axis_command_position[AXIS].store(1000);
  }
  void TearDown() override {
    for (auto& r : axis_velocity_regs[AXIS]) r.store(0);
    for (auto& r : axis_deceleration_regs[AXIS]) r.store(0);
    axis_slow_threshold[AXIS].store(0);
    axis_slow_divisor[AXIS].store(0);
    axis_lag_allowance[AXIS].store(0);
  }
};

TEST_F(AxisStop, StopsAtTheEstimatedDistance) {
  struct row {
    const char* name;
    int32_t velocity, velocity_fraction, deceleration, deceleration_fraction, threshold, divisor, lag;
    int32_t target;
  } rows[] = {
      // Short estimate: velocity / divisor.
      {"at rest, threshold 0: holds the position", 0, 0, 5, 0, 0, 4, 0, 1000},
      {"slow, forward", 40, 0, 5, 0, 100, 4, 0, 1010},
      {"slow, backward", -40, 0, 5, 0, 100, 4, 0, 990},
      {"slow divisor 0 counts as 1", 40, 0, 5, 0, 100, 0, 0, 1040},
      // Long estimate: v^2 / (2 dec) plus the lag, with the fractions.
      {"fast, forward", 100, 0, 2, 0, 10, 4, 7, 1000 + 2500 + 7},
      {"fast, backward stops as far behind", -100, 0, 2, 0, 10, 4, 7, 1000 - 2507},
      {"half a count per cycle more", 100, int32_t(0x80000000u), 2, 0, 10, 4, 0, 1000 + 2525},
      {"deceleration 1.5", 30, 0, 1, int32_t(0x80000000u), 10, 4, 0, 1000 + 300},
      {"deceleration 0 is taken as the smallest", 1, 0, 0, 0, 0, 4, 0, 1000 + 32768},
      {"deceleration negative after the shift", 1, 0, 0x8000, 0, 0, 4, 0, 1000 + 32768},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    SetUp();
    axis_velocity_regs[AXIS][0].store(c.velocity);
    axis_velocity_regs[AXIS][1].store(c.velocity_fraction);
    axis_deceleration_regs[AXIS][0].store(c.deceleration);
    axis_deceleration_regs[AXIS][1].store(c.deceleration_fraction);
    axis_slow_threshold[AXIS].store(c.threshold);
    axis_slow_divisor[AXIS].store(c.divisor);
    axis_lag_allowance[AXIS].store(c.lag);
    stop_axis_motion(AXIS);
    EXPECT_EQ(axis_command_position[AXIS].load(), c.target);
    EXPECT_EQ(axis_position_regs[AXIS][2].load(), c.target);
    EXPECT_EQ(axis_command_word[AXIS].load(), 14);
  }
}

// The A index released during its move stops the table through the axis stop (MILL and LATHE).
TEST_F(AxisStop, RotaryIndexStopUsesIt) {
  axis_velocity_regs[AXIS][0].store(-40);
  axis_slow_threshold[AXIS].store(100);
  axis_slow_divisor[AXIS].store(2);
  a_axis_index_step = 6;
  step_a_axis_index();
  EXPECT_EQ(axis_command_word[AXIS].load(), 14);
  EXPECT_EQ(axis_command_position[AXIS].load(), 980);
  EXPECT_EQ(axis_position_regs[AXIS][2].load(), 980);
}

}  // namespace
