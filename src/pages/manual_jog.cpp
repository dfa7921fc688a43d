// The manual-jog feature: travel limits, handwheel mode, index jog and the
// manual-jog page.
#include "pages/manual_jog.h"

#include <cstring>

#include "config.h"
#include "conversational/soft_stops.h"
#include "emulator/tick_count.h"
#include "executive/bbu_layout.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "pages/axis_positions.h"
#include "pages/operator_pages.h"
#include "pages/position_services.h"
#include "program/tokenizer.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Lets the operator move axes by handwheel or by fixed index steps within travel limits set on a
// page. The limits are stored in display units measured from the origin of the viewed position
// page; convert_travel_limits_for_view turns them into the machine counts that
// clamp_manual_axis_target and step_manual_axis compare with, so it has to run after a limit, an
// offset or the view changes. The page consumes current_key, edits the selected cell, draws and
// then converts again. Index jog and handwheel mode share axis_jog_states, and index_jog_lock
// carries an index move through running, pause, resume and undo.
int32_t controller_limit_max[manual_jog_axes];
int32_t controller_limit_min[manual_jog_axes];
// Set by clamp_manual_axis_target and step_manual_axis from the last target they tested; the page
// prints the flagged axis letters in inverse.
int16_t axis_limited_flags[manual_jog_axes];
// The selected cell as group 1 to 4 and axis 1 to 3. Both count from 1, so array accesses subtract
// 1 from the axis.
uint16_t manual_jog_cell[2];
int16_t manual_jog_view;
// The last handwheel position that step_manual_axis accepted, in counts. It tells whether an axis
// beyond a limit is moving further out or coming back.
int32_t manual_axis_last[manual_jog_axes];
int16_t handwheel_mode_word;
int16_t index_jog_axis;
int16_t index_jog_key;
// Where the index move began and where it should end, in counts. Both outlive a pause: resuming
// goes to the end, undoing goes to the start.
int32_t index_jog_start[manual_jog_axes];
int32_t index_jog_end[manual_jog_axes];
char index_jog_sign;
char index_jog_opposite_sign;

namespace {

// Setup-page texts of the page.
constexpr int16_t SU_WORK_OFFSETS = 38, SU_OPERATOR_OFFSETS = 39, SU_JOG_OFFSETS = 40, SU_TRAVEL_LIMITS = 41,
                  SU_LIMITED = 42, SU_JOG_INDEX_DISTANCE = 43, SU_INDEX_MODE_HELP = 44, SU_HANDWHEEL_HELP_1 = 45,
                  SU_HANDWHEEL_HELP_2 = 46, SU_ORIGIN_HELP = 47, SU_BLANK = 48, SU_CURSOR_HELP = 49,
                  SU_ALTER_HELP = 50, SU_WRITE_HELP = 51, SU_INDEX_ON_1 = 52, SU_INDEX_ON_2 = 53, SU_ENTER = 54,
                  SU_TO_RESUME = 55, SU_TO_UNDO = 56, SU_INDEX_RUNNING_1 = 57, SU_INDEX_RUNNING_2 = 58;
// Status texts.
constexpr int16_t ST_MANJOG = 69, ST_MIN = 72, ST_MAX = 73, ST_PRESS = 76, ST_OR = 78;

constexpr int16_t KIND_D_GAIN = 2, KIND_MAX_CURRENT = 15, KIND_DD_GAIN = 16;
constexpr int16_t KIND_TOOL_CHANGE_OFFSET = 25;
constexpr int16_t AXIS_Z = 2;

// Text columns of 8 pixels, so the X values start at pixel 400.
constexpr int16_t value_columns[manual_jog_axes] = {50, 60, 70};
constexpr int16_t help_rows = 9;

void say(int16_t message) { show_message(get_message_text(message), -1); }

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }

// The relaxed load gives one whole word but no ordering against other registers, so positions read
// for several axes need not belong to the same instant.
int32_t position_counts(int16_t axis) { return axis_position_regs[axis][1].load(std::memory_order_relaxed); }

// MAX TRAVEL of the axis in units (the parameter is in steps).
int32_t max_travel_units(int16_t axis) { return counts_to_units(get_axis_parameter(KIND_MAX_TRAVEL, axis), axis); }

int32_t z_tool_change_units() { return counts_to_units(get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_Z), AXIS_Z); }

// While this is true the page refuses edits and toggle_manual_axis leaves its key alone, so limits
// and offsets are not changed from the page under a running move.
bool index_move_running() {
  for (int16_t a = 0; a < manual_jog_axes; ++a)
    if (axis_jog_states[a] == AXIS_STATE_INDEXING) return true;
  return false;
}

// The commanded target of an axis: the controller's target word and the control's copy.
void command_target(int16_t axis, int32_t target) {
  axis_command_position[axis].store(target, std::memory_order_relaxed);
  axis_target_counts[axis] = target;
}

// Narrower than manual_jog_feature_on: the page needs advanced jog with the conversational switch
// off, whereas the feature itself also works with that switch on.
bool feature_page_allowed() {
  return in_jog_mode() && advanced_jog_on() && (common_switch_4() & CS4_CONVERSATIONAL) == 0;
}

// Jog offsets and typed cell values are accepted only in these two views, where the limits are
// measured from the jog origin.
bool jog_view(int16_t kind) { return kind == MJ_VIEW_JOG || kind == MJ_VIEW_COMBINED; }

// The input line applied to the selected cell: added (WRITE) or replacing (F1).
void enter_cell_value(int16_t kind, bool replace) {
  if (!jog_view(kind)) {
    clear_input_line();
    return;
  }
  int32_t value = 0;
  // An empty line fails here as well, so WRITE without a number reports an invalid number. The
  // typed text is kept after a refusal and cleared only once the value is stored.
  if (parse_manual_jog_value(&value) != 1) {
    say(MESSAGE_INVALID_NUMBER);
    return;
  }
  const int16_t a = int16_t(manual_jog_cell[1] - 1);
  int32_t* cell = nullptr;
  switch (manual_jog_cell[0]) {
    case MJ_GROUP_JOG_OFFSETS: cell = &jog_offsets[a]; break;
    case MJ_GROUP_MIN: cell = &travel_limit_min()[a]; break;
    case MJ_GROUP_MAX: cell = &travel_limit_max()[a]; break;
    case MJ_GROUP_INDEX: cell = &jog_index_distance()[a]; break;
    default: return;
  }
  const int32_t next = replace ? value : *cell + value;
  // The minimum must stay strictly below the maximum. With a maximum of 10000 and a minimum of
  // 9000, adding 1000 to the minimum gives 10000 and is refused. The test uses the new value
  // before it is stored, so a refusal changes nothing.
  if ((manual_jog_cell[0] == MJ_GROUP_MIN && next >= travel_limit_max()[a]) ||
      (manual_jog_cell[0] == MJ_GROUP_MAX && next <= travel_limit_min()[a])) {
    say(MESSAGE_INVALID_NUMBER);
    return;
  }
  *cell = next;
  clear_input_line();
  if (manual_jog_cell[0] == MJ_GROUP_MIN || manual_jog_cell[0] == MJ_GROUP_MAX) convert_travel_limits_for_view(kind);
}

// An empty input line takes the present position of all three axes as the jog origin, and a single
// X, Y or Z takes that axis only. Another single character is cleared without effect, and a longer
// line is left as it is. The controller limits follow in the conversion that ends manual_jog_page.
void set_jog_offsets_from_origin(int16_t kind) {
  if (!jog_view(kind)) {
    say(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  if (input_line_length == 0) {
    for (int16_t a = 0; a < manual_jog_axes; ++a) jog_offsets[a] = counts_to_display_units(position_counts(a), a);
  } else if (input_line_length == 1) {
    const char c = input_line[0];
    if (c == 'X' || c == 'Y' || c == 'Z') {
      const int16_t a = int16_t(c - 'X');
      jog_offsets[a] = counts_to_display_units(position_counts(a), a);
    }
    clear_input_line();
  }
}

// Cursor keys work even during an index move; the editing keys then only bring up the wait
// message. A key the page has used is zeroed in current_key so that it is not acted on again.
void page_keys(int16_t kind) {
  const int16_t key = current_key;
  uint16_t& group = manual_jog_cell[0];
  uint16_t& axis = manual_jog_cell[1];
  bool used = true;
  const bool locked = index_move_running();
  const auto busy = [&]() {
    if (!locked) return false;
    say(MESSAGE_WAIT_OR_RESET);
    return true;
  };
  switch (key) {
    // The cursor wraps around: left from axis 1 goes to 3, and up from group 1 goes to 4.
    case KLEFT: axis = uint16_t(axis <= 1 ? manual_jog_axes : axis - 1); break;
    case KRIGHT: axis = uint16_t(axis >= manual_jog_axes ? 1 : axis + 1); break;
    case KUP: group = uint16_t(group <= 1 ? 4 : group - 1); break;
    case KDOWN: group = uint16_t(group >= 4 ? 1 : group + 1); break;
    case KHOME: group = 1, axis = 1; break;
    case KALTER:
      if (!busy()) set_travel_limit_from_position(kind, int16_t(group), int16_t(axis));
      break;
    case KDELETE:
      if (busy()) break;
      for (int16_t a = 0; a < manual_jog_axes; ++a) {
        // Z gets the tool change offset as its maximum instead of the full travel; the minimum is
        // the negative travel for all three axes.
        travel_limit_max()[a] = a == AXIS_Z ? z_tool_change_units() : max_travel_units(a);
        travel_limit_min()[a] = -max_travel_units(a);
      }
      convert_travel_limits_for_view(kind);
      break;
    case KZORIG:
      if (!busy()) set_jog_offsets_from_origin(kind);
      break;
    case KWRITE:
      if (!busy()) enter_cell_value(kind, false);
      break;
    case KFUN1:
      // With nothing typed, F1 is not the page's key and stays in current_key.
      if (input_line_length == 0) used = false;
      else if (!busy()) enter_cell_value(kind, true);
      break;
    default: used = false; break;
  }
  if (used) current_key = 0;
}

// Values are whole numbers with an implied decimal point: 12345 prints as 12.345 when the
// dimensioning setting is 1 and as 1.2345 otherwise.
void print_cell(int32_t value, int16_t col, int16_t row, bool selected) {
  char text[24];
  if (get_setting(SETTING_DIMENSIONING) == 1) format_string(text, "%.3f", value / 1000.0);
  else format_string(text, "%.4f", value / 10000.0);
  print_text_field(text, 8, col, row, selected ? 1 : 0, 0);
  // The frame stands 2 pixels outside the 8-character field: column 50, row 3 gives x 398 to 466
  // and y 40 to 56.
  draw_frame(int16_t(8 * col - 2), int16_t(14 * row - 2), int16_t(8 * col + 66), int16_t(14 * row + 14), 1);
}

void print_group(const int32_t* values, uint16_t group, int16_t row) {
  for (int16_t a = 0; a < manual_jog_axes; ++a)
    print_cell(values[a], value_columns[a], row, manual_jog_cell[0] == group && manual_jog_cell[1] == a + 1);
}

void print_setup(int16_t n, int16_t row) { print_text_field(get_setup_page_text(n), 37, 42, row, 0, 0); }

// Shows one of three texts: index move running, index move paused, or the general key help. Blank
// fields are printed after the text so that lines of a longer text do not stay on the screen.
void draw_help_block(int16_t kind) {
  int16_t row = 13;
  const auto line = [&row](int16_t n) { print_setup(n, row++); };
  const auto blank = [&row]() { print_text_field("", 37, 42, row++, 0, 0); };
  if (index_move_running()) {
    line(SU_INDEX_RUNNING_1);
    line(SU_INDEX_RUNNING_2);
    for (int16_t i = 0; i < 7; ++i) blank();
    return;
  }
  if (index_jog_lock == INDEX_JOG_PAUSED) {
    // The signs were stored when the move began. After a move started with X plus, +X is offered
    // to resume and -X to undo, which matches how run_index_jog compares the key with
    // index_jog_key.
    const char letter = char('X' + index_jog_axis);
    char text[80];
    format_string(text, "%s%c%c%s", get_setup_page_text(SU_ENTER), index_jog_sign, letter, get_setup_page_text(SU_TO_RESUME));
    print_text_field(text, 37, 42, row++, 0, 0);
    format_string(text, "%s%c%c%s", get_setup_page_text(SU_ENTER), index_jog_opposite_sign, letter, get_setup_page_text(SU_TO_UNDO));
    print_text_field(text, 37, 42, row++, 0, 0);
    for (int16_t i = 0; i < 7; ++i) blank();
    return;
  }
  line(SU_INDEX_MODE_HELP);
  // These two lines are optional, so later rows shift by two. The loop at the end fills up to row
  // 23 in either case.
  if (manual_jog_feature_on()) {
    line(SU_HANDWHEEL_HELP_1);
    line(SU_HANDWHEEL_HELP_2);
  }
  line(jog_view(kind) ? SU_ORIGIN_HELP : SU_BLANK);
  line(SU_CURSOR_HELP);
  line(SU_ALTER_HELP);
  line(manual_jog_cell[0] == MJ_GROUP_JOG_OFFSETS && !jog_view(kind) ? SU_BLANK : SU_WRITE_HELP);
  blank();
  if (index_jog_lock == INDEX_JOG_ON) {
    line(SU_INDEX_ON_1);
    line(SU_INDEX_ON_2);
  } else {
    blank();
    blank();
  }
  while (row < 13 + help_rows + 2) blank();
}

void draw_page(int16_t kind) {
  // 1. the title and the axis headers
  char title[48];
  if (kind == 1 || kind == 5) {
    format_string(title, "%s", get_setup_page_text(SU_OPERATOR_OFFSETS));
  } else if (kind == 2 || kind == 6) {
    format_string(title, "%s(G%2d)", get_setup_page_text(SU_WORK_OFFSETS), modal_codes[GROUP_WORK_OFFSET]);
  } else {
    format_string(title, "%s", get_setup_page_text(SU_JOG_OFFSETS));
  }
  print_text_field(title, 34, 45, 1, 0, 0);
  print_text_field("X", 1, 54, 2, 0, 0);
  print_text_field("Y", 1, 64, 2, 0, 0);
  print_text_field("Z", 1, 74, 2, 0, 0);
  // 2. where the view's origin stands on the machine
  int32_t origin[manual_jog_axes];
  // Operator and work offsets are negated to give the origin's place on the machine. Jog offsets
  // were taken from the position itself and already are that place.
  for (int16_t a = 0; a < manual_jog_axes; ++a)
    origin[a] = kind == 1 ? -operator_offsets[a] : kind == 2 ? -(work_offsets_in_effect[a]) : jog_offsets[a];
  print_group(origin, MJ_GROUP_JOG_OFFSETS, 3);
  // 3. the travel limits
  draw_line(320, 63, 640, 63);
  print_text_field(get_setup_page_text(SU_TRAVEL_LIMITS), 16, 45, 5, 0, 0);
  goto_text_cell(61, 5);
  bool any = false;
  for (int16_t a = 0; a < manual_jog_axes; ++a)
    if (axis_limited_flags[a]) {
      const char letter[2] = {char('X' + a), 0};
      put_text_inverse(letter);
      any = true;
    }
  if (any) {
    put_text_inverse(get_setup_page_text(SU_LIMITED));
    // The trailing blanks cover the end of a longer line left from a pass with more limited axes.
    put_text("    ");
  } else {
    put_text("           ");
  }
  print_text_field(get_status_text(ST_MIN), 4, 45, 6, 0, 0);
  print_group(travel_limit_min(), MJ_GROUP_MIN, 6);
  print_text_field(get_status_text(ST_MAX), 4, 45, 8, 0, 0);
  print_group(travel_limit_max(), MJ_GROUP_MAX, 8);
  draw_line(320, 133, 640, 133);
  // 4. the index distances
  print_text_field(get_setup_page_text(SU_JOG_INDEX_DISTANCE), 20, 45, 10, 0, 0);
  print_group(jog_index_distance(), MJ_GROUP_INDEX, 11);
  draw_line(320, 175, 640, 175);
  // 5. the help block
  draw_help_block(kind);
}

}  // namespace

// --- battery-backed values ---

int32_t* travel_limit_max() { return bbu_array<int32_t>(bbu::travel_limit_max); }
// Changing these values does not move the limits in force; convert_travel_limits_for_view has to
// run afterwards. The same stored number also means another machine position in another view,
// because it is measured from that view's origin.
int32_t* travel_limit_min() { return bbu_array<int32_t>(bbu::travel_limit_min); }
int32_t* jog_index_distance() { return bbu_array<int32_t>(bbu::jog_index_distance); }

// --- queries ---

bool manual_jog_feature_on() {
  const int32_t cs4 = common_switch_4();
  return (cs4 & CS4_MANUAL_JOG) && (advanced_jog_on() || (cs4 & CS4_CONVERSATIONAL));
}

// Returns 1 for a value, -1 for an empty line and -2 when the text does not parse. The address
// letter handed to the parser follows the dimensioning setting.
int16_t parse_manual_jog_value(int32_t* out) {
  if (input_line_length <= 0) return -1;
  int16_t code = 0;
  const int16_t letter = get_setting(SETTING_DIMENSIONING) == 1 ? 'A' : 'X';
  if (parse_address_value(input_line, 0, input_line_length, out, letter, &code, 1) != 0) return -2;
  return 1;
}

// --- limits ---

void update_manual_jog_limits() {
  if (!manual_jog_feature_on()) return;
  reset_soft_stop_limits();
  for (int16_t a = 0; a < 2; ++a)
    if (axis_jog_states[a] == AXIS_STATE_HANDWHEEL) {
      axis_jog_states[a] = 0;
      restore_axis_servo(a);
    }
}

// Copies the displayed position into the limit, so the number is in the same view as the page
// shows. A position equal to the opposite limit is refused. The jog offset and index groups are
// ignored without a message. The caller has to convert the limits afterwards, as manual_jog_page
// does.
void set_travel_limit_from_position(int16_t kind, int16_t group, int16_t axis) {
  if (group != MJ_GROUP_MIN && group != MJ_GROUP_MAX) return;
  if (axis < 1 || axis > manual_jog_axes || kind < 0 || kind > 4) return;
  const int16_t a = int16_t(axis - 1);
  // View 0 uses the distance to go; views 1 to 4 map to position kinds 0 to 3.
  const int32_t p = get_axis_display_position(0, kind == 0 ? POS_DIST_TO_GO : int16_t(kind - 1), a);
  if (group == MJ_GROUP_MIN && p < travel_limit_max()[a]) travel_limit_min()[a] = p;
  else if (group == MJ_GROUP_MAX && p > travel_limit_min()[a]) travel_limit_max()[a] = p;
  else say(MESSAGE_INVALID_NUMBER);
}

void clamp_manual_axis_target(int16_t axis) {
  if (!advanced_jog_on() || axis < 0 || axis >= manual_jog_axes) return;
  int32_t t = axis_target_counts[axis];
  const int32_t position = position_counts(axis);
  const int32_t hi = controller_limit_max[axis], lo = controller_limit_min[axis];
  axis_limited_flags[axis] = t > hi || t < lo ? 1 : 0;
  const int32_t before = t;
  // With a limit of -1000, an axis at -1200 and a target of -900, the target becomes -1000. If the
  // axis already stands at -950, beyond the limit, the target becomes -950, so it is held there
  // and not driven back.
  if (t > hi) t = position < hi ? hi : position;
  else if (t < lo) t = position > lo ? lo : position;
  if (t != before) command_target(axis, t);
}

// Both results are zeroed first, so the caller gets 0, 0 whenever the position page is not showing
// in jog mode with advanced jog on.
void get_return_origin_xy(int32_t* x, int32_t* y) {
  *x = *y = 0;
  if (!advanced_jog_on() || current_display != DISPLAY_POSITION || operating_mode != MODE_JOG) return;
  int32_t v[2] = {0, 0};
  for (int16_t a = 0; a < 2; ++a) {
    switch (position_subpage) {
      case 0: case 4: v[a] = jog_offsets[a]; break;
      case 1: v[a] = operator_offsets[a]; break;
      case 2: v[a] = -work_offsets_in_effect[a]; break;
      default: v[a] = 0; break;
    }
    const int32_t travel = get_axis_parameter(KIND_MAX_TRAVEL, a);
    if (v[a] > 0) v[a] = 0;
    if (v[a] < -travel) v[a] = -travel;
  }
  *x = v[0];
  *y = v[1];
}

void set_default_jog_travel_limits() {
  for (int16_t a = 0; a < manual_jog_axes; ++a) {
    travel_limit_max()[a] = max_travel_units(a);
    travel_limit_min()[a] = -max_travel_units(a);
    // 10000 is shown as 10.000 with the dimensioning setting at 1 and as 1.0000 otherwise.
    jog_index_distance()[a] = 10000;
  }
  set_default_macro_labels();
}

// --- handwheel mode ---

int16_t toggle_manual_axis(int16_t key) {
  if (index_move_running()) return 0;
  if (!manual_jog_feature_on()) return 0;
  if (!in_jog_mode()) {
    say(MESSAGE_WRONG_MODE);
    return 1;
  }
  int16_t axis = -1;
  if (key == KSFTJOGXZ1 || key == KSFTJOGXZ2) axis = 0;
  else if (key == KSFTJOGYP || key == KSFTJOGYM) axis = 1;
  if (axis < 0) return 1;
  const char letter = char('X' + axis);
  if (axis_jog_states[axis] == AXIS_STATE_HANDWHEEL) {
    set_axis_jog_state(letter, 0);
    restore_axis_servo(axis);
  } else {
    // Switching on leaves the servo as it is; step_manual_axis releases it with the first accepted
    // step. An index jog that is on or paused is ended, so its stored targets cannot be resumed
    // while the handwheel has the axis.
    set_axis_jog_state(letter, AXIS_STATE_HANDWHEEL);
    if (index_jog_lock != INDEX_JOG_OFF) end_index_jog();
  }
  return 1;
}

// Zeroes the gains and the maximum current in the axis's servo registers. restore_axis_servo
// undoes this from the machine parameters, so nothing needs to be saved here.
void release_axis_servo(int16_t axis) {
  if (axis < 0 || axis >= 10) return;
  for (int16_t& w : axis_servo_registers[axis]) w = 0;
}

void restore_axis_servo(int16_t axis) {
  if (axis < 0 || axis >= 10) return;
  // The order of this table decides which parameter goes into which register, so it has to stay in
  // step with the register layout.
  static constexpr int16_t kinds[servo_register_count] = {KIND_P_GAIN, KIND_I_GAIN, KIND_D_GAIN, KIND_DD_GAIN,
                                                          KIND_MAX_CURRENT};
  for (int16_t i = 0; i < servo_register_count; ++i)
    axis_servo_registers[axis][i] = int16_t(get_axis_parameter(kinds[i], axis) & 0xFFFF);
}

// Follows an axis turned by hand by making the reached position its target, so that no distance is
// left to travel when the servo comes back. Counts outside -travel to 0 bring the servo back and
// leave the target at its last value.
void step_manual_axis(int16_t axis) {
  if (axis < 0 || axis >= manual_jog_axes) return;
  const int32_t next = axis_position_regs[axis][0].load(std::memory_order_relaxed) + handle_jog_word;
  const int32_t travel = get_axis_parameter(KIND_MAX_TRAVEL, axis);
  if (next < -travel || next > 0) {
    restore_axis_servo(axis);
  } else {
    const int32_t hi = controller_limit_max[axis], lo = controller_limit_min[axis];
    const bool beyond = next > hi || next < lo;
    axis_limited_flags[axis] = beyond ? 1 : 0;
    // Being beyond a limit is allowed on the way back. With a limit of -1000 and a last position
    // of -950, a step to -920 restores the servo and keeps -950 as the last position; a step to
    // -960 is accepted although it is still beyond the limit.
    const bool further_out = (next > hi && next > manual_axis_last[axis]) || (next < lo && next < manual_axis_last[axis]);
    if (beyond && further_out) {
      restore_axis_servo(axis);
      return;  // manual_axis_last is kept
    }
    command_target(axis, next);
    release_axis_servo(axis);
  }
  manual_axis_last[axis] = next;
}

// --- index jog ---

void handle_index_jog_key(int16_t key) {
  if (!in_jog_mode()) return;
  for (int16_t a = 0; a < manual_jog_axes; ++a)
    if (axis_jog_states[a] != 0) {
      say(MESSAGE_WAIT_OR_RESET);
      return;
    }
  switch (key) {
    case KJOGXP: case KJOGXM: run_index_jog(0, key); break;
    case KJOGYP: case KJOGYM: run_index_jog(1, key); break;
    case KJOGZP: case KJOGZM: run_index_jog(2, key); break;
    default: say(MESSAGE_NOT_AVAILABLE); break;
  }
}

// Starts an index move when the lock is on, and resumes or undoes one when it is paused.
void run_index_jog(int16_t axis, int16_t key) {
  if (axis < 0 || axis >= manual_jog_axes) return;
  const bool plus = key == KJOGXP || key == KJOGYP || key == KJOGZP;
  if (index_jog_lock == INDEX_JOG_ON) {
    const int32_t position = position_counts(axis);
    const int32_t step = units_to_counts(jog_index_distance()[axis], axis);
    // From position 4000 with a step of 1000 counts, a plus key sets the target to 5000. Start
    // 4000 and end 5000 are remembered for a later pause.
    const int32_t target = plus ? position + step : position - step;
    command_target(axis, target);
    index_jog_end[axis] = target;
    index_jog_start[axis] = position;
    index_jog_axis = axis;
    index_jog_key = key;
    index_jog_sign = plus ? '+' : '-';
    index_jog_opposite_sign = plus ? '-' : '+';
  } else if (index_jog_lock == INDEX_JOG_PAUSED) {
    // Only the paused axis may move now. A key for another axis prints the two keys that are
    // accepted and leaves the pause as it is.
    if (axis != index_jog_axis) {
      const int16_t row = int16_t((current_graphics_driver ? current_graphics_driver->viewport_rows : 0) - 2);
      const char letter = char('X' + index_jog_axis);
      goto_text_cell(0, row);
      put_text(get_status_text(ST_PRESS));
      print_formatted(" +%c ", letter);
      put_text(get_status_text(ST_OR));
      print_formatted(" -%c", letter);
      return;
    }
    // The key that began the move leads to its end, the axis's other key back to its start. The
    // lock then returns to on, so the second part can be paused too.
    command_target(axis, key == index_jog_key ? index_jog_end[axis] : index_jog_start[axis]);
    machine_function_busy = 0;
    index_jog_lock = INDEX_JOG_ON;
  }
  // This state is what index_move_running looks for, so the page's edits are locked from here on.
  if (axis == index_jog_axis) set_axis_jog_state(char('X' + axis), AXIS_STATE_INDEXING);
}

// Returns 1 when an index move is paused, also if it was paused before, and 0 when there is
// nothing to pause.
int16_t pause_index_jog() {
  if (!in_jog_mode()) return 0;
  if (index_jog_lock == INDEX_JOG_PAUSED) return 1;
  if (index_jog_lock != INDEX_JOG_ON) return 0;
  // The targets are set to the present positions before the motion is stopped, so no remaining
  // distance is left in them. Only indexes below 10 have a position read; an entry at 10 gets 0.
  for (int16_t a = 0; a < 11 && a < axis_target_count; ++a)
    axis_target_counts[a] = a < 10 ? position_counts(a) : 0;
  stop_manual_motion();
  index_jog_lock = INDEX_JOG_PAUSED;
  hold_request = -1;
  hold_display_word = 0;
  return 1;
}

// Drops the index move for good: the start and end values stay in memory, but run_index_jog uses
// them only while the lock is paused.
void end_index_jog() {
  for (int16_t a = 0; a < axis_target_count; ++a) axis_target_counts[a] = a < 10 ? position_counts(a) : 0;
  index_jog_lock = INDEX_JOG_OFF;
}

// --- page ---

void select_manual_jog_cell(int16_t group, int16_t axis) {
  manual_jog_cell[0] = uint16_t(group);
  manual_jog_cell[1] = uint16_t(axis);
}

// On a change of view the limits are converted before the keys are handled. The conversion at the
// end runs on each pass, because a key may have changed the limits or the jog offsets that the
// controller limits are built from.
void manual_jog_page(int16_t kind) {
  if (!feature_page_allowed()) return;
  if (kind != manual_jog_view) {
    convert_travel_limits_for_view(kind);
    manual_jog_view = kind;
  }
  page_keys(kind);
  draw_page(kind);
  convert_travel_limits_for_view(kind);
}

void draw_manjog_indicator() {
  if (!manual_jog_feature_on()) return;
  const int16_t row = int16_t((current_graphics_driver ? current_graphics_driver->viewport_rows : 0) - 2);
  const bool x = axis_jog_states[0] == AXIS_STATE_HANDWHEEL, y = axis_jog_states[1] == AXIS_STATE_HANDWHEEL;
  if (x || y) {
    char text[32];
    format_string(text, "%c%c  %s", x ? 'X' : ' ', y ? 'Y' : ' ', get_status_text(ST_MANJOG));
    print_text_field(text, 11, 15, row, 1, 0);
  } else {
    // The empty field removes the indicator once neither axis is in handwheel mode.
    print_text_field("", 11, 14, row, 0, 0);
  }
}

// Adds the view's origin to each stored limit and converts the sum to counts. A maximum of 5000
// with a jog offset of 20000 stands for 25000 on the machine in the jog view and for 5000 in the
// machine view.
void convert_travel_limits_for_view(int16_t view) {
  for (int16_t a = 0; a < manual_jog_axes; ++a) {
    int32_t shift;
    switch (view) {
      case MJ_VIEW_OPERATOR: shift = -operator_offsets[a]; break;
      case MJ_VIEW_WORK: shift = -work_offsets_in_effect[a]; break;
      case MJ_VIEW_MACHINE: shift = 0; break;
      case MJ_VIEW_JOG:
      case MJ_VIEW_COMBINED: shift = jog_offsets[a]; break;
      default:
        // The return comes at the first axis, so the controller limits of all axes keep their
        // former values.
        if constexpr (is_mill) return;  // the MILL converts for its views alone
        shift = jog_offsets[a];
        break;
    }
    // A LATHE diameter axis keeps its limits on the diameter; the controller counts the radius.
    const bool diameter = is_lathe && (axis_switches(a) & LSW_DIAMETER_PRG) != 0;
    const int32_t max = travel_limit_max()[a] + shift, min = travel_limit_min()[a] + shift;
    // The origin is added before halving: a maximum of 30000 with a shift of 10000 gives 40000 on
    // the diameter and 20000 on the radius.
    controller_limit_max[a] = units_to_counts(diameter ? max / 2 : max, a);
    controller_limit_min[a] = units_to_counts(diameter ? min / 2 : min, a);
  }
}

// Does not touch the battery-backed limits and index distances, nor index_jog_lock. The controller
// limits are 0 from here until the next conversion, and view -1 makes the first page pass convert
// before it handles a key.
void reset_manual_jog_words() {
  handwheel_mode_word = 0;
  std::memset(controller_limit_max, 0, sizeof controller_limit_max);
  std::memset(controller_limit_min, 0, sizeof controller_limit_min);
  std::memset(axis_limited_flags, 0, sizeof axis_limited_flags);
  manual_jog_cell[0] = 1;
  manual_jog_cell[1] = 1;
  manual_jog_view = -1;
  std::memset(manual_axis_last, 0, sizeof manual_axis_last);
  index_jog_axis = 0;
  index_jog_key = 0;
  std::memset(index_jog_start, 0, sizeof index_jog_start);
  std::memset(index_jog_end, 0, sizeof index_jog_end);
  index_jog_sign = 0;
  index_jog_opposite_sign = 0;
}
