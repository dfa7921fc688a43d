// The MILL record's maximum-feed pair, as the move builders fill it from the
// controller's words (CNC thread).
#include "interpreter/move_feed.h"

#include "interpreter/motion_queue.h"

void store_block_max_feed(motion_block_rec& block) {
  block.max_feed[0] = max_feed_words[0];
  block.max_feed[1] = max_feed_words[1];
}
