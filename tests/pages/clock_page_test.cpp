// REAL-TIME CLOCK: the page draws only when the date or the time text
// changed, looked at no more often than every 25 ticks; WRITE hands the input
// line to the clock or says why not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "pages/clock_page.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "pages_fixture.h"

namespace {

struct ClockPage : pages_fixture {
  screen_window_rec* rec = nullptr;
  void SetUp() override {
    pages_fixture::SetUp();
    reset_clock_page_words();
    machine_ready.store(0);
    message_line_text[0] = 0;
    clear_input_line();
    rec = find_screen_window(PAGE_CLOCK);
    ASSERT_NE(rec, nullptr);
    current_page = previous_page = PAGE_CLOCK;
  }
  void TearDown() override { machine_ready.store(0); }
  void draw(bool full) {
    set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
    rec->redraw = full ? 255 : 0;
    draw_clock_page(rec);
    rec->drawn = 255;
    rec->redraw = 0;
  }
  void write(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
    EXPECT_EQ(filter_clock_key(KWRITE), 0);
    draw(false);
  }
};

}  // namespace

TEST_F(ClockPage, RedrawsOnlyOnAChangedTextAtMostEveryTwentyFiveTicks) {
  tick_count.store(1000);
  draw(true);
  int32_t last_drawing = 1000;
  int drawings = 0;
  clock_texts_rec before = clock_texts_shown;
  for (int32_t t = 1001; t <= 1400; ++t) {
    tick_count.store(t);
    const int32_t texts_before = window_text_draw_count;
    draw(false);
    if (window_text_draw_count == texts_before) continue;
    ++drawings;
    EXPECT_GE(t - last_drawing, 25) << t;
    EXPECT_NE(std::memcmp(&before, &clock_texts_shown, sizeof before), 0) << t;  // a text changed
    before = clock_texts_shown;
    last_drawing = t;
  }
  EXPECT_LE(drawings, 400 / 25);
  EXPECT_GE(drawings, 7);  // eight seconds of ticks: the time text changes every second
}

TEST_F(ClockPage, WriteSetsTheDateOrTheTimeOrSaysWhyNot) {
  struct row {
    int16_t ready;
    const char* typed;
    const char* message;
    const char* date;  // prefix of the date text afterwards, "" not looked at
    const char* time;
  } rows[] = {
      {0, "12-25-2009", "", "12-25-2009", ""},
      {0, "14:30", "", "12-25-2009", "14:30:0"},
      {0, "02-29-2024", "", "02-29-2024", "14:30:"},
      {0, "", "NO INPUT", "02-29-2024", ""},
      {1, "01-01-2020", "PRESS EMG. STOP", "02-29-2024", ""},
  };
  tick_count.store(100);
  draw(true);
  for (const row& r : rows) {
    machine_ready.store(r.ready);
    message_line_text[0] = 0;
    write(r.typed);
    machine_ready.store(0);
    EXPECT_EQ(std::string(message_line_text), r.message) << r.typed;
    EXPECT_EQ(input_line_length, 0) << r.typed;
    char date[clock_date_text_size], time[clock_time_text_size];
    format_current_date(date);
    format_current_time(time);
    EXPECT_EQ(std::string(date).substr(0, std::strlen(r.date)), r.date) << r.typed;
    EXPECT_EQ(std::string(time).substr(0, std::strlen(r.time)), r.time) << r.typed;
    EXPECT_STREQ(clock_texts_shown.date, date) << r.typed;  // shown at once
  }
}
