// Stand-in for the macro expression evaluator until it is built.
#include "interpreter/macro_expressions.h"

#include "executive/alarm_numbers.h"
#include "program/program_memory.h"

// PENDING: the operator-precedence evaluation of the expression items, its
// assignment and its alarms; until then an expression is an unknown code.
int16_t evaluate_macro_expression(const uint8_t*, int32_t*, float*, float, int16_t) { return ALARM_UNKNOWN_CODE; }

// PENDING: the character trie of the recognised words; until then the whole
// text is compared with the words of macro_token_table.
int16_t match_macro_keyword(const char* text, int16_t length, int16_t* out) {
  *out = 0;
  for (int16_t t = 9; t <= dprnt_token; ++t) {
    const char* name = macro_token_table[t];
    int16_t i = 0;
    for (; i < length && name[i]; ++i) {
      char c = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 32) : text[i];
      if (c != name[i]) break;
    }
    if (i == length && name[i] == 0 && i > 0) {
      *out = i;
      return t;
    }
  }
  return 0;
}
