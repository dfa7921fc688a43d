// Leaving the pallet changer's restore: the rapid override that the restore
// limited, the operating mode and the display come back.
#include <gtest/gtest.h>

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
#include "pallet/pallet_changer.h"

namespace {

TEST(PalletRecovery, LeavingTheRestoreGivesBackRapidModeAndDisplay) {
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
  EXPECT_EQ(enter_pallet_restore(), -1);
  EXPECT_EQ(rapid_override_pct, 25);
  EXPECT_EQ(operating_mode, MODE_ZERO_RET);
  EXPECT_EQ(current_display, DISPLAY_RECOVERY);
  EXPECT_EQ(set_pallet_changer_mode(0), 2);
  leave_pallet_restore();
  EXPECT_EQ(rapid_override_pct, 100);
  EXPECT_EQ(operating_mode, MODE_MEM);
  EXPECT_EQ(current_display, DISPLAY_COMMANDS);
  EXPECT_EQ(set_pallet_changer_mode(0), 1);
  d.set_param(PAR_PALLET_CHANGER_TYPE, saved_type);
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
