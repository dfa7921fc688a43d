// The PALLET SCHEDULE TABLE page with a pallet pool: the schedule columns and
// the shelf each pallet stands on, the pool's console keys (put away the
// lifter pallet, schedule or put away the load-station pallet, fetch a
// pallet, the lifter, shelves assigned by hand), the help lines while the
// pool works, the debug lines, and the shelf offsets table opened in the
// help area.
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/main_loop.h"
#include "interpreter/block_parser.h"
#include "interpreter/machine_queries.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_page_shared.h"
#include "pallet/schedule_pages.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "executive/devices/pallet_restore.h"

namespace {


// Shows the pallet schedule of a machine with a pallet pool and acts on its console keys. Each
// pass of draw_pool_schedule_page renews the snapshot when it is due, hands a pending key to the
// handler for the open menu, then draws from the snapshot. Locations count from 0, the load
// station, and the last three are the frame, the machine and the lifter. The location table holds
// pallet numbers from 1, with 0 for an empty place, while the per-pallet arrays are indexed from
// 0. Fetching a stored pallet leaves next and pending shelf jobs for the loader.
constexpr heading_column pool_headings[7] = {
    {1, 7, PROMPT_HEAD_PALLET, PROMPT_HEAD_NUMBER},     {8, 7, PROMPT_HEAD_BLANK, PROMPT_HEAD_SHELF},
    {15, 7, PROMPT_HEAD_LOAD, PROMPT_HEAD_ORDER},       {22, 15, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_STATUS},
    {37, 8, PROMPT_HEAD_PALLET_2, PROMPT_HEAD_USAGE},   {45, 9, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_NAME},
    {54, 24, PROMPT_HEAD_PROGRAM, PROMPT_HEAD_COMMENT},
};
constexpr int16_t pool_comment_width = 24;
constexpr int16_t help_x = 3;
constexpr int16_t help_width = 70;

int16_t pool_wait_shown;  // the pool's wait line is on the screen

int32_t machine_location() { return location_count - 2; }
int32_t lifter_location() { return location_count - 1; }
int32_t frame_location() { return location_count - 3; }
// Takes a pallet index from 0 and searches the whole list for its number, index + 1. A negative
// result means that the pallet stands nowhere.
int32_t pallet_location(int16_t pallet) { return find_pallet_location(pallet + 1, 0, lifter_location(), 99); }
bool pallet_changer_axis_busy() {
  const int16_t axis = pallet_changer_axis();
  return axis >= 0 && axis <= 9 && axis_command_word[axis].load() != 0;
}
bool busy() { return pallet_sequence_busy == -1; }
// A job location for the loader: the next shelf, or the pending one when a next shelf is set.
void give_pool_job(int32_t location) {
  // The argument -2 reads the slot without setting it, and -1 is the value of an empty slot. The
  // pending slot is not checked here, so the caller must know that one of the two is free.
  if (access_pool_next_shelf(-2) != -1) access_pool_pending_shelf(location);
  else access_pool_next_shelf(location);
}

// --- drawing ---


void draw_pool_rows() {
  const schedule_snapshot_rec& s = schedule_snapshot;
  char text[48];
  for (int16_t j = 1; j <= schedule_pallets(); ++j) {
    const int16_t i = int16_t(j - 1), row = int16_t(5 + j);
    set_schedule_row_colour(j);
    format_string(text, j == s.current_pallet ? "%2d  *" : "%2d   ", int32_t(j));
    print_text_field(text, 5, 3, row, 0, 0);
    // Location 2 shows as shelf C; a pallet that stands nowhere has -1 and gets a blank cell.
    if (s.location[i] >= 0) format_string(text, "%2c", char('A' + s.location[i]));
    else text[0] = 0;
    print_text_field(text, 3, 10, row, schedule_cell_inverse(j, 1), 0);
    if (j == s.current_pallet) std::strcpy(text, " * ");
    else format_string(text, "%2d", int32_t(s.order[i]));
    print_text_field(text, 3, 18, row, schedule_cell_inverse(j, 2), 0);
    print_text_field(s.names[i], 15, 23, row, schedule_cell_inverse(j, 3), 0);
    // The open status menu draws its list from column 39, over the usage and program cells, so
    // these are left alone until it closes.
    if (s.menu_state != 1) {
      format_string(text, "%5d   ", int32_t(s.usage[i]));
      print_text_field(text, 8, 39, row, schedule_cell_inverse(j, 4), 0);
      format_program_cell(s.program[i], text);
      print_text_field(text, 7, 47, row, schedule_cell_inverse(j, 5), 0);
    }
    print_text_field("", pool_comment_width, 55, row, 0, 0);
    print_text_field(s.comments[i], pool_comment_width, 55, row, 0, 0);
  }
}

void help_line(int16_t y, int16_t prompt, int16_t width = help_width) {
  print_text_field(prompt ? get_prompt_text(prompt) : "", width, help_x, y, 0, 0);
}

// Fills the six help lines under the table according to the shown cell, the open menu and the
// pool's activity. Activity comes first: while the pool works or its axes move, only the wait line
// is shown, whatever the cell.
void draw_pool_help() {
  const schedule_snapshot_rec& s = schedule_snapshot;
  const int16_t y = int16_t(schedule_pallets() + 7);
  set_colour(SCHEDULE_COLOUR_HELP);
  if (s.pool_activity || s.axes_moving) {
    if (pool_wait_shown) return;
    for (int16_t k = 0; k <= 5; ++k) help_line(int16_t(y + k), 0);
    help_line(y, PROMPT_POOL_WAIT, 56);
    pool_wait_shown = 1;
    return;
  }
  if (pool_wait_shown) {
    for (int16_t k = 0; k <= 4; ++k) help_line(int16_t(y + k), 0);
    pool_wait_shown = 0;
  }
  int16_t lines[6] = {0, 0, 0, 0, 0, 0};
  if (schedule_shown_row == 0) {
    if (s.menu_state == 2) {
      help_line(y, PROMPT_F1_CLOSE_POSITIONS);
      help_line(int16_t(y + 1), PROMPT_WRITE_OFFSET);
      help_line(int16_t(y + 2), PROMPT_ZERO_SET_POSITION);
      help_line(int16_t(y + 3), PROMPT_END_LIFTER);
      draw_shelf_table(38, 20);
      return;
    }
    if (s.menu_state != 0) return;
    // Row 0 is the heading row. Its first column offers the shelf offsets table only in positions
    // mode 3, the same condition that pool_function_1 tests before opening it.
    if (schedule_shown_column == 1) lines[0] = s.positions_mode == 3 ? PROMPT_F1_OPEN_POSITIONS : int16_t(0);
    else lines[0] = PROMPT_ORIGIN_COLUMN;
    for (int16_t k = 0; k < 6; ++k) help_line(int16_t(y + k), lines[k]);
    return;
  }
  if (s.menu_state == 1) {
    if (schedule_shown_column != 3) return;
    draw_status_list(39, 6, 15);
    lines[0] = PROMPT_F1_MENU_OFF;
    lines[1] = PROMPT_F2_CHANGE_STATUS;
    if (s.menu_cursor >= 4) {
      lines[2] = PROMPT_F3_CHANGE_TEXT;
      lines[3] = PROMPT_F4_DELETE_TEXT;
    }
    for (int16_t k = 0; k < 6; ++k) help_line(int16_t(y + k), lines[k]);
    return;
  }
  if (s.menu_state != 0) return;
  switch (schedule_shown_column) {
    case 1:
    case 2:
      lines[0] = s.lifter_pallet != 0 ? PROMPT_F1_PUT_AWAY_LIFTER : int16_t(0);
      lines[4] = schedule_shown_column == 1 ? PROMPT_ALTER_SHELF : PROMPT_WRITE_PRIORITY;
      lines[5] = PROMPT_END_LIFTER;
      break;
    case 3: lines[0] = PROMPT_F1_MENU_ON; break;
    case 4: lines[4] = PROMPT_DELETE_USAGE; break;
    case 5:
      lines[4] = PROMPT_WRITE_PROGRAM;
      lines[5] = PROMPT_DELETE_PROGRAM;
      break;
    default: break;
  }
  if (s.station_pallet != 0) {
    lines[1] = PROMPT_F2_SCHEDULE_STATION;
    lines[2] = PROMPT_F3_PUT_AWAY_STATION;
  }
  lines[3] = PROMPT_F4_GET_PALLET;
  for (int16_t k = 0; k < 6; ++k) help_line(int16_t(y + k), lines[k]);
}

// Labels and values are paired by position alone: the order of formats must match the order in
// which fill_pool_snapshot sets debug_values. The nine lines take rows 21 to 29.
void draw_pool_debug_lines() {
  const int32_t* v = schedule_snapshot.debug_values;
  static constexpr const char* formats[9] = {"BG ST %4d",   "NXT SH  %2ld", "LFT PAL %2ld", "PND SH  %2ld", "EX P LK %2ld",
                                             "LFT UP  %2d", "PR1 LK  %2ld", "DB S1 %4d",    "DB S2 %4d"};
  char text[32];
  set_colour(SCHEDULE_COLOUR_TEXT);
  for (int16_t k = 0; k < 9; ++k) {
    format_string(text, formats[k], v[k]);
    print_text_field(text, 10, 67, int16_t(21 + k), 0, 0);
  }
}

void draw_pool_table(window_rec* win) {
  const schedule_snapshot_rec& s = schedule_snapshot;
  const bool full = schedule_full_redraw != 0;
  // A request of 1 also redraws the frame and clears the picture area; another nonzero value, such
  // as the 10 set by the shelf table keys, only repaints the contents.
  const bool request = s.redraw_request != 0;
  const int16_t pallets = schedule_pallets();
  if (full || s.redraw_request == 1) {
    set_colour(SCHEDULE_COLOUR_TEXT);
    draw_rect_table_frame(3, 74, 626, int16_t(pallets * 14 + 82), 1, 13);
  }
  if (full || schedule_shown_row == 0 || schedule_prev_row == 0) draw_schedule_headings(pool_headings, 7);
  if (full || schedule_changed || request) {
    draw_pool_rows();
    if (s.changer_type >= 3) {
      const int16_t open = s.menu_state == 2 ? 1 : 0;
      if (s.redraw_request == 1) {
        set_background(255);
        fill_rect(5, 225, 620, 220);
      }
      draw_pool_changer_picture(open);
      draw_pool_pallet_numbers(win, schedule_shown_row, open);
    }
    if (s.debug_mode == DEBUG_DISPLAY_MODE_ON) draw_pool_debug_lines();
  }
  if (full || request || schedule_help_dirty || schedule_changed || schedule_shown_row != schedule_prev_row ||
      schedule_shown_column != schedule_prev_column) {
    schedule_help_dirty = 0;
    draw_pool_help();
  }
  schedule_prev_row = schedule_shown_row;
  schedule_prev_column = schedule_shown_column;
}

// --- keys ---

void alter_pallet_shelf(int16_t pallet) {
  if (input_line_length <= 0 || schedule_cursor_column != 1) return;
  const char ch = input_line[0];
  // The typed letter gives the location, A for 0 and D for 3. A blank or the character before A
  // gives -1, which takes the pallet out of the location table.
  const int32_t location = ch == ' ' || ch == 'A' - 1 ? -1 : int32_t(ch - 'A');
  if (location > lifter_location() || location < -1) return say_prompt(PROMPT_INVALID_SHELF);
  const int32_t now = pallet_location(pallet);
  // Removal also works for a pallet that stands nowhere; it is then only taken off the schedule.
  // When it stood on the machine, current_pallet must be cleared with the location, because both
  // name the pallet at the machine.
  if (location == -1) {
    if (now >= 0) {
      set_location_pallet(now, 0);
      if (now == machine_location()) current_pallet = 0;
    }
    unschedule_pallet(pallet);
    clear_input_line();
    schedule_redraw_request = 1;
    return;
  }
  // A location holds one pallet and a pallet has one location, so both must be free. To shift a
  // pallet from B to D the operator first enters a blank, then D.
  if (get_pallet_at_location(location) != 0) return say_prompt(PROMPT_CLEAR_SHELF);
  if (now >= 0) return say_prompt(PROMPT_PALLET_EXISTS);
  screen_redraw_request = -1;
  set_location_pallet(location, pallet + 1);
  if (location == machine_location()) current_pallet = int16_t(pallet + 1);
  clear_input_line();
  schedule_redraw_request = 1;
}

void put_away_lifter_pallet() {
  if (!all_axes_zeroed()) return say_message(MESSAGE_NO_ZERO);
  const int32_t lifter = get_pallet_at_location(lifter_location());
  if (lifter == 0) return say_prompt(PROMPT_ALREADY_UNLOADED);
  if (lifter >= 1 && lifter <= MAX_SCHEDULE_PALLETS) unschedule_pallet(int16_t(lifter - 1));
  request_pool_operation(2);
}

// Row 0 stands here for every row that is not a pallet row. On a pallet row, columns 1 and 2 put
// away the lifter's pallet, whichever pallet the cursor is on. Otherwise column 1 opens the shelf
// offsets table, while column 3 opens the status menu from either kind of row.
void pool_function_1(int16_t row) {
  switch (schedule_cursor_column) {
    case 1:
      if (get_pool_activity() != 0) return say_message(MESSAGE_PLEASE_WAIT);
      if (row > 0) return put_away_lifter_pallet();
      if (access_pool_positions_mode(2) != 3) return say_message(MESSAGE_NOT_AVAILABLE);
      if (access_pool_positions_mode(-1) != 1) access_pool_positions_mode(-1);
      schedule_menu_state = 2;
      schedule_menu_cursor = 0;
      schedule_redraw_request = 1;
      return;
    case 2:
      if (!all_axes_zeroed()) return say_message(MESSAGE_NO_ZERO);
      if (get_pool_activity() != 0) return say_message(MESSAGE_PLEASE_WAIT);
      if (row > 0) return put_away_lifter_pallet();
      return say_message(MESSAGE_NOT_AVAILABLE);
    case 3:
      schedule_menu_state = 1;
      schedule_menu_cursor = 0;
      return;
    default: return say_message(MESSAGE_NOT_AVAILABLE);
  }
}

// Brings the pallet of the cursor row to the load station by leaving jobs for the loader. If
// another pallet stands at the station, a job to clear it goes first, and the pallet asked for
// takes the pending slot.
void fetch_pallet(int16_t row) {
  if (pallet_pool_present() <= 0) return;
  if (!all_axes_zeroed()) return say_message(MESSAGE_NO_ZERO);
  // Up to two jobs may be left below, so both slots have to be empty at the start.
  if (get_pool_activity() != 0 || access_pool_next_shelf(-2) != -1 || access_pool_pending_shelf(-2) != -1)
    return say_message(MESSAGE_PLEASE_WAIT);
  if (get_pallet_at_location(lifter_location()) != 0) return say_prompt(PROMPT_PRESS_F1);
  if (pallet_change_incomplete)
    return pallet_changer_axis_busy() ? say_message(MESSAGE_PLEASE_WAIT) : say_prompt(PROMPT_PRESS_RECOVER);
  if (row < 1 || row > pallet_count) return say_prompt(PROMPT_INVALID_PALLET);
  if (read_input(INPUT_TOOL_UNCLAMP_REMOTE)) return show_lock_station_prompt();
  const int32_t pallet = row;
  const int32_t station = get_pallet_at_location(0);
  if (station == pallet) return say_prompt(PROMPT_ALREADY_UNLOADED);
  if (station != 0) {
    const int32_t empty = find_pallet_location(0, 1, frame_location(), 99);
    if (empty < 0) return say_prompt(PROMPT_NO_EMPTY_SHELF);
    if (empty == frame_location() && pallet_changer_axis_busy()) return say_message(MESSAGE_WAIT_OR_RESET);
    // With a pallet at the station and the wanted one at location 4, next becomes 0 and pending 4.
    // With the station empty, next becomes 4 directly.
    access_pool_next_shelf(0);
  }
  if (find_pallet_location(pallet, 0, machine_location(), 99) < 0) {
    say_prompt(PROMPT_ABSENT_PALLET);
    // Withdraws the job for the station set just above, or it would stay in the slot without a
    // pallet to follow.
    access_pool_next_shelf(-1);
    return;
  }
  if (find_pallet_location(pallet, machine_location(), machine_location(), 99) == machine_location()) {
    if (is_machine_busy() || cycle_running) return say_message(MESSAGE_PLEASE_WAIT);
    // The pallet change is run as if a block had given it with P0, so the P word's count and value
    // are set before the call. The job given afterwards names the frame, not the machine where the
    // pallet stood.
    block_word_counts[letter_slot('P')] = 1;
    block_word_values[letter_slot('P')] = 0;
    change_pallet_mcode(50);
    access_pool_priority_lock(1);
    give_pool_job(frame_location());
    return;
  }
  unschedule_pallet(int16_t(pallet - 1));
  // The checks above leave only locations 1 to the frame, so this search finds the pallet and the
  // job is not -1.
  give_pool_job(find_pallet_location(pallet, 1, frame_location(), 99));
}

void handle_pool_key(int16_t key) {
  if (schedule_cursor_row < 0) return;
  const int16_t pallets = schedule_pallets();
  const int16_t row = schedule_cursor_row, column = schedule_cursor_column;
  const int16_t pallet = int16_t(row - 1);
  const bool pallet_row = row >= 1 && row <= pallets;
  switch (key) {
    case KLEFT: schedule_cursor_column = column <= 1 ? int16_t(5) : int16_t(column - 1); break;
    case KRIGHT: schedule_cursor_column = column >= 5 ? int16_t(1) : int16_t(column + 1); break;
    case KUP:
    case KDOWN: move_schedule_row(key, pallets); break;
    case KHOME:
      schedule_cursor_row = 1;
      schedule_cursor_column = 2;
      break;
    case KEND: toggle_pool_lifter(); break;
    case KDELETE:
      if (busy()) return say_message(MESSAGE_WAIT_OR_RESET);
      if (!pallet_row) return;
      if (column == 1) return say_message(MESSAGE_NOT_AVAILABLE);
      if (column == 2 || column == 3) {
        if (pallet_location(pallet) < 0) return say_prompt(PROMPT_ABSENT_PALLET);
        unschedule_pallet(pallet);
      } else if (column == 4) {
        pallet_usage[pallet] = 0;
      } else if (column == 5) {
        pallet_program[pallet] = 0;
      }
      break;
    case KZORIG:
      if (busy()) return say_message(MESSAGE_WAIT_OR_RESET);
      if (row != 0) return;
      if (column == 1) return say_message(MESSAGE_NOT_AVAILABLE);
      clear_schedule_column(column == 2 || column == 3 ? 0 : column == 4 ? 1 : 2);
      break;
    case KWRITE:
      if (busy()) return say_message(MESSAGE_WAIT_OR_RESET);
      if (!pallet_row || input_line_length <= 0) return;
      if (column == 2) write_pallet_order(pallet);
      else if (column == 5) write_pallet_program(pallet);
      break;
    case KALTER:
      // Stricter than the keys above: a shelf must not be reassigned while the pool may be moving
      // pallets between locations.
      if (get_pool_activity() != 0 || busy()) return say_message(MESSAGE_WAIT_OR_RESET);
      if (pallet_row) alter_pallet_shelf(pallet);
      break;
    case KFUN1: pool_function_1(pallet_row ? row : int16_t(0)); break;
    case KFUN2:
      toggle_station_pallet_schedule();
      command_load_station_pallet(1);
      break;
    case KFUN3: command_load_station_pallet(0); break;
    case KFUN4: fetch_pallet(row); break;
    default: break;
  }
}

}  // namespace

void handle_pool_schedule_key(int16_t key) { handle_pool_key(key); }

// The caller must have set menu_state and debug_mode in the record already, because they decide
// which parts are filled. Pallets beyond the schedule's count get location -1.
void fill_pool_snapshot(schedule_snapshot_rec* s) {
  for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS; ++i)
    s->location[i] = i < schedule_pallets() ? pallet_location(i) : -1;
  s->lifter_pallet = get_pallet_at_location(lifter_location());
  s->station_pallet = get_pallet_at_location(0);
  for (int16_t k = 0; k < pallet_location_limit; ++k) s->at_location[k] = pallet_at_location[k];
  s->positions_mode = access_pool_positions_mode(2);
  if (s->menu_state == 2) {
    s->shelf_row = shelf_table_row;
    s->shelf_slot = shelf_table_slot;
    s->shelf_rows = shelf_table_rows;
    s->shelf_axis = shelf_table_axis;
    for (int16_t k = 0; k < 4; ++k) s->shelf_axes[k] = shelf_table_axes[k];
    s->pool_axes[0] = pool_slide_axis();
    s->pool_axes[1] = pool_rotation_axis();
    s->pool_axes[2] = int16_t(par<PAR_POOL_VERTICAL_AXIS>());
  }
  s->pool_activity = get_pool_activity();
  s->axes_moving = pool_axes_moving();
  if (s->debug_mode == DEBUG_DISPLAY_MODE_ON) {
    int32_t* v = s->debug_values;
    v[0] = s->pool_activity;
    v[1] = access_pool_next_shelf(-2) + 1;
    v[2] = s->lifter_pallet;
    v[3] = access_pool_pending_shelf(-2) + 1;
    v[4] = pallet_exchange_lock;
    v[5] = lifter_up;
    v[6] = access_pool_priority_lock(-2);
    v[7] = debug_state_1;
    v[8] = debug_state_2;
  }
}

void draw_pool_schedule_page(window_rec* win, int16_t redraw) {
  const int32_t now = tick_count.load();
  // Each snapshot sets the next one 5 ticks ahead. After one at tick 100 the due tick is 105, so a
  // call at 126 or later finds that the page was left for a while and redraws it in full.
  if (redraw || now - schedule_next_snapshot_tick > 20 || schedule_no_pool != schedule_prev_no_pool)
    schedule_full_redraw = -1;
  if (schedule_full_redraw || now > schedule_next_snapshot_tick) {
    // The table's axes and rows have to be worked out first, since the snapshot copies them.
    if (schedule_menu_state == 2) prepare_shelf_table();
    schedule_next_snapshot_tick = now + 5;
    schedule_changed = take_schedule_snapshot(1) ? 1 : 0;
  }
  if (schedule_pending_key) {
    const int16_t key = schedule_pending_key;
    // The key is taken off before it is handled, so it acts once. Its effect on the tables reaches
    // the snapshot on a later pass.
    schedule_pending_key = 0;
    if (schedule_menu_state == 1) handle_status_menu_key(key, 1);
    else if (schedule_menu_state == 2) handle_shelf_table_key(key);
    else handle_pool_key(key);
  }
  set_window_highlight(win, debug_display_mode == DEBUG_DISPLAY_MODE_ON ? int16_t(112) : int16_t(0), 255);
  if (schedule_full_redraw) {
    draw_window(win, -1);
    pool_wait_shown = 0;
  }
  draw_pool_table(win);
  schedule_previous_snapshot = schedule_snapshot;
  schedule_full_redraw = 0;
  schedule_changed = 0;
  schedule_prev_no_pool = schedule_no_pool;
}

void reset_schedule_pool_page_words() {
  pool_wait_shown = 0;
}
