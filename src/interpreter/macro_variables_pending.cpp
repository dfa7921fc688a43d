// Stand-ins for the macro variable number space until it is built.
#include "interpreter/macro_variables.h"

// PENDING: the number space of the macro variables (locals, commons, system variables).
int16_t validate_macro_variable(int32_t n) { return n == 0 ? 0 : -503; }
// PENDING: read #n by its meaning; #0 is vacant.
int16_t read_macro_variable(int32_t n, float* value) {
  if (n != 0) return -503;
  *value = MACRO_VACANT;
  return 0;
}
// PENDING: write #n by its meaning.
int16_t write_macro_variable(int32_t, float) { return -503; }
// PENDING: elements 0 to 500 of the stored common macro variables := 0.0.
void zero_common_macro_variables() {}
