// The work-holding foot pedals: the main chuck pedal (input 25), the
// sub-spindle chuck pedal (input 22) and the steady-rest pedal (the input of
// STDY REST INP RELAY), polled once per lathe tick in that order. A pedal
// reads 0 while pressed and acts once per press: its latch holds until the
// pedal is released, while a refused press leaves the latch open so it is
// tried again on the next tick. A press toggles the device through the same
// queued sequences as the M codes. CNC thread.
#include "lathe/devices/chuck.h"

#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/tailstock.h"  // pedal_refused_by_lock_or_mode: steps 3 and 4 of the refusal rules
#include "lathe/devices/turret.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

uint8_t chuck_pedal_latch;
uint8_t sub_spindle_pedal_latch;
uint8_t steady_rest_pedal_latch;

namespace {

constexpr int16_t PEDAL_BITS = int16_t(BLOCK_MODE_CHUCK_WAIT | BLOCK_MODE_SUB_CHUCK_WAIT);
constexpr int32_t LAST_BANK1_PEDAL = 31;  // STDY REST INP RELAY 1..31 reads input value + 1

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

bool halted_at_program_stop() { return sync_marker_wait.load() == SYNC_WAIT_FOR_STOP; }


// The refusal rules of the sub-spindle and steady-rest pedals: a busy
// machine is accepted at a program stop in any positive execution state,
// and the busy test comes before the device-operation test.
bool other_pedal_refused(int32_t speed) {
  if (is_machine_busy() != 0 && !(execution_state.load() > 0 && halted_at_program_stop())) return true;
  if ((block_mode_bits & PEDAL_BITS) != 0 || door_hold_active != 0) return true;
  if (pedal_refused_by_lock_or_mode()) return true;
  return magnitude(speed) > par<LPAR_CHUCK_UNCLAMP_RPM>();
}

// Step 2 of begin_pedal_operation: a cycle keeps its execution state for the
// end marker to restore; otherwise the program execution is reset.
void save_or_reset_execution() {
  if (cycle_running != 0) {
    saved_execution_state = execution_state.load();
    execution_state.store(0);
  } else {
    reset_program_execution();
  }
}

int16_t steady_rest_pedal_input() {
  const int32_t n = par<LPAR_STDY_REST_INP_RELAY>();
  if (n >= 1 && n <= LAST_BANK1_PEDAL) return read_input(int16_t(n + 1));
  // A number beyond the second bank names no input: the pedal reads released.
  if (n > LAST_BANK1_PEDAL + 32) return 1;
  return read_input_bank2(int16_t(n - LAST_BANK1_PEDAL));
}

}  // namespace

int16_t chuck_pedal_refused(int32_t rpm_limit) {
  if ((block_mode_bits & PEDAL_BITS) != 0 || door_hold_active != 0) return -1;
  if (is_machine_busy() != 0 && !(execution_state.load() == 1 && halted_at_program_stop())) return -1;
  if (pedal_refused_by_lock_or_mode()) return -1;
  const int32_t closer = par<LPAR_CHUCK_CLOSER_TYPE>();
  const int16_t speed = int16_t(spindle_speed_word.load(std::memory_order_relaxed));
  if (closer == 0 && magnitude(speed) > rpm_limit) return -1;
  if (closer == 1 && speed != 0) return -1;
  return 0;
}

int16_t begin_pedal_operation() {
  manual_function_active = -1;
  save_or_reset_execution();
  block_mode_bits = int16_t(block_mode_bits | BLOCK_MODE_SUB_CHUCK_WAIT);
  const int16_t clamped = chuck_clamped();
  if (clamped != 0 && bar_feeder_type() == 2) queue_servo_bar_unclamp();
  return clamped;
}

void run_chuck_pedal() {
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 0) run_plain_chuck_pedal();
  else run_chuck_closer_pedal();
}

void run_plain_chuck_pedal() {
  if (read_input(LINPUT_CHUCK_PEDAL) != 0) {
    chuck_pedal_latch = 0;
    return;
  }
  if (chuck_pedal_latch == 1) return;
  if (chuck_pedal_refused(par<LPAR_CHUCK_UNCLAMP_RPM>()) != 0) return;
  const int16_t clamped = begin_pedal_operation();
  queue_plain_chuck_command(clamped == 0 ? int16_t(1) : int16_t(0));
  chuck_pedal_latch = 1;
}

void run_sub_spindle_chuck_pedal() {
  if (!(common_switch_3() & LCS3_SUBSPINDLE)) return;
  if (read_input(LINPUT_SUB_CHUCK_PEDAL) != 0) {
    sub_spindle_pedal_latch = 0;
    return;
  }
  if (sub_spindle_pedal_latch == 1) return;
  if (other_pedal_refused(sub_spindle_running_speed)) return;
  manual_function_active = -1;
  save_or_reset_execution();
  block_mode_bits = int16_t(block_mode_bits | BLOCK_MODE_SUB_CHUCK_WAIT);
  if (sub_spindle_chuck_clamped() != 0) queue_sub_spindle_chuck_unclamp();
  else queue_sub_spindle_chuck_clamp();
  sub_spindle_pedal_latch = 1;
}

void run_steady_rest_pedal() {
  if (par<LPAR_STDY_REST_INP_RELAY>() <= 0) return;
  if (steady_rest_pedal_input() != 0) {
    steady_rest_pedal_latch = 0;
    return;
  }
  if (steady_rest_pedal_latch == 1) return;
  if (other_pedal_refused(int16_t(spindle_speed_word.load(std::memory_order_relaxed)))) return;
  save_or_reset_execution();
  block_mode_bits = int16_t(block_mode_bits | BLOCK_MODE_SUB_CHUCK_WAIT);
  if (steady_rest_is_off() != 0) queue_steady_rest_on();
  else queue_steady_rest_off();
  steady_rest_pedal_latch = 1;
}

int16_t steady_rest_is_off() {
  const int32_t output = par<LPAR_STDY_REST_OUT_RELAY>();
  // Only outputs 32..55 lie in the second output word; any other number tests no bit.
  if (output < 32 || output > 55) return 1;
  return (output_word_2.load() & (1u << (output - 32))) == 0 ? int16_t(1) : int16_t(0);
}

void reset_pedal_words() {
  chuck_pedal_latch = 0;
  sub_spindle_pedal_latch = 0;
  steady_rest_pedal_latch = 0;
}
