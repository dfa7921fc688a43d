// The control-side rigid tap on the lathe device driver: the start with and
// without REPEAT RIGID TAP, the orientation remainder, the faults (no index
// pulse, a turn against the tap, the call after an abort), the speed command
// along the braking curve with its limits, and a whole tap through the
// reversal and the run-out. The test plays the spindle: it gives the encoder
// counts of each call in the controller's tap registers.
#include <algorithm>

#include "../interpreter/interpreter_support.h"
#include "../support/lathe_device_driver.h"

#include "diagnostics/online_monitor.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/program_run.h"
#include "lathe/control/servo_power.h"
#include "lathe/devices/rigid_tap.h"
#include "lathe/devices/tailstock.h"

namespace {

constexpr int16_t FORWARD = OUTPUT_DRIVE_SPINDLE_FORWARD, REVERSE = OUTPUT_DRIVE_SPINDLE_REVERSE;
constexpr int32_t COUNTS = 4096;       // parameter 79
constexpr int32_t MIN_DELAY = 3;       // parameter 70: calls before the at-speed test
constexpr int32_t INDEX_CALLS = 5;     // parameter 80
constexpr int32_t REV_TIME = 100;      // parameter 118
constexpr int32_t DECEL_DELAY = 2;     // parameter 119
constexpr int32_t ACCEL = 1000;        // parameter 120
constexpr int32_t FINISH = 200;        // parameter 144
constexpr int32_t HIGH_MIN = 50, LOW_MIN = 30;  // parameters 73, 74
constexpr int32_t BOTTOM = 5 * COUNTS;  // B: five turns deep

bool alarm_listed(int16_t n) {
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

struct LatheRigidTap : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    install_english();
    set_parameter_by_number(57, CS1_DISABLE_GEAR_BOX);  // high gear
    set_parameter_by_number(278, 0);
    set_parameter_by_number(315, 0);
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, COUNTS);
    set_parameter_by_number(PAR_MIN_SPIN_DELAY_TIME, MIN_DELAY);
    set_parameter_by_number(PAR_MAX_SPIN_DELAY_TIME, INDEX_CALLS);
    set_parameter_by_number(LPAR_SPINDLE_REV_TIME, REV_TIME);
    set_parameter_by_number(LPAR_SPINDLE_DECEL_DELAY, DECEL_DELAY);
    set_parameter_by_number(LPAR_SPINDLE_ACC_DECEL, ACCEL);
    set_parameter_by_number(LPAR_RIG_TAP_FINISH_DIST, FINISH);
    set_parameter_by_number(PAR_SP_HIGH_G_MIN_SPEED, HIGH_MIN);
    set_parameter_by_number(PAR_SP_LOW_G_MIN_SPEED, LOW_MIN);
    for (int16_t a : {AXIS_X, AXIS_Z}) {
      set_axis_parameter(KIND_SWITCHES, a, 0);
      set_axis_parameter(KIND_RATIO, a, 10000);  // one count a unit
      set_axis_parameter(KIND_ACC_DEC_T_CONST, a, 0);
    }
    compute_axis_unit_scales();
    set_setting(SETTING_REPEAT_RIGID_TAP, 0);
    commanded_spindle_speed = 600;
    controller_busy_word = 0;
    servo_shutdown_request = 0;
    feed_sync_active = 0;
    debug_display_mode = 0;
    reset_rigid_tap_words();
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = 0;
    for (int s = 0; s < 2; ++s) {
      spindle_tap_registers.delta_counts[s].store(0);
      spindle_tap_registers.latched_position[s].store(0);
      spindle_tap_registers.index_flag[s].store(0);
      spindle_tap_registers.gear_ratio[s].store(100);
      spindle_tap_registers.speed_scale[s].store(10000);
    }
    spindle_tap_registers.tap_bottom.store(BOTTOM);
  }
  void TearDown() override {
    set_parameter_by_number(57, 0);
    set_parameter_by_number(315, 0);
    debug_display_mode = 0;
  }
  static void counts(int32_t delta, int16_t spindle = 1) {
    spindle_tap_registers.delta_counts[spindle == 2 ? 1 : 0].store(delta);
  }
  // The spindle at speed and turning (inputs 20 and 19 without NONINV SPINDLE STOP).
  static void at_speed(lathe_device_driver& d, int16_t on) {
    d.set_input(INPUT_SPINDLE_AT_SPEED, on);
    d.set_input(INPUT_SPINDLE_STOPPED, on);
  }
  // The speed commands sent to spindle 1, in order.
  static std::vector<int16_t> speed_commands(const lathe_device_driver& d) {
    std::vector<int16_t> v;
    for (const auto& c : d.hook_calls)
      if (c.hook == OUTPUT_HOOK_TAP_SPEED_1) v.push_back(c.output);
    return v;
  }
};

}  // namespace

// Setting 133 at 0: the start goes straight to tapping (state 40) with the
// position hook and output 65, and tests the at-speed input only after
// MIN SPIN DELAY TIME calls. A spindle still turning holds the start.
TEST_F(LatheRigidTap, StartWithoutRepeatWaitsTheMinimumDelay) {
  lathe_device_driver d;
  at_speed(d, 1);
  EXPECT_EQ(run_rigid_tap_sequence(1, 0), 0);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_START_FORWARD);  // the spindle still turns: both outputs off, wait
  EXPECT_EQ(d.hook_pass(FORWARD, 1), -1);
  at_speed(d, 0);
  EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_SETTLE);
  EXPECT_EQ(rigid_tap_countdown, MIN_DELAY);
  EXPECT_NE(d.hook_pass(FORWARD, 1), -1);
  bool hooked = false;
  for (const auto& c : d.hook_calls) hooked = hooked || (c.hook == OUTPUT_HOOK_SPINDLE_POSITION && c.output == 100);
  EXPECT_TRUE(hooked);
  at_speed(d, 1);
  for (int32_t i = 0; i < MIN_DELAY; ++i) {
    EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
    EXPECT_EQ(rigid_tap_state, RIGID_TAP_SETTLE) << i;
  }
  EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_TAPPING);
  EXPECT_EQ(feed_sync_active, -1);
  EXPECT_EQ(rigid_tap_sync_active(), 1);
}

// The start's direction and outputs: the busy word 18 starts in reverse;
// the secondary spindle's outputs go through its own board's hook.
TEST_F(LatheRigidTap, StartDirectionAndSpindleOutputs) {
  struct row {
    const char* name;
    int16_t busy, spindle, hook, output;
    uint8_t direction;
  };
  const row rows[] = {
      {"main spindle forward", 0, 1, OUTPUT_HOOK_RELAY, FORWARD, 0},
      {"busy word 18: reverse", controller_busy_reverse_tap, 1, OUTPUT_HOOK_RELAY, REVERSE, 1},
      {"secondary spindle", 0, 2, OUTPUT_HOOK_SUB_SPINDLE_RELAY, FORWARD, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    lathe_device_driver d;
    controller_busy_word = r.busy;
    EXPECT_EQ(run_rigid_tap_sequence(r.spindle, 0), 0);
    EXPECT_EQ(rigid_tap_direction, r.direction);
    bool on = false;
    for (const auto& c : d.hook_calls) on = on || (c.hook == r.hook && c.output == r.output && c.on == 1);
    EXPECT_TRUE(on);
  }
}

// REPEAT RIGID TAP: the orientation speed, the wait for the index pulse and
// the remainder to the angle made positive modulo one turn. Lo is 5 here
// (15 rpm x 4096 / 60000 = 1, x Z's ACC/DEC T CONST 50 / 10).
TEST_F(LatheRigidTap, OrientationRemainder) {
  struct row {
    int32_t latched;
    int32_t remainder;
  };
  const row rows[] = {{-10, 4081}, {10, 4081}, {0, 4091}, {5000, 3187}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.latched);
    SetUp();
    lathe_device_driver d;
    set_setting(SETTING_REPEAT_RIGID_TAP, 1);
    set_axis_parameter(KIND_ACC_DEC_T_CONST, AXIS_Z, 50);
    commanded_spindle_speed = 15;
    spindle_tap_registers.index_flag[0].store(1);  // an old pulse: the start clears it
    EXPECT_EQ(run_rigid_tap_sequence(1, 0), 0);
    EXPECT_EQ(rigid_tap_state, RIGID_TAP_SEEK_INDEX);
    EXPECT_EQ(rigid_tap_countdown, INDEX_CALLS - 1);
    ASSERT_FALSE(speed_commands(d).empty());
    EXPECT_EQ(speed_commands(d).front(), HIGH_MIN);  // the gear's least speed
    spindle_tap_registers.latched_position[0].store(r.latched);
    spindle_tap_registers.index_flag[0].store(1);
    EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
    EXPECT_EQ(rigid_tap_state, RIGID_TAP_ORIENT);
    EXPECT_EQ(rigid_tap_count, r.remainder);
  }
  // The turn on to the angle ends when less than half a call's travel is left.
  counts(2000);
  EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
  EXPECT_EQ(rigid_tap_count, 1187);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_ORIENT);
  counts(2000);
  EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_SETTLE);
}

// The faults abort (the controller freed, the servos asked off, state 0) and
// the call after an abort is 197 with result 1.
TEST_F(LatheRigidTap, FaultsAbortAndTheNextCallIsASoftwareError) {
  {
    SCOPED_TRACE("no index pulse within MAX SPIN DELAY TIME calls: 173");
    lathe_device_driver d;
    set_setting(SETTING_REPEAT_RIGID_TAP, 1);
    controller_busy_word = 5;
    int32_t calls = 1;
    EXPECT_EQ(run_rigid_tap_sequence(1, 0), 0);
    while (rigid_tap_state == RIGID_TAP_SEEK_INDEX && calls < 100) {
      EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
      ++calls;
    }
    EXPECT_EQ(calls, INDEX_CALLS);
    EXPECT_TRUE(alarm_listed(ALARM_SPINDLE_ENCODER_Z_CH_MISSING));
    EXPECT_EQ(rigid_tap_state, 0);
    EXPECT_EQ(controller_busy_word, 0);
    EXPECT_EQ(servo_shutdown_request, 0xFF);
    EXPECT_EQ(run_rigid_tap_sequence(1, 1), 1);
    EXPECT_TRUE(alarm_listed(ALARM_MISC_SOFTWARE_ERROR));
  }
  SetUp();
  alarm_count = 0;
  {
    SCOPED_TRACE("a whole turn against the tap: 169");
    lathe_device_driver d;
    EXPECT_EQ(run_rigid_tap_sequence(1, 0), 0);
    ASSERT_EQ(rigid_tap_state, RIGID_TAP_SETTLE);
    counts(-(COUNTS - 1));
    EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
    EXPECT_FALSE(alarm_listed(ALARM_SPINDLE_DIRECTION_FAULT));
    counts(-1);
    EXPECT_EQ(run_rigid_tap_sequence(1, 1), 0);
    EXPECT_TRUE(alarm_listed(ALARM_SPINDLE_DIRECTION_FAULT));
    EXPECT_EQ(rigid_tap_state, 0);
    EXPECT_EQ(servo_shutdown_request, 0xFF);
    EXPECT_EQ(run_rigid_tap_sequence(1, 1), 1);
    EXPECT_TRUE(alarm_listed(ALARM_MISC_SOFTWARE_ERROR));
  }
}

// The speed command: n = sqrt(r x A) x 6000 / S' (and its root again without
// SPIN DRV LIN ACCEL), scaled, plus one step for every 16 calls without
// encoder movement, held within the gear's least speed and 4095. A zero
// scale is taken as 1 and r x A is formed in 64 bits.
TEST_F(LatheRigidTap, SpeedCommandLimitsAndStillCalls) {
  struct row {
    const char* name;
    int32_t r, accel, scale, switch_1;
    int16_t high_gear;
    int16_t expected;
  };
  const row rows[] = {
      {"linear: sqrt(1000 x 1000) = 1000", 1000, 1000, 10000, CS1_SPIN_DRV_LIN_ACCEL, 1, 1000},
      {"root again: 31 is below the high gear's least speed", 1000, 1000, 10000, 0, 1, HIGH_MIN},
      {"the low gear's least speed", 0, 1000, 10000, 0, 0, LOW_MIN},
      {"scale 5000 doubles the command", 1000, 1000, 5000, CS1_SPIN_DRV_LIN_ACCEL, 1, 2000},
      {"never above 4095", 100000, 1000, 10000, CS1_SPIN_DRV_LIN_ACCEL, 1, 4095},
      {"r x A beyond 32 bits", 2000000, 5000, 10000, CS1_SPIN_DRV_LIN_ACCEL, 1, 4095},
      {"a command beyond 16 bits stays 4095", 2000000, 200000, 10000, CS1_SPIN_DRV_LIN_ACCEL, 1, 4095},
      {"scale 0 is taken as 1", 1, 6000, 0, 0, 1, 4095},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    lathe_device_driver d;
    set_parameter_by_number(57, r.switch_1);
    rigid_tap_data.accel = r.accel;
    rigid_tap_data.command_counts_per_rev = 6000;
    rigid_tap_data.high_gear = r.high_gear;
    rigid_tap_data.gear_ratio = 100;
    rigid_tap_data.min_speed_high = HIGH_MIN;
    rigid_tap_data.min_speed_low = LOW_MIN;
    spindle_tap_registers.speed_scale[0].store(r.scale);
    rigid_tap_delta = 1;
    rigid_tap_speed_command(1, r.r);
    ASSERT_EQ(speed_commands(d).size(), 1u);
    EXPECT_EQ(speed_commands(d).back(), r.expected);
  }
  // Still calls: the 16th raises the command one step, the 32nd another.
  SetUp();
  lathe_device_driver d;
  set_parameter_by_number(57, CS1_SPIN_DRV_LIN_ACCEL);
  rigid_tap_data.accel = 1000;
  rigid_tap_data.command_counts_per_rev = 6000;
  rigid_tap_data.high_gear = 1;
  rigid_tap_delta = 0;
  for (int i = 1; i <= 32; ++i) rigid_tap_speed_command(1, 1000);
  const auto v = speed_commands(d);
  EXPECT_EQ(v[14], 1000);
  EXPECT_EQ(v[15], 1001);
  EXPECT_EQ(v[30], 1001);
  EXPECT_EQ(v[31], 1002);
  rigid_tap_delta = 7;
  rigid_tap_speed_command(1, 1000);
  EXPECT_EQ(rigid_tap_still_calls, 0);
  EXPECT_EQ(speed_commands(d).back(), 1000);
}

// The braking distance D = v x v / A with v the speed in counts per 0.01 s;
// in low gear scaled by the gear ratio; zero A, R or counts per turn taken
// as 1; v x v formed in 64 bits.
TEST_F(LatheRigidTap, BrakingDistance) {
  struct row {
    const char* name;
    int32_t speed, counts, accel, ratio;
    int16_t high_gear, spindle;
    int32_t expected;
  };
  const row rows[] = {
      {"600 rpm, 4096 counts: v 409, D 167", 600, 4096, 1000, 100, 1, 1, 167},
      {"low gear at ratio 2.00 doubles it", 600, 4096, 1000, 200, 0, 1, 334},
      {"A taken as 1", 600, 4096, 1, 100, 1, 1, 167281},
      {"v x v beyond 32 bits", 6000, 65536, 1, 100, 1, 1, INT32_MAX},
      {"the secondary spindle brakes by its own deceleration", 600, 4096, 1000, 100, 1, 2, 167281 / 2000},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    rigid_tap_data.programmed_speed = r.speed;
    rigid_tap_data.counts_per_rev = r.counts;
    rigid_tap_data.accel = r.accel;
    rigid_tap_data.brake_decel = 2000;
    rigid_tap_data.gear_ratio = r.ratio;
    rigid_tap_data.high_gear = r.high_gear;
    EXPECT_EQ(rigid_tap_braking_distance(r.spindle), r.expected);
  }
  // The spindle data taken at the start: zero parameters become 1.
  set_parameter_by_number(LPAR_SPINDLE_ACC_DECEL, 0);
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 0);
  spindle_tap_registers.gear_ratio[0].store(0);
  lathe_device_driver d;
  run_rigid_tap_sequence(1, 0);
  EXPECT_EQ(rigid_tap_data.accel, 1);
  EXPECT_EQ(rigid_tap_data.counts_per_rev, 1);
  EXPECT_EQ(rigid_tap_data.gear_ratio, 1);
}

// A whole tap on the driver: 256 counts a call forward, the braking curve
// from B - L2 - D, the reversal at B - parameter 144 - L1 (output 65 off,
// then 66 on), the run-out until Z is back at its start, the outputs off and
// state 80, whose result is 1.
TEST_F(LatheRigidTap, ATapRunsThroughReversalAndRunOutToTheEnd) {
  lathe_device_driver d;
  axis_targets[AXIS_X] = 1500;
  axis_targets[AXIS_Z] = 0;
  d.set_axis_position(AXIS_X, 1500);
  constexpr int32_t step = 256;
  int32_t z = 0;            // the tap's depth, in counts of Z (one a unit)
  int32_t reversal_count = -1;
  int32_t reversal_pass = -1;
  bool synced_while_tapping = true;
  bool reached_the_end = false;
  controller_busy_word = 9;  // the controller works the tap block
  d.run(
      [&](int32_t arg) {
        // The spindle: at speed once started; its counts follow the direction outputs.
        const bool fwd = read_output(FORWARD) == 1, rev = read_output(REVERSE) == 1;
        at_speed(d, fwd || rev ? 1 : 0);
        counts(fwd ? step : rev ? -step : 0);
        // Z follows the spindle down and back up (one unit a count / 4).
        z += (fwd ? -step : rev ? step : 0) / 4;
        if (z > 0) z = 0;
        d.set_axis_position(AXIS_Z, z);
        const int32_t before = rigid_tap_state;
        const int16_t r = run_rigid_tap_sequence(1, int16_t(arg));
        if (before != RIGID_TAP_RUN_OUT && rigid_tap_state == RIGID_TAP_RUN_OUT) {
          reversal_count = rigid_tap_count;
          reversal_pass = d.pass;
          // The axis code positions X and Z back to their targets.
          d.set_axis_state(AXIS_X, 20);
          d.set_axis_state(AXIS_Z, 20);
        }
        reached_the_end = reached_the_end || rigid_tap_state == RIGID_TAP_DONE || r == 1;
        if (rigid_tap_state >= RIGID_TAP_TAPPING && rigid_tap_state <= RIGID_TAP_RUN_OUT)
          synced_while_tapping = synced_while_tapping && rigid_tap_sync_active() == 1 && feed_sync_active == -1;
        return r;
      },
      0, 1, 1000);
  EXPECT_EQ(d.result, 1);
  EXPECT_TRUE(reached_the_end);
  EXPECT_TRUE(synced_while_tapping);
  // Reversal once count + L1 + 144 reaches B.
  EXPECT_GE(reversal_count + REV_TIME + FINISH, BOTTOM);
  EXPECT_LT(reversal_count - step + REV_TIME + FINISH, BOTTOM);
  EXPECT_EQ(d.hook_pass(FORWARD, 0, 1), reversal_pass);  // the first off is the start's
  EXPECT_EQ(d.hook_pass(REVERSE, 1), reversal_pass);
  // The braking: commands only from r <= D on (D = 167 at 600 rpm), falling, within the limits.
  const auto v = speed_commands(d);
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));
  for (int16_t c : v) {
    EXPECT_GE(c, HIGH_MIN);
    EXPECT_LE(c, 4095);
  }
  // The run-out lasted until Z came back up (64 units a call).
  EXPECT_GT(d.pass - reversal_pass, reversal_count / 4 / 64 - 2);
  // X and Z are back at their start; both outputs off.
  EXPECT_EQ(axis_targets[AXIS_X], 1500);
  EXPECT_EQ(axis_targets[AXIS_Z], 0);
  EXPECT_EQ(read_output(FORWARD), 0);
  EXPECT_EQ(read_output(REVERSE), 0);
  EXPECT_GT(d.hook_pass(REVERSE, 0, 1), reversal_pass);
  // The spindle stood when state 80 was reached: the controller is freed and the next tap may start.
  EXPECT_EQ(controller_busy_word, 0);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_START_FORWARD);
}

// State 80 holds (result 1) while the spindle still reports at speed.
TEST_F(LatheRigidTap, TheEndWaitsForTheSpindleToStop) {
  lathe_device_driver d;
  rigid_tap_state = RIGID_TAP_DONE;
  controller_busy_word = 9;
  at_speed(d, 1);
  EXPECT_EQ(run_rigid_tap_sequence(1, 1), 1);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_DONE);
  EXPECT_EQ(controller_busy_word, 9);
  at_speed(d, 0);
  EXPECT_EQ(run_rigid_tap_sequence(1, 1), 1);
  EXPECT_EQ(rigid_tap_state, RIGID_TAP_START_FORWARD);
  EXPECT_EQ(controller_busy_word, 0);
}
