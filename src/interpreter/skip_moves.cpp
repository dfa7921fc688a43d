// The skip-signal positions (CNC thread). The skip and probe moves come with
// their Part of the interpreter.
#include "interpreter/skip_moves.h"

int32_t skip_positions[10];

void reset_skip_move_words() {
  for (auto& p : skip_positions) p = 0;
}
