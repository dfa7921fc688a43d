// The ",C"/",R" corner of the profile capture (CNC thread): the same corner
// record and geometry as the program run, fed from the profile reader's
// point and element instead of the parsed block, in the X-Z plane (Z the
// first axis, X the second, halved on a diameter axis).
#include <cstdlib>

#include "executive/position_output.h"
#include "interpreter/arcs.h"
#include "interpreter/axis_targets.h"
#include "interpreter/corner_rounding.h"
#include "lathe/interpreter/corners.h"
#include "interpreter/block_parser.h"
#include "lathe/interpreter/profile_capture.h"

namespace {

// The arc data of the profile element from s to e (geometry units); 0 or a negated arc alarm.
int16_t profile_arc_data(int16_t direction, const int32_t* s, const int32_t* e, int32_t* centre, int32_t* radius) {
  const bool by_r = (block_letters & letter_bit('R')) != 0;
  const bool by_centre = (block_letters & (letter_bit('I') | letter_bit('K'))) != 0;
  const int32_t k = by_centre ? profile_element.centre_k : default_k;
  const int32_t i = by_centre ? profile_element.centre_i : default_i;
  if (int16_t r = corner_arc_centre(direction, e[0] - s[0], e[1] - s[1], by_r ? int16_t(-1) : int16_t(0),
                                    profile_element.radius, k, i))
    return r;
  centre[0] = arc_centre_first;
  centre[1] = arc_centre_second;
  *radius = arc_radius;
  return 0;
}

int16_t arc_direction(int16_t code) { return code == 2 ? int16_t(-1) : code == 3 ? int16_t(1) : int16_t(0); }

// Step 1: the corner block's start, its end (the corner) and the corner's kind.
int16_t profile_corner_start() {
  corner.corner_axes[0] = AXIS_Z;
  corner.corner_axes[1] = AXIS_X;
  corner.corner_start[0] = last_profile_z;
  corner.corner_start[1] = profile_corner_scale(last_profile_x, AXIS_X, 1);
  corner.corner_point[0] = current_z;
  corner.corner_point[1] = profile_corner_scale(current_x, AXIS_X, 1);
  corner.corner_is_chamfer = corner_kind == 1 ? int16_t(-1) : int16_t(0);
  corner.corner_is_radius = corner_kind == 2 ? int16_t(-1) : int16_t(0);
  corner.corner_size = std::abs(corner_kind == 1 ? chamfer_size : corner_radius);
  corner.first_direction = arc_direction(profile_motion_code);
  corner.first_centre[0] = corner.first_centre[1] = corner.first_radius = 0;
  if (corner.first_direction == 0) return 0;
  const int16_t e = profile_arc_data(corner.first_direction, corner.corner_start, corner.corner_point,
                                     corner.first_centre, &corner.first_radius);
  return int16_t(e < 0 ? -e : e);
}

// Step 2: the end move's end and arc data.
int16_t profile_corner_end() {
  corner.second_end[0] = current_z;
  corner.second_end[1] = profile_corner_scale(current_x, AXIS_X, 1);
  corner.second_direction = arc_direction(profile_motion_code);
  corner.second_centre[0] = corner.second_centre[1] = corner.second_radius = 0;
  if (corner.second_direction == 0) return 0;
  const int16_t e = profile_arc_data(corner.second_direction, corner.corner_point, corner.second_end,
                                     corner.second_centre, &corner.second_radius);
  return int16_t(e < 0 ? -e : e);
}

// The corner by the same table as the program run's; every chamfer takes the
// chord form, which queues nothing, so the capture queues the one alarm.
int16_t compute_profile_corner() {
  if (corner.corner_is_chamfer) {
    corner_moves m{};
    m.x1 = corner.corner_start[0], m.y1 = corner.corner_start[1];
    m.x2 = corner.corner_point[0], m.y2 = corner.corner_point[1];
    m.x3 = corner.second_end[0], m.y3 = corner.second_end[1];
    m.dir1 = corner.first_direction, m.i1 = corner.first_centre[0], m.j1 = corner.first_centre[1];
    m.r1 = corner.first_radius;
    m.dir2 = corner.second_direction, m.i2 = corner.second_centre[0], m.j2 = corner.second_centre[1];
    m.r2 = corner.second_radius;
    corner_result p{};
    if (int16_t r = chamfer_with_arcs(m, corner.corner_size, &p)) return int16_t(-r);
    corner.first_new_end[0] = p.ax, corner.first_new_end[1] = p.ay;
    corner.second_new_start[0] = p.bx, corner.second_new_start[1] = p.by;
    corner.radius_direction = 0;
    return 0;
  }
  bool queued = false;
  const int16_t r = compute_corner(&queued);
  return int16_t(r < 0 ? -r : r);
}

// The shortened corner block: where it now ends, its motion code and radius.
void profile_corner_results() {
  current_z = corner.first_new_end[0];
  current_x = profile_corner_scale(corner.first_new_end[1], AXIS_X, 0);
  profile_motion_code = corner_motion_code;
  profile_element.radius = std::abs(corner.first_radius);
}

// Step 3: the corner move (its end, motion code and radius) in the element.
void profile_corner_element() {
  current_z = corner.second_new_start[0];
  current_x = profile_corner_scale(corner.second_new_start[1], AXIS_X, 0);
  profile_motion_code = corner.corner_is_chamfer ? int16_t(1) : corner.radius_direction < 0 ? int16_t(2) : int16_t(3);
  profile_element.radius = corner.corner_is_chamfer ? 0 : corner.corner_size;
  profile_element.centre_i = profile_element.centre_k = 0;
  block_letters |= letter_bit('X') | letter_bit('Z');
}

}  // namespace

int32_t profile_corner_scale(int32_t value, int16_t axis, int16_t halve) {
  return scale_for_diameter(value, axis, halve);
}

int16_t profile_corner_step() {
  switch (corner_step) {
    case 1:
      return profile_corner_start();
    case 2: {
      if (int16_t e = profile_corner_end()) return e;
      if (int16_t e = compute_profile_corner()) return e;
      profile_corner_results();
      return 0;
    }
    case 3:
      profile_corner_element();
      return 0;
    default:
      return 0;
  }
}
