// Stand-in bodies until the real code is built.
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"

// PENDING: map_world_to_graphics_view as documented.
void map_world_to_graphics_view(int32_t, int32_t, int16_t*, int16_t*) { }
// PENDING: map_world_to_inset_view as documented.
void map_world_to_inset_view(int32_t, int32_t, int16_t*, int16_t*) { }
// PENDING: fit_inset_window_aspect as documented.
void fit_inset_window_aspect() { }
// PENDING: set_graphics_row_limits as documented.
void set_graphics_row_limits(int16_t) { }
// PENDING: get_axis_scale_units as documented.
int32_t get_axis_scale_units(int16_t) { return {}; }
// PENDING: draw_and_toggle_line as documented.
void draw_and_toggle_line(int16_t, int16_t, int16_t, int16_t) { }
// PENDING: clear_area as documented.
void clear_area(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  for (int32_t y = y0; y <= y1; ++y) erase_hline(x0, x1, int16_t(y));
}
// PENDING: draw_frame as documented.
void draw_frame(int16_t, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: draw_frame_or_erase as documented.
void draw_frame_or_erase(int16_t, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: draw_frame_in_rect as documented.
void draw_frame_in_rect(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: draw_rect_table_frame as documented.
void draw_rect_table_frame(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { }
// PENDING: set_clip_window as documented.
void set_clip_window(int16_t, int16_t) { }
// PENDING: save_graphics_clip_bounds as documented.
void save_graphics_clip_bounds() { }
// PENDING: set_clip_line as documented.
void set_clip_line(int32_t, int32_t, int32_t, int32_t, int16_t) { }
// PENDING: clip_line as documented.
int16_t clip_line(int16_t) { return {}; }
// PENDING: draw_clipped_line as documented.
void draw_clipped_line(int32_t, int32_t, int32_t, int32_t, int16_t) { }
// PENDING: plot_clipped_marker as documented.
void plot_clipped_marker(int32_t, int32_t) { }
// PENDING: draw_wrapped_text as documented.
int16_t draw_wrapped_text(int16_t, int16_t, int16_t, int16_t, int16_t, const char*) { return {}; }
// PENDING: build_seven_segment_shape as documented.
void build_seven_segment_shape(seven_segment_shape_rec*, double, int16_t) { }
// PENDING: draw_seven_segment_text as documented.
void draw_seven_segment_text(const seven_segment_shape_rec*, const char*, int16_t, int16_t) { }
view_rect_rec view_rect_table[view_rect_count];
clip_window_rec clip_window;
clip_point_rec clip_p0;
clip_point_rec clip_p1;
clip_bounds_rec saved_clip_bounds;
