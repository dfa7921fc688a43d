// The LATHE's jog and edit status line under the position displays: by
// operating mode the run switches, the jogged axis with its handle increment
// or feed, the axes at zero during a zero return, or the keys that act on a
// selected block in EDIT. CNC thread.
#include "pages/position_services.h"

#include <cstring>

#include "emulator/tick_count.h"
#include "executive/bbu_layout.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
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
#include "lathe/control/machine_control.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/tailstock.h"
#include "pages/axis_positions.h"
#include "interpreter/machine_queries.h"
#include "program/editor_commands.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

namespace {

// One text row, three up from the bottom of the viewport, is rebuilt on each call of
// draw_jog_status_line, which picks a drawing routine by operating mode. The sum from handle_count
// steers much of it: a sum of exactly 1 forces the jog line in whatever mode is set, and the jog
// line uses the same sum to choose its texts. Most fields go to fixed columns from 12 on, while a
// few start at the text cursor, so the cursor has to be placed before the drawing routines run.
constexpr int16_t ST_SINGBK = 2, ST_DRYRUN = 3, ST_OPTSTP = 4, ST_BLKDEL = 5, ST_JOG_LOCK_ON = 6, ST_JOGGING = 7,
                  ST_AXIS = 8, ST_HANDLE = 9, ST_AT_FEED = 10, ST_BLOCK_KEYS = 12, ST_INS = 13, ST_COPY = 14,
                  ST_ALT = 15, ST_MOVE = 16, ST_DEL = 17, ST_DEL_KEY = 18, ST_RESTRICTED_ZONE = 23, ST_SSV_ON = 37,
                  ST_AT_ZERO = 49, ST_RMT_JOG = 178;
constexpr int16_t taper_handle_state = 21;  // X or Z on the taper jog
constexpr int16_t tailstock_axis = 4;
constexpr int16_t handle_axes = 9;          // X Y Z A B C U V W
// Four six-cell switch fields and the three blanks between them make 27 cells, columns 12 to 38.
constexpr int16_t line_cells = 27;
// Indexed by axis number. The first nine match handle_axes; the tenth is reached only by the
// second loop of the zero return line.
constexpr const char* letters = "XYZABCUVWS";

bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }

bool axis_in_use(int16_t axis) { return !axis_disabled(axis) && axis_unavailable(axis) == 0; }

bool hydraulic_tailstock() { return (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0; }

int16_t text_rows() { return current_graphics_driver ? current_graphics_driver->viewport_rows : 0; }

void print_status(int16_t n, int16_t width, int16_t col, int16_t row, int16_t inverse) {
  print_text_field(get_status_text(n), width, col, row, inverse, 0);
}

void print_blanks(int16_t width, int16_t col, int16_t row) { print_text_field("", width, col, row, 0, 0); }

// A sum rather than a plain count: one axis in state 1 gives 1 and two give 2, but a taper state
// adds 21 and an auxiliary letter adds its character code, so 'V' alone gives 86. Callers test for
// 0, for exactly 1 or for more than 1.
int16_t handle_count() {
  int32_t sum = aux_jog_letter;
  for (int16_t a = 0; a < handle_axes; ++a) sum += axis_jog_states[a];
  return int16_t(sum);
}

// The switch fields of MEM, MDI and DNC at the cursor, six cells each with a blank between.
void draw_run_switches() {
  // An off switch still writes six blanks, which erases its old text and keeps the later fields in
  // their columns.
  const auto field = [](bool on, int16_t text) {
    if (on) put_text_inverse(get_status_text(text));
    else put_text("      ");
  };
  field(single_block_switch == -1, ST_SINGBK);
  put_text(" ");
  // Dry run and spindle speed variation share one field, and dry run hides the other while both
  // are on.
  if (dryrun_override) field(true, ST_DRYRUN);
  else field(spindle_speed_variation_on != 0, ST_SSV_ON);
  put_text(" ");
  field(optional_stop_word != 0, ST_OPTSTP);
  put_text(" ");
  field(block_delete_word != 0, ST_BLKDEL);
}

// The lowest-numbered axis with a non-zero state wins, and aux_jog_letter is looked at only when
// the loop names none. A blank comes back when nothing is jogged, when the tailstock is holding,
// or when the auxiliary letter does not apply to the fitted boards and settings.
char jogged_letter(int16_t count) {
  if (count == 0) return ' ';
  for (int16_t a = 0; a < handle_axes; ++a) {
    if (axis_jog_states[a] == 0) continue;
    if (a == tailstock_axis && tailstock_holding) return ' ';
    if (a == 8 && !board2()) continue;
    return letters[a];
  }
  switch (aux_jog_letter) {
    case 'U': return board2() ? ' ' : 'U';
    case 'V': return get_setting(SETTING_AUX_AXIS_NUMBER) > 0 ? 'V' : ' ';
    case 'W': return board2() ? ' ' : 'W';
    default: return ' ';
  }
}

// The first column of the jog increment's texts for the handle on letter.
int16_t increment_column(char letter) {
  // The order of the tests matters, because the B and C cases must win over the metric choice. X
  // gives 0 in inch and 8 in metric; V with an auxiliary axis set gives 8 and 12; B with the
  // hydraulic tailstock gives 3 in both.
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  if (letter == 'B' && hydraulic_tailstock()) return 3;
  if (letter == 'C' && !axis_disabled(5) && (axis_switches(5) & LSW_ROTARY_AXIS)) return 8;
  if (letter == 'V' && get_setting(SETTING_AUX_AXIS_NUMBER) > 0) return metric ? 12 : 8;
  return letter > 'Z' || metric ? 8 : 0;
}

void draw_jog_line(int16_t row) {
  // 1. the taper jog names its chamfer only
  if (axis_jog_states[0] == taper_handle_state || axis_jog_states[2] == taper_handle_state) {
    // With any other key code nothing is written and the row keeps what it showed.
    const int16_t key = taper_jog_key_code();
    const char* text = key == 138 || key == 139 ? "OD CHAMFER" : key == 142 || key == 143 ? "ID CHAMFER" : nullptr;
    if (text) {
      char field[line_cells + 1];
      copy_string_bounded(field, text, line_cells);
      // The array is one longer than line_cells, so this terminator fits even after a copy that
      // fills the field.
      field[line_cells] = 0;
      print_text_field(field, line_cells, get_text_cursor_column(), row, 0, 0);
    }
    return;
  }
  const int16_t count = handle_count();
  const int32_t cs4 = common_switch_4();
  // 2. the conversational manual jog keeps the line empty
  if ((cs4 & CS4_CONVERSATIONAL) && (cs4 & CS4_MANUAL_JOG) && count != 1 && count != 9) {
    print_blanks(line_cells, get_text_cursor_column(), row);
    return;
  }
  // 3. and 4. the axis
  const char letter = jogged_letter(count);
  if (count == 0 && jog_lock) {
    print_status(ST_JOG_LOCK_ON, 16, get_text_cursor_column(), row, 0);
  } else {
    // Bit 0x20 changes every 32 ticks, so the word is plain for 32 ticks and inverse for the next
    // 32. A single handle, with a sum of 1, does not blink.
    const bool blink = count > 1 && jog_lock && (tick_count.load(std::memory_order_relaxed) & 0x20);
    print_status(remote_jog_active ? ST_RMT_JOG : ST_JOGGING, 7, 12, row, blink ? 1 : 0);
    print_blanks(1, 19, row);
    if (xz_handle_mode_active()) {
      print_text_field("XZ", 2, 20, row, 0, 0);
    } else {
      const char text[3] = {letter, ' ', 0};
      print_text_field(text, 2, 20, row, 0, 0);
    }
    print_status(ST_AXIS, 5, 22, row, 0);
  }
  // 5. the handle's increment, or the jog feed
  if (count == 1 || aux_jog_letter != 0) {
    print_status(ST_HANDLE, 7, 27, row, 0);
    print_blanks(1, 34, row);
    goto_text_cell(35, row);
    put_text(format_jog_increment(increment_column(letter)));
  } else {
    print_status(ST_AT_FEED, 7, 27, row, 0);
    print_blanks(1, 34, row);
    goto_text_cell(35, row);
    put_text(format_jog_increment(4));
  }
  // 6. the restricted zone message
  if (int16_t* zone = restricted_zone_flag_word()) {
    // The flag is moved on once a message is handled, -1 to 2 after showing it and 1 to 0 after
    // clearing it, so repeated passes do not post it again. At 2 and 0 nothing is done.
    if (*zone == -1) {
      show_message(get_status_text(ST_RESTRICTED_ZONE), 0);
      *zone = 2;
    } else if (*zone == 1) {
      show_message("", 0);
      *zone = 0;
    }
  }
}

void draw_zero_return_line(int16_t row) {
  print_status(ST_AT_ZERO, 9, 19, row, 0);
  // Names are packed to the left from column 28, right after the nine-cell text at 19. Axes not in
  // use are counted in skipped, and that many blanks at the end clear letters left from an earlier
  // drawing with more axes.
  int16_t col = 28, skipped = 0;
  const auto name = [&col, row](char letter, bool inverse) {
    const char text[2] = {letter, 0};
    print_text_field(text, 1, col++, row, inverse ? 1 : 0, 0);
  };
  for (int16_t a = 0; a <= 5; ++a) {
    if (!axis_in_use(a)) {
      ++skipped;
      continue;
    }
    const bool zeroed = axis_zeroed[a].load(std::memory_order_relaxed) == -1;
    const bool at_zero = axis_position_regs[a][1].load(std::memory_order_relaxed) == 0;
    // The hydraulic tailstock counts as home by its own query, whatever its zeroed flag and
    // position register say.
    const bool tailstock_home = a == tailstock_axis && hydraulic_tailstock() && tailstock_at_home() != 0;
    name(letters[a], (zeroed && at_zero) || tailstock_home);
  }
  for (int16_t a = 6; a < config_axis_count; ++a) {
    if (!axis_in_use(a)) {
      ++skipped;
      continue;
    }
    // Both a < 10 and a >= 10 short-circuit, so neither the flags nor the position registers are
    // indexed past 9; such axes get a blank for a name.
    const bool zeroed = a < 10 && axis_zeroed[a].load(std::memory_order_relaxed) == -1;
    const bool at_zero = a >= 10 || axis_position_regs[a][1].load(std::memory_order_relaxed) == 0;
    name(a < 10 ? letters[a] : ' ', !zeroed && at_zero);
  }
  if (skipped) print_blanks(skipped, col, row);
}

void draw_edit_line(int16_t row) {
  // Equal bounds mean an empty selection, which shows the general block keys text instead.
  if (block_selection.begin < block_selection.end) {
    goto_text_cell(12, row);
    put_text_inverse(get_status_text(ST_INS));
    put_text(get_status_text(ST_COPY));
    const int32_t marked = block_selection.number;
    // Insert and copy are offered for any selection, but move and delete only when the selection
    // carries no program number or its number looks up to the tail program.
    if (marked == no_selection_mark || find_program_by_number(marked, 0) == bbu_ref<int32_t>(bbu::tail_program)) {
      put_text_inverse(get_status_text(ST_ALT));
      put_text(get_status_text(ST_MOVE));
      put_text_inverse(get_status_text(ST_DEL));
      put_text(get_status_text(ST_DEL_KEY));
    }
  } else {
    print_status(ST_BLOCK_KEYS, 26, 13, row, 0);
  }
}

}  // namespace

void draw_jog_status_line() {
  const int16_t row = int16_t(text_rows() - 3);
  // The taper, jog lock and empty-line cases read their column back from the cursor, so in the jog
  // modes this sets their start at 12.
  goto_text_cell(12, row);
  int16_t mode = operating_mode;
  // A single active handle therefore hides the run switches in MEM, MDI and DNC, and the block
  // keys in EDIT.
  if (handle_count() == 1) mode = MODE_JOG;
  switch (mode) {
    case MODE_MEM:
    case MODE_MDI:
    case MODE_DNC:
      draw_run_switches();
      draw_jog_line(row);
      break;
    case MODE_JOG:
    case MODE_CONV_JOG:
      draw_jog_line(row);
      break;
    case MODE_ZERO_RET:
      draw_zero_return_line(row);
      break;
    case MODE_EDIT:
      // On other displays EDIT leaves the row untouched, whereas the default case blanks it.
      if (current_display == DISPLAY_PROGRAM) draw_edit_line(row);
      break;
    default:
      print_blanks(line_cells, 12, row);
      break;
  }
}
