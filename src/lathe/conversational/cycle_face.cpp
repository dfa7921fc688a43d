// The END FACE screen of the TURN & FACE strip: the end of a bar held in
// the chuck faced from Z 0 back to the Z dimension, between the outside
// diameter and the diameter to cut, as a G72 stock removal over a
// two-block profile. Nine fields: two columns of four and the SFM alone in
// the third. LATHE; CNC thread, inside the display task's pass of page 32.
#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_turn_face.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

namespace {

// Text numbers of the labels and help lines. The feed has two pairs, one per inch revolution and
// one per millimetre, and the two definition tables below differ only in which pair they name.
constexpr int16_t LT_OUTSIDE_DIA = 2069, LT_CUT_DIA = 2070, LT_Z_DIMENSION = 2071, LT_DEPTH_OF_CUT = 2072,
                  LT_OUTSIDE_HELP = 2088, LT_CUT_HELP = 2089, LT_Z_DIMENSION_HELP = 2090, LT_DEPTH_HELP = 2091,
                  LT_FEED_PER_REV = 2063, LT_FEED_PER_REV_HELP = 2064, LT_MM_PER_REV = 2065,
                  LT_MM_PER_REV_HELP = 2066, LT_MAX_RPM = 2264, LT_MAX_RPM_HELP = 2268, LT_SFM = 2265,
                  LT_SFM_HELP = 2269;
// These slot numbers index the definition tables, the widgets, the value pointers and the slot
// records alike, so a new or moved field has to change place in all of them together.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_OUTSIDE = 2, SLOT_CUT = 3, SLOT_Z_DIMENSION = 4,
                  SLOT_DEPTH = 5, SLOT_FEED = 6, SLOT_MAX_RPM = 7, SLOT_SFM = 8;
// Positions in end_face_errors and in the message table. ERR_NONE is the size of both, one past
// the last valid index.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_DIAMETERS = 3, ERR_TOOL_OFFSETS = 9,
                  ERR_NONE = end_face_error_count;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_CHUCK = 7, COLOUR_MARK = 71;
// B is screen row 47, the base that the picture and its marks count from. The centre line of the
// bar lies at B + 60, row 107.
constexpr int16_t Y0 = 21, B = Y0 + 26;
// The metric defaults are the inch ones times 25.4 in the stored unit: 0.0350 in is 0.889 mm, and
// 0.0060 in is 0.1524 mm, kept as 152.
constexpr int32_t default_depth_inch = 350, default_depth_metric = 889;  // 0.0350 in, 0.889 mm
constexpr int32_t default_feed_inch = 60, default_feed_metric = 152;     // 0.0060 in, 0.152 mm per revolution

// Up and down walk the slots and wrap; left and right follow the rows of
// the two full columns, the SFM alone in the third taking the first row.
constexpr cycle_field_def end_face_defs_inch[end_face_slot_count] = {
    {LT_TOOL_NUMBER, LT_TOOL_HELP, 0, 1, 3, 15, 4, SLOT_SFM, SLOT_WORK_OFFSET, SLOT_SFM, SLOT_Z_DIMENSION},
    {LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0, 1, 7, 15, 8, SLOT_TOOL, SLOT_OUTSIDE, SLOT_DEPTH, SLOT_DEPTH},
    {LT_OUTSIDE_DIA, LT_OUTSIDE_HELP, 1, 1, 11, 15, 12, SLOT_WORK_OFFSET, SLOT_CUT, SLOT_FEED, SLOT_FEED},
    {LT_CUT_DIA, LT_CUT_HELP, 1, 1, 15, 15, 16, SLOT_OUTSIDE, SLOT_Z_DIMENSION, SLOT_MAX_RPM, SLOT_MAX_RPM},
    {LT_Z_DIMENSION, LT_Z_DIMENSION_HELP, 1, 17, 3, 31, 4, SLOT_CUT, SLOT_DEPTH, SLOT_TOOL, SLOT_SFM},
    {LT_DEPTH_OF_CUT, LT_DEPTH_HELP, 1, 17, 7, 31, 8, SLOT_Z_DIMENSION, SLOT_FEED, SLOT_WORK_OFFSET,
     SLOT_WORK_OFFSET},
    {LT_FEED_PER_REV, LT_FEED_PER_REV_HELP, 1, 17, 11, 31, 12, SLOT_DEPTH, SLOT_MAX_RPM, SLOT_OUTSIDE, SLOT_OUTSIDE},
    {LT_MAX_RPM, LT_MAX_RPM_HELP, 0, 17, 15, 31, 16, SLOT_FEED, SLOT_SFM, SLOT_CUT, SLOT_CUT},
    {LT_SFM, LT_SFM_HELP, 0, 33, 3, 47, 4, SLOT_MAX_RPM, SLOT_TOOL, SLOT_Z_DIMENSION, SLOT_TOOL},
};
// The entries other than the feed are copied from the inch table. The feed row repeats the same
// position and neighbours, so the cursor moves alike in both unit systems.
constexpr cycle_field_def end_face_defs_metric[end_face_slot_count] = {
    end_face_defs_inch[SLOT_TOOL],
    end_face_defs_inch[SLOT_WORK_OFFSET],
    end_face_defs_inch[SLOT_OUTSIDE],
    end_face_defs_inch[SLOT_CUT],
    end_face_defs_inch[SLOT_Z_DIMENSION],
    end_face_defs_inch[SLOT_DEPTH],
    {LT_MM_PER_REV, LT_MM_PER_REV_HELP, 1, 17, 11, 31, 12, SLOT_DEPTH, SLOT_MAX_RPM, SLOT_OUTSIDE, SLOT_OUTSIDE},
    end_face_defs_inch[SLOT_MAX_RPM],
    end_face_defs_inch[SLOT_SFM],
};

// Indexed by error position. The entries left at 0 belong to positions that check_end_face_fields
// clears but does not set.
constexpr int16_t end_face_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, LT_DIAMETER_TOO_LARGE, 0,
                                                 0,               0,                      0, 0, LT_CHECK_TOOL_OFFSETS};

input_field_rec end_face_widgets[end_face_slot_count];

// Pointers in slot order. A wrong order here would put an entry typed in one field into another
// value without any compile error.
int32_t* const end_face_value_slots[end_face_slot_count] = {
    &end_face_values.tool,        &end_face_values.work_offset,  &end_face_values.outside_dia,
    &end_face_values.cut_dia,     &end_face_values.z_dimension,  &end_face_values.depth_of_cut,
    &end_face_values.feed,        &end_face_values.max_rpm,      &end_face_values.sfm};
// The values that change with the unit system. Tool, work offset, maximum RPM and SFM are left
// out, so their numbers stay as entered when the units switch.
int32_t* const end_face_lengths[5] = {&end_face_values.outside_dia, &end_face_values.cut_dia,
                                      &end_face_values.z_dimension, &end_face_values.depth_of_cut,
                                      &end_face_values.feed};

// The entering pass leaves the hint window alone: the help text of the
// focused field writes it later in the same pass.
const cycle_screen_rec end_face_screen = {end_face_fields,          end_face_widgets,
                                          end_face_value_slots,     end_face_defs_inch,
                                          end_face_slot_count,      &end_face_current_slot,
                                          &end_face_sent_flag,      &end_face_sent_tick,
                                          setup_end_face_fields,    highlight_end_face_field,
                                          draw_end_face_picture,    get_end_face_error_text,
                                          nullptr,                  1};

// Read afresh at every highlight. When the bit is set, the depth-of-cut hatching goes to the lower
// half of the bar and the Z dimension lines move above it; when clear, the two change sides.
bool tools_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

void line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) { draw_line(x0, y0, x1, y1); }

// The mark colour is set again after the tool picture, so lines drawn next do not depend on the
// colour that picture leaves behind.
void tool_mark() {
  draw_od_tool_picture(559, B + 91);
  set_colour(COLOUR_MARK);
}

}  // namespace

end_face_values_rec end_face_values;
conv_field_slot_rec end_face_fields[end_face_slot_count];
// Points into end_face_fields, or is null after a reset. The highlight finds the focused field by
// comparing this address.
conv_field_slot_rec* end_face_current_slot;
int16_t end_face_errors[end_face_error_count];
int16_t end_face_sent_flag;
int32_t end_face_sent_tick;
// -1 asks the next setup to write the default depth and feed, 0 means they were written. Static
// storage starts at 0, so without reset_cycle_face_words the defaults would not be filled in.
int16_t end_face_defaults_set;
int16_t end_face_units_seen;

// The screen pass runs first, so the check and the generated lines work on the values as that pass
// leaves them.
void handle_end_face_key(int16_t first) {
  run_cycle_screen_pass(&end_face_screen, first);
  generate_end_face_code();
}

// The order matters: convert the old lengths, then write defaults already expressed in the current
// unit, then fill the slots from the finished values. Defaults written before the conversion would
// be scaled as if they were old entries.
void setup_end_face_fields() {
  const int16_t units = int16_t(cycle_metric());
  if (units != end_face_units_seen) {
    convert_end_face_units();
    // Recording the unit here makes each switch convert once. Without it the same lengths would be
    // converted again at every setup.
    end_face_units_seen = units;
  }
  if (end_face_defaults_set == -1) {
    end_face_values.depth_of_cut = units ? default_depth_metric : default_depth_inch;
    end_face_values.feed = units ? default_feed_metric : default_feed_inch;
    end_face_defaults_set = 0;
  }
  // The shared record is const and names the inch table, so a local copy carries the table for the
  // current unit. Code that reads end_face_screen itself still sees the inch definitions.
  cycle_screen_rec screen = end_face_screen;
  screen.fields = units ? end_face_defs_metric : end_face_defs_inch;
  fill_cycle_slots(&screen);
}

// Does not touch end_face_units_seen; the caller has to record the new unit.
void convert_end_face_units() { convert_cycle_lengths(end_face_lengths, 5); }

// With recompute nonzero the flags are worked out from the present values; with 0 the result of
// the last evaluation is reported, even if a value has changed since.
int16_t check_end_face_fields(int16_t recompute) {
  if (recompute) {
    for (int16_t& e : end_face_errors) e = 0;
    end_face_errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(end_face_values.tool);
    end_face_errors[ERR_TOOL] = check_cycle_tool(end_face_values.tool);
    end_face_errors[ERR_WORK_OFFSET] = check_cycle_work_offset(end_face_values.work_offset);
    // Both diameters are in the same stored unit, so the raw numbers compare directly. Equal
    // diameters pass; an outside of 10000 with a cut of 20000 sets the flag.
    end_face_errors[ERR_DIAMETERS] = end_face_values.outside_dia < end_face_values.cut_dia ? 1 : 0;
  }
  return any_cycle_error(end_face_errors, end_face_error_count);
}

void get_end_face_error_text() {
  show_cycle_error_text(end_face_errors, ERR_NONE, ERR_NONE, end_face_messages);
}

// Example in inches with outside 2.0, cut 0.5, Z dimension 0.1: approach to X2.0500 and Z0.0500,
// N101 to Z-0.1000 then X0.5000, N102 to X0.5000 Z0.0500, retract to X2.0000 Z0.0000.
void format_end_face_lines(end_face_lines_rec* out) {
  const end_face_values_rec& v = end_face_values;
  const bool metric = cycle_metric() != 0;
  // 1.27 mm is exactly 0.05 in. The same clearance is used on the diameter and in front of the
  // face, and the bar's face is always Z 0 on this screen.
  const float cl = metric ? 1.27f : 0.05f, z_start = 0.0f;
  const float od = cycle_length(v.outside_dia), dc = cycle_length(v.cut_dia);
  // The face depth as the Z start less the Z dimension: a zero dimension
  // writes Z0.0000, not a negative zero.
  const float z_face = z_start - cycle_length(v.z_dimension);
  format_string(out->head, end_face_head, t_word_base(v.tool) + v.tool, v.work_offset, v.max_rpm, v.sfm);
  // The clearance is added to the diameter as it stands.
  format_string(out->approach, metric ? "G00 X%2.3f; G00 Z%2.3f;" : "G00 X%2.4f; G00 Z%2.4f;", od + cl, cl);
  // P101 and Q102 name the first and last profile blocks, so these numbers must match the N words
  // of the next two lines. U0 W0 leaves no stock for a later finish pass.
  format_string(out->cycle,
                metric ? "G72 P101 Q102 U0 W0 D%2.3f F%2.3f;" : "G72 P101 Q102 U0 W0 D%2.4f F%2.4f;",
                cycle_length(v.depth_of_cut), cycle_length(v.feed));
  format_string(out->start, metric ? "N101 G00 Z%2.3f; G01 X%2.3f;" : "N101 G00 Z%2.4f; G01 X%2.4f;", z_face, dc);
  // X repeats the cut diameter, so this block moves in Z alone, from the finished face out to the
  // clearance plane where the approach ended.
  format_string(out->profile, metric ? "N102 G01 X%2.3f Z%2.3f;" : "N102 G01 X%2.4f Z%2.4f;", dc, cl);
  format_string(out->retract, metric ? "G00 X%2.3f Z%2.3f;" : "G00 X%2.4f Z%2.4f;", od, z_start);
}

// Does nothing but save and restore the key unless a generation key is present and the checks let
// it through.
void generate_end_face_code() {
  // The saved key is written back at the end on both paths. refuse_cycle_key receives its address,
  // so a refusal can change what is written back.
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  // The short circuit keeps the checks from running on passes without a generation key. When there
  // is one, the flags are always recomputed, so stale results cannot let a program out.
  if (key && refuse_cycle_key(key, check_end_face_fields(1), &kept) == 0) {
    leave_manual_axis_mode();
    end_face_lines_rec text;
    format_end_face_lines(&text);
    // The array order is the order of the program, and the count 6 below must follow it. The
    // pointers lead into a local record that ends with this block.
    const char* const lines[] = {text.head, text.approach, text.cycle, text.start, text.profile, text.retract};
    hand_off_cycle_lines(key, lines, 6, &end_face_sent_flag, &end_face_sent_tick);
  }
  conversational_key = kept;
}

// Clears the whole area before drawing, so calling it also removes the marks of the previously
// focused field. The caller's colour is put back at the end.
void draw_end_face_picture() {
  const int16_t kept = get_colour();
  // 1.
  set_colour(COLOUR_OUTLINE);
  clear_area(388, Y0 + 16, 622, Y0 + 156);
  draw_frame(388, Y0 + 16, 622, Y0 + 156, 1);
  // 2. the faced bar with the pin of the cut diameter
  line(399, B + 30, 399, B + 90);
  line(399, B + 30, 528, B + 30);
  line(528, B + 30, 528, B + 50);
  // The pin is 20 rows high against 60 for the bar and shares its centre line. The cut-diameter
  // mark uses the same two rows, B + 50 and B + 70.
  line(528, B + 50, 558, B + 50);
  line(558, B + 50, 558, B + 70);
  line(558, B + 70, 528, B + 70);
  line(528, B + 70, 528, B + 90);
  line(528, B + 90, 399, B + 90);
  // 3. the chuck
  set_colour(COLOUR_CHUCK);
  line(398, B + 1, 398, B + 120);
  line(398, B + 10, 428, B + 10);
  line(428, B + 10, 438, B + 20);
  line(438, B + 20, 438, B + 29);
  line(438, B + 29, 398, B + 29);
  // The lower jaw mirrors the upper one about B + 60: B + 29 becomes B + 91 and B + 10 becomes B +
  // 110. Both stop one row short of the bar's edges.
  line(398, B + 91, 438, B + 91);
  line(438, B + 91, 438, B + 100);
  line(438, B + 100, 428, B + 110);
  line(428, B + 110, 398, B + 110);
  // 4.
  set_colour(kept);
}

// Redraws the complete picture and then adds the mark for the focused slot. A null pointer or a
// slot without a mark of its own falls to the last branch, which shows the tool alone.
void highlight_end_face_field() {
  const int16_t kept = get_colour();
  draw_end_face_picture();
  const bool below = tools_below();
  const conv_field_slot_rec* s = end_face_current_slot;
  set_colour(COLOUR_MARK);
  if (s == &end_face_fields[SLOT_OUTSIDE]) {
    line(538, B + 30, 598, B + 30);
    line(538, B + 90, 598, B + 90);
    line(583, B + 32, 583, B + 88);
    draw_arrow_up(583, B + 32);
    draw_arrow_down(583, B + 88);
  } else if (s == &end_face_fields[SLOT_CUT]) {
    line(568, B + 50, 598, B + 50);
    line(568, B + 70, 598, B + 70);
    line(583, B + 52, 583, B + 68);
    draw_arrow_up(583, B + 52);
    draw_arrow_down(583, B + 68);
    tool_mark();
  } else if (s == &end_face_fields[SLOT_Z_DIMENSION]) {
    tool_mark();
    // The dimension spans columns 528 to 558, from the shoulder to the end of the pin, which is
    // the length that facing removes.
    const int16_t row = below ? B + 10 : B + 110;
    if (below) {
      line(528, B + 1, 528, B + 20);
      line(558, B + 1, 558, B + 40);
    } else {
      line(528, B + 100, 528, B + 120);
      line(558, B + 80, 558, B + 120);
    }
    line(530, row, 556, row);
    draw_arrow_left(530, row);
    draw_arrow_right(556, row);
  } else if (s == &end_face_fields[SLOT_DEPTH]) {
    const int16_t s0 = below ? B + 72 : B + 30, s1 = below ? B + 90 : B + 48;
    // Six hatch lines, from column 533 to 558 in steps of 5, fill the stock beside the pin on the
    // side where the tool cuts.
    for (int16_t x = 533; x <= 558; x += 5) line(x, s0, x, s1);
    const int16_t l0 = below ? B + 95 : B + 1, l1 = below ? B + 126 : B + 27, row = below ? B + 111 : B + 15;
    // The two extension lines stand one hatch step apart, and the arrows outside them point inward
    // at that single cut.
    line(553, l0, 553, l1);
    line(558, l0, 558, l1);
    draw_arrow_right(551, row);
    draw_arrow_left(560, row);
  } else {
    tool_mark();
  }
  set_colour(kept);
}

// Must run before the first setup: it arms the defaults with -1 and gives the tool, work offset
// and speeds usable starting values. Depth of cut and feed stay 0 until that setup.
void reset_cycle_face_words() {
  end_face_values = end_face_values_rec{};
  end_face_values.tool = 1;
  end_face_values.work_offset = 54;
  end_face_values.max_rpm = 1000;
  end_face_values.sfm = 200;
  for (conv_field_slot_rec& s : end_face_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : end_face_widgets) w = input_field_rec{};
  end_face_current_slot = nullptr;
  for (int16_t& e : end_face_errors) e = 0;
  end_face_sent_flag = 0;
  end_face_sent_tick = 0;
  end_face_defaults_set = -1;
  // 0 stands for inches. A control that starts in metric therefore goes through one conversion, of
  // lengths that are still zero, before the metric defaults are written.
  end_face_units_seen = 0;
}
