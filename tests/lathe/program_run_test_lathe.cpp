// The lathe's CYCLE START through the main loop's passes on the emulated
// machine (the pass harness): a handle axis that JOG armed is let go and the
// run starts at the first press; a spindle turning without a direction output is
// alarm 149; both gear switches alike are alarm 126; a start from a feed
// hold resumes the queued blocks. The manual recovery posts the gearbox's
// recovery only with both gear switches alike, a gearbox fitted and the
// machine free.
#include <gtest/gtest.h>

#include <cstring>

#include "../executive/exec_core_fixture.h"
#include "../executive/machine_fixture.h"
#include "../support/pass_harness.h"
#include "emulator/gear_switches.h"
#include "emulator/hw_emulation.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/reset.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_control.h"
#include "executive/supervision.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/program_run.h"

namespace {

struct lathe_program_run : machine_test {
  // The machine the harness runs: servos on, X and Z zeroed (the other axes
  // disabled), no gearbox unless a test fits one, MEM mode.
  static void ready(pass_harness&) {
    exec_core_test::install_english();
    for (int16_t axis = 0; axis < 12; ++axis)
      axis_par(KIND_SWITCHES, axis, (axis == AXIS_X || axis == AXIS_Z) ? 0 : SW_DISABLED);
    parameter(57, CS1_DISABLE_GEAR_BOX);
    for (auto& z : axis_zeroed) z.store(-1);
    machine_ready.store(1);
    operating_mode = MODE_MEM;
    emulated_gear_switches.store(2);
    std::memset(operator_station_image, 0xFF, sizeof operator_station_image);  // the controller reports ready
  }
  static void start(pass_harness& h) {
    h.keys({KSTART});
    h.run(3, 1);
  }
};

TEST_F(lathe_program_run, StartWithAHandleAxisArmedButStillReleasesItAndRuns) {
  pass_harness h;
  ready(h);
  axis_jog_states[AXIS_Z] = 1;  // JOG armed the handle; nothing moves
  start(h);
  EXPECT_EQ(axis_jog_states[AXIS_Z], 0);
  EXPECT_EQ(run_state, 1) << "the run starts at the first press";
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(lathe_program_run, StartIsRefusedByTheSpindleOrTheGearSwitches) {
  struct row {
    const char* name;
    int32_t common_switch_1;
    int16_t gear_switches;
    int16_t spindle_stopped_input;  // the level input 83 is held at
    int16_t alarm;
  };
  const row rows[] = {
      {"input 83 not at its stopped level, no spindle output", CS1_DISABLE_GEAR_BOX, 2, 1, ALARM_SPINDLE_TURNING},
      {"the same with NONINV SPINDLE STOP", CS1_DISABLE_GEAR_BOX | CS1_NONINV_SPINDLE_STOP, 2, 0,
       ALARM_SPINDLE_TURNING},
      {"a gearbox with no gear switch closed", 0, 0, 0, ALARM_GEAR_FAULT},
      {"a gearbox with both gear switches closed", 0, 3, 0, ALARM_GEAR_FAULT},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    pass_harness h;
    ready(h);
    parameter(57, r.common_switch_1);
    emulated_gear_switches.store(r.gear_switches);
    hold_script_input(INPUT_DRIVE_SPINDLE_STOPPED - 64, r.spindle_stopped_input);
    start(h);
    hold_script_input(INPUT_DRIVE_SPINDLE_STOPPED - 64, 0);
    emulated_gear_switches.store(2);
    EXPECT_TRUE(alarm_listed(r.alarm));
    EXPECT_EQ(run_state, 0);
    EXPECT_EQ(read_ahead_running, 0);
    EXPECT_EQ(cycle_running, 0);
  }
}

TEST_F(lathe_program_run, StartsANewRunWithTheSpindleStoppedAndOneGearIn) {
  pass_harness h;
  ready(h);
  parameter(57, 0);  // a gearbox: switch B closed
  start(h);
  EXPECT_FALSE(alarm_listed(ALARM_GEAR_FAULT));
  EXPECT_FALSE(alarm_listed(ALARM_SPINDLE_TURNING));
  EXPECT_EQ(run_state, 1);
  // The program is empty: its end came at once and ended the cycle.
  EXPECT_EQ(cycle_running, 0);
}

TEST_F(lathe_program_run, ANewStartForgetsAStaleRestartBlock) {
  pass_harness h;
  ready(h);
  restart_block_position = 4242;  // left by a restart that never ran
  start(h);
  EXPECT_EQ(restart_block_position, -1);
}

TEST_F(lathe_program_run, RecoveryPostsTheGearCommandOnlyWithBothGearSwitchesAlike) {
  struct row {
    const char* name;
    int32_t common_switch_1;
    int16_t gear_switches;
    bool alarm;
    bool posted;
  };
  const row rows[] = {
      {"one gear in", 0, 2, false, false},
      {"no gear switch closed", 0, 0, false, true},
      {"both gear switches closed", 0, 3, false, true},
      {"no gearbox", CS1_DISABLE_GEAR_BOX, 0, false, false},
      {"an alarm refuses the recovery", 0, 0, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    pass_harness h;
    ready(h);
    parameter(57, r.common_switch_1);
    emulated_gear_switches.store(r.gear_switches);
    if (r.alarm) post_alarm(ALARM_LOW_AIR_PRESSURE);
    controller_mailbox.command = 0;
    controller_mailbox.pending.store(0);
    recover_turret_and_gear();
    emulated_gear_switches.store(2);
    EXPECT_EQ(controller_mailbox.pending.load() != 0 && controller_mailbox.command == LCOMMAND_GEAR_RECOVERY, r.posted);
  }
}

// A handle-driven dry run sends the rates of the lathe's own handle step,
// whatever the MILL's applied step word holds.
TEST_F(lathe_program_run, HandleRatesFollowTheLathesHandleStep) {
  struct row {
    int16_t step;
    int32_t scale;
  };
  const row rows[] = {{1, 66}, {10, 655}, {100, 6554}, {0, 2}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.step);
    handle_step_applied = 0;
    handle_step = r.step;
    controller_handle_scale = 0;
    set_handle_controlled_rates();
    EXPECT_EQ(controller_rate_mode, 3);
    EXPECT_EQ(controller_handle_scale, r.scale);
  }
}

}  // namespace
