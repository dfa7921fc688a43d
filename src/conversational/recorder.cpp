// The recorder's dialogue: F4 on a recordable template opens the destination
// menu; the operator chooses (or creates) the program, moves the editor's
// cursor in it to the insertion point and presses WRITE; the template writes
// its lines into O90000 in the pass between, and the recorder copies them
// after the cursor block and deletes O90000. Common to both configurations;
// CNC thread inside the conversational page's pass.
#include "conversational/recorder.h"

#include <cstring>

#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "diagnostics/online_monitor.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/display_keys.h"
#include "executive/key_codes.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_tracking.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t recorder_state;
int16_t recorder_owns_keys;
int16_t recorder_menu_item;
int16_t recorder_list_cursor = 1;
int16_t recorder_list_top = 1;
window_rec recorder_menu_window;
window_rec recorder_list_window;
window_rec recorder_insert_window;

namespace {

constexpr int16_t list_rows = 11;
constexpr int16_t COLOUR_CHOSEN = 7, COLOUR_OTHER = 0, COLOUR_LIST_HELP = 192;

int16_t output_delay;  // -1 in the pass the template writes O90000
editor_view_rec view_at_entry;   // A: when the insertion point was first shown
editor_view_rec view_at_cursor;  // B: at the latest cursor position
int32_t insert_entry_position;   // edit_position at the first entry of state 3
int32_t insert_entry_start;      // start of the destination program then
int16_t insert_redraw;
int16_t insert_first_use;

void say(int16_t message) { show_message(get_message_text(message), -1); }

bool program_exists(int32_t index) {
  return index >= 0 && index < program_count && program_numbers[index] >= 0 && program_offsets[index] >= 0;
}

// "O" and five digits: the number + 100000 with "%6ld", its first character replaced.
void program_name(char* out, size_t size, int32_t number) {
  format_string_n(out, size, "%6ld", number + 100000);
  out[0] = 'O';
}

void select_by_name(int32_t number) {
  program_name(input_line, input_line_size, number);
  input_line_length = int16_t(std::strlen(input_line));
  select_program_command(0);
}

// The insertion point starts at the top of the chosen program.
void enter_insertion_point() {
  recompute_program_pointers();
  if (current_program >= 0) {
    edit_position = program_offsets[current_program];
    cursor_line = 0;
    cursor_word = 0;
    cursor_char = 0;
  }
  recorder_state = RECORDER_INSERT_POINT;
}

void draw_menu() {
  static const char* const items[3] = {"1.) Select / Create Program", "2.) Output to current program", "3.) Cancel"};
  window_rec* w = &recorder_menu_window;
  for (int16_t i = 0; i < 3; ++i) {
    set_window_colour(w, i == recorder_menu_item ? COLOUR_CHOSEN : COLOUR_OTHER);
    draw_window_text(w, 48, int16_t(16 * (i + 1)), items[i], 32);
  }
}

void run_destination_menu(int16_t first, int16_t key) {
  if (first) recorder_menu_item = 0;
  bool act = false;
  switch (key) {
    case KUP: recorder_menu_item = int16_t((recorder_menu_item + 2) % 3); break;
    case KDOWN: recorder_menu_item = int16_t((recorder_menu_item + 1) % 3); break;
    case '1':
    case '2':
    case '3':
      recorder_menu_item = int16_t(key - '1');
      clear_input_line();
      act = true;
      break;
    case KWRITE: act = true; break;
    default: break;
  }
  if (act) {
    switch (recorder_menu_item) {
      case 0: recorder_state = RECORDER_PROGRAM_LIST; break;
      case 1:
        // The MDI program (number -1) has no name to select: it stays current.
        if (current_program >= 0 && program_numbers[current_program] >= 0)
          select_by_name(program_numbers[current_program]);
        enter_insertion_point();
        break;
      default:
        recorder_state = RECORDER_IDLE;
        run_recorder(0, 0);
        return;
    }
  }
  draw_menu();
}

void draw_list_help() {
  window_rec* w = &recorder_list_window;
  set_window_colour(w, COLOUR_OTHER);
  draw_window_line(w, 0, 175, 339, 175);
  draw_window_line(w, 0, 176, 339, 176);
  set_window_colour(w, COLOUR_LIST_HELP);
  static const char* const lines[5] = {"Choose a program by using the cursor", "keys and press WRITE to select.", "or",
                                       "Enter a 'O' followed by a new program", "number and press WRITE to create."};
  for (int16_t i = 0; i < 5; ++i) draw_window_field_text(w, 8, int16_t(182 + 14 * i), lines[i], 41, 4);
}

void draw_program_list() {
  window_rec* w = &recorder_list_window;
  int16_t r = recorder_list_cursor;
  int16_t& top = recorder_list_top;
  int16_t highlight = r;
  if (r - top < list_rows) {
    if (r < top)
      top = r;
    else if (!program_exists(r))
      highlight = int16_t(r - 1);
  } else if (!program_exists(r)) {
    highlight = int16_t(r - 1);
  } else if (r - top == list_rows) {
    top = int16_t(top + 1);
  } else {
    top = int16_t(r - 10);
  }
  // the list area, above the help lines
  for (int16_t i = 1; i <= list_rows; ++i) draw_window_text(w, 8, int16_t(14 * i), "", 40);
  clear_area(w->client_x0, w->client_y0, w->client_x1, int16_t(w->client_y1 - 74));
  for (int16_t i = 1; i <= list_rows; ++i) {
    const int16_t j = int16_t(top + i - 1);
    if (!program_exists(j)) continue;
    char row[64] = {};
    row[0] = j == current_program ? '*' : ' ';
    program_name(row + 1, sizeof row - 1, program_numbers[j]);
    set_window_colour(w, j == highlight ? COLOUR_CHOSEN : COLOUR_OTHER);
    draw_window_text(w, 8, int16_t(14 * i), row, 7);
    char comment[64] = {};
    get_program_comment(comment, program_offsets[j]);
    set_window_colour(w, COLOUR_OTHER);
    draw_window_text(w, 72, int16_t(14 * i), comment, 34);
  }
}

void run_program_list(int16_t first, int16_t key) {
  if (first) {
    recorder_list_cursor = 1;
    draw_program_list();
  }
  draw_list_help();
  switch (key) {
    case KUP:
      if (recorder_list_cursor > 1) --recorder_list_cursor;
      draw_program_list();
      break;
    case KDOWN:
      if (program_exists(recorder_list_cursor + 1)) ++recorder_list_cursor;
      draw_program_list();
      break;
    case KWRITE:
      if (input_line_length > 0) {
        if (select_program_command(1) != 0) return;  // refused with its message: the list stays
        recorder_list_cursor = current_program;
        recompute_program_pointers();
        rebuild_program_display();
      } else {
        if (!program_exists(recorder_list_cursor)) return;
        current_program = recorder_list_cursor;
        select_by_name(program_numbers[current_program]);
      }
      enter_insertion_point();
      break;
    default: break;
  }
}

// The editor's layout words while the insertion point is shown in its window.
struct editor_layout {
  int16_t first_row, column, width, last_row;
};
editor_layout switch_layout_to_window() {
  const editor_layout kept{first_text_row, text_column, program_line_width, last_text_row};
  const window_rec& w = recorder_insert_window;
  first_text_row = int16_t(w.client_y0 / 14 + 1);
  text_column = int16_t(w.client_x0 / 8 + 2);
  program_line_width = 40;
  last_text_row = 22;
  return kept;
}
void restore_layout(const editor_layout& kept) {
  first_text_row = kept.first_row;
  text_column = kept.column;
  program_line_width = kept.width;
  last_text_row = kept.last_row;
}

void run_insert_point(int16_t first, int16_t key) {
  const editor_layout kept = switch_layout_to_window();
  const bool restoring = recorder_state == RECORDER_RESTORE;
  bool update = false;
  if (first) {
    insert_redraw = -1;
    insert_first_use = -1;
    save_editor_view(&view_at_entry);
    insert_entry_position = edit_position;
    insert_entry_start = current_program >= 0 ? program_offsets[current_program] : 0;
    update = true;
  }
  if (!restoring) {
    if (is_line_move_key(key)) update = true;
    switch (key) {
      case KWRITE:
        recorder_state = RECORDER_OUTPUT;
        clear_area(recorder_insert_window.client_x0, recorder_insert_window.client_y0,
                   recorder_insert_window.client_x1, int16_t(recorder_insert_window.y1 - 4));
        key = 0;
        break;
      case KCANCEL:
      case KFUN4:
        recorder_state = RECORDER_RESTORE;
        key = 0;
        break;
      default: break;
    }
    if (update) {
      if (!first) restore_editor_view(&view_at_cursor);
      int16_t changed = 0;
      handle_program_cursor_key(first ? int16_t(0) : key, 0, &changed);
      if (first) draw_edit_lines(0);
      save_editor_view(&view_at_cursor);
      insert_first_use = 0;
    }
  } else {
    edit_position = insert_entry_position;
    int16_t changed = 0;
    handle_program_cursor_key(0, 0, &changed);
    recorder_state = RECORDER_IDLE;
  }
  restore_layout(kept);
}

void hide_all_windows() {
  bool any = false;
  for (window_rec* w : {&recorder_menu_window, &recorder_list_window, &recorder_insert_window}) {
    if (w->shown) {
      draw_window(w, 0);
      any = true;
    }
  }
  recorder_owns_keys = 0;
  if (any) screen_restart_flag = -2;
}

}  // namespace

void create_recorder_windows() {
  const int16_t frame = debug_display_mode == DEBUG_DISPLAY_MODE_ON ? 112 : 0;
  create_window(&recorder_menu_window, "KWZ RECORDER                  F4 - CANCEL", 3, 7, 152, 178, 343, 96);
  create_window(&recorder_list_window, "Select / Create Program       F4 - CANCEL", 3, 7, 152, 28, 343, 278);
  create_window(&recorder_insert_window, "Program", 3, 7, 152, 28, 343, 278);
  for (window_rec* w : {&recorder_menu_window, &recorder_list_window, &recorder_insert_window})
    set_window_highlight(w, frame, 255);
}

void save_editor_view(editor_view_rec* view) {
  // The view's program is the one shown: the current program (in
  // conversational jog it need not be the one stored last).
  const int32_t index = current_program >= 0 && current_program < program_count ? current_program : tail_program;
  const int32_t start = index >= 0 ? program_offsets[index] : 0;
  view->tail = index;
  view->cursor_line = cursor_line;
  view->cursor_word = cursor_word;
  view->cursor_char = cursor_char;
  view->shown_lines = screen_line_count;
  view->selected = current_program;
  view->edit_offset = edit_position - start;
  view->marks_begin = block_selection.begin - start;
  view->marks_end = block_selection.end - start;
  view->number = index >= 0 ? program_numbers[index] : 0;
}

void restore_editor_view(const editor_view_rec* view) {
  // The program is found again by its number: inserting or deleting O90000
  // can move the directory entries.
  int32_t index = find_program(view->number);
  if (index < 0) index = view->tail;
  if (index < 0 || index >= program_count || program_offsets[index] < 0) return;
  const int32_t start = program_offsets[index];
  current_program = int16_t(index);
  edit_position = start + view->edit_offset;
  cursor_line = int16_t(view->cursor_line);
  cursor_word = int16_t(view->cursor_word);
  cursor_char = int16_t(view->cursor_char);
  if (view->marks_begin < view->marks_end) {
    block_selection.begin = start + view->marks_begin;
    block_selection.end = start + view->marks_end;
  } else {
    clear_block_selection();
  }
  // The line tables hold absolute offsets: decoded again from the restored top.
  rebuild_program_display();
}

void insert_recorded_blocks() {
  // 1. the operator's own marks are not overwritten
  if (block_selection.begin < block_selection.end) return;
  // 2.
  if (memory_locked()) return say(MESSAGE_MEMORY_LOCKED);
  if (current_program >= 0 && program_numbers[current_program] == RECORDER_PROGRAM_NUMBER)
    return say(MESSAGE_PROGRAM_IN_USE);
  const int32_t start = find_program_offset(RECORDER_PROGRAM_NUMBER);
  if (start < 0) return say(MESSAGE_NOT_FOUND);
  // 3. everything after the header block up to the end marker
  const int32_t length = get_program_length(start);
  if (length < 2) return say(MESSAGE_NOT_FOUND);
  block_selection.begin = step_block(start, 1);
  block_selection.end = start + length - 2;
  const int16_t copied = copy_block_selection();
  recompute_program_pointers();  // the directory's check word after the copy
  directory_checked = 0;
  check_program_directory();
  if (copied != 0) {
    // The copy was refused with its message ("MEMORY FULL", "CAN NOT
    // COPY"): O90000 keeps the recorded lines for another try.
    clear_block_selection();
    return;
  }
  // 4.
  delete_recorder_program();
  clear_block_selection();
}

void delete_recorder_program() {
  const int32_t offset = find_program_offset(RECORDER_PROGRAM_NUMBER);
  if (offset >= 0) delete_program_text(offset);
  remove_program_entry(RECORDER_PROGRAM_NUMBER);
  recompute_program_pointers();
  directory_checked = 0;
  check_program_directory();
}

int16_t run_prompt_owed = 2;

void owe_run_prompt() { run_prompt_owed = 2; }

int16_t run_recorder(int16_t active, int16_t key) {
  // 1.-2.
  if (active && is_recordable_screen_active() == -1 && all_axes_zeroed()) {
    // The same test as the template hand-off's: a program of its own running
    // or stopped in a block (cycle_running alone stays set after M30).
    const bool program_running = is_program_cycle_active() && cycle_running;
    if (key == KFUN4 && !program_running) {
      if (recorder_state == RECORDER_IDLE) {
        recorder_state = RECORDER_MENU;
        create_recorder_windows();
      } else {
        recorder_state = RECORDER_IDLE;
      }
      key = 0;
    } else if (recorder_state == RECORDER_IDLE) {
      // At rest the prompt stands as drawn: it is drawn in the pass of a key
      // (or a full redraw) and the pass after it, which comes after whatever
      // that key drew over it.
      if (key) owe_run_prompt();
      if (run_prompt_owed > 0) {
        show_run_prompt();
        --run_prompt_owed;
      }
    } else {
      owe_run_prompt();
    }
  } else {
    owe_run_prompt();
    if (recorder_state != RECORDER_RESTORE) recorder_state = RECORDER_IDLE;
  }
  // 3.
  switch (recorder_state) {
    case RECORDER_IDLE: hide_all_windows(); break;
    case RECORDER_MENU:
      if (!recorder_menu_window.shown) {
        draw_window(&recorder_menu_window, -1);
        run_destination_menu(-1, key);
        recorder_owns_keys = -1;
      } else {
        run_destination_menu(0, key);
      }
      break;
    case RECORDER_PROGRAM_LIST:
      if (!recorder_list_window.shown) {
        draw_window(&recorder_menu_window, 0);
        draw_window(&recorder_list_window, -1);
        run_program_list(-1, key);
      } else {
        run_program_list(0, key);
      }
      break;
    case RECORDER_INSERT_POINT:
      if (!recorder_insert_window.shown) {
        draw_window(&recorder_menu_window, 0);
        draw_window(&recorder_list_window, 0);
        draw_window(&recorder_insert_window, -1);
        run_insert_point(-1, key);
      } else {
        run_insert_point(0, key);
      }
      break;
    case RECORDER_OUTPUT:
      if (recorder_insert_window.shown) draw_window(&recorder_insert_window, 0);
      recorder_owns_keys = 0;
      if (output_delay == 0) {
        output_delay = -1;  // the template writes O90000 in this pass
      } else {
        // The editor writes only into the program stored last: the
        // destination goes behind O90000 again before the copy.
        if (current_program >= 0 && current_program < program_count && tail_program != current_program)
          move_program_to_end(current_program);
        recompute_program_pointers();
        restore_editor_view(&view_at_cursor);
        insert_recorded_blocks();
        output_delay = 0;
        recorder_state = RECORDER_RESTORE;
      }
      break;
    case RECORDER_RESTORE:
      run_insert_point(0, 0);
      restore_editor_view(&view_at_entry);
      recompute_program_pointers();
      rebuild_program_display();
      screen_restart_flag = -2;
      break;
    default: recorder_state = RECORDER_IDLE; break;
  }
  return recorder_owns_keys;
}

void abandon_recorder_output() {
  if (recorder_state != RECORDER_OUTPUT) return;
  output_delay = 0;
  recorder_state = RECORDER_RESTORE;
}

void reset_recorder_words() {
  recorder_state = RECORDER_IDLE;
  run_prompt_owed = 2;
  recorder_owns_keys = 0;
  recorder_menu_item = 0;
  recorder_list_cursor = 1;
  recorder_list_top = 1;
  recorder_menu_window = window_rec{};
  recorder_list_window = window_rec{};
  recorder_insert_window = window_rec{};
  output_delay = 0;
  view_at_entry = editor_view_rec{};
  view_at_cursor = editor_view_rec{};
  insert_entry_position = 0;
  insert_entry_start = 0;
  insert_redraw = 0;
  insert_first_use = 0;
}
