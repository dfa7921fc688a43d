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

// Reads the number typed for ORIGIN, turns the two rotary brake outputs into one indicator code,
// and prints a column of axis positions with a heading. The column gets its coordinate system from
// the caller or, when passed -1, from the sub-page word below. Its values come from the axis
// position code, and while the position overlay is active the distance to go is taken from the
// overlay instead. The column also leaves behind the auxiliary axis count, and the reset at the
// end clears all four words kept here.
int16_t position_subpage;
int16_t position_subpage_list[position_subpage_list_size];
int16_t position_subpage_count;
// Stored only when a MACHINE column is drawn with a non-zero auxiliary axis setting; any other
// drawing leaves the last count standing.
int16_t aux_axis_listed_count;

namespace {

// Status texts of the text-mode position column's JOG POS heads.
constexpr int16_t ST_JOG_POS = 70, ST_JOG_POS_HEADER = 71;
// Labels of the text-mode position column.
constexpr int16_t LABEL_SYSTEM_NAME = is_mill ? 90 : 84;   // OPERATOR, WORK, MACHINE, DIST TO GO
constexpr int16_t LABEL_SYSTEM_HEADER = 26;                // "    (OPERATOR)   " and the three others
constexpr int16_t LABEL_PRESS_UP_DOWN = is_mill ? 97 : 91; // " coordinates - press ^/v"
constexpr int16_t PAR_COLOR_CMD_POSITION = 716;


bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }

void print_blanks(int16_t width, int16_t col, int16_t row) { print_text_field("", width, col, row, 0, 0); }

// The registers cover ten axes, so a higher index reads as 0 instead of running past the table.
int32_t axis_position_counts(int16_t axis) {
  return axis < 10 ? axis_position_regs[axis][1].load(std::memory_order_relaxed) : 0;
}

bool axis_in_use(int16_t axis) { return !axis_disabled(axis) && axis_unavailable(axis) == 0; }

// The value text of a text-mode position: 11 characters, 4 or 3 decimals.
void format_column_value(char* out, int32_t value, bool inch) {
  // Both formats are 11 characters wide: 12345 becomes 1.2345 for an inch axis and 12.345
  // otherwise, padded on the left.
  if (inch) format_string_n(out, 16, "%11.4f", value / 10000.0);
  else format_string_n(out, 16, "%11.3f", value / 1000.0);
}

}  // namespace

// --- rotary unclamp ---

bool read_origin_value(bool three_decimals, int32_t* value) {
  // The first character is skipped and the rest parsed as a number, so a lone character is
  // refused.
  if (input_line_length <= 1) return false;
  int16_t code = 0;
  const int16_t parsed = parse_address_value(input_line, 1, int16_t(input_line_length - 1), value,
                                             three_decimals ? 'A' : 'X', &code, 1);
  // The range test runs on the number already stored, so *value may have changed even when false
  // is returned; use it only after true.
  return parsed == 0 && *value >= -999999 && *value <= 999999;
}

// With both brakes on, the two switches choose among four codes. Alone, a looks only at swap_a_c
// and b only at map_4th, so b with map_4th gives UNCLAMP_A whatever swap_a_c is.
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
  // A brake output counts only while its axis is enabled; otherwise the output of a disabled axis
  // would light the indicator.
  const bool a = read_output(OUTPUT_BRAKE_4TH_AXIS) && !axis_disabled(3);
  const bool b = read_output(OUTPUT_BRAKE_5TH_AXIS) && !axis_disabled(4);
  set_unclamp_indicator(rotary_unclamp_code_for(a, b, (common_switch_3() & CS3_SWAP_A_C) != 0,
                                                (common_switch_4() & CS4_MAP_4TH_AXIS) != 0));
}

// --- text-mode positions ---

void draw_position_column(int16_t x, int16_t y, int16_t system, int16_t simulated) {
  // Sub-pages 1 to 4 stand for systems 0 to 3; any other sub-page falls back to MACHINE.
  if (system == -1) system = position_subpage >= 1 && position_subpage <= 4 ? int16_t(position_subpage - 1) : POS_MACHINE;
  const bool jog_pos = advanced_jog_on() && in_jog_mode() && system == POS_DIST_TO_GO;
  int16_t limit = 5;
  // 1. header
  if (current_display == DISPLAY_COMMANDS) {
    set_colour(113);
    // The heading goes one row above the list but not above row 0: y 5 gives row 4, y 0 or 1 gives
    // row 0.
    const int16_t header_row = int16_t((y > 1 ? y : 1) - 1);
    print_text_field(jog_pos ? get_status_text(ST_JOG_POS) : get_label_text(int16_t(LABEL_SYSTEM_NAME + system)), 10,
                     int16_t(x - 1), header_row, 0, 0);
    // Four blanks are printed when the system is not WORK, which wipes a G code left by an earlier
    // drawing.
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
  // On COMMANDS the first column fills rows y to y+3, then the list moves 20 cells right and
  // restarts at y+1. A second wrap ends the axis loop, so at most seven entries fit.
  const auto next_row = [&]() {
    ++row;
    if (wrapping && row > y + 3) {
      ++wraps;
      row = int16_t(y + 1);
      col = int16_t(col + 20);
    }
  };
  // Only the value lookup uses the overlay system; the headings and the row limit keep testing the
  // requested one.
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
      // Masking turns the padding into dashes too, so the first two characters are blanked again:
      // an inch value ends as two blanks and ----.----
      mask_position_digits(text, 11);
      text[0] = text[1] = ' ';
    }
    const int16_t name_length = int16_t(std::strlen(name));
    // The value starts after the name, so A1 or A2 shifts it one cell further right than a single
    // letter does.
    print_text_field(text, 11, int16_t(col + name_length), row, 0, 0);
    print_text_field(units, 4, int16_t(col + name_length + 11), row, 0, 0);
    const int32_t counts = simulated ? (a < 10 ? graphics_positions[a] : 0) : axis_position_counts(a);
    // Zero counts alone do not mark the name; the axis must also have been zeroed.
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
        // The drawing call receives only the slot index, so the cell has to be set first.
        goto_text_cell(col, row);
        draw_aux_axis_position(i);
        ++listed;
        next_row();
      } else {
        // A skipped slot extends the loop by one so that the set number is still drawn. With a
        // setting of 2 and only slot 1 skipped, slots 0 and 2 are drawn and the stored count is 3.
        ++count;
      }
    }
    aux_axis_listed_count = count;
  }
  // 4. blank the rows left over
  int16_t in_use = 0;
  // Counts axes beyond the row limit as well: with seven in use and five listed, two rows are
  // blanked.
  for (int16_t a = 0; a < config_axis_count && a < 10; ++a)
    if (axis_in_use(a)) ++in_use;
  for (; listed < in_use && wraps < 2; ++listed) {
    // 17 cells cover the widest row: a two-character name, 11 for the value and 4 for the units.
    print_blanks(17, col, row);
    next_row();
  }
}

// With the sub-page at 0, a column asked for with system -1 shows MACHINE.
void reset_position_service_words() {
  position_subpage = 0;
  std::memset(position_subpage_list, 0, sizeof position_subpage_list);
  position_subpage_count = 0;
  aux_axis_listed_count = 0;
}
