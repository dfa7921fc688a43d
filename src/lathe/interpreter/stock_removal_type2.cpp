// The type II roughing engine of G71 (CNC thread): the domains of a profile
// with troughs and their passes. Inside a domain each level is entered where
// it meets the profile on the P side (found in the follow table) and left
// where it meets it on the Q side (found walking the element ring back from
// its head): down the P side to the entry, the cut along Z, up the Q side to
// the previous level's exit, retract. When the next level would pass the
// domain's shallowest inner peak the domain is put on the stack and the
// stretch before the peak is read and roughed as a domain of its own; a
// finished domain follows its floor to the previous exit and the most
// recently saved domain resumes with the trough after its peak. One small
// group of moves a call, each group behind its queue-space check.
// Kept apart from the G72 engine (stock_removal_type2_g72.cpp), its mirror in
// X and Z whose steps differ in more than the axis; what is the same is in
// stock_removal_type2_internal.h, and a fix to a step both have goes into both.
//
// Decisions where the control's own rules leave a choice:
// - the element after the followed entry on the floor is the next table
//   slot, with the stores' usual wrap from 39 to 0;
// - the tests that look at an element by a follow-table index read the
//   follow table (for a domain of up to 40 elements the ring holds the same
//   element at that slot; beyond 40 only the table does);
// - a table re-read beyond 40 entries reads on to the domain's end and
//   stores nothing more.
#include "lathe/interpreter/stock_removal_type2.h"
#include "lathe/interpreter/stock_removal_type2_internal.h"

#include "executive/alarm_numbers.h"
#include "executive/position_output.h"
#include "interpreter/read_ahead.h"
#include "executive/block_builders.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/stock_removal.h"
#include "lathe/interpreter/stock_removal_internal.h"
#include "program/program_memory.h"

domain_rec domain_stack[MAX_DOMAIN_NESTING];
uint16_t domain_depth;
int32_t domain_start_x, domain_start_z, domain_end_x, domain_end_z;
int16_t engine_step;
int32_t level_x, level_z, entry_x, entry_z, exit_x, exit_z;
int32_t pass_exit_x, pass_exit_z, prev_exit_x, prev_exit_z, follow_x, follow_z;
int16_t saved_count, follow_step, corner_mode, recompute_prev_exit;

using namespace type2;

namespace {

constexpr int16_t FEED_PER_MINUTE = 98, FEED_PER_REVOLUTION = 99;

// The ring slot the Q-side climb started from (follow_ring_up_g71's i).
uint16_t climb_index;

// Re-reads of a store in a row without a move queued between them, and the
// queue's write index at the last one. A profile the passes cannot follow
// would re-read for ever with the cycle running and the machine at rest; past
// this many (each reads up to 40 elements, so far more than the longest
// profile needs between two moves) the cycle ends with alarm 601.
constexpr int16_t idle_reread_limit = 1700;
int16_t idle_rereads;
int16_t reread_write_index;

// true when the cycle was cancelled for re-reading without cutting.
bool reread_without_progress() {
  const int16_t w = motion_queue_write_index.load(std::memory_order_relaxed);
  if (w != reread_write_index) {
    reread_write_index = w;
    idle_rereads = 0;
    return false;
  }
  if (++idle_rereads < idle_reread_limit) return false;
  idle_rereads = 0;
  cancel_cycle_type2_alarm(LALARM_MAX_PQ_BLOCKS);
  return true;
}

int32_t fax() { return stock_removal.finish_allowance_x; }
int32_t far_less_near() { return z_allowance_far - z_allowance_near; }
bool z_allowances() { return z_allowance_near != 0 || z_allowance_far != 0; }

// The Z of an element at x (line flag as given).
int32_t z_on(const profile_element_rec& e, int32_t x, int16_t flag) {
  return is_arc(e) ? z_at_x_on_arc(e, x) : z_at_x_on_line(e, x, flag);
}

}  // namespace

namespace type2 {

bool no_room(int16_t n) { return check_queue_space(n) != 0; }

int16_t feed_mode() {
  return modal_codes[GROUP_FEED_MODE] == FEED_PER_REVOLUTION ? FEED_PER_REVOLUTION : FEED_PER_MINUTE;
}

void empty_stores() {
  ring_head = 0;
  elements_read = 0;
  stock_removal.ring_pending = 0;
  stock_removal.ring_second_index = -1;
  type2_count = 0;
  table_index = 0;
  table_remaining = 0;
  table_limit = type2_table_size;
  ring_enabled = -1;
  type2_table_enabled = -1;
}

void queue_element_move(profile_element_rec& e, int32_t x, int32_t z) {
  if (e.kind == 0 || e.kind == 1) {
    cycle_move(1, WORD_X | WORD_Z, x, z);
  } else if (is_arc(e)) {
    queue_profile_arc(e.kind, x, z, e.radius);
  }
}

int16_t find_table_crossing(int32_t level, int16_t first_turn, int32_t (*reach)(uint16_t), int16_t direction) {
  bool found = false;
  while (table_remaining >= 0) {
    if (table_index > uint16_t(first_turn)) return 1;
    if (beyond(level, reach(table_index), direction)) {
      advance_table_index();
      continue;
    }
    found = true;
    break;
  }
  if (!found) return 0;
  if (first_turn != -1 && level == reach(uint16_t(first_turn))) return 1;
  return -1;
}

void queue_follow_move(uint16_t index, int32_t x, int32_t z) { queue_element_move(follow_table[index], x, z); }

void step_to_next_level(int32_t& level, int16_t direction, int32_t peak, int16_t g_code, const char* buffer) {
  const int32_t next = level + (direction < 0 ? -stock_removal.cut_depth : stock_removal.cut_depth);
  if (has_trough && beyond(next, peak, direction)) {
    multistep_code_state = STATE_READ;
    push_domain(g_code, buffer);
  } else {
    level = next;
    engine_step = 1;
  }
}

bool pop_finished_domain(int16_t g_code, const char* buffer) {
  corner_mode = 0;
  if (domain_depth == 0) {
    multistep_code_state = STATE_SECOND_PASS;
    return false;
  }
  if (no_room(2)) return false;
  pop_domain(g_code, buffer);
  return true;
}

void cut_level_to_exit(int32_t mask, int32_t x, int32_t z) {
  pass_exit_x = exit_x;
  pass_exit_z = exit_z;
  cycle_move(1, mask, x, z);
  saved_count = int16_t(elements_read);
  follow_step = 0;
  engine_step = 4;
}

void next_level_from_entry() {
  follow_x = entry_x;
  follow_z = entry_z;
  prev_exit_x = pass_exit_x;
  prev_exit_z = pass_exit_z;
  engine_step = 0;
}

void run_type2_profile_pass(int16_t g_code) {
  stock_removal_rec& c = stock_removal;
  mark_last_block_single();
  profile_read_offset = profile_p_offset = saved_p_offset;
  profile_q_offset = saved_q_offset;
  track_profile_direction(1, g_code, profile_source_text());
  // The allowances as the profile's direction has left them.
  const int32_t x = g_code == 71 ? start_x + c.finish_allowance_x : start_x - c.finish_allowance_x;
  const int32_t z = g_code == 71 ? start_z - c.finish_allowance_z : start_z + c.finish_allowance_z;
  cycle_move(c.first_move_kind == 0 ? 0 : 1, WORD_X | WORD_Z, x, z);
  modal_codes[GROUP_CUTTER_COMP] = c.saved_nose_comp;
  profile_pass_code = g_code;
  (g_code == 71 ? finish_stage_g71 : finish_stage_g72) = 2;
  queue_offset_block();
  call_local_subprogram(c.p_number);
}

}  // namespace type2

// --- domains ---

void set_domain_box(int32_t sx, int32_t sz, int32_t ex, int32_t ez) {
  domain_start_x = sx;
  domain_start_z = sz;
  domain_end_x = ex;
  domain_end_z = ez;
}

void init_type2_g71() {
  empty_stores();
  stock_removal.ring_second_index = -1;
  table_limit = type2_table_size;
  trough_offset = -1;
  domain_depth = 0;
  set_domain_box(start_x, start_z, start_x, current_z);
  type2_table_enabled = -1;
  first_start_x = peak_start_x = entry_x = start_x;
  first_start_z = peak_start_z = entry_z = start_z;
  profile_read_offset = domain_p_offset = profile_start_offset();
  domain_q_offset = profile_q_offset;
  type2_first_x_turn = -1;
  first_turn_index_z = -1;
  profile_dir_x_so_far = profile_dir_z_so_far = 0;
  engine_step = 0;
  corner_mode = 0;
}

void push_domain(int16_t g_code, const char* buffer) {
  if (domain_depth >= MAX_DOMAIN_NESTING) {
    cancel_cycle_type2_alarm(LALARM_DOMAIN_NESTING);
    return;
  }
  domain_stack[domain_depth] = {trough_offset, element_ring[ring_cursor].source_offset, peak_x, peak_z,
                                prev_exit_x, prev_exit_z, g_code == 71 ? level_x : level_z,
                                peak_start_x, peak_start_z};
  ++domain_depth;
  const profile_element_rec& e = follow_table[table_cursor];
  domain_p_offset = e.source_offset;
  domain_q_offset = peak_block_offset;
  if (g_code == 71) set_domain_box(follow_x, follow_z, follow_x, peak_z);
  else set_domain_box(follow_x, follow_z, peak_x, follow_z);
  current_x = table_cursor == 0 ? reading_start_x : e.x_start;
  current_z = table_cursor == 0 ? reading_start_z : e.z_start;
  first_start_x = current_x;
  first_start_z = current_z;
  empty_stores();
  profile_read_offset = domain_p_offset;
  scan_profile_modes(buffer);
  prev_exit_x = peak_x;
  prev_exit_z = peak_z;
  stock_removal.resume_pending = -1;
  type2_first_x_turn = first_turn_index_z = -1;
  trough_offset = -1;
  engine_step = 0;
  profile_dir_x_so_far = profile_dir_z_so_far = 0;
}

void pop_domain(int16_t g_code, const char* buffer) {
  --domain_depth;
  const domain_rec& d = domain_stack[domain_depth];
  domain_p_offset = d.trough_offset;
  domain_q_offset = d.ring_source_offset;
  (g_code == 71 ? level_x : level_z) = d.level;
  peak_start_x = current_x = d.peak_start_x;
  peak_start_z = current_z = d.peak_start_z;
  set_domain_box(d.peak_x, d.peak_z, d.prev_exit_x, d.prev_exit_z);
  empty_stores();
  profile_read_offset = domain_p_offset;
  scan_profile_modes(buffer);
  if (g_code == 71) {
    level_z = domain_start_z;
    entry_x = follow_x = domain_start_x;
    entry_z = follow_z = domain_start_z + far_less_near();
  } else {
    level_x = entry_x = follow_x = domain_start_x;
    entry_z = follow_z = domain_start_z;
  }
  prev_exit_x = domain_end_x;
  prev_exit_z = domain_end_z;
  first_start_x = current_x;
  first_start_z = current_z;
  stock_removal.resume_pending = -1;
  type2_first_x_turn = first_turn_index_z = -1;
  trough_offset = -1;
  engine_step = 0;
  profile_dir_x_so_far = profile_dir_z_so_far = 0;
}

void reread_table_from_cursor() {
  if (reread_without_progress()) return;
  multistep_code_state = STATE_READ;
  type2_first_x_turn = first_turn_index_z = -1;
  stock_removal.resume_pending = 0;
  ring_enabled = 0;
  type2_table_enabled = -1;
  const profile_element_rec e = follow_table[table_cursor];
  profile_read_offset = e.source_offset;
  table_limit = type2_table_size;
  type2_count = 0;
  table_index = 0;
  current_x = first_start_x = e.x_start;
  current_z = first_start_z = e.z_start;
  profile_motion_code = follow_table[slot_before(table_cursor)].kind;
}

// Sound form: the turn indices point into follow_table, which a ring re-read
// leaves as it is; cleared here, nothing would set them again (the reading
// notes a turn only while the table fills) and the bottom of the domain
// would never be found, so the passes would go on below it re-reading for ever.
void reread_ring_chunk() {
  if (reread_without_progress()) return;
  multistep_code_state = STATE_READ;
  stock_removal.resume_pending = 0;
  ring_enabled = -1;
  type2_table_enabled = 0;
  profile_read_offset = domain_p_offset;
  stock_removal.ring_second_index = saved_count;
  elements_read = 0;
  ring_head = 0;
  current_x = first_start_x = domain_start_x;
  current_z = first_start_z = domain_start_z;
  const int16_t motion = modal_codes[GROUP_MOTION];
  profile_motion_code = motion >= 0 && motion <= 3 ? motion : int16_t(1);
}

int16_t check_table_available() {
  if (table_remaining < 0) {
    reread_table_from_cursor();
    return 0;
  }
  return -1;
}

int16_t check_ring_available() {
  if (stock_removal.ring_pending < 0) {
    reread_ring_chunk();
    return 0;
  }
  return -1;
}

// --- small operations ---

int32_t extreme_x_of_entry(uint16_t index) {
  const profile_element_rec& e = follow_table[index];
  if (!is_arc(e)) return e.x_end;
  const int32_t centre_z = e.z_start + e.centre_k;
  const bool end_below_centre = follow_table[table_index].z_end < centre_z;
  if (e.kind == 2) {
    if (dir_x < 0) return end_below_centre ? e.x_start + 2 * (e.centre_i - e.radius) : e.x_end;
    return e.x_start >= e.x_end ? e.x_start : e.x_end;
  }
  if (dir_x < 0) return e.x_end >= e.x_start ? e.x_start : e.x_end;
  return end_below_centre ? e.x_start + 2 * (e.centre_i + e.radius) : e.x_end;
}

int32_t ring_entry_start_x(uint16_t index) { return element_ring[slot_before(index)].x_end; }

int16_t advance_table_index() {
  if (table_remaining < 0) return 0;
  table_index = slot_after(table_index);
  --table_remaining;
  return -1;
}

void ring_step_back() {
  ring_head = int16_t(slot_before(uint16_t(ring_head)));
  --stock_removal.ring_pending;
  --elements_read;
}

// --- crossings ---

namespace {

int16_t find_table_crossing_g71(int32_t level) {
  return find_table_crossing(level, type2_first_x_turn, extreme_x_of_entry, dir_x);
}

int16_t find_entry_point_g71() {
  const int16_t r = find_table_crossing_g71(level_x);
  if (r >= 0) return r;
  const profile_element_rec& e = follow_table[table_index];
  entry_x = level_x;
  entry_z = z_on(e, level_x, 0) + far_less_near();
  return beyond(entry_z, domain_start_z, int16_t(-dir_z)) ? int16_t(0) : int16_t(-1);
}

int16_t find_ring_crossing_g71(int32_t level) {
  bool moved = false;
  while (beyond(level, element_ring[ring_head].x_end, dir_x)) {
    ring_step_back();
    moved = true;
    if (stock_removal.ring_pending < 0) return 0;
  }
  if (moved) {
    ring_head = int16_t(slot_after(uint16_t(ring_head)));
    ++stock_removal.ring_pending;
    ++elements_read;
  }
  return -1;
}

// 0 when the ring ran out or the exit lies beyond the domain's end, else -1.
int16_t find_exit_point_g71() {
  if (find_ring_crossing_g71(level_x) == 0) return 0;
  exit_x = level_x;
  exit_z = z_on(element_ring[ring_head], level_x, 1);
  return beyond(exit_z, domain_end_z, dir_z) ? int16_t(0) : int16_t(-1);
}

// --- following ---

void queue_ring_follow_move_g71(uint16_t index, int32_t x, int32_t z) {
  queue_element_move(element_ring[index], x, z);
  exit_x = x - fax();
  exit_z = z - z_allowance_near;
}

// One move along the followed entry to its end; the cursor to the next entry.
void follow_entry_to_end() {
  const profile_element_rec& e = follow_table[table_cursor];
  queue_follow_move(table_cursor, e.x_end + fax(), e.z_end + z_allowance_far);
  follow_x = e.x_end;
  follow_z = e.z_end + far_less_near();
  table_cursor = slot_after(table_cursor);
}

int16_t follow_down_to_level_g71() {
  if (follow_step == 0) {
    if (beyond(entry_x, extreme_x_of_entry(table_cursor), dir_x)) {
      if (no_room(2)) return 0;
      const profile_element_rec& e = follow_table[table_cursor];
      if (!(follow_x == e.x_end && follow_z == e.z_end)) follow_entry_to_end();
    }
    follow_step = 1;
  }
  if (follow_step == 1) {
    for (int16_t n = 0; n < type2_table_size && beyond(entry_x, extreme_x_of_entry(table_cursor), dir_x); ++n) {
      if (no_room(2)) return 0;
      follow_entry_to_end();
    }
    follow_step = 2;
  }
  if (no_room(2)) return 0;
  const profile_element_rec& e = follow_table[table_cursor];
  queue_follow_move(table_cursor, entry_x + fax(), entry_z + z_allowance_near);
  if (entry_x == e.x_end && entry_z == e.z_end + far_less_near()) table_cursor = slot_after(table_cursor);
  return -1;
}

int16_t follow_ring_up_g71() {
  if (follow_step == 0) {
    climb_index = ring_cursor;
    for (int16_t n = 0; n < ring_size && beyond(exit_x, ring_entry_start_x(ring_cursor), dir_x); ++n) {
      if (recompute_prev_exit && beyond(prev_exit_x, ring_entry_start_x(ring_cursor), dir_x))
        climb_index = slot_before(ring_cursor);
      ring_cursor = slot_before(ring_cursor);
    }
    follow_step = 1;
  }
  if (follow_step == 1) {
    if (recompute_prev_exit) {
      prev_exit_z = z_on(element_ring[climb_index], prev_exit_x, 1);
      recompute_prev_exit = 0;
    }
    for (int16_t n = 0; n < ring_size && beyond(element_ring[ring_cursor].x_end, prev_exit_x, dir_x); ++n) {
      if (no_room(2)) return 0;
      const profile_element_rec& e = element_ring[ring_cursor];
      queue_ring_follow_move_g71(ring_cursor, e.x_end + fax(), e.z_end + z_allowance_near);
      ring_cursor = slot_after(ring_cursor);
      if (int16_t(slot_before(ring_cursor)) == stock_removal.ring_second_index) return -1;
    }
    follow_step = 2;
  }
  if (no_room(6)) return 0;
  if (element_ring[ring_cursor].x_end == prev_exit_x) {
    const profile_element_rec& e = element_ring[ring_cursor];
    queue_ring_follow_move_g71(ring_cursor, e.x_end + fax(), e.z_end + z_allowance_near);
  }
  uint16_t i = ring_cursor;
  for (int16_t n = 0; n < 4; ++n) {
    const profile_element_rec& e = element_ring[i];
    if (e.x_end == prev_exit_x && e.z_end == prev_exit_z) break;
    int32_t tx = prev_exit_x, tz = prev_exit_z;
    if (beyond(e.z_end, prev_exit_z, int16_t(-dir_z))) {
      i = slot_after(i);
      tx = element_ring[i].x_end;
      tz = element_ring[i].z_end;
    }
    queue_ring_follow_move_g71(i, tx + fax(), tz + z_allowance_near);
    if (!beyond(element_ring[i].z_end, prev_exit_z, int16_t(-dir_z))) break;
  }
  return -1;
}

// Step 9: one move along the floor, or the end of the floor.
void follow_floor_g71(const char* buffer) {
  if (check_table_available() == 0) return;
  if (no_room(2)) return;
  profile_element_rec& e = follow_table[table_cursor];
  const bool short_x = beyond(e.x_end, prev_exit_x, dir_x);
  const bool short_z = dir_z < 0 ? prev_exit_z < e.z_end + far_less_near() : prev_exit_z > e.z_end;
  if (!short_x && !short_z) {
    engine_step = follow_x == prev_exit_x && follow_z == prev_exit_z ? 11 : 10;
    return;
  }
  if (corner_mode == 2) corner_mode = 1;
  int32_t dx = 0, dz = 0;
  if (z_allowances() && corner_mode == 0) {
    profile_element_rec& next = follow_table[slot_after(table_cursor)];
    const int16_t d = next.x_end > next.x_start ? int16_t(1) : int16_t(-1);
    if (next.x_start != next.x_end && d != dir_x) {
      corner_mode = 2;
      if (corner_between_elements(e, next, &dx, &dz, 0, z_allowance_near - z_allowance_far, buffer) != 0) dx = dz = 0;
    }
  }
  queue_follow_move(table_cursor, e.x_end + fax() + dx,
                        e.z_end + dz + (corner_mode == 1 ? z_allowance_near : z_allowance_far));
  follow_x = e.x_end + dx;
  follow_z = e.z_end + dz + (corner_mode != 1 ? far_less_near() : 0);
  table_cursor = slot_after(table_cursor);
}

}  // namespace

// --- the engine ---

void step_type2_engine_g71(const char* buffer) {
  stock_removal_rec& c = stock_removal;
  switch (engine_step) {
    case 0:  // the next level
      step_to_next_level(level_x, dir_x, peak_x, 71, buffer);
      break;
    case 1: {  // the entry of the level on the P side
      if (check_table_available() == 0) break;
      const int16_t r = find_entry_point_g71();
      if (r == -1) {
        if (z_allowances()) {
          find_exit_point_g71();
          if (!beyond(exit_z, entry_z, dir_z)) {
            engine_step = 9;
            break;
          }
        }
        engine_step = 2;
        follow_step = 0;
      } else if (r == 1) {
        engine_step = 9;
        if (beyond(entry_x, extreme_x_of_entry(table_cursor), dir_x) &&
            !beyond(entry_z, follow_table[table_cursor].z_end, dir_z) && table_cursor > 0)
          --table_cursor;
      } else {
        reread_table_from_cursor();
      }
      break;
    }
    case 2:  // down the P side to the entry
      if (check_table_available() == 0 || no_room(6)) break;
      if (follow_down_to_level_g71()) engine_step = 3;
      break;
    case 3:  // the cut along Z
      if (check_ring_available() == 0 || no_room(2)) break;
      if (find_exit_point_g71() != 0) {
        cut_level_to_exit(WORD_Z, 0, exit_z + z_allowance_near);
      } else {
        reread_ring_chunk();
      }
      break;
    case 4:  // up the Q side to the previous exit
      if (no_room(2) || check_ring_available() == 0) break;
      if (follow_ring_up_g71()) engine_step = 5;
      break;
    case 5:  // retract and back to the level
      if (no_room(4)) break;
      build_feed_move(WORD_X, scale_for_diameter(c.retract_amount, AXIS_X, 0) * (dir_x < 0 ? 1 : -1), 0, 0, 0, 0, 0,
                      WORD_X, feed_mode());
      cycle_move(0, WORD_Z, 0, entry_z + z_allowance_near);
      mark_last_block_single();
      cycle_move(0, WORD_X, entry_x + fax(), 0);
      next_level_from_entry();
      break;
    case 9:  // along the floor to the previous exit
      follow_floor_g71(buffer);
      break;
    case 10:  // the last move to the previous exit
      corner_mode = 0;
      if (check_table_available() == 0 || no_room(2)) break;
      queue_follow_move(table_cursor, prev_exit_x + fax(), prev_exit_z + z_allowance_near);
      engine_step = 11;
      break;
    case 11:  // the domain is finished
      if (!pop_finished_domain(71, buffer)) break;
      cycle_move(0, WORD_X, level_x + fax() + 2 * c.retract_amount * (dir_x < 0 ? 1 : -1), 0);
      cycle_move(0, WORD_Z, 0, level_z + z_allowance_near);
      mark_last_block_single();
      if (z_allowances()) {
        cycle_move(1, WORD_X, domain_start_x + fax(), 0);
        build_feed_move(WORD_Z, 0, 0, far_less_near(), 0, 0, 0, WORD_Z, feed_mode());
      }
      multistep_code_state = STATE_READ;
      break;
    default:
      break;
  }
}

void run_type2_engine_g71(const char* buffer) {
  stock_removal_rec& c = stock_removal;
  if (c.resume_pending) {
    if (no_room(2)) return;
    if (c.first_pass) {
      level_x = start_x;
      level_z = current_z;
      set_domain_box(start_x, start_z, start_x, current_z);
      prev_exit_x = domain_end_x;
      prev_exit_z = domain_end_z;
      follow_x = domain_start_x;
      follow_z = domain_start_z + far_less_near();
      exit_x = domain_end_x - c.cut_depth;
      exit_z = domain_end_z;
      cycle_move(0, WORD_X | WORD_Z, follow_x + fax(), follow_z + z_allowance_near);
      c.first_pass = 0;
      recompute_prev_exit = -1;
    }
    engine_step = 0;
    table_index = 0;
    c.resume_pending = 0;
    cycle_move(0, WORD_X, entry_x + fax(), 0);
  }
  step_type2_engine_g71(buffer);
}

// --- the profile pass ---

void start_type2_profile_pass_g71() {
  stock_removal_rec& c = stock_removal;
  queue_offset_block();
  cycle_move(0, WORD_X, start_x + c.finish_allowance_x, 0);
  cycle_move(0, WORD_Z, 0, start_z - c.finish_allowance_z);
  c.finish_allowance_x -= scale_for_diameter(c.rough_allowance_x, AXIS_X, 0);
  c.finish_allowance_z -= c.rough_allowance_z;
  z_allowance_near = c.finish_allowance_z;
  z_allowance_far = -c.finish_allowance_z;
  run_type2_profile_pass(71);
}

void reset_type2_words() {
  for (auto& d : domain_stack) d = domain_rec{};
  domain_depth = 0;
  domain_start_x = domain_start_z = domain_end_x = domain_end_z = 0;
  engine_step = 0;
  level_x = level_z = entry_x = entry_z = exit_x = exit_z = 0;
  pass_exit_x = pass_exit_z = prev_exit_x = prev_exit_z = follow_x = follow_z = 0;
  saved_count = follow_step = corner_mode = recompute_prev_exit = 0;
  climb_index = 0;
  idle_rereads = reread_write_index = 0;
}
