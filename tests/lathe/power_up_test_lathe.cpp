// The lathe's power-up initialisation and its start-up hook: the main spindle
// in use, the program view (MDI without a work offset), the turret's station angle, the rapid
// override of setting 10, the wide program layout of the chuck closer and the
// ZERO RET mode it leaves the control in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "../executive/machine_fixture.h"
#include "../support/ticker.h"
#include "emulator/host.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/power_up.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/spindle_io.h"
#include "lathe/control/machine_functions.h"
#include "pages/operator_pages.h"
#include "program/detokenizer.h"
#include "screen/unit_settings.h"

namespace {
using lathe_power_up = machine_test;
}  // namespace

TEST_F(lathe_power_up, StartsWithTheMainSpindleItsProgramViewAndZeroReturnMode) {
  const struct {
    int32_t tools, limit_rapid, chuck_closer, work_offset;
    int32_t station_angle, rapid;
    int16_t view;
    int16_t line_width;
  } rows[] = {
      {12, 0, 0, 0, 30000, 100, 2, 40},
      {8, 1, 1, 1000, 45000, 50, 1, 56},
  };
  for (auto r : rows) {
    parameter(PAR_NUMBER_OF_TOOLS, r.tools);
    parameter(LPAR_CHUCK_CLOSER_TYPE, r.chuck_closer);
    set_setting(SETTING_LIMIT_RAPID_50, r.limit_rapid);
    bbu_ref<int32_t>(bbu::work_offsets + 4 * 5 * 3) = r.work_offset;  // row 3, X
    g14_active = 1;
    program_view_kind = 0;
    degrees_per_pocket = 0;
    rapid_override_pct = 7;
    operating_mode = MODE_MEM;
    {
      ticker running;
      power_up_initialisation();
    }
    EXPECT_EQ(g14_active, 0) << r.tools;
    EXPECT_EQ(program_view_kind, r.view) << r.tools;
    EXPECT_EQ(degrees_per_pocket, r.station_angle) << r.tools;
    EXPECT_EQ(rapid_override_pct, r.rapid) << r.tools;
    EXPECT_EQ(program_line_width, r.line_width) << r.tools;
    EXPECT_EQ(operating_mode, MODE_ZERO_RET) << r.tools;
  }
}

TEST_F(lathe_power_up, MarksTheUnitSettings) {
  reset_unit_setting_words();
  {
    ticker running;
    power_up_initialisation();
  }
  // Index 21 (setting 22) and 152 are listed; index 33 (G CODE SYSTEM), 0 and 199 are not.
  const struct {
    int16_t index;
    uint8_t flag;
  } rows[] = {{21, 1}, {152, 1}, {33, 0}, {0, 0}, {199, 0}};
  for (auto r : rows) EXPECT_EQ(unit_setting_flags[r.index], r.flag) << r.index;
}

TEST_F(lathe_power_up, StartUpHookSelectsTheMainSpindle) {
  g14_active = 1;
  start_lathe_run_state();
  EXPECT_EQ(g14_active, 0);
}

TEST_F(lathe_power_up, StartUpHookTakesTheSpindleLimitsFromSetting164OrTheMaxRpm) {
  const struct {
    int32_t setting_164, max_rpm, max_sub_rpm;
    int32_t main_limit, sub_limit;
  } rows[] = {
      {0, 4000, 6000, 4000, 6000},    // no start-up limit: each spindle's MAX RPM
      {1500, 4000, 6000, 1500, 1500},  // the start-up limit holds both
  };
  for (auto r : rows) {
    SCOPED_TRACE(r.setting_164);
    set_setting(LSETTING_POWERUP_SP_MAX_RPM, r.setting_164);
    parameter(PAR_MAX_SPINDLE_RPM, r.max_rpm);
    parameter(LPAR_MAX_SUBSPINDLE_RPM, r.max_sub_rpm);
    manual_tool_word = 0;
    tool_probe_word = 1;
    start_lathe_run_state();
    EXPECT_EQ(spindle_speed_limit, r.main_limit);
    EXPECT_EQ(subspindle_rpm_limit, r.sub_limit);
    EXPECT_EQ(manual_tool_word, 1);
    EXPECT_EQ(tool_probe_word, 0);
  }
}

// Power-up step 2: without a software id from the host the controller's
// version text names the machine: its leading 'S' becomes 'L', and the
// second board's 'S' becomes '2' or '1' by COMMON SWITCH 3 bit 0x8000.
TEST_F(lathe_power_up, ControllerTextsTakeTheLatheLetterWithoutASoftwareId) {
  struct row {
    const char* name;
    const char* software_id;
    const char* controller;
    uint8_t second_board;
    int32_t switch3;
    char controller_letter, board2_letter;
  };
  const row rows[] = {
      {"a software id keeps the texts", "*Z4W", "S4.10", 1, 0, 'S', 'S'},
      {"no id, one board", "", "S4.10", 0, 0, 'L', 'S'},
      {"no id, second board", "", "S4.10", 1, 0, 'L', '1'},
      {"no id, second board with bit 0x8000", "", "S4.10", 1, LCS3_SUBSP_TMP_NC, 'L', '2'},
      {"a text without S stays", "", "11.20", 0, 0, '1', 'S'},
  };
  char saved_id[sizeof software_id_text];
  std::memcpy(saved_id, software_id_text, sizeof saved_id);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::snprintf(software_id_text, sizeof software_id_text, "%s", r.software_id);
    std::snprintf(controller_version_text, sizeof controller_version_text, "%s", r.controller);
    std::snprintf(board2_version_text, sizeof board2_version_text, "S1.02");
    second_board_present.store(r.second_board);
    parameter(278, r.switch3);
    mark_lathe_controller_texts();
    EXPECT_EQ(controller_version_text[0], r.controller_letter);
    EXPECT_STREQ(controller_version_text + 1, r.controller + 1);
    EXPECT_EQ(board2_version_text[0], r.board2_letter);
  }
  std::memcpy(software_id_text, saved_id, sizeof saved_id);
  second_board_present.store(0);
  parameter(278, 0);
  controller_version_text[0] = 0;
  board2_version_text[0] = 0;
}
