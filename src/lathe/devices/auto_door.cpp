// The lathe's automatic door (see auto_door.h). Every deadline is a
// tick_count value compared by signed difference, so the tick counter's
// wrap does not end a wait early.
#include "lathe/devices/auto_door.h"

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/devices/auto_door.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "executive/alarm_numbers.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/spindle_io.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

int32_t door_close_deadline;
int32_t door_bump_deadline;
int16_t door_open_sequence_step;
int16_t door_close_sequence_step;

namespace {

constexpr int16_t door_ticks_slack = 100;  // ticks a close (or the open switch) gets beyond parameter 251

int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }
bool passed(int32_t deadline) { return now_tick() - deadline >= 0; }
bool door_not_closed() { return read_input(INPUT_DOOR_SAFETY_SWITCH) != 0; }
int32_t motion_ticks() { return par<PAR_A_DOOR_OPEN_ERRTIME>() / 20; }

// SAFETY CIRCUIT machines stop the door while both door hold bits of the
// front panel's switch matrix read 1 (released; all ones without a panel).
bool safety_stop() {
  return (common_switch_1() & CS1_SAFETY_CIRCUIT) && (keypad_switch_matrix[13] & 1) &&
         (keypad_switch_matrix[25] & 1);
}

void outputs_off(int16_t motor) {
  write_output_relay_hw(motor, 0);
  write_output_relay_hw(LOUTPUT_RELAY_M51, 0);
}

void end_opening() {
  door_open_deadline = 0;
  outputs_off(LOUTPUT_AUTO_DOOR_MOTOR);
  beep_request = 0;
}

void begin_opening() {
  door_open_deadline = now_tick() + motion_ticks();
  write_output_relay_hw(LOUTPUT_RELAY_M51, 1);
  write_output_relay_hw(LOUTPUT_AUTO_DOOR_MOTOR, 1);
  door_switch_deadline = 0;
  beep_request = -1;
}

// The checks of a running opening; 1 once it has ended (stopped, faulted or
// fully open), else 0.
int16_t watch_opening(bool with_safety_stop) {
  if (with_safety_stop && safety_stop()) {
    end_opening();
    return 1;
  }
  if (!(common_switch_4() & LCS4_DOOR_OPEN_SWITCH)) {
    if (!passed(door_open_deadline)) return 0;
    if (!door_not_closed()) post_alarm(LALARM_DOOR_FAULT);
    end_opening();
    return 1;
  }
  // With the door-open switch: wait for its fully-open report (0), at most
  // 100 ticks beyond the motion time; then run on DOOR OPEN SW DELAY ticks.
  if (read_input(INPUT_AUTO_DOOR_SWITCH_2) && !passed(door_open_deadline + door_ticks_slack)) return 0;
  if (!(door_not_closed() && !read_input(INPUT_AUTO_DOOR_SWITCH_2))) post_alarm(LALARM_DOOR_FAULT);
  if (door_switch_deadline == 0) door_switch_deadline = now_tick() + par<LPAR_DOOR_OPEN_SW_DELAY>();
  if (!passed(door_switch_deadline)) return 0;
  outputs_off(LOUTPUT_AUTO_DOOR_MOTOR);
  door_open_deadline = 0;
  door_switch_deadline = 0;
  beep_request = 0;
  return 1;
}

// The door may open: closed, the spindle (and a live tool) standing, and the
// CE door lock as DOOR SAFETY SW INV wants it.
bool opening_allowed() {
  if (door_not_closed()) return false;
  if (!main_spindle_stopped()) return false;
  if ((common_switch_3() & LCS3_LIVE_TOOLING) && live_tool_speed != 0) return false;
  const bool lock_on = read_output(OUTPUT_CE_DOOR_LOCK) != 0;
  return lock_on == ((common_switch_3() & CS3_DOOR_SAFETY_SW_INV) != 0);
}

// Close step 2 for the tick (with_safety_stop) and the stand-alone close;
// step is the step word it advances.
void wait_closed(int16_t& step, bool with_safety_stop) {
  if (!passed(door_close_deadline) && door_not_closed()) {
    if (with_safety_stop && safety_stop()) {
      outputs_off(LOUTPUT_AUTO_DOOR_CLOSE);
      show_message(get_message_text(MESSAGE_DOOR_NOT_CLOSED), -1);
      step = 0;
      beep_request = 0;
    }
    return;
  }
  if (door_not_closed()) {
    post_alarm(LALARM_DOOR_FAULT);
    write_output_relay_hw(LOUTPUT_RELAY_M51, 0);
    step = 0;
  } else {
    step = 3;
    door_pause_deadline = now_tick() + par<LPAR_AUTO_DOOR_PAUSE>();
  }
  write_output_relay_hw(LOUTPUT_AUTO_DOOR_CLOSE, 0);
  door_close_deadline = 0;
  beep_request = 0;
}

void begin_close(int16_t& step) {
  write_output_relay_hw(LOUTPUT_RELAY_M51, 1);
  write_output_relay_hw(LOUTPUT_AUTO_DOOR_CLOSE, 1);
  door_close_deadline = now_tick() + motion_ticks() + door_ticks_slack;
  step = 2;
  beep_request = -1;
}

void pause(int16_t& step) {
  if (!passed(door_pause_deadline)) return;
  write_output_relay_hw(LOUTPUT_AUTO_DOOR_CLOSE, 1);
  door_bump_deadline = now_tick() + par<LPAR_AUTO_DOOR_BUMP>();
  step = 4;
}

// 1 once the bump has ended.
bool bump() {
  if (!passed(door_bump_deadline)) return false;
  outputs_off(LOUTPUT_AUTO_DOOR_CLOSE);
  return true;
}

}  // namespace

void handle_auto_door_key() {
  if (current_key != KAUTODOOR || par<PAR_A_DOOR_OPEN_ERRTIME>() == 0) return;
  if (cycle_start_sequence != 0 || door_open_deadline != 0) return;  // the door moves
  if (door_not_closed()) {
    cycle_start_sequence = 1;
    auto_door_key_close = 1;
  } else {
    door_open_request = 1;
  }
}

int16_t run_auto_door_opening() {
  if (door_open_request != 0 && opening_allowed()) {
    begin_opening();
    door_open_request = 0;
  }
  if (door_open_deadline == 0) return 0;
  watch_opening(true);
  return 1;
}

int16_t start_door_close() {
  begin_close(cycle_start_sequence);
  return 0;
}

int16_t wait_door_closed() {
  wait_closed(cycle_start_sequence, true);
  return 0;
}

void pause_door_close() { pause(cycle_start_sequence); }

void bump_door_close() {
  if (!bump()) return;
  if (auto_door_key_close == 0) {
    cycle_start_sequence = 5;
  } else {
    auto_door_key_close = 0;
    cycle_start_sequence = 0;
  }
}

int16_t run_door_open_sequence() {
  if (door_open_sequence_step != 2) {
    if (hpc_on != 0 || hpc_state != 0) {
      write_output_relay_hw(LOUTPUT_HPC_PUMP, 0);
      hpc_on = 0;
      hpc_state = 0;
    }
    if (read_output(OUTPUT_COOLANT_PUMP)) write_output_relay_hw(OUTPUT_COOLANT_PUMP, 0);
    begin_opening();
    door_open_sequence_step = 2;
    return 0;
  }
  if (!watch_opening(false)) return 0;
  door_open_sequence_step = 0;
  return 1;
}

int16_t run_door_close_sequence() {
  switch (door_close_sequence_step) {
    case 2:
      wait_closed(door_close_sequence_step, false);
      return door_close_sequence_step == 0 ? int16_t(1) : int16_t(0);  // 0 after a fault: ended
    case 3:
      pause(door_close_sequence_step);
      return 0;
    case 4:
      if (!bump()) return 0;
      door_close_sequence_step = 0;
      return 1;
    default:
      begin_close(door_close_sequence_step);
      return 0;
  }
}

// The program end opens the door only while nothing blocks it. No step of
// the door sets the blocking word: it stays 0 unless a test sets it.
int16_t door_blocking_state;

int16_t door_blocked() { return door_blocking_state != 0 ? int16_t(-1) : int16_t(0); }

int16_t door_or_arm_motion_running() {
  const bool closing = cycle_start_sequence >= 1 && cycle_start_sequence <= 4;
  return door_open_deadline != 0 || closing ? int16_t(-1) : int16_t(0);
}

void abandon_door_close() {
  if (cycle_start_sequence >= 1 && cycle_start_sequence <= 4) {
    outputs_off(LOUTPUT_AUTO_DOOR_CLOSE);
    beep_request = 0;
  }
  cycle_start_sequence = 0;
  auto_door_key_close = 0;
  door_close_deadline = 0;
  door_bump_deadline = 0;
}

void reset_lathe_auto_door_words() {
  door_blocking_state = 0;
  door_close_deadline = 0;
  door_bump_deadline = 0;
  door_open_sequence_step = 0;
  door_close_sequence_step = 0;
}
