// The machining templates of the DRILL strip (BOLT CIRCLE, BOLT LINE,
// SINGLE HOLE) and the FACE tab: their field slots, the conversion of their
// lengths after a change of DIMENSIONING, their pictures with the focused
// field's highlight, and their generators, which the common template frame
// hands into the MDI program or the recorder program. MILL; CNC thread.
#include <array>
#include <cmath>
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/diagrams.h"
#include "conversational/field_slots.h"
#include "conversational/pictures.h"
#include "conversational/template_generators.h"
#include "conversational/template_kit_mill.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "emulator/hw_hooks.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "offsets/offset_tables.h"
#include "pages/manual_jog.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

namespace {

using namespace template_kit;

// Screen texts of these screens.
constexpr int16_t SCR_FACE_MILLING = 71;
constexpr int16_t SCR_CIRCLE_TITLE = 148, SCR_LINE_TITLE = 151, SCR_FACING_TITLE = 156, SCR_SINGLE_TITLE = 161;
constexpr int16_t SCR_CHANGE_SETTING_40 = 163;
// Three pieces of a single message: check_face joins them in this order, with a blank between
// them.
constexpr int16_t SCR_ZERO_DIAMETER_1 = 173, SCR_ZERO_DIAMETER_2 = 174, SCR_ZERO_DIAMETER_3 = 175;
// The names that check_peck puts in front of "must be greater than zero!", one for the spot
// drill's peck and one for the drill's.
constexpr int16_t SCR_CENTER_PECK = 24, SCR_DRILL_PECK = 27;
constexpr int16_t SCR_PASS = 184, SCR_SPOT_DRILL = 190, SCR_TAP = 191, SCR_DRILL = 192;

// --- the field tables ---
// Fields 1-8 (the center drill's depth and peck, the drill's tool, depth and
// peck, the tap's tool and depth, the work offset), which the bolt circle and
// the bolt line lay out and link alike.
constexpr field_def bolt_shared_rows[8] = {
    {23, 1, 7, 15, 8, UNIT_LENGTH, 241, true, 0, 2, 7, 4},
    {24, 1, 11, 15, 12, UNIT_LENGTH, 242, true, 1, 3, 5, 5},
    {25, 17, 3, 31, 4, UNIT_NUMBER, 243, false, 2, 4, 0, 6},
    {26, 17, 7, 31, 8, UNIT_LENGTH, 241, true, 3, 5, 1, 7},
    {27, 17, 11, 31, 12, UNIT_LENGTH, 244, true, 4, 6, 2, 2},
    {28, 33, 3, 47, 4, UNIT_NUMBER, 255, false, 5, 7, 3, 0},
    {29, 33, 7, 47, 8, UNIT_LENGTH, 246, true, 6, 8, 4, 1},
    {33, 1, 15, 15, 16, UNIT_NUMBER, 247, false, 7, 9, 14, 10},
};

// A bolt screen's table: its field 0, the shared fields 1-8, then its own.
template <size_t N>
constexpr std::array<field_def, N> bolt_defs(const field_def& first, const field_def (&own)[N - 9]) {
  // Row i of the result must describe field i, because the value slots and the links in the last
  // four numbers of each row use that index. The shared rows fill 1 to 8 and own[0] becomes field
  // 9. The last four numbers name the previous and next field and the neighbours to the left and
  // right.
  std::array<field_def, N> defs{};
  defs[0] = first;
  for (size_t i = 0; i < 8; ++i) defs[1 + i] = bolt_shared_rows[i];
  for (size_t i = 0; i < N - 9; ++i) defs[9 + i] = own[i];
  return defs;
}

// Field 0 is passed in separately because its previous link names the last field of the table: 15
// here, 14 on the bolt line. The shared row of field 8 links left to 14, so both tables must keep
// the field at column 33, row 15 at that index.
constexpr auto bolt_circle_defs = bolt_defs<bolt_circle_field_count>(
    {22, 1, 3, 15, 4, UNIT_NUMBER, 240, false, 15, 1, 6, 3},
    {{34, 1, 19, 15, 20, UNIT_LENGTH, 248, true, 8, 10, 15, 11},
     {35, 1, 23, 15, 24, UNIT_LENGTH, 249, true, 9, 11, 8, 12},
     {36, 17, 15, 31, 16, UNIT_LENGTH, 250, true, 10, 12, 9, 13},
     {37, 17, 19, 31, 20, UNIT_LENGTH, 251, true, 11, 13, 10, 14},
     {38, 17, 23, 31, 24, UNIT_ANGLE, 252, false, 12, 14, 11, 15},
     {39, 33, 15, 47, 16, UNIT_NUMBER, 253, false, 13, 15, 12, 8},
     {40, 33, 19, 47, 20, UNIT_NUMBER, 254, false, 14, 0, 13, 9}});
// BC_ANGLE is left out: put_drilling_lines divides it by 1000 in inch and in metric, so a change
// of units must not touch it. Tools, the work offset and the hole count are plain numbers and are
// missing for the same reason. The length of this list, 9, is repeated in the bolt_circle record
// and must change with it.
constexpr int16_t bolt_circle_conversion[] = {BC_CENTER_DEPTH, BC_CENTER_PECK, BC_DRILL_DEPTH, BC_DRILL_PECK,
                                              BC_TAP_DEPTH,    BC_X_CENTER,    BC_Y_CENTER,    BC_DIAMETER,
                                              BC_R_PLANE};

// One field fewer than the bolt circle, so the ring closes at 14: field 0 goes back to 14 and
// field 14 goes on to 0. Fields 9 to 11 have the same labels as there, which lets
// put_drilling_lines read both screens through the BC_ indexes.
constexpr auto bolt_line_defs = bolt_defs<bolt_line_field_count>(
    {22, 1, 3, 15, 4, UNIT_NUMBER, 240, false, 14, 1, 6, 3},
    {{34, 1, 19, 15, 20, UNIT_LENGTH, 248, true, 8, 10, 14, 11},
     {35, 1, 23, 15, 24, UNIT_LENGTH, 249, true, 9, 11, 8, 12},
     {36, 17, 15, 31, 16, UNIT_LENGTH, 250, true, 10, 12, 9, 13},
     {56, 17, 19, 31, 20, UNIT_LENGTH, 256, true, 11, 13, 10, 8},
     {58, 17, 23, 31, 24, UNIT_ANGLE, 252, false, 12, 14, 11, 14},
     {39, 33, 15, 47, 16, UNIT_NUMBER, 238, false, 13, 0, 13, 9}});
// The BC_ names index the fields laid out as on the bolt circle, the BL_ name one that only this
// screen has. The start angle is left out, as it has the same scale in both unit modes.
constexpr int16_t bolt_line_conversion[] = {BC_CENTER_DEPTH, BC_CENTER_PECK, BC_DRILL_DEPTH, BC_DRILL_PECK, BC_TAP_DEPTH,
                                            BC_X_CENTER,     BC_Y_CENTER,    BL_DISTANCE,    BC_R_PLANE};

// Fields 0 to 11 follow the order of the bolt tables, since the checks and the generator read this
// screen through BC_ indexes too. The lower half has two columns, so left and right lead to the
// same field there: 8 pairs with 10, and 9 with 11.
constexpr field_def single_hole_defs[single_hole_field_count] = {
    {22, 1, 3, 15, 4, UNIT_NUMBER, 240, false, 11, 1, 6, 3},
    {23, 1, 7, 15, 8, UNIT_LENGTH, 257, true, 0, 2, 7, 4},
    {24, 1, 11, 15, 12, UNIT_LENGTH, 242, true, 1, 3, 5, 5},
    {25, 17, 3, 31, 4, UNIT_NUMBER, 243, false, 2, 4, 0, 6},
    {26, 17, 7, 31, 8, UNIT_LENGTH, 258, true, 3, 5, 1, 7},
    {27, 17, 11, 31, 12, UNIT_LENGTH, 244, true, 4, 6, 2, 2},
    {28, 33, 3, 47, 4, UNIT_NUMBER, 255, false, 5, 7, 3, 0},
    {29, 33, 7, 47, 8, UNIT_LENGTH, 259, true, 6, 8, 4, 1},
    {33, 1, 15, 15, 16, UNIT_NUMBER, 247, false, 7, 9, 10, 10},
    {34, 1, 19, 15, 20, UNIT_LENGTH, 248, true, 8, 10, 11, 11},
    {35, 17, 15, 31, 16, UNIT_LENGTH, 249, true, 9, 11, 8, 8},
    {36, 17, 19, 31, 20, UNIT_LENGTH, 250, true, 10, 0, 9, 9},
};
// Eight entries, the count given in the single_hole record; there is no diameter or distance to
// convert here.
constexpr int16_t single_hole_conversion[] = {BC_CENTER_DEPTH, BC_CENTER_PECK, BC_DRILL_DEPTH, BC_DRILL_PECK,
                                              BC_TAP_DEPTH,    BC_X_CENTER,    SH_Y_CENTER,    SH_R_PLANE};

// Left and right pair fields 1 with 4, 2 with 5 and 3 with 6. Field 0 names itself in both
// directions, so a sideways move from it stays on it.
constexpr field_def face_defs[face_field_count] = {
    {32, 1, 3, 17, 4, UNIT_NUMBER, 228, false, 6, 1, 0, 0},
    {33, 1, 7, 17, 8, UNIT_NUMBER, 247, false, 0, 2, 4, 4},
    {47, 1, 11, 17, 12, UNIT_LENGTH, 229, true, 1, 3, 5, 5},
    {48, 1, 15, 17, 16, UNIT_LENGTH, 230, true, 2, 4, 6, 6},
    {36, 19, 3, 35, 4, UNIT_LENGTH, 250, true, 3, 5, 1, 1},
    {49, 19, 7, 35, 8, UNIT_LENGTH, 232, true, 4, 6, 2, 2},
    {50, 19, 11, 35, 12, UNIT_LENGTH, 233, true, 5, 0, 3, 3},
};
constexpr int16_t face_conversion[] = {FC_X_DIMENSION, FC_Y_DIMENSION, FC_R_PLANE, FC_DEPTH, FC_CLEARANCE};

// In these four records the number after the conversion list is its length, so a field added to a
// list needs that count raised as well.
template_data bolt_circle{bolt_circle_defs.data(), bolt_circle_field_count, bolt_circle_field_count, BC_R_PLANE,
                          BC_WORK_OFFSET, {4, 28, 400, 195}, bolt_circle_conversion, 9, {}, {}, {}, -1, 0};
template_data bolt_line{bolt_line_defs.data(), bolt_line_field_count, bolt_line_field_count, BC_R_PLANE,
                        BC_WORK_OFFSET, {4, 28, 400, 195}, bolt_line_conversion, 9, {}, {}, {}, -1, 0};
template_data single_hole{single_hole_defs, single_hole_field_count, single_hole_field_count, SH_R_PLANE,
                          BC_WORK_OFFSET, {4, 28, 400, 195}, single_hole_conversion, 8, {}, {}, {}, -1, 0};
// The face record gives its slot count separately from its field count; face_template below must
// be given the same face_slot_count.
template_data face{face_defs, face_field_count, face_slot_count, FC_R_PLANE, FC_WORK_OFFSET, {4, 30, 147, 70},
                   face_conversion, 5, {}, {}, {}, -1, 0};

// --- the drilling generators ---
enum class drill_pattern : int16_t { circle, line, single };

// What one drilling tool needs for its lines, already divided by the unit scale. The tool number
// counts from 1, while the offset tables are indexed from 0, hence the "tool - 1" wherever a table
// is read.
struct drill_tool_lines {
  int32_t tool;
  float depth;  // written after a fixed minus: its magnitude
  float feed;
  float peck;
};

// A peck of 0 or less writes a G83 Q word the canned cycle refuses.
int16_t check_peck(int32_t tool, int32_t peck, int16_t label) {
  // A tool of 0 or less is not used, so its peck is not looked at. The peck is tested as the
  // stored whole number, so the smallest positive entry passes.
  if (tool <= 0 || peck > 0) return 0;
  char text[conv_message_text_size + 1];
  format_string(text, "%s must be greater than zero!", get_screen_text(label));
  show_conv_message(text, 0);
  return -1;
}

// The tool checks of the three drilling templates, in the order spot drill,
// drill, tap; the first wrong type stops them with its message. Then what
// the lines would write and the machine would refuse: a tool without speed,
// feed or thread, a peck of 0.
int16_t check_drilling_tools(const int32_t* v) {
  update_manual_jog_limits();
  // All types are checked before any cutting data: a tap of the wrong type is reported even when
  // the spot drill also lacks a feed. The BC_ indexes serve all three screens, which holds only
  // while their tables agree on these fields.
  if (v[BC_CENTER_DRILL] > 0 && check_tool_type(v[BC_CENTER_DRILL], TOOL_CHECK_CENTER_DRILLING) != 0) return -1;
  if (v[BC_DRILL_TOOL] > 0 && check_tool_type(v[BC_DRILL_TOOL], TOOL_CHECK_DRILLING) != 0) return -1;
  if (v[BC_TAP_TOOL] > 0 && check_tool_type(v[BC_TAP_TOOL], TOOL_CHECK_TAPPING) != 0) return -1;
  if (v[BC_CENTER_DRILL] > 0 && check_tool_cutting_data(v[BC_CENTER_DRILL], TOOL_CHECK_CENTER_DRILLING) != 0) return -1;
  if (check_peck(v[BC_CENTER_DRILL], v[BC_CENTER_PECK], SCR_CENTER_PECK) != 0) return -1;
  if (v[BC_DRILL_TOOL] > 0 && check_tool_cutting_data(v[BC_DRILL_TOOL], TOOL_CHECK_DRILLING) != 0) return -1;
  if (check_peck(v[BC_DRILL_TOOL], v[BC_DRILL_PECK], SCR_DRILL_PECK) != 0) return -1;
  if (v[BC_TAP_TOOL] > 0 && check_tool_cutting_data(v[BC_TAP_TOOL], TOOL_CHECK_TAPPING) != 0) return -1;
  // Reached with no tool entered as well, since each check skips a tool of 0 or less; the
  // generator then writes the title line alone.
  return 0;
}

// Spot drill and drill: depth plus the point length, feed x 0.6666 of the
// tool's feed. Only called for a tool that passed check_tool_type (1..200).
drill_tool_lines drilling_values(int32_t tool, int32_t depth, int32_t peck) {
  const float s = unit_scale();
  drill_tool_lines t{tool, 0, 0, 0};
  // The typed depth is that of the full diameter, so the point is added to it: a depth of 0.5 with
  // a point length of 0.06 gives 0.56 and is written as Z-0.5600. The point length is looked up by
  // table index, not by tool number.
  t.depth = float(depth) / s + compute_drill_point_length(tool - 1);
  t.feed = float(tool_feed_rates[tool - 1]) / s;
  t.peck = float(peck) / s;
  return t;
}

// Writes the title, then one block each for the spot drill, the drill and the tap, in machining
// order, skipping tools that are not set. The pattern changes only the title, the L word of the
// canned cycle and the pattern line after it. It reads the tool tables without testing the
// numbers, so check_drilling_tools must have passed first.
void put_drilling_lines(line_sink& sink, drill_pattern pattern, const int32_t* v) {
  const float s = unit_scale();
  const int32_t wrk = v[BC_WORK_OFFSET];
  const float x = float(v[BC_X_CENTER]) / s;
  const float y = float(v[BC_Y_CENTER]) / s;
  const float r = float(v[BC_R_PLANE]) / s;
  float i_word = 0, j_word = 0;
  int32_t l_cycle = 0, holes = 0;
  switch (pattern) {
    case drill_pattern::circle:
      // G70 takes the radius in I, so the diameter is halved: with a scale of 10000, a stored
      // 20000 becomes I1.0000.
      i_word = float(v[BC_DIAMETER]) / s / 2.0f;
      // Angles are thousandths of a degree in both unit modes, so unit_scale() is not used here:
      // 45000 gives J45.0000.
      j_word = float(v[BC_ANGLE]) / 1000.0f;
      // The centre hole field goes straight into the cycle's L word. With L0 the cycle is only set
      // up at the centre and the G70 line drills the holes; with L1 the centre is drilled too.
      l_cycle = v[BC_CENTER_HOLE];
      holes = v[BC_HOLES];
      put_line(sink, "%s", get_screen_text(SCR_CIRCLE_TITLE));
      break;
    case drill_pattern::line:
      // The L word of the cycle stays 0 for a line: the cycle is set up at the start point, and
      // the G72 line drills all the holes, the first one included.
      i_word = float(v[BL_DISTANCE]) / s;
      j_word = float(v[BL_START_ANGLE]) / 1000.0f;
      holes = v[BL_HOLES];
      put_line(sink, "%s", get_screen_text(SCR_LINE_TITLE));
      break;
    case drill_pattern::single:
      // No pattern line follows a single hole, so the cycle itself has to drill once; L0 would
      // leave the part without a hole.
      l_cycle = 1;
      put_line(sink, "%s", get_screen_text(SCR_SINGLE_TITLE));
      break;
  }
  // A single hole also gets the G72 format here, but put_tail is called with false for it and the
  // format stays unused.
  const char* pattern_format = pattern == drill_pattern::circle ? "G70 I%2.4f J%2.4f L%ld;" : "G72 I%2.4f J%2.4f L%ld;";
  // Every tool's cycle ends alike: the pattern line (none for a single
  // hole), the cycle cancelled, the spindle to Z home, the part zero.
  auto put_tail = [&](bool with_pattern) {
    // Must come directly after the canned cycle, while that is still active, and before the G80
    // that cancels it: the pattern line repeats the active cycle at each hole.
    if (with_pattern) put_line(sink, pattern_format, i_word, j_word, holes);
    put_line(sink, "G00 G80 Z%2.4f M09;", r);
    // G91 is needed for the home move and stays in force afterwards, so the next line has to set
    // G90 again before it moves to X0 Y0.
    put_line(sink, "M05; G28 G91 Z0;");
    put_line(sink, "G00 G90 G%ld X0 Y0; M01;", wrk);
  };
  // spot drill and drill
  const struct {
    int16_t tool, depth, peck, title;
  } drills[2] = {{BC_CENTER_DRILL, BC_CENTER_DEPTH, BC_CENTER_PECK, SCR_SPOT_DRILL},
                 {BC_DRILL_TOOL, BC_DRILL_DEPTH, BC_DRILL_PECK, SCR_DRILL}};
  // The spot drill comes first so that its holes guide the drill. Both tools share one set of
  // lines and differ only in the fields they read and in the title.
  for (const auto& d : drills) {
    if (v[d.tool] <= 0) continue;
    const drill_tool_lines t = drilling_values(v[d.tool], v[d.depth], v[d.peck]);
    put_line(sink, "; (%s); T%ld M06;G00 G90 G%ld X%2.4f Y%2.4f;", get_screen_text(d.title), t.tool, wrk, x, y);
    // The length offset has the same number as the tool, so H repeats T.
    put_line(sink, "S%ld M03; G43 H%ld Z%2.4f M08;", tool_spindle_speeds[t.tool - 1], t.tool, r);
    // The feed is cut to two thirds of the tool's table value: 12.0 is written as F7.9992. The Q
    // word is the peck, which check_peck has already required to be above zero.
    put_line(sink, "G83 G98 Z-%2.4f F%2.4f Q%2.4f L%ld;", std::fabs(t.depth), t.feed * 0.6666f, t.peck, l_cycle);
    put_tail(pattern != drill_pattern::single);
  }
  // tap: feed from spindle speed and thread
  const int32_t tap = v[BC_TAP_TOOL];
  if (tap > 0) {
    const int32_t rpm = tool_spindle_speeds[tap - 1];
    // Unlike the drills, the tap gets no point length added; the typed depth is written as it
    // stands.
    const float depth = float(v[BC_TAP_DEPTH]) / s;
    // Despite its name this is the pitch in millimetres only in metric mode; in inch mode it holds
    // threads per inch.
    const float pitch = float(tool_code8_values[tap - 1]) / s;
    // The tap has to advance one pitch per turn. Metric: 500 rpm with a pitch of 1.25 gives F625.
    // Inch: 500 rpm with 20 threads per inch gives F25. The inch division counts on the earlier
    // check having refused a tap without a thread value.
    const float feed = metric_mode() ? float(rpm) * pitch : float(rpm) / pitch;
    put_line(sink, "; (%s); T%ld M06;G00 G90 G%ld X%2.4f Y%2.4f;", get_screen_text(SCR_TAP), tap, wrk, x, y);
    // No M03 here, unlike the drill lines: the tapping cycle G84 runs the spindle itself.
    put_line(sink, "S%ld; G43 H%ld Z%2.4f M08;", rpm, tap, r);
    put_line(sink, "G84 G98 Z-%2.4f R%2.4f F%2.4f L%ld;", std::fabs(depth), r, feed, l_cycle);
    put_tail(pattern != drill_pattern::single);
  }
}

// These wrappers bind the common check to the values of one screen, so that it fits the template
// record, whose functions take no values.
int16_t check_bolt_circle() { return check_drilling_tools(bolt_circle.values); }
int16_t check_bolt_line() { return check_drilling_tools(bolt_line.values); }
int16_t check_single_hole() { return check_drilling_tools(single_hole.values); }

// Writes into the caller's line buffers through a sink that starts empty, and hands back what
// finish makes of it. Each screen has such a function, as the record needs one per template; they
// differ in pattern and values only.
int16_t format_bolt_circle(char (*lines)[template_line_size], int16_t max_lines) {
  line_sink sink{lines, max_lines, 0, false};
  put_drilling_lines(sink, drill_pattern::circle, bolt_circle.values);
  return finish(sink);
}
int16_t format_bolt_line(char (*lines)[template_line_size], int16_t max_lines) {
  line_sink sink{lines, max_lines, 0, false};
  put_drilling_lines(sink, drill_pattern::line, bolt_line.values);
  return finish(sink);
}
int16_t format_single_hole(char (*lines)[template_line_size], int16_t max_lines) {
  line_sink sink{lines, max_lines, 0, false};
  put_drilling_lines(sink, drill_pattern::single, single_hole.values);
  return finish(sink);
}

// --- the face milling generator ---
int16_t check_face() {
  const int32_t* v = face.values;
  const int32_t t = v[FC_END_MILL];
  // 1. no tool: nothing written, no message
  if (t <= 0) return -1;
  // 2.
  if (check_tool_type(t, TOOL_CHECK_MILLING) != 0) return -1;
  // A refusal here also protects the generator, which reads the feed and speed tables for this
  // tool.
  if (check_tool_cutting_data(t, TOOL_CHECK_MILLING) != 0) return -1;
  // 3. the pass plan needs diameters
  if (get_setting(SETTING_TOOL_OFFSET_MEASURE) == 0) {
    show_conv_message(get_screen_text(SCR_CHANGE_SETTING_40), 0);
    return -1;
  }
  // 4.
  update_manual_jog_limits();
  // 6.
  if (actual_diameter[t - 1] <= 0) {
    // Starts out empty because the pieces are appended to what it already holds.
    char text[conv_message_text_size + 1] = {};
    append_text_if_fits(text, sizeof text, get_screen_text(SCR_ZERO_DIAMETER_1));
    append_text_if_fits(text, sizeof text, " ");
    append_text_if_fits(text, sizeof text, get_screen_text(SCR_ZERO_DIAMETER_2));
    append_text_if_fits(text, sizeof text, " ");
    append_text_if_fits(text, sizeof text, get_screen_text(SCR_ZERO_DIAMETER_3));
    show_conv_message(text, 0);
    return -1;
  }
  return 0;
}

int16_t format_face(char (*lines)[template_line_size], int16_t max_lines) {
  // Relies on check_face having passed: the end mill must be at least 1 for the table lookups, and
  // its diameter above zero for the division below.
  const int32_t* v = face.values;
  const int32_t t = v[FC_END_MILL];
  const int32_t wrk = v[FC_WORK_OFFSET];
  // 5.
  const float s = unit_scale();
  const float feed = float(tool_feed_rates[t - 1]) / s;
  const float dia = float(actual_diameter[t - 1]) / s;
  const float x = float(v[FC_X_DIMENSION]) / s;
  const float y = float(v[FC_Y_DIMENSION]) / s;
  const float r = float(v[FC_R_PLANE]) / s;
  const float depth = float(v[FC_DEPTH]) / s;
  const float clearance = float(v[FC_CLEARANCE]) / s;
  // Distance from the plate's edge to the cutter's centre at both ends of a pass: the radius plus
  // the clearance. A 3.0 cutter with a clearance of 0.1 starts and ends 1.6 outside the plate.
  const float offset = dia / 2.0f + clearance;
  // 7. n + 1 passes, n the smallest whole number of at least 1 with Y / dia <= n
  const float ratio = y / dia;
  // With Y 5.0 and a 2.0 cutter the ratio is 2.5, so n is 3 and 4 passes are cut. With Y equal to
  // the diameter n is 1, which gives two passes.
  float n = std::ceil(ratio);
  // Written as a negated comparison so that a NaN ends up as 1 too, besides a Y of zero or less.
  if (!(n >= 1.0f)) n = 1.0f;
  // Two lines a pass and six more: a plan the line buffers cannot hold is
  // refused rather than written short.
  if (n + 1.0f > float((max_lines - 6) / 2)) return -1;
  const int32_t passes = int32_t(n) + 1;
  // One pass more than n makes the step smaller than the cutter, so neighbouring passes overlap. Y
  // 5.0 in 4 passes gives a step of 1.25 and a half step of 0.625, with centre lines at Y-4.375,
  // -3.125, -1.875 and -0.625.
  const float step = y / float(passes);
  const float half = step / 2.0f;
  // 9.
  line_sink sink{lines, max_lines, 0, false};
  put_line(sink, "%s", get_screen_text(SCR_FACING_TITLE));
  // The part zero is the plate's corner with the plate towards X+ and Y-. The cutter starts beyond
  // the X+ edge, half a step inside the edge furthest from zero in Y.
  put_line(sink, "; T%ld M06;G00 G90 G%ld X%2.4f Y%2.4f;", t, wrk, x + offset, -(y - half));
  put_line(sink, "S%ld M03; G43 H%ld Z%2.4f M08;", tool_spindle_speeds[t - 1], t, r);
  for (int32_t p = 1; p <= passes; ++p) {
    // G90 leads because the line after each pass leaves the control in G91. Z can go down in
    // rapid, as the cutter stands outside the plate; the cut runs towards X- and ends in a retract
    // to the R plane.
    put_line(sink, "; (%s %d); G90; G00 Z%2.4f; G01 X%2.4f F%2.4f; G00 Z%2.4f;", get_screen_text(SCR_PASS), p, -depth,
             -offset, feed, r);
    // The return in X is absolute and happens at the R plane; only the Y step is incremental. All
    // passes are therefore cut in the same direction.
    put_line(sink, "G00 G%ld X%2.4f; G91; G00 Y%2.4f;", wrk, x + offset, step);
  }
  put_line(sink, "; M09; M05; G28 G91 Z0;");
  // Restores G90, which the home move on the line before has replaced by G91.
  put_line(sink, "G00 G90 G%ld X0 Y0; M01;", wrk);
  return finish(sink);
}

void caption_at(int16_t x, int16_t y, const char* text) { draw_window_field_text(tab_window(), x, y, text, 12, 0); }

// The part zero of a drilling template in the highlight colour, on the side
// its X and Y centre give.
void draw_hole_zero_marker(const template_data& d) {
  // The colour is deliberately not put back: the highlight functions draw their dimension lines in
  // it and restore the earlier colour themselves at the end.
  set_colour(71);
  draw_part_zero_marker(sign_of(d.values[BC_X_CENTER]), sign_of(d.values[BC_Y_CENTER]), 442, 52, 592, 142, 0);
}

// Eight fixed holes about the centre (517, 97): four at 35 pixels along the axes and four at 25 by
// 25, which is about 35 on the diagonal. The number of holes entered does not change the picture.
void draw_bolt_circle_picture() {
  const int16_t kept = get_colour();
  clear_picture_area();
  set_colour(39);
  static constexpr int16_t holes[8][2] = {{517, 62}, {517, 132}, {482, 97}, {552, 97},
                                          {492, 72}, {542, 72},  {492, 122}, {542, 122}};
  for (const auto& h : holes) draw_circle(h[0], h[1], 8);
  draw_plate();
  set_colour(kept);
}

// Redraws the whole picture first, which wipes the dimension of the field that had the focus
// before, then adds the marker and the dimension of the current one.
void draw_bolt_circle_highlight(conv_field_slot_rec* focused) {
  const int16_t kept = get_colour();
  draw_bolt_circle_picture();
  const int32_t* v = bolt_circle.values;
  draw_hole_zero_marker(bolt_circle);
  switch (focused_index(bolt_circle, focused)) {
    case BC_DIAMETER:
      draw_line(482, 97, 552, 97);
      draw_line(482, 92, 482, 102);
      draw_line(552, 92, 552, 102);
      draw_line(482, 97, 485, 94);
      draw_line(482, 97, 485, 100);
      draw_line(552, 97, 549, 94);
      draw_line(552, 97, 549, 100);
      caption_at(565, 60, "");
      break;
    case BC_ANGLE:
      draw_line(517, 97, 552, 97);
      draw_line(552, 92, 552, 102);
      // From the centre to the diagonal hole at (542, 72), 25 pixels across and 25 up, so the arm
      // stands at 45 degrees above the base line; the two short lines form its arrowhead.
      draw_line(517, 97, 542, 72);
      draw_line(537, 72, 542, 72);
      draw_line(542, 72, 542, 77);
      caption_at(565, 60, "0");
      break;
    case BC_HOLES: caption_at(565, 60, ""); break;
    default: break;
  }
  // The centre hole is drawn here and not in the basic picture, so the tab preview shows it never.
  // Any value other than 0 counts as set.
  if (v[BC_CENTER_HOLE] != 0) {
    set_colour(39);
    draw_circle(517, 97, 8);
  }
  set_colour(kept);
}

// The single hole is the first hole of the line; the other two follow at steps of 25 pixels right
// and 15 up.
void draw_line_or_hole_picture(bool line) {
  const int16_t kept = get_colour();
  clear_picture_area();
  draw_plate();
  set_colour(39);
  draw_circle(517, 97, 8);
  if (line) {
    draw_circle(542, 82, 8);
    draw_circle(567, 67, 8);
  }
  set_colour(kept);
}

void draw_bolt_line_highlight(conv_field_slot_rec* focused) {
  const int16_t kept = get_colour();
  draw_line_or_hole_picture(true);
  draw_hole_zero_marker(bolt_line);
  switch (focused_index(bolt_line, focused)) {
    case BL_DISTANCE:
      // The distance is measured between the second and third hole, with a tick across the line
      // and an arrowhead at both ends.
      draw_line(542, 82, 567, 67);
      draw_line(564, 62, 570, 72);
      draw_line(563, 66, 567, 67);
      draw_line(567, 67, 566, 71);
      draw_line(539, 77, 545, 87);
      draw_line(543, 78, 542, 82);
      draw_line(542, 82, 546, 83);
      caption_at(565, 55, "");
      break;
    case BL_START_ANGLE:
      // The angle lies between a level base line from the first hole and the line through all
      // three holes.
      draw_line(517, 97, 567, 97);
      draw_line(567, 92, 567, 102);
      draw_line(517, 97, 567, 67);
      draw_line(563, 66, 567, 67);
      draw_line(567, 67, 566, 71);
      caption_at(565, 55, "0");
      break;
    case BL_HOLES: caption_at(565, 55, ""); break;
    default: break;
  }
  set_colour(kept);
}

// The focused field is ignored because this screen has no dimensions to show. The redraw still
// matters, as the part zero marker follows the signs of X and Y.
void draw_single_hole_highlight(conv_field_slot_rec*) {
  const int16_t kept = get_colour();
  draw_line_or_hole_picture(false);
  draw_hole_zero_marker(single_hole);
  set_colour(kept);
}

// Always three cutter paths, whatever the pass plan. The slanted lines, 10 pixels left and 10 down
// from the plate's corners, give it thickness.
void draw_face_picture() {
  const int16_t kept = get_colour();
  clear_picture_area();
  set_colour(39);
  for (int16_t y : {74, 102, 130}) draw_circle(590, y, 20);
  set_colour(55);
  for (int16_t y : {74, 102, 130}) draw_line(417, y, 590, y);
  set_colour(7);
  draw_frame(432, 62, 542, 142, 1);
  draw_line(422, 72, 432, 62);
  draw_line(422, 72, 422, 152);
  draw_line(422, 152, 432, 142);
  draw_line(422, 152, 532, 152);
  draw_line(532, 152, 542, 142);
  set_colour(kept);
}

void draw_face_highlight(conv_field_slot_rec* focused) {
  const int16_t kept = get_colour();
  draw_face_picture();
  set_colour(71);
  // The zero sits at the upper left corner of the plate, in line with format_face, which writes X
  // positive across the plate and Y negative.
  draw_zero_symbol(427, 57);
  switch (focused_index(face, focused)) {
    case FC_X_DIMENSION:
      draw_line(432, 116, 542, 116);
      draw_line(432, 106, 432, 126);
      draw_line(542, 106, 542, 126);
      draw_line(432, 116, 435, 113);
      draw_line(432, 116, 435, 119);
      draw_line(539, 113, 542, 116);
      draw_line(539, 119, 542, 116);
      break;
    case FC_Y_DIMENSION:
      draw_line(462, 62, 462, 142);
      draw_line(452, 62, 472, 62);
      draw_line(452, 142, 472, 142);
      draw_line(459, 65, 462, 62);
      draw_line(465, 65, 462, 62);
      draw_line(459, 139, 462, 142);
      draw_line(465, 139, 462, 142);
      break;
    case FC_CLEARANCE:
      // Spans the gap from the plate's edge at 542 to the rim of the cutter at 590 - 20 = 570: the
      // clearance counts from the rim, not from the centre.
      draw_line(542, 130, 570, 130);
      draw_line(542, 120, 542, 140);
      draw_line(570, 120, 570, 140);
      draw_line(545, 127, 542, 130);
      draw_line(545, 133, 542, 130);
      draw_line(567, 127, 570, 130);
      draw_line(567, 133, 570, 130);
      break;
    default: break;
  }
  set_colour(kept);
}

}  // namespace

// These records connect each screen to its setup, highlight, check and format functions. A format
// function depends on its check having returned 0. The two closing zeros are the run state that
// reset_template_generator_words clears.
template_screen_rec bolt_circle_template{bolt_circle.slots, bolt_circle_field_count, setup_bolt_circle_fields,
                                         draw_bolt_circle_highlight, check_bolt_circle, format_bolt_circle, 0, 0};
template_screen_rec bolt_line_template{bolt_line.slots, bolt_line_field_count, setup_bolt_line_fields,
                                       draw_bolt_line_highlight, check_bolt_line, format_bolt_line, 0, 0};
template_screen_rec single_hole_template{single_hole.slots, single_hole_field_count, setup_single_hole_fields,
                                         draw_single_hole_highlight, check_single_hole, format_single_hole, 0, 0};
template_screen_rec face_template{face.slots, face_slot_count, setup_face_fields, draw_face_highlight, check_face,
                                  format_face, 0, 0};

// Hands out the live array, not a copy: what a caller writes there is what the checks and the
// generator read next.
int32_t* bolt_circle_values() { return bolt_circle.values; }
int32_t* bolt_line_values() { return bolt_line.values; }
int32_t* single_hole_values() { return single_hole.values; }
int32_t* face_values() { return face.values; }

void convert_bolt_circle_units() { convert_units(bolt_circle); }
void convert_bolt_line_units() { convert_units(bolt_line); }
void convert_single_hole_units() { convert_units(single_hole); }
void convert_face_units() { convert_units(face); }

void setup_bolt_circle_fields() { set_up(bolt_circle); }
void setup_bolt_line_fields() { set_up(bolt_line); }
void setup_single_hole_fields() { set_up(single_hole); }
void setup_face_fields() { set_up(face); }

// The preview draws the plain picture, without the part zero marker or any dimension.
void preview_bolt_circle_tab() {
  template_preview_hint();
  draw_bolt_circle_picture();
}
void preview_bolt_line_tab() {
  template_preview_hint();
  draw_line_or_hole_picture(true);
}
void preview_single_hole_tab() {
  template_preview_hint();
  draw_line_or_hole_picture(false);
}
void preview_face_tab() { show_caption_preview(get_screen_text(SCR_FACE_MILLING)); }

void run_bolt_circle_screen(int16_t first) { run_template_screen(&bolt_circle_template, first); }
void run_bolt_line_screen(int16_t first) { run_template_screen(&bolt_line_template, first); }
void run_single_hole_screen(int16_t first) { run_template_screen(&single_hole_template, first); }
void run_face_screen(int16_t first) { run_template_screen(&face_template, first); }

// Clears the run state along with the values, so that no template is left with a pending run from
// before the reset.
void reset_template_generator_words() {
  for (template_data* d : {&bolt_circle, &bolt_line, &single_hole, &face}) start_values(*d);
  for (template_screen_rec* s : {&bolt_circle_template, &bolt_line_template, &single_hole_template, &face_template}) {
    s->run_pending = 0;
    s->start_tick = 0;
  }
}
