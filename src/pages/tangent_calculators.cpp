// The two tangent calculators and the move builder. CIRCLE-LINE-TANGENT finds
// the circle around a given centre that touches the line through two points,
// and the touching point; CIRCLE-CIRCLE-TANGENT finds where the two outer or
// the two inner common tangents touch two circles. While the circle-circle
// calculator shows a solution, letter keys form G-code blocks between its
// tangent points and write them into the input line. Values are kept in
// 0.0001 of the length unit in the battery-backed records. CNC thread.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "pages/calculators.h"
#include "pages/input_line_pane.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

constexpr int16_t LABEL_CIRCLE_CIRCLE = is_mill ? 655 : 698;   // "CIRCLE-CIRCLE TANGENT"
constexpr int16_t LABEL_CIRCLE_LINE = is_mill ? 656 : 699;     // "CIRCLE LINE TANGENT"
// Nine prompts follow each other from this number, one per value: draw_circle_line_fields adds the
// value index 0 to 8. On the mill that is 170 to 178, on the lathe 23 to 31, so the order of the
// values and of the texts must stay the same.
constexpr int16_t PROMPT_CIRCLE_LINE_FIRST = is_mill ? 170 : 23;    // "POINT A X" .. "TANGENT Y"
// The same holds for fourteen prompts here, 179 to 192 on the mill and 9 to 22 on the lathe, in
// the order of the value indexes below.
constexpr int16_t PROMPT_CIRCLE_CIRCLE_FIRST = is_mill ? 179 : 9;   // "CIRCLE1 X" .. "          Y"

// Circle-circle value indexes.
enum { C1X, C1Y, R1, C2X, C2Y, R2, AX, AY, BX, BY, CX2, CY2, DX, DY };

// Indexed by the kind given to show_tangent_prompt. Kinds 0 to 2 have cases of their own there and
// no text here. The texts are padded to 31 and 25 characters so that a new prompt covers the whole
// of the one before it.
const char* const prompt_rows[9][2] = {
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"Use F and T to form G-code.    ", "F1 for alternate solution"},
    {"Select start location:         ", "A B C or D.              "},
    {"Select next location:          ", "A B C or D.              "},
    {"Select direction of rotation   ", "C for CW, W for CCW      "},
    {"       solution in G90 mode    ", "          M-toggle mode  "},
    {"       solution in G91 mode    ", "          M-toggle mode  "},
};

void print_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

// The entry of an input field shared by both calculators: -1 after an error
// (shown unless silent), 0 when a value was stored.
int16_t store_tangent_input(int32_t* values, int16_t* states, double v, bool magnitude, bool silent) {
  // Fields are counted from 1, the arrays from 0.
  int i = calculator_field - 1;
  // A computed value cannot be typed over. The limits keep the rounded number within eight digits:
  // 9999.99994 becomes 99999999. Written as a negated test, the range check also turns away a NaN.
  if (states[i] == VALUE_COMPUTED || !(v > -9999.99995 && v < 9999.99995)) {
    if (!silent) show_calculator_invalid_number();
    return -1;
  }
  // Without an entry mark the field is emptied rather than set to a known zero; the solvers tell
  // the two apart by the state.
  if (entry_marks_entered()) {
    int32_t n = round_to_int(v * 10000.0);
    // A radius loses its sign here: -2.5 is rounded to -25000 and stored as 25000.
    values[i] = magnitude && n < 0 ? -n : n;
    states[i] = VALUE_ENTERED;
  } else {
    values[i] = 0;
    states[i] = VALUE_EMPTY;
  }
  return 0;
}

// Returns -1 after an error and 0 otherwise. magnitude_a and magnitude_b are value indexes whose
// sign is dropped; -1 matches no input field, because f - 1 is at least 0 for those.
int16_t tangent_entry(int32_t* values, int16_t* states, int16_t magnitude_a, int16_t magnitude_b, bool silent_f3) {
  int16_t f = calculator_field;
  double field_value = 0;
  int16_t field_empty = -1;
  if (f >= 1 && f <= 6) {
    field_empty = states[f - 1] == VALUE_EMPTY;
    field_value = values[f - 1] / 10000.0;
  }
  double v;
  int16_t r = take_entry_value(field_value, field_empty, &v);
  // A non-zero result means the entry ends here with nothing to store: negative is passed on as an
  // error, positive as success.
  if (r != 0) return r < 0 ? -1 : 0;
  // Fields above 6 show results and take no input.
  if (f > 6) return -1;
  // With F3 a refused value still returns -1, but no message is shown.
  bool silent = silent_f3 && current_key == KFUN3;
  return store_tangent_input(values, states, v, f - 1 == magnitude_a || f - 1 == magnitude_b, silent);
}

// Both first and last are included in the range.
void clear_results(int32_t* values, int16_t* states, int first, int last) {
  for (int i = first; i <= last; ++i) {
    values[i] = 0;
    states[i] = VALUE_EMPTY;
  }
}

// v is already in 0.0001 units, so it is rounded but not scaled. When it does not fit, the entry
// keeps its old value and state, and the caller has to clear the whole group of results.
bool store_result(int32_t* values, int16_t* states, int i, double v) {
  int32_t n;
  if (!round_checked(v, &n)) return false;
  values[i] = n;
  states[i] = VALUE_COMPUTED;
  return true;
}

// The first six values are the inputs in both calculators. A zero that was entered counts as
// known; the state decides, not the value.
bool inputs_known(const int16_t* states) {
  for (int i = 0; i < 6; ++i)
    if (states[i] == VALUE_EMPTY) return false;
  return true;
}

// Both solvers write the same eight results, so switching the type replaces one solution by the
// other.
void solve_circle_circle() {
  if (circle_circle_calc.cross_tangents) solve_cross_tangents();
  else solve_straight_tangents();
}

// The four points of a two-circle solution from the four directions.
void store_tangent_points(double a, double c, double b, double d) {
  // The parameters come in tangent pairs: a and c are the directions of the two ends of one
  // tangent, b and d those of the other. a and b are measured at centre 1, c and d at centre 2, in
  // radians.
  auto& cc = circle_circle_calc;
  double x1 = cc.values[C1X], y1 = cc.values[C1Y], r1 = cc.values[R1];
  double x2 = cc.values[C2X], y2 = cc.values[C2Y], r2 = cc.values[R2];
  bool ok = store_result(cc.values, cc.states, AX, x1 + r1 * std::cos(a)) &&
            store_result(cc.values, cc.states, AY, y1 + r1 * std::sin(a)) &&
            store_result(cc.values, cc.states, CX2, x2 + r2 * std::cos(c)) &&
            store_result(cc.values, cc.states, CY2, y2 + r2 * std::sin(c)) &&
            store_result(cc.values, cc.states, BX, x1 + r1 * std::cos(b)) &&
            store_result(cc.values, cc.states, BY, y1 + r1 * std::sin(b)) &&
            store_result(cc.values, cc.states, DX, x2 + r2 * std::cos(d)) &&
            store_result(cc.values, cc.states, DY, y2 + r2 * std::sin(d));
  // The chain stops at the first result that does not fit, when earlier ones are already stored.
  // Clearing AX to DY avoids a half solution; other code tests the state of AX alone to see
  // whether a solution exists.
  if (!ok) clear_results(cc.values, cc.states, AX, DY);
}

void text_of_word(char* out, char letter, double value, bool metric) {
  int32_t v = 0;
  // Metric words are passed on in 0.001 instead of 0.0001: a stored 254000, which is 25.4, becomes
  // 25400. The lower-case letter, 32 above the capital in ASCII, goes to format_address_value with
  // it.
  round_checked(value * (metric ? 0.1 : 1.0), &v);
  format_address_value(out, v, int16_t(metric ? letter + 32 : letter), -1);
}

}  // namespace

// --- entries ---

int16_t enter_circle_line_value() {
  // No value of this calculator is a radius typed by the user, so neither magnitude index is used.
  int16_t r = tangent_entry(circle_line_calc.values, circle_line_calc.states, -1, -1, false);
  // The results are solved again after a successful entry in an input field, also when that entry
  // emptied it; the solver then clears them. F4 leaves them as they are.
  if (r == 0 && calculator_field >= 1 && calculator_field <= 6 && current_key != KFUN4) solve_circle_line();
  return r;
}

int16_t enter_circle_circle_value() {
  // F1 switches between straight and cross tangents and solves at once, without reading the input
  // line as a value. The six inputs stay.
  if (current_key == KFUN1) {
    clear_input_line();
    circle_circle_calc.cross_tangents = circle_circle_calc.cross_tangents ? 0 : 1;
    solve_circle_circle();
    return 0;
  }
  int16_t r = tangent_entry(circle_circle_calc.values, circle_circle_calc.states, R1, R2, true);
  if (r == 0 && calculator_field >= 1 && calculator_field <= 6 && current_key != KFUN4) solve_circle_circle();
  return r;
}

// --- solvers ---

void solve_circle_line() {
  auto& cl = circle_line_calc;
  clear_input_line();
  if (!inputs_known(cl.states)) {
    // The status tells the figure what happened: -2 for missing inputs, -1 for no usable solution,
    // 0 for solved.
    clear_results(cl.values, cl.states, 6, 8);
    calculator_status = -2;
    return;
  }
  // Single precision, as the calculator has always computed it.
  float ax = float(cl.values[0]), ay = float(cl.values[1]), bx = float(cl.values[2]), by = float(cl.values[3]);
  float cx = float(cl.values[4]), cy = float(cl.values[5]);
  // The line through the points as A*x + B*y + C = 0. For points (0,5) and (10,5) with centre
  // (3,1) this gives A = 0, B = -10, C = 50, so on_line is -10 + 50 = 40.
  float A = by - ay, B = ax - bx, C = ax * (ay - by) + ay * (bx - ax);
  float on_line = A * cx + B * cy + C;
  // Zero means that the centre lies on the line, or that both points coincide and A, B and C are
  // all 0. Leaving here also keeps the division below away from a zero length.
  if (on_line == 0) {
    clear_results(cl.values, cl.states, 6, 8);
    calculator_status = -1;
    return;
  }
  // Distance of the centre from the line: 40 / 10 = 4 in the example above.
  float radius = std::fabs(on_line) / std::sqrt(A * A + B * B);
  float tx, ty;
  // A vertical line has no finite slope; its touching point is level with the centre.
  if (ax == bx) {
    tx = ax;
    ty = cy;
  } else {
    // The touching point is the foot of the perpendicular from the centre. With the line through
    // (0,0) and (1,1) and centre (2,0), m is 1, ty = (0 + 2 - 0 + 0) / 2 = 1 and tx = 2 + 0 - 1 =
    // 1.
    float m = (by - ay) / (bx - ax);
    ty = (m * (cy * m + cx - ax) + ay) / (m * m + 1);
    tx = cx + cy * m - m * ty;
  }
  // Radius and touching point are kept together or not at all.
  if (!store_result(cl.values, cl.states, 6, radius) || !store_result(cl.values, cl.states, 7, tx) ||
      !store_result(cl.values, cl.states, 8, ty)) {
    clear_results(cl.values, cl.states, 6, 8);
    calculator_status = -1;
    return;
  }
  calculator_status = 0;
}

namespace {

// The two circles of the circle-circle calculator, the distance d of their
// centres and the direction m from centre 2 to centre 1.
struct circle_pair {
  // Lengths stay in 0.0001 units, m is in radians. With equal centres d is 0 and m has no meaning,
  // so the solvers test d before they use m.
  double x1, y1, r1, x2, y2, r2, d, m;
};

// Clears the tangent points and shows the first prompt, with `prompt` after
// it when it is not 0.
void clear_tangent_points(int16_t prompt) {
  // The four rows are blanked before the caption is written, because the blanking would erase it.
  clear_results(circle_circle_calc.values, circle_circle_calc.states, AX, DY);
  show_tangent_prompt(0);
  if (prompt) show_tangent_prompt(prompt);
}

// Takes the circles off the record after the input line is cleared; false
// (tangent points cleared) while one of the six inputs is missing.
bool take_circle_pair(circle_pair* c) {
  auto& cc = circle_circle_calc;
  // The input line is cleared even when the circles turn out to be incomplete.
  clear_input_line();
  if (!inputs_known(cc.states)) {
    clear_tangent_points(0);
    return false;
  }
  c->x1 = cc.values[C1X], c->y1 = cc.values[C1Y], c->r1 = cc.values[R1];
  c->x2 = cc.values[C2X], c->y2 = cc.values[C2Y], c->r2 = cc.values[R2];
  // The members are doubles, so the differences and their squares cannot overflow as 32-bit
  // integers could.
  c->d = std::hypot(c->x1 - c->x2, c->y1 - c->y2);
  c->m = std::atan2(c->y1 - c->y2, c->x1 - c->x2);
  return true;
}

}  // namespace

void solve_straight_tangents() {
  circle_pair c;
  if (!take_circle_pair(&c)) return;
  const auto [x1, y1, r1, x2, y2, r2, d, m] = c;
  // When one circle lies inside the other there is no outer tangent. d is tested as well, since
  // equal circles on one centre pass the first test and would divide by zero. The caption for the
  // type is still shown.
  if (std::fabs(r1 - r2) > d || d == 0) return clear_tangent_points(1);
  // l is the tilt of the tangents against the line of centres. Radii 5 and 2 with centres 6 apart
  // give asin(3 / 6) = 30 degrees.
  double l = std::asin(std::fabs(r1 - r2) / d);
  double u = M_PI / 2 + l;
  bool smaller_first = r1 < r2;
  // The angle cases together cover every m, so a smaller first circle gets 90 degrees minus l.
  // With centre 1 at (6,0), radius 2, and centre 2 at (0,0), radius 5, m is 0 and u is 60 degrees:
  // A falls on (7, 1.732) and C on (2.5, 4.330). With the radii exchanged u is 120 degrees.
  if ((std::fabs(m) < M_PI / 2 && (smaller_first || x1 < x2)) || (std::fabs(m) > M_PI / 2 && (smaller_first || x2 < x1)) ||
      (m == -M_PI / 2 && (smaller_first || y2 < y1)) || (m == M_PI / 2 && (smaller_first || y1 < y2)))
    u = M_PI / 2 - l;
  // Radii to the ends of an outer tangent are parallel, so A and C share one direction, and B and
  // D the other.
  store_tangent_points(m + u, m + u, m - u, m - u);
  show_tangent_prompt(1);
  show_tangent_prompt(3);
}

void solve_cross_tangents() {
  circle_pair c;
  if (!take_circle_pair(&c)) return;
  const auto [x1, y1, r1, x2, y2, r2, d, m] = c;
  // Overlapping circles have no inner tangents. Circles that just touch pass, with the asin at 90
  // degrees.
  if (std::fabs(r1 + r2) > d || d == 0) return clear_tangent_points(2);
  // Two circles of radius 2 with centres at (8,0) and (0,0) give asin(4 / 8) + 90 = 120 degrees.
  double l = std::asin(std::fabs(r1 + r2) / d) + M_PI / 2;
  // An inner tangent passes between the circles, so the radii to its ends point opposite ways,
  // half a turn apart. In the example A lies at 120 degrees, on (7, 1.732), and C at -60 degrees,
  // on (1, -1.732).
  store_tangent_points(m + l, m + l - M_PI, m - l, m + M_PI - l);
  show_tangent_prompt(2);
  show_tangent_prompt(3);
}

// --- drawing ---

void show_tangent_prompt(int16_t kind) {
  // Kind 0 blanks rows 20 to 23, kinds 1 and 2 write the caption on rows 20 and 21, and kinds 3 to
  // 8 write a prompt on rows 22 and 23. A caption and a prompt therefore need two calls.
  switch (kind) {
    case 0:
      for (int16_t r = 20; r <= 23; ++r) print_text_field("", 31, 47, r, 0, 0);
      break;
    case 1:
    case 2:
      // The caption and its rule sit above the two prompt rows, so both stay visible.
      print_at(47, 20, kind == 1 ? "Type: STRAIGHT" : "Type: CROSS   ");
      print_at(47, 21, "-------------------------------");
      break;
    default:
      // The range keeps the index on rows of the table that hold text; other kinds draw nothing.
      if (kind >= 3 && kind <= 8) {
        print_at(47, 22, prompt_rows[kind][0]);
        print_at(47, 23, prompt_rows[kind][1]);
      }
      break;
  }
}

// Walks one quarter in 90 chords of one degree and mirrors each chord into the other three. The
// cosine is read from the sine table 90 degrees further on, and the shift by 8 divides by 256. The
// aspect factor is applied to the height alone.
void draw_pixel_circle(int16_t x, int16_t y, int16_t r) {
  double aspect = get_screen_aspect(10);
  auto dx = [r](int16_t i) { return int16_t((table_sine(int16_t(i + 90)) * r) >> 8); };
  auto dy = [r, aspect](int16_t i) { return int16_t(int32_t(table_sine(i) * r * aspect) >> 8); };
  for (int16_t i = 0; i < 90; ++i) {
    int16_t x1 = dx(i), y1 = dy(i), x2 = dx(int16_t(i + 1)), y2 = dy(int16_t(i + 1));
    draw_line(int16_t(x + x1), int16_t(y - y1), int16_t(x + x2), int16_t(y - y2));
    draw_line(int16_t(x - x1), int16_t(y - y1), int16_t(x - x2), int16_t(y - y2));
    draw_line(int16_t(x - x1), int16_t(y + y1), int16_t(x - x2), int16_t(y + y2));
    draw_line(int16_t(x + x1), int16_t(y + y1), int16_t(x + x2), int16_t(y + y2));
  }
}

// Angles run counterclockwise while screen rows grow downward, hence the minus on the sine. The
// line ends one pixel inside the circle.
void draw_radius_line(double angle, int16_t x, int16_t y, int16_t r) {
  draw_line(x, y, int16_t(round_to_int(x + std::cos(angle) * (r - 1))), int16_t(round_to_int(y - std::sin(angle) * (r - 1))));
}

// The label stands 8 pixels outside the circle, then its pixel position is cut down to a text cell
// of 8 by 14. For x 489, r 80 and angle 0 that is pixel 577, column 72.
void put_label_at_angle(char ch, int16_t r, double angle, int16_t x, int16_t y) {
  int32_t px = round_to_int(x + (r + 8) * std::cos(angle));
  int32_t py = round_to_int(y - (r + 8) * std::sin(angle));
  char text[2] = {ch, 0};
  print_at(int16_t(px / 8), int16_t(py / 14), text);
}

void draw_circle_line_figure() {
  auto& cl = circle_line_calc;
  draw_calculator_frame(22);
  draw_frame(152, 200, 324, 246, 1);
  draw_pixel_circle(489, 179, 80);
  bool known = cl.states[7] != VALUE_EMPTY;
  // g is the direction from the centre to the touching point. Without a solution 0 stands in,
  // which puts the line upright at the right of the circle.
  double g = known ? std::atan2(double(cl.values[8]) - cl.values[5], double(cl.values[7]) - cl.values[4]) : 0;
  double c = std::cos(g), s = std::sin(g);
  // The ends lie 80 pixels to either side of the touching point, at right angles to the radius.
  // With g = 0 they are (569, 259) and (569, 99).
  int16_t x1 = int16_t(round_to_int(489 + 80 * c + 80 * s)), y1 = int16_t(round_to_int(179 + 80 * c - 80 * s));
  int16_t x2 = int16_t(round_to_int(489 + 80 * c - 80 * s)), y2 = int16_t(round_to_int(179 - 80 * c - 80 * s));
  draw_line(x1, y1, x2, y2);
  draw_radius_line(g, 489, 179, 80);
  double F = known ? std::atan2(double(cl.values[1]) - cl.values[5], double(cl.values[0]) - cl.values[4]) : -M_PI / 4;
  // Point A gets the end on its own side of the touching point: the ends are swapped when A lies
  // counterclockwise of g. The further cases handle the jump at 180 degrees. With g at 170 and F
  // at -170 degrees, A is 20 degrees further on although F is the smaller number.
  bool swap = (g < F && !(g < 0 && 0 <= F)) || (std::fabs(g) > M_PI / 2 && F < 0 && 0 < g) ||
              (std::fabs(g) < M_PI / 2 && g < 0 && 0 <= F);
  int32_t ax = round_to_int(489 + 88 * c + 88 * s), bx = round_to_int(489 + 88 * c - 88 * s);
  print_at(int16_t((swap ? bx : ax) / 8), int16_t((swap ? y2 : y1) / 14), "A");
  print_at(int16_t((swap ? ax : bx) / 8), int16_t((swap ? y1 : y2) / 14), "B");
  print_at(int16_t(round_to_int(489 - 6 * c) / 8), int16_t(round_to_int(179 + 6 * s) / 14), "C");
  // Without a solution the status keeps what the solver left there.
  if (known) calculator_status = 0;
  show_calculator_status(calculator_status);
}

void draw_circle_circle_figure() {
  auto& cc = circle_circle_calc;
  draw_calculator_frame(22);
  draw_frame(152, 212, 336, 330, 1);
  const int16_t y0 = 199;
  // Until the six inputs are known, two fixed circles of equal size take the place of the real
  // ones.
  if (!inputs_known(cc.states)) {
    draw_pixel_circle(529, y0, 60);
    draw_pixel_circle(449, y0, 60);
    calculator_status = 2;
    show_calculator_status(2);
    return;
  }
  double r1 = cc.values[R1], r2 = cc.values[R2];
  int32_t p1, p2;
  // The larger circle is drawn with 60 pixels and the other in proportion: radii 5 and 2 give 60
  // and 24. Two zero radii are taken first, so no branch divides by zero.
  if (r1 == r2) p1 = p2 = r1 == 0 ? 0 : 60;
  else if (r1 > r2) p1 = 60, p2 = int32_t(60 * r2 / r1);
  else p2 = 60, p1 = int32_t(60 * r1 / r2);
  double D = std::hypot(double(cc.values[C1X]) - cc.values[C2X], double(cc.values[C1Y]) - cc.values[C2Y]);
  double S = std::fabs(r1 + r2);
  double u, t;
  // u and t are the pixel distances of the two centres from the middle of the figure, on the scale
  // of the radii. Centres 14 apart with radii 5 and 2 give 120 and 48; two points have no such
  // scale and take half of D each.
  if (S == 0) u = t = D / 2;
  else u = D / S * p1, t = D / S * p2;
  // What one side has above 80 pixels is moved to the other: 120 and 48 become 80 and 88.
  if (u > 80) t += u - 80, u = 80;
  else if (t > 80) u += t - 80, t = 80;
  // Circles too far apart are shrunk to fit 160 pixels between the centres. With u + t = 168 the
  // radii 60 and 24 become 57 and 22; the centres are then held to 80 on either side.
  if (D > r1 + r2 && u + t > 160) {
    p1 = int32_t(p1 * 160 / (u + t));
    p2 = int32_t(p2 * 160 / (u + t));
  }
  double m = std::atan2(double(cc.values[C1Y]) - cc.values[C2Y], double(cc.values[C1X]) - cc.values[C2X]);
  double du = std::min(u, 80.0), dt = std::min(t, 80.0);
  int16_t x1 = int16_t(round_to_int(489 + std::cos(m) * du)), y1 = int16_t(round_to_int(y0 - std::sin(m) * du));
  int16_t x2 = int16_t(round_to_int(489 - std::cos(m) * dt)), y2 = int16_t(round_to_int(y0 + std::sin(m) * dt));
  draw_pixel_circle(x1, y1, int16_t(p1));
  draw_pixel_circle(x2, y2, int16_t(p2));
  // The circles are drawn even when they have no tangents of the chosen type; status 1 reports it.
  if (cc.states[AX] == VALUE_EMPTY) {
    calculator_status = 1;
    show_calculator_status(1);
    return;
  }
  // Takes the index of an X value for the point and for the centre; Y is the next one in both
  // cases. Directions come from the stored points, so the figure shows the same solution as the
  // fields.
  auto direction = [&](int px, int cx) {
    return std::atan2(double(cc.values[px + 1]) - cc.values[cx + 1], double(cc.values[px]) - cc.values[cx]);
  };
  double a = direction(AX, C1X), b = direction(BX, C1X), c = direction(CX2, C2X), d = direction(DX, C2X);
  draw_radius_line(a, x1, y1, int16_t(p1));
  draw_radius_line(b, x1, y1, int16_t(p1));
  draw_radius_line(c, x2, y2, int16_t(p2));
  draw_radius_line(d, x2, y2, int16_t(p2));
  auto on = [](int16_t x, int16_t y, int32_t r, double angle, int16_t* ox, int16_t* oy) {
    *ox = int16_t(round_to_int(x + r * std::cos(angle)));
    *oy = int16_t(round_to_int(y - r * std::sin(angle)));
  };
  int16_t pax, pay, pbx, pby, pcx, pcy, pdx, pdy;
  on(x1, y1, p1, a, &pax, &pay);
  on(x1, y1, p1, b, &pbx, &pby);
  on(x2, y2, p2, c, &pcx, &pcy);
  on(x2, y2, p2, d, &pdx, &pdy);
  // A joins C and B joins D, the pairing in which the solvers store them.
  draw_line(pax, pay, pcx, pcy);
  draw_line(pbx, pby, pdx, pdy);
  put_label_at_angle('a', int16_t(p1), a, x1, y1);
  put_label_at_angle('b', int16_t(p1), b, x1, y1);
  put_label_at_angle('c', int16_t(p2), c, x2, y2);
  put_label_at_angle('d', int16_t(p2), d, x2, y2);
  // The solution type stays visible above the prompts: the frame has just cleared its rows.
  show_tangent_prompt(cc.cross_tangents ? 2 : 1);
  calculator_status = 0;
  show_calculator_status(0);
}

namespace {

void draw_tangent_row(int16_t label, int16_t width, int16_t row, int32_t value, int16_t state, int16_t field) {
  print_text_field(get_prompt_text(label), width, 20, row, 0, 0);
  put_text(" ");
  print_value_field(value, state == VALUE_EMPTY, 4, calculator_field == field);
}

}  // namespace

void draw_circle_line_fields() {
  auto& cl = circle_line_calc;
  print_at(20, 4, get_label_text(LABEL_CIRCLE_LINE));
  // Six inputs on rows 6 to 11, then the three results from row 15. Field numbers are one above
  // the index.
  for (int16_t i = 0; i < 9; ++i)
    draw_tangent_row(int16_t(PROMPT_CIRCLE_LINE_FIRST + i), 9, int16_t(i < 6 ? 6 + i : 15 + i - 6), cl.values[i],
                     cl.states[i], int16_t(i + 1));
}

void draw_circle_circle_fields() {
  auto& cc = circle_circle_calc;
  print_at(19, 4, get_label_text(LABEL_CIRCLE_CIRCLE));
  // Six inputs on rows 6 to 11, then the eight results on rows 16 to 23.
  for (int16_t i = 0; i < 14; ++i)
    draw_tangent_row(int16_t(PROMPT_CIRCLE_CIRCLE_FIRST + i), 11, int16_t(i < 6 ? 6 + i : 16 + i - 6), cc.values[i],
                     cc.states[i], int16_t(i + 1));
}

// --- move builder ---

void pick_tangent_point(char* letter, tangent_point_rec* rec, int16_t key) {
  auto& v = circle_circle_calc.values;
  *letter = char(key);
  // A and B lie on circle 1, C and D on circle 2. The centre is copied with the point because an
  // arc needs it for its I, J or K words. A key other than A, B or C is taken as D, so the caller
  // must admit just the four letters.
  bool first = key == 'A' || key == 'B';
  int point = key == 'A' ? AX : key == 'B' ? BX : key == 'C' ? CX2 : DX;
  rec->centre_x = v[first ? C1X : C2X];
  rec->centre_y = v[first ? C1Y : C2Y];
  rec->radius = v[first ? R1 : R2];
  rec->point_x = v[point];
  rec->point_y = v[point + 1];
}

// -1 means that both points are on one circle and the move is an arc whose direction must be asked
// for; 0 means a straight move between the circles. Twice the same letter also gives -1.
int16_t classify_move(char from, char to) {
  bool from_first = from == 'A' || from == 'B', to_first = to == 'A' || to == 'B';
  return from_first == to_first ? -1 : 0;
}

void show_move_prompt(int16_t step, char from, char to) {
  char text[16];
  // The steps match the waiting states of the move builder. Step 0 has no case and writes nothing.
  switch (step) {
    case 1:
      print_at(2, 21, "From: ");
      show_tangent_prompt(4);
      break;
    case 2:
      format_string(text, "From: %c", from);
      print_at(2, 21, text);
      print_at(2, 22, "To:   ");
      show_tangent_prompt(5);
      break;
    case 3:
      format_string(text, "From: %c", from);
      print_at(2, 21, text);
      format_string(text, "To:   %c", to);
      print_at(2, 22, text);
      print_at(2, 23, "Dir(C/W):");
      show_tangent_prompt(6);
      break;
    default: break;
  }
}

void build_move_line(const tangent_point_rec* from, const tangent_point_rec* to, int16_t direction, int16_t mode) {
  bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  double px = to->point_x, py = to->point_y;
  // Mode 7 writes absolute positions, mode 8 distances from the start point: from 2.0 to 5.0 gives
  // 3.0. The block itself holds neither G90 nor G91; the prompt shows which one it is meant for.
  if (mode == 8) px -= from->point_x, py -= from->point_y;
  // The centre is given from the start point in both modes.
  double i = double(from->centre_x) - from->point_x, j = double(from->centre_y) - from->point_y;
  char w1[24], w2[24], c1[24], c2[24];
  if constexpr (is_mill) {
    text_of_word(w1, 'X', px, metric);
    text_of_word(w2, 'Y', py, metric);
    text_of_word(c1, 'I', i, metric);
    text_of_word(c2, 'J', j, metric);
  } else {
    // The point's second coordinate is the X (diameter-side) word, the first the Z word.
    text_of_word(w1, mode == 8 ? 'U' : 'X', py, metric);
    text_of_word(w2, mode == 8 ? 'W' : 'Z', px, metric);
    text_of_word(c1, 'I', j, metric);
    text_of_word(c2, 'K', i, metric);
  }
  char line[input_line_size];
  // Direction 2 is a straight move without centre words, 0 is G2 and 1 is G3.
  if (direction == 2) std::snprintf(line, sizeof line, "G01 %s %s", w1, w2);
  else std::snprintf(line, sizeof line, "%s %s %s %s %s", direction == 0 ? "G2" : "G3", w1, w2, c1, c2);
  clear_input_line();
  std::strcpy(input_line, line);
  // The length is kept apart from the text and has to be set along with it.
  input_line_length = int16_t(std::strlen(line));
  goto_text_cell(0, int16_t(get_screen_metric(4) - 1));
  show_tangent_prompt(mode == 7 ? 7 : 8);
}

// Runs one step for current_key, where 0 means that no key came and the waiting states repeat
// their prompt. The chosen points, direction and mode stay in shared variables between calls.
void step_move_builder() {
  int16_t key = current_key;
  // Without a solution there are no points to pick; the state is left where it was.
  if (circle_circle_calc.states[AX] == VALUE_EMPTY) {
    show_move_prompt(0, move_from_letter, move_to_letter);
    return;
  }
  bool point_key = key >= 'A' && key <= 'D';
  // C is both a point and a direction; the state decides which one is meant.
  bool direction_key = key == 'C' || key == 'W';
  auto set_direction = [&] {
    clear_input_line_pane();
    move_direction = key == 'C' ? 0 : 1;
    print_at(11, 23, key == 'C' ? "CW " : "CCW");
  };
  switch (move_builder_state) {
    case 0:  // idle: F starts a path
      if (key == 'F') move_builder_state = 1;
      else show_move_prompt(0, move_from_letter, move_to_letter);
      break;
    case 1:  // waiting for the start point
      if (point_key) {
        pick_tangent_point(&move_from_letter, &move_from, key);
        move_builder_state = 2;
      } else if (key == 'F' || key == 'T') {
        move_builder_state = 1;
      } else if (key != 0) {
        move_builder_state = 0;
      } else {
        show_move_prompt(1, move_from_letter, move_to_letter);
      }
      break;
    case 2:  // waiting for the next point
      if (point_key) {
        pick_tangent_point(&move_to_letter, &move_to, key);
        // An arc first asks for its direction, a straight move is written at once.
        if (classify_move(move_from_letter, move_to_letter) == -1) {
          move_builder_state = 3;
        } else {
          char text[2] = {move_to_letter, 0};
          print_at(6, 22, text);
          move_direction = 2;
          build_move_line(&move_from, &move_to, move_direction, move_mode);
          move_builder_state = 4;
        }
      } else if (key == 'F') {
        move_builder_state = 1;
        show_move_prompt(0, move_from_letter, move_to_letter);
      } else {
        // Keys that mean nothing here leave the state alone, unlike states 1 and 3, where they end
        // the path.
        show_move_prompt(2, move_from_letter, move_to_letter);
      }
      break;
    case 3:  // waiting for the direction of the arc
      if (direction_key) {
        set_direction();
        build_move_line(&move_from, &move_to, move_direction, move_mode);
        move_builder_state = 4;
      } else if (key == 'F' || key == 'T') {
        // F starts the path over; T goes back to the choice of the next point and keeps the start.
        move_builder_state = key == 'F' ? 1 : 2;
        show_move_prompt(0, move_from_letter, move_to_letter);
      } else if (key != 0) {
        move_builder_state = 0;
        show_move_prompt(0, move_from_letter, move_to_letter);
        show_tangent_prompt(0);
      } else {
        show_move_prompt(3, move_from_letter, move_to_letter);
      }
      break;
    case 4:  // a block is written
      if (key == 'F') {
        move_builder_state = 1;
        clear_input_line();
        show_move_prompt(0, move_from_letter, move_to_letter);
      } else if (key == 'T') {
        // T continues the path: the end of the last move becomes its next start, so after A to C
        // the prompt asks where to go from C.
        move_from = move_to;
        move_from_letter = move_to_letter;
        move_builder_state = 2;
        clear_input_line();
        show_move_prompt(0, move_from_letter, move_to_letter);
      } else if (direction_key) {
        set_direction();
        show_move_prompt(3, move_from_letter, move_to_letter);
        print_at(11, 23, move_direction == 0 ? "CW " : "CCW");
        build_move_line(&move_from, &move_to, move_direction, move_mode);
        request_input_line_redraw();
      } else if (key == 'M') {
        clear_input_line_pane();
        // The mode survives into later blocks, and the same move is written again in the new form.
        move_mode = move_mode == 7 ? 8 : 7;
        build_move_line(&move_from, &move_to, move_direction, move_mode);
        request_input_line_redraw();
      } else if (key != 0) {
        // Another key ends the path and clears the block. Without a key nothing is done in this
        // state, so the block stays in the input line.
        move_builder_state = 0;
        clear_input_line();
        show_move_prompt(0, move_from_letter, move_to_letter);
        show_tangent_prompt(0);
      }
      break;
    default: break;
  }
}
