// The MILL's GRAPHICS views: the zoom box and the travel marks of the
// tool-path, inset and Z-height views (X across, Y up; Z in its own view).
// The LATHE draws its own (lathe/pages/graphics_plot.h). CNC thread.
#include <span>

#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "interpreter/graphics_page.h"
#include "interpreter/graphics_view.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

namespace {

constexpr int16_t RECT_TOOL_PATH = 1, RECT_INSET = 2, RECT_Z_VIEW = 3;

// Inch positions of the travel marks' ticks, by the Y travel.
constexpr double short_y_ticks[] = {-3.75, -8.125, -12.5};
constexpr double long_y_ticks[] = {-3.75, -6.875, -10, -13.125, -16.25};
constexpr int32_t long_y_travel = 575000;  // MAX TRAVEL (STEPS) of Y from which the long list applies

const view_rect_rec& rect(int16_t n) { return view_rect_table[n]; }

int32_t marks_unit() { return get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000; }

}  // namespace

void draw_zoom_box(int16_t view) {
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto map = view == RECT_TOOL_PATH ? map_world_to_graphics_view : map_world_to_inset_view;
  if (!map(zoom_box.left, zoom_box.top, &x0, &y0) || !map(zoom_box.right, zoom_box.bottom, &x1, &y1)) return;
  draw_frame_in_rect(x0, y0, x1, y1, view, -1);
  draw_graphics_window(view);
}

void draw_view_travel_marks() {
  const view_rect_rec& r = rect(RECT_TOOL_PATH);
  const int32_t u = marks_unit();
  int16_t px = 0, py = 0;
  if (!map_world_to_graphics_view(graphics_extent_x, int32_t(-3.75 * u), &px, &py)) return;
  if (px + 9 >= r.x0) {
    draw_clipped_line(px, r.y0, px, r.y1, 0);
    const bool long_travel = get_axis_parameter(KIND_MAX_TRAVEL, 1) >= long_y_travel;
    for (double y : long_travel ? std::span<const double>(long_y_ticks) : std::span<const double>(short_y_ticks)) {
      int16_t tx = 0, ty = 0;
      map_world_to_graphics_view(graphics_extent_x, int32_t(y * u), &tx, &ty);
      draw_clipped_line(px, ty, px + 9, ty, 0);
    }
  }
  int16_t hx = 0, hy = 0;
  map_world_to_graphics_view(graphics_extent_x, graphics_extent_y, &hx, &hy);
  draw_clipped_line(r.x0, hy, r.x1, hy, 0);
}

void draw_inset_travel_marks() {
  const view_rect_rec& r = rect(RECT_INSET);
  const int32_t u = marks_unit();
  int16_t px = 0, py = 0;
  if (!map_world_to_inset_view(graphics_extent_x, int32_t(-3.75 * u), &px, &py)) return;
  if (px < r.x1) {
    draw_line(px, r.y0, px, r.y1);
    const bool long_travel = get_axis_parameter(KIND_MAX_TRAVEL, 1) >= long_y_travel;
    for (double y : long_travel ? std::span<const double>(long_y_ticks) : std::span<const double>(short_y_ticks)) {
      int16_t tx = 0, ty = 0;
      map_world_to_inset_view(graphics_extent_x, int32_t(y * u), &tx, &ty);
      draw_line(px, ty, int16_t(px + 3), ty);
    }
  }
  int16_t hx = 0, hy = 0;
  map_world_to_inset_view(graphics_extent_x, graphics_extent_y, &hx, &hy);
  if (hy <= r.y1) draw_line(r.x0, hy, r.x1, hy);
}

void draw_z_view_marks() {
  const view_rect_rec& r = rect(RECT_Z_VIEW);
  int16_t row = 0;
  map_z_to_view_row(0, &row);
  if (row <= r.y1) draw_line(r.x0, row, r.x1, row);
}
