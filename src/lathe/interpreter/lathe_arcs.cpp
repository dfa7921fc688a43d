// Lathe arcs (CNC thread): G02 and G03 in the plane of G17 (X, Y), G18 (Z, X,
// the lathe's usual plane) or G19 (Y, Z), the centre from R or from the
// centre words, the arc block with its counts and feed, and the G112 arc in
// the Cartesian X-Y plane of polar interpolation. The geometry is worked in
// tenths of the axis unit (X on the radius); the block carries its targets,
// centre offsets, radius and path length in the axis unit, as the block
// preparation converts them, and the radii in counts.
#include <cmath>
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/position_output.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/lathe_parser.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int16_t KIND_ARC_FIRST = 4, KIND_ARC_SECOND = 5, KIND_FEED = 3;
constexpr double two_pi = 6.283185307179586;
constexpr double half_circle_slack = 50.0;  // tenths a chord may exceed 2R by and still run as a half circle
constexpr double radius_tolerance = 105.0;  // tenths the end radius may differ from the start radius by
constexpr double collinear_tolerance = 2.0; // axis units within which start and end count as collinear
constexpr int32_t half_turn = 180000, full_turn = 360000;
constexpr int16_t CLOCKWISE = 2;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
motion_block_rec& write_block() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }
int16_t distance_mode() { return modal_codes[GROUP_DISTANCE]; }
int16_t feed_mode() { return modal_codes[GROUP_FEED_MODE] == 99 ? int16_t(99) : int16_t(98); }
int32_t round_tenths(double v) { return tenths_to_axis_units(int32_t(std::lround(v))); }

// The plane of modal group 2: its first and second axis, the axis outside it, and the centre-word letters.
struct plane_axes {
  int16_t first, second, third;
  char centre_first, centre_second;
};

plane_axes plane_of_block() {
  switch (modal_codes[GROUP_PLANE]) {
    case 17: return {AXIS_X, AXIS_Y, AXIS_Z, 'I', 'J'};
    case 19: return {AXIS_Y, AXIS_Z, AXIS_X, 'J', 'K'};
    default: return {AXIS_Z, AXIS_X, AXIS_Y, 'K', 'I'};
  }
}

// The axis-unit target of the word of axis (X from U or X halved by the
// diameter rule, Z from W or Z, Y from Y), through set_axis_target.
void set_word_target(int16_t axis) {
  if (axis == AXIS_X) {
    if (has('U')) set_axis_target(tenths_to_axis_units(scale_for_diameter(word('U'), AXIS_X, 1)), AXIS_X, 91);
    else if (has('X'))
      set_axis_target(tenths_to_axis_units(scale_for_diameter(word('X'), AXIS_X, 1)), AXIS_X, distance_mode());
  } else if (axis == AXIS_Z) {
    if (has('W')) set_axis_target(tenths_to_axis_units(word('W')), AXIS_Z, 91);
    else if (has('Z')) set_axis_target(tenths_to_axis_units(word('Z')), AXIS_Z, distance_mode());
  } else if (axis == AXIS_Y) {
    if (has('Y')) set_axis_target(tenths_to_axis_units(word('Y')), AXIS_Y, distance_mode());
  } else {
    const char letter = char('A' + (axis - AXIS_A));
    if (has(letter)) set_axis_target(word(letter), axis, distance_mode());
  }
}

bool axis_word_given(int16_t axis) {
  switch (axis) {
    case AXIS_X: return has('X') || has('U');
    case AXIS_Z: return has('Z') || has('W');
    case AXIS_Y: return has('Y');
    default: return has(char('A' + (axis - AXIS_A)));
  }
}

// The signed C travel (0.001 degree) of a G112 arc from the Cartesian start
// to the end, and the end's radius.
int32_t polar_arc_travel(int16_t direction, double sx, double sy, double ex, double ey, double cx, double cy,
                         double radius, int32_t start_angle) {
  int32_t end_angle = 0;
  polar_angle_of_point(int32_t(std::lround(ex)), int32_t(std::lround(ey)), &end_angle);
  const double cross = sx * ey - sy * ex;
  const double dot = sx * ex + sy * ey;
  const bool collinear = std::fabs(sx - ex) <= collinear_tolerance && std::fabs(sy - ey) <= collinear_tolerance;
  int32_t from = start_angle % full_turn;
  if (from < 0) from += full_turn;
  const int16_t turn = direction == CLOCKWISE ? int16_t(-1) : int16_t(1);
  const bool encloses = radius >= std::hypot(cx, cy);
  if (encloses) {
    // Around the origin the angle moves with the arc: the whole way in its direction of turning.
    int32_t t = end_angle - from;
    if (turn > 0 && t <= 0) t += full_turn;
    if (turn < 0 && t >= 0) t -= full_turn;
    if (collinear && dot >= 0) t = turn * full_turn;
    return t;
  }
  int32_t t = std::abs(end_angle - from);
  if (t > half_turn) t = full_turn - t;
  if (!collinear && cross < 0) t = -t;
  return t;
}

}  // namespace

int16_t compute_arc_centre(int16_t direction, double sa, double sb, double ea, double eb, bool by_radius, double r,
                           double ci, double cj, arc_geometry* out) {
  const double da = ea - sa, db = eb - sb;
  const double chord = std::hypot(da, db);
  const int16_t turn = direction == CLOCKWISE ? int16_t(-1) : int16_t(1);
  if (by_radius) {
    if (r == 0) return ALARM_INVALID_R_IN_ARC;
    if (chord == 0) return ALARM_INVALID_XYZ_IN_ARC;
    const double radius = std::fabs(r);
    double h = 0.0, used = radius;
    if (chord > 2.0 * radius + half_circle_slack) return ALARM_INVALID_R_IN_ARC;
    if (chord > 2.0 * radius) used = chord / 2.0;  // a little short: a half circle
    else h = std::sqrt(radius * radius - chord * chord / 4.0);
    // Left of the chord for a counterclockwise arc of positive R; a negative R takes the other side.
    const double side = (r > 0 ? 1.0 : -1.0) * turn;
    out->centre_first = da / 2.0 - side * h * db / chord;
    out->centre_second = db / 2.0 + side * h * da / chord;
    out->radius = used;
  } else {
    if (ci == 0 && cj == 0) return ALARM_INVALID_IJK_IN_ARC;
    out->centre_first = ci;
    out->centre_second = cj;
    out->radius = std::hypot(ci, cj);
    const double end_radius = std::hypot(ea - (sa + ci), eb - (sb + cj));
    if (end_radius == 0 || std::fabs(end_radius - out->radius) > radius_tolerance) return ALARM_INVALID_IJK_IN_ARC;
  }
  // The included angle from the centre, in the direction of turning; a zero chord is a full turn.
  const double v0a = -out->centre_first, v0b = -out->centre_second;
  const double v1a = ea - (sa + out->centre_first), v1b = eb - (sb + out->centre_second);
  double angle = std::atan2(v0a * v1b - v0b * v1a, v0a * v1a + v0b * v1b) * turn;
  if (angle <= 0) angle += two_pi;
  if (chord == 0) angle = two_pi;
  out->length = angle * out->radius;
  return 0;
}

namespace {

// Fills and commits the arc block of the plane axes first and second (the
// targets already set), with the third axis's travel. 0 or the alarm queued.
int16_t build_arc_block(int16_t direction, const plane_axes& p, const arc_geometry& g, bool third_moves) {
  motion_block_rec& r = write_block();
  const int16_t code = check_feed_rate(2, word('F'), block_speed());
  if (code < 0) {
    queue_special_block(int16_t(-code));
    return int16_t(-code);
  }
  r.code = code;
  r.letter = direction;
  r.kind[p.first] = KIND_ARC_FIRST;
  r.target[p.first] = axis_targets[p.first];
  r.kind[p.second] = KIND_ARC_SECOND;
  r.target[p.second] = axis_targets[p.second];
  const int32_t radius_tenths = int32_t(std::lround(g.radius));
  r.cos = tenth_units_to_counts(radius_tenths, p.first);
  r.sin = tenth_units_to_counts(radius_tenths, p.second);
  const int32_t helix_units = std::abs(axis_targets[p.third] - axis_targets_previous[p.third]);
  if (third_moves) {
    const int32_t helix_counts = std::abs(units_to_counts(axis_targets[p.third], p.third) -
                                          units_to_counts(axis_targets_previous[p.third], p.third));
    const int32_t larger = std::abs(r.cos) > std::abs(r.sin) ? std::abs(r.cos) : std::abs(r.sin);
    if (larger < helix_counts) {
      queue_special_block(LALARM_ILLEGAL_SPIRAL_MOTION);
      return LALARM_ILLEGAL_SPIRAL_MOTION;
    }
    r.kind[p.third] = KIND_FEED;
    r.target[p.third] = axis_targets[p.third];
  }
  r.centre_i = round_tenths(g.centre_first);
  r.centre_j = round_tenths(g.centre_second);
  r.radius = round_tenths(g.radius);
  r.length_2 = round_tenths(g.length);
  const int32_t larger = std::abs(r.cos) > std::abs(r.sin) ? std::abs(r.cos) : std::abs(r.sin);
  r.value = larger;
  // The feed along the path.
  const double path_units = std::sqrt(double(helix_units) * helix_units * 100.0 + g.length * g.length) / 10.0;
  const int32_t feed = path_units > 0 ? int32_t(std::lround(double(word('F')) * larger / path_units))
                                      : units_to_counts(word('F'), p.third);
  if (int16_t alarm = set_block_feed(r, feed, feed_mode(), 0)) return alarm;
  css_move_marker = 2;
  commit_motion_block();
  return 0;
}

// The G112 arc: X and Y (Cartesian) from the polar point of the current X radius and C angle.
void build_polar_arc(int16_t direction) {
  if (modal_codes[GROUP_PLANE] != 17) {
    if (has('X') || has('Y') || has('Z') || has('A') || has('B') || has('C')) {
      post_alarm(ALARM_INVALID_CODE_IN_G112);
      return;
    }
  }
  if (has('A') || has('B') || has('C') || has('H') || has('U') || has('W')) {
    post_alarm(ALARM_INVALID_CODE_IN_G112);
    return;
  }
  const int32_t r0 = axis_targets[AXIS_X] + axis_offsets[AXIS_X];
  const int32_t c0 = axis_targets[AXIS_C] + axis_offsets[AXIS_C];
  int32_t sx = 0, sy = 0;
  polar_to_cartesian(r0, c0, &sx, &sy);
  const bool relative = distance_mode() == 91;
  int32_t ex = sx, ey = sy;
  if (has('X')) ex = relative ? sx + tenths_to_axis_units(word('X')) : tenths_to_axis_units(word('X'));
  if (has('Y')) ey = relative ? sy + tenths_to_axis_units(word('Y')) : tenths_to_axis_units(word('Y'));
  arc_geometry g{};
  const bool by_radius = has('R');
  const int16_t alarm = compute_arc_centre(direction, sx * 10.0, sy * 10.0, ex * 10.0, ey * 10.0, by_radius,
                                           double(word('R')) * 10.0, double(word('I')) * 10.0,
                                           double(word('J')) * 10.0, &g);
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (alarm) {
    queue_special_block(alarm);
    return;
  }
  polar_point[0] = ex;
  polar_point[1] = ey;
  const int32_t travel = polar_arc_travel(direction, sx, sy, ex, ey, sx + g.centre_first / 10.0,
                                          sy + g.centre_second / 10.0, g.radius / 10.0, c0);
  set_polar_target(hypot_int(ex, ey), travel);
  motion_block_rec& r = write_block();
  r.block_axis_offsets[0] = units_to_counts(axis_offsets[AXIS_X], AXIS_X);
  r.block_axis_offsets[5] = axis_offsets[AXIS_C] % full_turn;
  r.x_start = tenth_units_to_counts(sx * 10, AXIS_X);
  r.c_start = tenth_units_to_counts(sy * 10, AXIS_X);
  // The arc lies in the Cartesian plane of X and C (C standing for Y).
  const plane_axes p{AXIS_X, AXIS_C, AXIS_Z, 'I', 'J'};
  build_arc_block(direction, p, g, false);
}

}  // namespace

void build_arc_move(int16_t direction) {
  // 1. An axis and its incremental letter together.
  if ((has('X') && has('U')) || (has('Z') && has('W'))) {
    queue_special_block(LALARM_ARC_AXIS_CONFLICT);
    return;
  }
  // 2. G112.
  if (modal_codes[GROUP_POLAR_INTERPOLATION] == G_POLAR_INTERPOLATION) {
    build_polar_arc(direction);
    return;
  }
  // 3. The targets; each travel is kept for the arc.
  const plane_axes p = plane_of_block();
  if (modal_codes[GROUP_PLANE] == 19 && modal_codes[GROUP_CUTTER_COMP] != 40) {
    queue_special_block(ALARM_CUTTER_COMP_WITH_G18_G19);
    return;
  }
  const int32_t start_first = axis_targets[p.first], start_second = axis_targets[p.second];
  for (int16_t axis = AXIS_X; axis <= AXIS_C; ++axis) set_word_target(axis);
  // Under mirror image (G101, G14, the mirror settings) the targets come back
  // reflected about the work zero; the centre words of a mirrored axis are
  // reflected with them and a single mirrored plane axis turns the arc the
  // other way, so the block is the reflection of the programmed arc.
  if (mirror_active && mirror_value(1, p.first) != mirror_value(1, p.second))
    direction = direction == CLOCKWISE ? int16_t(3) : CLOCKWISE;
  const double centre_first = has(p.centre_first) ? mirror_value(word(p.centre_first), p.first) * 10.0 : 0.0;
  const double centre_second = has(p.centre_second) ? mirror_value(word(p.centre_second), p.second) * 10.0 : 0.0;
  // 4-5. The geometry in the plane, in tenths.
  arc_geometry g{};
  int16_t alarm = compute_arc_centre(direction, start_first * 10.0, start_second * 10.0,
                                     axis_targets[p.first] * 10.0, axis_targets[p.second] * 10.0, has('R'),
                                     double(word('R')) * 10.0, centre_first, centre_second, &g);
  const bool third_moves = axis_word_given(p.third);
  if (alarm == 0 && third_moves && modal_codes[GROUP_PLANE] != 17) {
    const double travel = std::fabs(double(axis_targets[p.third] - axis_targets_previous[p.third])) * 10.0;
    if (g.length < travel) alarm = ALARM_MOTION_IN_G93;
  }
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (alarm) {
    queue_special_block(alarm);
    return;
  }
  // 6.
  build_arc_block(direction, p, g, third_moves);
}

int16_t queue_profile_arc(int16_t kind, int32_t x_tenths, int32_t z_tenths, int32_t radius_tenths) {
  // The arc of a G18 program block, absolute, given by its radius.
  const plane_axes p{AXIS_Z, AXIS_X, AXIS_Y, 'K', 'I'};
  const int32_t start_first = axis_targets[p.first], start_second = axis_targets[p.second];
  set_axis_target(tenths_to_axis_units(z_tenths), AXIS_Z, 90);
  set_axis_target(tenths_to_axis_units(scale_for_diameter(x_tenths, AXIS_X, 1)), AXIS_X, 90);
  arc_geometry g{};
  const int16_t alarm = compute_arc_centre(kind, start_first * 10.0, start_second * 10.0, axis_targets[p.first] * 10.0,
                                           axis_targets[p.second] * 10.0, true, double(radius_tenths), 0.0, 0.0, &g);
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (alarm) {
    queue_special_block(alarm);
    return alarm;
  }
  return build_arc_block(kind, p, g, false);
}
