// Stand-ins for the SYSTEM VARIABLES page until the operator pages build it.
#include "pages/macro_variables_page.h"

// PENDING: the 45 visible macro variables in three columns of 15 with the highlight.
void draw_macro_variables(window_rec*) {}
// PENDING: move the highlight, jump to a typed number, write a typed value, zero the common variables.
void handle_macro_variables_key(window_rec*, int16_t) {}
