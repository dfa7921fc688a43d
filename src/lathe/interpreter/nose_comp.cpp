// Tool-nose radius compensation (CNC thread): the nose radius and tip of the
// tool offset, the plane, start and exit, and the corner between the held
// block and the new one classified and resolved.
#include "lathe/interpreter/nose_comp.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_comp_blocks.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/nose_comp_blocks.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

nose_comp_rec nose_comp;

namespace {

constexpr int16_t CODE_ARC = 2;
constexpr int16_t G02 = 2, G03 = 3;

bool left_or_right(int16_t g) { return g == 41 || g == 42; }
int16_t other_side(int16_t g) { return g == 41 ? int16_t(42) : int16_t(41); }
bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }

// The plane of modal group 2; false in G17 unless G112 polar interpolation is
// on, where the plane is Cartesian X and Y (elements 0 and 1 of the points).
bool set_plane_axes() {
  switch (modal_codes[GROUP_PLANE]) {
    case 17:
      if (!nose_comp_polar()) return false;
      nose_comp.first_axis = AXIS_X;
      nose_comp.second_axis = AXIS_Y;
      return true;
    case 18:
      nose_comp.first_axis = AXIS_Z;
      nose_comp.second_axis = AXIS_X;
      return true;
    case 19:
      nose_comp.first_axis = AXIS_Y;
      nose_comp.second_axis = AXIS_Z;
      return true;
    default:
      return false;
  }
}

// The engine's point of a block's targets: the targets, with Cartesian X
// and Y in elements 0 and 1 under G112.
void plane_point(const int32_t* targets, int32_t* out) {
  for (int16_t a = 0; a < 6; ++a) out[a] = targets[a];
  if (nose_comp_polar()) polar_target_point(targets[AXIS_X], targets[AXIS_C], &out[0], &out[1]);
}

struct corner : comp_corner_blocks {
  bool cancelling, first_corner;
  int16_t side;             // the side of the held block
  double u1, u2, v1, v2;    // exit and entry directions scaled to the nose radius
  double a1, a2, b1, b2;    // the offsets of the held end and of the new start on the side
  int16_t cross, dot;       // signs of the turn
};

// The corner steps below are kept apart from the MILL's cutter compensation
// (src/interpreter/cutter_compensation.cpp), which walks the same steps with
// its own block store and no nose tip; a fix to one is made in both.
// The held block ends at (d1, d2) from the corner; the new block becomes held.
void finish_and_hold(corner& c, double d1, double d2) {
  if (set_held_block_end(d1, d2) == 0) comp_held_slot = c.new_slot;
}

// Moves the new block on and puts a line of (d1, d2) in front of it.
bool insert_line(corner& c, double d1, double d2) {
  if (comp_held_slot < 0) return false;
  const int16_t next = insert_block_copy(c.new_slot);
  if (next < 0) return false;
  c.new_slot = next;
  return fill_corner_line(d1, d2) == 0;
}

void alarm_block(const corner& c, int16_t alarm, bool ends) {
  motion_queue[c.held_slot].code = int16_t(-alarm);
  read_ahead_running = 0;
  if (ends) comp_held_slot = -1;
}

void outside_corner(corner& c) {
  const bool type43 = get_setting(SETTING_CUTTER_COMP_TYPE) != 0;
  if (c.first_corner && type43) return finish_and_hold(c, c.b1, c.b2);
  if (c.cancelling && type43) return finish_and_hold(c, c.a1, c.a2);
  if (get_setting(SETTING_CUTTER_COMPENSATION) != 0) {
    // An arc of the nose radius about the programmed corner.
    if (set_held_block_end(c.a1, c.a2) != 0) return;
    comp_held_slot = c.new_slot;
    const int16_t next = insert_block_copy(c.new_slot);
    if (next < 0) return;
    c.new_slot = next;
    fill_corner_arc(c.a1, c.a2, c.b1, c.b2);
    return;
  }
  // Straight extensions of the two offset elements.
  const bool held_line = !c.held_arc;
  if (c.dot < 0) {
    // Sharper than 90 degrees: each element out by R, joined by one line.
    if (set_held_block_end(c.a1 + (held_line ? c.u1 : 0), c.a2 + (held_line ? c.u2 : 0)) != 0) return;
    comp_held_slot = c.new_slot;
    if (!held_line && !insert_line(c, c.u1, c.u2)) return;
    if (!insert_line(c, c.b1 - c.v1 - c.a1 - c.u1, c.b2 - c.v2 - c.a2 - c.u2)) return;
    if (c.new_arc) insert_line(c, c.v1, c.v2);
    return;
  }
  const double r = nose_comp.nose_radius;
  const double h = std::hypot(c.a1 - c.b1, c.a2 - c.b2) / 2;
  const double rr = r * r - h * h;
  const double t = rr > 0 ? h / std::sqrt(rr) : 0;
  const double e1 = std::round(t * c.u1), e2 = std::round(t * c.u2);
  if (set_held_block_end(c.a1 + (held_line ? e1 : 0), c.a2 + (held_line ? e2 : 0)) != 0) return;
  comp_held_slot = c.new_slot;
  if (!held_line && !insert_line(c, e1, e2)) return;
  if (c.new_arc) insert_line(c, c.b1 - c.a1 - e1, c.b2 - c.a2 - e2);
}

// 1 when the nose runs on the outside of an arc (G41 clockwise, G42 counter-clockwise), else -1.
int sign_of_arc(const motion_block_rec& r, int16_t side) {
  const bool cw = r.letter == G02;
  return (side == 41 && cw) || (side == 42 && !cw) ? 1 : -1;
}

void inside_corner(corner& c) {
  const double r = nose_comp.nose_radius;
  const double in1 = nose_comp.exit_vector[0], in2 = nose_comp.exit_vector[1];
  const double out1 = nose_comp.entry_vector[0], out2 = nose_comp.entry_vector[1];
  if (!c.held_arc && !c.new_arc) {
    if (c.first_corner) return finish_and_hold(c, c.b1, c.b2);
    if (c.cancelling) return finish_and_hold(c, c.a1, c.a2);
    // The crossing of the two offset lines.
    const double s1 = c.a1 + c.b1, s2 = c.a2 + c.b2;
    const double sa = s1 * c.a1 + s2 * c.a2;
    if (sa == 0) return finish_and_hold(c, c.a1, c.a2);
    return finish_and_hold(c, s1 * r * r / sa, s2 * r * r / sa);
  }
  if (!c.held_arc) {
    // Line to arc: the held line's offset line meets the arc's offset circle.
    const int sign = sign_of_arc(*c.next, c.side);
    const double h = std::hypot(out1, out2) + sign * r;
    if (h < 0) return alarm_block(c, ALARM_TOOL_TOO_BIG, true);
    if (c.first_corner) return finish_and_hold(c, c.b1, c.b2);
    double r1 = out1, r2 = out2;  // centre to the arc's start
    comp_turn(&r1, &r2, c.next->letter == G02);
    double t1, t2;
    intersect_line_circle(c.a1 + r1, c.a2 + r2, h, in1, in2, &t1, &t2);
    const double t = sign < 0 ? t2 : t1;
    return finish_and_hold(c, c.a1 + t * in1, c.a2 + t * in2);
  }
  if (!c.new_arc) {
    // Arc to line: the new line's offset line meets the held arc's offset circle.
    const int sign = sign_of_arc(*c.held, c.side);
    const double h = std::hypot(in1, in2) + sign * r;
    if (h < 0) return alarm_block(c, ALARM_TOOL_TOO_BIG, true);
    if (c.cancelling) return finish_and_hold(c, c.a1, c.a2);
    double r1 = in1, r2 = in2;  // centre to the arc's end
    comp_turn(&r1, &r2, c.held->letter == G02);
    double t1, t2;
    intersect_line_circle(c.b1 + r1, c.b2 + r2, h, out1, out2, &t1, &t2);
    const double t = sign > 0 ? t2 : t1;
    return finish_and_hold(c, c.b1 + t * out1, c.b2 + t * out2);
  }
  // Arc to arc: the two offset circles meet.
  const double h1 = std::hypot(in1, in2) + sign_of_arc(*c.held, c.side) * r;
  const double h2 = std::hypot(out1, out2) + sign_of_arc(*c.next, c.side) * r;
  if (h1 < 0 || h2 < 0) return alarm_block(c, ALARM_TOOL_TOO_BIG, true);
  double c11 = in1, c12 = in2, c21 = out1, c22 = out2;  // corner to the centres
  comp_turn(&c11, &c12, c.held->letter != G02);
  comp_turn(&c21, &c22, c.next->letter != G02);
  const double o1 = c21 - c11, o2 = c22 - c12, d2 = o1 * o1 + o2 * o2;
  if (d2 == 0) return alarm_block(c, LALARM_NO_INTERSECTION_TO_OFFSETS, true);
  const double u = (h1 * h1 - h2 * h2) / (2 * d2) + 0.5;
  const double v2 = h1 * h1 / d2 - u * u;
  if (v2 < 0) return alarm_block(c, LALARM_NO_INTERSECTION_TO_OFFSETS, true);
  double v = std::sqrt(v2);
  if (c.side == 42) v = -v;
  double n1 = o1, n2 = o2;
  comp_turn(&n1, &n2, c.held->letter == c.next->letter);
  finish_and_hold(c, c11 + u * o1 + v * n1, c12 + u * o2 + v * n2);
}

// The direction at the end of the held block and at the start of the new one.
void corner_directions(const corner& c) {
  const int16_t f = nose_comp.first_axis, s = nose_comp.second_axis;
  const motion_block_rec& h = *c.held;
  const int32_t e1 = nose_comp.held_program_end[f], e2 = nose_comp.held_program_end[s];
  if (c.held_arc) {
    const int32_t m1 = nose_comp.held_program_start[f] + h.centre_i;
    const int32_t m2 = nose_comp.held_program_start[s] + h.centre_j;
    if (h.letter == G02) nose_comp.exit_vector[0] = e2 - m2, nose_comp.exit_vector[1] = m1 - e1;
    else nose_comp.exit_vector[0] = m2 - e2, nose_comp.exit_vector[1] = e1 - m1;
  } else {
    nose_comp.exit_vector[0] = e1 - nose_comp.held_program_start[f];
    nose_comp.exit_vector[1] = e2 - nose_comp.held_program_start[s];
  }
  const motion_block_rec& n = *c.next;
  if (c.new_arc) {
    if (n.letter == G02) nose_comp.entry_vector[0] = -n.centre_j, nose_comp.entry_vector[1] = n.centre_i;
    else nose_comp.entry_vector[0] = n.centre_j, nose_comp.entry_vector[1] = -n.centre_i;
    return;
  }
  // A G40 block with I or K leaves in the direction they give (K along Z, I along X).
  const int16_t g = modal_codes[GROUP_NONMODAL];
  if (c.cancelling && (has('I') || has('K')) && g != 90 && g != 94 && modal_codes[GROUP_MOTION] != 90 &&
      modal_codes[GROUP_MOTION] != 94) {
    const int32_t k = word('K'), i = word('I');
    const int32_t d1 = f == AXIS_Z ? k : f == AXIS_Y ? 0 : i;
    const int32_t d2 = s == AXIS_X ? i : s == AXIS_Z ? k : 0;
    if (d1 != 0 || d2 != 0) {
      nose_comp.entry_vector[0] = d1;
      nose_comp.entry_vector[1] = d2;
      return;
    }
  }
  int32_t target[6];
  plane_point(axis_targets, target);
  nose_comp.entry_vector[0] = target[f] - e1;
  nose_comp.entry_vector[1] = target[s] - e2;
}

// The vectors of length R along both directions and the signs of the turn:
// 1000 x sin and 1000 x cos rounded, so turns below about 0.03 degree count as straight.
void corner_vectors(corner& c) {
  double x1 = nose_comp.exit_vector[0], x2 = nose_comp.exit_vector[1];
  double y1 = nose_comp.entry_vector[0], y2 = nose_comp.entry_vector[1];
  // A move of no length in the plane takes the other's direction: no turn.
  if (x1 == 0 && x2 == 0) x1 = y1, x2 = y2;
  if (y1 == 0 && y2 == 0) y1 = x1, y2 = x2;
  const double r = nose_comp.nose_radius;
  const double lx = std::hypot(x1, x2), ly = std::hypot(y1, y2);
  c.u1 = r * x1 / lx;
  c.u2 = r * x2 / lx;
  c.v1 = r * y1 / ly;
  c.v2 = r * y2 / ly;
  const double cross = c.u2 * c.v1 - c.u1 * c.v2;
  const double dot = c.u1 * c.v1 + c.u2 * c.v2;
  const double scale = std::hypot(dot, cross) / 1000;
  const double sc = scale != 0 ? std::round(cross / scale) : 0, sd = scale != 0 ? std::round(dot / scale) : 0;
  c.cross = sc > 0 ? int16_t(1) : sc < 0 ? int16_t(-1) : int16_t(0);
  c.dot = sd > 0 ? int16_t(1) : sd < 0 ? int16_t(-1) : int16_t(0);
}

// Case of a reversal by the kinds of the two blocks: 1 as a right turn, 2 as a left turn, 3 outside.
int16_t reversal_case(const corner& c) {
  if (!c.held_arc) return !c.new_arc ? 3 : c.next->letter == G02 ? 2 : 1;
  const double rin = std::round(std::hypot(nose_comp.exit_vector[0], nose_comp.exit_vector[1]));
  const double rout = std::round(std::hypot(nose_comp.entry_vector[0], nose_comp.entry_vector[1]));
  if (c.held->letter == G02) {
    if (!c.new_arc || c.next->letter == G02) return 2;
    return rout == rin ? 3 : rout < rin ? 1 : 2;
  }
  if (!c.new_arc || c.next->letter == G03) return 1;
  return rout == rin ? 3 : rout < rin ? 2 : 1;
}

void compensate_corner(int16_t mode) {
  corner c{};
  open_comp_corner(c);
  c.cancelling = !left_or_right(mode) || nose_comp.nose_radius == 0;
  c.first_corner = c.held_slot == comp_entry_slot;
  c.side = nose_comp.previous_nose_comp_mode;
  corner_directions(c);
  const bool no_exit = nose_comp.exit_vector[0] == 0 && nose_comp.exit_vector[1] == 0;
  const bool no_entry = nose_comp.entry_vector[0] == 0 && nose_comp.entry_vector[1] == 0;
  if (nose_comp.nose_radius == 0 || (no_exit && no_entry)) {
    // No corner to resolve: the held block ends where the path stands.
    const int16_t f = nose_comp.first_axis, s = nose_comp.second_axis;
    if (nose_comp.nose_radius == 0) return finish_and_hold(c, 0, 0);
    const double d1 = double(nose_comp.compensated_end[f]) - nose_comp.held_program_end[f] + tip_offset(f);
    const double d2 = double(nose_comp.compensated_end[s]) - nose_comp.held_program_end[s] + tip_offset(s);
    return finish_and_hold(c, d1, d2);
  }
  corner_vectors(c);
  comp_side_normal(c.u1, c.u2, c.side, &c.a1, &c.a2);
  comp_side_normal(c.v1, c.v2, c.side, &c.b1, &c.b2);
  // A change of side onto an arc: a line joins the two offsets at the arc's start.
  if (left_or_right(mode) && mode != c.side && c.new_arc) {
    double n1, n2;
    comp_side_normal(c.v1, c.v2, mode, &n1, &n2);
    if (set_held_block_end(c.a1, c.a2) != 0) return;
    comp_held_slot = c.new_slot;
    insert_line(c, n1 - c.a1, n2 - c.a2);
    return;
  }
  int16_t turn_sign = c.cross;
  bool outside = false;
  if (turn_sign == 0) {
    if (c.dot > 0) return finish_and_hold(c, c.a1, c.a2);
    const int16_t k = reversal_case(c);
    if (k == 3) {
      if (c.new_arc && ((c.next->letter == G03) != (c.side == 41))) return alarm_block(c, LALARM_GROOVE_TOO_SMALL, false);
      outside = true;
    } else {
      turn_sign = k == 1 ? int16_t(1) : int16_t(-1);
    }
  }
  if (!outside) outside = (turn_sign > 0) == (c.side == 41);
  if (outside) outside_corner(c);
  else inside_corner(c);
}

}  // namespace

bool nose_comp_polar() {
  return modal_codes[GROUP_PLANE] == 17 && modal_codes[GROUP_POLAR_INTERPOLATION] == G_POLAR_INTERPOLATION;
}

void polar_target_point(int32_t x_target, int32_t c_target, int32_t* x, int32_t* y) {
  polar_to_cartesian(x_target + axis_offsets[AXIS_X], c_target + axis_offsets[AXIS_C], x, y);
}

int32_t tip_offset(int16_t axis) {
  if (modal_codes[GROUP_PLANE] != 18) return 0;
  const int32_t r = nose_comp.nose_radius;
  switch (axis) {
    case AXIS_X:
      switch (nose_comp.tip_direction) {
        case 3: case 4: case 8: return r;
        case 1: case 2: case 6: return -r;
        default: return 0;
      }
    case AXIS_Z:
      switch (nose_comp.tip_direction) {
        case 2: case 3: case 7: return r;
        case 1: case 4: case 5: return -r;
        default: return 0;
      }
    default:
      return 0;
  }
}

void load_nose_radius() {
  const int16_t n = tool_offset_number;
  if (n < 1 || n > tool_offset_count) {
    nose_comp.nose_radius = 0;
    nose_comp.tip_direction = 0;
    return;
  }
  nose_comp.nose_radius = tool_offset_axis_value(TOOL_RADIUS_GEOMETRY, n - 1) +
                          tool_offset_axis_value(TOOL_RADIUS_WEAR, n - 1);
  const uint8_t tip = tool_tips[n - 1];
  nose_comp.tip_direction = tip <= 9 ? tip : 0;
}

void run_nose_compensation() {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  motion_block_rec& b = motion_queue[slot];
  // 1. The plane; an in-plane axis that does not move carries no word.
  if (!set_plane_axes()) return;
  const bool polar = nose_comp_polar();
  int32_t start[6], end[6];
  plane_point(last_move_targets, start);
  plane_point(axis_targets, end);
  // Under G112 the block moves X and C; both carry no word while the
  // Cartesian point stays.
  const int16_t f = nose_comp.first_axis, s = nose_comp.second_axis;
  const int16_t bf = polar ? AXIS_X : f, bs = polar ? AXIS_C : s;
  if (b.code != CODE_ARC) {
    if (polar) {
      if (start[0] == end[0] && start[1] == end[1]) b.kind[AXIS_X] = b.kind[AXIS_C] = 0;
    } else {
      for (const int16_t a : {f, s})
        if (axis_targets[a] == last_move_targets[a]) b.kind[a] = 0;
    }
  }
  // 2. Nothing in the plane.
  if (b.kind[bf] == 0 && b.kind[bs] == 0) return;
  // 3. Radius and side.
  const int16_t entry_mode = modal_codes[GROUP_CUTTER_COMP];
  int16_t mode = left_or_right(entry_mode) ? entry_mode : int16_t(40);
  if (mode != 40) load_nose_radius();
  if (nose_comp.nose_radius < 0) {
    nose_comp.nose_radius = -nose_comp.nose_radius;
    if (mode != 40) mode = other_side(mode);
  }
  nose_comp.nose_comp_mode = mode;
  if (comp_held_slot < 0) {
    // 4. Compensation starts, never on an arc.
    if (nose_comp.nose_radius > 0 && mode != 40) {
      if (b.code == CODE_ARC) {
        pending_stop_code = ALARM_CUTTER_COMP_BEGINS_ON_ARC;
        read_ahead_running = 0;
        b.code = -ALARM_CUTTER_COMP_BEGINS_ON_ARC;
      } else {
        comp_held_slot = comp_entry_slot = slot;
        for (int16_t a = 0; a < 6; ++a) nose_comp.compensated_end[a] = start[a];
      }
    }
  } else if (nose_comp.nose_radius >= 0) {
    // 5. The corner; G40 or a radius of 0 ends compensation with this block.
    compensate_corner(mode);
    comp_entry_slot = -1;
    if ((mode == 40 || nose_comp.nose_radius == 0) && comp_held_slot >= 0) {
      end_nose_compensation();
      comp_held_slot = -1;
    }
  }
  // 6. The held block's programmed start and end.
  nose_comp.previous_nose_comp_mode = mode;
  nose_comp.nose_comp_mode = entry_mode;
  for (int16_t a = 0; a < 6; ++a) {
    nose_comp.held_program_start[a] = start[a];
    nose_comp.held_program_end[a] = end[a];
  }
}

void release_held_block() {
  if (comp_held_slot < 0) return;
  const int16_t f = nose_comp.first_axis, s = nose_comp.second_axis;
  const motion_block_rec& h = motion_queue[comp_held_slot];
  const int32_t e1 = nose_comp.held_program_end[f], e2 = nose_comp.held_program_end[s];
  double x1, x2;  // the direction at the held block's end
  if (h.code == CODE_ARC) {
    const int32_t m1 = nose_comp.held_program_start[f] + h.centre_i;
    const int32_t m2 = nose_comp.held_program_start[s] + h.centre_j;
    if (h.letter == G02) x1 = e2 - m2, x2 = m1 - e1;
    else x1 = m2 - e2, x2 = e1 - m1;
  } else {
    x1 = e1 - nose_comp.held_program_start[f];
    x2 = e2 - nose_comp.held_program_start[s];
  }
  const double r = nose_comp.nose_radius, l = std::hypot(x1, x2);
  double a1 = 0, a2 = 0;
  if (r > 0 && l > 0) {
    comp_side_normal(r * x1 / l, r * x2 / l, nose_comp.previous_nose_comp_mode, &a1, &a2);
  } else if (r > 0) {
    // A block of no length in the plane ends where the path stands.
    a1 = double(nose_comp.compensated_end[f]) - e1 + tip_offset(f);
    a2 = double(nose_comp.compensated_end[s]) - e2 + tip_offset(s);
  }
  set_held_block_end(a1, a2);
  comp_held_slot = -1;
  comp_entry_slot = -1;
}

void reset_nose_comp_words() {
  nose_comp.nose_comp_mode = 40;
  nose_comp.previous_nose_comp_mode = 40;
  nose_comp.nose_radius = 0;
  nose_comp.tip_direction = 0;
  nose_comp.first_axis = AXIS_Z;
  nose_comp.second_axis = AXIS_X;
  for (int16_t a = 0; a < 6; ++a) {
    nose_comp.compensated_end[a] = 0;
    nose_comp.held_program_start[a] = 0;
    nose_comp.held_program_end[a] = 0;
  }
  nose_comp.exit_vector[0] = nose_comp.exit_vector[1] = 0;
  nose_comp.entry_vector[0] = nose_comp.entry_vector[1] = 0;
}
