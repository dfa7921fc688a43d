// The changer's device step sequences, the controller side of command 180:
// the framework that starts and continues them, their spindle and changer
// signals, and the spindle check, orientation, gear change, tool clamp, tool
// unclamp and tool release. Each sequence advances at most one step per call
// (one 20 ms service pass), switches outputs, waits for inputs with
// countdowns in calls and leaves a fault's alarm in pending_fault_alarm. The
// shuttle, air-door and end-of-change sequences are in device_sequences_shuttle.cpp.
// CNC thread.
#include "emulator/hw_hooks.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"
#include "toolchanger/tool_changer.h"

// Runs one device sequence at a time as a polled state machine. run_device_sequence starts one
// when given a code and continues it when given -1, and a nonzero return means it has ended, well
// or badly. Each runner keeps its place in a step word and its countdowns in the file-level words
// below, so progress survives between calls. A fault end leaves its alarm in pending_fault_alarm;
// the gear, clamp, unclamp and release sequences also leave an end mark in device_step. The signal
// helpers hide whether a vector drive or the discrete inputs and outputs supply a state.
int16_t active_device_code;
// Shared by the gear, clamp, unclamp and release sequences. The end marks 132, 133 and 134 match
// no case in those runners, so a further call falls to their default and returns 1. Orientation
// and the spindle check keep their place in words of their own.
int16_t device_step;
int16_t device_timer;
int16_t device_timer_2;
int16_t device_motion_active;
int16_t orient_step;
int16_t orient_timer;
int16_t orient_retries;
// Stage of the vector-drive orientation: 0 starts the spindle, 1 waits for
// spindle_orient_complete, 2 or more lets step 1 finish.
int16_t orient_stage;
uint8_t orient_retry_word;
int16_t orient_error_count;
int16_t spindle_check_step;
int16_t spindle_check_timer;
// Direction found when the gear change began: 0 neither, 1 forward, 2 reverse. It picks the first
// rocking direction and is what the change restores at its end.
int16_t gear_rock_direction;
int16_t gear_change_active;
int32_t door_deadline;
int16_t tc_recovery_command_sent;
uint8_t spindle_orient_ready;
int32_t z_home_switch_word;
uint8_t spindle_orient_complete;
uint8_t keypad_status_byte;
int32_t orient_position_command;
int32_t spindle_speed_commands[2];
int16_t spindle_i_gain_word;

// Counters of the orientation and the gear change beyond the shared two.
static int16_t orient_lock_wait;   // calls left for output 15 and the at-orient signal; -1 once seen
static int16_t orient_settle;      // calls the lock must still stay in
static int16_t gear_attempts;      // shifts left
static int16_t gear_stroke_timer;  // calls the solenoid strokes
static int16_t gear_rock_timer;    // calls the spindle rocks one way
static int16_t gear_settle;        // calls the new gear must still read
static int16_t precharge_counter;  // unclamp and release: calls output 20 stays on before output 14

// The wait of the vector-drive orientation for its complete bit, and the lock wait.
constexpr int16_t orient_wait_calls = 30000;

static bool cs1(int32_t bit) { return (common_switch_1() & bit) != 0; }
static bool cs2(int32_t bit) { return (common_switch_2() & bit) != 0; }
static bool cs3(int32_t bit) { return (common_switch_3() & bit) != 0; }
static bool cs4(int32_t bit) { return (common_switch_4() & bit) != 0; }
static bool vector_drive() { return digital_spindle_drive(); }
static bool drive_lock() { return cs3(CS3_SPINDLE_DRIVE_LOCK); }
static int16_t bit_of(uint32_t word, int bit) { return int16_t((word >> bit) & 1u); }
// The drive's status word and the discrete input word carry the orient, fault and stop signals at
// the same bit positions, so one bit number serves both kinds of spindle.
static uint32_t drive_word() {
  return vector_drive() ? spindle_drive_status_word.load(std::memory_order_relaxed)
                        : input_word.load(std::memory_order_relaxed);
}
// The output side of the same idea: forward is bit 1, reverse bit 2 and the orient lock bit 15 in
// whichever word applies.
static uint32_t command_word() {
  return vector_drive() ? spindle_drive_command_word.load(std::memory_order_relaxed)
                        : output_word.load(std::memory_order_relaxed);
}
static void output(int16_t n, int16_t on) { write_output_relay_hw(n, on); }
static bool side_mount_type() {
  const int16_t t = tool_changer_type();
  return t == 5 || t == 6 || t == 10;
}
// A pre-charge delay of 0 means that output 20 is left alone and the unclamp output is switched
// directly.
static bool precharge_fitted() { return par<PAR_PRE_CHARGE_DELAY>() != 0; }
// Countdowns are 16 bits wide. A parameter of 40000 would wrap to -25536 and expire on the first
// call; limited to 32767 it runs about 655 seconds at 20 ms a call.
static int16_t clamp16(int32_t v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// --- signals ---
int16_t spindle_at_orient_signal() { return bit_of(drive_word(), 28); }
int16_t spindle_drive_fault_signal() { return bit_of(drive_word(), 20); }
// The raw bit is inverted unless CS1_NONINV_SPINDLE_STOP is set: without that switch a raw 0 means
// stopped.
int16_t spindle_stopped_signal() {
  const int16_t raw = bit_of(drive_word(), 12);
  return cs1(CS1_NONINV_SPINDLE_STOP) ? raw : int16_t(raw ^ 1);
}
// Both real at-speed signals read 0 when made, hence the inversions. Without a vector drive,
// spindle type 2 reads no signal at all: a direction output being on counts as at speed.
int16_t spindle_at_speed_signal() {
  if (vector_drive()) return bit_of(spindle_drive_status_word.load(std::memory_order_relaxed), 4) ^ 1;
  if (par<PAR_SPINDLE_TYPE>() != 2) return int16_t(read_input(INPUT_SPINDLE_AT_SPEED) ^ 1);
  return spindle_direction_outputs() ? 1 : 0;
}
// Both signals must agree. For spindle type 2 without a vector drive this cannot read stopped
// while a direction output is on, whatever the stop signal says.
int16_t is_spindle_stopped() { return !spindle_at_speed_signal() && spindle_stopped_signal() ? 1 : 0; }
int16_t spindle_forward_on() { return (command_word() & 0x2) ? 1 : 0; }
int16_t spindle_reverse_on() { return (command_word() & 0x4) ? 1 : 0; }
// Returns the two direction bits in place, so the result is 0, 2, 4 or 6; test it against zero,
// not against 1.
int16_t spindle_direction_outputs() { return int16_t(command_word() & 0x6); }
int16_t orient_output_on() { return (command_word() & 0x8000) ? 1 : 0; }

// Bit 0 is the in switch and bit 1 the out switch: 1 is in, 2 is out, 0 is between the two, and 3
// is both made at once.
int16_t get_shuttle_position() {
  return int16_t((read_input(INPUT_TOOL_CHANGER_IN) ? 1 : 0) | (read_input(INPUT_TOOL_CHANGER_OUT) ? 2 : 0));
}

// The side-mount switches: inputs 44 and 45 together are a switch fault.
static bool side_mount_switch_fault() {
  // Bank 2 counts from input 32, so indexes 12 and 13 are inputs 44 and 45. Callers then answer 0
  // for both in and out, which makes step 10 of the orientation refuse to turn the spindle.
  if (read_input_bank2(12) && read_input_bank2(13)) {
    post_alarm(ALARM_ATC_SWITCH_FAULT);
    return true;
  }
  return false;
}

// Types 1 to 4 need the out switch alone, so 3 (both made) does not pass. Type 9 reads no switch
// and counts as out, while an unlisted type reads as not out, which blocks orientation.
int16_t is_shuttle_out() {
  switch (tool_changer_type()) {
    case 1: case 2: case 3: case 4: return get_shuttle_position() == 2 ? 1 : 0;
    case 5: case 6: case 10:
      if (side_mount_switch_fault()) return 0;
      return read_input_bank2(11) || read_input_bank2(12) ? 1 : 0;
    case 7: return read_input(INPUT_TOOL_CHANGER_OUT) ? 0 : 1;
    case 8: return read_input_bank2(12) ? 0 : 1;
    case 9: return 1;
    default: return 0;
  }
}

// Not the opposite of is_shuttle_out: both can be 0 in mid-travel, and for types 5, 6, 8 and 10
// both can be 1. Callers therefore have to test the two together.
int16_t is_shuttle_in() {
  switch (tool_changer_type()) {
    case 1: case 2: case 3: case 4: return read_input(INPUT_TOOL_CHANGER_IN);
    // The side-mount arm is in the spindle's way while it is away from its
    // origin (input 44 off); at origin it must not read as in, or every
    // orientation of a change would fault.
    case 5: case 6: case 10:
      if (side_mount_switch_fault()) return 0;
      return read_input_bank2(12) ? 0 : 1;
    case 7: return read_input(INPUT_TOOL_CHANGER_OUT);
    // The hydraulic arm is in the spindle's way unless it stands swung to
    // the magazine: swung to the spindle (input 43 made) or away from the
    // magazine (input 44 not made). Both switches read 0 when made.
    case 8: return !read_input_bank2(11) || read_input_bank2(12) ? 1 : 0;
    default: return 0;
  }
}

// With the gear box disabled the spindle reads as permanently high and not low, so a change to
// high ends in step 2 without switching a solenoid.
int16_t is_high_gear() {
  if (cs1(CS1_DISABLE_GEAR_BOX)) return 1;
  return int16_t(read_input(INPUT_SPINDLE_HIGH_GEAR) ^ (cs3(CS3_INVERT_GEARBOX_SIGS) ? 1 : 0));
}
int16_t is_low_gear() {
  if (cs1(CS1_DISABLE_GEAR_BOX)) return 0;
  return int16_t(read_input(INPUT_SPINDLE_LOW_GEAR) ^ (cs3(CS3_INVERT_GEARBOX_SIGS) ? 1 : 0));
}

// The opposite solenoid goes off first so that the two are not driven against each other.
void select_gear_solenoid(int16_t low) {
  if (low) {
    output(OUTPUT_SPINDLE_HIGH_GEAR, 0);
    output(OUTPUT_SPINDLE_LOW_GEAR, 1);
  } else {
    output(OUTPUT_SPINDLE_LOW_GEAR, 0);
    output(OUTPUT_SPINDLE_HIGH_GEAR, 1);
  }
}
void gear_solenoids_off() {
  output(OUTPUT_SPINDLE_HIGH_GEAR, 0);
  output(OUTPUT_SPINDLE_LOW_GEAR, 0);
}

// A nonzero relay parameter replaces the standard door output. Any direction other than 1 switches
// the output off, but for air-door type 3 that happens only while the shuttle reads in and not
// out; otherwise the output keeps its state.
void drive_tc_door(int16_t direction) {
  const int32_t relay = par<PAR_SMTC_DR_OUTPUT_RELY>();
  const int16_t out = relay ? int16_t(relay) : OUTPUT_TOOL_CHANGER_DOOR;
  if (direction == 1) {
    output(out, 1);
  } else if (par<PAR_TC_AIR_DOOR_TYPE>() != 3 ||
             (!read_input(INPUT_TOOL_CHANGER_OUT) && read_input(INPUT_TOOL_CHANGER_IN))) {
    output(out, 0);
  }
}

void orient_outputs_off() {
  if (drive_lock()) output(OUTPUT_SPINDLE_FORWARD, 0);
  if (vector_drive()) output(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
  output(OUTPUT_LOCK_SPINDLE, 0);
}

// Both command words carry the speed times 16, so the 4095 used by the vector-drive orientation is
// stored as 65520.
void set_spindle_speed_command(int32_t n) {
  spindle_speed_commands[0] = n * 16;
  spindle_speed_commands[1] = n * 16;
}

void stop_spindle_drive() {
  set_spindle_speed_command(0);
  clear_spindle_orient_state();
}

// The opposite output is dropped before this one is made, so both directions are not commanded
// together. The two direction words must follow the outputs, here and in run_spindle_reverse.
void run_spindle_forward() {
  output(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
  output(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
  spindle_output_direction = 1;
  spindle_direction = 1;
}
void run_spindle_reverse() {
  output(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  output(OUTPUT_DRIVE_SPINDLE_REVERSE, 1);
  spindle_output_direction = -1;
  spindle_direction = -1;
}
// Swaps whichever direction is on and then asks for zero speed. With neither output on only the
// zeroing takes place, and forward wins should both read on.
void reverse_spindle_rotation() {
  if (spindle_forward_on())
    run_spindle_reverse();
  else if (spindle_reverse_on())
    run_spindle_forward();
  stop_spindle_drive();
}

// Anything that does not read as high gear, a box between gears included, gets the low gear
// minimum.
void set_minimum_gear_speed() {
  set_spindle_speed_command(is_high_gear() ? par<PAR_SP_HIGH_G_MIN_SPEED>() : par<PAR_SP_LOW_G_MIN_SPEED>());
}
void set_orient_position_command(int32_t angle) { orient_position_command = angle; }

// The controller's targets become the control's targets of the axes, so the
// next move starts from where the draw-bar stroke left them.
void capture_axis_positions() {
  // Bounded both by the ten axes handled here and by the number of target entries.
  for (int16_t a = 0; a < 10 && a < axis_target_count; ++a)
    axis_target_counts[a] = axis_position_regs[a][2].load(std::memory_order_relaxed);
}

void clear_orient_retry() { orient_retry_word = 0; }

// --- common ends ---
static void clear_pending() { controller_mailbox.pending.store(0, std::memory_order_release); }
// Fault end 133: the alarm for the periodic service, the motion held when the
// sequence is marked so, the pending flag cleared when it is marked so.
int16_t device_fault_end(int16_t alarm, bool held, bool pending) {
  device_step = 133;
  pending_fault_alarm.store(alarm);
  if (held) door_hold_active = -1;
  // The alarm is stored before the flag is cleared with release order, so a thread that sees the
  // flag clear through an acquire load also sees the alarm.
  if (pending) clear_pending();
  device_motion_active = 0;
  return 1;
}
// Unlike the fault end this leaves the pending flag alone; a sequence that owes its caller a
// cleared flag must do that itself, as finish_tool_clamp does.
int16_t device_normal_end() {
  device_step = 134;
  device_motion_active = 0;
  return 1;
}
static int16_t fault_end(int16_t alarm, bool held, bool pending) { return device_fault_end(alarm, held, pending); }
static int16_t normal_end() { return device_normal_end(); }

// --- spindle check, 10158 ---
static int16_t spindle_check_fault(int16_t alarm) {
  pending_fault_alarm.store(alarm);
  clear_pending();
  spindle_check_step = 0;
  return 1;
}

// Waits out the minimum delay, then gives the spindle up to the maximum delay to reach the state
// its direction outputs ask for. With delays of 10 and 100 a failing check takes 1 call to load,
// 10 to wait, 100 to test and 1 to time out: 112 calls, about 2.2 seconds.
static int16_t run_spindle_check(int16_t start) {
  if (start) spindle_check_step = 1;
  switch (spindle_check_step) {
    case 1:
      spindle_check_timer = clamp16(par<PAR_MIN_SPIN_DELAY_TIME>());
      spindle_check_step = 2;
      return 0;
    case 2:
      if (--spindle_check_timer <= 0) {
        spindle_check_timer = clamp16(par<PAR_MAX_SPIN_DELAY_TIME>());
        spindle_check_step = 3;
      }
      return 0;
    case 3:
      if (spindle_check_timer > 0) {
        --spindle_check_timer;
        if (spindle_drive_fault_signal()) return spindle_check_fault(ALARM_SPINDLE_DRIVE_FAULT);
        // With a direction output on, the spindle must be turning and at speed; with none on, it
        // must be stopped.
        const bool done = spindle_direction_outputs() ? !spindle_stopped_signal() && spindle_at_speed_signal()
                                                      : is_spindle_stopped() != 0;
        if (done) spindle_check_step = 0;
        return done ? 1 : 0;
      }
      // Out of time.
      if (drive_lock()) {
        // With SPINDLE DRIVE LOCK a timeout raises an alarm only if the spindle is at orient and
        // stopped with reverse off. Any other state ends the check without one.
        if (spindle_at_orient_signal() && spindle_stopped_signal()) {
          if (spindle_reverse_on()) {
            clear_pending();
            spindle_check_step = 0;
            return 1;
          }
          return spindle_check_fault(spindle_direction_outputs() ? ALARM_SPINDLE_NOT_TURNING : ALARM_SPINDLE_TURNING);
        }
        clear_pending();
        spindle_check_step = 0;
        return 1;
      }
      // An output that is on means the spindle failed to turn; none on means it failed to stop.
      return spindle_check_fault(spindle_direction_outputs() ? ALARM_SPINDLE_NOT_TURNING : ALARM_SPINDLE_TURNING);
    default: return 1;
  }
}

// --- orientation, 10152 (plain) and 10077 (vector drive) ---
static int16_t orient_fault(int16_t alarm) {
  // The clamp and shuttle alarms come from the opening checks of step 10, before that attempt
  // commands anything, so they leave the drive and lock outputs untouched.
  if (alarm == ALARM_SPINDLE_ORIENTATION_FAULT) {
    stop_spindle_drive();
    orient_outputs_off();
  }
  orient_step = 0;
  return fault_end(alarm, false, true);
}
// Switches no output, so a lock that is on stays on and keeps holding the spindle.
static int16_t orient_done() {
  orient_step = 0;
  device_motion_active = 0;
  return 1;
}
// Another attempt from step 10 while retries are left, else fault 116.
static int16_t orient_retry() {
  // orient_retries starts at 2: the first failure leaves 1 and pauses 200 calls (4 seconds), the
  // second leaves 0 and faults, so there are two attempts in total.
  if (--orient_retries >= 1) {
    orient_outputs_off();
    orient_timer = 200;
    orient_step = 15;
    return 0;
  }
  return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
}
// With SPINDLE DRIVE LOCK: the spindle stands more than 100 counts from the
// angle within one turn. A SPINDLE STEPS/REV of 0 cannot be checked and
// counts as out of position.
static bool orient_out_of_position() {
  const int32_t steps = par<PAR_SPINDLE_STEPS_PER_REV>();
  if (steps <= 0) return true;
  int32_t pos = spindle_encoder_position.load(std::memory_order_relaxed);
  if (pos >= steps) pos -= steps;
  // The difference is counted forward from the angle and wrapped into one turn. With 4096 steps,
  // an angle of 4090 and a position of 20, it is -4070, then 26 after adding a turn, which is in
  // position.
  int32_t diff = (pos - orient_angle) % steps;
  if (diff < 0) diff += steps;
  return diff > 100;
}

// A vector drive goes from step 1 to 2 and back to 1 to finish. Otherwise the path is 1, 10, 11 if
// the spindle was turning, 12, 13, 14 and 16, with 15 as the pause before a retry. The drive code
// 10077 enters at 77 and, with a vector drive, waits in 78.
static int16_t run_orientation(int16_t code, int16_t start) {
  if (start) {
    orient_step = code == DEVICE_SPINDLE_ORIENT_DRIVE ? 77 : 1;
    device_motion_active = 0;
  }
  switch (orient_step) {
    case 1:
      if (vector_drive()) {
        if (orient_retry_word > 1 && read_output(OUTPUT_DRIVE_LOCK_SPINDLE)) return orient_done();
        set_orient_position_command(orient_angle);
        device_motion_active = 1;
        output(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
        stop_spindle_drive();
        // Step 2 comes back here with stage 2 once the drive reports completion. Setting
        // orient_retry_word to 1 is what keeps step 78 from accepting the position until that word
        // changes.
        if (orient_stage >= 2) {
          orient_retry_word = 1;
          return orient_done();
        }
        orient_timer = 0;
        orient_retries = 2;
        orient_step = 2;
        return 0;
      }
      set_orient_position_command(orient_angle);
      orient_retries = 2;
      // Already locked at the orientation: nothing to move.
      if (orient_output_on() && spindle_at_orient_signal()) return orient_done();
      output(OUTPUT_LOCK_SPINDLE, 0);
      orient_step = 10;
      return 0;
    case 2:
      if (orient_stage == 0) {
        run_spindle_forward();
        set_spindle_speed_command(4095);
        orient_stage = 1;
      } else if (orient_stage == 1) {
        if (spindle_orient_complete) {
          orient_stage = 2;
          orient_step = 1;
        } else if (++orient_timer > orient_wait_calls) {
          orient_timer = 0;
          if (--orient_retries >= 1)
            orient_stage = 0;
          else
            return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
        }
      } else {
        orient_stage = 2;
        orient_step = 1;
      }
      return 0;
    case 10:
      // A retry returns to this step, so clamp, shuttle and drive are checked again before every
      // attempt.
      if (!is_tool_clamped()) return orient_fault(ALARM_TOOL_UNCLAMPED);
      // Stricter than the gear change: either a reading of in or the lack of a reading of out
      // refuses, so a shuttle in mid-travel is refused too.
      if (is_shuttle_in() || !is_shuttle_out()) return orient_fault(ALARM_SHUTTLE_OUT_FAULT);
      if (spindle_drive_fault_signal()) return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
      if (orient_output_on() && spindle_at_orient_signal()) return orient_done();
      device_motion_active = 1;
      {
        // Must be read before the stop command. A turning spindle gets 100 calls (2 seconds) to
        // slow down before step 12 starts looking at the stop signal; a stopped one skips that.
        const bool turning = !is_spindle_stopped();
        stop_spindle_drive();
        if (turning) {
          orient_timer = 100;
          orient_step = 11;
        } else {
          orient_timer = clamp16(par<PAR_MAX_SPIN_DELAY_TIME>());
          orient_step = 12;
        }
      }
      return 0;
    case 11:
      if (--orient_timer <= 0) {
        orient_timer = clamp16(par<PAR_MAX_SPIN_DELAY_TIME>());
        orient_step = 12;
      }
      return 0;
    case 12:
      if (spindle_drive_fault_signal()) return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
      // Running out of time is no fault here: the sequence goes on to turn the spindle either way.
      if (--orient_timer <= 0 || is_spindle_stopped()) {
        run_spindle_forward();
        set_minimum_gear_speed();
        orient_timer = clamp16(par<PAR_MIN_SPIN_DELAY_TIME>());
        orient_step = 13;
      }
      return 0;
    case 13:
      if (spindle_drive_fault_signal()) return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
      if (--orient_timer <= 0) {
        orient_timer = clamp16(par<PAR_SPINDLE_ORI_DELAY>());
        // A value of -1 skips the lock phase of step 14. That is the case with SPINDLE DRIVE LOCK,
        // where output 15 is not switched here.
        orient_lock_wait = -1;
        if (!drive_lock()) {
          output(OUTPUT_LOCK_SPINDLE, 1);
          orient_lock_wait = orient_wait_calls;
        }
        const int32_t settle = par<PAR_SP_LOCK_SETTLE_TIME>();
        orient_settle = clamp16(settle < 1 ? 1 : settle);
        orient_step = 14;
      }
      return 0;
    case 14:
      if (orient_lock_wait >= 0) {  // the lock engages first
        if (orient_output_on() && spindle_at_orient_signal()) {
          stop_spindle_drive();
          orient_lock_wait = -1;
        } else if (--orient_lock_wait <= 0) {
          return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
        }
        return 0;
      }
      // This countdown starts after the lock phase and runs against the settle count. The settle
      // count is tested first: with both at 5 the fifth call succeeds, but with a delay of 4 the
      // fourth call goes to a retry.
      --orient_timer;
      // Any call with the lock output off restarts the settle count, so the lock must hold for
      // that many calls in a row.
      if (!orient_output_on()) {
        const int32_t settle = par<PAR_SP_LOCK_SETTLE_TIME>();
        orient_settle = clamp16(settle < 1 ? 1 : settle);
      } else if (--orient_settle <= 0) {
        stop_spindle_drive();
        if (drive_lock() && orient_out_of_position()) return orient_retry();
        // Up to 5000 calls, or 100 seconds, for the spindle to read stopped before step 16 faults.
        orient_timer = 5000;
        orient_step = 16;
        return 0;
      }
      if (orient_timer <= 0) {
        stop_spindle_drive();
        return orient_retry();
      }
      return 0;
    case 15:
      if (--orient_timer <= 0) orient_step = 10;
      return 0;
    case 16:
      if (is_spindle_stopped()) return orient_done();
      if (--orient_timer <= 0) return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
      return 0;
    case 77:
      if (vector_drive()) {
        orient_timer = clamp16(par<PAR_SPINDLE_ORI_DELAY>());
        orient_step = 78;
      } else if (--orient_timer <= 0) {
        orient_step = 10;
      }
      return 0;
    case 78:
      if (--orient_timer <= 0) return orient_fault(ALARM_SPINDLE_ORIENTATION_FAULT);
      // The settle time parameter serves here as a count threshold: with 10, orient_error_count
      // must reach 11. The timeout above is tested first, so a count arriving on the last call is
      // too late.
      if (orient_retry_word != 1 && orient_error_count > par<PAR_SP_LOCK_SETTLE_TIME>()) {
        orient_retry_word = 0;
        orient_error_count = 0;
        return orient_done();
      }
      return 0;
    default: return 1;
  }
}

// --- gear change, 10153 (high) and 10154 (low); pending ---
static bool target_gear_engaged(bool low) {
  return low ? is_low_gear() && !is_high_gear() : is_high_gear() && !is_low_gear();
}
static void run_spindle_rock_direction() {
  if (gear_rock_direction == 2)
    run_spindle_reverse();
  else
    run_spindle_forward();
}
// Fault ends 132 (the gear not reached) and 133: solenoids off, then without
// INVERT GEARBOX SIGS the solenoid of the gear the box holds on again.
static int16_t gear_fault(int16_t alarm, bool low) {
  gear_change_active = 0;
  fault_end(alarm, false, true);
  gear_solenoids_off();
  // The inputs are read raw because this branch runs only without inverted signals. If neither
  // gear reads made, the requested gear's solenoid goes on.
  if (!cs3(CS3_INVERT_GEARBOX_SIGS)) {
    if (read_input(INPUT_SPINDLE_HIGH_GEAR))
      output(OUTPUT_SPINDLE_HIGH_GEAR, 1);
    else if (read_input(INPUT_SPINDLE_LOW_GEAR) || low)
      output(OUTPUT_SPINDLE_LOW_GEAR, 1);
    else
      output(OUTPUT_SPINDLE_HIGH_GEAR, 1);
  }
  return 1;
}
static int16_t gear_end_132(bool low) {
  stop_spindle_drive();
  const int16_t r = gear_fault(low ? ALARM_SPINDLE_LOW_GEAR_FAULT : ALARM_SPINDLE_HIGH_GEAR_FAULT, low);
  // gear_fault has just written 133, so the 132 mark has to be set after it.
  device_step = 132;
  return r;
}

// Stops the spindle, shifts the solenoid, then rocks the spindle back and forth until the target
// gear reads steadily. Steps 1 to 5 check and stop, 6 and 7 shift, 8 and 9 rock, and 10 strokes
// back to the opposite gear before a second try.
static int16_t run_gear_change(int16_t code, int16_t start) {
  const bool low = code == DEVICE_GEAR_LOW;
  if (start) device_step = 1;
  switch (device_step) {
    case 1:
      gear_rock_direction = 0;
      gear_change_active = -1;
      gear_attempts = 2;
      // With CS2_TSC_ENABLE set the closed switch is not required; the open switch must be clear
      // in either case.
      if (!read_input(INPUT_DRAW_BAR_OPEN) && (cs2(CS2_TSC_ENABLE) || read_input(INPUT_DRAW_BAR_CLOSED))) {
        device_step = 2;
        return 0;
      }
      return gear_fault(ALARM_TOOL_UNCLAMPED, low);
    case 2:
      // Refuses only when both readings agree that the shuttle is in, whereas the orientation
      // refuses on either one.
      if (is_shuttle_in() && !is_shuttle_out()) return gear_fault(ALARM_SHUTTLE_OUT_FAULT, low);
      if (spindle_drive_fault_signal()) return gear_end_132(low);
      if (target_gear_engaged(low)) {
        gear_change_active = 0;
        device_step = 134;
        return 1;
      }
      device_step = 3;
      return 0;
    case 3: {
      gear_solenoids_off();
      orient_outputs_off();
      device_motion_active = 1;
      // Noted before the stop below, so that the same direction can be commanded again once the
      // gear is in.
      gear_rock_direction = spindle_forward_on() ? 1 : spindle_reverse_on() ? 2 : 0;
      if (!is_spindle_stopped()) {
        stop_spindle_drive();
        device_timer = 100;
      } else {
        device_timer = 0;
      }
      device_step = 4;
      return 0;
    }
    case 4:
      if (--device_timer < 1) {
        device_timer = clamp16(par<PAR_MAX_SPIN_DELAY_TIME>());
        device_step = 5;
      }
      return 0;
    case 5:
      if (is_spindle_stopped()) {
        device_timer = clamp16(par<PAR_PRE_GEAR_CHANGE_DLY>());
        device_step = 6;
        return 0;
      }
      if (--device_timer <= 0) return gear_fault(ALARM_SPINDLE_TURNING, low);
      return 0;
    case 6:
      if (--device_timer < 1) {
        if (spindle_drive_fault_signal()) return gear_end_132(low);
        set_spindle_speed_command(par<PAR_GEAR_CHANGE_SPEED>());
        // This limit is counted down in step 8 alone; the solenoid stroke of step 7 and the
        // reversals of step 9 do not use it up.
        device_timer = clamp16(par<PAR_GEAR_CHANGE_DELAY>());
        select_gear_solenoid(low);
        gear_stroke_timer = clamp16(par<PAR_GEAR_STROKE_DELAY>());
        device_step = 7;
      }
      return 0;
    case 7:
      if (--gear_stroke_timer < 1) {
        run_spindle_rock_direction();
        gear_rock_timer = clamp16(par<PAR_GEAR_CH_REV_TIME>());
        gear_settle = clamp16(par<PAR_GEAR_CH_SETTLE_TIME>());
        device_step = 8;
      }
      return 0;
    case 8:
      if (--device_timer > 0) {
        if (target_gear_engaged(low)) {
          // The gear must read engaged for GEAR CH SETTLE TIME calls in a row. A single call
          // without it reloads the count below.
          if (--gear_settle <= 0) {
            // With inverted signals the solenoid is released once the gear holds; otherwise it
            // stays energized.
            if (cs3(CS3_INVERT_GEARBOX_SIGS)) output(low ? OUTPUT_SPINDLE_LOW_GEAR : OUTPUT_SPINDLE_HIGH_GEAR, 0);
            stop_spindle_drive();
            device_motion_active = 0;
            // Brings back the direction output only. The speed command was just zeroed and has to
            // be set anew by whoever wants the spindle to turn.
            if (gear_rock_direction == 1) run_spindle_forward();
            if (gear_rock_direction == 2) run_spindle_reverse();
            gear_change_active = 0;
            device_step = 134;
            return 1;
          }
          return 0;
        }
        gear_settle = clamp16(par<PAR_GEAR_CH_SETTLE_TIME>());
        // The rocking time runs only while the spindle is at speed, so the time it takes to
        // accelerate does not shorten a swing.
        if (spindle_at_speed_signal() && --gear_rock_timer <= 0) {
          reverse_spindle_rotation();
          gear_stroke_timer = clamp16(par<PAR_MAX_SPIN_DELAY_TIME>());
          device_step = 9;
        }
        return 0;
      }
      // The count starts at 2, so the first failure drives the box to the opposite gear and tries
      // again, and the second ends with 132.
      if (--gear_attempts >= 1) {
        stop_spindle_drive();
        select_gear_solenoid(!low);
        gear_stroke_timer = clamp16(par<PAR_GEAR_STROKE_DELAY>());
        device_step = 10;
        return 0;
      }
      return gear_end_132(low);
    case 9:
      // Waits for speed in the new direction, but no longer than the maximum spin delay, and then
      // resumes the gear test with fresh rock and settle counts.
      if (--gear_stroke_timer < 1 || spindle_at_speed_signal()) {
        select_gear_solenoid(low);
        gear_rock_timer = clamp16(par<PAR_GEAR_CH_REV_TIME>());
        gear_settle = clamp16(par<PAR_GEAR_CH_SETTLE_TIME>());
        device_step = 8;
      }
      return 0;
    case 10:
      if (--gear_stroke_timer <= 0) {
        output(low ? OUTPUT_SPINDLE_HIGH_GEAR : OUTPUT_SPINDLE_LOW_GEAR, 0);
        device_timer = clamp16(par<PAR_GEAR_CHANGE_DELAY>());
        select_gear_solenoid(low);
        gear_stroke_timer = clamp16(par<PAR_GEAR_STROKE_DELAY>());
        device_step = 7;
      }
      return 0;
    default: return 1;
  }
}

// --- tool clamp, 10155 ---
static int16_t clamp_finish() {
  output(OUTPUT_UNCLAMP_TOOL, 0);
  controller_flag_word = int16_t(controller_flag_word & ~0x8);
  if (par<PAR_DRAW_BAR_OFFSET>()) capture_axis_positions();
  if (vector_drive()) spindle_i_gain_word = clamp16(par<PAR_SPINDLE_I_GAIN>());
  device_motion_active = 0;
  return 1;
}

static int16_t run_tool_clamp(int16_t start) {
  if (start) device_step = 1;
  switch (device_step) {
    case 1:
      // A side-mount arm without input 43 is refused before any output changes. Motion is held and
      // the pending flag stays set.
      if (side_mount_type() && !read_input_bank2(11)) return fault_end(ALARM_ATC_ARM_POSITIONING_ERROR, true, false);
      // The gain stays at 0 while the draw bar moves; clamp_finish loads the parameter again, also
      // after a timeout.
      if (vector_drive()) spindle_i_gain_word = 0;
      output(OUTPUT_UNCLAMP_TOOL, 0);
      if (precharge_fitted()) output(OUTPUT_TSC_PRE_CHARGE, 0);
      if (read_input(INPUT_DRAW_BAR_OPEN) || !read_input(INPUT_DRAW_BAR_CLOSED)) {
        device_timer = clamp16(par<PAR_DRAW_BAR_MAX_DELAY>());
        device_step = 2;
        return 0;
      }
      device_step = 134;
      return clamp_finish();
    case 2:
      // CS3_SINGLE_CLAMP_SWITCH waives the closed switch here but not in step 1, so a machine
      // without that signal passes through this step for at least one call.
      if (!read_input(INPUT_DRAW_BAR_OPEN) && (cs3(CS3_SINGLE_CLAMP_SWITCH) || read_input(INPUT_DRAW_BAR_CLOSED))) {
        device_step = 134;
        return clamp_finish();
      }
      if (--device_timer <= 0) {
        fault_end(ALARM_TOOL_NOT_CLAMPED, false, true);
        return clamp_finish();
      }
      return 0;
    default: return 1;
  }
}

// --- tool unclamp, 10156 (pending on faults) ---
static void precharge_step() {
  // Counts down to 1 and then hands over from pre-charge to unclamp. With a delay of 3 the first
  // two calls count and the third switches the outputs; 0 means nothing is waiting.
  if (precharge_counter > 1) {
    --precharge_counter;
  } else if (precharge_counter == 1) {
    output(OUTPUT_UNCLAMP_TOOL, 1);
    output(OUTPUT_TSC_PRE_CHARGE, 0);
    precharge_counter = 0;
  }
}
static int16_t unclamp_end(int16_t alarm) {
  if (precharge_fitted()) output(OUTPUT_TSC_PRE_CHARGE, 0);
  if (alarm) return fault_end(alarm, false, true);
  // The open switch alone is not enough for success: a closed switch still made at the end is a
  // clamp fault.
  if (read_input(INPUT_DRAW_BAR_CLOSED)) return fault_end(ALARM_TOOL_CLAMP_FAULT, false, true);
  return normal_end();
}

static int16_t run_tool_unclamp(int16_t start) {
  if (start) device_step = 1;
  switch (device_step) {
    case 1: {
      device_motion_active = 1;
      if (side_mount_type() && !read_input_bank2(11)) return unclamp_end(ALARM_ATC_ARM_POSITIONING_ERROR);
      // With SPINDLE DRIVE LOCK the spindle must be at orient and stopped; without it, the forward
      // output merely has to be off. Reverse on or a drive fault refuses in both cases.
      const bool turning = drive_lock() ? !spindle_at_orient_signal() || !spindle_stopped_signal() : spindle_forward_on() != 0;
      if (turning || spindle_reverse_on() || spindle_drive_fault_signal()) return unclamp_end(ALARM_SPINDLE_TURNING);
      controller_flag_word = int16_t(controller_flag_word | 0x8);
      const int16_t t = tool_changer_type();
      precharge_counter = 0;
      // Pre-charge is used only when the shuttle is not in and the changer is not type 5, 6, 7 or
      // 10. Otherwise the draw bar is driven at once.
      if (t != 5 && t != 6 && t != 7 && t != 10 && !read_input(INPUT_TOOL_CHANGER_IN) && precharge_fitted()) {
        precharge_counter = clamp16(par<PAR_PRE_CHARGE_DELAY>());
        output(OUTPUT_TSC_PRE_CHARGE, 1);
      } else {
        output(OUTPUT_UNCLAMP_TOOL, 1);
      }
      // The limit starts together with the pre-charge, so DRAW BAR MAX DELAY has to cover the
      // pre-charge time as well as the stroke.
      device_timer = clamp16(par<PAR_DRAW_BAR_MAX_DELAY>());
      device_step = 2;
      return 0;
    }
    case 2:
      precharge_step();
      // Without CS4_FAEMAT_SPINDLE the first call with the open switch made ends the step, and
      // unclamp_end faults if the closed switch is still made. With it, the step keeps waiting for
      // the closed switch to clear.
      if (read_input(INPUT_DRAW_BAR_OPEN) && (!cs4(CS4_FAEMAT_SPINDLE) || !read_input(INPUT_DRAW_BAR_CLOSED)))
        return unclamp_end(0);
      if (--device_timer <= 0) {
        output(OUTPUT_UNCLAMP_TOOL, 0);
        return unclamp_end(ALARM_TOOL_CLAMP_FAULT);
      }
      return 0;
    default: return 1;
  }
}

// --- tool release, 10159 (the recovery's tool release toggle) ---
static int16_t run_tool_release_toggle(int16_t start) {
  if (start) device_step = 1;
  switch (device_step) {
    case 1: {
      bool held = drive_lock() ? spindle_at_orient_signal() && !read_input(INPUT_SPINDLE_LOCK) && spindle_stopped_signal()
                               : !spindle_forward_on();
      held = held && !spindle_reverse_on() && !spindle_drive_fault_signal();
      if (!held) return fault_end(ALARM_SPINDLE_TURNING, false, true);
      device_motion_active = 1;
      if (tc_recovery_command_sent == 2 && tool_release_active == 0) {
        device_step = 3;
        return 0;
      }
      if (precharge_fitted()) {
        precharge_counter = clamp16(par<PAR_PRE_CHARGE_DELAY>());
        output(OUTPUT_TSC_PRE_CHARGE, 1);
      } else {
        precharge_counter = 0;
        output(OUTPUT_UNCLAMP_TOOL, 1);
      }
      device_timer = 250;
      device_step = 2;
      return 0;
    }
    case 2:
      precharge_step();
      if (tc_recovery_command_sent == 2) {
        // Ending earlier would stop the calls to precharge_step, and the unclamp output would not
        // come on.
        if (precharge_counter == 0) {
          tc_recovery_command_sent = 0;
          return normal_end();
        }
        return 0;
      }
      // The 250 calls (5 seconds) must run without a break: the count reloads whenever status bit
      // 0x4 is clear or, with remote release enabled, the remote input is off.
      if (!(keypad_status_byte & 0x4) || (cs2(CS2_REMOTE_TOOL_RELEASE) && !read_input(INPUT_TOOL_UNCLAMP_REMOTE)))
        device_timer = 250;
      else if (--device_timer <= 0)
        device_step = 3;
      return 0;
    case 3:
      output(OUTPUT_UNCLAMP_TOOL, 0);
      if (precharge_fitted()) output(OUTPUT_TSC_PRE_CHARGE, 0);
      tc_recovery_command_sent = 0;
      return normal_end();
    default: return 1;
  }
}

// Succeeds only if the closed switch is made. A code of 0 selects the general clamp fault, and a
// failure also holds the motion; the pending flag is cleared either way.
int16_t finish_tool_clamp(int16_t code) {
  if (precharge_fitted()) output(OUTPUT_TSC_PRE_CHARGE, 0);
  if (read_input(INPUT_DRAW_BAR_CLOSED)) {
    clear_pending();
    return normal_end();
  }
  return fault_end(code ? code : ALARM_TOOL_CLAMP_FAULT, true, true);
}

// --- the framework ---
static bool is_device_sequence_code(int16_t code) {
  return code == DEVICE_SPINDLE_ORIENT_DRIVE || (code >= 10150 && code <= 10159) || (code >= 10161 && code <= 10164) ||
         code == 10166 || code == 10167 || (code >= 10170 && code <= 10172);
}

// The first step runs within the starting call. A new code replaces a sequence still in progress
// without running its end, so outputs that sequence had switched stay as they are. An unknown code
// also drops the active sequence and returns 1.
int16_t run_device_sequence(int16_t code) {
  int16_t start = 0;
  if (code != -1) {
    if (!is_device_sequence_code(code)) {
      active_device_code = 0;
      return 1;
    }
    active_device_code = code;
    // Clears the previous sequence's end mark, which would otherwise still show during a sequence
    // that keeps its place in another word.
    device_step = 0;
    start = 1;
  }
  int16_t result = 1;
  switch (active_device_code) {
    case 0: break;
    case DEVICE_SPINDLE_ORIENT_DRIVE:
    case DEVICE_SPINDLE_ORIENT: result = run_orientation(active_device_code, start); break;
    case DEVICE_SPINDLE_CHECK: result = run_spindle_check(start); break;
    case DEVICE_GEAR_HIGH:
    case DEVICE_GEAR_LOW: result = run_gear_change(active_device_code, start); break;
    case DEVICE_TOOL_CLAMP: result = run_tool_clamp(start); break;
    case DEVICE_TOOL_UNCLAMP: result = run_tool_unclamp(start); break;
    case DEVICE_TOOL_RELEASE_TOGGLE: result = run_tool_release_toggle(start); break;
    case DEVICE_SPINDLE_TOOL_COUNT:
      count_tool_usage();
      result = 1;
      break;
    default: result = run_shuttle_door_sequence(active_device_code, start); break;
  }
  // Once ended, further calls with -1 find code 0 and return 1 without touching anything.
  if (result != 0) active_device_code = 0;
  return result;
}

// Resets the bookkeeping only: no output is switched and neither the alarm nor the pending flag is
// cleared. With active_device_code at 0, a continue call does nothing until a new code arrives.
void reset_device_sequence_words() {
  active_device_code = 0;
  device_step = 0;
  device_timer = 0;
  device_timer_2 = 0;
  device_motion_active = 0;
  orient_step = 0;
  orient_timer = 0;
  orient_retries = 0;
  orient_stage = 0;
  orient_retry_word = 0;
  orient_error_count = 0;
  spindle_check_step = 0;
  spindle_check_timer = 0;
  gear_rock_direction = 0;
  gear_change_active = 0;
  door_deadline = 0;
  tc_recovery_command_sent = 0;
  spindle_orient_ready = 0;
  z_home_switch_word = 0;
  spindle_orient_complete = 0;
  keypad_status_byte = 0;
  orient_position_command = 0;
  spindle_speed_commands[0] = spindle_speed_commands[1] = 0;
  spindle_i_gain_word = 0;
  orient_lock_wait = 0;
  orient_settle = 0;
  gear_attempts = 0;
  gear_stroke_timer = 0;
  gear_rock_timer = 0;
  gear_settle = 0;
  precharge_counter = 0;
}
