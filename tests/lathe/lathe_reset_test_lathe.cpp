// The lathe's RESET, zero return and output switch-off: the queued home
// blocks as golden lists (the two passes, the swapped Y and V channels, the
// simple tailstock, the gearbox, the auxiliary axes and the typed letters),
// the C axis unwound before its home move, the alarm step of RESET with its
// E-STOP rule and its drive-reset wait, the deferral while the controller is
// busy and the SAFETY CIRCUIT's "PRESS EMG. STOP".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../executive/exec_core_fixture.h"
#include "../executive/machine_fixture.h"
#include "../support/ticker.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_emulation.h"
#include "emulator/hw_hooks.h"
#include "executive/devices/keypad_link.h"
#include "emulator/gear_switches.h"
#include "executive/check_words.h"
#include "executive/machine_state.h"
#include "program/directory.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/parameters.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "executive/spindle.h"
#include "executive/execution_reset.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/main_cycle.h"
#include "lathe/control/machine_control.h"
#include "interpreter/block_executor.h"
#include "screen/status_bar.h"

namespace {

struct lathe_reset : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    input_on(14);
    input_on(10);
    for (int16_t axis = 0; axis < 12; ++axis) axis_par(KIND_SWITCHES, axis, (axis == AXIS_X || axis == AXIS_Z) ? 0 : SW_DISABLED);
    parameter(57, CS1_DISABLE_GEAR_BOX);  // no gearbox unless a test fits one
    device_sequence_flags = 0;
    drive_power_ok = -1;
    last_tick_seen = 0;
    machine_ready.store(1);
    operating_mode = MODE_ZERO_RET;
    current_tool = 1;
  }
  static void type(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static void delay_axis(int16_t axis) { axis_par(KIND_SPARE_2, axis, SW2_DELAY_AXIS_0); }
  static void enable(int16_t axis) { axis_par(KIND_SWITCHES, axis, 0); }
  // The queued blocks as "letter value" (home blocks "H mask", dwells "P ms",
  // device blocks "T code value"); the 500 ms settling dwell of a full zero
  // return is left out.
  static std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (int16_t i = 0; i < motion_queue_write_index.load(); ++i) {
      const motion_block_rec& b = motion_queue[i];
      std::string s(1, char(b.letter));
      if (b.letter == 'T') s += " " + std::to_string(b.code);
      s += " " + std::to_string(b.value);
      if (s != "P 500") out.push_back(s);
    }
    return out;
  }
  static std::vector<std::string> home_all() {
    EXPECT_EQ(run_zero_return(0, 0), 0);
    return queued();
  }
};

using blocks = std::vector<std::string>;

TEST_F(lathe_reset, ZeroReturnOfAllAxesQueuesTwoPassesThenAuxTurretAndGears) {
  // Plain: X, Z in the first pass, then the turret's home sequence (the
  // turret's own routine, tested with the turret) to the tool it holds.
  blocks plain = home_all();
  ASSERT_GT(plain.size(), 2u);
  EXPECT_EQ(blocks(plain.begin(), plain.begin() + 2), (blocks{"H 1", "H 4"}));
  const blocks turret(plain.begin() + 2, plain.end());
  EXPECT_EQ(turret.front()[0], 'T');
  EXPECT_EQ(zero_return_active, 255);

  struct row {
    const char* name;
    void (*setup)();
    blocks want;
  };
  const row rows[] = {
      {"DELAY AXIS 0 on Z: Z after the first pass", [] { delay_axis(AXIS_Z); enable(AXIS_Y); },
       {"H 1", "H 2", "H 4"}},
      {"SIMPLE TAILSTOCK: B marked zeroed, no block",
       [] {
         enable(AXIS_B);
         parameter(315, LCS4_SIMPLE_TAILSTOCK);
       },
       {"H 1", "H 4"}},
      // The tailstock's valves before its home: 19 off, 22 off, 21 on (output x 256 + state).
      {"hydraulic tailstock: B between X and Z", [] { enable(AXIS_B); }, {"H 1", "M 4864", "M 5632", "M 5377", "H 16", "H 4"}},
      {"Y and V channels swapped: V first",
       [] {
         enable(AXIS_Y);
         enable(AXIS_V);
         axis_par(KIND_AXIS_CHANNEL, AXIS_Y, 7);
         axis_par(KIND_AXIS_CHANNEL, AXIS_V, 1);
       },
       {"H 128", "H 1", "H 4", "H 2"}},
      {"setting 38 = 2: one block for the aux axes", [] { set_setting(SETTING_AUX_AXIS_NUMBER, 2); },
       {"H 1", "H 4", "H 192"}},
      {"NO ZERO/HOME on X", [] { axis_par(KIND_SPARE_2, AXIS_X, LSW2_NO_ZERO_HOME); }, {"H 4"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    r.setup();
    blocks want = r.want;
    want.insert(want.end(), turret.begin(), turret.end());
    EXPECT_EQ(home_all(), want);
  }
}

TEST_F(lathe_reset, ZeroReturnGearBlocksFollowGearSwitchB) {
  parameter(57, 0);  // a gearbox
  blocks got = home_all();
  ASSERT_GE(got.size(), 5u);  // X, Z, the turret's home and two gear blocks
  // Switch B reads closed on the emulated machine: high gear first, then low.
  EXPECT_EQ(got[got.size() - 2], "T 100 " + std::to_string(LDEVICE_HIGH_GEAR));
  EXPECT_EQ(got[got.size() - 1], "T 100 " + std::to_string(LDEVICE_LOW_GEAR));
}

TEST_F(lathe_reset, ZeroReturnOfATypedAxis) {
  struct row {
    const char* typed;
    blocks want;
    const char* message;
    int16_t left;  // input line length after
  };
  const row rows[] = {
      {"Z", {"H 4"}, "", 0},
      {"X", {"H 1"}, "", 0},
      {"Y", {}, "DISABLED AXIS", 1},
      {"A", {}, "DISABLED AXIS", 0},  // A is taken before its DISABLED bit is read
      {"Q", {}, "INVALID AXIS", 1},
      {"V", {}, "INVALID AXIS", 1},  // V only with the Y and V channels swapped
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    SetUp();
    show_message("", 0);
    type(r.typed);
    EXPECT_EQ(run_zero_return(1, 1), 0);
    EXPECT_EQ(queued(), r.want);
    EXPECT_STREQ(message_line_text, r.message);
    EXPECT_EQ(input_line_length, r.left);
  }
}

TEST_F(lathe_reset, TypedTAndACarouselHomeTheTurret) {
  type("T");
  run_zero_return(1, 1);
  blocks t = queued();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0][0], 'T');
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& b) { return b[0] == 'H' && b != "H 8"; }), 0);
  EXPECT_EQ(input_line_length, 0);

  SetUp();
  parameter(710, 3);  // a carousel turret
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  type("A");
  run_zero_return(1, 1);
  debug_display_mode = 0;
  blocks a = queued();
  ASSERT_GE(a.size(), 2u);  // the turret's index sequence, then the dwell
  EXPECT_EQ(a[0][0], 'T');
  EXPECT_EQ(a.back(), "P 2000");
  EXPECT_STREQ(message_line_text, "CAROUSEL DONE");
}

TEST_F(lathe_reset, ZeroReturnRefusedWhileAnAlarmIsListed) {
  post_alarm(201);
  EXPECT_EQ(run_zero_return(0, 0), -1);
  EXPECT_EQ(motion_queue_write_index.load(), 0);
}

TEST_F(lathe_reset, MoveAxesToHomeUnwindsC) {
  struct row {
    int32_t c;
    int32_t shift;  // 0: no offset block
  };
  const row rows[] = {{540000, -360000}, {200000, -360000}, {100000, 0}, {-200000, 360000}, {900000, -720000}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.c);
    SetUp();
    for (int16_t axis = 0; axis < 12; ++axis) axis_par(KIND_SWITCHES, axis, axis == AXIS_C ? 0 : SW_DISABLED);
    axis_targets[AXIS_C] = r.c;
    move_axes_to_home(0);
    int16_t n = motion_queue_write_index.load();
    ASSERT_EQ(n, r.shift ? 2 : 1);
    if (r.shift) {
      // The axis and the counts where the lathe executor reads a device block's.
      EXPECT_EQ(motion_queue[0].radius, AXIS_C);
      EXPECT_EQ(motion_queue[0].length_2, r.shift);
    }
    const motion_block_rec& home = motion_queue[n - 1];
    EXPECT_EQ(home.kind[AXIS_C], 2);
    EXPECT_EQ(home.target[AXIS_C], 0);
  }
}

TEST_F(lathe_reset, OutputSwitchOffAtResetKeepsOutputSeven) {
  for (int16_t o : {5, 7, 8}) write_output_relay_hw(o, 1);
  stop_machine_outputs(1);
  EXPECT_EQ(read_output(7), 1);
  EXPECT_EQ(read_output(5), 0);
  EXPECT_EQ(read_output(8), 0);
  stop_machine_outputs(0);
  EXPECT_EQ(read_output(7), 0);
}

TEST_F(lathe_reset, EmergencyStopAlarmStaysWhileInputEightIsOn) {
  post_alarm(107);
  input_on(8);
  reset_control();
  EXPECT_TRUE(alarm_listed(107));
  input_word.fetch_and(~(1u << (31 - input_bit_map[8])));
  reset_control();
  EXPECT_FALSE(alarm_listed(107));
}

TEST_F(lathe_reset, SpindleDriveFaultMakesResetWaitFifteenTicks) {
  ticker tick;
  post_alarm(123);
  int32_t t0 = tick_count.load();
  reset_control();
  EXPECT_GE(last_reset_tick - t0, 15);
  EXPECT_FALSE(alarm_listed(123));
}

TEST_F(lathe_reset, BusyControllerDefersResetToTheService) {
  init_hardware_emulation();  // the inputs of a healthy machine for the service's scans
  hold_emulated_inputs();
  operating_mode = MODE_MEM;
  device_sequence_flags = 4;
  std::strcpy(input_line, "X");
  input_line_length = 1;
  reset_control();
  EXPECT_STREQ(message_line_text, "PLEASE WAIT...");
  EXPECT_EQ(device_sequence_flags, 5);
  EXPECT_EQ(input_line_length, 1);  // nothing of the run was reset
  device_sequence_flags = 1;        // the controller is back at rest
  tick_count.store(1);
  run_periodic_service();
  EXPECT_EQ(device_sequence_flags, 0) << alarm_list[0];
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(lathe_reset, SafetyCircuitAsksForTheEmergencyStopFirst) {
  machine_ready.store(0);
  parameter(57, CS1_SAFETY_CIRCUIT);
  estop_alarm_posted = 0;
  keypad_signal = 0;
  reset_control();
  EXPECT_STREQ(message_line_text, "PRESS EMG. STOP");
  EXPECT_EQ(keypad_signal, 15);
  EXPECT_EQ(servo_on_pending, 0);
}

// The program-execution reset: the high-pressure coolant runs on in JOG and
// goes off in any other mode; setting 97 gives the turret direction mode 17.
TEST_F(lathe_reset, ProgramResetKeepsHighPressureCoolantInJogAndSetsTurretDirection) {
  struct row {
    int16_t mode;
    bool hpc_stays;
  };
  for (const row r : {row{MODE_JOG, true}, row{MODE_MEM, false}, row{MODE_MDI, false}}) {
    SCOPED_TRACE(r.mode);
    SetUp();
    operating_mode = r.mode;
    write_output_relay_hw(OUTPUT_TSC_PUMP, 1);
    hpc_on = -1;
    hpc_state = 3;
    set_setting(LSETTING_TOOL_CHANGE_DIRECTION, 1);
    reset_program_execution();
    EXPECT_EQ(read_output(OUTPUT_TSC_PUMP), r.hpc_stays ? 1 : 0);
    EXPECT_EQ(hpc_on, r.hpc_stays ? -1 : 0);
    EXPECT_EQ(hpc_state, r.hpc_stays ? 3 : 0);
    EXPECT_EQ(turret_direction_mode, 17);
    set_setting(LSETTING_TOOL_CHANGE_DIRECTION, 0);
    reset_program_execution();
    EXPECT_EQ(turret_direction_mode, 0);
  }
}

TEST_F(lathe_reset, ResetAndZeroReturnLeaveTheRunIdle) {
  zero_return_active = 255;
  spindle_direction = 1;
  spindle_running_flag.store(1);
  restart_machine_states.coolant = 1;
  reset_control();
  EXPECT_EQ(zero_return_active, 0);
  EXPECT_EQ(spindle_direction, 0);
  EXPECT_EQ(spindle_running_flag.load(), 0);
  EXPECT_EQ(restart_machine_states.coolant, 0);
  EXPECT_EQ(motion_queue_write_index.load(), motion_queue_read_index.load());  // the queue is empty
  EXPECT_EQ(current_gear, GEAR_LOW);  // gear switch B reads closed on the emulated machine
}

}  // namespace

namespace {

// Clear memory stores the check word of every table it renews, so that the
// next start's checks raise none of 201-204.
// The lathe's first clearing step takes only its own list: LEAD COMP 10E9
// (229) of X and the common parameters outside the list keep their values.
TEST_F(lathe_reset, ClearParameterGroupsTakesItsListOnly) {
  const struct {
    int16_t number;
    int32_t after;
  } rows[] = {{1, 0}, {14, 0}, {229, 7}, {786, 0}, {68, 0}, {69, 7}, {709, 0}, {710, 7}, {823, 0}, {829, 0}};
  for (const auto& r : rows) set_parameter_by_number(r.number, 7);
  set_setting(SETTING_AUTO_POWER_OFF_TIMER, 5);
  set_setting(2, 5);
  bbu_ref<int32_t>(bbu::machine_data_word) = 0;
  clear_parameter_groups();
  for (const auto& r : rows) EXPECT_EQ(get_parameter_by_number(r.number), r.after) << r.number;
  EXPECT_EQ(get_setting(SETTING_AUTO_POWER_OFF_TIMER), 0);
  EXPECT_EQ(get_setting(2), 5);
  EXPECT_EQ(bbu_ref<int32_t>(bbu::machine_data_word), 0x20000);
}

// The lathe's clear keeps the model name just chosen, the host's first-run
// marker and the serial number (the rest of the user data area goes); the
// working words outside that area are zeroed, the machine data
// word becomes 0x20000, the macro labels and the message area are set, the
// store keeps its own programs and the turret's tool is 1.
TEST_F(lathe_reset, ClearAllMemoryLeavesEveryCheckWordValid) {
  ticker tick;  // the language choice and the program store wait on the tick
  std::strcpy(model_name, "ZTL-02");
  first_run_marker = this_configuration_marker;
  set_setting(SETTING_SERIAL_NUMBER, 1234);
  set_setting(100, 7);
  for (uint32_t offset : {640u, 644u, 1060u, bbu::boot_info - 4}) bbu_ref<int32_t>(offset) = 0x55;
  bbu_ref<int32_t>(bbu::machine_data_word) = 0;
  bbu_image[bbu::message_area + 3] = 'X';
  tool_in_spindle.store(7);
  clear_all_memory(1);
  EXPECT_STREQ(model_name, "ZTL-02");
  EXPECT_EQ(first_run_marker, this_configuration_marker);
  EXPECT_EQ(get_setting(SETTING_SERIAL_NUMBER), 1234);
  EXPECT_EQ(get_setting(100), 0);
  EXPECT_EQ(get_setting(31), 1);  // a factory setting
  for (uint32_t offset : {640u, 644u, 1060u, bbu::boot_info - 4}) EXPECT_EQ(bbu_ref<int32_t>(offset), 0) << offset;
  EXPECT_EQ(bbu_ref<int32_t>(bbu::machine_data_word), 0x20000);
  for (uint32_t i = 0; i < bbu::message_area_size; ++i) ASSERT_EQ(bbu_image[bbu::message_area + i], ' ');
  EXPECT_STREQ(bbu_array<char>(bbu::macro_labels), "MACRO LABEL 1");
  EXPECT_STREQ(bbu_array<char>(bbu::macro_labels + bbu::macro_label_size), "MACRO LABEL 2");
  EXPECT_GT(find_program(9997), 0);  // the quick code template
  EXPECT_EQ(tool_in_spindle.load(), 1);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
  EXPECT_EQ(uint16_t(table_check_words[CHECK_LEAD_SCREW]), uint16_t(~lead_screw_tables_crc()));
  EXPECT_EQ(uint16_t(table_check_words[CHECK_OFFSETS]), uint16_t(~offset_tables_crc()));
  EXPECT_EQ(uint16_t(table_check_words[CHECK_DIRECTORY]), uint16_t(~program_directory_crc()));
  alarm_count = 0;
  input_on(10);
  verify_stored_tables();
  for (int16_t n : {129, 201, 202, 203, 204}) EXPECT_FALSE(alarm_listed(n)) << n;
}

}  // namespace

namespace {

// CYCLE START of the lathe: both gear switches alike (no gear engaged, or a
// switch fault) is alarm 126 and no start; a spindle turning without a
// direction output is alarm 149 and no start; one jogging axis is only
// released.
TEST_F(lathe_reset, CycleStartRefusesWithoutAGearOrWithTheSpindleTurning) {
  struct row {
    const char* name;
    int16_t gear_switches;
    bool spindle_turns;
    int16_t alarm;
  };
  const row rows[] = {
      {"no switch closed", 0, false, ALARM_GEAR_FAULT},
      {"both switches closed", 3, false, ALARM_GEAR_FAULT},
      {"spindle turning by itself", 2, true, ALARM_SPINDLE_TURNING},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    operating_mode = MODE_MEM;
    for (auto& z : axis_zeroed) z.store(-1);
    emulated_gear_switches.store(r.gear_switches);
    if (r.spindle_turns) input_on(INPUT_DRIVE_SPINDLE_STOPPED - 64);  // the stopped input reads 1: not stopped
    start_cycle();
    emulated_gear_switches.store(2);
    EXPECT_TRUE(alarm_listed(r.alarm));
    EXPECT_EQ(run_state, 0);
    EXPECT_EQ(cycle_running, 0);
  }
}

TEST_F(lathe_reset, CycleStartWithOneJoggingAxisOnlyReleasesIt) {
  operating_mode = MODE_MEM;
  for (auto& z : axis_zeroed) z.store(-1);
  axis_jog_states[AXIS_Z] = 1;
  start_cycle();
  EXPECT_EQ(axis_jog_states[AXIS_Z], 0);
  EXPECT_EQ(cycle_running, 1);
  EXPECT_EQ(run_state, 1);  // nothing moves: the handle is released and the run starts at once
  EXPECT_EQ(alarm_count, 0);
}

// The hold state latches a feed hold (-1) and a fault stop (-2) and keeps them
// after the executor has left that state, until RESET or a new run.
TEST_F(lathe_reset, HoldStateLatchesHoldAndFaultStopUntilResetOrRun) {
  EXPECT_EQ(read_hold_state(), 0);
  execution_state.store(EXEC_FEED_HOLD);
  run_periodic_service();
  execution_state.store(0);
  EXPECT_EQ(read_hold_state(), -1) << "a hold let go without a run still counts";
  hold_request.store(HOLD_TOOL_OVERLOAD);
  clear_hold_state();
  EXPECT_EQ(read_hold_state(), -1) << "a hold asked for counts at once";
  hold_request.store(0);
  execution_state.store(EXEC_ALARM_STOP);
  EXPECT_EQ(read_hold_state(), -2);
  execution_state.store(0);
  EXPECT_EQ(read_hold_state(), -2);
  reset_control();
  EXPECT_EQ(hold_state, 0);
  EXPECT_EQ(read_hold_state(), 0);
}

}  // namespace
