// The WORK tab and the probing windows of the conversational SETUP strip:
// the shown work offset and its wrap, PART ZERO SET, disabled axes, the
// material choice; the probing windows' gates, their value rules and the
// G65 call each one writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "conversational/conversational.h"
#include "conversational/probing.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "conversational/work_setup.h"
#include "executive/check_words.h"
#include "executive/control_ram.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "offsets/offset_tables.h"
#include "program/program_memory.h"
#include "screen/frame_buffer_driver.h"
#include "screen/status_bar.h"

namespace {

// Drives the WORK tab through its key and input globals and reads back the offset table, the value
// texts and the probing calls. A press sets the key and runs one pass of the tab, so each press
// starts from the state the last one left. The call texts are built directly, by loading a
// window's defaults, replacing its leading values and appending its words. The fixture clears the
// control memory and makes the entry passes, leaving G54 chosen, the probe enabled and the axes
// zeroed; the gate test takes the last two away in turn.
struct probing_tabs : ::testing::Test {
  void SetUp() override {
    std::memset(bbu_image, 0, bbu_image_size);
    reset_control_ram();
    // The check word is the complement of the directory's CRC, so it is taken only after the
    // memory has been cleared.
    directory_check_word = int16_t(~program_directory_crc());
    pages_test::fresh_pages();
    for (int16_t a = 0; a < 10; ++a) {
      // Ratio and scale are equal, so position counts and offset units match one to one: a
      // register of 12345 is stored as -12345.
      set_axis_parameter(KIND_RATIO, a, 1000);
      axis_unit_scale[a] = 1000;
    }
    for (auto& z : axis_zeroed) z.store(-1);
    current_page = PAGE_CONVERSATIONAL;
    current_display = DISPLAY_CONVERSATIONAL;
    set_viewport(390, 34, 630, 468);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    set_parameter_by_number(PAR_KWZ_PROBE, 1);
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 20000);
    for (int i = 0; i < offset_tool_count; ++i) {
      tool_flutes[i] = 2;
      tool_material_table[i] = TOOL_MATERIAL_CARBIDE;
    }
    work_material = WORK_MATERIAL_NONE;
    tool_in_spindle.store(1);
    // The page is entered before its tab, and both after the parameters and tool tables are set.
    run_conversational_page(-1);
    run_work_setup_tab(-1);
  }
  void TearDown() override {
    for (auto& z : axis_zeroed) z.store(0);
    cycle_running = 0;
    tool_in_spindle.store(0);
    set_setting(SETTING_DIMENSIONING, 0);
    set_parameter_by_number(PAR_KWZ_PROBE, 0);
    set_parameter_by_number(57, 0);
    show_message("", 0);
  }
  static void type(const char* typed) {
    std::strcpy(input_line, typed);
    input_line_length = int16_t(std::strlen(typed));
  }
  // One pass of the WORK tab with a key (0 none) and the typed text.
  static void press(int16_t key, const char* typed = nullptr) {
    if (typed) type(typed);
    // Written even when it is 0, so a key left from an earlier press can't act again.
    conversational_key = key;
    run_work_setup_tab(0);
  }
  static void press_tool(int16_t key) {
    conversational_key = key;
    run_tool_setup_tab(0);
  }
  static std::string screen() {
    std::string out;
    for (const auto& row : screen_text_map) out.append(row, sizeof row).push_back('\n');
    return out;
  }
  static bool shows(const char* text) { return screen().find(text) != std::string::npos; }
  // The call a window writes with these values (the rest at their defaults).
  static std::string call_of(int32_t op, std::initializer_list<int32_t> values) {
    // The defaults are loaded before the given values, which replace them from the front in the
    // window's own order; the other way round the reset would wipe them.
    init_probe_ops();
    reset_probe_op_values(int16_t(op));
    int k = 0;
    for (int32_t v : values) probe_op_values[k++] = v;
    append_probe_op_words(&probe_ops, int16_t(op));
    return probe_ops.ops[op].text;
  }
};

// --- the WORK tab ---

TEST_F(probing_tabs, WorkOffsetWrapsBetweenG54AndG129) {
  ASSERT_EQ(get_work_offset_number(), 54);
  press(KDOWN);
  EXPECT_EQ(get_work_offset_number(), 129);
  press(KUP);
  EXPECT_EQ(get_work_offset_number(), 54);
  // Six steps up from 54 pass 55 to 59 and then jump to 110, as the codes between don't exist
  // here.
  for (int i = 0; i < 6; ++i) press(KUP);
  EXPECT_EQ(get_work_offset_number(), 110);  // after G59
}

TEST_F(probing_tabs, PartZeroSetStoresMinusTheMachinePositionAndMovesOn) {
  for (const int32_t negative : {0, 1}) {
    set_parameter_by_number(57, negative ? CS1_NEGATIVE_WORK_OFFSET : 0);
    press(KUP);  // G55
    press(KRIGHT);
    // Fields 1 to 5 are X, Y, Z, A and B, so four steps down from X reach B, the last one, from
    // which PART ZERO SET goes round to X.
    for (int i = 0; i < 4; ++i) press(KDOWN);
    ASSERT_EQ(work_setup_field, 5);  // B
    axis_position_regs[AXIS_B][0].store(12345);
    press(KZSET);
    EXPECT_EQ(work_offset_table[2][AXIS_B], -12345);
    EXPECT_EQ(work_setup_field, 1);  // on to X
    axis_position_regs[AXIS_X][0].store(2000);
    press(KZSET);
    EXPECT_EQ(work_offset_table[2][AXIS_X], -2000);
    char text[48];
    work_setup_value_text(1, text, sizeof text);
    // The parameter bit turns the sign in the shown text only: the table holds -2000 in both
    // rounds.
    EXPECT_NE(std::string(text).find(negative ? " 0.2000 in" : "-0.2000 in"), std::string::npos) << text;
    // A fresh fixture for the second round; without it the next KUP would go on from G55 to G56.
    TearDown();
    SetUp();
  }
}

TEST_F(probing_tabs, DisabledAxisShowsDisabled) {
  // The bit is added to the axis's other switches, which stay as they are.
  set_axis_parameter(KIND_SWITCHES, AXIS_A, axis_switches(AXIS_A) | SW_DISABLED);
  char text[48];
  work_setup_value_text(4, text, sizeof text);
  EXPECT_STREQ(text, " Disabled");
  work_setup_value_text(3, text, sizeof text);
  EXPECT_STRNE(text, " Disabled");
  set_axis_parameter(KIND_SWITCHES, AXIS_A, axis_switches(AXIS_A) & ~SW_DISABLED);
}

TEST_F(probing_tabs, MaterialListSkipsTheUnlistedEntries) {
  const int16_t expected[] = {0, 2, 3, 4, 5, 8, 9, 10, 15, 16, 18, 19, 21, 0};
  // Starting from the last entry, 21, the first step must wrap to 0. Each result feeds the next
  // call, so 1, 6, 7, 11 to 14, 17 and 20 have to be stepped over.
  int16_t m = 21;
  for (int16_t e : expected) {
    m = next_selectable_material(m, 1);
    EXPECT_EQ(m, e);
  }
  EXPECT_EQ(next_selectable_material(0, -1), 21);
}

TEST_F(probing_tabs, MaterialLeftWithoutWriteShowsTheStoredOne) {
  work_material = 3;
  press(KLEFT);  // column 2, the material
  ASSERT_EQ(work_setup_field, 6);
  press(KUP);
  // The choice is only a pending one: work_material stays 3 until WRITE, and the pass after
  // leaving the field brings the shown value back to it.
  EXPECT_EQ(work_setup_material, 4);
  press(KLEFT);  // away without WRITE
  press(0);
  EXPECT_EQ(work_setup_material, 3);
  EXPECT_EQ(work_material, 3);
}

TEST_F(probing_tabs, MaterialWriteRecomputesEveryTool) {
  // Indexes 150 and 199 lie far beyond the 20 tools of the parameter, so the recomputation must
  // cover the table and not stop at that count. Speeds start at 0 to make a computed one visible.
  for (int i : {0, 150, 199}) {
    tool_offset_table[TOOL_ACTUAL_DIAMETER][i] = 5000;
    tool_types[i] = TOOL_TYPE_END_MILL;
    tool_spindle_speeds[i] = 0;
  }
  press(KLEFT);
  press(KUP);  // material 0
  press(KWRITE);
  EXPECT_EQ(work_material, 0);
  for (int i : {0, 150, 199}) EXPECT_GT(tool_spindle_speeds[i], 0) << i;
}

// --- the probing windows ---

TEST_F(probing_tabs, BoreWithNothingEnteredCallsWithTheWorkOffsetOnly) {
  // Values left at zero write no word. The W number is padded to three places, hence the blank
  // before 54.
  EXPECT_EQ(call_of(4, {}), ";(PROBE - BORE);;G65 P9351W 54.;M30;");
}

TEST_F(probing_tabs, WorkProbingCallTexts) {
  struct row {
    int32_t op;
    int16_t metric;
    std::initializer_list<int32_t> values;
    const char* text;
  } rows[] = {
      {4, 0, {20000, 1000}, ";(PROBE - BORE);;G65 P9351W 54.D2.0000X0.1000;M30;"},
      {12, 0, {}, ";(PROBE - OUTSIDE CORNER FINDING);;G65 P9358W 54.V4.I0.5000J0.5000;M30;"},
      {13, 0, {2, -2500}, ";(PROBE - INSIDE CORNER FINDING);;G65 P9357W 54.V2.K-0.2500I0.5000J0.5000;M30;"},
      {7, 0, {30000, 20000, -5000}, ";(PROBE - RECTANGLE BLOCK);;G65 P9352W 54.A3.0000B2.0000K-0.5000;M30;"},
      {4, 1, {50000, 1500}, ";(PROBE - BORE);;G65 P9351W 54.D50.000X1.500;M30;"},
      {12, 1, {}, ";(PROBE - OUTSIDE CORNER FINDING);;G65 P9358W 54.V4.I12.700J12.700;M30;"},
  };
  for (const row& r : rows) {
    // The unit has to be set before call_of() loads the defaults.
    set_setting(SETTING_DIMENSIONING, r.metric);
    run_work_setup_tab(-1);
    EXPECT_EQ(call_of(r.op, r.values), r.text);
  }
}

TEST_F(probing_tabs, ExtendedWorkOffsetIsTheWWord) {
  // Five steps reach G59, the sixth G110 and the seventh G111, whose three digits fill the W field
  // without a blank.
  for (int i = 0; i < 7; ++i) press(KUP);  // G111
  EXPECT_EQ(call_of(4, {}), ";(PROBE - BORE);;G65 P9351W111.;M30;");
}

TEST_F(probing_tabs, ProbeParameterZeroOpensNoWindow) {
  set_parameter_by_number(PAR_KWZ_PROBE, 0);
  press(KFUN2);
  EXPECT_EQ(probe_ops.current_op, 0);
  set_parameter_by_number(PAR_KWZ_PROBE, 1);
  // The parameter is back at 1, so the axes alone must keep the window shut this time.
  for (auto& z : axis_zeroed) z.store(0);  // not zeroed: ignored too
  press(KFUN2);
  EXPECT_EQ(probe_ops.current_op, 0);
}

TEST_F(probing_tabs, UncalledDrawersDrawIntoTheirWindow) {
  window_rec w{};
  create_window(&w, "", WINDOW_TITLE_BAND, 7, 280, 178, 303, 200);
  draw_window(&w, -1);
  // Counted after the window itself is drawn, so that its own texts don't add to the notes' three
  // and two.
  const int32_t before = window_text_draw_count;
  draw_tool_diameter_probe_note(&w);
  EXPECT_EQ(window_text_draw_count, before + 3);
  draw_tool_diameter_measure_note(&w);
  EXPECT_EQ(window_text_draw_count, before + 5);
}

}  // namespace
