// The OD TURN and ID TURN screens of the TURN & FACE strip: a diameter
// turned (outside) or bored (inside) to a shoulder at a Z length, with an
// optional fillet in the shoulder corner, as a G71 stock removal over a
// two-block profile. Twelve fields in three columns of four; both screens
// share their layout and steps but keep separate values. LATHE; CNC
// thread, inside the display task's pass of page 32.
#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/cycle_turn_face.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

#include <cmath>

namespace {

// Language texts of the fields.
constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_OUTSIDE_DIA = 2069, LT_CUT_DIA = 2070,
                  LT_Z_DIMENSION = 2071, LT_DEPTH_OF_CUT = 2072, LT_OD_STOCK_HELP = 2075, LT_OD_CUT_HELP = 2076,
                  LT_Z_DIMENSION_HELP = 2077, LT_DEPTH_HELP = 2078, LT_INSIDE_DIA = 2081, LT_ID_STOCK_HELP = 2084,
                  LT_ID_CUT_HELP = 2085, LT_FEED_PER_REV = 2063, LT_FEED_PER_REV_HELP = 2064,
                  LT_MM_PER_REV = 2065, LT_MM_PER_REV_HELP = 2066, LT_MAX_RPM = 2264, LT_MAX_RPM_HELP = 2268,
                  LT_SFM = 2265, LT_SFM_HELP = 2269, LT_FILLET = 2414, LT_FILLET_HELP = 2415,
                  LT_TOOL_NOSE = 2094, LT_TOOL_NOSE_HELP = 2100;

// Slots, column by column.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_STOCK = 3, SLOT_CUT = 4,
                  SLOT_Z_DIMENSION = 5, SLOT_DEPTH = 6, SLOT_FEED = 7, SLOT_MAX_RPM = 8, SLOT_SFM = 9,
                  SLOT_FILLET = 10, SLOT_NOSE = 11;
// Positions in the error arrays and in turn_messages, which must stay in step. ERR_NONE is one
// past the last position with a message, so it also sizes the message table.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_DIAMETERS = 4, ERR_FILLET = 5, ERR_TOOL_OFFSETS = 10,
                  ERR_NONE = 11;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_BREAK = 7, COLOUR_MARK = 71;
// The picture code works in rows counted from the tab top. line() adds Y0 itself, but the arrow,
// frame and tool calls take screen rows, so their callers add it.
constexpr int16_t Y0 = 21;  // top of the tab area

// One field of the three-by-four grid: up and down walk the slots and wrap,
// left and right keep the row and wrap across the three columns.
constexpr cycle_field_def grid_field(int16_t slot, int16_t label, int16_t help, int16_t length) {
  // Left is written as col + 2 rather than col - 1 so that the remainder cannot go negative. Slot
  // 1 (column 0, row 1) gets left 9 and right 5; slot 9 gets left 5 and right 1.
  const int16_t col = slot / 4, row = slot % 4;
  return cycle_grid_field(slot, turn_slot_count, label, help, length, int16_t(((col + 2) % 3) * 4 + row),
                          int16_t(((col + 1) % 3) * 4 + row));
}

// Just the texts that differ between outside and inside or between inch and metric. The four
// constants below fill it by position, so the member order matters.
struct turn_texts {
  int16_t stock, stock_help, cut_help, feed, feed_help;
};

constexpr turn_texts od_inch{LT_OUTSIDE_DIA, LT_OD_STOCK_HELP, LT_OD_CUT_HELP, LT_FEED_PER_REV,
                             LT_FEED_PER_REV_HELP};
constexpr turn_texts od_metric{LT_OUTSIDE_DIA, LT_OD_STOCK_HELP, LT_OD_CUT_HELP, LT_MM_PER_REV, LT_MM_PER_REV_HELP};
constexpr turn_texts id_inch{LT_INSIDE_DIA, LT_ID_STOCK_HELP, LT_ID_CUT_HELP, LT_FEED_PER_REV, LT_FEED_PER_REV_HELP};
constexpr turn_texts id_metric{LT_INSIDE_DIA, LT_ID_STOCK_HELP, LT_ID_CUT_HELP, LT_MM_PER_REV, LT_MM_PER_REV_HELP};

// The array is wrapped in a struct because a function cannot return a bare array, and
// turn_fields_for has to return the whole table at compile time.
struct turn_field_table {
  cycle_field_def f[turn_slot_count];
};

// The entries stand in slot order, the order of the SLOT_ constants and of the value pointer
// tables. The last argument is 1 for the same eight fields that the length tables list and 0 for
// the four counts; a field that changes its nature has to change in both places.
constexpr turn_field_table turn_fields_for(turn_texts t) {
  return {{grid_field(SLOT_TOOL, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           grid_field(SLOT_WORK_OFFSET, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           grid_field(SLOT_Z_START, LT_Z_START, LT_Z_START_HELP, 1),
           grid_field(SLOT_STOCK, t.stock, t.stock_help, 1),
           grid_field(SLOT_CUT, LT_CUT_DIA, t.cut_help, 1),
           grid_field(SLOT_Z_DIMENSION, LT_Z_DIMENSION, LT_Z_DIMENSION_HELP, 1),
           grid_field(SLOT_DEPTH, LT_DEPTH_OF_CUT, LT_DEPTH_HELP, 1),
           grid_field(SLOT_FEED, t.feed, t.feed_help, 1),
           grid_field(SLOT_MAX_RPM, LT_MAX_RPM, LT_MAX_RPM_HELP, 0),
           grid_field(SLOT_SFM, LT_SFM, LT_SFM_HELP, 0),
           grid_field(SLOT_FILLET, LT_FILLET, LT_FILLET_HELP, 1),
           grid_field(SLOT_NOSE, LT_TOOL_NOSE, LT_TOOL_NOSE_HELP, 1)}};
}

constexpr turn_field_table od_fields_inch = turn_fields_for(od_inch), od_fields_metric = turn_fields_for(od_metric),
                           id_fields_inch = turn_fields_for(id_inch), id_fields_metric = turn_fields_for(id_metric);

// Indexed by the ERR_ constants. The zeros fill positions that check_turn clears but does not set,
// so a new check there needs its text here too.
constexpr int16_t turn_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, LT_DIAMETER_TOO_LARGE,
                                             LT_FILLET_BELOW_NOSE, 0, 0, 0, 0, LT_CHECK_TOOL_OFFSETS};

// First-set-up defaults, inch / metric, in stored units.
struct turn_defaults {
  int32_t depth, feed, nose;
};
constexpr turn_defaults od_defaults_inch{500, 100, 315}, od_defaults_metric{1270, 254, 800},
    id_defaults_inch{300, 60, 315}, id_defaults_metric{762, 152, 800};

input_field_rec od_turn_widgets[turn_slot_count], id_turn_widgets[turn_slot_count];

// Entry i must point at the value of slot i, since the fields, widgets and values of a screen are
// matched by position.
int32_t* const od_turn_value_slots[turn_slot_count] = {
    &od_turn_values.tool,         &od_turn_values.work_offset, &od_turn_values.z_start,     &od_turn_values.stock_dia,
    &od_turn_values.cut_dia,      &od_turn_values.z_dimension, &od_turn_values.depth_of_cut, &od_turn_values.feed,
    &od_turn_values.max_rpm,      &od_turn_values.sfm,         &od_turn_values.fillet,      &od_turn_values.tool_nose};
int32_t* const id_turn_value_slots[turn_slot_count] = {
    &id_turn_values.tool,         &id_turn_values.work_offset, &id_turn_values.z_start,     &id_turn_values.stock_dia,
    &id_turn_values.cut_dia,      &id_turn_values.z_dimension, &id_turn_values.depth_of_cut, &id_turn_values.feed,
    &id_turn_values.max_rpm,      &id_turn_values.sfm,         &id_turn_values.fillet,      &id_turn_values.tool_nose};
// The values that change with the unit system. Tool, work offset, RPM and SFM are left out because
// they are plain counts that a conversion would spoil. The callers pass the length 8 as a literal,
// so it must follow this table.
int32_t* const od_turn_lengths[8] = {&od_turn_values.z_start,      &od_turn_values.stock_dia,
                                     &od_turn_values.cut_dia,      &od_turn_values.z_dimension,
                                     &od_turn_values.depth_of_cut, &od_turn_values.feed,
                                     &od_turn_values.fillet,       &od_turn_values.tool_nose};
int32_t* const id_turn_lengths[8] = {&id_turn_values.z_start,      &id_turn_values.stock_dia,
                                     &id_turn_values.cut_dia,      &id_turn_values.z_dimension,
                                     &id_turn_values.depth_of_cut, &id_turn_values.feed,
                                     &id_turn_values.fillet,       &id_turn_values.tool_nose};

// Names the inch field table as a fixed starting point; set_up_turn puts the right one into a copy
// at each set-up.
const cycle_screen_rec od_turn_screen = {od_turn_fields,         od_turn_widgets,         od_turn_value_slots,
                                         od_fields_inch.f,       turn_slot_count,         &od_turn_current_slot,
                                         &od_turn_sent_flag,     &od_turn_sent_tick,      setup_od_turn_fields,
                                         highlight_od_turn_field, draw_od_turn_picture,   get_od_turn_error_text,
                                         nullptr,                0};
const cycle_screen_rec id_turn_screen = {id_turn_fields,         id_turn_widgets,         id_turn_value_slots,
                                         id_fields_inch.f,       turn_slot_count,         &id_turn_current_slot,
                                         &id_turn_sent_flag,     &id_turn_sent_tick,      setup_id_turn_fields,
                                         highlight_id_turn_field, draw_id_turn_picture,   get_id_turn_error_text,
                                         nullptr,                0};

// Tells the highlight functions on which side to put their arrows and dimension marks.
bool tools_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

// Set-up steps 1-6 of either screen.
void set_up_turn(const cycle_screen_rec* screen, int32_t* const* lengths, turn_values_rec* v, int16_t* units_seen,
                 int16_t* defaults_set, const turn_defaults& inch, const turn_defaults& metric,
                 const cycle_field_def* inch_fields, const cycle_field_def* metric_fields) {
  const int16_t units = int16_t(cycle_metric());
  // The conversion must come before the defaults. On a first set-up in metric the lengths are
  // still zero and convert to zero, and then the metric defaults go in as they are; the other way
  // round, a depth of 1270 that is already metric would be converted again.
  if (units != *units_seen) {
    convert_cycle_lengths(lengths, 8);
    *units_seen = units;
  }
  // Loads the defaults once, while the word is still -1, so values the operator enters later
  // survive a new set-up. Only these three have defaults here; the diameters, Z lengths and fillet
  // stay as they are.
  if (*defaults_set == -1) {
    const turn_defaults& d = units ? metric : inch;
    v->depth_of_cut = d.depth;
    v->feed = d.feed;
    v->tool_nose = d.nose;
    *defaults_set = 0;
  }
  // The screen record is const and shared, so the field table for the current unit goes into a
  // local copy. The pointers in the copy still lead to the same slots, widgets and values.
  cycle_screen_rec s = *screen;
  s.fields = units ? metric_fields : inch_fields;
  fill_cycle_slots(&s);
}

// The checks; the diameters only on OD TURN, where the cut must lie inside
// the stock.
int16_t check_turn(const turn_values_rec& v, int16_t* errors, bool outside, int16_t recompute) {
  // With recompute 0 the values are not looked at: the result comes from the errors stored by the
  // last full check, which may be older than the values.
  if (recompute) {
    for (int16_t i = 0; i < cycle_error_count; ++i) errors[i] = 0;
    errors[ERR_TOOL] = check_cycle_tool(v.tool);
    errors[ERR_WORK_OFFSET] = check_cycle_work_offset(v.work_offset);
    // Equal diameters pass; a stock of 20000 with a cut of 20001 is refused. On ID TURN this
    // position stays 0, as the bore grows from the stock diameter to the cut diameter.
    if (outside) errors[ERR_DIAMETERS] = v.stock_dia < v.cut_dia ? 1 : 0;
    // Mended: the tool path's fillet is the fillet less the nose radius; a
    // fillet below the nose would write an arc of negative radius, which the
    // G71 cannot cut. A fillet equal to the nose is the nose's own corner.
    errors[ERR_FILLET] = v.fillet != 0 && v.fillet < v.tool_nose ? 1 : 0;
    errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(v.tool);
  }
  return any_cycle_error(errors, cycle_error_count);
}

// The six lines. OD TURN approaches outside the stock and cuts its fillet
// clockwise (G02); ID TURN approaches inside the bore and cuts it
// counter-clockwise (G03).
void format_turn(const turn_values_rec& v, bool outside, turn_lines_rec* out) {
  // Works straight from the values and checks nothing, so the caller has to run the checks first,
  // as generate_turn does.
  const bool metric = cycle_metric() != 0;
  // Clearance on X is a diameter, so 0.075 in leaves 0.0375 in on each side of the stock.
  const float cx = outside ? (metric ? 1.905f : 0.075f) : (metric ? 1.27f : 0.05f);
  const float cz = metric ? 1.27f : 0.05f;
  const float z_start = cycle_length(v.z_start), stock = cycle_length(v.stock_dia), cut = cycle_length(v.cut_dia);
  // Mended: the Z DIMENSION is a length from the start point towards the
  // chuck whatever its sign (a machinist's -1.0 is the 1.0 of the field), so
  // the profile always runs toward -Z as the G71 cuts it.
  const float z_end = z_start - std::fabs(cycle_length(v.z_dimension));
  // With no fillet this is negative, for example -0.0315 for a nose of 315; the branch on v.fillet
  // below keeps that value out of the program text.
  const float r = cycle_length(v.fillet) - cycle_length(v.tool_nose);
  // The approach, the end of the profile and the retract share this X, and approach and retract
  // share this Z, so the tool ends where it began. Outside, the clearance is added to the stock
  // diameter; inside, it is taken off so the tool stays within the bore.
  const float clear_x = outside ? stock + cx : stock - cx, clear_z = z_start + cz;
  format_string(out->head, outside ? od_turn_head : id_turn_head, t_word_base(v.tool) + v.tool, v.work_offset,
                v.max_rpm, v.sfm);
  format_string(out->approach, metric ? "G00 X%2.3f; G00 Z%2.3f;" : "G00 X%2.4f; G00 Z%2.4f;", clear_x, clear_z);
  // P101 and Q102 name the first and last block of the profile, so they must match the N101 of the
  // start line and the N102 in each form of the profile line.
  format_string(out->cycle,
                metric ? "G71 P101 Q102 U0 W0 D%2.3f F%2.3f;" : "G71 P101 Q102 U0 W0 D%2.4f F%2.4f;",
                cycle_length(v.depth_of_cut), cycle_length(v.feed));
  format_string(out->start, metric ? "N101 G00 X%2.3f;" : "N101 G00 X%2.4f;", cut);
  // A square shoulder needs no arc. Otherwise, for OD with stock 20000, cut 10000, Z start 0, Z
  // dimension 10000, fillet 1315 and nose 315 in inch, r is 0.1 and z_end is -1.0: the tool goes
  // to X1.0 Z-0.9, arcs to X1.2 Z-1.0 with R0.1, then leaves to X2.075. The arc end moves 2 * r on
  // X because X is a diameter.
  if (v.fillet == 0 || v.fillet == v.tool_nose) {
    if (outside)
      format_string(out->profile,
                    metric ? "G01 X%2.3f Z%2.3f; N102 G01 X%2.3f;" : "G01 X%2.4f Z%2.4f; N102 G01 X%2.4f;", cut,
                    z_end, clear_x);
    else
      format_string(out->profile, metric ? "G01 Z%2.3f; N102 G01 X%2.3f;" : "G01 Z%2.4f; N102 G01 X%2.4f;", z_end,
                    clear_x);
  } else if (outside) {
    // no blank before the G02 block, in either unit
    format_string(out->profile,
                  metric ? "G01 X%2.3f Z%2.3f;G02 X%2.3f Z%2.3f R%2.3f; N102 G01 X%2.3f Z%2.3f;"
                         : "G01 X%2.4f Z%2.4f;G02 X%2.4f Z%2.4f R%2.4f; N102 G01 X%2.4f Z%2.4f;",
                  cut, z_end + r, cut + 2 * r, z_end, r, clear_x, z_end);
  } else {
    // The mirror of the outside case: X falls by 2 * r towards the bore. With a cut of 2.0 and r
    // of 0.1 the arc ends at X1.8. The inch format is the constant that sizes the profile buffer,
    // so the longest text and its room change together.
    format_string(out->profile,
                  metric ? "G01 X%2.3f Z%2.3f; G03 X%2.3f Z%2.3f R%2.3f; N102 G01 X%2.3f Z%2.3f;"
                         : turn_fillet_line_widest,
                  cut, z_end + r, cut - 2 * r, z_end, r, clear_x, z_end);
  }
  format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", clear_x, clear_z);
}

// Shared by both screens, which pass in their own check, formatter and sent words. The lines are
// formatted only after a fresh check has been accepted.
void generate_turn(int16_t (*check)(int16_t), void (*format)(turn_lines_rec*), int16_t* sent_flag,
                   int32_t* sent_tick) {
  // The global key is put back from this copy on the way out, whatever the calls in between do to
  // it; refuse_cycle_key gets the copy's address and can thereby change what is put back.
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  // Without a generation key the check does not run, so the stored errors stay untouched. With
  // one, check(1) judges the values as they are now.
  if (key && refuse_cycle_key(key, check(1), &kept) == 0) {
    leave_manual_axis_mode();
    turn_lines_rec text;
    format(&text);
    // These pointers lead into text, a local that ends with this block, so the lines must be used
    // before hand_off_cycle_lines returns. Their order is the order of the program: the cycle line
    // has to precede the profile it names.
    const char* const lines[] = {text.head, text.approach, text.cycle, text.start,
                                 text.profile, text.retract};
    hand_off_cycle_lines(key, lines, 6, sent_flag, sent_tick);
  }
  conversational_key = kept;
}

// --- pictures ---

void clear_picture_box() {
  set_colour(COLOUR_OUTLINE);
  clear_area(388, Y0 + 16, 622, Y0 + 156);
  draw_frame(388, Y0 + 16, 622, Y0 + 156, 1);
}

void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) { draw_line(x0, Y0 + y0, x1, Y0 + y1); }

// A vertical dimension at x from y0 to y1 (tab-area rows) with arrow heads
// at both ends and extension lines from ext_x out to x + 15.
void vertical_dimension(int16_t x, int16_t y0, int16_t y1, int16_t ext_x) {
  // For the outside stock diameter (x 583, rows 56 to 116, ext_x 488) the extension lines run from
  // 488 to 598 and the shaft from row 58 to 114, which keeps the arrow tips off the extension
  // lines.
  line(ext_x, y0, x + 15, y0);
  line(ext_x, y1, x + 15, y1);
  line(x, y0 + 2, x, y1 - 2);
  draw_arrow_up(x, Y0 + y0 + 2);
  draw_arrow_down(x, Y0 + y1 - 2);
}

// The Z dimension between the shoulder (x 478) and the end (x 558) at row y,
// with extension lines from the part edge at edge_y.
void z_dimension_mark(int16_t y, int16_t edge_y) {
  // The extension lines run 5 pixels past the dimension, away from the part: to row 31 for a mark
  // at 36 above edge 56, and to row 141 for one at 136 below edge 116.
  line(478, edge_y, 478, y + (y > edge_y ? 5 : -5));
  line(558, edge_y, 558, y + (y > edge_y ? 5 : -5));
  line(480, y, 556, y);
  draw_arrow_left(480, Y0 + y);
  draw_arrow_right(556, Y0 + y);
}

// The passes of the stock removal: four hatch lines 5 pixels apart from
// the stock edge, and the depth of one pass dimensioned at x 583.
void depth_of_cut_mark(bool below) {
  // From above the hatch falls on rows 61, 66, 71 and 76, from below on 111, 106, 101 and 96. Both
  // pictures have an edge at 76 and at 96, so the hatch fills the band of removed material in
  // either.
  const int16_t edge = below ? 116 : 56, step = below ? -5 : 5;
  for (int16_t i = 1; i <= 4; ++i) line(483, int16_t(edge + i * step), 556, int16_t(edge + i * step));
  // a is the upper row in both cases, 111 or 56. Five pixels leave no room for arrows between the
  // lines, so the shaft reaches 10 pixels beyond each and the arrows point inward.
  const int16_t a = below ? int16_t(edge - 5) : edge, b = below ? edge : int16_t(edge + 5);
  line(563, a, 598, a);
  line(563, b, 598, b);
  line(583, int16_t(a - 10), 583, int16_t(b + 10));
  draw_arrow_down(583, Y0 + a);
  draw_arrow_up(583, Y0 + b);
}

// Callers that draw marks after the tool picture set the mark colour again first.
void od_tool() { draw_od_tool_picture(559, Y0 + 117); }
void id_tool() { draw_id_tool_picture(558, Y0 + 93); }

}  // namespace

turn_values_rec od_turn_values, id_turn_values;
conv_field_slot_rec od_turn_fields[turn_slot_count], id_turn_fields[turn_slot_count];
conv_field_slot_rec *od_turn_current_slot, *id_turn_current_slot;
// check_turn writes these on a recompute, and both its later calls and the error text function
// read them, so they hold the state of the last full check.
int16_t od_turn_errors[cycle_error_count], id_turn_errors[cycle_error_count];
int16_t od_turn_sent_flag, id_turn_sent_flag;
int32_t od_turn_sent_tick, id_turn_sent_tick;
// Only -1 asks for the defaults. The plain start value 0 reads as already set, so
// reset_cycle_turn_words has to run before the first set-up.
int16_t od_turn_defaults_set, id_turn_defaults_set;
int16_t od_turn_units_seen, id_turn_units_seen;

// --- OD TURN ---

void handle_od_turn_key(int16_t first) {
  // The screen pass runs first, so the lines are generated from the values as this pass leaves
  // them.
  run_cycle_screen_pass(&od_turn_screen, first);
  generate_od_turn_code();
}

void setup_od_turn_fields() {
  set_up_turn(&od_turn_screen, od_turn_lengths, &od_turn_values, &od_turn_units_seen, &od_turn_defaults_set,
              od_defaults_inch, od_defaults_metric, od_fields_inch.f, od_fields_metric.f);
}

// Converts the values but does not touch od_turn_units_seen. The next set-up converts again if
// that word still differs from the current unit, so a caller has to keep it in step.
void convert_od_turn_units() { convert_cycle_lengths(od_turn_lengths, 8); }

int16_t check_od_turn_fields(int16_t recompute) { return check_turn(od_turn_values, od_turn_errors, true, recompute); }

void get_od_turn_error_text() { show_cycle_error_text(od_turn_errors, ERR_NONE, ERR_NONE, turn_messages); }

void format_od_turn_lines(turn_lines_rec* out) { format_turn(od_turn_values, true, out); }

void generate_od_turn_code() {
  generate_turn(check_od_turn_fields, format_od_turn_lines, &od_turn_sent_flag, &od_turn_sent_tick);
}

void draw_od_turn_picture() {
  const int16_t kept = get_colour();
  open_cycle_picture(COLOUR_OUTLINE);
  // Rows 56 and 116 are the stock diameter, 76 and 96 the cut diameter, x 478 the shoulder and x
  // 558 the end of the part. The highlight marks repeat these numbers, so they must move together.
  line(478, 56, 478, 76);
  line(478, 76, 558, 76);
  line(558, 76, 558, 96);
  line(478, 96, 558, 96);
  line(478, 96, 478, 116);
  set_colour(kept);
}

void highlight_od_turn_field() {
  const int16_t kept = get_colour();
  draw_od_turn_picture();
  const bool below = tools_below();
  const conv_field_slot_rec* s = od_turn_current_slot;
  set_colour(COLOUR_MARK);
  // The field is found by comparing slot addresses. The slots without a mark of their own, and a
  // null current slot, fall through to the last branch and get just the tool.
  if (s == &od_turn_fields[SLOT_Z_START]) {
    od_tool();
    set_colour(COLOUR_MARK);
    if (below)
      draw_arrow_up(559, Y0 + 117);
    else
      draw_arrow_down(559, Y0 + 55);
  } else if (s == &od_turn_fields[SLOT_STOCK]) {
    vertical_dimension(583, 56, 116, 488);
  } else if (s == &od_turn_fields[SLOT_CUT]) {
    od_tool();
    set_colour(COLOUR_MARK);
    vertical_dimension(583, 76, 96, 568);
  } else if (s == &od_turn_fields[SLOT_Z_DIMENSION]) {
    od_tool();
    set_colour(COLOUR_MARK);
    if (below)
      z_dimension_mark(36, 56);
    else
      z_dimension_mark(136, 116);
  } else if (s == &od_turn_fields[SLOT_DEPTH]) {
    depth_of_cut_mark(below);
  } else if (s == &od_turn_fields[SLOT_FILLET]) {
    // Draws the two shoulder lines of the outline again in the mark colour, at the corners where
    // the fillet goes.
    line(478, 56, 478, 76);
    line(478, 96, 478, 116);
    od_tool();
  } else {
    od_tool();
  }
  set_colour(kept);
}

// --- ID TURN ---

void handle_id_turn_key(int16_t first) {
  run_cycle_screen_pass(&id_turn_screen, first);
  generate_id_turn_code();
}

void setup_id_turn_fields() {
  set_up_turn(&id_turn_screen, id_turn_lengths, &id_turn_values, &id_turn_units_seen, &id_turn_defaults_set,
              id_defaults_inch, id_defaults_metric, id_fields_inch.f, id_fields_metric.f);
}

// As on OD TURN, the units-seen word is left alone.
void convert_id_turn_units() { convert_cycle_lengths(id_turn_lengths, 8); }

int16_t check_id_turn_fields(int16_t recompute) {
  return check_turn(id_turn_values, id_turn_errors, false, recompute);
}

void get_id_turn_error_text() { show_cycle_error_text(id_turn_errors, ERR_NONE, ERR_NONE, turn_messages); }

void format_id_turn_lines(turn_lines_rec* out) { format_turn(id_turn_values, false, out); }

void generate_id_turn_code() {
  generate_turn(check_id_turn_fields, format_id_turn_lines, &id_turn_sent_flag, &id_turn_sent_tick);
}

void draw_id_turn_picture() {
  const int16_t kept = get_colour();
  // Wipes the whole box, so the marks of the field that had the focus before disappear when the
  // highlight redraws the picture.
  clear_picture_box();
  set_colour(COLOUR_OUTLINE);
  line(388, 27, 388, 145);
  // outer wall, top
  line(388, 46, 558, 46);
  line(558, 46, 558, 56);
  line(558, 56, 498, 56);
  // the bore
  line(388, 76, 478, 76);
  line(388, 96, 478, 96);
  // outer wall, bottom
  line(498, 116, 558, 116);
  line(558, 116, 558, 126);
  line(558, 126, 388, 126);
  // the shoulders
  line(498, 56, 478, 56);
  line(478, 56, 478, 76);
  line(478, 96, 478, 116);
  line(478, 116, 498, 116);
  // break marks at the cut-away end
  set_colour(COLOUR_BREAK);
  // Each mark is a zigzag of three strokes, 6 pixels to either side of the wall line at x 388.
  line(388, 28, 394, 34);
  line(394, 34, 382, 39);
  line(382, 39, 388, 45);
  line(388, 127, 394, 133);
  line(394, 133, 382, 138);
  line(382, 138, 388, 144);
  set_colour(kept);
}

void highlight_id_turn_field() {
  const int16_t kept = get_colour();
  draw_id_turn_picture();
  const bool below = tools_below();
  const conv_field_slot_rec* s = id_turn_current_slot;
  set_colour(COLOUR_MARK);
  if (s == &id_turn_fields[SLOT_Z_START]) {
    id_tool();
    set_colour(COLOUR_MARK);
    if (below)
      draw_arrow_down(558, Y0 + 93);
    else
      draw_arrow_up(558, Y0 + 78);
  } else if (s == &id_turn_fields[SLOT_STOCK]) {
    // The other way round from OD TURN: the stock diameter is the small bore, rows 76 to 96, and
    // the cut diameter the larger one, rows 56 to 116.
    vertical_dimension(583, 76, 96, 488);
  } else if (s == &id_turn_fields[SLOT_CUT]) {
    vertical_dimension(583, 56, 116, 568);
  } else if (s == &id_turn_fields[SLOT_Z_DIMENSION]) {
    // The dimension sits outside the outer wall, whose edges are rows 46 and 126, and on the side
    // opposite to the one OD TURN uses for the same switch state.
    if (below)
      z_dimension_mark(137, 126);
    else
      z_dimension_mark(36, 46);
  } else if (s == &id_turn_fields[SLOT_DEPTH]) {
    depth_of_cut_mark(below);
  } else if (s == &id_turn_fields[SLOT_FILLET]) {
    line(498, 56, 478, 56);
    line(478, 56, 478, 76);
    line(478, 96, 478, 116);
    line(478, 116, 498, 116);
    id_tool();
  } else {
    id_tool();
  }
  set_colour(kept);
}

void reset_cycle_turn_words() {
  // Clears both sets first, so every length is zero until the set-up loads its defaults or the
  // operator enters one; the four counts then get usable values here because set_up_turn has none
  // for them.
  for (turn_values_rec* v : {&od_turn_values, &id_turn_values}) {
    *v = turn_values_rec{};
    v->tool = 1;
    v->work_offset = 54;
    v->max_rpm = 1000;
    v->sfm = 200;
  }
  for (conv_field_slot_rec& s : od_turn_fields) s = conv_field_slot_rec{};
  for (conv_field_slot_rec& s : id_turn_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : od_turn_widgets) w = input_field_rec{};
  for (input_field_rec& w : id_turn_widgets) w = input_field_rec{};
  od_turn_current_slot = nullptr;
  id_turn_current_slot = nullptr;
  for (int16_t& e : od_turn_errors) e = 0;
  for (int16_t& e : id_turn_errors) e = 0;
  od_turn_sent_flag = 0;
  id_turn_sent_flag = 0;
  od_turn_sent_tick = 0;
  id_turn_sent_tick = 0;
  // Makes the next set-up of each screen load its defaults. The units-seen words go to 0, inch,
  // which suits the zero lengths in either unit.
  od_turn_defaults_set = -1;
  id_turn_defaults_set = -1;
  od_turn_units_seen = 0;
  id_turn_units_seen = 0;
}
