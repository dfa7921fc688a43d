// The circle rasteriser shared by the template diagrams, the line-drawn
// pictures and the conversational and probing screens. CNC thread.
#pragma once
#include <cstdint>

// A circle of radius r around (cx, cy) in the current colour, pixels of the
// viewport; on a screen of video type 0 columns are stretched by 1.45.
void draw_circle(int16_t cx, int16_t cy, int16_t r);

// Puts this area's RAM words back to their values at program start.
void reset_diagram_words();
