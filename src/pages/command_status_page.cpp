// The command status page: a text-cell page of the COMMANDS display drawn in
// four phases (program area, program lines, tool/gear/codes, feeds, speeds
// and loads), with a position block whose coordinate system KUP and KDOWN
// choose. No page cycling draws it yet; it is built for the cycling that
// will. Runs on the CNC thread; owns nothing in battery-backed memory.
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "executive/axis_loads.h"
#include "executive/control_utilities.h"
#include "executive/discrete_io.h"
#include "emulator/hw_hooks.h"
#include "executive/devices/spigot.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "executive/display_keys.h"
#include "executive/mode_words.h"
#include "interpreter/modal_state.h"
#include "interpreter/subprogram_calls.h"
#include "interpreter/run_tracking.h"
#include "pages/machine_state_panes.h"
#include "pages/operator_pages.h"
#include "pages/position_boxes.h"
#include "pages/position_display.h"
#include "pages/position_services.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "transfer/dnc.h"
#include "transfer/file_views.h"

// Draws the page a quarter at a time: each call refreshes the position column, draws the part that
// command_status_phase selects and moves on to the next, so four calls make a full picture. The
// label numbers, cell columns and change memories below serve those parts. The key handler shares
// the phase and the chosen coordinate system with the drawing, and sets the phase back to 0 when
// the choice changes. The reset must run before the first key so that the choice starts as unset.
int16_t command_status_phase;
// 1 to 4 once a key has chosen a coordinate system; -1 while the page still follows the positions
// page.
int16_t command_status_kind;

namespace {

// Where a label number depends on the machine, the lathe's is six lower than the mill's.
constexpr int16_t LABEL_CURRENT_PROGRAM = is_mill ? 212 : 206;  // " CURRENT PROGRAM "
constexpr int16_t LABEL_LOW_GEAR = is_mill ? 303 : 297;         // then HIGH GEAR and NO GEAR
constexpr int16_t LABEL_CW = is_mill ? 218 : 212;               // then " CCW" and "STOP"
constexpr int16_t LABEL_CLNT_POS = 312;
constexpr int16_t LABEL_SP_LOAD = is_mill ? 200 : 194;          // "SP LOAD: "
constexpr int16_t LABEL_COOLANT_OFF_STATE = is_mill ? 201 : 195;  // "COOLANT OFF"
constexpr int16_t LABEL_COOLANT_IGNORE_STATE = is_mill ? 210 : 204;  // then "COOLANT NORMAL"
constexpr int16_t LABEL_SP_LD_KW = is_mill ? 266 : 260;         // "SP  LD:"
constexpr int16_t G_WORD = 'G' + 64;
constexpr int16_t status_column = 43;
constexpr int16_t machine_block_row = 12;

int16_t shown_codes[modal_group_count];  // the set of active codes the page last drew
int16_t area_display = -1;                // the display and sub-page of the last program-area pass
int16_t area_sub_page = -1;

// shown_systems is a bit mask. A single bit k gives kind k + 1, so a mask of 4 gives 3; no bit, or
// several together, also falls back to 3.
int16_t kind_of_positions_pages() {
  const uint16_t shown = position_box_records[POSITION_BOX].shown_systems;
  for (int16_t k = 0; k < 4; ++k)
    if (shown == (1u << k)) return int16_t(k + 1);
  return 3;
}

void draw_program_area() {
  // Compared before the two memories are overwritten below; afterwards the difference would be
  // lost. The reset's -1 makes the first pass count as changed.
  const bool changed = area_display != current_display || area_sub_page != commands_sub_page;
  area_display = current_display;
  area_sub_page = commands_sub_page;
  // A program run from a device file: its current file view fills the area.
  if ((run_source_flags & source_from_device_mask) == source_from_device) {
    const int16_t view = current_file_view;
    if (changed) invalidate_file_view(view);
    set_file_view_window(view, 1, 3, int16_t(get_screen_metric(3) / 2 - 1), int16_t(get_screen_metric(4) - 10), 1);
    update_file_view(view);
    return;
  }
  if (command_status_phase == 0) {
    print_text_field(get_label_text(LABEL_CURRENT_PROGRAM), 17, 12, 2, 0, 0);
    const int16_t bottom = int16_t(get_screen_metric(2) - 94);
    // The top line is left open between x 87 and 239 for the title, whose 17 cells of 8 pixels
    // from column 12 span x 96 to 232.
    draw_hline(2, 87, 32);
    draw_hline(239, 319, 32);
    draw_vline(2, 32, bottom);
    draw_vline(319, 32, bottom);
    draw_hline(2, 319, bottom);
  } else if (command_status_phase == 1) {
    draw_program_lines(tracked_position, 0, 1, 3, int16_t(get_screen_metric(4) - 10));
  }
}

void draw_codes_and_tool() {
  draw_tool_in_spindle(status_column, 3);
  char text[32];
  if (!(common_switch_1() & CS1_DISABLE_GEAR_BOX)) {
    const bool low = get_gear_low_hw() != 0, high = get_gear_high_hw() != 0;
    // Both gear inputs on, or both off, as in the middle of a change, give k = 2, NO GEAR.
    const int16_t k = low && !high ? 0 : high && !low ? 1 : 2;
    print_text_field(get_label_text(int16_t(LABEL_LOW_GEAR + k)), 10, int16_t(status_column + 14), 3, 0, 0);
  }
  // Forward is asked first, so it wins if both outputs are on; STOP needs both off.
  const int16_t d = read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) ? 0 : read_output(OUTPUT_DRIVE_SPINDLE_REVERSE) ? 1 : 2;
  print_text_field(get_label_text(int16_t(LABEL_CW + d)), 4, int16_t(status_column + 26), 3, 0, 0);
  if constexpr (is_mill) draw_command_status_pallet_line();
  // The block is cleared only when the set of codes changes, because a shorter list would leave
  // old codes standing in the cells it no longer reaches. The comparison is bytewise, so both
  // arrays must keep the same element type and order.
  if (std::memcmp(shown_codes, modal_codes_kept, sizeof shown_codes) != 0) {
    clear_text_block(status_column, 5, 18, 6);
    std::memcpy(shown_codes, modal_codes_kept, sizeof shown_codes);
  }
  set_contrast_colour(uint8_t(par<717>()));  // COLOR CMD G-CODE
  int16_t n = 0;
  for (int16_t g = 0; g < modal_group_count; ++g) {
    // -1 marks a group without a code to show. It does not advance n, so the list closes up
    // without gaps.
    if (modal_codes_kept[g] == -1) continue;
    format_address_value(text, modal_codes_kept[g], G_WORD, -1);
    // Codes run down six rows, then start a new column six cells to the right: n = 7 lands at
    // column 49, row 6. Eighteen fill the cleared block, which ends just before the D, H, M and T
    // words at column 61.
    print_text_field(text, 4, int16_t(status_column + 6 * (n / 6)), int16_t(5 + n % 6), 0, 0);
    ++n;
  }
  set_colour(23);
  constexpr char letters[4] = {'D', 'H', 'M', 'T'};
  for (int16_t k = 0; k < 4; ++k) {
    // The value table is indexed by letter from A, so D reads entry 3 and T entry 19.
    format_address_value(text, shown_word_values[letters[k] - 'A'], int16_t(letters[k] + 64), -1);
    print_text_field(text, 6, 61, int16_t(5 + k), 0, 0);
  }
}

// The status page's own load bar after the text cursor's line: 128 pixels for 200 %.
void draw_cell_load_bar(int16_t column, int16_t row, int16_t bar, int16_t percent) {
  // Turns a cell into pixels, 8 wide and 14 high, with the bar 3 pixels below the cell's top:
  // column 58, row 13 gives x 464, y 185.
  draw_load_bar(int16_t(column * 8), int16_t(row * 14 + 3), bar, percent);
}

void draw_feeds_and_loads() {
  char buffer[32];
  // Each helper returns the next free row, so the spindle lines and then the coolant line follow
  // however many lines came before.
  int16_t row = draw_feed_lines(67, 5, buffer);
  row = draw_speed_lines(67, row, buffer);
  if (common_switch_1() & CS1_COOLANT_SPIGOT) {
    const int16_t p = current_spigot_position();
    char text[24];
    // A position outside 1 to the configured count prints the label with blanks in place of a
    // number.
    if (p < 1 || p > par<PAR_SPIGOT_POSITIONS>()) format_string(text, "%s   ", get_label_text(LABEL_CLNT_POS));
    else format_string(text, "%s %d", get_label_text(LABEL_CLNT_POS), int32_t(p));
    print_text_field(text, 13, 67, row, 0, 0);
  } else {
    print_text_field("", 13, 67, row, 0, 0);
  }
  set_contrast_colour(uint8_t(par<718>()));  // COLOR CMD AXES LOAD
  row = machine_block_row;
  const int32_t coolant = get_setting(SETTING_COOLANT_OVERRIDE);
  const int16_t coolant_label =
      coolant == 0 ? LABEL_COOLANT_OFF_STATE : coolant == 2 ? LABEL_COOLANT_IGNORE_STATE : int16_t(LABEL_COOLANT_IGNORE_STATE + 1);
  print_text_field(get_label_text(coolant_label), 16, status_column, row++, 0, 0);
  // Spindle type 2 has no load line and uses up no row, so the axes move up by one.
  if (par<736>() != 2) {  // SPINDLE TYPE
    char text[24];
    format_string(text, "%s%3u%%", get_label_text(LABEL_SP_LOAD), uint32_t(uint16_t(get_spindle_load_percent())));
    print_text_field(text, 14, status_column, row, 0, 0);
    draw_cell_load_bar(int16_t(status_column + 15), row++, 0, get_spindle_load_percent());
  }
  for (int16_t a = 0; a < 5; ++a) {
    // A disabled axis takes no row, but the bar number stays tied to the axis: a + 1, with 0 for
    // the spindle.
    if (axis_disabled(a)) continue;
    draw_axis_load_line(status_column, row, a);
    draw_cell_load_bar(int16_t(status_column + 15), row++, int16_t(a + 1), get_load_percent(a));
  }
  if (digital_spindle_drive()) {
    char text[24];
    format_string(text, "%s%4.1f KW", get_label_text(LABEL_SP_LD_KW), double(get_spindle_power_kw()));
    // With the spindle line and all five axes shown, this is row 19, the last one above the large
    // text at row 20. A further line would run into it.
    print_text_field(text, 16, status_column, row++, 0, 0);
  }
  while (row < 19) print_text_field("", 30, status_column, row++, 0, 0);
  set_contrast_colour(uint8_t(par<719>()));  // COLOR CMD BOLD TEXT
  format_feed_word(buffer, 2);
  char text[24];
  // The first character of the feed word is skipped, as FD stands in its place. Both large lines
  // are padded to 12 characters, so a shorter number overwrites a longer one.
  format_string(text, "FD%10s", buffer + 1);
  goto_text_cell(42, 20);
  put_text_large(text);
  format_string(text, "SP %9d", get_shown_spindle_rpm());
  goto_text_cell(42, 24);
  put_text_large(text);
}

}  // namespace

// Works out the kind without storing it, so until a key is pressed the page keeps following a
// change on the positions page.
int16_t get_command_status_kind() {
  if (command_status_kind >= 1) return command_status_kind;
  const int16_t k = kind_of_positions_pages();
  return k >= 1 && k <= 4 ? k : int16_t(3);
}

int16_t command_status_page_key(int16_t key) {
  if (key != KUP && key != KDOWN) return key;
  // Fixes the kind now on display as the starting point, so the first key steps from what the
  // operator sees.
  if (command_status_kind == -1) command_status_kind = get_command_status_kind();
  int16_t k = int16_t(command_status_kind + (key == KUP ? -1 : 1));
  // Wraps at both ends: KDOWN from 4 gives 5 and becomes 1, KUP from 1 gives 0 and becomes 4.
  if (k < 1 || k > 4) k = key == KUP ? int16_t(4) : int16_t(1);
  command_status_kind = k;
  current_key = 0;
  command_status_phase = 0;  // the page is drawn again from its first phase
  return 0;
}

void draw_command_status_page() {
  // Runs in every phase, so positions refresh four times as often as the rest. Kinds count from 1,
  // the column's systems from 0.
  draw_position_column(status_column, 0, int16_t(get_command_status_kind() - 1), 0);
  if (command_status_phase == 0) {
    set_colour(23);
    draw_line(337, 61, 631, 61);
  }
  if (command_status_phase <= 1) draw_program_area();
  else if (command_status_phase == 2) draw_codes_and_tool();
  else draw_feeds_and_loads();
  // The last phase leaves the bold text colour selected; this puts the page's usual colour back
  // for whatever is drawn next.
  set_colour(23);
  // The mask wraps phase 3 to 0.
  command_status_phase = int16_t((command_status_phase + 1) & 3);
}

void reset_command_status_words() {
  command_status_phase = 0;
  command_status_kind = -1;
  std::memset(shown_codes, 0, sizeof shown_codes);
  area_display = area_sub_page = -1;
}
