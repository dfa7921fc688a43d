// The FEED screen of the TURN & FACE strip: a straight feed move G01 by
// incremental distances U and W at a feed per revolution, with the spindle
// at a constant speed. Two columns: the tool, work offset and the two
// distances on the left, the feed and the spindle speed on the right; the
// picture marks the distance that has the focus. LATHE; CNC thread, inside
// the display task's pass of page 32.
#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/machine_conditions.h"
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

// Language texts of the FEED fields.
constexpr int16_t LT_DELTA_X = 2056, LT_DELTA_Z = 2057, LT_DELTA_X_HELP = 2058, LT_DELTA_Z_HELP = 2059,
                  LT_SPINDLE_RPM_HELP = 2060, LT_FEED_PER_REV = 2063, LT_FEED_PER_REV_HELP = 2064,
                  LT_MM_PER_REV = 2065, LT_MM_PER_REV_HELP = 2066, LT_SPINDLE_RPM = 1808;
// The slot order ties together the definitions, the value pointers, the widgets and the slot
// records. The public feed_move_fields array is sized with a plain 6, which has to follow
// slot_count.
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_DX = 2, SLOT_DZ = 3, SLOT_FEED = 4, SLOT_RPM = 5,
                  slot_count = 6;
// Positions in feed_move_errors. ERR_NONE is the count of 7 that sizes the message table and
// bounds the scan for errors.
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TOOL_OFFSETS = 6, ERR_NONE = 7;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_MARK = 71;
// 0.0060 in times 25.4 is 0.1524 mm, stored as 152 thousandths.
constexpr int32_t default_feed_inch = 60, default_feed_metric = 152;  // 0.0060 in, 0.152 mm per revolution

// The fields; the metric table differs in the feed's texts only.
constexpr cycle_field_def feed_move_defs_inch[slot_count] = {
    {LT_TOOL_NUMBER, LT_TOOL_HELP, 0, 1, 3, 15, 4, SLOT_RPM, SLOT_WORK_OFFSET, SLOT_FEED, SLOT_FEED},
    {LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0, 1, 7, 15, 8, SLOT_TOOL, SLOT_DX, SLOT_RPM, SLOT_RPM},
    {LT_DELTA_X, LT_DELTA_X_HELP, 1, 1, 11, 15, 12, SLOT_WORK_OFFSET, SLOT_DZ, SLOT_DX, SLOT_DX},
    {LT_DELTA_Z, LT_DELTA_Z_HELP, 1, 1, 15, 15, 16, SLOT_DX, SLOT_FEED, SLOT_DZ, SLOT_DZ},
    {LT_FEED_PER_REV, LT_FEED_PER_REV_HELP, 1, 17, 3, 31, 4, SLOT_DZ, SLOT_RPM, SLOT_TOOL, SLOT_TOOL},
    {LT_SPINDLE_RPM, LT_SPINDLE_RPM_HELP, 0, 17, 7, 31, 8, SLOT_FEED, SLOT_TOOL, SLOT_WORK_OFFSET, SLOT_WORK_OFFSET},
};
// Taking the other entries from the inch table keeps positions and cursor neighbours the same
// after a unit switch. Only the feed entry is written out.
constexpr cycle_field_def feed_move_defs_metric[slot_count] = {
    feed_move_defs_inch[SLOT_TOOL],
    feed_move_defs_inch[SLOT_WORK_OFFSET],
    feed_move_defs_inch[SLOT_DX],
    feed_move_defs_inch[SLOT_DZ],
    {LT_MM_PER_REV, LT_MM_PER_REV_HELP, 1, 17, 3, 31, 4, SLOT_DZ, SLOT_RPM, SLOT_TOOL, SLOT_TOOL},
    feed_move_defs_inch[SLOT_RPM],
};

// The zeros stand at positions 2 to 5, which the check leaves clear.
constexpr int16_t feed_move_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0, 0, 0,
                                                  LT_CHECK_TOOL_OFFSETS};

input_field_rec feed_move_widgets[slot_count];

// Listed in slot order, since the slot number alone links a field on the screen to its value.
int32_t* const feed_move_values[slot_count] = {&feed_move_tool,    &feed_move_work_offset, &feed_move_delta_x,
                                               &feed_move_delta_z, &feed_move_feed,        &feed_move_rpm};
// The tool, the work offset and the spindle speed are not lengths and must stay out of this list,
// or a unit switch would scale them.
int32_t* const feed_move_lengths[3] = {&feed_move_delta_x, &feed_move_delta_z, &feed_move_feed};

// Names the inch table as a starting point; setup_feed_move_fields swaps in the metric one on a
// copy.
const cycle_screen_rec feed_move_screen = {feed_move_fields,        feed_move_widgets,
                                           feed_move_values,        feed_move_defs_inch,
                                           slot_count,              &feed_move_current_slot,
                                           &feed_move_sent_flag,    &feed_move_sent_tick,
                                           setup_feed_move_fields,  highlight_feed_move_field,
                                           draw_feed_move_picture,  get_feed_move_error_text,
                                           nullptr, 0};

// Selects the side on which the tool and the distance marks are drawn; it has no effect on the
// generated code.
bool tools_below() { return (common_switch_4() & CS4_MANUAL_JOG) != 0; }

}  // namespace

int32_t feed_move_tool, feed_move_work_offset, feed_move_delta_x, feed_move_delta_z, feed_move_feed,
    feed_move_rpm;
conv_field_slot_rec feed_move_fields[6];
conv_field_slot_rec* feed_move_current_slot;
// Seven entries, to match ERR_NONE.
int16_t feed_move_errors[7];
int16_t feed_move_sent_flag;
int32_t feed_move_sent_tick;
// -1 means the default feed is still to be written, 0 that it has been. The value comes from
// reset_cycle_feed_words, as static storage would start at 0.
int16_t feed_move_defaults_set;
int16_t feed_move_units_seen;

void handle_feed_move_key(int16_t first) {
  // The handle keeps its count in step; it does not move the focus here.
  poll_handle_as_cursor_key();
  // Generation follows the pass, so the lines are built from the values the pass leaves.
  run_cycle_screen_pass(&feed_move_screen, first);
  generate_feed_move_code();
}

void draw_feed_move_picture() {
  constexpr int16_t y0 = 21, b = y0 + 26;
  const int16_t kept = get_colour();
  set_colour(COLOUR_OUTLINE);
  clear_area(388, y0 + 16, 622, y0 + 156);
  draw_frame(388, y0 + 16, 622, y0 + 156, 1);
  draw_chuck_with_stock(378, b);
  // the bar end
  set_colour(COLOUR_OUTLINE);
  // Three sides only: the outline stays open at column 478, on the side of the chuck.
  draw_line(478, b + 30, 558, b + 30);
  draw_line(558, b + 30, 558, b + 90);
  draw_line(478, b + 90, 558, b + 90);
  set_colour(kept);
}

// The picture is redrawn first, which wipes the old mark. The tool is shown for every slot, while
// arrows appear only for the two distances; other slots, or a null pointer, get the tool alone.
void highlight_feed_move_field() {
  constexpr int16_t b = 21 + 26;
  const int16_t kept = get_colour();
  draw_feed_move_picture();
  const bool below = tools_below();
  draw_od_tool_picture(568, below ? b + 110 : b + 90);
  // Set after the tool picture, so the arrows get the mark colour whatever that picture used.
  set_colour(COLOUR_MARK);
  // The arrow points from the tool toward the centre line at b + 60. With the tool below, the head
  // is at the upper end of the line, row b + 50; otherwise it is at the lower end, row b + 100.
  if (feed_move_current_slot == &feed_move_fields[SLOT_DX]) {
    if (below) {
      draw_line(568, b + 50, 568, b + 100);
      draw_arrow_up(568, b + 50);
    } else {
      draw_line(568, b + 40, 568, b + 100);
      draw_arrow_down(568, b + 100);
    }
  } else if (feed_move_current_slot == &feed_move_fields[SLOT_DZ]) {
    // The line covers the bar's drawn length, and its single arrow head points left, toward the
    // chuck.
    const int16_t row = below ? b + 110 : b + 30;
    draw_line(478, row, 558, row);
    draw_arrow_left(478, row);
  }
  set_colour(kept);
}

void setup_feed_move_fields() {
  // 1.
  const int16_t units = int16_t(cycle_metric());
  // The conversion comes before the default, so a default just written in the current unit is not
  // scaled. Storing the unit afterwards keeps the next setup from converting again.
  if (units != feed_move_units_seen) {
    convert_feed_move_units();
    feed_move_units_seen = units;
  }
  // 3. the feed's default once a program start
  if (feed_move_defaults_set == -1) {
    feed_move_feed = units ? default_feed_metric : default_feed_inch;
    feed_move_defaults_set = 0;
  }
  // 2., 4.-6. the feed's texts by the unit
  cycle_screen_rec screen = feed_move_screen;
  screen.fields = units ? feed_move_defs_metric : feed_move_defs_inch;
  fill_cycle_slots(&screen);
}

// Leaves feed_move_units_seen alone; setup records the unit after calling this.
void convert_feed_move_units() { convert_cycle_lengths(feed_move_lengths, 3); }

// A zero argument skips the evaluation and reports the flags as they last stood. A nonzero one
// clears all seven before setting the three that are tested.
int16_t check_feed_move_fields(int16_t recompute) {
  if (recompute) {
    for (int16_t& e : feed_move_errors) e = 0;
    feed_move_errors[ERR_TOOL] = check_cycle_tool(feed_move_tool);
    feed_move_errors[ERR_WORK_OFFSET] = check_cycle_work_offset(feed_move_work_offset);
    feed_move_errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(feed_move_tool);
  }
  return any_cycle_error(feed_move_errors, ERR_NONE);
}

void get_feed_move_error_text() {
  show_cycle_error_text(feed_move_errors, ERR_NONE, ERR_NONE, feed_move_messages);
}

// The key is saved on entry and written back on both paths. refuse_cycle_key gets the address of
// the saved copy, so it can alter the key that is left for others.
void generate_feed_move_code() {
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  // The fields are checked only when a generation key is present, and always afresh. Manual axis
  // mode is left only once the key has not been refused.
  if (key && refuse_cycle_key(key, check_feed_move_fields(1), &kept) == 0) {
    leave_manual_axis_mode();
    feed_move_lines_rec text;
    format_feed_move_lines(&text);
    // The pointers lead into the local text record and are good only until this block ends. The
    // count 2 must match the array.
    const char* const lines[] = {text.head, text.move};
    hand_off_cycle_lines(key, lines, 2, &feed_move_sent_flag, &feed_move_sent_tick);
  }
  conversational_key = kept;
}

void format_feed_move_lines(feed_move_lines_rec* out) {
  // No feed-mode word: the F word is read in the feed mode in force.
  format_string(out->head, feed_move_head, t_word_base(feed_move_tool) + feed_move_tool, feed_move_work_offset,
                feed_move_rpm);
  // The signs of the distances pass straight through as the direction of the move. In inches,
  // stored values of -5000, -10000 and 60 give the numbers -0.5, -1.0 and 0.006. The format must
  // take them in the order X distance, Z distance, feed.
  format_string(out->move, cycle_metric() ? feed_move_line_metric : feed_move_line_inch,
                cycle_length(feed_move_delta_x), cycle_length(feed_move_delta_z), cycle_length(feed_move_feed));
}

// Has to run before the first setup. The feed is 0 only until then, because the -1 written below
// makes that setup replace it with the default of the current unit.
void reset_cycle_feed_words() {
  feed_move_tool = 1;
  feed_move_work_offset = 54;
  feed_move_delta_x = 0;
  feed_move_delta_z = 0;
  feed_move_feed = 0;
  feed_move_rpm = 1000;
  for (conv_field_slot_rec& s : feed_move_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : feed_move_widgets) w = input_field_rec{};
  feed_move_current_slot = nullptr;
  for (int16_t& e : feed_move_errors) e = 0;
  feed_move_sent_flag = 0;
  feed_move_sent_tick = 0;
  feed_move_defaults_set = -1;
  // 0 means inches, so a metric start converts once, while the distances and the feed are still
  // zero.
  feed_move_units_seen = 0;
}
