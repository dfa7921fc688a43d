// The TAP and REVERSE TAP screens of the DRILL & TAP strip: a thread tapped
// into the centre of the part's face by the G84 (right-hand) or G184
// (left-hand) tapping cycle on X 0, from a clearance plane in front of the
// start point down to the tap depth, at the pitch the threads per inch (or
// the metric pitch) give. Six fields, slots 0-3 in the first column and 4-5
// in the second; the twins share their layout and steps through one record
// of their differences and keep separate values. LATHE; CNC thread, inside
// the display task's pass of page 32.
#include "lathe/conversational/cycle_thread.h"

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

namespace {

constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_TAP_DEPTH = 2139, LT_TAP_DEPTH_HELP = 2142,
                  LT_TAP_RPM_HELP = 2143, LT_REVERSE_DEPTH_HELP = 2150, LT_REVERSE_RPM_HELP = 2151,
                  LT_TPI = 2144, LT_TPI_HELP = 2145, LT_PITCH = 2146, LT_PITCH_HELP = 2147,
                  LT_SPINDLE_RPM = 1808;
// These numbers index the field table, the value pointers, the slots and the widgets alike, so a
// slot that moves here has to move in tap_fields_for and TAP_VALUE_SLOTS too; both are filled by
// position.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_DEPTH = 3, SLOT_PITCH = 4,
                  SLOT_RPM = 5;
// Flags 2 to 5 are cleared by check and not raised by it. ERR_NONE lies one past the last flag: it
// sizes the message table and is the index that stands for no error.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TOOL_OFFSETS = 6, ERR_NONE = tap_error_count;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_FACE = 55, COLOUR_MARK = 71;
// The line helper below adds this; arrows and zigzags are called directly, so their callers add it
// themselves.
constexpr int16_t Y0 = 21;                // top of the tab area
constexpr int32_t KIND_THOUSANDTHS = 0;   // three decimals, no unit
constexpr int32_t default_rpm = 350;

// Up and down walk the six slots and wrap; left and right go to the same row
// of the other column, and the two rows alone in the first column keep the focus.
constexpr cycle_field_def tap_field(int16_t slot, int16_t label, int16_t help, int16_t length) {
  // Slot 0 leads to 4 and 5 to 1, and back. Slots 2 and 3 would lead to 6 and 7, which this screen
  // does not have, so they lead to themselves.
  const int16_t other = slot == SLOT_Z_START || slot == SLOT_DEPTH ? slot : int16_t(slot < 4 ? slot + 4 : slot - 4);
  return cycle_grid_field(slot, tap_slot_count, label, help, length, other, other);
}

// The array sits in a struct because a function cannot return a bare array, and tap_fields_for has
// to return one at compile time.
struct tap_field_table {
  cycle_field_def f[tap_slot_count];
};

// Only the start point and the depth carry the length flag. The pitch is marked as a count, since
// its number reads as threads per inch or as millimetres and must not get a length's unit kind;
// set_up gives it its own kind.
constexpr tap_field_table tap_fields_for(int16_t depth_help, int16_t rpm_help, int16_t pitch, int16_t pitch_help) {
  return {{tap_field(SLOT_TOOL, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           tap_field(SLOT_WORK_OFFSET, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           tap_field(SLOT_Z_START, LT_Z_START, LT_Z_START_HELP, 1),
           tap_field(SLOT_DEPTH, LT_TAP_DEPTH, depth_help, 1),
           tap_field(SLOT_PITCH, pitch, pitch_help, 0),
           tap_field(SLOT_RPM, LT_SPINDLE_RPM, rpm_help, 0)}};
}

constexpr tap_field_table tap_inch = tap_fields_for(LT_TAP_DEPTH_HELP, LT_TAP_RPM_HELP, LT_TPI, LT_TPI_HELP);
constexpr tap_field_table tap_metric = tap_fields_for(LT_TAP_DEPTH_HELP, LT_TAP_RPM_HELP, LT_PITCH, LT_PITCH_HELP);
constexpr tap_field_table reverse_inch =
    tap_fields_for(LT_REVERSE_DEPTH_HELP, LT_REVERSE_RPM_HELP, LT_TPI, LT_TPI_HELP);
constexpr tap_field_table reverse_metric =
    tap_fields_for(LT_REVERSE_DEPTH_HELP, LT_REVERSE_RPM_HELP, LT_PITCH, LT_PITCH_HELP);

// Placed by the ERR_ indexes. A 0 means the flag has no text of its own, so show_cycle_error_text
// shows nothing for it.
constexpr int16_t tap_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0,
                                            LT_CHECK_TOOL_OFFSETS};

input_field_rec tap_widgets[tap_slot_count], reverse_tap_widgets[tap_slot_count];

#define TAP_VALUE_SLOTS(v) {&v.tool, &v.work_offset, &v.z_start, &v.depth, &v.pitch, &v.rpm}
// Only addresses are taken here, so it does no harm that the value records are defined further
// down.
int32_t* const tap_value_slots[tap_slot_count] = TAP_VALUE_SLOTS(tap_values);
int32_t* const reverse_tap_value_slots[tap_slot_count] = TAP_VALUE_SLOTS(reverse_tap_values);
#undef TAP_VALUE_SLOTS
// The threads per inch are not lengths: a unit change leaves the number as it stands.
constexpr int16_t tap_length_count = 2;
// A new length field has to be listed here and counted in tap_length_count, or its digits would
// stand still while the unit changes. An inch value of 10000 (1.0000) becomes 25400 (25.400 mm)
// and comes back as 10000, but truncation can lose the smallest values: 1 becomes 2, and 2 becomes
// 0.
int32_t* const tap_lengths[tap_length_count] = {&tap_values.z_start, &tap_values.depth};
int32_t* const reverse_tap_lengths[tap_length_count] = {&reverse_tap_values.z_start, &reverse_tap_values.depth};

// The inch table is only a starting value; set_up swaps in the table of the current unit on a copy
// of this record.
const cycle_screen_rec tap_screen = {tap_fields,        tap_widgets,         tap_value_slots,  tap_inch.f,
                                     tap_slot_count,    &tap_current_slot,   &tap_sent_flag,   &tap_sent_tick,
                                     setup_tap_fields,  highlight_tap_field, draw_tap_picture, get_tap_error_text,
                                     nullptr,           0};
const cycle_screen_rec reverse_tap_screen = {
    reverse_tap_fields,       reverse_tap_widgets,         reverse_tap_value_slots,  reverse_inch.f,
    tap_slot_count,           &reverse_tap_current_slot,   &reverse_tap_sent_flag,   &reverse_tap_sent_tick,
    setup_reverse_tap_fields, highlight_reverse_tap_field, draw_reverse_tap_picture, get_reverse_tap_error_text,
    nullptr,                  0};

// What the twins do differently, for the steps they share.
struct tap_twin {
  const cycle_screen_rec* screen;
  const tap_field_table *inch, *metric;
  tap_values_rec* values;
  int32_t* const* lengths;
  int16_t* errors;
  // The unit the lengths were last held in, 0 for inch and 1 for mm as cycle_metric gives it. A
  // difference from the current unit is what makes set_up convert.
  int16_t* units_seen;
  bool reverse;
};

const tap_twin tap_twin_rec{&tap_screen, &tap_inch, &tap_metric, &tap_values, tap_lengths,
                            tap_errors,  &tap_units_seen, false};
const tap_twin reverse_twin_rec{&reverse_tap_screen, &reverse_inch,       &reverse_metric,         &reverse_tap_values,
                                reverse_tap_lengths, reverse_tap_errors, &reverse_tap_units_seen, true};

// Runs on entry, in a fixed order: the lengths are converted before the slots and widgets are
// filled, so that the fields start out with numbers in the unit now in force. Noting the unit
// afterwards keeps a second entry from converting again.
void set_up(const tap_twin& t) {
  const int16_t units = cycle_metric();
  if (units != *t.units_seen) {
    convert_cycle_lengths(t.lengths, tap_length_count);
    *t.units_seen = units;
  }
  // The record is const and shared, so the table is chosen on a local copy. The slots and widgets
  // the copy points to are still the screen's own, and what is filled through it stays.
  cycle_screen_rec screen = *t.screen;
  screen.fields = (units ? t.metric : t.inch)->f;
  fill_cycle_slots(&screen);
  // Has to follow fill_cycle_slots, which sets the unit kinds itself and would overwrite this one.
  screen.widgets[SLOT_PITCH].kind = KIND_THOUSANDTHS;
}

// With recompute at 0 the flags of the last check are judged as they stand; otherwise they are
// cleared and worked out again from the values. Gives -1 when a flag is set, else 0.
int16_t check(const tap_twin& t, int16_t recompute) {
  if (recompute) {
    for (int16_t i = 0; i < tap_error_count; ++i) t.errors[i] = 0;
    t.errors[ERR_TOOL] = check_cycle_tool(t.values->tool);
    t.errors[ERR_WORK_OFFSET] = check_cycle_work_offset(t.values->work_offset);
    // Gives 0 for an invalid tool, so a wrong tool number raises ERR_TOOL alone and its message is
    // the one shown.
    t.errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(t.values->tool);
  }
  return any_cycle_error(t.errors, tap_error_count);
}

// Example in inch for the right-hand tap: tool 1, offset 54, 350 rpm, start 0, depth 5000 and
// pitch 20000 (20 threads per inch) give T101, G54 and S350, then X0.0000 and Z0.2000, then G84
// X0.0000 Z-0.5000 R0.2000 F0.0500.
void format_lines(const tap_twin& t, tap_lines_rec* out) {
  const tap_values_rec& v = *t.values;
  const bool metric = cycle_metric() != 0;
  const float p = cycle_pitch(v.pitch, metric);
  const float zs = cycle_length(v.z_start);
  const float r = zs + (metric ? 5.08f : 0.2f);  // the clearance plane
  // The depth is typed as a positive distance from the start point, so it is subtracted to reach
  // the Z of the hole's bottom.
  const float bottom = zs - cycle_length(v.depth), x = 0.0f;
  format_string(out->head, t.reverse ? ";(REVERSE TAP); T%ld; G%ld; G97 S%ld;" : ";(TAP); T%ld; G%ld; G97 S%ld ;",
                t_word_base(v.tool) + v.tool, v.work_offset, v.rpm);
  // Two blocks, not one: X reaches the centre line first, and then Z moves to the clearance plane
  // under the same G00.
  format_string(out->approach, metric ? "G00 X%2.3f; Z%2.3f;" : "G00 X%2.4f; Z%2.4f;", x, r);
  if (t.reverse)
    format_string(out->cycle, metric ? "G184 X%2.3f Z%2.3f R%2.3f F%2.3f;" : "G184 X%2.4f Z%2.4f R%2.4f F%2.4f;", x,
                  bottom, r, p);
  else
    format_string(out->cycle, metric ? "G84 X%2.3f Z%2.3f R%2.3f F%2.3f;" : "G84 X%2.4f Z%2.4f R%2.4f F%2.4f;", x,
                  bottom, r, p);
  // The tapping cycle is modal; without G80 a later block with a position would tap again.
  format_string(out->cancel, "G80;");
}

// Called on every pass; cycle_generation_key decides whether there is anything to do. The fields
// are checked only once a key is to be acted on, and a failed check stops the recorder request as
// well as CYCLE START.
void generate(const tap_twin& t) {
  // Put back at the end. refuse_cycle_key sets it to 0 when it refuses CYCLE START, so the refused
  // key does not return.
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  if (key && refuse_cycle_key(key, check(t, 1), &kept) == 0) {
    leave_manual_axis_mode();
    tap_lines_rec text;
    format_lines(t, &text);
    // The order is the order of the program. The pointers lead into text, which therefore has to
    // live until the hand-off is done.
    const char* const lines[] = {text.head, text.approach, text.cycle, text.cancel};
    hand_off_cycle_lines(key, lines, 4, t.screen->sent_flag, t.screen->sent_tick);
  }
  conversational_key = kept;
}

void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) { draw_line(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1)); }

// Takes nothing from the values, so both twins use it. The colour found on entry is put back,
// since open_cycle_picture leaves the outline colour set.
void draw_picture() {
  const int16_t kept = get_colour();
  open_cycle_picture(COLOUR_OUTLINE);
  // the tapped hole in the stock's end, its drill point at (453, 86)
  line(478, 56, 538, 56);
  line(538, 56, 538, 73);
  draw_thread_zigzag(478, Y0 + 73, 538, Y0 + 73);
  line(458, 73, 478, 73);
  line(458, 73, 453, 86);
  line(453, 86, 458, 99);
  line(458, 99, 478, 99);
  draw_thread_zigzag(478, Y0 + 99, 538, Y0 + 99);
  line(538, 99, 538, 116);
  line(478, 116, 538, 116);
  set_colour(kept);
}

// The whole picture is drawn first because opening the box clears it, which also removes the mark
// of the field left behind. Fields without a mark, or no focused slot at all, leave the plain
// picture.
void highlight(const tap_twin& t) {
  const int16_t kept = get_colour();
  draw_picture();
  set_colour(COLOUR_MARK);
  const conv_field_slot_rec* s = *t.screen->current_slot;
  // The arrow stands just left of the face at x 538, and the piece of the face around the centre
  // line, y 81 to 91, is drawn over in its own colour.
  if (s == &t.screen->slots[SLOT_Z_START]) {
    draw_arrow_right(536, Y0 + 86);
    set_colour(COLOUR_FACE);
    line(538, 81, 538, 91);
  } else if (s == &t.screen->slots[SLOT_DEPTH]) {
    // The dimension spans x 478 to 538, the threaded part of the hole, and leaves out the drill
    // point at x 453.
    line(478, 106, 478, 146);
    line(538, 121, 538, 146);
    draw_arrow_left(480, Y0 + 136);
    line(480, 136, 536, 136);
    draw_arrow_right(536, Y0 + 136);
  }
  set_colour(kept);
}

void reset_twin(tap_values_rec* v, conv_field_slot_rec* fields, input_field_rec* widgets) {
  *v = tap_values_rec{};
  v->tool = 1;
  v->work_offset = 54;
  v->rpm = default_rpm;
  clear_cycle_slots(fields, widgets, tap_slot_count);
}

}  // namespace

// The usable start values (tool 1, offset 54, 350 rpm) come from reset_cycle_tap_words, not from
// these definitions.
tap_values_rec tap_values, reverse_tap_values;
conv_field_slot_rec tap_fields[tap_slot_count], reverse_tap_fields[tap_slot_count];
conv_field_slot_rec *tap_current_slot, *reverse_tap_current_slot;
int16_t tap_errors[tap_error_count], reverse_tap_errors[tap_error_count];
int16_t tap_sent_flag, reverse_tap_sent_flag;
int32_t tap_sent_tick, reverse_tap_sent_tick;
int16_t tap_units_seen, reverse_tap_units_seen;

// The pass comes first, so a number written or a focus moved in it is settled before the
// generation reads the fields.
void handle_tap_key(int16_t first) {
  run_cycle_screen_pass(&tap_screen, first);
  generate_tap_code();
}
void draw_tap_picture() { draw_picture(); }
void highlight_tap_field() { highlight(tap_twin_rec); }
void setup_tap_fields() { set_up(tap_twin_rec); }
void generate_tap_code() { generate(tap_twin_rec); }
int16_t check_tap_fields(int16_t recompute) { return check(tap_twin_rec, recompute); }
// Reads the flags as the last check left them and checks nothing itself.
void get_tap_error_text() { show_cycle_error_text(tap_errors, tap_error_count, ERR_NONE, tap_messages); }
// Leaves tap_units_seen alone. If set_up later finds that mark differing from the current unit, it
// converts the lengths once more.
void convert_tap_units() { convert_cycle_lengths(tap_lengths, tap_length_count); }
void format_tap_lines(tap_lines_rec* out) { format_lines(tap_twin_rec, out); }

void handle_reverse_tap_key(int16_t first) {
  run_cycle_screen_pass(&reverse_tap_screen, first);
  generate_reverse_tap_code();
}
void draw_reverse_tap_picture() { draw_picture(); }
void highlight_reverse_tap_field() { highlight(reverse_twin_rec); }
void setup_reverse_tap_fields() { set_up(reverse_twin_rec); }
void generate_reverse_tap_code() { generate(reverse_twin_rec); }
int16_t check_reverse_tap_fields(int16_t recompute) { return check(reverse_twin_rec, recompute); }
void get_reverse_tap_error_text() {
  show_cycle_error_text(reverse_tap_errors, tap_error_count, ERR_NONE, tap_messages);
}
void convert_reverse_tap_units() { convert_cycle_lengths(reverse_tap_lengths, tap_length_count); }
void format_reverse_tap_lines(tap_lines_rec* out) { format_lines(reverse_twin_rec, out); }

// No slot is focused until the next set-up puts the focus on the first one. The units mark goes
// back to inch, so a set-up in metric starts with a conversion.
void reset_cycle_tap_words() {
  reset_twin(&tap_values, tap_fields, tap_widgets);
  reset_twin(&reverse_tap_values, reverse_tap_fields, reverse_tap_widgets);
  tap_current_slot = nullptr;
  reverse_tap_current_slot = nullptr;
  for (int16_t i = 0; i < tap_error_count; ++i) {
    tap_errors[i] = 0;
    reverse_tap_errors[i] = 0;
  }
  tap_sent_flag = 0;
  reverse_tap_sent_flag = 0;
  tap_sent_tick = 0;
  reverse_tap_sent_tick = 0;
  tap_units_seen = 0;
  reverse_tap_units_seen = 0;
}
