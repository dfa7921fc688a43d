// The QUICK CODE window: the group and item menu read from the headings of
// the QUICK CODE file, its keys, the drawing of its rows, and WRITE, which
// inserts the highlighted item's blocks after the editor's cursor.
#include "program/quick_code.h"

#include <cstring>

#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "program/block_store.h"
#include "program/code_help.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

quick_code_menu_rec quick_code_menu;
quick_code_fill_rec quick_code_fill;
cursor_mark_rec quick_code_mark;
cursor_mark_rec* current_cursor_mark;

namespace {

constexpr int16_t quick_code_line_width = 38;  // program characters beside the window
constexpr int16_t menu_first_row = 3;          // menu row r is drawn on text row r + 3
constexpr int16_t title_row = 2;               // the cursor block's text
constexpr int16_t window_column = 42;          // first column of the window (two blanks, then text)

int16_t saved_line_width;
int32_t saved_list_top;     // first group shown when the item list was opened
int16_t saved_group_row;    // highlighted group row then

int16_t say(int16_t message) {
  show_message(get_message_text(message), 0);
  return -1;
}

// Offset of the QUICK CODE file, -1 when it does not exist.
int32_t quick_code_file() {
  int16_t index = find_program(par<228>());  // QUICK CODE FILE
  if (index <= 0) return -1;
  return program_offsets[index];
}

// The display text of a block (in block_line_buffer, decoded on a scratch line).
const char* block_text(int32_t offset) {
  block_to_text(offset, scratch_line_2, 0);
  return reinterpret_cast<const char*>(block_line_buffer);
}

// 1 group heading, 2 item heading, 3 "()", 4 another comment, 0 a code block.
int16_t block_kind(int32_t offset) {
  const char* t = block_text(offset);
  if (t[0] != '(') return 0;
  if (t[1] == ')') return 3;
  if (t[1] != '*') return 4;
  return t[2] == '*' ? 2 : 1;
}

// The block after offset; -1 at the end of the program.
int32_t next_block(int32_t offset) {
  if (program_memory[offset] != '@') return -1;
  int32_t next = step_block(offset, 1);
  if (next == offset || program_memory[next] != '@') return -1;
  return next;
}

// End of the program's blocks (its terminator) from a block in it.
int32_t program_blocks_end(int32_t offset) {
  while (program_memory[offset] == '@') offset += program_memory[offset + 1];
  return offset;
}

// The first group heading from the block at at on, -1 none.
int32_t group_heading_from(int32_t at) {
  int32_t next = -1;
  while (at >= 0) {
    int16_t level = find_next_heading(&at, &next);
    if (level < 0) return -1;
    if (level == 1) return at;
    at = next;
  }
  return -1;
}

// The next group heading after the heading at offset, -1 none.
int32_t next_group_after(int32_t offset) { return group_heading_from(next_block(offset)); }

// The first item heading of the group at offset, -1 when the group has none.
int32_t first_item_of(int32_t group) {
  int32_t at = next_block(group), next = -1;
  if (at < 0) return -1;
  return find_next_heading(&at, &next) == 2 ? at : -1;
}

// The item after the item heading at offset inside its group, -1 none.
int32_t next_item_after(int32_t item) {
  int32_t at = next_block(item), next = -1;
  if (at < 0) return -1;
  return find_next_heading(&at, &next) == 2 ? at : -1;
}

void clear_rows(int16_t from) {
  for (int16_t r = from; r < quick_code_rows; ++r) quick_code_menu.rows[r] = {QC_ROW_EMPTY, -1};
}

// Groups from the group at offset, in rows from..10.
void list_groups(int32_t group, int16_t from) {
  clear_rows(from);
  for (int16_t r = from; r < quick_code_rows && group >= 0; ++r) {
    quick_code_menu.rows[r] = {QC_ROW_GROUP, group};
    group = next_group_after(group);
  }
}

// Items from the item at offset, in rows from..10.
void list_items(int32_t item, int16_t from) {
  clear_rows(from);
  for (int16_t r = from; r < quick_code_rows && item >= 0; ++r) {
    quick_code_menu.rows[r] = {QC_ROW_ITEM, item};
    item = next_item_after(item);
  }
}

void show_group_list(int32_t top, int16_t row) {
  quick_code_menu.mode = QC_MODE_GROUPS;
  list_groups(top, 0);
  quick_code_menu.row = row;
  if (quick_code_menu.rows[row].kind != QC_ROW_GROUP) quick_code_menu.row = 0;
  quick_code_menu.redraw = -1;
}

// Opens the group in row `row` with its items below it (first item highlighted).
void open_group(int16_t row, int32_t first_item) {
  quick_code_menu_rec& m = quick_code_menu;
  saved_list_top = m.rows[0].offset;
  saved_group_row = row;
  int32_t group = m.rows[row].offset;
  if (row == quick_code_rows - 1) {
    // A group in the last row moves to the top row first.
    row = 0;
    saved_list_top = group;
    saved_group_row = 0;
    clear_rows(0);
    m.rows[0] = {QC_ROW_GROUP, group};
  }
  m.group = group;
  m.group_row = row;
  list_items(first_item, int16_t(row + 1));
  m.row = int16_t(row + 1);
  m.mode = QC_MODE_ITEMS;
  m.redraw = -1;
}

void group_list_forward() {
  quick_code_menu_rec& m = quick_code_menu;
  if (m.rows[m.row].kind != QC_ROW_GROUP) return;
  if (m.row + 1 < quick_code_rows && m.rows[m.row + 1].kind == QC_ROW_GROUP) {
    ++m.row;
  } else {
    int32_t next = next_group_after(m.rows[m.row].offset);
    show_group_list(next >= 0 ? next : m.first_group, 0);
  }
  m.group = m.rows[m.row].offset;
  m.redraw = -1;
}

void item_list_forward() {
  quick_code_menu_rec& m = quick_code_menu;
  if (m.row + 1 < quick_code_rows && m.rows[m.row + 1].kind == QC_ROW_ITEM) {
    ++m.row;
  } else {
    int32_t next = next_item_after(m.rows[m.row].offset);
    if (next >= 0) {
      // The rows are used up: the group moves to the top row and the items continue below it.
      clear_rows(0);
      m.rows[0] = {QC_ROW_GROUP, m.group};
      m.group_row = 0;
      saved_list_top = m.group;
      saved_group_row = 0;
      list_items(next, 1);
      m.row = 1;
    } else {
      list_items(first_item_of(m.group), int16_t(m.group_row + 1));
      m.row = int16_t(m.group_row + 1);
    }
  }
  m.redraw = -1;
}

// The cursor block's text in the window's title area.
void show_cursor_block_title() {
  if (screen_line_count <= 0 || cursor_line < 0 || cursor_line >= screen_line_count) return;
  const char* t = block_text(screen_line_offsets[cursor_line]);
  goto_text_cell(window_column, title_row);
  int16_t n = 0;
  for (; t[n] && n < help_line_width + 1; ++n) put_char(uint8_t(t[n]));
  for (; n < help_line_width + 1; ++n) put_char(' ');
}

// Opens room for the coming blocks after the cursor item: after a ';' the
// blocks follow it; inside a block a ';' is put after the cursor item first,
// so the cursor's block ends there. False when the cursor stands on nothing.
bool prepare_insertion() {
  quick_code_fill_rec& f = quick_code_fill;
  int32_t item, block;
  int16_t size = locate_cursor_item(cursor_line, cursor_word, &item, &block);
  if (size < 1) return false;
  f.undo_block = block;
  if (program_memory[item] == ';') {
    f.insert_at = f.undo_start = f.undo_end = item + 2;
    return true;
  }
  if (program_memory[block + 1] + 4 >= block_length_limit) {
    say(MESSAGE_BLOCK_TOO_LONG);
    return false;
  }
  int32_t at = item + size;
  static const uint8_t split[4] = {';', 0, '@', 0};
  // The block grows by the four bytes first; fixing its lengths then splits it at the new ';'.
  uint8_t length = program_memory[block + 1];
  program_memory[block + 1] = uint8_t(length + 4);
  program_memory[block + length - 1] = uint8_t(length + 4);
  record_undo(at, 4, 1);
  shift_memory_tail_fast(at, 4);
  std::memcpy(program_memory + at, split, 4);
  if (!fix_block_lengths(block)) return false;
  f.undo_start = at;
  f.undo_end = at + 4;
  f.insert_at = at + 2;
  f.undo_entries = 1;
  return true;
}

}  // namespace

// --- the file ---

int16_t find_next_heading(int32_t* offset, int32_t* next) {
  int32_t at = *offset;
  while (at >= 0 && program_memory[at] == '@') {
    int16_t kind = block_kind(at);
    if (kind == 1 || kind == 2) {
      *offset = at;
      *next = next_block(at);
      return kind;
    }
    at = next_block(at);
  }
  *next = -1;
  return -1;
}

int32_t find_first_group() { return group_heading_from(quick_code_file()); }

int32_t find_item_code(int32_t heading, int32_t* end) {
  int32_t at = next_block(heading);
  *end = at;
  // Comment blocks directly after the heading are passed over; "()" starts the code after it.
  while (at >= 0) {
    int16_t kind = block_kind(at);
    if (kind == 4) {
      at = next_block(at);
      continue;
    }
    if (kind == 3) at = next_block(at);
    break;
  }
  if (at < 0) {
    *end = -1;
    return -1;
  }
  int32_t stop = at;
  while (stop >= 0) {
    int16_t kind = block_kind(stop);
    if (kind == 1 || kind == 2 || kind == 3) break;
    int32_t next = next_block(stop);
    if (next < 0) {
      stop = program_blocks_end(stop);
      break;
    }
    stop = next;
  }
  *end = stop;
  return at;
}

// --- the window ---

void draw_menu_row(int16_t row, int16_t highlighted) {
  const quick_code_row_rec& r = quick_code_menu.rows[row];
  char text[quick_code_row_text + 1];
  int16_t n = 0;
  if (r.kind != QC_ROW_EMPTY && r.offset >= 0) {
    const char* t = block_text(r.offset);
    for (const char* p = t + 1; *p && *p != ')' && n < quick_code_row_text; ++p)
      text[n++] = *p == '*' ? ' ' : *p;
  }
  while (n < quick_code_row_text) text[n++] = ' ';
  text[n] = 0;
  int16_t text_row = int16_t(row + 1 + menu_first_row);
  goto_text_cell(window_column, text_row);
  put_char(' ');
  put_char(' ');
  if (highlighted) put_text_inverse(text);
  else put_text(text);
}

void draw_quick_code_window() {
  for (int16_t r = 0; r < quick_code_rows; ++r) draw_menu_row(r, r == quick_code_menu.row && quick_code_menu.rows[r].kind != QC_ROW_EMPTY);
  quick_code_menu.redraw = 0;
}

void open_quick_code() {
  quick_code_menu_rec& m = quick_code_menu;
  clear_block_selection();
  if (m.mode == 0) saved_line_width = program_line_width;
  program_line_width = quick_code_line_width;
  m.display = current_display;
  m.first_group = find_first_group();
  m.group = m.first_group;
  clear_rows(0);
  if (m.first_group >= 0) list_groups(m.first_group, 0);
  m.mode = QC_MODE_GROUPS;
  m.row = 0;
  m.group_row = 0;
  m.redraw = -1;
  clear_code_help_area();
  draw_quick_code_window();
  show_cursor_block_title();
  code_help_request = 1;
  refresh_code_help();
}

void close_quick_code() {
  if (quick_code_fill.active) end_template_fill();
  if (quick_code_menu.mode != 0) program_line_width = saved_line_width;
  quick_code_menu.mode = 0;
  screen_restart_flag = -1;
}

int16_t quick_code_key(int16_t key) {
  quick_code_menu_rec& m = quick_code_menu;
  if (m.mode == 0) return 0;
  if (current_display != m.display) open_quick_code();
  const int16_t forward = is_mill ? KJOGZP : KJOGXP;
  const int16_t back = is_mill ? KJOGZM : KJOGXM;
  int16_t used = 0;
  if (key == forward) {
    if (m.mode == QC_MODE_GROUPS) group_list_forward();
    else show_group_list(saved_list_top, saved_group_row);
    code_help_request = 1;
    used = 1;
  } else if (key == back) {
    if (m.mode == QC_MODE_GROUPS) {
      if (m.rows[m.row].kind == QC_ROW_GROUP) {
        int32_t item = first_item_of(m.rows[m.row].offset);
        if (item >= 0) open_group(m.row, item);
        else m.redraw = -1;
      }
    } else {
      item_list_forward();
    }
    code_help_request = 1;
    used = 1;
  } else if (key == KCANCEL) {
    if (m.mode == QC_MODE_ITEMS) {
      show_group_list(saved_list_top, saved_group_row);
      code_help_request = 1;
      used = 1;
    }
  } else if (key == KWRITE) {
    if (input_line_length > 0) {
      update_code_help(1);
      code_help_request = -1;
    } else if (m.mode == QC_MODE_ITEMS && m.rows[m.row].kind == QC_ROW_ITEM) {
      int32_t end;
      int32_t code = find_item_code(m.rows[m.row].offset, &end);
      if (code >= 0 && end > code) {
        if (memory_locked()) {
          say(MESSAGE_MEMORY_LOCKED);
        } else if (memory_used_end + (end - code) >= program_memory_size) {
          say(MESSAGE_MEMORY_FULL);
        } else {
          quick_code_fill_rec& f = quick_code_fill;
          f.undo_entries = 0;
          f.saved_top = edit_position;
          f.saved_line = cursor_line;
          f.saved_word = cursor_word;
          if (prepare_insertion()) {
            clear_block_selection();
            f.next_block = code;
            f.code_end = end;
            next_template_block();
          }
        }
      }
    }
    used = 1;
  } else if (key >= KINSERT && key <= KUNDO) {
    update_code_help(1);
    code_help_request = -1;
  }
  if (m.redraw) draw_quick_code_window();
  if (used) screen_restart_flag = -1;
  return used;
}

int16_t quick_code_dispatch(int16_t key) {
  if (quick_code_fill.active) return quick_code_fill_key(key);
  return quick_code_key(key);
}

int16_t quick_code_question_active() {
  return current_display == DISPLAY_QUICK_CODE && quick_code_fill.active && current_cursor_mark == &quick_code_mark &&
                 quick_code_mark.state == 1
             ? 1
             : 0;
}

void restore_cursor_char() {
  cursor_mark_rec* mark = current_cursor_mark;
  if (!mark || !mark->text) return;
  mark->text[mark->index] = char(mark->saved_char);
  mark->text = nullptr;
}

void reset_quick_code_words() {
  current_cursor_mark = nullptr;
  std::memset(&quick_code_mark, 0, sizeof quick_code_mark);
  std::memset(&quick_code_menu, 0, sizeof quick_code_menu);
  quick_code_menu.first_group = -1;
  quick_code_menu.group = -1;
  for (auto& r : quick_code_menu.rows) r = {QC_ROW_EMPTY, -1};
  std::memset(&quick_code_fill, 0, sizeof quick_code_fill);
  quick_code_fill.undo_start = -1;
  saved_line_width = 0;
  saved_list_top = -1;
  saved_group_row = 0;
}
