// The capture ring and the servo plots, read back as pixels: the sample
// plot's three traces and their wrap into the ring, the plot frame, the live
// plot's columns on the tick and its refusal to divide by a blank parameter.
#include <gtest/gtest.h>

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "diagnostics_support.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"

namespace {

constexpr uint8_t ink = 0;      // foreground: set pixels
constexpr uint8_t paper = 255;  // background: erased pixels

struct ServoPlots : ::testing::Test {
  void SetUp() override {
    diag_test::plain_machine();
    reset_servo_plot_words();
    reset_servo_words();
    reset_viewport();
    set_foreground(ink);
    set_background(paper);
    fill_screen_rect(0, 0, 1024, 768, paper);
  }
  void TearDown() override {
    cycle_running = 0;
    debug_display_mode = 0;
  }
  static uint8_t px(int x, int y) { return pages_test::px(x, y); }
  // Rows of column x that hold ink.
  static std::vector<int> inked(int x, int y0 = 0, int y1 = 481) {
    std::vector<int> ys;
    for (int y = y0; y < y1; ++y)
      if (px(x, y) == ink) ys.push_back(y);
    return ys;
  }
};

TEST_F(ServoPlots, AfterClearingThreeFlatTracesLieOnDottedBaselines) {
  clear_sample_capture();
  draw_sample_plot();
  for (int x : {0, 1, 2, 501, 1016, 1017}) {
    if (x % 2 == 0) { EXPECT_EQ(inked(x), (std::vector<int>{85, 175, 265})) << x; }
    else EXPECT_TRUE(inked(x).empty()) << x;
  }
  EXPECT_TRUE(inked(1018).empty());
}

TEST_F(ServoPlots, SamplesAreSignedBytesBelowTheBaseline) {
  const struct { int index; uint8_t sample; int x, y; } rows[] = {
      {0, 0x80, 0, 213},      // -128 on the first trace
      {3, 0x14, 3, 65},       // +20
      {1018 + 7, 0xF6, 7, 185},  // -10 on the second trace
  };
  for (const auto& r : rows) sample_capture_ring[r.index] = r.sample;
  draw_sample_plot();
  for (const auto& r : rows) EXPECT_EQ(px(r.x, r.y), ink) << r.index;
}

TEST_F(ServoPlots, TheThirdTraceWrapsIntoTheRing) {
  // Sample 2 x 1018 + 20 = 2056 lies past the ring's 2048 bytes: it is byte 8.
  sample_capture_ring[8] = 10;
  draw_sample_plot();
  EXPECT_EQ(px(8, 75), ink);    // first trace, column 8
  EXPECT_EQ(px(20, 255), ink);  // third trace, column 20
  for (int x = 1010; x < 1018; ++x) EXPECT_EQ(inked(x, 180, 481).size(), x % 2 == 0 ? 1u : 0u) << x;
}

TEST_F(ServoPlots, TheNextDrawingErasesThePreviousSamples) {
  sample_capture_ring[4] = 50;
  draw_sample_plot();
  ASSERT_EQ(px(4, 35), ink);
  clear_sample_capture();
  draw_sample_plot();
  EXPECT_EQ(px(4, 35), paper);
  EXPECT_EQ(inked(4), (std::vector<int>{85, 175, 265}));
}

TEST_F(ServoPlots, TheFrameMarksThePlotStateAndDrawsDottedRows) {
  set_plot_state(0);
  draw_sample_plot_frame();
  EXPECT_EQ(get_plot_state(), -1);
  EXPECT_EQ(px(0, 160), ink);
  EXPECT_EQ(px(1, 160), paper);
  EXPECT_EQ(px(1016, 284), ink);
  EXPECT_EQ(px(0, 60), ink);   // the short border lines
  EXPECT_EQ(px(0, 185), ink);
}

TEST_F(ServoPlots, CaptureWritersStoreLowBytesAndWrapTheIndex) {
  set_axis_parameter(KIND_SWITCHES, 2, 0x80);
  set_capture_channel(2, 0x1234);
  EXPECT_EQ(get_capture_channel(2), 0x1234);
  EXPECT_EQ(sample_capture_ring[0], 0x34);
  set_capture_channel(1, 0x55);  // no switch bit: value kept, nothing stored
  EXPECT_EQ(sample_capture_index, 1);
  capture_sample(2, 7);  // outside the debug display mode: nothing
  EXPECT_EQ(sample_capture_index, 1);
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  set_axis_parameter(KIND_SPARE_2, 2, 0x10000);
  for (int i = 0; i < sample_ring_size; ++i) capture_sample(2, 0x100 + (i & 0x7F) + 1);
  EXPECT_EQ(sample_capture_index, 1);
  EXPECT_EQ(sample_capture_ring[0], uint8_t(((sample_ring_size - 1) & 0x7F) + 1));
  controller_capture_words[4] = 0x7FFF0042;
  controller_extra_words[4] = 9;
  load_capture_channels();
  EXPECT_EQ(get_capture_channel(4), 0x0042);
  swap_capture_channels_4_9();
  EXPECT_EQ(get_capture_channel(9), 0x0042);
  EXPECT_EQ(capture_channel_extras[9], 9);
  EXPECT_EQ(get_capture_channel(capture_channel_count), 0);
}

struct LivePlot : ServoPlots {
  void SetUp() override {
    ServoPlots::SetUp();
    cycle_running = 2;
    set_axis_parameter(KIND_RATIO, 1, 100);       // slot 41
    set_axis_parameter(KIND_MAX_TRAVEL, 1, 100);  // slot 51: scale b = 100 x 100 / 100 x 10 / 10 = 100
    set_setting(SETTING_GRAPH_SCALE, 10);
    for (int16_t a = 0; a < 3; ++a) set_axis_parameter(KIND_MAX_TRAVEL, a, 1000);
    set_parameter(int16_t(first_common_parameter_slot + 48), 6000);  // MAX SPINDLE RPM
  }
  // Pixels of the live plot's area in the viewport.
  static int inked_pixels() {
    int n = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 1024; ++x) n += px(x, y) == ink;
    return n;
  }
};

TEST_F(LivePlot, AColumnEveryTenTicksWrappingFrom489To1) {
  tick_count.store(1000);
  draw_live_servo_plot();
  EXPECT_EQ(live_plot_column, 1);
  const int32_t next = live_plot_next_time;
  for (int t = 1; t < 20; ++t) {
    tick_count.store(next - 1 + t);
    draw_live_servo_plot();
  }
  EXPECT_EQ(live_plot_column, 3);  // at next and next + 10
  live_plot_column = live_plot_last_column;
  tick_count.store(live_plot_next_time);
  draw_live_servo_plot();
  EXPECT_EQ(live_plot_column, 1);
  cycle_running = 0;
  draw_live_servo_plot();
  EXPECT_EQ(live_plot_column, 0);
  EXPECT_EQ(live_plot_next_time, 0);
}

TEST_F(LivePlot, TracesSitAtTheirScaledRows) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL traces; the LATHE plot has its own test (debug_views_test_lathe.cpp)";
  axis_position_regs[0][1].store(0);
  live_plot_column = 5;
  live_plot_next_time = 1 << 30;  // no new column
  draw_live_servo_plot();
  EXPECT_EQ(px(5, 40), ink);            // X
  EXPECT_EQ(px(5 + 518, 40), ink);      // Y
  EXPECT_EQ(px(5, 164), ink);           // Z
  EXPECT_EQ(px(5 + 518, 264), ink);     // the spindle at rest (MAX SPINDLE RPM is set)
}

TEST_F(LivePlot, AZeroDivisorDrawsNoTraceAndDoesNotStop) {
  const int16_t spindle_slot = int16_t(first_common_parameter_slot + 48);
  set_parameter(spindle_slot, 0);
  const struct { const char* what; void (*blank)(); int16_t x, y; } rows[] = {
      {"slot 41", [] { set_axis_parameter(KIND_RATIO, 1, 0); }, 5, 40},
      {"setting 65", [] { set_setting(SETTING_GRAPH_SCALE, 0); }, 5, 164},
      {"slots 50 + 250 of X", [] { set_axis_parameter(KIND_MAX_TRAVEL, 0, 0); }, 5, 40},
      {"slots 52 + 252 of Z", [] { set_axis_parameter(KIND_MAX_TRAVEL, 2, 0); }, 5, 164},
  };
  for (const auto& r : rows) {
    SetUp();
    set_parameter(spindle_slot, 0);
    r.blank();
    live_plot_column = 5;
    live_plot_next_time = 1 << 30;
    draw_live_servo_plot();
    EXPECT_EQ(px(r.x, r.y), paper) << r.what;
  }
  // A blank parameter block: nothing drawn at all, the column still advances.
  SetUp();
  for (int16_t slot = 0; slot < parameter_slot_count; ++slot) set_parameter(slot, 0);
  for (int16_t n = 1; n <= setting_count; ++n) set_setting(n, 0);
  set_axis_parameter(KIND_SWITCHES, 3, SW_DISABLED);
  set_axis_parameter(KIND_SWITCHES, 4, SW_DISABLED);
  spindle_speed_word.store(1000);
  tick_count.store(77);
  draw_live_servo_plot();
  EXPECT_EQ(inked_pixels(), 0);
  EXPECT_EQ(live_plot_column, 1);
}

}  // namespace
