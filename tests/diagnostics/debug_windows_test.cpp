// The debug windows through the screen pass: nothing outside the debug
// display mode, the tab strips without the second board, entering and leaving
// subpages, the flags subpage's command, the empty subpages, the held keys of
// the two windows and the KEY HISTORY subpage.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/address_map.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "executive/key_history.h"
#include "screen/format.h"
#include "screen/window_widget.h"

namespace {

using diag_test::type_input;

struct DebugWindows : ::testing::Test {
  void SetUp() override {
    diag_test::plain_machine();
    reset_debug_windows_words();
    reset_debug_command_words();
    clear_debug_state();
    debug_display_mode = DEBUG_DISPLAY_MODE_ON;
    operating_mode = MODE_JOG;
    current_display = DISPLAY_DEBUG_1;
    switch_page(PAGE_DEBUG_1);
    pass();
  }
  void TearDown() override { debug_display_mode = 0; }
  void pass() { run_screen_pass(); }
  // A key through the page key handler (the first window's key function), then a pass.
  int16_t key(int16_t k) {
    current_key = k;
    const int16_t left = page_key_handler ? page_key_handler(k) : k;
    pass();
    return left;
  }
  bool shows(const std::string& text) { return pages_test::screen_text().find(text) != std::string::npos; }
  // The screen row holding text, or an empty string.
  std::string row_with(const std::string& text) {
    for (int r = 0; r < 54; ++r) {
      std::string s = pages_test::text_row(r);
      if (s.find(text) != std::string::npos) return s;
    }
    return "";
  }
};

TEST_F(DebugWindows, NothingIsDrawnOutsideTheDebugDisplayMode) {
  reset_debug_windows_words();
  debug_display_mode = 0;
  screen_window_rec* pane = find_screen_window(PAGE_DEBUG_1);
  pane->window.created = 0;
  pane->redraw = 255;
  const uint64_t before = pages_test::region_hash(390, 34, 630, 328);
  draw_debug_window(pane);
  EXPECT_EQ(pane->window.created, 0);
  EXPECT_EQ(pages_test::region_hash(390, 34, 630, 328), before);
}

TEST_F(DebugWindows, WithoutSecondBoardVarIsStillTopTabTwo) {
  const std::string strip = row_with("I/O 1");
  EXPECT_NE(strip.find("VAR"), std::string::npos) << strip;
  EXPECT_EQ(strip.find("I/O 2"), std::string::npos) << strip;
  EXPECT_TRUE(shows("DISCRETE I/O 1"));
  key(KRIGHT);  // skips the empty slot of "I/O 2"
  EXPECT_TRUE(shows("DEBUG VARIABLES"));
  key(KWRITE);
  EXPECT_TRUE(shows("DEBUG SYSTEM DATA"));
  EXPECT_EQ(get_debug_window_subpage(), 0);  // the focus is on the nested strip
  key(KRIGHT);
  key(KWRITE);
  EXPECT_EQ(get_debug_window_subpage(), SUBPAGE_FLAGS);
  EXPECT_TRUE(shows("Characters: CB"));
}

TEST_F(DebugWindows, FlagsSubpageSetsAFlagAndShowsItsAddress) {
  key(KRIGHT);
  key(KWRITE);
  key(KRIGHT);
  key(KWRITE);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_FLAGS);
  char label[40];
  format_string(label, "7) debug_flagL7(%08lx):", debug_flag_address(15));
  EXPECT_TRUE(shows(label)) << label;
  type_input("L7 25");
  key(KWRITE);
  EXPECT_EQ(debug_variables.debug_flagL7, 25);
  EXPECT_EQ(input_line_length, 0);
  // (545, 143) of the pane's client area: the L7 row, right of its label.
  const std::string row = row_with("7) debug_flagL7");
  EXPECT_NE(row.find("       25"), std::string::npos) << row;
  // A label's address is what CB/CW/CL take.
  type_input("CL 900010 30");
  key(KWRITE);
  EXPECT_EQ(debug_variables.debug_flagL1, 0x30);
}

TEST_F(DebugWindows, CancelReturnsToTheStripAndClearsTheSubpage) {
  key(KRIGHT);
  key(KWRITE);
  key(KRIGHT);
  key(KWRITE);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_FLAGS);
  EXPECT_EQ(key(KCANCEL), 0);
  EXPECT_EQ(get_debug_window_subpage(), 0);
  EXPECT_TRUE(shows("DEBUG FLAGS"));
  EXPECT_FALSE(shows("Characters: CB"));
}

// The pane's content area between the strips.
uint64_t content_hash() { return pages_test::region_hash(392, 34 + 44, 626, 282); }

TEST_F(DebugWindows, EmptySubpagesDrawNothingOfTheirOwn) {
  key(KRIGHT);
  key(KWRITE);
  const struct { int rights; int16_t subpage; } cases[] = {{3, SUBPAGE_BDM}, {5, SUBPAGE_TASK_INFO}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.rights; ++i) key(KRIGHT);
    key(KWRITE);
    EXPECT_EQ(get_debug_window_subpage(), c.subpage);
    const uint64_t entered = content_hash();
    pass();
    pass();
    EXPECT_EQ(content_hash(), entered) << c.subpage;
    EXPECT_FALSE(shows("SYSTEM TIME:")) << c.subpage;
    key(KCANCEL);
    key(KHOME);
  }
  key(KCANCEL);
  key(KRIGHT);
  EXPECT_TRUE(shows("DATASTORE VARIABLES"));
  key(KWRITE);
  EXPECT_TRUE(shows("DATASTORE NAMES INFORMATION"));
  key(KWRITE);
  EXPECT_EQ(get_debug_window_subpage(), SUBPAGE_DATASTORE_FIRST);
  const uint64_t entered = content_hash();
  pass();
  EXPECT_EQ(content_hash(), entered);
}

TEST_F(DebugWindows, CurrentWindowClearsTheOtherWindowsHeldKey) {
  key(KRIGHT);
  key(KWRITE);
  key(KWRITE);  // DEBUG SYSTEM DATA: a subpage pass
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_SYSTEM_DATA);
  second_debug_window_key = KUP;
  servo_plot_pending_key = KDOWN;
  draw_debug_window(find_screen_window(PAGE_DEBUG_1));
  EXPECT_EQ(second_debug_window_key, 0);
  EXPECT_EQ(servo_plot_pending_key, 0);
  // Not while the other window's page is current.
  switch_page(PAGE_DEBUG_2);
  pass();
  debug_window_key = 0;
  second_debug_window_key = KUP;
  draw_debug_window(find_screen_window(PAGE_DEBUG_1));
  EXPECT_EQ(second_debug_window_key, KUP);
}

TEST_F(DebugWindows, KeyHistoryListsTheRingAndClrEmptiesIt) {
  for (int16_t code : {int16_t('A'), int16_t(KLEFT), int16_t('B')}) record_key_history(code);
  key(KEND);
  EXPECT_TRUE(shows("200 KEY HISTORY"));
  key(KWRITE);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_KEY_HISTORY);
  EXPECT_TRUE(shows("KEY HISTORY PAGE 1:"));
  EXPECT_TRUE(shows("(1: 'B')"));
  EXPECT_TRUE(shows("(2: KLEFT)"));
  EXPECT_TRUE(shows("(3: 'A')"));
  type_input("CLR");
  key(KWRITE);
  EXPECT_EQ(key_history_write_index(), 0);
  EXPECT_FALSE(shows("(1: 'B')"));
  EXPECT_FALSE(shows("(3: 'A')"));
  EXPECT_EQ(input_line_length, 0);
}

}  // namespace
