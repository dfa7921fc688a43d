// The LATHE TOOL LOAD page: the cursor round the header row, ORIGIN and
// WRITE by column, the window of tools, the right-hand column's conditional
// lines, the help popup, and a NUMBER OF TOOLS larger than the tables.
#include <gtest/gtest.h>

#include "diagnostics/tool_load.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "screen/graphics_driver.h"
#include "screen/popups.h"
#include "screen/status_bar.h"

namespace {

using diag_test::cells;

// Keys go to draw_tool_load_table, and the outcome is read from the cursor variables, the two load
// tables, the input line and the character cells of the screen. This page has two value columns, 5
// for the maximum and 6 for the limit, with tool n on row n and at index n - 1. SetUp starts the
// cursor on tool 1 in column 5, and the WRITE cases run it again before each entry. Tests that
// change the viewport or the axis switches put them back themselves, because the fixture has no
// TearDown.
struct LatheToolLoad : ::testing::Test {
  void SetUp() override {
    diag_test::plain_machine();
    for (int t = 0; t < 200; ++t) tool_load_max[t] = tool_load_limit[t] = 0;
    tool_load_row = 1;
    tool_load_column = 5;
    // Without this, a refusal from one WRITE case could still be on the line when the next case
    // checks that it was accepted.
    message_line_text[0] = 0;
  }
  bool refused() { return std::string(message_line_text).find("INVALID NUMBER") != std::string::npos; }
  // Nine of the screen's rows are not available to tools: 20 rows leave 11.
  int16_t rows_per_window() { return int16_t(get_screen_metric(4) - 9); }
  bool screen_has(const char* text) { return pages_test::screen_text().find(text) != std::string::npos; }
};

TEST_F(LatheToolLoad, CursorGoesRoundThroughTheHeaderRow) {
  tool_load_row = 20;  // the last tool
  draw_tool_load_table(KDOWN);
  EXPECT_EQ(tool_load_row, 0);
  EXPECT_EQ(cells(4, 20, 4), "  1 ");  // the window is back on tool 1
  draw_tool_load_table(KUP);
  EXPECT_EQ(tool_load_row, 20);
  // Typing 0 is valid here and selects the header row, whereas 21 is beyond the last tool, is
  // refused and stays in the input line.
  diag_test::type_input("0");
  draw_tool_load_table(KUP);
  EXPECT_EQ(tool_load_row, 0);
  EXPECT_EQ(input_line_length, 0);
  diag_test::type_input("21");
  draw_tool_load_table(KDOWN);
  EXPECT_EQ(tool_load_row, 0);
  EXPECT_TRUE(refused());
  EXPECT_EQ(input_line_length, 2);
  // Two presses from column 5 would reach 7 if the cursor were not held at 6.
  draw_tool_load_table(KRIGHT);
  draw_tool_load_table(KRIGHT);
  EXPECT_EQ(tool_load_column, 6);
  draw_tool_load_table(KHOME);
  EXPECT_EQ(tool_load_row, 1);
  EXPECT_EQ(tool_load_column, 5);
}

TEST_F(LatheToolLoad, OriginAndWriteByColumnAndRow) {
  for (int t = 0; t < 20; ++t) {
    tool_load_max[t] = 50;
    tool_load_limit[t] = 60;
  }
  // The header row: ORIGIN clears the whole selected column, WRITE does nothing.
  tool_load_row = 0;
  tool_load_column = 6;
  // The typed 9 is never consumed: it must survive WRITE on the header and later WRITE in the
  // maximum column, where the input length is checked again.
  diag_test::type_input("9");
  draw_tool_load_table(KWRITE);
  EXPECT_EQ(tool_load_limit[0], 60);
  EXPECT_EQ(input_line_length, 1);
  draw_tool_load_table(KZORIG);
  for (int t = 0; t < 20; ++t) {
    EXPECT_EQ(tool_load_limit[t], 0) << t;
    EXPECT_EQ(tool_load_max[t], 50) << t;
  }
  // WRITE in MAX% does nothing; ORIGIN clears the one cell.
  tool_load_row = 3;
  tool_load_column = 5;
  draw_tool_load_table(KWRITE);
  EXPECT_EQ(tool_load_max[2], 50);
  EXPECT_EQ(input_line_length, 1);
  draw_tool_load_table(KZORIG);
  EXPECT_EQ(tool_load_max[2], 0);
  EXPECT_EQ(tool_load_max[3], 50);

  // Only whole numbers up to 32767 are stored. SetUp has zeroed the limits, so a refused entry
  // must leave 0, and its text remains in the input line.
  const struct {
    const char* typed;
    bool stored;
    uint16_t value;
  } cases[] = {{"150", true, 150}, {"32767", true, 32767}, {"32768", false, 0}, {"99999", false, 0},
               {"1.5", false, 0},  {"123456", false, 0}};
  for (const auto& c : cases) {
    SetUp();
    tool_load_row = 4;
    tool_load_column = 6;
    diag_test::type_input(c.typed);
    draw_tool_load_table(KWRITE);
    EXPECT_EQ(tool_load_limit[3], c.value) << c.typed;
    EXPECT_EQ(refused(), !c.stored) << c.typed;
    EXPECT_EQ(input_line_length == 0, c.stored) << c.typed;
  }
}

// The top bit is left out of the display: 0x802A shows as 42 and 0xFFFF as 32767.
TEST_F(LatheToolLoad, RowsShowFifteenBitsAndTheCursor) {
  tool_load_max[0] = 0x8000 | 42;
  tool_load_limit[0] = 0xFFFF;
  draw_tool_load_table(0);
  EXPECT_EQ(cells(2, 20, 9), "TOOL LOAD");
  EXPECT_EQ(cells(3, 25, 12), "MAX%  LIMIT%");
  EXPECT_EQ(cells(4, 20, 17), "  1     42  32767");
}

TEST_F(LatheToolLoad, WindowAdvancesAtMostSevenTimes) {
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 200);
  // Rows are 14 pixels high, so the height of 280 gives 20 rows.
  set_viewport(0, 0, 640, 20 * 14);  // a viewport of 20 rows: 11 tools a window
  const int16_t n = rows_per_window();
  ASSERT_EQ(n, 11);
  // Tool 12 is the first one past the opening window of 11, so the window moves by one full page
  // and starts at 12.
  tool_load_row = int16_t(n + 1);
  draw_tool_load_table(0);
  EXPECT_EQ(std::stoi(cells(4, 20, 3)), n + 1);
  // Row 93 would need an eighth advance. The window stops after seven, showing tools 78 to 88, so
  // the selected row lies outside it and the line below stays blank.
  tool_load_row = int16_t(8 * n + 5);
  draw_tool_load_table(0);
  EXPECT_EQ(std::stoi(cells(4, 20, 3)), 7 * n + 1);
  EXPECT_EQ(std::stoi(cells(4 + n - 1, 20, 3)), 8 * n);
  EXPECT_EQ(cells(4 + n, 20, 20), std::string(20, ' '));
  // The smaller viewport would otherwise carry over into later tests.
  reset_viewport();
}

TEST_F(LatheToolLoad, RightHandLinesFollowTheMachine) {
  // The switches of the six axes are saved first and written back at the end, since this test
  // enables and disables axes.
  int32_t kept[6];
  for (int16_t a = 0; a < 6; ++a) {
    kept[a] = get_axis_parameter(KIND_SWITCHES, a);
    set_axis_parameter(KIND_SWITCHES, a, kept[a] & ~SW_DISABLED);
  }
  set_axis_parameter(KIND_SWITCHES, 4, SW_DISABLED);  // B
  draw_tool_load_table(0);
  EXPECT_EQ(cells(5, 40, 8), " Sp LOAD");
  // Rows 6 and 7 are reserved for the second spindle and live tooling and stay blank without them.
  // The axis lines start at row 8 and close up: with B disabled, C follows A directly on row 11.
  EXPECT_EQ(cells(6, 40, 20), std::string(20, ' '));
  EXPECT_EQ(cells(7, 40, 20), std::string(20, ' '));
  EXPECT_EQ(cells(8, 40, 9), "  X LOAD:");
  EXPECT_EQ(cells(9, 40, 9), "  Z LOAD:");  // axis 1 never has a line
  EXPECT_EQ(cells(10, 40, 9), "  A LOAD:");
  EXPECT_EQ(cells(11, 40, 9), "  C LOAD:");
  EXPECT_FALSE(screen_has("Y LOAD"));
  EXPECT_FALSE(screen_has("M19 ANGLE CMD"));

  // With B enabled again its line takes row 11 and C moves down to 12, which also shifts the lines
  // that follow the axes.
  set_axis_parameter(KIND_SWITCHES, 4, kept[4] & ~SW_DISABLED);
  diag_test::plain_machine();
  // These bits, together with the spare axis bit set next, bring in the lines that were absent in
  // the first half.
  set_parameter_by_number(278, LCS3_SUBSPINDLE | LCS3_LIVE_TOOLING | CS3_SPINDLE_DRIVE_LOCK);
  set_axis_parameter(KIND_SPARE_2, 2, 0x8);
  draw_tool_load_table(0);
  EXPECT_EQ(cells(6, 40, 16), " Ss LOAD:     0%");
  EXPECT_EQ(cells(7, 40, 16), " LT LOAD:     0%");
  EXPECT_EQ(cells(12, 40, 9), "  C LOAD:");
  EXPECT_EQ(cells(13, 40, 20), "M19 ANGLE CMD 0.00  ");
  EXPECT_EQ(cells(14, 40, 20), "LIVE TL RPM CMD    0");
  // 0 F is -17.8 C, shown rounded as -18.
  EXPECT_EQ(cells(15, 40, 17), "Z Temp:   0F/-18C");
  set_axis_parameter(KIND_SPARE_2, 2, 0);
  for (int16_t a = 0; a < 6; ++a) set_axis_parameter(KIND_SWITCHES, a, kept[a]);
}

TEST_F(LatheToolLoad, HelpPopupHasNoTitleTextAndHandsBackTheKey) {
  popup_items_rec items{};
  fill_tool_load_help(&items);
  EXPECT_STREQ(items.title, "");
  ASSERT_EQ(items.count, 2);
  EXPECT_EQ(items.items[0].id, KZORIG);
  EXPECT_EQ(items.items[1].id, KWRITE);
  EXPECT_STREQ(items.items[1].help, "The value entered will be added to the currently selected entry.");
  EXPECT_NE(items.help_area, 0);
  // As on a key press, the page gets the chosen code through tool_load_key; the call itself
  // returns 0.
  EXPECT_EQ(take_tool_load_help_choice(KWRITE), 0);
  EXPECT_EQ(tool_load_key, KWRITE);
}

// More tools than the tables hold: the cursor, ORIGIN and the rows stay
// within the 200 entries (an AddressSanitizer build reports any access past).
TEST_F(LatheToolLoad, NumberOfToolsBeyondTheTablesTouchesNothingPast) {
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 300);
  tool_load_row = 0;
  draw_tool_load_table(KUP);
  EXPECT_LE(tool_load_row, 200);
  // Tool 250 exists on this machine of 300 but has no table entry, so it must be refused.
  diag_test::type_input("250");
  draw_tool_load_table(KDOWN);
  EXPECT_TRUE(refused());
  EXPECT_LE(tool_load_row, 200);
  // Empties the refused 250 from the input line; left there, the DOWN below would read it as a
  // tool number instead of stepping from the header to row 1.
  diag_test::type_input("");
  tool_load_row = 0;
  tool_load_column = 5;
  draw_tool_load_table(KZORIG);
  draw_tool_load_table(KDOWN);
  EXPECT_EQ(tool_load_row, 1);
}

}  // namespace
