// The G92 row and the interpreter's copies of the work offsets.
#include "offsets/work_offsets.h"

#include "interpreter/execution.h"
#include "interpreter/modal_state.h"

int32_t* get_g92_offset_row() { return g92_offset; }

void sync_work_offset_mirrors() {
  for (int16_t row = 0; row < work_offset_row_count; ++row)
    for (int16_t a = 0; a < work_offset_axis_count; ++a) work_offset_copy[row][a] = work_offset_axis_value(row, a);
  for (int16_t a = 0; a < work_offset_axis_count; ++a) g92_offset_in_effect[a] = g92_offset[a];
}
