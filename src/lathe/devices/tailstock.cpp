// The hydraulic tailstock: valve patterns, conversions, the tick with the
// foot switch of the full, door-open and simple forms, the stop and the
// drift supervision. M21/M22, the blocks and the motion-state handlers are
// in tailstock_moves.cpp. CNC thread.
#include "lathe/devices/tailstock.h"

#include <cstdio>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/fault_alarm.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/reset.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/read_ahead.h"
#include "lathe/devices/chuck.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

// Each tick turns the foot switch into valve patterns and then checks that the resting tailstock
// has not crept. A press picks a direction from the present position, or in the simple form from
// the last direction taken, and sets a target, a motion state and the valves. Positions fall
// towards the spindle, so a target below the present position means forward. The full form's valve
// patterns end a hold and restart the no-motion watch, and the motion-state handlers later read
// that watch to tell a met part from a stalled move. Callers of the halt set the target
// themselves, since the halt leaves it alone.
int16_t tailstock_holding;
int16_t tailstock_pedal_direction;
int16_t tailstock_motion_state;
int16_t tailstock_move_direction;
uint8_t tailstock_pedal_latch;
int16_t tailstock_door_pedal_state;
int32_t tailstock_press_tick;
int16_t simple_tailstock_forward_flag;
int16_t simple_tailstock_reversed_flag;
int16_t simple_tailstock_pressure_flag;
int32_t tailstock_target;
int32_t tailstock_hold_position;
int32_t tailstock_drift_tick;
int32_t tailstock_drift_position;
int32_t tailstock_watch_count;
int32_t tailstock_watch_position;
int16_t tailstock_home_count;
int16_t tailstock_home_stop_found;
int32_t tailstock_home_reference;
int16_t tailstock_feed_block;
int16_t machine_wait_state;
int16_t controller_busy_word;
int32_t tailstock_x_clearance;
int32_t tailstock_z_clearance;

namespace {

constexpr int16_t TAILSTOCK_AXIS = AXIS_B;
// At 180000 ticks an hour, or 50 a second, this is 10 seconds.
constexpr int32_t DRIFT_START_TICKS = 500;      // the drift check waits this long after a re-reference
constexpr int32_t DRIFT_WINDOW_TICKS = 180000;  // one hour: then the reference is renewed
constexpr int32_t DOOR_BACK_OFF_UNITS = 5000;   // 0.5000 in of back-off when the door pedal is released

bool hydraulic() { return (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0; }
bool simple() { return (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) != 0; }
bool full_form() { return hydraulic() && !simple(); }

// Works in 64 bits because the difference of two 32-bit positions can exceed 32 bits.
int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

bool switch_pressed() { return read_input(LINPUT_SUB_CHUCK_PEDAL) == 0; }
bool estop_flag() { return estop_pressed_word.load() != 0; }
bool axis_zeroed_now() { return axis_zeroed[TAILSTOCK_AXIS].load() != 0; }
// A cycle waiting at a program stop still counts as running, so the pedals test this to be usable
// there.
bool halted_at_program_stop() {
  return execution_state.load() > 0 && sync_marker_wait.load() == SYNC_WAIT_FOR_STOP;
}
bool arm_down() { return (common_switch_3() & LCS3_TL_SET_PROBE) && read_input(LINPUT_TOOL_SETTER_ARM) != 0; }


void show_probe_down() { show_message(get_message_text(LMESSAGE_PROBE_IS_DOWN), 0); }

// Sets the three valves, the output that goes off before the one that comes on.
void set_valves(int16_t high, int16_t reverse, int16_t forward) {
  // Two passes keep forward and reverse from being on together during a change. From fast forward
  // (1, 0, 1) to fast reverse (1, 1, 0), the first pass drops forward and only the second raises
  // reverse.
  const int16_t outputs[3] = {LOUTPUT_TAILSTOCK_HIGH_PRESSURE, LOUTPUT_TAILSTOCK_REVERSE, LOUTPUT_TAILSTOCK_FORWARD};
  const int16_t states[3] = {high, reverse, forward};
  for (int i = 0; i < 3; ++i)
    if (!states[i]) write_output_relay_hw(outputs[i], 0);
  for (int i = 0; i < 3; ++i)
    if (states[i]) write_output_relay_hw(outputs[i], 1);
}

void start_full_pattern(int16_t high, int16_t reverse, int16_t forward) {
  // Restarting the watch keeps stillness counted under the previous pattern from being read as a
  // met part or a stall under the new one.
  set_valves(high, reverse, forward);
  tailstock_no_motion(1);
  tailstock_holding = 0;
}

void stop_spindle_for_tailstock() {
  clear_spindle_orient_state();
  if (common_switch_3() & LCS3_SUBSPINDLE) notify_secondary_spindle_stop_hw();
}

int32_t retract_counts() {
  // The retract distance is relative to the hold point, so the two are added in settings units
  // before the conversion.
  return tailstock_setting_counts(int64_t(get_setting(LSETTING_TS_HOLD_POINT)) + get_setting(LSETTING_TS_RETRACT_DISTANCE));
}

// Releases the door pedal's motion: a reverse ends; an advance backs off.
void release_door_pedal() {
  // The tailstock met the part while the pedal was down: the valves stay as they are so that it
  // keeps pressing.
  if (tailstock_holding != 0) {
    tailstock_door_pedal_state = 0;
    return;
  }
  // The halt leaves tailstock_move_direction alone, so the test below still sees which way the
  // interrupted move went.
  halt_tailstock(-1);
  tailstock_target = tailstock_position();
  reset_program_execution();
  if (tailstock_move_direction == -1) {
    tailstock_door_pedal_state = 0;
    return;
  }
  const int64_t back = tailstock_setting_counts(DOOR_BACK_OFF_UNITS);
  const int64_t margin = par<LPAR_HYD_TS_RTRACT_MARGN>();
  const int64_t here = tailstock_position(), retract = retract_counts();
  // No back-off is made where it would end inside the retract window or beyond it, or where the
  // tailstock is already in the window. With retract at -10000, a margin of 100 and a back-off of
  // 5000, that is from -15100 to -9900.
  if (here >= retract - margin - back && here <= retract + margin) {
    tailstock_door_pedal_state = 0;
    return;
  }
  int64_t target = here + back;
  if (target >= -1) target = -2;  // never at or beyond machine zero
  tailstock_target = clamp32(target);
  // State 2 lets run_tailstock_door_pedal end the back-off at the target; a new press meanwhile
  // starts nothing, because the state is not 0.
  tailstock_door_pedal_state = 2;
  tailstock_reverse_fast();
  tailstock_motion_state = 8;
}

}  // namespace

bool pedal_refused_by_lock_or_mode() {
  if (get_setting(LSETTING_FOOT_PEDAL_LOCK_OUT) != 0) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
    return true;
  }
  if (operating_mode == MODE_EDIT || operating_mode == MODE_LIST_PROG) {
    show_message(get_message_text(MESSAGE_WRONG_MODE), 0);
    return true;
  }
  return false;
}

// --- conversions ---

int32_t tailstock_position() { return axis_position_regs[TAILSTOCK_AXIS][1].load(std::memory_order_relaxed); }

// Multiplies before dividing, so precision is lost only in the final truncation towards zero. With
// a ratio of 20000 and a unit scale of 10000, 5000 units give 10000 counts. An axis without a
// scale gives 0 instead of a division by zero.
int32_t tailstock_setting_counts(int64_t units) {
  const int64_t scale = axis_unit_scale[TAILSTOCK_AXIS];
  if (scale == 0) return 0;
  return clamp32(units * get_axis_parameter(KIND_RATIO, TAILSTOCK_AXIS) / scale);
}

// A divisor of 10000 gives the whole tolerance and 20000 half of it, before truncation.
int32_t tailstock_tolerance_counts(int32_t value, int32_t divisor) {
  int64_t factor = get_encoder_scale_factor(TAILSTOCK_AXIS);
  if (factor == 0) factor = 1;  // an encoder scale factor of 0 counts as 1
  return clamp32(int64_t(value) * get_axis_parameter(KIND_RATIO, TAILSTOCK_AXIS) /
                 (factor * divisor));
}

// --- valve patterns ---

void tailstock_forward_slow() {
  if (hydraulic()) start_full_pattern(0, 0, 1);
}
void tailstock_reverse_slow() {
  if (hydraulic()) start_full_pattern(0, 1, 0);
}
void tailstock_forward_fast() {
  if (hydraulic()) start_full_pattern(1, 0, 1);
}
void tailstock_reverse_fast() {
  if (full_form()) start_full_pattern(1, 1, 0);
}
void tailstock_valves_off() {
  // The simple form is left untouched here; simple_tailstock_off switches its valves.
  if (!full_form()) return;
  set_valves(0, 0, 0);
  tailstock_holding = 0;
}

void simple_tailstock_forward() {
  set_valves(0, 0, 1);
  // This flag is what makes the next pedal press reverse.
  simple_tailstock_forward_flag = -1;
  simple_tailstock_reversed_flag = 0;
  simple_tailstock_pressure_flag = 0;
}
void simple_tailstock_reverse() {
  set_valves(1, 1, 0);
  simple_tailstock_reversed_flag = -1;
  simple_tailstock_forward_flag = 0;
  simple_tailstock_pressure_flag = -1;
}
void simple_tailstock_off() {
  if (!simple()) return;
  write_output_relay_hw(LOUTPUT_TAILSTOCK_FORWARD, 0);
  write_output_relay_hw(LOUTPUT_TAILSTOCK_REVERSE, 0);
  write_output_relay_hw(LOUTPUT_TAILSTOCK_HIGH_PRESSURE, 0);
  // With the forward flag cleared, the next pedal press goes forward whichever way the tailstock
  // last moved.
  simple_tailstock_forward_flag = 0;
  simple_tailstock_reversed_flag = 0;
  simple_tailstock_pressure_flag = 0;
}

// --- the tick ---

void run_tailstock_tick() {
  if (!hydraulic()) return;
  if (!axis_disabled(TAILSTOCK_AXIS)) {
    if (simple()) run_simple_tailstock_pedal();
    else run_tailstock_pedal();
  }
  // The check follows the pedal step, so a reference renewed in this tick is taken after the
  // pedal's action.
  const int16_t code = check_tailstock_drift(2);
  if (code != 0) post_alarm(code);
}

// Mode 1 only renews the reference; other modes compare against it and return an alarm number, or
// 0 when there is none.
int16_t check_tailstock_drift(int16_t mode) {
  if (axis_disabled(TAILSTOCK_AXIS) || !hydraulic()) return 0;
  const int32_t now = tick_count.load();
  const int32_t since = now - tailstock_drift_tick;  // signed difference: the tick may wrap
  // The reference follows the tailstock whenever it may move for a good reason, so only creep at
  // rest is measured. Renewing it after the window also means that creep too slow to reach the
  // tolerance within an hour raises nothing.
  if (mode == 1 || since > DRIFT_WINDOW_TICKS || cycle_running != 0 || all_axes_zeroed() == 0 ||
      axis_state_words[TAILSTOCK_AXIS].load() > 0) {
    tailstock_drift_tick = now;
    tailstock_drift_position = tailstock_position();
    return 0;
  }
  const int64_t moved = distance(tailstock_position(), tailstock_drift_position);
  const int64_t tolerance = tailstock_tolerance_counts(par<LPAR_HYD_TS_DRIFT_TOLER>(), 10000);
  if (read_input(INPUT_EMERGENCY_STOP) != 0) {
    // While this input is on, three tolerances are allowed, but passing them costs the axis its
    // zero. With a tolerance of 100 counts, 300 is accepted and 301 is not.
    if (moved > 3 * tolerance) {
      axis_zeroed[TAILSTOCK_AXIS].store(0);
      return LALARM_TAILSTOCK_MUST_BE_ZEROED;
    }
    return 0;
  }
  // The reference is not renewed here, so the alarm number returns on later calls until a renewal
  // condition holds or the tailstock comes back within tolerance.
  if (since > DRIFT_START_TICKS && moved >= tolerance) return LALARM_TAILSTOCK_EXCESSIVE_DRIFT;
  return 0;
}

void run_tailstock_pedal() {
  // With the door open, the pedal becomes hold-to-run instead of start and stop by separate
  // presses.
  if ((common_switch_1() & CS1_SAFETY_CIRCUIT) && read_input(INPUT_DOOR_SAFETY_SWITCH) != 0) {
    run_tailstock_door_pedal();
    return;
  }
  if (!switch_pressed()) {
    // Clearing the hold together with raising the fault keeps the fault from being raised again on
    // the next tick.
    if (tailstock_holding != 0 &&
        distance(tailstock_position(), tailstock_hold_position) >=
            tailstock_tolerance_counts(par<LPAR_HYD_TS_RATE_TOLER>(), 10000)) {
      tailstock_holding = 0;
      pending_fault_alarm.store(LALARM_TAILSTOCK_MOVED_WHILE_HOLDING);
    }
    // Only a release seen here re-arms the pedal, so a switch held down acts once.
    tailstock_pedal_latch = 0;
    return;
  }
  if (tailstock_pedal_latch != 0 || estop_flag() || !axis_zeroed_now()) return;
  // Tested before the cycle, lock and probe refusals, so a second press stops a pedal move even
  // where those would refuse a new one.
  if (tailstock_pedal_direction != 0) {
    halt_tailstock(-1);
    machine_wait_state = 0;
    tailstock_target = tailstock_position();
    reset_program_execution();
    tailstock_pedal_latch = 1;
    return;
  }
  if ((cycle_running != 0 && !halted_at_program_stop()) || door_hold_active != 0) return;
  if (pedal_refused_by_lock_or_mode()) return;
  if (arm_down()) {
    show_probe_down();
    return;
  }
  reset_program_execution();
  manual_function_active = -1;
  machine_wait_state = -1;
  start_tailstock_pedal_motion();
  tailstock_pedal_latch = 1;
}

void start_tailstock_pedal_motion() {
  const int32_t retract = retract_counts();
  stop_spindle_for_tailstock();
  const int64_t margin = par<LPAR_HYD_TS_RTRACT_MARGN>();
  const int64_t here = tailstock_position();
  // Within the margin of the retract point the tailstock advances; from anywhere else it first
  // goes to the retract point. With retract at -10000 and a margin of 50, a press at -10050
  // advances and one at -10051 retracts.
  if (here >= retract - margin && here <= retract + margin) {
    tailstock_target =
        tailstock_setting_counts(int64_t(get_setting(LSETTING_TS_HOLD_POINT)) + get_setting(LSETTING_TS_ADVANCE_DISTANCE));
    tailstock_move_direction = 0;
    tailstock_forward_fast();
    // State 8 is the fast approach; its handler moves the target on to the hold point once the
    // tailstock is near.
    tailstock_motion_state = 8;
    tailstock_pedal_direction = 2;
    return;
  }
  tailstock_target = retract;
  move_tailstock_to_target();
  tailstock_pedal_direction = 1;
  tailstock_holding = 0;
}

// The caller sets tailstock_target first. With the tailstock at -5000, a target of -20000 drives
// it forward and one of -1000 drives it in reverse. On an exact match no valve is switched.
void move_tailstock_to_target() {
  const int32_t here = tailstock_position();
  if (tailstock_target == here) {
    if (tailstock_motion_state == 2) tailstock_motion_state = 0;
    tailstock_holding = 0;
    manual_function_active = 0;
  } else if (tailstock_target < here) {
    tailstock_move_direction = 0;
    tailstock_forward_fast();
    tailstock_motion_state = 2;
  } else {
    tailstock_move_direction = -1;
    tailstock_reverse_fast();
    tailstock_motion_state = 2;
  }
}

void run_tailstock_door_pedal() {
  if (switch_pressed()) {
    if (estop_flag()) {
      tailstock_door_pedal_state = 0;
      return;
    }
    if (!axis_zeroed_now()) return;
    if ((is_machine_busy() != 0 && !halted_at_program_stop()) || door_hold_active != 0) return;
    if (pedal_refused_by_lock_or_mode()) return;
    if (arm_down()) {
      show_probe_down();
      tailstock_door_pedal_state = 0;
      return;
    }
    // The move was already started by this press; the valves stay on until the release is seen
    // below.
    if (tailstock_door_pedal_state != 0) return;
    reset_program_execution();
    tailstock_door_pedal_state = 1;
    manual_function_active = -1;
    machine_wait_state = -1;
    start_tailstock_pedal_motion();
    return;
  }
  switch (tailstock_door_pedal_state) {
    case 0:
      // The program wait set at the press ends here, on the first call with the switch released
      // and the state back at 0.
      machine_wait_state = 0;
      return;
    case 1:
      release_door_pedal();
      return;
    case 2:
      // The back-off runs in reverse, where counts rise, so the target is reached once the
      // position is at or above it.
      if (tailstock_target <= tailstock_position()) {
        halt_tailstock(-1);
        tailstock_target = tailstock_position();
        reset_program_execution();
        tailstock_door_pedal_state = 0;
      }
      return;
    default:
      return;
  }
}

void run_simple_tailstock_pedal() {
  const int32_t now = tick_count.load();
  if (!switch_pressed()) {
    if (tailstock_pedal_direction == 0) {
      // The tick is refreshed while idle and left alone while pressed, so at the release the
      // difference from now is the length of the press.
      tailstock_press_tick = now;
      return;
    }
    const int32_t short_press = par<LPAR_TS_HYD_RETRACT_TIME>() / 20;
    // Only a retracting press can be cut short: released early, it switches the valves off; held
    // longer, it leaves them on. A parameter of 1000 gives a limit of 50 ticks, one second. A
    // forward press leaves its valves on however short it was.
    if (tailstock_pedal_direction > 0 && now - tailstock_press_tick < short_press) simple_tailstock_off();
    machine_wait_state = 0;
    tailstock_pedal_direction = 0;
    manual_function_active = 0;
    tailstock_press_tick = now;
    return;
  }
  if (estop_flag()) return;
  // The press has already chosen its direction, so holding the switch does not toggle it again.
  if (tailstock_pedal_direction != 0) {
    machine_wait_state = 0;
    reset_program_execution();
    manual_function_active = -1;
    return;
  }
  if ((cycle_running != 0 && !halted_at_program_stop()) || door_hold_active != 0) {
    // The direction is still 0 here, so the message is shown again on each call while the switch
    // stays pressed.
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
    return;
  }
  if (pedal_refused_by_lock_or_mode()) return;
  // The simple form has no hold-to-run motion, so an open door refuses the press outright.
  if ((common_switch_1() & CS1_SAFETY_CIRCUIT) && read_input(INPUT_DOOR_SAFETY_SWITCH) != 0) return;
  if (arm_down()) {
    show_probe_down();
    return;
  }
  reset_program_execution();
  machine_wait_state = -1;
  manual_function_active = -1;
  stop_spindle_for_tailstock();
  if (simple_tailstock_forward_flag != 0) {
    simple_tailstock_reverse();
    tailstock_pedal_direction = 1;
    tailstock_holding = 0;
  } else {
    simple_tailstock_forward();
    tailstock_pedal_direction = -1;
  }
}

// --- stop and halt ---

void end_tailstock_jog(int16_t axis) {
  // jog_axis must still hold the old axis when this is called, since the jog is recognised by axis
  // 4 being selected while a different one is asked for.
  if (!(common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) || jog_axis != 4 || axis == 4 || tailstock_motion_state != 9) return;
  axis_jog_states[4] = 0;
  halt_tailstock(-1);
  handle_jog_word = 0;
}

// Switching the valves off also drops a hold. A clear_state of 0 keeps the motion state; the pedal
// direction is cleared either way.
void halt_tailstock(int16_t clear_state) {
  if (!full_form()) return;
  tailstock_valves_off();
  if (clear_state != 0) tailstock_motion_state = 0;
  tailstock_pedal_direction = 0;
}

void stop_tailstock_motion() {
  // A held part stays clamped: halting would take the pressure off it.
  if (simple() || tailstock_holding != 0) return;
  halt_tailstock(-1);
}

int16_t tailstock_no_motion(int16_t start) {
  const int32_t here = tailstock_position();
  if (start == 1) {
    tailstock_watch_position = here;
    tailstock_watch_count = 0;
    return 0;
  }
  // Compares with the position where the watch last restarted, not with the previous call, so a
  // slow creep adds up and counts as motion.
  if (distance(here, tailstock_watch_position) > tailstock_tolerance_counts(par<LPAR_HYD_TS_RATE_TOLER>(), 10000)) {
    tailstock_watch_position = here;
    tailstock_watch_count = 0;
    return 0;
  }
  const int32_t before = tailstock_watch_count;
  if (tailstock_watch_count < INT32_MAX) ++tailstock_watch_count;
  // Tests the count before this call's increment. With a limit of 10, eleven still calls return 0
  // and the twelfth returns -1, as do later ones while the stillness lasts.
  return before > par<LPAR_HYD_TS_NO_MOT_TIME>() ? int16_t(-1) : int16_t(0);
}

// Clears the words only and writes no output, so valves that are on stay on.
void reset_tailstock_words() {
  tailstock_holding = 0;
  tailstock_pedal_direction = 0;
  tailstock_motion_state = 0;
  tailstock_move_direction = 0;
  tailstock_pedal_latch = 0;
  tailstock_door_pedal_state = 0;
  tailstock_press_tick = 0;
  simple_tailstock_forward_flag = 0;
  simple_tailstock_reversed_flag = 0;
  simple_tailstock_pressure_flag = 0;
  tailstock_target = 0;
  tailstock_hold_position = 0;
  tailstock_drift_tick = 0;
  tailstock_drift_position = 0;
  tailstock_watch_count = 0;
  tailstock_watch_position = 0;
  tailstock_home_count = 0;
  tailstock_home_stop_found = 0;
  tailstock_home_reference = 0;
  tailstock_feed_block = 0;
  machine_wait_state = 0;
  controller_busy_word = 0;
  tailstock_x_clearance = 0;
  tailstock_z_clearance = 0;
}
