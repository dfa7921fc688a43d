// Stand-in for run-position tracking until it is built.
#include "interpreter/run_position.h"

// PENDING: set from the executing block's source as run-position tracking
// follows the executed records.
int16_t executing_source_flags;

void reset_run_position_words() {
  executing_source_flags = 0;
}
