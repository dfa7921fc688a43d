// The cage changer's (type 10) background between tool changes: it keeps the
// carousel at the requested pocket, stages the next tool on the shuttle and
// returns staged tools, puts the spindle tool's pocket in front, serves the
// recovery's requests, runs the cage door cycle after a RESET, and watches
// alarms and servo power. Faults are parked in tc_target_pocket for the next
// pocket or arm block to post. The background pass itself is reached only
// through run_tool_changer_background; the power-up tool, the staging return
// at the end of a program and the door-cycle request run from the executive.
// CNC thread.
#include "toolchanger/cage_changer.h"

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "offsets/pocket_table.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

// Other code asks for work by setting request words, and each background pass first supervises
// alarms and servo power, then advances the door cycle by one step, then offers the changer to the
// put-away, shuttle transfer, recovery and carousel services in that order. A service clears its
// request, starts a sequence and calls it again on later passes while the matching active word is
// set. A service that holds the changer ends the pass, so those behind it wait. A negative
// tc_target_pocket is a parked fault that also blocks new work. The door cycle drives the services
// through its hold and positioning-only flags and a transfer request.
int16_t cage_door_state;
int16_t cage_door_hold;
int16_t cage_position_only;
int16_t cage_carousel_busy;
int16_t cage_manual_hold;
int16_t shuttle_transfer_request;
int16_t shuttle_transfer_active;
int16_t shuttle_transfer_dir;
int16_t put_away_request;
int16_t put_away_active;
int16_t recovery_position_request;
int16_t recovery_position_active;
int16_t recovery_position_result;
int16_t recovery_transfer_request;
int16_t recovery_transfer_active;
int16_t positioning_active;
int16_t pocket_shuttle_active;
int32_t shuttle_delay_deadline;
int32_t cage_watchdog;
int16_t cage_search_found;

namespace {

constexpr int32_t watchdog_ticks = 12000;    // the door cycle ends when nothing moves this long
constexpr int32_t idle_calls = 1000;         // consecutive idle calls before the door cycle ends
constexpr int32_t servo_ready_ticks = 2000;  // servo power before the carousel may move

// Numbers above 32 address the second bank counted from 1 again, so 50 reads its input 18.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
bool cage_door_bit() { return (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0; }
// The pendant bits are active low: a cleared bit means the key is on.
bool manual_key_on() { return (tc_pendant_switches & 0x4) == 0; }
bool servo_carousel() { return par<PAR_CAROUSEL_TYPE>() == 2; }
bool ready() { return machine_ready.load(std::memory_order_relaxed) != 0; }
int32_t now() { return int32_t(tick_count.load(std::memory_order_relaxed)); }
bool shuttle_output_on() { return out(OUTPUT_MOVE_TC_IN) || out(OUTPUT_MOVE_TC_OUT); }
// Both switches must agree. While the pocket travels, or when both switches read the same, neither
// pocket_is_down nor pocket_is_up is true, so one is not the negation of the other.
bool pocket_is_down() { return in(INPUT_TOOL_CHANGER_OUT) && !in(INPUT_TOOL_CHANGER_IN); }
bool pocket_is_up() { return !in(INPUT_TOOL_CHANGER_OUT) && in(INPUT_TOOL_CHANGER_IN); }
// Guards every use of the parameter's axis number as an index into the axis registers below.
bool carousel_axis_ok() { return carousel_axis >= 0 && carousel_axis <= 9; }
int16_t spindle_tool() { return tool_in_spindle.load(std::memory_order_relaxed); }

int16_t alarm_one_shot;        // set once per alarm episode after the sequencer was cleared
int32_t servo_ready_delay;     // ticks of servo power still to wait
int16_t door_timer;            // state 2's wait for the shuttle outputs
int32_t door_idle_count;       // states 13 and 14: consecutive idle calls
int16_t watchdog_bits;         // the activity bits when the watchdog last restarted
int16_t busy_toggle;           // flips on every call while the servo carousel axis is busy
int16_t held_put_away_fault;   // a put-away fault kept back while a change holds the changer
int16_t recovery_display_was;  // 1 while the last call saw the TC RECOVERY display

void restart_watchdog() {
  cage_watchdog = watchdog_ticks;
  watchdog_bits = get_cage_activity_bits();
}

// States 12-14: the watchdog counts down unless something moves.
bool watchdog_expired() {
  // Reading the bits flips busy_toggle while the servo axis is busy, so this call has a side
  // effect. Only a change of the bits counts as movement: an output that merely stays on does not
  // hold the watchdog off.
  const int16_t bits = get_cage_activity_bits();
  if (bits != watchdog_bits || (servo_carousel() && get_carousel_axis_status() > 0)) {
    restart_watchdog();
    return false;
  }
  // The count is in calls, not in time. From 12000 it reaches 0 on the 12000th quiet call and the
  // next one reports expiry.
  return --cage_watchdog < 0;
}

void end_door_cycle() {
  // Status values below 4 mean that no sequence, shuttle output, pocket transfer or carousel drive
  // is active; the remaining bits are pocket down (1) and carousel moving (2).
  const int16_t s = get_cage_bg_status();
  // The solenoid is switched only for a pocket that is down with nothing else running. A servo
  // carousel may also report moving (status 3); a motor carousel must be still (status 1).
  if (s < 4 && (s == 1 || (s == 3 && servo_carousel())) && !in(INPUT_SHUTTLE_AWAY)) set_pocket_solenoid(1);
  cage_door_state = 0;
  cage_door_hold = 0;
  cage_position_only = 0;
  // Besides a pending pocket this also drops a parked fault, since faults are the negative values
  // of the same word.
  tc_target_pocket = 0;
}

}  // namespace

// --- the shuttle delay and the positioning-only flag ---

void set_cage_position_only(int16_t on) { cage_position_only = on ? 1 : 0; }
void clear_cage_position_only() { cage_position_only = 0; }

void start_shuttle_delay() {
  // A parameter of 3000 gives 150 ticks. Values below 20 divide to 0 and fall back to 150 as well,
  // so the delay is never empty.
  int32_t d = par<PAR_POCKET_UP_DN_DELAY>() / 20;
  if (d < 1) d = 150;
  shuttle_delay_deadline = now() + d;
}

// The comparison is strict: the tick equal to the deadline still waits.
int16_t shuttle_delay_passed() { return now() > shuttle_delay_deadline ? 1 : 0; }

// --- status words ---

int16_t get_cage_bg_status() {
  int16_t s = 0;
  // The base value names one sequence only, the carousel before the shuttle transfer before the
  // put-away. Without a base the result stays below 64.
  if (cage_carousel_busy) {
    s = 2000;
  } else if (shuttle_transfer_active) {
    s = 3000;
    if (shuttle_motor_dir == 1) s |= 100;
    if (shuttle_motor_dir == -1) s |= 500;
  } else if (put_away_active) {
    s = 5000;
  }
  if (pocket_is_down()) s |= 1;
  if (is_carousel_moving()) s |= 2;
  if (shuttle_output_on()) s |= 4;
  if (pocket_shuttle_active) s |= 8;
  if (is_carousel_driving()) s |= 16;
  if (positioning_active) s |= 32;
  return s;
}

int16_t get_cage_activity_bits() {
  int16_t b = 0;
  // Each activity has a bit of its own, so the watchdog sees any single one start or stop.
  if (tc_change_active) b |= 1;
  if (cage_carousel_busy) b |= 2;
  if (put_away_active) b |= 4;
  if (shuttle_transfer_active) b |= 8;
  if (positioning_active) b |= 16;
  if (pocket_shuttle_active) b |= 32;
  if (pocket_is_down()) b |= 64;
  if (is_carousel_driving()) b |= 128;
  if (shuttle_output_on()) b |= 256;
  if (recovery_position_active) b |= 512;
  if (recovery_transfer_active) b |= 1024;
  if (is_carousel_moving()) b |= 2048;
  if (servo_carousel() && get_carousel_axis_status() > 0) {
    // A long axis move would leave the bits unchanged from call to call. Alternating this bit
    // makes such a move look like continuing activity.
    busy_toggle = int16_t(busy_toggle ^ 1);
    if (busy_toggle) b |= 4096;
  }
  return b;
}

int16_t get_cage_door_cycle_state() { return cage_door_state; }

// --- the cage door cycle ---

void request_cage_door_cycle(int16_t on) {
  // A cycle that is already running is not restarted by another request. State 99 has no case in
  // run_cage_door_cycle, so it rests like 0 and may be left the same way.
  if (on && (cage_door_state == 0 || cage_door_state == 99)) cage_door_state = 1;
}

void start_cage_door_cycle() { request_cage_door_cycle(1); }

void end_cage_door_cycle() {
  // Unlike end_door_cycle this leaves the pocket solenoid and tc_target_pocket alone, so whoever
  // takes over finds them as they were.
  cage_door_state = 0;
  cage_door_hold = 0;
  cage_position_only = 0;
}

void run_cage_door_cycle() {
  // At most one state change happens per call. The usual path is 1, (2), 3, 11, 12, 13, (14), 50
  // and back to 0; 2 is entered only with a shuttle output on and 14 only to return a tool.
  switch (cage_door_state) {
    case 1:
      if (shuttle_output_on()) {
        door_timer = int16_t(par<PAR_STG_SHTL_MAX_TIME>());
        cage_door_state = 2;
      } else {
        cage_door_state = 3;
      }
      break;
    case 2:
      if (!shuttle_output_on()) {
        cage_door_state = 3;
      } else if (--door_timer < 0) {
        // The outputs did not drop within the parameter's number of calls, so the motor is stopped
        // here rather than waiting on.
        set_shuttle_motor(0);
        cage_door_state = 3;
      }
      break;
    case 3:
      tc_target_pocket = 0;
      cage_door_state = 11;
      break;
    case 11:
      // A running tool change is left to finish first. The watchdog is not consulted in this
      // state, and is restarted only when the wait is over.
      if (tc_change_active != 0) break;
      tc_target_pocket = 0;
      restart_watchdog();
      // From here positioning must not transfer tools, and the hold keeps new targets from
      // becoming carousel requests and refuses shuttle transfers in direction 1.
      cage_position_only = 1;
      cage_door_hold = 1;
      cage_door_state = 12;
      break;
    case 12:
      if (side_mount_action_allowed(1)) {
        door_idle_count = 0;
        restart_watchdog();
        cage_door_state = 13;
      } else if (watchdog_expired()) {
        cage_door_state = 50;
      }
      break;
    case 13:
    case 14:
      // A single call in which the action is not allowed starts the count over, so only an
      // unbroken idle period ends the state. Counting from 0, the 1001st call passes the test.
      if (!side_mount_action_allowed(1)) door_idle_count = 0;
      if (++door_idle_count > idle_calls) {
        if (cage_door_state == 14) {
          cage_door_state = 50;
          break;
        }
        restart_watchdog();
        // A tool left on the staging place or the shuttle is sent back before the cycle ends, but
        // not while an alarm is active.
        if (alarm_count == 0 && (staging_tool != 0 || shuttle_tool != 0)) {
          set_shuttle_motor(0);
          // Direction -1 is the one that serve_shuttle_transfer_request still accepts under the
          // door hold. State 14 then waits for a second idle period, which gives the transfer time
          // to run.
          shuttle_transfer_request = -1;
          door_idle_count = 0;
          cage_door_state = 14;
        } else {
          shuttle_transfer_request = 0;
          cage_door_state = 50;
        }
      } else if (watchdog_expired()) {
        cage_door_state = 50;
      }
      break;
    case 50:
      end_door_cycle();
      break;
    default:
      break;
  }
}

// --- supervision ---

void supervise_cage_changer() {
  // 1. Leaving the TC RECOVERY display closes the air door the recovery left open.
  if (current_display == DISPLAY_TC_RECOVERY) {
    tc_recovery_shown = 1;
  } else if (tc_recovery_shown == 1) {
    // The closing is attempted on one pass only: the flag is cleared below even when the arm
    // position or the device command forbids moving the door.
    if (controller_device_command.load(std::memory_order_relaxed) != DEVICE_COMMAND_180 &&
        par<PAR_AIR_TC_DOOR_DELAY>() != 0 && in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP))
      drive_tc_door(-1);
    tc_recovery_shown = 0;
  }
  // 2. Alarms clear the sequencer once per episode, unless the shuttle is driven.
  if (alarm_count != 0) {
    // While the shuttle is driven the one-shot is not used up, so the reset follows on the first
    // pass with the outputs off if the alarm is still there.
    if (!shuttle_output_on() && alarm_one_shot == 0) {
      alarm_one_shot = 1;
      reset_side_mount_sequencer();
    }
  } else {
    alarm_one_shot = 0;
  }
  // 3. With the servos off the carousel's command follows its actual position.
  if (servo_carousel()) {
    carousel_axis = int16_t(par<PAR_TC_CAROUSEL_AXIS>());
    if (carousel_axis_ok() && !out(OUTPUT_POWER_SERVOS)) {
      const int16_t a = carousel_axis;
      const int32_t actual = axis_position_regs[a][1].load(std::memory_order_relaxed);
      // Copying the actual position into the command and target words leaves no stale difference
      // for the axis to run off when servo power returns.
      if (axis_command_position[a].load(std::memory_order_relaxed) != actual) {
        axis_command_position[a].store(actual);
        axis_position_regs[a][2].store(actual);
        axis_position_regs[a][3].store(actual);
        axis_targets[a] = counts_to_units(actual, a);
      }
    }
  }
  // 4. The carousel may move after 2000 ticks of servo power.
  if (ready() && out(OUTPUT_POWER_SERVOS)) {
    // Counted in passes: the 2000th powered pass in a row sets the ready word. Any loss of power
    // or readiness reloads the full wait.
    if (servo_ready_delay > 0) --servo_ready_delay;
    if (servo_ready_delay <= 0) carousel_servo_ready = 1;
  } else {
    carousel_servo_ready = 0;
    servo_ready_delay = servo_ready_ticks;
  }
}

// --- the background pass ---

void run_cage_background_task() {
  // Supervision and the door cycle run before the readiness checks, so they go on while the
  // machine is not ready or the carousel is not zeroed.
  supervise_cage_changer();
  run_cage_door_cycle();
  if (!ready()) return;
  const bool servo = servo_carousel();
  if (servo && !carousel_servo_ready) return;
  // Type 2 is the servo carousel and lower types take the motor path; any other type gets no
  // service.
  if (!servo && par<PAR_CAROUSEL_TYPE>() >= 2) return;
  if (servo) {
    if (!is_carousel_axis_zeroed()) return;
    if (axis_disabled(carousel_axis)) {
      tc_alarm_pointer = 1;
      tc_alarm_code = int16_t(-ALARM_SERVO_TOOL_CAROUSEL_AXIS_DISABLED);
      tc_target_pocket = int16_t(-ALARM_SERVO_TOOL_CAROUSEL_AXIS_DISABLED);
      return;
    }
  }
  // Called ahead of the tool change check so that a put-away already running keeps advancing
  // during a change; its fault is then held back.
  serve_put_away_request();
  // The remaining services move the shuttle and the carousel, so they wait for the arm at its
  // origin.
  if (tc_change_active != 0 || !in(INPUT_ARM_AT_ORIGIN) || put_away_active != 0) return;
  if (serve_shuttle_transfer_request()) return;
  if (serve_cage_recovery_requests()) return;
  serve_cage_carousel_request();
}

// The side-mount background reaches the cage changer through this name.
void run_cage_changer_task() { run_cage_background_task(); }

// --- carousel requests ---

int16_t find_next_loaded_pocket_or_warn() {
  if (!cage_door_bit() || !manual_key_on()) return 0;
  if (carousel_request == 0 && manual_step_request == 0) {
    // A step key is taken only when no step or carousel request is pending. With both keys pressed
    // the forward step wins.
    if ((tc_pendant_switches & 0x2) == 0)
      manual_step_request = 1;
    else if ((tc_pendant_switches & 0x1) == 0)
      manual_step_request = 2;
  }
  // State 1 waits for the pocket to be up, with the out switch off and the in switch on; only
  // state 2 searches. During a tool change the wait goes on unless the sequencer stands at
  // SMTC_CAGE_READY.
  if (manual_search_state == 1) {
    if (tc_change_active != 0 && tc_command != SMTC_CAGE_READY) return 0;
    if (in(INPUT_TOOL_CHANGER_OUT)) return 0;
    if (in(INPUT_TOOL_CHANGER_IN) && carousel_request == 0) manual_search_state = 2;
  }
  if (manual_search_state != 2 || manual_step_request == 0) return 0;
  const int16_t n = number_of_tools();
  int16_t p = tc_current_pocket;
  // The search wraps at both ends: with 24 pockets, forward from 24 gives 1 and back from 1 gives
  // 24. It makes at most one full turn, so the current pocket is tried last.
  for (int16_t tries = 0; tries < n; ++tries) {
    if (manual_step_request == 1)
      p = int16_t(p >= n ? 1 : p + 1);
    else
      p = int16_t(p <= 1 ? n : p - 1);
    // The table bound is checked as well because the number of tools is a separate value. Pockets
    // flagged '-' are skipped.
    if (p >= 1 && p < pocket_table_size && pocket_flags[p] != '-') {
      manual_step_request = 0;
      return p;
    }
  }
  show_message(get_prompt_text(PROMPT_NEXT_POCKET_NOT_AVAILABLE), 0);
  manual_step_request = 0;
  return 0;
}

void track_cage_carousel_request() {
  tc_manual_state = 0;
  if (cage_door_bit()) {
    if (in(INPUT_AUTO_DOOR_SWITCH_2) || manual_key_on()) {
      tc_manual_state = 1;
    } else if (manual_search_state != 0) {
      // Leaving manual operation drops the pending step and returns the search to state 1, so the
      // pocket must be seen up again before the next one.
      manual_step_request = 0;
      manual_search_state = 1;
    }
  }
  if (carousel_request < 0 || tc_target_pocket < 0) {
    // A fault in the request moves to tc_target_pocket unless one is parked there already, so the
    // earlier fault is kept.
    if (carousel_request < 0 && tc_target_pocket >= 0) tc_target_pocket = carousel_request;
    carousel_request = 0;
  } else if (tc_manual_state == 0) {
    // In automatic operation a new target replaces the request, except under the door hold.
    if (tc_target_pocket > 0 && tc_target_pocket != carousel_request && !cage_door_hold)
      carousel_request = tc_target_pocket;
  } else if (carousel_request == 0 && current_display != DISPLAY_TC_RECOVERY && cage_door_bit() && manual_key_on() &&
             !in(INPUT_AUTO_DOOR_SWITCH_2) && tc_change_active == 0 && pocket_is_up()) {
    if (manual_search_state == 0) manual_search_state = 1;
    carousel_request = find_next_loaded_pocket_or_warn();
  }
  // The mode is latched only between moves. Switching the key or door in mid-move therefore cannot
  // hand a running positioning to the other sequence.
  if (!cage_carousel_busy && carousel_task_state == 0) cage_manual_hold = tc_manual_state != 0 ? 1 : 0;
}

void serve_cage_carousel_request() {
  // The arm axis must be zeroed, which its register shows as -1.
  if (axis_zeroed[side_mount_arm_axis()].load(std::memory_order_relaxed) != -1) return;
  track_cage_carousel_request();
  // A nonzero task state keeps an unfinished move going even after its request was cleared.
  if (carousel_request < 1 && carousel_task_state == 0) return;
  if (cage_manual_hold == 1)
    run_cage_manual_positioning();
  else if (servo_carousel())
    run_cage_positioning_servo();
  else
    run_cage_positioning_motor();
}

// --- services ---

int16_t serve_shuttle_transfer_request() {
  if (shuttle_transfer_active) {
    const int16_t r = run_shuttle_transfer(0, 0);
    if (r < 0) tc_target_pocket = r;
    return shuttle_transfer_active ? 1 : 0;
  }
  // The request word is left set here, so the transfer starts on a later pass once it is allowed.
  if (!side_mount_action_allowed(5) || !shuttle_delay_passed()) return 0;
  // A parked fault would block the door cycle's tool return, so under the hold it is cleared
  // first.
  if (cage_door_hold && tc_target_pocket < 0) tc_target_pocket = 0;
  // Refused requests are discarded, not postponed: a parked fault rejects both directions, the
  // door hold only direction 1.
  if (tc_target_pocket < 0 || (cage_door_hold && shuttle_transfer_request == 1)) {
    shuttle_transfer_request = 0;
    return 0;
  }
  if (shuttle_transfer_request != 0) {
    const int16_t dir = shuttle_transfer_request;
    shuttle_transfer_request = 0;
    const int16_t r = run_shuttle_transfer(1, dir);
    if (r < 0) tc_target_pocket = r;
  }
  return shuttle_transfer_active ? 1 : 0;
}

int16_t serve_put_away_request() {
  // The fault kept during a change is parked once the change is over, or dropped if the door cycle
  // holds the changer.
  if (held_put_away_fault != 0 && tc_change_active == 0) {
    if (!cage_door_hold) tc_target_pocket = held_put_away_fault;
    held_put_away_fault = 0;
  }
  int16_t r = 0;
  if (put_away_active) {
    r = run_put_away_positioning(0, 0);
  } else if (side_mount_action_allowed(6) && put_away_request) {
    put_away_request = 0;
    // With a fault parked the request is already consumed and nothing starts.
    if (tc_target_pocket >= 0) {
      // Pocket 0 means the spindle tool is not in the table, which is reported as a table error.
      const int16_t p = find_tool_pocket(spindle_tool());
      if (p != 0) {
        r = run_put_away_positioning(1, p);
      } else {
        tc_alarm_pointer = 33;
        tc_alarm_code = int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR);
        r = int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR);
      }
    }
  }
  if (r < 0) {
    // tc_target_pocket may be in use by the running change, so the fault waits in
    // held_put_away_fault.
    if (tc_change_active != 0)
      held_put_away_fault = r;
    else
      tc_target_pocket = r;
  }
  return put_away_active;
}

int16_t serve_cage_recovery_requests() {
  const bool shown = current_display == DISPLAY_TC_RECOVERY;
  // True for the one pass on which the display is left. A running positioning is then called with
  // 2 instead of 0.
  const bool closed_now = !shown && recovery_display_was;
  recovery_display_was = shown ? 1 : 0;
  bool finished = false;
  if (!recovery_transfer_active) {
    if (recovery_position_active) {
      recovery_position_result = run_recovery_positioning(closed_now ? 2 : 0, 0);
      finished = recovery_position_active == 0;
    } else if (shown && recovery_position_request != 0 && side_mount_action_allowed(4)) {
      carousel_home_request = -1;
      const int16_t p = recovery_position_request;
      recovery_position_request = 0;
      recovery_position_result = run_recovery_positioning(1, p);
      finished = recovery_position_active == 0;
    } else if (!shown) {
      recovery_position_request = 0;
    }
  }
  // Positioning and transfer exclude each other, and a positioning that ended on this pass also
  // delays a waiting transfer to the next one.
  if (!recovery_position_active && !finished) {
    if (recovery_transfer_active) {
      recovery_position_result = run_recovery_transfer(0, 0);
      finished = recovery_transfer_active == 0;
    } else if (shown && recovery_transfer_request != 0 && side_mount_action_allowed(4)) {
      const int16_t dir = recovery_transfer_request;
      recovery_transfer_request = 0;
      recovery_position_result = run_recovery_transfer(1, dir);
      finished = recovery_transfer_active == 0;
    } else if (!shown) {
      recovery_transfer_request = 0;
    }
  }
  // A sequence that ends after the display was left must not leave a request or a motor direction
  // behind for the next recovery.
  if (finished && !shown) {
    recovery_position_request = 0;
    recovery_transfer_request = 0;
    shuttle_motor_dir = 0;
  }
  return recovery_position_active || recovery_transfer_active ? 1 : 0;
}

// --- the executive's entries ---

void request_staging_return() {
  // A staged tool is sent back at once if nothing is requested or running. If a transfer in
  // direction 1 is running, the return is queued behind it, because the service looks at requests
  // only after the active transfer ends.
  if (staging_tool != 0 && shuttle_transfer_request == 0 && !shuttle_transfer_active)
    shuttle_transfer_request = -1;
  else if (shuttle_transfer_active && shuttle_transfer_dir == 1)
    shuttle_transfer_request = -1;
}

void finish_tool_changer_program() { request_staging_return(); }

void start_cage_power_up_tool() {
  carousel_home_request = -1;
  cage_search_found = 0;
  const int16_t spindle = spindle_tool();
  // A tool on the shuttle makes the starting state unclear, so the fault is parked and nothing is
  // selected.
  if (shuttle_tool != 0) {
    tc_alarm_pointer = 9;
    tc_alarm_code = int16_t(-ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR);
    tc_target_pocket = int16_t(-ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR);
    return;
  }
  if (staging_tool == spindle) {
    tc_alarm_pointer = 34;
    tc_alarm_code = int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR);
    tc_target_pocket = int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR);
    return;
  }
  const int16_t t = int16_t(get_setting(SETTING_TOOL_AT_POWER_UP));
  if (t != 0 && t != spindle) {
    // If the tool cannot be selected, invalid_tool_number is nonzero and the code falls through to
    // the pocket search.
    select_tool_pocket(t, 0);
    if (invalid_tool_number == 0) {
      finish_tool_staging();
      change_tool(t);
      return;
    }
  } else if (t == 0 && staging_tool != 0) {
    // With no power-up tool set, a staged tool is returned instead of searching for a pocket.
    shuttle_transfer_request = -1;
    tc_target_pocket = 0;
    return;
  }
  const int16_t n = number_of_tools();
  for (int16_t p = 1; p <= n && p < pocket_table_size; ++p) {
    // Takes the first pocket holding a tool other than the spindle's: with tool 5 in the spindle
    // and pockets holding 0, 5, 7, pocket 3 is chosen.
    if (pocket_tool_table[p] != 0 && pocket_tool_table[p] != spindle) {
      cage_search_found = 1;
      tc_target_pocket = p;
      invalid_tool_number = 0;
      return;
    }
  }
  tc_alarm_pointer = 35;
  tc_alarm_code = int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR);
  tc_target_pocket = int16_t(-ALARM_POCKET_TOOL_TABLE_ERROR);
  invalid_tool_number = t;
}

void side_mount_power_up_step() { start_cage_power_up_tool(); }

void reset_cage_background_words() {
  cage_door_state = cage_door_hold = cage_position_only = 0;
  cage_carousel_busy = cage_manual_hold = 0;
  shuttle_transfer_request = shuttle_transfer_active = shuttle_transfer_dir = 0;
  put_away_request = put_away_active = 0;
  recovery_position_request = recovery_position_active = recovery_position_result = 0;
  recovery_transfer_request = recovery_transfer_active = 0;
  positioning_active = pocket_shuttle_active = 0;
  shuttle_delay_deadline = 0;
  cage_watchdog = 0;
  cage_search_found = 0;
  alarm_one_shot = 0;
  // Reloaded rather than zeroed; a zero would release the carousel on the first powered pass.
  servo_ready_delay = servo_ready_ticks;
  door_timer = 0;
  door_idle_count = 0;
  watchdog_bits = 0;
  busy_toggle = 0;
  held_put_away_fault = 0;
  recovery_display_was = 0;
}
