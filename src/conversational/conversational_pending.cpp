// Stand-ins of the conversational area for parts built by later work.
#include "conversational/conversational.h"

#include "config.h"

#if defined(ZELK_LATHE)
// PENDING: the work offset row of the lathe's work setup screens.
int16_t conv_setup_work_row() { return 0; }

// PENDING: the tool of the lathe's tool setup screens.
int16_t conv_setup_tool() { return 1; }
#endif
