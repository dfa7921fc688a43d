// Door, spindle-load and tool-clamp supervision, the lubrication monitor, the
// timed monitors (brake oil, spindle fan), the chip conveyor commands and the
// cabinet temperature log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "executive/controller_mailbox.h"
#include "config.h"
#include "diagnostics/tool_load.h"
#include "emulator/hw_hooks.h"
#include "executive/bbu_layout.h"
#include "executive/cabinet_temperature.h"
#include "executive/controller_registers.h"
#include "executive/devices/beacon.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_supervision.h"
#include "executive/devices/lube_monitor.h"
#include "executive/machine_services.h"
#include "executive/reset.h"
#include "executive/timed_monitors.h"
#include "interpreter/execution.h"
#include "machine_fixture.h"
#include "pages/operator_pages.h"
#include "screen/status_bar.h"

namespace {

// Fixture for the monitor tests. machine_ready is stored after the base set-up, so nothing done
// there can overwrite it.
struct Monitors : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    machine_ready.store(1);
  }
  static void input(int16_t n, int16_t on) {
    // The map counts bits from the top of the word: an entry of 0 gives 0x80000000 and 31 gives 1.
    // Callers pass the input number, not the bit, and the atomic or/and leaves the other inputs as
    // they were.
    const uint32_t bit = 1u << (31 - input_bit_map[n]);
    if (on) input_word.fetch_or(bit);
    else input_word.fetch_and(~bit);
  }
  // Resets just the count, which is enough for a table test to start its next row without the
  // previous row's alarm.
  static void clear_alarms() { alarm_count = 0; }
};

// --- spindle load ---

TEST_F(Monitors, LoadWordRoundsToWholePercent) {
  // One percent is 83558 x 256 raw. Half of 83558 is 41779, so 41779 rounds up to 1 and 41778
  // falls to 0.
  struct {
    uint32_t raw;
    int16_t percent;
  } rows[] = {{83558u * 256, 1}, {41778u * 256, 0}, {41779u * 256, 1}, {0, 0}};
  for (const auto& r : rows) {
    // The load is read from this register in spite of its name; the low eight bits lie below the
    // scale the rows use.
    analog_registers[ANALOG_COOLANT_LEVEL].store(r.raw);
    supervise_spindle_load(1);
    EXPECT_EQ(spindle_load_pct, r.percent) << r.raw;
  }
}

TEST_F(Monitors, AutofeedStepsFromTheirParameters) {
  // The rows fit a tenth of the parameter, truncated and held to 1..10: 55 gives 5, 250 gives 25
  // cut to 10, and 5 gives 0 raised to 1.
  struct {
    int32_t parameter;
    int16_t step;
  } rows[] = {{5, 1}, {250, 10}, {55, 5}, {100, 10}, {10, 1}};
  for (const auto& r : rows) EXPECT_EQ(autofeed_step(r.parameter), r.step) << r.parameter;
}

TEST_F(Monitors, LoadMaximumIsKeptOnlyForToolsOfTheTable) {
  parameter(57, CS1_SPINDLE_LOAD_MONITOR);
  controller_device_command.store(1);
  // Forty times the one-percent value; the product, 855633920, still fits 32 bits.
  analog_registers[ANALOG_COOLANT_LEVEL].store(83558u * 256 * 40);
  tool_in_spindle.store(3);
  supervise_spindle_load(1);
  // Tool numbers start at 1 and entries at 0, so tool 3 keeps its maximum in entry 2. Tool 0
  // therefore has no entry.
  EXPECT_EQ(tool_load_max[2], 40);
  // An empty spindle touches no entry.
  uint16_t before[200];
  std::memcpy(before, tool_load_max, sizeof before);
  tool_in_spindle.store(0);
  supervise_spindle_load(1);
  EXPECT_EQ(std::memcmp(before, tool_load_max, sizeof before), 0);
}

// --- tool clamp and door ---

TEST_F(Monitors, ToolClampFaultAfterThreeTicks) {
  parameter(64, 1000);  // Z TOOL CHANGE OFFSET
  struct {
    int16_t low_air;
    int16_t alarm;
  } rows[] = {{0, ALARM_TOOL_CLAMP_FAULT}, {1, ALARM_LOW_AIR_DURING_ATC}};
  // Both rows create the same clamp fault and differ in the air input alone, which decides the
  // alarm that is posted. The fault count and the door hold outlast a row, so they are cleared by
  // hand.
  for (const auto& r : rows) {
    clear_alarms();
    door_hold_active = 0;
    clamp_fault_count = 0;
    input(INPUT_TOOL_CHANGER_IN, 1);
    input(INPUT_LOW_AIR_PRESSURE, r.low_air);
    axis_jog_states[2] = 2;
    // Z stands at 500, below the 1000 stored in parameter 64.
    axis_command_position[2].store(500);
    // Three calls count the fault without an alarm; the fourth posts it and sets the door hold to
    // -1.
    for (int t = 0; t < 3; ++t) supervise_tool_clamp(1);
    EXPECT_EQ(alarm_count, 0);
    supervise_tool_clamp(1);
    EXPECT_TRUE(alarm_listed(r.alarm)) << r.alarm;
    EXPECT_EQ(door_hold_active, -1);
  }
  // The condition gone, the count starts again.
  input(INPUT_TOOL_CHANGER_IN, 0);
  supervise_tool_clamp(1);
  EXPECT_EQ(clamp_fault_count, 0);
}

TEST_F(Monitors, DoorOpenedWhileLockedIsALockFailure) {
  parameter(57, CS1_SAFETY_CIRCUIT);
  struct {
    int32_t cs4;
    bool alarm, hold;
  } rows[] = {{0, true, false}, {CS4_SAFETY_SWITCH, false, true}};
  // The door switch reads 1 while the lock output is on in both rows. CS4_SAFETY_SWITCH turns the
  // lock-failure alarm into a door hold, so exactly one of the two reactions is expected.
  for (const auto& r : rows) {
    clear_alarms();
    door_hold_active = 0;
    door_hold_word = 0;
    parameter(315, r.cs4);
    write_output_relay_hw(OUTPUT_CE_DOOR_LOCK, 1);  // locked (DOOR SAFETY SW INV off)
    input(INPUT_DOOR_SAFETY_SWITCH, 1);
    supervise_door();
    EXPECT_EQ(alarm_listed(ALARM_DOOR_LOCK_FAILURE), r.alarm) << r.cs4;
    EXPECT_EQ(door_hold_active == -1, r.hold) << r.cs4;
  }
}

// --- lubrication ---

TEST_F(Monitors, LowLubeDropLongerThanASixteenthRestartsTheCount) {
  parameter(PAR_LUBE_CYCLE_TIME, 160);  // a sixteenth is 10 ticks
  struct {
    int drop;
    bool alarm;
  } rows[] = {{10, true}, {11, false}};
  // With a drop of 10 the earlier 100 ticks still count, and 70 more pass the limit of 160. With a
  // drop of 11 the count restarts, and 70 ticks alone stay below it.
  for (const auto& r : rows) {
    reset_lube_monitor();
    clear_alarms();
    input(INPUT_LOW_LUBE_PRESSURE, 1);
    for (int t = 0; t < 100; ++t) check_lube_pressure_switch(1);
    input(INPUT_LOW_LUBE_PRESSURE, 0);
    for (int t = 0; t < r.drop; ++t) check_lube_pressure_switch(1);
    input(INPUT_LOW_LUBE_PRESSURE, 1);
    for (int t = 0; t < 70; ++t) check_lube_pressure_switch(1);
    EXPECT_EQ(alarm_listed(ALARM_LOW_LUBE), r.alarm) << r.drop;
  }
}

TEST_F(Monitors, LowLubeWaitsForAnIdleMachineAndWarnsMeanwhile) {
  parameter(PAR_LUBE_CYCLE_TIME, 50);
  input(INPUT_LOW_LUBE_PRESSURE, 1);
  cycle_running = 1;
  // Sixty ticks exceed the cycle time of 50, so the fault is already due but held back by the
  // running cycle. The first call after the cycle ends posts it.
  for (int t = 0; t < 60; ++t) run_lube_monitor(1);
  EXPECT_FALSE(alarm_listed(ALARM_LOW_LUBE));
  EXPECT_EQ(get_lube_warning(), -2);
  cycle_running = 0;
  run_lube_monitor(1);
  EXPECT_TRUE(alarm_listed(ALARM_LOW_LUBE));
}

struct WayLube : Monitors {
  void SetUp() override {
    Monitors::SetUp();
    parameter(PAR_AXIS_LUBE_TYPE, 2);
    parameter(PAR_AX_INTRVL_METERS, 1);
    parameter(PAR_AX_LUBE_ON_TIME, 100);     // 5 ticks
    parameter(PAR_AX_PRESSURE_TIME, 3);
    parameter(PAR_AX_PRESSURE_TIMEOUT, 200);  // 10 ticks
    // The parameter holds one less than the input number, whereas the output parameter below is
    // the number the test passes to read_output.
    parameter(PAR_AX_LUBE_INPUT, 27);         // input 28
    parameter(PAR_AX_LUBE_OUTPUT, 30);
    parameter(PAR_SPINDLE_LUBE_TYPE, 2);      // no oiler
    axis_par(KIND_RATIO, 0, 1000);            // 39360 counts a metre
    run_axis_way_lube(1);
  }
  // Two metres of X, then ticks until the cycle is judged.
  static void one_cycle() {
    for (int m = 0; m < 2; ++m) {
      // One count more than the 39360 of a metre, so that each step completes its metre.
      axis_travel_counts[0] += 39361;
      run_axis_way_lube(0);
    }
    // The monitor is timed by tick_count, so the tick advances before each call. Eighty ticks
    // outlast the 5 of lubrication and the 10 of the pressure timeout together.
    for (int t = 0; t < 80; ++t) {
      tick_count.fetch_add(1);
      run_axis_way_lube(0);
    }
  }
};

// Input 28 is not raised here, which the monitor takes as pressure present. The two metres make
// one cycle, not two.
TEST_F(WayLube, ConfirmedPressureEndsTheCycleWithoutFailure) {
  one_cycle();
  EXPECT_EQ(lubrication_counters[LUBE_AXIS_CYCLES], 1);
  EXPECT_EQ(lubrication_counters[LUBE_AXIS_ALARMS], 0);
  EXPECT_EQ(way_lube_warning, 0);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(read_output(30), 0);
}

TEST_F(WayLube, MissingPressureWarnsThenPosts803And804FromTheFifthFailure) {
  input(28, 1);  // no pressure
  cycle_running = 1;
  one_cycle();
  EXPECT_EQ(way_lube_warning, -1);
  EXPECT_EQ(get_lube_warning(), -2);
  EXPECT_EQ(alarm_count, 0);
  // The failure found during the cycle is remembered: one call with the machine idle posts it,
  // without further travel or ticks.
  cycle_running = 0;
  run_axis_way_lube(0);
  EXPECT_TRUE(alarm_listed(ALARM_LOW_WAY_LUBE));
  EXPECT_EQ(way_lube_warning, 0);  // posting an alarm clears the warning
  // The busy cycle above was failure 1, so these are failures 2 to 6: three more low-lube alarms,
  // then the canister alarm at 5 and 6.
  const int16_t want[] = {ALARM_LOW_WAY_LUBE, ALARM_LOW_WAY_LUBE, ALARM_LOW_WAY_LUBE, ALARM_GREASE_CANISTER_EMPTY,
                          ALARM_GREASE_CANISTER_EMPTY};
  for (int16_t alarm : want) {
    clear_alarms();
    one_cycle();
    EXPECT_EQ(alarm_count, 1);
    EXPECT_TRUE(alarm_listed(alarm)) << way_lube_failures;
  }
}

// --- timed monitors ---

TEST_F(Monitors, BrakeOilFaultInACycleFlashesTheBeaconAndAlarmsOnceIdle) {
  parameter(PAR_LOW_BRAKE_OIL_TIME, 1);  // 50 counts
  input(INPUT_LOW_BRAKE_OIL, 1);
  cycle_running = 1;
  // The wait starts at tick 1 and is over at 1 + 50 = 51. The alarm is held while the cycle runs,
  // but the fault and the beacon show at once.
  for (int t = 1; t <= 51; ++t) {
    tick_count.store(t);
    run_brake_oil_monitor(1);
  }
  EXPECT_EQ(get_brake_oil_fault(), 1);
  EXPECT_EQ(beacon_state, BEACON_BRAKE_OIL_BUSY);
  EXPECT_FALSE(alarm_listed(ALARM_LOW_BRAKE_OIL));
  cycle_running = 0;
  tick_count.store(52);
  run_brake_oil_monitor(1);
  EXPECT_TRUE(alarm_listed(ALARM_LOW_BRAKE_OIL));
  // The input still reports low oil; a time of 0 switches the monitor off and the fault reads 0.
  parameter(PAR_LOW_BRAKE_OIL_TIME, 0);
  EXPECT_EQ(get_brake_oil_fault(), 0);
}

TEST_F(Monitors, SpindleFanRunsOnForItsDelay) {
  parameter(PAR_SPIN_FAN_OFF_DELAY, 10);
  write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, 1);
  run_spindle_fan_and_trans_oil(1);
  EXPECT_EQ(read_output(OUTPUT_SPINDLE_MOTOR_FAN), 1);
  write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, 0);
  // Ten calls use up the delay with the fan still on; the eleventh turns it off.
  for (int t = 0; t < 10; ++t) run_spindle_fan_and_trans_oil(1);
  EXPECT_EQ(read_output(OUTPUT_SPINDLE_MOTOR_FAN), 1);
  run_spindle_fan_and_trans_oil(1);
  EXPECT_EQ(read_output(OUTPUT_SPINDLE_MOTOR_FAN), 0);
}

// --- conveyor ---

TEST_F(Monitors, ConveyorStopKindsKeepOrEndTheDirection) {
  parameter(209, CS2_ENABLE_CHIP_CONVEYOR);
  set_chip_conveyor(2);
  // A negative code stores its magnitude as the command but leaves the direction at 2. The
  // positive 3 below overwrites the direction as well.
  set_chip_conveyor(-3);
  EXPECT_EQ(conveyor_command, 3);
  EXPECT_EQ(conveyor_direction, 2);
  set_chip_conveyor(3);
  EXPECT_EQ(conveyor_direction, 3);
}

TEST_F(Monitors, ProgramConveyorWithoutAConveyorPostsAlarm329WhileBusy) {
  parameter(209, 0);
  // With the conveyor disabled an idle machine ignores the request silently; the same request
  // posts the alarm when the machine is busy.
  set_chip_conveyor(1);
  EXPECT_EQ(alarm_count, 0);
  // The machine is busy: a tool change (MILL), the controller's busy word (LATHE, whose busy test has no tool changer).
  if constexpr (is_lathe) controller_mailbox.busy.store(1);
  else tool_changer_step = 1;
  set_chip_conveyor(1);
  EXPECT_TRUE(alarm_listed(ALARM_UNDEFINED_M_CODE));
  EXPECT_EQ(conveyor_command, 0);
  // The mailbox is shared state, so the busy word is cleared before the test ends.
  controller_mailbox.busy.store(0);
}

// --- cabinet temperature log ---

uint32_t raw_for(int32_t fahrenheit) { return uint32_t(fahrenheit * 33423 - 16712) << 8; }

TEST_F(Monitors, CabinetLogWritesOnlyAbove120FAfterFifteenMinutes) {
  struct {
    int32_t f;
    int32_t slot_after;
  } rows[] = {{120, 0}, {121, 1}};
  for (const auto& r : rows) {
    // The slot number and entries persist in the image, so they are zeroed for the next row.
    std::memset(bbu_image + bbu::cabinet_temperature_log, 0, bbu::monitors_tables_end - bbu::cabinet_temperature_log);
    cabinet_log_deadline = 0;
    controller_temperature.store(raw_for(r.f));
    // At 121 degrees this call starts the wait, which ends at 1 + 45000 = 45001; tick 45000 is one
    // short. Fifteen minutes are 45000 ticks, or 50 a second.
    tick_count.store(1);
    log_cabinet_temperature();
    tick_count.store(45000);
    log_cabinet_temperature();
    EXPECT_EQ(bbu_ref<int32_t>(bbu::cabinet_last_slot), 0) << r.f;
    tick_count.store(45001);
    log_cabinet_temperature();
    EXPECT_EQ(bbu_ref<int32_t>(bbu::cabinet_last_slot), r.slot_after) << r.f;
    if (r.slot_after) {
      EXPECT_EQ(bbu_array<int32_t>(bbu::cabinet_temperature)[1], 121);
      // Slot 1 starts at byte 12 in both text columns: 12 bytes a slot, holding 10 date or 8 time
      // characters and the terminator.
      EXPECT_EQ(std::strlen(bbu_array<char>(bbu::cabinet_date) + 12), 10u);
      EXPECT_EQ(std::strlen(bbu_array<char>(bbu::cabinet_time) + 12), 8u);
      // Zero means no wait is running, so another entry needs a new full wait.
      EXPECT_EQ(cabinet_log_deadline, 0);
    }
  }
}

TEST_F(Monitors, CabinetLogWrapsAfterSlot127) {
  bbu_ref<int32_t>(bbu::cabinet_last_slot) = 127;
  controller_temperature.store(raw_for(130));
  // A deadline equal to the current tick is already due, so a single call writes the entry. Slot
  // 127 is the last, and the next entry overwrites slot 0.
  cabinet_log_deadline = 5;
  tick_count.store(5);
  log_cabinet_temperature();
  EXPECT_EQ(bbu_ref<int32_t>(bbu::cabinet_last_slot), 0);
  EXPECT_EQ(bbu_array<int32_t>(bbu::cabinet_temperature)[0], 130);
}

TEST_F(Monitors, CabinetHistoryStopsAtAFailedWrite) {
  // No disk transfer is open: the first line fails and nothing more is tried.
  current_key = 7;
  // The key was set to 7 beforehand, so the 0 below shows that the call clears it even when it
  // fails.
  EXPECT_EQ(send_cabinet_temperature_history(0), -1);
  EXPECT_EQ(current_key, 0);
}

}  // namespace
