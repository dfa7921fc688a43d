// Stand-in for the tool-path graphics view until the graphics simulation is built.
#include "interpreter/graphics_view.h"

// PENDING: the graphics simulation keeps the view's origin, scale, extents and bounds here.
tool_path_view_rec tool_path_view_state = {0, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, -1};
// PENDING: the tool-path simulation moves these.
int32_t graphics_positions[10];
int32_t graphics_targets[10];
// PENDING: the tool-path simulation sets the tool it draws.
int16_t simulated_tool;
// PENDING: draw the view height and the tool in the graphics status lines.
void draw_graphics_status(int16_t, int16_t) {}

void reset_graphics_view_words() {
  tool_path_view_state = {0, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, -1};
  for (int32_t& p : graphics_positions) p = 0;
  for (int32_t& t : graphics_targets) t = 0;
  simulated_tool = 0;
}
