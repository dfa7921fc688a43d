// The queue side of cutter compensation (CNC thread): the held block gets
// its compensated end (a line's feed rescaled, an arc refitted about its
// programmed centre), blocks are inserted in front of the new move, and the
// move that cancels compensation is finished.
#include "interpreter/cutter_comp_blocks.h"

#include <cmath>
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/arcs.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/motion_trace.h"
#include "interpreter/move_feed.h"
#include "interpreter/read_ahead.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int16_t CODE_RAPID = 0, CODE_LINE = 1, CODE_ARC = 2;
constexpr int32_t min_feed_units = 500;

// lround takes halves away from zero, so an offset and its negative round to the same size.
int32_t rounded(double v) { return int32_t(std::lround(v)); }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int16_t feed_mode() { return modal_codes[GROUP_FEED_MODE]; }
int32_t spindle_word() { return block_word_values[letter_slot('S')]; }
bool exact_stop() { return modal_codes[GROUP_NONMODAL] == 9 || modal_codes[GROUP_EXACT_STOP] == 61; }

// Counts and lengths of a straight move with the given X Y Z A B deltas; the
// count length and the path length.
void straight_lengths(const int32_t* deltas, int32_t* count_length, int32_t* path_length) {
  // The sums are kept in double because the square of a count above 46340 no longer fits 32 bits.
  // The absolute counts of all five axes also stay behind in the shared axis_move_counts,
  // overwriting what the previous move left there.
  double counts2 = 0, units2 = 0;
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    const int32_t c = std::abs(map_units_to_counts(MAP_INTERPRETER, deltas[a], a));
    axis_move_counts[a] = c;
    const double length = a >= AXIS_A ? rotary_move_length(MAP_INTERPRETER, deltas[a], a) : deltas[a];
    counts2 += double(c) * c;
    units2 += length * length;
  }
  *count_length = rounded(std::sqrt(counts2));
  *path_length = rounded(std::sqrt(units2));
}

}  // namespace

// comp_held_slot must be 0 or more here, as it indexes the queue. The arc marks are copied out
// because next keeps pointing at the old slot: once shift_block_forward has moved the new block
// on, that slot is cleared and reused for an inserted record.
void open_comp_corner(comp_corner_blocks& c) {
  c.held_slot = comp_held_slot;
  c.new_slot = motion_queue_write_index.load(std::memory_order_relaxed);
  c.held = &motion_queue[c.held_slot];
  c.next = &motion_queue[c.new_slot];
  c.held_arc = c.held->code == CODE_ARC;
  c.new_arc = c.next->code == CODE_ARC;
}

// With R = 500 and a move along +X, u is (500, 0): side 41 gives (0, 500), and any other value
// gives (0, -500).
void comp_side_normal(double u1, double u2, int16_t side, double* n1, double* n2) {
  if (side == 41) *n1 = -u2, *n2 = u1;
  else *n1 = u2, *n2 = -u1;
}

// The sign bit of the flag picks the direction: (3, 1) becomes (-1, 3) to the left and (1, -3) to
// the right.
void comp_turn(double* x, double* y, bool left) { rotate_vector_90_real(x, y, left ? 1 : -1); }

void stamp_inserted_record(int16_t slot, int16_t from) {
  motion_block_rec& r = motion_queue[slot];
  const motion_block_rec& f = motion_queue[from];
  r.serial = f.serial;
  r.program_index = f.program_index;
  r.memory_position = f.memory_position;
  r.source_flags = f.source_flags;
  r.nesting_depth = f.nesting_depth;
  note_motion_trace_offsets(slot);
}

int16_t end_inserted_record(int16_t code) {
  // Read before the failure branch sets comp_held_slot to -1, because the write index must go back
  // to the real slot in both cases.
  const int16_t held = comp_held_slot;
  if (code < 0) {
    read_ahead_running = 0;
    comp_held_slot = -1;
  }
  // The release store comes after the record is filled in, so a thread that loads this index with
  // acquire also sees the finished record.
  motion_queue_write_index.store(held, std::memory_order_release);
  return code < 0 ? -1 : 0;
}

// Works from comp_position, the compensated start, so finish_held_block must call it before moving
// comp_position to the new end. Steps 4 and 5 read the old radius, feed and lengths from the
// record, which steps 6 to 8 then overwrite.
int16_t refit_compensated_arc(int16_t slot, int32_t end_x, int32_t end_y, int32_t i, int32_t j) {
  motion_block_rec& r = motion_queue[slot];
  const bool cw = r.letter == 2;
  const double cx = double(end_x) - comp_position[AXIS_X], cy = double(end_y) - comp_position[AXIS_Y];
  const double di = i, dj = j;
  const double r0 = std::hypot(di, dj);
  // The side of the centre direction on which the chord lies tells whether the arc sweeps more
  // than 180 degrees. Clockwise with the centre at (0, -100) and the end at (-100, -100), dj * cx
  // is 10000 and di * cy is 0, so the arc is long: atan2 below yields 90 degrees and the sweep
  // becomes 270.
  const bool long_arc = (cw && dj * cx > di * cy) || (!cw && dj * cx < di * cy);
  // 2. The swept angle.
  double angle;
  // On a full circle, rounding may leave the compensated ends up to 2 units apart. Without this
  // case such a gap could be measured as a sweep of almost nothing.
  const bool full = comp_prog_start[AXIS_X] == comp_prog_end[AXIS_X] && comp_prog_start[AXIS_Y] == comp_prog_end[AXIS_Y];
  if (full && std::hypot(cx, cy) <= 2.0) {
    angle = 2 * pi;
  } else {
    // w and s are the dot and cross products of the radii to the start and to the end. Both are
    // zero only when one of the radii has no length, and then there is no angle to measure.
    const double w = -di * (cx - di) - dj * (cy - dj);
    const double s = dj * (cx - di) - di * (cy - dj);
    if (w == 0 && s == 0) return -1;
    angle = std::fabs(std::atan2(s, w));
    if (long_arc) angle = 2 * pi - angle;
  }
  // 3. The end must stay on the circle about the programmed centre.
  const double r1 = std::hypot(cx - di, cy - dj);
  // Both limits must be broken, after truncation: 11 units or more and 4 percent or more. With r0
  // = 1000, an r1 of 1035 passes (3.5 percent counts as 3) and 1045 fails. The test for r0 = 0
  // comes first to keep the division from running.
  if (r0 == 0 || (std::trunc(std::fabs(r1 - r0)) > 10 && std::trunc(std::fabs(100 * r1 / r0 - 100)) > 3)) {
    r.code = -ALARM_CUTTER_COMP_INTERFERENCE;
    read_ahead_running = 0;
    // Returns 0 although the arc is refused, because non-zero would make the caller turn the
    // record into a move of no length. The caller recognises the alarm by read_ahead_running being
    // 0.
    return 0;
  }
  // 4. Inside arcs slow down with their radius, not below setting 44.
  double q = r.radius != 0 ? r0 / std::fabs(double(r.radius)) : 1.0;
  // A larger radius does not speed the move up. With the setting at 50, a radius going from 1000
  // to 400 gives 0.4, which is raised to 0.5.
  if (q > 1) q = 1;
  const double least = get_setting(SETTING_MIN_F_IN_RADIUS_CC) / 100.0;
  if (q < least) q = least;
  // 5. The programmed feed back from the record.
  const int16_t first = cw ? AXIS_X : AXIS_Y, second = cw ? AXIS_Y : AXIS_X;
  const int32_t g93_length = metric() ? 1000 : 10000;
  double f_prog;
  // The recorded feed is in counts, so it is scaled by path length over count length: feed 2000
  // with length 500 and value 1000 gives 1000. A record without a count length is converted by the
  // X scale instead. In G93 a fixed length stands in for the path; it cancels out in step 7,
  // leaving the feed proportional to the count length.
  if (r.value != 0)
    f_prog = double(mul_div(r.feed, feed_mode() == 93 ? g93_length : r.length_2, r.value));
  else
    f_prog = map_counts_to_units(MAP_INTERPRETER, r.feed, AXIS_X);
  // The spindle word is divided out here and multiplied back in step 7. With S at 0 the division
  // is skipped, and the later product of 0 is lifted to the lower limit.
  if (feed_mode() == 95 && spindle_word() != 0) f_prog /= spindle_word();
  // 6. The new lengths, with a helix and rotary axes.
  const int32_t l = rounded(angle * r0);
  // cos and sin receive the whole arc length in counts, once in the scale of each arc axis.
  r.cos = std::abs(map_units_to_counts(MAP_INTERPRETER, l, first));
  r.sin = std::abs(map_units_to_counts(MAP_INTERPRETER, l, second));
  for (auto& c : axis_move_counts) c = 0;
  axis_move_counts[first] = r.cos;
  axis_move_counts[second] = r.sin;
  // Both values describe the same arc, so only the larger enters the sum; adding both would count
  // the plane twice.
  const double larger = r.cos > r.sin ? r.cos : r.sin;
  double counts2 = larger * larger, lengths2 = double(l) * l;
  if (r.kind[AXIS_Z] != 0) {
    // Compensation shifts only X and Y, so the helix and the rotary axes keep their programmed
    // distances.
    const int32_t dz = comp_prog_end[AXIS_Z] - comp_prog_start[AXIS_Z];
    const double c = map_units_to_counts(MAP_INTERPRETER, dz, AXIS_Z);
    axis_move_counts[AXIS_Z] = std::abs(int32_t(c));
    counts2 += c * c;
    lengths2 += double(dz) * dz;
  }
  for (int16_t a = AXIS_A; a <= AXIS_B; ++a) {
    if (r.kind[a] == 0) continue;
    const int32_t d = comp_prog_end[a] - comp_prog_start[a];
    const double c = units_to_counts(d, a);
    const double length = rotary_move_length(MAP_INTERPRETER, d, a);
    axis_move_counts[a] = std::abs(int32_t(c));
    counts2 += c * c;
    lengths2 += length * length;
  }
  const double k = std::sqrt(counts2), p = std::sqrt(lengths2);
  // 7. The new feed.
  double feed = f_prog * k / (feed_mode() == 93 ? g93_length : (p != 0 ? p : 1)) * q;
  if (feed_mode() == 95) feed *= spindle_word();
  const double low = units_to_counts(min_feed_units, AXIS_X);
  // The maximum is cut to INT32_MAX before it is narrowed, so that a larger value cannot wrap.
  const double high = units_to_counts(int32_t(std::min<int64_t>(maximum_feed_units(), INT32_MAX)), AXIS_X);
  if (feed < low) feed = low;
  if (feed > high) feed = high;
  r.value = rounded(k);
  r.length_2 = rounded(p);
  r.feed = rounded(feed);
  limit_path_speed(&r);
  // 8. Centre and radius in the measure of the counts.
  const double u = larger != 0 ? k / larger : 1.0;
  r.centre_i = rounded(r.centre_i * u);
  r.centre_j = rounded(r.centre_j * u);
  r.radius = rounded(r0 * u);
  return 0;
}

// On entry comp_position is where the held block really starts; on success it becomes the block's
// end, from which the next record or an inserted one continues. The caller moves comp_held_slot on
// to the new block.
int16_t finish_held_block(double dx, double dy) {
  const int16_t slot = comp_held_slot;
  motion_block_rec& r = motion_queue[slot];
  const int32_t ex = comp_prog_end[AXIS_X] + rounded(dx), ey = comp_prog_end[AXIS_Y] + rounded(dy);
  // 1. A compensated move that runs against its programmed direction.
  const double along = (double(ex) - comp_position[AXIS_X]) * (double(comp_prog_end[AXIS_X]) - comp_prog_start[AXIS_X]) +
                       (double(ey) - comp_position[AXIS_Y]) * (double(comp_prog_end[AXIS_Y]) - comp_prog_start[AXIS_Y]);
  // The sign of the dot product compares the compensated chord with the programmed one. If the
  // program moves +100 in X but the compensated move runs from 60 to 40, the result is -2000 and
  // the alarm is set. A programmed full circle gives 0 and passes.
  if (along < 0) {
    r.code = -ALARM_CUTTER_COMP_INTERFERENCE;
    read_ahead_running = 0;
  }
  // 2. By the kind of move.
  if (r.code == CODE_RAPID) {
    // Both axes are marked even if the program named only one, since the offset can move the
    // other.
    r.kind[AXIS_X] = r.kind[AXIS_Y] = 2;
  } else if (r.code == CODE_LINE) {
    r.kind[AXIS_X] = r.kind[AXIS_Y] = 3;
    int32_t deltas[5] = {ex - comp_position[AXIS_X], ey - comp_position[AXIS_Y]};
    for (int16_t a = AXIS_Z; a <= AXIS_B; ++a) deltas[a] = comp_prog_end[a] - comp_prog_start[a];
    int32_t counts, path;
    straight_lengths(deltas, &counts, &path);
    rescale_move_feed(slot, counts, path);
  } else if (r.code == CODE_ARC) {
    // The centre stays where it was programmed: offsets re-based on the compensated start.
    const bool cw = r.letter == 2;
    int32_t i = cw ? r.centre_i : r.centre_j, j = cw ? r.centre_j : r.centre_i;
    i += comp_prog_start[AXIS_X] - comp_position[AXIS_X];
    j += comp_prog_start[AXIS_Y] - comp_position[AXIS_Y];
    r.centre_i = cw ? i : j;
    r.centre_j = cw ? j : i;
    if (refit_compensated_arc(slot, ex, ey, i, j) != 0) {
      // No arc to fit: a move of no length that stays in the queue.
      r.target[AXIS_X] = comp_position[AXIS_X];
      r.target[AXIS_Y] = comp_position[AXIS_Y];
      r.value = r.length_2 = r.radius = 0;
      // X and Y of comp_position stay put because the tool does not move in the plane; returning 0
      // lets the corner go on from there.
      comp_position[AXIS_Z] = comp_prog_end[AXIS_Z];
      return 0;
    }
    if (read_ahead_running == 0) {
      comp_held_slot = -1;
      return -1;
    }
  } else {
    // A record whose code the direction test has just made negative also arrives here, since it
    // matches none of the kinds.
    comp_held_slot = -1;
    return -1;
  }
  // 3. The end point.
  r.target[AXIS_X] = ex;
  r.target[AXIS_Y] = ey;
  comp_position[AXIS_X] = ex;
  comp_position[AXIS_Y] = ey;
  comp_position[AXIS_Z] = comp_prog_end[AXIS_Z];
  return 0;
}

// Frees a slot in front of the new block: a block in slot 7 goes to slot 8, and the inserted
// record is then written into 7. Callers must take over the returned slot, as the old number no
// longer refers to their block.
int16_t shift_block_forward(int16_t slot) {
  const int16_t next = advance_queue_write_index(slot);
  if (motion_queue_count.load(std::memory_order_relaxed) >= motion_queue_size) {
    // No room: nothing is overwritten, the count is taken back and compensation ends.
    post_alarm(ALARM_QUEUE_CUTTER_COMP_ERROR);
    motion_queue_count.fetch_sub(1, std::memory_order_release);
    comp_held_slot = -1;
    read_ahead_running = 0;
    return -1;
  }
  clear_motion_block(next);
  motion_queue[next] = motion_queue[slot];
  // The flags are rebuilt from the modal codes in force instead of being kept from the copy.
  motion_queue[next].flags = exact_stop() ? BLOCK_EXACT_STOP : 0;
  note_motion_trace_offsets(next);
  clear_motion_block(slot);
  // Must be set before the insertion, which stamps its record from this slot and finally returns
  // the write index to it.
  comp_held_slot = next;
  return next;
}

// a and b point from the programmed corner to the arc's ends, and comp_position must already stand
// at corner + a. For side 41 with a = (0, 500) and b = (500, 0), the arc runs clockwise by (500,
// -500) about a centre at (0, -500) from its start, with a length of 785.
int16_t insert_corner_arc_block(double ax, double ay, double bx, double by) {
  const int16_t w = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(w);
  stamp_inserted_record(w, comp_held_slot);
  motion_block_rec& r = motion_queue[w];
  if (exact_stop()) r.flags = int16_t(r.flags | BLOCK_EXACT_STOP);
  comp_position[AXIS_X] += rounded(bx - ax);
  comp_position[AXIS_Y] += rounded(by - ay);
  r.target[AXIS_X] = comp_position[AXIS_X];
  r.target[AXIS_Y] = comp_position[AXIS_Y];
  r.radius = comp_radius;
  int16_t first = AXIS_X, second = AXIS_Y;
  if (comp_side == 41) {
    r.kind[AXIS_X] = 4;
    r.kind[AXIS_Y] = 5;
    r.letter = 2;
    r.centre_i = rounded(-ax);
    r.centre_j = rounded(-ay);
  } else {
    r.kind[AXIS_X] = 5;
    r.kind[AXIS_Y] = 4;
    r.letter = 3;
    r.centre_i = rounded(-ay);
    r.centre_j = rounded(-ax);
    first = AXIS_Y, second = AXIS_X;
  }
  // When both ends round to the same point, a tiny negative angle would otherwise be wrapped to
  // nearly a full circle.
  const bool same = rounded(ax) == rounded(bx) && rounded(ay) == rounded(by);
  r.length_2 = same ? 0 : arc_length_real(ax, ay, bx, by, r.letter);
  for (auto& c : axis_move_counts) c = 0;
  axis_move_counts[first] = std::abs(map_units_to_counts(MAP_INTERPRETER, r.length_2, first));
  axis_move_counts[second] = std::abs(map_units_to_counts(MAP_INTERPRETER, r.length_2, second));
  r.code = finish_circle_record(&r, first, second);
  return end_inserted_record(r.code);
}

int16_t insert_line_block(double dx, double dy) {
  const int16_t w = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(w);
  stamp_inserted_record(w, comp_held_slot);
  motion_block_rec& r = motion_queue[w];
  if (exact_stop()) r.flags = int16_t(r.flags | BLOCK_EXACT_STOP);
  r.kind[AXIS_X] = r.kind[AXIS_Y] = 3;
  // The rounded deltas serve both the position and the counts, so the record's length matches the
  // step actually added to comp_position.
  const int32_t rx = rounded(dx), ry = rounded(dy);
  comp_position[AXIS_X] += rx;
  comp_position[AXIS_Y] += ry;
  r.target[AXIS_X] = comp_position[AXIS_X];
  r.target[AXIS_Y] = comp_position[AXIS_Y];
  for (auto& c : axis_move_counts) c = 0;
  axis_move_counts[AXIS_X] = std::abs(map_units_to_counts(MAP_INTERPRETER, rx, AXIS_X));
  axis_move_counts[AXIS_Y] = std::abs(map_units_to_counts(MAP_INTERPRETER, ry, AXIS_Y));
  r.radius = hypot_int(rx, ry);
  r.length_2 = 16 * r.radius;
  r.value = hypot_int(axis_move_counts[AXIS_X], axis_move_counts[AXIS_Y]);
  // The feed comes from the F word of the current block, not from the finished move before it. A
  // negative result is passed on as the failure code.
  r.code = set_move_feed(&r, CODE_LINE, AXIS_X, block_word_values[letter_slot('F')]);
  return end_inserted_record(r.code);
}

// Runs after the corner is resolved, when comp_held_slot already names the cancelling move and
// comp_position is the compensated end of the move before it. The caller drops the held slot
// afterwards.
void finish_exit_move() {
  const int16_t slot = comp_held_slot;
  motion_block_rec& r = motion_queue[slot];
  if (r.code == CODE_RAPID) {
    r.kind[AXIS_X] = r.kind[AXIS_Y] = 2;
    r.target[AXIS_X] = axis_targets[AXIS_X];
    r.target[AXIS_Y] = axis_targets[AXIS_Y];
  } else if (r.code == CODE_LINE) {
    // X and Y from the compensated position; the other axes from where the
    // program left them (A and B may have moved while compensation was on).
    int32_t deltas[5] = {axis_targets[AXIS_X] - comp_position[AXIS_X], axis_targets[AXIS_Y] - comp_position[AXIS_Y]};
    for (int16_t a = AXIS_Z; a <= AXIS_B; ++a) deltas[a] = axis_targets[a] - last_move_targets[a];
    int32_t counts, path;
    straight_lengths(deltas, &counts, &path);
    rescale_move_feed(slot, counts, path);
    r.kind[AXIS_X] = r.kind[AXIS_Y] = 3;
    r.target[AXIS_X] = axis_targets[AXIS_X];
    r.target[AXIS_Y] = axis_targets[AXIS_Y];
  } else if (r.code == CODE_ARC) {
    // An arc cannot lead from the offset path back to the programmed one, because its two ends
    // would lie at different distances from the centre.
    r.code = -ALARM_CUTTER_COMP_ENDS_ON_ARC;
    pending_stop_code = ALARM_CUTTER_COMP_ENDS_ON_ARC;
    read_ahead_running = 0;
  }
}
