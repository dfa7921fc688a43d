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
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

namespace {

constexpr int16_t CODE_HIGH_SPEED_RAPID = 218;  // a rapid carried out as a high-speed feed move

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
