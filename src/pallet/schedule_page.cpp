// The PALLET SCHEDULE TABLE page of a machine without a pallet pool: one row
// per pallet (load order, status, usage, program and its comment), a status
// menu, the help lines and, below, the changer picture or the APC panel. The
// page draws from a snapshot of what it shows, taken at most every 5 ticks;
// only a difference, a key or a full-redraw request redraws. Keys wait in
// schedule_pending_key until the next drawing. The pool variant shares the
// state, the snapshot and the status menu (schedule_pool_page.cpp).
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_page_shared.h"
#include "pallet/schedule_pages.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/display_formats.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"

// Turns the pallet tables into a page in passes: take a snapshot, apply the waiting key, draw,
// then keep the snapshot as the previous one. Keys move the schedule_cursor words; a differing
// snapshot copies them to the schedule_shown words, and the schedule_prev words remember what the
// last drawing used. Because the key is applied after the snapshot, its effect on the tables
// appears with a later one. The drawing takes its cell contents from the snapshot rather than the
// live tables, so what is compared is also what is shown.
int16_t schedule_cursor_row;
int16_t schedule_cursor_column;
int16_t schedule_shown_row, schedule_shown_column;
int16_t schedule_prev_row, schedule_prev_column;
// 1 while the status menu is open; keys then go to handle_status_menu_key.
int16_t schedule_menu_state;
int16_t schedule_menu_cursor;
// 1 clears the lower area and redraws the whole plain page, 10 only refreshes the help and menu
// there. take_schedule_snapshot copies it and sets it back to 0.
int16_t schedule_redraw_request;
// Holds a single key, 0 for none; a second key before the next drawing replaces the first.
int16_t schedule_pending_key;
int16_t schedule_changed;
int32_t schedule_no_pool, schedule_prev_no_pool;
int16_t schedule_full_redraw;
int32_t schedule_next_snapshot_tick;
int16_t schedule_help_dirty;
// Set while the menu frame is on the screen, so that it is erased once and only when it was drawn.
int32_t schedule_menu_frame_drawn;
uint16_t legacy_menu_flags;
// Compared byte by byte, which is why both are cleared with memset before use.
schedule_snapshot_rec schedule_snapshot, schedule_previous_snapshot;

namespace {

// Plain page: x and width of the six heading columns, their two prompts.
constexpr heading_column plain_headings[6] = {
    {1, 7, PROMPT_HEAD_PALLET, PROMPT_HEAD_NUMBER},      {8, 7, PROMPT_HEAD_LOAD, PROMPT_HEAD_ORDER},
    {15, 15, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_STATUS},  {30, 8, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_USAGE},
    {38, 9, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_NAME},      {47, 31, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_COMMENT},
};
constexpr int16_t plain_comment_width = 30;
// A plain page with more pallets than this posts an alarm and is not drawn.
constexpr int16_t plain_pallet_limit = 4;
constexpr int16_t help_column = 11;


// --- the plain page's drawing ---


void draw_plain_rows() {
  const schedule_snapshot_rec& s = schedule_snapshot;
  char text[48];
  for (int16_t j = 1; j <= schedule_pallets(); ++j) {
    // j is the pallet number from 1, i its index in the arrays; pallet 1 goes on text row 6.
    const int16_t i = int16_t(j - 1), row = int16_t(5 + j);
    set_schedule_row_colour(j);
    format_string(text, "%2d", int32_t(j));
    print_text_field(text, 3, 3, row, 0, 0);
    // The pallet in the machine shows a star in place of its load order.
    if (j == s.current_pallet) std::strcpy(text, " * ");
    else format_string(text, "%2d", int32_t(s.order[i]));
    print_text_field(text, 3, 11, row, schedule_cell_inverse(j, 1), 0);
    print_text_field(s.names[i], 15, 16, row, schedule_cell_inverse(j, 2), 0);
    format_string(text, "%5d", int32_t(s.usage[i]));
    print_text_field(text, 5, 32, row, schedule_cell_inverse(j, 3), 0);
    format_program_cell(s.program[i], text);
    print_text_field(text, 7, 40, row, schedule_cell_inverse(j, 4), 0);
    // Blanks 31 cells, the full width of the comment heading, before the 30-cell comment is
    // printed over them.
    print_text_field("", 31, 48, row, 0, 0);
    print_text_field(s.comments[i], plain_comment_width, 48, row, 0, 0);
  }
}

void draw_plain_help() {
  // The help line follows the table: with 4 pallets the last one is on row 9 and the help on row
  // 11.
  const int16_t y = int16_t(schedule_pallets() + 7);
  set_colour(SCHEDULE_COLOUR_HELP);
  // The menu is drawn only while the shown cursor is on a status cell; an open state alone is not
  // enough.
  const bool menu_open = schedule_menu_state == 1 && schedule_shown_row > 0 && schedule_shown_column == 2;
  if (!menu_open && schedule_menu_frame_drawn) erase_status_menu(help_column, y);
  set_colour(SCHEDULE_COLOUR_HELP);
  // Row 0 is the heading row, where the key offered clears a whole column.
  if (schedule_shown_row == 0) {
    print_text_field(get_prompt_text(PROMPT_ORIGIN_COLUMN), 64, help_column, y, 0, 0);
    return;
  }
  int16_t prompt = 0;
  switch (schedule_shown_column) {
    case 1: prompt = PROMPT_CHANGE_ORDER_HELP; break;
    case 2: prompt = menu_open ? PROMPT_MENU_OFF_SELECT : PROMPT_MENU_ON; break;
    case 3: prompt = PROMPT_CLEAR_DELETE; break;
    case 4: prompt = PROMPT_ADD_PROGRAM; break;
    default: break;
  }
  print_text_field(prompt ? get_prompt_text(prompt) : "", 64, help_column, y, 0, 0);
  if (menu_open) draw_status_menu(help_column, y);
}

void draw_plain_table(window_rec* win) {
  const bool full = schedule_full_redraw != 0;
  const int16_t type = pallet_changer_type();
  const int16_t pallets = schedule_pallets();
  if (full) {
    set_colour(SCHEDULE_COLOUR_TEXT);
    // The frame grows by 14 per pallet: with 4 pallets its lower edge is at 4 * 14 + 82 = 138.
    draw_rect_table_frame(3, 74, 626, int16_t(pallets * 14 + 82), 1, 13);
  }
  // The headings carry the inverse cell while the cursor is on row 0, so they are redrawn both
  // while it is there and once after it leaves.
  if (full || schedule_shown_row == 0 || schedule_prev_row == 0) draw_schedule_headings(plain_headings, 6);
  if (full || schedule_changed) {
    draw_plain_rows();
    if (type >= 3) {
      draw_changer_picture();
      draw_pallet_numbers(win, schedule_shown_row);
    }
    // The APC panel belongs to type 2 in the debug display mode, the same condition under which
    // its values are read into the snapshot.
    if (type == 2 && schedule_snapshot.debug_mode == DEBUG_DISPLAY_MODE_ON)
      draw_apc_panel(19, &schedule_snapshot.apc);
  }
  if (full || schedule_help_dirty || schedule_shown_row != schedule_prev_row ||
      schedule_shown_column != schedule_prev_column) {
    schedule_help_dirty = 0;
    draw_plain_help();
  }
  // Stored only after the headings and the help have been compared with the old position.
  schedule_prev_row = schedule_shown_row;
  schedule_prev_column = schedule_shown_column;
}

// --- the plain page's keys ---

void handle_plain_key(int16_t key) {
  if (schedule_cursor_row < 0) return;
  const int16_t pallets = schedule_pallets();
  const int16_t row = schedule_cursor_row, column = schedule_cursor_column;
  // -1 on the heading row, so each use below must first make sure that row is at least 1.
  const int16_t pallet = int16_t(row - 1);
  const bool busy = pallet_sequence_busy == -1;
  switch (key) {
    // The columns run from 1 to 4 and wrap: left from 1 goes to 4, right from 4 to 1.
    case KLEFT: schedule_cursor_column = column <= 1 ? int16_t(4) : int16_t(column - 1); break;
    case KRIGHT: schedule_cursor_column = column >= 4 ? int16_t(1) : int16_t(column + 1); break;
    case KUP:
    case KDOWN: move_schedule_row(key, pallets); break;
    case KHOME:
      schedule_cursor_row = 1;
      schedule_cursor_column = 1;
      break;
    case KDELETE:
      if (busy) return say_message(MESSAGE_WAIT_OR_RESET);
      if (row < 1 || row > pallets) return;
      // Order and status are cleared together, whichever of the two cells the cursor is on.
      if (column == 1 || column == 2) unschedule_pallet(pallet);
      else if (column == 3) pallet_usage[pallet] = 0;
      else if (column == 4) pallet_program[pallet] = 0;
      break;
    case KZORIG:
      if (busy) return say_message(MESSAGE_WAIT_OR_RESET);
      if (row != 0) return;
      // Columns 1 and 2 clear the schedule (0), column 3 the usage (1) and column 4 the programs
      // (2).
      clear_schedule_column(column == 1 || column == 2 ? 0 : column == 3 ? 1 : 2);
      break;
    case KWRITE:
      if (busy) return say_message(MESSAGE_WAIT_OR_RESET);
      if (row == 0) return say_message(MESSAGE_NOT_AVAILABLE);
      // Without typed input there is nothing to write. Columns 2 and 3 take no typed value, so the
      // key has no effect there.
      if (row > pallets || input_line_length <= 0) return;
      if (column == 1) write_pallet_order(pallet);
      else if (column == 4) write_pallet_program(pallet);
      break;
    case KFUN1:
      // The menu may open while a pallet sequence is busy; the busy test comes when a status is
      // chosen.
      if (row >= 1 && row <= pallets && column == 2) {
        schedule_menu_state = 1;
        schedule_menu_cursor = 0;
        schedule_redraw_request = 1;
      }
      break;
    default: break;
  }
}

}  // namespace

int16_t schedule_pallets() {
  // Limits the count to the schedule arrays: -1 gives 0, and a count above MAX_SCHEDULE_PALLETS
  // gives that maximum. Loops and range tests over the pallets rely on this.
  return int16_t(pallet_count < 0 ? 0 : pallet_count > MAX_SCHEDULE_PALLETS ? MAX_SCHEDULE_PALLETS : pallet_count);
}

int16_t schedule_cell_inverse(int16_t row, int16_t column) {
  return schedule_shown_row == row && schedule_shown_column == column ? int16_t(1) : int16_t(0);
}

void set_schedule_row_colour(int16_t row) {
  set_colour(schedule_shown_row == row ? SCHEDULE_COLOUR_ROW : SCHEDULE_COLOUR_TEXT);
}

void draw_schedule_headings(const heading_column* columns, int16_t count) {
  set_colour(SCHEDULE_COLOUR_TEXT);
  for (int16_t c = 0; c < count; ++c) {
    const heading_column& h = columns[c];
    // The heading index doubles as the column number. Heading 0, the pallet number, is not
    // highlighted by the plain page's cursor keys, which stay within 1 to 4.
    const int16_t inverse = schedule_cell_inverse(0, c);
    print_text_field(get_prompt_text(h.line1), h.width, int16_t(h.x + 1), 3, inverse, 0);
    print_text_field(get_prompt_text(h.line2), h.width, int16_t(h.x + 1), 4, inverse, 0);
  }
}

// --- shared by both variants ---

void say_message(int16_t n) { show_message(get_message_text(n), 0); }
void say_prompt(int16_t n) { show_message(get_prompt_text(n), 0); }

const char* pallet_status_name(int32_t code) {
  // A code outside the table takes the nearest valid name: negative codes the first, too large
  // ones the last.
  const int32_t k = code < 0 ? 0 : code >= PALLET_STATUS_COUNT ? PALLET_STATUS_COUNT - 1 : code;
  return pallet_status_names[k];
}

void format_program_cell(int32_t program, char (&text)[48]) {
  // Seven blanks, as wide as a formatted number: program 123 gives \" O00123\".
  if (program == 0) std::strcpy(text, "       ");
  else format_string(text, " O%05ld", program);
}

void find_pallet_comment(int32_t program, char* out, int16_t width) {
  // The result is an empty text when the program is 0 or not in the directory. out needs room for
  // width characters and the closing zero.
  out[0] = 0;
  if (program == 0) return;
  // The search begins at entry 2 and passes over entries with a negative offset; the first match
  // ends it.
  for (int16_t entry = 2; entry < program_count && entry < directory_entries; ++entry) {
    if (program_numbers[entry] != program || program_offsets[entry] < 0) continue;
    char comment[48];
    get_program_comment(comment, program_offsets[entry]);
    // A comment of 40 characters with a width of 30 is cut to 30.
    const size_t n = std::strlen(comment) < size_t(width) ? std::strlen(comment) : size_t(width);
    std::memcpy(out, comment, n);
    out[n] = 0;
    return;
  }
}

void move_schedule_row(int16_t key, int16_t pallets) {
  if (input_line_length > 0) {
    // A typed number jumps straight to that row, 0 being the headings. A number out of range
    // leaves both the cursor and the input line as they were.
    const int16_t n = get_input_line_number();
    if (n < 0 || n > pallets) return say_message(MESSAGE_INVALID_NUMBER);
    schedule_cursor_row = n;
    clear_input_line();
    return;
  }
  // The heading row is part of the cycle: with 4 pallets, up from row 0 goes to 4 and down from 4
  // goes to 0.
  if (key == KUP) schedule_cursor_row = schedule_cursor_row <= 0 ? pallets : int16_t(schedule_cursor_row - 1);
  else schedule_cursor_row = schedule_cursor_row >= pallets ? int16_t(0) : int16_t(schedule_cursor_row + 1);
}

void unschedule_pallet(int16_t pallet) {
  set_pallet_order(pallet, 0);
  set_pallet_status(pallet, PALLET_STATUS_UNSCHEDULED);
}

void clear_schedule_column(int16_t what) {
  const int16_t pallets = schedule_pallets();
  for (int16_t i = 0; i < pallets; ++i) {
    if (what == 0) {
      // The entries are written directly and init_pallet_schedule runs once after the loop,
      // instead of a set_pallet_order call for each pallet.
      pallet_order[i] = 0;
      pallet_status[i] = PALLET_STATUS_UNSCHEDULED;
    } else if (what == 1) {
      pallet_usage[i] = 0;
    } else {
      pallet_program[i] = 0;
    }
  }
  if (what == 0) init_pallet_schedule(1);
}

// A disabled axis is never homed (a zero return may even clear its flag), so
// only the axes in use count.
bool any_axis_not_zeroed() {
  for (int16_t a = 0; a < 10; ++a)
    if (!axis_disabled(a) && axis_zeroed[a].load() == 0) return true;
  return false;
}

void write_pallet_order(int16_t pallet) {
  const int32_t n = parse_input_line_digits(0);
  const int16_t type = pallet_changer_type();
  // Changer types 3 to 5 accept an order only when the axes in use are zeroed.
  if (type >= 3 && type <= 5 && any_axis_not_zeroed()) return say_message(MESSAGE_NO_ZERO);
  if (n < 0 || n > pallet_count) return say_message(MESSAGE_INVALID_NUMBER);
  // current_pallet counts from 1 and the index from 0. The pallet in the machine cannot be given
  // an order.
  if (pallet + 1 == current_pallet) return say_prompt(PROMPT_CANNOT_SCHEDULE);
  if (n == pallet_order[pallet]) return;
  set_pallet_order(pallet, n);
  // The status follows the order that set_pallet_order left in the table, not the typed number.
  set_pallet_status(pallet, pallet_order[pallet] > 0 ? PALLET_STATUS_SCHEDULED : PALLET_STATUS_UNSCHEDULED);
  clear_input_line();
}

void write_pallet_program(int16_t pallet) {
  const int32_t n = parse_program_number_input();
  // Only a negative result is refused. The directory is not consulted, so a program that is not
  // there just shows no comment.
  if (n < 0) return say_message(MESSAGE_INVALID_NUMBER);
  pallet_program[pallet] = n;
  clear_input_line();
}

void handle_status_menu_key(int16_t key, int16_t pool) {
  const int16_t pallet = int16_t(schedule_cursor_row - 1);
  switch (key) {
    case KHOME: schedule_menu_cursor = 0; break;
    case KUP:
    case KJOGZP:
      // The menu cursor stops at both ends instead of wrapping.
      if (schedule_menu_cursor > 0) --schedule_menu_cursor;
      break;
    case KDOWN:
    case KJOGZM:
      if (schedule_menu_cursor < PALLET_STATUS_COUNT - 1) ++schedule_menu_cursor;
      break;
    case KFUN1:
      schedule_menu_state = 0;
      schedule_menu_cursor = 0;
      // Asks the plain page to clear the area the menu covered.
      if (!pool) schedule_redraw_request = 1;
      break;
    case KWRITE:
    case KFUN2:
      // Order and status must agree: a pallet with an order cannot be made UNSCHEDULED here, nor
      // one without an order SCHEDULED. A row outside the table is ignored, and the menu closes in
      // all of these cases.
      if (pallet_sequence_busy == -1) say_message(MESSAGE_WAIT_OR_RESET);
      else if (pallet < 0 || pallet >= schedule_pallets()) {
      } else if (pallet_order[pallet] > 0 && schedule_menu_cursor == PALLET_STATUS_UNSCHEDULED)
        say_prompt(PROMPT_MAKE_ORDER_ZERO);
      else if (pallet_order[pallet] == 0 && schedule_menu_cursor == PALLET_STATUS_SCHEDULED)
        say_prompt(PROMPT_CHANGE_ORDER);
      else
        set_pallet_status(pallet, schedule_menu_cursor);
      schedule_menu_state = 0;
      break;
    case KALTER:
    case KFUN3:
      rename_pallet_status(schedule_menu_cursor);
      // The plain page needs only its help and menu refreshed, so it gets 10 rather than the
      // clearing request 1. The table rows follow by themselves, since the snapshot holds the
      // names.
      schedule_redraw_request = pool ? int16_t(1) : int16_t(10);
      break;
    case KDELETE:
    case KFUN4:
      reset_pallet_status_name(schedule_menu_cursor);
      schedule_redraw_request = pool ? int16_t(1) : int16_t(10);
      break;
    case KZORIG: init_pallet_schedule(1); break;
    default: break;
  }
}

// The status menu at help column x, row y: a frame and six codes.
void draw_status_menu(int16_t x, int16_t y) {
  set_colour(SCHEDULE_COLOUR_HELP);
  draw_status_list(int16_t(x + 5), int16_t(y + 2), 15);
  // The frame after the list: the list's cells would cover its right edge.
  set_colour(SCHEDULE_COLOUR_HELP);
  // Text rows are 14 high: with the help on row 11 the frame runs from 168 to 262.
  draw_rect_table_frame(105, int16_t((y + 1) * 14), 256, int16_t((y + 1) * 14 + 94), 1, 13);
  schedule_menu_frame_drawn = 1;
  // The change and reset prompts are shown only for codes from 4 up; for lower codes the lines are
  // printed blank to remove old prompts.
  const bool operator_status = schedule_menu_cursor >= 4;
  for (int16_t line = 0; line < 6; ++line) {
    const char* text = "";
    if (operator_status && line == 0) text = get_prompt_text(PROMPT_F3_CHANGE);
    if (operator_status && line == 1) text = get_prompt_text(PROMPT_F4_RESET);
    print_text_field(text, 10, int16_t(x + 23), int16_t(y + 2 + line), 0, 0);
  }
}

void draw_status_list(int16_t column, int16_t row, int16_t name_width) {
  // Six codes are visible. The list scrolls to keep the cursor on the fourth line: cursor 5 shows
  // codes from 2. Near the end the start is held so that the last six fill the list, which needs
  // at least six codes.
  int16_t first = schedule_menu_cursor >= 3 ? int16_t(schedule_menu_cursor - 3) : int16_t(0);
  if (first > PALLET_STATUS_COUNT - 6) first = PALLET_STATUS_COUNT - 6;
  char text[48];
  for (int16_t line = 0; line < 6; ++line) {
    const int16_t code = int16_t(first + line);
    const int16_t inverse = code == schedule_menu_cursor ? 1 : 0;
    format_string(text, " %2d ", int32_t(code));
    print_text_field(text, 4, column, int16_t(row + line), inverse, 0);
    print_text_field(pallet_status_names[code], name_width, int16_t(column + 4), int16_t(row + line), inverse, 0);
  }
}

void erase_status_menu(int16_t x, int16_t y) {
  // Must use the same coordinates as draw_status_menu, or parts of the frame would stay on the
  // screen.
  draw_rect_table_frame(105, int16_t((y + 1) * 14), 256, int16_t((y + 1) * 14 + 94), 0, 13);
  for (int16_t line = 0; line < 6; ++line) print_text_field("", 40, int16_t(x + 5), int16_t(y + 2 + line), 0, 0);
  schedule_menu_frame_drawn = 0;
}

// The snapshot of what the page shows; returns whether it differs from the previous one.
bool take_schedule_snapshot(int16_t pool) {
  schedule_snapshot_rec& s = schedule_snapshot;
  // Padding and unused text bytes take part in the comparison, so they must be zero for equal
  // contents to compare equal.
  std::memset(&s, 0, sizeof s);
  const int16_t pallets = schedule_pallets();
  s.changer_type = pallet_changer_type();
  s.pallets_parameter = number_of_pallets();
  s.pool_pallets = pool ? pallet_pool_present() : 0;
  s.row = schedule_cursor_row;
  s.column = schedule_cursor_column;
  for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS; ++i) {
    s.order[i] = pallet_order[i];
    s.status[i] = pallet_status[i];
    std::memcpy(s.names[i], pallet_status_name(pallet_status[i]), PALLET_STATUS_NAME_SIZE);
    // Ends the name even if the copied bytes hold no closing zero.
    s.names[i][PALLET_STATUS_NAME_SIZE - 1] = 0;
    s.usage[i] = pallet_usage[i];
    s.program[i] = pallet_program[i];
    // Only pallets in use are looked up; the other comments stay empty. The pool page has room for
    // 24 characters.
    if (i < pallets) find_pallet_comment(pallet_program[i], s.comments[i], pool ? 24 : plain_comment_width);
  }
  s.pallet_count = pallet_count;
  s.menu_flags = legacy_menu_flags;
  s.prompt_code = pallet_prompt_code;
  s.current_pallet = current_pallet;
  s.menu_state = schedule_menu_state;
  s.menu_cursor = schedule_menu_cursor;
  s.redraw_request = schedule_redraw_request;
  // Cleared once copied, so a request appears in one snapshot. The next one holds 0 and therefore
  // differs again.
  schedule_redraw_request = 0;
  s.debug_mode = debug_display_mode;
  if (!pool && s.changer_type == 2 && s.debug_mode == DEBUG_DISPLAY_MODE_ON) read_apc_panel_values(&s.apc);
  if (pool) fill_pool_snapshot(&s);
  const schedule_snapshot_rec& p = schedule_previous_snapshot;
  const bool differ = bytes_differ(&s, &p, sizeof s) != 0;
  if (differ) {
    // Cursor moves are not tested here because the drawing compares the shown and previous
    // positions itself.
    if (s.menu_state != p.menu_state || s.menu_cursor != p.menu_cursor || s.menu_flags != p.menu_flags ||
        s.redraw_request != p.redraw_request || s.redraw_request != 0)
      schedule_help_dirty = 1;
    schedule_shown_row = s.row;
    schedule_shown_column = s.column;
  }
  return differ;
}

// --- the page ---

void reset_schedule_page_cursor() {
  schedule_cursor_row = 1;
  // With a pool the cursor starts in column 2, without one in column 1.
  schedule_cursor_column = pallet_pool_present() > 0 ? int16_t(2) : int16_t(1);
  schedule_menu_state = 0;
  schedule_menu_cursor = 0;
}

void draw_pallet_schedule_page(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) {
    create_window(win, get_prompt_text(PROMPT_SCHEDULE_TITLE), 3, 243, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
    schedule_full_redraw = -1;
  }
  if (get_current_page() != PAGE_PALLET_SCHEDULE) {
    // Remembers that the page was left, so that the next drawing on it is complete.
    schedule_full_redraw = -1;
    return;
  }
  schedule_no_pool = pallet_pool_present() <= 0 ? 1 : 0;
  if (!schedule_no_pool) {
    draw_pool_schedule_page(win, rec->redraw);
    return;
  }
  if (pallet_count > plain_pallet_limit) {
    post_alarm(ALARM_APC_INVALID_NUMBER_OF_PALLETS);
    return;
  }
  const int32_t now = tick_count.load();
  // The stored tick is the last snapshot plus 5, so a difference above 20 means that the page has
  // gone more than 25 ticks without one.
  if (rec->redraw || now - schedule_next_snapshot_tick > 20 || schedule_no_pool != schedule_prev_no_pool)
    schedule_full_redraw = -1;
  // A snapshot at tick 100 stores 105, and the next comes at 106 unless a full redraw brings it
  // forward.
  if (schedule_full_redraw || now > schedule_next_snapshot_tick) {
    schedule_next_snapshot_tick = now + 5;
    schedule_changed = take_schedule_snapshot(0) ? 1 : 0;
    if (schedule_snapshot.redraw_request == 1) {
      set_colour(0);
      set_background(255);
      fill_rect(15, 225, 620, 220);
      schedule_full_redraw = -1;
    }
  }
  if (schedule_pending_key) {
    // The menu state at this moment chooses the handler, so the F1 that opens the menu goes to the
    // plain keys and the next F1 to the menu.
    if (schedule_menu_state == 1) handle_status_menu_key(schedule_pending_key, 0);
    else handle_plain_key(schedule_pending_key);
    schedule_pending_key = 0;
  }
  set_window_highlight(win, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? int16_t(112) : int16_t(0), 255);
  if (schedule_full_redraw) draw_window(win, -1);
  draw_plain_table(win);
  // Done after the drawing, so that the next snapshot is compared with what is on the screen.
  schedule_previous_snapshot = schedule_snapshot;
  schedule_full_redraw = 0;
  schedule_changed = 0;
  schedule_prev_no_pool = schedule_no_pool;
}

int16_t filter_pallet_schedule_key(int16_t key) {
  if (get_current_page() != PAGE_PALLET_SCHEDULE) return key;
  // A key taken here is stored and reported as 0; other keys go back to the caller unchanged.
  bool taken = (key >= KLEFT && key <= KHOME) || key == KJOGZP || key == KJOGZM || key == KALTER ||
               key == KDELETE || key == KZORIG || key == KWRITE || (key >= KFUN1 && key <= KFUN4);
  if (pallet_pool_present() > 0 && (key == KEND || key == KZSET)) taken = true;
  if (!taken) return key;
  schedule_pending_key = key;
  return 0;
}

void reset_schedule_page_words() {
  schedule_cursor_row = 1;
  schedule_cursor_column = 1;
  schedule_shown_row = 0;
  schedule_shown_column = 0;
  schedule_prev_row = 0;
  schedule_prev_column = 0;
  schedule_menu_state = 0;
  schedule_menu_cursor = 0;
  schedule_redraw_request = 0;
  schedule_pending_key = 0;
  schedule_changed = 0;
  schedule_no_pool = 1;
  schedule_prev_no_pool = 1;
  // Makes the first drawing complete, whatever the snapshots hold.
  schedule_full_redraw = -1;
  schedule_next_snapshot_tick = 0;
  schedule_help_dirty = 1;
  schedule_menu_frame_drawn = 0;
  legacy_menu_flags = 0;
  std::memset(&schedule_snapshot, 0, sizeof schedule_snapshot);
  std::memset(&schedule_previous_snapshot, 0, sizeof schedule_previous_snapshot);
}
