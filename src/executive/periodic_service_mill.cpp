// The MILL periodic service (CNC thread). Timing is in ticks of tick_count; a pass
// in which no tick passed does only the checks. Deadlines are compared with
// "at or after", so a deadline that a slow pass jumps over still fires once.
#include "executive/periodic_service.h"
#include "executive/jog_away.h"

#include "diagnostics/data_collection.h"
#include "diagnostics/tool_load.h"
#include "diagnostics/online_monitor.h"
#include "emulator/board_devices.h"
#include "emulator/clock_chip.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/nuv.h"
#include "executive/devices/spigot.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/door_supervision.h"
#include "executive/display_update.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/remote_jog_pages.h"
#include "executive/reset.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/supervision.h"
#include "executive/timed_monitors.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "offsets/position_shifts.h"
#include "screen/display_task.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/serial_transfer.h"
#include "interpreter/machine_queries.h"

static bool aux_axis_fitted() {
  return get_setting(SETTING_AUX_AXIS_NUMBER) != 0 || (tool_changer_type() == 2 && !second_board_present.load(std::memory_order_relaxed));
}

// Steps 15-16: the auxiliary axis and the watch of its link.
static void service_aux_axis(int16_t elapsed, int32_t now) {
  if (!aux_axis_fitted()) {
    serial_receive_queue(0);
    return;
  }
  run_aux_axis_link(elapsed);
  const int16_t status_mode = now - aux_command_tick < 16 ? 2 : 1;
  poll_serial_status_line(status_mode, status_mode);
  if ((operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) && aux_jog_letter) jog_aux_axis_by_handle(int16_t(jog_axis == JOG_AXIS_AUX_C ? 0 : jog_axis - 5));

  watch_aux_axis_link(now);
}

// Step 17: the tick counters.
static void count_ticks(int16_t elapsed) {
  if (!count_no_tick_passes(elapsed)) return;
  power_on_time += elapsed;
  idle_time += elapsed;
  operation_time += elapsed;
  if (machine_ready.load() == 1) ready_time += elapsed;
  int32_t states = 0;
  for (int16_t s : axis_jog_states) states += s;
  if (states > 1 && !(states == 3 && handle_jog_word)) motion_time += elapsed;
  if (read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) || read_output(OUTPUT_DRIVE_SPINDLE_REVERSE)) spindle_run_ticks += elapsed;
  int16_t tool = tool_in_spindle.load(std::memory_order_relaxed);
  bool tool_known = tool >= 1 && tool <= 200;
  if (program_motion() && cycle_running) {
    cycle_start_time += elapsed;
    this_cycle_time += elapsed;
    if (tool_known) tool_cycle_time[tool] += elapsed;
  }
  int16_t device = controller_device_command.load(std::memory_order_relaxed);
  if (!door_hold_active && feed_motion_active && device != 218 && device != 117) {
    feed_cutting_time[0] += elapsed;
    if (tool_known) feed_cutting_time[tool] += elapsed;
  }
  int32_t off_after = get_setting(SETTING_AUTO_POWER_OFF_TIMER);
  if (off_after > 0 && power_down_state == 0 && idle_time > int32_t(ticks_per_second) * off_after * 60) {
    busy_lamp_state = -1;
    power_down_state = -1;
    idle_time = 0;
  }
  if (servo_on_pending && controller_servo_state.load() == 0 && drive_power_ok) {
    show_message("", 0);
    machine_ready.store(1);
    servo_on_pending = 0;
  }
  raise_wait_marker_count();
}

int16_t run_periodic_service() {
  int32_t now = tick_count.load(std::memory_order_acquire);
  int16_t elapsed = elapsed_ticks(now, last_tick_seen);  // 1
  last_tick_seen = now;
  if (now - display_time > par<PAR_MAX_TIME_NO_DISPLAY>() && (display_update_mask & 0x2))  // 2
    display_update_mask = int16_t(display_update_mask | 0x20);
  service_real_time_clock();  // 3
  run_supervision_scan(elapsed);  // 4
  step_jog_return();  // the jog-away return has no other caller: it advances on every pass
  if (common_switch_1() & CS1_SAFETY_CIRCUIT)  // 5
    supervise_door();
  else
    update_door_state(get_door_state());
  run_spindle_fan_and_trans_oil(elapsed);  // 6
  supervise_spindle_load(elapsed);
  if (common_switch_4() & CS4_VIBRATION_SENSOR) check_tool_vibration();  // 7
  read_cabinet_temperature();  // 8
  reset_abort_word.store(0);  // 9
  update_status_outputs(now);  // 10
  if constexpr (is_mill) clear_tc_please_wait();  // 11
  post_pending_fault_alarm();
  if ((device_sequence_flags & 1) && device_sequence_flags <= 3 && alarm_count == 0) reset_control();  // 12
  update_keypad_busy_lamp();  // 13
  run_conveyor_cycle(now);  // 14
  service_aux_axis(elapsed, now);  // 15-16
  count_ticks(elapsed);  // 17
  feed_handle_count_for_ticks(elapsed);  // the handle service: pendant or board handwheel into jog_handle_count
  run_data_collection_ticks(elapsed);  // the debug data collection samples once a millisecond
  run_millisecond_devices(elapsed);
  run_board_devices();  // the emulated controller's changer commands and mechanism (D26)
  run_pallet_board_device();  // and its pallet changer's steps
  update_aux_axis_wait();  // the executor waits for an auxiliary axis or the spigot
  if (!get_jog_axis_selector()) handle_jog_word = 0;  // 18
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) measure_debug_motion();  // 19
  poll_device_status();  // 20
  return 0;
}

