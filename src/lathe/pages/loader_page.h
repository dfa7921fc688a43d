// The parts loader page of the lathe (page 23, window descriptor 33, the
// COMMANDS display's twelfth sub-page on a machine with AUTO PARTS LOADER):
// the window around the loader's own page drawing, its key filter and its
// redraw rule. CNC thread; nothing battery-backed.
#pragma once
#include <cstdint>

struct screen_window_rec;

inline constexpr int16_t PAGE_PARTS_LOADER = 23;

extern int16_t loader_window_key;     // the key the filter kept for the next pass, 0 none
extern int16_t loader_window_redraw;  // -1 asks for a redraw at the next pass

// Key filter: on a machine with AUTO PARTS LOADER the page's keys (cursor,
// HOME, ZERO ORIGIN, WRITE, SEND, RECEIVE, F2, F3) are kept for the next
// pass and consumed; every other key passes.
int16_t filter_loader_page_key(int16_t key);
// Draws the page on a forced draw, after a kept key, or when what it shows
// changed (looked at every 5 ticks: the loader's values move while it runs).
void draw_loader_page_window(screen_window_rec* rec);

// Puts this area's RAM words back to their values at program start.
void reset_loader_page_window_words();
