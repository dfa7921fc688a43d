// Lathe tapping and cycle-positioning builders (CNC thread): the rapid that
// places a drilling or tapping cycle over its hole, the spindle counts of a
// tap feed and the tap feed of the tapping canned cycles (G84, G184). The
// targets are in the axis unit (see move_builders.h), so a travel taken from
// them is already the tenths word divided by 10.
#include <cmath>
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/lathe_parser.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int16_t KIND_RAPID = 2;
constexpr int16_t KIND_TAP_PER_REV = 10, KIND_TAP_PER_MIN = 11;
constexpr int16_t CODE_TAP_PER_REV = 17, CODE_TAP_PER_MIN = 18;
constexpr int16_t FEED_PER_REVOLUTION = 99;
constexpr int16_t TAP_MODE_BITS = 7;  // no single-block stop, no feed hold, and the third mode bit, while tapping

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
motion_block_rec& write_block() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }
int32_t feed_scale_of_word() { return feed_word_scale > 0 ? feed_word_scale : 1; }
bool tapping_cycle(int16_t code) { return code == 84 || code == 184; }

// The axis-unit value of a word in tenths; X halved by the diameter rule first.
int32_t unit_target_of_tenths(int32_t tenths, int16_t axis) {
  if (axis == AXIS_X) tenths = scale_for_diameter(tenths, AXIS_X, 1);
  return tenths_to_axis_units(tenths);
}

// Spindle counts per turn of the spindle that taps.
int32_t tap_steps_per_rev(bool sub_spindle) {
  return sub_spindle ? par<LPAR_SUBSPINDLE_STEPS_PER_REV>() : par<PAR_SPINDLE_STEPS_PER_REV>();
}

}  // namespace

void queue_cycle_positioning_move(int16_t position_reached) {
  constexpr char letters[5] = {'X', 'Y', 'A', 'B', 'C'};
  constexpr int16_t axes[5] = {AXIS_X, AXIS_Y, AXIS_A, AXIS_B, AXIS_C};
  bool moves = false;
  for (char l : letters) moves = moves || has(l);
  if (!moves && !tapping_cycle(modal_codes[GROUP_CANNED_CYCLE])) return;
  if (position_reached) return;
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  for (int16_t i = 0; i < 5; ++i) {
    if (!has(letters[i])) continue;
    // X and Y come in tenths; A, B and C in their own unit.
    const int32_t v = i < 2 ? unit_target_of_tenths(word(letters[i]), axes[i]) : word(letters[i]);
    set_block_axis_word(axes[i], KIND_RAPID, set_axis_target(v, axes[i], mode));
  }
  motion_block_rec& r = write_block();
  r.code = 0;
  if (get_setting(SETTING_EXACT_STOP_CANNED_XY) != 0) r.flags = int16_t(r.flags | BLOCK_EXACT_STOP);
  r.flags = int16_t(r.flags | BLOCK_SINGLE_BLOCK);
  css_move_marker = 0;
  commit_motion_block();
}

int32_t tap_feed_per_min(int32_t distance) {
  const int32_t f = word('F');
  if (f <= 0) return 0;
  const bool sub = (common_switch_4() & LCS4_VERT_TURNING_CENTER) != 0;
  const double p = double(tap_steps_per_rev(sub));
  return int32_t(std::lround(double(std::abs(distance)) * feed_scale_of_word() / f * p));
}

int16_t tap_feed_per_rev() {
  int32_t d = axis_targets[AXIS_Z] - axis_targets_previous[AXIS_Z];
  if (d == 0) d = axis_targets[AXIS_X] - axis_targets_previous[AXIS_X];
  if (d == 0) return ALARM_NO_TAP_TRAVEL;
  write_block().length_2 = tap_feed_per_min(d);
  return 0;
}

int16_t queue_tap_cycle_move(int16_t code) {
  const bool sub = g14_active != 0;
  // 1.
  if (sub) queue_spindle_select_block(0);
  // 2.
  if (spindle_mode_resync_pending != 0 ||
      (css_move_marker == 0 && modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96))
    queue_spindle_css_block();
  // 3. The refusals are decided before the Z target moves, so a refused tap
  // leaves the commanded position where the machine will be.
  const int32_t s = block_speed();
  const int32_t f = word('F');
  const int32_t z = compute_axis_target(tenths_to_axis_units(word('Z')), AXIS_Z, modal_codes[GROUP_DISTANCE]);
  int16_t refusal = 0;
  if (s <= 0) refusal = ALARM_NO_SPINDLE_SPEED;
  else if (f <= 0) refusal = ALARM_NO_FEED_RATE;
  else if (!has('Z') || z == axis_targets[AXIS_Z]) refusal = ALARM_INVALID_MOTION_IN_G74_G84;
  if (refusal != 0) {
    queue_special_block(refusal);
    if (sub) queue_spindle_select_block(1);
    return 0;
  }
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  const bool per_rev_kind = code == 84;
  set_block_axis_word(AXIS_Z, per_rev_kind ? KIND_TAP_PER_REV : KIND_TAP_PER_MIN,
                      set_axis_target(tenths_to_axis_units(word('Z')), AXIS_Z, modal_codes[GROUP_DISTANCE]));
  motion_block_rec& r = write_block();
  r.code = per_rev_kind ? CODE_TAP_PER_REV : CODE_TAP_PER_MIN;
  // 4. Spindle counts for the Z travel.
  const double d = double(std::abs(axis_targets[AXIS_Z] - axis_targets_previous[AXIS_Z]));
  const double p = double(tap_steps_per_rev(sub));
  if (modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION) {
    r.length_2 = int32_t(std::lround(p * (d * feed_scale_of_word() / f)));
    r.marks = int16_t(r.marks | MARK_FEED_PER_REV);
  } else {
    r.length_2 = int32_t(std::lround(double(feed_scale_of_word()) * d * s * p / f));
    r.marks = int16_t(r.marks & ~MARK_FEED_PER_REV);
  }
  // 5.
  const int16_t kept = sequence_block_marks;
  sequence_block_marks = int16_t(sequence_block_marks | TAP_MODE_BITS);
  commit_motion_block();
  sequence_block_marks = kept;
  // 6.
  if (sub) queue_spindle_select_block(1);
  return 1;
}
