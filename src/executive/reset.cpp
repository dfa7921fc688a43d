// RESET's shared words and steps (CNC thread): the jog states RESET and the
// start clear, the deferral flags and the tick of the last RESET, the program
// pointer step and the other steps both configurations take. Each
// configuration links its own reset_control (reset_mill.cpp,
// src/lathe/control/lathe_reset.cpp).
#include "executive/reset.h"

#include <cmath>

#include "config.h"
#include "emulator/file_server.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/devices/beacon.h"
#include "executive/devices/keypad_link.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/language_boot.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/rs232.h"
#include "transfer/serial_transfer.h"
#include "transfer/software_update.h"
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

// On the lathe a running device command makes this return before any state is touched, so a caller
// cannot take the 0 it returns as proof that the states were cleared. Otherwise both boards are
// synchronized first, and manual motion is stopped only after the states are zero.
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
  // Either condition alone is enough. With neither, a device file's view goes to its end, and when
  // fnc_active is not 1 either, nothing moves.
  bool pointer_reset = get_setting(SETTING_RESET_PROGRAM_POINTER) != 0 || get_file_program_count() > 0;
  if (pointer_reset) {
    int32_t start = program_offsets[tail_program];
    // The screen's first line and the edit position take the same offset, so the view and the
    // cursor start together.
    screen_line_offsets[0] = start;
    edit_position = start;
    if (fnc_active == 1) {
      int16_t view = current_file_view;
      seek_file_program(get_file_program_offset(current_file_program));
      // A reset taken only because file programs are listed leaves the view's search as it was.
      if (get_setting(SETTING_RESET_PROGRAM_POINTER)) set_file_view_search(view, 0);
      set_file_view_line(view, get_file_program_offset(current_file_program));
    }
    clear_edit_cursor_words();
    if (operating_mode == MODE_MDI) clear_block_selection();
    screen_redraw_request = -1;
  } else if (fnc_active == 1) {
    int16_t view = current_file_view;
    // A negative view top selects the end of the read line instead; the one result then feeds the
    // read end, the seek and the view line, so the three agree.
    int32_t end = get_file_view_top(view) >= 0 ? get_file_view_end(view) : get_file_read_line_end(view);
    file_view_read_end = end;
    seek_file_program(end);
    set_file_view_line(view, end);
  }
}

// --- steps both configurations' reset_control take ---

int16_t defer_reset() {
  show_message(get_message_text(MESSAGE_PLEASE_WAIT), 0);
  // The OR keeps the bits of the running sequence: 4 becomes 5, which still defers the mill's
  // RESET if it is tried again. Once those bits are gone the remaining 1 blocks nothing, and the
  // mill's reset_control zeroes the word.
  device_sequence_flags = int16_t(device_sequence_flags | 1);
  return 0;
}

// Time already spent since t0 counts: with t0 at 1000 and 15 ticks, a call at 1010 waits 5 more
// and one at 1020 returns at once.
void wait_ticks_from(int32_t t0, int32_t ticks) {
  while (tick_count.load(std::memory_order_relaxed) - t0 < ticks) wait_pause_hw();
}

bool stop_file_and_updater_work() {
  close_all_file_slots();
  if (file_server_ready) clear_file_transfer_word();
  if (get_loader_screen_state()) {
    clear_text_viewport();
    clear_viewport();
    set_loader_screen_state(0);
    screen_redraw_request = -1;
  }
  // False speaks only of the updater; file slots and the loader screen may still have been closed
  // above.
  if (updater_state == updater_idle) return false;
  updater_state = updater_idle;
  end_updater_mode();
  reset_updater_state();
  return true;
}

void restore_load_limited_feed() {
  if (!load_limit_active) return;
  // Clearing the flag makes the restore happen once, so a second RESET cannot overwrite a newer
  // override with the saved one.
  load_limit_active = 0;
  feed_override = saved_feed_override;
  applied_feed_override = feed_override;
  // An override of 100 gives 65536 and 50 gives 32768; rounding avoids losing a count to a product
  // just below a whole number.
  controller_feed_override_word = int32_t(std::lround(feed_override * 655.36));
}

int16_t take_back_newest_alarm() {
  int16_t wait = 0;
  // With an empty list the index below would be -1.
  if (alarm_count <= 0) return wait;
  int32_t newest = alarm_list[alarm_count - 1];
  if (newest == ALARM_SPINDLE_DRIVE_FAULT) {
    if (!digital_spindle_drive()) write_output_relay_hw(OUTPUT_DRIVE_RESET_SPINDLE, 1);
    // The wait is only reported here, and also for a digital drive, which gets no relay pulse.
    // end_reset_wait spends it and switches the relay off.
    wait = 15;
  }
  if (!(newest == ALARM_EMERGENCY_OFF && read_input(INPUT_EMERGENCY_STOP))) {
    alarm_list[alarm_count - 1] = 0;
    --alarm_count;
    update_alarm_history_view();
  }
  return wait;
}

bool ask_for_estop_cycle() {
  // Once the alarm is posted, this returns false and RESET can go on to the servos.
  if (!(common_switch_1() & CS1_SAFETY_CIRCUIT) || estop_alarm_posted) return false;
  show_message(get_message_text(MESSAGE_PRESS_EMG_STOP), 0);
  set_keypad_signal(15);
  return true;
}

void end_reset_wait(int32_t t0, int32_t wait) {
  if (fnc_active != 1) {
    configure_serial_ports();
    flush_serial_input();
  }
  aux_axis_command_word = 0;
  // The relay must stay on until the wait has run out, so switching it off comes last; a wait of 0
  // normally passes straight through.
  wait_ticks_from(t0, wait);
  if (!digital_spindle_drive()) write_output_relay_hw(OUTPUT_RESET_SPINDLE_DRIVE, 0);
}

void mark_reset_done() {
  set_beacon_state(0);
  last_reset_tick = tick_count.load(std::memory_order_relaxed);
  if (aux_link_flag && !read_input(INPUT_EMERGENCY_STOP)) aux_link_flag = 0;
}

void redraw_after_reset() {
  if (file_server_ready) clear_file_transfer_word();
  if (fnc_active == 1) {
    mark_file_view_changed(current_file_view);
    invalidate_file_view(current_file_view);
  }
  set_display_update_bit(1);
}

void clear_reset_run_words() {
  feed_by_handle = 0;
  spindle_by_handle = 0;
  spindle_overheat_time = 0;
  spindle_overheat_last_tick = 0;
  // Zero stays zero; any other value, such as 300, becomes -1.
  if (sleep_time_left != 0) sleep_time_left = -1;
  sleep_wake_countdown = 0;
}

void reset_reset_words() {
  device_sequence_flags = 0;
  last_reset_tick = 0;
  // All ten words are cleared here, including a turret state of 14 that the lathe's
  // clear_axis_jog_states would keep.
  for (auto& s : axis_jog_states) s = 0;
}
