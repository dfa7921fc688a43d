// Placeholders of the lathe interpreter for what later issues build. Each
// keeps the LATHE running as it ran on the common interpreter until then.
#include "executive/block_builders.h"
#include "executive/machine_state.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/modal_motion.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/profile_geometry.h"
#include "lathe/interpreter/stock_removal.h"

namespace {
constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t feed_mode() {
  return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : FEED_PER_MINUTE;
}
}  // namespace

void queue_unconverted_block_move(int16_t motion) {
  // PENDING: the G43/G44 tool length codes of the lathe G-code dispatcher take the blocks the parser hands
  // over in the axis unit. Until then the common move step runs them.
  queue_modal_move(motion);
}

void run_type2_engine(int16_t) {
  // PENDING: the type II roughing engine of G72. The roughing ends after the reading: the cycle returns to
  // its start point and the program goes on after the Q block, nothing cut.
  multistep_code_state = STOCK_REMOVAL_RETURN;
}

void start_type2_profile_pass(int16_t) {
  // PENDING: the type II profile pass of G72. Nothing is run; the cycle returns.
  multistep_code_state = STOCK_REMOVAL_RETURN;
}
