// The LATHE's POSITION page and jog status line: the view list and its keys,
// ORIGIN on the first large view, the four blocks with the RND5 rounding and
// the auxiliary axes, the debug command line through the address map, and
// the jog status line by mode.
#include <gtest/gtest.h>

#include <string>

#include "../support/ticker.h"
#include "diagnostics/online_monitor.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/remote_jog.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"
#include "pages/position_services.h"
#include "pages/position_subpages.h"
#include "pages_fixture.h"
#include "program/editor_commands.h"
#include "screen/dual_text.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"

namespace {

struct LathePositionPage : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    set_viewport(0, 0, 1024, 768);
    clear_input_line();
    for (int16_t a = 0; a < config_axis_count; ++a) set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
    set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
    set_axis_parameter(KIND_SWITCHES, 2, 0);
    // Z: a count is a tenth of the unit.
    set_axis_parameter(KIND_RATIO, 2, 10000);
    for (int16_t& s : axis_jog_states) s = 0;
    aux_jog_letter = 0;
    jog_lock = 0;
    remote_jog_active = 0;
    debug_display_mode = 0;
    second_board_present.store(0);
    set_setting(SETTING_AUX_AXIS_NUMBER, 0);
    set_setting(SETTING_DIMENSIONING, 0);
    kept_cs4 = common_switch_4();
    reset_axis_position_words();
    position_subpage = 0;
    message_line_text[0] = 0;
    operating_mode = MODE_MEM;
    current_display = DISPLAY_POSITION;
  }
  void TearDown() override {
    set_parameter_by_number(315, kept_cs4);
    debug_display_mode = 0;
    for (int16_t& s : axis_jog_states) s = 0;
    operating_mode = MODE_MEM;
    reset_axis_position_words();
    clear_input_line();
  }
  static void type(const char* text) {
    clear_input_line();
    copy_string_bounded(input_line, text, input_line_size - 1);
    input_line_length = int16_t(std::strlen(text));
  }
  static void key(int16_t k) {
    current_key = k;
    handle_position_subpage();
    current_key = 0;
  }
  static std::string row_text(int16_t row) { return pages_test::text_row(row); }
  static int16_t status_row() { return int16_t(current_graphics_driver->viewport_rows - 3); }
  int32_t kept_cs4 = 0;
};

}  // namespace

TEST_F(LathePositionPage, ViewListAndItsKeys) {
  build_position_subpages();
  ASSERT_EQ(position_subpage_count, 5);
  for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(position_subpage_list[i], i);
  // KUP on the first view selects the last, KDOWN past the last the first.
  key(KUP);
  EXPECT_EQ(position_subpage, 4);
  key(KDOWN);
  EXPECT_EQ(position_subpage, 0);
  key(KPDOWN);
  EXPECT_EQ(position_subpage, 1);
  // The extra-axis views with the second board and an axis from 6 on in use.
  second_board_present.store(1);
  set_axis_parameter(KIND_SWITCHES, 11, 0);
  build_position_subpages();
  EXPECT_EQ(position_subpage_count, 9);
  EXPECT_EQ(position_subpage_list[8], 12);
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  build_position_subpages();
  const int16_t debug_list[] = {0, 1, 2, 3, 4, 9, 10, 11, 12, 5, 13, 16, 6, 7, 8};
  ASSERT_EQ(position_subpage_count, 15);
  for (int16_t i = 0; i < 15; ++i) EXPECT_EQ(position_subpage_list[i], debug_list[i]) << i;
  second_board_present.store(0);
}

TEST_F(LathePositionPage, OriginOnTheOperatorView) {
  axis_position_regs[0][1].store(10000);  // X at radius 1.0 in
  build_position_subpages();
  position_subpage = 2;  // WORK: ORIGIN does nothing here
  type("X2.0");
  key(KZORIG);
  EXPECT_EQ(operator_offsets[0], 0);
  position_subpage = 1;  // OPERATOR
  key(KZORIG);
  EXPECT_EQ(get_lathe_axis_display_position(0, POS_OPERATOR, 0), 200000);
  EXPECT_EQ(input_line_length, 0);
}

TEST_F(LathePositionPage, FourBlocksRoundToFives) {
  struct rnd_case {
    int32_t z_tenths;
    int32_t cs4;
    const char* shown;  // 13 cells, the last digit blanked
  };
  const rnd_case cases[] = {
      {123476, CS4_RND5_KWZ_ALL, "      1.2345 "},
      {123486, CS4_RND5_KWZ_ALL, "      1.2350 "},
      {-123486, CS4_RND5_KWZ_ALL, "     -1.2350 "},
      {123476, 0, "      1.2348 "},  // without RND5 the nearest unit
      {-109998, 0, "     -1.1000 "},
      {123476, CS4_RND5_KWZ_HANDWHEEL, "      1.2348 "},  // neither X nor Z on the handwheel
  };
  for (const rnd_case& c : cases) {
    SCOPED_TRACE(c.shown);
    set_parameter_by_number(315, (kept_cs4 & ~(CS4_RND5_KWZ_ALL | CS4_RND5_KWZ_HANDWHEEL)) | c.cs4);
    axis_position_regs[2][1].store(c.z_tenths);
    clear_text_viewport();
    draw_position_block(22, 2, POS_MACHINE, 0);
    EXPECT_EQ(row_text(4).substr(22, 1), "Z");
    EXPECT_EQ(row_text(4).substr(23, 13), c.shown);
  }
  // RND5 KWZ HANDWHEEL while Z is on the handwheel.
  set_parameter_by_number(315, (kept_cs4 & ~CS4_RND5_KWZ_ALL) | CS4_RND5_KWZ_HANDWHEEL);
  axis_jog_states[2] = 15;
  axis_position_regs[2][1].store(123486);
  draw_position_block(22, 2, POS_MACHINE, 0);
  EXPECT_EQ(row_text(4).substr(23, 13), "      1.2350 ");
  // The debug mode shows every digit and does not round.
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  draw_position_block(22, 2, POS_MACHINE, 0);
  EXPECT_EQ(row_text(4).substr(23, 13), "      1.23486");
}

TEST_F(LathePositionPage, DiameterXAndTheAuxiliaryAxes) {
  axis_position_regs[0][1].store(10000);  // radius 1.0 in
  draw_four_position_blocks();
  EXPECT_EQ(row_text(3).substr(22, 17), "X      2.0000  in");  // OPERATOR
  EXPECT_EQ(row_text(3).substr(42, 17), "X      2.0000  in");  // WORK
  // AUX AXIS NUMBER 0: the MACHINE block ends after its axes.
  clear_text_viewport();
  draw_position_block(22, 11, POS_MACHINE, 0);
  EXPECT_EQ(row_text(14), "");
  set_setting(SETTING_AUX_AXIS_NUMBER, 1);
  aux_axis_counter[0] = 12345;
  aux_axis_state[0] = 0;
  draw_position_block(22, 11, POS_MACHINE, 0);
  EXPECT_EQ(row_text(14).substr(22, 1), "C");
  aux_axis_counter[0] = 0;
}

TEST_F(LathePositionPage, DebugCommandsGoThroughTheAddressMap) {
  ticker clock;  // the machine data view (16) waits for ticks while it draws
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  build_position_subpages();
  position_subpage = 6;  // view 16, a debug view
  ASSERT_EQ(position_subpage_list[position_subpage], 16);
  const char* commands[] = {
      "D FFFFFFF0",  // unmapped: read as 0 or refused, never a crash
      "D 0",
      "CL 1 12345678",       // outside a writable area: refused
      "CB FFFFFFFF 1",
      "CW 7FFFFFFE 1",
      "D ZZZ",               // not hexadecimal
      "DP FFFFFFFF",
      "AD 12345678",
  };
  for (const char* c : commands) {
    SCOPED_TRACE(c);
    type(c);
    key(KWRITE);
    EXPECT_EQ(input_line_length, 0);
  }
  // A word stored in the debug variables reads back on the message line.
  type("CL 900000 1234ABCD");
  key(KWRITE);
  type("D 900000");
  key(KWRITE);
  EXPECT_STREQ(message_line_text, "1234abcd");
  // On a view that is not a debug view the line is left alone.
  position_subpage = 0;
  type("D 0");
  key(KWRITE);
  EXPECT_EQ(input_line_length, 3);
}

TEST_F(LathePositionPage, JogStatusLine) {
  struct jog_case {
    const char* name;
    int16_t mode, x_state, z_state, jog_rate_value;
    int16_t lock;
    const char* expected;  // the row from column 12
  };
  const jog_case cases[] = {
      {"handle on Z at 0.001", MODE_JOG, 0, 1, 10, 0, "JOGGING Z  AXIS HANDLE .001"},
      {"X jogging at feed", MODE_JOG, 9, 0, 10, 0, "JOGGING X  AXIS@ FEED  1."},
      {"the jog lock, nothing moving", MODE_JOG, 0, 0, 10, -1, "JOG LOCK ON    @ FEED  1."},
      {"a taper key that is not a chamfer's", MODE_JOG, 21, 0, 10, 0, ""},
      {"the handle count 1 in MEM draws the JOG line", MODE_MEM, 0, 1, 1, 0, "JOGGING Z  AXIS HANDLE .0001"},
  };
  for (const jog_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_text_viewport();
    operating_mode = c.mode;
    axis_jog_states[0] = c.x_state;
    axis_jog_states[2] = c.z_state;
    jog_rate = c.jog_rate_value;
    jog_lock = c.lock;
    draw_jog_status_line();
    std::string row = row_text(status_row());
    row = row.size() > 12 ? row.substr(12) : "";
    EXPECT_EQ(row, c.expected);
  }
  axis_jog_states[0] = axis_jog_states[2] = 0;
  jog_lock = 0;
  // EDIT on the program display: without a selection the two keys; with one
  // in another program only INS -COPY.
  operating_mode = MODE_EDIT;
  current_display = DISPLAY_PROGRAM;
  block_selection = {0, 0, -5, -5, -5};
  clear_text_viewport();
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(13), "F1-BEGBLK F2-ENDBLK");
  block_selection = {100, 200, 9999, 0, 100};
  clear_text_viewport();
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(12), "INS -COPY");
  block_selection = {100, 200, no_selection_mark, 0, 100};
  clear_text_viewport();
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(12), "INS -COPYALT -MOVEDEL -DEL");
  block_selection = {0, 0, -5, -5, -5};
  // ZERO RET: the axes in use, X and Z.
  operating_mode = MODE_ZERO_RET;
  clear_text_viewport();
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(19, 11), " AT ZERO-XZ");
}
