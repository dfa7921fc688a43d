// The DRILL and PECK DRILL screens of the DRILL & TAP strip: a hole on the
// spindle centre line, drilled from the Z start point to its depth with a
// dwell at the bottom (G82) or in pecks with a retract between them (G83).
// Seven fields, slots 0-3 in the first column and 4-6 in the second; the
// twins share their layout and steps through one record of their
// differences and keep separate values. LATHE; CNC thread, inside the
// display task's pass of page 32.
#include "lathe/conversational/cycle_drill.h"

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_DEPTH_OF_HOLE = 2124, LT_DWELL = 2125,
                  LT_DRILL_DEPTH_HELP = 2128, LT_DRILL_RPM_HELP = 2129, LT_DWELL_HELP = 2130,
                  LT_PECK_DISTANCE = 2131, LT_PECK_DEPTH_HELP = 2134, LT_PECK_HELP = 2135,
                  LT_PECK_RPM_HELP = 2136, LT_SPINDLE_RPM = 1808, LT_FEED_PER_REV = 2063,
                  LT_FEED_PER_REV_HELP = 2064, LT_MM_PER_REV = 2065, LT_MM_PER_REV_HELP = 2066;
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_DEPTH = 3;
// Second column: DRILL feed, RPM, DWELL; PECK DRILL peck, feed, RPM.
constexpr int16_t SLOT_DRILL_FEED = 4, SLOT_DRILL_RPM = 5, SLOT_DWELL = 6;
constexpr int16_t SLOT_PECK = 4, SLOT_PECK_FEED = 5, SLOT_PECK_RPM = 6;
// Indices into the error arrays. Entries 2 to 6 are cleared by check but never set there, and
// ERR_NONE, one past the last index, also sizes drill_messages.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TOOL_OFFSETS = 7, ERR_NONE = drill_error_count;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_FACE = 55, COLOUR_MARK = 71;
constexpr int16_t Y0 = 21;                  // top of the tab area
// Stored units are 0.0001 in and 0.001 mm, so 30 is 0.0030 in; that is 0.0762 mm, rounded to 76.
constexpr int32_t default_feed_inch = 30, default_feed_metric = 76;  // 0.0030 in, 0.076 mm per revolution

// Up and down walk the seven slots and wrap; left and right go to the same
// row of the other column, and the depth, alone in its row, keeps the focus.
constexpr cycle_field_def drill_field(int16_t slot, int16_t label, int16_t help, int16_t length) {
  // With two columns, left and right reach the same slot, so one target serves both. Slot 1 gives
  // column 0, row 1 and goes to 5; slot 5 gives column 1, row 1 and goes back to 1; slot 3 points
  // at itself.
  const int16_t col = slot / 4, row = slot % 4;
  const int16_t other = row == 3 ? slot : int16_t(col ? row : row + 4);
  return cycle_grid_field(slot, drill_slot_count, label, help, length, other, other);
}

struct drill_field_table {
  cycle_field_def f[drill_slot_count];
};

// Entries stand in slot order. The last argument is 1 for the values stored as lengths and 0 for
// counts; DWELL is 0 because its time does not change with the unit.
constexpr drill_field_table drill_fields_for(int16_t feed, int16_t feed_help) {
  return {{drill_field(SLOT_TOOL, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           drill_field(SLOT_WORK_OFFSET, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           drill_field(SLOT_Z_START, LT_Z_START, LT_Z_START_HELP, 1),
           drill_field(SLOT_DEPTH, LT_DEPTH_OF_HOLE, LT_DRILL_DEPTH_HELP, 1),
           drill_field(SLOT_DRILL_FEED, feed, feed_help, 1),
           drill_field(SLOT_DRILL_RPM, LT_SPINDLE_RPM, LT_DRILL_RPM_HELP, 0),
           drill_field(SLOT_DWELL, LT_DWELL, LT_DWELL_HELP, 0)}};
}

constexpr drill_field_table peck_drill_fields_for(int16_t feed, int16_t feed_help) {
  return {{drill_field(SLOT_TOOL, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           drill_field(SLOT_WORK_OFFSET, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           drill_field(SLOT_Z_START, LT_Z_START, LT_Z_START_HELP, 1),
           drill_field(SLOT_DEPTH, LT_DEPTH_OF_HOLE, LT_PECK_DEPTH_HELP, 1),
           drill_field(SLOT_PECK, LT_PECK_DISTANCE, LT_PECK_HELP, 1),
           drill_field(SLOT_PECK_FEED, feed, feed_help, 1),
           drill_field(SLOT_PECK_RPM, LT_SPINDLE_RPM, LT_PECK_RPM_HELP, 0)}};
}

// Only the feed's label and help depend on the unit. set_up picks between the two tables of a
// screen on every call.
constexpr drill_field_table drill_inch = drill_fields_for(LT_FEED_PER_REV, LT_FEED_PER_REV_HELP);
constexpr drill_field_table drill_metric = drill_fields_for(LT_MM_PER_REV, LT_MM_PER_REV_HELP);
constexpr drill_field_table peck_drill_inch = peck_drill_fields_for(LT_FEED_PER_REV, LT_FEED_PER_REV_HELP);
constexpr drill_field_table peck_drill_metric = peck_drill_fields_for(LT_MM_PER_REV, LT_MM_PER_REV_HELP);

// The zeros belong to the entries that check never sets. A new check needs its text put at the
// same index here.
constexpr int16_t drill_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0, 0,
                                              LT_CHECK_TOOL_OFFSETS};

input_field_rec drill_widgets[drill_slot_count], peck_drill_widgets[drill_slot_count];

// The order must follow the SLOT_ constants, since the position links a field to its value. Slot 4
// is the feed here but the peck distance in the table below.
int32_t* const drill_value_slots[drill_slot_count] = {
    &drill_values.tool, &drill_values.work_offset, &drill_values.z_start, &drill_values.depth,
    &drill_values.feed, &drill_values.rpm,         &drill_values.dwell};
int32_t* const peck_drill_value_slots[drill_slot_count] = {
    &peck_drill_values.tool,  &peck_drill_values.work_offset, &peck_drill_values.z_start,
    &peck_drill_values.depth, &peck_drill_values.peck,        &peck_drill_values.feed,
    &peck_drill_values.rpm};
// The values to rescale when the unit changes; tool, work offset, RPM and dwell stay out because
// they mean the same in both systems. The count is written by hand in the twin record and in
// convert_drill_units, so a new length has to change all three places.
int32_t* const drill_lengths[3] = {&drill_values.z_start, &drill_values.depth, &drill_values.feed};
int32_t* const peck_drill_lengths[4] = {&peck_drill_values.z_start, &peck_drill_values.depth,
                                        &peck_drill_values.peck, &peck_drill_values.feed};

// Declared ahead because drill_screen stores its address. PECK DRILL has no dwell field and passes
// nullptr instead.
conv_field_slot_rec* drill_own_key();

// The inch table is only the starting entry: the record is const, and set_up works on a copy that
// carries the table for the current unit.
const cycle_screen_rec drill_screen = {drill_fields,        drill_widgets,         drill_value_slots,
                                       drill_inch.f,        drill_slot_count,      &drill_current_slot,
                                       &drill_sent_flag,    &drill_sent_tick,      setup_drill_fields,
                                       highlight_drill_field, draw_drill_picture,  get_drill_error_text,
                                       drill_own_key,       0};
const cycle_screen_rec peck_drill_screen = {
    peck_drill_fields,          peck_drill_widgets,      peck_drill_value_slots, peck_drill_inch.f,
    drill_slot_count,           &peck_drill_current_slot, &peck_drill_sent_flag, &peck_drill_sent_tick,
    setup_peck_drill_fields,    highlight_peck_drill_field, draw_peck_drill_picture, get_peck_drill_error_text,
    nullptr,                    0};

// What the twins do differently, for the steps they share.
struct drill_twin {
  const cycle_screen_rec* screen;
  const drill_field_table *inch, *metric;
  drill_values_rec* values;
  // The values that convert_cycle_lengths rescales, with length_count entries: 3 for DRILL, 4 for
  // PECK DRILL because of the peck distance.
  int32_t* const* lengths;
  int16_t length_count;
  int16_t* errors;
  // -1 until the first set-up has filled in the default feed, then 0.
  int16_t* defaults_set;
  int16_t* units_seen;
  // Points at the global pointer, not at a slot, so highlight reads whichever field has the focus
  // at the time of the call.
  conv_field_slot_rec** current;
  conv_field_slot_rec* fields;
  bool peck;
};

const drill_twin drill_twin_rec{&drill_screen, &drill_inch,  &drill_metric,      &drill_values,
                                drill_lengths, 3,            drill_errors,       &drill_defaults_set,
                                &drill_units_seen, &drill_current_slot, drill_fields, false};
const drill_twin peck_drill_twin_rec{&peck_drill_screen, &peck_drill_inch,  &peck_drill_metric,
                                     &peck_drill_values, peck_drill_lengths, 4,
                                     peck_drill_errors,  &peck_drill_defaults_set, &peck_drill_units_seen,
                                     &peck_drill_current_slot, peck_drill_fields, true};

// DWELL holds ten-thousandths of a second in both unit systems, so its WRITE
// reads the typed number with four decimals whatever DIMENSIONING says
// (through the length scaling a metric 0.5 would dwell 0.05 s). A number
// without a point is taken as it stands, as the inch fields take it.
bool parse_dwell(const char* text, int16_t length, int32_t* value) {
  // Accepts spaces, an optional sign, digits with at most one point, then spaces. "0.5" gives
  // whole 0 and fraction 5, padded to 5000; "5000" without a point also gives 5000; "1.25" gives
  // 12500. The output is written only on success.
  int16_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t whole = 0, fraction = 0;
  int16_t digits = 0, decimals = -1;
  for (; i < length && text[i] != ' '; ++i) {
    const char c = text[i];
    if (c == '.') {
      if (decimals >= 0) return false;
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    if (decimals >= 0) {
      // A fifth decimal is refused, not rounded, even when it is a zero.
      if (++decimals > 4) return false;
      fraction = fraction * 10 + (c - '0');
    } else {
      whole = whole * 10 + (c - '0');
      if (whole > 999999) return false;
    }
  }
  while (i < length && text[i] == ' ') ++i;
  // Text left after the trailing spaces, as in "1 2", is refused, and so is an entry without a
  // digit, such as a lone sign or point. "5." passes and gives 50000.
  if (i != length || digits == 0) return false;
  int64_t v = whole;
  if (decimals >= 0) {
    // Pads the fraction to four decimals: "0.5" has one, so 5 is multiplied by ten three times and
    // becomes 5000.
    for (int16_t d = decimals; d < 4; ++d) fraction *= 10;
    v = whole * 10000 + fraction;
  }
  *value = int32_t(negative ? -v : v);
  return true;
}

conv_field_slot_rec* drill_own_key() {
  conv_field_slot_rec* const dwell = &drill_fields[SLOT_DWELL];
  // Takes over only a WRITE on DWELL with something typed. In every other case it returns null and
  // leaves the key and the input line untouched.
  if (conversational_key != KWRITE || drill_current_slot != dwell || input_line_length <= 0) return nullptr;
  int32_t v = 0;
  if (parse_dwell(input_line, input_line_length, &v)) {
    // The previous dwell has to be saved before the next line overwrites it.
    drill_widgets[SLOT_DWELL].old_value = drill_values.dwell;
    drill_values.dwell = v;
  } else {
    // A refused number leaves the stored dwell as it was, but the typed text is still cleared and
    // the focus still moves on.
    show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
  }
  clear_input_line();
  // Marks the WRITE as used, so that code reading conversational_key later in the same pass does
  // not act on it again.
  conversational_key = 0;
  return dwell->down;
}

// The order matters: lengths are converted before the default feed is stored, because the default
// is already in the current unit and must not be rescaled. On a first set-up in metric the lengths
// are still zero, and the feed then becomes 76.
void set_up(const drill_twin& t) {
  const int16_t units = cycle_metric();
  if (units != *t.units_seen) {
    convert_cycle_lengths(t.lengths, t.length_count);
    *t.units_seen = units;
  }
  // Runs once after a reset, so a feed the operator enters later is kept. It depends on
  // reset_cycle_drill_words having stored -1: a flag that is merely zero counts as done and would
  // leave the feed at 0.
  if (*t.defaults_set == -1) {
    t.values->feed = units ? default_feed_metric : default_feed_inch;
    *t.defaults_set = 0;
  }
  // The copy is shallow: its pointers still lead to the screen's real slots, widgets and values,
  // so filling through it updates those. Only the field table differs.
  cycle_screen_rec screen = *t.screen;
  screen.fields = (units ? t.metric : t.inch)->f;
  fill_cycle_slots(&screen);
  // Done after the fill so that the seconds kind is the one that remains on the widget.
  if (!t.peck) screen.widgets[SLOT_DWELL].kind = INPUT_KIND_SECONDS;
}

// With recompute 0 the results of the last check are reported without looking at the values again.
// With recompute set, all entries are cleared first, so a corrected field does not keep its old
// error.
int16_t check(const drill_twin& t, int16_t recompute) {
  if (recompute) {
    for (int16_t i = 0; i < drill_error_count; ++i) t.errors[i] = 0;
    t.errors[ERR_TOOL] = check_cycle_tool(t.values->tool);
    t.errors[ERR_WORK_OFFSET] = check_cycle_work_offset(t.values->work_offset);
    t.errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(t.values->tool);
  }
  return any_cycle_error(t.errors, drill_error_count);
}

// Writes four lines from the stored values. In inches, Z start 0, depth 10000, feed 30 and dwell
// 5000 give an approach at Z0.1000 and a cycle of G82 X0.0000 Z-1.0000 P500 F0.0030. The division
// by 10 turns ten-thousandths of a second into the milliseconds of the P word, so 5000 becomes
// 500.
void format_lines(const drill_twin& t, drill_lines_rec* out) {
  const drill_values_rec& v = *t.values;
  const bool metric = cycle_metric() != 0;
  // The approach is 0.1 above the start point in either unit.
  const float zs = cycle_length(v.z_start), x = 0.0f;
  // The depth is entered as a positive distance and subtracted, so the bottom lies below the start
  // point: start 0.5 and depth 2 give -1.5.
  const float za = zs + 0.1f, zb = zs - cycle_length(v.depth), f = cycle_length(v.feed);
  // G97 holds a fixed RPM. The hole is at X0, where a constant surface speed would have no
  // diameter to work from.
  format_string(out->head, t.peck ? ";(PECK DRILL); T%ld; G%ld; G97 S%ld M03;" : ";(DRILL); T%ld; G%ld; G97 S%ld M03;",
                t_word_base(v.tool) + v.tool, v.work_offset, v.rpm);
  format_string(out->approach, metric ? "G00 X%2.3f; Z%2.3f;" : "G00 X%2.4f; Z%2.4f;", x, za);
  if (t.peck)
    format_string(out->cycle, metric ? "G83 X%2.3f Z%2.3f Q%2.3f F%2.3f;" : "G83 X%2.4f Z%2.4f Q%2.4f F%2.4f;", x, zb,
                  cycle_length(v.peck), f);
  else
    format_string(out->cycle, metric ? "G82 X%2.3f Z%2.3f P%ld F%2.3f;" : "G82 X%2.4f Z%2.4f P%ld F%2.4f;", x, zb,
                  v.dwell / 10, f);
  // G80 ends the canned cycle before the rapid move; without it the Z move could be taken as
  // another hole. The tool returns to the approach height.
  format_string(out->retract, metric ? "G80; G00 Z%2.3f;" : "G80; G00 Z%2.4f;", za);
}

// The checks run only when a generation key is waiting, and always with recompute, so the lines
// come from values checked in this same pass. Manual axis mode is left only once nothing is
// refused.
void generate(const drill_twin& t, int16_t* sent_flag, int32_t* sent_tick) {
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  if (key && refuse_cycle_key(key, check(t, 1), &kept) == 0) {
    leave_manual_axis_mode();
    drill_lines_rec text;
    // The line pointers lead into this local record, so they are valid only until generate
    // returns.
    format_lines(t, &text);
    const char* const lines[] = {text.head, text.approach, text.cycle, text.retract};
    hand_off_cycle_lines(key, lines, 4, sent_flag, sent_tick);
  }
  // Puts the key back whatever the calls above did to the global; refuse_cycle_key can alter the
  // value through the pointer it gets.
  conversational_key = kept;
}

// Rows count from the top of the tab area. The arrow calls bypass this helper and must add Y0
// themselves.
void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_line(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1));
}

// The points are joined in order and the last is not joined to the first, so the left side stays
// open. Everything is symmetric about row 86: the hole spans rows 73 to 99 and the part 56 to 116,
// with its face at x 538.
void draw_picture() {
  const int16_t kept = get_colour();
  open_cycle_picture(COLOUR_OUTLINE);
  // The part with its drilled hole, the drill point at (473, 86).
  constexpr int16_t part[][2] = {{478, 56}, {538, 56}, {538, 73}, {478, 73}, {473, 86},
                                 {478, 99}, {538, 99}, {538, 116}, {478, 116}};
  for (size_t i = 1; i < sizeof part / sizeof part[0]; ++i)
    line(part[i - 1][0], part[i - 1][1], part[i][0], part[i][1]);
  set_colour(kept);
}

// Sets the mark colour again after the drill, so marks drawn next do not depend on the colour the
// drill picture leaves.
void drill_at(int16_t x, int16_t y) {
  draw_lathe_drill_picture(x, int16_t(Y0 + y));
  set_colour(COLOUR_MARK);
}

// Redraws the base picture, then adds the marks of the focused field, found by comparing slot
// addresses. Any other field, or a null current slot, gets just the drill at the face.
void highlight(const drill_twin& t) {
  const int16_t kept = get_colour();
  draw_picture();
  const conv_field_slot_rec* s = *t.current;
  set_colour(COLOUR_MARK);
  if (s == &t.fields[SLOT_Z_START]) {
    draw_arrow_right(536, Y0 + 86);
    drill_at(539, 86);
    set_colour(COLOUR_FACE);
    line(538, 81, 538, 91);
  } else if (s == &t.fields[SLOT_DEPTH]) {
    // Extension lines run down from the drill point at x 473 and from the face at x 538, so the
    // dimension covers the depth including the point.
    line(473, 106, 473, 146);
    line(538, 121, 538, 146);
    draw_arrow_left(475, Y0 + 136);
    line(475, 136, 536, 136);
    draw_arrow_right(536, Y0 + 136);
    drill_at(538, 86);
  } else if (t.peck && s == &t.fields[SLOT_PECK]) {
    // Ticks every 10 pixels stand for the pecks. The one next to the face, x 528 to 538, is
    // dimensioned with arrows from outside because the gap is too narrow to hold them.
    for (int16_t x = 478; x <= 538; x += 10) line(x, 81, x, 91);
    line(528, 100, 528, 146);
    line(538, 100, 538, 146);
    draw_arrow_right(526, Y0 + 136);
    draw_arrow_left(540, Y0 + 136);
    drill_at(539, 86);
  } else {
    drill_at(538, 86);
  }
  set_colour(kept);
}

// Everything not set below becomes zero, including the feed, which the first set_up fills in. The
// work offset is stored as the G code number itself, so 54 is written as G54.
void reset_twin(drill_values_rec* v, conv_field_slot_rec* fields, input_field_rec* widgets) {
  *v = drill_values_rec{};
  v->tool = 1;
  v->work_offset = 54;
  v->rpm = 1000;
  clear_cycle_slots(fields, widgets, drill_slot_count);
}

}  // namespace

drill_values_rec drill_values, peck_drill_values;
conv_field_slot_rec drill_fields[drill_slot_count], peck_drill_fields[drill_slot_count];
conv_field_slot_rec *drill_current_slot, *peck_drill_current_slot;
int16_t drill_errors[drill_error_count], peck_drill_errors[drill_error_count];
int16_t drill_sent_flag, peck_drill_sent_flag;
int32_t drill_sent_tick, peck_drill_sent_tick;
int16_t drill_defaults_set, peck_drill_defaults_set;
int16_t drill_units_seen, peck_drill_units_seen;

// The screen pass comes first, so generation works with the values and the key that the pass
// leaves behind.
void handle_drill_key(int16_t first) {
  run_cycle_screen_pass(&drill_screen, first);
  generate_drill_code();
}
void draw_drill_picture() { draw_picture(); }
void highlight_drill_field() { highlight(drill_twin_rec); }
void setup_drill_fields() { set_up(drill_twin_rec); }
void generate_drill_code() { generate(drill_twin_rec, &drill_sent_flag, &drill_sent_tick); }
int16_t check_drill_fields(int16_t recompute) { return check(drill_twin_rec, recompute); }
void get_drill_error_text() { show_cycle_error_text(drill_errors, drill_error_count, ERR_NONE, drill_messages); }
// Rescales the values without updating drill_units_seen; set_up keeps its own record of the unit
// and converts on the change it sees.
void convert_drill_units() { convert_cycle_lengths(drill_lengths, 3); }
void format_drill_lines(drill_lines_rec* out) { format_lines(drill_twin_rec, out); }

void handle_peck_drill_key(int16_t first) {
  run_cycle_screen_pass(&peck_drill_screen, first);
  generate_peck_drill_code();
}
void draw_peck_drill_picture() { draw_picture(); }
void highlight_peck_drill_field() { highlight(peck_drill_twin_rec); }
void setup_peck_drill_fields() { set_up(peck_drill_twin_rec); }
void generate_peck_drill_code() { generate(peck_drill_twin_rec, &peck_drill_sent_flag, &peck_drill_sent_tick); }
int16_t check_peck_drill_fields(int16_t recompute) { return check(peck_drill_twin_rec, recompute); }
void get_peck_drill_error_text() {
  show_cycle_error_text(peck_drill_errors, drill_error_count, ERR_NONE, drill_messages);
}
void convert_peck_drill_units() { convert_cycle_lengths(peck_drill_lengths, 4); }
void format_peck_drill_lines(drill_lines_rec* out) { format_lines(peck_drill_twin_rec, out); }

// Must run before the first set-up, because the -1 flags stored here are what make the default
// feeds appear.
void reset_cycle_drill_words() {
  reset_twin(&drill_values, drill_fields, drill_widgets);
  // 0.5 s in ten-thousandths. It has to follow reset_twin, which zeroes the whole record; the
  // dwell of PECK DRILL stays 0, as that cycle does not use it.
  drill_values.dwell = 5000;
  reset_twin(&peck_drill_values, peck_drill_fields, peck_drill_widgets);
  drill_current_slot = nullptr;
  peck_drill_current_slot = nullptr;
  for (int16_t i = 0; i < drill_error_count; ++i) {
    drill_errors[i] = 0;
    peck_drill_errors[i] = 0;
  }
  drill_sent_flag = 0;
  peck_drill_sent_flag = 0;
  drill_sent_tick = 0;
  peck_drill_sent_tick = 0;
  drill_defaults_set = -1;
  peck_drill_defaults_set = -1;
  // 0 stands for inches, so the first set-up in metric sees a change and converts, which has no
  // effect on lengths that are still zero.
  drill_units_seen = 0;
  peck_drill_units_seen = 0;
}
