// Lathe motion blocks: the LATHE forms of clear_motion_block and
// commit_motion_block, and the axis setters the lathe builders fill a record
// with. CNC thread. The commit publishes the record by storing the write
// index with release ordering, as the common queue does; the full test reads
// the done index (written by the completion tracking) once.
#include "lathe/execution/motion_blocks.h"

#include <cmath>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/interpreter/nose_comp.h"

int16_t serial_numbering_enabled;
int32_t polar_cartesian_position[6];
int16_t cycle_expansion_active;
int16_t css_move_marker;

namespace {

constexpr int16_t AXIS_S = 9;  // the spindle's axis slot: clear_motion_block leaves its word alone

int16_t fresh_marks() { return int16_t(mirror_bits | run_mode_marks); }

// Step 3: the flags a committed block takes from its block and the sequence that queues it.
int16_t commit_flags(const motion_block_rec& b) {
  int16_t f = 0;
  if (modal_codes[GROUP_NONMODAL] == 9 || modal_codes[GROUP_EXACT_STOP] == 61) f |= BLOCK_EXACT_STOP;
  if (queued_sequence_kind != 0) {
    const int16_t cycle = modal_codes[GROUP_CANNED_CYCLE];
    if ((cycle == 184 || cycle == 84) && b.kind[AXIS_Z] != 0) f |= BLOCK_TAP;
    f |= BLOCK_CANNED;
    if (queued_sequence_kind == -2) f |= BLOCK_ATC;
  }
  if (force_machine_coordinates || modal_codes[GROUP_NONMODAL] == 53) f |= BLOCK_MACHINE;
  return f;
}

// Step 4 for G112: the Cartesian point of the committed X (radius) and C (0.001 degree).
void note_polar_point() {
  const double r = double(axis_targets[AXIS_X]) + axis_offsets[AXIS_X];
  const double theta = (double(axis_targets[AXIS_C]) + axis_offsets[AXIS_C]) / 1000.0 * M_PI / 180.0;
  polar_cartesian_position[0] = int32_t(std::lround(r * std::cos(theta)));
  polar_cartesian_position[1] = int32_t(std::lround(r * std::sin(theta)));
  for (int16_t a = 2; a < 6; ++a) polar_cartesian_position[a] = axis_targets[a];
}

// Step 4 for a motion block (codes 0, 1, 2).
void note_motion(motion_block_rec& b) {
  capture_block_axis_offsets(b);
  const bool compensating = modal_codes[GROUP_CUTTER_COMP] != 40 || comp_held_slot >= 0;
  if (compensating && modal_codes[GROUP_CANNED_CYCLE] == 80 && !cycle_expansion_active) run_nose_compensation();
  if (modal_codes[GROUP_POLAR_INTERPOLATION] == G_POLAR_INTERPOLATION) note_polar_point();
  for (int16_t a = 0; a <= AXIS_C; ++a) last_move_targets[a] = axis_targets[a];
}

}  // namespace

// Kept apart from src/interpreter/motion_queue_mill.cpp's clear_motion_block:
// the records differ (the LATHE's clears up to S and its spindle-feed words;
// the MILL's keeps the C slot).
void clear_motion_block(int16_t slot) {
  motion_block_rec& b = motion_queue[slot];
  b.flags = int16_t(b.flags & BLOCK_BEGIN);
  b.letter = 0;
  b.code = 0;
  b.file_marker = 0;
  call_file_marker = 0;
  for (int16_t a = 0; a < AXIS_S; ++a) {
    b.kind[a] = 0;
    b.target[a] = 0;
  }
  // block_axis_offsets is left: a mirrored block's capture overwrites it.
  b.spindle_distance = b.sin = b.cos = b.value = 0;
  b.spindle_feed_ratio = b.spindle_feed_offset = b.feed_scale = b.feed = 0;
  b.c_start = b.x_start = b.length_2 = b.radius = b.centre_j = b.centre_i = 0;
  b.ready = 0;
  b.program_index = 0;
  b.marks = fresh_marks();
}

int16_t commit_motion_block() {
  // 1-2. The block after the last block of a run starts the next run while
  // serial numbering is on; the record takes where it came from.
  const int16_t built = motion_queue_write_index.load(std::memory_order_relaxed);
  motion_block_rec& b = stamp_block_origin(built, serial_numbering_enabled != 0);
  // 3. Its flags.
  const int16_t f = commit_flags(b);
  b.flags = int16_t(b.flags | f);
  // 4. By code: an alarm stops the reading; moves and taps keep their offsets.
  switch (b.code) {
    case 0: case 1: case 2:
      note_motion(b);
      break;
    case 85: case 86:
      // Kept to the ten axes the interpreter's target tables hold.
      for (int16_t a = 6; a < 10; ++a) last_move_targets[a] = axis_targets[a];
      break;
    case 17: case 18: case 88: case 89:
      capture_block_axis_offsets(b);
      break;
    default:
      if (b.code < 0) read_ahead_running = 0;
      break;
  }
  // 5. A nested builder committed meanwhile: the block now at the write index gets the flags too.
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  motion_block_rec& c = motion_queue[slot];
  if (slot != built) c.flags = int16_t(c.flags | f);
  // 6. The mode bits and constant surface speed.
  c.marks = int16_t(c.marks | (sequence_block_marks & MARK_SEQUENCE_BITS));
  if (modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96) c.marks = int16_t(c.marks | MARK_CONSTANT_SURFACE_SPEED);
  // 7-8. The slot's marker byte goes; a ring whose next slot is still the
  // oldest unfinished block is full, and nothing advances.
  release_display_record();
  const int16_t next = next_queue_slot(slot);
  if (next == motion_queue_done_index.load(std::memory_order_acquire)) {
    post_alarm(ALARM_QUEUE_ADVANCE_ERROR);
    return -1;
  }
  advance_queue_write_index(slot);
  // 9. The next slot opens.
  motion_block_rec& n = motion_queue[next];
  n.flags = 0;
  n.marks = fresh_marks();
  n.ready = 0;
  call_file_marker = 0;
  motion_queue_write_index.store(next, std::memory_order_release);
  return 0;
}

int16_t set_block_axis_move(int16_t axis, int16_t kind, int32_t target, int32_t start, int32_t end) {
  set_block_axis_word(axis, kind, target);
  motion_block_rec& b = motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)];
  // Both distances are counted on axis 0's scale, C included.
  const int32_t from = tenth_units_to_counts(start, AXIS_X);
  const int32_t to = tenth_units_to_counts(end, AXIS_X);
  if (axis == AXIS_X) {
    b.centre_i = to - from;
    b.x_start = from;
  } else if (axis == AXIS_C) {
    b.centre_j = to - from;
    b.c_start = from;
  }
  return 0;
}

void capture_block_axis_offsets(motion_block_rec& block) {
  if (mirror_bits == 0) return;
  for (int16_t a = 0; a <= AXIS_C; ++a) block.block_axis_offsets[a] = axis_offsets[a];
}

void queue_m_code_block_stub(int32_t, int16_t) {}

void reset_motion_block_words() {
  serial_numbering_enabled = 0;
  for (auto& p : polar_cartesian_position) p = 0;
  cycle_expansion_active = 0;
  css_move_marker = 0;
}
