// The hydraulic changer's recovery wizard (type 8): the cage screen, the
// menu's answers, the door screens, the automatic recovery's plans by the
// interrupted state and its wait for the changer.
#include <gtest/gtest.h>

#include "../support/changer_driver.h"
#include "executive/check_words.h"
#include "executive/global_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"
#include "program/program_memory.h"
#include "tc_recovery_support.h"
#include "toolchanger/tool_changer.h"

using namespace tc_recovery_test;

namespace {

// The switches differ in sense: the door switch reads 1 when the door is closed, while the arm and
// cage inputs read 0 at home, so a 1 there means the arm is away or the cage is open.
constexpr int16_t IN_DOOR_CLOSED = 22, IN_SWING_MAG = 44, IN_CAGE = 45;
constexpr int16_t OUT_DOOR = 26;

// Each test starts from type 8 with the arm empty, pocket 3 current and tool 5 in the spindle.
// Tests then jump straight to a wizard step with at() and advance it with pass().
struct HydRecovery : ::testing::Test {
  changer_driver d;
  int32_t saved_type = 0;
  void SetUp() override {
    // The previous type is kept so that TearDown can put it back for tests of other changers.
    saved_type = start_recovery_fixture(d, 8);
    ready_machine_for_recovery(d);
    chain_tc_state = {};
    hyd_hold_flag = 0;
    tc_current_pocket = 3;
    tool_in_spindle.store(5);
    d.set_param(PAR_AIR_TC_DOOR_DELAY, 100);
    enter_tc_recovery_for_type(1);
    // Drops what entering the wizard drew, so that screen_shows() finds only text drawn by the
    // test's own passes.
    clear_screen_text_map();
  }
  void TearDown() override { d.set_param(PAR_TOOL_CHANGER_TYPE, saved_type); }
  // One tick goes with each call of the wizard, so a count of passes is also a count of ticks for
  // its deadlines.
  void pass() {
    tick_count.fetch_add(1);
    run_tc_recovery();
  }
  void at(int16_t step) {
    tc_recovery_step = step;
    // -1 matches no step, so a step that a loop enters again does not count as already drawn.
    tc_recovery_drawn_step = -1;
  }
};

TEST_F(HydRecovery, TheOpenCageShowsOnlyTheCageScreenUntilClosedInAuto) {
  d.set_input(IN_CAGE, 1);
  at(0);
  pass();
  EXPECT_EQ(tc_recovery_step, 14);
  pass();
  EXPECT_TRUE(screen_shows("Please close cage door"));
  EXPECT_TRUE(screen_shows("and switch to automatic mode"));
  EXPECT_FALSE(screen_shows("TOOL CHANGE RECOVERY COMPLETE"));
  d.set_input(IN_CAGE, 0);
  d.set_pendant_switches(0x0);  // closed, but the selector still in MAN
  pass();
  EXPECT_EQ(tc_recovery_step, 14);
  // Bit 0x4 is the selector's automatic position. Closing the cage alone left step 14 in place;
  // both conditions together end it.
  d.set_pendant_switches(0x4);
  pass();
  EXPECT_EQ(tc_recovery_step, 0);  // the return step of the entry
  pass();
  EXPECT_EQ(tc_recovery_step, 11);
  pass();
  EXPECT_TRUE(screen_shows("TOOL CHANGE RECOVERY COMPLETE"));
  EXPECT_FALSE(screen_shows("Please close cage door"));
}

// Each row departs from the home state in one value at most, so the table does not settle which
// screen wins when two conditions hold at once.
TEST_F(HydRecovery, TheGuidedStartChoosesItsScreenByTheChanger) {
  struct row {
    const char* name;
    int16_t door_closed, arm_away, pocket, arm_tool, spindle_tool, step, ret;
  } rows[] = {
      {"door closed", 1, 0, 3, 0, 5, 15, 2},      {"arm away", 0, 1, 3, 0, 5, 10, 3},
      {"magazine lost", 0, 0, 0, 0, 5, 12, 3},    {"tool in arm", 0, 0, 3, 7, 5, 26, 3},
      {"no spindle tool", 0, 0, 3, 0, 0, 27, 3},  {"all home", 0, 0, 3, 0, 5, 16, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    d.set_input(IN_DOOR_CLOSED, r.door_closed);
    d.set_input(IN_SWING_MAG, r.arm_away);
    tc_current_pocket = r.pocket;
    chain_tc_state.arm_tool = r.arm_tool;
    tool_in_spindle.store(r.spindle_tool);
    at(1);
    pass();
    EXPECT_EQ(tc_recovery_step, r.step);
    EXPECT_EQ(tc_recovery_return_step, r.ret);
  }
}

TEST_F(HydRecovery, MenuAnswersAndAnUnknownLetterStaysInTheLine) {
  struct row {
    const char* typed;
    int16_t step, ret, line_left;
  } rows[] = {{"m", 12, 0, 0}, {"A", 13, 0, 0}, {"O", 15, 11, 0}, {"c", 16, 11, 0}, {"X", 11, 0, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    at(11);
    // Without this the 11 left by the "c" row would still stand in the "X" row, which expects 0.
    tc_recovery_return_step = 0;
    type_line(r.typed);
    pass();
    EXPECT_EQ(tc_recovery_step, r.step);
    EXPECT_EQ(tc_recovery_return_step, r.ret);
    EXPECT_EQ(input_line_length, r.line_left);
  }
}

TEST_F(HydRecovery, TheCloseScreenSwitchesTheDoorOffOnItsFirstCall) {
  d.set_output(OUT_DOOR, 1);
  tc_door_close_deadline = 0;
  at(16);
  d.set_input(IN_DOOR_CLOSED, 0);
  pass();
  EXPECT_EQ(read_output(OUT_DOOR), 0);  // before any answer
  // The delay is 100 and each pass adds one tick, so the 101 passes below run just beyond this
  // deadline.
  EXPECT_GT(tc_door_close_deadline, 0);
  EXPECT_EQ(tc_recovery_step, 16);
  // Past the deadline without the switch: the time-out lines.
  for (int i = 0; i < 101; ++i) pass();
  EXPECT_TRUE(screen_shows("Door Timeout. Check that door is free"));
  d.set_input(IN_DOOR_CLOSED, 1);
  tc_recovery_return_step = 0;
  pass();
  EXPECT_EQ(tc_recovery_step, 0);
  // Zero marks the deadline as not running, the same value the test set before the first call.
  EXPECT_EQ(tc_door_close_deadline, 0);
}

TEST_F(HydRecovery, TheOpenScreenOpensOnYAndReturnsWithTheDoorOpen) {
  d.set_output(OUT_DOOR, 0);
  d.set_input(IN_DOOR_CLOSED, 1);
  at(15);
  tc_recovery_return_step = 2;
  type_line("Q");
  pass();
  EXPECT_EQ(input_line_length, 1);  // another answer stays; nothing else happens
  EXPECT_EQ(read_output(OUT_DOOR), 0);
  type_line("y");
  pass();
  EXPECT_EQ(read_output(OUT_DOOR), 1);
  // The answer only switches the output on. The step ends when the door switch stops reading
  // closed, and the return step is then used up and set to 0.
  EXPECT_EQ(tc_recovery_step, 15);
  d.set_input(IN_DOOR_CLOSED, 0);
  pass();
  EXPECT_EQ(tc_recovery_step, 2);
  EXPECT_EQ(tc_recovery_return_step, 0);
}

// A negative state is the step that was interrupted. For example, fg 0 with bg -303 queues 201,
// 2000 and 300, sets bg to 1204 and raises the hold flag; -150 and -700 queue nothing, yet the
// result is still 3.
TEST_F(HydRecovery, AutomaticRecoveryPlansByTheInterruptedState) {
  struct row {
    int32_t fg;
    int16_t bg;
    const char* queued;
    int16_t ret, bg_after, hold;
  } rows[] = {
      {-603, 0, "100 612 2000 300", 3, 0, 0},
      {-405, 0, "100 610 2000 300", 3, 0, 0},
      {-1, 0, "100 3000 2000 300", 3, 0, 0},
      {0, -201, "100 3000 2000 300", 3, 0, 1},
      {0, -303, "201 2000 300", 3, 1204, 1},
      {0, -205, "201 2000 300", 3, 1205, 1},
      {0, -300, "201 2000 300", 3, 1206, 1},
      {0, -150, "", 3, -150, 0},
      {-700, 0, "", 3, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.fg) + "/" + std::to_string(r.bg));
    // Empties the queue so that queued() lists this row's plan alone.
    reset_motion_queue();
    hyd_hold_flag = 0;
    chain_tc_state.fg_state = r.fg;
    chain_tc_state.bg_state = r.bg;
    EXPECT_EQ(plan_hyd_auto_recovery(), r.ret);
    EXPECT_EQ(queued(), r.queued);
    EXPECT_EQ(chain_tc_state.bg_state, r.bg_after);
    EXPECT_EQ(hyd_hold_flag, r.hold);
  }
}

TEST_F(HydRecovery, AFailedExchangeTurnsTheArmBackAndAsksForThePockets) {
  chain_tc_state.fg_state = -502;
  chain_tc_state.arm_tool = 7;
  at(21);
  type_line("a");
  pass();
  EXPECT_EQ(tc_recovery_step, 22);
  EXPECT_EQ(tc_recovery_return_step, 23);
  EXPECT_EQ(hyd_hold_flag, 1);
  reset_motion_queue();
  // The expected text is built from the real clamp and unclamp sequences, so the test checks their
  // place in the plan and not their contents.
  queue_tool_unclamp_sequence();
  const std::string unclamp = queued();
  reset_motion_queue();
  queue_tool_clamp_sequence();
  const std::string clamp = queued();
  reset_motion_queue();
  // The first plan was made inside the pass above and its queue discarded, so the state is set
  // again and the planner called directly.
  chain_tc_state.fg_state = -502;
  plan_hyd_auto_recovery();
  EXPECT_EQ(queued(), "4000 " + unclamp + " m 4100 " + clamp + " m 610 2000 300");
  // Until the changer is idle the step waits; then step 23 names the tools.
  pass();
  EXPECT_EQ(tc_recovery_step, 22);
  chain_tc_state.fg_state = 0;
  // The wait ends only after both the foreground state and the hold flag are 0; it then goes to
  // return step 23, stored when the plan was made.
  hyd_hold_flag = 0;
  pass();
  EXPECT_EQ(tc_recovery_step, 23);
  pass();
  EXPECT_TRUE(screen_shows("Check to be sure that pocket"));
  // The numbers are the arm's tool 7 and the spindle's tool 5 from SetUp.
  EXPECT_EQ(screen_cells(6, 1, 24), "7   and pocket 5    are ");
  type_line("Y");
  pass();
  pass();
  EXPECT_EQ(tc_recovery_step, 25);
  EXPECT_EQ(hyd_hold_flag, 1);
}

TEST_F(HydRecovery, AlarmsDuringTheAutomaticRecoveryReturnToStepOne) {
  for (int16_t step : {22, 25}) {
    SCOPED_TRACE(step);
    at(step);
    hyd_hold_flag = 1;
    // A machine that is not ready ends the wait even while the hold flag is still 1.
    machine_ready.store(0);
    pass();
    EXPECT_EQ(tc_recovery_step, 1);
    machine_ready.store(1);
  }
  // With nothing queued the wait ends as soon as the hold flag is 0.
  at(22);
  tc_recovery_return_step = 3;
  chain_tc_state.bg_state = 0;
  hyd_hold_flag = 0;
  pass();
  EXPECT_EQ(tc_recovery_step, 3);
}

TEST_F(HydRecovery, TheBumpScreenQueuesOneMovePerKey) {
  struct row {
    int16_t key, step;
  } rows[] = {{KLEFT, 1000}, {KRIGHT, 1100}, {KPUP, 1200}, {KEND, 1300},
              {KUP, 1400},   {KDOWN, 1500},  {KHOME, 1600}, {KPDOWN, 1700}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    reset_motion_queue();
    at(13);
    // A failed earlier move must not block the next key: the screen clears this state to 0 as it
    // queues the new move.
    chain_tc_state.fg_state = -1400;
    current_key = r.key;
    pass();
    EXPECT_EQ(queued(), std::to_string(r.step));
    EXPECT_EQ(current_key, 0);
    EXPECT_EQ(chain_tc_state.fg_state, 0);
  }
  tc_recovery_return_step = 3;
  type_line("Y");
  pass();
  EXPECT_EQ(tc_recovery_step, 3);
}

TEST_F(HydRecovery, TheFooterShowsArmPocketAndTool) {
  chain_tc_state.arm_tool = 12;
  at(11);
  pass();
  EXPECT_EQ(screen_cells(18, 1, 28), "ARM HOMECurrent pocket =   3");
  EXPECT_EQ(screen_cells(19, 1, 17), "Tool in arm =  12");
  d.set_input(IN_SWING_MAG, 1);
  tc_current_pocket = 0;
  pass();
  // The text is padded to the same 20 cells as the pocket line, so nothing of the old number stays
  // on the screen.
  EXPECT_EQ(screen_cells(18, 1, 28), "        Magazine not home   ");
}

}  // namespace
