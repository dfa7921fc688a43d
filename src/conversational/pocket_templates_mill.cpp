// The POCKET MILLING strip's RECTANGLE and CIRCULAR templates: their field
// slots, the conversion of their lengths after a change of DIMENSIONING,
// their pictures with the focused field's highlight, their checks and their
// generators, which the common template frame hands into the MDI program or
// the recorder program. The rectangle mills its pocket in levels of growing
// rings; the circular pocket is one G13 block repeated over equal passes.
// MILL; CNC thread.
#include <cmath>
#include <cstdlib>

#include "conversational/conversational.h"
#include "conversational/diagrams.h"
#include "conversational/pictures.h"
#include "conversational/template_generators.h"
#include "conversational/template_kit_mill.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "interpreter/machine_queries.h"
#include "offsets/offset_tables.h"
#include "pages/manual_jog.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

using namespace template_kit;

// Screen texts of these screens.
constexpr int16_t SCR_POCKET_MILLING = 72;
constexpr int16_t SCR_CIRCULAR_TITLE = 153, SCR_RECTANGLE_TITLE = 158;
constexpr int16_t SCR_CHANGE_SETTING_40 = 163;
constexpr int16_t SCR_ZERO_DIAMETER_1 = 164, SCR_ZERO_DIAMETER_2 = 165, SCR_ZERO_DIAMETER_3 = 166;
constexpr int16_t SCR_TOO_LARGE_1 = 171, SCR_TOO_LARGE_2 = 172;
constexpr int16_t SCR_ROUGH = 185, SCR_NEXT_DEPTH = 186, SCR_FINISH = 188, SCR_END_MILL = 189, SCR_SPOT_DRILL = 190;
constexpr int16_t SCR_INC_ZERO_1 = 546, SCR_INC_ZERO_2 = 547, SCR_INC_SMALL_1 = 548, SCR_INC_SMALL_2 = 549;

// The message-line text of a pocket side too large for the end mill; the
// control has it under no text number.
constexpr const char* tool_too_small_text = "TL DIA.TO SMALL";

// At most 20 levels of one pocket: a deeper pocket for its INC. DEPTH is refused.
constexpr int64_t levels_max = 20;
// A pocket side of at most 20 tool diameters.
constexpr int64_t diameters_per_side_max = 20;

// --- the field tables: label, cell, unit, help, converted, up, down, left, right ---
constexpr field_def rect_pocket_defs[rect_pocket_field_count] = {
    {22, 1, 3, 15, 4, UNIT_NUMBER, 240, false, 9, 1, 1, 1},
    {32, 17, 3, 31, 4, UNIT_NUMBER, 223, false, 0, 2, 0, 0},
    {33, 1, 7, 15, 8, UNIT_NUMBER, 247, false, 1, 3, 6, 6},
    {41, 1, 11, 15, 12, UNIT_LENGTH, 200, true, 2, 4, 7, 7},
    {42, 1, 15, 15, 16, UNIT_LENGTH, 201, true, 3, 5, 8, 8},
    {36, 1, 19, 15, 20, UNIT_LENGTH, 250, true, 4, 6, 9, 9},
    {43, 17, 7, 31, 8, UNIT_LENGTH, 227, true, 5, 7, 2, 2},
    {44, 17, 11, 31, 12, UNIT_LENGTH, 224, true, 6, 8, 3, 3},
    {45, 17, 15, 31, 16, UNIT_LENGTH, 225, true, 7, 9, 4, 4},
    {46, 17, 19, 31, 20, UNIT_LENGTH, 226, true, 8, 0, 5, 5},
};
constexpr int16_t rect_pocket_conversion[] = {RP_X_START, RP_Y_START, RP_R_PLANE, RP_DEPTH,
                                              RP_INC_DEPTH, RP_DISTANCE_X, RP_DISTANCE_Y};

constexpr field_def circ_pocket_defs[circ_pocket_field_count] = {
    {22, 1, 3, 15, 4, UNIT_NUMBER, 240, false, 9, 1, 2, 2},
    {31, 1, 7, 15, 8, UNIT_LENGTH, 239, true, 0, 2, 1, 1},
    {32, 17, 3, 31, 4, UNIT_NUMBER, 234, false, 1, 3, 0, 0},
    {33, 1, 11, 15, 12, UNIT_NUMBER, 247, false, 2, 4, 6, 6},
    {41, 1, 15, 15, 16, UNIT_LENGTH, 248, true, 3, 5, 7, 7},
    {42, 1, 19, 15, 20, UNIT_LENGTH, 249, true, 4, 6, 9, 8},
    {36, 17, 11, 31, 12, UNIT_LENGTH, 250, true, 5, 7, 3, 3},
    {179, 17, 15, 31, 16, UNIT_LENGTH, 235, true, 6, 8, 4, 4},
    {180, 17, 19, 31, 20, UNIT_LENGTH, 236, true, 7, 9, 5, 9},
    {181, 33, 19, 47, 20, UNIT_NUMBER, 237, false, 8, 0, 8, 5},
};
constexpr int16_t circ_pocket_conversion[] = {CP_HOLE_DEPTH, CP_X_START, CP_Y_START,
                                              CP_R_PLANE,    CP_DIAMETER, CP_TOTAL_DEPTH};

template_data rect_pocket{rect_pocket_defs, rect_pocket_field_count, rect_pocket_field_count, RP_R_PLANE,
                          RP_WORK_OFFSET, {4, 28, 270, 75}, rect_pocket_conversion, 7, {}, {}, {}, -1, 0, true};
template_data circ_pocket{circ_pocket_defs, circ_pocket_field_count, circ_pocket_field_count, CP_R_PLANE,
                          CP_WORK_OFFSET, {4, 28, 270, 135}, circ_pocket_conversion, 6, {}, {}, {}, -1, 0, true};

// The tool tables hold tools 1..offset_tool_count; a number beyond them has
// no diameter to test (check_tool_type refuses it after the pocket checks).
bool tool_in_tables(int32_t tool) { return tool >= 1 && tool <= offset_tool_count; }

// The three texts of a zero end mill diameter, joined without separator.
void show_zero_diameter_message() {
  char text[conv_message_text_size + 1] = {};
  append_text_if_fits(text, sizeof text, get_screen_text(SCR_ZERO_DIAMETER_1));
  append_text_if_fits(text, sizeof text, get_screen_text(SCR_ZERO_DIAMETER_2));
  append_text_if_fits(text, sizeof text, get_screen_text(SCR_ZERO_DIAMETER_3));
  show_conv_message(text, 0);
}

void show_joined_message(int16_t first, const char* separator, int16_t second) {
  char text[conv_message_text_size + 1] = {};
  append_text_if_fits(text, sizeof text, get_screen_text(first));
  append_text_if_fits(text, sizeof text, separator);
  append_text_if_fits(text, sizeof text, get_screen_text(second));
  show_conv_message(text, 0);
}

// Checks 1 and 2 of both pockets.
int16_t check_setting_40_and_diameter(int32_t end_mill) {
  if (get_setting(SETTING_TOOL_OFFSET_MEASURE) == 0) {
    show_conv_message(get_screen_text(SCR_CHANGE_SETTING_40), 0);
    return -1;
  }
  if (end_mill > 0 && tool_in_tables(end_mill) && actual_diameter[end_mill - 1] <= 0) {
    show_zero_diameter_message();
    return -1;
  }
  return 0;
}

// The spot drill's and end mill's type checks (after the jog limits).
int16_t check_pocket_tools(int32_t center_drill, int32_t end_mill) {
  update_manual_jog_limits();
  if (center_drill > 0 && check_tool_type(center_drill, TOOL_CHECK_CENTER_DRILLING) != 0) return -1;
  if (end_mill > 0 && check_tool_type(end_mill, TOOL_CHECK_MILLING) != 0) return -1;
  if (center_drill > 0 && check_tool_cutting_data(center_drill, TOOL_CHECK_CENTER_DRILLING) != 0) return -1;
  if (end_mill > 0 && check_tool_cutting_data(end_mill, TOOL_CHECK_MILLING) != 0) return -1;
  return 0;
}

// --- the rectangular pocket ---
int16_t check_rect_pocket() {
  const int32_t* v = rect_pocket.values;
  const int32_t end_mill = v[RP_END_MILL];
  // 1.-2.
  if (check_setting_40_and_diameter(end_mill) != 0) return -1;
  // 3.
  if (v[RP_INC_DEPTH] < 1) {
    show_joined_message(SCR_INC_ZERO_1, " ", SCR_INC_ZERO_2);
    return -1;
  }
  // 4. The depth is cut by its magnitude (a fixed minus writes it), so the
  // level count is bounded by the magnitude too.
  if (std::llabs(int64_t(v[RP_DEPTH])) > levels_max * int64_t(v[RP_INC_DEPTH])) {
    show_joined_message(SCR_INC_SMALL_1, " ", SCR_INC_SMALL_2);
    return -1;
  }
  // 5.
  if (check_pocket_tools(v[RP_CENTER_DRILL], end_mill) != 0) return -1;
  // 6.-7. r x 20 < LX / 2 is 20 D < LX, compared in internal units. Without
  // an end mill D is 0, as the tool's diameter is then never read.
  const int64_t diameter = end_mill > 0 ? int64_t(actual_diameter[end_mill - 1]) : 0;
  if (diameters_per_side_max * diameter < v[RP_DISTANCE_X] || diameters_per_side_max * diameter < v[RP_DISTANCE_Y]) {
    show_message(tool_too_small_text, -1);
    return -1;
  }
  return 0;
}

// The pocket centre from the edge on the work zero's side: 0 centres the
// pocket on the zero.
double pocket_centre(double start, double length) {
  if (start < 0) return start - length / 2.0;
  if (start > 0) return start + length / 2.0;
  return 0.0;
}

// The roughing rings of every level, the NEXT DEPTH plunges between them and
// the finish of the wall. Levels are counted in internal units, so a depth
// that is a whole number of increments ends on the pocket depth exactly.
void put_rect_pocket_levels(line_sink& sink, double xc, double yc, double lx, double ly, double r, double r_plane,
                            double feed, int64_t depth, int64_t inc, double scale) {
  const double hx = lx / 2.0, hy = ly / 2.0;
  const double ex = hx - r, ey = hy - r;
  const double step = (r + r) * 0.5;
  double kx = 1.0, ky = 1.0;
  if (hx > hy)
    ky = ey / ex;
  else if (hx < hy)
    kx = ex / ey;
  // Decided: the first level is never below the pocket depth.
  int64_t z = inc < depth ? inc : depth;
  put_line(sink, "G01 Z-%2.4f F%2.4f;", double(z) / scale, feed / 8.0);
  int32_t n = 0;
  while (!sink.overflow) {
    // 1.
    ++n;
    const double dx = n * kx * step, dy = n * ky * step;
    // 2.
    if (ex > dx && ey > dy) {
      put_line(sink, "; (%s); G01 X%2.4f Y%2.4f F%2.4f; X%2.4f; Y%2.4f; X%2.4f; Y%2.4f;", get_screen_text(SCR_ROUGH),
               xc + dx, yc + dy, feed, xc - dx, yc - dy, xc + dx, yc + dy);
      continue;
    }
    // 3.
    if (depth > z) {
      n = 0;
      z = z + inc < depth ? z + inc : depth;
      put_line(sink, "; (%s); G00 Z%2.4f; X%2.4f Y%2.4f; G01 Z-%2.4f F%2.4f;", get_screen_text(SCR_NEXT_DEPTH), r_plane,
               xc, yc, double(z) / scale, feed / 8.0);
      continue;
    }
    // 4.
    break;
  }
  put_line(sink,
           metric_mode() ? "; (%s); G01 X%2.4f Y%2.4f; X%2.4f; Y%2.4f; X%2.4f; Y%2.4f; G00 Z%2.4f"
                         : "; (%s); G01 X%2.4f Y%2.4f; X%2.4f; Y%2.4f; X%2.4f; Y%2.4f;G00 Z%2.4f",
           get_screen_text(SCR_FINISH), xc + ex, yc + ey, xc - ex, yc - ey, xc + ex, yc + ey, r_plane);
}

int16_t format_rect_pocket(char (*lines)[template_line_size], int16_t max_lines) {
  const int32_t* v = rect_pocket.values;
  const int32_t center_drill = v[RP_CENTER_DRILL], end_mill = v[RP_END_MILL], wrk = v[RP_WORK_OFFSET];
  // 6.
  const double scale = metric_mode() ? 1000.0 : 10000.0;
  const double x0 = v[RP_X_START] / scale, y0 = v[RP_Y_START] / scale;
  const double r_plane = v[RP_R_PLANE] / scale;
  const int64_t depth = std::llabs(int64_t(v[RP_DEPTH]));  // written after the fixed minus
  const int64_t inc = v[RP_INC_DEPTH];
  const double lx = v[RP_DISTANCE_X] / scale, ly = v[RP_DISTANCE_Y] / scale;
  // 8.
  const double xc = pocket_centre(x0, lx), yc = pocket_centre(y0, ly);
  line_sink sink{lines, max_lines, 0, false};
  // 1.
  put_line(sink, "%s", get_screen_text(SCR_RECTANGLE_TITLE));
  // 2.
  if (center_drill > 0) {
    const double drill_feed = tool_feed_rates[center_drill - 1] / scale;
    put_line(sink, "; (%s); T%ld M06;G00 G90 G98 G%ld X%2.4f Y%2.4f;", get_screen_text(SCR_SPOT_DRILL), center_drill,
             wrk, xc, yc);
    put_line(sink, "S%ld M03; G43 H%ld Z%2.4f M08;", tool_spindle_speeds[center_drill - 1], center_drill, r_plane);
    put_line(sink, "G83 G98 Z-%2.4f F%2.4f Q%2.4f X%2.4f Y%2.4f;", double(depth) / scale, drill_feed * 0.6666,
             double(inc) / scale, xc, yc);
    put_line(sink, "G00 G80 Z%2.4f M09;", r_plane);
    put_line(sink, "G28 G91 Z0 M05;");
    put_line(sink, "G00 G90 G%ld X0 Y0; M01;", wrk);
  }
  // 3.
  if (end_mill > 0) {
    show_message(get_message_text(MESSAGE_PLEASE_WAIT), -1);
    const double feed = tool_feed_rates[end_mill - 1] / scale;
    const double r = actual_diameter[end_mill - 1] / scale / 2.0;
    put_line(sink, "; (%s); T%ld M06;G00 G90 G%ld X%2.4f Y%2.4f;", get_screen_text(SCR_END_MILL), end_mill, wrk, xc,
             yc);
    put_line(sink, "S%ld M03; G43 H%ld Z%2.4f M08;", tool_spindle_speeds[end_mill - 1], end_mill, r_plane);
    put_rect_pocket_levels(sink, xc, yc, lx, ly, r, r_plane, feed, depth, inc, scale);
    put_line(sink, "G00 G90 G%ld X0 Y0; M09;", wrk);
    put_line(sink, metric_mode() ? "M05; G28 G91 Z0; M01;" : "M05; G28 G91 Z0;M01;");
  }
  return finish(sink);
}

// --- the circular pocket ---
// The values of the circular pocket in program units (single precision).
struct circ_values {
  float x0, y0, r_plane, pocket_radius, total_depth;
  float first_radius, stepover, pass_depth;
};

circ_values circ_pocket_values() {
  const int32_t* v = circ_pocket.values;
  const float s = unit_scale();
  const int32_t end_mill = v[CP_END_MILL];
  const float d = end_mill > 0 && tool_in_tables(end_mill) ? float(actual_diameter[end_mill - 1]) / s : 0.0f;
  const float r = d / 2.0f;
  circ_values c{};
  c.x0 = float(v[CP_X_START]) / s;
  c.y0 = float(v[CP_Y_START]) / s;
  c.r_plane = float(v[CP_R_PLANE]) / s;
  c.pocket_radius = float(v[CP_DIAMETER]) / s / 2.0f;
  // written after the fixed minus of "Z-" and "Z - ": the magnitude
  c.total_depth = std::fabs(float(v[CP_TOTAL_DEPTH]) / s);
  c.first_radius = r + r * 0.4f;
  c.stepover = d * 0.4f;
  c.pass_depth = v[CP_PASSES] >= 1 ? c.total_depth / float(v[CP_PASSES]) : 0.0f;
  if (c.pocket_radius <= c.first_radius) c.first_radius = r;
  return c;
}

int16_t check_circ_pocket() {
  const int32_t* v = circ_pocket.values;
  const int32_t end_mill = v[CP_END_MILL];
  // 1.-2.
  if (check_setting_40_and_diameter(end_mill) != 0) return -1;
  // 3.
  if (check_pocket_tools(v[CP_CENTER_DRILL], end_mill) != 0) return -1;
  // 4.
  draw_window_field_text(tab_window(), 44, 21, "", 80, 0);
  // 6.
  if (end_mill > 0 && actual_diameter[end_mill - 1] > v[CP_DIAMETER]) {
    show_joined_message(SCR_TOO_LARGE_1, "", SCR_TOO_LARGE_2);
    return -1;
  }
  // Mended: the per-pass depth divides by PASSES (0 divides by zero, a
  // negative count steps upwards); such a count is refused.
  if (v[CP_PASSES] < 1) {
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), -1);
    return -1;
  }
  return 0;
}

int16_t format_circ_pocket(char (*lines)[template_line_size], int16_t max_lines) {
  const int32_t* v = circ_pocket.values;
  const int32_t center_drill = v[CP_CENTER_DRILL], end_mill = v[CP_END_MILL], wrk = v[CP_WORK_OFFSET];
  const float s = unit_scale();
  // 5.
  const circ_values c = circ_pocket_values();
  line_sink sink{lines, max_lines, 0, false};
  // 1.
  put_line(sink, "%s", get_screen_text(SCR_CIRCULAR_TITLE));
  // 2.
  if (center_drill > 0) {
    const float drill_feed = float(tool_feed_rates[center_drill - 1]) / s;
    put_line(sink, "; (%s); T%ld M06;G00 G90 G%ld X%2.4f Y%2.4f;", get_screen_text(SCR_SPOT_DRILL), center_drill, wrk,
             c.x0, c.y0);
    put_line(sink, "S%ld M03; G43 H%ld Z%2.4f M08;", tool_spindle_speeds[center_drill - 1], center_drill, c.r_plane);
    put_line(sink, "G83 G98 Z-%2.4f F%2.4f Q%2.4f X%2.4f Y%2.4f;", c.total_depth, drill_feed * 0.6666f, c.pass_depth,
             c.x0, c.y0);
    put_line(sink, "G00 G80 Z%2.4f M09;", c.r_plane);
    put_line(sink, "G28 G91 Z0 M05;");
    put_line(sink, "G00 G90 G%ld X0 Y0; M01;", wrk);
  }
  // 3.
  if (end_mill > 0) {
    const float feed = float(tool_feed_rates[end_mill - 1]) / s;
    put_line(sink, "; (%s); T%ld M06;G00 G90 G%ld X%2.4f Y%2.4f;", get_screen_text(SCR_END_MILL), end_mill, wrk, c.x0,
             c.y0);
    put_line(sink, "S%ld M03; G43 H%ld Z%2.4f M08;", tool_spindle_speeds[end_mill - 1], end_mill, c.r_plane);
    put_line(sink, "G01 Z0.0 F%2.4f;", feed);
    put_line(sink, "N100 G13 G91 G01 Z - %2.4f I%2.4f K%2.4f Q%2.4f F%2.4f L%ld D%ld ;", c.pass_depth, c.first_radius,
             c.pocket_radius, c.stepover, feed, v[CP_PASSES], end_mill);
    put_line(sink, "G00 G90 Z%2.4f M09;", c.r_plane);
    put_line(sink, "G28 G91 Z0 M05;");
    put_line(sink, "G00 G90 G%ld X0 Y0; M01;", wrk);
  }
  return finish(sink);
}

}  // namespace

// --- pictures ---
void draw_rect_pocket_picture() {
  const int16_t kept = get_colour();
  clear_picture_area();
  set_colour(39);
  draw_frame(462, 62, 572, 132, 1);
  draw_line(462, 72, 567, 72);
  draw_line(567, 72, 567, 132);
  draw_line(567, 72, 572, 62);
  draw_plate();
  set_colour(kept);
}

namespace {

void draw_rect_pocket_highlight(conv_field_slot_rec* focused) {
  const int16_t kept = get_colour();
  draw_rect_pocket_picture();
  const int32_t* v = rect_pocket.values;
  set_colour(71);
  draw_part_zero_marker(sign_of(v[RP_X_START]), sign_of(v[RP_Y_START]), 442, 52, 592, 142, 1);
  switch (focused_index(rect_pocket, focused)) {
    case RP_DISTANCE_X:
      draw_line(462, 112, 572, 112);
      draw_line(462, 102, 462, 122);
      draw_line(572, 102, 572, 122);
      draw_line(462, 112, 465, 109);
      draw_line(462, 112, 465, 115);
      draw_line(569, 109, 572, 112);
      draw_line(569, 115, 572, 112);
      break;
    case RP_DISTANCE_Y:
      draw_line(492, 62, 492, 132);
      draw_line(482, 62, 502, 62);
      draw_line(482, 132, 502, 132);
      draw_line(489, 65, 492, 62);
      draw_line(492, 62, 495, 65);
      draw_line(489, 129, 492, 132);
      draw_line(492, 132, 495, 129);
      break;
    default: break;
  }
  set_colour(kept);
}

void draw_circ_pocket_picture() {
  const int16_t kept = get_colour();
  clear_picture_area();
  set_colour(39);
  draw_circle(517, 97, 35);
  draw_plate();
  set_colour(kept);
}

void draw_circ_pocket_highlight(conv_field_slot_rec* focused) {
  const int16_t kept = get_colour();
  draw_circ_pocket_picture();
  const int32_t* v = circ_pocket.values;
  set_colour(71);
  draw_part_zero_marker(sign_of(v[CP_X_START]), sign_of(v[CP_Y_START]), 442, 52, 592, 142, 0);
  if (focused_index(circ_pocket, focused) == CP_DIAMETER) {
    draw_line(482, 97, 551, 97);
    draw_line(482, 90, 482, 104);
    draw_line(551, 90, 551, 104);
    draw_line(482, 97, 485, 94);
    draw_line(482, 97, 485, 100);
    draw_line(548, 94, 551, 97);
    draw_line(548, 100, 551, 97);
  }
  set_colour(kept);
}

}  // namespace

template_screen_rec rect_pocket_template{rect_pocket.slots, rect_pocket_field_count, setup_rect_pocket_fields,
                                         draw_rect_pocket_highlight, check_rect_pocket, format_rect_pocket, 0, 0};
template_screen_rec circ_pocket_template{circ_pocket.slots, circ_pocket_field_count, setup_circ_pocket_fields,
                                         draw_circ_pocket_highlight, check_circ_pocket, format_circ_pocket, 0, 0};

int32_t* rect_pocket_values() { return rect_pocket.values; }
int32_t* circ_pocket_values() { return circ_pocket.values; }

void convert_rect_pocket_units() { convert_units(rect_pocket); }
void convert_circ_pocket_units() { convert_units(circ_pocket); }

void setup_rect_pocket_fields() { set_up(rect_pocket); }
void setup_circ_pocket_fields() { set_up(circ_pocket); }

void preview_pocket_milling_tab() {
  show_hint_window();
  if (on_page())
    show_cursor_keys_hint();
  else
    show_activate_tabs_hint();
  if (all_axes_zeroed())
    draw_tab_caption(get_screen_text(SCR_POCKET_MILLING));
  else
    show_not_zeroed_notice();
}
void preview_rect_pocket_tab() {
  template_preview_hint();
  draw_rect_pocket_picture();
}
void preview_circ_pocket_tab() {
  template_preview_hint();
  draw_circ_pocket_picture();
}

void run_rect_pocket_screen(int16_t first) { run_template_screen(&rect_pocket_template, first); }
void run_circ_pocket_screen(int16_t first) { run_template_screen(&circ_pocket_template, first); }

void reset_pocket_template_words() {
  start_values(rect_pocket);
  start_values(circ_pocket);
  circ_pocket.values[CP_PASSES] = 1;
  for (template_screen_rec* s : {&rect_pocket_template, &circ_pocket_template}) {
    s->run_pending = 0;
    s->start_tick = 0;
  }
}
