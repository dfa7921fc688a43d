// The servo data pages in text cells: the memory dump they host (DP and an
// address with WRITE, paged with Page Up / Page Down, left with any other
// key, refused for an address outside the address map), the five value
// columns and the LAG column, the controller fault words and the encoder
// page, empty on the host.
#include <gtest/gtest.h>

#include <string>

#include "../support/ticker.h"
#include "diagnostics/address_map.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/servo_pages.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "debug_display_support.h"
#include "diagnostics_support.h"
#include "emulator/keys.h"
#include "executive/controller_registers.h"
#include "executive/key_codes.h"

namespace {

using diag_test::cells;
using diag_test::type_input;

struct ServoPages : ::testing::Test {
  ticker clock;  // the pages wait for tick changes
  void SetUp() override { debug_test::fresh_servo_pages(); }
  void TearDown() override { clear_key_queue(); }
  static std::string row(int r) { return pages_test::text_row(r); }
  static bool shows(const std::string& text) { return pages_test::screen_text().find(text) != std::string::npos; }
  // WRITE with text on the input line, then the keys the dump waits for.
  static void write_line(const char* text, std::initializer_list<int16_t> keys) {
    type_input(text);
    current_key = KWRITE;
    for (int16_t k : keys) post_key(k, 0);
    draw_servo_data_page();
  }
};

TEST_F(ServoPages, DpShowsSixteenLinesFromTheAddressAndPagesDown) {
  for (uint32_t i = 0; i < 0x100; ++i) write_address_byte(0x1000 + i, uint8_t(i));
  write_line("DP 1000", {KCANCEL});
  EXPECT_EQ(memory_dump_request, 0);
  EXPECT_EQ(cells(5, 2, 31), "0001000 00 01 02 03 04 05 06 07");
  EXPECT_EQ(cells(20, 2, 7), "0001078");
  EXPECT_TRUE(shows("Press Any Key"));
  write_line("DP 1000", {KPDOWN, KRESET});
  EXPECT_EQ(cells(5, 2, 31), "0001080 80 81 82 83 84 85 86 87");
  EXPECT_EQ(memory_dump_address, 0x1080u);
  write_line("DP 1080", {KPUP, KCANCEL});
  EXPECT_EQ(cells(5, 2, 7), "0001000");
  // The key that ended the dump brings the servo data back.
  current_key = 0;
  draw_servo_data_page();
  EXPECT_TRUE(shows("(END_PT)  (COMMAND)"));
  EXPECT_FALSE(shows("Press Any Key"));
  EXPECT_EQ(current_key, 0);
}

TEST_F(ServoPages, DpOutsideTheAddressMapIsRefused) {
  for (const char* text : {"DP 500000", "DP 7FFFFFFF", "DP XYZ", "DP"}) {
    SetUp();
    write_line(text, {KCANCEL});
    EXPECT_EQ(memory_dump_request, 0) << text;
    EXPECT_FALSE(shows("Press Any Key")) << text;
    EXPECT_TRUE(shows("(END_PT)  (COMMAND)")) << text;
  }
}

TEST_F(ServoPages, ValueColumnsAndLagOfTheFirstBoard) {
  axis_position_regs[1][2].store(30000);   // Y end point 3
  axis_position_regs[1][1].store(20000);   // command 2
  axis_position_regs[1][0].store(10000);   // actual 1
  capture_channel_values[1] = -20000;      // error, the capture channel
  axis_target_counts[1] = 50000;
  axis_integrator_words[1] = 7 << 16;
  axis_current_words[1] = -12;
  axis_fuse_words[1] = 9 << 8;
  current_key = 0;
  draw_servo_data_page();
  EXPECT_EQ(cells(6, 10, 56), "Y          3          2          1         -2          5");
  EXPECT_EQ(cells(12, 10, 45), "Y          7        -12          9      30000");
  EXPECT_TRUE(shows("SYSTEM TIME"));
  EXPECT_TRUE(shows("IDLE TIME"));
  EXPECT_TRUE(shows("SMax 00000000"));
  EXPECT_TRUE(shows("Not in MSVC"));
}

TEST_F(ServoPages, FaultWordsOnlyWithNonZeroCounts) {
  const struct { int16_t count1, count2; bool first, second; } rows[] = {
      {0, 0, false, false}, {2, 0, true, false}, {0, 1, false, true}, {1, 3, true, true}};
  for (const auto& r : rows) {
    clear_screen_text_map();
    controller_fault_lists[0] = {r.count1, {0x11, 0xA2B, 0x33}};
    controller_fault_lists[1] = {r.count2, {0x44, 0x55, 0xBEEF}};
    draw_controller_fault_words(50, 16);
    EXPECT_EQ(cells(16, 50, 13) == "TELDO#1: " + std::string(r.count1 == 2 ? "0a2b" : "0011"), r.first);
    EXPECT_EQ(shows("TELDO#2"), r.second);
    if (r.second) { EXPECT_EQ(cells(17, 50, 13), std::string("TELDO#2: ") + (r.count2 == 1 ? "0044" : "beef")); }
  }
}

TEST_F(ServoPages, TheEncoderPageIsEmptyWithoutTheScaleBoard) {
  encoder_board.counts[0] = 123;
  linear_scale_board_present = 0;
  draw_encoder_page();
  EXPECT_FALSE(shows("ENCODR"));
  linear_scale_board_present = 1;
  encoder_board.raw_inputs = 0x2;  // X's Z channel
  encoder_board.mode_word = 42;
  draw_encoder_page();
  EXPECT_EQ(cells(3, 0, 9), "X 00123 1");
  EXPECT_TRUE(shows("MODE = 00000042"));
  linear_scale_board_present = 0;
}

}  // namespace
