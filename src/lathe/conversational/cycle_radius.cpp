// The OD RADIUS and ID RADIUS screens of the CHAMFER & RADIUS strip: a
// corner radius at the outside corner of a bar or at the mouth of a bore,
// cut as a G71 stock removal whose profile is a quarter arc of the
// operator's radius plus the tool nose radius (G03 outside, G02 inside).
// Ten fields in three columns; both screens share their layout and steps
// but keep separate values. LATHE; CNC thread, inside the display task's
// pass of page 32.
#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_chamfer_radius.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

namespace {

// Language texts of the fields.
constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_OUTSIDE_DIA = 2069, LT_INSIDE_DIA = 2081,
                  LT_RADIUS = 2093, LT_DEPTH_OF_CUT = 2072, LT_FEED_PER_REV = 2063, LT_FEED_PER_REV_HELP = 2064,
                  LT_MM_PER_REV = 2065, LT_MM_PER_REV_HELP = 2066, LT_MAX_RPM = 2264, LT_MAX_RPM_HELP = 2268,
                  LT_SFM = 2265, LT_SFM_HELP = 2269, LT_TOOL_NOSE = 2094;
// Texts the two screens have each under their own number.
struct radius_texts {
  // The other labels are common to both screens and are named directly in radius_fields_for. The
  // feed pair is here because it changes with the units.
  int16_t diameter, diameter_help, radius_help, depth_help, nose_help, feed, feed_help;
};
// The inch and metric sets of a screen must agree in everything but the last two entries, the feed
// label and its help.
constexpr radius_texts od_inch{LT_OUTSIDE_DIA, 2075, 2097, 2098, 2100, LT_FEED_PER_REV, LT_FEED_PER_REV_HELP};
constexpr radius_texts od_metric{LT_OUTSIDE_DIA, 2075, 2097, 2098, 2100, LT_MM_PER_REV, LT_MM_PER_REV_HELP};
constexpr radius_texts id_inch{LT_INSIDE_DIA, 2084, 2103, 2104, 2106, LT_FEED_PER_REV, LT_FEED_PER_REV_HELP};
constexpr radius_texts id_metric{LT_INSIDE_DIA, 2084, 2103, 2104, 2106, LT_MM_PER_REV, LT_MM_PER_REV_HELP};

// Slots, column by column; the third column has two.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_DIAMETER = 3, SLOT_RADIUS = 4,
                  SLOT_DEPTH = 5, SLOT_FEED = 6, SLOT_MAX_RPM = 7, SLOT_NOSE = 8, SLOT_SFM = 9;
// Indices into the error arrays and radius_messages. ERR_NONE is one past the last message, so it
// stands for no error.
constexpr int16_t ERR_TOOL_OFFSETS = 10, ERR_NONE = 11;
constexpr int16_t COLOUR_MARK = 71, COLOUR_RADII = 55;

// Wraps the array so that a constexpr function can return the whole table by value.
struct radius_field_table {
  cycle_field_def f[radius_slot_count];
};

constexpr cycle_field_def radius_field(int16_t slot, int16_t label, int16_t help, int16_t length) {
  return corner_grid_field(slot, radius_slot_count, 2, label, help, length);
}

// Entries must follow the slot numbers, since a field is paired with its value only by position.
// The last argument is 1 for lengths and 0 for the plain counts: tool, work offset, max RPM and
// SFM.
constexpr radius_field_table radius_fields_for(radius_texts t) {
  return {{radius_field(SLOT_TOOL, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           radius_field(SLOT_WORK_OFFSET, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           radius_field(SLOT_Z_START, LT_Z_START, LT_Z_START_HELP, 1),
           radius_field(SLOT_DIAMETER, t.diameter, t.diameter_help, 1),
           radius_field(SLOT_RADIUS, LT_RADIUS, t.radius_help, 1),
           radius_field(SLOT_DEPTH, LT_DEPTH_OF_CUT, t.depth_help, 1),
           radius_field(SLOT_FEED, t.feed, t.feed_help, 1),
           radius_field(SLOT_MAX_RPM, LT_MAX_RPM, LT_MAX_RPM_HELP, 0),
           radius_field(SLOT_NOSE, LT_TOOL_NOSE, t.nose_help, 1),
           radius_field(SLOT_SFM, LT_SFM, LT_SFM_HELP, 0)}};
}

// Built at compile time. Both unit versions of a screen go to set_up_corner, while the screen
// record itself holds the inch one.
constexpr radius_field_table od_fields_inch = radius_fields_for(od_inch),
                             od_fields_metric = radius_fields_for(od_metric),
                             id_fields_inch = radius_fields_for(id_inch),
                             id_fields_metric = radius_fields_for(id_metric);

// Only errors 0, 1 and 10 have a text; the zeros keep the tool offsets message at index 10, where
// ERR_TOOL_OFFSETS points.
constexpr int16_t radius_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0, 0, 0, 0, 0,
                                               LT_CHECK_TOOL_OFFSETS};

// The same first-set-up values on both screens.
constexpr corner_defaults defaults_inch{500, 60, 310}, defaults_metric{1270, 152, 787};

input_field_rec od_radius_widgets[radius_slot_count], id_radius_widgets[radius_slot_count];

// One list gives both screens the same slot order, which must match the SLOT_ constants. A field
// inserted in only one of the two places would make the screen edit the wrong value.
#define RADIUS_VALUE_SLOTS(v)                                                                                    \
  {&v.tool, &v.work_offset, &v.z_start, &v.diameter, &v.radius, &v.depth_of_cut, &v.feed, &v.max_rpm, &v.tool_nose, \
   &v.sfm}
int32_t* const od_radius_value_slots[radius_slot_count] = RADIUS_VALUE_SLOTS(od_radius_values);
int32_t* const id_radius_value_slots[radius_slot_count] = RADIUS_VALUE_SLOTS(id_radius_values);
#undef RADIUS_VALUE_SLOTS
// The lengths a change of DIMENSIONING converts; the counts stay.
int32_t* const od_radius_lengths[6] = {&od_radius_values.z_start,      &od_radius_values.diameter,
                                       &od_radius_values.radius,       &od_radius_values.depth_of_cut,
                                       &od_radius_values.feed,         &od_radius_values.tool_nose};
// Six entries, the count written out in the set-up and convert calls; a length added here needs
// that number raised in both.
int32_t* const id_radius_lengths[6] = {&id_radius_values.z_start,      &id_radius_values.diameter,
                                       &id_radius_values.radius,       &id_radius_values.depth_of_cut,
                                       &id_radius_values.feed,         &id_radius_values.tool_nose};
// The values the first set-up writes: depth of cut, feed, tool nose.
int32_t* const od_radius_defaulted[3] = {&od_radius_values.depth_of_cut, &od_radius_values.feed,
                                         &od_radius_values.tool_nose};
// The order has to match the three numbers in defaults_inch and defaults_metric, which are paired
// with these pointers by position.
int32_t* const id_radius_defaulted[3] = {&id_radius_values.depth_of_cut, &id_radius_values.feed,
                                         &id_radius_values.tool_nose};

const cycle_screen_rec od_radius_screen = {
    od_radius_fields,        od_radius_widgets,       od_radius_value_slots,  od_fields_inch.f,
    radius_slot_count,       &od_radius_current_slot, &od_radius_sent_flag,   &od_radius_sent_tick,
    setup_od_radius_fields,  highlight_od_radius_field, draw_od_radius_picture, get_od_radius_error_text,
    nullptr,                 0};
const cycle_screen_rec id_radius_screen = {
    id_radius_fields,        id_radius_widgets,       id_radius_value_slots,  id_fields_inch.f,
    radius_slot_count,       &id_radius_current_slot, &id_radius_sent_flag,   &id_radius_sent_tick,
    setup_id_radius_fields,  highlight_id_radius_field, draw_id_radius_picture, get_id_radius_error_text,
    nullptr,                 0};

// The seven lines. OD approaches outside the bar, cuts the arc
// counter-clockwise and returns to its start; ID approaches inside the
// bore, cuts clockwise and ends at the diameter on the Z start.
void format_radius(const radius_values_rec& v, bool outside, corner_lines_rec* out) {
  // Worked OD case in inches: diameter 2.0, Z start 0, radius 0.25, nose 0.031. The tool starts at
  // X2.05 Z0.05, the profile goes to X1.438, feeds to Z0 and arcs to X2.0 Z-0.281 with R0.281.
  const bool metric = cycle_metric() != 0;
  // The same distance in both units. On X it is a diameter, so the gap is 0.025 in per side,
  // against the full 0.05 in along Z.
  const float cl = metric ? 1.27f : 0.05f;
  const float d = cycle_length(v.diameter), zs = cycle_length(v.z_start);
  // The nose radius is added so that the programmed arc is larger than the corner asked for: 0.25
  // + 0.031 gives 0.281. The face diameter, the arc's end and its R word must all use this same
  // sum.
  const float rc = cycle_length(v.radius) + cycle_length(v.tool_nose);
  // Clearance has to point away from the metal: a larger diameter outside the bar, a smaller one
  // inside the bore.
  const float start_x = outside ? d + cl : d - cl, start_z = zs + cl;
  // The arc is rc deep per side and X is a diameter, hence twice rc. For rc 0.281 a 2.0 bar starts
  // its arc at 1.438, and a 1.0 bore at 1.562.
  const float face_x = outside ? d - 2 * rc : d + 2 * rc;
  format_string(out->head, outside ? od_radius_head : id_radius_head, t_word_base(v.tool) + v.tool, v.work_offset,
                v.max_rpm, v.sfm);
  // The Z block carries no G word and relies on G00 staying modal from the X block before it.
  format_string(out->approach, metric ? "G00 X%2.3f; Z%2.3f;" : "G00 X%2.4f; Z%2.4f;", start_x, start_z);
  // P101 and Q102 name the first and last block of the profile, so they must match the N101 and
  // N102 written below. U0 W0 leave no stock for a finishing pass, and none is generated.
  format_string(out->cycle,
                metric ? "G71 P101 Q102 U0 W0 D%2.3f F%2.3f;" : "G71 P101 Q102 U0 W0 D%2.4f F%2.4f;",
                cycle_length(v.depth_of_cut), cycle_length(v.feed));
  // This block moves X alone, so Z is still at the clearance position until the next line feeds to
  // the face.
  format_string(out->start, metric ? "N101 G00 X%2.3f;" : "N101 G00 X%2.4f;", face_x);
  format_string(out->face, metric ? "G01 Z%2.3f;" : "G01 Z%2.4f;", zs);
  // The arc ends rc further along Z and 2 * rc away in diameter from where it began, which makes
  // it exactly a quarter circle. Only the direction word differs between the two branches.
  if (outside)
    format_string(out->profile, metric ? "N102 G03 X%2.3f Z%2.3f R%2.3f;" : "N102 G03 X%2.4f Z%2.4f R%2.4f;", d,
                  zs - rc, rc);
  else
    format_string(out->profile, metric ? "N102 G02 X%2.3f Z%2.3f R%2.3f;" : "N102 G02 X%2.4f Z%2.4f R%2.4f;", d,
                  zs - rc, rc);
  if (outside)
    format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", start_x, start_z);
  else
    format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", d, zs);
}

// The radius: in the radii colour the two radii from the arc's centre (to
// x leg_x and to row leg_b), then a radius arrow from the centre to the tip
// with a head of two 7-pixel strokes; mirrored below.
void radius_mark(bool below, int16_t cx, int16_t cb, int16_t leg_x, int16_t leg_b, int16_t tip_x, int16_t tip_b) {
  // The legs are drawn first in their own colour. The function ends with the mark colour set, so a
  // caller may go on drawing marks after it.
  set_colour(COLOUR_RADII);
  corner_line(cx, corner_side(below, cb), leg_x, corner_side(below, cb));
  corner_line(cx, corner_side(below, cb), cx, corner_side(below, leg_b));
  set_colour(COLOUR_MARK);
  corner_line(cx, corner_side(below, cb), tip_x, corner_side(below, tip_b));
  // The upright stroke of the head must run from the tip back towards the centre: OD has centre 50
  // and tip 37, giving 44; ID has centre 31 and tip 45, giving 38. The level stroke always runs
  // left, which suits both callers because their tips lie right of the centre.
  const int16_t back_b = int16_t(tip_b + (cb > tip_b ? 7 : -7));
  corner_line(tip_x, corner_side(below, tip_b), int16_t(tip_x - 7), corner_side(below, tip_b));
  corner_line(tip_x, corner_side(below, tip_b), tip_x, corner_side(below, back_b));
}

// Five passes ending at end_x on rows 30 to 50 (mirrored below), each from
// its own start.
void radius_passes(bool below, const int16_t (&from_x)[5], int16_t end_x) {
  for (int16_t i = 0; i < 5; ++i)
    corner_line(from_x[i], corner_side(below, int16_t(30 + 5 * i)), end_x, corner_side(below, int16_t(30 + 5 * i)));
}

}  // namespace

// These start as zeros, and reset_cycle_radius_words must run before the first set-up. It alone
// gives the defaults flags the -1 that marks the defaults as still to be written.
radius_values_rec od_radius_values, id_radius_values;
conv_field_slot_rec od_radius_fields[radius_slot_count], id_radius_fields[radius_slot_count];
conv_field_slot_rec *od_radius_current_slot, *id_radius_current_slot;
int16_t od_radius_errors[radius_error_count], id_radius_errors[radius_error_count];
int16_t od_radius_sent_flag, id_radius_sent_flag;
int32_t od_radius_sent_tick, id_radius_sent_tick;
int16_t od_radius_defaults_set, id_radius_defaults_set;
int16_t od_radius_units_seen, id_radius_units_seen;

// --- OD RADIUS ---

void handle_od_radius_key(int16_t first) {
  // Generation is tried after every pass of the screen, not only on the first one.
  run_cycle_screen_pass(&od_radius_screen, first);
  generate_od_radius_code();
}

void setup_od_radius_fields() {
  // The defaults are raw counts in the order depth of cut, feed, tool nose: 500, 60 and 310 mean
  // 0.0500, 0.0060 and 0.0310 in, and the metric set 1.270, 0.152 and 0.787 mm is the same sizes
  // rounded.
  set_up_corner(&od_radius_screen, od_radius_lengths, 6, od_radius_defaulted, &od_radius_units_seen,
                &od_radius_defaults_set, defaults_inch, defaults_metric, od_fields_inch.f, od_fields_metric.f);
}

void convert_od_radius_units() { convert_cycle_lengths(od_radius_lengths, 6); }

int16_t check_od_radius_fields(int16_t recompute) {
  // The index of the tool offsets error is passed in because it depends on the screen's number of
  // fields; here it is 10.
  return check_corner(od_radius_values.tool, od_radius_values.work_offset, od_radius_errors, radius_error_count,
                      ERR_TOOL_OFFSETS, recompute);
}

void get_od_radius_error_text() { show_cycle_error_text(od_radius_errors, ERR_NONE, ERR_NONE, radius_messages); }

void format_od_radius_lines(corner_lines_rec* out) { format_radius(od_radius_values, true, out); }

void generate_od_radius_code() {
  // The shared generator gets the check and the formatter as functions, and these two read
  // od_radius_values themselves. Passing the other screen's function here would check one set of
  // values and cut another.
  generate_corner_code(check_od_radius_fields, format_od_radius_lines, &od_radius_sent_flag, &od_radius_sent_tick);
}

void draw_od_radius_picture() {
  const int16_t kept = get_colour();
  draw_corner_frame();
  // a bar end with a radius on both corners
  corner_line(478, 30, 528, 30);
  // The arc has its centre at (528, 50) and a radius of 20 pixels, so it joins the line ending at
  // (528, 30) to the one starting at (548, 50). Arc calls need corner_b added to the row;
  // corner_line calls are given the plain row.
  draw_arc_top_right(528, corner_b + 50);
  corner_line(548, 50, 548, 70);
  draw_arc_bottom_right(528, corner_b + 70);
  corner_line(478, 90, 528, 90);
  set_colour(kept);
}

void highlight_od_radius_field() {
  const int16_t kept = get_colour();
  draw_od_radius_picture();
  const bool below = corner_marks_below();
  // The comparisons below use the slot's address. A null pointer matches none of them and falls
  // through to the last branch, which draws the tool alone.
  const conv_field_slot_rec* s = od_radius_current_slot;
  set_colour(COLOUR_MARK);
  if (s == &od_radius_fields[SLOT_Z_START]) {
    corner_arrow_towards_part(below, 548, 30);
  } else if (s == &od_radius_fields[SLOT_DIAMETER]) {
    corner_diameter_mark(538, 30, 90);
  } else if (s == &od_radius_fields[SLOT_RADIUS]) {
    corner_tool_mark(true);
    // Centre (528, 50) is the centre of the upper arc. The tip lies 13 pixels right and 13 up,
    // about 18 from the centre and so just inside the 20 pixel curve.
    radius_mark(below, 528, 50, 548, 30, 541, 37);
  } else if (s == &od_radius_fields[SLOT_DEPTH]) {
    // The starts move right from row to row because the bar's corner bulges out that way; each
    // lies a few pixels clear of the arc, and all five passes end at 553.
    radius_passes(below, {538, 544, 548, 550, 550}, 553);
    pass_depth_mark(below, 580, 563, 30, {27, 37}, {83, 92});
  } else {
    corner_tool_mark(true);
  }
  set_colour(kept);
}

// --- ID RADIUS ---

void handle_id_radius_key(int16_t first) {
  run_cycle_screen_pass(&id_radius_screen, first);
  generate_id_radius_code();
}

void setup_id_radius_fields() {
  // Takes the same defaults as OD RADIUS but has its own flags, so each screen converts its
  // lengths and receives its defaults independently.
  set_up_corner(&id_radius_screen, id_radius_lengths, 6, id_radius_defaulted, &id_radius_units_seen,
                &id_radius_defaults_set, defaults_inch, defaults_metric, id_fields_inch.f, id_fields_metric.f);
}

void convert_id_radius_units() { convert_cycle_lengths(id_radius_lengths, 6); }

int16_t check_id_radius_fields(int16_t recompute) {
  // Writes into this screen's own error array, so an error on one radius screen does not show on
  // the other.
  return check_corner(id_radius_values.tool, id_radius_values.work_offset, id_radius_errors, radius_error_count,
                      ERR_TOOL_OFFSETS, recompute);
}

void get_id_radius_error_text() { show_cycle_error_text(id_radius_errors, ERR_NONE, ERR_NONE, radius_messages); }

// false selects the bore form: clearance inside the diameter, a face diameter larger than the
// bore, G02, and a last move to the bore diameter.
void format_id_radius_lines(corner_lines_rec* out) { format_radius(id_radius_values, false, out); }

void generate_id_radius_code() {
  generate_corner_code(check_id_radius_fields, format_id_radius_lines, &id_radius_sent_flag, &id_radius_sent_tick);
}

void draw_id_radius_picture() {
  const int16_t kept = get_colour();
  draw_corner_frame();
  // a tube end whose bore mouth is rounded
  corner_line(478, 30, 538, 30);
  corner_line(478, 90, 538, 90);
  corner_line(478, 50, 518, 50);
  corner_line(478, 70, 518, 70);
  corner_line(478, 50, 478, 70);
  // The centre (518, 30) lies on the outer edge of the tube wall, so the 20 pixel arc runs from
  // the bore line's end at (518, 50) out to (538, 30) and the mouth widens towards the face.
  draw_arc_bottom_right(518, corner_b + 30);
  draw_arc_top_right(518, corner_b + 90);
  set_colour(kept);
}

void highlight_id_radius_field() {
  const int16_t kept = get_colour();
  draw_id_radius_picture();
  const bool below = corner_marks_below();
  const conv_field_slot_rec* s = id_radius_current_slot;
  set_colour(COLOUR_MARK);
  if (s == &id_radius_fields[SLOT_Z_START]) {
    corner_arrow_away_from_part(below, 538, 50);
  } else if (s == &id_radius_fields[SLOT_DIAMETER]) {
    // Rows 50 and 70 are the bore's edges; the OD screen marks 30 and 90, the edges of the bar.
    corner_diameter_mark(528, 50, 70);
  } else if (s == &id_radius_fields[SLOT_RADIUS]) {
    // The centre is now in the wall above the bore and the tip points down at (532, 45), so the
    // arrow head turns the other way from the OD one.
    radius_mark(below, 518, 31, 538, 50, 532, 45);
    corner_tool_mark(false);
  } else if (s == &id_radius_fields[SLOT_DEPTH]) {
    // The starts move left as the rows near the bore, the reverse of the OD list, because the
    // rounded mouth recedes from 538 at row 30 to 518 at row 50.
    radius_passes(below, {540, 540, 538, 534, 528}, 543);
    pass_depth_mark(below, 580, 553, 30, {27, 38}, {83, 92});
  } else {
    corner_tool_mark(false);
  }
  set_colour(kept);
}

void reset_cycle_radius_words() {
  // Depth of cut, feed and tool nose are left at 0 here, since their defaults depend on the units
  // and are written by the first set-up.
  for (radius_values_rec* v : {&od_radius_values, &id_radius_values}) {
    *v = radius_values_rec{};
    v->tool = 1;
    v->work_offset = 54;
    v->max_rpm = 1000;
    v->sfm = 200;
  }
  for (conv_field_slot_rec& s : od_radius_fields) s = conv_field_slot_rec{};
  for (conv_field_slot_rec& s : id_radius_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : od_radius_widgets) w = input_field_rec{};
  for (input_field_rec& w : id_radius_widgets) w = input_field_rec{};
  // The slots were cleared just above, so no current slot may remain; the highlight functions
  // accept null and draw just the tool.
  od_radius_current_slot = nullptr;
  id_radius_current_slot = nullptr;
  for (int16_t& e : od_radius_errors) e = 0;
  for (int16_t& e : id_radius_errors) e = 0;
  od_radius_sent_flag = 0;
  id_radius_sent_flag = 0;
  od_radius_sent_tick = 0;
  id_radius_sent_tick = 0;
  // -1 asks the next set-up for the default depth, feed and nose; 0 here would leave all three at
  // zero.
  od_radius_defaults_set = -1;
  id_radius_defaults_set = -1;
  // 0 means inch. On a metric machine the first set-up sees a change of units, but the lengths are
  // still zero at that point.
  od_radius_units_seen = 0;
  id_radius_units_seen = 0;
}
