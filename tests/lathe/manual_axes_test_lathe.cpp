// The lathe's handwheel-axis markers and soft stops: the "-MAN" and
// " LIMITED" markers, a soft stop captured from the axis's position in each
// coordinate view (diameter X, the lathe's reversed limit pair, positions
// outside the old stops), the typed position in inch and metric, and the
// clipped soft-limit pair.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../executive/exec_core_fixture.h"
#include "../executive/machine_fixture.h"
#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "lathe/control/lathe_keys.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "screen/status_bar.h"

namespace {

struct manual_axes : machine_test {
  // Words this fixture moves that other fixtures take as they find them.
  int32_t scale[config_axis_count], op[config_axis_count], jog[config_axis_count], work[10];
  int32_t regs[10];
  int16_t states[10];
  void SetUp() override {
    machine_test::SetUp();
    std::memcpy(scale, axis_unit_scale, sizeof scale);
    std::memcpy(op, operator_offsets, sizeof op);
    std::memcpy(jog, jog_offsets, sizeof jog);
    std::memcpy(work, work_offsets_in_effect, sizeof work);
    std::memcpy(states, axis_jog_states, sizeof states);
    for (int16_t a = 0; a < 10; ++a) regs[a] = axis_position_regs[a][0].load();
    exec_core_test::install_english();
    for (int16_t axis = 0; axis < 12; ++axis) {
      axis_par(KIND_SWITCHES, axis, 0);
      axis_par(KIND_RATIO, axis, 50000);
    }
    axis_par(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_setting(SETTING_DIMENSIONING, 0);
    compute_axis_unit_scales();
    message_line_text[0] = 0;
  }
  void TearDown() override {
    std::memcpy(axis_unit_scale, scale, sizeof scale);
    std::memcpy(operator_offsets, op, sizeof op);
    std::memcpy(jog_offsets, jog, sizeof jog);
    std::memcpy(work_offsets_in_effect, work, sizeof work);
    std::memcpy(axis_jog_states, states, sizeof states);
    for (int16_t a = 0; a < 10; ++a) axis_position_regs[a][0].store(regs[a]);
    for (auto& m : manual_axis_positions) m = manual_axis_rec{};
    set_setting(SETTING_DIMENSIONING, 0);
    clear_input_line();
    machine_test::TearDown();
  }
  static void type_line(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static void at(int16_t axis, int32_t counts) { axis_position_regs[axis][0].store(counts); }
  static std::string markers() {
    char text[64];
    manual_axes_markers_text(text, sizeof text);
    return text;
  }
};

TEST_F(manual_axes, MarkersOfHandwheelAndLimitedAxes) {
  struct row {
    int32_t cs4;
    int16_t x_state, z_state, x_limited, y_limited, z_limited;
    const char* text;
  };
  const row rows[] = {
      {0, LJOG_STATE_MANUAL, LJOG_STATE_MANUAL, 1, 0, 0, ""},  // without MANUAL JOG nothing shows
      {CS4_MANUAL_JOG, 0, 0, 0, 0, 0, ""},
      {CS4_MANUAL_JOG, LJOG_STATE_MANUAL, 0, 0, 0, 0, "X-MAN"},
      {CS4_MANUAL_JOG, LJOG_STATE_MANUAL, LJOG_STATE_MANUAL, 0, 0, 0, "XZ-MAN"},
      {CS4_MANUAL_JOG, LJOG_STATE_TAPER, LJOG_STATE_MANUAL, 0, 0, 0, "Z-MAN"},  // a taper follower is no handwheel
      {CS4_MANUAL_JOG, 0, 0, 1, 0, 1, "XZ LIMITED"},
      {CS4_MANUAL_JOG, LJOG_STATE_MANUAL, 0, 0, 1, 0, "X-MAN Y LIMITED"},
  };
  for (const row& r : rows) {
    parameter(315, r.cs4);
    axis_jog_states[AXIS_X] = r.x_state;
    axis_jog_states[AXIS_Z] = r.z_state;
    manual_axis_positions[0].limited = r.x_limited;
    manual_axis_positions[1].limited = r.y_limited;
    manual_axis_positions[2].limited = r.z_limited;
    EXPECT_EQ(markers(), r.text) << r.x_state << " " << r.z_state;
    draw_manual_axis_status();  // draws the same field without fault
  }
}

TEST_F(manual_axes, SoftStopCapturedFromThePositionInTheColumnsView) {
  const int32_t inch = counts_to_units(50000, AXIS_Z);  // one inch in axis units
  ASSERT_GT(inch, 0);
  operator_offsets[AXIS_Z] = inch / 2;
  work_offsets_in_effect[AXIS_Z] = -inch;
  jog_offsets[AXIS_Z] = inch / 4;
  struct row {
    int16_t column, key, axis;
    int32_t counts;    // the axis's actual position
    int32_t min, max;  // the stops before (the lathe keeps min 0, max minus the travel)
    int32_t new_min, new_max;
    bool refused;
  };
  const row rows[] = {
      // Machine coordinates: Z at -1 inch inside 0 .. -5 inch.
      {0, 2, AXIS_Z, -50000, 0, -5 * inch, -inch, -5 * inch, false},
      {0, 3, AXIS_Z, -50000, 0, -5 * inch, 0, -inch, false},
      {3, 3, AXIS_Z, -50000, 0, -5 * inch, 0, -inch, false},
      // The view shifts, the inverse of the limits' conversion: operator, work, jog.
      {1, 3, AXIS_Z, -50000, 0, -5 * inch, 0, -inch + inch / 2, false},
      {2, 3, AXIS_Z, -50000, 0, -5 * inch, 0, -2 * inch, false},
      {4, 2, AXIS_Z, -50000, 0, -5 * inch, -inch - inch / 4, -5 * inch, false},
      // X on the diameter: 1 inch of radius is 2 inches of diameter.
      {0, 3, AXIS_X, -50000, 0, -5 * inch, 0, -2 * inch, false},
      // Outside the old stops (either side): INVALID NUMBER, nothing changes.
      {0, 2, AXIS_Z, -300000, 0, -5 * inch, 0, -5 * inch, true},
      {0, 3, AXIS_Z, 50000, 0, -5 * inch, 0, -5 * inch, true},
      {0, 3, AXIS_X, -150000, 0, -5 * inch, 0, -5 * inch, true},
      // A key other than 2 and 3, an axis past Z, a column past 4: nothing.
      {0, 4, AXIS_Z, -50000, 0, -5 * inch, 0, -5 * inch, false},
      {0, 2, 3, -50000, 0, -5 * inch, 0, -5 * inch, false},
      {5, 2, AXIS_Z, -50000, 0, -5 * inch, 0, -5 * inch, false},
  };
  for (const row& r : rows) {
    const int16_t a = r.axis < manual_jog_axes ? r.axis : AXIS_Z;
    travel_limit_min()[a] = r.min;
    travel_limit_max()[a] = r.max;
    at(r.axis < manual_jog_axes ? r.axis : AXIS_Z, r.counts);
    if (r.axis >= manual_jog_axes) at(r.axis, r.counts);
    controller_limit_min[a] = controller_limit_max[a] = 12345;
    message_line_text[0] = 0;
    set_soft_stop_from_position(r.column, r.key, r.axis);
    const std::string where = std::to_string(r.column) + " " + std::to_string(r.key) + " " +
                              std::to_string(r.axis) + " " + std::to_string(r.counts);
    EXPECT_EQ(travel_limit_min()[a], r.new_min) << where;
    EXPECT_EQ(travel_limit_max()[a], r.new_max) << where;
    EXPECT_EQ(std::string(message_line_text), r.refused ? "INVALID NUMBER" : "") << where;
    const bool stored = r.new_min != r.min || r.new_max != r.max;
    // A stored stop reaches the controller's limits; a refusal leaves them.
    EXPECT_EQ(controller_limit_min[a] != 12345, stored) << where;
  }
  // The controller's limit of a captured machine stop is the position itself.
  travel_limit_min()[AXIS_Z] = 0;
  travel_limit_max()[AXIS_Z] = -5 * inch;
  at(AXIS_Z, -50000);
  set_soft_stop_from_position(0, 3, AXIS_Z);
  EXPECT_EQ(controller_limit_max[AXIS_Z], -50000);
  // And on the diameter axis the radius counts.
  travel_limit_max()[AXIS_X] = -5 * inch;
  at(AXIS_X, -50000);
  set_soft_stop_from_position(0, 3, AXIS_X);
  EXPECT_EQ(controller_limit_max[AXIS_X], -50000);
}

TEST_F(manual_axes, TypedPositionInInchAndMetric) {
  struct row {
    int16_t metric;
    const char* typed;
    int16_t result;
    bool nonzero;
  };
  const row rows[] = {
      {0, "", -1, false}, {0, "1.5", 1, true}, {0, "-2.", 1, true}, {0, "0", 1, false},
      {0, "1.5X", -1, false}, {0, "ABC", -1, false}, {1, "1.5", 1, true},
  };
  for (const row& r : rows) {
    set_setting(SETTING_DIMENSIONING, r.metric);
    type_line(r.typed);
    int32_t value = 777;
    EXPECT_EQ(read_typed_position(&value), r.result) << r.typed;
    EXPECT_EQ(value != 0, r.nonzero) << r.typed;
  }
  // The same text reads as a linear axis in inch and as 'A' (one decimal fewer) in metric.
  int32_t inch = 0, metric = 0;
  set_setting(SETTING_DIMENSIONING, 0);
  type_line("1.5");
  read_typed_position(&inch);
  set_setting(SETTING_DIMENSIONING, 1);
  read_typed_position(&metric);
  EXPECT_EQ(inch, 10 * metric);
  type_line("-2.");
  int32_t negative = 0;
  read_typed_position(&negative);
  EXPECT_LT(negative, 0);
}

TEST_F(manual_axes, SoftLimitPairClippedAtZero) {
  struct row {
    int16_t axis;
    int32_t min, max, clipped_min, clipped_max;
  };
  for (const row& r : {row{AXIS_X, 0, -50000, 0, -50000}, row{AXIS_Z, 2000, -3000, 0, -3000},
                       row{AXIS_Y, -4000, 7000, -4000, 0}, row{AXIS_Z, 10, 20, 0, 0}}) {
    travel_limit_min()[r.axis] = r.min;
    travel_limit_max()[r.axis] = r.max;
    int32_t lo = 1, hi = 1;
    manual_mode_soft_limits_clipped(r.axis, &lo, &hi);
    EXPECT_EQ(lo, r.clipped_min) << r.axis;
    EXPECT_EQ(hi, r.clipped_max) << r.axis;
  }
  int32_t lo = 1, hi = 1;
  manual_mode_soft_limits_clipped(3, &lo, &hi);  // past Z: nothing to read
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  manual_axes_idle();
}

}  // namespace
