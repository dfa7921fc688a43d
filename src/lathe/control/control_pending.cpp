// Placeholders of lathe machine control (subsystem 14) for what its later
// issues build. Each keeps the LATHE running as it does on the common code
// until then.
#include "executive/controller_mailbox.h"
#include "interpreter/block_executor.h"

void fill_mailbox_feeds(controller_mailbox_rec& mb, const motion_block_rec& r) {
  // PENDING: the LATHE feed words of a move (per minute or per revolution) for the controller (the issue "Lathe
  // run-time execution of command blocks, block hand-off to the motion controller"). Until then the feed goes
  // alone, as the common hand-off gives it when no limit is set.
  mb.feed[0] = r.feed;
  mb.feed[1] = 0;
  mb.max_feed[0] = mb.max_feed[1] = 0;
}

int32_t block_link_word(const motion_block_rec&) {
  // PENDING: the LATHE block hand-off (the issue "Lathe run-time execution of command blocks, block hand-off to
  // the motion controller"); a lathe record carries no overtravel permission word.
  return 0;
}
