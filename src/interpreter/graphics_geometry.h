// Screen-geometry helpers for the line and arc pictures of the shape creator:
// angles of points about a centre in whole degrees, the centre of an arc from
// its two end points and radius, arcs drawn as one-degree chords, and a line
// clipper with a solid or dashed line style, all in pixel coordinates inside
// a clip rectangle of their own. Screen y grows downwards; angles count
// counter-clockwise as seen on the screen. Arc directions: 3 counter-
// clockwise (the angle grows), 2 clockwise. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct shape_clip_rect_rec {
  int16_t xmin, ymin, xmax, ymax;  // pixels
};

// --- state ---
extern shape_clip_rect_rec shape_clip_rect;  // the clip rectangle of draw_clipped_shape_line
extern int32_t arc_center_offset[2];         // x and y results of compute_arc_center

inline constexpr double degree_factor = 0.017453292222222222;  // whole degrees into radians (a truncated pi/180)
inline constexpr double radian_factor = 57.295780490442965;    // radians into degrees
inline constexpr int16_t ARC_CLOCKWISE = 2;
inline constexpr int16_t ARC_COUNTER_CLOCKWISE = 3;

// --- angles and centres ---
void set_graphics_clip_rect(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
// Direction of (x, y) seen from (cx, cy) in whole degrees, -180..180.
int16_t compute_angle_degrees(int32_t x, int32_t y, int32_t cx, int32_t cy);
// deg when 0..360; deg + 360 below 0; 0 above 360.
int32_t normalize_angle_degrees(int32_t deg);
// The offsets from the arc's centre to its end point into arc_center_offset;
// equal end points (dx = dy = 0) give no arc: the offsets are 0.
void compute_arc_center(int16_t dir, int32_t dx, int32_t dy, int32_t r);

// --- drawing ---
void draw_arc_chords(int32_t start, int32_t end, int32_t r, int32_t cx, int32_t cy, int16_t dir);
void draw_arc_through_points(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int16_t dir);
// Clipped to shape_clip_rect; drawn when it still spans a pixel in x or y.
void draw_clipped_shape_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t style);
void draw_shape_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t style);  // 0 dashed, else solid
// Clips line (x0, y0, x1, y1) in place to the rectangle.
void clip_line_to_rect(int32_t* line, int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);

// Puts this area's RAM words back to their values at program start.
void reset_graphics_geometry_words();
