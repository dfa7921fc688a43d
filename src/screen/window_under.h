// A window drawn in full just before two windows drawn over it: only what
// they leave of it is drawn (window_widget.cpp). CNC thread.
#pragma once

struct window_rec;

// What draw_window(win, -1) leaves on the screen when full drawings of a and
// b (either may be null) follow at once: only the pixel rows and text cells
// of win that they do not draw again are drawn. A window with a title or
// scroll bars is drawn in full.
void draw_window_under(window_rec* win, const window_rec* a, const window_rec* b);
