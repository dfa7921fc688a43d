// The MILL's code lines of the CIRCLE calculator: the arc as four G-code
// blocks, G90 and G91 each with I/J and with R; a full circle has no R form
// and shows a note in its place. The lathe writes its own lines
// (src/lathe/pages/calculators_lathe.cpp). CNC thread.
#include <cstdint>
#include <cstdio>

#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "pages/calculators.h"
#include "screen/format.h"
#include "screen/lang_texts.h"

namespace {

constexpr int16_t LABEL_NO_R = 238;  // "CIRCLE WITH R NOT AVAILABLE"

enum { CX, CY, SX, SY, EX, EY, RADIUS, ANGLE, DIRECTION };

double* values() { return circle_calc.values; }
bool clockwise() { return values()[DIRECTION] == 0; }

int32_t rounded(double v) {
  int32_t n = 0;
  round_checked(v, &n);
  return n;
}

}  // namespace

void build_circle_gcode() {
  bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  double k = metric ? 0.1 : 1.0;
  auto word = [&](char* out, char letter, double value) {
    int32_t v = rounded(value * k);
    format_address_value(out, v, int16_t(metric ? letter + 32 : letter), -1);
  };
  char ax[24], ay[24], ix[24], iy[24], ci[24], cj[24], r[24];
  word(ax, 'X', values()[EX]);
  word(ay, 'Y', values()[EY]);
  word(ix, 'X', values()[EX] - values()[SX]);
  word(iy, 'Y', values()[EY] - values()[SY]);
  word(ci, 'I', values()[CX] - values()[SX]);
  word(cj, 'J', values()[CY] - values()[SY]);
  word(r, 'R', values()[ANGLE] > 180000 ? -values()[RADIUS] : values()[RADIUS]);
  const char* motion = clockwise() ? "G2" : "G3";
  bool full = rounded((values()[EX] - values()[SX]) * k) == 0 && rounded((values()[EY] - values()[SY]) * k) == 0;
  std::snprintf(circle_gcode_lines[0], circle_gcode_size, "G90 %s %s %s %s %s", motion, ax, ay, ci, cj);
  std::snprintf(circle_gcode_lines[2], circle_gcode_size, "G91 %s %s %s %s %s", motion, ix, iy, ci, cj);
  if (full) {
    std::snprintf(circle_gcode_lines[1], circle_gcode_size, "%s", get_label_text(LABEL_NO_R));
    std::snprintf(circle_gcode_lines[3], circle_gcode_size, "%s", get_label_text(LABEL_NO_R));
  } else {
    std::snprintf(circle_gcode_lines[1], circle_gcode_size, "G90 %s %s %s %s", motion, ax, ay, r);
    std::snprintf(circle_gcode_lines[3], circle_gcode_size, "G91 %s %s %s %s", motion, ix, iy, r);
  }
}
