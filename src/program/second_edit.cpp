// The background editor's copies and their commit, the CLIPBOARD window and
// the framed titles (CNC thread). A copy is a whole program: its entry is
// numbered 200000 above its source and its header carries that number, so a
// directory rebuilt from the headers keeps copy and source apart. Every
// refusal is decided before the first byte is written.
#include "program/second_edit.h"

#include <cstring>

#include "executive/check_words.h"
#include "executive/input_line.h"
#include "executive/operating_modes.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "emulator/tick_count.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/dual_text.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

int16_t second_edit_flag;
char frame_title[frame_title_size];
char clipboard_row_texts[clipboard_rows][clipboard_row_size + 1];

// The editor's frames: the left-half frames 9 and 11 and the right-half
// frames of the QUICK CODE window and the pallet pages.
const frame_rect_rec frame_rect_table[frame_count] = {
    {300, 5, 619, 30},    // 0
    {5, 30, 594, 307},    // 1
    {310, 307, 594, 349}, // 2
    {595, 30, 619, 172},  // 3
    {2, 209, 160, 307},   // 4
    {300, 291, 594, 349}, // 5
    {0, 30, 319, 292},    // 6
    {319, 30, 639, 199},  // 7
    {319, 199, 639, 292}, // 8
    {2, 30, 319, 276},    // 9  left half
    {319, 30, 637, 276},  // 10
    {0, 30, 319, 199},    // 11 left half
    {0, 199, 319, 276},   // 12
    {4, 67, 631, 125},    // 13 pallet schedule table
};

namespace {

constexpr int16_t copy_style = WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT;
constexpr int16_t clipboard_colour = 243;
constexpr int16_t clipboard_first_row = 2;
constexpr int16_t clipboard_last_row = 11;
constexpr int16_t clipboard_column = 2;
constexpr int32_t copy_numbers = 199999;        // numbers above are SECOND EDIT copies
constexpr int32_t new_copy_bytes = 10;          // header block and the two end bytes
constexpr uint8_t empty_header[8] = {'@', 8, 'O', 0, 0, 0, ';', 8};

int32_t clipboard_last_tick;

void show_text(int16_t n) { show_message(get_message_text(n), 0); }

int32_t free_bytes() { return program_memory_size - memory_used_end; }

// The header's number item: 'O' and three bytes, low byte first.
void write_header_number(int32_t offset, int32_t number) {
  uint8_t* at = program_memory + offset;
  at[3] = uint8_t(number);
  at[4] = uint8_t(number >> 8);
  at[5] = uint8_t(number >> 16);
}

bool header_has_number_item(int32_t offset) {
  return program_memory[offset] == '@' && program_memory[offset + 2] == 'O';
}

// The right pane opens at the start of the copy.
int16_t open_copy_in_pane() {
  const int32_t start = (tail_program >= 0 && tail_program < program_count) ? program_offsets[tail_program] : 0;
  cursor_line = 0;
  cursor_word = 0;
  cursor_char = 0;
  edit_position = start;
  screen_line_offsets[0] = start;
  clear_input_line();
  second_edit_flag = -1;
  return 2;
}

// The directory entry of a copy of `bytes` bytes about to be written at
// memory_used_end; -1 (with its message) when memory or the directory is full,
// checked before anything is written so no text lies in memory unlisted.
int16_t enter_copy(int32_t copy, int32_t bytes) {
  if (free_bytes() < bytes) {
    show_text(MESSAGE_MEMORY_FULL);
    return -1;
  }
  if (program_count >= max_directory_count) {
    show_text(MESSAGE_DIR_FULL);
    return -1;
  }
  return insert_directory_entry(copy, memory_used_end, false);
}

// A new empty copy at the end of memory.
int16_t write_new_copy(int32_t copy) {
  const int32_t at = memory_used_end;
  const int16_t j = enter_copy(copy, new_copy_bytes);
  if (j < 0) return 0;
  std::memcpy(program_memory + at, empty_header, sizeof empty_header);
  write_header_number(at, copy);
  program_memory[at + 8] = 0;
  program_memory[at + 9] = 0;
  memory_used_end += new_copy_bytes;
  tail_program = j;
  directory_check_word = int16_t(~program_directory_crc());
  show_text(MESSAGE_NEW_PROGRAM);
  return 2;
}

// The source copied behind all programs under the copy's number.
int16_t copy_source(int16_t source, int32_t copy) {
  if (program_flags[source] == program_damaged) {
    show_text(MESSAGE_SYSTEM_ERROR);
    return 0;
  }
  show_text(MESSAGE_PLEASE_WAIT);
  const int32_t from = program_offsets[source];
  const int32_t length = get_program_length(from);
  if (length < 2 || (length & 1)) {
    show_text(MESSAGE_SYSTEM_ERROR);
    return 0;
  }
  const int32_t at = memory_used_end;
  const int16_t j = enter_copy(copy, length);
  if (j < 0) return 0;
  std::memmove(program_memory + at, program_memory + from, size_t(length - 2));
  program_memory[at + length - 2] = 0;
  program_memory[at + length - 1] = 0;
  if (header_has_number_item(at)) write_header_number(at, copy);
  memory_used_end += length;
  tail_program = j;
  directory_check_word = int16_t(~program_directory_crc());
  show_text(MESSAGE_PROG_EXISTS);
  return 2;
}

// The existing copy selected: moved behind all programs for editing.
int16_t select_copy(int16_t index) {
  if (program_flags[index] == program_damaged) {
    show_text(MESSAGE_SYSTEM_ERROR);
    return 0;
  }
  if (tail_program != index) move_program_to_end(index);
  tail_program = index;
  directory_check_word = int16_t(~program_directory_crc());
  show_text(MESSAGE_SECOND_EDIT);
  return 2;
}

// One copy committed; true when it replaced or renamed its source.
bool commit_copy(int32_t copy) {
  const int16_t index = find_program(copy);
  if (index < 0) return false;
  const int32_t number = copy - second_edit_number_offset;
  const int16_t source = find_program(number);
  if (source < 0) {
    const int32_t at = program_offsets[index];
    remove_program_entry(copy);
    insert_directory_entry(number, at, false);
    if (header_has_number_item(at)) write_header_number(at, number);
    return true;
  }
  if (delete_program_text(program_offsets[source]) != 0) return false;
  // Deleting the source's text moved the copy down; the indexes stay.
  const int32_t at = program_offsets[index];
  program_offsets[source] = at;
  program_flags[source] = program_flags[index];
  remove_program_entry(copy);
  if (header_has_number_item(at)) write_header_number(at, number);
  return true;
}

void take_index(edit_pane_rec& pane, int16_t index) {
  pane.index = index;
  pane.number = program_numbers[index];
}

}  // namespace

// --- SECOND EDIT copies ---

int16_t open_second_edit_copy(int16_t index) {
  int32_t number;
  if (index == -1 || input_line_length > 0) {
    number = parse_program_number_input();
    if (number < 0) {
      show_text(MESSAGE_BAD_NAME);
      return 0;
    }
  } else {
    if (index < 0 || index >= program_count) {
      show_text(MESSAGE_BAD_NAME);
      return 0;
    }
    number = program_numbers[index];
  }
  if (number > copy_numbers) number -= second_edit_number_offset;
  if (memory_locked()) {
    show_text(MESSAGE_MEMORY_LOCKED);
    return open_copy_in_pane();
  }
  const int32_t copy = number + second_edit_number_offset;
  const int16_t copy_index = find_program(copy);
  const int16_t source = find_program(number);
  int16_t result;
  if (copy_index >= 0) result = select_copy(copy_index);
  else if (source >= 0) result = copy_source(source, copy);
  else result = write_new_copy(copy);
  if (result == 0) return 0;
  return open_copy_in_pane();
}

void commit_second_edit_copies() {
  const bool was_set = second_edit_flag != 0;
  int32_t right_number = 0;
  int32_t left_number = 0;
  if (was_set) {
    right_number = right_pane.number > copy_numbers ? right_pane.number - second_edit_number_offset : right_pane.number;
    if (current_program >= 0 && current_program < program_count) left_number = program_numbers[current_program];
  }
  if (program_count < 0 || program_count > directory_entries) return;
  // The copies' numbers first, from the last entry down, so each copy is
  // committed once however the entries move while committing.
  int32_t copies[directory_entries];
  int16_t copy_count = 0;
  for (int16_t i = int16_t(program_count - 1); i >= 1; --i)
    if (program_numbers[i] > copy_numbers) copies[copy_count++] = program_numbers[i];
  int16_t committed = 0;
  for (int16_t k = 0; k < copy_count; ++k)
    if (commit_copy(copies[k])) ++committed;
  if (committed > 0) {
    directory_check_word = int16_t(~program_directory_crc());
    if (was_set) {
      // Without the flag no pane worked on a copy: the panes stay where they
      // are (a noted number of 0 would otherwise move both to O00000).
      for (int16_t i = 1; i < program_count; ++i) {
        if (program_numbers[i] == left_number) take_index(left_pane, i);
        if (program_numbers[i] == right_number) take_index(right_pane, i);
      }
      left_pane.marks_begin = 1;
      left_pane.marks_end = 0;
      right_pane.marks_begin = 1;
      right_pane.marks_end = 0;
      if (left_pane.index >= 0 && left_pane.index < program_count) tail_program = left_pane.index;
      current_program = int16_t(tail_program);
    }
    recompute_program_pointers();
    restore_pane_context(LEFT_PANE);
    clear_input_line();
    mark_page_for_redraw(PAGE_PROGRAM);
  }
  second_edit_flag = 0;
  if (current_display == DISPLAY_BGEDITOR) {
    change_display(DISPLAY_PROGRAM);
    switch_page(PAGE_PROGRAM);
  }
}

int16_t get_second_edit_flag() { return second_edit_flag; }

// --- texts and frames ---

void format_program_number(char* text, int16_t index) {
  const int32_t number = (index >= 0 && index < program_count) ? program_numbers[index] : 0;
  format_string_n(text, program_number_text_size, "%06ld", number);
  text[0] = 'O';
}

namespace {

int16_t title_cells() { return int16_t(get_text_length(frame_title)); }

int16_t title_column(int16_t index, int16_t cells) {
  const int16_t half = (index == 9 || index == 11) ? 1 : 41;
  return int16_t(half + (38 - cells) / 2);
}

void draw_frame_of(int16_t index, int16_t style) {
  const frame_rect_rec& r = frame_rect_table[index];
  draw_rect_table_frame(r.x1, r.y1, r.x2, r.y2, style, index);
}

}  // namespace

void draw_titled_frame(int16_t index) {
  if (index < 0 || index >= frame_count) return;
  draw_frame_of(index, 1);
  if (frame_title[0] == 0) return;
  const int16_t n = title_cells();
  const int16_t s = title_column(index, n);
  const int16_t y = frame_rect_table[index].y1;
  draw_toggle_line(int16_t(8 * s), y, int16_t(8 * (s + n + 2)), y);
  goto_text_cell(s, 2);
  put_char(' ');
  put_text(frame_title);
  put_char(' ');
}

void erase_frame_title(int16_t index) {
  if (index < 0 || index >= frame_count) return;
  draw_frame_of(index, 0);
  const int16_t n = title_cells();
  goto_text_cell(title_column(index, n), 2);
  for (int16_t i = 0; i < n + 2; ++i) put_char(' ');
}

// --- the CLIPBOARD window ---

namespace {

// Row text printed only when it differs from what the row shows.
void show_clipboard_row(int16_t row, const char* text, int16_t width) {
  char padded[clipboard_row_size + 1];
  const int16_t cells = width < clipboard_row_size ? width : clipboard_row_size;
  int16_t i = 0;
  for (; i < cells && text[i]; ++i) padded[i] = text[i];
  for (; i < cells; ++i) padded[i] = ' ';
  padded[cells] = 0;
  char* shown = clipboard_row_texts[row - clipboard_first_row];
  if (std::strcmp(shown, padded) == 0) return;
  std::strcpy(shown, padded);
  goto_text_cell(clipboard_column, row);
  put_text(padded);
}

}  // namespace

void draw_clipboard_page(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  bool draw = false;
  if (!w->created)
    create_window(w, "CLIPBOARD", copy_style, clipboard_colour, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
  if (rec->redraw || !rec->drawn) {
    set_window_highlight(w, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
    draw_window(w, -1);
    for (auto& row : clipboard_row_texts) row[0] = 0;
    draw = true;
  }
  // Wrap-safe: the difference of two tick readings.
  if (uint32_t(now) - uint32_t(clipboard_last_tick) >= uint32_t(clipboard_refresh_ticks)) draw = true;
  if (!draw) return;
  clipboard_last_tick = now;
  const int16_t index = find_program(par<226>());
  if (index < 0) return;
  set_background(uint8_t(get_setting(SETTING_BACKGROUND_COLOR)));
  set_foreground(0);
  const int16_t width = int16_t(desc_width(rec->desc) / 8 - 3);
  int32_t block = program_offsets[index];
  int32_t next = step_block(block, 1);
  bool ended = next == block;
  block = next;
  int16_t row = clipboard_first_row;
  while (row <= clipboard_last_row && !ended) {
    next = block_to_text(block, scratch_line_2, 0);
    if (next == block) break;
    const char* text = reinterpret_cast<const char*>(block_line_buffer);
    const int16_t length = screen_line_lengths[scratch_line_2];
    for (int16_t start = 0; start < length && row <= clipboard_last_row; start = int16_t(start + width), ++row) {
      char piece[clipboard_row_size + 1];
      int16_t n = int16_t(length - start < width ? length - start : width);
      if (n > clipboard_row_size) n = clipboard_row_size;
      std::memcpy(piece, text + start, size_t(n));
      piece[n] = 0;
      show_clipboard_row(row, piece, width);
    }
    block = next;
  }
  // Rows below the program end are blanked over the whole piece width, so a
  // shorter clipboard leaves nothing of a longer one.
  for (; row <= clipboard_last_row; ++row) show_clipboard_row(row, "", width);
}

void reset_second_edit_words() {
  second_edit_flag = 0;
  frame_title[0] = 0;
  for (auto& row : clipboard_row_texts) row[0] = 0;
  clipboard_last_tick = 0;
}
