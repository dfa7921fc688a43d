// The MILL's ORIGIN entry of the OPERATOR position, its jog status line, its
// auxiliary axis line and its sub-page list (the LATHE's are in
// src/lathe/pages/). CNC thread.
#include <cstring>

#include "pages/position_services.h"

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/bbu_layout.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/machine_conditions.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/remote_jog.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "pages/position_overlay.h"
#include "program/editor_commands.h"
#include "program/tokenizer.h"
#include "screen/display_formats.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// Zeroes or presets operator offsets, draws a mode-dependent text line and one auxiliary axis
// line, and fills the list that the sub-page display steps through. For the status line, the jog
// states are added into one sum, which can override the operating mode; the chosen drawer then
// uses the sum with the jogged axis letter. The drawers paint fixed columns of a single row, so
// the fields have to cover whatever an earlier pass left there. The sub-page list depends on the
// second board, the axes in use and the debug mode, and has to be built again when one of these
// changes.
void say(int16_t message) { show_message(get_message_text(message), -1); }

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }

// Axis numbers from 10 up read as 0 counts. A negative number is not caught here, so callers check
// their range first.
int32_t axis_position_counts(int16_t axis) {
  return axis < 10 ? axis_position_regs[axis][1].load(std::memory_order_relaxed) : 0;
}

bool axis_in_use(int16_t axis) { return !axis_disabled(axis) && axis_unavailable(axis) == 0; }

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

int16_t text_rows() { return current_graphics_driver ? current_graphics_driver->viewport_rows : 0; }

// Status texts of the jog status line.
constexpr int16_t ST_SINGBK = 2, ST_DRYRUN = 3, ST_OPTSTP = 4, ST_BLKDEL = 5, ST_JOG_LOCK_ON = 6, ST_JOGGING = 7,
                  ST_AXIS = 8, ST_HANDLE = 9, ST_AT_FEED = 10, ST_BLOCK_KEYS = 12, ST_INS = 13, ST_COPY = 14,
                  ST_ALT = 15, ST_MOVE = 16, ST_DEL = 17, ST_DEL_KEY = 18, ST_AT_ZERO = 49, ST_JOG_INDEX_ON = 67,
                  ST_INDEXING = 68, ST_SB_PENDING = 83, ST_RMT_JOG = 145;

// Tool-changer types whose B axis is the turret (shown as T) without the second board.
bool b_is_turret(bool with_types_6_7_10) {
  // With the second board fitted, jogged_axis_letter gives T to axis 9, so the answer is false
  // whatever the changer type.
  if (second_board_present.load(std::memory_order_relaxed)) return false;
  const int16_t t = tool_changer_type();
  // Type 3 counts for every caller. Types 6, 7 and 10 count only when asked for, which the
  // index-jog text does not do.
  return t == 3 || (with_types_6_7_10 && (t == 6 || t == 7 || t == 10));
}

void print_status(int16_t n, int16_t width, int16_t col, int16_t row, int16_t inverse) {
  print_text_field(get_status_text(n), width, col, row, inverse, 0);
}

void print_blanks(int16_t width, int16_t col, int16_t row) { print_text_field("", width, col, row, 0, 0); }

// Step 2: the run switches of MEM, MDI and DNC.
void draw_run_switches(int16_t row) {
  // The fields must be drawn from left to right, because the blanks reach into the next field: 11
  // cells from column 12 end at 22, past the start of the second field at 19, and 9 cells from 19
  // end at 27, past the third at 26. A negative stop word wins over the switch; the pending text
  // appears when only the switch is on.
  if (single_block_stop < 0) print_status(ST_SINGBK, 7, 12, row, 1);
  else if (single_block_switch != 0) print_status(ST_SB_PENDING, 7, 12, row, 1);
  else print_blanks(11, 12, row);
  if (dryrun_override) print_status(ST_DRYRUN, 6, 19, row, 1);
  else print_blanks(9, 19, row);
  if (optional_stop_word) print_status(ST_OPTSTP, 6, 26, row, 1);
  else print_blanks(7, 26, row);
  if (block_delete_word) print_status(ST_BLKDEL, 6, 33, row, 1);
  else print_blanks(6, 33, row);
}

// Step 3: the jog branch.
void draw_jog_branch(int16_t row, int16_t s) {
  // With both switch bits set, columns 12 to 38 are blanked and nothing else is drawn, unless the
  // sum is 1 or 9.
  if ((common_switch_4() & CS4_CONVERSATIONAL) && (common_switch_4() & CS4_MANUAL_JOG) && s != 1 && s != 9) {
    print_blanks(27, 12, row);
    return;
  }
  char letter = jogged_axis_letter(s);
  if (s == 0 && jog_lock) {
    print_status(ST_JOG_LOCK_ON, 16, 12, row, 0);
  } else if (index_jog_lock != 0) {
    if (s != 0) {
      // Bit 0x20 of the tick count flips every 32 ticks, so the text alternates between normal and
      // inverse while the sum is above 1.
      print_status(ST_INDEXING, 8, 12, row, s > 1 && (now() & 0x20) ? 1 : 0);
      if (letter == 'B' && b_is_turret(false)) letter = 'T';
      // The letter sits in the second of four cells, column 21, and the blanks around it erase a
      // letter that the other layout put at column 20.
      const char text[5] = {' ', letter ? letter : ' ', ' ', ' ', 0};
      print_text_field(text, 4, 20, row, 0, 0);
      print_status(ST_AXIS, 4, 24, row, 0);
    } else {
      print_status(ST_JOG_INDEX_ON, 16, 12, row, 0);
    }
  } else {
    // The remote-jog text stays steady; the jogging text blinks only when the jog lock is on and
    // the sum is 2 or more.
    if (remote_jog_active) print_status(ST_RMT_JOG, 8, 12, row, 0);
    else print_status(ST_JOGGING, 8, 12, row, s >= 2 && jog_lock && (now() & 0x20) ? 1 : 0);
    if (letter == 'B' && b_is_turret(true)) letter = 'T';
    const char text[2] = {letter ? letter : ' ', 0};
    print_text_field(text, 1, 20, row, 0, 0);
    print_blanks(2, 21, row);
    print_status(ST_AXIS, 4, 23, row, 0);
  }
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  // HANDLE replaces the feed text for the sums 1 and 4, for an auxiliary jog letter, and for the
  // second board's letters. The board test matters for T, which can also come from the B axis
  // renamed just above.
  const bool handle = s == 1 || s == 4 || aux_jog_letter != 0 ||
                      (board2 && (letter == 'U' || letter == 'V' || letter == 'W' || letter == 'T'));
  print_status(handle ? ST_HANDLE : ST_AT_FEED, 7, 28, row, 0);
}

// Step 4: the zero-return letters.
void draw_zero_return_letters(int16_t row) {
  static constexpr char letters[] = "XYZATCUVWT";
  print_status(ST_AT_ZERO, 9, 20, row, 0);
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  int16_t col = 29, skipped = 0;
  for (int16_t a = 0; a < 10; ++a) {
    // Axis 5 has no place in this row, and axes 6 to 9 take part only with the second board.
    // Neither case counts as skipped.
    if (a == 5 || (a > 5 && !board2)) continue;
    if (!axis_in_use(a)) {
      ++skipped;
      continue;
    }
    char letter = letters[a];
    if (a == 3 && (common_switch_3() & CS3_SWAP_A_C)) letter = 'C';
    if (a == 4 && (common_switch_4() & CS4_MAP_4TH_AXIS)) letter = 'A';
    else if (a == 4 && b_is_turret(true)) letter = 'T';
    // An axis shows inverse only while it has been zeroed and its target is still 0 counts, so
    // moving it away turns the letter back to normal.
    const bool home = axis_zeroed[a].load(std::memory_order_relaxed) && axis_target_counts[a] == 0;
    const char text[2] = {letter, 0};
    print_text_field(text, 1, col++, row, home ? 1 : 0, 0);
  }
  // Letters close up to the left, so each axis left out frees a cell at the end that may still
  // hold an old letter. With the fourth of five axes out of use, letters fill columns 29 to 32 and
  // column 33 is blanked.
  if (skipped) print_blanks(skipped, col, row);
}

// Step 5: the edit block keys.
void draw_edit_block_keys(int16_t row) {
  // An empty selection (begin equal to end) falls to the general key text.
  if (block_selection.begin < block_selection.end) {
    goto_text_cell(12, row);
    put_text_inverse(get_status_text(ST_INS));
    put_text(get_status_text(ST_COPY));
    const int32_t marked = block_selection.number;
    // The move and delete keys are offered only when the selection has no program number or the
    // search for its number ends at the tail program; otherwise copying is the only choice.
    if (marked == no_selection_mark ||
        find_program_by_number(marked, 0) == bbu_ref<int32_t>(bbu::tail_program)) {
      put_text_inverse(get_status_text(ST_ALT));
      put_text(get_status_text(ST_MOVE));
      put_text_inverse(get_status_text(ST_DEL));
      put_text(get_status_text(ST_DEL_KEY));
    }
  } else {
    print_status(ST_BLOCK_KEYS, 27, 12, row, 0);
  }
}

}  // namespace

// --- jog status line ---

char jogged_axis_letter(int16_t s) {
  // The sum decides before the axis states do: vector jogging gives no letter at a sum of 1 and V
  // at a sum of 4, and this V has nothing to do with axis 7.
  if (s == 0 || (s == 1 && vector_jog_active)) return 0;
  if (s == 4 && vector_jog_active) return 'V';
  // State 15 does not count as jogging here although it adds to the caller's sum. The sum can
  // therefore be nonzero with no letter found, and the drawers print a blank for that.
  const auto jogged = [](int16_t a) { return axis_jog_states[a] != 0 && axis_jog_states[a] != 15; };
  // The first jogged axis in this order wins, so X hides Y when both are moving.
  if (jogged(0)) return 'X';
  if (jogged(1)) return 'Y';
  if (jogged(2)) return 'Z';
  if (jogged(3)) return (common_switch_3() & CS3_SWAP_A_C) ? 'C' : 'A';
  if (jogged(4)) return (common_switch_4() & CS4_MAP_4TH_AXIS) ? 'A' : 'B';
  if (second_board_present.load(std::memory_order_relaxed)) {
    static constexpr char board2[4] = {'U', 'V', 'W', 'T'};
    for (int16_t i = 0; i < 4; ++i)
      if (jogged(int16_t(6 + i))) return board2[i];
  }
  // The auxiliary letter is used only after no numbered axis was found jogging.
  if (aux_jog_letter == 'C' || aux_jog_letter == 'U' || aux_jog_letter == 'V' || aux_jog_letter == 'W')
    return char(aux_jog_letter);
  return 0;
}

void draw_jog_status_line() {
  const int16_t row = int16_t(text_rows() - 3);
  // The auxiliary letter enters the sum as its character code: C alone makes 67, far above the
  // small sums 1, 4 and 9 that are tested later.
  int16_t s = int16_t(vector_jog_active + aux_jog_letter);
  for (int16_t state : axis_jog_states) s = int16_t(s + state);
  int16_t mode = operating_mode;
  // A sum of 1 shows the run switches even in a jog mode. The jog-away test has to come after
  // this, since it turns the result back into the jog view.
  if (s == 1) mode = MODE_MDI;
  if ((mode == MODE_MEM || mode == MODE_MDI || mode == MODE_DNC) && jog_away_state == 1) mode = MODE_JOG;
  switch (mode) {
    case MODE_MEM:
    case MODE_MDI:
    case MODE_DNC:
      draw_run_switches(row);
      break;
    case MODE_JOG:
    case MODE_CONV_JOG:
      // On the tool-changer recovery display the row is left untouched rather than blanked.
      if (current_display != DISPLAY_TC_RECOVERY) draw_jog_branch(row, s);
      break;
    case MODE_ZERO_RET:
      if (current_display != DISPLAY_TC_RECOVERY) draw_zero_return_letters(row);
      break;
    case MODE_EDIT:
      if (current_display == DISPLAY_PROGRAM) draw_edit_block_keys(row);
      break;
    default:
      print_blanks(27, 12, row);
      break;
  }
  // The tool-changer status words follow here on the changers that have them;
  // this control draws them on the status bar.
}

// --- ORIGIN ---

int16_t set_operator_origin() {
  if (input_line_length > 0) {
    const char letter = input_line[0];
    // A and B take three decimals whatever the dimensioning setting says.
    const bool three_decimals = letter == 'A' || letter == 'B' || get_setting(SETTING_DIMENSIONING) == 1;
    int32_t value = 0;
    // The number is checked before the axis letter, so a wrong letter with a bad number reports
    // the number. A refused entry stays on the input line; only success clears it.
    if (!read_origin_value(three_decimals, &value)) {
      say(MESSAGE_INVALID_NUMBER);
      return 0;
    }
    static constexpr char letters[] = "XYZAB";
    const char* p = std::strchr(letters, letter);
    // strchr also finds the terminating zero of the list, so a zero letter needs its own test or
    // it would pass as axis 5.
    if (letter == 0 || p == nullptr) {
      say(MESSAGE_INVALID_AXIS);
      return 0;
    }
    const int16_t axis = int16_t(p - letters);
    // The offset is what must be added to the present position to read the typed value. With X2.5
    // typed in inches (25000) and the axis at 10000, the offset becomes 15000.
    operator_offsets[axis] = value - counts_to_display_units(axis_position_counts(axis), axis);
    clear_input_line();
    return 0;
  }
  // Outside the jog modes an empty line does nothing and gives no message.
  if (!in_jog_mode()) return 0;
  if (jog_axis < 0 || jog_axis > 4) {
    say(MESSAGE_INVALID_AXIS);
    return 0;
  }
  operator_offsets[jog_axis] = -counts_to_display_units(axis_position_counts(jog_axis), jog_axis);
  return 0;
}

void draw_aux_axis_position(int16_t i) {
  if (i < 0 || i >= aux_axis_slots) return;
  static constexpr char letters[] = "CUVW";
  char units[8] = {};
  // The C axis takes its unit label from axis 3, the other three from axis 1. A result of 0 means
  // inches.
  const int16_t three = get_axis_unit_label(units, i == 0 ? 3 : 1);
  const bool inch = three == 0;
  const int32_t value = aux_axis_counter[i];
  const bool unknown = aux_axis_state[i] < 0;
  char number[24];
  if (unknown) copy_string_bounded(number, inch ? "*.****" : "*.***", sizeof number - 1);
  else format_string(number, inch ? "%.4f" : "%.3f", value / (inch ? 10000.0 : 1000.0));
  char text[40];
  format_string(text, "%s%s", number, units);
  align_text_right(text, 12);
  text[12] = 0;  // a metric label cuts the text at 12
  const char name[2] = {letters[i], 0};
  // An inverse letter marks a known position of exactly 0; a masked position never gets it, even
  // if its counter holds 0.
  if (value == 0 && !unknown) put_text_inverse(name);
  else put_text(name);
  put_text(text);
}

// --- sub-page list ---

void build_position_subpages() {
  int16_t n = 0;
  // Entries past the end of the array are dropped silently. The fullest list fits exactly: 5
  // fixed, 4 auxiliary and 7 debug entries make 16.
  const auto add = [&n](int16_t kind) {
    if (n < position_subpage_list_size) position_subpage_list[n++] = kind;
  };
  for (int16_t k = 0; k <= SUBPAGE_COMBINED; ++k) add(k);
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  // One of the axes 6 to 9 in use is enough to bring in all four auxiliary pages.
  if (board2 && (axis_in_use(6) || axis_in_use(7) || axis_in_use(8) || axis_in_use(9)))
    for (int16_t k = SUBPAGE_AUX_FIRST; k <= SUBPAGE_AUX_LAST; ++k) add(k);
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    add(SUBPAGE_SERVO_DATA);
    if (board2) add(SUBPAGE_BOARD2_SERVO);
    add(SUBPAGE_EMPTY_6);
    add(SUBPAGE_FOUR_SYSTEMS);
    add(SUBPAGE_EMPTY_8);
    add(SUBPAGE_PULSE_TIMING);
    if (linear_scale_board_present) add(SUBPAGE_ENCODER);
  }
  position_subpage_count = n;
  // Only an index past the end is reset. An index that is kept can mean another page after a
  // rebuild: in debug mode entry 5 is the servo page, or the first auxiliary page when those are
  // listed.
  if (position_subpage >= n) position_subpage = 0;
}

