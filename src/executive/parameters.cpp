// Storage of the parameter numbering's run-time word; the parameter and
// setting tables themselves live in battery-backed memory (parameters.h).
#include "executive/parameters.h"

int16_t max_parameter_number;
