// The APC sequence step word and the two-table pallet change step machine:
// clamp and unclamp, the doors, the chain moves that unload a pallet from the
// receiver onto its table and load it back, each step with its switches,
// time-outs and alarms. One step per call on the controller side of commands
// 212 (table 1) and 213 (table 2).
#include "toolchanger/apc_sequence.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/switch_bits.h"
#include "executive/machine_parameters.h"
#include "interpreter/run_state.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"

// Runs a pallet change as a numbered step machine. The caller puts a starting step in
// apc_sequence_step and calls run_two_table_pallet_step until it returns 1, which means finished
// or stopped by an alarm; 0 means call again. Typically a starting step sets outputs, loads
// apc_step_countdown and hands over to a waiting step that counts down and reads switches. Unloads
// run 150, 160, 170, 180, 190 or 200, 210, 220, 230, 240; loads run 250, 260, 265 or 270, 280,
// 285. Both tables share these words, so only one sequence can be in progress at a time.
int32_t apc_sequence_step;
// Counted in calls of the step machine, not in a clock unit; whichever step loads it owns it until
// the next load.
int32_t apc_step_countdown;
// Countdown value at which the minimum chain time has passed; while the countdown is still above
// it, an arrival is too early.
int32_t apc_chain_window;
// 0 nothing seen yet, 1 bank 2 input 18 read 0 during the load, 2 seat check failed and steps 265
// and 285 must raise the alarm.
int32_t apc_seat_watch;
// Set by steps 150, 200, 250 and 270. The chain moves rely on it when there are more than 2
// pallets.
int8_t apc_other_table;
int16_t machine_step_code;
int16_t apc_pallet_motion;   // the pallet-motion bit, toggled around each chain move
int16_t apc_question_answer;  // the operator's answer to the step-290 question ('Y' goes on)

namespace {

constexpr int16_t PAR_COMMON_SWITCH_4 = 315;
constexpr int16_t PAR_APC_CLAMP_TIME = 316;
constexpr int16_t PAR_APC_UNCLAMP_TIME = 317;
constexpr int16_t PAR_APC_DOOR_CLOSE_TIME = 319;
constexpr int16_t PAR_APC_SETTLE_COUNT = 320;   // RP DRAWBAR DOWN: the settle count after a chain move
constexpr int32_t settle_limit = 50;

bool declared(int16_t t) { return t == 1 || t == 2; }
// A table other than 1 or 2: 922, the sequence stopped, no output touched.
int16_t undeclared(int16_t t) {
  post_alarm(ALARM_APC_TABLE_NOT_DECLARED);
  stop_two_table_sequence(t);
  return 0;
}
int16_t bank2(int16_t n) { return read_input_bank2(n); }
bool more_than_two() { return pallet_count > 2; }

// Caps the parameter at 50 counts: 30 stays 30, 80 becomes 50.
int32_t settle_count() {
  const int32_t p = par<PAR_APC_SETTLE_COUNT>();
  return p > settle_limit ? settle_limit : p;
}
// With a chain time of 1000 and a minimum of 200 the window is 800: after 150 counted calls the
// countdown is 850, still too early; from call 200 on an arrival is accepted, and call 1000 is the
// time-out.
void start_chain_countdown() {
  apc_step_countdown = par<PAR_APC_CHAIN_TIME>();
  apc_chain_window = par<PAR_APC_CHAIN_TIME>() - par<PAR_APC_CHAIN_MIN_TIME>();
}
int16_t end_sequence() {
  apc_sequence_step = 0;
  machine_step_code = 0;
  return 1;
}
// Leaves apc_sequence_step at the failing step; the returned 1 tells the caller to stop calling.
int16_t fault(int16_t alarm, int16_t t) {
  post_alarm(alarm);
  stop_two_table_sequence(t);
  return 1;
}
int16_t unclamped() { return bank2(17); }
// With more than 2 pallets the other table's pallets must be home and its pins clear: 0 or the fault's alarm.
int16_t other_table_alarm() {
  if (!more_than_two()) return 0;
  // Must already be 1 or 2 here: with the 0 left by a reset, the switch reads below would post the
  // undeclared table alarm and stop the sequence.
  const int16_t o = apc_other_table;
  if (!read_apc_position_switch(o, 1) || !read_apc_position_switch(o, 0)) return ALARM_APC_MISLOCATED_PALLET;
  if (read_apc_pin_clear_switch(o, 1) || read_apc_pin_clear_switch(o, 0)) return ALARM_APC_PIN_CLEAR_FAULT;
  return 0;
}
void watch_seat() {
  if ((par<PAR_COMMON_SWITCH_4>() & CS4_APC_SEAT_WATCH) && apc_seat_watch == 0 && bank2(18) == 0) apc_seat_watch = 1;
}
// Any dir other than 1 selects the table's second alarm, so callers passing 0 and 2 get the same
// one.
void post_unload_missed(int16_t t, int16_t dir) {
  if (t == 1) post_alarm(dir == 1 ? ALARM_APC_UNLOAD_MISSED_PAL_1 : ALARM_APC_UNLOAD_MISSED_PAL_2);
  else post_alarm(dir == 1 ? ALARM_APC_UNLOAD_MISSED_PAL_3 : ALARM_APC_UNLOAD_MISSED_PAL_4);
  stop_two_table_sequence(t);
}
void post_load_missed(int16_t t, int16_t dir) {
  if (t == 1) post_alarm(dir == 1 ? ALARM_APC_LOAD_MISSED_PAL_1 : ALARM_APC_LOAD_MISSED_PAL_2);
  else post_alarm(dir == 1 ? ALARM_APC_LOAD_MISSED_PAL_3 : ALARM_APC_LOAD_MISSED_PAL_4);
  stop_two_table_sequence(t);
}

// Steps 180 and 230: the chain carries the pallet from the receiver (dir 0 arrives on switch 1; dir 1 on switch 0).
int16_t unload_move(int16_t t, int16_t dir) {
  // The switch called leaving has to read on during the whole move, not just at its start; arrival
  // is the other switch coming on as well.
  const int16_t leaving = dir == 0 ? 0 : 1, arriving = dir == 0 ? 1 : 0;
  const int16_t motor_dir = dir == 0 ? 0 : 1;
  if (!read_apc_position_switch(t, leaving)) return fault(ALARM_APC_MISLOCATED_PALLET, t);
  if (!unclamped()) return fault(ALARM_APC_UNCLAMP_ERROR, t);
  // A hold stops the motor and returns before the count, so held time uses up neither the time-out
  // nor the minimum time.
  if (read_apc_hold_switch(t)) {
    set_apc_chain_motor(t, 0, motor_dir);
    return 0;
  }
  set_apc_chain_motor(t, 1, motor_dir);
  if (--apc_step_countdown <= 0) {
    post_unload_missed(t, dir == 0 ? 1 : 2);
    return 1;
  }
  // The pallet starts with one pin switch on, so the pins are only required to be clear once the
  // minimum time has passed.
  if (apc_step_countdown < apc_chain_window && (read_apc_pin_clear_switch(t, 1) || read_apc_pin_clear_switch(t, 0)))
    return fault(ALARM_APC_PIN_CLEAR_FAULT, t);
  if (const int16_t a = other_table_alarm(); a != 0) return fault(a, t);
  if (read_apc_position_switch(t, arriving)) {
    if (apc_step_countdown > apc_chain_window) {
      post_unload_missed(t, dir == 0 ? 1 : 0);
      return 1;
    }
    if (read_apc_door_switch(t, 0)) return fault(ALARM_APC_DOOR_NOT_OPEN, t);
    // The motor is left running here; step 190 or 240 switches it off at the end of the settle
    // count.
    apc_step_countdown = settle_count();
    apc_sequence_step = dir == 0 ? 190 : 240;
    return 0;
  }
  if (read_apc_door_switch(t, 0)) return fault(ALARM_APC_DOOR_NOT_OPEN, t);
  return 0;
}

// Steps 260 and 280: the chain carries the pallet onto the receiver (250: pin switch 1, dir 1; 270: pin switch 0, dir 0).
int16_t load_move(int16_t t, int16_t first) {
  const int16_t dir = first ? 1 : 0;
  if (read_apc_door_switch(t, 0)) return fault(ALARM_APC_DOOR_NOT_OPEN, t);
  if (!read_apc_door_switch(t, 1)) return fault(ALARM_APC_DOOR_SWITCH_FAULT, t);
  if (!read_apc_position_switch(t, first ? 0 : 1)) return fault(ALARM_APC_MISLOCATED_PALLET, t);
  if (const int16_t a = other_table_alarm(); a != 0) return fault(a, t);
  // Comes before the hold test, so input 18 is watched while the chain is held too.
  watch_seat();
  if (read_apc_hold_switch(t)) {
    set_apc_chain_motor(t, 0, dir);
    return 0;
  }
  set_apc_chain_motor(t, 1, dir);
  if (--apc_step_countdown <= 0) {
    post_load_missed(t, dir);
    return 1;
  }
  // The pin switch coming on is the arrival. Unlike an unload, the motor stops at once and the
  // settle count runs with the chain at rest.
  if (read_apc_pin_clear_switch(t, first)) {
    if (apc_step_countdown > apc_chain_window) return fault(ALARM_APC_PIN_CLEAR_FAULT, t);
    set_apc_chain_motor(t, 0, dir);
    apc_step_countdown = settle_count();
    apc_sequence_step = first ? 265 : 285;
    // Passes only if input 18 has read 0 during the move and still does; otherwise 2 is kept until
    // the settle count ends.
    if (par<PAR_COMMON_SWITCH_4>() & CS4_APC_SEAT_WATCH) apc_seat_watch = (apc_seat_watch == 1 && bank2(18) == 0) ? 0 : 2;
    return 0;
  }
  if (read_apc_door_switch(t, 0)) return fault(ALARM_APC_DOOR_NOT_OPEN, t);
  return 0;
}

}  // namespace

// Give it a step that loads its own count, such as 10 or 90. A waiting step such as 100 would run
// on whatever count was left over.
void set_apc_sequence_step(int32_t step) { apc_sequence_step = step; }
int32_t get_apc_sequence_step() { return apc_sequence_step; }

// For a table other than 1 or 2 this and the other switch reads return 0, but they also post an
// alarm and stop the sequence.
int16_t read_apc_pin_clear_switch(int16_t t, int16_t first) {
  if (!declared(t)) return undeclared(t);
  return t == 1 ? read_input(first ? 23 : 24) : bank2(first ? 1 : 2);
}
int16_t read_apc_position_switch(int16_t t, int16_t first) {
  if (!declared(t)) return undeclared(t);
  return t == 1 ? read_input(first ? 28 : 27) : bank2(first ? 4 : 3);
}
// A fully open door reads on with open 1 and off with open 0; a closed one the reverse.
int16_t read_apc_door_switch(int16_t t, int16_t open) {
  if (!declared(t)) return undeclared(t);
  return t == 1 ? bank2(open ? 15 : 16) : bank2(open ? 9 : 10);
}
int16_t read_apc_hold_switch(int16_t t) {
  if (!declared(t)) return undeclared(t);
  return t == 1 ? read_input(INPUT_APC_DOOR) : bank2(7);
}
// The relay is on for open and off for close, hence the inverted value.
void set_apc_door_valve(int16_t t, int16_t close) {
  if (!declared(t)) {
    undeclared(t);
    return;
  }
  write_output_relay_hw(t == 1 ? OUTPUT_QV_SHUTTLE : OUTPUT_APC_DOOR_B, close == 0 ? 1 : 0);
}
// Writes only the relay of the given direction, so a full stop needs a call for each direction.
void set_apc_chain_motor(int16_t t, int16_t on, int16_t dir) {
  if (!declared(t)) {
    undeclared(t);
    return;
  }
  const int16_t motor = t == 1 ? (dir ? OUTPUT_MOVE_TC_IN : OUTPUT_MOVE_TC_OUT)
                              : (dir ? OUTPUT_APC_CHAIN_2_DIR_1 : OUTPUT_APC_CHAIN_2_DIR_0);
  write_output_relay_hw(motor, on ? 1 : 0);
}
void release_apc_chain_brake(int16_t t) {
  if (!declared(t)) {
    undeclared(t);
    return;
  }
  if (t == 1) {
    write_output_relay_hw(OUTPUT_APC_CHAIN_BRAKE, 0);
  } else {
    write_output_relay_hw(OUTPUT_APC_CHAIN_2_DIR_1, 0);
    write_output_relay_hw(OUTPUT_APC_CHAIN_2_DIR_0, 0);
  }
}
// Takes no table: the one output, and the one unclamped input, serve both.
void set_apc_unclamp_valve(int16_t on) { write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, on ? 1 : 0); }

// Door and unclamp valves keep their state, and so does apc_sequence_step. The declared test also
// prevents endless recursion, since set_apc_chain_motor calls back here for an undeclared table.
void stop_two_table_sequence(int16_t t) {
  // An undeclared table has no outputs: only the sequence's words are put back.
  if (declared(t)) {
    set_apc_chain_motor(t, 0, 0);
    set_apc_chain_motor(t, 0, 1);
    write_output_relay_hw(OUTPUT_APC_CHANGE, 0);
    release_apc_chain_brake(t);
  }
  controller_flag_word = int16_t(controller_flag_word & ~0x2);
  apc_pallet_motion = int16_t(apc_pallet_motion ^ 1);
  machine_step_code = 0;
}

int16_t run_two_table_pallet_step(int16_t t) {
  if (!declared(t)) {
    undeclared(t);
    return 1;
  }
  switch (apc_sequence_step) {
    // Clamps without checking the result; steps 50 and 40 do the same but then require the
    // unclamped input to be off. A clamp time of 100 ends on the 100th call of step 20.
    case 10:
      set_apc_unclamp_valve(0);
      apc_step_countdown = par<PAR_APC_CLAMP_TIME>();
      apc_sequence_step = 20;
      return 0;
    case 20: return --apc_step_countdown <= 0 ? end_sequence() : 0;
    case 50:
      set_apc_unclamp_valve(0);
      apc_step_countdown = par<PAR_APC_CLAMP_TIME>();
      apc_sequence_step = 40;
      return 0;
    case 40:
      if (--apc_step_countdown > 0) return 0;
      return unclamped() ? fault(ALARM_APC_CLAMP_ERROR, t) : end_sequence();
    case 70:
      if (read_apc_hold_switch(t)) return 0;
      set_apc_door_valve(t, 0);
      apc_step_countdown = par<PAR_APC_DOOR_CLOSE_TIME>();
      apc_sequence_step = 80;
      return 0;
    case 80:
      // The time-out is tested before the switches, so a door that arrives on the last count still
      // raises the alarm.
      if (--apc_step_countdown <= 0) return fault(ALARM_APC_DOOR_NOT_OPEN, t);
      if (read_apc_door_switch(t, 0)) return 0;
      // Once the closed switch is off, the open switch must already be on; neither being on is a
      // switch fault, not a reason to wait.
      return read_apc_door_switch(t, 1) ? end_sequence() : fault(ALARM_APC_DOOR_SWITCH_FAULT, t);
    case 90:
      set_apc_unclamp_valve(1);
      apc_step_countdown = par<PAR_APC_UNCLAMP_TIME>();
      apc_sequence_step = 100;
      return 0;
    case 100:
      // Waits the full time even if the input comes on early, then tests it once.
      if (--apc_step_countdown > 0) return 0;
      return unclamped() ? end_sequence() : fault(ALARM_APC_UNCLAMP_ERROR, t);
    case 110:
      set_apc_door_valve(t, 1);
      apc_step_countdown = par<PAR_APC_DOOR_CLOSE_TIME>();
      apc_sequence_step = 120;
      return 0;
    case 120:
      if (--apc_step_countdown <= 0) return fault(ALARM_APC_DOOR_NOT_CLOSED, t);
      if (read_apc_door_switch(t, 1)) return 0;
      return read_apc_door_switch(t, 0) ? end_sequence() : fault(ALARM_APC_DOOR_SWITCH_FAULT, t);
    case 130:
      write_output_relay_hw(OUTPUT_QV_SHUTTLE, 1);
      if (more_than_two()) write_output_relay_hw(OUTPUT_APC_DOOR_B, 1);
      set_apc_unclamp_valve(1);
      apc_step_countdown = par<PAR_APC_DOOR_CLOSE_TIME>();
      apc_sequence_step = 140;
      return 0;
    // Both doors share one time-out, and the clamp is tested only when they are open. With exactly
    // 2 pallets table 2's door is not read.
    case 140: {
      if (--apc_step_countdown <= 0) return fault(ALARM_APC_DOOR_NOT_OPEN, t);
      const bool table1_open = bank2(16) == 0 && bank2(15) != 0;
      const bool table2_open = pallet_count == 2 || (bank2(10) == 0 && bank2(9) != 0);
      if (!table1_open || !table2_open) return 0;
      return unclamped() ? end_sequence() : fault(ALARM_APC_UNCLAMP_ERROR, t);
    }
    case 150:
    case 200:
      // Waits here without a time-out until carousel_task_state is 0.
      if (carousel_task_state != 0) return 0;
      apc_other_table = int8_t(t == 1 ? 2 : 1);
      set_apc_unclamp_valve(1);
      apc_step_countdown = par<PAR_APC_UNCLAMP_TIME>();
      apc_sequence_step = apc_sequence_step == 150 ? 160 : 210;
      return 0;
    case 160:
    case 210:
      if (--apc_step_countdown > 0) return 0;
      if (!unclamped()) return fault(ALARM_APC_UNCLAMP_ERROR, t);
      apc_pallet_motion = 1;
      apc_sequence_step = apc_sequence_step == 160 ? 170 : 220;
      return 0;
    case 170:
    case 220: {
      const bool out = apc_sequence_step == 170;  // 170: leaves switch 0 for switch 1; 220 the other way
      if (read_apc_door_switch(t, 0)) return fault(ALARM_APC_DOOR_NOT_OPEN, t);
      if (!read_apc_door_switch(t, 1)) return fault(ALARM_APC_DOOR_SWITCH_FAULT, t);
      if (!read_apc_position_switch(t, out ? 0 : 1)) return fault(ALARM_APC_MISLOCATED_PALLET, t);
      if (!read_apc_pin_clear_switch(t, out ? 1 : 0) || read_apc_pin_clear_switch(t, out ? 0 : 1))
        return fault(out ? ALARM_APC_PIN_CLEAR_FAULT : ALARM_APC_MISLOCATED_PALLET, t);
      // The checks above are repeated on each held call, so a switch that changes during the hold
      // is still caught before the motor starts.
      if (read_apc_hold_switch(t)) return 0;
      if (read_apc_position_switch(t, out ? 1 : 0)) return fault(ALARM_APC_MISLOCATED_PALLET, t);
      set_apc_chain_motor(t, 1, out ? 0 : 1);
      start_chain_countdown();
      apc_sequence_step = out ? 180 : 230;
      return 0;
    }
    case 180: return unload_move(t, 0);
    case 230: return unload_move(t, 1);
    case 190:
    case 240: {
      const bool out = apc_sequence_step == 190;
      --apc_step_countdown;
      // With a settle count of 10, step 190 stops the motor on its 9th call and step 240 on its
      // 10th.
      if (apc_step_countdown > (out ? 1 : 0)) return 0;
      set_apc_chain_motor(t, 0, out ? 0 : 1);
      if (!read_apc_position_switch(t, out ? 0 : 1)) return fault(ALARM_APC_MISLOCATED_PALLET, t);
      apc_pallet_motion = int16_t(apc_pallet_motion ^ 1);
      return read_apc_door_switch(t, 1) ? end_sequence() : fault(ALARM_APC_DOOR_SWITCH_FAULT, t);
    }
    case 250:
    case 270: {
      const bool first = apc_sequence_step == 250;
      if (carousel_task_state != 0) return 0;
      if (!read_apc_position_switch(t, 1) || !read_apc_position_switch(t, 0))
        return fault(ALARM_APC_MISLOCATED_PALLET, t);
      if (read_apc_pin_clear_switch(t, 1) || read_apc_pin_clear_switch(t, 0)) return fault(ALARM_APC_PIN_CLEAR_FAULT, t);
      apc_other_table = int8_t(t == 1 ? 2 : 1);
      if (const int16_t a = other_table_alarm(); a != 0) return fault(a, t);
      apc_pallet_motion = 1;
      if (read_apc_pin_clear_switch(t, first ? 1 : 0)) return fault(ALARM_APC_UNKNOWN_CHAIN_LOCATION, t);
      // The motor is not started here; load_move does that on the next call, after its own checks.
      start_chain_countdown();
      apc_seat_watch = 0;
      apc_sequence_step = first ? 260 : 280;
      return 0;
    }
    case 260: return load_move(t, 1);
    case 280: return load_move(t, 0);
    case 265:
    case 285: {
      const bool first = apc_sequence_step == 265;
      if (--apc_step_countdown > 0) return 0;
      if (!first) apc_pallet_motion = int16_t(apc_pallet_motion ^ 1);
      if (apc_seat_watch == 2) {
        apc_seat_watch = 0;
        return fault(ALARM_APC_MISLOCATED_PALLET, t);
      }
      if (!read_apc_pin_clear_switch(t, first ? 1 : 0)) {
        post_load_missed(t, first ? 1 : 0);
        return 1;
      }
      if (!read_apc_door_switch(t, 1)) return fault(ALARM_APC_DOOR_SWITCH_FAULT, t);
      if (first) apc_pallet_motion = int16_t(apc_pallet_motion ^ 1);
      return end_sequence();
    }
    case 290:
      controller_question_pending = -1;
      // Any other answer just keeps the question pending. The answer is cleared once used, so an
      // old 'Y' cannot answer the next question.
      if (apc_question_answer != 'Y') return 0;
      machine_step_code = 0;
      controller_question_pending = 0;
      apc_question_answer = 0;
      apc_sequence_step = 0;
      return 1;
    case 320:
      write_output_relay_hw(OUTPUT_QV_SHUTTLE, 0);
      if (more_than_two()) write_output_relay_hw(OUTPUT_APC_DOOR_B, 0);
      apc_step_countdown = par<PAR_APC_DOOR_CLOSE_TIME>();
      apc_sequence_step = 330;
      return 0;
    case 330:
      if (--apc_step_countdown <= 0) return fault(ALARM_APC_DOOR_NOT_CLOSED, t);
      // Ends as soon as the open switches are off; unlike step 120 it does not ask for the closed
      // switches.
      if (bank2(15) == 0 && (pallet_count == 2 || bank2(9) == 0)) {
        machine_step_code = 0;
        apc_sequence_step = 0;
        return 1;
      }
      return 0;
    default:
      // Step 0, or a step without a row.
      post_alarm(ALARM_APC_NEGATIVE_PRIORITY_INDEX);
      return 1;
  }
}

// Leaves step 0, which run_two_table_pallet_step answers with an alarm, so a step must be set
// before the next run.
void reset_apc_sequence_words() {
  apc_sequence_step = 0;
  apc_step_countdown = 0;
  apc_chain_window = 0;
  apc_seat_watch = 0;
  apc_other_table = 0;
  machine_step_code = 0;
  apc_pallet_motion = 0;
  apc_question_answer = 0;
}
