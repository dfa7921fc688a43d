// The controller side of the turret commands, stepped by the device driver:
// the rotation's direction and count, station numbering by TOOL TURRET
// OFFSET, a type-2 motor turret playing against a small turret model
// (unclamp, rotate, clamp; the home search; frozen sensors), the servo
// turret's unlock fault, the lathe's tool usage count and the tool post's
// INSTALL TOOL prompt with its hold.
#include <string>

#include "../interpreter/interpreter_support.h"
#include "../screen/pages_support.h"
#include "../support/lathe_device_driver.h"

#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/fault_alarm.h"
#include "executive/io_numbers.h"
#include "executive/machine_state.h"
#include "executive/spindle.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/turret.h"
#include "lathe/devices/turret_sequences.h"
#include "lathe/execution/machine_state_functions.h"
#include "offsets/tool_life.h"

namespace {

constexpr int32_t IN_POS = 100, LOCK_DELAY = 6, UNLK_ERR = 30, LOCK_ERR = 30;

struct LatheTurretSequences : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 8);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
    set_parameter_by_number(209, 0);
    set_parameter_by_number(LPAR_TURRET_IN_POS_DELAY, IN_POS);
    set_parameter_by_number(LPAR_TURRET_LOCK_DELAY, LOCK_DELAY);
    set_parameter_by_number(LPAR_TURRET_UNLK_ERRTIME, UNLK_ERR);
    set_parameter_by_number(LPAR_TURRET_LOCK_ERRTIME, LOCK_ERR);
    set_parameter_by_number(LPAR_TOOL_TURRET_OFFSET, 0);
    set_setting(LSETTING_TOOL_CHANGE_METHOD, 0);
    set_setting(LSETTING_TOOL_CHANGE_DIRECTION, 0);
    turret_direction_mode = 0;
    reset_turret_words();
    tool_in_spindle.store(1);
    machine_wait_state = 0;
    manual_function_active = 0;
    restart_scan_flag = 0;
    pending_fault_alarm.store(0);
  }
  void TearDown() override {
    pending_fault_alarm.store(0);
    interpreter_test::TearDown();
  }
  static int16_t start(int32_t code, int32_t tool = 0) {
    turret_device_command.code = code;
    turret_device_command.argument = tool;
    controller_mailbox.pending.store(1);
    return run_turret_device_command(code);
  }
};

// A type-2 turret of 8 stations 60 steps apart: the motor turns it one step
// a pass while either of its outputs is on (braking coasts on). Each station
// has its switch zone (input 2 low), the slow zones just after it and before
// the next (input 3 high), which also reads high on a station while the
// unclamp output is on; input 1 is low on station 1, the home station.
struct turret_model {
  int32_t at = 0;  // steps from station 1
  int16_t last_dir = 1;
  bool frozen = false;
  static constexpr int32_t pitch = 60, turn = 8 * pitch;

  void station(int16_t s) { at = (s - 1) * pitch; }
  int16_t station_at() const { return int16_t(at / pitch + 1); }
  void step(lathe_device_driver& d) {
    const bool cw = read_output(LOUTPUT_TURRET_CW) == 1, ccw = read_output(LOUTPUT_TURRET_CCW) == 1;
    int16_t dir = 0;
    if (ccw && !cw) dir = 1;
    else if (cw && !ccw) dir = -1;
    else if (cw && ccw) dir = last_dir;  // braking
    if (dir != 0) last_dir = dir;
    if (!frozen) at = ((at + dir) % turn + turn) % turn;
    const int32_t z = at % pitch;
    const bool on_station = z < 16;
    const bool slow = (z >= 16 && z < 24) || z >= 40 || (on_station && read_output(LOUTPUT_TURRET_UNCLAMP) == 1);
    d.set_input(LINPUT_TURRET_LOCKED, on_station ? 0 : 1);
    d.set_input(LINPUT_TURRET_SLOW_UNCLAMP, slow ? 1 : 0);
    d.set_input(LINPUT_TURRET_UNLOCKED, on_station && station_at() == 1 ? 0 : 1);
  }
  // Runs one command against the model until it finishes.
  int16_t run(lathe_device_driver& d, int32_t code, int32_t tool = 0) {
    turret_device_command.code = code;
    turret_device_command.argument = tool;
    controller_mailbox.pending.store(1);
    return d.run([&](int32_t c) {
      step(d);
      return run_turret_device_command(c);
    }, code, -1, 20000);
  }
};

}  // namespace

TEST_F(LatheTurretSequences, RotationDirectionCountAndStationNumbers) {
  struct row {
    int16_t fwd_cw, cur, target, direction, count;
  };
  // Mode 1 (T.C. FWD CW) always forward, a full turn to the same station;
  // mode 3 the short way, ties forward.
  const row rows[] = {{1, 3, 3, 1, 8}, {0, 3, 3, 1, 0}, {0, 1, 6, -1, 3}, {0, 1, 5, 1, 4}, {1, 6, 1, 1, 3}};
  for (const row& r : rows) {
    set_parameter_by_number(209, r.fwd_cw ? LCS2_TC_FWD_CW : 0);
    const turret_rotation_rec got = compute_turret_rotation(r.cur, r.target);
    EXPECT_EQ(got.direction, r.direction) << r.cur << "->" << r.target << " fwd " << r.fwd_cw;
    EXPECT_EQ(got.count, r.count) << r.cur << "->" << r.target << " fwd " << r.fwd_cw;
  }
  // Setting 97 with the direction mode 18 turns in reverse.
  set_parameter_by_number(209, 0);
  set_setting(LSETTING_TOOL_CHANGE_DIRECTION, 1);
  turret_direction_mode = 18;
  EXPECT_EQ(compute_turret_rotation(1, 6).direction, -1);
  EXPECT_EQ(compute_turret_rotation(1, 6).count, 3);
  // TOOL TURRET OFFSET 2 of 8: tool 7 stands at the home station, tool 1 at 3.
  set_parameter_by_number(LPAR_TOOL_TURRET_OFFSET, 2);
  EXPECT_EQ(turret_tool_to_position(7), 1);
  EXPECT_EQ(turret_tool_to_position(1), 3);
  EXPECT_EQ(turret_position_to_tool(1), 7);
  set_parameter_by_number(LPAR_TOOL_TURRET_OFFSET, 9);  // outside 1..8: no offset
  EXPECT_EQ(turret_tool_to_position(7), 7);
}

TEST_F(LatheTurretSequences, MotorTurretUnclampsRotatesAndClampsOnTheTargetStation) {
  lathe_device_driver d;
  turret_model m;
  m.station(1);
  ASSERT_EQ(m.run(d, 2012), 1);
  EXPECT_EQ(read_output(LOUTPUT_TURRET_UNCLAMP), 1);
  EXPECT_EQ(machine_status_bits & STATUS_TURRET_UNCLAMPED, STATUS_TURRET_UNCLAMPED);
  ASSERT_EQ(m.run(d, 2013), 1);
  ASSERT_EQ(m.run(d, 2011, 3), 1);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(tool_in_spindle.load(), 3);
  EXPECT_EQ(m.station_at(), 3);
  EXPECT_EQ(read_output(LOUTPUT_TURRET_CW) + read_output(LOUTPUT_TURRET_CCW), 0);
  ASSERT_EQ(m.run(d, 2014), 1);
  ASSERT_EQ(m.run(d, 2015), 1);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(motor_turret_status, 10);
  EXPECT_EQ(turret_unclamped_flag, 0);
  EXPECT_EQ(machine_status_bits & STATUS_TURRET_UNCLAMPED, 0);
  // The same tool again finishes at once, nothing switched.
  const size_t changes = d.output_changes.size();
  EXPECT_EQ(m.run(d, 2011, 3), 1);
  EXPECT_EQ(d.pass, 1);
  EXPECT_EQ(d.output_changes.size(), changes);
  EXPECT_EQ(turret_device_step_code, 0);
}

TEST_F(LatheTurretSequences, UnknownStationSearchesHomeFirst) {
  lathe_device_driver d;
  turret_model m;
  m.station(6);
  tool_in_spindle.store(0);  // not known: the rotation homes first
  ASSERT_EQ(m.run(d, 2012), 1);
  ASSERT_EQ(m.run(d, 2013), 1);
  ASSERT_EQ(m.run(d, 2011, 2), 1);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(tool_in_spindle.load(), 2);
  EXPECT_EQ(m.station_at(), 2);
  // A change of setting 113 since the last start forgets the station again.
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 1);
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 0);
  turret_device_step = 0;
  ASSERT_EQ(m.run(d, 2011, 4), 1);
  EXPECT_EQ(tool_in_spindle.load(), 4);
}

TEST_F(LatheTurretSequences, FrozenSensorsEndInTheRotateFaultWithNoToolCurrent) {
  lathe_device_driver d;
  turret_model m;
  m.station(1);
  ASSERT_EQ(m.run(d, 2012), 1);
  ASSERT_EQ(m.run(d, 2013), 1);
  m.frozen = true;  // the motor turns, the switches never change
  ASSERT_EQ(m.run(d, 2011, 3), 1);
  EXPECT_TRUE(alarm_posted(ALARM_TOOL_TURRET_ROTATE_FAULT));
  EXPECT_EQ(tool_in_spindle.load(), 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(turret_device_step_code, 0);
  EXPECT_LT(d.pass, 400 + IN_POS + 50);  // ended after the in-position delay, no endless wait
  EXPECT_EQ(read_output(LOUTPUT_TURRET_CW) + read_output(LOUTPUT_TURRET_CCW), 0);
  EXPECT_EQ(read_output(LOUTPUT_TURRET_UNCLAMP), 0);  // clamped again
}

TEST_F(LatheTurretSequences, HomeSearchWantsFiveEqualReadings) {
  // The home switch flickers every other pass: the search never accepts it
  // and ends with the fault after four in-position delays.
  lathe_device_driver d;
  turret_model m;
  m.station(3);
  tool_in_spindle.store(0);
  ASSERT_EQ(m.run(d, 2012), 1);
  ASSERT_EQ(m.run(d, 2013), 1);
  m.frozen = true;
  turret_device_command.code = 2011;
  turret_device_command.argument = 2;
  int32_t calls = 0;
  d.run([&](int32_t c) {
    m.step(d);
    d.set_input(LINPUT_TURRET_UNLOCKED, int16_t(calls++ & 1));
    return run_turret_device_command(c);
  }, 2011, -1, 5000);
  EXPECT_EQ(d.result, 1);
  EXPECT_TRUE(alarm_posted(ALARM_TOOL_TURRET_ROTATE_FAULT));
  EXPECT_GT(d.pass, 500 + 4 * IN_POS - 2);
}

TEST_F(LatheTurretSequences, ServoTurretThatStaysLockedGivesTheUnlockFault) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 1);
  lathe_device_driver d;
  d.set_input(LINPUT_TURRET_LOCKED, 1);  // never lets go
  d.set_input(LINPUT_TURRET_UNLOCKED, 0);
  turret_device_command.code = 1002;
  controller_mailbox.pending.store(1);
  ASSERT_EQ(d.run(run_turret_device_command, 1002), 1);
  EXPECT_EQ(read_output(LOUTPUT_TURRET_UNCLAMP), 1);
  EXPECT_EQ(turret_axis_i_gain, get_axis_parameter(KIND_I_GAIN, TURRET_AXIS));
  controller_mailbox.pending.store(1);
  ASSERT_EQ(d.run(run_turret_device_command, 1003), 1);
  EXPECT_EQ(pending_fault_alarm.load(), ALARM_SHUTTLE_IN_FAULT);  // 113 TURRET UNLOCK FAULT
  EXPECT_EQ(read_output(LOUTPUT_TURRET_UNCLAMP), 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(d.pass, 1 + UNLK_ERR);  // the first call loads the count
  // 1010 makes the selected tool current; 0 makes tool 1.
  for (int16_t sel : {5, 0}) {
    turret_selected_tool = sel;
    EXPECT_EQ(run_turret_device_command(1010), 1);
    EXPECT_EQ(tool_in_spindle.load(), sel == 0 ? 1 : sel);
  }
}

TEST_F(LatheTurretSequences, UsageCountsWrapIn15BitsAndAlarmAtTheLimit) {
  struct row {
    int16_t tool, count, limit, method;
    int16_t want_count;
    bool alarm;
  };
  const row rows[] = {
      {3, 5, 0, 0, 6, false},            // limit 0: never the alarm
      {3, 0x7FFF, 0, 0, 0, false},       // wraps within 15 bits
      {3, 9, 10, 0, 10, true},           // reaching the limit
      {9, 1, 0, 0, 1, false},            // above NUMBER OF TOOLS (8): nothing counted
      {40, 1, 0, 1, 2, false},           // gang tooling numbers 50 tools
      {0, 0, 0, 0, 0, false},            // no tool
  };
  for (const row& r : rows) {
    alarm_count = 0;
    set_setting(LSETTING_TOOL_CHANGE_METHOD, r.method);
    tool_in_spindle.store(r.tool);
    const int16_t i = r.tool >= 1 ? int16_t(r.tool - 1) : int16_t(0);
    tool_usage_counts[i] = r.count;
    tool_usage_limits[i] = r.limit;
    count_tool_usage();
    EXPECT_EQ(tool_usage_counts[i], r.want_count) << "tool " << r.tool;
    EXPECT_EQ(alarm_posted(ALARM_TOOL_USAGE_ALARM), r.alarm) << "tool " << r.tool;
    tool_usage_limits[i] = 0;
  }
  // A manual machine function leaves the count alone.
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 0);
  tool_in_spindle.store(2);
  tool_usage_counts[1] = 4;
  manual_function_active = -1;
  count_tool_usage();
  EXPECT_EQ(tool_usage_counts[1], 4);
}

TEST_F(LatheTurretSequences, ToolPostPromptBlinksHoldsAndTakesTheTool) {
  pages_test::fresh_pages();
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 2);
  lathe_device_driver d;
  tool_in_spindle.store(1);
  turret_device_command.code = TURRET_TOOL_POST;
  turret_device_command.argument = 500;  // T0500: tool 5
  d.run(run_gang_tool_command, TURRET_TOOL_POST, -1, 3);
  EXPECT_EQ(d.result, 0);  // waits for the operator
  EXPECT_EQ(tool_install_prompt_state, 1);
  EXPECT_EQ(tool_install_prompt_tool, 5);
  EXPECT_EQ(machine_wait_state, -2);
  service_alert_state();  // the periodic check keeps the hold
  EXPECT_EQ(machine_wait_state, -2);
  // The prompt blinks: 32 ticks shown, 32 blank.
  const int16_t row = int16_t(get_screen_metric(4) - 2);
  tick_count.store(0x20);
  show_turret_step_texts();
  EXPECT_EQ(pages_test::text_row(row), "INSTALL TOOL 5");
  tick_count.store(0x40);
  show_turret_step_texts();
  EXPECT_EQ(pages_test::text_row(row), "");
  // CYCLE START's check takes the installed tool and lets the program go.
  EXPECT_EQ(confirm_tool_install(), 1);
  EXPECT_EQ(tool_in_spindle.load(), 5);
  EXPECT_EQ(tool_install_prompt_state, 0);
  service_alert_state();
  EXPECT_EQ(machine_wait_state, 0);
  EXPECT_EQ(d.run(run_gang_tool_command, -1), 1);
  EXPECT_EQ(confirm_tool_install(), 0);  // nothing open any more
  // RESET closes a prompt without taking its tool.
  set_tool_install_prompt(7);
  cancel_tool_install_prompt(0);
  EXPECT_EQ(tool_install_prompt_state, 0);
  EXPECT_EQ(tool_in_spindle.load(), 5);
  // Gang tooling selects the tool at once.
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 1);
  turret_device_command.argument = 12;
  EXPECT_EQ(run_gang_tool_command(TURRET_GANG_TOOL), 1);
  EXPECT_EQ(tool_in_spindle.load(), 12);
}

TEST_F(LatheTurretSequences, TypeThreeTurretCountsStationMarksAndChecksHomeWhenClamped) {
  // Stations 40 steps apart; the second-bank station mark is high between
  // stations, the home input low on station 1; input 1 reads clamped until
  // the unclamp output is on.
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 3);
  lathe_device_driver d;
  int32_t at = 0;
  auto model = [&] {
    const int16_t dir = read_output(LOUTPUT_DEVICE_MOTOR_B) ? 1 : read_output(LOUTPUT_DEVICE_MOTOR_A) ? -1 : 0;
    at = ((at + dir) % 320 + 320) % 320;
    d.set_input_bank2(LINPUT2_TURRET_STATION_MARK, at % 40 >= 20 ? 1 : 0);
    d.set_input_bank2(LINPUT2_TURRET_HOME, at < 20 ? 0 : 1);
    d.set_input(LINPUT_TURRET_UNLOCKED, read_output(LOUTPUT_TURRET_UNCLAMP) ? 0 : 1);
  };
  auto run = [&](int32_t code, int32_t tool = 0) {
    turret_device_command.code = code;
    turret_device_command.argument = tool;
    return d.run([&](int32_t c) {
      model();
      return run_turret_device_command(c);
    }, code, -1, 5000);
  };
  ASSERT_EQ(run(3012), 1);
  ASSERT_EQ(run(3013), 1);
  EXPECT_EQ(read_output(LOUTPUT_TURRET_3_UNCLAMPED), 1);
  ASSERT_EQ(run(3011, 300), 1);  // T0300
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(tool_in_spindle.load(), 3);
  EXPECT_EQ(at / 40 + 1, 3);
  ASSERT_EQ(run(3014), 1);
  ASSERT_EQ(run(3015), 1);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(motor_turret_status_3, 10);
  EXPECT_EQ(read_output(LOUTPUT_TURRET_3_UNCLAMPED), 0);
  // A home input that disagrees with the station once clamped: 964.
  ASSERT_EQ(run(3012), 1);
  ASSERT_EQ(run(3013), 1);
  ASSERT_EQ(run(3014), 1);
  d.run([&](int32_t c) {
    model();
    d.set_input_bank2(LINPUT2_TURRET_HOME, 0);
    return run_turret_device_command(c);
  }, 3015, -1, 5000);
  EXPECT_TRUE(alarm_posted(ALARM_TOOL_TURRET_ROTATE_FAULT));
  EXPECT_EQ(tool_in_spindle.load(), 0);
}
