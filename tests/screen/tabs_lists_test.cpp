// Tabbed lists: the overlap and placement of tabs, title cuts, the title
// offset, moves along a strip with gaps, the state machine with a nested
// strip, the globals that record the tabs, the scroll bar, the underline and
// a golden snapshot of a tab list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "pages_support.h"
#include "screen/dual_text.h"
#include "screen/tab_lists.h"

namespace {

std::vector<std::string> events;
void content_a(int16_t full) { events.push_back(full ? "A full" : "A update"); }
void content_n0(int16_t full) { events.push_back(full ? "N0 full" : "N0 update"); }
void content_n1(int16_t full) { events.push_back(full ? "N1 full" : "N1 update"); }
void focus_a() { events.push_back("focus A"); }
tab_list_rec* nested_of_b = nullptr;
// Tab B's focus draws its nested strip again, as owners do: focusing clears the content area.
void focus_b() {
  events.push_back("focus B");
  if (nested_of_b) draw_tab_strip(nested_of_b);
}
void focus_n0() { events.push_back("focus N0"); }
void focus_n1() { events.push_back("focus N1"); }

class Tabs : public ::testing::Test {
 protected:
  tab_list_rec tabs{};
  tab_list_rec nested{};
  void SetUp() override {
    pages_test::fresh_pages();
    events.clear();
    nested_of_b = nullptr;
    tabs = {};
    nested = {};
    set_foreground(0);
    set_background(255);
  }
  // Top strip "ALPHA", "BETA" (nested "ONE", "TWO" along the bottom inside
  // it), content rectangle 100,100 - 700,400.
  void build_nested() {
    const char* top[15] = {"ALPHA", "BETA"};
    const char* sub[15] = {"ONE", "TWO"};
    create_tab_list(&tabs, top, 1, 100, 100, 700, 400);
    create_tab_list(&nested, sub, -1, 110, 130, 690, 376);
    nested_of_b = &nested;
    tabs.tabs[0].content = content_a;
    tabs.tabs[0].focus = focus_a;
    tabs.tabs[1].focus = focus_b;
    tabs.tabs[1].nested = &nested;
    nested.tabs[0].content = content_n0;
    nested.tabs[1].content = content_n1;
    nested.tabs[0].focus = focus_n0;
    nested.tabs[1].focus = focus_n1;
  }
};

const char* const ten_cells[15] = {"TENCELLS01", "TENCELLS02", "TENCELLS03"};

}  // namespace

TEST_F(Tabs, OverlapAndPlacement) {
  ASSERT_EQ(language_cell_width, 8);
  create_tab_list(&tabs, ten_cells, 1, 0, 100, 400, 300);
  EXPECT_EQ(compute_tab_overlap(0, 400, ten_cells), 0);
  const int16_t wide[][2] = {{0, 96}, {96, 192}, {192, 288}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs.tabs[i].line_x0, wide[i][0]);
    EXPECT_EQ(tabs.tabs[i].line_x1, wide[i][1]);
    EXPECT_EQ(tabs.tabs[i].line_y0, 100 - 21);
  }
  EXPECT_EQ(tabs.tab_count, 3);
  // 200 pixels: v = (36 - 25) / 2 = 5.5, overlap 48.
  EXPECT_EQ(compute_tab_overlap(0, 200, ten_cells), 48);
  create_tab_list(&tabs, ten_cells, 1, 0, 100, 200, 300);
  const int16_t narrow[][2] = {{0, 96}, {48, 144}, {96, 192}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs.tabs[i].line_x0, narrow[i][0]);
    EXPECT_EQ(tabs.tabs[i].line_x1, narrow[i][1]);
  }
  // Side -1: the tabs stand below the rectangle.
  create_tab_list(&tabs, ten_cells, -1, 0, 100, 400, 300);
  EXPECT_EQ(tabs.tabs[0].line_y0, 300 + 21);
  EXPECT_EQ(tabs.tabs[0].shape[0][1], 321 - 17);
}

TEST_F(Tabs, FittedTabsHoldTheirTitlesSideBySide) {
  // Titles (three of ten cells, the second with blanks around it), the
  // strip's right edge, and each tab's expected x range after fitting.
  const char* const padded[15] = {"TENCELLS01", "  TENCELLS02  ", "TENCELLS03"};
  struct {
    const char* const* titles;
    int16_t x1;
    int16_t ranges[3][2];
  } const cases[] = {
      {ten_cells, 400, {{0, 96}, {96, 192}, {192, 288}}},   // room enough: the usual 16 pixels each
      {ten_cells, 264, {{0, 88}, {88, 176}, {176, 264}}},   // 24 pixels left: 8 each, none overlapping
      {padded, 264, {{0, 88}, {88, 176}, {176, 264}}},      // the blanks around a title take no room
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    create_tab_list(&tabs, cases[c].titles, 1, 0, 100, cases[c].x1, 300);
    fit_tab_titles(&tabs);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tabs.tabs[i].line_x0, cases[c].ranges[i][0]) << c << " " << i;
      EXPECT_EQ(tabs.tabs[i].line_x1, cases[c].ranges[i][1]) << c << " " << i;
      EXPECT_STREQ(tabs.tabs[i].title, ten_cells[i]) << c << " " << i;
    }
  }
  // Too narrow for the titles side by side (less than two pixels a tab):
  // the overlapping layout create_tab_list gave stays.
  create_tab_list(&tabs, ten_cells, 1, 0, 100, 245, 300);
  int16_t built[3][2];
  for (int i = 0; i < 3; ++i) built[i][0] = tabs.tabs[i].line_x0, built[i][1] = tabs.tabs[i].line_x1;
  fit_tab_titles(&tabs);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs.tabs[i].line_x0, built[i][0]) << i;
    EXPECT_EQ(tabs.tabs[i].line_x1, built[i][1]) << i;
  }
}

TEST_F(Tabs, TitlesAreCutToTheirBuffer) {
  std::string sixty(60, 'W');
  const char* titles[15] = {sixty.c_str()};
  create_tab_list(&tabs, titles, 1, 0, 100, 900, 300);
  EXPECT_EQ(std::string(tabs.tabs[0].title), std::string(50, 'W'));
  EXPECT_EQ(tabs.tabs[0].width, 50 * language_cell_width + 16);
  // Mended: a 16-bit title is cut to the 24 characters its buffer holds.
  char wide[2 * 40 + 4];
  set_text_unit(wide, 0, wide_text_mark);
  for (int i = 1; i <= 40; ++i) set_text_unit(wide, size_t(i), u'Q');
  set_text_unit(wide, 41, 0);
  titles[0] = wide;
  create_tab_list(&tabs, titles, 1, 0, 100, 900, 300);
  EXPECT_EQ(get_wide_text_length(tabs.tabs[0].title), 24);
  EXPECT_EQ(get_text_unit(tabs.tabs[0].title, 25), 0);
}

TEST_F(Tabs, TitleOffsetAndMovesAcrossGaps) {
  const char* titles[15] = {"FIVE5", nullptr, "OTHER"};
  create_tab_list(&tabs, titles, 1, 0, 100, 600, 300);
  EXPECT_EQ(tabs.tab_count, 3);
  tabs.tabs[0].width = 56;  // a 5-cell title in a 56-pixel tab starts 8 pixels in
  clear_screen_text_map();
  draw_tab_title(&tabs.tabs[0], 0);
  EXPECT_EQ(screen_text_map[(100 - 21 + 5) / 14][(0 + 8) / 8], 'F');
  handle_tab_list_key(&tabs, 0);  // enters the strip
  EXPECT_EQ(tabs.state, TAB_STATE_STRIP);
  handle_tab_list_key(&tabs, KRIGHT);
  EXPECT_EQ(tabs.current_tab, 2);
  handle_tab_list_key(&tabs, KRIGHT);  // at the end: no wrap
  EXPECT_EQ(tabs.current_tab, 2);
  handle_tab_list_key(&tabs, KLEFT);
  EXPECT_EQ(tabs.current_tab, 0);
  EXPECT_EQ(tab_list_last_tab, 2);
  EXPECT_EQ(tab_list_last_sub_tab, -1);
  handle_tab_list_key(&tabs, KEND);
  EXPECT_EQ(tabs.current_tab, 2);
  handle_tab_list_key(&tabs, KHOME);
  EXPECT_EQ(tabs.current_tab, 0);
}

TEST_F(Tabs, StateMachineWithANestedStrip) {
  build_nested();
  handle_tab_list_key(&tabs, 0);
  EXPECT_EQ(tabs.state, TAB_STATE_STRIP);
  EXPECT_EQ(events, std::vector<std::string>{"focus A"});
  // KWRITE on a tab without a nested list enters its content.
  handle_tab_list_key(&tabs, KWRITE);
  EXPECT_EQ(tabs.state, TAB_STATE_CONTENT);
  events.clear();
  handle_tab_list_key(&tabs, 0);
  handle_tab_list_key(&tabs, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"A full", "A update"}));
  EXPECT_EQ(tabs.tabs[0].content_shown, -1);
  handle_tab_list_key(&tabs, KCANCEL);
  EXPECT_EQ(tabs.state, TAB_STATE_STRIP);
  EXPECT_EQ(tabs.tabs[0].content_shown, 0);
  EXPECT_EQ(tab_list_last_sub_tab, -1);

  // Tab 1 carries the nested strip.
  handle_tab_list_key(&tabs, KRIGHT);
  events.clear();
  handle_tab_list_key(&tabs, KWRITE);
  EXPECT_EQ(tabs.state, TAB_STATE_NESTED);
  EXPECT_EQ(events, std::vector<std::string>{"focus N0"});
  EXPECT_EQ(tab_list_last_tab, 1);
  EXPECT_EQ(tab_list_last_sub_tab, 0);
  handle_tab_list_key(&tabs, KRIGHT);
  EXPECT_EQ(nested.current_tab, 1);
  handle_tab_list_key(&tabs, KWRITE);
  EXPECT_EQ(tabs.state, TAB_STATE_CONTENT);
  EXPECT_EQ(tab_list_last_sub_tab, 1);
  events.clear();
  handle_tab_list_key(&tabs, 0);
  EXPECT_EQ(events, std::vector<std::string>{"N1 full"});
  EXPECT_EQ(nested.tabs[1].content_shown, -1);
  // KCANCEL in a nested tab's content: back to the nested strip, the tab
  // raised again with its focus, the top tab's content asked in full.
  events.clear();
  handle_tab_list_key(&tabs, KCANCEL);
  EXPECT_EQ(tabs.state, TAB_STATE_NESTED);
  EXPECT_EQ(events, std::vector<std::string>{"focus N1"});
  EXPECT_EQ(nested.tabs[1].content_shown, 0);
  EXPECT_EQ(tabs.tabs[1].content_request, -1);
  EXPECT_EQ(tab_list_last_sub_tab, 1);
  // KCANCEL on the nested strip: back to the top strip.
  events.clear();
  handle_tab_list_key(&tabs, KCANCEL);
  EXPECT_EQ(tabs.state, TAB_STATE_STRIP);
  EXPECT_EQ(events, std::vector<std::string>{"focus B"});
  EXPECT_EQ(tab_list_last_sub_tab, -1);
  // KCANCEL on the top strip is left to the owner.
  handle_tab_list_key(&tabs, KCANCEL);
  EXPECT_EQ(tabs.state, TAB_STATE_STRIP);
}

TEST_F(Tabs, SelectPageEntersTheContent) {
  build_nested();
  select_tab_list_page(&tabs, 1, 1, -1);
  EXPECT_EQ(tabs.state, TAB_STATE_CONTENT);
  EXPECT_EQ(tabs.current_tab, 1);
  EXPECT_EQ(nested.current_tab, 1);
  select_tab_list_page(&tabs, 5, 0, -1);  // outside: nothing
  EXPECT_EQ(tabs.current_tab, 1);
  select_tab_list_page(&tabs, 1, 9, 0);  // sub-tab outside: the nested list stays
  EXPECT_EQ(nested.current_tab, 1);
}

TEST_F(Tabs, EmptyListIgnoresKeysAndDrawsNothing) {
  const char* none[15] = {};
  create_tab_list(&tabs, none, 1, 100, 100, 300, 300);
  uint64_t before = pages_test::region_hash(0, 0, 1024, 768);
  handle_tab_list_key(&tabs, KRIGHT);
  draw_tab_list(&tabs);
  EXPECT_EQ(tabs.state, TAB_STATE_NOT_ENTERED);
  EXPECT_EQ(pages_test::region_hash(0, 0, 1024, 768), before);
}

TEST_F(Tabs, ScrollBarThumb) {
  const char* titles[15] = {"A"};
  create_tab_list(&tabs, titles, 1, 100, 100, 500, 400);
  tabs.outline_colour = 0;
  tabs.track_colour = 200;
  const int r = 500 - 1;
  draw_tab_list_scroll_bar(&tabs, 0, 0, -1, 100, 10, 0);
  // Span 101..399; the thumb from 109 to 138.
  EXPECT_EQ(pages_test::px(r - 6, 109), 0);
  EXPECT_EQ(pages_test::px(r - 6, 138), 0);
  EXPECT_EQ(pages_test::px(r - 6, 139), 200);
  EXPECT_EQ(pages_test::px(r - 6, 107), 200);
  fill_screen_rect(480, 90, 30, 320, 255);
  draw_tab_list_scroll_bar(&tabs, 0, 0, -1, 100, 10, 100);
  EXPECT_EQ(pages_test::px(r - 6, 361), 0);
  EXPECT_EQ(pages_test::px(r - 6, 390), 0);
  EXPECT_EQ(pages_test::px(r - 6, 360), 200);
  // Nothing while everything fits, nor with no rows per page.
  fill_screen_rect(480, 90, 30, 320, 255);
  uint64_t before = pages_test::region_hash(480, 90, 30, 320);
  draw_tab_list_scroll_bar(&tabs, 0, 0, -1, 10, 10, 0);
  draw_tab_list_scroll_bar(&tabs, 0, 0, -1, 100, 0, 0);
  EXPECT_EQ(pages_test::region_hash(480, 90, 30, 320), before);
}

TEST_F(Tabs, UnderlineClearsTheBandInWhite) {
  const char* titles[15] = {"A"};
  create_tab_list(&tabs, titles, 1, 100, 100, 500, 300);
  fill_screen_rect(100, 301, 401, 21, 0x11);
  uint8_t setting_background = uint8_t(get_setting(SETTING_BACKGROUND_COLOR));
  set_background(setting_background);
  draw_tab_underline(&tabs);
  EXPECT_EQ(pages_test::px(200, 310), 255);
  EXPECT_EQ(get_screen_metric(13), setting_background);
  EXPECT_EQ(pages_test::px(200, 300), 0);
  EXPECT_EQ(pages_test::px(200, 299), 0);
}

TEST_F(Tabs, GoldenTabList) {
  build_nested();
  set_colour(0x07);
  handle_tab_list_key(&tabs, 0);
  handle_tab_list_key(&tabs, KRIGHT);
  handle_tab_list_key(&tabs, KWRITE);
  pages_test::save_region("tab_list", 90, 70, 620, 340);
  // The current top tab is raised: its base is open into the rectangle.
  const tab_entry_rec& beta = tabs.tabs[1];
  EXPECT_EQ(pages_test::px(beta.line_x0 + beta.width / 2, 100), 255);
  // The lowered first tab keeps its base line.
  const tab_entry_rec& alpha = tabs.tabs[0];
  EXPECT_EQ(pages_test::px(alpha.line_x0 + 20, 100), 0);
  EXPECT_EQ(pages_test::region_hash(90, 70, 620, 340), 6363248546577929026ull) << "golden hash of the tab list";
}
