// The lathe supervision tick on the fake machine: main-loop passes of the
// pass harness over the emulated board's inputs, the tick advanced by the
// test. Services without a tick count nothing; the gear, E-STOP, automatic
// door, regenerative overheat and hourly maintenance monitors.
#include <gtest/gtest.h>

#include <cstring>

#include "../executive/machine_fixture.h"
#include "../screen/pages_support.h"
#include "../support/pass_harness.h"
#include "../support/ticker.h"
#include "emulator/hw_emulation.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/bbu_layout.h"
#include "executive/controller_registers.h"
#include "executive/io_numbers.h"
#include "executive/jog_away.h"
#include "executive/check_words.h"
#include "emulator/gear_switches.h"
#include "pages/maintenance_page.h"
#include "executive/periodic_service.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/spindle_io.h"
#include "lathe/pages/axis_states.h"
#include "interpreter/axis_targets.h"
#include "executive/io_numbers.h"
#include "executive/mode_words.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/status_bar.h"

namespace {

struct lathe_supervision : machine_test {
  pass_harness* h = nullptr;
  void SetUp() override {
    machine_test::SetUp();
    every_ticker_held.store(true);  // these tests step the tick themselves
    directory_check_word = int16_t(~program_directory_crc());
    static pass_harness harness;
    h = &harness;
    reset_control_ram();
    init_hardware_emulation();
    hold_emulated_inputs();
    emulated_gear_switches.store(1);  // the gear switches differ: no gear fault
    tick_count.store(1);
    last_tick_seen = 1;
    ticks_per_second = 50;
  }
  void TearDown() override {
    every_ticker_held.store(false);
    emulated_gear_switches.store(2);  // the emulated gearbox's switches at start
    estop_pressed_word.store(0);
    for (auto& w : held_inputs_on) w.store(0);
    for (auto& w : held_inputs_off) w.store(0);
  }
  // One tick, then `services` passes of the main loop in it.
  void tick(int services = 1) {
    tick_count.fetch_add(1);
    for (int i = 0; i < services; ++i) h->run(1, 0);
  }
  // The main spindle forward output (output 1 without the vector drive).
  static void spindle_turning(bool on) {
    if (on)
      output_word.fetch_or(0x2);
    else
      output_word.fetch_and(~0x2u);
  }
  // Input 83, the drive's stopped signal, is input 19 of the first word
  // without the vector drive; it reads 1 while the spindle turns (NONINV
  // SPINDLE STOP clear).
  static void spindle_stopped_input(bool turning) { hold_script_input(19, turning ? 1 : 0); }
};

TEST_F(lathe_supervision, ServicesWithinOneTickCountNothing) {
  hold_script_input(INPUT_LOW_AIR_PRESSURE, 1);
  tick(1);
  const int16_t after_one = low_air_time;
  EXPECT_GT(after_one, 0);
  h->run(3, 0);  // three more services in the same tick
  EXPECT_EQ(low_air_time, after_one);
  tick(1);
  EXPECT_EQ(low_air_time, after_one + 1);
}

TEST_F(lathe_supervision, GearSwitchesAlikeRaise126OnTheTwentySecondTick) {
  struct row {
    int services_per_tick;
  };
  for (const row r : {row{1}, row{5}}) {
    SetUp();
    emulated_gear_switches.store(0);  // both open
    for (int t = 1; t <= 21; ++t) {
      spindle_turning(true);
      tick(r.services_per_tick);
      ASSERT_FALSE(alarm_listed(ALARM_GEAR_FAULT)) << "tick " << t << ", " << r.services_per_tick << " a tick";
    }
    spindle_turning(true);
    tick(r.services_per_tick);
    EXPECT_TRUE(alarm_listed(ALARM_GEAR_FAULT)) << r.services_per_tick << " a tick";
  }
}

TEST_F(lathe_supervision, EmergencyStopResetsOnceSwitchesOutputsOffAndPostsPowerDownOnceStopped) {
  parameter(57, CS1_POWER_OFF_AT_ESTOP);
  estop_pressed_word.store(-1);
  spindle_stopped_input(true);  // the spindle still runs down
  for (int t = 0; t < 3; ++t) {
    write_output_relay_hw(OUTPUT_COOLANT_PUMP, 1);
    restart_scan_flag = 1;  // cleared only by a program reset
    tick();
    EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 0) << "tick " << t;
    EXPECT_EQ(restart_scan_flag, t == 0 ? 0 : 1) << "the program is reset once, tick " << t;
    EXPECT_FALSE(alarm_listed(ALARM_POWER_DOWN_FAILURE)) << "tick " << t;
  }
  EXPECT_EQ(estop_handled, 1);
  spindle_stopped_input(false);
  tick();
  EXPECT_TRUE(alarm_listed(ALARM_POWER_DOWN_FAILURE));
  EXPECT_EQ(read_output(OUTPUT_AUTO_POWER_OFF), 1);
  estop_pressed_word.store(0);
  tick();
  EXPECT_EQ(estop_handled, 0);
}

TEST_F(lathe_supervision, DoorThatNeverReachesItsOpenSwitchFaultsAfterItsGrace) {
  parameter(315, LCS4_DOOR_OPEN_SWITCH);
  parameter(PAR_A_DOOR_OPEN_ERRTIME, 2000);  // 100 ticks
  parameter(LPAR_DOOR_OPEN_SW_DELAY, 30);
  hold_script_input(INPUT_AUTO_DOOR_SWITCH_2, 1);  // never reports fully open
  spindle_stopped_input(false);
  door_open_request = 1;
  tick();
  ASSERT_NE(door_open_deadline, 0);
  const int32_t deadline = door_open_deadline;
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 1);
  EXPECT_EQ(read_output(LOUTPUT_AUTO_DOOR_MOTOR), 1);
  while (tick_count.load() < deadline + 100 - 1) tick();
  EXPECT_FALSE(alarm_listed(LALARM_DOOR_FAULT)) << "the open switch has 100 ticks beyond the motion time";
  tick();
  EXPECT_TRUE(alarm_listed(LALARM_DOOR_FAULT));
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 1) << "the outputs stay on DOOR OPEN SW DELAY longer";
  const int32_t switch_deadline = door_switch_deadline;
  EXPECT_EQ(switch_deadline, deadline + 100 + 30);
  while (tick_count.load() < switch_deadline - 1) tick();
  EXPECT_EQ(read_output(LOUTPUT_AUTO_DOOR_MOTOR), 1);
  tick();
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 0);
  EXPECT_EQ(read_output(LOUTPUT_AUTO_DOOR_MOTOR), 0);
  EXPECT_EQ(door_open_deadline, 0);
}

TEST_F(lathe_supervision, DoorClosedBeforeACycleStartHandsBackToTheStart) {
  parameter(PAR_A_DOOR_OPEN_ERRTIME, 2000);
  parameter(235, 3);
  parameter(236, 4);
  spindle_stopped_input(false);
  hold_script_input(INPUT_DOOR_SAFETY_SWITCH, 1);
  cycle_start_sequence = 1;  // CYCLE START with the door open
  tick();
  EXPECT_EQ(read_output(LOUTPUT_AUTO_DOOR_CLOSE), 1);
  EXPECT_EQ(cycle_start_sequence, 2);
  hold_script_input(INPUT_DOOR_SAFETY_SWITCH, 0);
  int ticks = 0;
  while (cycle_start_sequence != 0 && ticks < 100) {
    tick();
    ++ticks;
  }
  EXPECT_EQ(cycle_start_sequence, 0) << "step 5 starts the cycle and ends the sequence";
  EXPECT_EQ(ticks, 1 + 3 + 4 + 1);
  EXPECT_EQ(read_output(LOUTPUT_AUTO_DOOR_CLOSE), 0);
  EXPECT_EQ(beep_request, 0);
}

TEST_F(lathe_supervision, RegenOverheatBeyondMaxTimeShutsDownOnce) {
  parameter(57, CS1_OVER_TEMP_IS_NC);  // the fake machine holds input 14 on: an overheat
  parameter(PAR_MAX_OVER_HEAT_TIME, 5);
  for (int t = 0; t < 5; ++t) tick();
  EXPECT_TRUE(alarm_listed(ALARM_REGEN_OVERHEAT));
  EXPECT_FALSE(alarm_listed(ALARM_OVERHEAT_SHUTDOWN));
  EXPECT_EQ(power_down_state, 0);
  tick();
  EXPECT_TRUE(alarm_listed(ALARM_OVERHEAT_SHUTDOWN));
  EXPECT_EQ(power_down_state, -3);
  int listed = 0;
  for (int16_t i = 0; i < alarm_count; ++i) listed += alarm_list[i] == ALARM_OVERHEAT_SHUTDOWN;
  EXPECT_EQ(listed, 1);
}

TEST_F(lathe_supervision, RemoteToolReleaseButtonPulsesOutput24) {
  parameter(209, CS2_REMOTE_TOOL_RELEASE);
  spindle_stopped_input(false);
  hold_script_input(LINPUT_REMOTE_TOOL_RELEASE, 1);  // not pressed
  machine_ready.store(1);
  operating_mode = MODE_MDI;
  tick();
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 0);
  hold_script_input(LINPUT_REMOTE_TOOL_RELEASE, 0);  // pressed
  tick();
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 1);
  operating_mode = MODE_EDIT;  // refused there: "WRONG MODE"
  hold_script_input(LINPUT_REMOTE_TOOL_RELEASE, 1);
  hold_script_input(LINPUT2_TOOL_RELEASED, 1);
  for (int t = 0; t < 20 && read_output(LOUTPUT_RELAY_M51); ++t) tick();
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 0) << "the pulse ends";
  hold_script_input(LINPUT_REMOTE_TOOL_RELEASE, 0);
  tick();
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 0);
  EXPECT_EQ(remote_tool_release_request, 0);
}

TEST_F(lathe_supervision, PassesThatSkipTheHourTickStillCheckMaintenanceOnce) {
  // Every job of the all-zero image is due at once: each check shows its
  // message (the texts of the built-in English block).
  pages_test::fresh_pages();
  tick_count.store(180000 - 10);
  last_tick_seen = tick_count.load();
  h->run(1, 0);
  show_message("", 0);
  tick_count.store(180000 + 7);  // the pass that fell on the hour's tick never ran
  last_tick_seen = tick_count.load() - 1;
  h->run(1, 0);
  EXPECT_NE(std::string(message_line_text).find("MAINTENANCE"), std::string::npos);
  show_message("", 0);
  tick();
  EXPECT_EQ(std::string(message_line_text).find("MAINTENANCE"), std::string::npos) << "once for the hour";
}

TEST_F(lathe_supervision, AWarmCabinetIsRecordedEveryFifteenMinutes) {
  const int32_t before = bbu_ref<int32_t>(bbu::cabinet_last_slot);
  controller_temperature.store(uint32_t(130 * 33423) << 8);  // 130 F
  tick();
  tick_count.fetch_add(45000 - 2);
  tick();
  EXPECT_EQ(bbu_ref<int32_t>(bbu::cabinet_last_slot), before) << "not before the quarter hour";
  tick();
  const int32_t slot = bbu_ref<int32_t>(bbu::cabinet_last_slot);
  EXPECT_EQ(slot, (before + 1) % 128);
  EXPECT_EQ(bbu_array<int32_t>(bbu::cabinet_temperature)[slot], 130);
  // A cool cabinet is not recorded.
  controller_temperature.store(uint32_t(100 * 33423) << 8);
  tick_count.fetch_add(45000);
  tick();
  EXPECT_EQ(bbu_ref<int32_t>(bbu::cabinet_last_slot), slot);
  controller_temperature.store(0);
}

// The turret's lock is watched while the machine stands: the motor turret of
// type 3 reports its clamp on input 1; dropping it raises 125 once the
// failure has lasted over turret_lock_confirm_ticks, a shorter one nothing.
TEST_F(lathe_supervision, AnUnlockedTurretRaises125WhileTheMachineStands) {
  parameter(PAR_TOOL_CHANGER_TYPE, 3);
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 0);
  hold_script_input(LINPUT_TURRET_UNLOCKED, 1);
  tick();
  EXPECT_FALSE(alarm_listed(ALARM_SHUTTLE_FAULT));
  hold_script_input(LINPUT_TURRET_UNLOCKED, 0);
  for (int t = 0; t < turret_lock_confirm_ticks; ++t) tick();
  hold_script_input(LINPUT_TURRET_UNLOCKED, 1);
  tick();
  EXPECT_FALSE(alarm_listed(ALARM_SHUTTLE_FAULT)) << "a short failure raises nothing";
  hold_script_input(LINPUT_TURRET_UNLOCKED, 0);
  for (int t = 0; t < turret_lock_confirm_ticks; ++t) tick();
  EXPECT_FALSE(alarm_listed(ALARM_SHUTTLE_FAULT));
  tick();
  EXPECT_TRUE(alarm_listed(ALARM_SHUTTLE_FAULT));
  // With the gang tools (setting 113 1) the turret does not index: no check.
  SetUp();
  parameter(PAR_TOOL_CHANGER_TYPE, 3);
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 1);
  hold_script_input(LINPUT_TURRET_UNLOCKED, 0);
  for (int t = 0; t <= 2 * turret_lock_confirm_ticks; ++t) tick();
  EXPECT_FALSE(alarm_listed(ALARM_SHUTTLE_FAULT));
}

// Each pass gives every axis in use its controller state from bit 14 of its
// status word.
TEST_F(lathe_supervision, AxisStatesFollowBit14OfTheStatusWord) {
  axis_par(KIND_SWITCHES, AXIS_X, axis_switches(AXIS_X) & ~SW_DISABLED);
  axis_status_words[AXIS_X].store(int16_t(0x4000));
  tick();
  EXPECT_EQ(axis_controller_fault[AXIS_X], 0);
  EXPECT_EQ(axis_fault_mark[AXIS_X], 255);
  axis_status_words[AXIS_X].store(0);
  tick();
  EXPECT_EQ(axis_controller_fault[AXIS_X], 1);
  EXPECT_EQ(axis_fault_mark[AXIS_X], 255) << "the mark stays until a reset";
}

}  // namespace
