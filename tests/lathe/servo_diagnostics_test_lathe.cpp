// The second board's servo page of the lathe position sub-displays: the rows
// of U, V and W from the board's words, the path speed and the two
// distances measured over three ticks, and the memory dump it hosts (paged
// by 128 bytes, ended by any other key with the screen redrawn).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../diagnostics/debug_display_support.h"
#include "../support/ticker.h"
#include "diagnostics/address_map.h"
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "lathe/pages/extra_axes.h"
#include "screen/status_bar.h"

namespace {

using diag_test::cells;

constexpr int16_t first_axis = 6, last_axis = 11;

struct LatheServoDiagnostics : ::testing::Test {
  int32_t saved_scale[last_axis + 1] = {};
  uint8_t saved_dump_bytes[0x100] = {};
  void SetUp() override {
    debug_test::fresh_servo_pages();
    second_board_present.store(1);
    // One count is one unit on the second board's axes.
    for (int16_t a = first_axis; a <= last_axis; ++a) {
      saved_scale[a] = axis_unit_scale[a];
      axis_unit_scale[a] = 1;
      set_axis_parameter(KIND_RATIO, a, 1);
    }
    set_words(AXIS_U, 12345, 2000, 6000);
    set_words(AXIS_V, 0, 40000, 8000);
    set_words(AXIS_W, 0, 0, 0);
    // The dump's bytes lie in the battery-backed area: keep what they held
    // so later tests in this binary read their own data there.
    read_address_bytes(0x1000, 0x100, saved_dump_bytes);
    for (uint32_t i = 0; i < 0x100; ++i) write_address_byte(0x1000 + i, uint8_t(i));
  }
  void TearDown() override {
    for (uint32_t i = 0; i < 0x100; ++i) write_address_byte(0x1000 + i, saved_dump_bytes[i]);
    for (int16_t a = first_axis; a <= last_axis; ++a) axis_unit_scale[a] = saved_scale[a];
    for (int16_t a = first_axis; a < 10; ++a) set_words(a, 0, 0, 0);
    clear_key_queue();
    reset_abort_word.store(0);  // the RESET a row posted: later waits would end at once
    second_board_present.store(0);
    memory_dump_request = 0;
    memory_dump_address = 0;
  }
  static void set_words(int16_t axis, int32_t target, int32_t command, int32_t actual) {
    axis_position_regs[axis][2].store(target);
    axis_position_regs[axis][1].store(command);
    axis_position_regs[axis][0].store(actual);
  }
};

TEST_F(LatheServoDiagnostics, RowsOfUVAndWFromTheSecondBoardsWords) {
  ticker clock;
  capture_channel_values[AXIS_U] = -7;
  board2_integrator_words[0] = int32_t(5) << 16 | 0x7FFF;  // the high 16 bits
  board2_current_words[0] = -3;
  board2_fuse_words[0] = 0x1234;                           // / 256 = 18
  board2_integrator_words[2] = -(int32_t(2) << 16);
  show_servo_diagnostics();
  EXPECT_EQ(cells(4, 22, 36), "(TARGET) (COMMAND) (ACTUAL)  (ERROR)");
  // Target, command, actual and error, each ending under its head.
  EXPECT_EQ(cells(5, 18, 40), "U     1.2345    0.2000   0.6000  -0.0007");
  EXPECT_EQ(cells(6, 18, 40), "V     0.0000    4.0000   0.8000   0.0000");
  EXPECT_EQ(cells(7, 18, 40), "W     0.0000    0.0000   0.0000   0.0000");
  EXPECT_EQ(cells(8, 18, 40), std::string(40, ' '));  // no T row
  EXPECT_EQ(cells(9, 22, 23), "INTEG   CURR FUSE   LAG");
  // Integrator, current, fuse, and the lag: command minus actual.
  EXPECT_EQ(cells(10, 18, 29), "U       5    -3    18   -4000");
  EXPECT_EQ(cells(11, 18, 29), "V       0     0     0   32000");
  EXPECT_EQ(cells(12, 18, 29), "W      -2     0     0       0");
  // At rest no speed; DC from the command words of U and V, DE from their actual words.
  EXPECT_EQ(cells(5, 60, 10), "F   0.0000");
  EXPECT_EQ(cells(6, 60, 10), "DC  4.0050");
  EXPECT_EQ(cells(7, 60, 10), "DE  1.0000");
  board2_integrator_words[0] = board2_integrator_words[2] = 0;
  board2_current_words[0] = 0;
  board2_fuse_words[0] = 0;
  capture_channel_values[AXIS_U] = 0;
}

// The tick driven by hand: the page samples after the next tick, U moves
// 300 counts and W 400 while it waits, and three ticks later F is 500 x 1500.
TEST_F(LatheServoDiagnostics, PathSpeedOverTheThreeTicksAfterTheSample) {
  // A ticker an earlier suite started would move the tick: hold it.
  struct hold_tickers {
    hold_tickers() { every_ticker_held.store(true); }
    ~hold_tickers() { every_ticker_held.store(false); }
  } held;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a tick in flight lands first
  std::atomic<bool> done{false};
  // Waits until the condition holds; never past the page's end or 5 s, so a
  // tick moved by anything else fails the test instead of hanging it.
  const auto wait_until = [&done](auto condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && !done.load() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  };
  const uint32_t before_start = wait_pause_passes.load();
  std::thread page([&done] {
    show_servo_diagnostics();
    done.store(true);
  });
  wait_until([&] { return wait_pause_passes.load() != before_start; });
  tick_count.fetch_add(1);
  // A pass counted after the tick may still be the first wait's last; the
  // second one is the three-tick wait, after the sample.
  const uint32_t after_tick = wait_pause_passes.load();
  wait_until([&] { return wait_pause_passes.load() >= after_tick + 2; });
  EXPECT_FALSE(done.load()) << "the page ended before its three-tick wait";
  axis_position_regs[AXIS_U][0].store(6300);
  axis_position_regs[AXIS_W][0].store(400);
  tick_count.fetch_add(3);
  page.join();
  EXPECT_EQ(cells(5, 60, 10), "F  75.0000");
  EXPECT_EQ(cells(7, 60, 10), "DE  1.0000");  // the actual words at the sample
  EXPECT_EQ(cells(5, 18, 40), "U     1.2345    0.2000   0.6000   0.0000");
}

TEST_F(LatheServoDiagnostics, TheDumpPagesBy128AndAnyOtherKeyEndsIt) {
  ticker clock;
  const struct { std::vector<int16_t> keys; uint32_t address; } rows[] = {
      {{KCANCEL}, 0x1000},
      {{KPDOWN, KRESET}, 0x1080},
      {{KPUP, KPUP, 'A'}, 0x0F00},
      {{KPDOWN, KPDOWN, KPUP, KWRITE}, 0x1080},
  };
  for (const auto& r : rows) {
    clear_screen_text_map();
    video_mode_word = 80;
    memory_dump_request = 1;
    memory_dump_address = 0x1000;
    for (int16_t k : r.keys) post_key(k, 0);
    show_servo_diagnostics();
    EXPECT_EQ(memory_dump_address, r.address) << r.keys.size();
    EXPECT_EQ(memory_dump_request, 0);
    EXPECT_EQ(video_mode_word, 40);  // restart_screen (40)
  }
  EXPECT_NE(std::string(message_line_text).find("Press Any Key "), std::string::npos);
}

}  // namespace
