/*
 * Feeds key codes to the key handling and checks the display, page, mode and message each one
 * leaves. press() runs the input-line filter first and hands its result to the global key step;
 * other tests call a single step directly to see its return value or side effects alone. The
 * outcome depends on globals left by earlier keys, since a second press of the same key can mean
 * something else. Tables therefore put back the globals their keys depend on before each row.
 */
#include <gtest/gtest.h>

#include "diagnostics/online_monitor.h"
#include "exec_core_fixture.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "interpreter/execution.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

struct display_keys : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    // Message texts are compared word for word below, so the English set has to be loaded first.
    install_english();
    switch_page(33);
  }
  // A key through the two key steps of a pass, as the main loop runs them.
  static int16_t press(int16_t key) { return handle_global_keys(filter_key_through_input_line(key)); }
};

TEST_F(display_keys, AlarmKeyAlternatesAlarmsAndMessages) {
  // A leftover view of 2 shows that the first press resets it to 0.
  alarm_page_view = 2;
  press(KALARM);
  EXPECT_EQ(current_display, DISPLAY_ALARMS);
  EXPECT_EQ(get_current_page(), 20);
  EXPECT_EQ(alarm_page_view, 0);
  press(KALARM);
  EXPECT_EQ(current_display, DISPLAY_MESSAGES);
  EXPECT_EQ(get_current_page(), 18);
}

TEST_F(display_keys, DisplaysOffRefusesTheAlarmKey) {
  display_update_mask = 0;
  press(KALARM);
  EXPECT_EQ(current_display, DISPLAY_PROGRAM);
  EXPECT_STREQ(message_line_text, get_message_text(91));  // "DISPLAYS OFF"
}

TEST_F(display_keys, CommandsSubPagesSkipWhatDoesNotApply) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE steps over its own pages (tests/lathe/modes_overrides_test_lathe.cpp)";
  change_display(DISPLAY_COMMANDS);
  struct row {
    int16_t from, key;
    int32_t tool_changer, nuv, pallet, switch4;
    int16_t to, page;
  };
  // Each optional sub-page has its own condition: 9 needs the bit in parameter 315, 10 the
  // side-mount changer, 11 a nonzero parameter 696 and 12 a nonzero parameter 605. With only 696
  // set to 3, PAGE UP from 1 passes over 12 and stops at 11.
  const row rows[] = {
      {8, KPDOWN, 0, 0, 0, 0, 1, 24},           // 9 to 13 all skipped, 14 wraps to 1
      {8, KPDOWN, 5, 0, 0, 0, 10, 57},          // a side-mount changer has the pocket table
      {8, KPDOWN, 0, 0, 0, 0x10000000, 9, 51},  // advanced tool management
      {11, KPDOWN, 0, 2, 1, 0, 12, 23},
      {1, KPUP, 0, 0, 0, 0, 8, 58},             // never 13; 12..9 skipped downwards
      {1, KPUP, 0, 0, 3, 0, 12, 23},
      {1, KPUP, 0, 3, 0, 0, 11, 71},
      {5, KCCMD, 0, 0, 0, 0, 5, 75},            // the same sub-page again
  };
  for (const row& r : rows) {
    // All four parameters are written for every row, so a sub-page opened by one row is closed
    // again for the next.
    set_par<710>(r.tool_changer);
    set_par<696>(r.nuv);
    set_par<605>(r.pallet);
    set_par<315>(r.switch4);
    commands_sub_page = r.from;
    EXPECT_EQ(select_commands_sub_page(r.key), 0);
    EXPECT_EQ(commands_sub_page, r.to) << r.from << " key " << r.key;
    EXPECT_EQ(get_current_page(), r.page) << r.from << " key " << r.key;
  }
  change_display(DISPLAY_PROGRAM);
  // A result of 0 means the key was used up; here it comes back unchanged.
  EXPECT_EQ(select_commands_sub_page(KPDOWN), KPDOWN);  // only on the COMMANDS display
}

TEST_F(display_keys, MemPressedTwiceReturnsToTheProgramDisplay) {
  change_display(DISPLAY_POSITION);
  press(KMEM);
  // The first MEM leaves the position display standing; only the second one changes it.
  EXPECT_EQ(current_display, DISPLAY_POSITION);
  EXPECT_EQ(get_current_page(), 33);
  press(KMEM);
  EXPECT_EQ(current_display, DISPLAY_PROGRAM);
}

TEST_F(display_keys, ModeKeysAreRefusedWhileADncProgramArrives) {
  dnc_state = 1;
  press(KZEROR);
  EXPECT_EQ(operating_mode, MODE_MEM);
  EXPECT_STREQ(message_line_text, "WAIT OR RESET");
  press(KMDI);
  EXPECT_EQ(operating_mode, MODE_MEM);
  // The same key now works, so the refusal above came from the DNC state alone.
  dnc_state = 0;
  press(KZEROR);
  EXPECT_EQ(operating_mode, MODE_ZERO_RET);
  EXPECT_EQ(current_display, DISPLAY_POSITION);
  EXPECT_EQ(get_current_page(), 40);
}

// The display keys count only motion as busy: while a DNC program arrives,
// PROGRAM LIST shows the list of the arriving program.
TEST_F(display_keys, ProgramListDuringADncReceiptShowsTheList) {
  // Both rows end on page 5, but only the idle one changes the mode. During the receipt the mode
  // stays MEM and the list gets its own display.
  const struct {
    int16_t dnc;
    int16_t display, mode;
  } rows[] = {
      {1, DISPLAY_LIST, MODE_MEM},
      {0, DISPLAY_PROGRAM, MODE_LIST_PROG},
  };
  for (auto r : rows) {
    operating_mode = MODE_MEM;
    change_display(DISPLAY_PROGRAM);
    switch_page(33);
    dnc_state = r.dnc;
    press(KPROGF);
    EXPECT_STRNE(message_line_text, "WAIT OR RESET") << r.dnc;
    EXPECT_EQ(current_display, r.display) << r.dnc;
    EXPECT_EQ(get_current_page(), 5) << r.dnc;
    EXPECT_EQ(operating_mode, r.mode) << r.dnc;
  }
  dnc_state = 0;
}

TEST_F(display_keys, JogKeyGoesToTheJogOffsetDisplay) {
  press(KJOG);
  EXPECT_EQ(operating_mode, MODE_JOG);
  EXPECT_EQ(current_display, DISPLAY_JOG_OFFSET);
  EXPECT_EQ(get_current_page(), 55);
}

TEST_F(display_keys, MdiInMdiSwitchesToDncOnlyWithRoomForIt) {
  press(KMDI);
  // The presses below test MDI pressed again, so the test cannot go on unless the first one
  // entered MDI.
  ASSERT_EQ(operating_mode, MODE_MDI);
  press(KMDI);
  EXPECT_EQ(operating_mode, MODE_MDI);  // without setting 55 MDI stays
  setting(SETTING_DNC_FROM_MDI, 1);
  set_par<57>(0x40000);
  // One byte short of the limit: 8191 free bytes are refused with MEMORY FULL, and 8192 let the
  // switch to DNC through.
  program_memory_size = memory_used_end + 8191;
  press(KMDI);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_STREQ(message_line_text, get_message_text(27));  // "MEMORY FULL"
  program_memory_size = memory_used_end + 8192;
  press(KMDI);
  EXPECT_EQ(operating_mode, MODE_DNC);
}

TEST_F(display_keys, SettingTwiceGivesGraphicsOnlyInProgramModes) {
  // The settings display itself opens in JOG; only the step from there to graphics is refused.
  operating_mode = MODE_JOG;
  press(KSET);
  EXPECT_EQ(current_display, DISPLAY_SETTING);
  press(KSET);
  EXPECT_EQ(current_display, DISPLAY_SETTING);
  EXPECT_STREQ(message_line_text, "WRONG MODE");
  operating_mode = MODE_MEM;
  press(KSET);
  EXPECT_EQ(current_display, DISPLAY_GRAPHICS);
  EXPECT_EQ(get_current_page(), 7);
}

TEST_F(display_keys, SendChoosesTheOperationOfThePage) {
  // The page on show picks the operation, and pages 53 and 56 share operation 5. A null text means
  // the message is not checked for that row.
  const struct { int16_t page; int16_t op; const char* text; } rows[] = {
      {1, 7, "SENDING PARS"}, {2, 3, "SENDING SETTING"}, {20, 11, "SENDING ALARM HISTORY"},
      {51, 10, "SENDING WQF VARS"}, {13, 1, nullptr}, {53, 5, nullptr}, {56, 5, nullptr},
  };
  for (auto r : rows) {
    // Cleared for each row, so an operation left by the row before cannot pass for this one.
    pending_transfer_op = 0;
    switch_page(r.page);
    handle_display_key(KSEND);
    EXPECT_EQ(pending_transfer_op, r.op) << r.page;
    if (r.text) {
      EXPECT_STREQ(message_line_text, r.text);
    }
  }
  // Page 56 is still selected from the last row and would start operation 5, so the 0 below comes
  // from the running cycle.
  cycle_running = 1;
  pending_transfer_op = 0;
  handle_display_key(KSEND);
  EXPECT_EQ(pending_transfer_op, 0);
  EXPECT_STREQ(message_line_text, "NOT AVAILABLE WHILE RUNNING");
  cycle_running = 0;
}

// The lock is tested before the emergency stop, so each refusal shows only after the one before it
// is removed. machine_ready at 0 meets the stop condition, and operation 8 is then requested.
TEST_F(display_keys, ReceiveOnParametersNeedsTheLockOffAndEStop) {
  switch_page(1);
  setting(SETTING_PARAMETER_LOCK, 1);
  handle_display_key(KRECV);
  EXPECT_STREQ(message_line_text, "FUNCTION LOCKED");
  setting(SETTING_PARAMETER_LOCK, 0);
  handle_display_key(KRECV);
  EXPECT_STREQ(message_line_text, "PRESS EMG. STOP");
  machine_ready.store(0);
  pending_transfer_op = 0;
  handle_display_key(KRECV);
  EXPECT_EQ(pending_transfer_op, 8);
}

TEST_F(display_keys, InputLineTakesPrintableKeysAndPassesThemOn) {
  show_message("OLD", 0);
  // The printable key is both stored and returned, so later key steps still see it. Typing also
  // clears the old message.
  EXPECT_EQ(filter_key_through_input_line('G'), 'G');
  EXPECT_STREQ(message_line_text, "");
  filter_key_through_input_line('1');
  EXPECT_STREQ(input_line, "G1");
  // CANCEL takes off the last character and returns 0, so no later step acts on it.
  EXPECT_EQ(filter_key_through_input_line(KCANCEL), 0);
  EXPECT_STREQ(input_line, "G");
  // The filter leaves this word alone; the display step is what records the key.
  EXPECT_EQ(last_display_step_key, 0);
  handle_display_key(KPROG);
  EXPECT_EQ(last_display_step_key, KPROG);
}

// The display keys from MEM on the program display: the display, the page
// and the mode each leaves.
TEST_F(display_keys, DisplayKeyTable) {
  const struct {
    int16_t key;
    int16_t display;
    int page;
    int32_t mode;
  } rows[] = {
      {KPOSIT, DISPLAY_POSITION, 40, MODE_MEM},   {KPARAM, DISPLAY_PARAMETERS, 1, MODE_MEM},
      {KHELP, DISPLAY_HELP, 9, MODE_MEM},         {KSET, DISPLAY_SETTING, 2, MODE_MEM},
      {KALARM, DISPLAY_ALARMS, 20, MODE_MEM},     {KCCMD, DISPLAY_COMMANDS, 24, MODE_MEM},
      {KZEROR, DISPLAY_POSITION, 40, MODE_ZERO_RET}, {KJOG, DISPLAY_JOG_OFFSET, 55, MODE_JOG},
      {KPROGF, DISPLAY_PROGRAM, 5, MODE_LIST_PROG}, {KEDIT, DISPLAY_EDIT, 6, MODE_EDIT},
      {KMDI, DISPLAY_PROGRAM, 33, MODE_MDI},
  };
  for (auto r : rows) {
    operating_mode = MODE_MEM;
    previous_operating_mode = MODE_MEM;
    change_display(DISPLAY_PROGRAM);
    switch_page(33);
    // KCCMD opens the sub-page remembered here, and page 24 belongs to sub-page 1.
    commands_sub_page = 1;
    press(r.key);
    EXPECT_EQ(current_display, r.display) << "key " << r.key;
    EXPECT_EQ(get_current_page(), r.page) << "key " << r.key;
    EXPECT_EQ(operating_mode, r.mode) << "key " << r.key;
  }
}

TEST_F(display_keys, PositionKeyInJogAndInTheDebugMode) {
  operating_mode = MODE_JOG;
  press(KPOSIT);
  // JOG has its own position page, 41, where the other modes tested here get 40.
  EXPECT_EQ(get_current_page(), 41);
  debug_display_mode = 25;
  operating_mode = MODE_MEM;
  press(KPOSIT);
  EXPECT_EQ(current_display, DISPLAY_DEBUG_1);
  EXPECT_EQ(get_current_page(), 62);
  // Left at 25, it would keep sending the position key to the debug display.
  debug_display_mode = 0;
}
