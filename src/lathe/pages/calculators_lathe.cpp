// The lathe's own forms of two HELP/CALC calculators. Tab 2 is the TURNING
// AND TAPPING calculator: nine fields (part diameter, surface speed, rpm,
// flutes, feed and chip load for turning; threads or pitch, rpm and feed for
// tapping), kept as entered or computed in the display unit in the
// battery-backed record the mill uses for its milling calculator
// (milling_calc, fields 0..8; FLUTES stays at 1, entered, and cannot be
// selected). The circle tab's code lines are the lathe's: X as a diameter,
// I and K radial, the G2/G3 block with I and K and the one with R. Runs on
// the CNC thread inside the HELP/CALC page's calculator step.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "emulator/hw_hooks.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "pages/calculators.h"
#include "program/edit_cursor.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

constexpr int16_t LABEL_OVERFLOW = 62;       // " OVERFLOW"
constexpr int16_t LABEL_FIELD_FIRST = 142;   // "PART DIAMETER" .. "FEED" (150), by field
constexpr int16_t LABEL_PITCH = 151;         // "PITCH" (field 6 in metric)
constexpr int16_t LABEL_INCH_UNITS = 152;    // "IN" .. "IN/MIN" (160), by field; empty where no unit
constexpr int16_t LABEL_METRIC_UNITS = 161;  // "MM" .. "MM/MIN" (169), by field
constexpr int16_t LABEL_TURNING = 170;       // "TURNING"
constexpr int16_t LABEL_TAPPING = 171;       // "TAPPING"

// Field numbers of the turning record (the cursor is field + 1).
enum { DIAMETER, SURFACE, SPINDLE, FLUTES, FEED, CHIP, PITCH, TAP_SPEED, TAP_FEED };
constexpr int turning_fields = 9;
constexpr double entry_limit = 99999.99995;  // entered values lie strictly between 0 and this
constexpr double shown_limit = 100000.0;     // a value from here up shows " OVERFLOW"

double* values() { return milling_calc.values; }
int16_t* states() { return milling_calc.states; }
bool known(int i) { return states()[i] != VALUE_EMPTY; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }


// Two of diameter, surface speed and rpm give the third.
// Kept apart from pages/milling_calculator_mill.cpp's solve_cutting_speed: it takes the products in
// another order, so the last bit of a result may differ.
void solve_cutting_speed() {
  if (milling_values_known({DIAMETER, SURFACE, SPINDLE}) != 2) return;
  const double k = metric() ? 1000.0 : 12.0;
  const double pi = 3.141592653589793;
  if (!known(SPINDLE)) put_computed_milling_value(SPINDLE, k * values()[SURFACE] / (values()[DIAMETER] * pi));
  else if (!known(SURFACE)) put_computed_milling_value(SURFACE, values()[DIAMETER] * values()[SPINDLE] * pi / k);
  else put_computed_milling_value(DIAMETER, k * values()[SURFACE] / (values()[SPINDLE] * pi));
}

// The 10-character value text of field i (or the overflow label).
void value_text(int i, char* out, size_t size) {
  if (!known(i)) {
    std::snprintf(out, size, "     *.***");
    return;
  }
  const double v = values()[i];
  const bool whole = i == SPINDLE || i == FLUTES || i == TAP_SPEED;
  const double scaled = whole ? v : v * (metric() ? 1000.0 : 10000.0);
  int32_t n = 0;
  if (!(v < shown_limit) || !round_checked(scaled, &n) || n < 0) {
    std::snprintf(out, size, "%s", get_label_text(LABEL_OVERFLOW));
    return;
  }
  if (whole) std::snprintf(out, size, "%10ld", long(n));
  else if (metric()) format_fixed3(n, out);
  else format_fixed4(n, out);
}

// One field line: label (13 cells at column 20), a blank, the value from
// column 34 (inverse under the cursor), the unit label at column 45.
void draw_field(int i, int16_t row, bool is_metric) {
  if (i == PITCH && is_metric) {
    print_text_field(get_label_text(LABEL_PITCH), 13, 20, row, states()[PITCH] == VALUE_COMPUTED ? 1 : 0, 0);
  } else {
    print_text_field(get_label_text(int16_t(LABEL_FIELD_FIRST + i)), 13, 20, row, 0, 0);
  }
  print_text_field(" ", 1, 33, row, 0, 0);
  char text[48];
  value_text(i, text, sizeof text);
  print_text_field(text, 10, 34, row, calculator_field == i + 1 ? 1 : 0, 0);
  print_text_field(get_label_text(int16_t((is_metric ? LABEL_METRIC_UNITS : LABEL_INCH_UNITS) + i)), 10, 45, row, 0, 0);
}

// The circle value in program-text units as an address word, letter first:
// upper case in inch, lower case (metric decimals) in metric.
void circle_word(char* out, char letter, double value, bool is_metric) {
  int32_t v = 0;
  round_checked(value * (is_metric ? 0.1 : 1.0), &v);
  format_address_value(out, v, int16_t(is_metric ? letter + 32 : letter), -1);
}

}  // namespace

// Computed fields are emptied first, so only entered fields count: the
// tapping three, then diameter, surface speed and rpm, then rpm, flutes,
// feed and chip load (an rpm found there completes the speed three again).
void solve_milling() {
  for (int i = 0; i < turning_fields; ++i)
    if (states()[i] == VALUE_COMPUTED) states()[i] = VALUE_EMPTY, values()[i] = 0;
  solve_tapping_three(metric());
  solve_cutting_speed();
  if (solve_chip_load_four()) solve_cutting_speed();
}

void enter_milling_value() {
  screen_restart_flag = -1;
  const int16_t f = int16_t(calculator_field - 1);
  const bool on_field = f >= 0 && f < turning_fields;
  double v;
  // F4, F3, the expression and the value line are the core's.
  if (take_entry_value(on_field ? values()[f] : 0, on_field ? !known(f) : -1, &v) != 0) return;
  if (!on_field) return;
  if (entry_marks_entered()) {
    if (states()[f] == VALUE_COMPUTED || !(v > 0 && v < entry_limit)) {
      show_calculator_invalid_number();
      return;
    }
    values()[f] = v;
    states()[f] = VALUE_ENTERED;
    clear_input_line();
  } else if (current_key == KWRITE || current_key == KFUN1) {
    values()[f] = 0;
    states()[f] = VALUE_EMPTY;
  } else {
    return;
  }
  solve_milling();
}

void draw_milling_calculator() {
  const int16_t dimensioning = int16_t(get_setting(SETTING_DIMENSIONING));
  if (dimensioning != milling_seen_dimensioning) {
    // Entered values stay as typed; the computed ones are found anew.
    for (int i = 0; i < turning_fields; ++i)
      if (states()[i] == VALUE_COMPUTED) states()[i] = VALUE_EMPTY, values()[i] = 0;
    solve_milling();
    milling_seen_dimensioning = dimensioning;
    if (screen_restart_flag == 0) screen_restart_flag = -1;
  }
  if (!screen_restart_flag) return;
  const bool is_metric = dimensioning == 1;
  print_text_field(get_label_text(LABEL_TURNING), 7, 22, 4, 0, 0);
  for (int i = DIAMETER; i <= CHIP; ++i) draw_field(i, int16_t(6 + i), is_metric);
  print_text_field(get_label_text(LABEL_TAPPING), 7, 22, 14, 0, 0);
  for (int i = PITCH; i <= TAP_FEED; ++i) draw_field(i, int16_t(16 + i - PITCH), is_metric);
}

// Slot 0: the motion code with X (diameter), Z, I and K; slot 1: with X, Z
// and R (negative for an arc of more than 180 degrees). The lathe writes no
// incremental forms, so slots 2 and 3 stay empty.
void build_circle_gcode() {
  const bool is_metric = get_setting(SETTING_DIMENSIONING) == 1;
  const double* v = circle_calc.values;  // 0 centre Z, 1 centre X, 2 start Z, 3 start X, 4 end Z, 5 end X, 6 radius
  char x[24], z[24], i[24], k[24], r[24];
  circle_word(x, 'X', 2.0 * v[5], is_metric);
  circle_word(z, 'Z', v[4], is_metric);
  circle_word(i, 'I', v[1] - v[3], is_metric);
  circle_word(k, 'K', v[0] - v[2], is_metric);
  circle_word(r, 'R', v[7] > 180000 ? -v[6] : v[6], is_metric);
  const char* motion = v[8] != 0 ? "G3" : "G2";
  std::memset(circle_gcode_lines, 0, sizeof circle_gcode_lines);
  std::snprintf(circle_gcode_lines[0], circle_gcode_size, " %s %s %s %s %s", motion, x, z, i, k);
  std::snprintf(circle_gcode_lines[1], circle_gcode_size, " %s %s %s %s", motion, x, z, r);
}
