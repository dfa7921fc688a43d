// Storage of the parameter numbering's run-time word; the parameter and
// setting tables themselves live in battery-backed memory (parameters.h).
#include "executive/parameters.h"

int16_t highest_parameter_number;

void reset_parameter_words() {
  // Parameters and settings themselves are battery-backed.
  highest_parameter_number = 0;
}
