// The detokeniser: one stored block into the text the operator typed, laid
// out in display lines. The single decoder behind the program displays, the
// editor, code help and every sender of program text (CNC thread).
#include "program/detokenizer.h"

#include <cstdio>
#include <cstring>

#include "executive/alarms.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/dprnt.h"
#include "program/block_store.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/dnc.h"

int16_t program_line_width = 44;

namespace {

// Set when a decode posted an alarm or a message: its text is not kept, so
// decoding the block again tells the operator again.
bool decode_told_operator = false;

// Ends a full line with '+' and tells the operator; returns the negated column.
int16_t line_full(char* line, int16_t column) {
  if (column > line_text_limit - 1) column = line_text_limit - 1;
  line[column++] = '+';
  line[column] = 0;
  show_message(get_message_text(MESSAGE_BLOCK_TOO_LONG), 0);
  decode_told_operator = true;
  return int16_t(-column);
}

int16_t append(char* line, int16_t column, const char* text, bool wrap) {
  int16_t n = int16_t(std::strlen(text));
  int16_t width = program_line_width > 0 ? program_line_width : 1;
  if (wrap && column % width != 0 && column % width + n > width) {
    int16_t next_line = int16_t((column / width + 1) * width);
    if (next_line > line_text_limit) next_line = line_text_limit;
    while (column < next_line) line[column++] = ' ';
    line[column] = 0;
  }
  if (column + n > line_text_limit) return line_full(line, column);
  std::memcpy(line + column, text, size_t(n) + 1);
  return int16_t(column + n);
}

// The text of one block, with the bookkeeping of the walk.
struct decode_rec {
  char* text;       // the line being built (line_text_limit + 1 bytes)
  int16_t column;   // its length so far
  int16_t items;    // items read, '@' and ';' included
  bool full;        // the line limit was reached
};

// Appends a word, then a blank while the line has room. False at the limit.
bool put_word(decode_rec& d, const char* word, bool blank) {
  int16_t r = append(d.text, d.column, word, true);
  if (r < 0) {
    d.column = int16_t(-r);
    d.full = true;
    return false;
  }
  d.column = r;
  if (blank && d.column < line_text_limit) {
    d.text[d.column++] = ' ';
    d.text[d.column] = 0;
  }
  return true;
}

int32_t variable_number(const uint8_t* data, int32_t pos) { return data[pos + 1] | (data[pos + 2] << 8); }

// The real constant of a '$' item as it was typed.
void format_real(char* out, size_t size, const uint8_t* item) {
  float f;
  std::memcpy(&f, item + 2, 4);
  uint8_t decimals = item[1];
  if (decimals == 255) std::snprintf(out, size, "%.0f", double(f));
  else if (decimals == 0) std::snprintf(out, size, "%.0f.", double(f));
  else std::snprintf(out, size, "%.*f", int(decimals), double(f));
}

// Copies a comment straight into the line: '(' and the bytes up to and with
// ')', at most 81 bytes after the '(' and never past the line limit. Returns
// the offset after the item.
int32_t put_comment(decode_rec& d, const uint8_t* data, int32_t pos) {
  d.text[d.column++] = '(';
  int32_t p = pos + 1;
  int16_t copied = 0;
  while (copied < comment_span_limit + 1 && d.column < line_text_limit) {
    char c = char(data[p++]);
    d.text[d.column++] = c;
    ++copied;
    if (c == ')') break;
  }
  d.text[d.column] = 0;
  // The same limit as the tokeniser and the item walk: the ')' lies at most
  // 80 bytes after the '(', so a comment the store accepted shows quietly.
  if (copied > comment_span_limit) {
    post_alarm(ALARM_STRING_TOO_LONG);
    decode_told_operator = true;
  }
  if (d.column >= line_text_limit) {
    d.column = int16_t(-line_full(d.text, d.column));
    d.full = true;
  } else {
    d.text[d.column++] = ' ';
    d.text[d.column] = 0;
  }
  return (p + 1) & ~1;
}

// The address letter a code is shown with and how its value is stored.
enum value_form : uint8_t { VALUE_NONE, VALUE_BYTE, VALUE_24, VALUE_32, VALUE_VARIABLE };
struct letter_rec {
  int16_t letter;
  value_form form;
};

letter_rec decode_letter(uint8_t b) {
  uint8_t cls = letter_class_table[b];
  if (cls == 0) return {0, VALUE_NONE};
  if (int16_t l = long_value_letter(b)) return {l, cls == 50 ? VALUE_32 : VALUE_24};
  if (b >= 225 && cls == 50) return {int16_t(b - 160), VALUE_32};
  if ((b >= 193 && b <= 218) || b == 222 || b == 224) return {int16_t(b - 128), VALUE_VARIABLE};
  int16_t letter = b > 96 ? token_display_char(b) : b;
  if (!((letter >= 'A' && letter <= 'Z') || letter == '^' || letter == '`')) return {0, VALUE_NONE};
  return {letter, cls == 2 ? VALUE_BYTE : VALUE_24};
}

// Decodes the block at offset into d. Returns the offset after the block's
// ';' item, offset itself at a program end, or -1 when the walk broke off.
int32_t decode_block(decode_rec& d, const uint8_t* data, int32_t offset) {
  int32_t pos = offset;
  int32_t limit = offset + 256;  // a block is never longer
  char word[line_text_limit + 16];
  while (pos < limit && !d.full) {
    if (pos & 1) {  // the item is read anyway
      post_alarm(ALARM_PROG_DATA_BEGINS_ODD);
      decode_told_operator = true;
    }
    uint8_t b = data[pos];
    if (b == 0) return offset;  // the end of the program
    ++d.items;
    letter_rec l = decode_letter(b);
    if (l.letter != 0) {
      int16_t n = 0;
      if (l.letter == '^' || l.letter == '`') {
        word[n++] = ',';
        word[n++] = l.letter == '^' ? 'C' : 'R';
      } else {
        word[n++] = char(l.letter);
      }
      word[n] = 0;
      if (l.form == VALUE_VARIABLE) {
        int32_t number = variable_number(data, pos);
        if (number != 0) std::snprintf(word + n, sizeof word - size_t(n), "#%d", int(number));
      } else {
        int32_t value = l.form == VALUE_BYTE ? data[pos + 1]
                        : l.form == VALUE_32 ? get_item_value32(data, pos + 1)
                                             : get_item_value24(data, pos + 1);
        format_address_value(word + n, value, b, 0);
      }
      put_word(d, word, true);
      pos = next_item(data, pos);
      if (pos < 0) return -1;
      continue;
    }
    switch (b) {
      case '@':
        pos += 2;
        break;
      case ';':
        put_word(d, ";", false);
        return pos + 2;
      case '[':
      case ']':
        word[0] = char(b);
        word[1] = 0;
        put_word(d, word, true);
        pos += 2;
        break;
      case '%':
        put_word(d, "#0", true);
        pos += 2;
        break;
      case '(':
        pos = put_comment(d, data, pos);
        break;
      case '#':
        std::snprintf(word, sizeof word, "#%d", int(variable_number(data, pos)));
        put_word(d, word, true);
        pos += 4;
        break;
      case '=': {
        int32_t number = variable_number(data, pos);
        if (number == 0) std::snprintf(word, sizeof word, "]=");
        else std::snprintf(word, sizeof word, "#%d=", int(number));
        put_word(d, word, true);
        pos += 4;
        break;
      }
      case '$':
        format_real(word, sizeof word, data + pos);
        put_word(d, word, true);
        pos += 6;
        break;
      case '!': {
        int16_t r = append_macro_keyword(data, &pos, d.text, d.column);
        if (r < 0) {
          if (r == -245) return -1;
          d.column = int16_t(-r);
          d.full = true;
        } else {
          d.column = r;
        }
        break;
      }
      case '?':
        put_word(d, "IF", true);
        pos += 2;
        break;
      case ':':
        put_word(d, "THEN", true);
        pos += 2;
        break;
      case '.':
        std::snprintf(word, sizeof word, "GOTO%d", int(get_item_value24(data, pos + 1)));
        put_word(d, word, true);
        pos += 4;
        break;
      case '\'': {
        int32_t number = variable_number(data, pos);
        if (number == 0) std::snprintf(word, sizeof word, "GOTO");
        else std::snprintf(word, sizeof word, "GOTO#%d", int(number));
        put_word(d, word, true);
        pos += 4;
        break;
      }
      case '&':
        put_word(d, data[pos + 1] == 2 ? "WH" : "WHILE", true);
        pos += 2;
        break;
      case '<':
      case ',':
        std::snprintf(word, sizeof word, "%s%c", b == '<' ? "DO" : "END", char(data[pos + 1] + '0'));
        put_word(d, word, true);
        pos += 2;
        break;
      default: {
        // A code no writer stores: shown with its value byte, then passed
        // over when its class says how long it is.
        std::snprintf(word, sizeof word, "?%2x%2x", b, data[pos + 1]);
        put_word(d, word, true);
        pos = next_item(data, pos);
        if (pos < 0) return -1;
        break;
      }
    }
  }
  return -1;
}

}  // namespace

int16_t append_wrapped_text(char* line, int16_t column, const char* text) { return append(line, column, text, true); }

int16_t append_text_unwrapped(char* line, int16_t column, const char* text) {
  return append(line, column, text, false);
}

int16_t count_wrapped_lines(int16_t n, int16_t width) {
  if (width == 0) width = program_line_width;
  if (n <= 0 || width <= 0) return 0;
  return int16_t((n - 1) / width + 1);
}

namespace {

// Writes "[text] " of the DPRNT item at data[pos] into out; its length, or
// -245 for a character that a DPRNT text cannot hold.
int16_t build_dprnt_text(const uint8_t* data, int32_t pos, char* out) {
  int16_t n = 0;
  out[n++] = '[';
  int32_t end = pos + data[pos + 2];
  int32_t p = pos + 3;
  while (p < end && n < line_text_limit) {
    char c = char(data[p]);
    if (uint8_t(c) == dprnt_end_mark) break;
    if (c == '#') {
      n = int16_t(n + std::snprintf(out + n, 16, "#%d", int(variable_number(data, p))));
      p += 4;
    } else if (c == '[') {
      n = int16_t(n + std::snprintf(out + n, 16, "[%02d]", int(data[p + 1])));
      p += 2;
    } else if (is_dprnt_plain_char(c)) {
      out[n++] = c;
      ++p;
    } else {
      return -245;
    }
  }
  out[n++] = ']';
  out[n++] = ' ';
  out[n] = 0;
  return n;
}

}  // namespace

int16_t append_dprnt_text(const uint8_t* data, int32_t pos, char* line, int16_t column) {
  char text[line_text_limit + 24];
  if (build_dprnt_text(data, pos, text) < 0) return -245;
  return append(line, column, text, true);
}

int16_t append_macro_keyword(const uint8_t* data, int32_t* pos, char* line, int16_t column) {
  int32_t p = *pos;
  uint8_t token = data[p + 1];
  if (token == dprnt_token) {
    // The keyword and its text form one word: "DPRNT[...] ".
    char text[line_text_limit + 32] = "DPRNT";
    if (build_dprnt_text(data, p, text + 5) < 0) return -245;
    *pos = next_item(data, p);
    if (*pos < 0) *pos = p + 2;
    return append(line, column, text, true);
  }
  char text[16];
  const char* name = token < 61 ? macro_token_table[token] : "";
  std::snprintf(text, sizeof text, token < 21 ? "%s " : "%s[ ", name);
  *pos = p + 2;
  return append(line, column, text, true);
}

namespace {

// The texts of the blocks decoded last. A running program's view shows the
// same blocks, one line further down, pass after pass: a block whose bytes,
// prefix, line width and dimensioning are those of a kept text is shown from
// the copy instead of decoded again. The bytes themselves are compared, so a
// block edited, loaded over or moved since is decoded afresh. There are
// enough for the single view's rows and a split view's two windows together,
// so a view that splits for a subprogram or a profile and closes again finds
// the blocks it showed before.
constexpr int kept_text_count = 64;
constexpr int kept_block_bytes = 256;  // a block is never longer
struct kept_block_text {
  const uint8_t* data = nullptr;  // none: the entry is free
  int32_t offset = 0;
  int32_t next = 0;
  int16_t prefix = 0;
  int16_t width = 0;
  int16_t dimensioning = 0;
  int16_t column = 0;
  int16_t items = 0;
  uint8_t bytes[kept_block_bytes];
  char text[line_text_limit + 1];
};
kept_block_text kept_texts[kept_text_count];
int kept_text_next = 0;  // the entry the next text replaces
// The live entries by their block's offset: bucket b holds a bit for each
// entry whose offset falls in it, so a search looks at those alone (most
// often one). At most one entry holds a block (a text is kept only when none
// was found), so which of them is looked at first never changes what is found.
constexpr int kept_bucket_count = 256;
static_assert(kept_text_count <= 64, "a bucket is a 64-bit word of entries");
uint64_t kept_text_buckets[kept_bucket_count];

uint32_t kept_bucket_of(int32_t offset) { return (uint32_t(offset) * 2654435761u) >> 24; }

void forget_kept_entry(int at) {
  kept_block_text& k = kept_texts[at];
  if (k.data == nullptr) return;
  kept_text_buckets[kept_bucket_of(k.offset)] &= ~(uint64_t(1) << at);
  k.data = nullptr;
}

kept_block_text* find_kept_text(const uint8_t* data, int32_t offset, int16_t prefix, int16_t dimensioning) {
  for (uint64_t m = kept_text_buckets[kept_bucket_of(offset)]; m != 0; m &= m - 1) {
    const int at = __builtin_ctzll(m);
    kept_block_text& k = kept_texts[at];
    if (k.offset != offset || k.data != data || k.prefix != prefix || k.width != program_line_width ||
        k.dimensioning != dimensioning)
      continue;
    if (std::memcmp(k.bytes, data + offset, size_t(k.next - offset)) == 0) return &k;
    forget_kept_entry(at);  // the block changed: its text goes, so the new one is found next time
    return nullptr;
  }
  return nullptr;
}

void keep_text(const uint8_t* data, int32_t offset, int32_t next, int16_t prefix, int16_t dimensioning,
               const decode_rec& d) {
  if (next <= offset || next - offset > kept_block_bytes) return;
  const int at = kept_text_next;
  kept_block_text& k = kept_texts[at];
  kept_text_next = (kept_text_next + 1) % kept_text_count;
  forget_kept_entry(at);
  kept_text_buckets[kept_bucket_of(offset)] |= uint64_t(1) << at;
  k.data = data;
  k.offset = offset;
  k.next = next;
  k.prefix = prefix;
  k.width = program_line_width;
  k.dimensioning = dimensioning;
  k.column = d.column;
  k.items = d.items;
  std::memcpy(k.bytes, data + offset, size_t(next - offset));
  std::memcpy(k.text, d.text, size_t(d.column) + 1);
}

}  // namespace

int32_t block_to_text(int32_t offset, int16_t line, int16_t prefix, const uint8_t* data) {
  char* text = reinterpret_cast<char*>(block_line_buffer);
  bool record = line >= 0 && line < screen_line_table_size;
  if (record) {
    screen_line_offsets[line] = offset;
    screen_line_lengths[line] = 0;
  }
  // The DNC ring is refilled as it runs and its blocks wrap: always decoded.
  const bool may_keep = !(data == program_memory && operating_mode == MODE_DNC);
  const int16_t dimensioning = int16_t(get_setting(SETTING_DIMENSIONING));
  if (const kept_block_text* k = may_keep ? find_kept_text(data, offset, prefix, dimensioning) : nullptr) {
    std::memcpy(text, k->text, size_t(k->column) + 1);
    if (record) {
      screen_line_lengths[line] = k->column;
      screen_line_word_counts[line] = k->items;
    }
    return k->next;
  }
  decode_rec d{text, 0, 0, false};
  text[0] = 0;
  if (prefix != 0) {
    text[d.column++] = char(prefix);
    text[d.column] = 0;
  }
  decode_told_operator = false;
  int32_t next = decode_block(d, data, offset);
  const bool whole = next > offset && !d.full && !decode_told_operator;
  if (next != offset) {
    // The walk decides where the block ends; a walk that broke off, or a full
    // line, leaves the block by its frame. The DNC ring lies in program memory.
    if (next < 0 || d.full) next = offset + data[offset + 1];
    if (data == program_memory && operating_mode == MODE_DNC && data[next] == dnc_wrap_mark) next = dnc_ring_start;
  }
  if (record) {
    screen_line_lengths[line] = d.column;
    screen_line_word_counts[line] = d.items;
  }
  text[d.column] = 0;
  if (may_keep && whole) keep_text(data, offset, next, prefix, dimensioning, d);
  return next;
}

bool block_contains_text(int32_t offset, const char* text) {
  char line[line_text_limit + 16];
  line[0] = 0;
  decode_rec d{line, 0, 0, false};
  decode_block(d, program_memory, offset);
  line[d.column] = 0;
  return std::strstr(line, text) != nullptr;
}

void reset_detokenizer_words() {
  program_line_width = 44;
  decode_told_operator = false;
  for (kept_block_text& k : kept_texts) k.data = nullptr;
  kept_text_next = 0;
  for (uint64_t& b : kept_text_buckets) b = 0;
}
