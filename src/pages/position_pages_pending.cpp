// Stand-in for the position overlay until the operator pages are built.
#include "pages/position_pages.h"

// PENDING: redraw the position overlay when positions changed.
void update_position_overlay(int16_t) {}
