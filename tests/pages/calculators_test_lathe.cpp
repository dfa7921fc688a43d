// The lathe's own calculators of the HELP/CALC page, driven key by key
// through run_calculator_step: the TURNING AND TAPPING tab (FLUTES preset to
// 1 and passed over by the cursor, the nine-field solver, entries refused,
// the unit change, OVERFLOW), the circle tab's two code lines with X as a
// diameter, and the Z/X labels of the circle and tangent tabs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// Field numbers of the turning tab (the cursor is field + 1).
enum { DIAMETER, SURFACE, RPM, FLUTES, FEED, CHIP, PITCH, TAP_RPM, TAP_FEED };

struct lathe_calculators : calc_test::calculator_fixture {
  void SetUp() override {
    calc_test::calculator_fixture::SetUp();
    current_display = DISPLAY_HELP;
    set_viewport(page_x, page_y, 630, 468);
    reset_calculator();
    set_setting(SETTING_DIMENSIONING, 0);
    milling_seen_dimensioning = 0;
    select_calculator(CALC_MILLING);
    reset_calculators(0);
    message_line_text[0] = 0;
  }
  static int16_t state(int f) { return milling_calc.states[f]; }
  static double value(int f) { return milling_calc.values[f]; }
};

// --- turning and tapping ---

TEST_F(lathe_calculators, ResetPresetsFlutesAndChipLoadIsFeedOverRpm) {
  show(CALC_MILLING);
  EXPECT_EQ(state(FLUTES), VALUE_ENTERED);
  EXPECT_EQ(value(FLUTES), 1.0);
  EXPECT_EQ(cell(20, 4 + 2, 13), "PART DIAMETER");
  EXPECT_EQ(cell(22, 4, 7), "TURNING");
  EXPECT_EQ(cell(22, 14, 7), "TAPPING");
  EXPECT_EQ(cell(34, 9, 10), "         1");  // FLUTES
  EXPECT_EQ(cell(34, 6, 10), "     *.***");
  enter(RPM + 1, "1000");
  enter(FEED + 1, "5");
  EXPECT_EQ(state(CHIP), VALUE_COMPUTED);
  EXPECT_DOUBLE_EQ(value(CHIP), 0.005);
  EXPECT_EQ(cell(34, 11, 10), "    0.0050");
  EXPECT_EQ(cell(45, 11, 2), "IN");
  EXPECT_EQ(cell(45, 10, 6), "IN/MIN");
}

// One solve: the fields entered and the fields the solver must find.
struct solve_case {
  const char* name;
  int16_t metric;
  std::vector<std::pair<int, double>> entered;
  std::vector<std::pair<int, double>> computed;
  std::vector<int> empty;
};

TEST_F(lathe_calculators, NineFieldSolver) {
  const double pi = 3.141592653589793;
  const solve_case cases[] = {
      {"rpm from diameter and speed", 0, {{DIAMETER, 2}, {SURFACE, 500}}, {{RPM, 12 * 500 / (2 * pi)}}, {FEED, CHIP}},
      {"speed from diameter and rpm", 0, {{DIAMETER, 2}, {RPM, 1000}}, {{SURFACE, 2 * 1000 * pi / 12}}, {CHIP}},
      {"diameter from speed and rpm", 1, {{SURFACE, 200}, {RPM, 1000}}, {{DIAMETER, 1000 * 200 / (1000 * pi)}}, {}},
      {"chip load", 0, {{RPM, 800}, {FEED, 4}}, {{CHIP, 0.005}}, {DIAMETER, SURFACE}},
      {"feed", 0, {{RPM, 800}, {CHIP, 0.01}}, {{FEED, 8}}, {}},
      {"rpm from feed and chip, then the speed", 0, {{DIAMETER, 1}, {FEED, 6}, {CHIP, 0.006}},
       {{RPM, 1000}, {SURFACE, 1000 * pi / 12}}, {}},
      {"rpm from speed, then the chip load", 0, {{DIAMETER, 4}, {SURFACE, 600}, {FEED, 3}},
       {{RPM, 12 * 600 / (4 * pi)}, {CHIP, 3 / (12 * 600 / (4 * pi))}}, {}},
      {"inch tap feed", 0, {{PITCH, 20}, {TAP_RPM, 500}}, {{TAP_FEED, 25}}, {}},
      {"inch tap rpm", 0, {{PITCH, 20}, {TAP_FEED, 25}}, {{TAP_RPM, 500}}, {}},
      {"inch threads", 0, {{TAP_RPM, 500}, {TAP_FEED, 25}}, {{PITCH, 20}}, {}},
      {"metric tap feed", 1, {{PITCH, 1.5}, {TAP_RPM, 400}}, {{TAP_FEED, 600}}, {}},
      {"metric tap rpm", 1, {{PITCH, 1.5}, {TAP_FEED, 600}}, {{TAP_RPM, 400}}, {}},
      {"metric pitch", 1, {{TAP_RPM, 400}, {TAP_FEED, 600}}, {{PITCH, 1.5}}, {}},
      {"one of three gives nothing", 0, {{DIAMETER, 2}, {PITCH, 20}}, {}, {SURFACE, RPM, TAP_RPM, TAP_FEED, CHIP}},
  };
  for (const solve_case& c : cases) {
    select_calculator(CALC_MILLING);
    reset_calculators(0);
    set_setting(SETTING_DIMENSIONING, c.metric);
    milling_seen_dimensioning = c.metric;
    show(CALC_MILLING);
    char text[32];
    for (auto [f, v] : c.entered) {
      std::snprintf(text, sizeof text, "%g", v);
      enter(int16_t(f + 1), text);
      ASSERT_EQ(state(f), VALUE_ENTERED) << c.name << " field " << f;
    }
    for (auto [f, v] : c.computed) {
      EXPECT_EQ(state(f), VALUE_COMPUTED) << c.name << " field " << f;
      EXPECT_NEAR(value(f), v, 1e-9 * std::fabs(v)) << c.name << " field " << f;
    }
    for (int f : c.empty) EXPECT_EQ(state(f), VALUE_EMPTY) << c.name << " field " << f;
    EXPECT_EQ(state(FLUTES), VALUE_ENTERED) << c.name;
  }
}

TEST_F(lathe_calculators, CursorPassesOverFlutesAndWraps) {
  show(CALC_MILLING);
  EXPECT_EQ(calculator_field_count(), 9);
  calculator_field = RPM + 1;  // 3
  step(KDOWN);
  EXPECT_EQ(calculator_field, 5);  // FEED
  step(KUP);
  EXPECT_EQ(calculator_field, 3);
  step(KEND);
  EXPECT_EQ(calculator_field, 9);
  step(KDOWN);
  EXPECT_EQ(calculator_field, 0);
  step(KUP);
  EXPECT_EQ(calculator_field, 9);
  // A cursor brought over from another tab never rests on FLUTES.
  calculator_field = 4;
  step(0);
  EXPECT_EQ(calculator_field, 5);
  // The arrows step the operation on every row, wrapping both ways.
  calculator_field = 5;
  calculator_operator = 4;
  step(KRIGHT);
  EXPECT_EQ(calculator_operator, 0);
  step(KLEFT);
  EXPECT_EQ(calculator_operator, 4);
}

TEST_F(lathe_calculators, UnitChangeEmptiesOnlyTheComputedFields) {
  show(CALC_MILLING);
  enter(DIAMETER + 1, "2");
  enter(SURFACE + 1, "500");
  enter(FEED + 1, "9");
  ASSERT_EQ(state(RPM), VALUE_COMPUTED);
  const double inch_rpm = value(RPM);
  set_setting(SETTING_DIMENSIONING, 1);
  step(0);
  EXPECT_EQ(state(DIAMETER), VALUE_ENTERED);
  EXPECT_EQ(value(DIAMETER), 2.0);  // kept as typed, not converted
  EXPECT_EQ(value(SURFACE), 500.0);
  EXPECT_EQ(state(FLUTES), VALUE_ENTERED);
  EXPECT_EQ(state(RPM), VALUE_COMPUTED);  // found anew with the metric constant
  EXPECT_NEAR(value(RPM), 1000 * 500 / (2 * 3.141592653589793), 1e-9);
  EXPECT_NE(value(RPM), inch_rpm);
  EXPECT_EQ(milling_seen_dimensioning, 1);
  EXPECT_EQ(cell(45, 7, 5), "M/MIN");
  // In metric field 6 is PITCH, inverse while computed.
  enter(TAP_RPM + 1, "400");
  enter(TAP_FEED + 1, "600");
  EXPECT_EQ(cell(20, 16, 5), "PITCH");
  EXPECT_EQ(cell(45, 16, 9), "MM/THREAD");
  EXPECT_EQ(cell(34, 16, 10), "     1.500");
}

TEST_F(lathe_calculators, RefusedEntriesLeaveTheFieldAsItWas) {
  show(CALC_MILLING);
  enter(DIAMETER + 1, "2");
  enter(SURFACE + 1, "500");
  ASSERT_EQ(state(RPM), VALUE_COMPUTED);
  const double rpm = value(RPM);
  struct {
    int16_t cursor;
    const char* typed;
  } refused[] = {{DIAMETER + 1, "0"}, {DIAMETER + 1, "-1"}, {DIAMETER + 1, "100000"}, {DIAMETER + 1, "1+"},
                 {RPM + 1, "900"}};  // the last: a computed field
  for (auto& r : refused) {
    message_line_text[0] = 0;
    enter(r.cursor, r.typed);
    EXPECT_EQ(message(), "INVALID NUMBER") << r.typed;
    EXPECT_EQ(value(DIAMETER), 2.0) << r.typed;
    EXPECT_EQ(state(RPM), VALUE_COMPUTED) << r.typed;
    EXPECT_EQ(value(RPM), rpm) << r.typed;
    clear_input_line();
  }
  // WRITE on an empty line empties the field, and what it gave goes too.
  enter(DIAMETER + 1, "");
  EXPECT_EQ(state(DIAMETER), VALUE_EMPTY);
  EXPECT_EQ(state(RPM), VALUE_EMPTY);
  EXPECT_EQ(cell(34, 6, 10), "     *.***");
  // 99999.9999 is the largest entry.
  enter(DIAMETER + 1, "99999.9999");
  EXPECT_EQ(state(DIAMETER), VALUE_ENTERED);
}

TEST_F(lathe_calculators, ComputedValuesOfAHundredThousandOverflow) {
  show(CALC_MILLING);
  enter(DIAMETER + 1, "0.001");
  enter(SURFACE + 1, "99999");
  ASSERT_GE(value(RPM), 100000.0);
  EXPECT_EQ(cell(34, 8, 9), " OVERFLOW");
  enter(TAP_RPM + 1, "99999");
  enter(TAP_FEED + 1, "0.0001");  // threads per inch = rpm / feed
  EXPECT_EQ(cell(34, 16, 9), " OVERFLOW");
}

// --- circle and tangents ---

TEST_F(lathe_calculators, CircleWritesTwoLinesWithXAsADiameter) {
  reset_calculators(0);
  show(CALC_CIRCLE);
  EXPECT_EQ(cell(20, 5, 9), "CENTER Z ");
  EXPECT_EQ(cell(20, 6, 9), "CENTER X ");
  EXPECT_EQ(cell(20, 10, 9), "END X    ");
  // Centre Z 0 X 0, start Z 1 X 0, end Z 0 X 1: a quarter arc.
  const char* in[6] = {"0", "0", "1", "0", "0", "1"};
  for (int16_t i = 0; i < 6; ++i) enter(int16_t(i + 1), in[i]);
  ASSERT_EQ(calculator_status, 0);
  EXPECT_STREQ(circle_gcode_lines[0], " G2 X2. Z0. I0. K-1.");
  EXPECT_STREQ(circle_gcode_lines[1], " G2 X2. Z0. R-1.");  // clockwise: three quarters
  EXPECT_EQ(circle_gcode_lines[2][0], 0);
  EXPECT_EQ(circle_gcode_lines[3][0], 0);
  EXPECT_EQ(cell(4, 16, 20), " G2 X2. Z0. I0. K-1.");
  EXPECT_EQ(calculator_field_count(), 11);
  step(KEND);
  EXPECT_EQ(calculator_field, 11);
  calculator_field = 9;
  step(KWRITE);  // counter-clockwise: the quarter
  EXPECT_STREQ(circle_gcode_lines[0], " G3 X2. Z0. I0. K-1.");
  EXPECT_STREQ(circle_gcode_lines[1], " G3 X2. Z0. R1.");
  // Metric: the words in 0.001 mm.
  set_setting(SETTING_DIMENSIONING, 1);
  build_circle_gcode();
  EXPECT_STREQ(circle_gcode_lines[1], " G3 X2. Z0. R1.");  // the entered 1.0 read as 1 mm
}

TEST_F(lathe_calculators, LongestCircleLinesStayInTheirSlots) {
  show(CALC_CIRCLE);
  enter(1, "-9999.9999");
  enter(2, "-9999.9999");
  enter(5, "9999.9999");
  enter(6, "9999.9999");
  enter(3, "9999.9999");
  ASSERT_EQ(calculator_status, 0);
  EXPECT_STREQ(circle_gcode_lines[0], " G2 X19999.9998 Z9999.9999 I-19999.9998 K-19999.9998");
  for (auto& line : circle_gcode_lines) EXPECT_LT(std::strlen(line), size_t(circle_gcode_size));
  // The highlighted line goes to the input line without its blanks.
  calculator_field = 11;
  clear_input_line();
  append_calculator_value_to_input();
  EXPECT_EQ(std::string(input_line).rfind("G2X19999.9998Z9999.9999R-28284.27", 0), 0u) << input_line;
}

TEST_F(lathe_calculators, TangentTabsNameZAndX) {
  show(CALC_CIRCLE_LINE);
  EXPECT_EQ(cell(20, 4, 19), "CIRCLE LINE TANGENT");
  EXPECT_EQ(cell(20, 6, 9), "POINT A Z");
  EXPECT_EQ(cell(20, 7, 9), "        X");
  EXPECT_EQ(cell(20, 16, 9), "TANGENT Z");
  EXPECT_EQ(cell(20, 17, 9), "TANGENT X");
  show(CALC_CIRCLE_CIRCLE);
  EXPECT_EQ(cell(20, 6, 9), "CIRCLE1 Z");
  EXPECT_EQ(cell(20, 7, 9), "CIRCLE1 X");
}

}  // namespace
