// Modal motion block interpretation (CNC thread). Each state waits, without
// blocking, until the queue has the room its records need; the read-ahead
// calls it again on a later pass.
#include "interpreter/modal_motion.h"

#include "executive/spindle.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"

#ifndef ZELK_MILL
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"
#endif

namespace {

// Turns a modal motion block into queue records through a small state machine that read-ahead
// re-enters. The state in multistep_code_state, together with the parsed words and their counts,
// carries the block from one pass to the next. Rapids branch on the rapid-as-feed switch: either
// feed-type blocks built from computed targets, or per-axis rapid words written into the write
// slot. Whichever branch runs, the slot is cleared first and filled next, and it joins the queue
// only on commit.
constexpr int16_t CODE_HIGH_SPEED_RAPID = 218;
constexpr int32_t HIGH_SPEED_RAPID_FEED = 30000000;
constexpr int16_t KIND_INDEXER_INCREMENT = 39;
constexpr int32_t indexer_tolerance = 1000;  // units: 1 degree

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
// Returns the stored value without looking at the count, so callers here test has() first.
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool rapid_as_feed() { return (common_switch_4() & CS4_HIGH_SPEED_RAPIDS) != 0; }
bool indexer(int16_t axis) { return get_axis_parameter(KIND_INDEXER_INCREMENT, axis) > 1; }
bool has_uvw() { return has('U') || has('V') || has('W'); }

// The block's rapid: the move, and under the rapid-as-feed switch the second board's words.
void queue_rapid_step() {
  // A corner still pending when a rapid arrives queues the alarm in place of the move.
  if (corner_pending_plane != 0) {
    queue_special_block(ALARM_CORNER_ANGLE_TOO_SMALL);
    pending_stop_code = -ALARM_CORNER_ANGLE_TOO_SMALL;
    return;
  }
  // A rapid taken as a feed move flushes the pending sync block first, as the feed builders do; a
  // plain rapid does not.
  if (rapid_as_feed()) flush_pending_sync_block();
  queue_block_rapid();
  if (board2() && rapid_as_feed() && has_uvw()) queue_second_board_rapid();
}

}  // namespace

void interpret_modal_motion_block() {
  switch (multistep_code_state) {
    case 1:  // Spindle words and offsets; waits for 9 free slots.
      if (check_queue_space(9)) return;
      add_spindle_restart_codes();
#ifndef ZELK_MILL
      if constexpr (is_lathe) apply_pending_tool_offset();
#else
      apply_work_offset_selection();
#endif
      // Advanced before the next space check, so a wait for the 3 slots resumes at the move and
      // does not add the spindle words twice.
      multistep_code_state = 2;
      [[fallthrough]];
    case 2: {  // The move; waits for 3 free slots.
      if (check_queue_space(3)) return;
      queue_modal_move(modal_codes[GROUP_MOTION]);
      multistep_code_state = 3;
      return;
    }
    default:  // The block's other words.
      queue_block_words(3);
      return;
  }
}

void queue_modal_move(int16_t motion) {
  if (motion == 0) {
    queue_rapid_step();
  } else {
    // The argument is the arc direction: -1 for G02, 1 for G03, 0 for any other motion code.
    handle_corner_words(motion == 2 ? int16_t(-1) : motion == 3 ? int16_t(1) : int16_t(0));
    if (motion == 1 && board2()) queue_aux_feed_positioning();
  }
}

void add_spindle_restart_codes() {
  if (!(common_switch_3() & CS3_CONCURRENT_SPINDLE)) return;
  if (has('S')) {
    interpret_address_word('S', word('S'));
    // With its count at zero the word no longer reads as present in the later steps.
    block_word_counts[letter_slot('S')] = 0;
  }
  if (has('M') && (word('M') == 3 || word('M') == 4)) {
    interpret_address_word('M', word('M'));
    block_word_counts[letter_slot('M')] = 0;
  }
}

void queue_block_rapid() {
  const bool principal = has('X') || has('Y') || has('Z') || has('A') || has('B');
  // U, V or W alone is enough only with the second board.
  if (!principal && !(board2() && has_uvw())) return;
  if (check_axes_disabled() == -1) return;
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  constexpr int32_t bits[5] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B};
  if (rapid_as_feed()) {
    // An indexer cannot follow a rapid taken as a straight feed move.
    if ((has('A') && indexer(AXIS_A)) || (has('B') && indexer(AXIS_B))) {
      post_alarm(ALARM_NO_INDEXERS_WITH_LINEAR_RAPIDS);
      return;
    }
    int32_t t[5], mask = 0;
    for (int16_t axis = AXIS_X; axis <= AXIS_B; ++axis) {
      // Targets are only computed here, because build_feed_move saves the old ones and replaces
      // them itself. An unnamed axis keeps its target and stays out of the mask.
      t[axis] = has(letters[axis]) ? compute_axis_target(word(letters[axis]), axis, mode) : axis_targets[axis];
      if (has(letters[axis])) mask |= bits[axis];
    }
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
    // With only U, V or W in the block the mask is 0, the builder returns -1 and nothing is
    // committed.
    if (build_feed_move(mask, t[0], t[1], t[2], t[3], t[4], HIGH_SPEED_RAPID_FEED, CODE_HIGH_SPEED_RAPID, 0) >= 0)
      commit_motion_block();
    return;
  }
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  for (int16_t axis = AXIS_A; axis <= AXIS_B; ++axis) {
    if (!has(letters[axis])) continue;
    if (indexer(axis)) queue_indexer_target(axis);
    else queue_rotary_target(axis, word(letters[axis]));
  }
  // Must precede the X, Y and Z loop, which adds these offsets to the programmed words.
  compute_tool_vector_offsets();
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    if (!has(letters[axis])) continue;
    set_block_axis_word(axis, 2, set_axis_target(word(letters[axis]) + tool_vector_offsets[axis], axis, mode));
  }
  if (board2()) {
    constexpr char aux[3] = {'U', 'V', 'W'};
    for (int16_t i = 0; i < 3; ++i) {
      const int16_t axis = int16_t(AXIS_U + i);
      if (has(aux[i])) set_block_axis_word(axis, 2, set_axis_target(word(aux[i]), axis, mode));
    }
  }
  commit_motion_block();
}

void queue_second_board_rapid() {
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  constexpr char aux[3] = {'U', 'V', 'W'};
  int32_t t[3], mask = 0;
  for (int16_t i = 0; i < 3; ++i) {
    const int16_t axis = int16_t(AXIS_U + i);
    t[i] = has(aux[i]) ? compute_axis_target(word(aux[i]), axis, mode) : axis_targets[axis];
    // The shift relies on the U, V and W bits being adjacent, in that order.
    if (has(aux[i])) mask |= MOVE_U << i;
  }
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (build_aux_feed_move(mask, t[0], t[1], t[2], HIGH_SPEED_RAPID_FEED) >= 0) commit_motion_block();
}

void queue_indexer_target(int16_t axis) {
  const char letter = axis == AXIS_A ? 'A' : 'B';
  const int32_t target = set_axis_target(word(letter), axis, modal_codes[GROUP_DISTANCE]);
  // An unchanged target writes no axis word, though the caller still commits its block.
  if (target == axis_targets_previous[axis]) return;
  // The B indexer takes its position in steps of its increment.
  if (axis == AXIS_B) set_block_axis_word(axis, 2, target / 1000 * get_axis_parameter(KIND_INDEXER_INCREMENT, axis));
  else set_block_axis_word(axis, 2, target);
}

void queue_rotary_target(int16_t axis, int32_t value) {
  const int32_t target = set_axis_target(value, axis, modal_codes[GROUP_DISTANCE]);
  if ((axis == AXIS_A || axis == AXIS_B) && target != axis_targets_previous[axis]) set_block_axis_word(axis, 2, target);
}

int16_t is_on_indexer_increment(int32_t counts) {
  const int32_t increment = get_axis_parameter(KIND_INDEXER_INCREMENT, AXIS_A);
  // Also keeps the remainder below from dividing by zero.
  if (increment <= 0) return 0;
  int32_t rest = counts_to_units(counts, AXIS_A) % increment;
  // The C++ remainder takes the dividend's sign. With an increment of 5000, -2500 gives -2500,
  // which would pass the tolerance test; shifted to 2500 it fails, while -800 becomes 4200, 800
  // short of a multiple, and passes.
  if (rest < 0) rest += increment;
  return rest <= indexer_tolerance || increment - rest <= indexer_tolerance ? 1 : 0;
}
