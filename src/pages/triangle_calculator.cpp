// The TRIANGLE calculator: finds the missing sides and angles of a triangle
// from three given values with at least one side, checks the result and
// draws the triangle to scale, or a generic triangle while it is not solved.
// Angles are kept in 0.001 degree, sides in 0.0001 of the length unit, in the
// battery-backed triangle record. CNC thread.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "config.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "pages/calculators.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

// Solves a triangle by applying one rule at a time to a shared record until no rule can add a
// value. Side i lies opposite angle i, and the state beside each value tells whether it is empty,
// entered or computed. An accepted entry is stored and starts the solver, which drops earlier
// results, steps through the rules and hands the record to the check. The check compares the angle
// sum and the side projections, then picks the drawing and the status. Computed values count as
// known for the next rule, so old ones must be cleared before solving.
constexpr int16_t LABEL_FIGURE_FIRST = 48;   // "ANGLE 1" .. "SIDE 3"
constexpr int16_t LABEL_ANGLE = 54;          // "ANGLE"
constexpr int16_t LABEL_SIDE = 55;           // "SIDE"
constexpr int16_t LABEL_HELP_FIRST = is_mill ? 645 : 675;  // four help lines

constexpr double to_radians = M_PI / 180000.0;
constexpr double to_millidegrees = 180000.0 / M_PI;

enum step_result { STEP_STOP, STEP_PROGRESS, STEP_UNSOLVABLE };

bool known_angle(int i) { return triangle.angle_state[i] != VALUE_EMPTY; }
bool known_side(int i) { return triangle.side_state[i] != VALUE_EMPTY; }
double angle_rad(int i) { return triangle.angle[i] * to_radians; }
double side_of(int i) { return triangle.side[i]; }

// Stores a result in millidegrees or length units; false when it is no number.
bool store_angle(int i, double radians) {
  int32_t v;
  // A failed rounding returns before the record is touched, so value and state stay as they were.
  if (!round_checked(radians * to_millidegrees, &v)) return false;
  triangle.angle[i] = v;
  triangle.angle_state[i] = VALUE_COMPUTED;
  return true;
}
bool store_side(int i, double length) {
  int32_t v;
  if (!round_checked(length, &v)) return false;
  triangle.side[i] = v;
  triangle.side_state[i] = VALUE_COMPUTED;
  return true;
}

void clear_computed() {
  for (int i = 0; i < 3; ++i) {
    if (triangle.angle_state[i] == VALUE_COMPUTED) triangle.angle_state[i] = VALUE_EMPTY, triangle.angle[i] = 0;
    if (triangle.side_state[i] == VALUE_COMPUTED) triangle.side_state[i] = VALUE_EMPTY, triangle.side[i] = 0;
  }
}

// Drops the height h onto the longest side, so its foot lies within that side and both angles
// beside it are acute. Sides 3, 4, 5 give u = 0, v = 9 * 16 / 25 = 5.76 and h = 2.4, hence
// atan2(2.4, 3.2) = 36.870 and atan2(2.4, 1.8) = 53.130 degrees. The third angle is left to the
// next step.
step_result three_sides_rule() {
  int b = 0;
  for (int i = 1; i < 3; ++i)
    if (triangle.side[i] > triangle.side[b]) b = i;
  int p = (b + 1) % 3, q = (b + 2) % 3;
  double L = side_of(b), sp = side_of(p), sq = side_of(q);
  double u = (L * L - sp * sp - sq * sq) / 2;
  double v = (sp * sp * sq * sq - u * u) / (L * L);
  if (!(v >= 0)) return STEP_STOP;  // no height: the sides make no triangle
  double h = std::sqrt(v);
  if (!store_angle(p, std::atan2(h, checked_sqrt(sq * sq - v)))) return STEP_UNSOLVABLE;
  if (!store_angle(q, std::atan2(h, checked_sqrt(sp * sp - v)))) return STEP_UNSOLVABLE;
  return STEP_PROGRESS;
}

// Needs exactly two known angles, otherwise empty is not a usable index. 36870 and 53130 give
// 90000; a sum of 180000 or more leaves no room for a third angle.
bool third_angle_rule() {
  int32_t sum = 0;
  int empty = -1;
  for (int i = 0; i < 3; ++i) {
    if (known_angle(i)) sum += triangle.angle[i];
    else empty = i;
  }
  if (sum >= 180000) return false;
  triangle.angle[empty] = 180000 - sum;
  triangle.angle_state[empty] = VALUE_COMPUTED;
  return true;
}

step_result one_angle_rule() {
  int b = 0;
  while (!known_angle(b)) ++b;
  int i1 = (b + 1) % 3, i2 = (b + 2) % 3;
  double B = angle_rad(b);
  // With the side opposite the known angle missing, one more angle is enough here; the following
  // steps add the third angle and this side. For B = 90 degrees and sides 3 and 4 the result is
  // atan2(3, 4) = 36.870 degrees.
  if (!known_side(b)) {
    // The angle lies between the two known sides.
    double a = std::fabs(std::atan2(side_of(i1) * std::sin(B), side_of(i2) - side_of(i1) * std::cos(B)));
    return store_angle(i1, a) ? STEP_PROGRESS : STEP_UNSOLVABLE;
  }
  int k = known_side(i1) ? i1 : i2;
  int e = k == i1 ? i2 : i1;
  if (known_side(i1) && known_side(i2)) k = i1, e = i2;
  double h = side_of(k) * std::sin(B);
  double square = side_of(b) * side_of(b) - h * h;
  if (square < 0) return STEP_UNSOLVABLE;
  double t = std::sqrt(square);
  double w = side_of(k) * std::cos(B);
  double a = std::atan2(h, t);
  int32_t t_int, w_int;
  if (!round_checked(t, &t_int) || !round_checked(w, &w_int)) return STEP_UNSOLVABLE;
  double e_length = w + t;
  // Two triangles fit when t is shorter than w. With B = 30 degrees, side k = 10 and side b = 6, h
  // is 5, t 3.317 and w 8.660: an even count gives 56.44 degrees and a length of 11.977, an odd
  // one 123.56 degrees and 5.343.
  if (t_int < w_int && (alternate_solution_count & 1)) {
    a = M_PI - a;  // the obtuse solution
    e_length = w - t;
  }
  if (!store_angle(k, a) || !store_side(e, e_length)) return STEP_UNSOLVABLE;
  return STEP_PROGRESS;
}

// Fills one missing side per call, so two missing sides take two passes of the solver. It needs
// all three angles and at least one side; if the next side is missing too, the remaining one must
// be the known one.
step_result law_of_sines_rule() {
  int a = -1;
  for (int i = 0; i < 3; ++i)
    if (!known_side(i)) a = i;
  if (a < 0) return STEP_STOP;  // finished
  int b = (a + 1) % 3;
  int k = known_side(b) ? b : (b + 1) % 3;
  double tk = std::tan(angle_rad(k));
  // The root equals 1 / |sin k|, which makes this the law of sines. Side 3 opposite 36.870 degrees
  // and a = 90 degrees give 3 * 1 * 1.6667 = 5.
  double length = side_of(k) * std::sin(angle_rad(a)) * std::sqrt(1 + 1 / (tk * tk));
  return store_side(a, length) ? STEP_PROGRESS : STEP_UNSOLVABLE;
}

// Chooses the rule from the number of known angles A and sides S, computed ones included. A step
// that reports progress has filled at least one empty value or raised A from 1 to 2, so the
// solver's loop comes to an end.
step_result triangle_step() {
  int A = 0, S = 0;
  for (int i = 0; i < 3; ++i) A += known_angle(i), S += known_side(i);
  switch (A) {
    case 0:
      if (S == 3) return three_sides_rule();
      return STEP_UNSOLVABLE;
    case 1:
      if (S < 2) return STEP_UNSOLVABLE;
      return one_angle_rule();
    case 2:
      if (!third_angle_rule()) return STEP_UNSOLVABLE;
      [[fallthrough]];
    default:
      if (S == 0) return STEP_UNSOLVABLE;
      return law_of_sines_rule();
  }
}

// The angle sum: -1 above 180 degrees, else -2 (and a third angle from two).
int16_t complete_angles() {
  // Runs after the solver as well, because two angles without a side are unsolvable and lose their
  // computed third angle there; it is put back here for display.
  int32_t sum = 0;
  int known = 0, empty = -1;
  for (int i = 0; i < 3; ++i) {
    if (known_angle(i)) sum += triangle.angle[i], ++known;
    else empty = i;
  }
  if (sum / 1000 > 180) return -1;
  if (known == 2) {
    triangle.angle[empty] = 180000 - sum;
    triangle.angle_state[empty] = VALUE_COMPUTED;
  }
  return -2;
}

// Each side must equal the sum of the other two projected onto it, within 1 percent. For 3, 4, 5
// the first row gives 5 * 0.6 + 4 * 0 = 3. Sides must be above zero, which the caller tests first
// because of the division.
bool sides_match_projections() {
  static constexpr int rows[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
  for (auto& r : rows) {
    double projected = side_of(r[2]) * std::cos(angle_rad(r[1])) + side_of(r[1]) * std::cos(angle_rad(r[2]));
    if (!(std::fabs(projected - side_of(r[0])) / side_of(r[0]) < 0.01)) return false;
  }
  return true;
}

void put_figure_label(int16_t n, int16_t col, int16_t row) {
  goto_text_cell(col, row);
  put_text(get_label_text(int16_t(LABEL_FIGURE_FIRST + n)));
}

void draw_triangle_to_scale() {
  draw_calculator_frame(18);
  int32_t M = 1;
  for (int i = 0; i < 3; ++i)
    if (triangle.side[i] > M) M = triangle.side[i];
  // The longest side becomes 150 pixels: 30000, 40000, 50000 give 90, 120 and 150. The product is
  // formed in 64 bits because 99999999 * 150 does not fit in 32.
  auto pixels = [M](int i) { return int32_t(int64_t(triangle.side[i]) * 150 / M); };
  int32_t base = pixels(2);
  double aspect = get_screen_aspect(10);
  int32_t x = round_to_int(std::cos(angle_rad(0)) * pixels(1));
  int32_t height = round_to_int(std::sin(angle_rad(0)) * pixels(1) * aspect);
  draw_line(384, 212, int16_t(384 + base), 212);
  draw_line(384, 212, int16_t(384 + x), int16_t(212 - height));
  draw_line(int16_t(384 + base), 212, int16_t(384 + x), int16_t(212 - height));
  int32_t r14 = std::max<int32_t>(1, height / 14), r28 = std::max<int32_t>(1, height / 28);
  put_figure_label(0, 41, 15);
  put_figure_label(1, int16_t(base / 8 + 50), 15);
  // An obtuse first angle makes x negative; the lower limit of 41 keeps the label from moving
  // further left.
  put_figure_label(2, int16_t(std::max<int32_t>(41, x / 8 + 46)), int16_t(14 - r14));
  put_figure_label(3, int16_t((base + x + 8) / 16 + 52), int16_t(15 - r28));
  put_figure_label(4, int16_t(std::max<int32_t>(41, x / 16 + 41)), int16_t(15 - r28));
  put_figure_label(5, int16_t(base / 16 + 46), 16);
}

}  // namespace

void draw_blank_triangle() {
  draw_calculator_frame(18);
  draw_line(384, 212, 534, 212);
  draw_line(384, 212, 459, 84);
  draw_line(534, 212, 459, 84);
  put_figure_label(0, 41, 15);
  put_figure_label(1, 68, 15);
  put_figure_label(2, 54, 5);
  put_figure_label(3, 65, 11);
  put_figure_label(4, 45, 11);
  put_figure_label(5, 55, 16);
}

int16_t check_triangle() {
  // After a math error the values are not examined at all; the flag is cleared so that the next
  // check starts afresh.
  if (calculator_math_error) {
    calculator_math_error = 0;
    draw_blank_triangle();
    show_calculator_status(calculator_status);
    return calculator_status;
  }
  calculator_status = complete_angles();
  bool all = true;
  for (int i = 0; i < 3; ++i) all = all && known_angle(i) && known_side(i);
  if (all) {
    int32_t sum = triangle.angle[0] + triangle.angle[1] + triangle.angle[2];
    bool sums = triangle.side[0] > 0 && triangle.side[1] > 0 && triangle.side[2] > 0 && std::abs(sum - 180000) < 1000;
    if (sums && sides_match_projections()) {
      draw_triangle_to_scale();
      calculator_status = 0;
      show_calculator_status(0);
      return 0;
    }
  }
  draw_blank_triangle();
  show_calculator_status(calculator_status);
  return calculator_status;
}

int16_t solve_triangle() {
  calculator_status = -2;
  clear_input_line();
  // Old results must go first, or they would count as given values and hide the effect of a
  // changed entry.
  clear_computed();
  for (;;) {
    step_result r = triangle_step();
    if (r == STEP_PROGRESS) continue;
    // A rule may fail after earlier ones stored results, so these partial results are withdrawn.
    // STEP_STOP keeps them for the check.
    if (r == STEP_UNSOLVABLE) {
      clear_computed();
      calculator_status = -2;
    }
    break;
  }
  calculator_status = check_triangle();
  return calculator_status;
}

void enter_triangle_value() {
  int16_t f = calculator_field;
  bool is_angle = f >= 1 && f <= 3;
  // Fields 1 to 3 are angles and 4 to 6 sides, so field 5 is side index 1.
  int i = is_angle ? f - 1 : f - 4;
  double field_value = 0;
  int16_t field_empty = -1;
  if (f >= 1 && f <= 6) {
    field_empty = is_angle ? !known_angle(i) : !known_side(i);
    field_value = is_angle ? triangle.angle[i] / 1000.0 : triangle.side[i] / 10000.0;
  }
  double v;
  if (take_entry_value(field_value, field_empty, &v) != 0) return;
  if (f < 1 || f > 6) return;
  int16_t& state = is_angle ? triangle.angle_state[i] : triangle.side_state[i];
  int32_t& stored = is_angle ? triangle.angle[i] : triangle.side[i];
  if (state == VALUE_COMPUTED) {
    show_calculator_invalid_number();
    return;
  }
  // The upper limits are where rounding would reach the next value: 179.9995 would become 180000,
  // so the largest stored angle is 179999 and the largest side 99999999.
  bool in_range = is_angle ? v >= 0 && v < 179.9995 : v >= 0 && v < 9999.99995;
  if (!in_range) {
    show_calculator_invalid_number();
    return;
  }
  int32_t value = round_to_int(v * (is_angle ? 1000.0 : 10000.0));
  if (!entry_marks_entered()) value = 0;  // WRITE or F1 on an empty line clears the field
  // Entering the same value again asks for the other solution. The comparison must come before the
  // value is stored; the count runs 0 to 3 and its lowest bit selects the triangle.
  if (state == VALUE_ENTERED && value == stored) alternate_solution_count = int16_t((alternate_solution_count + 1) & 3);
  stored = value;
  state = value == 0 ? VALUE_EMPTY : VALUE_ENTERED;
  solve_triangle();
}

void draw_triangle_fields() {
  char label[16];
  for (int16_t k = 0; k < 6; ++k) {
    bool is_angle = k < 3;
    int i = is_angle ? k : k - 3;
    int16_t row = int16_t(is_angle ? 8 + i : 12 + i);
    int16_t state = is_angle ? triangle.angle_state[i] : triangle.side_state[i];
    int16_t computed = state == VALUE_COMPUTED;
    format_string(label, "%s ", get_label_text(is_angle ? LABEL_ANGLE : LABEL_SIDE));
    print_text_field(label, 7, 19, row, computed, 1);
    format_string(label, "%d ", i + 1);
    print_text_field(label, 2, 26, row, computed, 0);
    print_value_field(is_angle ? triangle.angle[i] : triangle.side[i], state == VALUE_EMPTY, is_angle ? 3 : 4,
                      calculator_field == k + 1);
  }
  for (int16_t r = 0; r < 4; ++r) {
    goto_text_cell(19, int16_t(18 + r));
    put_text(get_label_text(int16_t(LABEL_HELP_FIRST + r)));
  }
}
