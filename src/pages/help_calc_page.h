// The HELP/CALC page's shared box routines: the highlight boxes that the
// timers pages and the offset and minimum-oil pages draw around a selected
// entry. Screen coordinates; they draw in the colours the graphics driver
// holds (the caller sets the colour attribute first). Runs on the CNC thread;
// owns no battery-backed data.
#pragma once
#include <cstdint>

// Erases (background colour) the pixel rows y1 + 1 .. y2 - 2 from x1 + 1 to
// x2 - 1, the inside of a box without its last row; returns y2 - 1.
int16_t fill_box_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Draws a frame in the style and erases the rows y1 + 1 .. y2 - 1 between
// x1 + 1 and x2 - 1.
void draw_box_with_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style);
