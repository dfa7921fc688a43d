// DEBUG RAW DATA and DEBUG HELP on display 22 in MEM through the screen
// pass: the table's COMMAND and LAG rows, the key filter that records keys
// and passes them on, the groups and boards, and the help texts that only
// the debug display mode shows.
#include <gtest/gtest.h>

#include <string>

#include "../support/ticker.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics/raw_data_pages.h"
#include "diagnostics/servo_words.h"
#include "diagnostics_support.h"
#include "executive/controller_registers.h"
#include "executive/key_codes.h"

namespace {

struct RawDataPage : ::testing::Test {
  ticker clock;  // the table waits for a tick change
  void SetUp() override {
    diag_test::plain_machine();
    reset_raw_data_words();
    reset_servo_words();
    debug_display_mode = DEBUG_DISPLAY_MODE_ON;
    operating_mode = MODE_MEM;
    current_display = DISPLAY_DEBUG_1;
    switch_page(PAGE_DEBUG_RAW);
    run_screen_pass();
  }
  void TearDown() override {
    debug_display_mode = 0;
    second_board_present.store(0);
  }
  int16_t key(int16_t k) {
    current_key = k;
    const int16_t left = page_key_handler ? page_key_handler(k) : k;
    run_screen_pass();
    return left;
  }
  static std::string row_with(const std::string& text) {
    for (int r = 0; r < 54; ++r) {
      std::string s = pages_test::text_row(r);
      if (s.find(text) != std::string::npos) return s;
    }
    return "";
  }
  // The table's row after its label, blanks squeezed.
  static std::string values(const std::string& label) {
    std::string s = row_with(label), out;
    s = s.substr(s.find(label) + label.size(), 40);
    for (char c : s)
      if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
};

TEST_F(RawDataPage, CommandRowAndLagRowOfTheSameAxis) {
  axis_position_regs[0][1].store(20000);
  axis_target_counts[0] = 52500;
  axis_position_regs[2][1].store(-15000);
  axis_target_counts[2] = -10000;
  run_screen_pass();
  EXPECT_EQ(values("(COMMAND)"), "2.0000 0.0000 -1.5000");
  EXPECT_EQ(values("(TARGET )"), "5.2500 0.0000 -1.0000");
  EXPECT_EQ(values("(LAG    )"), "32500 0 5000");
}

TEST_F(RawDataPage, TheFilterRecordsKeysAndPassesEveryKeyOn) {
  const struct { int16_t key; bool recorded; } rows[] = {
      {KLEFT, true}, {KPDOWN, true}, {KWRITE, true}, {KFUN4, true}, {KFUN3, false}, {KSEND, false}, {'A', false}};
  for (const auto& r : rows) {
    raw_data_key = 0;
    current_key = 0;
    EXPECT_EQ(filter_raw_data_key(r.key), r.key);
    EXPECT_EQ(raw_data_key, r.recorded ? r.key : 0) << r.key;
    EXPECT_EQ(current_key, r.recorded ? r.key : 0) << r.key;
  }
  raw_data_key = 0;
}

// The second group shows the board's last three axes: MILL Z A B and V W T
// (axes 7-9), LATHE A B C and axes 9-11 (S and two unnamed).
TEST_F(RawDataPage, GroupsAndBoards) {
  const char* last_three_1 = is_mill ? "Z           A            B" : "A           B            C";
  const char* last_three_2 = is_mill ? "V           W            T" : "S";
  ASSERT_NE(row_with("X           Y            Z"), "");
  key(KRIGHT);
  EXPECT_EQ(raw_data_group, 1);
  key(KRIGHT);
  EXPECT_EQ(raw_data_group, 1);
  EXPECT_NE(row_with(last_three_1), "");
  key(KLEFT);
  key(KLEFT);
  EXPECT_EQ(raw_data_group, 0);
  key(KPDOWN);  // no second board
  EXPECT_EQ(raw_data_board, 0);
  EXPECT_NE(row_with("X           Y            Z"), "");
  second_board_present.store(1);
  key(KPDOWN);
  EXPECT_EQ(raw_data_board, 1);
  EXPECT_NE(row_with("U           V            W"), "");
  key(KRIGHT);
  EXPECT_NE(row_with(last_three_2), "");
  EXPECT_EQ(row_with("U           V            W"), "");
  key(KPUP);
  EXPECT_EQ(raw_data_board, 0);
  EXPECT_NE(row_with(last_three_1), "");
}

TEST_F(RawDataPage, TheHelpTextsShowOnlyInTheDebugDisplayMode) {
  EXPECT_NE(row_with("F1 : ACTIVATE SERVO HISTORY DISPLAYS"), "");
  EXPECT_NE(row_with("F3 : ACTIVATE ACTIVE PROGRAM BOX"), "");
  screen_window_rec* help = find_screen_window(63);
  ASSERT_NE(help, nullptr);
  clear_screen_text_map();
  debug_display_mode = 0;
  help->redraw = 255;
  set_viewport(help->x, help->y, desc_width(help->desc), desc_height(help->desc));
  draw_debug_help_page(help);
  reset_viewport();
  EXPECT_EQ(row_with("F1 :"), "");
  EXPECT_EQ(row_with("F4 :"), "");
}

}  // namespace
