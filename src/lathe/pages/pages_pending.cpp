// Placeholders of the lathe page variants (subsystem 16) for what their
// later issues build. Each keeps the common page working in the LATHE until
// then.
#include "diagnostics/queue_subpage.h"
#include "executive/position_output.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"
#include "lathe/pages/tool_offset_pages.h"

queue_mill_words read_queue_mill_words(const motion_block_rec&) {
  // PENDING: the LATHE queue pages and listings show the lathe record's own fields (the issue "Lathe diagnostics:
  // DIAGNOSTICS page, TOOL LOAD page, on-line monitor and queue dump, debug window tab trees, axis-bit and
  // second-board subpages"). Until then the common pages show 0 where the MILL record has a word the lathe's lacks.
  return {0, 0, 0};
}

int32_t get_lathe_axis_display_position(int16_t simulated, int16_t system, int16_t axis) {
  // PENDING: the LATHE form of get_axis_display_position (the lathe page variants). Until then the common position
  // in axis units, X and Z widened to tenths of the unit and, for every system but 0, X on the diameter.
  int32_t value = get_axis_display_position(simulated, system, axis);
  if (axis == 0 || axis == 2) value *= 10;
  if (system != 0) value = scale_for_diameter(value, axis, 0);
  return value;
}
