// The edit pages (CNC thread): entering EDIT, the display of each mode, the
// two program panes with their draw and key functions, the keys common to
// both, the pane contexts and the cursor memory. A pane's key function only
// stores the key; the pane's draw, in the same pass, hands it to the prompt
// handler, the common keys and the editor.
#include "program/edit_pages.h"

#include <cstring>

#include "executive/check_words.h"
#include "executive/display_update.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/execution.h"
#include "program/block_select.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "program/program_list.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "program/second_edit.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {
constexpr edit_pane_rec empty_pane = {-1, 0, 0, 0, 0, 0, 0, 0, -1};
}  // namespace

edit_pane_rec left_pane = empty_pane;
edit_pane_rec right_pane = empty_pane;
int16_t edit_focus = LEFT_PANE;
int16_t edit_page_id = PAGE_EDIT_LEFT;
int16_t edit_entry_mode;
int16_t pane_redraw_mask;
int16_t edit_redraw_countdown;
int16_t left_pending_key;
int16_t right_pending_key;
int16_t edit_page_entered;
int16_t edit_simulation_flag;
pane_cursor_memory_rec pane_cursor_memory[2];

namespace {

constexpr int16_t pane_window_style = WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT;
constexpr int16_t pane_window_colour = 243;
constexpr int16_t cursor_memory_cells = 39;  // half a text row of the wide screen

// The undo ring holds absolute offsets, and an edit in one pane moves the
// other pane's program: the ring serves one pane at a time.
int16_t undo_ring_pane = LEFT_PANE;

edit_pane_rec& pane_rec(int16_t pane) { return pane == RIGHT_PANE ? right_pane : left_pane; }
int16_t other_pane() { return edit_focus == RIGHT_PANE ? LEFT_PANE : RIGHT_PANE; }

bool valid_index(int32_t index) { return index >= 0 && index < program_count; }

int32_t program_start(int32_t index) { return valid_index(index) ? program_offsets[index] : 0; }

bool stored_last(int32_t index) {
  for (int16_t i = 0; i < program_count; ++i)
    if (program_offsets[i] > program_offsets[index]) return false;
  return true;
}

bool marks_set(const edit_pane_rec& p) { return p.marks_begin < p.marks_end; }

// A pane's program number in the title: " - O01234".
void append_program_number(char* title, size_t size, int32_t number) {
  char digits[16];
  format_string(digits, " - %06d", number);
  digits[3] = 'O';
  std::strncat(title, digits, size - std::strlen(title) - 1);
}

// The pane window made once, its colours for this pass and its frame drawn.
void draw_pane_window(screen_window_rec* rec, const char* title, bool focused) {
  window_rec* w = &rec->window;
  if (!w->created)
    create_window(w, title, pane_window_style, pane_window_colour, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  set_window_title(w, title, 0);
  set_window_highlight(w, page_frame_colour(), focused ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
  draw_window(w, -1);
}

void set_text_colours(bool focused) {
  set_background(uint8_t(focused ? 255 : get_setting(SETTING_BACKGROUND_COLOR)));
  set_foreground(0);
}

// Both panes' lines are drawn by draw_edit_lines without moving the cursor.
void redraw_lines() {
  cursor_line = clamp_cursor_line(edit_position, cursor_line, int16_t(last_text_row - first_text_row));
  draw_edit_lines(0);
}

// Step 5 of a pane's draw while it has the focus: the prompt handler, the
// common keys, then the editor or the open menus. A key the menus consumed
// is cleared, so the help window does not scroll with it.
void run_focused_pane_keys(int16_t key, bool redraw, int16_t draw_flags) {
  if (undo_ring_pane != edit_focus) {
    clear_undo_ring();
    undo_ring_pane = edit_focus;
  }
  if (edit_prompt_handler) {
    const bool withheld = prompt_withholds_key(key);
    int16_t result = run_edit_prompt(key);
    // F1 and UNDO over the help window go on to the common keys, which
    // toggle or close the help window; any other key is used up.
    if (!withheld) key = 0;
    if (result == PROMPT_RESULT_MOVED) handle_edit_key(0, -1, draw_flags);
  }
  if (!is_menu_open() && key != 0) key = handle_edit_page_key(key);
  if (edit_prompt_handler) return;
  if (!is_menu_open()) {
    handle_edit_key(key, redraw ? -1 : 0, draw_flags);
    return;
  }
  int16_t& pending = edit_focus == RIGHT_PANE ? right_pending_key : left_pending_key;
  // F1 closes the open menus as it opened them.
  if (key == KFUN1) {
    handle_edit_page_key(key);
    pending = 0;
    return;
  }
  if (handle_menu_key(key)) pending = 0;
  // RESET closed the menus without consuming the key: the pane resets as without menus.
  else if (key == KRESET) handle_edit_page_key(key);
}

// The context of a pane whose program moved in the directory is found again by number.
void refind_pane_program(edit_pane_rec& p) {
  if (p.index < 0) return;
  if (valid_index(p.index) && program_numbers[p.index] == p.number) return;
  p.index = -1;
  for (int16_t i = 0; i < program_list_rows && i < program_count; ++i)
    if (program_numbers[i] == p.number) {
      p.index = i;
      break;
    }
}

void start_simulation() {
  switch_page(PAGE_GRAPHICS);
  change_display(DISPLAY_GRAPHICS);
  edit_simulation_flag = -1;
  if (get_setting(SETTING_PROGRAM_RESTART) == 0) {
    cursor_line = 0;
    edit_position = program_start(tail_program);
    screen_line_offsets[0] = edit_position;
  }
}

}  // namespace

// --- modes and displays ---

int16_t enter_edit_mode(int16_t flag) {
  if (current_display != DISPLAY_BGEDITOR) {
    const int16_t previous_display = current_display;
    if (flag && cycle_running && current_display != DISPLAY_GRAPHICS) {
      change_display(DISPLAY_BGEDITOR);
      edit_page_id = PAGE_EDIT_RIGHT;
    } else {
      if (operating_mode != MODE_EDIT || current_display != DISPLAY_EDIT) {
        set_operating_mode(MODE_EDIT, MODE_REASON_KEY);
        show_display_for_mode();
      }
      // Pressed on the edit display: the focus goes to the other pane.
      if (operating_mode == edit_entry_mode && previous_display == current_display) {
        edit_page_id = edit_page_id == PAGE_EDIT_LEFT ? PAGE_EDIT_RIGHT : PAGE_EDIT_LEFT;
        pane_redraw_mask = 3;
      }
    }
  }
  invalidate_program_view();
  edit_focus = edit_page_id == PAGE_EDIT_LEFT ? LEFT_PANE : RIGHT_PANE;
  switch_page(edit_page_id);
  edit_entry_mode = int16_t(operating_mode);
  return int16_t(operating_mode);
}

void show_display_for_mode() {
  if (!check_displays_on()) return;
  switch (operating_mode) {
    case MODE_EDIT: change_display(DISPLAY_EDIT); break;
    case MODE_JOG:
      change_display(DISPLAY_PROGRAM);
      switch_page(PAGE_PROGRAM);
      break;
    case MODE_CONV_JOG:
      if (current_display != DISPLAY_CONVERSATIONAL) {
        change_display(DISPLAY_CONVERSATIONAL);
      } else {
        // PROG again on the conversational display: back to MDI and its
        // program's page, so the next WRITE goes into the MDI program.
        set_operating_mode(MODE_MDI, MODE_REASON_KEY);
        change_display(DISPLAY_PROGRAM);
        switch_page(PAGE_PROGRAM);
      }
      break;
    case MODE_MDI: change_display(DISPLAY_PROGRAM); break;
    default:
      switch_page(PAGE_PROGRAM);
      show_main_display();
      break;
  }
}

int16_t show_main_display() {
  const int16_t previous = current_display;
  change_display(DISPLAY_PROGRAM);
  if (previous != DISPLAY_PROGRAM) invalidate_program_view();
  return previous;
}

void mark_edit_page_entered() { edit_page_entered = -1; }

void settle_edit_context_on_tail() {
  if (program_count < 1) return;
  int16_t last = 0;
  for (int16_t i = 1; i < program_count; ++i)
    if (program_offsets[i] > program_offsets[last]) last = i;
  if (tail_program == last && edit_position >= program_offsets[last]) return;
  tail_program = last;
  edit_position = program_offsets[last];
  screen_line_offsets[0] = edit_position;
  cursor_line = 0;
  cursor_word = 0;
  cursor_char = 0;
  search_position = -1;
  clear_block_selection();
  clear_undo_ring();
  screen_restart_flag = -1;
}

int16_t get_edit_simulation_flag(int16_t clear) {
  const int16_t flag = edit_simulation_flag;
  if (clear) edit_simulation_flag = 0;
  return flag;
}

// --- the left pane ---

namespace {

// "ACTIVE PROGRAM - O01234", and the simulation hint while the pane has the keys.
void format_active_pane_title(char (&title)[window_title_size], bool focused) {
  format_string(title, "%s - O%05d       ", active_program_title, valid_index(tail_program) ? program_numbers[tail_program] : 0);
  if (focused) {
    std::strcat(title, "(");
    std::strcat(title, simulate_hint);
    std::strcat(title, ")");
  }
}

}  // namespace

void draw_active_pane(screen_window_rec* rec) {
  const bool focused = edit_focus == LEFT_PANE;
  // 1. The edit display was left: a waiting prompt ends.
  if (edit_page_entered) {
    edit_page_entered = 0;
    end_edit_prompt_handler();
    clear_input_line();
    call_edit_cancel_handler();
    show_edit_prompt(0, nullptr);
  }
  // 2. The window.
  bool must_draw = rec->redraw || !rec->drawn || edit_redraw_countdown > 0;
  if (must_draw) {
    if (edit_redraw_countdown > 0) --edit_redraw_countdown;
    left_pane.index = tail_program;
    left_pane.number = valid_index(tail_program) ? program_numbers[tail_program] : -1;
    char title[window_title_size];
    format_active_pane_title(title, focused);
    if (edit_simulation_flag) {
      // Back from the simulation: the left pane takes the keys.
      edit_focus = LEFT_PANE;
      edit_page_id = PAGE_EDIT_LEFT;
      switch_page(PAGE_EDIT_LEFT);
      save_pane_context(LEFT_PANE);
      edit_simulation_flag = 0;
    }
    close_editor_menus();
    end_edit_prompt_handler();
    draw_pane_window(rec, title, edit_focus == LEFT_PANE);
    reset_edit_layout();
    open_editor_help(0);
    close_editor_help();
    if (edit_focus == LEFT_PANE) keep_edit_position_in_program();
  } else if (rec->window.created) {
    // The edited program changed under the pane (a duplicate, a receive of
    // the active program, a new selection): the title names it at once.
    char title[window_title_size];
    format_active_pane_title(title, focused);
    if (std::strcmp(title, rec->window.title) != 0) set_window_title(&rec->window, title, 1);
  }
  // 3-4. Colours; a requested redraw of the lines.
  set_text_colours(edit_focus == LEFT_PANE);
  if (pane_redraw_mask & 1) {
    must_draw = true;
    pane_redraw_mask &= ~1;
  }
  // 5. Keys.
  const int32_t used_before = memory_used_end;
  if (edit_focus == LEFT_PANE) run_focused_pane_keys(left_pending_key, must_draw, 0);
  else if (must_draw) redraw_lines();
  // The empty right pane lists the programs with the size of the selected
  // one: a change typed here shows there at once. While a prompt or a menu
  // of this pane holds the program list, the right pane is left as it is.
  if (memory_used_end != used_before && right_pane.index < 0 && !edit_prompt_handler && !is_menu_open())
    pane_redraw_mask |= 2;
  // 6. The help window follows the menus.
  if (is_menu_open() || must_draw || menu_bar_redraw) {
    handle_editor_help_key(left_pending_key, must_draw ? -1 : 0);
    menu_bar_redraw = 0;
  }
  left_pending_key = 0;
}

// --- the right pane ---

void draw_inactive_pane(screen_window_rec* rec) {
  const bool focused = edit_focus == RIGHT_PANE;
  select_line_tables(right_pane_tables);
  if (focused && right_pending_key == KRESET) {
    // RESET in the right pane: the left pane keeps the marks made here.
    int32_t start = program_start(left_pane.index);
    left_pane.marks_begin = block_selection.begin - start;
    left_pane.marks_end = block_selection.end - start;
  } else {
    save_pane_context(LEFT_PANE);
  }
  restore_pane_context(RIGHT_PANE);
  if (rec->redraw) open_editor_help(0);

  bool must_draw = rec->redraw || !rec->drawn || edit_redraw_countdown > 0;
  if (must_draw) {
    if (edit_redraw_countdown > 0) --edit_redraw_countdown;
    set_wide_program_layout();
    reset_edit_layout();
    if (right_pane.index >= 0 && !(valid_index(right_pane.index) && program_numbers[right_pane.index] == right_pane.number)) {
      refind_pane_program(right_pane);
      restore_pane_context(RIGHT_PANE);
    }
    char title[window_title_size];
    std::strcpy(title, second_edit_flag ? background_editor_title : inactive_program_title);
    if (focused && !second_edit_flag && right_pane.index >= 0) {
      open_program_in_pane(int16_t(tail_program));
      keep_edit_position_in_program();
    }
    if (right_pane.index >= 0) append_program_number(title, sizeof title, right_pane.number);
    draw_pane_window(rec, title, focused);
  }
  set_text_colours(focused);
  if (pane_redraw_mask & 2) {
    must_draw = true;
    pane_redraw_mask &= ~2;
  }

  set_inactive_pane_drawing();
  if (focused && edit_prompt_handler) {
    const bool withheld = prompt_withholds_key(right_pending_key);
    int16_t result = run_edit_prompt(right_pending_key);
    if (!withheld) right_pending_key = 0;
    if (result == PROMPT_RESULT_MOVED) handle_edit_key(0, -1, 1);
  }
  if (right_pane.index >= 0) {
    if (focused) run_focused_pane_keys(right_pending_key, must_draw, 1);
    else if (must_draw) redraw_lines();
    save_pane_context(RIGHT_PANE);
  } else if (must_draw && !(edit_prompt_handler && focused)) {
    // The empty pane shows the program list; without the focus it does not
    // take the keys, and a prompt the other pane waits on is put back.
    edit_prompt_fn before = edit_prompt_handler;
    select_from_list_command();
    if (!focused) {
      end_edit_prompt_handler();
      close_program_list(0);
      set_edit_prompt_handler(before);
    }
  }
  clear_inactive_pane_drawing();
  if (is_menu_open() || must_draw || menu_bar_redraw) handle_editor_help_key(right_pending_key, must_draw ? -1 : 0);

  select_line_tables(left_pane_tables);
  restore_pane_context(LEFT_PANE);
  right_pending_key = 0;
}

// --- pane keys ---

int16_t active_pane_key(int16_t key) {
  left_pending_key = key;
  if (key == KEDIT) {
    edit_redraw_countdown = 2;
    enter_edit_mode(0);
    return 0;
  }
  if (key == KSTART) {
    start_simulation();
    return page_key_handler ? page_key_handler(key) : key;
  }
  return key;
}

int16_t inactive_pane_key(int16_t key) {
  if (key == KEDIT) {
    edit_redraw_countdown = 2;
    enter_edit_mode(0);
    return 0;
  }
  if (key == KSTART && !cycle_running && current_display != DISPLAY_BGEDITOR) {
    show_message(use_main_editor_text, 0);
    return 0;
  }
  right_pending_key = key;
  return key;
}

int16_t get_pending_edit_key() { return edit_focus == RIGHT_PANE ? right_pending_key : left_pending_key; }

int16_t handle_edit_page_key(int16_t key) {
  switch (key) {
    case KRESET:
      call_edit_cancel_handler();
      close_editor_menus();
      refresh_editor_after_select();
      close_program_list(-1);
      end_edit_prompt(0);
      if (edit_focus == RIGHT_PANE) {
        edit_position = program_start(tail_program);
        screen_line_offsets[0] = edit_position;
        cursor_line = cursor_word = cursor_char = 0;
      }
      clear_block_selection();
      pane_redraw_mask = edit_focus;
      return key;
    case KUNDO:
      if (edit_prompt_handler && (editor_flags & EDITOR_HELP_SHOWN)) {
        close_editor_help();
        return 0;
      }
      return key;
    case KLOAD:
      if (select_program_for_pane()) {
        open_program_in_pane(int16_t(tail_program));
        request_edit_redraw(0);
      } else {
        make_menu_item_current(MENU_PROGRAM, PROGRAM_ITEM_SELECT_FROM_LIST);
        close_editor_menus();
        refresh_editor_after_select();
        select_from_list_command();
      }
      return 0;
    case KERASE:
      if (cycle_running) {
        show_message(get_message_text(MESSAGE_NOT_AVAILABLE_RUNNING), 0);
      } else {
        make_menu_item_current(MENU_PROGRAM, PROGRAM_ITEM_DELETE_FROM_LIST);
        close_editor_menus();
        refresh_editor_after_select();
        delete_from_list_command();
      }
      return 0;
    case KCANCEL:
      if (input_line_length == 0 && block_selection.begin < block_selection.end) {
        clear_block_selection();
        request_edit_redraw(1);
        return 0;
      }
      return key;
    case KFUN1:
      if (cycle_running) {
        show_message(not_available_running_text, 0);
      } else {
        feed_by_handle = 0;
        spindle_by_handle = 0;
        if (is_menu_open()) close_editor_menus();
        else if (edit_prompt_handler) (editor_flags & EDITOR_HELP_SHOWN) ? close_editor_help() : open_editor_help(0);
        else open_menu_bar();
      }
      return 0;
    case KFUN2:
      // SELECT TEXT of the EDIT menu; the list closes first.
      make_menu_item_current(MENU_EDIT, EDIT_ITEM_SELECT_TEXT);
      close_editor_menus();
      refresh_editor_after_select();
      close_program_list(-1);
      select_text_command();
      return 0;
    case KFUN4:
      swap_edit_panes();
      return 0;
    default:
      return key;
  }
}

void request_edit_redraw(int16_t kind) {
  switch (kind) {
    case 0: edit_redraw_countdown = 2; break;
    case 1: pane_redraw_mask = edit_focus; break;
    case 2: pane_redraw_mask = int16_t(~edit_focus & 3); break;
    default: pane_redraw_mask = 3; break;
  }
}

// --- pane contexts ---

void save_pane_context(int16_t pane) {
  edit_pane_rec& p = pane_rec(pane);
  p.index = tail_program;
  p.number = valid_index(tail_program) ? program_numbers[tail_program] : -1;
  p.cursor_line = cursor_line;
  p.cursor_word = cursor_word;
  p.cursor_char = cursor_char;
  p.shown_blocks = screen_line_count;
  const int32_t start = program_start(tail_program);
  p.top_offset = edit_position - start;
  if (block_selection.begin < block_selection.end && block_selection.number == p.number) {
    p.marks_begin = block_selection.begin - start;
    p.marks_end = block_selection.end - start;
  } else {
    p.marks_begin = 0;
    p.marks_end = 0;
  }
}

void restore_pane_context(int16_t pane) {
  const edit_pane_rec& p = pane_rec(pane);
  // Sound form: an empty pane leaves the cursor state as it is.
  if (!valid_index(p.index)) return;
  const int32_t start = program_offsets[p.index];
  tail_program = p.index;
  cursor_line = p.cursor_line;
  cursor_word = p.cursor_word;
  cursor_char = p.cursor_char;
  edit_position = start + p.top_offset;
  screen_line_offsets[0] = edit_position;
  if (marks_set(p)) {
    block_selection.begin = start + p.marks_begin;
    block_selection.end = start + p.marks_end;
    block_selection.number = p.number;
    block_selection.begin_rel = p.marks_begin;
    block_selection.end_rel = p.marks_end;
  } else {
    clear_block_selection();
  }
  screen_line_count = p.shown_blocks;
}

void open_program_in_pane(int16_t index) {
  edit_pane_rec& p = pane_rec(edit_focus);
  if (edit_focus == RIGHT_PANE) {
    if (cycle_running) {
      // A copy that a typed name has just opened is the pane's program
      // already; opening it again would only change its message.
      if (second_edit_flag != 0 && valid_index(index) && index == tail_program &&
          program_numbers[index] >= second_edit_number_offset)
        p.index = index;
      else if (open_second_edit_copy(index))
        p.index = tail_program;
    } else if (valid_index(index)) {
      move_program_to_end(index);
      tail_program = index;
      directory_check_word = int16_t(~program_directory_crc());
    }
  } else if (valid_index(index) && index == tail_program && stored_last(index)) {
    // Already selected and in place (a typed program just selected or created).
    current_program = index;
  } else {
    if (valid_index(index) && input_line_length == 0) selected_program = index;
    select_program_command(1);
  }
  if (p.index != tail_program || !valid_index(p.index) || p.number != program_numbers[tail_program]) {
    // Another program: its start, and both panes drawn again for the titles.
    p = empty_pane;
    p.index = tail_program;
    p.number = valid_index(tail_program) ? program_numbers[tail_program] : -1;
    request_edit_redraw(0);
  }
  restore_pane_context(edit_focus);
}

int16_t select_program_for_pane() {
  if (input_line_length == 0 || input_line[0] != 'O') return 0;
  // Indexes move when a program is created: the panes and the active
  // program are found again by number.
  const int32_t old_current_number = valid_index(current_program) ? program_numbers[current_program] : -1;
  edit_pane_rec& other = pane_rec(other_pane());
  if (current_display == DISPLAY_BGEDITOR) {
    if (open_second_edit_copy(-1) == 0) return 0;
    // Mended: the copy just opened is the pane's program, so tail_program
    // stays on it and the running program stays current. Taking the current
    // program here opened a copy of the running program instead (or nothing).
    if (other.index >= 0) other.index = find_program(other.number);
    return -1;
  }
  if (select_program_command(-1) != 0) return 0;
  if (other.index >= 0) other.index = find_program(other.number);
  tail_program = current_program;
  if (edit_focus == RIGHT_PANE) {
    if (left_pane.index >= 0) current_program = int16_t(left_pane.index);
  } else {
    int16_t old = find_program(old_current_number);
    if (old >= 0) current_program = old;
  }
  return -1;
}

void swap_edit_panes() {
  save_pane_context(edit_focus);
  if (right_pane.index < 0) {
    right_pane = left_pane;
  } else {
    const edit_pane_rec left = left_pane;
    left_pane = right_pane;
    right_pane = left;
  }
  edit_redraw_countdown = 2;
  if (input_line_length > 0) clear_input_line();
  // The active program is the left pane's; selecting it moves it to the end.
  restore_pane_context(LEFT_PANE);
  save_pane_context(edit_focus == LEFT_PANE ? LEFT_PANE : RIGHT_PANE);
  selected_program = int16_t(tail_program);
  select_program_command(0);
  refind_pane_program(left_pane);
  refind_pane_program(right_pane);
  restore_pane_context(edit_focus);
}

bool other_pane_has_selection() {
  const edit_pane_rec& p = operating_mode == MODE_JOG ? right_pane : pane_rec(other_pane());
  return p.index >= 0 && marks_set(p);
}

void get_other_pane_selection(int32_t* begin, int32_t* end) {
  const edit_pane_rec& p = pane_rec(other_pane());
  const int32_t start = program_start(p.index);
  *begin = start + p.marks_begin;
  *end = start + p.marks_end;
}

void keep_edit_position_in_program() {
  if (!valid_index(tail_program)) return;
  const int32_t start = program_offsets[tail_program];
  const int32_t length = get_program_length(start);
  if (length < 2) return;
  const int32_t last = start + length - 1;
  int32_t at = edit_position;
  if (at > last) at = last;
  if (at < start) at = start;
  // Back to a consistent block start (a '@' byte alone may be a value byte).
  if (!is_block_frame_valid(at)) {
    at = find_block_start_back(at, start);
    if (at < 0) at = start;
  }
  if (at != edit_position) {
    edit_position = at;
    screen_line_offsets[0] = at;
  }
}

void reset_edit_layout() {
  set_wide_program_layout();
  edit_prompt_idle_calls = 0;
  clear_after_pass_hook();
  clear_edit_cancel_handler();
  close_program_list(0);
}

// --- cursor memory ---

void save_pane_cursor_memory() {
  if (current_display != DISPLAY_EDIT || !valid_index(tail_program)) return;
  pane_cursor_memory_rec& m = pane_cursor_memory[text_column == 1 ? 0 : 1];
  m.number = program_numbers[tail_program];
  m.top_offset = edit_position - program_offsets[tail_program];
  m.cursor_line = cursor_line;
  m.cursor_word = cursor_word;
  m.cursor_char = cursor_char;
}

namespace {
void clear_cursor_memory(int16_t record, int16_t blank, int16_t column) {
  pane_cursor_memory[record].number = cursor_memory_free;
  if (!blank) return;
  for (int16_t row = first_text_row; row < last_text_row; ++row) {
    goto_text_cell(column, row);
    for (int16_t i = 0; i < cursor_memory_cells; ++i) put_char(' ');
  }
}
}  // namespace

void clear_left_cursor_memory(int16_t blank) { clear_cursor_memory(0, blank, 0); }
void clear_right_cursor_memory(int16_t blank) { clear_cursor_memory(1, blank, 40); }

void reset_edit_page_words() {
  left_pane = empty_pane;
  right_pane = empty_pane;
  edit_focus = LEFT_PANE;
  edit_page_id = PAGE_EDIT_LEFT;
  edit_entry_mode = 0;
  pane_redraw_mask = 0;
  edit_redraw_countdown = 0;
  left_pending_key = 0;
  right_pending_key = 0;
  edit_page_entered = 0;
  edit_simulation_flag = 0;
  undo_ring_pane = LEFT_PANE;
  for (auto& m : pane_cursor_memory) m = {cursor_memory_free, 0, 0, 0, 0};
}
