// The lathe read-ahead step and its block advance (CNC thread). One step a
// main-loop pass while the machine is ready: read a block, reposition for a
// program restart, interpret the block over as many passes as it needs, and
// in DNC wait for the next block's text. A profile cycle (G70 to G73) that
// has just run its P-Q blocks continues before the next block is read.
#include "config.h"
#include "executive/alarms.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_supervision.h"
#include "executive/mode_words.h"
#include "interpreter/block_parser.h"
#include "interpreter/execution.h"
#include "interpreter/motion_queue.h"
#include "interpreter/program_restart.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/cycle_engines.h"
#include "program/program_memory.h"
#include "transfer/dnc.h"

int16_t profile_pass_code;
int16_t feed_sync_active;

namespace {

constexpr int16_t first_profile_code = 70;
constexpr int16_t last_profile_code = 73;
constexpr int16_t continue_cycle = 2;  // op of a turning cycle: continue where it stands

bool dnc_mode() { return operating_mode == MODE_DNC; }

// The turning cycle of a profile code continues; 1 when it moved the program position.
int16_t continue_profile_cycle(int16_t code) {
  switch (code) {
    case 70: return run_g70_cycle(continue_cycle);
    case 71: return run_g71_cycle(continue_cycle);
    case 72: return run_g72_cycle(continue_cycle);
    case 73: return run_g73_cycle(continue_cycle);
    default: return 0;
  }
}

// State 1: the next block, or the continuation of a profile cycle. False
// ends the step (waiting, stopped or a sync marker queued).
bool read_block() {
  if (lookahead_limit != 0 && lookahead_count >= lookahead_limit) return false;
  if (profile_pass_code < 0) {
    // The cycle's profile blocks have run: the cycle goes on, then its codes.
    // The word tables still hold the Q block, whose T, S, M and V words
    // acted when it ran: the cycle's end must not give them a second time.
    for (const char letter : {'M', 'S', 'T', 'V'}) {
      block_word_counts[letter_slot(letter)] = 0;
      block_axis_mask &= ~letter_bit(letter);
    }
    continue_profile_cycle(int16_t(-profile_pass_code));
    read_ahead_state = READ_INTERPRET;
    dnc_block_wait = 0;
    sync_marker_wait.store(0);
    return true;
  }
  if (parse_next_block() == -1) return false;
  if (pending_stop_code != 0 || alarm_count > 0) {
    read_ahead_running = 0;
    return false;
  }
  if (block_delete_pending) {
    // The block is read again once the executor reaches the marker, when the
    // BLOCK DELETE switch counts (the spindle-hold word of the lathe run).
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
    queue_sync_marker_block();
    return false;
  }
  read_ahead_state = READ_RESTART;
  advance_to_next_block();
  return true;
}

// State 4: in DNC the next block must have arrived (an end marker wraps to
// the start of the ring); false while it has not.
bool next_block_ready() {
  if (!dnc_mode()) return true;
  if (loop_end_wait) {
    perform_loop_jump();
    if (loop_end_wait) return false;
  }
  int32_t at = run_position;
  if (program_memory[at] == dnc_wrap_mark) at = dnc_ring_start;
  return !(at == dnc_write_pos && dnc_state <= 1);
}

}  // namespace

void run_lathe_read_ahead() {
  // 1. A door hold asked for by the door supervision holds the run until the door check ends it.
  if (door_hold_word == -1 && !door_hold_active) door_hold_active = -1;
  if (door_hold_active) check_door_hold();
  // 2. The run waits at a stop or sync point until the executor reaches it.
  if (read_ahead_running != 1) return;
  if (sync_marker_wait.load() != 0) {
    resync_positions_after_stop();
    finish_sync_point();
    return;
  }
  for (;;) {
    switch (read_ahead_state) {
      case READ_BLOCK:  // 3.
        if (!read_block()) return;
        break;
      case READ_RESTART:  // 4. The repositioning of a program restart at its block.
        if (restart_block_position == block_start_position && restart_mode == -2) {
          read_ahead_state = restore_restart_state();
          if (read_ahead_state == READ_RESTART) return;
        } else {
          read_ahead_state = READ_INTERPRET;
        }
        dnc_block_wait = 0;
        break;
      case READ_INTERPRET:  // 5. The block's codes, over as many passes as they need.
        if (continue_multistep_code() != 0) return;
        read_ahead_state = READ_NEXT;
        break;
      case READ_NEXT:  // 6. One block a pass; in DNC the next block's text first.
        if (!next_block_ready()) return;
        read_ahead_state = READ_BLOCK;
        return;
      default:
        read_ahead_state = READ_BLOCK;
        break;
    }
  }
}

void advance_to_next_block() {
  multistep_code_state = 1;
  // The block's repeats (L, or 1): the same block is read again until they are used up.
  int16_t& repeats = repeat_counts[call_stack_depth];
  if (repeats <= 0) repeats = int16_t(block_repeat_count);
  --repeats;
  if (repeats > 0) return;
  last_block_position = run_position;
  const bool device = (run_source_flags & source_from_device_mask) == source_from_device;
  if (loop_jump_mode != 0) {
    perform_loop_jump();
  } else {
    // A block inside a profile cycle lets the cycle move on; otherwise the next block.
    int16_t moved = 0;
    if (profile_pass_code >= first_profile_code && profile_pass_code <= last_profile_code)
      moved = continue_profile_cycle(profile_pass_code);
    if (moved == 0 && !device) run_position += program_memory[run_position + 1];
  }
  if (program_memory[run_position] == dnc_wrap_mark) run_position = dnc_ring_start;
}

void reset_program_run_words() {
  profile_pass_code = 0;
  feed_sync_active = 0;
}
