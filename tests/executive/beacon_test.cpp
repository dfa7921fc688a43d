// Status beacon: the events that change the beacon state, the brake-oil
// substitution, the GRAPHICS rule, and the lamp service that turns a state
// into the green (28) and red (29) outputs with a 38-on, 12-off flash.
#include "config.h"
#include <gtest/gtest.h>

#include "executive/devices/beacon.h"
#include "executive/devices/door_hold.h"
#include "executive/timed_monitors.h"
#include "interpreter/execution.h"
#include "machine_fixture.h"

namespace {

struct Beacon : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    parameter(209, CS2_GREEN_BEACON | CS2_RED_BEACON);
  }
  static int16_t green() { return read_output(OUTPUT_GREEN_BEACON); }
  static int16_t red() { return read_output(OUTPUT_RED_BEACON); }
};

TEST_F(Beacon, EventsChangeTheStateByTheirRules) {
  struct {
    const char* name;
    int16_t before;
    int16_t event;
    int16_t alarms;
    int16_t running;     // execution_state
    int16_t hold;        // door_hold_active
    int16_t door;        // input 9
    int32_t s51;
    bool graphics;
    int16_t brake_oil;   // the latched brake-oil fault
    int16_t after;
  } rows[] = {
      {"idle after running", 1, 0, 0, 0, 0, 0, 0, false, 0, 0},
      {"idle refused by an alarm", 3, 0, 1, 0, 0, 0, 0, false, 0, 3},
      {"idle refused while executing", 1, 0, 0, 1, 0, 0, 0, false, 0, 1},
      {"idle refused by a door hold", 2, 0, 0, 0, -1, 0, 0, false, 0, 2},
      {"running", 0, 1, 0, 0, 0, 0, 0, false, 0, 1},
      {"stop after idle stays idle", 0, 2, 0, 0, 0, 0, 0, false, 0, 0},
      {"stop after running", 1, 2, 0, 0, 0, 0, 0, false, 0, 2},
      {"stop while stopped", 2, 2, 0, 0, 0, 0, 0, false, 0, 2},
      {"stop after finished", 4, 2, 0, 0, 0, 0, 0, false, 0, 4},
      {"alarm with an alarm", 1, 3, 1, 0, 0, 0, 0, false, 0, 3},
      {"alarm without one", 3, 3, 0, 0, 0, 0, 0, false, 0, 0},
      {"finished", 1, 4, 0, 0, 0, 0, 0, false, 0, 4},
      {"door opened after the end", 4, 5, 0, 0, 0, 1, 0, false, 0, 0},
      {"door closed after the end", 4, 5, 0, 0, 0, 0, 0, false, 0, 4},
      {"door opened under the override", 4, 5, 0, 0, 0, 1, 1, false, 0, 4},
      {"door opened while running", 1, 5, 0, 0, 0, 1, 0, false, 0, 1},
      {"running with the brake-oil fault", 0, 1, 0, 0, 0, 0, 0, false, 1, 6},
      {"stop with the brake-oil fault", 1, 2, 0, 0, 0, 0, 0, false, 1, 7},
      {"running on graphics", 0, 1, 0, 0, 0, 0, 0, true, 0, 0},
      {"stop on graphics", 1, 2, 0, 0, 0, 0, 0, true, 0, 1},
      {"brake oil on graphics", 0, 1, 0, 0, 0, 0, 0, true, 1, 0},
      {"finished on graphics", 1, 4, 0, 0, 0, 0, 0, true, 0, 4},
      {"brake-oil monitor", 1, 13, 0, 0, 0, 0, 0, false, 0, 13},
      {"beyond the table", 1, 14, 0, 0, 0, 0, 0, false, 0, 1},
      {"negative", 1, -1, 0, 0, 0, 0, 0, false, 0, 1},
  };
  parameter(291, 10);  // LOW BRAKE OIL TIME: the monitor is on
  for (const auto& r : rows) {
    // The LATHE has no brake-oil states and waits for a feed hold instead of a
    // door hold (tests/lathe/run_time_blocks_test_lathe.cpp has its rows).
    if (is_lathe && (r.brake_oil || r.hold)) continue;
    beacon_state = r.before;
    alarm_count = r.alarms;
    execution_state = r.running;
    door_hold_active = r.hold;
    input_word.store(r.door ? 1u << (31 - input_bit_map[INPUT_DOOR_SAFETY_SWITCH]) : 0);
    set_setting(SETTING_DOOR_HOLD_OVERRIDE, r.s51);
    current_display = r.graphics ? DISPLAY_GRAPHICS : 0;
    brake_oil_fault = r.brake_oil;
    set_beacon_state(r.event);
    EXPECT_EQ(beacon_state, r.after) << r.name;
  }
}

TEST_F(Beacon, BrakeOilFaultCountsOnlyWhileItsMonitorIsOn) {
  brake_oil_fault = 1;
  set_beacon_state(BEACON_RUNNING);
  EXPECT_EQ(beacon_state, BEACON_RUNNING);
}

// A flash starts with the lamp on, goes off after 38 service calls and on
// again after 12 more.
TEST_F(Beacon, FlashIsThirtyEightCallsOnAndTwelveOff) {
  beacon_state = BEACON_ALARM;  // red flashing, green off
  int16_t expected = 1;
  int on_calls = 0, off_calls = 0;
  for (int call = 1; call <= 101; ++call) {
    run_beacon_outputs();
    if (call == 1 + 38 || call == 1 + 38 + 12 + 38) expected = 0;
    if (call == 1 + 38 + 12 || call == 1 + 38 + 12 + 38 + 12) expected = 1;
    ASSERT_EQ(red(), expected) << "call " << call;
    ASSERT_EQ(green(), 0) << "call " << call;
    (red() ? on_calls : off_calls)++;
  }
  EXPECT_EQ(on_calls, 38 + 38 + 1);
  EXPECT_EQ(off_calls, 12 + 12);
}

TEST_F(Beacon, StatesDriveTheLampsOrLeaveThemUnchanged) {
  struct {
    int16_t state;
    int16_t green;  // after one service call, both lamps having been on
    int16_t red;
  } rows[] = {
      {0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 1}, {4, 1, 0}, {5, 1, 1}, {6, 1, 1},
      {7, 1, 1}, {8, 0, 1}, {9, 1, 1}, {10, 1, 1}, {11, 1, 0}, {12, 1, 1}, {13, 1, 1},
  };
  for (const auto& r : rows) {
    beacon_state = 9;  // green on
    run_beacon_outputs();
    beacon_state = 12;  // red on as well
    run_beacon_outputs();
    ASSERT_EQ(green() + red(), 2);
    beacon_state = r.state;
    run_beacon_outputs();
    EXPECT_EQ(green(), r.green) << "state " << r.state;
    EXPECT_EQ(red(), r.red) << "state " << r.state;
  }
}

TEST_F(Beacon, UnfittedLampsAndTheWorklightAreLeftAlone) {
  struct {
    int32_t cs2;
    int32_t cs5;
    int16_t green;
    int16_t red;
  } rows[] = {
      {CS2_GREEN_BEACON | CS2_RED_BEACON, 0, 1, 1},
      {CS2_GREEN_BEACON, 0, 1, 0},
      {CS2_RED_BEACON, 0, 0, 1},
      {CS2_GREEN_BEACON | CS2_RED_BEACON, CS5_WORKLIGHT_VIA_GWELP, 0, 0},
  };
  for (const auto& r : rows) {
    reset_beacon_words();
    output_word.store(0);
    parameter(209, r.cs2);
    parameter(737, r.cs5);
    beacon_state = 7;  // both flashing, so both turn on at the first call
    run_beacon_outputs();
    EXPECT_EQ(green(), r.green) << r.cs2 << " " << r.cs5;
    EXPECT_EQ(red(), r.red) << r.cs2 << " " << r.cs5;
  }
}

TEST_F(Beacon, ControllerWordFollowsRunningAndIdle) {
  beacon_state = BEACON_RUNNING;
  apply_beacon_state();
  EXPECT_EQ(beacon_controller_words[0], 1);
  beacon_state = BEACON_STOPPED;
  apply_beacon_state();
  EXPECT_EQ(beacon_controller_words[0], 1);
  beacon_state = BEACON_IDLE;
  apply_beacon_state();
  EXPECT_EQ(beacon_controller_words[0], 0);
  beacon_controller_words[1] = 5;
  beacon_state = 3;
  init_beacon();
  EXPECT_EQ(beacon_state, 0);
  EXPECT_EQ(beacon_controller_words[1], 0);
}

}  // namespace
