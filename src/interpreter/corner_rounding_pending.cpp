// Stand-in for the G01 chamfer and corner rounding until it is built: the
// plain moves only.
#include "interpreter/corner_rounding.h"

#include "interpreter/arcs.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_builders.h"
#include "interpreter/read_ahead.h"

int16_t corner_pending_plane;

// PENDING: ",C" and ",R" hold the move back and queue chamfer lines and rounding arcs at the corner.
int16_t handle_corner_words(int16_t direction) {
  if (direction == 0) {
    const int32_t* w = block_word_values;
    queue_feed_positioning(block_axis_mask, w[letter_slot('X')], w[letter_slot('Y')], w[letter_slot('Z')],
                           w[letter_slot('A')], w[letter_slot('B')]);
  } else if (classify_block_words() != 0) {
    queue_arc_move(direction);
  }
  return 0;
}

void reset_corner_rounding_words() {
  corner_pending_plane = 0;
}
