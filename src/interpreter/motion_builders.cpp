// The motion-block builders (CNC thread). Every builder saves an axis's
// present target before it replaces it, so that the lengths of the move are
// the distances from where the previous block left each axis. A builder that
// stops early leaves the write slot uncommitted.
#include "interpreter/motion_builders.h"

#include <algorithm>
#include <cmath>

#include "emulator/hw_hooks.h"
#include "executive/spindle.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/home_actions.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/move_feed.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"

int16_t last_move_was_feed;
int32_t tool_vector_offsets[3];

namespace {

constexpr int16_t CODE_SECOND_BOARD_FEED = 85;
constexpr int16_t CODE_HIGH_SPEED_RAPID = 218;  // a rapid carried out as a high-speed feed move
constexpr int32_t HIGH_SPEED_RAPID_FEED = 30000000;
constexpr int32_t SW2_KEEP_AT_ZERO_RETURN = 0x40;  // second switch word: the axis stays where it is at G28
constexpr int32_t principal_axes = MOVE_X | MOVE_Y | MOVE_Z | MOVE_A | MOVE_B;
constexpr int32_t all_machine_axes = 0x3F80003;   // X Y Z A B U V W T
constexpr int16_t PAR_SHORT_MOVE = 134;             // moves up to this count length take every axis along
constexpr int16_t KIND_INDEXER_INCREMENT = 39;
constexpr int16_t KIND_TOOL_COLUMNS = 200;          // tools per column of the tool offset table

// Build order of build_feed_move and the bits and words of each axis.
constexpr int16_t feed_order[5] = {AXIS_A, AXIS_B, AXIS_X, AXIS_Y, AXIS_Z};
constexpr int32_t axis_bit[10] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B, 0, MOVE_U, MOVE_V, MOVE_W, MOVE_T};
constexpr char axis_letter[10] = {'X', 'Y', 'Z', 'A', 'B', 'C', 'U', 'V', 'W', 'T'};

bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
motion_block_rec& write_slot() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }
void clear_write_slot() { clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed)); }
int32_t absolute(int32_t v) { return v < 0 ? -v : v; }
bool indexer(int16_t axis) { return get_axis_parameter(KIND_INDEXER_INCREMENT, axis) > 1; }
int32_t second_switches(int16_t axis) { return get_axis_parameter(KIND_SPARE_2, axis); }

// Tool offset column c (0 length geometry, 1 length wear, 2 radius geometry, 3 radius wear) of tool t (1..200).
int32_t tool_offset(int16_t column, int32_t tool) {
  return bbu_array<int32_t>(bbu::tool_offsets)[column * KIND_TOOL_COLUMNS + tool - 1];
}

// One axis of a feed move: kind 3, the target saved and replaced, its length and count entries.
void take_feed_axis(motion_block_rec& r, int16_t axis, int32_t target, int32_t* lengths, int32_t* counts, int n) {
  r.kind[axis] = 3;
  axis_targets_previous[axis] = axis_targets[axis];
  axis_targets[axis] = target;
  r.target[axis] = target;
  const int32_t d = absolute(target - axis_targets_previous[axis]);
  const bool rotary = axis == AXIS_A || axis == AXIS_B;
  lengths[n] = (rotary ? rotary_move_length(MAP_INTERPRETER, d, axis) : d) * 16;
  counts[n] = rotary ? units_to_counts(d, axis) : map_units_to_counts(MAP_INTERPRETER, d, axis);
  axis_move_counts[axis] = counts[n];
}

// A feed move's failed feed: queued as its alarm block.
int16_t feed_failed(int16_t code) {
  queue_special_block(int16_t(-code));
  return code;
}

}  // namespace

// --- builders ---

int16_t build_feed_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t feed,
                        int16_t code, int16_t hold) {
  if (!(mask & principal_axes)) return -1;
  if (hold >= 1) force_machine_coordinates = -1;
  motion_block_rec& r = write_slot();
  const int32_t values[5] = {x, y, z, a, b};
  int32_t lengths[5], counts[5];
  int n = 0;
  for (int16_t axis : feed_order) {
    if (!(mask & axis_bit[axis])) continue;
    take_feed_axis(r, axis, values[axis], lengths, counts, n);
    ++n;
  }
  r.length_2 = compute_move_length_hw(lengths, int16_t(n));
  r.radius = compute_move_length_hw(counts, int16_t(n));
  r.value = r.radius;
  // Short moves take every selectable principal axis along (A and B only when moved).
  if (r.value <= par<PAR_SHORT_MOVE>() &&
      !(common_switch_4() & (CS4_HIGH_SPEED_MACHINING | CS4_HIGH_SPEED_RAPIDS))) {
    for (int16_t axis = AXIS_X; axis <= AXIS_B; ++axis) {
      if (axis >= AXIS_A && !(mask & axis_bit[axis])) continue;
      if (!axis_selectable(axis)) continue;
      r.kind[axis] = 3;
      r.target[axis] = axis_targets[axis];
    }
  }
  const int16_t result = set_move_feed(&r, code, AXIS_X, feed);
  if (hold >= 1) force_machine_coordinates = 0;
  if (result < 0) return feed_failed(result);
  r.code = result;
  if (hold >= 2) r.marks = int16_t(r.marks | MARK_MACHINE_MOVE);
  return result;
}

int16_t build_aux_feed_move(int32_t mask, int32_t u, int32_t v, int32_t w, int32_t feed) {
  constexpr int16_t aux_axes[3] = {AXIS_U, AXIS_V, AXIS_W};
  if (!(mask & (MOVE_U | MOVE_V | MOVE_W))) return -1;
  motion_block_rec& r = write_slot();
  const int32_t values[3] = {u, v, w};
  int32_t lengths[3], counts[3];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    if (!(mask & axis_bit[aux_axes[i]])) continue;
    take_feed_axis(r, aux_axes[i], values[i], lengths, counts, n);
    ++n;
  }
  r.length_2 = compute_move_length_hw(lengths, int16_t(n));
  r.radius = compute_move_length_hw(counts, int16_t(n));
  r.value = r.radius;
  if (r.value <= par<PAR_SHORT_MOVE>() && !(common_switch_4() & CS4_HIGH_SPEED_MACHINING)) {
    for (int16_t axis : aux_axes) {
      if (!axis_selectable(axis)) continue;
      r.kind[axis] = 3;
      r.target[axis] = axis_targets[axis];
    }
  }
  const int16_t result = set_move_feed(&r, CODE_SECOND_BOARD_FEED, AXIS_U, feed);
  if (result < 0) return feed_failed(result);
  r.code = result;
  return result;
}

void queue_feed_positioning(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b) {
  if (!(mask & principal_axes)) return;
  // An indexer cannot follow a feed move.
  if (((mask & MOVE_A) && indexer(AXIS_A) && !axis_disabled(AXIS_A)) ||
      ((mask & MOVE_B) && indexer(AXIS_B) && !axis_disabled(AXIS_B))) {
    queue_special_block(ALARM_ILLEGAL_G1_FOR_INDEXER);
    return;
  }
  if (check_axes_disabled() == -1) return;
  if (modal_codes[GROUP_FEED_MODE] != 93 && int64_t(word('F')) > maximum_feed_units()) {
    post_alarm(ALARM_EXCEEDED_MAX_FEEDRATE);
    return;
  }
  flush_pending_sync_block();
  compute_tool_vector_offsets();
  clear_write_slot();
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  const int32_t tb = compute_axis_target(b, AXIS_B, mode);
  const int32_t ta = compute_axis_target(a, AXIS_A, mode);
  const int32_t tz = compute_axis_target(z + tool_vector_offsets[2], AXIS_Z, mode);
  const int32_t ty = compute_axis_target(y + tool_vector_offsets[1], AXIS_Y, mode);
  const int32_t tx = compute_axis_target(x + tool_vector_offsets[0], AXIS_X, mode);
  if (build_feed_move(mask, tx, ty, tz, ta, tb, word('F'), CODE_LINE, 0) < 0) return;
  commit_motion_block();
}

void queue_aux_feed_positioning() {
  constexpr int16_t aux_axes[3] = {AXIS_U, AXIS_V, AXIS_W};
  if (!has('U') && !has('V') && !has('W')) return;
  for (int16_t axis : aux_axes)
    if (has(axis_letter[axis]) && (axis_switches(axis) & SW_DISABLED)) return;  // an auxiliary serial axis
  if (check_axes_disabled() == -1) return;
  flush_pending_sync_block();
  clear_write_slot();
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  int32_t t[3];
  int32_t mask = 0;
  for (int i = 2; i >= 0; --i) {
    const int16_t axis = aux_axes[i];
    t[i] = has(axis_letter[axis]) ? compute_axis_target(word(axis_letter[axis]), axis, mode) : axis_targets[axis];
    if (has(axis_letter[axis])) mask |= axis_bit[axis];
  }
  if (build_aux_feed_move(mask, t[0], t[1], t[2], word('F')) < 0) return;
  commit_motion_block();
}

int16_t queue_drill_z_move(int32_t z, int16_t kind, int16_t mode, int16_t negate) {
  int32_t f = word('F');
  int16_t code = CODE_LINE;
  // Sound form: a rapid taken as a feed move is marked as one (code 218), so
  // the rapid feed is not refused as above the programmable maximum.
  if ((common_switch_4() & CS4_HIGH_SPEED_RAPIDS) && kind == 2)
    kind = 3, f = HIGH_SPEED_RAPID_FEED, code = CODE_HIGH_SPEED_RAPID;
  if (kind == 3) flush_pending_sync_block();
  clear_write_slot();
  if (negate < 0) z = -z;
  const int32_t target = set_axis_target(z, AXIS_Z, mode);
  motion_block_rec& r = write_slot();
  r.kind[AXIS_Z] = kind;
  r.target[AXIS_Z] = target;
  if (kind == 3) {
    const int32_t length = absolute(target - axis_targets_previous[AXIS_Z]);
    r.radius = r.length_2 = length;
    r.value = map_units_to_counts(MAP_INTERPRETER, length, AXIS_Z);
    axis_move_counts[AXIS_Z] = r.value;
    r.length_2 = length * 16;
    code = set_move_feed(&r, code, AXIS_Z, f);
    if (code < 0) {
      feed_failed(code);
      return 0;
    }
    r.code = code;
    last_move_was_feed = 1;
  } else {
    last_move_was_feed = 0;
  }
  commit_motion_block();
  return 0;
}

void queue_unidirectional_move() {
  constexpr int16_t axes[5] = {AXIS_X, AXIS_Y, AXIS_Z, AXIS_A, AXIS_B};
  const int32_t o = get_setting(SETTING_G60_OFFSET);
  const int16_t mode = modal_codes[GROUP_DISTANCE];
  if (common_switch_4() & CS4_HIGH_SPEED_RAPIDS) {
    if ((has('A') && indexer(AXIS_A)) || (has('B') && indexer(AXIS_B))) {
      post_alarm(ALARM_NO_INDEXERS_WITH_LINEAR_RAPIDS);
      return;
    }
    flush_pending_sync_block();
    clear_write_slot();
    int32_t t[5], mask = 0;
    for (int16_t axis : axes) {
      t[axis] = has(axis_letter[axis]) ? compute_axis_target(word(axis_letter[axis]) + o, axis, mode) : axis_targets[axis];
      if (has(axis_letter[axis])) mask |= axis_bit[axis];
    }
    if (build_feed_move(mask, t[0], t[1], t[2], t[3], t[4], HIGH_SPEED_RAPID_FEED, CODE_HIGH_SPEED_RAPID, 0) >= 0)
      commit_motion_block();
  } else {
    clear_write_slot();
    bool any = false;
    for (int16_t axis : axes) {
      if (!has(axis_letter[axis])) continue;
      const int32_t target = set_axis_target(word(axis_letter[axis]), axis, mode) + o;
      axis_targets[axis] = target;
      set_block_axis_word(axis, 2, target);
      any = true;
    }
    write_slot().letter = 0;
    write_slot().code = 0;
    if (any) commit_motion_block();
  }
  // Back from the overshoot to the targets proper.
  for (int16_t axis : axes)
    if (has(axis_letter[axis])) axis_targets[axis] -= o;
  queue_machine_move(axis_targets[AXIS_X], axis_targets[AXIS_Y], axis_targets[AXIS_Z], axis_targets[AXIS_A],
                     axis_targets[AXIS_B], 0, 0, 0, 0, 0, 0, MOVE_X | MOVE_Y | MOVE_Z | MOVE_A | MOVE_B);
}

void queue_return_to_zero(int16_t flag, int16_t mode) {
  force_machine_coordinates = -1;
  const bool z_unavailable = axis_unavailable(AXIS_Z) != 0;
  // 1. Rotary axes past a full turn are wound back first.
  const int16_t rotaries[3] = {AXIS_A, AXIS_B, AXIS_T};
  for (int16_t axis : rotaries) {
    if (axis == AXIS_T && !board2()) continue;
    if (wrap_rotary_axis_position(axis)) clear_write_slot();
  }
  // 2. Targets: machine zero, except axes that stay where they are.
  int32_t t[10] = {};
  for (int16_t axis = AXIS_X; axis <= AXIS_T; ++axis) {
    if (axis == AXIS_C || (axis >= AXIS_U && !board2())) continue;
    if (second_switches(axis) & SW2_KEEP_AT_ZERO_RETURN) t[axis] = axis_targets[axis];
  }
  const bool z_stays = (second_switches(AXIS_Z) & SW2_KEEP_AT_ZERO_RETURN) != 0;
  const bool z_may_move = !(axis_switches(AXIS_Z) & SW_DISABLED) && (!z_unavailable || flag != 0) && !z_stays;
  const int32_t zc = (common_switch_4() & CS4_G28_TOOL_CHANGE_HEIGHT)
                         ? counts_to_units(par<PAR_Z_TOOL_CHANGE_OFFSET>(), AXIS_Z) : 0;
  int32_t jx = 0, jy = 0;
  if (mode == 2) get_return_origin_xy(&jx, &jy);
  int32_t axes_mask = board2() ? all_machine_axes : principal_axes;
  // A disabled axis has no reference to return to; left in, its DISABLED
  // alarm would stop every return to zero of a machine without that axis.
  constexpr struct { int16_t axis; int32_t bit; } movable[] = {
      {AXIS_X, MOVE_X}, {AXIS_Y, MOVE_Y}, {AXIS_Z, MOVE_Z}, {AXIS_A, MOVE_A}, {AXIS_B, MOVE_B},
      {AXIS_U, MOVE_U}, {AXIS_V, MOVE_V}, {AXIS_W, MOVE_W}, {AXIS_T, MOVE_T}};
  for (const auto& m : movable)
    if (axis_disabled(m.axis)) axes_mask &= ~m.bit;
  auto all_to = [&](const int32_t* v) {
    queue_machine_move(v[AXIS_X], v[AXIS_Y], v[AXIS_Z], v[AXIS_A], v[AXIS_B], 0, v[AXIS_U], v[AXIS_V], v[AXIS_W],
                       v[AXIS_T], -1, axes_mask);
  };
  auto z_alone_to = [&](int32_t z) {
    queue_machine_move(0, 0, z, 0, 0, 0, 0, 0, 0, 0, -1, MOVE_Z);
  };
  int32_t last[10];
  for (int16_t a = 0; a < 10; ++a) last[a] = t[a];
  if (axis_targets[AXIS_Z] < 0) {
    // Z below its reference: Z up alone, then all axes, then X Y to the jog offsets.
    if (z_may_move) {
      z_alone_to(zc);
      t[AXIS_Z] = zc;
    } else {
      t[AXIS_Z] = axis_targets[AXIS_Z];
    }
    all_to(t);
    for (int16_t a = 0; a < 10; ++a) last[a] = t[a];
    last[AXIS_X] = t[AXIS_X] + jx;
    last[AXIS_Y] = t[AXIS_Y] + jy;
    last[AXIS_Z] = z_may_move ? 0 : t[AXIS_Z];
    all_to(last);
  } else {
    // Z at or above it: all axes with Z held high, X Y to the jog offsets, then Z down to 0.
    t[AXIS_Z] = z_stays ? axis_targets[AXIS_Z] : std::max(zc, axis_targets[AXIS_Z]);
    all_to(t);
    for (int16_t a = 0; a < 10; ++a) last[a] = t[a];
    last[AXIS_X] = t[AXIS_X] + jx;
    last[AXIS_Y] = t[AXIS_Y] + jy;
    all_to(last);
    if (z_may_move) z_alone_to(0);
  }
  // 3. The auxiliary axes the machine has go home; with the second board
  // channels 1-3 only where U, V or W of the first board is DISABLED.
  for (int16_t i = 0; i <= 3; ++i) {
    if (!aux_channel_fitted(i)) continue;
    if (i > 0 && board2() && !(axis_switches(int16_t(AXIS_U + i - 1)) & SW_DISABLED)) continue;
    queue_axis_move_block(0, 90, i, 0);
  }
  force_machine_coordinates = 0;
}

void compute_tool_vector_offsets() {
  for (auto& o : tool_vector_offsets) o = 0;
  if (modal_codes[GROUP_DISTANCE] != 90) return;
  // G143: the tool length along the tool axis of the gimbal spindle.
  int32_t h = word('H');
  if (modal_codes[GROUP_LENGTH_COMP] == 143 && h != 0) {
    if (h >= 1000 && h <= 2999) h = tool_group_length_offset;
    if (h >= 1 && h <= 200) {
      const double length = double(get_setting(SETTING_G143_GLOBAL_OFFSET)) + tool_offset(0, h) + tool_offset(1, h);
      const int32_t a = has('A') ? word('A') : axis_targets[AXIS_A];
      const int32_t b = has('B') ? word('B') : axis_targets[AXIS_B];
      double direction[3];
      compute_tilt_vector(a, b, direction);
      for (int i = 0; i < 3; ++i) tool_vector_offsets[i] = int32_t(std::lround(direction[i] * -length));
    }
  }
  // G141: the tool radius along the block's I J K.
  int32_t d = word('D');
  if (modal_codes[GROUP_CUTTER_COMP] == 141 && d != 0) {
    if (d >= 1000 && d <= 2999) d = tool_group_diameter_offset;
    if (d >= 1 && d <= 200) {
      const int32_t radius = tool_offset(2, d) + tool_offset(3, d);
      int32_t s = get_setting(SETTING_DIMENSIONING) == 1 ? 1000 : 10000;
      if (get_setting(SETTING_TOOL_OFFSET_MEASURE)) s *= 2;
      if (has('I')) tool_vector_offsets[0] += mul_div(radius, word('I'), s);
      if (has('J')) tool_vector_offsets[1] += mul_div(radius, word('J'), s);
      if (has('K')) tool_vector_offsets[2] += mul_div(radius, word('K'), s);
    }
  }
}

void reset_motion_builder_words() {
  last_move_was_feed = 0;
  for (auto& o : tool_vector_offsets) o = 0;
}
