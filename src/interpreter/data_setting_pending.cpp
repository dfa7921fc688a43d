// Stand-in for G10 at interpretation time until it is built.
#include "interpreter/data_setting.h"

// PENDING: check L, P and R, store the values in the interpreter's copy and queue the run-time G10 record.
int16_t queue_offset_setting(int32_t, int32_t, int16_t, const int16_t*, const int32_t*, int16_t) { return 0; }
