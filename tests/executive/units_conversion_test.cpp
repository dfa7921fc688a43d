// Axis unit conversion: truncation towards zero on both sides, the metric
// scale, zero divisors, and the scales computed from the parameters.
#include "executive/power_up.h"
#include "machine_fixture.h"

using units_conversion = machine_test;

TEST_F(units_conversion, ConversionsTruncateSymmetrically) {
  axis_par(KIND_RATIO, 0, 8192);
  axis_unit_scale[0] = 10000;
  struct row {
    int32_t units, counts;
  };
  const row rows[] = {{1, 0}, {-1, 0}, {2, 1}, {-2, -1}, {10000, 8192}, {-10000, -8192}, {12345, 10113}};
  for (const row& r : rows) EXPECT_EQ(units_to_counts(r.units, 0), r.counts) << r.units;
  EXPECT_EQ(counts_to_units(1, 0), 1);    // 10000 / 8192 truncated
  EXPECT_EQ(counts_to_units(-1, 0), -1);
  EXPECT_EQ(counts_to_units(8192, 0), 10000);
  EXPECT_EQ(tenth_units_to_counts(100000, 0), 8192);
  EXPECT_EQ(counts_to_tenth_units(-8192, 0), -100000);
}

// The displays round to the nearest unit, halves away from zero, so a value
// that went to counts (truncated) reads back whole.
TEST_F(units_conversion, DisplayConversionRoundsToNearest) {
  axis_par(KIND_RATIO, 2, 138718);
  axis_unit_scale[2] = 10000;
  axis_par(KIND_RATIO, 0, 8);
  axis_unit_scale[0] = 4;
  struct row {
    int16_t axis;
    int32_t counts, units;
  };
  const row rows[] = {
      {2, -152589, -11000}, {2, 152589, 11000}, {2, 0, 0}, {2, 138718, 10000},
      {2, 6, 0}, {2, 7, 1}, {2, -7, -1},  // 0.43 and 0.505 of a unit
      {0, 1, 1}, {0, -1, -1}, {0, 3, 2},  // halves away from zero
  };
  for (const row& r : rows) EXPECT_EQ(counts_to_display_units(r.counts, r.axis), r.units) << r.counts;
  EXPECT_EQ(counts_to_units(-152589, 2), -10999);  // what the displays showed before
  EXPECT_EQ(counts_to_display_tenth_units(1, 2), 1);  // 0.72 of a tenth
  EXPECT_EQ(counts_to_display_tenth_units(-1, 2), -1);
  EXPECT_EQ(counts_to_display_tenth_units(-152589, 2), -109999);  // -109999.4
  for (int32_t v = -400000; v <= 400000; v += 13)
    ASSERT_EQ(counts_to_display_units(units_to_counts(v, 2), 2), v) << v;
  axis_par(KIND_RATIO, 2, 0);
  EXPECT_EQ(counts_to_display_units(12345, 2), 0);
  EXPECT_EQ(counts_to_display_units(12345, 5), 0);  // C: scale 0
  EXPECT_EQ(counts_to_display_units(1, 12), 0);
}

TEST_F(units_conversion, MetricScaleGivesExactlyTheRatio) {
  axis_par(KIND_RATIO, 0, 138718);
  axis_unit_scale[0] = 25400;
  EXPECT_EQ(units_to_counts(25400, 0), 138718);
  EXPECT_EQ(units_to_counts(-25400, 0), -138718);
}

TEST_F(units_conversion, ZeroRatioOrScaleGivesZero) {
  axis_unit_scale[1] = 10000;
  EXPECT_EQ(counts_to_units(12345, 1), 0);  // RATIO 0
  axis_par(KIND_RATIO, 5, 1000);
  EXPECT_EQ(units_to_counts(360000, 5), 0);  // the C axis keeps scale 0
  EXPECT_EQ(counts_to_units(360000, 5), 0);
  EXPECT_EQ(units_to_counts(1, 12), 0);       // no such axis
}

TEST_F(units_conversion, HypotenuseRounds) {
  EXPECT_EQ(hypot_int(3, 4), 5);
  EXPECT_EQ(hypot_int(1, 1), 1);
  EXPECT_EQ(hypot_int(-3, 4), 5);
  EXPECT_EQ(hypot_int(30000, 40000), 50000);
}

TEST_F(units_conversion, ScalesFollowDimensioningSwitchesAndScaleFactor) {
  set_setting(SETTING_DIMENSIONING, 1);
  axis_par(KIND_RATIO, 0, 8192);
  axis_par(KIND_RATIO, 3, 1000);
  axis_par(KIND_RATIO, 6, 2000);
  axis_par(KIND_RATIO, 7, 2000);
  axis_par(KIND_SWITCHES, 7, SW_LINEAR_DISPL);
  // The lathe decides each axis by its ROTARY AXIS bit alone.
  if constexpr (is_lathe) axis_par(KIND_SWITCHES, 3, LSW_ROTARY_AXIS);
  axis_unit_scale[5] = 77;  // the mill leaves C as it is
  compute_axis_unit_scales();
  EXPECT_EQ(axis_unit_scale[0], 25400);
  EXPECT_EQ(axis_count_rounding[0], 2049);  // (8192 / 4 + 1) / 1
  EXPECT_EQ(axis_unit_scale[3], 1000);
  EXPECT_EQ(axis_count_rounding[3], 2001);
  // The mill's LINEAR DISPL is the lathe's ROTARY AXIS bit: U without it is
  // rotary on the mill and linear on the lathe, V with it the other way round.
  EXPECT_EQ(axis_unit_scale[6], is_mill ? 1000 : 25400);
  EXPECT_EQ(axis_unit_scale[7], is_mill ? 25400 : 1000);
  EXPECT_EQ(axis_count_rounding[7], is_mill ? 1001 : 4001);
  EXPECT_EQ(axis_unit_scale[5], is_mill ? 77 : 25400);
  axis_par(KIND_MAX_TRAVEL, 0, 500000);
  compute_axis_unit_scales();
  EXPECT_EQ(axis_minus_limit[0], -500000);
}
