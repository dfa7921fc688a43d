// Scaling (G51/G50) and rotation (G68/G69) of the parsed block words.
#include "moves_support.h"

#include "executive/alarm_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/scaling_rotation.h"

#include <cstring>

#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "pages/settings_changes.h"
#include "pages/settings_page.h"

namespace {

struct ScalingRotation : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_ENABLE_ROT_AND_SCALING);
    set_setting(SETTING_DEFAULT_G51_SCALING, 0);
    for (int16_t s = 0; s < 3; ++s) set_setting(int16_t(SETTING_G51_X_AXIS_SCALE + s), 1000);
    set_setting(SETTING_DEFAULT_G68_ROTATION, 0);
    set_setting(SETTING_G68_INCREMENTAL_ANGLE, 0);
    reset_modal_codes();  // the group table now has G50, G51, G68 and G69
  }
};

TEST_F(ScalingRotation, CodesExistOnlyWithTheSwitch) {
  set_parameter_by_number(57, CS1_ENABLE_MACRO);
  reset_modal_codes();
  EXPECT_EQ(parse("G51 P2000"), ALARM_INVALID_G_CODE);
}

TEST_F(ScalingRotation, FactorTwoScalesAbsoluteAndIncrementalWords) {
  if constexpr (is_lathe) GTEST_SKIP() << "scaling and rotation (G51, G68) are MILL codes; the LATHE parser keeps X and Y in tenths";
  ASSERT_EQ(parse("G51 X0 Y0 P2000"), 0);
  // The G51 block's words only name the centre.
  EXPECT_EQ(count('X'), 0);
  EXPECT_EQ(count('Y'), 0);
  EXPECT_EQ(scale_factors[0], 2000);
  ASSERT_EQ(parse("G90 G01 X1. F10."), 0);
  EXPECT_EQ(value('X'), 20000);
  ASSERT_EQ(parse("G91 X1."), 0);
  EXPECT_EQ(value('X'), 20000);  // moves by 2.0000
  ASSERT_EQ(parse("G91 X-0.5 Y0.25"), 0);
  EXPECT_EQ(value('X'), -10000);
  EXPECT_EQ(value('Y'), 5000);
  // G50 without X gives X its unscaled value again.
  ASSERT_EQ(parse("G50"), 0);
  EXPECT_EQ(value('X'), -5000);
  EXPECT_EQ(value('Y'), 2500);
  EXPECT_EQ(scaling_started, 0);
  ASSERT_EQ(parse("G90 X1."), 0);
  EXPECT_EQ(value('X'), 10000);
}

TEST_F(ScalingRotation, ScalingAboutACentreAndThroughTheRunningPosition) {
  if constexpr (is_lathe) GTEST_SKIP() << "scaling and rotation (G51, G68) are MILL codes; the LATHE parser keeps X and Y in tenths";
  ASSERT_EQ(parse("G90 G51 X1. Y1. P3000"), 0);
  ASSERT_EQ(parse("G01 X2. Y0 F10."), 0);
  EXPECT_EQ(value('X'), 40000);   // 1 + 3 x (2 - 1)
  EXPECT_EQ(value('Y'), -20000);  // 1 + 3 x (0 - 1)
  // The machine runs to the scaled move; the incremental chain starts from the unscaled (2, 0).
  run("G91 X0.5");
  EXPECT_EQ(value('X'), 15000);
  EXPECT_EQ(scale_last_position[0], 25000);
}

TEST_F(ScalingRotation, FactorsFromTheSettings) {
  struct row {
    const char* name;
    int32_t s71, s188, s189, s190;
    const char* block;
    int16_t result;
    int32_t fx, fy, fz;
  } rows[] = {
      {"per axis", 0, 2000, 3000, 500, "G51", 0, 2000, 3000, 500},
      {"P over the settings", 0, 2000, 3000, 500, "G51 P1500", 0, 1500, 1500, 1500},
      {"setting 71 for all", 4000, 2000, 3000, 500, "G51", 0, 4000, 4000, 4000},
      {"a setting of 0", 0, 2000, 0, 500, "G51", ALARM_RANGE_ERROR, 0, 0, 0},
      {"P of 0", 0, 2000, 3000, 500, "G51 P0", ALARM_RANGE_ERROR, 0, 0, 0},
  };
  for (const row& c : rows) {
    reset_modal_codes();
    reset_scaling_rotation_words();
    set_setting(SETTING_DEFAULT_G51_SCALING, c.s71);
    set_setting(SETTING_G51_X_AXIS_SCALE, c.s188);
    set_setting(SETTING_G51_X_AXIS_SCALE + 1, c.s189);
    set_setting(SETTING_G51_X_AXIS_SCALE + 2, c.s190);
    pending_stop_code = 0;
    EXPECT_EQ(parse(c.block), c.result) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(pending_stop_code, c.result) << c.name;
      continue;
    }
    EXPECT_EQ(scale_factors[0], c.fx) << c.name;
    EXPECT_EQ(scale_factors[1], c.fy) << c.name;
    EXPECT_EQ(scale_factors[2], c.fz) << c.name;
  }
}

// The axis scales as the operator types them on the SETTING display: a
// factor with three decimals in both unit systems, so 2. scales by 2.
TEST_F(ScalingRotation, AxisScalesTypedOnTheSettingsPageAreFactors) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  struct row {
    int32_t dimensioning;
    const char* x_scale;  // typed for setting 188
    int32_t stored;
    const char* shown;
  } rows[] = {
      {0, "2.", 2000, "   2.000"},
      {0, "0.5", 500, "   0.500"},
      {1, "2.", 2000, "   2.000"},
  };
  keypad_switch_word.store(KEYPAD_MEMORY_LOCK);  // the memory-lock key reads unlocked
  for (const row& c : rows) {
    set_setting(SETTING_DIMENSIONING, c.dimensioning);
    std::strcpy(input_line, c.x_scale);
    input_line_length = int16_t(std::strlen(c.x_scale));
    settings_cursor_rec cursor{int16_t(SETTING_G51_X_AXIS_SCALE - 1), 0, 0, 0};
    write_setting(&cursor);
    EXPECT_EQ(get_setting(SETTING_G51_X_AXIS_SCALE), c.stored) << c.x_scale;
    char shown[16];
    format_setting_value(int16_t(SETTING_G51_X_AXIS_SCALE - 1), get_setting(SETTING_G51_X_AXIS_SCALE), shown);
    EXPECT_STREQ(shown, c.shown) << c.x_scale;
  }
  keypad_switch_word.store(0);
  // The factory value 1000 is a factor of 1.
  char shown[16];
  format_setting_value(int16_t(SETTING_G51_X_AXIS_SCALE + 1 - 1), 1000, shown);
  EXPECT_STREQ(shown, "   1.000");
  // A scaled block in inch: X by 2 (setting 188 as typed), Y by 1.
  set_setting(SETTING_DIMENSIONING, 0);
  set_setting(SETTING_G51_X_AXIS_SCALE, 1000);
  std::strcpy(input_line, "2.");
  input_line_length = 2;
  keypad_switch_word.store(KEYPAD_MEMORY_LOCK);
  settings_cursor_rec cursor{int16_t(SETTING_G51_X_AXIS_SCALE - 1), 0, 0, 0};
  write_setting(&cursor);
  keypad_switch_word.store(0);
  ASSERT_EQ(parse("G90 G51 X0 Y0"), 0);
  ASSERT_EQ(parse("G01 X1. Y1. F10."), 0);
  EXPECT_EQ(value('X'), 20000);
  EXPECT_EQ(value('Y'), 10000);
}

TEST_F(ScalingRotation, ArcWithUnequalScalesIsRefused) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  set_setting(SETTING_G51_X_AXIS_SCALE, 2000);
  ASSERT_EQ(run("G90 G51 X0 Y0"), 0);
  reset_motion_queue();
  ASSERT_EQ(run("G02 X1. Y0 R0.5 F10."), 0);
  EXPECT_EQ(motion_queue[0].code, -ALARM_ARC_WITH_UNEQUAL_SCALES);
}

TEST_F(ScalingRotation, Rotation90MapsXOntoYAndCountsBothWords) {
  if constexpr (is_lathe) GTEST_SKIP() << "scaling and rotation (G51, G68) are MILL codes; the LATHE parser keeps X and Y in tenths";
  ASSERT_EQ(parse("G90 G17 G68 X0 Y0 R90."), 0);
  EXPECT_EQ(rotation_angle, 900000);
  EXPECT_EQ(count('R'), 0);  // the angle is no radius
  ASSERT_EQ(parse("G01 X1. Y0 F10."), 0);
  EXPECT_EQ(value('X'), 0);
  EXPECT_EQ(value('Y'), 10000);
  // Only X given: both words of the plane count.
  ASSERT_EQ(parse("X2."), 0);
  EXPECT_EQ(count('X'), 1);
  EXPECT_EQ(count('Y'), 1);
  EXPECT_EQ(value('X'), 0);
  EXPECT_EQ(value('Y'), 20000);
  // A plane code under rotation.
  EXPECT_EQ(parse("G18"), ALARM_PLANE_CHANGE_IN_G68);
  // G69 gives the words back unrotated.
  ASSERT_EQ(parse("G69"), 0);
  EXPECT_EQ(value('X'), 20000);
  EXPECT_EQ(value('Y'), 0);
  ASSERT_EQ(parse("G01 X1. Y0.5"), 0);
  EXPECT_EQ(value('X'), 10000);
  EXPECT_EQ(value('Y'), 5000);
}

TEST_F(ScalingRotation, RotatedMoveOnTheMachineAndItsArcCentre) {
  ASSERT_EQ(run("G90 G17 G68 X0 Y0 R90."), 0);
  reset_motion_queue();
  ASSERT_EQ(run("G01 X1. Y0 F10."), 0);
  EXPECT_EQ(motion_queue[0].target[AXIS_X], 0);
  EXPECT_EQ(motion_queue[0].target[AXIS_Y], 10000);
  // The arc's centre offset (0, 0.5) turns with the plane to (-0.5, 0).
  ASSERT_EQ(parse("G02 X0 Y2. I0 J.5"), 0);
  EXPECT_EQ(value('I'), -5000);
  EXPECT_EQ(value('J'), 0);
}

TEST_F(ScalingRotation, AngleRangeAndIncrementalAngle) {
  EXPECT_EQ(parse("G68 R400."), ALARM_RANGE_ERROR);
  EXPECT_EQ(pending_stop_code, ALARM_RANGE_ERROR);
  reset_modal_codes();
  set_setting(SETTING_G68_INCREMENTAL_ANGLE, 1);
  ASSERT_EQ(parse("G91 G68 R10."), 0);
  ASSERT_EQ(parse("G91 G68 R10."), 0);
  EXPECT_EQ(rotation_angle, 200000);
  // Without setting 73 the angle is replaced; a negative one is brought into 0..360.
  set_setting(SETTING_G68_INCREMENTAL_ANGLE, 0);
  ASSERT_EQ(parse("G91 G68 R-30."), 0);
  EXPECT_EQ(rotation_angle, 3300000);
  // Without R the angle comes from setting 72.
  set_setting(SETTING_DEFAULT_G68_ROTATION, 45000);
  ASSERT_EQ(parse("G90 G68"), 0);
  EXPECT_EQ(rotation_angle, 450000);
}

TEST_F(ScalingRotation, ModalResetEndsScalingAndRotation) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(parse("G51 X0 Y0 P2000"), 0);
  ASSERT_EQ(parse("G68 X0 Y0 R90."), 0);
  ASSERT_EQ(parse("X1."), 0);
  EXPECT_EQ(value('Y'), 20000);
  reset_modal_codes();
  EXPECT_EQ(scaling_started, 0);
  EXPECT_EQ(rotation_active, 0);
  ASSERT_EQ(parse("G90 X1. Y0"), 0);
  EXPECT_EQ(value('X'), 10000);
  EXPECT_EQ(value('Y'), 0);
}

}  // namespace
