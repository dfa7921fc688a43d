// The PROGRAM TOOL OFFSETS page: the sort with its rotated zero order, the
// row count, cursor moves and the column sets, NEXT TOOL, the scroll-bar
// thumbs, the unused counter and quicksort, and golden snapshots of both
// column sets.
#include <gtest/gtest.h>

#include <span>

#include <vector>

#include "config.h"
#include "executive/key_codes.h"
#include "executive/operating_modes.h"
#include "offsets_fixture.h"
#include "screen/popups.h"
#include "toolchanger/tool_changer.h"

namespace {

using Page = offsets_fixture;

std::vector<int> listed_tools(int first, int count) {
  std::vector<int> tools;
  for (int i = first; i < first + count; ++i) tools.push_back(tool_list[i]->tool);
  return tools;
}

TEST_F(Page, F3SortsByTheCursorColumnWithNegativesPositivesThenZeros) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL PROGRAM TOOL OFFSETS page; the lathe draws its tool geometry page there (LatheToolPages)";
  const int32_t wear[4] = {-10, 0, 20, 0};  // -0.001, 0, 0.002, 0 on tools 1-4
  for (int t = 0; t < 4; ++t) tool_offset_table[TOOL_LENGTH_WEAR][t] = wear[t];
  press(KRIGHT);
  press(KRIGHT);
  press(KRIGHT);  // length wear
  press(KFUN3);
  EXPECT_EQ(tool_page_sort_column, 3);
  EXPECT_EQ(listed_tools(0, 4), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(tool_list[tool_offset_count - 1]->tool, 2);  // the zero run starts one place on: tool 2 closes it
  // The LATHE's lengths are ten times finer and shown with five decimals.
  EXPECT_NE(row_text(0).find(is_mill ? "-0.0010" : "-0.00010"), std::string::npos);
  EXPECT_NE(row_text(1).find(is_mill ? "0.0020" : "0.00020"), std::string::npos);
  // The help list's first item sorts by tool number again (key 250); the
  // LATHE's list is the tool geometry page's, which has no such item.
  press(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  EXPECT_STREQ(get_popup_items()->title, is_mill ? "PROGRAM TOOL OFFSETS" : "TOOL GEOMETRY");
  if constexpr (is_mill) {
    press(KWRITE);
  } else {
    press(KCANCEL);
    tool_page_pending_key = KSORT_BY_TOOL;
    draw();
  }
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(tool_page_sort_column, 0);
  EXPECT_EQ(listed_tools(0, 4), (std::vector<int>{1, 2, 3, 4}));
}

struct mix_case {
  int zeros;          // tools 1..zeros hold 0, the rest their own number
  int first_zero;     // tool that opens the zero run
  int last_listed;    // tool at the end of the list
};

TEST_F(Page, ZeroValuesComeRotatedAfterThePositiveOnes) {
  // MILL: 200 tools; LATHE: the turret's 50.
  const mix_case mill_cases[] = {
      {0, 0, 200},   // no zero: plainly ascending
      {2, 1, 2},     // 198 positives: 198 mod 2 = 0
      {3, 3, 2},     // 197 mod 3 = 2: tools 3, 1, 2
      {150, 51, 50}, // 50 mod 150 = 50
      {200, 1, 200}, // no positive: tool order
  };
  const mix_case lathe_cases[] = {
      {0, 0, 50},    // no zero: plainly ascending
      {2, 1, 2},     // 48 positives: 48 mod 2 = 0
      {3, 3, 2},     // 47 mod 3 = 2: tools 3, 1, 2
      {40, 11, 10},  // 10 mod 40 = 10
      {50, 1, 50},   // no positive: tool order
  };
  for (const mix_case& c : is_mill ? std::span<const mix_case>(mill_cases) : std::span<const mix_case>(lathe_cases)) {
    for (int t = 0; t < tool_offset_count; ++t) tool_offset_table[TOOL_DIAMETER_WEAR][t] = t < c.zeros ? 0 : t + 1;
    build_tool_offset_records();
    sort_tool_offset_list(5);
    const int positives = tool_offset_count - c.zeros;
    for (int k = 0; k < positives; ++k) ASSERT_EQ(tool_list[k]->tool, c.zeros + k + 1) << c.zeros;
    if (c.zeros) {
      EXPECT_EQ(tool_list[positives]->tool, c.first_zero) << c.zeros;
    }
    EXPECT_EQ(tool_list[tool_offset_count - 1]->tool, c.last_listed) << c.zeros;
  }
}

TEST_F(Page, RowCountFollowsSetting90WithinSixAndTwoHundred) {
  // The LATHE's turret has 50 tools.
  const int32_t settings[][2] = {{0, 6}, {3, 6}, {25, 25}, {200, tool_offset_count}, {500, tool_offset_count}};
  for (const auto& s : settings) {
    set_setting(SETTING_MAX_TOOLS_TO_DISPLAY, s[0]);
    EXPECT_EQ(tool_page_row_count(), s[1]) << s[0];
  }
}

TEST_F(Page, RowsShownTenAtATimeWithBlankRowsPastTheCount) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL PROGRAM TOOL OFFSETS page; the lathe draws its tool geometry page there (LatheToolPages)";
  set_setting(SETTING_MAX_TOOLS_TO_DISPLAY, 25);
  press(KPDOWN);
  press(KPDOWN);
  EXPECT_EQ(tool_page_cursor_row, 20);
  EXPECT_EQ(row_text(0).substr(0, 2), "21");
  EXPECT_EQ(row_text(4).substr(0, 2), "25");
  EXPECT_EQ(row_text(5), std::string(76, ' '));
}

struct move_case {
  const char* name;
  int32_t rows;
  int16_t row_before;
  const char* typed;
  int16_t key;
  int16_t row_after;
  bool invalid;
};

TEST_F(Page, UpAndDownWrapAndJumpToATypedRow) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL PROGRAM TOOL OFFSETS page; the lathe draws its tool geometry page there (LatheToolPages)";
  const move_case cases[] = {
      {"UP on the first row", 3, 0, "", KUP, 5, false},
      {"DOWN on the last row", 3, 5, "", KDOWN, 0, false},
      {"UP on the first row of 25", 25, 0, "", KUP, 24, false},
      {"DOWN on the last row of 25", 25, 24, "", KDOWN, 0, false},
      {"UP with 12", 25, 3, "12", KUP, 11, false},
      {"DOWN with 25", 25, 3, "25", KDOWN, 24, false},
      {"UP with 0", 25, 3, "0", KUP, 3, true},
      {"UP with 26", 25, 3, "26", KUP, 3, true},
      {"HOME", 25, 13, "", KHOME, 0, false},
      {"END", 25, 3, "", KEND, 24, false},
      {"PAGE UP below 10", 25, 7, "", KPUP, 0, false},
      {"PAGE DOWN stops on the last row", 25, 18, "", KPDOWN, 24, false},
  };
  for (const move_case& c : cases) {
    set_setting(SETTING_MAX_TOOLS_TO_DISPLAY, c.rows);
    tool_page_cursor_row = c.row_before;
    show_message("", 0);
    type(c.typed);
    press(c.key);
    EXPECT_EQ(tool_page_cursor_row, c.row_after) << c.name;
    EXPECT_EQ(message() == "INVALID NUMBER", c.invalid) << c.name;
    EXPECT_EQ(input_line_length == 0, !c.invalid) << c.name;
    clear_input_line();
  }
}

struct column_case {
  const char* name;
  int16_t changer;
  int16_t column, set;
  int16_t key;
  int16_t column_after, set_after;
};

TEST_F(Page, LeftAndRightCrossBothColumnSets) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL PROGRAM TOOL OFFSETS page; the lathe draws its tool geometry page there (LatheToolPages)";
  std::vector<column_case> cases = {
      {"RIGHT from diameter wear", 0, 5, 0, KRIGHT, 6, 1},
      {"LEFT from flutes", 0, 6, 1, KLEFT, 5, 0},
      {"RIGHT past tool type", 0, 8, 1, KRIGHT, 0, 0},
      {"LEFT from the tool column", 0, 0, 0, KLEFT, 8, 1},
      {"RIGHT within the first set", 0, 2, 0, KRIGHT, 3, 0},
  };
  if constexpr (is_mill) {
    cases.push_back({"LEFT from the tool column, changer 5", 5, 0, 0, KLEFT, 10, 1});
    cases.push_back({"RIGHT past the category", 5, 10, 1, KRIGHT, 0, 0});
    cases.push_back({"RIGHT from tool type to the pocket", 5, 8, 1, KRIGHT, 9, 1});
  }
  for (const column_case& c : cases) {
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.changer);
    tool_page_cursor_column = c.column;
    tool_page_column_set = c.set;
    press(c.key);
    EXPECT_EQ(tool_page_cursor_column, c.column_after) << c.name;
    EXPECT_EQ(tool_page_column_set, c.set_after) << c.name;
    if constexpr (is_mill) {
      EXPECT_EQ(tool_pocket_columns_active, c.changer >= 5 && c.column_after >= 9 ? -1 : 0) << c.name;
    }
  }
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
}

TEST_F(Page, NextToolChangesOnlyRightAfterToolOffsetMeasure) {
  if constexpr (!is_mill) GTEST_SKIP() << "the tool changers are the MILL's";
  tool_in_spindle.store(4);
  for (auto& zeroed : axis_zeroed) zeroed.store(-1);
  machine_ready.store(1);  // servos on: the tool change is not refused
  // A carousel of 20 tools, so the change is built.
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
  commanded_tool = 0;
  press(KXTL);
  EXPECT_EQ(commanded_tool, 0);
  press(KTLM);
  press(KXTL);
  EXPECT_EQ(commanded_tool, 5);
  EXPECT_EQ(offset_tool_index, 4);
  EXPECT_EQ(tool_list[tool_page_cursor_row]->tool, 5);
  tool_in_spindle.store(0);
  machine_ready.store(0);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
}

TEST_F(Page, SpindleToolAndZeroTextAndKwzOn) {
  tool_in_spindle.store(2);
  set_tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, 0, 17500);
  draw();
  EXPECT_EQ(row_text(1).substr(0, 10), " 2 SPINDLE");
  // The length geometry cell: a value, and the fixed zero text of each unit
  // (the LATHE's with five decimals in inch, four in metric).
  const size_t at = row_text(0).find("1.7500") - (is_mill ? 4 : 3);  // the cell's 10 characters
  EXPECT_EQ(row_text(0).substr(at, 10), is_mill ? "    1.7500" : "   1.75000");
  EXPECT_EQ(row_text(1).substr(at, 10), is_mill ? "    0.    " : "   0.     ");
  EXPECT_EQ(text_at(21, 3, 6), "KWZ ON");
  set_setting(SETTING_DIMENSIONING, 1);
  rec->redraw = 255;  // as the screen pass asks after a change of units
  draw();
  EXPECT_EQ(row_text(1).substr(at, 10), is_mill ? "     0.   " : "    0.    ");
  tool_in_spindle.store(0);
}

TEST_F(Page, OriginWithTextOnTheInputLineDoesNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL PROGRAM TOOL OFFSETS page; the lathe draws its tool geometry page there (LatheToolPages)";
  tool_offset_table[TOOL_LENGTH_GEOMETRY][0] = 300;
  renew_offset_check_word();
  press(KRIGHT);
  type("5");
  press(KZORIG);
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 300);
  EXPECT_STREQ(input_line, "5");
  clear_input_line();
  post_key('Y', 0);
  press(KZORIG);
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 0);
  EXPECT_EQ(tool_flutes[0], 2);
}

// --- scroll bars ---

struct thumb_case {
  int16_t start, end, length;
  int32_t total, visible, first;
  int16_t drawn, thumb_start, thumb_end;
};

TEST(ScrollBars, ThumbsByTotalVisibleAndFirst) {
  const thumb_case cases[] = {
      {0, 609, 610, 800, 610, 0, -1, 8, 313},      // set 0: the thumb at the left
      {0, 609, 610, 800, 610, 500, -1, 295, 600},  // set 1: held at the right end
      {0, 609, 610, 800, 800, 0, 0, 0, 0},         // visible = total: nothing
      {0, 609, 610, 800, 900, 0, 0, 0, 0},         // visible > total: nothing
      {0, 159, 160, 250, 160, 100, -1, 65, 145},   // rows 10-19 of 25
      {0, 159, 160, 250, 160, 250, -1, 70, 150},   // first = total: at the end
      {10, 109, 100, 10000, 10, 0, -1, 18, 22},    // a thumb below 2 pixels grows by 4
  };
  for (const thumb_case& c : cases) {
    int16_t s = 0, e = 0;
    EXPECT_EQ(scroll_bar_thumb(c.start, c.end, c.length, c.total, c.visible, c.first, &s, &e), c.drawn) << c.total;
    EXPECT_EQ(s, c.thumb_start) << c.total << " " << c.first;
    EXPECT_EQ(e, c.thumb_end) << c.total << " " << c.first;
  }
}

// --- the routines nothing calls ---

TEST(UnusedPieces, CounterAndQuicksort) {
  int16_t counter = 41;
  EXPECT_EQ(increment_counter(&counter), 42);
  EXPECT_EQ(counter, 42);
  int16_t values[] = {5, -3, 9, 0, -3, 32767, -32768, 7};
  quicksort_words(values, 0, 7);
  const int16_t sorted[] = {-32768, -3, -3, 0, 5, 7, 9, 32767};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], sorted[i]) << i;
  int16_t one[] = {4};
  quicksort_words(one, 0, 0);
  EXPECT_EQ(one[0], 4);
}

// --- golden snapshots ---
// The page with six tools set, the cursor on the second tool's length
// geometry, then on its actual diameter. The PPM files are written for viewing.

TEST_F(Page, GoldenSnapshotsOfBothColumnSets) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL PROGRAM TOOL OFFSETS page; the lathe draws its tool geometry page there (LatheToolPages)";
  set_setting(SETTING_MAX_TOOLS_TO_DISPLAY, 25);
  for (int t = 0; t < 6; ++t) {
    tool_offset_table[TOOL_LENGTH_GEOMETRY][t] = 12500 * (t + 1);
    tool_offset_table[TOOL_DIAMETER_WEAR][t] = -10 * t;
    tool_flutes[t] = int16_t(t + 1);
    actual_diameter[t] = 2500;
    tool_types[t] = int16_t(t);
  }
  tool_in_spindle.store(3);
  press(KRIGHT);
  press(KRIGHT);
  press(KDOWN);
  const screen_window_rec* r = rec;
  const int w = desc_width(r->desc), h = desc_height(r->desc);
  pages_test::save_region(is_mill ? "tool_offsets_set0_mill" : "tool_offsets_set0_lathe", r->x, r->y, w, h);
  const uint64_t first = pages_test::region_hash(r->x, r->y, w, h);
  for (int i = 0; i < 5; ++i) press(KRIGHT);  // flutes, actual diameter
  EXPECT_EQ(tool_page_column_set, 1);
  pages_test::save_region(is_mill ? "tool_offsets_set1_mill" : "tool_offsets_set1_lathe", r->x, r->y, w, h);
  const uint64_t second = pages_test::region_hash(r->x, r->y, w, h);
  EXPECT_NE(first, second);
  if constexpr (is_mill) {
    EXPECT_EQ(first, 5534908682005962399ull) << first;
    EXPECT_EQ(second, 12179210700324676238ull) << second;
  }
  tool_in_spindle.store(0);
}

}  // namespace
