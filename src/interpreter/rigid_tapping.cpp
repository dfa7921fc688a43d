// Rigid tapping (CNC thread): one synchronised record, code 17 right hand or
// 18 left hand, replaces the feed-in, reverse and feed-out of a floating tap.
// The controller turns the spindle by the record's count (length_2) while the
// axes follow it, and comes back out at the retract factor (centre_j, in
// percent). G74/G84 of a cycle tap along Z to the cycle's Z word (kinds 11/10);
// G174/G184 tap along X Y Z to the block's words.
#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"

namespace {

constexpr int16_t CODE_TAP_RIGHT = 17;
constexpr int16_t CODE_TAP_LEFT = 18;
constexpr int16_t KIND_TAP_RIGHT = 10;
constexpr int16_t KIND_TAP_LEFT = 11;
constexpr int16_t MARK_TAP_SYNC = 0x8;  // sequence mark bit 3 while the tap record commits

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
motion_block_rec& write_record() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }

// The tap of G174/G184: X Y Z to the block's words (the others stay).
void set_tap_xyz_targets(int16_t kind) {
  constexpr char letters[3] = {'X', 'Y', 'Z'};
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  motion_block_rec& r = write_record();
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    const int32_t target = has(letters[axis]) ? set_axis_target(word(letters[axis]), axis, mode)
                                              : (axis_targets_previous[axis] = axis_targets[axis]);
    r.kind[axis] = kind;
    r.target[axis] = target;
  }
}

// The tap of G74/G84: Z to the cycle's Z word in the mode kept for it.
void set_tap_z_target(int16_t kind) {
  motion_block_rec& r = write_record();
  r.kind[AXIS_Z] = kind;
  r.target[AXIS_Z] = set_axis_target(canned_cycle_params.cycle_z, AXIS_Z, cycle_z_distance_mode);
}

// Z travel of a G74/G84 tap; -1 when it does not go down.
int32_t tap_travel_along_z() {
  const int32_t d = axis_targets_previous[AXIS_Z] - axis_targets[AXIS_Z];
  return d > 0 ? d : -1;
}

double tap_travel_along_path() {
  double sum = 0;
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    const double d = double(axis_targets[axis]) - axis_targets_previous[axis];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// Spindle counts of a tap of travel d (units) at speed s and the block's feed.
int32_t tap_spindle_counts(double d, int32_t s) {
  double f = word('F');
  if (modal_codes[GROUP_FEED_MODE] == 93) f = f * d / (metric() ? 1000.0 : 10000.0);
  else if (modal_codes[GROUP_FEED_MODE] == 95) f = f * s;
  if (f <= 0) return 0;
  return int32_t(std::lround(double(s) * par<PAR_SPINDLE_STEPS_PER_REV>() * d / f));
}

// The retract speed in percent of the tap's: J, or setting 130 when J is 0; -1 out of range.
int32_t load_tap_retract_factor(int32_t j) {
  if (j == 0) j = get_setting(SETTING_TAP_RETRACT_SPEED);
  if (j == 0) return 100;
  if (j >= 1 && j <= 9) return j * 100;
  return -1;
}

}  // namespace

void queue_angled_tap(int16_t gcode, int32_t j) {
  const bool oriented = get_setting(SETTING_REPEAT_RIGID_TAP) != 0 && (common_switch_2() & CS2_PRE_ORIENT_TAP) != 0;
  if (!oriented) flush_pending_sync_block();
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  const bool right = gcode == 84 || gcode == 164 || gcode == 184;
  const int16_t kind = right ? KIND_TAP_RIGHT : KIND_TAP_LEFT;
  const bool along_path = gcode == 174 || gcode == 184;
  const int32_t s = word('S');
  if (s <= 0) {
    queue_special_block(ALARM_NO_SPINDLE_SPEED);
    return;
  }
  if (word('F') <= 0) {
    queue_special_block(ALARM_NO_FEED_RATE);
    return;
  }
  if (along_path) set_tap_xyz_targets(kind);
  else set_tap_z_target(kind);
  double d;
  if (along_path) {
    d = tap_travel_along_path();
  } else {
    const int32_t travel = tap_travel_along_z();
    if (travel < 0) {
      queue_special_block(ALARM_INVALID_MOTION_IN_G74_G84);
      return;
    }
    d = travel;
  }
  const int32_t factor = load_tap_retract_factor(j);
  if (factor < 0) {
    queue_special_block(ALARM_INVALID_IJKQ_IN_CANNED_CYCLE);
    return;
  }
  motion_block_rec& r = write_record();
  r.code = right ? CODE_TAP_RIGHT : CODE_TAP_LEFT;
  r.length_2 = tap_spindle_counts(d, s);
  r.centre_j = factor;
  sequence_block_marks = int16_t(sequence_block_marks | MARK_TAP_SYNC);
  commit_motion_block();
  sequence_block_marks = int16_t(sequence_block_marks & ~MARK_TAP_SYNC);
}
