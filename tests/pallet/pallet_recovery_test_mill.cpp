// Leaving the pallet changer's restore: the rapid override that the restore
// limited, the operating mode and the display come back.
#include <gtest/gtest.h>

#include "../screen/pages_support.h"
#include "../support/changer_driver.h"
#include "executive/control_ram.h"
#include "executive/devices/pallet_restore.h"
#include "executive/global_keys.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "pallet/pallet_changer.h"

namespace {

TEST(PalletRecovery, LeavingTheRestoreGivesBackRapidModeAndDisplay) {
  changer_driver d;
  pages_test::fresh_pages();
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
