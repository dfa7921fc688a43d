// G10 at interpretation time: the offsets and values a G10 block sets are
// queued as a run-time G record, so they change when the machine reaches the
// block. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Queues the G10 of L and P with the G90/G91 mode, the counts and values of
// X Y Z A B R; 0, or an alarm number.
int16_t queue_offset_setting(int32_t l, int32_t p, int16_t mode, const int16_t* counts, const int32_t* values,
                             int16_t flag);
