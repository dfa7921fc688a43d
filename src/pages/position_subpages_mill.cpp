// The MILL's position sub-page display: keys and drawing of the entries of
// the position sub-page list, in text cells of the area between the title
// bar and the status bar (the LATHE's POSITION page views are in
// src/lathe/pages/position_page_lathe.cpp).
#include "pages/position_subpages.h"

#include <cstring>
#include <iterator>

#include "diagnostics/online_monitor.h"
#include "diagnostics/servo_pages.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/pulse_timing.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_control.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "pages/position_overlay.h"
#include "pages/position_services.h"
#include "screen/display_formats.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_transfer.h"

namespace {

// The text area of the display: below the title bar, above the status bar.
constexpr int16_t area_x = 0, area_y = 34, area_width = 1016, area_height = 658;
// Five axes at four rows each fill rows 2 to 21.
constexpr int16_t large_rows_per_axis = 4;
constexpr int16_t name_length_max = 8;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }

bool axis_in_use(int16_t axis) { return !axis_disabled(axis) && axis_unavailable(axis) == 0; }

// F2, F3, F4 in EDIT: every table written or read under the one typed name.
void disk_key(int16_t key) {
  char name[input_line_size];
  // A refused name leaves the input line as typed, so the operator can correct it.
  if (!take_data_file_name(name)) return;
  if (key == KFUN2) {
    // The saved set has one table more than the set read back: .HIS is written here but is not in
    // the F3 list.
    static constexpr data_table_file tables[] = {{1, ".OFS"}, {3, ".VAR"}, {2, ".SET"}, {0, ".PAR"},
                                                 {8, ".PAL"}, {7, ".WQF"}, {6, ".HIS"}};
    save_data_file_set(name, tables, int16_t(std::size(tables)));
  } else if (key == KFUN3) {
    static constexpr data_table_file tables[] = {{0, ".PAR"}, {8, ".PAL"}, {2, ".SET"},
                                                 {1, ".OFS"}, {3, ".VAR"}, {7, ".WQF"}};
    load_data_file_set(name, tables, int16_t(std::size(tables)));
  } else {
    // F4 writes the single table kind 5 under the bare name, with no extension and no programs.
    put_name_with_extension(name, "");
    save_table_to_disk(5);
  }
  clear_input_line();
}

void subpage_keys(int16_t kind) {
  const bool cursor_to_jog_page = in_jog_mode() && get_setting(SETTING_ADVANCED_JOG) != 0;
  // A case that breaks uses up the key and forces a full redraw; a case that returns leaves
  // current_key standing for the code that runs afterwards. A new key has to choose between the
  // two.
  switch (current_key) {
    case KUP:
    case KDOWN:
      // In a jog mode with the advanced jog setting on, the cursor keys are left for the jog page,
      // and only the page keys step through the list.
      if (cursor_to_jog_page) return;
      step_position_subpage(current_key == KUP ? -1 : 1);
      break;
    case KPUP: step_position_subpage(-1); break;
    case KPDOWN: step_position_subpage(1); break;
    case KZORIG:
      // ORIGIN changes the operator offsets only on entry kind 1. On the pulse timing page in
      // debug mode it starts the step at 1, and on other pages the key is passed on.
      if (kind == 1) set_operator_origin();
      else if (kind == SUBPAGE_PULSE_TIMING && debug_display_mode == DEBUG_DISPLAY_MODE_ON) pulse_timing_step = 1;
      else return;
      break;
    case KWRITE:
      // Only the first four characters are compared, so the rest of the line reaches the grid
      // command as its argument text.
      if (debug_display_mode != DEBUG_DISPLAY_MODE_ON || std::strncmp(input_line, "GRID", 4) != 0) return;
      apply_grid_offset_command(input_line);
      break;
    case KFUN2:
    case KFUN3:
    case KFUN4:
      if (operating_mode != MODE_EDIT || input_line_length == 0) return;
      disk_key(current_key);
      break;
    default:
      return;
  }
  current_key = 0;
  subpage_drawn_entry = -1;
}

void draw_entry(int16_t kind) {
  const bool jog_page = in_jog_mode() && get_setting(SETTING_ADVANCED_JOG) != 0 &&
                        (common_switch_4() & CS4_CONVERSATIONAL) == 0;
  if (kind >= 0 && kind < SUBPAGE_COMBINED) {
    // Kind 0 shows distance to go, and kinds 1 to 3 show systems 0 to 2.
    draw_large_positions(2, 0, int16_t(kind == 0 ? POS_DIST_TO_GO : kind - 1));
    manual_jog_page(kind);
  } else if (kind >= SUBPAGE_AUX_FIRST && kind <= SUBPAGE_AUX_LAST) {
    // The same order as the first four kinds, starting from axis 5: kind 9 is distance to go and
    // kind 10 is system 0.
    draw_large_positions(2, 5, int16_t(kind - SUBPAGE_AUX_FIRST == 0 ? POS_DIST_TO_GO : kind - SUBPAGE_AUX_FIRST - 1));
    manual_jog_page(int16_t(kind - SUBPAGE_AUX_FIRST));
  } else if (kind == SUBPAGE_FOUR_SYSTEMS || kind == SUBPAGE_COMBINED) {
    // The combined entry of the list is the four systems together, as entry 7 of the debug list.
    const int16_t shift = jog_page ? 0 : 20;
    // Without the jog page the two columns move 20 cells to the right, from 2 and 22 to 22 and 42.
    draw_position_column(int16_t(2 + shift), 3, POS_OPERATOR, 0);
    draw_position_column(int16_t(22 + shift), 3, POS_WORK, 0);
    draw_position_column(int16_t(2 + shift), 10, POS_MACHINE, 0);
    draw_position_column(int16_t(22 + shift), 10, POS_DIST_TO_GO, 0);
    manual_jog_page(kind);
  } else {
    switch (kind) {
      case SUBPAGE_SERVO_DATA: draw_servo_data_page(); break;
      case SUBPAGE_BOARD2_SERVO: draw_board2_servo_data_page(); break;
      case SUBPAGE_PULSE_TIMING: draw_pulse_timing_page(); break;
      case SUBPAGE_ENCODER: draw_encoder_page(); break;
      default: break;  // 6 and 8 stay empty
    }
  }
}

bool needs_80_columns(int16_t kind) {
  return kind == SUBPAGE_SERVO_DATA || kind == SUBPAGE_EMPTY_6 || kind == SUBPAGE_EMPTY_8 ||
         kind == SUBPAGE_BOARD2_SERVO || kind == SUBPAGE_PULSE_TIMING || kind == SUBPAGE_ENCODER;
}

}  // namespace

void handle_position_subpage() {
  int16_t x, y, w, h;
  // The caller's viewport is saved here and put back on the last line, so an early return in
  // between would leave the screen with this display's area.
  get_viewport(&x, &y, &w, &h);
  set_viewport(area_x, area_y, area_width, area_height);
  if (subpage_drawn_entry == -1 && position_subpage_count == 0) build_position_subpages();
  subpage_keys(current_subpage_kind());
  // The kind is read a second time because a key may just have stepped to another entry.
  const int16_t kind = current_subpage_kind();
  // A key that was not used up causes an immediate drawing instead of waiting for the tick
  // interval.
  const bool key_waits = current_key != 0;
  // The tick difference is taken unsigned, so it stays right when the counter wraps: drawn at
  // 0xFFFFFFFE and now at 3 gives 5, which is due.
  if (subpage_drawn_entry != position_subpage || key_waits ||
      int32_t(uint32_t(now()) - uint32_t(subpage_drawn_tick)) >= subpage_redraw_ticks) {
    // Clearing happens only on a change of entry or a forced redraw; timed redraws paint over the
    // old text, so the pages must cover their own leftovers.
    if (subpage_drawn_entry != position_subpage) {
      if (needs_80_columns(kind)) restart_screen(80);
      clear_text_viewport();
      clear_viewport();
    }
    draw_entry(kind);
    subpage_drawn_entry = position_subpage;
    subpage_drawn_tick = now();
  }
  set_viewport(x, y, w, h);
}

void draw_large_positions(int16_t x, int16_t first_axis, int16_t system) {
  // While the position overlay is active, distance to go is replaced by the distance to the
  // overlay, shown as dashes as long as the overlay's grade is idle.
  const int16_t shown_system = system == POS_DIST_TO_GO && is_position_overlay_active() ? POS_DIST_TO_OVERLAY : system;
  const bool dashes = shown_system == POS_DIST_TO_OVERLAY && get_position_overlay_grade() == OVERLAY_GRADE_IDLE;
  int16_t row = 2, listed = 0;
  for (int16_t a = first_axis; a < config_axis_count && a < 10 && listed < 5; ++a) {
    if (!axis_in_use(a)) continue;
    char units[8] = {};
    const bool inch = get_axis_unit_label(units, a) == 0;
    // In JOG mode the jog axis letter is blank for 8 of every 32 ticks, when bits 3 and 4 of the
    // count are both 0.
    const bool blink_off = operating_mode == MODE_JOG && a == jog_axis && (now() & 0x18) == 0;
    const char name[3] = {blink_off ? ' ' : axis_letters[a], ' ', 0};
    char text[48];
    format_large_value(text, name, get_axis_display_position(0, shown_system, a), inch, dashes);
    goto_text_cell(x, row);
    put_text_large(text);
    // The unit label goes two rows below the top of the large text, 37 cells to its right.
    goto_text_cell(int16_t(x + 37), int16_t(row + 2));
    put_text(units);
    row = int16_t(row + large_rows_per_axis);
    ++listed;
  }
  // Places without an axis are erased, so an axis taken out of use does not linger. With three
  // axes listed, rows 14 to 21 are cleared.
  for (; listed < 5; ++listed, row = int16_t(row + large_rows_per_axis))
    clear_text_block(x, row, 40, large_rows_per_axis);
}

