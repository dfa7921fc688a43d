// The EDIT menu's block commands (CNC thread): SELECT TEXT marks whole blocks
// of the edited program with the cursor keys or the jog handle; MOVE, COPY
// and DELETE SELECTED TEXT act on the marks (without marks on the cursor
// word, as ALTER, INSERT and DELETE do); CUT, COPY and PASTE exchange blocks
// with the clipboard program, an ordinary program of program memory whose
// number is parameter 226 EDITOR CLIPBOARD. The block operations themselves
// are the editor's (editor_commands.h); this area chooses among them and
// guards the program header. Owns no battery-backed data of its own: the
// clipboard program lives in program memory like any program.
#include "program/block_select.h"

#include <cstring>
#include <utility>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "interpreter/machine_queries.h"
#include "program/block_store.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/input_checks.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

constexpr uint8_t modify_item_reverse_signs = 3;  // the MODIFY menu's REVERSE + & - SIGNS
constexpr int32_t clipboard_header_size = 20;
constexpr int32_t program_end_size = 2;
// The clipboard's header block after its 'O' item: the comment, a blank of
// padding to an even length and the end of block.
constexpr char clipboard_comment[] = "(CLIPBOARD) ;";
static_assert(sizeof clipboard_comment - 1 == 13 && 6 + 13 + 1 == clipboard_header_size);

void say(int16_t message) { show_message(get_message_text(message), 0); }

bool selection_exists() { return block_selection.begin < block_selection.end; }

int32_t tail_start() {
  if (tail_program < 0 || tail_program >= program_count) return 0;
  return program_offsets[tail_program];
}

int32_t tail_number() { return program_numbers[tail_program]; }

int32_t clipboard_number() { return par<226>(); }  // EDITOR CLIPBOARD

// The block under the cursor.
int32_t cursor_block_start() {
  return (cursor_line >= 0 && cursor_line < screen_line_count) ? screen_line_offsets[cursor_line] : edit_position;
}

// The marks begin at the program start with its 'O' header.
bool marks_begin_with_header() {
  return block_selection.begin == tail_start() && program_memory[block_selection.begin + 2] == 'O';
}

// MOVE and DELETE work only on marks of the edited program: marks kept for
// another program that still exists (or any marks while a named program is
// edited) refuse the command.
bool marks_of_another_program() {
  const int32_t number = block_selection.number;
  const int16_t marked = find_program_by_number(number, 0);
  if (marked == tail_program || number == no_selection_mark) return false;
  if (marked >= 0 || tail_program != 0) {
    say(MESSAGE_NOT_AVAILABLE);
    return true;
  }
  return false;
}

void check_directory_once() {
  directory_checked = 0;
  check_program_directory();
}

// The current program found again by its number after the directory changed.
void restore_current_program(int32_t number) {
  const int16_t index = find_program(number);
  current_program = index >= 0 ? index : int16_t(tail_program);
}

}  // namespace

// --- the block-selection display ---

bool block_select_display_active() { return current_display == DISPLAY_QUICK_CODE; }

void refresh_editor_after_select() {
  if (!block_select_display_active()) return;
  // The QUICK CODE cursor mark goes; a template block being filled in ends
  // as at the end of its fill-in, with the lines drawn from the current block.
  if (help_topic == HELP_TOPIC_QUICK_CODE_BLOCK) redraw_view_at_current_block();
  else remove_edit_cursor();
}

// --- SELECT TEXT ---

void select_text_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  block_selection_rec& s = block_selection;
  s.begin = cursor_block_start();
  s.end = s.begin + program_memory[s.begin + 1];
  if (s.number != tail_number()) {
    s.number = tail_number();
    s.end_rel = no_selection_mark;
  }
  s.begin_rel = s.begin - tail_start();
  help_topic = HELP_TOPIC_LIST;
  show_edit_prompt(1, get_input_prompt_text(INPUT_PROMPT_SCROLL_LIST));
  clear_input_line();
  set_edit_prompt_handler(on_select_text_key);
  edit_prompt_idle_calls = -1;  // also without keys, to follow the jog handle
}

int16_t on_select_text_key() {
  int16_t key = get_pending_edit_key();
  if (key == 0) key = poll_handle_as_keys(KUP, KDOWN);
  block_selection_rec& s = block_selection;
  switch (key) {
    case 0:
      return 0;
    case KDOWN:
      cursor_block_down();
      return PROMPT_RESULT_MOVED;
    case KHOME:
    case KEND:
    case KPUP:
    case KPDOWN:
      if (editor_flags & EDITOR_HELP_SHOWN) return 0;  // the help window scrolls
      [[fallthrough]];
    case KUP:
      cursor_block_up();
      return PROMPT_RESULT_MOVED;
    case KWRITE:
    case KFUN2: {
      // The block under the cursor is marked at either end of the range.
      s.end = cursor_block_start();
      if (s.begin > s.end) {
        std::swap(s.begin, s.end);
        s.begin_rel = s.begin - tail_start();
      }
      s.end += program_memory[s.end + 1];
      if (s.number != tail_number()) {
        s.number = tail_number();
        s.begin_rel = no_selection_mark;
      }
      s.end_rel = s.end - tail_start();
      request_edit_redraw(1);
      end_edit_prompt(0);
      editor_menus[MENU_MODIFY].remembered = modify_item_reverse_signs;
      return -1;
    }
    default:
      clear_block_selection();
      request_edit_redraw(1);
      end_edit_prompt(0);
      return key == KUNDO ? -1 : 0;
  }
}

// --- MOVE, COPY and DELETE SELECTED TEXT ---

void delete_selected_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  if (marks_of_another_program()) return;
  if (selection_exists()) delete_block_selection();
  else delete_word(cursor_line, cursor_word);
}

void move_selected_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  if (marks_of_another_program()) return;
  if (selection_exists()) move_block_selection();
  else if (rename_edited_program() == 0) alter_word(cursor_line, cursor_word);
}

void copy_selected_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  if (marks_begin_with_header()) {
    say(MESSAGE_GUARDED_CODE);
    return;
  }
  if (selection_exists()) copy_block_selection();
  else insert_input_line(cursor_line, cursor_word);
}

// --- the clipboard ---

int16_t write_clipboard_program() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return 0;
  }
  if (!selection_exists()) return 0;
  const int32_t number = clipboard_number();
  if (number == tail_number()) {
    say(MESSAGE_PROGRAM_IN_USE);
    return 0;
  }
  // Sound form: room for everything written (header, marked bytes and the
  // program end), checked before anything changes.
  const int32_t n = block_selection.end - block_selection.begin;
  if (memory_used_end + n + clipboard_header_size + program_end_size > program_memory_size) {
    say(MESSAGE_MEMORY_FULL);
    return 0;
  }

  // The editor's place, kept relative to the edited program; the current
  // program kept by number, because the directory indices move below.
  const int32_t top_rel = edit_position - tail_start();
  const int16_t kept_line = cursor_line;
  const int32_t kept_current = program_numbers[current_program];
  current_program = int16_t(tail_program);

  // The old clipboard program goes first.
  const int16_t old = find_program_by_number(number, 0);
  if (old >= 0) {
    delete_program_text(program_offsets[old]);
    remove_program_entry(number);
    recompute_program_pointers();  // also rebuilds the marks from their relative offsets
    check_directory_once();
    if (block_selection.end - block_selection.begin != n) {
      // Marks that could not be found again are not copied from a stale place.
      restore_current_program(kept_current);
      return 0;
    }
  }

  if (insert_directory_entry(number, memory_used_end, true) < 0) {
    post_alarm(ALARM_TOO_MANY_PROGS);
    return 0;
  }
  // The empty clipboard program: header block and program end.
  uint8_t* at = program_memory + memory_used_end;
  at[0] = '@';
  at[1] = uint8_t(clipboard_header_size);
  at[2] = 'O';
  at[3] = uint8_t(number & 0xFF);
  at[4] = uint8_t((number >> 8) & 0xFF);
  at[5] = uint8_t((number >> 16) & 0xFF);
  std::memcpy(at + 6, clipboard_comment, sizeof clipboard_comment - 1);
  at[19] = uint8_t(clipboard_header_size);
  at[20] = 0;
  at[21] = 0;
  memory_used_end += clipboard_header_size + program_end_size;
  check_directory_once();
  say(MESSAGE_PLEASE_WAIT);

  // The marked blocks behind the header, then the program end again.
  memory_used_end -= program_end_size;
  copy_program_words(block_selection.begin, memory_used_end, n);
  memory_used_end += n;
  program_memory[memory_used_end] = 0;
  program_memory[memory_used_end + 1] = 0;
  memory_used_end += program_end_size;

  edit_position = tail_start() + top_rel;
  screen_line_offsets[0] = edit_position;
  cursor_line = kept_line;
  restore_current_program(kept_current);
  check_directory_once();
  say(MESSAGE_EMPTY);
  return -1;
}

void cut_to_clipboard_command() {
  if (block_selection.begin == tail_start()) {
    say(MESSAGE_GUARDED_CODE);
    return;
  }
  if (write_clipboard_program()) delete_selected_command();
}

void copy_to_clipboard_command() {
  if (marks_begin_with_header()) {
    say(MESSAGE_GUARDED_CODE);
    return;
  }
  write_clipboard_program();
}

void paste_clipboard_command() {
  if (selection_exists()) return;  // the marks are cleared first
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  const int32_t number = clipboard_number();
  if (current_program >= 0 && current_program < program_count && number == program_numbers[current_program]) {
    say(MESSAGE_PROGRAM_IN_USE);
    return;
  }
  const int16_t clipboard = find_program_by_number(number, 0);
  if (clipboard < 0) {
    say(MESSAGE_NOT_FOUND);
    return;
  }
  // Every block after the clipboard's header, without its program end.
  const int32_t start = program_offsets[clipboard];
  const int32_t first = step_block(start, 1);
  if (first == start) return;  // a header alone: nothing to paste
  block_selection.begin = first;
  block_selection.end = first + get_program_length(first) - program_end_size;
  if (copy_block_selection() < 0) clear_block_selection();  // no marks left inside the clipboard
  check_directory_once();
  request_edit_redraw(1);
}

// --- UNDO ---

void undo_command() {
  if (selection_exists()) clear_block_selection();  // only the marks go
  else if (memory_locked()) say(MESSAGE_MEMORY_LOCKED);
  else undo_last_change();
  request_edit_redraw(1);
}
