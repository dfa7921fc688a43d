// Placeholders of the lathe page variants (subsystem 16) for what their
// later issues build. Each keeps the common page working in the LATHE until
// then.
#include "diagnostics/queue_subpage.h"

queue_mill_words read_queue_mill_words(const motion_block_rec&) {
  // PENDING: the LATHE queue pages show the lathe record's own fields (the issue of the lathe debug subpages of
  // raw axis data and the command-block queue). Until then the common pages show 0 where the MILL record has a
  // word the lathe's lacks; the queue listing already prints the lathe's own words.
  return {0, 0, 0};
}
