// The cage changer's background folded into one state machine for a servo
// carousel: from idle it serves, in this order, the put-away of the spindle
// tool's pocket, a shuttle transfer, the carousel request, and (on the TC
// RECOVERY display) the recovery's positioning and transfer. Families of
// states: 1 start, 100 manual positioning, 200-292 positioning with staging
// (200 + the staging step), 300 shuttle transfer, 400 recovery, 500 put-away.
// The state is mirrored into carousel_task_state. Nothing starts it: the
// background of run_cage_background_task drives the changer. CNC thread.
#include "toolchanger/cage_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "program/edit_cursor.h"

namespace {

int16_t main_state;         // the sequencer's state, 0 idle
int16_t main_fault;         // a put-away fault kept until the change ends
int16_t main_wait;          // calls to wait for a stopped carousel axis
int16_t main_recovery_was;  // 1 while the last call saw the TC RECOVERY display

bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
int16_t spindle_tool() { return tool_in_spindle.load(std::memory_order_relaxed); }

int16_t fail(int16_t pointer, int16_t alarm) {
  tc_alarm_pointer = pointer;
  tc_alarm_code = int16_t(-alarm);
  return int16_t(-alarm);
}

void set_state(int16_t s) {
  main_state = s;
  carousel_task_state = s;
}

// A fault of a carousel or transfer family: parked for the next block to
// post, the request dropped, the sequencer idle.
void park(int16_t r) {
  if (r < 0) {
    tc_target_pocket = r;
    carousel_request = 0;
  }
  cage_carousel_busy = 0;
  set_state(0);
}

void choose_from_idle() {
  const bool recovery_display = current_display == DISPLAY_TC_RECOVERY;
  if (!recovery_display) {
    if (put_away_request != 0 && side_mount_action_allowed(6)) {
      put_away_request = 0;
      set_state(500);
      return;
    }
    if (tc_change_active != 0) return;
    if (shuttle_transfer_request != 0 && side_mount_action_allowed(5) && shuttle_delay_passed()) {
      set_state(300);
      return;
    }
    if (!side_mount_action_allowed(0)) return;
    track_cage_carousel_request();
    if (carousel_request < 0) {
      tc_target_pocket = carousel_request;
      carousel_request = 0;
    } else if (carousel_request > 0) {
      set_state(1);
    }
    return;
  }
  if (tc_change_active != 0 || !side_mount_action_allowed(4) || recovery_position_active || recovery_transfer_active)
    return;
  if (recovery_position_request != 0) {
    set_state(405);
  } else if (recovery_transfer_request != 0) {
    set_state(455);
  }
}

// 100-105: the manual mode's positioning to the requested pocket.
void run_manual_family() {
  int16_t r = 0;
  switch (main_state) {
    case 100:
      cage_carousel_busy = 1;
      if (in(INPUT_SHUTTLE_AWAY)) return park(fail(19, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      if (!in(INPUT_ARM_AT_ORIGIN)) return park(fail(18, ALARM_TOOL_ARM_FAULT));
      if (get_carousel_axis_status() > 0) {
        stop_carousel_axis();
        main_wait = 25;
      }
      set_state(101);
      return;
    case 101:
      if (main_wait > 0) --main_wait;
      if (main_wait > 0 || get_carousel_axis_status() > 0) return;
      r = run_carousel_positioning(1, carousel_request);
      if (r < 0) return park(fail(29, ALARM_CAROUSEL_POSITIONING_ERROR));
      set_state(r == 0 ? int16_t(102) : int16_t(105));
      return;
    case 102:
      r = run_carousel_positioning(0, 0);
      if (r < 0) return park(fail(30, ALARM_CAROUSEL_POSITIONING_ERROR));
      if (r > 0) set_state(105);
      return;
    default:  // 105
      cage_carousel_busy = 0;
      carousel_request = 0;
      screen_restart_flag = -1;
      set_state(0);
      return;
  }
}

// 200-292: the positioning with staging; its step is the state less 200.
void run_staging_family() {
  int16_t step = int16_t(main_state - 200);
  const int16_t r = run_cage_positioning_steps(step);
  if (r < 0) return park(r);
  if (r > 0) {
    // Done: a new target starts over, a put-away follows, else idle.
    if (carousel_request > 0) {
      set_state(200);
    } else if (put_away_request != 0) {
      put_away_request = 0;
      set_state(500);
    } else {
      set_state(0);
    }
    return;
  }
  if (step == 0 && carousel_request <= 0) {
    cage_carousel_busy = 0;
    set_state(0);
    return;
  }
  set_state(int16_t(200 + step));
}

// 300-320: the shuttle transfer the background was asked for.
void run_shuttle_family() {
  int16_t r = 0;
  if (main_state == 300) {
    const int16_t dir = shuttle_transfer_request;
    shuttle_transfer_request = 0;
    r = run_shuttle_transfer(1, dir);
    set_state(310);
  } else {
    r = run_shuttle_transfer(0, 0);
  }
  if (r < 0) tc_target_pocket = r;
  if (!shuttle_transfer_active) set_state(0);
}

// 405-490: the recovery's positioning (405, 410) and transfer (455, 460).
void run_recovery_family(bool closed_now) {
  switch (main_state) {
    case 405: {
      carousel_home_request = -1;
      const int16_t p = recovery_position_request;
      recovery_position_request = 0;
      recovery_position_result = run_recovery_positioning(1, p);
      set_state(recovery_position_active ? int16_t(410) : int16_t(490));
      return;
    }
    case 410:
      recovery_position_result = run_recovery_positioning(closed_now ? 2 : 0, 0);
      if (!recovery_position_active) set_state(490);
      return;
    case 455: {
      const int16_t dir = recovery_transfer_request;
      recovery_transfer_request = 0;
      recovery_position_result = run_recovery_transfer(1, dir);
      set_state(recovery_transfer_active ? int16_t(460) : int16_t(490));
      return;
    }
    case 460:
      recovery_position_result = run_recovery_transfer(0, 0);
      if (!recovery_transfer_active) set_state(490);
      return;
    default:  // 490
      if (current_display != DISPLAY_TC_RECOVERY) {
        recovery_position_request = 0;
        recovery_transfer_request = 0;
        shuttle_motor_dir = 0;
      }
      set_state(0);
      return;
  }
}

// 500-595: the spindle tool's pocket brought in front after a change.
void run_put_away_family() {
  int16_t r = 0;
  switch (main_state) {
    case 500: {
      if (tc_target_pocket < 0) {
        set_state(0);
        return;
      }
      const int16_t p = find_tool_pocket(spindle_tool());
      if (p == 0) {
        r = fail(52, ALARM_POCKET_TOOL_TABLE_ERROR);
        break;
      }
      r = run_put_away_positioning(1, p);
      if (r < 0) break;
      set_state(put_away_active ? int16_t(510) : int16_t(0));
      return;
    }
    case 510:
      r = run_put_away_positioning(0, 0);
      if (r < 0) break;
      if (!put_away_active) set_state(0);
      return;
    default:  // 595: a fault waits for the change to end
      if (tc_change_active != 0) return;
      if (!cage_door_hold) tc_target_pocket = main_fault;
      main_fault = 0;
      set_state(0);
      return;
  }
  // A fault: posted now, or kept while a change holds the changer.
  if (tc_change_active != 0) {
    main_fault = r;
    set_state(595);
  } else {
    tc_target_pocket = r;
    set_state(0);
  }
}

}  // namespace

int16_t check_cage_sequencer_ready() {
  if (par<PAR_CAROUSEL_TYPE>() < 2 || par<PAR_TOOL_CHANGER_TYPE>() != 10 || !is_carousel_axis_zeroed()) return 1;
  int16_t code = 0;
  if (axis_disabled(carousel_axis)) {
    code = ALARM_SERVO_TOOL_CAROUSEL_AXIS_DISABLED;
  } else {
    const int16_t arm = side_mount_arm_axis();
    if (axis_disabled(arm)) code = arm == 9 ? ALARM_TT_AXIS_DISABLED : ALARM_B_AXIS_DISABLED;
  }
  if (code == 0) return 0;
  tc_target_pocket = fail(2, code);
  return 1;
}

void run_cage_main_sequencer() {
  if (check_cage_sequencer_ready() != 0) return;
  const bool shown = current_display == DISPLAY_TC_RECOVERY;
  const bool closed_now = !shown && main_recovery_was;
  main_recovery_was = shown ? 1 : 0;
  if (main_state == 0) {
    choose_from_idle();
    if (main_state == 0) return;
  }
  // A change holds everything but the put-away.
  if (tc_change_active != 0 && main_state < 500) return;
  if (main_state == 1) {
    if (!in(INPUT_ARM_AT_ORIGIN)) return park(fail(17, ALARM_TOOL_ARM_FAULT));
    set_state(cage_manual_hold ? int16_t(100) : int16_t(200));
  }
  if (main_state >= 100 && main_state < 200) {
    run_manual_family();
  } else if (main_state >= 200 && main_state < 300) {
    run_staging_family();
  } else if (main_state >= 300 && main_state < 400) {
    run_shuttle_family();
  } else if (main_state >= 400 && main_state < 500) {
    run_recovery_family(closed_now);
  } else if (main_state >= 500 && main_state < 600) {
    run_put_away_family();
  } else {
    park(fail(32, ALARM_CAROUSEL_POSITIONING_ERROR));
  }
}

int16_t get_cage_main_state() { return main_state; }

void reset_cage_main_sequencer() {
  clear_cage_sequencer_words();
  set_carousel_motor(0);
  set_shuttle_motor(0);
  request_cage_door_cycle(0);
  main_fault = 0;
  main_wait = 0;
  set_state(0);
}

void reset_cage_main_words() {
  main_state = 0;
  main_fault = 0;
  main_wait = 0;
  main_recovery_was = 0;
}
