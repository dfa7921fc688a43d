// Position services in text cells: ORIGIN, the rotary-unclamp code, the jog
// status line, the text-mode position column and the sub-page list.
#include "pages/position_services.h"

#include <cstring>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/bbu_layout.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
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
#include "executive/home_actions.h"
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

int16_t position_subpage;
int16_t position_subpage_list[position_subpage_list_size];
int16_t position_subpage_count;
int16_t aux_axis_listed_count;

namespace {

// Status texts of the jog status line.
constexpr int16_t ST_SINGBK = 2, ST_DRYRUN = 3, ST_OPTSTP = 4, ST_BLKDEL = 5, ST_JOG_LOCK_ON = 6, ST_JOGGING = 7,
                  ST_AXIS = 8, ST_HANDLE = 9, ST_AT_FEED = 10, ST_BLOCK_KEYS = 12, ST_INS = 13, ST_COPY = 14,
                  ST_ALT = 15, ST_MOVE = 16, ST_DEL = 17, ST_DEL_KEY = 18, ST_AT_ZERO = 49, ST_JOG_INDEX_ON = 67,
                  ST_INDEXING = 68, ST_JOG_POS = 70, ST_JOG_POS_HEADER = 71, ST_SB_PENDING = 83,
                  ST_RMT_JOG = is_mill ? 145 : 178;
// Labels of the text-mode position column.
constexpr int16_t LABEL_SYSTEM_NAME = is_mill ? 90 : 84;   // OPERATOR, WORK, MACHINE, DIST TO GO
constexpr int16_t LABEL_SYSTEM_HEADER = 26;                // "    (OPERATOR)   " and the three others
constexpr int16_t LABEL_PRESS_UP_DOWN = is_mill ? 97 : 91; // " coordinates - press ^/v"
constexpr int16_t PAR_COLOR_CMD_POSITION = 716;


void say(int16_t message) { show_message(get_message_text(message), -1); }

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }

int16_t text_rows() { return current_graphics_driver ? current_graphics_driver->viewport_rows : 0; }

int32_t axis_position_counts(int16_t axis) {
  return axis < 10 ? axis_position_regs[axis][1].load(std::memory_order_relaxed) : 0;
}

bool axis_in_use(int16_t axis) { return !axis_disabled(axis) && axis_unavailable(axis) == 0; }

// Tool-changer types whose B axis is the turret (shown as T) without the second board.
bool b_is_turret(bool with_types_6_7_10) {
  if (second_board_present.load(std::memory_order_relaxed)) return false;
  const int16_t t = tool_changer_type();
  return t == 3 || (with_types_6_7_10 && (t == 6 || t == 7 || t == 10));
}

void print_status(int16_t n, int16_t width, int16_t col, int16_t row, int16_t inverse) {
  print_text_field(get_status_text(n), width, col, row, inverse, 0);
}

void print_blanks(int16_t width, int16_t col, int16_t row) { print_text_field("", width, col, row, 0, 0); }

// Step 2: the run switches of MEM, MDI and DNC.
void draw_run_switches(int16_t row) {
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
  if ((common_switch_4() & CS4_CONVERSATIONAL) && (common_switch_4() & CS4_MANUAL_JOG) && s != 1 && s != 9) {
    print_blanks(27, 12, row);
    return;
  }
  char letter = jogged_axis_letter(s);
  if (s == 0 && jog_lock) {
    print_status(ST_JOG_LOCK_ON, 16, 12, row, 0);
  } else if (index_jog_lock != 0) {
    if (s != 0) {
      print_status(ST_INDEXING, 8, 12, row, s > 1 && (now() & 0x20) ? 1 : 0);
      if (letter == 'B' && b_is_turret(false)) letter = 'T';
      const char text[5] = {' ', letter ? letter : ' ', ' ', ' ', 0};
      print_text_field(text, 4, 20, row, 0, 0);
      print_status(ST_AXIS, 4, 24, row, 0);
    } else {
      print_status(ST_JOG_INDEX_ON, 16, 12, row, 0);
    }
  } else {
    if (remote_jog_active) print_status(ST_RMT_JOG, 8, 12, row, 0);
    else print_status(ST_JOGGING, 8, 12, row, s >= 2 && jog_lock && (now() & 0x20) ? 1 : 0);
    if (letter == 'B' && b_is_turret(true)) letter = 'T';
    const char text[2] = {letter ? letter : ' ', 0};
    print_text_field(text, 1, 20, row, 0, 0);
    print_blanks(2, 21, row);
    print_status(ST_AXIS, 4, 23, row, 0);
  }
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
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
    if (a == 5 || (a > 5 && !board2)) continue;
    if (!axis_in_use(a)) {
      ++skipped;
      continue;
    }
    char letter = letters[a];
    if (a == 3 && (common_switch_3() & CS3_SWAP_A_C)) letter = 'C';
    if (a == 4 && (common_switch_4() & CS4_MAP_4TH_AXIS)) letter = 'A';
    else if (a == 4 && b_is_turret(true)) letter = 'T';
    const bool home = axis_zeroed[a].load(std::memory_order_relaxed) && axis_target_counts[a] == 0;
    const char text[2] = {letter, 0};
    print_text_field(text, 1, col++, row, home ? 1 : 0, 0);
  }
  if (skipped) print_blanks(skipped, col, row);
}

// Step 5: the edit block keys.
void draw_edit_block_keys(int16_t row) {
  if (block_selection.begin < block_selection.end) {
    goto_text_cell(12, row);
    put_text_inverse(get_status_text(ST_INS));
    put_text(get_status_text(ST_COPY));
    const int32_t marked = block_selection.number;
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

// The value text of a text-mode position: 11 characters, 4 or 3 decimals.
void format_column_value(char* out, int32_t value, bool inch) {
  if (inch) format_string_n(out, 16, "%11.4f", value / 10000.0);
  else format_string_n(out, 16, "%11.3f", value / 1000.0);
}

}  // namespace

// --- rotary unclamp ---

int16_t rotary_unclamp_code_for(bool a, bool b, bool swap_a_c, bool map_4th) {
  if (a && b) {
    if (swap_a_c) return map_4th ? UNCLAMP_CA : UNCLAMP_CB;
    return map_4th ? UNCLAMP_A : UNCLAMP_AB;
  }
  if (a) return swap_a_c ? UNCLAMP_C : UNCLAMP_A;
  if (b) return map_4th ? UNCLAMP_A : UNCLAMP_B;
  return UNCLAMP_NONE;
}

void update_rotary_unclamp_indicator() {
  if (current_display == DISPLAY_CONVERSATIONAL) return;
  const bool a = read_output(OUTPUT_BRAKE_4TH_AXIS) && !axis_disabled(3);
  const bool b = read_output(OUTPUT_BRAKE_5TH_AXIS) && !axis_disabled(4);
  set_unclamp_indicator(rotary_unclamp_code_for(a, b, (common_switch_3() & CS3_SWAP_A_C) != 0,
                                                (common_switch_4() & CS4_MAP_4TH_AXIS) != 0));
}

// --- jog status line ---

char jogged_axis_letter(int16_t s) {
  if (s == 0 || (s == 1 && vector_jog_active)) return 0;
  if (s == 4 && vector_jog_active) return 'V';
  const auto jogged = [](int16_t a) { return axis_jog_states[a] != 0 && axis_jog_states[a] != 15; };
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
  if (aux_jog_letter == 'C' || aux_jog_letter == 'U' || aux_jog_letter == 'V' || aux_jog_letter == 'W')
    return char(aux_jog_letter);
  return 0;
}

void draw_jog_status_line() {
  const int16_t row = int16_t(text_rows() - 3);
  int16_t s = int16_t(vector_jog_active + aux_jog_letter);
  for (int16_t state : axis_jog_states) s = int16_t(s + state);
  int16_t mode = operating_mode;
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

// --- text-mode positions ---

void draw_position_column(int16_t x, int16_t y, int16_t system, int16_t simulated) {
  if (system == -1) system = position_subpage >= 1 && position_subpage <= 4 ? int16_t(position_subpage - 1) : POS_MACHINE;
  const bool jog_pos = get_setting(SETTING_ADVANCED_JOG) && in_jog_mode() && system == POS_DIST_TO_GO;
  int16_t limit = 5;
  // 1. header
  if (current_display == DISPLAY_COMMANDS) {
    set_colour(113);
    const int16_t header_row = int16_t((y > 1 ? y : 1) - 1);
    print_text_field(jog_pos ? get_status_text(ST_JOG_POS) : get_label_text(int16_t(LABEL_SYSTEM_NAME + system)), 10,
                     int16_t(x - 1), header_row, 0, 0);
    char code[8] = "    ";
    if (system == POS_WORK) format_string(code, "G%2d", modal_codes[GROUP_WORK_OFFSET]);
    print_text_field(code, 4, int16_t(x + 10), header_row, 0, 0);
    print_text_field(get_label_text(LABEL_PRESS_UP_DOWN), 24, int16_t(x + 13), header_row, 0, 0);
    set_colour(23);
    set_contrast_colour(uint8_t(par<PAR_COLOR_CMD_POSITION>()));
    limit = 6;
  } else {
    // The header stands on the row above the list.
    goto_text_cell(x, int16_t((y > 1 ? y : 1) - 1));
    put_text(jog_pos ? get_status_text(ST_JOG_POS_HEADER) : get_label_text(int16_t(LABEL_SYSTEM_HEADER + system)));
    if (system == POS_WORK) {
      if (modal_codes[GROUP_WORK_OFFSET] == 154) print_formatted("G154 P%d)", g154_p);
      else print_formatted(" G%2d)    ", modal_codes[GROUP_WORK_OFFSET]);
    }
    limit = current_display == DISPLAY_HELP ? 5 : (system == POS_MACHINE || system == POS_DIST_TO_GO) ? 10 : 5;
  }
  // 2. the axes
  const bool wrapping = current_display == DISPLAY_COMMANDS;
  int16_t row = y, col = x, wraps = 0;
  const auto next_row = [&]() {
    ++row;
    if (wrapping && row > y + 3) {
      ++wraps;
      row = int16_t(y + 1);
      col = int16_t(col + 20);
    }
  };
  const int16_t shown_system = system == POS_DIST_TO_GO && is_position_overlay_active() ? POS_DIST_TO_OVERLAY : system;
  const bool dashes = shown_system == POS_DIST_TO_OVERLAY && get_position_overlay_grade() == OVERLAY_GRADE_IDLE;
  int16_t listed = 0;
  for (int16_t a = 0; a < limit && a < config_axis_count && wraps < 2; ++a) {
    if (!axis_in_use(a)) continue;
    char name[3] = {a < 10 ? axis_letters[a] : ' ', 0, 0};
    if ((common_switch_4() & CS4_MAP_4TH_AXIS) && (a == 3 || a == 4)) {
      name[0] = 'A';
      name[1] = a == 3 ? '1' : '2';
    } else if (a == 3 && (common_switch_3() & CS3_SWAP_A_C)) {
      name[0] = 'C';
    }
    char units[8] = {};
    const bool inch = get_axis_unit_label(units, a) == 0;
    char text[24];
    format_column_value(text, get_axis_display_position(simulated, shown_system, a), inch);
    if (system == POS_DIST_TO_GO && dashes) {
      mask_position_digits(text, 11);
      text[0] = text[1] = ' ';
    }
    const int16_t name_length = int16_t(std::strlen(name));
    print_text_field(text, 11, int16_t(col + name_length), row, 0, 0);
    print_text_field(units, 4, int16_t(col + name_length + 11), row, 0, 0);
    const int32_t counts = simulated ? (a < 10 ? graphics_positions[a] : 0) : axis_position_counts(a);
    const bool zero = counts == 0 && axis_zeroed[a].load(std::memory_order_relaxed);
    print_text_field(name, name_length, col, row, zero ? 1 : 0, 0);
    ++listed;
    next_row();
  }
  // 3. the auxiliary axes on MACHINE
  int16_t count = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
  if (system == POS_MACHINE && count > 0) {
    for (int16_t i = 0; i < count && i < aux_axis_slots; ++i) {
      if (i == 0 || axis_disabled(int16_t(5 + i))) {
        goto_text_cell(col, row);
        draw_aux_axis_position(i);
        ++listed;
        next_row();
      } else {
        ++count;
      }
    }
    aux_axis_listed_count = count;
  }
  // 4. blank the rows left over
  int16_t in_use = 0;
  for (int16_t a = 0; a < config_axis_count && a < 10; ++a)
    if (axis_in_use(a)) ++in_use;
  for (; listed < in_use && wraps < 2; ++listed) {
    print_blanks(17, col, row);
    next_row();
  }
}

// --- sub-page list ---

void build_position_subpages() {
  int16_t n = 0;
  const auto add = [&n](int16_t kind) {
    if (n < position_subpage_list_size) position_subpage_list[n++] = kind;
  };
  for (int16_t k = 0; k <= SUBPAGE_COMBINED; ++k) add(k);
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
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
  if (position_subpage >= n) position_subpage = 0;
}

void reset_position_service_words() {
  position_subpage = 0;
  std::memset(position_subpage_list, 0, sizeof position_subpage_list);
  position_subpage_count = 0;
  aux_axis_listed_count = 0;
}
