// Stand-ins for the operator pages' services until the pages are built.
#include "pages/operator_pages.h"

#include <cstring>

#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"

// PENDING: the jog offsets of X and Y while the manual-jog mode is in effect.
void get_jog_offsets(int32_t* x, int32_t* y) { *x = *y = 0; }

void reset_operator_page_words() {}
