// The cage changer (type 10) under the changer test driver: the manual
// pocket search, the cage door cycle after RESET returning a staged tool, the
// shuttle switch's debounce, the carousel positioning (the pocket in front,
// the cage-door pause, the seek of pocket one, the door cycle's stop), the
// transfers' guards, the power-up tool, the end of a program, the executor's
// servo-arm refusal, and the diagnostics panels of the side-mount changers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "../support/changer_driver.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/alarms.h"
#include "executive/io_numbers.h"
#include "executive/machine_keys.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/cage_changer.h"

namespace {

constexpr int16_t IN_POCKET_UP = 1, IN_POCKET_DOWN = 2, IN_POCKET_ONE = 3, IN_CAROUSEL_MOVING = 5, IN_LOW_AIR = 12,
                  IN_AIR_DOOR = 22, IN_CAGE_OPEN = 37, IN_ARM_AT_STOP = 43, IN_ARM_AT_ORIGIN = 44,
                  IN_ARM_AT_CLAMP = 45, IN_SHUTTLE_AWAY = 46;
constexpr int16_t OUT_SHUTTLE_REV = 8, OUT_SHUTTLE_FWD = 9, OUT_CAROUSEL_CW = 10, OUT_CAROUSEL_CCW = 11,
                  OUT_POCKET_DOWN = 26;

// A cage changer at rest: motor carousel at pocket 1, pocket up, arm at
// origin, shuttle home, cage closed, servos on; the pocket slides and the
// shuttle runs out and back when driven.
void healthy_cage(changer_driver& d) {
  d.set_param(710, 10);
  d.set_param(PAR_CAROUSEL_TYPE, 0);
  d.set_param(PAR_NUMBER_OF_TOOLS, 20);
  d.set_param(PAR_POCKET_UP_DN_DELAY, 40);
  d.set_param(PAR_POCKET_UP_SETTLE, 0);
  d.set_param(PAR_STG_SHTL_MAX_TIME, 100);
  d.set_param(PAR_STG_SHTL_DEBOUNCE, 2);
  d.set_param(PAR_TURRET_START_DELAY, 60);
  d.set_param(PAR_TURRET_STOP_DELAY, 60);
  d.set_inputs({{IN_POCKET_UP, 1}, {IN_POCKET_DOWN, 0}, {IN_POCKET_ONE, 0}, {IN_CAROUSEL_MOVING, 0},
                {IN_LOW_AIR, 0}, {IN_ARM_AT_STOP, 1}, {IN_ARM_AT_ORIGIN, 1}, {IN_ARM_AT_CLAMP, 0},
                {IN_SHUTTLE_AWAY, 0}, {IN_CAGE_OPEN, 0}, {IN_AIR_DOOR, 1}});
  machine_ready.store(1);
  tc_current_pocket = 1;
  tc_pendant_switches = 0xf;
  alarm_count = 0;
  d.when(OUT_POCKET_DOWN, 1, IN_POCKET_UP, 0, 2);
  d.when(OUT_POCKET_DOWN, 1, IN_POCKET_DOWN, 1, 4);
  d.when(OUT_POCKET_DOWN, 0, IN_POCKET_DOWN, 0, 2);
  d.when(OUT_POCKET_DOWN, 0, IN_POCKET_UP, 1, 4);
  for (int16_t o : {OUT_SHUTTLE_REV, OUT_SHUTTLE_FWD}) {
    d.when(o, 1, IN_SHUTTLE_AWAY, 1, 3);
    d.when(o, 1, IN_SHUTTLE_AWAY, 0, 12);
  }
}

struct CageChanger : ::testing::Test {
  void SetUp() override {
    reset_tool_changer_words();
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    std::memset(pocket_flags, ' ', pocket_table_size);
    current_display = DISPLAY_POSITION;
    tick_count.store(100000);
  }
  void TearDown() override {
    for (int16_t p : {PAR_POCKET_UP_DN_DELAY, PAR_POCKET_UP_SETTLE, PAR_STG_SHTL_MAX_TIME, PAR_STG_SHTL_DEBOUNCE,
                      PAR_TURRET_START_DELAY, PAR_TURRET_STOP_DELAY, PAR_CAROUSEL_TYPE, PAR_TC_CAROUSEL_AXIS,
                      PAR_TOOL_CHANGER_TYPE, int16_t(315)})
      set_parameter_by_number(p, 0);
    machine_ready.store(0);
    current_display = DISPLAY_POSITION;
    tc_recovery_step = 0;
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    std::memset(pocket_flags, ' ', pocket_table_size);
    reset_tool_changer_words();
    alarm_count = 0;
  }
};

int16_t background_only(int16_t) {
  run_tool_changer_background();
  return 0;
}

int16_t busy_seen = 0;  // side_mount_action_allowed(9) while a shuttle transfer ran
int16_t background_watching_busy(int16_t) {
  run_tool_changer_background();
  if (shuttle_transfer_active && side_mount_action_allowed(9)) busy_seen = 1;
  return 0;
}

TEST_F(CageChanger, ManualSearchWithEveryPocketBlockedShowsNextPocketNotAvailable) {
  changer_driver d;
  healthy_cage(d);
  d.set_param(PAR_NUMBER_OF_TOOLS, 24);
  d.set_param(315, CS4_TOOL_CAGE_DOOR);
  std::memset(pocket_flags + 1, '-', 24);
  pages_test::fresh_pages();  // the English texts
  tc_pendant_switches = 0x1;  // manual key on, CW pressed
  message_line_text[0] = 0;
  track_cage_carousel_request();
  EXPECT_EQ(tc_manual_state, 1);
  EXPECT_EQ(carousel_request, 0);
  EXPECT_EQ(std::string(message_line_text), "Next pocket not available.");
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 0);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CCW), 0);
  // One free pocket further on is found by the same press.
  pocket_flags[5] = ' ';
  manual_search_state = 1;
  track_cage_carousel_request();
  EXPECT_EQ(carousel_request, 5);
}

TEST_F(CageChanger, DoorCycleAfterResetReturnsTheStagedToolThenEnds) {
  changer_driver d;
  healthy_cage(d);
  d.entry = background_watching_busy;
  busy_seen = 0;
  pocket_tool_table[1] = 7;
  staging_tool = 7;  // the tool of pocket 1 waits on the shuttle
  start_cage_door_cycle();
  EXPECT_EQ(cage_door_state, 1);
  EXPECT_EQ(get_cage_door_cycle_state(), 1);
  d.run(0, 1200);
  // After 1000 idle calls the cycle asks for the return and holds requests.
  EXPECT_EQ(cage_door_hold, 1);
  EXPECT_EQ(cage_position_only, 1);
  d.run(0, 5000);
  EXPECT_EQ(staging_tool, 0);
  EXPECT_EQ(shuttle_tool, 0);
  EXPECT_EQ(pocket_tool_table[1], 7);
  EXPECT_EQ(busy_seen, 1);
  EXPECT_GE(d.changed_at(OUT_SHUTTLE_REV, 1), 0);
  EXPECT_FALSE(d.output_touched(OUT_SHUTTLE_FWD));
  EXPECT_EQ(cage_door_state, 0);
  EXPECT_EQ(cage_door_hold, 0);
  EXPECT_EQ(tc_target_pocket, 0);
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 0);
  EXPECT_EQ(side_mount_action_allowed(9), 0);
}

TEST_F(CageChanger, DoorCycleWithoutStagedToolEndsAfterIdleCalls) {
  changer_driver d;
  healthy_cage(d);
  d.entry = background_only;
  start_cage_door_cycle();
  d.run(0, 1010);
  EXPECT_EQ(cage_door_state, 0);
  EXPECT_FALSE(d.any_output_touched());
  // A new request counts 99 as idle too.
  cage_door_state = 99;
  request_cage_door_cycle(1);
  EXPECT_EQ(cage_door_state, 1);
  request_cage_door_cycle(0);
  EXPECT_EQ(cage_door_state, 1);
}

// The shuttle switch leaves home for `away` calls only, then comes back:
// shorter than P616 the move never counts and the transfer times out.
TEST_F(CageChanger, ShuttleFlickerShorterThanTheDebounceIsIgnored) {
  struct flicker_case {
    int16_t away_calls;
    int16_t result;
    int16_t pointer;
    int16_t staged;
  };
  const flicker_case cases[] = {
      {3, int16_t(-ALARM_TOOL_SHUTTLE_MOVE_ERROR), 13, 0},  // P616 5: a 3-call flicker is ignored
      {8, 1, 0, 7},                                         // held longer: the tool is staged
  };
  for (const flicker_case& c : cases) {
    changer_driver d;
    healthy_cage(d);
    d.responders.erase(d.responders.begin() + 4, d.responders.end());  // no shuttle responders
    d.set_param(PAR_STG_SHTL_DEBOUNCE, 5);
    d.set_param(PAR_STG_SHTL_MAX_TIME, 200);
    reset_cage_transfer_words();
    staging_tool = shuttle_tool = 0;
    tc_alarm_pointer = 0;
    pocket_tool_table[1] = 7;
    d.when(OUT_SHUTTLE_FWD, 1, IN_SHUTTLE_AWAY, 1, 3);
    d.when(OUT_SHUTTLE_FWD, 1, IN_SHUTTLE_AWAY, 0, int16_t(3 + c.away_calls));
    d.entry = [](int16_t code) { return run_pocket_shuttle_transfer(code == 1 ? 1 : 0, 1); };
    const int16_t r = d.run(1, 3000);
    EXPECT_EQ(r, c.result) << c.away_calls;
    if (c.pointer) EXPECT_EQ(tc_alarm_pointer, c.pointer) << c.away_calls;
    EXPECT_EQ(staging_tool, c.staged) << c.away_calls;
    EXPECT_EQ(shuttle_tool, 0) << c.away_calls;
    EXPECT_EQ(read_output(OUT_SHUTTLE_FWD), 0) << c.away_calls;
    EXPECT_EQ(pocket_shuttle_active, 0);
    d.set_input(IN_SHUTTLE_AWAY, 0);
  }
}

TEST_F(CageChanger, TransferGuardsFailBeforeAnyMotion) {
  struct guard_case {
    int16_t dir, staging, shuttle, current, pocket_tool;
    int16_t alarm, pointer;
  };
  const guard_case cases[] = {
      {-1, 5, 0, 1, 7, ALARM_POCKET_TOOL_TABLE_ERROR, 30},        // not the pocket's tool
      {-1, 5, 6, 1, 5, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR, 4},  // both held
      {1, 0, 0, 0, 7, ALARM_POCKET_TOOL_TABLE_ERROR, 29},          // no pocket in front
      {1, 5, 0, 1, 7, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR, 5},   // already staged
      {2, 0, 0, 1, 7, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR, 6},   // no such direction
  };
  for (const guard_case& c : cases) {
    changer_driver d;
    healthy_cage(d);
    reset_cage_transfer_words();
    staging_tool = c.staging;
    shuttle_tool = c.shuttle;
    tc_current_pocket = c.current;
    pocket_tool_table[1] = c.pocket_tool;
    EXPECT_EQ(run_pocket_shuttle_transfer(1, c.dir), -c.alarm) << c.pointer;
    EXPECT_EQ(tc_alarm_pointer, c.pointer);
    EXPECT_EQ(tc_alarm_code, -c.alarm);
    for (int16_t o : {OUT_POCKET_DOWN, OUT_SHUTTLE_FWD, OUT_SHUTTLE_REV}) EXPECT_EQ(read_output(o), 0) << c.pointer;
    EXPECT_EQ(staging_tool, c.staging);
    EXPECT_EQ(run_pocket_shuttle_transfer(0, 0), 0);  // nothing left running
  }
}

TEST_F(CageChanger, PositioningToThePocketInFrontReturnsOnTheStartCall) {
  changer_driver d;
  healthy_cage(d);
  tc_current_pocket = 4;
  d.set_input(IN_POCKET_ONE, 1);
  EXPECT_EQ(run_carousel_positioning(1, 4), 4);
  EXPECT_EQ(positioning_step, 0);
  EXPECT_EQ(positioning_active, 0);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 0);
  // A pocket outside the carousel fails at once.
  EXPECT_EQ(run_carousel_positioning(1, 21), -ALARM_POCKET_TOOL_TABLE_ERROR);
  EXPECT_EQ(tc_alarm_pointer, 28);
}

TEST_F(CageChanger, CageDoorPauseResumesInTheSameDirection) {
  changer_driver d;
  healthy_cage(d);
  d.set_param(315, CS4_TOOL_CAGE_DOOR);
  tc_current_pocket = 1;
  mark_pocket_tick(0);
  auto call = [](int16_t start, int16_t pocket) {
    tick_count.fetch_add(1);
    return run_carousel_positioning(start, pocket);
  };
  EXPECT_EQ(call(1, 3), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call(0, 0), 0);  // 1 -> 20 -> 25 -> drive
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 1);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CCW), 0);
  // Leaving pocket 1: moving, then between pockets.
  d.set_input(IN_CAROUSEL_MOVING, 1);
  d.set_input(IN_POCKET_ONE, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(call(0, 0), 0);
  EXPECT_EQ(positioning_step, 40);
  // At pocket 2 with the cage open: stop and wait.
  d.set_input(IN_CAROUSEL_MOVING, 0);
  d.set_input(IN_CAGE_OPEN, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(call(0, 0), 0);
  EXPECT_EQ(tc_current_pocket, 2);
  EXPECT_EQ(positioning_step, 60);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(call(0, 0), 0);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 0);
  // Closed again: the carousel goes on clockwise.
  d.set_input(IN_CAGE_OPEN, 0);
  EXPECT_EQ(call(0, 0), 0);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 1);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CCW), 0);
  EXPECT_EQ(positioning_step, 30);
  // On to pocket 3.
  d.set_input(IN_CAROUSEL_MOVING, 1);
  for (int i = 0; i < 16; ++i) call(0, 0);
  d.set_input(IN_CAROUSEL_MOVING, 0);
  int16_t r = 0;
  for (int i = 0; i < 16 && r == 0; ++i) r = call(0, 0);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(tc_current_pocket, 3);
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 0);
}

TEST_F(CageChanger, PositionOnlyNeverDrivesTheShuttle) {
  changer_driver d;
  healthy_cage(d);
  pocket_tool_table[1] = 7;
  pocket_tool_table[3] = 9;
  tool_in_spindle.store(7);
  pocket_tool_table[1] = 0;
  pocket_tool_table[5] = 7;  // the spindle tool's own pocket
  carousel_request = 3;
  tc_target_pocket = 3;
  d.entry = [](int16_t) {
    const int16_t r = run_cage_positioning_motor();
    if (carousel_task_state == 10) set_cage_position_only(1);  // the door cycle starts meanwhile
    return r;
  };
  const int16_t r = d.run(0, 3000);
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(d.output_touched(OUT_SHUTTLE_FWD));
  EXPECT_FALSE(d.output_touched(OUT_SHUTTLE_REV));
  EXPECT_EQ(staging_tool, 0);
  EXPECT_EQ(shuttle_tool, 0);
  EXPECT_EQ(carousel_request, 0);
  EXPECT_EQ(put_away_request, 0);
  EXPECT_EQ(cage_position_only, 0);
  EXPECT_EQ(cage_carousel_busy, 0);
  tool_in_spindle.store(0);
}

TEST_F(CageChanger, PowerUpToolPathsAndTheEndOfAProgram) {
  changer_driver d;
  healthy_cage(d);
  const int32_t saved81 = get_setting(SETTING_TOOL_AT_POWER_UP);
  struct power_up_case {
    int16_t spindle, staging, shuttle, setting;
    int16_t target, pointer, found, request;
  };
  const power_up_case cases[] = {
      {0, 0, 0, 1, int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR), 34, 0, 0},        // empty spindle, nothing staged
      {3, 0, 4, 1, int16_t(-ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR), 9, 0, 0},  // a tool on the shuttle
      {3, 0, 0, 3, 2, 0, 1, 0},                                                // setting = spindle tool: search
      {3, 5, 0, 0, 0, 0, 0, -1},                                               // no setting: return the staged tool
  };
  for (const power_up_case& c : cases) {
    reset_tool_changer_words();
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    pocket_tool_table[1] = 3;
    pocket_tool_table[2] = 5;
    tool_in_spindle.store(c.spindle);
    staging_tool = c.staging;
    shuttle_tool = c.shuttle;
    tc_alarm_pointer = 0;
    set_setting(SETTING_TOOL_AT_POWER_UP, c.setting);
    side_mount_power_up_step();
    EXPECT_EQ(tc_target_pocket, c.target) << c.pointer << " " << c.setting;
    EXPECT_EQ(tc_alarm_pointer, c.pointer);
    EXPECT_EQ(cage_search_found, c.found);
    EXPECT_EQ(shuttle_transfer_request, c.request);
    EXPECT_EQ(carousel_home_request, -1);
  }
  set_setting(SETTING_TOOL_AT_POWER_UP, saved81);
  tool_in_spindle.store(0);
  // The end of a program returns a staged tool; a forward transfer is turned back.
  reset_tool_changer_words();
  staging_tool = 5;
  finish_tool_changer_program();
  EXPECT_EQ(shuttle_transfer_request, -1);
  shuttle_transfer_request = 0;
  staging_tool = 0;
  shuttle_transfer_active = 1;
  shuttle_transfer_dir = 1;
  request_staging_return();
  EXPECT_EQ(shuttle_transfer_request, -1);
  staging_tool = 0;
}

TEST_F(CageChanger, ServoArmToUnclampWithoutStagedToolFails929) {
  changer_driver d;
  healthy_cage(d);
  tc_change_active = 1;
  staging_tool = 0;
  tc_block_arg = ARM_TO_UNCLAMP;
  const int16_t r = run_cage_changer_command(SMTC_SERVO_ARM);
  EXPECT_EQ(r, -ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR);
  EXPECT_EQ(tc_alarm_pointer, 2);
}

TEST_F(CageChanger, ParkedFaultsAndSupervision) {
  changer_driver d;
  healthy_cage(d);
  // A put-away fault while a change holds the changer waits for its end.
  tool_in_spindle.store(9);  // in no pocket
  put_away_request = 1;
  tc_change_active = 1;
  d.entry = background_only;
  d.run(0, 2);
  EXPECT_EQ(put_away_request, 0);  // taken, and its fault held back
  EXPECT_EQ(tc_target_pocket, 0);
  tc_change_active = 0;
  serve_put_away_request();
  EXPECT_EQ(tc_target_pocket, -ALARM_POCKET_TOOL_TABLE_ERROR);
  EXPECT_EQ(tc_alarm_pointer, 33);
  tool_in_spindle.store(0);
  // Servo power: the carousel may move after 2000 ticks of it.
  d.set_param(PAR_CAROUSEL_TYPE, 2);
  d.set_output(OUTPUT_POWER_SERVOS, 1);
  for (int i = 0; i < 1999; ++i) supervise_cage_changer();
  EXPECT_EQ(carousel_servo_ready, 0);
  supervise_cage_changer();
  EXPECT_EQ(carousel_servo_ready, 1);
  d.set_output(OUTPUT_POWER_SERVOS, 0);
  supervise_cage_changer();
  EXPECT_EQ(carousel_servo_ready, 0);
}

// A whole type-10 change through the executor, block by block, with the
// background running beside it: the staged tool goes into the spindle and the
// spindle's tool takes its place on the shuttle.
TEST_F(CageChanger, WholeChangeWithAStagedToolRunsToItsEnd) {
  changer_driver d;
  healthy_cage(d);
  const int32_t saved_b = axis_switches(AXIS_B);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_INVIS_AXIS);  // the servo arm's axis is hidden
  const int32_t saved_m00 = get_setting(SETTING_M00_AFTER_M06), saved_m06 = get_setting(SETTING_M06_RESETS_OVERRIDE);
  set_setting(SETTING_M00_AFTER_M06, 0);
  set_setting(SETTING_M06_RESETS_OVERRIDE, 0);
  d.entry = [](int16_t code) {
    run_tool_changer_background();
    return dispatch_tc_device_command(code);
  };
  pocket_tool_table[0] = 3;
  pocket_tool_table[1] = 3;
  pocket_tool_table[2] = 5;
  tool_in_spindle.store(3);
  staging_tool = 5;  // staged from pocket 2 beforehand
  reset_motion_queue();
  queue_side_mount_tool_change(5);
  std::string trail;
  int16_t guard = 0;
  while (motion_queue_read_index.load() != motion_queue_write_index.load() && ++guard < 200) {
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    if (r.letter == 'T' && r.value == DEVICE_COMMAND_180 && block_parameter_a(r) < 10000) {
      const int16_t code = int16_t(block_parameter_a(r));
      const int32_t at = d.total_passes;
      if (code == SMTC_SERVO_ARM) {
        const int32_t move = block_parameter_b(r);
        if (move == ARM_TO_UNCLAMP) {
          d.scheduled.push_back({at + 3, {IN_ARM_AT_ORIGIN, 0}});
          d.scheduled.push_back({at + 6, {IN_ARM_AT_CLAMP, 1}});
        } else if (move == ARM_TO_CLAMP) {
          d.scheduled.push_back({at + 3, {IN_ARM_AT_CLAMP, 0}});
          d.scheduled.push_back({at + 8, {IN_ARM_AT_CLAMP, 1}});
        } else {
          d.scheduled.push_back({at + 3, {IN_ARM_AT_CLAMP, 0}});
          d.scheduled.push_back({at + 6, {IN_ARM_AT_ORIGIN, 1}});
        }
      }
      EXPECT_EQ(post_side_mount_block(), 0);
      const int16_t result = d.run(code, 3000);
      trail += std::to_string(code) + (result == 1 ? "" : "=" + std::to_string(result)) + " ";
    }
    motion_queue_read_index.store(next_queue_slot(motion_queue_read_index.load()));
  }
  EXPECT_EQ(trail, "1006 1005 1180 1005 1180 1170 1173 1180 1172 1004 ");
  EXPECT_EQ(pocket_tool_table[0], 5);
  EXPECT_EQ(pocket_tool_table[1], 3);
  EXPECT_EQ(pocket_tool_table[2], 5);
  EXPECT_EQ(tc_change_active, 0);
  EXPECT_EQ(alarm_count, 0);
  // The arm's turn back asked for the old spindle tool's return: the
  // background is taking tool 3 from the staging position back to pocket 1.
  EXPECT_EQ(shuttle_transfer_active, 1);
  EXPECT_EQ(shuttle_transfer_dir, -1);
  EXPECT_EQ(staging_tool + shuttle_tool, 3);
  d.entry = background_only;
  d.run(0, 3000);
  EXPECT_EQ(shuttle_transfer_active, 0);
  EXPECT_EQ(staging_tool, 0);
  EXPECT_EQ(shuttle_tool, 0);
  EXPECT_EQ(pocket_tool_table[1], 3);
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 0);
  EXPECT_EQ(tc_target_pocket, 0);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, saved_b);
  set_setting(SETTING_M00_AFTER_M06, saved_m00);
  set_setting(SETTING_M06_RESETS_OVERRIDE, saved_m06);
  tool_in_spindle.store(0);
}

// --- the panels ---

TEST_F(CageChanger, CagePanelSamplesRedrawsAndPlacesItself) {
  changer_driver d;
  healthy_cage(d);
  pages_test::fresh_pages();
  reset_side_mount_panel_words();
  current_display = DISPLAY_POSITION;
  tick_count.store(1000);
  staging_tool = 12;
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).substr(0, 12), "DRAXO INPUTS");
  EXPECT_EQ(pages_test::text_row(2).substr(38, 13), "DRAXO OUTPUTS");
  EXPECT_EQ(pages_test::text_row(3).substr(0, 11), "Pocket Down");
  EXPECT_EQ(pages_test::text_row(8).substr(0, 12), "Shuttle home");
  EXPECT_EQ(pages_test::text_row(8).substr(16, 1), "1");
  EXPECT_EQ(pages_test::text_row(4).substr(16, 1), "1");  // pocket up
  EXPECT_EQ(pages_test::text_row(11).substr(57, 12), "Staging tool");
  EXPECT_EQ(pages_test::text_row(11).substr(71, 5), "   12");
  EXPECT_EQ(pages_test::text_row(6).substr(57, 13), "Alarm Pointer");
  EXPECT_EQ(pages_test::text_row(7).substr(57, 13), "Alarm Code   ");
  // Within the sample time a change waits; the next sample shows it.
  staging_tool = 13;
  tick_count.store(1003);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(11).substr(71, 5), "   12");
  tick_count.store(1006);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(11).substr(71, 5), "   13");
  // Only changed fields are drawn ...
  clear_screen_text_map();
  staging_tool = 14;
  tick_count.store(1012);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).find("DRAXO"), std::string::npos);
  EXPECT_EQ(pages_test::text_row(11).substr(71, 5), "   14");
  // ... until more than 25 ticks pass without a refresh.
  tick_count.store(1012 + 5 + 26);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).substr(0, 12), "DRAXO INPUTS");
  // A change of the recovery step alone redraws everything.
  clear_screen_text_map();
  tc_recovery_step = 7;
  tick_count.store(1050);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).substr(0, 12), "DRAXO INPUTS");
  EXPECT_EQ(pages_test::text_row(4).substr(71, 5), "    7");
  // The debug display: row 5, column 2.
  pages_test::fresh_pages();
  current_display = DISPLAY_DEBUG_1;
  tick_count.store(1100);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(5).substr(2, 12), "DRAXO INPUTS");
  EXPECT_EQ(pages_test::text_row(6).substr(2, 11), "Pocket Down");
  current_display = DISPLAY_POSITION;
  tc_recovery_step = 0;
  staging_tool = 0;
}

TEST_F(CageChanger, ServoCarouselAngleTakesTheToolOneRow) {
  changer_driver d;
  healthy_cage(d);
  d.set_param(PAR_CAROUSEL_TYPE, 2);
  d.set_param(PAR_TC_CAROUSEL_AXIS, 6);
  carousel_axis = 6;
  changer_driver::set_axis_position(6, 0);
  for (int16_t type : {10, 6}) {
    d.set_param(710, type);
    pages_test::fresh_pages();
    reset_side_mount_panel_words();
    tick_count.store(2000);
    show_tc_diagnostics();
    const std::string row = pages_test::text_row(5);
    EXPECT_EQ(row.find("Tool One"), std::string::npos) << type;
    EXPECT_EQ(row.substr(2, 9), " 0.000   ") << type;
    EXPECT_EQ(pages_test::text_row(6).substr(0, 11), "Tool In Pos") << type;
    // The servo changers show TT POS and the arm position.
    EXPECT_EQ(pages_test::text_row(3).substr(39, 3), "TT ") << type;
  }
}

// A transfer interrupted with the tool on the shuttle goes on from the
// shuttle: the held tool's pocket in front is lowered and the shuttle brought
// home, the tool back in its pocket; what cannot go on fails before motion.
TEST_F(CageChanger, ShuttleTransferResumesWithAHeldTool) {
  changer_driver d;
  healthy_cage(d);
  d.set_input(IN_SHUTTLE_AWAY, 1);
  pocket_tool_table[1] = 7;
  shuttle_tool = 7;
  d.entry = [](int16_t code) { return run_shuttle_transfer(code == 1 ? 1 : 0, -1); };
  d.when(OUT_SHUTTLE_REV, 1, IN_SHUTTLE_AWAY, 0, 6);
  EXPECT_EQ(d.run(1, 3000), 1);
  EXPECT_EQ(shuttle_tool, 0);
  EXPECT_EQ(staging_tool, 0);
  EXPECT_EQ(pocket_tool_table[1], 7);
  EXPECT_GE(d.changed_at(OUT_POCKET_DOWN, 1), 0);
  EXPECT_LT(d.changed_at(OUT_POCKET_DOWN, 1), d.changed_at(OUT_SHUTTLE_REV, 1));  // lowered before the shuttle moves
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 0);
  EXPECT_EQ(read_output(OUT_SHUTTLE_REV), 0);
  EXPECT_EQ(shuttle_transfer_active, 0);
  EXPECT_FALSE(d.output_touched(OUT_CAROUSEL_CW));

  struct refused_case {
    int16_t held_pocket, away, dir, staging, carousel_type;
    int16_t alarm, pointer;
  };
  const refused_case cases[] = {
      {0, 1, -1, 0, 0, ALARM_POCKET_TOOL_TABLE_ERROR, 17},  // the held tool has no pocket
      {1, 0, -1, 0, 0, ALARM_TOOL_SHUTTLE_MOVE_ERROR, 11},  // the shuttle is home after all
      {1, 1, 1, 5, 0, ALARM_TOOL_SHUTTLE_MOVE_ERROR, 11},   // taking a tool with one staged
      {0, 1, -1, 0, 2, ALARM_POCKET_TOOL_TABLE_ERROR, 14},  // servo carousel: no pocket
  };
  for (const refused_case& c : cases) {
    changer_driver e;
    healthy_cage(e);
    e.set_param(PAR_CAROUSEL_TYPE, c.carousel_type);
    reset_cage_transfer_words();
    e.set_input(IN_SHUTTLE_AWAY, c.away);
    pocket_tool_table[1] = c.held_pocket ? 7 : 0;
    shuttle_tool = 7;
    staging_tool = c.staging;
    tc_alarm_pointer = 0;
    int16_t r = run_shuttle_transfer(1, c.dir);
    for (int i = 0; i < 3 && r == 0; ++i) r = run_shuttle_transfer(0, 0);
    EXPECT_EQ(r, -c.alarm) << c.pointer;
    EXPECT_EQ(tc_alarm_pointer, c.pointer);
    EXPECT_FALSE(e.any_output_touched()) << c.pointer;
    EXPECT_EQ(shuttle_tool, 7);
    EXPECT_EQ(shuttle_transfer_active, 0);
  }
}

// The sequencer stopped (RESET, E-STOP) while a transfer waits for the
// shuttle switch to hold its away state: a shuttle already away holds the
// tool, so its record is on the shuttle and the door cycle may bring it home;
// a shuttle still home leaves the records as they were.
int16_t away_calls_seen = 0;  // calls the transfer has run with the shuttle away
int16_t stop_when_away(int16_t dir, int16_t code, int16_t calls) {
  const int16_t r = run_pocket_shuttle_transfer(code == 1 ? 1 : 0, dir);
  if (read_input_bank2(IN_SHUTTLE_AWAY - 32)) ++away_calls_seen;
  if (r == 0 && read_output(dir == 1 ? OUT_SHUTTLE_FWD : OUT_SHUTTLE_REV) && away_calls_seen >= calls) return 2;
  return r;
}

TEST_F(CageChanger, StopWithTheShuttleLeavingMovesTheRecordWithTheTool) {
  struct stop_case {
    int16_t dir, staged, away_calls;
    int16_t staging_after, shuttle_after, door_cycle_allowed;
  };
  const stop_case cases[] = {
      {-1, 7, 2, 0, 7, 1},  // returning tool 7: away 2 calls of the debounce's 5
      {1, 0, 2, 0, 7, 1},   // fetching the pocket's tool 7
      {-1, 7, 0, 7, 0, 0},  // stopped as the motor starts: the shuttle still home
  };
  for (const stop_case& c : cases) {
    changer_driver d;
    healthy_cage(d);
    d.responders.erase(d.responders.begin() + 4, d.responders.end());  // the shuttle only leaves
    d.when(OUT_SHUTTLE_REV, 1, IN_SHUTTLE_AWAY, 1, 3);
    d.when(OUT_SHUTTLE_FWD, 1, IN_SHUTTLE_AWAY, 1, 3);
    d.set_param(PAR_STG_SHTL_DEBOUNCE, 5);
    d.set_param(PAR_POCKET_UP_SETTLE, 1);
    reset_cage_transfer_words();
    pocket_tool_table[1] = 7;
    staging_tool = c.staged;
    shuttle_tool = 0;
    away_calls_seen = 0;
    static int16_t dir, calls;
    dir = c.dir;
    calls = c.away_calls;
    d.entry = [](int16_t code) { return stop_when_away(dir, code, calls); };
    ASSERT_EQ(d.run(1, 3000), 2) << c.dir << " " << c.away_calls;
    reset_side_mount_sequencer();
    EXPECT_EQ(read_output(OUT_SHUTTLE_FWD) | read_output(OUT_SHUTTLE_REV), 0);
    EXPECT_EQ(staging_tool, c.staging_after) << c.dir << " " << c.away_calls;
    EXPECT_EQ(shuttle_tool, c.shuttle_after) << c.dir << " " << c.away_calls;
    EXPECT_EQ(pocket_tool_table[1], 7);
    EXPECT_EQ(side_mount_action_allowed(1), c.door_cycle_allowed) << c.dir << " " << c.away_calls;
    d.set_input(IN_SHUTTLE_AWAY, 0);
  }
}

// The main sequencer: a servo carousel on a zeroed axis, type 10.
struct CageMainSequencer : CageChanger {
  void servo_cage(changer_driver& d) {
    healthy_cage(d);
    d.set_param(PAR_CAROUSEL_TYPE, 2);
    d.set_param(PAR_TC_CAROUSEL_AXIS, 6);
    axis_zeroed[6].store(-1);
    reset_cage_main_words();
  }
  int32_t saved_switches[2] = {axis_switches(4), axis_switches(6)};
  void TearDown() override {
    axis_zeroed[6].store(0);
    set_axis_parameter(KIND_SWITCHES, 4, saved_switches[0]);
    set_axis_parameter(KIND_SWITCHES, 6, saved_switches[1]);
    CageChanger::TearDown();
  }
};

TEST_F(CageMainSequencer, ReadinessSkipsAndParksDisabledAxes) {
  struct ready_case {
    int16_t carousel_type, type, zeroed, disabled_axis;
    int16_t skip, parked;
  };
  const ready_case cases[] = {
      {0, 10, 1, -1, 1, 0},                                             // motor carousel: not this sequencer
      {2, 6, 1, -1, 1, 0},                                              // another changer
      {2, 10, 0, -1, 1, 0},                                             // the carousel axis not zeroed
      {2, 10, 1, 6, 1, int16_t(-ALARM_SERVO_TOOL_CAROUSEL_AXIS_DISABLED)},  // the carousel axis disabled
      {2, 10, 1, 4, 1, int16_t(-ALARM_B_AXIS_DISABLED)},                // the arm (B) disabled
      {2, 10, 1, -1, 0, 0},                                             // ready
  };
  for (const ready_case& c : cases) {
    changer_driver d;
    servo_cage(d);
    d.set_param(PAR_CAROUSEL_TYPE, c.carousel_type);
    d.set_param(710, c.type);
    axis_zeroed[6].store(c.zeroed ? -1 : 0);
    for (int16_t a : {int16_t(4), int16_t(6)})
      set_axis_parameter(KIND_SWITCHES, a,
                         a == c.disabled_axis ? SW_DISABLED : saved_switches[a == 4 ? 0 : 1] & ~SW_DISABLED);
    tc_target_pocket = 0;
    tc_alarm_pointer = 0;
    EXPECT_EQ(check_cage_sequencer_ready(), c.skip) << c.disabled_axis;
    EXPECT_EQ(tc_target_pocket, c.parked) << c.disabled_axis;
    if (c.parked) EXPECT_EQ(tc_alarm_pointer, 2);
  }
}

// On the TC RECOVERY display a transfer request runs the recovery transfer
// to its end; a change holds everything but the put-away, whose fault waits
// for the change to end.
TEST_F(CageMainSequencer, RecoveryTransferAndPutAwayFault) {
  changer_driver d;
  servo_cage(d);
  pocket_tool_table[1] = 7;
  current_display = DISPLAY_TC_RECOVERY;
  recovery_transfer_request = 1;
  d.entry = [](int16_t) {
    run_cage_main_sequencer();
    return get_cage_main_state() == 0 && recovery_transfer_request == 0 ? int16_t(1) : int16_t(0);
  };
  EXPECT_EQ(d.run(0, 3000), 1);
  EXPECT_EQ(recovery_position_result, 1);
  EXPECT_EQ(staging_tool, 7);
  EXPECT_EQ(shuttle_tool, 0);
  EXPECT_EQ(carousel_task_state, 0);
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 0);

  // A change in progress: the carousel request waits, the put-away runs and
  // its fault (the spindle tool has no pocket) is kept until the change ends.
  current_display = DISPLAY_POSITION;
  tc_change_active = 1;
  carousel_request = 3;
  tool_in_spindle.store(9);
  put_away_request = 1;
  run_cage_main_sequencer();
  EXPECT_EQ(get_cage_main_state(), 595);
  EXPECT_EQ(tc_alarm_pointer, 52);
  EXPECT_EQ(tc_target_pocket, 0);
  run_cage_main_sequencer();
  EXPECT_EQ(get_cage_main_state(), 595);
  tc_change_active = 0;
  run_cage_main_sequencer();
  EXPECT_EQ(tc_target_pocket, -ALARM_POCKET_TOOL_TABLE_ERROR);
  EXPECT_EQ(get_cage_main_state(), 0);
  EXPECT_EQ(carousel_task_state, 0);
  tool_in_spindle.store(0);

  // The reset stops the motor carousel and clears the requests and state.
  set_carousel_motor(1);
  carousel_request = 3;
  shuttle_transfer_request = -1;
  reset_cage_main_sequencer();
  EXPECT_EQ(read_output(OUT_CAROUSEL_CW), 0);
  EXPECT_EQ(carousel_request, 0);
  EXPECT_EQ(shuttle_transfer_request, 0);
  EXPECT_EQ(tc_target_pocket, 0);
  EXPECT_EQ(get_cage_main_state(), 0);
}

// A request for the pocket whose tool is already staged goes straight to the
// pocket raise and the finish (states 290-292, mirrored into
// carousel_task_state), which asks for the put-away next; without the arm at
// origin the request fails at state 1.
TEST_F(CageMainSequencer, StagedRequestFinishesIntoThePutAway) {
  changer_driver d;
  servo_cage(d);
  tick_count.store(200000);
  shuttle_delay_deadline = 0;
  pocket_tool_table[3] = 7;
  staging_tool = 7;
  carousel_request = 3;
  tc_target_pocket = 3;
  int16_t seen[8] = {};
  int16_t n = 0;
  for (int i = 0; i < 10 && n < 8; ++i) {
    run_cage_main_sequencer();
    EXPECT_EQ(carousel_task_state, get_cage_main_state());
    if (n == 0 || seen[n - 1] != get_cage_main_state()) seen[n++] = get_cage_main_state();
    if (get_cage_main_state() == 500) break;
  }
  const int16_t expected[] = {290, 291, 292, 500};
  ASSERT_GE(n, 4);
  for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(seen[n - 4 + i], expected[i]) << i;
  EXPECT_EQ(carousel_request, 0);
  EXPECT_EQ(tc_target_pocket, 0);
  EXPECT_EQ(cage_carousel_busy, 0);
  EXPECT_FALSE(d.any_output_touched());
  EXPECT_EQ(put_away_request, 0);  // taken by state 500
  reset_cage_main_sequencer();

  d.set_input(IN_ARM_AT_ORIGIN, 0);
  carousel_request = 3;
  run_cage_main_sequencer();
  EXPECT_EQ(tc_alarm_pointer, 17);
  EXPECT_EQ(tc_target_pocket, -ALARM_TOOL_ARM_FAULT);
  EXPECT_EQ(get_cage_main_state(), 0);
}

}  // namespace

// A positioning with staging that must first find pocket one (the power-up
// tool search asked for it, the carousel stands elsewhere) starts the seek in
// its step 15 and goes on with it in step 16.
TEST_F(CageChanger, StagingSeeksPocketOneBeforeTurningToTheRequest) {
  changer_driver d;
  healthy_cage(d);
  d.set_inputs({{IN_POCKET_ONE, 1}});  // not at pocket one
  tc_current_pocket = 2;
  carousel_home_request = -1;
  carousel_request = 3;
  tc_target_pocket = 3;
  d.entry = [](int16_t) {
    run_cage_positioning_motor();
    return int16_t(carousel_task_state == 16 && positioning_step != 0 ? 1 : 0);
  };
  EXPECT_EQ(d.run(0, 10), 1);
  reset_cage_positioning_words();
  set_carousel_motor(0);
}

// While the cage door cycle runs a carousel positioning stops at once, except
// when the cycle itself returns a staged tool (state 14): that return needs
// the tool's own pocket in front.
TEST_F(CageChanger, DoorCycleStopsAPositioningExceptItsOwnReturn) {
  const struct {
    int16_t door_state;
    bool stopped;
  } rows[] = {{0, false}, {12, true}, {13, true}, {14, false}, {50, true}, {99, false}};
  for (const auto& r : rows) {
    changer_driver d;
    healthy_cage(d);
    cage_door_state = r.door_state;
    d.entry = [](int16_t code) { return run_motor_carousel_positioning(code == 1 ? 1 : 0, 3); };
    EXPECT_EQ(d.run(1, 2), r.stopped ? 1 : 0) << "door state " << r.door_state;
    cage_door_state = 0;
    reset_cage_positioning_words();
    set_carousel_motor(0);
  }
}
