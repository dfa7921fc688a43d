// The editor's search (CNC thread). The typed text becomes a pattern of one
// of three kinds: a single letter (any word with that letter), a macro word
// (its two-byte macro token) or the tokenised items of the text. The search
// walks the stored items of the edited program from the cursor word and
// compares each with the pattern.
#include "program/editor_search.h"

#include <cstring>

#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/input_line.h"
#include "interpreter/macro_expressions.h"
#include "program/block_store.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

char replace_text[replace_text_size];
search_not_found_fn search_not_found_handler = select_program_for_edit_pane_command;
int16_t search_backward;

namespace {

constexpr int16_t PATTERN_LETTER = 1;  // kind of a one-letter pattern; other kinds are byte counts
constexpr int16_t inch_to_metric = 10;  // an inch word counts 1/10000, a metric word 1/1000

// The pattern of the search in progress.
uint8_t pattern[block_line_buffer_size];
int16_t pattern_kind;
int16_t pattern_letter;

int16_t say(int16_t message) {
  show_message(get_message_text(message), 0);
  return -1;
}

int32_t round_up_even(int32_t at) { return (at + 1) & ~1; }

// Offset of the ')' that ends the comment whose '(' is at text[0], searching
// at most limit bytes; -1 when there is none.
int32_t comment_end(const uint8_t* text, int32_t limit) {
  for (int32_t i = 1; i <= limit; ++i) {
    if (text[i] == ')') return i;
  }
  return -1;
}

// True when needle (count bytes) occurs anywhere in hay (size bytes).
bool contains(const uint8_t* hay, int32_t size, const uint8_t* needle, int32_t count) {
  if (count == 0) return true;
  for (int32_t i = 0; i + count <= size; ++i)
    if (std::memcmp(hay + i, needle, size_t(count)) == 0) return true;
  return false;
}

bool matches_at(int32_t pos) {
  const uint8_t code = program_memory[pos];
  if (pattern_kind == PATTERN_LETTER) return token_display_char(code) == pattern_letter;
  return match_items_at(program_memory + pos, pattern, pattern_kind) > 0;
}

// The next item from pos that matches, or -1 at the program end.
int32_t next_match(int32_t pos) {
  if (pattern_kind != PATTERN_LETTER) {
    int32_t at = pos;
    return find_matching_item(&at, pattern, pattern_kind) ? -1 : at;
  }
  const uint8_t* data = program_memory;
  while (data[pos] != 0) {
    if (data[pos] == '@') {
      pos += 2;
      continue;
    }
    if (matches_at(pos)) return pos;
    int32_t next = next_item(data, pos);
    if (next <= pos) return -1;
    pos = next;
  }
  return -1;
}

int32_t item_after(int32_t pos) {
  int32_t next = next_item(program_memory, pos);
  return next > pos ? next : -1;
}

// The pattern of the input line; its kind, below 1 when it is not a code.
int16_t build_pattern() {
  const int16_t length = input_line_length;
  if (length == 1) {
    const char c = input_line[0];
    if (c == '#' || (c >= 'A' && c <= 'Z')) {
      pattern_letter = c;
      return PATTERN_LETTER;
    }
  }
  int16_t taken = 0;
  if (int16_t token = match_macro_keyword(input_line, length, &taken); token != 0 && taken == length) {
    pattern[0] = '!';
    pattern[1] = uint8_t(token);
    return 2;
  }
  std::memcpy(token_text_buffer, input_line, size_t(length));
  int16_t n = tokenize_block_text(length);
  if (n < 1) return n;
  std::memcpy(pattern, block_line_buffer, size_t(n));
  return n;
}

}  // namespace

int16_t search_input_text(int16_t direction) {
  say(MESSAGE_SEARCHING);
  block_line_buffer[0] = 0;
  pattern_kind = build_pattern();
  if (pattern_kind < 1) return say(MESSAGE_BAD_CODE);

  int32_t item, block;
  if (locate_cursor_item(cursor_line, cursor_word, &item, &block) < 1) {
    post_alarm(ALARM_PROG_DATA_ERROR);
    return say(MESSAGE_SYSTEM_ERROR);
  }

  int32_t found = -1;
  if (direction >= 1) {
    // Forward from the word after the cursor; the match found last time is passed over.
    int32_t from = item_after(item);
    while (from >= 0) {
      int32_t at = next_match(from);
      if (at < 0) break;
      if (at != search_position) {
        found = at;
        break;
      }
      from = item_after(at);
    }
  } else {
    // Backward: the last match between the program start and the cursor word.
    int32_t from = program_offsets[tail_program];
    while (from >= 0) {
      int32_t at = next_match(from);
      if (at < 0 || at >= item) break;
      found = at;
      from = item_after(at);
    }
  }

  if (found < 0) {
    if (search_not_found_handler) search_not_found_handler();
    return -1;
  }
  place_cursor_at(found);
  search_position = found;
  screen_restart_flag = -1;
  clear_input_line();
  say(MESSAGE_EMPTY);
  return 0;
}

namespace {
int16_t clear_message_line_handler() {
  clear_message_line();
  return 0;
}
}  // namespace

int16_t search_input_silently(int16_t direction) {
  search_not_found_handler = clear_message_line_handler;
  int16_t result = search_input_text(direction);
  search_not_found_handler = select_program_for_edit_pane_command;
  return result;
}

int16_t compare_item_codes(int16_t pattern_code, int16_t stored_code) {
  if (pattern_code == stored_code) return 0;
  // Only the two decimal forms of one letter (inch upper case, metric lower
  // case) carry amounts in different units.
  const bool letters = (pattern_code ^ stored_code) == 0x20 && (pattern_code & 0x1F) >= 1 && (pattern_code & 0x1F) <= 26 &&
                       ((pattern_code >= 'A' && pattern_code <= 'Z') || (pattern_code >= 'a' && pattern_code <= 'z'));
  if (!letters) return 0;
  if (address_letter_kinds[(pattern_code & 0x1F) - 1] != 48) return 0;
  return pattern_code < stored_code ? 1 : 2;
}

int16_t match_items_at(const uint8_t* data, const uint8_t* pattern_bytes, int16_t n) {
  int32_t d = 0;  // stored bytes walked
  int32_t p = 0;  // pattern bytes walked
  for (;;) {
    if (p == n) return int16_t(d);
    if (p > n) return 0;
    const uint8_t pc = pattern_bytes[p], dc = data[d];
    if (dc == 0) return 0;
    if (pc != dc && (pc ^ dc) != 0x20) return 0;
    if (pc == '(' || dc == '(') {
      if (pc != dc) return 0;
      // The pattern's comment text anywhere inside the stored comment.
      int32_t pe = comment_end(pattern_bytes + p, n - p - 1);
      int32_t de = comment_end(data + d, comment_span_limit);
      if (pe < 0 || de < 0) return 0;
      if (!contains(data + d + 1, de - 1, pattern_bytes + p + 1, pe - 1)) return 0;
      p = round_up_even(p + pe + 1);
      d = round_up_even(d + de + 1);
      continue;
    }
    if (pc == ';') {
      // The end of block and the next block's start.
      p += 4;
      d += 4;
      continue;
    }
    const int16_t units = compare_item_codes(pc, dc);
    if (units != 0) {
      int32_t a = get_item_value24(pattern_bytes, p + 1);
      int32_t b = get_item_value24(data, d + 1);
      if (units == 1) a /= inch_to_metric;
      else b /= inch_to_metric;
      if (a != b) return 0;
      p += 4;
      d += 4;
      continue;
    }
    const int32_t size = next_item(pattern_bytes, p) - p;
    if (size < 1 || next_item(data, d) - d != size) return 0;
    if (std::memcmp(pattern_bytes + p + 1, data + d + 1, size_t(size - 1)) != 0) return 0;
    p += size;
    d += size;
  }
}

void reset_editor_search_words() {
  replace_text[0] = 0;
  search_not_found_handler = select_program_for_edit_pane_command;
  std::memset(pattern, 0, sizeof pattern);
  pattern_kind = 0;
  pattern_letter = 0;
  search_backward = 0;
}
