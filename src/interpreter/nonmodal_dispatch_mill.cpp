// G187 in the MILL record: its second feed word says whether the block gave
// E or P (CNC thread).
#include "interpreter/nonmodal_dispatch.h"

#include "interpreter/motion_queue.h"

void store_smoothing_flag(motion_block_rec& r, int32_t flag) { r.feed_limit = flag; }
