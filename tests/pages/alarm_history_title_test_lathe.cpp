// The lathe's alarm-history title window: drawn on its first call, again
// only when forced or when the history or the active alarms changed.
#include <gtest/gtest.h>

#include <string>

#include "executive/alarms.h"
#include "lathe/pages/active_codes.h"
#include "pages_fixture.h"
#include "screen/frame_buffer_driver.h"
#include "screen/screen_pass.h"

namespace {

// Calls the title window's draw function directly on a window record of its own, so the tests
// decide when a draw is forced.
struct LatheAlarmHistoryTitle : pages_fixture {
  screen_window_rec rec{};
  void SetUp() override {
    pages_fixture::SetUp();
    // Forgets the state remembered from earlier draws, so the first call of each test counts as a
    // first call.
    reset_alarm_history_title_words();
    alarm_count = 0;
    rec.page_id = 3;
    rec.x = 390;
    rec.y = 34;
    rec.desc = &window_desc_table[0];
  }
  void draw(bool forced) {
    set_viewport(rec.x, rec.y, desc_width(rec.desc), desc_height(rec.desc));
    rec.redraw = forced ? 255 : 0;
    draw_alarm_history_title(&rec);
    // Marks the window as drawn and takes back the request, so the next unforced call has only the
    // alarm state to go by.
    rec.drawn = 255;
    rec.redraw = 0;
  }
  bool title_shown() {
    for (const auto& row : screen_text_map)
      if (std::string(row, sizeof row).find("ALARM HISTORY") != std::string::npos) return true;
    return false;
  }
};

TEST_F(LatheAlarmHistoryTitle, DrawsOnlyOnTheFirstCallAForceOrAChange) {
  draw(false);
  EXPECT_TRUE(title_shown());
  // With the map emptied, a title found later proves a new draw.
  clear_screen_text_map();
  draw(false);
  EXPECT_FALSE(title_shown()) << "nothing changed";
  alarm_count = 1;
  draw(false);
  EXPECT_TRUE(title_shown()) << "the active alarms changed";
  clear_screen_text_map();
  // Moves the history on while alarm_count stays at 1, so this change alone must cause the draw.
  ++alarm_history_index;
  draw(false);
  EXPECT_TRUE(title_shown()) << "the history changed";
  clear_screen_text_map();
  draw(true);
  EXPECT_TRUE(title_shown()) << "forced";
  alarm_count = 0;
}

}  // namespace
