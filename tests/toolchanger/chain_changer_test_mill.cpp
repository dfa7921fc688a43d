// The chain changer (type 7): its command steps through the device-command
// dispatcher, the pocket at the change position, the background sequence
// through the background dispatcher, the battery-backed record and the
// diagnostics panel, on a chain changer standing home at pocket 1.
#include <gtest/gtest.h>

#include "../support/changer_driver.h"
#include "../support/temp_dir.h"
#include "../screen/pages_support.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "emulator/memory_images.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/io_numbers.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "offsets/pocket_table.h"
#include "screen/frame_buffer_driver.h"
#include "screen/screen_pass.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t B = 4;

// A chain changer at home: shuttle at stand-by and at its mark, arm in at
// the CW level, air good, chain at pocket 1, servos on and the chain axis
// zeroed; one count per axis unit on the chain axis.
struct ChainChanger : ::testing::Test {
  changer_driver d;
  int32_t saved_ratio = 0;
  int32_t saved_switches = 0;
  int32_t saved_scale = 0;
  void SetUp() override {
    saved_ratio = get_axis_parameter(KIND_RATIO, B);
    saved_switches = axis_switches(B);
    saved_scale = axis_unit_scale[B];
    axis_unit_scale[B] = 1000;
    set_axis_parameter(KIND_RATIO, B, 1000);
    set_axis_parameter(KIND_SWITCHES, B, 0);
    d.set_param(PAR_TOOL_CHANGER_TYPE, 7);
    d.set_param(PAR_NUMBER_OF_TOOLS, 20);
    d.set_param(PAR_TURRET_START_DELAY, 100);
    d.set_param(PAR_TURRET_STOP_DELAY, 100);
    d.set_param(PAR_ARM_START_TIMEOUT, 100);
    d.set_param(PAR_ARM_BUMP_TIME, 50);
    d.set_inputs({{INPUT_TOOL_CHANGER_IN, 1}, {INPUT_TOOL_CHANGER_OUT, 0}, {INPUT_LOW_AIR_PRESSURE, 0},
                  {CHAIN_IN_ARM_IN, 0}, {CHAIN_IN_ARM_OUT, 1}, {CHAIN_IN_ARM_CCW, 0},
                  {CHAIN_IN_ARM_CW, 1}, {INPUT_AUTO_DOOR_SWITCH_2, 0}, {CHAIN_IN_SHUT_AT_MARK, 1},
                  {CHAIN_IN_SHUT_AT_CHAIN, 0}, {CHAIN_IN_SHUT_AT_STAND, 1}, {CHAIN_IN_SHUT_AT_SPIN, 0}});
    machine_ready.store(1);
    changer_driver::set_axis_zeroed(B, -1);
    changer_driver::set_axis_command_word(B, 0);
    clear_chain_tc_state();
    reset_chain_tc_words();
    tc_target_pocket = 0;
    tc_pendant_switches = 15;
    current_display = DISPLAY_POSITION;
    alarm_count = 0;
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    for (int16_t p = 1; p <= 20; ++p) pocket_tool_table[p] = p;
  }
  void TearDown() override {
    set_axis_parameter(KIND_RATIO, B, saved_ratio);
    axis_unit_scale[B] = saved_scale;
    set_axis_parameter(KIND_SWITCHES, B, saved_switches);
    machine_ready.store(0);
    clear_chain_tc_state();
    reset_chain_tc_words();
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    tc_target_pocket = 0;
  }
  // One call of the command sequence as the dispatcher makes it.
  static int16_t call(int16_t code = -1) { return dispatch_tc_device_command(code); }
  static int16_t fg() { return int16_t(chain_tc_state.fg_state); }
  static int16_t bg() { return chain_tc_state.bg_state; }
  static void at_angle(int32_t units) { changer_driver::set_axis_position(B, units_to_counts(units, B)); }
};

TEST_F(ChainChanger, Step406GoesOnWithTheArmInAndWaitsForAir) {
  // Arm in and air good: straight to 409, the shuttle drive stays on.
  set_shuttle_drive(0);
  EXPECT_EQ(call(406), 0);
  EXPECT_EQ(get_chain_tc_fg_step(), 409);
  EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_SPIN), 1);

  // LOW AIR: the shuttle stops for 200 calls, then 408 waits for the air.
  d.set_input(INPUT_LOW_AIR_PRESSURE, 1);
  EXPECT_EQ(call(406), 0);
  EXPECT_EQ(fg(), 407);
  EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_SPIN), 0);
  for (int i = 0; i < 199; ++i) call();
  EXPECT_EQ(fg(), 407);
  call();
  EXPECT_EQ(fg(), 408);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(call(), 0);
  EXPECT_EQ(fg(), 408);
  d.set_input(INPUT_LOW_AIR_PRESSURE, 0);
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(fg(), 409);
  EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_SPIN), 1);

  // Air that never returns: alarm 120 after parameter 61 calls of 408.
  d.set_input(INPUT_LOW_AIR_PRESSURE, 1);
  call(406);
  for (int i = 0; i < 200; ++i) call();
  ASSERT_EQ(fg(), 408);
  int16_t r = 0;
  int calls = 0;
  while (r == 0 && calls < 1000) {
    r = call();
    ++calls;
  }
  EXPECT_EQ(r, -ALARM_LOW_AIR_PRESSURE);
  EXPECT_EQ(calls, 100);
  EXPECT_EQ(fg(), -408);
  EXPECT_EQ(prev_fg_state, 408);
}

// The return trip from the spindle: the shuttle passes marks until step 607.
TEST_F(ChainChanger, ReturnTripStopsAtTheMarkGivenByTheMarkCount) {
  struct trip_case {
    int16_t mark_count;
    int marks;  // the mark at which step 607 is reached
  };
  const trip_case cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {5, 5}};
  for (const trip_case& c : cases) {
    clear_chain_tc_state();
    reset_chain_tc_words();
    d.set_inputs({{CHAIN_IN_SHUT_AT_STAND, 0}, {CHAIN_IN_SHUT_AT_SPIN, 1}, {CHAIN_IN_SHUT_AT_MARK, 1},
                  {INPUT_TOOL_CHANGER_OUT, 1}});
    set_chain_tc_mark_count(c.mark_count);
    EXPECT_EQ(call(600), 0);
    while (fg() != 603 && fg() > 0) call();
    ASSERT_EQ(fg(), 603) << c.mark_count;
    EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_CHAIN), 1);
    d.set_inputs({{CHAIN_IN_SHUT_AT_SPIN, 0}, {INPUT_TOOL_CHANGER_OUT, 0}});
    // Mark pulses: 3 calls off, 3 calls on.
    int marks = 0, reached = -1;
    for (int i = 0; i < 200 && reached < 0; ++i) {
      const bool on = (i / 3) % 2 == 1;
      if (on && i % 3 == 0) ++marks;
      d.set_input(CHAIN_IN_SHUT_AT_MARK, on ? 1 : 0);
      call();
      if (get_chain_tc_fg_step() == 607 || get_chain_tc_fg_step() == 608) reached = marks;
      ASSERT_GT(fg(), 0) << c.mark_count;
    }
    EXPECT_EQ(reached, c.marks) << c.mark_count;
  }
}

TEST_F(ChainChanger, Step608WithTheArmOutHandsThePutAwayToTheBackground) {
  // Back from the spindle to the first mark (mark count 0).
  d.set_inputs({{CHAIN_IN_SHUT_AT_STAND, 0}, {CHAIN_IN_SHUT_AT_SPIN, 1}, {INPUT_TOOL_CHANGER_OUT, 1}});
  tc_target_pocket = 5;
  EXPECT_EQ(call(600), 0);
  while (fg() != 603 && fg() > 0) call();
  ASSERT_EQ(fg(), 603);
  d.set_inputs({{CHAIN_IN_SHUT_AT_SPIN, 0}, {INPUT_TOOL_CHANGER_OUT, 0}, {CHAIN_IN_SHUT_AT_MARK, 0}});
  call();
  d.set_input(CHAIN_IN_SHUT_AT_MARK, 1);
  call();
  call();
  ASSERT_EQ(get_chain_tc_fg_step(), 608);
  // The arm went out early on the way (as for a put-away on the return) and
  // the shuttle arrives home: the command ends and the background puts away.
  set_chain_tc_early_arm_out(1);
  d.set_inputs({{CHAIN_IN_ARM_IN, 1}, {CHAIN_IN_ARM_OUT, 0}, {CHAIN_IN_SHUT_AT_STAND, 1}});
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(fg(), 0);
  EXPECT_EQ(bg(), 300);
  EXPECT_EQ(tc_target_pocket, 0);
}

TEST_F(ChainChanger, Step504ExchangesTheRecordsEvenWhenItAborts) {
  for (const bool level : {true, false}) {
    clear_chain_tc_state();
    reset_chain_tc_words();
    d.set_inputs({{CHAIN_IN_SHUT_AT_STAND, 0}, {CHAIN_IN_SHUT_AT_SPIN, 1}, {INPUT_TOOL_CHANGER_OUT, 1},
                  {CHAIN_IN_ARM_CW, 1}});
    chain_tc_state.arm_tool = 7;
    tool_in_spindle.store(3);
    pocket_flags[7] = 'L';
    EXPECT_EQ(call(503), 0);  // the timer runs out: 504 pulls the arm in
    EXPECT_EQ(fg(), 504);
    EXPECT_EQ(read_output(CHAIN_OUT_ARM_IN), 1);
    if (!level) d.set_input(CHAIN_IN_ARM_CW, 0);
    const int16_t r = call();
    EXPECT_EQ(chain_tc_state.arm_tool, 3) << level;
    EXPECT_EQ(tool_in_spindle.load(), 7) << level;
    EXPECT_EQ(pocket_tool_table[0], 7) << level;
    EXPECT_EQ(pocket_flags[0], 'L') << level;
    if (level) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(fg(), 505);
      EXPECT_EQ(chain_tc_state.arm_end, 0);
    } else {
      EXPECT_EQ(r, -ALARM_ATC_DOUBLE_ARM_POSITION);
      EXPECT_EQ(fg(), -504);
    }
    pocket_flags[7] = ' ';
    pocket_flags[0] = ' ';
  }
}

TEST_F(ChainChanger, ManualShuttleJogEndsAtOnceWithoutABumpTime) {
  for (const int32_t bump : {0, 1, 5}) {
    clear_chain_tc_state();
    reset_chain_tc_words();
    d.set_param(PAR_ARM_BUMP_TIME, bump);
    EXPECT_EQ(call(1000), 0);
    EXPECT_EQ(fg(), 1001);
    const int16_t r = call();
    if (bump <= 1) {
      EXPECT_EQ(r, 1) << bump;
      EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_CHAIN), 0) << bump;
      EXPECT_EQ(fg(), 0) << bump;
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_CHAIN), 1);
      int16_t end = 0;
      for (int i = 0; i < 10 && end == 0; ++i) end = call();
      EXPECT_EQ(end, 1);
      EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_CHAIN), 0);
      EXPECT_EQ(fg(), 0);
    }
  }
}

TEST_F(ChainChanger, WatchdogAbortsACommandAfterTenThousandCalls) {
  d.set_param(PAR_TURRET_STOP_DELAY, 30000);
  d.set_input(INPUT_LOW_AIR_PRESSURE, 1);  // 408 waits for air longer than the watchdog
  EXPECT_EQ(call(406), 0);
  int16_t r = 0;
  int calls = 0;
  while (r == 0 && calls < 20000) {
    r = call();
    ++calls;
  }
  EXPECT_EQ(r, -ALARM_TOOL_CHANGER_FAULT);
  EXPECT_EQ(calls, 10000);
  EXPECT_EQ(fg(), -408);
  EXPECT_EQ(read_output(CHAIN_OUT_SHUT_TO_SPIN), 0);
}

TEST_F(ChainChanger, GateFaultsAndTheBackgroundsPendingAlarm) {
  tc_target_pocket = -5;
  EXPECT_EQ(call(400), -ALARM_POCKET_TOOL_TABLE_ERROR);
  EXPECT_EQ(tc_target_pocket, 0);
  set_axis_parameter(KIND_SWITCHES, B, SW_DISABLED);
  EXPECT_EQ(call(400), -ALARM_B_AXIS_DISABLED);
  set_axis_parameter(KIND_SWITCHES, B, 0);
  // A fault the background parked is reported by the next command.
  chain_tc_state.bg_state = 205;
  fault_chain_tc_background(ALARM_ATC_MOTOR_TIMEOUT);
  EXPECT_EQ(bg(), -205);
  EXPECT_EQ(call(400), -ALARM_ATC_MOTOR_TIMEOUT);
  EXPECT_EQ(call(400), -ALARM_TOOL_CHANGER_FAULT);  // reported once; then the plain fault
  // Both arm switches reading "in" and "out" contradict each other.
  chain_tc_state.bg_state = 0;
  d.set_input(CHAIN_IN_ARM_OUT, 0);
  EXPECT_EQ(call(400), -ALARM_ATC_SWITCH_FAULT);
}

TEST_F(ChainChanger, PocketAtTheChangePosition) {
  struct angle_case {
    int32_t angle;
    int16_t pocket;
  };
  const angle_case cases[] = {{0, 1}, {-9000, 2}, {9000, 1}, {9001, 20}, {360000, 1}, {-18000, 2},
                              {-342000, 20}, {-720000, 1}};
  for (const angle_case& c : cases) {
    at_angle(c.angle);
    EXPECT_EQ(get_chain_pocket_at_change_position(), c.pocket) << c.angle;
    EXPECT_EQ(get_carousel_pocket(), c.pocket) << c.angle;
  }
  EXPECT_EQ(chain_pocket_angle(19), -324000);
  // No pockets: no pocket, no division.
  d.set_param(PAR_NUMBER_OF_TOOLS, 0);
  at_angle(9000);
  EXPECT_EQ(get_chain_pocket_at_change_position(), 0);
  EXPECT_EQ(chain_pocket_angle(5), 0);
  EXPECT_EQ(call(400), -ALARM_TOOL_CHANGER_FAULT);  // a command finds no pocket at the change position
}

TEST_F(ChainChanger, RecordEntriesForResetAndPowerUp) {
  struct mark_case {
    int16_t ready, bg, fg, bg_after, fg_after;
  };
  const mark_case cases[] = {
      {0, 203, 504, -203, -504}, {0, 1205, 1001, 0, 0}, {0, -55, -1, -55, 0},
      {1, 7, 600, 0, 600},      {1, 57, -1, 57, 0},      {1, -7, -3000, -7, -3000},
  };
  for (const mark_case& c : cases) {
    chain_tc_state.bg_state = c.bg;
    chain_tc_state.fg_state = c.fg;
    mark_chain_tc_interrupted(c.ready);
    EXPECT_EQ(bg(), c.bg_after) << c.bg;
    EXPECT_EQ(chain_tc_state.fg_state, c.fg_after) << c.fg;
  }
  // Shuttle home and retracted.
  EXPECT_EQ(is_chain_shuttle_home(), -1);
  EXPECT_EQ(check_chain_shuttle_retracted(), 1);
  d.set_input(CHAIN_IN_SHUT_AT_STAND, 0);
  EXPECT_EQ(is_chain_shuttle_home(), 0);
  d.set_input(INPUT_TOOL_CHANGER_OUT, 1);
  EXPECT_EQ(check_chain_shuttle_retracted(), 0);
  EXPECT_EQ(alarm_count, 1);
  EXPECT_EQ(alarm_list[0], ALARM_ATC_TOOL_ARM_FAULT);
}

// --- the background sequence ---

TEST_F(ChainChanger, BackgroundTakesTheShorterWayRound) {
  at_angle(chain_pocket_angle(2));
  tool_in_spindle.store(5);
  pocket_tool_table[0] = 5;
  tc_target_pocket = 19;
  run_tool_changer_background();  // starts the fetch
  EXPECT_EQ(bg(), 3);
  run_tool_changer_background();  // delta 17 of 20 pockets: one turn back first
  EXPECT_EQ(bg(), 4);
  const int32_t start = axis_position_regs[B][1].load();
  EXPECT_EQ(start, units_to_counts(chain_pocket_angle(2) - 360000, B));
  for (int i = 0; i < 10; ++i) run_tool_changer_background();
  EXPECT_EQ(bg(), 5);
  EXPECT_EQ(axis_command_word[B].load(), 14);
  EXPECT_EQ(axis_command_position[B].load() - start, units_to_counts(3 * 18000, B));  // +3 pockets
  // The move ends at the pocket; the fetch goes on to take the tool.
  changer_driver::set_axis_position(B, axis_command_position[B].load());
  changer_driver::set_axis_command_word(B, 0);
  run_tool_changer_background();
  run_tool_changer_background();
  run_tool_changer_background();
  EXPECT_EQ(bg(), 200);
  EXPECT_EQ(get_chain_pocket_at_change_position(), 19);
}

TEST_F(ChainChanger, PendantJogThenTheNextFetchUnwindsOneTurnPerPass) {
  d.set_param(315, CS4_TOOL_CAGE_DOOR);
  tool_in_spindle.store(5);
  pocket_tool_table[0] = 5;
  // AUTO: the pendant never jogs.
  tc_pendant_switches = 15;
  for (int i = 0; i < 5; ++i) run_tool_changer_background();
  EXPECT_EQ(bg(), 0);
  EXPECT_EQ(axis_command_word[B].load(), 0);
  // Manual with CW held: two turns of jog.
  tc_pendant_switches = 0x1;
  run_tool_changer_background();
  EXPECT_EQ(bg(), 5);
  EXPECT_EQ(axis_command_word[B].load(), 14);
  EXPECT_EQ(axis_command_position[B].load(), units_to_counts(-720000, B));
  // CW released: the jog stops where the axis is, off a pocket.
  tc_pendant_switches = 0x3;
  changer_driver::set_axis_position(B, units_to_counts(800000, B));
  run_tool_changer_background();
  changer_driver::set_axis_command_word(B, 0);
  tc_pendant_switches = 15;
  for (int i = 0; i < 10 && bg() != 0; ++i) run_tool_changer_background();
  EXPECT_EQ(bg(), 0);
  // The next fetch first brings the axis back inside one turn, a turn a pass.
  tc_target_pocket = 3;
  run_tool_changer_background();
  EXPECT_EQ(bg(), 2);
  const int32_t expected[] = {440000, 80000, -280000};
  for (int32_t e : expected) {
    run_tool_changer_background();
    EXPECT_EQ(axis_position_regs[B][1].load(), units_to_counts(e, B));
  }
  EXPECT_EQ(bg(), 2);
  run_tool_changer_background();  // inside one turn: on to the move
  EXPECT_EQ(bg(), 3);
  EXPECT_EQ(axis_position_regs[B][1].load(), units_to_counts(-280000, B));
}

TEST_F(ChainChanger, CageOpenedWhilePuttingAwayPushesTheToolInAgain) {
  d.set_param(315, CS4_TOOL_CAGE_DOOR);
  d.set_inputs({{CHAIN_IN_SHUT_AT_STAND, 0}, {CHAIN_IN_SHUT_AT_MARK, 1}, {CHAIN_IN_SHUT_AT_CHAIN, 1},
                {CHAIN_IN_ARM_IN, 1}, {CHAIN_IN_ARM_OUT, 0}});
  chain_tc_state.arm_tool = 1;
  chain_tc_state.bg_state = 303;
  run_tool_changer_background();
  EXPECT_EQ(bg(), 304);
  EXPECT_EQ(read_output(CHAIN_OUT_ARM_IN), 1);
  d.set_input(INPUT_AUTO_DOOR_SWITCH_2, 1);  // the cage opens
  run_tool_changer_background();
  EXPECT_EQ(bg(), 1304);
  EXPECT_EQ(read_output(CHAIN_OUT_ARM_IN), 0);
  d.set_input(INPUT_AUTO_DOOR_SWITCH_2, 0);  // and closes
  run_tool_changer_background();
  EXPECT_EQ(bg(), 1304);
  EXPECT_EQ(read_output(CHAIN_OUT_ARM_OUT), 1);  // the arm is pulled out again
  run_tool_changer_background();
  EXPECT_EQ(bg(), 303);
  for (int i = 0; i < 50; ++i) run_tool_changer_background();
  EXPECT_EQ(bg(), 304);
  EXPECT_EQ(read_output(CHAIN_OUT_ARM_IN), 1);  // and pushes the tool in again
  EXPECT_EQ(chain_tc_state.arm_tool, 1);
}

TEST_F(ChainChanger, RecordSurvivesSavingAndLoadingTheImage) {
  temp_dir dir(true);
  std::filesystem::create_directory("memory");
  chain_tc_state = chain_tc_state_rec{0x1, -204, -503, 17, 1};
  prev_fg_state = 503;
  prev_bg_state = 204;
  ASSERT_NE(save_memory_images(), 0);
  clear_chain_tc_state();
  ASSERT_EQ(load_memory_images() & 1, 1);
  EXPECT_EQ(chain_tc_state.tc_flags, 0x1);
  EXPECT_EQ(chain_tc_state.bg_state, -204);
  EXPECT_EQ(chain_tc_state.fg_state, -503);
  EXPECT_EQ(get_chain_tc_arm_tool(), 17);
  EXPECT_EQ(chain_tc_state.arm_end, 1);
  EXPECT_EQ(prev_fg_state, 503);
  EXPECT_EQ(prev_bg_state, 204);
  // RAM resets leave it; the factory values clear it.
  reset_tool_changer_words();
  EXPECT_EQ(get_chain_tc_arm_tool(), 17);
  clear_chain_tc_state();
  EXPECT_EQ(chain_tc_state.fg_state, 0);
  EXPECT_EQ(prev_fg_state, 0);
}

// --- the panel ---

TEST_F(ChainChanger, PanelSamplesAtMostEveryFiveTicksAndRedrawsAfterTwentyFive) {
  pages_test::fresh_pages();
  reset_chain_tc_panel_words();
  current_display = DISPLAY_POSITION;
  tick_count.store(1000);
  chain_tc_state.fg_state = -504;
  show_chain_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).substr(0, 15), "CHAIN TC INPUTS");
  EXPECT_EQ(pages_test::text_row(3).substr(57, 8), "FG STATE");
  EXPECT_EQ(pages_test::text_row(3).substr(66, 5), " -504");
  EXPECT_EQ(pages_test::text_row(3).substr(15, 1), "1");  // ARM MARK
  // A change within the sample time waits for the next sample.
  chain_tc_state.fg_state = 401;
  tick_count.store(1003);
  show_chain_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(3).substr(66, 5), " -504");
  tick_count.store(1006);
  show_chain_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(3).substr(66, 5), "  401");
  // Only what changed is drawn: a wiped label stays wiped ...
  clear_screen_text_map();
  tick_count.store(1012);
  show_chain_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).find("CHAIN"), std::string::npos);
  // ... until the panel has gone more than 25 ticks without a refresh.
  tick_count.store(1012 + 5 + 26);
  show_chain_tc_diagnostics();
  EXPECT_EQ(pages_test::text_row(2).substr(0, 15), "CHAIN TC INPUTS");
  EXPECT_EQ(pages_test::text_row(3).substr(66, 5), "  401");
}

}  // namespace
