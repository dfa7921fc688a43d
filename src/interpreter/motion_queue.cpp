// The motion queue's ring and its common operations (CNC thread; the block
// executor on the hardware-emulation thread advances the read side). A record
// is filled at the write index and published by advancing the index with
// release ordering, so the executor, loading it with acquire, sees the whole
// record.
#include "interpreter/motion_trace.h"
#include "interpreter/motion_queue.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/spindle.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/block_parser.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_builders.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

// Holds the ring's storage and the steps that builders share for putting a record in it. A builder
// takes the cleared slot from start_queue_record, fills it and commits it; the MILL commit stamps
// it through stamp_block_origin, counts it through advance_queue_write_index and only then stores
// the new write index. Until that store the slot still belongs to the builder. Two resets empty
// the ring: one also drops the read-ahead, subprogram and controller state around it, the other
// puts the words back to their start values.
motion_block_rec motion_queue[motion_queue_size];
std::atomic<int16_t> motion_queue_write_index;
std::atomic<int16_t> motion_queue_prep_index;
std::atomic<int16_t> motion_queue_read_index;
std::atomic<int16_t> motion_queue_prev_read_index;
std::atomic<int16_t> motion_queue_done_index;
std::atomic<int16_t> motion_queue_count;
std::atomic<int32_t> rdyq;
std::atomic<int32_t> motion_queue_sent_count;
std::atomic<int32_t> prepared_move_count;
int32_t block_serial;
uint16_t lookahead_count;
int16_t sequence_block_marks;
int16_t queued_sequence_kind;
int16_t force_machine_coordinates;
int32_t run_mode_marks;
int32_t last_move_targets[10];

namespace {

constexpr int16_t INTERNAL_COMMAND = 100;
constexpr int16_t SYNC_MARKER_VALUE = 15;
constexpr int16_t SPIGOT_CODE = 108;
}  // namespace

// Returns the following slot without storing it: the MILL commit first tests the raised count
// against the ring size, then publishes the index. The hardware-emulation thread can therefore
// wake while the write index is still the old one.
int16_t advance_queue_write_index(int16_t slot) {
  motion_queue_count.fetch_add(1, std::memory_order_release);
  wake_hardware_emulation();
  return next_queue_slot(slot);
}

// The indices, counters and records change together between the hold and the release at the end,
// so a new step that touches the queue belongs inside that pair.
void reset_motion_queue() {
  hold_block_executor();
  for (int16_t slot = 0; slot < motion_queue_size; ++slot) clear_motion_block(slot);
  // Moves still queued never run: their trace lines go with them.
  drop_motion_trace_copies();
  block_serial = 0;
  lookahead_count = 0;
  motion_queue_count.store(0);
  motion_queue_prep_index.store(0);
  motion_queue_write_index.store(0);
  prepared_move_count.store(0);
  rdyq.store(0);
  // The main loop's copy of the read index goes to 0 with the index itself, or the two would
  // disagree after the reset.
  main_loop_read_index = 0;
  motion_queue_read_index.store(0);
  motion_queue_sent_count.store(0);
  motion_queue_done_index.store(0);
  reset_read_ahead_state();
  set_display_update_bit(1);
  drop_subprogram_calls();
  clear_loop_positions(0);
  repeat_counts[0] = 0;
  reset_feed_plan();
  executing_block_state.store(0);
  executing_block_begins.store(0);
  clear_execution_wait_flags();
  controller_mailbox.pending.store(0, std::memory_order_release);
  controller_mailbox_pending_2.store(0);
  controller_flags = 0;
  controller_reported_position = -1;
  controller_reported_program = -1;
  word_done_marker.store(0);
  executing_source_flags = run_source_flags;
  controller_reported_source = run_source_flags;
  release_block_executor();
}

// The reference points into the ring itself. Starting a second record before committing the first
// clears the same slot again, and the first is lost.
motion_block_rec& start_queue_record(int16_t letter, int16_t code) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = letter;
  r.code = code;
  return r;
}

// The sum must stay below 112: with 100 records queued, n = 11 gives 111 and fits, while n = 12
// gives 112 and is refused. Nothing is reserved by asking.
int16_t check_queue_space(int16_t n) {
  return motion_queue_count.load(std::memory_order_relaxed) + n < queue_space_limit ? 0 : -1;
}

void queue_sync_marker_block() {
  if (comp_held_slot >= 0) queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
  // Set before the commit, so the wait is already in force when the executor can first see the
  // marker.
  sync_marker_wait.store(1);
  motion_block_rec& r = start_queue_record('d', INTERNAL_COMMAND);
  r.value = SYNC_MARKER_VALUE;
  // ORed in, because clearing the MILL record has already put the mirror and run-mode bits into
  // marks.
  r.marks = int16_t(r.marks | MARK_NO_SINGLE_STOP);
  // Closes the program block here, so the next record committed while the cycle runs gets a new
  // serial.
  r.flags = int16_t(r.flags | BLOCK_END);
  commit_motion_block();
}

// Queues nothing without the switch or for position 0. The step is added to the base code, so step
// 1 queues code 109.
void queue_coolant_spigot_block(int32_t position, int16_t step) {
  if (!(common_switch_1() & CS1_COOLANT_SPIGOT) || position == 0) return;
  start_queue_record('M', int16_t(SPIGOT_CODE + step)).value = position;
  commit_motion_block();
}

void reset_motion_queue_words() {
  // The executor takes nothing while rdyq is 0 and no word is pending, so
  // those two go first; then the read index can follow the others to 0 (a
  // read index left behind would make the empty queue look busy for ever).
  rdyq.store(0);
  word_block_pending.store(0);
  // Wipes the whole record, including the "BEG" bit and the C axis entries that the MILL
  // clear_motion_block keeps.
  for (auto& r : motion_queue) r = motion_block_rec{};
  motion_queue_write_index.store(0);
  motion_queue_prep_index.store(0);
  motion_queue_read_index.store(0);
  motion_queue_prev_read_index.store(0);
  motion_queue_done_index.store(0);
  motion_queue_count.store(0);
  rdyq.store(0);
  motion_queue_sent_count.store(0);
  prepared_move_count.store(0);
  block_serial = 0;
  lookahead_count = 0;
  sequence_block_marks = 0;
  queued_sequence_kind = 0;
  force_machine_coordinates = 0;
  run_mode_marks = 0;
  for (auto& t : last_move_targets) t = 0;
}

// Only the first record after an "END" raises the serial: if it stands at 7 and a block queues
// three records, the first makes it 8 and the other two find no "END" before them and also take 8.
// For slot 0 the record looked at is slot 119.
motion_block_rec& stamp_block_origin(int16_t slot, bool starts_run) {
  if ((motion_queue[previous_queue_slot(slot)].flags & BLOCK_END) && starts_run) {
    ++block_serial;
    ++lookahead_count;
  }
  motion_block_rec& r = motion_queue[slot];
  r.serial = block_serial;
  r.program_index = block_program_index;
  r.memory_position = block_start_position;
  r.source_flags = block_source_flags;
  r.nesting_depth = call_stack_depth;
  r.spindle_command = programmed_spindle_direction;
  note_motion_trace_offsets(slot);
  return r;
}
