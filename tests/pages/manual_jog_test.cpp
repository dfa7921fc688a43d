// The manual-jog feature: limits entered on the page, DELETE back to the
// machine travel, the index jog with its pause, resume and undo, handwheel
// mode giving back the servo values, and a unit change converting the limits.
#include <gtest/gtest.h>

#include <cstring>

#include "../support/pass_harness.h"
#include "pages_fixture.h"
#include "emulator/memory_images.h"
#include "executive/bbu_layout.h"
#include "executive/controller_registers.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "pages/manual_jog.h"
#include "screen/dual_text.h"
#include "screen/status_bar.h"
#include "screen/unit_settings.h"

namespace {

// Fresh control RAM as the pass harness makes it, then the screen and the
// English texts of the page fixture.
struct ManualJog : pages_fixture {
  pass_harness harness;
  void SetUp() override {
    pages_fixture::SetUp();
    for (int16_t a = 0; a < 3; ++a) {
      set_axis_parameter(KIND_RATIO, a, 10000);  // one count is one unit (0.0001 in)
      axis_unit_scale[a] = 10000;
      set_axis_parameter(KIND_MAX_TRAVEL, a, 200000);
      for (auto& w : axis_position_regs[a]) w.store(0);
    }
    set_par<315>(CS4_MANUAL_JOG);  // COMMON SWITCH 4
    set_setting(SETTING_ADVANCED_JOG, 1);
    set_setting(SETTING_DIMENSIONING, 0);
    operating_mode = MODE_JOG;
    current_key = 0;
    message_line_text[0] = 0;
    set_default_jog_travel_limits();
    clear_input_line();
  }
  static void type(const char* text) {
    clear_input_line();
    copy_string_bounded(input_line, text, input_line_size - 1);
    input_line_length = int16_t(std::strlen(text));
  }
  static void page_key(int16_t key) {
    current_key = key;
    manual_jog_page(MJ_VIEW_JOG);
  }
};

TEST_F(ManualJog, LimitThatWouldCrossTheOtherIsRefused) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL's manual jog under ADVANCED JOG; the LATHE's handwheel axes are tested in manual_axes_test_lathe.cpp";
  travel_limit_min()[0] = -5000;
  travel_limit_max()[0] = 5000;
  select_manual_jog_cell(MJ_GROUP_MIN, 1);
  type("1.0");  // MIN X + 1.0 reaches MAX X
  page_key(KWRITE);
  EXPECT_STREQ(message_line_text, "INVALID NUMBER");
  EXPECT_EQ(travel_limit_min()[0], -5000);
  message_line_text[0] = 0;
  type("0.2");
  page_key(KWRITE);
  EXPECT_STREQ(message_line_text, "");
  EXPECT_EQ(travel_limit_min()[0], -3000);
  EXPECT_EQ(controller_limit_min[0], -3000);  // jog view, jog offsets 0
}

TEST_F(ManualJog, DeleteSetsTheMachineTravelAndTheResetSetsZero) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL's manual travel limits; the LATHE resets them to 0 and the negated travel (its own tests)";
  set_axis_parameter(25, 2, 12345);  // Z TOOL CHANGE OFFSET
  page_key(KDELETE);
  EXPECT_EQ(travel_limit_max()[0], 200000);
  EXPECT_EQ(travel_limit_min()[0], -200000);
  EXPECT_EQ(travel_limit_max()[2], 12345);
  update_manual_jog_limits();
  EXPECT_EQ(travel_limit_max()[0], 0);
  EXPECT_EQ(travel_limit_max()[1], 0);
  EXPECT_EQ(travel_limit_min()[1], -200000);
}

TEST_F(ManualJog, IndexJogMovesPausesResumesAndUndoes) {
  index_jog_lock = INDEX_JOG_ON;
  jog_index_distance()[0] = 2500;
  axis_position_regs[0][1].store(-10000);
  handle_index_jog_key(KJOGXP);
  EXPECT_EQ(axis_target_counts[0], -7500);
  EXPECT_EQ(axis_jog_states[0], AXIS_STATE_INDEXING);
  // HOLD halfway pauses it where the axis stands
  axis_position_regs[0][1].store(-9000);
  EXPECT_EQ(pause_index_jog(), 1);
  EXPECT_EQ(index_jog_lock, INDEX_JOG_PAUSED);
  EXPECT_EQ(axis_target_counts[0], -9000);
  // a key on another axis only shows the prompt
  axis_jog_states[0] = 0;
  handle_index_jog_key(KJOGYP);
  EXPECT_EQ(axis_target_counts[1], 0);
  EXPECT_EQ(index_jog_lock, INDEX_JOG_PAUSED);
  // the same key resumes to the end
  handle_index_jog_key(KJOGXP);
  EXPECT_EQ(axis_target_counts[0], -7500);
  EXPECT_EQ(index_jog_lock, INDEX_JOG_ON);
  // paused again, the opposite key undoes to the start
  axis_jog_states[0] = 0;
  pause_index_jog();
  handle_index_jog_key(KJOGXM);
  EXPECT_EQ(axis_target_counts[0], -10000);
  // a key that is no jog key
  axis_jog_states[0] = 0;
  handle_index_jog_key(KJOGAP);
  EXPECT_STREQ(message_line_text, "NOT AVAILABLE");
}

TEST_F(ManualJog, LeavingHandwheelModeRestoresTheServoValues) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL's manual jog under ADVANCED JOG; the LATHE's handwheel axes are tested in manual_axes_test_lathe.cpp";
  set_axis_parameter(1, 0, 0x12345);  // P GAIN (low 16 bits go to the register)
  set_axis_parameter(15, 0, 900);     // MAX CURRENT
  EXPECT_EQ(toggle_manual_axis(KSFTJOGXZ1), 1);
  EXPECT_EQ(axis_jog_states[0], AXIS_STATE_HANDWHEEL);
  release_axis_servo(0);
  EXPECT_EQ(axis_servo_registers[0][SERVO_P_GAIN], 0);
  EXPECT_EQ(toggle_manual_axis(KSFTJOGXZ2), 1);
  EXPECT_EQ(axis_jog_states[0], 0);
  EXPECT_EQ(axis_servo_registers[0][SERVO_P_GAIN], 0x2345);
  EXPECT_EQ(axis_servo_registers[0][SERVO_MAX_CURRENT], 900);
  // outside JOG the toggle is refused
  operating_mode = MODE_MEM;
  EXPECT_EQ(toggle_manual_axis(KSFTJOGYP), 1);
  EXPECT_STREQ(message_line_text, "WRONG MODE");
  // without the feature the key goes on to the jog keys
  set_par<315>(0);
  EXPECT_EQ(toggle_manual_axis(KSFTJOGYP), 0);
}

TEST_F(ManualJog, UnitChangeConvertsTheLimits) {
  travel_limit_max()[0] = 254000;  // 25.4 in
  jog_index_distance()[1] = 10000;  // 1 in
  set_setting(SETTING_DIMENSIONING, 1);
  convert_offset_units();
  EXPECT_EQ(travel_limit_max()[0], 645160);  // 645.160 mm
  EXPECT_EQ(jog_index_distance()[1], 25400);
}

TEST_F(ManualJog, TargetIsHeldInsideTheLimits) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL's manual jog under ADVANCED JOG; the LATHE's handwheel axes are tested in manual_axes_test_lathe.cpp";
  controller_limit_max[2] = 1000;
  controller_limit_min[2] = -1000;
  axis_position_regs[2][1].store(0);
  axis_target_counts[2] = 5000;
  clamp_manual_axis_target(2);
  EXPECT_EQ(axis_target_counts[2], 1000);
  EXPECT_EQ(axis_limited_flags[2], 1);
}

}  // namespace

namespace {

TEST_F(ManualJog, IndexJogThroughTheKeysOfAPass) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE's jog keys are its own (tests/lathe/front_panel_keys_test_lathe.cpp)";
  index_jog_lock = INDEX_JOG_ON;
  jog_index_distance()[1] = 1000;
  harness.keys({KJOGYM});
  harness.run(2);
  EXPECT_EQ(axis_target_counts[1], -1000);
  harness.keys({KHOLD});
  harness.run(2);
  EXPECT_EQ(index_jog_lock, INDEX_JOG_PAUSED);
}

}  // namespace
