// The OD CHAMFER and ID CHAMFER screens of the CHAMFER & RADIUS strip: a
// chamfer at the outside corner of a bar or at the mouth of a bore, given by
// its Z length and its angle from the Z axis, cut as a G71 stock removal
// whose profile is the chamfer line lengthened by the tool nose radius.
// Eleven fields in three columns; both screens share their layout and
// steps but keep separate values. Also the steps all four corner screens
// (chamfers and radii) share. LATHE; CNC thread, inside the display task's
// pass of page 32.
#include <cmath>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_chamfer_radius.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

namespace {

// Language texts of the fields.
constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_OUTSIDE_DIA = 2069, LT_OUTSIDE_DIA_HELP = 2274,
                  LT_INSIDE_DIA = 2081, LT_INSIDE_DIA_HELP = 2084, LT_CHAMFER = 2107, LT_ANGLE = 2108,
                  LT_DEPTH_OF_CUT = 2072, LT_FEED_PER_REV = 2063, LT_FEED_PER_REV_HELP = 2064,
                  LT_MM_PER_REV = 2065, LT_MM_PER_REV_HELP = 2066, LT_MAX_RPM = 2264, LT_MAX_RPM_HELP = 2268,
                  LT_SFM = 2265, LT_SFM_HELP = 2269, LT_TOOL_NOSE = 2094;
// Help texts the two screens have each under their own number.
struct chamfer_texts {
  // Only the texts that differ between OD and ID or between inch and metric are held here;
  // chamfer_fields_for() takes the others straight from the LT_ constants.
  int16_t diameter, diameter_help, chamfer_help, angle_help, depth_help, nose_help, feed, feed_help;
};
constexpr chamfer_texts od_inch{LT_OUTSIDE_DIA, LT_OUTSIDE_DIA_HELP, 2111, 2112, 2113, 2115, LT_FEED_PER_REV,
                                LT_FEED_PER_REV_HELP};
constexpr chamfer_texts od_metric{LT_OUTSIDE_DIA, LT_OUTSIDE_DIA_HELP, 2111, 2112, 2113, 2115, LT_MM_PER_REV,
                                  LT_MM_PER_REV_HELP};
constexpr chamfer_texts id_inch{LT_INSIDE_DIA, LT_INSIDE_DIA_HELP, 2118, 2119, 2120, 2122, LT_FEED_PER_REV,
                                LT_FEED_PER_REV_HELP};
constexpr chamfer_texts id_metric{LT_INSIDE_DIA, LT_INSIDE_DIA_HELP, 2118, 2119, 2120, 2122, LT_MM_PER_REV,
                                  LT_MM_PER_REV_HELP};

// Slots, column by column; the third column has three.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_DIAMETER = 3, SLOT_CHAMFER = 4,
                  SLOT_ANGLE = 5, SLOT_DEPTH = 6, SLOT_FEED = 7, SLOT_MAX_RPM = 8, SLOT_NOSE = 9, SLOT_SFM = 10;
// Indexes into the error arrays and chamfer_messages. The first two equal the slot numbers of
// their fields, while 11 lies past the last slot because the tool-offset check belongs to no
// single field. ERR_NONE is also the length of the message table.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TOOL_OFFSETS = 11, ERR_NONE = 12;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_MARK = 71, COLOUR_ANGLE_ARC = 55;

// Wraps the array in a struct because a function cannot return a bare array, and
// chamfer_fields_for() has to return the whole table at compile time.
struct chamfer_field_table {
  cycle_field_def f[chamfer_slot_count];
};

// Fixes the grid arguments the chamfer fields have in common, so that a table row gives only its
// slot, texts and length flag.
constexpr cycle_field_def chamfer_field(int16_t slot, int16_t label, int16_t help, int16_t length) {
  return corner_grid_field(slot, chamfer_slot_count, 3, label, help, length);
}

// The rows stand in SLOT_ order, the same order as CHAMFER_VALUE_SLOTS, so that one index finds
// the field, its widget and its value. The last argument is 1 for exactly the six values listed in
// the lengths arrays; a new length needs both.
constexpr chamfer_field_table chamfer_fields_for(chamfer_texts t) {
  return {{chamfer_field(SLOT_TOOL, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           chamfer_field(SLOT_WORK_OFFSET, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           chamfer_field(SLOT_Z_START, LT_Z_START, LT_Z_START_HELP, 1),
           chamfer_field(SLOT_DIAMETER, t.diameter, t.diameter_help, 1),
           chamfer_field(SLOT_CHAMFER, LT_CHAMFER, t.chamfer_help, 1),
           chamfer_field(SLOT_ANGLE, LT_ANGLE, t.angle_help, 0),  // its unit kind is set apart
           chamfer_field(SLOT_DEPTH, LT_DEPTH_OF_CUT, t.depth_help, 1),
           chamfer_field(SLOT_FEED, t.feed, t.feed_help, 1),
           chamfer_field(SLOT_MAX_RPM, LT_MAX_RPM, LT_MAX_RPM_HELP, 0),
           chamfer_field(SLOT_NOSE, LT_TOOL_NOSE, t.nose_help, 1),
           chamfer_field(SLOT_SFM, LT_SFM, LT_SFM_HELP, 0)}};
}

// The screen records below point at the inch tables; set_up_corner() puts the metric ones in their
// place when metric is selected. Within a pair only the feed texts differ.
constexpr chamfer_field_table od_fields_inch = chamfer_fields_for(od_inch),
                              od_fields_metric = chamfer_fields_for(od_metric),
                              id_fields_inch = chamfer_fields_for(id_inch),
                              id_fields_metric = chamfer_fields_for(id_metric);

// Indexes 2 to 10 have no text because check_corner() sets only the entries for tool, work offset
// and tool offsets, and leaves the others at 0.
constexpr int16_t chamfer_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                LT_CHECK_TOOL_OFFSETS};

// The metric sets are the inch sets times 2.54, rounded: 500 gives 1270, 60 gives 152 and 315
// gives 800. OD and ID differ only in the first number. The two sets are written out separately
// because set_up_corner() stores them after the unit conversion, not before it.
constexpr corner_defaults od_defaults_inch{500, 60, 315}, od_defaults_metric{1270, 152, 800},
    id_defaults_inch{400, 60, 315}, id_defaults_metric{1016, 152, 800};

input_field_rec od_chamfer_widgets[chamfer_slot_count], id_chamfer_widgets[chamfer_slot_count];

// One list serves both screens, so their value order cannot drift apart. It has to follow the
// SLOT_ constants, since a slot number is used as the index.
#define CHAMFER_VALUE_SLOTS(v)                                                                               \
  {&v.tool, &v.work_offset, &v.z_start, &v.diameter, &v.chamfer, &v.angle, &v.depth_of_cut, &v.feed, &v.max_rpm, \
   &v.tool_nose, &v.sfm}
int32_t* const od_chamfer_value_slots[chamfer_slot_count] = CHAMFER_VALUE_SLOTS(od_chamfer_values);
int32_t* const id_chamfer_value_slots[chamfer_slot_count] = CHAMFER_VALUE_SLOTS(id_chamfer_values);
#undef CHAMFER_VALUE_SLOTS
// The lengths a change of DIMENSIONING converts; ANGLE and the counts stay.
int32_t* const od_chamfer_lengths[6] = {&od_chamfer_values.z_start,      &od_chamfer_values.diameter,
                                        &od_chamfer_values.chamfer,      &od_chamfer_values.depth_of_cut,
                                        &od_chamfer_values.feed,         &od_chamfer_values.tool_nose};
// The count 6 is also written out in set_up_chamfer() and in the two convert functions; a longer
// list needs all of them changed.
int32_t* const id_chamfer_lengths[6] = {&id_chamfer_values.z_start,      &id_chamfer_values.diameter,
                                        &id_chamfer_values.chamfer,      &id_chamfer_values.depth_of_cut,
                                        &id_chamfer_values.feed,         &id_chamfer_values.tool_nose};
// The values the first set-up writes: depth of cut, feed, tool nose.
int32_t* const od_chamfer_defaulted[3] = {&od_chamfer_values.depth_of_cut, &od_chamfer_values.feed,
                                          &od_chamfer_values.tool_nose};
// set_up_corner() writes these by position, so the order depth, feed, nose is fixed.
int32_t* const id_chamfer_defaulted[3] = {&id_chamfer_values.depth_of_cut, &id_chamfer_values.feed,
                                          &id_chamfer_values.tool_nose};

// Ties the screen's storage to its callbacks. The record is constant and names the inch fields;
// the choice of units is made on a copy in set_up_corner().
const cycle_screen_rec od_chamfer_screen = {
    od_chamfer_fields,         od_chamfer_widgets,      od_chamfer_value_slots,   od_fields_inch.f,
    chamfer_slot_count,        &od_chamfer_current_slot, &od_chamfer_sent_flag,   &od_chamfer_sent_tick,
    setup_od_chamfer_fields,   highlight_od_chamfer_field, draw_od_chamfer_picture, get_od_chamfer_error_text,
    nullptr,                   0};
const cycle_screen_rec id_chamfer_screen = {
    id_chamfer_fields,         id_chamfer_widgets,      id_chamfer_value_slots,   id_fields_inch.f,
    chamfer_slot_count,        &id_chamfer_current_slot, &id_chamfer_sent_flag,   &id_chamfer_sent_tick,
    setup_id_chamfer_fields,   highlight_id_chamfer_field, draw_id_chamfer_picture, get_id_chamfer_error_text,
    nullptr,                   0};

// Runs the set-up common to the corner screens with the six chamfer lengths, then adds the one
// thing the field table cannot express, the angle's unit kind.
void set_up_chamfer(const cycle_screen_rec* screen, int32_t* const* lengths, int32_t* const* defaulted,
                    int16_t* units_seen, int16_t* defaults_set, const corner_defaults& inch,
                    const corner_defaults& metric, const cycle_field_def* inch_fields,
                    const cycle_field_def* metric_fields) {
  set_up_corner(screen, lengths, 6, defaulted, units_seen, defaults_set, inch, metric, inch_fields, metric_fields);
  // The table can only mark a field as a length or not, so the angle gets its kind here, after
  // set_up_corner() has filled the slots.
  screen->widgets[SLOT_ANGLE].kind = CYCLE_KIND_ANGLE;
}

// The seven lines. OD approaches outside the bar and ends at the diameter
// on the Z start; ID approaches inside the bore and returns to its start.
void format_chamfer(const chamfer_values_rec& v, bool outside, corner_lines_rec* out) {
  // Example in inches for OD: diameter 1.0, Z start 0, chamfer 0.1, nose 0.0315, angle 45 degrees.
  // Then l and w are both 0.1315, the approach is X1.0500 Z0.0500, the profile starts at X0.7370
  // and ends at X1.0000 Z-0.1315.
  const bool metric = cycle_metric() != 0;
  // The clearance is 0.05 inch or its equal, 1.27 mm. On X it is added to a diameter, so the gap
  // at the side of the part is half of it; on Z it counts in full.
  const float cl = metric ? 1.27f : 0.05f;
  const float d = cycle_length(v.diameter), zs = cycle_length(v.z_start);
  // The nose radius lengthens the cut along Z, and through the tangent below also across X, so the
  // line keeps its angle while reaching further at both ends.
  const float l = cycle_length(v.chamfer) + cycle_length(v.tool_nose);
  // The angle is stored in thousandths of a degree: 45000 becomes 45.0, and the next line turns
  // that into radians for std::tan.
  const float a = float(double(v.angle) / 1000.0);
  const float ar = float(a * 3.141592 / 180);
  // The angle is measured from the Z axis, so the radial width is the tangent times the Z length:
  // at 30 degrees a length of 0.1315 gives about 0.0759.
  const float w = float(std::tan(double(ar)) * l);
  const float start_x = outside ? d + cl : d - cl, start_z = zs + cl;
  // X words are diameters, so the radial width counts twice. The face end of the chamfer is
  // smaller than the diameter on a bar and larger than it in a bore.
  const float face_x = outside ? d - 2 * w : d + 2 * w;
  format_string(out->head, outside ? od_chamfer_head : id_chamfer_head, t_word_base(v.tool) + v.tool,
                v.work_offset, v.max_rpm, v.sfm);
  // Here and below, metric numbers are written with three decimals and inch numbers with four.
  format_string(out->approach, metric ? "G00 X%2.3f; G00 Z%2.3f;" : "G00 X%2.4f; G00 Z%2.4f;", start_x, start_z);
  // P101 and Q102 name the first and last blocks of the profile, so they must match the N101 and
  // N102 written into the start and profile lines. U0 W0 leaves no stock for a finishing pass.
  format_string(out->cycle,
                metric ? "G71 P101 Q102 U0 W0 D%2.3f F%2.3f;" : "G71 P101 Q102 U0 W0 D%2.4f F%2.4f;",
                cycle_length(v.depth_of_cut), cycle_length(v.feed));
  format_string(out->start, metric ? "N101 G00 X%2.3f;" : "N101 G00 X%2.4f;", face_x);
  format_string(out->face, metric ? "G01 Z%2.3f;" : "G01 Z%2.4f;", zs);
  // Cuts the chamfer itself, from the face at face_x on the Z start to the full diameter at l
  // behind it.
  format_string(out->profile, metric ? "N102 G01 X%2.3f Z%2.3f;" : "N102 G01 X%2.4f Z%2.4f;", d, zs - l);
  if (outside)
    format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", d, zs);
  else
    format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", start_x, start_z);
}

// --- pictures ---

// The Z length of the chamfer between x0 and x1: extension lines from the
// part (rows end0 and end1, upper side) out to row 1, arrows pointing in at
// arrow_row.
void chamfer_length_mark(bool below, int16_t x0, int16_t end0, int16_t x1, int16_t end1, int16_t arrow_row) {
  // Rows are given for the upper side and mirrored by corner_side() when the marks go below the
  // part.
  corner_line(x0, corner_side(below, 1), x0, corner_side(below, end0));
  corner_line(x1, corner_side(below, 1), x1, corner_side(below, end1));
  // The arrow functions take screen rows, unlike corner_line(), so corner_b is added by hand. Each
  // arrow stands 2 pixels outside its extension line.
  draw_arrow_right(int16_t(x0 - 2), int16_t(corner_b + corner_side(below, arrow_row)));
  draw_arrow_left(int16_t(x1 + 2), int16_t(corner_b + corner_side(below, arrow_row)));
}

// The angle: the Z-axis leg, the leg along the chamfer and a short arc
// between them in the arc colour.
void angle_mark(bool below, int16_t x, int16_t b, int16_t z_leg_x, int16_t end_x, int16_t end_b,
                const int16_t (*arc)[2], int16_t arc_points) {
  // Both legs start at the same point (x, b), which is the corner of the angle.
  corner_line(x, corner_side(below, b), z_leg_x, corner_side(below, b));
  corner_line(x, corner_side(below, b), end_x, corner_side(below, end_b));
  set_colour(COLOUR_ANGLE_ARC);
  // Joins neighbouring points, so four points make three short lines.
  for (int16_t i = 1; i < arc_points; ++i)
    corner_line(arc[i - 1][0], corner_side(below, arc[i - 1][1]), arc[i][0], corner_side(below, arc[i][1]));
  // Puts the mark colour back, since the highlight functions draw all their marks in it.
  set_colour(COLOUR_MARK);
}

}  // namespace

chamfer_values_rec od_chamfer_values, id_chamfer_values;
conv_field_slot_rec od_chamfer_fields[chamfer_slot_count], id_chamfer_fields[chamfer_slot_count];
conv_field_slot_rec *od_chamfer_current_slot, *id_chamfer_current_slot;
int16_t od_chamfer_errors[chamfer_error_count], id_chamfer_errors[chamfer_error_count];
int16_t od_chamfer_sent_flag, id_chamfer_sent_flag;
int32_t od_chamfer_sent_tick, id_chamfer_sent_tick;
// -1 asks set_up_corner() to write the defaults, 0 means they have been written. Static storage
// starts at 0, so the request comes from reset_cycle_chamfer_words(), which has to run before the
// first set-up.
int16_t od_chamfer_defaults_set, id_chamfer_defaults_set;
int16_t od_chamfer_units_seen, id_chamfer_units_seen;

// --- the steps all four corner screens share ---

void set_up_corner(const cycle_screen_rec* screen, int32_t* const* lengths, int16_t length_count,
                   int32_t* const* defaults, int16_t* units_seen, int16_t* defaults_set, const corner_defaults& inch,
                   const corner_defaults& metric, const cycle_field_def* inch_fields,
                   const cycle_field_def* metric_fields) {
  // Brings the values into the current units, supplies the defaults once, then fills the slots.
  // The conversion must come before the defaults: these are already in the current units and would
  // otherwise be converted a second time.
  const int16_t units = int16_t(cycle_metric());
  // Comparing with the units last seen converts the lengths once per change, not at each set-up.
  // After a reset on a metric machine this also runs, but on lengths that are still zero.
  if (units != *units_seen) {
    convert_cycle_lengths(lengths, length_count);
    *units_seen = units;
  }
  // Clearing the flag keeps later set-ups from overwriting what the operator has entered.
  if (*defaults_set == -1) {
    const corner_defaults& d = units ? metric : inch;
    *defaults[0] = d.depth;
    *defaults[1] = d.feed;
    *defaults[2] = d.nose;
    *defaults_set = 0;
  }
  // The shared record is constant, so the table for the current units goes into a local copy that
  // lasts only for this call.
  cycle_screen_rec s = *screen;
  s.fields = units ? metric_fields : inch_fields;
  fill_cycle_slots(&s);
}

// With recompute set, clears and redoes the checks; without it, only reports what the last check
// stored. Tool and work offset use entries 0 and 1, while the caller says where the tool-offset
// result goes. The result covers all count entries.
int16_t check_corner(int32_t tool, int32_t work_offset, int16_t* errors, int16_t count, int16_t offsets_index,
                     int16_t recompute) {
  if (recompute) {
    for (int16_t i = 0; i < count; ++i) errors[i] = 0;
    errors[0] = check_cycle_tool(tool);
    errors[1] = check_cycle_work_offset(work_offset);
    errors[offsets_index] = check_cycle_tool_offsets(tool);
  }
  return any_cycle_error(errors, count);
}

// Turns a generation key into program lines: check the fields, leave manual axis mode, format,
// hand over. The screens differ only in the check and format functions and the sent markers passed
// in.
void generate_corner_code(int16_t (*check)(int16_t), void (*format)(corner_lines_rec*), int16_t* sent_flag,
                          int32_t* sent_tick) {
  // Taken before anything else here can touch the key. refuse_cycle_key() gets its address and can
  // change it, and the last line writes the result back on every path.
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  // The checks are recomputed only when there is a generation key, because the && stops before
  // check(1) otherwise. A result other than 0 from refuse_cycle_key() means no code is made.
  if (key && refuse_cycle_key(key, check(1), &kept) == 0) {
    leave_manual_axis_mode();
    corner_lines_rec text;
    format(&text);
    // The order is the order of the program: head, approach, G71 call, then the profile from N101
    // to N102, then the retract. The pointers refer to the local text, which ends with this block.
    const char* const lines[] = {text.head, text.approach, text.cycle, text.start,
                                 text.face, text.profile,  text.retract};
    hand_off_cycle_lines(key, lines, 7, sent_flag, sent_tick);
  }
  conversational_key = kept;
}

// Clearing the area removes the marks of the previously highlighted field. The outline colour is
// set again at the end so that the caller can draw the part at once, whatever the chuck drawing
// left selected.
void draw_corner_frame() {
  set_colour(COLOUR_OUTLINE);
  clear_area(388, 21 + 16, 622, 21 + 156);
  draw_frame(388, 21 + 16, 622, 21 + 156, 1);
  draw_chuck_with_stock(378, corner_b);
  set_colour(COLOUR_OUTLINE);
}

// Columns are screen columns, but rows count from corner_b, so part outlines can be written in
// small numbers.
void corner_line(int16_t x0, int16_t b0, int16_t x1, int16_t b1) {
  draw_line(x0, int16_t(corner_b + b0), x1, int16_t(corner_b + b1));
}

// While the manual jog bit is set, the one-sided marks go on the lower side of the part; this
// result is the "below" argument of the mark functions.
bool corner_marks_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

// Sets the mark colour after the tool picture, so the caller goes on in a known colour.
void corner_tool_mark(bool outside) {
  if (outside)
    draw_od_tool_picture(548, corner_b + 90);
  else
    draw_id_tool_picture(538, corner_b + 70);
  set_colour(COLOUR_MARK);
}

// The two extension lines are 5 rows apart, the same step as the pass lines the highlight
// functions draw, so the gap shows one pass. Arrow rows come separately for each side, since
// mirroring would swap which arrow has to point up.
void pass_depth_mark(bool below, int16_t x, int16_t ext_x, int16_t b0, const pass_arrows& above_part,
                     const pass_arrows& below_part) {
  corner_line(ext_x, corner_side(below, b0), 598, corner_side(below, b0));
  corner_line(ext_x, corner_side(below, int16_t(b0 + 5)), 598, corner_side(below, int16_t(b0 + 5)));
  const pass_arrows& a = below ? below_part : above_part;
  draw_arrow_down(x, int16_t(corner_b + a.down_tip));
  draw_arrow_up(x, int16_t(corner_b + a.up_tip));
}

// Mirrors a row about row 60, the centre line of the parts drawn here: 30 becomes 90 and 50
// becomes 70. Applying it twice gives the first row again.
int16_t corner_side(bool below, int16_t b) { return below ? int16_t(120 - b) : b; }

// A vertical arrow pointing down on the upper side, up when mirrored.
void corner_arrow_towards_part(bool below, int16_t x, int16_t b) {
  if (below)
    draw_arrow_up(x, int16_t(corner_b + 120 - b));
  else
    draw_arrow_down(x, int16_t(corner_b + b));
}
// The counterpart for a bore, where the mark stands inside and points outwards.
void corner_arrow_away_from_part(bool below, int16_t x, int16_t b) {
  if (below)
    draw_arrow_down(x, int16_t(corner_b + 120 - b));
  else
    draw_arrow_up(x, int16_t(corner_b + b));
}

// A diameter: extension lines from ext_x out to x 598 at rows b0 and b1,
// the dimension line at x 583 and arrows at both ends.
void corner_diameter_mark(int16_t ext_x, int16_t b0, int16_t b1) {
  // Takes no side argument because a diameter spans both halves. b0 must be the upper row: for 30
  // and 90 the dimension line runs from 32 to 88, with the arrows at its ends.
  corner_line(ext_x, b0, 598, b0);
  corner_line(ext_x, b1, 598, b1);
  corner_line(583, int16_t(b0 + 2), 583, int16_t(b1 - 2));
  draw_arrow_up(583, int16_t(corner_b + b0 + 2));
  draw_arrow_down(583, int16_t(corner_b + b1 - 2));
}

// --- OD CHAMFER ---

void handle_od_chamfer_key(int16_t first) {
  // Code generation follows the screen pass, so it works on the values as that pass leaves them.
  run_cycle_screen_pass(&od_chamfer_screen, first);
  generate_od_chamfer_code();
}

void setup_od_chamfer_fields() {
  set_up_chamfer(&od_chamfer_screen, od_chamfer_lengths, od_chamfer_defaulted, &od_chamfer_units_seen,
                 &od_chamfer_defaults_set, od_defaults_inch, od_defaults_metric, od_fields_inch.f,
                 od_fields_metric.f);
}

void convert_od_chamfer_units() { convert_cycle_lengths(od_chamfer_lengths, 6); }

int16_t check_od_chamfer_fields(int16_t recompute) {
  return check_corner(od_chamfer_values.tool, od_chamfer_values.work_offset, od_chamfer_errors, chamfer_error_count,
                      ERR_TOOL_OFFSETS, recompute);
}

void get_od_chamfer_error_text() { show_cycle_error_text(od_chamfer_errors, ERR_NONE, ERR_NONE, chamfer_messages); }

// Fits the shared formatter to the one-argument form generate_corner_code() expects; true selects
// the outside geometry.
void format_od_chamfer_lines(corner_lines_rec* out) { format_chamfer(od_chamfer_values, true, out); }

void generate_od_chamfer_code() {
  generate_corner_code(check_od_chamfer_fields, format_od_chamfer_lines, &od_chamfer_sent_flag,
                       &od_chamfer_sent_tick);
}

// The caller's colour is saved and restored, because the frame and the outline both change it.
void draw_od_chamfer_picture() {
  const int16_t kept = get_colour();
  draw_corner_frame();
  // a bar with both corners of its end chamfered
  corner_line(478, 30, 528, 30);
  // Drawn at 45 degrees, 20 pixels by 20 rows. The pass lines and the angle mark in the highlight
  // function rely on this slope.
  corner_line(528, 30, 548, 50);
  corner_line(548, 50, 548, 70);
  corner_line(548, 70, 528, 90);
  corner_line(528, 90, 478, 90);
  set_colour(kept);
}

void highlight_od_chamfer_field() {
  const int16_t kept = get_colour();
  // Redrawing the whole picture is what wipes the marks of the field highlighted before.
  draw_od_chamfer_picture();
  const bool below = corner_marks_below();
  // The field is recognised by its slot's address. A null pointer, as after a reset, matches none
  // and ends at the tool picture.
  const conv_field_slot_rec* s = od_chamfer_current_slot;
  set_colour(COLOUR_MARK);
  if (s == &od_chamfer_fields[SLOT_Z_START]) {
    corner_arrow_towards_part(below, 548, 30);
  } else if (s == &od_chamfer_fields[SLOT_DIAMETER]) {
    corner_diameter_mark(533, 30, 90);
  } else if (s == &od_chamfer_fields[SLOT_CHAMFER]) {
    // Columns 528 and 548 are the ends of the drawn chamfer; the extension lines stop 10 rows
    // short of it.
    chamfer_length_mark(below, 528, 20, 548, 40, 10);
  } else if (s == &od_chamfer_fields[SLOT_ANGLE]) {
    // The arc runs from the horizontal leg to the sloping one: its last point (536, 36) is 6 right
    // of and 6 below the corner (530, 30), so it lies on the 45-degree leg.
    constexpr int16_t arc[][2] = {{539, 30}, {539, 32}, {538, 34}, {536, 36}};
    angle_mark(below, 530, 30, 558, 560, 60, arc, 4);
  } else if (s == &od_chamfer_fields[SLOT_DEPTH]) {
    // Five passes from row 30 to row 50, each starting 5 pixels further right than the one before,
    // follow the chamfer at a distance of 5 pixels.
    for (int16_t i = 0; i < 5; ++i)
      corner_line(int16_t(533 + 5 * i), corner_side(below, int16_t(30 + 5 * i)), 558, corner_side(below, int16_t(30 + 5 * i)));
    pass_depth_mark(below, 583, 568, 30, {27, 40}, {83, 92});
  } else {
    // Tool, work offset, feed, speeds and nose radius have no dimension to show on the part, so
    // they share the tool picture.
    corner_tool_mark(true);
  }
  set_colour(kept);
}

// --- ID CHAMFER ---

void handle_id_chamfer_key(int16_t first) {
  run_cycle_screen_pass(&id_chamfer_screen, first);
  generate_id_chamfer_code();
}

void setup_id_chamfer_fields() {
  set_up_chamfer(&id_chamfer_screen, id_chamfer_lengths, id_chamfer_defaulted, &id_chamfer_units_seen,
                 &id_chamfer_defaults_set, id_defaults_inch, id_defaults_metric, id_fields_inch.f,
                 id_fields_metric.f);
}

void convert_id_chamfer_units() { convert_cycle_lengths(id_chamfer_lengths, 6); }

int16_t check_id_chamfer_fields(int16_t recompute) {
  return check_corner(id_chamfer_values.tool, id_chamfer_values.work_offset, id_chamfer_errors, chamfer_error_count,
                      ERR_TOOL_OFFSETS, recompute);
}

void get_id_chamfer_error_text() { show_cycle_error_text(id_chamfer_errors, ERR_NONE, ERR_NONE, chamfer_messages); }

// false selects the bore: approach inside the diameter, profile starting at the wider mouth.
void format_id_chamfer_lines(corner_lines_rec* out) { format_chamfer(id_chamfer_values, false, out); }

void generate_id_chamfer_code() {
  generate_corner_code(check_id_chamfer_fields, format_id_chamfer_lines, &id_chamfer_sent_flag,
                       &id_chamfer_sent_tick);
}

void draw_id_chamfer_picture() {
  const int16_t kept = get_colour();
  draw_corner_frame();
  // a tube end whose bore mouth is chamfered
  corner_line(478, 30, 538, 30);
  corner_line(478, 90, 538, 90);
  corner_line(538, 30, 538, 40);
  corner_line(538, 80, 538, 90);
  // The mouth widens by 10 rows over 20 pixels on each side, a flatter slope than on the OD
  // picture; the marks for this screen are laid out to match.
  corner_line(538, 40, 518, 50);
  corner_line(518, 70, 538, 80);
  corner_line(478, 50, 518, 50);
  corner_line(478, 70, 518, 70);
  corner_line(478, 50, 478, 70);
  set_colour(kept);
}

void highlight_id_chamfer_field() {
  const int16_t kept = get_colour();
  draw_id_chamfer_picture();
  const bool below = corner_marks_below();
  const conv_field_slot_rec* s = id_chamfer_current_slot;
  set_colour(COLOUR_MARK);
  if (s == &id_chamfer_fields[SLOT_Z_START]) {
    // The arrow stands inside the bore and points at its wall, the reverse of the OD screen.
    corner_arrow_away_from_part(below, 538, 50);
  } else if (s == &id_chamfer_fields[SLOT_DIAMETER]) {
    corner_diameter_mark(528, 50, 70);
  } else if (s == &id_chamfer_fields[SLOT_CHAMFER]) {
    chamfer_length_mark(below, 518, 45, 538, 25, 12);
  } else if (s == &id_chamfer_fields[SLOT_ANGLE]) {
    // The sloping leg falls 15 rows over 30 pixels, the slope of the drawn mouth. The arc's last
    // point (532, 44) is 12 across and 6 up from the corner, so it meets that leg.
    constexpr int16_t arc[][2] = {{534, 50}, {534, 48}, {533, 46}, {532, 44}};
    angle_mark(below, 520, 50, 548, 550, 35, arc, 4);
  } else if (s == &id_chamfer_fields[SLOT_DEPTH]) {
    // Three passes at rows 40, 45 and 50, each starting 10 pixels further left, follow the mouth's
    // slope 5 pixels to its right.
    for (int16_t i = 0; i < 3; ++i)
      corner_line(int16_t(543 - 10 * i), corner_side(below, int16_t(40 + 5 * i)), 548, corner_side(below, int16_t(40 + 5 * i)));
    pass_depth_mark(below, 583, 558, 40, {37, 47}, {73, 82});
  } else {
    corner_tool_mark(false);
  }
  set_colour(kept);
}

// Puts both screens back to their start state. The other lengths and the angle start at zero;
// depth, feed and nose are zero only until the next set-up writes their defaults.
void reset_cycle_chamfer_words() {
  for (chamfer_values_rec* v : {&od_chamfer_values, &id_chamfer_values}) {
    *v = chamfer_values_rec{};
    // These four are not lengths and depend on no units, so they are set here and not among the
    // defaults of the set-up.
    v->tool = 1;
    v->work_offset = 54;
    v->max_rpm = 1000;
    v->sfm = 200;
  }
  for (conv_field_slot_rec& s : od_chamfer_fields) s = conv_field_slot_rec{};
  for (conv_field_slot_rec& s : id_chamfer_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : od_chamfer_widgets) w = input_field_rec{};
  for (input_field_rec& w : id_chamfer_widgets) w = input_field_rec{};
  // Cleared together with the slots they point into; the highlight functions accept null.
  od_chamfer_current_slot = nullptr;
  id_chamfer_current_slot = nullptr;
  for (int16_t& e : od_chamfer_errors) e = 0;
  for (int16_t& e : id_chamfer_errors) e = 0;
  od_chamfer_sent_flag = 0;
  id_chamfer_sent_flag = 0;
  od_chamfer_sent_tick = 0;
  id_chamfer_sent_tick = 0;
  // Makes the next set-up of each screen write its defaults in the units then selected.
  od_chamfer_defaults_set = -1;
  id_chamfer_defaults_set = -1;
  // 0 stands for inch, so a metric machine sees a change of units at its first set-up, before the
  // defaults are written.
  od_chamfer_units_seen = 0;
  id_chamfer_units_seen = 0;
}
