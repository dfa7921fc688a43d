// Popup menus (stack limit, cursor keys with wrap and notify, WRITE, CANCEL
// and RESET, titles and heights, the ".." picture), the progress bar and the
// servo plot page's keys, with a golden snapshot of a popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "executive/key_codes.h"
#include "pages_support.h"
#include "screen/popups.h"

namespace {

// Counts how often the popup code calls a fill operation, so a test can tell a refill from a plain
// redraw or a refused open; SetUp puts it back to 0.
int fill_calls;
// Records each notify call as the selected slot and a code, in call order, so one comparison
// checks both the moves and their sequence.
std::vector<std::pair<int, int>> notes;
int16_t select_answer;
int items_in_fill = 5;
const char* fill_title = "MENU";

void note(int16_t selected, int16_t code) { notes.push_back({selected, code}); }

// Fills through the variables above so that a test can change the title or item count before
// opening. It sets no item ids and installs the notify operation on each fill. With more than six
// items the texts repeat.
void fill_menu(popup_items_rec* a) {
  ++fill_calls;
  static const char* const texts[] = {"FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH", "SIXTH"};
  a->title = fill_title;
  a->count = uint8_t(items_in_fill);
  for (int i = 0; i < items_in_fill; ++i) a->items[i].text = texts[i % 6];
  a->x = 100;
  a->y = 100;
  a->width = 200;
  set_popup_notify(note);
}

// Items 0, 2 and 3 with texts, item 1 empty.
void fill_gap(popup_items_rec* a) {
  a->title = "GAP";
  a->count = 4;
  a->items[0].text = "ZERO";
  a->items[2].text = "TWO";
  a->items[3].text = "THREE";
  a->x = 300;
  a->y = 300;
  a->width = 200;
  set_popup_notify(note);
}

// Select operation whose result a test can change between two key presses while the same popup
// stays open.
int16_t answer(int16_t) { return select_answer; }

class Popups : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_test::fresh_pages();
    fill_calls = 0;
    notes.clear();
    select_answer = 0;
    items_in_fill = 5;
    fill_title = "MENU";
  }
  // The popup stack is global. A popup left open would shift the next test's first popup away from
  // popup_stack[1].
  void TearDown() override { close_all_popups(0); }
};

}  // namespace

TEST_F(Popups, StackHoldsAtMostSeven) {
  for (int i = 0; i < 7; ++i) open_popup(fill_menu, nullptr, 0, 0);
  EXPECT_EQ(get_popup_depth(), 7);
  EXPECT_EQ(fill_calls, 7);
  // The eighth open is refused before its fill operation runs, so both the depth and the fill
  // count stay at 7.
  open_popup(fill_menu, nullptr, -1, 0);
  EXPECT_EQ(get_popup_depth(), 7);
  EXPECT_EQ(fill_calls, 7);
  close_all_popups(0);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(handle_popup_key(KUP), KUP);  // no popup: the key comes back
  close_popup(-1, -1);                    // and closing does nothing
  EXPECT_EQ(get_popup_depth(), 0);
}

TEST_F(Popups, CursorKeysWrapAndNotify) {
  open_popup(fill_menu, nullptr, -1, 0);
  EXPECT_EQ(handle_popup_key(KUP), 0);
  EXPECT_EQ(popup_stack[1].selected, 4);
  EXPECT_EQ(handle_popup_key(KDOWN), 0);
  EXPECT_EQ(popup_stack[1].selected, 0);
  EXPECT_EQ(handle_popup_key(KDOWN), 0);
  EXPECT_EQ(handle_popup_key(KUP), 0);
  // Codes 0 and 1 are plain steps up and down, 2 and 3 the wraps. KUP from item 0 wraps to 4 (code
  // 3), KDOWN wraps back to 0 (2), the next KDOWN goes to 1 (1) and KUP returns to 0 (0).
  const std::vector<std::pair<int, int>> expected = {{4, 3}, {0, 2}, {1, 1}, {0, 0}};
  EXPECT_EQ(notes, expected);
  EXPECT_EQ(handle_popup_key('A'), 'A');
}

TEST_F(Popups, EmptySlotsTakeNoRowAndAreSkipped) {
  open_popup(fill_gap, nullptr, -1, 0);
  handle_popup_key(KDOWN);
  // The selection counts slots, not visible rows: one step down from slot 0 passes the empty slot
  // 1 and gives 2.
  EXPECT_EQ(popup_stack[1].selected, 2);
  handle_popup_key(KUP);
  EXPECT_EQ(popup_stack[1].selected, 0);
  // Three rows: 3 x 14 + 24 pixels high.
  EXPECT_EQ(popup_stack[1].area.window.y1 - popup_stack[1].area.window.y0 + 1, 3 * 14 + 24);
}

TEST_F(Popups, WriteCancelAndReset) {
  open_popup(fill_menu, nullptr, -1, 0);
  handle_popup_key(KDOWN);
  handle_popup_key(KDOWN);
  EXPECT_EQ(handle_popup_key(KWRITE), 2);  // no select operation: the item's id
  EXPECT_EQ(get_popup_depth(), 0);

  open_popup(fill_menu, answer, -1, 0);
  select_answer = 5;
  // Neither answer closes the popup. With 5 the caller gets KWRITE back; with -1 the key is used
  // up and 0 comes back.
  EXPECT_EQ(handle_popup_key(KWRITE), KWRITE);
  select_answer = -1;
  EXPECT_EQ(handle_popup_key(KWRITE), 0);
  EXPECT_EQ(get_popup_depth(), 1);

  open_popup(fill_menu, nullptr, -1, -1);
  // Reset after both opens, so that only the refill caused by KCANCEL is counted. The second
  // KCANCEL leaves no popup to fill, and the count stays at 1.
  fill_calls = 0;
  EXPECT_EQ(handle_popup_key(KCANCEL), 0);  // closes the top one, fills the other again
  EXPECT_EQ(get_popup_depth(), 1);
  EXPECT_EQ(fill_calls, 1);
  EXPECT_EQ(handle_popup_key(KCANCEL), 0);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(fill_calls, 1);

  open_popup(fill_menu, nullptr, -1, 0);
  open_popup(fill_menu, nullptr, -1, 0);
  // Unlike KCANCEL, which closes one level and is used up, KRESET closes the whole stack and is
  // passed on to the caller.
  EXPECT_EQ(handle_popup_key(KRESET), KRESET);
  EXPECT_EQ(get_popup_depth(), 0);
}

TEST_F(Popups, TitleAndHeight) {
  fill_title = "MENU";
  open_popup(fill_menu, nullptr, -1, 0);
  const window_rec& w = popup_stack[1].area.window;
  // The popup code adds the CANCEL hint to the caller's title; without a title, as below, the hint
  // is left out too.
  EXPECT_STREQ(w.title, "MENU       CANCEL - Exit");
  // Both window edges are inclusive, hence the + 1: five rows give 5 x 14 + 24 = 94 pixels.
  EXPECT_EQ(w.y1 - w.y0 + 1, 5 * 14 + 24);
  close_all_popups(0);
  fill_title = nullptr;
  open_popup(
      [](popup_items_rec* a) {
        fill_menu(a);
        a->title = nullptr;
        a->help_area = -1;
      },
      nullptr, -1, 0);
  EXPECT_STREQ(popup_stack[1].area.window.title, "");
  // The help area adds 64 pixels to the 94 that the same five rows take without it.
  EXPECT_EQ(popup_stack[1].area.window.y1 - popup_stack[1].area.window.y0 + 1, 158);
}

TEST_F(Popups, GoldenPopupWithHelpAndParentFolderRow) {
  open_popup(
      [](popup_items_rec* a) {
        a->title = "FILES";
        a->count = 4;
        a->items[0] = {"..", "Back to the folder above", 0};
        a->items[1] = {"PROGRAM1.NC", "A program on the drive", 1};
        a->items[2] = {"PROGRAM2.NC", "Another program", 2};
        a->items[3] = {"SUBFOLDER", nullptr, 3};
        a->x = 200;
        a->y = 150;
        a->width = 320;
        a->help_area = -1;
        a->help_rows = 3;
        a->initial_selection = 1;
      },
      nullptr, -1, 0);
  // The region starts 10 pixels left of and above the popup, so the hash below also notices
  // drawing outside its frame on those sides.
  pages_test::save_region("popup", 190, 140, 340, 160);
  const window_rec& w = popup_stack[1].area.window;
  // Frame and title band in the frame colour 128.
  EXPECT_EQ(pages_test::px(w.x0 + 10, w.y0), 128);
  EXPECT_EQ(pages_test::px(w.x0 + 4, w.y0 + 8), 128);
  // The selected row (the second) on yellow, framed by a box in the frame colour.
  EXPECT_EQ(pages_test::px(w.client_x0 + 8, w.client_y0 + 14), 128);
  EXPECT_EQ(pages_test::px(w.client_x0 + 200, w.client_y0 + 14 + 12), 63);
  // Other rows on white.
  EXPECT_EQ(pages_test::px(w.client_x0 + 200, w.client_y0 + 28 + 12), 255);
  EXPECT_EQ(pages_test::region_hash(190, 140, 340, 160), 7903734291228625145ull) << "golden hash of the popup";
}

TEST_F(Popups, ProgressBarErasesColumnsGoingBack) {
  progress_bar_rec bar{};
  // With a total of 100 here, a value equals its column: 60 paints up to x = 100 + 60.
  init_progress_bar(&bar, 100, 400, 100, "READING", 0x07, 100);
  draw_progress_bar(1, &bar, 0);
  draw_progress_bar(2, &bar, 60);
  EXPECT_EQ(pages_test::px(100 + 60, 405), 0);
  draw_progress_bar(2, &bar, 30);
  // Going back relies on the remembered last column: from 60 to 30, columns 31 to 60 must turn
  // white while 0 to 30 stay painted.
  EXPECT_EQ(progress_last_column, 30);
  for (int i = 31; i <= 60; ++i) EXPECT_EQ(pages_test::px(100 + i, 405), 255) << i;
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(pages_test::px(100 + i, 405), 0) << i;
  draw_progress_bar(2, &bar, 100);  // complete: the window is erased
  EXPECT_EQ(pages_test::px(100 + 10, 405), 255);
  EXPECT_EQ(pages_test::px(100, 400), 255);
  bar.total = 0;  // mended: no division by zero, the bar is erased
  draw_progress_bar(1, &bar, 0);
  EXPECT_EQ(progress_window.shown, 0);
}

TEST_F(Popups, ServoPlotPageKeys) {
  EXPECT_EQ(servo_plot_page_key(KHOME), KHOME);
  EXPECT_EQ(servo_plot_page_key(KEND), KEND);
  // The handler only stores the key; the plot state changes in the screen pass. KPDOWN takes it
  // from 1 to 2 and clears the stored key, then KUP takes it back to 1.
  EXPECT_EQ(servo_plot_page_key(KPDOWN), 0);
  EXPECT_EQ(servo_plot_pending_key, KPDOWN);
  // The next screen pass with page 65 current applies it.
  servo_plot_state = 1;
  operating_mode = MODE_MEM;
  current_display = DISPLAY_DEBUG_2;
  switch_page(65);
  run_screen_pass();
  EXPECT_EQ(servo_plot_state, 2);
  EXPECT_EQ(servo_plot_pending_key, 0);
  servo_plot_page_key(KUP);
  run_screen_pass();
  EXPECT_EQ(servo_plot_state, 1);
}
