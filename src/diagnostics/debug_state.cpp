// The two debug words that the pool schedule page shows in the debug display
// mode. No control path writes them, so they show 0. CNC thread.
#include "diagnostics/online_monitor.h"

int16_t debug_state_1, debug_state_2;

void reset_debug_state_words() {
  debug_state_1 = 0;
  debug_state_2 = 0;
}
