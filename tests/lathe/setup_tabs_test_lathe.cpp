// The lathe conversational page's set-up screens: the CHAMFER window's angle,
// rise and run with their truncations and the taper jog they re-apply; the
// WORK screen's selector, its values and entry through the work offset entry,
// the question of setting 142 and PART ZERO SET; the TOOL screen's value
// texts, turret keys, measure keys, NEXT TOOL interlocks and the diameter
// entry; and the mended bounds of the displayed tool and PART ZERO SET.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cycle_screen_support.h"
#include "emulator/hw_emulation.h"
#include "executive/controller_registers.h"
#include "executive/control_ram.h"
#include "executive/reset.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/main_loop.h"
#include "executive/switch_bits.h"
#include "interpreter/modal_state.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/conversational/setup_screens.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/pages/tool_offset_pages.h"
#include "offsets/offset_entry.h"
#include "screen/status_bar.h"

namespace {

struct setup_tabs : cycle_screen_test {
  int32_t kept_scales[10] = {};
  void reset_screen_words() override {
    reset_chamfer_window_words();
    reset_setup_work_words();
    reset_setup_tool_words();
  }
  void SetUp() override {
    cycle_screen_test::SetUp();
    for (auto& z : axis_zeroed) z.store(-1);
    // One count is 0.0001 in on X and Z.
    std::copy(axis_unit_scale, axis_unit_scale + 10, kept_scales);
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1000);
      axis_unit_scale[a] = 1000;
    }
    set_parameter_by_number(57, 0);
    set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
    set_axis_parameter(KIND_SWITCHES, 2, 0);
    set_setting(SETTING_OFFSET_LOCK, 0);
    set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 0);
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_setting(SETTING_T_OFS_MEAS_USES_WORK, 0);
    offset_confirm_answer = 0;
    offset_confirm_needed = 0;
    next_tool_warned = 0;
    current_tool = 1;
    show_message("", 0);
    clear_input_line();
  }
  void TearDown() override {
    for (int16_t a : {0, 2}) axis_position_regs[a][0].store(0);
    held_inputs_on[0].store(0);
    held_inputs_off[0].store(0);
    offset_confirm_answer = 0;
    current_tool = 0;
    debug_display_mode = 0;
    modal_codes[GROUP_WORK_OFFSET] = 0;
    std::copy(kept_scales, kept_scales + 10, axis_unit_scale);
    cycle_screen_test::TearDown();
  }
  static std::string message() { return message_line_text; }
  static bool check_word_valid() { return uint16_t(table_check_words[CHECK_OFFSETS]) == uint16_t(~offset_tables_crc()); }
  static void chamfer_key(int16_t k, const char* typed = nullptr) {
    if (typed) type_input(typed);
    conversational_key = k;
    handle_chamfer_key(0);
    conversational_key = 0;
  }
  static void work_key(int16_t k, const char* typed = nullptr) {
    if (typed) type_input(typed);
    conversational_key = k;
    handle_work_offset_mode(0);
  }
  static void tool_key(int16_t k, const char* typed = nullptr) {
    if (typed) type_input(typed);
    conversational_key = k;
    handle_tool_offset_mode(0);
  }
  static std::string work_text(int16_t axis) {
    char text[32];
    format_work_offset_mode_value(axis, text);
    return text;
  }
  static std::string tool_text(int16_t column, int16_t row) {
    char text[32];
    format_tool_offset_mode_value(column, row, text);
    return text;
  }
};

// --- the CHAMFER window ---

TEST_F(setup_tabs, ChamferAngleRiseAndRun) {
  struct chamfer_case {
    const char* what;
    int16_t metric;
    int16_t slot;        // the field WRITE commits
    const char* typed;   // nullptr: an empty line
    int32_t angle_before, rise_before, run_before;
    int32_t angle, rise, run;
    const char* message;
  };
  const chamfer_case cases[] = {
      {"45 degrees in inch", 0, 0, "45.", 0, 0, 0, 45000, 7071, 7071, ""},
      {"the run of 45 degrees again", 0, 2, "0.7071", 45000, 7071, 7071, 44999, 7071, 7071, ""},
      {"30.5 degrees: the direction of 30", 0, 0, "30.5", 0, 0, 0, 30500, 5000, 8660, ""},
      {"a rise with no run", 0, 1, "1.", 0, 0, 0, 89999, 10000, 0, ""},
      {"a negative rise is stored positive", 0, 1, "-1.", 0, 0, 0, 89999, 10000, 0, ""},
      {"a negative run is stored positive", 0, 2, "-1.", 0, 10000, 5000, 44999, 10000, 10000, ""},
      {"90.001 refused: the old angle's direction", 0, 0, "90.001", 30000, 1, 1, 30000, 5000, 8660,
       "INVALID NUMBER"},
      {"below 0 refused", 0, 0, "-1.", 20000, 0, 0, 20000, 3420, 9396, "INVALID NUMBER"},
      {"45 degrees in metric", 1, 0, "45.", 0, 0, 0, 45000, 707, 707, ""},
  };
  for (const chamfer_case& c : cases) {
    SCOPED_TRACE(c.what);
    set_setting(SETTING_DIMENSIONING, c.metric);
    chamfer_units_seen = c.metric;
    manual_mode_taper_angle() = c.angle_before;
    handle_chamfer_key(-1);
    chamfer_rise = c.rise_before;
    chamfer_run = c.run_before;
    chamfer_current_slot = &chamfer_fields[c.slot];
    show_message("", 0);
    chamfer_key(KWRITE, c.typed);
    EXPECT_EQ(manual_mode_taper_angle(), c.angle);
    EXPECT_EQ(chamfer_rise, c.rise);
    EXPECT_EQ(chamfer_run, c.run);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(chamfer_current_slot, &chamfer_fields[c.slot]) << "WRITE keeps the focus";
    EXPECT_EQ(input_line_length, 0);
  }
}

TEST_F(setup_tabs, ChamferFocusEmptyWriteUnitsAndRestart) {
  manual_mode_taper_angle() = 45000;
  handle_chamfer_key(-1);
  // The links wrap: ANGLE up to RUN (Z), RUN (Z) right to ANGLE.
  struct move_case {
    int16_t from, key, to;
  };
  const move_case moves[] = {{0, KUP, 2}, {0, KLEFT, 2}, {0, KDOWN, 1}, {2, KRIGHT, 0}, {1, KUP, 0}, {2, KDOWN, 0}};
  for (const move_case& m : moves) {
    chamfer_current_slot = &chamfer_fields[m.from];
    chamfer_key(m.key);
    EXPECT_EQ(chamfer_current_slot, &chamfer_fields[m.to]) << m.from << " key " << m.key;
  }
  // WRITE on an empty line keeps the focus; the field is committed all the
  // same: the rise of 45 degrees gives the angle of the truncated direction.
  EXPECT_EQ(chamfer_rise, 7071);
  chamfer_current_slot = &chamfer_fields[1];
  show_message("", 0);
  chamfer_key(KWRITE);
  EXPECT_EQ(chamfer_current_slot, &chamfer_fields[1]);
  EXPECT_EQ(chamfer_rise, 7071);
  EXPECT_EQ(manual_mode_taper_angle(), 44999);
  EXPECT_EQ(message(), "INVALID NUMBER");
  // Rise and run follow a change of DIMENSIONING when the window is entered.
  chamfer_rise = 10000;  // 1 in
  chamfer_run = 5000;
  set_setting(SETTING_DIMENSIONING, 1);
  handle_chamfer_key(-1);
  EXPECT_EQ(chamfer_rise, 25400);
  EXPECT_EQ(chamfer_run, 12700);
  EXPECT_EQ(chamfer_units_seen, 1);
  EXPECT_EQ(static_cast<input_field_rec*>(chamfer_fields[1].widget)->kind, 4);
  // The angle is battery-backed: a restart of the control keeps it, rise and run start at 0.
  reset_control_ram();
  EXPECT_EQ(manual_mode_taper_angle(), 44999);
  EXPECT_EQ(chamfer_rise, 0);
  EXPECT_EQ(chamfer_run, 0);
}

TEST_F(setup_tabs, EveryChamferChangeReappliesTheTaperJog) {
  set_parameter_by_number(315, CS4_MANUAL_JOG);
  set_parameter_by_number(713, 45000);
  manual_mode_taper_angle() = 10000;
  handle_chamfer_key(-1);
  // The taper jog taken up in conversational jog, with the window shown.
  taper_jog_key(KJOGYP);
  ASSERT_EQ(axis_jog_states[AXIS_X], LJOG_STATE_TAPER);
  ASSERT_EQ(taper_setup_rec.slope, taper_slope(10000, AXIS_Z, AXIS_X));
  chamfer_current_slot = &chamfer_fields[0];
  chamfer_key(KWRITE, "30.");
  EXPECT_EQ(taper_setup_rec.slope, taper_slope(30000, AXIS_Z, AXIS_X));
  chamfer_current_slot = &chamfer_fields[1];
  chamfer_key(KWRITE, "0.");  // rise 0 with the run of 30 degrees: 0 degrees
  EXPECT_EQ(manual_mode_taper_angle(), 0);
  EXPECT_EQ(taper_setup_rec.slope, 0);
}

// --- the WORK screen ---

TEST_F(setup_tabs, WorkSelectorRunsOverTheTwentyFourCodes) {
  handle_work_offset_mode(-1);
  const int16_t codes[24] = {54, 55, 56, 57, 58, 59, 110, 111, 114, 115, 116, 117,
                             118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129};
  for (int16_t i = 1; i <= 24; ++i) EXPECT_EQ(work_offset_mode_code(i), codes[i - 1]) << i;
  work_offset_mode_index = 24;
  work_key(KUP);
  EXPECT_EQ(work_offset_mode_index, 1);
  work_key(KDOWN);
  EXPECT_EQ(work_offset_mode_index, 24);
  EXPECT_EQ(conversational_key, 0);
  // In the value column UP and DOWN toggle the row; LEFT and RIGHT the column.
  work_key(KRIGHT);
  EXPECT_EQ(work_offset_mode_focus, 1);
  work_key(KDOWN);
  EXPECT_EQ(work_offset_mode_focus, 2);
  work_key(KUP);
  EXPECT_EQ(work_offset_mode_focus, 1);
  work_key(KLEFT);
  EXPECT_EQ(work_offset_mode_focus, 0);
  // WRITE in the selector column is dropped.
  work_key(KWRITE, "1.");
  EXPECT_EQ(work_offset_table[24][0], 0);
}

TEST_F(setup_tabs, WorkValuesAndEntry) {
  handle_work_offset_mode(-1);
  work_key(KRIGHT);  // X
  struct entry_case {
    const char* what;
    int16_t key;
    const char* typed;
    int32_t stored;     // G54 X afterwards, tenths, a radius
    const char* shown;
    const char* message;
  };
  const entry_case cases[] = {
      {"F1 sets the diameter 2.0", KFUN1, "2.0", 100000, "   2.00000", ""},
      {"WRITE adds 0.1 to the diameter", KWRITE, "0.1", 105000, "   2.10000", ""},
      {"F2 sets the negative", KFUN2, "1.0", -50000, "  -1.00000", ""},
      {"not a number", KFUN1, "1.2.3", -50000, "  -1.00000", "INVALID NUMBER"},
      {"beyond 4000 in", KFUN1, "8000.1", -50000, "  -1.00000", "INVALID NUMBER"},
      {"F1 with 0", KFUN1, "0", 0, "   0.     ", ""},
  };
  for (const entry_case& c : cases) {
    SCOPED_TRACE(c.what);
    show_message("", 0);
    work_key(c.key, c.typed);
    EXPECT_EQ(work_offset_table[1][0], c.stored);
    EXPECT_EQ(work_text(0), c.shown);
    EXPECT_EQ(message(), c.message);
    EXPECT_TRUE(check_word_valid());
  }
  // Z in metric: four decimals.
  set_setting(SETTING_DIMENSIONING, 1);
  work_key(KDOWN);
  work_key(KFUN1, "12.5");
  EXPECT_EQ(work_offset_table[1][2], 125000);
  EXPECT_EQ(work_text(2), "   12.5000");
  // NEGATIVE WRK OFFSET shows and stores negated.
  set_parameter_by_number(57, CS1_NEGATIVE_WORK_OFFSET);
  work_key(KFUN1, "1.");
  EXPECT_EQ(work_offset_table[1][2], -10000);
  EXPECT_EQ(work_text(2), "    1.0000");
  // OFFSET LOCK refuses and keeps the line.
  set_setting(SETTING_OFFSET_LOCK, 1);
  show_message("", 0);
  work_key(KFUN1, "3.");
  EXPECT_EQ(work_offset_table[1][2], -10000);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
  EXPECT_EQ(input_line_length, 2);
  // A disabled Z shows " Disabled" and takes no value.
  set_setting(SETTING_OFFSET_LOCK, 0);
  set_axis_parameter(KIND_SWITCHES, 2, SW_DISABLED);
  EXPECT_EQ(work_text(2), " Disabled");
  work_key(KFUN1, "3.");
  EXPECT_EQ(work_offset_table[1][2], -10000);
}

TEST_F(setup_tabs, WorkChangeBeyondSetting142AsksAndTheActiveRowTakesEffect) {
  set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 100);  // 0.0100 in: 1000 tenths, 500 on the radius of X
  modal_codes[GROUP_WORK_OFFSET] = 55;
  work_offsets_in_effect[0] = 0;
  handle_work_offset_mode(-1);
  work_offset_mode_index = 2;  // G55, the offset in force
  work_key(KRIGHT);
  work_key(KFUN1, "1.0");
  EXPECT_EQ(work_offset_table[2][0], 0) << "held for the answer";
  EXPECT_EQ(conv_message_shown, -1);
  EXPECT_EQ(offset_entry_key, KFUN1);
  // N drops it.
  offset_confirm_answer = 'N';
  work_key(KFUN1);
  EXPECT_EQ(work_offset_table[2][0], 0);
  EXPECT_EQ(input_line_length, 0);
  // Y stores it, and the total of the offset in force follows at once.
  work_key(KFUN1, "1.0");
  offset_confirm_answer = 'Y';
  work_key(KFUN1);
  EXPECT_EQ(work_offset_table[2][0], 50000);
  EXPECT_EQ(conv_message_shown, 0);
  EXPECT_EQ(work_offsets_in_effect[0], -5000);
  // A small change needs no answer; G56 is not in force: the total stays.
  set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 0);
  work_key(KLEFT);
  work_key(KUP);
  work_key(KRIGHT);
  work_key(KFUN1, "2.0");
  EXPECT_EQ(work_offset_table[3][0], 100000);
  EXPECT_EQ(work_offsets_in_effect[0], -5000);
}

TEST_F(setup_tabs, PartZeroSetStoresTheMachineZLessTheToolsGeometry) {
  struct zero_case {
    const char* what;
    int16_t tool, changer_disabled, locked;
    int32_t stored;  // G54 Z afterwards (tenths); it starts at 777
    const char* message;
  };
  // Z at machine -2.5 in; tool 3 has the Z geometry -0.4.
  const zero_case cases[] = {
      {"tool 3", 3, 0, 0, -250000 + 40000, ""},
      {"no tool", 0, 0, 0, 777, "NO TOOL HOME"},
      {"no tool with the changer disabled: no geometry", 0, 1, 0, -250000, ""},
      {"tool 60 beyond the table: no geometry", 60, 1, 0, -250000, ""},
      {"OFFSET LOCK", 3, 0, 1, 777, "FUNCTION LOCKED"},
  };
  axis_position_regs[2][0].store(-25000);
  tool_offset_table[TOOL_Z_GEOMETRY][2] = -40000;
  handle_work_offset_mode(-1);
  for (const zero_case& c : cases) {
    SCOPED_TRACE(c.what);
    work_offset_table[1][2] = 777;
    renew_offset_check_word();
    current_tool = c.tool;
    set_parameter_by_number(57, c.changer_disabled ? CS1_DISABLE_TOOL_CHANGER : 0);
    set_setting(SETTING_OFFSET_LOCK, c.locked);
    show_message("", 0);
    work_key(KZSET);
    EXPECT_EQ(work_offset_table[1][2], c.stored);
    EXPECT_EQ(message(), c.message);
    EXPECT_TRUE(check_word_valid());
  }
}

TEST_F(setup_tabs, RemoteHandleReadsTheShownRowAndTool) {
  work_offset_mode_index = 9;
  tool_offset_mode_tool = 7;
  EXPECT_EQ(conv_setup_work_row(), 9);
  EXPECT_EQ(conv_setup_tool(), 7);
}

// --- the TOOL screen ---

TEST_F(setup_tabs, ToolValuesShowOneDecimalLess) {
  tool_offset_mode_tool = 4;
  struct value_case {
    int16_t column, row;
    int32_t stored;
    int16_t debug, metric;
    const char* shown;
  };
  const value_case cases[] = {
      {1, 2, 4, 0, 0, "   0.     "},        // 0.00004 in: zero
      {1, 2, 4, 1, 0, "   0.00004"},        // every decimal in the debug display mode
      {1, 2, 5, 0, 0, "   0.0001 "},        // halves away from zero
      {1, 2, -5, 0, 0, "  -0.0001 "},
      {1, 0, 10000, 0, 0, "   0.2000 "},    // X geometry on the diameter
      {1, 1, 50, 0, 0, "   0.0010 "},      // X wear on the diameter
      {2, 0, 123456, 0, 1, "   12.346 "},   // metric: three decimals
      {2, 0, 0, 0, 1, "    0.    "},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " " << c.stored);
    set_setting(SETTING_DIMENSIONING, c.metric);
    debug_display_mode = c.debug ? DEBUG_DISPLAY_MODE_ON : 0;
    static constexpr int16_t table_columns[2][4] = {{TOOL_X_GEOMETRY, TOOL_X_WEAR, TOOL_Z_GEOMETRY, TOOL_Z_WEAR},
                                                    {TOOL_RADIUS_GEOMETRY, TOOL_RADIUS_WEAR, TOOL_TAPER, -1}};
    tool_offset_table[table_columns[c.column - 1][c.row]][3] = c.stored;
    EXPECT_EQ(tool_text(c.column, c.row), c.shown);
  }
  tool_tips[3] = 3;
  EXPECT_EQ(tool_text(2, 3), "   3 ");
}

TEST_F(setup_tabs, ToolCursorAndTurretKeys) {
  handle_tool_offset_mode(-1);
  struct move_case {
    int16_t column, row, key, to_column, to_row;
  };
  const move_case moves[] = {
      {1, 0, KUP, 2, 3}, {2, 3, KDOWN, 1, 0}, {1, 3, KDOWN, 2, 0}, {2, 0, KUP, 1, 3},
      {1, 2, KRIGHT, 2, 2}, {2, 1, KLEFT, 1, 1}, {1, 0, KTLR, 1, 2}, {1, 2, KTLR, 1, 0}, {2, 3, KTLR, 1, 0},
  };
  for (const move_case& m : moves) {
    tool_offset_mode_column = m.column;
    tool_offset_mode_row = m.row;
    tool_key(m.key);
    EXPECT_EQ(tool_offset_mode_column, m.to_column) << m.column << "," << m.row << " key " << m.key;
    EXPECT_EQ(tool_offset_mode_row, m.to_row) << m.column << "," << m.row << " key " << m.key;
  }
  // TURRET FWD and REV step the displayed tool over 1 .. NUMBER OF TOOLS (12);
  // the tool in position stays.
  current_tool = 5;
  tool_offset_mode_tool = 12;
  tool_key(KTOOLF);
  EXPECT_EQ(tool_offset_mode_tool, 1);
  tool_key(KTOOLR);
  EXPECT_EQ(tool_offset_mode_tool, 12);
  EXPECT_EQ(current_tool, 5);
  // With the changer disabled the tool in position follows.
  set_parameter_by_number(57, CS1_DISABLE_TOOL_CHANGER);
  tool_key(KTOOLF);
  EXPECT_EQ(tool_offset_mode_tool, 1);
  EXPECT_EQ(current_tool, 1);
  // Not zeroed: the tool shown is 0 and entries go nowhere.
  for (auto& z : axis_zeroed) z.store(0);
  handle_tool_offset_mode(0);
  EXPECT_EQ(tool_offset_mode_tool, 0);
}

TEST_F(setup_tabs, ToolTableBoundsHoldForAnyNumberOfTools) {
  handle_tool_offset_mode(-1);
  struct bound_case {
    int32_t tools;
    int16_t start, key, shown;
  };
  const bound_case cases[] = {
      {0, 1, KTOOLF, 1}, {0, 1, KTOOLR, 1}, {-3, 1, KTOOLR, 1},
      {60, 50, KTOOLF, 1}, {60, 1, KTOOLR, 50}, {60, 49, KTOOLF, 50},
  };
  for (const bound_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tools << " tools, from " << c.start << " key " << c.key);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, c.tools);
    tool_offset_mode_tool = c.start;
    tool_key(c.key);
    EXPECT_EQ(tool_offset_mode_tool, c.shown);
    EXPECT_EQ(tool_offset_mode_tool_limit(), c.tools < 1 ? 1 : c.tools > 50 ? 50 : c.tools);
    // Entry on the shown tool stays inside the 50-tool table.
    tool_offset_mode_column = 1;
    tool_offset_mode_row = 2;
    tool_key(KFUN1, "0.5");
    EXPECT_EQ(tool_offset_table[TOOL_Z_GEOMETRY][c.shown - 1], 50000);
  }
  // A count lowered below the shown tool holds it at the count.
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 60);
  tool_offset_mode_tool = 50;
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 8);
  handle_tool_offset_mode(0);
  EXPECT_EQ(tool_offset_mode_tool, 8);
}

TEST_F(setup_tabs, ToolMeasureKeysAndTheDiameterEntry) {
  handle_tool_offset_mode(-1);
  // X at machine -2.5 in: 25000 units, -250000 tenths.
  axis_position_regs[0][0].store(-25000);
  axis_position_regs[2][0].store(-12000);
  tool_offset_table[TOOL_X_GEOMETRY][3] = 11;
  tool_offset_table[TOOL_X_WEAR][3] = 22;
  // Tool 4 is not in position: X DIA MESUR moves only the focus.
  current_tool = 2;
  tool_offset_mode_tool = 4;
  tool_offset_mode_column = 2;
  tool_key(KTLM);
  EXPECT_EQ(tool_offset_mode_column, 1);
  EXPECT_EQ(tool_offset_mode_row, 0);
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][3], 11);
  EXPECT_EQ(tool_offset_table[TOOL_X_WEAR][3], 22);
  EXPECT_EQ(diameter_entry_pending, 0);
  // In position: the geometry is the machine position, the wear 0, the diameter awaited.
  current_tool = 4;
  tool_key(KTLM);
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][3], measured_tool_geometry(0));
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][3], -250000);
  EXPECT_EQ(tool_offset_table[TOOL_X_WEAR][3], 0);
  EXPECT_EQ(diameter_entry_pending, -1);
  EXPECT_EQ(input_line_length, 0) << "no diameter remembered yet";
  EXPECT_TRUE(check_word_valid());
  // The diameter 1.5 taken with WRITE: X := X - 0.75 on the radius.
  tool_key(KWRITE, "1.5");
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][3], -250000 - 75000);
  EXPECT_EQ(last_measured_diameter, 150000);
  EXPECT_EQ(diameter_entry_pending, 0);
  EXPECT_EQ(input_line_length, 0);
  // The next measure pre-fills the diameter last entered.
  tool_key(KTLM);
  EXPECT_STREQ(input_line, "1.50000");
  // Z FACE MESUR: the Z geometry and wear.
  tool_offset_table[TOOL_Z_WEAR][3] = 9;
  tool_key(KZSET);
  EXPECT_EQ(tool_offset_mode_row, 2);
  EXPECT_EQ(tool_offset_table[TOOL_Z_GEOMETRY][3], -120000);
  EXPECT_EQ(tool_offset_table[TOOL_Z_WEAR][3], 0);
  // Refusals.
  set_setting(SETTING_OFFSET_LOCK, 1);
  show_message("", 0);
  tool_key(KZSET);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
  set_setting(SETTING_OFFSET_LOCK, 0);
  operating_mode = MODE_JOG;
  show_message("", 0);
  tool_key(KTLM);
  EXPECT_EQ(message(), "WRONG MODE");
}

TEST_F(setup_tabs, ToolEntryAndTheQuestionOfSetting142) {
  handle_tool_offset_mode(-1);
  tool_offset_mode_tool = 6;
  tool_offset_mode_column = 2;
  tool_offset_mode_row = 0;  // radius
  tool_key(KFUN1, "0.03");
  EXPECT_EQ(tool_offset_table[TOOL_RADIUS_GEOMETRY][5], 3000);
  tool_key(KWRITE, "0.01");
  EXPECT_EQ(tool_offset_table[TOOL_RADIUS_GEOMETRY][5], 4000);
  set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 100);
  tool_key(KFUN1, "0.5");
  EXPECT_EQ(tool_offset_table[TOOL_RADIUS_GEOMETRY][5], 4000) << "held for the answer";
  EXPECT_EQ(conv_message_shown, -1);
  offset_confirm_answer = 'Y';
  tool_key(KFUN1);
  EXPECT_EQ(tool_offset_table[TOOL_RADIUS_GEOMETRY][5], 50000);
  EXPECT_EQ(conv_message_shown, 0);
  // While a cycle runs the question is dropped with the line.
  cycle_running = 1;
  tool_key(KFUN1, "0.9");
  EXPECT_EQ(tool_offset_table[TOOL_RADIUS_GEOMETRY][5], 50000);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(offset_confirm_answer, 0);
  cycle_running = 0;
}

TEST_F(setup_tabs, NextToolInterlocks) {
  handle_tool_offset_mode(-1);
  current_tool = 2;
  tool_offset_mode_tool = 5;
  // TL SET PROBE with the arm down and the probe input on.
  set_parameter_by_number(278, LCS3_TL_SET_PROBE);
  hold_script_input(LINPUT_TOOL_SETTER_ARM, 1);
  hold_script_input(INPUT_SKIP, 1);
  hold_emulated_inputs();
  tool_key(KXTL);
  EXPECT_EQ(message(), "PROBE IN WAY");
  EXPECT_EQ(current_tool, 2);
  hold_script_input(LINPUT_TOOL_SETTER_ARM, 0);
  hold_script_input(INPUT_SKIP, 0);
  hold_emulated_inputs();
  set_parameter_by_number(278, 0);
  // Setting 132 with X away from home: two warnings, then the change once X moved.
  set_setting(SETTING_JOG_OR_HOME_BEFORE_TC, 1);
  axis_position_regs[0][0].store(-1000);
  for (int n = 0; n < 2; ++n) {
    show_message("", 0);
    tool_key(KXTL);
    EXPECT_EQ(message(), "CHK TOOL CLEAR.") << n;
    EXPECT_EQ(current_tool, 2) << n;
  }
  axis_position_regs[0][0].store(-2000);
  show_message("", 0);
  tool_key(KXTL);
  EXPECT_NE(message(), "CHK TOOL CLEAR.");
  EXPECT_EQ(current_tool, 5);
  EXPECT_EQ(next_tool_warned, 0);
  set_setting(SETTING_JOG_OR_HOME_BEFORE_TC, 0);
  // Without a changer NEXT TOOL steps the tool, wrapping, and makes it current.
  set_parameter_by_number(57, CS1_DISABLE_TOOL_CHANGER);
  tool_offset_mode_tool = 12;
  tool_key(KXTL);
  EXPECT_EQ(tool_offset_mode_tool, 1);
  EXPECT_EQ(current_tool, 1);
}

}  // namespace
