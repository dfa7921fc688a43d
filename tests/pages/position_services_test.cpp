// Position services in text cells: ORIGIN on the OPERATOR position, the
// rotary-unclamp code, the jog status line per mode, an auxiliary axis whose
// position is unknown, and the sub-page list.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/online_monitor.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/home_actions.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "pages/axis_positions.h"
#include "pages/position_services.h"
#include "pages_fixture.h"
#include "program/editor_commands.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"

namespace {

struct PositionServices : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    set_viewport(0, 0, 1024, 768);
    clear_input_line();
    for (int16_t a = 0; a < 10; ++a) set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
    for (int16_t a : {0, 1, 2}) set_axis_parameter(KIND_SWITCHES, a, 0);
    for (int16_t& s : axis_jog_states) s = 0;
    jog_lock = 0;
    index_jog_lock = 0;
    message_line_text[0] = 0;
  }
  static void type(const char* text) {
    clear_input_line();
    copy_string_bounded(input_line, text, input_line_size - 1);
    input_line_length = int16_t(std::strlen(text));
  }
  // The text cells of a row of the whole-screen viewport.
  static std::string row_text(int16_t row) { return pages_test::text_row(row); }
  static int16_t status_row() { return int16_t(current_graphics_driver->viewport_rows - 3); }
};

TEST_F(PositionServices, OriginPresetsTheOperatorPosition) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE ORIGIN has its own form (tests/lathe/positions_test_lathe.cpp)";
  axis_position_regs[0][1].store(12345);  // X at 1.2345 in
  struct row {
    const char* typed;
    int32_t operator_x;     // OPERATOR X afterwards, axis units
    const char* message;    // message line afterwards
  } rows[] = {
      {"X2.5", 25000, ""},
      {"X-0.1", -1000, ""},
      {"X1000.0", 0, "INVALID NUMBER"},
      {"Q2.5", 0, "INVALID AXIS"},
      {"X", 0, "INVALID NUMBER"},
  };
  for (const row& r : rows) {
    operator_offsets[0] = -12345;  // OPERATOR X reads 0
    message_line_text[0] = 0;
    type(r.typed);
    set_operator_origin();
    EXPECT_EQ(get_axis_display_position(0, POS_OPERATOR, 0), r.operator_x) << r.typed;
    EXPECT_STREQ(message_line_text, r.message) << r.typed;
    EXPECT_EQ(input_line_length == 0, r.message[0] == 0) << r.typed;  // the line is cleared only when taken
  }
}

TEST_F(PositionServices, OriginWithAnEmptyLineZeroesTheJogAxisOnlyInJog) {
  axis_position_regs[1][1].store(5000);
  jog_axis = 1;
  operating_mode = MODE_MDI;
  set_operator_origin();
  EXPECT_EQ(operator_offsets[1], 0);
  operating_mode = MODE_JOG;
  set_operator_origin();
  EXPECT_EQ(get_axis_display_position(0, POS_OPERATOR, 1), 0);
  jog_axis = 6;
  set_operator_origin();
  EXPECT_STREQ(message_line_text, "INVALID AXIS");
}

TEST_F(PositionServices, UnclampCodesFollowTheSwapSwitches) {
  struct row {
    bool a, b, swap, map;
    int16_t code;
  } rows[] = {
      {true, true, false, false, UNCLAMP_AB},  {true, true, false, true, UNCLAMP_A},
      {true, true, true, true, UNCLAMP_CA},    {true, true, true, false, UNCLAMP_CB},
      {true, false, true, false, UNCLAMP_C},   {true, false, false, false, UNCLAMP_A},
      {false, true, false, true, UNCLAMP_A},   {false, true, false, false, UNCLAMP_B},
      {false, false, true, true, UNCLAMP_NONE},
  };
  for (const row& r : rows)
    EXPECT_EQ(rotary_unclamp_code_for(r.a, r.b, r.swap, r.map), r.code) << r.a << r.b << r.swap << r.map;
}

TEST_F(PositionServices, BothBrakesOffWithSwapShowCbAxisUnclamped) {
  for (int16_t a : {3, 4}) set_axis_parameter(KIND_SWITCHES, a, 0);
  set_output_image_bit(OUTPUT_BRAKE_4TH_AXIS, 1);
  set_output_image_bit(OUTPUT_BRAKE_5TH_AXIS, 1);
  set_par<278>(CS3_SWAP_A_C);  // COMMON SWITCH 3
  update_rotary_unclamp_indicator();
  EXPECT_EQ(status_snapshot.unclamp_code, UNCLAMP_CB);
  EXPECT_STREQ(get_status_text(56), "CB AXIS UNCLAMPED");
  current_display = DISPLAY_CONVERSATIONAL;  // the conversational display keeps the code
  set_output_image_bit(OUTPUT_BRAKE_4TH_AXIS, 0);
  update_rotary_unclamp_indicator();
  EXPECT_EQ(status_snapshot.unclamp_code, UNCLAMP_CB);
}

TEST_F(PositionServices, JogStatusLinePerMode) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE jog status line has its own form (position_page_test_lathe.cpp)";
  // JOG, nothing moving, the jog lock on
  operating_mode = MODE_JOG;
  jog_lock = -1;
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(12, 14), "JOG LOCK ON   ");
  // JOG, X jogging
  jog_lock = 0;
  axis_jog_states[0] = 9;
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(12), "JOGGING X  AXIS @ FEED");
  // index mode on, nothing moving (the mill's index jog: the LATHE's status
  // text 67 is an offset file's section head)
  axis_jog_states[0] = 0;
  index_jog_lock = 1;
  draw_jog_status_line();
  if constexpr (is_mill) {
    EXPECT_EQ(row_text(status_row()).substr(12, 14), "JOG INDEX ON  ");
  }
  // ZERO RET: the letters of the axes in use
  index_jog_lock = 0;
  operating_mode = MODE_ZERO_RET;
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(20, 12), " AT ZERO-XYZ");
  // EDIT on the program display without and with a marked block
  operating_mode = MODE_EDIT;
  current_display = DISPLAY_PROGRAM;
  block_selection = {0, 0, -5, -5, -5};
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(12, 19), "F1-BEGBLK F2-ENDBLK");
  block_selection = {100, 200, -5, 0, 100};
  draw_jog_status_line();
  EXPECT_EQ(row_text(status_row()).substr(12), "INS COPYALT MOVEDEL DEL");
  // MEM: the run switches
  operating_mode = MODE_MEM;
  single_block_switch = -1;
  draw_jog_status_line();
  if constexpr (is_mill) {  // the lathe's status texts are its own
    EXPECT_EQ(row_text(status_row()).substr(12, 6), "SB PND");
  }
  single_block_switch = 0;
}

TEST_F(PositionServices, AuxiliaryAxisOfUnknownPositionShowsStars) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE auxiliary axis line has its own form (tests/lathe/positions_test_lathe.cpp)";
  aux_axis_counter[1] = 12345;
  aux_axis_state[1] = -3;
  goto_text_cell(0, 10);
  draw_aux_axis_position(1);
  EXPECT_EQ(row_text(10), "U   *.**** in");  // right-aligned in 12
  aux_axis_state[1] = 0;
  goto_text_cell(0, 11);
  draw_aux_axis_position(1);
  EXPECT_EQ(row_text(11), "U   1.2345 in");
}

TEST_F(PositionServices, SubPageListGrowsWithTheDebugModeAndTheSecondBoard) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE view list has its own codes (position_page_test_lathe.cpp)";
  build_position_subpages();
  EXPECT_EQ(position_subpage_count, 5);
  for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(position_subpage_list[i], i);
  debug_display_mode = 25;
  build_position_subpages();
  const int16_t debug_list[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 14};
  ASSERT_EQ(position_subpage_count, 10);
  for (int16_t i = 0; i < 10; ++i) EXPECT_EQ(position_subpage_list[i], debug_list[i]) << i;
  debug_display_mode = 0;
  if constexpr (is_lathe) {
    // One shown extra axis (U, INVIS AXIS on C alone keeps C out) adds the four extra-axis entries.
    set_axis_parameter(KIND_SWITCHES, 5, SW_INVIS_AXIS);
    set_axis_parameter(KIND_SWITCHES, 6, 0);
    build_position_subpages();
    const int16_t lathe_list[] = {0, 1, 2, 3, 4, 9, 10, 11, 12};
    ASSERT_EQ(position_subpage_count, 9);
    for (int16_t i = 0; i < 9; ++i) EXPECT_EQ(position_subpage_list[i], lathe_list[i]) << i;
  }
}

}  // namespace
