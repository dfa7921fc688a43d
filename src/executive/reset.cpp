// RESET's shared words (CNC thread): the jog states RESET and the start
// clear, the deferral flags and the tick of the last RESET, and the program
// pointer step both configurations take. Each
// configuration links its own reset_control (reset_mill.cpp,
// src/lathe/control/lathe_reset.cpp).
#include "executive/reset.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/jog_selection.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"
#include "lathe/devices/turret.h"  // TURRET_AXIS

int16_t device_sequence_flags;
int32_t last_reset_tick;
int16_t axis_jog_states[10];

int16_t clear_axis_jog_states() {
  if constexpr (is_lathe) {
    // LATHE: nothing while a device command runs; the turret axis keeps a
    // state of 14 (its station move) and the tenth word is not a jog axis.
    if (controller_device_command.load(std::memory_order_relaxed) != 0) return 0;
    sync_motion_board_hw();
    sync_second_motion_board_hw();
    for (int16_t axis = 0; axis < 9; ++axis)
      if (!(axis == TURRET_AXIS && axis_jog_states[axis] == 14)) axis_jog_states[axis] = 0;
    stop_manual_motion();
    return 0;
  }
  sync_motion_board_hw();
  sync_second_motion_board_hw();
  for (int16_t& state : axis_jog_states) state = 0;
  stop_manual_motion();
  return 0;
}

// RESET's program pointer step: back to the program's start (setting 31 or a
// device program), else a device file's view back to its end.
void reset_program_pointer() {
  bool pointer_reset = get_setting(SETTING_RESET_PROGRAM_POINTER) != 0 || get_file_program_count() > 0;
  if (pointer_reset) {
    int32_t start = program_offsets[tail_program];
    screen_line_offsets[0] = start;
    edit_position = start;
    if (fnc_active == 1) {
      int16_t view = current_file_view;
      seek_file_program(get_file_program_offset(current_file_program));
      if (get_setting(SETTING_RESET_PROGRAM_POINTER)) set_file_view_search(view, 0);
      set_file_view_line(view, get_file_program_offset(current_file_program));
    }
    clear_edit_cursor_words();
    if (operating_mode == MODE_MDI) clear_block_selection();
    screen_redraw_request = -1;
  } else if (fnc_active == 1) {
    int16_t view = current_file_view;
    int32_t end = get_file_view_top(view) >= 0 ? get_file_view_end(view) : get_file_read_line_end(view);
    file_view_read_end = end;
    seek_file_program(end);
    set_file_view_line(view, end);
  }
}

void reset_reset_words() {
  device_sequence_flags = 0;
  last_reset_tick = 0;
  for (auto& s : axis_jog_states) s = 0;
}
