// Smoothness levels, the corner rounding limit and its counts, and G187's words.
#include <gtest/gtest.h>

#include "executive/devices/smoothness.h"
#include "executive/fault_alarm.h"
#include "machine_fixture.h"

namespace {

struct Smoothness : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    for (int16_t axis = 0; axis < 3; ++axis) axis_par(KIND_RATIO, axis, 100000);  // 10 counts per 0.0001 in
    for (int16_t axis = 3; axis < parameter_axis_count; ++axis) axis_par(KIND_SWITCHES, axis, SW_DISABLED);
    parameter(749, 11), parameter(750, 12), parameter(751, 13);  // rough
    parameter(302, 21), parameter(303, 22), parameter(314, 23);  // medium
    parameter(752, 31), parameter(753, 32), parameter(754, 33);  // finish
  }
};

TEST_F(Smoothness, LevelsScaleAndLimitTheRounding) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE has no per-level sets, scaling or limit (tests/lathe/modes_overrides_test_lathe.cpp)";
  struct {
    int16_t level;
    int32_t rounding, metric, exact_stop;
    int32_t counts;
    int32_t acceleration;
  } rows[] = {
      {1, 1000, 0, 0, 25000, 11},   // x 4 = 4000, limited to 2500 (0.25 in): 25000 counts
      {2, 1000, 0, 0, 10000, 21},
      {3, 3, 0, 0, 0, 31},          // x 0.25 truncates to 0
      {3, 3, 0, 40, 40, 31},        // then the exact-stop minimum
      {1, 2000, 1, 0, 25000, 11},   // metric: 8000 limited to 6350 (0.25 in)
  };
  for (const auto& r : rows) {
    set_setting(SETTING_DIMENSIONING, r.metric);
    for (int16_t axis = 0; axis < 3; ++axis) axis_par(KIND_EXACT_STOP_DIST, axis, r.exact_stop);
    set_smoothness(r.level, r.rounding);
    EXPECT_EQ(corner_rounding_counts, r.counts) << r.level << " " << r.rounding;
    EXPECT_EQ(corner_rounding_counts_sq, r.counts * r.counts);
    EXPECT_EQ(feed_acceleration, r.acceleration);
    EXPECT_EQ(get_smoothness(), r.level);
    EXPECT_EQ(get_corner_rounding(), r.rounding);
  }
}

TEST_F(Smoothness, TheSmallestOverTheSelectableAxes) {
  axis_par(KIND_RATIO, 1, 50000);
  set_smoothness(2, 1000);
  EXPECT_EQ(corner_rounding_counts, 5000);  // Y
  axis_par(KIND_SWITCHES, 1, SW_DISABLED);
  set_smoothness(2, 1000);
  EXPECT_EQ(corner_rounding_counts, 10000);  // Y no longer takes part
  for (int16_t axis = 0; axis < 3; ++axis) axis_par(KIND_SWITCHES, axis, SW_INVIS_AXIS);
  set_smoothness(2, 500);
  EXPECT_EQ(corner_rounding_counts, 10000);  // none selectable: the previous value stays
}

TEST_F(Smoothness, G187WordsAndTheirFaults) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL G187 levels";
  set_setting(SETTING_DEFAULT_SMOOTHNESS, 1);
  set_setting(SETTING_MAX_CORNER_ROUNDING, 700);
  set_g187_smoothness(-2, -2);  // the defaults: setting 191 + 1
  EXPECT_EQ(get_smoothness(), 2);
  EXPECT_EQ(get_corner_rounding(), 700);
  EXPECT_EQ(feed_time_constant, 22);
  set_g187_smoothness(3, 100);
  set_g187_smoothness(-1, -1);  // the present values
  EXPECT_EQ(get_smoothness(), 3);
  EXPECT_EQ(get_corner_rounding(), 100);
  EXPECT_EQ(pending_fault_alarm.load(), 0);
  // P0: no level's parameters, a factor of 1, and 197 left for the periodic service.
  set_g187_smoothness(0, 1000);
  EXPECT_EQ(pending_fault_alarm.load(), 197);
  EXPECT_EQ(feed_acceleration, 31);  // the finish level's words stay
  EXPECT_EQ(feed_delta_v, 33);
  EXPECT_EQ(corner_rounding_counts, 10000);
  EXPECT_EQ(get_smoothness(), 0);
}

}  // namespace
