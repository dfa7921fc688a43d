// The lathe's supervision tick (CNC thread), run once by every periodic
// service with the ticks elapsed since the previous one (0 when the service
// ran twice in one tick: nothing is counted then). Every monitor is a few
// comparisons; nothing waits. The input and status words are written by the
// hardware-emulation thread and read here without locks; outputs go through
// the host's output hooks. Faults that endanger the part stop the program
// (abort_program_on_fault); spindle faults set spindle_fault_flag, which
// RESET clears.
#include "lathe/control/lathe_supervision.h"

#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/cabinet_temperature.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_interlock.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/beacon.h"
#include "executive/devices/lube_monitor.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/drive_faults.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_control.h"
#include "interpreter/run_state.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/spindle_load.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/motor_words.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/servo_power.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/auto_door.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/device_ticks.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/devices/presetter_arm.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/turret.h"
#include "lathe/pages/axis_states.h"
#include "pages/maintenance_page.h"
#include "program/program_view.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t supervision_busy;
int16_t interlock_hold;
int16_t turret_lock_fail_ticks;
int16_t estop_handled;
int16_t hydraulic_ticks;
int32_t spindle_fault_deadline;
int16_t stall_speed;
int16_t stall_gear;
int32_t stall_ticks;
int32_t door_open_deadline;
int32_t door_switch_deadline;
int16_t door_open_request;
int16_t cycle_start_sequence;
char remote_axis_seen;
int16_t remote_step_seen;
int16_t aux_busy_shown;
int32_t motor_overheat_ticks;
int32_t motor_overheat_last_tick;
int32_t subspindle_overheat_ticks;
int32_t subspindle_overheat_last_tick;
int16_t main_spindle_speed;
int16_t aux_start_request;
int16_t power_fault_latch;

// The hour of tick_count whose maintenance check has run; -1 before the first.
static int32_t lathe_maintenance_hour = -1;

static int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }
static bool subspindle() { return (common_switch_3() & LCS3_SUBSPINDLE) != 0; }
static bool live_tooling() { return (common_switch_3() & LCS3_LIVE_TOOLING) != 0; }

// The main spindle turns: the drive's status bits 0x6 with the vector drive,
// else output 1 or 2.
static bool main_spindle_turns() {
  if (digital_spindle_drive()) return (spindle_drive_status_word.load(std::memory_order_relaxed) & 0x6) != 0;
  return read_output(OUTPUT_SPINDLE_FORWARD) || read_output(OUTPUT_SPINDLE_REVERSE);
}

// The spindle is stopped, and with LIVE TOOLING the live tool stands too.
static bool spindles_stopped() { return main_spindle_stopped() && (!live_tooling() || live_tool_speed == 0); }

static int16_t measured_spindle_speed() { return int16_t(spindle_speed_word.load(std::memory_order_relaxed)); }

// Steps 13, 20, 21: the spindle stops for a monitor.
static void stop_spindle_for_fault() {
  switch_main_spindle_off();
  if (hpc_state != 0) hpc_state = 20;
}

// --- step 7: jog mode ---

static void supervise_lathe_jog(bool busy) {
  int32_t states = 0;
  for (int16_t axis = 0; axis < 9; ++axis) states += axis_jog_states[axis];
  const int16_t axis = device_state_word;
  if (!busy && states == 0 && axis >= 0 && axis <= 8 && axis_within_exact_stop(axis) && !jog_lock && alarm_count == 0)
    set_axis_jog_state("XYZABCUVWS"[axis], 1);  // re-arms the jog of the selected axis
  // The remote jog handle: a new axis selects it; its step follows the switch.
  follow_handle_selectors(remote_axis_seen, remote_step_seen);
}

// Step 13: low air pressure for longer than LOW AIR DELAY. The counter is not
// cleared: the alarm stays posted while the condition lasts. Kept apart from
// the MILL's supervise_low_air (src/executive/supervision.cpp): the block flag
// and the controller's 9xxx single-block bit, and the secondary spindle.
static void supervise_lathe_low_air() {
  if (low_air_time <= par<PAR_LOW_AIR_DELAY>()) return;
  if (executing_block_flags.load(std::memory_order_relaxed) & 0x20) return;
  if (read_controller_status_bit(1, 0) && get_setting(SETTING_9XXX_PROGS_SINGLE_BLK) != 0) return;
  post_alarm(ALARM_LOW_AIR_PRESSURE);
  stop_device_work();
  stop_spindle_for_fault();
  if (subspindle()) notify_secondary_spindle_stop_hw();
}

// Step 14: the spindle speed the display and the interlock take.
static void update_main_spindle_speed() {
  if ((common_switch_1() & CS1_RIGID_TAPPING) || digital_spindle_drive()) {
    main_spindle_speed = int16_t(std::abs(measured_spindle_speed()));
    return;
  }
  main_spindle_speed = int16_t(clamp_spindle_speed(int32_t(commanded_spindle_speed) * spindle_override / 100));
}

// Step 17: the emergency stop takes the machine down. Kept apart from the
// MILL's supervise_emergency_stop (src/executive/supervision.cpp): the bar
// feeder, the loader and the auxiliary axes' letters here.
static void supervise_lathe_emergency_stop() {
  if (estop_pressed_word.load() == 0) {
    estop_handled = 0;
    return;
  }
  take_down_for_estop();
  if (estop_handled == 0) {
    servo_shutdown_request = 0;
    reset_program_execution();
    reset_bar_feeder_sequences();
    stop_parts_loader();
    estop_handled = 1;
  }
  power_off_at_estop(spindles_stopped());  // with LIVE TOOLING the live tool stands too
  if (read_input(INPUT_EMERGENCY_STOP)) {
    int16_t axes = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
    if (axes > max_aux_axes) axes = max_aux_axes;
    for (int16_t i = 0; i < axes; ++i) aux_axis_motion_state[i] = 'E';
  }
  call_edit_cancel_handler();
}

// Step 18: motor overheat of X, Y and Z.
static void supervise_axis_motor_overheat() {
  for (int16_t axis = 0; axis <= 2; ++axis) {
    if (axis_disabled(axis)) continue;
    const int16_t nc = (axis_switches(axis) & SW_OVERHEAT_POLARITY) ? 1 : 0;
    if (read_controller_status_bit(axis, 15) != nc) continue;
    post_alarm(get_axis_controller_alarm(2, axis));
    abort_program_on_fault();
  }
}

// Step 20: the spindle drive's fault; alarm 123 follows 50 ticks later.
static void supervise_spindle_drive_fault() {
  if (spindle_drive_fault_seen()) {
    const int16_t alarms_before = alarm_count;
    stop_spindle_for_fault();
    spindle_fault_flag = 255;
    if (spindle_fault_deadline == 0) spindle_fault_deadline = now_tick() + 50;
    if (alarm_count != alarms_before) abort_program_on_fault();
    if (subspindle()) notify_secondary_spindle_stop_hw();
  }
  if (spindle_fault_deadline != 0 && now_tick() - spindle_fault_deadline >= 0) {
    post_alarm(ALARM_SPINDLE_DRIVE_FAULT);
    spindle_fault_deadline = 0;
  }
}

// Step 21: low hydraulic pressure (HYDRAULICS), only on a ready, awake machine.
static void supervise_hydraulics(int16_t elapsed) {
  if (!(common_switch_2() & LCS2_HYDRAULICS)) return;
  if (!read_input(LINPUT_LOW_HYDRAULIC) || machine_ready.load() == 0 || sleep_time_left != 0) {
    hydraulic_ticks = 0;
    return;
  }
  hydraulic_ticks = int16_t(hydraulic_ticks + elapsed);
  if (hydraulic_ticks <= par<LPAR_LOW_HYD_IGNORE_TIM>()) return;
  post_alarm(LALARM_LOW_HYDRAULIC_PRESSURE);
  stop_device_work();
  switch_main_spindle_off();
  if (subspindle()) notify_secondary_spindle_stop_hw();
  spindle_fault_flag = 255;
}

// Step 22: a spindle that slows below a quarter of its reference under load
// stalled (STALL DETECT).
static void supervise_spindle_stall(int16_t elapsed) {
  if (!(common_switch_2() & LCS2_STALL_DETECT)) return;
  if (main_spindle_stopped()) {
    stall_speed = 0;
    stall_ticks = 0;
    return;
  }
  const int16_t command = int16_t(spindle_direction < 0 ? -int32_t(commanded_spindle_speed) : commanded_spindle_speed);
  const int16_t measured = measured_spindle_speed();
  const int32_t reference = get_spindle_speed_reference_hw(gear_state);
  if (stall_speed == 0) {
    if (2 * std::abs(measured) > reference && (measured < 0) == (command < 0)) stall_speed = command;
    return;
  }
  if (stall_speed != command) return;
  if (gear_state != stall_gear || !main_spindle_turns()) {
    stall_gear = gear_state;
    stall_ticks = 0;
    stall_speed = 0;
    return;
  }
  stall_ticks += elapsed;
  if (stall_ticks <= par<LPAR_SPIN_STALL_DET_DLAY>() || 4 * std::abs(measured) >= reference) return;
  const int16_t alarms_before = alarm_count;
  switch_main_spindle_off();
  spindle_fault_flag = 255;
  stall_ticks = 0;
  post_alarm(LALARM_SPINDLE_STALLED);
  if (alarm_count != alarms_before) reset_program_execution();
  if (subspindle()) notify_secondary_spindle_stop_hw();
}

// Step 26: both gear switches alike while the spindle turns, counted once a
// tick; the 22nd such tick is a gear fault.
static void supervise_lathe_gears(int16_t elapsed) {
  if ((common_switch_1() & CS1_DISABLE_GEAR_BOX) || !main_spindle_turns()) return;
  if (get_gear_switch_a_hw() != get_gear_switch_b_hw()) {
    gear_fault_passes = 0;
    return;
  }
  if (elapsed == 0) return;
  if (gear_fault_passes > 20) {
    post_alarm(ALARM_GEAR_FAULT);
    abort_program_on_fault();
    return;
  }
  ++gear_fault_passes;
}

// Step 31: the auxiliary axes' start runs once for each request.
static void supervise_aux_start() {
  const bool link_busy = (aux_axis_command_word & 0x800) != 0;
  if (link_busy || aux_start_request == 0) {
    aux_busy_shown = 0;
    return;
  }
  if (current_key != KHMESW && aux_axis_homing == 0 && aux_busy_shown == 0) {
    aux_busy_shown = -1;
    run_home_switch_action();
  }
}

// Step 34: the door-closing steps before a cycle start, then the start.
static void run_cycle_start_sequence() {
  switch (cycle_start_sequence) {
    case 0:
      handle_auto_door_key();
      break;
    case 1: start_door_close(); break;
    case 2: wait_door_closed(); break;
    case 3: pause_door_close(); break;
    case 4: bump_door_close(); break;
    default:
      cycle_start_sequence = 0;
      beep_request = 0;
      if (hold_request.load() != 0)
        resume_from_feed_hold();
      else
        start_cycle();
      break;
  }
}

int16_t run_lathe_supervision(int16_t elapsed) {
  check_bus_error_latches();  // 1
  supervision_busy = is_machine_busy();  // 2
  interlock_hold = get_motion_interlock();
  monitor_spindle_load(elapsed);
  if (check_loader_door()) post_alarm(ALARM_QDX_DOOR_FAULT);  // 3
  if (current_display != DISPLAY_GRAPHICS) {  // 4
    if (!(common_switch_1() & CS1_SAFETY_CIRCUIT)) hold_on_interlock(interlock_hold, supervision_busy);
    set_beacon_state(5);
  }
  supervise_spindle_interlock();  // 5
  log_cabinet_temperature();  // the cabinet's overheat history, every 15 minutes while it is warm
  if (subspindle()) supervise_secondary_spindle();
  supervise_presetter_arm();  // 6
  watch_short_bar_end_of_bar();
  if (operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) supervise_lathe_jog(supervision_busy != 0);  // 7
  if (control_error_word != 0) post_alarm(ALARM_INTERNAL_PROG_ERROR);  // 8: the control's own error word, never errno
  if (hold_request.load() != 0 && cycle_running && !(controller_status_words[1].load() & 0x2)) enter_feed_hold();  // 9
  check_maintenance_hourly(lathe_maintenance_hour, false);  // 10
  low_air_time = read_input(INPUT_LOW_AIR_PRESSURE) ? int16_t(low_air_time + elapsed) : int16_t(0);  // 11
  check_spindle_motor_overheat();  // 12
  check_subspindle_motor_overheat();
  supervise_lathe_low_air();  // 13
  update_main_spindle_speed();  // 14
  run_lube_monitor(elapsed);  // 15
  check_bar_feeder_interlocks();
  if (common_switch_2() & CS2_REMOTE_TOOL_RELEASE) {  // 16
    if (!read_input(LINPUT_REMOTE_TOOL_RELEASE) && remote_tool_release_request == 0) handle_remote_tool_release();
    service_tool_release_timer();
  }
  supervise_lathe_emergency_stop();  // 17
  supervise_axis_motor_overheat();  // 18
  supervise_regen(elapsed);  // 19
  supervise_spindle_drive_fault();  // 20
  supervise_hydraulics(elapsed);  // 21
  supervise_spindle_stall(elapsed);  // 22
  // The turret's lock, while the machine stands (a turret change unlocks it
  // on purpose): a failure that lasts over turret_lock_confirm_ticks raises
  // 125, so sensors caught between their levels for a moment raise nothing.
  if (supervision_busy == 0 && turret_lock_fails()) {
    if (elapsed > 0 && ++turret_lock_fail_ticks > turret_lock_confirm_ticks) check_turret_locked_alarm();
  } else {
    turret_lock_fail_ticks = 0;
  }
  update_axis_states();  // each axis's controller state
  run_chuck_pedal();  // 23: the device ticks, the work-holding pedals first
  run_sub_spindle_chuck_pedal();
  run_steady_rest_pedal();
  step_chuck_closer();  // the chuck closer's sequence, once per tick after the pedals
  run_tailstock_tick();  // the hydraulic tailstock after the pedals
  // 24: the axis phase view of the diagnostics has no lathe form yet.
  if (hpc_state == 20) finish_device_stop();  // 25
  supervise_lathe_gears(elapsed);  // 26
  if (input_key_variable_pending) store_input_key_variable();  // 27
  update_motor_integral_gains();  // 28
  if ((spindle_by_handle || feed_by_handle) && jog_handle_count.load() != handle_scroll_reference)  // 29
    adjust_override_by_handle();
  update_x_compensation_terms();  // 30
  supervise_aux_start();  // 31
  if (run_auto_door_opening() == 0)  // 32, 33: the automatic door's opening
    run_cycle_start_sequence();  // 34
  run_rotator_jog();  // 35
  if (get_jog_axis_selector() == 0) remote_axis_seen = 0;
  return 0;
}

// --- the motor overheat monitors ---

// Kept apart from the MILL's supervise_spindle_overheat (src/executive/supervision.cpp):
// the vertical turning centre's sensor and the second board's outputs.
void check_spindle_motor_overheat() {
  const int16_t sensor = (common_switch_4() & LCS4_VERT_TURNING_CENTER)
                             ? int16_t((spindle_drive_status_word.load() & 0x4000) ? 1 : 0)
                             : read_controller_status_bit(7, 15);
  const bool overheat = sensor == ((common_switch_3() & CS3_SPIN_MOTOR_OTEMP_NC) ? 1 : 0);
  if (count_overheat(overheat, motor_overheat_ticks, motor_overheat_last_tick) <= 100) return;
  post_alarm(ALARM_SPINDLE_MOTOR_OVERHEAT);
  for (int16_t output : {OUTPUT_DRIVE_SPINDLE_FORWARD, OUTPUT_DRIVE_SPINDLE_REVERSE, OUTPUT_DRIVE_LOCK_SPINDLE}) {
    write_output_relay_hw(output, 0);
    abort_program_on_fault();
    write_secondary_output_relay_hw(output, 0);
    abort_program_on_fault();
  }
  motor_overheat_ticks = 0;
}

void check_subspindle_motor_overheat() {
  if (!second_board_present.load(std::memory_order_relaxed)) return;
  const int16_t sensor = int16_t((uint16_t(board2_axis_input_words[3].load()) >> 15) & 1);
  const bool overheat = sensor == ((common_switch_3() & LCS3_SUBSP_TMP_NC) ? 1 : 0);
  if (count_overheat(overheat, subspindle_overheat_ticks, subspindle_overheat_last_tick) <= 100) return;
  sub_spindle_running_direction = 0;
  for (int16_t output : {OUTPUT_DRIVE_SPINDLE_FORWARD, OUTPUT_DRIVE_SPINDLE_REVERSE, OUTPUT_DRIVE_LOCK_SPINDLE})
    write_secondary_output_relay_hw(output, 0);
  post_alarm(ALARM_SUBSPINDLE_MOTOR_OVERHEAT);
  abort_program_on_fault();
  subspindle_overheat_ticks = 0;
}

int16_t supervise_secondary_spindle() {
  if (!(sub_spindle_output_bits.load(std::memory_order_relaxed) & 0x6)) return 0;
  update_interlock_permission(INTERLOCK_SPINDLE);
  const int16_t p = get_interlock_permission(INTERLOCK_SPINDLE);
  switch (p) {
    case -2:
      set_spindle_scale_hw(100);
      return 0;
    case 0:
      apply_sub_spindle_interlock_speed();
      return -1;
    case 1:
      set_spindle_scale_hw(0);
      return -1;
    default:
      return 0;
  }
}

void set_power_fault_latch(int16_t mode) {
  power_fault_latch = mode == 1 ? 1 : 0;
}

void reset_lathe_supervision_words() {
  supervision_busy = 0;
  turret_lock_fail_ticks = 0;
  interlock_hold = 0;
  estop_handled = 0;
  hydraulic_ticks = 0;
  spindle_fault_deadline = 0;
  stall_speed = 0;
  stall_gear = 0;
  stall_ticks = 0;
  door_open_deadline = 0;
  door_switch_deadline = 0;
  door_open_request = 0;
  cycle_start_sequence = 0;
  remote_axis_seen = 0;
  remote_step_seen = 0;
  aux_busy_shown = 0;
  motor_overheat_ticks = 0;
  motor_overheat_last_tick = 0;
  subspindle_overheat_ticks = 0;
  subspindle_overheat_last_tick = 0;
  main_spindle_speed = 0;
  aux_start_request = 0;
  power_fault_latch = 0;
  lathe_maintenance_hour = -1;
}
