// The parts loader's motion: the background sequence that carries out a
// loader command step by step (pick-up 101-123, put-away 201-217, the pause
// at 1000), the moves and stops of the loader axes U, V and W, and the
// gripper rotator, a motor that indexes between numbered positions by
// counting marks, with the rotate key's jog. CNC thread. The sequence has no
// caller in the control: the host does not move the loader axes, so a
// running sequence would only wait (the tests drive it once per pass).
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "emulator/keys.h"
#include "lathe/devices/parts_loader.h"

int16_t rotator_position = -1;
int16_t rotator_state;
int16_t rotator_target;
int16_t rotator_step_direction;
int16_t rotator_timer;
int16_t rotator_state_shown;
int16_t rotator_jog_state;
int32_t rotator_jog_deadline;

namespace {

constexpr int32_t arrival_window = 100;  // counts from the target that count as arrived
constexpr int16_t rotator_failed = -ALARM_QDX_GRIPPER_TIMEOUT;
constexpr int16_t rotator_last_position = 7;

int16_t mark() { return read_input_bank2(LINPUT2_WAY_LUBE_ROTATOR_MARK); }
int16_t home() { return read_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME); }
int16_t mark_timeout() { return int16_t(par<LPAR_QDX_ROTATOR_TIME_OT>()); }

int16_t loader_axis(int16_t letter) {
  switch (letter) {
    case 'U': return AXIS_U;
    case 'V': return AXIS_V;
    case 'W': return AXIS_W;
    default: return -1;
  }
}

int32_t position_counts(int16_t axis) { return axis_position_regs[axis][0].load(std::memory_order_relaxed); }

// The rotator stops and its position is lost.
int16_t rotator_failure() {
  drive_rotator_motor(0);
  rotator_position = -1;
  return rotator_failed;
}

// The rotator leaves its position towards the target.
int16_t start_rotator_step() {
  if (rotator_target == rotator_position) return 1;
  rotator_step_direction = rotator_target > rotator_position ? int16_t(1) : int16_t(-1);
  rotator_state = 2;
  drive_rotator_motor(rotator_step_direction);
  rotator_timer = mark_timeout();
  return 0;
}

// --- the sequence ---

bool v_enabled() { return !axis_disabled(AXIS_V); }
bool pause_requested() {
  return (common_switch_1() & CS1_SAFETY_CIRCUIT) && read_input_bank2(LINPUT2_LOADER_PAUSE) != 0;
}

// What a step does when a pause is requested: a command step parks itself,
// a wait step parks its command step and stops what it waited for, the
// others go on.
enum class step_kind { command, wait, other };
step_kind kind_of(int16_t step) {
  switch (step) {
    case 101: case 103: case 105: case 107: case 109: case 111: case 113: case 115: case 117: case 119:
    case 201: case 203: case 205: case 207: case 209: case 211: case 213:
      return step_kind::command;
    case 102: case 104: case 106: case 112: case 116: case 120:
    case 202: case 204: case 206: case 210: case 214:
      return step_kind::wait;
    default: return step_kind::other;
  }
}

int32_t target(loader_target t) { return loader_targets[t]; }

void move(int16_t letter, loader_target t) { move_loader_axis(letter, target(t), 0); }
bool at(int16_t letter, loader_target t) { return move_loader_axis(letter, target(t), 1) == 1; }
// U with V alongside unless V is disabled.
void move_uv(loader_target u, loader_target v) {
  move('U', u);
  if (v_enabled()) move('V', v);
}
bool uv_at(loader_target u, loader_target v) {
  const bool u_there = at('U', u);
  const bool v_there = !v_enabled() || at('V', v);
  return u_there && v_there;
}

// Gripper 1 (output 2, RAW GRIPPER) or 2 (output 3, FINISH GRIPR): an OD
// gripper (mode 0) opens with its output on, an ID gripper with it off.
void set_gripper(int16_t gripper, bool open) {
  const int16_t output = gripper == 0 ? LOUTPUT_LOADER_GRIPPER_1 : LOUTPUT_LOADER_GRIPPER_2;
  const int16_t mode = gripper == 0 ? raw_gripper_mode : finish_gripper_mode;
  write_output_relay_hw(output, (mode == 0) == open ? int16_t(1) : int16_t(0));
}
bool gripper_time_over() { return loader_gripper_timer-- <= 0; }

// Output 1 is the loader's cycle output on a loader machine (the servo bar feeder's pusher on others).
void end_loader_command() {
  write_output_relay_hw(LOUTPUT_BAR_EXTEND_PUSHER, 0);
  loader_command = 0;
  loader_busy = 0;
  loader_step = 0;
}

// One step of the pick-up table (101-123).
void pick_up_step() {
  int16_t& s = loader_step;
  switch (s) {
    case 101:  // cycle on, W up to its home
      write_output_relay_hw(LOUTPUT_BAR_EXTEND_PUSHER, 1);
      move('W', TARGET_W_HOME);
      ++s;
      break;
    case 102: if (at('W', TARGET_W_HOME)) ++s; break;
    case 103: move_uv(TARGET_U_PICKUP, TARGET_V_PICKUP); ++s; break;  // over the pickup
    case 104: if (uv_at(TARGET_U_PICKUP, TARGET_V_PICKUP)) ++s; break;
    case 105: move('W', TARGET_W_ROTATE); ++s; break;  // down to where the head may turn
    case 106: if (at('W', TARGET_W_ROTATE)) ++s; break;
    case 107: run_rotator(loader_gripper_select == 0 ? int16_t(0) : int16_t(4)); ++s; break;  // the selected gripper down
    case 108: if (run_rotator(-1) != 0) ++s; break;
    case 109: set_gripper(loader_gripper_select, true); loader_gripper_timer = int16_t(par<LPAR_QDX_GRIP_OPEN_TIME>()); ++s; break;
    case 110: if (gripper_time_over()) ++s; break;
    case 111: move('W', TARGET_W_PICKUP); ++s; break;  // down to the part
    case 112: if (at('W', TARGET_W_PICKUP)) ++s; break;
    case 113: set_gripper(loader_gripper_select, false); loader_gripper_timer = int16_t(par<LPAR_QDX_GRIP_CLOSE_TIME>()); ++s; break;
    case 114: if (gripper_time_over()) ++s; break;
    case 115: move('W', TARGET_W_ROTATE); ++s; break;
    case 116: if (at('W', TARGET_W_ROTATE)) ++s; break;
    case 117: run_rotator(loader_rotator_wait_position); ++s; break;
    case 118: if (run_rotator(-1) != 0) ++s; break;
    case 119: move('W', TARGET_W_HOME); ++s; break;
    case 120: if (at('W', TARGET_W_HOME)) ++s; break;
    case 121: move('U', TARGET_U_HOME); ++s; break;
    case 122: if (at('U', TARGET_U_HOME)) ++s; break;
    case 123:
      end_loader_command();
      loader_gripper_select = 0;
      break;
    default: break;
  }
}

// One step of the put-away table (201-217).
void put_away_step() {
  int16_t& s = loader_step;
  switch (s) {
    case 201:
      write_output_relay_hw(LOUTPUT_BAR_EXTEND_PUSHER, 1);
      move('W', TARGET_W_HOME);
      ++s;
      break;
    case 202: if (at('W', TARGET_W_HOME)) ++s; break;
    case 203: move_uv(TARGET_U_PUTAWAY, TARGET_V_PUTAWAY); ++s; break;
    case 204: if (uv_at(TARGET_U_PUTAWAY, TARGET_V_PUTAWAY)) ++s; break;
    case 205: move('W', TARGET_W_ROTATE); ++s; break;
    case 206: if (at('W', TARGET_W_ROTATE)) ++s; break;
    case 207: run_rotator(4); ++s; break;  // gripper 2 down
    case 208: if (run_rotator(-1) != 0) ++s; break;
    case 209: move('W', TARGET_W_PUTAWAY); ++s; break;
    case 210: if (at('W', TARGET_W_PUTAWAY)) ++s; break;
    case 211: set_gripper(1, true); loader_gripper_timer = int16_t(par<LPAR_QDX_GRIP_OPEN_TIME>()); ++s; break;
    case 212: if (gripper_time_over()) ++s; break;
    case 213: move('W', TARGET_W_HOME); ++s; break;
    case 214: if (at('W', TARGET_W_HOME)) ++s; break;
    case 215:  // command 2 sends U home
      if (loader_command == 2) move('U', TARGET_U_HOME);
      ++s;
      break;
    case 216: if (loader_command != 2 || at('U', TARGET_U_HOME)) ++s; break;
    case 217:
      if (loader_command == 3) {
        s = 101;  // the pick-up follows
        break;
      }
      end_loader_command();
      break;
    default: break;
  }
}

}  // namespace

// --- axes ---

int16_t move_loader_axis(int16_t letter, int32_t target, int16_t wait) {
  const int16_t axis = loader_axis(letter);
  if (axis < 0) {
    post_alarm(ALARM_QDX_ILLEGAL_CODE);
    return 0;
  }
  const int32_t here = position_counts(axis);
  if (door_hold_active) {
    axis_target_counts[axis] = here;
    return 0;
  }
  const int32_t goal = units_to_counts(target, axis);
  if (wait) {
    if (axis_state_words[axis].load() != 0) return 0;
    if (std::llabs(int64_t(here) - goal) <= arrival_window) return 1;
  }
  axis_target_counts[axis] = goal;
  axis_state_words[axis].store(AXIS_AUX_BUSY);
  return 0;
}

void stop_loader_axis(int16_t axis) {
  if (axis < AXIS_U || axis > AXIS_W) return;
  const int64_t v = axis_velocity_regs[axis][0].load(std::memory_order_relaxed);
  const int64_t speed = v < 0 ? -v : v;
  int64_t distance;
  if (speed > axis_slow_threshold[axis].load(std::memory_order_relaxed)) {
    // Sound form: a deceleration left at 0 counts as 1, and v x v is formed in 64 bits.
    int64_t a = axis_deceleration_regs[axis][0].load(std::memory_order_relaxed);
    if (a == 0) a = 1;
    distance = speed * speed / a / 2 + axis_lag_allowance[axis].load(std::memory_order_relaxed);
  } else {
    int64_t divisor = axis_slow_divisor[axis].load(std::memory_order_relaxed);
    if (divisor == 0) divisor = 1;
    distance = speed / divisor;
  }
  if (distance > INT32_MAX / 2) distance = INT32_MAX / 2;
  const int32_t stop_at = int32_t(position_counts(axis) + (v < 0 ? -distance : distance));
  axis_target_counts[axis] = stop_at;
  axis_command_position[axis].store(stop_at, std::memory_order_relaxed);
  axis_state_words[axis].store(AXIS_AUX_BUSY);
}

// --- rotator ---

void drive_rotator_motor(int16_t direction) {
  if (direction < 0) {
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_A, 1);
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 0);
  } else if (direction > 0) {
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 1);
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_A, 0);
  } else {
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_A, 0);
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 0);
  }
}

int16_t run_rotator(int16_t target) {
  if (target >= 0) {
    rotator_target = target;
    rotator_state = 1;
  } else if (target < -1) {
    rotator_position = -1;
    return -1;
  }
  rotator_state_shown = rotator_state;
  switch (rotator_state) {
    case 1:  // start: find home first when the position is lost or the head stands between marks
      if (mark() == 0 && home() == 0) {
        rotator_position = 0;
      } else if (rotator_position == -1 || mark() != 0) {
        rotator_state = 101;
        rotator_timer = mark_timeout();
        rotator_position = -1;
        drive_rotator_motor(-1);
        return 0;
      }
      return start_rotator_step();
    case 2:  // waits to leave the mark it stands on
      if (--rotator_timer <= 0) return rotator_failure();
      if (mark() != 0) {
        rotator_state = 3;
        rotator_timer = mark_timeout();
      }
      return 0;
    case 3:  // waits for the next mark
      if (--rotator_timer <= 0) return rotator_failure();
      if (mark() != 0) return 0;
      rotator_position = int16_t(rotator_position + rotator_step_direction);
      if (rotator_position == rotator_target) {
        drive_rotator_motor(0);
        rotator_state = 0;
        return 1;
      }
      rotator_state = 2;
      rotator_timer = mark_timeout();
      return 0;
    case 101:  // home search: the next mark
      if (--rotator_timer <= 0) return rotator_failure();
      if (mark() == 0) {
        rotator_position = int16_t(rotator_position - 1);
        if (rotator_position < -(par<LPAR_QDX_MAX_POSITIONS>() + 2)) {
          drive_rotator_motor(0);  // ran out of positions: the count stands as it is
          return rotator_failed;
        }
        rotator_state = 102;
        rotator_timer = mark_timeout();
      }
      return 0;
    case 102:  // home search: on a mark, is it home?
      if (--rotator_timer <= 0) return rotator_failure();
      if (mark() == 0 && home() == 0) {
        drive_rotator_motor(0);
        rotator_position = 0;
        rotator_state = 103;
        rotator_timer = int16_t(par<LPAR_QDX_ROTATOR_SETTLE>());
      } else if (mark() != 0) {
        rotator_state = 101;
        rotator_timer = mark_timeout();
      }
      return 0;
    case 103:  // settling at home, then the positioning starts over
      if (--rotator_timer <= 0) rotator_state = 1;
      return 0;
    default:
      rotator_position = -1;
      return rotator_failed;
  }
}

void run_rotator_jog() {
  if (rotator_jog_state == 0) return;
  const int32_t late = int32_t(uint32_t(tick_count.load(std::memory_order_relaxed)) - uint32_t(rotator_jog_deadline));
  // Sound form: a jog whose awaited input never comes ends after QDX ROTATOR TIME OT ticks past its deadline.
  const auto time_out = [late] {
    if (late <= par<LPAR_QDX_ROTATOR_TIME_OT>()) return;
    write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 0);
    rotator_jog_state = 0;
    rotator_position = -1;
    post_alarm(ALARM_QDX_GRIPPER_TIMEOUT);
  };
  switch (rotator_jog_state) {
    case 2:  // find home, where mark and home both read 0
      if (mark() != 0 || home() != 0) {
        // A mark passing is progress: the time-out counts from the last one.
        if (mark() == 0 && late > 0) rotator_jog_deadline = tick_count.load(std::memory_order_relaxed);
        else time_out();
        return;
      }
      rotator_jog_state = 1;
      rotator_jog_deadline = tick_count.load(std::memory_order_relaxed) + ticks_per_second / 3;
      rotator_position = 0;
      return;
    case 1:  // one index step: the next mark once the head has left this one
      if (late <= 0) return;
      if (mark() != 0) {
        time_out();
        return;
      }
      write_output_relay_hw(LOUTPUT_DEVICE_MOTOR_B, 0);
      rotator_jog_state = 0;
      rotator_position = int16_t(rotator_position + 1);
      if (rotator_position > rotator_last_position) rotator_position = 0;
      return;
    default: return;
  }
}

// --- the sequence ---

int16_t run_parts_loader_sequence() {
  if (loader_step == 0 || estop_pressed_word.load() != 0) return 0;
  const int16_t step = loader_step;
  if (step == LOADER_STEP_PAUSE) {
    if (!pause_requested()) loader_step = loader_saved_step;
    return 0;
  }
  if (pause_requested()) {
    switch (kind_of(step)) {
      case step_kind::command:
        loader_saved_step = step;
        loader_step = LOADER_STEP_PAUSE;
        return 0;
      case step_kind::wait:
        loader_saved_step = int16_t(step - 1);
        loader_step = LOADER_STEP_PAUSE;
        if (step == 104 || step == 204) {
          stop_loader_axis(AXIS_U);
          if (v_enabled()) stop_loader_axis(AXIS_V);
        } else {
          stop_loader_axis(AXIS_W);
        }
        return 0;
      case step_kind::other: break;
    }
  }
  if (step >= 101 && step <= 123) pick_up_step();
  else if (step >= 201 && step <= 217) put_away_step();
  return loader_step == 0 ? int16_t(1) : int16_t(0);
}

void reset_parts_loader_sequence_words() {
  rotator_position = -1;
  rotator_state = 0;
  rotator_target = 0;
  rotator_step_direction = 0;
  rotator_timer = 0;
  rotator_state_shown = 0;
  rotator_jog_state = 0;
  rotator_jog_deadline = 0;
}
