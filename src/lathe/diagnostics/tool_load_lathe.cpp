// The LATHE TOOL LOAD page (CNC thread), in text cells of the TOOL LOAD
// frame's viewport: the key first, then the whole page.
#include "lathe/diagnostics/tool_load_lathe.h"

#include "diagnostics/tool_load.h"
#include "executive/axis_loads.h"
#include "executive/control_utilities.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_supervision.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "executive/machine_state.h"
#include "screen/display_formats.h"
#include "screen/format.h"
#include "screen/status_bar.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"

namespace {

// Applies the operator's key to the shared cursor words, then repaints the page from live tables
// and registers, so a repaint shows the cursor where the key left it. The left half pages through
// the tools so that the cursor's tool is in view. The right half puts spindle loads on fixed rows
// and stacks the axis loads, command values and temperatures below them. Inverse video marks the
// cursor cell, the tool in the spindle and a spindle or live tool above its fuse level.
constexpr int16_t LABEL_TOOL_LOAD = 188;
constexpr int16_t LABEL_MAX_PCT = 189;
constexpr int16_t LABEL_LIMIT_PCT = 190;
constexpr int16_t LABEL_X_TEMP = 243;
constexpr int16_t LABEL_Z_TEMP = 245;
constexpr int16_t LABEL_AXIS_LOAD_FIRST = 679;  // "  X LOAD:" .. "  C LOAD:"
constexpr int16_t LABEL_SP_LOAD = 689;
constexpr int16_t LABEL_SS_LOAD = 690;
constexpr int16_t LABEL_LT_LOAD = 691;

constexpr int16_t COLUMN_MAX_PCT = 5, COLUMN_LIMIT_PCT = 6;
constexpr int16_t window_advances = 7;
constexpr int16_t tools_col = 20, side_col = 40;
constexpr int16_t live_tool_axis = 1, spindle_axis = 5;
constexpr int32_t THERMAL_SENSOR = 0x8;  // per-axis parameter 28

int16_t inverse_if(bool on) { return on ? 1 : 0; }

// Pages by whole windows of n tools instead of scrolling. With n = 10 and the cursor on tool 23,
// first steps 1, 11, 21 and the window holds tools 21 to 30. The cursor value 0 (header row)
// leaves first at 1, and the step count is capped at window_advances.
void draw_tool_rows(int16_t n) {
  int16_t first = 1;
  for (int16_t i = 0; i < window_advances && tool_load_row >= first + n; ++i) first = int16_t(first + n);
  int16_t last = int16_t(first + n - 1);
  if (last > tool_load_last_tool()) last = tool_load_last_tool();
  char text[16];
  // Runs one pass beyond the n tool rows: the extra row is always blanked, as are rows past the
  // last tool, so text from a longer window does not remain.
  for (int16_t i = 0; i <= n; ++i) {
    const int16_t t = int16_t(first + i);
    const int16_t row = int16_t(4 + i);
    if (t > last || i == n) {
      print_text_field("", 20, tools_col, row, 0, 0);
      continue;
    }
    const bool cursor = t == tool_load_row;
    format_string(text, "%3d ", int32_t(t));
    print_text_field(text, 4, tools_col, row, inverse_if(t == tool_in_spindle.load()), 0);
    print_text_field("  ", 2, int16_t(tools_col + 4), row, 0, 0);
    // Tools count from 1 and the tables from 0. The mask keeps the top bit of the stored word out
    // of the printed number.
    format_string(text, "%4u", uint32_t(tool_load_max[t - 1] & 0x7FFF));
    print_text_field(text, 4, int16_t(tools_col + 6), row, inverse_if(cursor && tool_load_column == COLUMN_MAX_PCT), 0);
    print_text_field("  ", 2, int16_t(tools_col + 10), row, 0, 0);
    format_string(text, "%5u", uint32_t(tool_load_limit[t - 1] & 0x7FFF));
    print_text_field(text, 5, int16_t(tools_col + 12), row, inverse_if(cursor && tool_load_column == COLUMN_LIMIT_PCT),
                     0);
  }
}

// Compares squares, so the sign of the reading does not matter; the 64-bit product cannot
// overflow. A reading of 100 is over only when the axis parameter is below 10000.
bool overloaded(int16_t axis) {
  const int64_t current = axis_load_readings[axis].load();
  return current * current > int64_t(get_axis_parameter(KIND_FUSE_LEVEL, axis));
}

void percent(uint32_t value) {
  char text[16];
  format_string(text, "  %3u%%", value);
  put_text(text);
}

// Each divisor is the count per degree, and adding half of it rounds to nearest. The Celsius scale
// starts at -18, matching 0 F. A shifted reading of 2406456 gives 72F and 40 - 18 = 22C.
void temperature_line(int16_t row, int16_t label, int channel) {
  const uint32_t r = analog_registers[channel].load() >> 8;
  char text[24];
  format_string(text, "%4luF/%3ldC", (r + 16712) / 33423, int32_t((r + 30081) / 60161) - 18);
  goto_text_cell(side_col, row);
  put_text(get_label_text(label));
  put_text(text);
}

void draw_side_column() {
  const int32_t cs3 = common_switch_3();
  draw_tool_in_spindle(side_col, 3);
  print_text_field(get_label_text(LABEL_SP_LOAD), 9, side_col, 5, inverse_if(overloaded(spindle_axis)), 0);
  goto_text_cell(int16_t(side_col + 9), 5);
  percent(uint32_t(uint16_t(spindle_load_pct)));
  if (cs3 & LCS3_SUBSPINDLE) {
    goto_text_cell(side_col, 6);
    put_text(get_label_text(LABEL_SS_LOAD));
    // Adding half the divisor rounds to the nearest percent: a shifted reading of 8355800 shows
    // 100.
    percent(((analog_registers[ANALOG_SECOND_SPINDLE_LOAD].load() >> 8) + 41779u) / 83558u);
  }
  if (cs3 & LCS3_LIVE_TOOLING) {
    print_text_field(get_label_text(LABEL_LT_LOAD), 10, side_col, 7, inverse_if(overloaded(live_tool_axis)), 0);
    goto_text_cell(int16_t(side_col + 10), 7);
    percent(uint32_t(get_load_percent(live_tool_axis)));
  }
  // From here rows are handed out in order, so a disabled axis or absent option leaves no gap.
  int16_t row = 8;
  // Axis 1 is left out because its load belongs to the live tooling line above.
  for (int16_t axis : {0, 2, 3, 4, 5}) {
    if (axis_disabled(axis)) continue;
    goto_text_cell(side_col, row++);
    put_text(get_label_text(int16_t(LABEL_AXIS_LOAD_FIRST + axis)));
    percent(uint32_t(get_load_percent(axis)));
  }
  char text[32];
  if ((cs3 & CS3_DIGITAL_SPINDLE_DRIVE) || (cs3 & CS3_SPINDLE_DRIVE_LOCK)) {
    format_string(text, "M19 ANGLE CMD %3.2f", double(m19_angle_command));
    print_text_field(text, 20, side_col, row++, 0, 0);
  }
  if (cs3 & LCS3_LIVE_TOOLING) {
    format_string(text, "LIVE TL RPM CMD %4d", int32_t(live_tool_speed_display));
    print_text_field(text, 20, side_col, row++, 0, 0);
  }
  if (get_axis_parameter(KIND_SPARE_2, 0) & THERMAL_SENSOR) temperature_line(row++, LABEL_X_TEMP, ANALOG_SPINDLE_TEMP);
  if (get_axis_parameter(KIND_SPARE_2, 2) & THERMAL_SENSOR) temperature_line(row++, LABEL_Z_TEMP, ANALOG_Z_THERMAL);
}

}  // namespace

void draw_lathe_tool_load_table(int16_t key) {
  take_tool_load_key(key);
  set_colour(7);
  const bool header = tool_load_row == 0;
  print_text_field(get_label_text(LABEL_TOOL_LOAD), 9, tools_col, 2, 0, 0);
  print_text_field(get_label_text(LABEL_MAX_PCT), 4, 25, 3, inverse_if(header && tool_load_column == COLUMN_MAX_PCT), 0);
  print_text_field("  ", 2, 29, 3, 0, 0);
  print_text_field(get_label_text(LABEL_LIMIT_PCT), 6, 31, 3,
                   inverse_if(header && tool_load_column == COLUMN_LIMIT_PCT), 0);
  // The floor of 1 below matters because a window of 0 tools could never advance to the cursor.
  const int16_t n = int16_t(get_screen_metric(4) - 9);
  draw_tool_rows(n > 0 ? n : 1);
  draw_side_column();
  if (tool_load_help_request == -1) {
    open_popup(fill_tool_load_help, take_tool_load_help_choice, -1, 0);
    // Clearing the request keeps the next repaint from opening the popup again.
    tool_load_help_request = 0;
  }
}
