// The calculators of the HELP/CALC page driven key by key through
// run_calculator_step, drawing into the viewport the page's window has on
// the screen (390, 34, 630 x 468): the expression entry and the value line,
// the triangle, circle, tangent and milling solvers with the values and
// texts they show, and the move builder's G-code blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "calculator_fixture.h"
#include "pages/calculators.h"
#include "pages_fixture.h"
#include "program/edit_cursor.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"

namespace {

using calc_test::page_x;
using calc_test::page_y;

// The calculators keep their entries, cursor, operator and messages in globals that outlive a
// test, so the setup puts them back to a known inch state with empty fields before a test begins.
struct calculators : calc_test::calculator_fixture {
  void SetUp() override {
    calc_test::calculator_fixture::SetUp();
    current_display = DISPLAY_HELP;
    set_viewport(page_x, page_y, 630, 468);
    reset_calculator();
    // Needed besides reset_calculator, which keeps typed inputs (StartAndRestartServices checks
    // that); without this call the fields of an earlier test would take part in the next solve.
    reset_calculators(0);
    set_setting(SETTING_DIMENSIONING, 0);
    // Emptied so that a message read later can only come from the keys of the test itself.
    message_line_text[0] = 0;
  }
};

// --- core ---

struct expression_case {
  const char* text;
  // 0 means a value was found. In the table below -3 marks malformed text, and -2 marks text that
  // breaks a limit or divides by zero.
  int16_t result;
  // Compared only when result is 0; the refused rows carry a filler 0.
  double value;
};

TEST(calculator_expression, EvaluatesAndRefuses) {
  std::string twenty_one = "1", twenty_two = "1";
  // Starts at 1 because the string already holds one operand, so the loop ends with 21 operands.
  // That is the longest sum accepted: 21 operands give 21, and one more gives -2.
  for (int i = 1; i < 21; ++i) twenty_one += "+1";
  twenty_two = twenty_one + "+1";
  std::string long_editor_line = twenty_two + "+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1";  // 80 characters
  // The rows pin precedence (2+3*4 is 14), left-to-right division (10/4/5 is 2.5/5 = 0.5, not
  // 10/0.8 = 12.5) and stacked signs (--+2.5 is 2.5), then both sides of the length limits.
  const expression_case cases[] = {
      {"2+3*4", 0, 14},
      {"10/4/5", 0, 0.5},
      {"-3*-2", 0, 6},
      {"7", 0, 7},
      {"--+2.5", 0, 2.5},
      {"123456789012", 0, 123456789012.0},  // twelve characters
      {"5/0", -2, 0},
      {"1.2.3", -3, 0},
      {"3,5", -3, 0},
      {"1234567890123", -2, 0},  // thirteen characters
      {"0.1234567891", -2, 0},   // ten decimals
      {"5*", -3, 0},
      {"A", -3, 0},
      {twenty_one.c_str(), 0, 21},
      {twenty_two.c_str(), -2, 0},
      {long_editor_line.c_str(), -2, 0},
  };
  for (const auto& c : cases) {
    // No row expects -99, so an evaluator that reports success without storing a value fails the
    // comparison.
    double v = -99;
    EXPECT_EQ(evaluate_expression(c.text, int16_t(std::strlen(c.text)), &v), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// A refused text must leave the value line alone: it is preset to 3 and has to be 3 after WRITE.
TEST_F(calculators, RefusedExpressionsShowInvalidNumber) {
  show(CALC_TRIANGLE);
  for (const char* text : {"5/0", "1.2.3", "1234567890123"}) {
    message_line_text[0] = 0;
    calculator_value = 3;
    enter(0, text);
    EXPECT_EQ(message(), "INVALID NUMBER") << text;
    EXPECT_EQ(calculator_value, 3) << text;
    // Empties the line so that the next text does not get appended to whatever the refusal left
    // there.
    clear_input_line();
  }
  // "3,5" can not be typed on the page (the comma is not taken); set the line directly.
  std::strcpy(input_line, "3,5");
  // The length is kept apart from the characters, so a line written directly needs both set. The
  // cursor is still on field 0 from the loop, so WRITE evaluates the text for the value line.
  input_line_length = 3;
  message_line_text[0] = 0;
  step(KWRITE);
  EXPECT_EQ(message(), "INVALID NUMBER");
}

TEST_F(calculators, OperatorAppliesToTheValue) {
  show(CALC_TRIANGLE);
  enter(0, "10");
  EXPECT_EQ(calculator_value, 10);
  // An entry on a field is stored in that field and leaves the value line at 10, which the
  // subtraction below depends on.
  enter(5, "4");  // SIDE 2 holds 4
  calculator_operator = 2;  // subtract
  calculator_field = 5;
  // F4 combines the value line with the field under the cursor through the chosen operator: 10 - 4
  // = 6.
  step(KFUN4);
  EXPECT_DOUBLE_EQ(calculator_value, 6);
  calculator_operator = 4;  // divide
  enter(0, "0");
  EXPECT_EQ(message(), "DIVIDE BY ZERO");
  // A division by zero keeps the old value but does use up the typed text.
  EXPECT_DOUBLE_EQ(calculator_value, 6);
  EXPECT_EQ(input_line_length, 0);
  // WRITE with an empty line on the value line changes nothing.
  calculator_operator = 0;
  step(KWRITE);
  EXPECT_DOUBLE_EQ(calculator_value, 6);
  // On a field it clears the field.
  calculator_field = 5;
  step(KWRITE);
  // Cursor 1 to 3 are the angles and 4 to 6 the sides, so cursor 5 is index 1 of the side arrays.
  EXPECT_EQ(triangle.side_state[1], VALUE_EMPTY);
  EXPECT_EQ(triangle.side[1], 0);
}

// A number takes twelve columns: a sign place, ten digits and the point, with the decimals
// shrinking as the whole part grows. 1e9 would use up all ten digits before the point and shows
// OVERFLOW, padded to the same width so that it covers the old number.
TEST_F(calculators, ValueLineDecimals) {
  show(CALC_TRIANGLE);
  struct {
    double value;
    const char* text;
  } rows[] = {{1234.5, " 1234.500000"}, {0.25, " 0.250000000"}, {-7, "-7.000000000"}, {1e9, " OVERFLOW   "}};
  for (auto& r : rows) {
    calculator_value = r.value;
    // calculator_value is written directly here, not through a key, so a redraw is requested
    // before the pass with key 0.
    screen_restart_flag = -1;
    step(0);
    EXPECT_EQ(cell(2, 6, int(std::strlen(r.text))), r.text) << r.value;
  }
  EXPECT_EQ(cell(2, 4, 10), "CALCULATOR");
  EXPECT_EQ(cell(2, 8, 13), "LOAD + - * / ");
}

TEST_F(calculators, HandOverToTheInputLine) {
  clear_input_line();
  std::memset(input_line, 'A', 35);
  input_line_length = 35;
  calculator_value = 1.25;  // "1.25" with its point: 4 characters, 39
  append_calculator_value_to_input();
  EXPECT_EQ(std::string(input_line), std::string(35, 'A') + "1.25");
  calculator_value = 2;  // "2." brings it to 41
  append_calculator_value_to_input();
  EXPECT_EQ(message(), "STRING TOO LONG");
  // The refusal appends nothing, not even the one character that would still have fitted.
  EXPECT_EQ(input_line_length, 39);
  calculator_value = 3;  // "3" alone would make 41 too; a 1-character text makes exactly 40
  // 38 characters plus the two of "3." make exactly 40, the longest line the hand-over accepts.
  input_line_length = 38;
  input_line[38] = 0;
  append_calculator_value_to_input();
  EXPECT_EQ(input_line_length, 40);
  // A value whose X word would not fit 32 bits is refused.
  message_line_text[0] = 0;
  input_line_length = 0;
  // In units of 0.0001 this is 1e13, far above the 32-bit limit of 2147483647.
  calculator_value = 1e9;
  append_calculator_value_to_input();
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(input_line_length, 0);
}

// Typing reaches 41 characters, one more than append_calculator_value_to_input allows. The next
// key is dropped and still consumed, which current_key being 0 shows.
TEST_F(calculators, FortyFirstCharacterCanBeTyped) {
  show(CALC_TRIANGLE);
  clear_input_line();
  std::memset(input_line, '1', 40);
  input_line_length = 40;
  step('2');
  EXPECT_EQ(input_line_length, 41);
  EXPECT_EQ(input_line[40], '2');
  step('3');
  EXPECT_EQ(input_line_length, 41);
  EXPECT_EQ(current_key, 0);
}

TEST_F(calculators, FieldsWrapAndCalculatorsWrap) {
  show(CALC_TRIANGLE);
  calculator_field = 0;
  step(KUP);
  EXPECT_EQ(calculator_field, 6);
  step(KDOWN);
  EXPECT_EQ(calculator_field, 0);
  step(KEND);
  EXPECT_EQ(calculator_field, 6);
  // select_calculator takes a number outside the range; the wrap happens in the next
  // run_calculator_step. Without the plots the range is 0 to 5, so 6 becomes 0 and -1 becomes 5.
  select_calculator(6);
  step(0);
  EXPECT_EQ(current_calculator, 0);
  select_calculator(-1);
  step(0);
  EXPECT_EQ(current_calculator, 5);
  // With the plots enabled the last calculator is 7, so 7 stays as it is and -1 now wraps to 7.
  plot_screens_enabled = 1;
  select_calculator(7);
  screen_restart_flag = -2;
  step(0);
  EXPECT_EQ(current_calculator, 7);
  EXPECT_EQ(screen_restart_flag, -1);  // the plots draw on every pass
  select_calculator(-1);
  step(0);
  EXPECT_EQ(current_calculator, 7);
}

// The table holds the sine times 255, rounded to the nearest integer: 45 degrees gives 180.3,
// stored as 180, and 120 degrees gives 220.8, stored as 221. Negative angles and angles past a
// full turn are folded back.
TEST_F(calculators, SineTableAndSpareWord) {
  EXPECT_EQ(table_sine(0), 0);
  EXPECT_EQ(table_sine(45), 180);
  EXPECT_EQ(table_sine(90), 255);
  EXPECT_EQ(table_sine(120), 221);
  EXPECT_EQ(table_sine(225), -180);
  EXPECT_EQ(table_sine(270), -255);
  EXPECT_EQ(table_sine(-45), -180);
  EXPECT_EQ(table_sine(120), table_sine(60 + 360));
  set_calculator_spare_word(-5);
  EXPECT_EQ(get_calculator_spare_word(), -5);
}

TEST_F(calculators, StartAndRestartServices) {
  reset_calculator_words();
  reset_calculator();
  EXPECT_EQ(milling_material, milling_no_material);
  EXPECT_EQ(sine_table[45], 180);
  triangle.side[0] = 30000;
  triangle.side_state[0] = VALUE_ENTERED;
  reset_calculator();  // the inputs survive a restart
  EXPECT_EQ(triangle.side[0], 30000);
  // Calculator 3 and material 4 differ from the expected results on both machines, so a word that
  // clear_calculator_entry failed to set would show.
  select_calculator(3);
  milling_material = 4;
  clear_calculator_entry();
  EXPECT_EQ(current_calculator, is_mill ? 0 : 2);
  EXPECT_EQ(milling_material, is_mill ? 21 : 0);
}

// --- triangle ---

struct triangle_result {
  // Thousandths of a degree; the sides below are in units of 0.0001, so 5 is held as 50000.
  int32_t angle[3];
  int32_t side[3];
};

TEST_F(calculators, TriangleFromThreeSides) {
  show(CALC_TRIANGLE);
  enter(4, "3");
  enter(5, "4");
  enter(6, "5");
  EXPECT_EQ(triangle.angle[0], 36870);
  EXPECT_EQ(triangle.angle[1], 53130);
  EXPECT_EQ(triangle.angle[2], 90000);
  EXPECT_EQ(calculator_status, 0);
  EXPECT_EQ(cell(28, 8, 10), "    36.870");
  EXPECT_EQ(cell(28, 9, 10), "    53.130");
  EXPECT_EQ(cell(28, 10, 10), "    90.000");
  EXPECT_EQ(cell(28, 14, 10), "    5.0000");
  // SIDE 3 (5) is the longest: the base is 150 pixels long on row 212.
  uint8_t line = pages_test::px(page_x + 384, page_y + 212);
  // The base starts at x 384, so 150 pixels reach 534, and 536 is already background.
  EXPECT_EQ(pages_test::px(page_x + 534, page_y + 212), line);
  EXPECT_NE(pages_test::px(page_x + 536, page_y + 212), line);
  // 26 columns is the width of "(CALCULATION NOT POSSIBLE)", the longest notice here, so a solved
  // triangle must leave no part of a notice behind.
  EXPECT_EQ(cell(50, 4, 26), std::string(26, ' '));
}

// The third angle is 180 - 30 - 60 = 90, and the law of sines gives 2 * sin 30 = 1 and 2 * sin 60
// = 1.73205, rounded to 17321.
TEST_F(calculators, TriangleTwoAnglesAndASide) {
  show(CALC_TRIANGLE);
  enter(1, "30");
  enter(2, "60");
  enter(6, "2");
  EXPECT_EQ(triangle.angle[2], 90000);
  EXPECT_EQ(triangle.side[0], 10000);
  EXPECT_EQ(triangle.side[1], 17321);
  EXPECT_EQ(calculator_status, 0);
}

TEST_F(calculators, TriangleAmbiguousCaseAndItsAlternate) {
  show(CALC_TRIANGLE);
  // Puts the alternation at a known start, so that the first solve yields the 41.810 degree
  // triangle.
  alternate_solution_count = 0;
  enter(1, "30");
  enter(4, "3");
  enter(5, "4");
  const triangle_result first = {{30000, 41810, 108190}, {30000, 40000, 57002}};
  const triangle_result second = {{30000, 138190, 11810}, {30000, 40000, 12280}};
  auto expect = [](const triangle_result& r, const char* when) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(triangle.angle[i], r.angle[i]) << when << " angle " << i;
      EXPECT_EQ(triangle.side[i], r.side[i]) << when << " side " << i;
    }
  };
  expect(first, "first");
  // Entering the same number again is the way to ask for the other solution; a third entry returns
  // to the first.
  enter(5, "4");
  expect(second, "re-entered");
  enter(5, "4");
  expect(first, "again");
}

struct triangle_case {
  const char* name;
  const char* angles[3];
  const char* sides[3];
  // 0 is solved, -1 means the input contradicts itself, and -2 means no solution so far.
  int16_t status;
  const char* text;
  bool none_computed;
};

TEST_F(calculators, TriangleWithoutSolution) {
  // The computed column: no computed value may remain after a failed solve
  // (three angles keep their completed third angle, which the check adds).
  const triangle_case cases[] = {
      {"no triangle", {"30", "", ""}, {"1", "4", ""}, -2, "(NO SOLUTION YET)", true},
      {"three angles", {"30", "60", "90"}, {"", "", ""}, -2, "(NO SOLUTION YET)", false},
      {"sides 1 1 3", {"", "", ""}, {"1", "1", "3"}, -2, "(NO SOLUTION YET)", true},
      {"angles over 180", {"100", "90", ""}, {"", "", ""}, -1, "(CALCULATION NOT POSSIBLE)", true},
      {"flat 1 2 3", {"", "", ""}, {"1", "2", "3"}, 0, "                          ", false},
  };
  for (const auto& c : cases) {
    reset_calculators(0);
    show(CALC_TRIANGLE);
    for (int16_t i = 0; i < 3; ++i)
      if (*c.angles[i]) enter(int16_t(1 + i), c.angles[i]);
    for (int16_t i = 0; i < 3; ++i)
      if (*c.sides[i]) enter(int16_t(4 + i), c.sides[i]);
    EXPECT_EQ(calculator_status, c.status) << c.name;
    EXPECT_EQ(cell(50, 4, int(std::strlen(c.text))), c.text) << c.name;
    if (c.none_computed)
      for (int i = 0; i < 3; ++i) {
        EXPECT_NE(triangle.angle_state[i], VALUE_COMPUTED) << c.name;
        EXPECT_NE(triangle.side_state[i], VALUE_COMPUTED) << c.name;
      }
  }
  // Reads what the last row left, so the flat triangle has to stay last in the table: its angles
  // are 0, 0 and 180 degrees.
  EXPECT_EQ(triangle.angle[0], 0);
  EXPECT_EQ(triangle.angle[1], 0);
  EXPECT_EQ(triangle.angle[2], 180000);
}

TEST_F(calculators, ComputedFieldRefusesEntry) {
  show(CALC_TRIANGLE);
  enter(4, "3");
  enter(5, "4");
  enter(6, "5");
  message_line_text[0] = 0;
  // A computed field takes no entry; the angle stays as the three sides gave it.
  enter(1, "20");
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(triangle.angle[0], 36870);
  enter(4, "");  // clearing SIDE 1 takes the computed angles away
  EXPECT_EQ(triangle.angle_state[0], VALUE_EMPTY);
  EXPECT_EQ(calculator_status, -2);
}

// --- circle ---

TEST_F(calculators, CircleQuarterArcBothWays) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe writes its own two circle lines (calculators_test_lathe.cpp)";
  show(CALC_CIRCLE);
  enter(1, "0");
  enter(2, "0");
  enter(3, "1");
  enter(4, "0");
  enter(5, "0");
  enter(6, "1");
  calculator_field = 9;
  // WRITE on field 9 flips the direction, so the second press further down comes back to
  // clockwise.
  step(KWRITE);  // counter-clockwise
  EXPECT_EQ(calculator_status, 0);
  EXPECT_DOUBLE_EQ(circle_calc.values[6], 10000);
  EXPECT_NEAR(circle_calc.values[7], 90000, 1e-6);
  EXPECT_STREQ(circle_gcode_lines[0], "G90 G3 X0. Y1. I-1. J0.");
  EXPECT_STREQ(circle_gcode_lines[1], "G90 G3 X0. Y1. R1.");
  EXPECT_STREQ(circle_gcode_lines[2], "G91 G3 X-1. Y1. I-1. J0.");
  EXPECT_EQ(cell(4, 16, 23), "G90 G3 X0. Y1. I-1. J0.");
  EXPECT_EQ(cell(30, 12, 10), "    90.000");
  // Nine fields plus the four code lines, which the cursor reaches only while there is a solution.
  EXPECT_EQ(calculator_field_count(), 13);
  step(KWRITE);  // clockwise
  EXPECT_NEAR(circle_calc.values[7], 270000, 1e-6);
  // The other way round the arc is 360 - 90 = 270 degrees, and an arc above 180 is written with a
  // negative R.
  EXPECT_STREQ(circle_gcode_lines[1], "G90 G2 X0. Y1. R-1.");
  // Metric words are written in 0.001 mm.
  set_setting(SETTING_DIMENSIONING, 1);
  build_circle_gcode();
  EXPECT_STREQ(circle_gcode_lines[0], "G90 G2 X0. Y1. I-1. J0.");  // 10000 x 0.1 in 0.001 mm
}

// Start and end coincide at (1, 0), giving a full turn. Infinitely many circles of one radius pass
// through a single point, so both R lines, absolute and incremental, hold a notice in place of
// code.
TEST_F(calculators, CircleFullCircleHasNoRBlock) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe writes its own two circle lines (calculators_test_lathe.cpp)";
  show(CALC_CIRCLE);
  enter(1, "0");
  enter(2, "0");
  enter(3, "1");
  enter(4, "0");
  enter(5, "1");
  enter(6, "0");
  EXPECT_EQ(calculator_status, 0);
  EXPECT_NEAR(circle_calc.values[7], 360000, 1e-6);
  EXPECT_STREQ(circle_gcode_lines[1], "CIRCLE WITH R NOT AVAILABLE");
  EXPECT_STREQ(circle_gcode_lines[3], "CIRCLE WITH R NOT AVAILABLE");
}

// The chord is 2 long. Radius 1 is half of it, so the arc is a half circle around the midpoint (1,
// 0). Radius 2 gives 2 * asin(1/2) = 60 degrees, or 360 - 60 = 300 for the long arc.
TEST_F(calculators, CircleFromChordAndRadius) {
  show(CALC_CIRCLE);
  enter(3, "0");
  enter(4, "0");
  enter(5, "2");
  enter(6, "0");
  enter(7, "1");
  EXPECT_EQ(calculator_status, 0);
  EXPECT_NEAR(circle_calc.values[7], 180000, 1e-6);
  EXPECT_NEAR(circle_calc.values[0], 10000, 1e-6);
  EXPECT_NEAR(circle_calc.values[1], 0, 1e-6);

  reset_calculators(0);
  alternate_solution_count = 0;
  show(CALC_CIRCLE);
  enter(3, "0");
  enter(4, "0");
  enter(5, "2");
  enter(6, "0");
  enter(7, "2");
  EXPECT_EQ(calculator_status, 0);
  EXPECT_NEAR(circle_calc.values[7], 60000, 1e-6);
  enter(7, "2");  // the same radius again: the long arc
  EXPECT_EQ(calculator_status, 0);
  EXPECT_NEAR(circle_calc.values[7], 300000, 1e-6);

  enter(7, "0.5");  // below half the chord
  EXPECT_EQ(calculator_status, -2);
  EXPECT_EQ(cell(50, 4, 17), "(NO SOLUTION YET)");
  // A failed solve must also remove the old code lines and take them out of the cursor's range, or
  // stale code could still be handed over.
  EXPECT_EQ(circle_gcode_lines[0][0], 0);
  EXPECT_EQ(calculator_field_count(), 9);
}

TEST_F(calculators, CircleF4OnAnEmptyAngleLoadsZero) {
  show(CALC_CIRCLE);
  calculator_value = 5;
  calculator_operator = 0;
  calculator_field = 8;
  // With operator 0 the field replaces the value, and an empty field counts as 0 instead of
  // leaving the 5.
  step(KFUN4);
  EXPECT_EQ(calculator_value, 0);
}

TEST_F(calculators, CircleKeepsWholeBlocksForLargeCoordinates) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe writes its own two circle lines (calculators_test_lathe.cpp)";
  // A full circle from a far corner around the other: the start Y follows.
  show(CALC_CIRCLE);
  enter(1, "-9999.9999");
  enter(2, "-9999.9999");
  enter(5, "9999.9999");
  enter(6, "9999.9999");
  // Start X is typed last and start Y not at all; the solver finds Y from the centre and the
  // radius, which puts the start on the end point.
  enter(3, "9999.9999");
  ASSERT_EQ(calculator_status, 0);
  const char* full = "G90 G2 X9999.9999 Y9999.9999 I-19999.9998 J-19999.9998";
  EXPECT_STREQ(circle_gcode_lines[0], full);
  EXPECT_STREQ(circle_gcode_lines[2], "G91 G2 X0. Y0. I-19999.9998 J-19999.9998");
  EXPECT_EQ(cell(4, 16, 48), std::string(full, 48));  // cut only where drawn
  // The highlighted block goes to the input line without its blanks.
  calculator_field = 12;
  clear_input_line();
  append_calculator_value_to_input();
  EXPECT_STREQ(input_line, "G91G2X0.Y0.I-19999.9998J-19999.9998");
}

TEST_F(calculators, CircleDegenerateInputFailsCleanly) {
  show(CALC_CIRCLE);
  enter(3, "0");
  enter(4, "0");
  enter(5, "2");
  enter(6, "0");
  enter(8, "0");  // an arc angle of 0: no centre
  EXPECT_EQ(calculator_status, -2);
  // The radius is half the chord over the sine of half the angle: 1 / sin 0.0005 degrees, about
  // 114592.
  enter(8, "0.001");  // a centre far beyond any length
  EXPECT_EQ(calculator_status, -2);
  // The centre has to stay empty, so no part of the rejected result is left in the fields.
  EXPECT_EQ(circle_calc.states[0], VALUE_EMPTY);
  enter(8, "");
  enter(5, "0");  // start and end coincide
  enter(8, "90");
  EXPECT_EQ(calculator_status, -2);
}

// --- tangents ---

TEST_F(calculators, CircleLineTangent) {
  // The inputs are point A, point B and the centre, each as a coordinate pair. For the line from
  // (0, 0) to (10, 0) and centre (5, 3) the radius is the distance 3 and the tangent point (5, 0).
  // In the third row the centre lies on the line, so the radius would be 0 and the solve is
  // refused.
  struct {
    const char* in[6];
    int32_t radius, x, y;
    int16_t status;
  } cases[] = {
      {{"0", "0", "10", "0", "5", "3"}, 30000, 50000, 0, 0},
      {{"2", "0", "2", "5", "7", "1"}, 50000, 20000, 10000, 0},
      {{"0", "0", "10", "0", "5", "0"}, 0, 0, 0, -1},
  };
  for (auto& c : cases) {
    reset_calculators(0);
    show(CALC_CIRCLE_LINE);
    for (int16_t i = 0; i < 6; ++i) enter(int16_t(i + 1), c.in[i]);
    EXPECT_EQ(calculator_status, c.status) << c.in[4];
    EXPECT_EQ(circle_line_calc.values[6], c.radius);
    EXPECT_EQ(circle_line_calc.values[7], c.x);
    EXPECT_EQ(circle_line_calc.values[8], c.y);
  }
  // Checks the page as the refused third row left it, so that row must stay last.
  EXPECT_EQ(cell(50, 4, 26), "(CALCULATION NOT POSSIBLE)");
}

TEST_F(calculators, CircleCircleOuterAndInnerTangents) {
  show(CALC_CIRCLE_CIRCLE);
  const char* in[6] = {"0", "0", "1", "10", "0", "1"};
  for (int16_t i = 0; i < 6; ++i) enter(int16_t(i + 1), in[i]);
  // Four points A, B, C and D as coordinate pairs from values[6] on: A and B touch circle 1, C and
  // D circle 2. Equal radii make the outer tangents run parallel at -1 and 1.
  const int32_t outer[8] = {0, -10000, 0, 10000, 100000, -10000, 100000, 10000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(circle_circle_calc.values[6 + i], outer[i]) << i;
  EXPECT_EQ(calculator_status, 0);
  calculator_field = 3;
  // F1 on this tab switches from the outer to the crossing tangents.
  step(KFUN1);
  // Crossing tangents use the sum of the radii: (1 + 1) / 10 = 0.2 along the centre line and
  // sqrt(1 - 0.04) = 0.9798 across it. C lies on the opposite side from A because the line passes
  // between the circles.
  const int32_t inner[8] = {2000, -9798, 2000, 9798, 98000, 9798, 98000, -9798};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(circle_circle_calc.values[6 + i], inner[i]) << i;
  EXPECT_EQ(cell(47, 20, 14), "Type: CROSS   ");
}

TEST_F(calculators, CircleCircleWithoutTangents) {
  // In the first row the centres are 1 apart, less than 5 - 1, so one circle lies inside the
  // other; in the second they share a centre.
  struct {
    const char* in[6];
  } cases[] = {{{"0", "0", "5", "1", "0", "1"}}, {{"3", "3", "1", "3", "3", "2"}}};
  for (auto& c : cases) {
    reset_calculators(0);
    show(CALC_CIRCLE_CIRCLE);
    for (int16_t i = 0; i < 6; ++i) enter(int16_t(i + 1), c.in[i]);
    EXPECT_EQ(circle_circle_calc.states[6], VALUE_EMPTY);
    EXPECT_EQ(cell(50, 4, 26), "(CALCULATION NOT POSSIBLE)");
  }
}

// --- milling and tapping ---

TEST_F(calculators, MillingSpeedsAndFeeds) {
  if constexpr (is_lathe) GTEST_SKIP() << "tab 2 of the lathe is its turning and tapping calculator (calculators_test_lathe.cpp)";
  show(CALC_MILLING);
  enter(1, "0.5");
  enter(2, "500");
  // Inch speed is 12 * 500 / (pi * 0.5) = 3819.72, shown rounded.
  EXPECT_EQ(cell(34, 9, 10), "      3820");
  enter(4, "4");
  enter(6, "0.004");
  // 3819.72 * 4 * 0.004 = 61.1155. The feed uses the unrounded speed; the displayed 3820 would
  // give 61.1200.
  EXPECT_EQ(cell(34, 11, 10), "   61.1155");
  // Tapping: 20 threads per inch at 500 1/min.
  enter(11, "20");
  enter(12, "500");
  // In inch the pitch field counts threads per inch, so the feed is 500 / 20; in metric it is the
  // pitch itself and is multiplied, as the next test shows.
  EXPECT_EQ(cell(34, 22, 10), "   25.0000");
}

TEST_F(calculators, MillingMetricAndUnitChange) {
  if constexpr (is_lathe) GTEST_SKIP() << "tab 2 of the lathe is its turning and tapping calculator (calculators_test_lathe.cpp)";
  show(CALC_MILLING);
  enter(1, "10");
  enter(2, "100");
  set_setting(SETTING_DIMENSIONING, 1);
  step(0);  // the unit change recomputes at the next pass
  // The entries are kept as typed and read as millimetres and metres per minute: 1000 * 100 / (pi
  // * 10) = 3183.
  EXPECT_EQ(cell(34, 9, 10), "      3183");
  enter(11, "1.5");
  enter(12, "400");
  EXPECT_EQ(cell(34, 22, 10), "   600.000");
}

TEST_F(calculators, MillingMaterialRangeAndPower) {
  if constexpr (is_lathe) GTEST_SKIP() << "tab 2 of the lathe is its turning and tapping calculator (calculators_test_lathe.cpp)";
  show(CALC_MILLING);
  milling_material = 0;  // low carbon steel, carbide
  milling_tool_type = 0;
  // 700 lies above the 450 to 650 range of this material, which makes the range flash.
  enter(2, "700");
  tick_count.store(32);
  screen_restart_flag = -1;
  step(0);
  EXPECT_EQ(cell(65, 8, 14), "  450 TO   650");
  // A pixel from the text row above serves as the background colour to compare with.
  uint8_t bg = pages_test::px(page_x + 65 * 8 + 2, page_y + 7 * 14 + 2);
  int inverse_on = 0, inverse_off = 0;
  // Counts one scan line across the 14 characters, 112 pixels wide: in inverse most of it differs
  // from the background, in normal video only the strokes of the characters do.
  for (int x = 0; x < 14 * 8; ++x) inverse_on += pages_test::px(page_x + 65 * 8 + x, page_y + 8 * 14 + 1) != bg;
  tick_count.store(64);  // bit 5 clear: the range stops flashing
  step(0);
  for (int x = 0; x < 14 * 8; ++x) inverse_off += pages_test::px(page_x + 65 * 8 + x, page_y + 8 * 14 + 1) != bg;
  EXPECT_GT(inverse_on, 50);
  EXPECT_LT(inverse_off, 20);
  // Power of a cut in aluminium.
  milling_material = 18;
  enter(9, "0.5");
  enter(10, "0.1");
  enter(5, "20");
  // 0.5 * 0.1 * 20 is 1 cubic inch per minute, so the power shown is the figure for one cubic inch
  // of this material.
  EXPECT_EQ(cell(65, 16, 9), "   0.4 HP");
}

TEST_F(calculators, MillingWithoutMaterialSkipsItsFields) {
  if constexpr (is_lathe) GTEST_SKIP() << "tab 2 of the lathe is its turning and tapping calculator (calculators_test_lathe.cpp)";
  show(CALC_MILLING);
  ASSERT_EQ(milling_material, milling_no_material);
  calculator_field = 7;
  // Without a material the cursor jumps over fields 8 to 10 in both directions.
  step(KDOWN);
  EXPECT_EQ(calculator_field, 11);
  step(KUP);
  EXPECT_EQ(calculator_field, 7);
  EXPECT_EQ(cell(21, 14, 13), "             ");
  EXPECT_EQ(cell(34, 13, 37), "     PRESS < or > FOR MATERIALS      ");
  step(KRIGHT);  // on field 7 the material choice steps
  EXPECT_EQ(milling_material, 0);
}

// --- move builder ---

struct move_builder : calculators {
  // Leaves the tangent tab solved with the two unit circles of the outer tangent test, so the
  // letters stand for A (0, -1), B (0, 1), C (10, -1) and D (10, 1).
  void SetUp() override {
    calculators::SetUp();
    show(CALC_CIRCLE_CIRCLE);
    const char* in[6] = {"0", "0", "1", "10", "0", "1"};
    for (int16_t i = 0; i < 6; ++i) enter(int16_t(i + 1), in[i]);
    clear_input_line();
  }
  void keys(const char* letters) {
    for (const char* p = letters; *p; ++p) step(int16_t(*p));
  }
};

TEST_F(move_builder, StraightMoveAToC) {
  // A lies on circle 1 and C on circle 2, so the move is a straight line and is complete without a
  // direction.
  keys("FAC");
  EXPECT_STREQ(input_line, is_mill ? "G01 X10. Y-1." : "G01 X-1. Z10.");
  EXPECT_EQ(move_builder_state, 4);
}

TEST_F(move_builder, ArcOnCircleOne) {
  // A and B are both on circle 1, so the move is an arc and the builder waits in state 3 for C or
  // W.
  keys("FAB");
  EXPECT_EQ(move_builder_state, 3);
  step(0);
  EXPECT_EQ(cell(2, 23, 9), "Dir(C/W):");
  keys("W");
  EXPECT_STREQ(input_line, is_mill ? "G3 X0. Y1. I0. J1." : "G3 X1. Z0. I1. K0.");
}

TEST_F(move_builder, ContinueFromTheLastPointAndToggleMode) {
  keys("FAC");
  // T takes the end of the last move, C, as the new start, so the arc to D goes around circle 2.
  keys("TDW");
  EXPECT_STREQ(input_line, is_mill ? "G3 X10. Y1. I0. J1." : "G3 X1. Z10. I1. K0.");
  keys("M");
  // In G91 the same arc is written from C to D, (0, 2); the lathe marks this with U and W words.
  EXPECT_STREQ(input_line, is_mill ? "G3 X0. Y2. I0. J1." : "G3 U2. W0. I1. K0.");
  EXPECT_EQ(cell(47, 22, 31), "       solution in G91 mode    ");
  keys("Q");
  EXPECT_EQ(move_builder_state, 0);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(cell(47, 22, 31), std::string(31, ' '));
}

TEST_F(move_builder, LettersDoNothingWithoutASolution) {
  // Radius 20 at a distance of 10 encloses circle 1, since 10 < 20 - 1. The failed solve empties
  // the points the letters refer to.
  enter(6, "20");  // circle 2 around circle 1: no outer tangent
  ASSERT_EQ(circle_circle_calc.states[6], VALUE_EMPTY);
  keys("FAC");
  EXPECT_EQ(move_builder_state, 0);
  EXPECT_EQ(input_line_length, 0);
}

}  // namespace

namespace {

// Snapshots of the five calculators with a solution each, for viewing
// (build/pages-snapshots/calculator_*.ppm; tests/screen/pages_ppm_to_png.py).
TEST_F(calculators, SnapshotsOfTheFiveCalculators) {
  struct {
    const char* name;
    int16_t calc;
    int16_t fields[6];
    const char* values[6];
  } shots[] = {
      {"calculator_triangle", CALC_TRIANGLE, {4, 5, 6, 0, 0, 0}, {"3", "4", "5"}},
      {"calculator_circle", CALC_CIRCLE, {1, 2, 3, 4, 5, 6}, {"0", "0", "1", "0", "0", "1"}},
      {"calculator_milling", CALC_MILLING, {1, 2, 4, 6, 11, 12}, {"0.5", "500", "4", "0.004", "20", "500"}},
      {"calculator_circle_line", CALC_CIRCLE_LINE, {1, 2, 3, 4, 5, 6}, {"0", "0", "10", "0", "5", "3"}},
      {"calculator_circle_circle", CALC_CIRCLE_CIRCLE, {1, 2, 3, 4, 5, 6}, {"0", "0", "2", "10", "3", "1"}},
  };
  for (auto& s : shots) {
    fill_screen_rect(0, 0, 630, 468, 255);  // the viewport
    clear_screen_text_map();
    select_calculator(s.calc);  // the reset draws the empty figure of the current calculator
    reset_calculators(0);
    // Picks a material so that the milling picture does not show the prompt for one.
    milling_material = 0;
    show(s.calc);
    // A field number of 0 ends the list, which is how the triangle gets by with three entries.
    for (int i = 0; i < 6 && s.fields[i]; ++i) enter(s.fields[i], s.values[i]);
    if (s.calc == CALC_CIRCLE) {
      calculator_field = 9;
      step(KWRITE);
    }
    if (s.calc == CALC_CIRCLE_CIRCLE) {
      calculator_field = 0;
      // Stops before the direction letter, so the picture shows the builder waiting for it.
      for (char c : {'F', 'A', 'B'}) step(int16_t(c));
      step(0);
    }
    // Draws the page afresh after the last entry, so the saved picture holds the finished state.
    screen_restart_flag = -2;
    step(0);
    EXPECT_FALSE(pages_test::save_region(s.name, page_x, page_y, 630, 468).empty()) << s.name;
  }
}

}  // namespace
