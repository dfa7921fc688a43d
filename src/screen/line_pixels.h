// The pixel walk of a straight line, shared by the host's screen output and
// the pictures built when the program is compiled, so that both draw a line
// with the same pixels. No state.
#pragma once
#include <cstdint>

// Calls plot(x, y) for every pixel of the line from (x0, y0) to (x1, y1),
// both end pixels included (Bresenham).
template <typename Plot>
constexpr void for_each_line_pixel(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot&& plot) {
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    plot(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}
