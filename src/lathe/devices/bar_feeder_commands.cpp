// The bar feeder command executor and what the lathe tick checks of the
// feeders. The executor runs on the emulation thread: the block executor
// hands each 'b' block to the motion controller as command 95, and the
// controller calls execute_bar_feeder_command once per tick, first with the
// command number, then with -1, until it returns non-zero (D20). The words
// it shares with the CNC thread (bar_feeder_status, sync_marker_wait, the
// busy bit, the air's switch-off tick, the purge message) are atomics.
#include <atomic>

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/device_ticks.h"
#include "lathe/devices/device_services.h"
#include "lathe/devices/turret.h"
#include "screen/status_bar.h"

namespace {

// Executor states: the command number, plus 16 for each further wait of a gear-motor command.
constexpr int16_t next_wait = 16;
constexpr int32_t purge_ticks = 2500;
constexpr int16_t purge_shown = 1, purge_ended = 2;
constexpr int32_t interlock_rpm = 10;
constexpr uint32_t spindle_turning_bits = 0x6;

int16_t command_state = -1;
int32_t command_timer;
int32_t extended_push_tick;  // tick_count of command 6
// The purge's message for the CNC thread: 1 show "Bar 740 purge", 2 clear it.
std::atomic<int16_t> purge_message;

bool in(int16_t n) { return read_input(n) != 0; }
void out(int16_t n, int16_t on) { write_output_relay_hw(n, on); }
void gear_off() {
  out(LOUTPUT_DEVICE_MOTOR_B, 0);
  out(LOUTPUT_DEVICE_MOTOR_A, 0);
}
int32_t timeout() { return par<LPAR_GEAR_MOTOR_TIMEOUT>(); }

void set_busy(bool on) {
  std::atomic_ref<int16_t> bits(machine_status_bits);
  if (on) bits.fetch_or(BAR_FEEDER_BUSY_BIT);
  else bits.fetch_and(int16_t(~BAR_FEEDER_BUSY_BIT));
}

// One call of a timed wait: true when the timer ran out (the gear motor stops).
bool timed_out() {
  if (--command_timer > 0) return false;
  gear_off();
  return true;
}

int16_t finish(int16_t status_bit) {
  gear_off();
  bar_feeder_status.fetch_and(int16_t(~status_bit));
  command_state = -1;
  return 1;
}

int16_t fail(int16_t alarm) {
  gear_off();
  command_state = -1;
  return int16_t(-alarm);
}

// Starts a command; 0 while it runs, 1 done, negative an alarm.
int16_t start_command(int16_t command) {
  command_state = command;
  switch (command) {
    case 0:
      bar_feeder_status.fetch_or(BAR_STATUS_COMMAND_0);
      command_timer = timeout();
      out(LOUTPUT_DEVICE_MOTOR_B, 1);
      command_state = 0 + next_wait;
      return 0;
    case 1:
      bar_feeder_status.fetch_or(BAR_STATUS_COMMAND_1);
      command_timer = timeout();
      out(LOUTPUT_BAR_EXTEND_PUSHER, 0);
      out(LOUTPUT_DEVICE_MOTOR_A, 1);
      command_state = 1 + next_wait;
      return 0;
    case 2:
    case 3:
      if (in(LINPUT_BAR_END_OF_BAR)) return fail(ALARM_SERVO_BAR_EOB_SWITCH_ON);
      bar_feeder_status.fetch_or(command == 2 ? BAR_STATUS_COMMAND_2 : BAR_STATUS_COMMAND_3);
      out(LOUTPUT_BAR_EXTEND_PUSHER, 0);
      out(command == 2 ? LOUTPUT_DEVICE_MOTOR_A : LOUTPUT_DEVICE_MOTOR_B, 1);
      command_timer = command == 2 ? timeout() : 3 * timeout();
      command_state = int16_t(command + next_wait);
      return 0;
    case 4:
    case 5:
      out(LOUTPUT_BAR_EXTEND_PUSHER, 0);
      out(command == 4 ? LOUTPUT_DEVICE_MOTOR_A : LOUTPUT_DEVICE_MOTOR_B, 1);
      command_timer = par<LPAR_GEARMOTOR_BUMP_TIME>();
      command_state = int16_t(command + next_wait);
      return 0;
    case 6:
      out(LOUTPUT_BAR_EXTEND_PUSHER, 1);
      extended_push_tick = tick_count.load();
      command_state = -1;
      return 1;
    case 10: {
      // The purge before the chuck opens: the bar feeder's air must have
      // been off for 2500 ticks.
      int32_t wait = purge_ticks;
      if (read_output(LOUTPUT_BAR_FEEDER_PUSH) != 0 || bar_feed_request.air_off_tick.load() == 0) {
        switch_bar_feeder_air_off();
      } else {
        wait = purge_ticks - get_air_off_time();
        if (wait <= 0) {
          command_state = -1;
          return 1;
        }
      }
      purge_message.store(purge_shown);
      command_timer = wait;
      command_state = 10 + next_wait;
      return 0;
    }
    case 11: switch_bar_feeder_air_on(); command_state = -1; return 1;
    case 12: switch_bar_feeder_air_off(); command_state = -1; return 1;
    case 13: set_busy(false); command_state = -1; return 1;
    case 14: set_busy(true); command_state = -1; return 1;
    case 15: sync_marker_wait.store(0); command_state = -1; return 1;
    case 22: command_state = 22 + next_wait; return 0;
    default: command_state = -1; return int16_t(-ALARM_SERVO_BAR_SEQUENCE);
  }
}

// One call of the command under way.
int16_t continue_command() {
  switch (command_state) {
    // Command 0: load-bar direction until both switches are off, settle, then load-rod until the load switch.
    case 0 + next_wait:
      if (!in(LINPUT_BAR_PUSH_ROD_SWITCH) && !in(LINPUT_BAR_LOAD_SWITCH)) {
        gear_off();
        command_timer = par<LPAR_GEAR_MOTOR_SETTLE>();
        command_state = 0 + 2 * next_wait;
        return 0;
      }
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    case 0 + 2 * next_wait:
      if (--command_timer > 0) return 0;
      out(LOUTPUT_BAR_EXTEND_PUSHER, 0);
      out(LOUTPUT_DEVICE_MOTOR_A, 1);
      command_timer = timeout();
      command_state = 0 + 3 * next_wait;
      return 0;
    case 0 + 3 * next_wait:
      if (in(LINPUT_BAR_LOAD_SWITCH)) return finish(BAR_STATUS_COMMAND_0);
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    // Command 1: load-rod direction until the push rod switch, then until the load switch.
    case 1 + next_wait:
      if (in(LINPUT_BAR_PUSH_ROD_SWITCH)) {
        if (!in(LINPUT_BAR_LOAD_SWITCH)) return fail(ALARM_SERVO_BAR_LOAD_SWITCH);
        command_timer = timeout();
        command_state = 1 + 2 * next_wait;
        return 0;
      }
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    case 1 + 2 * next_wait:
      if (in(LINPUT_BAR_LOAD_SWITCH)) return finish(BAR_STATUS_COMMAND_1);
      return timed_out() ? fail(ALARM_SERVO_BAR_LOAD_SWITCH) : 0;
    // Command 2: push rod switch on, off again, then the load switch.
    case 2 + next_wait:
      if (in(LINPUT_BAR_PUSH_ROD_SWITCH)) {
        command_timer = 3 * timeout();
        command_state = 2 + 2 * next_wait;
        return 0;
      }
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    case 2 + 2 * next_wait:
      if (!in(LINPUT_BAR_PUSH_ROD_SWITCH)) {
        command_timer = 3 * timeout();
        command_state = 2 + 3 * next_wait;
        return 0;
      }
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    case 2 + 3 * next_wait:
      if (in(LINPUT_BAR_LOAD_SWITCH)) return finish(BAR_STATUS_COMMAND_2);
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    // Command 3: push rod switch on, load switch on and off, settle, then load-rod until the load switch.
    case 3 + next_wait:
      if (in(LINPUT_BAR_PUSH_ROD_SWITCH)) {
        command_timer = 3 * timeout();
        command_state = 3 + 2 * next_wait;
        return 0;
      }
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    case 3 + 2 * next_wait:
      if (in(LINPUT_BAR_LOAD_SWITCH)) {
        command_timer = 3 * timeout();
        command_state = 3 + 3 * next_wait;
        return 0;
      }
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    case 3 + 3 * next_wait:
      if (!in(LINPUT_BAR_LOAD_SWITCH)) {
        gear_off();
        command_timer = par<LPAR_GEAR_MOTOR_SETTLE>();
        command_state = 3 + 4 * next_wait;
        return 0;
      }
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    case 3 + 4 * next_wait:
      if (--command_timer > 0) return 0;
      out(LOUTPUT_BAR_EXTEND_PUSHER, 0);
      out(LOUTPUT_DEVICE_MOTOR_A, 1);
      command_timer = timeout();
      command_state = 3 + 5 * next_wait;
      return 0;
    case 3 + 5 * next_wait:
      if (in(LINPUT_BAR_LOAD_SWITCH)) return finish(BAR_STATUS_COMMAND_3);
      return timed_out() ? fail(ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT) : 0;
    // Commands 4 and 5: the bump runs for its time.
    case 4 + next_wait:
    case 5 + next_wait:
      if (--command_timer > 0) return 0;
      return finish(0);
    case 10 + next_wait:
      if (--command_timer > 0) return 0;
      purge_message.store(purge_ended);
      command_state = -1;
      return 1;
    case 22 + next_wait:
      // Deadlines by signed difference, so a wrapped tick count still ends the wait.
      if (tick_count.load() - (extended_push_tick + par<LPAR_EXTENDED_PUSH_TIME>()) < 0) return 0;
      out(LOUTPUT_BAR_EXTEND_PUSHER, 0);
      command_state = -1;
      return 1;
    default:
      command_state = -1;
      return int16_t(-ALARM_SERVO_BAR_SEQUENCE);
  }
}

}  // namespace

int16_t execute_bar_feeder_command(int16_t command) {
  return command >= 0 ? start_command(command) : continue_command();
}

void send_bar_feeder_command() {
  const motion_block_rec& r = motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
  prepare_controller_command(CONTROLLER_BAR_FEEDER_COMMAND);
  controller_mailbox.param[2] = r.value;
  post_controller_command();
}

// The executor's step of a 'b' block (the landed name of the executor's call).
void run_bar_feeder_step() { send_bar_feeder_command(); }

// M11 and the chuck pedal with the short feeder fitted: the purge first.
void queue_servo_bar_unclamp() { queue_bar_feeder_command(BAR_CMD_PURGE); }

// --- the feeder air ---

void switch_bar_feeder_air_on() {
  write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 1);
  bar_feed_request.air_off_tick.store(0);
}

void switch_bar_feeder_air_off() {
  write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 0);
  const int32_t now = tick_count.load();
  bar_feed_request.air_off_tick.store(now);
}

int32_t get_air_off_time() {
  const int32_t off = bar_feed_request.air_off_tick.load();
  if (off == 0) {
    switch_bar_feeder_air_off();
    return 0;
  }
  return tick_count.load() - off;
}

int16_t bar_feeder_busy() {
  return int16_t(std::atomic_ref<int16_t>(machine_status_bits).load() & BAR_FEEDER_BUSY_BIT);
}

// --- the lathe tick ---

void check_bar_feeder_interlocks() {
  // The purge's message, shown from this thread.
  const int16_t message = purge_message.exchange(0);
  if (message == purge_shown) show_message(BAR_TEXT_PURGE, 0);
  else if (message == purge_ended) show_message(BAR_TEXT_BLANK, 0);
  const int32_t switches = common_switch_3();
  if ((switches & LCS3_CHK_BARFEED_STATUS) && in(LINPUT_BAR_PUSH_ROD_SWITCH)) post_alarm(ALARM_BAR_FEEDER_FAULT);
  if ((switches & LCS3_CHK_BF_SPIND_ILOCK) && in(LINPUT_BAR_END_OF_BAR)) {
    const int16_t rpm = int16_t(spindle_speed_word.load());
    const uint32_t drive = (switches & CS3_DIGITAL_SPINDLE_DRIVE) ? spindle_drive_status_word.load() : input_word.load();
    const bool turning = rpm >= interlock_rpm || rpm <= -interlock_rpm ||
                         (in(INPUT_DRIVE_SPINDLE_AT_SPEED) && (drive & spindle_turning_bits) != 0);
    if (turning) post_alarm(ALARM_BAR_FEEDER_SPINDLE_INTERLOCK);
  }
}

void watch_short_bar_end_of_bar() {
  if (bar_feed_request.short_feeding == 1 && in(LINPUT_BAR_END_OF_BAR)) bar_feed_request.end_of_bar_seen = 1;
}

void reset_bar_feeder_command_words() {
  command_state = -1;
  command_timer = 0;
  extended_push_tick = 0;
  purge_message.store(0);
}
