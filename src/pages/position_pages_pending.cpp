// Stand-in for the position overlay until the operator pages are built.
#include <cstring>

#include "pages/position_pages.h"

// PENDING: the position overlay keeps its two point sets here.
int32_t position_overlay_points[2][5];

// PENDING: redraw the position overlay when positions changed.
void update_position_overlay(int16_t) {}

void reset_position_page_words() {
  std::memset(position_overlay_points, 0, sizeof position_overlay_points);
}
