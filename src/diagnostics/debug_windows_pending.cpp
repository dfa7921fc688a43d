// Stand-ins for the debug windows until the diagnostics area is built.
#include "diagnostics/debug_windows.h"

// PENDING: the debug tab pages keep the key for their tab lists here.
int16_t debug_tab_pending_keys[2];

// PENDING: the sub-page of the debug window.
int16_t debug_window_sub_page(int16_t) { return 0; }
// PENDING: clear the debug state.
void clear_debug_state() {}
// PENDING: write the collected debug samples ("%ld" or "%ld,%ld" lines) in
// the transfer frame through the destination's writers.
int16_t write_debug_samples(int16_t) { return 0; }

void reset_debug_windows_words() {
  for (auto& k : debug_tab_pending_keys) k = 0;
}
