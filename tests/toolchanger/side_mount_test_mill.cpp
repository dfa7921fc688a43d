// The side-mount changers (types 5, 6 and 10): the block series of a change
// and their posting, whole type 5 and type 6 changes run block by block
// through the command executor with the carousel task under the changer test
// driver, the steps' faults, the carousel tasks and the servo carousel's
// geometry, the manual tool-changer mode's status lines, the permission test,
// and the guards against a missing pocket, no pockets and a 0 % rapid.
#include "../interpreter/moves_support.h"
#include "../support/changer_driver.h"

#include <cstring>
#include <string>
#include <vector>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/global_keys.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"
#include "pages/machine_state_panes.h"
#include "pages/position_services.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t IN_POCKET_UP = 1, IN_POCKET_DOWN = 2, IN_POCKET_ONE = 3, IN_CAROUSEL_MOVING = 5, IN_LOW_AIR = 12,
                  IN_CAGE_OPEN = 37, IN_ARM_AT_STOP = 43, IN_ARM_AT_ORIGIN = 44, IN_ARM_AT_CLAMP = 45,
                  IN_SHUTTLE_AWAY = 46;
constexpr int16_t OUT_ARM_FWD = 8, OUT_ARM_REV = 9, OUT_CAROUSEL_UP = 10, OUT_CAROUSEL_DOWN = 11, OUT_POCKET_DOWN = 26;

bool alarm_listed(int16_t n) {
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

// --- the block series (read-ahead) ---

struct SideMountBlocks : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    commanded_tool = 0;
    tc_phase = 0;
    tc_manual_state = 0;
    tc_target_pocket = 0;
    alarm_count = 0;
    saved_b = axis_switches(AXIS_B);
    set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_INVIS_AXIS);  // the servo arm's axis is hidden
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    set_parameter_by_number(209, 0);
    set_parameter_by_number(PAR_AIR_TC_DOOR_DELAY, 0);
    controller_mailbox.pending.store(0);
  }
  void TearDown() override {
    set_axis_parameter(KIND_SWITCHES, AXIS_B, saved_b);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    tc_manual_state = 0;
  }
  int32_t saved_b = 0;

  // The 'T' blocks in order: "1090", "1180/181", "10156", "172".
  static std::string codes() {
    std::string s;
    for (int16_t i = motion_queue_read_index.load(); i != motion_queue_write_index.load(); i = next_queue_slot(i)) {
      motion_block_rec& r = motion_queue[i];
      if (r.letter == 'M') s += s.empty() ? "M" : " M";  // an output block (TSC)
      if (r.letter != 'T') continue;
      std::string c = r.value == DEVICE_COMMAND_180 ? std::to_string(block_parameter_a(r)) : std::to_string(r.value);
      if (r.value == DEVICE_COMMAND_180 && block_parameter_a(r) == SMTC_SERVO_ARM)
        c += "/" + std::to_string(block_parameter_b(r));
      s += (s.empty() ? "" : " ") + c;
    }
    return s;
  }
};

TEST_F(SideMountBlocks, SeriesOfEachTypeInOrder) {
  struct series_case {
    int16_t type;
    int16_t manual;
    int32_t tsc;
    const char* expected;
  };
  const series_case cases[] = {
      {5, 0, 0, "1090 1093 10156 1096 10155 1170 1173 1099 1102 1172 1004"},
      {5, 10, CS2_TSC_ENABLE, "1171 1090 1093 10156 1096 10155 1170 1173 M 1099 1102 1172 1004"},
      {6, 0, 0, "1090 1005 1180/181 10156 1005 1180/183 10155 1170 1173 1180/182 172 1172 1004"},
      {10, 0, 0, "1006 1005 1180/181 10156 1005 1180/183 10155 1170 1173 1180/182 172 1172 1004"},
      {10, 1, 0, "1171 1006 1005 1180/181 10156 1005 1180/183 10155 1170 1173 1180/182 172 1172 1004"},
  };
  for (const series_case& c : cases) {
    reset_motion_queue();
    commanded_tool = 0;
    chain_tc_state.tc_flags = 0;
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    set_parameter_by_number(209, c.tsc);
    tc_manual_state = c.manual;
    queue_side_mount_tool_change(7);
    EXPECT_EQ(codes(), c.expected) << c.type;
    EXPECT_EQ(commanded_tool, 7);
    EXPECT_EQ(chain_tc_state.tc_flags & 0x1, 1);
  }
}

TEST_F(SideMountBlocks, TurnBackUnwindsByOneTurnAndTheSameToolCountsOnly) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 10);
  reset_motion_queue();
  queue_side_mount_tool_change(4);
  bool seen = false;
  for (int16_t i = motion_queue_read_index.load(); i != motion_queue_write_index.load(); i = next_queue_slot(i)) {
    motion_block_rec& r = motion_queue[i];
    if (r.letter == 'T' && r.value == DEVICE_COMMAND_180 && block_parameter_a(r) == SMTC_SERVO_ARM &&
        block_parameter_b(r) == ARM_TURN_BACK) {
      EXPECT_EQ(r.target[AXIS_B], units_to_counts(-360000, AXIS_B));
      EXPECT_EQ(r.kind[AXIS_B], 2);
      motion_block_rec& next = motion_queue[next_queue_slot(i)];
      EXPECT_EQ(next.value, DEVICE_AXIS_OFFSET);
      EXPECT_EQ(block_parameter_b(next), units_to_counts(360000, AXIS_B));
      seen = true;
    }
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(axis_targets[AXIS_B], 0);  // -360000 plus the turn unwound
  reset_motion_queue();
  queue_side_mount_tool_change(4);  // the same tool again
  EXPECT_EQ(codes(), "1173");
}

TEST_F(SideMountBlocks, VisibleArmAxisRaises904AndQueuesNoArmBlock) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 6);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, 0);
  reset_motion_queue();
  queue_servo_arm_block(-1);
  EXPECT_EQ(codes(), "");
  EXPECT_TRUE(alarm_listed(ALARM_ATC_AXIS_VISIBLE));
  EXPECT_EQ(tc_alarm_code, -ALARM_ATC_AXIS_VISIBLE);
}

TEST_F(SideMountBlocks, ParkedFaultBecomesTheAlarmOfTheNextPocketBlock) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 6);
  reset_motion_queue();
  queue_pocket_block(-1);
  queue_air_wait_block();
  tc_target_pocket = -ALARM_POCKET_TOOL_TABLE_ERROR;
  EXPECT_EQ(post_side_mount_block(), 0);
  EXPECT_TRUE(alarm_listed(ALARM_POCKET_TOOL_TABLE_ERROR));
  EXPECT_EQ(tc_target_pocket, 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);  // the block posts nothing
  // Without a fault the next block posts command 180 with its code.
  motion_queue_read_index.store(next_queue_slot(motion_queue_read_index.load()));
  EXPECT_EQ(post_side_mount_block(), 0);
  EXPECT_EQ(controller_mailbox.command, controller_device_step);
  EXPECT_EQ(controller_mailbox.param[6], SMTC_WAIT_AIR);
  EXPECT_NE(controller_mailbox.pending.load(), 0);
}

// --- the executor under the changer driver ---

// The background pass and the command, as a controller that drives both would run them.
int16_t background_and_command(int16_t code) {
  run_tool_changer_background();
  return dispatch_tc_device_command(code);
}
int16_t background_only(int16_t) {
  run_tool_changer_background();
  return 0;
}

// A side-mount machine at rest: pocket up, arm at origin and at a stop,
// carousel at pocket 1, servos on; the pocket and the carousel answer their outputs.
void healthy_side_mount(changer_driver& d, int16_t type) {
  d.set_param(710, type);
  d.set_param(PAR_CAROUSEL_TYPE, 0);
  d.set_param(PAR_POCKET_UP_DN_DELAY, 40);
  d.set_param(PAR_POCKT_UN_LOCK_DELAY, 3);
  d.set_param(PAR_ARM_START_TIMEOUT, 30);
  d.set_param(PAR_ARM_ROTATE_TIME, 40);
  d.set_param(PAR_SHUTTLE_STOP_DELAY, 4);
  d.set_param(PAR_TURRET_START_DELAY, 60);
  d.set_param(PAR_TURRET_STOP_DELAY, 60);
  d.set_param(PAR_SMTC_RLY_ON_OFF_DLY, 3);
  d.set_param(PAR_POCKET_UP_SETTLE, 0);
  d.set_param(PAR_NUMBER_OF_TOOLS, 20);
  d.set_inputs({{IN_POCKET_UP, 1}, {IN_POCKET_DOWN, 0}, {IN_POCKET_ONE, 0}, {IN_CAROUSEL_MOVING, 0},
                {IN_LOW_AIR, 0}, {IN_ARM_AT_STOP, 1}, {IN_ARM_AT_ORIGIN, 1}, {IN_ARM_AT_CLAMP, 0},
                {IN_SHUTTLE_AWAY, 0}, {IN_CAGE_OPEN, 0}});
  machine_ready.store(1);
  tc_current_pocket = 1;
  tc_pendant_switches = 0xf;
  // The pocket slides down and up.
  d.when(OUT_POCKET_DOWN, 1, IN_POCKET_UP, 0, 2);
  d.when(OUT_POCKET_DOWN, 1, IN_POCKET_DOWN, 1, 4);
  d.when(OUT_POCKET_DOWN, 0, IN_POCKET_DOWN, 0, 2);
  d.when(OUT_POCKET_DOWN, 0, IN_POCKET_UP, 1, 4);
  // The carousel leaves pocket 1 and reaches pocket 2.
  d.when(OUT_CAROUSEL_UP, 1, IN_CAROUSEL_MOVING, 1, 3);
  d.when(OUT_CAROUSEL_UP, 1, IN_POCKET_ONE, 1, 4);
  d.when(OUT_CAROUSEL_UP, 1, IN_CAROUSEL_MOVING, 0, 25);
}

// Walks the queued change: each side-mount block is posted and run by the
// driver to its end; the clamp steps (10155/10156, their own tests) and the
// moves are the controller's. Returns the codes run with their results.
std::string run_change(changer_driver& d, int16_t type) {
  std::string trail;
  int16_t guard = 0;
  while (motion_queue_read_index.load() != motion_queue_write_index.load() && ++guard < 200) {
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    if (r.letter == 'T' && r.value == DEVICE_COMMAND_180 && block_parameter_a(r) < 10000) {
      const int16_t code = int16_t(block_parameter_a(r));
      // The arm moves as the mechanism would.
      const int32_t at = d.total_passes;
      if (type == 5 && (code == SMTC_ARM_TO_CLAMP || code == SMTC_ARM_SWAP || code == SMTC_ARM_TO_ORIGIN)) {
        d.scheduled.push_back({at + 4, {IN_ARM_AT_STOP, 0}});
        d.scheduled.push_back({at + 12, {IN_ARM_AT_STOP, 1}});
        if (code == SMTC_ARM_TO_CLAMP) {
          d.scheduled.push_back({at + 6, {IN_ARM_AT_ORIGIN, 0}});
          d.scheduled.push_back({at + 10, {IN_ARM_AT_CLAMP, 1}});
        } else if (code == SMTC_ARM_TO_ORIGIN) {
          d.scheduled.push_back({at + 6, {IN_ARM_AT_CLAMP, 0}});
          d.scheduled.push_back({at + 10, {IN_ARM_AT_ORIGIN, 1}});
        }
      }
      if (type == 6 && code == SMTC_SERVO_ARM) {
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
  return trail;
}

struct SideMountDriver : ::testing::Test {
  void SetUp() override {
    saved_b = axis_switches(AXIS_B);
    set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_INVIS_AXIS);
    set_setting(SETTING_M00_AFTER_M06, 0);
    set_setting(SETTING_M06_RESETS_OVERRIDE, 0);
  }
  void TearDown() override {
    set_axis_parameter(KIND_SWITCHES, AXIS_B, saved_b);
    for (int16_t p : {PAR_POCKET_UP_DN_DELAY, PAR_POCKT_UN_LOCK_DELAY, PAR_ARM_START_TIMEOUT, PAR_ARM_ROTATE_TIME,
                      PAR_TURRET_START_DELAY, PAR_TURRET_STOP_DELAY, PAR_SMTC_RLY_ON_OFF_DLY, PAR_CAROUSEL_TYPE,
                      PAR_TC_CAROUSEL_AXIS, PAR_TOOL_CHANGER_TYPE})
      set_parameter_by_number(p, 0);
    machine_ready.store(0);
    current_display = DISPLAY_POSITION;
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    std::memset(pocket_flags, ' ', pocket_table_size);
    reset_tool_changer_words();
  }
  int32_t saved_b = 0;
};

TEST_F(SideMountDriver, WholeChangesOfTypes5And6SwapThePocketTable) {
  for (int16_t type : {5, 6}) {
    changer_driver d;
    d.entry = background_and_command;
    healthy_side_mount(d, type);
    pocket_tool_table[0] = 3;
    pocket_tool_table[2] = 5;
    tool_in_spindle.store(3);
    tc_target_pocket = 2;  // the pocket selection chose pocket 2
    reset_motion_queue();
    queue_prelower_block(5);
    queue_side_mount_tool_change(5);
    const std::string trail = run_change(d, type);
    const char* expected = type == 5 ? "1119 1090 1093 1096 1170 1173 1099 1102 1172 1004 "
                                     : "1119 1090 1005 1180 1005 1180 1170 1173 1180 1172 1004 ";
    EXPECT_EQ(trail, expected) << type;
    EXPECT_EQ(pocket_tool_table[0], 5) << type;
    EXPECT_EQ(pocket_tool_table[2], 3) << type;
    EXPECT_EQ(tc_current_pocket, 2) << type;
    EXPECT_EQ(tc_target_pocket, 0) << type;
    EXPECT_EQ(alarm_count, 0) << type;
    EXPECT_EQ(tc_command, 0) << type;
    EXPECT_EQ(read_output(OUT_ARM_FWD), 0) << type;
    EXPECT_EQ(read_output(OUT_CAROUSEL_UP), 0) << type;
    if (type == 5) EXPECT_EQ(read_output(OUT_POCKET_DOWN), 0);
    reset_tool_changer_words();
  }
}

TEST_F(SideMountDriver, StepFaultsAndEdges) {
  {  // A parked fault keeps a poll running and fails a new code.
    changer_driver d;
    healthy_side_mount(d, 6);
    d.set_input(IN_LOW_AIR, 1);
    EXPECT_EQ(run_side_mount_command(SMTC_WAIT_AIR), 0);
    tc_target_pocket = -ALARM_CAROUSEL_POSITION_TIMEOUT;
    EXPECT_EQ(run_side_mount_command(-1), 0);
    EXPECT_EQ(tc_command, SMTC_WAIT_AIR);
    EXPECT_EQ(run_side_mount_command(SMTC_WAIT_AIR), -ALARM_CAROUSEL_POSITION_TIMEOUT);
    EXPECT_EQ(tc_target_pocket, 0);
    reset_tool_changer_words();
  }
  {  // 1005 ends after 11 good calls in a row; one low-air call starts the count again.
    changer_driver d;
    healthy_side_mount(d, 6);
    EXPECT_EQ(d.run(SMTC_WAIT_AIR), 1);
    EXPECT_EQ(d.pass, 11);
    d.scheduled.push_back({d.total_passes + 5, {IN_LOW_AIR, 1}});
    d.scheduled.push_back({d.total_passes + 6, {IN_LOW_AIR, 0}});
    EXPECT_EQ(d.run(SMTC_WAIT_AIR), 1);
    EXPECT_EQ(d.pass, 16);
    reset_tool_changer_words();
  }
  {  // 1093 with the arm motor output already on.
    changer_driver d;
    healthy_side_mount(d, 5);
    d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}});
    changer_driver::set_output(OUT_POCKET_DOWN, 1);
    changer_driver::set_output(OUT_ARM_FWD, 1);
    EXPECT_EQ(d.run(SMTC_ARM_TO_CLAMP), -ALARM_TOOL_ARM_FAULT);
    EXPECT_EQ(d.pass, 1);
    EXPECT_EQ(tc_alarm_pointer, 2);
    EXPECT_EQ(read_output(OUT_ARM_FWD), 0);  // a fault switches the arm motor off
    reset_tool_changer_words();
  }
  {  // 1099 ending with the arm still at CL/UNCL.
    changer_driver d;
    healthy_side_mount(d, 5);
    d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}, {IN_ARM_AT_CLAMP, 1}});
    changer_driver::set_output(OUT_POCKET_DOWN, 1);
    d.when(OUT_ARM_FWD, 1, IN_ARM_AT_STOP, 0, 3);
    d.when(OUT_ARM_FWD, 1, IN_ARM_AT_STOP, 1, 10);
    EXPECT_EQ(d.run(SMTC_ARM_TO_ORIGIN), -ALARM_ATC_ARM_POSITIONING_ERROR);
    EXPECT_EQ(tc_alarm_pointer, 2);
    EXPECT_EQ(tc_alarm_code, -ALARM_ATC_ARM_POSITIONING_ERROR);
    reset_tool_changer_words();
  }
  {  // 1170 on a large-tool pocket with a plain spindle tool.
    changer_driver d;
    healthy_side_mount(d, 5);
    tc_current_pocket = 4;
    pocket_tool_table[0] = 2;
    pocket_tool_table[4] = 9;
    pocket_flags[0] = ' ';
    pocket_flags[4] = 'L';
    EXPECT_EQ(d.run(SMTC_SWAP_POCKET_TOOL), 1);
    EXPECT_EQ(pocket_flags[4], 'l');
    EXPECT_EQ(pocket_flags[0], 'L');
    EXPECT_EQ(pocket_tool_table[0], 9);
    EXPECT_EQ(pocket_tool_table[4], 2);
    reset_tool_changer_words();
  }
}

TEST_F(SideMountDriver, NoCurrentPocketFails941AndLeavesTheTables) {
  {  // The swap of types 5 and 6.
    changer_driver d;
    healthy_side_mount(d, 6);
    pocket_tool_table[0] = 2;
    for (int16_t pocket : {0, -3, 21}) {
      tc_current_pocket = pocket;
      EXPECT_EQ(d.run(SMTC_SWAP_POCKET_TOOL), -ALARM_POCKET_TOOL_TABLE_ERROR) << pocket;
      EXPECT_EQ(pocket_tool_table[0], 2) << pocket;
    }
    reset_tool_changer_words();
  }
  {  // The shuttle transfer on the recovery display, where the shuttle may move without a pocket.
    changer_driver d;
    healthy_side_mount(d, 10);
    current_display = DISPLAY_TC_RECOVERY;
    tc_current_pocket = 0;
    pocket_tool_table[0] = 6;
    d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}});
    changer_driver::set_output(OUT_POCKET_DOWN, 1);
    d.set_param(PAR_STG_SHTL_MAX_TIME, 200);
    d.when(OUT_ARM_REV, 1, IN_SHUTTLE_AWAY, 1, 3);
    EXPECT_EQ(d.run(SMTC_SHUTTLE_FROM_POCKET, 1000), -ALARM_POCKET_TOOL_TABLE_ERROR);
    EXPECT_EQ(shuttle_tool, 0);
    EXPECT_EQ(pocket_tool_table[0], 6);
    EXPECT_EQ(read_output(OUT_ARM_REV), 0);  // the shuttle motor stopped
    d.set_param(PAR_STG_SHTL_MAX_TIME, 0);
    reset_tool_changer_words();
  }
}

TEST_F(SideMountDriver, ZeroRapidOverrideGivesTheArmAFiniteLimit) {
  changer_driver d;
  healthy_side_mount(d, 6);
  d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}});
  changer_driver::set_output(OUT_POCKET_DOWN, 1);
  d.set_param(PAR_B_MAX_SPEED, 500000);  // a fast arm: its rapid is only limited for slow tools
  const int16_t saved = rapid_override_pct;
  rapid_override_pct = 0;  // FEED TO RAPID can couple it to a 0 % feed
  tc_block_arg = ARM_TO_UNCLAMP;
  // The arm never reaches its goal: the move fails after its limit instead of dividing by zero.
  EXPECT_EQ(d.run(SMTC_SERVO_ARM, 200000), -ALARM_ATC_ARM_POSITIONING_ERROR);
  EXPECT_GT(d.pass, 100000);
  rapid_override_pct = saved;
  d.set_param(PAR_B_MAX_SPEED, 0);
  reset_tool_changer_words();
}

// The arm's rapid limit gives back the override it found, 0 % included.
TEST_F(SideMountDriver, ArmRapidLimitRestoresTheOverrideItFound) {
  struct row {
    int32_t max_speed;
    int16_t before, limited;
  } rows[] = {
      {400000, 0, 100},   // a slow arm runs at 100 %, then 0 % again
      {400000, 50, 100},
      {400000, 100, 100}, // nothing to limit: nothing saved
      {500000, 100, 100}, // a fast arm with no slow tool: nothing limited
  };
  changer_driver d;
  healthy_side_mount(d, 6);
  const int16_t saved = rapid_override_pct;
  for (const row& r : rows) {
    d.set_param(PAR_B_MAX_SPEED, r.max_speed);
    rapid_override_pct = r.before;
    limit_arm_rapid(1);
    EXPECT_EQ(rapid_override_pct, r.limited) << r.max_speed << " " << r.before;
    limit_arm_rapid(0);
    EXPECT_EQ(rapid_override_pct, r.before) << r.max_speed << " " << r.before;
    EXPECT_EQ(saved_rapid_override, no_saved_rapid_override);
  }
  rapid_override_pct = saved;
  d.set_param(PAR_B_MAX_SPEED, 0);
  reset_tool_changer_words();
}

// --- the carousel ---

TEST_F(SideMountDriver, MotorCarouselTakesTheShorterWayAndChecksPocketOne) {
  struct way_case { int16_t from, to, dir; };
  for (const way_case& c : {way_case{3, 20, -1}, way_case{20, 3, 1}}) {
    changer_driver d;
    d.entry = background_only;
    healthy_side_mount(d, 5);
    d.set_param(PAR_NUMBER_OF_TOOLS, 24);
    d.set_input(IN_POCKET_ONE, 1);
    tc_current_pocket = c.from;
    tc_target_pocket = c.to;
    d.run(0, 5);
    EXPECT_EQ(carousel_motor_dir, c.dir) << c.from;
    EXPECT_EQ(read_output(c.dir == 1 ? OUT_CAROUSEL_UP : OUT_CAROUSEL_DOWN), 1) << c.from;
    EXPECT_EQ(carousel_last_request, c.to);
    reset_tool_changer_words();
    set_carousel_motor(0);
  }
  {  // The pocket-one switch off at pocket 6.
    changer_driver d;
    d.entry = background_only;
    healthy_side_mount(d, 5);
    d.set_param(PAR_NUMBER_OF_TOOLS, 24);
    d.responders.clear();
    d.when(OUT_CAROUSEL_UP, 1, IN_CAROUSEL_MOVING, 1, 3);
    d.when(OUT_CAROUSEL_UP, 1, IN_CAROUSEL_MOVING, 0, 25);
    d.set_input(IN_POCKET_ONE, 0);
    tc_current_pocket = 5;
    tc_target_pocket = 7;
    d.run(0, 80);
    EXPECT_EQ(tc_target_pocket, -ALARM_CAROUSEL_POSITIONING_ERROR);
    EXPECT_EQ(tc_alarm_pointer, 3);
    EXPECT_EQ(tc_current_pocket, 6);
    EXPECT_EQ(read_output(OUT_CAROUSEL_UP), 0);
    EXPECT_EQ(carousel_task_state, 0);  // the tracking has moved the fault on
    reset_tool_changer_words();
  }
  // Aborted between pockets: with its motor still on the move ends at the
  // next pocket; with the motor switched off under it (an E-STOP drops the
  // rotate outputs) it ends at once, at rest, without a time-out.
  for (const bool motor_on : {true, false}) {
    changer_driver d;
    d.entry = background_only;
    healthy_side_mount(d, 5);
    d.set_input(IN_POCKET_ONE, 1);
    tc_current_pocket = 1;
    tc_target_pocket = 5;
    d.run(0, 20);
    ASSERT_EQ(carousel_task_state, 4) << motor_on;
    clear_side_mount_pocket_state();
    if (!motor_on) write_output_relay_hw(OUT_CAROUSEL_UP, 0);
    d.run(0, motor_on ? 5 : 1);
    EXPECT_EQ(carousel_task_state, motor_on ? 4 : 1) << motor_on;
    d.run(0, 60);
    EXPECT_EQ(carousel_request, 0) << motor_on;
    EXPECT_EQ(carousel_motor_dir, 0) << motor_on;
    EXPECT_EQ(tc_target_pocket, 0) << motor_on;  // no fault parked
    EXPECT_EQ(tc_current_pocket, motor_on ? 2 : 1) << motor_on;
    reset_tool_changer_words();
    set_carousel_motor(0);
  }
}

TEST_F(SideMountDriver, ServoCarouselReadsItsPocketFromTheAngle) {
  changer_driver d;
  healthy_side_mount(d, 6);
  d.set_param(PAR_CAROUSEL_TYPE, 2);
  d.set_param(PAR_TC_CAROUSEL_AXIS, AXIS_A);
  set_axis_parameter(KIND_RATIO, AXIS_A, 1000);
  compute_axis_unit_scales();
  changer_driver::set_axis_zeroed(AXIS_A, -1);
  struct angle_case { int32_t units; int16_t pocket; };
  for (const angle_case& c : {angle_case{9000, 1}, angle_case{-8999, 1}, angle_case{-9000, 2}, angle_case{9001, 20},
                              angle_case{-36000, 3}}) {
    changer_driver::set_axis_position(AXIS_A, units_to_counts(c.units, AXIS_A));
    EXPECT_EQ(compute_servo_carousel_pocket(), c.pocket) << c.units;
  }
  EXPECT_EQ(carousel_pocket_angle(3), -36000);
  changer_driver::set_axis_position(AXIS_A, units_to_counts(-36000, AXIS_A));
  EXPECT_EQ(get_servo_carousel_pocket(), 3);
  changer_driver::set_axis_position(AXIS_A, units_to_counts(-36000, AXIS_A) + 60);
  EXPECT_EQ(get_servo_carousel_pocket(), 0);  // between pockets
  // No pockets: nothing to divide by, no pocket.
  d.set_param(PAR_NUMBER_OF_TOOLS, 0);
  EXPECT_EQ(compute_servo_carousel_pocket(), 0);
  EXPECT_EQ(get_servo_carousel_pocket(), 0);
  EXPECT_EQ(carousel_pocket_angle(3), 0);
  changer_driver::set_axis_zeroed(AXIS_A, 0);
  EXPECT_EQ(get_servo_carousel_pocket(), -ALARM_TOOL_CAROUSEL_AXIS_NOT_ZEROED);
}

TEST_F(SideMountDriver, ChecksAndResets) {
  changer_driver d;
  healthy_side_mount(d, 5);
  // The pocket down: the carousel motor does not start.
  d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}});
  EXPECT_EQ(set_carousel_motor(1), 0);
  EXPECT_EQ(read_output(OUT_CAROUSEL_UP), 0);
  // -626 with good air leaves the fault code as it was.
  tc_alarm_code = -1;
  EXPECT_EQ(check_pocket_up(), -ALARM_TOOL_POCKET_SLIDE_ERROR);
  EXPECT_EQ(tc_alarm_code, -1);
  d.set_input(IN_LOW_AIR, 1);
  EXPECT_EQ(check_pocket_up(), -ALARM_LOW_AIR_PRESSURE);
  EXPECT_EQ(tc_alarm_code, -ALARM_LOW_AIR_PRESSURE);
  d.set_input(IN_LOW_AIR, 0);
  // Type 10 needs only the arm at origin.
  d.set_param(710, 10);
  EXPECT_EQ(check_side_mount_home(), 1);
  d.set_param(710, 5);
  EXPECT_EQ(check_side_mount_home(), 0);
  EXPECT_TRUE(alarm_listed(ALARM_TOOL_POCKET_SLIDE_ERROR));
  // A reset while the carousel moves asks it to stop at the next pocket and keeps the request.
  carousel_task_state = 3;
  carousel_request = 7;
  tc_target_pocket = 7;
  clear_side_mount_pocket_state();
  EXPECT_EQ(carousel_abort_request, 1);
  EXPECT_EQ(carousel_request, 7);
  EXPECT_EQ(tc_target_pocket, 0);
}

// --- the manual tool-changer mode ---

TEST_F(SideMountDriver, ManualModeStatusLinesAndActionPermission) {
  changer_driver d;
  healthy_side_mount(d, 6);
  exec_core_test::install_english();
  d.set_param(315, CS4_TOOL_CAGE_DOOR);
  current_display = DISPLAY_POSITION;
  position_subpage = 0;
  auto pass = [] {
    tick_count.fetch_add(9);
    update_tc_manual_status();
  };
  auto line = [](int n) { return std::string(status_box_lines[n - 1]); };
  tc_pendant_switches = 0x4;  // both carousel buttons pressed, the manual key off
  pass();
  EXPECT_EQ(line(3), "CRSL CW  ");
  EXPECT_EQ(line(2), "               ");
  tc_pendant_switches = 0x0;  // and the key on, the cage open
  d.set_input(IN_CAGE_OPEN, 1);
  pass();
  EXPECT_EQ(line(2), "TC MANUAL");
  EXPECT_EQ(line(4), "CAGE OPEN");
  // HELP hides the box: nothing is drawn; back on POSITION all four lines come again.
  for (int n = 1; n <= 4; ++n) set_status_box_line("x", int16_t(n));
  current_display = DISPLAY_HELP;
  pass();
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(line(n), "x") << n;
  current_display = DISPLAY_POSITION;
  pass();
  EXPECT_EQ(line(1), "               ");
  EXPECT_EQ(line(2), "TC MANUAL");
  EXPECT_EQ(line(3), "CRSL CW  ");
  EXPECT_EQ(line(4), "CAGE OPEN");
  // Not more often than every 9 ticks.
  set_status_box_line("x", 2);
  update_tc_manual_status();
  EXPECT_EQ(line(2), "x");
  d.set_input(IN_CAGE_OPEN, 0);

  // Action 3: a pocket on its way refuses, a parked fault allows.
  tc_target_pocket = 5;
  EXPECT_EQ(side_mount_action_allowed(3), 0);
  tc_target_pocket = -ALARM_CAROUSEL_POSITION_TIMEOUT;
  EXPECT_EQ(side_mount_action_allowed(3), 1);
  tc_target_pocket = 0;
  shuttle_transfer_active = 1;
  EXPECT_EQ(side_mount_action_allowed(9), 1);
  EXPECT_EQ(side_mount_action_allowed(0), 0);
  shuttle_transfer_active = 0;
  EXPECT_EQ(side_mount_action_allowed(9), 0);
  EXPECT_EQ(side_mount_action_allowed(0), 1);
  EXPECT_EQ(side_mount_action_allowed(10), 0);
}

TEST_F(SideMountDriver, CommandsWaitWhileTheCageIsOpen) {
  changer_driver d;
  healthy_side_mount(d, 6);
  d.set_param(315, CS4_TOOL_CAGE_DOOR);
  d.set_input(IN_CAGE_OPEN, 1);
  EXPECT_EQ(run_side_mount_command(SMTC_WAIT_AIR), 0);
  EXPECT_EQ(tc_command, 0);
  EXPECT_EQ(tc_deferred_command, SMTC_WAIT_AIR);
  EXPECT_EQ(run_side_mount_command(-1), 0);
  d.set_input(IN_CAGE_OPEN, 0);
  EXPECT_EQ(run_side_mount_command(-1), 0);  // the hold ends
  int16_t result = 0;
  for (int i = 0; i < 20 && result == 0; ++i) result = run_side_mount_command(-1);
  EXPECT_EQ(result, 1);  // the kept 1005 ran
}

}  // namespace
