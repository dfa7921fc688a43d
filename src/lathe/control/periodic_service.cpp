// The LATHE periodic service (CNC thread), run at the end of every main-loop
// pass and from every wait loop, so the lathe stays supervised while the main
// loop is held. It measures the ticks since its last run, watches the line
// power, runs the lathe supervision tick and monitors, writes the status
// outputs every 50 ticks, posts the pending alarms, serves the operator alert,
// the chip conveyor and the auxiliary axis, advances the battery-backed time
// counters and stops the spindles when the door opens on an idle machine. A
// pass in which no tick passed counts no time; more than 3000 of them in a
// row raise 112.
#include "config.h"

#include "diagnostics/data_collection.h"
#include "diagnostics/online_monitor.h"
#include "emulator/board_devices.h"
#include "emulator/clock_chip.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/home_actions.h"
#include "executive/jog_away.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/parameters.h"
#include "executive/periodic_service.h"
#include "executive/remote_jog_pages.h"
#include "executive/reset.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_state.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/main_cycle.h"

#include "lathe/devices/turret.h"
#include "lathe/execution/machine_state_functions.h"
#include "screen/display_task.h"
#include "screen/status_bar.h"
#include "transfer/aux_channel.h"
#include "transfer/serial_transfer.h"

// Step 16: the auxiliary axis, its handle moves and the watch of its link.
static void service_lathe_aux_axis(int16_t elapsed, int32_t now) {
  if (get_setting(SETTING_AUX_AXIS_NUMBER) <= 0) {
    serial_receive_queue(0);
    return;
  }
  service_aux_axis_link(elapsed);
  const int16_t status_mode = now - aux_command_tick < 16 ? 2 : 1;
  poll_serial_status_line(status_mode, status_mode);
  const int32_t handle = jog_handle_count.load(std::memory_order_relaxed);
  if ((operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) && handle != aux_handle_count_seen &&
      jog_axis >= 6 && aux_busy_slot == 0)
    send_aux_handle_move(0);
  aux_handle_count_seen = handle;

  watch_aux_axis_link(now);
}

// Steps 17-18: the time counters, the idle power-off and the no-tick count.
static void count_lathe_ticks(int16_t elapsed) {
  if (!count_no_tick_passes(elapsed)) return;
  power_on_time += elapsed;
  idle_time += elapsed;
  const int32_t off_after = get_setting(SETTING_AUTO_POWER_OFF_TIMER);
  if (off_after > 0 && power_down_state == 0 && idle_time > off_after * 60 * int32_t(ticks_per_second)) {
    beep_request = -1;
    power_down_state = -1;
    idle_time = 0;
  }
  if (machine_ready.load() != 0) ready_time += elapsed;
  int32_t states = 0;
  for (int axis = 0; axis < 9; ++axis) states += axis_jog_states[axis];
  if (states > 1) motion_time += elapsed;
  if (read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) || read_output(OUTPUT_DRIVE_SPINDLE_REVERSE)) spindle_run_ticks += elapsed;
  operation_time += elapsed;
  const int16_t tool = tool_in_spindle.load(std::memory_order_relaxed);
  const bool tool_known = tool >= 1 && tool <= 200;
  if (program_motion() && cycle_running) {
    cycle_start_time += elapsed;
    this_cycle_time += elapsed;
    if (tool_known) tool_cycle_time[tool] += elapsed;
  }
  if (hold_request.load() == 0 && feed_motion_active.load(std::memory_order_relaxed)) {
    feed_cutting_time[0] += elapsed;
    if (tool_known) feed_cutting_time[tool] += elapsed;
  }
  // The servo power-on that POWER UP or RESET asked for ends here once the
  // servos have settled: the machine is ready.
  if (servo_on_pending && controller_servo_state.load() == 0 && drive_power_ok) {
    show_message("", 0);
    machine_ready.store(1);
    servo_on_pending = 0;
  }
  raise_wait_marker_count();
}

// Step 20: an opened door stops the spindles of an idle, zeroed machine.
static void stop_spindles_on_open_door() {
  if (!read_input(INPUT_DOOR_SAFETY_SWITCH)) return;
  const int32_t cs3 = common_switch_3();
  const bool subspindle = (cs3 & LCS3_SUBSPINDLE) != 0;
  const bool live_tooling = (cs3 & LCS3_LIVE_TOOLING) != 0;
  const bool main_turns = digital_spindle_drive() ? (spindle_drive_status_word.load() & 0x6) != 0
                                                  : (read_output(OUTPUT_SPINDLE_FORWARD) || read_output(OUTPUT_SPINDLE_REVERSE));
  // The secondary spindle keeps no direction image on this control; only
  // its stop is sent.
  if (!main_turns && !live_tooling) return;
  if (!all_axes_zeroed() || cycle_running || (spindle_command_word & 0x40) ||
      get_interlock_permission(INTERLOCK_SPINDLE) != 0)
    return;
  switch_main_spindle_off();
  if (subspindle) stop_secondary_spindle();
  if (live_tooling) stop_live_tooling();
}

int16_t run_periodic_service() {
  const int32_t now = tick_count.load(std::memory_order_acquire);
  const int16_t elapsed = elapsed_ticks(now, last_tick_seen);  // 1
  last_tick_seen = now;
  if (now - display_time > par<PAR_MAX_TIME_NO_DISPLAY>() && (display_update_mask & 0x2))  // 2
    display_update_mask = int16_t(display_update_mask | 0x20);
  service_real_time_clock();  // 3
  reset_abort_word.store(0);  // 4
  latch_hold_state();  // before the supervision acts on the executor's state
  if (par<PAR_PWR_FAULT_THRESHOLD>() != 0) watch_power_fault();  // 5
  if (freeze_history_request) handle_power_fault();  // 6: in every service while the fault stands
  run_lathe_supervision(elapsed);  // 7
  run_remote_tool_release();  // the lathe tick's remote tool release pulse
  step_jog_return();  // the jog-away return has no other caller: it advances on every pass
  if (common_switch_1() & CS1_SAFETY_CIRCUIT)  // 8
    supervise_door_lock();
  else
    update_door_state(get_door_state());
  monitor_transmission_oil(elapsed);  // 9
  if (par<PAR_SS_LUBE_CYCLE_TIME>() != 0) run_sub_spindle_fan(elapsed);
  read_cabinet_temperature();  // 10
  update_status_outputs(now);  // 11
  post_pending_monitor_alarms();  // 12
  post_deferred_axis_alarms();
  post_pending_fault_alarm();
  if ((device_sequence_flags & 1) && device_sequence_flags <= 3 && alarm_count == 0) reset_control();  // 13
  service_alert_state();  // 14
  run_conveyor_cycle(now);  // 15
  service_lathe_aux_axis(elapsed, now);  // 16
  count_lathe_ticks(elapsed);  // 17-18
  feed_handle_count_for_ticks(elapsed);  // the handle service: pendant or board handwheel into jog_handle_count
  move_handle_axis_by_clicks();  // the handle axis follows the handle on this host
  run_data_collection_ticks(elapsed);  // the debug data collection samples once a millisecond
  run_millisecond_devices(elapsed);  // the minimum-oil unit and the coolant spigot
  run_loader_board_device();  // the emulated parts loader (D26)
  update_aux_axis_wait();  // the executor waits for an auxiliary axis
  update_interlock_permission(INTERLOCK_SPINDLE);  // 19
  stop_spindles_on_open_door();  // 20
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) measure_debug_motion();  // 21
  poll_device_status();  // 22
  return 0;
}
