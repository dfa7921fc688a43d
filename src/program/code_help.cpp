// The help area of the QUICK CODE screen: the static check of the cursor
// block (the same alarms the interpreter would raise, the first one shown
// blinking), the meaning of the cursor word, and the comment lines of the
// selected QUICK CODE item.
#include "program/code_help.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#ifndef ZELK_MILL
#include "lathe/interpreter/code_help.h"
#endif
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "program/program_memory.h"
#include "program/quick_code.h"
#include "program/tokenizer.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

// Builds the contents of the help area from the block and word under the cursor. A refresh carries
// out what code_help_request asks for: either the comment lines of the selected item, or a check
// of the cursor block followed by a description of the cursor word. The check walks the stored
// items, counts G groups and letters in the shared help_ lists and records alarms. The word's
// description then looks up the G codes left in those lists, so the check has to run first. All
// output goes through print_cells, which also keeps a copy of each row.
int16_t help_group_counts[20];
uint8_t help_group_codes[20];
int16_t help_letter_counts[32];
int16_t help_argument_counts[32];
int16_t help_argument_total;
int32_t help_values[26];
int16_t help_errors[10];
int16_t help_error_count;
int32_t help_checked_block;
int16_t code_help_request;
char help_row_text[30][48];
int16_t help_row_inverse[30];

namespace {

constexpr int16_t comment_line_width = is_mill ? 35 : 36;
constexpr int16_t g52_code = 52;
constexpr int16_t macro_call_group = 19;
constexpr int16_t feed_mode_group = 5;
constexpr int16_t inverse_time_code = 93;

// store_block_word may use every letter slot; help_values are the first 26.
int32_t word_values[letter_slot_count];
// Set by a macro-calling G word and read for the letters after it, so the result of a check
// depends on the order of the words in the block.
bool in_macro_call;

// Evaluated at compile time to fill code_meaning_table. Every character named here is below 100,
// the size of that table; a character added with a higher code would not be reached. U and W get
// texts of their own in the LATHE.
constexpr uint8_t build_meaning(int c) {
  if (c == ';' || c == '@') return 0;
  switch (c) {
    case 'E': return 2;
    case 'N': return 3;
    case '(': return 4;
    case 'F': return 5;
    case 'D': return 6;
    case 'H': return 7;
    case 'L': return 8;
    case 'S': return 9;
    case 'T': return 10;
    case 'U': return is_lathe ? 41 : 11;
    case 'V': return 11;
    case 'W': return is_lathe ? 42 : 11;
    case 'A': return 12;
    case 'B': return 13;
    case 'C': return 14;
    case 'X': return 15;
    case 'Y': return 16;
    case 'Z': return 17;
    case 'I': return 18;
    case 'J': return 19;
    case 'K': return 20;
    case 'P': return 21;
    case 'Q': return 22;
    case 'R': return 23;
    case 'O': return 24;
    case ':': return 25;
    case '<': return 26;
    case '%': return 27;
    case '#': return 28;
    case '$': return 29;
    case '!': return 30;
    case '[':
    case ']': return 31;
    case '=': return 32;
    case '\'': return 33;
    case '.': return 34;
    case '?': return 35;
    case '&': return 36;
    case ',': return 37;
    case 'M': return MEANING_M_CODE;
    case 'G': return MEANING_G_CODE;
    default: return MEANING_UNDETERMINED;
  }
}

// One row of the address meanings: the letter, the group whose code decides
// (0, 1 or 9; 255 always), up to three codes, and the text index.
struct address_meaning_row {
  char letter;
  uint8_t group;
  uint8_t codes[3];
  int8_t index;
};
constexpr uint8_t always = 255;
// The same value marks an empty group in help_group_codes, so the lookup must skip it. Otherwise
// unused code places in a row would match a block that has no G code of that group.
constexpr uint8_t no_code = 255;
constexpr int8_t engraving_literal = 22;  // P of G47: 22 for a literal string, 23 for a serial number
constexpr address_meaning_row address_meanings[] = {
    {'X', 0, {107, no_code, no_code}, 25}, {'Y', 0, {107, no_code, no_code}, 25}, {'Z', 0, {107, no_code, no_code}, 25},
    {'A', 0, {107, no_code, no_code}, 26}, {'B', 0, {107, no_code, no_code}, 26},
    {'(', 0, {47, no_code, no_code}, 24},
    {';', always, {no_code, no_code, no_code}, 0},
    {'E', 0, {47, no_code, no_code}, 19},
    {'I', 9, {73, 83, no_code}, 11}, {'I', 0, {12, 13, no_code}, 2}, {'I', 0, {47, no_code, no_code}, 20},
    {'I', 0, {70, 71, no_code}, 1}, {'I', 0, {72, no_code, no_code}, 8}, {'I', 0, {150, no_code, no_code}, 16},
    {'J', 9, {73, 83, no_code}, 12}, {'J', 0, {47, no_code, no_code}, 21}, {'J', 0, {70, 71, no_code}, 7},
    {'J', 0, {72, no_code, no_code}, 5}, {'J', 0, {150, no_code, no_code}, 17},
    {'K', 9, {73, 83, no_code}, 13}, {'K', 0, {12, 13, no_code}, 3}, {'K', 0, {71, no_code, no_code}, 6},
    {'K', 0, {150, no_code, no_code}, 18},
    {'L', 0, {12, 13, no_code}, 10}, {'L', 0, {70, 71, 72}, 9},
    {'P', 0, {47, no_code, no_code}, engraving_literal},
    {'Q', 9, {73, 83, no_code}, 14}, {'Q', 0, {150, no_code, no_code}, 14}, {'Q', 9, {77, 76, no_code}, 15},
    {'Q', 0, {12, 13, no_code}, 4}, {'Q', 0, {107, no_code, no_code}, 28},
    {'R', 1, {2, 3, no_code}, 1}, {'R', 0, {107, no_code, no_code}, 27},
};

uint8_t* mem() { return program_memory; }

int16_t letter_index(int16_t letter) { return int16_t(letter - 'A'); }
bool is_letter(int16_t c) { return c >= 'A' && c <= 'Z'; }

// Pads the text with blanks to the full width, so a shorter text wipes what a longer one left on
// the row. A null text prints as blanks, and width is capped at 47 characters to leave room for
// the terminator.
void print_cells(int16_t column, int16_t row, const char* text, int16_t width, bool inverse) {
  char line[48];
  int16_t n = 0;
  for (; text && text[n] && n < width && n < 47; ++n) line[n] = text[n];
  for (; n < width && n < 47; ++n) line[n] = ' ';
  line[n] = 0;
  goto_text_cell(column, row);
  if (inverse) put_text_inverse(line);
  else put_text(line);
  // The copy is kept only for rows 0 to 29, the size of the arrays; other rows are still drawn.
  if (row >= 0 && row < 30) {
    std::memcpy(help_row_text[row], line, size_t(n) + 1);
    help_row_inverse[row] = inverse ? 1 : 0;
  }
}

// A vacant or unreadable macro variable value of a word.
void check_macro_value(int16_t index, int32_t number, bool argument) {
  float value = 0;
  if (validate_macro_variable(number) != 0 || read_macro_variable(number, &value) != 0) {
    record_block_error(ALARM_ILLEGAL_MACRO_VARIABLE);
    return;
  }
  // A vacant variable makes the word count as not given, so the count its caller has just added is
  // taken back. X#100 with #100 vacant leaves the count of X where it was.
  if (value == MACRO_VACANT) {
    if (argument) --help_argument_counts[index];
    else --help_letter_counts[index];
  }
}

// Files the G code under its modal group, and switches the rest of the block to macro arguments
// when the code calls a macro. The code is the byte after the item's letter; one held in a
// variable is refused, as its group can't be looked up here.
void check_g_word(int32_t pos, bool variable) {
  int16_t g = mem()[pos + 1];
  if (variable || gcode_group_table[g] < 0) {
    record_block_error(ALARM_INVALID_G_CODE);
    return;
  }
  int16_t group = gcode_group_table[g];
  // G52 changes group with the coordinate system setting: unless that is 1, it is counted in group
  // 0 and so clashes with another group 0 code in the block.
  if (g == g52_code && get_setting(SETTING_COORDINATE_SYSTEM) != 1) group = 0;
  // Two codes of one group in a block are an error: with G2 G3 the count of group 1 reaches 2. The
  // later code replaces the earlier one in help_group_codes.
  if (++help_group_counts[group] > 1) record_block_error(ALARM_MULTIPLE_CODES);
  help_group_codes[group] = uint8_t(g);
  if (group == 6) {
    bool metric = get_setting(SETTING_DIMENSIONING) == 1;
    if (g == 20 && metric) record_block_error(ALARM_INCH_NOT_SELECTED);
    if (g == 21 && !metric) record_block_error(ALARM_METRIC_NOT_SELECTED);
  }
  // Letters before the call stay in help_letter_counts as ordinary words; the argument counts
  // start again from zero for the letters that follow.
  if (g == 65 || group == macro_call_group) {
    if (help_argument_total > 0) record_block_error(ALARM_PARAMETER_PRECEDES_G65);
    in_macro_call = true;
    for (auto& c : help_argument_counts) c = 0;
  }
}

// Counts the word as an argument or as an ordinary letter, then checks its value. After a macro
// call, a letter whose entry in macro_argument_numbers is 255 can't be an argument and is still
// treated as an ordinary word.
void check_letter_word(int32_t pos, int16_t code, int16_t letter, bool variable) {
  int16_t index = letter_index(letter);
  bool argument = in_macro_call && macro_argument_numbers[index] != 255;
  if (!argument) {
    ++help_letter_counts[index];
  } else {
    ++help_argument_total;
    int16_t count = ++help_argument_counts[index];
    // I, J and K may be repeated in a macro call, up to ten of each; the eleventh raises the
    // alarm. Any other argument letter may appear once.
    bool repeating = letter == 'I' || letter == 'J' || letter == 'K';
    if (repeating && count > 10) record_block_error(ALARM_TOO_MANY_IJK_IN_G65);
    else if (!repeating && count > 1) record_block_error(ALARM_MULTIPLE_CODES);
  }
  int32_t value = get_item_value(mem() + pos, code);
  // For a variable word the item's value is the number of the variable, not the value of the word,
  // so it must not be stored as one.
  if (variable) {
    check_macro_value(index, value, argument);
    return;
  }
  if (argument) return;
  uint8_t cls = letter_class_table[code & 0xFF];
  int16_t item_class = cls == 2 ? 2 : cls == 50 ? 50 : cls;
  int16_t result = store_block_word(word_values, index, value, item_class, in_macro_call ? 1 : 0);
  // The value is copied before the result is recorded, because the feed rule in record_block_error
  // reads F from help_values and has to see this word's feed.
  help_values[index] = word_values[index];
  if (result != 0) record_block_error(result);
}

}  // namespace

// Ten groups of ten entries, one for each character code from 0 to 99, matching
// code_meaning_count.
const uint8_t code_meaning_table[code_meaning_count] = {
#define M10(b) build_meaning(b), build_meaning(b + 1), build_meaning(b + 2), build_meaning(b + 3), \
               build_meaning(b + 4), build_meaning(b + 5), build_meaning(b + 6), build_meaning(b + 7), \
               build_meaning(b + 8), build_meaning(b + 9)
    M10(0), M10(10), M10(20), M10(30), M10(40), M10(50), M10(60), M10(70), M10(80), M10(90),
#undef M10
};

// --- the block check ---

void clear_block_check_lists() {
  for (auto& c : help_group_counts) c = 0;
  for (auto& c : help_group_codes) c = 255;
  for (auto& c : help_letter_counts) c = 0;
  for (auto& c : help_argument_counts) c = 0;
  help_argument_total = 0;
  help_error_count = 0;
}

// Of the stored values only F is cleared, so that an earlier block's feed can't satisfy the feed
// rule. The other letters keep old values; the counts tell whether a letter is in the block.
void reset_block_check() {
  clear_block_check_lists();
  help_values['F' - 'A'] = 0;
  word_values['F' - 'A'] = 0;
  in_macro_call = false;
}

// Adds to the lists without emptying them, so reset_block_check has to come first. The walk ends
// at a zero byte, at ';', or at an item that can't be stepped over, and the guard limits the
// number of steps.
void check_block_codes(int32_t offset) {
  const uint8_t* d = mem();
  int32_t pos = offset;
  in_macro_call = false;
  for (int16_t guard = 0; guard < block_length_limit; ++guard) {
    int16_t code = d[pos];
    if (code == 0 || code == ';') break;
    // 1. The item's letter.
    int16_t letter;
    bool variable = false;
    // The code range tells how the word is stored. Codes from 225 give the letter after
    // subtracting 160 (225 is A), and 193 to 218 after subtracting 128 (193 is A, 218 is Z) with a
    // variable as value. Codes below 'a' are the character itself. The rest keep their low five
    // bits: 120 gives 24, and with 0x40 set that is 88, X.
    if (code >= 225) {
      letter = int16_t(code - 160);
    } else if (code >= 193 && code <= 218) {
      letter = int16_t(code - 128);
      variable = true;
    } else if (code < 'a') {
      letter = code;
    } else {
      letter = int16_t((code & 0x1F) | 0x40);
    }
    if (letter == 'G') {
      check_g_word(pos, variable);  // 2.
    } else if (is_letter(letter)) {
      check_letter_word(pos, int16_t(code), letter, variable);  // 3. and 4.
    } else if (letter >= 'A' && letter != '[' && letter != ']' && letter != '^' && letter != '`') {
      // 5. No letter: the expression brackets and the ,C and ,R words are known items.
      record_block_error(ALARM_UNKNOWN_CODE);
    }
    // 6. The next item.
    int32_t next = next_item(d, pos);
    if (next < 0) {
      record_block_error(ALARM_UNKNOWN_CODE);
      break;
    }
    // An item that doesn't move the position forward ends the walk instead of being checked again
    // and again.
    if (next <= pos) break;
    pos = next;
  }
  int16_t aux = 0;
  // These five letters share one limit: B and C together in a block raise the alarm although each
  // appears once.
  for (char c : {'B', 'C', 'U', 'V', 'W'}) aux = int16_t(aux + help_letter_counts[c - 'A']);
  if (aux > 1) record_block_error(ALARM_MULTIPLE_AUX_AXIS);
  for (int16_t k = 0; k < 26; ++k)
    if (help_letter_counts[k] > 1) {
      record_block_error(ALARM_MULTIPLE_CODES);
      break;
    }
}

// Takes an alarm number or the result code of a called function. Zero means no error, the sign is
// dropped, and values below 100 are moved up by 300, so -12 becomes 312. Once ten alarms are
// listed, further ones are dropped; the first stays in front, and that is the one shown.
void record_block_error(int16_t code) {
  if (help_error_count >= 10 || code == 0) return;
  for (int16_t k = 0; k < help_error_count; ++k)
    if (help_errors[k] == code) return;
  if (code < 0) code = int16_t(-code);
  if (code < 100) code = int16_t(code + 300);
  if (code == ALARM_NO_FEED_RATE || code == ALARM_EXCEEDED_MAX_FEEDRATE) {
    // The product needs 64 bits: a parameter value of 100000 times 25400 is 2,540,000,000, more
    // than a signed 32-bit number holds.
    int64_t limit = int64_t(par<PAR_MAX_FEED>()) * (get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000);
    int32_t feed = help_values['F' - 'A'];
    // The feed decides which of the two alarms applies, whichever was passed in. With a parameter
    // value of 300 and the 10000 factor the limit is 3,000,000: a feed of 3,500,000 is recorded as
    // exceeded, one of 2,000,000 records nothing, and a zero feed becomes the missing feed alarm.
    // Under G93 a positive feed isn't compared with the limit.
    if (feed > 0) {
      if (help_group_codes[feed_mode_group] == inverse_time_code || limit >= feed) return;
      code = ALARM_EXCEEDED_MAX_FEEDRATE;
    } else {
      code = ALARM_NO_FEED_RATE;
    }
  }
  // The list holds each alarm once, also when the feed rule turned one code into another.
  for (int16_t k = 0; k < help_error_count; ++k)
    if (help_errors[k] == code) return;
  help_errors[help_error_count++] = code;
}

// The lists are reset before the cursor is tested, so without a valid cursor line no errors of an
// earlier block remain.
void check_cursor_block() {
  reset_block_check();
  if (screen_line_count <= 0 || cursor_line < 0 || cursor_line >= screen_line_count) return;
  int32_t block = screen_line_offsets[cursor_line];
#ifndef ZELK_MILL
  check_block_for_help(block);
#else
  check_block_codes(block);
#endif
}

// --- the description row ---

int16_t address_meaning_index(const char* word) {
  char letter = word[0];
  for (const address_meaning_row& r : address_meanings) {
    if (r.letter != letter) continue;
    // A row marked always is settled here, before its group is used as an index; 255 lies far
    // outside help_group_codes.
    bool match = r.group == always;
    if (!match) {
      uint8_t code = help_group_codes[r.group];
      for (uint8_t c : r.codes)
        if (c != no_code && c == code) match = true;
    }
    if (!match) continue;
    // A P word starting with P0 gets the literal string text, any other P word the next text. In
    // P1 the character after the letter is '1', so the index is 23.
    if (r.index == engraving_literal && word[1] != '0') return engraving_literal + 1;
    return r.index;
  }
  return -1;
}

int16_t describe_address_in_context() {
#ifndef ZELK_MILL
  return help_word_text() ? 0 : -1;
#else
  int16_t index = address_meaning_index(replace_text);
  if (index >= 0) show_help_line(help_description_row, get_address_name_text(index));
  return index;
#endif
}

// G and M words are looked up by number. Other words are first tried in the context of the block's
// G codes and then by their first character alone. Expects the word in replace_text and leaves it
// there cut at the first blank.
void describe_cursor_word() {
  char word[replace_text_size];
  std::memcpy(word, replace_text, sizeof word - 1);
  word[sizeof word - 1] = 0;
  if (char* blank = std::strchr(word, ' ')) *blank = 0;
  uint8_t first = uint8_t(word[0]);
  if (first == 'G' || first == 'M') {
    const char* digits = word + 1;
    bool number = *digits != 0;
    for (const char* p = digits; *p; ++p)
      if (*p < '0' || *p > '9') number = false;
    // Only one to five plain digits count as a number. G alone, or a G followed by a variable,
    // gives -1 and so an empty description row.
    long n = number && std::strlen(digits) <= 5 ? std::strtol(digits, nullptr, 10) : -1;
    const char* text = "";
    if (first == 'G' && n >= 0 && n <= (is_mill ? described_gcode_limit : 200))
      text = get_gcode_description_text(int16_t(n));
    if (first == 'M' && n >= 0 && n <= (is_mill ? described_mcode_limit : 155))
      text = get_mcode_description_text(int16_t(n));
    show_help_line(help_description_row, text);
    return;
  }
  std::strcpy(replace_text, word);
  if (describe_address_in_context() >= 0) return;
  // A character past the table has no meaning of its own.
  uint8_t meaning = first < code_meaning_count ? code_meaning_table[first] : MEANING_UNDETERMINED;
  show_help_line(help_description_row, get_gcode_error_text(meaning));
}

// The cursor word's text into replace_text.
static void copy_cursor_word() {
  // Emptied first, so that without a valid cursor line no earlier word is described.
  replace_text[0] = 0;
  if (screen_line_count <= 0 || cursor_line < 0 || cursor_line >= screen_line_count) return;
  block_to_text(screen_line_offsets[cursor_line], scratch_line_2, 0);
  const char* text = reinterpret_cast<const char*>(block_line_buffer);
  int16_t word = cursor_word;
  // The word columns of the decoded line (the same steps as the cursor's).
  int16_t column = 0, index = 0;
  int16_t length = int16_t(std::strlen(text));
  // Skips as many words as lie before the cursor word. A comment counts as one word, blanks
  // included: in "G0 (RAPID MOVE) X1" word 1 is the whole comment and word 2 is X1.
  while (column < length && index < word) {
    if (text[column] == '(') {
      while (column < length && text[column] != ')') ++column;
    }
    while (column < length && text[column] != ' ') ++column;
    while (column < length && text[column] == ' ') ++column;
    ++index;
  }
  int16_t n = 0;
  while (column + n < length && n < replace_text_size - 1) {
    char c = text[column + n];
    // A blank ends an ordinary word but not a comment, which runs through its ')'. Text beyond the
    // size of replace_text is cut off.
    if (c == ' ' && text[column] != '(') break;
    replace_text[n++] = c;
    if (c == ')' && text[column] == '(') break;
  }
  replace_text[n] = 0;
}

// With reset set, nothing is drawn; the checked block is only forgotten, so the next call checks
// again. A block is recognised by its offset alone, so a change of its contents at the same offset
// goes unnoticed without a reset.
void update_code_help(int16_t reset) {
  if (reset) {
    help_checked_block = -1;
    help_error_count = 0;
    return;
  }
  if (screen_line_count > 0 && cursor_line >= 0 && cursor_line < screen_line_count &&
      screen_line_offsets[cursor_line] != help_checked_block) {
    // The check runs before the word is described, since the description depends on the G codes it
    // finds. Moving the cursor within a block reuses the earlier result.
    check_cursor_block();
    help_checked_block = screen_line_offsets[cursor_line];
  }
  copy_cursor_word();
  describe_cursor_word();
}

// --- the rows ---

void show_help_line(int16_t row, const char* text) { print_cells(help_line_column, row, text, help_line_width, false); }

void show_help_line_inverse(int16_t row, const char* text) {
  print_cells(help_line_column, row, text, help_line_width, true);
}

void clear_comment_line(int16_t row) {
  print_cells(int16_t(help_comment_column - 2), row, "", int16_t(comment_line_width + 2), false);
}

void show_comment_line(int16_t row) {
  // The decoded comment block in block_line_buffer: its text after '(' up to ')'.
  const char* text = reinterpret_cast<const char*>(block_line_buffer);
  char line[48] = "  ";
  int16_t n = 2;
  // Copying starts after the '(' and stops at ')' or at the full width; each '*' is shown as a
  // blank.
  for (const char* p = text + 1; *p && *p != ')' && n < comment_line_width + 2; ++p) line[n++] = *p == '*' ? ' ' : *p;
  line[n] = 0;
  print_cells(int16_t(help_comment_column - 2), row, line, int16_t(comment_line_width + 2), false);
}

// Returns -1 when the menu is off, when the selected row is outside the menu or empty, and when no
// block follows the heading. step_block returning the same offset is taken as the end.
int32_t selected_item_comments() {
  const quick_code_menu_rec& m = quick_code_menu;
  if (m.mode == 0 || m.row < 0 || m.row >= quick_code_rows || m.rows[m.row].kind == QC_ROW_EMPTY) return -1;
  int32_t heading = m.rows[m.row].offset;
  int32_t next = step_block(heading, 1);
  return next == heading || mem()[next] != '@' ? -1 : next;
}

void show_program_comments() {
  if (code_help_request == 1) show_help_line(help_description_row, "");
  int16_t row = help_first_comment_row;
  int32_t block = selected_item_comments();
  while (block >= 0 && row <= help_last_comment_row) {
    int32_t next = block_to_text(block, scratch_line_2, 0);
    const char* text = reinterpret_cast<const char*>(block_line_buffer);
    // The comments end at the first block that is not a comment, and also at one starting with
    // "(*" or at an empty "()".
    if (text[0] != '(' || text[1] == '*' || text[1] == ')') break;
    show_comment_line(row++);
    if (next == block || mem()[next] != '@') break;
    block = next;
  }
  // Rows left over are blanked, so lines of a previously selected item with more comments don't
  // remain.
  for (; row <= help_last_comment_row; ++row) clear_comment_line(row);
}

void show_block_error_line() {
  if (help_error_count > 0) {
    const char* text = get_alarm_text(help_errors[0], 56, 0);
    // Bit 0x20 changes every 32 ticks, so the text alternates between inverse and normal. The
    // blinking depends on this method being called repeatedly.
    if (tick_count.load() & 0x20) show_help_line_inverse(help_error_row, text);
    else show_help_line(help_error_row, text);
  } else {
    show_help_line(help_error_row, "");
  }
}

void clear_code_help_area() {
  for (int16_t row = help_first_comment_row; row <= help_last_comment_row; ++row) clear_comment_line(row);
  show_help_line(help_description_row, "");
  show_help_line(help_error_row, "");
}

// Carries out one pending request and then draws the error line on every call, which keeps it
// blinking. While the editor's own help is shown, the error line is left alone.
void refresh_code_help() {
  if (code_help_request > 0) {
    show_program_comments();
    // Cleared only after the call, because show_program_comments reads the request to decide
    // whether to blank the description row.
    code_help_request = 0;
  } else if (code_help_request == -1) {
    update_code_help(0);
    code_help_request = 0;
  }
  if (!editor_help_shown()) show_block_error_line();
}

// Resets the variables only and draws nothing. Unlike reset_block_check it clears the values of
// all letters as well as the kept row texts.
void reset_code_help_words() {
  // help_group_counts, help_group_codes, help_letter_counts,
  // help_argument_counts, help_argument_total and help_error_count:
  clear_block_check_lists();
  for (auto& v : help_values) v = 0;
  for (auto& v : word_values) v = 0;
  for (auto& e : help_errors) e = 0;
  help_checked_block = -1;
  code_help_request = 0;
  std::memset(help_row_text, 0, sizeof help_row_text);
  for (auto& r : help_row_inverse) r = 0;
  in_macro_call = false;
}
