// Stand-in for the macro expression evaluator until it is built.
#include "interpreter/macro_expressions.h"

#include "executive/alarm_numbers.h"

// PENDING: the operator-precedence evaluation of the expression items, its
// assignment and its alarms; until then an expression is an unknown code.
int16_t evaluate_macro_expression(const uint8_t*, int32_t*, float*, float, int16_t) { return ALARM_UNKNOWN_CODE; }
