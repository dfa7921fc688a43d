// The LATHE's parameter application and power-up checks: the channel map and
// the second-board check over twelve axes, the fuse-level roots, the warm-up
// corrections of X and Z, and the table alarms of a damaged image.
#include <gtest/gtest.h>

#include <algorithm>

#include "../executive/exec_core_fixture.h"
#include "../support/ticker.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/drive_faults.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "offsets/offset_tables.h"

namespace {

bool listed(int16_t n) { return std::find(alarm_list, alarm_list + alarm_count, n) != alarm_list + alarm_count; }

struct lathe_parameter_application : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    for (int16_t a = 0; a < 12; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1000);
      set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
      set_axis_parameter(KIND_AXIS_CHANNEL, a, a < 6 ? a : 16);
    }
    second_board_present.store(0);
    alarm_count = 0;
  }
  void TearDown() override { second_board_present.store(0); }
};

TEST_F(lathe_parameter_application, ChannelMapKeepsTheHigherAxisOfOneChannel) {
  set_axis_parameter(KIND_AXIS_CHANNEL, 2, 3);
  set_axis_parameter(KIND_AXIS_CHANNEL, 10, 3);
  set_axis_parameter(KIND_AXIS_CHANNEL, 7, 0x10007);  // the low 16 bits name the channel
  axis_channel_map[9] = 42;
  apply_machine_parameters();
  EXPECT_EQ(axis_channel_map[3], 10);
  EXPECT_EQ(axis_channel_map[7], 7);
  EXPECT_EQ(axis_channel_map[9], 42);  // named by no axis: kept
  for (int16_t c = 12; c < 16; ++c) EXPECT_EQ(axis_channel_map[c], c);
}

TEST_F(lathe_parameter_application, EnabledAxisBeyondChannelFivePosts170AfterEveryChange) {
  struct row {
    int16_t axis;
    int32_t channel, switches;
    uint8_t board2;
    bool alarm;
  } rows[] = {
      {11, 6, 0, 0, true},           {10, 7, 0, 0, true},  {11, 6, SW_DISABLED, 0, false},
      {11, 6, 0, 1, false},          {4, 5, 0, 0, false},
  };
  for (auto r : rows) {
    SetUp();
    set_axis_parameter(KIND_AXIS_CHANNEL, r.axis, r.channel);
    set_axis_parameter(KIND_SWITCHES, r.axis, r.switches);
    second_board_present.store(r.board2);
    for (int pass = 0; pass < 2; ++pass) {
      alarm_count = 0;
      apply_machine_parameters();
      EXPECT_EQ(listed(170), r.alarm) << r.axis << " pass " << pass;
    }
  }
}

TEST_F(lathe_parameter_application, FuseRootsForTwelveAxesWithTheSecondBoardElseSix) {
  for (int16_t a = 0; a < 12; ++a) {
    set_axis_parameter(KIND_FUSE_LEVEL, a, (a + 2) * (a + 2));
    fuse_level_root[a] = -1;
  }
  apply_machine_parameters();
  EXPECT_EQ(fuse_level_root[5], 7);
  EXPECT_EQ(fuse_level_root[6], -1);
  EXPECT_EQ(fuse_level_root[11], -1);
  second_board_present.store(1);
  apply_machine_parameters();
  EXPECT_EQ(fuse_level_root[6], 8);
  EXPECT_EQ(fuse_level_root[11], 13);
}

TEST_F(lathe_parameter_application, WarmupCorrectsXAndZOnly) {
  struct row {
    int32_t minutes;
    int32_t x, y, z;  // expected corrections
  } rows[] = {{0, 0, 0, 0}, {10, 250, 0, -100}};
  for (auto r : rows) {
    set_setting(SETTING_DIMENSIONING, 0);
    set_setting(SETTING_WARMUP_TIME, r.minutes);
    set_setting(SETTING_WARMUP_X_DISTANCE, 2500);   // 0.25 in
    set_setting(SETTING_WARMUP_X_DISTANCE + 1, 1000);
    set_setting(SETTING_WARMUP_Z_DISTANCE, -1000);
    for (int16_t a = 0; a < 3; ++a) set_axis_parameter(KIND_RATIO, a, 1000);  // 1000 counts an inch
    compute_warmup_offsets();
    update_warmup_offsets();
    // At tick 0 the whole distance applies.
    EXPECT_EQ(warmup_offset[0], r.x) << r.minutes;
    EXPECT_EQ(warmup_offset[1], r.y) << r.minutes;
    EXPECT_EQ(warmup_offset[2], r.z) << r.minutes;
    if (r.minutes == 0) EXPECT_EQ(warmup_period, -1);
  }
}

TEST_F(lathe_parameter_application, StartUpKeepsTheTurretsToolAndAppliesTheParameters) {
  set_parameter(parameter_slot(PAR_TOOL_CHANGER_TYPE), 1);  // turret type 1: no umbrella changer here
  tool_in_spindle.store(7);
  set_axis_parameter(KIND_AXIS_CHANNEL, 11, 6);
  set_axis_parameter(KIND_SWITCHES, 11, 0);
  {
    ticker running;
    startup_second_stage();
  }
  EXPECT_EQ(tool_in_spindle.load(), 7);
  EXPECT_TRUE(listed(170));  // the parameters were applied
  EXPECT_EQ(axis_channel_map[6], 11);
}

struct lathe_power_up_tables : exec_core_test {
  ticker clock;  // the battery samples wait for ticks
  void SetUp() override {
    exec_core_test::SetUp();
    input_word.fetch_or(input_bit_mcode_finish);  // M-FIN reads 1
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_RATIO, a, 1000);
    renew_all_check_words();
    alarm_count = 0;
  }
  void start() {
    alarm_count = 0;
    parameter_crc_bad = 0;
    check_parameters_at_start();
    compare_parameter_check_word();
    verify_stored_tables();
  }
};

TEST_F(lathe_power_up_tables, DamagedTablesRaiseTheirAlarms) {
  start();
  EXPECT_EQ(alarm_count, 0);
  // Offsets: 204, and the alarm stays until the table is rewritten.
  tool_offset_table[TOOL_Z_GEOMETRY][3] += 77;
  start();
  EXPECT_TRUE(listed(204));
  start();
  EXPECT_TRUE(listed(204));
  renew_all_check_words();
  // Settings: 202 once, BAUD RATE SELECT 9.
  set_setting(SETTING_BAUD_RATE, 3);
  table_check_words[CHECK_SETTINGS] = int16_t(table_check_words[CHECK_SETTINGS] + 1);
  start();
  EXPECT_TRUE(listed(202));
  EXPECT_EQ(get_setting(SETTING_BAUD_RATE), 9);
  start();
  EXPECT_FALSE(listed(202));
  // The C lead-screw table belongs to the lead-screw word: 203.
  bbu_image[bbu::lead_screw_c + 9] = 1;
  start();
  EXPECT_TRUE(listed(203));
  renew_all_check_words();
  // No rotary-table store and no tool management: neither 261 nor 323.
  table_check_words[CHECK_ROTARY] = int16_t(table_check_words[CHECK_ROTARY] + 1);
  table_check_words[CHECK_TOOL_MGMT] = int16_t(table_check_words[CHECK_TOOL_MGMT] + 1);
  set_parameter(parameter_slot(315), 0x10000000);
  renew_all_check_words();
  table_check_words[CHECK_ROTARY] = int16_t(table_check_words[CHECK_ROTARY] + 1);
  start();
  EXPECT_FALSE(listed(261));
  EXPECT_FALSE(listed(323));
  // M-FIN reading 0 raises 129 unless NO MFIN CHK ON P-UP is set.
  input_word.fetch_and(~input_bit_mcode_finish);
  start();
  EXPECT_TRUE(listed(129));
  set_parameter(parameter_slot(278), 0x20000);
  renew_all_check_words();
  start();
  EXPECT_FALSE(listed(129));
}

}  // namespace
