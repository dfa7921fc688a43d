// The tool-path graphics view as the screen framework sees it: the view's
// origin, scale, extents, row limits, bounds and selected rectangle, and the
// graphics status lines. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct tool_path_view_rec {
  int32_t origin_x, origin_y;  // world point shown at the view's reference corner
  int32_t scale_x, scale_y;    // world units per 128 pixels
  int32_t extent_x, extent_y;  // world extents of the inset view
  int16_t row_top, row_bottom;  // row limits (set_graphics_row_limits)
  int32_t left, top, right, bottom;  // current bounds (save_graphics_clip_bounds copies them)
  int16_t selected_rect;       // index of the selected view rectangle
};

extern tool_path_view_rec tool_path_view_state;
extern int32_t graphics_positions[10];  // simulated tool position of the GRAPHICS display, axis units
extern int32_t graphics_targets[10];    // end point of the simulated move, axis units
extern int16_t simulated_tool;          // tool of the simulated tool path, 0 none

// Draws the graphics status lines (view height and tool) at text cell (col, row).
void draw_graphics_status(int16_t col, int16_t row);

// Puts this area's RAM words back to their values at program start.
void reset_graphics_view_words();
