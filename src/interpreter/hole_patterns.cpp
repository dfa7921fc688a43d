// Hole positioning and bolt-hole patterns (CNC thread). A plain cycle block
// moves to its X Y A B words; a pattern block (G70 bolt circle, G71 bolt arc,
// G72 line at an angle) is repeated L times by the read-ahead, and each
// repetition places the next hole from the repeat count left. Angles are in
// 0.0001 degree.
#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/modal_motion.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/scaling_rotation.h"
#include "interpreter/subprogram_calls.h"

namespace {

constexpr int32_t full_turn = 3600000;  // 0.0001 degree
constexpr int16_t CODE_HIGH_SPEED_RAPID = 218;
constexpr int32_t HIGH_SPEED_RAPID_FEED = 30000000;
constexpr double pi = 3.14159265358979323846;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool rapid_as_feed() { return (common_switch_4() & CS4_HIGH_SPEED_RAPIDS) != 0; }
bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }
int16_t last_slot() { return previous_queue_slot(write_slot()); }

// An angle word (J, K) in 0.0001 degree: metric words count in 0.001, so they are scaled up.
int32_t angle_word(char letter) {
  const int32_t v = word(letter);
  return get_setting(SETTING_DIMENSIONING) == 1 ? v * 10 : v;
}

void mark_positioning(int16_t slot) {
  mark_cycle_hole(slot);
  mark_rapid_tap_hole(slot, modal_codes[GROUP_CANNED_CYCLE]);
}

// The rapid to the block's given X Y A B (machine-side targets).
void queue_hole_rapid() {
  constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  constexpr int32_t bits[5] = {MOVE_X, MOVE_Y, 0, MOVE_A, MOVE_B};
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  int32_t t[5] = {axis_targets[AXIS_X], axis_targets[AXIS_Y], axis_targets[AXIS_Z], axis_targets[AXIS_A],
                  axis_targets[AXIS_B]};
  int32_t mask = 0;
  for (int16_t axis : {AXIS_X, AXIS_Y, AXIS_A, AXIS_B}) {
    if (!has(letters[axis])) continue;
    mask |= bits[axis];
    if (!rapid_as_feed()) axis_targets_previous[axis] = axis_targets[axis];
    t[axis] = compute_axis_target(word(letters[axis]), axis, mode);
  }
  queue_machine_move(t[AXIS_X], t[AXIS_Y], t[AXIS_Z], t[AXIS_A], t[AXIS_B], 0, 0, 0, 0, 0, -1, mask);
  mark_positioning(last_slot());
}

}  // namespace

int16_t position_cycle_hole(int16_t tilted) {
  canned_cycle_params_rec& c = canned_cycle_params;
  // 1.
  const int16_t left = repeat_counts[call_stack_depth];
  const int32_t n = word('L') - left - 1;
  const int16_t g = modal_codes[GROUP_NONMODAL];
  const bool pattern = g == 70 || g == 71 || g == 72;
  const int16_t cycle = modal_codes[GROUP_CANNED_CYCLE];
  if (tilted) {
    // 2. The block's own rapid.
    if (rapid_as_feed()) flush_pending_sync_block();
    queue_block_rapid();
    if (board2() && (has('U') || has('V') || has('W'))) queue_second_board_rapid();
    mark_positioning(last_slot());
  } else if (has('X') || has('Y') || has('A') || has('B') || cycle == 74 || cycle == 84) {
    // 3. Only the first hole of a pattern goes to the block's words (its centre).
    if (!pattern || n == 0) queue_hole_rapid();
  }
  // 4.
  if (pattern) {
    if (n == 0) {
      c.pattern_centre_x = axis_targets[AXIS_X];
      c.pattern_centre_y = axis_targets[AXIS_Y];
    }
    int32_t angle = 0, distance = word('I');
    // A bolt circle of no holes has no angle between them: L0 counts as a missing L.
    const bool words = has('I') && has('L') && (g != 71 || has('K')) && (g != 70 || word('L') != 0);
    if (!words) {
      queue_special_block(ALARM_MISSING_IKL_IN_PATTERN);
    } else {
      if (g == 70) angle = full_turn / word('L') * n + (has('J') ? angle_word('J') : 0);
      else if (g == 71) angle = angle_word('K') * n + (has('J') ? angle_word('J') : 0);
      else angle = has('J') ? angle_word('J') : 0, distance = n * word('I');
      if (rotation_active) angle = wrap_pattern_angle(angle + rotation_angle);
      queue_pattern_hole(distance, angle);
    }
  }
  // 5. After the pattern's last hole the tool goes back to its centre.
  if (pattern && left == 0) c.pattern_return_pending = -1;
  return left;
}

void queue_pattern_hole(int32_t distance, int32_t angle) {
  const canned_cycle_params_rec& c = canned_cycle_params;
  double radians = angle * pi / 180000.0 / 10.0;
  if (distance < 0) {
    distance = -distance;
    radians += pi;
  }
  const int32_t x = int32_t(std::lround(c.pattern_centre_x + distance * std::cos(radians)));
  const int32_t y = int32_t(std::lround(c.pattern_centre_y + distance * std::sin(radians)));
  const int16_t slot = write_slot();
  if (rapid_as_feed()) {
    flush_pending_sync_block();
    clear_motion_block(write_slot());
    mark_cycle_hole(write_slot());
    if (build_feed_move(MOVE_X | MOVE_Y, x, y, axis_targets[AXIS_Z], axis_targets[AXIS_A], axis_targets[AXIS_B],
                        HIGH_SPEED_RAPID_FEED, CODE_HIGH_SPEED_RAPID, 0) < 0)
      return;
    mark_cycle_hole(write_slot());
    commit_motion_block();
    return;
  }
  clear_motion_block(slot);
  mark_cycle_hole(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;
  for (int16_t axis : {AXIS_X, AXIS_Y}) {
    const int32_t target = axis == AXIS_X ? x : y;
    axis_targets_previous[axis] = axis_targets[axis];
    axis_targets[axis] = target;
    r.kind[axis] = 2;
    r.target[axis] = target;
  }
  mark_cycle_hole(slot);
  commit_motion_block();
}

void mark_cycle_hole(int16_t slot) {
  motion_block_rec& r = motion_queue[slot];
  r.flags |= BLOCK_SINGLE_BLOCK;
  const bool single = single_block_switch == -1 && !(run_mode_marks & 1);
  if (get_setting(SETTING_EXACT_STOP_CANNED_XY) != 0 || single) r.flags |= BLOCK_EXACT_STOP;
}

void mark_rapid_tap_hole(int16_t slot, int16_t cycle) {
  if (!rapid_as_feed() || cycle != 84) return;
  motion_block_rec& r = motion_queue[slot];
  if (!(r.flags & BLOCK_EXACT_STOP)) r.flags |= BLOCK_EXACT_STOP;
}

int32_t wrap_pattern_angle(int32_t angle) { return angle > full_turn - 1 ? angle - full_turn : angle; }
