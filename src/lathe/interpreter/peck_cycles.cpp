// G74 and G75, the peck grooving and drilling cycles of the lathe. One engine
// serves both: G74 pecks along Z and steps over in X (face grooves, a deep
// hole on the centre line), G75 pecks along X and steps over in Z (a row of
// outside or inside grooves). The dispatcher calls the engine once per
// read-ahead pass while the cycle runs; each call queues a bounded group of
// moves (at most six pecks) and returns, so a hole of hundreds of pecks never
// floods the motion queue. Positions are kept in tenths of the axis unit, X
// on the diameter where its axis has DIAMETER PRG, as the move builders take
// them. CNC thread, inside the read-ahead; nothing in battery-backed memory.
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/cycle_engines.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/move_builders.h"

peck_cycle_rec peck_cycle;

namespace {

constexpr int16_t PECK_SETUP = 1, PECK_GROOVE = 2, PECK_NEXT_GROOVE = 3, PECK_END = 4;
constexpr int16_t setup_room = 2, groove_room = 18, next_groove_room = 3;
constexpr int16_t pecks_per_call = 6;
constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t feed_mode() {
  return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : FEED_PER_MINUTE;
}
int16_t axis_of(char letter) { return int16_t(letter - 'X'); }
int32_t axis_bit(char letter) { return letter == 'X' ? WORD_X : WORD_Z; }
char incremental_letter(char letter) { return letter == 'X' ? 'U' : 'W'; }

// The program position of an axis in tenths, X on the diameter.
int32_t position_in_tenths(char letter) {
  const int16_t axis = axis_of(letter);
  return scale_for_diameter(get_program_position(axis) * 10, axis, 0);
}

// The end of an axis from its absolute or incremental word; without either,
// where it stands.
int32_t end_in_tenths(char letter, int32_t position) {
  const char inc = incremental_letter(letter);
  if (has(inc)) return position + word(inc);
  if (has(letter)) return word(letter);
  return position;
}

// A feed move (kind 3) or a rapid of one axis to an absolute tenths value.
int16_t feed_axis_to(char letter, int32_t value) {
  const int32_t x = letter == 'X' ? value : 0, z = letter == 'Z' ? value : 0;
  return build_feed_move(axis_bit(letter), x, 0, z, 0, 0, 0, 0, feed_mode());
}
void rapid_axis_to(char letter, int32_t value) {
  const int32_t x = letter == 'X' ? value : 0, z = letter == 'Z' ? value : 0;
  queue_point_move(axis_bit(letter), x, 0, z, 0, 0, 0, 0);
}

// The end: the values of the cycle are cleared and the code is done.
int16_t step_peck_cycle_end() {
  queued_sequence_kind = 0;
  multistep_code_state = NONMODAL_DONE;
  peck_cycle.step_over = 0;
  peck_cycle.peck_depth = 0;
  cycle_expansion_active = 0;
  return 0;
}

// A feed move the builder refused (its alarm block is queued): the cycle
// ends, so that it does not queue a refused move for every peck.
int16_t stop_after_refused_feed() {
  step_peck_cycle_end();
  multistep_code_state = 0;
  return 0;
}

// A refusal of step 1: its alarm block, and the code ends with nothing else
// queued (the run stops where the executor reaches the alarm).
int16_t refuse(int16_t alarm) {
  queue_special_block(alarm);
  step_peck_cycle_end();
  multistep_code_state = 0;
  return 0;
}

// Step 1: the words of the block, the start and the ends. 0 when the cycle
// ended here, -1 when it goes on (or waits for room).
int16_t set_up_peck_cycle(char step_letter, char peck_letter, char step_word, char peck_word, int32_t step_mask,
                          int32_t peck_mask, int32_t step_word_mask, int32_t peck_word_mask) {
  peck_cycle_rec& c = peck_cycle;
  // 1. L0 cuts nothing.
  if (word('L') == 0) return step_peck_cycle_end();
  // 2.
  if (check_queue_space(setup_room) != 0) return -1;
  // 3. An axis given both absolute and incremental.
  if ((has('X') && has('U')) || (has('Z') && has('W'))) return refuse(LALARM_ARC_AXIS_CONFLICT);
  // 4. No axis word: the code ends with nothing queued (left in step 1 the run would never go on).
  const int32_t axes = block_axis_mask & (step_mask | peck_mask);
  if (axes == 0) return step_peck_cycle_end();
  // 5. The relief of the step axis at the bottom of each groove.
  c.relief = 0;
  if (block_axis_mask & letter_bit('D')) {
    if (word('D') < 0) return refuse(LALARM_INVALID_D_CODE);
    c.relief = word('D') * 10;
  }
  // 6. Tool-nose compensation cannot follow the cycle's moves.
  if (modal_codes[GROUP_CUTTER_COMP] != 40) return refuse(ALARM_COMMAND_IN_CUTTER_COMP);
  // 7.
  cycle_expansion_active = -1;
  apply_pending_tool_offset();
  // 8-10. Start, ends and directions.
  c.step_position = position_in_tenths(step_letter);
  c.peck_position = c.peck_start = position_in_tenths(peck_letter);
  c.step_end = end_in_tenths(step_letter, c.step_position);
  c.peck_end = end_in_tenths(peck_letter, c.peck_position);
  c.step_direction = int16_t(c.step_position > c.step_end ? -1 : 1);
  c.peck_direction = int16_t(c.peck_position > c.peck_end ? -1 : 1);
  // 11. The step-over; without the step axis's word one groove on the spot.
  if (block_axis_mask & step_mask) {
    if (block_axis_mask & step_word_mask) {
      c.step_over = scale_for_diameter(word(step_word) * 10, axis_of(step_letter), 0);
      if (c.step_over < 1) return refuse(ALARM_INVALID_IJKQ_IN_CANNED_CYCLE);
    } else {
      c.step_over = std::abs(c.step_position - c.step_end);
    }
  } else {
    c.step_over = 0;
  }
  // 12. The peck depth; without the peck word one peck.
  if (block_axis_mask & peck_word_mask) {
    c.peck_depth = scale_for_diameter(word(peck_word) * 10, axis_of(peck_letter), 0);
    if (c.peck_depth < 1) return refuse(ALARM_INVALID_IJKQ_IN_CANNED_CYCLE);
  } else {
    c.peck_depth = std::abs(c.peck_position - c.peck_end);
  }
  // 13.
  multistep_code_state = PECK_GROOVE;
  return -1;
}

// Step 2: up to six pecks of one groove, each a feed and a chip-breaking
// rapid back by setting 22; the last peck stops exactly at the end.
int16_t cut_pecks(char peck_letter) {
  peck_cycle_rec& c = peck_cycle;
  if (check_queue_space(groove_room) != 0) return -1;
  for (int16_t n = 0; n < pecks_per_call; ++n) {
    if (c.peck_position == c.peck_end) {
      // The groove is done: the dwell at its bottom, then the next groove.
      if (block_group_counts[GROUP_CANNED_CYCLE] > 0 && has('P')) interpret_address_word('P', word('P'));
      multistep_code_state = PECK_NEXT_GROOVE;
      return -1;
    }
    c.peck_position += c.peck_direction * c.peck_depth;
    const bool last = c.peck_direction > 0 ? c.peck_position >= c.peck_end : c.peck_position <= c.peck_end;
    if (last) {
      c.peck_position = c.peck_end;
      if (feed_axis_to(peck_letter, c.peck_position) != 0) return stop_after_refused_feed();
    } else {
      if (feed_axis_to(peck_letter, c.peck_position) != 0) return stop_after_refused_feed();
      const int32_t back_off = held_word(int64_t(get_setting(SETTING_CAN_CYCLE_DELTA_Z)) * 10);
      rapid_axis_to(peck_letter, c.peck_position - c.peck_direction * back_off);
    }
  }
  return -1;
}

// Step 3: out of the groove, back to the peck start and over to the next.
int16_t step_over_groove(char step_letter, char peck_letter) {
  peck_cycle_rec& c = peck_cycle;
  if (check_queue_space(next_groove_room) != 0) return -1;
  // 1. The relief frees the tool from the groove's wall.
  if (c.relief != 0) {
    if (feed_axis_to(step_letter, c.step_position - c.step_direction * c.relief) != 0)
      return stop_after_refused_feed();
  }
  // 2-3.
  rapid_axis_to(peck_letter, c.peck_start);
  motion_block_rec& r = motion_queue[previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed))];
  r.flags = int16_t(r.flags | BLOCK_SINGLE_BLOCK);
  c.peck_position = c.peck_start;
  // 4. The last groove: compared as radius values on a diameter axis.
  const int16_t axis = axis_of(step_letter);
  if (scale_for_diameter(c.step_position, axis, 1) == scale_for_diameter(c.step_end, axis, 1)) {
    if (c.relief != 0) rapid_axis_to(step_letter, c.step_position);
    multistep_code_state = PECK_END;
    return -1;
  }
  // 5. The next groove; the last lies exactly at the end.
  c.step_position += c.step_direction * c.step_over;
  const bool past = c.step_direction > 0 ? c.step_position >= c.step_end : c.step_position <= c.step_end;
  if (past) c.step_position = c.step_end;
  rapid_axis_to(step_letter, c.step_position);
  multistep_code_state = PECK_GROOVE;
  return -1;
}

}  // namespace

int16_t run_peck_cycle(char step_letter, char peck_letter, char step_word, char peck_word, int32_t step_mask,
                       int32_t peck_mask, int32_t step_word_mask, int32_t peck_word_mask) {
  switch (multistep_code_state) {
    case PECK_SETUP:
      return set_up_peck_cycle(step_letter, peck_letter, step_word, peck_word, step_mask, peck_mask, step_word_mask,
                               peck_word_mask);
    case PECK_GROOVE: return cut_pecks(peck_letter);
    case PECK_NEXT_GROOVE: return step_over_groove(step_letter, peck_letter);
    default: return step_peck_cycle_end();
  }
}

int16_t run_g74_g75_cycle(int16_t code) {
  // G74 pecks Z by K and steps X by I; G75 pecks X by I and steps Z by K.
  constexpr int32_t x_words = WORD_X | WORD_U, z_words = WORD_Z | WORD_W;
  if (code == 74) return run_peck_cycle('X', 'Z', 'I', 'K', x_words, z_words, letter_bit('I'), letter_bit('K'));
  return run_peck_cycle('Z', 'X', 'K', 'I', z_words, x_words, letter_bit('K'), letter_bit('I'));
}

void reset_peck_cycle_words() {
  peck_cycle = peck_cycle_rec{};
}
