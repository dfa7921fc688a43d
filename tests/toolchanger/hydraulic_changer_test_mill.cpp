// The hydraulic side-mount changer (type 8): its reset and restart, the
// command steps through the device-command dispatcher, the background
// through the background dispatcher, the STATUS box flags and the
// diagnostics view, on a changer standing home at pocket 1.
#include <gtest/gtest.h>

#include "../support/changer_driver.h"
#include "../screen/pages_support.h"

#include <cstring>
#include <string>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/mode_words.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t stop_result = -ALARM_TOOL_CHANGER_FAULT;

// The changer home: arm swung to the magazine, slide right, arm in at its CW
// end; the magazine locked at pocket one's mark; the cage closed.
struct HydChanger : ::testing::Test {
  changer_driver d;
  void SetUp() override {
    d.set_param(PAR_TOOL_CHANGER_TYPE, 8);
    d.set_param(PAR_NUMBER_OF_TOOLS, 20);
    d.set_param(PAR_SHUTTLE_START_DELAY, 100);
    d.set_param(PAR_SHUTTLE_STOP_DELAY, 100);
    home();
    machine_ready.store(1);
    clear_chain_tc_state();
    reset_hyd_changer_words();
    tc_current_pocket = 1;
    tc_target_pocket = 0;
    carousel_home_request = 0;
    tc_pendant_switches = 15;
    tool_in_spindle.store(0);
    current_display = DISPLAY_POSITION;
    operating_mode = MODE_MEM;
    alarm_count = 0;
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    for (int16_t p = 1; p <= 20; ++p) pocket_tool_table[p] = p;
  }
  void TearDown() override {
    machine_ready.store(0);
    clear_chain_tc_state();
    reset_hyd_changer_words();
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    tc_target_pocket = tc_current_pocket = 0;
    carousel_home_request = 0;
  }
  void home() {
    d.set_inputs({{HYD_IN_NOTCH_PIN, 0}, {HYD_IN_TOOL_RELEASE, 0}, {HYD_IN_TOOL_ONE, 0}, {HYD_IN_TC_MARK, 0},
                  {HYD_IN_ARM_IN, 0}, {HYD_IN_ARM_OUT, 1}, {HYD_IN_ARM_CCW, 1}, {HYD_IN_ARM_CW, 0},
                  {HYD_IN_SLIDE_MID, 1}, {HYD_IN_SLIDE_LEFT, 1}, {HYD_IN_SLIDE_RIGHT, 0}, {HYD_IN_SWING_SPIN, 1},
                  {HYD_IN_SWING_MAG, 0}, {HYD_IN_CAGE, 0}});
  }
  static int16_t call(int16_t code = -1) { return dispatch_tc_device_command(code); }
  static int16_t& bg() { return chain_tc_state.bg_state; }
  static int32_t& fg() { return chain_tc_state.fg_state; }
  static void background() { run_tool_changer_background(); }
};

// --- reset, restart, factory values ---

TEST_F(HydChanger, ResetForgetsWhatNeedsNoRecovery) {
  struct reset_case {
    int16_t soft, bg;
    int32_t fg;
    int16_t bg_after;
    int32_t fg_after;
  };
  const reset_case cases[] = {
      {0, 55, 0, 0, 0},       {0, 203, 0, -203, 0},   {0, 0, 2005, 0, 0},   {0, 0, 503, 0, -503},
      {0, -60, -1, 0, 0},     {0, 1202, 0, -1202, 0}, {1, 10, 0, 0, 0},     {1, 60, -1, 0, 0},
      {1, 55, 503, 55, 503},  {1, -203, -2005, -203, -2005},
  };
  for (const reset_case& c : cases) {
    bg() = c.bg;
    fg() = c.fg;
    reset_hyd_changer(c.soft);
    EXPECT_EQ(bg(), c.bg_after) << c.soft << " " << c.bg << " " << c.fg;
    EXPECT_EQ(fg(), c.fg_after) << c.soft << " " << c.bg << " " << c.fg;
  }
}

TEST_F(HydChanger, SoftResetDuringHomingForgetsThePocketAndStopsTheMagazine) {
  tc_current_pocket = -3;
  write_output_relay_hw(HYD_OUT_MAG_CW, 1);
  write_output_relay_hw(HYD_OUT_MAG_CCW, 1);
  fg() = 2004;
  reset_hyd_changer(1);
  EXPECT_EQ(fg(), 0);
  EXPECT_EQ(tc_current_pocket, 0);
  EXPECT_EQ(read_output(HYD_OUT_MAG_CW), 0);
  EXPECT_EQ(read_output(HYD_OUT_MAG_CCW), 0);
}

TEST_F(HydChanger, RestartAfterAFaultOnlySwitchesTheValvesOff) {
  bg() = -52;
  write_output_relay_hw(HYD_OUT_NOTCH_PIN, 1);
  write_output_relay_hw(HYD_OUT_ARM_IN, 1);
  const int16_t queued = motion_queue_count.load();
  const int16_t write = motion_queue_write_index.load();
  restart_hyd_changer();
  EXPECT_EQ(motion_queue_count.load(), queued);
  EXPECT_EQ(motion_queue_write_index.load(), write);
  EXPECT_EQ(read_output(HYD_OUT_NOTCH_PIN), 0);
  EXPECT_EQ(read_output(HYD_OUT_ARM_IN), 0);
  EXPECT_EQ(bg(), -52);
  EXPECT_EQ(carousel_home_request, 0);
}

TEST_F(HydChanger, FactoryValuesClearTheWholeRecord) {
  chain_tc_state = {3, -203, -504, 7, 1};
  clear_chain_tc_state();
  const chain_tc_state_rec zero{};
  EXPECT_EQ(std::memcmp(&chain_tc_state, &zero, sizeof zero), 0);
}

TEST_F(HydChanger, ArmHomeCheckPostsToolArmFault) {
  EXPECT_EQ(check_hyd_arm_home(), 1);
  EXPECT_EQ(alarm_count, 0);
  d.set_input(HYD_IN_SWING_MAG, 1);
  EXPECT_EQ(check_hyd_arm_home(), 0);
  ASSERT_EQ(alarm_count, 1);
  EXPECT_EQ(alarm_list[0], ALARM_ATC_TOOL_ARM_FAULT);
}

// --- command steps ---

TEST_F(HydChanger, ChangeStepsNeedACountedMagazineUnlessZeroReturn) {
  tc_current_pocket = 0;
  EXPECT_EQ(call(300), stop_result);
  operating_mode = MODE_ZERO_RET;
  fg() = 0;
  EXPECT_EQ(call(300), 1);
  // A code without a row fails.
  for (int16_t code : {250, 350, 450, 550, 607, 1050, 2500, 3500, 4050, 4150, 4250, 4304}) {
    fg() = 0;
    EXPECT_EQ(call(code), stop_result) << code;
  }
}

TEST_F(HydChanger, Step503WaitsExactly500Calls) {
  // The turn to the CCW end has arrived: the arm goes in, then 503 pauses.
  d.set_inputs({{HYD_IN_ARM_CCW, 0}, {HYD_IN_ARM_CW, 1}});
  hyd_arm_turn = 1;
  hyd_step_countdown = 100;
  EXPECT_EQ(call(502), 0);
  ASSERT_EQ(fg(), 503);
  EXPECT_EQ(read_output(HYD_OUT_ARM_IN), 1);
  // Every switch may change: 503 looks at none of them.
  d.set_inputs({{HYD_IN_SLIDE_RIGHT, 1}, {HYD_IN_ARM_IN, 1}, {HYD_IN_SWING_MAG, 1}});
  int calls = 0;
  while (fg() == 503 && calls < 1000) {
    EXPECT_EQ(call(), 0);
    ++calls;
  }
  EXPECT_EQ(calls, 500);
  EXPECT_EQ(fg(), 504);
}

TEST_F(HydChanger, Step504ExchangesEvenWithTheArmAtNeitherEnd) {
  tool_in_spindle.store(4);
  pocket_tool_table[0] = 4;
  chain_tc_state.arm_tool = 9;
  d.set_inputs({{HYD_IN_ARM_IN, 0}, {HYD_IN_ARM_CW, 1}, {HYD_IN_ARM_CCW, 1}});
  fg() = 504;
  hyd_step_countdown = 100;
  EXPECT_EQ(call(504), stop_result);
  EXPECT_EQ(tool_in_spindle.load(), 9);
  EXPECT_EQ(pocket_tool_table[0], 9);
  EXPECT_EQ(chain_tc_state.arm_tool, 4);
  EXPECT_EQ(fg(), -504);
  // At an end the step finishes and records it.
  d.set_input(HYD_IN_ARM_CCW, 0);
  fg() = 0;
  hyd_step_countdown = 100;
  EXPECT_EQ(call(504), 1);
  EXPECT_EQ(tool_in_spindle.load(), 4);
  EXPECT_EQ(chain_tc_state.arm_end, 1);
}

TEST_F(HydChanger, HomingCountsMarksDownAndFailsPastTheToolCount) {
  // Away from pocket one: the arm is home, the pin comes out, the magazine runs CW.
  d.set_input(HYD_IN_TOOL_ONE, 1);
  EXPECT_EQ(call(2000), 0);
  EXPECT_EQ(carousel_home_request, -1);
  EXPECT_EQ(call(), 0);  // 2001 -> 2002
  EXPECT_EQ(call(), 0);  // 2002 -> 2003
  EXPECT_EQ(call(), 0);  // 2003 -> 2004: pin pulled
  EXPECT_EQ(fg(), 2004);
  EXPECT_EQ(tc_current_pocket, 0);
  d.set_input(HYD_IN_NOTCH_PIN, 1);
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(fg(), 2005);
  EXPECT_EQ(read_output(HYD_OUT_MAG_CW), 1);
  // Marks pass without pocket one: the count goes down until it passes N (20).
  int16_t r = 0;
  int marks = 0;
  for (int i = 0; i < 100 && r == 0; ++i) {
    d.set_input(HYD_IN_TC_MARK, 1);
    r = call();
    if (r != 0) break;
    d.set_input(HYD_IN_TC_MARK, 0);
    r = call();
    if (r == 0) {
      ++marks;
      EXPECT_EQ(tc_current_pocket, -marks);
    }
  }
  EXPECT_EQ(r, stop_result);
  EXPECT_EQ(marks, 21);
  EXPECT_EQ(fg(), -2006);
  EXPECT_EQ(read_output(HYD_OUT_MAG_CW), 0);
  EXPECT_EQ(read_output(HYD_OUT_NOTCH_PIN), 0);
}

TEST_F(HydChanger, HomingAtPocketOneFinishesWithoutMoving) {
  d.run(2000, 100);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(fg(), 2003);
  EXPECT_EQ(tc_current_pocket, 1);
  EXPECT_EQ(carousel_home_request, 0);
  EXPECT_FALSE(d.output_touched(HYD_OUT_MAG_CW));
  EXPECT_FALSE(d.output_touched(HYD_OUT_NOTCH_PIN));
}

TEST_F(HydChanger, Step2004NeverEntersStep2005BeforeThePinIsOut) {
  d.set_input(HYD_IN_TOOL_ONE, 1);
  fg() = 0;
  EXPECT_EQ(call(2003), 0);
  EXPECT_EQ(fg(), 2004);
  EXPECT_EQ(read_output(HYD_OUT_NOTCH_PIN), 1);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(call(), 0);
  EXPECT_EQ(fg(), 2004);
  EXPECT_EQ(read_output(HYD_OUT_MAG_CW), 0);
  // The pin is out: the magazine starts and 2005 waits for the next call,
  // even with the mark already left.
  d.set_inputs({{HYD_IN_NOTCH_PIN, 1}, {HYD_IN_TC_MARK, 1}});
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(fg(), 2005);
  EXPECT_EQ(read_output(HYD_OUT_MAG_CW), 1);
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(fg(), 2006);
  // A pin that never comes out times out in 2004.
  d.set_inputs({{HYD_IN_NOTCH_PIN, 0}, {HYD_IN_TC_MARK, 0}});
  fg() = 0;
  EXPECT_EQ(d.run(2003, 1000), stop_result);
  EXPECT_EQ(fg(), -2004);
}

TEST_F(HydChanger, ManualMoveFinishesAtItsSwitchOrTimesOut) {
  // 1300 with the arm already at its CW end: done on the next call, valve left on.
  EXPECT_EQ(call(1300), 0);
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(read_output(HYD_OUT_ARM_CW), 1);
  // 1500 never arriving: both valves off after 100 calls.
  EXPECT_EQ(d.run(1500, 1000), 1);
  EXPECT_EQ(d.pass, 101);
  EXPECT_EQ(read_output(HYD_OUT_ARM_OUT), 0);
  EXPECT_EQ(read_output(HYD_OUT_ARM_IN), 0);
}

// --- background ---

TEST_F(HydChanger, BackgroundTakesTheShorterWay) {
  struct way_case {
    int16_t tools, pocket, target, direction;
  };
  const way_case cases[] = {{24, 2, 23, -1}, {24, 2, 14, 1}, {24, 14, 2, -1}, {24, 23, 2, 1}, {20, 20, 1, 1}, {20, 1, 20, -1}};
  for (const way_case& c : cases) {
    d.set_param(PAR_NUMBER_OF_TOOLS, c.tools);
    tc_current_pocket = c.pocket;
    hyd_bg_target = c.target;
    bg() = 2;
    background();
    EXPECT_EQ(bg(), 3) << c.pocket << " to " << c.target;
    EXPECT_EQ(hyd_mag_direction, c.direction) << c.pocket << " to " << c.target;
  }
}

TEST_F(HydChanger, LeavingTheMarkCountsThePocketAndWraps) {
  d.set_param(PAR_NUMBER_OF_TOOLS, 20);
  tc_current_pocket = 20;
  tc_target_pocket = 3;
  hyd_bg_latched_target = 3;
  hyd_bg_target = 3;
  hyd_mag_direction = 1;
  hyd_bg_countdown = 100;
  bg() = 5;
  d.set_inputs({{HYD_IN_TOOL_ONE, 1}, {HYD_IN_TC_MARK, 1}, {HYD_IN_NOTCH_PIN, 1}});
  background();
  EXPECT_EQ(tc_current_pocket, 1);
  EXPECT_EQ(bg(), 6);
}

TEST_F(HydChanger, CageOpenedInState202PausesAndResumesWithTheSameCountdown) {
  bg() = 202;
  hyd_bg_countdown = 37;
  for (int16_t o : {HYD_OUT_ARM_IN, HYD_OUT_ARM_CW, HYD_OUT_SLIDE_LEFT, HYD_OUT_SWING_MAG})
    write_output_relay_hw(o, 1);
  d.set_input(HYD_IN_CAGE, 1);
  background();
  EXPECT_EQ(bg(), 1202);
  for (int16_t o : {HYD_OUT_ARM_IN, HYD_OUT_ARM_CW, HYD_OUT_SLIDE_LEFT, HYD_OUT_SWING_MAG, HYD_OUT_NOTCH_PIN})
    EXPECT_EQ(read_output(o), 0) << o;
  background();  // waits while open
  EXPECT_EQ(bg(), 1202);
  d.set_input(HYD_IN_CAGE, 0);
  background();
  EXPECT_EQ(bg(), 202);
  EXPECT_EQ(hyd_bg_countdown, 37);
  EXPECT_EQ(read_output(HYD_OUT_ARM_IN), 1);
  EXPECT_EQ(read_output(HYD_OUT_ARM_CW), 1);  // the held turn at the CW end
  EXPECT_EQ(read_output(HYD_OUT_SLIDE_LEFT), 1);
  EXPECT_EQ(read_output(HYD_OUT_SWING_MAG), 0);
}

TEST_F(HydChanger, BackgroundLeavesTheArmToARunningCommandStep) {
  fg() = 503;
  bg() = 201;
  hyd_bg_countdown = 1;
  background();
  EXPECT_EQ(bg(), 201);
  EXPECT_EQ(hyd_bg_countdown, 1);
}

TEST_F(HydChanger, TwoHundredToolsStayInsideThePocketTable) {
  d.set_param(PAR_NUMBER_OF_TOOLS, 200);
  EXPECT_EQ(pocket_count(), pocket_table_size - 1);
  EXPECT_EQ(hyd_pocket_entry(200), -1);
  EXPECT_EQ(hyd_pocket_entry(-3), -1);
  // A fetch from a pocket count beyond the table stops instead of reading it.
  tc_current_pocket = 200;
  tc_target_pocket = 200;
  hyd_bg_latched_target = 200;
  bg() = 202;
  hyd_bg_countdown = 10;
  d.set_input(HYD_IN_SLIDE_LEFT, 0);
  background();
  EXPECT_EQ(bg(), -202);
  EXPECT_EQ(chain_tc_state.arm_tool, 0);
  // The entry rule with a target beyond the table: its entry matches no tool.
  bg() = 0;
  tool_in_spindle.store(5);
  tc_target_pocket = 200;
  background();
  EXPECT_EQ(bg(), 2);
  EXPECT_EQ(hyd_bg_target, 200);
  d.set_param(PAR_NUMBER_OF_TOOLS, 0);
  tc_current_pocket = 1;
  EXPECT_EQ(hyd_pocket_entry(1), -1);
}

TEST_F(HydChanger, FootPedalReleasesTheToolFromTheSecondPass) {
  tc_pendant_switches = 0x3;  // MAN, pedal pressed, buttons released
  background();
  EXPECT_EQ(hyd_pedal_latch, 1);
  EXPECT_EQ(read_output(HYD_OUT_TOOL_RELEASE), 0);
  background();
  EXPECT_EQ(read_output(HYD_OUT_TOOL_RELEASE), 1);
  tc_pendant_switches = 0xB;
  background();
  EXPECT_EQ(read_output(HYD_OUT_TOOL_RELEASE), 0);
  EXPECT_EQ(hyd_pedal_latch, 0);
}

// --- STATUS box flags and diagnostics view ---

TEST_F(HydChanger, StatusFlagsOnlyForTypesSevenAndEight) {
  pages_test::fresh_pages();
  window_rec win{};
  create_window(&win, "", 0, 243, 200, 600, 622, 26);
  draw_window(&win, -1);
  struct flag_case {
    int16_t type, bg;
    uint8_t pendant;
    int16_t cage;
    int32_t draws;
  };
  const flag_case cases[] = {{8, 55, 15, 0, 1}, {8, 57, 15, 0, 0}, {8, 0, 11, 0, 1}, {8, 0, 15, 1, 1},
                             {8, 3, 11, 1, 2},  {5, 55, 11, 1, 0}, {10, 55, 11, 1, 0}};
  for (const flag_case& c : cases) {
    d.set_param(PAR_TOOL_CHANGER_TYPE, c.type);
    reset_hyd_background_words();
    bg() = c.bg;
    tc_pendant_switches = c.pendant;
    d.set_input(HYD_IN_CAGE, c.cage);
    const int32_t before = window_text_draw_count;
    draw_tc_status_flags(&win);
    EXPECT_EQ(window_text_draw_count - before, c.draws) << c.type << " " << c.bg;
  }
  // A flag that goes off is erased once.
  d.set_param(PAR_TOOL_CHANGER_TYPE, 8);
  reset_hyd_background_words();
  bg() = 55;
  d.set_input(HYD_IN_CAGE, 0);
  tc_pendant_switches = 15;
  draw_tc_status_flags(&win);
  bg() = 0;
  int32_t before = window_text_draw_count;
  draw_tc_status_flags(&win);
  EXPECT_EQ(window_text_draw_count - before, 1);
  before = window_text_draw_count;
  draw_tc_status_flags(&win);
  EXPECT_EQ(window_text_draw_count - before, 0);
}

TEST_F(HydChanger, DiagnosticsViewSamplesRedrawsAndShowsTheSign) {
  pages_test::fresh_pages();
  reset_hyd_panel_words();
  tc_pendant_switches = 15;
  current_display = DISPLAY_POSITION;
  tick_count.store(1000);
  fg() = -2005;
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).substr(0, 12), "DRAXO INPUTS");
  EXPECT_EQ(pages_test::text_row(2).substr(19, 12), "DRAXO STATES");
  EXPECT_EQ(pages_test::text_row(2).substr(38, 13), "DRAXO OUTPUTS");
  EXPECT_EQ(pages_test::text_row(3).substr(0, 13), "NOTCH PIN IN*");
  EXPECT_EQ(pages_test::text_row(4).substr(19, 8), "FG State");
  EXPECT_EQ(pages_test::text_row(4).substr(32, 5), "-2005");
  EXPECT_EQ(pages_test::text_row(10).substr(26, 4), "0   ");  // no emergency stop
  EXPECT_EQ(pages_test::text_row(10).substr(32, 5), "    f");
  EXPECT_EQ(pages_test::text_row(11).substr(20, 4), "AUTO");
  // A change within the sample time waits for the next sample.
  fg() = 401;
  tc_pendant_switches = 0x9;  // MAN, CW pressed
  tick_count.store(1004);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(4).substr(32, 5), "-2005");
  tick_count.store(1006);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(4).substr(32, 5), "  401");
  EXPECT_EQ(pages_test::text_row(11).substr(20, 4), "MAN");
  EXPECT_EQ(pages_test::text_row(12).substr(20, 4), "CW  ");
  EXPECT_EQ(pages_test::text_row(13).find("CCW"), std::string::npos);
  // Only what changed is drawn ...
  clear_screen_text_map();
  tick_count.store(1012);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).find("DRAXO"), std::string::npos);
  // ... until the view has not been drawn for more than 25 ticks.
  tick_count.store(1012 + 5 + 26);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).substr(0, 12), "DRAXO INPUTS");
  EXPECT_EQ(pages_test::text_row(4).substr(32, 5), "  401");
  // The debug position displays start the view at column 2, row 5.
  clear_screen_text_map();
  current_display = 22;
  tick_count.store(2000);
  show_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(5).substr(2, 12), "DRAXO INPUTS");
  current_display = DISPLAY_POSITION;
}

}  // namespace
