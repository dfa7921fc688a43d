// G01 chamfer and corner rounding (CNC thread). The held move keeps its
// parsed words in corner_saved_block; when the next feed move arrives the two
// blocks' words are exchanged so that the interpreter's own builders queue
// the held move (up to A) and the chamfer or rounding (to B) from the held
// block's words, and then the next move's words come back with B as its start.
#include "interpreter/corner_rounding.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "interpreter/arcs.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_words.h"
#include "interpreter/corner_geometry.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"

int16_t corner_pending_plane;
int16_t corner_axis_1, corner_axis_2;
int32_t corner_size;
int16_t corner_chamfer_flag;
int16_t corner_round_flag;
int16_t corner_saved_motion;
int16_t corner_saved_direction;
corner_block_rec corner_saved_block;
int32_t corner_start[3];
int32_t corner_point[3];
int32_t corner_end[3];

namespace {

constexpr char axis_letters[3] = {'X', 'Y', 'Z'};
constexpr int32_t xyz_bits = letter_bit('X') | letter_bit('Y') | letter_bit('Z');
constexpr int32_t non_plane_bits = xyz_bits | letter_bit('A') | letter_bit('B');
constexpr int16_t R_SLOT = letter_slot('R'), I_SLOT = letter_slot('I'), J_SLOT = letter_slot('J');
constexpr int16_t K_SLOT = letter_slot('K');
constexpr int32_t short_radius_tolerance = 5;  // R may fall short of half the chord by this much
constexpr double end_radius_tolerance = 10.0;  // the end may lie this far off the circle of I J

// The working corner: the three points with the arc data of both moves, and A, B.
corner_moves corner_work;
corner_result corner_found;
int32_t rounding_radius;

bool has(int16_t slot) { return block_word_counts[slot] > 0; }
int32_t& word(char letter) { return block_word_values[letter_slot(letter)]; }
bool incremental() { return modal_codes[GROUP_DISTANCE] == 91; }
int32_t rounded(double v) { return int32_t(std::lround(v)); }

// The block's move as the plain builders queue it.
void queue_plain_move(int16_t direction) {
  if (direction == 0)
    queue_feed_positioning(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'));
  else if (classify_block_words() != 0)
    queue_arc_move(direction);
}

void save_block(corner_block_rec& b) {
  std::memcpy(b.values, block_word_values, sizeof b.values);
  std::memcpy(b.counts, block_word_counts, sizeof b.counts);
  b.axis_mask = block_axis_mask;
  b.arc_by_radius = arc_by_radius;
  b.motion = modal_codes[GROUP_MOTION];
}
void load_block(const corner_block_rec& b) {
  std::memcpy(block_word_values, b.values, sizeof b.values);
  std::memcpy(block_word_counts, b.counts, sizeof b.counts);
  block_axis_mask = b.axis_mask;
  arc_by_radius = b.arc_by_radius;
  modal_codes[GROUP_MOTION] = b.motion;
}
void exchange_blocks() {
  corner_block_rec current;
  save_block(current);
  load_block(corner_saved_block);
  corner_saved_block = current;
}

// The two plane-axis words of the current block := (first, second), given, with their mask bits.
void set_plane_words(int32_t first, int32_t second) {
  const int16_t axes[2] = {corner_axis_1, corner_axis_2};
  const int32_t values[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    const char letter = axis_letters[axes[k]];
    word(letter) = values[k];
    block_word_counts[letter_slot(letter)] = 1;
    block_axis_mask |= letter_bit(letter);
  }
}

// The record committed last becomes a single-block stop point.
void mark_last_record_single_block() {
  motion_block_rec& r = motion_queue[previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed))];
  r.flags = int16_t(r.flags | BLOCK_SINGLE_BLOCK);
}

// Storing the first move: its words, its plane, its start and its end (the corner).
void store_first_move(int16_t direction) {
  const int16_t plane = modal_codes[GROUP_PLANE];
  corner_pending_plane = plane;
  corner_axis_1 = plane == 18 ? AXIS_Z : plane == 19 ? AXIS_Y : AXIS_X;
  corner_axis_2 = plane == 18 ? AXIS_X : plane == 19 ? AXIS_Z : AXIS_Y;
  corner_saved_motion = modal_codes[GROUP_MOTION];
  corner_saved_direction = direction;
  save_block(corner_saved_block);
  for (int16_t slot : {I_SLOT, J_SLOT, K_SLOT})
    if (!has(slot)) corner_saved_block.values[slot] = 0;
  for (int16_t axis : {corner_axis_1, corner_axis_2}) {
    int32_t start = get_program_position(axis);
    if (mirror_active) start = mirror_centre_offset(start, axis);
    corner_start[axis] = start;
    const int16_t slot = letter_slot(axis_letters[axis]);
    corner_point[axis] = has(slot) ? block_word_values[slot] + (incremental() ? start : 0) : start;
  }
}

// The corner's points and the arc data of both moves; 0 or a negative arc alarm.
int16_t set_up_corner(int16_t direction) {
  const int16_t a1 = corner_axis_1, a2 = corner_axis_2;
  for (int16_t axis : {a1, a2}) {
    const int16_t slot = letter_slot(axis_letters[axis]);
    corner_end[axis] = has(slot) ? block_word_values[slot] + (incremental() ? corner_point[axis] : 0)
                                 : corner_point[axis];
  }
  corner_moves& m = corner_work;
  m = corner_moves{};
  m.x1 = corner_start[a1], m.y1 = corner_start[a2];
  m.x2 = corner_point[a1], m.y2 = corner_point[a2];
  m.x3 = corner_end[a1], m.y3 = corner_end[a2];
  const corner_block_rec& held = corner_saved_block;
  rounding_radius = held.values[corner_slot];
  m.dir1 = corner_saved_direction;
  if (m.dir1 != 0) {
    if (int16_t r = corner_arc_centre(m.dir1, m.x2 - m.x1, m.y2 - m.y1, held.arc_by_radius, held.values[R_SLOT],
                                      held.values[I_SLOT], held.values[J_SLOT]))
      return r;
    m.i1 = arc_centre_first, m.j1 = arc_centre_second, m.r1 = arc_radius;
  }
  m.dir2 = direction;
  if (direction != 0) {
    // Sound form: a centre word the end move does not give counts 0, as for the arc builder.
    const int32_t i = has(I_SLOT) ? word('I') : 0, j = has(J_SLOT) ? word('J') : 0;
    if (int16_t r = corner_arc_centre(direction, m.x3 - m.x2, m.y3 - m.y2, arc_by_radius, word('R'), i, j)) return r;
    m.i2 = arc_centre_first, m.j2 = arc_centre_second, m.r2 = arc_radius;
    // From its new start B the end move is built by its radius.
    if (!has(R_SLOT)) {
      word('R') = arc_radius;
      block_word_counts[R_SLOT] = 1;
      block_axis_mask |= letter_bit('R');
      arc_by_radius = -1;
    }
  }
  return 0;
}

// A and B by the kinds of the two moves; 0 or a negative alarm number.
// *queued tells that the alarm block is already in the queue.
int16_t compute_corner_points(bool* queued) {
  const corner_moves& m = corner_work;
  corner_result& p = corner_found;
  *queued = false;
  if (m.dir1 == 0 && m.dir2 == 0) {
    if (corner_chamfer_flag) {
      int16_t r = chamfer_point_on_line(m.x1, m.x2, m.y1, m.y2, corner_size, 1, &p.ax, &p.ay);
      if (r == 0) r = chamfer_point_on_line(m.x2, m.x3, m.y2, m.y3, corner_size, 0, &p.bx, &p.by);
      *queued = r != 0;
      return r;
    }
    return round_corner_line_line(m, rounding_radius, &p, 1);
  }
  if (corner_chamfer_flag) return chamfer_with_arcs(m, corner_size, &p);
  if (!corner_round_flag) return 0;
  if (m.dir1 != 0 && m.dir2 != 0) {
    const int16_t r = round_corner_arc_arc(m, rounding_radius, &p);
    return r == -1 ? int16_t(-ALARM_INVALID_CORNER_TANGENT) : r;
  }
  return round_corner_line_arc(m, rounding_radius, &p);
}

// The held move up to A, then the chamfer or rounding from A to B; the end
// move's words come back with B as its start.
void queue_corner_moves() {
  const corner_moves& m = corner_work;
  const corner_result& p = corner_found;
  exchange_blocks();
  // The held move, up to A.
  set_plane_words(p.ax - (incremental() ? m.x1 : 0), p.ay - (incremental() ? m.y1 : 0));
  if (p.ax != m.x1 || p.ay != m.y1) {
    if (corner_saved_direction == 0)
      queue_feed_positioning(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'));
    else
      queue_arc_move(corner_saved_direction);
  }
  mark_last_record_single_block();
  // The corner block, from A to B.
  if (incremental()) {
    // Mend: the held move's other axes have arrived with it; repeating their
    // increments would move them a second time.
    for (int16_t slot : {letter_slot('X'), letter_slot('Y'), letter_slot('Z'), letter_slot('A'), letter_slot('B')})
      block_word_counts[slot] = 0;
    block_axis_mask &= ~non_plane_bits;
  }
  set_plane_words(p.bx - (incremental() ? p.ax : 0), p.by - (incremental() ? p.ay : 0));
  if (corner_round_flag) {
    word('R') = rounding_radius;
    block_word_counts[R_SLOT] = 1;
    block_axis_mask |= letter_bit('R');
    arc_by_radius = -1;
    modal_codes[GROUP_MOTION] = p.direction == -1 ? 2 : 3;
    if (p.direction != 0) queue_arc_move(p.direction);
    corner_round_flag = 0;
  } else {
    queue_feed_positioning(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'));
    corner_chamfer_flag = 0;
  }
  mark_last_record_single_block();
  // The end move, from B. Sound form: both plane words are given, so that an
  // end arc without one of them still ends at its own end point.
  exchange_blocks();
  set_plane_words(m.x3 - (incremental() ? p.bx : 0), m.y3 - (incremental() ? p.by : 0));
}

}  // namespace

int16_t corner_arc_centre(int16_t direction, int32_t dx, int32_t dy, int16_t by_r, int32_t r, int32_t i, int32_t j) {
  const double da = dx, db = dy;
  const double chord = std::sqrt(da * da + db * db);
  double x, y, radius;
  if (by_r == -1) {
    if (r == 0) return -ALARM_INVALID_R_IN_ARC;
    if (dx == 0 && dy == 0) return -ALARM_INVALID_XYZ_IN_ARC;
    if (std::lround(chord / 2) - std::abs(r) > short_radius_tolerance) return -ALARM_INVALID_R_IN_ARC;
    radius = r;
    double h2 = radius * radius - chord * chord / 4;
    if (h2 < 0) h2 = 0, radius = chord / 2;
    double h = std::sqrt(h2);
    if (direction < 0) h = -h;
    if (r < 0) h = -h;
    x = da / 2 - h * db / chord;
    y = db / 2 + h * da / chord;
  } else {
    if (i == 0 && j == 0) return -ALARM_INVALID_IJK_IN_ARC;
    x = i, y = j;
    radius = std::hypot(x, y);
    const double end_radius = std::hypot(da - x, db - y);
    if (end_radius == 0 || std::abs(std::lround(end_radius - radius)) > end_radius_tolerance)
      return -ALARM_INVALID_IJK_IN_ARC;
    // The centre on the side that makes the arc the long one.
    if ((y * da > x * db && direction < 0) || (y * da < x * db && direction > 0)) radius = -radius;
  }
  arc_centre_first = rounded(x);
  arc_centre_second = rounded(y);
  arc_radius = rounded(radius);
  return 0;
}

int16_t handle_corner_words(int16_t direction) {
  const bool corner_words = has(chamfer_slot) || has(corner_slot);
  // 1. A plain move.
  if (!corner_words && corner_pending_plane == 0) {
    queue_plain_move(direction);
    return 0;
  }
  // 2. A corner needs a move in X, Y or Z on both sides.
  if (!(block_axis_mask & xyz_bits)) {
    queue_special_block(ALARM_NO_END_MOVE_FOR_CORNER);
    return -ALARM_NO_END_MOVE_FOR_CORNER;
  }
  // 3. This move ends a held one: the corner is worked and queued.
  if (corner_pending_plane != 0) {
    if (modal_codes[GROUP_PLANE] != corner_pending_plane) {
      queue_special_block(ALARM_CORNER_PLANE_CHANGE);
      return -ALARM_CORNER_PLANE_CHANGE;
    }
    bool queued = false;
    int16_t r = set_up_corner(direction);
    if (r == 0) r = compute_corner_points(&queued);
    if (r != 0) {
      if (!queued) queue_special_block(int16_t(-r));
      return r;
    }
    queue_corner_moves();
    corner_pending_plane = 0;
    corner_size = 0;
  } else {
    corner_chamfer_flag = corner_round_flag = 0;
    corner_saved_motion = 0;
  }
  // 4. A move with ",C" or ",R" is held for its own corner.
  if (corner_words) {
    store_first_move(direction);
    if (has(corner_slot)) {
      corner_round_flag = -1;
      corner_size = 0;
    } else {
      corner_size = std::abs(block_word_values[chamfer_slot]);
      corner_chamfer_flag = -1;
    }
    return 0;
  }
  // 5. The end move, from B.
  corner_saved_motion = 0;
  if (direction == 0) {
    queue_feed_positioning(block_axis_mask, word('X'), word('Y'), word('Z'), word('A'), word('B'));
  } else {
    modal_codes[GROUP_MOTION] = direction == -1 ? 2 : 3;
    queue_arc_move(direction);
  }
  return 0;
}

void clear_corner_run_state() {
  corner_pending_plane = 0;
  corner_size = 0;
  corner_chamfer_flag = corner_round_flag = 0;
  corner_saved_motion = 0;
  corner_saved_direction = 0;
}

void reset_corner_rounding_words() {
  corner_pending_plane = 0;
  corner_size = 0;
  corner_chamfer_flag = corner_round_flag = 0;
  corner_saved_motion = 0;
  corner_saved_direction = 0;
  corner_axis_1 = corner_axis_2 = 0;
  corner_saved_block = corner_block_rec{};
  for (int16_t a = 0; a < 3; ++a) corner_start[a] = corner_point[a] = corner_end[a] = 0;
  corner_work = corner_moves{};
  corner_found = corner_result{};
  rounding_radius = 0;
}
