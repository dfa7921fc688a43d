// The lathe's work offset pages: the WORK ZERO OFFSET page's Z FACE MEASURE
// and help list, the values on a diameter X and under NEGATIVE WRK OFFSET,
// and the ACTIVE WORK OFFSET view of the program offsets page (PART ZERO SET
// with the setting 33 rules, Page Up, the view's help list, a change made
// elsewhere).
#include <gtest/gtest.h>

#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "lathe/control/command_blocks.h"
#include "lathe/pages/tool_offset_pages.h"
#include "lathe/pages/work_offsets_lathe.h"
#include "offsets/work_offsets_page.h"
#include "offsets_fixture.h"
#include "screen/popups.h"

namespace {

// X and Z only, X on the diameter.
void lathe_axes() {
  // Writes X's whole switch word, so the diameter bit is the only one left set.
  set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
  for (int16_t a = 1; a < work_offset_axis_count; ++a) {
    // Z keeps the switches it has from the fixture and so remains the second shown axis.
    if (a == 2) continue;
    set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
  }
}

// Shows the WORK ZERO OFFSET page with the two columns X and Z and with setting 33 at 0, so the
// G92 row is there as row 106. The axes are set up before the page is shown, so it is drawn with
// two columns from the start.
struct LatheWorkPages : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    lathe_axes();
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    show_page(PAGE_WORK_OFFSETS, draw_work_zero_offset_page);
    work_page_full_redraw = -1;
    draw();
  }
  // Parameter 57 carries the negative-offset and tool-changer bits that some tests set. Clearing
  // it and the tool here works even when an ASSERT ends a test early.
  void TearDown() override {
    set_parameter_by_number(57, 0);
    current_tool = 0;
  }
  // Formats a cell with the page's own functions, so the text can be checked without finding it on
  // the screen.
  static std::string shown(int16_t row, int16_t axis) {
    char text[24];
    format_work_offset(work_offset_value(row, axis), axis, text, sizeof text);
    return text;
  }
};

TEST_F(LatheWorkPages, TwoColumnsWrapAndTheDiameterXIsHeldAsARadius) {
  int16_t axes[work_offset_axis_count];
  ASSERT_EQ(shown_work_axes(axes), 2);
  EXPECT_NE(text_at(0, 18, 40).find("X AXIS"), std::string::npos);
  EXPECT_NE(text_at(0, 18, 40).find("Z AXIS"), std::string::npos);
  // With two columns the second step to the right already wraps: 0, 1, 0.
  press(KRIGHT);
  EXPECT_EQ(work_page_view.cursor_column, 1);
  press(KRIGHT);
  EXPECT_EQ(work_page_view.cursor_column, 0);
  press(KDOWN);
  type("2.0");
  press(KFUN1);
  // The typed 2.0 is a diameter, so its radius of 1.0 is held, at 100000 units to the inch.
  // Showing it doubles it back to 2.0000.
  EXPECT_EQ(work_offset_table[1][0], 100000);
  EXPECT_EQ(shown(1, 0), "     2.0000");
  EXPECT_TRUE(check_word_valid());
  // Under NEGATIVE WRK OFFSET the stored value shows negated and a typed one is stored negated.
  set_parameter_by_number(57, CS1_NEGATIVE_WORK_OFFSET);
  work_offset_table[2][2] = 100000;
  EXPECT_EQ(shown(2, 2), "    -1.0000");
  // Goes from G54 X to G55 Z, the cell whose 100000 has just been shown as -1.0000. Z is no
  // diameter, so 1.0 is stored as a full -100000.
  press(KRIGHT);
  press(KDOWN);
  type("1.0");
  press(KFUN1);
  EXPECT_EQ(work_offset_table[2][2], -100000);
  EXPECT_EQ(shown(2, 2), "     1.0000");
}

TEST_F(LatheWorkPages, AnEntryToARowInForceTakesEffectAtOnce) {
  // Puts G54 in force, so that an entry to G55 must leave the total alone while entries to G54 and
  // G52 change it.
  modal_codes[GROUP_WORK_OFFSET] = 54;
  work_offsets_in_effect[2] = 0;
  struct entry_case {
    int16_t row;
    const char* typed;
    int32_t total;  // Z total in force afterwards, axis units
  };
  // The cases build on one another and their order matters: the 1.0 on G54 gives -10000, and the
  // 0.5 on G52 brings a further -5000, hence -15000.
  const entry_case cases[] = {
      {2, "3.0", 0},            // G55 is not in force
      {1, "1.0", -10000},       // G54 is
      {0, "0.5", -15000},       // the G52 row
  };
  for (const entry_case& c : cases) {
    work_page_view.cursor_row = c.row;
    // Column 1 is Z, the second shown axis, although Z has index 2 in the offset arrays.
    work_page_view.cursor_column = 1;
    type(c.typed);
    press(KFUN1);
    EXPECT_EQ(work_offsets_in_effect[2], c.total) << c.row;
  }
  modal_codes[GROUP_WORK_OFFSET] = 0;
}

// The stored Z is the machine position in tenths combined with the tool's Z geometry. Setting 0
// subtracts the geometry, -250000 - (-40000) = -210000; setting 2 adds it, -250000 + (-40000) =
// -290000. Without a tool the key is refused, unless the tool changer is disabled; then the
// geometry counts as 0.
TEST_F(LatheWorkPages, ZFaceMeasure) {
  struct measure_case {
    const char* what;
    int16_t row, tool, setting_33, locked, changer_disabled;
    int32_t stored;           // row's Z afterwards (tenths); the row starts at 777
    const char* message;
  };
  // Z at machine -2.5 in (-25000 units = -250000 tenths); tool 3 has Z geometry -0.4 (-40000).
  const measure_case cases[] = {
      {"tool 3, setting 33 = 0", 1, 3, 0, 0, 0, -250000 + 40000, ""},
      {"tool 3, setting 33 = 2", 1, 3, 2, 0, 0, -250000 - 40000, ""},
      {"the G 92 row", 106, 3, 0, 0, 0, 777, ""},
      {"no tool", 1, 0, 0, 0, 0, 777, "NO TOOL HOME"},
      {"no tool, changer disabled: the tool term is 0", 1, 0, 0, 0, 1, -250000, ""},
      {"OFFSET LOCK", 1, 3, 0, 1, 0, 777, "FUNCTION LOCKED"},
  };
  axis_position_regs[2][0].store(-25000);
  tool_offset_table[TOOL_Z_GEOMETRY][2] = -40000;
  for (const measure_case& c : cases) {
    // The odd 777 marks the cell, so a refused key can be told from one that stored 0.
    work_offset_table[1][2] = 777;
    g92_offset[2] = 0;
    renew_offset_check_word();
    current_tool = c.tool;
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting_33);
    set_setting(SETTING_OFFSET_LOCK, c.locked);
    set_parameter_by_number(57, c.changer_disabled ? CS1_DISABLE_TOOL_CHANGER : 0);
    // Empties the message line; otherwise a message from the previous case could pass for one of
    // this case.
    show_message("", 0);
    work_page_view.cursor_row = c.row;
    // The cursor stands on X on purpose: the key measures Z all the same, and it does not move the
    // cursor.
    work_page_view.cursor_column = 0;
    press(KZSET);
    // For the G92 row the G54 cell is checked instead, because row 106 lies past the table. Both
    // that cell and the G92 value must be untouched.
    EXPECT_EQ(c.row == 106 ? work_offset_table[1][2] : work_offset_table[c.row][2], c.stored) << c.what;
    if (c.row == 106) EXPECT_EQ(g92_offset[2], 0) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
    EXPECT_EQ(work_page_view.cursor_column, 0) << c.what;
    EXPECT_TRUE(check_word_valid()) << c.what;
  }
  set_setting(SETTING_OFFSET_LOCK, 0);
  axis_position_regs[2][0].store(0);
}

TEST_F(LatheWorkPages, HelpListHasNoCalculatorLineAndItsZeroSelectionMeasuresZ) {
  press(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  const popup_items_rec* items = get_popup_items();
  EXPECT_STREQ(items->title, "WORK ZERO OFFSET");
  // One line fewer than the mill's list of six, so the lines after the missing calculator line
  // have other positions here.
  ASSERT_EQ(items->count, 5);
  EXPECT_STREQ(items->items[0].help, "Clear all the active work offset axes to zero.");
  EXPECT_STREQ(items->items[1].text, "Zero selection                  (PART ZERO SET)");
  EXPECT_EQ(items->items[4].id, KFUN2);
  // A tool must be current, or the measurement would end with NO TOOL HOME and store nothing.
  current_tool = 1;
  axis_position_regs[2][0].store(-10000);
  press(KDOWN);
  press(KWRITE);
  EXPECT_EQ(get_popup_depth(), 0);
  // The chosen line reaches the page as KZSET with the cursor on row 0, so the G52 row receives
  // the Z position of -10000 in tenths, -100000.
  EXPECT_EQ(work_offset_table[0][2], -100000);
  axis_position_regs[2][0].store(0);
}

// Builds on the two-axis setup and then goes to MEM mode and the program offsets page.
// combined_view_is_tools is set to 0 before the page is shown, which selects the work offset view
// rather than the tool view.
struct LatheActiveWork : LatheWorkPages {
  void SetUp() override {
    LatheWorkPages::SetUp();
    operating_mode = MODE_MEM;
    current_display = DISPLAY_OFFSET;
    combined_view_is_tools = 0;
    show_page(PAGE_OFFSETS_MEM, draw_program_offsets_page);
  }
  // The rows have the same 18-pixel pitch as on the WORK ZERO OFFSET page but start 4 pixels
  // lower.
  std::string view_row(int r) const { return text_at(0, 38 + r * 18 + 2, 76); }
};

// The key stores minus the machine position in tenths: 50000 gives -500000. With setting 0 or 2
// the G92 shift of 2000, which is 20000 tenths, is subtracted too, giving -520000. Only setting 0
// clears G52.
TEST_F(LatheActiveWork, PartZeroSetByTheCoordinateSystem) {
  struct zero_case {
    int32_t setting_33;
    int32_t g92_z;      // axis units
    int32_t stored;     // G54 Z afterwards, tenths
    int32_t g52_after;  // G52 Z afterwards, tenths
  };
  // Machine Z at 5.0 in (50000 units); G52 Z 0.3; G 92 Z shift 0.2.
  const zero_case cases[] = {
      {1, 2000, -500000, 30000},
      {0, 2000, -500000 - 20000, 0},
      {2, 2000, -500000 - 20000, 30000},
  };
  axis_position_regs[2][0].store(50000);
  for (const zero_case& c : cases) {
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting_33);
    work_offset_table[0][2] = 30000;
    // The copy is held in axis units, a tenth of the table's value: 30000 there is 3000 here.
    work_offset_copy[0][2] = 3000;
    g92_offset[2] = c.g92_z;
    g92_offset_in_effect[2] = 0;
    active_work_view.cursor_row = 1;
    active_work_view.cursor_column = 1;
    press(KZSET);
    EXPECT_EQ(work_offset_table[1][2], c.stored) << c.setting_33;
    EXPECT_EQ(work_offset_copy[1][2], c.stored / 10) << c.setting_33;
    EXPECT_EQ(work_offset_table[0][2], c.g52_after) << c.setting_33;
    EXPECT_EQ(axis_offsets[2], -50000) << c.setting_33;
    // The total is the same for all three settings: where -52000 is stored in axis units, the G92
    // shift of 2000 brings it back to -50000.
    EXPECT_EQ(work_offsets_in_effect[2], -50000) << c.setting_33;
    EXPECT_EQ(g92_offset_in_effect[2], c.setting_33 == 1 ? 0 : c.g92_z) << c.setting_33;
    // After storing, the cursor moves on by one axis; from Z, the last of the two columns, it
    // wraps to X.
    EXPECT_EQ(active_work_view.cursor_column, 0) << c.setting_33;
    EXPECT_TRUE(check_word_valid()) << c.setting_33;
  }
  // Nothing on the G 92 row.
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
  active_work_view.cursor_row = 106;
  active_work_view.cursor_column = 1;
  g92_offset[2] = 2000;
  press(KZSET);
  EXPECT_EQ(g92_offset[2], 2000);
  EXPECT_EQ(active_work_view.cursor_column, 1);
  axis_position_regs[2][0].store(0);
}

TEST_F(LatheActiveWork, CursorKeysPageUpAndTheHelpList) {
  struct move_case {
    int16_t before, key, after;
  };
  // Page Up from row 15 goes to the top here, while on the WORK ZERO OFFSET page it goes to row 5.
  // From row 25 it steps the usual ten rows.
  const move_case moves[] = {{15, KPUP, 0}, {25, KPUP, 15}, {5, KPUP, 0}, {100, KPDOWN, 106},
                             {0, KUP, 106}, {106, KDOWN, 0}, {3, KEND, 106}};
  for (const move_case& m : moves) {
    active_work_view.cursor_row = m.before;
    press(m.key);
    EXPECT_EQ(active_work_view.cursor_row, m.after) << m.before << " " << m.key;
  }
  press(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  const popup_items_rec* items = get_popup_items();
  EXPECT_STREQ(items->title, "ACTIVE WORK OFFSET");
  ASSERT_EQ(items->count, 4);
  EXPECT_STREQ(items->items[0].help, "Clear all entries to zero.");
  EXPECT_STREQ(items->items[1].help, "This will Zero the highlihted Axis and them move to the next Axis");
  EXPECT_EQ(items->items[1].id, KZSET);
  press(KCANCEL);
}

TEST_F(LatheActiveWork, ShowsTheTitleAndAChangeMadeElsewhere) {
  EXPECT_NE(text_at(0, 2, 76).find("ACTIVE WORK OFFSET"), std::string::npos);
  EXPECT_NE(view_row(1).find("G54"), std::string::npos);
  // Written straight into the table with no key pressed, so the plain draw below has to notice the
  // change itself. 62500 is the radius 0.625, shown as 1.2500.
  work_offset_table[1][0] = 62500;  // a G10 of a program: X 1.25 on the diameter
  draw();
  EXPECT_NE(view_row(1).find("1.2500"), std::string::npos) << view_row(1);
  // The tool view and back: the view keeps its cursor.
  active_work_view.cursor_row = 4;
  // Draws the tool view once in between, so the work view has to come back with both its title and
  // its cursor row.
  combined_view_is_tools = 0xFF;
  draw();
  combined_view_is_tools = 0;
  draw();
  EXPECT_EQ(active_work_view.cursor_row, 4);
  EXPECT_NE(text_at(0, 2, 76).find("ACTIVE WORK OFFSET"), std::string::npos);
}

}  // namespace
