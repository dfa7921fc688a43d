// The LATHE core services: alarm posting with the high-pressure coolant,
// controller alarm codes through the channel map, the screw thermal
// coefficients, the axis unit factors and travel limits, and the alarm
// titles of the lathe text table.
#include <gtest/gtest.h>

#include "../executive/exec_core_fixture.h"
#include "emulator/hw_hooks.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/drive_faults.h"
#include "executive/io_numbers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/power_up.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "lathe/control/high_pressure_coolant.h"
#include "screen/lang_texts.h"

namespace {

using lathe_core = exec_core_test;

constexpr int32_t LSW_ROTARY = 0x20000000;

void set_common_switch_2(int32_t v) { set_parameter(parameter_slot(209), v); }

}  // namespace

TEST_F(lathe_core, NewAlarmStopsTheHighPressureCoolantARepeatedOneOnlySetsTheFlag) {
  struct row {
    bool hpc_enable;
    bool repeated;
    bool pump_after;      // output 27
    bool coolant_after;   // output 5
    int16_t hpc_on_after;
  } rows[] = {
      {true, false, false, false, 0},
      {true, true, true, true, -1},   // already listed: nothing switched
      {false, false, true, false, -1}, // no HPC ENABLE: the high-pressure coolant stays
  };
  for (const auto& r : rows) {
    alarm_count = 0;
    set_common_switch_2(r.hpc_enable ? LCS2_HPC_ENABLE : 0);
    if (r.repeated) post_alarm(160);
    hpc_on = -1;
    hpc_state = 3;
    write_output_relay_hw(OUTPUT_TSC_PUMP, 1);
    write_output_relay_hw(OUTPUT_COOLANT_PUMP, 1);
    post_alarm(160);
    EXPECT_EQ(alarm_already_listed, r.repeated ? 1 : 0);
    EXPECT_EQ(read_output(OUTPUT_TSC_PUMP) != 0, r.pump_after) << r.hpc_enable << r.repeated;
    EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP) != 0, r.coolant_after) << r.hpc_enable << r.repeated;
    EXPECT_EQ(hpc_on, r.hpc_on_after);
    EXPECT_EQ(hpc_state, r.hpc_on_after ? 3 : 0);
  }
}

TEST_F(lathe_core, AQuietAlarmRefusesTheHundredAndFirst) {
  for (int16_t n = 101; n < 201; ++n) post_alarm_quietly(n);
  ASSERT_EQ(alarm_count, 100);
  post_alarm_quietly(700);
  EXPECT_EQ(alarm_count, 100);
  EXPECT_EQ(int(alarm_list[99]), 200);
  EXPECT_EQ(sizeof alarm_list[0], 2u);  // 16-bit entries on the lathe
}

TEST_F(lathe_core, ControllerAlarmCodesThroughTheChannelMap) {
  // AXIS CHANNEL: X 0, Z 2 (Y and the others name channels beyond the map).
  for (int16_t axis = 0; axis < 12; ++axis) set_axis_parameter(KIND_AXIS_CHANNEL, axis, 99);
  set_axis_parameter(KIND_AXIS_CHANNEL, 0, 0);
  set_axis_parameter(KIND_AXIS_CHANNEL, 2, 2);
  build_axis_channel_map();
  EXPECT_EQ(axis_channel_map[0], 0);
  EXPECT_EQ(axis_channel_map[2], 2);
  EXPECT_EQ(axis_channel_map[14], 14);
  EXPECT_EQ(axis_channel_map[15], 15);
  struct row {
    int16_t code, board, ticks, alarm;
  } rows[] = {
      {1, 0, 100, 103},    // row 0, column 0, X's channel
      {3, 0, 100, 105},    // Z
      {89, 0, 3, 0},       // code 89 in the first ticks: nothing
      {89, 0, 5, 101},     // then the row's own communication failure
      {89, 1, 5, 791},     //   on the second board too, unmapped
      {0, 0, 100, 239},    // code - 1 negative
      {0, 1, 100, 799},
      {113, 0, 100, 239},  // column 14
      {113, 1, 100, 799},
      {8, 0, 100, 237},    // channel 7 of the first board: row 15
      {7, 0, 100, 709},    // channel 6: row 14
  };
  for (const auto& r : rows) {
    tick_count.store(uint32_t(r.ticks));
    EXPECT_EQ(axis_fault_alarm(r.code, r.board), r.alarm) << r.code << "/" << r.board;
  }
  // Map entry 0 naming axis 2: code 1 gives Z's alarm.
  set_axis_parameter(KIND_AXIS_CHANNEL, 2, 0);
  build_axis_channel_map();
  EXPECT_EQ(axis_fault_alarm(1, 0), 105);
  // Two axes on one channel: the higher index wins.
  set_axis_parameter(KIND_AXIS_CHANNEL, 5, 0);
  build_axis_channel_map();
  EXPECT_EQ(axis_channel_map[0], 5);
  // A channel no axis names keeps its entry.
  EXPECT_EQ(axis_channel_map[2], 2);
  // The ring of codes per board.
  tick_count.store(100);
  EXPECT_EQ(drive_fault_log_index(1), 3);  // 89, 0 and 113 above
  EXPECT_EQ(drive_fault_log(1)[2], 113);
  drive_fault_log_index(1) = 0;
  for (int16_t i = 1; i <= 17; ++i) axis_fault_alarm(i, 1);
  EXPECT_EQ(drive_fault_log(1)[0], 17);
  EXPECT_EQ(drive_fault_log_index(1), 1);
  // An axis's alarm by its own channel's row.
  set_axis_parameter(KIND_AXIS_CHANNEL, 1, 7);
  EXPECT_EQ(get_axis_controller_alarm(13, 1), 665);
  set_axis_parameter(KIND_AXIS_CHANNEL, 1, 0x10002);  // the low 16 bits count
  EXPECT_EQ(get_axis_controller_alarm(0, 1), 105);
}

TEST_F(lathe_core, ScrewThermalCoefficientsOfXAndZ) {
  struct row {
    int32_t coefficient;
    int32_t percent;
    int32_t result;
  } rows[] = {
      {1000, 10, 1100},
      {-1000, 10, -1100},
      {1717000000, 10, 1717000000 + 171700000},
      {1717000001, 50, 1717000001},  // taken unchanged
      {2000000000, -50, 2000000000},
      {150, 3, 153},
  };
  for (const auto& r : rows) {
    set_axis_parameter(KIND_SCREW_COMP_COEF, 0, r.coefficient);
    set_axis_parameter(KIND_SCREW_COMP_COEF, 2, r.coefficient);
    set_setting(158, r.percent);
    set_setting(160, r.percent);
    screw_comp_coefficients[1] = 7;
    apply_screw_thermal_settings();
    EXPECT_EQ(screw_comp_coefficients[0], r.result) << r.coefficient;
    EXPECT_EQ(screw_comp_coefficients[2], r.result) << r.coefficient;
    EXPECT_EQ(screw_comp_coefficients[1], 0);  // the lathe has no Y result
  }
}

TEST_F(lathe_core, AxisUnitFactorsAndTravelLimits) {
  struct row {
    int16_t axis;
    bool rotary;
    int32_t encoder;  // ENC. SCALE FACTOR
    bool metric;
    int32_t scale;
  } rows[] = {
      {0, false, 0, false, 10000}, {0, false, 0, true, 25400}, {3, true, 0, false, 1000},
      {3, true, 0, true, 1000},    {11, false, 3, false, 30000}, {10, true, 5, true, 5000},
      {5, false, 2, true, 50800},
  };
  for (const auto& r : rows) {
    set_setting(9, r.metric ? 1 : 0);
    set_axis_parameter(KIND_SWITCHES, r.axis, r.rotary ? LSW_ROTARY : 0);
    set_axis_parameter(KIND_ENC_SCALE_FACTOR, r.axis, r.encoder);
    compute_axis_unit_scales();
    EXPECT_EQ(axis_unit_scale[r.axis], r.scale) << r.axis << (r.metric ? " metric" : " inch");
  }
  set_setting(9, 0);
  for (int16_t axis = 0; axis < 12; ++axis) {
    set_axis_parameter(KIND_SWITCHES, axis, 0);
    set_axis_parameter(KIND_ENC_SCALE_FACTOR, axis, 0);
    set_axis_parameter(KIND_RATIO, axis, 10000);  // one count a unit
  }
  set_axis_parameter(KIND_MAX_TRAVEL, 0, 0);
  set_axis_parameter(KIND_MAX_TRAVEL, 2, 250000);
  set_axis_parameter(KIND_MAX_TRAVEL, 5, 40000);
  set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 4, 1234);
  set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 7, 77);
  travel_upper_limit[1] = 5;
  compute_axis_unit_scales();
  EXPECT_EQ(travel_lower_limit[0], 0);  // MAX TRAVEL 0
  EXPECT_EQ(travel_lower_limit[2], -250000);
  EXPECT_EQ(travel_upper_limit[1], 0);
  EXPECT_EQ(travel_upper_limit[4], 1234);
  EXPECT_EQ(travel_upper_limit[5], 40000);
  EXPECT_EQ(travel_upper_limit[7], 77);
  EXPECT_EQ(in_position_tolerance[4], 0);
  set_parameter(parameter_slot(278), LCS3_HYDRAULIC_TAILSTOCK);
  compute_axis_unit_scales();
  EXPECT_EQ(in_position_tolerance[4], 2);
}

TEST_F(lathe_core, AxisUnavailableOnlyForAnInvisibleAxis) {
  set_axis_parameter(KIND_SWITCHES, 3, SW_INVIS_AXIS);
  EXPECT_EQ(axis_unavailable(3), -1);
  set_axis_parameter(KIND_SWITCHES, 3, SW_DISABLED);
  EXPECT_EQ(axis_unavailable(3), 0);
}

TEST_F(lathe_core, EveryAlarmPostedHereHasItsLatheTitle) {
  install_english();
  std::vector<int16_t> numbers = {239, 798, 799, 307, 314, 315, 436, 170, 973};
  for (const auto& row : controller_alarm_table)
    for (int16_t n : row) numbers.push_back(n);
  for (int16_t n : numbers) {
    const char* title = get_alarm_text(n, 0, 0);
    ASSERT_NE(title, nullptr) << n;
    EXPECT_GT(std::strlen(title), 3u) << n;
    EXPECT_STRNE(title, "UNDEFINED") << n;
    EXPECT_GT(std::strlen(title + std::strlen(title) + 1), 20u) << n << ": a description follows the title";
  }
  EXPECT_STREQ(get_alarm_text(239, 0, 0), "UNKNOWN TELDO1 ALARM");
  EXPECT_STREQ(get_alarm_text(799, 0, 0), "UNUSED TELDO2 ERROR");
  EXPECT_STREQ(get_alarm_text(798, 0, 0), "UNUSED TELDO2 ERROR");
}
