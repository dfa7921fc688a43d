// Stand-ins for the position shifts until the offsets area is built.
#include <cstring>

#include "offsets/position_shifts.h"

int32_t position_shift[2][5];
// PENDING: clear the common work offset entry of the axis and its copy.
void clear_common_work_offset(int16_t) {}

void reset_position_shift_words() {
  std::memset(position_shift, 0, sizeof position_shift);
}
