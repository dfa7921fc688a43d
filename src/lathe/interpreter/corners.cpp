// The ",C"/",R" corner between two lathe feed blocks (CNC thread). The held
// block keeps its parsed words in `corner`; when the next motion block comes
// the two blocks' words are exchanged so that the lathe builders queue the
// held move (up to first_new_end) and the corner (to second_new_start) from
// the held block's words, then the next block gets its words back with its
// plane words rewritten to start from second_new_start.
#include "lathe/interpreter/corners.h"
#include "lathe/interpreter/corners_words.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/position_output.h"
#include "interpreter/arcs.h"
#include "interpreter/axis_targets.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/modal_state.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"

corner_rec corner;

namespace {

using namespace corner_words;

constexpr char axis_letter[3] = {'X', 'Y', 'Z'};       // absolute word of axis X, Y, Z
constexpr char incremental_letter[3] = {'U', 0, 'W'};  // incremental word (Y has none here)
constexpr char centre_letter[3] = {'I', 'J', 'K'};

bool incremental() { return modal_codes[GROUP_DISTANCE] == 91; }
int32_t rounded_tenths_to_units(int32_t tenths) { return tenths_to_axis_units(tenths); }

// The plane's axes: G17 X Y, G18 Z X, G19 Y Z.
void plane_axes(int16_t plane, int16_t* a) {
  a[0] = plane == 17 ? AXIS_X : plane == 19 ? AXIS_Y : AXIS_Z;
  a[1] = plane == 17 ? AXIS_Y : plane == 19 ? AXIS_Z : AXIS_X;
}

// The program position of axis in tenths, a diameter axis halved (the targets hold the radius).
int32_t start_of(int16_t axis) { return get_program_position(axis) * 10; }

// The block's end on axis from start (tenths, halved): the absolute word, or start + the incremental word.
int32_t end_of(int16_t axis, int32_t start) {
  const char inc = incremental_letter[axis];
  if (inc != 0 && has(inc)) return start + scale_for_diameter(word(inc), axis, 1);
  if (has(axis_letter[axis])) {
    const int32_t v = scale_for_diameter(word(axis_letter[axis]), axis, 1);
    return incremental() ? start + v : v;
  }
  return start;
}

// The arc data of the block from (s0, s1) to (e0, e1) in the plane of axes a;
// 0 or a negated arc alarm (302, 303, 304).
int16_t arc_data(int16_t direction, const int16_t* a, int32_t s0, int32_t s1, int32_t e0, int32_t e1,
                 int32_t* centre, int32_t* radius) {
  const bool by_r = has('R');
  const int32_t r = by_r ? word('R') * 10 : 0;
  const int32_t i = has(centre_letter[a[0]]) ? word(centre_letter[a[0]]) * 10 : 0;
  const int32_t j = has(centre_letter[a[1]]) ? word(centre_letter[a[1]]) * 10 : 0;
  if (int16_t e = corner_arc_centre(direction, e0 - s0, e1 - s1, by_r ? int16_t(-1) : int16_t(0), r, i, j)) return e;
  centre[0] = arc_centre_first;
  centre[1] = arc_centre_second;
  *radius = arc_radius;
  return 0;
}

void save_words() {
  std::memcpy(corner.saved_words, block_word_values, sizeof corner.saved_words);
  std::memcpy(corner.saved_counts, block_word_counts, sizeof corner.saved_counts);
  corner.saved_mask = block_axis_mask;
  for (int16_t g = 0; g < 20; ++g) corner.saved_modes[g] = modal_codes[g];
}

// The block's words and those saved with the held block trade places.
struct word_set {
  int32_t values[letter_slot_count];
  int16_t counts[letter_slot_count];
  int32_t mask;
};
void exchange_words() {
  word_set now;
  std::memcpy(now.values, block_word_values, sizeof now.values);
  std::memcpy(now.counts, block_word_counts, sizeof now.counts);
  now.mask = block_axis_mask;
  std::memcpy(block_word_values, corner.saved_words, sizeof now.values);
  std::memcpy(block_word_counts, corner.saved_counts, sizeof now.counts);
  block_axis_mask = corner.saved_mask;
  std::memcpy(corner.saved_words, now.values, sizeof now.values);
  std::memcpy(corner.saved_counts, now.counts, sizeof now.counts);
  corner.saved_mask = now.mask;
}

// The plane words := the point p (tenths, halved), as absolute words (or
// increments from the current position under G91); the incremental letters go.
void set_plane_point(const int32_t* p) {
  for (int16_t k = 0; k < 2; ++k) {
    const int16_t axis = corner.corner_axes[k];
    int32_t v = p[k];
    if (incremental()) v -= start_of(axis);
    if (incremental_letter[axis] != 0) clear_word(incremental_letter[axis]);
    set_word(axis_letter[axis], scale_for_diameter(v, axis, 0));
  }
}
// The plane's centre words of an arc from start (tenths, radius values) with
// the centre offsets centre, in the axis unit: the rounded centre less the
// rounded start, so that the centre stays where it is when the builder
// rounds the start to its target. R goes.
void set_centre_words(const int32_t* start, const int32_t* centre) {
  clear_word('R');
  for (int16_t k = 0; k < 2; ++k)
    set_word(centre_letter[corner.corner_axes[k]],
             rounded_tenths_to_units(start[k] + centre[k]) - rounded_tenths_to_units(start[k]));
}

void queue_block_feed() {
  build_feed_move(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'), word('C'), 0, feed_mode());
}

// The held move up to first_new_end (nothing when it has no length left).
void queue_shortened_line() {
  set_plane_point(corner.first_new_end);
  if (corner.first_new_end[0] != corner.corner_start[0] || corner.first_new_end[1] != corner.corner_start[1])
    queue_block_feed();
}
void queue_shortened_arc() {
  set_plane_point(corner.first_new_end);
  set_centre_words(corner.corner_start, corner.first_centre);
  if (corner.first_new_end[0] != corner.corner_start[0] || corner.first_new_end[1] != corner.corner_start[1])
    build_arc_move(corner.first_direction < 0 ? int16_t(2) : int16_t(3));
}
// The rounding arc of radius corner_size from first_new_end to second_new_start.
void queue_corner_arc() {
  if (corner.radius_direction == 0) return;  // the elements meet smoothly: no arc
  block_axis_mask &= ~(WORD_A | WORD_B | WORD_C | WORD_Y);
  for (char l : {'A', 'B', 'C', 'Y', 'I', 'J', 'K'}) clear_word(l);
  set_plane_point(corner.second_new_start);
  set_word('R', rounded_tenths_to_units(corner.corner_size));
  build_arc_move(corner.radius_direction < 0 ? int16_t(2) : int16_t(3));
}
// The chamfer line to second_new_start, naming only the axes that change.
void queue_corner_chamfer() {
  for (char l : {'A', 'B', 'C', 'Y', 'I', 'J', 'K', 'R', 'H'}) clear_word(l);
  set_plane_point(corner.second_new_start);
  for (int16_t k = 0; k < 2; ++k) {
    const char l = axis_letter[corner.corner_axes[k]];
    if (!(corner.chamfer_axes & letter_bit(l))) clear_word(l);
  }
  if (block_axis_mask & (WORD_X | WORD_Y | WORD_Z)) queue_block_feed();
}

// The next block's centre offsets from its new start, the centre staying where it was.
void recompute_second_arc() {
  for (int16_t k = 0; k < 2; ++k)
    corner.second_centre[k] = corner.corner_point[k] + corner.second_centre[k] - corner.second_new_start[k];
}

// The two elements as the common geometry takes them.
corner_moves corner_elements() {
  corner_moves m{};
  m.x1 = corner.corner_start[0], m.y1 = corner.corner_start[1];
  m.x2 = corner.corner_point[0], m.y2 = corner.corner_point[1];
  m.x3 = corner.second_end[0], m.y3 = corner.second_end[1];
  m.dir1 = corner.first_direction;
  m.i1 = corner.first_centre[0], m.j1 = corner.first_centre[1], m.r1 = corner.first_radius;
  m.dir2 = corner.second_direction;
  m.i2 = corner.second_centre[0], m.j2 = corner.second_centre[1], m.r2 = corner.second_radius;
  return m;
}

// The geometry adapters; each fills the results from a corner_result.
void take_result(const corner_result& p) {
  corner.first_new_end[0] = p.ax, corner.first_new_end[1] = p.ay;
  corner.second_new_start[0] = p.bx, corner.second_new_start[1] = p.by;
  corner.radius_direction = p.direction;
}
int16_t corner_chamfer_lines(const corner_moves& m, bool* queued) {
  corner_result p{};
  int16_t r = chamfer_point_on_line(m.x1, m.x2, m.y1, m.y2, corner.corner_size, 1, &p.ax, &p.ay);
  if (r == 0) r = chamfer_point_on_line(m.x2, m.x3, m.y2, m.y3, corner.corner_size, 0, &p.bx, &p.by);
  *queued = r != 0;  // chamfer_point_on_line queues its own alarm block
  if (r == 0) take_result(p);
  return r;
}
int16_t corner_line_line(const corner_moves& m) {
  corner_result p{};
  const int16_t r = round_corner_line_line(m, corner.corner_size, &p, 1);
  if (r == 0) take_result(p);
  return r;
}
int16_t corner_with_arcs(const corner_moves& m) {
  corner_result p{};
  const int16_t r = chamfer_with_arcs(m, corner.corner_size, &p);
  if (r == 0) take_result(p);
  return r;
}
int16_t corner_arc_arc(const corner_moves& m) {
  corner_result p{};
  int16_t r = round_corner_arc_arc(m, corner.corner_size, &p);
  if (r == -1) r = int16_t(-ALARM_INVALID_CORNER_TANGENT);
  if (r == 0) take_result(p);
  return r;
}
int16_t corner_line_arc(const corner_moves& m) {
  corner_result p{};
  const int16_t r = round_corner_line_arc(m, corner.corner_size, &p);
  if (r == 0) take_result(p);
  return r;
}

}  // namespace

// --- the ",C"/",R" corner ---

int16_t begin_corner(int16_t direction) {
  const int16_t plane = modal_codes[GROUP_PLANE];
  corner_pending_plane = plane;
  save_words();
  plane_axes(plane, corner.corner_axes);
  for (int16_t k = 0; k < 2; ++k) {
    const int16_t axis = corner.corner_axes[k];
    corner.corner_start[k] = start_of(axis);
    corner.corner_point[k] = end_of(axis, corner.corner_start[k]);
  }
  corner.first_direction = direction;
  corner.first_centre[0] = corner.first_centre[1] = corner.first_radius = 0;
  if (direction != 0) {
    if (int16_t e = arc_data(direction, corner.corner_axes, corner.corner_start[0], corner.corner_start[1],
                             corner.corner_point[0], corner.corner_point[1], corner.first_centre,
                             &corner.first_radius))
      return e;
  }
  if (has('`')) {
    corner.corner_is_radius = -1;
    corner.corner_size = std::abs(word('`'));
  } else {
    corner.corner_is_chamfer = -1;
    corner.corner_size = std::abs(word('^'));
  }
  return 0;
}

int16_t finish_corner_end(int16_t direction) {
  for (int16_t k = 0; k < 2; ++k)
    corner.second_end[k] = end_of(corner.corner_axes[k], corner.corner_point[k]);
  corner.second_direction = direction;
  corner.second_centre[0] = corner.second_centre[1] = corner.second_radius = 0;
  if (direction == 0) return 0;
  return arc_data(direction, corner.corner_axes, corner.corner_point[0], corner.corner_point[1],
                  corner.second_end[0], corner.second_end[1], corner.second_centre, &corner.second_radius);
}

int16_t compute_corner(bool* queued) {
  *queued = false;
  const corner_moves m = corner_elements();
  corner.radius_direction = 0;
  corner.chamfer_axes = 0;
  int16_t r = 0;
  if (m.dir1 == 0 && m.dir2 == 0) {
    r = corner.corner_is_chamfer ? corner_chamfer_lines(m, queued) : corner_line_line(m);
  } else if (corner.corner_is_chamfer) {
    r = corner_with_arcs(m);
  } else {
    r = (m.dir1 != 0 && m.dir2 != 0) ? corner_arc_arc(m) : corner_line_arc(m);
  }
  if (r != 0) return r;
  if (corner.corner_is_chamfer) {
    for (int16_t k = 0; k < 2; ++k)
      if (corner.first_new_end[k] != corner.second_new_start[k])
        corner.chamfer_axes |= letter_bit(axis_letter[corner.corner_axes[k]]);
  }
  if (m.dir2 != 0) recompute_second_arc();
  return 0;
}

void emit_pending_corner() {
  const int16_t motion = modal_codes[GROUP_MOTION];
  exchange_words();  // the held block's words
  modal_codes[GROUP_MOTION] = corner.saved_modes[GROUP_MOTION];
  if (corner.first_direction == 0) queue_shortened_line();
  else queue_shortened_arc();
  if (corner.corner_is_radius) queue_corner_arc();
  else queue_corner_chamfer();
  exchange_words();  // the next block's words, from second_new_start
  modal_codes[GROUP_MOTION] = motion;
  set_plane_point(corner.second_end);
  if (corner.second_direction != 0) set_centre_words(corner.second_new_start, corner.second_centre);
  corner.corner_is_radius = corner.corner_is_chamfer = 0;
}

void queue_plain_interpolation(int16_t direction) {
  if (direction != 0) {
    if (check_arc_words() != 0) build_arc_move(direction < 0 ? int16_t(2) : int16_t(3));
    return;
  }
  queue_block_feed();
}

void queue_corner_move(int16_t direction) {
  const int32_t programmed = block_axis_mask;  // the words as written, before the corner rewrites them
  // 1. A corner needs a move in X, Y or Z on both sides.
  if (!(block_axis_mask & (WORD_X | WORD_Y | WORD_Z | WORD_U | WORD_W))) {
    queue_special_block(ALARM_NO_END_MOVE_FOR_CORNER);
    corner_pending_plane = 0;
    return;
  }
  // 2. This block ends the held one.
  if (corner_pending_plane != 0) {
    if (modal_codes[GROUP_PLANE] != corner_pending_plane) {
      queue_special_block(ALARM_CORNER_PLANE_CHANGE);
      corner_pending_plane = 0;
      return;
    }
    bool queued = false;
    int16_t r = finish_corner_end(direction);
    if (r == 0) r = compute_corner(&queued);
    if (r != 0) {
      if (!queued) queue_special_block(int16_t(r < 0 ? -r : r));
      corner_pending_plane = 0;
      return;
    }
    emit_pending_corner();
    corner_pending_plane = 0;
  } else {
    // 3. No corner pending.
    corner.corner_is_radius = corner.corner_is_chamfer = 0;
  }
  // 4. A block with its own ",C" or ",R" is held for its corner.
  if (has('^') || has('`')) {
    if (int16_t r = begin_corner(direction)) {
      queue_special_block(int16_t(r < 0 ? -r : r));
      corner_pending_plane = 0;
    }
    return;
  }
  // 5. Otherwise the move, from the corner's end; a single-axis G01 with its
  // own I, K or R makes its corner with the next block as any G01 does.
  const bool orient = (block_axis_mask & letter_bit('M')) && block_word_values[letter_slot('M')] == 19;
  if (direction == 0 && (block_axis_mask & (letter_bit('I') | letter_bit('K') | letter_bit('R'))) && !orient) {
    // The corner wrote both plane axes from where it ended; the axis the
    // block did not name does not move, and the chamfer wants the one it moves.
    if (!(programmed & (letter_bit('X') | letter_bit('U')))) clear_word('X');
    if (!(programmed & (letter_bit('Z') | letter_bit('W')))) clear_word('Z');
    queue_g01_chamfer();
    return;
  }
  queue_plain_interpolation(direction);
}

void reset_lathe_corner_words() {
  std::memset(&corner, 0, sizeof corner);
}
