// The canned cycles' parameters and moves (CNC thread): the words a cycle
// block leaves for the following holes, the test whether a block drills, the
// Z moves and tool-axis moves of a hole, the retracts and the bore shift.
#include "interpreter/canned_cycles.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

int32_t dwell_p;
int16_t cycle_z_distance_mode = 90;
canned_cycle_params_rec canned_cycle_params;

namespace {

constexpr int32_t principal_moves = MOVE_X | MOVE_Y | MOVE_Z;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int16_t cycle_code() { return modal_codes[GROUP_CANNED_CYCLE]; }
bool cycle_commanded() { return block_group_counts[GROUP_CANNED_CYCLE] > 0 && cycle_code() != 80; }
bool positioning_words() { return has('X') || has('Y') || has('A') || has('B'); }
bool pattern_block() {
  const int16_t g = modal_codes[GROUP_NONMODAL];
  return g == 70 || g == 71 || g == 72;
}
bool g51_block() { return block_group_counts[GROUP_SCALING] > 0 && modal_codes[GROUP_SCALING] == 51; }
int32_t z_offset() { return axis_offsets[AXIS_Z]; }

// The P word names a subprogram, a macro argument or a G10 value in these blocks, not the dwell.
bool p_is_dwell() {
  if (has('M')) {
    const int32_t m = word('M');
    if (m == 97 || m == 98 || m == 99) return false;
  }
  const int16_t g = modal_codes[GROUP_NONMODAL];
  return g != 65 && g != 10;
}

// The block is read again for a repeat of its L count. The read-ahead has
// already counted this pass: the first pass leaves L - 1 repeats to come.
bool repeated_pass() { return repeat_counts[call_stack_depth] < block_repeat_count - 1; }

// The last committed record.
motion_block_rec& last_record() {
  return motion_queue[previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed))];
}

}  // namespace

void cancel_canned_cycle() {
  modal_codes[GROUP_CANNED_CYCLE] = 80;
  modal_codes_kept[GROUP_CANNED_CYCLE] = 80;
  dwell_p = 0;
}

int16_t is_canned_cycle_due() {
  if (cycle_code() == 80) return 0;
  const bool words = positioning_words();
  if (block_group_counts[GROUP_CANNED_CYCLE] > 0 && !words && get_setting(SETTING_CAN_CYCLE_ACT_WITHOUT_XY) != 0)
    return -1;
  return words || pattern_block() ? int16_t(-1) : int16_t(0);
}

int16_t is_tilted_cycle() {
  const int16_t g = cycle_code();
  return g >= 151 && g <= 169 ? int16_t(-1) : int16_t(0);
}

void load_cycle_parameters() {
  canned_cycle_params_rec& c = canned_cycle_params;
  apply_work_offset_selection();
  // A block repeated by L keeps the initial plane of its first pass, so that
  // each repeat drills like the first (in G91 the R plane is relative to it).
  if (cycle_commanded() && !repeated_pass()) {
    c.initial_plane = c.r_plane = axis_targets[AXIS_Z] + z_offset();
    c.tilt_depth = c.peck_q = c.peck_minimum = c.peck_reduction = c.peck_first = 0;
  }
  if (has('X')) c.cycle_x = c.work_x = word('X');
  if (has('Y')) c.cycle_y = c.work_y = word('Y');
  if (has('Z')) c.cycle_z = c.work_z = word('Z');
  if (has('P') && p_is_dwell()) dwell_p = word('P');
  if (has('R')) c.r_plane = modal_codes[GROUP_DISTANCE] == 91 ? c.initial_plane + word('R') : word('R');
  if (has('Q')) {
    c.peck_mode = -1;
    c.peck_q = word('Q');
    // The full-retract interval of Q pecks is the K of the same block.
    if (has('K')) c.peck_minimum = word('K');
  } else if (!pattern_block() && !g51_block()) {
    if (has('I')) c.peck_first = word('I'), c.peck_mode = 0;
    if (has('J')) c.peck_reduction = word('J'), c.peck_mode = 0;
    if (has('K')) c.peck_minimum = word('K'), c.peck_mode = 0;
  }
  if (is_tilted_cycle() && has('E')) c.tilt_depth = word('E');
}

int16_t load_peck_parameters() {
  const canned_cycle_params_rec& c = canned_cycle_params;
  if (c.peck_mode == -1) return c.peck_q > 0 ? int16_t(0) : ALARM_INVALID_Q_IN_CANNED_CYCLE;
  if ((pattern_block() || g51_block()) && cycle_commanded())
    return c.peck_q > 0 ? int16_t(0) : ALARM_INVALID_IJKQ_IN_CANNED_CYCLE;
  if (c.peck_first > 0 && c.peck_reduction > 0 && c.peck_minimum > 0) return 0;
  return ALARM_INVALID_IJKQ_IN_CANNED_CYCLE;
}

void move_along_tool_axis(int32_t distance, int16_t mode, int16_t sign) {
  if (!is_tilted_cycle()) {
    queue_drill_z_move(distance, mode, 91, sign);
    return;
  }
  double v[3];
  compute_tilt_vector(axis_targets[AXIS_A], axis_targets[AXIS_B], v);
  if (sign < 0) v[0] = -v[0], v[1] = -v[1], v[2] = -v[2];
  const auto part = [&](int i) { return int32_t(std::lround(distance * v[i])); };
  queue_cycle_move(principal_moves, part(0), part(1), part(2), 0, 0, 91, mode == 2 ? int16_t(2) : int16_t(1));
}

void queue_cycle_move(int32_t axis_mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int16_t mode,
                      int16_t feed_kind) {
  flush_pending_sync_block();
  if (mode == 90) compute_tool_vector_offsets();
  else tool_vector_offsets[0] = tool_vector_offsets[1] = tool_vector_offsets[2] = 0;
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  const int32_t tx = compute_axis_target(x + tool_vector_offsets[0], AXIS_X, mode);
  const int32_t ty = compute_axis_target(y + tool_vector_offsets[1], AXIS_Y, mode);
  const int32_t tz = compute_axis_target(z + tool_vector_offsets[2], AXIS_Z, mode);
  const int32_t ta = compute_axis_target(a, AXIS_A, mode);
  const int32_t tb = compute_axis_target(b, AXIS_B, mode);
  // A rapid of a tilted cycle is a feed move at the machine's maximum feed.
  const int32_t feed = feed_kind == 2 ? held_word(int64_t(metric() ? 25400 : 10000) * par<PAR_MAX_FEED>()) : word('F');
  if (build_feed_move(axis_mask, tx, ty, tz, ta, tb, feed, CODE_LINE, 0) >= 0) commit_motion_block();
}

void feed_to_depth() {
  const canned_cycle_params_rec& c = canned_cycle_params;
  if (!is_tilted_cycle()) {
    queue_drill_z_move(c.cycle_z, 3, cycle_z_distance_mode, 1);
    return;
  }
  if (c.tilt_depth <= 0) {
    post_alarm(ALARM_INVALID_OR_MISSING_E_CODE);
    return;
  }
  move_along_tool_axis(c.tilt_depth, 3, 1);
}

void retract_after_hole() {
  if (modal_codes[GROUP_RETURN_PLANE] == 98) retract_to_initial_plane(2);
  else retract_to_r_plane(2);
  if (get_setting(SETTING_EXACT_STOP_CANNED_XY) != 0) last_record().flags |= BLOCK_EXACT_STOP;
}

namespace {

// Back to a plane: tilted cycles to the hole's start point, straight cycles Z alone.
void retract_to_plane(int32_t plane, int16_t mode) {
  const canned_cycle_params_rec& c = canned_cycle_params;
  if (is_tilted_cycle()) {
    queue_cycle_move(principal_moves, c.cycle_x, c.cycle_y, c.cycle_z, 0, 0, 90, mode == 2 ? int16_t(2) : int16_t(1));
  } else if (mode == 3) {
    queue_drill_z_move(plane, 3, 90, 1);
  } else {
    queue_machine_move(0, 0, plane - z_offset(), 0, 0, 0, 0, 0, 0, 0, -1, MOVE_Z);
  }
}

}  // namespace

void retract_to_r_plane(int16_t mode) { retract_to_plane(canned_cycle_params.r_plane, mode); }
void retract_to_initial_plane(int16_t mode) { retract_to_plane(canned_cycle_params.initial_plane, mode); }

void queue_bore_shift(int32_t x, int32_t y, int32_t extra_mask) {
  const canned_cycle_params_rec& c = canned_cycle_params;
  int32_t dx = 0, dy = 0;
  if (c.peck_mode == 0) {
    dx = c.peck_first;
    dy = c.peck_reduction;
  } else {
    switch (get_setting(SETTING_G76_G77_SHIFT_DIR)) {
      case 0: dx = c.peck_q; break;
      case 1: dx = -c.peck_q; break;
      case 2: dy = c.peck_q; break;
      case 3: dy = -c.peck_q; break;
      default: return;
    }
  }
  queue_machine_move(x + dx, y + dy, 0, 0, 0, 0, 0, 0, 0, 0, -1, MOVE_X | MOVE_Y | extra_mask);
}

void clear_canned_cycle_run_state() { canned_cycle_params = canned_cycle_params_rec{}; }

void reset_canned_cycle_words() {
  dwell_p = 0;
  cycle_z_distance_mode = 90;
  canned_cycle_params = canned_cycle_params_rec{};
}
