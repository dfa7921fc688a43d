// The WORK ZERO OFFSET page: its rows by setting 33, the cursor keys, the
// shown axes and their headings, PART ZERO SET with the coordinate-system
// rules, the sign and decimals of the shown values, ORIGIN, the pocket-column
// hand-over to the legend pane, and a golden snapshot.
#include <gtest/gtest.h>

#include <algorithm>

#include <span>

#include <string>

#include "config.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "offsets/work_offsets_page.h"
#include "offsets_fixture.h"
#include "screen/popups.h"

namespace {

// Starts in JOG mode with the WORK ZERO OFFSET page already shown, so the tests can press page
// keys straight away and then check both the stored offsets and the drawn text.
struct WorkPage : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    // Mode and display are set before show_page, so the page is first shown with both in place.
    operating_mode = MODE_JOG;
    current_display = DISPLAY_OFFSET;
    show_page(PAGE_WORK_OFFSETS, draw_work_zero_offset_page);
  }
  // The text of visible row r (label and five value columns).
  std::string work_row(int r) const { return text_at(0, 34 + r * 18 + 2, 76); }
  // Takes axes 3 and up off the page. The bit is ORed in so the other switches of those axes stay
  // as they were; X, Y and Z are not touched.
  static void only_xyz() {
    for (int16_t a = 3; a < work_offset_axis_count; ++a) set_axis_parameter(KIND_SWITCHES, a, axis_switches(a) | SW_DISABLED);
  }
};

// Row 0 is G52, rows 1 to 6 are G54 to G59 and rows 7 to 105 are G154 P1 to P99, which makes 1 + 6
// + 99 = 106 rows. Settings 0 and 2 add the G92 row as row 106; setting 1 has none.
TEST_F(WorkPage, RowsBySetting33WithTheG92RowLast) {
  struct row_case {
    int32_t setting;
    int16_t rows;
    const char* last_label;
  };
  const row_case cases[] = {{1, 106, "G154 P99 "}, {0, 107, "G 92     "}, {2, 107, "G 92     "}};
  for (const row_case& c : cases) {
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting);
    EXPECT_EQ(work_offset_page_rows(), c.rows) << c.setting;
    // KHOME comes first so that KEND is not tried from the row where the previous case left the
    // cursor.
    press(KHOME);
    press(KEND);
    EXPECT_EQ(work_page_view.cursor_row, c.rows - 1) << c.setting;
    char label[work_offset_label_size];
    work_offset_row_label(work_page_view.cursor_row, label);
    EXPECT_STREQ(label, c.last_label) << c.setting;
    // The page shows ten rows at a time, so the last row is looked for at visible row 5 (105 % 10)
    // or 6 (106 % 10). Eight characters are compared, which drops the label's ninth, a blank.
    EXPECT_NE(work_row((c.rows - 1) % 10).find(std::string(c.last_label).substr(0, 8)), std::string::npos) << c.setting;
  }
  char label[work_offset_label_size];
  // Row 7 is the first G154 row, so Pn stands on row n + 6.
  const std::pair<int16_t, const char*> labels[] = {{0, "G52      "}, {1, "G54      "}, {6, "G59      "}, {7, "G154 P1  "}};
  for (const auto& l : labels) {
    work_offset_row_label(l.first, label);
    EXPECT_STREQ(label, l.second);
  }
}

// The page's change test sees a change of any value it shows (first and last
// table row, the G92 row while setting 33 shows it) and no change of an axis
// it does not show; putting a value back is no change.
TEST_F(WorkPage, ChangeTestCoversEveryShownValueAndNothingElse) {
  only_xyz();
  struct value_case {
    const char* name;
    int32_t* values;  // one row, indexed by axis
    int32_t setting33;
    bool shown;  // the row is on the page
  };
  const value_case cases[] = {
      {"first row", work_offset_table[0], 0, true},
      {"last table row", work_offset_table[work_offset_row_count - 1], 0, true},
      {"G92 row", g92_offset, 0, true},
      {"G92 row under setting 33 = 1", g92_offset, 1, false},
  };
  int16_t axes[work_offset_axis_count];
  const int16_t shown = shown_work_axes(axes);
  // Both shown and hidden axes must exist here; otherwise the loop below would check only one side
  // of its expectation.
  ASSERT_GT(shown, 0);
  ASSERT_LT(shown, work_offset_axis_count);
  bool axis_shown[work_offset_axis_count] = {};
  for (int16_t i = 0; i < shown; ++i) axis_shown[axes[i]] = true;
  for (const value_case& c : cases) {
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting33);
    // Drawing after the setting change makes this state the reference for the comparisons that
    // follow. There is no further draw inside the axis loop.
    draw();
    EXPECT_FALSE(work_offset_page_differs_from_drawn()) << c.name;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) {
      const int32_t kept = c.values[a];
      c.values[a] = kept + 7;
      EXPECT_EQ(work_offset_page_differs_from_drawn(), c.shown && axis_shown[a]) << c.name << " axis " << a;
      // Putting the value back without a draw must end the difference. This proves that values are
      // compared, and that a change once seen is not simply remembered.
      c.values[a] = kept;
      EXPECT_FALSE(work_offset_page_differs_from_drawn()) << c.name << " axis " << a;
    }
  }
  // An axis brought back shows its stored value: a difference while that
  // value is not 0.
  for (int16_t a = 3; a < work_offset_axis_count; ++a) {
    SCOPED_TRACE(a);
    // The 9 is stored while the axis is still hidden, so the drawn page does not contain it.
    // Enabling the axis afterwards is then the only thing that can make a difference.
    work_offset_table[5][a] = 9;
    draw();
    EXPECT_FALSE(work_offset_page_differs_from_drawn());
    const int32_t switches = axis_switches(a);
    set_axis_parameter(KIND_SWITCHES, a, switches & ~SW_DISABLED);
    int16_t now_shown[work_offset_axis_count];
    const int16_t count = shown_work_axes(now_shown);
    // Whether the axis really returns is asked of shown_work_axes, because clearing its disable
    // bit need not put it on the page. If it stays off, no difference is expected.
    const bool back = std::find(now_shown, now_shown + count, a) != now_shown + count;
    EXPECT_EQ(work_offset_page_differs_from_drawn(), back);
    set_axis_parameter(KIND_SWITCHES, a, switches);
    EXPECT_FALSE(work_offset_page_differs_from_drawn());
    work_offset_table[5][a] = 0;
  }
  press(KDOWN);  // the cursor moved: drawn again by that pass
  EXPECT_FALSE(work_offset_page_differs_from_drawn());
  // The cursor is moved directly here, with no key and so no draw after it, and the page must
  // notice that its drawn cursor is out of date.
  ++work_page_view.cursor_row;
  EXPECT_TRUE(work_offset_page_differs_from_drawn());
}

// Page keys step ten rows and stop at the ends: 90 goes to 100, but 100 goes to 106 and 5 goes to
// 0. UP and DOWN wrap instead. With setting 33 at 1 the rows end at 105, so a cursor still on 106
// goes to 0 on DOWN.
TEST_F(WorkPage, CursorKeysWrapAndStopAtTheEnds) {
  struct move_case {
    const char* name;
    int32_t setting33;
    int16_t row_before;
    int16_t key;
    int16_t row_after;
  };
  const move_case cases[] = {
      {"PAGE DOWN from row 100 of 107", 0, 100, KPDOWN, 106},
      {"PAGE DOWN from row 90", 0, 90, KPDOWN, 100},
      {"PAGE UP from row 5", 0, 5, KPUP, 0},
      {"PAGE UP from row 15", 0, 15, KPUP, 5},
      {"UP from row 0 of 107", 0, 0, KUP, 106},
      {"UP from row 0 of 106", 1, 0, KUP, 105},
      {"DOWN from the last row", 0, 106, KDOWN, 0},
      {"DOWN from row 106 once the G92 row is gone", 1, 106, KDOWN, 0},
  };
  for (const move_case& c : cases) {
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting33);
    // The cursor is placed directly, so a case does not depend on where the one before it ended.
    work_page_view.cursor_row = c.row_before;
    press(c.key);
    EXPECT_EQ(work_page_view.cursor_row, c.row_after) << c.name;
  }
}

TEST_F(WorkPage, RightFromTheLastShownAxisWrapsToX) {
  only_xyz();
  // Asks for a full redraw, so the headings read below are those of the three axes left.
  rec->redraw = 255;
  draw();
  int16_t axes[5];
  ASSERT_EQ(shown_work_axes(axes), 3);
  EXPECT_NE(text_at(0, 18, 76).find("Z AXIS"), std::string::npos);
  EXPECT_EQ(text_at(0, 18, 76).find("A AXIS"), std::string::npos);
  // cursor_column counts the shown columns. With three of them, 2 is Z; right from there gives 0,
  // and left from 0 gives 2 again.
  work_page_view.cursor_column = 2;
  press(KRIGHT);
  EXPECT_EQ(work_page_view.cursor_column, 0);
  press(KLEFT);
  EXPECT_EQ(work_page_view.cursor_column, 2);
}

// The swap switch turns axis 3 from A to C and wins over the map switch when both are set. The map
// switch alone names axes 3 and 4 A1 and A2.
TEST_F(WorkPage, AxisHeadingsFollowSwapAndMapSwitches) {
  char heading[16];
  struct heading_case {
    int32_t cs3, cs4;
    int16_t axis;
    const char* text;
  };
  const heading_case cases[] = {
      {0, 0, 0, "X AXIS"},
      {0, 0, 3, "A AXIS"},
      {CS3_SWAP_A_C, 0, 3, "C AXIS"},
      {CS3_SWAP_A_C, CS4_MAP_4TH_AXIS, 3, "C AXIS"},
      {0, CS4_MAP_4TH_AXIS, 3, "A1 AXIS"},
      {0, CS4_MAP_4TH_AXIS, 4, "A2 AXIS"},
      {0, 0, 4, "B AXIS"},
  };
  for (const heading_case& c : cases) {
    // Both switch words are written for each case, so no bit is carried over from the one before.
    set_parameter_by_number(278, c.cs3);
    set_parameter_by_number(315, c.cs4);
    work_axis_heading(c.axis, heading, sizeof heading);
    EXPECT_STREQ(heading, c.text);
  }
  set_parameter_by_number(278, 0);
  set_parameter_by_number(315, 0);
}

// The key stores minus the machine position: -125000 gives 125000. Unless setting 33 is 1, the G92
// value is taken off as well, 125000 - 10000 = 115000. Setting 0 also clears G52. On the G92 row
// nothing is stored and the cursor stays.
TEST_F(WorkPage, PartZeroSetStoresTheMachinePositionAndMovesRight) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the lathe's page measures Z with this key (LatheWorkPages.ZFaceMeasure...)";
  struct zero_case {
    const char* name;
    int32_t setting33;
    int16_t row;
    int32_t g52, g92;
    int32_t stored;      // the cursor row's X afterwards
    int32_t g52_after;   // row 0's X afterwards
    int16_t column_after;
  };
  const zero_case cases[] = {
      {"G54, setting 33 = 1", 1, 1, 5000, 10000, 125000, 5000, 1},
      {"G54, setting 33 = 2: the G92 value is subtracted", 2, 1, 5000, 10000, 115000, 5000, 1},
      {"G54, setting 33 = 0: G52 cleared, G92 subtracted", 0, 1, 5000, 10000, 115000, 0, 1},
      {"G92 row: nothing", 0, 106, 5000, 10000, 0, 5000, 0},
  };
  for (const zero_case& c : cases) {
    // Clearing the whole table removes the result of the previous case, so a stored value can come
    // only from this key press.
    std::memset(work_offset_table, 0, sizeof(int32_t) * work_offset_row_count * work_offset_axis_count);
    set_work_offset_axis_value(0, 0, c.g52);
    work_offset_copy[0][0] = c.g52;
    g92_offset[0] = c.g92;
    g92_offset_in_effect[0] = 0;
    axis_offsets[0] = 0;
    work_offsets_in_effect[0] = 0;
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting33);
    // The offsets above were set up behind the page's back. Renewing the check word here means
    // that the check at the end of the loop judges only what the key did.
    renew_offset_check_word();
    axis_position_regs[0][0].store(-125000);  // X at machine -12.5000
    work_page_view.cursor_row = c.row;
    work_page_view.cursor_column = 0;
    press(KZSET);
    // Row 106 is the G92 row, which lives in g92_offset and lies past the end of the table, so it
    // must not be read as a table row.
    const int32_t stored = c.row == 106 ? 0 : work_offset_axis_value(c.row, 0);
    EXPECT_EQ(stored, c.stored) << c.name;
    EXPECT_EQ(work_offset_axis_value(0, 0), c.g52_after) << c.name;
    EXPECT_EQ(work_page_view.cursor_column, c.column_after) << c.name;
    if (c.row != 106) {
      EXPECT_EQ(work_offset_copy[c.row][0], c.stored) << c.name;
      EXPECT_EQ(work_offsets_in_effect[0], 125000) << c.name;  // the position reads 0 at once
      EXPECT_EQ(axis_offsets[0], 125000) << c.name;
      // With setting 0 or 2 the G92 value comes into effect with the key: 115000 stored plus 10000
      // gives the same total of 125000 that setting 1 reaches with the stored value alone.
      EXPECT_EQ(g92_offset_in_effect[0], c.setting33 == 1 ? 0 : c.g92) << c.name;
    }
    // Subtracting the G92 value leaves that value itself unchanged.
    EXPECT_EQ(g92_offset[0], c.g92) << c.name;
    EXPECT_TRUE(check_word_valid()) << c.name;
  }
  axis_position_regs[0][0].store(0);
}

TEST_F(WorkPage, PartZeroSetAndEntriesAreLockedByOffsetLock) {
  set_setting(SETTING_OFFSET_LOCK, 1);
  // A position other than 0 is needed: at 0 the key would store 0 even without the lock, and the
  // check could not tell the difference.
  axis_position_regs[0][0].store(-125000);
  work_page_view.cursor_row = 1;
  press(KZSET);
  EXPECT_EQ(work_offset_axis_value(1, 0), 0);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
  // The lock has to stop typed entries as well as PART ZERO SET, so the same cell is tried both
  // ways.
  type("1.0");
  press(KFUN1);
  EXPECT_EQ(work_offset_axis_value(1, 0), 0);
  set_setting(SETTING_OFFSET_LOCK, 0);
  axis_position_regs[0][0].store(0);
  // Removes what may be left of the refused entry from the input line, so it cannot run into later
  // typing.
  clear_input_line();
}

TEST_F(WorkPage, NegativeWorkOffsetStoresNegatedAndShowsAsTyped) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the lathe holds X as a radius (LatheEntry.WorkOffsetUnitsAndLimits)";
  set_parameter_by_number(57, CS1_NEGATIVE_WORK_OFFSET);
  work_page_view.cursor_row = 1;
  type("1.0");
  press(KFUN1);
  // 1.0 is 10000 units and is held as -10000, in the table and in its copy alike. The display
  // negates it once more, so the row reads 1.0000 without a sign.
  EXPECT_EQ(work_offset_axis_value(1, 0), -10000);
  EXPECT_EQ(work_offset_copy[1][0], -10000);
  const std::string row = work_row(1);
  EXPECT_NE(row.find(is_mill ? "     1.0000" : "    1.00000"), std::string::npos) << row;
  EXPECT_EQ(row.find("-1.0000"), std::string::npos) << row;
  set_parameter_by_number(57, 0);
}

// On the mill X has four decimals in inches and three in metric, while axis 3 has three: 125000
// reads 12.5000 and 12345 reads 12.345. A zero keeps its point but has blanks for its decimals.
// The lathe rounds away its extra digit: 12346 in metric is 1.2346 and reads 1.235, and -6 in
// inches reads -0.0001.
TEST_F(WorkPage, DecimalsByTheAxisUnit) {
  struct format_case {
    int32_t metric;
    int16_t axis;
    int32_t value;
    const char* text;
  };
  const format_case mill_cases[] = {
      {0, 0, 125000, "    12.5000"}, {0, 3, 12345, "     12.345"}, {1, 0, 12345, "     12.345"},
      {0, 0, 0, "     0.    "},      {0, 3, 0, "      0.   "},     {0, 1, -5, "    -0.0005"},
  };
  // The LATHE's X, Y, Z are held ten times finer: the same four (three) decimals.
  const format_case lathe_cases[] = {
      {0, 0, 125000, "     1.2500"}, {1, 0, 12346, "      1.235"}, {0, 1, -6, "    -0.0001"},
      {0, 3, 12345, "     1.2345"},  {0, 0, 0, "     0.    "},      {1, 2, 0, "      0.   "},
  };
  char text[24];
  // The spans give both branches of the choice one type, whatever the lengths of the two tables.
  for (const format_case& c : is_mill ? std::span<const format_case>(mill_cases) : std::span<const format_case>(lathe_cases)) {
    set_setting(SETTING_DIMENSIONING, c.metric);
    format_work_offset(c.value, c.axis, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.axis << " " << c.value;
  }
  set_setting(SETTING_DIMENSIONING, 0);
}

TEST_F(WorkPage, OriginZeroesTheTableRowsOnlyOnYes) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the lathe clears its G50 and common rows too (LatheEntry.ZeroAllOfTheWorkOffsetsClearsTheG50AndCommonRows)";
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
  set_work_offset_axis_value(1, 0, 300);
  // Row 105 is the last table row, so together with row 1 it shows that the clearing reaches the
  // table's end.
  set_work_offset_axis_value(105, 4, 7);
  g92_offset[2] = 40;
  renew_offset_check_word();
  // The answer is posted before the key, so it is already waiting when ORIGIN asks its question. N
  // must leave the rows as they are.
  post_key('N', 0);
  press(KZORIG);
  EXPECT_EQ(work_offset_axis_value(1, 0), 300);
  EXPECT_EQ(work_offset_axis_value(105, 4), 7);
  post_key('Y', 0);
  press(KZORIG);
  EXPECT_EQ(work_offset_axis_value(1, 0), 0);
  EXPECT_EQ(work_offset_axis_value(105, 4), 0);
  // The G92 row is kept apart from the table, so clearing the table rows leaves its 40.
  EXPECT_EQ(g92_offset[2], 40);
  EXPECT_TRUE(check_word_valid());
}

TEST_F(WorkPage, WriteAddsAndF2NegatesOnTheG92Row) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the lathe holds X as a radius (LatheEntry.WorkOffsetUnitsAndLimits)";
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
  // UP from row 0 wraps to the last row, which is the G92 row because setting 33 is 0.
  press(KUP);  // the G92 row
  EXPECT_EQ(work_page_view.cursor_row, 106);
  type("0.5");
  press(KFUN2);
  // F2 stores the typed 0.5 negated, as -5000, and the value in effect follows at once. WRITE then
  // adds: -5000 + 20000 = 15000.
  EXPECT_EQ(g92_offset[0], -5000);
  EXPECT_EQ(g92_offset_in_effect[0], -5000);
  type("2.0");
  press(KWRITE);
  EXPECT_EQ(g92_offset[0], 15000);
}

TEST_F(WorkPage, NotDrawnWhileTheToolPageCursorIsOnThePocketColumns) {
  // Gives G54 the text 12.5000 to look for: it must be missing while the flag is -1 and appear
  // once the flag is 0.
  set_work_offset_axis_value(1, 0, 125000);
  switch_page(PAGE_JOG_OFFSETS);
  tool_pocket_columns_active = -1;
  // Wipes the text left by earlier draws, so that text found afterwards must come from a new draw.
  clear_screen_text_map();
  draw();
  EXPECT_EQ(work_row(1).find("12.5000"), std::string::npos);
  tool_pocket_columns_active = 0;
  draw();  // the flag changed: the whole page again
  EXPECT_NE(work_row(1).find("12.5000"), std::string::npos);
  EXPECT_NE(text_at(0, 1, 76).find("WORK ZERO OFFSET"), std::string::npos);
}

TEST_F(WorkPage, HelpListHandsItsKeyToThePage) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the lathe's list has no calculator line and its key measures Z (LatheWorkPages.HelpList...)";
  press(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  EXPECT_STREQ(get_popup_items()->title, "WORK ZERO OFFSET");
  EXPECT_EQ(get_popup_items()->count, 6);
  EXPECT_EQ(get_popup_items()->items[1].id, KZSET);
  EXPECT_STREQ(get_popup_items()->items[1].help, "Clear the currently selected axis.");
  axis_position_regs[0][0].store(-20000);
  // The page's cursor is set while the list is open. KDOWN then moves in the list and not on the
  // page, so the value lands on row 2.
  work_page_view.cursor_row = 2;
  press(KDOWN);   // to PART ZERO SET
  press(KWRITE);  // chosen
  // Choosing the line closes the list and hands KZSET to the page, which stores minus the machine
  // position: -20000 gives 20000.
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(work_offset_axis_value(2, 0), 20000);
  axis_position_regs[0][0].store(0);
}

// The page with a few offsets set and the cursor on G55 Y. The PPM file is written for viewing.
TEST_F(WorkPage, GoldenSnapshot) {
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
  set_work_offset_axis_value(1, 0, 125000);
  set_work_offset_axis_value(1, 2, -31250);
  set_work_offset_axis_value(2, 1, 7500);
  set_work_offset_axis_value(2, 3, 90000);
  g92_offset[0] = 10000;
  // Two steps down and one to the right lead from G52 X to G55 Y, so the cursor is part of the
  // picture.
  press(KDOWN);
  press(KDOWN);
  press(KRIGHT);
  const int w = desc_width(rec->desc), h = desc_height(rec->desc);
  pages_test::save_region(is_mill ? "work_offsets_mill" : "work_offsets_lathe", rec->x, rec->y, w, h);
  EXPECT_NE(work_row(2).find("0.7500"), std::string::npos);
  // The hash covers the page's whole region, so a change of layout, font or colour shows up as
  // well as a wrong value. Only the mill has a fixed hash to compare with; a mismatch prints the
  // new one. The lathe relies on the text check above.
  const uint64_t hash = pages_test::region_hash(rec->x, rec->y, w, h);
  if constexpr (is_mill) {
    EXPECT_EQ(hash, 823056918410888424ull) << hash;
  }
}

}  // namespace
