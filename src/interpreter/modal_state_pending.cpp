// Stand-in for the block parser's modal state until the interpreter is built.
#include "interpreter/modal_state.h"

// PENDING: set and cleared by the block parser's rounding mode.
int16_t rounding_mode_flag;
