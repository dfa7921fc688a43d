// The block read-ahead (CNC thread; sync_marker_wait is also written by the
// block executor). The read-ahead never posts a parser alarm itself: the
// parser leaves it in pending_stop_code, the reading stops, and
// serve_pending_stop posts it once the blocks before it have drained, so that
// they finish first.
#include "interpreter/read_ahead.h"

#include <algorithm>
#include <cmath>

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "interpreter/machine_queries.h"
#include "executive/devices/beacon.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_supervision.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/execution.h"
#include "interpreter/modal_motion.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/run_tracking.h"
#include "interpreter/skip_moves.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/program_run.h"  // count_pending_axis_work (LATHE)
#include "offsets/offset_tables.h"
#include "offsets/work_offsets.h"
#include "program/program_memory.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/dnc.h"
#ifdef ZELK_MILL
#include "toolchanger/tool_changer.h"
#endif

int16_t read_ahead_running;
int16_t read_ahead_state;
int16_t multistep_code_state;
int16_t pending_stop_code;
int16_t repeat_counts[21];
int32_t restart_block_position = -1;
int16_t restart_mode;
std::atomic<int16_t> sync_marker_wait;
uint16_t lookahead_limit;
int32_t run_position;
int16_t run_program_index;
int32_t last_block_position;
int32_t measured_positions[5];
int32_t probe_reference_positions[5];
int32_t probe_skip_reference[5];

namespace {

constexpr int16_t executor_settled_count = 5;  // executor passes at a marker before it counts as reached
#ifdef ZELK_MILL
constexpr int16_t max_steps_per_pass = 16;     // a block's steps run within one pass while they progress
#endif

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool dnc_mode() { return operating_mode == MODE_DNC; }
bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
int32_t absolute(int32_t v) { return v < 0 ? -v : v; }

// A chain tool changer (types 7, 8) or the side-mount carousel (type 10) is busy.
bool tool_changer_busy(int16_t bit) {
#ifdef ZELK_MILL
  const int16_t type = tool_changer_type();
  if ((type == 7 || type == 8) && (chain_tc_state.tc_flags & bit)) return true;
  if (bit == 1 && type == 10 && tc_change_active) return true;
#else
  (void)bit;
#endif
  return false;
}

#ifdef ZELK_MILL
// The MILL's steps of a block's codes (the LATHE's are in src/lathe/interpreter/block_layer.cpp).

// Non-modal codes served with the block's modal part.
bool served_with_modal_part(int16_t g) { return g == 9 || g == 53 || g == 70 || g == 71 || g == 72; }

// A corner held back for the next move cannot be finished by this block.
bool refuse_open_corner() {
  if (corner_pending_plane == 0) return false;
  queue_special_block(ALARM_CORNER_ANGLE_TOO_SMALL);
  pending_stop_code = -ALARM_CORNER_ANGLE_TOO_SMALL;
  return true;
}


// One step of the block's codes.
void step_block_codes() {
  const int16_t g = modal_codes[GROUP_NONMODAL];
  if (g > 0 && !served_with_modal_part(g)) {
    if (!refuse_open_corner()) dispatch_nonmodal_gcode(g);
  } else if (modal_codes[GROUP_CANNED_CYCLE] == 80) {
    if (classify_block_words() == 0 && multistep_code_state == 1 && corner_pending_plane != 0) refuse_open_corner();
    else interpret_modal_motion_block();
  } else {
    if (!refuse_open_corner()) run_canned_cycle();
  }
  if (pending_stop_code != 0 && !(pending_stop_code == STOP_PROGRAM_END && dnc_mode())) {
    read_ahead_running = 0;
    multistep_code_state = 0;
  }
}

#endif

// Row of the work offset table that the group-12 code selects.
int16_t active_work_offset_row() {
  const int16_t g = modal_codes[GROUP_WORK_OFFSET];
  if (g >= 54 && g <= 59) return int16_t(g - 53);
  if (g >= 110 && g <= 129) return std::max<int16_t>(work_offset_row_of_code(g, 0), 0);
  if (g == 154) return int16_t(g154_p + 6);
  return 0;
}

void write_work_offset(int16_t row, int16_t axis, int32_t value) {
  set_work_offset_axis_value(row, axis, value);
  work_offset_copy[row][axis] = value;
  renew_offset_check_word();
}

// The tool offset number of H or D: a tool-group code stands for the group's tool; 0 when out of range.
int32_t measured_tool(char letter, int16_t group_tool) {
  int32_t n = word(letter);
  if (n >= 1000 && n <= 2999) n = group_tool;
  return n >= 1 && n <= tool_offset_count ? n : 0;
}

// G36 and G136: the active work offset of each axis the block names.
void apply_work_offset_probe(int16_t which) {
  constexpr char letters[5] = {'X', 'Y', 'Z', 'A', 'B'};
  constexpr char centre[3] = {'I', 'J', 'K'};
  const int16_t row = active_work_offset_row();
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    if (!has(letters[a])) continue;
    int32_t v = -measured_positions[a];
    // G136: half way between this side and the side M75 remembered.
    if (which == -136) v = (v - probe_reference_positions[a]) >> 1;
    if (a <= AXIS_Z && has(centre[a])) v += word(centre[a]);
    if (get_setting(SETTING_COORDINATE_SYSTEM) != 1) v -= work_offset_axis_value(0, a);
    write_work_offset(row, a, v);
  }
}

// G37: the length geometry of tool H from the tool setter's Z; its wear cleared.
void apply_tool_length_probe() {
  const int32_t h = measured_tool('H', tool_group_length_offset);
  if (h == 0) return;
  int32_t length = work_offset_axis_value(active_work_offset_row(), AXIS_Z) + measured_positions[AXIS_Z] - word('Z');
  if (modal_codes[GROUP_LENGTH_COMP] == 44) length = -length;
  set_tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, h - 1, length);
  set_tool_offset_axis_value(TOOL_LENGTH_WEAR, h - 1, 0);
  renew_offset_check_word();
}

// G35: the diameter geometry of tool D from the distance to the skip point M75
// remembered, less the probe's width; a radius unless the offsets hold diameters.
void apply_diameter_probe() {
  const int32_t d = measured_tool('D', tool_group_diameter_offset);
  if (d == 0) return;
  const double dx = double(measured_positions[AXIS_X]) - probe_skip_reference[AXIS_X] + (has('I') ? word('I') : 0);
  const double dy = double(measured_positions[AXIS_Y]) - probe_skip_reference[AXIS_Y] + (has('J') ? word('J') : 0);
  double size = std::sqrt(dx * dx + dy * dy) - get_setting(SETTING_TOOL_PROBE_WIDTH);
  if (get_setting(SETTING_TOOL_OFFSET_MEASURE) == 0) size /= 2;
  set_tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, d - 1, int32_t(std::lround(size)));
  set_tool_offset_axis_value(TOOL_DIAMETER_WEAR, d - 1, 0);
  renew_offset_check_word();
}

}  // namespace

// The alarm of a stop code: codes below 100 stand for 300 + code.
int16_t stop_code_alarm(int16_t code) {
  constexpr int16_t short_code_base = 300;
  return code < 100 ? int16_t(short_code_base + code) : code;
}

// --- the read-ahead's steps ---

void run_read_ahead() {
  // The door supervision asks for a hold through door_hold_word; the run
  // holds from here (the supervision enters the feed hold) until the door
  // check ends it.
  if (door_hold_word == -1 && !door_hold_active) door_hold_active = -1;
  if (door_hold_active) check_door_hold();
  if (read_ahead_running != 1) return;
  if (sync_marker_wait.load() != 0) {
    finish_sync_point();
    return;
  }
  for (;;) {
    switch (read_ahead_state) {
      case READ_BLOCK:  // Waits for look-ahead room and a resting chain changer, then parses.
        if (lookahead_limit != 0 && lookahead_count >= lookahead_limit) return;
        if (tool_changer_busy(1)) return;
        if (parse_next_block() == -1) return;
        if (pending_stop_code != 0 || alarm_count > 0) {
          read_ahead_running = 0;
          return;
        }
        if (block_delete_pending) {
          // Read again once the executor reaches the marker, when the BLOCK DELETE switch counts.
          clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
          queue_sync_marker_block();
          return;
        }
        read_ahead_state = READ_RESTART;
        mark_pallet_jump_code();
        advance_to_next_block();
        break;
      case READ_RESTART:  // Repositions for a program restart when this is the restart block.
        if (restart_block_position == block_start_position && restart_mode == -2) {
          read_ahead_state = position_for_restart();
          if (read_ahead_state == READ_RESTART) return;
        } else {
          read_ahead_state = READ_INTERPRET;
        }
        break;
      case READ_INTERPRET:  // The block's codes, over as many passes as they need.
        dnc_block_wait = 0;
        if (tool_changer_busy(2)) return;
        if (continue_multistep_code() != 0) return;
        read_ahead_state = READ_NEXT;
        break;
      case READ_NEXT: {  // In DNC mode: waits until the next block has arrived.
        if (dnc_mode()) {
          if (loop_end_wait) {
            perform_loop_jump();
            if (loop_end_wait) return;
          }
          int32_t at = run_position;
          if (program_memory[at] == dnc_wrap_mark) at = dnc_ring_start;
          if (at == dnc_write_pos && dnc_state <= 1) return;
        }
        read_ahead_state = READ_BLOCK;
        // One block a pass: the next block is read on the next pass.
        return;
      }
      default:
        read_ahead_state = READ_BLOCK;
        break;
    }
  }
}

#ifdef ZELK_MILL
// The LATHE's block advance (src/lathe/control/read_ahead_lathe.cpp) also lets a profile cycle move on.
void advance_to_next_block() {
  multistep_code_state = 1;
  int16_t& repeats = repeat_counts[call_stack_depth];
  if (repeats <= 0) repeats = int16_t(block_repeat_count);
  --repeats;
  if (repeats > 0) return;  // the same block is read and interpreted again
  last_block_position = run_position;
  const bool device = (run_source_flags & source_from_device_mask) == source_from_device;
  if (loop_jump_mode != 0) perform_loop_jump();
  else if (!device) run_position += program_memory[run_position + 1];
  if (program_memory[run_position] == dnc_wrap_mark) run_position = dnc_ring_start;
}
#endif

#ifdef ZELK_MILL
int16_t continue_multistep_code() {
  // 1. The block's codes, one step after another while they progress.
  for (int16_t i = 0; i < max_steps_per_pass && multistep_code_state >= 1; ++i) {
    const int16_t before = multistep_code_state;
    step_block_codes();
    if (multistep_code_state == before) break;  // waiting for something
  }
  // 2-4. Unfinished, stopped, or no room for its end record.
  if (multistep_code_state > 0) return -1;
  if (pending_stop_code != 0 && pending_stop_code != STOP_NORMAL && pending_stop_code != STOP_PROGRAM_END) return -1;
  if (check_queue_space(1)) return -1;
  // 5. The last record of the source block carries its end.
  const int16_t last = previous_queue_slot(motion_queue_write_index.load(std::memory_order_relaxed));
  if (!(motion_queue[last].flags & BLOCK_END) && motion_queue[last].flags != -1)
    motion_queue[last].flags = int16_t(motion_queue[last].flags | BLOCK_END);
  else
    commit_end_record();
  // 6.
  if (repeat_counts[call_stack_depth] < 0) repeat_counts[call_stack_depth] = 0;
  return 0;
}
#endif

void commit_end_record() {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  const bool plain_end = pending_stop_code == 0 ||
                         (pending_stop_code == STOP_PROGRAM_END && (run_state == 3 || dnc_mode()));
  if (plain_end) {
    r.letter = 'E';
    r.flags = int16_t(r.flags | BLOCK_END | BLOCK_BEGIN);
  } else {
    r.flags = -1;  // the stop record
  }
  commit_motion_block();
}

// --- served for the block executor ---

void serve_pending_stop() {
  // 1. A travel error becomes an alarm stop. The running block's flags stay
  // with the executor: a held canned sequence runs on to its block end by them.
  if (execution_state.load() == EXEC_TRAVEL_ERROR) execution_state.store(EXEC_ALARM_STOP);
  // 2. The records before the stop go first.
  if (rdyq.load() > 0) return;
  if (special_block_slot >= 0 && executor_step_count.load() > executor_settled_count) {
    const motion_block_rec& r = motion_queue[special_block_slot];
    const int16_t code = r.code;
    if (code < 0) note_alarm_block(r.memory_position, r.program_index, r.source_flags);
    special_block_slot = -1;
    raise_alarm_block(code);
    return;
  }
  const int16_t prep = motion_queue_prep_index.load();
  if (prep != motion_queue_write_index.load() && motion_queue[prep].flags != -1 && prep != comp_held_slot) return;
  // 4. Nothing pending: a DNC run that has not received its end waits for text.
  if (pending_stop_code == 0) {
    if (dnc_mode() && dnc_state != 2 && dnc_state != 3) dnc_block_wait = -1;
    return;
  }
  // 5. M02 and M30.
  if (pending_stop_code == STOP_NORMAL) {
    if (run_state == 3) {
      run_state = 2;
      restart_mode = 0;
    }
    return;
  }
  // 6. The end of the program text, once the machine has come to rest (the
  // LATHE's also waits for jogs, spindle commands and aux commands).
  if (pending_stop_code == STOP_PROGRAM_END) {
    int16_t unsettled;
    if constexpr (is_mill) unsettled = count_unsettled_axes();
    else unsettled = count_pending_axis_work();
    if (unsettled != 0 || motion_queue_count.load() != 0 || executor_busy.load()) return;
    if (call_stack_depth != 0) post_alarm(ALARM_PROGRAM_END);
    if (run_state == 3) run_state = 2;
    if (dnc_mode()) {
      if (dnc_state == 3) return;
      dnc_state = 3;
      pending_stop_code = 0;
    } else {
      // Both resets clear pending_stop_code with the run state.
      if constexpr (is_mill) reset_interpreter_state();
      else end_program_reset();
      run_state = 1;
      // The run has ended: an MDI program without M30 leaves no cycle
      // running behind it, which would refuse the tool keys and the other
      // manual actions with WAIT OR RESET until a RESET.
      clear_cycle_running();
    }
    set_beacon_state(2);
    show_message(get_message_text(MESSAGE_PROGRAM_END), 0);
    return;
  }
  // 7. An alarm found while reading (a negative one was queued as its record).
  // The run stops at the block the read-ahead refused, and the view shows it.
  if (pending_stop_code > 0) {
    // A DPRNT statement is refused when its block runs: the moves before it
    // end first, as they do before the program's end.
    if (pending_stop_code == ALARM_ILLEGAL_DPRNT || pending_stop_code == ALARM_COMMAND_ON_DPRNT_LINE) {
      int16_t unsettled;
      if constexpr (is_mill) unsettled = count_unsettled_axes();
      else unsettled = count_pending_axis_work();
      if (unsettled != 0 || motion_queue_count.load() != 0 || executor_busy.load()) return;
    }
    note_alarm_block(block_start_position, block_program_index, block_source_flags);
    post_alarm(stop_code_alarm(pending_stop_code));
    track_run_position(3);
  }
}

int16_t count_unsettled_axes() {
  int16_t n = 0;
  for (int16_t a = AXIS_X; a <= AXIS_T; ++a) {
    if (a == AXIS_C || (a >= AXIS_U && !board2())) continue;
    const int16_t state = axis_state_words[a].load();
    if (state == AXIS_OUT_OF_PROGRAM) continue;
    if (state != 0) ++n;
    if (axis_disabled(a)) continue;
    const int32_t distance = absolute(units_to_counts(axis_targets[a], a) - axis_position_regs[a][0].load());
    if (distance > get_axis_parameter(KIND_IN_POSITION_LIMIT, a)) ++n;
  }
  if (axis_state_words[AXIS_U].load() == AXIS_AUX_BUSY &&
      (get_setting(SETTING_AUX_AXIS_NUMBER) > 0 || (tool_changer_type() == 2 && !board2())))
    ++n;
  return n;
}

void finish_sync_point() {
  const int16_t which = sync_marker_wait.load();
  if (which > 0 || controller_mailbox.pending.load(std::memory_order_acquire)) return;
  // The machine's positions become the interpreter's: a skip move's remaining
  // distance is dropped. Where the skip input switched, the latched position
  // is the measurement, else where the machine stands.
  const bool tripped = skip_input_active();
  for (int16_t a = AXIS_X; a <= AXIS_B; ++a) {
    const bool moved_plus = axis_targets[a] > axis_targets_previous[a];
    const int32_t here = counts_to_units(axis_position_regs[a][0].load(), a);
    set_axis_position_copies(a, here);
    int32_t m = tripped ? skip_positions[a] : here;
    // The probe tip's radius by the direction the axis moved in.
    if (a == AXIS_X) m += moved_plus ? get_setting(SETTING_PROBE_OFFSET_X_PLUS) : -get_setting(SETTING_PROBE_OFFSET_X_MINUS);
    if (a == AXIS_Y) m += moved_plus ? get_setting(SETTING_PROBE_OFFSET_Y_PLUS) : -get_setting(SETTING_PROBE_OFFSET_Y_MINUS);
    measured_positions[a] = m;
  }
  if (which == -36 || which == -136) apply_work_offset_probe(which);
  else if (which == -37) apply_tool_length_probe();
  else if (which == -35) apply_diameter_probe();
  clear_execution_wait_flags();
}

int16_t classify_block_words() {
  if (has('I') || has('J') || has('K') || has('R')) return 2;
  if (has('X') || has('Y') || has('Z') || has('A') || has('B')) return 1;
  if constexpr (!is_mill) {
    if (has('C')) return 1;
  }
  return 0;
}

int16_t executor_marker_reached() {
  if (executor_wait_count.load() < executor_settled_count) return -1;
  if (comp_held_slot >= 0 && motion_queue_prep_index.load() == comp_held_slot) return -1;
  return 0;
}

void reset_read_ahead_state() {
  read_ahead_state = READ_BLOCK;
  // A first reading of a block-delete block ends with the queue: the next
  // run reads its blocks afresh instead of waiting for a marker that is gone.
  block_delete_pending = 0;
  loop_end_wait = 0;
}

void reset_read_ahead_words() {
  read_ahead_running = 0;
  read_ahead_state = 0;
  multistep_code_state = 0;
  pending_stop_code = 0;
  for (auto& r : repeat_counts) r = 0;
  restart_block_position = -1;
  restart_mode = 0;
  sync_marker_wait.store(0);
  lookahead_limit = 0;
  run_position = 0;
  run_program_index = 0;
  last_block_position = 0;
  for (auto& p : measured_positions) p = 0;
  for (auto& p : probe_reference_positions) p = 0;
  for (auto& p : probe_skip_reference) p = 0;
}
