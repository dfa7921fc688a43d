// The lathe's run-time execution of command blocks: a block is placed at the
// queue's read index as the builders leave it and carried out through
// execute_queued_word, as the block start does when the executor reaches it;
// the results are the mailbox command, the output image, the run-time words
// and the alarms.
#include <cmath>
#include <cstring>

#include "../interpreter/interpreter_support.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/devices/auto_door.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/beacon.h"
#include "executive/discrete_io.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/machine_keys.h"
#include "executive/mode_words.h"
#include "executive/spindle.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_words.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/spindle_io.h"
#include "executive/machine_parameters.h"
#include "executive/power_up.h"
#include "executive/controller_registers.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "interpreter/axis_targets.h"
#include "lathe/control/lathe_supervision.h"
#include "offsets/tool_life.h"

namespace {

struct LatheRunTimeBlocks : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    set_setting(SETTING_COOLANT_OVERRIDE, 1);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 4000);
    controller_mailbox.pending.store(0);
    controller_mailbox.command = -1;
    restart_scan_flag = 0;
  }
  void TearDown() override { controller_mailbox.pending.store(0); }

  // The record at the read index, cleared, with its letter and code.
  static motion_block_rec& at_read(int16_t letter, int16_t code, int32_t value) {
    const int16_t slot = motion_queue_read_index.load();
    std::memset(&motion_queue[slot], 0, sizeof(motion_block_rec));
    motion_block_rec& r = motion_queue[slot];
    r.letter = letter;
    r.code = code;
    r.value = value;
    r.ready = -2;
    return r;
  }
  // Carries out a block at the read index, then frees the mailbox as the controller would.
  static void run(int16_t letter, int16_t code, int32_t value, int32_t t = 0, int32_t r_ = 0, int32_t j = 0) {
    motion_block_rec& r = at_read(letter, code, value);
    t_value(r) = t;
    r_value(r) = r_;
    j_value(r) = j;
    execute_queued_word();
  }
  static int32_t argument() { return controller_mailbox.param[2]; }
  static bool posted() { return controller_mailbox.pending.load() != 0; }
};

constexpr int32_t out(int16_t n, int16_t s) { return int32_t(n) * 256 + s; }

// --- output blocks ---

TEST_F(LatheRunTimeBlocks, CoolantComesBackAfterTheSuspendOnlyWhenItWasOn) {
  struct row {
    int16_t before;    // output 5 before the suspend
    int16_t after;     // output 5 after the restore
  };
  for (const row& c : {row{1, 1}, row{0, 0}}) {
    write_output_relay_hw(OUTPUT_COOLANT_PUMP, c.before);
    run('M', 100, out(OUTPUT_COOLANT_PUMP, 4));
    EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 0) << "suspend sends off, coolant was " << c.before;
    EXPECT_EQ(controller_mailbox.command, controller_output_on);
    controller_mailbox.pending.store(0);
    run('M', 100, out(OUTPUT_COOLANT_PUMP, 3));
    EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), c.after) << "coolant was " << c.before;
    EXPECT_EQ(argument(), int32_t(uint32_t(out(OUTPUT_COOLANT_PUMP, c.after)) << 16));
    EXPECT_TRUE(posted());
    controller_mailbox.pending.store(0);
  }
}

TEST_F(LatheRunTimeBlocks, CoolantLockedOffBySetting32) {
  set_setting(SETTING_COOLANT_OVERRIDE, 0);
  run('M', 100, out(OUTPUT_COOLANT_PUMP, 1));
  EXPECT_TRUE(alarm_posted(ALARM_COOLANT_LOCKED_OFF));
  EXPECT_FALSE(posted());
  EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 0);
}

TEST_F(LatheRunTimeBlocks, CoolantIgnoredBySetting32At2ExceptSuspendAndRestore) {
  set_setting(SETTING_COOLANT_OVERRIDE, 2);
  run('M', 100, out(OUTPUT_COOLANT_PUMP, 1));
  EXPECT_FALSE(posted());
  run('M', 100, out(OUTPUT_COOLANT_PUMP, 4));
  EXPECT_TRUE(posted());
}

TEST_F(LatheRunTimeBlocks, MFinRelayGoesOutAsCommand14) {
  run('M', 100, out(108, 1));  // M121
  EXPECT_EQ(controller_mailbox.command, controller_output_off);
  EXPECT_EQ(argument(), int32_t(uint32_t(out(24, 1)) << 16));
  EXPECT_TRUE(posted());
}

TEST_F(LatheRunTimeBlocks, SpindleOutputWaitsForTheHiddenMacro) {
  set_parameter_by_number(278, CS3_CHK_HIDDN_MACRO_VAR);
  write_macro_variable(709, 0.0f);
  run('M', 100, out(OUTPUT_DRIVE_SPINDLE_FORWARD, 1));
  EXPECT_TRUE(alarm_posted(ALARM_MACRO_NOT_COMPLETED));
  EXPECT_FALSE(posted());
  EXPECT_EQ(spindle_output_bits.load(), 0);
  alarm_count = 0;
  write_macro_variable(709, 1.0f);
  run('M', 100, out(OUTPUT_DRIVE_SPINDLE_FORWARD, 1));
  EXPECT_FALSE(alarm_posted(ALARM_MACRO_NOT_COMPLETED));
  EXPECT_TRUE(posted());
  EXPECT_EQ(spindle_output_bits.load(), 0x2);
  EXPECT_EQ(spindle_running_flag.load(), 1);
}

TEST_F(LatheRunTimeBlocks, SpindleOutputsKeepTheirBits) {
  struct row {
    int16_t output, state, bits, flag;
  };
  const row rows[] = {
      {OUTPUT_DRIVE_SPINDLE_FORWARD, 1, 0x2, 1},
      {OUTPUT_DRIVE_SPINDLE_REVERSE, 1, 0x6, -1},
      {OUTPUT_DRIVE_SPINDLE_FORWARD, 0, 0x4, 0},
      {OUTPUT_DRIVE_SPINDLE_REVERSE, 0, 0x0, 0},
  };
  for (const row& c : rows) {
    run('M', 100, out(c.output, c.state));
    controller_mailbox.pending.store(0);
    EXPECT_EQ(spindle_output_bits.load(), c.bits) << c.output << " " << c.state;
    EXPECT_EQ(spindle_running_flag.load(), c.flag) << c.output << " " << c.state;
  }
}

TEST_F(LatheRunTimeBlocks, RestartScanPreparesButSwitchesAndPostsNothing) {
  restart_scan_flag = 1;
  run('M', 100, out(OUTPUT_COOLANT_PUMP, 1));
  EXPECT_EQ(controller_mailbox.command, controller_output_on);
  EXPECT_FALSE(posted());
  EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 0);
}

// --- alarm blocks ---

TEST_F(LatheRunTimeBlocks, AlarmBlocksRaiseTheirAlarm) {
  struct row {
    int16_t code, alarm;
  };
  for (const row& c : {row{-5, 305}, row{-150, 150}}) {
    alarm_count = 0;
    raise_alarm_block(c.code);
    EXPECT_TRUE(alarm_posted(c.alarm)) << c.code;
  }
}

// --- devices ---

TEST_F(LatheRunTimeBlocks, Devices90And91DoNothing) {
  for (int32_t device : {90, 91}) {
    run('T', 100, device, 7, 8, 9);
    EXPECT_FALSE(posted()) << device;
    EXPECT_EQ(controller_mailbox.command, -1) << device;
  }
}

TEST_F(LatheRunTimeBlocks, ToolUseCountsWrapAndStayInTheirTable) {
  tool_usage_counts[3] = 32767;
  run('T', 100, LDEVICE_TOOL_USE_COUNT, 3);
  EXPECT_EQ(tool_usage_counts[3], 0);
  run('T', 100, LDEVICE_TOOL_USE_COUNT, 3);
  EXPECT_EQ(tool_usage_counts[3], 1);
  // Sound form: a tool outside the table counts nothing and writes nothing past it.
  const int16_t after = tool_usage_limits[0];
  run('T', 100, LDEVICE_TOOL_USE_COUNT, 200);
  run('T', 100, LDEVICE_TOOL_USE_COUNT, -1);
  EXPECT_EQ(tool_usage_limits[0], after);
}

TEST_F(LatheRunTimeBlocks, SecondarySpindleDeviceSetsItsWordsAndBits) {
  struct row {
    int32_t speed, direction;
    int16_t bits;
  };
  for (const row& c : {row{500, 1, 0x2}, row{-700, -1, 0x6}, row{0, 0, 0}}) {
    controller_mailbox.pending.store(0);
    run('T', 100, LDEVICE_SUB_SPINDLE, c.speed, c.speed < 0 ? -c.speed : c.speed, c.direction);
    EXPECT_EQ(controller_mailbox.command, 79);
    EXPECT_EQ(sub_spindle_running_speed, c.speed < 0 ? -c.speed : c.speed);
    EXPECT_EQ(sub_spindle_running_direction, c.direction);
    EXPECT_EQ(sub_spindle_output_bits.load(), c.bits);
    EXPECT_EQ(controller_mailbox.param[6], c.speed);
    EXPECT_EQ(argument(), int32_t(uint32_t(c.speed < 0 ? -c.speed : c.speed) << 16));
    EXPECT_TRUE(posted());
  }
}

TEST_F(LatheRunTimeBlocks, TurretTypeOutsideItsRangeRunsNoDevice) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 5);
  run('T', 100, LDEVICE_HIGH_GEAR);
  EXPECT_FALSE(posted());
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 1);
  run('T', 100, LDEVICE_HIGH_GEAR);
  EXPECT_EQ(controller_mailbox.command, 7);
  EXPECT_TRUE(posted());
}

// --- auxiliary axes ---

struct LatheAuxMoves : LatheRunTimeBlocks {
  void SetUp() override {
    LatheRunTimeBlocks::SetUp();
    set_setting(SETTING_AUX_AXIS_NUMBER, 1);
    servo_channel_count = 1;
    set_parameter_by_number(240, 100000);
    set_parameter_by_number(244, -100000);
    aux_axis_state[0] = 0;
    aux_target[0] = 0;
    aux_command_position[0] = 0;
  }
  static void move(int32_t value, int16_t kind) {
    motion_block_rec& r = at_read('B', 100, value);
    r.target[3] = 0;
    r.kind[3] = kind;
    execute_queued_word();
  }
};

TEST_F(LatheAuxMoves, MismatchComesBeforeTheLimit) {
  aux_command_position[0] = 5;
  move(500000, 91);
  EXPECT_TRUE(alarm_posted(ALARM_AUX_AXIS_POSITION_MISMATCH));
  EXPECT_FALSE(alarm_posted(ALARM_AUX_AXIS_TRAVEL_LIMIT));
}

TEST_F(LatheAuxMoves, AxisAboveSetting38IsDisabled) {
  set_setting(SETTING_AUX_AXIS_NUMBER, 0);
  move(100, 90);
  EXPECT_TRUE(alarm_posted(ALARM_AUX_AXIS_DISABLED));
}

TEST_F(LatheAuxMoves, BeyondTheTravelLimitAlarmsExceptInJog) {
  move(100001, 90);
  EXPECT_TRUE(alarm_posted(ALARM_AUX_AXIS_TRAVEL_LIMIT));
  alarm_count = 0;
  operating_mode = MODE_JOG;
  move(100001, 90);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(aux_target[0], 0);
  move(50000, 90);
  EXPECT_EQ(aux_target[0], 50000);
  EXPECT_EQ(aux_axis_motion_state[0], 'S');
}

// --- spindle speed ---

TEST_F(LatheRunTimeBlocks, SurfaceSpeedRpmForTheDiameter) {
  css_spindle_is_main = 1;
  commanded_spindle_speed = 400;
  const double inch = 400.0 * 113000.0 / (2500.0 * 71.0) * 120.0;
  EXPECT_EQ(css_rpm_for_diameter(2500), int32_t(inch));
  EXPECT_EQ(css_rpm_for_diameter(-2500), int32_t(inch));
  // Sound form: X at 0 computes with 100 instead of dividing by nothing.
  EXPECT_EQ(css_rpm_for_diameter(0), int32_t(400.0 * 113000.0 / (100.0 * 71.0) * 120.0));
  set_metric(true);
  EXPECT_EQ(css_rpm_for_diameter(2500), int32_t(400.0 * 113000.0 / (2500.0 * 71.0) * 1000.0));
}

// The rpm for a surface speed at a radius in tenths of the unit, truncated:
// 400 SFM at 1.0, 0.5 and 3.0 in on the diameter; 200 m/min at 50 mm.
TEST_F(LatheRunTimeBlocks, SurfaceSpeedGivesTheRpmAtTheDiameter) {
  struct row {
    bool metric;
    int32_t surface_speed, radius, rpm;
  };
  const row rows[] = {
      {false, 400, 50000, 1527}, {false, 400, 25000, 3055}, {false, 400, 150000, 509},
      {false, 400, -50000, 1527}, {true, 200, 250000, 1273},
  };
  for (const row& r : rows) {
    set_metric(r.metric);
    EXPECT_EQ(css_rpm_at_radius(r.surface_speed, r.radius), r.rpm) << r.radius;
  }
}

// A speed block under G96 starts the spindle at the rpm for X in work
// coordinates (work and tool offsets in force); the emulated controller
// then follows each new diameter, limited by G50 S, until a speed block
// without G96.
TEST_F(LatheRunTimeBlocks, SurfaceSpeedFollowsTheDiameterAtTheTool) {
  input_word.fetch_or(1u << (31 - input_bit_map[LINPUT_TURRET_LOCKED]));
  css_spindle_is_main = 1;
  spindle_speed_limit = 3000;
  set_axis_parameter(KIND_RATIO, AXIS_X, 10000);  // one count a unit
  compute_axis_unit_scales();
  work_offsets_in_effect[AXIS_X] = -20000;  // 2.0 in (radius) towards the centre line
  auto put_x = [](int32_t machine_radius_tenths) {
    axis_command_position[AXIS_X].store(tenth_units_to_counts(machine_radius_tenths, AXIS_X));
  };
  put_x(250000);  // X1.0 on the diameter in work coordinates
  motion_block_rec& r = at_read('S', 100, 400);
  r.marks = MARK_CONSTANT_SURFACE_SPEED;
  execute_queued_word();
  EXPECT_EQ(argument(), int32_t(uint32_t(1527) << 16));
  EXPECT_EQ(css_spindle_rpm.load(), 1527);
  // The CNC thread's pass works the rpm out; the emulated drive takes it once.
  follow_constant_surface_speed();
  EXPECT_EQ(track_constant_surface_speed(), -1);  // nothing moved
  put_x(225000);  // X0.5: 3055 rpm, limited to 3000
  follow_constant_surface_speed();
  EXPECT_EQ(track_constant_surface_speed(), 3000);
  EXPECT_EQ(track_constant_surface_speed(), -1);
  EXPECT_EQ(css_spindle_rpm.load(), 3055);
  put_x(350000);  // X3.0
  follow_constant_surface_speed();
  EXPECT_EQ(track_constant_surface_speed(), 509);
  controller_mailbox.pending.store(0);
  run('S', 100, 500);  // G97 S500
  EXPECT_EQ(css_in_force.load(), 0);
  put_x(250000);
  follow_constant_surface_speed();
  EXPECT_EQ(track_constant_surface_speed(), -1);
  work_offsets_in_effect[AXIS_X] = 0;
  spindle_speed_limit = 0;
}

TEST_F(LatheRunTimeBlocks, SpeedBlockPostsTheClampedSpeed) {
  // No spindle starts with the turret unclamped: the servo turret reports itself locked.
  input_word.fetch_or(1u << (31 - input_bit_map[LINPUT_TURRET_LOCKED]));
  run('S', 100, 500);
  EXPECT_EQ(controller_mailbox.command, controller_spindle_speed);
  EXPECT_EQ(int32_t(commanded_spindle_speed), 500);
  EXPECT_EQ(argument(), int32_t(uint32_t(500) << 16));
  EXPECT_TRUE(posted());
  controller_mailbox.pending.store(0);
  run('S', 100, 9000);
  EXPECT_EQ(argument(), int32_t(uint32_t(4000) << 16));
  controller_mailbox.pending.store(0);
  run('S', 102, 0);
  EXPECT_EQ(css_spindle_is_main, 0);
  EXPECT_FALSE(posted());
}

TEST_F(LatheRunTimeBlocks, SecondarySpindleSpeedNegativeGives199) {
  EXPECT_EQ(clamp_sub_spindle_speed(-5), 0);
  EXPECT_TRUE(alarm_posted(ALARM_NEGATIVE_RPM));
  set_parameter_by_number(LPAR_MAX_SUBSPINDLE_RPM, 3000);
  EXPECT_EQ(clamp_sub_spindle_speed(3500), 3000);
  block_mode_bits = BLOCK_MODE_SUB_CHUCK_WAIT;
  set_parameter_by_number(LPAR_CHUCK_UNCLAMP_RPM, 200);
  EXPECT_EQ(clamp_sub_spindle_speed(3500), 200);
}

// --- M codes ---

TEST_F(LatheRunTimeBlocks, StopsAndEndsSetTheirStates) {
  struct row {
    int16_t code, state, beacon;
  };
  for (const row& c : {row{31, EXEC_PROGRAM_STOP, 2}, row{33, EXEC_PROGRAM_END_M02, 4}, row{30, EXEC_PROGRAM_END_M30, 4}}) {
    execution_state.store(0);
    g14_active = 1;
    css_spindle_is_main = 0;
    beacon_state = 1;  // running
    run('M', c.code, 0);
    EXPECT_EQ(execution_state.load(), c.state) << c.code;
    EXPECT_EQ(beacon_state, c.beacon) << c.code;
    EXPECT_EQ(g14_active, 0) << c.code;
  }
}

TEST_F(LatheRunTimeBlocks, OptionalStopOnQueuesTheStopBehindTheLastBlock) {
  // The M01 block and the one the interpreter queued before it.
  motion_queue_read_index.store(0);
  for (int16_t slot = 0; slot < 2; ++slot) {
    clear_motion_block(motion_queue_write_index.load());
    motion_queue[slot].letter = slot == 0 ? 'M' : 0;
    motion_queue[slot].code = slot == 0 ? 32 : 1;
    motion_queue[slot].flags = BLOCK_END | BLOCK_BEGIN;
    motion_queue[slot].ready = slot == 0 ? -2 : 1;
    t_value(motion_queue[slot]) = 1;
    commit_motion_block();
  }
  optional_stop_word = -1;
  execute_queued_word();
  const motion_block_rec& last = motion_queue[1];
  EXPECT_EQ(last.letter, 'E');
  EXPECT_EQ(last.ready, -1);
  EXPECT_EQ(last.flags, BLOCK_BEGIN);
  const int16_t end = motion_queue_write_index.load();
  ASSERT_GT(end, 2);
  const motion_block_rec& stop = motion_queue[end - 1];
  EXPECT_EQ(stop.letter, 'M');
  EXPECT_EQ(stop.code, 31);
  EXPECT_TRUE(stop.flags & BLOCK_END);
  for (int16_t slot = 2; slot < end - 1; ++slot) EXPECT_FALSE(motion_queue[slot].flags & BLOCK_END) << slot;
}

TEST_F(LatheRunTimeBlocks, OptionalStopOffOnlyClearsTheWaitFlags) {
  optional_stop_word = 0;
  sync_marker_wait.store(131);
  const int16_t write = motion_queue_write_index.load();
  run('M', 32, 0, 1);
  EXPECT_EQ(sync_marker_wait.load(), 0);
  EXPECT_EQ(motion_queue_write_index.load(), write);
}

}  // namespace

// --- beacon events ---

namespace {

struct beacon_row {
  int16_t display;  // current_display
  int16_t alarms;   // alarm_count
  int16_t hold;     // hold_request
  int16_t door;     // input 9
  int16_t before;   // beacon_state before the event
  int16_t event;
  int16_t after;
};

TEST_F(LatheRunTimeBlocks, BeaconEventsFollowTheLatheRules) {
  constexpr int16_t P = DISPLAY_PROGRAM, G = DISPLAY_GRAPHICS;
  const beacon_row rows[] = {
      {P, 0, 0, 0, 3, 0, 0},   // idle when nothing stands
      {P, 1, 0, 0, 3, 0, 3},   // an alarm keeps it
      {P, 0, -1, 0, 2, 0, 2},  // a feed hold request keeps it
      {P, 0, 0, 0, 0, 1, 1},   // running
      {G, 0, 0, 0, 0, 1, 0},   // GRAPHICS ignores running
      {P, 0, 0, 0, 1, 2, 2},   // stopped after running
      {P, 0, 0, 0, 0, 2, 0},   // stopped only after running
      {G, 0, 0, 0, 1, 2, 1},   // GRAPHICS ignores stopped
      {P, 1, 0, 0, 0, 3, 3},   // alarm with an alarm
      {P, 0, 0, 0, 1, 3, 0},   // the alarm display without one
      {P, 0, 0, 0, 0, 4, 4},   // finished
      {P, 0, 0, 1, 4, 5, 0},   // the door opened after the end
      {P, 0, 0, 0, 4, 5, 4},   // door closed: stays finished
      {P, 0, 0, 1, 1, 5, 1},   // only after the end
      {P, 0, 0, 0, 0, 6, 6},   // 6 to 13 store themselves, no brake-oil mapping
      {P, 0, 0, 0, 0, 13, 13},
      {P, 0, 0, 0, 5, 14, 5},  // others change nothing
      {P, 0, 0, 0, 5, -1, 5},
  };
  for (const beacon_row& c : rows) {
    current_display = c.display;
    alarm_count = c.alarms;
    if (c.alarms) alarm_list[0] = 100;
    hold_request.store(c.hold);
    const uint32_t door_bit = 1u << (31 - input_bit_map[INPUT_DOOR_SAFETY_SWITCH]);
    if (c.door) input_word.fetch_or(door_bit);
    else input_word.fetch_and(~door_bit);
    execution_state.store(0);
    beacon_state = c.before;
    set_beacon_state(c.event);
    EXPECT_EQ(beacon_state, c.after) << "event " << c.event << " from " << c.before << " display " << c.display;
  }
  hold_request.store(0);
  alarm_count = 0;
  input_word.fetch_and(~(1u << (31 - input_bit_map[INPUT_DOOR_SAFETY_SWITCH])));
}

}  // namespace

// A program stop asks the lathe's own door step to open the automatic door
// when it is fitted and set, never under SAFETY CIRCUIT.
TEST_F(LatheRunTimeBlocks, ProgramStopAsksTheAutomaticDoorToOpen) {
  struct row {
    int32_t errtime, auto_door, switch_1;
    int16_t want;
  };
  const row rows[] = {{2000, 1, 0, 1}, {0, 1, 0, 0}, {2000, 0, 0, 0}, {2000, 1, CS1_SAFETY_CIRCUIT, 0}};
  for (const row& c : rows) {
    door_open_request = 0;
    set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, c.errtime);
    set_setting(SETTING_AUTO_DOOR, c.auto_door);
    set_parameter_by_number(57, c.switch_1);
    run('M', 31, 0);
    EXPECT_EQ(door_open_request, c.want) << c.errtime << " " << c.auto_door << " " << c.switch_1;
  }
  door_open_request = 0;
}

// M85 and M86 hand the door to the lathe tick's door step: the opening waits
// there for the door to be allowed to open, the close runs the closing steps
// as the key's close does (nothing starts after it).
TEST_F(LatheRunTimeBlocks, DoorBlocksAskTheLatheDoorStep) {
  set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, 2000);
  set_parameter_by_number(57, 0);
  door_open_request = 0;
  cycle_start_sequence = 0;
  auto_door_key_close = 0;
  run('M', 85, 0, 1);
  EXPECT_EQ(door_open_request, 1);
  EXPECT_EQ(cycle_start_sequence, 0);
  controller_mailbox.pending.store(0);
  door_open_request = 0;
  run('M', 85, 0, -1);
  EXPECT_EQ(door_open_request, 0);
  EXPECT_EQ(cycle_start_sequence, 1);
  EXPECT_EQ(auto_door_key_close, 1);
  cycle_start_sequence = 0;
  auto_door_key_close = 0;
}
