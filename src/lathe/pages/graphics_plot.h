// The lathe's tool-path plotting: while the GRAPHICS display runs a program
// the simulated moves are stepped here and drawn into the page's windows
// through the segment ring (interpreter/graphics_ring.h), Z across the view
// and X (a radius) up it. The plots take the six axes in graphics order Z, X,
// Y, A, B, C; view coordinates are ((world - origin) x 128) / scale pixels
// from the window's top-right corner (machine zero, the travels run
// negative). Arcs are stepped here with the travel-range checks. The
// landed plot_path_segment and draw_zoom_box keep their names; this is their
// LATHE body. CNC thread; nothing in battery-backed memory (the zoom is in
// settings 65-68 as on the mill).
#pragma once
#include <cstdint>

inline constexpr int16_t graphics_axes = 6;  // Z X Y A B C in graphics order
// Graphics-order index of each lathe axis and the axis of each index.
inline constexpr int16_t graphics_order_axis[graphics_axes] = {2, 0, 1, 3, 4, 5};

// Segment types of the lathe plots beside the ring's GSEG_* orders.
inline constexpr int16_t PLOT_REPOSITION = 0;  // the point taken, nothing drawn
inline constexpr int16_t PLOT_MOVE = 1;        // marker moved (a rapid)
inline constexpr int16_t PLOT_LINE = 2;        // a feed line
inline constexpr int16_t PLOT_MARKER = 3;      // the marker shown where the tool stands
inline constexpr int16_t PLOT_NONE = 4;        // the point taken, no segment (a move outside the view)
inline constexpr int16_t PLOT_POLAR = 5;       // a move under G112: Y across, Z up

// std::lround of v (halves away from zero) without the library call, for the
// inset's points a plotted step: exact for |v| below 2^63 (the integer part
// of a double is exact, and so is the fraction left when it is taken off).
inline int64_t round_half_away(double v) {
  int64_t i = int64_t(v);
  const double fraction = v - double(i);
  if (fraction >= 0.5)
    ++i;
  else if (fraction <= -0.5)
    --i;
  return i;
}

// --- state ---
extern int32_t lathe_graphics_origin[graphics_axes];  // world value at the view's origin corner, graphics order
extern int32_t lathe_graphics_scale[graphics_axes];   // world units per pixel x 128, graphics order; never 0
extern int16_t view_point[graphics_axes];             // view coordinates of graphics_positions
extern int16_t last_view_point[graphics_axes];        // those of the last plot
extern int16_t tool_marker_index;                     // 0-11, the angle step of the rotating tool marker
extern int16_t polar_redraw_flag;                     // non-zero: the next polar plot draws even unchanged
extern int16_t inset_point[2];                        // the tool in the inset view (column, row)
extern int16_t last_inset_point[2];
extern int16_t graphics_position_row;                 // pixel row where the position text block starts

// --- plots ---
// Adds the segment from the last to the current view point (types above;
// negative types only take the point as the last one).
void plot_path_segment(int16_t type);
// The inset view of the whole travel: type 2 adds a line (GSEG_INSET_LINE)
// when both ends lie inside the inset rectangle; type 3 only takes the point.
void plot_inset_marker(int16_t type);
void plot_inset_position();  // a dot at the tool's inset point when inside the inset rectangle
// The graphics offset of X (0) or Z (2): the offset of the tool the executor
// has in effect (geometry and wear) plus setting 91 (X) or 90 (Z), while
// value is non-zero and a tool offset is in effect; 0 otherwise and for the
// other axes.
int32_t get_tool_axis_offset(int16_t axis, int32_t value);

// --- simulated moves (the block at the read index) ---
// Steps the simulated position to target (six values, lathe axis order X..C):
// mode 1 a feed, else a rapid. A key or a stopped program ends the stepping.
void plot_simulated_move(int16_t mode, const int32_t* target);
// The arc at the read index by its plane: 0 done (or a radius of 0, which is
// not simulated), -1 a travel alarm was raised (316-318) or the key poll
// ended it. The plane routines return 1 for a radius of 0.
int16_t plot_simulated_arc();
int16_t plot_arc_xy();
int16_t plot_arc_yz();
int16_t plot_arc_zx();
void set_graphics_position(const int32_t* values);  // graphics_positions X..C := values

// --- the view ---
// The LATHE form of the view set-up: clip window 1, frame, scales, origin,
// start position and the position text row; mode as setup_graphics_scales.
void init_graphics_screen(int16_t mode);
void reset_graphics_origin();         // origin of Z, X, Y from settings 66-68; A, B, C 0
void check_graphics_start_position(); // an axis outside its travel starts at its upper bound
int16_t count_graphics_position_rows();
// Row of view 3 at which value of its vertical axis lies, into *out; returns
// the pixels counted up from the window's bottom row.
int32_t graphics_x_to_row(int32_t value, int16_t* out);
void draw_view_marks(int16_t view);   // frame of view 1, 2 or 3 and its travel marks
void draw_main_view_marks();
void draw_inset_view_marks();
void draw_zoom_box_plain(int16_t view);  // the zoom box with a single edge
// The zoom box of view 1 or 2 converted to the screen with the lathe's axis
// scaling, the box drawn and that view redrawn.
void update_zoom_window(int16_t view);

// Nothing calls these two: the zoom toggle through the lathe's conversion
// (the box of view 1 and the zoom option bit of graphics_option_word) and
// the inset view's box with the zoom option cleared.
void toggle_zoom_box_lathe();
void draw_inset_zoom_box();
inline constexpr int16_t GRAPHICS_OPTION_ZOOM = 0x10;  // bit of graphics_option_word: the zoom box is shown

// Puts this area's RAM words back to their values at program start.
void reset_graphics_plot_words();
