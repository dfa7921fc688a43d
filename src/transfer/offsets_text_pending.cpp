// Stand-in for the offsets text reader until it is built.
#include "transfer/offsets_text.h"

// PENDING: parse the offset lines of the transfer into the offset tables.
int16_t read_offsets_text(int16_t, int16_t) { return 0; }
