// The MILL forms of clear_motion_block and commit_motion_block (CNC thread).
// The commit stamps the record with its program block, its run-time flags
// and marks, starts cutter compensation on a move, keeps the cylindrical
// mapping, and publishes the record by storing the write index with release
// ordering, so the executor, loading it with acquire, sees the whole record.
#include "interpreter/motion_queue.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

namespace {

constexpr int16_t CODE_HIGH_SPEED_RAPID = 218;  // a rapid carried out as a high-speed feed move
constexpr int32_t HIGH_SPEED_RAPID_FEED = 30000000;

// The axes of queue_machine_move, in its argument order, with their mask bits.
constexpr int16_t machine_move_axes[9] = {AXIS_X, AXIS_Y, AXIS_Z, AXIS_A, AXIS_B, AXIS_U, AXIS_V, AXIS_W, AXIS_T};
constexpr int32_t machine_move_bits[9] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B, MOVE_U, MOVE_V, MOVE_W, MOVE_T};

bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }

bool is_motion_code(int16_t code) { return code == 0 || code == 1 || code == 2 || code == CODE_HIGH_SPEED_RAPID; }

int16_t fresh_marks() { return int16_t(mirror_bits | run_mode_marks); }

// The run-time flags a committed record takes from the block and the sequence that queued it.
int16_t commit_flags(const motion_block_rec& r) {
  int16_t m = 0;
  if (modal_codes[GROUP_NONMODAL] == 9 || modal_codes[GROUP_EXACT_STOP] == 61) m |= BLOCK_EXACT_STOP;
  if (queued_sequence_kind != 0) {
    int16_t cycle = modal_codes[GROUP_CANNED_CYCLE];
    if ((cycle == 74 || cycle == 84) && r.kind[AXIS_Z] != 0) m |= BLOCK_TAP;
    m |= BLOCK_CANNED;
    if (queued_sequence_kind == -2) m |= BLOCK_ATC;
  }
  if (force_machine_coordinates || modal_codes[GROUP_NONMODAL] == 53) m |= BLOCK_MACHINE;
  return m;
}

// A motion record: cutter compensation starts or continues, and the targets are remembered.
void note_motion(motion_block_rec& r) {
  const int16_t g = modal_codes[GROUP_NONMODAL];
  const bool comp = modal_codes[GROUP_CUTTER_COMP] == 41 || modal_codes[GROUP_CUTTER_COMP] == 42 || comp_held_slot >= 0;
  if (comp && modal_codes[GROUP_CANNED_CYCLE] == 80 && !(g >= 70 && g <= 72) &&
      (r.kind[AXIS_X] != 0 || r.kind[AXIS_Y] != 0))
    start_cutter_compensation();
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) last_move_targets[a] = axis_targets[a];
}

}  // namespace

// Kept apart from src/lathe/execution/motion_blocks.cpp's clear_motion_block:
// the records differ (the MILL's keeps the C slot; the LATHE's clears up to S
// and its spindle-feed words).
void clear_motion_block(int16_t slot) {
  motion_block_rec& r = motion_queue[slot];
  r.flags = int16_t(r.flags & BLOCK_BEGIN);
  r.letter = 0;
  r.code = 0;
  r.file_marker = 0;
  for (int16_t a = 0; a < 10; ++a) {
    if (a == AXIS_C) continue;  // the queue leaves the C slot as it is
    r.kind[a] = 0;
    r.target[a] = 0;
  }
  r.value = r.centre_i = r.centre_j = r.radius = r.length_2 = 0;
  r.feed = r.feed_limit = 0;
  r.max_feed[0] = r.max_feed[1] = 0;
  r.cos = r.sin = 0;
  r.flags_3 = 0;
  r.ready = 0;
  r.program_index = 0;
  r.marks = fresh_marks();
  call_file_marker = 0;
}

int16_t commit_motion_block() {
  // 1-2. A record after an "END" record begins the next program block while
  // the cycle runs; the record takes its program block's identity.
  const int16_t remembered = motion_queue_write_index.load(std::memory_order_relaxed);
  motion_block_rec& r = stamp_block_origin(remembered, cycle_running != 0);
  // 3-4. Its run-time flags; an alarm stops the reading, a move may start compensation.
  const int16_t m = commit_flags(r);
  r.flags = int16_t(r.flags | m);
  if (r.code < 0) {
    read_ahead_running = 0;
  } else if (is_motion_code(r.code) && r.letter != 'E') {
    note_motion(r);
  } else if ((r.code == 85 || r.code == 86) && board2()) {
    for (int16_t a = AXIS_U; a <= AXIS_T; ++a)
      if (!axis_disabled(a)) last_move_targets[a] = axis_targets[a];
  }
  // 5. Records compensation queued meanwhile: the one now at the write index gets the flags too.
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  motion_block_rec& c = motion_queue[slot];
  if (slot != remembered) c.flags = int16_t(c.flags | m);
  // 6-8. Sequence marks, the cylindrical mapping, the display record.
  c.marks = int16_t(c.marks | (sequence_block_marks & MARK_SEQUENCE_BITS));
  if (cylindrical_map.rotary_axis != 0) update_cylindrical_mapping(&c);
  release_display_record();
  // 9. Advance; a full ring keeps the record where it is.
  const int16_t next = advance_queue_write_index(slot);
  if (motion_queue_count.load(std::memory_order_relaxed) >= motion_queue_size) {
    post_alarm(ALARM_QUEUE_ADVANCE_ERROR);
    return 0;
  }
  // 10. The next slot starts fresh.
  motion_block_rec& n = motion_queue[next];
  n.flags = 0;
  n.marks = fresh_marks();
  n.ready = 0;
  call_file_marker = 0;
  motion_queue_write_index.store(next, std::memory_order_release);
  return 0;
}

void queue_machine_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t, int32_t u, int32_t v,
                        int32_t w, int32_t t, int32_t all, int32_t axis_mask) {
  const int32_t values[9] = {x, y, z, a, b, u, v, w, t};
  int32_t taking_part = 0;
  for (int16_t i = 0; i < 9; ++i)
    if ((axis_mask & machine_move_bits[i]) && (all || axis_selectable(machine_move_axes[i])))
      taking_part |= machine_move_bits[i];
  int16_t flags = 0, marks = 0;
  if (axis_mask & MOVE_SINGLE_BLOCK) flags |= BLOCK_SINGLE_BLOCK;
  if (axis_mask & MOVE_EXACT_STOP) flags |= BLOCK_EXACT_STOP, marks |= MARK_MACHINE_MOVE;

  if (common_switch_4() & CS4_HIGH_SPEED_RAPIDS) {
    // Rapids as high-speed feed moves: an indexer cannot follow them.
    if (((axis_mask & MOVE_A) && par<PAR_A_INDEXER_INCREMENT>() > 1) ||
        ((axis_mask & MOVE_B) && par<PAR_B_INDEXER_INCREMENT>() > 1)) {
      post_alarm(ALARM_NO_INDEXERS_WITH_LINEAR_RAPIDS);
      return;
    }
    flush_pending_sync_block();
    int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
    clear_motion_block(slot);
    if (build_feed_move(taking_part, x, y, z, a, b, HIGH_SPEED_RAPID_FEED, CODE_HIGH_SPEED_RAPID, 1) >= 0) {
      motion_queue[slot].flags = int16_t(motion_queue[slot].flags | flags);
      motion_queue[slot].marks = int16_t(motion_queue[slot].marks | marks);
      commit_motion_block();
    }
    if (board2() && (taking_part & (MOVE_U | MOVE_V | MOVE_W | MOVE_T))) {
      clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
      if (build_aux_feed_move(taking_part, u, v, w, HIGH_SPEED_RAPID_FEED) >= 0) commit_motion_block();
    }
    return;
  }
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;
  for (int16_t i = 0; i < 9; ++i) {
    if (!(taking_part & machine_move_bits[i])) continue;
    r.kind[machine_move_axes[i]] = 2;
    r.target[machine_move_axes[i]] = values[i];
    axis_targets[machine_move_axes[i]] = values[i];
  }
  r.flags = int16_t(r.flags | flags);
  r.marks = int16_t(r.marks | marks);
  last_move_was_feed = 0;
  commit_motion_block();
}
