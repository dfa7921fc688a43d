// Run keys, the loop jumps of the read-ahead and the execution words (CNC thread).
#include "interpreter/execution.h"

#include <cstring>

#include "emulator/keys.h"
#include "executive/block_builders.h"
#include "executive/alarm_numbers.h"
#include "executive/cycle_start.h"
#include "executive/key_codes.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "interpreter/block_parser.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "interpreter/subprogram_calls.h"
#include "program/program_memory.h"

int16_t executing_source_flags;
int32_t g92_offset_in_effect[10];
int16_t manual_queue_busy[2];

namespace {

constexpr int16_t TOOL_CHANGER_QUESTION_STEP = 162;  // the changer waits for the operator's answer

bool run_mode() { return operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC; }

// The cycle runs and waits at a single-block stop with nothing else holding it.
bool waiting_at_single_block_stop() {
  return cycle_running && single_block_stop.load() == -1 && check_axis_faults() == 0 && tool_changer_step == 0;
}

}  // namespace

int16_t can_main_loop_take_key() { return tool_changer_step == TOOL_CHANGER_QUESTION_STEP ? int16_t(0) : int16_t(-1); }

int16_t poll_hold_to_run_key(int16_t arm) {
  if (!run_mode()) {
    hold_to_run_armed = 0;
    return 0;
  }
  if (arm == 1) {
    hold_to_run_armed = -1;
    if (execution_state.load() == EXEC_PROGRAM_STOP) start_cycle();
    return 0;
  }
  if (hold_to_run_armed && (hold_to_run_input.load() & 1)) {
    if (waiting_at_single_block_stop()) return 0;
    hold_to_run_armed = 0;
    return KHOLD;
  }
  return 0;
}

int16_t poll_handle_run_keys() {
  if (single_block_switch != -1 || !run_mode()) return 0;
  const int32_t count = jog_handle_count.load();
  int16_t key = 0;
  if (count < handle_run_count &&
      (waiting_at_single_block_stop() || (hold_request.load() != 0 && !(run_mode_marks & MARK_NO_FEED_HOLD))))
    key = KSTART;
  else if (count > handle_run_count)
    key = KHOLD;
  if (operating_mode != MODE_MDI || cycle_running) handle_run_count = count;
  return key;
}

void clear_handle_run_keys() {
  hold_to_run_armed = 0;
  handle_run_count = jog_handle_count.load();
}

void perform_loop_jump() {
  const int16_t n = loop_jump_label;
  if (n < 1 || n > 3) return;
  // The parser records label n of depth d at 3d + n.
  const int16_t index = int16_t(3 * call_stack_depth + n);
  if (index >= loop_record_count) return;
  const bool device = (run_source_flags & source_from_device_mask) == source_from_device;
  if (loop_jump_mode < 1) {
    // Back to the recorded DO block.
    run_position = do_positions[index];
  } else if (!device && end_positions[index] != 0 && run_position < end_positions[index]) {
    run_position = end_positions[index];
  } else if (!device) {
    // A WHILE that is false before its END was ever read: find END n ahead and skip it.
    const int32_t end = find_block_target(',', n, run_position, run_position);
    if (end < 0) {
      pending_stop_code = ALARM_MATCHING_END_NOT_FOUND;
      return;
    }
    run_position = end + program_memory[end + 1];
  } else if (end_positions[index] == 0) {
    // A device program skips only to an END n it has already read.
    pending_stop_code = ALARM_MATCHING_END_NOT_FOUND;
    return;
  }
  do_positions[index] = 0;
}

int32_t read_index_block_word_value() {
  return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)].value;
}

int32_t read_index_block_target(int16_t axis) {
  if (axis < 0 || axis >= 10) return 0;
  return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)].target[axis];
}

void clear_executor_run_words() {
  // A program reset: the executor holds nothing, waits for nothing and has no word to start.
  word_block_pending.store(0);
  single_block_e_stop.store(0);
  in_position_stop.store(0);
  executor_active.store(0);
  rapid_as_feed_active.store(0);
  feed_motion_active.store(0);
  rapid_motion_active.store(0);
  hold_request.store(0);
}

void clear_execution_areas() {
  reset_motion_queue();
  reset_feed_plan();
}

void raise_wait_marker_count() {
  if (executor_wait_count.load() < 100) executor_wait_count.fetch_add(1);
}

void reset_execution_words() {
  executing_source_flags = 0;
  std::memset(g92_offset_in_effect, 0, sizeof g92_offset_in_effect);
  manual_queue_busy[0] = manual_queue_busy[1] = 0;
}
