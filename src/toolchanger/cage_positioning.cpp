// The cage changer's carousel positioning: the motor carousel counts pockets
// past its position switch, the servo carousel reads its pocket from the
// axis angle; both stop for an open cage door and go on in the same
// direction when it is closed. On top of them the positioning with staging
// brings a requested pocket in front, first returning a staged tool to its
// own pocket and then staging the requested pocket's tool on the shuttle.
// CNC thread.
#include "toolchanger/cage_changer.h"

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "offsets/pocket_table.h"
#include "program/edit_cursor.h"

// The code moves the carousel in small steps, and no call waits for the machine. A positioning is
// started with start 1 and carried on with start 0. A positive result is the pocket reached, a
// negative one an alarm, and 0 means nothing is finished yet. The motor and servo variants share
// positioning_step, pos_target and stop_flag with the manual, recovery, put-away and staging
// callers, so only one positioning can run at a time. The staging sequence keeps a separate step,
// passed in by reference, and calls the positioning from it. Its failures are parked in
// tc_target_pocket, and a negative value there blocks new staging requests.
int16_t positioning_step;

namespace {

// Inputs above 32 lie in the second bank and are renumbered from 1, so input 33 is read as number
// 1 of bank 2.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
// The door switch counts only while its bit in common_switch_4 is set; otherwise the cage is taken
// as closed.
bool cage_open() { return (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0 && in(INPUT_AUTO_DOOR_SWITCH_2); }
int16_t tools() { return number_of_tools(); }
int32_t now() { return int32_t(tick_count.load(std::memory_order_relaxed)); }
bool settled() { return now() - pocket_settle_tick > par<PAR_POCKET_UP_SETTLE>(); }
// Both switches must agree and the output must be off. Between the switches with the output off,
// neither this nor pocket_left_down is true.
bool pocket_up() { return !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) && in(INPUT_TOOL_CHANGER_IN); }
bool pocket_left_down() { return in(INPUT_TOOL_CHANGER_OUT) || (!in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)); }
bool moving() { return is_carousel_moving() != 0; }
// A running door cycle stops a positioning at the next pocket, except in its
// state 14, where the cycle itself has asked the shuttle to return a staged
// tool: that return must first bring the tool's own pocket in front (sound
// form: otherwise a motor carousel could return the tool only when it
// already stood there, and the cycle would end with the tool still staged).
bool door_cycle_running() { return cage_door_state != 0 && cage_door_state != 99 && cage_door_state != 14; }
int16_t spindle_tool() { return tool_in_spindle.load(std::memory_order_relaxed); }

// The alarm is recorded with its pointer and returned negated, so that callers can tell it from a
// pocket number by the sign alone.
int16_t fail(int16_t pointer, int16_t alarm) {
  tc_alarm_pointer = pointer;
  tc_alarm_code = int16_t(-alarm);
  return int16_t(-alarm);
}

// --- the positioning's own words ---
int16_t pos_target;        // the pocket to reach
int16_t stop_flag;         // 1: stop at the next pocket
int16_t last_pocket;       // the last pocket counted (motor carousel)
int16_t travel_dir;        // the motor carousel's direction of travel
int16_t resume_step;       // the step after the cage door closes again
// Counted down once per call, so limits such as 5000 are calls of the positioning and not ticks.
int32_t pos_timer;
int16_t pos_guard;         // calls before the position switch is believed
int32_t wait_calls;        // servo: calls to wait after a stop
int32_t wait_tick;         // servo: tick at which a stop's wait ends
int16_t servo_last_dir;    // -1 after a stop: the axis position is normalised first

// --- the positioning with staging ---
int16_t staging_request;   // the request remembered at the start
int32_t staging_timer;

// --- the manual positioning ---
void drive(int16_t dir) {
  // The direction is kept because step 40 counts pockets by it and step 60 restarts the motor with
  // it.
  travel_dir = dir;
  set_carousel_motor(dir);
}

// Every end of a motor positioning passes here, good or bad: the motor is off and the step is 0
// before the result goes out, so a later call with start 0 does nothing.
int16_t motor_end(int16_t r) {
  set_carousel_motor(0);
  positioning_step = 0;
  positioning_active = 0;
  stop_flag = 0;
  mark_pocket_tick(now());
  return r;
}

// The cage-door pause: the motor stops and the step waits in 60.
bool motor_pause(int16_t resume) {
  // True tells the step to return at once. The step named in resume runs again from its beginning
  // after the door closes.
  if (!cage_open()) return false;
  set_carousel_motor(0);
  resume_step = resume;
  positioning_step = 60;
  return true;
}

// Only a positive result updates tc_current_pocket; a fault or a 0 leaves the last known pocket in
// place.
int16_t servo_end(int16_t r) {
  if (r > 0) tc_current_pocket = r;
  positioning_step = 0;
  positioning_active = 0;
  stop_flag = 0;
  mark_pocket_tick(now());
  return r;
}

}  // namespace

// --- carousel positioning ---

int16_t run_carousel_positioning(int16_t start, int16_t pocket) {
  const int32_t kind = par<PAR_CAROUSEL_TYPE>();
  if (kind < 2) return run_motor_carousel_positioning(start, pocket);
  if (kind == 2) return run_servo_carousel_positioning(start, pocket);
  return 0;
}

void set_motor_positioning_pocket(int16_t pocket) { last_pocket = pocket; }

int16_t run_motor_carousel_positioning(int16_t start, int16_t pocket) {
  const int16_t n = tools();
  if (start == 1) {
    // The range is checked first, so a start with a pocket outside 1 to n also ends a positioning
    // that is already running.
    if (pocket < 1 || pocket > n) return motor_end(fail(28, ALARM_POCKET_TOOL_TABLE_ERROR));
    if (positioning_step != 0) {
      // A repeated start for the same pocket simply carries on, while a different pocket in
      // mid-travel ends the positioning with an alarm.
      if (pocket != pos_target) return motor_end(fail(16, ALARM_CAROUSEL_POSITIONING_ERROR));
    } else {
      stop_flag = 0;
      // A motor that is still commanded is stopped here, and the tick is marked so that step 1
      // waits for the carousel to settle.
      if (carousel_motor_dir != 0 || out(OUTPUT_ROTATE_TC_CW) || out(OUTPUT_ROTATE_TC_CCW)) {
        set_carousel_motor(0);
        mark_pocket_tick(now());
      }
      // The pocket-one input reads 0 when pocket one is in front. At rest this fixes the position,
      // so a pending search for pocket one is dropped.
      if (!moving() && !in(INPUT_TOOL_ONE_IN_POS)) {
        tc_current_pocket = 1;
        carousel_home_request = 0;
      }
      pos_target = pocket;
      last_pocket = tc_current_pocket;
      travel_dir = 0;
      // When the target is already in front the call returns its number at once, and no step is
      // ever entered.
      if (pos_target == tc_current_pocket) return motor_end(tc_current_pocket);
      positioning_step = 1;
    }
  }
  // This stands after the start block, which clears stop_flag, so a door cycle already running
  // also stops a positioning started in this same call.
  if (start == 2 || door_cycle_running()) stop_flag = 1;
  int16_t r;
  switch (positioning_step) {
    case 0:
      return 0;
    case 1:
      positioning_active = 1;
      if (stop_flag) return motor_end(tc_current_pocket);
      if (!settled()) return 0;
      if (tc_current_pocket == pos_target) return motor_end(tc_current_pocket);
      // The carousel may turn only with the pocket up, so a lowered pocket is raised first, and
      // only if the changer is idle.
      if (!pocket_up()) {
        if ((r = check_changer_idle()) != 0) return motor_end(r);
        set_pocket_solenoid(1);
        pos_timer = 5000;
        positioning_step = 2;
      } else {
        positioning_step = 20;
      }
      return 0;
    case 2:
      // While the pocket is still rising the check reports an error, which is passed on only after
      // 5000 calls.
      if ((r = check_pocket_up()) == 0) {
        positioning_step = 20;
      } else if (--pos_timer <= 0) {
        return motor_end(r);
      }
      return 0;
    case 20:
      // A stop is honoured here only if the position is known. With pocket 0 the search for pocket
      // one still runs, and step 22 then ends there.
      if (stop_flag && tc_current_pocket != 0) return motor_end(tc_current_pocket);
      if (out(OUTPUT_ROTATE_TC_CW) || out(OUTPUT_ROTATE_TC_CCW)) return motor_end(fail(17, ALARM_CAROUSEL_POSITIONING_ERROR));
      if ((r = check_pocket_up()) != 0) return motor_end(r);
      // Step 21 searches for pocket one when the count cannot be relied on: a search was
      // requested, the pocket is unknown, or the carousel is off its position switch. Otherwise
      // step 25 counts from the known pocket.
      positioning_step = carousel_home_request != 0 || tc_current_pocket == 0 || moving() ? 21 : 25;
      return 0;
    case 21: {
      if (motor_pause(21)) return 0;
      if ((r = check_pocket_up()) != 0) return motor_end(r);
      // The shorter way to pocket one is taken. With 24 pockets, pocket 20 is above 12 and runs
      // upward over 24 in 5 pockets, while pocket 5 runs downward in 4. An unknown pocket gives 0
      // and runs downward.
      const int16_t e = tc_current_pocket != 0 ? tc_current_pocket : last_pocket;
      drive(e > n / 2 ? int16_t(1) : int16_t(-1));
      // The position is unknown from here on, so a search broken off half-way is not mistaken for
      // a valid pocket by the next start.
      tc_current_pocket = 0;
      last_pocket = 0;
      positioning_step = 22;
      return 0;
    }
    case 22:
      if ((r = check_pocket_up()) != 0) return motor_end(r);
      // The pocket-one switch is looked at only while the carousel stands on a pocket; until both
      // agree the motor keeps turning.
      if (moving()) return 0;
      if (motor_pause(22)) return 0;
      if (in(INPUT_TOOL_ONE_IN_POS)) return 0;
      set_carousel_motor(0);
      tc_current_pocket = last_pocket = 1;
      carousel_home_request = 0;
      if (pos_target == 1 || stop_flag) return motor_end(1);
      // The carousel must stand still for this many calls before step 25 starts it again, perhaps
      // the other way. Movement during the wait is an alarm.
      pos_timer = par<PAR_TURRET_STOP_DELAY>();
      positioning_step = 23;
      return 0;
    case 23:
      if (moving()) return motor_end(fail(18, ALARM_CAROUSEL_POSITIONING_ERROR));
      if (--pos_timer < 1) positioning_step = 25;
      return 0;
    case 25: {
      if (stop_flag) return motor_end(tc_current_pocket);
      if (motor_pause(25)) return 0;
      if (moving()) return motor_end(fail(19, ALARM_CAROUSEL_POSITIONING_ERROR));
      if ((r = check_pocket_up()) != 0) return motor_end(r);
      if (tc_current_pocket == pos_target) return motor_end(tc_current_pocket);
      // The distance is taken upward and wrapped into 1 to n. With 24 pockets, 22 to 3 gives -19,
      // then 5, and runs upward; 22 to 20 gives -2, then 22, and runs downward. Exactly half a
      // turn runs upward.
      int16_t d = int16_t(pos_target - tc_current_pocket);
      if (d < 1) d = int16_t(d + n);
      drive(d > n / 2 ? int16_t(-1) : int16_t(1));
      pos_timer = par<PAR_TURRET_START_DELAY>();
      pos_guard = 15;
      positioning_step = 30;
      return 0;
    }
    case 30:
      if ((r = check_pocket_up()) != 0) {
        // A pocket that drops while the carousel is starting makes the position doubtful, so it is
        // cleared and the next positioning must search for pocket one.
        tc_current_pocket = 0;
        return motor_end(r);
      }
      if (--pos_timer <= 0) return motor_end(fail(4, ALARM_CAROUSEL_POSITION_TIMEOUT));
      // The switch is ignored for the first 14 calls and believed from the 15th. Once the old
      // pocket is left its number stays only in last_pocket, and tc_current_pocket is 0 until the
      // next one arrives.
      if (--pos_guard <= 0 && moving()) {
        pos_timer = par<PAR_TURRET_STOP_DELAY>();
        pos_guard = 15;
        last_pocket = tc_current_pocket;
        tc_current_pocket = 0;
        positioning_step = 40;
      }
      return 0;
    case 40:
      if ((r = check_pocket_up()) != 0) return motor_end(r);
      if (--pos_timer <= 0) return motor_end(fail(5, ALARM_CAROUSEL_POSITION_TIMEOUT));
      if (--pos_guard <= 0 && !moving()) {
        // One pocket is counted in the direction of travel and wrapped: with 24 pockets, 24 upward
        // gives 25 and becomes 1, and 1 downward gives 0 and becomes 24.
        int16_t c = int16_t(last_pocket + travel_dir);
        if (c < 1) c = n;
        if (c > n) c = 1;
        tc_current_pocket = last_pocket = c;
        // The count is checked against the pocket-one switch at every pocket: its input must read
        // 0 at pocket 1 and nowhere else. A miscount therefore shows at the latest when pocket one
        // passes.
        if ((c == 1) != !in(INPUT_TOOL_ONE_IN_POS)) return motor_end(fail(21, ALARM_CAROUSEL_POSITIONING_ERROR));
        if (c == pos_target || stop_flag) return motor_end(c);
        pos_timer = par<PAR_TURRET_START_DELAY>();
        pos_guard = 15;
        // The timer and guard are loaded before the pause, and step 60 does not count them down,
        // so step 30 resumes with its full time however long the door stays open.
        if (cage_open()) {
          const int16_t dir = travel_dir;
          set_carousel_motor(0);
          travel_dir = dir;
          resume_step = 30;
          positioning_step = 60;
        } else {
          positioning_step = 30;
        }
      }
      return 0;
    case 60:
      if (cage_open()) return 0;
      // The direction is still 0 if the door was open before the motor first ran; the resumed step
      // then starts the motor itself.
      if (travel_dir != 0) set_carousel_motor(travel_dir);
      positioning_step = resume_step;
      return 0;
    default:
      return motor_end(fail(22, ALARM_CAROUSEL_POSITIONING_ERROR));
  }
}

int16_t run_servo_carousel_positioning(int16_t start, int16_t pocket) {
  // The pocket is derived from the axis angle, which means nothing before the axis is zeroed, so
  // this is tested on every call.
  if (!is_carousel_axis_zeroed()) return servo_end(fail(6, ALARM_CAROUSEL_POSITION_TIMEOUT));
  // Unlike the motor variant, a start during a running positioning is ignored and the first target
  // stays.
  if (start == 1 && positioning_step == 0) {
    pos_target = pocket;
    positioning_step = 1;
  }
  if (start == 2)
    stop_flag = 0;
  else if (start != 1 && door_cycle_running())
    stop_flag = 1;
  const bool busy = get_carousel_axis_status() != 0;
  const int16_t n = tools();
  int16_t r, p;
  switch (positioning_step) {
    case 0:
      return 0;
    case 1:
      wait_calls = 0;
      if (busy) {
        stop_carousel_axis();
        // An axis that was still moving gets 500 calls to come to rest; after them step 11 also
        // waits for its status to clear.
        wait_calls = 500;
      }
      positioning_active = 1;
      stop_flag = 0;
      positioning_step = 11;
      return 0;
    case 11: {
      if (wait_calls > 0) {
        --wait_calls;
        return 0;
      }
      if (busy) return 0;
      p = get_servo_carousel_pocket();
      // A bad target, a failed reading and a pocket already in front all fall through to the
      // common end below, which raises a pocket left down before reporting. The other two branches
      // return and go on towards a move.
      int16_t result = 0;
      if (pos_target < 1 || pos_target > n) {
        result = fail(44, ALARM_POCKET_TOOL_TABLE_ERROR);
      } else if (p < 0) {
        result = p;
      } else if (p == pos_target) {
        result = p;
      } else if (!pocket_up()) {
        if ((r = check_changer_idle()) != 0) return servo_end(r);
        set_pocket_solenoid(1);
        pos_timer = 5000;
        positioning_step = 12;
        return 0;
      } else {
        positioning_step = 13;
        return 0;
      }
      if (pocket_left_down() && check_changer_idle() == 0) set_pocket_solenoid(1);
      return servo_end(result);
    }
    case 12:
      if (!pocket_up() || in(INPUT_LOW_AIR_PRESSURE)) {
        if (--pos_timer < 0) {
          // If the pocket did come up and only the air pressure is low, check_pocket_up can return
          // 0, which would read as unfinished; the fixed alarm takes its place.
          r = check_pocket_up();
          return servo_end(r != 0 ? r : fail(3, ALARM_ATC_SWITCH_FAULT));
        }
        return 0;
      }
      // The settling that step 13 waits for counts from the moment the pocket is up.
      mark_pocket_tick(now());
      positioning_step = 13;
      return 0;
    case 13:
      if (!settled()) return 0;
      p = get_servo_carousel_pocket();
      if (p < 0 || p == pos_target || (stop_flag && p != 0)) return servo_end(p);
      if (stop_flag) return 0;
      positioning_step = servo_last_dir == -1 ? 20 : 22;
      return 0;
    case 20: {
      const int16_t a = carousel_axis;
      const int32_t u = counts_to_units(axis_position_regs[a][1].load(std::memory_order_relaxed), a);
      if (u > 0)
        shift_carousel_turns(-1);
      else if (u <= -360000)
        shift_carousel_turns(1);
      else
        positioning_step = 21;
      return 0;
    }
    case 21:
      servo_last_dir = 0;
      p = get_servo_carousel_pocket();
      if (p < 0 || p == pos_target || stop_flag) return servo_end(p);
      positioning_step = 22;
      return 0;
    case 22:
      p = get_servo_carousel_pocket();
      if ((r = choose_servo_carousel_way(p, pos_target)) < 0) return servo_end(r);
      pos_timer = 100;
      positioning_step = 23;
      return 0;
    case 23:
      // The 100 calls are counted only while the servo reports ready, so the move is never
      // commanded before that.
      if (!carousel_servo_ready) return 0;
      if (--pos_timer > 0) return 0;
      if ((r = start_servo_carousel_move(pos_target)) < 0) return servo_end(r);
      // For 500 calls the move counts as running whatever the axis status says, so a status still
      // 0 just after the start is not taken for arrival.
      pos_timer = 500;
      positioning_step = 24;
      return 0;
    case 24:
      if (pos_timer > 0) --pos_timer;
      if (busy || pos_timer > 0) {
        if (stop_flag) {
          stop_carousel_axis();
          wait_tick = now() + 25;
          positioning_step = 25;
        } else if (cage_open()) {
          // The servo stops wherever it is, not at the next pocket. Step 23 later commands the
          // same target again and skips step 22, so the way chosen there is kept.
          stop_carousel_axis();
          wait_tick = now() + 25;
          resume_step = 23;
          pos_timer = 100;
          positioning_step = 60;
        }
        return 0;
      }
      p = get_servo_carousel_pocket();
      // The angle is read back after the move, and anything but the target pocket is an alarm,
      // including a stop between pockets.
      if (p <= 0 || p != pos_target) return servo_end(fail(27, ALARM_CAROUSEL_POSITIONING_ERROR));
      return servo_end(p);
    case 25:
      if (now() < wait_tick || busy) return 0;
      return servo_end(compute_servo_carousel_pocket());
    case 60:
      if (now() < wait_tick || busy) return 0;
      positioning_step = 61;
      return 0;
    case 61:
      if (!cage_open()) positioning_step = resume_step;
      return 0;
    default:
      return servo_end(fail(28, ALARM_CAROUSEL_POSITIONING_ERROR));
  }
}

int16_t run_recovery_positioning(int16_t start, int16_t pocket) {
  const int16_t r = run_carousel_positioning(start, pocket);
  // The flag is copied after the call because a result of 0 does not tell running from ended; the
  // caller watches recovery_position_active instead.
  recovery_position_active = positioning_active;
  return r;
}

int16_t run_put_away_positioning(int16_t start, int16_t pocket) {
  const int16_t r = run_carousel_positioning(start, pocket);
  // Copied after the call, so a positioning that ends at once leaves the flag 0 and the put-away
  // goes straight back to idle.
  put_away_active = positioning_active;
  return r;
}

// --- the manual positioning (manual TC mode) ---

int16_t run_cage_manual_positioning() {
  // The steps are 0, 30 (start), 31 (continue) and 90 (finish), held in carousel_task_state. The
  // result is 1 once when the change is complete, 0 while idle or working, and negative on a
  // failure. The arm is checked on each call, so leaving its origin also breaks off a travel in
  // progress.
  int16_t r = 0;
  if (!in(INPUT_ARM_AT_ORIGIN)) {
    r = fail(13, ALARM_TOOL_ARM_FAULT);
  } else {
    switch (carousel_task_state) {
      case 0:
        if (carousel_request == 0) {
          cage_carousel_busy = 0;
          return 0;
        }
        carousel_task_state = 30;
        [[fallthrough]];
      case 30:
        cage_carousel_busy = 1;
        r = run_carousel_positioning(1, carousel_request);
        if (r == 0) {
          carousel_task_state = 31;
          return 0;
        }
        if (r < 0) {
          // The positioning's own alarm and pointer are replaced here, so the pointer shows
          // whether the start (10) or the continuation (11) failed.
          r = fail(10, ALARM_CAROUSEL_POSITIONING_ERROR);
          break;
        }
        carousel_task_state = 90;
        return 0;
      case 31:
        r = run_carousel_positioning(0, 0);
        if (r == 0) return 0;
        if (r < 0) {
          r = fail(11, ALARM_CAROUSEL_POSITIONING_ERROR);
          break;
        }
        carousel_task_state = 90;
        return 0;
      case 90:
        cage_carousel_busy = 0;
        carousel_request = 0;
        carousel_task_state = 0;
        screen_restart_flag = -1;
        return 1;
      default:
        r = fail(12, ALARM_CAROUSEL_POSITIONING_ERROR);
        break;
    }
  }
  // A failure: parked, the request dropped, the motor carousel stopped.
  tc_target_pocket = r;
  carousel_request = 0;
  carousel_task_state = 0;
  cage_carousel_busy = 0;
  if (par<PAR_CAROUSEL_TYPE>() < 2) set_carousel_motor(0);
  return r;
}

// --- the positioning with staging ---

namespace {

// The numbers one staging sequence reports for its checks, so the same code can be told apart by
// caller. The constants below are filled by position, so a member added or moved here must be
// added or moved in all three. The names ending in _2 serve the continuing step of a pair, and
// shuttle_alarm is an alarm number, not a pointer.
struct staging_pointers {
  int16_t arm, spindle, shuttle, shuttle_alarm, staging, first, seek_wrong, seek_wrong_2, stage_none, stage_wrong,
      stage_wrong_2, request_wrong, request_wrong_2, pocket_up, other;
};
constexpr staging_pointers motor_ptr{14, 19, 3, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR, 20, 13, 21, 22, 24, 23, 25,
                                     26, 27, 4, 15};
constexpr staging_pointers servo_ptr{16, 37, 18, ALARM_TOOL_SHUTTLE_MOVE_ERROR, 38, 13, 39, 40, 41, 42, 42,
                                     43, 43, 5, 26};
// The main sequencer's positioning with staging (a servo carousel).
constexpr staging_pointers main_ptr{45, 46, 47, ALARM_TOOL_SHUTTLE_MOVE_ERROR, 48, 13, 49, 49, 50, 50, 50,
                                    51, 51, 6, 32};

// Every failure of the staging sequence ends here. The alarm is parked in tc_target_pocket, which
// makes step 0 drop further requests until it is cleared, and the step returns to 0.
int16_t staging_fail(int16_t r, bool servo, int16_t& st) {
  if (!servo || shuttle_motor_dir != 0) set_shuttle_motor(0);
  if (!servo) set_carousel_motor(0);
  if (r < 0) {
    tc_target_pocket = r;
    carousel_request = 0;
  }
  // A pocket left down is raised again only if it is fully down and the shuttle-away input is off.
  if (in(INPUT_TOOL_CHANGER_OUT) && !in(INPUT_TOOL_CHANGER_IN) && !in(INPUT_SHUTTLE_AWAY)) set_pocket_solenoid(1);
  st = 0;
  cage_carousel_busy = 0;
  cage_position_only = 0;
  return r;
}

// One positioning call of the staging sequence: start on the first call
// (step even), continue on the next (step odd); the result or 0.
int16_t staging_position(int16_t& st, int16_t pocket, int16_t wrong_first, int16_t wrong_next) {
  // Each pair of steps starts the positioning in its first step (15, 30, 50) and
  // continues it in the next: the seek of pocket one is the odd pair 15/16.
  const bool first = st == 15 || (st != 16 && (st % 2) == 0);
  // Step 30 starts and moves to 31, which continues. If the start already returns a pocket the
  // step stays even, and the caller moves on from there.
  int16_t r = run_carousel_positioning(first ? int16_t(1) : int16_t(0), pocket);
  if (first && r == 0) {
    st = int16_t(st + 1);
    return 0;
  }
  // A positioning stopped early reports the pocket where it stopped. Asked for 12 and answered 9,
  // the sequence must not go on to a transfer, so this becomes an alarm.
  if (r > 0 && r != pocket) r = fail(first ? wrong_first : wrong_next, ALARM_POCKET_TOOL_TABLE_ERROR);
  return r;
}

int16_t staging_transfer(int16_t& st, int16_t dir) {
  // Here even steps always start and odd ones continue, so the transfer steps must stay in pairs
  // such as 40/41 and 60/61.
  const bool first = (st % 2) == 0;
  const int16_t r = run_pocket_shuttle_transfer(first ? int16_t(1) : int16_t(0), dir);
  if (first && r == 0) st = int16_t(st + 1);
  return r;
}

int16_t run_cage_positioning(int16_t& st, int16_t pointer_set) {
  // Set 0 is the motor carousel, 1 the servo carousel, and 2 the servo carousel run by the main
  // sequencer; the last two differ only in the pointers they report.
  const bool servo = pointer_set != 0;
  const staging_pointers& ptr = pointer_set == 2 ? main_ptr : servo ? servo_ptr : motor_ptr;
  if (!in(INPUT_ARM_AT_ORIGIN)) return staging_fail(fail(ptr.arm, ALARM_TOOL_ARM_FAULT), servo, st);
  int16_t r;
  switch (st) {
    case 0: {
      // A negative target is a parked fault. Requests are dropped while it stands or while the
      // door cycle holds the changer.
      if (tc_target_pocket < 0 || cage_door_hold) {
        carousel_request = 0;
        return 0;
      }
      if (cage_position_only) {
        cage_carousel_busy = 0;
        return 0;
      }
      if (!shuttle_delay_passed() || carousel_request <= 0) return 0;
      if (servo && (!is_carousel_axis_zeroed() || get_carousel_axis_status() != 0)) return 0;
      // A spindle tool without a pocket is refused before anything moves, as it could not be put
      // away later. Tool 0, an empty spindle, is accepted.
      if (find_tool_pocket(spindle_tool()) == 0 && spindle_tool() != 0)
        return staging_fail(fail(ptr.spindle, ALARM_POCKET_TOOL_TABLE_ERROR), servo, st);
      if (shuttle_tool != 0) return staging_fail(fail(ptr.shuttle, ptr.shuttle_alarm), servo, st);
      const int16_t sp = staging_tool != 0 ? find_tool_pocket(staging_tool) : int16_t(0);
      if (staging_tool != 0 && sp == 0)
        return staging_fail(fail(ptr.staging, ALARM_POCKET_TOOL_TABLE_ERROR), servo, st);
      // The request is fixed for the whole run, so a carousel_request changed meanwhile cannot
      // redirect a half-finished sequence; step 92 deals with a new target.
      staging_request = carousel_request;
      // The tool of the requested pocket is already staged, so no movement is needed and only the
      // final pocket-up check is made.
      if (staging_tool != 0 && sp == carousel_request) {
        st = 90;
        return 0;
      }
      st = 10;
      return 0;
    }
    case 10:
      cage_carousel_busy = 1;
      if (servo) {
        carousel_home_request = 0;
        st = 20;
        return 0;
      }
      // At rest the pocket-one switch must confirm the remembered pocket, otherwise counting would
      // start from a wrong number.
      if (tc_current_pocket != 0 && !moving() && (tc_current_pocket == 1) != !in(INPUT_TOOL_ONE_IN_POS))
        return staging_fail(fail(ptr.first, ALARM_CAROUSEL_POSITIONING_ERROR), servo, st);
      if (tc_current_pocket == 0 && !moving() && !in(INPUT_TOOL_ONE_IN_POS)) {
        tc_current_pocket = 1;
        carousel_home_request = 0;
      }
      st = tc_current_pocket == 0 || carousel_home_request != 0 ? 15 : 20;
      return 0;
    case 15:
    case 16:
      r = staging_position(st, 1, ptr.seek_wrong, ptr.seek_wrong_2);
      if (r < 0) return staging_fail(r, servo, st);
      if (r > 0) st = 20;
      return 0;
    case 20: {
      if (servo) {
        const int16_t p = get_servo_carousel_pocket();
        if (p < 0) return staging_fail(p, servo, st);
        if (p > 0) tc_current_pocket = p;
      }
      const int16_t cur = tc_current_pocket;
      const int16_t sp = staging_tool != 0 ? find_tool_pocket(staging_tool) : int16_t(0);
      // For example, with pocket 3 in front, a staged tool from pocket 7 and a request for 12,
      // step 30 brings 7, 40 returns the tool, 50 brings 12 and 60 stages its tool. With nothing
      // staged the run begins at 50, or at 60 if 12 is already in front.
      if (cur == staging_request && staging_tool != 0 && sp == cur) {
        st = cage_position_only ? 40 : 70;
      } else if (staging_tool != 0) {
        st = sp != cur ? 30 : 40;
      } else if (cage_position_only) {
        st = 90;
      } else {
        st = cur == staging_request ? 60 : 50;
      }
      return 0;
    }
    case 30:
    case 31: {
      // The pocket is looked up again on each call, so a staged tool that loses its table entry
      // during the travel ends the sequence.
      const int16_t sp = find_tool_pocket(staging_tool);
      if (sp == 0) return staging_fail(fail(ptr.stage_none, ALARM_POCKET_TOOL_TABLE_ERROR), servo, st);
      r = staging_position(st, sp, ptr.stage_wrong, ptr.stage_wrong_2);
      if (r < 0) return staging_fail(r, servo, st);
      if (r > 0) st = 40;
      return 0;
    }
    case 40:
    case 41:
      r = staging_transfer(st, -1);
      if (r < 0) return staging_fail(r, servo, st);
      if (r > 0) st = 50;
      return 0;
    case 50:
    case 51:
      // When only positioning is wanted, the work ends once the staged tool is back in its pocket;
      // the requested pocket is not brought.
      if (cage_position_only) {
        st = 90;
        return 0;
      }
      r = staging_position(st, staging_request, ptr.request_wrong, ptr.request_wrong_2);
      if (r < 0) return staging_fail(r, servo, st);
      if (r > 0) st = 60;
      return 0;
    case 60:
    case 61:
      // The requested pocket is in front, but its tool stays in it when only positioning was asked
      // for or a search has found it.
      if (cage_position_only || cage_search_found) {
        st = 90;
        return 0;
      }
      r = staging_transfer(st, 1);
      if (r < 0) return staging_fail(r, servo, st);
      if (r > 0) st = 70;
      return 0;
    case 70:
      st = 90;
      return 0;
    case 90:
      staging_timer = par<PAR_POCKET_UP_DN_DELAY>();
      st = 91;
      return 0;
    case 91:
      // The sequence is not reported done until the pocket-down switch and its output are both
      // off; the time allowed is counted in calls.
      if (in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR)) {
        if (--staging_timer <= 0)
          return staging_fail(fail(ptr.pocket_up, ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT), servo, st);
        return 0;
      }
      st = 92;
      return 0;
    case 92:
      cage_carousel_busy = 0;
      // If the target is still the pocket just served, the request is finished and a put-away of
      // the spindle tool's pocket is asked for when a tool was staged.
      if (staging_request == tc_target_pocket || cage_position_only) {
        if (!cage_position_only && !cage_search_found) put_away_request = 1;
        carousel_request = 0;
        tc_target_pocket = 0;
      } else if (tc_target_pocket > 0) {
        // Another target arrived during the run: pocket 5 was served and tc_target_pocket is now
        // 9, so 9 becomes the request and the next call at step 0 takes it up.
        carousel_request = tc_target_pocket;
      }
      cage_search_found = 0;
      cage_position_only = 0;
      st = 0;
      return 1;
    default:
      return staging_fail(fail(ptr.other, ALARM_CAROUSEL_POSITIONING_ERROR), servo, st);
  }
}

}  // namespace

int16_t run_cage_positioning_motor() { return run_cage_positioning(carousel_task_state, 0); }
int16_t run_cage_positioning_servo() { return run_cage_positioning(carousel_task_state, 1); }
// The main sequencer passes its own step because it mirrors its whole state into
// carousel_task_state: step 30 here stands there as 230.
int16_t run_cage_positioning_steps(int16_t& step) { return run_cage_positioning(step, 2); }

void reset_cage_positioning_words() {
  // Only the words of this positioning are cleared. No motor or axis is stopped, and
  // positioning_active keeps its value, so stopping the carousel is left to the caller.
  positioning_step = 0;
  pos_target = stop_flag = last_pocket = travel_dir = resume_step = 0;
  pos_timer = 0;
  pos_guard = 0;
  wait_calls = 0;
  wait_tick = 0;
  servo_last_dir = 0;
  staging_request = 0;
  staging_timer = 0;
}
