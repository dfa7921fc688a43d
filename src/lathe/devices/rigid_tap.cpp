// The control-side rigid tap (see rigid_tap.h). One state a call; the
// spindle's data (counts per turn, accelerations, gear, minimum speeds, the
// delays) is taken when the tap starts. Guards against a zero acceleration,
// gear ratio, speed-command scale or counts per turn take such a value as 1,
// and the squares of the braking curve are formed in 64 bits, so no
// parameter left at 0 divides by zero or wraps. CNC thread.
#include "lathe/devices/rigid_tap.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/program_run.h"
#include "lathe/control/servo_power.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/tailstock.h"

int32_t rigid_tap_state;
uint8_t rigid_tap_direction;
int32_t rigid_tap_count;
int16_t rigid_tap_countdown;
int32_t rigid_tap_brake_distance;
int16_t rigid_tap_still_calls;
int32_t rigid_tap_delta;
int32_t rigid_tap_saved_targets[12];
int16_t rigid_tap_axis_flags[12];
rigid_tap_spindle_rec rigid_tap_data;

namespace {

constexpr int16_t result_working = 0, result_done = 1;
constexpr int32_t speed_command_max = 4095;
constexpr int16_t position_hook_value = 100;
constexpr int16_t axis_count = 12;
constexpr int16_t sub_spindle_axis = 11;  // the axis slot of the secondary spindle's speed-command parameters

bool main_spindle(int16_t spindle) { return spindle != 2; }
int16_t slot(int16_t spindle) { return main_spindle(spindle) ? 0 : 1; }
int32_t at_least_one(int32_t v) { return v == 0 ? 1 : v; }
bool digital_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }
bool sub_vector_drive() { return (common_switch_4() & LCS4_SS_VEC_DRIVE) != 0; }
bool has_drive(int16_t spindle) { return main_spindle(spindle) ? digital_drive() : sub_vector_drive(); }
// The hidden debug display mode stands in for the spindle's signals on a machine without its drive.
bool debug_without_drive(int16_t spindle) { return debug_display_mode == DEBUG_DISPLAY_MODE_ON && !has_drive(spindle); }

// Input n of the spindle's board: the first board for the main spindle, the second for the secondary.
int16_t spindle_input(int16_t spindle, int16_t n) { return main_spindle(spindle) ? read_input(n) : read_board2_input(n); }

int16_t at_speed_input(int16_t spindle) {
  return spindle_input(spindle, has_drive(spindle) ? LINPUT_DRIVE_SPINDLE_AT_SPEED : INPUT_SPINDLE_AT_SPEED);
}

// The turning test: the spindle's stopped signal at its "turning" level
// (and the drive's too without NONINV SPINDLE STOP).
bool spindle_turning(int16_t spindle) {
  const bool noninv = main_spindle(spindle) ? (common_switch_1() & CS1_NONINV_SPINDLE_STOP) != 0
                                            : (common_switch_4() & LCS4_SS_NONINV_SPD_STOP) != 0;
  const bool drive = has_drive(spindle);
  if (noninv) return spindle_input(spindle, drive ? INPUT_DRIVE_SPINDLE_STOPPED : INPUT_SPINDLE_STOPPED) == 0;
  if (spindle_input(spindle, INPUT_SPINDLE_STOPPED) != 1) return false;
  return !drive || spindle_input(spindle, INPUT_DRIVE_SPINDLE_STOPPED) == 1;
}

bool high_gear(int16_t spindle) {
  if (main_spindle(spindle)) {
    if (common_switch_1() & CS1_DISABLE_GEAR_BOX) return true;
    const int16_t level = (common_switch_3() & CS3_INVERT_GEARBOX_SIGS) ? 0 : 1;
    return read_input(INPUT_SPINDLE_HIGH_GEAR) == level;
  }
  if (common_switch_4() & LCS4_SS_DISABLE_GEARBOX) return true;
  const int16_t level = (common_switch_4() & LCS4_SS_INVERT_GEARBOX) ? 0 : 1;
  return read_board2_input(INPUT_SPINDLE_HIGH_GEAR) == level;
}

void direction_output(int16_t spindle, int16_t output, int16_t on) {
  if (main_spindle(spindle)) write_output_relay_hw(output, on);
  else write_sub_spindle_output_hw(output, on);
}

void both_direction_outputs_off(int16_t spindle) {
  direction_output(spindle, OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  direction_output(spindle, OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
}

void position_hook(int16_t spindle) {
  if (main_spindle(spindle)) spindle_position_hook_hw(position_hook_value);
  else sub_spindle_position_hook_hw(position_hook_value);
}

int32_t actual_position(int16_t axis) {
  return axis < 10 ? counts_to_units(axis_position_regs[axis][0].load(std::memory_order_relaxed), axis) : 0;
}

// The gear's least speed command.
int32_t min_speed() { return rigid_tap_data.high_gear ? rigid_tap_data.min_speed_high : rigid_tap_data.min_speed_low; }

// Low gear: a distance on the spindle side scaled by the gear ratio.
int32_t low_gear_scaled(int32_t v) {
  const int64_t scaled = ((int64_t(v) * rigid_tap_data.gear_ratio / 50) + 1) >> 1;
  return scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN : int32_t(scaled);
}
// Low gear: a delay scaled by the inverse of the gear ratio.
int32_t low_gear_delay(int32_t v) { return int32_t((int64_t(v) * 200 / rigid_tap_data.gear_ratio + 1) / 2); }

void take_spindle_data(int16_t spindle) {
  rigid_tap_spindle_rec& d = rigid_tap_data;
  const int16_t s = slot(spindle);
  d.high_gear = high_gear(spindle) ? 1 : 0;
  d.gear_ratio = at_least_one(spindle_tap_registers.gear_ratio[s].load(std::memory_order_relaxed));
  if (main_spindle(spindle)) {
    d.counts_per_rev = at_least_one(par<PAR_SPINDLE_STEPS_PER_REV>());
    d.command_counts_per_rev = d.counts_per_rev;
    const int32_t synced = compute_synced_spindle_accel();
    d.accel = at_least_one(synced > 0 ? synced : par<LPAR_SPINDLE_ACC_DECEL>());
    d.brake_decel = d.accel;
    d.programmed_speed = commanded_spindle_speed;
    d.min_speed_low = par<PAR_SP_LOW_G_MIN_SPEED>();
    d.min_speed_high = par<PAR_SP_HIGH_G_MIN_SPEED>();
  } else {
    d.counts_per_rev = at_least_one(par<LPAR_SUBSPINDLE_STEPS_PER_REV>());
    d.command_counts_per_rev = at_least_one(get_axis_parameter(KIND_STEPS_PER_REVOLUTION, sub_spindle_axis));
    d.accel = at_least_one(get_axis_parameter(KIND_ACC_DEC_T_CONST, sub_spindle_axis));
    d.brake_decel = at_least_one(int32_t(int64_t(par<LPAR_SS_SPINDLE_ACC_DECL>()) * 1000));
    d.programmed_speed = sub_spindle_commanded_speed;
    d.min_speed_low = par<LPAR_SS_LOW_GR_MIN_SPD>();
    d.min_speed_high = par<LPAR_SS_HIGH_GR_MIN_SPD>();
  }
  d.index_calls = par<PAR_MAX_SPIN_DELAY_TIME>();
  d.rev_time = par<LPAR_SPINDLE_REV_TIME>();
  d.decel_delay = par<LPAR_SPINDLE_DECEL_DELAY>();
}

// The tap cannot go on: the controller is freed, the servos are to go off
// (the direction outputs stay as they are). Result 0.
int16_t abort_tap(int16_t alarm) {
  post_alarm(alarm);
  controller_busy_word = 0;
  rigid_tap_state = 0;
  servo_shutdown_request = 0xFF;
  return result_working;
}

// States 40 and 50: the encoder counts, X and Z where they are, and the
// direction fault when a whole turn went against the tap. False on the fault.
bool follow_encoder() {
  feed_sync_active = -1;
  rigid_tap_count += rigid_tap_delta;
  axis_targets[AXIS_X] = actual_position(AXIS_X);
  axis_targets[AXIS_Z] = actual_position(AXIS_Z);
  const int32_t against = rigid_tap_direction == 0 ? -rigid_tap_count : rigid_tap_count;
  if (against >= rigid_tap_data.counts_per_rev) {
    abort_tap(ALARM_SPINDLE_DIRECTION_FAULT);
    return false;
  }
  return true;
}

// States 10 and 20: wait for the spindle to stand, then start it in the direction.
int16_t start_tap(int16_t spindle, int32_t state) {
  rigid_tap_direction = state == RIGID_TAP_START_FORWARD ? 0 : 1;
  both_direction_outputs_off(spindle);
  const bool at_speed = !debug_without_drive(spindle) && at_speed_input(spindle) == 1;
  if (at_speed || spindle_turning(spindle)) return result_working;
  rigid_tap_count = 0;
  rigid_tap_brake_distance = rigid_tap_braking_distance(spindle);
  direction_output(spindle, rigid_tap_direction == 0 ? OUTPUT_DRIVE_SPINDLE_FORWARD : OUTPUT_DRIVE_SPINDLE_REVERSE, 1);
  rigid_tap_saved_targets[AXIS_X] = axis_targets[AXIS_X];
  rigid_tap_saved_targets[AXIS_Z] = axis_targets[AXIS_Z];
  if (get_setting(SETTING_REPEAT_RIGID_TAP) == 0) {
    position_hook(spindle);
    rigid_tap_countdown = int16_t(par<PAR_MIN_SPIN_DELAY_TIME>());
    rigid_tap_state = RIGID_TAP_SETTLE;
    return result_working;
  }
  // Turn at the gear's least speed until the index pulse, then on to the angle.
  write_spindle_speed_hw(spindle, int16_t(min_speed()), 1);
  spindle_tap_registers.index_flag[0].store(0, std::memory_order_relaxed);
  rigid_tap_countdown = int16_t(rigid_tap_data.index_calls);
  rigid_tap_state = RIGID_TAP_SEEK_INDEX;
  return rigid_tap_step(spindle, RIGID_TAP_SEEK_INDEX, 1);
}

// State 30: at the index pulse the remainder to the orientation angle, made
// positive modulo one turn.
int16_t seek_index(int16_t spindle) {
  const bool pulse = spindle_tap_registers.index_flag[slot(spindle)].load(std::memory_order_relaxed) != 0;
  if (!pulse && !debug_without_drive(spindle)) {
    if (--rigid_tap_countdown <= 0) return abort_tap(ALARM_SPINDLE_ENCODER_Z_CH_MISSING);
    return result_working;
  }
  position_hook(spindle);
  const int32_t s = rigid_tap_data.counts_per_rev;
  const int32_t p = spindle_tap_registers.latched_position[slot(spindle)].load(std::memory_order_relaxed);
  const int32_t lo = int32_t(int64_t(mul_div(rigid_tap_data.programmed_speed, s, 60000)) *
                             get_axis_parameter(KIND_ACC_DEC_T_CONST, AXIS_Z) / 10);
  const int32_t shifted = p > 0 ? p + lo : p - lo;
  int32_t count = s - std::abs(shifted);
  while (count < 0) count += s;
  rigid_tap_count = count;
  rigid_tap_countdown = 0;
  rigid_tap_state = RIGID_TAP_ORIENT;
  return result_working;
}

// State 60: the speed command along the braking curve, and the reversal once
// the tap (with its reversal time) reaches the bottom plus the finish distance.
int16_t command_and_reverse(int16_t spindle) {
  const rigid_tap_spindle_rec& d = rigid_tap_data;
  const bool low = d.high_gear == 0;
  const int32_t progress = rigid_tap_direction == 0 ? rigid_tap_count : -rigid_tap_count;
  const int32_t s = rigid_tap_delta == 0 ? 1 : std::abs(rigid_tap_delta);
  const int32_t l1 = low ? low_gear_delay(d.rev_time) : d.rev_time;
  // Kept as the reversal test has it: the sum, not the progress, is negated in reverse.
  int32_t t = rigid_tap_count + l1;
  if (rigid_tap_direction == 1) t = -t;
  int32_t l2 = int32_t(int64_t(s) * d.decel_delay);
  if (low) l2 = low_gear_delay(l2);
  const int32_t bottom = spindle_tap_registers.tap_bottom.load(std::memory_order_relaxed);
  const int32_t r = bottom - progress - l2;
  if (r <= rigid_tap_brake_distance) rigid_tap_speed_command(spindle, r > 0 ? r : 0);
  if (int64_t(t) + par<LPAR_RIG_TAP_FINISH_DIST>() < bottom) return result_working;
  // The reversal: the output on now goes off, the other comes on.
  bool forward_on;
  if (main_spindle(spindle))
    forward_on = digital_drive() ? (spindle_drive_status_word.load(std::memory_order_relaxed) & 0x2) != 0
                                 : read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) == 1;
  else
    forward_on = (sub_spindle_drive_status_word.load(std::memory_order_relaxed) & 0x2) != 0;
  const int16_t on = forward_on ? OUTPUT_DRIVE_SPINDLE_FORWARD : OUTPUT_DRIVE_SPINDLE_REVERSE;
  const int16_t other = forward_on ? OUTPUT_DRIVE_SPINDLE_REVERSE : OUTPUT_DRIVE_SPINDLE_FORWARD;
  direction_output(spindle, on, 0);
  direction_output(spindle, other, 1);
  position_hook(spindle);
  rigid_tap_state = RIGID_TAP_RUN_OUT;
  for (int16_t a = 0; a < axis_count; ++a)
    rigid_tap_axis_flags[a] = rigid_tap_saved_targets[a] >= actual_position(a) ? 1 : 0;
  return result_working;
}

// The run-out of one axis: its target goes back to the saved one once the
// axis, running on at its velocity reading v over its time constant, gets there.
void run_out_axis(int16_t axis, int32_t v) {
  const bool flag = rigid_tap_axis_flags[axis] != 0;
  if ((v >= 0) != flag) return;
  const int64_t e = int64_t(actual_position(axis)) + int64_t(v) * get_axis_parameter(KIND_ACC_DEC_T_CONST, axis) / 10 -
                    rigid_tap_saved_targets[axis];
  if (flag ? e >= 0 : e < 1) {
    axis_targets[axis] = rigid_tap_saved_targets[axis];
    axis_state_words[axis].store(0, std::memory_order_relaxed);
  }
}

// State 70.
int16_t run_out(int16_t spindle) {
  rigid_tap_count += rigid_tap_delta;
  run_out_axis(AXIS_Z, get_aux_sensor_b_hw());
  run_out_axis(AXIS_X, get_aux_sensor_a_hw());
  if (axis_state_words[AXIS_X].load(std::memory_order_relaxed) + axis_state_words[AXIS_Z].load(std::memory_order_relaxed) !=
      0)
    return result_working;
  both_direction_outputs_off(spindle);
  rigid_tap_state = RIGID_TAP_DONE;
  axis_targets[AXIS_X] = rigid_tap_saved_targets[AXIS_X];
  axis_targets[AXIS_Z] = rigid_tap_saved_targets[AXIS_Z];
  axis_state_words[AXIS_X].store(0, std::memory_order_relaxed);
  axis_state_words[AXIS_Z].store(0, std::memory_order_relaxed);
  return result_working;
}

}  // namespace

int16_t rigid_tap_sync_active() {
  return rigid_tap_state >= RIGID_TAP_SETTLE && rigid_tap_state <= RIGID_TAP_RUN_OUT ? 1 : 0;
}

int32_t rigid_tap_braking_distance(int16_t spindle) {
  const rigid_tap_spindle_rec& d = rigid_tap_data;
  const int64_t v = mul_div(d.programmed_speed, d.counts_per_rev, 6000);
  const int64_t decel = main_spindle(spindle) ? d.accel : d.brake_decel;
  // v x v in 64 bits; a distance beyond 32 bits means "brake from the start".
  const int64_t square = v * v / decel;
  int32_t distance = square > INT32_MAX ? INT32_MAX : int32_t(square);
  if (d.high_gear == 0) distance = low_gear_scaled(distance);
  return distance;
}

void rigid_tap_speed_command(int16_t spindle, int32_t r) {
  const rigid_tap_spindle_rec& d = rigid_tap_data;
  // 1. Every 16 calls without encoder movement raise the command one step.
  rigid_tap_still_calls = rigid_tap_delta != 0 ? int16_t(0) : int16_t(rigid_tap_still_calls + 1);
  // 2.-4.
  if (d.high_gear == 0) r = low_gear_scaled(r);
  const int64_t product = int64_t(r) * d.accel;
  int32_t n = mul_div(int32_t(std::sqrt(double(product < 0 ? 0 : product))), 6000, d.command_counts_per_rev);
  if (!(common_switch_1() & CS1_SPIN_DRV_LIN_ACCEL)) n = int32_t(std::sqrt(double(n < 0 ? 0 : n)));
  // 5.
  const int32_t scale = at_least_one(spindle_tap_registers.speed_scale[slot(spindle)].load(std::memory_order_relaxed));
  // Sound form: the command is limited before it is narrowed to 16 bits, so
  // a large command never wraps to a negative one (which would become the
  // gear's least speed).
  int64_t value = int64_t(mul_div(n, 10000, scale)) + rigid_tap_still_calls / 16;
  // 6. Within the gear's least speed and the 12-bit command.
  if (value >= speed_command_max) value = speed_command_max;
  else if (value < min_speed()) value = min_speed();
  // 7.
  write_spindle_speed_hw(spindle, int16_t(value), 1);
}

int16_t rigid_tap_step(int16_t spindle, int32_t state, int16_t running) {
  if (running == 0) take_spindle_data(spindle);
  // The encoder counts of this call; the speed command runs on those of the tapping state before it.
  if (state != RIGID_TAP_COMMAND) rigid_tap_delta = spindle_tap_registers.delta_counts[slot(spindle)].exchange(0);
  switch (state) {
    case RIGID_TAP_START_FORWARD:
    case RIGID_TAP_START_REVERSE:
      return start_tap(spindle, state);
    case RIGID_TAP_SEEK_INDEX:
      return seek_index(spindle);
    case RIGID_TAP_ORIENT: {
      // Turn on until the remainder to the angle is used up (or less than half a call's travel).
      rigid_tap_count -= std::abs(rigid_tap_delta);
      if (rigid_tap_count < 0 || rigid_tap_count < (std::abs(rigid_tap_delta) >> 1)) rigid_tap_state = RIGID_TAP_SETTLE;
      return result_working;
    }
    case RIGID_TAP_SETTLE:
      if (!follow_encoder()) return result_working;
      if (rigid_tap_countdown != 0) {
        --rigid_tap_countdown;
        return result_working;
      }
      if (at_speed_input(spindle) == 1 && spindle_turning(spindle)) rigid_tap_state = RIGID_TAP_TAPPING;
      return int16_t(RIGID_TAP_COMMAND);
    case RIGID_TAP_TAPPING:
      if (!follow_encoder()) return result_working;
      return int16_t(RIGID_TAP_COMMAND);
    case RIGID_TAP_COMMAND:
      return command_and_reverse(spindle);
    case RIGID_TAP_RUN_OUT:
      return run_out(spindle);
    case RIGID_TAP_DONE:
      if (at_speed_input(spindle) == 0 || debug_without_drive(spindle)) {
        controller_busy_word = 0;
        rigid_tap_state = RIGID_TAP_START_FORWARD;
      }
      return result_done;
    default:
      post_alarm(ALARM_MISC_SOFTWARE_ERROR);
      return result_done;
  }
}

int16_t run_rigid_tap_sequence(int16_t spindle, int16_t running) {
  if (running == 0) {
    rigid_tap_state = controller_busy_word == controller_busy_reverse_tap ? RIGID_TAP_START_REVERSE
                                                                          : RIGID_TAP_START_FORWARD;
    std::memset(rigid_tap_saved_targets, 0, sizeof rigid_tap_saved_targets);
  }
  int16_t r = rigid_tap_step(spindle, rigid_tap_state, running);
  if (r == RIGID_TAP_COMMAND) r = rigid_tap_step(spindle, RIGID_TAP_COMMAND, 1);
  return r;
}

void reset_rigid_tap_words() {
  rigid_tap_state = 0;
  rigid_tap_direction = 0;
  rigid_tap_count = 0;
  rigid_tap_countdown = 0;
  rigid_tap_brake_distance = 0;
  rigid_tap_still_calls = 0;
  rigid_tap_delta = 0;
  std::memset(rigid_tap_saved_targets, 0, sizeof rigid_tap_saved_targets);
  std::memset(rigid_tap_axis_flags, 0, sizeof rigid_tap_axis_flags);
  rigid_tap_data = rigid_tap_spindle_rec{};
}
