// Stand-ins for the G92 and G102 services until the peripheral functions are
// built. The offset rows already take the executing block's values, so that
// a G92 acts on the machine; the RS-232 position output waits for its area.
#include "executive/position_output.h"

#include "interpreter/motion_queue.h"
#include "offsets/offset_tables.h"

namespace {

constexpr int16_t row_axes = 5;  // X Y Z A B

const motion_block_rec& executing_record() {
  return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
}

}  // namespace

// PENDING: the peripheral functions' own storing; until then row 0 takes the named axes' targets.
void store_common_offset_row() {
  const motion_block_rec& r = executing_record();
  bool taken = false;
  for (int16_t a = 0; a < row_axes; ++a) {
    if (r.kind[a] == 0) continue;
    work_offset_table[0][a] = r.target[a];
    taken = true;
  }
  if (taken) renew_offset_check_word();
}
// PENDING: the peripheral functions' own storing; until then the G92 row takes the named axes' targets, row 0 := 0.
void move_common_offset_row() {
  const motion_block_rec& r = executing_record();
  for (int16_t a = 0; a < row_axes; ++a) {
    if (r.kind[a] == 0) continue;
    g92_offset[a] = r.target[a];
    work_offset_table[0][a] = 0;
  }
  renew_offset_check_word();
}
// PENDING: each named X..B as an address word of its target register plus its work offset, then the EOB pattern.
void send_axis_positions() {}
