// The side-mount carousel: a background task turns it to the pocket that the
// command executor or the cage panel asks for (carousel_request), counting
// pockets on the motor carousel or reading the angle of the servo carousel,
// and reports a fault as a negative number parked in tc_target_pocket. Also
// the servo carousel's geometry and moves that the recovery uses. CNC thread.
#include "toolchanger/tool_changer.h"

#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "offsets/pocket_table.h"

// 1 asks for the next loaded pocket upwards and 2 for the next one downwards; 0 means no step is
// waiting. find_next_loaded_pocket clears it once a search has run.
int16_t manual_step_request;
int16_t manual_search_state;
// The request the running motor move was started for. motor_arrival compares it with
// carousel_request to notice that the goal changed on the way.
int16_t carousel_last_request;

namespace {
constexpr int32_t full_turn = 360000;  // units of 0.001 degree
constexpr int32_t at_pocket_counts = 50;

// Inputs above 32 live in the second bank, which is numbered from 1 again: input 33 is read there
// as number 1.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
bool cage_door_bit() { return (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0; }
int16_t tools() { return int16_t(par<PAR_NUMBER_OF_TOOLS>()); }
// All three signs must agree before the pocket counts as up. pocket_not_up is the exact opposite,
// so a change to one must be made in the other.
bool pocket_up() { return !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) && in(INPUT_TOOL_CHANGER_IN); }
bool pocket_not_up() { return in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR) || !in(INPUT_TOOL_CHANGER_IN); }
bool manual_key_on() { return (tc_pendant_switches & 0x4) == 0; }

int32_t motor_timer;       // the motor task's time-out (calls)
int32_t air_timer;         // calls of low air allowed
int16_t guard;             // calls before the position switch is believed
int16_t up_count;          // calls the pocket has read up (state 5)
int16_t servo_timer;
int32_t servo_wait_tick;   // the stop's wait (states 11, 12)
int16_t resume_state;      // the state after the cage door closes again (13)
int16_t last_move_dir;     // -1 after a stop: the axis position is normalised first
int16_t manual_start_pocket;  // the pocket the first manual step started from

bool axis_ok() { return carousel_axis >= 0 && carousel_axis <= 9; }
int32_t axis_position_counts() { return axis_ok() ? axis_position_regs[carousel_axis][1].load(std::memory_order_relaxed) : 0; }
// Also true when carousel_axis is out of range, because get_carousel_axis_status then returns -99.
// Code that waits for the axis to become idle therefore waits on a bad axis number.
bool axis_busy() { return get_carousel_axis_status() != 0; }
bool servos_on() { return machine_ready.load(std::memory_order_relaxed) != 0; }

// --- the motor carousel ---

int16_t motor_fault(int16_t pointer, int16_t alarm) {
  tc_alarm_pointer = pointer;
  tc_alarm_code = int16_t(-alarm);
  return int16_t(-alarm);
}

// Starts the move to the request; a fault code or 0.
int16_t motor_move_start() {
  if (carousel_request == tc_current_pocket) {
    carousel_request = 0;
    carousel_task_state = 1;
    return 0;
  }
  carousel_last_request = carousel_request;
  const int16_t n = tools();
  if (carousel_request > n) return motor_fault(1, ALARM_POCKET_TOOL_TABLE_ERROR);
  // The position switch and the four motion outputs must all be off before a move starts;
  // otherwise the pocket count would begin from an unknown place.
  if (in(INPUT_TOOL_IN_POSITION) || out(OUTPUT_MOVE_TC_IN) || out(OUTPUT_MOVE_TC_OUT) || out(OUTPUT_ROTATE_TC_CW) || out(OUTPUT_ROTATE_TC_CCW))
    return motor_fault(2, ALARM_CAROUSEL_POSITIONING_ERROR);
  // Takes the shorter way round. With 24 pockets, going from 22 to 3 gives -19, then 5, so the
  // motor runs forwards; from 3 to 20 gives 17, more than 12, so it runs backwards. Exactly half a
  // turn goes forwards.
  int16_t d = int16_t(carousel_request - tc_current_pocket);
  if (d < 1) d = int16_t(d + n);
  set_carousel_motor(d > n / 2 ? -1 : 1);
  motor_timer = par<PAR_TURRET_START_DELAY>();
  carousel_task_state = 3;
  return 0;
}

int16_t motor_home_start() {
  // Homing runs backwards until the pocket-one switch reads 0. If both switches already read 0,
  // the carousel is at pocket one and nothing moves; state 2 then starts whatever request is still
  // waiting.
  if (in(INPUT_TOOL_IN_POSITION) || in(INPUT_TOOL_ONE_IN_POS)) {
    set_carousel_motor(-1);
    motor_timer = par<PAR_TURRET_START_DELAY>();
    carousel_task_state = 3;
  } else {
    tc_current_pocket = 1;
    carousel_home_request = 0;
    carousel_task_state = 2;
  }
  return 0;
}

void motor_stop_at_rest() {
  carousel_abort_request = 0;
  set_carousel_motor(0);
  carousel_request = 0;
  carousel_task_state = 1;
}

int16_t motor_arrival() {
  if (carousel_home_request != 0) {
    // Not yet at pocket one: the motor stays on and state 3 waits for the next pocket, without
    // counting, since the pocket number is not known while homing.
    if (in(INPUT_TOOL_ONE_IN_POS)) {
      if (carousel_abort_request) {
        carousel_abort_request = 0;
        set_carousel_motor(0);
        carousel_request = 0;
        carousel_task_state = 1;
      } else {
        motor_timer = par<PAR_TURRET_START_DELAY>();
        carousel_task_state = 3;
      }
      return 0;
    }
    tc_current_pocket = 1;
    carousel_home_request = 0;
    set_carousel_motor(0);
    // Homing has found pocket one. A request for another pocket pauses in state 6 with the motor
    // off, and state 2 then starts it as a normal move.
    if (carousel_request == 1 || carousel_abort_request) {
      carousel_request = 0;
      carousel_task_state = 1;
      carousel_abort_request = 0;
    } else {
      motor_timer = par<PAR_SMTC_RLY_ON_OFF_DLY>();
      carousel_task_state = 6;
    }
    return 0;
  }
  const int16_t n = tools();
  // Counts one pocket in the direction of travel and wraps at the ends: with 24 pockets, 24 plus 1
  // becomes 1, and 1 minus 1 becomes 24.
  int16_t current = int16_t(tc_current_pocket + carousel_motor_dir);
  if (current > n) current = 1;
  if (current < 1) current = n;
  tc_current_pocket = current;
  // The pocket-one switch reads 0 exactly at pocket one.
  if (!in(INPUT_TOOL_ONE_IN_POS) != (current == 1)) return motor_fault(3, ALARM_CAROUSEL_POSITIONING_ERROR);
  if (carousel_request == current || carousel_abort_request || tc_manual_state != 0) {
    motor_stop_at_rest();
  } else if (carousel_request != carousel_last_request) {
    // The goal changed during the move. The motor is switched off for the relay delay, and state 2
    // then chooses the direction afresh from the pocket just reached.
    set_carousel_motor(0);
    motor_timer = par<PAR_SMTC_RLY_ON_OFF_DLY>();
    carousel_task_state = 6;
  } else {
    motor_timer = par<PAR_TURRET_START_DELAY>();
    carousel_task_state = 3;
  }
  return 0;
}

// A move that RESET or E-STOP aborted while its motor stands switched off
// (the E-STOP drops the rotate outputs; the carousel stops where it was):
// no pocket will be reached to end it at, so it ends here, at rest, and
// the carousel is left between pockets for the recovery to home.
bool aborted_with_motor_off() {
  return carousel_abort_request != 0 && (carousel_task_state == 3 || carousel_task_state == 4) &&
         !out(OUTPUT_ROTATE_TC_CW) && !out(OUTPUT_ROTATE_TC_CCW);
}

void run_motor_carousel_task() {
  // Tested ahead of the states, because with the motor off the position switch would not change
  // and state 3 or 4 would end in a time-out fault.
  if (aborted_with_motor_off()) {
    motor_stop_at_rest();
    return;
  }
  int16_t f = 0;
  // State 1 waits for a request, 2 checks air, pocket and motor, 3 waits for the position switch
  // to come on and 4 for it to drop, which counts one pocket. State 5 waits for the pocket to come
  // up and 6 lets the motor relays settle; both return to 2.
  switch (carousel_task_state) {
    case 0:
      carousel_task_state = 1;
      break;
    case 1:
      if (tick_count.load(std::memory_order_relaxed) - pocket_settle_tick >= par<PAR_POCKET_UP_SETTLE>() &&
          carousel_request > 0) {
        air_timer = 5000;
        carousel_task_state = 2;
      }
      break;
    case 2:
      if (in(INPUT_LOW_AIR_PRESSURE)) {
        // The 5000 calls are loaded on leaving state 1 and not refilled when state 2 is entered
        // again from 5 or 6, so they cover the low-air time of the whole request. The fault comes
        // on call 5001.
        if (--air_timer < 0) f = motor_fault(11, ALARM_LOW_AIR_PRESSURE);
      } else if (low_air_cancel_flag) {
        low_air_cancel_flag = 0;
        carousel_request = 0;
        carousel_task_state = 1;
      } else if (in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR)) {
        set_carousel_motor(0);
        motor_timer = par<PAR_POCKET_UP_DN_DELAY>();
        up_count = 0;
        carousel_task_state = 5;
      } else if (carousel_motor_dir != 0 || out(OUTPUT_ROTATE_TC_CW) || out(OUTPUT_ROTATE_TC_CCW)) {
        set_carousel_motor(0);
        motor_timer = par<PAR_SMTC_RLY_ON_OFF_DLY>();
        carousel_task_state = 6;
      } else {
        f = carousel_home_request != 0 ? motor_home_start() : motor_move_start();
        guard = 15;
      }
      break;
    case 3:
      f = check_pocket_up();
      if (--motor_timer <= 0) f = motor_fault(1, ALARM_CAROUSEL_POSITION_TIMEOUT);
      // The switch is ignored for the first 14 calls after guard is set to 15 and believed from
      // the 15th, so the signal of the pocket being left is not taken for the next one.
      if (--guard <= 0 && in(INPUT_TOOL_IN_POSITION)) {
        motor_timer = par<PAR_TURRET_STOP_DELAY>();
        guard = 15;
        carousel_task_state = 4;
      }
      break;
    case 4:
      f = check_pocket_up();
      if (--motor_timer <= 0) f = motor_fault(2, ALARM_CAROUSEL_POSITION_TIMEOUT);
      if (f == 0 && --guard <= 0 && !in(INPUT_TOOL_IN_POSITION)) {
        f = motor_arrival();
        guard = 15;
      }
      break;
    case 5:
      // The pocket must read up on 101 calls in a row; one contrary reading starts the count
      // again. The time-out is not refilled, so a flickering switch still ends in the fault.
      if (--motor_timer <= 0) f = motor_fault(3, ALARM_CAROUSEL_POSITION_TIMEOUT);
      if (in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR))
        up_count = 0;
      else if (++up_count > 100)
        carousel_task_state = 2;
      break;
    case 6:
      f = check_pocket_up();
      if (--motor_timer <= 0) carousel_task_state = 2;
      break;
    default:
      f = motor_fault(1, ALARM_CAROUSEL_POSITIONING_ERROR);
      break;
  }
  // The fault is written as a negative number to both words. track_carousel_request clears the
  // request on its next pass, and the value in tc_target_pocket stays until the executor turns it
  // into an alarm.
  if (f != 0) {
    set_carousel_motor(0);
    if (f > 0) f = int16_t(-f);
    carousel_request = f;
    tc_target_pocket = f;
    carousel_task_state = 1;
    carousel_home_request = 0;
  }
}

// --- the servo carousel ---

void servo_finish(int16_t b) {
  // Negative parks a fault and makes the current pocket unknown, positive records the pocket
  // reached, and 0 leaves the pocket number as it is. In all three cases the request and the abort
  // are dropped.
  if (b < 0) {
    tc_target_pocket = b;
    tc_current_pocket = 0;
  } else if (b > 0) {
    tc_current_pocket = b;
  }
  // stop_carousel_axis also sets last_move_dir to -1, which sends the next move through state 7
  // first.
  if (axis_busy()) stop_carousel_axis();
  carousel_abort_request = 0;
  carousel_request = 0;
  carousel_task_state = 0;
}

bool settled() { return tick_count.load(std::memory_order_relaxed) - pocket_settle_tick > par<PAR_POCKET_UP_SETTLE>(); }

void run_servo_carousel_task() {
  // This call also reloads carousel_axis from its parameter, which the axis helpers used below
  // depend on.
  if (!is_carousel_axis_zeroed()) return;
  const int16_t n = tools();
  switch (carousel_task_state) {
    case 0: {
      if (axis_busy()) return;
      carousel_abort_request = 0;
      const int16_t p = compute_servo_carousel_pocket();
      tc_current_pocket = p < 0 ? int16_t(0) : p;
      if (carousel_request > n) {
        tc_alarm_pointer = 36;
        tc_alarm_code = int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR);
        return servo_finish(int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR));
      }
      if (carousel_request == tc_current_pocket) return servo_finish(tc_current_pocket);
      carousel_task_state = 1;
      return;
    }
    case 1:
      if (settled()) {
        air_timer = 5000;
        carousel_task_state = 2;
      } else if (carousel_abort_request) {
        servo_finish(compute_servo_carousel_pocket());
      }
      return;
    case 2:
      if (in(INPUT_LOW_AIR_PRESSURE)) {
        if (--air_timer < 0) {
          tc_alarm_pointer = 10;
          tc_alarm_code = int16_t(-ALARM_LOW_AIR_PRESSURE);
          return servo_finish(int16_t(-ALARM_LOW_AIR_PRESSURE));
        }
        if (carousel_abort_request) servo_finish(compute_servo_carousel_pocket());
        return;
      }
      carousel_task_state = 3;
      return;
    case 3:
      if (pocket_not_up()) {
        if (check_changer_idle() == 0) set_pocket_solenoid(1);
        servo_timer = 5000;
        carousel_task_state = 4;
      } else {
        carousel_task_state = 6;
      }
      return;
    case 4:
      if (pocket_not_up()) {
        // When the 5000 calls have run out, check_pocket_up is asked on each call and the request
        // ends only if it returns a fault.
        if (--servo_timer < 0) {
          const int16_t b = check_pocket_up();
          if (b != 0) servo_finish(b);
        }
      } else {
        mark_pocket_tick(tick_count.load(std::memory_order_relaxed));
        carousel_task_state = 5;
      }
      return;
    case 5:
      if (settled()) carousel_task_state = 6;
      return;
    case 6: {
      const int16_t p = get_servo_carousel_pocket();
      if (p < 0) return servo_finish(p);
      tc_current_pocket = p;
      if (carousel_abort_request) {
        if (p > 0) servo_finish(p);
        return;
      }
      if (p == carousel_request) return servo_finish(p);
      carousel_task_state = last_move_dir == -1 ? 7 : 8;
      return;
    }
    case 7: {
      // Brings the position into the range above minus one full turn up to and including 0, one
      // turn per call, as the pocket angles lie there. A position of 90000 units becomes -270000,
      // and -400000 becomes -40000.
      const int32_t pos = axis_position_counts();
      if (pos > 0)
        shift_carousel_turns(-1);
      else if (pos <= units_to_counts(-full_turn, carousel_axis))
        shift_carousel_turns(1);
      else {
        last_move_dir = 0;
        carousel_task_state = 8;
      }
      return;
    }
    case 8: {
      const int16_t p = compute_servo_carousel_pocket();
      if (p < 0) return servo_finish(p);
      if (carousel_abort_request) return servo_finish(p);
      tc_current_pocket = p;
      if (p == carousel_request) return servo_finish(p);
      if (const int16_t b = choose_servo_carousel_way(p, carousel_request); b != 0) return servo_finish(b);
      servo_timer = 100;
      carousel_task_state = 9;
      return;
    }
    case 9:
      // The count runs only while the servo is ready, because the test on its left stops the
      // decrement otherwise.
      if (carousel_servo_ready && --servo_timer < 1) {
        const int16_t b = start_servo_carousel_move(carousel_request);
        if (b < 0) return servo_finish(b);
        servo_timer = 500;
        carousel_task_state = 10;
      }
      return;
    case 10:
      // The 500 calls count only while the axis is idle, so they are settling time after the move
      // and not a limit on its length.
      if (!axis_busy() && --servo_timer < 1) {
        const int16_t p = get_servo_carousel_pocket();
        if (p < 1 || p != carousel_request) {
          tc_alarm_pointer = 23;
          tc_alarm_code = int16_t(-ALARM_CAROUSEL_POSITIONING_ERROR);
          return servo_finish(int16_t(-ALARM_CAROUSEL_POSITIONING_ERROR));
        }
        return servo_finish(p);
      }
      if (carousel_abort_request) {
        stop_carousel_axis();
        servo_wait_tick = tick_count.load(std::memory_order_relaxed) + 25;
        carousel_task_state = 11;
      } else if (cage_door_bit() && in(INPUT_AUTO_DOOR_SWITCH_2)) {
        stop_carousel_axis();
        servo_wait_tick = tick_count.load(std::memory_order_relaxed) + 25;
        // Once the cage is closed, state 9 starts the move again to the same request, from
        // wherever the axis stopped.
        resume_state = 9;
        carousel_task_state = 12;
      }
      return;
    case 11:
      if (tick_count.load(std::memory_order_relaxed) > servo_wait_tick && !axis_busy())
        servo_finish(compute_servo_carousel_pocket());
      return;
    case 12:
      if (tick_count.load(std::memory_order_relaxed) > servo_wait_tick && !axis_busy()) carousel_task_state = 13;
      return;
    case 13:
      if (cage_door_bit() && !in(INPUT_AUTO_DOOR_SWITCH_2)) carousel_task_state = resume_state;
      return;
    default:
      tc_alarm_pointer = 24;
      tc_alarm_code = int16_t(-ALARM_CAROUSEL_POSITIONING_ERROR);
      servo_finish(int16_t(-ALARM_CAROUSEL_POSITIONING_ERROR));
      return;
  }
}

}  // namespace

// --- geometry ---

// The pitch of one pocket (negative: the pockets count backwards); 0 without pockets.
static int32_t pocket_pitch() {
  const int32_t n = tools();
  // With 24 pockets the pitch is -15000. The division drops any remainder, so with 7 pockets it is
  // -51428.
  return n > 0 ? -full_turn / n : 0;
}

int32_t carousel_pocket_angle(int16_t pocket) { return int32_t(pocket - 1) * pocket_pitch(); }

// The pocket at a position in units; 0 when the carousel has no pockets.
static int16_t pocket_at(int32_t p) {
  const int32_t s = pocket_pitch();
  if (s == 0) return 0;
  // Adding half a pitch rounds to the nearest pocket. With 24 pockets, -38000 becomes -45500,
  // which divides to 3 and gives pocket 4, whose angle is -45000. A positive remainder is first
  // taken down one turn so the division cannot give a negative pocket.
  int32_t q = (p + s / 2) % full_turn;
  if (q > 0) q -= full_turn;
  return int16_t(q / s + 1);
}

int16_t is_carousel_axis_zeroed() {
  carousel_axis = int16_t(par<PAR_TC_CAROUSEL_AXIS>());
  return axis_ok() && axis_zeroed[carousel_axis].load(std::memory_order_relaxed) == -1 ? 1 : 0;
}

int16_t is_servo_carousel_at(int16_t pocket) {
  if (!axis_ok() || pocket_pitch() == 0) return 0;
  const int32_t want = units_to_counts(carousel_pocket_angle(pocket), carousel_axis);
  const int32_t d = axis_position_counts() - want;
  return d > -at_pocket_counts && d < at_pocket_counts ? 1 : 0;
}

int16_t compute_servo_carousel_pocket() {
  // Returns the nearest pocket even when the axis stands between two. get_servo_carousel_pocket
  // instead returns 0 unless the position is within at_pocket_counts of the pocket.
  if (!is_carousel_axis_zeroed() || axis_busy()) {
    tc_alarm_pointer = 2;
    return int16_t(-ALARM_TOOL_CAROUSEL_AXIS_NOT_ZEROED);
  }
  return pocket_at(counts_to_units(axis_position_counts(), carousel_axis));
}

int16_t get_servo_carousel_pocket() {
  if (!is_carousel_axis_zeroed() || axis_busy()) return int16_t(-ALARM_TOOL_CAROUSEL_AXIS_NOT_ZEROED);
  const int16_t p = pocket_at(counts_to_units(axis_position_counts(), carousel_axis));
  return p > 0 && is_servo_carousel_at(p) ? p : int16_t(0);
}

int16_t get_carousel_axis_status() {
  if (!axis_ok()) return -99;
  return axis_command_word[carousel_axis].load(std::memory_order_relaxed);
}

void set_carousel_axis_status(int16_t value) {
  if (axis_ok()) axis_command_word[carousel_axis].store(value);
}

void stop_carousel_axis() {
  last_move_dir = -1;
  if (servos_on() && carousel_servo_ready == 1 && axis_ok()) stop_axis_motion(carousel_axis);
}

void shift_carousel_turns(int16_t turns) {
  if (!axis_ok()) return;
  const int32_t shift = units_to_counts(int32_t(turns) * full_turn, carousel_axis);
  // All position registers and the command position move by the same amount, so their differences
  // stay as they were: the turn is renumbered, not driven.
  for (auto& r : axis_position_regs[carousel_axis]) r.fetch_add(shift);
  axis_command_position[carousel_axis].fetch_add(shift);
}

int16_t start_servo_carousel_move(int16_t pocket) {
  if (!pocket_up()) {
    if (const int16_t r = check_pocket_up(); r != 0) return r;
  }
  if (carousel_servo_ready && axis_ok()) {
    // The pocket is unknown while the carousel turns. The target is stored before the status,
    // whose non-zero value makes axis_busy true.
    tc_current_pocket = 0;
    const int32_t target = units_to_counts(carousel_pocket_angle(pocket), carousel_axis);
    axis_position_regs[carousel_axis][2].store(target);
    axis_command_position[carousel_axis].store(target);
    set_carousel_axis_status(14);
  }
  return 0;
}

int16_t choose_servo_carousel_way(int16_t from, int16_t to) {
  if (!pocket_up()) {
    if (const int16_t r = check_pocket_up(); r != 0) return r;
  }
  const int16_t d = int16_t(to - from);
  const int32_t pos = axis_position_counts();
  // When the direct way exceeds half a turn, the position is shifted so the move crosses pocket
  // one. With 24 pockets, from 2 to 23, -15000 becomes -375000 and the target -330000 is then
  // 45000 away, three pockets, instead of 315000.
  if ((d < 0 ? -d : d) > tools() / 2 && pos <= 0 && pos > units_to_counts(-full_turn, carousel_axis))
    shift_carousel_turns(d < 0 ? 1 : -1);
  return 0;
}

void queue_carousel_axis_move(int32_t value, int16_t axis) {
  if (axis < 0 || axis > 9) return;
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.target[axis] = value;
  r.kind[axis] = 2;
  axis_targets[axis] = value;
  commit_motion_block();
}

void bump_servo_carousel(int16_t dir) {
  if (!pocket_up() || !axis_ok()) return;
  const int16_t axis = carousel_axis;
  const int32_t step = par<PAR_CAROUSEL_BUMP_TIME>();
  int32_t target = axis_targets[axis] + (dir == 1 ? -step : step);
  if (target <= -full_turn || target >= full_turn) {
    // Crossing a full turn: the move ends there and the axis is unwound.
    const int32_t turns = target / full_turn;
    queue_carousel_axis_move(target, axis);
    queue_axis_offset_block(axis, units_to_counts(-turns * full_turn, axis));
    axis_targets[axis] = 0;
  } else {
    // Keeps the axis at or below 0. From 0 with a step of 5000 upwards, the axis is first offset
    // by one turn and the move then goes to -355000.
    if (target > 0) {
      queue_axis_offset_block(axis, units_to_counts(-full_turn, axis));
      target -= full_turn;
    }
    queue_carousel_axis_move(target, axis);
  }
  // A bump can end between pockets, so the pocket number no longer holds.
  tc_current_pocket = 0;
}

int16_t carousel_axis_may_move(int16_t axis) {
  if (axis != side_mount_arm_axis()) return 1;
  if ((par<PAR_AIR_TC_DOOR_DELAY>() != 0 || tool_changer_type() == 10) && in(INPUT_APC_DOOR)) return 0;
  return 1;
}

// --- the background ---

void run_side_mount_background_task() {
  if (par<PAR_CAROUSEL_TYPE>() == 2) {
    const bool not_up = in(INPUT_TOOL_CHANGER_OUT) || (!in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR));
    const bool debug_tcr = current_display == DISPLAY_TC_RECOVERY && debug_display_mode == DEBUG_DISPLAY_MODE_ON;
    // The comma expression calls is_carousel_axis_zeroed only to refresh carousel_axis before
    // axis_busy uses it; its result is dropped.
    if (not_up && (is_carousel_axis_zeroed(), axis_busy()) && !debug_tcr) {
      tc_alarm_pointer = 1;
      tc_alarm_code = int16_t(-ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
      stop_carousel_axis();
      tc_target_pocket = int16_t(-ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
      post_alarm(ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
    }
  }
  if (tool_changer_type() == 10)
    run_cage_changer_task();
  else
    run_side_mount_carousel_task();
}

void run_side_mount_carousel_task() {
  if (tc_command != 0 && tc_command != SMTC_MANUAL_EXIT && tc_command != SMTC_FINAL_CHECK) return;
  // Tracked before the servo test, so faults are still parked and the cage panel still followed
  // with the servos off.
  track_carousel_request();
  if (!servos_on() || carousel_request <= 0) return;
  if (par<PAR_CAROUSEL_TYPE>() < 2)
    run_motor_carousel_task();
  else if (par<PAR_CAROUSEL_TYPE>() == 2)
    run_servo_carousel_task();
}

// --- request tracking and the cage panel ---

int16_t find_next_loaded_pocket() {
  if (!cage_door_bit() || !manual_key_on()) return 0;
  if (manual_search_state == 1) {
    if (tc_command != 0 || carousel_request != 0) return 0;
    manual_search_state = 2;
  }
  if (manual_search_state != 2) return 0;
  const int16_t n = tools();
  int16_t p = tc_current_pocket, found = 0;
  // Tries each pocket once round the ring, ending with the starting one, and skips those flagged
  // '-'. From an unknown pocket 0 an upward step begins at 1 and a downward step at the last
  // pocket. If none qualifies the result is 0, which requests no move.
  for (int16_t tries = 0; tries < n && manual_step_request != 0; ++tries) {
    if (manual_step_request == 1)
      p = int16_t(p >= n ? 1 : p + 1);
    else
      p = int16_t(p <= 1 ? n : p - 1);
    if (p >= 0 && p < pocket_table_size && pocket_flags[p] != '-') {
      found = p;
      break;
    }
  }
  manual_step_request = 0;
  return found;
}

void track_carousel_request() {
  if (carousel_request < 0) {
    tc_target_pocket = carousel_request;
    carousel_request = 0;
    carousel_task_state = 0;
  }
  // A parked fault freezes the tracking, including the cage panel, until tc_target_pocket is
  // cleared.
  if (tc_target_pocket < 0) return;
  if (cage_door_bit()) {
    const bool cage_open = in(INPUT_AUTO_DOOR_SWITCH_2);
    const bool up = !in(INPUT_TOOL_CHANGER_OUT) && in(INPUT_TOOL_CHANGER_IN);
    if ((tc_manual_state == 10 || tc_manual_state == 20) && !cage_open && carousel_request == 0 &&
        manual_step_request == 0) {
      if ((tc_pendant_switches & 0x2) == 0)
        manual_step_request = 1;
      else if ((tc_pendant_switches & 0x1) == 0)
        manual_step_request = 2;
    }
    // State 0 is automatic running, 10 has the manual key on, 20 is stepping through pockets and
    // 40 waits for the cage to be closed before going back to 0.
    switch (tc_manual_state) {
      case 10:
        if (cage_open) {
          tc_manual_state = 40;
        } else if (!manual_key_on()) {
          tc_manual_state = 0;
          manual_step_request = 0;
        } else if (manual_step_request != 0 && tc_change_active == 0 && up) {
          manual_start_pocket = tc_current_pocket;
          request_manual_pocket_search();
          carousel_request = find_next_loaded_pocket();
          tc_manual_state = 20;
        }
        break;
      case 20:
        if (cage_open) {
          manual_step_request = 0;
        } else if (tc_change_active == 0 && up) {
          if (!manual_key_on() && carousel_request == 0) {
            // Turning the key off after stepping sends the carousel back to the pocket the first
            // step started from.
            carousel_request = manual_start_pocket;
            tc_manual_state = 40;
          } else if (manual_step_request != 0) {
            request_manual_pocket_search();
            carousel_request = find_next_loaded_pocket();
          }
        }
        break;
      case 40:
        if (!cage_open) {
          tc_manual_state = 0;
          manual_step_request = 0;
        }
        break;
      default:
        if (cage_open) {
          carousel_abort_request = 1;
          tc_manual_state = 40;
        } else if (manual_key_on()) {
          tc_manual_state = 10;
        }
        break;
    }
    // While the panel is in manual, tc_target_pocket is not followed; it is taken up again once
    // the state is back at 0.
    if (tc_manual_state != 0) return;
  }
  if (carousel_request != 0) {
    // A target that changes during a move replaces the running request; the motor task notices
    // this at the next pocket.
    if (tc_target_pocket > 0 && carousel_request != tc_target_pocket) carousel_request = tc_target_pocket;
  } else if (tc_current_pocket == tc_target_pocket) {
    tc_target_pocket = 0;
  } else if (tc_target_pocket > 0) {
    carousel_request = tc_target_pocket;
  } else if (carousel_task_state != 0) {
    carousel_task_state = 0;
  }
}

void reset_side_mount_carousel_words() {
  // Clears only the words defined in this file. Shared ones such as carousel_request and
  // carousel_task_state are left as they are.
  manual_step_request = manual_search_state = carousel_last_request = 0;
  motor_timer = air_timer = 0;
  guard = up_count = servo_timer = 0;
  servo_wait_tick = 0;
  resume_state = last_move_dir = manual_start_pocket = 0;
}
