// The tool changer's blocks: the records each changer type's sequence queues
// (golden lists written from the sequences as the machine carries them out),
// the run-time device blocks and what they post, the 't' word, and the manual
// tool change prompt of type 9.
#include "../interpreter/moves_support.h"

#include <algorithm>
#include <sstream>

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/keypad_link.h"
#include "executive/cycle_state.h"
#include "executive/fault_alarm.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/home_actions.h"
#include "executive/spindle.h"
#include "executive/travel_limits.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

namespace {

// One record as a short text: "D10152/1500" a device step and its argument,
// "T165+32" / "T165-65499" a controller-flag block (set / clear with its mask),
// "T168" other run-time codes, "t5" the tool word, "M5=4" an output block,
// "STOP6" the stop after a change, "P200" a dwell, "Z100" a Z move,
// "X-10000 Z0!" a rapid machine move (! marks the exact-stop flag), "F..." a
// feed move, "B..." an axis block of the carousel.
std::string describe(const motion_block_rec& r) {
  std::ostringstream s;
  if (r.letter == 'T' && r.value == DEVICE_COMMAND_180) {
    motion_block_rec c = r;
    s << 'D' << block_parameter_a(c);
    if (block_parameter_b(c) != 0) s << '/' << block_parameter_b(c);
    if (r.marks & MARK_NO_FEED_HOLD) s << '#';
  } else if (r.letter == 'T' && r.value == DEVICE_CONTROLLER_FLAGS) {
    s << "T165" << (r.kind[0] != 0 ? '+' : '-') << uint16_t(r.kind[1]);
  } else if (r.letter == 'T') {
    s << 'T' << r.value;
  } else if (r.letter == 't') {
    s << 't' << r.value;
  } else if (r.letter == 'M' && r.code == 32) {
    s << "STOP" << r.length_2;
  } else if (r.letter == 'M' && r.code == INTERNAL_WORD_CODE) {
    s << 'M' << r.value / 256 << '=' << r.value % 256;
  } else if (r.letter == 'M') {
    s << 'M' << r.code << ':' << r.value;
  } else if (r.letter == 'P') {
    s << 'P' << r.value;
  } else if (r.letter == 'B') {
    s << 'B' << r.value << '@' << r.target[AXIS_A];
  } else if (r.letter == 0 && (r.code == 0 || r.code == 1)) {
    static const char names[] = "XYZAB";
    bool z_only = r.code == 0 && r.kind[AXIS_Z] == 2;
    for (int a = 0; a < 5; ++a)
      if (a != AXIS_Z && r.kind[a] != 0) z_only = false;
    if (z_only && !(r.marks & MARK_MACHINE_MOVE)) {
      s << 'Z' << r.target[AXIS_Z];
    } else {
      s << (r.code == 1 ? "F" : "");
      bool first = true;
      for (int a = 0; a < 5; ++a) {
        if (r.kind[a] == 0) continue;
        s << (first ? "" : " ") << names[a] << r.target[a];
        first = false;
      }
      if (r.marks & MARK_MACHINE_MOVE) s << '!';
    }
  } else {
    s << '?' << char(r.letter) << r.code << ':' << r.value;
  }
  return s.str();
}

struct ToolChangeBlocks : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    install_english();
    reset_tool_changer_block_words();
    reset_manual_tool_prompt_words();
    tc_phase = 0;
    manual_action_active = 0;
    commanded_tool = 0;
    tool_in_spindle.store(1);
    current_display = DISPLAY_PROGRAM;
    run_state = 0;
    cycle_running = 0;
    restart_scan_flag = 0;
    pending_fault_alarm.store(0);
    controller_mailbox.pending.store(0);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    set_parameter_by_number(PAR_SPINDLE_ORIENT_OFFSET, 1500);
    // Tool-change positions in counts (8 counts per 0.0001 in): X -1.0, Y -0.5, Z +0.4 in.
    set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_X, -80000);
    set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_Y, -40000);
    set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_Z, 32000);
    set_parameter_by_number(PAR_DRAW_BAR_OFFSET, 800);  // 0.01 in
    saved_b_switches = axis_switches(AXIS_B);
  }
  void TearDown() override { set_axis_parameter(KIND_SWITCHES, AXIS_B, saved_b_switches); }
  int32_t saved_b_switches = 0;

  static std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      out.push_back(describe(motion_queue[s]));
    return out;
  }

  static void zero_axis_tc(int16_t axis) { set_axis_parameter(KIND_SPARE_2, axis, SW2_ZERO_AXIS_TC); }

  // Puts the record at the read index as the executor would meet it.
  static motion_block_rec& at_read_index() {
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    return r;
  }
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

// --- golden block lists of the sequences by type ---

TEST_F(ToolChangeBlocks, VerticalCarouselWithAndWithoutHighZ) {
  struct row {
    bool high_z;
    int32_t z_target;
    const char* blocks;
  };
  const row rows[] = {
      // Orient, X and Z to the change position, the change flag, shuttle in,
      // unclamp (Z up the draw-bar stroke), Z to the change height, the tool,
      // Z to the stroke, clamp (Z back), count, shuttle out, Z back, end flags.
      {false, 1200,
       "D10152/1500, X-10000 Z0!, T165+32, D10150, Z0, Z0, D10156, Z100, Z4000, t5, Z100, Z100, Z100, "
       "D10155, Z0, D10172, D10151, Z0, T165-65499, T169"},
      // HIGH Z: Z stays at its height while X moves, and goes to 0 only after the orientation.
      {true, 1200,
       "D10152/1500, Z1200!, X-10000 Z1200!, Z0!, T165+32, D10150, Z0, Z0, D10156, Z100, Z4000, t5, Z100, "
       "Z100, Z100, D10155, Z0, D10172, D10151, Z0, T165-65499, T169"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.high_z);
    reset_motion_queue();
    set_parameter_by_number(710, 1);
    set_parameter_by_number(315, c.high_z ? CS4_G28_TOOL_CHANGE_HEIGHT : 0);
    zero_axis_tc(AXIS_X);
    axis_targets[AXIS_Z] = c.z_target;
    change_tool_vertical_carousel(5);
    EXPECT_EQ(joined(queued()), c.blocks);
    EXPECT_EQ(commanded_tool, 5);
  }
}

TEST_F(ToolChangeBlocks, HorizontalCarouselWithoutAirDoorFeedsThroughTheDrawBarStroke) {
  set_parameter_by_number(PAR_DRAW_BAR_Z_VEL_UNCL, 100);
  for (int16_t type : {2, 3, 4}) {
    SCOPED_TRACE(type);
    reset_motion_queue();
    set_parameter_by_number(710, type);
    commanded_tool = 2;
    change_tool_horizontal_carousel(7);
    std::vector<std::string> got = queued();
    // The carousel preparation comes first (orient, Z home, carousel to the old
    // tool's pocket); from Y's move to 0 on the change is this changer's own.
    auto from = std::find(got.begin(), got.end(), "Y0!");
    ASSERT_NE(from, got.end()) << joined(got);
    // The carousel's own move (a B move on type 3, a carousel block on type 2)
    // turns it only after Y has reached the changer; it is left out below.
    std::vector<std::string> own;
    for (auto b = from; b != got.end(); ++b)
      if ((*b)[0] != 'B') own.push_back(*b);
    // Y to 0, feed through the draw-bar stroke, Y to the changer; unclamp, Z
    // back, shuttle in, dwell; the tool; shuttle out, clamp, count, Z back; Y
    // out of the changer the same way back.
    EXPECT_EQ(joined(own),
              "Y0!, FY100, Y-5000!, Z0, Z0, D10156, Z100, Z100, D10150, P200, t7, D10151, Z100, Z100, D10155, "
              "Z0, D10172, Z0, Y100!, FY0");
    if (type == 3) {
      auto turn = std::find_if(from, got.end(), [](const std::string& b) { return b[0] == 'B'; });
      EXPECT_EQ(turn - from, std::find(from, got.end(), "t7") - from - 1) << "the carousel turns just before the tool word";
    }
    EXPECT_EQ(commanded_tool, 7);
  }
}

// The carousel of a type-3 changer steps on B from the pocket it stands at:
// after a change to T3 it stands at pocket 3, so T5 turns it two pockets on
// (the way back to the old tool's pocket is no move).
TEST_F(ToolChangeBlocks, HorizontalCarouselStepsFromThePocketItStandsAt) {
  const int16_t saved = carousel_pocket;
  const int32_t saved_angle = pocket_angle;
  pocket_angle = 18000;
  set_parameter_by_number(710, 3);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, saved_b_switches & ~0x8);
  carousel_pocket = 0;
  const struct {
    int16_t tool;
    const char* turn;  // the carousel's B move (20 pockets, 18 degrees a pocket)
  } changes[] = {{3, "B54000"}, {5, "B36000"}, {4, "B-18000"}, {4, ""}};
  int16_t from = 0;
  for (const auto& c : changes) {
    SCOPED_TRACE(c.tool);
    reset_motion_queue();
    commanded_tool = from;
    change_tool_horizontal_carousel(c.tool);
    std::vector<std::string> turns;
    for (const std::string& b : queued())
      if (b[0] == 'B' && b != "B0") turns.push_back(b);
    EXPECT_EQ(joined(turns), c.turn);
    EXPECT_EQ(carousel_pocket, c.tool);
    from = c.tool;
  }
  carousel_pocket = saved;
  pocket_angle = saved_angle;
}

TEST_F(ToolChangeBlocks, SideMountWithXBeyondItsTravelReachesItOnlyWithTheLastMove) {
  set_parameter_by_number(710, 6);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_INVIS_AXIS);  // the servo arm's axis
  zero_axis_tc(AXIS_X);
  axis_minus_limit[AXIS_X] = -40000;  // the X change position (-80000) lies beyond
  axis_plus_limit[AXIS_X] = 0;
  axis_targets[AXIS_X] = -2000;
  axis_targets[AXIS_Y] = -300;
  axis_targets[AXIS_Z] = 0;
  change_tool_side_mount(5);
  EXPECT_EQ(joined(queued()), "T165+32, D1119, D10152/1500, X-5000 Z0!, X-10000 Z0!, "
            "D1090, D1005, D1180/181, Z0, Z0, D10156, Z100, D1005, D1180/183, Z100, Z100, D10155, Z0, D1170, D1173, D1180/182, T172, Z0, D1172, D1004/5, X-5000 Y-5000 Z0!, T165-65499, T169");
}

TEST_F(ToolChangeBlocks, ChangesThatQueueLittleOrNothing) {
  struct row {
    const char* what;
    int16_t type;
    int16_t display;
    int16_t chain_flags;
    int16_t tool;
    const char* blocks;
  };
  const row rows[] = {
      {"types 7/8 to the spindle tool: only the use is counted", 7, DISPLAY_PROGRAM, 0, 1, "D10172"},
      {"type 8 likewise", 8, DISPLAY_PROGRAM, 0, 1, "D10172"},
      {"a change flagged by the chain changer counts nothing", 8, DISPLAY_PROGRAM, 0x2, 1, ""},
      {"type 9 in GRAPHICS", 9, DISPLAY_GRAPHICS, 0, 5, ""},
      {"type 9: orientation, Z to the change height, the tool, the count", 9, DISPLAY_PROGRAM, 0, 5,
       "D10152/1500, Z4000!, t5, D10172"},
      {"side-mount in GRAPHICS: the tool word only", 6, DISPLAY_GRAPHICS, 0, 5, "t5"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    reset_motion_queue();
    set_parameter_by_number(710, c.type);
    current_display = c.display;
    chain_tc_state.tc_flags = c.chain_flags;
    switch (c.type) {
      case 6: change_tool_side_mount(c.tool); break;
      case 7: case 8: change_tool_by_pocket_steps(c.tool); break;
      default: change_tool_manual(c.tool); break;
    }
    EXPECT_EQ(joined(queued()), c.blocks);
  }
}

TEST_F(ToolChangeBlocks, PocketStepsWithoutASpindleToolOrPocketRaiseTheirAlarms) {
  set_parameter_by_number(710, 8);
  tool_in_spindle.store(0);
  change_tool_by_pocket_steps(4);
  EXPECT_EQ(alarm_list[0], ALARM_NO_TOOL_IN_SPINDLE);
  alarm_count = 0;
  alarm_list[0] = 0;
  tool_in_spindle.store(1);
  change_tool_by_pocket_steps(4);  // no pocket holds tool 4
  EXPECT_EQ(alarm_list[0], ALARM_POCKET_TOOL_TABLE_ERROR);
  EXPECT_EQ(joined(queued()), "");
}

TEST_F(ToolChangeBlocks, OrientKeyQueuesTheDriveOrientationOnlyWithTheVectorDrive) {
  for (bool vector : {false, true}) {
    reset_motion_queue();
    set_parameter_by_number(278, vector ? CS3_DIGITAL_SPINDLE_DRIVE : 0);
    queue_spindle_orient(1500, 0);
    queue_spindle_orient(1500, -1);
    EXPECT_EQ(joined(queued()), vector ? "D10152/1500, D10077/1500" : "D10152/1500");
  }
}

TEST_F(ToolChangeBlocks, StagedPairRunsPhasesOneTwoZero) {
  set_parameter_by_number(710, 6);
  set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_INVIS_AXIS);  // the servo arm's axis
  zero_axis_tc(AXIS_X);
  axis_minus_limit[AXIS_X] = -100000;
  tc_phase = 1;  // the staging has built the first change of the pair
  change_tool_side_mount(5);
  EXPECT_EQ(tc_phase, 2);
  EXPECT_EQ(joined(queued()), "T165+32, D1119, D10152/1500, X-10000 Z0!, X-10000 Z0!, "
            "D1090, D1005, D1180/181, Z0, Z0, D10156, Z100, D1005, D1180/183, Z100, Z100, D10155, Z0, D1170, D1173, D1180/182, T172, Z0, D1172, D1004/5");
  reset_motion_queue();
  change_tool_side_mount(9);  // the second change keeps the first one's position and flags
  EXPECT_EQ(tc_phase, 0);
  EXPECT_EQ(joined(queued()), "D1119, D10152/1500, D1090, D1005, D1180/181, Z0, Z0, D10156, Z100, D1005, D1180/183, Z100, Z100, D10155, Z0, D1170, D1173, D1180/182, T172, Z0, D1172, D1004/9, T165-65499, T169");
}

TEST_F(ToolChangeBlocks, UnclampNeverRaisesZAboveTheToolChangePosition) {
  struct row {
    int32_t z;       // Z target before
    int32_t raised;  // Z target after the stroke
  };
  for (const row& c : {row{0, 100}, row{-2500, -2400}, row{3950, 4000}, row{4000, 4000}}) {
    SCOPED_TRACE(c.z);
    reset_motion_queue();
    axis_targets[AXIS_Z] = c.z;
    queue_tool_unclamp_sequence();
    EXPECT_EQ(axis_targets[AXIS_Z], c.raised);
    const std::string z = "Z" + std::to_string(c.z), up = "Z" + std::to_string(c.raised);
    EXPECT_EQ(joined(queued()), z + ", " + z + ", D10156, " + up);
  }
  // The clamp goes down the stroke, with its dwell.
  reset_motion_queue();
  set_parameter_by_number(PAR_TOOL_CLAMP_DELAY, 300);
  axis_targets[AXIS_Z] = 100;
  queue_tool_clamp_sequence();
  EXPECT_EQ(joined(queued()), "Z100, Z100, D10155, P300, Z0");
}

// --- run time ---

TEST_F(ToolChangeBlocks, DeviceBlocksPostTheirCodesAsCommand180) {
  struct row {
    int32_t device;
    bool posted;
  };
  const row rows[] = {{10152, true}, {10077, true}, {10151, true}, {10164, true},
                      {10172, true}, {10165, false}, {10160, false}, {10168, false}};
  for (const row& c : rows) {
    SCOPED_TRACE(c.device);
    reset_motion_queue();
    controller_mailbox.pending.store(0);
    controller_mailbox.command = 0;
    last_device_code = 0;
    const int16_t slot = motion_queue_write_index.load();
    clear_motion_block(slot);
    motion_block_rec& r = motion_queue[slot];
    r.letter = 'T';
    r.code = INTERNAL_WORD_CODE;
    r.value = 180;
    block_parameter_a(r) = c.device;
    block_parameter_b(r) = 2500;
    commit_motion_block();
    EXPECT_EQ(execute_device_block(180), 0);
    EXPECT_EQ(controller_mailbox.pending.load(), c.posted ? 1 : 0);
    EXPECT_EQ(last_device_code, c.posted ? c.device : 0);
    if (c.posted) {
      EXPECT_EQ(controller_mailbox.command, controller_device_step);
      EXPECT_EQ(controller_mailbox.param[6], c.device);
      EXPECT_EQ(controller_mailbox.tool, 2500);
    }
  }
  EXPECT_EQ(pending_fault_alarm.load(), 0);
  EXPECT_EQ(post_device_command(10151), 1);  // not the block's code: nothing
}

TEST_F(ToolChangeBlocks, OrientationRecordsItsAngleAndTheRestartScanNeverPosts) {
  queue_spindle_orient(1500, 0);
  restart_scan_flag = -1;
  execute_device_block(180);
  EXPECT_EQ(controller_mailbox.command, controller_device_step);
  EXPECT_EQ(controller_mailbox.param[6], DEVICE_SPINDLE_ORIENT);
  EXPECT_EQ(controller_mailbox.tool, 1500);
  EXPECT_EQ(orient_angle, 1500);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
}

TEST_F(ToolChangeBlocks, UnknownRunTimeCodesLeave245) {
  for (int32_t code : {158, 164, 166, 167, 170, 171, 174, 179, 156, 181}) {
    SCOPED_TRACE(code);
    pending_fault_alarm.store(0);
    queue_tool_number_block(1);
    execute_device_block(code);
    EXPECT_EQ(pending_fault_alarm.load(), ALARM_UNKNOWN_RUN_CODE);
  }
  pending_fault_alarm.store(0);
  execute_device_block(168);
  EXPECT_EQ(attention_flag, -1);
  execute_device_block(169);
  EXPECT_EQ(attention_flag, 0);
  EXPECT_EQ(pending_fault_alarm.load(), 0);
}

TEST_F(ToolChangeBlocks, ControllerFlagBlocksSetAndClearBits) {
  const auto run_next = [](int16_t on, int16_t mask) {
    reset_motion_queue();
    queue_controller_flag_block(on, mask);
    execute_device_block(DEVICE_CONTROLLER_FLAGS);
  };
  run_next(1, 0x20);
  run_next(1, 0x04);
  EXPECT_EQ(controller_flag_word, 0x24);
  run_next(0, int16_t(0xFFDB));  // the end of a change clears both
  EXPECT_EQ(controller_flag_word, 0);
}

TEST_F(ToolChangeBlocks, ToolHoleCountAddsOneUse) {
  tool_in_spindle.store(3);
  const int16_t before = group_tool_use_counts[2];
  execute_device_block(DEVICE_TOOL_HOLE_COUNT);
  apply_pending_tool_holes();
  EXPECT_EQ(group_tool_use_counts[2], before + 1);
  current_display = DISPLAY_GRAPHICS;  // the simulation counts nothing
  execute_device_block(DEVICE_TOOL_HOLE_COUNT);
  apply_pending_tool_holes();
  EXPECT_EQ(group_tool_use_counts[2], before + 1);
}

TEST_F(ToolChangeBlocks, ToolWordPostsCommand4OrSetsTheToolAtOnce) {
  post_tool_change(7);
  EXPECT_EQ(controller_mailbox.command, controller_tool_change);
  EXPECT_EQ(controller_mailbox.tool, 7);
  EXPECT_EQ(controller_mailbox.pending.load(), 1);
  EXPECT_EQ(tool_in_spindle.load(), 1);  // the controller reports it when the change is done
  controller_mailbox.pending.store(0);
  controller_mailbox.command = 0;
  post_tool_change(21);  // beyond NUMBER OF TOOLS: nothing
  EXPECT_EQ(controller_mailbox.command, 0);
  restart_scan_flag = -1;
  post_tool_change(7);
  EXPECT_EQ(controller_mailbox.tool, 7);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  set_tool_in_spindle(9);
  EXPECT_EQ(tool_in_spindle.load(), 9);
  set_tool_in_spindle(0);
  EXPECT_EQ(tool_in_spindle.load(), 9);
}

// --- the manual tool change prompt ---

TEST_F(ToolChangeBlocks, SecondStartKeepsTheFirstPrompt) {
  set_parameter_by_number(710, 9);
  tool_in_spindle.store(5);
  EXPECT_EQ(manual_tool_change_prompt(1), -1);
  tool_in_spindle.store(6);
  EXPECT_EQ(manual_tool_change_prompt(2), 0);
  EXPECT_STREQ(manual_tool_change_prompt_state.text, "INSERT TOOL 5");
  EXPECT_EQ(manual_tool_change_prompt_state.kind, 1);
  // In GRAPHICS a tool key shows the simulated tool, a program stop its own text.
  manual_tool_change_prompt(0);
  current_display = DISPLAY_GRAPHICS;
  graphics_tool_number = 12;
  manual_tool_change_prompt(2);
  EXPECT_STREQ(manual_tool_change_prompt_state.text, "INSERT TOOL 12");
  manual_tool_change_prompt(0);
  manual_tool_change_prompt(1);
  EXPECT_STREQ(manual_tool_change_prompt_state.text, "M00 AFTER M06");
}

TEST_F(ToolChangeBlocks, PromptBlinksEvery32TicksAndSignalsOncePerDarkHalf) {
  set_parameter_by_number(710, 9);
  tool_in_spindle.store(5);
  manual_tool_change_prompt(1);
  std::string line;
  int signals = 0;
  for (int32_t t = 0; t < 64; ++t) {
    tick_count.store(t);
    keypad_signal = 0;
    EXPECT_EQ(manual_tool_change_prompt(3), -1);
    if (keypad_signal != 0) ++signals;
    line += message_line_text[0] == 'I' ? 'L' : message_line_text[0] == 0 ? 'd' : '?';
  }
  EXPECT_EQ(line, std::string(16, 'L') + std::string(16, 'd') + std::string(16, 'L') + std::string(16, 'd'));
  EXPECT_EQ(signals, 2);
}

TEST_F(ToolChangeBlocks, PromptFollowsTheReleaseAndCycleStart) {
  set_parameter_by_number(710, 9);
  tool_in_spindle.store(5);
  tick_count.store(0);
  // CYCLE START before any release: the next pass ends the prompt, leaving blanks.
  manual_tool_change_prompt(1);
  manual_tool_change_prompt(3);
  manual_tool_change_prompt(4);
  EXPECT_EQ(manual_tool_change_prompt(3), -1);
  EXPECT_EQ(manual_tool_change_prompt_state.phase, 0);
  EXPECT_STREQ(message_line_text, "               ");
  EXPECT_EQ(manual_tool_change_prompt(3), 0);
  // TOOL RELEASE in JOG is the wrong mode and leaves the prompt waiting.
  manual_tool_change_prompt(1);
  operating_mode = MODE_JOG;
  EXPECT_EQ(accept_manual_tool_release(), 0);
  EXPECT_STREQ(message_line_text, "WRONG MODE");
  EXPECT_EQ(manual_tool_change_prompt(5), 1);
  EXPECT_EQ(tool_release_state, 0);
  // In MDI the key starts the release; the prompt then asks for CYCLE START.
  operating_mode = MODE_MDI;
  EXPECT_EQ(accept_manual_tool_release(), -1);
  EXPECT_EQ(tool_release_state, 1);
  manual_tool_change_prompt(3);
  EXPECT_EQ(manual_tool_change_prompt_state.phase, 2);
  EXPECT_STREQ(message_line_text, "CS TO CONTINUE ");
  manual_tool_change_prompt(4);
  manual_tool_change_prompt(3);
  EXPECT_EQ(manual_tool_change_prompt_state.phase, 0);
  tool_release_state = 0;
  // Other changer types never take the key.
  set_parameter_by_number(710, 1);
  manual_tool_change_prompt(0);
  manual_tool_change_prompt(1);
  EXPECT_EQ(accept_manual_tool_release(), 0);
}

}  // namespace
