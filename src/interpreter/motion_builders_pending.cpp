// Stand-ins for the motion-block builders until they are built.
#include "interpreter/motion_builders.h"

#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"

int16_t last_move_was_feed;

// Stores the targets of the axes in the mask with kind 3 and the code and feed.
static int16_t store_feed_axes(const int32_t* targets, int32_t axis_mask, int16_t code, int32_t feed,
                               const int16_t* axes, const int32_t* bits, int count) {
  motion_block_rec& r = motion_queue[motion_queue_write_index.load()];
  for (int i = 0; i < count; ++i) {
    if (!(axis_mask & bits[i])) continue;
    r.kind[axes[i]] = 3;
    r.target[axes[i]] = targets[axes[i]];
    axis_targets[axes[i]] = targets[axes[i]];
  }
  r.code = code;
  r.feed = feed;
  last_move_was_feed = -1;
  return 0;
}

// PENDING: lengths, counts and the feed in counts per minute of the move.
int16_t build_feed_move(const int32_t* targets, int32_t axis_mask, int16_t code, int32_t feed) {
  static constexpr int16_t axes[5] = {AXIS_X, AXIS_Y, AXIS_Z, AXIS_A, AXIS_B};
  static constexpr int32_t bits[5] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B};
  return store_feed_axes(targets, axis_mask, code, feed, axes, bits, 5);
}
// PENDING: the second board's lengths and feed.
int16_t build_aux_feed_move(const int32_t* targets, int32_t axis_mask, int16_t code, int32_t feed) {
  static constexpr int16_t axes[4] = {AXIS_U, AXIS_V, AXIS_W, AXIS_T};
  static constexpr int32_t bits[4] = {MOVE_U, MOVE_V, MOVE_W, MOVE_T};
  return store_feed_axes(targets, axis_mask, code, feed, axes, bits, 4);
}

void reset_motion_builder_words() {
  last_move_was_feed = 0;
}
