// The edit cursor, the line tables and the redraw of the edit window (CNC
// thread). Every move works on the tables the last redraw filled; the key
// dispatcher redraws after each key, so they always describe the screen.
#include "program/edit_cursor.h"

#include <cstring>

#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/dprnt.h"
#include "interpreter/execution.h"
#include "interpreter/execution.h"
#include "program/block_select.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/editor_commands.h"
#include "program/editor_search.h"
#include "program/input_checks.h"
#include "program/program_view.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t first_text_row = 2;
int16_t last_text_row = 33;
int16_t text_column = 3;
int32_t edit_position;
int16_t cursor_line;
int16_t cursor_word;
int16_t cursor_char;
int32_t search_position = -1;
int16_t screen_restart_flag;
int16_t inactive_pane_drawing;
int32_t handle_cursor_count;
int32_t last_placed_block = -1;
line_tables_rec pane_line_tables[2];
int32_t* screen_line_offsets = pane_line_tables[left_pane_tables].offsets;
int16_t* screen_line_lengths = pane_line_tables[left_pane_tables].lengths;
int16_t* screen_line_word_counts = pane_line_tables[left_pane_tables].word_counts;
int16_t screen_line_count;
// The context a running drawing put above the executing block: the block it
// stepped back from, the blocks stepped over and the cursor line it left.
// A later drawing from the same place counts that context once.
namespace {
int32_t context_from_position = -1;
int16_t context_blocks;
int16_t context_cursor_line;
}  // namespace

namespace {

// Colours of the lines while a program runs (palette bytes, 3-3-2).
constexpr uint8_t running_text_colour = 0x80;  // dark blue: the program text
constexpr uint8_t running_line_colour = 0x05;  // dark red: the executing block
constexpr int16_t dprnt_text_column = 6;       // "DPRNT[" comes before the text
constexpr int16_t word_width_limit = 80;

char* line_text() { return reinterpret_cast<char*>(block_line_buffer); }

int32_t tail_start() {
  if (tail_program < 0 || tail_program >= program_count) return 0;
  int32_t start = program_offsets[tail_program];
  return start < 0 ? 0 : start;
}

int16_t window_rows() { return int16_t(last_text_row - first_text_row); }

int16_t rows_of(int16_t length) { return count_wrapped_lines(length > 0 ? length : 1, 0); }

// Rows the block at offset takes, decoded into a scratch entry.
int16_t decoded_rows(int32_t offset, int16_t scratch) {
  block_to_text(offset, scratch, 0);
  return rows_of(screen_line_lengths[scratch]);
}

bool end_is_shown() { return screen_line_lengths[screen_line_count] == -2; }

bool has_next_block(int32_t offset) { return program_memory[offset] == '@' && step_block(offset, 1) != offset; }

int32_t cursor_block() {
  if (cursor_line < 0 || cursor_line >= screen_line_count) return edit_position;
  return screen_line_offsets[cursor_line];
}

void set_top(int32_t offset) {
  if (offset != edit_position) screen_restart_flag = -1;
  edit_position = offset;
  screen_line_offsets[0] = offset;
}

bool selection_exists() { return block_selection.begin < block_selection.end; }

bool running_colours() {
  return cycle_running != 0 && inactive_pane_drawing == 0 &&
         (operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC);
}

void toggle_cells(int16_t from, int16_t count) {
  char* text = line_text();
  for (int16_t i = from; i < from + count && i < block_line_buffer_size; ++i) {
    uint8_t c = uint8_t(text[i]);
    text[i] = char(c < 96 ? c + 96 : c - 96);
  }
}

// Digits of a DPRNT variable number as shown.
int16_t digits_of(int32_t n) {
  int16_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Display width of each field of the stored DPRNT item at offset, in order;
// returns the count of fields.
int16_t dprnt_field_widths(int32_t offset, int16_t* widths, int16_t limit) {
  const uint8_t* data = program_memory;
  int32_t end = offset + data[offset + 2];
  int32_t p = offset + 3;
  int16_t n = 0;
  while (p < end && n < limit && data[p] != dprnt_end_mark) {
    if (data[p] == '#') {
      widths[n++] = int16_t(1 + digits_of(data[p + 1] | (data[p + 2] << 8)));
      p += 4;
    } else if (data[p] == '[') {
      widths[n++] = 4;
      p += 2;
    } else {
      widths[n++] = 1;
      ++p;
    }
  }
  return n;
}

// The unit of a shown DPRNT text at column: '#' with its digits, '[' with
// its digits and ']', else one character.
int16_t dprnt_unit_width(const char* text, int16_t column) {
  char c = char(uint8_t(text[column]) >= 128 ? text[column] - 96 : text[column]);
  if (c == '#') {
    int16_t w = 1;
    while (text[column + w] >= '0' && text[column + w] <= '9') ++w;
    return w;
  }
  if (c == '[') {
    int16_t w = 1;
    while (text[column + w] >= '0' && text[column + w] <= '9') ++w;
    return int16_t(w + 1);
  }
  return 1;
}

}  // namespace

int32_t cursor_line_block() { return cursor_block(); }

void select_line_tables(int16_t pane) {
  line_tables_rec& t = pane_line_tables[pane == right_pane_tables ? right_pane_tables : left_pane_tables];
  screen_line_offsets = t.offsets;
  screen_line_lengths = t.lengths;
  screen_line_word_counts = t.word_counts;
}

void set_wide_program_layout() {
  program_line_width = 56;
  first_text_row = 2;
  last_text_row = 33;
  text_column = 3;
}

void clear_edit_cursor_words() {
  cursor_line = 0;
  cursor_word = 0;
  cursor_char = 0;
}

void set_program_line_width(int16_t width) { program_line_width = width; }

void clear_program_block_pointer() { last_placed_block = -1; }

void set_inactive_pane_drawing() { inactive_pane_drawing = -1; }
void clear_inactive_pane_drawing() { inactive_pane_drawing = 0; }

// --- display-line helpers ---

int16_t display_word_width(int16_t column) {
  const char* text = line_text();
  int16_t i = column;
  if (text[i] == ' ') {
    while (text[i] == ' ' && i - column < word_width_limit) ++i;
  } else if (text[i] == '(') {
    while (text[i] != 0 && text[i] != ')' && i - column < word_width_limit) ++i;
    if (text[i] == ')') ++i;
  } else if (text[i] == 'D' && text[i + 1] == 'P') {
    // A DPRNT statement runs to the ']' that closes its "DPRNT[".
    int16_t depth = 0;
    while (text[i] != 0 && i - column < word_width_limit) {
      if (text[i] == '[') ++depth;
      if (text[i] == ']' && --depth == 0) {
        ++i;
        break;
      }
      ++i;
    }
  } else {
    while (text[i] != 0 && text[i] != ' ' && i - column < word_width_limit) ++i;
  }
  int16_t width = int16_t(i - column);
  return width > 0 ? width : 1;
}

int16_t find_display_word_column(int16_t* word) {
  const char* text = line_text();
  int16_t column = text[0] == '>' ? 1 : 0;
  int16_t index = 0, last = column;
  for (;;) {
    while (text[column] == ' ') ++column;
    if (text[column] == 0) break;
    last = column;
    if (index == *word || text[column] == ';') break;
    column = int16_t(column + display_word_width(column));
    ++index;
  }
  if (text[column] == 0 && index > 0) --index;
  if (*word > index) *word = index;
  return last;
}

void dprnt_cursor_forward(int32_t offset, int16_t* column) {
  int16_t widths[line_text_limit];
  int16_t n = dprnt_field_widths(offset, widths, line_text_limit);
  int16_t start = dprnt_text_column;
  int16_t end = start;
  for (int16_t i = 0; i < n; ++i) end = int16_t(end + widths[i]);
  if (*column < start) {
    *column = start;
    return;
  }
  for (int16_t i = 0; i < n; ++i) {
    if (*column < start + widths[i]) {
      *column = int16_t(start + widths[i]);
      return;
    }
    start = int16_t(start + widths[i]);
  }
  *column = end;  // the closing ']': the whole statement
}

void dprnt_cursor_back(int32_t offset, int16_t* column) {
  int16_t widths[line_text_limit];
  int16_t n = dprnt_field_widths(offset, widths, line_text_limit);
  if (*column <= dprnt_text_column) {
    *column = 0;
    return;
  }
  int16_t start = dprnt_text_column;
  for (int16_t i = 0; i < n; ++i) {
    int16_t next = int16_t(start + widths[i]);
    if (*column <= next) {
      *column = start;
      return;
    }
    start = next;
  }
  *column = start;
}

// Prints characters [start, end) of text as one display line of width
// characters, padded with blanks.
static void print_text_part(const uint8_t* text, int16_t start, int16_t end, int16_t width) {
  // The row goes to the driver as one run of characters.
  uint16_t codes[256];
  uint8_t inverse[256];
  if (width > 256) {  // wider than any screen: a character at a time
    for (int16_t i = start, n = 0; n < width; ++i, ++n) {
      const uint8_t c = i < end ? text[i] : ' ';
      if (c >= 128) put_char_inverse(uint16_t(c - 96));
      else if (c < 32) put_char_inverse(uint16_t(c + 96));
      else put_char(c);
    }
    return;
  }
  int16_t printed = 0;
  for (int16_t i = start; i < end && printed < width; ++i, ++printed) {
    uint8_t c = text[i];
    // Highlighted characters carry their code shifted by 96; the fonts hold
    // no such glyphs, so they are printed inverse in their own shape.
    codes[printed] = c >= 128 ? uint16_t(c - 96) : c < 32 ? uint16_t(c + 96) : c;
    inverse[printed] = c >= 128 || c < 32;
  }
  for (; printed < width; ++printed) {
    codes[printed] = ' ';
    inverse[printed] = 0;
  }
  put_chars(codes, inverse, printed);
}

void print_line_buffer_part(int16_t start, int16_t end) {
  print_text_part(block_line_buffer, start, end, program_line_width);
}

// --- owed lines ---
// While a program runs its view is drawn again for every block, many times
// a tick, and only the last drawing before the screen is looked at shows:
// the rows a drawing would print are kept and the driver is owed their
// painting (owe_text_paint). The line tables are filled at once as always.
// Two records take turns, so a drawing is kept while the one before may
// still be owed.
namespace {
constexpr int owed_row_limit = 64, owed_row_chars = 128;
struct owed_edit_row {
  int16_t row;
  int16_t length;  // characters of text; -1: a blank row put character by character
  uint8_t colour;  // the drawing colour
  uint8_t text[owed_row_chars];
};
struct owed_edit_lines_rec {
  int16_t count;
  int16_t column;
  int16_t width;       // cells of a blank row
  int16_t text_width;  // the display line width the text rows are printed with
  owed_edit_row rows[owed_row_limit];
};
owed_edit_lines_rec owed_lines[2];
int16_t owed_lines_filling;  // the record the next drawing keeps its rows in

void paint_edit_rows(const owed_edit_lines_rec& lines) {
  graphics_driver_rec* d = current_graphics_driver;
  const uint8_t drawing = d ? d->drawing_colour : 0;
  for (int16_t i = 0; i < lines.count; ++i) {
    const owed_edit_row& r = lines.rows[i];
    if (d) d->drawing_colour = r.colour;
    goto_text_cell(lines.column, r.row);
    if (r.length < 0) {
      for (int16_t c = 0; c < lines.width; ++c) put_char(' ');
    } else {
      print_text_part(r.text, 0, r.length, lines.text_width);
    }
  }
  if (d) d->drawing_colour = drawing;
}
void pay_owed_edit_lines_0() { paint_edit_rows(owed_lines[0]); }
void pay_owed_edit_lines_1() { paint_edit_rows(owed_lines[1]); }

// Keeps a row of the drawing: characters [start, end) of the decoded line,
// or a blank row for start < 0.
void keep_edit_row(owed_edit_lines_rec& lines, int16_t row, int16_t start, int16_t end) {
  owed_edit_row& r = lines.rows[lines.count++];
  r.row = row;
  r.colour = current_graphics_driver ? current_graphics_driver->drawing_colour : 0;
  r.length = start < 0 ? int16_t(-1) : int16_t(end - start);
  if (r.length > 0) std::memcpy(r.text, block_line_buffer + start, size_t(r.length));
}
}  // namespace

// --- redraw ---

void highlight_cursor_word() {
  char* text = line_text();
  int16_t column = find_display_word_column(&cursor_word);
  int16_t width = display_word_width(column);
  if (block_select_display_active()) {
    int16_t n = width < replace_text_size - 1 ? width : int16_t(replace_text_size - 1);
    std::memcpy(replace_text, text + column, size_t(n));
    replace_text[n] = 0;
  }
  if (text[column] == '(') {
    if (cursor_char > width - 1) cursor_char = int16_t(width - 1);
    if (cursor_char != 0 && cursor_char != width - 1) toggle_cells(int16_t(column + cursor_char), 1);
    else toggle_cells(column, width);
    return;
  }
  if (text[column] == 'D' && text[column + 1] == 'P') {
    if (cursor_char > width - 1) cursor_char = int16_t(width - 1);
    if (cursor_char != 0 && cursor_char != width - 1)
      toggle_cells(int16_t(column + cursor_char), dprnt_unit_width(text, int16_t(column + cursor_char)));
    else toggle_cells(column, width);
    return;
  }
  cursor_char = 0;
  toggle_cells(column, width);
}

int16_t draw_edit_lines(int16_t flags) {
  int16_t before = cursor_line;
  if ((executing_source_flags & 1) && get_setting(SETTING_9XXX_PROGS_TRACE) == 0) return before;
  bool running = running_colours();
  // Nothing moved the view since the last running drawing: its context
  // still stands in the cursor line.
  const int16_t context_left = (context_blocks > 0 && edit_position == context_from_position &&
                                cursor_line == context_cursor_line)
                                   ? context_blocks
                                   : int16_t(0);
  context_blocks = 0;
  context_from_position = -1;
  int32_t offset = edit_position;
  if (running) {
    // The executing block is drawn after up to 3 blocks of context, counted
    // once however often the same place is drawn.
    cursor_line = int16_t(cursor_line > context_left ? cursor_line - context_left : 0);
    context_from_position = edit_position;
    for (int16_t i = 0; i < 3; ++i) {
      int32_t previous = step_block(offset, -1);
      if (previous == offset) break;
      offset = previous;
      ++cursor_line;
      ++context_blocks;
    }
  } else if (context_left > 0 && screen_line_count > 0) {
    // The run stopped where it was shown (an alarm, a stop): the drawing
    // starts at the first block the running one drew, so the cursor line
    // stays on the block the run stopped at.
    edit_position = screen_line_offsets[0];
    offset = edit_position;
  }
  uint8_t normal = get_foreground();
  if (running) set_foreground(running_text_colour);
  bool word_cursor = (program_view_kind & 1) == 0 || inactive_pane_drawing != 0;
  bool ended = false;
  int16_t row = first_text_row;
  int16_t k = 0;
  int16_t width = program_line_width > 0 ? program_line_width : 1;
  // A running program's rows are kept and their painting owed.
  const bool keep_rows = running && current_graphics_driver != nullptr && width <= owed_row_chars &&
                         last_text_row - first_text_row <= owed_row_limit;
  owed_edit_lines_rec& kept = owed_lines[owed_lines_filling];
  kept.count = 0;
  kept.column = text_column;
  kept.width = width;
  kept.text_width = program_line_width;
  while (row < last_text_row && k < screen_line_rows_max) {
    int16_t mark = (k == cursor_line && selection_exists()) ? '>' : 0;
    int32_t next = block_to_text(offset, k, mark);
    if (next == offset) {
      ended = true;
      for (; row < last_text_row; ++row) {
        if (keep_rows) {
          keep_edit_row(kept, row, -1, 0);
          continue;
        }
        goto_text_cell(text_column, row);
        for (int16_t i = 0; i < width; ++i) put_char(' ');
      }
      break;
    }
    int16_t length = screen_line_lengths[k];
    bool coloured = false;
    bool selected = selection_exists() && block_selection.begin <= offset && offset < block_selection.end;
    if (word_cursor && k == cursor_line && line_text()[0] != '>') {
      highlight_cursor_word();
    } else if (selected || (!word_cursor && k == cursor_line && !(flags & 1))) {
      if (k == cursor_line) find_display_word_column(&cursor_word);
      toggle_line_highlight(length);
      if (running && k == cursor_line) {
        set_foreground(running_line_colour);
        coloured = true;
      }
    }
    int16_t printed = 0;
    for (int16_t start = 0; start < length && row < last_text_row; start = int16_t(start + width), ++row) {
      int16_t end = int16_t(start + width < length ? start + width : length);
      if (keep_rows) {
        keep_edit_row(kept, row, start, end);
      } else {
        goto_text_cell(text_column, row);
        print_line_buffer_part(start, end);
      }
      printed = end;
    }
    if (printed < length) screen_line_lengths[k] = printed;  // the rows ran out first
    if (coloured) set_foreground(running ? running_text_colour : normal);
    offset = next;
    ++k;
  }
  if (keep_rows && kept.count > 0) {
    const int16_t last = kept.rows[kept.count - 1].row;
    if (owe_text_paint(owed_lines_filling == 0 ? pay_owed_edit_lines_0 : pay_owed_edit_lines_1, text_column,
                       first_text_row, width, int16_t(last - first_text_row + 1))) {
      owed_lines_filling = int16_t(owed_lines_filling ^ 1);
      // The cursor ends where the last row's drawing would leave it.
      goto_text_cell(text_column, last);
      advance_as_text_run(width);
    } else {
      paint_edit_rows(kept);
    }
  }
  set_foreground(normal);
  screen_line_count = k;
  screen_line_offsets[k] = -1;
  screen_line_word_counts[k] = -1;
  screen_line_lengths[k] = ended ? -2 : -1;
  if (cursor_line >= screen_line_count) cursor_line = int16_t(screen_line_count > 0 ? screen_line_count - 1 : 0);
  else screen_restart_flag = 0;
  context_cursor_line = cursor_line;
  return before;
}

// --- cursor moves ---

int16_t clamp_cursor_line(int32_t top, int16_t line, int16_t rows) {
  int32_t block = top;
  for (int16_t i = 0; i < rows; ++i) {
    if (program_memory[block] != '@') return 0;
    int32_t next = step_block(block, 1);
    if (next == block) {
      if (line > i) line = i;
      return line;
    }
    block = next;
  }
  return line;
}

int16_t cursor_block_up() {
  search_position = -1;
  if (cursor_line > 0) {
    --cursor_line;
    return 0;
  }
  set_top(step_block(edit_position, -1));
  return -1;
}

void cursor_block_down() {
  search_position = -1;
  int32_t block = cursor_block();
  if (!has_next_block(block)) return;  // the last block: nothing below
  if (cursor_line < screen_line_count - 2 || (end_is_shown() && cursor_line < screen_line_count - 1)) {
    ++cursor_line;
    return;
  }
  // Keep the cursor on the second last line so the next block shows whole.
  set_top(step_block(edit_position, 1));
}

void cursor_word_right() {
  if (selection_exists()) {
    if (input_line_length > 0) search_input_text(1);
    else cursor_block_down();
    return;
  }
  int32_t item;
  int16_t kind;
  int16_t length = get_word_text_length(&item, &kind);
  if (length > 0 && cursor_char < length - 1) {
    if (kind == 2) dprnt_cursor_forward(item, &cursor_char);
    else ++cursor_char;
    return;
  }
  if (cursor_word < screen_line_word_counts[cursor_line] - 2) {
    ++cursor_word;
    cursor_char = 0;
    return;
  }
  if (!has_next_block(cursor_block())) return;
  cursor_block_down();
  cursor_word = 0;
  cursor_char = 0;
}

void cursor_word_left() {
  if (selection_exists()) {
    if (input_line_length > 0) search_input_text(-1);
    else cursor_block_up();
    return;
  }
  int32_t item;
  int16_t kind;
  int16_t length = get_word_text_length(&item, &kind);
  if (length > 0 && cursor_char >= 1) {
    if (cursor_char > length - 1) cursor_char = int16_t(length - 1);
    if (kind == 2) dprnt_cursor_back(item, &cursor_char);
    else --cursor_char;
    return;
  }
  if (cursor_word > 0) {
    --cursor_word;
    cursor_char = 255;  // limited to the last character: a comment shows whole
    return;
  }
  int32_t old_top = edit_position;
  int16_t old_line = cursor_line;
  cursor_block_up();
  if (edit_position == old_top && cursor_line == old_line) return;  // the program start
  int16_t line = cursor_line;
  if (edit_position != old_top) line = scratch_line;
  if (line == scratch_line) block_to_text(edit_position, scratch_line, 0);
  cursor_word = int16_t(block_length_limit / 2);
  int16_t last = int16_t(screen_line_word_counts[line] - 2);
  if (cursor_word > last) cursor_word = last > 0 ? last : 0;
  cursor_char = 0;
}

void page_up() {
  search_position = -1;
  int32_t start = tail_start();
  if (edit_position <= start) {
    cursor_line = 0;
    return;
  }
  int16_t rows = window_rows();
  int16_t used = decoded_rows(edit_position, scratch_line);
  int32_t top = edit_position;
  for (;;) {
    int32_t previous = step_block(top, -1);
    if (previous == top) break;
    int16_t r = decoded_rows(previous, scratch_line);
    if (used + r > rows) break;
    used = int16_t(used + r);
    top = previous;
  }
  set_top(top);
  if (screen_line_count > 5 && cursor_line > screen_line_count - 2) cursor_line = int16_t(screen_line_count - 2);
}

void page_down() {
  search_position = -1;
  if (screen_line_count <= 0) return;
  if (end_is_shown() && screen_line_count < 6) {
    cursor_line = int16_t(screen_line_count - 1);
    return;
  }
  set_top(screen_line_offsets[screen_line_count - 1]);
  if (screen_line_count > 5 && cursor_line > screen_line_count - 2) cursor_line = int16_t(screen_line_count - 2);
}

void cursor_to_program_end() {
  search_position = -1;
  constexpr int16_t ring_size = 20;
  int32_t last_block;
  if (screen_line_count > 0 && end_is_shown() && screen_line_count < ring_size + 1) {
    cursor_line = int16_t(screen_line_count - 1);
    last_block = screen_line_offsets[cursor_line];
  } else {
    // Walk to the end keeping the last 20 block offsets.
    int32_t ring[ring_size];
    int16_t count = 0;
    int32_t block = edit_position;
    if (program_memory[block] != '@') return;
    for (;;) {
      ring[count % ring_size] = block;
      ++count;
      int32_t next = step_block(block, 1);
      if (next == block || step_error) break;
      block = next;
    }
    int16_t shown = count < ring_size ? count : ring_size;
    int16_t first = int16_t((count - shown) % ring_size);
    // Blocks that wrap may need more rows than the window has: drop from the top.
    int16_t rows = 0;
    int16_t keep = 0;
    for (int16_t i = shown - 1; i >= 0; --i) {
      int16_t r = decoded_rows(ring[(first + i) % ring_size], scratch_line);
      if (rows + r > window_rows() && keep > 0) break;
      rows = int16_t(rows + r);
      ++keep;
    }
    set_top(ring[(first + shown - keep) % ring_size]);
    cursor_line = int16_t(keep - 1);
    last_block = block;
  }
  block_to_text(last_block, scratch_line, 0);
  int16_t last = int16_t(screen_line_word_counts[scratch_line] - 2);
  cursor_word = last > 0 ? last : 0;
  cursor_char = 0;
}

int16_t apply_handle_cursor_steps(int16_t flag) {
  int32_t count = jog_handle_count.load(std::memory_order_relaxed);
  bool blocks = flag != 0 || bbu_ref<int16_t>(bbu::handle_moves_blocks) != 0;
  int16_t key = 0;
  while (count != handle_cursor_count) {
    bool rising = count > handle_cursor_count;
    if (rising ? count - handle_cursor_count > 1 : handle_cursor_count - count > 1) {
      if (blocks) rising ? cursor_block_down() : void(cursor_block_up());
      else rising ? cursor_word_right() : cursor_word_left();
      handle_cursor_count += rising ? 1 : -1;
      continue;
    }
    handle_cursor_count = count;
    // The key of the last step follows the kind of move the steps made.
    key = blocks ? (rising ? KDOWN : KUP) : (rising ? KRIGHT : KLEFT);
  }
  return key;
}

int16_t place_cursor_at(int32_t pos) {
  if (pos & 1) {
    post_alarm(ALARM_PROG_DATA_BEGINS_ODD);
    show_message(get_message_text(MESSAGE_SYSTEM_ERROR), 0);
    return -1;
  }
  const uint8_t* data = program_memory;
  int32_t lowest = tail_start();
  while (pos > lowest && data[pos] == 0) pos -= 2;
  int32_t block = find_block_start_back(pos, lowest);
  if (block < 0) {
    post_alarm(ALARM_PROG_DATA_LOST);
    return -1;
  }
  last_placed_block = block;
  int16_t word = count_items_between(block, pos);
  cursor_word = word > 0 ? word : 0;
  // The shown offsets as memory holds them now (a change may have moved them).
  int32_t walk = edit_position;
  int16_t shown = 0;
  for (; shown < screen_line_count; ++shown) {
    if (data[walk] != '@') break;
    screen_line_offsets[shown] = walk;
    int32_t next = step_block(walk, 1);
    if (next == walk) {
      ++shown;
      break;
    }
    walk = next;
  }
  if (shown > 0 && block >= screen_line_offsets[0] && block <= screen_line_offsets[shown - 1]) {
    int16_t k = 0;
    while (k < shown - 1 && screen_line_offsets[k] < block) ++k;
    cursor_line = k;
    return 0;
  }
  // Not shown: the view is rebuilt with the block at most 5 blocks below the
  // top, and within the window's rows when it has fewer.
  int32_t top = block;
  int16_t line = 0;
  int16_t below = window_rows() - 1 < 5 ? int16_t(window_rows() - 1) : int16_t(5);
  for (; line < below; ++line) {
    int32_t previous = step_block(top, -1);
    if (previous == top) break;
    top = previous;
  }
  // When the program ends inside the window, earlier blocks fill the rows
  // that would stay empty below its end.
  const int16_t rows = window_rows();
  int16_t used = 0;
  for (int32_t at = top; used <= rows;) {
    used = int16_t(used + decoded_rows(at, scratch_line));
    if (!has_next_block(at)) break;
    at = step_block(at, 1);
  }
  while (used < rows) {
    int32_t previous = step_block(top, -1);
    if (previous == top) break;
    const int16_t need = decoded_rows(previous, scratch_line);
    if (used + need > rows) break;
    used = int16_t(used + need);
    top = previous;
    ++line;
  }
  set_top(top);
  screen_restart_flag = -1;
  cursor_line = line;
  search_position = -1;
  return 0;
}

int16_t show_inserted_items(int16_t length, int32_t end) {
  const uint8_t* data = program_memory;
  int32_t pos = end - length;
  int32_t last = -1;
  while (pos < end) {
    uint8_t b = data[pos];
    if (b == 0) {
      pos += 2;
      continue;
    }
    if (b != '@') last = pos;
    int32_t next = b == '@' ? pos + 2 : next_item(data, pos);
    if (next <= pos) break;
    pos = next;
  }
  screen_restart_flag = -1;
  if (last < 0) return 0;
  if (place_cursor_at(last) < 0) return -1;
  if (cursor_line == screen_line_count - 1) scroll_to_cursor_block(0);
  screen_restart_flag = -1;
  return 0;
}

void scroll_to_cursor_block(int16_t next) {
  screen_restart_flag = -1;
  if (screen_line_count <= 0) return;
  int16_t count = screen_line_count;
  int16_t above = 0;  // rows of every shown block but the last
  for (int16_t k = 0; k < count - 1; ++k) above = int16_t(above + rows_of(screen_line_lengths[k]));
  int16_t last_rows = decoded_rows(screen_line_offsets[count - 1], scratch_line);
  int16_t missing = int16_t(last_rows - (window_rows() - above));
  int16_t dropped = 0;
  while (missing > 0 && dropped < count - 1) {
    missing = int16_t(missing - rows_of(screen_line_lengths[dropped]));
    ++dropped;
  }
  if (next == 0) {
    if (dropped == 0) return;
    // The cursor stays on its block, which now lies dropped blocks higher.
    set_top(screen_line_offsets[dropped]);
    cursor_line = int16_t(cursor_line - dropped);
    if (cursor_line < 0) cursor_line = 0;
    return;
  }
  int32_t last_block = screen_line_offsets[count - 1];
  if (has_next_block(last_block)) {
    int32_t following = step_block(last_block, 1);
    int16_t need = decoded_rows(following, scratch_line);
    int16_t top_index;
    if (need > above) {
      top_index = int16_t(cursor_line + 1);
    } else {
      top_index = 0;
      int16_t freed = 0;
      while (freed < need && top_index < count) freed = int16_t(freed + rows_of(screen_line_lengths[top_index++]));
    }
    set_top(top_index < count ? screen_line_offsets[top_index] : following);
    cursor_line = int16_t(cursor_line - top_index + 1);
    if (cursor_line < 0) cursor_line = 0;
    return;
  }
  if (cursor_line < count - 1) {
    set_top(screen_line_offsets[dropped]);
    cursor_line = int16_t(cursor_line - dropped + 1);
  } else if (count > 3) {
    set_top(screen_line_offsets[1]);
    --cursor_line;
  }
}

void reset_edit_cursor_words() {
  first_text_row = 2;
  last_text_row = 33;
  text_column = 3;
  edit_position = 0;
  cursor_line = 0;
  cursor_word = 0;
  cursor_char = 0;
  search_position = -1;
  screen_restart_flag = 0;
  inactive_pane_drawing = 0;
  handle_cursor_count = 0;
  last_placed_block = -1;
  context_from_position = -1;
  context_blocks = 0;
  context_cursor_line = 0;
  for (auto& t : pane_line_tables) t = {};
  owed_lines[0].count = owed_lines[1].count = 0;
  owed_lines_filling = 0;
  select_line_tables(left_pane_tables);  // screen_line_offsets, screen_line_lengths, screen_line_word_counts
  screen_line_count = 0;
}
