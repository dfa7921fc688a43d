// The MILL record's own words for the queue pages and listings (CNC thread).
#include "diagnostics/queue_subpage.h"
#include "interpreter/motion_queue.h"

queue_mill_words read_queue_mill_words(const motion_block_rec& b) { return {b.feed_limit, b.flags_3, b.max_feed[0]}; }
