// The screen pass: start-up pass, mode and display changes that clear and
// redraw their own areas, sub-display changes, page changes with the
// kept page, the pocket tool table hidden for small tool changers, the page
// operations and the debug display mode's list of drawn pages.
#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/online_monitor.h"
#include "executive/machine_parameters.h"
#include "pages_support.h"

namespace {

struct draw_call {
  int record;
  int redraw;
  int drawn;
};
std::vector<draw_call> calls;

void record_draw(screen_window_rec* rec) {
  calls.push_back({int(rec - screen_window_table), rec->redraw, rec->drawn});
}
int16_t keep_key(int16_t key) { return key; }
int16_t other_key(int16_t key) { return int16_t(key + 1); }

class ScreenPass : public ::testing::Test {
 protected:
  window_desc_rec saved[window_desc_count];
  void SetUp() override {
    pages_test::fresh_pages();
    std::memcpy(saved, window_desc_table, sizeof saved);
    for (auto& d : window_desc_table) d.draw = record_draw;
    calls.clear();
    debug_display_mode = 0;
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 5);
  }
  void TearDown() override {
    std::memcpy(window_desc_table, saved, sizeof saved);
    debug_display_mode = 0;
  }
  void pass(int32_t mode, int16_t display, int16_t sub = 0) {
    operating_mode = mode;
    current_display = display;
    current_sub_display = sub;
    calls.clear();
    run_screen_pass();
  }
  // Records visible by the masks, in table order.
  static std::vector<int> visible(int32_t mode, int16_t display, int16_t sub) {
    std::vector<int> out;
    for (int i = 0; i < screen_window_count; ++i) {
      const screen_window_rec& r = screen_window_table[i];
      auto has = [](uint32_t m, int v) { return (m >> (uint32_t(v) % 32)) & 1; };
      if (has(r.mode_mask, mode) && has(r.display_mask, display) && has(r.sub_display_mask, sub)) out.push_back(i);
    }
    return out;
  }
  static std::vector<int> drawn_records() {
    std::vector<int> out;
    for (auto& c : calls) out.push_back(c.record);
    return out;
  }
  static void paint(int x, int y, int w, int h, uint8_t colour) { fill_screen_rect(int16_t(x), int16_t(y), int16_t(w), int16_t(h), colour); }
};

}  // namespace

TEST_F(ScreenPass, FirstPassRunsTheInitHooksAndDrawsEverythingInFull) {
  pass(MODE_MEM, -1);  // the display at start-up
  EXPECT_EQ(message_window, &screen_window_table[status_bar_record]);
  EXPECT_EQ(screen_window_table[status_bar_record].window.created, -1);
  EXPECT_STREQ(screen_window_table[status_bar_record].window.title, "MESSAGES");
  EXPECT_EQ(screen_window_table[title_bar_record].window.created, -1);
  EXPECT_EQ(screen_pass_started, -1);
  // Display -1 tests bit 31; the key's display part is 0.
  EXPECT_EQ(screen_pass_key, uint32_t(1 << 8));
  EXPECT_EQ(drawn_records(), visible(MODE_MEM, -1, 0));
  for (auto& c : calls) EXPECT_EQ(c.redraw, 255) << "record " << c.record;
  for (int i : visible(MODE_MEM, -1, 0)) {
    EXPECT_EQ(screen_window_table[i].drawn, 255);
    EXPECT_EQ(screen_window_table[i].redraw, 0);
  }
  // The status bar and the title bar were framed by the pass itself: the
  // status bar's outer ring has its top edge at y 698 from x 4 + 7.
  EXPECT_EQ(pages_test::px(4 + 7, 698), 0);
  EXPECT_EQ(pages_test::px(4 + 7, 4), 0);
}

// A full redraw after the screen was cleared (the sleep screen's wake, which
// an E-STOP brings) frames the title bar again, as it does the status bar.
TEST_F(ScreenPass, AFullRedrawFramesTheTitleBarAgain) {
  window_desc_table[32].draw = saved[32].draw;  // the title bar's own drawing
  pass(MODE_MEM, DISPLAY_PROGRAM);
  ASSERT_EQ(pages_test::px(4 + 7, 4), 0);
  const uint64_t framed = pages_test::region_hash(4, 4, 1016, 26);
  paint(0, 0, 1024, 768, 255);
  mark_page_for_redraw(-1);
  pass(MODE_MEM, DISPLAY_PROGRAM);
  EXPECT_EQ(pages_test::px(4 + 7, 4), 0);
  EXPECT_EQ(pages_test::region_hash(4, 4, 1016, 26), framed);
}

TEST_F(ScreenPass, WithoutChangesOnlyTheDrawCallsRemainAndNothingIsRedrawn) {
  pass(MODE_MEM, -1);
  pass(MODE_MEM, -1);
  EXPECT_EQ(drawn_records(), visible(MODE_MEM, -1, 0));
  for (auto& c : calls) {
    EXPECT_EQ(c.redraw, 0) << "record " << c.record;
    EXPECT_EQ(c.drawn, 255) << "record " << c.record;
  }
}

TEST_F(ScreenPass, DisplayChangeClearsWindowsThatLeftAndRedrawsAllVisibleWindows) {
  pass(MODE_MEM, DISPLAY_ALARMS);
  ASSERT_EQ(calls.size(), visible(MODE_MEM, DISPLAY_ALARMS, 0).size());
  // Record 48 (TIMERS & COUNTERS, 804, 506, 216 x 188) is visible with ALARMS
  // but not with GRAPHICS; record 55 (positions pane, 390, 506) with both.
  paint(700, 500, 324, 200, 0x11);
  paint(390, 506, 10, 10, 0x11);
  pass(MODE_MEM, DISPLAY_GRAPHICS);
  EXPECT_EQ(pages_test::px(804, 506), 255);
  EXPECT_EQ(pages_test::px(1019, 693), 255);
  EXPECT_EQ(pages_test::px(803, 506), 0x11);   // outside the cleared window
  EXPECT_EQ(pages_test::px(804, 694), 0x11);
  EXPECT_EQ(pages_test::px(391, 507), 0x11);   // a window that stays in view is not cleared
  EXPECT_EQ(drawn_records(), visible(MODE_MEM, DISPLAY_GRAPHICS, 0));
  for (auto& c : calls) EXPECT_EQ(c.redraw, 255) << "record " << c.record;
}

TEST_F(ScreenPass, ModeChangeAloneIsAChangeToo) {
  pass(MODE_MEM, DISPLAY_PROGRAM);
  pass(MODE_MDI, DISPLAY_PROGRAM);
  EXPECT_EQ(drawn_records(), visible(MODE_MDI, DISPLAY_PROGRAM, 0));
  for (auto& c : calls) EXPECT_EQ(c.redraw, 255);
  EXPECT_EQ(screen_pass_key, uint32_t((2 << 8) | 1));
}

TEST_F(ScreenPass, SubDisplayChangeClearsTheRightHandPageArea) {
  pass(MODE_MEM, DISPLAY_COMMANDS, 0);
  paint(380, 20, 644, 500, 0x11);
  pass(MODE_MEM, DISPLAY_COMMANDS, 1);
  EXPECT_EQ(pages_test::px(389, 32), 255);
  EXPECT_EQ(pages_test::px(1022, 503), 255);
  EXPECT_EQ(pages_test::px(388, 32), 0x11);
  EXPECT_EQ(pages_test::px(389, 31), 0x11);
  EXPECT_EQ(pages_test::px(1023, 503), 0x11);
  EXPECT_EQ(pages_test::px(389, 504), 0x11);
  EXPECT_EQ(drawn_records(), visible(MODE_MEM, DISPLAY_COMMANDS, 1));
  for (auto& c : calls) EXPECT_EQ(c.redraw, 255);
}

TEST_F(ScreenPass, PageChangeRedrawsTheOldAndTheNewPage) {
  pass(MODE_MEM, DISPLAY_PROGRAM);
  pass(MODE_MEM, DISPLAY_PROGRAM);
  switch_page(33);  // program view, record 41
  EXPECT_EQ(get_page_change(), 33 - 20);
  pass(MODE_MEM, DISPLAY_PROGRAM);
  EXPECT_EQ(get_page_change(), 0);
  for (auto& c : calls) {
    int16_t id = screen_window_table[c.record].page_id;
    EXPECT_EQ(c.redraw, id == 33 || id == 20 ? 255 : 0) << "record " << c.record;
  }
  switch_page(40);  // positions pane, record 55
  pass(MODE_MEM, DISPLAY_PROGRAM);
  for (auto& c : calls) {
    int16_t id = screen_window_table[c.record].page_id;
    EXPECT_EQ(c.redraw, id == 33 || id == 40 ? 255 : 0) << "record " << c.record;
  }
}

TEST_F(ScreenPass, KeptPageIsNotRedrawnWhenLeft) {
  // Page 31 is placed by records 10, 11 and 12; in MDI with the PROGRAM
  // display record 12 shows it. Marking by id reaches only record 10.
  pass(MODE_MDI, DISPLAY_PROGRAM);
  switch_page(31);
  pass(MODE_MDI, DISPLAY_PROGRAM);
  set_kept_page(31);
  switch_page(33);
  pass(MODE_MDI, DISPLAY_PROGRAM);
  for (auto& c : calls) {
    if (c.record == 12) {
      EXPECT_EQ(c.redraw, 0);
    }
  }
  set_kept_page(0);
  switch_page(31);
  pass(MODE_MDI, DISPLAY_PROGRAM);
  switch_page(33);
  pass(MODE_MDI, DISPLAY_PROGRAM);
  for (auto& c : calls) {
    if (c.record == 12) {
      EXPECT_EQ(c.redraw, 255);
    }
  }
}

TEST_F(ScreenPass, SwitchPageTakesTheKeyFunctionOfTheFirstRecord) {
  window_desc_table[34].key = other_key;  // PARAMETERS page, record 1
  switch_page(1);
  EXPECT_EQ(page_key_handler, other_key);
  EXPECT_EQ(get_current_page(), 1);
  // Page 73 has no screen window: it becomes current and the handler stays.
  switch_page(73);
  EXPECT_EQ(get_current_page(), 73);
  EXPECT_EQ(page_key_handler, other_key);
  // A page without a key function leaves no handler.
  switch_page(14);
  EXPECT_EQ(page_key_handler, nullptr);
  window_desc_table[5].key = keep_key;
  switch_page(20);
  EXPECT_EQ(page_key_handler, keep_key);
}

TEST_F(ScreenPass, MarkAndClearReachOnlyTheFirstRecordOfAPage) {
  pass(MODE_MEM, DISPLAY_PROGRAM);
  for (int i : {10, 11, 12}) screen_window_table[i].redraw = 0;
  mark_page_for_redraw(31);
  EXPECT_EQ(screen_window_table[10].redraw, 255);
  EXPECT_EQ(screen_window_table[11].redraw, 0);
  EXPECT_EQ(screen_window_table[12].redraw, 0);
  clear_page_drawn(31);
  EXPECT_EQ(screen_window_table[10].drawn, 0);
  EXPECT_EQ(screen_window_table[11].drawn, 0);  // never drawn in MEM/PROGRAM
  screen_window_table[12].drawn = 255;
  clear_page_drawn(31);
  EXPECT_EQ(screen_window_table[12].drawn, 255);
  mark_page_for_redraw(-1);
  clear_page_drawn(-1);
  for (int i = 0; i < screen_window_count; ++i) {
    EXPECT_EQ(screen_window_table[i].redraw, 255);
    EXPECT_EQ(screen_window_table[i].drawn, 0);
  }
}

TEST_F(ScreenPass, PocketToolTableIsHiddenWithASmallToolChanger) {
  if constexpr (is_lathe) {
    // The LATHE has no pocket table, legend, minimum-oil, tool-management or
    // changer recovery windows, whatever the changer type and the display;
    // its pass keeps no page for the pocket table.
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 5);
    set_kept_page(0);
    for (int16_t display : {DISPLAY_COMMANDS, DISPLAY_JOG_OFFSET, DISPLAY_TC_RECOVERY, int16_t(20)})
      for (int16_t sub : {0, 4, 10, 11, 14}) {
        for (int32_t mode : {MODE_MEM, MODE_JOG}) {
          pass(mode, display, sub);
          for (int record : drawn_records())
            for (int page : {50, 51, 52, 57, 64, 71, 123})
              EXPECT_NE(screen_window_table[record].page_id, page) << "display " << display << " sub " << sub;
        }
      }
    EXPECT_EQ(kept_page, 0);
    return;
  }
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  pass(MODE_MEM, DISPLAY_TC_RECOVERY);
  auto drawn = drawn_records();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 65), 0);  // page 57
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 63), 1);  // page 52, TOOL CHANGER RECOVERY
  EXPECT_EQ(kept_page, 57);
  set_kept_page(0);
  pass(MODE_MEM, DISPLAY_TC_RECOVERY);
  EXPECT_EQ(kept_page, 57);  // every pass sets it again
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 5);
  set_kept_page(0);
  pass(MODE_MEM, DISPLAY_TC_RECOVERY);
  drawn = drawn_records();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 65), 1);
  EXPECT_EQ(kept_page, 0);
}

// The LATHE table's masks in the pass, over every mode and display: the bar
// feeder page (72) shows in every mode on the current-commands display with
// sub-display 14 only, the tailstock settings window (74) in JOG on every
// display but 22, window 23 keeps its place on sub-display 15, and the pages
// the LATHE has not never show.
TEST_F(ScreenPass, LatheWindowsShowWhereTheirMasksSay) {
  if constexpr (is_mill) GTEST_SKIP() << "the LATHE window table";
  for (int32_t mode = 0; mode < 8; ++mode)
    for (int16_t display = 0; display < 24; ++display)
      for (int16_t sub : {0, 4, 10, 11, 14, 15}) {
        pass(mode, display, sub);
        int bar_feeder = 0, tailstock = 0, window_23 = 0;
        for (int record : drawn_records()) {
          const int page = screen_window_table[record].page_id;
          bar_feeder += page == 72;
          tailstock += page == 74;
          window_23 += page == 23;
          for (int dropped : {50, 51, 52, 57, 64, 71, 123}) EXPECT_NE(page, dropped);
        }
        SCOPED_TRACE(testing::Message() << "mode " << mode << " display " << display << " sub " << sub);
        EXPECT_EQ(bar_feeder, display == DISPLAY_COMMANDS && sub == 14 ? 1 : 0);
        EXPECT_EQ(tailstock, mode == MODE_JOG && display != 22 ? 1 : 0);
        EXPECT_EQ(window_23, display == DISPLAY_COMMANDS && sub == 15 ? 1 : 0);
      }
}

// The pass looks only at the records its mode and display can show, a list
// it keeps until they change: every pass, in any order of modes, displays
// and sub-displays, and again without a change, draws the records the masks
// show, in table order. The MILL's pocket table row still keeps its page
// where it is not shown.
TEST_F(ScreenPass, EveryPassDrawsWhatTheMasksShowInTableOrder) {
  for (int16_t sub : {0, 14, 4})
    for (int32_t mode : {MODE_MEM, MODE_JOG, MODE_EDIT, MODE_MDI, MODE_ZERO_RET, MODE_LIST_PROG, MODE_DNC, MODE_CONV_JOG})
      for (int16_t display = -1; display < 26; ++display) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " display " << display << " sub " << sub);
        pass(mode, display, sub);
        EXPECT_EQ(drawn_records(), visible(mode, display, sub));
        pass(mode, display, sub);
        EXPECT_EQ(drawn_records(), visible(mode, display, sub));
        pass(mode, display, int16_t(sub + 1));
        EXPECT_EQ(drawn_records(), visible(mode, display, int16_t(sub + 1)));
      }
  if constexpr (is_mill) {
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
    set_kept_page(0);
    pass(MODE_MEM, DISPLAY_PROGRAM);
    EXPECT_EQ(kept_page, PAGE_POCKET_TOOL_TABLE);
  }
}

TEST_F(ScreenPass, DisabledRecordsAreLeftOut) {
  screen_window_table[41].disabled = 1;
  pass(MODE_MEM, DISPLAY_PROGRAM);
  auto drawn = drawn_records();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 41), 0);
  EXPECT_EQ(screen_window_table[41].redraw, 255);  // a disabled record is not marked, nor cleared
}

TEST_F(ScreenPass, DebugDisplayModeListsTheDrawnPages) {
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  pass(MODE_MEM, DISPLAY_PROGRAM);
  auto records = visible(MODE_MEM, DISPLAY_PROGRAM, 0);
  for (size_t i = 0; i < records.size() && i < 20; ++i)
    EXPECT_EQ(last_drawn_page_ids[i], screen_window_table[records[i]].page_id);
  for (int16_t id : drawn_page_ids) EXPECT_EQ(id, 0);
}

TEST_F(ScreenPass, TextDumpRedrawsEveryVisibleWindowOnce) {
  pass(MODE_MEM, DISPLAY_PROGRAM);
  screen_text_dump_request = -1;
  pass(MODE_MEM, DISPLAY_PROGRAM);
  for (auto& c : calls) EXPECT_EQ(c.redraw, 255);
  EXPECT_EQ(screen_text_dump_request, 0);
  EXPECT_EQ(screen_text_trace_on, 0);
  pass(MODE_MEM, DISPLAY_PROGRAM);
  for (auto& c : calls) EXPECT_EQ(c.redraw, 0);
}

TEST(PageOperations, BytesDifferAndKeptPage) {
  const char a[] = "ABCD", b[] = "ABCE";
  EXPECT_EQ(bytes_differ(a, b, 3), 0);
  EXPECT_EQ(bytes_differ(a, b, 4), 1);
  EXPECT_EQ(set_kept_page(57), 57);
  EXPECT_EQ(kept_page, 57);
  set_kept_page(0);
}
