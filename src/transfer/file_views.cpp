// File views (CNC thread): the reopen, start search, cache fill and drawing
// steps that update_file_view runs a little at a time, the cursor keys and
// the spread searches they start, and the view placement of the program view
// and the graphics page.
#include "transfer/file_views.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "interpreter/machine_queries.h"
#include "program/detokenizer.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

file_view_rec file_view_table[file_view_count];
int16_t current_file_view;
int16_t second_file_view;
int16_t view_free_mode;

namespace {

constexpr uint8_t long_names_version = 10;  // boards from this version take the name in front of the path
constexpr int16_t frame_title_label = 247;  // " REMOTE-"
constexpr int16_t frame_pgm_label = 246;    // "PGM "
constexpr int16_t pocket_text_size = 256;

char line_buffer[line_text_limit + 3];
char pocket_text_area[pocket_text_size];

// The text map's size, taken from the map itself.
constexpr int32_t text_map_rows = int32_t(std::size(screen_text_map));
constexpr int32_t text_map_columns = int32_t(std::size(screen_text_map[0]));

// What a row of a view showed when it was last printed: a row is left out
// of a drawing only when all of it is the same again and the text map still
// holds what the print left there.
constexpr int16_t kept_row_limit = int16_t(text_map_rows);
constexpr int16_t kept_row_width = 80;
struct kept_row_rec {
  int32_t cell;  // screen text cell of the row's first character; -1 unknown
  const graphics_driver_rec* driver;
  int16_t attr;
  uint8_t drawing, foreground, background, glyphs;
  char text[kept_row_width + 1];  // the characters handed to the print, zero-filled
  char map[kept_row_width];       // the text map's cells after the print
};
struct kept_rows_rec {
  int16_t allowed;  // the caller vouches that nothing else drew in the window
  int16_t valid;    // the rows below tell what the view printed last
  kept_row_rec rows[kept_row_limit];
};
kept_rows_rec kept_rows[file_view_count];

file_view_rec* view_of(int16_t view) { return view >= 0 && view < file_view_count ? &file_view_table[view] : nullptr; }

bool percent_line(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return *line == '%';
}

// Bounded copy; false (and "PATH IS TOO LONG") when text does not fit.
bool copy_path(char* dest, const char* text) {
  if (std::strlen(text) >= size_t(file_path_size)) {
    show_message("PATH IS TOO LONG", 0);
    return false;
  }
  std::strcpy(dest, text);
  return true;
}

// The line read into line_buffer with its line end and trailing blanks cut and " ;" appended; its length.
int16_t append_line_end_mark(char* text) {
  int16_t n = int16_t(std::strlen(text));
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
  if (n == 0) {
    text[n++] = ';';
  } else {
    text[n++] = ' ';
    text[n++] = ';';
  }
  text[n] = 0;
  return n;
}

// The stored length of the line at offset (end mark included), -1 when nothing can be read.
int16_t line_length_at(file_view_rec& v, int32_t offset) {
  if (seek_file_slot(v.slot, offset, 0) != 0) return -1;
  if (read_slot_line(line_buffer, int16_t(sizeof line_buffer), v.slot) == nullptr) return -1;
  return append_line_end_mark(line_buffer);
}

bool cache_reaches_end(const file_view_rec& v) { return v.complete == -1 && v.lengths[v.line_count] == -2; }

void refill(file_view_rec& v) {
  v.not_loaded = -1;
  v.pending = int16_t(v.pending & ~VIEW_FILLING);
}

// Filling the cache, at most 6 lines a call.
void fill_file_view(file_view_rec& v) {
  // 1. The first call of a fill.
  if (!(v.pending & VIEW_FILLING)) {
    // Sound form: the cache never starts before the program's first line,
    // the line after the opening '%'. A view moved to the file's offset 0
    // (the run position of a device program before its file was read)
    // would take the opening '%' for the closing one and show nothing.
    if (v.file_start >= 0 && v.first_offset < v.file_start) v.first_offset = v.file_start;
    if (v.file_start >= 0 && v.current_offset >= 0 && v.current_offset < v.file_start) v.current_offset = v.file_start;
    // A complete cache of lines that go on past it, which holds the new first
    // line further down (the run moved on near its last lines): its lines
    // from there are taken over and the file is read on after them, without
    // a seek back to lines already read. Only when the last fill cached every
    // line it read: then the file goes on at next_offset.
    v.fill_kept = 0;
    v.fill_shift = 0;
    v.fill_read_at = v.first_offset;
    if (v.complete == -1 && v.line_count > 1 && v.fill_lines == v.line_count && v.lengths[v.line_count] == -1) {
      for (int16_t k = 1; k < v.line_count; ++k)
        if (v.offsets[k] == v.first_offset) {
          v.fill_kept = int16_t(v.line_count - k);
          v.fill_shift = k;
          v.fill_read_at = v.next_offset;
          break;
        }
    }
    v.fill_offset = v.first_offset;
    v.fill_row = int16_t(v.row);
    v.fill_last_row = int16_t(v.row + v.lines - 1);
    v.fill_lines = 0;
    v.complete = 0;
    v.not_loaded = 0;
    v.pending = int16_t(v.pending | VIEW_FILLING);
  }
  // 2.
  if (seek_file_slot(v.slot, v.fill_kept > 0 ? v.fill_read_at : v.fill_offset, 0) != 0) {
    post_alarm(ALARM_DISK_FILE_OFFSET_NOT_FOUND);
    v.pending = 0;
    return;
  }
  // 3. Lines until the rows are used up.
  bool end_met = false;
  bool data_ended = false;
  for (int16_t read = 0;
       v.fill_row <= v.fill_last_row && read < file_view_lines_per_pass && v.fill_lines < file_view_cache_lines; ++read) {
    const int16_t i = v.fill_lines;
    if (v.fill_kept > 0) {
      // A line taken over counts as a line read, so the fill takes the same passes.
      const int16_t from = int16_t(i + v.fill_shift);
      --v.fill_kept;
      v.offsets[i] = v.offsets[from];
      v.lengths[i] = v.lengths[from];
      std::memmove(v.text[i], v.text[from], size_t(v.lengths[from]) + 1);
      v.fill_offset = v.fill_kept > 0 ? v.offsets[from + 1] : v.fill_read_at;
      if (v.offsets[i] == v.current_offset) v.current_index = i;
      v.fill_row = int16_t(v.fill_row + file_view_rows(v.lengths[i], v.width));
      ++v.fill_lines;
      continue;
    }
    v.offsets[i] = v.fill_offset;
    if (read_slot_line(line_buffer, int16_t(sizeof line_buffer), v.slot) == nullptr) {
      // Sound form: a file that ends without its closing '%' shows the lines
      // read so far once the read reports the end of the data.
      if (v.slot > 0 && file_request_slots[v.slot - 1].reader_end && file_request_slots[v.slot - 1].server_end) {
        data_ended = true;
        break;
      }
      return;  // the device has not answered yet: the next pass goes on
    }
    v.fill_offset = tell_file_slot(v.slot);
    const int16_t length = append_line_end_mark(line_buffer);
    std::memcpy(v.text[i], line_buffer, size_t(length) + 1);
    v.lengths[i] = length;
    if (v.offsets[i] == v.current_offset) v.current_index = i;
    if (percent_line(line_buffer)) {
      v.end_offset = v.offsets[i];
      end_met = true;
      break;
    }
    v.fill_row = int16_t(v.fill_row + file_view_rows(length, v.width));
    ++v.fill_lines;
  }
  // 4. Rows left, no end and room in the cache: the next pass goes on.
  if (v.fill_row <= v.fill_last_row && !end_met && !data_ended && v.fill_lines < file_view_cache_lines - 1) return;
  const int16_t count = v.fill_lines < file_view_cache_lines - 1 ? v.fill_lines : int16_t(file_view_cache_lines - 1);
  v.line_count = count;
  v.next_offset = v.fill_offset;
  if (data_ended) v.end_offset = v.fill_offset;
  v.offsets[count] = -1;
  v.lengths[count] = (end_met || data_ended) ? int16_t(-2) : int16_t(-1);
  if (v.current_index >= count || v.current_index < 0) v.current_index = count > 0 ? int16_t(count - 1) : int16_t(0);
  if (count > 0) v.current_offset = v.offsets[v.current_index];
  v.pending = VIEW_DRAW;
  v.complete = -1;
}

// The rows the cached lines first..last-1 take at width.
int32_t cached_rows(const file_view_rec& v, int16_t first, int16_t last, int32_t width) {
  int32_t rows = 0;
  for (int16_t i = first; i < last; ++i) rows += file_view_rows(v.lengths[i], width);
  return rows;
}

// A search for the address word on the input line from the current offset.
void start_view_search(int16_t view, file_view_rec& v, bool forward) {
  show_message(get_message_text(MESSAGE_PLEASE_WAIT), 0);
  const char letter = input_line[0];
  char value[number_text_limit + 2];
  char typed[input_line_size + 1];
  std::memcpy(typed, input_line + 1, size_t(input_line_length > 0 ? input_line_length - 1 : 0));
  typed[input_line_length > 0 ? input_line_length - 1 : 0] = 0;
  if (normalize_number_text(typed, value) < 0) {
    show_message(get_message_text(MESSAGE_NOT_FOUND), 0);
    return;
  }
  const int32_t from = v.current_offset >= 0 ? v.current_offset : v.first_offset;
  if (forward) start_forward_search(v.slot, view, letter, value, from, v.file_size);
  else start_backward_search(v.slot, view, letter, value, from, v.file_start);
}

bool refused(bool busy) {
  if (busy && !view_free_mode) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
    return true;
  }
  return false;
}

void key_home(file_view_rec& v) {
  v.first_offset = v.current_offset = v.file_start;
  v.current_index = 0;
  refill(v);
}

void key_end(int16_t view, file_view_rec& v) {
  int32_t at = v.file_size;
  int32_t rows = 0;
  int16_t count = 0;
  while (rows < v.lines - 1 && v.file_start < at) {
    const int32_t line = step_view_line_back(view, at);
    if (line >= at) break;
    const int16_t length = line_length_at(v, line);
    if (length < 0) break;
    const int32_t r = file_view_rows(length, v.width);
    if (rows + r > v.lines - 1 && count > 0) break;
    rows += r;
    ++count;
    at = line;
  }
  v.first_offset = at;
  v.current_index = int16_t(count > 0 ? count - 1 : 0);
  v.current_offset = -1;
  refill(v);
}

void key_page_up(int16_t view, file_view_rec& v) {
  if (v.first_offset <= v.file_start) {
    key_home(v);
    return;
  }
  int32_t want = v.lines;
  if (v.line_count > 1) want -= file_view_rows(v.lengths[0], v.width);
  int32_t at = v.first_offset;
  int32_t rows = 0;
  while (rows < want && at > v.file_start) {
    const int32_t line = step_view_line_back(view, at);
    if (line >= at) break;
    const int16_t length = line_length_at(v, line);
    if (length < 0) break;
    rows += file_view_rows(length, v.width);
    at = line;
  }
  v.first_offset = v.current_offset = at;
  v.current_index = 0;
  refill(v);
}

void key_page_down(int16_t view, file_view_rec& v) {
  if (cache_reaches_end(v)) {
    key_end(view, v);
    return;
  }
  v.first_offset = v.current_offset = v.line_count >= 2 ? v.offsets[v.line_count - 1] : v.next_offset;
  v.current_index = 0;
  refill(v);
}

void key_down(file_view_rec& v) {
  if (v.current_index + 2 < v.line_count) {
    ++v.current_index;
    v.current_offset = v.offsets[v.current_index];
    v.pending = int16_t(v.pending | VIEW_DRAW_LINE);
    return;
  }
  if (cache_reaches_end(v)) {
    if (v.current_index < v.line_count - 1) {
      ++v.current_index;
      v.current_offset = v.offsets[v.current_index];
      v.pending = int16_t(v.pending | VIEW_DRAW_LINE);
    }
    return;
  }
  // The line after the cache comes in; the first lines go until it has room.
  const int16_t length = line_length_at(v, v.next_offset);
  if (length < 0) return;
  const int32_t needed = file_view_rows(length, v.width);
  v.current_offset = v.current_index + 1 < v.line_count ? v.offsets[v.current_index + 1] : v.next_offset;
  int32_t rows = cached_rows(v, 0, v.line_count, v.width);
  int16_t first = 0;
  while (rows + needed > v.lines && first < v.line_count - 1) rows -= file_view_rows(v.lengths[first++], v.width);
  v.first_offset = v.offsets[first];
  v.current_index = -1;
  refill(v);
}

void key_up(int16_t view, file_view_rec& v) {
  if (v.current_index > 0) {
    --v.current_index;
    v.current_offset = v.offsets[v.current_index];
    v.pending = int16_t(v.pending | VIEW_DRAW_LINE);
    return;
  }
  if (v.first_offset <= v.file_start) return;
  v.first_offset = v.current_offset = step_view_line_back(view, v.first_offset);
  v.current_index = 0;
  refill(v);
}

}  // namespace

// --- fields ---

void set_file_view_path(int16_t view, const char* path) {
  file_view_rec* v = view_of(view);
  if (v == nullptr || !copy_path(v->path, path)) return;
  // An empty path closes the view's program; nothing is opened.
  if (path[0] != 0 && std::strcmp(path, v->opened_path) != 0) v->pending = VIEW_REOPEN;
}

void set_file_view_name(int16_t view, const char* name) {
  if (file_view_rec* v = view_of(view)) copy_path(v->name, name);
}

const char* get_file_view_path(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr ? v->path : "";
}

const char* get_file_view_name(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr ? v->name : "";
}

void set_file_view_window(int16_t view, int16_t column, int16_t row, int16_t width, int16_t lines, int16_t mode) {
  file_view_rec* v = view_of(view);
  if (v == nullptr) return;
  // A smaller window keeps the current line in sight.
  if (v->complete == -1 && lines < v->lines && v->current_index < v->line_count) {
    const int32_t above = 1 + cached_rows(*v, 0, v->current_index, width);
    if (above >= lines - 1) {
      const int32_t own = file_view_rows(v->lengths[v->current_index], width);
      if (own >= lines - 1) {
        v->first_offset = v->offsets[v->current_index];
        v->current_index = 0;
      } else {
        int16_t first = 0;
        while (first < v->current_index && 1 + cached_rows(*v, first, v->current_index, width) + own >= lines) ++first;
        v->first_offset = v->offsets[first];
        v->current_index = int16_t(v->current_index - first);
      }
      refill(*v);
    }
  }
  v->column = column;
  v->row = row;
  v->width = width;
  v->lines = lines;
  v->mode = mode;
}

void place_file_view(int16_t view, int16_t column, int16_t row, int16_t columns, int16_t rows) {
  set_file_view_window(view, column, row, columns, rows, 0);
}

void set_file_view_search(int16_t view, int16_t value) {
  if (file_view_rec* v = view_of(view)) v->keep_position = value;
}

void set_file_view_start(int16_t view, int32_t offset) {
  if (file_view_rec* v = view_of(view)) {
    v->first_offset = offset;
    v->not_loaded = -1;
  }
}

int32_t get_file_view_end(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr ? v->current_offset : -1;
}

int32_t get_file_view_top(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr ? v->file_start : -1;
}

int16_t get_file_view_slot(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr ? v->slot : int16_t(0);
}

void clear_file_view_slot(int16_t view) {
  if (file_view_rec* v = view_of(view)) v->slot = 0;
}

int16_t set_file_view_run_word(int16_t view, int16_t value) {
  file_view_rec* v = view_of(view);
  if (v == nullptr) return 0;
  const int16_t previous = v->run_word;
  v->run_word = value;
  return previous;
}

int16_t get_file_view_run_word(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr ? v->run_word : int16_t(0);
}

void mark_file_view_changed(int16_t view) {
  file_view_rec* v = view_of(view);
  if (v != nullptr && v->path[0] != 0) v->pending = VIEW_REOPEN;
}

void invalidate_file_view(int16_t view) {
  if (file_view_rec* v = view_of(view)) v->not_loaded = -1;
}

int16_t file_view_is_current(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr && v->not_loaded == 0 && v->pending == 0 ? int16_t(-1) : int16_t(0);
}

int16_t file_view_loaded(int16_t view) { return file_view_is_current(view); }

void reset_file_view(int16_t view, int16_t keep_position) {
  file_view_rec* v = view_of(view);
  if (v == nullptr) return;
  v->slot = 0;
  v->opened_path[0] = 0;
  v->complete = 0;
  v->not_loaded = 0;
  if (!keep_position) v->file_start = -1;
  if (get_file_program_count() > 0) v->keep_position = 0;
}

int16_t select_file_view(int16_t view) {
  const int16_t previous = current_file_view;
  if (view_of(view) == nullptr) return previous;
  current_file_view = second_file_view = view;
  for (int16_t n = 0; n < file_view_count; ++n) {
    if (n == view) file_view_table[n].flags |= VIEW_SELECTED_BIT;
    else file_view_table[n].flags &= ~VIEW_SELECTED_BIT;
  }
  return previous;
}

// --- work ---

int16_t update_file_view(int16_t view) {
  file_view_rec* vp = view_of(view);
  if (vp == nullptr) return -1;
  file_view_rec& v = *vp;
  if (view == current_file_view) run_file_search_task();
  if (v.pending == 0 && v.not_loaded == 0) return -1;
  // 1. Reopen.
  if (v.pending & VIEW_REOPEN) {
    if (v.slot != 0) {
      v.complete = 0;
      close_file_slot(v.slot);
      v.slot = 0;
    }
    char full[2 * file_path_size];
    std::snprintf(full, sizeof full, "%s%s", file_board_version_major >= long_names_version ? v.name : "", v.path);
    if (std::strlen(full) >= size_t(file_path_size)) {
      show_message("PATH IS TOO LONG", 0);
      v.pending = 0;
      return 0;
    }
    v.slot = open_file_any_case(full);
    if (v.slot == 0) {
      post_alarm(ALARM_FNC_FILE_NOT_FOUND);
      v.pending = 0;
      return 0;
    }
    if (get_file_program_count() == 1) set_file_program_count(2);
    v.pending = VIEW_FIND_START;
    return 0;
  }
  // 2. The start: the line after the first '%'.
  if (v.pending & VIEW_FIND_START) {
    if (check_slot_readable(v.slot) != 0) return 0;
    std::strcpy(v.opened_path, v.path);
    v.file_size = get_file_slot_size(v.slot);
    seek_file_slot(v.slot, 0, 0);
    bool found = false;
    while (!found && read_slot_line(line_buffer, int16_t(sizeof line_buffer), v.slot) != nullptr && !reset_abort_word.load())
      found = percent_line(line_buffer);
    if (!found) {
      post_alarm(ALARM_FILE_EMPTY_PROG);
      v.pending = 0;
      return 0;
    }
    const int32_t after = tell_file_slot(v.slot);
    if (v.keep_position) {
      v.first_offset = v.current_offset;
      v.current_index = -1;
    } else {
      v.first_offset = v.current_offset = after;
      v.current_index = 0;
    }
    v.keep_position = 1;
    v.file_start = after;
    v.end_offset = v.file_size;
    v.pending = int16_t(v.pending & ~VIEW_FIND_START);
    v.not_loaded = -1;
    return 0;
  }
  // 3. Fill; an incomplete cache waits for the next pass.
  if ((v.pending & VIEW_FILLING) || v.not_loaded) {
    fill_file_view(v);
    if (v.complete != -1) return 0;
  }
  // 4.
  if (v.pending & (VIEW_DRAW | VIEW_DRAW_LINE)) draw_file_view(view);
  v.pending = 0;
  return -1;
}

void set_file_view_line(int16_t view, int32_t offset) {
  file_view_rec* vp = view_of(view);
  if (vp == nullptr || offset < 0) return;
  file_view_rec& v = *vp;
  if (v.complete == -1) {
    const int16_t near_end = v.line_count > 3 ? int16_t(v.line_count - 3) : int16_t(0);
    const bool before = v.line_count == 0 || offset < v.offsets[0];
    const bool past = (offset > v.offsets[near_end] && v.lengths[v.line_count] != -2) || offset >= v.end_offset;
    if (before || past) {
      v.first_offset = offset >= v.end_offset ? step_view_line_back(view, v.end_offset) : offset;
      v.current_index = 0;
      v.not_loaded = -1;
    } else {
      int16_t i = 0;
      while (i + 1 < v.line_count && v.offsets[i + 1] <= offset) ++i;
      v.current_index = i;
      v.pending = int16_t(v.pending | VIEW_DRAW_LINE);
    }
  }
  v.current_offset = offset;
}

void set_current_file_view_line(int32_t offset) { set_file_view_line(current_file_view, offset); }

int16_t handle_file_view_key(int16_t view, int16_t key) {
  file_view_rec* vp = view_of(view);
  if (vp == nullptr) return key;
  file_view_rec& v = *vp;
  switch (key) {
    case KUP:
    case KDOWN:
      if (refused(is_machine_in_motion() != 0)) return 0;
      if (input_line_length > 0) start_view_search(view, v, key == KDOWN);
      else if (v.complete == -1 && key == KUP) key_up(view, v);
      else if (v.complete == -1) key_down(v);
      return 0;
    case KHOME:
    case KEND:
    case KPUP:
    case KPDOWN:
      if (refused(is_machine_busy() != 0)) return 0;
      if (key == KHOME) key_home(v);
      else if (key == KEND) key_end(view, v);
      else if (key == KPUP) key_page_up(view, v);
      else key_page_down(view, v);
      return 0;
    case KPROGF:
      invalidate_file_view(current_file_view);
      return key;
    case KFUN1:
    case KFUN2:
      show_message(get_message_text(MESSAGE_WRONG_MODE), 0);
      return 0;
    default: return key;
  }
}

void close_file_view(int16_t view) {
  file_view_rec* v = view_of(view);
  if (v == nullptr) return;
  if (v->slot != 0) close_file_slot(v->slot);
  v->slot = 0;
  v->opened_path[0] = 0;
  v->complete = 0;
}

void close_all_file_views() {
  for (int16_t n = 0; n < file_view_count; ++n) close_file_view(n);
}

int32_t step_view_line_back(int16_t view, int32_t offset) {
  file_view_rec* v = view_of(view);
  if (v == nullptr || offset <= 0) return 0;
  const int32_t begin = offset > line_text_limit ? offset - line_text_limit : 0;
  if (seek_file_slot(v->slot, begin, 0) != 0) return begin;
  // Line starts from begin up to offset: the last one before offset is the line before it.
  int32_t previous = begin;
  for (int32_t at = begin; at < offset;) {
    previous = at;
    if (read_slot_line(line_buffer, int16_t(sizeof line_buffer), v->slot) == nullptr) break;
    const int32_t next = tell_file_slot(v->slot);
    if (next <= at) break;
    at = next;
  }
  return previous;
}

namespace {

// Prints a row of the view unless skip allows leaving it out and it would
// show what it shows; true when printed.
bool print_view_row(const file_view_rec& v, kept_rows_rec& k, int32_t row, const char* text, int16_t attr, bool skip) {
  const int32_t index = row - v.row;
  const graphics_driver_rec* d = current_graphics_driver;
  kept_row_rec* m = index >= 0 && index < kept_row_limit ? &k.rows[index] : nullptr;
  int32_t col = -1, line = -1;
  if (d != nullptr) {
    col = v.column + d->viewport_column;
    line = row + d->viewport_row;
  }
  // Text that starts with a wide-text mark reads past the row's width.
  const bool known = m != nullptr && d != nullptr && v.column >= 0 && row >= 0 && line >= 0 && line < text_map_rows && col >= 0 &&
                     col + v.width <= text_map_columns && v.width > 0 && v.width <= kept_row_width && uint8_t(text[0]) < 127;
  char shown[kept_row_width + 1] = {};
  if (known)
    for (int32_t i = 0; i < v.width && text[i] != 0; ++i) shown[i] = text[i];
  if (skip && known && m->cell == line * text_map_columns + col && m->driver == d && m->attr == attr &&
      m->drawing == d->drawing_colour && m->foreground == d->foreground && m->background == d->background &&
      m->glyphs == glyph_drawing_enabled && std::memcmp(m->text, shown, sizeof shown) == 0 &&
      std::memcmp(m->map, &screen_text_map[line][col], size_t(v.width)) == 0)
    return false;
  print_text_field(text, int16_t(v.width), int16_t(v.column), int16_t(row), attr, 0);
  if (m == nullptr) return true;
  m->cell = -1;
  if (!known) return true;
  m->cell = line * text_map_columns + col;
  m->driver = d;
  m->attr = attr;
  m->drawing = d->drawing_colour;
  m->foreground = d->foreground;
  m->background = d->background;
  m->glyphs = glyph_drawing_enabled;
  std::memcpy(m->text, shown, sizeof shown);
  std::memcpy(m->map, &screen_text_map[line][col], size_t(v.width));
  return true;
}

}  // namespace

void draw_file_view(int16_t view) {
  file_view_rec* vp = view_of(view);
  if (vp == nullptr) return;
  file_view_rec& v = *vp;
  kept_rows_rec& k = kept_rows[view];
  // Rows are left out only while the caller allows it and the kept rows tell
  // what the view printed last; a drawing leaves every row it covers known.
  const bool skip = k.allowed != 0 && k.valid != 0;
  if (!skip)
    for (kept_row_rec& m : k.rows) m.cell = -1;
  k.valid = v.lines > 0 && v.lines <= kept_row_limit ? int16_t(1) : int16_t(0);
  const bool running = cycle_running != 0;
  const uint8_t normal = get_foreground();
  int32_t row = v.row;
  const int32_t last = v.row + v.lines - 1;
  bool last_printed = true;
  for (int16_t i = 0; i < v.line_count && row <= last; ++i) {
    if (running) set_contrast_colour(uint8_t(i == v.current_index ? par<746>() : i > v.current_index ? par<744>() : par<745>()));
    const int16_t attr = i == v.current_index ? int16_t(1) : int16_t(0);
    for (int32_t start = 0; row <= last && (start == 0 || start < v.lengths[i]); start += v.width)
      last_printed = print_view_row(v, k, row++, v.text[i] + start, attr, skip);
  }
  if (running) set_foreground(normal);
  for (; row <= last; ++row) last_printed = print_view_row(v, k, row, "", 0, skip);
  // The text cursor ends where the last row's print leaves it.
  if (!last_printed) goto_text_cell(int16_t(v.column + v.width), int16_t(last));
  v.pending = 0;
}

void allow_file_view_row_skip(int16_t view, int16_t allow) {
  if (view_of(view) != nullptr) kept_rows[view].allowed = allow;
}

void forget_file_view_rows(int16_t view) {
  if (view_of(view) != nullptr) kept_rows[view].valid = 0;
}

void draw_file_view_lines(int16_t view, int16_t previous_index) {
  file_view_rec* vp = view_of(view);
  if (vp == nullptr) return;
  file_view_rec& v = *vp;
  const int16_t shown[2] = {previous_index, v.current_index};
  for (int16_t i : shown) {
    if (i < 0 || i >= v.line_count) continue;
    int32_t row = v.row + cached_rows(v, 0, i, v.width);
    const int16_t attr = i == v.current_index ? int16_t(1) : int16_t(0);
    for (int32_t start = 0; row < v.row + v.lines && (start == 0 || start < v.lengths[i]); start += v.width)
      print_text_field(v.text[i] + start, int16_t(v.width), int16_t(v.column), int16_t(row++), attr, 0);
  }
}

void draw_file_view_frame(int16_t view, int16_t on) {
  file_view_rec* v = view_of(view);
  if (v == nullptr || v->mode != 1) return;
  const int16_t x0 = int16_t(v->column * 8 - 4), y0 = int16_t(v->row * 14 - 4);
  const int16_t x1 = int16_t((v->column + v->width) * 8 + 3), y1 = int16_t((v->row + v->lines) * 14 + 3);
  char device[40];
  get_device_label(current_device, device, sizeof device);
  char title[96];
  std::snprintf(title, sizeof title, "%s%s %s", get_label_text(frame_title_label), device,
                get_label_text(frame_pgm_label));
  if (on) {
    draw_hline(x0, x1, y0);
    draw_hline(x0, x1, y1);
    draw_vline(x0, y0, y1);
    draw_vline(x1, y0, y1);
  } else {
    erase_hline(x0, x1, y0);
    erase_hline(x0, x1, y1);
    erase_vline(x0, y0, y1);
    erase_vline(x1, y0, y1);
  }
  print_text_field(on ? title : "", int16_t(v->width), int16_t(v->column), int16_t(v->row - 1), 0, 2);
}

// --- the program view's names for a device-file record ---

void leave_device_program() {
  close_all_file_views();
  for (int16_t n = 0; n < file_program_limit; ++n) close_file_program(n);
}

const char* get_file_slot_name(int16_t) { return ""; }

const char* get_file_slot_path(int16_t record) {
  const file_program_rec* r = get_file_program(record);
  return r != nullptr ? r->path : "";
}

void reselect_remote_file_view() {
  const int16_t view = current_file_view;
  file_view_rec& v = file_view_table[view];
  if (v.path[0] == 0) return;
  char name[file_path_size];
  char path[file_path_size];
  std::strcpy(name, v.name);
  std::strcpy(path, v.path);
  const int16_t slot = v.slot;
  select_file_view(view);
  reset_file_view(view, 1);
  if (slot != 0) close_file_slot(slot);
  close_all_file_views();
  reset_file_programs();
  set_file_view_name(view, name);
  // From version 10 on the view opens its name joined in front of its path,
  // so the path is the program's path without that name (else it would be
  // joined twice); below, the program's path is the file name alone.
  const char* program = file_program_path[0] != 0 ? file_program_path : path;
  const size_t n = std::strlen(name);
  if (file_board_version_major >= long_names_version && n > 0 && std::strncmp(program, name, n) == 0) program += n;
  set_file_view_path(view, program);
  invalidate_file_view(view);
}

// --- without a caller in this system ---

const char* get_current_line_text(int16_t view) {
  const file_view_rec* v = view_of(view);
  if (v == nullptr || v->current_index < 0 || v->current_index >= v->line_count) return "";
  return v->text[v->current_index];
}

void print_text_slice(int16_t start, int16_t end, int16_t width) {
  int16_t printed = 0;
  for (int16_t i = start; i <= end && i < block_line_buffer_size && block_line_buffer[i] != 0 && printed < width;
       ++i, ++printed)
    put_char(block_line_buffer[i]);
  for (; printed < width; ++printed) put_char(' ');
}

int32_t parse_o_number(const char* text, int16_t length) {
  if (length < 2 || length > 6 || text[0] != 'O') return -1;
  int32_t n = 0;
  for (int16_t i = 1; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

int16_t get_current_file_view() { return current_file_view; }
int16_t get_view_free_mode() { return view_free_mode; }
char* get_pocket_text_area() { return pocket_text_area; }

void set_file_view_state_word(int16_t view, int16_t value) {
  if (file_view_rec* v = view_of(view)) v->pending = value;
}

int32_t get_file_view_first(int16_t view) {
  const file_view_rec* v = view_of(view);
  return v != nullptr ? v->first_offset : -1;
}

void set_file_view_top(int16_t view, int32_t offset) {
  if (file_view_rec* v = view_of(view)) v->file_start = offset;
}

void set_second_file_view_line(int32_t offset) { set_file_view_line(second_file_view, offset); }

void reset_file_view_words() {
  std::memset(file_view_table, 0, sizeof file_view_table);
  for (file_view_rec& v : file_view_table) {
    v.file_start = -1;
    v.current_offset = -1;
  }
  current_file_view = 0;
  second_file_view = 0;
  view_free_mode = 0;
  line_buffer[0] = 0;
  pocket_text_area[0] = 0;
  std::memset(kept_rows, 0, sizeof kept_rows);
}
