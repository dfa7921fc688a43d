// The probe calibration tabs of the conversational SETUP strip: the tool
// probe's value rules and its macro variables, the status taken from #500,
// the calibration call in MDI and the COMPLETED mark of the program end;
// the work probe's refused codes, its OD/ID toggle, the short form's seven
// slots with the variables they fill, and the measuring program of the full
// form with its depth made negative.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/probing.h"
#include "conversational/templates.h"
#include "executive/alarms.h"
#include "executive/control_ram.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/macro_variables.h"
#include "offsets/offset_tables.h"

namespace {

float macro(int32_t n) {
  float v = 0;
  read_macro_variable(n, &v);
  return v;
}

struct probe_calibration : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_probe_calibration_words();
    reset_probing_words();
    reset_conversational_page_words();
    reset_conversational_tabs_words();
    for (auto& z : axis_zeroed) z.store(-1);
    set_parameter_by_number(PAR_KWZ_PROBE, 1);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    zero_common_macro_variables();
    cycle_running = 0;
    run_state = 0;
    alarm_count = 0;
    current_page = PAGE_CONVERSATIONAL;
    current_display = DISPLAY_CONVERSATIONAL;
    operating_mode = MODE_CONV_JOG;
    set_viewport(390, 34, 630, 468);
    tool_in_spindle.store(3);
    run_conversational_page(-1);
  }
  void TearDown() override {
    for (auto& z : axis_zeroed) z.store(0);
    set_parameter_by_number(PAR_KWZ_PROBE, 0);
    set_setting(SETTING_DIMENSIONING, 0);
    set_setting(SETTING_TOOL_OFFSET_MEASURE, 0);
    tool_in_spindle.store(0);
    show_message("", 0);
  }
  static void tool_key(int16_t k, const char* typed = nullptr) {
    if (typed) type_input(typed);
    conversational_key = k;
    run_tool_probe_cal_tab(0);
  }
  static void work_key(int16_t k, const char* typed = nullptr) {
    if (typed) type_input(typed);
    conversational_key = k;
    run_work_probe_cal_tab(0);
  }
  static void focus_tool(int16_t slot) { conv_current_slot = &tool_probe_cal_fields[slot]; }
  static void focus_work(int16_t slot) { conv_current_slot = &work_probe_cal_fields[slot]; }
};

constexpr int16_t TS_OFFSET = 3, TS_LENGTH = 4, TS_DIAMETER = 5, TS_CALIBRATION = 6;
constexpr int16_t WS_WORK_OFFSET = 0, WS_INNER = 10;

// --- tool probe calibration ---

TEST_F(probe_calibration, ToolOffsetOutsideTheTableIsRefusedAndANewOneClearsTheBar) {
  run_tool_probe_cal_tab(-1);
  EXPECT_EQ(tool_probe_cal_offset, 3);  // the spindle tool on the first entry
  tool_probe_cal_length = 50000;
  tool_probe_cal_diameter = 5000;
  // 65539 would wrap to 3 in a 16-bit field.
  for (const char* typed : {"0", "201", "65539"}) {
    SCOPED_TRACE(typed);
    focus_tool(TS_OFFSET);
    tool_key(KWRITE, typed);
    EXPECT_EQ(tool_probe_cal_offset, 3);
    EXPECT_EQ(conv_current_slot, &tool_probe_cal_fields[TS_OFFSET]);
    EXPECT_EQ(input_line_length, 0);
    EXPECT_EQ(tool_probe_cal_length, 50000);
  }
  focus_tool(TS_OFFSET);
  tool_key(KWRITE, "7");
  EXPECT_EQ(tool_probe_cal_offset, 7);
  EXPECT_EQ(tool_probe_cal_length, 0);
  EXPECT_EQ(tool_probe_cal_diameter, 0);
  EXPECT_EQ(conv_current_slot, &tool_probe_cal_fields[TS_LENGTH]);
  // LENGTH and DIAMETER go into tool 7's geometry and the macro's variables.
  tool_probe_cal_z = -100000;
  tool_key(KWRITE, "5.");
  tool_key(KWRITE, ".5");
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][6], 50000);
  EXPECT_EQ(tool_offset_table[TOOL_DIAMETER_GEOMETRY][6], 5000);
  EXPECT_FLOAT_EQ(macro(598), 15.0f);  // length - Z
  EXPECT_FLOAT_EQ(macro(595), 0.5f);
}

TEST_F(probe_calibration, NoToolInTheSpindleWritesNoToolTable) {
  tool_in_spindle.store(0);
  run_tool_probe_cal_tab(-1);
  EXPECT_EQ(tool_probe_cal_offset, 0);
  for (int16_t c = 0; c < tool_offset_column_count; ++c)
    for (int16_t t = 0; t < tool_offset_count; ++t) tool_offset_table[c][t] = 11;
  focus_tool(TS_LENGTH);
  tool_key(KWRITE, "4.");
  focus_tool(TS_DIAMETER);
  tool_key(KWRITE, ".25");
  for (int16_t c = 0; c < tool_offset_column_count; ++c)
    for (int16_t t = 0; t < tool_offset_count; ++t) ASSERT_EQ(tool_offset_table[c][t], 11) << c << " " << t;
  EXPECT_FLOAT_EQ(macro(595), 0.25f);
}

TEST_F(probe_calibration, StatusAndPositionsComeFromTheMacroVariables) {
  const float huge = 1e30f, nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float status;
    int16_t shown;
    float x;
    int32_t x_units;
  } cases[] = {{0.5f, 0, 1.5f, 15000}, {7.0f, 0, -2.25f, -22500}, {1.0f, 1, huge, 0},
               {1.9f, 1, nan, 0},      {nan, 0, 0.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    reset_probe_calibration_words();
    write_macro_variable(500, c.status);
    macro_common_vars[100 + 96] = c.x;  // #596, stored as it is whatever it holds
    run_tool_probe_cal_tab(-1);
    EXPECT_EQ(tool_probe_cal_status, c.shown);
    EXPECT_EQ(tool_probe_cal_state, c.shown);
    EXPECT_FLOAT_EQ(macro(500), float(c.shown));
    EXPECT_EQ(tool_probe_cal_x, c.x_units);
  }
}

TEST_F(probe_calibration, CycleStartRunsTheCalibrationAndTheProgramEndMarksItCompleted) {
  set_setting(SETTING_TOOL_OFFSET_MEASURE, 1);  // diameters
  run_tool_probe_cal_tab(-1);
  EXPECT_TRUE(screen_shows("DIAMETER"));
  tool_key(KSTART);  // nothing entered: not ready, the key is dropped
  EXPECT_EQ(conversational_key, 0);
  EXPECT_NE(operating_mode, MODE_MDI);
  // X and Y follow #596 and #597 on every pass (the program may move them).
  write_macro_variable(596, 1.0f);
  write_macro_variable(597, 2.0f);
  tool_probe_cal_z = -30000;
  tool_probe_cal_length = 40000;
  tool_probe_cal_diameter = 5000;
  focus_tool(TS_CALIBRATION);
  tool_key(0);
  EXPECT_EQ(tool_probe_cal_ready, -1);
  EXPECT_TRUE(screen_shows("Press CYCLE START to begin"));
  tool_key(KSTART);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(conversational_key, KSTART);
  EXPECT_FLOAT_EQ(macro(169), 2.0f);
  const std::string mdi = blocks_text(program_offsets[0]);
  EXPECT_NE(mdi.find(shown("G65 P9376 H3.")), std::string::npos) << mdi;
  EXPECT_NE(mdi.find(shown("M30")), std::string::npos) << mdi;
  EXPECT_EQ(tool_probe_cal_screen.run_pending, 1);
  // The run's end while the tab is shown: COMPLETED on the next pass.
  conversational_tabs[0]->current_tab = 1;
  conversational_tabs[1]->current_tab = 2;
  note_probe_calibration_end();
  tool_key(0);
  EXPECT_EQ(tool_probe_cal_state, 1);
  EXPECT_FLOAT_EQ(macro(500), 1.0f);
  // ORIGIN on CALIBRATION takes it back.
  focus_tool(TS_CALIBRATION);
  tool_key(KZORIG);
  EXPECT_EQ(tool_probe_cal_status, 0);
  EXPECT_FLOAT_EQ(macro(500), 0.0f);
  // A run ending on another tab marks nothing.
  conversational_tabs[1]->current_tab = 3;
  note_probe_calibration_end();
  EXPECT_EQ(tool_probe_cal_status, 0);
  EXPECT_EQ(work_probe_cal_status, 1);
}

// --- work probe calibration ---

TEST_F(probe_calibration, WorkOffsetCodesOutsideTheTableAreRefused) {
  run_work_probe_cal_tab(-1);
  const struct {
    const char* typed;
    int32_t stored;
  } cases[] = {{"60", 54}, {"109", 54}, {"65590", 54}, {"110", 110}, {"129", 129}, {"59", 59}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    work_probe_cal_work_offset = 54;
    focus_work(WS_WORK_OFFSET);
    work_key(KWRITE, c.typed);
    EXPECT_EQ(work_probe_cal_work_offset, c.stored);
    EXPECT_EQ(input_line_length, 0);
  }
  focus_work(WS_INNER);
  work_key(KWRITE, "2");
  EXPECT_EQ(work_probe_cal_inner, 0);
  EXPECT_TRUE(screen_shows("Invalid Input!"));
}

TEST_F(probe_calibration, LeftOnOdIdTogglesAndKeepsTheFocus) {
  run_work_probe_cal_tab(-1);
  focus_work(WS_INNER);
  work_key(KLEFT);
  EXPECT_EQ(work_probe_cal_inner, 1);
  EXPECT_EQ(conv_current_slot, &work_probe_cal_fields[WS_INNER]);
  EXPECT_TRUE(screen_shows("1 - INNER"));
  work_key(KRIGHT);
  EXPECT_EQ(work_probe_cal_inner, 0);
}

TEST_F(probe_calibration, ShortFormHasSevenSlotsAndFillsTheProgramsVariables) {
  set_parameter_by_number(PAR_KWZ_PROBE, 2);
  run_work_probe_cal_tab(-1);
  EXPECT_EQ(conv_current_slot, &work_probe_cal_fields[3]);  // Z POSITION
  EXPECT_FALSE(screen_shows("WORK OFFSET"));
  EXPECT_FALSE(screen_shows("MEASURE DEPTH"));
  // Every walk stays within the seven slots.
  for (int16_t key : {KUP, KDOWN, KLEFT, KRIGHT})
    for (int i = 0; i < 8; ++i) {
      work_key(key);
      const int16_t slot = int16_t(conv_current_slot - work_probe_cal_fields);
      ASSERT_TRUE(slot >= 3 && slot <= 9) << slot;
    }
  focus_work(3);
  work_key(KWRITE, "-2.");   // Z POSITION
  work_key(KWRITE, "6.");    // TOOL LENGTH
  work_key(KWRITE, ".01");   // SHIM
  work_key(KWRITE, "4.");    // PROBE LENGTH
  work_key(KWRITE, ".25");   // BALL DIAMETER
  work_key(KWRITE, "2.");    // CAL MASTER DIA
  EXPECT_FLOAT_EQ(macro(183), 8.01f);
  EXPECT_FLOAT_EQ(macro(179), 0.25f);
  EXPECT_FLOAT_EQ(macro(180), 2.0f);
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][2], 40000);  // the spindle tool 3
  EXPECT_EQ(work_probe_cal_ready, -1);
  work_key(KSTART);
  const std::string mdi = blocks_text(program_offsets[0]);
  EXPECT_NE(mdi.find(shown("G65 P9301 H1.")), std::string::npos) << mdi;
}

TEST_F(probe_calibration, FullFormWritesTheOffsetAndMeasuresAtANegativeDepth) {
  run_work_probe_cal_tab(-1);
  work_probe_cal_work_offset = 55;
  work_probe_cal_x = 12500;
  work_probe_cal_y = -7500;
  work_probe_cal_z = -20000;
  work_probe_cal_tool_length = 60000;
  work_probe_cal_shim = 100;
  work_probe_cal_probe_length = 40000;
  work_probe_cal_ball_diameter = 2500;
  work_probe_cal_master_diameter = 20000;
  work_probe_cal_inner = 1;
  work_probe_cal_depth = 5000;
  // CYCLE START opens the measuring-point window and selects the offset.
  work_key(KSTART);
  EXPECT_EQ(probe_ops.current_op, PROBE_OP_CALIBRATION);
  EXPECT_NE(blocks_text(program_offsets[0]).find(shown("G55")), std::string::npos);
  conversational_key = 0;
  work_key(KWRITE, ".5");
  work_key(KDOWN);
  work_key(KWRITE, "-.25");
  EXPECT_EQ(work_probe_cal_point_x, 5000);
  EXPECT_EQ(work_probe_cal_point_y, -2500);
  // CYCLE START again: the window closes and the measuring program runs.
  work_key(KSTART);
  EXPECT_EQ(probe_ops.current_op, 0);
  EXPECT_EQ(work_probe_cal_depth, -5000);
  EXPECT_EQ(work_probe_cal_phase, 1);
  EXPECT_EQ(work_offset_table[2][0], -12500);
  EXPECT_EQ(work_offset_table[2][1], 7500);
  EXPECT_EQ(work_offset_table[2][2], 80100);
  const std::string mdi = blocks_text(program_offsets[0]);
  EXPECT_NE(mdi.find(shown("G00 G90 G55 X0 Y0")), std::string::npos) << mdi;
  EXPECT_NE(mdi.find(shown("G43 H3")), std::string::npos) << mdi;
  EXPECT_NE(mdi.find(shown("G65 P9301 D2.0000 S0.2500 E1 K-0.5000 Y-0.2500 X0.5000")), std::string::npos) << mdi;
  EXPECT_NE(mdi.find(shown("G28 G91 Z0")), std::string::npos) << mdi;

  // CYCLE START while the machine is busy (a tool change under way): the run
  // is refused with WAIT OR RESET, yet the phase goes on to 2; the next pass
  // gives the measuring-point window its CYCLE START, which ends phase 2.
  tool_changer_step = 1;
  work_key(KSTART);
  EXPECT_EQ(work_probe_cal_phase, 2);
  EXPECT_EQ(probe_ops.current_op, 0);
  run_work_probe_cal_tab(0);
  EXPECT_EQ(work_probe_cal_phase, 3);
  EXPECT_EQ(conversational_key, 0);
  tool_changer_step = 0;
}

}  // namespace
