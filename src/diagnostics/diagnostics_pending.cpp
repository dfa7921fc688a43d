// Stand-ins for the debug words other subsystems show before the code that
// sets them is built.
#include "diagnostics/online_monitor.h"

// PENDING: the two debug words of the pool schedule page; they stay 0.
int16_t debug_state_1, debug_state_2;

void reset_debug_state_words() {
  debug_state_1 = 0;
  debug_state_2 = 0;
}
