// The moves of the pocket cycle (CNC thread): plunges to a level, cutting
// lines and arcs along the offset contour. Every queued block is a
// single-block stop point.
#include <cmath>
#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/devices/nuv.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "interpreter/arcs.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/move_feed.h"
#include "interpreter/pocket_cycle.h"

namespace {

// Turns pocket-cycle moves into motion queue records. The plunge retracts Z to the R plane, moves
// X and Y to the lead-in start, feeds down to the level and then joins the offset contour by a
// straight line. Contour moves choose between a line and an arc by element type. axis_targets
// links the calls: each move starts from the target left by the one before, so calls must follow
// cutting order. Lines and arcs are checked against the maximum feed before their record is
// committed; above it, an alarm block is queued instead.
constexpr double pi = 3.14159265358979323846;

int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int16_t feed_mode() { return modal_codes[GROUP_FEED_MODE]; }

void mark_last_single_block() {
  // The write index points at the next free slot, so the block just queued is the one before it.
  const int16_t last = previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_queue[last].flags = int16_t(motion_queue[last].flags | BLOCK_SINGLE_BLOCK);
}

// F (times S under G95) above the maximum feed; never in G93.
bool above_maximum_feed() {
  if (feed_mode() == 93) return false;
  // Under G95 the feed is per spindle turn: F 2000 at S 500 is compared as 1000000. The product is
  // taken in 64 bits so it cannot wrap.
  const int64_t per = feed_mode() == 95 ? word('S') : 1;
  return int64_t(word('F')) * per > maximum_feed_units();
}

void queue_feed_alarm() {
  queue_special_block(ALARM_EXCEEDED_MAX_FEEDRATE);
  mark_last_single_block();
}

}  // namespace

void plunge_to_pocket_level(int32_t z) {
  if (modal_codes[GROUP_NONMODAL] != 150) send_nuv_cycle_command();
  queue_machine_move(0, 0, pocket_r_plane - axis_offsets[AXIS_Z], 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Z | MOVE_SINGLE_BLOCK);
  // The lead-in is the contour entry at index pocket_contour_count, so that entry must be filled
  // before the plunge.
  const pocket_element_rec& lead_in = pocket_contour[pocket_contour_count];
  if (axis_targets[AXIS_X] != lead_in.start_x || axis_targets[AXIS_Y] != lead_in.start_y)
    queue_machine_move(lead_in.start_x, lead_in.start_y, axis_targets[AXIS_Z], 0, 0, 0, 0, 0, 0, 0, 1,
                       MOVE_X | MOVE_Y | MOVE_SINGLE_BLOCK);
  flush_pending_sync_block();
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  // The cleared slot is committed only for a result of 0 or more; a negative one leaves it
  // uncommitted.
  if (build_feed_move(MOVE_Z, 0, 0, z, 0, 0, word('F'), 1, 1) >= 0) {
    motion_queue[slot].flags = int16_t(motion_queue[slot].flags | BLOCK_SINGLE_BLOCK);
    commit_motion_block();
  }
  if (pocket_offset_total > 0) queue_pocket_line(pocket_offset_contour[0].start_x, pocket_offset_contour[0].start_y);
}

void queue_pocket_line(int32_t x, int32_t y) {
  flush_pending_sync_block();
  const int32_t dx = x - axis_targets[AXIS_X], dy = y - axis_targets[AXIS_Y];
  // A zero-length line queues no record, but the pending sync block has already been flushed.
  if (dx == 0 && dy == 0) return;
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 1;
  r.kind[AXIS_X] = r.kind[AXIS_Y] = 3;
  r.target[AXIS_X] = axis_targets[AXIS_X] = x;
  r.target[AXIS_Y] = axis_targets[AXIS_Y] = y;
  r.length_2 = hypot_int(dx, dy);
  for (auto& c : axis_move_counts) c = 0;
  axis_move_counts[AXIS_X] = std::abs(map_units_to_counts(MAP_INTERPRETER, dx, AXIS_X));
  axis_move_counts[AXIS_Y] = std::abs(map_units_to_counts(MAP_INTERPRETER, dy, AXIS_Y));
  r.radius = r.value = hypot_int(axis_move_counts[AXIS_X], axis_move_counts[AXIS_Y]);
  const int32_t f = word('F');
  // The feed is converted from units to counts by the ratio of the two path lengths: F 500000 over
  // 10000 units that make 20000 counts gives 1000000. Under G93 the path in counts is multiplied
  // by F, and the divisor removes F's decimal scale.
  int64_t feed;
  if (r.length_2 == 0) feed = map_units_to_counts(MAP_INTERPRETER, f, AXIS_X);
  else if (feed_mode() == 93) feed = int64_t(f) * r.value / (metric() ? 1000 : 10000);
  else feed = int64_t(f) * r.value / r.length_2;
  if (feed_mode() == 95) feed *= word('S');
  // A product too large for the 32-bit field, or wrapped to a negative value, becomes the largest
  // feed.
  r.feed = feed > INT32_MAX || feed < 0 ? INT32_MAX : int32_t(feed);
  if (above_maximum_feed()) return queue_feed_alarm();
  limit_path_speed(&r);
  r.flags = int16_t(r.flags | BLOCK_SINGLE_BLOCK);
  commit_motion_block();
}

void queue_pocket_move(int16_t element, int32_t x, int32_t y, int16_t full) {
  const pocket_element_rec& e = pocket_offset_contour[element];
  if (e.type == 1) return queue_pocket_line(x, y);
  const int32_t cx = axis_targets[AXIS_X], cy = axis_targets[AXIS_Y];
  const bool in_place = x == cx && y == cy;
  if (in_place && !full) return;
  // Which way round: the element's own way towards its end, back towards its start, else the nearer angle.
  int16_t direction;
  const int16_t back = e.type == 2 ? int16_t(3) : int16_t(2);
  // A full circle starts and ends at one point, so this test comes first and keeps the element's
  // own direction.
  if ((x == e.end_x && y == e.end_y) || (cx == e.start_x && cy == e.start_y)) {
    direction = e.type;
  } else if ((x == e.start_x && y == e.start_y) || (cx == e.end_x && cy == e.end_y)) {
    direction = back;
  } else {
    // Both angles are measured counter-clockwise from the arc's counter-clockwise beginning. With
    // that at 0 degrees, going from 30 to 80 gives direction 3, and from 80 to 30 gives 2.
    const int32_t sx = e.type == 3 ? e.start_x : e.end_x, sy = e.type == 3 ? e.start_y : e.end_y;
    const double a0 = std::atan2(double(sy) - e.centre_y, double(sx) - e.centre_x);
    double ac = std::atan2(double(cy) - e.centre_y, double(cx) - e.centre_x);
    double at = std::atan2(double(y) - e.centre_y, double(x) - e.centre_x);
    if (ac < a0) ac += 2 * pi;
    if (at < a0) at += 2 * pi;
    direction = ac < at ? int16_t(3) : int16_t(2);
  }
  flush_pending_sync_block();
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.target[AXIS_X] = x;
  r.target[AXIS_Y] = y;
  r.code = 2;
  r.radius = e.radius;
  r.letter = direction;
  int16_t first = AXIS_X, second = AXIS_Y;
  if (direction == 2) {
    r.kind[AXIS_X] = 4;
    r.kind[AXIS_Y] = 5;
    r.centre_i = e.centre_x - cx;
    r.centre_j = e.centre_y - cy;
  } else {
    // Exchanging X and Y mirrors the plane, so a counter-clockwise arc is described like a
    // clockwise one. The kinds, centre offsets and axis order must be exchanged together.
    r.kind[AXIS_X] = 5;
    r.kind[AXIS_Y] = 4;
    r.centre_i = e.centre_y - cy;
    r.centre_j = e.centre_x - cx;
    first = AXIS_Y, second = AXIS_X;
  }
  // Equal end points cannot show a whole turn, so its length comes from the radius: 10000 gives
  // 62832.
  r.length_2 = in_place && full ? int32_t(std::lround(2 * pi * e.radius))
                                : arc_length_int(cx - e.centre_x, cy - e.centre_y, x - e.centre_x, y - e.centre_y,
                                                 direction);
  for (auto& c : axis_move_counts) c = 0;
  // Both axes get the whole arc length in counts, not their own net travel, which would be 0 for a
  // full circle.
  axis_move_counts[first] = std::abs(map_units_to_counts(MAP_INTERPRETER, r.length_2, first));
  axis_move_counts[second] = std::abs(map_units_to_counts(MAP_INTERPRETER, r.length_2, second));
  finish_circle_record(&r, first, second);
  r.code = 2;
  // An arc above the maximum feed is refused like a line.
  if (above_maximum_feed()) return queue_feed_alarm();
  axis_targets[AXIS_X] = x;
  axis_targets[AXIS_Y] = y;
  r.flags = int16_t(r.flags | BLOCK_SINGLE_BLOCK);
  commit_motion_block();
}
