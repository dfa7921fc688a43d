// The lathe's spindle services that wait or run each tick: the return of the
// main spindle to the direction of the last output block (with its waits on
// a background tick), the tool-load monitor and the spindle speed variation.
#include <gtest/gtest.h>

#include <vector>

#include "executive/mode_words.h"
#include "../executive/machine_fixture.h"
#include "../support/ticker.h"
#include "diagnostics/tool_load.h"
#include "emulator/gear_switches.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_supervision.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/spindle_io.h"
#include "lathe/diagnostics/diagnostics_lathe.h"
#include "lathe/control/spindle_load.h"
#include "lathe/pages/subspindle_power.h"
#include "screen/status_bar.h"

namespace {

// Input 83 (the drive's stopped signal) and 84 (not at speed) are inputs 19
// and 20 of the first word without the vector drive.
constexpr int16_t input_83_bit = 19;
constexpr int16_t input_84_bit = 20;

struct spindle_restore : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    current_display = DISPLAY_POSITION;  // not GRAPHICS, where no spindle is driven
    ticks_per_second = 50;
    emulated_gear_switches.store(1);  // the two gear switches differ: a gear stands
    parameter(PAR_MIN_SPIN_DELAY_TIME, 100);  // 5 ticks
    parameter(PAR_MAX_SPIN_DELAY_TIME, 200);  // 10 ticks
  }
  void TearDown() override { emulated_gear_switches.store(2); }
  static bool main_forward_on() { return read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) != 0; }
  static bool main_reverse_on() { return read_output(OUTPUT_DRIVE_SPINDLE_REVERSE) != 0; }
};

TEST_F(spindle_restore, TheSpindleGoesBackToTheBlocksDirection) {
  ticker t;
  spindle_output_bits.store(0x2);
  restore_spindle_state();
  EXPECT_TRUE(main_forward_on());
  EXPECT_EQ(spindle_running_flag.load(), 1);
  EXPECT_EQ(spindle_direction, 1);
  EXPECT_STREQ(message_line_text, "") << "the message goes once the spindle is up";
  // Reverse, back from forward.
  spindle_output_bits.store(0x4);
  restore_spindle_state();
  EXPECT_FALSE(main_forward_on());
  EXPECT_TRUE(main_reverse_on());
  EXPECT_EQ(spindle_direction, -1);
  EXPECT_FALSE(alarm_listed(ALARM_SPINDLE_TURNING));
}

TEST_F(spindle_restore, ASpindleThatDoesNotStopInTheWindowIs149) {
  ticker t;
  output_word.store(1u << 1);  // output 65 (forward) on
  input_on(input_83_bit);      // and the drive reports it turning
  spindle_output_bits.store(0);
  const int32_t start = tick_count.load();
  restore_spindle_state();
  EXPECT_FALSE(main_forward_on());
  EXPECT_TRUE(alarm_listed(ALARM_SPINDLE_TURNING));
  EXPECT_GE(tick_count.load() - start, 15) << "the least delay, then the window";
  // A spindle that stops is no alarm.
  SetUp();
  output_word.store(1u << 1);
  spindle_output_bits.store(0);
  restore_spindle_state();
  EXPECT_FALSE(alarm_listed(ALARM_SPINDLE_TURNING));
}

TEST_F(spindle_restore, AReversalThatNeverComesUpWaitsTwiceTheWindow) {
  ticker t;
  output_word.store(1u << 1);
  spindle_direction = 1;
  input_on(input_84_bit);  // never at speed
  spindle_output_bits.store(0x4);
  const int32_t start = tick_count.load();
  restore_spindle_state();
  EXPECT_GE(tick_count.load() - start, 5 + 20);
  EXPECT_TRUE(main_reverse_on());
  EXPECT_EQ(alarm_count, 0) << "running out of the window raises nothing";
}

TEST_F(spindle_restore, NothingChangesOnAGearFaultOrARestartScan) {
  struct row {
    int16_t gear_switches;
    int16_t restart;
    const char* what;
  };
  const row rows[] = {{0, 0, "both gear switches alike"}, {1, -2, "a restart scan runs"}};
  for (const row& r : rows) {
    SetUp();
    emulated_gear_switches.store(r.gear_switches);
    restart_mode = r.restart;
    spindle_output_bits.store(0x2);
    restore_spindle_state();
    EXPECT_FALSE(main_forward_on()) << r.what;
    restart_mode = 0;
  }
}

// Closing the door ends the hold: a SUBSPINDLE machine's secondary spindle
// goes back to the direction its blocks left it in, after the main spindle;
// without SUBSPINDLE its relays stay as they are.
TEST_F(spindle_restore, TheDoorHoldsEndRestartsTheSecondarySpindle) {
  struct row {
    int32_t switches;
    int16_t direction;  // as the run-time blocks left it
    int16_t bits;       // sub_spindle_output_bits afterwards
    std::vector<int16_t> relays_on;
  };
  const row rows[] = {
      {LCS3_SUBSPINDLE, 1, 0x2, {OUTPUT_DRIVE_SPINDLE_FORWARD}},
      {LCS3_SUBSPINDLE, -1, 0x4, {OUTPUT_DRIVE_SPINDLE_REVERSE}},
      {0, 1, 0, {}},
  };
  static std::vector<int16_t> on;
  for (const row& r : rows) {
    SetUp();
    ticker t;
    parameter(278, r.switches);
    sub_spindle_running_direction = r.direction;
    sub_spindle_output_bits.store(0);
    on.clear();
    output_hook_observer_hw = [](int16_t hook, int16_t output, int16_t state) {
      if (hook == OUTPUT_HOOK_SECONDARY_RELAY && state) on.push_back(output);
    };
    door_hold_active = -1;
    end_door_hold();
    output_hook_observer_hw = nullptr;
    EXPECT_EQ(door_hold_active, 0);
    EXPECT_EQ(sub_spindle_output_bits.load(), r.bits) << r.direction;
    EXPECT_EQ(on, r.relays_on) << r.direction;
  }
}

// --- the tool-load monitor ---

struct tool_load_monitor : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    tool_in_spindle.store(3);
    controller_device_command.store(1);  // a feed move
    parameter(57, CS1_SPINDLE_LOAD_MONITOR);  // COMMON SWITCH 1
    tool_load_limit[2] = 40;
    feed_override = 100;
    output_word.store(1u << 1);  // the spindle turns forward
  }
  // The drive's load reading for a load of pct percent.
  static void load(int32_t pct) {
    analog_registers[ANALOG_COOLANT_LEVEL].store(uint32_t(pct * 83558 - 41779 + 1) << 8);
  }
};

TEST_F(tool_load_monitor, AnOverloadStopsTheProgramAndTheSpindle) {
  load(50);
  monitor_tool_load(1);
  EXPECT_EQ(spindle_load_pct, 50);
  EXPECT_EQ(tool_load_max[2], 50);
  EXPECT_TRUE(alarm_listed(ALARM_TOOL_LOAD_EXCEEDED));
  EXPECT_EQ(read_output(OUTPUT_DRIVE_SPINDLE_FORWARD), 0);
}

TEST_F(tool_load_monitor, TheLoadIsJudgedOnlyWhileTheToolCuts) {
  struct row {
    const char* what;
    void (*set)();
  };
  const row rows[] = {
      {"no feed move", [] { controller_device_command.store(0); }},
      {"spindle not yet at speed", [] { input_word.fetch_or(1u << (31 - input_bit_map[20])); }},
      {"no tool", [] { tool_in_spindle.store(0); }},
      {"a tool past the table", [] { tool_in_spindle.store(201); }},
      {"monitor off", [] { set_parameter_by_number(57, 0); }},
  };
  for (const row& r : rows) {
    SetUp();
    r.set();
    load(90);
    monitor_tool_load(1);
    EXPECT_FALSE(alarm_listed(ALARM_TOOL_LOAD_EXCEEDED)) << r.what;
    EXPECT_EQ(tool_load_max[2], 0) << r.what;
  }
  // Within its limit the tool only records its highest load.
  SetUp();
  load(30);
  monitor_tool_load(1);
  load(20);
  monitor_tool_load(1);
  EXPECT_EQ(tool_load_max[2], 30);
  EXPECT_EQ(alarm_count, 0);
}

// The supervision's spindle-load monitor judges the tool's load only while
// the drive turns the spindle (output 65 or 66, outputs 1 and 2 of a drive
// without the digital link); the reading is taken either way.
TEST_F(tool_load_monitor, TheSupervisionJudgesTheLoadWhileTheSpindleTurns) {
  struct row {
    const char* what;
    uint32_t outputs;
    bool judged;
  };
  const row rows[] = {
      {"forward", 1u << 1, true},
      {"reverse", 1u << 2, true},
      {"stopped", 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    output_word.store(r.outputs);
    load(50);
    run_lathe_supervision(1);
    EXPECT_EQ(spindle_load_pct, 50);
    EXPECT_EQ(alarm_listed(ALARM_TOOL_LOAD_EXCEEDED), r.judged);
    EXPECT_EQ(tool_load_max[2], r.judged ? 50 : 0);
  }
}

TEST_F(tool_load_monitor, AutomaticFeedStepsTheOverrideDownAndBack) {
  set_setting(SETTING_TOOL_OVERLOAD_ACTION, 3);
  parameter(PAR_AUTOFEED_STEP_DOWN, 300);  // 10 a step (above 100)
  parameter(PAR_AUTOFEED_STEP_UP, 50);     // 5 a step
  parameter(PAR_AUTOFEED_MIN_LIMIT, 75);
  load(50);
  monitor_tool_load(1);
  EXPECT_EQ(feed_override, 90);
  monitor_tool_load(0);  // a second service in the tick: no step
  EXPECT_EQ(feed_override, 90);
  for (int i = 0; i < 5; ++i) monitor_tool_load(1);
  EXPECT_EQ(feed_override, 75) << "no lower than AUTOFEED-MIN-LIMIT";
  load(30);
  for (int i = 0; i < 3; ++i) monitor_tool_load(1);
  EXPECT_EQ(feed_override, 90);
  for (int i = 0; i < 10; ++i) monitor_tool_load(1);
  EXPECT_EQ(feed_override, 100) << "back to where it stood";
  EXPECT_FALSE(alarm_listed(ALARM_TOOL_LOAD_EXCEEDED));
}

// --- the secondary spindle's power ---

// The sub-spindle's power comes from its own parameters, load reading and
// speed: PEAK SUB SP. PWR-KW x load / 200, scaled down below the base speed.
TEST_F(tool_load_monitor, SubspindlePowerTakesTheSubspindlesWords) {
  for (int16_t n : {131, 150, 183, 189, 600}) parameter(n, 0);  // the main spindle's: not read
  parameter(353, 4000);  // MAX SUBSPINDLE RPM
  parameter(576, 4000);  // MAX SS RPM LOW GEAR
  parameter(541, 10000);  // MAX SPEED of the sub-spindle axis
  parameter(547, 25);  // base speed 4000 x 25 x 100 / 10000 = 1000 rpm
  parameter(728, 20);  // PEAK SUB SP. PWR-KW
  analog_registers[ANALOG_SECOND_SPINDLE_LOAD].store(uint32_t(50 * 83558 - 41779 + 1) << 8);
  const struct {
    int16_t speed;
    float kw;
  } rows[] = {{2000, 5.0f}, {-1000, 5.0f}, {500, 2.5f}, {0, 0.0f}};
  for (const auto& r : rows) {
    second_spindle_speed_word.store(r.speed);
    EXPECT_FLOAT_EQ(get_subspindle_power_kw(), r.kw) << r.speed;
  }
  second_spindle_speed_word.store(0);
  analog_registers[ANALOG_SECOND_SPINDLE_LOAD].store(0);
}

// --- spindle speed variation ---

std::vector<int16_t> speeds_sent;
void record_speed(int16_t hook, int16_t output, int16_t) {
  if (hook == OUTPUT_HOOK_SPINDLE_SPEED) speeds_sent.push_back(output);
}

struct speed_variation : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    speeds_sent.clear();
    output_hook_observer_hw = record_speed;
    emulated_gear_switches.store(1);
    parameter(PAR_MAX_SPINDLE_RPM, 4000);
    css_spindle_is_main = 1;
    commanded_spindle_speed = 1000;
    output_word.store(1u << 1);  // the main spindle turns
    set_setting(LSETTING_SSV_VARIATION, 100);
    set_setting(LSETTING_SSV_CYCLE, 1);  // 100 steps a swing
  }
  void TearDown() override {
    output_hook_observer_hw = nullptr;
    emulated_gear_switches.store(2);
  }
};

TEST_F(speed_variation, TheOffsetFollowsATriangleOverTheCycle) {
  struct row {
    int32_t step, cycle, variation, offset;
  };
  const row rows[] = {
      {0, 10, 100, 0},     {250, 10, 100, 100}, {125, 10, 100, 50}, {500, 10, 100, 0},
      {750, 10, 100, -100}, {1000, 10, 100, 0},  {375, 10, 100, 50}, {250, 0, 100, 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(speed_variation_offset(r.step, r.cycle, r.variation), r.offset) << r.step << " of " << r.cycle;
}

TEST_F(speed_variation, TheRunningSpindleSwingsRoundItsSpeed) {
  spindle_speed_variation_on = 1;
  for (int i = 0; i < 25; ++i) run_spindle_speed_variation();
  ASSERT_FALSE(speeds_sent.empty());
  EXPECT_EQ(speeds_sent.back(), 1100) << "a quarter of the swing";
  for (int i = 0; i < 50; ++i) run_spindle_speed_variation();
  EXPECT_EQ(speeds_sent.back(), 900);
  // A low base speed stays at 10 rpm or more.
  commanded_spindle_speed = 20;
  run_spindle_speed_variation();
  EXPECT_EQ(speeds_sent.back(), 10);
  // The hold bit restarts the swing at the commanded speed.
  block_mode_bits = 0x20;
  run_spindle_speed_variation();
  EXPECT_EQ(speeds_sent.back(), 20);
  EXPECT_EQ(ssv_state.step, 0);
  block_mode_bits = 0;
  // Off: the counters clear and the commanded speed goes.
  commanded_spindle_speed = 1000;
  spindle_speed_variation_on = 0;
  run_spindle_speed_variation();
  EXPECT_EQ(speeds_sent.back(), 1000);
  EXPECT_EQ(ssv_state.cycle, 0);
}

TEST_F(speed_variation, TheSpeedSentIsClamped) {
  parameter(PAR_MAX_SPINDLE_RPM, 1050);
  spindle_speed_variation_on = 1;
  for (int i = 0; i < 25; ++i) run_spindle_speed_variation();
  EXPECT_EQ(speeds_sent.back(), 1050);
}

}  // namespace
