// The MILL record's feed limits as block preprocessing completes a move: the
// maximum-feed pair (the controller's maximum and the path-speed bound when
// the builder left none) and the feed pair the jog handle runs the move with.
// CNC thread.
#include "emulator/hw_hooks.h"
#include "executive/controller_registers.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/move_feed.h"

void prepare_block_feed_limits(motion_block_rec& r) {
  if (r.max_feed[0] == 0 && r.max_feed[1] == 0) {
    r.max_feed[0] = controller_max_feed;
    r.max_feed[1] = last_path_speed_bound;
  }
  if (r.length_2 != 0) {
    r.handle_feed[0] = int32_t(int64_t(r.value) * 1000000 / r.length_2);
    r.handle_feed[1] = r.feed_limit;
    send_motion_word_hw(r.handle_feed[0], feed_word_count, 0);
  } else {
    r.handle_feed[0] = r.feed;
    r.handle_feed[1] = r.feed_limit;
  }
}
