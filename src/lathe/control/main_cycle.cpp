// The LATHE control main loop (CNC thread). Each pass takes at most one key,
// lets the input line and the lathe's global keys act on it, starts a block
// that waits, draws the screen, runs the machine-function keys, one read-ahead
// step while the machine is ready and nothing holds execution, the periodic
// service and the file-board service. The pass has no timer of its own: the
// periodic service paces it (throttle_cnc_loop through the controller-alarm
// step). Unlike the MILL there is no key substitution of the machine-function
// mode and no second remote handle.
#include "config.h"

#include "diagnostics/online_monitor.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/keypad_link.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/executive_services.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/parameters.h"
#include "executive/periodic_service.h"
#include "executive/remote_jog.h"
#include "executive/startup.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/main_cycle.h"
#include "lathe/pages/wear_pane.h"
#include "offsets/tool_management.h"
#include "pages/position_overlay.h"
#include "screen/display_task.h"
#include "screen/graphics_driver.h"
#include "transfer/dnc.h"
#include "transfer/transfer_ops.h"

int16_t execution_hold;
int32_t aux_handle_count_seen;

// Key sources in priority: in DNC mode on a ready machine only the DNC input
// is polled; else the pendant ring, then the on-line monitor. Then the key
// queue (only its keys end the operator alert and restart the conveyor
// timer), then the two setting-driven sources.
static int16_t take_lathe_pass_key() {
  bool from_queue = false;
  const int16_t key = take_pass_key(operating_mode == MODE_DNC && machine_ready.load() != 0, &from_queue);
  if (from_queue) beep_request = 0;
  return key;
}

void run_main_loop_pass() {
  // 1. the transfer chosen on the last pass; fresh key; door-interlock permission of the program cycle
  begin_main_loop_pass();

  // 2-3. key sources
  current_key = take_lathe_pass_key();

  // 4-5. the key's low byte; a non-character key ends the typed entry
  if (current_key) last_key_byte = uint8_t(current_key);
  if (offset_confirm_answer && current_key && (current_key < 32 || current_key > 127)) offset_confirm_answer = 0;

  // 6. automatic power-off countdown
  run_power_down_countdown();

  // 7. the input line, then the lathe's global keys
  const int16_t pass_key = current_key;
  current_key = filter_key_through_input_line(current_key);
  run_offset_display();  // the OFFSET display's tool wear pane takes its keys here
  current_key = dispatch_lathe_global_keys(current_key);

  // 8-10. block start unless execution is held; run position; a full-screen page keeps the screen
  const int16_t saved_restart = screen_redraw_request;
  if (word_block_pending.load(std::memory_order_acquire) == 1 && execution_hold == 0) start_block_execution();
  if ((motion_queue_sent_count || execution_state || cycle_running || program_end_pending) &&
      current_display != DISPLAY_REMOTE_PROGRAM)
    track_run_position(0);
  if (saved_restart == -2 && screen_redraw_request != 0) screen_redraw_request = -2;

  // 11. display or sleep screen; with the screen saver and no sleep nothing is drawn
  draw_display_or_sleep_screen(pass_key);

  // 12. keypad link lamps and the remote jog handle
  update_keypad_lamps();
  service_remote_jog_handle();

  // 13-14. machine-function keys; a pass with a key restarts the screen-saver delay
  if (current_key) handle_lathe_machine_keys();
  current_key = 0;
  restart_screen_saver_timer(pass_key);

  // 15-17. read-ahead while ready and not held; graphics feed
  main_loop_read_index = motion_queue_read_index.load(std::memory_order_acquire);
  if (machine_ready.load() == 1) {
    if (execution_hold == 0) {
      run_lathe_read_ahead();
      service_block_interpreter();
    } else {
      publish_executor_inputs();
    }
  } else {
    executing_block_flags.store(0);
    publish_executor_inputs();
  }
  if (current_display == DISPLAY_GRAPHICS) feed_motion_controller();

  // 18-19. periodic service and position overlay
  run_periodic_service();
  apply_pending_tool_holes();  // holes the block executor recorded since the last pass
  update_position_overlay(0);

  // 20-21. file server; the mode and key the next pass compares with
  finish_main_loop_pass(pass_key);
}

void reset_main_cycle_words() {
  execution_hold = 0;
  aux_handle_count_seen = 0;
}
