// The older full-screen form of the PALLET SCHEDULE TABLE, which reads the
// keys itself (show_legacy_schedule_page), and the schedule prompt routines
// that flash "SCHEDULE PAL #n" and its kin. No page table holds the old form
// and nothing calls it or the prompt routines; RESET closes their popup.
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/devices/beacon.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "diagnostics/online_monitor.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_page_shared.h"
#include "pallet/schedule_pages.h"
#include "screen/display_formats.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"

// Row 1 is the heading and row 2 the first pallet, so the pallet index is row - 2. Columns 1 to 4
// are order, status, usage and program.
int16_t legacy_schedule_row, legacy_schedule_column;
// Same row numbering, but the shelf comes first: columns 1 to 5 are shelf, order, status, usage
// and program.
int16_t legacy_pool_row, legacy_pool_column;
// The status code under the popup's cursor, and the first and last codes of the six in its window.
int16_t legacy_status_cursor, legacy_status_first, legacy_status_last;
// Passes since the last drawing. Setting it to 200 forces a drawing, because the page adds one and
// then tests for more than 200.
int16_t legacy_redraw_count;

namespace {

// A request becomes MENU_OPEN once the page and the popup have been drawn. MENU_LIST_DIRTY asks
// for the list to be drawn again on a pass without a key.
constexpr uint16_t MENU_OPEN_REQUEST = 0x1, MENU_OPEN = 0x2, MENU_LIST_DIRTY = 0x4, MENU_HELP_DIRTY = 0x8;
// Most pallets each form of the page accepts; a higher pallet_count posts an alarm and nothing is
// drawn.
constexpr int16_t legacy_plain_limit = 4, legacy_pool_limit = 6;

// What was drawn last; -99 before the first drawing.
struct legacy_cache_rec {
  // Every field is an int32_t, which leaves no padding, so two records can be compared byte by
  // byte. A field of another size could break that.
  int32_t order[6], status[6], usage[6], program[6];
  int32_t at_location[9];
  int32_t change_count, current, pool_activity, axis_status, positions_mode;
  // Not tracked for redrawing: these hold the sub display and mode from when the popup opened, and
  // a difference from them closes it.
  int32_t sub_display, mode;
};
legacy_cache_rec legacy_cache;
// Tick of the last pass that got as far as the redraw test, whether or not it drew.
int32_t legacy_last_tick;
// One line per pallet, with room for the wider comment column of 31 characters and its terminator.
char legacy_comments[6][52];
int16_t legacy_help_line;
// The prompt routines' cycles.
int16_t none_scheduled_count;
// Position in the 500-call flash cycle, kept between 0 and 499.
int16_t next_signal_count;
// Pallet number, counted from 1, of the last call; run_next_pallet_signal(-1) carries on with it.
int16_t next_signal_pallet;

bool pool_page() { return pallet_pool_present() > 0; }
// Keeps the count between 0 and MAX_SCHEDULE_PALLETS, so loops over it stay inside the schedule
// tables even if the stored count is wrong: -1 gives 0.
int16_t pallets() {
  return int16_t(pallet_count < 0 ? 0 : pallet_count > MAX_SCHEDULE_PALLETS ? MAX_SCHEDULE_PALLETS : pallet_count);
}
// Without an axis from 0 to 9 the status reads 0, so a missing axis does not cause redraws.
int16_t axis_status_word() {
  const int16_t axis = pallet_changer_axis();
  return axis >= 0 && axis <= 9 ? axis_command_word[axis].load() : int16_t(0);
}

// The tracked values differ from what was drawn (and the cache takes them).
bool legacy_values_changed() {
  legacy_cache_rec now;
  // Fields that the present form of the page does not fill stay 0 in both records once the cache
  // has been taken, and so compare equal.
  std::memset(&now, 0, sizeof now);
  // The cache arrays have six entries here and nine for the locations, so MAX_SCHEDULE_PALLETS and
  // pallet_location_limit must not exceed those sizes.
  for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS; ++i) {
    now.order[i] = pallet_order[i];
    now.status[i] = pallet_status[i];
    if (pool_page()) {
      now.usage[i] = pallet_usage[i];
      now.program[i] = pallet_program[i];
    }
  }
  if (pool_page()) {
    for (int16_t k = 0; k < pallet_location_limit; ++k) now.at_location[k] = pallet_at_location[k];
    now.pool_activity = get_pool_activity();
    now.axis_status = axis_status_word();
    now.positions_mode = access_pool_positions_mode(-2);
  } else {
    now.change_count = pallet_change_count;
    now.current = current_pallet;
  }
  // Copied over so that they do not count as a change and are not lost when the cache is replaced
  // below.
  now.sub_display = legacy_cache.sub_display;
  now.mode = legacy_cache.mode;
  const bool changed = std::memcmp(&now, &legacy_cache, sizeof now) != 0;
  legacy_cache = now;
  return changed;
}

void legacy_popup_close() {
  legacy_menu_flags = 0;
  legacy_redraw_count = 200;  // the next call draws the page again over the popup
}

// Scrolls the six-line window to follow the cursor, then draws it. From first 0, moving the cursor
// to 4 makes first 1 and leaves the cursor on the fourth line, with further codes visible below
// it.
void draw_legacy_status_popup(int16_t column, int16_t row) {
  if (legacy_status_cursor < legacy_status_first + 2 && legacy_status_first > 0)
    legacy_status_first = int16_t(legacy_status_cursor - 2 < 0 ? 0 : legacy_status_cursor - 2);
  if (legacy_status_cursor > legacy_status_first + 3 && legacy_status_first < PALLET_STATUS_COUNT - 6)
    legacy_status_first = int16_t(legacy_status_cursor - 3);
  // Keeps the window full at the end of the list. This relies on PALLET_STATUS_COUNT being at
  // least 6, or first would turn negative.
  if (legacy_status_first > PALLET_STATUS_COUNT - 6) legacy_status_first = PALLET_STATUS_COUNT - 6;
  legacy_status_last = int16_t(legacy_status_first + 5);
  set_colour(SCHEDULE_COLOUR_HELP);
  // Text cells are taken as 8 by 14 dots with a 4-dot margin. At column 40, row 8 the frame runs
  // from (316, 108) to (532, 200).
  draw_rect_table_frame(int16_t(column * 8 - 4), int16_t(row * 14 - 4), int16_t((column + 26) * 8 + 4),
                        int16_t((row + 6) * 14 + 4), 1, 13);
  char text[16];
  for (int16_t line = 0; line < 6; ++line) {
    const int16_t code = int16_t(legacy_status_first + line);
    const int16_t inverse = code == legacy_status_cursor ? 1 : 0;
    format_string(text, " %2d ", int32_t(code));
    print_text_field(text, 4, column, int16_t(row + line), inverse, 0);
    print_text_field(pallet_status_names[code], 20, int16_t(column + 4), int16_t(row + line), inverse, 0);
  }
}

// The 14 in the text is the same limit the rename key tests, so the two must change together.
void show_limited_prompt() {
  char text[40];
  format_string(text, "%s 14", get_prompt_text(PROMPT_LIMITED_TO));
  set_colour(int16_t(par<715>()));
  print_text_field(text, 20, 0, int16_t(get_screen_metric(4) - 2), 0, 0);
}

// Cases that break leave the popup open and mark the list for redrawing. WRITE and F1 close it,
// and unknown keys change nothing; the caller has already consumed the key.
void legacy_status_popup_key(int16_t key, int16_t pallet) {
  switch (key) {
    case KUP:
    case KJOGZP:
      if (legacy_status_cursor > 0) --legacy_status_cursor;
      break;
    case KDOWN:
    case KJOGZM:
      if (legacy_status_cursor < PALLET_STATUS_COUNT - 1) ++legacy_status_cursor;
      break;
    case KALTER:
    case KFUN3:
      // Codes 0 to 3 are fixed names. Other codes take the typed text, which must be 1 to 14
      // characters long.
      if (legacy_status_cursor < 4) say_prompt(PROMPT_PERMANENT_ITEM);
      else if (input_line_length <= 0) say_prompt(PROMPT_TYPE_STRING);
      else if (input_line_length > 14) show_limited_prompt();
      else rename_pallet_status(legacy_status_cursor);
      break;
    case KDELETE:
    case KFUN4:
      if (legacy_status_cursor < 4) say_prompt(PROMPT_PERMANENT_ITEM);
      else reset_pallet_status_name(legacy_status_cursor);
      break;
    case KZORIG: init_pallet_schedule(1); break;
    case KWRITE:
    case KFUN2:
      if (pallet_sequence_busy == -1) say_message(MESSAGE_WAIT_OR_RESET);
      else if (pallet >= 0 && pallet < pallets()) {
        // Status and order have to agree: a pallet with order 3 cannot be given status 0, and one
        // with order 0 cannot be given status 1. In both cases a prompt appears instead of the
        // write.
        if (pallet_order[pallet] > 0 && legacy_status_cursor == 0) say_prompt(PROMPT_MAKE_ORDER_ZERO);
        else if (pallet_order[pallet] == 0 && legacy_status_cursor == 1) say_prompt(PROMPT_CHANGE_ORDER);
        else set_pallet_status(pallet, legacy_status_cursor);
      }
      // The popup closes whether the status was written, refused or had no valid pallet.
      legacy_popup_close();
      return;
    case KFUN1: legacy_popup_close(); return;
    default: return;
  }
  legacy_menu_flags = uint16_t(legacy_menu_flags | MENU_LIST_DIRTY);
}

void draw_legacy_pool_debug_lines() {
  static constexpr const char* formats[9] = {"BG ST %4d",   "NXT SH  %2ld", "LFT PAL %2ld", "PND SH  %2ld", "EX P LK %2ld",
                                             "LFT UP  %2d", "PR1 LK  %2ld", "DB S1 %4d",    "DB S2 %4d"};
  // Values pair with the formats above by position, so both lists must keep the same order. The
  // two shelf values get 1 added for display.
  const int32_t values[9] = {get_pool_activity(),          access_pool_next_shelf(-2) + 1,
                             get_pallet_at_location(location_count - 1), access_pool_pending_shelf(-2) + 1,
                             pallet_exchange_lock,         lifter_up,
                             access_pool_priority_lock(-2), debug_state_1,
                             debug_state_2};
  char text[32];
  set_colour(SCHEDULE_COLOUR_TEXT);
  for (int16_t k = 0; k < 9; ++k) {
    format_string(text, formats[k], values[k]);
    print_text_field(text, 10, 67, int16_t(19 + k), 0, 0);
  }
}

// Clears the text and draws the whole page from the present values. The popup lies on top of it,
// so this must run before the popup is drawn.
void draw_legacy_page(bool pool) {
  const int16_t n = pallets();
  const int16_t row = pool ? legacy_pool_row : legacy_schedule_row;
  const int16_t column = pool ? legacy_pool_column : legacy_schedule_column;
  clear_text_viewport();
  set_colour(SCHEDULE_COLOUR_TEXT);
  print_text_field(get_prompt_text(PROMPT_SCHEDULE_TITLE), 21, 2, 2, 1, 0);
  struct col {
    // Position and width are in character columns, and the text starts one column after x.
    int16_t x, width, line1, line2;
  };
  // The index into these tables equals the cursor column, with entry 0 for the pallet number,
  // which the cursor cannot reach.
  static constexpr col plain_cols[6] = {{1, 7, PROMPT_HEAD_PALLET, PROMPT_HEAD_NUMBER},    {8, 7, PROMPT_HEAD_LOAD, PROMPT_HEAD_ORDER},
                                        {15, 15, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_STATUS}, {30, 8, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_USAGE},
                                        {38, 9, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_NAME},     {47, 31, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_COMMENT}};
  static constexpr col pool_cols[7] = {{1, 7, PROMPT_HEAD_PALLET, PROMPT_HEAD_NUMBER},    {8, 7, PROMPT_HEAD_BLANK, PROMPT_HEAD_SHELF},
                                       {15, 7, PROMPT_HEAD_LOAD, PROMPT_HEAD_ORDER},      {22, 15, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_STATUS},
                                       {37, 8, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_USAGE},  {45, 9, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_NAME},
                                       {54, 25, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_COMMENT}};
  const col* cols = pool ? pool_cols : plain_cols;
  const int16_t count = pool ? 7 : 6;
  for (int16_t c = 0; c < count; ++c) {
    print_text_field(get_prompt_text(cols[c].line1), cols[c].width, int16_t(cols[c].x + 1), 4, 0, 0);
    print_text_field(get_prompt_text(cols[c].line2), cols[c].width, int16_t(cols[c].x + 1), 5, 0, 0);
  }
  draw_rect_table_frame(3, 82, 626, int16_t(n * 14 + 82), 1, 13);
  char text[64];
  for (int16_t i = 0; i < n; ++i) {
    const int16_t y = int16_t(i + 7);
    const bool cursor_row = row == i + 2;
    const int16_t attr = cursor_row ? SCHEDULE_COLOUR_LEGACY_ROW : SCHEDULE_COLOUR_TEXT;
    set_colour(attr);
    // The cursor's row changes colour as a whole, but only the field under the cursor is shown
    // inverse.
    auto inv = [&](int16_t c) { return int16_t(cursor_row && column == c ? 1 : 0); };
    const bool on_machine = i + 1 == current_pallet;
    format_string(text, pool && on_machine ? "%2d *  " : "%2d    ", int32_t(i + 1));
    print_text_field(text, 6, cols[0].x + 1, y, 0, 0);
    int16_t c = 1;
    if (pool) {
      // Location 0 shows as A and location 2 as C. A negative result, for a pallet not found,
      // leaves the field blank.
      const int32_t loc = find_pallet_location(i + 1, 0, location_count - 1, 99);
      if (loc >= 0) format_string(text, "%2c", char('A' + loc));
      else text[0] = 0;
      print_text_field(text, 3, int16_t(cols[1].x + 2), y, inv(1), 0);
      // The pool form has the shelf column in front, so the shared columns below start at 2
      // instead of 1.
      c = 2;
    }
    // The pallet on the machine shows a star in place of its order number, on both forms of the
    // page.
    if (on_machine) std::strcpy(text, " *");
    else format_string(text, "%2d", int32_t(pallet_order[i]));
    print_text_field(text, 3, int16_t(cols[c].x + 2), y, inv(c), 0);
    print_text_field(pallet_status_name(pallet_status[i]), 15, int16_t(cols[c + 1].x + 1), y, inv(int16_t(c + 1)), 0);
    format_string(text, "%5d", int32_t(pallet_usage[i]));
    print_text_field(text, 5, int16_t(cols[c + 2].x + 1), y, inv(int16_t(c + 2)), 0);
    // Program 123 shows as O00123, and program 0 as a blank field.
    if (pallet_program[i] != 0) format_string(text, " O%05ld", pallet_program[i]);
    else text[0] = 0;
    print_text_field(text, 7, int16_t(cols[c + 3].x + 1), y, inv(int16_t(c + 3)), 0);
    const int16_t width = pool ? 25 : 31;
    // The buffer is blanked and printed before the lookup, so a comment from an earlier drawing
    // does not remain in it.
    std::memset(legacy_comments[i], ' ', 23);
    legacy_comments[i][23] = 0;
    print_text_field(legacy_comments[i], width, int16_t(cols[c + 4].x + 1), y, 0, 0);
    find_pallet_comment(pallet_program[i], legacy_comments[i], width);
    print_text_field(legacy_comments[i], width, int16_t(cols[c + 4].x + 1), y, 0, 0);
  }
  legacy_help_line = column;
  if (pool) {
    set_colour(SCHEDULE_COLOUR_HELP);
    draw_legacy_pool_help(column, row, 12);
    // Row 2 highlights pallet 1. On the heading row 0 is passed, which highlights none.
    draw_legacy_pool_picture(1, row >= 2 ? int16_t(row - 1) : int16_t(0));
    if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) draw_legacy_pool_debug_lines();
  }
  if (!pool && debug_display_mode == DEBUG_DISPLAY_MODE_ON && pallet_changer_type() == 2) draw_apc_panel_live(11);
}

// Handles one key on the plain page. It may leave the row outside the page, which
// clamp_legacy_cursor puts right later in the same pass.
void legacy_plain_key(int16_t key) {
  const int16_t n = pallets();
  // On the heading row this is -1, so pallet_row is false and the pallet arrays are not touched.
  const int16_t pallet = int16_t(legacy_schedule_row - 2);
  const bool pallet_row = pallet >= 0 && pallet < n;
  const bool busy = pallet_sequence_busy == -1;
  switch (key) {
    case KLEFT:
      if (legacy_schedule_column > 1) --legacy_schedule_column;
      break;
    case KRIGHT:
      if (legacy_schedule_column < 4) ++legacy_schedule_column;
      break;
    case KUP:
    case KDOWN:
      // With a number typed, both arrows jump to that pallet: 3 goes to row 4. A number outside 1
      // to n is refused and stays in the input line.
      if (input_line_length > 0) {
        const int16_t v = get_input_line_number();
        if (v < 1 || v > n) {
          say_message(MESSAGE_INVALID_NUMBER);
        } else {
          legacy_schedule_row = int16_t(v + 1);
          clear_input_line();
        }
      } else {
        legacy_schedule_row = int16_t(legacy_schedule_row + (key == KUP ? -1 : 1));
      }
      break;
    case KHOME:
      legacy_schedule_row = 2;
      legacy_schedule_column = 1;
      break;
    case KDELETE:
      if (busy) return say_message(MESSAGE_WAIT_OR_RESET);
      if (!pallet_row) return;
      // Order and status are cleared together by unscheduling the pallet; usage and program are
      // cleared one by one.
      if (legacy_schedule_column <= 2) unschedule_pallet(pallet);
      else if (legacy_schedule_column == 3) pallet_usage[pallet] = 0;
      else pallet_program[pallet] = 0;
      break;
    case KZORIG:
      if (busy) return say_message(MESSAGE_WAIT_OR_RESET);
      // Works from the heading row and clears the cursor's column for the whole list, where DELETE
      // clears one pallet.
      if (legacy_schedule_row != 1) return;
      // Unlike the page of today, the operator's status names stay.
      for (int16_t i = 0; i < n; ++i) {
        if (legacy_schedule_column <= 2) {
          pallet_order[i] = 0;
          pallet_status[i] = PALLET_STATUS_UNSCHEDULED;
        } else if (legacy_schedule_column == 3) {
          pallet_usage[i] = 0;
        } else {
          pallet_program[i] = 0;
        }
      }
      break;
    case KWRITE:
      if (busy) return say_message(MESSAGE_WAIT_OR_RESET);
      if (!pallet_row || input_line_length <= 0) return;
      // The typed number goes to the order or the program. In the status and usage columns WRITE
      // changes nothing.
      if (legacy_schedule_column == 1) write_pallet_order(pallet);
      else if (legacy_schedule_column == 4) write_pallet_program(pallet);
      break;
    case KFUN1:
      if (pallet_row && legacy_schedule_column == 2) {
        // Sets the request only; show_legacy_schedule_page draws the popup later in the same pass,
        // once the page beneath it is drawn.
        legacy_menu_flags = uint16_t(legacy_menu_flags | MENU_OPEN_REQUEST);
        // The popup opens on the pallet's present status. A stored value outside the list starts
        // at 0, since the cursor is used as an index into the names.
        legacy_status_cursor = pallet_status[pallet] < 0 || pallet_status[pallet] >= PALLET_STATUS_COUNT
                                   ? int16_t(0)
                                   : pallet_status[pallet];
        legacy_status_first = 0;
      }
      break;
    default: return;
  }
  // Reached after a handled key. The returns above skip this, leaving the key in current_key and
  // forcing no redraw.
  current_key = 0;
  legacy_redraw_count = 200;
}

// Keeps a row and column inside the page: a row at or below 0 wraps to the
// last pallet row, a row beyond it to the heading row.
void clamp_legacy_cursor(int16_t& row, int16_t& column, int16_t columns) {
  // With four pallets the last row is 5, so 0 becomes 5 and 6 becomes 1. With none it is 1 and the
  // cursor stays on the heading.
  const int16_t last = int16_t(pallets() + 1);
  if (row <= 0) row = last;
  if (row > last) row = 1;
  if (column < 1) column = 1;
  if (column > columns) column = columns;
}

}  // namespace

// One pass of the page. An open popup takes the key first, then the shelf positions table, then
// the page itself; the cursor is clamped before the redraw test, so drawing uses a valid row.
void show_legacy_schedule_page() {
  const bool pool = pool_page();
  // Both forms go back to the first pallet's order field. The pass ends without drawing.
  if (current_key == KHOME_ALL_SCR) {
    if (pool) {
      legacy_pool_row = 2;
      legacy_pool_column = 2;
    } else {
      legacy_schedule_row = 2;
      legacy_schedule_column = 1;
    }
    current_key = 0;
    return;
  }
  if (pallet_count > (pool ? legacy_pool_limit : legacy_plain_limit)) {
    post_alarm(ALARM_APC_INVALID_NUMBER_OF_PALLETS);
    return;
  }
  const int16_t key = current_key;
  const int16_t pallet = int16_t((pool ? legacy_pool_row : legacy_schedule_row) - 2);
  if (legacy_menu_flags & MENU_OPEN) {
    // A changed sub display or mode drops the popup and goes on below, so the page is drawn again
    // in this pass and a waiting key is handled as a page key.
    if (current_sub_display != legacy_cache.sub_display || operating_mode != legacy_cache.mode) {
      clear_text_viewport();
      clear_viewport();
      legacy_popup_close();
    } else if (key != 0) {
      // The key is consumed before the handler runs, so it does not reach the page if the popup
      // closes.
      current_key = 0;
      legacy_status_popup_key(key, pallet);
      if (legacy_menu_flags & MENU_OPEN) draw_legacy_status_popup(40, 8);
      return;
    } else {
      if (legacy_menu_flags & MENU_LIST_DIRTY) {
        draw_legacy_status_popup(40, 8);
        legacy_menu_flags = uint16_t(legacy_menu_flags & ~MENU_LIST_DIRTY);
      }
      return;
    }
  }
  if (pool && access_pool_positions_mode(-2) == 1) {
    // The shelf positions table takes the keys while it is open.
    run_legacy_positions_table();
    // While the table is open the page's redraw count and tick stand still.
    return;
  }
  if (key != 0) {
    if (pool) {
      // The pool page's keys are those of the pool schedule page on the old cursor.
      const int16_t saved_row = schedule_cursor_row, saved_column = schedule_cursor_column;
      // The shared handler works on the newer page's cursor, whose rows are one lower: old row 2
      // becomes 1. That cursor is saved, borrowed and restored, so the newer page keeps its own
      // position.
      schedule_cursor_row = int16_t(legacy_pool_row - 1);
      schedule_cursor_column = legacy_pool_column;
      handle_pool_schedule_key(key);
      legacy_pool_row = int16_t(schedule_cursor_row + 1);
      legacy_pool_column = schedule_cursor_column;
      schedule_cursor_row = saved_row;
      schedule_cursor_column = saved_column;
      current_key = 0;
      legacy_redraw_count = 200;
    } else {
      legacy_plain_key(key);
    }
  }
  if (pool) clamp_legacy_cursor(legacy_pool_row, legacy_pool_column, 5);
  else clamp_legacy_cursor(legacy_schedule_row, legacy_schedule_column, 4);
  const int32_t now = tick_count.load();
  ++legacy_redraw_count;
  // A gap of more than 20 ticks since the last pass forces a drawing. The tests stop at the first
  // true one, so legacy_values_changed is skipped after such a gap and its cache can report the
  // change on the next pass.
  const bool due = now - legacy_last_tick > 20 || legacy_values_changed() || screen_redraw_request != 0 ||
                   legacy_redraw_count > 200;
  legacy_last_tick = now;
  // The order matters: the page goes first, then the popup over it. The sub display and mode are
  // recorded here for the test that closes the popup.
  if (legacy_menu_flags & MENU_OPEN_REQUEST) {
    draw_legacy_page(pool);
    legacy_menu_flags = uint16_t(MENU_OPEN | MENU_HELP_DIRTY);
    legacy_cache.sub_display = current_sub_display;
    legacy_cache.mode = operating_mode;
    draw_legacy_status_popup(40, 8);
    legacy_redraw_count = 0;
    return;
  }
  if (!due) return;
  draw_legacy_page(pool);
  legacy_redraw_count = 0;
}

// Clears the flags without asking for a redraw, unlike legacy_popup_close.
void close_legacy_schedule_popup() {
  legacy_menu_flags = 0;
}

// Takes a pallet index from 0 to 3 and relies on the four prompt codes being consecutive. The
// negated code is the cleared form of the prompt.
void set_schedule_pallet_prompt(int16_t pallet, int16_t clear) {
  if (pallet < 0 || pallet > 3) return;
  const int16_t code = int16_t(PROMPT_SCHEDULE_PALLET_1 + pallet);
  pallet_prompt_code = clear == 1 ? int16_t(-code) : code;
}

void set_unschedule_pallet_prompt(int16_t pallet, int16_t clear) {
  if (pallet < 0 || pallet > 3) return;
  const int16_t code = int16_t(PROMPT_UNSCHEDULE_PALLET_1 + pallet);
  pallet_prompt_code = clear == 1 ? int16_t(-code) : code;
}

// A request of 0 or more restarts the cycle and -1 continues it. With -1 the prompt runs on even
// if a pallet is scheduled; otherwise a scheduled pallet clears it.
void run_none_scheduled_prompt(int16_t request) {
  bool any_scheduled = false;
  for (int16_t i = 0; i < pallets(); ++i)
    if (pallet_status[i] == PALLET_STATUS_SCHEDULED) any_scheduled = true;
  if (request >= 0) none_scheduled_count = 0;
  if (any_scheduled && request != -1) {
    clear_pallet_prompt();
    none_scheduled_count = 0;
    return;
  }
  // 375 calls cleared, then 125 shown, and again.
  pallet_prompt_code = none_scheduled_count < 375 ? int16_t(-PROMPT_NONE_SCHEDULED) : PROMPT_NONE_SCHEDULED;
  // Counts 0 to 374 store the cleared code and 375 to 499 the shown one, then the cycle starts
  // again.
  if (++none_scheduled_count >= 500) none_scheduled_count = 0;
}

// Takes a pallet number from 1, or -1 to repeat the last one. A different pallet restarts the
// flash cycle; a number outside the list is remembered but signals nothing.
void run_next_pallet_signal(int16_t pallet) {
  if (pallet == -1) pallet = next_signal_pallet;
  if (pallet != next_signal_pallet) next_signal_count = 0;
  next_signal_pallet = pallet;
  if (pallet < 1 || pallet > pallets()) return;
  const int16_t i = int16_t(pallet - 1);
  const bool ready_button = (common_switch_2() & CS2_TYPE2_PALLET_READY) != 0;
  // The lamp hold is used for the first four pallets only.
  const bool lamp = i < 4;
  // The pallet is scheduled and first in order: the beacon shows running, and the prompt and the
  // attention signs are taken back.
  if (pallet_status[i] == PALLET_STATUS_SCHEDULED && pallet_order[i] == 1) {
    set_beacon_state(BEACON_RUNNING);
    set_pallet_prompt_clear();
    clear_pallet_attention();
    if (ready_button) set_no_pallet_scheduled(0);
    else if (lamp) pallet_lamp_hold[i] = 0;
    next_signal_count = 0;
    return;
  }
  set_beacon_state(BEACON_STOPPED);
  if (pallet_status[i] == PALLET_STATUS_SCHEDULED) {
    // The pallet is scheduled but not first, so the prompt names the one get_next_pallet returns.
    // It is cleared for 375 calls and shown for 125; a result outside 1 to 4 leaves the prompt and
    // the count alone.
    const int16_t first = get_next_pallet();
    if (first < 1 || first > 4) return;
    set_unschedule_pallet_prompt(int16_t(first - 1), next_signal_count < 375 ? int16_t(1) : int16_t(0));
    if (++next_signal_count >= 500) next_signal_count = 0;
    return;
  }
  // The pallet is not scheduled: the attention sign goes on and the blinking prompt asks for it to
  // be scheduled.
  if (ready_button) set_no_pallet_scheduled(1);
  else if (lamp) pallet_lamp_hold[i] = 1;
  if (i < 4)
    run_pallet_prompt_blink(int16_t(PROMPT_SCHEDULE_PALLET_1 + i), ready_button ? OUTPUT_PALLET_READY_LIGHT : int16_t(0), 1, 0);
}

// Puts both cursors on the first pallet's order field and restarts the flash cycles.
void reset_legacy_schedule_words() {
  legacy_schedule_row = 2;
  legacy_schedule_column = 1;
  legacy_pool_row = 2;
  legacy_pool_column = 2;
  legacy_status_cursor = 0;
  legacy_status_first = 0;
  legacy_status_last = 5;
  legacy_redraw_count = 0;
  // The values outside the arrays start at 0; the -99 entries below are enough to make the first
  // comparison report a change.
  std::memset(&legacy_cache, 0, sizeof legacy_cache);
  for (int16_t i = 0; i < 6; ++i) {
    legacy_cache.order[i] = legacy_cache.status[i] = legacy_cache.usage[i] = legacy_cache.program[i] = -99;
  }
  for (int32_t& v : legacy_cache.at_location) v = -99;
  legacy_last_tick = 0;
  std::memset(legacy_comments, 0, sizeof legacy_comments);
  legacy_help_line = 0;
  none_scheduled_count = 0;
  next_signal_count = 0;
  next_signal_pallet = 0;
}
