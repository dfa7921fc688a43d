// The block executor's machine path: the emulation thread's step that hands
// records to the controller mailbox, the main loop's start of run-time words,
// feed hold, single-block stops, the stop in position and the alarm records,
// and the run-time G words (work offset rows, G92 and G10 at run time).
#include "interpreter/block_executor.h"

#include <thread>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/cycle_start.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/beacon.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/executive_services.h"
#include "executive/machine_parameters.h"
#include "executive/home_actions.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/stored_tables.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_simulation.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_tracking.h"
#include "interpreter/run_words.h"
#include "lathe/control/machine_functions.h"
#include "offsets/offset_tables.h"
#include "executive/position_output.h"
#include "toolchanger/tool_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/dnc.h"
#ifndef ZELK_MILL
#include "lathe/control/program_run.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/tailstock.h"
#include "lathe/interpreter/offsets_lathe.h"
#endif

std::atomic<int16_t> execution_state;
std::atomic<int16_t> hold_request;
std::atomic<int16_t> single_block_requests[2];
std::atomic<int16_t> single_block_stop;
std::atomic<int16_t> single_block_e_stop;
std::atomic<int16_t> word_block_pending;
std::atomic<int16_t> word_done_marker;
std::atomic<int16_t> executor_active;
std::atomic<int16_t> executor_busy;
std::atomic<int16_t> deferred_executor_event;
std::atomic<int16_t> executor_stop_request;
std::atomic<int16_t> executor_hold;
std::atomic<int16_t> executing_block_state;
std::atomic<int16_t> executing_block_begins;
std::atomic<int16_t> executing_block_flags;
std::atomic<int16_t> executing_exact_stop;
std::atomic<int16_t> executing_sequence_flags;
std::atomic<int16_t> rapid_as_feed_active;
std::atomic<int16_t> in_position_stop;
std::atomic<int16_t> feed_motion_active;
std::atomic<int16_t> rapid_motion_active;
std::atomic<int16_t> executor_wait_count;
std::atomic<int16_t> executor_step_count;
executing_identity_rec executing_identity;
executor_inputs_rec executor_inputs;
int16_t simulated_command_pending;
int16_t simulated_restart_pending;

namespace {

constexpr int16_t wait_count_limit = 100;   // the wait and step counters stop counting here
constexpr int16_t SOURCE_9XXX = 0x1;        // source_flags: the record comes from an O9000-O9999 program
constexpr int16_t SEQUENCE_FLAGS = BLOCK_CANNED | BLOCK_ATC | BLOCK_TAP;
constexpr int16_t READY_EXACT_STOP = 4;
constexpr int16_t READY_SKIP = 8;
[[maybe_unused]] constexpr int16_t READY_B_AXIS_SKIP = 0x10;
constexpr int16_t READY_WORD = -2;

motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

bool single_block_on() {
  return executor_inputs.single_block.load() || single_block_requests[0].load() || single_block_requests[1].load();
}

// An O9xxx record runs through single block unless setting 75 is on.
bool exempt_9xxx(const motion_block_rec& r) {
  return (r.source_flags & SOURCE_9XXX) && executor_inputs.single_9xxx.load() == 0;
}

bool exempt_from_single_block(const motion_block_rec& r) {
  return (r.marks & MARK_NO_SINGLE_STOP) || exempt_9xxx(r);
}

bool restart_scan() { return executor_inputs.restart_mode.load() != 0; }

// The stop tests shared by the emulation step and the main loop's word start.
bool must_stop_before(const motion_block_rec& r) {
  if (single_block_stop.load() == -1 && (r.flags & BLOCK_BEGIN) && !(r.marks & MARK_NO_SINGLE_STOP)) return true;
  if (aux_axis_wait.load()) return true;
  // LATHE: the door, the tailstock's pedal motion or the tool post's install
  // prompt holds the program in front of its next block.
  if (is_lathe && executor_inputs.machine_waits.load() != 0) return true;
  return false;
}

// The single-block toggle after a command or a word has been handed on.
void toggle_single_block_stop(const motion_block_rec& r) {
  if (restart_scan() || !single_block_on()) return;
  if (!(r.flags & BLOCK_BEGIN) || exempt_from_single_block(r)) return;
  single_block_stop.store(single_block_stop.load() == 0 ? int16_t(-1) : int16_t(0));
}

// A measuring move following its sync marker carries the skip request.
void apply_skip_rule(motion_block_rec& r) {
  const int16_t wait = sync_marker_wait.load();
  if (wait > 0 && (r.flags & BLOCK_SKIP)) {
    r.ready = int16_t(r.ready | READY_SKIP);
    sync_marker_wait.store(int16_t(-wait));
  }
#ifdef ZELK_LATHE
  // The lathe's B-axis feed moves and G131 carry the other skip request.
  else if (wait > 0 && (r.flags & BLOCK_B_AXIS_FEED)) {
    r.ready = int16_t(r.ready | READY_B_AXIS_SKIP);
    sync_marker_wait.store(int16_t(-wait));
  }
#endif
}

// Every axis of the machine path is in position for a stop at a single-block point.
bool all_axes_in_position() {
  auto within_limit = [](int16_t a) {
    int32_t d = axis_command_position[a].load(std::memory_order_relaxed) - axis_position_regs[a][0].load(std::memory_order_relaxed);
    if (d < 0) d = -d;
    return d <= get_axis_parameter(KIND_IN_POSITION_LIMIT, a);
  };
  if constexpr (is_lathe) {
    // X, Y, Z, A, B, C, U, V, W in this order; an axis taken out of program
    // motion reads state 20 in the LATHE. B is the tailstock: in position
    // while the hydraulic tailstock holds its part.
    for (int16_t a = 0; a < 9; ++a) {
      if (axis_disabled(a)) continue;
      if (a == AXIS_B) {
        if (executor_inputs.tailstock_holds.load() == 0 && !within_limit(a)) return false;
        continue;
      }
      if (axis_state_words[a].load() == AXIS_AUX_BUSY) continue;
      if (!within_limit(a)) return false;
    }
    return true;
  }
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  for (int16_t a = 0; a < 10; ++a) {
    if (a == 5 || (a >= 6 && !board2)) continue;
    if (axis_disabled(a) || axis_state_words[a].load() == AXIS_OUT_OF_PROGRAM) continue;
    if (!within_limit(a)) return false;
  }
  return true;
}

// Step 2 of the emulation step: the stop in position at a single-block point.
// True while the step must return (stopped, or axes still moving).
bool stop_in_position() {
  const int16_t marks = executing_identity.marks.load();
  if (!(marks & MARK_STOP_IN_POSITION) || (marks & MARK_NO_FEED_HOLD) || executor_inputs.graphics.load()) return false;
  if (!all_axes_in_position()) return true;  // still moving
  hold_request.store(HOLD_AT_SINGLE_BLOCK_POINT);
  enter_feed_hold();
  in_position_stop.store(-1);
  executing_identity.marks.fetch_and(int16_t(~MARK_STOP_IN_POSITION));
  executor_active.store(0);
  return true;
}

void count_up(std::atomic<int16_t>& counter) {
  if (counter.load() < wait_count_limit) counter.fetch_add(1);
}

// G10 L values and the tool offset columns they write.
struct g10_tool_row {
  int16_t l;
  int16_t column;
};
constexpr g10_tool_row g10_tool_columns[] = {
    {10, TOOL_LENGTH_GEOMETRY},
    {1, TOOL_LENGTH_WEAR},
    {11, TOOL_LENGTH_WEAR},
    {12, TOOL_DIAMETER_GEOMETRY},
    {13, TOOL_DIAMETER_WEAR},
};

}  // namespace

// --- counters ---

void decrement_counter(std::atomic<int32_t>* counter) { counter->fetch_sub(1); }
void increment_counter(std::atomic<int32_t>* counter) { counter->fetch_add(1); }
void clear_counter(std::atomic<int32_t>* counter) { counter->store(0); }
void decrement_prepared_moves() { decrement_counter(&prepared_move_count); }
void increment_prepared_moves() { increment_counter(&prepared_move_count); }
void decrement_rdyq() { decrement_counter(&rdyq); }
void increment_rdyq() { increment_counter(&rdyq); }

void advance_queue_read_index() {
  const int16_t read = motion_queue_read_index.load();
  // The spindle a CYCLE START brings back is the program's as of the last record run.
  commanded_spindle_direction.store(motion_queue[read].spindle_command);
  motion_queue_prev_read_index.store(read);
  decrement_rdyq();
  increment_counter(&motion_queue_sent_count);
  motion_queue_read_index.store(next_queue_slot(read), std::memory_order_release);
  // Retired blocks may free room in the DNC ring for the reader.
  if (dnc_ring_size.load() > 0) check_dnc_buffer_space(1);
}

// --- shared services ---

void load_block_identity() {
  const int16_t slot = motion_queue_read_index.load(std::memory_order_acquire);
  motion_block_rec& r = motion_queue[slot];
  int16_t state = (r.flags & BLOCK_END) ? EXECUTING_BLOCK_END : int16_t(0);
  executing_block_begins.store((r.flags & BLOCK_BEGIN) ? int16_t(1) : int16_t(0));
  executing_block_flags.store(r.flags);
  if (!restart_scan() && single_block_on()) {
    if (state == EXECUTING_BLOCK_END) state = EXECUTING_SINGLE_BLOCK_END;
    if ((r.flags & BLOCK_SINGLE_BLOCK) && !(r.marks & MARK_NO_SINGLE_STOP) && !(r.flags & BLOCK_BEGIN))
      r.marks = int16_t(r.marks | MARK_STOP_IN_POSITION);
  }
  executing_block_state.store(state);
  executing_exact_stop.store((r.flags & BLOCK_EXACT_STOP) ? int16_t(1) : int16_t(0));
  executing_sequence_flags.store(int16_t(r.flags & SEQUENCE_FLAGS));
  executing_identity.program_index.store(r.program_index);
  executing_identity.memory_position.store(r.memory_position);
  executing_identity.source_flags.store(r.source_flags);
  executing_identity.flags_3.store(block_link_word(r));
  executing_identity.serial.store(r.serial);
  executing_identity.slot.store(slot);
  executing_identity.marks.store(r.marks, std::memory_order_release);
}

void check_restart_block_reached() {
  // The restart scan is the read-ahead's: the main loop ends it when the
  // published position is reached (see service_block_interpreter).
  const motion_block_rec& r = read_record();
  if (r.memory_position == restart_block_position) restart_mode = 0;
}

int16_t mark_completed_blocks() {
  int16_t slot = motion_queue_done_index.load();
  const int16_t read = motion_queue_read_index.load(std::memory_order_acquire);
  const int16_t executing = executing_identity.slot.load(std::memory_order_acquire);
  const bool command_pending = controller_mailbox.pending.load(std::memory_order_acquire) != 0;
  const bool word_running = word_done_marker.load() >= 0;
  for (int16_t n = 0; n < motion_queue_size && slot != read; ++n) {
    motion_block_rec& r = motion_queue[slot];
    if (slot == executing && r.letter != 'E' && (word_running || command_pending)) break;
    r.ready = 0;
    slot = next_queue_slot(slot);
  }
  return slot;
}

int16_t check_axis_faults() {
  for (int16_t a = 0; a < 10; ++a) {
    if (a == 5) continue;
    const int16_t w = axis_fault_words[a].load();
    if (w != 0 && w != AXIS_OUT_OF_PROGRAM) return -1;
  }
  return 0;
}

int16_t is_stopped_in_position() { return in_position_stop.load() == -1 ? int16_t(-1) : int16_t(0); }
int16_t block_executor_marked() { return executor_active.load() == -1 ? int16_t(-1) : int16_t(0); }

void clear_execution_wait_flags() {
  sync_marker_wait.store(0);
  executor_wait_count.store(0);
  executor_step_count.store(0);
}

namespace {
// The alarm number of an alarm record's code.
int16_t alarm_of_block_code(int16_t code) { return (code < -99 || code > 0) ? int16_t(-code) : int16_t(300 - code); }
}  // namespace

void raise_alarm_block(int16_t code) {
  execution_state.store(EXEC_ALARM_STOP);
  if (executor_busy.load()) {
    // Inside the emulation step: the alarm list, the history and the outputs
    // are the CNC thread's, so the alarm is posted there; the step stands
    // still until then. An alarm outranks a deferred hold.
    deferred_executor_event.store(code);
    return;
  }
#ifndef ZELK_MILL
  // LATHE: a turning cycle tags its alarm record with its type I or type II
  // alarm, which comes first.
  if constexpr (is_lathe) {
    const int16_t tag = read_record().letter;
    if (tag == LALARM_CYCLE_TYPE_I || tag == LALARM_CYCLE_TYPE_II) post_alarm(tag);
  }
#endif
  post_alarm(alarm_of_block_code(code));
  track_run_position(3);
}

namespace {
// The CNC thread's part of entering the hold: the overrides, the status line
// and the beacon.
void show_feed_hold() {
  applied_feed_override = 0;
  set_rapid_override(0);
  feed_hold_flag = 1;
  set_display_update_bit(3);
  set_beacon_state(2);
  if (hold_request.load() == HOLD_TOOL_OVERLOAD) show_message(get_message_text(MESSAGE_TOOL_OVERLOAD), 0);
}
}  // namespace

void enter_feed_hold() {
  // A program standing at its stop (M00, the stop after a tool change, with
  // the change's closing records still queued behind it) is held already;
  // a hold taking the stop's place would hide from CYCLE START that the
  // read-ahead waits for the stop to be released.
  if (execution_state.load() == EXEC_FEED_HOLD || execution_state.load() == EXEC_PROGRAM_STOP) return;
  const bool busy_elsewhere = executor_inputs.tool_changer_busy.load() || check_axis_faults() ||
                              axis_state_words[6].load() == AXIS_AUX_BUSY ||
                              axis_state_words[7].load() == AXIS_AUX_BUSY ||
                              axis_state_words[8].load() == AXIS_AUX_BUSY;
  if (busy_elsewhere && (controller_flags & 0x2)) return;
  const motion_block_rec& next = read_record();
  if (!busy_elsewhere && controller_mailbox.pending.load(std::memory_order_acquire) == 0) {
    if (rdyq.load() == 0 || (next.marks & MARK_NO_FEED_HOLD)) return;
  }
  if (executor_inputs.graphics.load() && (next.marks & MARK_NO_FEED_HOLD)) return;
  controller_feed_scale.store(0, std::memory_order_relaxed);
  execution_state.store(EXEC_FEED_HOLD);
  if (executor_busy.load()) {
    // The override words, the beacon and the message line are the CNC thread's.
    int16_t none = 0;
    deferred_executor_event.compare_exchange_strong(none, DEFERRED_HOLD);
    return;
  }
  show_feed_hold();
}

void handle_deferred_executor_event() {
  const int16_t event = deferred_executor_event.exchange(0);
  if (event == 0) return;
  if (event == DEFERRED_HOLD) {
    show_feed_hold();
    return;
  }
  post_alarm(alarm_of_block_code(event));
  track_run_position(3);
}

// --- hardware-emulation thread ---

void retire_word_block() {
  if (word_block_pending.load(std::memory_order_acquire) != -1 || word_done_marker.load() >= 0) return;
  advance_queue_read_index();
  word_block_pending.store(0, std::memory_order_release);
}

namespace {

// The hold rule of both paths: under a feed hold a sequence runs on to the end
// of its program block and everything else waits; a waiting alarm block is
// raised. True when the block waits.
bool block_held(motion_block_rec& r) {
  if (hold_request.load() == 0 || (r.marks & MARK_NO_FEED_HOLD)) return false;
  if constexpr (is_lathe) {
    // The lathe runs on to the next block that begins a program block; an
    // alarm block met under the hold raises its alarm.
    if (executing_block_flags.load() != 0 && !(r.flags & BLOCK_BEGIN)) return false;
    if (r.code < 0) raise_alarm_block(r.code);
    return true;
  }
  if (executing_sequence_flags.load() != 0 && !(r.flags & BLOCK_BEGIN)) return false;
  if (r.code < 0 && r.ready == -1 && r.letter == 'E') raise_alarm_block(r.code);
  return true;
}

// In single block a controller command of a block that stops ends in position
// (a sequence's with an exact stop).
void mark_single_block_stop(motion_block_rec& r) {
  if (single_block_on() && !(r.marks & MARK_NO_SINGLE_STOP) && (r.flags & BLOCK_SINGLE_BLOCK)) {
    if (r.flags & SEQUENCE_FLAGS) r.ready = int16_t(r.ready | READY_EXACT_STOP);
    r.marks = int16_t(r.marks | MARK_STOP_IN_POSITION);
  }
}

}  // namespace

int16_t execute_next_block() {
  motion_block_rec& r = read_record();
  const bool scan = restart_scan();
  // 1. Hold: a sequence runs on to the end of its program block, everything else holds.
  if (!scan && block_held(r)) return 0;
  // 2. A controller command.
  if (r.ready > 0) {
    int16_t code = r.code;
    if (!scan) {
      apply_skip_rule(r);
      mark_single_block_stop(r);
      code = fill_mailbox(r);
      if (code == MAILBOX_FILL_WAITS) return 0;
    }
    load_block_identity();
    if (code < 0) {
      raise_alarm_block(code);
      return 0;
    }
    if (!scan) set_controller_mailbox_pending(r.ready);
    advance_queue_read_index();
    decrement_prepared_moves();
    toggle_single_block_stop(r);
    return 0;
  }
  // 3. Nothing for the controller.
  controller_mailbox.pending.store(0, std::memory_order_release);
  if (r.letter == 'E' && r.ready != READY_WORD) {
    if (single_block_on() && !exempt_from_single_block(r) && single_block_e_stop.load() == 0 &&
        single_block_stop.load() == 0 && !scan && (r.flags & BLOCK_BEGIN)) {
      single_block_stop.store(-1);
      single_block_e_stop.store(1);
      return 0;
    }
    load_block_identity();
    if (r.code < 0) raise_alarm_block(r.code);
    advance_queue_read_index();
    single_block_e_stop.store(0);
    single_block_stop.store(0);
    if (!scan) apply_skip_rule(r);
    return -1;
  }
  word_block_pending.store(1, std::memory_order_release);
  // 4. The single-block toggle of a run-time word.
  toggle_single_block_stop(r);
  return 0;
}

void step_block_executor() {
  // 1.
  if (word_block_pending.load(std::memory_order_acquire) != 0) return;
  executor_busy.store(-1);
  // 2. The stop in position at a single-block point.
  if (stop_in_position()) {
    executor_busy.store(0);
    return;
  }
  // 3. At most two records while the last one lets the step go on.
  bool took = false;
  int16_t result = -1;
  for (int n = 0; n < 2 && result != 0; ++n) {
    if (executor_stop_request.load() != 0) break;
    if (rdyq.load(std::memory_order_acquire) <= 0) {
      count_up(executor_wait_count);
      break;
    }
    motion_block_rec& r = read_record();
    if ((r.source_flags & SOURCE_9XXX) && executor_inputs.single_9xxx.load() == 0)
      r.marks = int16_t(r.marks | MARK_NO_SINGLE_STOP);
    // An alarm met here but not yet posted on the CNC thread stops it as a listed one.
    if (executor_inputs.graphics.load() || must_stop_before(r) || executor_inputs.alarms_active.load() ||
        deferred_executor_event.load() < 0 || execution_state.load() > 0)
      break;
    if (restart_scan() && r.letter != 'd') check_restart_block_reached();
    result = execute_next_block();
    executor_active.store(-1);
    took = true;
  }
  if (took)
    executor_step_count.store(0);
  else
    count_up(executor_step_count);
  // 4.
  executor_active.store(0);
  executor_busy.store(0);
}

namespace {
thread_local bool in_executor_pass;  // this thread is inside run_block_executor_pass
int16_t executor_hold_depth;         // CNC thread: nested holds
}  // namespace

// The two sides meet through executor_busy and executor_hold, both
// sequentially consistent: the pass marks itself busy before it looks at the
// hold, and the holder sets the hold before it looks at busy, so at least one
// of them sees the other and the records are never read while rewritten.
void run_block_executor_pass() {
  in_executor_pass = true;
  executor_busy.store(-1);
  if (executor_hold.load() == 0) {
    retire_word_block();
    word_done_marker.store(-2);
    step_block_executor();
  }
  executor_busy.store(0);
  in_executor_pass = false;
}

// --- CNC thread ---

void hold_block_executor() {
  if (executor_hold_depth++ != 0) return;
  executor_hold.store(1);
  // The pass in progress is short and waits on nothing of this thread.
  while (!in_executor_pass && executor_busy.load() != 0) std::this_thread::yield();
}

void release_block_executor() {
  if (executor_hold_depth > 0 && --executor_hold_depth == 0) executor_hold.store(0);
}

void publish_executor_inputs() {
  executor_inputs.graphics.store(current_display == DISPLAY_GRAPHICS ? int16_t(1) : int16_t(0));
  executor_inputs.alarms_active.store(alarm_count != 0 ? int16_t(1) : int16_t(0));
  executor_inputs.single_block.store(single_block_switch == -1 ? int16_t(1) : int16_t(0));
  executor_inputs.single_9xxx.store(get_setting(SETTING_9XXX_PROGS_SINGLE_BLK) != 0 ? int16_t(1) : int16_t(0));
  executor_inputs.restart_mode.store(restart_mode);
  executor_inputs.handle_feed.store(feed_by_handle != 0 ? int16_t(1) : int16_t(0));
  executor_inputs.tool_changer_busy.store(tool_changer_step != 0 ? int16_t(1) : int16_t(0));
  executor_inputs.dry_run.store(dryrun_override != 0 ? int16_t(1) : int16_t(0));
  if constexpr (is_lathe) executor_inputs.spindles_swapped.store(g14_active != 0 ? int16_t(1) : int16_t(0));
#ifndef ZELK_MILL
  if constexpr (is_lathe) {
    const bool holds = (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0 && tailstock_holding != 0;
    executor_inputs.tailstock_holds.store(holds ? int16_t(1) : int16_t(0));
    executor_inputs.machine_waits.store(machine_wait_state != 0 ? int16_t(1) : int16_t(0));
    follow_constant_surface_speed();
  }
#endif
}

void start_block_execution() {
  publish_executor_inputs();
  motion_block_rec& r = read_record();
  if (tool_changer_step || check_axis_faults() || must_stop_before(r) || alarm_count != 0 ||
      execution_state.load() > 0)
    return;
  load_block_identity();
  // The scan's words are behind once a word of the restart block comes: from
  // here on the run-time words post their commands again.
  if (restart_scan_flag != 0 && restart_mode != -2 && r.memory_position == restart_block_position)
    restart_scan_flag = 0;
  if (r.code < 0 && r.ready == -1) {
    raise_alarm_block(r.code);
  } else if (r.ready == READY_WORD) {
    if (current_display == DISPLAY_GRAPHICS) {
      simulate_word_block();
    } else {
      execute_queued_word();
      executor_active.store(-1);
    }
  }
  word_done_marker.store(motion_queue_read_index.load(std::memory_order_acquire));
  word_block_pending.store(-1, std::memory_order_release);
  wake_hardware_emulation();
}

void service_block_interpreter() {
  publish_executor_inputs();
  handle_deferred_executor_event();
  if (executor_stop_request.exchange(0) != 0) show_message(get_message_text(MESSAGE_SYSTEM_ERROR), 0);
  if (alarm_count != 0) execution_state.store(EXEC_ALARM_STOP);
  if (motion_queue_prep_index.load() != motion_queue_write_index.load(std::memory_order_acquire) &&
      execution_state.load() == EXEC_RUNNING) {
    preprocess_next_block();
    wake_hardware_emulation();
  }
  if (controller_mailbox.pending.load(std::memory_order_acquire) == 0 && tool_changer_step == 0) {
#ifdef ZELK_MILL
    serve_pending_stop();
#else
    handle_program_stop_code();  // the lathe's stop-code service
#endif
  }
}

// --- run-time words ---

void execute_queued_gcode(int16_t code) {
  const motion_block_rec& r = read_record();
  int16_t row = -1;
  switch (code) {
    case 10: execute_queued_g10(); return;
    case 52: row = 0; break;
    case 92: store_common_offset_row(); row = 0; break;
    case 152: store_common_offset_row(); row = int16_t(r.feed); break;
    case 192: move_common_offset_row(); row = int16_t(r.feed); break;
    case 154: row = int16_t(r.feed); break;
    case 102: send_axis_positions(); return;
    case 107: copy_cylindrical_map_block(MAP_EXECUTION, &r); return;
    default:
      if (code >= 54 && code <= 59) row = int16_t(code - 53);
      else if (code >= 110 && code <= 129) row = work_offset_row_of_code(code, 0);
      break;
  }
  if (row < 0 || row >= work_offset_row_count) return;
  const bool common = get_setting(SETTING_COORDINATE_SYSTEM) != 1;
  for (int16_t a = 0; a < work_offset_axis_count; ++a) {
    int32_t v = work_offset_axis_value(row, a);
    if (common) v += g92_offset[a] + work_offset_axis_value(0, a);
    work_offsets_in_effect[a] = v;
  }
  work_offsets_in_effect[2] += r.value;
}

void execute_queued_g10() {
  const motion_block_rec& r = read_record();
  const int16_t l = int16_t(r.centre_i);
  const int16_t number = int16_t(r.centre_j);
  const bool tool = int16_t(r.radius) == -1;
  const int16_t mode = int16_t(r.length_2);
  const int16_t sign_option = int16_t(r.feed);
  if (tool) {
    for (const g10_tool_row& t : g10_tool_columns) {
      // The number is the tool's index (P - 1).
      if (t.l != l || number < 0 || number >= tool_offset_count) continue;
      const int32_t old = tool_offset_axis_value(t.column, number);
      set_tool_offset_axis_value(t.column, number, mode == 91 ? old + r.target[0] : r.target[0]);
    }
  } else if (number >= 0 && number < work_offset_row_count) {
    const bool negate = (common_switch_1() & CS1_NEGATIVE_WORK_OFFSET) != 0;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) {
      if (r.kind[a] != -1) continue;
      int32_t value = r.target[a];
      if (negate && value != 0 && sign_option == 0) value = -value;
      const int32_t old = work_offset_axis_value(number, a);
      set_work_offset_axis_value(number, a, mode == 91 ? old + value : value);
    }
  }
  renew_offset_check_word();
  clear_execution_wait_flags();
}

// --- the simulation path (GRAPHICS display, CNC thread) ---

void feed_motion_controller() {
  publish_executor_inputs();
  motion_block_rec& r = read_record();
  // 1. The record marked on the last pass is simulated now.
  if (simulated_command_pending != 0 || simulated_restart_pending != 0) {
    if (single_block_stop.load() == -1 && !(r.marks & MARK_NO_SINGLE_STOP)) return;
    if (r.letter == 'E' || simulated_restart_pending != 0) {
      complete_block_hook(motion_queue_read_index.load());
    } else {
      simulate_motion_block();
      // Sound form: only a record counted as a prepared move leaves the count.
      if (r.ready > 0) decrement_prepared_moves();
    }
    advance_queue_read_index();
    simulated_command_pending = 0;
    simulated_restart_pending = 0;
    return;
  }
  // 2.
  if (word_block_pending.load(std::memory_order_acquire) != 0) return;
  // 3. A stop at a single-block point needs no in-position test here.
  if (executing_identity.marks.load() & MARK_STOP_IN_POSITION) {
    hold_request.store(HOLD_AT_SINGLE_BLOCK_POINT);
    enter_feed_hold();
    executing_identity.marks.fetch_and(int16_t(~MARK_STOP_IN_POSITION));
    executor_active.store(0);
    return;
  }
  // 4. The stop tests of the machine path, then the record.
  if (rdyq.load(std::memory_order_acquire) <= 0) return;
  if (exempt_9xxx(r)) r.marks = int16_t(r.marks | MARK_NO_SINGLE_STOP);
  if (must_stop_before(r) || alarm_count != 0 || execution_state.load() > 0) return;
  if (restart_scan() && r.letter != 'd') check_restart_block_reached();
  send_block_to_controller();
}

int16_t send_block_to_controller() {
  motion_block_rec& r = read_record();
  const bool scan = restart_scan();
  // The hold rule of the machine path.
  if (!scan && block_held(r)) return 0;
  if (r.ready > 0) {
    if (!scan) {
      apply_skip_rule(r);
      mark_single_block_stop(r);
    }
    load_block_identity();
    if (r.code < 0) {
      raise_alarm_block(r.code);
      return 0;
    }
    // Instead of posting a command: the record is simulated on the next pass.
    if (scan)
      simulated_restart_pending = -1;
    else
      simulated_command_pending = r.ready;
  } else if (r.letter == 'T') {
    load_block_identity();
    if (r.code < 0) raise_alarm_block(r.code);
    simulated_command_pending = -1;
    simulate_word_block();
  } else if (r.letter == 'E') {
    load_block_identity();
    if (r.code < 0) raise_alarm_block(r.code);
    simulated_command_pending = -1;
  } else {
    word_block_pending.store(1, std::memory_order_release);
  }
  controller_mailbox.pending.store(0, std::memory_order_release);
  toggle_single_block_stop(r);
  if (r.letter == 'E' && r.ready > 0) single_block_stop.store(0);
  return 0;
}

void show_simulated_output_message(int16_t kind, int16_t on) {
  int16_t message = -1;
  switch (kind) {
    case 1:
      message = on ? MESSAGE_SPINDLE_CW : MESSAGE_SPINDLE_STOP;
      spindle_direction = on ? int16_t(1) : int16_t(0);
      break;
    case 2:
      message = on ? MESSAGE_SPINDLE_CCW : MESSAGE_SPINDLE_STOP;
      spindle_direction = on ? int16_t(-1) : int16_t(0);
      break;
    case 5: message = on ? MESSAGE_COOLANT_ON : MESSAGE_COOLANT_OFF; break;
    case 12:
      if (on) message = MESSAGE_SPINDLE_HIGH;
      break;
    case 13:
      if (on) message = MESSAGE_SPINDLE_LOW;
      break;
    default: break;
  }
  if (message >= 0) show_message(get_message_text(message), 0);
}

void reset_block_executor_words() {
  simulated_command_pending = 0;
  simulated_restart_pending = 0;
  // Kept: single_block_requests, single_block_e_stop, word_block_pending,
  // word_done_marker, executor_active, executor_busy, deferred_executor_event,
  // executor_stop_request, executing_block_state, executing_block_begins, executing_block_flags,
  // executing_exact_stop, executing_sequence_flags, rapid_as_feed_active,
  // in_position_stop, feed_motion_active, rapid_motion_active,
  // executor_wait_count, executor_step_count, executing_identity and
  // executor_inputs are the words the hardware-emulation thread steps with;
  // the motion queue reset and the program reset clear them where the
  // executor is idle. Kept: executor_hold and executor_hold_depth are
  // taken and let go inside the program reset's own work, so they are 0
  // between resets.
  execution_state.store(0);
  hold_request.store(0);
  single_block_stop.store(0);
  publish_executor_inputs();
}
