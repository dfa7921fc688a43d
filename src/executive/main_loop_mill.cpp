// The MILL control main loop (CNC thread). The pass has no timer and no sleep of
// its own; the periodic service paces it. Steps owned by other areas are
// called in their fixed order.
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

// Key sources in priority: pendant ring, on-line monitor (in DNC mode without
// alarms the DNC poll replaces both), the key queue, then the two
// setting-driven sources.
static int16_t take_mill_pass_key() {
  bool from_queue = false;
  const int16_t key = take_pass_key(operating_mode == MODE_DNC && alarm_count == 0, &from_queue);
  if (from_queue) busy_lamp_state = 0;
  return key;
}

// While the machine-function mode runs and its through-spindle coolant
// sequence switches on (1) or off (2), every pass's key is the TSC key, so
// the machine keys step that sequence on every pass; a real key of such a
// pass is lost.
static int16_t substitute_coolant_key(int16_t key) {
  if (manual_tsc_state == 1 || manual_tsc_state == 2) return KCLNTAU;
  return key;
}

void run_main_loop_pass() {
  // 0-1. the transfer chosen on the last pass; fresh key; door-interlock permission of class 6
  begin_main_loop_pass();

  // 2-3. key sources
  current_key = take_mill_pass_key();

  // 4. a non-character key drops a pending yes/no question
  if (current_key && offset_confirm_answer && (current_key < 32 || current_key > 127)) offset_confirm_answer = 0;

  // 5. key substitution while the machine-function mode runs
  if (jog_away_state) current_key = substitute_coolant_key(current_key);

  // 6. automatic power-down countdown
  run_power_down_countdown();

  // 7-9. the key steps
  const int16_t pass_key = current_key;
  const int16_t redraw_before = screen_redraw_request;
  current_key = filter_key_through_input_line(current_key);
  current_key = handle_global_keys(current_key);

  // 10-11. block start and run position
  if (word_block_pending.load(std::memory_order_acquire) == 1) start_block_execution();
  if ((motion_queue_sent_count || execution_state || cycle_running || program_end_pending) &&
      current_display != DISPLAY_REMOTE_PROGRAM)
    track_run_position(0);

  // 12. a full-screen page keeps the screen
  if (redraw_before == -2 && screen_redraw_request != 0) screen_redraw_request = -2;

  // 13. display or sleep screen; with the screen saver and no sleep nothing is drawn
  if constexpr (is_mill) manual_tool_change_prompt(3);  // the manual change's blinking prompt
  draw_display_or_sleep_screen(pass_key);

  // 14. keypad link lamps and the two remote jog handles
  update_keypad_lamps();
  service_remote_jog_handle();
  service_second_remote_jog_handle();

  // 15. machine keys
  if (current_key) handle_machine_keys();
  current_key = 0;

  // 16. a pass with a key restarts the screen-saver delay
  restart_screen_saver_timer(pass_key);

  // 17-19. read-ahead and graphics feed
  main_loop_read_index = motion_queue_read_index.load(std::memory_order_acquire);
  if (machine_ready.load() == 1) {
    run_read_ahead();
    service_block_interpreter();
  } else {
    publish_executor_inputs();
  }
  if (current_display == DISPLAY_GRAPHICS) feed_motion_controller();

  // 20. periodic service and position overlay
  run_periodic_service();
  apply_pending_tool_holes();  // holes the block executor recorded since the last pass
  update_position_overlay(0);

  // 21. a key in the hidden debug display mode shortens a running sleep
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON && pass_key) wake_sleep_screen();

  // 22-23. file server; the mode and key the next pass compares with
  finish_main_loop_pass(pass_key);
}

