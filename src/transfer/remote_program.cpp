// Programs run from device files (CNC thread): the open-file records, the
// block reader the interpreter calls for each block of an FNC program, and
// the searches of program text for address words, at once and spread over
// the passes of the program pages.
#include "transfer/remote_program.h"

#include <cstdio>
#include <cstring>

#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "program/detokenizer.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/file_requests.h"

// Keeps a small table of open program files and hands the interpreter one tokenised block per text
// line of the current one. Opening a file only fills its record; the start of the program is found
// at the first block read, once the device slot is readable. The current record's position,
// file_program_pos and the slot's own read position have to agree, so the searches that read
// through the same slot put it back afterwards. Long searches for the file view run as a task of a
// few lines per pass, called until it clears itself.
file_program_rec file_program_table[file_program_limit];
// Index into the table; -1 means that no file is selected, and the functions that ask for the
// current record then get a null pointer.
int16_t current_file_program;
int16_t file_program_count;
// 0 when the last file was opened with no other file open, 1 when it was opened on top of another.
int16_t file_subfile_flag;
char file_program_path[file_path_size];
// Follows the position of the current record. A negative value means that no place is set, and the
// start of the program is taken instead.
int32_t file_program_pos;
// One-shot request: the next program start is taken from the file view instead of looking for '%',
// and the flag is cleared once it has been used.
uint8_t use_view_start;
uint8_t file_block_buffer[file_block_buffer_size];
// Offset at which the last block read began, while file_program_pos stands behind it.
int32_t device_block_position;
// Length of the last line read, without its line end unless it was a '%' line; find_char_in_line
// takes it as its bound.
int16_t file_line_length;
int32_t file_view_read_end;
int16_t (*file_search_task)();

namespace {

constexpr int16_t search_lines_per_step = 10;
constexpr int16_t long_line = 79;          // lines from this length may lose the end of their comment
constexpr int16_t cut_column = 77;         // ".." goes here, ')' CR LF after it
constexpr int16_t shortened_length = 82;
constexpr const char* too_long_text = "PATH IS TOO LONG";

// The spread search under way.
struct search_state_rec {
  int16_t slot;
  int16_t view;
  int32_t start;     // the line the search began on (never a match)
  int32_t position;  // the next line to look at
  int32_t limit;     // where the search ends
  char letter;
  char value[number_text_limit + 2];
};
search_state_rec search_state;

// Scratch line shared by the start search, the line-end lookup and all searches. The text of the
// current block is in token_text_buffer instead, so a search does not overwrite it.
char line_buffer[line_text_limit + 3];

bool is_separator(char c) { return c == '/' || c == '\\'; }

file_program_rec* current_record() { return get_file_program(current_file_program); }

// dest := a + b when it fits size bytes, else "PATH IS TOO LONG" and false.
bool join_path(char* dest, size_t size, const char* a, const char* b) {
  const size_t la = std::strlen(a), lb = std::strlen(b);
  // The 1 is for the closing zero. When the result does not fit, dest is left untouched.
  if (la + lb + 1 > size) {
    show_message(too_long_text, 0);
    return false;
  }
  std::memcpy(dest, a, la);
  std::memcpy(dest + la, b, lb + 1);
  return true;
}

// The first non-blank character of a line is '%'.
bool percent_line(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return *line == '%';
}

// A line matches when letter is in it with value (normalised; empty matches any).
bool line_matches(const char* line, char letter, const char* value) {
  const char* at = find_address_word(line, letter);
  if (at == nullptr) return false;
  if (value[0] == 0) return true;
  char got[number_text_limit + 2];
  // A number too long to normalise never matches.
  if (normalize_number_text(at + 1, got) < 0) return false;
  return std::strcmp(got, value) == 0;
}

// The value text of an integer, normalised.
void value_text(int32_t value, char* out) {
  char raw[16];
  std::snprintf(raw, sizeof raw, "%ld", long(value));
  normalize_number_text(raw, out);
}

// Keeps the first block of '%'-less lines and the line's text in file_block_buffer.
void write_block(int16_t items) {
  // Four bytes frame the items: '@', the length, ';' and the length again. No items give the empty
  // block '@' 4 ';' 4, which is what a '%' line becomes.
  const int16_t length = int16_t(items + 4);
  file_block_buffer[0] = '@';
  file_block_buffer[1] = uint8_t(length);
  std::memcpy(file_block_buffer + 2, block_line_buffer, size_t(items));
  file_block_buffer[length - 2] = ';';
  file_block_buffer[length - 1] = uint8_t(length);
  // The buffer is reused, so the zeros keep the rest of a longer earlier block from being read as
  // a following one.
  file_block_buffer[length] = 0;
  file_block_buffer[length + 1] = 0;
}

// Opening the program's start: the line after the first '%'.
int16_t load_file_program_start() {
  file_program_rec* r = current_record();
  // 1. A slot that is not readable yet waits for the next call.
  if (r == nullptr || check_slot_readable(r->slot) != 0) return -1;
  int32_t position;
  // 2. The file view's start, when the view knows it.
  if (use_view_start && get_file_view_top(current_file_view) >= 0) {
    r->start_offset = get_file_view_top(current_file_view);
    // A place set beforehand wins over the top of the view, so the program can begin in its middle
    // while start_offset still names its beginning.
    position = file_program_pos >= 0 ? file_program_pos : r->start_offset;
    use_view_start = 0;
  } else {
    // 3. Lines up to the '%' line.
    seek_file_slot(r->slot, 0, 0);
    for (;;) {
      if (read_slot_line(line_buffer, int16_t(sizeof line_buffer), r->slot) == nullptr) {
        post_alarm(ALARM_FILE_MARKER_MISSING);
        return -1;
      }
      if (percent_line(line_buffer)) break;
    }
    // The slot now stands behind the '%' line, which is the offset of the first program line.
    position = tell_file_slot(r->slot);
    r->start_offset = position;
  }
  // 4.
  file_program_pos = position;
  // When the start came from the view, the slot has not been moved yet.
  seek_file_slot(r->slot, position, 0);
  r->position = position;
  r->size = get_file_slot_size(r->slot);
  r->loaded = 1;
  return 0;
}

}  // namespace

// --- records ---

file_program_rec* get_file_program(int16_t record) {
  return record >= 0 && record < file_program_limit ? &file_program_table[record] : nullptr;
}

void reset_file_programs() {
  // The files are closed before the count and the current index are reset, because
  // close_file_program counts down as it goes.
  for (int16_t n = 0; n < file_program_limit; ++n)
    if (file_program_table[n].slot != 0) close_file_program(n);
  file_program_count = 0;
  current_file_program = -1;
  use_view_start = 1;
  if (get_setting(SETTING_RESET_PROGRAM_POINTER)) file_program_pos = -1;
}

// Makes the new file current and returns 0, or returns an alarm number that the caller has to
// post. Nothing is read yet: loaded 0 and size -1 stay until the first block is asked for.
int16_t open_file_program(const char* path) {
  // A bare name lies in the folder of the file that calls it.
  char full[file_path_size];
  // The folder text ends in its separator, so the two parts are simply joined: a call of "B.nc"
  // from "PARTS/A.nc" opens "PARTS/B.nc".
  if (std::strpbrk(path, "/\\") == nullptr && current_record() != nullptr) {
    char folder[file_path_size];
    get_file_program_folder(current_file_program, folder);
    if (!join_path(full, sizeof full, folder, path)) return ALARM_FNC_FILE_NOT_FOUND;
  } else if (!join_path(full, sizeof full, "", path)) {
    return ALARM_FNC_FILE_NOT_FOUND;
  }
  int16_t free = -1;
  for (int16_t n = 0; n < file_program_limit && free < 0; ++n)
    if (file_program_table[n].slot == 0) free = n;
  if (free < 0) return ALARM_TOO_MANY_FILES;
  const int16_t slot = open_file_any_case(full);
  // Slot 0 means the file did not open. When all device slots are taken that is reported as too
  // many files, otherwise as a file not found.
  if (slot == 0) return file_slot_count >= file_slot_limit ? ALARM_TOO_MANY_FILES : ALARM_FNC_FILE_NOT_FOUND;
  // Must be set before the count goes up, so that it tells whether another file was already open.
  file_subfile_flag = file_program_count == 0 ? int16_t(0) : int16_t(1);
  file_program_rec& r = file_program_table[free];
  std::memcpy(r.path, full, sizeof r.path);
  r.loaded = 0;
  r.position = 0;
  r.start_offset = 0;
  r.size = -1;
  r.slot = slot;
  current_file_program = free;
  ++file_program_count;
  return 0;
}

// Closing a record twice does no harm, as slot 0 marks it free. current_file_program is not
// changed, so a caller that returns to another file has to select it.
void close_file_program(int16_t record) {
  file_program_rec* r = get_file_program(record);
  if (r == nullptr || r->slot == 0) return;
  close_file_slot(r->slot);
  r->slot = 0;
  r->loaded = 0;
  if (file_program_count > 0) --file_program_count;
}

void select_file_program(int16_t record) {
  if (get_file_program(record) == nullptr) return;
  current_file_program = record;
  file_program_pos = file_program_table[record].position;
}

int32_t get_file_program_offset(int16_t record) {
  const file_program_rec* r = get_file_program(record);
  return r != nullptr ? r->start_offset : 0;
}

int32_t get_file_program_position() {
  const file_program_rec* r = current_record();
  return r != nullptr ? r->position : 0;
}

int32_t tell_file_program() { return get_file_program_position(); }

// Before the file is loaded only the numbers change. load_file_program_start then uses
// file_program_pos if it starts from the view, and otherwise overwrites it with the line behind
// '%'.
void seek_file_program(int32_t offset) {
  file_program_rec* r = current_record();
  file_program_pos = offset;
  if (r == nullptr) return;
  r->position = offset;
  if (r->slot != 0 && r->loaded) seek_file_slot(r->slot, offset, 0);
}

// Leaves the block in file_block_buffer and the reader standing at offset, not behind the block
// and not where it stood before the call.
int16_t read_file_program_block_at(int32_t offset) {
  seek_file_program(offset);
  const int16_t result = read_next_file_block();
  seek_file_program(offset);
  return result;
}

int16_t get_file_program_slot() {
  const file_program_rec* r = current_record();
  return r != nullptr ? r->slot : int16_t(0);
}

int16_t get_current_file_program() { return current_file_program; }

void set_file_program_path(const char* path) {
  char kept[file_path_size];
  // Joining with an empty first part serves as the length check; a path that is too long leaves
  // the old one in place.
  if (!join_path(kept, sizeof kept, "", path)) return;
  std::memcpy(file_program_path, kept, sizeof kept);
}

const char* get_file_program_path() { return file_program_path; }

const char* get_file_program_name(int16_t record) {
  const file_program_rec* r = get_file_program(record);
  if (r == nullptr) return "";
  const char* name = r->path;
  for (const char* p = r->path; *p; ++p)
    if (is_separator(*p)) name = p + 1;
  return name;
}

void get_file_program_folder(int16_t record, char* out) {
  out[0] = 0;
  const file_program_rec* r = get_file_program(record);
  if (r == nullptr) return;
  // The length runs up to the name, so the separator is included: "PARTS/SUB/A.nc" gives
  // "PARTS/SUB/". A bare name gives an empty folder. out needs room for file_path_size characters.
  const size_t length = size_t(get_file_program_name(record) - r->path);
  std::memcpy(out, r->path, length);
  out[length] = 0;
}

// This pair works on file_subfile_flag; the number of open files is in file_program_count and is
// not touched.
void set_file_program_count(int16_t n) { file_subfile_flag = n; }
int16_t get_file_program_count() { return file_subfile_flag; }

// --- blocks ---

int16_t read_next_file_block() {
  // Returns 0 with a block in file_block_buffer, -1 for a line or position that failed, -2 when no
  // file is ready and -3 at the end of the file.
  file_program_rec* r = current_record();
  if (r == nullptr || r->slot == 0) return -2;
  // 1.
  if (!r->loaded && load_file_program_start() != 0) return -2;
  // 2. One line of at most 500 characters.
  const int32_t before = tell_file_slot(r->slot);
  device_block_position = before;
  char* text = token_text_buffer;
  // Room for 500 characters and the line end.
  if (read_slot_line(text, line_text_limit + 3, r->slot) == nullptr) {
    // Slots are numbered from 1, hence the - 1. A read that gives nothing while reader_end is not
    // set goes on as an empty line.
    if (file_request_slots[r->slot - 1].reader_end) return -3;
    text[0] = 0;
  }
  // 3. A long line whose comment runs past column 78 loses the comment's end.
  int16_t d = int16_t(std::strlen(text));
  if (d >= long_line) {
    const char* open = std::strchr(text, '(');
    const char* close = std::strrchr(text, ')');
    // The comment must open early enough for "..)" to fall inside it. With '(' at 10 and ')' at
    // 97, dots go to 77 and 78, ')' to 79 and CR LF to 80 and 81, which makes the length 82. Only
    // the text in memory is shortened; the file position still moves by the full line.
    if (close != nullptr && close - text > cut_column + 1 && open != nullptr && open - text < cut_column - 3) {
      std::memcpy(text + cut_column, "..)\r\n", 6);
      d = shortened_length;
    }
  }
  file_line_length = d;
  // 4. The block, unless it is the '%' line.
  if (!percent_line(text)) {
    int16_t n = d;
    while (n > 0 && uint8_t(text[n - 1]) < ' ') --n;
    file_line_length = n;
    // The line end is not tokenised: it would end the line in an empty block of its own.
    const int16_t items = tokenize_block_text(n);
    // The negative result carries the alarm number, which is queued as a block of its own. The
    // return comes before the positions are moved, so r->position is not advanced past the bad
    // line.
    if (items < 0) {
      queue_special_block(int16_t(-items));
      return -1;
    }
    write_block(items);
  } else {
    write_block(0);
  }
  // 5. The file position moves by the bytes the line took.
  const int32_t position = tell_file_slot(r->slot);
  if (position < 0) {
    post_alarm(ALARM_DISK_FILE_NOT_FOUND);
    return -1;
  }
  r->position = position;
  file_program_pos = position;
  return 0;
}

int32_t file_read_line_end(int32_t offset) {
  file_program_rec* r = current_record();
  if (r == nullptr || r->slot == 0) return offset;
  // The lookup reads through the slot the program is running from, so its read position is kept
  // and put back. When nothing can be read, the given offset comes back.
  const int32_t kept = tell_file_slot(r->slot);
  seek_file_slot(r->slot, offset, 0);
  int32_t end = offset;
  if (read_slot_line(line_buffer, int16_t(sizeof line_buffer), r->slot) != nullptr) end = tell_file_slot(r->slot);
  seek_file_slot(r->slot, kept, 0);
  return end;
}

int32_t get_file_read_line_end(int16_t) { return file_read_line_end(get_file_program_position()); }

int32_t remote_file_start_position() { return get_file_program_offset(current_file_program < 0 ? 0 : current_file_program); }

int16_t format_file_code(int32_t number, char* out, int16_t size) {
  char name[24];
  // With -1 the name is already in out and only gets ".nc" behind it. Otherwise out is written
  // from the start: 1234 is formatted as "001234", the first zero gives way to 'O', and
  // "O01234.nc" with length 9 results. 0 means that it did not fit.
  if (number == -1) {
    const size_t kept = std::strlen(out);
    if (kept + 4 > size_t(size)) return 0;
    std::memcpy(out + kept, ".nc", 4);
    return int16_t(kept + 3);
  }
  const int n = std::snprintf(name, sizeof name, "%06ld", long(number));
  name[0] = 'O';
  if (n < 0 || n + 4 > size) {
    if (size > 0) out[0] = 0;
    return 0;
  }
  std::snprintf(out, size_t(size), "%s.nc", name);
  return int16_t(n + 3);
}

// --- searches ---

int16_t normalize_number_text(const char* text, char* out) {
  // Brings different spellings of a number to one text that strcmp can compare: "007.500" becomes
  // "7.5", "0.05" becomes ".05" and "+5" becomes "5". The point is kept, so "5" and "5." stay
  // different.
  char digits[number_text_limit + 2];
  int16_t n = 0;       // digits kept
  int16_t read = 0;    // characters read
  bool point = false, minus = false, sign = false, any_zero = false, started = false;
  for (;; ++read) {
    const char c = text[read];
    if (c >= '0' && c <= '9') {
      // Leading zeros are only remembered, so that a number made of nothing but zeros can still
      // come out as "0".
      if (c == '0' && !started) {
        any_zero = true;
        continue;
      }
      started = true;
      if (n < number_text_limit) digits[n++] = c;
    } else if (c == '.' && !point) {
      // Sound form: zeros right after the point are kept, so 0.05 and 0.5 differ.
      point = true;
      started = true;
      digits[n < number_text_limit ? n++ : n] = '.';
    } else if ((c == '-' || c == '+') && !sign && !point && n == 0 && !any_zero) {
      sign = true;
      minus = c == '-';
    } else {
      break;
    }
  }
  // The bound counts all characters read, including the sign and the zeros left out. As n is never
  // larger than read, a number that passes here has lost no digit.
  if (read >= number_text_limit) return -1;
  // Trailing zeros after the point go; the point stays.
  if (point) {
    int16_t dot = 0;
    while (digits[dot] != '.') ++dot;
    while (n > dot + 1 && digits[n - 1] == '0') --n;
  }
  int16_t k = 0;
  if (n == 0 && any_zero) digits[n++] = '0';
  if (minus && n > 0) out[k++] = '-';
  std::memcpy(out + k, digits, size_t(n));
  k = int16_t(k + n);
  out[k] = 0;
  return k;
}

const char* find_address_word(const char* line, char letter) {
  // A line number counts only in the first column.
  if (letter == 'N') return line[0] == 'N' ? line : nullptr;
  bool comment = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '(') comment = true;
    else if (*p == ')') comment = false;
    else if (!comment && *p == letter) {
      // The letter must be followed by a number, so the T of "THEN" is not taken for a T word.
      const char next = p[1];
      if ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '.') return p;
    }
  }
  return nullptr;
}

int16_t find_char_in_line(const char** pointer, char ch) {
  // Works on the line last read, whose length is in file_line_length. The caller's pointer moves
  // only when the character is found.
  const int16_t limit = file_line_length < line_text_limit - 2 ? file_line_length : int16_t(line_text_limit - 2);
  for (int16_t i = 0; i < limit && (*pointer)[i]; ++i)
    if ((*pointer)[i] == ch) {
      *pointer += i;
      return 0;
    }
  return -1;
}

int32_t search_file_forward(int16_t slot, char letter, const char* value, int32_t from, int32_t to) {
  if (seek_file_slot(slot, from, 0) != 0) return -1;
  for (int32_t at = from; at < to;) {
    if (read_slot_line(line_buffer, int16_t(sizeof line_buffer), slot) == nullptr) return -1;
    const int32_t next = tell_file_slot(slot);
    // The line the search starts on is passed over, so repeating a search moves on to the next
    // place. While a cycle runs it does count.
    if (line_matches(line_buffer, letter, value) && (at != from || cycle_running)) return at;
    at = next;
  }
  return -1;
}

int32_t search_file_backward(int16_t slot, int16_t view, char letter, const char* value, int32_t from, int32_t limit) {
  for (int32_t at = from; at > limit;) {
    const int32_t line = step_view_line_back(view, at);
    // A step that does not lead further back ends the search; otherwise it would stay on the same
    // line for ever.
    if (line >= at) return -1;
    if (seek_file_slot(slot, line, 0) != 0 || read_slot_line(line_buffer, int16_t(sizeof line_buffer), slot) == nullptr)
      return -1;
    if (line_matches(line_buffer, letter, value)) return line;
    at = line;
  }
  return -1;
}

int32_t find_code_in_file(int16_t letter, int32_t value, int32_t from, int32_t wrap) {
  file_program_rec* r = current_record();
  if (r == nullptr || r->slot == 0) return -1;
  char text[number_text_limit + 2];
  value_text(value, text);
  const int32_t size = get_file_slot_size(r->slot);
  int32_t found = -1;
  // Line numbers are looked up in the label index first, and the text is read only when the index
  // cannot answer. The reading runs from from to the end of the file and then from wrap up to
  // from: with from 500 and wrap 40, the second part begins its lines at 40 to 499.
  if (letter != 'N' || !find_label_in_file_index(*r, value, from, wrap, size, &found)) {
    found = search_file_forward(r->slot, char(letter), text, from, size);
    if (found < 0 && wrap < from) found = search_file_forward(r->slot, char(letter), text, wrap, from);
  }
  // The next block is read from wherever the slot stands, so it goes back to the program's
  // position whatever the result.
  seek_file_slot(r->slot, r->position, 0);
  return found;
}

int32_t find_end_in_file(const char* word, int16_t n, int32_t from) {
  file_program_rec* r = current_record();
  if (std::strcmp(word, "END") != 0 || n < 1 || n > 3 || r == nullptr || r->slot == 0) return -1;
  int32_t found = -1;
  if (seek_file_slot(r->slot, from, 0) == 0) {
    while (found < 0 && read_slot_line(line_buffer, int16_t(sizeof line_buffer), r->slot) != nullptr) {
      for (const char* p = std::strstr(line_buffer, "END"); p != nullptr; p = std::strstr(p + 3, "END")) {
        const char* q = p + 3;
        while (*q == ' ') ++q;
        // Blanks before the digit are allowed and a second digit is not: for n = 1 both "END1" and
        // "END 1" match, "END12" does not.
        if (*q == char('0' + n) && !(q[1] >= '0' && q[1] <= '9')) {
          // The slot has already read the line, so this is the offset behind the END line, where
          // the program goes on.
          found = tell_file_slot(r->slot);
          break;
        }
      }
    }
  }
  seek_file_slot(r->slot, r->position, 0);
  return found;
}

// --- the spread search ---

namespace {

// There is one search state and one task, so starting a search replaces one still under way. The
// value is copied, and the caller's text need not outlive the call.
void begin_search(int16_t slot, int16_t view, char letter, const char* value, int32_t from, int32_t limit,
                  int16_t (*step)()) {
  search_state.slot = slot;
  search_state.view = view;
  search_state.letter = letter;
  std::snprintf(search_state.value, sizeof search_state.value, "%s", value);
  search_state.start = from;
  search_state.position = from;
  search_state.limit = limit;
  file_search_task = step;
}

int16_t end_search(bool found, int32_t at) {
  // Clearing the task is what stops further passes. The 0 returned here tells a finished search
  // from the -1 of a step that has more to do.
  file_search_task = nullptr;
  if (found) {
    set_file_view_line(search_state.view, at);
    clear_input_line();
    show_message("", 0);
  } else {
    show_message(get_message_text(MESSAGE_NOT_FOUND), 0);
  }
  return 0;
}

}  // namespace

void start_forward_search(int16_t slot, int16_t view, char letter, const char* value, int32_t from, int32_t limit) {
  begin_search(slot, view, letter, value, from, limit, search_forward_step);
  seek_file_slot(slot, from, 0);
}

void start_backward_search(int16_t slot, int16_t view, char letter, const char* value, int32_t from, int32_t limit) {
  begin_search(slot, view, letter, value, from, limit, search_backward_step);
}

int16_t search_forward_step() {
  search_state_rec& s = search_state;
  // Any pressed key ends the search, with the same message as when nothing is found.
  if (current_key != 0) return end_search(false, 0);
  for (int16_t i = 0; i < search_lines_per_step; ++i) {
    if (s.position >= s.limit) return end_search(false, 0);
    // The slot may have been moved between two passes, so each line is sought afresh from the kept
    // position.
    if (seek_file_slot(s.slot, s.position, 0) != 0 ||
        read_slot_line(line_buffer, int16_t(sizeof line_buffer), s.slot) == nullptr)
      return end_search(false, 0);
    const int32_t line = s.position;
    s.position = tell_file_slot(s.slot);
    if (line != s.start && line_matches(line_buffer, s.letter, s.value)) return end_search(true, line);
  }
  return -1;
}

int16_t search_backward_step() {
  search_state_rec& s = search_state;
  if (current_key != 0) return end_search(false, 0);
  for (int16_t i = 0; i < search_lines_per_step; ++i) {
    if (s.position <= s.limit) return end_search(false, 0);
    const int32_t line = step_view_line_back(s.view, s.position);
    // As in search_file_backward, a step that gains nothing ends the search.
    if (line >= s.position) return end_search(false, 0);
    s.position = line;
    if (seek_file_slot(s.slot, line, 0) != 0 || read_slot_line(line_buffer, int16_t(sizeof line_buffer), s.slot) == nullptr)
      return end_search(false, 0);
    if (line != s.start && line_matches(line_buffer, s.letter, s.value)) return end_search(true, line);
  }
  return -1;
}

void run_file_search_task() {
  // The step's result is not needed here, since a finished search has already cleared the pointer.
  if (file_search_task != nullptr) file_search_task();
}

void reset_remote_program_words() {
  // Slot numbers are wiped without closing the files, so this suits program start only;
  // reset_file_programs is the one that closes them.
  std::memset(file_program_table, 0, sizeof file_program_table);
  // 0 would be a valid record, so no selection has to be -1.
  current_file_program = -1;
  file_program_count = 0;
  file_subfile_flag = 0;
  file_program_path[0] = 0;
  file_program_pos = 0;
  use_view_start = 0;
  std::memset(file_block_buffer, 0, sizeof file_block_buffer);
  device_block_position = 0;
  file_line_length = 0;
  file_view_read_end = 0;
  file_search_task = nullptr;
  search_state = search_state_rec{};
  line_buffer[0] = 0;
}
