// The DNC pane and the program display of the graphics page (CNC thread):
// the received blocks from the one before the block in execution, the key
// F3 that starts disk DNC, the refresh of the run position or the file view
// on the graphics page, its help window and the key poll of a graphics run.
#include <cstdio>

#include "config.h"

#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/display_update.h"
#include "executive/executive_services.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_view.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_control.h"
#include "interpreter/run_tracking.h"
#include "interpreter/subprogram_calls.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/program_memory.h"
#include "program/edit_cursor.h"
#include "program/editor_menus.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/disk_transfer.h"
#include "transfer/dnc.h"
#include "transfer/file_views.h"
#include "transfer/xmodem.h"

int16_t dnc_help_window_open;
int16_t graphics_zoom_step;

namespace {

constexpr int16_t pane_first_row = 3;
constexpr int16_t debug_text_label = 44;  // label "F1-DSPLYS"
constexpr int16_t waiting_label = 45;     // label "WAITING FOR DNC..."
constexpr int16_t help_texts_page[] = {4, 5};            // setup-page texts of help state 1
constexpr int16_t help_text_disk_dnc = 29;               // " F3 AFTER FILE NAME FOR DISK DNC"
constexpr int16_t help_texts_zoom[] = {8, 9, 10, 11};    // setup-page texts of help state 2
constexpr int16_t help_x = 2, help_y = 365, help_w = 340, help_h = 75;
constexpr int16_t zoom_window_col = 43, zoom_window_row = 3, zoom_window_cols = 36, zoom_window_rows = 20;

// What the pane showed last, so that the program view redraws it on news.
int32_t pane_write_pos;
int32_t pane_exec_pos;
int16_t pane_state;
int16_t pane_full;
// What the graphics page's program display showed last.
int16_t refresh_display;
int16_t refresh_mode;
window_rec help_window;

void blank_pane_row(int16_t row) {
  goto_text_cell(text_column, row);
  for (int16_t i = 0; i < program_line_width; ++i) put_char(' ');
}

}  // namespace

int16_t handle_dnc_start_key() {
  if (dnc_state == 0 || dnc_block_wait != 0) {
    start_disk_dnc();
    return -1;
  }
  return 0;
}

int16_t dnc_display_wants_redraw() {
  const bool full = (transfer_status_word.load() & dnc_ring_full_bit) != 0;
  return pane_write_pos != dnc_write_pos.load() || pane_exec_pos != dnc_exec_pos.load() || pane_state != dnc_state ||
                 pane_full != int16_t(full)
             ? int16_t(-1)
             : int16_t(0);
}

void draw_dnc_program(int16_t key) {
  const int32_t exec = dnc_exec_pos.load();
  const bool full = (transfer_status_word.load() & dnc_ring_full_bit) != 0;
  pane_write_pos = dnc_write_pos.load();
  pane_exec_pos = exec;
  pane_state = dnc_state;
  pane_full = int16_t(full);
  // 1. The ring's positions in the debug display.
  const bool debug = debug_display_mode == DEBUG_DISPLAY_MODE_ON;
  if (debug) {
    char text[96];
    format_string_n(text, sizeof text, "dnc=%ld,dnc2=%ld,dncfg=%d,%s", pane_write_pos, exec,
                    int16_t(dnc_state), get_label_text(debug_text_label));
    goto_text_cell(0, 0);
    put_text(text);
  }
  // 2.
  if (key == KFUN3) handle_dnc_start_key();
  // 3.
  int32_t block = previous_dnc_block(exec);
  edit_position = block;
  // 4. Nothing received yet.
  if (dnc_state == 0) {
    goto_text_cell(text_column, pane_first_row);
    print_text_field(get_label_text(waiting_label), program_line_width, text_column, pane_first_row, 0, 0);
    for (int16_t r = pane_first_row + 1; r < last_text_row; ++r) blank_pane_row(r);
    return;
  }
  // 5. The blocks, the one in execution highlighted, long texts over several rows.
  const bool mark = debug && !full && pending_stop_code == 0;
  int16_t row = pane_first_row;
  while (row < last_text_row) {
    const bool at_run = block == exec;
    const int32_t next = block_to_text(block, scratch_line, at_run && mark ? int16_t('>') : int16_t(0));
    if (next == block) break;  // the end mark: the rest is blank
    const int16_t length = screen_line_lengths[scratch_line];
    if (at_run) toggle_line_highlight(length);
    for (int16_t start = 0; row < last_text_row && (start == 0 || start < length); start += program_line_width) {
      goto_text_cell(text_column, row++);
      const int16_t end = int16_t(start + program_line_width < length ? start + program_line_width : length);
      print_line_buffer_part(start, end);
    }
    block = program_memory[next] == dnc_wrap_mark ? dnc_ring_start.load() : next;
  }
  for (; row < last_text_row; ++row) blank_pane_row(row);
}

int16_t refresh_program_display() {
  const bool changed = refresh_display != current_display || refresh_mode != operating_mode ||
                       screen_restart_flag != 0 || execution_state.load() == -99;
  refresh_display = current_display;
  refresh_mode = int16_t(operating_mode);
  const int16_t source = int16_t(run_source_flags & source_from_device_mask);
  // 1. A program from memory: the run position again.
  if (source == 0) {
    if (changed) {
      track_run_position(2);
      screen_restart_flag = 0;
    }
    return 0;
  }
  if (source != source_from_device) return 0;
  // 2. A device file: the current file view in the bottom right corner.
  const int16_t view = current_file_view;
  if (!changed && !cycle_running && file_view_is_current(view)) return 0;
  if (changed) track_run_position(2);
  const int16_t rows = get_screen_metric(4), columns = get_screen_metric(3);
  set_file_view_window(view, 40, int16_t(rows - 4), int16_t(columns / 2), 4, 0);
  if (file_view_is_current(view)) invalidate_file_view(view);
  update_file_view(view);
  if (changed && file_view_is_current(view)) screen_restart_flag = 0;
  return 0;
}

void show_dnc_help_window(int16_t show) {
  if (!help_window.created) create_window(&help_window, "", 0, 15, help_x, help_y, help_w, help_h);
  if (show == 0) {
    draw_window(&help_window, 0);
    dnc_help_window_open = 0;
    return;
  }
  draw_window(&help_window, 1);
  dnc_help_window_open = -1;
  int16_t y = 2;
  if (help_topic == HELP_TOPIC_GRAPHICS) {
    for (int16_t t : help_texts_page) {
      draw_window_text(&help_window, 4, y, get_setup_page_text(t), 42);
      y = int16_t(y + 16);
    }
    if (operating_mode == MODE_DNC) draw_window_text(&help_window, 4, y, get_setup_page_text(help_text_disk_dnc), 42);
  } else if (help_topic == HELP_TOPIC_ZOOM) {
    for (int16_t t : help_texts_zoom) {
      draw_window_text(&help_window, 4, y, get_setup_page_text(t), 42);
      y = int16_t(y + 16);
    }
  }
}

int16_t handle_dnc_key() {
  const int16_t key = peek_key_queue();
  if (key == 0) return 0;
  if ((key >= KPROG && key <= KRESET) || key == KESTOP || key == KSET || key == KPOFF) return -1;
  if (key == KHOLD) {
    pop_key_queue();
    hold_request.store(-1);
    feed_hold_flag = 1;
  } else if (key == KSTART) {
    if (hold_request.load() != 0) {
      hold_request.store(0);
      // A hold the run has entered ends as at the machine's CYCLE START.
      if (execution_state.load() == EXEC_FEED_HOLD) resume_from_feed_hold();
      feed_hold_flag = 0;
      clear_display_update_bit(3);
      // The lathe's graphics run has no hold-to-run poll of setting 103.
      if (is_mill && get_setting(SETTING_CYC_START_FH_SAME)) hold_to_run_armed = 1;
      pop_key_queue();
    } else if (current_key == 0) {
      show_message(get_message_text(MESSAGE_WAIT), 0);
    } else if (alarm_count > 0 || execution_state.load() == -99) {
      show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
    } else if (operating_mode == MODE_DNC && dnc_state == 0) {
      show_message(get_message_text(MESSAGE_NO_DNC_PROG_YET), 0);
    } else {
      current_key = pop_key_queue();
      show_message(get_message_text(MESSAGE_LAST_KEY_ERASED), 0);
    }
  } else if (key != KFUN3 && key != KFUN4) {
    if (current_key != 0 || hold_request.load() != 0) {
      current_key = pop_key_queue();
      if (hold_request.load() == 0) show_message(get_message_text(MESSAGE_LAST_KEY_ERASED), 0);
    } else {
      show_message(get_message_text(MESSAGE_WAIT), 0);
    }
  }
  // The status line shows "FEED HOLD" or "RUNNING" from feed_hold_flag and the motion.
  return 0;
}

void clear_graphics_help_rows() { clear_text_box(zoom_window_col, zoom_window_row, zoom_window_cols, zoom_window_rows); }

void step_graphics_zoom(char key) {
  if (key == char(-126)) --graphics_zoom_step;
  else if (key == '4' || key == '1') graphics_zoom_step = int16_t(key - '0');
  else ++graphics_zoom_step;
  clear_graphics_help_rows();
}

void reset_dnc_pane_words() {
  dnc_help_window_open = 0;
  graphics_zoom_step = 0;
  pane_write_pos = 0;
  pane_exec_pos = 0;
  pane_state = 0;
  pane_full = 0;
  refresh_display = 0;
  refresh_mode = 0;
  help_window = window_rec{};
}
