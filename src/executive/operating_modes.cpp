// Operating mode and current display (CNC thread): the mode change by
// reason, the display change with what leaving and entering a display
// clears, the return from a device-file program, and the mode window.
#include "executive/operating_modes.h"

#include "conversational/conversational.h"
#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/main_loop.h"
#include "executive/operator_actions.h"
#include "executive/parameters.h"
#include "executive/reset.h"
#include "interpreter/graphics_view.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "program/block_store.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "program/second_edit.h"
#include "screen/display_task.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/serial_transfer.h"
#include "interpreter/machine_queries.h"
#include "interpreter/read_ahead.h"
#ifndef ZELK_MILL
#include "lathe/control/modes.h"
#include "lathe/devices/device_ticks.h"
#endif

int32_t operating_mode;
int16_t current_display = -1;
int16_t current_sub_display;
int16_t remote_program_parked;
int16_t program_view_kind;
int16_t shown_program_view_kind;
int32_t mode_window_mode;
int32_t mode_window_drawn_mode = -1;
int16_t mode_window_debug_line;

namespace {

constexpr int16_t LABEL_MODE_FIRST = is_mill ? 129 : 123;  // "OPERATION: MEM" .. "EDIT: KWZ JOG"
constexpr int16_t PROGRAM_SOURCE_DEVICE = 0x40;           // program-source bits of a device-file program
constexpr int16_t PROGRAM_SOURCE_DEVICE_VIEW = 0x80;
constexpr int16_t EXECUTOR_WAITS_FOR_START = 131;

// Empties the queue counters that a mode change leaves behind.
void clear_queue_counters() {
  if (execution_state == 1) {
    prepared_move_count = 0;
    rdyq = 0;
  }
}

void clear_program_source_device_bits() {
  program_source_word = int16_t(program_source_word & ~(PROGRAM_SOURCE_DEVICE | PROGRAM_SOURCE_DEVICE_VIEW));
  program_source_mirrors[0] = program_source_word;
  program_source_mirrors[1] = program_source_word;
}

// MDI sets a running device-file program aside; the next MEM brings it back.
void park_remote_program() {
  if (fnc_active != 1) return;
  remote_program_parked = 1;
  fnc_active = 0;
  clear_program_source_device_bits();
  close_file_view(0);
}

void set_mode_mem(int16_t reason) {
  operating_mode = MODE_MEM;
  if (remote_program_parked) {
    remote_program_parked = 0;
    fnc_active = 1;
    program_source_word = int16_t(program_source_word | PROGRAM_SOURCE_DEVICE);
  }
  if (reason == MODE_REASON_KEY) {
    if (fnc_active == 1) invalidate_file_view(current_file_view);
    show_main_display();
    if (shown_display == DISPLAY_EDIT ||
        (previous_operating_mode != MODE_MEM && previous_operating_mode != MODE_EDIT && previous_operating_mode != MODE_JOG))
      recompute_program_pointers();
    program_view_kind = 1;
    clear_queue_counters();
    if (!(sync_marker_wait == EXECUTOR_WAITS_FOR_START && previous_operating_mode != MODE_MDI)) reset_program_execution();
  } else if (reason == MODE_REASON_POWER_UP) {
    recompute_program_pointers();
    program_view_kind = 1;
  }
}

void set_mode_mdi(int16_t reason) {
  operating_mode = MODE_MDI;
  park_remote_program();
  switch (reason) {
    case MODE_REASON_KEY:
      show_main_display();
      // Already in MDI the MDI program is normally in place; when another
      // program was put last meanwhile, it is moved back before any write.
      if (previous_operating_mode != MODE_MDI || tail_program != 0) recompute_program_pointers();
      clear_queue_counters();
      program_view_kind = 2;
      reset_program_execution();
      break;
    case MODE_REASON_MDI_CLEARED:
      if (previous_operating_mode != MODE_MDI) recompute_program_pointers();
      clear_mdi_program();
      rebuild_program_display();
      program_view_kind = 2;
      reset_program_execution();
      break;
    case MODE_REASON_MDI_FRESH: {
      // A fresh, empty MDI block at the start of MDI memory.
      recompute_program_pointers();
      memory_used_end = program_offsets[0];
      static constexpr uint8_t empty_block[6] = {64, 4, 59, 4, 0, 0};
      for (uint8_t b : empty_block) program_memory[memory_used_end++] = b;
      clear_block_selection();
      recompute_program_pointers();
      rebuild_program_display();
      program_view_kind = 2;
      reset_program_execution();
      break;
    }
    default:
      break;
  }
}

void set_mode_dnc(int16_t reason) {
  operating_mode = MODE_DNC;
  if (reason != MODE_REASON_KEY) return;
  show_main_display();
  clear_queue_counters();
  reset_program_execution();
  if (input_line_length > 0) {
    start_disk_dnc();
    clear_input_line();
  } else {
    disk_dnc_active = 0;
    if (get_setting(SETTING_SYNCHRONIZATION) == 2) send_char_rs232(17);  // XON
  }
}

void set_mode_jog(int16_t mode, int16_t reason) {
  if (reason == MODE_REASON_INTERNAL || reason == MODE_REASON_FORCED) {
    operating_mode = mode == MODE_CONV_JOG ? MODE_CONV_JOG : MODE_JOG;
    return;
  }
  if (reason != MODE_REASON_KEY) return;
  clear_queue_counters();
  // A device waiting in state 3 with JOG AXIS SELECT above 1 keeps its
  // execution state; the jog-axis selection then sets the mode (forced).
  if (!(par<647>() > 1 && device_state_word == 3)) reset_program_execution();
#ifndef ZELK_MILL
  enter_lathe_jog_mode(mode);  // the handle jog on the remote handle's axis, Z when none was selected
#else
  select_jog_axis(last_jog_letter, mode, 0);
  feed_by_handle = 0;
  spindle_by_handle = 0;
#endif
}

// A door or presetter-arm motion of the lathe also refuses a mode change.
bool device_motion_refuses_mode() {
#ifndef ZELK_MILL
  return door_or_arm_motion_running() != 0;
#else
  return false;
#endif
}

}  // namespace

int32_t get_operating_mode() { return operating_mode; }
int16_t is_mode_mem() { return operating_mode == MODE_MEM ? -1 : 0; }
int16_t is_mode_mdi() { return operating_mode == MODE_MDI ? -1 : 0; }
int16_t is_mode_jog() { return operating_mode == MODE_JOG ? -1 : 0; }
int16_t is_mode_zero_ret() { return operating_mode == MODE_ZERO_RET ? -1 : 0; }
int16_t is_mode_edit() { return operating_mode == MODE_EDIT ? -1 : 0; }
int16_t is_mode_list_prog() { return operating_mode == MODE_LIST_PROG ? -1 : 0; }
int16_t is_mode_dnc() { return operating_mode == MODE_DNC ? -1 : 0; }
int16_t is_mode_conv_jog() { return operating_mode == MODE_CONV_JOG ? -1 : 0; }

void set_operating_mode(int16_t mode, int16_t reason) {
  if ((is_machine_in_motion() || dnc_state == 1 || device_motion_refuses_mode()) && reason != MODE_REASON_FORCED) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), -1);
    return;
  }
  // The conversational jog's handle axis stays with that mode: carried into a
  // run mode, it made the next CYCLE START only release it (PROG, PROG, a
  // block, WRITE: the first start did nothing).
  if (operating_mode == MODE_CONV_JOG && (mode == MODE_MEM || mode == MODE_MDI || mode == MODE_DNC)) {
    for (int16_t& state : axis_jog_states) state = 0;
    vector_jog_active = 0;
  }
  switch (mode) {
    case MODE_MEM: set_mode_mem(reason); break;
    case MODE_MDI: set_mode_mdi(reason); break;
    case MODE_DNC: set_mode_dnc(reason); break;
    case MODE_JOG:
    case MODE_CONV_JOG: set_mode_jog(mode, reason); break;
    case MODE_ZERO_RET:
      operating_mode = MODE_ZERO_RET;
      if (reason == MODE_REASON_KEY) {
        change_display(DISPLAY_POSITION);
        clear_queue_counters();
        reset_program_execution();
      }
      break;
    case MODE_EDIT:
      operating_mode = MODE_EDIT;
      if (reason == MODE_REASON_KEY) {
        if (current_display == DISPLAY_EDIT || (previous_operating_mode != MODE_MEM && previous_operating_mode != MODE_EDIT))
          recompute_program_pointers();
        program_view_kind = 0;
        clear_queue_counters();
        reset_program_execution();
        change_display(DISPLAY_EDIT);
      }
      break;
    case MODE_LIST_PROG:
      operating_mode = MODE_LIST_PROG;
      if (reason == MODE_REASON_KEY) {
        show_main_display();
        clear_queue_counters();
        reset_program_execution();
        handle_scroll_reference = jog_handle_count.load();
      }
      break;
    default:
      break;  // a mode above 7 changes nothing
  }
}

int16_t change_display(int16_t n) {
  if (current_display == DISPLAY_GRAPHICS && n != DISPLAY_GRAPHICS) {
    reset_motion_queue();
    disk_dnc_active = 0;
    restore_machine_words_after_graphics();
    // The simulation's M30 or M02 is not the machine's: once the page is left
    // no program end of the machine (its spindle stop, its door) follows it.
    const int16_t state = execution_state.load();
    if (state == EXEC_PROGRAM_END_M30 || state == EXEC_PROGRAM_END_M02) execution_state = EXEC_JOG_HALT;
    if (n != DISPLAY_EDIT) get_edit_simulation_flag(1);
  } else if (n == DISPLAY_GRAPHICS && current_display != DISPLAY_GRAPHICS) {
    keep_machine_words_for_graphics();
  } else if (n == DISPLAY_LIST && current_display != DISPLAY_LIST) {
    close_all_file_slots();
  }
  if (current_display == DISPLAY_EDIT && n != DISPLAY_EDIT) {
    mark_edit_page_entered();
    settle_edit_context_on_tail();
  }
  if (current_display != n) close_all_popups(0);
  if (!cycle_running && n != DISPLAY_BGEDITOR && second_edit_flag) {
    commit_second_edit_copies();
    invalidate_program_view();
  }
  if (help_topic == 6)
    redraw_view_at_current_block();
  else
    remove_edit_cursor();
  current_display = n;
  return 0;
}

int16_t set_current_sub_display(int16_t n) {
  current_sub_display = n;
  return 0;
}

void return_to_memory_program() {
  leave_device_program();
  set_file_program_path("");
  set_file_view_path(0, "");
  reset_file_programs();

  remote_program_parked = 1;
  fnc_active = 0;
  clear_program_source_device_bits();
  close_file_view(0);

  // The edit position goes to the memory program only when the editor holds
  // it (in MDI it holds the MDI program); else the editor is put back on the
  // program its mode edits.
  if (current_program != tail_program) recompute_program_pointers();
  int32_t start = program_offsets[current_program];
  if (current_program == tail_program) {
    screen_line_offsets[0] = start;
    edit_position = start;
  }
  set_run_position(-1, start);
  mark_page_for_redraw(PAGE_PROGRAM);
}

// --- the mode window ---

namespace {

// The tool changer's command and status; tool changers exist only on the mill.
int16_t tc_command_code_for_debug() {
  if constexpr (is_mill) return get_tc_command_code();
  return 0;
}
int16_t tc_status_word_for_debug() {
  if constexpr (is_mill) return get_tc_status_word();
  return 0;
}

// The debug status line: axis motion states, device command and queue count,
// and the tool changer's command and status while it executes a device step.
[[maybe_unused]] void draw_debug_status_line(window_rec* w) {
  auto state_char = [](int16_t s) -> char { return s >= 0 && s < 20 ? axis_state_chars[s] : '?'; };
  char c[10];
  for (int16_t a = 0; a < 10; ++a) c[a] = state_char(axis_jog_states[a]);
  const bool ten = second_board_present != 0;
  const int16_t device_command = controller_device_command.load();
  const bool tool_step = device_command == 180;
  char line[96];
  if (ten && tool_step)
    format_string(line, "%c%c%c%c%c%c%c%c%c%c %3d %3d %5d %5d ", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8],
                  c[9], device_command, rdyq.load(), tc_command_code_for_debug(), tc_status_word_for_debug());
  else if (tool_step)
    format_string(line, "%c%c%c%c%c %3d %3d %5d %5d ", c[0], c[1], c[2], c[3], c[4], device_command, rdyq.load(),
                  tc_command_code_for_debug(), tc_status_word_for_debug());
  else if (ten)
    format_string(line, "%c%c%c%c%c%c%c%c%c%c %3d %3d ", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9],
                  device_command, rdyq.load());
  else
    format_string(line, "%c%c%c%c%c %3d %3d ", c[0], c[1], c[2], c[3], c[4], device_command, rdyq.load());
  int16_t colour = w->colour;
  set_window_colour(w, 23);
  draw_window_text(w, 8, 3, line, 96);
  set_window_colour(w, colour);
}

}  // namespace

void draw_mode_window(screen_window_rec* rec) {
  window_rec* w = &rec->window;
  // Sound form: a full redraw frames the title bar again, as the status bar
  // frames itself, so a cleared screen (the sleep screen's wake after an
  // E-STOP, a loader screen) does not leave it without its frame.
  if (rec->redraw && w->created) {
    set_window_highlight(w, page_frame_colour(), page_background(rec->page_id));
    draw_window(w, -1);
  }
  set_window_opaque_text(w, 1);
  mode_window_mode = operating_mode;
  char text[32];
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    format_string(text, "%2d %2d %2d", operating_mode, current_display, current_sub_display);
    draw_window_text(w, 280, 3, text, 32);
    for (int16_t i = 0; i < 13; ++i) {
      format_string(text, "%3d", last_drawn_page_ids[i]);
      draw_window_text(w, int16_t(520 + 35 * i), 3, text, 8);
    }
#ifndef ZELK_MILL
    draw_lathe_mode_debug_line(w);
#else
    draw_debug_status_line(w);
#endif
    mode_window_debug_line = 1;
  } else if (mode_window_debug_line == 1) {
    clear_window_cells(w, 8, 3, 40);
    clear_window_cells(w, 520, 3, 60);
    mode_window_debug_line = 0;
  }
  if (rec->redraw || mode_window_mode != mode_window_drawn_mode) {
    int16_t colour = w->colour;
    set_window_colour(w, 1);
    int32_t mode = mode_window_mode >= 0 && mode_window_mode <= 7 ? mode_window_mode : 0;
    draw_window_field_text(w, 400, 3, get_label_text(int16_t(LABEL_MODE_FIRST + mode)), 14 * 8, 0);
    set_window_colour(w, colour);
    mode_window_drawn_mode = mode_window_mode;
  }
}

void reset_operating_mode_words() {
  operating_mode = 0;
  current_display = -1;
  current_sub_display = 0;
  remote_program_parked = 0;
  program_view_kind = 0;
  shown_program_view_kind = 0;
  mode_window_mode = 0;
  mode_window_drawn_mode = -1;
  mode_window_debug_line = 0;
}
