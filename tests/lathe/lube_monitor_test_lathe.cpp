// The LATHE's lubrication pressure monitor: which input is the way-lube
// switch, the secondary spindle's circuit and its statuses, the oil-pressure
// check of the way-lube pump, and the lube-level alarms' LATHE additions.
#include <gtest/gtest.h>

#include "../executive/machine_fixture.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/cycle_state.h"
#include "executive/devices/lube_monitor.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/devices/lube_monitor_lathe.h"
#include "program/directory.h"
#include "program/program_memory.h"

namespace {

constexpr int32_t cycle_time = 100;

struct LatheLubeMonitor : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    parameter(PAR_LUBE_CYCLE_TIME, cycle_time);
    parameter(PAR_SS_LUBE_CYCLE_TIME, 0);
    parameter(LPAR_LUBE_CHECK_DELAY, 3);
    parameter(57, 0);      // COMMON SWITCH 1: OILER ON/OFF clear, the way lube counts without its pump
    parameter(278, 0x4000);  // COMMON SWITCH 3 as shipped
    reset_lathe_lube_monitor_words();
    alarm_count = 0;
    cycle_running = 0;
    hpc_state = 0;
  }
  void TearDown() override { cycle_running = 0; }
  static void bank2_on(int16_t n) { input_word_2.fetch_or(1u << (31 - input_bit_map[n])); }
  static void output_on(int16_t n) { output_word.fetch_or(1u << n); }
  // Enough elapsed ticks in one call to pass the cycle time.
  static int16_t long_pass() { return run_lathe_lube_monitor(cycle_time + 1); }
};

TEST_F(LatheLubeMonitor, TheWayLubeSwitchFollowsSsLubeCycleTime) {
  const struct { int32_t ss_cycle; int16_t input13, bank2_9; int16_t status; int16_t alarm; } rows[] = {
      {0, 1, 0, -1, ALARM_LOW_LUBE},   // no SS circuit: input 13 is the way-lube switch
      {0, 0, 1, 0, 0},                 // second-bank input 9 means nothing then
      {500, 0, 1, -1, ALARM_LOW_LUBE}, // with the SS circuit: second-bank input 9
      {500, 1, 0, 0, 0},               // input 13 is the oil-pressure switch (its pump is off)
  };
  for (const auto& r : rows) {
    SetUp();
    parameter(PAR_SS_LUBE_CYCLE_TIME, r.ss_cycle);
    if (r.input13) input_on(INPUT_LOW_LUBE_PRESSURE);
    if (r.bank2_9) bank2_on(9);
    EXPECT_EQ(long_pass(), r.status) << r.ss_cycle << " " << r.input13 << r.bank2_9;
    EXPECT_EQ(alarm_count, r.alarm ? 1 : 0);
    if (r.alarm) EXPECT_TRUE(alarm_listed(r.alarm));
    EXPECT_EQ(lathe_way_lube_on_time, 0) << "a posted alarm starts the count anew";
  }
}

TEST_F(LatheLubeMonitor, StatusesOfBothCircuits) {
  // busy: a program cycle runs, so the circuits warn instead of alarming.
  const struct { bool way_low, ss_low, busy; int16_t status; } rows[] = {
      {true, false, true, -2},   {false, true, true, -10}, {true, true, true, -12},
      {false, true, false, -20}, {true, true, false, -21},
  };
  for (const auto& r : rows) {
    SetUp();
    parameter(PAR_SS_LUBE_CYCLE_TIME, cycle_time);
    output_on(LOUTPUT_PARTS_CATCHER);  // the secondary spindle's lube pump runs
    if (r.way_low) bank2_on(9);
    if (r.ss_low) bank2_on(10);
    cycle_running = r.busy ? 1 : 0;
    EXPECT_EQ(long_pass(), r.status) << r.way_low << r.ss_low << r.busy;
    if (r.ss_low && !r.busy) EXPECT_TRUE(alarm_listed(LALARM_SS_LOW_LUBE));
  }
}

TEST_F(LatheLubeMonitor, OilPressureCountsCallsOfThePump) {
  parameter(PAR_SS_LUBE_CYCLE_TIME, 500);
  output_on(OUTPUT_SPINDLE_MOTOR_FAN);  // the way-lube pump
  input_on(INPUT_LOW_LUBE_PRESSURE);
  hpc_state = 5;
  // Three calls (the check delay) only count the pump, whatever ticks pass.
  for (int i = 0; i < 3; ++i) run_lathe_lube_monitor(1000);
  EXPECT_EQ(oil_pump_run_count, 3);
  EXPECT_EQ(oil_low_pressure_count, 0);
  // Then three low readings, and the alarm with both counts back to 0.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(run_lathe_lube_monitor(1), 0);
  EXPECT_EQ(oil_low_pressure_count, 2);
  EXPECT_FALSE(alarm_listed(LALARM_LOW_OIL_PRESSURE));
  EXPECT_EQ(run_lathe_lube_monitor(1), 0) << "the oil check leaves the status alone";
  EXPECT_TRUE(alarm_listed(LALARM_LOW_OIL_PRESSURE));
  EXPECT_EQ(oil_pump_run_count, 0);
  EXPECT_EQ(oil_low_pressure_count, 0);
  EXPECT_EQ(hpc_state, HPC_STEP_STOP);
  // A pressure that comes good clears the low count; the pump off clears the run count.
  alarm_count = 0;
  for (int i = 0; i < 5; ++i) run_lathe_lube_monitor(1);
  input_word.store(0);
  run_lathe_lube_monitor(1);
  EXPECT_EQ(oil_low_pressure_count, 0);
  output_word.store(0);
  run_lathe_lube_monitor(1);
  EXPECT_EQ(oil_pump_run_count, 0);
}

TEST_F(LatheLubeMonitor, NoOilCheckWithoutTheSsCircuit) {
  output_on(OUTPUT_SPINDLE_MOTOR_FAN);
  for (int i = 0; i < 10; ++i) run_lathe_lube_monitor(1);
  EXPECT_EQ(oil_pump_run_count, 0);
  EXPECT_EQ(ss_lube_on_time, 0);
}

}  // namespace
