// The LATHE form of the editor's code help for the block under the cursor:
// the block check and the word meanings, walked with the LATHE block
// parser's rules. Runs on the CNC thread.
#pragma once
#include <cstdint>

// PENDING: walks the block at pos like the LATHE parser (without storing values) and records its alarms.
void check_block_for_help(int32_t pos);
// PENDING: shows the meaning of the cursor word in the block's cycle on the help line; -1 when shown, 0 none.
int16_t help_word_text();
