// Tool-changer recovery: the entry and the display it returns to, the
// prompts drawn once, the carousel recovery's answers and queued sequences,
// the basic recovery's Z-unsafe end, and the double-arm side-mount recovery
// with its manual commands (Z jog, arm bumps, carousel bumps).
#include <gtest/gtest.h>

#include <string>

#include "../screen/pages_support.h"
#include "../support/changer_driver.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/check_words.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/reset.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "program/program_memory.h"
#include "screen/frame_buffer_driver.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/apc_sequence.h"
#include "tc_recovery_support.h"
#include "toolchanger/tool_changer.h"

using namespace tc_recovery_test;

namespace {

// Input numbers as the driver's set_input and set_inputs take them. SetUp assigns none of them, so
// a test has to set the inputs its step depends on.
constexpr int16_t IN_POCKET_UP = 1, IN_POCKET_DOWN = 2, IN_POCKET_ONE = 3, IN_TOOL_IN_POS = 5, IN_DRAW_BAR_OPEN = 15,
                  IN_DRAW_BAR_CLOSED = 16, IN_TC_DOOR = 22, IN_ARM_AT_STOP = 43, IN_ARM_AT_ORIGIN = 44,
                  IN_ARM_AT_CLAMP = 45;
constexpr int16_t OUT_POCKET_DOWN = 26;

// A typical test picks the changer with type(), writes tc_recovery_step directly instead of
// walking through the earlier steps, and calls run_tc_recovery() once per screen pass. Typed lines
// or current_key supply the operator's part between passes, and the step, the screen text and the
// queued blocks show the result.
struct TcRecovery : ::testing::Test {
  changer_driver d;
  int32_t saved_type = 0, saved_cs3 = 0;
  // Both parameters are read before anything changes them, so TearDown can put them back. No
  // changer type is chosen here; each test calls type() itself. Parameter 278 starts at 0 so that
  // a switch bit such as 0x1000000 is on only where a test sets it.
  void SetUp() override {
    pages_test::fresh_pages();
    directory_check_word = int16_t(~program_directory_crc());
    saved_type = par<PAR_TOOL_CHANGER_TYPE>();
    saved_cs3 = common_switch_3();
    ready_machine_for_recovery(d);
    d.set_param(278, 0);
  }
  // Only the changer type and parameter 278 are restored here. A test that changes another
  // parameter, the Z home switch or an axis's zeroed state has to undo that itself.
  void TearDown() override {
    d.set_param(PAR_TOOL_CHANGER_TYPE, saved_type);
    d.set_param(278, saved_cs3);
  }
  // The parameter and the classification go together: a new type number has to be classified
  // before the recovery is run for it.
  void type(int16_t t) {
    d.set_param(PAR_TOOL_CHANGER_TYPE, t);
    classify_tool_changer();
  }
};

// --- entry ---

TEST_F(TcRecovery, OpeningReturnsToTheLastDisplayOrPositionAfterItself) {
  type(1);
  struct row {
    int16_t last, expected;
  } rows[] = {{DISPLAY_ALARMS, DISPLAY_ALARMS}, {DISPLAY_TC_RECOVERY, DISPLAY_POSITION}, {DISPLAY_COMMANDS, DISPLAY_COMMANDS}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.last);
    // The key packs mode + 1 into the bits above the low byte and display + 1 into the low byte.
    // This is how the test states which display was up before the recovery opened.
    screen_pass_key = uint32_t(((MODE_MEM + 1) << 8) | (r.last + 1));
    open_tc_recovery_display();
    EXPECT_EQ(get_tc_recovery_return_display(), r.expected);
    EXPECT_EQ(current_display, DISPLAY_TC_RECOVERY);
    EXPECT_EQ(current_page, PAGE_TC_RECOVERY);
    // The key named MEM as the mode, so this shows that opening the recovery also switches the
    // mode.
    EXPECT_EQ(operating_mode, MODE_ZERO_RET);
  }
}

TEST_F(TcRecovery, EntryStepByTypeAndZ) {
  // Type 1 shows the effect of Z: zeroed (-1) it starts at 6, not zeroed (0) at 15, the Z-unsafe
  // prompt. Type 3 starts at 6 even with Z not zeroed, type 4 with bit 0x1000000 starts at the
  // shuttle door's step 7, and type 9 stays at 0.
  struct row {
    int16_t type;
    int32_t cs3;
    int16_t z_zeroed, step;
  } rows[] = {{1, 0, -1, 6}, {1, 0, 0, 15}, {3, 0, 0, 6} /* tc_class 1 */, {4, 0x1000000, -1, 7},
              {9, 0, -1, 0}, {5, 0, -1, 49}, {6, 0, 0, 15}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    type(r.type);
    d.set_param(278, r.cs3);
    tc_recovery_step = 0;
    rapid_override_pct = 100;
    d.set_axis_zeroed(AXIS_Z, r.z_zeroed);
    enter_tc_recovery_for_type(1);
    EXPECT_EQ(tc_recovery_step, r.step);
    // The rapid override is set to 100 before each row, so 25 can only come from the entry. The
    // rows ending at 0 or 15 make no claim about it.
    if (r.step == 6 || r.step == 7 || r.step == 49) EXPECT_EQ(rapid_override_pct, 25);
  }
  d.set_axis_zeroed(AXIS_Z, -1);
}

TEST_F(TcRecovery, TheManualChangerRunsTheBasicRecoveryButStartsNoStep) {
  type(9);
  tc_recovery_step = 0;
  clear_screen_text_map();
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 0);
  EXPECT_FALSE(screen_shows("Is there a tool"));
  tc_recovery_step = 6;  // a step set by other means runs the basic recovery
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 106);
  EXPECT_TRUE(screen_shows("or carousel area (Y/N)?"));
}

TEST_F(TcRecovery, DisabledChangerPostsAlarm360AndRunsNoStep) {
  type(1);
  // The bit is merged into the present switches so that the others in parameter 57 keep their
  // values; the last line of the test takes out this bit alone.
  d.set_param(57, common_switch_1() | CS1_DISABLE_TOOL_CHANGER);
  tc_recovery_step = 6;
  run_tc_recovery();
  EXPECT_TRUE(alarm_listed(ALARM_TOOL_CHANGER_DISABLED));
  EXPECT_EQ(tc_recovery_step, 6);
  d.set_param(57, common_switch_1() & ~CS1_DISABLE_TOOL_CHANGER);
}

TEST_F(TcRecovery, AStepKeepsItsPromptUntilTheResetAsksForItAgain) {
  type(5);
  d.set_axis_zeroed(AXIS_Z, -1);
  d.set_inputs({{IN_POCKET_UP, 1}, {IN_POCKET_DOWN, 0}});
  tc_recovery_step = 50;
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_prompt_id, 50);
  // Wiping the text without telling the recovery leaves the prompt id at 50, so the next pass
  // takes the prompt as drawn and the screen stays blank. Only the reset brings it back.
  clear_screen_text_map();
  run_tc_recovery();
  EXPECT_FALSE(screen_shows("Is there a tool in the arm,"));  // not drawn again
  reset_tc_recovery_prompt();
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("Is there a tool in the arm,"));
}

TEST_F(TcRecovery, TheZJogStatusShowsWhileAStepWaits) {
  type(1);
  tc_recovery_step = 1010;
  axis_jog_states[AXIS_Z] = JOG_STATE_KEY;
  clear_screen_text_map();
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("JOGGING Z AXIS @ FEED  1."));
  // Any leftover text is removed by the recovery's own pass, which also takes the finished state 1
  // back to 0.
  axis_jog_states[AXIS_Z] = 1;  // the jog is over
  run_tc_recovery();
  EXPECT_FALSE(screen_shows("JOGGING"));
  EXPECT_EQ(axis_jog_states[AXIS_Z], 0);
}

TEST_F(TcRecovery, AnAnswerThatLeavesTheStepWaitingKeepsItsQuestionShown) {
  // The window clears itself for every typed Y or N; an answer the step does
  // not take must not leave it empty.
  struct row {
    int16_t type, step;
    const char* answer;
    const char* shown;
  } rows[] = {{1, 10, "N", "Tool Change Recovery Completed"}, {2, 10, "N", "Tool Change Recovery Completed"},
              {5, 80, "N", "Please update pocket & tool page."}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    type(r.type);
    tc_recovery_step = r.step;
    // The first two rows share step 10 and its text, so the wait step and prompt id are cleared to
    // make each row's first pass draw afresh.
    tc_recovery_wait_step = 0;
    tc_recovery_prompt_id = 0;
    run_tc_recovery();
    ASSERT_TRUE(screen_shows(r.shown));
    clear_screen_text_map();
    // Stands in for the clearing that a typed Y or N causes. The pass after it must both redraw
    // the text and use up the unaccepted answer.
    note_tc_recovery_window_cleared();
    type_line(r.answer);
    run_tc_recovery();
    EXPECT_TRUE(screen_shows(r.shown));
    EXPECT_EQ(input_line_length, 0);
  }
}

// --- carousel recovery (types 2-4) ---

TEST_F(TcRecovery, CarouselPocketNotEmptyQueuesTheRestoreAndCompletes) {
  type(2);
  tc_recovery_step = 5;
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("Is pocket facing spindle empty(Y/N)?"));
  // The question parks the step at -1. The answer N is used up and leads to 11, and the following
  // pass queues the whole restore at once and goes to 10.
  EXPECT_EQ(tc_recovery_step, -1);
  type_line("N");
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 11);
  EXPECT_EQ(input_line_length, 0);
  run_tc_recovery();
  // Coolant off, the orientation and the carousel to the tool, shuttle in,
  // Y out of the draw-bar stroke and to its change position, unclamp,
  // shuttle out, clamp, Y to 0 and home, end of change, the spindle lock off
  // and the coolant back.
  EXPECT_EQ(queued(),
            "M5/4 10152 m B 10150 m m m m 10156 m m 10151 m m 10155 m m m m H 10164 M79/0 M5/3");
  EXPECT_EQ(tc_recovery_step, 10);
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("Tool Change Recovery Completed"));
}

TEST_F(TcRecovery, CarouselStep6WithTheShuttleNowhereQueuesNothing) {
  type(2);
  // With neither pocket input on, the shuttle's position is unknown, so no motion may be queued
  // and the step falls back to 1.
  d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 0}, {IN_DRAW_BAR_CLOSED, 0}});
  tc_recovery_step = 6;
  run_tc_recovery();
  EXPECT_EQ(queued(), "");
  EXPECT_EQ(tc_recovery_step, 1);
}

TEST_F(TcRecovery, Qv2CarouselOpensTheShuttleDoorOnceThenWaitsForInput22) {
  type(2);
  d.set_param(278, 0x1000000);
  d.set_inputs({{IN_POCKET_DOWN, 0}, {IN_TC_DOOR, 1}});
  tc_recovery_step = 7;
  qv_door_flag = 0;
  run_tc_recovery();
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 1);
  EXPECT_EQ(qv_door_flag, 1);
  // The output is switched off by hand so that a second switching would be visible: with
  // qv_door_flag already 1, the next pass must leave it at 0 and just wait for input 22 to drop.
  d.set_output(OUT_POCKET_DOWN, 0);
  run_tc_recovery();
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 0);  // switched once only
  EXPECT_EQ(tc_recovery_step, 7);
  d.set_input(IN_TC_DOOR, 0);
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 8);
}

TEST_F(TcRecovery, CarouselZUnsafePromptJogsZAndYContinues) {
  type(2);
  tc_recovery_step = 15;
  d.set_input(IN_DRAW_BAR_OPEN, 1);
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("The Z axis is in an unsafe condition."));
  EXPECT_EQ(tc_recovery_wait_step, 15);
  // The jog key is consumed and turned into a jog state on Z, while the question stays open for
  // the Y that follows.
  current_key = KJOGZP;
  run_tc_recovery();
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(axis_jog_states[AXIS_Z], JOG_STATE_KEY);
  type_line("Y");
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 6);
}

// --- basic recovery ---

TEST_F(TcRecovery, BasicZUnsafeEndsWithZInTheInputLine) {
  type(1);
  tc_recovery_step = 15;
  // ALARMS is recorded as the display to return to; the end of the recovery is checked against it
  // below.
  screen_pass_key = uint32_t(((MODE_MEM + 1) << 8) | (DISPLAY_ALARMS + 1));
  open_tc_recovery_display();
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("Press 'E' to exit recovery."));
  EXPECT_EQ(tc_recovery_step, 1015);
  // The home switch ends the wait: 1015 goes to 16, whose prompt appears one pass later and whose
  // Y finishes the recovery.
  d.set_z_home_switch(0x2000);
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 16);
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("Press 'Y' to finish recovery and zero return the Z azis."));
  type_line("Y");
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 0);
  EXPECT_EQ(current_display, DISPLAY_ALARMS);
  // The step put "Z" into the input line for the zero return, which took it
  // as the axis to home.
  EXPECT_EQ(queued(), "H");
  EXPECT_EQ(input_line_length, 0);
  d.set_z_home_switch(0);
}

TEST_F(TcRecovery, BasicStep11WithZNotZeroedPostsAlarm651) {
  type(1);
  d.set_axis_zeroed(AXIS_Z, 0);
  tc_recovery_step = 11;
  // The first pass posts the alarm; the second finds it in the list and stops at 1012 with the
  // message, so two passes are needed.
  run_tc_recovery();
  EXPECT_TRUE(alarm_listed(ALARM_Z_AXIS_NOT_ZEROED));
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 1012);
  EXPECT_TRUE(screen_shows("Alarms exist. They must be cleared."));
  d.set_axis_zeroed(AXIS_Z, -1);
}

// --- side-mount recovery (types 5, 6) ---

TEST_F(TcRecovery, SideMountZUnsafeJogStopsAtTheHomeSwitchAndYRestartsAt49) {
  type(5);
  d.set_input(IN_DRAW_BAR_OPEN, 1);
  tc_recovery_step = 15;
  current_key = KJOGZP;
  // With the home switch on, the key is still consumed but starts no jog. The same key works once
  // the switch is off again.
  d.set_z_home_switch(0x2000);
  run_tc_recovery();
  EXPECT_EQ(current_key, 0);
  EXPECT_NE(axis_jog_states[AXIS_Z], JOG_STATE_KEY);  // ignored after the home switch
  d.set_z_home_switch(0);
  current_key = KJOGZP;
  run_tc_recovery();
  EXPECT_EQ(axis_jog_states[AXIS_Z], JOG_STATE_KEY);
  type_line("Y");
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 49);
}

TEST_F(TcRecovery, SideMountAlarmsSpareStep49But491GoesTo90) {
  type(5);
  tc_target_pocket = 0;
  // The alarm is written straight into the list. Step 49 advances to 491 in spite of it, and the
  // check made there diverts to 90.
  alarm_list[0] = 120;
  alarm_count = 1;
  tc_recovery_step = 49;
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 491);
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 90);
  EXPECT_TRUE(screen_shows("Alarms exist. They must be cleared."));
}

TEST_F(TcRecovery, ServoCarouselNotZeroedWarnsButStillTakesTheAnswer) {
  type(6);
  // These two parameters give the changer a servo carousel on axis 4, whose missing zero is what
  // raises the warning. The Y still moves step 50 to 51.
  d.set_param(PAR_CAROUSEL_TYPE, 2);
  d.set_param(PAR_TC_CAROUSEL_AXIS, 4);
  d.set_axis_zeroed(4, 0);
  d.set_inputs({{IN_POCKET_UP, 1}, {IN_POCKET_DOWN, 0}});
  tc_recovery_step = 50;
  run_tc_recovery();
  EXPECT_NE(std::string(message_line_text).find("CAR AX NOT ZERO"), std::string::npos);
  type_line("Y");
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 51);
  d.set_param(PAR_CAROUSEL_TYPE, 0);
  d.set_param(PAR_TC_CAROUSEL_AXIS, 0);
}

TEST_F(TcRecovery, ServoArmBumpsUnwindAWholeTurnAndStopAtZero) {
  type(6);
  d.set_param(PAR_ARM_BUMP_TIME, 5000);
  const int16_t axis = side_mount_arm_axis();
  struct row {
    int32_t target;
    int16_t dir;
    int32_t moved_to;  // the arm's new target
    bool unwound;      // an axis offset block follows
  } rows[] = {{357000, -1, 360000, true}, {357000, 1, 352000, false}, {-3000, -1, 0, false}, {3000, 1, 0, false}};
  // A bump is 5000 here and direction 1 lowers the target: 357000 becomes 352000. Direction -1
  // would give 362000, so it stops at the whole turn, 360000, and T172 follows to unwind it. From
  // -3000 and 3000 a full bump would cross zero, so both stop at 0 with no unwinding.
  for (const row& r : rows) {
    SCOPED_TRACE(r.target);
    reset_motion_queue();
    axis_targets[axis] = r.target;
    bump_tool_arm(r.dir);
    EXPECT_EQ(axis_targets[axis], r.moved_to);
    EXPECT_EQ(queued(), r.unwound ? "m T172" : "m");
  }
}

TEST_F(TcRecovery, CarouselBumpWithThePocketDownRaisesItAndSaysSo) {
  type(5);
  d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}});
  d.set_output(OUT_POCKET_DOWN, 1);
  current_key = KRIGHT;
  // The key handler is called directly, without a recovery pass. The key is used up by raising the
  // pocket, and the empty queue shows that the carousel does not turn while the pocket is down.
  handle_side_mount_recovery_key();
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 0);
  EXPECT_EQ(queued(), "");
  EXPECT_NE(std::string(message_line_text).find("POCKET IS DOWN "), std::string::npos);
}

TEST_F(TcRecovery, SideMountPocketRestoreEndsOnThePocketTable) {
  type(5);
  d.set_inputs({{IN_POCKET_UP, 1}, {IN_POCKET_DOWN, 0}, {IN_POCKET_ONE, 0}, {IN_TOOL_IN_POS, 0},
                {IN_ARM_AT_STOP, 1}, {IN_ARM_AT_ORIGIN, 1}, {IN_ARM_AT_CLAMP, 0}});
  tc_recovery_step = 62;
  // The answer is typed before the first pass, so step 62 takes it at once without a pass that
  // only asks.
  type_line("Y");
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 70);
  // The limit of four passes makes a step that stops advancing fail the check below instead of
  // looping forever.
  for (int i = 0; i < 4 && tc_recovery_step != 80; ++i) run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 80);
  EXPECT_EQ(tc_current_pocket, 1);
  run_tc_recovery();
  EXPECT_TRUE(screen_shows("Tool Change Recovery Completed"));
  // At step 80 a Y ends the recovery and opens page 57, whereas an N leaves the step waiting with
  // its text shown.
  type_line("Y");
  run_tc_recovery();
  EXPECT_EQ(tc_recovery_step, 0);
  EXPECT_EQ(current_page, 57);
}

}  // namespace
