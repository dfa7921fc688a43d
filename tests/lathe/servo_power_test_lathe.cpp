// The lathe's servo interface routines against the board images (the fake
// board): the servo power sequence tick by tick, the board fault codes, the
// status and position copies through the channel map, and the M93 capture.
#include <gtest/gtest.h>

#include "../executive/machine_fixture.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/drive_faults.h"
#include "executive/io_numbers.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "interpreter/run_words.h"
#include "lathe/control/main_cycle.h"
#include "lathe/control/motor_words.h"
#include "lathe/control/servo_power.h"

namespace {

// Drives the lathe's servo routines by setting global words and the board images, calling a
// routine once per simulated tick, and checking the words it leaves behind. The first fixture
// starts with the machine ready, servo power requested and a short brake delay, so a test only
// changes the input or fault it is about. Because the state is global, tests that need a second
// clean start call SetUp() again in the middle. The second fixture gives each axis its own
// position and requests captures through an axis word and an input word.
struct servo_power : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    for (int16_t axis = 0; axis < lathe_axis_count; ++axis) {
      // Axis n sits on channel n until a test reroutes it; the channel map test below changes only
      // the copy.
      axis_par(KIND_AXIS_CHANNEL, axis, axis);
      channel_map_copy[axis] = axis;
    }
    parameter(LPAR_SERVO_PO_BRK_DLY, 3);
    machine_ready.store(1);
    servo_power_request = 1;
  }
  // The flag is global, so a test that switches the second board on would otherwise leave it on
  // for the next one.
  void TearDown() override { second_board_present.store(0); }
};

// The tick that enables the board also loads the delay and takes the first count, so a delay of 3
// runs 2, 1, 0 and the output comes on in the third tick, not the fourth.
TEST_F(servo_power, ServosReleaseOnceTheBrakeDelayHasRunOut) {
  run_servo_power_tick();
  EXPECT_EQ(motor_boards[0].board_enable, 255);
  EXPECT_EQ(brake_delay_count, 2) << "loaded with 3 and counted once";
  EXPECT_EQ(read_output(OUTPUT_POWER_SERVOS), 0) << "the brakes still hold";
  run_servo_power_tick();
  run_servo_power_tick();
  EXPECT_EQ(brake_delay_count, 0);
  EXPECT_EQ(read_output(OUTPUT_POWER_SERVOS), 1);
  EXPECT_EQ(execution_hold, 0);
  EXPECT_EQ(machine_ready.load(), 1);
  // Without a request the power stays off.
  SetUp();
  servo_power_request = 0;
  for (int i = 0; i < 5; ++i) run_servo_power_tick();
  EXPECT_EQ(read_output(OUTPUT_POWER_SERVOS), 0);
}

// Codes 71 and 87 are listed as alarms and cleared while the board stays enabled; code 5 instead
// disables the board and drops machine_ready.
TEST_F(servo_power, BoardFaultCodesAtTheEnable) {
  struct row {
    int16_t code;
    int16_t alarm;  // 0: the servos go off
  };
  const row rows[] = {{71, ALARM_JOG_HANDLE_CABLE_FAULT}, {87, ALARM_JOG_HANDLE_TRANSITION_FAULT}, {5, 0}};
  for (const row& r : rows) {
    // Each row needs a fresh start, since a row that shuts the servos down leaves machine_ready at
    // 0.
    SetUp();
    motor_boards[0].board_fault_code = r.code;
    run_servo_power_tick();
    if (r.alarm != 0) {
      EXPECT_TRUE(alarm_listed(r.alarm)) << r.code;
      EXPECT_EQ(motor_boards[0].board_fault_code, 0) << r.code;
      EXPECT_EQ(motor_boards[0].board_enable, 255) << r.code;
    } else {
      EXPECT_EQ(motor_boards[0].board_enable, 0) << r.code;
      EXPECT_EQ(machine_ready.load(), 0) << r.code;
    }
  }
}

TEST_F(servo_power, AnEstopInputWithTheServosOffReports107) {
  machine_ready.store(0);
  input_word.store(0x2);
  run_servo_power_tick();
  EXPECT_EQ(estop_pressed_word.load(), -1);
  EXPECT_EQ(controller_alarm_word, ALARM_EMERGENCY_OFF);
  // The same from the second board's input word.
  SetUp();
  machine_ready.store(0);
  m2_input_word.store(0x2);
  EXPECT_EQ(estop_input_active(), 1);
}

TEST_F(servo_power, GroundFaultSwitchesTheServosOff) {
  parameter(57, CS1_ENABLE_GROUND_FAULT);  // COMMON SWITCH 1
  input_word.store(0x80000000u);
  // The output is set beforehand so that reading 0 afterwards proves the tick switched it off.
  output_word.store(1u << OUTPUT_POWER_SERVOS);
  run_servo_power_tick();
  EXPECT_EQ(controller_alarm_word, LALARM_GROUND_FAULT_DETECTED);
  EXPECT_EQ(machine_ready.load(), 0);
  EXPECT_EQ(read_output(OUTPUT_POWER_SERVOS), 0);
}

// The spindle output drops in the first tick, but the servos stay powered while execution_hold
// counts the ticks until the axes stand.
TEST_F(servo_power, ASpindleFaultCountsThePowerDownUntilTheAxesStand) {
  parameter(278, CS3_DIGITAL_SPINDLE_DRIVE);  // COMMON SWITCH 3
  spindle_fault_flag = 255;
  spindle_drive_command_word.store(0x2);
  servo_axis_commanded_speed[2] = 40;  // Z still moves
  run_servo_power_tick();
  EXPECT_EQ(read_output(OUTPUT_DRIVE_SPINDLE_FORWARD), 0);
  EXPECT_EQ(live_tool_state, 2);
  EXPECT_EQ(execution_hold, 1);
  // One tick before the loop and ten in it give 11, well past the brake delay of 3, so it is the
  // moving Z that keeps the sequence open.
  for (int i = 0; i < 10; ++i) run_servo_power_tick();
  EXPECT_EQ(execution_hold, 11) << "the count goes on while an axis moves";
  EXPECT_EQ(machine_ready.load(), 1);
  // Z stands and the brake delay ran out: the sequence ends, the servos go off.
  servo_axis_commanded_speed[2] = 0;
  run_servo_power_tick();
  EXPECT_EQ(execution_hold, 0);
  EXPECT_EQ(machine_ready.load(), 0);
  EXPECT_EQ(motor_boards[0].board_enable, 0);
}

// An axis that never stands cannot hold the power on for ever: the 1000th tick ends the sequence
// and sets the count back to 0.
TEST_F(servo_power, ThePowerDownCountEndsAt1000) {
  spindle_fault_flag = 255;
  servo_axis_commanded_speed[0] = 1;  // never stands
  int ticks = 0;
  // The limit of 2000 makes a sequence that never ends fail the test instead of hanging it.
  while (machine_ready.load() != 0 && ticks < 2000) {
    run_servo_power_tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 1000);
  EXPECT_EQ(execution_hold, 0);
}

TEST_F(servo_power, ABoardFaultBecomesTheControllersAlarm) {
  second_board_present.store(1);
  motor_boards[0].board_enable = 255;
  motor_boards[1].board_enable = 255;
  motor_boards[1].board_fault_code = 3;
  const int16_t expected = axis_fault_alarm(3, 1);
  collect_board_fault_codes();
  EXPECT_EQ(spindle_fault_flag, 255);
  EXPECT_EQ(controller_alarm_word, expected);
  EXPECT_EQ(motor_boards[1].board_fault_code, 0);
  EXPECT_EQ(motor_boards[1].board_enable, 255) << "the other board is enabled";
  // With board 0 disabled as well, the same fault now disables board 1. The code is posted again
  // because the first collection cleared it.
  motor_boards[0].board_enable = 0;
  motor_boards[1].board_fault_code = 3;
  collect_board_fault_codes();
  EXPECT_EQ(motor_boards[1].board_enable, 0);
}

TEST_F(servo_power, StatusAndPositionsFollowTheChannelMap) {
  second_board_present.store(1);
  // Channel numbers run on across the boards: 7 reaches channel[1] of board 1, while 3 below stays
  // on board 0.
  channel_map_copy[0] = 7;  // X on the second board's first channel
  channel_map_copy[2] = 3;
  motor_boards[1].channel[1].status_word = 0x1234;
  motor_boards[1].channel[1].position_reg_a = 500;
  motor_boards[1].channel[1].position_reg_b = 600;
  motor_boards[0].channel[3].position_reg_a = 70;
  motor_boards[0].channel[3].position_reg_b = 80;
  // Channels 6 and 7 of the two boards land in status words 12 to 15. Each value equals its
  // destination index, so the loop below can compare with i.
  motor_boards[0].channel[6].status_word = 12;
  motor_boards[0].channel[7].status_word = 13;
  motor_boards[1].channel[6].status_word = 14;
  motor_boards[1].channel[7].status_word = 15;
  axis_par(KIND_SPARE_2, 2, SW2_AMP_DECODE);
  copy_axis_status_words();
  copy_board_status_to_axes();
  EXPECT_EQ(servo_axis_status_words[0], 0x1234);
  for (int16_t i = 12; i < 16; ++i) EXPECT_EQ(servo_axis_status_words[i], i);
  EXPECT_EQ(board_status_mirror[1][1], 0x1234);
  // Register b goes to index 0 and register a to index 1; the unequal values would expose a swap.
  EXPECT_EQ(servo_axis_positions[0][0], 600);
  EXPECT_EQ(servo_axis_positions[0][1], 500);
  EXPECT_EQ(servo_axis_positions[2][0], -80) << "AMP  DECODE negates";
  EXPECT_EQ(servo_axis_positions[2][1], -70);
  // Without the second board its channels are not read.
  second_board_present.store(0);
  // Cleared first, because the 0x1234 copied earlier would hide whether the board was read again.
  servo_axis_status_words[0] = 0;
  copy_axis_status_words();
  EXPECT_EQ(servo_axis_status_words[0], 0);
}

struct capture : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    for (int16_t axis = 0; axis < 9; ++axis) {
      axis_par(KIND_RATIO, axis, 10000);
      axis_unit_scale[axis] = 10000;  // one count is one unit
      // Every axis gets a different position (1000, 2000, 3000 and so on), so the captured value
      // tells which register was read.
      axis_position_regs[axis][0].store(1000 * (axis + 1));
    }
    // Inputs are numbered from 1 here but capture_input counts from 0, so the requests below use
    // 4.
    input_on(5);
  }
};

TEST_F(capture, TheMappedAxisPositionIsCaptured) {
  struct row {
    int16_t axis;
    float value;
  };
  const row rows[] = {
      {0, 0.1f},  // X: 1000 units, in tenths 10000, divided by 10
      {1, 0.3f},  // Z (the map swaps Y and Z)
      {2, 0.2f},  // Y
      {6, 0.7f},  // U
  };
  for (const row& r : rows) {
    capture_axis = r.axis;
    capture_input = 4;
    capture_axis_position();
    EXPECT_NEAR(capture_result, r.value, 1e-5) << r.axis;
    // The integer word holds the result times 10000: 0.3 gives 3000.
    EXPECT_EQ(capture_integer_word, int32_t(r.value * 10000.0f)) << r.axis;
    EXPECT_EQ(capture_axis, -1);
    EXPECT_EQ(capture_input, -1);
  }
  // A DISABLED axis past the fifth gives its stored value as it is.
  axis_par(KIND_SWITCHES, 5, SW_DISABLED);
  // Axis 5 stands at 6000 counts, which would read 0.6; a result of 42 shows the table was used
  // instead.
  capture_table[5] = 42;
  capture_axis = 5;
  capture_input = 4;
  capture_axis_position();
  EXPECT_EQ(capture_result, 42.0f);
  EXPECT_EQ(capture_integer_word, 420000);
}

// A refused request leaves both the result and the axis word alone, whereas a completed capture
// sets the axis word to -1.
TEST_F(capture, NothingIsCapturedOutsideTheTablesOrWithTheInputOff) {
  struct row {
    int16_t axis, input;
  };
  const row rows[] = {{9, 4}, {200, 4}, {0, 96}, {0, 300}, {0, 5}};  // the last: input 6 is off
  for (const row& r : rows) {
    // A marker no capture here would produce, so any write to the result shows.
    capture_result = -7;
    capture_axis = r.axis;
    capture_input = r.input;
    capture_axis_position();
    EXPECT_EQ(capture_result, -7) << r.axis << " " << r.input;
    EXPECT_EQ(capture_axis, r.axis) << "the request stands";
  }
}

}  // namespace
