// Line-drawing helpers of the parts loader's set-up pictures, shared by the
// GRID PATTERN, LOAD TO CHUCK and UNLOAD FROM CHUCK pictures: points and
// boxes relative to the pictures' origin, and a guard that gives the
// drawing colour back when a picture is done. LATHE; CNC thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "lathe/conversational/loader_setup.h"
#include "screen/graphics_driver.h"

namespace loader_lines {

struct pt {
  int16_t x, y;
};

struct colour_keeper {
  int16_t kept = get_colour();
  ~colour_keeper() { set_colour(kept); }
};

inline constexpr int16_t ox = loader_picture_x, oy = loader_picture_y;

// A polyline through the points, each relative to the pictures' origin.
inline void poly(std::initializer_list<pt> points) {
  const pt* p = points.begin();
  for (size_t i = 1; i < points.size(); ++i)
    draw_line(int16_t(ox + p[i - 1].x), int16_t(oy + p[i - 1].y), int16_t(ox + p[i].x), int16_t(oy + p[i].y));
}

inline void box(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// 1 for the bar layout, 0 for slugs.
inline int16_t layout() { return loader_picture_work_type == 1 ? int16_t(1) : int16_t(0); }

}  // namespace loader_lines
