// The local macro variables of the call levels (CNC thread). Kept in ordinary
// memory: a new call level's row is made vacant when the call is made.
#include "interpreter/macro_variables.h"

float macro_local_vars[macro_local_levels][macro_local_count];
int16_t pending_macro_alarm;
int16_t pending_macro_stop;

void clear_local_level(int16_t level) {
  if (level < 0 || level >= macro_local_levels) return;
  for (float& v : macro_local_vars[level]) v = MACRO_VACANT;
}

void clear_local_macro_variables() { clear_local_level(0); }

void reset_macro_variable_words() {
  for (int16_t level = 0; level < macro_local_levels; ++level) clear_local_level(level);  // macro_local_vars vacant
  pending_macro_alarm = 0;
  pending_macro_stop = 0;
}
