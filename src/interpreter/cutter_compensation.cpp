// Cutter radius compensation (CNC thread): the side and radius of each
// committed X/Y move, the corner between the held move and the new one
// classified and resolved, entry and exit.
#include "interpreter/cutter_compensation.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_comp_blocks.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/pocket_cycle.h"
#include "interpreter/read_ahead.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"

int16_t comp_held_slot = -1;
int16_t comp_entry_slot = -1;
int32_t comp_radius;
int16_t comp_side;
int32_t comp_prog_start[5];
int32_t comp_prog_end[5];
int32_t comp_position[5];
int32_t comp_dir_in[2];
int32_t comp_dir_out[2];
double u1x, u1y, u2x, u2y, otpq, inpq;

namespace {

constexpr int16_t CODE_ARC = 2;

bool left_or_right(int16_t g) { return g == 41 || g == 42; }
bool group_id(int32_t v) { return v >= 1000 && v <= 2999; }

// The radius of the block's D (or the tool-management D-CODE), halved when
// the offsets hold diameters; may be negative.
int32_t tool_radius_of_block() {
  const int32_t d = block_word_values[letter_slot('D')];
  int32_t n = 0;
  if (d >= 1 && d <= offset_tool_count) {
    n = d;
  } else if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && group_id(active_tool_group_code) && group_id(d)) {
    n = tool_group_diameter_offset;
  }
  if (n < 1 || n > tool_offset_count) return 0;
  int32_t r = tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, n - 1) + tool_offset_axis_value(TOOL_DIAMETER_WEAR, n - 1);
  if (get_setting(SETTING_TOOL_OFFSET_MEASURE) != 0) r >>= 1;
  return r;
}

bool one_of_x_y_mirrored() {
  if (!mirror_active) return false;
  return ((mirror_bits & mirror_bit(AXIS_X)) != 0) != ((mirror_bits & mirror_bit(AXIS_Y)) != 0);
}

int16_t other_side(int16_t g) { return g == 41 ? int16_t(42) : int16_t(41); }

// I and J (along X and Y) of an arc record, whose first arc axis is X when clockwise.
void arc_offsets(const motion_block_rec& r, double* i, double* j) {
  if (r.letter == 2) *i = r.centre_i, *j = r.centre_j;
  else *i = r.centre_j, *j = r.centre_i;
}

struct corner : comp_corner_blocks {
  bool cancelling;
  int16_t side;
  double ax, ay, bx, by;
};

// The corner steps below are kept apart from the LATHE's nose compensation
// (src/lathe/interpreter/nose_comp.cpp), which walks the same steps with its
// own block store and the nose's tip; a fix to one is made in both.
// The held block ends at (dx, dy) from the corner; the new block becomes held.
void finish_and_hold(const corner& c, double dx, double dy) {
  if (finish_held_block(dx, dy) == 0) comp_held_slot = c.new_slot;
}

// Shifts the new block on and inserts a line of (dx, dy) in front of it.
bool insert_line(corner& c, double dx, double dy) {
  if (comp_held_slot < 0) return false;
  const int16_t next = shift_block_forward(c.new_slot);
  if (next < 0) return false;
  c.new_slot = next;
  return insert_line_block(dx, dy) == 0;
}

void tool_too_big(const corner& c) {
  motion_queue[c.held_slot].code = -ALARM_TOOL_TOO_BIG;
  read_ahead_running = 0;
  comp_held_slot = -1;
}

void outside_corner(corner& c) {
  const bool type43 = get_setting(SETTING_CUTTER_COMP_TYPE) != 0;
  if (c.held_slot == comp_entry_slot && type43) return finish_and_hold(c, c.bx, c.by);
  if (c.cancelling && type43) return finish_and_hold(c, c.ax, c.ay);
  if (get_setting(SETTING_CUTTER_COMPENSATION) != 0) {
    // A corner arc of radius R about the programmed corner.
    if (finish_held_block(c.ax, c.ay) != 0) return;
    const int16_t next = shift_block_forward(c.new_slot);
    if (next < 0) return;
    c.new_slot = next;
    insert_corner_arc_block(c.ax, c.ay, c.bx, c.by);
    return;
  }
  // The offset lines extended towards their intersection.
  const double e1x = u1x, e1y = u1y, e2x = u2x, e2y = u2y;
  if (inpq < 0) {
    // More than 90 degrees: out by R along both moves, joined by a line.
    if (!c.held_arc) {
      if (finish_held_block(c.ax + e1x, c.ay + e1y) != 0) return;
      comp_held_slot = c.new_slot;
    } else {
      if (finish_held_block(c.ax, c.ay) != 0) return;
      comp_held_slot = c.new_slot;
      if (!insert_line(c, e1x, e1y)) return;
    }
    if (!insert_line(c, c.bx - e2x - c.ax - e1x, c.by - e2y - c.ay - e1y)) return;
    if (c.new_arc) insert_line(c, e2x, e2y);
    return;
  }
  const double h = std::hypot(c.ax - c.bx, c.ay - c.by) / 2;
  const double rr = double(comp_radius) * comp_radius - h * h;
  const double t = rr > 0 ? h / std::sqrt(rr) : 0;
  const double fx = std::round(t * e1x), fy = std::round(t * e1y);
  if (!c.held_arc) {
    if (finish_held_block(c.ax + fx, c.ay + fy) != 0) return;
    comp_held_slot = c.new_slot;
  } else {
    if (finish_held_block(c.ax, c.ay) != 0) return;
    comp_held_slot = c.new_slot;
    if (!insert_line(c, fx, fy)) return;
  }
  if (c.new_arc) insert_line(c, c.bx - c.ax - fx, c.by - c.ay - fy);
}

// 1 when the tool runs on the outside of an arc (G41 clockwise, G42 counter-clockwise), else -1.
int sign_of_arc(const motion_block_rec& r, int16_t side) {
  const bool cw = r.letter == 2;
  return (side == 41 && cw) || (side == 42 && !cw) ? 1 : -1;
}

void inside_corner(corner& c) {
  const double R = comp_radius;
  const double inx = comp_dir_in[0], iny = comp_dir_in[1], outx = comp_dir_out[0], outy = comp_dir_out[1];
  if (!c.held_arc && !c.new_arc) {
    if (c.held_slot == comp_entry_slot) return finish_and_hold(c, c.bx, c.by);
    if (c.cancelling) return finish_and_hold(c, c.ax, c.ay);
    const double sx = c.ax + c.bx, sy = c.ay + c.by;
    const double sa = sx * c.ax + sy * c.ay;
    if (sa == 0) return finish_and_hold(c, c.ax, c.ay);
    return finish_and_hold(c, sx * R * R / sa, sy * R * R / sa);
  }
  if (!c.held_arc) {
    // Line to arc: the held line's offset line meets the arc's offset circle.
    const int sign = sign_of_arc(*c.next, c.side);
    const double h = std::hypot(outx, outy) + sign * R;
    if (h < 0) return tool_too_big(c);
    if (c.held_slot == comp_entry_slot) return finish_and_hold(c, c.bx, c.by);
    double rx = outx, ry = outy;  // centre to the arc's start
    comp_turn(&rx, &ry, c.next->letter == 2);
    double t1, t2;
    intersect_line_circle(c.ax + rx, c.ay + ry, h, inx, iny, &t1, &t2);
    const double t = sign < 0 ? t2 : t1;
    return finish_and_hold(c, c.ax + t * inx, c.ay + t * iny);
  }
  if (!c.new_arc) {
    // Arc to line: the new line's offset line meets the held arc's offset circle.
    const int sign = sign_of_arc(*c.held, c.side);
    const double h = std::hypot(inx, iny) + sign * R;
    if (h < 0) return tool_too_big(c);
    if (c.cancelling) return finish_and_hold(c, c.ax, c.ay);
    double rx = inx, ry = iny;  // centre to the arc's end
    comp_turn(&rx, &ry, c.held->letter == 2);
    double t1, t2;
    intersect_line_circle(c.bx + rx, c.by + ry, h, outx, outy, &t1, &t2);
    const double t = sign > 0 ? t2 : t1;
    return finish_and_hold(c, c.bx + t * outx, c.by + t * outy);
  }
  // Arc to arc: the two offset circles meet.
  const double h1 = std::hypot(inx, iny) + sign_of_arc(*c.held, c.side) * R;
  const double h2 = std::hypot(outx, outy) + sign_of_arc(*c.next, c.side) * R;
  if (h1 < 0 || h2 < 0) return tool_too_big(c);
  double c1x = inx, c1y = iny, c2x = outx, c2y = outy;  // corner to the centres
  comp_turn(&c1x, &c1y, c.held->letter != 2);
  comp_turn(&c2x, &c2y, c.next->letter != 2);
  const double ox = c2x - c1x, oy = c2y - c1y, d2 = ox * ox + oy * oy;
  if (d2 == 0) return finish_and_hold(c, c.ax, c.ay);
  const double u = (h1 * h1 - h2 * h2) / (2 * d2) + 0.5;
  const double v2 = h1 * h1 / d2 - u * u;
  double v = v2 < 0 ? 0 : std::sqrt(v2);
  if (c.side == 42) v = -v;
  double nx = ox, ny = oy;
  comp_turn(&nx, &ny, c.held->letter == c.next->letter);
  finish_and_hold(c, c1x + u * ox + v * nx, c1y + u * oy + v * ny);
}

// Directions of the held move at its end and of the new move at its start.
void corner_directions(const corner& c) {
  const motion_block_rec& h = *c.held;
  if (c.held_arc) {
    double i, j;
    arc_offsets(h, &i, &j);
    const double mx = comp_prog_start[AXIS_X] + i, my = comp_prog_start[AXIS_Y] + j;
    const double ex = comp_prog_end[AXIS_X], ey = comp_prog_end[AXIS_Y];
    if (h.letter == 2) comp_dir_in[0] = int32_t(ey - my), comp_dir_in[1] = int32_t(mx - ex);
    else comp_dir_in[0] = int32_t(my - ey), comp_dir_in[1] = int32_t(ex - mx);
  } else {
    comp_dir_in[0] = comp_prog_end[AXIS_X] - comp_prog_start[AXIS_X];
    comp_dir_in[1] = comp_prog_end[AXIS_Y] - comp_prog_start[AXIS_Y];
  }
  const motion_block_rec& n = *c.next;
  if (c.new_arc) {
    double i, j;
    arc_offsets(n, &i, &j);
    if (n.letter == 2) comp_dir_out[0] = int32_t(-j), comp_dir_out[1] = int32_t(i);
    else comp_dir_out[0] = int32_t(j), comp_dir_out[1] = int32_t(-i);
  } else {
    comp_dir_out[0] = axis_targets[AXIS_X] - comp_prog_end[AXIS_X];
    comp_dir_out[1] = axis_targets[AXIS_Y] - comp_prog_end[AXIS_Y];
  }
}

void resolve_corner() {
  corner c{};
  open_comp_corner(c);
  const int16_t g7 = modal_codes[GROUP_CUTTER_COMP];
  c.cancelling = !left_or_right(g7) || comp_radius == 0;
  c.side = comp_side;
  corner_directions(c);
  // No direction on either side (two moves of no X/Y length): no corner; the
  // held block ends where it stands.
  const bool no_in = comp_dir_in[0] == 0 && comp_dir_in[1] == 0;
  const bool no_out = comp_dir_out[0] == 0 && comp_dir_out[1] == 0;
  if (comp_radius == 0 || (no_in && no_out)) {
    const double dx = comp_radius == 0 ? 0 : double(comp_position[AXIS_X]) - comp_prog_end[AXIS_X];
    const double dy = comp_radius == 0 ? 0 : double(comp_position[AXIS_Y]) - comp_prog_end[AXIS_Y];
    return finish_and_hold(c, dx, dy);
  }
  compute_corner_vectors(comp_radius);
  comp_side_normal(u1x, u1y, c.side, &c.ax, &c.ay);
  comp_side_normal(u2x, u2y, c.side, &c.bx, &c.by);
  // The side changes onto an arc: a line joins the two sides at the arc's start.
  if (left_or_right(g7) && g7 != comp_side && c.new_arc) {
    double nbx, nby;
    comp_side_normal(u2x, u2y, g7, &nbx, &nby);
    if (finish_held_block(c.ax, c.ay) != 0) return;
    comp_held_slot = c.new_slot;
    insert_line(c, nbx - c.ax, nby - c.ay);
    return;
  }
  // Which way the path turns: > 0 right, < 0 left, 0 straight on.
  int turn_sign = otpq > 0 ? 1 : otpq < 0 ? -1 : 0;
  bool outside = false;
  if (turn_sign == 0) {
    if (inpq > 0) return finish_and_hold(c, c.ax, c.ay);
    // A reversal.
    const double rin = std::round(std::hypot(comp_dir_in[0], comp_dir_in[1]));
    const double rout = std::round(std::hypot(comp_dir_out[0], comp_dir_out[1]));
    if (!c.held_arc) {
      if (!c.new_arc) outside = true;
      else turn_sign = c.next->letter == 3 ? 1 : -1;
    } else if (c.held->letter == 2) {
      if (c.new_arc && c.next->letter == 3 && rout == rin) outside = true;
      else turn_sign = c.new_arc && c.next->letter == 3 && rout < rin ? 1 : -1;
    } else {
      if (c.new_arc && c.next->letter == 2 && rout == rin) outside = true;
      else turn_sign = c.new_arc && c.next->letter == 2 && rout < rin ? -1 : 1;
    }
  }
  if (!outside) outside = (turn_sign > 0) == (c.side == 41);
  if (outside) outside_corner(c);
  else inside_corner(c);
}

}  // namespace

void start_cutter_compensation() {
  // 1. The plane.
  if (modal_codes[GROUP_PLANE] != 17) {
    pending_stop_code = ALARM_CUTTER_COMP_WITH_G18_G19;
    return;
  }
  // 2-3. Radius and side.
  int32_t radius = tool_radius_of_block();
  const int16_t g7 = modal_codes[GROUP_CUTTER_COMP];
  if (one_of_x_y_mirrored()) {
    if (left_or_right(g7)) modal_codes[GROUP_CUTTER_COMP] = other_side(g7);
    if (radius < 0) {
      modal_codes[GROUP_CUTTER_COMP] = g7;
      radius = -radius;
    }
  } else if (radius < 0) {
    radius = -radius;
    if (left_or_right(g7)) modal_codes[GROUP_CUTTER_COMP] = other_side(g7);
  }
  comp_radius = radius;
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  if (comp_held_slot < 0) {
    // 4. Compensation starts, never on an arc.
    if (radius > 0) {
      if (motion_queue[slot].code == CODE_ARC) {
        pending_stop_code = ALARM_CUTTER_COMP_BEGINS_ON_ARC;
        read_ahead_running = 0;
        motion_queue[slot].code = -ALARM_CUTTER_COMP_BEGINS_ON_ARC;
      } else {
        comp_held_slot = comp_entry_slot = slot;
      }
    }
    for (int16_t a = AXIS_X; a <= AXIS_B; ++a) comp_position[a] = last_move_targets[a];
  } else {
    // 5. The corner; a move without G41/G42 or radius ends compensation.
    resolve_corner();
    comp_entry_slot = -1;
    if ((!left_or_right(modal_codes[GROUP_CUTTER_COMP]) || radius == 0) && comp_held_slot >= 0) {
      finish_exit_move();
      comp_held_slot = -1;
    }
  }
  // 6. The modal display keeps the programmed side.
  comp_side = modal_codes[GROUP_CUTTER_COMP];
  modal_codes[GROUP_CUTTER_COMP] = g7;
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    comp_prog_start[a] = last_move_targets[a];
    comp_prog_end[a] = axis_targets[a];
  }
}

int16_t is_cutter_comp_active() { return comp_radius >= 1 && comp_held_slot >= 0 ? 1 : 0; }

void clear_cutter_compensation_state() {
  comp_held_slot = -1;
  comp_entry_slot = -1;
  clear_pocket_cycle_state();
}

void reset_cutter_compensation_words() {
  comp_held_slot = -1;
  comp_entry_slot = -1;
  comp_radius = 0;
  comp_side = 0;
  for (int16_t a = 0; a < 5; ++a) comp_prog_start[a] = comp_prog_end[a] = comp_position[a] = 0;
  comp_dir_in[0] = comp_dir_in[1] = comp_dir_out[0] = comp_dir_out[1] = 0;
  u1x = u1y = u2x = u2y = otpq = inpq = 0;
}
