// The circle rasteriser: one octant stepped down from the top with a cosine
// table, mirrored into eight points. Runs on the CNC thread.
#include "conversational/diagrams.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "screen/graphics_driver.h"

namespace {

// T[0] = 0, T[n] = 4096 sqrt(1 - ((n - 1) / 256)^2) for n = 1..256.
const std::array<int32_t, 257> cosine_table = [] {
  std::array<int32_t, 257> t{};
  for (int n = 1; n <= 256; ++n) {
    const double s = double(n - 1) / 256.0;
    t[size_t(n)] = int32_t(4096.0 * std::sqrt(1.0 - s * s));
  }
  return t;
}();

}  // namespace

void draw_circle(int16_t cx, int16_t cy, int16_t r) {
  // Mended: a radius of 0 divided the step by zero; it plots the centre
  // pixel, as a radius of 1 does. A negative radius counts as its magnitude.
  int32_t radius = std::abs(int32_t(r));
  if (radius == 0) radius = 1;
  const bool stretched = get_screen_metric(5) == 0;
  const int32_t centre_column = stretched ? int32_t(cx / 1.45) : cx;
  auto column = [&](int32_t offset) {
    return int16_t(stretched ? (centre_column + offset) * 145 / 100 : centre_column + offset);
  };
  const int32_t step = 4096 / radius;
  int32_t a = 0, i = 0, j = radius - 1;
  while (i <= j) {
    set_pixel(column(j), int16_t(cy - i));
    set_pixel(column(i), int16_t(cy - j));
    set_pixel(column(-i), int16_t(cy - j));
    set_pixel(column(-j), int16_t(cy - i));
    set_pixel(column(-j), int16_t(cy + i));
    set_pixel(column(-i), int16_t(cy + j));
    set_pixel(column(i), int16_t(cy + j));
    set_pixel(column(j), int16_t(cy + i));
    ++i;
    a += step;
    const int32_t index = a / 16 > 256 ? 256 : a / 16;
    j = (radius * cosine_table[size_t(index)]) >> 12;
  }
}

void reset_diagram_words() {
  // cosine_table: a fixed table, computed once at program start and never written.
}
