// The bar feeder page of the lathe (page 72, window descriptor 31): the
// window around the bar feeder's own page drawing, its key filter and its
// redraw rule. CNC thread; nothing battery-backed.
#pragma once
#include <cstdint>

struct screen_window_rec;

inline constexpr int16_t PAGE_BAR_FEEDER = 72;

extern int16_t bar_feeder_page_key;        // the key the filter kept for the next pass, 0 none
extern int16_t bar_feeder_page_redraw;     // -1 asks for a redraw at the next pass
extern int16_t bar_feeder_page_kind_drawn; // the page kind last drawn, 0 none

// The keys the device pages (bar feeder, parts loader) keep for their own
// drawing: the cursor keys, HOME, ZERO ORIGIN, WRITE, SEND, RECEIVE, F2, F3.
bool is_device_page_key(int16_t key);
// 4 for the short bar feeder (type 2), else 5 (the servo bar feeder).
int16_t select_bar_feeder_page_kind();
// Key filter: every key of a bar feeder type other than 0, 1 and 2 passes;
// WRITE (after the page's values are captured) and the cursor, ZERO ORIGIN,
// SEND, RECEIVE, F2 and F3 keys are kept for the next pass and consumed.
int16_t handle_bar_feeder_page_key(int16_t key);
void draw_bar_feeder_page(screen_window_rec* rec);

// Puts this area's RAM words back to their values at program start.
void reset_bar_feeder_page_words();
