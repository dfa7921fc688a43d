// The pallet changer's recovery: entering limits the rapid override and
// leaving gives it back with the mode and the display; the page records only
// its own keys; the key routine leaves the alarm lines on 'Y' only, tells the
// lift frame's next restore step, and the rotary changer's start state
// follows its open change.
#include <gtest/gtest.h>

#include <string>

#include "../screen/pages_support.h"
#include "../support/changer_driver.h"
#include "executive/check_words.h"
#include "program/program_memory.h"
#include "executive/control_ram.h"
#include "executive/devices/pallet_restore.h"
#include "executive/global_keys.h"
#include "executive/discrete_io.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/alarms.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "screen/frame_buffer_driver.h"
#include "screen/screen_pass.h"
#include "pallet/pallet_changer.h"

namespace {

TEST(PalletRecovery, LeavingTheRecoveryGivesBackRapidModeAndDisplay) {
  changer_driver d;
  pages_test::fresh_pages();
  // A sound program directory: the restore resets the program execution,
  // whose directory check would otherwise wait a second of ticks.
  directory_check_word = int16_t(~program_directory_crc());
  const int32_t saved_type = par<PAR_PALLET_CHANGER_TYPE>();
  d.set_param(PAR_PALLET_CHANGER_TYPE, 4);
  set_operating_mode(MODE_MEM, MODE_REASON_INTERNAL);
  change_display(DISPLAY_COMMANDS);
  rapid_override_pct = 100;
  enter_pallet_recovery(0);
  EXPECT_EQ(rapid_override_pct, 25);
  EXPECT_EQ(operating_mode, MODE_ZERO_RET);
  EXPECT_EQ(current_display, DISPLAY_RECOVERY);
  EXPECT_EQ(current_page, PAGE_PALLET_RECOVERY);
  EXPECT_EQ(pallet_recovery_state, 0);
  EXPECT_EQ(set_pallet_changer_mode(0), 2);
  // A second entry while the page is up keeps what the first one saved.
  enter_pallet_recovery(-1);
  EXPECT_EQ(pallet_recovery_state, -1);
  leave_pallet_recovery();
  EXPECT_EQ(rapid_override_pct, 100);
  EXPECT_EQ(operating_mode, MODE_MEM);
  EXPECT_EQ(current_display, DISPLAY_COMMANDS);
  EXPECT_EQ(set_pallet_changer_mode(0), 1);
  d.set_param(PAR_PALLET_CHANGER_TYPE, saved_type);
}


TEST(PalletRecovery, ThePageRecordsOnlyItsKeys) {
  reset_pallet_recovery_words();
  for (int16_t key : {int16_t('Y'), int16_t('m'), KUP, KPDOWN, KFUN1, KFUN2}) {
    EXPECT_EQ(record_pallet_recovery_key(key), 0) << key;
    EXPECT_EQ(pallet_recovery_key, key);
  }
  pallet_recovery_key = 0;
  for (int16_t key : {int16_t('N'), int16_t('1'), KFUN3, KWRITE, KRESET}) {
    EXPECT_EQ(record_pallet_recovery_key(key), key) << key;
    EXPECT_EQ(pallet_recovery_key, 0);
  }
}

struct PalletRecoveryKeys : ::testing::Test {
  changer_driver d;
  int32_t saved_type = par<PAR_PALLET_CHANGER_TYPE>(), saved_axis = par<PAR_PALLET_CHANGER_AXIS>();
  int32_t saved_pallets = par<PAR_NUMBER_OF_PALLETS>(), saved_limit = get_axis_parameter(KIND_IN_POSITION_LIMIT, 3);
  void SetUp() override {
    d.set_param(PAR_NUMBER_OF_PALLETS, 2);
    set_axis_parameter(KIND_IN_POSITION_LIMIT, 3, 100);  // the frame at 0: station 1
    pages_test::fresh_pages();
    directory_check_word = int16_t(~program_directory_crc());
    reset_pallet_recovery_words();
    reset_alarm_words();
    d.set_param(PAR_PALLET_CHANGER_TYPE, 4);
    d.set_param(PAR_PALLET_CHANGER_AXIS, 3);
    machine_ready.store(1);
    for (int16_t a : {2, 3}) axis_zeroed[a].store(-1);
  }
  void TearDown() override {
    for (int16_t a : {2, 3}) axis_zeroed[a].store(0);
    machine_ready.store(0);
    pallet_change_incomplete = 0;
    d.set_param(PAR_PALLET_CHANGER_TYPE, saved_type);
    d.set_param(PAR_PALLET_CHANGER_AXIS, saved_axis);
    d.set_param(PAR_NUMBER_OF_PALLETS, saved_pallets);
    set_axis_parameter(KIND_IN_POSITION_LIMIT, 3, saved_limit);
  }
  void press(int16_t key) {
    pallet_recovery_key = key;
    run_pallet_recovery_keys();
  }
};

TEST_F(PalletRecoveryKeys, AlarmLinesLeaveOnYOnly) {
  pallet_recovery_state = -1;
  for (int16_t key : {KFUN1, KFUN2, KUP, int16_t('M')}) {
    press(key);
    EXPECT_EQ(pallet_recovery_state, -1) << key;
  }
  press('y');
  EXPECT_EQ(pallet_recovery_state, -3);
  // The choice: F2 the pallet changer, F1 the tool changer.
  pallet_recovery_state = 0;
  press(KFUN2);
  EXPECT_EQ(pallet_recovery_state, 2);
  pallet_recovery_state = 0;
  press(KFUN1);
  EXPECT_EQ(pallet_recovery_state, 1);
  // An alarm while the panel is up turns the page to the alarm lines.
  pallet_recovery_state = 2;
  post_alarm(ALARM_APC_MISLOCATED_LIFT_FRAME);
  press('Y');
  EXPECT_EQ(pallet_recovery_state, -1);
}

// 'Y' on the lift frame's panel: the next thing to do, or the change closed.
TEST_F(PalletRecoveryKeys, YTellsTheNextRestoreStep) {
  struct y_case {
    int16_t zeroed, frame_down, clamped;
    int16_t message, incomplete;
  };
  const y_case cases[] = {
      {0, 1, 1, PROMPT_ROTATE_TO_PALLET_1, 1},  // the frame axis not zeroed
      {1, 0, 1, PROMPT_LOWER_PALLET, 1},        // the frame up
      {1, 1, 0, PROMPT_CLAMP_PALLET, 1},        // not clamped
      {1, 1, 1, 0, 0},                          // restored: the change is closed
  };
  for (const y_case& c : cases) {
    pallet_recovery_state = 2;
    pallet_recovery_message = 0;
    pallet_change_incomplete = 1;
    axis_zeroed[3].store(c.zeroed ? -1 : 0);
    d.set_input(INPUT_APC_PALLET_2_HOME, 0);
    d.set_input(INPUT_APC_PALLET_1_HOME, c.frame_down ? 0 : 1);
    d.set_input(33, c.clamped ? 0 : 1);  // clamped: input 33 off
    d.set_input(34, c.clamped ? 1 : 0);  // (both on would read clamped on type 4)
    press('Y');
    EXPECT_EQ(pallet_recovery_message, c.message) << c.message;
    EXPECT_EQ(pallet_change_incomplete, c.incomplete) << c.message;
    EXPECT_EQ(pallet_recovery_state, 2);
  }
}

bool screen_shows(const char* text) {
  for (const auto& row : screen_text_map)
    if (std::string(row, sizeof row).find(text) != std::string::npos) return true;
  return false;
}

// The lift frame's panel, drawn with the frame at station 1, down and
// clamped and its axis zeroed, says the restore is complete and closes the
// change; one condition missing asks for the next step and keeps it open.
TEST_F(PalletRecoveryKeys, TheCompletePanelClosesTheChange) {
  for (int16_t frame_down : {0, 1}) {
    SCOPED_TRACE(frame_down);
    screen_window_rec rec{};
    rec.desc = &window_desc_table[46];
    rec.redraw = 1;
    clear_screen_text_map();
    current_page = PAGE_PALLET_RECOVERY;
    pallet_recovery_state = 2;
    pallet_change_incomplete = 1;
    d.set_input(INPUT_APC_PALLET_2_HOME, 0);
    d.set_input(INPUT_APC_PALLET_1_HOME, frame_down ? 0 : 1);
    d.set_input(33, 0);
    d.set_input(34, 1);
    draw_pallet_recovery_page(&rec);
    EXPECT_TRUE(screen_shows("MANUAL RECOVERY"));
    EXPECT_TRUE(screen_shows("KEY INDEX"));
    EXPECT_EQ(screen_shows("PALLET CHANGER RESTORE IS COMPLETE-F2 TO EXIT"), frame_down != 0);
    EXPECT_EQ(screen_shows("PRESS Y KEY FOR NEXT STEP TO RESTORE PALLET CHANGER"), frame_down == 0);
    EXPECT_EQ(pallet_change_incomplete, frame_down ? 0 : 1);
  }
}

TEST_F(PalletRecoveryKeys, RotaryStartStateFollowsItsOpenChange) {
  d.set_param(PAR_PALLET_CHANGER_TYPE, 3);
  pallet_change_incomplete = 1;
  d.set_input(INPUT_APC_PALLET_2_HOME, 1);  // drawbar up: the change stays open
  EXPECT_EQ(choose_pallet_recovery_state(), 0);
  EXPECT_EQ(pallet_change_incomplete, 1);
  d.set_input(INPUT_APC_PALLET_2_HOME, 0);  // drawbar down: closed
  EXPECT_EQ(choose_pallet_recovery_state(), 1);
  EXPECT_EQ(pallet_change_incomplete, 0);
  d.set_param(PAR_PALLET_CHANGER_TYPE, 4);
  pallet_change_incomplete = 1;
  EXPECT_EQ(choose_pallet_recovery_state(), 0);
  EXPECT_EQ(pallet_change_incomplete, 1);
}

}  // namespace

namespace {

TEST(PalletFault, TheAlertBlinksOn375CallsAndOff125UntilCode0) {
  changer_driver d;
  reset_pallet_fault_words();
  struct row {
    int32_t calls;  // calls made so far
    int16_t code, lamp, output;
  } rows[] = {{1, 203, -1, 1}, {375, 203, -1, 1}, {376, -203, 0, 0}, {500, -203, 0, 0}, {501, 203, -1, 1}};
  int32_t made = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.calls);
    while (made < r.calls) {
      signal_pallet_fault(203, 18, -1, 0);
      ++made;
    }
    EXPECT_EQ(pallet_fault_code, r.code);
    EXPECT_EQ(busy_lamp_state, r.lamp);
    EXPECT_EQ(read_output(18), r.output);
  }
  signal_pallet_fault(0, 18, -1, 0);
  EXPECT_EQ(pallet_fault_code, 0);
  EXPECT_EQ(busy_lamp_state, 0);
  EXPECT_EQ(read_output(18), 0);
}

}  // namespace
