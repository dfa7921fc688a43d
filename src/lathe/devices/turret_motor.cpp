// The motor turrets' device sequences: type 2 (a reversible motor braked by
// its own contactors, the home switch, the station and slow-zone switches)
// and type 3 (a motor with the station mark and home inputs of the second
// bank, a pending alarm that the sequence brings to its end). Both rotate by
// counting stations, search home when the station is not known, and clamp
// with a check of the home switch against the station reached. A fault is
// posted, ends the command and leaves no tool current, so the next change
// homes first. Controller side: see turret_sequences.h.
#include <algorithm>

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/turret.h"
#include "lathe/devices/turret_sequences.h"
#include "lathe/devices/turret_steps.h"

// A device code is turned into a step function by motor_2_lookup or motor_3_lookup, and that
// function is then called repeatedly: 0 asks for another call, 1 ends the command, after a fault
// as well as after success. A nonzero start enters step 1; from there turret_device_step, the
// timer and the words below carry the sequence between calls. The codes build on each other in the
// order unclamp, wait, rotate, clamp, wait: the rotation tests the unclamped inputs, and the clamp
// wait compares the home switch with the tool the rotation left in tool_in_spindle. That word is 0
// while the turret turns.
int16_t turret_motor_state;
// Type 2: 10 or 20 while driven forward or in reverse, 11 or 21 with both contactors on, 12 or 22
// once the brake contactor is off again, 0 after a stop. Braking needs it because
// turret_motor_state is 2 in both directions and no longer tells which contactor was driving.
int16_t turret_motor_phase;
int16_t turret_motor_state_3;

namespace {

// Step statuses for the debug texts.
constexpr int16_t ST_GOING_HOME = 1, ST_AT_HOME = 2, ST_UNCLAMP = 3, ST_UNCLAMPED = 4, ST_ROTATING = 6,
                  ST_STOP = 7, ST_CLAMP = 8, ST_CLAMPED = 9, ST_DONE = 10;
// MOTOR_FORWARD and MOTOR_REVERSE double as the direction that compute_turret_rotation returns,
// which is passed straight to the motor functions, so both must keep the values 1 and -1.
constexpr int16_t MOTOR_FORWARD = 1, MOTOR_REVERSE = -1, MOTOR_BRAKE = 2, MOTOR_BRAKED = 3, MOTOR_STOP = 0;
constexpr int16_t PHASE_FORWARD = 10, PHASE_REVERSE = 20;
constexpr int16_t settle_ticks = 25;         // the motor rests this long after a stop before it starts again
// Calls of slow_turret_motor inside the slow zone and off the station, not ticks.
constexpr int16_t brake_calls = 10;
constexpr int16_t rest_calls = 200;           // after the last station, before the tool counts as there
constexpr int16_t rest_calls_3 = 75;
constexpr int16_t home_wait_calls = 500;      // before a home search starts
constexpr int16_t least_settle_calls = 200;   // the type-3 clamp and unclamp waits take at least this

// 0 waits for the last station, 1 for the gap between stations, 2 works the brake. MOTOR_STOP sets
// it back to 0.
int16_t slowdown_phase;
int16_t brake_count;
// Written by each type-2 MOTOR_STOP; step 11 of the type-2 rotation measures the motor's rest from
// here.
int32_t motor_stop_tick;
int16_t home_level;      // 1 while the home switch reads "at home" (input 1 = 0)
// A cur_tool of 0 means the station is not known, which sends either rotation to its home search.
// The positions are derived from the tools in step 4, and position 1 is the home station.
int16_t cur_tool, target_tool, cur_pos, target_pos;
int16_t stations_left;
int16_t direction;
int16_t method_at_start;  // setting 113 at the start of the running rotation
int16_t pending_alarm;    // type 3: the fault the rotation ends with

int16_t in(int16_t n) { return read_input(n); }
int16_t in2(int16_t n) { return read_input_bank2(n); }
int16_t out(int16_t n) { return read_output(n); }
void set_out(int16_t n, int16_t on) { write_output_relay_hw(n, on); }
// Setting 113 at 0. With another value the type-2 clamp and unclamp steps end at once without
// touching an output; the type-3 steps do not ask.
bool auto_method() { return get_setting(LSETTING_TOOL_CHANGE_METHOD) == 0; }
int32_t p(int16_t n) { return get_parameter_by_number(n); }
// A count reached its parameter (a parameter of 0 or less is reached at once).
bool reached(int16_t count, int32_t limit) { return count >= limit; }

// --- type 2 ---

void set_turret_motor(int16_t command) {
  // The opposite contactor goes off before the driving one comes on, since both on together would
  // brake.
  switch (command) {
    case MOTOR_FORWARD:
      set_out(LOUTPUT_TURRET_CW, 0);
      set_out(LOUTPUT_TURRET_CCW, 1);
      turret_motor_state = 1;
      turret_motor_phase = PHASE_FORWARD;
      return;
    case MOTOR_REVERSE:
      set_out(LOUTPUT_TURRET_CCW, 0);
      set_out(LOUTPUT_TURRET_CW, 1);
      turret_motor_state = -1;
      turret_motor_phase = PHASE_REVERSE;
      return;
    // Works from a driving phase only, so a second brake command, or one to a standing motor,
    // changes nothing.
    case MOTOR_BRAKE:
      // Both contactors on brake the motor.
      if (turret_motor_phase == PHASE_FORWARD) {
        set_out(LOUTPUT_TURRET_CW, 1);
        turret_motor_phase = PHASE_FORWARD + 1;
        turret_motor_state = 2;
      } else if (turret_motor_phase == PHASE_REVERSE) {
        set_out(LOUTPUT_TURRET_CCW, 1);
        turret_motor_phase = PHASE_REVERSE + 1;
        turret_motor_state = 2;
      }
      return;
    // Drops the contactor the brake added and leaves the driving one on, so the motor is still
    // powered until MOTOR_STOP. A forward move goes through phases 10, 11 and 12 with CCW on, both
    // on, then CCW alone.
    case MOTOR_BRAKED:
      if (turret_motor_phase == PHASE_FORWARD + 1) {
        set_out(LOUTPUT_TURRET_CW, 0);
        turret_motor_phase = PHASE_FORWARD + 2;
        turret_motor_state = 3;
      } else if (turret_motor_phase == PHASE_REVERSE + 1) {
        set_out(LOUTPUT_TURRET_CCW, 0);
        turret_motor_phase = PHASE_REVERSE + 2;
        turret_motor_state = 3;
      }
      return;
    case MOTOR_STOP:
      // The contactor the brake added goes off first: from phase 11 that is CW, from phase 21 it
      // is CCW.
      if (turret_motor_phase < PHASE_REVERSE) {
        set_out(LOUTPUT_TURRET_CW, 0);
        set_out(LOUTPUT_TURRET_CCW, 0);
      } else {
        set_out(LOUTPUT_TURRET_CCW, 0);
        set_out(LOUTPUT_TURRET_CW, 0);
      }
      turret_motor_phase = 0;
      slowdown_phase = 0;
      turret_motor_state = 0;
      motor_stop_tick = tick_count.load(std::memory_order_relaxed);
      return;
    default:
      return;
  }
}

void stop_motor_when_running() {
  // A motor already standing keeps its old stop tick, so the rest in step 11 is not started over.
  if (turret_motor_state != 0) set_turret_motor(MOTOR_STOP);
}

// Slows the motor down near the target: brakes once the station before it
// has passed, then lets go of the brake.
void slow_turret_motor() {
  // The station switch reads 0 on a station, the slow-zone switch reads 1 inside the zone.
  const bool slow_zone = in(LINPUT_TURRET_SLOW_UNCLAMP) == 1, on_station = in(LINPUT_TURRET_LOCKED) == 0;
  switch (slowdown_phase) {
    case 0:
      // stations_left drops when a station is reached, so 1 means the next one is the target. With
      // a count of 3 the slowdown stays at 0 for two stations and begins on the way to the third.
      // In a search with cur_tool 0 the home switch starts it instead.
      if (stations_left <= 1) slowdown_phase = 1;
      else if (cur_tool == 0 && in(LINPUT_TURRET_UNLOCKED) == 0) slowdown_phase = 2;
      return;
    case 1:
      // The zone of the station being left must pass first, or the brake would come on while still
      // leaving it.
      if (!slow_zone && !on_station) slowdown_phase = 2;
      return;
    case 2:
      if (!slow_zone || on_station) return;
      // The first call in the zone brakes and loads 10; the tenth such call after it releases the
      // brake. State 3 matches neither branch, so the motor is braked once per move.
      if (turret_motor_state == 1 || turret_motor_state == -1) {
        set_turret_motor(MOTOR_BRAKE);
        brake_count = brake_calls;
      } else if (turret_motor_state == 2 && --brake_count <= 0) {
        set_turret_motor(MOTOR_BRAKED);
      }
      return;
    default:
      return;
  }
}

int16_t motor_2_finish(int16_t status) {
  // The returned 1 lets a caller record its last status and end the command in one statement.
  motor_turret_status = status;
  return 1;
}

// 2012
int16_t motor_2_start_unclamp(int16_t) {
  if (!auto_method()) return 1;
  // The turret counts as unclamped before the output moves it, and motor_2_wait_clamped takes the
  // mark back.
  set_machine_status_bit(STATUS_TURRET_UNCLAMPED, true);
  turret_unclamped_flag = 1;
  stop_motor_when_running();
  set_out(LOUTPUT_TURRET_UNCLAMP, 1);
  return motor_2_finish(ST_UNCLAMP);
}

// 2013: the slow/unclamp switch confirms the unclamp; a timeout ends without
// a fault (the rotation start finds the turret still clamped).
int16_t motor_2_wait_unclamped(int16_t start) {
  if (!auto_method()) return 1;
  if (start) turret_next_step(1);
  switch (turret_device_step) {
    case 1:
      turret_next_step(2);
      return 0;
    case 2:
      // The switch alone is not enough: the unclamp output must be on too. The timer, which
      // counted up towards the timeout, is reloaded here to count the lock delay down.
      if (turret_debounced(in(LINPUT_TURRET_SLOW_UNCLAMP) == 1 && out(LOUTPUT_TURRET_UNCLAMP) == 1)) {
        turret_device_timer = int16_t(p(LPAR_TURRET_LOCK_DELAY));
        turret_device_step = 3;
        return 0;
      }
      return reached(++turret_device_timer, p(LPAR_TURRET_UNLK_ERRTIME)) ? 1 : 0;
    case 3:
      // A delay of 4 ends on the fourth call; 0 ends on the first, as the timer goes to -1.
      return --turret_device_timer <= 0 ? 1 : 0;
    default:
      return 1;
  }
}

// 2014
int16_t motor_2_start_clamp(int16_t) {
  if (!auto_method()) return 1;
  // The motor must stand before the clamp closes on the turret.
  stop_motor_when_running();
  set_out(LOUTPUT_TURRET_UNCLAMP, 0);
  return motor_2_finish(ST_CLAMP);
}

// The home switch agrees with the station of the tool: on at station 1 only.
bool home_switch_agrees(int16_t home_input_at_home_is_0) {
  // The input reads 0 at home. Position 1 with input 0 agrees, position 4 with input 0 does not,
  // and a position below 1 agrees with neither level, so the check fails then. Type 2 passes input
  // 1, type 3 the home input of the second bank.
  const int16_t pos = turret_tool_to_position(tool_in_spindle.load());
  return (pos == 1 && home_input_at_home_is_0 == 0) || (pos > 1 && home_input_at_home_is_0 == 1);
}

int16_t motor_2_wait_clamped_step(int16_t start) {
  if (start) turret_next_step(1);
  switch (turret_device_step) {
    case 1:
      turret_next_step(2);
      return 0;
    case 2:
      // Clamped is the reverse of the unclamp test: switch off and output off, held for the
      // debounce.
      if (turret_debounced(in(LINPUT_TURRET_SLOW_UNCLAMP) == 0 && out(LOUTPUT_TURRET_UNCLAMP) == 0)) {
        motor_turret_status = ST_CLAMPED;
        turret_device_timer = 0;
        turret_device_step = 3;
        return 0;
      }
      if (reached(++turret_device_timer, p(LPAR_TURRET_LOCK_ERRTIME))) {
        motor_turret_fault(ALARM_TURRET_CLAMP_UNCLAMP_FAULT);
        return 1;
      }
      return 0;
    case 3:
      // The lock delay lets the turret seat before its station is judged.
      if (!reached(++turret_device_timer, p(LPAR_TURRET_LOCK_DELAY))) return 0;
      // The clamp closed, but on the wrong place: either the station switch is off (reads 1) or
      // the home switch contradicts the tool. It is therefore a rotate fault, not a clamp fault.
      if (in(LINPUT_TURRET_LOCKED) == 1 || !home_switch_agrees(in(LINPUT_TURRET_UNLOCKED))) {
        motor_turret_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
        return 1;
      }
      return motor_2_finish(ST_DONE);
    default:
      return 1;
  }
}

// 2015
int16_t motor_2_wait_clamped(int16_t start) {
  if (!auto_method()) return 1;
  const int16_t done = motor_2_wait_clamped_step(start);
  // A fault also returns 1, so the unclamped marks and the display flag are cleared at either end.
  if (done) {
    set_machine_status_bit(STATUS_TURRET_UNCLAMPED, false);
    turret_unclamped_flag = 0;
    turret_change_display_flags = 0;
  }
  return done;
}

// A fault of the type-2 rotation: the turret is clamped again when it
// stood unclamped.
int16_t rotation_2_fault(int16_t alarm) {
  // The motor is not stopped here; motor_2_rotate does that when it sees the returned 1.
  if (in(LINPUT_TURRET_SLOW_UNCLAMP) == 1 && out(LOUTPUT_TURRET_UNCLAMP) == 1) {
    set_out(LOUTPUT_TURRET_UNCLAMP, 0);
    motor_turret_status = ST_CLAMP;
  }
  motor_turret_fault(alarm);
  return 1;
}

// A station step that waits for its inputs: the next step once they held
// five calls, the rotate fault after limit calls.
int16_t station_step(bool held, int16_t next, int32_t limit) {
  // Returns 1 for a fault only; moving to the next step still returns 0, because the rotation goes
  // on.
  if (turret_debounced(held)) {
    turret_next_step(next);
    return 0;
  }
  if (reached(++turret_device_timer, limit)) return rotation_2_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
  return 0;
}

// Kept apart from rotation_3_step below: type 2 brakes in its slow zone and
// faults at once (clamping again), type 3 counts the station marks of the
// second bank and ends a fault through its pending alarm (step 40).
int16_t rotation_2_step() {
  const int16_t n = turret_stations();
  const int32_t in_pos = p(LPAR_TURRET_IN_POS_DELAY);
  const bool on_station = in(LINPUT_TURRET_LOCKED) == 0, slow = in(LINPUT_TURRET_SLOW_UNCLAMP) == 1;
  const bool at_home = in(LINPUT_TURRET_UNLOCKED) == 0;
  switch (turret_device_step) {
    case 1:
      motor_turret_status = 0;
      // Step 1 runs once per rotation, so the usage is counted once, even when the tool turns out
      // to be current already.
      count_tool_usage();
      method_at_start = int16_t(get_setting(LSETTING_TOOL_CHANGE_METHOD));
      start_turret_rotation(&cur_tool, &target_tool);
      if (cur_tool != 0 && cur_tool == target_tool) return 1;
      stop_motor_when_running();
      turret_device_timer = 0;
      // The known station is kept only when the turret stands on a station, the switch confirms
      // the unclamp and the output commands it. Otherwise cur_tool becomes 0 and step 4 chooses
      // the home search.
      if (on_station && slow && out(LOUTPUT_TURRET_UNCLAMP) == 1) motor_turret_status = ST_UNCLAMPED;
      else cur_tool = 0;
      turret_device_step = 4;
      return 0;
    case 4:
      // A changed offset makes the old tool-to-station relation worthless, so the station counts
      // as unknown.
      if (turret_offset_changed()) cur_tool = 0;
      cur_pos = turret_tool_to_position(cur_tool);
      target_pos = turret_tool_to_position(target_tool);
      // The home switch must agree with the station the turret is thought to stand at.
      if ((cur_pos == 1 && !at_home) || (cur_pos > 1 && at_home) || cur_tool == 0) turret_next_step(30);
      else turret_next_step(11);
      return 0;
    case 11:
      // Signed difference of the tick words: right across their wrap.
      if (int32_t(uint32_t(tick_count.load(std::memory_order_relaxed)) - uint32_t(motor_stop_tick)) > settle_ticks)
        turret_next_step(12);
      return 0;
    case 12: {
      // Two different tool numbers can share a position; the turret then stays put and the new
      // tool just becomes current.
      if (cur_pos == target_pos) {
        tool_in_spindle.store(target_tool);
        turret_next_step(18);
        return 0;
      }
      if (!(on_station && slow)) return rotation_2_fault(ALARM_TURRET_CLAMP_UNCLAMP_FAULT);
      // Cleared before the motor starts, so a move that breaks off leaves no tool current and the
      // next change searches home.
      tool_in_spindle.store(0);
      const turret_rotation_rec r = compute_turret_rotation(cur_pos, target_pos);
      direction = r.direction;
      stations_left = r.count;
      set_turret_motor(direction);
      motor_turret_status = ST_ROTATING;
      turret_next_step(13);
      return 0;
    }
    // Steps 13 to 16 follow the switches through one station pitch: zone on and station off, both
    // off, zone on again, then both on. A count of 2 runs the loop twice, going 2, 1, 0, and then
    // stops in step 17.
    case 13:  // leaving the station
      return station_step(slow && !on_station, 14, in_pos);
    case 14:
      return station_step(!slow && !on_station, 15, in_pos);
    case 15:
      // Called before the step's own test, so the brake can act from the first call in the
      // target's zone.
      slow_turret_motor();
      return station_step(slow && !on_station, 16, in_pos);
    case 16:  // on the next station
      slow_turret_motor();
      if (turret_debounced(on_station && slow)) {
        --stations_left;
        turret_next_step(stations_left > 0 ? 13 : 17);
        return 0;
      }
      if (reached(++turret_device_timer, in_pos)) return rotation_2_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
      return 0;
    case 17:
      turret_device_timer = 0;
      set_turret_motor(MOTOR_STOP);
      motor_turret_status = ST_STOP;
      turret_device_step = 18;
      return 0;
    case 18:
      // Done on call 201 after the stop.
      if (++turret_device_timer > rest_calls) {
        tool_in_spindle.store(target_tool);
        return 1;
      }
      return 0;
    case 30:
      if (++turret_device_timer > home_wait_calls) {
        // A full turn's count keeps the last-station rule of slow_turret_motor from firing early
        // in the search.
        stations_left = n;
        tool_in_spindle.store(target_tool);
        turret_device_step = 31;
      }
      return 0;
    case 31:
      motor_turret_status = ST_GOING_HOME;
      tool_in_spindle.store(0);
      set_turret_motor(MOTOR_FORWARD);
      turret_next_step(32);
      // The first reading of the search, which step 32 compares with the following ones.
      home_level = at_home ? 1 : 0;
      return 0;
    case 32: {
      // Five equal readings of the home switch decide where the search stands.
      const int16_t level = at_home ? 1 : 0;
      if (level != home_level) {
        home_level = level;
        turret_device_debounce = 0;
      } else if (++turret_device_debounce >= 5) {
        turret_next_step(home_level == 1 ? 33 : 34);
        return 0;
      }
      if (reached(++turret_device_timer, 4 * in_pos)) return rotation_2_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
      return 0;
    }
    // A search that begins on the home switch drives off it first, so that home is entered from
    // the same side each time.
    case 33:  // off the home station first
      if (!at_home) {
        turret_next_step(34);
        return 0;
      }
      if (reached(++turret_device_timer, in_pos)) return rotation_2_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
      return 0;
    case 34:
      if (turret_debounced(at_home)) {
        turret_next_step(35);
        return 0;
      }
      // Home may lie several stations away, hence four times the in-position delay.
      if (reached(++turret_device_timer, 4 * in_pos)) return rotation_2_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
      return 0;
    case 35:
      slow_turret_motor();
      // The home switch alone does not mark the exact place; the station and zone switches must be
      // on as well before the motor stops.
      if (turret_debounced(on_station && slow && at_home)) {
        motor_turret_status = ST_AT_HOME;
        set_turret_motor(MOTOR_STOP);
        turret_next_step(36);
        return 0;
      }
      if (reached(++turret_device_timer, in_pos)) return rotation_2_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
      return 0;
    case 36:
      // Home fixes the station as position 1. A target elsewhere goes back to step 11, so the
      // motor rests from the stop just made before it starts again.
      cur_pos = 1;
      cur_tool = turret_position_to_tool(1);
      if (cur_pos == target_pos) {
        tool_in_spindle.store(target_tool);
        turret_next_step(18);
      } else {
        turret_next_step(11);
      }
      return 0;
    default:
      return 1;
  }
}

// 2011
int16_t motor_2_rotate(int16_t start) {
  if (start) turret_next_step(1);
  const int16_t done = rotation_2_step();
  // Stops the motor after a fault, where the steps leave it running. The setting is taken from the
  // start of the rotation, so changing it midway does not alter how the move ends.
  if (done && (turret_motor_state != 0 || method_at_start == 0)) set_turret_motor(MOTOR_STOP);
  return done;
}

// --- type 3 ---

void set_turret_motor_3(int16_t command) {
  // Type 3 has no brake: the brake commands fall to the default and do nothing.
  switch (command) {
    case MOTOR_FORWARD:
      set_out(LOUTPUT_DEVICE_MOTOR_A, 0);
      set_out(LOUTPUT_DEVICE_MOTOR_B, 1);
      turret_motor_state_3 = 1;
      return;
    case MOTOR_REVERSE:
      set_out(LOUTPUT_DEVICE_MOTOR_B, 0);
      set_out(LOUTPUT_DEVICE_MOTOR_A, 1);
      turret_motor_state_3 = -1;
      return;
    case MOTOR_STOP:
      set_out(LOUTPUT_DEVICE_MOTOR_B, 0);
      set_out(LOUTPUT_DEVICE_MOTOR_A, 0);
      turret_motor_state_3 = 0;
      return;
    default:
      return;
  }
}

int16_t motor_3_finish(int16_t status) {
  motor_turret_status_3 = status;
  return 1;
}

// A type-3 fault with the turret clamped again when it stood unclamped.
int16_t motor_3_fault(int16_t alarm) {
  // Input 1 means something else here than in type 2: it is the clamp switch, 0 when unclamped,
  // while home is read from the second bank.
  if (in(LINPUT_TURRET_UNLOCKED) == 0) {
    set_out(LOUTPUT_TURRET_UNCLAMP, 0);
    motor_turret_status_3 = ST_CLAMP;
  }
  motor_turret_fault(alarm);
  return 1;
}

// 3012: input 1 on is the clamped turret.
int16_t motor_3_start_unclamp(int16_t) {
  set_machine_status_bit(STATUS_TURRET_UNCLAMPED, true);
  turret_unclamped_flag = 1;
  // An already unclamped turret gets no new output command.
  if (in(LINPUT_TURRET_UNLOCKED) != 0) set_out(LOUTPUT_TURRET_UNCLAMP, 1);
  return motor_3_finish(ST_UNCLAMP);
}

// 3013
int16_t motor_3_wait_unclamped(int16_t start) {
  if (start) turret_next_step(1);
  switch (turret_device_step) {
    case 1:
      turret_next_step(2);
      return 0;
    case 2:
      if (in(LINPUT_TURRET_UNLOCKED) == 0) {
        set_out(LOUTPUT_TURRET_3_UNCLAMPED, 1);
        // A delay of 50 still waits 200 calls; a delay of 300 waits 300.
        turret_device_timer = int16_t(std::max<int32_t>(p(LPAR_TURRET_LOCK_DELAY), least_settle_calls));
        turret_device_step = 3;
        return 0;
      }
      // Unlike type 2, a timeout here is a fault: the unclamp output is taken back before the
      // alarm is posted.
      if (reached(++turret_device_timer, p(LPAR_TURRET_UNLK_ERRTIME))) {
        set_out(LOUTPUT_TURRET_UNCLAMP, 0);
        motor_turret_status_3 = ST_CLAMP;
        set_out(LOUTPUT_TURRET_3_UNCLAMPED, 0);
        motor_turret_fault(ALARM_TURRET_CLAMP_UNCLAMP_FAULT);
        return 1;
      }
      return 0;
    case 3:
      return --turret_device_timer <= 0 ? motor_3_finish(ST_UNCLAMPED) : int16_t(0);
    default:
      return 1;
  }
}

// 3014
int16_t motor_3_start_clamp(int16_t) {
  set_out(LOUTPUT_TURRET_UNCLAMP, 0);
  return motor_3_finish(ST_CLAMP);
}

int16_t motor_3_wait_clamped_step(int16_t start) {
  if (start) turret_next_step(1);
  // Read anew in each call, because step 3 tests it again after the settle time.
  const bool clamped = in2(LINPUT2_TURRET_STATION_MARK) == 0 && in(LINPUT_TURRET_UNLOCKED) == 1;
  switch (turret_device_step) {
    case 1:
      turret_next_step(2);
      return 0;
    case 2:
      if (clamped) {
        motor_turret_status_3 = ST_CLAMPED;
        turret_device_timer = int16_t(std::max<int32_t>(p(LPAR_TURRET_LOCK_DELAY), least_settle_calls));
        turret_device_step = 3;
        return 0;
      }
      ++turret_device_timer;
      // Both limits must be reached: a parameter of 100 faults at call 200, one of 300 at call
      // 300.
      if (reached(turret_device_timer, p(LPAR_TURRET_LOCK_ERRTIME)) && reached(turret_device_timer, least_settle_calls)) {
        motor_turret_fault(ALARM_TURRET_CLAMP_UNCLAMP_FAULT);
        return 1;
      }
      return 0;
    case 3:
      if (--turret_device_timer > 0) return 0;
      // The turret must still be clamped after the wait, and the home input must fit the current
      // tool.
      if (clamped && home_switch_agrees(in2(LINPUT2_TURRET_HOME))) return motor_3_finish(ST_DONE);
      motor_turret_fault(ALARM_TOOL_TURRET_ROTATE_FAULT);
      return 1;
    default:
      return 1;
  }
}

// 3015
int16_t motor_3_wait_clamped(int16_t start) {
  const int16_t done = motor_3_wait_clamped_step(start);
  // As in type 2, a fault ends here too, and the unclamped output goes off with the marks.
  if (done) {
    set_machine_status_bit(STATUS_TURRET_UNCLAMPED, false);
    turret_unclamped_flag = 0;
    turret_change_display_flags = 0;
    set_out(LOUTPUT_TURRET_3_UNCLAMPED, 0);
  }
  return done;
}

// A type-3 station step: next once held five calls, else the pending
// rotate fault after the in-position delay.
int16_t station_step_3(bool held, int16_t next) {
  if (turret_debounced(held)) {
    turret_next_step(next);
    return 0;
  }
  // The alarm is only noted here. Steps 40 to 42 see to the motor and then post it, so this
  // function returns 0 in every case.
  if (reached(++turret_device_timer, p(LPAR_TURRET_IN_POS_DELAY))) {
    pending_alarm = ALARM_TOOL_TURRET_ROTATE_FAULT;
    turret_next_step(40);
  }
  return 0;
}

// Kept apart from rotation_2_step above: the steps differ (station marks of
// the second bank, the pending alarm instead of an immediate fault).
int16_t rotation_3_step() {
  const bool mark = in2(LINPUT2_TURRET_STATION_MARK) == 1;
  switch (turret_device_step) {
    case 1:
      motor_turret_status_3 = 0;
      count_tool_usage();
      method_at_start = int16_t(get_setting(LSETTING_TOOL_CHANGE_METHOD));
      start_turret_rotation(&cur_tool, &target_tool);
      if (cur_tool != 0 && cur_tool == target_tool) return 1;
      turret_device_timer = 0;
      // The motor has not started yet, so the fault can end the rotation directly without going
      // through step 40.
      if (in(LINPUT_TURRET_UNLOCKED) == 1) {
        set_out(LOUTPUT_TURRET_3_UNCLAMPED, 0);
        return motor_3_fault(ALARM_TURRET_CLAMP_UNCLAMP_FAULT);
      }
      motor_turret_status_3 = ST_UNCLAMPED;
      turret_device_step = 4;
      return 0;
    case 4: {
      if (turret_offset_changed()) cur_tool = 0;
      cur_pos = turret_tool_to_position(cur_tool);
      target_pos = turret_tool_to_position(target_tool);
      const bool at_home = in2(LINPUT2_TURRET_HOME) == 0;
      // The same test as in type 2: the home input must be on at position 1 and off elsewhere, or
      // the station is searched.
      if ((cur_pos == 1 && !at_home) || (cur_pos > 1 && at_home) || cur_tool == 0) turret_next_step(31);
      else turret_next_step(10);
      return 0;
    }
    case 10: {
      if (cur_pos == target_pos) {
        tool_in_spindle.store(target_tool);
        turret_next_step(16);
        return 0;
      }
      // The clamp switch is read again right before the move; a turret that reads clamped must not
      // be turned.
      if (in(LINPUT_TURRET_UNLOCKED) != 0) {
        pending_alarm = ALARM_TURRET_CLAMP_UNCLAMP_FAULT;
        turret_next_step(40);
        return 0;
      }
      tool_in_spindle.store(0);
      const turret_rotation_rec r = compute_turret_rotation(cur_pos, target_pos);
      direction = r.direction;
      stations_left = r.count;
      turret_next_step(12);
      return 0;
    }
    case 11:
      turret_device_step = 12;
      return 0;
    case 12:
      set_turret_motor_3(direction);
      motor_turret_status_3 = ST_ROTATING;
      turret_next_step(13);
      return 0;
    // A station counts when its mark has come on and gone off again, each held five calls. With a
    // count of 2 the second time the mark goes off brings 0 and the stop in step 15.
    case 13:
      return station_step_3(mark, 14);
    case 14:
      if (turret_debounced(!mark)) {
        --stations_left;
        turret_next_step(stations_left > 0 ? 13 : 15);
        return 0;
      }
      if (reached(++turret_device_timer, p(LPAR_TURRET_IN_POS_DELAY))) {
        pending_alarm = ALARM_TOOL_TURRET_ROTATE_FAULT;
        turret_next_step(40);
      }
      return 0;
    case 15:
      turret_device_timer = 0;
      set_turret_motor_3(MOTOR_STOP);
      motor_turret_status_3 = ST_STOP;
      turret_device_step = 16;
      return 0;
    case 16:
      if (++turret_device_timer > rest_calls_3) {
        tool_in_spindle.store(target_tool);
        return 1;
      }
      return 0;
    case 31:
      motor_turret_status_3 = ST_GOING_HOME;
      tool_in_spindle.store(0);
      set_turret_motor_3(MOTOR_FORWARD);
      // A search starting on a mark waits for it in step 33 and then for its end; one starting off
      // the mark goes straight to the home test.
      turret_next_step(mark ? 33 : 32);
      return 0;
    case 32:
      if (turret_debounced(!mark)) {
        // Home is looked at only after the mark has gone off, the same point at which step 14
        // counts a station. If it is not home, step 33 waits for the next mark.
        if (in2(LINPUT2_TURRET_HOME) == 0) {
          set_turret_motor_3(MOTOR_STOP);
          turret_next_step(36);
        } else {
          turret_next_step(33);
        }
        return 0;
      }
      if (reached(++turret_device_timer, p(LPAR_TURRET_IN_POS_DELAY))) {
        pending_alarm = ALARM_TOOL_TURRET_ROTATE_FAULT;
        turret_next_step(40);
      }
      return 0;
    case 33:
      return station_step_3(mark, 32);
    case 36:
      // The lock delay passes after the stop before the station is taken as home.
      if (!reached(++turret_device_timer, p(LPAR_TURRET_LOCK_DELAY))) return 0;
      cur_pos = 1;
      cur_tool = turret_position_to_tool(1);
      turret_next_step(37);
      set_turret_motor_3(MOTOR_STOP);
      motor_turret_status_3 = ST_STOP;
      // Home is the target, so the rotation ends here without the rest of step 16.
      if (cur_pos == target_pos) {
        tool_in_spindle.store(target_tool);
        return 1;
      }
      return 0;
    case 37:
      // The motor rests 201 calls before step 10 may start it from home.
      if (++turret_device_timer > rest_calls) turret_device_step = 10;
      return 0;
    case 40:
      // A turning motor is stopped first and given 201 calls in step 41 to run out, so the clamp
      // that motor_3_fault closes does not meet a moving turret.
      if (turret_motor_state_3 != 0 && method_at_start == 0) {
        set_turret_motor_3(MOTOR_STOP);
        turret_device_timer = 0;
        turret_device_step = 41;
      } else {
        turret_device_step = 42;
      }
      return 0;
    case 41:
      if (++turret_device_timer > rest_calls) turret_device_step = 42;
      return 0;
    case 42:
      set_out(LOUTPUT_TURRET_3_UNCLAMPED, 0);
      // Returns 1, which ends the rotation with the alarm noted earlier.
      return motor_3_fault(pending_alarm);
    default:
      return 1;
  }
}

// 3011
int16_t motor_3_rotate(int16_t start) {
  // Adds no stop after the last step, unlike motor_2_rotate; steps 15, 36 and 40 contain the
  // stops.
  if (start) turret_next_step(1);
  return rotation_3_step();
}

}  // namespace

// The base is taken off first: 2011 gives 11, the rotation, and 2013 gives 10 + 3, the unclamp
// wait. A code outside these five, such as 2010 or 3011, gives nullptr, which the caller has to
// expect.
turret_step_fn motor_2_lookup(int32_t code) {
  switch (code - TURRET_MOTOR_2_BASE) {
    case TURRET_STEP_ROTATE: return motor_2_rotate;
    case TURRET_STEP_FINISH + TURRET_STEP_UNCLAMP: return motor_2_start_unclamp;
    case TURRET_STEP_FINISH + TURRET_STEP_WAIT_UNCLAMPED: return motor_2_wait_unclamped;
    case TURRET_STEP_FINISH + TURRET_STEP_CLAMP: return motor_2_start_clamp;
    case TURRET_STEP_FINISH + TURRET_STEP_WAIT_CLAMPED: return motor_2_wait_clamped;
    default: return nullptr;
  }
}

// The same mapping on base 3000, so 3015 gives 10 + 5, the clamp wait.
turret_step_fn motor_3_lookup(int32_t code) {
  switch (code - TURRET_MOTOR_3_BASE) {
    case TURRET_STEP_ROTATE: return motor_3_rotate;
    case TURRET_STEP_FINISH + TURRET_STEP_UNCLAMP: return motor_3_start_unclamp;
    case TURRET_STEP_FINISH + TURRET_STEP_WAIT_UNCLAMPED: return motor_3_wait_unclamped;
    case TURRET_STEP_FINISH + TURRET_STEP_CLAMP: return motor_3_start_clamp;
    case TURRET_STEP_FINISH + TURRET_STEP_WAIT_CLAMPED: return motor_3_wait_clamped;
    default: return nullptr;
  }
}

// Resets the words only and writes no output. With turret_motor_state at 0,
// stop_motor_when_running then takes the motor as standing, so this does not replace a MOTOR_STOP.
void reset_motor_turret_words() {
  turret_motor_state = 0;
  turret_motor_phase = 0;
  turret_motor_state_3 = 0;
  slowdown_phase = 0;
  brake_count = 0;
  motor_stop_tick = 0;
  home_level = 0;
  // A cur_tool of 0 stands for an unknown station until start_turret_rotation fills in the tools
  // again.
  cur_tool = target_tool = cur_pos = target_pos = 0;
  stations_left = 0;
  direction = 0;
  method_at_start = 0;
  pending_alarm = 0;
}
