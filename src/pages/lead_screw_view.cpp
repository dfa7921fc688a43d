// The lead-screw compensation view of the COMPENSATION tabs: the table of
// an axis as rows of positions along its travel with the correction at
// each, the cursor keys through the rows, one correction written with the
// entries up to its neighbour rows interpolated, and a linear table filled
// from a slope (ORIGIN). X, Y and Z tables hold signed bytes indexed from
// home downwards ((-n) mod 256), A and B words indexed by angle. V, and an
// A or B shown as linear, edit the X table. Every change renews the
// lead-screw check word at once. The LATHE keeps six tables: X, Y and Z as
// bytes, A, B and C always as rotary words of 180 rows 2 degrees apart; its
// X and Z units are tenths, so their spacing and travel are divided by 10.
// CNC thread.
#include <cstring>

#include "executive/derived_values.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "pages/axis_positions.h"
#include "pages/parameters_page.h"
#include "program/tokenizer.h"
#include "emulator/hw_hooks.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/lead_screw_tables.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

parameters_page_rec& pg = parameters_page;

constexpr int16_t table_entries = 256;
constexpr int16_t axis_x = 0, axis_y = 1, axis_z = 2, axis_a = 3, axis_b = 4, axis_c = 5;
constexpr int32_t rotary_travel = 360000;  // 0.001 degree
constexpr int32_t rotary_step = 2000;      // 2 degrees
constexpr int32_t inch_step = 5000;        // 0.5 in
constexpr int32_t metric_step = 10000;     // 10 mm
constexpr int16_t page_rows = 15;
constexpr int16_t rows_above_cursor = 7;
constexpr int32_t linear_limit = 126;      // counts a byte entry takes from the keyboard
constexpr int32_t rotary_limit = 15999;
constexpr uint8_t even_row_colour = 189;
constexpr int16_t LABEL_LEAD_SCREW_TITLE = 10;    // " AXIS LEAD SCREW COMPENSATION"
constexpr int16_t LABEL_LEAD_SCREW_COLUMNS = 11;  // " NO.  POSITION    CORRECTION"
constexpr int16_t SW4_MAP_4TH_AXIS_BIT = 20;

void message(int16_t n) { show_message(get_message_text(n), 0); }

int8_t* byte_table(int16_t axis) {
  uint32_t off = axis == axis_y ? bbu::lead_screw_y : axis == axis_z ? bbu::lead_screw_z : bbu::lead_screw_x;
  return bbu_array<int8_t>(off);
}
int16_t* word_table(int16_t axis) {
  if (is_lathe && axis == axis_c) return bbu_array<int16_t>(bbu::lead_screw_c);
  return bbu_array<int16_t>(axis == axis_b ? bbu::lead_screw_b : bbu::lead_screw_a);
}

void renew_lead_screw_check_word() { table_check_words[CHECK_LEAD_SCREW] = int16_t(~lead_screw_tables_crc()); }

bool locked() { return get_setting(SETTING_PARAMETER_LOCK) != 0; }

// Interpolation ends stay within the table: 256 and beyond stand for entry 0's side.
int16_t clamp_end(int32_t n) { return int16_t(n < 0 ? 0 : n > table_entries ? table_entries : n); }

int16_t row_entry_index(const lead_screw_geometry_rec& g, int32_t position) {
  int32_t n = position / g.spacing;
  if (g.rotary) return int16_t(n);
  return int16_t((table_entries - (n & 0xFF)) & 0xFF);
}

void clamp_cursor_row(const lead_screw_geometry_rec& g) {
  if (pg.lead_screw_row < 0) pg.lead_screw_row = int16_t(g.rows - 1);
  if (pg.lead_screw_row >= g.rows) pg.lead_screw_row = 0;
  if (pg.lead_screw_row < 0) pg.lead_screw_row = 0;  // an empty table (RATIO 0)
}

// Travel of a linear table in motor counts: whole RATIOs of MAX TRAVEL and
// half a RATIO, plus another half when the rest reaches it.
int32_t linear_travel_counts(int16_t axis) {
  const int32_t ratio = get_axis_parameter(KIND_RATIO, axis);
  const int32_t max_travel = get_axis_parameter(KIND_MAX_TRAVEL, axis);
  int32_t t = ratio != 0 ? max_travel / ratio * ratio : 0;
  t += ratio / 2;
  if (max_travel - t >= ratio / 2) t += ratio / 2;
  return t;
}

// LATHE: A, B and C are rotary whatever their SWITCHES; X and Z are held in
// tenths of the unit; the rows are the travel over the step, rounded up.
lead_screw_geometry_rec lathe_lead_screw_geometry(int16_t line_axis) {
  lead_screw_geometry_rec g{};
  g.axis = line_axis >= axis_x && line_axis <= axis_c ? line_axis : axis_x;
  if (g.axis >= axis_a) {
    char unit[16];
    g.rotary = -1;
    g.metric = get_axis_unit_label(unit, g.axis) ? -1 : 0;
    g.travel = rotary_travel;
    g.step = rotary_step;
    g.spacing = rotary_step;
    g.rows = int16_t(rotary_travel / rotary_step);
    return g;
  }
  g.metric = get_setting(SETTING_DIMENSIONING) == 1 ? -1 : 0;
  g.travel = counts_to_units(linear_travel_counts(g.axis), g.axis);
  g.step = g.metric ? metric_step : inch_step;
  g.shift = int16_t(lead_comp_shift[g.axis] & 31);
  g.spacing = counts_to_units(int32_t(uint32_t(1) << (g.shift > 30 ? 30 : g.shift)), g.axis);
  if (g.axis == axis_x || g.axis == axis_z) {
    g.travel /= 10;
    g.spacing /= 10;
  }
  // Sound form: a table spacing of no units (an axis without RATIO) counts as one unit.
  if (g.spacing < 1) g.spacing = 1;
  if ((g.travel >> 8) > g.spacing) g.travel = 255 * g.spacing;
  if (g.travel < 0) g.travel = 0;
  g.rows = int16_t((g.travel + g.step - 1) / g.step);
  return g;
}

}  // namespace

lead_screw_geometry_rec lead_screw_geometry(int16_t line_axis) {
  if constexpr (is_lathe) return lathe_lead_screw_geometry(line_axis);
  lead_screw_geometry_rec g{};
  g.axis = axis_x;
  if (line_axis == axis_y || line_axis == axis_z) g.axis = line_axis;
  if ((line_axis == axis_a || line_axis == axis_b) && !(axis_switches(line_axis) & SW_LINEAR_DISPL)) {
    g.axis = line_axis;
    g.rotary = -1;
  }
  g.metric = get_setting(SETTING_DIMENSIONING) == 1 ? -1 : 0;
  if (g.rotary) {
    g.travel = rotary_travel;
    g.step = rotary_step;
  } else {
    g.travel = counts_to_units(linear_travel_counts(g.axis), g.axis);
    g.step = g.metric ? metric_step : inch_step;
  }
  g.shift = int16_t(lead_comp_shift[g.axis] & 31);
  g.spacing = counts_to_units(int32_t(uint32_t(1) << (g.shift > 30 ? 30 : g.shift)), g.axis);
  // Sound form: a table spacing of no units (an axis without RATIO) counts as one unit.
  if (g.spacing < 1) g.spacing = 1;
  if ((g.travel >> 8) > g.spacing) g.travel = 255 * g.spacing;
  g.rows = int16_t(g.rotary ? (g.travel + g.step - 1) / g.step : g.travel / g.step + 1);
  if (g.rows < 1) g.rows = 1;
  return g;
}

int16_t format_lead_screw_axis_letter(int16_t axis, char* out) {
  if constexpr (is_lathe) {
    static constexpr char lathe_letters[] = "XYZABCUVWS ";
    out[0] = axis >= 0 && axis < 11 ? lathe_letters[axis] : ' ';
    out[1] = 0;
    return 1;
  }
  static constexpr char letters[] = "XYZABCUVWT";
  const bool mapped = (common_switch_4() >> SW4_MAP_4TH_AXIS_BIT) & 1;
  char letter = axis >= 0 && axis < 10 ? letters[axis] : ' ';
  if (mapped && axis == axis_b) letter = 'A';
  int16_t n = 0;
  out[n++] = letter;
  if (mapped && axis == axis_a) out[n++] = '1';
  if (mapped && axis == axis_b) out[n++] = '2';
  out[n] = 0;
  return n;
}

void draw_lead_screw_view(int16_t line_axis) {
  const lead_screw_geometry_rec g = lead_screw_geometry(line_axis);
  pg.lead_screw_rows = g.rows;
  clamp_cursor_row(g);
  set_background(255);
  char text[64];
  format_lead_screw_axis_letter(line_axis, text);
  goto_text_cell(3, 3);
  put_text(text);
  print_text_padded(get_label_text(LABEL_LEAD_SCREW_TITLE), 39);
  print_text_field(get_label_text(LABEL_LEAD_SCREW_COLUMNS), 29, 3, 4, 0, 0);
  char unit[16];
  if (is_lathe && !g.rotary) std::strcpy(unit, g.metric ? " mm" : " in");
  else get_axis_unit_label(unit, is_lathe ? g.axis : line_axis);
  char label[16];
  format_string_n(label, sizeof label, "(%s)", unit + std::strspn(unit, " "));
  print_text_field(label, 6, 32, 4, 0, 0);
  if (g.rows > 0) draw_tab_list_scroll_bar(&pg.group_tabs, 0, 0, -1, g.rows - 1, 1, pg.lead_screw_row);
  pg.lead_screw_top = int16_t(pg.lead_screw_row > rows_above_cursor ? pg.lead_screw_row - rows_above_cursor : 0);
  const bool inch_linear = !g.rotary && !g.metric;
  const int16_t last_text_row = int16_t(pg.group_tabs.y1 / 14 - 3);
  int16_t r = pg.lead_screw_top;
  int16_t text_row = 5;
  for (; text_row <= last_text_row; ++text_row, ++r) {
    const int32_t p = int32_t(r) * g.step;
    if (r >= g.rows || p > g.travel) break;
    set_background(uint8_t(text_row % 2 == 0 ? even_row_colour : 255));
    goto_text_cell(3, text_row);
    print_formatted("%3d ", r + 1);
    const int16_t n = row_entry_index(g, p);
    int32_t entry = 0;
    if (g.rotary) entry = n < table_entries ? word_table(g.axis)[n] : 0;
    else entry = byte_table(g.axis)[n];
    const int32_t k = counts_to_display_tenth_units(entry, g.axis);
    char position[48];
    if (g.rotary) format_fixed3(p, position);
    else if (g.metric) format_fixed3(-p, position);
    else format_fixed4(-p, position);
    char correction[48];
    if (k == 0) std::strcpy(correction, inch_linear ? "   0.     " : "    0.    ");
    else format_scaled_int(k, correction, int16_t(inch_linear ? 5 : 4));
    put_text(position);
    put_text("     ");
    if (r == pg.lead_screw_row) put_text_inverse(correction);
    else put_text(correction);
    put_text("     ");
    put_text("       ");
  }
  set_background(255);
  // The rows below the last one are blanked down to the bottom, so a shorter
  // view after KEND leaves no rows of the longer one behind.
  for (; text_row <= last_text_row; ++text_row) print_text_field("", 41, 3, text_row, 0, 0);
}

int16_t write_lead_screw_correction(int16_t line_axis) {
  if (locked()) {
    message(MESSAGE_FUNCTION_LOCKED);
    return -1;
  }
  if (is_machine_busy() || machine_function_busy) {
    message(MESSAGE_WAIT_OR_RESET);
    return -1;
  }
  const lead_screw_geometry_rec g = lead_screw_geometry(line_axis);
  clamp_cursor_row(g);
  int32_t value = 0;
  bool read = input_line_length == 0 || parse_fixed_point_number(input_line, 0, input_line_length, &value, 0);
  int32_t v = tenth_units_to_counts(value, g.axis);
  if (g.rotary && !g.metric) v = round_to_int(v / 10.0);
  const int32_t limit = g.rotary ? rotary_limit : linear_limit;
  if (!read || v < -limit || v > limit || pg.lead_screw_row == 0) {
    message(MESSAGE_INVALID_NUMBER);
    return -1;
  }
  const int32_t p = int32_t(pg.lead_screw_row) * g.step;
  const int32_t n = p / g.spacing, before = (p - g.step) / g.spacing, after = (p + g.step) / g.spacing;
  if (g.rotary) {
    if (n <= 0 || n >= table_entries) {
      message(MESSAGE_RANGE_ERROR);
      return -1;
    }
    int16_t* t = word_table(g.axis);
    t[n] = int16_t(v);
    interpolate_short_table(t, clamp_end(before), int16_t(n));
    interpolate_short_table(t, int16_t(n), clamp_end(after));
  } else {
    if (n < 1 || n > 255) {
      message(MESSAGE_RANGE_ERROR);
      return -1;
    }
    int8_t* t = byte_table(g.axis);
    t[table_entries - n] = int8_t(v);
    interpolate_byte_table(t, clamp_end(table_entries - after), int16_t(table_entries - n));
    interpolate_byte_table(t, int16_t(table_entries - n), clamp_end(table_entries - before));
  }
  renew_lead_screw_check_word();
  clear_input_line();
  pg.redraw = -1;
  return 0;
}

void fill_lead_screw_slope(int16_t line_axis) {
  if (locked()) {
    message(MESSAGE_NOT_AVAILABLE);
    return;
  }
  const lead_screw_geometry_rec g = lead_screw_geometry(line_axis);
  if (g.rotary) {
    std::memset(word_table(g.axis), 0, table_entries * sizeof(int16_t));
    renew_lead_screw_check_word();
  } else {
    float f = 0;
    if (parse_input_line_number(&f, 6, 12) == 0) {
      message(MESSAGE_INVALID_NUMBER);
    } else if (f > 0.001f || f < -0.001f) {
      message(MESSAGE_RANGE_ERROR);
    } else {
      const double s = double(uint32_t(1) << (g.shift > 30 ? 30 : g.shift));
      int8_t* t = byte_table(g.axis);
      t[0] = 0;
      for (int16_t i = 1; i < table_entries; ++i) {
        int32_t e = round_to_int(s * double(f) * (i - table_entries));
        t[i] = int8_t(e < -128 ? -128 : e > 127 ? 127 : e);
      }
      renew_lead_screw_check_word();
    }
  }
  clear_input_line();
  pg.redraw = -1;
}

int16_t handle_lead_screw_key(int16_t line_axis, int16_t key) {
  const lead_screw_geometry_rec g = lead_screw_geometry(line_axis);
  pg.lead_screw_rows = g.rows;
  clamp_cursor_row(g);
  const int16_t last = int16_t(g.rows > 0 ? g.rows - 1 : 0);
  int16_t& row = pg.lead_screw_row;
  switch (key) {
    case KUP:
    case KPUP:
      row = int16_t(row - (key == KUP ? 1 : page_rows));
      if (row < 0) {
        row = 0;
        step_parameter_line(-1);
      }
      break;
    case KDOWN:
    case KPDOWN:
      row = int16_t(row + (key == KDOWN ? 1 : page_rows));
      if (row > last) {
        row = last;
        step_parameter_line(1);
      }
      break;
    case KHOME:
      if (row == 0) return 0;
      row = 0;
      break;
    case KEND:
      if (row == last) return 0;
      row = last;
      break;
    case KZORIG: fill_lead_screw_slope(line_axis); return 0;
    case KWRITE:
      if (write_lead_screw_correction(line_axis) != 0) return 0;
      return 0;
    default: return key;
  }
  pg.redraw = -1;
  return 0;
}
