// The LATHE's machine-coordinate moves (CNC thread): a rapid of the axes of
// a mask, or of one axis by its letter, to machine-side targets in the axis
// unit; each target also becomes the axis's commanded target. The B axis is
// the tailstock's: with SIMPLE TAILSTOCK it never moves, with HYDRAULIC
// TAILSTOCK only when the caller asks for it.
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int16_t KIND_RAPID = 2;

// The axes of the mask, in queue_machine_move's argument order (x y z a b c u v w).
constexpr int16_t mask_axes[9] = {AXIS_X, AXIS_Y, AXIS_Z, AXIS_A, AXIS_B, AXIS_C, AXIS_U, AXIS_V, AXIS_W};
constexpr int32_t mask_bits[9] = {WORD_X, WORD_Y, WORD_Z, WORD_A, WORD_B, WORD_C, WORD_U, WORD_V, WORD_W};

bool simple_tailstock() { return (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) != 0; }
bool hydraulic_tailstock() { return (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0; }

void place(motion_block_rec& r, int16_t axis, int32_t position) {
  r.kind[axis] = KIND_RAPID;
  r.target[axis] = position;
  axis_targets[axis] = position;
}

}  // namespace

void queue_machine_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c, int32_t u, int32_t v,
                        int32_t w, int32_t, int32_t all, int32_t axis_mask) {
  const int32_t values[9] = {x, y, z, a, b, c, u, v, w};
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;
  for (int16_t i = 0; i < 9; ++i) {
    if (!(axis_mask & mask_bits[i])) continue;
    const int16_t axis = mask_axes[i];
    if (!all && !axis_selectable(axis)) continue;
    if (axis == AXIS_B) {
      if (simple_tailstock()) {
        // The tailstock axis stays where it is: no word, and no commanded target.
        r.kind[axis] = 0;
        r.target[axis] = 0;
        axis_targets[axis] = 0;
        continue;
      }
      if (hydraulic_tailstock() && !(axis_mask & MACHINE_MOVE_TAILSTOCK_B)) continue;
    }
    place(r, axis, values[i]);
  }
  css_move_marker = 0;
  commit_motion_block();
}

void queue_single_axis_machine_move(char letter, int32_t position) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;
  int16_t axis = -1;
  switch (letter) {
    case 'A': axis = AXIS_A; break;
    case 'B': axis = simple_tailstock() ? int16_t(-1) : AXIS_B; break;
    case 'C': axis = AXIS_C; break;
    case 'U': axis = AXIS_U; break;
    case 'V': axis = AXIS_V; break;
    case 'W': axis = AXIS_W; break;
    case 'X': axis = AXIS_X; break;
    case 'Y': axis = AXIS_Y; break;
    case 'Z': axis = AXIS_Z; break;
    default: break;
  }
  if (axis >= 0 && axis_selectable(axis)) place(r, axis, position);
  css_move_marker = 0;
  commit_motion_block();
}
