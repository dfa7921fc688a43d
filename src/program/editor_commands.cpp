// The program editor's commands (CNC thread): the key dispatcher of the edit
// window, the marks, INSERT, ALTER, DELETE and UNDO on words and marked
// blocks, and the entry points that keep the editor in line with program
// memory after others changed it. Every change records itself in the undo
// ring before it touches memory; every refusal shows its message and leaves
// memory as it was.
#include "program/editor_commands.h"

#include <cstring>

#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/devices/keypad_link.h"
#include "interpreter/machine_queries.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "program/block_store.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_search.h"
#include "program/input_checks.h"
#include "program/program_memory.h"
#include "program/second_edit.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Two equal offsets mean no selection, since a range counts as marked while begin lies below end.
// The absolute offsets are what the commands work on. The number and the relative pair let
// recompute_program_pointers find the range again after programs have moved.
block_selection_rec block_selection = {0, 0, no_selection_mark, no_selection_mark, no_selection_mark};
int16_t edit_key_debug_last_key;

namespace {

// The fixed -1 lets a command refuse and report in one statement, `return say(...)`. Progress
// texts such as MESSAGE_DELETE go through here too, and there the result is ignored.
int16_t say(int16_t message) {
  show_message(get_message_text(message), 0);
  return -1;
}

// Falls back to 0, the start of memory, when tail_program is outside the directory or its offset
// is negative, so callers can use the result as an index without testing it.
int32_t tail_start() {
  if (tail_program < 0 || tail_program >= program_count) return 0;
  int32_t start = program_offsets[tail_program];
  return start < 0 ? 0 : start;
}

bool selection_exists() { return block_selection.begin < block_selection.end; }

// The marked blocks begin with the program's header block.
bool selection_holds_header(int32_t begin) {
  // A block is framed as '@', length, items, ';', length, where the length counts the whole frame.
  // Its first item therefore sits at offset 2, and an 'O' there marks a header.
  return program_memory[begin] == '@' && program_memory[begin + 2] == 'O';
}

// Gives the offset just past the cursor block, which is where copied or moved blocks go. When the
// cursor line is not among the shown lines, the block at edit_position stands in for it.
int32_t cursor_block_end() {
  int32_t block = (cursor_line >= 0 && cursor_line < screen_line_count) ? screen_line_offsets[cursor_line] : edit_position;
  return block + program_memory[block + 1];
}

// The header word of the edited program is guarded in EDIT and in the
// background editor's copies.
bool header_guarded(int32_t item, int32_t block, int16_t line, int16_t word) {
  return block == tail_start() && line == 0 && word == 0 && program_memory[item] == 'O' &&
         (program_view_kind == 0 || second_edit_flag != 0);
}

// Must run after any change to begin or end that is meant to last. Without it, the next
// recompute_program_pointers would rebuild the absolute marks from the old relative ones.
void set_marks_relative() {
  int32_t start = tail_start();
  block_selection.number = program_numbers[tail_program];
  block_selection.begin_rel = block_selection.begin - start;
  block_selection.end_rel = block_selection.end - start;
}

// Lowers (negative delta) or raises the length bytes of the block holding pos
// by delta; the trailing byte moves with the gap that follows. The block start,
// or -1 after alarm 257.
int32_t adjust_block_holding(int32_t pos, int32_t delta) {
  // Call this before shifting memory: the trailing byte is written at its old place and the shift
  // carries it to the new one. With length 10 and delta 4, 14 goes to block + 1 and block + 9, and
  // opening 4 bytes at pos moves the second one to block + 13, the last byte of the longer block.
  int32_t block = find_block_start_back(pos, tail_start());
  if (block < 0) {
    post_alarm(ALARM_PROG_DATA_LOST);
    return -1;
  }
  uint8_t length = program_memory[block + 1];
  program_memory[block + 1] = uint8_t(length + delta);
  program_memory[block + length - 1] = uint8_t(length + delta);
  return block;
}

// F1 and F2: a mark at the cursor block.
void set_mark(bool begin_mark) {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  if (current_display == DISPLAY_QUICK_CODE) {
    say(MESSAGE_WRONG_MODE);
    return;
  }
  int32_t block = (cursor_line >= 0 && cursor_line < screen_line_count) ? screen_line_offsets[cursor_line] : edit_position;
  if (program_memory[block] != '@') return;
  block_selection_rec& s = block_selection;
  // The begin mark takes the start of the cursor block and the end mark the offset past it, so F1
  // and F2 on the same block select exactly that block.
  if (begin_mark) s.begin = block;
  else s.end = block + program_memory[block + 1];
  if (find_program_by_number(s.number, 0) != tail_program) {
    // Marks of another program are forgotten, absolute and relative alike,
    // so a selection never spans two programs.
    s.number = program_numbers[tail_program];
    // The mark not being set gets an extreme value, end 0 or begin program_memory_size, so that
    // begin cannot lie below end until the second key is pressed in this program.
    if (begin_mark) {
      s.end_rel = no_selection_mark;
      s.end = 0;
    } else {
      s.begin_rel = no_selection_mark;
      s.begin = program_memory_size;
    }
  }
  if (begin_mark) s.begin_rel = s.begin - tail_start();
  else s.end_rel = s.end - tail_start();
}

// Outside EDIT and the background editor, a change is allowed just while directory entry 0 is the
// edited program and the number kept with the marks finds no program.
bool may_alter_or_delete() {
  return operating_mode == MODE_EDIT || current_display == DISPLAY_BGEDITOR ||
         (tail_program == 0 && find_program_by_number(block_selection.number, 0) < 0);
}

// ALTER and DELETE refused, with the reason shown: memory locked, or a change
// the current mode does not allow.
bool alter_or_delete_refused() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return true;
  }
  if (!may_alter_or_delete()) {
    say(MESSAGE_NOT_AVAILABLE);
    return true;
  }
  return false;
}

// The order of the tests decides what INSERT means: the pane's own marks come first, then the
// other pane's marks if nothing is typed, then typing inside a word's text, and last a new item
// from the input line.
void insert_key(int16_t text_length, int16_t kind, int32_t item) {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  if (selection_exists()) {
    if (selection_holds_header(block_selection.begin)) say(MESSAGE_GUARDED_CODE);
    else copy_block_selection();
    return;
  }
  if (input_line_length == 0 && other_pane_has_selection()) {
    int32_t begin, end;
    get_other_pane_selection(&begin, &end);
    if (selection_holds_header(begin)) {
      say(MESSAGE_GUARDED_CODE);
      return;
    }
    // copy_block_selection takes its source from block_selection, so the other pane's absolute
    // range is lent to it for the call. This pane's begin and end come back afterwards, also when
    // the copy was refused.
    int32_t own_begin = block_selection.begin, own_end = block_selection.end;
    block_selection.begin = begin;
    block_selection.end = end;
    copy_block_selection();
    block_selection.begin = own_begin;
    block_selection.end = own_end;
    return;
  }
  // True strictly inside the text: with a text_length of 5, positions 1 to 3 edit characters,
  // while 0 and 4 fall through to inserting a whole item.
  if (cursor_char > 0 && cursor_char < text_length - 1) {
    edit_word_text(item, kind, text_length, WORD_TEXT_INSERT);
    return;
  }
  if (text_length <= 0 && check_input_codes(input_line, INPUT_CHECKS_INSERT) < 0) {
    say(MESSAGE_BAD_CODE);
    return;
  }
  insert_input_line(cursor_line, cursor_word);
}

// With blocks marked, ALTER moves them to the cursor. Otherwise it edits inside the word text, or
// offers the input to rename_edited_program first and replaces the word if that returns 0.
void alter_key(int16_t text_length, int16_t kind, int32_t item) {
  if (alter_or_delete_refused()) return;
  if (text_length <= 0 && input_line_length > 0 && check_input_codes(input_line, INPUT_CHECKS_ALTER) < 0) {
    say(MESSAGE_BAD_CODE);
    return;
  }
  if (selection_exists()) move_block_selection();
  else if (cursor_char > 0 && cursor_char < text_length - 1) edit_word_text(item, kind, text_length, WORD_TEXT_REPLACE);
  else if (rename_edited_program() == 0) alter_word(cursor_line, cursor_word);
}

void delete_key(int16_t text_length, int16_t kind, int32_t item) {
  if (alter_or_delete_refused()) return;
  if (selection_exists()) delete_block_selection();
  else if (cursor_char > 0 && cursor_char < text_length - 1) edit_word_text(item, kind, text_length, WORD_TEXT_DELETE);
  else delete_word(cursor_line, cursor_word);
}

// Every shown block must lie inside program memory and the cursor on a shown
// block; a key that finds otherwise posts alarm 257.
bool editor_state_consistent() {
  // With no lines shown, the one cursor line accepted is 0. An offset equal to the bound already
  // fails, because it would index one past the end.
  const int32_t bound = default_program_memory_size();
  for (int16_t k = 0; k < screen_line_count; ++k)
    if (screen_line_offsets[k] < 0 || screen_line_offsets[k] >= bound) return false;
  return cursor_line >= 0 && cursor_line < (screen_line_count > 0 ? screen_line_count : 1);
}

}  // namespace

// Either source can lock memory. The key switch locks when its bit is clear, and it is consulted
// only once keypad_switches_valid is set, so a switch word that has not been received does not
// lock the editor.
bool memory_locked() {
  if (get_setting(SETTING_PROG_MEMORY_LOCK) != 0) return true;
  return keypad_switches_valid != 0 && (keypad_switch_word.load(std::memory_order_relaxed) & KEYPAD_MEMORY_LOCK) == 0;
}

int16_t is_valid_directory_index(int32_t index) {
  // Entries 0..501 exist; 502 would read past both directory tables.
  return (index >= 0 && index < directory_entries) ? -1 : 0;
}

// begin goes to the top of memory and end to 0, rather than both to 0, so that setting a single
// mark afterwards still leaves begin above end and no selection appears.
void clear_block_selection() {
  block_selection.begin = program_memory_size;
  block_selection.end = 0;
  block_selection.number = no_selection_mark;
  block_selection.begin_rel = no_selection_mark;
  block_selection.end_rel = no_selection_mark;
}

void clear_message_line() { show_message(get_message_text(MESSAGE_EMPTY), 0); }

// Brings the editor back in line after the directory or memory changed: it finds the last program,
// moves the one the mode edits to the end, rebases the marks and puts the cursor on the first
// line. Editing at the end of memory means that a size change has no later program to push along.
void recompute_program_pointers() {
  // The program stored last; a full directory (501 entries) is searched too,
  // so the program edited is always the one at the end of memory.
  int32_t last = 1;
  // The program with the highest offset is the last one. If the count is outside its range the
  // table is not searched and entry 1 is taken.
  if (program_count >= 1 && program_count <= max_directory_count) {
    last = 0;
    for (int16_t i = 1; i < program_count; ++i)
      if (program_offsets[i] > program_offsets[last]) last = i;
  }
  tail_program = last;
  if (current_program < 0 || current_program > 500) current_program = 1;
  // MDI edits directory entry 0, while MEM, EDIT and LIST PROG edit current_program. In other
  // modes the program found last stays the edited one.
  if (operating_mode == MODE_MDI) {
    if (tail_program != 0) move_program_to_end(0);
  } else if (operating_mode == MODE_MEM || operating_mode == MODE_EDIT || operating_mode == MODE_LIST_PROG) {
    if (tail_program != current_program && current_program < program_count) move_program_to_end(current_program);
  }
  // Taken after the possible move, so that the check word matches the directory as it now stands.
  // It holds the complement of the CRC.
  directory_check_word = int16_t(~program_directory_crc());

  block_selection_rec& s = block_selection;
  // The marks are rebuilt from the program's present start: relative marks 120 and 180 in a
  // program now at 5000 become 5120 and 5180. If one mark is unset or the program is gone, the
  // selection is dropped.
  if (s.number != no_selection_mark && s.begin_rel != no_selection_mark && s.end_rel != no_selection_mark) {
    int32_t start = find_program_offset(s.number);
    if (start >= 0) {
      s.begin = start + s.begin_rel;
      s.end = start + s.end_rel;
    } else {
      clear_block_selection();
    }
  } else {
    clear_block_selection();
  }

  int32_t tail_start_now = program_offsets[tail_program];
  search_position = -1;
  edit_position = tail_start_now;
  screen_line_offsets[0] = tail_start_now;
  cursor_line = 0;
  cursor_word = 0;
  cursor_char = 0;
  // Undo records name places by absolute offset, which may point into other text once programs
  // have moved.
  clear_undo_ring();
  screen_restart_flag = -1;
  // With no cycle under way the run position is the program now selected, so
  // the program view names and shows it at once (a stopped run keeps its own).
  if (cycle_running == 0 && operating_mode != MODE_DNC && is_program_cycle_active() == 0)
    set_run_position(tail_program, tail_start_now);
}

// --- the dispatcher ---

int16_t handle_edit_key(int16_t key, int16_t redraw, int16_t draw_flags) {
  // The position is noted before any key acts, so that a move made by the handle or by a key
  // outside the switch is still noticed below and drawn.
  const int16_t old_line = cursor_line, old_char = cursor_char, old_word = cursor_word;
  const int32_t old_top = edit_position;
  int32_t item = -1;
  int16_t kind = 0;
  int16_t text_length = get_word_text_length(&item, &kind);
  // The handle is read only when no key is waiting. The key it returns then runs through the
  // switch like a pressed one.
  if (key == 0 && (operating_mode == MODE_EDIT || (operating_mode == MODE_MDI && current_display == DISPLAY_PROGRAM)))
    key = apply_handle_cursor_steps(0);

  bool listed = true;
  switch (key) {
    case KLEFT: cursor_word_left(); break;
    case KRIGHT: cursor_word_right(); break;
    case KUP:
      if (input_line_length == 0) cursor_block_up();
      else search_input_text(-1);
      break;
    case KDOWN:
      if (input_line_length == 0) cursor_block_down();
      else search_input_text(1);
      break;
    case KHOME:
      edit_position = tail_start();
      screen_line_offsets[0] = edit_position;
      search_position = -1;
      cursor_word = 0;
      cursor_line = 0;
      break;
    case KEND: cursor_to_program_end(); break;
    case KPUP: page_up(); break;
    case KPDOWN: page_down(); break;
    // Does nothing itself, but being listed it forces a redraw, as does KFUN4 outside MDI.
    case KRESET: break;
    case KINSERT:
    case KWRITE: insert_key(text_length, kind, item); break;
    case KALTER: alter_key(text_length, kind, item); break;
    case KDELETE: delete_key(text_length, kind, item); break;
    case KUNDO:
      // With blocks marked, the first UNDO just drops the marks, and a further press takes back a
      // change. Dropping marks is allowed with memory locked because it writes nothing to the
      // program.
      if (selection_exists()) clear_block_selection();
      else if (memory_locked()) say(MESSAGE_MEMORY_LOCKED);
      else undo_last_change();
      break;
    case KERASE:
      if (current_display == DISPLAY_PROGRAM && operating_mode == MODE_MDI) clear_mdi_program();
      break;
    case KFUN1: set_mark(true); break;
    case KFUN2: set_mark(false); break;
    case KFUN4:
      if (operating_mode == MODE_MDI) say(MESSAGE_WRONG_MODE);
      break;
    default: listed = false; break;
  }

  if (listed || cursor_line != old_line || cursor_char != old_char || cursor_word != old_word || edit_position != old_top)
    redraw = -1;
  if (redraw) {
    // A command may have shortened the program or moved the top line, so the cursor line is
    // brought back into the visible rows before they are drawn.
    cursor_line = clamp_cursor_line(edit_position, cursor_line, int16_t(last_text_row - first_text_row));
    draw_edit_lines(draw_flags);
    redraw = -1;
  }

  // Runs while bit 6 of the flags is set and bit 7 clear, and only when the key differs from the
  // last one checked, so a repeating key is not checked on every pass.
  if ((executing_source_flags & 0xC0) == 0x40 && key != edit_key_debug_last_key) {
    edit_key_debug_last_key = key;
    if (!editor_state_consistent()) {
      post_alarm(ALARM_PROG_DATA_LOST);
      return 0;
    }
  }
  return redraw;
}

// --- word changes ---

int16_t insert_input_line(int16_t line, int16_t word) {
  // The input line is copied because the tokenizer works on token_text_buffer. It returns the size
  // of the tokens in bytes, and that size, not the typed length, is measured against free memory.
  if (input_line_length == 0) return say(MESSAGE_NO_INPUT);
  clear_block_selection();
  std::memcpy(token_text_buffer, input_line, size_t(input_line_length));
  int16_t n = tokenize_block_text(input_line_length);
  if (n <= 0) return say(MESSAGE_BAD_CODE);
  if (n + memory_used_end >= program_memory_size) return say(MESSAGE_MEMORY_FULL);
  return insert_items_at_cursor(line, word, n, input_line[input_line_length - 1]);
}

int16_t delete_word(int16_t line, int16_t word) {
  uint8_t* data = program_memory;
  int32_t item, block;
  int16_t size = locate_cursor_item(line, word, &item, &block);
  // A zero byte where a block should start marks the end of the text, so finding it at the top
  // line means the program is empty.
  if (size < 1) return say(data[edit_position] == 0 ? MESSAGE_EMPTY_PROG : MESSAGE_SYSTEM_ERROR);
  if (!edit_write_inside(block, item + size)) return refuse_write_outside();
  say(MESSAGE_DELETE);
  clear_block_selection();
  screen_restart_flag = -1;
  if (data[item] == ';') {
    // The end of block: the block is joined with the next one.
    int32_t next = item + 2;
    if (data[next] != '@') return say(MESSAGE_END_OF_PROG);
    // Four bytes go: this block's ';' and trailing length, and the next block's '@' and length.
    // Blocks of 10 and 8 bytes become one of 14. The limit is tested on the plain sum, 18 here,
    // before the four are taken off.
    uint8_t first = data[block + 1], second = data[next + 1];
    if (first + second > block_length_limit) return say(MESSAGE_BLOCK_TOO_LONG);
    uint8_t joined = uint8_t(first + second - 4);
    record_undo(item, 4, -1);
    // The joined length goes into the first block's leading byte and the second block's trailing
    // byte, the two that survive the shift. The check after the shift confirms that '@' and ';'
    // frame the result.
    data[block + 1] = joined;
    data[next + second - 1] = joined;
    shift_memory_tail_fast(item, -4);
    if (data[block] != '@' || data[block + joined - 2] != ';' || !fix_block_lengths(block))
      return say(MESSAGE_SYSTEM_ERROR);
    clear_message_line();
    return 0;
  }
  if (header_guarded(item, block, line, word)) return say(MESSAGE_GUARDED_CODE);
  // Both length bytes are rewritten before the gap closes, while the old length still tells where
  // the trailing one is.
  uint8_t length = data[block + 1];
  record_undo(item, size, -1);
  data[block + 1] = uint8_t(length - size);
  data[block + length - 1] = uint8_t(length - size);
  shift_memory_tail_fast(item, -size);
  clear_message_line();
  return 0;
}

int16_t alter_word(int16_t line, int16_t word) {
  uint8_t* data = program_memory;
  block_line_buffer[0] = 0;
  if (input_line_length == 0) return say(MESSAGE_NO_INPUT);
  say(MESSAGE_ALTER);
  clear_block_selection();
  std::memcpy(token_text_buffer, input_line, size_t(input_line_length));
  bool header_word = edit_position == tail_start() && cursor_line == 0 && cursor_word == 0;
  // An 'O' followed by a digit reads as a program number, so it is refused anywhere but on the
  // first word of the first line.
  if ((input_line[0] == 'O' || input_line[0] == 'o') && input_line_length > 1 && input_line[1] >= '0' &&
      input_line[1] <= '9' && !header_word)
    return say(MESSAGE_BAD_CODE);
  int16_t n = tokenize_block_text(input_line_length);
  if (n <= 0) return say(MESSAGE_BAD_CODE);
  if (n + memory_used_end >= program_memory_size) return say(MESSAGE_MEMORY_FULL);
  // A local copy keeps the new tokens independent of the shared buffer while delete_word runs
  // below.
  uint8_t tokens[block_line_buffer_size];
  std::memcpy(tokens, block_line_buffer, size_t(n));

  int32_t item, block;
  int16_t size = locate_cursor_item(line, word, &item, &block);
  if (size > 0 && !edit_write_inside(block, item + size)) return refuse_write_outside();
  if (size > 0 && header_guarded(item, block, line, word)) return say(MESSAGE_GUARDED_CODE);
  // The end of the last block, followed by the zero that closes the text, cannot be replaced:
  // there is no next block to join.
  if (size > 0 && data[item] == ';' && data[item + 2] == 0) return say(MESSAGE_GUARDED_CODE);
  // A word of equal size is overwritten in place, with no shift and no change of length. An end of
  // block is excluded, since replacing it has to join two blocks.
  if (size == n && data[item] != ';') {
    record_undo(item, n, -2);
    std::memcpy(data + item, tokens, size_t(n));
    screen_restart_flag = -1;
    clear_input_line();
    fix_block_lengths(block);
    clear_message_line();
    return 0;
  }
  if (size <= 0) return say(MESSAGE_SYSTEM_ERROR);
  if (delete_word(line, word) < 0) return -1;
  // The room left is known only after the deletion, as removing an end of block makes the block
  // longer. On refusal, the record delete_word has just made is taken from the undo ring and its
  // bytes are put back.
  if (data[block + 1] + n >= block_length_limit) {
    // Put the deleted word back as it was.
    int32_t at;
    uint8_t saved[undo_save_limit];
    int16_t removed, inserted;
    if (take_undo(&at, saved, &removed, &inserted) == 0 && removed > 0) {
      adjust_block_holding(at, removed);
      shift_memory_tail_fast(at, removed);
      std::memcpy(data + at, saved, size_t(removed));
      fix_block_lengths(block);
    }
    return say(MESSAGE_BLOCK_TOO_LONG);
  }
  // With length 12 and 5 new bytes, 17 is written at block + 1 and block + 11, and the shift then
  // carries the second one to block + 16.
  uint8_t length = data[block + 1];
  data[block + 1] = uint8_t(length + n);
  data[block + length - 1] = uint8_t(length + n);
  record_undo(item, n, 0);
  shift_memory_tail_fast(item, n);
  std::memcpy(data + item, tokens, size_t(n));
  clear_input_line();
  if (data[block] != '@') return say(MESSAGE_SYSTEM_ERROR);
  fix_block_lengths(block);
  clear_message_line();
  return show_inserted_items(n, item + n);
}

int16_t undo_last_change() {
  uint8_t* data = program_memory;
  int32_t at;
  uint8_t saved[undo_save_limit];
  int16_t removed, inserted;
  if (take_undo(&at, saved, &removed, &inserted) < 0) return say(MESSAGE_CANT_UNDO);
  // The whole span about to be removed or overwritten must lie in the edited program. A negative
  // removed count stands for bytes overwritten in place, so -4 checks 4 bytes from at.
  if (!edit_write_inside(at, at + (inserted > 0 ? inserted : 0) + (removed < 0 ? -removed : 0))) {
    clear_undo_ring();  // its places belong to another program's edit
    return refuse_write_outside();
  }
  say(MESSAGE_UNDO);
  clear_block_selection();
  // Inserted bytes leave first and removed bytes return second, both at the same offset, so a
  // replacement is reversed in the opposite order to how it was made.
  if (inserted > 0) {
    int32_t block = adjust_block_holding(at, -inserted);
    if (block < 0) return -1;
    shift_memory_tail_fast(at, -inserted);
    fix_block_lengths(block);
  }
  if (removed > 0) {
    int32_t block = adjust_block_holding(at, removed);
    if (block < 0) return -1;
    shift_memory_tail_fast(at, removed);
    std::memcpy(data + at, saved, size_t(removed));
    fix_block_lengths(block);
  } else if (removed < 0) {
    // An overwrite of equal size is undone by copying the old bytes back; lengths and following
    // text stay where they are.
    std::memcpy(data + at, saved, size_t(-removed));
  }
  screen_restart_flag = -1;
  clear_message_line();
  return place_cursor_at(at);
}

// --- marked blocks ---

namespace {

// True when begin..end holds whole framed blocks, one after another. Marks
// are kept relative to their program and go stale when that program changes
// in the other pane; a copy, move or delete of a stale range would split
// blocks and break the program's chain of blocks.
bool selection_holds_whole_blocks(int32_t begin, int32_t end) {
  if (begin < 0 || end <= begin || end > memory_used_end) return false;
  const uint8_t* data = program_memory;
  int32_t at = begin;
  while (at < end) {
    const uint8_t length = data[at + 1];
    // The tests depend on their order: the range check comes before the reads at the block's far
    // end. Refusing lengths below 4, the size of an empty frame, also keeps a zero length from
    // looping forever.
    if (data[at] != '@' || length < 4 || at + length > end || data[at + length - 1] != length ||
        data[at + length - 2] != ';')
      return false;
    at += length;
  }
  // The chain must land exactly on end. Blocks of 10 and 8 bytes from 100 are accepted with end
  // 118, while end 115 fails at the second block.
  return at == end;
}

// Stale marks are dropped (their program changed under them) with the text.
int16_t drop_stale_marks(int16_t text) {
  clear_block_selection();
  screen_restart_flag = -1;
  return say(text);
}

}  // namespace

int16_t copy_block_selection() {
  block_selection_rec& s = block_selection;
  int32_t target = cursor_block_end();
  if (memory_locked()) return say(MESSAGE_MEMORY_LOCKED);
  // Only a target strictly inside the marks is refused; at either edge the copy lands beside the
  // original.
  if (s.begin < target && target < s.end) return say(MESSAGE_CAN_NOT_COPY);
  if (!selection_holds_whole_blocks(s.begin, s.end)) return drop_stale_marks(MESSAGE_CAN_NOT_COPY);
  // Just the target has to lie in the edited program. The source may be in another one, which is
  // how INSERT copies from the other pane.
  if (!edit_write_inside(target, target)) return refuse_write_outside();
  int32_t length = s.end - s.begin;
  if (memory_used_end + length > program_memory_size) return say(MESSAGE_MEMORY_FULL);
  say(MESSAGE_PLEASE_WAIT);
  // Opening the gap pushes a source at or after the target upwards. Copying 300..340 to 200 opens
  // 40 bytes, so the source is then read from 340; a source at 100 stays put.
  int32_t source = s.begin >= target ? s.begin + length : s.begin;
  if (shift_memory_tail(target, length, true) < 0) return -1;
  copy_program_words(source, target, length);
  // The marks move to the new copy, which is also how move_block_selection learns where it landed.
  s.begin = target;
  s.end = target + length;
  set_marks_relative();
  screen_restart_flag = -1;
  clear_message_line();
  return 0;
}

int16_t move_block_selection() {
  block_selection_rec& s = block_selection;
  int32_t target = cursor_block_end();
  // The blocks already stand there when the target is inside the marks or at either edge, so
  // nothing is changed and no message is shown.
  if (target >= s.begin && target <= s.end) return 0;
  if (s.begin == tail_start() && program_memory[s.begin + 2] == 'O') return say(MESSAGE_GUARDED_CODE);
  int32_t old_begin = s.begin, old_end = s.end, length = s.end - s.begin;
  // Unlike a plain copy, a move also removes the source, so the source must lie in the edited
  // program too. It is checked before anything is copied.
  if (!edit_write_inside(old_begin, old_end)) return refuse_write_outside();
  if (!selection_holds_whole_blocks(old_begin, old_end)) return drop_stale_marks(MESSAGE_CAN_NOT_COPY);
  if (copy_block_selection() < 0) return -1;
  // A copy placed before the original has pushed it up by length, from old_begin to old_end.
  // Moving 300..340 to 200 leaves the original at 340; moving it to 400 leaves it at 300.
  int32_t removed_at = target <= old_begin ? old_end : old_begin;
  if (shift_memory_tail(removed_at, -length, true) < 0) return -1;
  // Closing the gap pulls down a copy that lies after it: the copy at 400..440 ends at 360..400
  // once the original at 300 is gone. A copy in front of the original keeps its marks.
  if (s.begin >= removed_at + length) {
    s.begin -= length;
    s.end -= length;
    set_marks_relative();
  }
  return 0;
}

int16_t delete_block_selection() {
  block_selection_rec& s = block_selection;
  if (s.begin == tail_start()) return say(MESSAGE_GUARDED_CODE);
  if (!edit_write_inside(s.begin, s.end)) return refuse_write_outside();
  if (!selection_holds_whole_blocks(s.begin, s.end)) return drop_stale_marks(MESSAGE_SYSTEM_ERROR);
  say(MESSAGE_DELETE);
  int32_t length = s.end - s.begin;
  // A top line inside the marks goes to the block before them, found while memory is still
  // unshifted; one further down slides by length, so 400 becomes 360 when 300..340 goes. A top
  // line equal to begin stays, as the following block moves into its place.
  if (s.begin < edit_position) {
    if (edit_position < s.end) edit_position = step_block(s.begin, -1);
    else edit_position -= length;
    screen_line_offsets[0] = edit_position;
    search_position = -1;
  }
  if (shift_memory_tail(s.begin, -length, true) < 0) return -1;
  clear_block_selection();
  screen_restart_flag = -1;
  clear_message_line();
  return 0;
}

// Restores the values these words have at program start. Program memory and the undo ring are not
// touched.
void reset_editor_command_words() {
  block_selection = {0, 0, no_selection_mark, no_selection_mark, no_selection_mark};
  edit_key_debug_last_key = 0;
}
