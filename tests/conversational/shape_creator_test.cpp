// The shape creator in both configurations: the table editor's rules (the
// follow-down of X and Y, the type digit, the handle's type wrap, the
// chamfer refusal, INSERT and its messages, pending values dropped on a row
// change), the drawing (a corner too large for its line, a cornered line
// before an arc, the last row rounding into row 1), the zoom and the view,
// the boxes and hints, the help popup and the keys the page lets through,
// and a picture of the whole creator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "config.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "emulator/keys.h"
#include "executive/control_ram.h"
#include "executive/input_line.h"
#include "executive/check_words.h"
#include "program/program_memory.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "screen/frame_buffer_driver.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

struct shape_creator_test : ::testing::Test {
  void SetUp() override {
    reset_control_ram();
    // A sound program directory: F2 stores the shapes in program memory,
    // whose directory check would otherwise wait a second of ticks.
    directory_check_word = int16_t(~program_directory_crc());
    pages_test::fresh_pages();
    current_page = PAGE_CONVERSATIONAL;
    current_display = DISPLAY_CONVERSATIONAL;
    set_setting(SETTING_DIMENSIONING, 0);
    jog_handle_count.store(0);
    // What the shape selector does when it is set up and opens the creator.
    shape_extent_w = 48810;
    shape_extent_h = 30510;
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    reset_shape_names();
    clear_shape_view_flags();
    shape_current_shape = 0;
    shape_current_row = shape_first_row = 0;
    shape_current_column = 1;
    open_shape_creator();
    message_line_text[0] = 0;
  }
  void TearDown() override { close_all_popups(0); }

  static int32_t* row(int16_t r) { return &shape_table[0][r * shape_row_size]; }
  static void set_row(int16_t r, int32_t type, int32_t x, int32_t y, int32_t arc = 0, int32_t chamfer = 0,
                      int32_t radius = 0) {
    int32_t* p = row(r);
    p[SHAPE_TYPE] = type, p[SHAPE_X] = x, p[SHAPE_Y] = y, p[SHAPE_ARC_RADIUS] = arc;
    p[SHAPE_CHAMFER] = chamfer, p[SHAPE_CORNER_RADIUS] = radius;
    if (chamfer || radius) p[SHAPE_CORNER_SLOT] = 2 * r;
  }
  // One pass of the creator with a key offered as the page's filter would.
  static void pass(int16_t key = 0) {
    if (key) filter_conversational_key(key);
    run_shape_creator();
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static void go_to(int16_t r, int16_t column) {
    shape_current_row = r;
    shape_first_row = r > 4 ? int16_t(r - 4) : int16_t(0);
    shape_current_column = column;
  }
  static void dial(int32_t counts) {
    jog_handle_count.store(jog_handle_count.load() + counts);
    pass();
  }
  static std::string screen() {
    std::string out;
    for (const auto& r : screen_text_map) out.append(r, sizeof r).push_back('\n');
    return out;
  }
  static bool shows(const std::string& text) { return screen().find(text) != std::string::npos; }
  static int32_t sx(int32_t x) { return shape_view.x + shape_view.w / 2 + shape_units_to_pixels(x); }
  static int32_t sy(int32_t y) { return shape_view.y + shape_view.h / 2 - shape_units_to_pixels(y); }
  static bool drawn_at(int32_t x, int32_t y) { return pages_test::px(int(sx(x)), int(sy(y))) != 255; }
  // A line with a chamfer, a line, an arc rounded into the top line, back to the start.
  static void arc_shape() {
    set_row(1, SHAPE_FEED, 15000, 0, 0, 1000);
    set_row(2, SHAPE_FEED, 15000, 5000);
    set_row(3, SHAPE_CCW, 15000, 15000, 6000, 0, 1500);
    set_row(4, SHAPE_FEED, 0, 15000);
    set_row(5, SHAPE_FEED, 0, 0);
  }
  // A closed square of 1 inch, rows 1-4, back at the start point.
  static void square() {
    set_row(1, SHAPE_FEED, 10000, 0);
    set_row(2, SHAPE_FEED, 10000, 10000);
    set_row(3, SHAPE_FEED, 0, 10000);
    set_row(4, SHAPE_FEED, 0, 0);
  }
};

// --- the table editor ---

TEST_F(shape_creator_test, NewXMovesTheRowsThatHeldTheSameValueOnly) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  pass();
  for (int16_t r = 1; r <= 6; ++r) set_row(r, SHAPE_FEED, r >= 3 && r <= 5 ? 10000 : 20000, r * 1000);
  go_to(3, SHAPE_X);
  type("1.5");
  pass(KWRITE);
  const int32_t expected[7] = {0, 20000, 20000, 15000, 15000, 15000, 20000};
  for (int16_t r = 1; r <= 6; ++r) EXPECT_EQ(row(r)[SHAPE_X], expected[r]) << "row " << r;
  EXPECT_EQ(shape_current_column, SHAPE_Y);  // stepped on
  EXPECT_EQ(input_line_length, 0);
}

TEST_F(shape_creator_test, ATypeDigitIsTakenWithoutWrite) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  struct digit_case {
    const char* typed;
    int32_t type;
  };
  pass();
  for (const digit_case c : {digit_case{"7", SHAPE_NONE}, digit_case{"2", SHAPE_CW}, digit_case{"0", SHAPE_NONE},
                             digit_case{"3", SHAPE_CCW}, digit_case{"1", SHAPE_FEED}}) {
    go_to(2, SHAPE_TYPE);
    type(c.typed);
    pass();
    EXPECT_EQ(row(2)[SHAPE_TYPE], c.type) << c.typed;
    EXPECT_EQ(shape_current_column, SHAPE_X) << c.typed;
    EXPECT_EQ(input_line_length, 0);
  }
}

TEST_F(shape_creator_test, TheHandleWrapsTheTypeToTheOtherEnd) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  struct wrap_case {
    int32_t counts, pending;
  };
  pass();
  set_row(1, SHAPE_FEED, 10000, 0);
  for (const wrap_case c : {wrap_case{3, SHAPE_NONE}, wrap_case{4, SHAPE_FEED}, wrap_case{-1, SHAPE_NONE},
                            wrap_case{1, SHAPE_CW}}) {
    go_to(1, SHAPE_TYPE);
    pass();
    clear_pending_shape_values();
    dial(c.counts);
    EXPECT_TRUE(has_pending_shape_value(SHAPE_TYPE));
    EXPECT_EQ(get_pending_shape_value(SHAPE_TYPE), c.pending) << c.counts;
    EXPECT_EQ(row(1)[SHAPE_TYPE], SHAPE_FEED);  // not written yet
  }
}

TEST_F(shape_creator_test, TheHandleDifferenceIsASigned16BitCount) {
  pass();
  set_row(1, SHAPE_FEED, 10000, 0);
  go_to(1, SHAPE_X);
  jog_handle_count.store(0x7FFFFFF0);
  pass();  // taken as a huge jump once: the value only has to be consistent
  clear_pending_shape_values();
  jog_handle_count.store(int32_t(0x7FFFFFF0u + 0x10002u));  // 65538 counts: 2 as 16 bits
  pass();
  EXPECT_EQ(get_pending_shape_value(SHAPE_X), 10000 + 2 * 1000);
}

TEST_F(shape_creator_test, HandleCountsTurnedBeforeTheOpeningAreNotDialled) {
  shape_creator_open = 0;
  jog_handle_count.store(500);
  open_shape_creator();
  pass();
  pass();
  EXPECT_FALSE(has_pending_shape_value(-1));
  dial(1);
  EXPECT_EQ(get_pending_shape_value(SHAPE_X), 1000);
}

TEST_F(shape_creator_test, AChamferBetweenALineAndAnArcIsSetBackWhenTyped) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  pass();
  set_row(1, SHAPE_FEED, 10000, 0);
  set_row(2, SHAPE_CW, 20000, 10000, 10000);
  go_to(1, SHAPE_CHAMFER);
  type(".1");
  pass(KWRITE);
  EXPECT_EQ(row(1)[SHAPE_CHAMFER], 0);
  // The same value dialled and committed stays.
  go_to(1, SHAPE_CHAMFER);
  shape_jog_step = 1000;
  dial(1);
  clear_input_line();
  pass(KWRITE);
  EXPECT_EQ(row(1)[SHAPE_CHAMFER], 1000);
  EXPECT_FALSE(has_pending_shape_value(-1));
  // Between two lines a typed chamfer stays, clears the radius and takes its slot.
  set_row(2, SHAPE_FEED, 20000, 10000);
  row(1)[SHAPE_CORNER_RADIUS] = 500;
  go_to(1, SHAPE_CHAMFER);
  type(".1");
  pass(KWRITE);
  EXPECT_EQ(row(1)[SHAPE_CHAMFER], 1000);
  EXPECT_EQ(row(1)[SHAPE_CORNER_RADIUS], 0);
  EXPECT_EQ(row(1)[SHAPE_CORNER_SLOT], 2);
}

TEST_F(shape_creator_test, InsertSaysGuardedCodeOnRowZeroAndTableFullWithThirtyRows) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  pass();
  go_to(0, SHAPE_X);
  pass(KINSERT);
  EXPECT_STREQ(message_line_text, "GUARDED CODE");
  for (int16_t r = 1; r < shape_row_count; ++r) set_row(r, SHAPE_FEED, r, r);
  go_to(3, SHAPE_X);
  message_line_text[0] = 0;
  pass(KINSERT);
  EXPECT_STREQ(message_line_text, "TABLE FULL");
  EXPECT_EQ(row(3)[SHAPE_TYPE], SHAPE_FEED);
  EXPECT_EQ(row(4)[SHAPE_X], 4);
}

TEST_F(shape_creator_test, InsertMovesRowsAndTheirCornerSlotsDown) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  pass();
  square();
  set_row(2, SHAPE_FEED, 10000, 10000, 0, 0, 500);  // slot 4
  go_to(2, SHAPE_X);
  pass(KINSERT);
  EXPECT_EQ(row(2)[SHAPE_TYPE], SHAPE_NONE);
  EXPECT_EQ(row(2)[SHAPE_X], 10000);       // its other values stay
  EXPECT_EQ(row(2)[SHAPE_CORNER_SLOT], 0);  // the slot moved with its row
  EXPECT_EQ(row(3)[SHAPE_CORNER_SLOT], 6);
  EXPECT_EQ(row(3)[SHAPE_CORNER_RADIUS], 500);
  EXPECT_EQ(row(5)[SHAPE_X], 0);
  EXPECT_EQ(row(5)[SHAPE_TYPE], SHAPE_FEED);
}

TEST_F(shape_creator_test, RowZeroRefusesItsTypeAndAWrongNumberKeepsTheLine) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  pass();
  go_to(0, SHAPE_TYPE);
  type("1");
  pass(KWRITE);
  EXPECT_STREQ(message_line_text, "NOT AVAILABLE");
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(row(0)[SHAPE_TYPE], SHAPE_START);
  go_to(0, SHAPE_X);
  type("1.2.3");
  pass(KWRITE);
  EXPECT_STREQ(message_line_text, "INVALID NUMBER");
  EXPECT_EQ(input_line_length, 5);
  EXPECT_EQ(row(0)[SHAPE_X], 0);
}

TEST_F(shape_creator_test, PendingValuesDropOnARowChange) {
  pass();
  square();
  go_to(2, SHAPE_X);
  pass();
  dial(2);
  EXPECT_TRUE(has_pending_shape_value(SHAPE_X));
  pass(KDOWN);
  EXPECT_EQ(shape_current_row, 3);
  EXPECT_FALSE(has_pending_shape_value(-1));
  EXPECT_EQ(row(2)[SHAPE_X], 10000);
  // UNDO drops the current column's only.
  dial(1);
  shape_current_column = SHAPE_Y;
  dial(1);
  pass(KUNDO);
  EXPECT_TRUE(has_pending_shape_value(SHAPE_X));
  EXPECT_FALSE(has_pending_shape_value(SHAPE_Y));
}

TEST_F(shape_creator_test, CoordinateAtAngle) {
  struct angle_case {
    int16_t dimensioning;
    int32_t x_from, y_base, x_to, angle, result;
  };
  // tan(270 - 225) = 1: half the X change added; tan(270 - 315) = -1.
  for (const angle_case c : {angle_case{0, 0, 10000, 20000, 2250000, 20000},
                             angle_case{0, 0, 10000, 20000, 3150000, 0},
                             angle_case{1, 1000, 500, 3000, 2250000, 1500},
                             angle_case{0, 20000, 0, 0, 2250000, -10000}}) {
    set_setting(SETTING_DIMENSIONING, c.dimensioning);
    EXPECT_NEAR(coordinate_at_angle(c.x_from, c.y_base, c.x_to, c.angle), c.result, 1) << c.angle;
  }
}

// --- drawing ---

TEST_F(shape_creator_test, ACornerLargerThanItsNextLineSkipsOnlyThatRow) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  set_row(1, SHAPE_FEED, 10000, 0, 0, 0, 8000);  // next line is 0.5 long
  set_row(2, SHAPE_FEED, 10000, 5000);
  set_row(3, SHAPE_FEED, 0, 5000);
  set_row(4, SHAPE_FEED, 0, 0);
  pass();
  pass();
  EXPECT_STREQ(message_line_text, "LINE TOO SMALL");
  EXPECT_FALSE(drawn_at(5000, 0));     // row 1 is missing
  EXPECT_TRUE(drawn_at(10000, 2500));  // rows 2 to 4 are drawn
  EXPECT_TRUE(drawn_at(5000, 5000));
  EXPECT_TRUE(drawn_at(0, 2500));
}

TEST_F(shape_creator_test, ACorneredLineBeforeAnArcEndsTheDrawing) {
  set_row(1, SHAPE_FEED, 10000, 0, 0, 0, 2000);
  set_row(2, SHAPE_CCW, 10000, 10000, 5000);
  set_row(3, SHAPE_FEED, 0, 10000);
  set_row(4, SHAPE_FEED, 0, 0);
  pass();
  pass();
  EXPECT_FALSE(drawn_at(5000, 0));
  EXPECT_FALSE(drawn_at(5000, 10000));
  EXPECT_FALSE(drawn_at(0, 5000));
  EXPECT_STREQ(message_line_text, "");
}

TEST_F(shape_creator_test, TheLastRowRoundsIntoRowOnesLine) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  square();
  set_row(4, SHAPE_FEED, 0, 0, 0, 0, 2000);
  pass();
  pass();
  const shape_corner_rec& cut = shape_corner_table[8];
  const shape_corner_rec& restart = shape_corner_table[9];
  EXPECT_EQ(cut.kind, CORNER_CHAMFER);  // the line's own piece
  EXPECT_NEAR(cut.x, 0, 1);
  EXPECT_NEAR(cut.y, 2000, 1);
  EXPECT_EQ(restart.kind, CORNER_CCW);  // down then right: a left turn
  EXPECT_NEAR(restart.x, 2000, 1);
  EXPECT_NEAR(restart.y, 0, 1);
  EXPECT_EQ(restart.radius, 2000);
}

TEST_F(shape_creator_test, AChamferAndARoundingOnAnArcFillTheirCornerEntries) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  arc_shape();
  pass();
  pass();
  EXPECT_EQ(shape_corner_table[2].kind, CORNER_CHAMFER);
  EXPECT_NEAR(shape_corner_table[2].x, 14000, 1);
  EXPECT_EQ(shape_corner_table[3].kind, CORNER_CHAMFER);
  EXPECT_NEAR(shape_corner_table[3].y, 1000, 1);
  EXPECT_EQ(shape_corner_table[6].kind, SHAPE_CCW);
  EXPECT_EQ(shape_corner_table[7].kind, CORNER_CCW);
  EXPECT_EQ(shape_corner_table[7].radius, 1500);
  EXPECT_NEAR(shape_corner_table[7].y, 15000, 1);  // back on the top line
  EXPECT_LT(shape_corner_table[7].x, 15000);
  EXPECT_TRUE(drawn_at(0, 7500));  // the drawing went on to the end
}

TEST_F(shape_creator_test, ACommittedChamferOnAnArcDrawsTheArcWhole) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  // Left open by the control, decided: the arc is drawn whole, the chamfer
  // ignored and both corner entries get the row's end point.
  set_row(1, SHAPE_FEED, 10000, 0);
  set_row(2, SHAPE_CCW, 10000, 10000, 6000, 1000);
  set_row(3, SHAPE_FEED, 0, 10000);
  set_row(4, SHAPE_FEED, 0, 0);
  pass();
  pass();
  for (int e : {4, 5}) {
    EXPECT_EQ(shape_corner_table[e].x, 10000) << e;
    EXPECT_EQ(shape_corner_table[e].y, 10000) << e;
  }
  EXPECT_EQ(shape_corner_table[4].kind, SHAPE_CCW);
  EXPECT_TRUE(drawn_at(5000, 10000));  // the drawing goes on
  EXPECT_STREQ(message_line_text, "");
}

TEST_F(shape_creator_test, DashDotLinesRepeatEveryThirtyPixelsAndEndAtTheFarEnd) {
  // Dashes 10-14, 18-36, 40-44, 48-66 and the cut one at 70.
  const int on[] = {10, 12, 14, 18, 30, 36, 40, 44, 48, 66, 70};
  const int off[] = {9, 15, 17, 37, 39, 45, 47, 67, 69, 71};
  for (int reversed = 0; reversed < 2; ++reversed) {
    fill_screen_rect(0, 0, 1024, 768, 255);
    set_colour(23);
    if (reversed) {
      draw_dash_dot_hline(70, 100, 10);
      draw_dash_dot_vline(200, 70, 0, 10);
    } else {
      draw_dash_dot_hline(10, 100, 70);
      draw_dash_dot_vline(200, 10, 0, 70);
    }
    for (int x : on) EXPECT_NE(pages_test::px(x, 100), 255) << x;
    for (int x : off) EXPECT_EQ(pages_test::px(x, 100), 255) << x;
    for (int y : on) EXPECT_NE(pages_test::px(200, y), 255) << y;
    for (int y : off) EXPECT_EQ(pages_test::px(200, y), 255) << y;
  }
}

// --- zoom and view ---

TEST_F(shape_creator_test, TheFirstPassFitsTheScale) {
  pass();
  EXPECT_EQ(shape_scale_inch, 86.0);
  set_setting(SETTING_DIMENSIONING, 1);
  fit_shape_scale(420, 263, 124000, 77500);
  EXPECT_EQ(shape_scale_metric, 33.0);
}

TEST_F(shape_creator_test, ZoomStopsAtItsLimits) {
  pass();
  pass(KFUN4);
  ASSERT_TRUE(shape_zoom_on);
  shape_scale_inch = 190.0;
  pass(KPUP);
  EXPECT_EQ(shape_scale_inch, 285.0);
  pass(KPUP);
  EXPECT_EQ(shape_scale_inch, 285.0);
  shape_scale_inch = 2.5;
  pass(KPDOWN);
  EXPECT_NEAR(shape_scale_inch, 2.5 / 1.5, 1e-9);
  pass(KPDOWN);
  EXPECT_NEAR(shape_scale_inch, 2.5 / 1.5, 1e-9);
  pass(KHOME);  // fits again
  EXPECT_EQ(shape_scale_inch, 86.0);
}

TEST_F(shape_creator_test, ScrollingStopsAtItsBounds) {
  pass();
  pass(KFUN4);
  const int16_t y0 = shape_creator_window.client_y0;
  // UP scrolls while the box's bottom is below y0 + 10.
  pass();
  const int32_t top = shape_view.y;
  pass(KUP);
  EXPECT_EQ(shape_view.y, top - 10);
  shape_view.y = y0 + 10 - shape_view.h;
  const int32_t high = shape_view.y;
  pass(KUP);
  EXPECT_EQ(shape_view.y, high);
  shape_view.y = y0 + 263;
  pass(KDOWN);
  EXPECT_EQ(shape_view.y, y0 + 263);
  pass(KHOME);
  const int32_t centred = shape_view.y;
  pass(KDOWN);
  EXPECT_EQ(shape_view.y, centred + 10);
  const int32_t left = shape_view.x;
  pass(KRIGHT);
  EXPECT_EQ(shape_view.x, left + 10);
  EXPECT_EQ(shape_current_column, 1);  // the table took no key
}

TEST_F(shape_creator_test, AMarkerOutOfViewScrollsTwentyPixelsPerMove) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  pass();
  pass();
  // A point just past the right edge of the frame.
  const int32_t right = shape_creator_window.client_x0 + 615;
  const int32_t x = int32_t((right + 5 - (shape_view.x + shape_view.w / 2)) / shape_scale_inch * 10000) + 100;
  set_row(1, SHAPE_FEED, x, 0);
  const int32_t before = shape_view.x;
  pass(KDOWN);
  EXPECT_EQ(shape_view.x, before - 20);
  pass();
  EXPECT_EQ(shape_view.x, before - 20);
  EXPECT_EQ(shape_cursor_x, sx(x));
}

// --- boxes ---

TEST_F(shape_creator_test, Jog10TwiceGivesOneInchAndAThirdTimeTenUnits) {
  pass();
  struct step_case {
    int16_t key;
    int32_t step;
    const char* text;
  };
  for (const step_case c : {step_case{KJOG10, 10, "Jog step size: 0.001 "}, step_case{KJOG10, 10000, "Jog step size: 1.0   "},
                            step_case{KJOG10, 10, "Jog step size: 0.001 "}, step_case{KJOGH, 100, "Jog step size: 0.01  "},
                            step_case{KJOG1, 1, "Jog step size: 0.0001"}, step_case{KJOGT, 1000, "Jog step size: 0.1   "}}) {
    pass(c.key);
    EXPECT_EQ(shape_jog_step, c.step);
    EXPECT_TRUE(shows(c.text)) << c.text;
  }
}

TEST_F(shape_creator_test, TableValuesAreRightAlignedInTenCharacters) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  set_row(1, SHAPE_FEED, 12345, -5000);
  pass();
  EXPECT_TRUE(shows("    0.0000")) << screen();
  EXPECT_TRUE(shows("1 FEED ")) << screen();
  EXPECT_TRUE(shows("    1.2345     -0.5000")) << screen();
  EXPECT_TRUE(shows(" START ")) << screen();
  set_setting(SETTING_DIMENSIONING, 1);
  pass();
  EXPECT_TRUE(shows("    12.345      -5.000")) << screen();
}

TEST_F(shape_creator_test, DeltasOnRowZeroAndBelowANoneRow) {
  set_row(0, SHAPE_START, -12000, 3000);
  set_row(4, SHAPE_NONE, 5000, 5000);
  set_row(5, SHAPE_FEED, 20000, 1000);
  pass();
  EXPECT_TRUE(shows("Delta X:    1.2000")) << screen();
  EXPECT_TRUE(shows("    0.3000")) << screen();
  go_to(5, SHAPE_X);
  pass();
  EXPECT_TRUE(shows("Delta X:    1.5000")) << screen();  // from row 4's stored values
  EXPECT_TRUE(shows("    0.4000")) << screen();
}

TEST_F(shape_creator_test, TheCommitHintStaysUntilCommittedOrDropped) {
  const std::string commit = "Commit changes";
  square();
  go_to(2, SHAPE_X);
  pass();
  EXPECT_FALSE(shows(commit));
  dial(1);
  EXPECT_TRUE(shows(commit));
  pass();
  dial(1);
  EXPECT_TRUE(shows(commit));  // still up
  clear_input_line();
  pass(KWRITE);  // committed and stepped on: the column's hint
  EXPECT_FALSE(shows(commit)) << screen();
  EXPECT_EQ(row(2)[SHAPE_X], 12000);
  dial(1);
  EXPECT_TRUE(shows(commit));
  pass(KDOWN);  // dropped with the row change
  EXPECT_FALSE(shows(commit));
}

// --- help popup, cancel and the page's key filter ---

TEST_F(shape_creator_test, GoToXAxisDataBoxOnlyClosesThePopup) {
  pass();
  go_to(1, SHAPE_CHAMFER);
  pass(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  EXPECT_EQ(std::string(get_popup_items()->title), "Shape Creator Help");
  for (int i = 0; i < 13; ++i) pass(KDOWN);
  EXPECT_EQ(shape_current_row, 1);  // the popup had the keys
  pass(KWRITE);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(shape_creator_open, -1);
  EXPECT_EQ(shape_current_column, SHAPE_CHAMFER);
  EXPECT_EQ(shape_current_row, 1);
}

TEST_F(shape_creator_test, AHelpEntryActsAsItsKey) {
  pass();
  pass(KHELP);
  pass(KDOWN);
  pass(KDOWN);  // ACTIVATE ZOOM (F4)
  pass(KWRITE);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_TRUE(shape_zoom_on);
}

#ifdef ZELK_MILL  // the LATHE's page has its own cancel step
TEST_F(shape_creator_test, CancelClosesThePopupNeverTheCreator) {
  pass();
  pass(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  filter_conversational_key(KCANCEL);
  filter_conversational_cancel();
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(shape_creator_open, -1);
  filter_conversational_key(KCANCEL);
  filter_conversational_cancel();
  EXPECT_EQ(shape_creator_open, -1);
  EXPECT_EQ(conversational_key, 0);
}
#endif

TEST_F(shape_creator_test, HelpAndJogKeysReachTheCreatorOnlyWhileItRuns) {
  clear_conversational_pass_flag();
  for (int16_t key : {KHELP, KJOG10, KJOGXP}) EXPECT_EQ(filter_conversational_key(key), key);
  pass();
  ASSERT_EQ(shape_creator_running, 255);
  for (int16_t key : {KHELP, KJOG10, KJOGXP}) EXPECT_EQ(filter_conversational_key(key), 0);
  conversational_key = 0;
}

TEST_F(shape_creator_test, F2NamesAndSavesTheShapeAndF3LeavesWithoutSaving) {
  pass();
  pass(KFUN2);
  EXPECT_EQ(shape_creator_open, 0);
  EXPECT_EQ(irregular_pocket_shape_number, 1);
  EXPECT_STREQ(shape_names[0], "   1  ");
  EXPECT_EQ(shape_creator_running, 0);
  open_shape_creator();
  pass();
  pass(KFUN3);
  EXPECT_EQ(shape_creator_open, 0);
}

TEST_F(shape_creator_test, OriginClearsTheShape) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  square();
  std::strcpy(shape_names[0], "   1  ");
  go_to(3, SHAPE_Y);
  pass();
  pass(KZORIG);
  EXPECT_EQ(row(1)[SHAPE_TYPE], SHAPE_NONE);
  EXPECT_EQ(row(0)[SHAPE_TYPE], SHAPE_START);
  EXPECT_STREQ(shape_names[0], "Empty ");
  EXPECT_EQ(shape_current_row, 0);
  EXPECT_EQ(shape_current_column, SHAPE_X);
}

// --- the whole creator, to look at (pages-snapshots/shape_creator_<config>.ppm) ---

TEST_F(shape_creator_test, PictureOfTheCreator) {
  arc_shape();
  go_to(2, SHAPE_X);
  pass();
  pass();
  const std::string path = pages_test::save_region(is_mill ? "shape_creator_mill" : "shape_creator_lathe", 0, 0, 640, 480);
  EXPECT_FALSE(path.empty());
  if constexpr (is_mill) EXPECT_EQ(pages_test::region_hash(0, 0, 640, 400), 13120260998665757847ull) << "golden hash of the creator";
  EXPECT_TRUE(shows(is_mill ? "Y POS" : "Z POS"));
  EXPECT_TRUE(shows(is_mill ? "Delta Y:" : "Delta Z:"));
  EXPECT_TRUE(shows(is_mill ? "Shape Creator" : "Profile Creator"));
}

}  // namespace

#ifdef ZELK_MILL
namespace {

// The creator inside the conversational page: the irregular pocket's content
// runs it while it is open, the page's filter lets HELP and the jog keys
// through only while it runs, and CANCEL never leaves it.
TEST_F(shape_creator_test, ThePocketScreenRunsTheCreatorThroughThePage) {
  shape_creator_open = 0;
  for (auto& z : axis_zeroed) z.store(-1);
  auto page = [](int16_t key, int16_t full = 0) {
    if (key) filter_conversational_key(key);
    run_conversational_page(full);
  };
  page(0, -1);
  for (int16_t key : {KRIGHT, KRIGHT, KRIGHT, KRIGHT, KRIGHT, KWRITE, KRIGHT, KRIGHT, KWRITE}) page(key);
  ASSERT_TRUE(shows("IRREGULAR"));
  clear_conversational_pass_flag();
  EXPECT_EQ(filter_conversational_key(KJOG10), KJOG10);  // not running: the global keys have it
  conversational_key = 0;
  page(0);  // the screen's first pass, which closes any shape window:
  page(0);  // the tab tree is drawn again over where it lay
  open_shape_creator();
  page(0);
  EXPECT_EQ(shape_creator_running, 255);
  EXPECT_TRUE(shows("Shape Creator"));
  EXPECT_EQ(filter_conversational_key(KJOG10), 0);
  run_conversational_page(0);
  EXPECT_EQ(shape_jog_step, 10);
  EXPECT_EQ(filter_conversational_key(KHELP), 0);
  run_conversational_page(0);
  EXPECT_EQ(get_popup_depth(), 1);
  EXPECT_EQ(filter_conversational_key(KHELP), KHELP);  // a popup is open: not the creator's
  conversational_key = 0;
  page(KCANCEL);
  EXPECT_EQ(get_popup_depth(), 0);
  page(KCANCEL);
  EXPECT_EQ(shape_creator_open, -1);
  page(KFUN3);
  EXPECT_EQ(shape_creator_open, 0);
  for (auto& z : axis_zeroed) z.store(0);
}

}  // namespace
#endif
