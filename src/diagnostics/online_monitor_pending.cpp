// Stand-in for the on-line monitor until diagnostics are built.
#include "diagnostics/online_monitor.h"

int16_t online_monitor_state;
int16_t debug_display_mode;
// PENDING: read the serial on-line monitor's command bytes and give their key.
int16_t poll_online_monitor() { return 0; }

void reset_online_monitor_words() {
  online_monitor_state = 0;
  debug_display_mode = 0;
}
