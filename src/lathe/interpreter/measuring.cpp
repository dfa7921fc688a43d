// The LATHE's measuring and small codes (CNC thread, inside the read-ahead).
#include "lathe/interpreter/measuring.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int16_t POSITION_OUTPUT_CODE = 102;
constexpr int16_t SMOOTHNESS_CODE = 187;
constexpr int32_t smoothness_limit = 2500;
constexpr int32_t axis_words = WORD_X | WORD_Y | WORD_Z | WORD_A | WORD_B | WORD_C;
// U, W or H is enough for G31, whereas G35 and G36 test axis_words, so a block whose mask holds
// just U passes the first check of G31 and is refused by the other two.
constexpr int32_t skip_words = axis_words | WORD_U | WORD_W | WORD_H;
constexpr int16_t SKIP_FLAGS = BLOCK_EXACT_STOP | BLOCK_SKIP;
constexpr int16_t B_FEED_FLAGS = BLOCK_EXACT_STOP | BLOCK_B_AXIS_FEED;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }

int16_t refuse(int16_t alarm) {
  pending_stop_code = alarm;
  return -1;
}

bool nose_comp_active() { return modal_codes[GROUP_CUTTER_COMP] != 40; }
bool graphics() { return current_display == DISPLAY_GRAPHICS; }
bool restart_scanning() { return restart_mode != 0; }
// Any modal value other than 99 counts as 98.
int16_t feed_mode() { return modal_codes[GROUP_FEED_MODE] == 99 ? int16_t(99) : int16_t(98); }

// The block's feed move with every axis word, marked with flags; the read-ahead waits on code.
int16_t queue_measuring_move(int16_t flags, int16_t code) {
  // The build can return 0 without queuing a block, so the write index is compared before and
  // after. If it has not moved, the slot behind it belongs to an earlier block, which must not get
  // the flags, and the read-ahead must not wait.
  const int16_t before = write_slot();
  const int16_t r = build_feed_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'),
                                    word('C'), 0, feed_mode());
  if (r == 0 && write_slot() != before) {
    motion_block_rec& last = motion_queue[previous_queue_slot(write_slot())];
    // OR keeps the flags the builder has set; if it queued several blocks, the last one alone is
    // marked.
    last.flags = int16_t(last.flags | flags);
    sync_marker_wait.store(code);
  }
  return 0;
}

}  // namespace

int16_t handle_g31_skip() {
  // The first failing check sets the alarm: a block without axis words under active compensation
  // reports the missing axis.
  if (!(block_axis_mask & skip_words)) return refuse(ALARM_MISSING_AXIS_IN_SKIP);
  if (nose_comp_active()) return refuse(ALARM_COMP_IN_SKIP);
  if (graphics()) return refuse(ALARM_SKIP_IN_GRAPHICS);
  if (restart_scanning()) return refuse(ALARM_SKIP_DURING_RESTART);
  return queue_measuring_move(SKIP_FLAGS, 31);
}

int16_t handle_g35_measure() {
  if (!(block_axis_mask & axis_words)) return refuse(ALARM_MISSING_AXIS_IN_SKIP);
  if (nose_comp_active()) return refuse(ALARM_COMP_IN_SKIP);
  if (graphics()) return refuse(ALARM_SKIP_IN_GRAPHICS);
  if (!has('D')) return refuse(ALARM_D_REQUIRED_IN_G35);
  if (restart_scanning()) return refuse(ALARM_SKIP_DURING_RESTART);
  return queue_measuring_move(SKIP_FLAGS, 35);
}

int16_t handle_g36_measure(int16_t code) {
  if (!(block_axis_mask & axis_words)) return refuse(ALARM_MISSING_AXIS_IN_SKIP);
  if (nose_comp_active()) return refuse(ALARM_COMP_IN_SKIP);
  if (graphics()) return refuse(ALARM_SKIP_IN_GRAPHICS);
  // Value 49 or a negative one passes; 43, for example, is refused.
  if (modal_codes[GROUP_LENGTH_COMP] != 49 && modal_codes[GROUP_LENGTH_COMP] >= 0)
    return refuse(ALARM_LENGTH_COMP_IN_G36);
  if (restart_scanning()) return refuse(ALARM_SKIP_DURING_RESTART);
  return queue_measuring_move(SKIP_FLAGS, code);
}

int16_t handle_g131() {
  if (!has('B')) return refuse(ALARM_MISSING_AXIS_IN_SKIP);
  if (nose_comp_active()) return refuse(ALARM_COMP_IN_SKIP);
  if (restart_scanning()) return refuse(ALARM_SKIP_DURING_RESTART);
  // The wait code is 31, as for G31, so the flags tell the two apart: this block carries
  // BLOCK_B_AXIS_FEED and not BLOCK_SKIP. The GRAPHICS display is no ground for refusal here.
  return queue_measuring_move(B_FEED_FLAGS, 31);
}

int16_t handle_g37_measure() {
  // 376 and 377 do not end the checks: a later refusal replaces them, else the move is built and the run
  // stops on them after it.
  if (nose_comp_active()) pending_stop_code = ALARM_COMP_IN_SKIP;
  if (graphics()) pending_stop_code = ALARM_SKIP_IN_GRAPHICS;
  // An explicit H0 is refused too. Z just has to be present; its value is not used, as the target
  // comes from the travel limit.
  if (!has('Z') || word('H') == 0) return refuse(ALARM_MISSING_Z_OR_H_IN_G37);
  if ((block_axis_mask & (WORD_X | WORD_Y | WORD_A | WORD_B | WORD_C)) || modal_codes[GROUP_LENGTH_COMP] == 49)
    return refuse(ALARM_AXIS_OR_G49_IN_G37);
  if (restart_scanning()) return refuse(ALARM_SKIP_DURING_RESTART);
  if (spindle_mode_resync_pending || (css_move_marker == 0 && modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96))
    queue_spindle_css_block();
  // Z alone to the far end of its travel, in machine coordinates: the program value of that target.
  const int32_t far_end = 1 - counts_to_units(get_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z), AXIS_Z);
  // Holds for this one build and is cleared below whether or not a block was queued; a return
  // added in between would leave it set for later moves.
  force_machine_coordinates = -1;
  // Taken after the spindle block, which would otherwise count as a queued move.
  const int16_t before = write_slot();
  // The builder takes Z in tenths: with far_end -399999 and an offset of -1000 it gets -4009990.
  build_feed_move(WORD_Z, 0, 0, (far_end + axis_offsets[AXIS_Z]) * 10, 0, 0, 0, 0, feed_mode());
  if (write_slot() != before) {
    motion_block_rec& last = motion_queue[previous_queue_slot(write_slot())];
    last.flags = int16_t(last.flags | SKIP_FLAGS);
    sync_marker_wait.store(37);
  }
  force_machine_coordinates = 0;
  return 0;
}

int16_t handle_g102_output() {
  // Cleared first, so axes the block does not name are not marked for output. With no axis word
  // the block is still queued.
  clear_motion_block(write_slot());
  motion_block_rec& r = motion_write_block();
  r.code = POSITION_OUTPUT_CODE;
  r.letter = 'G';
  constexpr char letters[6] = {'X', 'Y', 'Z', 'A', 'B', 'C'};
  for (int16_t a = AXIS_X; a <= AXIS_C; ++a) {
    if (!has(letters[a])) continue;
    int32_t v = word(letters[a]);
    // X, Y and Z alone can be in tenths; A, B and C are already in axis units.
    if (block_words_in_tenths && a <= AXIS_Z) v = tenths_to_axis_units(v);
    r.target[a] = units_to_counts(v, a);
    r.kind[a] = 1;  // the axis is output
  }
  commit_motion_block();
  return 0;
}

int16_t handle_g187(int32_t value) {
  // Both ends are allowed: 2500 is queued, 2501 is refused before the queue is touched.
  if (value < 0 || value > smoothness_limit) return refuse(ALARM_RANGE_ERROR);
  clear_motion_block(write_slot());
  motion_block_rec& r = motion_write_block();
  r.code = SMOOTHNESS_CODE;
  r.letter = 'M';
  // The feed field carries the smoothness value, which travels in the queue behind the moves
  // already there.
  r.feed = value;
  commit_motion_block();
  return 0;
}
