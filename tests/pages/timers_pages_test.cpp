// OPERATION TIMERS & SETUP and the TIMERS & COUNTERS pane, run through
// main-loop passes on the COMMANDS display: the counters' overflow text,
// ORIGIN and WRITE on each kind of entry, the labelled macro values, the
// pane's value formats, and the box routines the highlight uses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "executive/control_utilities.h"
#include "executive/display_update.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/text_formats.h"
#include "interpreter/macro_variables.h"
#include "interpreter/run_state.h"
#include "pages/help_calc_page.h"
#include "pages/maintenance_page.h"
#include "pages/operator_pages.h"
#include "pages/timers_pages.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "../support/pass_harness.h"
#include "pages_fixture.h"

namespace {

// Exercises the timers page and its pane through the harness's main loop, so a key takes the same
// route as in operation: queued, consumed by a pass, then drawn. Tests set global counters and
// labels directly, choose an entry with select(), send text before the key that uses it, and read
// the result from the globals or from screen_text_map. Enough passes must run before the screen is
// read, since the pane shows a snapshot and not live values.
struct TimersPage : ::testing::Test {
  std::unique_ptr<pass_harness> h;
  void SetUp() override {
    // The stored data is cleared before the harness is built, so that it starts from zeros and not
    // from what an earlier test left.
    std::memset(bbu_image, 0, bbu_image_size);
    h = std::make_unique<pass_harness>();
    pages_test::fresh_pages();
    display_update_mask = 0xFF;
    h->keys({KCCMD});
    pass(3);
    // A fatal failure here keeps the test body from running on some other page, where its keys
    // would mean something else.
    ASSERT_EQ(current_page, PAGE_OPERATION_TIMERS);
    // Cleared after the opening passes, so that a message seen later comes from the test's own
    // keys.
    message_line_text[0] = 0;
  }
  void pass(int n = 2) { h->run(n, 1); }
  // One pass for each key plus one more, so that the effect of the last key is also drawn.
  void press(std::initializer_list<int16_t> keys) {
    h->keys(keys);
    pass(int(keys.size()) + 1);
  }
  // Characters go through the key queue like any other key. An empty string still runs one pass.
  void type(const char* text) {
    for (const char* c = text; *c; ++c) h->keys({int16_t(*c)});
    pass(int(std::strlen(text)) + 1);
  }
  // Sets the entry directly instead of stepping to it, then lets the page redraw with the new
  // selection.
  void select(int16_t entry) {
    timers_selection = entry;
    pass();
  }
  // n characters of the screen text at client pixel (x, y) of the window of page id.
  static std::string text(int16_t page, int x, int y, int n) {
    // Client coordinates are moved to screen pixels and divided down to 8 by 14 character cells.
    // Any pixel inside a cell finds it: screen rows 28 to 41 all give text row 2. The n characters
    // are read onward from that cell, so they have to fit in the same row.
    const screen_window_rec* rec = find_screen_window(page);
    const int px = rec->x + rec->window.client_x0 + x, py = rec->y + rec->window.client_y0 + y;
    return std::string(&screen_text_map[py / 14][px / 8], size_t(n));
  }
  static std::string message() { return std::string(message_line_text); }
};

}  // namespace

// The field is seven characters wide. 9999999 is the last value that fits, and one more turns the
// whole field to stars. Page and pane are both checked because each draws its own copy.
TEST_F(TimersPage, CounterAboveSevenDigitsShowsStars) {
  struct row {
    int32_t counter;
    const char* shown;
  } rows[] = {{10000000, "*******"}, {9999999, "9999999"}, {42, "     42"}};
  for (const row& r : rows) {
    m30_counter_1 = r.counter;
    m30_counter_2 = r.counter;
    pass(30);  // the pane takes a snapshot every 25 ticks
    EXPECT_EQ(text(PAGE_OPERATION_TIMERS, 202, 173, 7), r.shown) << r.counter;
    EXPECT_EQ(text(PAGE_OPERATION_TIMERS, 202, 201, 7), r.shown) << r.counter;
    EXPECT_EQ(text(PAGE_TIMERS_PANE, 140, 103, 7), r.shown) << r.counter;
    EXPECT_EQ(text(PAGE_TIMERS_PANE, 140, 125, 7), r.shown) << r.counter;
  }
}

// Entries run from 0 to 8. Up and left share one direction, down and right the other, and both
// ends wrap.
TEST_F(TimersPage, SelectionWrapsOverTheNineEntries) {
  struct row {
    int16_t from, key, to;
  } rows[] = {{0, KUP, 8}, {0, KLEFT, 8}, {8, KDOWN, 0}, {8, KRIGHT, 0}, {4, KDOWN, 5}, {5, KUP, 4}};
  for (const row& r : rows) {
    select(r.from);
    press({r.key});
    EXPECT_EQ(timers_selection, r.to) << r.from << " " << r.key;
  }
}

// ORIGIN with typed text stores that text; with an empty input line it restores the default label.
TEST_F(TimersPage, OriginOnALabelResetsItThenStoresWhatWasTyped) {
  struct row {
    const char* typed;
    const char* label;
  } rows[] = {{"ABC", "ABC"}, {"", "MACRO LABEL 1"}};
  for (const row& r : rows) {
    // Starting from a third text shows that the label was really replaced in both cases.
    std::strcpy(macro_label_1, "OLD TEXT");
    select(5);
    type(r.typed);
    press({KZORIG});
    EXPECT_STREQ(macro_label_1, r.label);
    EXPECT_EQ(text(PAGE_OPERATION_TIMERS, 47, 238, int(std::strlen(r.label))), r.label);
    EXPECT_EQ(input_line_length, 0);
  }
}

// Six digits are refused as a whole, not shortened to five: the variable number stays 0 and the
// value column shows what #0 reads.
TEST_F(TimersPage, VariableNumberTakesAtMostFiveDigits) {
  write_macro_variable(500, 2.5f);
  struct row {
    const char* typed;
    int32_t variable;
    const char* message;
    const char* value;  // shown after the number
  } rows[] = {
      {"123456", 0, "INVALID NUMBER", "  0.000000"},  // #0 is vacant: 0
      {"500", 500, "", "  2.500000"},
  };
  for (const row& r : rows) {
    // Reset for each row, so that a refused entry is seen to leave 0 in place.
    macro_label_1_var = 0;
    message_line_text[0] = 0;
    select(6);
    type(r.typed);
    press({KWRITE});
    EXPECT_EQ(macro_label_1_var, r.variable) << r.typed;
    EXPECT_EQ(message(), r.message) << r.typed;
    EXPECT_EQ(text(PAGE_OPERATION_TIMERS, 254, 238, 10), r.value) << r.typed;
  }
}

// Two different failures to find a value: a number that is no macro variable gives the error text,
// while a variable that exists but is vacant reads as zero.
TEST_F(TimersPage, RefusedVariableShowsInvalidAndVacantShowsZero) {
  struct row {
    int32_t variable;
    const char* page;
    const char* pane;  // right-aligned in 90 pixels at x 118
  } rows[] = {
      {50, "INVAL.MAC #", "INVAL.MAC #"},  // not a macro variable
      {1, "  0.000000", "   0.000000"},  // a vacant local
  };
  for (const row& r : rows) {
    macro_label_2_var = r.variable;
    pass(30);
    EXPECT_EQ(text(PAGE_OPERATION_TIMERS, 254, 260, int(std::strlen(r.page))), r.page) << r.variable;
    EXPECT_EQ(text(PAGE_TIMERS_PANE, 120, 169, 11), r.pane) << r.variable;
  }
}

TEST_F(TimersPage, OriginOnPowerOnTimeLeavesTheMaintenanceClock) {
  power_on_time = 12 * maintenance_ticks_per_hour;
  operation_time = 5000;
  maintenance_due[0] = 20;  // a job due at 20 power-on hours
  // Taken before ORIGIN, so the same distance to the due time can be demanded afterwards. Had
  // power_on_time been zeroed together with operation_time, this distance would have changed.
  const int32_t left = maintenance_due[0] - maintenance_counter(0);
  select(0);
  press({KZORIG});
  EXPECT_LT(operation_time, 10);  // zeroed; a few passes' ticks since
  // At least, not exactly: the passes that deliver the key may add ticks.
  EXPECT_GE(power_on_time, 12 * maintenance_ticks_per_hour);
  EXPECT_EQ(maintenance_due[0], 20);
  EXPECT_EQ(maintenance_due[0] - maintenance_counter(0), left);
}

TEST_F(TimersPage, OriginZeroesOnlyTheSelectedEntry) {
  struct row {
    int16_t entry;
  } rows[] = {{1}, {2}, {3}, {4}, {6}, {8}};
  for (const row& r : rows) {
    // All six values are made non-zero again for each row, because the row before has zeroed one
    // of them.
    cycle_start_time = 700;
    feed_cutting_time[0] = 800;
    m30_counter_1 = 3;
    m30_counter_2 = 4;
    macro_label_1_var = 100;
    macro_label_2_var = 101;
    select(r.entry);
    press({KZORIG});
    // Comparing two truth values tests both directions at once: the selected entry must be 0 and
    // each of the others must not be. With entry 3, only m30_counter_1 may be 0.
    EXPECT_EQ(cycle_start_time == 0, r.entry == 1) << r.entry;
    EXPECT_EQ(feed_cutting_time[0] == 0, r.entry == 2) << r.entry;
    EXPECT_EQ(m30_counter_1 == 0, r.entry == 3) << r.entry;
    EXPECT_EQ(m30_counter_2 == 0, r.entry == 4) << r.entry;
    EXPECT_EQ(macro_label_1_var == 0, r.entry == 6) << r.entry;
    EXPECT_EQ(macro_label_2_var == 0, r.entry == 8) << r.entry;
  }
}

// Remaining time is the last cycle less the present one, held at 0 once the present cycle runs
// longer: 2000 - 500 gives 1500, and 500 - 2000 gives 0.
TEST_F(TimersPage, PaneRemainingIsNeverNegative) {
  struct row {
    int32_t this_cycle, last_cycle, remaining;
  } rows[] = {{500, 2000, 1500}, {2000, 500, 0}, {700, 700, 0}};
  for (const row& r : rows) {
    this_cycle_time = r.this_cycle;
    last_cycle_times[0] = r.last_cycle;
    pass(30);
    char expected[24];
    // The difference is formatted as unsigned, so a negative one would appear as a huge time.
    format_ticks_hms(expected, uint32_t(r.remaining));
    EXPECT_EQ(text(PAGE_TIMERS_PANE, 105, 74, int(std::strlen(expected))), expected) << r.this_cycle;
  }
}

// The value is first written with six decimals. With a width of 8, a text having an integer part
// is then cut to 9 characters, or 10 with a minus sign: 12345.500000 becomes 12345.500.
TEST(FormatLabelValue, CutsAfterNPlusOneCharactersWithAnIntegerPart) {
  struct row {
    double value;
    const char* text;
  } rows[] = {
      {3.14159265, "3.141593"},     // 8 characters: nothing to cut
      {12345.5, "12345.500"},       // cut to 9
      {-12345.5, "-12345.500"},     // cut to 10 with the sign
      {0.25, "0.250000"},           // no integer part: never cut
      {-0.5, "-0.500000"},
  };
  for (const row& r : rows) {
    char out[label_value_size];
    format_label_value(r.value, out, 8);
    EXPECT_STREQ(out, r.text) << r.value;
  }
}

// The largest double has 309 integer digits; with the sign, the point and six decimals that makes
// 317 characters. The cut then falls inside the digits, so no point is left. At the other end,
// 1.0e-300 rounds to zero.
TEST(FormatLabelValue, HoldsTheWidestDouble) {
  char out[label_value_size];
  format_label_value(-1.7976931348623157e308, out, 8);
  EXPECT_STREQ(out, "-179769313");  // 10 characters of a 317-character text
  format_label_value(1.0e-300, out, 8);
  EXPECT_STREQ(out, "0.000000");
}

// --- the box routines ---

namespace {

// Paints a known background of 56 and selects a colour whose ground is 255, so each erased pixel
// can be told from an untouched one. The viewport covers the whole screen, which makes box
// coordinates and pixel coordinates the same.
struct BoxRows : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    set_viewport(0, 0, 1024, 768);
    fill_screen_rect(0, 0, 100, 100, 56);
    set_colour(7);  // the plain colour attribute: ground 255
  }
  // Counts only columns 11 to 19, the inside of a box from 10 to 20, so a fully erased row gives
  // 9.
  static int erased_in_row(int y) {
    int n = 0;
    for (int x = 11; x <= 19; ++x) n += pages_test::px(x, y) == 255;
    return n;
  }
};

}  // namespace

TEST_F(BoxRows, FillBoxRowsWithoutRowsBetweenErasesNothing) {
  // The result is the row just above the bottom edge, 12 - 1 = 11, even though no row was erased.
  EXPECT_EQ(fill_box_rows(10, 10, 20, 12), 11);
  for (int y = 9; y <= 13; ++y) EXPECT_EQ(erased_in_row(y), 0) << y;
}

TEST_F(BoxRows, FillBoxRowsErasesInsideButTheLastRow) {
  // For a box from 10 to 15, rows 11 to 13 are erased. Row 14 is returned and left as it was, for
  // the caller to deal with.
  EXPECT_EQ(fill_box_rows(10, 10, 20, 15), 14);
  EXPECT_EQ(erased_in_row(10), 0);
  for (int y = 11; y <= 13; ++y) EXPECT_EQ(erased_in_row(y), 9) << y;
  EXPECT_EQ(erased_in_row(14), 0);
  // The side columns belong to the frame and must keep the background.
  EXPECT_EQ(pages_test::px(10, 12), 56);
  EXPECT_EQ(pages_test::px(20, 12), 56);
}

// The same box in which fill_box_rows() alone erases nothing: here row 11 has to be erased as
// well.
TEST_F(BoxRows, DrawBoxWithRowsErasesTheRowBetween) {
  draw_box_with_rows(10, 10, 20, 12, 1);
  EXPECT_EQ(erased_in_row(11), 9);
  EXPECT_EQ(erased_in_row(10), 0);  // the frame's rows
  EXPECT_EQ(erased_in_row(12), 0);
}

// A pass that finds some of the pane's values changed draws only their
// rows: the pane then looks exactly as when it is drawn whole.
TEST_F(TimersPage, PaneRowsDrawnAloneMatchTheWholePane) {
  screen_window_rec* rec = find_screen_window(PAGE_TIMERS_PANE);
  ASSERT_NE(rec, nullptr);
  const int x = rec->x, y = rec->y, w = desc_width(rec->desc), hgt = desc_height(rec->desc);
  const struct {
    const char* what;
    // The changes build on one another, since nothing is reset between them. Setting the cycle to
    // 20 * 9000 therefore passes the last cycle of 20 * 7322 set just before and drives the
    // remaining time to 0.
    void (*change)();
  } changes[] = {
      {"this cycle", [] { this_cycle_time = this_cycle_time + 20 * 3725; }},
      {"last cycle", [] { last_cycle_times[0] = 20 * 7322; }},
      {"this cycle past the last", [] { this_cycle_time = 20 * 9000; }},
      {"counter 1", [] { m30_counter_1 = 10000000; }},
      {"counter 2", [] { m30_counter_2 = 42; }},
      {"label variable refused", [] { macro_label_2_var = 50; }},
      {"label variable vacant", [] { macro_label_2_var = 1; }},
      {"nothing", [] {}},
  };
  // Draws the pane directly, outside the main loop, so that the redraw flag alone decides between
  // a whole draw and one of changed rows.
  auto draw = [&](bool full) {
    set_viewport(int16_t(x), int16_t(y), int16_t(w), int16_t(hgt));
    rec->redraw = full ? 255 : 0;
    draw_timers_pane(rec);
    rec->drawn = 255;
    rec->redraw = 0;
  };
  // Gives the first partial draw a complete picture to build on.
  draw(true);
  for (const auto& c : changes) {
    c.change();
    timers_pane_next_tick = int32_t(tick_count.load());  // a snapshot at this draw
    draw(false);
    // The partial result has to be captured before the full draw below overwrites it.
    const uint64_t rows_drawn = pages_test::region_hash(x, y, w, hgt);
    const std::string text_drawn(&screen_text_map[y / 14][x / 8], size_t(w / 8));
    draw(true);
    EXPECT_EQ(pages_test::region_hash(x, y, w, hgt), rows_drawn) << c.what;
    EXPECT_EQ(std::string(&screen_text_map[y / 14][x / 8], size_t(w / 8)), text_drawn) << c.what;
  }
}
