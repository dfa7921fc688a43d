// The lathe read-ahead's continue step (state 3): one step of the block's
// codes a pass, by the code that owns the block (non-modal code, spindle
// swap, the motion group under G80, else the drilling cycle), then the end
// of the block's records. CNC thread.
#include "executive/mode_words.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "executive/cycle_state.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/interpreter/motion_group.h"

namespace {

constexpr int16_t GROUP_18 = 18;  // no lathe code belongs to it; dispatched as the control does

bool dnc_mode() { return operating_mode == MODE_DNC; }

// One step of the block's codes.
void step_block_code() {
  const int16_t g = modal_codes[GROUP_NONMODAL];
  if (g > 0 && g != 9 && g != 53) dispatch_nonmodal_gcode(g);
  else if (block_group_counts[GROUP_SPINDLE_SWAP] > 0) dispatch_nonmodal_gcode(modal_codes[GROUP_SPINDLE_SWAP]);
  else if (block_group_counts[GROUP_18] > 0) dispatch_nonmodal_gcode(modal_codes[GROUP_18]);
  else if (modal_codes[GROUP_CANNED_CYCLE] == 80) run_motion_group_step();
  else run_canned_cycle_step();
  // A stop found by the code ends it; the read-ahead raises it. A DNC run
  // that reached the end of its text waits for more.
  if (pending_stop_code != 0 && !(pending_stop_code == STOP_PROGRAM_END && dnc_mode())) {
    read_ahead_running = 0;
    multistep_code_state = 0;
  }
}

// The end of the run's blocks: the last record gets END, or a record is added.
void mark_end_of_blocks() {
  const int16_t last = previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_block_rec& p = motion_queue[last];
  if (!(p.flags & BLOCK_END)) {
    p.flags = int16_t(p.flags | BLOCK_END);
    return;
  }
  commit_end_record();
}

}  // namespace

int16_t continue_multistep_code() {
  // 1-2. One step of the block's codes.
  if (multistep_code_state >= 1) step_block_code();
  // 3. Unfinished, stopped, or no room for one more record.
  if (multistep_code_state >= 1) return -1;
  if (pending_stop_code != 0 && pending_stop_code != STOP_NORMAL && pending_stop_code != STOP_PROGRAM_END) return -1;
  if (check_queue_space(1)) return -1;
  // 4.
  mark_end_of_blocks();
  // 5. A G105's cutoff subprogram was called or has returned: the G105 goes
  // on at its feeding step.
  if (bar_feeder_status.load() & BAR_STATUS_CUTOFF_CALL) multistep_code_state = 3;
  // 6.
  if (repeat_counts[call_stack_depth] < 0) repeat_counts[call_stack_depth] = 0;
  return 0;
}
