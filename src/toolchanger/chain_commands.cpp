// The chain changer (type 7): its state record in battery-backed memory, its
// signals and drives, and the command sequence that carries out one numbered
// command at a time (the steps of a change, the manual jogs and the recovery
// operations). The command sequence runs only when a controller drives it
// through dispatch_tc_device_command; the small entries that power-up, RESET,
// zero return and the tool keys call run on the CNC thread of the host.
#include "toolchanger/tool_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "offsets/pocket_table.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/lang_texts.h"

// While this is 1 the background advances no state. Control step 100 sets it; step 300, the end of
// a recovery, an abort or a background fault releases it.
int16_t chain_tc_hold;

namespace chain_io {
// One numbering spans both input banks: 32 is the last input of the first bank, and 33 is read as
// input 1 of the second.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
bool arm_mark() { return in(INPUT_TOOL_CHANGER_IN); }
// True when the input is off. The shuttle is then clear of the spindle, which is why this together
// with at_spin() counts as a switch conflict.
bool shut_out() { return !in(INPUT_TOOL_CHANGER_OUT); }
bool low_air() { return in(INPUT_LOW_AIR_PRESSURE); }
bool air_ok() { return !low_air(); }
// The two arm stroke switches read 0 in position, so an input that is on means the arm is not
// there. Steps that test CHAIN_IN_ARM_IN directly rely on that.
bool arm_in() { return !in(CHAIN_IN_ARM_IN); }
bool arm_out() { return !in(CHAIN_IN_ARM_OUT); }
bool arm_ccw() { return in(CHAIN_IN_ARM_CCW); }
bool arm_cw() { return in(CHAIN_IN_ARM_CW); }
bool at_mark() { return in(CHAIN_IN_SHUT_AT_MARK); }
bool at_chain() { return in(CHAIN_IN_SHUT_AT_CHAIN); }
bool at_stand() { return in(CHAIN_IN_SHUT_AT_STAND); }
bool at_spin() { return in(CHAIN_IN_SHUT_AT_SPIN); }
// The mark alone says nothing about which position it belongs to, so the stand-by switch must
// agree.
bool shuttle_home() { return at_stand() && at_mark(); }
bool arm_level() { return arm_mark() && (arm_cw() || arm_ccw()); }
}  // namespace chain_io

namespace {
constexpr int32_t full_turn = 360000;     // 0.001 degree
constexpr int16_t watchdog_limit = 10000;  // calls of one command

// Kept apart from the record's fg_state: the latter may be 0, 1 or negative after a step ends or
// faults, while this still names the step for tc_alarm_pointer.
int16_t fg_step;          // the running step
int32_t fg_timer;         // step timer, calls
int16_t level_target;     // 1 the CCW level, 0 the CW level
// Written on the trip to the spindle and counted down on the way back, so the two trips belong
// together.
int16_t mark_count;       // shuttle marks passed on the way to the spindle
int32_t early_arm_out;    // 1 when the return trip pushed the arm out early
int16_t watchdog_start;   // start code of the running command
int16_t watchdog_count;   // calls since the start
int16_t pending_alarm;    // fault of the background, reported by the next abort

using namespace chain_io;

void set(int16_t n, int16_t on) { write_output_relay_hw(n, on); }
bool draw_bar_open() { return in(INPUT_DRAW_BAR_OPEN); }
bool draw_bar_closed() { return in(INPUT_DRAW_BAR_CLOSED); }

void arm_rotation_off() {
  set(CHAIN_OUT_ARM_CCW, 0);
  set(CHAIN_OUT_ARM_CW, 0);
}
void changer_outputs_off() {
  set_arm_drive(0);
  // Relies on the two rotation outputs and the two shuttle outputs having consecutive numbers from
  // CHAIN_OUT_ARM_CW to CHAIN_OUT_SHUT_TO_CHAIN.
  for (int16_t o = CHAIN_OUT_ARM_CW; o <= CHAIN_OUT_SHUT_TO_CHAIN; ++o) set(o, 0);
}

// The next step: fg_step and fg_state, and the step timer.
void go(int16_t step, int32_t timer) {
  fg_step = step;
  chain_tc_state.fg_state = step;
  fg_timer = timer;
}
// Leaves the timer running, so a chain of steps entered this way shares one limit; 403 to 406
// together must finish within the time loaded by 402.
void go(int16_t step) {
  fg_step = step;
  chain_tc_state.fg_state = step;
}
// One decrement of the step timer; true when it has run out.
bool timed_out() { return --fg_timer <= 0; }
int16_t cylinder_timeout() {
  return abort_chain_tc_command(low_air() ? ALARM_LOW_AIR_PRESSURE : ALARM_ATC_ARM_CYLINDER_TIMEOUT);
}
// Ends a manual or recovery function with fg_state 0.
int16_t finish_idle() {
  chain_tc_state.fg_state = 0;
  return 1;
}
int32_t p60() { return par<PAR_TURRET_START_DELAY>(); }
int32_t p61() { return par<PAR_TURRET_STOP_DELAY>(); }
int32_t p309() { return par<PAR_ARM_START_TIMEOUT>(); }
int32_t p311() { return par<PAR_ARM_BUMP_TIME>(); }
// A door delay of 0 switches the door check off altogether.
bool tool_door_closed() { return par<PAR_AIR_TC_DOOR_DELAY>() != 0 && in(INPUT_APC_DOOR); }


// The record exchange of step 504; false when the arm is at neither level.
bool exchange_records() {
  const int16_t old_arm = chain_tc_state.arm_tool;
  chain_tc_state.arm_tool = tool_in_spindle.load();
  bool level = true;
  if (arm_cw() && arm_mark())
    chain_tc_state.arm_end = 0;
  else if (arm_ccw() && arm_mark())
    chain_tc_state.arm_end = 1;
  else
    level = false;
  tool_in_spindle.store(old_arm);
  pocket_tool_table[0] = old_arm;
  // The spindle takes the size flag of the new tool's own pocket.
  const int16_t p = find_tool_pocket(old_arm);
  // A tool without a pocket of its own gets a blank flag, and so does one whose pocket carries
  // neither L nor H.
  const char f = p > 0 ? pocket_flags[p] : ' ';
  pocket_flags[0] = f == 'L' || f == 'H' ? f : ' ';
  return level;
}

// Starts the arm's rotation to the other level (step 501); false at neither level.
bool start_level_change() {
  if (arm_cw() && !arm_ccw() && arm_mark()) {
    level_target = 1;
    set(CHAIN_OUT_ARM_CCW, 1);
    set(CHAIN_OUT_ARM_CW, 0);
    return true;
  }
  if (arm_ccw() && !arm_cw() && arm_mark()) {
    level_target = 0;
    set(CHAIN_OUT_ARM_CW, 1);
    set(CHAIN_OUT_ARM_CCW, 0);
    return true;
  }
  return false;
}
bool level_reached() { return (level_target == 1 && arm_ccw()) || (level_target == 0 && arm_cw()); }

// Watchdog: a command running 10000 calls gives its start code.
int16_t check_chain_tc_watchdog(int16_t code) {
  if (code != -1) {
    watchdog_start = code;
    watchdog_count = 0;
    return 0;
  }
  const int32_t fg = chain_tc_state.fg_state;
  if (fg == 0 || fg == 1) return 0;
  if (watchdog_count < watchdog_limit) ++watchdog_count;
  return watchdog_count >= watchdog_limit ? watchdog_start : int16_t(0);
}

// --- the steps ---

int16_t control_step() {
  switch (fg_step) {
    case 100:
      chain_tc_hold = 1;
      return 1;
    case 200: {
      // Waits until the background has left the fetch and the arm holds the target's tool. Paused
      // fetch states lie above 1200, so they keep the command waiting too.
      if (chain_tc_state.bg_state < 200 && chain_tc_state.arm_tool == chain_pocket_entry(tc_target_pocket) &&
          tool_in_spindle.load() != 0) {
        chain_tc_state.fg_state = 1;
        return 1;
      }
      return 0;
    }
    case 201:
      // Here the command waits only for the background to be off the arm and shuttle, whatever
      // tool the arm holds.
      if (chain_tc_state.bg_state < 200) {
        chain_tc_state.fg_state = 1;
        return 1;
      }
      return 0;
    case 300:
      // With both cleared the background may use the arm and shuttle again, so this belongs at the
      // end of a change.
      chain_tc_state.fg_state = 0;
      chain_tc_hold = 0;
      chain_tc_state.tc_flags = 0;
      screen_redraw_request = -1;
      return 1;
    default:
      return 1;
  }
}

int16_t shuttle_to_spindle_step() {
  switch (fg_step) {
    case 400:
      if (!(at_mark() && at_stand())) return abort_chain_tc_command(ALARM_ATC_SHUTTLE_OVERSHOOT);
      // The tool leaving the spindle must have a pocket to go back to; this is checked before
      // anything moves.
      if (find_tool_pocket(tool_in_spindle.load()) == 0) return abort_chain_tc_command(ALARM_POCKET_TOOL_TABLE_ERROR);
      if (tool_door_closed()) return abort_chain_tc_command(ALARM_TOOL_DOOR_OUT_OF_POSITION);
      go(401, p61());
      set_arm_drive(1);
      return 0;
    case 401:
      if (!arm_mark()) return abort_chain_tc_command(ALARM_ATC_SHUTTLE_OUT_OF_POSITION);
      go(402, p309());
      set_shuttle_drive(0);
      return 0;
    case 402:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT);
      // Leaving a mark and reaching the next are separate steps, here and below. Without the wait
      // for the signal to drop, one long mark would be counted several times.
      if (!at_mark()) go(403, p60());
      return 0;
    case 403:
    case 405:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      // Shared by both steps: 403 goes on to 404 and 405 to 406.
      if (at_mark()) go(int16_t(fg_step + 1));
      return 0;
    case 404:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (!at_mark()) go(405);
      return 0;
    case 406:
      // The arm must be in and the air good before the shuttle goes on.
      if (in(CHAIN_IN_ARM_IN) || low_air()) {
        set_shuttle_drive(2);
        go(407, 200);
      } else {
        go(409);
      }
      return 0;
    case 407:
      if (timed_out()) go(408, p61());
      return 0;
    case 408:
      if (timed_out()) return cylinder_timeout();
      if (!arm_mark()) return abort_chain_tc_command(ALARM_ATC_SHUTTLE_OUT_OF_POSITION);
      if (in(CHAIN_IN_ARM_IN) || low_air()) return 0;
      go(409, p60());
      set_shuttle_drive(0);
      return 0;
    case 409:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (!at_mark()) {
        go(410);
        mark_count = 0;
      }
      return 0;
    case 410:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (at_mark()) go(411);
      return 0;
    case 411:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      // A mark passed without the spindle switch is an intermediate one and is counted for the
      // return trip. The shuttle stops only where the mark and the spindle switch come together.
      if (!at_mark()) {
        go(410);
        ++mark_count;
      } else if (at_spin()) {
        set_shuttle_drive(2);
        go(412, 15);
      }
      return 0;
    case 412:
      if (timed_out()) {
        go(413);
        return 1;
      }
      return 0;
    default:
      return 1;
  }
}

// Pulls the arm out, turns it to the other level and pushes it in again. Rotation starts only
// after the arm is seen out, and the short waits let one motion settle before the next.
int16_t exchange_step() {
  switch (fg_step) {
    case 500:
      if (!(at_mark() && at_spin())) return abort_chain_tc_command(ALARM_ATC_SHUTTLE_OUT_OF_POSITION);
      if (!arm_mark() || arm_cw() == arm_ccw()) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
      go(501, p61());
      set_arm_drive(-1);
      return 0;
    case 501:
      if (timed_out()) return cylinder_timeout();
      if (arm_out() && air_ok()) {
        if (!start_level_change()) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
        go(502, p60());
      }
      return 0;
    case 502:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (arm_mark() && level_reached()) {
        go(503, 15);
        arm_rotation_off();
      }
      return 0;
    case 503:
      if (timed_out()) {
        go(504, p61());
        set_arm_drive(1);
      }
      return 0;
    case 504:
      if (timed_out()) return cylinder_timeout();
      if (arm_in() && air_ok()) {
        // The records change only now, with the arm in again. An abort in an earlier step leaves
        // them describing the tools as they were before the exchange.
        if (!exchange_records()) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
        go(505, 180);
      }
      return 0;
    case 505:
      if (timed_out()) {
        go(506);
        return 1;
      }
      return 0;
    default:
      return 1;
  }
}

int16_t shuttle_back_step() {
  switch (fg_step) {
    case 600:
      chain_tc_state.fg_state = 600;
      if (!(at_spin() && at_mark())) return abort_chain_tc_command(ALARM_ATC_SHUTTLE_OUT_OF_POSITION);
      if (!arm_level()) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
      set_arm_drive(1);
      go(601, p61());
      return 0;
    case 601:
      if (timed_out()) return cylinder_timeout();
      if (arm_in() && air_ok()) go(602, 50);
      return 0;
    case 602:
      if (timed_out()) {
        if (!arm_mark()) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
        go(603, p309());
        set_shuttle_drive(1);
      }
      return 0;
    case 603:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT);
      if (!at_mark()) go(604, p60());
      return 0;
    case 604:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      // With no intermediate mark counted, this mark is already the one where the early arm stroke
      // is decided, and 607 sees it on the next call.
      if (at_mark()) go(mark_count != 0 ? int16_t(605) : int16_t(607));
      return 0;
    case 605:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (!at_mark()) go(606);
      return 0;
    case 606:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (at_mark()) {
        --mark_count;
        // A count of 3 drops to 2 at the first mark and returns to 605; at the second it drops to
        // 1 and goes on to 607. Counts of 1 and 2 both go on after the first mark.
        go(mark_count <= 1 ? int16_t(607) : int16_t(605));
      }
      return 0;
    case 607:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (at_mark()) {
        // Asks while the shuttle is still rolling whether the chain already waits at the old
        // tool's pocket. If so, the arm goes out on the way, which saves the stop at stand-by.
        if (can_put_away_on_return()) set_arm_drive(-1);
        go(608);
      }
      return 0;
    case 608:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (shuttle_home()) {
        // The shuttle drive is left on, so the background's state 300 takes over a moving shuttle.
        // If the arm is not out yet, the shuttle stops and 609 and 610 finish the stroke at rest.
        if (arm_out() && air_ok() && early_arm_out == 1) {
          // The background puts the old tool away without the arm coming in first.
          tc_target_pocket = 0;
          chain_tc_state.bg_state = 300;
          chain_tc_state.fg_state = 0;
          return 1;
        }
        set_shuttle_drive(2);
        go(609, 200);
      }
      return 0;
    case 609:
      if (timed_out()) {
        set_arm_drive(early_arm_out == 1 ? int16_t(-1) : int16_t(1));
        go(610, p61());
      }
      return 0;
    case 610:
      if (timed_out()) return cylinder_timeout();
      // An arm that is out counts as finished only if the early stroke was asked for; otherwise
      // the arm must come in.
      if ((arm_in() && air_ok()) || (arm_out() && air_ok() && early_arm_out == 1)) {
        tc_target_pocket = 0;
        return 1;
      }
      return 0;
    default:
      return 1;
  }
}

// The jogs run for at most p311 calls and stop sooner at the position switch. A move that does not
// arrive simply ends, and the operator can start the function again.
int16_t manual_step() {
  switch (fg_step) {
    case 1000:
      if (at_chain() && at_mark()) return 1;
      go(1001, p311());
      return 0;
    case 1100:
      if (at_spin() && at_mark()) return 1;
      if (in(INPUT_TOOL_CHANGER_OUT) && tool_door_closed()) {
        show_message("OPEN TOOL DOOR", 0);
        return finish_idle();
      }
      go(1101, p311());
      return 0;
    case 1001:
    case 1101:
      if (timed_out()) return finish_idle();
      if (!arm_mark()) {
        show_message(get_message_text(MESSAGE_ARM_NOT_LEVEL), 0);
        return finish_idle();
      }
      // Steps 1001 and 1101 differ only in direction: 1 drives to the chain, 0 to the spindle.
      set_shuttle_drive(fg_step == 1001 ? int16_t(1) : int16_t(0));
      go(int16_t(fg_step + 1), p311());
      return 0;
    case 1002:
    case 1102: {
      const bool there = fg_step == 1002 ? at_chain() && at_mark() : at_spin() && at_mark();
      if (timed_out() || there) {
        set_shuttle_drive(2);
        return finish_idle();
      }
      return 0;
    }
    case 1200:
    case 1300: {
      fg_timer = p311();
      const bool ccw = fg_step == 1200;
      // The input is on when the arm is not fully out, and then the arm must not turn.
      if (in(CHAIN_IN_ARM_OUT)) {
        show_message("MOVE ARM OUT", 0);
        return finish_idle();
      }
      if ((ccw ? arm_ccw() : arm_cw()) && arm_mark()) return 1;
      set(ccw ? CHAIN_OUT_ARM_CCW : CHAIN_OUT_ARM_CW, 1);
      set(ccw ? CHAIN_OUT_ARM_CW : CHAIN_OUT_ARM_CCW, 0);
      go(int16_t(fg_step + 1));
      return 0;
    }
    case 1201:
    case 1301: {
      const bool there = (fg_step == 1201 ? arm_ccw() : arm_cw()) && arm_mark();
      if (timed_out() || there) {
        arm_rotation_off();
        return finish_idle();
      }
      return 0;
    }
    // Steps 1400 and 1500 toggle: an output that is already on is switched off, and the command
    // ends at once without waiting for the arm. Moving in needs a level arm, moving out does not.
    case 1400:
      if (out(CHAIN_OUT_ARM_IN))
        set_arm_drive(0);
      else if (arm_level())
        set_arm_drive(1);
      else
        show_message(get_message_text(MESSAGE_ARM_NOT_LEVEL), 0);
      return 1;
    case 1500:
      set_arm_drive(out(CHAIN_OUT_ARM_OUT) ? int16_t(0) : int16_t(-1));
      return 1;
    case 1600:
    case 1700:
    case 1800:
      return 1;
    default:
      return abort_chain_tc_command(ALARM_TOOL_CHANGER_FAULT);
  }
}

int16_t recovery_step() {
  switch (fg_step) {
    case 3000:
      // At the spindle the arm may come in only with the draw bar clearly open, that is with the
      // open switch on and the closed switch off. Elsewhere, or with the arm already in, the draw
      // bar does not matter.
      if (at_spin() && in(CHAIN_IN_ARM_IN) && !(draw_bar_open() && !draw_bar_closed())) {
        show_message("DRAWBAR CLOSED", 0);
        return finish_idle();
      }
      set_arm_drive(1);
      go(3001, p61());
      return 0;
    case 3001:
      if (timed_out()) return cylinder_timeout();
      if (arm_in() && air_ok()) go(3002, 50);
      return 0;
    case 3100:
      chain_tc_state.fg_state = 3100;
      set_arm_drive(-1);
      go(3101, p61());
      return 0;
    case 3101:
      if (timed_out()) return cylinder_timeout();
      if (arm_out() && air_ok()) go(3102, 50);
      return 0;
    // A common end for four recoveries: when the settling time is over, the background is released
    // as well.
    case 3002:
    case 3102:
    case 3202:
    case 3403:
      if (timed_out()) {
        go(int16_t(fg_step + 1));
        chain_tc_hold = 0;
        return 1;
      }
      return 0;
    case 3200:
    case 3300: {
      const bool to_chain = fg_step == 3200;
      if (!arm_level()) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
      if (!shuttle_home() && !(to_chain ? at_chain() : at_spin())) {
        set_shuttle_drive(to_chain ? int16_t(1) : int16_t(0));
        go(int16_t(fg_step + 1), p60());
      } else if (shuttle_home()) {
        go(int16_t(fg_step + 1), p60());
      }
      return 0;
    }
    case 3201:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if ((shuttle_home() && shut_out()) || at_chain()) {
        set_shuttle_drive(2);
        go(3202, 200);
      }
      return 0;
    case 3301:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (shuttle_home() || at_spin()) {
        set_shuttle_drive(2);
        go(3302, 200);
      }
      return 0;
    case 3302:
      if (timed_out()) {
        // Written without go(), because fg_state must end at 0 here while fg_step still shows the
        // finished step.
        fg_step = 3303;
        chain_tc_state.fg_state = 0;
        chain_tc_hold = 0;
        return 1;
      }
      return 0;
    case 3400:
      if (!at_spin()) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
      go(3401, p61());
      set_arm_drive(-1);
      return 0;
    case 3401:
      if (timed_out()) return cylinder_timeout();
      if (arm_out()) {
        const int16_t end = chain_tc_state.arm_end;
        // The recorded end decides which way to turn, so any value other than 0 or 1 aborts before
        // an output is switched.
        if (end != 0 && end != 1) return abort_chain_tc_command(ALARM_ATC_DOUBLE_ARM_POSITION);
        go(3402, p60());
        level_target = end;
        set(CHAIN_OUT_ARM_CW, end == 1 ? 0 : 1);
        set(CHAIN_OUT_ARM_CCW, end == 1 ? 1 : 0);
      }
      return 0;
    case 3402:
      if (timed_out()) return abort_chain_tc_command(ALARM_ATC_MOTOR_TIMEOUT);
      if (level_reached()) {
        go(3403, 50);
        arm_rotation_off();
      }
      return 0;
    default:
      return 0;  // an unlisted recovery step waits
  }
}

}  // namespace

// --- the record and its small entries ---

void clear_chain_tc_state() {
  // Also wipes the tool in the arm, so the caller must know what the arm really holds or set it
  // afterwards.
  chain_tc_state = chain_tc_state_rec{};
  prev_fg_state = 0;
  prev_bg_state = 0;
}

int16_t get_chain_tc_arm_tool() { return chain_tc_state.arm_tool; }
void set_chain_tc_arm_tool(int16_t tool) { chain_tc_state.arm_tool = tool; }
int16_t get_chain_tc_bg_state() { return chain_tc_state.bg_state; }
void set_chain_tc_bg_state(int16_t state) { chain_tc_state.bg_state = state; }

// Entry 0, the spindle, and the last pocket are both valid. Other numbers give -1 instead of
// reading past the table.
int16_t chain_pocket_entry(int32_t pocket) {
  return pocket >= 0 && pocket <= pocket_count() ? pocket_tool_table[pocket] : int16_t(-1);
}

int16_t is_chain_shuttle_home() { return shuttle_home() ? int16_t(-1) : int16_t(0); }

int16_t check_chain_shuttle_retracted() {
  if (in(INPUT_TOOL_CHANGER_OUT)) {
    post_alarm(ALARM_ATC_TOOL_ARM_FAULT);
    return 0;
  }
  return 1;
}

// Names pairs that cannot both be true on a working changer. The mark is not among them, since it
// goes with the stand-by, chain and spindle positions alike. The result is -1 for a conflict.
int16_t chain_tc_switches_conflict() {
  if ((at_stand() && at_chain()) || (at_stand() && at_spin()) || (at_spin() && at_chain()) ||
      (arm_cw() && arm_ccw()) || (shut_out() && at_spin()) || (arm_in() && arm_out()))
    return -1;
  return 0;
}

int16_t chain_tc_axis() { return second_board_present.load(std::memory_order_relaxed) ? int16_t(9) : int16_t(4); }

// Pocket 1 is at 0 and higher numbers lie in the negative direction: with 24 pockets, pocket 3 is
// at -30000, or -30 degrees. The division drops any remainder.
int32_t chain_pocket_angle(int16_t pocket) {
  const int16_t n = number_of_tools();
  if (n <= 0) return 0;
  return -(full_turn / n) * (pocket - 1);
}

// Rounds to the nearest pocket at any number of turns. With 24 pockets the step is -15000: at
// -29000, adding -7500 gives -36500, and dividing gives 2, hence pocket 3. At +15000 the sum of
// 7500 is positive, so a turn is taken off and -352500 gives pocket 24.
int16_t get_chain_pocket_at_change_position() {
  const int16_t n = number_of_tools();
  if (n <= 0) return 0;  // no pockets: no pocket at the change position
  const int16_t axis = chain_tc_axis();
  const int32_t step = -full_turn / n;
  const int32_t a = counts_to_units(axis_position_regs[axis][1].load(std::memory_order_relaxed), axis);
  int32_t d = (a + step / 2) % full_turn;
  if (d > 0) d -= full_turn;
  return int16_t(d / step + 1);
}

// 0 drives to the spindle, 1 to the chain and 2 stops. Other values leave the outputs untouched
// and return 0.
int16_t set_shuttle_drive(int16_t d) {
  switch (d) {
    case 0:
      set(CHAIN_OUT_SHUT_TO_SPIN, 1);
      set(CHAIN_OUT_SHUT_TO_CHAIN, 0);
      return 1;
    case 1:
      set(CHAIN_OUT_SHUT_TO_SPIN, 0);
      set(CHAIN_OUT_SHUT_TO_CHAIN, 1);
      return 1;
    case 2:
      set(CHAIN_OUT_SHUT_TO_SPIN, 0);
      set(CHAIN_OUT_SHUT_TO_CHAIN, 0);
      return 1;
    default:
      return 0;
  }
}

// 1 drives the arm in and -1 out, releasing the opposite output first; any other value releases
// both.
void set_arm_drive(int16_t d) {
  if (d == 1) {
    set(CHAIN_OUT_ARM_OUT, 0);
    set(CHAIN_OUT_ARM_IN, 1);
  } else if (d == -1) {
    set(CHAIN_OUT_ARM_IN, 0);
    set(CHAIN_OUT_ARM_OUT, 1);
  } else {
    set(CHAIN_OUT_ARM_IN, 0);
    set(CHAIN_OUT_ARM_OUT, 0);
  }
}

// When the machine is not ready, a running state is kept as its negative: 202 becomes -202 and
// blocks new background work. A paused 1204 becomes -1204 and is cleared. When ready, only a fetch
// waiting in state 7 is dropped.
void mark_chain_tc_interrupted(int16_t ready) {
  chain_tc_state_rec& s = chain_tc_state;
  if (ready == 0) {
    if (s.bg_state > 0) s.bg_state = int16_t(-s.bg_state);
    if (s.fg_state > 0) s.fg_state = -s.fg_state;
    // Manual and recovery commands are not remembered.
    if (s.bg_state <= -1000) s.bg_state = 0;
    if (s.fg_state <= -1000) s.fg_state = 0;
  } else if (s.bg_state == 7) {
    s.bg_state = 0;
  }
  if (s.fg_state == -1) s.fg_state = 0;
}

void return_power_up_tool_chain() {
  if (chain_tc_state.bg_state != 0 || chain_tc_state.fg_state != 0) {
    fault_chain_tc_background(ALARM_TOOL_CHANGER_FAULT);
    // Called after the fault on purpose: with 0 as its alarm it reports the one the background has
    // just left in pending_alarm, if there is one.
    abort_chain_tc_command(0);
    return;
  }
  change_to_power_up_tool();
}

void guard_xyz_jog_chain(int16_t axis, int16_t value) {
  if (axis < 0 || axis > 2) return;
  if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) {
    // The service jumper stands for a shuttle out of the way.
    if (at_stand() && at_spin() && at_chain() && at_mark() && !in(INPUT_TOOL_CHANGER_OUT))
      axis_jog_states[axis] = value;
    else
      show_message("INSTALL JUMPER", 0);
    return;
  }
  if (!in(INPUT_TOOL_CHANGER_OUT)) {
    axis_jog_states[axis] = value;
  } else if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    axis_jog_states[axis] = value;  // the hidden debug mode jogs past the shuttle
  } else {
    show_message(get_message_text(MESSAGE_SHUTTLE_IN), 0);
  }
}

// --- the command sequence ---

int16_t abort_chain_tc_command(int16_t alarm) {
  changer_outputs_off();
  chain_tc_state_rec& s = chain_tc_state;
  if (s.fg_state > 0) {
    prev_fg_state = s.fg_state;
    prev_bg_state = s.bg_state;
    s.fg_state = -s.fg_state;
  }
  chain_tc_hold = 0;
  const int16_t reported = alarm != 0 ? alarm : pending_alarm != 0 ? pending_alarm : ALARM_TOOL_CHANGER_FAULT;
  pending_alarm = 0;
  tc_alarm_pointer = fg_step;
  tc_alarm_code = int16_t(-reported);
  return int16_t(-reported);
}

void fault_chain_tc_background(int16_t alarm) {
  changer_outputs_off();
  chain_tc_hold = 0;
  chain_tc_state_rec& s = chain_tc_state;
  // With the background idle or already faulted, only the outputs and the hold are affected; the
  // first fault's state and alarm are kept.
  if (s.bg_state > 0) {
    prev_fg_state = s.fg_state;
    prev_bg_state = s.bg_state;
    tc_alarm_pointer = s.bg_state;
    s.bg_state = int16_t(-s.bg_state);
    if (alarm != 0) {
      pending_alarm = alarm;
      tc_alarm_code = int16_t(-alarm);
    }
  }
}

void pause_chain_tc_background() {
  // Adding 1000 keeps the interrupted state readable: 204 becomes 1204, which the resume part of
  // fetch_state handles. It must be called once per pause, from a state below 1000.
  chain_tc_state.bg_state = int16_t(chain_tc_state.bg_state + 1000);
  changer_outputs_off();
}

// Besides the answer it sets early_arm_out, which steps 608 to 610 depend on. State 57 with a jog
// state of 0 means that the chain has arrived and stands still.
int16_t can_put_away_on_return() {
  const int16_t p = get_chain_pocket_at_change_position();
  if (chain_pocket_entry(p) == chain_tc_state.arm_tool && chain_tc_state.bg_state == 57 && get_chain_axis_jog_state() == 0) {
    early_arm_out = 1;
    return 1;
  }
  early_arm_out = 0;
  return 0;
}

int16_t check_chain_tc_command(int16_t code) {
  if (tool_changer_type() != 7) return ALARM_TOOL_CHANGER_FAULT;
  const int16_t axis = chain_tc_axis();
  if (axis_switches(axis) & SW_DISABLED) return axis == 4 ? ALARM_B_AXIS_DISABLED : ALARM_TT_AXIS_DISABLED;
  if (check_chain_tc_watchdog(code) != 0) return ALARM_TOOL_CHANGER_FAULT;
  // A negative target is the mark left by a failed pocket lookup in the background. Clearing it
  // makes the alarm appear once.
  if (tc_target_pocket < 0) {
    tc_target_pocket = 0;
    return ALARM_POCKET_TOOL_TABLE_ERROR;
  }
  return 0;
}

// A code other than -1 starts that command; later calls pass -1 to continue it. The checks run on
// every call, so a fault that arises midway also ends the command.
int16_t run_chain_tc_command(int16_t code) {
  if (const int16_t alarm = check_chain_tc_command(code); alarm != 0) return abort_chain_tc_command(alarm);
  if (code != -1) fg_step = code;
  // Steps below 1000 belong to a normal change and need agreeing switches, a background without a
  // fault and a known pocket. Manual and recovery steps skip these checks, because they are used
  // to get out of just such states.
  if (fg_step < 1000) {
    if (chain_tc_switches_conflict()) return abort_chain_tc_command(ALARM_ATC_SWITCH_FAULT);
    if ((chain_tc_state.bg_state < 0 || get_chain_pocket_at_change_position() < 1) &&
        get_operating_mode() != MODE_ZERO_RET)
      return abort_chain_tc_command(0);
  }
  if (fg_step == 4200) {
    tc_target_pocket = 0;
    // The background compares its start pocket with the target, so both must be 0 or the put-away
    // would look like work for an outdated target.
    reset_chain_background_start();
    chain_tc_state.bg_state = 50;  // the background puts the tool in the arm away
    chain_tc_state.fg_state = 0;
    chain_tc_hold = 0;
    return 1;
  }
  if (fg_step >= 400 && fg_step < 500) return shuttle_to_spindle_step();
  if (fg_step >= 500 && fg_step < 600) return exchange_step();
  if (fg_step >= 600 && fg_step < 700) return shuttle_back_step();
  if (fg_step < 1000) return control_step();
  if (fg_step < 2000) return manual_step();
  if (fg_step < 4000) return recovery_step();
  return abort_chain_tc_command(ALARM_TOOL_CHANGER_FAULT);
}

// Clears the working words only; fg_state stays in the record, so an interrupted change can still
// be recognised afterwards.
void reset_chain_tc_command_words() {
  chain_tc_hold = 0;
  fg_step = 0;
  fg_timer = 0;
  level_target = 0;
  mark_count = 0;
  early_arm_out = 0;
  watchdog_start = 0;
  watchdog_count = 0;
  pending_alarm = 0;
}

// Test access to the statics the edge cases set up.
void set_chain_tc_mark_count(int16_t count) { mark_count = count; }
int16_t get_chain_tc_fg_step() { return fg_step; }
int32_t get_chain_tc_early_arm_out() { return early_arm_out; }
void set_chain_tc_early_arm_out(int32_t v) { early_arm_out = v; }
