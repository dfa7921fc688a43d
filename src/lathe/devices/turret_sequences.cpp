// The turret device sequences' dispatchers, their shared steps and the servo
// turret (types 0, 1, 4): unclamp, the waits with their fault alarms, clamp
// and the tool selection. A servo fault goes to the controller alarm word
// (posted by the control's periodic service), switches the unclamp output
// off and ends the command. Controller side: see turret_sequences.h.
#include "lathe/devices/turret_sequences.h"

#include <cstdlib>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "emulator/hw_hooks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/turret.h"
#include "lathe/devices/turret_steps.h"

// Advances turret device commands one call at a time. run_turret_device_command picks a code
// family by turret type and passes it to dispatch_turret_step, which stores a new code and calls
// its step function with start 1; later calls with -1 look the stored code up again and continue
// it until it returns non-zero. The families share one set of step, timer and debounce words, so
// two sequences cannot overlap. The servo steps pair a start with a wait, and the clamp wait also
// settles status, usage count and position. The other functions supply station arithmetic, the
// choice of rotation and the motor turrets' fault ending.
int16_t turret_device_step_code;
int16_t turret_device_step;
int16_t turret_device_timer;
int16_t turret_device_debounce;
int16_t turret_unclamped_flag;
int16_t turret_axis_i_gain;
int16_t turret_method_seen;

namespace {

constexpr int16_t turret_type_servo = 1, turret_type_servo_air = 4;
constexpr int16_t debounce_calls = 5;
constexpr int16_t fault_low_air_stored = -ALARM_LOW_AIR_PRESSURE;  // stored negated: the controller reports it so

int16_t offset_seen;

int16_t type() { return tool_changer_type(); }
int16_t in(int16_t n) { return read_input(n); }
int32_t i_gain() { return get_axis_parameter(KIND_I_GAIN, TURRET_AXIS); }

// The servo family's fault: the alarm to the controller alarm word, the
// unclamp output off, the command done.
int16_t servo_fault(int16_t alarm) {
  pending_fault_alarm.store(alarm);
  write_output_relay_hw(LOUTPUT_TURRET_UNCLAMP, 0);
  set_controller_mailbox_pending(0);
  // The 1 ends the sequence just as success does, so callers can return this result directly; the
  // stored alarm is what tells the two apart.
  return 1;
}

// 1002: the unclamp output on.
int16_t servo_start_unclamp(int16_t) {
  const int16_t t = type();
  if (t != turret_type_servo && t != turret_type_servo_air) return 1;
  set_machine_status_bit(STATUS_TURRET_UNCLAMPED, true);
  turret_unclamped_flag = 1;
  write_output_relay_hw(LOUTPUT_TURRET_UNCLAMP, 1);
  // Type 1 gets its gain together with the output; type 4 gets it only after servo_wait_unclamped
  // has run its time and passed the air check.
  if (t == turret_type_servo) turret_axis_i_gain = int16_t(i_gain());
  return 1;
}

// 1003: type 1 waits for the lock switch to open and the unlock switch to
// close; type 4 waits its time and checks the air.
int16_t servo_wait_unclamped(int16_t start) {
  const int16_t t = type();
  if (t != turret_type_servo && t != turret_type_servo_air) return 1;
  // The dispatcher leaves the step at 0, which has no case below and would end the wait at once,
  // so the start call must move it to 1.
  if (start) turret_device_step = 1;
  switch (turret_device_step) {
    case 1:
      turret_device_timer = int16_t(par<LPAR_TURRET_UNLK_ERRTIME>());
      turret_device_step = 2;
      return 0;
    case 2:
      // The count drops before the test: a parameter of 3 gives 2, 1, 0 and expires on the third
      // call after loading, while 0 or 1 expires on the first. For type 1 this is a time limit,
      // for type 4 the whole wait.
      if (--turret_device_timer <= 0) {
        if (t == turret_type_servo) return servo_fault(ALARM_SHUTTLE_IN_FAULT);
        if (in(INPUT_LOW_AIR_PRESSURE)) return servo_fault(fault_low_air_stored);
        turret_axis_i_gain = int16_t(i_gain());
        return 1;
      }
      // The lock switch has to open first; step 3 then gives the unlock switch a time limit of its
      // own.
      if (t == turret_type_servo && in(LINPUT_TURRET_LOCKED) == 0) {
        turret_device_timer = int16_t(par<LPAR_TURRET_LOCK_ERRTIME>());
        turret_device_step = 3;
      }
      return 0;
    case 3:
      // The limit is tested before the switches, so on the last call a fault wins even if the
      // switches have just become right.
      if (--turret_device_timer <= 0) return servo_fault(ALARM_SHUTTLE_IN_FAULT);
      return in(LINPUT_TURRET_UNLOCKED) == 1 && in(LINPUT_TURRET_LOCKED) == 0 ? 1 : 0;
    default:
      return 1;
  }
}

// 1004: the unclamp output off (every servo type).
int16_t servo_start_clamp(int16_t) {
  write_output_relay_hw(LOUTPUT_TURRET_UNCLAMP, 0);
  turret_axis_i_gain = 0;
  return 1;
}

// The end of a clamp, also by a fault: the turret counts as clamped, the
// change is counted, and the air turret's axis must stand at its station.
void finish_servo_clamp() {
  write_output_relay_hw(LOUTPUT_TURRET_UNCLAMP, 0);
  turret_unclamped_flag = 0;
  set_machine_status_bit(STATUS_TURRET_UNCLAMPED, false);
  // This counts the tool that tool_in_spindle holds now; code 1010 is the step that makes the
  // selected tool current, so its place relative to this one decides which tool is charged.
  count_tool_usage();
  if (type() != turret_type_servo_air) return;
  // Station 1 lies at 0 and each further station one ratio on; the product is formed in 64 bits so
  // that a large ratio cannot overflow it.
  const int32_t expected = held_word(int64_t(tool_in_spindle.load() - 1) * par<PAR_A_RATIO>());
  const int32_t window = get_axis_parameter(KIND_EXACT_STOP_DIST, TURRET_AXIS);
  const int32_t at = axis_position_regs[TURRET_AXIS][0].load(std::memory_order_relaxed);
  // Both limits count as in position: with 3000 expected and a window of 5, 2995 to 3005 pass. The
  // 64-bit sums keep the limits from wrapping. The sequence is already finished here, so a miss
  // only stores the alarm.
  if (at < int64_t(expected) - window || at > int64_t(expected) + window) pending_fault_alarm.store(ALARM_SHUTTLE_FAULT);
}

int16_t servo_wait_clamped_step(int16_t start) {
  const int16_t t = type();
  if (start) turret_device_step = 1;
  // Both switches must agree, so a turret between its end positions, or with both switches closed,
  // does not count as locked.
  const bool locked = in(LINPUT_TURRET_LOCKED) == 1 && in(LINPUT_TURRET_UNLOCKED) == 0;
  if (t == turret_type_servo_air) {
    if (turret_device_step == 1) {
      turret_axis_i_gain = 0;
      turret_device_timer = int16_t(par<LPAR_TURRET_LOCK_DELAY>());
      turret_device_step = 2;
      return 0;
    }
    // Type 4 reads no switch here: the clamp is taken as complete when the delay has run out.
    return --turret_device_timer <= 0 ? 1 : 0;
  }
  switch (turret_device_step) {
    case 1:
      turret_device_step = 2;
      return 0;
    case 2:
      // A turret already locked on this call finishes without a timer. Otherwise the unlock switch
      // must open (step 3) and then the lock must be confirmed (step 4), each within its own
      // limit.
      if (locked) return 1;
      turret_device_timer = int16_t(par<LPAR_TURRET_LOCK_ERRTIME>());
      turret_device_step = 3;
      return 0;
    case 3:
      if (--turret_device_timer <= 0) return servo_fault(ALARM_SHUTTLE_OUT_FAULT);
      if (in(LINPUT_TURRET_UNLOCKED) == 0) {
        turret_device_timer = int16_t(par<LPAR_TURRET_LOCK_ERRTIME>());
        turret_device_step = 4;
      }
      return 0;
    case 4:
      if (--turret_device_timer <= 0) return servo_fault(ALARM_SHUTTLE_OUT_FAULT);
      return locked ? 1 : 0;
    default:
      return 1;
  }
}

// 1005: type 1 waits for the lock switch, type 4 for its delay.
int16_t servo_wait_clamped(int16_t start) {
  const int16_t t = type();
  if (t != turret_type_servo && t != turret_type_servo_air) return 1;
  const int16_t done = servo_wait_clamped_step(start);
  // A time-out also returns 1, so after a clamp fault the unclamped status is still cleared and
  // the change still counted.
  if (done) finish_servo_clamp();
  return done;
}

// 1010: the selected tool becomes current (0 makes tool 1).
int16_t servo_select_tool(int16_t) {
  const int16_t n = turret_selected_tool;
  if (n == 0) tool_in_spindle.store(1);
  else if (n >= 1 && n <= turret_stations()) tool_in_spindle.store(n);
  set_machine_status_bit(STATUS_TOOL_NOT_SELECTED, false);
  return 1;
}

turret_step_fn servo_step(int32_t code) {
  switch (code - TURRET_SERVO_BASE) {
    case TURRET_STEP_UNCLAMP: return servo_start_unclamp;
    case TURRET_STEP_WAIT_UNCLAMPED: return servo_wait_unclamped;
    case TURRET_STEP_CLAMP: return servo_start_clamp;
    case TURRET_STEP_WAIT_CLAMPED: return servo_wait_clamped;
    case TURRET_STEP_FINISH: return servo_select_tool;
    // A null result makes dispatch_turret_step drop the stored code and report the command done.
    default: return nullptr;
  }
}

}  // namespace

// --- shared steps ---

int16_t dispatch_turret_step(int32_t code, turret_step_lookup lookup) {
  turret_step_fn f = nullptr;
  int16_t start = 0;
  if (code == -1) {
    // The lookup is repeated on every call, so if the turret type changes in mid-sequence, a
    // stored code that the new family lacks ends the sequence.
    f = turret_device_step_code != 0 ? lookup(turret_device_step_code) : nullptr;
  } else {
    f = lookup(code);
    if (f) {
      turret_device_step_code = int16_t(code);
      turret_device_step = 0;
      start = 1;
    }
  }
  if (!f) {
    turret_device_step_code = 0;
    return 1;
  }
  const int16_t done = f(start);
  // With the code cleared, a further -1 finds nothing to run and returns 1 again instead of
  // restarting the step.
  if (done) turret_device_step_code = 0;
  return done;
}

bool turret_debounced(bool held) {
  turret_device_debounce = held ? int16_t(turret_device_debounce + 1) : int16_t(0);
  // The result stays true past the fifth call while the inputs hold; turret_next_step clears the
  // count so that the next wait starts from zero.
  return turret_device_debounce >= debounce_calls;
}

void turret_next_step(int16_t n) {
  turret_device_step = n;
  turret_device_timer = 0;
  turret_device_debounce = 0;
}

int16_t turret_stations() {
  const int32_t n = par<PAR_NUMBER_OF_TOOLS>();
  // The lower bound of 1 keeps the station wrapping meaningful when the parameter is zero or
  // negative.
  return int16_t(n < 1 ? 1 : n > 32767 ? 32767 : n);
}

int16_t turret_command_tool() {
  int32_t t = turret_device_command.argument;
  // An argument of 1203 gives tool 12, while 99 stays 99; negative values pass through for the
  // caller to handle.
  if (t >= 100) t /= 100;
  return int16_t(t > 32767 ? 32767 : t < -32768 ? -32768 : t);
}

void start_turret_rotation(int16_t* cur, int16_t* target) {
  const int16_t n = turret_stations();
  const int16_t method = int16_t(get_setting(LSETTING_TOOL_CHANGE_METHOD));
  int16_t c = tool_in_spindle.load();
  if (method != turret_method_seen) c = 0;  // the tool at the station is no longer known
  turret_method_seen = method;
  if (c < 1 || c > n) c = 0;
  int16_t t = turret_command_tool();
  // This is no modulo: with 8 stations, 0 and -3 both become 8, while 9 and 20 both become 1.
  if (t <= 0) t = n;
  else if (t > n) t = 1;
  *cur = c;
  *target = t;
}

int16_t turret_offset_changed() {
  const int16_t offset = int16_t(par<LPAR_TOOL_TURRET_OFFSET>());
  // The remembered value is 0 after a reset, so the first call with a non-zero offset reports a
  // change.
  if (offset == offset_seen) return 0;
  offset_seen = offset;
  return 1;
}

int16_t turret_tool_to_position(int16_t tool) {
  const int16_t n = turret_stations();
  const int32_t offset = par<LPAR_TOOL_TURRET_OFFSET>();
  if (offset <= 0 || offset > n) return tool;
  int32_t p = tool + offset;
  // One correction is enough because the offset is at most n: with 8 stations and offset 3, tool 7
  // gives 10 and so position 2.
  if (p > n) p -= n;
  else if (p < 1) p += n;
  return int16_t(p);
}

int16_t turret_position_to_tool(int16_t position) {
  const int16_t n = turret_stations();
  const int32_t offset = par<LPAR_TOOL_TURRET_OFFSET>();
  if (offset <= 0 || offset > n) return position;
  int32_t t = position - offset;
  if (t > n) t -= n;
  else if (t < 1) t += n;
  return int16_t(t);
}

turret_rotation_rec compute_turret_rotation(int16_t cur, int16_t target) {
  const int16_t n = turret_stations();
  int16_t mode = 3;
  if (get_setting(LSETTING_TOOL_CHANGE_DIRECTION) != 0 && (turret_direction_mode == 17 || turret_direction_mode == 18))
    mode = turret_direction_mode == 17 ? 1 : 2;
  else if ((common_switch_2() & LCS2_TC_FWD_CW) || get_setting(LSETTING_TOOL_CHANGE_DIRECTION) != 0)
    mode = 1;
  turret_rotation_rec r{1, 0};
  switch (mode) {
    case 1:
      // A target equal to the current station gives a full turn of n here and in mode 2, but a
      // count of 0 in the shortest-way mode.
      r.count = int16_t(target - cur <= 0 ? target - cur + n : target - cur);
      break;
    case 2:
      r.direction = -1;
      r.count = int16_t(cur - target <= 0 ? cur - target + n : cur - target);
      break;
    default:
      r.count = int16_t(target - cur);
      if (r.count < 0) {
        r.direction = -1;
        r.count = int16_t(-r.count);
      }
      // Past half a turn the other way is shorter: from 1 to 7 of 8 stations, 6 forward becomes 2
      // reverse. Exactly half keeps its direction, so 1 to 5 runs forward and 5 to 1 reverse.
      if (r.count > n / 2) {
        r.direction = int16_t(-r.direction);
        r.count = int16_t(n - r.count);
      }
      break;
  }
  return r;
}

void motor_turret_fault(int16_t alarm) {
  post_alarm(alarm);
  set_controller_mailbox_pending(0);
  // With 0 stored, count_tool_usage charges no tool and the next start_turret_rotation reports the
  // current station as unknown.
  tool_in_spindle.store(0);
}

void set_machine_status_bit(int16_t bit, bool on) {
  // The argument is a mask, not a bit number; the other status bits keep their values.
  machine_status_bits = on ? int16_t(machine_status_bits | bit) : int16_t(machine_status_bits & ~bit);
}

// --- the entries ---

int16_t run_turret_device_command(int32_t code) {
  switch (type()) {
    case 2: return dispatch_turret_step(code, motor_2_lookup);
    case 3: return dispatch_turret_step(code, motor_3_lookup);
    // Every type other than 2 and 3 lands here; apart from 1 and 4, the unclamp and both waits
    // then finish at once.
    default: return dispatch_turret_step(code, servo_step);
  }
}

void reset_turret_sequence_words() {
  turret_device_step_code = 0;
  turret_device_step = 0;
  turret_device_timer = 0;
  turret_device_debounce = 0;
  turret_unclamped_flag = 0;
  turret_axis_i_gain = 0;
  // With 0 remembered, the first rotation start under a non-zero method setting treats the tool at
  // the station as unknown.
  turret_method_seen = 0;
  offset_seen = 0;
}
