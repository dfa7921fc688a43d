// The RAPID screen of the TURN & FACE strip: a positioning move G00 to an
// absolute X (diameter) and Z point, typed or taken from the machine's
// present position with the X and Z measure keys. Its picture is drawn once
// on entry (no per-field mark); the focus walks the single column up and
// down, left and right keep it. LATHE; CNC thread, inside the display task's
// pass of page 32.
#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/pages/lathe_positions.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"

// Language texts of the RAPID fields.
namespace {
constexpr int16_t LT_X_POSITION = 2048, LT_Z_POSITION = 2049, LT_X_POSITION_HELP = 2050,
                  LT_Z_POSITION_HELP = 2052;
constexpr int16_t SLOT_TOOL = 0, SLOT_WORK_OFFSET = 1, SLOT_X = 2, SLOT_Z = 3, slot_count = 4;
constexpr int16_t ERR_TOOL = 0, ERR_WORK_OFFSET = 1, ERR_TOOL_OFFSETS = 4, ERR_NONE = 5;
constexpr int16_t COLOUR_OUTLINE = 23, COLOUR_MARK = 71;
constexpr int16_t POSITION_MACHINE = 2;  // the machine position system

const cycle_field_def rapid_move_defs[slot_count] = {
    {LT_TOOL_NUMBER, LT_TOOL_HELP, 0, 1, 3, 15, 4, SLOT_Z, SLOT_WORK_OFFSET, SLOT_TOOL, SLOT_TOOL},
    {LT_WORK_OFFSET, LT_WORK_OFFSET_HELP, 0, 1, 7, 15, 8, SLOT_TOOL, SLOT_X, SLOT_WORK_OFFSET, SLOT_WORK_OFFSET},
    {LT_X_POSITION, LT_X_POSITION_HELP, 1, 1, 11, 15, 12, SLOT_WORK_OFFSET, SLOT_Z, SLOT_X, SLOT_X},
    {LT_Z_POSITION, LT_Z_POSITION_HELP, 1, 1, 15, 15, 16, SLOT_X, SLOT_TOOL, SLOT_Z, SLOT_Z},
};
constexpr int16_t rapid_move_messages[ERR_NONE] = {LT_INVALID_TOOL, LT_INVALID_WORK_OFFSET, 0, 0,
                                                   LT_CHECK_TOOL_OFFSETS};

input_field_rec rapid_move_widgets[slot_count];

int32_t* const rapid_move_values[slot_count] = {&rapid_move_tool, &rapid_move_work_offset, &rapid_move_x,
                                                &rapid_move_z};
int32_t* const rapid_move_lengths[2] = {&rapid_move_x, &rapid_move_z};

// KTLM and KZSET: the machine position of X or Z into its field, then the
// focus moves down.
conv_field_slot_rec* take_rapid_move_position() {
  int16_t axis;
  int32_t* field;
  if (conversational_key == KTLM) {
    axis = 0;
    field = &rapid_move_x;
  } else if (conversational_key == KZSET) {
    axis = 2;
    field = &rapid_move_z;
  } else {
    return nullptr;
  }
  // Tenths to the unit, halves away from zero, as the position displays show it.
  *field = tenths_to_axis_units(get_lathe_axis_display_position(0, POSITION_MACHINE, axis));
  conversational_key = 0;
  return rapid_move_current_slot ? rapid_move_current_slot->down : nullptr;
}

const cycle_screen_rec rapid_move_screen = {rapid_move_fields,      rapid_move_widgets,
                                            rapid_move_values,      rapid_move_defs,
                                            slot_count,             &rapid_move_current_slot,
                                            &rapid_move_sent_flag,  &rapid_move_sent_tick,
                                            setup_rapid_move_fields, nullptr,
                                            draw_rapid_move_picture, get_rapid_move_error_text,
                                            take_rapid_move_position, 0};

}  // namespace

int32_t rapid_move_tool, rapid_move_work_offset, rapid_move_x, rapid_move_z;
conv_field_slot_rec rapid_move_fields[4];
conv_field_slot_rec* rapid_move_current_slot;
int16_t rapid_move_errors[5];
int16_t rapid_move_sent_flag;
int32_t rapid_move_sent_tick;
int16_t rapid_move_units_seen;

void handle_rapid_move_key(int16_t first) {
  run_cycle_screen_pass(&rapid_move_screen, first);
  generate_rapid_move_code();
}

void draw_rapid_move_picture() {
  constexpr int16_t y0 = 21, b = y0 + 26;
  const int16_t kept = get_colour();
  set_colour(COLOUR_OUTLINE);
  clear_area(388, y0 + 16, 622, y0 + 156);
  draw_frame(388, y0 + 16, 622, y0 + 156, 1);
  // the start and the end of the move
  draw_id_tool_picture(528, b + 60);
  draw_id_tool_picture(558, b + 90);
  draw_chuck_with_stock(378, b);
  // the part: a bored end with a chamfered mouth
  set_colour(COLOUR_OUTLINE);
  draw_line(478, b + 30, 538, b + 30);
  draw_line(538, b + 30, 518, b + 40);
  draw_line(518, b + 40, 478, b + 40);
  draw_line(478, b + 40, 478, b + 80);
  draw_line(478, b + 80, 518, b + 80);
  draw_line(518, b + 80, 538, b + 90);
  draw_line(538, b + 90, 478, b + 90);
  // the move from the first tool to the second
  set_colour(COLOUR_MARK);
  draw_line(533, b + 65, 553, b + 85);
  draw_line(553, b + 75, 553, b + 85);
  draw_line(543, b + 85, 553, b + 85);
  set_colour(kept);
}

void setup_rapid_move_fields() {
  // 1.
  const int16_t units = int16_t(cycle_metric());
  if (units != rapid_move_units_seen) {
    convert_rapid_move_units();
    rapid_move_units_seen = units;
  }
  // 2.-6. (no unit-dependent defaults)
  fill_cycle_slots(&rapid_move_screen);
}

void convert_rapid_move_units() { convert_cycle_lengths(rapid_move_lengths, 2); }

int16_t check_rapid_move_fields(int16_t recompute) {
  if (recompute) {
    rapid_move_errors[ERR_TOOL] = check_cycle_tool(rapid_move_tool);
    rapid_move_errors[ERR_WORK_OFFSET] = check_cycle_work_offset(rapid_move_work_offset);
    rapid_move_errors[2] = 0;
    rapid_move_errors[3] = 0;
    rapid_move_errors[ERR_TOOL_OFFSETS] = check_cycle_tool_offsets(rapid_move_tool);
  }
  return any_cycle_error(rapid_move_errors, ERR_NONE);
}

void get_rapid_move_error_text() {
  show_cycle_error_text(rapid_move_errors, ERR_NONE, ERR_NONE, rapid_move_messages);
}

void generate_rapid_move_code() {
  int16_t kept = conversational_key;
  const int16_t key = cycle_generation_key();
  if (key && refuse_cycle_key(key, check_rapid_move_fields(1), &kept) == 0) {
    leave_manual_axis_mode();
    rapid_move_lines_rec text;
    format_rapid_move_lines(&text);
    const char* const lines[] = {text.head, text.move};
    hand_off_cycle_lines(key, lines, 2, &rapid_move_sent_flag, &rapid_move_sent_tick);
  }
  conversational_key = kept;
}

void format_rapid_move_lines(rapid_move_lines_rec* out) {
  const bool metric = cycle_metric() != 0;
  format_string(out->head, metric ? rapid_move_head_metric : rapid_move_head_inch,
                t_word_base(rapid_move_tool) + rapid_move_tool, rapid_move_work_offset);
  format_string(out->move, metric ? rapid_move_line_metric : rapid_move_line_inch, cycle_length(rapid_move_x),
                cycle_length(rapid_move_z));
}

void reset_cycle_rapid_words() {
  rapid_move_tool = 1;
  rapid_move_work_offset = 54;
  rapid_move_x = 0;
  rapid_move_z = 0;
  for (conv_field_slot_rec& s : rapid_move_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : rapid_move_widgets) w = input_field_rec{};
  rapid_move_current_slot = nullptr;
  for (int16_t& e : rapid_move_errors) e = 0;
  rapid_move_sent_flag = 0;
  rapid_move_sent_tick = 0;
  rapid_move_units_seen = 0;
}
