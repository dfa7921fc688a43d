// The lathe's spindle-synchronised tap builders (CNC thread, inside the
// read-ahead): G195/G196 from the non-modal dispatcher (flag 1; the tap may
// run along X or Z) and the live-tool tapping cycles G95/G186 under RIGID
// TAPPING (flag 0; Z only). On a vertical turning centre the tap is cut by
// the secondary spindle, bracketed by its select blocks; otherwise by the
// live tool. Either way the tap block is followed by a machine-coordinate
// rapid back to where the tap started. The block's X and Z words come in
// tenths (X on the diameter); targets are in the axis unit (move_builders.h).
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int16_t KIND_TAP_FORWARD = 10, KIND_TAP_REVERSE = 11;
constexpr int16_t CODE_RIGID_TAP_FORWARD = 17, CODE_RIGID_TAP_REVERSE = 18;
constexpr int16_t CODE_LIVE_TAP_FORWARD = 88, CODE_LIVE_TAP_REVERSE = 89;
constexpr int16_t CODE_SUB_SPINDLE_SPEED = 101;  // 'S' block of the secondary spindle
constexpr int16_t TAP_MODE_BITS = 7;             // no single-block stop, no feed hold, and the third mode bit
constexpr int32_t M_SPINDLE_STOP = 5;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t write_slot() { return motion_queue_write_index.load(std::memory_order_relaxed); }
motion_block_rec& write_block() { return motion_queue[write_slot()]; }

// The tap turns forward for G95 in force or a G195 block, else in reverse (G186, G196).
bool tap_forward() { return modal_codes[GROUP_CANNED_CYCLE] == 95 || modal_codes[GROUP_NONMODAL] == 195; }

// The first refusal of the block's words, 0 when the tap may be built.
int16_t tap_refusal(int16_t flag) {
  if (flag == 1 && has('R')) return ALARM_INVALID_ADDRESS_FORMAT;
  if (block_speed() <= 0) return ALARM_NO_SPINDLE_SPEED;
  if (word('F') <= 0) return ALARM_NO_FEED_RATE;
  return 0;
}

// The tap block at the write index with the given code, X and Z from the
// block's words (X only with flag 1), then its spindle counts. 1 when it was
// committed; 0 when the counts gave an alarm, which is queued in its place.
int16_t queue_tap_block(int16_t flag, int16_t code, int16_t x_kind, int16_t z_kind) {
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  clear_motion_block(write_slot());
  if (flag == 1 && has('X'))
    set_block_axis_word(AXIS_X, x_kind,
                        set_axis_target(tenths_to_axis_units(scale_for_diameter(word('X'), AXIS_X, 1)), AXIS_X, mode));
  if (has('Z')) set_block_axis_word(AXIS_Z, z_kind, set_axis_target(tenths_to_axis_units(word('Z')), AXIS_Z, mode));
  motion_block_rec& r = write_block();
  r.code = code;
  r.marks = int16_t(r.marks | MARK_FEED_PER_REV);
  const int16_t alarm = flag == 1 ? tap_feed_ratio() : tap_feed_per_rev();
  if (alarm != 0) {
    queue_special_block(alarm);
    return 0;
  }
  const int16_t kept = sequence_block_marks;
  sequence_block_marks = int16_t(sequence_block_marks | TAP_MODE_BITS);
  commit_motion_block();
  sequence_block_marks = kept;
  return 1;
}

// The machine-coordinate rapid back to the X and Z of before the tap, with
// the other axes where they are; EXT on it with setting 57.
void return_from_tap(int32_t x, int32_t z) {
  queue_machine_move(x, axis_targets[AXIS_Y], z, axis_targets[AXIS_A], axis_targets[AXIS_B], axis_targets[AXIS_C], 0,
                     0, 0, 0, 0, MACHINE_MOVE_XYZABC);
  if (get_setting(SETTING_EXACT_STOP_CANNED_XY) != 0) {
    motion_block_rec& last = motion_queue[previous_queue_slot(write_slot())];
    last.flags = int16_t(last.flags | BLOCK_EXACT_STOP);
  }
}

}  // namespace

// The G195/G196 tap runs one pitch (F) a turn along X or Z, like the tap of
// the tapping cycles, so tap_feed_per_rev's rule holds over the axis the tap
// block moves: Z when the block has a Z word, else X (its travel on the
// radius). Only that axis's travel counts: the other axis's previous target
// is left from an older move, so the travel between its two targets is not
// this block's. 93 when the tapping axis does not move.
int16_t tap_feed_ratio() {
  motion_block_rec& r = write_block();
  const int16_t axis = r.kind[AXIS_Z] != 0 ? AXIS_Z : AXIS_X;
  const int32_t d = r.kind[axis] != 0 ? axis_targets[axis] - axis_targets_previous[axis] : 0;
  if (d == 0) return ALARM_NO_TAP_TRAVEL;
  r.length_2 = tap_feed_per_min(d);
  return 0;
}

int16_t queue_rigid_tap_move(int16_t flag) {
  const int32_t start_x = axis_targets[AXIS_X], start_z = axis_targets[AXIS_Z];
  // The secondary spindle taps: select it, give it the speed, stop both spindles' own run.
  queue_spindle_select_block(0);
  clear_motion_block(write_slot());
  motion_block_rec& s = write_block();
  s.letter = 'S';
  s.code = CODE_SUB_SPINDLE_SPEED;
  const int32_t limit = par<LPAR_MAX_SUBSPINDLE_RPM>();
  const int32_t speed = block_speed();
  s.value = speed > limit ? limit : speed;
  commit_motion_block();
  stop_sub_spindle();
  interpret_address_word('M', M_SPINDLE_STOP);
  // The refusals end the builder; they are decided before a target moves.
  if (const int16_t refusal = tap_refusal(flag); refusal != 0) {
    queue_special_block(refusal);
    return 0;
  }
  const bool forward = tap_forward();
  const int16_t x_kind = forward ? KIND_TAP_FORWARD : KIND_TAP_REVERSE;
  const int16_t z_kind = flag == 1 || forward ? KIND_TAP_FORWARD : KIND_TAP_REVERSE;
  const int16_t queued =
      queue_tap_block(flag, forward ? CODE_RIGID_TAP_FORWARD : CODE_RIGID_TAP_REVERSE, x_kind, z_kind);
  queue_spindle_select_block(1);
  return_from_tap(start_x, start_z);
  return queued;
}

int16_t queue_live_tool_tap_move(int16_t flag) {
  const int32_t start_x = axis_targets[AXIS_X], start_z = axis_targets[AXIS_Z];
  // After a turret index the live tool first turns slowly, as at M133/M134.
  if (live_tool_change_pending) {
    queue_live_tool_speed_block(par<LPAR_LIVE_TOOL_CHNG_VEL>());
    queue_dwell_block(par<LPAR_LIVE_TOOL_CHNG_DLAY>());
    live_tool_change_pending = 0;
  }
  if (has('S')) interpret_address_word('S', word('S'));
  else queue_spindle_speed_block(block_speed(), 1);
  interpret_address_word('M', M_SPINDLE_STOP);
  if (const int16_t refusal = tap_refusal(flag); refusal != 0) {
    queue_special_block(refusal);
    return 0;
  }
  const bool forward = tap_forward();
  const int16_t kind = forward ? KIND_TAP_FORWARD : KIND_TAP_REVERSE;
  const int16_t queued = queue_tap_block(flag, forward ? CODE_LIVE_TAP_FORWARD : CODE_LIVE_TAP_REVERSE, kind, kind);
  return_from_tap(start_x, start_z);
  return queued;
}
