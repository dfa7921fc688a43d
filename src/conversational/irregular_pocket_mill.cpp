// The POCKET MILLING strip's IRREGULAR template: a pocket whose outline is
// one of the ten stored shapes. Its thirteen fields, the shape selector and
// shape creator it opens, and its generator: a title, an optional drilled
// start hole at the shape's start point, one G150 block whose P word names
// the shape's contour sub-program, "M30;", and that sub-program (N8000n, the
// contour as G01/G02/G03 moves with the corners cut, M99). MILL; CNC thread.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/shape_creator.h"
#include "conversational/shape_store.h"
#include "conversational/template_generators.h"
#include "conversational/template_kit_mill.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "offsets/offset_tables.h"
#include "pages/manual_jog.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int32_t irregular_pocket_shape_number;

namespace {

using namespace template_kit;

constexpr int16_t SCR_CHANGE_SETTING_40 = 163;
constexpr int16_t SCR_TITLE = 626, SCR_DRILL_START = 627, SCR_G150_ROUTINE = 628;
constexpr int32_t shape_program_base = SHAPE_PROGRAM_NUMBER;  // P and N of shape n: 80000 + n

// The slots in KDOWN order; the fifth is never filled.
enum irregular_slot : int16_t {
  IP_CENTER_DRILL, IP_DRILL_PECK, IP_END_MILL, IP_WORK_OFFSET, IP_UNUSED, IP_CUTTER_COMP, IP_R_PLANE, IP_Z_START,
  IP_Z_DIMENSION, IP_INC_DEPTH, IP_ROUGH_DIR, IP_FINISH, IP_STEPOVER, IP_SHAPE_NUMBER, irregular_slot_count
};

// label, cell, unit, help, converted, up, down, left, right
constexpr field_def irregular_defs[irregular_slot_count] = {
    {22, 1, 3, 15, 4, UNIT_NUMBER, 563, false, IP_SHAPE_NUMBER, IP_DRILL_PECK, IP_END_MILL, IP_END_MILL},
    {27, 1, 7, 15, 8, UNIT_LENGTH, 565, true, IP_CENTER_DRILL, IP_END_MILL, IP_FINISH, IP_Z_START},
    {595, 17, 3, 31, 4, UNIT_NUMBER, 564, false, IP_DRILL_PECK, IP_WORK_OFFSET, IP_CENTER_DRILL, IP_CENTER_DRILL},
    {33, 1, 11, 15, 12, UNIT_NUMBER, 566, false, IP_END_MILL, IP_CUTTER_COMP, IP_STEPOVER, IP_Z_DIMENSION},
    {0, 0, 0, 0, 0, UNIT_NUMBER, 0, false, IP_UNUSED, IP_UNUSED, IP_UNUSED, IP_UNUSED},
    {589, 1, 15, 15, 16, UNIT_NUMBER, 567, false, IP_WORK_OFFSET, IP_R_PLANE, IP_SHAPE_NUMBER, IP_INC_DEPTH},
    {36, 1, 19, 15, 20, UNIT_LENGTH, 250, true, IP_CUTTER_COMP, IP_Z_START, IP_ROUGH_DIR, IP_ROUGH_DIR},
    {602, 17, 7, 31, 8, UNIT_LENGTH, 568, true, IP_R_PLANE, IP_Z_DIMENSION, IP_DRILL_PECK, IP_FINISH},
    {609, 17, 11, 31, 12, UNIT_LENGTH, 569, true, IP_Z_START, IP_INC_DEPTH, IP_WORK_OFFSET, IP_STEPOVER},
    {44, 17, 15, 31, 16, UNIT_LENGTH, 570, true, IP_Z_DIMENSION, IP_ROUGH_DIR, IP_CUTTER_COMP, IP_SHAPE_NUMBER},
    {618, 17, 19, 31, 20, UNIT_NUMBER, 571, false, IP_INC_DEPTH, IP_FINISH, IP_R_PLANE, IP_R_PLANE},
    {616, 33, 7, 47, 8, UNIT_LENGTH, 572, true, IP_ROUGH_DIR, IP_STEPOVER, IP_Z_START, IP_DRILL_PECK},
    {617, 33, 11, 47, 12, UNIT_LENGTH, 573, true, IP_FINISH, IP_SHAPE_NUMBER, IP_Z_DIMENSION, IP_WORK_OFFSET},
    {625, 33, 15, 47, 16, UNIT_NUMBER, 574, false, IP_STEPOVER, IP_CENTER_DRILL, IP_INC_DEPTH, IP_CUTTER_COMP},
};
constexpr int16_t irregular_conversion[] = {IP_FINISH,      IP_DRILL_PECK,   IP_R_PLANE, IP_Z_START,
                                            IP_Z_DIMENSION, IP_INC_DEPTH, IP_STEPOVER};

template_data irregular{irregular_defs, irregular_slot_count, irregular_slot_count, IP_R_PLANE,
                        IP_WORK_OFFSET, {4, 28, 390, 75}, irregular_conversion, 7, {}, {}, {}, -1, 0, true};

int16_t first_setup;  // -1 until the first set-up after start-up
// Rows of the chosen shape that are written through their corner moves,
// computed by the check just before the lines are formatted.
uint8_t cornered_rows[shape_row_count];

// The rectangle pocket's lines and the work zero marker at the part's corner.
void draw_irregular_pocket_highlight(conv_field_slot_rec*) {
  draw_rect_pocket_picture();
  set_colour(71);
  draw_part_zero_marker(0, 0, 442, int16_t(conv_tab_area_top + 31), 592, int16_t(conv_tab_area_top + 121), 2);
}

int16_t check_irregular_pocket() {
  const int32_t* v = irregular.values;
  // 1.
  if (get_setting(SETTING_TOOL_OFFSET_MEASURE) == 0) {
    show_conv_message(get_screen_text(SCR_CHANGE_SETTING_40), 0);
    return -1;
  }
  // Mended: a shape number outside 1..10 names no stored shape (0 would take
  // shape 1's start point and write the contour of index -1).
  const int32_t n = irregular_pocket_shape_number;
  if (n < 1 || n > shape_count) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), -1);
    return -1;
  }
  // 2.
  update_manual_jog_limits();
  // 5.
  if (v[IP_CENTER_DRILL] != 0 && check_tool_type(v[IP_CENTER_DRILL], TOOL_CHECK_CENTER_DRILLING) != 0) return -1;
  if (v[IP_END_MILL] != 0 && check_tool_type(v[IP_END_MILL], TOOL_CHECK_MILLING) != 0) return -1;
  if (v[IP_CENTER_DRILL] != 0 && check_tool_cutting_data(v[IP_CENTER_DRILL], TOOL_CHECK_CENTER_DRILLING) != 0)
    return -1;
  if (v[IP_END_MILL] != 0 && check_tool_cutting_data(v[IP_END_MILL], TOOL_CHECK_MILLING) != 0) return -1;
  // The corners of the chosen shape, computed now and not taken from the
  // last drawing of some other shape; a corner larger than its line is refused.
  if (compute_shape_corners(int16_t(n - 1), cornered_rows) != 0) {
    show_message(shape_text(SHT_LINE_TOO_SMALL), -1);
    return -1;
  }
  return 0;
}

// The contour sub-program of shape n (1..10).
void put_g150_subprogram(line_sink& sink, int32_t n) {
  const float s = unit_scale();
  put_line(sink, ";(G150 POCKET ROUTINE SUB-PROGRAM) ;N%ld", long(shape_program_base + n));
  const int32_t* rows = shape_table[n - 1];
  for (int16_t e = 0; e < shape_row_count; ++e) {
    const int32_t* f = &rows[e * shape_row_size];
    int32_t t = f[SHAPE_TYPE];
    float x = float(f[SHAPE_X]) / s, y = float(f[SHAPE_Y]) / s;
    const float ra = float(f[SHAPE_ARC_RADIUS]) / s;
    if (t == 0) t = SHAPE_FEED;
    if (t == SHAPE_START) {
      put_line(sink, "G01 X%2.4f Y%2.4f;", x, y);
      continue;
    }
    if (t != SHAPE_FEED && t != SHAPE_CW && t != SHAPE_CCW) continue;
    if (!cornered_rows[e]) {
      if (t == SHAPE_FEED)
        put_line(sink, "G%ld X%2.4f Y%2.4f;", long(t), x, y);
      else
        put_line(sink, "G%ld X%2.4f Y%2.4f R%2.4f;", long(t), x, y, ra);
      continue;
    }
    const int16_t k = shape_corner_slot(int16_t(n - 1), e);
    const shape_corner_rec& a = shape_corner_table[k];
    const shape_corner_rec& b = shape_corner_table[k + 1];
    x = float(a.x) / s, y = float(a.y) / s;
    const float xb = float(b.x) / s, yb = float(b.y) / s, rb = float(b.radius) / s;
    // Move A: an arc keeps its radius (a G2/G3 needs one).
    if (t == SHAPE_FEED)
      put_line(sink, "G%ld X%2.4f Y%2.4f;", long(t), x, y);
    else
      put_line(sink, "G%ld X%2.4f Y%2.4f R%2.4f;", long(t), x, y, ra);
    // Move B: the chamfer line or the rounding, as the creator draws it.
    if (b.kind == CORNER_CHAMFER)
      put_line(sink, "G%ld X%2.4f Y%2.4f;", long(b.kind), xb, yb);
    else
      put_line(sink, "G%ld X%2.4f Y%2.4f R%2.4f;", long(b.kind), xb, yb, rb);
  }
  put_line(sink, "M99");
}

int16_t format_irregular_pocket(char (*lines)[template_line_size], int16_t max_lines) {
  const int32_t* v = irregular.values;
  const bool metric = metric_mode();
  const float s = unit_scale();
  const int32_t n = irregular_pocket_shape_number;
  const int32_t center_drill = v[IP_CENTER_DRILL], end_mill = v[IP_END_MILL], wrk = v[IP_WORK_OFFSET];
  // 3.
  const int32_t* start = shape_table[n - 1];
  const float sx = float(start[SHAPE_X]) / s, sy = float(start[SHAPE_Y]) / s;
  // 4.
  float peck = float(v[IP_DRILL_PECK]) / s, inc = float(v[IP_INC_DEPTH]) / s;
  const float r = float(v[IP_R_PLANE]) / s, zs = float(v[IP_Z_START]) / s, zd = float(v[IP_Z_DIMENSION]) / s;
  const float step = float(v[IP_STEPOVER]) / s, fin = float(v[IP_FINISH]) / s;
  // 6.
  const float zb = zs - std::fabs(zd);
  if (v[IP_DRILL_PECK] <= 0) peck = std::fabs(zb) + r;
  if (v[IP_INC_DEPTH] <= 0) inc = std::fabs(zb) + r;
  line_sink sink{lines, max_lines, 0, false};
  // 7.
  put_line(sink, "; %s; G00 G17 G40 G49 G80 G90;", get_screen_text(SCR_TITLE));
  if (center_drill != 0) {
    const float df = float(tool_feed_rates[center_drill - 1]) / s;
    put_line(sink,
             metric ? "; %s;T%ld M06; G00 G%ld G90 X%2.4f Y%2.4f S%ld M03; G43 H%ld Z%2.4f M08; G83 G98 Z%2.4f "
                      "X%2.4f Y%2.4f R%2.4f Q%2.4f F%2.4f; G80 M09; G00 G53 Z0.;M01;"
                    : "; %s;T%ld M06; G00 G%ld G90 X%2.4f Y%2.4f S%ld M03; G43 H%ld Z%2.4f M08; G83 G98 Z%2.4f "
                      "X%2.4f Y%2.4f R%2.4f Q%2.4f F%2.4f; G80 M09; G00 G53 Z0.;",
             get_screen_text(SCR_DRILL_START), long(center_drill), long(wrk), sx, sy,
             long(tool_spindle_speeds[center_drill - 1]), long(center_drill), r, zb, sx, sy, r, peck, df);
  }
  if (end_mill != 0) {
    const float mf = float(tool_feed_rates[end_mill - 1]) / s;
    // The J form writes J with four decimals in both units; the I form with
    // the unit's decimals.
    char across[40];
    const bool j_form = v[IP_ROUGH_DIR] == 2;
    if (j_form)
      std::snprintf(across, sizeof across, "J%2.4f", double(step));
    else
      std::snprintf(across, sizeof across, metric ? "I%2.3f" : "I%2.4f", double(step));
    put_line(sink,
             metric ? ";%s;T%ld M06; G00 G%ld G90 X%2.4f Y%2.4f S%ld M03; G43 H%ld Z%2.4f M08; G150 X%2.4f Y%2.4f "
                      "Z%2.4f G4%ld %s K%2.4f Q%2.4f R%2.4f P%ld D%ld F%2.4f; G40 X%2.4f Y%2.4f; G00 G53 Z0.;M01;"
                    : ";%s;T%ld M06; G00 G%ld G90 X%2.4f Y%2.4f S%ld M03; G43 H%ld Z%2.4f M08; G150 X%2.4f Y%2.4f "
                      "Z%2.4f G4%ld %s K%2.4f Q%2.4f R%2.4f P%ld D%ld F%2.4f; G40 X%2.4f Y%2.4f; G00 G53 Z0.;",
             get_screen_text(SCR_G150_ROUTINE), long(end_mill), long(wrk), sx, sy,
             long(tool_spindle_speeds[end_mill - 1]), long(end_mill), r, sx, sy, zb, long(v[IP_CUTTER_COMP]), across,
             fin, inc, r, long(shape_program_base + n), long(end_mill), mf, sx, sy);
  }
  put_line(sink, "M30;");
  put_g150_subprogram(sink, n);
  return finish(sink);
}

}  // namespace

template_screen_rec irregular_pocket_template{irregular.slots, irregular_slot_count, setup_irregular_pocket_fields,
                                              draw_irregular_pocket_highlight, check_irregular_pocket,
                                              format_irregular_pocket, 0, 0};

int32_t* irregular_pocket_values() { return irregular.values; }

void convert_irregular_pocket_units() { convert_units(irregular); }

void setup_irregular_pocket_fields() {
  clear_shape_view_flags();
  int32_t* v = irregular.values;
  v[IP_WORK_OFFSET] = 54;
  v[IP_ROUGH_DIR] = 1;
  v[IP_CUTTER_COMP] = 1;
  shape_units_pending = shape_conversion_due();
  const bool metric = metric_mode();
  if (first_setup) {
    init_shape_creator();
    for (int16_t s = 0; s < shape_count; ++s) clear_shape(s);
    create_shape_selector_window();
    // The kit's own R PLANE default is the other templates'; this one's is set here.
    irregular.first_use = 0;
    irregular.unit_mode = int16_t(get_setting(SETTING_DIMENSIONING));
    v[IP_R_PLANE] = metric ? 2540 : 1000;
    shape_extent_w = metric ? 124000 : 48810;
    shape_extent_h = metric ? 77500 : 30510;
    first_setup = 0;
  }
  set_up(irregular);
  irregular.slots[IP_UNUSED] = conv_field_slot_rec{};
  irregular.fields[IP_SHAPE_NUMBER].value = &irregular_pocket_shape_number;
}

void enter_irregular_pocket_screen(int16_t full) {
  close_shape_windows();
  // The frame's entry: set-up, hint, picture and every field, with no key of
  // the closing pass acting on the fields.
  const int16_t key = conversational_key;
  conversational_key = 0;
  (void)full;
  run_template_screen(&irregular_pocket_template, -1);
  conversational_key = key;
  read_shape_program();
}

void preview_irregular_pocket_tab() {
  template_preview_hint();
  draw_irregular_pocket_highlight(nullptr);
}

void run_irregular_pocket_screen(int16_t first) {
  if (first) {
    enter_irregular_pocket_screen(first);
  }
  if (shape_creator_open) {
    run_shape_creator();
    return;
  }
  if (shape_selector_open) {
    run_shape_selector();
    return;
  }
  // CUTTER COMP is written as G41 (1) or G42 (2); any other value would
  // write another G code into the G150 block, so it is refused at its field.
  if (conversational_key == KWRITE && input_line_length > 0 &&
      conv_current_slot == &irregular.slots[IP_CUTTER_COMP]) {
    const int32_t kept = irregular.values[IP_CUTTER_COMP];
    commit_field(conv_current_slot);
    const int32_t typed = irregular.values[IP_CUTTER_COMP];
    if (typed != 1 && typed != 2) {
      irregular.values[IP_CUTTER_COMP] = kept;
      clear_input_line();
      conversational_key = 0;
      show_message(get_message_text(MESSAGE_INVALID_NUMBER), -1);
    }
  }
  const bool on_shape_number = conv_current_slot == &irregular.slots[IP_SHAPE_NUMBER];
  if (conversational_key == KFUN1 || (conversational_key == KWRITE && input_line_length == 0 && on_shape_number)) {
    conversational_key = 0;
    open_shape_selector();
    run_shape_selector();
    return;
  }
  run_template_screen(&irregular_pocket_template, 0);
}

void reset_shape_creator_words() {
  irregular_pocket_shape_number = 0;
  start_values(irregular);
  irregular.values[IP_ROUGH_DIR] = 1;
  irregular.values[IP_CUTTER_COMP] = 1;
  irregular_pocket_template.run_pending = 0;
  irregular_pocket_template.start_tick = 0;
  first_setup = -1;
  for (uint8_t& c : cornered_rows) c = 0;
}
