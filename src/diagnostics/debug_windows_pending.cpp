// Stand-ins for the debug subpages that the later debug work builds: the
// discrete I/O subpages (1, 2), the second board's and the serial keypad's
// (3, 9), the axis input bits (4, 7), the controller data (5, 6), IRQ-INFO
// (15) and the command block queue (18).
#include "diagnostics/debug_windows.h"

#include "executive/key_codes.h"

// PENDING: the subpage's snapshot of its machine data into the live record.
void take_later_debug_subpage(int16_t, void*) {}
// PENDING: the subpage's labels and values (all with first, else the marked ones).
void draw_later_debug_subpage(screen_window_rec*, void*, int16_t) {}
// PENDING: the subpage's key handler (IRQ-INFO, the queue's key filter); CANCEL is consumed.
int16_t later_debug_subpage_key(int16_t, int16_t key) { return key == KCANCEL ? 0 : key; }
