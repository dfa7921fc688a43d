// Lathe move builders (CNC thread): units, targets, G112, the feed and rapid
// moves, the feed fields of a block and the spindle-select block. The arcs
// are in lathe_arcs.cpp, the machine-coordinate moves in machine_moves.cpp.
#include "lathe/interpreter/move_builders.h"
#include "interpreter/move_feed.h"

#include <cmath>
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/command_blocks.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/turret.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/lathe_parser.h"

int32_t polar_point[2];
int32_t per_rev_feed_cache;
int16_t block_words_in_tenths;

// The spindle speed a feed per revolution is computed with: the block's S,
// else the last main-spindle speed the program queued (the read-ahead builds
// moves before an earlier S block has run), else the speed in force.
int32_t block_speed() {
  if (block_word_counts[letter_slot('S')] > 0) return block_word_values[letter_slot('S')];
  return main_spindle_queued_speed > 0 ? main_spindle_queued_speed : int32_t(commanded_spindle_speed);
}

namespace {

constexpr double radians_per_unit = 1.7453292519943296e-05;  // 0.001 degree
constexpr int32_t quarter_turn = 90000, half_turn = 180000, full_turn = 360000;
constexpr int16_t CODE_FEED = 1;
constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;
constexpr int32_t feed_word_limit = 21474800;  // the largest feed limit a scaled F word keeps
constexpr double fixed_8_24 = 16777216.0;      // 2^24
constexpr int16_t KIND_RAPID = 2, KIND_FEED = 3, KIND_POLAR = 17;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t distance_mode() { return modal_codes[GROUP_DISTANCE]; }
bool polar_mode() { return modal_codes[GROUP_POLAR_INTERPOLATION] == G_POLAR_INTERPOLATION; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int32_t feed_scale_of_word() { return feed_word_scale > 0 ? feed_word_scale : 1; }
int32_t x_diameter(int32_t v) { return scale_for_diameter(v, AXIS_X, 0); }


// The axis-unit target of a tenths word on axis (X halved by the diameter rule first).
int32_t tenths_target_value(int32_t tenths, int16_t axis) {
  if (axis == AXIS_X) tenths = scale_for_diameter(tenths, AXIS_X, 1);
  return tenths_to_axis_units(tenths);
}

// The maximum feed (parameter 59) in counts per minute on X.
int32_t feed_limit_counts() {
  const int64_t units = int64_t(par<PAR_MAX_FEED>()) * (metric() ? 25400 : 10000);
  return units_to_counts(int32_t(units > INT32_MAX ? INT32_MAX : units), AXIS_X);
}

// Step 8 of the feed move: counts per minute from F, the count length and the unit length.
int32_t feed_counts(int32_t f, int32_t count_length, int32_t unit_length) {
  if (unit_length == 0) return units_to_counts(f, AXIS_X);
  const int32_t scale = feed_scale_of_word();
  const int32_t limit = feed_limit_counts();
  const int64_t feed = int64_t(f) * count_length / unit_length;
  if (scale < 2) return int32_t(feed < limit ? feed : limit);
  const int64_t plain = int64_t(f / scale) * count_length / unit_length;
  if (plain <= limit) return int32_t(feed > INT32_MAX ? INT32_MAX : feed);
  const int64_t capped = int64_t(scale) * (limit >= feed_word_limit ? feed_word_limit : limit);
  return int32_t(capped > INT32_MAX ? INT32_MAX : capped);
}

// Step 4: the spindle-mode block a move under constant surface speed needs first.
void queue_css_before_move() {
  if (spindle_mode_resync_pending) {
    queue_main_spindle_mode_block(-1);
    spindle_mode_resync_pending = 0;
  } else if (modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96 && css_move_marker == 0) {
    queue_spindle_css_block();
  }
}

// Step 2: the taper by angle. 0, or the alarm to queue. Adds the incremental
// Z (or X) travel to *mask, *z (or *x) and *incremental, and drops A.
int16_t apply_taper_angle(int32_t* mask, int32_t* x, int32_t* z, int32_t a, int32_t* incremental) {
  const int32_t axis_words = *mask & (WORD_X | WORD_Z | WORD_U | WORD_W);
  int16_t n = 0;
  for (int32_t bit : {WORD_X, WORD_Z, WORD_U, WORD_W})
    if (axis_words & bit) ++n;
  if (n == 0) return -1;  // nothing to build
  if (n > 1) return ALARM_CONFLICTING_AXES;
  *mask &= ~WORD_A;
  const double t = std::tan(double(a) * radians_per_unit);
  if (axis_words & (WORD_X | WORD_U)) {
    if (a % quarter_turn == 0) return 0;
    // dx on the diameter: U, or X minus the X program position taken on the diameter.
    const int32_t dx = (axis_words & WORD_U) || distance_mode() == 91
                           ? ((axis_words & WORD_U) ? word('U') : *x)
                           : *x - x_diameter(get_program_position(AXIS_X)) * 10;
    const int32_t dz = scale_for_diameter(int32_t(std::lround(dx / t)), AXIS_X, 1);
    *mask |= WORD_Z;
    *z = dz;
    *incremental |= WORD_Z;
    return 0;
  }
  if (a % half_turn == 0) return 0;
  // tan A has no finite value at an odd multiple of 90 degrees.
  if (a % quarter_turn == 0) return ALARM_INVALID_A_CODE;
  const int32_t dz = (axis_words & WORD_W)    ? word('W')
                     : distance_mode() == 91 ? *z
                                             : *z - get_program_position(AXIS_Z) * 10;
  const int32_t dx = x_diameter(int32_t(std::lround(t * dz)));
  *mask |= WORD_X;
  *x = dx;
  *incremental |= WORD_X;
  return 0;
}

// The per-axis distances of a move: units and counts of each moved axis.
struct move_lengths {
  int32_t units[9];
  int32_t counts[9];
  int16_t n;
  int32_t largest_count;
};

void note_travel(move_lengths& m, int16_t axis) {
  const int32_t travel = axis_targets[axis] - axis_targets_previous[axis];
  int32_t units = std::abs(travel);
  if (axis > AXIS_Z && (axis_switches(axis) & LSW_ROTARY_AXIS))
    units = std::abs(lathe_rotary_move_length(travel, axis));
  const int32_t counts = std::abs(units_to_counts(axis_targets[axis], axis) -
                                  units_to_counts(axis_targets_previous[axis], axis));
  m.units[m.n] = units;
  m.counts[m.n] = counts;
  ++m.n;
  if (counts > m.largest_count) m.largest_count = counts;
}

// Steps 7 to 9 of the feed move: lengths, feed, feed check and commit. 0 or the alarm queued.
int16_t finish_feed_move(const move_lengths& m, int16_t mode) {
  motion_block_rec& r = motion_write_block();
  const int32_t unit_length = compute_move_length_hw(m.units, m.n);
  int32_t count_length = compute_move_length_hw(m.counts, m.n);
  if (count_length < m.largest_count) count_length = m.largest_count;
  r.length_2 = unit_length;
  r.radius = count_length;
  r.value = count_length;
  const int32_t f = word('F');
  const int32_t feed = feed_counts(f, count_length, unit_length);
  int16_t code = check_feed_rate(CODE_FEED, f, block_speed());
  if (code < 0) {
    queue_special_block(int16_t(-code));
    return int16_t(-code);
  }
  r.code = code;
  if (int16_t alarm = set_block_feed(r, feed, mode, 0)) return alarm;
  css_move_marker = 1;
  commit_motion_block();
  return 0;
}

// Step 5 of the feed move and the polar rapid: X and Y words (Cartesian,
// tenths) move the polar point; X radius and C follow. 0 or 623.
int16_t build_polar_targets(int32_t mask, int32_t x, int32_t y, int32_t incremental, move_lengths* m) {
  const int32_t r0 = axis_targets[AXIS_X] + axis_offsets[AXIS_X];
  const int32_t c0 = axis_targets[AXIS_C] + axis_offsets[AXIS_C];
  polar_to_cartesian(r0, c0, &polar_point[0], &polar_point[1]);
  const int32_t sx = polar_point[0], sy = polar_point[1];
  const bool relative = distance_mode() == 91;
  if (mask & WORD_X) {
    const int32_t v = tenths_to_axis_units(x);
    polar_point[0] = (relative || (incremental & WORD_X)) ? polar_point[0] + v : v;
  }
  if (mask & WORD_Y) {
    const int32_t v = tenths_to_axis_units(y);
    polar_point[1] = (relative || (incremental & WORD_Y)) ? polar_point[1] + v : v;
  }
  const int32_t radius = hypot_int(polar_point[0], polar_point[1]);
  int32_t end_angle = 0;
  polar_angle_of_point(polar_point[0], polar_point[1], &end_angle);
  // The short way round from the start angle.
  int32_t start_angle = c0 % full_turn;
  if (start_angle < 0) start_angle += full_turn;
  int32_t delta = end_angle - start_angle;
  if (delta > half_turn) delta -= full_turn;
  if (delta < -half_turn) delta += full_turn;
  if (radius == 0) delta = 0;  // the centre has no angle: C stays
  set_polar_target(radius, delta);
  const int32_t x_target = axis_targets[AXIS_X];
  set_block_axis_move(AXIS_X, KIND_POLAR, x_target, sx * 10, polar_point[0] * 10);
  set_block_axis_move(AXIS_C, KIND_POLAR, axis_targets[AXIS_C], sy * 10, polar_point[1] * 10);
  motion_block_rec& r = motion_write_block();
  r.block_axis_offsets[0] = units_to_counts(axis_offsets[AXIS_X], AXIS_X);
  r.block_axis_offsets[5] = axis_offsets[AXIS_C] % full_turn;
  if (m) {
    m->units[m->n] = std::abs(polar_point[0] - sx);
    m->counts[m->n++] = std::abs(units_to_counts(polar_point[0], AXIS_X) - units_to_counts(sx, AXIS_X));
    m->units[m->n] = std::abs(polar_point[1] - sy);
    m->counts[m->n++] = std::abs(units_to_counts(polar_point[1], AXIS_X) - units_to_counts(sy, AXIS_X));
    for (int16_t i = 0; i < m->n; ++i)
      if (m->counts[i] > m->largest_count) m->largest_count = m->counts[i];
  }
  return 0;
}

constexpr int32_t polar_refused_words = WORD_U | WORD_W | WORD_A | WORD_B | WORD_C | WORD_H;

}  // namespace

motion_block_rec& motion_write_block() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }

// --- units ---

int32_t tenths_to_axis_units(int32_t tenths) { return tenths >= 0 ? (tenths + 5) / 10 : -((-tenths + 5) / 10); }

int32_t lathe_rotary_move_length(int32_t angle, int16_t axis) {
  if (axis != AXIS_C) return 0;
  const double radius = double(get_setting(LSETTING_C_AXIS_DIAMETER)) / 2.0;
  return int32_t(std::lround(double(angle) * radians_per_unit * radius));
}

// --- targets and G112 ---

void set_polar_target(int32_t x, int32_t c_delta) {
  axis_targets_previous[AXIS_X] = axis_targets[AXIS_X];
  axis_targets_previous[AXIS_C] = axis_targets[AXIS_C];
  axis_targets[AXIS_X] = modal_codes[GROUP_NONMODAL] == 53 ? x : x - axis_offsets[AXIS_X];
  axis_targets[AXIS_C] += c_delta;
}

void polar_to_cartesian(int32_t r, int32_t angle, int32_t* x, int32_t* y) {
  const double theta = double(angle) * radians_per_unit;
  *x = int32_t(std::lround(double(r) * std::cos(theta)));
  *y = int32_t(std::lround(double(r) * std::sin(theta)));
}

void polar_angle_of_point(int32_t x, int32_t y, int32_t* angle) {
  uint32_t fraction = 0;
  compute_point_angle_hw(x, y, &fraction);
  // 2^31 is half a turn: 180000 units.
  int64_t a = std::llround(double(fraction) * (double(half_turn) / 2147483648.0));
  if (a >= full_turn) a -= full_turn;
  *angle = int32_t(a);
}

// --- the feed move ---

int16_t build_feed_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                        int32_t incremental, int16_t mode) {
  // 1. Something to move; a B word may be the hydraulic tailstock's.
  constexpr int32_t moving = WORD_X | WORD_Y | WORD_Z | WORD_A | WORD_B | WORD_C | WORD_U | WORD_W | WORD_H;
  if (!(mask & moving)) return 0;
  if ((mask & WORD_B) && (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK)) {
    queue_tailstock_feed(b);  // the tailstock moves alone
    mask &= ~WORD_B;
    if (!(mask & moving)) return 0;
  }
  // 2. Taper by angle.
  if (mask & WORD_A) {
    const int16_t r = apply_taper_angle(&mask, &x, &z, a, &incremental);
    if (r < 0) return 0;
    if (r > 0) {
      queue_special_block(r);
      return r;
    }
  }
  // 3. An axis and its incremental letter together.
  if (((mask & WORD_X) && (mask & WORD_U)) || ((mask & WORD_Z) && (mask & WORD_W)) ||
      ((mask & WORD_C) && (mask & WORD_H))) {
    queue_special_block(ALARM_CONFLICTING_AXES);
    return ALARM_CONFLICTING_AXES;
  }
  // 4. The spindle mode under constant surface speed.
  queue_css_before_move();
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  move_lengths m{};
  // 5. G112: the polar line.
  if (polar_mode()) {
    if (mask & polar_refused_words) {
      post_alarm(ALARM_INVALID_CODE_IN_G112);
      return ALARM_INVALID_CODE_IN_G112;
    }
    build_polar_targets(mask, x, y, incremental, &m);
    if (mask & WORD_Z) {
      const int16_t zmode = (incremental & WORD_Z) ? int16_t(91) : distance_mode();
      set_block_axis_word(AXIS_Z, KIND_FEED, set_axis_target(tenths_to_axis_units(z), AXIS_Z, zmode));
      note_travel(m, AXIS_Z);
    }
    return finish_feed_move(m, mode);
  }
  // 6. Per axis with its word: U, W, H, X, Y, Z, A, B, C.
  const int16_t g = distance_mode();
  auto mode_of = [&](int32_t bit) { return (incremental & bit) ? int16_t(91) : g; };
  if (mask & WORD_U) {
    set_block_axis_word(AXIS_X, KIND_FEED, set_axis_target(tenths_target_value(word('U'), AXIS_X), AXIS_X, 91));
    note_travel(m, AXIS_X);
  }
  if (mask & WORD_W) {
    set_block_axis_word(AXIS_Z, KIND_FEED, set_axis_target(tenths_to_axis_units(word('W')), AXIS_Z, 91));
    note_travel(m, AXIS_Z);
  }
  if (mask & WORD_H) {
    set_block_axis_word(AXIS_C, KIND_FEED, set_axis_target(word('H'), AXIS_C, 91));
    note_travel(m, AXIS_C);
  }
  const int32_t tenths_values[3] = {x, y, z};
  const int32_t tenths_bits[3] = {WORD_X, WORD_Y, WORD_Z};
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    if (!(mask & tenths_bits[axis])) continue;
    const int32_t v = tenths_target_value(tenths_values[axis], axis);
    set_block_axis_word(axis, KIND_FEED, set_axis_target(v, axis, mode_of(tenths_bits[axis])));
    note_travel(m, axis);
  }
  const int32_t unit_values[3] = {a, b, c};
  const int32_t unit_bits[3] = {WORD_A, WORD_B, WORD_C};
  for (int16_t i = 0; i < 3; ++i) {
    if (!(mask & unit_bits[i])) continue;
    const int16_t axis = int16_t(AXIS_A + i);
    set_block_axis_word(axis, KIND_FEED, set_axis_target(unit_values[i], axis, mode_of(unit_bits[i])));
    note_travel(m, axis);
  }
  if (mask & WORD_B) {
    motion_block_rec& r = motion_write_block();
    r.flags = int16_t(r.flags | BLOCK_EXACT_STOP | BLOCK_B_AXIS_FEED);
  }
  // 7-9.
  return finish_feed_move(m, mode);
}

// --- the rapid ---

void queue_polar_point_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t incremental) {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  build_polar_targets(mask, x, y, incremental, nullptr);
  motion_write_block().code = 0;
  if (mask & WORD_Z) {
    const int16_t zmode = (incremental & WORD_Z) ? int16_t(91) : distance_mode();
    set_block_axis_word(AXIS_Z, KIND_RAPID, set_axis_target(tenths_to_axis_units(z), AXIS_Z, zmode));
  }
  if (common_switch_2() & LCS2_RAPID_EXSTOP) motion_write_block().flags = int16_t(motion_write_block().flags | BLOCK_EXACT_STOP);
  css_move_marker = 0;
  commit_motion_block();
}

void queue_point_move(int32_t mask, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                      int32_t incremental) {
  // 1.
  constexpr int32_t moving =
      WORD_X | WORD_Y | WORD_Z | WORD_A | WORD_B | WORD_C | WORD_U | WORD_V | WORD_W | WORD_H;
  if (!(mask & moving)) return;
  // 2. G112.
  if (polar_mode()) {
    if ((mask & (WORD_X | WORD_Y | WORD_Z)) && !(mask & polar_refused_words)) {
      queue_polar_point_move(mask, x, y, z, incremental);
    } else {
      post_alarm(ALARM_INVALID_CODE_IN_G112);
    }
    return;
  }
  // 3.
  if (((mask & WORD_X) && (mask & WORD_U)) || ((mask & WORD_Z) && (mask & WORD_W)) ||
      ((mask & WORD_C) && (mask & WORD_H))) {
    queue_special_block(ALARM_CONFLICTING_AXES);
    return;
  }
  // 4. Each word as a rapid target.
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  const int16_t g = distance_mode();
  auto mode_of = [&](int32_t bit) { return (incremental & bit) ? int16_t(91) : g; };
  if (mask & WORD_U)
    set_block_axis_word(AXIS_X, KIND_RAPID, set_axis_target(tenths_target_value(word('U'), AXIS_X), AXIS_X, 91));
  if (mask & WORD_W)
    set_block_axis_word(AXIS_Z, KIND_RAPID, set_axis_target(tenths_to_axis_units(word('W')), AXIS_Z, 91));
  if (mask & WORD_H) set_block_axis_word(AXIS_C, KIND_RAPID, set_axis_target(word('H'), AXIS_C, 91));
  const int32_t tenths_values[3] = {x, y, z};
  const int32_t tenths_bits[3] = {WORD_X, WORD_Y, WORD_Z};
  for (int16_t axis = AXIS_X; axis <= AXIS_Z; ++axis) {
    if (!(mask & tenths_bits[axis])) continue;
    const int32_t v = tenths_target_value(tenths_values[axis], axis);
    set_block_axis_word(axis, KIND_RAPID, set_axis_target(v, axis, mode_of(tenths_bits[axis])));
  }
  const int32_t unit_values[3] = {a, b, c};
  const int32_t unit_bits[3] = {WORD_A, WORD_B, WORD_C};
  for (int16_t i = 0; i < 3; ++i) {
    if (!(mask & unit_bits[i])) continue;
    const int16_t axis = int16_t(AXIS_A + i);
    set_block_axis_word(axis, KIND_RAPID, set_axis_target(unit_values[i], axis, mode_of(unit_bits[i])));
  }
  // 5.
  motion_block_rec& r = motion_write_block();
  r.code = 0;
  if (common_switch_2() & LCS2_RAPID_EXSTOP) r.flags = int16_t(r.flags | BLOCK_EXACT_STOP);
  css_move_marker = 0;
  if ((mask & WORD_V) && get_setting(SETTING_AUX_AXIS_NUMBER) == 0)
    set_block_axis_word(AXIS_V, KIND_RAPID, set_axis_target(word('V'), AXIS_V, 90));
  commit_motion_block();
}

void queue_axis_xz_move(int32_t mask, int32_t x, int32_t z) {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (mask & WORD_X) {
    axis_targets_previous[AXIS_X] = axis_targets[AXIS_X];
    set_block_axis_word(AXIS_X, KIND_RAPID, x);
    axis_targets[AXIS_X] = x;
  }
  if (mask & WORD_Z) {
    axis_targets_previous[AXIS_Z] = axis_targets[AXIS_Z];
    set_block_axis_word(AXIS_Z, KIND_RAPID, z);
    axis_targets[AXIS_Z] = z;
  }
  if (common_switch_2() & LCS2_RAPID_EXSTOP) motion_write_block().flags = int16_t(motion_write_block().flags | BLOCK_EXACT_STOP);
  css_move_marker = 0;
  commit_motion_block();
}

// --- feed fields ---

namespace {

void refresh_per_rev_feed_cache(int16_t mode) {
  if (per_rev_feed_cache != 0) return;
  if (mode == FEED_PER_MINUTE) {
    per_rev_feed_cache = 60000;
    return;
  }
  const double p79 = double(par<PAR_SPINDLE_STEPS_PER_REV>());
  const double scale = double(axis_unit_scale[AXIS_X]);
  if (p79 <= 0 || scale <= 0) return;
  const double ratio = double(get_axis_parameter(KIND_RATIO, AXIS_X));
  per_rev_feed_cache =
      int32_t(std::lround(ratio * (double(word('F')) / (feed_scale_of_word() * scale)) / p79 * fixed_8_24));
}

int32_t feed_scale_for_units(int32_t scale) { return scale == 1 ? 60000 : scale == 10 ? 600000 : 6000000; }

// The block turns into the alarm block n in place.
int16_t turn_into_alarm(motion_block_rec& block, int16_t n) {
  (void)block;
  queue_special_block(n);
  return n;
}

}  // namespace

int16_t set_block_feed(motion_block_rec& block, int32_t feed, int16_t mode, int16_t keep) {
  // 1.
  refresh_per_rev_feed_cache(mode);
  // 2. Feed per minute.
  if (mode == FEED_PER_MINUTE) {
    block.feed = feed;
    block.feed_scale = feed_scale_for_units(feed_scale_of_word());
    block.marks = int16_t(block.marks & ~MARK_FEED_PER_REV);
  } else {
    // 3. Feed per revolution.
    const double p79 = double(par<PAR_SPINDLE_STEPS_PER_REV>());
    if (keep == 0) {
      const double x = p79 > 0 ? double(word('F')) / (double(feed_scale_of_word()) * p79) : 256.0;
      if (x >= 256.0) return turn_into_alarm(block, LALARM_EXCEEDED_MAX_FEED_PER_REV);
      block.feed = 0;
      block.feed_scale = int32_t(std::lround(x * fixed_8_24));
    } else if (block.feed_scale == 0) {
      block.feed = 0;
      block.feed_scale = per_rev_feed_cache;
    }
    // No ratio comes from a speed that is not above 0.
    const int32_t s = block_speed();
    const double scale = double(axis_unit_scale[AXIS_X]);
    if (s <= 0) return turn_into_alarm(block, ALARM_NO_SPINDLE_SPEED);
    block.spindle_feed_offset = 0;
    const double ratio = double(get_axis_parameter(KIND_RATIO, AXIS_X));
    block.spindle_feed_ratio =
        (scale > 0 && p79 > 0) ? int32_t(std::lround(ratio * (1e6 / (double(s) * scale)) / p79 * fixed_8_24)) : 0;
    block.marks = int16_t(block.marks | MARK_FEED_PER_REV);
  }
  // 4. The block the tool-nose compensation holds back keeps its ratio for the next.
  if (comp_held_slot >= 0 && &motion_queue[comp_held_slot] == &block && block.feed_scale != 0)
    per_rev_feed_cache = block.feed_scale;
  return 0;
}

void clear_per_rev_feed_cache() { per_rev_feed_cache = 0; }

// --- the spindle-select block ---

void queue_spindle_select_block(int32_t value) {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_block_rec& r = motion_write_block();
  r.letter = 'S';
  r.code = 102;
  r.value = value;
  commit_motion_block();
}

// --- the modal motion step ---

int16_t lathe_builders_take_block() {
  const int16_t g = modal_codes[GROUP_NONMODAL];
  if (g > 0 && g != 9 && g != 53) return 0;
  if (modal_codes[GROUP_CANNED_CYCLE] != 80) return 0;
  const int16_t motion = modal_codes[GROUP_MOTION];
  return (motion >= 0 && motion <= 3) || motion == 32 || motion == 90 || motion == 92 || motion == 94 ? 1 : 0;
}

namespace {
void build_lathe_block_move();  // the move of the block's words (below)
}  // namespace

void queue_lathe_block_move() {
  build_lathe_block_move();
  // The block's words go back to the axis unit, as every other block leaves
  // them: the address-word variables and the handlers of later blocks read
  // the last value of a letter the block does not give.
  for (int16_t i = 0; i < letter_slot_count; ++i)
    if (is_tenths_letter(i) && block_word_counts[i] > 0) block_word_values[i] /= 10;
  block_words_in_tenths = 0;
}

namespace {

void build_lathe_block_move() {
  const int32_t mask = block_axis_mask;
  const int16_t motion = modal_codes[GROUP_MOTION];
  const int16_t feed_mode = modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION
                                                                                   : FEED_PER_MINUTE;
  const int32_t x = word('X'), y = word('Y'), z = word('Z');
  const int32_t a = word('A'), b = word('B'), c = word('C');
  switch (motion) {
    case 0: queue_point_move(mask, x, y, z, a, b, c, 0); break;
    case 1: build_feed_move(mask, x, y, z, a, b, c, 0, feed_mode); break;
    case 2: case 3: {
      // A block without arc words (an S or M block under modal G02) builds no arc.
      bool words = false;
      for (char l : {'X', 'Y', 'Z', 'U', 'W', 'A', 'B', 'C', 'H', 'I', 'J', 'K', 'R'}) words = words || has(l);
      if (words) build_arc_move(motion);
      break;
    }
    default: break;
  }
}

}  // namespace

void reset_lathe_move_words() {
  polar_point[0] = 0;
  polar_point[1] = 0;
  per_rev_feed_cache = 0;
  block_words_in_tenths = 0;
}

// The common builders store a block's maximum feed through this; the lathe's
// record has no maximum-feed words, so there is nothing to store.
void store_block_max_feed(motion_block_rec&) {}
