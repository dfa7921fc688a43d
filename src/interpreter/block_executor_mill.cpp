// The MILL record's feed words on their way to the controller: the feed pair
// (the jog handle's pair while the handle controls the rate), the maximum
// feed pair and the overtravel permission word. Emulation thread.
#include "executive/controller_mailbox.h"
#include "interpreter/block_executor.h"

void fill_mailbox_feeds(controller_mailbox_rec& mb, const motion_block_rec& r) {
  mb.max_feed[0] = r.max_feed[0];
  mb.max_feed[1] = r.max_feed[1];
  if (executor_inputs.handle_feed.load()) {
    mb.feed[0] = r.handle_feed[0];
    mb.feed[1] = r.handle_feed[1];
  } else {
    mb.feed[0] = r.feed;
    mb.feed[1] = r.feed_limit;
  }
}

int32_t block_link_word(const motion_block_rec& r) { return r.flags_3; }
