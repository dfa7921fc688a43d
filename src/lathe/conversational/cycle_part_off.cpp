// The PART OFF and PART OFF WITH PECK screens of the GROOVING strip: a
// finished part of a given length cut off the bar with a parting blade at
// one Z position, down to a diameter (0 parts it off completely), in one
// feed move (G01) or in the pecks of the G75 cycle. Columns of 4, 4 and 2
// (PART OFF) or 3 (PART OFF WITH PECK) fields; the twins share their
// layout and steps through one record of their differences and keep
// separate values. LATHE; CNC thread, inside the display task's pass of
// page 32.
#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_groove.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

namespace {

// Both screens run the same steps, each taking a part_off_twin that names one screen's tables,
// values and flags; the public functions at the end only bind a step to plain_twin or peck_twin. A
// key handler runs the screen pass and then tries to generate, and generation rechecks the tool
// and offsets, formats six lines from the stored values and hands them over. Values live as
// integer counts and become floats only while the lines are formatted. reset_cycle_part_off_words
// has to run before the first set-up, since it arms the flag that makes set_up write the default
// feed and peck.
constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_OUTSIDE_DIA = 2069, LT_CUT_DIA = 2070,
                  LT_PART_LENGTH = 2194, LT_TOOL_WIDTH = 2170, LT_PART_OFF_HELP_FIRST = 2197,
                  LT_PECK_HELP_FIRST = 2205, LT_PECK_VALUE = 2202, LT_PECK_VALUE_HELP = 2210,
                  LT_FEED_PER_REV = 2063, LT_FEED_PER_REV_HELP = 2064, LT_MM_PER_REV = 2065,
                  LT_MM_PER_REV_HELP = 2066, LT_MAX_RPM = 2264, LT_MAX_RPM_HELP = 2268, LT_SFM = 2265,
                  LT_SFM_HELP = 2269;
// A slot number is column * 4 + row, and it indexes the field table and the value pointers alike.
// Slot 9 differs between the twins: SFM on PART OFF, the peck on PART OFF WITH PECK, where SFM
// moves to slot 10.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_OUTSIDE = 3, SLOT_CUT = 4,
                  SLOT_PART_LENGTH = 5, SLOT_TOOL_WIDTH = 6, SLOT_FEED = 7, SLOT_MAX_RPM = 8, SLOT_NINTH = 9,
                  SLOT_PECK_SFM = 10;
// These are indices into the error arrays and into part_off_messages. ERR_NONE is one past the
// last entry, so it can never name a real error.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TOOL_OFFSETS = 11, ERR_NONE = part_off_error_count;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_CUT_DIA = 55, COLOUR_MARK = 71;
constexpr int16_t Y0 = 21;  // top of the tab area
constexpr int32_t default_feed_inch = 30, default_feed_metric = 76;     // 0.0030 in, 0.076 mm per revolution
constexpr int32_t default_peck_inch = 500, default_peck_metric = 1270;  // 0.0500 in, 1.270 mm

// Up and down walk the used slots and wrap; left and right keep the row
// across the columns and wrap. A row with no slot in the third column
// swaps its two slots both ways.
constexpr cycle_field_def part_off_field(int16_t slot, int16_t used, int16_t label, int16_t help, int16_t length) {
  // Slot 9 of 10 used gives column 2, row 1, so left goes to slot 5 and right wraps to slot 1.
  const int16_t col = slot / 4, row = slot % 4;
  const bool full_row = 8 + row < used;
  int16_t left, right;
  // 8 + row is the slot this row would have in the third column. With 10 slots used only rows 0
  // and 1 are full; with 11, row 2 is full as well; row 3 never is.
  if (full_row) {
    // Adding 2 modulo 3 steps one column back without a negative remainder: from column 0 it gives
    // 2.
    left = int16_t(((col + 2) % 3) * 4 + row);
    right = int16_t(((col + 1) % 3) * 4 + row);
  } else {
    // Slot 6 on PART OFF is column 1, row 2, so both directions give slot 2, and from slot 2 both
    // give 6.
    left = right = int16_t(col ? row : row + 4);
  }
  return cycle_grid_field(slot, used, label, help, length, left, right);
}

// The array sits in a struct because a function cannot return a bare array, and
// part_off_fields_for has to return the whole table at compile time.
struct part_off_field_table {
  cycle_field_def f[part_off_slot_count];
};

// The help texts of slots 3-6 are four numbers in a row.
constexpr part_off_field_table part_off_fields_for(bool peck, int16_t feed, int16_t feed_help) {
  const int16_t used = peck ? part_off_slot_count : part_off_used_slots;
  const int16_t help = peck ? LT_PECK_HELP_FIRST : LT_PART_OFF_HELP_FIRST;
  // Entries must stand in slot order, because their position is what pairs them with the value
  // pointers. On PART OFF the eleventh is an empty definition, and the screen record counts only
  // ten slots.
  return {{part_off_field(SLOT_TOOL, used, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           part_off_field(SLOT_WORK_OFFSET, used, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           part_off_field(SLOT_Z_START, used, LT_Z_START, LT_Z_START_HELP, 1),
           part_off_field(SLOT_OUTSIDE, used, LT_OUTSIDE_DIA, help, 1),
           part_off_field(SLOT_CUT, used, LT_CUT_DIA, int16_t(help + 1), 1),
           part_off_field(SLOT_PART_LENGTH, used, LT_PART_LENGTH, int16_t(help + 2), 1),
           part_off_field(SLOT_TOOL_WIDTH, used, LT_TOOL_WIDTH, int16_t(help + 3), 1),
           part_off_field(SLOT_FEED, used, feed, feed_help, 1),
           part_off_field(SLOT_MAX_RPM, used, LT_MAX_RPM, LT_MAX_RPM_HELP, 0),
           peck ? part_off_field(SLOT_NINTH, used, LT_PECK_VALUE, LT_PECK_VALUE_HELP, 1)
                : part_off_field(SLOT_NINTH, used, LT_SFM, LT_SFM_HELP, 0),
           peck ? part_off_field(SLOT_PECK_SFM, used, LT_SFM, LT_SFM_HELP, 0) : cycle_field_def{}}};
}

// All four tables are built at compile time. The inch and metric ones of a twin differ only in the
// label and help text of the feed field.
constexpr part_off_field_table plain_inch = part_off_fields_for(false, LT_FEED_PER_REV, LT_FEED_PER_REV_HELP);
constexpr part_off_field_table plain_metric = part_off_fields_for(false, LT_MM_PER_REV, LT_MM_PER_REV_HELP);
constexpr part_off_field_table peck_inch = part_off_fields_for(true, LT_FEED_PER_REV, LT_FEED_PER_REV_HELP);
constexpr part_off_field_table peck_metric = part_off_fields_for(true, LT_MM_PER_REV, LT_MM_PER_REV_HELP);

// Indexed by error number. Entries 2 to 10 have no text because check leaves those errors at 0.
constexpr int16_t part_off_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 LT_CHECK_TOOL_OFFSETS};

input_field_rec part_off_widgets[part_off_slot_count], part_off_peck_widgets[part_off_slot_count];

// Values by slot; PART OFF's eleventh slot has none.
int32_t* const part_off_value_slots[part_off_slot_count] = {
    &part_off_values.tool,        &part_off_values.work_offset, &part_off_values.z_start,
    &part_off_values.outside_dia, &part_off_values.cut_dia,     &part_off_values.part_length,
    &part_off_values.tool_width,  &part_off_values.feed,        &part_off_values.max_rpm,
    &part_off_values.sfm,         nullptr};
// The order follows the slots and not the struct: peck comes before sfm here, although the struct
// declares it last.
int32_t* const part_off_peck_value_slots[part_off_slot_count] = {
    &part_off_peck_values.tool,        &part_off_peck_values.work_offset, &part_off_peck_values.z_start,
    &part_off_peck_values.outside_dia, &part_off_peck_values.cut_dia,     &part_off_peck_values.part_length,
    &part_off_peck_values.tool_width,  &part_off_peck_values.feed,        &part_off_peck_values.max_rpm,
    &part_off_peck_values.peck,        &part_off_peck_values.sfm};
// The values a change of units converts. Feed counts as a length; tool, work offset, max RPM and
// SFM are plain counts and must stay out of the list.
int32_t* const part_off_lengths[6] = {&part_off_values.z_start,     &part_off_values.outside_dia,
                                      &part_off_values.cut_dia,     &part_off_values.part_length,
                                      &part_off_values.tool_width,  &part_off_values.feed};
int32_t* const part_off_peck_lengths[7] = {&part_off_peck_values.z_start,    &part_off_peck_values.outside_dia,
                                           &part_off_peck_values.cut_dia,    &part_off_peck_values.part_length,
                                           &part_off_peck_values.tool_width, &part_off_peck_values.feed,
                                           &part_off_peck_values.peck};

// The record names the inch field table; set_up swaps in the metric one on a copy when needed.
const cycle_screen_rec part_off_screen = {
    part_off_fields,       part_off_widgets,         part_off_value_slots, plain_inch.f,
    part_off_used_slots,   &part_off_current_slot,   &part_off_sent_flag,  &part_off_sent_tick,
    setup_part_off_fields, highlight_part_off_field, draw_part_off_picture, get_part_off_error_text,
    nullptr,               0};
const cycle_screen_rec part_off_peck_screen = {
    part_off_peck_fields,       part_off_peck_widgets,         part_off_peck_value_slots, peck_inch.f,
    part_off_slot_count,        &part_off_peck_current_slot,   &part_off_peck_sent_flag,  &part_off_peck_sent_tick,
    setup_part_off_peck_fields, highlight_part_off_peck_field, draw_part_off_peck_picture,
    get_part_off_peck_error_text, nullptr,                      0};

// What the twins do differently, for the steps they share.
struct part_off_twin {
  const cycle_screen_rec* screen;
  const part_off_field_table *inch, *metric;
  part_off_values_rec* values;
  // Pointers to the values that a unit change converts; length_count must equal the number of
  // entries, 6 for PART OFF and 7 with the peck.
  int32_t* const* lengths;
  int16_t length_count;
  int16_t* errors;
  // -1 until the first set-up has written the default feed and peck, 0 afterwards.
  int16_t* defaults_set;
  // The cycle_metric() result that the stored lengths were last brought into line with by set_up.
  int16_t* units_seen;
  bool peck;
};

const part_off_twin plain_twin{&part_off_screen,  &plain_inch,     &plain_metric,         &part_off_values,
                               part_off_lengths,  6,               part_off_errors,       &part_off_defaults_set,
                               &part_off_units_seen, false};
const part_off_twin peck_twin{&part_off_peck_screen,  &peck_inch,          &peck_metric,
                              &part_off_peck_values,  part_off_peck_lengths, 7,
                              part_off_peck_errors,   &part_off_peck_defaults_set, &part_off_peck_units_seen,
                              true};

// Conversion has to come before the defaults. The defaults are written directly in the current
// units, so converting after them would scale a fresh metric 76 a second time.
void set_up(const part_off_twin& t) {
  const int16_t units = cycle_metric();
  if (units != *t.units_seen) {
    convert_cycle_lengths(t.lengths, t.length_count);
    *t.units_seen = units;
  }
  // Runs once after a reset, so a feed or peck the operator has entered later is not overwritten
  // when the screen is set up again.
  if (*t.defaults_set == -1) {
    t.values->feed = units ? default_feed_metric : default_feed_inch;
    if (t.peck) t.values->peck = units ? default_peck_metric : default_peck_inch;
    *t.defaults_set = 0;
  }
  // The shared record is const, so the unit-dependent table goes into a local copy that lives only
  // for this call.
  cycle_screen_rec screen = *t.screen;
  screen.fields = (units ? t.metric : t.inch)->f;
  fill_cycle_slots(&screen);
}

// With recompute 0 this only reports on the errors left by the last full check; otherwise it
// clears the whole array first, so that no old error survives.
int16_t check(const part_off_twin& t, int16_t recompute) {
  if (recompute) {
    for (int16_t i = 0; i < part_off_error_count; ++i) t.errors[i] = 0;
    t.errors[ERR_TOOL] = check_cycle_tool(t.values->tool);
    t.errors[ERR_WORK_OFFSET] = check_cycle_work_offset(t.values->work_offset);
    t.errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(t.values->tool);
  }
  return any_cycle_error(t.errors, part_off_error_count);
}

// Worked case in inches: Z start 0, outside 2.0, cut 0, length 1.0, blade 0.125. The tool
// approaches at X2.05 Z0.05, moves to Z-1.125, cuts to X0, backs out to X2.05 and returns to
// Z0.05.
void format_lines(const part_off_twin& t, part_off_lines_rec* out) {
  const part_off_values_rec& v = *t.values;
  const bool metric = cycle_metric() != 0;
  // X is programmed as a diameter, so 0.05 in leaves 0.025 in per side, while in Z the full 0.05
  // in applies. 1.27 mm is the same distance.
  const float ca = metric ? 1.27f : 0.05f;  // clearance on the diameter and in Z
  const float zs = cycle_length(v.z_start), d0 = cycle_length(v.outside_dia), dc = cycle_length(v.cut_dia),
              l = cycle_length(v.part_length), wt = cycle_length(v.tool_width), f = cycle_length(v.feed);
  const float xa = d0 + ca, za = zs + ca;
  // Taking off the blade width puts the blade's other corner at zs - l, so the cut eats into the
  // bar and the part keeps its full length: 0 - 1.0 - 0.125 = -1.125.
  const float zp = (zs - l) - wt;  // the blade's chuck-side corner at the parting position
  format_string(out->head,
                t.peck ? ";(PART OFF WITH PECK); T%ld; G%ld; G50 S%ld; G96 S%ld M03;"
                       : ";(PART OFF); T%ld; G%ld; G50 S%ld; G96 S%ld M03;",
                t_word_base(v.tool) + v.tool, v.work_offset, v.max_rpm, v.sfm);
  // X and Z are separate blocks, so the tool reaches the clearance diameter before it moves in Z.
  // Metric formats print three decimals, matching the 0.001 mm count, and inch formats four.
  format_string(out->approach, metric ? "G00 X%2.3f; G00 Z%2.3f;" : "G00 X%2.4f; G00 Z%2.4f;", xa, za);
  const char* const move = metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;";
  format_string(out->start, move, xa, zp);
  if (t.peck)
    format_string(out->cut, metric ? "G75 X%2.3f Z%2.3f I%2.3f F%2.3f;" : "G75 X%2.4f Z%2.4f I%2.4f F%2.4f;", dc, zp,
                  cycle_length(v.peck), f);
  else
    format_string(out->cut, metric ? "G01 X%2.3f Z%2.3f F%2.3f;" : "G01 X%2.4f Z%2.4f F%2.4f;", dc, zp, f);
  // The blade must leave the cut in X before any Z move. A single combined move back to the
  // approach point would drive it sideways into the wall of the cut.
  format_string(out->clear, metric ? "G00 X%2.3f;" : "G00 X%2.4f;", xa);
  format_string(out->retract, move, xa, za);
}

// The key is saved first and written back on every path. refuse_cycle_key receives the address of
// the saved copy, so it can change what is put back.
void generate(const part_off_twin& t) {
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  // The check runs only when there is a generation key, and always with recompute set, so the
  // decision rests on the present values and not on stored errors.
  if (key && refuse_cycle_key(key, check(t, 1), &kept) == 0) {
    leave_manual_axis_mode();
    part_off_lines_rec text;
    format_lines(t, &text);
    // The order here is the order of the program lines. The pointers lead into the local text
    // buffers, so they are valid only until this block ends.
    const char* const lines[] = {text.head, text.approach, text.start, text.cut, text.clear, text.retract};
    hand_off_cycle_lines(key, lines, 6, t.screen->sent_flag, t.screen->sent_tick);
  }
  conversational_key = kept;
}

// Tells the highlight marks which side of the part to use; a mark that depends on it has one set
// of rows for each answer.
bool tools_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

// Takes rows counted from the top of the tab area. The arrow calls do not go through here, so
// their callers add Y0 themselves.
void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_line(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1));
}

void draw_picture() {
  const int16_t kept = get_colour();
  open_cycle_picture(COLOUR_OUTLINE);
  // the parting cut, ten pixels wide, and the part beyond it
  line(478, 56, 478, 116);
  line(488, 56, 488, 116);
  line(488, 56, 558, 56);
  line(558, 56, 558, 116);
  line(488, 116, 558, 116);
  // the diameter to cut across the stock and the part
  set_colour(COLOUR_CUT_DIA);
  // Rows 76 and 96 lie evenly about row 86, the middle of a part drawn from 56 to 116. The ends
  // stop one pixel short of the walls so they do not overdraw them.
  line(399, 76, 477, 76);
  line(399, 96, 477, 96);
  line(489, 76, 557, 76);
  line(489, 96, 557, 96);
  set_colour(kept);
}

void highlight(const part_off_twin& t) {
  const int16_t kept = get_colour();
  draw_picture();
  set_colour(COLOUR_MARK);
  const conv_field_slot_rec* s = *t.screen->current_slot;
  // The slot number is the distance of the current slot from the start of the array. With no
  // current slot it is -1, which matches no mark and leaves just the tool drawn.
  const int16_t slot = s ? int16_t(s - t.screen->slots) : -1;
  const bool below = tools_below();
  // The twin has to be tested too, because slot 9 on PART OFF is SFM and has no mark of its own.
  const bool peck_field = t.peck && slot == SLOT_NINTH;
  if (slot != SLOT_Z_START && slot != SLOT_OUTSIDE && !peck_field) {
    draw_part_off_tool_picture(558, Y0 + 116);
    // The mark colour is set again so that the marks below do not depend on the colour the tool
    // drawing leaves behind.
    set_colour(COLOUR_MARK);
  }
  if (slot == SLOT_Z_START) {
    if (below)
      draw_arrow_up(559, Y0 + 117);
    else
      draw_arrow_down(559, Y0 + 54);
  } else if (slot == SLOT_OUTSIDE) {
    line(563, 56, 598, 56);
    line(563, 116, 598, 116);
    draw_arrow_up(583, Y0 + 58);
    line(583, 58, 583, 114);
    draw_arrow_down(583, Y0 + 114);
  } else if (slot == SLOT_CUT) {
    line(563, 76, 598, 76);
    line(563, 96, 598, 96);
    draw_arrow_down(583, Y0 + 74);
    draw_arrow_up(583, Y0 + 98);
  } else if (slot == SLOT_PART_LENGTH) {
    // The length dimension goes above the part when tools_below() is true and beneath it
    // otherwise, the opposite side from the Z start arrow.
    const int16_t e0 = below ? 27 : 121, e1 = below ? 51 : 146, y = below ? 36 : 136;
    line(488, e0, 488, e1);
    line(558, e0, 558, e1);
    draw_arrow_left(490, int16_t(Y0 + y));
    line(490, y, 556, y);
    draw_arrow_right(556, int16_t(Y0 + y));
  } else if (slot == SLOT_TOOL_WIDTH) {
    const int16_t y = below ? 121 : 51;
    draw_arrow_left(570, int16_t(Y0 + y));
    draw_arrow_right(556, int16_t(Y0 + y));
  } else if (peck_field) {
    // Five short strokes, five rows apart, stand for the pecks inside the cut. They run from the
    // top edge (56 to 76) or up to the bottom edge (96 to 116).
    const int16_t first = below ? 96 : 56;
    for (int16_t y = first; y <= first + 20; y += 5) line(480, y, 486, y);
    // The two long lines bracket the outermost pair of strokes, 56 and 61 or 111 and 116, so the
    // dimension shows exactly one peck.
    const int16_t a = below ? 111 : 56, b = below ? 116 : 61;
    line(493, a, 598, a);
    line(493, b, 598, b);
    draw_arrow_down(583, int16_t(Y0 + (below ? 109 : 54)));
    draw_arrow_up(583, int16_t(Y0 + (below ? 118 : 63)));
  }
  set_colour(kept);
}

// Feed and peck stay 0 here because their defaults depend on the units; set_up fills them in.
void reset_twin(part_off_values_rec* v, conv_field_slot_rec* fields, input_field_rec* widgets) {
  *v = part_off_values_rec{};
  v->tool = 1;
  v->work_offset = 54;
  v->max_rpm = 500;
  v->sfm = 200;
  clear_cycle_slots(fields, widgets, part_off_slot_count);
}

}  // namespace

// Static storage starts at zero, which for defaults_set would mean already done. Only the reset
// makes it -1, and without that feed and peck would stay 0.
part_off_values_rec part_off_values, part_off_peck_values;
conv_field_slot_rec part_off_fields[part_off_slot_count], part_off_peck_fields[part_off_slot_count];
conv_field_slot_rec *part_off_current_slot, *part_off_peck_current_slot;
int16_t part_off_errors[part_off_error_count], part_off_peck_errors[part_off_error_count];
int16_t part_off_sent_flag, part_off_peck_sent_flag;
int32_t part_off_sent_tick, part_off_peck_sent_tick;
int16_t part_off_defaults_set, part_off_peck_defaults_set;
int16_t part_off_units_seen, part_off_peck_units_seen;

void handle_part_off_key(int16_t first) {
  run_cycle_screen_pass(&part_off_screen, first);
  generate_part_off_code();
}
void draw_part_off_picture() { draw_picture(); }
void highlight_part_off_field() { highlight(plain_twin); }
void setup_part_off_fields() { set_up(plain_twin); }
void generate_part_off_code() { generate(plain_twin); }
int16_t check_part_off_fields(int16_t recompute) { return check(plain_twin, recompute); }
void get_part_off_error_text() {
  show_cycle_error_text(part_off_errors, part_off_error_count, ERR_NONE, part_off_messages);
}
void convert_part_off_units() { convert_cycle_lengths(part_off_lengths, 6); }
// Formats whatever values are stored, with no check and no handing over.
void format_part_off_lines(part_off_lines_rec* out) { format_lines(plain_twin, out); }

void handle_part_off_peck_key(int16_t first) {
  run_cycle_screen_pass(&part_off_peck_screen, first);
  generate_part_off_peck_code();
}
void draw_part_off_peck_picture() { draw_picture(); }
void highlight_part_off_peck_field() { highlight(peck_twin); }
void setup_part_off_peck_fields() { set_up(peck_twin); }
void generate_part_off_peck_code() { generate(peck_twin); }
int16_t check_part_off_peck_fields(int16_t recompute) { return check(peck_twin, recompute); }
void get_part_off_peck_error_text() {
  show_cycle_error_text(part_off_peck_errors, part_off_error_count, ERR_NONE, part_off_messages);
}
void convert_part_off_peck_units() { convert_cycle_lengths(part_off_peck_lengths, 7); }
void format_part_off_peck_lines(part_off_lines_rec* out) { format_lines(peck_twin, out); }

void reset_cycle_part_off_words() {
  reset_twin(&part_off_values, part_off_fields, part_off_widgets);
  reset_twin(&part_off_peck_values, part_off_peck_fields, part_off_peck_widgets);
  // With no current slot, highlight draws the picture and the tool but no field mark.
  part_off_current_slot = nullptr;
  part_off_peck_current_slot = nullptr;
  for (int16_t i = 0; i < part_off_error_count; ++i) {
    part_off_errors[i] = 0;
    part_off_peck_errors[i] = 0;
  }
  part_off_sent_flag = 0;
  part_off_peck_sent_flag = 0;
  part_off_sent_tick = 0;
  part_off_peck_sent_tick = 0;
  part_off_defaults_set = -1;
  part_off_peck_defaults_set = -1;
  // 0 stands for inch. If the machine is metric, the first set-up therefore runs a conversion,
  // which meets only zero lengths, and then writes the metric defaults.
  part_off_units_seen = 0;
  part_off_peck_units_seen = 0;
}
