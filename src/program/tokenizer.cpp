// The tokeniser: typed or loaded program text into stored items, the number
// coding of address values, and the small number readers that pages use on
// typed entries. Runs on the CNC thread.
#include "program/tokenizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "executive/parameters.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/dprnt.h"
#include "interpreter/macro_expressions.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/program_memory.h"

char token_text_buffer[token_text_buffer_size];
int16_t token_text_length;
uint8_t block_line_buffer[block_line_buffer_size];

namespace {

constexpr int16_t common_switch_1_slot = is_mill ? 460 : 552;  // parameter 57, COMMON SWITCH 1

struct class_tables_rec {
  uint8_t t[2][256];
};

constexpr class_tables_rec make_class_tables() {
  class_tables_rec r{};
  for (int m = 0; m < 2; ++m) {
    bool macro = m == 0;
    auto set = [&](const char* chars, uint8_t cls) {
      for (const char* p = chars; *p; ++p) r.t[m][uint8_t(*p) ^ 0x80] = cls;
    };
    set("\t\r ", 1);
    set("\n\x1a%;", 2);
    set(".0123456789", 3);
    set(macro ? "DEGHMdeghm" : "DGHMdghm", 4);
    set("#([]", 5);
    set("*/", 6);
    set("+-", 7);
    set(macro ? "OPTopt" : "OPTlnopst", 8);
    set(macro ? "ABCFIJKQRUVWXYZabcfijkqruvwxyz" : "ABCEFIJKQRUVWXYZabcefijkqruvwxyz", 9);
    set(macro ? "LNSlns" : "LNS", 10);
    set(",", 55);
  }
  return r;
}
constexpr class_tables_rec class_tables = make_class_tables();

// What came before the word being read: decides whether '+' or '-' starts a
// signed number or is an operator.
enum prev_word : uint8_t { PREV_NOTHING, PREV_OPERATOR, PREV_OPEN, PREV_ASSIGN, PREV_OTHER };

// Kinds of lexer words.
enum word_kind : int16_t {
  WORD_END = 1,                // ';' LF (a block end) or '%' 26 (ignored)
  WORD_COMMENT = 2,            // '(' ... ')'
  WORD_ADDRESS = 3,            // a letter and a number
  WORD_OPERATOR = 5,           // * / + -
  WORD_OPEN = 6,               // [
  WORD_CLOSE = 7,              // ]
  WORD_VARIABLE = 8,           // # and a number
  WORD_NUMBER = 9,             // a bare number inside an expression
  WORD_NAME = 10,              // an operator or function name, or #[
  WORD_LETTER_VARIABLE = 11,   // a letter, # and a number
  WORD_LETTER_EXPRESSION = 12, // a letter followed by an expression
  WORD_KEYWORD = 13,           // IF THEN WH WHILE GOTO DO END
  WORD_VACANT = 14,            // #0
  WORD_DPRNT = 15,             // DPRNT[
};

// Statement keywords by number, as the keyword entries 51.. of the token table.
enum keyword_number : int16_t {
  KW_IF = 1, KW_THEN = 2, KW_WH = 3, KW_WHILE = 4, KW_GOTO = 6, KW_DO = 7, KW_END = 8,
  KW_GOTO_VARIABLE = 9, KW_GOTO_EXPRESSION = 10,
};

struct word_rec {
  int16_t kind;
  int16_t start;   // first character of the word
  int16_t next;    // where reading goes on (for letters: just after the letter)
  int16_t letter;  // address letter, '^' for ,C and '`' for ,R
  int16_t token;   // operator token or keyword number
  char ch;         // the character of an end word
};

const uint8_t* current_class_table() {
  return (get_parameter(common_switch_1_slot) & CS1_ENABLE_MACRO) ? class_tables.t[0] : class_tables.t[1];
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char text_at(int16_t pos, int16_t length) { return pos < length ? token_text_buffer[pos] : 0; }

int16_t skip_blanks(const uint8_t* table, int16_t pos, int16_t length) {
  while (pos < length && table[uint8_t(token_text_buffer[pos]) ^ 0x80] == 1) ++pos;
  return pos;
}

// A letter word: decides by the next significant character what follows it.
void read_letter_word(const uint8_t* table, int16_t letter, int16_t letter_pos, int16_t after, bool names,
                      int16_t length, word_rec* w) {
  w->letter = letter;
  w->start = letter_pos;
  w->next = after;
  int16_t q = skip_blanks(table, after, length);
  char c = text_at(q, length);
  char c1 = text_at(int16_t(q + 1), length);
  if (c == '#' && is_digit(c1)) {
    w->kind = WORD_LETTER_VARIABLE;
    w->next = int16_t(q + 1);
    return;
  }
  if ((c == '#' && c1 == '[') || c == '[') {
    w->kind = WORD_LETTER_EXPRESSION;
    return;
  }
  if (c == '+' || c == '-') {
    w->kind = (is_digit(c1) || c1 == '.') ? WORD_ADDRESS : WORD_LETTER_EXPRESSION;
    return;
  }
  // Every macro word and statement keyword has a letter second: an address
  // letter followed by anything else (the usual "X1.5") names nothing. The
  // keyword reader would have made the letter itself upper case in the line.
  const char second = text_at(int16_t(letter_pos + 1), length);
  if (names && !((second >= 'A' && second <= 'Z') || (second >= 'a' && second <= 'z'))) {
    char& first = token_text_buffer[letter_pos];
    if (first >= 'a' && first <= 'z') first = char(first - 32);
    names = false;
  }
  if (names) {
    int16_t taken;
    if (int16_t t = match_macro_keyword_in_line(letter_pos, length, &taken)) {
      w->kind = t == dprnt_token ? WORD_DPRNT : WORD_NAME;
      w->token = t;
      w->next = int16_t(letter_pos + taken);
      return;
    }
    if (int16_t kw = match_statement_keyword(letter_pos, length, &taken)) {
      w->kind = WORD_KEYWORD;
      w->token = kw;
      w->next = int16_t(letter_pos + taken);
      return;
    }
  }
  w->kind = WORD_ADDRESS;
}

// Reads one word from pos. 0 with the word, 1 when the line ended first, -1 on
// a character that starts no word.
int16_t read_word(const uint8_t* table, int16_t pos, int16_t length, prev_word prev, word_rec* w) {
  pos = skip_blanks(table, pos, length);
  if (pos >= length) return 1;
  char c = token_text_buffer[pos];
  *w = word_rec{0, pos, int16_t(pos + 1), 0, 0, c};
  switch (table[uint8_t(c) ^ 0x80]) {
    case 2:
      w->kind = WORD_END;
      return 0;
    case 3:
      w->kind = WORD_NUMBER;
      return 0;
    case 5:
      if (c == '(') w->kind = WORD_COMMENT;
      else if (c == '[') w->kind = WORD_OPEN;
      else if (c == ']') w->kind = WORD_CLOSE;
      else if (text_at(int16_t(pos + 1), length) == '[') {
        w->kind = WORD_NAME;  // # of an indirect variable, its bracket taken with it
        w->token = 22;
        w->next = int16_t(pos + 2);
      } else if (text_at(int16_t(pos + 1), length) == '0') {
        w->kind = WORD_VACANT;
        w->next = int16_t(pos + 2);
      } else {
        w->kind = WORD_VARIABLE;
      }
      return 0;
    case 6:
      w->kind = WORD_OPERATOR;
      w->token = c == '*' ? 3 : 4;
      return 0;
    case 7:
      if (table[uint8_t(text_at(int16_t(pos + 1), length)) ^ 0x80] == 3 &&
          (prev == PREV_NOTHING || prev == PREV_OPERATOR || prev == PREV_OPEN || prev == PREV_ASSIGN)) {
        w->kind = WORD_NUMBER;
      } else {
        w->kind = WORD_OPERATOR;
        w->token = c == '+' ? 1 : 2;
      }
      return 0;
    case 55: {
      char d = upper(text_at(int16_t(pos + 1), length));
      if (d != 'C' && d != 'R') return -1;
      read_letter_word(table, d == 'C' ? '^' : '`', pos, int16_t(pos + 2), false, length, w);
      return 0;
    }
    case 4:
    case 8:
    case 9:
    case 10:
      read_letter_word(table, upper(c), pos, int16_t(pos + 1), true, length, w);
      return 0;
    default:
      return -1;
  }
}

// Scans and codes the number at pos as a value of letter; 0, or the alarm
// (negated) with nothing written.
int16_t scan_number_text_in(const uint8_t* table, int16_t start, int16_t limit, int16_t* end, int16_t* decimals);

int16_t read_coded_number(const uint8_t* table, int16_t pos, int16_t length, int16_t letter, int32_t* value,
                          int16_t* code, int16_t* end) {
  int16_t decimals;
  if (!scan_number_text_in(table, pos, int16_t(length - pos), end, &decimals)) return -242;
  if (parse_address_value(token_text_buffer, pos, int16_t(*end - pos), value, letter, code, 0)) return -243;
  return 0;
}

void put_variable_item(uint8_t code, int32_t number, int16_t* out) {
  block_line_buffer[(*out)++] = code;
  block_line_buffer[(*out)++] = uint8_t(number);
  block_line_buffer[(*out)++] = uint8_t(number >> 8);
  block_line_buffer[(*out)++] = 0;
}

void put_pair(uint8_t code, uint8_t value, int16_t* out) {
  block_line_buffer[(*out)++] = code;
  block_line_buffer[(*out)++] = value;
}

bool contains_text(const char* needle) {
  int16_t n = int16_t(std::strlen(needle));
  int16_t length = token_text_length;
  for (int16_t i = 0; i + n <= length; ++i) {
    int16_t k = 0;
    while (k < n && upper(token_text_buffer[i + k]) == needle[k]) ++k;
    if (k == n) return true;
  }
  if (cursor_line >= 0 && cursor_line < screen_line_count) {
    int32_t offset = screen_line_offsets[cursor_line];
    if (offset >= 0 && offset < program_memory_size && block_contains_text(offset, needle)) return true;
  }
  return false;
}

bool is_code_letter(int16_t letter) { return (letter >= 'A' && letter <= 'Z') || letter == '^' || letter == '`'; }

}  // namespace

bool macros_enabled() { return (get_parameter(common_switch_1_slot) & CS1_ENABLE_MACRO) != 0; }

const uint8_t (&text_char_class_tables)[2][256] = class_tables.t;

uint8_t text_char_class(char c) { return current_class_table()[uint8_t(c) ^ 0x80]; }

int16_t check_parentheses(int16_t length) {
  // Most lines hold no comment: two library scans settle them.
  if (length <= 0 || (!std::memchr(token_text_buffer, '(', size_t(length)) &&
                      !std::memchr(token_text_buffer, ')', size_t(length))))
    return 0;
  int16_t open = 0, close = 0;
  for (int16_t i = 0; i < length; ++i) {
    if (token_text_buffer[i] == '(') ++open;
    else if (token_text_buffer[i] == ')') ++close;
  }
  return open == close ? 0 : -244;
}

namespace {

// scan_number_text with the class table already looked up.
int16_t scan_number_text_in(const uint8_t* table, int16_t start, int16_t limit, int16_t* end, int16_t* decimals) {
  int32_t stop = int32_t(start) + limit;
  if (stop > token_text_buffer_size) stop = token_text_buffer_size;
  int32_t i = start;
  while (i < stop && table[uint8_t(token_text_buffer[i]) ^ 0x80] == 1) ++i;
  if (i < stop && (token_text_buffer[i] == '+' || token_text_buffer[i] == '-')) ++i;
  int16_t digits = 0, dec = -1;
  for (; i < stop; ++i) {
    char c = token_text_buffer[i];
    if (is_digit(c)) {
      ++digits;
      if (dec >= 0) ++dec;
    } else if (c == '.') {
      if (dec >= 0) return 0;
      dec = 0;
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  *end = int16_t(i);
  *decimals = dec;
  return -1;
}

}  // namespace

int16_t scan_number_text(int16_t start, int16_t limit, int16_t* end, int16_t* decimals) {
  return scan_number_text_in(current_class_table(), start, limit, end, decimals);
}

int16_t parse_address_value(const char* text, int16_t start, int16_t count, int32_t* value, int16_t letter,
                            int16_t* code, int16_t mode) {
  int64_t d = 0;
  int16_t e = -1;  // characters after the point, -1 without one
  bool negative = false, signed_ = false, digits = false;
  for (int16_t i = start; i < start + count; ++i) {
    char c = text[i];
    if (is_digit(c)) {  // the usual character first
      if (d > 214748363) return -1;
      d = d * 10 + (c - '0');
      digits = true;
      if (e >= 0) ++e;
    } else if (c == ' ' || c == '\t') {
      if (e >= 0) ++e;
    } else if (c == '.') {
      if (e >= 0) return -1;
      e = 0;
    } else if (c == '+' || c == '-') {
      if (signed_ || e >= 0) return -1;
      signed_ = true;
      negative = c == '-';
    } else {
      return -1;
    }
    if constexpr (is_lathe) {
      if (e > 6) {  // a seventh decimal
        *value = -1;
        return -1;
      }
    } else if (e > 4) {
      return -1;
    }
  }
  if (!digits) return -1;
  bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  bool is_letter = is_code_letter(letter);

  // DEFAULT TO FLOAT: whole numbers of the decimal letters read as if they had a point.
  if (get_setting(SETTING_DEFAULT_TO_FLOAT) != 0 && mode == 0 && letter != '#' && d != 0 && e < 0 && is_lathe) {
    switch (letter) {
      case 'B': case 'E': case 'I': case 'J': case 'K': case 'U': case 'W': case 'X': case 'Y': case 'Z':
      case 'C': case 'F':
        e = 0;
        break;
      case 'A': if (!contains_text("G76")) e = 0; break;
      case 'D': if (!contains_text("G73")) e = 0; break;
      case 'R': if (!(get_setting(SETTING_COORDINATE_SYSTEM) == 1 && contains_text("G71"))) e = 0; break;
      default: break;
    }
  } else if (get_setting(SETTING_DEFAULT_TO_FLOAT) != 0 && mode == 0 && letter != '#' && d != 0 && e < 0) {
    switch (letter) {
      case 'B': case 'E': case 'I': case 'K': case 'R': case 'X': case 'Y': case 'Z': case 'C': case 'F':
        e = 0;
        break;
      case 'A': if (!contains_text("G76")) e = 0; break;
      case 'J': if (!contains_text("G84")) e = 0; break;
      case 'Q': if (!contains_text("M96")) e = 0; break;
      default: break;
    }
  }
  if constexpr (is_lathe) {
    // ,C and ,R have no whole-number codes here: a whole number is whole units.
    if ((letter == '^' || letter == '`') && e < 0) e = 0;
    // Metric: four decimals are the five-decimal scale of the long F and E.
    if (metric && e == 4) {
      d *= 10;
      e = 5;
    }
    if (e >= 5) {
      // Five or six decimals: only F and E (any letter in mode 3) take them.
      if (!(letter == 'F' || letter == 'E' || mode == 3)) {
        *value = 0;
        return -1;
      }
      int64_t v = d;
      int16_t c;
      if (v <= 8380000) {
        c = letter == 'F' ? (e == 5 ? 0x7B : 0x7D) : (e == 5 ? 0x7C : 0x7E);
      } else {
        // Above the 24-bit range: six decimals in a 32-bit item, which reads
        // back as F. Another letter cannot keep its letter there: refused.
        if (letter != 'F') {
          *value = 0;
          return -1;
        }
        if (e == 5) {
          if (v >= 214748364) return -1;
          v *= 10;
        }
        c = 0x7F;
      }
      *value = int32_t(negative ? -v : v);
      *code = c;
      return 0;
    }
  }
  if (metric && e == 4) return -1;

  enum { FORM_PLAIN, FORM_BYTE, FORM_INTEGER, FORM_UPPER, FORM_LOWER, FORM_LONG } form;
  int64_t v = d;
  if (e < 0 && d < 100000) {
    if (letter == 'O') form = FORM_PLAIN;
    else if (d < 256 && !negative && letter != 'N') form = FORM_BYTE;
    else form = FORM_INTEGER;
  } else if (e < 0 && d < 8388608) {
    form = FORM_INTEGER;
  } else {
    if (letter == 'O') return -1;
    int64_t w = d;  // a big integer keeps w = v = d
    if (e >= 0) {
      int64_t p4 = 1, p3 = 1;
      for (int i = e; i < 4; ++i) p4 *= 10;
      for (int i = e; i < 3; ++i) p3 *= 10;
      v = d * p4;
      w = e <= 3 ? d * p3 : -1;
    }
    bool thousandths_letter = address_letter_kind(letter) == 16 || letter == 'P';
    bool long_allowed = is_letter && letter_class_table[(letter + 160) & 0xFF] == 50 && letter + 160 < 256;
    if (thousandths_letter && e < 4 && w >= 0 && w <= 8380000) {
      form = FORM_LOWER;
      v = w;
    } else if (!metric) {
      if (v <= 8380000) {
        form = FORM_UPPER;
      } else if (e < 4 && w >= 0 && w <= 8380000) {
        form = FORM_LOWER;
        v = w;
      } else if (v <= 2147483631 && long_allowed) {
        form = FORM_LONG;
      } else {
        return -1;
      }
    } else {
      if (w > 214748363) return -1;
      if (w <= 8380000) {
        form = FORM_LOWER;
        v = w;
      } else if (long_allowed) {
        form = FORM_LONG;
        v = (letter == 'N' || (is_lathe && (letter == 'P' || letter == 'Q'))) ? w : w * 10;
      } else {
        return -1;
      }
    }
  }

  int16_t c;
  if (!is_letter) {
    // '#', '.', '<' and the like take only the whole-number forms.
    if (form == FORM_BYTE || form == FORM_PLAIN) c = letter;
    else if (form == FORM_INTEGER) c = int16_t(letter & 0x1F);
    else return -1;
  } else {
    switch (form) {
      case FORM_PLAIN: c = letter; break;
      case FORM_BYTE: c = int16_t(letter + 64); break;
      case FORM_INTEGER: c = int16_t(letter + 96); break;
      case FORM_UPPER: c = letter; break;
      case FORM_LOWER:  // the metric chamfer and the radius word have codes of their own
        c = letter == '`' ? 128 : (metric && letter == '^') ? 155 : int16_t(letter + 32);
        break;
      default: c = int16_t(letter + 160); break;
    }
  }
  // LATHE: a code that has no item there (the inch ,C of 0.001) is refused.
  if (is_lathe && (letter_class_table[c & 0xFF] == 0 || long_value_letter(c) != 0)) return -1;
  auto divide_by_10 = [](int64_t x) { return (x + 5) / 10; };
  if (form == FORM_LONG && address_letter_kind(letter) == 16) v = divide_by_10(v);
  if (mode == 1) {
    if (letter == 'X' && form == FORM_LOWER) v *= 10;
    // The long form of A is already in 0.001 (its letter counts in thousandths):
    // only the 0.0001 form is brought to 0.001, or a typed 12345.678 mm would
    // be stored as 1234.568.
    if (letter == 'A' && form == FORM_UPPER) v = divide_by_10(v);
  }
  if (negative) v = -v;
  *value = int32_t(v);
  *code = c;
  return 0;
}

namespace {

// How a number's sign may stand.
enum sign_rule : int16_t {
  SIGN_ONCE,               // one sign, anywhere
  SIGN_ONCE_BEFORE_POINT,  // one sign, before the decimal point
  SIGN_FIRST_COUNTS,       // any number of signs; the first one counts
};

// Reads the count characters from start as one number, blanks skipped: its
// digits as one integer, the decimals typed after the point (-1: no point)
// and its sign. False for any other character, a second point, more than
// max_decimals decimals, digits beyond the 32-bit range, or a sign the rule
// refuses.
bool scan_fixed_digits(const char* text, int16_t start, int16_t count, int16_t max_decimals, sign_rule rule,
                       int64_t* digits, int16_t* decimals, bool* negative) {
  int64_t d = 0;
  int16_t e = -1;
  bool signed_ = false;
  *negative = false;
  for (int16_t i = start; i < start + count; ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (is_digit(c)) {
      if (d > 214748363) return false;
      d = d * 10 + (c - '0');
      if (e >= 0 && ++e > max_decimals) return false;
    } else if (c == '.') {
      if (e >= 0) return false;
      e = 0;
    } else if (c == '-' || c == '+') {
      if (signed_) {
        if (rule != SIGN_FIRST_COUNTS) return false;
        continue;
      }
      if (rule == SIGN_ONCE_BEFORE_POINT && e >= 0) return false;
      signed_ = true;
      *negative = c == '-';
    } else {
      return false;
    }
  }
  *digits = d;
  *decimals = e;
  return true;
}

}  // namespace

bool parse_fixed_point_number(const char* text, int16_t start, int16_t count, int32_t* value, int16_t size) {
  int64_t d;
  int16_t e;
  bool negative;
  if (!scan_fixed_digits(text, start, count, 5, SIGN_ONCE, &d, &e, &negative)) return false;
  int places = (get_setting(SETTING_DIMENSIONING) == 1 && size != 4) ? 4 : 5;
  int64_t v;
  if (e < 0) {
    v = d * 10;
  } else {
    v = d;
    for (int i = e; i < places; ++i) v *= 10;
    for (int i = places; i < e; ++i) v /= 10;  // a fifth decimal typed in metric is dropped
  }
  if (v > INT32_MAX) return false;
  *value = int32_t(negative ? -v : v);
  return true;
}

// LATHE: five decimals (four for A); a bare integer counts in units of the
// fourth decimal; the first sign counts wherever it stands. Only digits are
// fraction positions: a blank or a sign after the point does not shift the
// value.
bool parse_offset_value_lathe(const char* text, int16_t start, int16_t count, int32_t* value, int16_t letter) {
  *value = 0;
  int64_t d;
  int16_t e;
  bool negative;
  if (!scan_fixed_digits(text, start, count, 5, SIGN_FIRST_COUNTS, &d, &e, &negative)) return false;
  int16_t places = letter == 'A' ? 4 : 5;
  if (e > places) return false;
  int16_t steps = e >= 0 ? int16_t(places - e) : 1;
  for (int16_t i = 0; i < steps; ++i) {
    if (d > 214748363) return false;
    d *= 10;
  }
  *value = int32_t(negative ? -d : d);
  return true;
}

// The MILL's offsets, and the LATHE's work offsets of the axes after X, Y and
// Z, whose records keep the MILL's decimals.
bool parse_offset_value(const char* text, int16_t start, int16_t count, int32_t* value, int16_t letter) {
  int64_t d;
  int16_t e;
  bool negative;
  const int16_t places = letter == 'A' ? 3 : 4;
  if (!scan_fixed_digits(text, start, count, places, SIGN_ONCE_BEFORE_POINT, &d, &e, &negative)) return false;
  int64_t v = d;
  if (e >= 0)
    for (int i = e; i < places; ++i) v *= 10;
  if (v > INT32_MAX) return false;
  *value = int32_t(negative ? -v : v);
  return true;
}

int16_t skip_to_next_word(int16_t index, int16_t count, int16_t* found) {
  const uint8_t* table = current_class_table();
  while (index < count) {
    uint8_t cls = table[uint8_t(token_text_buffer[index]) ^ 0x80];
    if (cls == 1) {
      ++index;
      continue;
    }
    *found = (cls == 2 || cls >= 4) ? 0 : -1;
    return index;
  }
  *found = -1;
  return index;
}

int16_t tokenize_block_text(int16_t length) {
  if (length > token_text_buffer_size) length = token_text_buffer_size;
  token_text_length = length;
  if (length > 0 && uint8_t(token_text_buffer[0]) == 0xFF) return -466;  // 16-bit text
  if (check_parentheses(length)) return -244;
  const uint8_t* table = current_class_table();
  bool macro = table == class_tables.t[0];

  int16_t out = 0;
  int16_t pos = 0;
  prev_word prev = PREV_NOTHING;
  while (pos < length && out < tokenized_item_limit) {
    word_rec w;
    int16_t r = read_word(table, pos, length, prev, &w);
    if (r == 1) return out;  // only blanks were left
    if (r < 0) return -241;
    if (!macro && w.kind != WORD_END && w.kind != WORD_COMMENT && w.kind != WORD_ADDRESS &&
        !(w.kind == WORD_OPERATOR && w.token == 4))
      return -245;

    prev_word now = PREV_OTHER;
    pos = w.next;
    switch (w.kind) {
      case WORD_END:
        if (w.ch == ';' || w.ch == '\n') {
          put_pair(';', 0, &out);
          put_pair('@', 0, &out);
          now = PREV_NOTHING;
        } else {
          now = prev;  // '%' and 26 are skipped
        }
        break;
      case WORD_COMMENT: {
        int16_t close = w.start;
        while (close < length && token_text_buffer[close] != ')') ++close;
        if (close >= length) return -244;
        // One comment limit everywhere: a ')' further than 80 bytes from its
        // '(' could not be walked in a stored block.
        if (close - w.start > comment_span_limit) return -246;
        for (int16_t i = w.start; i <= close; ++i) block_line_buffer[out++] = uint8_t(token_text_buffer[i]);
        if (out & 1) block_line_buffer[out++] = ' ';
        pos = int16_t(close + 1);
        break;
      }
      case WORD_ADDRESS: {
        int32_t value;
        int16_t code, end;
        if (int16_t e = read_coded_number(table, w.next, length, w.letter, &value, &code, &end)) return e;
        switch (w.letter) {
          case 'G': case 'L': case 'N': case 'O': case 'P':
            if (clamp_address_value(&value, code)) return -248;
            break;
          default:
            break;
        }
        out = int16_t(out + encode_address_word(code, value, block_line_buffer + out));
        pos = end;
        break;
      }
      case WORD_OPERATOR:
      case WORD_NAME:
        put_pair('!', uint8_t(w.token), &out);
        now = PREV_OPERATOR;
        break;
      case WORD_OPEN:
        put_pair('[', 0, &out);
        now = PREV_OPEN;
        break;
      case WORD_VACANT:
        put_pair('%', 0, &out);
        break;
      case WORD_CLOSE: {
        int16_t q = skip_blanks(table, pos, length);
        if (text_at(q, length) == '=') {
          put_variable_item('=', 0, &out);  // assignment to #[...]
          pos = int16_t(q + 1);
          now = PREV_ASSIGN;
        } else {
          put_pair(']', 0, &out);
        }
        break;
      }
      case WORD_VARIABLE: {
        int32_t number;
        int16_t code, end;
        if (int16_t e = read_coded_number(table, int16_t(w.start + 1), length, '#', &number, &code, &end)) return e;
        if (clamp_address_value(&number, '#')) return -248;
        int16_t q = skip_blanks(table, end, length);
        if (text_at(q, length) == '=') {
          put_variable_item('=', number, &out);
          pos = int16_t(q + 1);
          now = PREV_ASSIGN;
        } else {
          put_variable_item('#', number, &out);
          pos = end;
        }
        break;
      }
      case WORD_NUMBER: {
        int16_t end, decimals;
        if (!scan_number_text_in(table, w.start, int16_t(length - w.start), &end, &decimals)) return -242;
        if (decimals >= 255) return -242;  // the count must fit its byte beside "no point"
        char number[token_text_buffer_size + 1];
        int16_t n = 0;
        for (int16_t i = w.start; i < end; ++i)
          if (token_text_buffer[i] != ' ' && token_text_buffer[i] != '\t' && token_text_buffer[i] != '\r')
            number[n++] = token_text_buffer[i];
        number[n] = 0;
        float f = std::strtof(number, nullptr);
        if (!std::isfinite(f)) return -243;  // a stored value must read back
        if (f == 0.0f) f = 0.0f;             // -0.0 is stored as 0.0
        uint8_t bytes[4];
        std::memcpy(bytes, &f, 4);
        block_line_buffer[out++] = '$';
        block_line_buffer[out++] = uint8_t(decimals < 0 ? 255 : decimals);
        for (uint8_t b : bytes) block_line_buffer[out++] = b;
        pos = end;
        break;
      }
      case WORD_LETTER_VARIABLE: {
        if (w.letter == 'N' || w.letter == 'O') return -513;
        if (letter_class_table[uint8_t(w.letter + 128)] == 0) return -513;  // LATHE ,C ,R
        int32_t number;
        int16_t code, end;
        if (int16_t e = read_coded_number(table, w.next, length, '#', &number, &code, &end)) return e;
        if (clamp_address_value(&number, '#')) return -248;
        put_variable_item(uint8_t(w.letter + 128), number, &out);
        pos = end;
        break;
      }
      case WORD_LETTER_EXPRESSION:
        if (w.letter == 'N' || w.letter == 'O') return -517;
        if (letter_class_table[uint8_t(w.letter + 128)] == 0) return -517;  // LATHE ,C ,R
        put_variable_item(uint8_t(w.letter + 128), 0, &out);
        break;
      case WORD_KEYWORD: {
        int16_t q = skip_blanks(table, pos, length);
        int32_t value;
        int16_t code, end;
        switch (w.token) {
          case KW_IF: put_pair('?', 0, &out); break;
          case KW_THEN: put_pair(':', 0, &out); break;
          case KW_WH: put_pair('&', 2, &out); break;
          case KW_WHILE: put_pair('&', 5, &out); break;
          case KW_GOTO: {
            if (int16_t e = read_coded_number(table, q, length, '.', &value, &code, &end)) return e;
            int32_t as_n = value;
            if (clamp_address_value(&as_n, 'N') || value >= 8388608) return -248;
            block_line_buffer[out++] = '.';
            block_line_buffer[out++] = uint8_t(value);
            block_line_buffer[out++] = uint8_t(value >> 8);
            block_line_buffer[out++] = uint8_t(value >> 16);
            pos = end;
            break;
          }
          case KW_GOTO_VARIABLE:
            if (int16_t e = read_coded_number(table, int16_t(q + 1), length, '#', &value, &code, &end)) return e;
            if (clamp_address_value(&value, '#')) return -248;
            put_variable_item('\'', value, &out);
            pos = end;
            break;
          case KW_GOTO_EXPRESSION:
            put_variable_item('\'', 0, &out);
            break;
          default:  // DO n and END n
            if (int16_t e = read_coded_number(table, q, length, '<', &value, &code, &end)) return e;
            if (clamp_address_value(&value, '<')) return -248;
            put_pair(w.token == KW_DO ? '<' : ',', uint8_t(value), &out);
            pos = end;
            break;
        }
        break;
      }
      case WORD_DPRNT: {
        put_pair('!', uint8_t(dprnt_token), &out);
        int16_t item_out = out;
        int16_t in = pos;
        if (tokenize_dprnt_text(length, &item_out, &in, -1) != -1) return -258;
        out = item_out;
        pos = in;
        break;
      }
      default:
        return -245;
    }
    prev = now;
  }
  return out >= tokenized_item_limit ? -246 : out;
}

void reset_tokenizer_words() {
  std::memset(token_text_buffer, 0, sizeof token_text_buffer);
  token_text_length = 0;
  std::memset(block_line_buffer, 0, sizeof block_line_buffer);
}
