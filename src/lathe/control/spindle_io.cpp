// The lathe's spindle, coolant and I/O helpers (CNC thread): the output
// image, the spindle stops and their door interlock, the coolant keys, the
// auxiliary-axis link, the transmission-oil pump, the secondary spindle's fan,
// the skip-input indicator, the motion interlock and the remote tool release.
// Outputs the machine sees go through the host's output hooks; the input,
// status and output images are written by the hardware-emulation thread and
// read here without locks.
#include "lathe/control/spindle_io.h"

#include <cstdio>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/keypad_link.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/motor_words.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/turret.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/aux_channel.h"

// Ticks counted by monitor_transmission_oil. One counter serves the switch-on delay, the
// low-pressure time and the switch-off delay; which one it is depends on whether the pump is
// wanted and whether its output is on.
int32_t transmission_oil_timer;
int32_t sub_spindle_fan_timer;
// Raised from 0 to 1 by handle_remote_tool_release; a value already non-zero is left alone.
int16_t remote_tool_release_request;
int16_t skip_input_calls;
int16_t skip_input_seen;
int16_t device_stop_state;
int16_t sub_spindle_speed_actual;
// An rpm ceiling applied by clamp_lathe_spindle_speed; 0 means no ceiling, not standstill.
int32_t spindle_speed_limit;

static void show_text(int16_t message) { show_message(get_message_text(message), -1); }

// --- queries ---

uint32_t main_spindle_output_bits() {
  // With the digital drive the direction bits come from the drive's command word, otherwise from
  // the output image; both carry them as 0x2 and 0x4.
  const uint32_t word = digital_spindle_drive() ? spindle_drive_command_word.load(std::memory_order_relaxed)
                                                : output_word.load(std::memory_order_relaxed);
  return word & 0x6;
}

bool main_spindle_stopped() {
  // The switch selects the input's polarity: when it is set, input on means stopped, otherwise
  // input off does.
  return read_input(INPUT_DRIVE_SPINDLE_STOPPED) == ((common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0);
}

int16_t get_motion_interlock() {
  const int16_t p = get_interlock_permission(INTERLOCK_CYCLE);
  // Permissions 1 and -1 both let the motion run and give 0; every other value gives -1, the
  // non-zero that hold_on_interlock acts on.
  return (p == 1 || p == -1) ? 0 : -1;
}

// Applies the limits in turn, so the lowest one wins. With a maximum of 3000, spindle_speed_limit
// 2000 and a chuck unclamp rpm of 500, a command of 4000 becomes 3000, then 2000, and 500 while a
// chuck step waits on closer type 0.
int32_t clamp_lathe_spindle_speed(int32_t rpm) {
  if (rpm < 0) {
    post_alarm(ALARM_NEGATIVE_RPM);
    return 0;
  }
  // Kept from the landed limit: the low gear is the gear the control shifted
  // to (the emulated gear word reads low gear at all times).
  const int32_t most = get_gear_low_hw() ? par<PAR_MAX_SP_RPM_LOW_GEAR>() : par<PAR_MAX_SPINDLE_RPM>();
  if (rpm > most) rpm = most;
  if (spindle_speed_limit != 0 && rpm > spindle_speed_limit) rpm = spindle_speed_limit;
  // Either wait bit counts, so a waiting secondary-chuck step limits this speed too.
  const bool chuck_step = (uint16_t(block_mode_bits) & 0xC000) != 0;
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) {
    // Closer type 1 allows no rotation while it works: the speed becomes 0, not a reduced rpm.
    if (chuck_step || chuck_closer_busy.load() != 0) rpm = 0;
  } else if (par<LPAR_CHUCK_CLOSER_TYPE>() == 0 && chuck_step && rpm > par<LPAR_CHUCK_UNCLAMP_RPM>()) {
    rpm = par<LPAR_CHUCK_UNCLAMP_RPM>();
  }
  return rpm;
}

// --- outputs ---

void set_output_relay(int16_t output, int16_t on) {
  // A negative value means no change, and numbers outside 0 to 55 are ignored before they reach
  // the image.
  if (output < 0 || output > 55 || on < 0) return;
  set_output_image_bit(output, on > 1 ? 1 : on);
}

void switch_main_spindle_off() {
  spindle_running_flag.store(0, std::memory_order_relaxed);
  spindle_direction = 0;
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
}

void stop_secondary_spindle() {
  sub_spindle_output_bits.store(0, std::memory_order_relaxed);
  sub_spindle_running_direction = 0;
  sub_spindle_running_speed = 0;
  write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
}

// State 2 is non-zero, so the servo power sequence still counts the Y channel's speed as motion
// until finish_servo_power_sequence clears the state.
void stop_live_tooling() {
  live_tool_state = 2;
  live_tool_speed = 0;
}

// --- the spindles' door interlock ---

void apply_spindle_interlock_speed() {
  // The limit is held as rpm times percent so that it compares directly with override times speed;
  // the product is formed in 64 bits.
  const int32_t door_most = held_word(int64_t(par<PAR_MAX_DOOR_OPN_SP_RPM>()) * 100);
  const int32_t speed = main_spindle_speed;
  // With a door limit of 500 and a speed of 2000 at override 100, 200000 exceeds 50000 and the
  // scale becomes 25, which is 500 rpm. The division truncates, so rounding cannot exceed the
  // limit. The test for a positive speed also keeps the divisor from being 0.
  if (speed > 0 && int64_t(spindle_override) * speed > door_most)
    set_feed_scale_hw(int16_t(door_most / speed));
  else
    set_feed_scale_hw(spindle_override);
}

// Works like the main spindle's version but from a fixed 100 percent, as the spindle override is
// not applied here, and from sub_spindle_speed_actual.
void apply_sub_spindle_interlock_speed() {
  const int32_t door_most = held_word(int64_t(par<PAR_MAX_DOOR_OPN_SP_RPM>()) * 100);
  const int32_t speed = sub_spindle_speed_actual;
  if (speed > 0 && int64_t(100) * speed > door_most)
    set_spindle_scale_hw(int16_t(door_most / speed));
  else
    set_spindle_scale_hw(100);
}

// The permission is refreshed before it is read. Only -1 (full override) and 1 (door limit) change
// the scale; on 0 or -2 it stays as it was.
void update_spindle_interlock() {
  update_interlock_permission(INTERLOCK_SPINDLE);
  const int16_t p = get_interlock_permission(INTERLOCK_SPINDLE);
  if (p == -1) set_feed_scale_hw(spindle_override);
  if (p == 1) apply_spindle_interlock_speed();
}

// Uses the same interlock permission as the main spindle, but writes the separate spindle scale.
void update_sub_spindle_interlock() {
  update_interlock_permission(INTERLOCK_SPINDLE);
  const int16_t p = get_interlock_permission(INTERLOCK_SPINDLE);
  if (p == -1) set_spindle_scale_hw(100);
  if (p == 1) apply_sub_spindle_interlock_speed();
}

// Returns -1 while the interlock stops or slows the spindle, else 0. With neither direction output
// on, the permission is not even refreshed.
int16_t supervise_spindle_interlock() {
  if (main_spindle_output_bits() == 0) return 0;
  update_interlock_permission(INTERLOCK_SPINDLE);
  const int16_t p = get_interlock_permission(INTERLOCK_SPINDLE);
  switch (p) {
    case 0:  // refused: the spindle is held at scale 0
      set_feed_scale_hw(0);
      return -1;
    case 1:  // door open, reduced speed allowed
      apply_spindle_interlock_speed();
      return -1;
    case -2:  // the commanded speed is given back once
      set_feed_scale_hw(spindle_override);
      return 0;
    default:
      return 0;
  }
}

// --- keys ---

void coolant_key() {
  if (get_setting(SETTING_COOLANT_OVERRIDE) == 0) {
    show_text(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  // High-pressure coolant is shut down first, and its state words go with the relay, so that the
  // ordinary pump is not toggled on beside it.
  if (hpc_state != 0 || hpc_on != 0) {
    write_output_relay_hw(LOUTPUT_HPC_PUMP, 0);
    hpc_state = 0;
    hpc_on = 0;
  }
  write_output_relay_hw(OUTPUT_COOLANT_PUMP, read_output(OUTPUT_COOLANT_PUMP) ? 0 : 1);
}

void coolant_alt_key() {
  if (get_setting(SETTING_COOLANT_OVERRIDE) == 0) {
    show_text(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  // Without the high-pressure option the key does nothing and shows no message.
  if (!(common_switch_2() & LCS2_HPC_ENABLE)) return;
  if (alarm_count != 0) {
    show_text(MESSAGE_ALARM_ON);
    return;
  }
  if (machine_ready.load() == 0) {
    show_text(MESSAGE_SERVO_IS_OFF);
    return;
  }
  if (operating_mode != MODE_MEM && operating_mode != MODE_MDI && operating_mode != MODE_JOG) {
    show_text(MESSAGE_WRONG_MODE);
    return;
  }
  if (read_output(LOUTPUT_TURRET_UNCLAMP)) return;  // the turret is unclamped
  // The second press switches off. It comes after the checks above, so an alarm or a wrong mode
  // refuses this press as well.
  if (read_output(LOUTPUT_HPC_PUMP)) {
    write_output_relay_hw(LOUTPUT_HPC_PUMP, 0);
    hpc_on = 0;
    hpc_state = 0;
    show_text(MESSAGE_COOLANT_OFF);
    return;
  }
  // The ordinary pump goes off before the high-pressure pump comes on; the two are not run
  // together from this key.
  write_output_relay_hw(OUTPUT_COOLANT_PUMP, 0);
  write_output_relay_hw(LOUTPUT_HPC_PUMP, 1);
  hpc_on = -1;
  // finish_device_stop leaves state 5 alone, so coolant started by this key keeps running through
  // a device stop.
  hpc_state = 5;
  show_text(MESSAGE_COOLANT_ON);
}

// State 20, set by the low-oil fault, always switches the pump off; state 6 does so unless the
// coolant override setting is 2. The relay is decided first because the state is cleared below.
void finish_device_stop() {
  if (hpc_state == 20 || (hpc_state == 6 && get_setting(SETTING_COOLANT_OVERRIDE) != 2))
    write_output_relay_hw(LOUTPUT_HPC_PUMP, 0);
  if (hpc_state == 0 || hpc_state == 5) return;
  hpc_state = 0;
  hpc_on = 0;
}

void handle_remote_tool_release() {
  if (get_setting(SETTING_FRONT_PANEL_LOCK)) {
    show_text(MESSAGE_MACHINE_LOCKED);
    return;
  }
  if (get_setting(LSETTING_FOOT_PEDAL_LOCK_OUT)) {
    show_text(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  // The second board's spindle relays 65 and 66, or its input 83.
  if ((sub_spindle_output_bits.load(std::memory_order_relaxed) & 0x6) || read_board2_input(INPUT_DRIVE_SPINDLE_STOPPED)) {
    show_text(MESSAGE_SPINDLE_IN_USE);
    return;
  }
  // A pending hold refuses the release without a message.
  if (hold_request.load(std::memory_order_relaxed) != 0) return;
  if (refuse_if_alarm_or_busy(-1)) return;
  if (operating_mode != MODE_MDI && operating_mode != MODE_JOG && operating_mode != MODE_ZERO_RET) {
    show_text(MESSAGE_WRONG_MODE);
    return;
  }
  if (remote_tool_release_request == 0) remote_tool_release_request = 1;
}

// --- the auxiliary-axis link ---

int16_t service_aux_axis_link(int16_t elapsed) {
  // 1. A poll waits for its answer; a silent axis is marked disconnected. A
  // line waits for its pause.
  if (aux_poll_timer > elapsed) {
    aux_poll_timer = int16_t(aux_poll_timer - elapsed);
    return 0;
  }
  // The timer was running and has now expired. An idle timer of 0 skips this, so no axis is marked
  // without a poll.
  if (aux_poll_timer > 0) {
    aux_poll_timer = 0;
    if (aux_poll_channel >= 0 && aux_poll_channel < aux_channels) aux_axis_state[aux_poll_channel] = AUX_STATE_DISCONNECTED;
  }
  // Only a gap longer than the elapsed time waits: with a gap of 4 and passes of 1 tick, three
  // passes return and the fourth sends.
  if (aux_send_gap > elapsed) {
    aux_send_gap = int16_t(aux_send_gap - elapsed);
    return 0;
  }
  aux_send_gap = 0;
  int16_t axes = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
  if (axes > aux_channels) axes = aux_channels;
  if (axes <= 0) return 0;
  // The axis count is a setting and may have shrunk, so a channel beyond it starts again at the
  // first axis.
  if (aux_link_channel < 0 || aux_link_channel >= axes) aux_link_channel = 0;
  // 2. The line of the axis's state letter.
  const int16_t n = aux_link_channel;
  const int16_t letter = aux_axis_motion_state[n];
  char line[40];
  // The channel number picks the address letter: 0 gives V, 1 gives W.
  line[0] = char('V' + n);
  line[1] = 0;
  int16_t next = 'P';
  // A move goes out as one line per pass, in the order S, G90, F, B; any other state letter sends
  // the poll P. For channel 0 the lines begin VS, VG90, VF and VB.
  if (letter == 'S') {
    line[1] = 'S';
    format_address_value(line + 2, aux_target[n], 'S', 0);
    next = 'G';
  } else if (letter == 'G') {
    std::snprintf(line + 1, sizeof line - 1, "G90");
    next = 'F';
  } else if (letter == 'F') {
    line[1] = 'F';
    format_address_value(line + 2, aux_feed[n], 'F', 0);
    next = 'B';
  } else {
    line[1] = char(letter == 'B' ? 'B' : 'P');
    line[2] = 0;
  }
  // Holds the axis number counted from 1. It is set before the send, so a refused line has set it
  // too.
  if (letter == 'S' || letter == 'G' || letter == 'F') aux_axis_homing = int16_t(n + 1);
  // 3. A refused line is sent again on the next pass.
  if (send_line_crlf_aux(line) < 0) return 0;
  // 4. A poll waits a second for its answer; any other line pauses 4 ticks.
  if (line[1] == 'P') {
    aux_poll_timer = ticks_per_second;
    aux_poll_channel = n;
  } else {
    aux_send_gap = 4;
  }
  // The state advances only after the line was accepted, which is what makes a refused line
  // repeat.
  aux_axis_motion_state[n] = next;
  // The link stays with one axis until its B line or poll has gone out, so another axis's lines
  // cannot split a move. After the last axis it returns to channel 0.
  if (next == 'P') aux_link_channel = int16_t(n + 1 >= axes ? 0 : n + 1);
  return 0;
}

// --- monitors ---

static bool sub_spindle_turning() {
  return (common_switch_3() & LCS3_SUBSPINDLE) && (sub_spindle_output_bits.load(std::memory_order_relaxed) & 0x6);
}

void monitor_transmission_oil(int16_t elapsed) {
  if (transmission_oil_timer < 0) transmission_oil_timer = 0;
  bool active = main_spindle_output_bits() != 0 || sub_spindle_turning() || hpc_state != 0;
  // With this switch, axis motion in MEM or MDI also calls for oil while the spindles and
  // high-pressure coolant are off.
  if (!active && (common_switch_1() & CS1_OILER_ON_OFF) && (operating_mode == MODE_MEM || operating_mode == MODE_MDI)) {
    int32_t jog = 0;
    for (int16_t axis = 0; axis < 6; ++axis) jog += axis_jog_states[axis];
    active = jog != 0;
  }
  const bool pump_on = read_output(LOUTPUT_TRANS_OIL_PUMP) != 0;
  if (active && pump_on) {
    if (!(common_switch_1() & CS1_TRANS_OIL_LOW_PRESS)) return;
    // Input off means the pressure is good. Clearing the timer here makes only uninterrupted low
    // pressure count towards the alarm.
    if (!read_input(LINPUT_LOW_TRANS_OIL)) {
      transmission_oil_timer = 0;
      return;
    }
    // Kept: the low-pressure time counts ticks, as the other monitors do.
    transmission_oil_timer += elapsed;
    if (transmission_oil_timer > 3000) {
      abort_program_on_fault();
      post_alarm(ALARM_LOW_TRANS_OIL);
      transmission_oil_timer = 0;
      switch_main_spindle_off();
      // State 20 makes finish_device_stop switch the high-pressure pump off whatever the coolant
      // override setting is.
      if (hpc_state != 0) hpc_state = 20;
    }
  } else if (active) {
    // The timer is tested before it is advanced: from 0 with passes of 10 ticks, five passes fill
    // it and the sixth switches the pump on.
    if (transmission_oil_timer >= 50) {
      write_output_relay_hw(LOUTPUT_TRANS_OIL_PUMP, 1);
      transmission_oil_timer = 0;
    } else {
      transmission_oil_timer += elapsed;
    }
  } else if (pump_on) {
    if (transmission_oil_timer >= par<PAR_SPIN_FAN_OFF_DELAY>())
      write_output_relay_hw(LOUTPUT_TRANS_OIL_PUMP, 0);
    else
      transmission_oil_timer += elapsed;
  } else {
    // Drops a switch-on delay that was cut short, so the next start waits its full time.
    transmission_oil_timer = 0;
  }
}

// Output 25 runs the secondary spindle's motor fan on a SUBSPINDLE machine.
void run_sub_spindle_fan(int16_t elapsed) {
  const bool fan_on = read_output(LOUTPUT_PARTS_CATCHER) != 0;
  if (sub_spindle_turning()) {
    if (fan_on) {
      // A restart during the switch-off delay discards the time counted so far.
      sub_spindle_fan_timer = 0;
      return;
    }
    // Here the time is added before the test, so passes of 10 ticks switch the fan on in the fifth
    // pass.
    sub_spindle_fan_timer += elapsed;
    if (sub_spindle_fan_timer >= 50) {
      write_output_relay_hw(LOUTPUT_PARTS_CATCHER, 1);
      sub_spindle_fan_timer = 0;
    }
    return;
  }
  if (!fan_on) {
    sub_spindle_fan_timer = 0;
    return;
  }
  sub_spindle_fan_timer += elapsed;
  if (sub_spindle_fan_timer >= par<LPAR_SS_SPIN_FAN_OFF_DEL>()) {
    write_output_relay_hw(LOUTPUT_PARTS_CATCHER, 0);
    sub_spindle_fan_timer = 0;
  }
}

int16_t monitor_skip_input(int16_t argument) {
  // A non-zero argument is handed straight back and does not count as one of the settling calls.
  if (argument != 0) return argument;
  const int16_t level = (input_word.load(std::memory_order_relaxed) & 0x800000) ? 1 : 0;
  const int16_t active_level = (common_switch_1() & CS1_INVERT_SKIP) ? 0 : 1;
  // The first five calls only learn the input's level, so a signal already on at the start is not
  // taken for an edge.
  if (skip_input_calls < 5) {
    ++skip_input_calls;
    skip_input_seen = level;
    return 0;
  }
  if (level != skip_input_seen) {
    skip_input_seen = level;
    set_keypad_signal(4);
    // Both edges raise the keypad signal, but only the change to the active level returns -1. With
    // the invert switch set the active level is 0, so 1 to 0 gives -1 and 0 to 1 gives 0.
    return level == active_level ? int16_t(-1) : int16_t(0);
  }
  return 0;
}

void hold_on_interlock(int16_t interlock, int16_t busy) {
  if (interlock == 0 || busy == 0) return;
  // A hold already pending is left as it is, and the steps below are not repeated.
  if (hold_request.load(std::memory_order_relaxed) != 0) return;
  const bool jogging = operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG;
  // Jogging one of the axes 0 to 5 is not held from here.
  if (jogging && jog_axis < 6) return;
  // Outside the jog modes there must be feed motion in progress for a hold to be requested.
  if (!jogging && !feed_motion_active.load(std::memory_order_relaxed)) return;
  hold_request.store(-1);
  display_update_mask = int16_t(display_update_mask | 0x4);
  if ((common_switch_3() & LCS3_LIVE_TOOLING)) stop_live_tooling();
}

// No lathe spindle motion ties its acceleration to the feed: 0 lets the rigid
// tap take SPINDLE ACC/DECEL.
int32_t compute_synced_spindle_accel() { return 0; }

// Clearing the call count also makes monitor_skip_input learn the input level afresh. Only memory
// words change here; no output is switched.
void reset_spindle_io_words() {
  transmission_oil_timer = 0;
  sub_spindle_fan_timer = 0;
  remote_tool_release_request = 0;
  skip_input_calls = 0;
  skip_input_seen = 0;
  device_stop_state = 0;
  sub_spindle_speed_actual = 0;
  spindle_speed_limit = 0;
}
