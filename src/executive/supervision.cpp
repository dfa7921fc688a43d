// The machine supervision scan (CNC thread), run once by every periodic
// service pass with the ticks elapsed since the last one. The input words,
// status words and the DC-bus reading are written by the hardware-emulation
// thread and read here without locks; a tick that passes during a pass is
// counted by the next one.
#include "executive/supervision.h"

#include <cmath>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/devices/auto_door.h"
#include "executive/display_update.h"
#include "executive/machine_conditions.h"
#include "executive/devices/beacon.h"
#include "executive/cabinet_temperature.h"
#include "executive/cycle_state.h"
#include "executive/main_loop.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_supervision.h"
#include "executive/drive_faults.h"
#include "executive/execution_reset.h"
#include "executive/display_keys.h"
#include "executive/global_keys.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/devices/keypad_link.h"
#include "executive/devices/lube_monitor.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/timed_monitors.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "interpreter/machine_queries.h"
#include "pages/operator_pages.h"
#include "pallet/pallet_changer.h"
#include "program/program_view.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "interpreter/axis_targets.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/modal_state.h"

int16_t control_error_word;
std::atomic<int16_t> external_memory_errors;
std::atomic<int16_t> internal_bus_errors;
int16_t low_air_time;
int32_t spindle_overheat_time;
int32_t spindle_overheat_last_tick;
int16_t regen_overheat_time;
int16_t gear_fault_passes;
int16_t servo_channel_count;
char handle_axis_selector_seen;
int16_t handle_step_applied;
int16_t estop_reset_done;
int32_t power_fault_deadline;
uint8_t spindle_fault_flag;
int16_t home_switch_latch;
int32_t tc2_servo_timer;
int16_t capture_value_index = -1;
int16_t capture_input_number = -1;
float capture_result;
int16_t dnc_link_event;
int32_t debug_motion_values[3];
int32_t capture_table[10];

// The hour of tick_count whose maintenance check has run; -1 before the first.
static int32_t maintenance_hour = -1;

inline constexpr int32_t ticks_per_hour = 180000;

static int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }
static bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }

// Fault of a drive channel: its status bit 15 equals the polarity bit.
static bool polarity_fault(int16_t status_bit, int32_t polarity_mask, int32_t word) {
  return status_bit == ((word & polarity_mask) ? 1 : 0);
}

void check_bus_error_latches() {
  if (external_memory_errors.load() > 1) {
    post_alarm(ALARM_EXTERNAL_MEMORY_BUS_ERROR);
    external_memory_errors.store(1);
  }
  if (internal_bus_errors.load() > 1) {
    post_alarm(ALARM_INTERNAL_CPU_BUS_ERROR);
    internal_bus_errors.store(1);
  }
}

// Conditions shared by the two jog auto-selections.
static bool may_auto_select(bool busy) {
  if (busy || run_state == 1 || jog_lock || index_jog_lock || alarm_count > 0) return false;
  for (int16_t s : axis_jog_states)
    if (s != 0) return false;
  return true;
}

bool axis_within_exact_stop(int16_t axis) {
  int32_t d = axis_command_position[axis].load(std::memory_order_relaxed) -
              axis_position_regs[axis][0].load(std::memory_order_relaxed);
  if (d < 0) d = -d;
  return d < get_axis_parameter(KIND_EXACT_STOP_DIST, axis);
}

void follow_handle_selectors(char& axis_seen, int16_t& step_seen) {
  char letter = char(get_jog_axis_selector());
  int16_t step = get_jog_step_selector();
  if (letter == 0) {
    axis_seen = 0;
  } else if (letter != axis_seen) {
    if (axis_seen == 0 && step != 0) {
      set_jog_step(step);
      step_seen = step;
    }
    axis_seen = letter;
    select_jog_axis(letter, int16_t(operating_mode), 0);
  }
  if (step != 0 && step != step_seen) {
    set_jog_step(step);
    step_seen = step;
  }
}

// Step 6: jog auto-select and the remote handle's selector switches.
static void supervise_jog_modes(bool busy) {
  int16_t d = device_state_word;
  if (may_auto_select(busy) && ((d >= 0 && d <= 4) || (d >= 6 && d <= 9)) && axis_within_exact_stop(d)) {
    int16_t type = tool_changer_type();
    bool turret = !board2() && (type == 3 || type == 6 || type == 7 || type == 10);
    const char* letters = turret ? "XYZATCUVWT" : "XYZABCUVWT";
    set_axis_jog_state(letters[d], 1);
  } else if (may_auto_select(busy) && (common_switch_3() & CS3_GIMBAL_SPINDLE) && d == 17 && axis_within_exact_stop(0) &&
             axis_within_exact_stop(1) && axis_within_exact_stop(2)) {
    set_axis_jog_state('V', 1);
  }
  follow_handle_selectors(handle_axis_selector_seen, handle_step_applied);
}

// Sound form: the hour tick is not missed by a slow pass, and is not run on
// every pass that falls inside it.
void check_maintenance_hourly(int32_t& checked_hour, bool check_first_hour) {
  int32_t hour = now_tick() / ticks_per_hour;
  if (checked_hour < 0 || hour < checked_hour) checked_hour = check_first_hour ? hour - 1 : hour;
  for (int16_t guard = 0; checked_hour < hour && guard < 24; ++guard) {
    ++checked_hour;
    check_maintenance_due();
  }
  checked_hour = hour;
}

int32_t count_overheat(bool overheat, int32_t& ticks, int32_t& last_tick) {
  if (!overheat) return ticks = 0;
  const int32_t now = now_tick();
  ticks = ticks == 0 ? 1 : ticks + (now - last_tick);
  last_tick = now;
  return ticks;
}

// Step 12: the spindle motor overheat must stand for more than 100 ticks.
// Kept apart from the LATHE's check_spindle_motor_overheat
// (src/lathe/control/supervision.cpp): its sensor and the second board's outputs.
static void supervise_spindle_overheat() {
  bool fault = polarity_fault(read_controller_status_bit(7, 15), 0x4000, common_switch_3());
  if (count_overheat(fault, spindle_overheat_time, spindle_overheat_last_tick) <= 100) return;
  post_alarm(ALARM_SPINDLE_MOTOR_OVERHEAT);
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
  write_output_relay_hw(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
  abort_program_on_fault();
  spindle_overheat_time = 0;
}

void stop_device_work() {
  set_controller_mailbox_pending(0);
  controller_device_command.store(0);
  clear_axis_jog_states();
}

bool spindle_drive_fault_seen() {
  return digital_spindle_drive() ? (spindle_drive_status_word.load() & 0x100000) != 0
                                 : read_input(INPUT_DRIVE_SPINDLE_FAULT) != 0;
}

static void stop_spindle_sequence() {
  if constexpr (is_mill) clear_spindle_orient_state();
  if (spindle_state >= 1 && spindle_state <= 19) spindle_state = 20;
}

// Step 13: low air pressure for longer than LOW AIR DELAY. Kept apart from
// the LATHE's supervise_lathe_low_air (src/lathe/control/supervision.cpp):
// the lock word and the 9xxx single-block test differ.
static void supervise_low_air() {
  if (low_air_time <= par<PAR_LOW_AIR_DELAY>() || (override_lock_word & 0x20)) return;
  if ((executing_program_flags & 1) && get_setting(SETTING_9XXX_PROGS_SINGLE_BLK)) return;  // a 9xxx program in single block
  post_alarm(ALARM_LOW_AIR_PRESSURE);
  stop_device_work();
  stop_spindle_sequence();
  write_output_relay_hw(OUTPUT_UNCLAMP_TOOL, 0);
  if constexpr (is_mill) {
    int16_t type = tool_changer_type();
    if ((type == 5 || type == 6 || type == 10) && tc_target_pocket > 0) low_air_cancel_flag = 1;
  }
}

void take_down_for_estop() {
  if (help_topic == 5 || help_topic == 6) refresh_editor_after_select();
  if (sleep_time_left != 0) sleep_time_left = -1;
  sleep_wake_countdown = 0;
  stop_machine_outputs(0);
}

void power_off_at_estop(bool spindle_stopped) {
  if (!(common_switch_1() & CS1_POWER_OFF_AT_ESTOP) || !spindle_stopped) return;
  write_output_relay_hw(OUTPUT_AUTO_POWER_OFF, 1);
  show_message(get_message_text(MESSAGE_POWER_DOWN), 0);
  post_alarm(ALARM_POWER_DOWN_FAILURE);
}

// Step 15: E-STOP held. Kept apart from the LATHE's
// supervise_lathe_emergency_stop (src/lathe/control/supervision.cpp): the
// changers here, the bar feeder and loader there.
static void supervise_emergency_stop() {
  if (estop_pressed_word.load() == 0) {
    estop_reset_done = 0;
    return;
  }
  take_down_for_estop();
  if constexpr (is_mill) {
    if (tool_changer_type() == 10) reset_side_mount_sequencer();
  }
  if (!estop_reset_done) {
    reset_program_execution();
    estop_reset_done = 1;
  }
  power_off_at_estop(read_input(INPUT_DRIVE_SPINDLE_STOPPED) == ((common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0));
  if (read_input(INPUT_EMERGENCY_STOP)) mark_servo_channels_estop();
  call_edit_cancel_handler();
}

static void drive_fault(int16_t alarm) {
  post_alarm(alarm);
  abort_program_on_fault();
}

// Steps 16-17: motor overheat of the axis drives.
static void supervise_axis_drives() {
  bool rotary_enabled = get_setting(SETTING_4TH_AXIS) != 0 || get_setting(SETTING_5TH_AXIS) != 0;
  for (int16_t axis = 0; axis <= 3; ++axis) {
    if (axis == 3 && !rotary_enabled) continue;
    if (axis_disabled(axis)) continue;
    if (polarity_fault(read_controller_status_bit(axis, 15), SW_OVERHEAT_POLARITY, axis_switches(axis)))
      drive_fault(axis_fault_alarm(int16_t(axis + 17), 0));
  }
  if (board2()) {
    servo_channel_count = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
    for (int16_t channel = 1; channel <= 3; ++channel)
      if (!axis_disabled(int16_t(5 + channel))) ++servo_channel_count;
    if (get_setting(SETTING_5TH_AXIS) && polarity_fault(read_axis_status_bit(4, 15), SW_OVERHEAT_POLARITY, axis_switches(4)))
      drive_fault(drive_alarm(2, 9));
    for (int16_t channel = 0; channel <= 2; ++channel) {
      int16_t axis = int16_t(6 + channel);
      if (!axis_disabled(axis) && polarity_fault(read_axis_status_bit(axis, 15), SW_OVERHEAT_POLARITY, axis_switches(axis)))
        drive_fault(axis_fault_alarm(int16_t(channel + 17), 1));
    }
    if (!axis_disabled(9) && polarity_fault(read_controller_status_bit(4, 15), SW_OVERHEAT_POLARITY, axis_switches(9)))
      drive_fault(drive_alarm(2, 4));
  } else {
    if (get_setting(SETTING_5TH_AXIS) && !axis_disabled(4) &&
        polarity_fault(read_controller_status_bit(4, 15), SW_OVERHEAT_POLARITY, axis_switches(4)))
      drive_fault(drive_alarm(2, 4));
    servo_channel_count = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
  }
}

void supervise_regen(int16_t elapsed) {
  if (read_input(INPUT_REGEN_OVER_HEAT) != ((common_switch_1() & CS1_OVER_TEMP_IS_NC) ? 1 : 0)) {
    regen_overheat_time = 0;
    return;
  }
  post_alarm(ALARM_REGEN_OVERHEAT);
  abort_program_on_fault();
  regen_overheat_time = int16_t(regen_overheat_time + elapsed);
  if (regen_overheat_time > par<PAR_MAX_OVER_HEAT_TIME>() && power_down_state == 0) {
    if constexpr (is_mill) busy_lamp_state = -1;
    power_down_state = -3;
    if constexpr (is_lathe) beep_request = -3;
    idle_time = 0;
    post_alarm(ALARM_OVERHEAT_SHUTDOWN);
  }
}

// Step 21: the serial keypad's home switch runs its action once per press.
static void supervise_keypad_home_switch() {
  if (!keypad_connected) {
    home_switch_latch = 0;
    return;
  }
  if (keypad_switch_word.load() & KEYPAD_HOME_SWITCH_OFF) {
    home_switch_latch = 0;
    return;
  }
  if (current_key != KHMESW && !home_switch_flag && home_switch_latch == 0) {
    home_switch_latch = -1;
    run_home_switch_action();
  }
}

// Step 23: tool-changer type 2 without the second board: an unready machine
// stops the changer axis's channel after 150 ticks.
static void supervise_tc2_servo() {
  if (tool_changer_type() != 2 || board2()) return;
  int16_t state = aux_axis_state[3];
  if (machine_ready.load() || state == -1) {
    tc2_servo_timer = 0;
    return;
  }
  if (tc2_servo_timer == -1) return;
  if (tc2_servo_timer == 0) {
    tc2_servo_timer = now_tick() + 150;
  } else if (now_tick() - tc2_servo_timer >= 0) {
    servo_status_letters[3] = 'E';
    tc2_servo_timer = -1;
  }
}

// Step 25: both gear inputs alike while the spindle turns.
static void supervise_gears() {
  if ((common_switch_1() & CS1_DISABLE_GEAR_BOX) || gear_shift_running) return;
  uint32_t outputs = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  if (!(outputs & 0x6)) return;
  if ((input_word.load() & 0x10000000) && (common_switch_3() & CS3_SINGLE_CLAMP_SWITCH)) return;
  if (get_gear_low_hw() == get_gear_high_hw()) {
    if (gear_fault_passes > 20) {
      drive_fault(ALARM_GEAR_FAULT);
    } else {
      ++gear_fault_passes;
    }
  } else {
    gear_fault_passes = 0;
  }
}

int16_t run_supervision_scan(int16_t elapsed) {
  check_bus_error_latches();  // 1
  run_brake_oil_monitor(1);  // 2
  check_travel_limits();
  check_limit_switches();  // the hardware limit switches, watched the same way
  if constexpr (is_mill) run_tool_release();  // the LATHE's remote tool release runs in its periodic service
  follow_jog_selectors();
  if constexpr (is_mill) {
    supervise_pallet_changer();
    show_pallet_prompt();  // the changer's prompt (or its blank) on the message line
  }
  check_clamp_interlocks();
  bool busy = is_machine_busy() != 0;  // 3
  int16_t door = get_cycle_door_state();
  if constexpr (is_mill) {
    int16_t type = tool_changer_type();
    if (type == 5 || type == 6 || type == 10) update_tc_manual_status();
  }
  if (current_display != DISPLAY_GRAPHICS) {  // 4
    if (!(common_switch_1() & CS1_SAFETY_CIRCUIT)) request_door_hold(door, busy ? -1 : 0);
    set_beacon_state(5);
  }
  if constexpr (is_mill) supervise_spindle_door_interlock();  // 5
  log_cabinet_temperature();
  if (operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) supervise_jog_modes(busy);  // 6
  if (control_error_word != 0) post_alarm(ALARM_INTERNAL_PROG_ERROR);  // 7: the control's own error word, never errno
  if (dnc_link_event) report_dnc_link_event();  // 8
  // 9. A door hold, and the hold that FEED HOLD (or a single-block point)
  // asks for during a program cycle: entered in front of the next block that may hold.
  if ((door_hold_active && !(hold_request.load() & 0x2)) || (hold_request.load() != 0 && cycle_running)) enter_feed_hold();
  check_maintenance_hourly(maintenance_hour, true);  // 10
  low_air_time = read_input(INPUT_LOW_AIR_PRESSURE) ? int16_t(low_air_time + elapsed) : int16_t(0);  // 11
  supervise_spindle_overheat();  // 12
  supervise_low_air();  // 13
  run_lube_monitor(elapsed);  // 14
  supervise_emergency_stop();  // 15
  supervise_axis_drives();  // 16-17
  supervise_regen(elapsed);  // 18
  if constexpr (is_mill) {  // 19 (the LATHE service watches the line itself)
    if (par<PAR_PWR_FAULT_THRESHOLD>() != 0) watch_power_fault();
    if (freeze_history_request) handle_power_fault();
  }
  if (spindle_drive_fault_seen()) {  // 20
    stop_spindle_sequence();
    post_alarm(ALARM_SPINDLE_DRIVE_FAULT);
  }
  supervise_keypad_home_switch();  // 21
  if ((common_switch_2() & CS2_REMOTE_TOOL_RELEASE) && idle_time > ticks_per_second / 8 && !read_input(INPUT_TOOL_UNCLAMP_REMOTE))  // 22
    request_tool_release();
  supervise_tc2_servo();  // 23
  if (tsc_step != 0 && manual_tsc_state == 0) monitor_tsc();  // 24
  if (output_word.load() & 0x4000) supervise_tool_clamp(elapsed);
  supervise_gears();  // 25
  if ((spindle_by_handle || feed_by_handle) && jog_handle_count.load() != handle_scroll_reference)  // 26
    adjust_override_by_handle();
  run_rotary_index_button();  // 27
  run_load_station_rotary();
  run_auto_door(0);
  capture_input_position();
  if constexpr (is_mill) supervise_pallets();
  if (input_key_variable_pending) store_input_key_variable();
  update_axis_integral_gains();
  return 0;
}

void report_dnc_link_event() {
  if (dnc_link_event < 0) {
    show_newest_alarm();
    track_run_position(3);
  } else if (dnc_link_event == 1) {
    set_display_update_bit(3);
    set_beacon_state(2);
  } else if (dnc_link_event == 2) {
    show_message(get_message_text(MESSAGE_SYSTEM_ERROR), 0);
  }
  dnc_link_event = 0;
}

void watch_power_fault() {
  // The reading is the low half of the bus register, unsigned: the healthy
  // machine's register reads 0xC6DD there, far above any threshold.
  uint16_t v = uint16_t(analog_registers[ANALOG_DC_BUS].load());
  int32_t threshold = par<PAR_PWR_FAULT_THRESHOLD>();
  if (v > threshold) {
    power_fault_deadline = 0;
    return;
  }
  int32_t now = now_tick();
  if (power_fault_deadline == 0) {
    power_fault_deadline = now + par<PAR_PWR_FAULT_MAX_TIME>();
  } else if (now - power_fault_deadline >= 0) {
    freeze_history_request = 0xFF;
    if constexpr (is_lathe) spindle_fault_flag = 0xFF;
  }
}

void handle_power_fault() {
  stop_machine_outputs(0);
  if constexpr (is_mill) {
    if (tool_changer_type() == 10) reset_side_mount_sequencer();
  }
  write_output_relay_hw(OUTPUT_POWER_SERVOS, 0);
  reset_program_execution();
  post_alarm(ALARM_INPUT_LINE_POWER_FAULT);
}

// Present position of an axis in units: the simulated one on the graphics display.
static int32_t present_position(int16_t axis) {
  if (current_display == DISPLAY_GRAPHICS) return graphics_position(axis);
  return counts_to_units(axis_position_regs[axis][0].load(std::memory_order_relaxed), axis);
}

void capture_input_position() {
  int16_t i = capture_value_index;
  int16_t n = capture_input_number;
  if (i < 0 || n < 0 || i > 9 || !read_input(int16_t(n + 1))) return;
  int16_t axis = i;  // the identity axis table
  char letter = (i <= 2 || (axis_switches(axis) & SW_LINEAR_DISPL)) ? 'X' : 'A';
  float value = 0;
  if (i == 1) {
    value = float(capture_table[i]);
  } else if (i == 2 && axis_disabled(axis)) {
    value = float(capture_table[i]);
  } else {
    scale_address_value_to_float(present_position(axis), letter, &value, 0);
    if (i == 2 && letter == 'A') value /= 10;
    if ((axis == 3 || axis == 4) && letter == 'X' && i != 2) value *= 10;
  }
  capture_result = value;
  capture_value_index = -1;
  capture_input_number = -1;
}

void update_axis_integral_gains() {
  if (!(common_switch_4() & CS4_DOOR_ZEROES_GAINS) || !(common_switch_1() & CS1_SAFETY_CIRCUIT)) return;
  bool zero = read_input(INPUT_DOOR_SAFETY_SWITCH) && (operator_station_image[24] & 0x20);
  for (int16_t axis = 0; axis < 10; ++axis) {
    int16_t channel = axis;  // the identity channel map
    if (channel > 5 && !board2()) continue;
    int32_t gain = get_axis_parameter(KIND_I_GAIN, axis);
    if (zero) gain = 0;
    int32_t sw = axis_switches(axis);
    if ((axis == 3 || axis == 4) && (sw & 0x800) && (sw & 0x20) && axis_clamp_word[axis] == 0) gain = 0;
    axis_i_gain_reg[channel] = int16_t(gain);
  }
}

// LATHE: the path speed of the first six axes between two tick edges, after
// the tick has moved on by 3; the X/Z commanded and actual distances from the
// work zero. Holds the CNC thread for up to four ticks.
static void measure_lathe_debug_speed() {
  auto wait_edge = [] {
    const int32_t t = now_tick();
    while (now_tick() == t) wait_pause_hw();
  };
  const int32_t t0 = now_tick();
  while (now_tick() - t0 < 3) wait_pause_hw();
  wait_edge();
  int32_t before[6];
  for (int16_t axis = 0; axis < 6; ++axis) before[axis] = axis_position_regs[axis][0].load(std::memory_order_relaxed);
  auto distance = [](int32_t x_counts, int32_t z_counts) {
    return hypot_int(x_counts - units_to_counts(work_offsets_in_effect[0], 0), z_counts - units_to_counts(work_offsets_in_effect[2], 2));
  };
  debug_motion_values[0] = distance(axis_command_position[0].load(), axis_command_position[2].load());
  debug_motion_values[1] = distance(before[0], before[2]);
  wait_edge();
  double sum = 0;
  for (int16_t axis = 0; axis < 6; ++axis) {
    if (axis_switches(axis) & SW_DISABLED) continue;
    const int32_t moved = axis_position_regs[axis][0].load(std::memory_order_relaxed) - before[axis];
    double d = (axis_switches(axis) & LSW_ROTARY_AXIS) ? rotary_move_length(2, moved, axis) : counts_to_units(moved, axis);
    sum += d * d;
  }
  debug_motion_values[2] = int32_t(std::lround(std::sqrt(sum) * 50 * 60));
}

void measure_debug_motion() {
  if constexpr (is_lathe) {
    measure_lathe_debug_speed();
    return;
  }
  int32_t before[5];
  for (int16_t axis = 0; axis < 5; ++axis) before[axis] = present_position(axis);
  auto radius = [](int32_t x, int32_t y) {
    int32_t dx = units_to_counts(x - work_offsets_in_effect[0], 0);
    int32_t dy = units_to_counts(y - work_offsets_in_effect[1], 1);
    return hypot_int(dx, dy);
  };
  debug_motion_values[0] = radius(counts_to_units(axis_command_position[0].load(), 0),
                                  counts_to_units(axis_command_position[1].load(), 1));
  debug_motion_values[1] = radius(before[0], before[1]);
  int32_t t0 = now_tick();
  while (now_tick() - t0 < 3) wait_pause_hw();
  double sum = 0;
  for (int16_t axis = 0; axis < 5; ++axis) {
    double d = present_position(axis) - before[axis];
    if (axis >= 3 && !(axis_switches(axis) & SW_LINEAR_DISPL)) d = rotary_move_length(2, int32_t(d), axis);
    sum += d * d;
  }
  debug_motion_values[2] = int32_t(std::lround(std::sqrt(sum) * 1500));
}

void reset_supervision_words() {
  // Kept: external_memory_errors, internal_bus_errors and dc_bus_reading
  // are the controller side's words.
  control_error_word = 0;
  low_air_time = 0;
  spindle_overheat_time = 0;
  spindle_overheat_last_tick = 0;
  regen_overheat_time = 0;
  gear_fault_passes = 0;
  servo_channel_count = 0;
  handle_axis_selector_seen = 0;
  handle_step_applied = 0;
  estop_reset_done = 0;
  power_fault_deadline = 0;
  spindle_fault_flag = 0;
  home_switch_latch = 0;
  tc2_servo_timer = 0;
  capture_value_index = -1;
  capture_input_number = -1;
  capture_result = 0;
  dnc_link_event = 0;
  for (auto& v : debug_motion_values) v = 0;
  for (auto& v : capture_table) v = 0;
  maintenance_hour = -1;
}
