// G10 at interpretation time: the offsets and values a G10 block sets are
// queued as a run-time G record, so the stored tables change when the machine
// reaches the block, while the interpreter's copy of the work offsets changes
// at once for the blocks read ahead. The work-offset macro variables write
// through the same path, one axis at a time. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Queues the G10 of L and P with the G90/G91 mode, the counts and values of
// X Y Z A B R (internal units); flag 1 says the values already carry the sign
// that NEGATIVE WRK OFFSET asks for (the macro-variable path), the G10 code
// passes 0. 0 when queued, else the alarm number, also left in
// pending_stop_code (388 under cutter compensation, 385 for L, P or R).
int16_t queue_offset_setting(int32_t l, int32_t p, int16_t mode, const int16_t* counts, const int32_t* values,
                             int16_t flag);
// The interpreter's copy of one work offset entry: value set (G90) or added
// (G91), negated first under NEGATIVE WRK OFFSET unless signed_flag is 1.
void update_offset_copy(int16_t row, int16_t axis, int16_t mode, int16_t signed_flag, int32_t value);
