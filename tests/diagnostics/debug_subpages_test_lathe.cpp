// The LATHE debug windows: the top strip and the VAR strip the lathe offers,
// and what its subpages draw: DISCRETE I/O with the DIAGNOSTICS page's names,
// DISCRETE I/O 2 naming the relay window by RELAY BANK SELECT, INPUTS ONE
// with six named axes and no indexer, the second board's I/O by status bit,
// M2 INPUTS with its title only and IRQ-INFO empty in the first window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/debug_command.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "debug_display_support.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "screen/dual_text.h"

namespace {

using debug_test::drawn;

struct LatheDebugWindows : ::testing::Test {
  void SetUp() override {
    diag_test::plain_machine();
    start();
  }
  void start() { debug_test::start_debug_display(); }
  void TearDown() override {
    debug_test::stop_debug_display();
    board2_status_word.store(0);
  }
  void key(int16_t k) { debug_test::press(k); }
  void enter(int tops, int nested) { debug_test::enter_tab(tops, nested); }
  static std::string at(int16_t x, int16_t y) { return debug_test::drawn_at(x, y); }
  bool shows(const std::string& text) { return pages_test::screen_text().find(text) != std::string::npos; }
  std::string row_with(const std::string& text) {
    for (int r = 0; r < 54; ++r) {
      std::string s = pages_test::text_row(r);
      if (s.find(text) != std::string::npos) return s;
    }
    return "";
  }
};

// The tab titles of a strip row, in order.
std::vector<std::string> titles_in(const std::string& row, const std::vector<std::string>& candidates) {
  std::vector<std::pair<size_t, std::string>> found;
  for (const std::string& c : candidates) {
    const size_t at = row.find(c);
    if (at != std::string::npos) found.push_back({at, c});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

TEST_F(LatheDebugWindows, StripsOfferTheLathesTabsOnly) {
  const std::vector<std::string> all = {"I/O 1",  "I/O 2",  "VAR",    "DATASTORE",    "Q/LOOKAHEAD",
                                        "MAINT",  "MACROS", "PALLET", "TOOL CHANGER", "KEY HISTORY"};
  const std::vector<std::string> want = {"I/O 1", "VAR", "DATASTORE", "Q/LOOKAHEAD", "MAINT", "MACROS", "KEY HISTORY"};
  EXPECT_EQ(titles_in(row_with("I/O 1"), all), want);
  key(KRIGHT);
  key(KWRITE);  // into VAR's strip
  const std::string var = row_with("ADDRESSES");
  EXPECT_NE(var.find("TASK-INFO"), std::string::npos) << var;
  EXPECT_EQ(var.find("SPIGOT-INFO"), std::string::npos) << var;
}

TEST_F(LatheDebugWindows, DiscreteIoTakesTheDiagnosticsNames) {
  enter(0, 0);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_DISCRETE_IO);
  EXPECT_TRUE(shows("Tool Turret Unl."));
  EXPECT_TRUE(shows("Chuck Foot Pedal"));
  EXPECT_TRUE(shows("Spindle Clamp"));
}

TEST_F(LatheDebugWindows, DiscreteIo2NamesTheRelayWindowByBankSelect) {
  set_parameter_by_number(PAR_RELAY_BANK_SELECT, 2);
  enter(0, 3);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_DISCRETE_IO_2);
  EXPECT_EQ(at(15, 45), "DISCRETE INPUTS");
  EXPECT_EQ(at(315, 45), "DISCRETE OUTPUTS");
  for (int16_t i = 0; i < 24; ++i) {
    char want[20];
    if (i >= 8 && i < 16) std::snprintf(want, sizeof want, "M%-15d", 21 + i - 8);
    else std::snprintf(want, sizeof want, "Spare Output %2d ", 32 + i);
    EXPECT_EQ(at(i < 16 ? 315 : 465, int16_t(59 + 14 * (i % 16))), want) << "output " << 32 + i;
  }
}

TEST_F(LatheDebugWindows, InputsOneNamesSixAxesAndStarsWithoutTheVectorDrive) {
  second_board_present.store(1);  // the names stay whole with the second board
  start();
  enter(0, 1);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_INPUTS_ONE);
  EXPECT_EQ(at(15, 45), "INPUTS2");
  EXPECT_EQ(at(22, 59), "X Axis Z Channel");
  EXPECT_EQ(at(22, 59 + 14 * 5), "C Axis Z Channel");
  EXPECT_EQ(at(322, 59 + 14 * 5), "C Cable Input   ");
  EXPECT_EQ(at(155, 59), "0");
  EXPECT_EQ(at(605, 157), "*");
  EXPECT_EQ(at(605, 171), "*");
  EXPECT_EQ(at(465, 199), "<none>");  // no indexer bits
}

TEST_F(LatheDebugWindows, SecondBoardOutputsAreItsStatusBits) {
  second_board_present.store(1);
  start();
  board2_status_word.store((1u << 16) | (1u << 31));
  enter(1, 0);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_M2_DISCRETE_IO);
  EXPECT_EQ(at(15, 59 + 14 * 5), "Ss High Gear    ");
  EXPECT_EQ(at(475, 59), "Reserved        ");
  EXPECT_EQ(at(615, 59), "1");             // output 16
  EXPECT_EQ(at(615, 59 + 14 * 15), "1");   // output 31
  EXPECT_EQ(at(615, 59 + 14), "0");        // output 17
  EXPECT_EQ(at(455, 59), "0");             // output 0
}

TEST_F(LatheDebugWindows, M2InputsAndFirstWindowIrqInfoShowTheirTitleOnly) {
  second_board_present.store(1);
  start();
  enter(1, 1);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_M2_INPUTS);
  EXPECT_TRUE(drawn.empty());
  key(KRIGHT);
  EXPECT_TRUE(drawn.empty());
  start();
  enter(2, 4);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_IRQ_INFO);
  EXPECT_FALSE(shows("Discard Cnt"));
}

}  // namespace
