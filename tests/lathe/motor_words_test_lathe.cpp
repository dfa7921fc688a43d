// The lathe's axis and motor mapping against the board images (the fake
// board): the channel map check and the download, the I gains an open door
// drops, the spindle gains RESET restores, the controller's configuration
// registers and the X compensation terms.
#include <gtest/gtest.h>

#include "../executive/machine_fixture.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_registers.h"
#include "executive/io_numbers.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "lathe/control/motor_words.h"

namespace {

struct motor_words : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    second_board_present.store(1);
    for (int16_t axis = 0; axis < lathe_axis_count; ++axis) axis_par(KIND_AXIS_CHANNEL, axis, axis);
  }
  void TearDown() override { second_board_present.store(0); }
  static int count_alarm(int16_t n) {
    int c = 0;
    for (int16_t i = 0; i < alarm_count; ++i) c += alarm_list[i] == n;
    return c;
  }
};

TEST_F(motor_words, ChannelMapRepeatsGive456UnlessAtTheMainSpindle) {
  struct row {
    int16_t axis;
    int32_t channel;
    bool alarm;
  };
  const row rows[] = {
      {2, 0, true},                           // Z on X's channel
      {LATHE_AXIS_MAIN_SPINDLE, 0, false},    // the main spindle may share
      {11, 9, false},                         // Ss on the main spindle's channel: it is not marked as used
      {10, 3, true},                          // Tt on A's channel
      {5, 14, true},                          // outside 0..11
      {7, -1, true},
  };
  for (const row& r : rows) {
    SetUp();
    axis_par(KIND_AXIS_CHANNEL, r.axis, r.channel);
    check_axis_channel_map();
    EXPECT_EQ(alarm_listed(ALARM_PARAMETER_CONFLICT), r.alarm) << "axis " << r.axis << " on " << r.channel;
  }
}

TEST_F(motor_words, TheCheckStopsAtTheFirstRepeat) {
  // Z repeats X's channel and U repeats Y's: one alarm, the check ends at Z.
  axis_par(KIND_AXIS_CHANNEL, 2, 0);
  axis_par(KIND_AXIS_CHANNEL, 6, 1);
  EXPECT_EQ(check_axis_channel_map(), -1);
  EXPECT_EQ(count_alarm(ALARM_PARAMETER_CONFLICT), 1);
  // A main spindle sharing X's channel ends the check without an alarm, so a
  // later repeat is not looked at.
  SetUp();
  axis_par(KIND_AXIS_CHANNEL, LATHE_AXIS_MAIN_SPINDLE, 0);
  axis_par(KIND_AXIS_CHANNEL, 10, 1);
  EXPECT_EQ(check_axis_channel_map(), 0);
  EXPECT_FALSE(alarm_listed(ALARM_PARAMETER_CONFLICT));
}

TEST_F(motor_words, AChannelOutsideTheBoardsIsLeftOutOfTheDownload) {
  axis_par(KIND_AXIS_CHANNEL, 3, 14);
  axis_par(KIND_I_GAIN, 3, 77);
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) axis_par(KIND_SWITCHES, axis, 0x100);
  copy_axis_parameters_to_boards();
  EXPECT_TRUE(alarm_listed(ALARM_PARAMETER_CONFLICT));
  EXPECT_EQ(channel_map_copy[3], 14);
  for (int b = 0; b < 2; ++b)
    for (const motor_channel_rec& ch : motor_boards[b].channel) EXPECT_NE(ch.i_gain_word, 77);
  EXPECT_EQ(motor_boards[0].channel[0].motor_word, 0x100) << "the other axes are downloaded";
  EXPECT_EQ(motor_boards[0].channel[3].motor_word, 0) << "channel 3 belongs to no axis now";
}

TEST_F(motor_words, ASecondBoardChannelWithoutTheBoardIsSkipped) {
  second_board_present.store(0);
  EXPECT_EQ(motor_channel(6), nullptr);
  EXPECT_EQ(motor_channel(5), &motor_boards[0].channel[5]);
  second_board_present.store(1);
  EXPECT_EQ(motor_channel(6), &motor_boards[1].channel[0]);
}

TEST_F(motor_words, OpenDoorZeroesEveryIGainAndAClosedDoorRestoresThem) {
  parameter(315, CS4_DOOR_ZEROES_GAINS);
  parameter(57, CS1_SAFETY_CIRCUIT);
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) axis_par(KIND_I_GAIN, axis, 10 + axis);
  for (int16_t axis = 3; axis <= 5; ++axis) axis_par(KIND_SWITCHES, axis, SW_AIR_BRAKE | SW_NO_I_IN_BRAK);
  input_on(INPUT_DOOR_SAFETY_SWITCH);
  operator_station_image[24] = 0x20;
  update_motor_integral_gains();
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) EXPECT_EQ(motor_channel(axis)->i_gain_word, 0) << axis;
  input_word.store(0);  // the door closed
  update_motor_integral_gains();
  for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
    const int16_t want = axis >= 3 && axis <= 5 ? 0 : int16_t(10 + axis);  // braked A, B, C keep no I gain
    EXPECT_EQ(motor_channel(axis)->i_gain_word, want) << axis;
  }
  abc_brake_words[0] = 1;  // the A brake released
  update_motor_integral_gains();
  EXPECT_EQ(motor_channel(3)->i_gain_word, 13);
  // Without POWER DISCONN RELAY nothing is written.
  parameter(315, 0);
  motor_channel(0)->i_gain_word = 99;
  update_motor_integral_gains();
  EXPECT_EQ(motor_channel(0)->i_gain_word, 99);
}

TEST_F(motor_words, ResetRestoresTheSpindleGainsOfChannel11) {
  parameter(PAR_SPINDLE_P_GAIN, 300);
  parameter(PAR_SPINDLE_I_GAIN, 40);
  sub_spindle_speed_shown = 1;
  reset_motor_words();
  EXPECT_EQ(motor_channel(11)->p_gain_word, 300);
  EXPECT_EQ(motor_channel(11)->i_gain_word, 40);
  EXPECT_EQ(sub_spindle_speed_shown, 0);
}

TEST_F(motor_words, ClearMotorDisableBitOfTheYChannel) {
  axis_par(KIND_AXIS_CHANNEL, LATHE_AXIS_Y, 7);
  motor_channel(7)->motor_word = SW_DISABLED | 0x100;
  clear_motor_disable_bit();
  EXPECT_EQ(motor_channel(7)->motor_word, 0x100);
}

TEST_F(motor_words, ControllerToolCountAndChangesOnly) {
  struct row {
    int32_t type, method, tools;
    int16_t want;
  };
  const row rows[] = {{3, 2, 12, 50}, {2, 1, 8, 50}, {3, 0, 12, 12}, {1, 2, 10, 10}};
  for (const row& r : rows) {
    parameter(PAR_TOOL_CHANGER_TYPE, r.type);
    set_setting(LSETTING_TOOL_CHANGE_METHOD, r.method);
    parameter(PAR_NUMBER_OF_TOOLS, r.tools);
    sync_controller_registers();
    EXPECT_EQ(controller_config_image.tool_count, r.want) << r.type << "/" << r.method;
  }
  // After the first call only a changed value is written.
  controller_config_image.tool_changer_type = 77;
  sync_controller_registers();
  EXPECT_EQ(controller_config_image.tool_changer_type, 77);
  parameter(PAR_TOOL_CHANGER_TYPE, 2);
  sync_controller_registers();
  EXPECT_EQ(controller_config_image.tool_changer_type, 2);
  EXPECT_EQ(controller_config_first_call, 2);
}

TEST_F(motor_words, XCompensationFactorNeedsAnActiveOffsetInsideTheTable) {
  x_comp_table[4] = 20000;
  axis_par(KIND_RATIO, 0, 1000);
  axis_par(KIND_RATIO, 2, 1000);
  struct row {
    int16_t offset;
    int32_t factor;
  };
  const row rows[] = {{0, 0}, {5, 429496729}, {51, 0}, {-3, 0}};
  for (const row& r : rows) {
    x_comp_offset_number = r.offset;
    update_x_compensation_terms();
    EXPECT_EQ(x_comp_factor, r.factor) << r.offset;
  }
}

TEST_F(motor_words, SetChannelPositionMovesBothRegistersByTheChange) {
  copy_axis_parameters_to_boards();
  motor_channel_rec* ch = motor_channel(2);
  ch->position_reg_a = 100;
  ch->position_reg_b = 1000;
  set_channel_position(2, 150);
  EXPECT_EQ(ch->position_reg_a, 150);
  EXPECT_EQ(ch->position_reg_b, 1050);
  set_channel_position(12, 5);  // no such axis: nothing
  set_channel_position(-1, 5);
  EXPECT_EQ(ch->position_reg_a, 150);
}

}  // namespace
