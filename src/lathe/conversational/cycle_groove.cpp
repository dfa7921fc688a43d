// The OD GROOVE and ID GROOVE screens of the GROOVING strip: one groove cut
// between a chuck-side wall at the Z dimension and a face-side wall a groove
// width in front of it, down to the diameter to cut. A G75 cycle roughs it
// in plunges stepped along Z, leaving stock on the walls and the diameter;
// a finish pass cleans the bottom from wall to wall. Eleven fields in three
// columns (4, 4, 3); the twins share their layout and steps through one
// record of their differences and keep separate values. LATHE; CNC
// thread, inside the display task's pass of page 32.
#include "lathe/conversational/cycle_groove.h"

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

namespace {

// Only the first help number of each twin is listed for slots 3 to 7; the other four are counted
// up from it.
constexpr int16_t LT_Z_START = 2272, LT_Z_START_HELP = 2273, LT_OUTSIDE_DIA = 2069, LT_INSIDE_DIA = 2081,
                  LT_CUT_DIA = 2070, LT_Z_DIMENSION = 2071, LT_GROOVE_WIDTH = 2169, LT_TOOL_WIDTH = 2170,
                  LT_OD_HELP_FIRST = 2173, LT_ID_HELP_FIRST = 2185, LT_FEED_PER_REV = 2063,
                  LT_FEED_PER_REV_HELP = 2064, LT_MM_PER_REV = 2065, LT_MM_PER_REV_HELP = 2066,
                  LT_MAX_RPM = 2264, LT_MAX_RPM_HELP = 2268, LT_SFM = 2265, LT_SFM_HELP = 2269;
// Slots, column by column.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_Z_START = 2, SLOT_STOCK = 3, SLOT_CUT = 4,
                  SLOT_Z_DIMENSION = 5, SLOT_GROOVE_WIDTH = 6, SLOT_TOOL_WIDTH = 7, SLOT_FEED = 8,
                  SLOT_MAX_RPM = 9, SLOT_SFM = 10;
// Positions in each twin's error array. The message table is indexed the same way, and ERR_NONE is
// the length of both.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TOOL_WIDTH = 6, ERR_TOOL_OFFSETS = 11,
                  ERR_NONE = groove_error_count;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_MARK = 71;
constexpr int16_t Y0 = 21;  // top of the tab area
// 0.0030 in is 0.0762 mm, kept as 76 thousandths.
constexpr int32_t default_feed_inch = 30, default_feed_metric = 76;  // 0.0030 in, 0.076 mm per revolution

// Up and down walk the slots and wrap; left and right keep the row and wrap
// across the three columns. The fourth row has no third slot: its two slots
// are each other's left and right neighbour.
constexpr cycle_field_def groove_field(int16_t slot, int16_t label, int16_t help, int16_t length) {
  const int16_t col = slot / 4, row = slot % 4;
  // Slots run down the columns, so column and row come from dividing by 4. Slot 4 is column 1, row
  // 0: its left neighbour is slot 0 and its right one slot 8. Slot 0 wraps left to slot 8. In the
  // fourth row the same sum would reach slot 11, which does not exist, so slots 3 and 7 are paired
  // directly.
  const int16_t left = row == 3 ? int16_t(col ? SLOT_STOCK : SLOT_TOOL_WIDTH) : int16_t(((col + 2) % 3) * 4 + row);
  const int16_t right = row == 3 ? left : int16_t(((col + 1) % 3) * 4 + row);
  return cycle_grid_field(slot, groove_slot_count, label, help, length, left, right);
}

// An array cannot be returned from a function. Wrapping it in a struct lets groove_fields_for
// build whole tables at compile time.
struct groove_field_table {
  cycle_field_def f[groove_slot_count];
};

// The help texts of slots 3-7 are five numbers in a row.
constexpr groove_field_table groove_fields_for(int16_t stock, int16_t help, int16_t feed, int16_t feed_help) {
  // Entries stand in slot order. With a first help number of 2173, the slots from stock to tool
  // width get 2173 to 2177; with 2185 they get 2185 to 2189. Slots 0 to 2 are the same for both
  // twins.
  return {{groove_field(SLOT_TOOL, LT_TOOL_NUMBER, LT_TOOL_HELP, 0),
           groove_field(SLOT_WORK_OFFSET, LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0),
           groove_field(SLOT_Z_START, LT_Z_START, LT_Z_START_HELP, 1),
           groove_field(SLOT_STOCK, stock, help, 1),
           groove_field(SLOT_CUT, LT_CUT_DIA, int16_t(help + 1), 1),
           groove_field(SLOT_Z_DIMENSION, LT_Z_DIMENSION, int16_t(help + 2), 1),
           groove_field(SLOT_GROOVE_WIDTH, LT_GROOVE_WIDTH, int16_t(help + 3), 1),
           groove_field(SLOT_TOOL_WIDTH, LT_TOOL_WIDTH, int16_t(help + 4), 1),
           groove_field(SLOT_FEED, feed, feed_help, 1),
           groove_field(SLOT_MAX_RPM, LT_MAX_RPM, LT_MAX_RPM_HELP, 0),
           groove_field(SLOT_SFM, LT_SFM, LT_SFM_HELP, 0)}};
}

// Four tables cover two twins in two unit systems. Within a twin only the feed texts change;
// between twins, the stock label and the help numbers of slots 3 to 7.
constexpr groove_field_table od_inch =
    groove_fields_for(LT_OUTSIDE_DIA, LT_OD_HELP_FIRST, LT_FEED_PER_REV, LT_FEED_PER_REV_HELP);
constexpr groove_field_table od_metric =
    groove_fields_for(LT_OUTSIDE_DIA, LT_OD_HELP_FIRST, LT_MM_PER_REV, LT_MM_PER_REV_HELP);
constexpr groove_field_table id_inch =
    groove_fields_for(LT_INSIDE_DIA, LT_ID_HELP_FIRST, LT_FEED_PER_REV, LT_FEED_PER_REV_HELP);
constexpr groove_field_table id_metric =
    groove_fields_for(LT_INSIDE_DIA, LT_ID_HELP_FIRST, LT_MM_PER_REV, LT_MM_PER_REV_HELP);

// A zero marks a position that the check clears but does not set, so it needs no text.
constexpr int16_t groove_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0,
                                               LT_TOOL_WIDTH_TOO_LARGE, 0, 0, 0, 0, LT_CHECK_TOOL_OFFSETS};

input_field_rec od_groove_widgets[groove_slot_count], id_groove_widgets[groove_slot_count];

// One list for both twins keeps their pointer order equal. It must follow the SLOT_ numbers, since
// the slot number alone links a field to its value.
#define GROOVE_VALUE_SLOTS(v)                                                                          \
  {&v.tool, &v.work_offset, &v.z_start, &v.stock_dia, &v.cut_dia, &v.z_dimension, &v.groove_width, \
   &v.tool_width, &v.feed, &v.max_rpm, &v.sfm}
// The seven values that scale with the unit. Tool, work offset and the two speeds are absent, so a
// unit switch leaves them as entered. groove_length_count has to match this list.
#define GROOVE_LENGTHS(v) \
  {&v.z_start, &v.stock_dia, &v.cut_dia, &v.z_dimension, &v.groove_width, &v.tool_width, &v.feed}
int32_t* const od_groove_value_slots[groove_slot_count] = GROOVE_VALUE_SLOTS(od_groove_values);
int32_t* const id_groove_value_slots[groove_slot_count] = GROOVE_VALUE_SLOTS(id_groove_values);
constexpr int16_t groove_length_count = 7;
int32_t* const od_groove_lengths[groove_length_count] = GROOVE_LENGTHS(od_groove_values);
int32_t* const id_groove_lengths[groove_length_count] = GROOVE_LENGTHS(id_groove_values);
#undef GROOVE_VALUE_SLOTS
#undef GROOVE_LENGTHS

// Both records name their inch table; set_up replaces it on a copy when the control is metric.
const cycle_screen_rec od_groove_screen = {
    od_groove_fields,       od_groove_widgets,         od_groove_value_slots, od_inch.f,
    groove_slot_count,      &od_groove_current_slot,   &od_groove_sent_flag,  &od_groove_sent_tick,
    setup_od_groove_fields, highlight_od_groove_field, draw_od_groove_picture, get_od_groove_error_text,
    nullptr,                0};
const cycle_screen_rec id_groove_screen = {
    id_groove_fields,       id_groove_widgets,         id_groove_value_slots, id_inch.f,
    groove_slot_count,      &id_groove_current_slot,   &id_groove_sent_flag,  &id_groove_sent_tick,
    setup_id_groove_fields, highlight_id_groove_field, draw_id_groove_picture, get_id_groove_error_text,
    nullptr,                0};

// What the twins do differently, for the steps they share.
struct groove_twin {
  const cycle_screen_rec* screen;
  const groove_field_table *inch, *metric;
  groove_values_rec* values;
  // Pointers to the values to convert, not the values themselves, so the shared steps can change
  // them in place.
  int32_t* const* lengths;
  int16_t* errors;
  int16_t* defaults_set;
  int16_t* units_seen;
  // Chooses the side of the stock for the clearances, the head and retract texts, and which
  // picture and marks are drawn.
  bool outside;
};

// Initialised by position, so a new member in groove_twin has to be added at the same place in
// both records.
const groove_twin od_twin{&od_groove_screen, &od_inch,          &od_metric,           &od_groove_values,
                          od_groove_lengths, od_groove_errors,  &od_groove_defaults_set, &od_groove_units_seen,
                          true};
const groove_twin id_twin{&id_groove_screen, &id_inch,          &id_metric,           &id_groove_values,
                          id_groove_lengths, id_groove_errors,  &id_groove_defaults_set, &id_groove_units_seen,
                          false};

// Conversion goes first, so that the default feed, written in the current unit, is not scaled with
// the old lengths. The slots are filled last, from values that are already right for the unit.
void set_up(const groove_twin& t) {
  const int16_t units = cycle_metric();
  // Recording the unit inside this branch makes each switch convert once; otherwise every setup
  // would scale the lengths again.
  if (units != *t.units_seen) {
    convert_cycle_lengths(t.lengths, groove_length_count);
    *t.units_seen = units;
  }
  // reset_cycle_groove_words arms this with -1. Only the feed has a default; the other lengths
  // stay zero until they are entered.
  if (*t.defaults_set == -1) {
    t.values->feed = units ? default_feed_metric : default_feed_inch;
    *t.defaults_set = 0;
  }
  // The screen record is const and shared, so the choice of table is made on a copy that lasts for
  // this call.
  cycle_screen_rec screen = *t.screen;
  screen.fields = (units ? t.metric : t.inch)->f;
  fill_cycle_slots(&screen);
}

// With recompute at 0 the flags of the last evaluation are reported unchanged, even if a field has
// been edited since.
int16_t check(const groove_twin& t, int16_t recompute) {
  if (recompute) {
    // All positions are cleared, including those without a test, so that nothing old can count as
    // an error in the scan below.
    for (int16_t i = 0; i < groove_error_count; ++i) t.errors[i] = 0;
    t.errors[ERR_TOOL] = check_cycle_tool(t.values->tool);
    t.errors[ERR_WORK_OFFSET] = check_cycle_work_offset(t.values->work_offset);
    // The groove must be wider than the tool; equal widths are refused.
    t.errors[ERR_TOOL_WIDTH] = t.values->groove_width > t.values->tool_width ? 0 : 1;
    t.errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(t.values->tool);
  }
  return any_cycle_error(t.errors, groove_error_count);
}

void format_lines(const groove_twin& t, groove_lines_rec* out) {
  const groove_values_rec& v = *t.values;
  const bool metric = cycle_metric() != 0;
  // Clearances and allowances by unit: the approach on the diameter, in
  // front of the face, the overlap of two plunges, the stock left on each
  // wall and on the diameter by the roughing.
  const float cx = metric ? 2.54f : 0.1f, cz = metric ? 1.27f : 0.05f, ck = metric ? 0.254f : 0.01f,
              cw = metric ? 0.051f : 0.002f, cd = metric ? 0.127f : 0.005f;
  const float zs = cycle_length(v.z_start), d0 = cycle_length(v.stock_dia), dc = cycle_length(v.cut_dia),
              zd = cycle_length(v.z_dimension), wg = cycle_length(v.groove_width), wt = cycle_length(v.tool_width),
              f = cycle_length(v.feed);
  const float zg = zs - zd;         // the chuck-side wall
  // The programmed Z belongs to the chuck-side edge of the tool, so its width is taken off on the
  // face side. With a wall at -1.0, a width of 0.25 and a tool of 0.125, the tool edge stops at
  // -0.875.
  const float zf = (zg + wg) - wt;  // the tool touching the face-side wall
  // The approach lies clear of the material: outside the stock for an OD groove, inside the bore
  // for an ID one. A 2.0 in diameter gives 2.1 or 1.9.
  const float xa = t.outside ? d0 + cx : d0 - cx;
  // The roughing stops short of the cut diameter by the allowance, so the sign turns with the
  // side: a cut of 1.5 in is roughed to 1.505 outside and to 1.495 inside.
  const float xr = t.outside ? dc + cd : dc - cd;
  format_string(out->head,
                t.outside ? ";(OD GROOVE); T%ld; G%ld; G50 S%ld; G96 S%ld M03;"
                          : ";(ID GROOVE);T%ld; G%ld; G50 S%ld; G96 S%ld M03;",
                t_word_base(v.tool) + v.tool, v.work_offset, v.max_rpm, v.sfm);
  // X and Z as separate rapids, X first, so the tool reaches the approach diameter before it moves
  // along Z. The approach and the start of the finish pass share this text.
  const char* const two_rapids = metric ? "G00 X%2.3f; G00 Z%2.3f;" : "G00 X%2.4f; G00 Z%2.4f;";
  format_string(out->approach, two_rapids, xa, zs + cz);
  // X is already at the approach diameter, so only Z moves, to the face-side wall less its
  // finishing stock.
  format_string(out->start, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", xa, zf - cw);
  // The last plunge stops short of the chuck-side wall by the same stock. The step K is the tool
  // width less the overlap, 0.125 - 0.01 = 0.115 in, so neighbouring plunges leave no ridge
  // between them.
  format_string(out->cycle, metric ? "G75 X%2.3f Z%2.3f K%2.3f F%2.3f;" : "G75 X%2.4f Z%2.4f K%2.4f F%2.4f;", xr,
                zg + cw, wt - ck, f);
  format_string(out->finish_start, two_rapids, xa, zf);
  // Down along the face-side wall, across the bottom to the chuck-side wall, then out at feed to
  // the approach diameter. The arguments follow the format: X, F, Z, X.
  format_string(out->finish,
                metric ? "G01 X%2.3f F%2.3f; G01 Z%2.3f; G01 X%2.3f;" : "G01 X%2.4f F%2.4f; G01 Z%2.4f; G01 X%2.4f;",
                dc, f, zg, xa);
  if (metric && t.outside)
    format_string(out->retract, "G00 Z%2.3f; G00 X%2.3f;", zs, d0);
  else
    format_string(out->retract, metric ? "G00 Z%2.3f;" : "G00 Z%2.4f;", zs + cz);
}

// Common to both twins. The key is saved first and written back on both paths; refuse_cycle_key
// works on the saved copy and so can change what is left behind.
void generate(const groove_twin& t) {
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  // Without a generation key the check is skipped. With one, the flags are recomputed from the
  // present values before the twin's lines are built.
  if (key && refuse_cycle_key(key, check(t, 1), &kept) == 0) {
    leave_manual_axis_mode();
    groove_lines_rec text;
    format_lines(t, &text);
    // Program order: the roughing cycle must come before the finish pass. The pointers lead into
    // the local text record, and the count 7 has to match the array.
    const char* const lines[] = {text.head,         text.approach, text.start,  text.cycle,
                                 text.finish_start, text.finish,   text.retract};
    hand_off_cycle_lines(key, lines, 7, t.screen->sent_flag, t.screen->sent_tick);
  }
  conversational_key = kept;
}

// Turns the marks to the other side of the part; the generated lines do not depend on it.
bool tools_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

// Rows here count from the top of the tab area, and Y0 is added inside. The draw_arrow and tool
// picture calls take full screen rows, so their callers add Y0 themselves.
void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  draw_line(x0, int16_t(Y0 + y0), x1, int16_t(Y0 + y1));
}

// N points give N - 1 lines, and the figure is not closed: the last point must repeat the first if
// it should be. The size is taken from the array, so points can be added freely.
template <size_t N>
void polyline(const int16_t (&p)[N][2]) {
  for (size_t i = 1; i < N; ++i) line(p[i - 1][0], p[i - 1][1], p[i][0], p[i][1]);
}

void draw_picture(bool outside) {
  const int16_t kept = get_colour();
  open_cycle_picture(COLOUR_OUTLINE);
  if (outside) {
    // The outline is symmetrical about row 86 and open on the chuck side. The notch from column
    // 478 to 508 is the groove, 10 rows deep on either side; the marks below reuse these columns
    // and rows.
    constexpr int16_t part[][2] = {{478, 56},  {478, 66},  {508, 66},  {508, 56},  {558, 56},
                                   {558, 116}, {508, 116}, {508, 106}, {478, 106}, {478, 116}};
    polyline(part);
  } else {
    // The bore lies between rows 76 and 96, and the groove widens it to rows 66 and 106 between
    // columns 478 and 508. The bore goes on to column 458, past the open end of the outer edge.
    constexpr int16_t part[][2] = {{478, 56}, {528, 56}, {528, 76},  {508, 76},  {508, 66},  {478, 66},
                                   {478, 76}, {458, 76}, {458, 96},  {478, 96},  {478, 106}, {508, 106},
                                   {508, 96}, {528, 96}, {528, 116}, {478, 116}};
    polyline(part);
  }
  set_colour(kept);
}

// Two extension lines at x0 and x1 from y0 to y1, and arrows pointing out
// of the dimension at row y: left at (xl, y), right at (xr, y).
void width_mark(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t xl, int16_t xr, int16_t y) {
  // The order of x0 and x1 does not matter, as each gets its own line. The arrows are placed
  // separately, so callers can put them outside the lines.
  line(x0, y0, x0, y1);
  line(x1, y0, x1, y1);
  draw_arrow_left(xl, int16_t(Y0 + y));
  draw_arrow_right(xr, int16_t(Y0 + y));
}

// The extension lines run right to column 598. The arrows sit two rows inside them, joined by a
// line at column 583.
void diameter_mark(int16_t x0, int16_t top, int16_t bottom) {
  line(x0, top, 598, top);
  line(x0, bottom, 598, bottom);
  draw_arrow_up(583, int16_t(Y0 + top + 2));
  line(583, int16_t(top + 2), 583, int16_t(bottom - 2));
  draw_arrow_down(583, int16_t(Y0 + bottom - 2));
}

void highlight_outside(const conv_field_slot_rec* s, const conv_field_slot_rec* f, bool below) {
  // The slot number is the distance from the start of the array, so s must point into f and must
  // not be null; highlight tests for null before calling.
  const int16_t slot = int16_t(s - f);
  if (slot == SLOT_Z_START) {
    if (below)
      draw_arrow_up(559, Y0 + 117);
    else
      draw_arrow_down(559, Y0 + 54);
    return;
  }
  if (slot == SLOT_STOCK) {
    diameter_mark(568, 56, 116);
    return;
  }
  // Reached by every slot except Z start and stock diameter, so slots without a mark of their own
  // still show the tool. The mark colour is set again because the tool picture comes between.
  draw_od_groove_tool_picture(558, Y0 + 116);
  set_colour(COLOUR_MARK);
  // Rows of the extension lines, on the side of the part away from the tool marks: above it when
  // below is set, under it otherwise.
  const int16_t e0 = below ? 27 : 121, e1 = below ? 51 : 146;
  switch (slot) {
    case SLOT_CUT: diameter_mark(518, 66, 106); break;
    case SLOT_Z_DIMENSION: {
      const int16_t y = below ? 36 : 131;
      line(478, e0, 478, e1);
      line(558, e0, 558, e1);
      line(480, y, 556, y);
      draw_arrow_left(480, int16_t(Y0 + y));
      draw_arrow_right(556, int16_t(Y0 + y));
      break;
    }
    // The lines stand on the groove walls at columns 478 and 508. The arrows at 510 and 476 lie
    // outside them and point inward.
    case SLOT_GROOVE_WIDTH: width_mark(478, 508, e0, e1, 510, 476, below ? 36 : 131); break;
    case SLOT_TOOL_WIDTH: {
      const int16_t y = below ? 121 : 51;
      draw_arrow_left(570, int16_t(Y0 + y));
      draw_arrow_right(556, int16_t(Y0 + y));
      break;
    }
    default: break;
  }
}

// Unlike the outside twin, the tool is drawn for the tool width only. The other slots without a
// mark leave the picture plain.
void highlight_inside(const conv_field_slot_rec* s, const conv_field_slot_rec* f, bool below) {
  switch (int16_t(s - f)) {
    case SLOT_Z_START:
      if (below)
        draw_arrow_down(529, Y0 + 95);
      else
        draw_arrow_up(529, Y0 + 78);
      break;
    case SLOT_STOCK:
      line(533, 76, 598, 76);
      line(533, 96, 598, 96);
      // The arrows stand outside the bore's two lines and point inward at them, unlike
      // diameter_mark, which keeps its arrows between the lines.
      draw_arrow_down(583, Y0 + 74);
      draw_arrow_up(583, Y0 + 98);
      break;
    case SLOT_CUT: diameter_mark(513, 66, 106); break;
    case SLOT_Z_DIMENSION:
      width_mark(478, 528, below ? 27 : 122, below ? 51 : 146, 530, 476, below ? 36 : 136);
      break;
    case SLOT_GROOVE_WIDTH:
      width_mark(508, 478, below ? 27 : 112, below ? 61 : 146, 510, 476, below ? 36 : 136);
      break;
    case SLOT_TOOL_WIDTH:
      draw_id_groove_tool_picture(558, Y0 + 96);
      // The tool picture is drawn after highlight has set the mark colour, so the colour is set
      // again before the arrows.
      set_colour(COLOUR_MARK);
      width_mark(558, 568, below ? 101 : 46, below ? 126 : 71, 570, 556, below ? 121 : 61);
      break;
    default: break;
  }
}

// Redrawing the picture first removes the previous field's mark, and the caller's colour comes
// back at the end.
void highlight(const groove_twin& t) {
  const int16_t kept = get_colour();
  draw_picture(t.outside);
  set_colour(COLOUR_MARK);
  const conv_field_slot_rec* s = *t.screen->current_slot;
  // The pointer is null after a reset; then the bare picture is shown, and the slot number is not
  // worked out from a null address.
  if (s) {
    if (t.outside)
      highlight_outside(s, t.screen->slots, tools_below());
    else
      highlight_inside(s, t.screen->slots, tools_below());
  }
  set_colour(kept);
}

// Feed and the other lengths are left at zero. The caller has to reset the focus pointer and the
// defaults word too, which this function does not reach.
void reset_twin(groove_values_rec* v, conv_field_slot_rec* fields, input_field_rec* widgets) {
  *v = groove_values_rec{};
  v->tool = 1;
  v->work_offset = 54;
  v->max_rpm = 1000;
  v->sfm = 200;
  clear_cycle_slots(fields, widgets, groove_slot_count);
}

}  // namespace

groove_values_rec od_groove_values, id_groove_values;
conv_field_slot_rec od_groove_fields[groove_slot_count], id_groove_fields[groove_slot_count];
conv_field_slot_rec *od_groove_current_slot, *id_groove_current_slot;
int16_t od_groove_errors[groove_error_count], id_groove_errors[groove_error_count];
int16_t od_groove_sent_flag, id_groove_sent_flag;
int32_t od_groove_sent_tick, id_groove_sent_tick;
// -1 asks for the default feed, 0 means it is in place. Each twin has its own word, so opening one
// screen does not use up the default of the other.
int16_t od_groove_defaults_set, id_groove_defaults_set;
int16_t od_groove_units_seen, id_groove_units_seen;

// The pass goes first, so that generation checks and formats the values as the pass leaves them.
void handle_od_groove_key(int16_t first) {
  run_cycle_screen_pass(&od_groove_screen, first);
  generate_od_groove_code();
}
void draw_od_groove_picture() { draw_picture(true); }
void highlight_od_groove_field() { highlight(od_twin); }
void setup_od_groove_fields() { set_up(od_twin); }
void generate_od_groove_code() { generate(od_twin); }
int16_t check_od_groove_fields(int16_t recompute) { return check(od_twin, recompute); }
void get_od_groove_error_text() {
  show_cycle_error_text(od_groove_errors, groove_error_count, ERR_NONE, groove_messages);
}
// Converts without recording the unit, so a later set_up that still sees the old unit converts
// again. set_up itself calls the conversion directly and records the unit after it.
void convert_od_groove_units() { convert_cycle_lengths(od_groove_lengths, groove_length_count); }
void format_od_groove_lines(groove_lines_rec* out) { format_lines(od_twin, out); }

void handle_id_groove_key(int16_t first) {
  run_cycle_screen_pass(&id_groove_screen, first);
  generate_id_groove_code();
}
void draw_id_groove_picture() { draw_picture(false); }
void highlight_id_groove_field() { highlight(id_twin); }
void setup_id_groove_fields() { set_up(id_twin); }
void generate_id_groove_code() { generate(id_twin); }
int16_t check_id_groove_fields(int16_t recompute) { return check(id_twin, recompute); }
void get_id_groove_error_text() {
  show_cycle_error_text(id_groove_errors, groove_error_count, ERR_NONE, groove_messages);
}
void convert_id_groove_units() { convert_cycle_lengths(id_groove_lengths, groove_length_count); }
void format_id_groove_lines(groove_lines_rec* out) { format_lines(id_twin, out); }

// Has to run before either screen is set up, as zeroed static storage would count the default
// feeds as already written.
void reset_cycle_groove_words() {
  reset_twin(&od_groove_values, od_groove_fields, od_groove_widgets);
  reset_twin(&id_groove_values, id_groove_fields, id_groove_widgets);
  // Cleared along with the slots, so that highlight draws no mark until a field has the focus
  // again.
  od_groove_current_slot = nullptr;
  id_groove_current_slot = nullptr;
  for (int16_t i = 0; i < groove_error_count; ++i) {
    od_groove_errors[i] = 0;
    id_groove_errors[i] = 0;
  }
  od_groove_sent_flag = 0;
  id_groove_sent_flag = 0;
  od_groove_sent_tick = 0;
  id_groove_sent_tick = 0;
  od_groove_defaults_set = -1;
  id_groove_defaults_set = -1;
  // 0 stands for inches. In metric the first set_up of each twin converts lengths that are still
  // zero, then writes the metric feed.
  od_groove_units_seen = 0;
  id_groove_units_seen = 0;
}
