// The lift-frame pallet changer (types 4 and 5): an H-shaped frame on the
// pallet axis lifts the pallet on the table with the one at the load station,
// turns and lowers them; the table clamps the new pallet. M50 and M90 queue a
// change (pallet steps posted as controller command 54), the zero return the
// frame's home. `run_lift_frame_step` is the controller side's step machine:
// nothing in the program runs it (the host completes command 54 at once); the
// test driver runs it once per pass. Type 5 reads the clamp switches the other
// way round, switches a lift output off once its move has ended and both lift
// outputs off on an alarm.
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/operator_actions.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "diagnostics/online_monitor.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"

// Carries out a pallet change in two halves that meet in numbered steps. The queueing functions
// check the preconditions and place the steps in the motion queue in a fixed order; the step
// machine runs one step at a time, started with its code and continued with -1 until it returns 1
// or a negative alarm. The step routines share one record, whose sub-state and countdown carry a
// step from call to call, so two steps cannot overlap. A change is marked open when the table
// unclamps and closed when the new clamp is confirmed, so an interruption between the two stays
// visible.
lift_frame_rec lift_frame;

namespace {

constexpr int16_t LF_IN_FRAME_UP = INPUT_APC_PALLET_2_HOME;  // 27
constexpr int16_t LF_IN_FRAME_DOWN = INPUT_APC_PALLET_1_HOME;  // 28: 0 = down
constexpr int16_t LF_IN_CLAMP_A = INPUT_LIFT_FRAME_1;  // 33
constexpr int16_t LF_IN_CLAMP_B = INPUT_LIFT_FRAME_2;  // 34
constexpr int16_t LF_IN_STATION_LOCKED = INPUT_TOOL_UNCLAMP_REMOTE;  // 25
constexpr int16_t LF_IN_DOOR = INPUT_DOOR_SAFETY_SWITCH;  // 9
constexpr int16_t LF_IN_LOW_AIR = INPUT_LOW_AIR_PRESSURE;  // 12
constexpr int16_t LF_OUT_LIFT = OUTPUT_SPINDLE_REVERSE;  // 2
constexpr int16_t LF_OUT_LOWER = OUTPUT_RESET_SPINDLE_DRIVE;  // 3
constexpr int16_t LF_OUT_UNCLAMP = OUTPUT_APC_DOOR_B;  // 24
constexpr int16_t LF_OUT_FRAME_LIFTED = OUTPUT_APC_CHANGE;  // 39
constexpr int16_t LF_OUT_PALLET_READY = OUTPUT_PALLET_READY_LIGHT;  // 18
constexpr int16_t PAR_AIR_BRAKE_DELAY_A = 69;  // the A axis's AIR BRAKE DELAY (ms)

int16_t pallet_changer_mode;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
// Inputs above 32 lie in the second bank, which counts from 1 again: input 33 is read there as 1
// and input 34 as 2.
int16_t in(int16_t n) { return n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n); }
void out(int16_t n, int16_t on) { write_output_relay_hw(n, on); }
bool type5() { return pallet_changer_type() == 5; }
bool pool() { return pallet_pool_present() > 0; }

// Both switches must agree, input 34 off and input 33 on. One switch alone, as in mid-stroke, does
// not count as unclamped.
bool unclamped() { return in(LF_IN_CLAMP_B) == 0 && in(LF_IN_CLAMP_A) != 0; }
// Input 28 reads 0 when the frame is down, so it must be on here together with input 27. A frame
// between its ends fails this test.
bool frame_up() { return in(LF_IN_FRAME_UP) != 0 && in(LF_IN_FRAME_DOWN) != 0; }
// With a pool only the door input decides; without one the station must also be unlocked. Turning
// and waiting both rely on this one test.
bool station_free() {
  if (pool()) return in(LF_IN_DOOR) == 0;
  return in(LF_IN_STATION_LOCKED) == 0 && in(LF_IN_DOOR) == 0;
}
// The low-air report of a timeout: 644 when the air pressure is low (on
// type 5 only where low_air_both says so), else the named alarm; negated.
int16_t low_air_or(int16_t alarm, bool low_air_both) {
  if (in(LF_IN_LOW_AIR) && (low_air_both || !type5())) return -ALARM_APC_LOW_AIR_PRESSURE;
  return int16_t(-alarm);
}
// The switch check returns a positive alarm number, while step routines report alarms as
// negatives; 0 stays 0 and lets the step go on.
int16_t switch_alarm() { return int16_t(-check_lift_frame_switches()); }
// The published state is the step code plus the sub-state: step 700 in sub-state 4 shows 704, and
// the same step held in 1004 shows 1704.
void set_state(int32_t step) { pallet_changer_state = step + lift_frame.sub; }
void hold_alert() {
  run_pallet_prompt_blink(!pool() && in(LF_IN_STATION_LOCKED) ? PROMPT_LOCK_PALLET_STATION : PROMPT_PAL_DOOR_HOLD,
                          LF_OUT_PALLET_READY, 1, 0);
}
void clear_alert() {
  pallet_prompt_code = -1;
  run_pallet_prompt_blink(0, LF_OUT_PALLET_READY, 0, 0);
  clear_pallet_attention();
}
int32_t axis_position() { return axis_position_regs[lift_frame.frame_axis][0].load(); }
bool axis_moving() { return axis_command_word[lift_frame.frame_axis].load() != 0; }
int32_t rapid_percent() { return rapid_override_pct > 0 ? rapid_override_pct : 1; }  // 0 % counts as 1 %

// The pallet clamps: the unclamp output off, the clamp time started, and
// sub-step 2 waits on the clamp switches.
void start_clamping(lift_frame_rec& s) {
  out(LF_OUT_UNCLAMP, 0);
  s.timer = par<PAR_APC_PAL_CLAMP_TIME>();
  s.sub = 2;
}

// --- the step routines: 1 done, 0 again, negative an alarm ---

int16_t check_station_ready() {  // 100
  if (const int16_t a = switch_alarm(); a != 0) return a;
  if (station_free()) {
    clear_alert();
    return 1;
  }
  hold_alert();
  return 0;
}

// Makes sure the table holds its pallet before the axes move. It ends in one of two ways:
// sub-state 2 waits for the clamp switches when a clamp had to be started, and sub-state 3 only
// lets 150 counts run down.
int16_t lower_and_clamp_pallet(bool start) {  // 200
  lift_frame_rec& s = lift_frame;
  if (start) {
    if (const int16_t a = switch_alarm(); a != 0) return a;
    // A change left open stops the step here, unless the setting that omits clamping after the
    // zero return is on, since that setting leaves the table unclamped on purpose.
    if (pallet_change_incomplete != 0 && !(common_switch_2() & CS2_NO_ZERO_CLAMP)) return -ALARM_APC_INCOMPLETE_CHANGE;
    if (in(LF_IN_FRAME_DOWN)) return -ALARM_APC_MISLOCATED_LIFT_FRAME;
    if (!type5()) {
      out(LF_OUT_LIFT, 0);
      out(LF_OUT_LOWER, 1);
    }
    s.timer = 150;
    s.sub = 3;
    // Clamping starts only if the switches do not already show input 33 off with input 34 on. When
    // parameter 647 is set, the spindle forward output must also be on; otherwise the short wait
    // set above stands.
    if (!test_pallet_clamp_switches() && (in(LF_IN_CLAMP_A) || !in(LF_IN_CLAMP_B)) &&
        (par<647>() == 0 || read_output(OUTPUT_SPINDLE_FORWARD))) {
      start_clamping(s);
    }
    return 0;
  }
  if (s.sub == 2) {
    if (--s.timer < 0) return low_air_or(ALARM_APC_PALLET_CLAMP_TIMEOUT, true);
    return in(LF_IN_CLAMP_A) == 0 && in(LF_IN_CLAMP_B) != 0 ? 1 : 0;
  }
  return --s.timer < 0 ? 1 : 0;
}

// Closes the change. The busy flag and the open-change mark are cleared only after input 33 has
// gone off, so a clamp timeout leaves the change marked open and the next M50 is refused.
int16_t clamp_changed_pallet(bool start) {  // 300
  lift_frame_rec& s = lift_frame;
  if (start) {
    if (const int16_t a = switch_alarm(); a != 0) return a;
    if (in(LF_IN_FRAME_DOWN)) return -ALARM_APC_MISLOCATED_LIFT_FRAME;
    start_clamping(s);
    return 0;
  }
  if (s.sub == 2) {
    // The countdown is tested before the switch, so the call that reaches zero is an alarm even if
    // the switch has just changed. With a clamp time of 100, the switch can be accepted on waiting
    // calls 1 to 99.
    if (--s.timer <= 0) return -ALARM_APC_PALLET_CLAMP_TIMEOUT;
    if (in(LF_IN_CLAMP_A) != 0) return 0;
    s.timer = 100;
    set_pallet_sequence_busy(0);
    pallet_change_incomplete = 0;
    // With a pool, the turn has already updated the order and the status, so only the lock is
    // released. Without one, the pallet now clamped leaves the order and becomes loaded here.
    if (pool()) {
      access_pool_priority_lock(0);
    } else if (current_pallet >= 1 && current_pallet <= MAX_SCHEDULE_PALLETS) {
      set_pallet_order(int16_t(current_pallet - 1), 0);
      pallet_status[current_pallet - 1] = PALLET_STATUS_LOADED;
    }
    s.sub = 3;
    return 0;
  }
  return --s.timer <= 0 ? 1 : 0;
}

// Opens the change. The mark is set before the unclamp output goes on, so there is no moment with
// a released pallet and no record of it; the word is battery-backed and survives a power-off.
int16_t unclamp_pallet(bool start) {  // 400
  lift_frame_rec& s = lift_frame;
  if (start) {
    if (const int16_t a = switch_alarm(); a != 0) return a;
    set_pallet_sequence_busy(-1);
    pallet_change_incomplete = 1;
    out(LF_OUT_UNCLAMP, 1);
    out(OUTPUT_FRAME_AIR_BLAST, 1);
    s.timer = par<PAR_APC_PAL_UNCLAMP_TIME>();
    // The schedule arrays have six entries for pallets 1 to 6, so the number is range-checked
    // before it is used as index n - 1. Only a loaded pallet becomes completed; other statuses are
    // kept.
    if (!pool() && current_pallet >= 1 && current_pallet <= MAX_SCHEDULE_PALLETS &&
        pallet_status[current_pallet - 1] == PALLET_STATUS_LOADED)
      pallet_status[current_pallet - 1] = PALLET_STATUS_COMPLETED;
    s.sub = 2;
    return 0;
  }
  if (s.sub == 2) {
    --s.timer;
    // Here the switches are tested before the countdown, so an unclamp seen on the very last call
    // still passes. A further settling count of 100 then runs before the step ends.
    if (unclamped()) {
      s.timer = 100;
      s.sub = 3;
      return 0;
    }
    return s.timer <= 0 ? low_air_or(ALARM_APC_LIFT_UNCLAMP_TIMEOUT, true) : int16_t(0);
  }
  return --s.timer < 0 ? 1 : 0;
}

// Steps 500 and 2500 share this routine. Without checks it skips the switch and clamp tests, the
// air blast and the frame-lifted output, and accepts input 27 alone as proof that the frame is up.
int16_t lift(bool start, bool checks, int32_t step) {  // 500, 2500
  lift_frame_rec& s = lift_frame;
  if (start) {
    if (checks) {
      if (const int16_t a = switch_alarm(); a != 0) return a;
      if (!unclamped()) return low_air_or(ALARM_APC_MISLOCATED_PALLET_CLAMP, false);
      out(OUTPUT_FRAME_AIR_BLAST, 1);
      out(LF_OUT_FRAME_LIFTED, 1);
      pallet_prompt_code = -1;
    }
    // The opposing output goes off first, so the frame is not driven both ways at once; lowering
    // keeps the same order.
    out(LF_OUT_LOWER, 0);
    out(LF_OUT_LIFT, 1);
    s.timer = par<PAR_RP_DRAWBAR_UP_TIME>();
    s.sub = 2;
    (void)step;
    return 0;
  }
  if (s.sub == 2) {
    if (--s.timer <= 0) {
      if (checks) out(OUTPUT_FRAME_AIR_BLAST, 0);
      return low_air_or(ALARM_APC_LIFT_FRAME_UP_TIMEOUT, false);
    }
    const bool up = checks ? frame_up() : in(LF_IN_FRAME_UP) != 0;
    if (up) {
      if (type5()) out(LF_OUT_LIFT, 0);
      s.timer = 250;
      s.sub = 3;
    }
    return 0;
  }
  return --s.timer <= 0 ? 1 : 0;
}

// Mirrors the lift: input 28 going off ends the move, then 250 counts let the frame settle. In the
// checked form the air blast runs on through the settling and goes off at the end or on a timeout.
int16_t lower(bool start, bool checks) {  // 600, 2600
  lift_frame_rec& s = lift_frame;
  if (start) {
    if (checks) {
      if (const int16_t a = switch_alarm(); a != 0) return a;
      out(OUTPUT_FRAME_AIR_BLAST, 1);
    }
    out(LF_OUT_LIFT, 0);
    out(LF_OUT_LOWER, 1);
    s.timer = par<PAR_RP_DRAWBAR_DOWN>();
    s.sub = 2;
    return 0;
  }
  if (s.sub == 2) {
    if (--s.timer <= 0) {
      if (checks) out(OUTPUT_FRAME_AIR_BLAST, 0);
      return low_air_or(ALARM_APC_LIFT_FRAME_DOWN_TIMEOUT, false);
    }
    if (in(LF_IN_FRAME_DOWN) == 0) {
      if (type5()) out(LF_OUT_LOWER, 0);
      out(LF_OUT_FRAME_LIFTED, 0);
      s.timer = 250;
      s.sub = 3;
    }
    return 0;
  }
  if (--s.timer > 0) return 0;
  if (checks) out(OUTPUT_FRAME_AIR_BLAST, 0);
  return 1;
}

// The pallets of the frame's outer station and the machine change places
// after a turn: the one now at the machine is loaded and leaves the order,
// the one outside is completed (and, after a change, counted as used).
void exchange_frame_pallets(bool count_use) {
  // The last three locations are the outer station, the machine and the lifter arm. With a
  // location count of 9 these are 6, 7 and 8. The range check keeps a small or excessive count
  // from indexing outside the table.
  const int32_t outer = location_count - 3, machine = location_count - 2;
  if (outer < 0 || machine >= pallet_location_limit) return;
  const int32_t now_outside = get_pallet_at_location(machine);
  const int32_t now_inside = get_pallet_at_location(outer);
  set_location_pallet(outer, now_outside);
  set_location_pallet(machine, now_inside);
  if (now_inside >= 1 && now_inside <= MAX_SCHEDULE_PALLETS) {
    pallet_status[now_inside - 1] = PALLET_STATUS_LOADED;
    set_pallet_order(int16_t(now_inside - 1), 0);
  }
  if (now_outside >= 1 && now_outside <= MAX_SCHEDULE_PALLETS) {
    // The mask keeps the count within 15 bits: after 32767 it returns to 0 instead of turning
    // negative.
    if (count_use) pallet_usage[now_outside - 1] = int16_t((pallet_usage[now_outside - 1] + 1) & 0x7FFF);
    if (pallet_status[now_outside - 1] == PALLET_STATUS_LOADED) pallet_status[now_outside - 1] = PALLET_STATUS_COMPLETED;
  }
}

// Waits without a timeout until the pool's lock is free and the outer station holds the target. An
// argument of -1 keeps the target step 800 chose. If the lock is held while the pool is idle and
// its slide is short of the clear position, the pool is asked to move clear.
int16_t wait_for_pool_delivery(int32_t argument) {  // 1000
  lift_frame_rec& s = lift_frame;
  if (argument >= 0) s.lift_frame_target_pallet = int16_t(argument);
  if (pallet_exchange_lock != 0 && get_pool_activity() == 0) {
    const int16_t slide = pool_slide_axis();
    if (slide >= 0 && slide <= 9 &&
        axis_position_regs[slide][0].load() < units_to_counts(pool_clear_position(), slide))
      request_pool_operation(1);
  }
  if (pallet_exchange_lock == 0 && get_pallet_at_location(location_count - 3) == s.lift_frame_target_pallet) {
    pallet_prompt_code = -1;
    return 1;
  }
  const int16_t code = in(LF_IN_STATION_LOCKED) ? PROMPT_LOCK_PALLET_STATION : PROMPT_LOADING_PALLET;
  // Bit 0x20 changes every 32 ticks, and a negated code shows the empty text, so the prompt
  // blinks.
  pallet_prompt_code = (tick_count.load() & 0x20) ? code : int16_t(-code);
  return 0;
}

// Turns the lifted frame: sub-state 1 checks the switches, 2 works out the angle, 3 starts the
// axis, and 4 watches the turn and books the result. States 1003 and 1004 hold the turn before its
// start or in the middle. The lifter's danger zone is tested on each call, ahead of everything
// else.
int16_t turn_frame(bool start, int32_t argument) {  // 700
  lift_frame_rec& s = lift_frame;
  if (const int16_t danger = check_lifter_danger_zone(); danger != 0) {
    out(OUTPUT_FRAME_AIR_BLAST, 0);
    return danger;
  }
  if (start) s.sub = 1;
  switch (s.sub) {
    case 1:
      if (const int16_t a = switch_alarm(); a != 0) {
        out(OUTPUT_FRAME_AIR_BLAST, 0);
        return a;
      }
      s.sub = 2;
      return 0;
    case 2: {
      if (!frame_up()) {
        out(OUTPUT_FRAME_AIR_BLAST, 0);
        return low_air_or(ALARM_APC_MISLOCATED_LIFT_FRAME, true);
      }
      if (!unclamped()) {
        out(OUTPUT_FRAME_AIR_BLAST, 0);
        return low_air_or(ALARM_APC_MISLOCATED_PALLET_CLAMP, true);
      }
      if (argument >= 0) s.lift_frame_target_pallet = int16_t(argument);
      s.frame_axis = pallet_changer_axis();
      if (s.frame_axis < 0 || s.frame_axis > 9) return -ALARM_APC_SOFTWARE_ERROR;
      const int32_t target = s.lift_frame_target_pallet;
      if (pool()) {
        if (target < 0 || target > pallet_count) return -ALARM_APC_SOFTWARE_ERROR;
        // With a pool the frame only alternates between two positions: standing beyond -90000 it
        // goes back to 0, otherwise to 180000. The target pallet does not affect the angle, so it
        // must already be at the outer station.
        s.turn_angle = counts_to_units(axis_position(), s.frame_axis) < -90000 ? 0 : 180000;
      } else {
        // This test also protects the division below: with a pallet count of 0 no target passes
        // it. With two pallets, pallet 1 gives 0 and pallet 2 gives 180000, in thousandths of a
        // degree.
        if (target < 1 || target > pallet_count) return -ALARM_APC_SOFTWARE_ERROR;
        s.turn_angle = (target - 1) * (360000 / pallet_count);
      }
      s.sub = 3;
      return 0;
    }
    case 3:
      if (station_free()) {
        // The axis turns in the negative direction, so 180000 is commanded as -180000. The target
        // is written to both position words before the command word, whose non-zero value the next
        // sub-state reads as motion.
        const int32_t counts = units_to_counts(-s.turn_angle, s.frame_axis);
        axis_command_position[s.frame_axis].store(counts);
        axis_position_regs[s.frame_axis][2].store(counts);
        axis_command_word[s.frame_axis].store(2);
        s.previous_position = axis_position();
        s.sub = 4;
      } else {
        out(OUTPUT_FRAME_AIR_BLAST, 0);
        s.sub = 1003;
      }
      return 0;
    case 4: {
      const int32_t position = axis_position();
      if (const int32_t blast = par<PAR_APC_AIR_BLAST_TIMER>(); blast != 0) {
        // A frame that did not move in the last cycle starts no blast (no rate to divide by).
        const int32_t moved = std::abs(position - s.previous_position);
        // Distance left divided by distance moved since the last call estimates the calls
        // remaining. With 90000 counts left, 100 moved, a blast time of 500 and 50 % rapid, 900 is
        // below 1000 and the blast starts.
        const int32_t remaining = std::abs(axis_command_position[s.frame_axis].load() - position);
        if (moved > 0 && remaining / moved < blast * 100 / rapid_percent()) out(OUTPUT_FRAME_AIR_BLAST, 1);
      }
      s.previous_position = position;
      if (!frame_up()) {
        out(OUTPUT_FRAME_AIR_BLAST, 0);
        return low_air_or(ALARM_APC_MISLOCATED_LIFT_FRAME, true);
      }
      if (!unclamped()) return low_air_or(ALARM_APC_MISLOCATED_PALLET_CLAMP, true);
      if (!station_free()) {
        // The target is saved before the axis is stopped, and state 1004 writes it back once the
        // station is free, so the interrupted turn continues to the same angle.
        s.saved_axis_target = axis_command_position[s.frame_axis].load();
        stop_axis_motion(s.frame_axis);
        axis_command_word[s.frame_axis].store(2);
        out(OUTPUT_FRAME_AIR_BLAST, 0);
        s.sub = 1004;
        return 0;
      }
      if (axis_moving()) return 0;
      frame_turned = counts_to_units(position, s.frame_axis) < -90 ? 1 : 0;
      // With a pool the location table must be exchanged before the pallet at the machine is
      // looked up, because the lookup reads that table. The exchange also counts the use; without
      // a pool the use is counted below, for the pallet that has arrived.
      if (pool()) exchange_frame_pallets(true);
      current_pallet = get_pallet_at_machine();
      if (!pool() && current_pallet >= 1 && current_pallet <= MAX_SCHEDULE_PALLETS)
        pallet_usage[current_pallet - 1] = int16_t((pallet_usage[current_pallet - 1] + 1) & 0x7FFF);
      ++pallet_change_count;
      return 1;
    }
    case 1003:
    case 1004:
      if (station_free()) {
        if (s.sub == 1004) {
          axis_command_position[s.frame_axis].store(s.saved_axis_target);
          axis_position_regs[s.frame_axis][2].store(s.saved_axis_target);
          axis_command_word[s.frame_axis].store(2);
          s.sub = 4;
        } else {
          s.sub = 3;
        }
        clear_alert();
        return 0;
      }
      hold_alert();
      return 0;
    default: s.sub = 1; return 0;
  }
}

// Looks for the pallet whose order is 1 and stores it as the target for the later steps, which are
// queued with -1. With none scheduled it returns 0, so the step repeats and picks up a pallet
// scheduled meanwhile.
int16_t choose_scheduled_pallet() {  // 800
  for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS && i < pallet_count; ++i)
    if (pallet_order[i] == 1) {
      lift_frame.lift_frame_target_pallet = int16_t(i + 1);
      pallet_prompt_code = -1;
      set_no_pallet_scheduled(0);
      if (pool()) request_pool_pallet(int16_t(i + 1));
      return 1;
    }
  set_no_pallet_scheduled(1);
  run_pallet_prompt_blink(PROMPT_NONE_SCHEDULED, LF_OUT_PALLET_READY, 1, 0);
  return 0;
}

// A pool needs no unlocked station: its priority lock is taken instead, which keeps pool jobs that
// involve the frame from starting, and the step ends at once.
int16_t wait_station_unlocked() {  // 900
  if (pool()) access_pool_priority_lock(1);
  if (pool() || in(LF_IN_STATION_LOCKED) == 0) {
    clear_alert();
    return 1;
  }
  run_pallet_prompt_blink(PROMPT_LOCK_PALLET_STATION, LF_OUT_PALLET_READY, 1, 0);
  return 0;
}

int16_t clamp_only(bool start) {  // 2300
  lift_frame_rec& s = lift_frame;
  if (start) {
    start_clamping(s);
    return 0;
  }
  if (s.sub == 2) {
    if (--s.timer <= 0) return -ALARM_APC_PALLET_CLAMP_TIMEOUT;
    if (in(LF_IN_CLAMP_A) == 0 || test_pallet_clamp_switches()) {
      s.timer = 100;
      s.sub = 3;
    }
    return 0;
  }
  return --s.timer <= 0 ? 1 : 0;
}

// The switches are ignored for the first 301 waiting calls, but the unclamp time already runs.
// With a time of 200 it has expired by the first switch test, which then either passes or raises
// the alarm.
int16_t unclamp_only(bool start) {  // 2400
  lift_frame_rec& s = lift_frame;
  if (start) {
    out(LF_OUT_UNCLAMP, 1);
    s.timer = par<PAR_APC_PAL_UNCLAMP_TIME>();
    s.settle = 300;
    s.sub = 2;
    return 0;
  }
  if (s.sub == 2) {
    --s.timer;
    if (--s.settle < 0) s.sub = 3;
    return 0;
  }
  --s.timer;
  if (unclamped()) return 1;
  return s.timer <= 0 ? low_air_or(ALARM_APC_LIFT_UNCLAMP_TIMEOUT, true) : int16_t(0);
}

// Brings the pallet records into line with a frame that was turned before it went home. With a
// pool the turned flag is recomputed from the axis position before the exchange, so repeating the
// step with the frame at home does not swap the pallets back.
int16_t account_after_home() {  // 3000
  if (!pool()) {
    if (frame_turned && pallet_status[1] == PALLET_STATUS_LOADED) pallet_status[1] = PALLET_STATUS_COMPLETED;
  } else if (frame_turned) {
    access_pool_priority_lock(0);
    if (const int16_t axis = pallet_changer_axis(); axis >= 0 && axis <= 9)
      frame_turned = counts_to_units(axis_position_regs[axis][0].load(), axis) < -90 ? 1 : 0;
    exchange_frame_pallets(false);
  }
  current_pallet = get_pallet_at_machine();
  return 1;
}

}  // namespace

// --- M50, M90 and the zero return ---

void queue_lift_frame_change(int16_t) {
  if (pallet_change_incomplete != 0) {
    queue_special_block(ALARM_APC_INCOMPLETE_CHANGE);
    return;
  }
  if (!axis_unavailable(pallet_changer_axis())) {
    queue_special_block(ALARM_APC_AXIS_VISIBLE);
    return;
  }
  if (pool() && (!axis_unavailable(int16_t(par<741>())) || !axis_unavailable(int16_t(par<742>())))) {
    queue_special_block(ALARM_POOL_AXIS_VISIBLE);
    return;
  }
  if (pallet_positions_unset()) {
    queue_special_block(ALARM_POOL_INVALID_OFFSETS);
    return;
  }
  // -1 means no P word, so step 800 chooses from the schedule; 0 only unloads; a positive number
  // names the pallet to load.
  int32_t pallet = -1;
  bool unload_only = false;
  if (has('P')) {
    const int32_t p = word('P');
    // The location to leave out is given as 99, beyond the nine table entries, so the whole table
    // is searched.
    if (pool() && p != 0 && find_pallet_location(p, 0, location_count - 1, 99) < 0) {
      queue_special_block(ALARM_POOL_INVALID_PALLET);
      return;
    }
    if (p == 0) {
      pallet = 0;
      unload_only = true;
    } else if (p >= 1 && p <= pallet_count) {
      pallet = p;
      if (pool()) request_pool_pallet(int16_t(p));
    } else {
      queue_special_block(ALARM_APC_INVALID_P_CODE);
      return;
    }
  }
  queue_mcode_block(5, 4);
  if (const int32_t shower = par<PAR_SHOWER_COOLANT_RELAY>(); shower != 0) queue_mcode_block(int16_t(shower), 4);
  queue_spindle_stop();
  if (common_switch_2() & CS2_TSC_ENABLE) queue_through_spindle_coolant(2, 0);
  // No change is needed when the wanted pallet is already at the machine, but the stop blocks
  // above remain queued.
  if (get_pallet_at_machine() == pallet) return;
  // The four low mark bits stay set while the change's blocks are queued and are cleared near the
  // end. A return added between the two places would leave them set for later blocks.
  sequence_block_marks = int16_t(sequence_block_marks | 0xF);
  queue_pallet_step_block(200, 0);
  queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Z);
  if (wrap_rotary_axis_position(3) == -1)
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (axis_targets[3] != 0) {
    queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_A);
    queue_dwell_block(par<PAR_AIR_BRAKE_DELAY_A>());
  }
  if (pallet == -1) queue_pallet_step_block(800, -1);
  // Without a pool the operator's station must be free. With one, the frame waits for the
  // delivery, unless P0 asked only for unloading and nothing is to come.
  if (!pool()) queue_pallet_step_block(100, 0);
  else if (!unload_only) queue_pallet_step_block(1000, pallet);
  queue_controller_flag_block(1, 0x20);
  queue_pallet_step_block(400, 0);
  queue_pallet_step_block(500, 0);
  queue_pallet_step_block(700, pallet);
  queue_pallet_step_block(600, 0);
  queue_pallet_step_block(300, 0);
  queue_controller_flag_block(0, int16_t(0xFFDB));
  sequence_block_marks = int16_t(sequence_block_marks & ~0xF);
  queue_sync_marker_block();
}

// Step 900 is queued again before the unclamp, the lift and the homing move, because the station
// can be locked again while the previous step runs. Step 3000 follows the homing, as it reads the
// position reached.
void queue_lift_frame_home() {
  queue_pallet_step_block(900, 0);
  queue_pallet_step_block(400, 0);
  queue_pallet_step_block(900, 0);
  queue_pallet_step_block(500, 0);
  queue_dwell_block(200);
  queue_pallet_step_block(900, 0);
  const int16_t axis = pallet_changer_axis();
  if (axis >= 0 && axis <= 9) queue_home_axes_block(int32_t(1) << axis);
  queue_pallet_step_block(3000, 0);
  // With this setting on, the frame stays up and the pallet unclamped after homing. Step 300,
  // which would close the change, is then not queued.
  if (!(common_switch_2() & CS2_NO_ZERO_CLAMP)) {
    queue_pallet_step_block(600, 0);
    queue_pallet_step_block(300, 0);
  }
}

// The zero return's own steps of pallet changer types 3, 4 and 5: the
// rotary changer's short sequence, the lift frame's long one.
void queue_pallet_home_short() { queue_rotary_home(); }
void queue_pallet_home_long() { queue_lift_frame_home(); }
void queue_pallet_changer_home_steps() {
  if (pallet_changer_type() == 3) queue_pallet_home_short();
  else if (is_lift_frame_pallet_changer()) queue_pallet_home_long();
}

// --- checks, panel readers and the air blast ---

int16_t check_lift_frame_position() {
  if (!is_lift_frame_pallet_changer() || debug_display_mode == DEBUG_DISPLAY_MODE_ON) return 0;
  if (in(LF_IN_FRAME_DOWN) || in(LF_IN_FRAME_UP)) {
    post_alarm(ALARM_APC_MISLOCATED_LIFT_FRAME);
    return -1;
  }
  return 0;
}

// Returns a positive alarm number or 0. Up and down at once counts as a fault only when the frame
// axis has been zeroed. Both clamp inputs off is a fault on type 4 only, since type 5 accepts that
// reading as a valid clamp state.
int16_t check_lift_frame_switches() {
  const int16_t axis = pallet_changer_axis();
  const bool zeroed = axis >= 0 && axis <= 9 && axis_zeroed[axis].load() == -1;
  if (in(LF_IN_FRAME_DOWN) == 0 && in(LF_IN_FRAME_UP) != 0 && zeroed) return ALARM_APC_ILLEGAL_SWITCHES_FRAME;
  if (pallet_changer_type() == 4 && in(LF_IN_CLAMP_A) == 0 && in(LF_IN_CLAMP_B) == 0)
    return ALARM_APC_ILLEGAL_SWITCHES_CLAMP;
  return 0;
}

// This reader and the three below return 1 when the named state holds, each with its own inversion
// setting. The step machine reads the inputs directly, so these settings do not change how a
// pallet change runs.
int16_t read_frame_up() {
  const int16_t v = in(LF_IN_FRAME_UP) != 0;
  return common_switch_5() & CS5_INV_APC_HFRAME_UP ? int16_t(!v) : v;
}
int16_t read_frame_down() {
  const int16_t v = in(LF_IN_FRAME_DOWN) != 0;
  return common_switch_5() & CS5_INV_APC_HFRAME_DOWN ? v : int16_t(!v);
}
int16_t read_clamped_switch() {
  const int16_t v = in(LF_IN_CLAMP_A) != 0;
  return common_switch_5() & CS5_INV_APC_TBAR_CLMP ? v : int16_t(!v);
}
int16_t read_unclamped_switch() {
  const int16_t v = in(LF_IN_CLAMP_B) != 0;
  return common_switch_5() & CS5_INV_APC_TBAR_UNCLMP ? v : int16_t(!v);
}

// Ends the blast by time, whichever step switched it on: the first call that finds the output on
// sets a deadline, and a later one switches it off. A setting of 1000 ms gives 50 ticks, or 100
// ticks at 50 % rapid.
void service_air_blast() {
  const int32_t now = tick_count.load();
  if (read_output(OUTPUT_FRAME_AIR_BLAST) && lift_frame.air_blast_deadline == 0) {
    // A rapid override of 0 % counts as 1 %: the blast time stays finite.
    const int32_t deadline = now + (par<PAR_APC_AIR_BLAST_TIMER>() / 20) * 100 / rapid_percent();
    lift_frame.air_blast_deadline = deadline > now ? deadline : now;
    // A deadline of 0 means that none is set, so a computed 0 is moved to 1; otherwise the blast
    // would be timed afresh on the next call.
    if (lift_frame.air_blast_deadline == 0) lift_frame.air_blast_deadline = 1;
  } else if (lift_frame.air_blast_deadline != 0 && now - lift_frame.air_blast_deadline >= 0) {
    out(OUTPUT_FRAME_AIR_BLAST, 0);
    lift_frame.air_blast_deadline = 0;
  }
}

int16_t set_pallet_changer_mode(int16_t mode) {
  if (mode != 0) pallet_changer_mode = mode;
  return pallet_changer_mode;
}

// Mixed readings give 0 on both types; only the matching pair counts, both on for type 4 and both
// off for type 5.
int16_t test_pallet_clamp_switches() {
  const int16_t a = in(LF_IN_CLAMP_A) != 0, b = in(LF_IN_CLAMP_B) != 0;
  if (type5()) return !a && !b ? 1 : 0;
  return a && b ? 1 : 0;
}

// --- the controller side's step machine ---

int16_t run_lift_frame_step(int16_t step, int32_t argument) {
  lift_frame_rec& s = lift_frame;
  const bool start = step != -1;
  if (start) {
    s.lift_frame_step = step;
    s.sub = 1;
  }
  int16_t result;
  switch (s.lift_frame_step) {
    case 100: result = check_station_ready(); break;
    case 200: result = lower_and_clamp_pallet(start); break;
    case 300: result = clamp_changed_pallet(start); break;
    case 400: result = unclamp_pallet(start); break;
    case 500: result = lift(start, true, 500); break;
    case 600: result = lower(start, true); break;
    case 700: result = turn_frame(start, argument); break;
    case 800: result = choose_scheduled_pallet(); break;
    case 900: result = wait_station_unlocked(); break;
    case 1000: result = wait_for_pool_delivery(argument); break;
    case 2300: result = clamp_only(start); break;
    case 2400: result = unclamp_only(start); break;
    case 2500: result = lift(start, false, 2500); break;
    case 2600: result = lower(start, false); break;
    case 3000: result = account_after_home(); break;
    default: result = -ALARM_APC_SOFTWARE_ERROR; break;
  }
  // An alarm the pool left for the changer ends the running step with it.
  result = take_pool_abort_code(result);
  // The state is stored after the routine has run, so it shows the new sub-state, and the alarm
  // branch below can copy the exact place where the step failed.
  set_state(s.lift_frame_step);
  if (result < 0) {
    if (type5()) {
      out(LF_OUT_LIFT, 0);
      out(LF_OUT_LOWER, 0);
    }
    pallet_changer_alarm_state = pallet_changer_state;
    pallet_changer_alarm = result;
  }
  return result;
}

// Clears only the words in RAM, including a running blast deadline. Outputs keep their levels, and
// the battery-backed state, alarm and open-change words are left alone.
void reset_lift_frame_words() {
  lift_frame = {};
  pallet_changer_mode = 0;
}
