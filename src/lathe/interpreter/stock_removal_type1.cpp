// Type I of the G71 and G72 stock-removal cycles (CNC thread): a profile
// monotonic in both axes is read one block a call into the 40-slot element
// ring, then cut level by level from the start point towards the profile,
// one pass a call: approach, cut along the cutting axis to the profile (plus
// the finishing allowance), retract, back to the start. A profile longer than
// the ring is cut 39 elements at a time from its Q end, re-reading it from P
// for each chunk. Then the P-Q blocks run as the finishing pass(es).
#include "executive/alarm_numbers.h"
#include "executive/position_output.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/profile_internal.h"
#include "lathe/interpreter/stock_removal.h"
#include "lathe/interpreter/stock_removal_internal.h"

namespace {

constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;
constexpr int16_t STATE_READ = 3, STATE_CUT = 4, STATE_FIRST_PASS = 7;

int16_t sign_of(int32_t v) { return v > 0 ? int16_t(1) : v < 0 ? int16_t(-1) : int16_t(0); }
int16_t ring_before(int16_t slot) { return int16_t((slot + profile_ring_size - 1) % profile_ring_size); }

// True when a lies beyond b in direction d (strictly).
bool beyond(int32_t a, int32_t b, int16_t d) { return d < 0 ? a < b : a > b; }

// The element's direction along one axis must agree with the profile's so far; 0 or the alarm.
int16_t check_monotony(int32_t delta, int16_t* recorded, int16_t alarm) {
  const int16_t d = sign_of(delta);
  if (d == 0) return 0;
  if (*recorded == 0) {
    *recorded = d;
    return 0;
  }
  return d == *recorded ? int16_t(0) : alarm;
}

// The checks of the element just appended; false when the cycle was cancelled.
bool check_new_element() {
  stock_removal_rec& c = stock_removal;
  profile_element_rec& e = element_ring[ring_before(ring_head)];
  if (elements_read == 1) {
    c.first_move_kind = e.kind;
    return true;
  }
  const profile_element_rec& p = element_ring[ring_before(ring_before(ring_head))];
  if (int16_t a = check_monotony(e.x_end - p.x_end, &c.profile_dir_x, LALARM_NON_MONOTONOUS_X)) {
    cancel_cycle_type1_alarm(a);
    return false;
  }
  if (int16_t a = check_monotony(e.z_end - p.z_end, &c.profile_dir_z, LALARM_NON_MONOTONOUS_Z)) {
    cancel_cycle_type1_alarm(a);
    return false;
  }
  if (e.kind == 2 || e.kind == 3) {
    e.x_start = p.x_end;
    e.z_start = p.z_end;
    if (complete_arc(e, 1) > 0) return false;
    if (arc_monotony_flags(e, MONOTONY_TOLERANCE) != 0) {
      cancel_cycle_type1_alarm(LALARM_NON_MONOTONOUS_ARC);
      return false;
    }
  }
  return true;
}

int16_t feed_mode() {
  return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : FEED_PER_MINUTE;
}

// The approach kind: rapid when the profile starts with a rapid, else feed.
int16_t approach_kind() { return stock_removal.first_move_kind == 0 ? int16_t(0) : int16_t(1); }

// The Z of the head element at level x (G71) and the X at level z (G72).
int32_t head_z_at(int32_t x) {
  profile_element_rec& h = element_ring[ring_head];
  const profile_element_rec& b = element_ring[ring_before(ring_head)];
  h.x_start = b.x_end;
  h.z_start = b.z_end;
  return h.kind == 2 || h.kind == 3 ? z_at_x_on_arc(h, x) : z_at_x_on_line(h, x, 1);
}
int32_t head_x_at(int32_t z) {
  profile_element_rec& h = element_ring[ring_head];
  const profile_element_rec& b = element_ring[ring_before(ring_head)];
  h.x_start = b.x_end;
  h.z_start = b.z_end;
  if (h.kind != 2 && h.kind != 3) return x_at_z_on_line(h, z, 1);
  // The root that lies on the arc: which of the two crossings of the circle
  // it is follows from the arc's own direction in Z, not from the profile's
  // direction in X (that picks the far crossing of a G03 and a crossing
  // inside the part of a G02).
  const int16_t along_z = h.z_end < h.z_start ? int16_t(-1) : int16_t(1);
  return x_at_z_on_arc(h, z, along_z);
}

// No element left in the ring: roughing ends, or the next chunk is read.
void end_of_ring(int16_t g_code) {
  stock_removal_rec& c = stock_removal;
  if (elements_read <= profile_ring_size) {
    multistep_code_state = STATE_FIRST_PASS;
    return;
  }
  multistep_code_state = STATE_READ;
  ring_head = 0;
  elements_read = 0;
  profile_read_offset = profile_p_offset;
  c.resume_level = g_code == 71 ? current_x : current_z;
  profile_distance_mode = 90;
  current_x = start_x;
  current_z = start_z;
  // The chunk is read with the modes the first reading started with.
  const int16_t motion = modal_codes[GROUP_MOTION];
  profile_motion_code = motion >= 0 && motion <= 3 ? motion : int16_t(1);
  c.resume_pending = -1;
}

}  // namespace

// --- reading ---

void read_type1_profile(int16_t g_code, const char* buffer) {
  stock_removal_rec& c = stock_removal;
  ring_enabled = 1;
  const int16_t r = read_profile_element(profile_read_offset, buffer);
  ring_enabled = 0;
  if (r > 0) {
    cancel_cycle_type1_alarm(r);
    return;
  }
  if (r == 0 && !check_new_element()) return;
  // 3. The next block, unless this chunk has read up to its end.
  if (profile_read_offset < profile_q_offset && uint32_t(elements_read) <= uint32_t(int32_t(c.ring_second_index))) {
    profile_read_offset = profile_block_end + 2;
    return;
  }
  // 4. The profile ends short of the start point: a closing line back to it.
  if (profile_read_offset >= profile_q_offset) {
    if (g_code == 71) {
      if (c.profile_dir_x == 0) c.profile_dir_x = dir_x;
      const int32_t last_x = element_ring[ring_before(ring_head)].x_end;
      if (elements_read > 0 && beyond(start_x, last_x, int16_t(-dir_x)) && close_profile_g71() != 0) return;
    } else {
      if (c.profile_dir_z == 0) c.profile_dir_z = dir_z;
      const int32_t last_z = element_ring[ring_before(ring_head)].z_end;
      if (elements_read > 0 && beyond(start_z, last_z, int16_t(-dir_z)) && close_profile_g72() != 0) return;
    }
  }
  // 5.
  if (elements_read == 0) {
    multistep_code_state = STATE_FIRST_PASS;
    return;
  }
  multistep_code_state = STATE_CUT;
  ring_head = ring_before(ring_head);
  if (elements_read > profile_ring_size) {
    c.ring_second_index = int16_t(elements_read - profile_ring_size);
    c.ring_pending = profile_ring_size - 1;
  } else {
    c.ring_pending = ring_head;
    c.ring_second_index = c.ring_pending;
  }
}

// --- cutting ---

void cut_type1_passes_g71() {
  stock_removal_rec& c = stock_removal;
  const int32_t ux = c.finish_allowance_x, wz = c.finish_allowance_z;
  if (c.resume_pending) {
    current_x = c.resume_level;
    c.resume_pending = 0;
  }
  const int32_t step = dir_x < 0 ? -c.cut_depth : c.cut_depth;
  // Elements wholly on the start side of the next level are done.
  while (c.ring_pending > 0 && beyond(element_ring[ring_before(ring_head)].x_end, current_x + step, int16_t(-dir_x))) {
    --c.ring_pending;
    ring_head = ring_before(ring_head);
  }
  if (c.ring_pending <= 0) {
    end_of_ring(71);
    return;
  }
  current_x += step;
  int32_t g = head_z_at(current_x) + wz;
  const int32_t sz = start_z + wz;
  if (!beyond(g, sz, c.profile_dir_z < 0 ? int16_t(-1) : int16_t(1))) return;  // nothing to cut at this level
  if (c.first_pass) {
    cycle_move(0, WORD_X | WORD_Z, start_x + ux, sz);
    mark_last_block_single();
    c.first_pass = 0;
  }
  cycle_move(approach_kind(), WORD_X | WORD_Z, current_x + ux, sz);
  cycle_move(1, WORD_Z, 0, g);
  // Retract: back along Z by the retract (not past the start), out in X by twice it (X is a diameter).
  g += c.profile_dir_z < 1 ? c.retract_amount : -c.retract_amount;
  if (beyond(g, sz, int16_t(c.profile_dir_z < 1 ? 1 : -1))) g = sz;
  cycle_move(1, WORD_X | WORD_Z, current_x + ux + 2 * c.retract_amount * (dir_x < 0 ? 1 : -1), g);
  cycle_move(0, WORD_Z, 0, sz);
  mark_last_block_single();
}

void cut_type1_passes_g72() {
  stock_removal_rec& c = stock_removal;
  const int32_t ux = c.finish_allowance_x, wz = c.finish_allowance_z;
  if (c.resume_pending) {
    current_z = c.resume_level;
    c.resume_pending = 0;
  }
  const int32_t step = dir_z < 0 ? -c.cut_depth : c.cut_depth;
  while (c.ring_pending > 0 && beyond(element_ring[ring_before(ring_head)].z_end, current_z + step, int16_t(-dir_z))) {
    --c.ring_pending;
    ring_head = ring_before(ring_head);
  }
  if (c.ring_pending <= 0) {
    end_of_ring(72);
    return;
  }
  current_z += step;
  int32_t g = head_x_at(current_z) + ux;
  const int32_t sx = start_x + ux;
  const int16_t px = c.profile_dir_x < 0 ? int16_t(-1) : int16_t(1);
  if (!beyond(g, sx, px)) return;
  if (c.first_pass) {
    cycle_move(0, WORD_X | WORD_Z, sx, start_z + wz);
    mark_last_block_single();
    c.first_pass = 0;
  }
  cycle_move(approach_kind(), WORD_X | WORD_Z, sx, current_z + wz);
  cycle_move(1, WORD_X, g, 0);
  g -= 2 * c.retract_amount * px;
  if (beyond(sx, g, px)) g = sx;
  cycle_move(1, WORD_X | WORD_Z, g, current_z + wz - c.retract_amount * dir_z);
  cycle_move(0, WORD_X, sx, 0);
  mark_last_block_single();
}

// --- the finishing passes ---

namespace {

// The P-Q blocks run as a local call, shifted by the allowances.
void run_profile_blocks(int16_t g_code, int16_t stage) {
  stock_removal_rec& c = stock_removal;
  modal_codes[GROUP_CUTTER_COMP] = c.saved_nose_comp;
  profile_pass_code = g_code;
  (g_code == 71 ? finish_stage_g71 : finish_stage_g72) = stage;
  queue_offset_block();
  call_local_subprogram(c.p_number);
}

}  // namespace

void start_profile_pass_g71() {
  const stock_removal_rec& c = stock_removal;
  current_x = element_ring[ring_head].x_end + c.finish_allowance_x;
  cycle_move(approach_kind(), WORD_X, current_x, 0);
  run_profile_blocks(71, 1);
}

void start_profile_pass_g72() {
  const stock_removal_rec& c = stock_removal;
  current_z = element_ring[ring_head].z_end + c.finish_allowance_z;
  cycle_move(approach_kind(), WORD_Z, 0, current_z);
  run_profile_blocks(72, 1);
}

void start_second_profile_pass(int16_t g_code) {
  stock_removal_rec& c = stock_removal;
  queue_offset_block();
  if (g_code == 71) cycle_move(0, WORD_Z, 0, start_z + c.finish_allowance_z);
  else cycle_move(0, WORD_X, start_x + c.finish_allowance_x, 0);
  c.finish_allowance_x -= scale_for_diameter(c.rough_allowance_x, AXIS_X, 0);
  c.finish_allowance_z -= c.rough_allowance_z;
  profile_read_offset = profile_p_offset = saved_p_offset;
  profile_q_offset = saved_q_offset;
  mark_last_block_single();
  if (g_code == 71) {
    current_x = element_ring[ring_head].x_end + c.finish_allowance_x;
    cycle_move(approach_kind(), WORD_X, current_x, 0);
    cycle_move(1, WORD_Z, 0, start_z + c.finish_allowance_z);
    } else {
    current_z = element_ring[ring_head].z_end + c.finish_allowance_z;
    cycle_move(approach_kind(), WORD_Z, 0, current_z);
    cycle_move(1, WORD_X, start_x + c.finish_allowance_x, 0);
  }
  run_profile_blocks(g_code, 2);
}

void start_profile_pass_from_start_g71() {
  const stock_removal_rec& c = stock_removal;
  cycle_move(approach_kind(), WORD_X | WORD_Z, start_x + c.finish_allowance_x, start_z + c.finish_allowance_z);
  run_profile_blocks(71, 1);
}

void start_profile_pass_from_start_g72() {
  const stock_removal_rec& c = stock_removal;
  cycle_move(approach_kind(), WORD_X | WORD_Z, start_x + c.finish_allowance_x, start_z + c.finish_allowance_z);
  run_profile_blocks(72, 1);
}

// --- moves ---

void cycle_move(int16_t kind, int32_t mask, int32_t x, int32_t z) {
  if (kind == 0) queue_point_move(mask, x, 0, z, 0, 0, 0, 0);
  else build_feed_move(mask, x, 0, z, 0, 0, 0, 0, feed_mode());
}

void mark_last_block_single() {
  motion_block_rec& r = motion_queue[previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed))];
  r.flags = int16_t(r.flags | BLOCK_SINGLE_BLOCK);
}
