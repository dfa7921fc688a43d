// The turret's control side: the servo index sequence's way round and
// station moves, the motor turrets' blocks, gang tooling and the tool post,
// index on the fly, the checks by turret type, the device hand-off in queue
// order through the executor, the T-block finish with the emulated
// controller's answer, and the remote tool release.
#include <algorithm>
#include <vector>

#include "../interpreter/interpreter_support.h"
#include "../support/lathe_device_driver.h"

#include "emulator/hw_emulation.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/io_numbers.h"
#include "executive/mode_words.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/turret.h"
#include "offsets/tool_life.h"
#include "diagnostics/online_monitor.h"
#include "interpreter/graphics_view.h"
#include "screen/lang_texts.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "screen/status_bar.h"

namespace {

struct LatheTurret : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 12);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    set_parameter_by_number(209, 0);
    set_parameter_by_number(PAR_TURRET_START_DELAY, 0);
    set_parameter_by_number(PAR_TURRET_STOP_DELAY, 0);
    set_setting(LSETTING_TOOL_CHANGE_METHOD, 0);
    turret_direction_mode = 0;
    tool_in_spindle.store(0);
  }
  static int16_t queued() { return motion_queue_write_index.load(); }
  static const motion_block_rec& block(int16_t i) { return motion_queue[i]; }
  // The turret device codes queued, in order.
  static std::vector<int32_t> device_codes() {
    std::vector<int32_t> codes;
    for (int16_t i = 0; i < queued(); ++i)
      if (block(i).letter == 'T' && block(i).value == TURRET_DEVICE_WORD) codes.push_back(block(i).radius);
    return codes;
  }
  // The axis-3 shift of the first offset block (device 172), or 0 with found false.
  static int32_t axis_shift(bool& found) {
    found = false;
    for (int16_t i = 0; i < queued(); ++i)
      if (block(i).letter == 'T' && block(i).value == 172 && block(i).radius == TURRET_AXIS) {
        found = true;
        return block(i).length_2;
      }
    return 0;
  }
  static int16_t first_turret_move() {
    for (int16_t i = 0; i < queued(); ++i)
      if (block(i).letter == 0 && block(i).kind[TURRET_AXIS] == 2) return i;
    return -1;
  }
  static int16_t index_of_shift() {
    for (int16_t i = 0; i < queued(); ++i)
      if (block(i).letter == 'T' && block(i).value == 172) return i;
    return -1;
  }
};

// --- the servo turret ---

TEST_F(LatheTurret, ServoWayRoundAndStationMoves) {
  struct row {
    int16_t from, tool, mode;
    bool cw;
    int32_t shift_units;  // 0: no offset block
    int32_t target;
  };
  const row rows[] = {
      {2, 9, 0, false, 12000, 8000},    // 7 apart is more than half of 12: one turn forward first
      {2, 8, 0, false, 0, 7000},        // 6 apart is not
      {9, 2, 0, false, -12000, 1000},   // the other way round
      {5, 2, 17, false, -12000, 1000},  // M17 forward only
      {2, 5, 18, false, 12000, 4000},   // M18 reverse only
      {2, 5, 17, false, 0, 4000},
      {5, 2, 18, false, 0, 1000},
      {2, 9, 0, true, -12000, -8000},   // T.C. FWD CW negates shift and station
      {2, 0, 0, false, 0, 0},           // tool 0 goes to station 1
      {2, 13, 0, false, 0, 0},          // above NUMBER OF TOOLS: station 1
  };
  for (const row& c : rows) {
    reset_motion_queue();
    current_tool = c.from;
    turret_direction_mode = c.mode;
    set_parameter_by_number(209, c.cw ? LCS2_TC_FWD_CW : 0);
    rotate_turret(c.tool, 0);
    bool shifted = false;
    const int32_t shift = axis_shift(shifted);
    EXPECT_EQ(shifted, c.shift_units != 0) << c.from << " to " << c.tool;
    if (c.shift_units != 0) {
      EXPECT_EQ(shift, units_to_counts(c.shift_units, TURRET_AXIS)) << c.from << " to " << c.tool;
      EXPECT_LT(index_of_shift(), first_turret_move());
    }
    const int16_t move = first_turret_move();
    ASSERT_GE(move, 0);
    EXPECT_EQ(block(move).target[TURRET_AXIS], c.target) << c.from << " to " << c.tool;
    EXPECT_EQ(device_codes(), (std::vector<int32_t>{1002, 1003, 1004, 1005}));
  }
}

TEST_F(LatheTurret, ServoSequenceOrderWithTheToolBlockBeforeTheClamp) {
  set_parameter_by_number(PAR_TURRET_START_DELAY, 100);
  set_parameter_by_number(PAR_TURRET_STOP_DELAY, 200);
  current_tool = 1;
  rotate_turret(3, 1);
  // unclamp, wait, home of axis 3, move, dwell 100, T3, clamp, wait, dwell 200
  ASSERT_EQ(queued(), 9);
  EXPECT_EQ(block(0).radius, 1002);
  EXPECT_EQ(block(1).radius, 1003);
  EXPECT_EQ(block(2).letter, 'H');
  EXPECT_EQ(block(2).value, 8);
  EXPECT_EQ(block(3).target[TURRET_AXIS], 2000);
  EXPECT_EQ(block(4).letter, 'P');
  EXPECT_EQ(block(4).value, 100);
  EXPECT_EQ(block(5).letter, 'T');
  EXPECT_EQ(block(5).value, 3);
  EXPECT_EQ(block(6).radius, 1004);
  EXPECT_NE(block(6).marks & DEVICE_MIRROR_CLAMP_BIT, 0);
  EXPECT_EQ(block(7).radius, 1005);
  EXPECT_EQ(block(8).value, 200);
}

TEST_F(LatheTurret, DisabledChangerQueuesNothingAndRefusesOnlyAnEnabledServoAxis) {
  set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_DISABLE_TOOL_CHANGER);
  rotate_turret(3, 0);
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(check_turret_can_change(), 0);  // axis 3 enabled: alarm block 360
  ASSERT_EQ(queued(), 1);
  EXPECT_EQ(block(0).code, -ALARM_TOOL_CHANGER_DISABLED);
  set_parameter_by_number(43, SW_DISABLED);
  EXPECT_EQ(check_turret_can_change(), 1);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  set_parameter_by_number(43, 0);
  EXPECT_EQ(check_turret_can_change(), 1);
}

// --- motor turrets, gang tooling and the tool post ---

TEST_F(LatheTurret, MotorTurretCurrentStationQueuesNothingUnlessHomedFirst) {
  for (int16_t type : {2, 3}) {
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, type);
    const int32_t base = type == 2 ? 2000 : 3000;
    reset_motion_queue();
    tool_in_spindle.store(4);
    rotate_turret(4, 0);
    EXPECT_EQ(queued(), 0) << "type " << type;
    rotate_turret(4, 1);  // after a zero return the station is forgotten
    EXPECT_EQ(tool_in_spindle.load(), 0);
    EXPECT_EQ(device_codes(), (std::vector<int32_t>{base + 12, base + 13, base + 11, base + 14, base + 15, base + 10}))
        << "type " << type;
    EXPECT_EQ(block(2).length_2, 4);  // the rotation's tool
  }
}

TEST_F(LatheTurret, GangToolingAndToolPostTakeFiftyToolsAndQueueOneCode) {
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 8);
  for (int16_t type : {2, 3})
    for (int32_t method : {1, 2}) {
      set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, type);
      set_setting(LSETTING_TOOL_CHANGE_METHOD, method);
      EXPECT_EQ(check_turret_tool_number(50), 50);
      EXPECT_EQ(check_turret_tool_number(51), -1);
      reset_motion_queue();
      tool_in_spindle.store(1);
      rotate_turret(30, 0);
      const int32_t code = method == 1 ? 20 : 30;
      EXPECT_EQ(device_codes(), (std::vector<int32_t>{code, type * 1000 + 10})) << type << "/" << method;
      EXPECT_EQ(block(0).length_2, 30);
    }
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 1);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);  // a servo turret keeps NUMBER OF TOOLS
  EXPECT_EQ(check_turret_tool_number(9), -1);
  EXPECT_EQ(check_turret_tool_number(0), 0);
}

TEST_F(LatheTurret, IndexOnTheFlyMovesOnlyTheAxesGiven) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  block_axis_mask |= gcode_present_bit;
  modal_codes[GROUP_NONMODAL] = 200;
  block_word_counts[letter_slot('W')] = 1;
  block_word_values[letter_slot('W')] = 5000;
  rotate_turret(3, 1);
  // unclamp, retract (Z only), wait unclamped, ...
  ASSERT_GE(queued(), 3);
  EXPECT_EQ(block(1).letter, 0);
  EXPECT_EQ(block(1).kind[AXIS_Z], 2);
  EXPECT_EQ(block(1).kind[AXIS_X], 0);
  EXPECT_EQ(block(1).target[AXIS_Z], 5000);
  // Without U and W no retract move; without G200 neither move.
  for (bool g200 : {true, false}) {
    reset_motion_queue();
    block_word_counts[letter_slot('W')] = 0;
    modal_codes[GROUP_NONMODAL] = g200 ? 200 : 0;
    rotate_turret(3, 1);
    EXPECT_EQ(block(1).radius, 2013) << g200;
  }
  modal_codes[GROUP_NONMODAL] = 0;
}

// --- checks ---

TEST_F(LatheTurret, ClampCheckByType) {
  lathe_device_driver d;
  struct row {
    int16_t type;
    std::vector<std::pair<int16_t, int16_t>> inputs;
    int16_t result;
    bool alarm;
  };
  const std::vector<row> rows = {
      {0, {{1, 0}, {2, 1}}, 0, false},  {1, {{1, 1}, {2, 1}}, -1, true}, {1, {{1, 0}, {2, 0}}, -1, true},
      {4, {{1, 1}, {2, 0}}, 0, false},  {5, {{1, 0}, {2, 1}}, -1, false},
      {2, {{2, 0}, {3, 0}}, 0, false},  {2, {{2, 1}, {3, 0}}, -1, true},
      {3, {{1, 1}, {49, 0}}, 0, false}, {3, {{1, 0}, {49, 0}}, -1, true}, {3, {{1, 1}, {49, 1}}, -1, true},
  };
  for (const row& c : rows) {
    alarm_count = 0;
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    for (auto [n, v] : c.inputs) d.set_input(n, v);
    EXPECT_EQ(check_turret_clamped(), c.result) << "type " << c.type;
    EXPECT_EQ(alarm_posted(ALARM_SHUTTLE_FAULT), c.alarm) << "type " << c.type;
  }
}

// The position checks: Z away from 0 and from the tool-change offset with the
// turret unlocked refuses; type 4 looks at Z alone; the motor turrets' own
// forms (nothing calls them) follow their inputs and setting 113.
TEST_F(LatheTurret, PositionChecks) {
  lathe_device_driver d;
  set_parameter_by_number(PAR_Z_TOOL_CHANGE_OFFSET, 4000);
  struct row {
    int16_t type;
    int32_t z;
    std::vector<std::pair<int16_t, int16_t>> inputs;
    int16_t (*check)();
    int16_t result;
  };
  const std::vector<row> rows = {
      {1, 100, {{1, 1}, {2, 0}}, check_turret_position, 0},  {1, 4000, {{1, 1}, {2, 0}}, check_turret_position, 1},
      {1, 100, {{1, 0}, {2, 1}}, check_turret_position, 1},  {4, 100, {}, check_turret_position, 0},
      {4, 0, {}, check_turret_position, 1},                  {2, 100, {{2, 0}, {3, 0}}, check_turret_position, 1},
      {2, 100, {{2, 1}, {3, 0}}, check_motor_turret_2_position, 0}, {2, 0, {{2, 1}}, check_motor_turret_2_position, 1},
      {3, 100, {}, check_motor_turret_3_position, 0},        {3, 4000, {}, check_motor_turret_3_position, 1},
  };
  for (const row& c : rows) {
    alarm_count = 0;
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    d.set_axis_position(AXIS_Z, c.z);
    for (auto [n, v] : c.inputs) d.set_input(n, v);
    EXPECT_EQ(c.check(), c.result) << "type " << c.type << " z " << c.z;
    EXPECT_EQ(alarm_posted(ALARM_SHUTTLE_FAULT), c.result == 0) << "type " << c.type;
  }
}

TEST_F(LatheTurret, ReclampQueuesUnclampAndClampOnlyWhenUnlocked) {
  lathe_device_driver d;
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 1);
  d.set_inputs({{1, 0}, {2, 1}});
  reclamp_turret();
  EXPECT_EQ(queued(), 0);
  d.set_input(2, 0);
  reclamp_turret();
  EXPECT_EQ(device_codes(), (std::vector<int32_t>{1002, 1003, 1004, 1005}));
  // The second entry re-clamps without looking at the inputs.
  d.set_input(2, 1);
  reclamp_servo_turret();
  EXPECT_EQ(device_codes(), (std::vector<int32_t>{1002, 1003, 1004, 1005}));
  EXPECT_EQ(get_turret_axis(), TURRET_AXIS);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 3);
  EXPECT_EQ(get_turret_axis(), TURRET_NO_AXIS);
}

// HOME G28 and the second-home key seat a turret found unlocked again before
// anything homes; the second-home key moves nothing (alarm 125) while the
// turret is unlocked with Z away from its change position, HOME G28 nothing
// while an unlocked turret holds another tool than the one last indexed to.
TEST_F(LatheTurret, HomeKeysSeatAnUnlockedTurretFirst) {
  lathe_device_driver d;
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 1);
  set_parameter_by_number(PAR_Z_TOOL_CHANGE_OFFSET, 4000);
  for (auto& z : axis_zeroed) z.store(-1);
  operating_mode = MODE_JOG;
  struct row {
    bool second_home;
    int16_t unlocked_input;  // input 2 (locked) reads 1 - this
    int32_t z;
    std::vector<int32_t> codes;
    bool refused;
    bool mid_index = false;  // the turret holds another tool than the one last indexed to
  };
  const std::vector<row> rows = {
      {false, 0, 100, {}, false},
      {false, 1, 100, {1002, 1003, 1004, 1005}, false},
      {false, 0, 100, {}, false, true},
      {false, 1, 100, {}, true, true},
      {true, 0, 100, {}, false},
      {true, 1, 4000, {1002, 1003, 1004, 1005}, false},
      {true, 1, 100, {}, true},
  };
  for (const row& c : rows) {
    alarm_count = 0;
    reset_program_execution();
    d.set_inputs({{1, 0}, {2, int16_t(1 - c.unlocked_input)}});
    d.set_axis_position(AXIS_Z, c.z);
    tool_in_spindle.store(3);
    current_tool = c.mid_index ? 4 : 3;
    const int16_t before = queued();
    if (c.second_home) {
      go_to_second_home();
    } else {
      clear_input_line();
      input_line[0] = 'X';
      input_line_length = 1;
      home_g28_key();
    }
    const std::string what = std::string(c.second_home ? "second home" : "G28") + (c.unlocked_input ? " unlocked" : "") +
                             (c.mid_index ? " mid-index" : "");
    EXPECT_EQ(device_codes(), c.codes) << what;
    EXPECT_EQ(alarm_posted(ALARM_SHUTTLE_FAULT), c.refused) << what;
    if (c.refused) {
      EXPECT_EQ(queued(), before) << "nothing moves";
    } else {
      EXPECT_GT(queued(), int16_t(c.codes.size())) << what << ": the home moves follow";
    }
  }
}

TEST_F(LatheTurret, AfterAZeroReturnToolZeroTakesSetting81ThenOne) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  for (auto [setting, want] : {std::pair{0, 1}, std::pair{5, 5}}) {
    reset_motion_queue();
    set_setting(SETTING_TOOL_AT_POWER_UP, setting);
    tool_in_spindle.store(int16_t(want));
    home_turret_after_zero_return(0);
    ASSERT_GE(queued(), 3);
    EXPECT_EQ(block(2).radius, 2011);
    EXPECT_EQ(block(2).length_2, want);
  }
  // A servo turret with NO ZERO/HOME on its axis does not index.
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
  set_axis_parameter(KIND_SPARE_2, TURRET_AXIS, LSW2_NO_ZERO_HOME);
  reset_motion_queue();
  home_turret_after_zero_return(3);
  EXPECT_EQ(queued(), 0);
  set_axis_parameter(KIND_SPARE_2, TURRET_AXIS, 0);
}


// --- the hand-off through the executor ---

// Walks the queue as the executor does: each 'T' block at the read index goes
// to execute_device_block; a command it posts is noted and completed.
struct posted {
  int16_t command;
  int32_t code, tool;
  bool operator==(const posted&) const = default;
};
std::vector<posted> run_device_blocks() {
  std::vector<posted> out;
  const int16_t n = motion_queue_write_index.load();
  for (int16_t i = 0; i < n; ++i) {
    const motion_block_rec& r = motion_queue[i];
    if (r.letter != 'T') continue;
    motion_queue_read_index.store(i);
    controller_mailbox.pending.store(0);
    execute_device_block(r.value, r.length_2);
    if (controller_mailbox.pending.load() != 0)
      out.push_back({controller_mailbox.command, controller_mailbox.param[6], controller_mailbox.tool});
  }
  controller_mailbox.pending.store(0);
  return out;
}

TEST_F(LatheTurret, DeviceBlocksPostInQueueOrderAndTheFinishIsNotSent) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  tool_in_spindle.store(1);
  block_word_counts[letter_slot('T')] = 1;
  block_word_values[letter_slot('T')] = 505;
  rotate_turret(5, 0);
  EXPECT_EQ(run_device_blocks(), (std::vector<posted>{{50, 2012, 0}, {50, 2013, 0}, {50, 2011, 5}, {50, 2014, 0},
                                                      {50, 2015, 0}}));
  EXPECT_EQ(turret_device_command.code, 2015);
  // Gang tooling posts command 49; the type-3 finish is not sent either.
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 3);
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 1);
  reset_motion_queue();
  rotate_turret(7, 0);
  EXPECT_EQ(run_device_blocks(), (std::vector<posted>{{49, 20, 7}}));
  EXPECT_EQ(turret_device_command.argument, 7);
  // Codes no handler accepts are not posted: 1999 and 2999 go to the motor
  // handlers and are refused there, as is anything from 3999 on.
  for (int32_t code : {1999, 2999, 3999, 1001, 21})
    EXPECT_EQ(post_turret_device_command(code), 0) << code;
}

TEST_F(LatheTurret, ServoTBlockSelectsItsToolThroughTheEmulatedController) {
  current_tool = 1;
  rotate_turret(3, 0);
  machine_status_bits = STATUS_TOOL_NOT_SELECTED;
  const std::vector<posted> got = run_device_blocks();
  EXPECT_EQ(machine_status_bits, 0);  // cleared as the select-tool command goes out
  ASSERT_EQ(got.size(), 5u);  // 1002, 1003, 1010 of the T block, 1004, 1005
  EXPECT_EQ(got[2], (posted{50, 1010, 0}));
  EXPECT_EQ(turret_selected_tool, 3);
  EXPECT_EQ(tool_in_spindle.load(), 0);  // nothing completes the command yet
  complete_turret_command(50, 1010, 0);
  EXPECT_EQ(tool_in_spindle.load(), 3);
  // 0 makes tool 1 current; a number above the stations changes nothing.
  turret_selected_tool = 0;
  complete_turret_command(50, 1010, 0);
  EXPECT_EQ(tool_in_spindle.load(), 1);
  turret_selected_tool = 13;
  complete_turret_command(50, 1010, 0);
  EXPECT_EQ(tool_in_spindle.load(), 1);
  // A T block of a number the turret does not have finishes nothing.
  turret_selected_tool = 0;
  finish_turret_t_block(13);
  EXPECT_EQ(turret_selected_tool, 0);
}

TEST_F(LatheTurret, EmulatedRotationsAndGangToolsLeaveTheirToolAndCountAUse) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  struct row {
    int16_t command;
    int32_t code, tool;
    int16_t current;
  };
  const row rows[] = {{50, 2011, 5, 5}, {50, 3011, 303, 3}, {50, 2011, 0, 12}, {50, 2011, 14, 1},
                      {49, 20, 40, 40}, {49, 30, 2, 2},     {50, 2013, 4, 2}};
  for (const row& c : rows) {
    complete_turret_command(c.command, c.code, c.tool);
    EXPECT_EQ(tool_in_spindle.load(), c.current) << c.code << " " << c.tool;
  }
}

// A rotation and a gang or tool-post change count a use of the tool they
// leave as the command goes out (the sequence's first step); a tool outside
// the table counts nothing.
TEST_F(LatheTurret, PostedChangesCountAUseOfTheToolTheyLeave) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  std::fill(tool_usage_counts, tool_usage_counts + 200, int16_t(0));
  struct row {
    int32_t method;
    int16_t leaving;
    int16_t counted;  // uses of the leaving tool afterwards (-1: none counted anywhere)
  };
  for (const row& c : {row{0, 2, 1}, row{1, 5, 1}, row{2, 7, 1}, row{0, 0, -1}}) {
    set_setting(LSETTING_TOOL_CHANGE_METHOD, c.method);
    reset_motion_queue();
    tool_in_spindle.store(c.leaving);
    rotate_turret(9, 0);
    run_device_blocks();
    if (c.counted < 0) {
      int32_t total = 0;
      for (int i = 0; i < 200; ++i) total += tool_usage_counts[i];
      EXPECT_EQ(total, 3) << "only the three changes before counted";
    } else {
      EXPECT_EQ(tool_usage_counts[c.leaving - 1], c.counted) << c.method;
    }
  }
  turret_change_display_flags = 1;
  set_setting(LSETTING_TOOL_CHANGE_METHOD, 1);
  reset_motion_queue();
  tool_in_spindle.store(3);
  rotate_turret(4, 0);
  turret_change_display_flags = 1;
  run_device_blocks();
  EXPECT_EQ(turret_change_display_flags, 0);
}

// --- the remote tool release ---

TEST_F(LatheTurret, RemoteReleaseEndsWithInput16OrHoldsUntilReset) {
  lathe_device_driver d;
  tool_release_state = 1;
  d.tick(run_remote_tool_release, 1);
  EXPECT_EQ(tool_release_state, 4);
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 1);
  EXPECT_EQ(d.hook_pass(LOUTPUT_RELAY_M51, 1), 1);
  d.tick(run_remote_tool_release, 10);
  d.set_input_bank2(LINPUT2_TOOL_RELEASED, 1);
  d.tick(run_remote_tool_release, 1);
  EXPECT_EQ(tool_release_state, 0);
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 0);
  EXPECT_EQ(d.hook_pass(LOUTPUT_RELAY_M51, 0), 12);
  // Without input 16 within 25 ticks the output stays on, also after it comes late ...
  d.set_input_bank2(LINPUT2_TOOL_RELEASED, 0);
  tool_release_state = 1;
  d.tick(run_remote_tool_release, 40);
  d.set_input_bank2(LINPUT2_TOOL_RELEASED, 1);
  d.tick(run_remote_tool_release, 5);
  EXPECT_EQ(tool_release_state, 4);
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 1);
  // ... until RESET (or E-STOP, which resets program execution the same way).
  reset_program_execution();
  EXPECT_EQ(tool_release_state, 0);
  EXPECT_EQ(read_output(LOUTPUT_RELAY_M51), 0);
}

TEST_F(LatheTurret, ReleaseDeadlineHoldsAcrossTheTickWrap) {
  lathe_device_driver d;
  tick_count.store(INT32_MAX - 5);
  tool_release_state = 1;
  d.tick(run_remote_tool_release, 10);  // the tick wraps; 10 ticks are still inside the 25
  d.set_input_bank2(LINPUT2_TOOL_RELEASED, 1);
  d.tick(run_remote_tool_release, 1);
  EXPECT_EQ(tool_release_state, 0);
  tick_count.store(0);
}

// --- running-block and debug texts ---

TEST_F(LatheTurret, RunningBlockTextsOfTheMotorTurret) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 3);
  tool_in_spindle.store(1);
  rotate_turret(4, 0);
  struct row {
    int16_t slot;
    const char* text;
  };
  const row rows[] = {{0, "Unclamp Turret"}, {1, "Turret unclmped"}, {2, "Turret Rotating"},
                      {3, "Clamp Turret   "}, {4, "Turret clamped "}, {5, nullptr}};
  for (const row& c : rows) {
    motion_queue_read_index.store(c.slot);
    machine_status_bits = STATUS_TURRET_UNCLAMPED;
    turret_change_display_flags = 1;
    show_turret_block_text(motion_queue[c.slot].radius);
    // The finish shows FIND TOOL and the tool the block turns to.
    const std::string want = c.text ? c.text : std::string(get_setup_page_text(0)) + " 4";
    EXPECT_EQ(std::string(message_line_text), want) << c.slot;
    const bool clears = c.slot == 1 || c.slot == 4;
    EXPECT_EQ(machine_status_bits, clears ? 0 : STATUS_TURRET_UNCLAMPED) << c.slot;
    EXPECT_EQ(turret_change_display_flags, clears ? 0 : 1) << c.slot;
  }
  EXPECT_EQ(simulated_tool, 4);
  // Only the block at the read index shows its text.
  show_message("", 0);
  motion_queue_read_index.store(0);
  show_turret_block_text(3011);
  EXPECT_STREQ(message_line_text, "");
}

TEST_F(LatheTurret, DebugStepTextsShowAChangedStatusOnce) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  motor_turret_status = 6;
  show_turret_step_texts();
  EXPECT_STREQ(message_line_text, "");  // only in the hidden debug display mode
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  lathe_device_driver d;  // nothing calls it in the control: the driver runs it once per pass
  d.tick(show_turret_step_texts, 1);
  EXPECT_STREQ(message_line_text, "Turret rotating ");
  show_message("", 0);
  d.tick(show_turret_step_texts, 3);
  EXPECT_STREQ(message_line_text, "");
  motor_turret_status = 10;
  d.tick(show_turret_step_texts, 1);
  EXPECT_STREQ(message_line_text, "                ");
  debug_display_mode = 0;
}

}  // namespace
