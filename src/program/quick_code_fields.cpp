// QUICK CODE template fields: an address word followed by a comment
// "(?prompt)" asks the operator for its value before its block is inserted.
// The block is copied to a work area behind the programs; each field is
// shown with its prompt, the typed value is checked by the field's kind,
// stored into the work block in the code form of its letter, and the
// finished block is tokenised again, shown in the input line and confirmed
// with "Correct (Y/N)". UNDO takes back everything the insertion added.
#include "program/quick_code.h"

#include <cstdio>
#include <cstring>

#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "program/block_store.h"
#include "program/code_help.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "interpreter/modal_state.h"
#include "pages/input_line_pane.h"
#include "executive/machine_state.h"
#include "program/tokenizer.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// Code forms of a field's letter.
enum : uint8_t { FORM_UPPER, FORM_LOWER, FORM_BYTE, FORM_INTEGER };

// Per letter A..Z: the form in inch and in metric.
constexpr uint8_t U = FORM_UPPER, L = FORM_LOWER, B = FORM_BYTE, I = FORM_INTEGER;
constexpr uint8_t inch_forms[26] = {
    // A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S  T  U  V  W  X  Y  Z
    L, L, L, B, U, U, B, B, U, U, U, I, B, I, I, L, U, U, I, B, U, U, U, U, U, U};
constexpr uint8_t metric_forms[26] = {
    // A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S  T  U  V  W  X  Y  Z
    L, L, L, B, L, L, B, B, L, L, L, I, B, I, I, L, L, L, I, B, U, U, U, L, L, L};

// Decimals a kind takes, and the largest digit value for each count of decimals typed.
constexpr int16_t kind_decimals[cursor_kind_count] = {0, 0, 3, 4};
constexpr int32_t mm_limits[4] = {8380, 83800, 838000, 8380000};
constexpr int32_t inch_limits[5] = {838, 8380, 83800, 838000, 8380000};

constexpr int16_t field_row_from_bottom = 3;  // the field is shown on the third-last text row

// The typed text of a field taken apart.
struct typed_number {
  bool negative;
  bool point;
  int16_t digits;    // digits typed
  int16_t decimals;  // digits after the point
  int32_t value;     // all digits as one number
  bool bad;          // a character that is no part of a number
};

typed_number read_typed(const char* text, int16_t length) {
  typed_number t{};
  for (int16_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '-' && i == 0) {
      t.negative = true;
    } else if (c == '.' && !t.point) {
      t.point = true;
    } else if (c >= '0' && c <= '9') {
      if (t.value > 99999999) {
        t.bad = true;
        continue;
      }
      t.value = t.value * 10 + (c - '0');
      ++t.digits;
      if (t.point) ++t.decimals;
    } else if (c != ' ') {
      t.bad = true;
    }
  }
  return t;
}

// The field's text as typed so far (empty while the shown value waits to be replaced).
typed_number current_typed() {
  if (quick_code_fill.replace_on_type) return typed_number{};
  return read_typed(input_line, input_line_length);
}

int16_t key_digit() { return current_key >= '0' && current_key <= '9' ? int16_t(current_key - '0') : -1; }

// A key the field takes: the shown value goes at the first one.
int16_t take_key(bool ok) {
  if (!ok) return 0;
  if (quick_code_fill.replace_on_type) {
    clear_input_line();
    quick_code_fill.replace_on_type = 0;
  }
  return 1;
}

int16_t accept_byte() {
  typed_number t = current_typed();
  int16_t d = key_digit();
  return take_key(d >= 0 && t.value * 10 + d <= 255);
}

int16_t accept_integer() {
  typed_number t = current_typed();
  return take_key(key_digit() >= 0 && t.digits < 5);
}

int16_t accept_decimal() {
  cursor_mark_rec* mark = current_cursor_mark;
  int16_t kind = mark ? mark->kind : FIELD_INCH;
  typed_number t = current_typed();
  int16_t most = kind_decimals[kind];
  if (current_key == '-') return take_key(!t.negative && t.digits == 0 && !t.point);
  if (current_key == '.') return take_key(!t.point);
  int16_t d = key_digit();
  if (d < 0) return 0;
  int16_t decimals = int16_t(t.point ? t.decimals + 1 : 0);
  if (decimals > most) return 0;
  int32_t value = t.value * 10 + d;
  int32_t limit = kind == FIELD_MM ? mm_limits[decimals] : inch_limits[decimals];
  return take_key(value <= limit);
}

// The last typed character goes (the second operation of a kind).
int16_t backspace_field() {
  if (input_line_length > 0) input_line[--input_line_length] = 0;
  quick_code_fill.replace_on_type = 0;
  return 0;
}

uint8_t* mem() { return program_memory; }

// Letter of a literal address item, 0 for anything else.
int16_t literal_letter(int16_t code) {
  code &= 0xFF;
  if (code >= 225) return int16_t(code - 160);
  if (code >= 193) return 0;  // the value is a macro variable
  return token_letter(code);
}

bool is_comment_prompt(int32_t pos) {
  const uint8_t* d = mem();
  return d[pos] == '(' && d[pos + 1] == '?' && d[pos + 2] != ')' && d[pos + 2] != 0;
}

int16_t kind_of_class(uint8_t cls) {
  switch (cls) {
    case 2: return FIELD_BYTE;
    case 8: return FIELD_INTEGER;
    case 16: return FIELD_MM;
    case 32:
    case 50: return FIELD_INCH;
    default: return -1;
  }
}

// The field's value as the operator reads it, in the kind's units.
int32_t shown_field_value(int32_t item, int16_t kind, bool* negative) {
  char text[32];
  int16_t code = mem()[item];
  int32_t stored = get_item_value(mem() + item, code);
  *negative = false;
  if (format_address_value(text, stored, code, 0) < 0) return 0;
  typed_number t = read_typed(text, int16_t(std::strlen(text)));
  *negative = t.negative;
  int32_t v = t.value;
  for (int16_t k = t.decimals; k < kind_decimals[kind]; ++k) v *= 10;
  for (int16_t k = kind_decimals[kind]; k < t.decimals; ++k) v /= 10;
  return v;
}

void print_field_row(const char* text) {
  int16_t row = int16_t(last_text_row - field_row_from_bottom);
  goto_text_cell(text_column, row);
  int16_t n = 0;
  for (; text[n] && n < program_line_width; ++n) put_char(uint8_t(text[n]));
  for (; n < program_line_width; ++n) put_char(' ');
}

void set_input_line(const char* text) {
  clear_input_line();
  int16_t n = 0;
  for (; text[n] && n < input_line_size - 1; ++n) input_line[n] = text[n];
  input_line[n] = 0;
  input_line_length = n;
}

}  // namespace

const cursor_kind_rec cursor_kind_ops[cursor_kind_count] = {
    {accept_byte, backspace_field, FIELD_BYTE},
    {accept_integer, backspace_field, FIELD_INTEGER},
    {accept_decimal, backspace_field, FIELD_MM},
    {accept_decimal, backspace_field, FIELD_INCH},
};

// --- the field record ---

void start_number_field(cursor_mark_rec* record, uint8_t kind, char* text, uint8_t cut, int32_t value) {
  record->text = text;
  record->index = cut;
  record->saved_char = text ? uint8_t(text[cut]) : 0;
  if (text) text[cut] = 0;
  record->kind = kind;
  record->state = 0;
  record->sign = 0;
  record->decimals = uint8_t(kind_decimals[kind] + 1);  // no point typed yet
  record->value = value;
  current_cursor_mark = record;
  quick_code_fill.replace_on_type = -1;
}

void start_question(cursor_mark_rec* record) {
  record->state = 1;
  record->text = nullptr;
  current_cursor_mark = record;
}

int16_t take_question_answer() {
  cursor_mark_rec* mark = current_cursor_mark;
  if (!mark || (mark->state != 'Y' && mark->state != 'N')) return 0;
  return mark->state;
}

void show_field_value() {
  cursor_mark_rec& m = quick_code_mark;
  char text[40];
  int16_t decimals = kind_decimals[m.kind];
  int32_t scale = 1;
  for (int16_t k = 0; k < decimals; ++k) scale *= 10;
  if (decimals == 0) {
    std::snprintf(text, sizeof text, "%s%ld", m.sign ? "-" : "", long(m.value));
  } else {
    char fraction[8];
    int32_t rest = m.value % scale;
    for (int16_t k = int16_t(decimals - 1); k >= 0; --k) {
      fraction[k] = char('0' + rest % 10);
      rest /= 10;
    }
    fraction[decimals] = 0;
    std::snprintf(text, sizeof text, "%s%ld.%s", m.sign ? "-" : "", long(m.value / scale), fraction);
    // Trailing zeros (and a point left alone) go.
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '0') text[--n] = 0;
    if (n > 0 && text[n - 1] == '.') text[--n] = 0;
  }
  set_input_line(text);
  char row[80];
  std::snprintf(row, sizeof row, "%s: %s", quick_code_fill.prompt, text);
  print_field_row(row);
}

// --- the fill-in steps ---

int16_t mark_g150_p_word(int32_t block) {
  const uint8_t* d = mem();
  int32_t pos = block + 2;
  if (literal_letter(d[pos]) != 'G' || get_item_value(d + pos, d[pos]) != 150) return 0;
  while (d[pos] != ';' && d[pos] != 0) {
    if (literal_letter(d[pos]) == 'P') return 1;
    int32_t next = next_item(d, pos);
    if (next < 0) break;
    pos = next;
  }
  return 0;
}

int16_t block_has_macro_call(int32_t block) {
  const uint8_t* d = mem();
  int32_t pos = block + 2;
  while (d[pos] != ';' && d[pos] != 0) {
    if (literal_letter(d[pos]) == 'G') {
      int32_t g = get_item_value(d + pos, d[pos]);
      if (g == 65) return 1;
      for (int16_t k = 0; k < macro_code_count; ++k)
        if (g > 0 && g == get_parameter_by_number(int16_t(first_macro_gcode_parameter + k))) return 1;
    }
    int32_t next = next_item(d, pos);
    if (next < 0) break;
    pos = next;
  }
  return 0;
}

// True when the block gives M97, M98 or M99.
static bool block_calls_subprogram(int32_t block) {
  const uint8_t* d = mem();
  int32_t pos = block + 2;
  while (d[pos] != ';' && d[pos] != 0) {
    if (literal_letter(d[pos]) == 'M') {
      int32_t m = get_item_value(d + pos, d[pos]);
      if (m >= 97 && m <= 99) return true;
    }
    int32_t next = next_item(d, pos);
    if (next < 0) break;
    pos = next;
  }
  return false;
}

int16_t field_letter_code(int16_t code, int32_t block) {
  code &= 0xFF;
  if (code == '#' || code == '\'' || code == '.' || code == '=' || code == '$') return code;
  int16_t letter = literal_letter(code);
  if (letter < 'A' || letter > 'Z') return -1;
  if (block_has_macro_call(block) && letter != 'G' && letter != 'L' && letter != 'N' && letter != 'O') return letter;
  if (letter == 'P' && (block_calls_subprogram(block) || mark_g150_p_word(block))) return int16_t(letter + 96);
  bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  switch ((metric ? metric_forms : inch_forms)[letter - 'A']) {
    case FORM_LOWER: return int16_t(letter + 32);
    case FORM_BYTE: return int16_t(letter + 64);
    case FORM_INTEGER: return int16_t(letter + 96);
    default: return letter;
  }
}

int32_t find_next_field(int32_t block) {
  const uint8_t* d = mem();
  int32_t pos = block + 2;
  while (d[pos] != ';' && d[pos] != 0) {
    int32_t next = next_item(d, pos);
    if (next < 0) return -1;
    int16_t code = d[pos];
    bool address = code == '#' || code == '\'' || code == '.' || code == '=' || code == '$' ||
                   (literal_letter(code) != 0 && literal_letter(code) != 'E');
    if (address && is_comment_prompt(next)) {
      int16_t form = field_letter_code(code, block);
      if (form >= 0 && kind_of_class(letter_class_table[form & 0xFF]) >= 0) {
        quick_code_fill.field = pos;
        quick_code_fill.field_code = form;
        return pos;
      }
    }
    pos = next;
  }
  return -1;
}

int16_t start_field() {
  quick_code_fill_rec& f = quick_code_fill;
  int32_t item = find_next_field(f.work);
  if (item < 0) return -1;
  int16_t kind = kind_of_class(letter_class_table[f.field_code & 0xFF]);
  // The prompt: the comment's text after '?' up to ')'.
  const uint8_t* d = mem();
  int32_t c = next_item(d, item) + 2;
  int16_t n = 0;
  while (d[c] != ')' && d[c] != 0 && n < int16_t(sizeof f.prompt) - 1) f.prompt[n++] = char(d[c++]);
  f.prompt[n] = 0;
  bool negative = false;
  int32_t value = shown_field_value(item, kind, &negative);
  start_number_field(&quick_code_mark, uint8_t(kind), nullptr, 0, value);
  quick_code_mark.sign = negative ? 1 : 0;
  show_field_value();
  return 0;
}

int16_t scale_field_value(int32_t* value) {
  cursor_mark_rec& m = quick_code_mark;
  typed_number t = read_typed(input_line, input_line_length);
  if (t.bad || t.decimals > kind_decimals[m.kind]) return -1;
  int32_t v = t.value;
  for (int16_t k = t.decimals; k < kind_decimals[m.kind]; ++k) v *= 10;
  if (t.negative) v = -v;
  *value = v;
  return 0;
}

int16_t store_field_value() {
  quick_code_fill_rec& f = quick_code_fill;
  uint8_t* d = mem();
  int32_t value = 0;
  if (scale_field_value(&value) < 0) return -1;
  int16_t code = f.field_code;
  if (clamp_address_value(&value, code) != 0) return -1;
  int16_t letter = literal_letter(code);
  if (value == 0 && letter != 0 && letter_class_table[code & 0xFF] != 2) code = int16_t(letter + 64);
  uint8_t word[8];
  int16_t size = encode_address_word(code, value, word);
  int32_t item = f.field;
  int32_t comment = next_item(d, item);
  int32_t after = next_item(d, comment);
  if (comment < 0 || after < 0) return -1;
  int32_t block = f.work;
  int32_t end = block + d[block + 1];
  int32_t removed = after - item;
  std::memmove(d + item + size, d + after, size_t(end - after));
  std::memcpy(d + item, word, size_t(size));
  uint8_t length = uint8_t(d[block + 1] - removed + size);
  d[block + 1] = length;
  d[block + length - 1] = length;
  return 0;
}

int16_t retokenize_template_block() {
  quick_code_fill_rec& f = quick_code_fill;
  block_to_text(f.work, scratch_line_2, 0);
  const char* text = reinterpret_cast<const char*>(block_line_buffer);
  int16_t length = int16_t(std::strlen(text));
  if (length >= token_text_buffer_size) return -1;
  std::memcpy(token_text_buffer, text, size_t(length));
  int16_t n = tokenize_block_text(length);
  if (n <= 0) return -1;
  // The items up to the first end of block, framed as one block.
  int16_t items = 0;
  while (items < n && block_line_buffer[items] != ';') {
    int32_t next = next_item(block_line_buffer, items);
    if (next <= items) return -1;
    items = int16_t(next);
  }
  if (items + 4 >= block_length_limit) return -1;
  uint8_t* d = mem() + f.work;
  uint8_t length_byte = uint8_t(items + 4);
  d[0] = '@';
  d[1] = length_byte;
  std::memcpy(d + 2, block_line_buffer, size_t(items));
  d[items + 2] = ';';
  d[items + 3] = length_byte;
  return 0;
}

void prepare_confirm_line() {
  block_to_text(quick_code_fill.work, scratch_line_2, 0);
  set_input_line(reinterpret_cast<const char*>(block_line_buffer));
  input_line_first_shown = 0;
  print_field_row(correct_question);
  start_question(&quick_code_mark);
}

int16_t insert_template_block(int32_t block) {
  quick_code_fill_rec& f = quick_code_fill;
  uint8_t copy[256];
  int16_t n = mem()[block + 1];
  std::memcpy(copy, mem() + block, size_t(n));
  record_undo(f.insert_at, n, 1);
  ++f.undo_entries;
  shift_memory_tail_fast(f.insert_at, n);
  std::memcpy(mem() + f.insert_at, copy, size_t(n));
  f.insert_at += n;
  f.undo_end += n;
  screen_restart_flag = -1;
  return 0;
}

// Copies the next block of the item to the work area and either inserts it
// (no field) or starts its first field. Ends the insertion after the last block.
int16_t next_template_block() {
  quick_code_fill_rec& f = quick_code_fill;
  while (f.next_block >= 0 && f.next_block < f.code_end && mem()[f.next_block] == '@') {
    int32_t source = f.next_block;
    f.next_block = source + mem()[source + 1];
    f.work = memory_used_end + quick_code_work_gap;
    std::memcpy(mem() + f.work, mem() + source, mem()[source + 1]);
    if (find_next_field(f.work) >= 0) {
      if (!f.active) f.saved_topic = help_topic;
      f.active = -1;
      f.source_block = source;
      help_topic = HELP_TOPIC_QUICK_CODE_BLOCK;
      start_field();
      return 0;
    }
    insert_template_block(f.work);
  }
  end_template_fill();
  return 0;
}

// The fill-in's marks taken off and the input line emptied: what ending and
// taking back a fill-in share.
static void leave_fill_state(quick_code_fill_rec& f) {
  restore_cursor_char();
  if (current_cursor_mark == &quick_code_mark) current_cursor_mark = nullptr;
  if (f.active) help_topic = f.saved_topic;
  f.active = 0;
  f.replace_on_type = 0;
  clear_input_line();
  input_line_first_shown = 0;
  recompute_program_pointers();
}

void end_template_fill() {
  quick_code_fill_rec& f = quick_code_fill;
  leave_fill_state(f);
  if (f.undo_end > f.undo_start && f.insert_at >= 2) place_cursor_at(f.insert_at - 2);
  f.undo_start = f.undo_end = -1;
  screen_restart_flag = -1;
  update_code_help(1);
}

void undo_template_fill() {
  quick_code_fill_rec& f = quick_code_fill;
  if (f.undo_start >= 0 && f.undo_end > f.undo_start) {
    shift_memory_tail_fast(f.undo_start, -(f.undo_end - f.undo_start));
    fix_block_lengths(f.undo_block);
    // The entries the insertion left in the undo ring go with it.
    uint8_t buffer[undo_save_limit];
    int32_t offset;
    int16_t removed, inserted;
    for (int16_t k = 0; k < f.undo_entries; ++k) take_undo(&offset, buffer, &removed, &inserted);
  }
  f.undo_start = f.undo_end = -1;
  f.undo_entries = 0;
  leave_fill_state(f);
  set_edit_position(f.saved_top);
  cursor_line = f.saved_line;
  cursor_word = f.saved_word;
  screen_restart_flag = -1;
  update_code_help(1);
}

int16_t quick_code_fill_key(int16_t key) {
  quick_code_fill_rec& f = quick_code_fill;
  cursor_mark_rec& m = quick_code_mark;
  if (key == KUNDO) {
    undo_template_fill();
    return 1;
  }
  if (m.state == 0) {
    if (key != KWRITE) return 0;
    if (store_field_value() < 0) {
      // Refused: the typed value stays for correction.
      f.replace_on_type = 0;
      show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
      return 1;
    }
    if (find_next_field(f.work) >= 0) {
      start_field();
      return 1;
    }
    if (retokenize_template_block() < 0) {
      show_message(get_message_text(MESSAGE_INVALID_NUMBER), 0);
      std::memcpy(mem() + f.work, mem() + f.source_block, mem()[f.source_block + 1]);
      start_field();
      return 1;
    }
    prepare_confirm_line();
    return 1;
  }
  // The question: the input line stored the answer; a key that reaches here
  // without it (or WRITE) answers too.
  int16_t answer = take_question_answer();
  if (m.state == 1) {
    // The block's text may be longer than the input pane: these keys scroll it.
    if (scroll_input_line_key(key) == 0) return 1;
    if (key == KWRITE || key == 'Y' || key == 'y') answer = 'Y';
    else if (key == 'N' || key == 'n') answer = 'N';
  }
  if (answer == 'Y' || answer == 'N') input_line_first_shown = 0;
  if (answer == 'Y') {
    clear_input_line();
    insert_template_block(f.work);
    next_template_block();
    return 1;
  }
  if (answer == 'N') {
    std::memcpy(mem() + f.work, mem() + f.source_block, mem()[f.source_block + 1]);
    start_field();
    return 1;
  }
  return 0;
}

// --- the editor's cursor mark ---

void remove_edit_cursor() {
  restore_cursor_char();
  current_cursor_mark = nullptr;
}

void redraw_view_at_current_block() {
  // A template block being filled in ends as at the end of its fill-in.
  if (quick_code_fill.active) end_template_fill();
  remove_edit_cursor();
  screen_restart_flag = -1;
}
