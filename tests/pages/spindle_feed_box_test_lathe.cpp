// The lathe's spindle and feed box: the surface speed at the X work position
// with "SFM" in both unit systems, the commanded speed on the "RPM" line and
// its redraw when only the spindle override changes, and the feed lines
// formatted by the F display scale.
#include <gtest/gtest.h>

#include <string>

#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/machine_state.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "interpreter/run_tracking.h"
#include "pages/machine_state_panes.h"
#include "pages/operator_pages.h"
#include "pages_fixture.h"
#include "screen/window_widget.h"

namespace {

int32_t& word(char letter) { return shown_word_values[letter - 'A']; }

struct LatheSpindleBox : pages_fixture {
  screen_window_rec rec{};
  void SetUp() override {
    pages_fixture::SetUp();
    reset_spindle_readout_words();
    reset_spindle_box_words();
    for (auto& v : shown_word_values) v = 0;
    output_word.store(0x2);  // spindle forward: the commanded speed is shown
    spindle_drive_command_word.store(0);
    commanded_spindle_speed = 1000;
    spindle_override = feed_override = applied_feed_override = rapid_override_pct = 100;
    f_display_scale = 1;
    set_par<57>(0);
    set_par<278>(0);
    set_par<131>(5000);  // MAX SPINDLE RPM
    set_par<150>(5000);  // MAX SP RPM LOW GEAR
    set_setting(SETTING_DIMENSIONING, 0);
    tick_count.store(1000);
    rec = screen_window_rec{};
    rec.page_id = 256;
    rec.x = 4;
    rec.y = 506;
    rec.desc = &window_desc_table[42];
  }
  void draw(bool full) {
    set_viewport(rec.x, rec.y, desc_width(rec.desc), desc_height(rec.desc));
    rec.redraw = full ? 255 : 0;
    draw_spindle_feed_box(&rec);
    rec.drawn = 255;
    rec.redraw = 0;
    tick_count.store(tick_count.load() + 20);  // past the box's refresh wait
  }
  std::string text(int x, int y, int n) { return text_at(&rec, x, y, n); }
};

TEST_F(LatheSpindleBox, SurfaceSpeedAtTheXRadiusEndsInSfmInBothUnits) {
  struct row {
    int16_t metric;
    int32_t x_counts;  // X at counts of 1 axis unit each
    int32_t surface;
  } rows[] = {
      {0, 10000, 523},   // 1.0000 in: 2 pi x 1.0 x 1000 / 12 = 523.6
      {0, -10000, 523},  // the side of the centre does not matter
      {0, 0, 0},         // X at 0 counts as 10 tenths
      {1, 25400, 159},   // 25.4 mm: 2 pi x 0.0254 x 1000 = 159.6 m/min
  };
  for (const row& r : rows) {
    set_setting(SETTING_DIMENSIONING, r.metric);
    axis_position_regs[0][0].store(r.x_counts);
    axis_position_regs[0][1].store(r.x_counts);
    EXPECT_EQ(get_surface_speed(), r.surface) << r.x_counts;
    draw(true);
    EXPECT_EQ(text(292, 58, 5), std::to_string(r.surface).insert(0, 5 - std::to_string(r.surface).size(), ' '));
    EXPECT_EQ(text(350, 58, 3), "SFM") << r.metric;
  }
}

TEST_F(LatheSpindleBox, RpmLineFollowsTheSpindleOverride) {
  draw(true);
  EXPECT_EQ(text(292, 76, 5), " 1000");
  EXPECT_EQ(text(350, 76, 3), "RPM");
  spindle_override = 50;  // nothing else changes
  draw(false);
  EXPECT_EQ(text(292, 76, 5), "  500");
  spindle_override = 120;
  draw(false);
  EXPECT_EQ(text(292, 76, 5), " 1200");
}

TEST_F(LatheSpindleBox, FeedLinesByTheFDisplayScale) {
  struct row {
    int16_t scale;
    int32_t f;
    const char* line;
  } rows[] = {
      {1, 123456, " 12.3456 "},    // class 230, four decimals
      {10, 123456, " 1.23456 "},   // class 123, five decimals
      {100, 123456, " 0.123456"},  // class 127, six decimals
  };
  for (const row& r : rows) {
    f_display_scale = r.scale;
    word('F') = r.f;
    applied_feed_override = 50;
    draw(true);
    EXPECT_EQ(text(292, 94, 9), r.line) << r.scale;
  }
  applied_feed_override = 100;
}

}  // namespace
