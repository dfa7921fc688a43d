// The diagnostics page and the debug windows as the executive's keys and
// utilities see them: the debug windows' sub-pages, the diagnostics bit page
// and its label and highlight switches. Runs on the CNC thread.
#pragma once
#include <cstdint>

extern int16_t diagnostics_bit_page;       // page of the diagnostics bits, 1 after the home-all-screens key
extern int16_t diagnostics_label_drawing;  // non-zero while the bit lines draw their labels
extern int16_t diagnostics_highlight;      // 1: inverted bits are drawn in the contrast colour
extern int16_t debug_tab_pending_keys[2];  // the key kept for the tab list of each of the two debug tab pages

// The sub-page shown by debug window 0 or 1.
int16_t debug_window_sub_page(int16_t window);
void clear_debug_state();              // start-up: the debug words cleared
void run_diagnostics_device_step();    // the device step of COMMON SWITCH 4 bit 0x20000

// Puts this area's RAM words back to their values at program start.
void reset_debug_windows_words();
