// The executive's ends of the board words: the limit switches watched by the
// supervision scan, the input-inversion mask handed to the input board, the
// screw thermal compensation, the spindle revolution count and gear check,
// and the smoothness reset of the zero return.
#include <gtest/gtest.h>

#include "executive/alarm_numbers.h"
#include "executive/derived_values.h"
#include "executive/devices/lube_monitor.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/smoothness.h"
#include "executive/machine_conditions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/supervision.h"
#include "machine_fixture.h"

namespace {

struct BoardWords : machine_test {};

// A tripped limit switch of a zeroed axis, read against its INV HOME SW,
// leaves its alarm for the periodic service from the supervision scan; an
// untripped one, or one of an axis not zeroed, leaves none.
TEST_F(BoardWords, SupervisionScanWatchesTheLimitSwitches) {
  struct {
    int32_t switches;      // X SWITCHES polarity bit
    int16_t status;        // X status word bit 13
    int16_t zeroed;
    int16_t alarm;
  } rows[] = {
      {0, 0, -1, 0},
      {0, STATUS_LIMIT_SWITCH, -1, ALARM_X_LIMIT_SWITCH},
      {SW_INV_HOME_SW, STATUS_LIMIT_SWITCH, -1, 0},
      {SW_INV_HOME_SW, 0, -1, ALARM_X_LIMIT_SWITCH},
      {0, STATUS_LIMIT_SWITCH, 0, 0},
  };
  for (const auto& row : rows) {
    SetUp();
    machine_ready.store(1);
    axis_par(KIND_SWITCHES, 0, row.switches);
    controller_status_words[0].store(row.status);
    axis_zeroed[0].store(row.zeroed);
    run_supervision_scan(1);
    EXPECT_EQ(pending_fault_alarm.load(), row.alarm) << row.switches << " " << row.status << " " << row.zeroed;
  }
}

TEST_F(BoardWords, InputInversionMaskIsParameter734) {
  parameter(PAR_INPUT_INVERT, 0x00000109);
  rebuild_input_inversion_mask();
  EXPECT_EQ(input_inversion_mask.load(), 0x00000109u);
}

// Each coefficient is raised by its percentage (value / 100 x setting); one
// above 1717000000 is taken as it is.
TEST_F(BoardWords, ScrewThermalSettingsRaiseTheCoefficients) {
  parameter(PAR_X_SCREW_COMP_COEF, 10000);
  parameter(PAR_Y_SCREW_COMP_COEF, 1717000001);
  parameter(PAR_Z_SCREW_COMP_COEF, 250);
  set_setting(SETTING_X_SCREW_THERMAL_COMP, 10);
  set_setting(int16_t(SETTING_X_SCREW_THERMAL_COMP + 1), 50);
  set_setting(int16_t(SETTING_X_SCREW_THERMAL_COMP + 2), -20);
  apply_screw_thermal_settings();
  EXPECT_EQ(screw_comp_coefficients[0], 11000);
  // The lathe has no Y result: X and Z only.
  EXPECT_EQ(screw_comp_coefficients[1], is_mill ? 1717000001 : 0);
  EXPECT_EQ(screw_comp_coefficients[2], 210);  // 250 + 2 x -20
}

// Every 5th call the spindle's turn since the last sample is counted and
// gives the speed word; the host's gear switches (one made) never fault.
TEST_F(BoardWords, SpindleRevolutionsAreSampledEveryFifthCall) {
  parameter(PAR_SPINDLE_STEPS_PER_REV, 4000);
  output_word.store(0x2);  // spindle forward
  spindle_encoder_position.store(-2000);
  for (int i = 0; i < 4; ++i) measure_spindle_revolutions();
  EXPECT_EQ(spindle_total_counts, 0);
  measure_spindle_revolutions();
  EXPECT_EQ(spindle_total_counts, 2000);
  EXPECT_EQ(int16_t(spindle_speed_word.load()), -300);  // 600 x -2000 / 4000
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(door_hold_active, 0);
}

// The zero return's smoothness reset: the settings' level and rounding, and
// a program's G187 no longer in force.
TEST_F(BoardWords, SmoothnessResetTakesTheSettings) {
  set_setting(SETTING_DEFAULT_SMOOTHNESS, 2);
  set_setting(SETTING_MAX_CORNER_ROUNDING, 50);
  set_smoothness(1, 7);
  program_smoothness_active = -1;
  reset_smoothness_state();
  EXPECT_EQ(get_smoothness(), 3);
  EXPECT_EQ(get_corner_rounding(), 50);
  EXPECT_EQ(program_smoothness_active, 0);
}

}  // namespace
