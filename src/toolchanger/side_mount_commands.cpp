// The side-mount command executor: carries out one side-mount command code
// (1004-1180) as a step machine advanced once per call, with the code on the
// first call and -1 after. 0 running, 1 finished, a negative alarm number
// when the command failed (its place kept in tc_alarm_pointer). A command
// that comes while the carousel moves or the operator works the changer by
// hand is held back and run when the changer is free again. CNC thread.
#include "toolchanger/tool_changer.h"

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "offsets/pocket_table.h"
#include "program/edit_cursor.h"

// Set when a servo-arm move starts and cleared when that move finishes. drop_side_mount_command()
// also reads it to decide whether the rapid limit must be lifted.
int16_t servo_arm_busy;
// Holds one command code that arrived while the changer was busy or in manual use. Zero means
// nothing is held; a later call with -1 picks the code up and starts it.
int16_t tc_deferred_command;
// The operator's override as it was before limit_arm_rapid() changed it. The marker value means no
// limit is in force, so this word serves as both the saved value and the flag.
int16_t saved_rapid_override = no_saved_rapid_override;

namespace {

// Inputs above 32 live in the second bank and are numbered from 1 there, so input 33 is read as
// bank 2 input 1.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
bool tcr() { return current_display == DISPLAY_TC_RECOVERY; }
bool cage_door_bit() { return (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0; }
bool servo_carousel() { return par<PAR_CAROUSEL_TYPE>() == 2; }
int16_t type() { return tool_changer_type(); }

// The executor's own words.
int16_t defer_state_cage;    // 10 while type 10 holds a command back
int16_t defer_state_arm;     // the same for types 5 and 6
// Steps load it and count it down before testing it, so a value of 50 runs out on the 50th call
// that counts. The steps share this one word, so a step must load it before handing over to
// another step that counts on it.
int32_t timer;               // the running step's time-out (calls)
int32_t count;               // its call counter
int32_t count_2;             // a second counter (1171)
int32_t arm_limit;           // servo arm: calls the move may take
int16_t arm_code;            // the arm command being run (type 5)
int16_t arm_move;            // the servo-arm move being run (181-183)
int16_t shuttle_dir;         // shuttle command direction (1137-1141)
int16_t shuttle_was_home;    // the shuttle switch noted at a bump's start
int16_t shuttle_left;        // the shuttle left home during the bump
int16_t noted_shuttle;       // 1006: switches noted at the last reload
int16_t noted_carousel;
int16_t first_lowering = 1;  // the first pocket lowering after power-up waits for the arm
int32_t first_lowering_calls;
int16_t usage_limit_flag;    // 1173 found the spindle tool at its usage limit
int16_t door_open_count, door_closed_count;  // 1171/1180: calls with the air door open / not open

// Returns the alarm number negated and leaves tc_step at 0, which the start guards of the arm
// commands depend on. With store false, tc_alarm_code keeps its earlier value and just the pointer
// and the return value report the fault.
int16_t fail(int16_t pointer, int16_t alarm, bool store = true) {
  tc_alarm_pointer = pointer;
  if (store) tc_alarm_code = int16_t(-alarm);
  tc_step = 0;
  return int16_t(-alarm);
}
int16_t done() {
  tc_step = 0;
  return 1;
}
// A check's code fails the step (the check stored its own pointer).
int16_t failed_check(int16_t code) {
  tc_step = 0;
  return code;
}
// The recovery display turns a fault into a plain end.
int16_t end_on_tcr(int16_t result) { return result < 0 && tcr() ? int16_t(1) : result; }

int16_t spindle_tool() { return tool_in_spindle.load(std::memory_order_relaxed); }

// A pocket the tables hold: 1..NUMBER OF TOOLS and inside the pocket table.
bool current_pocket_valid() { return tc_current_pocket >= 1 && tc_current_pocket <= pocket_count(); }

// --- 1004 ---
int16_t step_tc_end() {
  // For a block argument up to 200, a staged pocket becomes the new target on types other than 10.
  // With nothing staged, or on type 10, the chain's flags are cleared instead. Larger arguments
  // leave both untouched.
  if (tc_block_arg <= 200) {
    if (tc_staging_pocket != 0 && type() != 10) {
      tc_target_pocket = tc_staging_pocket;
      tc_staging_pocket = 0;
    } else {
      chain_tc_state.tc_flags = 0;
    }
  }
  return done();
}

// --- 1005 ---
int16_t step_wait_air(bool start) {
  // The air must read good on 11 calls in a row. One low reading puts the count back to 0, but
  // good readings do not refill the timer, so the 30000 calls are the total of low readings over
  // the whole command.
  if (start) {
    timer = 30000;
    count = 0;
    tc_step = 1;
  }
  if (in(INPUT_LOW_AIR_PRESSURE)) {
    count = 0;
    if (--timer <= 0) return fail(7, ALARM_LOW_AIR_PRESSURE);
    return 0;
  }
  if (++count > 10) return done();
  return 0;
}

// --- 1006 (type 10) ---
int32_t cage_ready_time() {
  // The shuttle's longest travel time plus 2000 calls of margin: a parameter of 3000 gives 5000. A
  // negative parameter gives 10000.
  const int32_t t = par<PAR_STG_SHTL_MAX_TIME>();
  return t < 0 ? 10000 : t + 2000;
}
// Compares against the last noted readings and then replaces them, so each call consumes the
// change it reports. On a servo carousel, driving counts as a change for as long as it lasts,
// which keeps the caller's timer full while the carousel turns.
bool cage_switches_changed() {
  const int16_t carousel = servo_carousel() ? is_carousel_driving() : int16_t(in(INPUT_TOOL_IN_POSITION));
  const int16_t shuttle = int16_t(in(INPUT_SHUTTLE_AWAY));
  const bool changed = carousel != noted_carousel || shuttle != noted_shuttle || (servo_carousel() && carousel != 0);
  noted_carousel = carousel;
  noted_shuttle = shuttle;
  return changed;
}
// Waits for the cage changer to come to rest with a tool staged and the shuttle home, then sets
// tc_change_active. That word is what lets the cage servo arm start later. A door cycle in
// progress takes the command out of this sequence and into step 100.
int16_t step_wait_cage_ready(bool start) {
  const bool servo = servo_carousel();
  if (start) {
    tc_change_active = 0;
    tc_step = 1;
  }
  const int16_t door = get_cage_door_cycle_state();
  // The limit on tc_step lets this branch run once: after it the step is 100 and the command just
  // waits for the door state to return to 0. A held-back command is dropped here as well.
  if (door != 0 && door != 99 && tc_step < 100) {
    tc_deferred_command = 0;
    tc_change_active = 0;
    // The air door is closed only when the arm stands at its stop and origin and is clear of the
    // clamp position.
    if (in(INPUT_ARM_AT_STOP) && in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP)) close_tc_air_door_quietly();
    tc_step = 100;
  }
  switch (tc_step) {
    case 100:
      return door == 0 ? done() : int16_t(0);
    case 1:
      if (spindle_tool() == 0) return fail(servo ? 5 : 7, ALARM_POCKET_TOOL_TABLE_ERROR, false);
      timer = cage_ready_time();
      // Called for its side effect: it notes the present switch states, so that the next call
      // compares with these and not with readings from an earlier command.
      cage_switches_changed();
      tc_step = side_mount_action_allowed(3) ? 3 : 2;
      return 0;
    case 2:
      // Refilled ahead of the countdown, so time the operator spends in manual mode does not count
      // towards the time-out.
      if (tc_manual_state != 0) timer = cage_ready_time();
      if (--timer <= 0) return fail(servo ? 7 : 8, ALARM_CAROUSEL_POSITIONING_ERROR, false);
      if (side_mount_action_allowed(3)) {
        timer = cage_ready_time();
        tc_step = 3;
        return 0;
      }
      if (cage_switches_changed()) timer = cage_ready_time();
      return 0;
    case 3:
      if (staging_tool != 0 && spindle_tool() != 0 && !in(INPUT_SHUTTLE_AWAY)) {
        tc_change_active = 1;
        return done();
      }
      if (spindle_tool() == 0) return fail(servo ? 6 : 8, ALARM_POCKET_TOOL_TABLE_ERROR, false);
      // The time-out measures stillness and not total waiting time: a change of the carousel or
      // shuttle reading starts it afresh.
      if (cage_switches_changed()) {
        timer = cage_ready_time();
      } else if (--timer <= 0) {
        return fail(servo ? 1 : 2, ALARM_TOOL_SHUTTLE_MOVE_ERROR, false);
      }
      return 0;
    default:
      return done();
  }
}

// Steps 2 and 3 of both pocket-down commands: the pocket down (its up switch
// off, the door output on) within the P306 time, then the unlock delay and
// the pocket's check. A time-out is the low-air fault when the air is low,
// else the slide fault; their pointers are the command's.
int16_t wait_pocket_down_unlocked(int16_t low_air_pointer, int16_t slide_pointer) {
  // The callers' own step 1 must load the timer and set step 2 before coming here. The pointer
  // arguments let 1090 and 1138 share these steps and still report different places.
  switch (tc_step) {
    case 2:
      if (!in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)) {
        timer = par<PAR_POCKT_UN_LOCK_DELAY>();
        tc_step = 3;
        return 0;
      }
      if (--timer <= 0)
        return in(INPUT_LOW_AIR_PRESSURE) ? fail(low_air_pointer, ALARM_LOW_AIR_PRESSURE)
                                          : fail(slide_pointer, ALARM_TOOL_POCKET_SLIDE_ERROR);
      return 0;
    case 3:
      // A delay of 50 lets the check run on the 50th call; a delay of 0 or less lets it run on the
      // first.
      if (--timer > 0) return 0;
      if (const int16_t r = check_pocket_down(); r != 0) return failed_check(r);
      return done();
    default:
      return done();
  }
}

// --- 1090 ---
int16_t step_confirm_pocket_down(bool start) {
  if (start) tc_step = 1;
  switch (tc_step) {
    case 1: {
      // This command does not drive the solenoid itself. It waits, with no time-out, until the
      // target pocket word is back at 0, and the time allowed for the pocket to come down starts
      // after that.
      if (tc_target_pocket != 0) return 0;
      const int16_t r = check_changer_idle();
      if (r != 0) return failed_check(r);
      timer = par<PAR_POCKET_UP_DN_DELAY>();
      tc_step = 2;
      return 0;
    }
    default:
      return wait_pocket_down_unlocked(5, 3);
  }
}

// --- 1093, 1096, 1099 (type 5) ---
int16_t arm_fail(int16_t pointer, int16_t alarm) {
  // The motor must be switched off before the fault is reported, because dispatch drops the
  // command on a failure and no later step would stop it.
  set_arm_motor(0);
  return fail(pointer, alarm);
}
// Turns the motor-driven arm from one stop to the next. The stop switch must first go off, which
// proves the arm has left, and then come on again; after a settling delay the origin and clamp
// switches decide whether it stopped at the right place. The pocket is checked on every call, so a
// pocket that is no longer down stops the motor in mid-move.
int16_t step_arm_motion(int16_t code, bool start) {
  if (const int16_t r = check_pocket_down(); r != 0) {
    set_arm_motor(0);
    return failed_check(r);
  }
  if (start) {
    if (tc_step != 0) return arm_fail(1, ALARM_ATC_ARM_POSITIONING_ERROR);
    timer = 30000;
    arm_code = code;
    tc_step = 1;
  }
  switch (tc_step) {
    case 1:
      if (arm_code == SMTC_ARM_TO_CLAMP) {
        // Low air holds the start back for up to 30000 calls. The timer is loaded once at the
        // start, so spells of low air add up.
        if (in(INPUT_LOW_AIR_PRESSURE)) return --timer <= 0 ? arm_fail(3, ALARM_LOW_AIR_PRESSURE) : int16_t(0);
        if (!in(INPUT_ARM_AT_ORIGIN) || out(OUTPUT_MOVE_TC_IN)) return arm_fail(2, ALARM_TOOL_ARM_FAULT);
      } else if (arm_code == SMTC_ARM_SWAP) {
        if (in(INPUT_LOW_AIR_PRESSURE)) return --timer <= 0 ? arm_fail(4, ALARM_LOW_AIR_PRESSURE) : int16_t(0);
      }
      tc_step = 3;
      return 0;
    case 3:
      set_arm_motor(1);
      // The first time-out covers leaving the stop switch. Step 4 then loads a separate one for
      // the turn, so a motor that does not move and a turn that does not end are reported with
      // different pointers.
      timer = par<PAR_ARM_START_TIMEOUT>();
      tc_step = 4;
      return 0;
    case 4:
      if (--timer <= 0) return arm_fail(1, ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT);
      if (!in(INPUT_ARM_AT_STOP)) {
        timer = par<PAR_ARM_ROTATE_TIME>();
        tc_step = 5;
      }
      return 0;
    case 5:
      if (--timer < 1) return arm_fail(2, ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT);
      if (in(INPUT_ARM_AT_STOP)) {
        set_arm_motor(0);
        timer = par<PAR_SHUTTLE_STOP_DELAY>();
        tc_step = 6;
      }
      return 0;
    case 6: {
      if (--timer > 0) return 0;
      // Read again after the delay, because the arm may have coasted past the switch once the
      // motor was off.
      if (!in(INPUT_ARM_AT_STOP)) return arm_fail(3, ALARM_ATC_ARM_POSITIONING_ERROR);
      // A move to the origin needs the origin switch on and the clamp switch off. The clamp move
      // and the swap both end with the clamp switch on.
      const bool at_goal = arm_code == SMTC_ARM_TO_ORIGIN ? in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP)
                                                         : in(INPUT_ARM_AT_CLAMP);
      return at_goal ? done() : arm_fail(2, ALARM_ATC_ARM_POSITIONING_ERROR);
    }
    default:
      return arm_fail(2, ALARM_ATC_ARM_POSITIONING_ERROR);
  }
}

// --- 1102 ---
int16_t step_pocket_up(bool start) {
  if (start) tc_step = 1;
  switch (tc_step) {
    case 1:
      // With the out switch off, the door output off and the in switch on, the pocket is already
      // up, and the command ends without touching the solenoid.
      if (!(in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR) || !in(INPUT_TOOL_CHANGER_IN))) return done();
      if (const int16_t r = check_changer_idle(); r != 0) return failed_check(r);
      set_pocket_solenoid(1);
      timer = par<PAR_POCKET_UP_DN_DELAY>();
      tc_step = 2;
      return 0;
    case 2:
      if (in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR)) {
        if (--timer < 1) return fail(3, ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT);
        return 0;
      }
      timer = par<PAR_POCKT_UN_LOCK_DELAY>();
      tc_step = 3;
      return 0;
    case 3:
      if (--timer > 0) return 0;
      if (const int16_t r = check_pocket_up(); r != 0) return failed_check(r);
      return done();
    default:
      return done();
  }
}

// --- 1106 ---
int16_t step_home_carousel(bool start) {
  // Steps the carousel backwards from pocket to pocket until the pocket 1 switch answers. The
  // pocket check runs on every call, so the motor is stopped as soon as the pocket is no longer
  // up.
  if (const int16_t r = check_pocket_up(); r != 0) {
    set_carousel_motor(0);
    return failed_check(r);
  }
  if (start) tc_step = 1;
  switch (tc_step) {
    case 1:
      set_carousel_motor(-1);
      timer = par<PAR_TURRET_START_DELAY>();
      tc_step = 2;
      return 0;
    case 2:
      if (in(INPUT_TOOL_IN_POSITION)) {
        timer = par<PAR_TURRET_STOP_DELAY>();
        // Step 2 waits for the position switch to come on and step 3 for it to go off again. One
        // pass through both counts as one pocket.
        tc_step = 3;
      } else if (--timer <= 0) {
        set_carousel_motor(0);
        return fail(2, ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
      }
      return 0;
    case 3:
      if (in(INPUT_TOOL_IN_POSITION)) {
        if (--timer <= 0) {
          set_carousel_motor(0);
          return fail(3, ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
        }
        return 0;
      }
      // The pocket 1 switch reads off at pocket 1. It is looked at just as the position switch
      // goes off; if it does not answer, the next pocket is awaited with a fresh timer.
      if (!in(INPUT_TOOL_ONE_IN_POS)) {
        set_carousel_motor(0);
        tc_current_pocket = 1;
        return done();
      }
      timer = par<PAR_TURRET_START_DELAY>();
      tc_step = 2;
      return 0;
    default:
      return done();
  }
}

// --- 1119 ---
int16_t step_prelower_pocket() {
  // Keeps no step of its own: the conditions are tested afresh on each call until the pocket can
  // be sent down. It ends once the solenoid is driven, without waiting for the pocket to arrive.
  if (invalid_tool_number != 0) return fail(2, ALARM_POCKET_TOOL_TABLE_ERROR);
  if (carousel_request != 0) return 0;
  if (first_lowering) {
    // Types other than 5 wait here for the arm to reach its origin, but the 30000th such call goes
    // on regardless. After that first_lowering is 0 and the wait is skipped.
    if (type() != 5 && !in(INPUT_ARM_AT_ORIGIN) && ++first_lowering_calls < 30000) return 0;
    first_lowering = 0;
  }
  if (const int16_t r = check_changer_idle(); r != 0) return failed_check(r);
  set_pocket_solenoid(-1);
  return done();
}

// --- 1132/1133, 1135/1136 ---
int16_t step_bump_arm(int16_t code, bool start) {
  // Types other than 5 have nothing to do here and finish at once. On type 5 the motor simply runs
  // for the bump time; no switch ends the move.
  if (type() != 5) return done();
  if (start) {
    set_arm_motor(code == SMTC_ARM_BUMP_FWD ? 1 : -1);
    timer = par<PAR_ARM_BUMP_TIME>();
    tc_step = 2;
    return 0;
  }
  if (--timer > 0) return 0;
  set_arm_motor(0);
  return done();
}

// Runs the motor for a set time, like the arm bump, but checks the pocket on every call, since the
// carousel may turn only with the pocket up.
int16_t step_bump_carousel(int16_t code, bool start) {
  if (const int16_t r = check_pocket_up(); r != 0) {
    set_carousel_motor(0);
    return failed_check(r);
  }
  if (start) {
    set_carousel_motor(code == SMTC_CAROUSEL_BUMP_FWD ? 1 : -1);
    timer = par<PAR_CAROUSEL_BUMP_TIME>();
    tc_step = 2;
    return 0;
  }
  if (--timer > 0) return 0;
  set_carousel_motor(0);
  return done();
}

// --- 1137/1139 and 1140/1141 (type 10) ---
int16_t shuttle_done(int16_t result) {
  // Used for ends that are not faults. It stops the motor and clears the step; the fault paths
  // stop the motor themselves before calling fail().
  set_shuttle_motor(0);
  tc_step = 0;
  return result;
}
// Steps 1-2 of every shuttle command: the probe and the 250-call pause.
bool shuttle_probe(int16_t next) {
  if (tc_step == 1) {
    set_shuttle_motor(2);
    set_shuttle_motor(0);
    count = 0;
    tc_step = 2;
    return true;
  }
  if (tc_step == 2) {
    // The 250th call still returns true, so the next step runs one call later. The caller must
    // return 0 for as long as this answers true.
    if (++count >= 250) tc_step = next;
    return true;
  }
  return false;
}
// Runs until the bump time is over or the shuttle comes home, whichever is first. Starting from
// home, the shuttle must first be seen away, otherwise the home switch would end the bump at once.
int16_t step_bump_shuttle(int16_t code, bool start) {
  if (start) {
    shuttle_dir = code == SMTC_SHUTTLE_BUMP_FWD ? 1 : -1;
    tc_step = 1;
  }
  if (shuttle_probe(3)) return 0;
  switch (tc_step) {
    case 3:
      shuttle_was_home = int16_t(!in(INPUT_SHUTTLE_AWAY));
      shuttle_left = 0;
      set_shuttle_motor(shuttle_dir);
      timer = par<PAR_STG_SHTL_BUMP_TIME>();
      tc_step = 4;
      return 0;
    case 4:
      if (in(INPUT_SHUTTLE_AWAY)) {
        shuttle_left = 1;
        shuttle_was_home = 0;
      }
      if (--timer <= 0) return shuttle_done(1);
      if (shuttle_left && !in(INPUT_SHUTTLE_AWAY)) return shuttle_done(1);
      return 0;
    default:
      return shuttle_done(1);
  }
}

// Moves a tool between the pocket and the staging place and keeps the tool words in step with the
// switch. Example: pocket 7 holds tool 12. When the shuttle leaves home shuttle_tool becomes 12,
// and when it returns staging_tool becomes 12 and shuttle_tool 0. The pocket's table entry keeps
// 12, which 1170 needs to find the tool's pocket.
int16_t step_transfer_shuttle(int16_t code, bool start) {
  if (!(is_pocket_down() && in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP))) return 0;
  if (start) {
    shuttle_dir = code == SMTC_SHUTTLE_TO_POCKET ? -1 : 1;
    tc_step = 1;
  }
  if (shuttle_probe(30)) return 0;
  const bool home = !in(INPUT_SHUTTLE_AWAY);
  switch (tc_step) {
    case 30: {
      // The words must agree with the switch. At home the shuttle carries nothing; away it must
      // carry a tool while the staging place is empty. Other combinations mean the position of a
      // tool is unknown, so nothing is moved.
      if ((staging_tool != 0 && shuttle_tool != 0) || (home && shuttle_tool != 0) || (!home && shuttle_tool == 0) ||
          (!home && staging_tool != 0)) {
        set_shuttle_motor(0);
        return fail(3, ALARM_TOOL_SHUTTLE_MOVE_ERROR, false);
      }
      if (home) {
        // From home, a fetch needs an empty staging place and a return needs a full one. Otherwise
        // the move has already been made or there is nothing to carry, and the command finishes.
        if ((shuttle_dir == 1 && staging_tool == 0) || (shuttle_dir == -1 && staging_tool != 0))
          tc_step = 40;
        else
          return shuttle_done(1);
      } else if (shuttle_tool != 0) {
        tc_step = 50;
      } else {
        set_shuttle_motor(0);
        return fail(4, ALARM_TOOL_SHUTTLE_MOVE_ERROR, false);
      }
      if (!in(INPUT_TOOL_CHANGER_OUT) || in(INPUT_TOOL_CHANGER_IN)) return shuttle_done(1);
      return 0;
    }
    case 40:
      set_shuttle_motor(shuttle_dir);
      timer = par<PAR_STG_SHTL_MAX_TIME>();
      tc_step = 41;
      return 0;
    case 41:
      if (--timer <= 0) {
        set_shuttle_motor(0);
        return fail(5, ALARM_TOOL_SHUTTLE_MOVE_ERROR, false);
      }
      // The tool changes hands in the tables at the moment the home switch goes off. If the move
      // then stops halfway, shuttle_tool still says what is on the shuttle, and a later command
      // can resume through step 50.
      if (!home) {
        if (shuttle_dir == 1) {
          // The pocket's tool goes onto the shuttle: there must be a pocket.
          if (!current_pocket_valid()) {
            set_shuttle_motor(0);
            return fail(7, ALARM_POCKET_TOOL_TABLE_ERROR, false);
          }
          shuttle_tool = pocket_tool_table[tc_current_pocket];
        } else {
          shuttle_tool = staging_tool;
        }
        staging_tool = 0;
        // The way out and the way back each get the full travel time.
        timer = par<PAR_STG_SHTL_MAX_TIME>();
        tc_step = 55;
      }
      return 0;
    case 50:
      // The shuttle was found away with a tool on it, so the tables are already right for a move
      // in progress and just the return home is left.
      set_shuttle_motor(shuttle_dir);
      timer = par<PAR_STG_SHTL_MAX_TIME>();
      tc_step = 55;
      return 0;
    case 55:
      if (--timer <= 0) {
        set_shuttle_motor(0);
        return fail(6, ALARM_TOOL_SHUTTLE_MOVE_ERROR, false);
      }
      if (home) {
        if (shuttle_dir == 1) {
          staging_tool = shuttle_tool;
        } else {
          // The tool is about to be written into the pocket table, so the pocket number must be a
          // valid index. Entry 0 belongs to the spindle and is outside the accepted range.
          if (!current_pocket_valid()) {
            set_shuttle_motor(0);
            return fail(7, ALARM_POCKET_TOOL_TABLE_ERROR, false);
          }
          pocket_tool_table[tc_current_pocket] = shuttle_tool;
        }
        shuttle_tool = 0;
        return shuttle_done(1);
      }
      return 0;
    default:
      return shuttle_done(1);
  }
}

// --- 1138 ---
int16_t step_pocket_down(bool start) {
  if (start) tc_step = 1;
  switch (tc_step) {
    case 1:
      if (const int16_t r = check_changer_idle(); r != 0) return failed_check(r);
      // Unlike 1090, this command sends the pocket down itself; both then share the same waiting
      // steps.
      set_pocket_solenoid(-1);
      timer = par<PAR_POCKET_UP_DN_DELAY>();
      tc_step = 2;
      return 0;
    default:
      return wait_pocket_down_unlocked(6, 4);
  }
}

// --- 1170 ---
char staged_form(char f) { return f == ' ' ? 'l' : f == 'H' ? 'h' : f; }
// Undoes staged_form(): 'l' goes back to a blank and 'h' to 'H', while other flags pass unchanged.
char plain_form(char f) { return f == 'l' ? ' ' : f == 'h' ? 'H' : f; }
// Brings the tables up to date after the arm has exchanged the tools, all in one call. Entry 0 of
// both tables stands for the spindle.
int16_t step_swap_pocket_tool() {
  int16_t result = 1;
  if (type() != 10) {
    if (!current_pocket_valid()) {
      result = fail(4, ALARM_POCKET_TOOL_TABLE_ERROR, false);
    } else {
      const int16_t p = tc_current_pocket;
      const int16_t tool = pocket_tool_table[0];
      pocket_tool_table[0] = pocket_tool_table[p];
      pocket_tool_table[p] = tool;
      const char spindle_flag = pocket_flags[0], pocket_flag = pocket_flags[p];
      // Example: pocket 'L' and spindle blank become pocket 'l' and spindle 'L'. The reverse
      // exchange finds 'l' in the pocket, puts 'L' back there and turns the 'l' into a blank for
      // the spindle, so two exchanges restore both flags.
      if (pocket_flag == 'L') {
        pocket_flags[p] = staged_form(spindle_flag);
        pocket_flags[0] = 'L';
      } else {
        pocket_flags[p] = spindle_flag;
        pocket_flags[0] = plain_form(pocket_flag);
      }
    }
  } else if (staging_tool == 0) {
    result = fail(1, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR, false);
  } else if (const int16_t p = find_tool_pocket(staging_tool); p == 0) {
    result = fail(3, ALARM_POCKET_TOOL_TABLE_ERROR, false);
  } else {
    // With tool 5 in the spindle and tool 12 staged from pocket 7, staging_tool becomes 5 and
    // entry 0 becomes 12. Entry 7 keeps 12 until the shuttle brings tool 5 to the pocket. The
    // order matters: entry 0 must be saved before it is overwritten.
    staging_tool = pocket_tool_table[0];
    pocket_tool_table[0] = pocket_tool_table[p];
    pocket_flags[0] = pocket_flags[p];
  }
  if (get_setting(SETTING_M06_RESETS_OVERRIDE) == 1) reset_overrides_and_smoothness();
  screen_restart_flag = -1;
  tc_step = 0;
  return result;
}

// --- 1171 ---
int16_t step_prepare_doors(bool start) {
  if (start) tc_step = 1;
  switch (tc_step) {
    case 1: {
      tc_change_active = 0;
      const int16_t t = type();
      if (t == 6 || t == 10) {
        // The arm axis must be commanded to within 10000 of zero, either way, before a change may
        // begin on the servo-arm types.
        const int32_t target = axis_targets[side_mount_arm_axis()];
        if (target >= 10001 || target <= -10001) return fail(5, ALARM_ATC_ARM_POSITIONING_ERROR);
      }
      const bool manual_key = (tc_pendant_switches & 0x4) == 0;
      // Waits here with no time-out while the cage door bit is set and either bit 0x4 of the
      // pendant switches is clear or the second door switch is on.
      if (!cage_door_bit() || (!manual_key && !in(INPUT_AUTO_DOOR_SWITCH_2))) tc_step = 2;
      return 0;
    }
    case 2:
      door_open_count = door_closed_count = 0;
      tc_step = par<PAR_AIR_TC_DOOR_DELAY>() != 0 ? 3 : 4;
      return 0;
    case 3:
      // Both counts need 101 readings in a row, and a reading of one kind clears the count of the
      // other. After 100 calls with the input off, a single call with it on starts the wait again
      // from 0.
      if (in(INPUT_APC_DOOR)) {
        door_open_count = 0;
        if (++door_closed_count >= 101) return fail(2, ALARM_TOOL_DOOR_OUT_OF_POSITION);
      } else {
        door_closed_count = 0;
        if (++door_open_count >= 101) tc_step = 4;
      }
      return 0;
    case 4:
    default:
      // Types 5 and 6 mark the change as active here. Type 10 is left at 0, because 1006 sets the
      // mark once the cage is ready.
      if (type() == 5 || type() == 6) tc_change_active = 1;
      return done();
  }
}

// --- 1172 ---
int16_t final_check_alarm(int16_t pointer, int16_t alarm) {
  // Posts the alarm itself and returns 1, so the command ends as finished and not as failed.
  // fail() is called just for the alarm words it stores.
  fail(pointer, alarm);
  post_alarm(alarm);
  tc_change_active = 0;
  return done();
}
// Step 1 sorts the cases on the first call and the pocket test below runs in that same call, so a
// pocket already up ends the command at once. Manual use goes straight to the pocket test and
// leaves a usage-limit flag standing.
int16_t step_final_check(bool start) {
  if (start) {
    timer = par<PAR_POCKET_UP_DN_DELAY>();
    tc_step = 1;
  }
  if (tc_step == 1) {
    if (tc_manual_state != 0) {
      tc_step = 2;
    } else if (usage_limit_flag) {
      usage_limit_flag = 0;
      close_tc_air_door();
      return final_check_alarm(1, ALARM_TOOL_USAGE_ALARM);
    } else if (par<PAR_TC_AIR_DOOR_TYPE>() != 3) {
      tc_change_active = 0;
      return done();
    } else {
      tc_step = 2;
    }
  }
  if (!in(INPUT_TOOL_CHANGER_OUT) && in(INPUT_TOOL_CHANGER_IN)) {
    tc_change_active = 0;
    return done();
  }
  if (--timer > 0) return 0;
  if (in(INPUT_LOW_AIR_PRESSURE)) return final_check_alarm(8, ALARM_LOW_AIR_PRESSURE);
  if (in(INPUT_TOOL_CHANGER_OUT)) return final_check_alarm(5, ALARM_TOOL_POCKET_SLIDE_ERROR);
  // The pocket counts as up with the out switch off and the in switch on. Here the out switch is
  // off and the test above still did not pass, so the in switch is missing.
  return final_check_alarm(9, ALARM_ATC_SWITCH_FAULT);
}

// --- 1173 ---
int16_t step_count_tool_use() {
  const int16_t t = spindle_tool();
  // Use is counted for tools 1 to 200, outside a restart scan and with no pocket staged. When a
  // condition fails, the flag keeps its earlier value for 1172 to act on.
  if (t >= 1 && t <= 200 && restart_scan_flag == 0 && tc_staging_pocket == 0)
    usage_limit_flag = count_tool_usage() == -1 ? 1 : 0;
  return done();
}

// --- 1180 ---
int16_t rapid_percent() { return rapid_override_pct < 1 ? int16_t(1) : rapid_override_pct; }

// The arm is checked as the B axis without the second board and as the T axis with it. Returns 0
// when the axis may move, else the negated alarm number.
int16_t arm_axis_refused() {
  if (!second_board_present.load(std::memory_order_relaxed)) {
    if (par<PAR_B_SWITCHES>() & SW_DISABLED) {
      tc_alarm_code = int16_t(-ALARM_B_AXIS_DISABLED);
      return int16_t(-ALARM_B_AXIS_DISABLED);
    }
  } else if (par<PAR_T_SWITCHES>() & SW_DISABLED) {
    tc_alarm_code = int16_t(-ALARM_TT_AXIS_DISABLED);
    return int16_t(-ALARM_TT_AXIS_DISABLED);
  }
  return 0;
}

// The common steps of both servo arms; cage: type 10.
int16_t servo_arm_steps(int16_t argument, bool start, bool cage) {
  // The pointers differ by type so that the same fault can be told apart between the two changers.
  const int16_t wrong_start = cage ? 9 : 6, wrong_step = cage ? 10 : 8;
  if (start) {
    if (tc_step != 0) return fail(wrong_start, ALARM_ATC_ARM_POSITIONING_ERROR);
    if (argument < ARM_TO_UNCLAMP || argument > ARM_TO_CLAMP) return fail(wrong_start, ALARM_ATC_ARM_POSITIONING_ERROR);
    if (const int16_t r = arm_axis_refused(); r != 0) return failed_check(r);
    if (cage && argument == ARM_TO_UNCLAMP && staging_tool == 0) return fail(2, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR);
    // A rapid override of 0 % counts as 1 %, so the limit stays finite.
    arm_limit = 100000 / rapid_percent();
    count = 0;
    arm_move = argument;
    // The move's own number serves as its first step number, so the switch below enters at the
    // case for that move.
    tc_step = argument;
    servo_arm_busy = 1;
  }
  if (cage) update_tool_clean_blast(arm_move);
  switch (tc_step) {
    case ARM_TO_UNCLAMP:
      // From 26 % upwards the arm must start from the expected switch. At 25 % and below this
      // start check is skipped. Type 10 does not make it.
      if (!cage && !in(INPUT_ARM_AT_ORIGIN) && rapid_override_pct >= 26) return fail(7, ALARM_TOOL_ARM_FAULT);
      tc_step = 3;
      return 0;
    case ARM_TURN_BACK:
      tc_step = 3;
      return 0;
    case ARM_TO_CLAMP:
      if (!cage && !in(INPUT_ARM_AT_CLAMP) && rapid_override_pct >= 26) return fail(8, ALARM_TOOL_ARM_FAULT);
      tc_step = 3;
      return 0;
    case 3:
      // The clamp move begins and ends with the clamp switch on. Step 4 waits for it to go off
      // first; without that, step 5 could take the starting position for the goal.
      tc_step = arm_move == ARM_TO_CLAMP ? 4 : 5;
      return 0;
    case 4:
      if (!in(INPUT_ARM_AT_CLAMP)) tc_step = 5;
      return 0;
    case 5: {
      const bool idle = get_servo_arm_status() == 0;
      const bool at_goal = arm_move == ARM_TURN_BACK ? in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP)
                                                     : in(INPUT_ARM_AT_CLAMP) && !in(INPUT_ARM_AT_ORIGIN);
      if (!(idle && at_goal)) {
        // Calls count towards the limit only while the arm reports idle away from its goal, so a
        // long move does not use up the limit while it is still running.
        if (idle && ++count > arm_limit) return fail(7, ALARM_ATC_ARM_POSITIONING_ERROR);
        return 0;
      }
      if (arm_move == ARM_TURN_BACK) {
        if (!cage) {
          // The result is kept so that the M00 announcement is made even when the changer is not
          // idle. The pocket is sent up only if the check passed.
          const int16_t r = check_changer_idle();
          if (r == 0) set_pocket_solenoid(1);
          announce_m00_after_m06();
          if (r != 0) return failed_check(r);
        } else {
          // Type 10 does not raise the pocket here. It leaves a request for the shuttle and drives
          // the air door when a door delay is set.
          shuttle_transfer_request = -1;
          if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) drive_tc_door(-1);
          announce_m00_after_m06();
        }
      } else {
        // The Z target is shifted by the draw bar offset, down for a clamp move and up for an
        // unclamp move, so one of each cancels out.
        const int32_t stroke = counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Z);
        axis_targets[AXIS_Z] += arm_move == ARM_TO_CLAMP ? -stroke : stroke;
      }
      servo_arm_busy = 0;
      return done();
    }
    default:
      return fail(wrong_step, ALARM_ATC_ARM_POSITIONING_ERROR);
  }
}

// The rapid limit is requested on every call and lifted on the first nonzero result, finished or
// failed, so the operator's override comes back either way.
int16_t step_servo_arm(int16_t argument, bool start) {
  limit_arm_rapid(1);
  int16_t r = 0;
  if (const int16_t c = check_pocket_down(); c != 0)
    r = failed_check(c);
  else
    r = servo_arm_steps(argument, start, false);
  if (r != 0) limit_arm_rapid(0);
  return r;
}

// Tests the cage conditions on every call before letting the arm steps run, so a condition lost in
// mid-move also ends the command. The start needs tc_change_active, which 1006 sets.
int16_t step_cage_servo_arm(int16_t argument, bool start) {
  int16_t r;
  if (start && tc_change_active == 0) {
    r = fail(9, ALARM_TOOL_ARM_FAULT);
  } else if (invalid_tool_number != 0) {
    r = fail(4, ALARM_POCKET_TOOL_TABLE_ERROR);
  } else if (cage_carousel_busy) {
    tc_alarm_pointer = 9;
    tc_step = 0;
    // A positive result makes dispatch drop the command. It leaves before the clean-up at the end,
    // so tc_change_active and the motors stay as they are.
    return 940;  // ends the command
  } else if (in(INPUT_SHUTTLE_AWAY) || out(OUTPUT_MOVE_TC_OUT) || out(OUTPUT_MOVE_TC_IN)) {
    set_shuttle_motor(0);
    r = fail(3, ALARM_TOOL_SHUTTLE_NOT_AT_HOME);
  } else {
    if (par<PAR_AIR_TC_DOOR_DELAY>() != 0 && in(INPUT_APC_DOOR)) {
      // The door input must stay on for 101 calls in a row to be a fault; one call with it off
      // clears the count. The arm steps keep running in the meantime.
      if (++door_closed_count >= 101) {
        door_closed_count = 0;
        r = fail(9, ALARM_TOOL_DOOR_OUT_OF_POSITION);
        goto failed;
      }
    } else {
      door_closed_count = 0;
    }
    r = servo_arm_steps(argument, start, true);
  }
failed:
  // Both a running 0 and a finished 1 pass by. A failure withdraws tc_change_active, so 1006 has
  // to run again before the arm may start. A servo carousel is left alone because it has no plain
  // motor output to stop here.
  if (r < 0) {
    tc_change_active = 0;
    set_shuttle_motor(0);
    if (!servo_carousel()) set_carousel_motor(0);
  }
  return r;
}

// Must list the same codes as run_step(). A code missing here ends at once with 1 and its step is
// not reached.
bool known_code(int16_t code) {
  switch (code) {
    case SMTC_END: case SMTC_WAIT_AIR: case SMTC_CAGE_READY: case SMTC_POCKET_DOWN: case SMTC_ARM_TO_CLAMP:
    case SMTC_ARM_SWAP: case SMTC_ARM_TO_ORIGIN: case SMTC_POCKET_UP: case SMTC_HOME_CAROUSEL: case SMTC_PRELOWER:
    case SMTC_ARM_BUMP_FWD: case SMTC_ARM_BUMP_REV: case SMTC_CAROUSEL_BUMP_FWD: case SMTC_CAROUSEL_BUMP_REV:
    case SMTC_SHUTTLE_BUMP_FWD: case SMTC_LOWER_POCKET: case SMTC_SHUTTLE_BUMP_REV: case SMTC_SHUTTLE_TO_POCKET:
    case SMTC_SHUTTLE_FROM_POCKET: case SMTC_SWAP_POCKET_TOOL: case SMTC_MANUAL_EXIT: case SMTC_FINAL_CHECK:
    case SMTC_COUNT_TOOL_USE: case SMTC_SERVO_ARM:
      return true;
    default:
      return false;
  }
}

int16_t run_step(int16_t code, bool start) {
  switch (code) {
    case SMTC_END: return step_tc_end();
    case SMTC_WAIT_AIR: return step_wait_air(start);
    case SMTC_CAGE_READY: return step_wait_cage_ready(start);
    // On the recovery display a failure of this command is returned as 1, although fail() has
    // already stored the pointer and the code.
    case SMTC_POCKET_DOWN: return end_on_tcr(step_confirm_pocket_down(start));
    case SMTC_ARM_TO_CLAMP: case SMTC_ARM_SWAP: case SMTC_ARM_TO_ORIGIN: return step_arm_motion(code, start);
    case SMTC_POCKET_UP: return end_on_tcr(step_pocket_up(start));
    case SMTC_HOME_CAROUSEL: return end_on_tcr(step_home_carousel(start));
    case SMTC_PRELOWER: return step_prelower_pocket();
    case SMTC_ARM_BUMP_FWD: case SMTC_ARM_BUMP_REV: return step_bump_arm(code, start);
    case SMTC_CAROUSEL_BUMP_FWD: case SMTC_CAROUSEL_BUMP_REV: return end_on_tcr(step_bump_carousel(code, start));
    case SMTC_SHUTTLE_BUMP_FWD: case SMTC_SHUTTLE_BUMP_REV: return step_bump_shuttle(code, start);
    case SMTC_LOWER_POCKET: return end_on_tcr(step_pocket_down(start));
    case SMTC_SHUTTLE_TO_POCKET: case SMTC_SHUTTLE_FROM_POCKET: return step_transfer_shuttle(code, start);
    case SMTC_SWAP_POCKET_TOOL: return step_swap_pocket_tool();
    case SMTC_MANUAL_EXIT: return step_prepare_doors(start);
    case SMTC_FINAL_CHECK: return step_final_check(start);
    case SMTC_COUNT_TOOL_USE: return step_count_tool_use();
    case SMTC_SERVO_ARM: {
      // The block argument is read on the first call only. Later calls pass 0, and the arm steps
      // go by arm_move, which was saved at the start.
      const int16_t argument = start ? tc_block_arg : int16_t(0);
      if (type() == 6) return step_servo_arm(argument, start);
      if (type() == 10) return step_cage_servo_arm(argument, start);
      return fail(1, ALARM_TOOL_ARM_FAULT);
    }
    default: return 1;
  }
}

// Holds a command back while the operator works the changer at the cage.
int16_t defer_then_dispatch(int16_t code, int16_t& defer_state) {
  const bool cage_open = cage_door_bit() && in(INPUT_AUTO_DOOR_SWITCH_2);
  if (defer_state != 10) {
    // Example: 1102 arrives with the cage open and is stored. The call that finds the cage shut
    // and manual mode off just resets the state; the next call with -1 becomes 1102 and starts it.
    // A new code arriving at that point replaces the held one.
    if (code == -1 && tc_deferred_command != 0) code = tc_deferred_command;
    tc_deferred_command = 0;
    // Only a code about to start is held back. A command already running comes with -1 and goes on
    // to dispatch.
    if (code != -1 && (tc_manual_state == 1 || cage_open)) {
      tc_deferred_command = code;
      defer_state = 10;
      return 0;
    }
    return dispatch_side_mount_command(code);
  }
  if (tc_manual_state == 0 && cage_door_bit() && !in(INPUT_AUTO_DOOR_SWITCH_2)) defer_state = 0;
  return 0;
}

}  // namespace

int16_t run_side_mount_command(int16_t code) {
  return type() == 10 ? run_cage_changer_command(code) : run_side_mount_command_5_6(code);
}

int16_t run_side_mount_command_5_6(int16_t code) {
  if (carousel_task_state != 0) {
    // A carousel that moves while a command is running fails that command, except for 1171 and
    // 1172, which just wait. With no command running, a new code is stored for later.
    if (tc_command != 0 && tc_command != SMTC_MANUAL_EXIT && tc_command != SMTC_FINAL_CHECK) {
      tc_command = 0;
      return fail(4, ALARM_CAROUSEL_POSITIONING_ERROR);
    }
    if (code > 0) tc_deferred_command = code;
    return 0;
  }
  return defer_then_dispatch(code, defer_state_arm);
}

int16_t run_cage_changer_command(int16_t code) {
  // Unlike types 5 and 6, a running command is not failed here. It is simply not advanced, so its
  // counters stand still until the carousel and the shuttle are free.
  if (tc_change_active != 0 && (carousel_task_state != 0 || shuttle_transfer_active != 0)) {
    if (code > 0) tc_deferred_command = code;
    return 0;
  }
  return defer_then_dispatch(code, defer_state_cage);
}

// Starts a known code or advances the running one by one step. tc_command remembers the code
// between calls and is cleared on any nonzero result, so a further -1 after the end returns 1 and
// runs nothing.
int16_t dispatch_side_mount_command(int16_t code) {
  if (tc_target_pocket < 0 && code != -1) {
    // A parked fault fails the new command.
    const int16_t result = tc_target_pocket;
    tc_target_pocket = 0;
    return result;
  }
  bool start = false;
  if (known_code(code)) {
    tc_command = code;
    // Cleared before the first step runs. The arm commands refuse to start when it is not 0.
    tc_step = 0;
    start = true;
  } else if (code != -1) {
    tc_command = 0;
    return 1;
  }
  if (tc_command == 0) return 1;
  if (start && tc_command == SMTC_SWAP_POCKET_TOOL) mark_pocket_tick(tick_count.load(std::memory_order_relaxed));
  const int16_t result = run_step(tc_command, start);
  if (result != 0) tc_command = 0;
  return result;
}

// Called with 1 on every call of a type 6 arm move, yet it saves the override once: after a change
// from 100 to 25, the next call finds 25, which is not above 25, and leaves the saved 100 alone.
// Called with 0 when no limit is in force, it does nothing.
void limit_arm_rapid(int16_t on) {
  if (on) {
    const int32_t max_speed = second_board_present.load(std::memory_order_relaxed) ? par<PAR_T_MAX_SPEED>()
                                                                                    : par<PAR_B_MAX_SPEED>();
    if (max_speed > 400000) {
      if (get_arm_slow_flags() != 0 && rapid_override_pct > 25) {
        saved_rapid_override = rapid_override_pct;
        rapid_override_pct = 25;
        set_rapid_override(25);
      }
    } else if (rapid_override_pct != 100) {
      saved_rapid_override = rapid_override_pct;
      rapid_override_pct = 100;
      set_rapid_override(100);
    }
    return;
  }
  if (saved_rapid_override != no_saved_rapid_override) {
    rapid_override_pct = saved_rapid_override;
    set_rapid_override(saved_rapid_override);
    saved_rapid_override = no_saved_rapid_override;
  }
}

// Gathers the reasons for a slow arm as bits: the door switch, a flagged spindle tool, a flagged
// tool in the current pocket, and an active door hold. limit_arm_rapid() needs just one of them.
// The pocket number is tested before it is used as an index.
int16_t get_arm_slow_flags() {
  if (type() == 10) return 0;
  auto large = [](char f) { return f == 'l' || f == 'L' || f == 'h' || f == 'H'; };
  int16_t flags = 0;
  if (in(INPUT_DOOR_SAFETY_SWITCH)) flags |= 0x1;
  if (large(pocket_flags[0])) flags |= 0x2;
  if (current_pocket_valid() && large(pocket_flags[tc_current_pocket])) flags |= 0x4;
  if (door_hold_active != 0) flags |= 0x8;
  return flags;
}

int16_t get_side_mount_rapid_limit() { return saved_rapid_override != no_saved_rapid_override ? int16_t(1) : int16_t(0); }

void set_side_mount_rapid(int16_t percent) {
  // While a limit is in force, a new override goes into the saved word. With 100 saved and the arm
  // at 25, setting 50 leaves the arm at 25, and 50 takes effect when the limit is lifted.
  if (saved_rapid_override != no_saved_rapid_override) saved_rapid_override = percent;
}

// Abandons the running command and the held one without raising an alarm.
void drop_side_mount_command() {
  if (type() == 5 && arm_motor_dir != 0) set_arm_motor(0);
  // Must come before the two words it tests are cleared, otherwise the override would stay at the
  // arm's value.
  if (servo_arm_busy != 0 || tc_command == SMTC_SERVO_ARM) limit_arm_rapid(0);
  servo_arm_busy = 0;
  tc_command = 0;
  tc_step = 0;
  tc_deferred_command = 0;
  defer_state_arm = 0;
}

// Sets the words to their power-up values and drives no output. The first pocket lowering
// afterwards waits for the arm again.
void reset_side_mount_command_words() {
  servo_arm_busy = tc_deferred_command = 0;
  saved_rapid_override = no_saved_rapid_override;
  defer_state_cage = defer_state_arm = 0;
  timer = count = count_2 = arm_limit = 0;
  arm_code = arm_move = shuttle_dir = shuttle_was_home = shuttle_left = noted_shuttle = noted_carousel = 0;
  first_lowering = 1;
  first_lowering_calls = 0;
  usage_limit_flag = 0;
  door_open_count = door_closed_count = 0;
}
