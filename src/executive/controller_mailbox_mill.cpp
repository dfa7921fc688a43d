// The MILL's executor of the H word: the common home command over the
// block's mask (the LATHE's own form homes C too: src/lathe/control/run_time_blocks.cpp).
#include "executive/controller_mailbox.h"
#include "interpreter/run_state.h"

void execute_home_block() { post_home_axes(read_index_block_word_value()); }
