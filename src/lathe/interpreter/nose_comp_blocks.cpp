// The queue side of tool-nose compensation (CNC thread): the held block's
// written end, lines keeping their programmed feed, arcs refitted about their
// programmed centre, the inserted corner blocks and the exit move.
#include "lathe/interpreter/nose_comp_blocks.h"

#include <cmath>
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_comp_blocks.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"
#include "lathe/interpreter/lathe_parser.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/nose_comp.h"

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr int16_t CODE_RAPID = 0, CODE_LINE = 1, CODE_ARC = 2;
constexpr int16_t KIND_RAPID = 2, KIND_FEED = 3, KIND_ARC_FIRST = 4, KIND_ARC_SECOND = 5, KIND_POLAR = 17;
constexpr int32_t full_turn = 360000, half_turn = 180000;  // C in 0.001 degree
constexpr int32_t polar_centre_units = 100;  // nearer the centre than this a point keeps the angle before it
constexpr int32_t min_feed_units = 500;
constexpr int32_t refit_units = 10;    // an arc's end radius may differ by this many units ...
constexpr int32_t refit_percent = 30;  // ... or by this share of its start radius

int32_t rounded(double v) { return int32_t(std::lround(v)); }
int16_t first() { return nose_comp.first_axis; }
int16_t second() { return nose_comp.second_axis; }
// Under G112 the plane's points are Cartesian, the blocks move X and C, and
// every Cartesian distance is counted on X's scale.
int16_t block_second() { return nose_comp_polar() ? int16_t(AXIS_C) : second(); }
int16_t count_axis(int16_t a) { return nose_comp_polar() ? int16_t(AXIS_X) : a; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool exact_stop() { return modal_codes[GROUP_NONMODAL] == 9 || modal_codes[GROUP_EXACT_STOP] == 61; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int16_t feed_mode_of(const motion_block_rec& r) { return (r.marks & MARK_FEED_PER_REV) ? int16_t(99) : int16_t(98); }
int16_t modal_feed_mode() { return modal_codes[GROUP_FEED_MODE] == 99 ? int16_t(99) : int16_t(98); }

// The feed limits in counts per minute on axis 0.
double low_feed() { return units_to_counts(min_feed_units, AXIS_X); }
double high_feed() {
  const int64_t units = int64_t(par<PAR_MAX_FEED>()) * (metric() ? 25400 : 10000);
  if (units > INT32_MAX) return 2147480000.0;
  return units_to_counts(int32_t(units), AXIS_X);
}

// The counts between two targets of an axis.
int32_t travel_counts(int16_t axis, int32_t from, int32_t to) {
  return std::abs(units_to_counts(to, axis) - units_to_counts(from, axis));
}

// Count length and distance of a straight move in the plane from..to.
void plane_lengths(int32_t f1, int32_t f2, int32_t t1, int32_t t2, int32_t* counts, int32_t* distance) {
  const double c1 = travel_counts(count_axis(first()), f1, t1), c2 = travel_counts(count_axis(second()), f2, t2);
  *counts = rounded(std::sqrt(c1 * c1 + c2 * c2));
  *distance = rounded(std::hypot(double(t1) - f1, double(t2) - f2));
}

// The Cartesian counts of a point coordinate (axis units) on X's scale.
int32_t cartesian_counts(int32_t v) { return tenth_units_to_counts(v * 10, AXIS_X); }

// G112: a block's X radius and C targets for the Cartesian end (x, y), with a
// line's Cartesian starts and distances in counts from compensated_end (an
// arc keeps its own distances and gets its starts only).
void store_polar_axes(motion_block_rec& r, int32_t x, int32_t y, int32_t x_target, int32_t c_target) {
  const bool arc = r.code == CODE_ARC;
  r.target[AXIS_X] = x_target;
  r.target[AXIS_C] = c_target;
  r.x_start = cartesian_counts(nose_comp.compensated_end[0]);
  r.c_start = cartesian_counts(nose_comp.compensated_end[1]);
  if (!arc) {
    r.kind[AXIS_X] = r.kind[AXIS_C] = KIND_POLAR;
    r.centre_i = cartesian_counts(x) - r.x_start;
    r.centre_j = cartesian_counts(y) - r.c_start;
    r.block_axis_offsets[0] = units_to_counts(axis_offsets[AXIS_X], AXIS_X);
    r.block_axis_offsets[5] = axis_offsets[AXIS_C] % full_turn;
  }
  nose_comp.compensated_end[AXIS_C] = c_target;
}

// The plane targets of a block written at (e1, e2): under G112 turned into X and C.
void write_plane_targets(motion_block_rec& r, int16_t kind, int32_t e1, int32_t e2) {
  if (nose_comp_polar()) return set_compensated_block_axes(r, e1, e2);
  r.kind[first()] = r.kind[second()] = kind;
  r.target[first()] = e1;
  r.target[second()] = e2;
}

// An inserted record belongs to the program block of the move it precedes,
// and keeps that record's marks.
void stamp_like(int16_t slot, int16_t from) {
  motion_queue[slot].marks = motion_queue[from].marks;
  stamp_inserted_record(slot, from);
}

// The write slot cleared for a corner record: it belongs to the held block's
// program block and stops exactly when G09 or G61 is in force.
motion_block_rec& open_corner_record() {
  const int16_t w = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(w);
  stamp_like(w, comp_held_slot);
  motion_block_rec& r = motion_queue[w];
  if (exact_stop()) r.flags = int16_t(r.flags | BLOCK_EXACT_STOP);
  return r;
}

// The feed of an inserted block from the F word; its code, or the negated alarm.
int16_t inserted_feed(motion_block_rec& r, int16_t code, int32_t count_length, int32_t distance) {
  const int32_t f = word('F');
  const int16_t checked = check_feed_rate(code, f, block_speed());
  if (checked < 0) return checked;
  const double feed = distance > 0 ? double(f) * count_length / distance : units_to_counts(f, AXIS_X);
  const double limited = feed > high_feed() ? high_feed() : feed;
  if (const int16_t alarm = set_block_feed(r, rounded(limited), modal_feed_mode(), 0)) return int16_t(-alarm);
  return checked;
}

}  // namespace

void update_line_feed(int16_t slot, int32_t count_length, int32_t distance) {
  motion_block_rec& r = motion_queue[slot];
  const int32_t old_counts = r.value, old_distance = r.length_2;
  r.value = r.radius = count_length;
  r.length_2 = distance;
  if (feed_mode_of(r) == 99) {
    // Per revolution the block keeps its ratio: the feed follows the spindle.
    set_block_feed(r, 0, 99, 1);
    return;
  }
  // The programmed feed along the new length: counts per unit of the new move.
  double feed = r.feed;
  if (old_counts > 0 && distance > 0 && old_distance > 0)
    feed = double(r.feed) * (double(count_length) / old_counts) * (double(old_distance) / distance);
  if (feed < low_feed()) feed = low_feed();
  if (feed > high_feed()) feed = high_feed();
  set_block_feed(r, rounded(feed), 98, 0);
}

int16_t refit_compensated_arc(motion_block_rec& r, int32_t e1, int32_t e2, int32_t i, int32_t j) {
  const bool cw = r.letter == 2;
  const double c1 = double(e1) - nose_comp.compensated_end[first()];
  const double c2 = double(e2) - nose_comp.compensated_end[second()];
  const double r0 = std::hypot(double(i), double(j));
  const double r1 = std::hypot(c1 - i, c2 - j);
  // The end must stay on the circle about the programmed centre.
  if (r0 == 0 || (std::fabs(r1 - r0) > refit_units && std::fabs(100 * r1 / r0 - 100) > refit_percent)) {
    r.code = -ALARM_CUTTER_COMP_INTERFERENCE;
    read_ahead_running = 0;
    return -1;
  }
  // The swept angle.
  double angle;
  const int16_t f = first(), s = second();
  const bool full = nose_comp.held_program_start[f] == nose_comp.held_program_end[f] &&
                    nose_comp.held_program_start[s] == nose_comp.held_program_end[s];
  if (full && std::hypot(c1, c2) <= 2.0) {
    angle = two_pi;
  } else {
    const double w = -i * (c1 - i) - j * (c2 - j);
    const double x = j * (c1 - i) - i * (c2 - j);
    if (w == 0 && x == 0) {
      r.code = -ALARM_CUTTER_COMP_INTERFERENCE;
      read_ahead_running = 0;
      return -1;
    }
    angle = std::fabs(std::atan2(x, w));
    const bool long_arc = (cw && j * c1 > i * c2) || (!cw && j * c1 < i * c2);
    if (long_arc) angle = two_pi - angle;
  }
  const double length = angle * r1;
  // An arc shorter than its travel along the third axis cannot be cut.
  int16_t third = -1;
  for (int16_t a = 0; a <= AXIS_Z; ++a)
    if (a != f && a != s) third = a;
  const double helix = third >= 0 && r.kind[third] != 0
                           ? std::fabs(double(nose_comp.held_program_end[third]) - nose_comp.held_program_start[third])
                           : 0.0;
  if (length < helix) {
    r.code = -ALARM_MOTION_IN_G93;
    read_ahead_running = 0;
    return -1;
  }
  // The new radius in counts, lengths and feed.
  const int32_t old_larger = r.value, old_length = r.length_2;
  const double old_radius = r.radius;
  const int32_t radius = rounded(r1);
  r.cos = units_to_counts(radius, f);
  r.sin = units_to_counts(radius, block_second());
  const int32_t larger = std::abs(r.cos) > std::abs(r.sin) ? std::abs(r.cos) : std::abs(r.sin);
  r.centre_i = i;
  r.centre_j = j;
  r.radius = radius;
  r.length_2 = rounded(length);
  r.value = larger;
  if (nose_comp_polar()) {
    set_compensated_block_axes(r, e1, e2);
  } else {
    r.target[f] = e1;
    r.target[s] = e2;
  }
  if (feed_mode_of(r) == 99) {
    set_block_feed(r, 0, 99, 1);
    return 0;
  }
  // The programmed feed back from the block, scaled by the change of radius,
  // never below setting 44 percent of it.
  const double programmed = old_larger > 0 ? double(r.feed) * old_length / old_larger : double(r.feed);
  double q = old_radius > 0 ? r1 / old_radius : 1.0;
  const double least = get_setting(SETTING_MIN_F_IN_RADIUS_CC) / 100.0;
  if (q < least) q = least;
  const double path = std::sqrt(length * length + helix * helix);
  double feed = path > 0 ? programmed * larger / path * q : r.feed;
  if (feed < low_feed()) feed = low_feed();
  if (feed > high_feed()) feed = high_feed();
  set_block_feed(r, rounded(feed), 98, 0);
  return 0;
}

int16_t set_held_block_end(double d1, double d2) {
  const int16_t slot = comp_held_slot;
  motion_block_rec& r = motion_queue[slot];
  const int16_t f = first(), s = second();
  const int32_t e1 = nose_comp.held_program_end[f] + rounded(d1) - tip_offset(f);
  const int32_t e2 = nose_comp.held_program_end[s] + rounded(d2) - tip_offset(s);
  if (r.code == CODE_RAPID) {
    write_plane_targets(r, KIND_RAPID, e1, e2);
  } else if (r.code == CODE_LINE) {
    write_plane_targets(r, KIND_FEED, e1, e2);
    int32_t counts, distance;
    plane_lengths(nose_comp.compensated_end[f], nose_comp.compensated_end[s], e1, e2, &counts, &distance);
    update_line_feed(slot, counts, distance);
  } else if (r.code == CODE_ARC) {
    // The centre stays where it was programmed (less the tip offset): its
    // offsets are taken from the compensated start.
    const int32_t i = nose_comp.held_program_start[f] + r.centre_i - tip_offset(f) - nose_comp.compensated_end[f];
    const int32_t j = nose_comp.held_program_start[s] + r.centre_j - tip_offset(s) - nose_comp.compensated_end[s];
    if (refit_compensated_arc(r, e1, e2, i, j) != 0) {
      comp_held_slot = -1;
      return -1;
    }
  } else {
    comp_held_slot = -1;
    return -1;
  }
  nose_comp.compensated_end[f] = e1;
  nose_comp.compensated_end[s] = e2;
  return 0;
}

int16_t insert_block_copy(int16_t slot) {
  // The moved block must still be committed after the inserted one: the ring
  // needs two slots before the oldest unfinished block.
  const int16_t done = motion_queue_done_index.load(std::memory_order_acquire);
  const int16_t next = next_queue_slot(slot);
  if (next == done || next_queue_slot(next) == done) {
    post_alarm(ALARM_QUEUE_CUTTER_COMP_ERROR);
    comp_held_slot = -1;
    read_ahead_running = 0;
    return -1;
  }
  return shift_block_forward(slot);
}

int16_t fill_corner_line(double d1, double d2) {
  motion_block_rec& r = open_corner_record();
  const int16_t f = first(), s = second();
  const int32_t from1 = nose_comp.compensated_end[f], from2 = nose_comp.compensated_end[s];
  const int32_t to1 = from1 + rounded(d1), to2 = from2 + rounded(d2);
  r.code = CODE_LINE;
  write_plane_targets(r, KIND_FEED, to1, to2);
  nose_comp.compensated_end[f] = to1;
  nose_comp.compensated_end[s] = to2;
  int32_t counts, distance;
  plane_lengths(from1, from2, to1, to2, &counts, &distance);
  r.value = r.radius = counts;
  r.length_2 = distance;
  r.code = inserted_feed(r, CODE_LINE, counts, distance);
  return end_inserted_record(r.code);
}

int16_t fill_corner_arc(double a1, double a2, double b1, double b2) {
  motion_block_rec& r = open_corner_record();
  const int16_t f = first(), s = second();
  const int32_t to1 = nose_comp.compensated_end[f] + rounded(b1 - a1);
  const int32_t to2 = nose_comp.compensated_end[s] + rounded(b2 - a2);
  // G41 turns round the corner clockwise (G02), G42 counter-clockwise (G03).
  r.code = CODE_ARC;
  r.letter = nose_comp.previous_nose_comp_mode == 41 ? 2 : 3;
  if (nose_comp_polar()) {
    set_compensated_block_axes(r, to1, to2);
  } else {
    r.target[f] = to1;
    r.target[s] = to2;
  }
  r.kind[f] = KIND_ARC_FIRST;
  r.kind[block_second()] = KIND_ARC_SECOND;
  nose_comp.compensated_end[f] = to1;
  nose_comp.compensated_end[s] = to2;
  r.centre_i = rounded(-a1);
  r.centre_j = rounded(-a2);
  r.radius = nose_comp.nose_radius;
  const bool same = rounded(a1) == rounded(b1) && rounded(a2) == rounded(b2);
  r.length_2 = same ? 0 : arc_length_real(a1, a2, b1, b2, r.letter);
  r.cos = units_to_counts(r.radius, f);
  r.sin = units_to_counts(r.radius, block_second());
  const int32_t larger = std::abs(r.cos) > std::abs(r.sin) ? std::abs(r.cos) : std::abs(r.sin);
  r.value = larger;
  r.code = inserted_feed(r, CODE_ARC, larger, r.length_2);
  return end_inserted_record(r.code);
}

void end_nose_compensation() {
  const int16_t slot = comp_held_slot;
  motion_block_rec& r = motion_queue[slot];
  const int16_t f = first(), s = second();
  if (r.code == CODE_LINE) {
    int32_t e1 = axis_targets[f], e2 = axis_targets[s];
    if (nose_comp_polar()) {
      // The exit runs to the programmed polar targets.
      polar_target_point(axis_targets[AXIS_X], axis_targets[AXIS_C], &e1, &e2);
      store_polar_axes(r, e1, e2, axis_targets[AXIS_X], axis_targets[AXIS_C]);
    } else {
      r.kind[f] = r.kind[s] = KIND_FEED;
      r.target[f] = e1;
      r.target[s] = e2;
    }
    int32_t counts, distance;
    plane_lengths(nose_comp.compensated_end[f], nose_comp.compensated_end[s], e1, e2, &counts, &distance);
    update_line_feed(slot, counts, distance);
  } else if (r.code == CODE_ARC) {
    r.code = -ALARM_CUTTER_COMP_ENDS_ON_ARC;
    pending_stop_code = ALARM_CUTTER_COMP_ENDS_ON_ARC;
    read_ahead_running = 0;
  }
  // A held rapid runs to its programmed targets as it was built.
}

void set_compensated_block_axes(motion_block_rec& r, int32_t x, int32_t y) {
  // The C angle goes the short way from the start's; at the centre it stays.
  const int32_t previous_c = nose_comp.compensated_end[AXIS_C];
  int32_t delta = 0;
  if (std::abs(x) >= polar_centre_units || std::abs(y) >= polar_centre_units) {
    int32_t angle = 0;
    polar_angle_of_point(x, y, &angle);
    int32_t start = (previous_c + axis_offsets[AXIS_C]) % full_turn;
    if (start < 0) start += full_turn;
    delta = angle - start;
    if (delta > half_turn) delta -= full_turn;
    if (delta < -half_turn) delta += full_turn;
  }
  store_polar_axes(r, x, y, hypot_int(x, y) - axis_offsets[AXIS_X], previous_c + delta);
}
