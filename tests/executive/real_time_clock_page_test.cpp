// The full-screen real-time clock page, one pass at a time on fresh control
// RAM and a fresh screen with the real fonts, the clock held at a fixed
// moment: a golden snapshot with the date selected (written as a PPM under
// the build folder's pages-snapshots), the field keys with the display copy
// they keep or take, WRITE with typed text, and a key during motion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "executive/controller_mailbox.h"
#include "../screen/pages_support.h"
#include "../support/pass_harness.h"
#include "emulator/date_time.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/real_time_clock_page.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"

namespace {

struct RealTimeClockPage : ::testing::Test {
  pass_harness harness;
  void SetUp() override {
    pages_test::fresh_pages();
    tick_count.store(100);
    // Saturday 14 March 2026, 09:26:53, read from the chip at tick 100.
    clock_rec at{53, 26, 9, 14, 2, 126, 0, 0, 0};
    clock_base_seconds = clock_to_seconds(&at, nullptr);
    clock_base_tick = 100;
    clock_last_update_tick = 0;
    update_clock_rec(true);
    machine_ready.store(0);  // E-STOP engaged: the clock may be written
  }
  // One pass with key, the texts drawn.
  static void pass(int16_t key = 0) { show_real_time_clock_page(0, 1, key); }
  static std::string display_date() {
    char text[clock_date_text_size];
    format_display_date(text);
    return text;
  }
  static std::string display_time() {
    char text[clock_time_text_size];
    format_display_time(text);
    return text;
  }
};

TEST_F(RealTimeClockPage, GoldenWithTheDateSelected) {
  pass(KDOWN);
  pass();
  pages_test::save_region("real_time_clock_page", 0, 0, 720, 250);
  EXPECT_EQ(pages_test::text_row(3), "        REAL-TIME CLOCK");
  EXPECT_EQ(pages_test::text_row(5),
            "        Adjust using the left and right cursor arrows or the jog handle.");
  EXPECT_EQ(clock_page_field, 1);
  // The chamfered frame around the date only.
  EXPECT_NE(pages_test::px(300, 170), 255);
  EXPECT_EQ(pages_test::px(256, 170), 255) << "the corner is cut";
  EXPECT_EQ(pages_test::px(300, 200), 255) << "no frame around the time";
  EXPECT_EQ(pages_test::region_hash(0, 0, 720, 250), 14874141052127872552ull) << "golden hash of the page";
}

TEST_F(RealTimeClockPage, LeavingAFieldErasesItsFrame) {
  pass(KDOWN);
  pass();
  ASSERT_NE(pages_test::px(300, 170), 255);
  pass(KDOWN);  // on to the time: the date's frame goes
  pass();
  EXPECT_EQ(pages_test::px(300, 170), 255);
  EXPECT_NE(pages_test::px(300, 200), 255);
  pass(KHOME);  // no field: no frame left
  pass();
  EXPECT_EQ(pages_test::px(300, 170), 255);
  EXPECT_EQ(pages_test::px(300, 200), 255);
  EXPECT_EQ(pages_test::px(256, 190), 255);
}

TEST_F(RealTimeClockPage, HelpLinesWithoutAFieldAndInJog) {
  operating_mode = MODE_JOG;
  pass();
  EXPECT_EQ(pages_test::text_row(5),
            "        Use the up and down cursor arrows to select the date or time.");
  EXPECT_EQ(pages_test::text_row(7),
            "        Adjust by jog handle: use up and down arrows to access date/time.");
  EXPECT_EQ(pages_test::text_row(9),
            "   Jog mode active. Use L/R arrows to adjust or change mode to use jog handle.");
}

TEST_F(RealTimeClockPage, DownFromTheDateKeepsTheEditedCopyUpRecopies) {
  pass(KDOWN);  // the date: the clock copied, the blink started
  EXPECT_EQ(clock_page_field, 1);
  EXPECT_EQ(clock_page_edited, -1);
  EXPECT_EQ(clock_page_next_blink, 125);
  pass(KRIGHT);
  EXPECT_EQ(display_date(), "03-15-2026");
  tick_count.store(110);
  pass(KDOWN);  // the time: the edited date stays, no new blink
  EXPECT_EQ(clock_page_field, 2);
  EXPECT_EQ(display_date(), "03-15-2026");
  EXPECT_EQ(clock_page_next_blink, 125);
  pass(KLEFT);
  EXPECT_EQ(display_time(), "09:25:53");
  tick_count.store(120);
  pass(KUP);  // back on the date: a fresh copy of the clock
  EXPECT_EQ(clock_page_field, 1);
  EXPECT_EQ(display_date(), "03-14-2026");
  EXPECT_EQ(display_time(), "09:26:53");
  EXPECT_EQ(clock_page_next_blink, 145);
  pass(KUP);
  pass(KUP);  // from no field up to the time
  EXPECT_EQ(clock_page_field, 2);
  pass(KDOWN);
  EXPECT_EQ(clock_page_field, 0) << "down from the time: no field";
  pass(KPDOWN);
  EXPECT_EQ(clock_page_field, 1);
  pass(KHOME);
  EXPECT_EQ(clock_page_field, 0);
  EXPECT_EQ(clock_page_edited, 0);
  EXPECT_EQ(clock_page_blink, 0);
}

TEST_F(RealTimeClockPage, TheEditedFieldBlinksEvery25Ticks) {
  pass(KDOWN);
  const struct { int32_t tick; int16_t colour; } rows[] = {{124, 0}, {125, 0x47}, {149, 0x47}, {150, 0}, {175, 0x47}};
  for (const auto& r : rows) {
    tick_count.store(r.tick);
    pass();
    EXPECT_EQ(clock_page_blink, r.colour) << "tick " << r.tick;
  }
}

TEST_F(RealTimeClockPage, WriteGivesTheTypedTextToBothSetters) {
  // The same WRITE: a date reaches the date setter, a time the time setter.
  const struct { const char* typed; const char* date; const char* hours_minutes; } rows[] = {
      {"03-20-2027", "03-20-2027", nullptr},
      {"10:20", nullptr, "10:20"},
  };
  for (const auto& r : rows) {
    pass(KDOWN);
    for (const char* p = r.typed; *p; ++p) pass(int16_t(*p));
    EXPECT_STREQ(input_line, r.typed);
    EXPECT_EQ(pages_test::text_row(get_screen_metric(4) - 1), r.typed) << "the typed text is echoed";
    pass(KWRITE);
    if (r.date) {
      EXPECT_EQ(display_date(), r.date) << r.typed;
    }
    if (r.hours_minutes) {
      EXPECT_EQ(display_time().substr(0, 5), r.hours_minutes) << r.typed;
    }
    EXPECT_EQ(input_line_length, 0);
    EXPECT_EQ(clock_page_field, 0);
    EXPECT_EQ(clock_page_edited, 0);
  }
}

TEST_F(RealTimeClockPage, TheLineTakesAtMost21Characters) {
  for (int i = 0; i < 25; ++i) pass('1');
  pass('x');  // not a clock character
  EXPECT_EQ(input_line_length, 21);
  EXPECT_EQ(std::string(input_line), std::string(21, '1'));
}

TEST_F(RealTimeClockPage, AKeyDuringMotionChangesNothing) {
  machine_ready.store(1);
  // Moving: X under manual control (MILL), the controller's busy word (LATHE, whose busy test reads no axis state).
  if constexpr (is_lathe) controller_mailbox.busy.store(1);
  else axis_state_words[0].store(AXIS_MANUAL_MOTION);
  pass(KDOWN);
  EXPECT_EQ(clock_page_field, 0);
  EXPECT_EQ(std::string(message_line_text), "NOT AVAILABLE");
  axis_state_words[0].store(0);
  controller_mailbox.busy.store(0);
}

}  // namespace
