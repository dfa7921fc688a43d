// The HELP/CALC page through real main-loop passes: its tab sets, the help
// texts and their scrolling, the index with its return on CANCEL, the drill
// size table and its rows, the calculator tabs stepped with PgUp/PgDn, the
// page indicator, and the rebuild of the tabs after a language change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "executive/display_update.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "pages/calculators.h"
#include "pages/help_calc_page.h"
#include "program/edit_cursor.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/screen_pass.h"
#include "screen/text_bases.h"
#include "emulator/resources.h"
#include "../screen/lang_support.h"
#include "../support/pass_harness.h"
#include "../support/temp_dir.h"
#include "pages_fixture.h"

namespace {

struct HelpPage : ::testing::Test {
  std::unique_ptr<pass_harness> h;
  void SetUp() override {
    std::memset(bbu_image, 0, bbu_image_size);
    h = std::make_unique<pass_harness>();
    pages_test::fresh_pages();
    display_update_mask = 0xFF;
    // The editor's and the positions' panes keep HELP for their own help.
    press({KSET, KHELP});
    ASSERT_EQ(current_display, DISPLAY_HELP);
    ASSERT_EQ(current_page, PAGE_HELP);
  }
  void pass(int n = 2) { h->run(n, 1); }
  void press(std::initializer_list<int16_t> keys) {
    for (int16_t k : keys) {
      h->keys({k});
      pass(2);
    }
  }
  // The screen text of the page's text row r (viewport text cells).
  static std::string row(int r) {
    const screen_window_rec* rec = find_screen_window(PAGE_HELP);
    return std::string(screen_text_map[(rec->y + 14 * r) / 14], 128);
  }
  static bool shows(const std::string& text) {
    for (int r = 0; r < 54; ++r)
      if (std::string(screen_text_map[r], 128).find(text) != std::string::npos) return true;
    return false;
  }
  // Opens the G CODES (0), M CODES (1), FEATURES (2) or INDEX (3) tab.
  void open_help_tab(int n) {
    press({KWRITE});
    for (int i = 0; i < n; ++i) press({KRIGHT});
    press({KWRITE});
    pass(2);
  }
  // Opens the DRILL TABLE tab.
  void open_drill_table() {
    press({KRIGHT, KWRITE});
    pass(2);
  }
  // Opens calculator tab n (0 TRIANGLE .. 4 CIRCLE-CIRCLE-TANGENT).
  void open_calculator(int n) {
    press({KRIGHT, KRIGHT, KWRITE});
    for (int i = 0; i < n; ++i) press({KRIGHT});
    press({KWRITE});
    pass(2);
  }
};

// The lines of a help text fixture as the language block holds it.
std::string topic_text(const char* title, std::initializer_list<const char*> lines) {
  std::string t = title;
  t += '\0';
  bool first = true;
  for (const char* l : lines) {
    if (!first) t += '\v';
    t += l;
    first = false;
  }
  t += '\0';
  t += '\0';
  return t;
}

}  // namespace

TEST_F(HelpPage, ShowsTheThreeTopTabsAndTheHelpSelectText) {
  EXPECT_TRUE(shows("HELP"));
  EXPECT_TRUE(shows("DRILL TABLE"));
  EXPECT_TRUE(shows("CALCULATOR"));
  EXPECT_TRUE(shows("SELECT HELP TOPIC FROM BOTTOM TAB CHOICES"));
  EXPECT_EQ(help_tabs.state, TAB_STATE_STRIP);
}

TEST_F(HelpPage, CountsLinesOfAShortFixture) {
  struct row_case {
    std::string text;
    int16_t count;
  } rows[] = {
      {topic_text("T", {"A", "B", "C"}), 5},
      {topic_text("T", {"A", "", "C"}), 5},   // an empty line between two counts
      {topic_text("T", {"A"}), 3},
      {std::string("T\0\0", 3), 2},            // no body
      {std::string(""), 1},                    // a missing text
  };
  for (const row_case& r : rows) EXPECT_EQ(count_help_lines_of(r.text.c_str()), r.count) << r.count;
}

TEST_F(HelpPage, CountsLinesOfASixteenBitText) {
  // mark "TI" 0, mark "A" 11 "B" 0, mark 0 (the empty piece), then the next text's mark.
  const char16_t units[] = {0xFFFE, u'T', u'I', 0, 0xFFFE, u'A', 11, u'B', 0, 0xFFFE, 0, 0xFFFE, u'X', 0};
  char text[sizeof units];
  for (size_t i = 0; i < std::size(units); ++i) set_text_unit(text, i, units[i]);
  EXPECT_EQ(count_help_lines_of(text), 4);
}

TEST_F(HelpPage, GcodeListScrollsAndEndsOnItsLastPage) {
  open_help_tab(0);
  EXPECT_EQ(help_view, HELP_VIEW_GCODES);
  ASSERT_EQ(help_text_line_count, 56);  // 54 body lines
  EXPECT_NE(row(4).find("G COMMAND CODES (* IS DEFAULT)"), std::string::npos);
  EXPECT_NE(row(24).find("Top (1/3)"), std::string::npos);
  press({KEND});
  EXPECT_EQ(help_first_line, 36);
  EXPECT_NE(row(24).find("End (3/3)"), std::string::npos);
  press({KDOWN});
  EXPECT_EQ(help_first_line, 36);  // 20 lines remain: no further
  press({KHOME, KDOWN, KDOWN, KDOWN, KDOWN, KDOWN});
  EXPECT_EQ(help_first_line, 5);
  press({KPUP});
  EXPECT_EQ(help_first_line, 0);
  // Every line can be reached: the last body line shows after END.
  press({KEND});
  const char* text = get_help_topic_text(HELP_TOPIC_GCODES);
  std::string body(text + std::strlen(text) + 1);
  std::string last = body.substr(body.rfind('\v') + 1);
  EXPECT_NE(row(6 + 17).find(last), std::string::npos) << last;
}

TEST_F(HelpPage, McodeListEndsAtLine18) {
  open_help_tab(1);
  EXPECT_EQ(help_view, HELP_VIEW_MCODES);
  EXPECT_EQ(help_text_line_count, 38);  // 36 body lines
  press({KEND});
  EXPECT_EQ(help_first_line, 18);
  EXPECT_NE(row(24).find("End (2/2)"), std::string::npos);
  press({KDOWN});
  EXPECT_EQ(help_first_line, 18);
}

TEST_F(HelpPage, EveryTopicFitsItsCells) {
  for (int16_t n = 0; n < help_index_entries; ++n) {
    const char* text = get_help_topic_text(n);
    ASSERT_GT(std::strlen(text), 0u) << n;
    EXPECT_LE(std::strlen(text), size_t(help_text_cells)) << n;
    std::string body(text + std::strlen(text) + 1);
    size_t start = 0;
    for (;;) {
      size_t end = body.find('\v', start);
      std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
      EXPECT_LE(line.size(), size_t(help_text_cells)) << n << ": " << line;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  EXPECT_STREQ(get_help_topic_text(34), "ZERO RETURN");
  EXPECT_STREQ(get_help_topic_text(35), "End of Help Text");
}

TEST_F(HelpPage, IndexSelectsOpensAndReturns) {
  open_help_tab(3);
  EXPECT_EQ(help_view, HELP_VIEW_INDEX);
  EXPECT_EQ(help_index_count, 34);
  EXPECT_TRUE(shows("    STARTUP AND RUNNING"));
  EXPECT_TRUE(shows("Top (1/2)"));
  press({KEND});
  EXPECT_EQ(help_index_selected, 33);
  EXPECT_EQ(help_index_top, 16);
  EXPECT_TRUE(shows("    ZERO RETURN"));
  EXPECT_FALSE(shows("    STARTUP AND RUNNING"));
  EXPECT_TRUE(shows("End (2/2)"));
  press({KWRITE});
  EXPECT_EQ(help_view, HELP_VIEW_INDEX_TOPIC);
  EXPECT_EQ(help_topic_from_index, 1);
  EXPECT_NE(row(4).find("ZERO RETURN"), std::string::npos);
  EXPECT_TRUE(shows("PRESS ZERO RET"));
  // CANCEL goes back to the index, not to the strip, and keeps the selection.
  press({KCANCEL});
  pass(2);
  EXPECT_EQ(help_view, HELP_VIEW_INDEX);
  EXPECT_EQ(help_list_tabs.tabs[3].content_shown, -1);
  EXPECT_EQ(help_tabs.state, TAB_STATE_CONTENT);
  EXPECT_EQ(help_index_selected, 33);
  EXPECT_FALSE(shows("PRESS ZERO RET"));
  // LEFT in a topic returns too.
  press({KWRITE});
  EXPECT_TRUE(shows("PRESS ZERO RET"));
  press({KLEFT});
  EXPECT_EQ(help_view, HELP_VIEW_INDEX);
  EXPECT_EQ(help_topic_from_index, 0);
  EXPECT_FALSE(shows("PRESS ZERO RET"));
  // CANCEL in the index leaves it for the strip.
  press({KCANCEL});
  EXPECT_EQ(help_tabs.state, TAB_STATE_NESTED);
}

TEST_F(HelpPage, IndexCursorKeys) {
  open_help_tab(3);
  struct step {
    int16_t key;
    int32_t selected, top;
  } steps[] = {{KUP, 0, 0},    {KDOWN, 1, 0},  {KPDOWN, 19, 16}, {KDOWN, 20, 16}, {KUP, 19, 15},
               {KHOME, 0, 0},  {KPDOWN, 18, 16}, {KPDOWN, 33, 16}, {KPUP, 15, 0}, {KEND, 33, 16}};
  for (const step& s : steps) {
    press({s.key});
    EXPECT_EQ(help_index_selected, s.selected) << s.key;
    EXPECT_EQ(help_index_top, s.top) << s.key;
  }
}

TEST_F(HelpPage, DrillTablePagesFromTopToEnd) {
  open_drill_table();
  EXPECT_EQ(help_view, HELP_VIEW_DRILL_TABLE);
  EXPECT_EQ(help_first_line, 2);
  EXPECT_NE(row(4).find(get_reference_table_text(0)), std::string::npos);
  EXPECT_NE(row(6).find(get_reference_table_text(2)), std::string::npos);
  EXPECT_NE(row(21).find(get_reference_table_text(17)), std::string::npos);
  EXPECT_NE(row(24).find("Top (1/22)"), std::string::npos);
  press({KEND});
  EXPECT_EQ(help_first_line, 325);
  EXPECT_NE(row(6).find(get_reference_table_text(325)), std::string::npos);
  EXPECT_NE(row(20).find(get_reference_table_text(339)), std::string::npos);
  EXPECT_NE(row(24).find("End (22/22)"), std::string::npos);
  struct step {
    int16_t key;
    int32_t first;
  } steps[] = {{KDOWN, 325}, {KUP, 324}, {KDOWN, 324}, {KHOME, 2}, {KUP, 2}, {KPDOWN, 17},
               {KPUP, 2},    {KEND, 325}, {KPUP, 310}, {KPDOWN, 325}};
  for (const step& s : steps) {
    press({s.key});
    EXPECT_EQ(help_first_line, s.first) << s.key;
  }
}

TEST_F(HelpPage, PageIndicatorWordsAndPages) {
  struct row_case {
    int16_t first, last, position, per_page;
    const char* shown;
  } rows[] = {
      {0, 34, 18, 18, "Top (1/2)"},   {0, 34, 34, 18, "End (2/2)"},    {0, 54, 36, 18, "Page (2/3)"},
      {0, 10, 18, 18, "Top (1/1)"},   {2, 340, 18, 16, "Top (1/22)"},  {2, 340, 341, 16, "End (22/22)"},
      {0, 54, 90, 18, "End (3/3)"},   // the page never passes the total
  };
  const screen_window_rec* rec = find_screen_window(PAGE_HELP);
  for (const row_case& r : rows) {
    set_viewport(rec->x, rec->y, 630, 468);
    draw_help_page_indicator(r.first, r.last, r.position, r.per_page);
    std::string shown = row(24).substr((find_screen_window(PAGE_HELP)->x + 64 * 8) / 8, 14);
    EXPECT_NE(shown.find(r.shown), std::string::npos) << r.shown << " in '" << shown << "'";
    EXPECT_EQ(shown.back(), ')') << r.shown;  // right-aligned in 14 cells
  }
}

TEST_F(HelpPage, CalculatorTabsStepWithPageKeysAndWrap) {
  open_calculator(0);
  EXPECT_EQ(current_calculator, CALC_TRIANGLE);
  press({KPDOWN});
  pass(2);
  EXPECT_EQ(calculator_tabs.current_tab, 4);
  EXPECT_EQ(current_calculator, CALC_CIRCLE_CIRCLE);
  press({KPUP});
  pass(2);
  EXPECT_EQ(calculator_tabs.current_tab, 0);
  EXPECT_EQ(current_calculator, CALC_TRIANGLE);
  // Mended: after the steps only the tab shown keeps the entered mark, so
  // CANCEL stops the calculator.
  press({KCANCEL});
  for (int i = 0; i < calculator_tabs.tab_count; ++i) EXPECT_EQ(calculator_tabs.tabs[i].content_shown, 0) << i;
  const int16_t length = input_line_length;
  press({'7'});
  EXPECT_EQ(input_line_length, length);  // the strip does not feed the calculator
}

TEST_F(HelpPage, TriangleFromKeysShowsItsAngle) {
  reset_calculators(0);  // as the memory clear leaves them: every value empty
  open_calculator(0);
  press({KDOWN, KDOWN, KDOWN, KDOWN});  // the first side field
  for (const char* side : {"3", "4", "5"}) {
    press({int16_t(side[0])});
    press({KWRITE});
    press({KDOWN});
  }
  pass(4);
  EXPECT_EQ(triangle.side[0], 30000);
  EXPECT_EQ(triangle.side[2], 50000);
  EXPECT_EQ(triangle.angle[0], 36870);
  EXPECT_TRUE(shows("36.870"));
}

TEST_F(HelpPage, LanguageChangeRebuildsTheTabTitles) {
  // The 8-bit test language, which shows "T8 n" for text n, beside English.
  temp_dir dir;
  std::filesystem::copy_file(generated("test8.bin"),
                             dir.file(std::string(is_mill ? "M1601" : "L0901") + "DE.BIN"));
  std::memset(flash_image, 0xFF, flash_image_size);
  load_languages_from(dir.path.c_str());
  set_setting(82, 0);
  choose_language();
  ASSERT_NE(language_slots[1], nullptr);
  press({KSET, KHELP});
  EXPECT_STREQ(help_tabs.tabs[0].title, "HELP");
  ASSERT_NE(select_language(1), nullptr);
  EXPECT_EQ(help_page_built, 0);
  press({KSET, KHELP});
  pass(2);
  EXPECT_EQ(help_page_built, 1);
  const std::string expected = "T8 " + std::to_string(text_category_base(TC_HELP_MENU, is_mill));
  EXPECT_EQ(std::string(help_tabs.tabs[0].title), expected);
  select_language(0);
}

TEST_F(HelpPage, HintsByView) {
  struct row_case {
    int32_t view;
    int16_t text;
  } rows[] = {{HELP_VIEW_GCODES, 25}, {HELP_VIEW_FEATURES, 25}, {HELP_VIEW_DRILL_TABLE, 28},
              {HELP_VIEW_INDEX, 26},  {HELP_VIEW_INDEX_TOPIC, 27}};
  for (const row_case& r : rows) {
    help_view = r.view;
    select_help_hint();
    EXPECT_STREQ(help_hint, get_help_menu_text(r.text)) << r.view;
  }
  help_view = HELP_VIEW_NONE;
  select_help_hint();
  EXPECT_STREQ(help_hint, get_help_menu_text(27));  // kept
}

TEST_F(HelpPage, EveryHelpTextThePageReachesHasAText) {
  for (int16_t n : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28})
    EXPECT_GT(std::strlen(get_help_menu_text(n)), 0u) << "help menu " << n;
  for (const auto& entry : help_index_table) EXPECT_GT(std::strlen(get_help_topic_text(entry[0])), 0u) << entry[0];
  for (int16_t n : {HELP_TOPIC_GCODES, HELP_TOPIC_MCODES, HELP_TOPIC_FEATURES, HELP_TOPIC_STARTUP})
    EXPECT_GT(count_help_text_lines(n), 2) << n;
  for (int16_t n = 0; n < drill_table_last_text; ++n) EXPECT_GT(std::strlen(get_reference_table_text(n)), 0u) << n;
  EXPECT_STREQ(get_reference_table_text(drill_table_last_text), "");
}

TEST(HelpTextRoutines, BlanksAndLeadingBlanks) {
  char a[] = "A\x14" "B\x14";
  blank_code_20_chars(a);
  EXPECT_STREQ(a, "A B ");
  char b[] = "   XY ";
  trim_help_leading_blanks(b);
  EXPECT_STREQ(b, "XY ");
  char w[16];
  const char16_t units[] = {0xFFFE, u' ', u' ', u'Q', u' ', 0};
  for (size_t i = 0; i < std::size(units); ++i) set_text_unit(w, i, units[i]);
  trim_help_leading_wide_blanks(w);
  EXPECT_EQ(get_text_unit(w, 1), u'Q');
  EXPECT_EQ(get_text_unit(w, 2), u' ');
  EXPECT_EQ(get_text_unit(w, 3), 0);
}

TEST(HelpCalcBoxes, FillBoxRowsAndBoxWithRows) {
  pages_test::fresh_pages();
  set_viewport(0, 0, 1024, 768);
  set_foreground(0);
  fill_rect_foreground(0, 0, 40, 40);
  EXPECT_EQ(fill_box_rows(10, 10, 20, 12), 11);  // no row between
  EXPECT_EQ(pages_test::px(15, 11), 0);
  set_background(255);
  draw_box_with_rows(10, 10, 20, 12, 0);
  EXPECT_EQ(pages_test::px(15, 11), 255);
}

namespace {

// Value of ".dddd" or "d.ddd" in 0.0001 inch.
int64_t ten_thousandths(const std::string& s) {
  size_t point = s.find('.');
  int64_t whole = point == 0 ? 0 : std::stoll(s.substr(0, point));
  std::string frac = s.substr(point + 1);
  while (frac.size() < 4) frac += '0';
  return whole * 10000 + std::stoll(frac);
}

// The exact size of a drill name in 1/640000 inch (the 64ths and the 0.0001
// steps both divide it): a fraction, "1", or, for numbers and letters, the
// decimal column as it stands.
int64_t exact_size(const std::string& name, const std::string& decimal) {
  size_t slash = name.find('/');
  if (slash != std::string::npos) return 640000 * std::stoll(name.substr(0, slash)) / std::stoll(name.substr(slash + 1));
  if (name == "1" && decimal == "1.000") return 640000;
  return ten_thousandths(decimal) * 64;
}

}  // namespace

TEST(DrillTable, RowsRiseByDiameterInTheirColumns) {
  pages_test::fresh_pages();
  EXPECT_STREQ(get_reference_table_text(0), "   Decimal  Drill            Tap");
  EXPECT_STREQ(get_reference_table_text(1), "   Equiv.   Size       mm    Size");
  int64_t previous = -1;
  int tapped = 0, metric = 0;
  for (int16_t n = drill_table_first_row; n < drill_table_last_text; ++n) {
    const std::string row = get_reference_table_text(n);
    SCOPED_TRACE(std::to_string(n) + ": '" + row + "'");
    ASSERT_GE(row.size(), 27u);
    ASSERT_EQ(row.substr(0, 3), "   ");
    const std::string decimal = row.substr(3, 5);
    ASSERT_EQ(decimal.find(' '), std::string::npos);
    const std::string name_field = row.substr(8, 13);
    const size_t name_at = name_field.find_first_not_of(' ');
    const std::string name = name_at == std::string::npos ? "" : name_field.substr(name_at, name_field.find(' ', name_at) - name_at);
    if (!name.empty()) {
      EXPECT_EQ(8 + name_at, name.size() <= 2 ? 14 - name.size() : 12u);
    }
    const std::string mm = row.substr(21, 6);
    ASSERT_EQ(mm.find('.'), 2u);  // three decimals, right-aligned to column 26
    const int64_t thousandths_mm = std::llround(std::stod(mm) * 1000);
    if (row.size() > 27) {
      EXPECT_EQ(row.substr(27, 2), "  ");
      EXPECT_NE(row[29], ' ');  // taps from column 29
      ++tapped;
    }
    const int64_t inch_units = ten_thousandths(decimal);
    EXPECT_GE(inch_units, previous);
    previous = inch_units;
    if (name.empty()) {
      // A metric drill: the inch column is the millimetres / 25.4.
      ++metric;
      EXPECT_EQ(inch_units, (thousandths_mm * 100 + 127) / 254);
    } else {
      // An inch drill: mm = inch x 25.4, to three decimals (half up).
      const int64_t size = exact_size(name, decimal);  // 1/640000 inch
      EXPECT_EQ(thousandths_mm, (size * 25400 * 2 / 640000 + 1) / 2);
    }
  }
  EXPECT_EQ(tapped, 86);
  EXPECT_GT(metric, 0);
  EXPECT_STREQ(get_reference_table_text(drill_table_last_text), "");
}
