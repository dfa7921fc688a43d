// Arcs and helices (CNC thread). The geometry is worked in doubles from the
// integer deltas and rounded once into the record's words. The record's
// centre offsets and radius are scaled by (count length / larger in-plane
// count), so the controller reads them in the same measure as the counts.
#include "interpreter/arcs.h"

#include <cmath>

#include "executive/spindle.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_services.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/block_words.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/move_feed.h"

// Turns a circular block into one motion queue record. queue_arc_move checks the block, moves the
// axis targets and takes the deltas; queue_arc_in_plane picks the plane's axes and has
// compute_arc_geometry fill these four words; build_arc_move still reads the length and radius
// from them, so no other arc may be computed in between. A refused arc queues an alarm record
// instead and its motion record is not committed. queue_pocket_arc works from a diameter along X
// and leaves the four words alone.
int32_t arc_length;
int32_t arc_centre_first;
int32_t arc_centre_second;
int32_t arc_radius;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int16_t CODE_ARC = 2;
// On a chord of 20000, R 9995 is still taken and becomes a half circle of radius 10000; R 9994
// raises the alarm.
constexpr int32_t short_radius_tolerance = 5;   // R may fall short of half the chord by this much
constexpr double end_radius_tolerance = 10.0;   // the end point may lie this far off the circle of I J K

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
int32_t rounded(double v) { return int32_t(std::lround(v)); }
bool comp_left_or_right() {
  return modal_codes[GROUP_CUTTER_COMP] == 41 || modal_codes[GROUP_CUTTER_COMP] == 42;
}

}  // namespace

void arc_centre_offsets(int32_t* first, int32_t* second) {
  // Centre words by plane, with the axis (X 0, Y 1, Z 2) each belongs to.
  char lf = 'I', ls = 'J';
  // The axis index goes with its letter because mirror_centre_offset decides the sign by axis. G18
  // puts Z before X, the order queue_arc_in_plane uses for the deltas.
  int16_t af = 0, as = 1;
  if (modal_codes[GROUP_PLANE] == 18) lf = 'K', ls = 'I', af = 2, as = 0;
  if (modal_codes[GROUP_PLANE] == 19) lf = 'J', ls = 'K', af = 1, as = 2;
  *first = has(lf) ? mirror_centre_offset(word(lf), af) : 0;
  *second = has(ls) ? mirror_centre_offset(word(ls), as) : 0;
}

// The result words are written only on success; after an alarm they still hold the arc before.
int16_t compute_arc_geometry(int16_t direction, int32_t a, int32_t b, int32_t r_value) {
  const double da = a, db = b;
  const double c = std::sqrt(da * da + db * db);
  double x, y, r;
  if (arc_by_radius == -1) {
    r = r_value;
    if (r_value == 0) return ALARM_INVALID_R_IN_ARC;
    // R alone cannot place the centre of a full circle, and c would be 0 in the divisions below.
    if (a == 0 && b == 0) return ALARM_INVALID_XYZ_IN_ARC;
    if (std::lround(c / 2) - std::fabs(r) > short_radius_tolerance) return ALARM_INVALID_R_IN_ARC;
    double h2 = r * r - c * c / 4;
    // An R short within the tolerance would give a negative root. The half circle on the chord
    // replaces it, and r turns positive because neither side is the long one.
    if (h2 < 0) h2 = 0, r = c / 2;
    double h = std::sqrt(h2);
    // h runs from the chord's middle to the centre, positive to the left of the travel. For a
    // 10000, b 10000, R 10000 it is 7071: direction 1 puts the centre at (0, 10000), -1 at (10000,
    // 0). A negative R takes the other side and leaves r negative, which marks the long arc.
    if (direction < 0) h = -h;
    if (r_value < 0) h = -h;
    x = da / 2 - h * db / c;
    y = db / 2 + da * h / c;
  } else {
    int32_t ci, cj;
    arc_centre_offsets(&ci, &cj);
    x = ci, y = cj;
    r = std::sqrt(x * x + y * y);
    if (ci == 0 && cj == 0) return ALARM_INVALID_IJK_IN_ARC;
    // With a radius of 10000, an end point 9990 to 10010 from the centre passes.
    const double end_radius = std::hypot(da - x, db - y);
    if (end_radius == 0 || std::fabs(end_radius - r) > end_radius_tolerance) return ALARM_INVALID_IJK_IN_ARC;
    // The centre on the side that makes the arc the long one.
    if ((y * da > x * db && direction < 0) || (y * da < x * db && direction > 0)) r = -r;
  }
  // A zero chord gets this far only with centre words and means the whole circle.
  double angle = 2 * pi;
  if (c != 0) {
    angle = std::fabs(std::atan2(y * (da - x) - x * (db - y), -x * (da - x) - y * (db - y)));
    // The end lies on the start's own radius, which the end tolerance lets through.
    if (angle == 0) return ALARM_ZERO_ANGLE_MOVE;
  }
  // atan2 gave the short angle, at most pi. A quarter marked long becomes three quarters: at
  // radius 10000 the length is 47124 instead of 15708.
  if (r < 0) r = -r, angle = 2 * pi - angle;
  arc_length = rounded(angle * r);
  arc_centre_first = rounded(x);
  arc_centre_second = rounded(y);
  arc_radius = rounded(r);
  return 0;
}

void queue_arc_move(int16_t direction) {
  if (check_axes_disabled() == -1) return;
  if (modal_codes[GROUP_LENGTH_COMP] == 143 && (has('A') || has('B'))) {
    queue_special_block(ALARM_ARC_NOT_ALLOWED_WITH_G143);
    return;
  }
  // Unequal scales would turn the circle into an ellipse, which an arc record cannot hold.
  if (modal_codes[GROUP_SCALING] == 51 && get_setting(SETTING_DEFAULT_G51_SCALING) == 0) {
    const int32_t sx = get_setting(SETTING_G51_X_AXIS_SCALE);
    if (get_setting(SETTING_G51_X_AXIS_SCALE + 1) != sx || get_setting(SETTING_G51_X_AXIS_SCALE + 2) != sx) {
      queue_special_block(ALARM_ARC_WITH_UNEQUAL_SCALES);
      return;
    }
  }
  // The targets and centre offsets come out mirrored too, so the direction has to follow before
  // the geometry is worked. The call also rewrites the modal motion code, so a second call for the
  // same block would turn it back.
  if (mirror_active) direction = mirror_arc_direction(direction);
  constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  int32_t deltas[5] = {};
  for (int16_t axis = AXIS_X; axis <= AXIS_B; ++axis) {
    if (!has(letters[axis])) continue;
    const int32_t target = set_axis_target(word(letters[axis]), axis, modal_codes[GROUP_DISTANCE]);
    deltas[axis] = target - axis_targets_previous[axis];
  }
  queue_arc_in_plane(direction, deltas, word('R'), word('F'), word('S'));
}

void queue_arc_in_plane(int16_t direction, const int32_t* deltas, int32_t r_value, int32_t, int32_t) {
  int16_t first = AXIS_X, second = AXIS_Y, helix = AXIS_Z;
  const int16_t plane = modal_codes[GROUP_PLANE];
  if (plane == 18) first = AXIS_Z, second = AXIS_X, helix = AXIS_Y;
  if (plane == 19) first = AXIS_Y, second = AXIS_Z, helix = AXIS_X;
  int16_t result = compute_arc_geometry(direction, deltas[first], deltas[second], r_value);
  // Tested after the geometry, so a bad arc reports its own alarm first.
  if (result == 0 && plane != 17 && comp_left_or_right()) result = ALARM_CUTTER_COMP_WITH_G18_G19;
  if (result != 0) {
    queue_special_block(result);
    return;
  }
  // Counter-clockwise arcs name the plane's axes the other way round.
  if (direction > 0)
    build_arc_move(second, first, helix, arc_centre_second, arc_centre_first, deltas);
  else
    build_arc_move(first, second, helix, arc_centre_first, arc_centre_second, deltas);
}

void build_arc_move(int16_t first_axis, int16_t second_axis, int16_t helix_axis, int32_t centre_first,
                    int32_t centre_second, const int32_t* deltas) {
  flush_pending_sync_block();
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.kind[first_axis] = 4;
  r.target[first_axis] = axis_targets[first_axis];
  r.kind[second_axis] = 5;
  r.target[second_axis] = axis_targets[second_axis];
  const int32_t helix_delta = deltas[helix_axis];
  if (helix_delta != 0) {
    r.kind[helix_axis] = 3;
    r.target[helix_axis] = axis_targets[helix_axis];
  }
  r.letter = modal_codes[GROUP_MOTION];
  const int32_t f = word('F');
  // On this path the centre and radius stay unscaled, and the length leaves out the helix and
  // rotary parts.
  if (helix_axis == AXIS_Z && comp_held_slot >= 0) {
    // Compensation refits the arc later; the lengths of the programmed arc for now.
    for (int16_t axis = AXIS_A; axis <= AXIS_B; ++axis) {
      if (deltas[axis] == 0) continue;
      r.kind[axis] = 3;
      r.target[axis] = axis_targets[axis];
    }
    r.code = CODE_ARC;
    r.centre_i = centre_first;
    r.centre_j = centre_second;
    r.radius = arc_radius;
    r.length_2 = arc_length * 16;
    r.value = map_units_to_counts(MAP_INTERPRETER, arc_length, first_axis);
    if (f <= 0) {
      queue_special_block(ALARM_NO_FEED_RATE);
      return;
    }
    const int16_t code = set_move_feed(&r, CODE_ARC, first_axis, f);
    // A negative result is an alarm number with its sign turned. Returning before the commit keeps
    // the half-filled record from being committed.
    if (code < 0) {
      queue_special_block(int16_t(-code));
      return;
    }
    r.code = code;
    commit_motion_block();
    return;
  }
  // The path: the arc, the helix and the rotary axes, in units and in counts.
  const double e = std::fabs(double(map_units_to_counts(MAP_INTERPRETER, helix_delta, helix_axis)));
  double units2 = double(arc_length) * arc_length + double(helix_delta) * helix_delta;
  double counts2 = e * e;
  // Here cos and sin hold the arc length in counts of each axis. The axis with more counts sets
  // the feed; a tie goes to the first.
  r.cos = map_units_to_counts(MAP_INTERPRETER, arc_length, first_axis);
  r.sin = map_units_to_counts(MAP_INTERPRETER, arc_length, second_axis);
  const int16_t feed_axis = std::abs(r.sin) > std::abs(r.cos) ? second_axis : first_axis;
  const double larger = std::fabs(double(feed_axis == first_axis ? r.cos : r.sin));
  counts2 += larger * larger;
  axis_move_counts[first_axis] = r.cos;
  axis_move_counts[second_axis] = r.sin;
  axis_move_counts[helix_axis] = int32_t(e);
  for (int16_t axis = AXIS_A; axis <= AXIS_B; ++axis) {
    if (deltas[axis] == 0) continue;
    r.kind[axis] = 3;
    r.target[axis] = axis_targets[axis];
    // An angle cannot be summed with lengths, so the rotary part enters as its path on the axis's
    // diameter.
    const double length = rotary_move_length(MAP_INTERPRETER, deltas[axis], axis);
    const double counts = units_to_counts(deltas[axis], axis);
    units2 += length * length;
    counts2 += counts * counts;
    axis_move_counts[axis] = int32_t(counts);
  }
  // An arc of 30000 with a helix of 40000 makes a path of 50000, stored as 800000 sixteenths.
  r.length_2 = rounded(std::sqrt(units2)) * 16;
  r.value = rounded(std::sqrt(counts2));
  const int16_t code = set_move_feed(&r, CODE_ARC, feed_axis, f);
  if (code < 0) {
    queue_special_block(int16_t(-code));
    return;
  }
  r.code = code;
  // With 30000 counts in the plane and 40000 of helix, u is 5/3 and a radius of 9000 is stored as
  // 15000. One factor for centre and radius keeps them in proportion; 1.0 avoids dividing by zero.
  const double u = larger != 0 ? std::sqrt(counts2) / larger : 1.0;
  r.centre_i = rounded(centre_first * u);
  r.centre_j = rounded(centre_second * u);
  r.radius = rounded(arc_radius * u);
  commit_motion_block();
}

void queue_pocket_arc(int16_t direction, int32_t step, int16_t full) {
  flush_pending_sync_block();
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  // A half circle ends step further along X, towards minus for a negative step; a full one ends
  // where it began.
  if (!full) axis_targets[AXIS_X] += step;
  const int32_t radius = std::abs(step / 2);
  r.radius = radius;
  r.target[AXIS_X] = axis_targets[AXIS_X];
  r.target[AXIS_Y] = axis_targets[AXIS_Y];
  // Plain length, 15708 for a half circle with step 10000; finish_circle_record turns it into
  // sixteenths.
  r.length_2 = rounded(radius * pi * (full ? 2 : 1));
  int16_t first = AXIS_X, second = AXIS_Y;
  if (direction > 0) {
    r.letter = 3;
    // Y is named first here, as build_arc_move does for direction 1, so the X offset goes into
    // centre_j and the axes passed on swap as well.
    r.kind[AXIS_X] = 5;
    r.kind[AXIS_Y] = 4;
    r.centre_i = 0;
    r.centre_j = step / 2;
    first = AXIS_Y, second = AXIS_X;
  } else {
    r.letter = 2;
    r.kind[AXIS_X] = 4;
    r.kind[AXIS_Y] = 5;
    r.centre_i = step / 2;
    r.centre_j = 0;
  }
  const int16_t code = finish_circle_record(&r, first, second);
  if (code < 0) {
    queue_special_block(int16_t(-code));
    return;
  }
  r.code = code;
  commit_motion_block();
}

// Call it once per record: length_2 is converted to counts first and then multiplied by 16 in
// place.
int16_t finish_circle_record(motion_block_rec* record, int16_t first_axis, int16_t second_axis) {
  record->cos = map_units_to_counts(MAP_INTERPRETER, record->length_2, first_axis);
  record->sin = map_units_to_counts(MAP_INTERPRETER, record->length_2, second_axis);
  const bool second_larger = std::abs(record->sin) > std::abs(record->cos);
  record->value = second_larger ? std::abs(record->sin) : std::abs(record->cos);
  record->length_2 *= 16;
  return set_move_feed(record, CODE_ARC, second_larger ? second_axis : first_axis, word('F'));
}

void reset_arc_words() {
  arc_length = 0;
  arc_centre_first = 0;
  arc_centre_second = 0;
  arc_radius = 0;
}
