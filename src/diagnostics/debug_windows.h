// The debug windows as the executive's keys and utilities see them: the
// debug windows' sub-pages and the debug tab pages' keys. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

extern int16_t debug_tab_pending_keys[2];  // the key kept for the tab list of each of the two debug tab pages

// The sub-page shown by debug window 0 or 1.
int16_t debug_window_sub_page(int16_t window);
void clear_debug_state();              // start-up: the debug words cleared
// The collected debug samples as text to a destination (0 disk, 1 RS-232); 0 when written.
int16_t write_debug_samples(int16_t destination);

// Puts this area's RAM words back to their values at program start.
void reset_debug_windows_words();
