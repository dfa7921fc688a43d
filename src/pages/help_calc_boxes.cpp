// The highlight boxes of the HELP/CALC page's header: a framed box with its
// inside erased, and the inside erased again when the highlight leaves.
#include "pages/help_calc_page.h"

#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

int16_t fill_box_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  for (int32_t y = y1 + 1; y <= y2 - 2; ++y) erase_hline(int16_t(x1 + 1), int16_t(x2 - 1), int16_t(y));
  return int16_t(y2 - 1);
}

void draw_box_with_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style) {
  draw_frame(x1, y1, x2, y2, style);
  for (int32_t y = y1 + 1; y <= y2 - 1; ++y) erase_hline(int16_t(x1 + 1), int16_t(x2 - 1), int16_t(y));
}
