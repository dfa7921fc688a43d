// Run position tracking (CNC thread): retirement of finished records, display
// record replay, the executing position and program end.
#include "interpreter/run_tracking.h"

#include <cstring>

#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/key_codes.h"
#include "executive/machine_services.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "transfer/dnc.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"
#include "executive/power_up.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "conversational/probing.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_trace.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#ifndef ZELK_MILL
#include "lathe/control/modes.h"
#endif

int32_t tracked_position;
int16_t tracked_program_index;
int16_t tracked_source_flags;
int16_t tracked_depth;
int32_t top_level_position;
int16_t top_level_program_index;
int16_t top_level_source_flags;
int32_t shown_position = -1;
int16_t shown_program_index = -1;
int16_t shown_source_flags;
int16_t hidden_macro_active;
int16_t pending_codes_slot = -1;
int32_t pending_position = -1;
int16_t pending_program_index = -1;
int16_t pending_source_flags = -1;
int16_t pending_modal_codes[20];
int32_t pending_word_values[shown_word_count];
uint32_t pending_word_mask;
int32_t shown_word_values[shown_word_count];
int32_t display_record_changed;
int32_t last_serial;
int16_t program_end_seen, program_stop_seen;
int16_t return_to_top_request;
int16_t alarm_stop_mark;
int32_t alarm_block_position = -1;
int16_t alarm_block_program_index;
int16_t alarm_block_source_flags;
int16_t hold_to_run_armed;
int32_t handle_run_count;
measured_program_rec measured_program = {-1, 0, 0, 0, 0};
int16_t f_display_scale = 1;

namespace {

// The length of the program at `start` as get_program_length gives it, kept
// from the last walk while the store's layout stands: the tracking asks for
// every block a run moves to, and walking the whole program each time made a
// run cost the square of its length. Programs lie one after another up to
// memory_used_end, so a program whose start and memory_used_end are unchanged
// and whose last block still ends at the terminator found has its length; any
// other case (and every walk that failed, so its alarm comes again, and every
// DNC run, whose ring the walk may meet) walks the program again. The record
// is cleared at every cycle start, so each run walks its program once.
int32_t tracked_program_length(int32_t start) {
  measured_program_rec& m = measured_program;
  const uint8_t* data = program_memory;
  if (operating_mode != MODE_DNC && start >= 0 && start == m.start && memory_used_end == m.used_end &&
      program_memory_size == m.memory_size) {
    const int32_t end = m.start + m.length - 2;  // the terminator
    if (data[m.last_block] == '@' && m.last_block + data[m.last_block + 1] == end && data[end] == 0 &&
        data[end - 1] == data[m.last_block + 1])
      return m.length;
  }
  const int32_t length = get_program_length(start);
  m.start = -1;
  if (operating_mode == MODE_DNC || length <= 2) return length;
  const int32_t end = start + length - 2;
  m.start = start;
  m.length = length;
  m.last_block = end - data[end - 1];
  m.used_end = memory_used_end;
  m.memory_size = program_memory_size;
  return length;
}

// The program display edits the MDI program in MDI: a run of a memory
// program that ends or is tracked after the mode changed to MDI leaves the
// edit position there, or the next write would land in that program.
// Nor does the view follow a position that no longer lies in its program: a
// run's tracked position is kept after the run (a later jog replays it), and
// opening a program for editing meanwhile moves the programs in memory.
bool view_follows_run(int16_t program_index, int32_t position) {
  if (operating_mode == MODE_MDI && top_level_program_index != 0) return false;  // entry 0: the MDI program
  if (program_index < 0 || program_index >= program_count) return false;
  const int32_t start = program_offsets[program_index];
  const int32_t length = tracked_program_length(start);
  return start >= 0 && length >= 2 && position >= start && position < start + length;
}

constexpr int16_t SOURCE_9XXX = 0x1;
constexpr int16_t F_LETTER = 'F' - 'A';
// LATHE: an F item of a display record carries the F word's scale (int16)
// after its value; it is kept in the word slot feed_scale_slot, whose bit in
// pending_word_mask is this one.
constexpr uint32_t F_SCALE_PRESENT = 1u << feed_scale_slot;
constexpr int16_t N_SLOT = 'N' - 'A';
constexpr int16_t word_entry_base = 21;  // a word entry's byte is letter index + 21; 1..20 are groups + 1
constexpr int16_t DISPLAY_EDITOR = 17;

bool device_flags(int16_t source_flags) { return (source_flags & source_from_device_mask) == source_from_device; }
bool device_program() { return device_flags(run_source_flags); }

// The line of the program's file view where a device program reads on: the
// view's current line, else its first line, else the file's program start.
int32_t device_run_offset() {
  const int32_t end = get_file_view_end(current_file_view);
  if (end >= 0) return end;
  const int32_t top = get_file_view_top(current_file_view);
  return top >= 0 ? top : get_file_program_offset(current_file_program);
}

bool hidden_source(int16_t source_flags) {
  return (source_flags & SOURCE_9XXX) && get_setting(SETTING_9XXX_PROGS_TRACE) == 0 &&
         get_setting(SETTING_9XXX_PROGS_SINGLE_BLK) == 0;
}

// Rule 1: a position is taken from a source unless it lies in a hidden O9xxx program.
void take_position(int32_t position, int16_t program_index, int16_t source_flags) {
  if (hidden_source(source_flags)) {
    if (tracked_depth == 1) hidden_macro_active = 1;
    return;
  }
  tracked_position = position;
  if (operating_mode == MODE_DNC) set_dnc_exec_pos(position);
  tracked_program_index = program_index;
  tracked_source_flags = source_flags;
  executing_source_flags = source_flags;
  if (hidden_macro_active && tracked_depth == 0) hidden_macro_active = 0;
}

// Step 1 of op 0: the pending codes and position become the shown ones.
void apply_pending_codes() {
  for (int16_t g = 0; g < 20; ++g) {
    if (pending_modal_codes[g] == -1) continue;
    modal_codes_kept[g] = pending_modal_codes[g];
    pending_modal_codes[g] = -1;
  }
  for (int16_t n = 0; n < shown_word_count; ++n)
    if (pending_word_mask & (1u << n)) shown_word_values[n] = pending_word_values[n];
  if (is_lathe && (pending_word_mask & F_SCALE_PRESENT)) f_display_scale = int16_t(pending_word_values[feed_scale_slot]);
  pending_word_mask = 0;
  if (pending_position != -1) {
    tracked_position = pending_position;
    tracked_program_index = pending_program_index;
    tracked_source_flags = pending_source_flags;
    executing_source_flags = pending_source_flags;
    pending_position = -1;
    pending_program_index = -1;
    pending_source_flags = -1;
  }
  pending_codes_slot = -1;
}

// Step 2 of op 0: one finished record at the done index leaves the queue.
void retire_done_record() {
  const int16_t slot = motion_queue_done_index.load();
  const motion_block_rec& r = motion_queue[slot];
  const int16_t executing = current_display == DISPLAY_GRAPHICS ? motion_queue_prev_read_index.load()
                                                               : word_done_marker.load();
  if (!hidden_source(r.source_flags)) {
    const int16_t previous_depth = tracked_depth;
    take_position(r.memory_position, r.program_index, r.source_flags);
    tracked_depth = r.nesting_depth;
    if (previous_depth == 0) {
      top_level_position = r.memory_position;
      top_level_program_index = r.program_index;
      top_level_source_flags = r.source_flags;
    }
  }
  if (executing >= 0 && executing == previous_queue_slot(slot) && motion_queue_count.load() > 1 &&
      pending_codes_slot == -1)
    pending_codes_slot = executing;
  replay_display_record(1, slot, pending_codes_slot);
  write_motion_trace_line(slot);
  if (r.serial != last_serial) {
    last_serial = r.serial;
    complete_block_hook(slot);
    if (lookahead_count > 0) --lookahead_count;
  }
  motion_queue_done_index.store(next_queue_slot(slot));
  motion_queue_count.fetch_sub(1);
  motion_queue_sent_count.fetch_sub(1);
}

// After an alarm stop: the block in alarm when one was noted, else the
// block the controller held.
void take_alarm_position() {
  if (alarm_block_position >= 0) {
    take_position(alarm_block_position, alarm_block_program_index, alarm_block_source_flags);
    return;
  }
  take_position(executing_identity.memory_position.load(), executing_identity.program_index.load(),
                executing_identity.source_flags.load());
}

// Step 4 of op 0: where the position comes from.
void choose_position() {
  if (!cycle_running) {
    if (alarm_stop_mark) {
      take_alarm_position();
    } else if (execution_state.load() == EXEC_ALARM_STOP) {
      take_position(last_block_position, run_program_index, block_source_flags);
    } else {
      take_position(run_position, run_program_index, run_source_flags);
    }
    return;
  }
  const int16_t read = motion_queue_read_index.load(std::memory_order_acquire);
  const int16_t prep = motion_queue_prep_index.load();
  if (execution_state.load() == EXEC_PROGRAM_STOP) {
    // Stopped at M00, M01 or a stop after M06: the view shows the block of
    // the stop, which the executor holds, not the next one already read.
    take_position(executing_identity.memory_position.load(), executing_identity.program_index.load(),
                  executing_identity.source_flags.load());
  } else if (tool_changer_step || check_axis_faults()) {
    take_position(controller_reported_position.load(), controller_reported_program.load(), controller_reported_source.load());
  } else if (controller_mailbox.pending.load(std::memory_order_acquire) && executor_active.load()) {
    take_position(executing_identity.memory_position.load(), executing_identity.program_index.load(),
                  executing_identity.source_flags.load());
  } else if (rdyq.load() > 0) {
    const motion_block_rec& r = motion_queue[read];
    take_position(r.memory_position, r.program_index, r.source_flags);
  } else if (prep != motion_queue_write_index.load()) {
    const motion_block_rec& r = motion_queue[prep];
    take_position(r.memory_position, r.program_index, r.source_flags);
  } else if (execution_state.load() != 0) {
    take_position(run_position, run_program_index, run_source_flags);
  }
}

void show_tracked_position() {
  if (tracked_position == shown_position && tracked_program_index == shown_program_index) return;
  shown_position = tracked_position;
  shown_program_index = tracked_program_index;
  shown_source_flags = tracked_source_flags;
  if (device_flags(tracked_source_flags)) {
    // The FNC file's view follows its lines; a called file's lines are not in it.
    if (tracked_depth == 0) set_file_view_line(current_file_view, tracked_position);
    return;
  }
  position_program_view(tracked_position, tracked_program_index);
}

void track_op0() {
  // 1.
  const int16_t executing = current_display == DISPLAY_GRAPHICS ? motion_queue_prev_read_index.load()
                                                               : word_done_marker.load();
  if (pending_codes_slot != -1 && (executing < 0 || executing != pending_codes_slot)) apply_pending_codes();
  // 2.
  mark_completed_blocks();
  for (int16_t n = 0; n < motion_queue_size && motion_queue_sent_count.load() != 0; ++n) {
    if (motion_queue[motion_queue_done_index.load()].ready != 0) break;
    retire_done_record();
  }
  // 4.
  choose_position();
  // 5.
  if (return_to_top_request) {
    tracked_position = top_level_position;
    tracked_program_index = top_level_program_index;
    shown_position = top_level_position;
    shown_program_index = top_level_program_index;
    tracked_source_flags = top_level_source_flags;
    shown_source_flags = top_level_source_flags;
    if (device_flags(top_level_source_flags)) {
      // A device program: its file view goes back to the main program's line.
      set_file_view_line(current_file_view, top_level_position);
    } else if (top_level_program_index >= 0 && top_level_program_index < program_count) {
      current_program = top_level_program_index;
      if (operating_mode != MODE_DNC && view_follows_run(top_level_program_index, top_level_position))
        set_edit_position(top_level_position);
    }
    clear_cycle_running();
    run_state = 1;
    return_to_top_request = 0;
  }
  // 6.
  show_tracked_position();
  // 7.
  if (executing >= 0) replay_display_record(1, executing, -1);
  // 8.
  if (controller_mailbox.pending.load(std::memory_order_acquire) == 0 && tool_changer_step == 0 &&
      motion_queue_sent_count.load() == 0)
    finish_program_end();
}

// Op 1: cycle start. A device program reads on from its view's current
// line, which the view shows again from the file.
void track_op1() {
  const bool device = device_program();
  const int32_t position = device ? device_run_offset() : run_position;
  alarm_stop_mark = 0;
  alarm_block_position = -1;
  motion_queue_sent_count.store(0);
  shown_position = -1;
  shown_program_index = -1;
  pending_position = -1;
  pending_program_index = -1;
  pending_source_flags = -1;
  last_serial = 0;
  top_level_position = position;
  top_level_program_index = run_program_index;
  top_level_source_flags = run_source_flags;
  return_to_top_request = 0;
  if (device) seek_file_program(position);
  tracked_depth = call_stack_depth;
  take_position(position, run_program_index, run_source_flags);
  replay_display_record(2, motion_queue_prep_index.load(), 0);
  if (device && (current_file_view == 0 || current_file_view == 2)) invalidate_file_view(current_file_view);
}

// Cycle start of a device program: its file is opened (a RESET closed it)
// and sought where the run begins.
int16_t place_device_program() {
  const int16_t view = current_file_view;
  const file_program_rec* r = get_file_program(current_file_program);
  if (r == nullptr || r->slot == 0) {
    // The FNC file goes into the first free record, with no caller's folder in front.
    current_file_program = -1;
    if (const int16_t alarm = open_file_program(get_file_program_path())) {
      post_alarm(alarm);
      return 0;
    }
  }
  // The MDI view's cursor line, as a line of the device file.
  if (program_view_kind == 2) set_file_view_line(view, device_offset_of(current_program, edit_position));
  if (!get_setting(SETTING_PROGRAM_RESTART) && get_file_program_count() == 0) {
    seek_file_program(device_run_offset());
    return 0;
  }
  const int32_t top = get_file_view_top(view);
  seek_file_program(top >= 0 ? top : get_file_program_offset(current_file_program));
  return -1;
}

}  // namespace

void track_run_position(int16_t op) {
  switch (op) {
    case 0: track_op0(); break;
    case 1: track_op1(); break;
    case 2: show_tracked_position(); break;
    case 3:
      alarm_stop_mark = -1;
      take_alarm_position();
      show_tracked_position();
      break;
    default: break;
  }
}

void replay_display_record(int16_t type, int16_t slot, int16_t target) {
  if (type == 2) {
    std::memset(display_record_valid, 0, sizeof display_record_valid);
    for (int16_t g = 0; g < 20; ++g) {
      modal_codes_kept[g] = modal_codes[g];
      pending_modal_codes[g] = -1;
    }
    for (int16_t n = 0; n < shown_word_count; ++n) shown_word_values[n] = block_word_values[n];
    pending_word_mask = 0;
    if constexpr (is_lathe) f_display_scale = feed_word_scale;
    display_record_changed = 1;
    return;
  }
  if (type != 1 || slot < 0 || slot >= motion_queue_size || !display_record_valid[slot]) return;
  const motion_block_rec& r = motion_queue[slot];
  if (target >= 0 && !hidden_source(r.source_flags)) {
    pending_position = r.memory_position;
    pending_program_index = r.program_index;
    pending_source_flags = r.source_flags;
  }
  display_record_valid[slot] = 0;
  display_record_changed = 1;
  const uint8_t* d = display_records[slot];
  const bool skip_n = (r.source_flags & SOURCE_9XXX) && get_setting(SETTING_9XXX_PROGS_TRACE) == 0;
  int16_t at = 0;
  while (at < display_record_size && d[at] != 0) {
    const uint8_t entry = d[at];
    if (entry <= 20) {
      if (at + 1 >= display_record_size) break;
      const int16_t code = d[at + 1] == 255 ? int16_t(-1) : int16_t(d[at + 1]);
      if (target >= 0)
        pending_modal_codes[entry - 1] = code;
      else
        modal_codes_kept[entry - 1] = code;
      at = int16_t(at + 2);
      continue;
    }
    const int16_t letter = int16_t(entry - word_entry_base);
    const bool with_scale = is_lathe && letter == F_LETTER;
    const int16_t size = with_scale ? 7 : 5;
    if (at + size > display_record_size) break;
    int32_t value;
    std::memcpy(&value, d + at + 1, 4);
    int16_t scale = 1;
    if (with_scale) std::memcpy(&scale, d + at + 5, 2);
    at = int16_t(at + size);
    if (letter < 0 || letter >= shown_word_count || (letter == N_SLOT && skip_n)) continue;
    if (target >= 0) {
      pending_word_values[letter] = value;
      pending_word_mask |= 1u << letter;
      if (with_scale) {
        pending_word_values[feed_scale_slot] = scale;
        pending_word_mask |= F_SCALE_PRESENT;
      }
    } else {
      shown_word_values[letter] = value;
      if (with_scale) {
        shown_word_values[feed_scale_slot] = scale;
        f_display_scale = scale;
      }
    }
  }
}

void complete_block_hook(int16_t) {
  // A device-file subprogram's closing record (code 99, file marker 999)
  // closes its file; device programs are read by the transfer area, which
  // closes the file itself when the read reaches its end.
}

void finish_program_end() {
  const int16_t state = execution_state.load();
  if (state == EXEC_PROGRAM_END_M30) {
    program_end_pending = 1;
    program_end_seen = 1;
  } else if (state == EXEC_PROGRAM_END_M02) {
    program_stop_seen = 1;
  } else {
    program_end_pending = 0;
  }
  if (state != EXEC_PROGRAM_END_M30 && state != EXEC_PROGRAM_END_M02) return;
  // The end of a GRAPHICS run is the simulation's: the real spindle, coolant
  // and outputs stay as they are.
  const bool simulated = current_display == DISPLAY_GRAPHICS;
#ifndef ZELK_MILL
  if (!simulated) stop_spindles_at_program_end();
#endif
  if (count_unsettled_axes() != 0) return;
  if (state == EXEC_PROGRAM_END_M30) {
    if (device_program()) {
      // The FNC file's view goes back to the program's first line.
      const int32_t top = get_file_view_top(current_file_view);
      if (top >= 0) {
        set_file_view_line(current_file_view, top);
        tracked_position = top;
      }
    } else if (current_program >= 0 && current_program < program_count) {
      const int32_t start = program_offsets[current_program];
      if (view_follows_run(current_program, start)) set_edit_position(start);
      tracked_position = start;
    }
    if (operating_mode != MODE_DNC) run_state = 1;
    if (get_setting(SETTING_M30_RESTORE_DEFAULT_G)) reset_modal_codes();
  }
  if constexpr (is_mill) note_probe_calibration_end();
  if (!simulated) {
    stop_machine_outputs(1);
#ifndef ZELK_MILL
    finish_lathe_program_end();  // the chuck pressure state and the automatic door
#endif
  }
  cancel_canned_cycle();
  run_state = 1;
  execution_state.store(0);
  clear_cycle_running();
}

int16_t is_program_cycle_active() {
  if (run_state == 0) return 0;
  if (is_machine_busy()) return -1;
  if (run_state == 1) return 0;
  return -1;
}

int16_t set_cycle_start_position() {
  measured_program.start = -1;  // a run measures its program afresh
  // DNC runs the ring from its start, the first block received.
  if (operating_mode == MODE_DNC) {
    run_position = dnc_ring_start.load();
    screen_redraw_request = -1;
    return 0;
  }
  if (device_program()) return place_device_program();
  if (current_program < 0 || current_program >= program_count) return 0;
  const int32_t start = program_offsets[current_program];
  // A restart begins at the block on the cursor's line, which need not be the top line.
  if (!get_setting(SETTING_PROGRAM_RESTART) || cursor_line_block() == start) {
    run_position = edit_position;
    run_program_index = current_program;
    return 0;
  }
  run_position = start;
  run_program_index = current_program;
  return -1;
}

void position_program_view(int32_t position, int16_t program_index) {
  // A DNC program lives in the ring, which runs on past the program-memory
  // size through the reserve of ordinary programs to the end of the image.
  int32_t end = program_memory_size;
  if (operating_mode == MODE_DNC) {
    const int32_t ring_end = dnc_ring_start.load() + dnc_ring_size.load();
    if (ring_end > end) end = ring_end;
  }
  if (position < -1 || position >= end) {
    post_alarm(ALARM_PROG_DATA_LOST);
    return;
  }
  if (program_index < 0 || program_index >= program_count) return;
  const int32_t number = program_numbers[program_index];
  if (number >= 9000 && number <= 9999 && get_setting(SETTING_9XXX_PROGS_TRACE) == 0 &&
      get_setting(SETTING_9XXX_PROGS_SINGLE_BLK) == 0)
    return;
  if (position < 0) return;
  if (operating_mode != MODE_DNC && view_follows_run(program_index, position) && program_memory[position] == '@')
    set_edit_position(position);
  screen_redraw_request = -1;
}

void get_tracked_position(int16_t* program_index, int32_t* position) {
  *program_index = tracked_program_index;
  *position = tracked_position;
}
int32_t get_top_level_position() { return top_level_position; }
int16_t get_tracked_depth() { return tracked_depth; }
int16_t is_hidden_macro_active() { return hidden_macro_active; }
int32_t get_display_record_changed() { return display_record_changed; }
int16_t was_program_end_seen() { return program_end_seen; }
int16_t was_program_stop_seen() { return program_stop_seen; }

void clear_program_end_flags() {
  program_end_seen = 0;
  program_stop_seen = 0;
  program_end_pending = 0;
}

int32_t device_offset_of(int16_t index, int32_t position) {
  int32_t offset = get_file_program_offset(current_file_program);
  if (index < 0 || index >= program_count || program_offsets[index] < 0) return offset;
  // Each block before position as its line of text: blanks outside comments
  // dropped (setting 41 keeps single blanks between words), then CR LF.
  const bool keep_spaces = get_setting(SETTING_ADD_SPACES_RS232_OUT) != 0;
  constexpr int16_t scratch_line = 29;
  for (int32_t at = program_offsets[index]; at < position && program_memory[at] == '@';) {
    const int32_t next = block_to_text(at, scratch_line, 0);
    if (next <= at) break;
    const char* text = reinterpret_cast<const char*>(block_line_buffer);
    int32_t length = int32_t(std::strlen(text));
    if (length > 0) --length;  // the ';' that the line end replaces
    bool in_comment = false;
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i) {
      const char c = text[i];
      if (c == '(') in_comment = true;
      else if (c == ')') in_comment = false;
      if (c == ' ' && !in_comment && !(keep_spaces && i + 1 < length && text[i + 1] != ' ')) continue;
      ++kept;
    }
    offset += kept + 2;
    at = next;
  }
  return offset;
}

void note_alarm_block(int32_t position, int16_t program_index, int16_t source_flags) {
  alarm_block_position = position;
  alarm_block_program_index = program_index;
  alarm_block_source_flags = source_flags;
}

void set_run_position(int32_t program_index, int32_t position) {
  if (program_index >= 0) tracked_program_index = int16_t(program_index);
  if (position >= 0) tracked_position = position;
}

void reset_run_tracking_words() {
  tracked_position = 0;
  tracked_program_index = 0;
  tracked_source_flags = 0;
  tracked_depth = 0;
  top_level_position = 0;
  top_level_program_index = 0;
  top_level_source_flags = 0;
  shown_position = -1;
  shown_program_index = -1;
  shown_source_flags = 0;
  hidden_macro_active = 0;
  pending_codes_slot = -1;
  pending_position = -1;
  pending_program_index = -1;
  pending_source_flags = -1;
  for (auto& c : pending_modal_codes) c = -1;
  for (auto& v : pending_word_values) v = 0;
  pending_word_mask = 0;
  for (auto& v : shown_word_values) v = 0;
  display_record_changed = 0;
  last_serial = 0;
  program_end_seen = 0;
  program_stop_seen = 0;
  return_to_top_request = 0;
  alarm_stop_mark = 0;
  alarm_block_position = -1;
  alarm_block_program_index = 0;
  alarm_block_source_flags = 0;
  hold_to_run_armed = 0;
  handle_run_count = 0;
  measured_program = {-1, 0, 0, 0, 0};
  f_display_scale = 1;
}
