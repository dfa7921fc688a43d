// The lathe's tool geometry page and the program offsets page's tool view:
// value display, the cursor and view rules, the measuring formulas, NEXT
// TOOL's clearance warning, the wrapping of the program view and the redraw
// of a change made on the other page.
#include <gtest/gtest.h>

#include "diagnostics/online_monitor.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "interpreter/modal_state.h"
#include "lathe/control/command_blocks.h"
#include "lathe/pages/tool_offset_pages.h"
#include "offsets_fixture.h"

namespace {

// Drives the lathe's tool geometry page through key presses and compares the offset tables, the
// cursor state, the messages and the screen text with expected values. The base SetUp draws the
// tool offsets page first, so the draw function is switched afterwards and a full redraw requested
// before the first test key. X is set to diameter programming, so a stored X geometry is a radius:
// 100000 is shown as 2.0000. ProgramToolView builds on this fixture to run the same table through
// the program offsets page, which keeps its own cursor.
struct LatheToolPages : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
    draw_page = draw_tool_geometry_page;
    tool_geometry.full_redraw = -1;
    draw();
  }
  std::string shown_cell(int16_t tool, int16_t column) {
    char text[24];
    format_lathe_tool_cell(tool, column, text);
    return text;
  }
};

// The value is in stored units, five decimals in inch and four in metric, so 123456 is 1.23456 in
// and 31356 is 3.1356 mm.
struct display_case {
  int16_t metric, debug;
  int32_t value;
  const char* shown;
};

// Inch drops one stored digit: 5 rounds up to 0.0001, while 3 and -4 fall to zero and are shown as
// "0." without a sign or decimals. Metric does the same one place earlier, so -12345 (-1.2345 mm)
// becomes -1.235. Debug mode 25 shows the digit that is otherwise rounded off.
TEST_F(LatheToolPages, ValuesShowFourOrThreeDecimalsRoundedAwayFromZero) {
  const display_case cases[] = {
      {0, 0, 3, "   0.     "},       {0, 0, -4, "   0.     "},      {0, 0, 5, "   0.0001 "},
      {0, 0, -5, "  -0.0001 "},      {0, 0, 123456, "   1.2346 "},  {0, 0, 0, "   0.     "},
      {1, 0, 3, "    0.    "},       {1, 0, 31356, "    3.136 "},   {1, 0, -12345, "   -1.235 "},
      {0, 25, 3, "   0.00003"},      {1, 25, 31356, "    3.1356"},
  };
  for (const display_case& c : cases) {
    set_setting(SETTING_DIMENSIONING, c.metric);
    debug_display_mode = c.debug;
    char text[24];
    format_lathe_tool_value(c.value, text);
    EXPECT_EQ(std::string(text), c.shown) << c.value << " metric " << c.metric << " debug " << c.debug;
  }
  // Both globals go back to normal because the cell checks below expect inch values with four
  // decimals.
  debug_display_mode = 0;
  set_setting(SETTING_DIMENSIONING, 0);
  // The X geometry doubles on a diameter X; the tip is "%2d".
  tool_offset_table[TOOL_X_GEOMETRY][0] = 100000;
  tool_tips[0] = 9;
  EXPECT_EQ(shown_cell(0, 0), "   2.0000 ");
  EXPECT_EQ(shown_cell(0, 4), " 9");
}

// The typed 2.0 is a diameter, so half of it, 1.00000 in, is stored as 100000, and the row shows
// the diameter again.
TEST_F(LatheToolPages, EntryShowsTheDiameterAndTheTipDigit) {
  type("2.0");
  press(KFUN1);
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][0], 100000);
  EXPECT_NE(row_text(0).find("2.0000"), std::string::npos) << row_text(0);
  // Four steps right from column 0 reach column 4, the tip.
  for (int k = 0; k < 4; ++k) press(KRIGHT);  // TIP
  type("10");
  press(KFUN1);
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(tool_tips[0], 0);
  // Without this the 9 could be appended to the refused 10.
  clear_input_line();
  type("9");
  press(KFUN1);
  EXPECT_EQ(tool_tips[0], 9);
  EXPECT_TRUE(check_word_valid());
}

// Columns 0 to 4 belong to the geometry view and 5 to 7 to the wear view, so column and wear_view
// must change together.
struct cursor_case {
  const char* name;
  int16_t column, wear_view, key;
  int16_t column_after, wear_after;
};

// Left and right run through both views as one ring: 4 leads to 5, 7 leads to 0, and 0 leads back
// to 7. The X/Z key stays within its view, switching between 0 and 1 or going from 5 to 6.
TEST_F(LatheToolPages, ColumnsAndViews) {
  const cursor_case cases[] = {
      {"left from X opens the wear view on RADIUS", 0, 0, KLEFT, 7, 1},
      {"right from TIP opens the wear view on X", 4, 0, KRIGHT, 5, 1},
      {"left from the wear X is the TIP", 5, 1, KLEFT, 4, 0},
      {"right from the wear RADIUS is the X", 7, 1, KRIGHT, 0, 0},
      {"X/Z on TAPER goes to X", 3, 0, KTLR, 0, 0},
      {"X/Z on X goes to Z", 0, 0, KTLR, 1, 0},
      {"X/Z on the wear X goes to the wear Z", 5, 1, KTLR, 6, 1},
  };
  for (const cursor_case& c : cases) {
    // The state is written directly so that a case does not depend on where the previous one left
    // the cursor.
    tool_geometry.cursor_column = c.column;
    tool_geometry.wear_view = c.wear_view;
    press(c.key);
    EXPECT_EQ(tool_geometry.cursor_column, c.column_after) << c.name;
    EXPECT_EQ(tool_geometry.wear_view, c.wear_after) << c.name;
  }
}

TEST_F(LatheToolPages, RowsStopAtTheEndsAndFollowATypedTool) {
  press(KUP);
  EXPECT_EQ(tool_geometry.cursor_row, 0);  // no wrapping on this page
  // The table holds 50 tools, so 60 is refused and the cursor stays.
  type("60");
  press(KUP);
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(tool_geometry.cursor_row, 0);
  clear_input_line();
  type("12");
  // With a number on the input line, KUP jumps to that tool instead of stepping up. Rows count
  // from 0, so tool 12 is row 11, and the line is consumed.
  press(KUP);
  EXPECT_EQ(tool_geometry.cursor_row, 11);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_NE(row_text(0).find("11"), std::string::npos) << row_text(0);
  press(KEND);
  press(KDOWN);
  EXPECT_EQ(tool_geometry.cursor_row, 49);
  // Setting 33 = 1 numbers the geometry rows 51-100, the wear rows 1-50.
  set_setting(SETTING_COORDINATE_SYSTEM, 1);
  press(KHOME);
  EXPECT_NE(row_text(0).find("51"), std::string::npos) << row_text(0);
  // Left from column 0 opens the wear view, where the same row is numbered from 1 again.
  press(KLEFT);
  EXPECT_EQ(row_text(0).find("51"), std::string::npos) << row_text(0);
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
}

// X DIA MEASURE and Z FACE MEASURE: P - W + (G50 row) - (row 107), or
// -(P - W + row 107) with setting 33 at 1; the diameter WRITE with an empty
// line keeps the measured X and remembers 0.
TEST_F(LatheToolPages, MeasuringFormulas) {
  operating_mode = MODE_JOG;
  // Positions are in axis units, ten times coarser than the stored offsets, so -20000 enters the
  // formula as -200000.
  axis_position_regs[0][0].store(-20000);  // X machine -2.0000
  axis_position_regs[2][0].store(-50000);  // Z machine -5.0000
  g92_offset[0] = 1000;                     // axis units
  g92_offset[2] = 2000;
  common_work_offset[0] = 300;
  common_work_offset[2] = 400;
  // With this setting on, the active work offset row takes part in the measurement.
  set_setting(SETTING_T_OFS_MEAS_USES_WORK, 1);
  modal_codes[GROUP_WORK_OFFSET] = 55;  // row 2
  work_offset_table[2][0] = 7000;
  work_offset_table[2][2] = 9000;
  // The G50 value of 1000 axis units counts as 10000. With setting 33 at 0, X gives -197300 and Z
  // -489400; at 1 the G50 drops out, row 107 changes sign and the result is negated, giving 206700
  // and 508600.
  struct formula_case {
    int16_t coordinates;
    int32_t x, z;
  } cases[] = {{0, -200000 - 7000 + 10000 - 300, -500000 - 9000 + 20000 - 400},
               {1, -(-200000 - 7000 + 300), -(-500000 - 9000 + 400)}};
  for (const formula_case& c : cases) {
    set_setting(SETTING_COORDINATE_SYSTEM, c.coordinates);
    last_measured_diameter = 0;
    // The wear values start nonzero to show that measuring clears the wear of the measured axis.
    tool_offset_table[TOOL_X_WEAR][0] = 11;
    tool_offset_table[TOOL_Z_WEAR][0] = 12;
    press(KTLM);
    EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][0], c.x) << c.coordinates;
    EXPECT_EQ(tool_offset_table[TOOL_X_WEAR][0], 0);
    EXPECT_EQ(tool_geometry_enter_diam, -1);
    EXPECT_EQ(text_at(20, 210, 10), "ENTER DIAM");
    // KTLM has left the page waiting for a diameter, and this WRITE ends that wait.
    press(KWRITE);  // empty line: the measured X stays
    EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][0], c.x) << c.coordinates;
    EXPECT_EQ(last_measured_diameter, 0);
    EXPECT_EQ(tool_geometry_diameter_pending, 0);
    press(KZSET);
    EXPECT_EQ(tool_offset_table[TOOL_Z_GEOMETRY][0], c.z) << c.coordinates;
    EXPECT_EQ(tool_offset_table[TOOL_Z_WEAR][0], 0);
    EXPECT_EQ(tool_geometry.cursor_column, 1);
    // KZSET moved the cursor to Z, so it goes back to X for the next round.
    tool_geometry.cursor_column = 0;
    EXPECT_TRUE(check_word_valid());
  }
  // A typed diameter comes off the measured X and is remembered.
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
  // The measured X is -197300 again. Half of the typed diameter comes off, leaving -297300, while
  // the full diameter of 200000 is remembered.
  press(KTLM);
  const int32_t measured = tool_offset_table[TOOL_X_GEOMETRY][0];
  type("2.0");
  press(KWRITE);
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][0], measured - 100000);
  EXPECT_EQ(last_measured_diameter, 200000);
  // Outside JOG the measuring keys are the wrong mode.
  operating_mode = MODE_MDI;
  press(KZSET);
  EXPECT_EQ(message(), "WRONG MODE");
  operating_mode = MODE_JOG;
}

// The warning holds as long as the axis stays where it was when the warning came: a second press
// at -1000 warns again. After X has moved to -2000 the key goes on and the flag is cleared.
TEST_F(LatheToolPages, NextToolWarnsUntilXOrZMoved) {
  set_setting(SETTING_JOG_OR_HOME_BEFORE_TC, 1);
  for (auto& zeroed : axis_zeroed) zeroed.store(-1);
  machine_ready.store(1);  // servos on
  axis_position_regs[0][0].store(-1000);
  next_tool_warned = 0;
  press(KXTL);
  EXPECT_EQ(message(), "CHK TOOL CLEAR.");
  EXPECT_EQ(next_tool_warned, -1);
  press(KXTL);
  EXPECT_EQ(message(), "CHK TOOL CLEAR.");
  axis_position_regs[0][0].store(-2000);
  press(KXTL);
  EXPECT_NE(message(), "CHK TOOL CLEAR.");
  EXPECT_EQ(next_tool_warned, 0);
}

TEST_F(LatheToolPages, ZeroAllOnlyAfterYAndRefusedWhileRunning) {
  tool_offset_table[TOOL_TAPER][4] = 100;
  tool_tips[4] = 3;
  // The tables were written directly, so the check word has to be renewed to match them.
  renew_offset_check_word();
  cycle_running = 1;
  press(KZORIG);
  EXPECT_EQ(tool_geometry.refusal_key, KZORIG);
  EXPECT_EQ(text_at(10, 210, 44), "ORIGIN not allowed while machine is running.");
  cycle_running = 0;
  // The answer is queued before the key because the confirmation reads it within that same press.
  post_key('Y', 0);
  press(KZORIG);
  EXPECT_EQ(tool_offset_table[TOOL_TAPER][4], 0);
  EXPECT_EQ(tool_tips[4], 0);
  EXPECT_TRUE(check_word_valid());
}

// The tool view must be selected before show_page, since show_page draws at once.
struct ProgramToolView : LatheToolPages {
  void SetUp() override {
    LatheToolPages::SetUp();
    operating_mode = MODE_MEM;
    combined_view_is_tools = 0xFF;
    show_page(PAGE_OFFSETS_MEM, draw_program_offsets_page);
  }
};

// Unlike the geometry page, this view wraps from row 0 to 49 and back. It moves its own cursor and
// leaves the one in tool_geometry alone.
TEST_F(ProgramToolView, UpWrapsAndMeasuringIsTheWrongMode) {
  press(KUP);
  EXPECT_EQ(program_tool_view.cursor_row, 49);
  EXPECT_EQ(tool_geometry.cursor_row, 0);
  press(KDOWN);
  EXPECT_EQ(program_tool_view.cursor_row, 0);
  for (int16_t key : {KTLM, KXTL, KFUN3, KFUN4, KZSET}) {
    // The message is emptied so that the text of the previous key cannot satisfy the check.
    show_message("", 0);
    press(key);
    EXPECT_EQ(message(), "WRONG MODE") << key;
  }
  // F2 on X with an empty line is no centre-line step here.
  tool_offset_table[TOOL_X_GEOMETRY][0] = 777;
  press(KFUN2);
  EXPECT_EQ(tool_offset_table[TOOL_X_GEOMETRY][0], 777);
}

// The table is written without a key press, so the draw pass itself has to notice the change. The
// Z value is not doubled: 100000 shows as 1.0000.
TEST_F(ProgramToolView, AChangeElsewhereShowsAtTheNextPass) {
  draw();
  EXPECT_EQ(row_text(0 + 1).find("1.0000"), std::string::npos);
  tool_offset_table[TOOL_Z_GEOMETRY][0] = 100000;
  draw();
  EXPECT_NE(text_at(0, 18 + 38 + 1, 76).find("1.0000"), std::string::npos) << text_at(0, 18 + 38 + 1, 76);
}

// The change test compares every column both views show, and the tips, for
// every tool: a change of any one value (first and last tool) is a
// difference, and putting it back is none.
TEST_F(ProgramToolView, EveryShownValueIsInTheChangeTest) {
  struct column_case {
    const char* name;
    int32_t* values;
  };
  const column_case columns[] = {
      {"X geometry", tool_offset_table[TOOL_X_GEOMETRY]}, {"Z geometry", tool_offset_table[TOOL_Z_GEOMETRY]},
      {"radius geometry", tool_offset_table[TOOL_RADIUS_GEOMETRY]}, {"taper", tool_offset_table[TOOL_TAPER]},
      {"X wear", tool_offset_table[TOOL_X_WEAR]}, {"Z wear", tool_offset_table[TOOL_Z_WEAR]},
      {"radius wear", tool_offset_table[TOOL_RADIUS_WEAR]},
  };
  lathe_tool_shadow shadow;
  // The snapshot is the reference for the comparisons below and is not renewed, so a restored
  // value must match it again.
  snapshot_tool_geometry_page(&program_tool_view, &shadow);
  EXPECT_FALSE(tool_geometry_page_differs(&program_tool_view, &shadow));
  for (const column_case& c : columns)
    for (int16_t tool : {0, 49}) {
      const int32_t kept = c.values[tool];
      // One stored unit is 0.00001 in, less than the page displays, yet it must count as a
      // difference.
      c.values[tool] = kept + 1;
      EXPECT_TRUE(tool_geometry_page_differs(&program_tool_view, &shadow)) << c.name << " tool " << tool;
      c.values[tool] = kept;
      EXPECT_FALSE(tool_geometry_page_differs(&program_tool_view, &shadow)) << c.name << " tool " << tool;
    }
  for (int16_t tool : {0, 49}) {
    const uint8_t kept = tool_tips[tool];
    // The new tip stays a single digit: 9 becomes 8, other tips go up by one.
    tool_tips[tool] = uint8_t(kept == 9 ? 8 : kept + 1);
    EXPECT_TRUE(tool_geometry_page_differs(&program_tool_view, &shadow)) << "tip tool " << tool;
    tool_tips[tool] = kept;
    EXPECT_FALSE(tool_geometry_page_differs(&program_tool_view, &shadow)) << "tip tool " << tool;
  }
}

}  // namespace
