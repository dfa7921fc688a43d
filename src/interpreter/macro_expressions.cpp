// Macro expressions (CNC thread): the operator-precedence evaluator over the
// stored items of a block, the conversions between a letter's internal integer
// units and a float, the #3001 and #3002 timers and the keyword recognisers of
// the tokeniser and the editor. The evaluator returns its alarm; the parser
// decides what to do with it.
#include "interpreter/macro_expressions.h"

#include <cmath>
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"

float macro_value_stack[macro_stack_size];
int16_t macro_value_top = -1;
uint8_t macro_operator_stack[macro_stack_size];
int16_t macro_operator_top = -1;
int16_t expr_address_flag;
int16_t expr_address_letter;

namespace {

constexpr float degrees_to_radians = 0.0174533f;
constexpr float radians_to_degrees = 57.29578f;
constexpr int32_t highest_variable = 15970;  // the # operator's operand range is 0..15970

// Upper-case letter slot of a code byte (A..Z 0..25, ",C" 29, ",R" 31), -1 for none.
int16_t code_letter_slot(int16_t code) {
  code &= 0xFF;
  if (code == 155) return 29;  // ",C" in metric
  if (code < 65) return -1;
  int16_t low = int16_t(code & 0x1F);
  if (low >= 1 && low <= 26) return int16_t(low - 1);
  if (low == 30) return 29;  // the ",C" forms
  if (low == 0) return 31;   // the ",R" forms
  return -1;
}

// Scale class of a code byte's letter.
int16_t scale_class(int16_t code) {
  int16_t slot = code_letter_slot(code);
  if (slot < 0) return 0;
  return address_scale_class[slot];
}

// The class a stored word is read back with: a P whose code byte is above
// 128 counts in thousandths. Only the reading back: a P given by a variable
// or an expression (code bytes above 128 too) is taken as the integer it
// holds, so that M98 P#1, G65 P#1 and G10 P#1 name program, macro and row.
int16_t read_back_scale_class(int16_t code) {
  int16_t slot = code_letter_slot(code);
  if (slot == 'P' - 'A' && (code & 0xFF) > 128) return 3;
  return scale_class(code);
}

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

// A float truncated toward zero into an int32; values beyond the word saturate.
int32_t truncated(float v) {
  if (!(v > -2147483648.0f)) return INT32_MIN;
  if (!(v < 2147483648.0f)) return INT32_MAX;
  return int32_t(v);
}

// --- the stacks ---
int16_t push_value(float v) {
  if (macro_value_top >= macro_stack_size - 1) return ALARM_VALUE_STACK_ERROR;
  macro_value_stack[++macro_value_top] = v;
  return 0;
}
int16_t push_operator(uint8_t t) {
  if (macro_operator_top >= macro_stack_size - 1) return ALARM_OPERAND_STACK_ERROR;
  macro_operator_stack[++macro_operator_top] = t;
  return 0;
}
float& top_value() { return macro_value_stack[macro_value_top]; }
uint8_t top_operator() { return macro_operator_stack[macro_operator_top]; }

// --- operator routines: each pops its operands and pushes its result ---
using operator_routine = int16_t (*)(uint8_t token);

// Two operands: the second is popped, the first stays on top for the result.
int16_t binary(uint8_t t) {
  if (macro_value_top < 1) return ALARM_OPERAND_STACK_ERROR;
  const float b = macro_value_stack[macro_value_top--];
  float& a = top_value();
  switch (t) {
    case TOKEN_PLUS: a = a + b; break;
    case TOKEN_MINUS: a = a - b; break;
    case TOKEN_TIMES: a = a * b; break;
    case TOKEN_DIVIDE:
      if (b == 0.0f) return ALARM_DIVISION_BY_ZERO;
      a = a / b;
      break;
    case TOKEN_EQ: a = a == b ? 1.0f : 0.0f; break;
    case TOKEN_NE: a = a != b ? 1.0f : 0.0f; break;
    case TOKEN_GE: a = a >= b ? 1.0f : 0.0f; break;
    case TOKEN_GT: a = a > b ? 1.0f : 0.0f; break;
    case TOKEN_LE: a = a <= b ? 1.0f : 0.0f; break;
    case TOKEN_LT: a = a < b ? 1.0f : 0.0f; break;
    case TOKEN_AND: a = float(truncated(a) & truncated(b)); break;
    case TOKEN_OR: a = float(truncated(a) | truncated(b)); break;
    case TOKEN_XOR: a = float(truncated(a) ^ truncated(b)); break;
    case TOKEN_MOD: {
      // Both rounded; the divisor's sign is dropped, the remainder keeps the dividend's.
      const int64_t dividend = round_half_away(a);
      int64_t divisor = round_half_away(b);
      if (divisor == 0) return ALARM_DIVISION_BY_ZERO;
      if (divisor < 0) divisor = -divisor;
      a = float(dividend % divisor);
      break;
    }
    default: return ALARM_OPERAND_STACK_ERROR;
  }
  return 0;
}

// One operand: the signs and the functions.
int16_t unary(uint8_t t) {
  if (macro_value_top < 0) return ALARM_OPERAND_STACK_ERROR;
  float& x = top_value();
  switch (t) {
    case TOKEN_UNARY_PLUS: break;
    case TOKEN_UNARY_MINUS: x = -x; break;
    case TOKEN_ABS: x = std::fabs(x); break;
    case TOKEN_SQRT:
      if (x < 0.0f) return ALARM_ILLEGAL_FUNCTIONAL_PARAMETER;
      x = std::sqrt(x);
      break;
    case TOKEN_SIN: x = std::sin(x * degrees_to_radians); break;
    case TOKEN_COS: x = std::cos(x * degrees_to_radians); break;
    case TOKEN_TAN: x = std::tan(x * degrees_to_radians); break;
    case TOKEN_ASIN:
      if (x < -1.0f || x > 1.0f) return ALARM_ILLEGAL_FUNCTIONAL_PARAMETER;
      x = std::asin(x) * radians_to_degrees;
      break;
    case TOKEN_ACOS:
      if (x < -1.0f || x > 1.0f) return ALARM_ILLEGAL_FUNCTIONAL_PARAMETER;
      x = std::acos(x) * radians_to_degrees;
      break;
    case TOKEN_ATAN: x = std::atan(x) * radians_to_degrees; break;
    case TOKEN_FIX: x = std::trunc(x); break;
    case TOKEN_ROUND: x = expr_address_flag ? round_to_address_resolution(x) : float(round_half_away(x)); break;
    default: return ALARM_OPERAND_STACK_ERROR;
  }
  return 0;
}

// # of a computed number: the value x becomes the value of variable x.
int16_t indirect(uint8_t) {
  if (macro_value_top < 0) return ALARM_OPERAND_STACK_ERROR;
  const int32_t n = truncated(top_value());
  if (n < 0 || n > highest_variable) return ALARM_ILLEGAL_MACRO_VARIABLE;
  float v;
  const int16_t r = read_macro_variable(n, &v);
  if (r < 0) return int16_t(-r);
  top_value() = v;
  return 0;
}

// PCLOS, POPEN and DPRNT have no effect inside an expression.
int16_t no_operation(uint8_t) { return 0; }

operator_routine operator_routines[macro_token_limit + 1];
bool operator_routines_filled;
int32_t operators_applied;  // counts applications, so the evaluator sees whether a term was combined

int16_t apply_operator(uint8_t t) {
  if (!operator_routines_filled) init_macro_operator_table();
  ++operators_applied;
  if (t > macro_token_limit || operator_routines[t] == nullptr) return ALARM_OPERAND_STACK_ERROR;
  return operator_routines[t](t);
}

// Pops and applies operators down to the bracket marker, pops it, and applies
// the function, '#' or sign that owns the bracket.
int16_t reduce_to_bracket() {
  for (;;) {
    if (macro_operator_top < 0) return ALARM_UNBALANCED_BRACKETS;
    const uint8_t t = macro_operator_stack[macro_operator_top--];
    if (t == TOKEN_BRACKET) break;
    if (int16_t r = apply_operator(t)) return r;
  }
  if (macro_operator_top >= 0 && token_stacked_precedence[top_operator()] > 4) {
    const uint8_t t = macro_operator_stack[macro_operator_top--];
    return apply_operator(t);
  }
  return 0;
}

// Applies every stacked operator; a bracket left open is an error.
int16_t apply_all() {
  while (macro_operator_top >= 0) {
    const uint8_t t = macro_operator_stack[macro_operator_top--];
    if (t == TOKEN_BRACKET) return ALARM_UNBALANCED_BRACKETS;
    if (int16_t r = apply_operator(t)) return r;
  }
  return 0;
}

bool is_binary_arithmetic(uint8_t t) { return t >= TOKEN_PLUS && t <= TOKEN_DIVIDE; }

float item_float(const uint8_t* data, int32_t pos) {
  float f;
  std::memcpy(&f, data + pos + 2, 4);
  return f;
}

int32_t item_number(const uint8_t* data, int32_t pos) { return data[pos + 1] | (data[pos + 2] << 8); }

}  // namespace

void empty_macro_stacks() {
  macro_value_top = -1;
  macro_operator_top = -1;
}

void init_macro_operator_table() {
  for (auto& r : operator_routines) r = nullptr;
  for (uint8_t t : {TOKEN_PLUS, TOKEN_MINUS, TOKEN_TIMES, TOKEN_DIVIDE, TOKEN_EQ, TOKEN_NE, TOKEN_GE, TOKEN_GT,
                    TOKEN_LE, TOKEN_LT, TOKEN_AND, TOKEN_MOD, TOKEN_OR, TOKEN_XOR})
    operator_routines[t] = binary;
  for (uint8_t t : {TOKEN_UNARY_PLUS, TOKEN_UNARY_MINUS, TOKEN_ABS, TOKEN_ACOS, TOKEN_ASIN, TOKEN_ATAN, TOKEN_COS,
                    TOKEN_ROUND, TOKEN_SIN, TOKEN_SQRT, TOKEN_TAN, TOKEN_FIX})
    operator_routines[t] = unary;
  operator_routines[TOKEN_INDIRECT] = indirect;
  for (uint8_t t : {TOKEN_PCLOS, TOKEN_POPEN, TOKEN_DPRNT}) operator_routines[t] = no_operation;
  operator_routines_filled = true;
}

int16_t evaluate_macro_expression(const uint8_t* data, int32_t* position, float* result, float condition_value,
                                  int16_t mode) {
  empty_macro_stacks();
  int32_t pos = *position;
  // 1. What may begin an expression.
  {
    const uint8_t c = data[pos];
    const uint8_t t = data[pos + 1];
    const bool sign_or_hash = c == '!' && (t == TOKEN_MINUS || t == TOKEN_UNARY_MINUS || t == TOKEN_INDIRECT);
    if (c != '=' && c != '[' && !sign_or_hash) return ALARM_NOT_FIRST_TERM;
  }
  bool assignment = false;
  int32_t target = 0;
  int16_t terms = 0;
  bool last_term_vacant = false;  // the last term was vacant ...
  int32_t applied_at_term = 0;    // ... and operators_applied when it was pushed
  uint8_t prev_code = 0;          // 0: at the start
  uint8_t prev_token = 0;
  int32_t last_consumed = pos;
  bool first = true;
  // 2. The items.
  for (;;) {
    const uint8_t c = data[pos];
    bool ends = false;
    switch (c) {
      case '=': {
        if (assignment) return ALARM_TOO_MANY_ASSIGNMENTS;
        int32_t n = item_number(data, pos);
        if (n != 0 && !first) return ALARM_NOT_EXPECTED_OR_THEN_REQUIRED;
        if (n == 0) {
          if (prev_code == '!' || prev_code == '=') return ALARM_TERM_EXPECTED;
          if (int16_t r = reduce_to_bracket()) return r;
          if (macro_value_top < 0) return ALARM_OPERAND_STACK_ERROR;
          n = truncated(macro_value_stack[macro_value_top--]);
          terms = 0;
          last_term_vacant = false;
        }
        if (n < 0 || n > INT16_MAX || validate_macro_variable(n) < 0) return ALARM_ILLEGAL_MACRO_VARIABLE;
        target = n;
        assignment = true;
        break;
      }
      case '[':
        if (int16_t r = push_operator(TOKEN_BRACKET)) return r;
        break;
      case ']':
        if (prev_code == '!' || prev_code == '=') return ALARM_TERM_EXPECTED;
        if (int16_t r = reduce_to_bracket()) return r;
        break;
      case '!': {
        uint8_t t = data[pos + 1];
        if (t > macro_token_limit) return ALARM_UNKNOWN_CODE;
        if (mode == 0 && first && t == TOKEN_INDIRECT) {
          // The computed target #[...] = : its bracket closes at the '='.
          if (int16_t r = push_operator(TOKEN_BRACKET)) return r;
          break;
        }
        const bool after_operator = prev_code == 0 || prev_code == '!' || prev_code == '=' || prev_code == '[';
        if (after_operator && t == TOKEN_PLUS) t = TOKEN_UNARY_PLUS;
        if (after_operator && t == TOKEN_MINUS) t = TOKEN_UNARY_MINUS;
        if ((t == TOKEN_TIMES || t == TOKEN_DIVIDE) &&
            (prev_code == '=' || prev_code == '[' || (prev_code == '!' && is_binary_arithmetic(prev_token))))
          return ALARM_TERM_EXPECTED;
        while (macro_operator_top >= 0 && token_incoming_precedence[t] <= token_stacked_precedence[top_operator()] &&
               macro_value_top >= 0) {
          const uint8_t top = macro_operator_stack[macro_operator_top--];
          if (int16_t r = apply_operator(top)) return r;
        }
        if (int16_t r = push_operator(t)) return r;
        if (t > 21) {
          if (int16_t r = push_operator(TOKEN_BRACKET)) return r;
        }
        prev_token = t;
        break;
      }
      case '#':
      case '%': {
        if (prev_code == '$' || prev_code == ']' || prev_code == '#' || prev_code == '%') return ALARM_OPERATOR_EXPECTED;
        float v = MACRO_VACANT;
        if (c == '#') {
          const int32_t n = item_number(data, pos);
          if (validate_macro_variable(n) < 0) return ALARM_ILLEGAL_MACRO_VARIABLE;
          if (int16_t r = read_macro_variable(n, &v); r < 0) return int16_t(-r);
        }
        if (v == MACRO_VACANT) {
          // Vacant stays vacant only where it is copied or compared; elsewhere it counts as 0.
          const int32_t next = next_item(data, pos);
          const bool next_operator = next >= 0 && data[next] == '!';
          const bool next_compare =
              next_operator && (data[next + 1] == TOKEN_EQ || data[next + 1] == TOKEN_NE);
          const bool prev_compare = prev_code == '!' && (prev_token == TOKEN_EQ || prev_token == TOKEN_NE);
          if (!((prev_code == '=' && !next_operator) || prev_compare || next_compare)) v = 0.0f;
          last_term_vacant = true;
        } else {
          last_term_vacant = false;
          if (c == '#' && modal_codes[GROUP_SCALING] == 51 && block_word_counts[letter_slot('P')] > 0) v *= 1000.0f;
        }
        if (int16_t r = push_value(v)) return r;
        applied_at_term = operators_applied;
        ++terms;
        break;
      }
      case '$':
        if (prev_code == '$' || prev_code == ']' || prev_code == '#') return ALARM_OPERATOR_EXPECTED;
        if (int16_t r = push_value(item_float(data, pos))) return r;
        last_term_vacant = false;
        ++terms;
        break;
      case '(':
        break;
      default:  // ';' or any item that is not part of an expression
        if (int16_t r = apply_all()) return r;
        ends = true;
        break;
    }
    if (ends) break;
    if (c != '(') {
      prev_code = c;
      if (c != '!') prev_token = 0;
    }
    first = false;
    last_consumed = pos;
    pos = next_item(data, pos);
    if (pos < 0) return ALARM_UNKNOWN_CODE;
    if (data[pos] == 0) return ALARM_PROGRAM_END;
  }
  // 4. End checks.
  if (terms == 0) return ALARM_TERM_EXPECTED;
  if (macro_value_top != 0) return ALARM_VALUE_STACK_ERROR;
  if (macro_operator_top >= 0) return ALARM_OPERAND_STACK_ERROR;
  float value = macro_value_stack[0];
  if (last_term_vacant && operators_applied == applied_at_term && (mode & 2)) value = MACRO_VACANT;
  *result = value;
  *position = last_consumed;
  // 5. The assignment.
  if (assignment && condition_value != 0.0f && write_macro_variable(target, value) < 0)
    return ALARM_ILLEGAL_ASSIGNMENT;
  return 0;
}

int32_t round_half_away(float x) { return x < 0 ? truncated(x - 0.5f) : truncated(x + 0.5f); }

float round_to_address_resolution(float value) {
  double steps;
  switch (scale_class(expr_address_letter)) {
    case 1: return float(round_half_away(value));
    case 3: steps = 1000; break;
    case 4: steps = metric() ? 1000 : 10000; break;
    default: return value;
  }
  const double v = double(value) * steps;
  return float(std::trunc(v < 0 ? v - 0.5 : v + 0.5) / steps);
}

int16_t scale_address_value_to_int(float value, int16_t code, int32_t* out) {
  double v = value;
  switch (scale_class(code)) {
    case 1:
      break;
    case 3:
      v *= 1000;
      break;
    case 4:
      v *= metric() ? 1000 : 10000;
      break;
    default:
      return -1;
  }
  v = v < 0 ? v - 0.5 : v + 0.5;
  if (!(v > -2147483648.0 && v < 2147483648.0)) return -1;  // Sound form: a value the word cannot hold is refused
  *out = int32_t(v);
  return 0;
}

int16_t scale_address_value_to_tenths(float value, int16_t code, int32_t* out) {
  double v = value;
  switch (scale_class(code)) {
    case 3:
      v *= 10000;
      break;
    case 4:
      v *= metric() ? 10000 : 100000;
      break;
    default:
      return -1;
  }
  v = v < 0 ? v - 0.5 : v + 0.5;
  if (!(v > -2147483648.0 && v < 2147483648.0)) return -1;  // a value the word cannot hold is refused
  *out = int32_t(v);
  return 0;
}

int16_t scale_address_value_to_float(int32_t value, int16_t code, float* out, int16_t force_inch) {
  double v = value;
  switch (read_back_scale_class(code)) {
    case 1:
      break;
    case 3:
      v /= 1000;
      break;
    case 4:
      v /= (metric() && !force_inch) ? 1000 : 10000;
      break;
    default:
      return -1;
  }
  *out = float(v);
  return 0;
}

// --- the timers of #3001 and #3002 ---

int32_t access_ms_timer(int16_t op, int32_t value) {
  const int32_t now = tick_count.load();
  // In 64 bits, held at the word's limit: a written value near the largest
  // one reads back as the largest, never as a wrapped negative time.
  if (op == 1) return held_word((int64_t(now) - ms_timer_base) * 20);
  if (value < 0) return -1;
  ms_timer_base = int32_t(now - int32_t((int64_t(value) + 10) / 20));
  return value;
}

float access_hour_timer(int16_t op, float value) {
  const int32_t now = tick_count.load();
  if (op == 1) return float(now - hour_timer_base) / 180000.0f;
  // A negative value, not a number, or more hours than the tick count holds
  // (11930 h of 180000 ticks) is refused as an out-of-range write.
  if (!(value >= 0.0f && value <= 11930.0f)) return -1.0f;
  hour_timer_base = now - int32_t(value * 180000.0f);
  return value;
}

// --- keyword recognisers ---

int16_t find_char_index(const char* set, char ch, int16_t* out) {
  if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
  for (int16_t i = 0; set[i] != 0; ++i) {
    if (set[i] == ch) {
      *out = i;
      return -1;
    }
  }
  return 0;
}

namespace {

// The words of match_macro_keyword with their tokens. No word is the start of
// another, so a word is recognised as soon as its last letter is read.
struct macro_word {
  const char* text;
  int16_t token;
};
constexpr macro_word macro_words[] = {
    {"EQ", 9},     {"NE", 10},    {"GE", 11},    {"GT", 12},    {"LE", 13},    {"LT", 14},   {"AND", 15},
    {"MOD", 16},   {"OR", 17},    {"XOR", 18},   {"PCLOS", 19}, {"POPEN", 20}, {"#", 22},    {"ABS", 23},
    {"ACOS", 24},  {"ASIN", 25},  {"ATAN", 26},  {"COS", 27},   {"ROUND", 28}, {"SIN", 29},  {"SQRT", 30},
    {"TAN", 31},   {"FIX", 32},   {"DPRNT", 33},
};

// The trie of the words, built once at compile time: a state holds the
// characters that may follow its prefix (0-ended), the state each leads to,
// and the token of a final state (one whose set is empty).
struct trie_node {
  char set[24];  // the root has a character for each first letter
  int16_t next[24];
  int16_t token;
};
constexpr int trie_capacity = 96;  // states; the build fails at compile time when they do not fit
struct macro_trie {
  trie_node nodes[trie_capacity];
};

constexpr macro_trie build_macro_trie() {
  macro_trie t{};
  int16_t used = 1;
  for (const macro_word& w : macro_words) {
    int16_t state = 0;
    for (const char* c = w.text; *c; ++c) {
      trie_node& node = t.nodes[state];
      int16_t i = 0;
      while (node.set[i] != 0 && node.set[i] != *c) ++i;
      if (node.set[i] == 0) {
        node.set[i] = *c;
        node.next[i] = used++;
      }
      state = node.next[i];
    }
    t.nodes[state].token = w.token;
  }
  return t;
}
constexpr macro_trie trie = build_macro_trie();

}  // namespace

int16_t match_macro_keyword(const char* text, int16_t length, int16_t* out) {
  *out = 0;
  int16_t state = 0;
  for (int16_t n = 0; n < length && n < 6; ++n) {
    int16_t index;
    if (!find_char_index(trie.nodes[state].set, text[n], &index)) return 0;
    state = trie.nodes[state].next[index];
    if (trie.nodes[state].set[0] == 0) {
      *out = int16_t(n + 1);
      return trie.nodes[state].token;
    }
  }
  return 0;
}

int16_t match_macro_keyword_in_line(int16_t position, int16_t length, int16_t* out) {
  *out = 0;
  if (position < 0 || position >= length) return 0;
  int16_t taken;
  const int16_t token = match_macro_keyword(token_text_buffer + position, int16_t(length - position), &taken);
  if (token == 0) return 0;
  int16_t end = int16_t(position + taken);
  if (token > 21) {
    while (end < length && token_text_buffer[end] == ' ') ++end;
    if (end >= length || token_text_buffer[end] != '[') return 0;
    ++end;
  }
  *out = int16_t(end - position);
  return token;
}

int16_t match_statement_keyword(int16_t start, int16_t length, int16_t* out) {
  static constexpr const char* keywords[] = {"", "IF", "THEN", "WH", "WHILE", "", "GOTO", "DO", "END"};
  int16_t end = start;
  while (end < length) {
    char& ch = token_text_buffer[end];
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    if (ch < 'A' || ch > 'Z') break;
    ++end;
  }
  const int16_t n = int16_t(end - start);
  if (n < 2) return 0;
  int16_t kw = 0;
  for (int16_t k = 1; k <= 8; ++k) {
    const char* w = keywords[k];
    if (w[0] != 0 && int16_t(std::strlen(w)) == n && std::strncmp(w, token_text_buffer + start, size_t(n)) == 0) kw = k;
  }
  if (kw == 0) return 0;
  if (kw == 6 || kw == 7 || kw == 8) {
    int16_t q = end;
    while (q < length && token_text_buffer[q] == ' ') ++q;
    const char c = q < length ? token_text_buffer[q] : 0;
    const char c1 = q + 1 < length ? token_text_buffer[q + 1] : 0;
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '#' && c != '[') return 0;
    if (kw == 6) {
      if (c == '[' || (c == '#' && c1 == '[')) kw = 10;
      else if (c == '#') kw = (c1 >= '0' && c1 <= '9') ? 9 : 0;
    }
  }
  if (kw) *out = n;
  return kw;
}

void reset_macro_expression_words() {
  macro_value_top = -1;
  macro_operator_top = -1;
  std::memset(macro_value_stack, 0, sizeof macro_value_stack);
  std::memset(macro_operator_stack, 0, sizeof macro_operator_stack);
  expr_address_flag = 0;
  expr_address_letter = 0;
  operators_applied = 0;
  // operator_routines and operator_routines_filled: the fixed table of the
  // start-up stays filled (the first evaluation fills it when it is not).
}
