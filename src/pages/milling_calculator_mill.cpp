// The MILLING AND TAPPING calculator: cutter diameter, surface speed, spindle
// speed, flutes, feed and chip load for milling, thread pitch (or threads per
// inch), spindle speed and feed for tapping; for a chosen work material and
// tool type the recommended surface speed and chip load ranges (flashing
// while the current value leaves them) and the spindle power a cut needs.
// Inch or metric follows DIMENSIONING. Values are kept as entered or
// computed, in the display unit, in the battery-backed milling record.
// MILL only: the LATHE's tab 2 is its turning and tapping calculator
// (src/lathe/pages/calculators_lathe.cpp). CNC thread.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "pages/calculators.h"
#include "program/edit_cursor.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

constexpr int16_t LABEL_OVERFLOW = 62;                        // " OVERFLOW "
constexpr int16_t LABEL_MILLING_FIRST = 148;                  // "CUTTER DIA   " .. "CHIP LOAD    "
constexpr int16_t LABEL_THREADS = 154;                        // "THREADS      "
constexpr int16_t LABEL_TAP_RPM = 155;                        // "RPM          "
constexpr int16_t LABEL_PITCH = 157;                          // "PITCH        "
constexpr int16_t LABEL_INCH_UNITS = 158;                     // "IN" .. "IN" (163)
constexpr int16_t LABEL_INCH_TAP_UNITS = 164;                 // "/IN" .. "IN/MIN"
constexpr int16_t LABEL_METRIC_UNITS = 167;                   // "MM" .. "MM" (172)
constexpr int16_t LABEL_METRIC_TAP_UNITS = 173;               // "MM/THREAD" .. "MM/MIN"
constexpr int16_t LABEL_MILLING = 176;                        // "MILLING"
constexpr int16_t LABEL_TAPPING = 177;                        // "TAPPING"
constexpr int16_t LABEL_MATERIAL_GROUP = 491;                 // "MATERIAL     " .. "CUT DEPTH    "
constexpr int16_t LABEL_RECOMMENDED = 495;                    // "RECOMMENDED  "
constexpr int16_t LABEL_POWER = 496;                          // "REQUIRD POWER"
constexpr int16_t LABEL_MATERIAL_FIRST = 497;                 // material names, 21 "PRESS < or > ..."
constexpr int16_t LABEL_TOOL_TYPE_FIRST = 576;            // "     CARBIDE      ", " HIGH SPEED STEEL "

// Value indexes of the record.
enum { DIAMETER, SURFACE, SPINDLE, FLUTES, FEED, CHIP, PITCH, TAP_SPEED, TAP_FEED, MATERIAL, TOOL, WIDTH, DEPTH };

// One material: surface speed (ft/min) and chip load (in) by tool type
// (carbide, high speed steel), and the unit power.
struct material_rec {
  double speed_min[2], speed_max[2], chip_min[2], chip_max[2];
  double unit_power;  // inch-pound per minute per cubic inch per minute of metal removed
};
constexpr material_rec materials[22] = {
    {{450, 60}, {650, 110}, {0.003, 0.004}, {0.006, 0.008}, 290000},     // 0 low carbon unalloyed steel
    {{400, 40}, {625, 100}, {0.003, 0.004}, {0.006, 0.008}, 304500},     // 1 medium carbon unalloyed steel
    {{325, 30}, {500, 85}, {0.003, 0.004}, {0.006, 0.008}, 316100},      // 2 high carbon unalloyed steel
    {{400, 40}, {550, 80}, {0.004, 0.004}, {0.006, 0.008}, 304500},      // 3 normal condition low alloy steel
    {{250, 35}, {375, 60}, {0.002, 0.0025}, {0.004, 0.005}, 402400},     // 4 heat treated low alloy steel
    {{350, 35}, {475, 75}, {0.002, 0.0025}, {0.004, 0.005}, 362500},     // 5 normal condition high alloy steel
    {{200, 30}, {275, 60}, {0.0015, 0.002}, {0.0035, 0.004}, 543700},    // 6 heat treated high alloy steel
    {{250, 20}, {350, 55}, {0.0015, 0.002}, {0.0035, 0.005}, 333500},    // 7 ferritic/martensitic stainless
    {{300, 30}, {550, 60}, {0.002, 0.003}, {0.004, 0.007}, 333500},      // 8 austenitic stainless I
    {{275, 25}, {525, 55}, {0.002, 0.003}, {0.004, 0.007}, 355200},      // 9 austenitic stainless II
    {{250, 20}, {500, 50}, {0.002, 0.003}, {0.004, 0.007}, 507500},      // 10 austenitic precip. hardened
    {{100, 30}, {200, 60}, {0.002, 0.002}, {0.004, 0.004}, 435000},      // 11 iron based heat resistant
    {{70, 25}, {150, 50}, {0.002, 0.002}, {0.004, 0.004}, 501000},       // 12 nickel based heat resistant
    {{60, 15}, {110, 30}, {0.0015, 0.002}, {0.004, 0.0045}, 540500},     // 13 cobalt based heat resistant
    {{100, 25}, {130, 50}, {0.002, 0.0025}, {0.004, 0.0045}, 242900},    // 14 titanium heat resistant
    {{400, 60}, {650, 110}, {0.003, 0.004}, {0.006, 0.008}, 159500},     // 15 gray class 20 cast iron
    {{350, 50}, {550, 95}, {0.003, 0.004}, {0.006, 0.008}, 203000},      // 16 gray class 30, 40 cast iron
    {{350, 70}, {500, 110}, {0.003, 0.004}, {0.006, 0.008}, 201000},     // 17 nodular cast iron
    {{1500, 600}, {2400, 900}, {0.004, 0.005}, {0.008, 0.009}, 108700},  // 18 aluminum alloy
    {{800, 250}, {1500, 300}, {0.003, 0.004}, {0.006, 0.008}, 152000},   // 19 brass - bronze alloy
    {{5000, 0}, {18000, 0}, {0.004, 0}, {0.008, 0}, 108700},             // 20 hi-velocity aluminum alloy
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, 0},                                 // 21 no material
};

double* values() { return milling_calc.values; }
bool known(int i) { return milling_calc.states[i] != VALUE_EMPTY; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

void clear_computed() {
  for (int i = 0; i < 13; ++i)
    if (milling_calc.states[i] == VALUE_COMPUTED) milling_calc.states[i] = VALUE_EMPTY, values()[i] = 0;
}

// Kept apart from lathe/pages/calculators_lathe.cpp's solve_cutting_speed: it takes the products in
// another order, so the last bit of a result may differ.
void solve_cutting_speed() {
  if (milling_values_known({DIAMETER, SURFACE, SPINDLE}) != 2) return;
  double k = metric() ? 1000 : 12;
  if (!known(SPINDLE)) put_computed_milling_value(SPINDLE, k * values()[SURFACE] / (M_PI * values()[DIAMETER]));
  else if (!known(SURFACE)) put_computed_milling_value(SURFACE, M_PI * values()[DIAMETER] * values()[SPINDLE] / k);
  else put_computed_milling_value(DIAMETER, k * values()[SURFACE] / (M_PI * values()[SPINDLE]));
}

// Field f to its value index.
int value_of_field(int16_t f) {
  if (f >= 1 && f <= 6) return f - 1;
  if (f >= 7 && f <= 10) return f + 2;
  if (f >= 11 && f <= 13) return f - 5;
  return -1;
}

// The text of value i in 10 cells (or the overflow label).
void value_text(int i, char* out, size_t size) {
  if (!known(i)) {
    std::snprintf(out, size, "     *.***");
    return;
  }
  double v = values()[i];
  int32_t n;
  bool whole = i == SPINDLE || i == TAP_SPEED || i == FLUTES;
  double scaled = whole ? v : v * (metric() ? 1000.0 : 10000.0);
  if (!(v < 100000) || !round_checked(scaled, &n) || n < 0) {
    std::snprintf(out, size, "%s", get_label_text(LABEL_OVERFLOW));
    return;
  }
  if (whole) std::snprintf(out, size, "%10ld", long(n));
  else if (metric()) format_fixed3(n, out);
  else {
    format_scaled_int(n, out, 4);
    if (v >= 10000) out[10] = 0;
  }
}

void draw_value(int i, int16_t field, int16_t row) {
  char text[48];
  value_text(i, text, sizeof text);
  print_text_field(text, 10, 34, row, calculator_field == field, 0);
}

void draw_unit(int16_t label, int16_t row) { print_text_field(get_label_text(label), 7, 45, row, 0, 0); }

// The recommended ranges and the power; drawn on a redraw and whenever the flash phase turns.
void draw_ranges() {
  int16_t m = milling_material;
  if (m == milling_no_material) {
    for (int16_t row : {8, 12}) {
      print_text_field("           ", 11, 52, row, 0, 0);
      print_text_field("              ", 14, 65, row, 0, 0);
    }
    print_text_field("             ", 13, 52, 16, 0, 0);
    print_text_field("              ", 14, 65, 16, 0, 0);
    return;
  }
  const material_rec& mat = materials[m];
  int t = milling_tool_type;
  bool flash = (tick_count.load() & 32) != 0;
  char text[48];
  double speed_scale = metric() ? 0.3048 : 1.0, chip_scale = metric() ? 25.4 : 1.0;
  double smin = mat.speed_min[t] * speed_scale, smax = mat.speed_max[t] * speed_scale;
  double cmin = mat.chip_min[t] * chip_scale, cmax = mat.chip_max[t] * chip_scale;
  print_text_field(get_label_text(LABEL_RECOMMENDED), 13, 52, 8, 0, 0);
  std::snprintf(text, sizeof text, "%5.0f TO %5.0f", smin, smax);
  bool outside = known(SURFACE) && (values()[SURFACE] < smin || values()[SURFACE] > smax);
  print_text_field(text, 14, 65, 8, outside && flash, 0);
  print_text_field(get_label_text(LABEL_RECOMMENDED), 13, 52, 12, 0, 0);
  std::snprintf(text, sizeof text, "%4.3f TO %4.3f", cmin, cmax);
  outside = known(CHIP) && (values()[CHIP] < cmin || values()[CHIP] > cmax);
  print_text_field(text, 14, 65, 12, outside && flash, 0);
  print_text_field(get_label_text(LABEL_POWER), 13, 52, 16, 0, 0);
  double w = known(WIDTH) ? values()[WIDTH] : 0, d = known(DEPTH) ? values()[DEPTH] : 0, f = known(FEED) ? values()[FEED] : 0;
  double power = w * d * f * mat.unit_power / 396000;
  power = metric() ? power / 16387.064 * 0.7457 * 1.31 : power * 1.31;
  if (!(power >= 0 && power < 1000)) std::snprintf(text, sizeof text, "%s", get_label_text(LABEL_OVERFLOW));
  else if (metric()) std::snprintf(text, sizeof text, "%7.1f KW", power);
  else std::snprintf(text, sizeof text, "%6.1f HP", power);
  print_text_field(text, 14, 65, 16, 0, 0);
}

}  // namespace

void solve_milling() {
  clear_computed();
  bool is_metric = metric();
  solve_tapping_three(is_metric);
  solve_cutting_speed();
  if (solve_chip_load_four()) solve_cutting_speed();
}

void enter_milling_value() {
  screen_restart_flag = -1;
  int16_t f = calculator_field;
  int i = value_of_field(f);
  double field_value = i >= 0 ? values()[i] : 0;
  int16_t field_empty = i >= 0 ? !known(i) : -1;
  double v;
  if (take_entry_value(field_value, field_empty, &v) != 0) return;
  if (i < 0 || i == MATERIAL || i == TOOL) return;  // the two choices take no entry
  if (milling_calc.states[i] == VALUE_COMPUTED) {
    show_calculator_invalid_number();
    return;
  }
  if (entry_marks_entered()) {
    if (!(v > 0 && v < 99999.99995)) {
      show_calculator_invalid_number();
      return;
    }
    values()[i] = v;
    milling_calc.states[i] = VALUE_ENTERED;
  } else {
    values()[i] = 0;
    milling_calc.states[i] = VALUE_EMPTY;
  }
  clear_input_line();
  solve_milling();
}

void draw_milling_calculator() {
  int16_t dimensioning = int16_t(get_setting(SETTING_DIMENSIONING));
  if (dimensioning != milling_seen_dimensioning) {
    milling_seen_dimensioning = dimensioning;
    clear_computed();
    solve_milling();
    if (screen_restart_flag == 0) screen_restart_flag = -1;  // show the new values
  }
  int16_t phase = int16_t(tick_count.load() & 32);
  if (!screen_restart_flag) {
    if (phase != milling_flash_phase) {
      milling_flash_phase = phase;
      draw_ranges();
    }
    return;
  }
  bool is_metric = dimensioning == 1;
  print_text_field(get_label_text(LABEL_MILLING), 7, 21, 5, 0, 0);
  print_text_field(get_label_text(LABEL_TAPPING), 7, 21, 18, 0, 0);
  for (int16_t k = 0; k < 6; ++k) {
    int16_t row = int16_t(7 + k);
    print_text_field(get_label_text(int16_t(LABEL_MILLING_FIRST + k)), 13, 21, row, milling_calc.states[k] == VALUE_COMPUTED, 0);
    draw_value(k, int16_t(k + 1), row);
    draw_unit(int16_t((is_metric ? LABEL_METRIC_UNITS : LABEL_INCH_UNITS) + k), row);
  }
  // Material group, rows 13 to 16.
  bool none = milling_material == milling_no_material;
  print_text_field(get_label_text(LABEL_MATERIAL_GROUP), 13, 21, 13, 0, 0);
  if (milling_material != milling_drawn_material) {
    print_text_field("                                         ", 41, 34, 13, 0, 0);
    milling_drawn_material = milling_material;
  }
  goto_text_cell(34, 13);
  const char* name = get_label_text(int16_t(LABEL_MATERIAL_FIRST + milling_material));
  if (calculator_field == 7) put_text_inverse(name);
  else put_text(name);
  for (int16_t k = 1; k < 4; ++k) {
    int16_t row = int16_t(13 + k);
    if (none) {
      print_text_field("             ", 13, 21, row, 0, 0);
      print_text_field("                 ", 17, 34, row, 0, 0);
      print_text_field("  ", 2, 45, row, 0, 0);
      continue;
    }
    print_text_field(get_label_text(int16_t(LABEL_MATERIAL_GROUP + k)), 13, 21, row, 0, 0);
    if (k == 1) {
      const char* tool = get_label_text(int16_t(LABEL_TOOL_TYPE_FIRST + milling_tool_type));
      print_text_field(tool, 18, 34, row, calculator_field == 8, 0);
    } else {
      draw_value(k == 2 ? WIDTH : DEPTH, int16_t(7 + k), row);
      draw_unit(is_metric ? LABEL_METRIC_UNITS : int16_t(LABEL_INCH_UNITS + 5), row);
    }
  }
  // Tapping, rows 20 to 22.
  for (int16_t k = 0; k < 3; ++k) {
    int16_t row = int16_t(20 + k);
    int16_t label = k == 0 ? (is_metric ? LABEL_PITCH : LABEL_THREADS) : int16_t(LABEL_TAP_RPM + k - 1);
    print_text_field(get_label_text(label), 13, 21, row, milling_calc.states[PITCH + k] == VALUE_COMPUTED, 0);
    draw_value(PITCH + k, int16_t(11 + k), row);
    draw_unit(int16_t((is_metric ? LABEL_METRIC_TAP_UNITS : LABEL_INCH_TAP_UNITS) + k), row);
  }
  milling_flash_phase = phase;
  draw_ranges();
}
