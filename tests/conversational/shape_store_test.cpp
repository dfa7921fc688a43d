// The shape store in both configurations: O80000 written from the table and
// read back (the two markers alone, a NONE row packed out, two blanks storing
// 0), the refusals (O80000 current, memory locked, O80000 not creatable with
// another program current), the conversion once after a change of units and
// never on a restart alone, and hostile O80000 texts typed by an operator.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "config.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "executive/setting_numbers.h"
#include "interpreter/machine_queries.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

namespace {

struct shape_store : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_shape_table_words();
    reset_shape_store_words();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    reset_shape_names();
    set_setting(SETTING_DIMENSIONING, 0);
    message_line_text[0] = 0;
  }
  void TearDown() override {
    set_setting(SETTING_DIMENSIONING, 0);
    set_setting(SETTING_PROG_MEMORY_LOCK, 0);
  }

  static int32_t* element(int16_t shape, int16_t e) { return &shape_table[shape][e * shape_row_size]; }
  static void set_element(int16_t shape, int16_t e, std::vector<int32_t> f) {
    for (size_t i = 0; i < f.size(); ++i) element(shape, e)[i] = f[i];
  }
  static void name(int16_t shape) {
    std::snprintf(shape_names[shape], shape_name_size, "   %d  ", shape + 1);
  }
  // The comments of O80000, one a line, as the editor shows its blocks.
  static std::string o80000() {
    const int16_t index = find_program(SHAPE_PROGRAM_NUMBER);
    if (index < 0) return "(none)";
    return blocks_text(program_offsets[index]);
  }
  // A restart: the table and names as the first entry finds them, then read.
  static void restart_and_read() {
    reset_shape_table_words();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    reset_shape_names();
    read_shape_program();
  }
  static bool is_empty_name(int16_t shape) { return std::string(shape_names[shape]) == "Empty "; }
};

TEST_F(shape_store, NoNamedShapeWritesTheTwoMarkersOnly) {
  open(1234, {"G00 X1."});
  write_shape_program();
  // Each line is written as given, so ";(...)" stores an empty block before its comment.
  EXPECT_EQ(o80000(), shown("O80000") + "\n;\n(KWZ SHAPE PROGRAM) ;\n;\n(END OF KWZ SHAPE PROGRAM) ;\n");
  // The program that was current is current again, in the mode it had.
  EXPECT_EQ(program_numbers[current_program], 1234);
  EXPECT_EQ(operating_mode, MODE_EDIT);
  expect_sound();
}

TEST_F(shape_store, ANamedShapeRoundTripsWithItsNoneRowPackedOut) {
  open(1234, {"G00 X1."});
  operating_mode = MODE_MEM;
  name(1);
  set_element(1, 0, {-1, 10000, -5000, 0, 0, 0, 0});
  set_element(1, 1, {1, 30000, -5000, 0, 0, 2500, 2});
  set_element(1, 2, {2, 30000, 15000, 10000, 0, 0, 4});
  set_element(1, 3, {4, 0, 0, 0, 0, 0, 6});  // NONE: not written
  set_element(1, 4, {3, 10000, 15000, 10000, 0, 0, 8});
  write_shape_program();
  EXPECT_EQ(o80000(), shown("O80000") + "\n;\n(KWZ SHAPE PROGRAM) ;\n;\n(S2) ;\n(-1 10000 -5000 0 0 0 0) ;\n"
                      "(1 30000 -5000 0 0 2500 2) ;\n(2 30000 15000 10000 0 0 4) ;\n"
                      "(3 10000 15000 10000 0 0 8) ;\n;\n(END OF KWZ SHAPE PROGRAM) ;\n");
  EXPECT_EQ(operating_mode, MODE_MEM);  // the mode comes back
  restart_and_read();
  EXPECT_EQ(std::string(shape_names[1]), "   2  ");
  EXPECT_TRUE(is_empty_name(0));
  EXPECT_EQ(element(1, 2)[SHAPE_TYPE], 2);
  EXPECT_EQ(element(1, 3)[SHAPE_TYPE], 3);  // element 4 packed into 3
  EXPECT_EQ(element(1, 3)[SHAPE_X], 10000);
  EXPECT_EQ(element(1, 3)[SHAPE_CORNER_SLOT], 8);
  EXPECT_EQ(element(1, 4)[SHAPE_TYPE], SHAPE_NONE);
  EXPECT_EQ(element(1, 1)[SHAPE_CORNER_RADIUS], 2500);
  expect_sound();
}

TEST_F(shape_store, O80000CurrentIsRefusedAndMemoryLockedTouchesNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  open(1234, {"G00 X1."});
  write_shape_program();
  const std::string before = o80000();
  // O80000 current: "PROGRAM IN USE", nothing written.
  edit(SHAPE_PROGRAM_NUMBER);
  name(0);
  write_shape_program();
  EXPECT_EQ(message(), "PROGRAM IN USE");
  EXPECT_EQ(o80000(), before);
  // Memory locked: the old O80000 is kept whole.
  edit(1234);
  set_setting(SETTING_PROG_MEMORY_LOCK, 1);
  write_shape_program();
  EXPECT_EQ(message(), "MEMORY LOCKED");
  EXPECT_EQ(o80000(), before);
  EXPECT_EQ(program_numbers[current_program], 1234);
}

TEST_F(shape_store, WithMemoryFullASaveAppendsToNoOtherProgram) {
  open(1234, {"G00 X1.", "G01 Y2."});
  const std::string text = program_text();
  // No room for even the empty O80000.
  program_memory_size = memory_used_end + 4;
  name(0);
  write_shape_program();
  EXPECT_LT(find_program(SHAPE_PROGRAM_NUMBER), 0);
  EXPECT_EQ(program_numbers[current_program], 1234);
  EXPECT_EQ(blocks_text(program_offsets[find_program(1234)]), text);
  EXPECT_NE(message(), "");  // the refusal's message stays
  expect_sound();
}

TEST_F(shape_store, AChangeOfUnitsConvertsOnceAndARestartAloneNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  open(1234, {"G00 X1."});
  name(0);
  set_element(0, 0, {-1, 10000, -5000, 0, 0, 0, 0});
  set_element(0, 1, {2, 20000, 5000, 12700, 100, 2540, 2});
  write_shape_program();
  EXPECT_EQ(shape_units_seen, 0);
  // A restart alone, inch: nothing converts.
  restart_and_read();
  EXPECT_EQ(element(0, 1)[SHAPE_X], 20000);
  // DIMENSIONING metric: every length x 2.54 once, O80000 rewritten.
  set_setting(SETTING_DIMENSIONING, 1);
  EXPECT_EQ(shape_conversion_due(), -1);
  restart_and_read();
  const std::vector<int32_t> metric = {2, 50800, 12700, 32258, 254, 6452, 2};
  EXPECT_EQ(std::vector<int32_t>(element(0, 1), element(0, 1) + 7), metric);
  EXPECT_EQ(std::vector<int32_t>(element(0, 0), element(0, 0) + 3), (std::vector<int32_t>{-1, 25400, -12700}));
  EXPECT_EQ(shape_units_seen, 1);
  EXPECT_NE(o80000().find("(2 50800 12700 32258 254 6452 2)"), std::string::npos) << o80000();
  // A restart in metric: nothing converts again.
  restart_and_read();
  EXPECT_EQ(std::vector<int32_t>(element(0, 1), element(0, 1) + 7), metric);
  // And back to inch.
  set_setting(SETTING_DIMENSIONING, 0);
  restart_and_read();
  EXPECT_EQ(element(0, 1)[SHAPE_X], 20000);
  EXPECT_EQ(element(0, 1)[SHAPE_ARC_RADIUS], 12700);
  EXPECT_EQ(shape_units_seen, 0);
}

TEST_F(shape_store, WithoutO80000TheTableStaysAndNothingConverts) {
  name(2);
  set_element(2, 1, {1, 777, 0, 0, 0, 0, 0});
  set_setting(SETTING_DIMENSIONING, 1);
  EXPECT_EQ(shape_conversion_due(), 0);
  read_shape_program();
  EXPECT_EQ(element(2, 1)[SHAPE_X], 777);
  EXPECT_EQ(std::string(shape_names[2]), "   3  ");
}

// Typed O80000 texts, and what the reader makes of them.
struct typed_case {
  const char* what;
  std::vector<const char*> lines;
  std::vector<const char*> next_program;  // O80001 after O80000 in memory
  std::function<void()> check;
};

TEST_F(shape_store, TypedTextsReadSafely) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill form; the lathe profile tests hold the lathe's";
  auto el = [](int16_t s, int16_t e) { return std::vector<int32_t>(element(s, e), element(s, e) + 7); };
  const char* sixty = "(1 1111111111 2222222222 3333333333 4444444444 5555555555 66)";
  std::vector<const char*> thirty_one = {"(KWZ SHAPE PROGRAM)", "(S4)"};
  for (int i = 0; i < 31; ++i) thirty_one.push_back(i == 30 ? "(3 99 99 0 0 0 0)" : "(1 5 5 0 0 0 0)");
  const std::vector<typed_case> cases = {
      {"two blanks store 0 and shift the values",
       {"(KWZ SHAPE PROGRAM)", "(S1)", "(-1 100  200 0 0 0)", "(END OF KWZ SHAPE PROGRAM)"},
       {},
       [&] { EXPECT_EQ(el(0, 0), (std::vector<int32_t>{-1, 100, 0, 200, 0, 0, 0})); }},
      {"no end marker: the reading stops at the end of O80000",
       {"(KWZ SHAPE PROGRAM)", "(S1)", "(-1 5 6 0 0 0 0)"},
       {"(S2)", "(-1 7 8 0 0 0 0)"},
       [&] {
         EXPECT_EQ(el(0, 0)[1], 5);
         EXPECT_TRUE(is_empty_name(1));
         EXPECT_EQ(el(1, 0)[1], 0);
       }},
      {"a 60-character line fills nothing",
       {"(KWZ SHAPE PROGRAM)", "(S1)", sixty, "(-1 5 6 0 0 0 0)", "(END OF KWZ SHAPE PROGRAM)"},
       {},
       [&] {
         EXPECT_EQ(el(0, 0), (std::vector<int32_t>{-1, 5, 6, 0, 0, 0, 0}));
         EXPECT_EQ(el(0, 1)[0], SHAPE_NONE);
       }},
      {"(S0) and (S11) name no shape; their lines are skipped",
       {"(KWZ SHAPE PROGRAM)", "(S1)", "(-1 5 6 0 0 0 0)", "(S0)", "(1 9 9 0 0 0 0)", "(S11)", "(1 9 9 0 0 0 0)",
        "(END OF KWZ SHAPE PROGRAM)"},
       {},
       [&] {
         EXPECT_EQ(el(0, 1)[0], SHAPE_NONE);
         for (int16_t s = 1; s < shape_count; ++s) EXPECT_TRUE(is_empty_name(s)) << s;
       }},
      {"a 31st element line is ignored",
       thirty_one,
       {},
       [&] {
         EXPECT_EQ(el(3, 29)[0], 1);
         EXPECT_EQ(el(3, 29)[1], 5);
         EXPECT_EQ(shape_table[3][shape_next_links], 0);  // the links after the elements untouched
       }},
      {"an eighth value is ignored",
       {"(KWZ SHAPE PROGRAM)", "(S2)", "(1 1 2 3 4 5 6 7)", "(END OF KWZ SHAPE PROGRAM)"},
       {},
       [&] {
         EXPECT_EQ(el(1, 0), (std::vector<int32_t>{1, 1, 2, 3, 4, 5, 6}));
         EXPECT_EQ(el(1, 1)[0], SHAPE_NONE);
       }},
      {"a corner slot of 99 or -4 becomes the row's own",
       {"(KWZ SHAPE PROGRAM)", "(S1)", "(-1 0 0 0 0 0 0)", "(1 1 0 0 0 100 99)", "(1 1 1 0 0 100 -4)",
        "(END OF KWZ SHAPE PROGRAM)"},
       {},
       [&] {
         EXPECT_EQ(el(0, 1)[SHAPE_CORNER_SLOT], 2);
         EXPECT_EQ(el(0, 2)[SHAPE_CORNER_SLOT], 4);
       }},
      {"a first comment other than the start marker reads nothing",
       {"(SOMETHING ELSE)", "(KWZ SHAPE PROGRAM)", "(S1)", "(1 5 5 0 0 0 0)"},
       {},
       [&] { EXPECT_TRUE(is_empty_name(0)); }},
  };
  for (const typed_case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_program_store();
    reset_shape_table_words();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    reset_shape_names();
    ASSERT_EQ(add_program(SHAPE_PROGRAM_NUMBER, std::initializer_list<const char*>{}), 0);
    for (const char* line : c.lines) ASSERT_EQ(add_program_line(line), 0) << line;
    if (!c.next_program.empty()) {
      ASSERT_EQ(add_program(80001, {}), 0);
      for (const char* line : c.next_program) ASSERT_EQ(add_program_line(line), 0) << line;
    }
    read_shape_program();
    c.check();
  }
}

}  // namespace

// --- the outline routines of shape pictures (no caller; each draws its fixed outline) ---
namespace {

struct shape_outlines : ::testing::Test {
  void SetUp() override {
    pages_test::fresh_pages();
    set_colour(0);
    clear_area(0, 0, 200, 200);
    set_colour(23);
    ink = get_foreground();
  }
  uint8_t ink = 0;
  bool inked(int16_t x, int16_t y) const { return get_pixel(x, y) == ink; }
  int32_t inked_count() const {
    int32_t n = 0;
    for (int16_t y = 0; y <= 200; ++y)
      for (int16_t x = 0; x <= 200; ++x) n += inked(x, y);
    return n;
  }
};

TEST_F(shape_outlines, ToPointDrawsTheNearSideOfThePoint) {
  struct row {
    int16_t xc, yc;
    std::vector<std::pair<int16_t, int16_t>> on, off;
  };
  // The rectangle (20, 20)-(120, 100).
  const std::vector<row> rows = {
      {60, 50, {{40, 20}, {20, 40}}, {{80, 20}, {20, 70}, {120, 60}, {60, 100}}},
      {60, 150, {{40, 20}, {40, 100}, {20, 90}}, {{80, 20}, {80, 100}, {120, 60}}},
      {150, 50, {{100, 20}, {120, 40}, {20, 40}}, {{120, 70}, {20, 70}, {60, 100}}},
      {150, 150, {}, {{60, 20}, {20, 60}, {120, 60}, {60, 100}}},
  };
  for (const row& r : rows) {
    SetUp();
    draw_rect_outline_to_point(20, 20, 120, 100, 1, r.xc, r.yc);
    for (auto [x, y] : r.on) EXPECT_TRUE(inked(x, y)) << r.xc << "," << r.yc << " at " << x << "," << y;
    for (auto [x, y] : r.off) EXPECT_FALSE(inked(x, y)) << r.xc << "," << r.yc << " at " << x << "," << y;
    if (r.on.empty()) EXPECT_EQ(inked_count(), 0);
  }
  SetUp();
  draw_rect_outline_to_point(20, 20, 120, 100, 0, 60, 50);  // flag not 1: nothing
  EXPECT_EQ(inked_count(), 0);
}

TEST_F(shape_outlines, InsideDrawsTheOutlineWithinTheSecondRectangle) {
  // The second rectangle crosses the first's right edge: the pieces of the
  // top, right and bottom edges inside it.
  draw_rect_outline_inside(20, 20, 120, 100, 1, 100, 10, 150, 110);
  EXPECT_TRUE(inked(110, 20));
  EXPECT_TRUE(inked(120, 60));
  EXPECT_TRUE(inked(110, 100));
  EXPECT_FALSE(inked(80, 20));
  EXPECT_FALSE(inked(20, 60));
  // Crossing the left edge only between top and bottom: a piece of the left edge.
  SetUp();
  draw_rect_outline_inside(20, 20, 120, 100, 1, 10, 40, 40, 60);
  EXPECT_TRUE(inked(20, 50));
  EXPECT_FALSE(inked(20, 30));
  EXPECT_FALSE(inked(20, 70));
  // Apart, wholly inside, or the flag not 1: nothing.
  for (auto args : std::vector<std::array<int16_t, 5>>{
           {1, 130, 130, 180, 180}, {1, 40, 40, 80, 80}, {0, 100, 10, 150, 110}}) {
    SetUp();
    draw_rect_outline_inside(20, 20, 120, 100, args[0], args[1], args[2], args[3], args[4]);
    EXPECT_EQ(inked_count(), 0) << args[1];
  }
}

}  // namespace
