// The call stack and the calls, returns and jumps of a running program (CNC
// thread, inside the read-ahead). Every failure goes into pending_stop_code,
// which stops the reading; the alarm is posted once the blocks before it have
// run. A call clears the record at the write slot and queues an 'E' marker
// (98 call, 97 local call, 99 return or jump) for the executor.
#include "interpreter/subprogram_calls.h"

#include <cstdio>
#include <cstring>

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "lathe/devices/bar_feeder.h"
#include "pages/operator_pages.h"
#include "program/builtin_programs.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"

int16_t call_stack_depth;
int16_t macro_local_level;
int16_t run_source_flags;
int16_t call_file_marker;
call_stack_rec call_stack[max_call_depth];
call_target_rec call_target;
int16_t dynamic_program_in_use;

namespace {

constexpr int16_t MARKER_LOCAL_CALL = 97;
constexpr int16_t MARKER_CALL = 98;
constexpr int16_t MARKER_RETURN = 99;
constexpr uint8_t usb_board_type = 4;        // the board that runs programs from its USB device
constexpr uint8_t folder_prefix_firmware = 10;  // firmware from which called files lie in the view's folder

bool device_source() { return (run_source_flags & source_from_device_mask) == source_from_device; }
bool dnc_mode() { return operating_mode == MODE_DNC; }
bool macro_number(int32_t n) { return n >= 9000 && n <= 9999; }

void clear_write_slot() { clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed)); }

// Start of the running program: a memory offset or the device file's start.
int32_t program_start() {
  if (device_source()) return get_file_program_offset(current_file_program);
  // MDI runs the MDI program (entry 0) while the operator's program stays
  // current: an M99 or a GOTO of the MDI program's own level starts from the
  // MDI program, not from the operator's program.
  if (operating_mode == MODE_MDI && call_stack_depth == 0) return program_offsets[0];
  if (current_program < 0 || current_program >= directory_entries) return -1;
  return program_offsets[current_program];
}

// The read position a call saves and a jump moves.
int32_t read_position() { return device_source() ? tell_file_program() : run_position; }
void set_read_position(int32_t position) {
  if (device_source()) seek_file_program(position);
  else run_position = position;
}

// Block N label from the read position, wrapping once to the program's start; -1 none.
int32_t find_label_ahead(int32_t label) {
  const int32_t start = program_start();
  if (start < 0) return -1;
  if (device_source()) return find_code_in_file('N', label, read_position(), start);
  return find_block_target('N', label, run_position, start);
}

// Programs run from the USB device of the file board (type 4).
bool usb_device_run() { return file_board_type == usb_board_type && fnc_active == 1; }

bool depth_refused() {
  if (call_stack_depth < call_depth_limit()) return false;
  pending_stop_code = ALARM_SUBROUTINE_NESTING;
  return true;
}

// The callee kept outside program memory takes the spare directory entry.
bool enter_dynamic_program(int32_t number) {
  const int16_t flash_index = find_flash_program(number);
  int32_t offset = -1;
  if (flash_index >= 0) offset = flash_program_offset(flash_index);
  else if (is_mill && number == engraving_program_number) offset = builtin_engraving_offset();  // the language area's copy
  if (offset < 0) return false;
  program_numbers[dynamic_program_entry] = number;
  program_offsets[dynamic_program_entry] = offset;
  dynamic_program_in_use = 1;
  return true;
}

// The directory index of a memory callee, or -1 with pending_stop_code set.
int16_t memory_callee(int32_t number, bool allow_outside) {
  const int16_t index = find_program(number);
  if (index >= 0) {
    if (program_flags[index] == program_damaged) {
      pending_stop_code = ALARM_SUBPROGRAM_NOT_IN_MEMORY;
      return -1;
    }
    return index;
  }
  if (allow_outside && enter_dynamic_program(number)) return dynamic_program_entry;
  return -1;
}

// A device callee's name into call_target; false (436 pending) without one.
bool device_callee(int32_t number) {
  if (format_call_file_name(number, call_target.name, call_file_name_size) > 0) return true;
  pending_stop_code = ALARM_DISK_FILE_NOT_FOUND;
  return false;
}

constexpr int16_t callee_device = -2;
constexpr int16_t subprogram_call_kind = 98;  // enter_called_program: M98, the caller's locals  // number_callee: the callee is a device file (its name in call_target)

// The callee of G65, the G-code macros and, in LATHE, M98: a program of the
// directory (314 when it is flagged damaged), one kept outside memory (the
// spare entry), a device file while the device runs programs (MILL: any
// device run; LATHE: the USB device of board type 4), else 314. Its directory
// index, callee_device, or -1 with pending_stop_code set.
int16_t number_callee(int32_t number) {
  const int16_t index = find_program(number);
  if (index >= 0) {
    if (program_flags[index] != program_damaged) return index;
    pending_stop_code = ALARM_SUBPROGRAM_NOT_IN_MEMORY;
    return -1;
  }
  if (enter_dynamic_program(number)) return dynamic_program_entry;
  if (is_mill ? fnc_active == 1 : usb_device_run()) return device_callee(number) ? callee_device : -1;
  pending_stop_code = ALARM_SUBPROGRAM_NOT_IN_MEMORY;
  return -1;
}

// The call of a program by number once its callee is known (index, or
// callee_device): the depth, the push, the marker 98 and the source flags.
// A subprogram (M98) shares its caller's locals; G65 and the G-code macros
// (kind -1) get a new level. 0 or the alarm number.
int16_t enter_called_program(int32_t number, int16_t index, int16_t kind) {
  const int16_t before = pending_stop_code;
  const bool device = index == callee_device;
  // Sound form: every callee is checked, not only one of the directory, so
  // that no call goes past the stack.
  if (depth_refused()) {
    if (index == dynamic_program_entry) dynamic_program_in_use = 0;
    return pending_stop_code;
  }
  if (device) call_target.kind = CALL_DEVICE;
  else set_call_target(CALL_MEMORY, index, nullptr);
  clear_write_slot();
  call_file_marker = call_level_file_marker;
  push_subprogram_return();
  if (pending_stop_code != before) return pending_stop_code;
  queue_subprogram_marker(MARKER_CALL);
  if (kind == -1) run_source_flags = int16_t(run_source_flags | source_gcode_macro);
  if (macro_number(number)) run_source_flags = int16_t(run_source_flags | source_9000_program);
  if (device) run_source_flags = int16_t((run_source_flags & ~source_from_device_mask) | source_from_device);
  else run_source_flags = int16_t(run_source_flags & ~source_from_device_mask);
  if (kind != subprogram_call_kind && macro_local_level < macro_local_levels - 1) ++macro_local_level;
  return 0;
}

}  // namespace

// --- queries ---

int16_t call_depth_limit() { return usb_device_run() ? max_device_call_depth : max_call_depth; }

int32_t find_sequence_from_start(int32_t label) {
  const int32_t start = program_start();
  if (start < 0) return -1;
  if (device_source()) return find_code_in_file('N', label, start, start);
  return find_block_target('N', label, start, start);
}

int16_t format_call_file_name(int32_t number, char* out, int16_t size) {
  // The bare name: the program file opens it in the folder of the file that calls it.
  if (format_file_code(number, out, size) <= 0) {
    out[0] = 0;
    return 0;
  }
  return int16_t(std::strlen(out));
}

int16_t prefix_call_file_name(const char* folder, const char* name, char* out, int16_t size) {
  out[0] = 0;
  if (folder == nullptr || file_board_version_major < folder_prefix_firmware) folder = "";
  // Sound form: a folder that names a parent or an absolute path gives no name.
  if (folder[0] == '/' || folder[0] == '\\' || std::strstr(folder, "..") != nullptr) return 0;
  const size_t length = std::strlen(folder);
  const bool separator = length > 0 && folder[length - 1] != '/' && folder[length - 1] != '\\';
  const int n = std::snprintf(out, size_t(size), "%s%s%s", folder, separator ? "/" : "", name);
  if (n < 0 || n >= size) {
    out[0] = 0;
    return 0;
  }
  return int16_t(n);
}

// --- the stack ---

void set_call_target(int16_t kind, int16_t index, const char* name) {
  call_target.kind = kind;
  call_target.index = index;
  std::snprintf(call_target.name, sizeof call_target.name, "%s", name != nullptr ? name : "");
}

void push_subprogram_return() {
  call_stack_rec& e = call_stack[call_stack_depth];
  e.return_position = read_position();
  e.program = device_source() ? current_file_program : current_program;
  e.local_level = uint8_t(macro_local_level);
  e.file_marker = call_file_marker;
  e.source_flags = run_source_flags;
  ++call_stack_depth;
  clear_loop_positions(call_stack_depth);
  repeat_counts[call_stack_depth] = 0;
  if constexpr (is_lathe) track_cutoff_subprogram(cutoff_subprogram_call);  // a G105 may have called it
  call_stack_rec* callee = call_stack_depth < max_call_depth ? &call_stack[call_stack_depth] : nullptr;
  if (callee != nullptr) callee->device_file = -1;
  switch (call_target.kind) {
    case CALL_DEVICE: {
      const int16_t r = open_file_program(call_target.name);
      if (r != 0) {
        --call_stack_depth;  // the call did not happen
        pending_stop_code = r;
        return;
      }
      if (callee != nullptr) callee->device_file = current_file_program;
      break;
    }
    case CALL_MEMORY:
      current_program = call_target.index;
      run_program_index = call_target.index;
      run_position = program_offsets[call_target.index];
      break;
    default: break;  // CALL_SAME: the caller sets the position
  }
}

void return_from_subprogram() {
  // 1. M99 in the main program starts it again.
  if (call_stack_depth == 0) {
    set_read_position(program_start());
    if (get_setting(SETTING_M99_BUMPS_M30_COUNTERS)) {
      ++m30_counter_1;
      ++m30_counter_2;
    }
    return;
  }
  // 2. Back to the caller.
  --call_stack_depth;
  const call_stack_rec& e = call_stack[call_stack_depth];
  run_source_flags = e.source_flags;
  call_file_marker = e.file_marker;
  if (device_source()) {
    select_file_program(int16_t(e.program));
    current_file_program = int16_t(e.program);
    seek_file_program(e.return_position);
    motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)].file_marker = e.file_marker;
    if (repeat_counts[call_stack_depth] > 0 && read_next_file_block() < 0) pending_stop_code = ALARM_UNKNOWN_CODE;
  } else {
    current_program = int16_t(e.program);
    run_program_index = int16_t(e.program);
    run_position = e.return_position;
  }
  if constexpr (is_lathe) track_cutoff_subprogram(cutoff_subprogram_return);  // a G105 goes on after its call
  if (e.local_level != macro_local_level && macro_local_level > 0) --macro_local_level;
  dynamic_program_in_use = 0;
}

// --- the calls ---

void call_subprogram_of_p() {
  if (block_word_counts[letter_slot('P')] <= 0) pending_stop_code = ALARM_NO_P_CODE;
  else if (p_word_decimal_flag != 0) pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
  else call_subprogram(block_word_values[letter_slot('P')]);
}

void call_subprogram(int32_t number) {
  // LATHE: M98 finds its callee as G65 does (memory first, a device file only
  // while the USB device runs programs).
  if constexpr (is_lathe) {
    const int16_t index = number_callee(number);
    if (index != -1) enter_called_program(number, index, subprogram_call_kind);
    return;
  }
  // 1. The callee.
  if (device_source()) {
    if (!device_callee(number)) return;
    call_target.kind = CALL_DEVICE;
  } else {
    const int16_t index = find_program_by_number(number, 1);
    if (index < 0 || program_flags[index] == program_damaged) {
      pending_stop_code = ALARM_SUBPROGRAM_NOT_IN_MEMORY;
      return;
    }
    set_call_target(CALL_MEMORY, index, nullptr);
  }
  // 2-3. The depth, the push and the marker; the callee shares the caller's locals.
  if (depth_refused()) return;
  clear_write_slot();
  call_file_marker = call_level_file_marker;
  push_subprogram_return();
  if (pending_stop_code != 0) return;
  queue_subprogram_marker(MARKER_CALL);
  if (macro_number(number)) run_source_flags = int16_t(run_source_flags | source_9000_program);
}

void call_local_subprogram(int32_t label) {
  const int32_t found = find_label_ahead(label);
  if (found < 0) {
    // LATHE: a search that fails with its own alarm number (negated) gives that alarm.
    pending_stop_code = is_lathe && found != -1 ? int16_t(-found) : ALARM_INVALID_P_CODE_IN_CALL;
    return;
  }
  if (depth_refused()) return;
  clear_write_slot();
  set_call_target(CALL_SAME, 0, nullptr);
  push_subprogram_return();
  set_read_position(found);
  queue_subprogram_marker(MARKER_LOCAL_CALL);
}

int16_t call_macro_program(int32_t number, int16_t kind) {
  // 1. The callee: in the directory, kept outside memory, or a device file.
  const int16_t index = number_callee(number);
  if (index == -1) return pending_stop_code;
  // 2-3. The depth, the push, the marker, the source flags and the new level of locals.
  return enter_called_program(number, index, kind);
}

void call_mcode_macro_program(int32_t number) {
  // LATHE: only a program of the directory (no program kept outside memory).
  const int16_t index = memory_callee(number, is_mill);
  if (index < 0) {
    if (pending_stop_code == 0) pending_stop_code = ALARM_SUBPROGRAM_NOT_IN_MEMORY;
    return;
  }
  if (depth_refused()) return;
  set_call_target(CALL_MEMORY, index, nullptr);
  clear_write_slot();
  call_file_marker = call_level_file_marker;
  push_subprogram_return();
  queue_subprogram_marker(MARKER_CALL);
  if (macro_number(number)) run_source_flags = int16_t(run_source_flags | source_9000_program);
  run_source_flags = int16_t((run_source_flags & ~source_from_device_mask) | source_mcode_macro);
}

int16_t call_gcode_macro(int16_t g) {
  for (int16_t i = 0; i < macro_code_count; ++i) {
    if (get_parameter_by_number(int16_t(first_macro_gcode_parameter + i)) != g) continue;
    const int16_t r = call_macro_program(9010 + i, -1);
    motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)].letter = 'M';
    return r;
  }
  pending_stop_code = ALARM_UNDEFINED_MACRO_CALL;
  return ALARM_UNDEFINED_MACRO_CALL;
}

int16_t call_mcode_macro(int16_t m) {
  if (current_display == DISPLAY_GRAPHICS && !(common_switch_4() & CS4_ALIAS_M_GRAPHICS)) return 0;
  for (int16_t i = 0; i < macro_code_count; ++i) {
    if (get_parameter_by_number(int16_t(first_macro_mcode_parameter + i)) != m) continue;
    if (restart_mode == -2 && !(common_switch_2() & CS2_ALIAS_M_PROGRAM_RESTART)) return 0;
    call_mcode_macro_program(9000 + i);
    return 0;
  }
  pending_stop_code = ALARM_UNDEFINED_MACRO_CALL;
  return ALARM_UNDEFINED_MACRO_CALL;
}

// --- returns and jumps ---

void m99_return_or_jump() {
  // 1. The main program of a DNC run cannot start again.
  if (dnc_mode() && call_stack_depth == 0) {
    queue_special_block(ALARM_INVALID_CODE_IN_DNC);
    pending_stop_code = ALARM_INVALID_CODE_IN_DNC;
    return;
  }
  // 2. M99 P jumps.
  if (block_word_counts[letter_slot('P')] > 0) {
    if (p_word_decimal_flag) pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
    else jump_to_sequence_number(block_word_values[letter_slot('P')]);
    return;
  }
  // 3. The return.
  clear_write_slot();
  return_from_subprogram();
  queue_subprogram_marker(MARKER_RETURN);
}

int16_t jump_to_sequence_number(int32_t label) {
  const int32_t found = find_label_ahead(label);
  if (found < 0) {
    pending_stop_code = ALARM_GOTO_LINE_NOT_FOUND;
    return -1;
  }
  clear_write_slot();
  set_read_position(found);
  queue_subprogram_marker(MARKER_RETURN);
  return -1;
}

// --- M97 ---

void queue_local_call() {
  // 1. No local calls in a DNC main program.
  if (dnc_mode() && call_stack_depth == 0) {
    pending_stop_code = ALARM_INVALID_CODE_IN_DNC;
    queue_special_block(ALARM_INVALID_CODE_IN_DNC);
    return;
  }
  // 2. An engraving steps through its text: each character's label in the engraving program.
  if (engrave_active) {
    // The language area's copy is read from program memory's free top; a
    // program memory grown into it stops the engraving instead of reading it.
    if (current_program == dynamic_program_entry &&
        !builtin_engraving_copy_intact(program_offsets[dynamic_program_entry])) {
      pending_stop_code = ALARM_SUBPROGRAM_NOT_IN_MEMORY;
      return;
    }
    const uint8_t c = engrave_text[engrave_index];
    if (c != 0) {
      ++engrave_index;
      call_local_subprogram(c);
      return;
    }
    engrave_active = 0;
    clear_write_slot();
    return_from_subprogram();
    save_scaling_rotation_modes(0);
    queue_subprogram_marker(MARKER_RETURN);
    return;
  }
  // 3. M97 P label.
  if (block_word_counts[letter_slot('P')] <= 0) pending_stop_code = ALARM_NO_P_CODE;
  else if (p_word_decimal_flag) pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
  else call_local_subprogram(block_word_values[letter_slot('P')]);
}

void drop_subprogram_calls() {
  // The calls were the read-ahead's, not the operator's selection: the
  // program at depth 0, when it lies in memory, is the current program again,
  // with the macro level and source it had before its first call.
  if (call_stack_depth > 0) {
    const call_stack_rec& main = call_stack[0];
    if ((main.source_flags & source_from_device_mask) != source_from_device && main.program >= 0 &&
        main.program < program_count)
      current_program = int16_t(main.program);
    macro_local_level = main.local_level;
    run_source_flags = main.source_flags;
    call_file_marker = main.file_marker;
    dynamic_program_in_use = 0;
  }
  call_stack_depth = 0;
}

void reset_subprogram_call_words() {
  call_stack_depth = 0;
  macro_local_level = 0;
  run_source_flags = 0;
  call_file_marker = 0;
  for (call_stack_rec& e : call_stack) e = call_stack_rec{0, 0, 0, 0, 0, -1};
  call_target = call_target_rec{};
  dynamic_program_in_use = 0;
}
