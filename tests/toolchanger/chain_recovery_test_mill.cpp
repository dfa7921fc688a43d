// The chain changer's recovery wizard (type 7): its entry, the start's
// choice of screen, the main menu without an air door, the manual screen,
// the put-away's time-outs, the planned automatic recovery and the cage
// screen.
#include <gtest/gtest.h>

#include "../support/changer_driver.h"
#include "executive/check_words.h"
#include "executive/global_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/switch_bits.h"
#include "program/program_memory.h"
#include "screen/screen_pass.h"
#include "tc_recovery_support.h"
#include "toolchanger/tool_changer.h"

using namespace tc_recovery_test;

namespace {

// These are input numbers, and the two arm switches read inverted: with the arm in, 33 reads 0 and
// 34 reads 1. The door and shuttle position inputs read 1 when the named condition holds.
constexpr int16_t IN_ARM_MARK = 1, IN_SHUTTLE_NOT_OUT = 2, IN_DOOR_CLOSED = 22, IN_ARM_IN_OFF = 33,
                  IN_ARM_OUT_OFF = 34, IN_ARM_CCW = 35, IN_ARM_CW = 36, IN_CAGE = 37, IN_SHUT_AT_MARK = 43,
                  IN_SHUT_AT_CHAIN = 44, IN_SHUT_AT_STAND = 45, IN_SHUT_AT_SPIN = 46;

// Puts a type 7 changer at home and enters the wizard before the test body runs, so a test changes
// just what its case needs and then sets rec_step to the screen it wants. The wizard's words and
// the changer's record are globals shared by the tests, hence the resets in SetUp.
struct ChainRecovery : ::testing::Test {
  changer_driver d;
  int32_t saved_type = 0;
  void SetUp() override {
    saved_type = start_recovery_fixture(d, 7);
    reset_tool_changer_words();
    ready_machine_for_recovery(d);
    // The record needs its own clear because reset_tool_changer_words leaves it alone; an arm tool
    // or interrupted state left by an earlier test would change the screen chosen.
    chain_tc_state = {};
    tool_in_spindle.store(5);
    // A delay other than 0 means an air door is fitted; with 0 the main menu would skip to the
    // manual screen.
    d.set_param(PAR_AIR_TC_DOOR_DELAY, 100);
    // -1 marks the chain axis as zeroed. With 0, a tool in the arm would lead to the axis screen,
    // step 15, instead of the put-away, step 7.
    d.set_axis_zeroed(chain_tc_axis(), -1);
    // At home: the shuttle at stand-by and its mark, the arm in at the CW level.
    d.set_inputs({{IN_ARM_MARK, 1}, {IN_SHUTTLE_NOT_OUT, 1}, {IN_DOOR_CLOSED, 0}, {IN_ARM_IN_OFF, 0},
                  {IN_ARM_OUT_OFF, 1}, {IN_ARM_CCW, 0}, {IN_ARM_CW, 1}, {IN_CAGE, 0}, {IN_SHUT_AT_MARK, 1},
                  {IN_SHUT_AT_CHAIN, 0}, {IN_SHUT_AT_STAND, 1}, {IN_SHUT_AT_SPIN, 0}});
    // The key packs mode + 1 above the low byte and display + 1 in it. The entry unpacks it into
    // the saved mode and display, so it must be set before enter_chain_tc_recovery runs.
    screen_pass_key = uint32_t(((MODE_MEM + 1) << 8) | (DISPLAY_POSITION + 1));
    current_display = DISPLAY_TC_RECOVERY;
    tc_recovery_step = 1;
    enter_chain_tc_recovery();
    // Drops whatever was drawn so far, so screen_shows finds text drawn by the test's own passes.
    clear_screen_text_map();
  }
  void TearDown() override {
    d.set_param(PAR_TOOL_CHANGER_TYPE, saved_type);
    d.set_param(315, 0);
  }
  // One pass is one tick, so the time-outs, which are measured in ticks, can be counted in passes.
  void pass() {
    tick_count.fetch_add(1);
    run_chain_tc_recovery();
  }
};

TEST_F(ChainRecovery, TheEntryKeepsModeAndDisplayAndSelectsZeroReturn) {
  EXPECT_EQ(rec_step, 1);
  EXPECT_EQ(rec_saved_mode, MODE_MEM);
  EXPECT_EQ(rec_saved_display, DISPLAY_POSITION);
  EXPECT_EQ(operating_mode, MODE_ZERO_RET);
  // Only type 7 has this entry.
  d.set_param(PAR_TOOL_CHANGER_TYPE, 8);
  // Zero serves as a marker here: if the entry ran for type 8, it would set rec_step to 1.
  rec_step = 0;
  enter_chain_tc_recovery();
  EXPECT_EQ(rec_step, 0);
}

TEST_F(ChainRecovery, TheStartChoosesItsScreenByTheChanger) {
  // Both the step and the return step are checked. With the shuttle away, a foreground state of
  // -503 offers the automatic recovery (9, returning to 3), while state 0 gives the manual screen
  // (12, returning to 4).
  struct row {
    const char* name;
    int16_t door_closed, shuttle_away, arm_level, arm_tool, spindle_tool, zeroed;
    int32_t fg, step, ret;
  } rows[] = {
      {"door closed", 1, 0, 1, 0, 5, -1, 0, 13, 3},
      {"shuttle away, interrupted", 0, 1, 1, 0, 5, -1, -503, 9, 3},
      {"shuttle away, idle", 0, 1, 1, 0, 5, -1, 0, 12, 4},
      {"tool in the arm", 0, 0, 1, 7, 5, -1, 0, 7, 4},
      {"tool in the arm, axis not zeroed", 0, 0, 1, 7, 5, 0, 0, 15, 4},
      {"no spindle tool", 0, 0, 1, 0, 0, -1, 0, 6, 4},
      {"all home", 0, 0, 1, 0, 5, -1, 0, 14, 0},
  };
  // Every input the start looks at in these cases is set again per row, so no row depends on the
  // one before it.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    d.set_input(IN_DOOR_CLOSED, r.door_closed);
    d.set_input(IN_SHUT_AT_STAND, r.shuttle_away ? 0 : 1);
    chain_tc_state.arm_tool = r.arm_tool;
    chain_tc_state.fg_state = r.fg;
    tool_in_spindle.store(r.spindle_tool);
    d.set_axis_zeroed(chain_tc_axis(), r.zeroed);
    rec_step = 3;
    pass();
    EXPECT_EQ(rec_step, r.step);
    EXPECT_EQ(rec_return_step, r.ret);
  }
}

TEST_F(ChainRecovery, WithoutAnAirDoorTheMenuGoesStraightToTheManualScreen) {
  d.set_param(PAR_AIR_TC_DOOR_DELAY, 0);
  rec_step = 11;
  pass();
  EXPECT_EQ(rec_step, 12);
  // With a door the menu waits; an unknown letter stays in the line.
  d.set_param(PAR_AIR_TC_DOOR_DELAY, 100);
  rec_step = 11;
  type_line("X");
  pass();
  EXPECT_EQ(rec_step, 11);
  EXPECT_EQ(input_line_length, 1);
  struct row {
    const char* typed;
    int16_t door_closed;
    int32_t step;
  } rows[] = {{"a", 0, 12}, {"O", 1, 13}, {"c", 0, 14}};
  // The menu takes letters in either case, clears the line once a letter is accepted, and stores
  // 11 as the return step so the chosen screen comes back to the menu.
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    d.set_input(IN_DOOR_CLOSED, r.door_closed);
    rec_step = 11;
    type_line(r.typed);
    pass();
    EXPECT_EQ(rec_step, r.step);
    EXPECT_EQ(rec_return_step, 11);
    EXPECT_EQ(input_line_length, 0);
  }
}

TEST_F(ChainRecovery, TheManualScreenForgetsTheInterruptedStatesEveryPass) {
  d.set_inputs({{IN_SHUTTLE_NOT_OUT, 0}, {IN_DOOR_CLOSED, 1}});
  rec_step = 12;
  rec_return_step = 11;
  for (int i = 0; i < 3; ++i) {
    // The states are loaded again before each pass; a wizard that cleared them just once, on
    // entering the screen, would fail on the second round.
    chain_tc_state.fg_state = -503;
    chain_tc_state.bg_state = -204;
    pass();
    EXPECT_EQ(chain_tc_state.fg_state, 0);
    EXPECT_EQ(chain_tc_state.bg_state, 0);
  }
  EXPECT_TRUE(screen_shows("MANUAL RECOVERY"));
  EXPECT_TRUE(screen_shows("CHAIN TC INPUTS"));
  EXPECT_EQ(screen_cells(12, 2, 16), "   Shuttle: HOME");
  EXPECT_EQ(screen_cells(13, 2, 20), "Arm Rotate: CW-LEVEL");
  EXPECT_TRUE(screen_shows("SUGGESTED ACTION"));
  pass();
  EXPECT_TRUE(screen_shows("Press 'Y' to exit tool changer recovery"));
  // LEFT queues the slide step; 'M' ends the screen and the wizard goes back
  // to the return step.
  current_key = KLEFT;
  pass();
  EXPECT_EQ(queued(), "1000");
  EXPECT_EQ(current_key, 0);
  type_line("M");
  pass();
  EXPECT_EQ(rec_step, 11);
}

TEST_F(ChainRecovery, TheAxisScreenTakesOnlyAnUpperCaseY) {
  rec_step = 15;
  type_line("y");
  pass();
  EXPECT_EQ(rec_step, 15);
  type_line("Y");
  pass();
  EXPECT_EQ(rec_step, 0);
  EXPECT_EQ(current_display, DISPLAY_POSITION);
  // Leaving brings back the saved display but not the saved mode: the machine stays in zero
  // return, as the entry left it.
  EXPECT_EQ(operating_mode, MODE_ZERO_RET);
}

TEST_F(ChainRecovery, APutAwayReachesTheTimeOutScreenAlsoWhenItStartsLate) {
  d.set_param(PAR_ARM_START_TIMEOUT, 1000);  // 50 ticks
  d.set_param(PAR_TURRET_STOP_DELAY, 2000);  // 2 x 2000 ms: 200 ticks
  chain_tc_state.arm_tool = 7;
  // At 20 ms a tick the start window is 50 ticks and the finish window 200. The late finisher gets
  // 201 more passes after sub-step 4. The late starter jumps 52 ticks plus the pass's own one, 53
  // in all, and so times out on that single pass.
  struct row {
    const char* name;
    int32_t passes_before_sub_step_4, passes_after;
  } rows[] = {{"finishing late", 0, 201}, {"starting late", 52, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_motion_queue();
    rec_step = 7;
    rec_sub_step = 3;
    // A foreground state other than 0 makes the changer look busy, so the wait can end just by its
    // time-out.
    chain_tc_state.fg_state = 1;  // the put-away runs
    type_line("Y");
    pass();
    EXPECT_EQ(rec_sub_step, 4);
    EXPECT_EQ(queued(), "4200");
    // The display is left; the window comes back after the start window.
    tick_count.fetch_add(uint32_t(r.passes_before_sub_step_4));
    pass();
    for (int i = 0; i < r.passes_after; ++i) pass();
    EXPECT_EQ(rec_step, 8);
    EXPECT_EQ(chain_tc_hold, 1);
    pass();
    EXPECT_TRUE(screen_shows("Tool put away did not complete within the allowed time limit."));
  }
  // A put-away that ends in time finishes with the door screen, once the
  // queued put-away has run: before, the changer only looks idle.
  reset_motion_queue();
  rec_step = 7;
  rec_sub_step = 3;
  type_line("Y");
  pass();
  chain_tc_state.fg_state = 0;
  // The time-out above left the hold set; it is cleared so the second half starts from a running
  // changer.
  chain_tc_hold = 0;
  pass();
  pass();
  EXPECT_EQ(rec_step, 7);
  reset_motion_queue();  // the put-away block has run
  pass();
  EXPECT_EQ(rec_step, 14);
}

TEST_F(ChainRecovery, TheAutomaticRecoveryEndsOnlyOnceItsCommandsHaveRun) {
  reset_motion_queue();
  // State -306 makes the planner queue the same five commands as its row in
  // AutomaticRecoveryPlansByTheInterruptedState, with return step 4, which is where this wait must
  // end.
  chain_tc_state.bg_state = -306;
  rec_step = 9;
  type_line("A");
  pass();
  EXPECT_EQ(rec_step, 10);
  EXPECT_EQ(queued(), "100 201 3000 3300 300");
  // The shuttle is home and both states read 0 between two of the queued
  // steps: the recovery still waits.
  chain_tc_state.fg_state = 0;
  pass();
  pass();
  EXPECT_EQ(rec_step, 10);
  reset_motion_queue();  // the closing step has run
  pass();
  EXPECT_EQ(rec_step, 4);
}

TEST_F(ChainRecovery, LeavingWithTheChangerHomeForgetsTheInterruptedStates) {
  struct row {
    const char* name;
    int16_t arm_tool, shuttle_away;
    int16_t bg_after;
  } rows[] = {
      {"home, arm empty", 0, 0, 0},
      {"tool in the arm", 7, 0, -308},
      {"shuttle away", 0, 1, -308},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_motion_queue();
    // Loaded per row because the first row clears it. -308 must survive when a tool is in the arm
    // or the shuttle is away, since the interrupted work is then still needed for a later recovery
    // choice.
    chain_tc_state.bg_state = -308;
    chain_tc_state.arm_tool = r.arm_tool;
    d.set_input(IN_SHUT_AT_STAND, r.shuttle_away ? 0 : 1);
    current_display = DISPLAY_TC_RECOVERY;
    rec_step = 14;
    door_op_pending = 0;
    d.set_input(IN_DOOR_CLOSED, 0);      // the door open: D closes it
    d.set_input(IN_SHUTTLE_NOT_OUT, 0);  // input 2 off, as the close asks
    type_line("D");
    pass();
    tick_count.fetch_add(1000);  // past the door's time
    pass();
    EXPECT_EQ(chain_tc_state.bg_state, r.bg_after);
  }
  d.set_input(IN_SHUT_AT_STAND, 1);
  d.set_input(IN_SHUTTLE_NOT_OUT, 1);
  chain_tc_state.arm_tool = 0;
}

TEST_F(ChainRecovery, AutomaticRecoveryPlansByTheInterruptedState) {
  reset_motion_queue();
  // The clamp and unclamp blocks are taken from their own builders rather than written out, so the
  // expected queues below follow whatever those builders queue.
  queue_tool_unclamp_sequence();
  const std::string unclamp = queued();
  reset_motion_queue();
  queue_tool_clamp_sequence();
  const std::string clamp = queued();
  // The foreground state decides before the background one: -700 with -300 queues nothing, but 0
  // with -300 queues 100. Stopped at 503, before step 504 exchanges the tool records, the plan
  // includes 3400; stopped at 505, after the exchange, it leaves 3400 out.
  struct row {
    int32_t fg;
    int16_t bg;
    std::string queued;
    int32_t ret, fg_after;
  } rows[] = {
      {-604, 0, "100 3000 3200 300", 4, -604},
      {-500, 0, "100 3000 3200 300", 4, -500},
      {-410, 0, "100 3000 3200 300", 4, -410},
      {-503, 0, "100 " + unclamp + " m 3100 3400 3000 " + clamp + " m 3200 300", 4, -503},
      {-505, 0, "100 " + unclamp + " m 3100 3000 " + clamp + " m 3200 300", 4, -505},
      {-700, -300, "", 11, -700},
      {0, -300, "100", 11, 0},
      {0, -306, "100 201 3000 3300 300", 4, 0},
      {0, -207, "100 201 3100 3300 300", 4, 0},
      {0, -150, "", 11, 0},
      {0, 0, "", 11, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.fg) + "/" + std::to_string(r.bg));
    // The planner appends to the queue, so without this a row would also read the blocks of the
    // row before.
    reset_motion_queue();
    chain_tc_state.fg_state = r.fg;
    chain_tc_state.bg_state = r.bg;
    EXPECT_EQ(plan_chain_auto_recovery(), r.ret);
    EXPECT_EQ(queued(), r.queued);
    // Planning uses up the background state in all rows but leaves the foreground state as it was.
    EXPECT_EQ(chain_tc_state.bg_state, 0);
    EXPECT_EQ(chain_tc_state.fg_state, r.fg_after);
  }
}

TEST_F(ChainRecovery, TheCageOpenShowsOnlyTheCageScreen) {
  // This switch enables the cage input; TearDown sets parameter 315 back to 0 so other tests
  // ignore the cage.
  d.set_param(315, CS4_TOOL_CAGE_DOOR);
  d.set_input(IN_CAGE, 1);
  rec_step = 11;
  pass();
  EXPECT_EQ(rec_step, 5);
  pass();
  EXPECT_TRUE(screen_shows("Please close cage door"));
  EXPECT_FALSE(screen_shows("For manual recovery functions press:"));
  // Closed with the key still on MANUAL: the screen stays.
  d.set_input(IN_CAGE, 0);
  d.set_pendant_switches(0x0);
  pass();
  EXPECT_EQ(rec_step, 5);
  // Two conditions end the cage screen: the cage closed and the key off MANUAL. The wizard then
  // goes to step 3 and chooses its screen afresh, as the changer may have been moved by hand.
  d.set_pendant_switches(0xf);
  pass();
  EXPECT_EQ(rec_step, 3);
  EXPECT_EQ(rec_cage_pause, 0);
}

TEST_F(ChainRecovery, AlarmsShowTheAlarmScreenAndYLeadsToTheAlarms) {
  rec_step = 11;
  machine_ready.store(0);
  pass();
  EXPECT_EQ(rec_step, 2);
  EXPECT_TRUE(screen_shows("Alarms exist. They must be cleared."));
  machine_ready.store(1);
  pass();
  // A lower-case y is enough here, unlike on the axis screen, and the exit leads to the alarm
  // display instead of the saved one.
  type_line("y");
  pass();
  EXPECT_EQ(rec_step, 0);
  EXPECT_EQ(current_display, DISPLAY_ALARMS);
}

}  // namespace
