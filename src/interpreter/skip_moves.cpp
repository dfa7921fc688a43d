// The skip and probe moves at interpretation time (CNC thread). Every
// refusal only leaves its alarm in pending_stop_code, so the read-ahead stops
// and the alarm follows the blocks before it; nothing is queued then. A
// queued measuring move sets sync_marker_wait to its code: the executor
// negates it when it sends the move, and finish_sync_point applies the result.
#include "interpreter/skip_moves.h"

#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/move_feed.h"
#include "interpreter/read_ahead.h"

int32_t skip_positions[10];

namespace {

constexpr int16_t skip_move_flags = BLOCK_EXACT_STOP | BLOCK_SKIP;  // 0x104
constexpr uint32_t skip_input_bit = 1u << (31 - input_bit_map[INPUT_SKIP]);
constexpr char axis_letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
constexpr int32_t axis_move_bits[5] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B};

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool any_axis_word() { return has('X') || has('Y') || has('Z') || has('A') || has('B'); }
bool cutter_comp_on() {
  const int16_t g = modal_codes[GROUP_CUTTER_COMP];
  return g == 41 || g == 42;
}
bool on_graphics() { return current_display == DISPLAY_GRAPHICS; }

int16_t refuse(int16_t alarm) {
  pending_stop_code = alarm;
  return alarm;
}

// The block's X Y Z A B as a feed move (and U V W on the second board), the
// last record marked as the skip move; the read-ahead then waits for code.
// Nothing waits when the builders queued no move (their alarm stops the run).
int16_t queue_measuring_move(int16_t code) {
  int32_t mask = 0;
  for (int16_t a = 0; a < 5; ++a)
    if (has(axis_letters[a])) mask |= axis_move_bits[a];
  const int16_t before = motion_queue_write_index.load(std::memory_order_relaxed);
  queue_feed_positioning(mask, word('X'), word('Y'), word('Z'), word('A'), word('B'));
  if (second_board_present.load(std::memory_order_relaxed) != 0) queue_aux_feed_positioning();
  const int16_t after = motion_queue_write_index.load(std::memory_order_relaxed);
  if (after == before) return 0;
  motion_block_rec& last = motion_queue[previous_queue_slot(after)];
  if (last.code < 0) return 0;
  last.flags = int16_t(last.flags | skip_move_flags);
  sync_marker_wait.store(code);
  return 0;
}

}  // namespace

// --- the measuring moves ---

int16_t queue_skip_move() {
  if (!any_axis_word()) return refuse(ALARM_MISSING_AXIS_IN_SKIP);
  if (cutter_comp_on()) return refuse(ALARM_COMP_IN_SKIP);
  if (on_graphics()) return refuse(ALARM_SKIP_IN_GRAPHICS);
  if (restart_mode != 0) return refuse(ALARM_SKIP_DURING_RESTART);
  return queue_measuring_move(31);
}

int16_t queue_diameter_probe() {
  if (!any_axis_word()) return refuse(ALARM_MISSING_AXIS_IN_SKIP);
  if (cutter_comp_on()) return refuse(ALARM_COMP_IN_SKIP);
  if (on_graphics()) return refuse(ALARM_SKIP_IN_GRAPHICS);
  if (!has('D')) return refuse(ALARM_D_REQUIRED_IN_G35);
  if (restart_mode != 0) return refuse(ALARM_SKIP_DURING_RESTART);
  return queue_measuring_move(35);
}

int16_t queue_probe_move(int16_t g) {
  if (!any_axis_word()) return refuse(ALARM_MISSING_AXIS_IN_SKIP);
  if (cutter_comp_on()) return refuse(ALARM_COMP_IN_SKIP);
  if (on_graphics()) return refuse(ALARM_SKIP_IN_GRAPHICS);
  if (modal_codes[GROUP_LENGTH_COMP] != 49) return refuse(ALARM_LENGTH_COMP_IN_G36);
  if (restart_mode != 0) return refuse(ALARM_SKIP_DURING_RESTART);
  return queue_measuring_move(g);
}

int16_t queue_tool_length_probe() {
  // A later failing check names the alarm; any failing check queues nothing,
  // so no Z move runs towards the end of travel under a refusal.
  int16_t alarm = 0;
  if (cutter_comp_on()) alarm = ALARM_COMP_IN_SKIP;
  else if (on_graphics()) alarm = ALARM_SKIP_IN_GRAPHICS;
  if (!has('Z') || word('H') == 0) alarm = ALARM_MISSING_Z_OR_H_IN_G37;
  else if (has('X') || has('Y') || has('A') || has('B') || modal_codes[GROUP_LENGTH_COMP] == 49)
    alarm = ALARM_AXIS_OR_G49_IN_G37;
  if (restart_mode != 0) alarm = ALARM_SKIP_DURING_RESTART;
  if (alarm != 0) return refuse(alarm);

  flush_pending_sync_block();
  force_machine_coordinates = -1;
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.flags = int16_t(r.flags | skip_move_flags);
  // Towards the far end of Z travel; the tool setter's skip signal ends it.
  const int32_t target = 1 - counts_to_units(get_axis_parameter(KIND_MAX_TRAVEL, AXIS_Z), AXIS_Z);
  const int32_t length = std::abs(target - axis_targets[AXIS_Z]);
  r.target[AXIS_Z] = target;
  r.kind[AXIS_Z] = 3;
  r.radius = r.value = units_to_counts(length, AXIS_Z);
  axis_move_counts[AXIS_Z] = r.value;
  r.length_2 = length * 16;
  const int16_t code = set_move_feed(&r, 1, AXIS_X, word('F'));
  if (code < 0) {
    force_machine_coordinates = 0;
    queue_special_block(int16_t(-code));
    return -1;
  }
  r.code = code;
  sync_marker_wait.store(37);
  commit_motion_block();
  force_machine_coordinates = 0;
  return 0;
}

// --- test hook ---

void latch_skip_signal(const int32_t* positions, int16_t on) {
  for (int16_t a = 0; a < 5; ++a) skip_positions[a] = positions[a];
  const bool high = (on != 0) != ((common_switch_1() & CS1_INVERT_SKIP) != 0);
  if (high) input_word.fetch_or(skip_input_bit);
  else input_word.fetch_and(~skip_input_bit);
}

bool skip_input_active() {
  const bool high = (input_word.load(std::memory_order_relaxed) & skip_input_bit) != 0;
  return high != ((common_switch_1() & CS1_INVERT_SKIP) != 0);
}

void reset_skip_move_words() {
  for (auto& p : skip_positions) p = 0;
}
