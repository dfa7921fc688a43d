// The CIRCLE calculator: completes a circular arc from enough of its centre,
// start point, end point, radius, arc angle and direction, checks that the
// values agree, draws the arc schematically and shows its G-code blocks
// (build_circle_gcode: the MILL's in circle_gcode_mill.cpp, the LATHE's in
// src/lathe/pages/calculators_lathe.cpp). Coordinates and radius are kept
// in 0.0001 of the length unit, the angle in 0.001 degree, in the
// battery-backed circle record; computed values stay unrounded. CNC thread.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config.h"
#include "executive/input_line.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "pages/calculators.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

// Derives the missing values of an arc from the entered ones and draws the outcome.
// enter_circle_value changes one value or flips the direction and calls solve_circle, which
// empties the computed values, repeats step_circle_solver while a pass still adds something and
// ends in check_circle, where the figure becomes either the solved arc or the blank circle. The
// steps share circle_calc, whose states tell typed values from derived ones, and
// alternate_solution_count, which picks between two geometric solutions.
constexpr int16_t LABEL_CIRCLE_FIRST = is_mill ? 137 : 131;  // "CENTER X " .. "DIRECTION"
constexpr int16_t LABEL_CW = is_mill ? 146 : 140;            // "      CW  "
constexpr int16_t LABEL_CCW = is_mill ? 147 : 141;           // "     CCW  "

// Computed values stay within this many units, so every sum and difference
// of two of them still converts to a 32-bit word.
constexpr double value_bound = 1.0e9;

// The order is relied on: X stands directly before Y, so circle_rule reaches the partner
// coordinate by index plus or minus one, and fields 1 to 9 and their labels follow the same
// sequence.
enum { CX, CY, SX, SY, EX, EY, RADIUS, ANGLE, DIRECTION };

double* values() { return circle_calc.values; }
// Valid for CX to ANGLE only, because states has eight entries and DIRECTION would index past
// them.
bool known(int i) { return circle_calc.states[i] != VALUE_EMPTY; }
bool centre_known() { return known(CX) && known(CY); }
bool start_known() { return known(SX) && known(SY); }
bool end_known() { return known(EX) && known(EY); }
bool clockwise() { return values()[DIRECTION] == 0; }
// Radians: an ANGLE of 90000 gives pi / 4.
double half_angle() { return values()[ANGLE] * M_PI / 360000.0; }

// A refused value leaves the record untouched. Two accepted values differ by less than 2.0e9,
// which is below the 32-bit limit of 2147483647.
bool put(int i, double v) {
  if (!std::isfinite(v) || std::fabs(v) >= value_bound) return false;
  values()[i] = v;
  circle_calc.states[i] = VALUE_COMPUTED;
  return true;
}
// Succeeds without writing when the value is already there, so a typed coordinate is kept and the
// && chains go on to the other coordinate. If the kept value contradicts the arc, check_circle
// finds it.
bool put_if_empty(int i, double v) { return known(i) || put(i, v); }

int32_t rounded(double v) {
  int32_t n = 0;
  round_checked(v, &n);
  return n;
}

// A coordinate at the radius from another point along one axis.
bool coordinate_from_radius(int i, double base, double other_difference) {
  // Pythagoras with the radius as hypotenuse: radius 50000 and other difference 30000 leave 40000,
  // so the coordinate is base plus or minus 40000. A negative d2 means that no point at this
  // radius has the given other coordinate.
  double d2 = values()[RADIUS] * values()[RADIUS] - other_difference * other_difference;
  if (std::fabs(d2) < 0.0001 || d2 < 0) return false;
  // Value i is itself still empty, so the mask is at least 1. With one empty coordinate bit 0 of
  // the count picks the sign, with two bit 1, with three either bit, which lets repeated entries
  // step through the combinations.
  int16_t empties = 0;
  for (int k = CX; k <= EY; ++k) empties = int16_t(empties + !known(k));
  double s = (alternate_solution_count & empties) ? -1.0 : 1.0;
  return put(i, base + s * std::sqrt(d2));
}

bool angle_from_chord() {
  if (known(ANGLE)) return true;
  double hx = (values()[EX] - values()[SX]) / 2, hy = (values()[EY] - values()[SY]) / 2;
  double h2 = hx * hx + hy * hy, r2 = values()[RADIUS] * values()[RADIUS];
  // Half the chord is longer than the radius, so no circle of this radius passes through both
  // points; the check also keeps the square root below from a negative argument.
  if (r2 < h2) return false;
  double a = 2 * std::atan2(std::sqrt(h2), std::sqrt(r2 - h2));  // the short arc
  // Two arcs of the same radius join the points, for example 90 and 270 degrees; an odd count
  // takes the long one.
  if (alternate_solution_count & 1) a = 2 * M_PI - a;
  return put(ANGLE, a * 180000.0 / M_PI);
}

bool centre_step() {
  int32_t a;
  if (!round_checked(values()[ANGLE], &a)) return false;
  // A half circle has its centre midway between the points. It is handled apart because the
  // tangent of 90 degrees has no usable value.
  if (a == 180000) return put_if_empty(CX, (values()[SX] + values()[EX]) / 2) && put_if_empty(CY, (values()[SY] + values()[EY]) / 2);
  // Sound form: an angle of 0 has no centre, like a full circle or coincident points.
  if (a == 360000 || a == 0) return false;
  if (values()[SX] == values()[EX] && values()[SY] == values()[EY]) return false;
  double dx = values()[EX] - values()[SX], dy = values()[EY] - values()[SY], g = std::tan(half_angle());
  double cx, cy;
  // The centre lies on the perpendicular through the middle of the chord, and the direction
  // decides on which side. Counter-clockwise from (10000, 0) to (0, 10000) over 90 degrees, g is 1
  // and the centre comes out at (0, 0). Above 180 degrees g turns negative and moves the centre to
  // the other side.
  if (clockwise()) {
    cx = values()[SX] + (dx + dy / g) / 2;
    cy = values()[SY] + (dy - dx / g) / 2;
  } else {
    cx = values()[SX] + (dx - dy / g) / 2;
    cy = values()[SY] + (dy + dx / g) / 2;
  }
  // Both or neither: a centre beyond any length leaves no half-found centre behind.
  if (!std::isfinite(cx) || !std::isfinite(cy) || std::fabs(cx) >= value_bound || std::fabs(cy) >= value_bound)
    return false;
  return put_if_empty(CX, cx) && put_if_empty(CY, cy);
}

bool start_point_step() {
  double a = std::atan2(values()[EY] - values()[CY], values()[EX] - values()[CX]);
  // Runs the arc backwards from the end point: a clockwise arc started at a larger angle, so the
  // sweep is added. end_point_step uses the opposite signs.
  double t = clockwise() ? a + 2 * half_angle() : a - 2 * half_angle();
  return put_if_empty(SX, values()[CX] + values()[RADIUS] * std::cos(t)) && put_if_empty(SY, values()[CY] + values()[RADIUS] * std::sin(t));
}

bool end_point_step() {
  double a = std::atan2(values()[SY] - values()[CY], values()[SX] - values()[CX]);
  double t = clockwise() ? a - 2 * half_angle() : a + 2 * half_angle();
  return put_if_empty(EX, values()[CX] + values()[RADIUS] * std::cos(t)) && put_if_empty(EY, values()[CY] + values()[RADIUS] * std::sin(t));
}

// The arc angle from the points (0.001 degree); false when it is not defined.
bool arc_angle(double* out) {
  int32_t s[2], e[2];
  if (!round_checked(values()[SX] - values()[CX], &s[0]) || !round_checked(values()[SY] - values()[CY], &s[1]) ||
      !round_checked(values()[EX] - values()[CX], &e[0]) || !round_checked(values()[EY] - values()[CY], &e[1]))
    return false;
  // 64 bits are needed: differences stay below 2.0e9, so the sum of two products stays below
  // 8.0e18 and still fits. The sign of cross tells on which side of the start radius the end lies.
  int64_t cross = int64_t(s[0]) * e[1] - int64_t(e[0]) * s[1];
  int64_t dot = int64_t(s[0]) * e[0] + int64_t(s[1]) * e[1];
  // Start, centre and end are in line: points on opposite sides make a half circle, points on the
  // same side a full one.
  if (cross == 0) {
    *out = dot <= 0 ? 180000.0 : 360000.0;
    return true;
  }
  double hx = (values()[EX] - values()[SX]) / 2, hy = (values()[EY] - values()[SY]) / 2;
  double h2 = hx * hx + hy * hy, r2 = values()[RADIUS] * values()[RADIUS];
  if (r2 < h2) return false;
  double d = 2 * std::atan2(std::sqrt(h2), std::sqrt(r2 - h2));
  // d is the short arc so far. With the centre at 0, start (10000, 0) and end (0, 10000), cross is
  // positive: counter-clockwise keeps 90 degrees, clockwise takes 270.
  if ((cross < 0) != clockwise()) d = 2 * M_PI - d;
  *out = d * 180000.0 / M_PI;
  return true;
}

// The rule of value i; false when it fails (the solve ends).
bool circle_rule(int i) {
  // True also covers a value that cannot be found yet, so a later pass can try again once other
  // values are filled in; false makes the main loop of step_circle_solver give up.
  switch (i) {
    case CX:
    case CY: {
      int other = i == CX ? CY : CX;
      int self_start = i == CX ? SX : SY, other_start = i == CX ? SY : SX;
      int self_end = i == CX ? EX : EY, other_end = i == CX ? EY : EX;
      if (known(other)) {
        if (start_known() && known(RADIUS)) return coordinate_from_radius(i, values()[self_start], values()[other] - values()[other_start]);
        if (end_known() && known(RADIUS)) return coordinate_from_radius(i, values()[self_end], values()[other] - values()[other_end]);
        return true;
      }
      if (start_known() && end_known()) {
        // The result is not needed, since the next line tests whether an angle is now there.
        if (known(RADIUS)) angle_from_chord();
        if (known(ANGLE)) return centre_step();
      }
      return true;
    }
    case SX:
    case SY:
    case EX:
    case EY: {
      if (!centre_known()) return true;
      bool is_start = i == SX || i == SY;
      bool is_x = i == SX || i == EX;
      int partner = is_x ? i + 1 : i - 1;  // the other coordinate of the same point
      if (known(partner) && known(RADIUS))
        return coordinate_from_radius(i, is_x ? values()[CX] : values()[CY], values()[partner] - (is_x ? values()[CY] : values()[CX]));
      if (known(ANGLE) && known(RADIUS)) {
        if (is_start && end_known()) return start_point_step();
        if (!is_start && start_known()) return end_point_step();
      }
      return true;
    }
    case RADIUS:
      if (!centre_known()) {
        if (!start_known() || !end_known() || !known(ANGLE)) return false;
        // The radius is half the chord divided by the sine of half the angle: a chord of 20000
        // over 180 degrees gives 10000. Results above 1000000, 100 length units, are refused.
        double k = std::hypot(values()[EX] - values()[SX], values()[EY] - values()[SY]);
        double f = std::sin(half_angle());
        if (f == 0) return false;
        double r = std::fabs(k / 2 / f);
        if (r > 1000000) return false;
        return put(RADIUS, r);
      }
      if (start_known()) return put(RADIUS, std::hypot(values()[SX] - values()[CX], values()[SY] - values()[CY]));
      if (end_known()) return put(RADIUS, std::hypot(values()[EX] - values()[CX], values()[EY] - values()[CY]));
      return true;
    case ANGLE: {
      if (!start_known() || !end_known()) return false;
      if (centre_known()) {
        double a;
        return arc_angle(&a) && put(ANGLE, a);
      }
      if (known(RADIUS)) return angle_from_chord();
      return true;
    }
    default: return true;
  }
}

// One solver pass; false when the solve ends.
bool step_circle_solver() {
  // Radius and angle go first because the coordinate rules build on them. A failure here is
  // ignored, as the coordinates found below may make them solvable when the loop reaches them.
  if (!known(RADIUS)) circle_rule(RADIUS);
  if (!known(ANGLE)) circle_rule(ANGLE);
  int present = 0;
  for (int i = CX; i <= ANGLE; ++i) {
    if (known(i)) {
      ++present;
    } else if (!circle_rule(i)) {
      calculator_status = -2;
      show_calculator_status(-2);
      return false;
    }
  }
  int now = 0;
  for (int i = CX; i <= ANGLE; ++i) now += known(i);
  // Another pass is worthwhile only if this one added a value, which also guarantees an end. With
  // centre, start and angle entered, the radius comes first, then both end coordinates: present is
  // 7, now is 8, and the next pass counts 8 and stops.
  return present != 8 && now != present;
}

void draw_gcode_rows() {
  // The four rows are fields 10 to 13 of the page, directly after the direction field.
  for (int16_t j = 0; j < 4; ++j)
    print_text_field(circle_gcode_lines[j], 48, 4, int16_t(16 + j), calculator_field == 10 + j ? 1 : 0, 0);
}

void put_letter_at(char ch, double radius, double radians) {
  int32_t x = round_to_int(479 + radius * std::cos(radians));
  int32_t y = round_to_int(162 - radius * std::sin(radians));
  goto_text_cell(int16_t(x / 8), int16_t(y / 14));
  char text[2] = {ch, 0};
  put_text(text);
}

void draw_arc() {
  draw_calculator_frame(20);
  // The blocks must be built before the rows are drawn, or the rows would show those of the
  // previous arc.
  build_circle_gcode();
  draw_gcode_rows();
  double start = std::atan2(values()[SY] - values()[CY], values()[SX] - values()[CX]);
  put_letter_at('S', 72, clockwise() ? start + 0.25 : start - 0.25);
  int32_t m = round_to_int(start * 180.0 / M_PI);
  int32_t n = round_to_int(values()[ANGLE] / 1000.0);
  int32_t step = clockwise() ? -1 : 1;
  // Starting at the centre makes the first segment the radius to the start point; the line after
  // the loop closes the sector.
  int16_t px = 479, py = 162;
  int32_t d = m;
  for (int32_t i = 0; i <= n; ++i) {
    d = m + step * i;
    // The cosine is taken as the sine of d + 90. Since % keeps the sign, table_sine must accept
    // degrees from -359 to 449. A full sine of 255 gives 79 pixels.
    int16_t x = int16_t(479 + ((table_sine(int16_t(d % 360 + 90)) * 80) >> 8));
    int16_t y = int16_t(162 - ((table_sine(int16_t(d % 360)) * 80) >> 8));
    draw_line(px, py, x, y);
    px = x;
    py = y;
  }
  draw_line(px, py, 479, 162);
  put_letter_at('E', 92, d * M_PI / 180.0);
}

}  // namespace

void draw_blank_circle() {
  draw_calculator_frame(22);
  draw_pixel_circle(479, 162, 80);
  std::memset(circle_gcode_lines, 0, sizeof circle_gcode_lines);
  for (int16_t r = 18; r <= 21; ++r) print_text_field("", 60, 8, r, 0, 0);
  show_calculator_status(calculator_status);
}

int16_t check_circle() {
  int16_t status = 0;
  // A flagged math error keeps the status already set and is cleared here, so that it does not
  // spoil the next check.
  if (calculator_math_error) {
    calculator_math_error = 0;
    status = calculator_status;
  } else {
    for (int i = CX; i <= ANGLE; ++i)
      if (!known(i)) status = -2;
    if (status == 0) {
      // Computed values are unrounded while typed ones are whole units, so the comparisons are
      // made on rounded numbers; exact equality would reject good arcs.
      int32_t r = rounded(values()[RADIUS]);
      double angle;
      if (r == 0) status = -1;
      else if (rounded(std::hypot(values()[SX] - values()[CX], values()[SY] - values()[CY])) != r ||
               rounded(std::hypot(values()[EX] - values()[CX], values()[EY] - values()[CY])) != r)
        status = -1;
      else if (!arc_angle(&angle) || rounded(angle) != rounded(values()[ANGLE]))
        status = -1;
    }
  }
  calculator_status = status;
  if (status == 0) {
    draw_arc();
    show_calculator_status(0);
    draw_circle_fields();
    return 0;
  }
  draw_blank_circle();
  return status;
}

int16_t solve_circle() {
  clear_input_line();
  calculator_status = -2;
  // Solving restarts from the typed values alone, so results of earlier input cannot act as input
  // now.
  for (int i = CX; i <= ANGLE; ++i)
    if (circle_calc.states[i] == VALUE_COMPUTED) circle_calc.states[i] = VALUE_EMPTY, values()[i] = 0;
  while (step_circle_solver()) {
  }
  return check_circle();
}

void enter_circle_value() {
  int16_t f = calculator_field;
  double field_value = 0;
  int16_t field_empty = 0;
  if (f >= 1 && f <= 7) {
    field_empty = !known(f - 1);
    field_value = values()[f - 1] / 10000.0;
  } else if (f == 8) {
    field_value = known(ANGLE) ? values()[ANGLE] / 1000.0 : 0;  // an empty angle loads 0
  }
  double v;
  if (take_entry_value(field_value, field_empty, &v) != 0) return;
  if (f == 9) {
    // The direction has no state and takes no number: an entry here toggles it between 0 and -1.
    values()[DIRECTION] = clockwise() ? -1 : 0;
    solve_circle();
    return;
  }
  if (f < 1 || f > 8) return;
  int i = f - 1;
  if (circle_calc.states[i] == VALUE_COMPUTED) {
    show_calculator_invalid_number();
    return;
  }
  double stored;
  if (f == 8) {
    // Written as a negated range so that a NaN is refused too.
    if (!(v >= 0 && v <= 359.9995)) {
      show_calculator_invalid_number();
      return;
    }
    stored = round_to_int(v * 1000.0);
  } else {
    if (!(v > -9999.99995 && v < 9999.99995)) {
      show_calculator_invalid_number();
      return;
    }
    stored = round_to_int(v * 10000.0);
    // The sign of a typed radius is dropped: -2 is stored as 20000.
    if (i == RADIUS) stored = std::fabs(stored);
  }
  if (entry_marks_entered()) {
    // Typing the same value again asks for the other solution; the count runs 0, 1, 2, 3 and back
    // to 0. The exact comparison works because entered values are stored as whole numbers.
    if (circle_calc.states[i] == VALUE_ENTERED && stored == values()[i]) alternate_solution_count = int16_t((alternate_solution_count + 1) & 3);
    values()[i] = stored;
    circle_calc.states[i] = VALUE_ENTERED;
  } else {
    values()[i] = 0;
    circle_calc.states[i] = VALUE_EMPTY;
  }
  solve_circle();
}

void draw_circle_fields() {
  for (int16_t i = 0; i < 9; ++i) {
    int16_t row = int16_t(i + 5);
    // The test i < 8 must come first, as the direction has no state to read; for the same reason
    // DIRECTION is handled before known(i) below.
    int16_t computed = i < 8 && circle_calc.states[i] == VALUE_COMPUTED;
    print_text_field(get_label_text(int16_t(LABEL_CIRCLE_FIRST + i)), 9, 20, row, computed, 0);
    put_text(" ");
    int16_t highlighted = calculator_field == i + 1;
    if (i == DIRECTION) {
      const char* text = get_label_text(clockwise() ? LABEL_CW : LABEL_CCW);
      if (highlighted) put_text_inverse(text);
      else put_text(text);
    } else if (!known(i)) {
      print_value_field(0, 1, 4, highlighted);
    } else {
      print_value_field(rounded(values()[i]), 0, i == ANGLE ? 3 : 4, highlighted);
    }
  }
  draw_gcode_rows();
}
