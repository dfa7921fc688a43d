// The type II roughing engine of G72 (CNC thread): the G71 engine with X
// and Z exchanged. Levels step in Z from the start Z; each level is entered
// where it meets the profile on the P side (found in the follow table by the
// entries' end Z) and left where it meets it on the Q side (found walking the
// element ring back by the elements' start Z): down the P side to the entry,
// the cut along X, up the Q side to the previous level's exit, retract in Z.
// The X finishing allowances are the near (Q side) and far (P side) ones of
// the reading; the Z allowance is the cycle's W. Domains, their stack and the
// store re-reads are the G71 engine's (stock_removal_type2.cpp), and so are
// its decisions where the control's rules leave a choice. Also the type II
// profile pass of G72. Nothing in battery-backed memory.
// Kept apart from the G71 engine for the steps that differ in more than the
// axis; a fix to a step both have goes into both.
#include "executive/position_output.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/profile_geometry.h"
#include "lathe/interpreter/stock_removal.h"
#include "lathe/interpreter/stock_removal_internal.h"
#include "lathe/interpreter/stock_removal_type2.h"
#include "lathe/interpreter/stock_removal_type2_internal.h"
#include "program/program_memory.h"

using namespace type2;

namespace {

int32_t faz() { return stock_removal.finish_allowance_z; }
bool x_allowances() { return x_allowance_near != 0 || x_allowance_far != 0; }
// The Z step away from the material (against the levels' direction).
int32_t away_z(int32_t amount) { return dir_z < 0 ? amount : -amount; }

// The X of an element at z (line flag as given; arcs by their side of the centre).
int32_t x_on(const profile_element_rec& e, int32_t z, int16_t flag, int16_t direction) {
  return is_arc(e) ? x_at_z_on_arc(e, z, direction) : x_at_z_on_line(e, z, flag);
}

// --- crossings ---

// The reach of a follow_table entry in Z: its end Z, arcs included.
int32_t end_z_of_entry(uint16_t index) { return follow_table[index].z_end; }

int16_t find_table_crossing_g72(int32_t level) {
  return find_table_crossing(level, first_turn_index_z, end_z_of_entry, dir_z);
}

// The entry of level_z on the P side, unshifted: -1 a pass is possible there.
int16_t find_entry_point_g72() {
  const int16_t r = find_table_crossing_g72(level_z);
  if (r >= 0) return r;
  entry_z = level_z;
  entry_x = x_on(follow_table[table_index], level_z, 0, dir_z);
  return beyond(entry_x, domain_start_x, int16_t(-dir_x)) ? int16_t(0) : int16_t(-1);
}

// Steps the ring's head back while the level lies beyond the head element's
// start Z; the element it stops at spans the level. 0 when the ring ran out.
int16_t find_ring_crossing_g72(int32_t level) {
  while (beyond(level, element_ring[ring_head].z_start, dir_z)) {
    ring_step_back();
    if (stock_removal.ring_pending < 0) return 0;
  }
  return -1;
}

// 0 when the ring ran out or the exit lies beyond the domain's end, else -1.
int16_t find_exit_point_g72() {
  if (find_ring_crossing_g72(level_z) == 0) return 0;
  exit_z = level_z;
  exit_x = x_on(element_ring[ring_head], level_z, 1, int16_t(-dir_z));
  return beyond(exit_x, domain_end_x, dir_x) ? int16_t(0) : int16_t(-1);
}

// --- following ---

void queue_ring_follow_move_g72(uint16_t index, int32_t x, int32_t z) {
  queue_element_move(element_ring[index], x, z);
  exit_x = x - x_allowance_near;
  exit_z = z - faz();
}

// Down the P side: along each entry whose reach the entry point lies beyond,
// to its end, then to the entry point.
int16_t follow_down_to_level_g72() {
  if (follow_step == 0) {
    for (int16_t n = 0; n < type2_table_size && beyond(entry_x, extreme_x_of_entry(table_cursor), dir_x); ++n) {
      if (no_room(2)) return 0;
      const profile_element_rec& e = follow_table[table_cursor];
      queue_follow_move(table_cursor, e.x_end + x_allowance_far, e.z_end + faz());
      follow_x = e.x_end;
      follow_z = e.z_end;
      table_cursor = slot_after(table_cursor);
    }
    follow_step = 1;
  }
  if (no_room(2)) return 0;
  const profile_element_rec& e = follow_table[table_cursor];
  queue_follow_move(table_cursor, entry_x + x_allowance_far, entry_z + faz());
  if (entry_x == e.x_end && entry_z == e.z_end) table_cursor = slot_after(table_cursor);
  return -1;
}

// Up the Q side from the exit to the previous level's exit.
int16_t follow_ring_up_g72() {
  if (follow_step == 0) {
    ring_cursor = uint16_t(ring_head);
    follow_step = 1;
  }
  if (follow_step == 1) {
    for (int16_t n = 0; n < ring_size; ++n) {
      const profile_element_rec& e = element_ring[ring_cursor];
      if (!beyond(e.x_end, prev_exit_x, int16_t(-dir_x)) && !beyond(e.z_end, prev_exit_z, dir_z)) break;
      if (no_room(2)) return 0;
      queue_ring_follow_move_g72(ring_cursor, e.x_end + x_allowance_near, e.z_end + faz());
      ring_cursor = slot_after(ring_cursor);
      if (int16_t(slot_before(ring_cursor)) == stock_removal.ring_second_index) return -1;
    }
    follow_step = 2;
  }
  if (no_room(2)) return 0;
  queue_ring_follow_move_g72(ring_cursor, prev_exit_x + x_allowance_near, prev_exit_z + faz());
  return -1;
}

// Step 9: one move along the floor, or the end of the floor.
void follow_floor_g72(const char* buffer) {
  if (check_table_available() == 0) return;
  if (no_room(2)) return;
  profile_element_rec& e = follow_table[table_cursor];
  const bool short_z = beyond(e.z_end, prev_exit_z, dir_z);
  const bool short_x = beyond(e.x_end, prev_exit_x, int16_t(-dir_x));
  if (!short_x && !short_z) {
    engine_step = follow_x == prev_exit_x && follow_z == prev_exit_z ? 12 : 11;
    return;
  }
  if (corner_mode == 2) corner_mode = 1;
  int32_t dx = 0, dz = 0;
  if (x_allowances() && corner_mode == 0) {
    profile_element_rec& next = follow_table[slot_after(table_cursor)];
    const int16_t d = next.z_end > next.z_start ? int16_t(1) : int16_t(-1);
    if (next.z_start != next.z_end && d != dir_z) {
      corner_mode = 2;
      if (corner_between_elements(e, next, &dx, &dz, x_allowance_far - x_allowance_near, 0, buffer) != 0) dx = dz = 0;
    }
  }
  if (corner_mode == 1) {
    // The corner was passed: the move ends on the near side.
    queue_follow_move(table_cursor, e.x_end + x_allowance_near, e.z_end + faz());
    follow_x = e.x_end + x_allowance_near - x_allowance_far;
    follow_z = e.z_end;
  } else {
    queue_follow_move(table_cursor, e.x_end + dx + x_allowance_far, e.z_end + dz + faz());
    follow_x = e.x_end + dx;
    follow_z = e.z_end + dz;
  }
  table_cursor = slot_after(table_cursor);
}

}  // namespace

// --- the engine ---

void init_type2_g72() {
  init_type2_g71();
  set_domain_box(start_x, start_z, current_x, start_z);
}

void step_type2_engine_g72(const char* buffer) {
  stock_removal_rec& c = stock_removal;
  switch (engine_step) {
    case 0:  // the next level
      step_to_next_level(level_z, dir_z, peak_z, 72, buffer);
      break;
    case 1: {  // the entry of the level on the P side
      if (check_table_available() == 0) break;
      const int16_t r = find_entry_point_g72();
      if (r == -1) {
        // At the first bottom the two X allowances must leave room between entry and exit.
        if (table_index == uint16_t(first_turn_index_z) && x_allowances()) {
          find_exit_point_g72();
          const int32_t room = exit_x > entry_x ? exit_x - entry_x : entry_x - exit_x;
          const int32_t allowances = x_allowance_far > x_allowance_near ? x_allowance_far - x_allowance_near
                                                                        : x_allowance_near - x_allowance_far;
          if (room < allowances) {
            engine_step = 9;
            break;
          }
        }
        engine_step = 2;
        follow_step = 0;
      } else if (r == 1) {
        engine_step = 9;
        if (beyond(entry_z, follow_table[table_cursor].z_end, dir_z) && table_cursor > 0) --table_cursor;
      } else {
        reread_table_from_cursor();
      }
      break;
    }
    case 2:  // down the P side to the entry
      if (check_table_available() == 0 || no_room(6)) break;
      if (follow_down_to_level_g72()) engine_step = 3;
      break;
    case 3:  // the cut along X
      if (check_ring_available() == 0 || no_room(2)) break;
      if (find_exit_point_g72() != 0) {
        cut_level_to_exit(WORD_X, exit_x + x_allowance_near, 0);
      } else {
        reread_ring_chunk();
      }
      break;
    case 4:  // up the Q side to the previous exit
      if (no_room(2) || check_ring_available() == 0) break;
      if (follow_ring_up_g72()) engine_step = 5;
      break;
    case 5:  // retract and back to the level
      if (no_room(4)) break;
      build_feed_move(WORD_Z, 0, 0, away_z(c.retract_amount), 0, 0, 0, WORD_Z, feed_mode());
      cycle_move(0, WORD_X, entry_x + x_allowance_far, 0);
      mark_last_block_single();
      cycle_move(0, WORD_Z, 0, entry_z + faz());
      next_level_from_entry();
      break;
    case 9:  // along the floor to the previous exit
      follow_floor_g72(buffer);
      break;
    case 11:  // the last move to the previous exit
      corner_mode = 0;
      if (check_table_available() == 0 || no_room(2)) break;
      queue_follow_move(table_cursor, prev_exit_x + x_allowance_near, prev_exit_z + faz());
      engine_step = 12;
      break;
    case 12:  // the domain is finished
      if (!pop_finished_domain(72, buffer)) break;
      cycle_move(0, WORD_Z, 0, level_z + faz() + away_z(c.retract_amount));
      cycle_move(0, WORD_X, level_x + x_allowance_near, 0);
      mark_last_block_single();
      if (x_allowances()) {
        cycle_move(1, WORD_Z, 0, domain_start_z + faz());
        build_feed_move(WORD_X, x_allowance_far - x_allowance_near, 0, 0, 0, 0, 0, WORD_X, feed_mode());
      }
      multistep_code_state = STATE_READ;
      break;
    default:
      break;
  }
}

void run_type2_engine_g72(const char* buffer) {
  stock_removal_rec& c = stock_removal;
  if (c.resume_pending) {
    if (no_room(2)) return;
    if (c.first_pass) {
      level_z = start_z;
      level_x = current_x;
      set_domain_box(start_x, start_z, current_x, start_z);
      prev_exit_x = domain_end_x;
      prev_exit_z = domain_end_z;
      follow_x = domain_start_x;
      follow_z = domain_start_z;
      exit_z = domain_end_z - c.cut_depth;
      exit_x = domain_end_x;
      cycle_move(0, WORD_X | WORD_Z, start_x + x_allowance_far, start_z + faz());
      c.first_pass = 0;
    }
    engine_step = 0;
    table_index = 0;
    c.resume_pending = 0;
    cycle_move(0, WORD_Z, 0, entry_z + faz());
  }
  step_type2_engine_g72(buffer);
}

// --- the profile pass ---

void start_type2_profile_pass_g72() {
  stock_removal_rec& c = stock_removal;
  queue_offset_block();
  cycle_move(0, WORD_Z, 0, start_z + c.finish_allowance_z);
  // The type II X allowance is signed against the cut.
  cycle_move(0, WORD_X, start_x - c.finish_allowance_x, 0);
  c.finish_allowance_x -= scale_for_diameter(c.rough_allowance_x, AXIS_X, 0);
  c.finish_allowance_z -= c.rough_allowance_z;
  x_allowance_near = c.finish_allowance_x;
  x_allowance_far = -c.finish_allowance_x;
  run_type2_profile_pass(72);
}
