// Position shifts of the axes and the common work offset entry.
#include "offsets/position_shifts.h"

#include <cstring>

#include "interpreter/modal_state.h"
#include "offsets/offset_tables.h"

int32_t position_shift[2][5];

void clear_common_work_offset(int16_t axis) {
  if (axis < 0 || axis >= work_offset_axis_count) return;
  work_offset_table[0][axis] = 0;
  work_offset_copy[0][axis] = 0;
}

void reset_position_shift_words() {
  std::memset(position_shift, 0, sizeof position_shift);
}
