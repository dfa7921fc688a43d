// Input checks, editing inside comments and DPRNT texts, and the rename of
// the edited program (CNC thread). Every refusal shows its message and leaves
// program memory and the input line as they were.
#include "program/input_checks.h"

#include <cctype>
#include <cstring>

#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/operating_modes.h"
#include "interpreter/dprnt.h"
#include "interpreter/machine_queries.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// These bytes are spliced in front of a program that has no header. The 'O' word starts at offset
// 2 and takes four bytes, which is where the rename writes its token.
constexpr int16_t header_size = 8;  // '@' 8 'O' n24 ';' 8

// Gives the -1 along with the message, so a caller can refuse in one return statement.
int16_t refuse(int16_t message) {
  show_message(get_message_text(message), 0);
  return -1;
}

char upper(char c) { return char(std::toupper(uint8_t(c))); }

// Only the text is raised to capitals, so word must be given in capitals. The text's ending zero
// never matches a letter of word, which stops the comparison there.
bool matches_at(const char* text, int16_t i, const char* word) {
  for (int16_t k = 0; word[k]; ++k)
    if (upper(text[i + k]) != word[k]) return false;
  return true;
}

// Marks the characters where an 'O' belongs to a keyword or a DPRNT text.
void mark_allowed_o(const char* text, int16_t n, bool* allowed) {
  for (int16_t i = 0; i < n; ++i) {
    if (matches_at(text, i, "DPRNT[")) {
      // Skips the six characters of "DPRNT[" itself, so the marks start with the text inside the
      // bracket.
      int16_t j = int16_t(i + 6);
      while (j < n && text[j] != ']') allowed[j++] = true;
    }
  }
  if (!macros_enabled()) return;
  // Every occurrence counts: a block may use a keyword twice ("OR" ... "OR").
  static const char* const keywords[] = {"GOTO", "DO", "ROUND", "OR", "COS", "MOD", "ACOS", "XOR"};
  for (const char* k : keywords) {
    int16_t length = int16_t(std::strlen(k));
    for (int16_t i = 0; i + length <= n; ++i)
      if (matches_at(text, i, k))
        for (int16_t j = 0; j < length; ++j) allowed[i + j] = true;
  }
}

// The shown text of the comment or DPRNT statement at pos, without the blank after it.
int16_t word_text(int32_t pos, int16_t kind, char* out) {
  const uint8_t* data = program_memory;
  int16_t n = 0;
  if (kind == WORD_TEXT_COMMENT) {
    out[n++] = '(';
    int32_t p = pos + 1;
    while (data[p] != ')' && n < comment_span_limit + 1) out[n++] = char(data[p++]);
    out[n++] = ')';
  } else {
    int32_t p = pos;
    out[0] = 0;
    n = append_macro_keyword(data, &p, out, 0);
    // A negative result is taken as the same length with its sign turned.
    if (n < 0) n = int16_t(-n);
    while (n > 0 && out[n - 1] == ' ') --n;
  }
  out[n] = 0;
  return n;
}

void set_input(const char* text) {
  clear_input_line();
  int16_t n = int16_t(std::strlen(text));
  if (n > input_line_size - 1) n = input_line_size - 1;
  std::memcpy(input_line, text, size_t(n));
  input_line_length = n;
}

int32_t tail_start() { return program_offsets[tail_program]; }

}  // namespace

// Counts nesting from the '(' at start: in "(A(B)C)" the ')' at index 4 brings the depth back to 1
// and the one at index 6 to 0, so 6 is returned.
int16_t find_comment_end(const char* text, int16_t start) {
  int16_t depth = 0;
  for (int16_t i = start; text[i] != 0; ++i) {
    if (i - start >= comment_span_limit) return -1;
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return -1;
}

// Shows no message itself. INPUT_CHECKS_INSERT (1 + 2 + 8) refuses a leading 'O';
// INPUT_CHECKS_ALTER adds 4 and lets it through, which a rename needs.
int16_t check_input_codes(const char* text, int16_t flags) {
  int16_t n = int16_t(std::strlen(text));
  bool allowed[input_line_size] = {};
  // The allowed array has input_line_size entries, so the scan must not run past them.
  if (n >= input_line_size) n = input_line_size - 1;
  mark_allowed_o(text, n, allowed);
  for (int16_t i = 0; i < n; ++i) {
    char c = upper(text[i]);
    if (c == '(') {
      int16_t end = find_comment_end(text, i);
      if (end < 0) return -1;
      // Goes on after the closing ')', so letters and '#' inside a comment are not checked.
      i = end;
      continue;
    }
    if ((flags & INPUT_CHECK_NEGATIVE_SF) && (c == 'S' || c == 'F')) {
      int16_t j = int16_t(i + 1);
      while (j < n && text[j] == ' ') ++j;
      if (j < n && text[j] == '-') return -1;
    }
    if ((flags & INPUT_CHECK_O_WORD) && c == 'O' && !allowed[i] && !(i == 0 && (flags & INPUT_CHECK_O_FIRST))) return -1;
    if ((flags & INPUT_CHECK_MACRO) && c == '#' && !macros_enabled()) return -1;
  }
  return 0;
}

// Measures the width from the stored bytes without building the text. When the cursor item can't
// be located, neither output is written.
int16_t get_word_text_length(int32_t* pos, int16_t* kind) {
  int32_t item, block;
  if (locate_cursor_item(cursor_line, cursor_word, &item, &block) <= 0) return -1;
  const uint8_t* data = program_memory;
  *pos = item;
  if (data[item] == '(') {
    // Starts at 1 for the '('; the ')' is added on return. "(AB)" counts 1, 2, 3 and returns 4.
    int16_t count = 1;
    while (data[item + count] != ')' && count < 255) ++count;
    *kind = WORD_TEXT_COMMENT;
    return int16_t(count + 1);
  }
  if (data[item] == '!' && data[item + 1] == dprnt_token) {
    int32_t end = item + data[item + 2];
    int32_t p = item + 3;
    int16_t count = 6;  // "DPRNT["
    while (p < end && data[p] != dprnt_end_mark && count < 255) {
      // A variable is stored in four bytes but shown with as many digits as its number has. For
      // 120 the count grows by 2 for '#' and the first digit, then by 1 for each of the two
      // divisions, making 4.
      if (data[p] == '#') {
        int32_t number = data[p + 1] | (data[p + 2] << 8);
        count = int16_t(count + 2);
        while (number >= 10) {
          number /= 10;
          ++count;
        }
        p += 4;
      } else if (data[p] == '[') {
        // A format takes two stored bytes but four shown characters, brackets included.
        count = int16_t(count + 4);
        p += 2;
      } else {
        ++count;
        ++p;
      }
    }
    *kind = WORD_TEXT_DPRNT;
    return int16_t(count + 1);
  }
  return -1;
}

// Rebuilds the whole word as text with the change made, puts it on the input line and lets
// alter_word store it, so the edited word takes the same path as a typed one.
int16_t edit_word_text(int32_t pos, int16_t kind, int16_t length, int16_t mode) {
  if ((mode == WORD_TEXT_INSERT || mode == WORD_TEXT_REPLACE) && input_line_length == 0) return refuse(MESSAGE_NO_INPUT);
  char kept[input_line_size];
  // The input line is about to carry the rebuilt word, so the typed text is kept for the insertion
  // and for putting back if alter_word fails.
  std::memcpy(kept, input_line, sizeof kept);
  int16_t kept_length = input_line_length;
  int16_t added = mode == WORD_TEXT_DELETE ? 0 : kept_length;

  char text[line_text_limit + 32];
  int16_t n = word_text(pos, kind, text);
  // For a comment, length includes both parentheses, which don't count: a length of 72 gives 70,
  // so nine typed characters still fit the limit of 79 and ten do not.
  int16_t counted = kind == WORD_TEXT_COMMENT ? int16_t(length - 2) : n;  // a comment's characters
  if (counted + added > word_text_limit) return refuse(MESSAGE_BLOCK_TOO_LONG);

  int16_t at = cursor_char;
  // Keeps the first and last characters out of reach, so a comment can't lose its parentheses.
  if (at < 1 || at >= n - 1) return refuse(MESSAGE_SYSTEM_ERROR);
  int16_t unit = 1;
  // A variable or a format is edited as one unit: "#12" is 3 characters and "[42]" is 4, the
  // closing bracket included.
  if (kind == WORD_TEXT_DPRNT && (text[at] == '#' || text[at] == '[')) {
    unit = 1;
    while (text[at + unit] >= '0' && text[at + unit] <= '9') ++unit;
    if (text[at] == '[') ++unit;
  }
  char edited[line_text_limit + input_line_size];
  int16_t e = 0;
  // Typed text goes in after the unit. With "(ABC)", cursor_char 2 and X typed, insert gives
  // "(ABXC)", replace "(AXC)" and delete "(AC)".
  for (int16_t i = 0; i < n; ++i) {
    bool in_unit = i >= at && i < at + unit;
    if (!(in_unit && mode != WORD_TEXT_INSERT)) edited[e++] = text[i];
    if (i == at + unit - 1 && mode != WORD_TEXT_DELETE) {
      std::memcpy(edited + e, kept, size_t(kept_length));
      e = int16_t(e + kept_length);
    }
  }
  edited[e] = 0;
  set_input(edited);
  if (alter_word(cursor_line, cursor_word) < 0) {
    std::memcpy(input_line, kept, sizeof kept);
    input_line_length = kept_length;
    return -1;
  }
  return 0;
}

int16_t rename_edited_program() {
  // Only the header word of the program stored last can be renamed; anything else returns 0 and
  // stays an ordinary ALTER.
  if (!(edit_position == tail_start() && cursor_line == 0 && cursor_word == 0)) return 0;
  if (input_line_length == 0 || upper(input_line[0]) != 'O') return 0;
  // This byte must be tested before the input is copied over it.
  if (uint8_t(token_text_buffer[0]) == 255) {
    post_alarm(ALARM_WIDE_TEXT_PROGRAM_NAME);
    return -1;
  }
  std::memcpy(token_text_buffer, input_line, size_t(input_line_length));
  int16_t n = tokenize_block_text(input_line_length);
  if (n <= 0) return refuse(MESSAGE_BAD_CODE);
  // An 'O' word alone is four bytes, the letter and a 24-bit number, so anything typed after the
  // number makes it longer and is refused.
  if (n != 4 || block_line_buffer[0] != 'O') return refuse(MESSAGE_O_CODE_ONLY);
  int32_t number = get_item_value24(block_line_buffer, 1);
  if (macro_programs_locked(number)) return refuse(MESSAGE_MACRO_LOCKED);
  if (find_program_by_number(number, 0) >= 0) return refuse(MESSAGE_PROG_EXISTS);

  // Everything the rename will need is checked before anything is written.
  bool mdi = program_view_kind != 0;
  int32_t top = tail_start();
  bool has_header = program_memory[top] == '@' && program_memory[top + 2] == 'O';
  // Adds up both possible growths: the missing header, and in MDI the empty template as well.
  int32_t needed = (has_header ? 0 : header_size) + (mdi ? int32_t(sizeof empty_mdi_template) : 0);
  if (mdi && program_count >= max_directory_count) return refuse(MESSAGE_DIR_FULL);
  if (program_memory_size - memory_used_end < needed) return refuse(MESSAGE_MEMORY_FULL);

  uint8_t token[4];
  std::memcpy(token, block_line_buffer, sizeof token);
  if (!has_header) {
    // The header goes in front of the top block, which stays the top line;
    // the undo ring's offsets no longer hold.
    shift_memory_tail(top, header_size, false);
    std::memcpy(program_memory + top, empty_program_template, header_size);
    clear_undo_ring();
  }
  // Overwrites just the 'O' word, leaving the header bytes on either side as they were.
  std::memcpy(program_memory + top + 2, token, sizeof token);
  if (mdi) save_mdi_as_program(number);
  else move_directory_entry(number);
  clear_input_line();
  request_edit_redraw(0);
  // Success returns -1 too, telling the caller that the ALTER has been dealt with.
  return -1;
}

void move_directory_entry(int32_t number) {
  // The entry renamed is the one of the program whose header was rewritten:
  // the program being edited, which is the one stored last.
  int16_t i = int16_t(tail_program);
  if (i < 1 || i >= program_count) return;
  program_numbers[i] = number;
  // Swaps the three parallel arrays together and lets tail_program and current_program follow
  // their programs, since both are indexes.
  auto swap_entries = [](int16_t a, int16_t b) {
    std::swap(program_numbers[a], program_numbers[b]);
    std::swap(program_offsets[a], program_offsets[b]);
    std::swap(program_flags[a], program_flags[b]);
    if (tail_program == a) tail_program = b;
    else if (tail_program == b) tail_program = a;
    if (current_program == a) current_program = b;
    else if (current_program == b) current_program = a;
  };
  // With numbers 10, 20, 30 in entries 1 to 3, renaming 30 to 15 swaps once with 20 and stops at
  // entry 2. Entry 0 never takes part.
  while (i > 1 && program_numbers[i] < program_numbers[i - 1]) {
    swap_entries(i, int16_t(i - 1));
    --i;
  }
  while (i < program_count - 1 && program_numbers[i] > program_numbers[i + 1]) {
    swap_entries(i, int16_t(i + 1));
    ++i;
  }
  // The renamed program becomes the current one, and this must be set before the pointers are
  // recomputed.
  current_program = int16_t(tail_program);
  recompute_program_pointers();
}
