// Automatic door (CNC thread). The opening sequence: power on, a 20-tick
// settle, the opening drive until the door reaches its open switch (or, with
// no open switch, for the allowed opening time), a 20-tick settle, power off.
// The closing sequence: power on, settle, the closing drive until the door
// reads closed (or the closing time runs out), a pause, a short closing bump,
// settle, power off. A door that does not move in time posts alarm 238 and
// resets the program, or, for the pallet-loading door, leaves a fault code for
// the pallet changer. Deadlines are compared by tick difference, so they stay
// right when the tick wraps.
#include "executive/devices/auto_door.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/block_executor.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_control.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int16_t auto_door_open_step;
int16_t auto_door_close_step;
int16_t auto_door_open_request;
int16_t auto_door_close_request;
int16_t auto_door_key_close;
int32_t door_step_deadline;
int32_t door_open_timeout;
int32_t door_close_step_deadline;
int32_t door_close_timeout;
int32_t door_pause_deadline;

namespace {

constexpr int32_t settle_ticks = 20;                // power-on and power-off settle of both sequences

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
// tick > deadline, by difference.
bool passed(int32_t deadline) { return int32_t(uint32_t(now()) - uint32_t(deadline)) > 0; }
bool pallet_door() { return (common_switch_4() & CS4_NO_AUTO_DOOR_AT_M30) != 0; }
bool safety_circuit() { return (common_switch_1() & CS1_SAFETY_CIRCUIT) != 0; }
bool door_open_input() { return read_input(INPUT_DOOR_SAFETY_SWITCH) != 0; }
// The door reads closed: input 9 off, or input 24 on for the pallet-loading door.
bool door_reads_closed() { return pallet_door() ? read_input(INPUT_APC_PIN_CLEAR_2) != 0 : !door_open_input(); }
// The released Cycle Start bits of the operator station (bit 0 of bytes 13 and 25).
bool station_release_bits() { return (operator_station_image[13] & 1) && (operator_station_image[25] & 1); }
bool spindle_stopped() {
  const int16_t level = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  return read_input(INPUT_DRIVE_SPINDLE_STOPPED) == level;
}
// Output 23 at its locked level (inverted by DOOR SAFETY SW INV).
bool door_lock_on() {
  const bool set = read_output(OUTPUT_CE_DOOR_LOCK) != 0;
  return (common_switch_3() & CS3_DOOR_SAFETY_SW_INV) ? !set : set;
}

// A door that did not move: alarm 238 and a program reset, or the pallet changer's fault code.
void door_fault(int16_t command, int16_t pallet_code) {
  if (controller_device_command.load() == command || !pallet_door()) {
    post_alarm(ALARM_AUTOMATIC_DOOR_FAULT);
    reset_program_execution();
  } else if constexpr (is_mill) {
    pallet_fault_code = pallet_code;
  }
}

// Prepares the controller command and starts a sequence unless a restart scan runs.
void start_sequence(int16_t command, int16_t& step) {
  prepare_controller_command(command);
  if (restart_scan_flag != 0) return;
  set_controller_mailbox_pending(1);
  if (step == 0) step = 1;
}

// Outcome of the opening's drive step: 0 go on, 1 done, 2 timed out, 3 did not start to move.
int16_t open_outcome() {
  int16_t b = 0;
  if (!(common_switch_4() & CS4_DOOR_INPUT_ON_BANK_2)) {
    if (passed(door_open_timeout) || (safety_circuit() && station_release_bits())) b = 1;
  } else {
    const bool open_switch = pallet_door() ? read_input(INPUT_APC_PIN_CLEAR_1) != 0
                                           : read_input(INPUT_AUTO_DOOR_SWITCH_2) != 0;
    if (open_switch) b = 1;
    else if (passed(door_open_timeout)) b = 2;
  }
  if (door_reads_closed() && passed(door_step_deadline)) b = 3;
  return b;
}

// Outcome of the closing's drive step: 0 go on, 1 closed, 2 timed out, -1 abandoned.
int16_t close_outcome() {
  int16_t b = door_reads_closed() ? 1 : 0;
  if (safety_circuit() && station_release_bits() && door_open_input()) {
    show_message(get_message_text(MESSAGE_DOOR_NOT_CLOSED), 0);
    b = -1;
  }
  if (passed(door_close_timeout)) b = 2;
  return b;
}

}  // namespace

// --- blocks ---

void execute_auto_door_block() {
  if (safety_circuit() || par<PAR_A_DOOR_OPEN_ERRTIME>() == 0) return;
  const motion_block_rec& r = motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
  switch (r.radius) {
    case 2:
      start_sequence(DOOR_OPENING_COMMAND, auto_door_open_step);
      return;
    case 1:
      if (!door_open_input()) start_sequence(DOOR_OPENING_COMMAND, auto_door_open_step);
      return;
    case -1:
      if (door_open_input()) start_sequence(DOOR_CLOSING_COMMAND, auto_door_close_step);
      return;
    case -2:
      if constexpr (is_mill) {
        const int16_t pallet = r.value == -1 ? get_next_pallet() : int16_t(r.value);
        if (pallet == get_pallet_at_machine()) return;
        if (read_input(INPUT_APC_PIN_CLEAR_2) == 0) start_sequence(DOOR_CLOSING_COMMAND, auto_door_close_step);
      }
      return;
    default:
      return;
  }
}

// --- the supervision step ---

void run_auto_door(int16_t request) {
  const int16_t device = controller_device_command.load();
  const bool door_command_runs = device == DOOR_OPENING_COMMAND || device == DOOR_CLOSING_COMMAND;
  if (pallet_door()) {
    // 1. The pallet changer's requests while idle; the request flags are not used.
    if (is_auto_door_idle()) {
      if (request == 2) auto_door_open_step = 1;
      else if (request == -2) auto_door_close_step = 1;
    }
  } else if (auto_door_close_request == 1) {
    // 2. A close for the key or for Cycle Start; after Cycle Start's close the cycle starts or resumes.
    if (!door_command_runs && step_door_close() == 1 && alarm_count == 0) {
      if (door_hold_active == 0 && auto_door_key_close == 0) start_cycle();
      else if (auto_door_key_close == 0) resume_from_feed_hold();
      auto_door_key_close = 0;
    }
  } else if (auto_door_open_request == 1) {
    // 3. An open waits for the spindle, the door lock and a running cycle.
    const int16_t state = execution_state.load();
    if (!spindle_stopped() || door_lock_on()) {
      handle_auto_door_key();
    } else if (cycle_running && state != 1 && state != 99) {
      // the request waits
    } else {
      shower_coolant_relay_off();
      auto_door_open_step = 1;
      auto_door_open_request = 0;
    }
  } else {
    handle_auto_door_key();  // 4.
  }
  // 5. One step of the running sequence; the opening has priority.
  if (request == 0 && !door_command_runs) {
    if (auto_door_open_step != 0) step_door_open();
    else if (pallet_door() && auto_door_close_step != 0) step_door_close();
  }
}

int16_t step_door_open() {
  switch (auto_door_open_step) {
    case 0:
      return 0;
    case 1:  // power on, then a settle
      write_output_relay_hw(OUTPUT_AUTO_DOOR_POWER, 1);
      door_step_deadline = now() + settle_ticks;
      busy_lamp_state = -1;
      auto_door_open_step = 2;
      return 0;
    case 2:  // the opening drive with its two windows
      if (!passed(door_step_deadline)) return 0;
      door_open_timeout = now() + par<PAR_A_DOOR_OPEN_ERRTIME>() / 55;
      door_step_deadline = now() + par<PAR_GEAR_MOTOR_TIMEOUT>() / 20;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_OPEN, 1);
      auto_door_open_step = 3;
      return 0;
    case 3: {  // waits for the open switch or a window
      const int16_t b = open_outcome();
      if (b == 0) return 0;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_OPEN, 0);
      door_step_deadline = now() + settle_ticks;
      auto_door_open_step = 4;
      if (b > 1) door_fault(DOOR_OPENING_COMMAND, b == 2 ? DOOR_OPENING_COMMAND : PALLET_DOOR_NOT_MOVED);
      return 0;
    }
    case 4:  // settle, then power off: the sequence ends
      if (!passed(door_step_deadline)) return 0;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_POWER, 0);
      auto_door_open_step = 0;
      auto_door_open_request = 0;
      busy_lamp_state = 0;
      return 1;
    default:
      write_output_relay_hw(OUTPUT_AUTO_DOOR_OPEN, 0);
      door_step_deadline = now() + settle_ticks;
      auto_door_open_step = 4;
      return 0;
  }
}

int16_t step_door_close() {
  switch (auto_door_close_step) {
    case 1:  // power on, then a settle
      write_output_relay_hw(OUTPUT_AUTO_DOOR_POWER, 1);
      door_close_step_deadline = now() + settle_ticks;
      auto_door_close_step = 2;
      busy_lamp_state = -1;
      return 0;
    case 2:  // the closing drive with its window
      if (!passed(door_close_step_deadline)) return 0;
      door_close_timeout = now() + par<PAR_A_DOOR_OPEN_ERRTIME>() / 50;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_CLOSE, 1);
      auto_door_close_step = 3;
      return 0;
    case 3: {  // waits for the closed switch; a timed-out close still pauses and bumps
      const int16_t b = close_outcome();
      if (b == 0) return 0;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_CLOSE, 0);
      door_pause_deadline = now() + par<PAR_AUTO_DOOR_PAUSE>();
      if (b == -1) {  // abandoned: the door is still open
        busy_lamp_state = 0;
        auto_door_close_step = 0;
        auto_door_key_close = 0;
        auto_door_close_request = 0;
        write_output_relay_hw(OUTPUT_AUTO_DOOR_POWER, 0);
        return 0;
      }
      auto_door_close_step = 4;
      if (b > 1) door_fault(DOOR_CLOSING_COMMAND, DOOR_CLOSING_COMMAND);
      return 0;
    }
    case 4:  // the pause, then the bump
      if (!passed(door_pause_deadline)) return 0;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_CLOSE, 1);
      door_close_step_deadline = now() + par<PAR_AUTO_DOOR_BUMP>();
      auto_door_close_step = 5;
      return 0;
    case 5:  // the bump ends, then a settle
      if (!passed(door_close_step_deadline)) return 0;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_CLOSE, 0);
      door_close_step_deadline = now() + settle_ticks;
      auto_door_close_step = 6;
      return 0;
    case 6:  // power off: the sequence ends
      if (!passed(door_close_step_deadline)) return 0;
      write_output_relay_hw(OUTPUT_AUTO_DOOR_POWER, 0);
      auto_door_close_step = 0;
      auto_door_close_request = 0;
      busy_lamp_state = 0;
      return 1;
    default:
      return 0;
  }
}

int16_t is_auto_door_idle() { return auto_door_open_step == 0 && auto_door_close_step == 0 ? 1 : 0; }

void request_auto_door_close_for_cycle() {
  auto_door_key_close = 0;
  auto_door_close_request = 1;
  auto_door_close_step = 1;
}

void reset_auto_door_words() {
  auto_door_open_step = 0;
  auto_door_close_step = 0;
  auto_door_open_request = 0;
  auto_door_close_request = 0;
  auto_door_key_close = 0;
  door_step_deadline = 0;
  door_open_timeout = 0;
  door_close_step_deadline = 0;
  door_close_timeout = 0;
  door_pause_deadline = 0;
}
