/*
 * Presses single keys through handle_global_keys and checks what they leave in the shared globals:
 * override percentages, display and page, jog axis, sleep timer and message line. The return value
 * is part of the contract: 0 when KHOME_ALL_SCR has been used up, the key's own code when the key
 * is left to the machine keys. No main loop runs, so the effects asserted come from the direct
 * calls alone. The state lives in globals, so some tests put values back by hand at their end. The
 * last test calls mark_servo_channels_estop itself instead of going through a key.
 */
#include <gtest/gtest.h>

#include "exec_core_fixture.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "interpreter/execution.h"
#include "screen/status_bar.h"
#include "../support/ticker.h"

// Adds the English texts and neutral overrides to the base state. The texts matter because tests
// compare message_line_text with literal wording, and the overrides of 100 are the starting point
// for expectations such as 110 after one KFEEDP.
struct global_keys : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    feed_override = 100;
    rapid_override_pct = 100;
    rapid_key_pct = 100;
    // 3 stands for axis A and 4 for axis B, as the jog key test below shows.
    fourth_axis_select = 3;
    jog_lock = 0;
    index_jog_lock = 0;
  }
};

TEST_F(global_keys, RapidKeys) {
  // With coupling on, the key's percentage is scaled by the feed override and then capped: KRAPH
  // at feed 120 gives 50 * 120 / 100 = 60, while KRAP100 would give 120 and stops at 100, or at 50
  // when the limit setting is on.
  const struct {
    int16_t key;
    int32_t limit50, coupled;
    int16_t feed;
    int16_t expected;
  } rows[] = {
      {KRAP100, 0, 0, 100, 100}, {KRAP100, 1, 0, 100, 50}, {KRAPH, 0, 0, 100, 50},  {KRAP25, 0, 0, 100, 25},
      {KRAP5, 0, 0, 100, 5},     {KRAPH, 0, 1, 120, 60},   {KRAP100, 1, 1, 120, 50}, {KRAP100, 0, 1, 120, 100},
  };
  // Nothing is reset between rows, so each one writes both settings and the feed override itself.
  for (auto r : rows) {
    setting(SETTING_LIMIT_RAPID_50, r.limit50);
    setting(SETTING_FEED_TO_RAPID, r.coupled);
    feed_override = r.feed;
    handle_global_keys(r.key);
    EXPECT_EQ(rapid_override_pct, r.expected) << r.key << " " << r.limit50 << " " << r.coupled;
  }
}

// The divider is 100 over the key's percentage: 5 gives 20, 25 gives 4, 50 gives 2 and 100 gives
// 1.
TEST_F(global_keys, RapidDividerFollowsTheKey) {
  set_par<315>(0x800000);
  const struct { int16_t key; int32_t divider; } rows[] = {{KRAP5, 20}, {KRAP25, 4}, {KRAPH, 2}, {KRAP100, 1}};
  for (auto r : rows) {
    handle_global_keys(r.key);
    EXPECT_EQ(rapid_step_divider, r.divider);
  }
}

TEST_F(global_keys, OverrideLocksAndDryRun) {
  setting(SETTING_FEED_OVERRIDE_LOCK, 1);
  handle_global_keys(KFEEDP);
  EXPECT_EQ(feed_override, 100);
  EXPECT_STREQ(message_line_text, "FUNCTION LOCKED");
  setting(SETTING_FEED_OVERRIDE_LOCK, 0);
  dryrun_override = 1;
  handle_global_keys(KFEEDP);
  EXPECT_STREQ(message_line_text, "DRYRUN OVERRIDE");
  dryrun_override = 0;
  // 110 here also proves that the dry-run refusal left the override at 100; a press that had
  // counted would make this 120.
  handle_global_keys(KFEEDP);
  EXPECT_EQ(feed_override, 110);
  handle_global_keys(KFEEDH);
  EXPECT_EQ(feed_override, 100);
}

TEST_F(global_keys, FeedCoupledToSpindle) {
  setting(SETTING_FEED_TO_SPINDLE, 1);
  handle_global_keys(KFEEDM);
  // With the coupling setting on, the feed minus key takes its step of 10 from the spindle
  // override.
  EXPECT_EQ(spindle_override, 90);
  // Neither SetUp shown assigns spindle_override, so it is put back by hand.
  spindle_override = 100;
}

TEST_F(global_keys, FourthAxisKeysSwitchTheAxisFirst) {
  operating_mode = MODE_JOG;
  jog_lock = -1;  // a locked jog does not wait the third of a second
  // A new axis letter ends the locked jog of the other axis; that press waits its third of a second.
  ticker clock;
  // The B key toggles the selection instead of naming a fixed axis: from 3 it goes to 4 and letter
  // B, from 4 back to 3 and letter A. KJOGAP then leaves the 3 alone.
  handle_global_keys(KJOGBP);
  EXPECT_EQ(fourth_axis_select, 4);
  EXPECT_EQ(last_jog_axis, 'B');
  handle_global_keys(KJOGBP);
  EXPECT_EQ(fourth_axis_select, 3);
  EXPECT_EQ(last_jog_axis, 'A');
  handle_global_keys(KJOGAP);
  EXPECT_EQ(fourth_axis_select, 3);
}

TEST_F(global_keys, HomeAllScreensEndsOnTheAlarmPage) {
  // Display, page, sub-page and alarm view all start away from their expected values, so that a
  // reset left out shows up.
  change_display(DISPLAY_SETTING);
  switch_page(2);
  commands_sub_page = 7;
  alarm_page_view = 2;
  EXPECT_EQ(handle_global_keys(KHOME_ALL_SCR), 0);
  EXPECT_EQ(current_display, DISPLAY_ALARMS);
  EXPECT_EQ(get_current_page(), 20);
  EXPECT_EQ(commands_sub_page, 1);
  EXPECT_EQ(alarm_page_view, 0);
}

TEST_F(global_keys, EmergencyStopWakesASleepingControl) {
  sleep_time_left = 5000;
  handle_global_keys(KESTOP);
  EXPECT_EQ(sleep_time_left, -1);
}

TEST_F(global_keys, EmergencyStopEndsOnlyARunningSleep) {
  const struct {
    int32_t sleep, wake_countdown;
    int32_t expected_sleep;
  } rows[] = {
      {0, 0, 0},      // awake: no wake-up step starts
      {5000, 0, -1},  // asleep: wakes at the next pass
      {200, 1, -1},   // in the wake-up countdown: wakes, the countdown ends
  };
  // Sleep time and countdown are written for each row, because the press before may have left -1
  // in the sleep time.
  for (auto r : rows) {
    sleep_time_left = r.sleep;
    sleep_wake_countdown = int16_t(r.wake_countdown);
    handle_global_keys(KESTOP);
    EXPECT_EQ(sleep_time_left, r.expected_sleep) << r.sleep;
    EXPECT_EQ(sleep_wake_countdown, 0) << r.sleep;
  }
}

TEST_F(global_keys, OtherKeysPassOnToTheMachineKeys) {
  EXPECT_EQ(handle_global_keys(KCLNTAU), KCLNTAU);
  EXPECT_EQ(handle_global_keys(KSTART), KSTART);
  EXPECT_EQ(handle_global_keys(KCOOL), KCOOL);
}

TEST_F(global_keys, ShiftedJogLockActsAsJogLockWithoutAdvancedJog) {
  if constexpr (is_lathe) GTEST_SKIP() << "ADVANCED JOG is the MILL's: the LATHE's setting 91 is GRAPH X ZERO LOCATION";
  // Without the setting the shifted key is translated: the caller receives KJOGL and goes on with
  // that code.
  EXPECT_EQ(handle_global_keys(KSFTJOGL), KJOGL);
  setting(SETTING_ADVANCED_JOG, 1);
  operating_mode = MODE_JOG;
  handle_global_keys(KSFTJOGL);
  // With the setting on, in jog mode, each press flips index_jog_lock instead.
  EXPECT_EQ(index_jog_lock, 1);
  handle_global_keys(KSFTJOGL);
  EXPECT_EQ(index_jog_lock, 0);
}

// The mill shows the work zero offsets first, the lathe its tool geometry.
TEST_F(global_keys, OffsetKeyAlternatesTheTwoOffsetPagesOutsideMem) {
  operating_mode = MODE_JOG;
  // Pages and displays are checked in pairs, since one key press has to change both together. The
  // third press shows that the pair alternates and does not stop at the second page.
  const int16_t first_page = is_mill ? 56 : 55, second_page = is_mill ? 55 : 56;
  const int16_t first_display = is_mill ? DISPLAY_OFFSET : DISPLAY_JOG_OFFSET;
  const int16_t second_display = is_mill ? DISPLAY_JOG_OFFSET : DISPLAY_OFFSET;
  handle_global_keys(KOFSET);
  EXPECT_EQ(get_current_page(), first_page);
  EXPECT_EQ(current_display, first_display);
  handle_global_keys(KOFSET);
  EXPECT_EQ(get_current_page(), second_page);
  EXPECT_EQ(current_display, second_display);
  handle_global_keys(KOFSET);
  EXPECT_EQ(get_current_page(), first_page);
}

TEST_F(global_keys, ServoOnWithSafetyCircuitNeedsAReadyMachine) {
  set_par<57>(0x100);
  // Undoes the ready state from the base SetUp; with bit 0x100 of parameter 57 set, the key is
  // then answered with a message.
  machine_ready.store(0);
  handle_global_keys(KSERVON);
  EXPECT_STREQ(message_line_text, "RESET FIRST");
}

// Only a display change of the global keys themselves counts, not one of the display keys.
TEST_F(global_keys, LeavingGraphicsResetsExecution) {
  change_display(DISPLAY_GRAPHICS);
  handle_global_keys(KALARM);
  EXPECT_EQ(execution_state, 0);
  // Graphics is entered again so that both keys start from the same display and differ only in who
  // changes it.
  change_display(DISPLAY_GRAPHICS);
  handle_global_keys(KOFSET);
  EXPECT_EQ(current_display, DISPLAY_OFFSET);
  EXPECT_EQ(execution_state, 99);
  EXPECT_EQ(screen_redraw_request, -1);
  execution_state = 0;
}

TEST_F(global_keys, ServoChannelsStoppedByEStop) {
  // The channel count is set to match the four letters prepared below, and goes back to 0 at the
  // end so that no fitted channels are left behind.
  servo_channel_count = 4;
  for (int i = 0; i < 4; ++i) servo_status_letters[i] = 'O';
  mark_servo_channels_estop();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(servo_status_letters[i], 'E');
  servo_channel_count = 0;
}
