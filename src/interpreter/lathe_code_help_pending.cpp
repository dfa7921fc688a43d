// Stand-ins for the LATHE code help until the LATHE block parser is built.
#include "interpreter/lathe_code_help.h"

// PENDING: the block check of the LATHE parser.
void check_block_for_help(int32_t) {}
// PENDING: the LATHE word meanings; nothing is shown until then.
int16_t help_word_text() { return 0; }
