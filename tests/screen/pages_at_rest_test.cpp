// The drawing rule: a page draws only what changed since its last drawing,
// so screen passes over a screen that stands still draw nothing at all. The
// drawn area is what the drawing operations report to the window.
#include <gtest/gtest.h>

#include "emulator/run_stats.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "pages_support.h"

namespace {

struct rest_case {
  const char* name;
  int32_t mode;
  int16_t display;
  int16_t page;
  int16_t ready;  // machine ready (servos on)
};

// The first screen (display -1, ALARM page current), the ALARMS page with and
// without the servos, its history view, and the MESSAGES page.
const rest_case rest_cases[] = {
    {"first screen", MODE_ZERO_RET, -1, PAGE_ALARM, 0},
    {"ALARMS, servos off", MODE_ZERO_RET, DISPLAY_ALARMS, PAGE_ALARM, 0},
    {"ALARMS, no alarm", MODE_MEM, DISPLAY_ALARMS, PAGE_ALARM, 1},
    {"MESSAGES", MODE_MEM, DISPLAY_MESSAGES, PAGE_MESSAGES, 1},
    {"SETTING", MODE_MEM, DISPLAY_SETTING, PAGE_SETTINGS, 1},
    {"MAINTENANCE", MODE_MEM, DISPLAY_COMMANDS, 58, 1},
    {"PALLET SCHEDULE TABLE", MODE_MEM, DISPLAY_COMMANDS, 23, 1},
};

uint64_t drawn() { return screen_drawn_pixels.load(); }

}  // namespace

TEST(PagesAtRest, PassesOverAStillScreenDrawNothing) {
  for (const rest_case& c : rest_cases) {
    for (int16_t view : {ALARM_VIEW_LIST, ALARM_VIEW_HISTORY}) {
      if (view != ALARM_VIEW_LIST && c.page != PAGE_ALARM) continue;
      pages_test::fresh_pages();
      reset_alarm_pages_words();
      alarm_page_view = view;
      machine_ready.store(c.ready);
      operating_mode = c.mode;
      current_display = c.display;
      current_page = previous_page = c.page;
      // 7: the MAINTENANCE sub-display, 15 the pallet schedule's.
      current_sub_display = c.display == DISPLAY_COMMANDS ? (c.page == 23 ? 15 : 7) : 0;
      // The first passes compose the screen.
      for (int i = 0; i < 3; ++i) run_screen_pass();
      uint64_t composed = drawn();
      for (int i = 0; i < 50; ++i) run_screen_pass();
      EXPECT_EQ(drawn(), composed) << c.name << ", view " << view << ": "
                                   << double(drawn() - composed) / (1024 * 768) << " screens drawn at rest";
    }
  }
}

TEST(PagesAtRest, AChangeStillDrawsAtTheNextPass) {
  pages_test::fresh_pages();
  reset_alarm_pages_words();
  machine_ready.store(1);
  operating_mode = MODE_MEM;
  current_display = DISPLAY_ALARMS;
  current_page = previous_page = PAGE_ALARM;
  for (int i = 0; i < 3; ++i) run_screen_pass();
  ASSERT_NE(pages_test::screen_text().find("NO ALARM"), std::string::npos);
  // The servos go off: the list shows 102 in the very next pass.
  machine_ready.store(0);
  uint64_t before = drawn();
  run_screen_pass();
  EXPECT_GT(drawn(), before);
  EXPECT_NE(pages_test::screen_text().find("102 SERVOS OFF"), std::string::npos);
}
