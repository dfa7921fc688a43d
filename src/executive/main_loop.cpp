// The control main loop's words and the steps both configurations share
// (CNC thread). Each configuration links its own pass: main_loop_mill.cpp in
// MILL, src/lathe/control/main_cycle.cpp in LATHE.
#include "config.h"
#include "executive/devices/door_interlock.h"
#include "executive/main_loop.h"

#include "diagnostics/online_monitor.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/devices/coolant.h"
#include "executive/devices/keypad_link.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/executive_services.h"
#include "executive/machine_keys.h"
#include "executive/global_keys.h"
#include "executive/jog_away.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/parameters.h"
#include "executive/periodic_service.h"
#include "executive/remote_jog.h"
#include "executive/startup.h"
#include "interpreter/execution.h"
#include "interpreter/read_ahead.h"
#include "offsets/tool_management.h"
#include "toolchanger/tool_changer.h"
#include "pages/position_overlay.h"
#include "screen/display_task.h"
#include "screen/graphics_driver.h"
#include "transfer/dnc.h"
#include "transfer/file_requests.h"
#include "transfer/transfer_ops.h"
#include "transfer/file_board.h"
#include "transfer/network_settings.h"

int16_t last_key;
int16_t previous_operating_mode;
int16_t main_loop_read_index;
int16_t screen_redraw_request;
uint8_t offset_confirm_answer;
int16_t program_end_pending;
int16_t busy_lamp_state;
int32_t main_loop_pass_count;
int16_t main_loop_key_marker;
uint8_t last_key_byte;

void begin_main_loop_pass() {
  cnc_main_loop_boundary();
  ++main_loop_pass_count;
  run_pending_transfer();  // the send or receive that SEND or RECV chose on the last pass
  current_key = 0;
  update_interlock_permission(INTERLOCK_CYCLE);
}

int16_t take_pass_key(bool dnc_only, bool* from_queue) {
  *from_queue = false;
  if (dnc_only) {
    poll_dnc_input();
  } else {
    int16_t key = pop_pendant_key();
    if (!key) key = poll_online_monitor();
    if (key) return key;
  }
  return take_queue_or_run_key(from_queue);
}

// The key queue's next key when the pass may take one (it restarts the
// conveyor timer; *from_queue says so), else the key of the setting-driven
// run sources: CYCLE START as FEED HOLD, then the jog handle in single block.
int16_t take_queue_or_run_key(bool* from_queue) {
  *from_queue = false;
  if (key_waiting() && can_main_loop_take_key()) {
    *from_queue = true;
    const int16_t key = wait_key();
    restart_conveyor_timer();
    return key;
  }
  if (get_setting(SETTING_CYC_START_FH_SAME)) return poll_hold_to_run_key(0);
  if (get_setting(SETTING_JOG_HANDLE_SNGL_BLK)) return poll_handle_run_keys();
  return 0;
}

// The display task when something is to be drawn (GRAPHICS always), else the
// sleep screen while the M95 sleep runs; with the screen saver on and no
// sleep nothing is drawn.
void draw_display_or_sleep_screen(int16_t pass_key) {
  if ((display_update_mask || current_display == DISPLAY_GRAPHICS) && sleep_time_left == 0 &&
      !is_screen_saver_active()) {
    run_display_task();
  } else if (sleep_time_left) {
    run_sleep_screen(pass_key);
  }
}

// The file-server service at the end of the pass.
void service_file_server() {
  if (!network_ready && file_server_ready && file_board_type != 4) read_network_settings_reply();
  if (file_server_ready) {
    if (fnc_active == 1 && cycle_running && file_board_type == 4) check_file_requests();
    step_file_requests();
    if (network_ready && board_version_refresh) {
      format_board_version(file_server_id_text);
      board_version_refresh = 0;
      configure_serial_ports();
      flush_serial_input();
    }
  } else if (board_version_refresh) {
    format_board_version(file_server_id_text);
    board_version_refresh = 0;
  }
}

void finish_main_loop_pass(int16_t pass_key) {
  service_file_server();
  previous_operating_mode = int16_t(operating_mode);
  if (pass_key) last_key = pass_key;
}

void run_control_main_loop() {
  main_loop_pass_count = 0;
  run_startup();
  for (;;) run_main_loop_pass();
}

void reset_main_loop_words() {
  main_loop_key_marker = 0;
  last_key_byte = 0;
  last_key = 0;
  previous_operating_mode = 0;
  main_loop_read_index = 0;
  screen_redraw_request = 0;
  offset_confirm_answer = 0;
  program_end_pending = 0;
  busy_lamp_state = 0;
  main_loop_pass_count = 0;
}
