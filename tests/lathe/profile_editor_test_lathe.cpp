// The lathe's profile editor in its window: the follow-down of X with the
// angle recomputed, ANGLE giving Z only when it fits the X change (and never
// an end point beyond 32 bits), the TYPE digit and the handle between FEED
// and NONE, the chamfer and radius rules, INSERT, the row bounds, the jog
// steps, F3 leaving O80000 alone, and the drawing (LINE TOO SMALL, the end
// before a non-feed row, Z 0 placed 35 pixels inside the right edge).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../program/program_store_support.h"
#include "../screen/pages_support.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "emulator/keys.h"
#include "executive/check_words.h"
#include "executive/control_ram.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "lathe/conversational/profile_editor.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

struct profile_editor : ::testing::Test {
  void SetUp() override {
    reset_control_ram();
    directory_check_word = int16_t(~program_directory_crc());
    pages_test::fresh_pages();
    current_page = PAGE_CONVERSATIONAL;
    current_display = DISPLAY_CONVERSATIONAL;
    set_setting(SETTING_DIMENSIONING, 0);
    jog_handle_count.store(0);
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
  static void set_row(int16_t r, int32_t type, int32_t x, int32_t z, int32_t chamfer = 0, int32_t radius = 0) {
    int32_t* p = row(r);
    p[SHAPE_TYPE] = type, p[SHAPE_X] = x, p[SHAPE_Z] = z, p[SHAPE_ANGLE] = 0;
    p[SHAPE_CHAMFER] = chamfer, p[SHAPE_CORNER_RADIUS] = radius;
    if (chamfer || radius) p[SHAPE_CORNER_SLOT] = 2 * r;
  }
  static void pass(int16_t key = 0) {
    if (key) filter_conversational_key(key);
    run_shape_creator();
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static void write(const char* text) {
    type(text);
    pass(KWRITE);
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
  static int32_t sx(int32_t z) { return shape_view.x + shape_view.w / 2 + shape_units_to_pixels(z); }
  static int32_t sy(int32_t x) { return shape_view.y + shape_view.h / 2 - shape_units_to_pixels(scale_for_diameter(x, 0, 1)); }
  static bool drawn_at(int32_t x, int32_t z) { return pages_test::px(int(sx(z)), int(sy(x))) != 255; }
  // Rows 0-1 the rapid and start points, then FEED rows from (X, Z) pairs.
  static void profile(std::initializer_list<std::pair<int32_t, int32_t>> points) {
    set_row(0, SHAPE_RAPID, 30000, 1000);
    set_row(1, SHAPE_START, 10000, 0);
    int16_t r = 2;
    for (auto [x, z] : points) set_row(r++, SHAPE_FEED, x, z);
  }
};

TEST_F(profile_editor, NewXFollowsDownTheRunAndGivesTheRowItsAngle) {
  profile({{20000, 0}, {20000, -1000}, {20000, -2000}, {20000, -3000}, {20000, -4000}, {20000, -5000},
           {25000, -5000}});
  pass();
  go_to(5, SHAPE_X);
  write("3.");
  EXPECT_EQ(message_line_text, std::string(""));
  for (int16_t r : {5, 6, 7}) EXPECT_EQ(row(r)[SHAPE_X], 30000) << r;
  EXPECT_EQ(row(4)[SHAPE_X], 20000);
  EXPECT_EQ(row(8)[SHAPE_X], 25000);
  // From (2.0, -0.2) to (3.0, -0.3): atan2(-0.5, 0.1) + 180 = 101.310 degrees.
  EXPECT_EQ(row(5)[SHAPE_ANGLE], 1013100);
  EXPECT_EQ(row(6)[SHAPE_ANGLE], 0);
}

TEST_F(profile_editor, AngleGivesZOnlyWhenItFitsTheXChange) {
  profile({{10000, 0}, {20000, 0}});
  pass();
  struct angle_case {
    const char* typed;
    int32_t angle, z;
    const char* message;
  };
  const angle_case cases[] = {
      {"135.", 1350000, -5000, ""},           // growing diameter, towards the chuck
      {"225.", 2250000, -5000, ""},           // shrinking angle with a growing X: Z kept
      {"179.999", 2250000, -5000, "INVALID NUMBER"},  // Z beyond 32 bits: nothing changes
  };
  for (const angle_case& c : cases) {
    SCOPED_TRACE(c.typed);
    message_line_text[0] = 0;
    go_to(3, SHAPE_ANGLE);
    row(3)[SHAPE_X] = std::string(c.typed) == "179.999" ? 10000 + 100000 : 20000;
    if (std::string(c.typed) == "179.999") row(2)[SHAPE_X] = 10000;
    write(c.typed);
    EXPECT_EQ(row(3)[SHAPE_ANGLE], c.angle);
    EXPECT_EQ(row(3)[SHAPE_Z], c.z);
    EXPECT_EQ(message_line_text, std::string(c.message));
  }
  int32_t z = 7;
  EXPECT_FALSE(profile_z_from_angle(10000, 0, 110000, 1799990, &z));
  EXPECT_EQ(z, 7);
  EXPECT_EQ(profile_move_angle(10000, 0, 10000, -5000), 1800000);  // towards the chuck
  EXPECT_EQ(profile_move_angle(10000, 0, 20000, 0), 900000);       // growing the diameter
}

TEST_F(profile_editor, TheTypeDigitAndTheHandleGiveOnlyFeedOrNone) {
  profile({{10000, 0}, {10000, -1000}});
  pass();
  go_to(3, SHAPE_TYPE);
  type("2");
  pass();
  EXPECT_EQ(row(3)[SHAPE_TYPE], SHAPE_NONE);
  EXPECT_EQ(shape_current_column, SHAPE_X);
  EXPECT_EQ(input_line_length, 0);
  go_to(2, SHAPE_TYPE);
  pass();
  dial(1);
  EXPECT_EQ(get_pending_shape_value(SHAPE_TYPE), SHAPE_NONE);
  dial(1);
  EXPECT_EQ(get_pending_shape_value(SHAPE_TYPE), SHAPE_FEED);
  EXPECT_EQ(row(2)[SHAPE_TYPE], SHAPE_FEED);  // pending until WRITE
  // Leaving the row drops the pending TYPE; the start row's TYPE takes no
  // handle and no typed value.
  pass(KUP);
  EXPECT_FALSE(has_pending_shape_value(-1));
  dial(1);
  EXPECT_FALSE(has_pending_shape_value(SHAPE_TYPE));
  write("1");
  EXPECT_EQ(message_line_text, std::string("NOT AVAILABLE"));
  EXPECT_EQ(row(1)[SHAPE_TYPE], SHAPE_START);
}

TEST_F(profile_editor, TheHandleDialsXWithItsAngleAndAnAngleWithItsZ) {
  profile({{10000, 0}, {10000, -1000}});
  shape_jog_step = 1000;
  pass();
  go_to(3, SHAPE_X);
  pass();
  dial(10);  // X 1.0 -> 2.0 from (1.0, 0): atan2(-0.5, 0.1) + 180
  EXPECT_EQ(get_pending_shape_value(SHAPE_X), 20000);
  EXPECT_EQ(get_pending_shape_value(SHAPE_ANGLE), 1013100);
  pass(KWRITE);
  EXPECT_EQ(row(3)[SHAPE_X], 20000);
  EXPECT_EQ(row(3)[SHAPE_ANGLE], 1013100);
  go_to(3, SHAPE_ANGLE);
  pass();
  shape_jog_step = 10000;
  dial(34);  // 101.31 + 3.4 = 104.71 degrees: fits the growing X
  EXPECT_EQ(get_pending_shape_value(SHAPE_ANGLE), 1013100 + 340000);
  EXPECT_TRUE(has_pending_shape_value(SHAPE_Z));
  dial(1000);  // 204.71 degrees does not fit: the pending angle stays
  EXPECT_EQ(get_pending_shape_value(SHAPE_ANGLE), 1013100 + 340000);
}

TEST_F(profile_editor, ChamferAndRadiusRules) {
  profile({{10000, 0}, {10000, -5000}, {20000, -5000}});
  set_row(5, SHAPE_CW, 20000, -8000);
  pass();
  go_to(3, SHAPE_CHAMFER);
  write(".05");
  EXPECT_EQ(row(3)[SHAPE_CHAMFER], 500);
  go_to(3, SHAPE_CORNER_RADIUS);
  write(".1");
  EXPECT_EQ(row(3)[SHAPE_CORNER_RADIUS], 1000);
  EXPECT_EQ(row(3)[SHAPE_CHAMFER], 0);
  EXPECT_EQ(row(3)[SHAPE_CORNER_SLOT], 6);
  go_to(4, SHAPE_CHAMFER);  // a FEED row before an arc
  write(".05");
  EXPECT_EQ(row(4)[SHAPE_CHAMFER], 0);
}

TEST_F(profile_editor, InsertOnRowThreeMovesTheRowsBelow) {
  profile({{10000, 0}, {10000, -1000}, {11000, -1000}, {11000, -2000}, {12000, -2000}, {12000, -3000},
           {13000, -3000}, {13000, -4000}, {14000, -4000}});
  row(5)[SHAPE_CORNER_SLOT] = 10;
  pass();
  go_to(3, SHAPE_X);
  pass(KINSERT);
  EXPECT_EQ(row(4)[SHAPE_TYPE], SHAPE_NONE);
  EXPECT_EQ(row(4)[SHAPE_X], 10000);
  EXPECT_EQ(row(4)[SHAPE_Z], -1000);
  for (int16_t r = 5; r <= 11; ++r) EXPECT_EQ(row(r)[SHAPE_TYPE], SHAPE_FEED) << r;
  EXPECT_EQ(row(5)[SHAPE_X], 11000);  // the former row 4
  EXPECT_EQ(row(11)[SHAPE_X], 14000);
  EXPECT_EQ(row(6)[SHAPE_CORNER_SLOT], 12);
  EXPECT_EQ(row(5)[SHAPE_CORNER_SLOT], 0);
  go_to(1, SHAPE_X);
  pass(KINSERT);
  EXPECT_EQ(message_line_text, std::string("GUARDED CODE"));
}

TEST_F(profile_editor, RowBoundsJogStepsAndJogKeys) {
  pass();
  go_to(0, SHAPE_X);
  pass(KUP);
  EXPECT_EQ(shape_current_row, 0);
  go_to(29, SHAPE_X);
  pass(KDOWN);
  EXPECT_EQ(shape_current_row, 29);
  pass(KJOG10);
  pass(KJOG10);
  EXPECT_EQ(shape_jog_step, 10000);
  go_to(3, SHAPE_ANGLE);
  pass(KJOG1);
  EXPECT_EQ(shape_jog_step, 10000);
  pass(KJOGXP);  // the lathe's Z jog key
  EXPECT_EQ(shape_current_column, SHAPE_Z);
  pass(KJOGZM);  // its X jog key
  EXPECT_EQ(shape_current_column, SHAPE_X);
}

TEST_F(profile_editor, F3AfterAChangeLeavesO80000AsSaved) {
  fresh_program_store();
  directory_check_word = int16_t(~program_directory_crc());
  profile({{10000, 0}, {10000, -1000}});
  pass();
  pass(KFUN2);
  const int16_t index = find_program_by_number(SHAPE_PROGRAM_NUMBER, 1);
  ASSERT_GE(index, 0);
  const int32_t start = find_program_offset(SHAPE_PROGRAM_NUMBER);
  const std::string saved(reinterpret_cast<const char*>(program_memory + start), 200);
  open_shape_creator();
  pass();
  go_to(3, SHAPE_X);
  write("5.");
  EXPECT_EQ(row(3)[SHAPE_X], 50000);
  pass(KFUN3);
  EXPECT_EQ(shape_creator_open, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(program_memory + start), 200), saved);
  EXPECT_EQ(row(3)[SHAPE_X], 10000);
}

TEST_F(profile_editor, TheDrawing) {
  // Fitted: Z 0 lies 35 pixels inside the drawing's right edge.
  pass();
  pass();
  EXPECT_EQ(shape_view.x + shape_view.w / 2, shape_creator_window.client_x0 + 195 + 420 - 35);
  // A radius longer than its next line: LINE TOO SMALL, that row skipped, the rest drawn.
  profile({{10000, -10000}, {20000, -10000}, {20000, -20000}});
  row(3)[SHAPE_CORNER_RADIUS] = 12000;
  row(3)[SHAPE_CORNER_SLOT] = 6;
  shape_redraw_requested = 255;
  pass();
  EXPECT_EQ(message_line_text, std::string("LINE TOO SMALL"));
  EXPECT_FALSE(drawn_at(15000, -10000));
  EXPECT_TRUE(drawn_at(20000, -15000));
  // A cornered row before a non-feed row ends the drawing there.
  message_line_text[0] = 0;
  row(3)[SHAPE_CORNER_RADIUS] = 1000;
  row(4)[SHAPE_TYPE] = SHAPE_CW;
  row(4)[SHAPE_ANGLE] = 5000;
  shape_redraw_requested = 255;  // the drawing area is cleared and drawn anew
  pass();
  EXPECT_EQ(message_line_text, std::string(""));
  EXPECT_TRUE(drawn_at(10000, -5000));   // row 2
  EXPECT_FALSE(drawn_at(15000, -10000));  // row 3 not drawn
  // The last used row with a corner ends the drawing too (its next is the start row).
  row(4)[SHAPE_TYPE] = SHAPE_NONE;
  row(4)[SHAPE_ANGLE] = 0;
  shape_redraw_requested = 255;  // the drawing area is cleared and drawn anew
  pass();
  EXPECT_FALSE(drawn_at(15000, -10000));
}

}  // namespace
