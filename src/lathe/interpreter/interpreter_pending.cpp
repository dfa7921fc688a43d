// Placeholders of the lathe interpreter for what later issues build. Each
// keeps the LATHE running as it ran on the common interpreter until then.
#include "interpreter/modal_motion.h"
#include "lathe/interpreter/motion_group.h"

void queue_unconverted_block_move(int16_t motion) {
  // PENDING: the G43/G44 tool length codes of the lathe G-code dispatcher take the blocks the parser hands
  // over in the axis unit. Until then the common move step runs them.
  queue_modal_move(motion);
}
