// Status bar and message line: show_message's same-text rule and timing,
// the message field emptied by a full redraw, the blinking alarm line with
// its 40-cell cut, the operator switch fields and a golden snapshot.
#include <gtest/gtest.h>

#include <string>

#include "config.h"
#include "executive/alarms.h"
#include "executive/cycle_start.h"
#include "executive/machine_keys.h"
#include "executive/machine_state.h"
#include "executive/operator_actions.h"
#include "pages_support.h"
#include "screen/dual_text.h"
#include "screen/lang_texts.h"

namespace {

constexpr int status_row_1 = (698 + 2 + 1) / 14;   // text-map row of the first status row
constexpr int status_row_2 = (698 + 2 + 16) / 14;  // ... and of the second (message line)

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_test::fresh_pages();
    tick_count.store(100);  // the blink time-outs start at 0
    alarm_count = 0;
    machine_ready.store(1);
    door_state.store(-1);  // as the emulated board keeps it: no door cycle pending
    single_block_switch = dryrun_override = optional_stop_word = block_delete_word = 0;
  }
  void TearDown() override {
    alarm_count = 0;
    single_block_switch = 0;
  }
  void pass(int32_t ticks = 0) {
    tick_count.fetch_add(ticks);
    run_screen_pass();
  }
  static std::string row(int r) { return pages_test::text_row(r); }
  static std::string alarm_title(int16_t n) {
    char title[200];
    copy_string_bounded(title, get_alarm_text(n, 0, 0), 199);
    title[199] = 0;
    return title;
  }
};

}  // namespace

TEST_F(StatusBar, SameTextChangesNothing) {
  show_message("HELLO", 0);
  EXPECT_EQ(message_changed, -1);
  EXPECT_EQ(status_dirty, -1);
  message_changed = status_dirty = 0;
  show_message("HELLO", -1);
  EXPECT_EQ(message_changed, 0);
  EXPECT_EQ(status_dirty, 0);
  show_message("OTHER", 0);
  EXPECT_STREQ(message_line_text, "OTHER");
}

TEST_F(StatusBar, MessageBeforeTheFirstPassShowsAtTheFirstDrawing) {
  show_message("EARLY TEXT", -1);
  EXPECT_EQ(message_window, nullptr);
  pass();
  EXPECT_EQ(message_window, &screen_window_table[status_bar_record]);
  EXPECT_NE(row(status_row_2).find("EARLY TEXT"), std::string::npos) << row(status_row_2);
}

TEST_F(StatusBar, MessageWithoutDrawNowShowsAtTheNextRefresh) {
  pass();
  pass(10);
  show_message("LATER", 0);
  pass(1);  // the 5-tick refresh is not due yet
  EXPECT_EQ(row(status_row_2).find("LATER"), std::string::npos);
  pass(5);
  EXPECT_NE(row(status_row_2).find("LATER"), std::string::npos);
  show_message("AT ONCE", -1);  // drawn at once, outside the pass
  EXPECT_NE(row(status_row_2).find("AT ONCE"), std::string::npos);
  EXPECT_EQ(row(status_row_2).find("LATER"), std::string::npos);
}

TEST_F(StatusBar, FullRedrawEmptiesTheMessageField) {
  pass();
  show_message("SHOWN", -1);
  EXPECT_NE(row(status_row_2).find("SHOWN"), std::string::npos);
  operating_mode = MODE_MDI;  // a mode change redraws the status bar in full
  pass(10);
  EXPECT_EQ(row(status_row_2).find("SHOWN"), std::string::npos);
  EXPECT_STREQ(message_line_text, "SHOWN");  // the text stays stored
  show_message("SHOWN", -1);
  pass(10);
  EXPECT_EQ(row(status_row_2).find("SHOWN"), std::string::npos);
}

// "ALARM" is label 190 in the MILL texts and label 184 in the LATHE texts.
constexpr int16_t alarm_label = is_mill ? 190 : 184;

TEST_F(StatusBar, AlarmLineShowsTheNewestAlarmAndBlinks) {
  alarm_list[0] = 160;
  alarm_list[1] = 207;
  alarm_count = 2;
  pass();
  std::string expected = std::string(get_label_text(alarm_label)) + " - " + alarm_title(207).substr(0, 34);
  if (expected.size() > 40) expected.resize(40);
  EXPECT_EQ(row(status_row_1).substr(1, expected.size()), expected) << row(status_row_1);
  // Red text, inverted in one blink phase: the glyph colour and the ground swap.
  auto red_pixels = [] {
    int n = 0;
    for (int x = 15; x < 15 + 8 * 10; ++x)
      for (int y = 701; y < 715; ++y) n += pages_test::px(x, y) == 7;
    return n;
  };
  int first = red_pixels();
  pass(10);  // within the 25 ticks: unchanged
  EXPECT_EQ(red_pixels(), first);
  pass(20);
  EXPECT_NE(red_pixels(), first);
}

TEST_F(StatusBar, AlarmLineIsCutAtFortyCells) {
  alarm_list[0] = 293;  // a long title
  alarm_count = 1;
  pass();
  std::string line = row(status_row_1).substr(1);
  std::string full = std::string(get_label_text(alarm_label)) + " - " + alarm_title(293);
  ASSERT_GT(full.size(), 40u);
  EXPECT_EQ(line.substr(0, 40), full.substr(0, 40));
  EXPECT_TRUE(line.size() <= 40 || line[40] == ' ');
}

TEST_F(StatusBar, MachineNotReadyShowsAlarm102) {
  machine_ready.store(0);
  pass();
  std::string expected = std::string(get_label_text(alarm_label)) + " - " + alarm_title(102).substr(0, 34);
  while (!expected.empty() && expected.back() == ' ') expected.pop_back();
  EXPECT_EQ(row(status_row_1).substr(1, expected.size()), expected.substr(0, 40));
  machine_ready.store(1);
  pass(30);
  EXPECT_EQ(row(status_row_1).find(get_label_text(alarm_label)), std::string::npos);
}

TEST_F(StatusBar, OperatorSwitchFields) {
  pass();
  single_block_switch = -1;
  block_delete_word = -1;
  pass(10);
  std::string line = row(status_row_2);
  EXPECT_NE(line.find("SINGLE BLOCK"), std::string::npos);
  EXPECT_NE(line.find("BLOCK DELETE"), std::string::npos);
  EXPECT_EQ(line.find("DRY RUN"), std::string::npos);
  single_block_switch = 1;  // just switched off: not shown
  pass(10);
  EXPECT_EQ(row(status_row_2).find("SINGLE BLOCK"), std::string::npos);
}

TEST_F(StatusBar, GoldenStatusBar) {
  current_display = DISPLAY_ALARMS;
  alarm_list[0] = 160;
  alarm_count = 1;
  single_block_switch = -1;
  optional_stop_word = -1;
  set_unclamp_indicator(1);
  pass();
  show_message("STATUS BAR SAMPLE", -1);
  pages_test::save_region("status_bar", 4, 698, 1016, 36);
  // Frame of the window at (4, 698), inside in the background setting.
  EXPECT_EQ(pages_test::px(4 + 7, 698), 0);
  EXPECT_EQ(pages_test::px(4 + 900, 698 + 2 + 14), uint8_t(get_setting(198)));
  // The SINGLE BLOCK field is inverted: its ground is the text colour (0).
  EXPECT_EQ(pages_test::px(4 + 2 + 554 + 1, 698 + 2 + 16 + 1), 0);
  // Both configurations name the alarm with their own "ALARM" label, so the
  // bar is the same in both.
  EXPECT_EQ(pages_test::region_hash(4, 698, 1016, 36), 6974235487086996859ull) << "golden hash of the status bar";
  set_unclamp_indicator(0);
}
