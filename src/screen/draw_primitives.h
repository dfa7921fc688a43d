// Drawing support above the graphics driver: the table of view rectangles
// that the tool-path graphics and some pages draw in, the mapping of machine
// coordinates into them, a Cohen-Sutherland line clipper, boxes and frames
// in several styles, an area clear, word-wrapped text in text cells, and
// large seven-segment digits. Coordinates are pixels relative to the current
// viewport unless said otherwise. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <cstdint>

// One view rectangle.
struct view_rect_rec {
  int16_t x0, y0, x1, y1;  // inclusive; x0 left, y0 top
  int16_t spare[2];        // 0 in every entry
  int32_t flags;           // VIEW_RECT_* bits
};
inline constexpr int32_t VIEW_RECT_FRAME = 0x08;       // draw a frame around it
inline constexpr int32_t VIEW_RECT_HAS_FRAME = 0x10;   // it has a frame at all
inline constexpr int32_t VIEW_RECT_STATUS = 0x20;      // show the graphics status lines in it
inline constexpr int view_rect_count = 14;

// Clip window and clip line of the clipper.
struct clip_window_rec {
  int32_t left, top, right, bottom;
  int16_t index;  // view rectangle last used
};
struct clip_point_rec {
  int32_t x, y;
};
struct clip_bounds_rec {
  int32_t left, top, right, bottom;
};

// Seven-segment shape: a closed hexagon (7 points, the first repeated) per segment.
struct seven_segment_shape_rec {
  int16_t segment[7][7][2];  // segment, point, x/y; order top, upper left, upper right, middle, lower left, lower right, bottom
  int16_t advance;           // cell advance, pixels
  int16_t height;            // cell height
  int16_t point_left;        // decimal point: extents left and right of the cell's left edge
  int16_t point_right;
  int16_t point_top;         // from the cell's top
  int16_t point_bottom;
  int16_t filled;            // 0 outlined segments, else filled
};

extern view_rect_rec view_rect_table[view_rect_count];
extern clip_window_rec clip_window;
extern clip_point_rec clip_p0;             // clip line end points; clip_line leaves the visible part here
extern clip_point_rec clip_p1;
extern clip_bounds_rec saved_clip_bounds;  // the tool-path view's bounds at the last save

// --- mapping into the view rectangles ---
// Machine point into the tool-path view (rectangle 1) or the inset view
// (rectangle 2); -1 when mapped, 0 (outputs unchanged) when the view's scale
// or size is zero.
int16_t map_world_to_graphics_view(int32_t x, int32_t y, int16_t* out_x, int16_t* out_y);
int16_t map_world_to_inset_view(int32_t x, int32_t y, int16_t* out_x, int16_t* out_y);
void fit_inset_window_aspect();
void set_graphics_row_limits(int16_t index);
// Axis travel in internal units (MAX TRAVEL / RATIO x 25400 metric or 10000 inch, rounded).
int32_t get_axis_scale_units(int16_t axis);

// --- lines, boxes and frames ---
void draw_and_toggle_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);  // ends in the background
void clear_area(int16_t x0, int16_t y0, int16_t x1, int16_t y1);          // erase_hline per row, inclusive
void draw_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t style);
void draw_frame_or_erase(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t on);  // style 1 or 0
void draw_frame_in_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t index, int16_t style);
void draw_rect_table_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t style, int16_t index);

// --- clipping ---
void set_clip_window(int16_t index, int16_t use_saved);
void save_graphics_clip_bounds();
void set_clip_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t use_saved);
// -1 when a part of the clip line is visible (clip_p0 and clip_p1 hold it), 0 when none is.
int16_t clip_line(int16_t world);
void draw_clipped_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t use_saved);
// The plus and the ring marker at (x, y) inside the clip window, times
// times over (2: drawn and at once erased).
void plot_clipped_marker(int32_t x, int32_t y, int16_t times = 1);

// --- text and digits ---
// Prints a text over text-cell rows col..right_col-1 from row to last_row;
// returns the last row written.
int16_t draw_wrapped_text(int16_t col, int16_t row, int16_t right_col, int16_t last_row, int16_t word_wrap,
                          const char* text);
void build_seven_segment_shape(seven_segment_shape_rec* shape, double size, int16_t style);
void draw_seven_segment_text(const seven_segment_shape_rec* shape, const char* text, int16_t x, int16_t y);

// Puts this area's RAM words back to their values at program start.
void reset_draw_primitive_words();
