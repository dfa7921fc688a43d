// Lubrication monitor. Three systems, chosen by AXIS LUBE TYPE and SPINDLE
// LUBE TYPE: the oiler whose pressure switch must not read low for longer than
// LUBE CYCLE TIME; way lube pulsed every AX INTRVL METERS of X, Y or Z travel
// and confirmed by its pressure input; spindle lube every so many thousand
// revolutions or minutes of spindle run time. Alarms are posted only while the
// machine is idle, and posting any alarm clears the warnings, so each warning
// gives one alarm. CNC thread; axis_travel_meters is battery-backed.
#include "executive/devices/lube_monitor.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/machine_parameters.h"
#include "executive/periodic_service.h"
#include "executive/spindle.h"
#include "interpreter/machine_queries.h"
#include "toolchanger/tool_changer.h"
#ifndef ZELK_MILL
#include "emulator/hw_hooks.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/devices/lube_monitor_lathe.h"
#endif

int32_t axis_travel_counts[12];
int32_t spindle_total_counts;
int32_t spindle_kilo_revolutions;
int16_t way_lube_warning;
int16_t way_lube_pressure_pending;
int32_t way_lube_failures;
int16_t spindle_lube_warning;
int32_t spindle_lube_failures;
int32_t lubrication_counters[lubrication_counter_count];

namespace {

// Oiler.
int32_t lube_on_time;   // ticks the low-lube signal has counted
int32_t lube_off_time;  // ticks since it last dropped

// Way lube, per axis.
int32_t counts_per_meter[12];
int32_t next_meter_mark[12];
int32_t next_lube_due[12];  // metres
int16_t way_lube_step;      // 0 idle, 1 output on, 2 waiting for pressure
int32_t way_output_off_deadline;
int32_t way_pressure_deadline;
int32_t way_confirm_time;   // 0: not armed

// Spindle lube.
int32_t counts_per_kilo_rev;
int32_t next_kilo_mark;
int32_t revolution_interval;  // counts
int32_t time_interval;        // ticks
int32_t counts_at_last_lube;
int32_t run_ticks_at_last_lube;
int16_t spindle_lube_step;
int32_t spindle_lube_timer;
int32_t consecutive_lows;
int32_t samples_taken;
int32_t low_samples;
int16_t sampling_armed;

// accumulate_axis_travel.
int16_t travel_axis;
int32_t last_axis_position[3];

// measure_spindle_revolutions.
int16_t revolution_calls;
int32_t last_spindle_position;

int32_t* const axis_meters = bbu_array<int32_t>(bbu::axis_travel_meters);

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

// a > b only when both have the same sign: a count that wrapped is not "past".
bool past_same_sign(int32_t a, int32_t b) { return (a ^ b) >= 0 && a > b; }

bool machine_idle() { return is_machine_busy() == 0 && cycle_running == 0 && jog_lock != -1; }

void stop_active_tsc() {
  if (tsc_step >= 1 && tsc_step <= 19) tsc_step = 20;
}

// The lube parameters count inputs from 0.
int16_t lube_input(int32_t parameter) { return read_input(int16_t(parameter + 1)); }

// The LATHE also stops its high-pressure coolant before a lube alarm, and
// tells a secondary spindle to stop after it.
void lathe_coolant_stop() {
#ifndef ZELK_MILL
  if constexpr (is_lathe)
    if (hpc_state != 0) hpc_state = HPC_STEP_STOP;
#endif
}
void lathe_secondary_stop() {
#ifndef ZELK_MILL
  if constexpr (is_lathe)
    if (common_switch_3() & LCS3_SUBSPINDLE) notify_secondary_spindle_stop_hw();
#endif
}

void post_way_lube_alarm() {
  if (!machine_idle()) return;
  stop_spindle_for_supervision();
  lathe_coolant_stop();
  post_alarm(way_lube_failures < 5 ? ALARM_LOW_WAY_LUBE : ALARM_GREASE_CANISTER_EMPTY);
  if (way_lube_failures > 6) way_lube_failures = 0;
  lathe_secondary_stop();
}

void post_spindle_lube_alarm() {
  if (!machine_idle()) return;
  stop_spindle_for_supervision();
  lathe_coolant_stop();
  post_alarm(spindle_lube_failures < 2 ? ALARM_LOW_SPINDLE_LUBE : ALARM_LOW_SPINDLE_LUBE_ACTION);
  if (spindle_lube_failures > 3) spindle_lube_failures = 0;
  lathe_secondary_stop();
}

// The way-lube pressure check of steps 1 and 2.
void check_way_lube_pressure() {
  if (lube_input(par<PAR_AX_LUBE_INPUT>()) == 0) {
    if (way_confirm_time == 0) way_confirm_time = now() + par<PAR_AX_PRESSURE_TIME>();
  } else {
    way_confirm_time = 0;
  }
  if (way_confirm_time != 0 && now() - way_confirm_time >= 0) {
    way_lube_failures = 0;
    way_lube_pressure_pending = 0;
    way_lube_warning = 0;
    if (way_lube_step == 2) way_lube_step = 0;
  }
}

void sample_spindle_lube_input() {
  const int16_t in = lube_input(par<PAR_SP_LUBE_INPUT>());
  if (in == 0) {
    ++consecutive_lows;
    if (consecutive_lows > 10) sampling_armed = 1;
  } else {
    consecutive_lows = 0;
  }
  if (sampling_armed && samples_taken < 43) {
    ++samples_taken;
    if (in == 0) ++low_samples;
  }
}

}  // namespace

// --- the supervision pass ---

void run_lube_monitor(int16_t elapsed) {
  const int32_t axis_type = par<PAR_AXIS_LUBE_TYPE>();
  const int32_t spindle_type = par<PAR_SPINDLE_LUBE_TYPE>();
  if (axis_type < 2 || spindle_type < 2) check_lube_pressure_switch(elapsed);
  if (axis_type >= 2) run_axis_way_lube(0);
  if (spindle_type >= 2) run_spindle_lube_schedule(0);
}

int16_t check_lube_pressure_switch(int32_t ticks) {
#ifndef ZELK_MILL
  // The LATHE watches its secondary spindle's circuit and the oil pressure too.
  if constexpr (is_lathe) {
    lathe_lube_status = run_lathe_lube_monitor(ticks);
    return lathe_lube_status;
  }
#endif
  const int32_t cycle = par<PAR_LUBE_CYCLE_TIME>();
  if (read_input(INPUT_LOW_LUBE_PRESSURE) == 0) {
    lube_off_time += ticks;
    // A drop longer than a sixteenth of the cycle time starts the count anew.
    if (lube_off_time > (cycle >> 4)) lube_on_time = 0;
    return 0;
  }
  // With OILER ON/OFF the oiler runs only with the spindle fan (output 7).
  if (!((common_switch_1() & CS1_OILER_ON_OFF) && !read_output(OUTPUT_SPINDLE_MOTOR_FAN))) lube_on_time += ticks;
  lube_off_time = 0;
  if (lube_on_time > cycle && machine_idle()) {
    stop_spindle_for_supervision();
    stop_active_tsc();
    post_alarm(ALARM_LOW_LUBE);
    lube_on_time = 0;
    return -1;
  }
  return lube_on_time > cycle && read_input(INPUT_LOW_AIR_PRESSURE) == 0 ? int16_t(-2) : int16_t(-3);
}

void run_axis_way_lube(int16_t restart) {
  const int32_t interval = par<PAR_AX_INTRVL_METERS>();
  if (restart == 1) {
    for (int16_t a = 0; a < parameter_axis_count; ++a) {
      counts_per_meter[a] = int32_t(get_axis_parameter(KIND_RATIO, a) * 39.36);
      next_meter_mark[a] = axis_travel_counts[a] + counts_per_meter[a];
      next_lube_due[a] = axis_meters[a] + interval;
    }
  }
  switch (way_lube_step) {
    case 0: {  // count metres; a cycle is due when any of X, Y, Z passed its mark
      bool due = false;
      for (int a = 0; a < 3; ++a) {
        if (past_same_sign(axis_travel_counts[a], next_meter_mark[a])) {
          ++axis_meters[a];
          next_meter_mark[a] += counts_per_meter[a];
        }
        lubrication_counters[LUBE_X_METERS + a] = axis_meters[a];
        if (past_same_sign(axis_meters[a], next_lube_due[a])) due = true;
      }
      if (par<PAR_AXIS_LUBE_TYPE>() < 2 || !due) break;
      for (int a = 0; a < 3; ++a) next_lube_due[a] = axis_meters[a] + interval;
      way_output_off_deadline = now() + par<PAR_AX_LUBE_ON_TIME>() / 20;
      way_pressure_deadline = now() + par<PAR_AX_PRESSURE_TIMEOUT>() / 20;
      write_output_relay_hw(int16_t(par<PAR_AX_LUBE_OUTPUT>()), 1);
      way_lube_pressure_pending = -1;
      way_confirm_time = 0;  // only pressure seen during this cycle confirms it
      ++lubrication_counters[LUBE_AXIS_CYCLES];
      way_lube_step = 1;
      break;
    }
    case 1:  // output on for AX LUBE ON TIME
      if (now() - way_output_off_deadline > 0) {
        write_output_relay_hw(int16_t(par<PAR_AX_LUBE_OUTPUT>()), 0);
        way_lube_step = way_lube_pressure_pending ? int16_t(2) : int16_t(0);
      }
      check_way_lube_pressure();
      break;
    case 2:  // waiting for the pressure until AX PRESSURE TIMEOUT
      if (now() - way_pressure_deadline > 0) {
        if (way_lube_pressure_pending) {
          ++way_lube_failures;
          ++lubrication_counters[LUBE_AXIS_ALARMS];
        }
        way_lube_step = 0;
      }
      check_way_lube_pressure();
      break;
    default: way_lube_step = 0; break;
  }
  if (way_lube_pressure_pending && now() - (way_pressure_deadline + 50) >= 0) {
    way_lube_warning = -1;
    way_lube_pressure_pending = 0;
  }
  if (way_lube_warning) post_way_lube_alarm();
}

void run_spindle_lube_schedule(int16_t restart) {
  if (restart == 1) {
    counts_per_kilo_rev = held_word(int64_t(par<PAR_SPINDLE_STEPS_PER_REV>()) * 1000);
    revolution_interval = held_word(int64_t(par<PAR_SP_ROTATION_INTRVL>()) * counts_per_kilo_rev);
    next_kilo_mark = held_word(int64_t(spindle_total_counts) + counts_per_kilo_rev);
    time_interval = held_word(int64_t(par<PAR_SP_LUBE_TIME_INTRVL>()) * 3000);
  }
  if (spindle_lube_step == 0) {
    if (past_same_sign(spindle_total_counts, next_kilo_mark)) {
      next_kilo_mark = held_word(int64_t(next_kilo_mark) + counts_per_kilo_rev);
      ++spindle_kilo_revolutions;
      lubrication_counters[LUBE_SPINDLE_REVS] = spindle_kilo_revolutions;
    }
    if (par<PAR_SPINDLE_LUBE_TYPE>() >= 2 &&
        (past_same_sign(spindle_total_counts, held_word(int64_t(counts_at_last_lube) + revolution_interval)) ||
         past_same_sign(spindle_run_ticks, held_word(int64_t(run_ticks_at_last_lube) + time_interval)))) {
      counts_at_last_lube = spindle_total_counts;
      run_ticks_at_last_lube = spindle_run_ticks;
      ++lubrication_counters[LUBE_SPINDLE_CYCLES];
      spindle_lube_step = 1;
    }
  }
  if (spindle_lube_warning && spindle_lube_step == 0 && par<PAR_SPINDLE_LUBE_TYPE>() == 2) post_spindle_lube_alarm();
}

void step_spindle_lube_cycle() {
  switch (spindle_lube_step) {
    case 1:  // output on, sampling from scratch
      spindle_lube_timer = par<PAR_SP_LUBE_TIME>();
      write_output_relay_hw(int16_t(par<PAR_SP_LUBE_OUTPUT>()), 1);
      spindle_lube_warning = -1;
      consecutive_lows = samples_taken = low_samples = 0;
      sampling_armed = 0;
      spindle_lube_step = 2;
      return;
    case 2:  // output on for SP LUBE TIME calls
      if (spindle_lube_timer-- < 0) {
        write_output_relay_hw(int16_t(par<PAR_SP_LUBE_OUTPUT>()), 0);
        spindle_lube_timer = 100;
        spindle_lube_step = 3;
      }
      sample_spindle_lube_input();
      return;
    case 3:  // judge the samples
      if (spindle_lube_timer-- < 0) spindle_lube_step = 4;
      if (samples_taken > 40) {
        if (low_samples > 0) {
          spindle_lube_warning = 0;
          spindle_lube_failures = 0;
        } else {
          spindle_lube_warning = -1;
        }
        spindle_lube_step = 4;
      }
      sample_spindle_lube_input();
      return;
    case 4:
      if (spindle_lube_warning) {
        ++spindle_lube_failures;
        ++lubrication_counters[LUBE_SPINDLE_ALARMS];
      }
      spindle_lube_step = 0;
      return;
    default: return;
  }
}

int16_t get_spindle_lube_step() { return spindle_lube_step; }
void set_spindle_lube_step(int16_t step) { spindle_lube_step = step; }

void accumulate_axis_travel() {
  const int32_t position = axis_position_regs[travel_axis][1].load(std::memory_order_relaxed);
  const int32_t change = position - last_axis_position[travel_axis];
  axis_travel_counts[travel_axis] += change < 0 ? -change : change;
  last_axis_position[travel_axis] = position;
  travel_axis = int16_t((travel_axis + 1) % 3);
}

void measure_spindle_revolutions() {
  if (++revolution_calls >= 5) {
    revolution_calls = 0;
    const int32_t position = spindle_encoder_position.load(std::memory_order_relaxed);
    const int32_t change = position - last_spindle_position;
    last_spindle_position = position;
    spindle_total_counts += change < 0 ? -change : change;
    spindle_speed_word.store(uint16_t(mul_div(600, change, par<PAR_SPINDLE_STEPS_PER_REV>())), std::memory_order_relaxed);
  }
  check_gear_position();
}

void check_gear_position() {
  const int16_t code = int16_t((get_gear_switch_b_hw() ? 1 : 0) | (get_gear_switch_a_hw() ? 2 : 0));
  const uint32_t outputs = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  if (code != 0 && code != 3) return;
  if (controller_device_command.load() >= 3 || !(outputs & 0x6)) return;
  stop_spindle_for_supervision();
  post_alarm(ALARM_GEAR_FAULT);
  door_hold_active = -1;
}

// --- warnings ---

int16_t get_lube_warning() {
  const int32_t axis_type = par<PAR_AXIS_LUBE_TYPE>();
  const int32_t spindle_type = par<PAR_SPINDLE_LUBE_TYPE>();
  if ((axis_type < 2 || spindle_type < 2) && read_input(INPUT_LOW_LUBE_PRESSURE) && check_lube_pressure_switch(0) == -2)
    return -2;
  if (axis_type >= 2 && way_lube_warning) return -2;
  if (spindle_type >= 2 && spindle_lube_warning) return -2;
  return 0;
}

void clear_lube_warnings(int16_t arg) {
  if (arg != 0) return;
  way_lube_warning = 0;
  way_lube_pressure_pending = 0;
  spindle_lube_warning = 0;
}

void reset_lube_monitor() {
  lube_on_time = 0;
  lube_off_time = 0;
  way_lube_step = 0;
  way_confirm_time = 0;
  way_lube_failures = 0;
  spindle_lube_failures = 0;
  spindle_lube_step = 0;
  for (auto& c : lubrication_counters) c = 0;
}

void reset_lube_monitor_words() {
  for (auto& c : axis_travel_counts) c = 0;
  spindle_total_counts = 0;
  spindle_kilo_revolutions = 0;
  way_lube_warning = 0;
  way_lube_pressure_pending = 0;
  way_lube_failures = 0;
  spindle_lube_warning = 0;
  spindle_lube_failures = 0;
  for (auto& c : lubrication_counters) c = 0;
  lube_on_time = lube_off_time = 0;
  for (int a = 0; a < 12; ++a) counts_per_meter[a] = next_meter_mark[a] = next_lube_due[a] = 0;
  way_lube_step = 0;
  way_output_off_deadline = way_pressure_deadline = way_confirm_time = 0;
  counts_per_kilo_rev = next_kilo_mark = revolution_interval = time_interval = 0;
  counts_at_last_lube = run_ticks_at_last_lube = 0;
  spindle_lube_step = 0;
  spindle_lube_timer = consecutive_lows = samples_taken = low_samples = 0;
  sampling_armed = 0;
  travel_axis = 0;
  for (auto& p : last_axis_position) p = 0;
  revolution_calls = 0;
  last_spindle_position = 0;
  // axis_meters: the view of the battery-backed metres, fixed at start-up.
}
