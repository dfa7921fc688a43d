// The brake-oil monitor and the spindle fan with the transmission oil. Both
// integrate their condition in ticks of tick_count before they act; an alarm
// that needs the machine idle waits, shown meanwhile on the beacon. CNC thread.
#include "executive/timed_monitors.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/devices/beacon.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/spindle.h"
#include "interpreter/machine_queries.h"
#include "toolchanger/tool_changer.h"

// Two independent monitors, each called once a pass, turn raw inputs into delayed actions by
// counting ticks. The brake-oil one counts up and down against a limit and picks beacon or alarm
// by whether the machine is busy. The fan one uses a single accumulator for two timings, low oil
// pressure while active and the off delay while idle. Their counts live in the file's variables
// between passes.
int16_t brake_oil_fault;
int32_t brake_oil_count;
int16_t brake_oil_beacon_told;
int32_t fan_accumulator;

namespace {

int32_t brake_oil_last_tick;

}  // namespace

// Mode 0 clears the count and then goes on as a normal pass, so the fault flag itself changes only
// when a tick is counted below.
void run_brake_oil_monitor(int16_t mode) {
  if (mode == 0) {
    brake_oil_count = 0;
    brake_oil_beacon_told = 0;
  }
  if (par<PAR_LOW_BRAKE_OIL_TIME>() == 0) return;
  // At most one count a tick.
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (now - brake_oil_last_tick <= 0) return;
  brake_oil_last_tick = now;
  // If held_word leaves the sum unchanged, 2 seconds give a limit of 100, so the fault sets at
  // count 101. The count stops at 151, so it clears after at most 51 ticks with the oil back.
  const int32_t limit = held_word(int64_t(par<PAR_LOW_BRAKE_OIL_TIME>()) * 50 + 50) - 50;
  if (read_input(INPUT_LOW_BRAKE_OIL)) {
    if (brake_oil_count <= limit + 50) ++brake_oil_count;
  } else if (brake_oil_count > 0) {
    --brake_oil_count;
  }
  brake_oil_fault = brake_oil_count > limit ? int16_t(1) : int16_t(0);
  if (brake_oil_fault) {
    if (is_machine_busy() || cycle_running) {
      if (!brake_oil_beacon_told) {
        set_beacon_state(BEACON_BRAKE_OIL_BUSY);
        brake_oil_beacon_told = 1;
      }
    } else {
      post_alarm(ALARM_LOW_BRAKE_OIL);
      // Once the alarm has taken over, the beacon is not sent the gone event when the fault
      // clears.
      brake_oil_beacon_told = 0;
    }
  } else if (brake_oil_beacon_told) {
    set_beacon_state(BEACON_BRAKE_OIL_GONE);
    brake_oil_beacon_told = 0;
  }
}

int16_t get_brake_oil_fault() { return par<PAR_LOW_BRAKE_OIL_TIME>() != 0 ? brake_oil_fault : 0; }

void run_spindle_fan_and_trans_oil(int16_t elapsed) {
  if (fan_accumulator < 0) fan_accumulator = 0;
  const uint32_t drive = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  int32_t activity = int32_t(drive & 0x6) + tsc_step;
  if ((common_switch_1() & CS1_OILER_ON_OFF) &&
      (operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_ZERO_RET))
    for (int a = 0; a < 5; ++a) activity += axis_state_words[a].load();
  const bool fan_on = read_output(OUTPUT_SPINDLE_MOTOR_FAN) != 0;
  if (activity != 0 && !fan_on) {
    write_output_relay_hw(OUTPUT_SPINDLE_MOTOR_FAN, 1);
    // Low pressure is timed from the pass after the fan starts.
    fan_accumulator = 0;
  } else if (activity != 0) {
    if (!(common_switch_1() & CS1_TRANS_OIL_LOW_PRESS)) return;
    if (!read_input(INPUT_LOW_TRANS_OIL_PRESSURE)) {
      fan_accumulator = 0;
      return;
    }
    fan_accumulator += elapsed;
    if (fan_accumulator > 3000) {
      abort_program_on_fault();
      post_alarm(ALARM_LOW_TRANS_OIL);
      // A pressure that stays low must last more than another 3000 ticks to raise the alarm again.
      fan_accumulator = 0;
      stop_spindle_for_supervision();
      if (tsc_step >= 1 && tsc_step <= 19) tsc_step = 20;
    }
  } else if (fan_on) {
    // The delay is tested before adding: from 0, with a delay of 100 and one tick a pass, the
    // 101st idle pass switches the fan off.
    if (fan_accumulator >= par<PAR_SPIN_FAN_OFF_DELAY>()) write_output_relay_hw(OUTPUT_SPINDLE_MOTOR_FAN, 0);
    else fan_accumulator += elapsed;
  } else {
    fan_accumulator = 0;
  }
}

void reset_timed_monitor_words() {
  brake_oil_fault = 0;
  brake_oil_count = 0;
  brake_oil_beacon_told = 0;
  fan_accumulator = 0;
  brake_oil_last_tick = 0;
}
