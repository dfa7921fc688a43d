// The tool-change overtravel exception of the MILL: a machine-side X or Y
// move to the tool-change position may pass the travel limit on its side,
// and the record carries the permission to the controller (CNC thread).
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/travel_limits.h"
#include "executive/parameters.h"
#include "interpreter/motion_queue.h"

namespace {

constexpr int16_t PAR_X_TOOL_CHANGE_OFFSET = 210;
constexpr int16_t PAR_Y_TOOL_CHANGE_OFFSET = 211;

}  // namespace

int32_t& block_overtravel_permission(motion_block_rec& r) { return r.flags_3; }

int16_t allow_tool_change_overtravel(int16_t direction, int16_t axis) {
  if (axis != 0 && axis != 1) return -1;
  motion_block_rec& r = motion_queue[motion_queue_prep_index.load(std::memory_order_relaxed)];
  if (!(r.marks & MARK_MACHINE_MOVE)) return -1;
  const int32_t offset = get_parameter_by_number(axis == 0 ? PAR_X_TOOL_CHANGE_OFFSET : PAR_Y_TOOL_CHANGE_OFFSET);
  const bool beyond = direction == 1    ? offset > shifted_plus_limit[axis]
                      : direction == -1 ? offset < shifted_minus_limit[axis]
                                        : false;
  if (!beyond) return -1;
  block_overtravel_permission(r) |= axis == 0 ? OVERTRAVEL_X : OVERTRAVEL_Y;
  return 0;
}
