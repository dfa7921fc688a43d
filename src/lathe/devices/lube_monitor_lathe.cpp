// The LATHE's lubrication pressure monitor: the way-lube pressure switch
// (input 13, or second-bank input 9 on a machine with a secondary-spindle
// lube circuit), the secondary spindle's lube circuit (second-bank input 10,
// SS LUBE CYCLE TIME) and the oil-pressure check of the way-lube pump. A
// switch that reads low longer than its cycle time raises its alarm once the
// machine is idle, else a warning status; each alarm starts the count anew.
// CNC thread, from the supervision pass; nothing in battery-backed memory.
#include "lathe/devices/lube_monitor_lathe.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/high_pressure_coolant.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "toolchanger/tool_changer.h"

int32_t lathe_way_lube_on_time;
int32_t lathe_way_lube_off_time;
int32_t ss_lube_on_time;
int32_t ss_lube_off_time;
int32_t oil_pump_run_count;
int32_t oil_low_pressure_count;
int16_t lathe_lube_status;

namespace {

constexpr int32_t pump_count_limit = 10000000;

bool idle() { return is_machine_busy() == 0 && cycle_running == 0 && jog_lock != -1; }
bool subspindle() { return (common_switch_3() & LCS3_SUBSPINDLE) != 0; }

void stop_before_alarm() {
  clear_spindle_orient_state();
  if (hpc_state != 0) hpc_state = HPC_STEP_STOP;
}

void after_alarm() {
  if (subspindle()) notify_secondary_spindle_stop_hw();
}

// A pressure alarm clears the lube cells of the status area.
void clear_lube_cells() {
  goto_text_cell(10, int16_t(screen_rows - 4));
  print_text_padded("", 10);
}

// One circuit's switch: 0, or -1 alarm posted, or -2 a warning. input_low is
// the switch's reading (non-zero: low pressure); pumping says the pump runs.
int16_t check_circuit(bool input_low, bool pumping, int32_t limit, int32_t elapsed, int32_t& on_time,
                      int32_t& off_time, int16_t alarm) {
  if (!input_low) {
    off_time += elapsed;
    // A drop longer than a sixteenth of the cycle time starts the count anew.
    if (off_time > (limit >> 4)) on_time = 0;
    return 0;
  }
  if (pumping) on_time += elapsed;
  off_time = 0;
  if (on_time <= limit) return 0;
  if (idle()) {
    stop_before_alarm();
    post_alarm(alarm);
    on_time = 0;
    after_alarm();
    clear_lube_cells();
    return -1;
  }
  return -2;
}

void check_oil_pressure() {
  const int32_t delay = par<LPAR_LUBE_CHECK_DELAY>();
  if (read_output(OUTPUT_SPINDLE_MOTOR_FAN) != 0) {
    if (++oil_pump_run_count > pump_count_limit) oil_pump_run_count = delay + 1;
  } else {
    oil_pump_run_count = 0;
  }
  if (oil_pump_run_count <= delay) return;
  if (read_input(INPUT_LOW_LUBE_PRESSURE) == 0) {
    oil_low_pressure_count = 0;
    return;
  }
  if (oil_low_pressure_count < delay) {
    // A second reading: a switch that has just come good clears both counts.
    if (read_input(INPUT_LOW_LUBE_PRESSURE) == 0) {
      oil_pump_run_count = oil_low_pressure_count = 0;
      return;
    }
    ++oil_low_pressure_count;
  }
  if (oil_low_pressure_count < delay) return;
  stop_before_alarm();
  post_alarm(LALARM_LOW_OIL_PRESSURE);
  oil_pump_run_count = oil_low_pressure_count = 0;
  after_alarm();
}

}  // namespace

int16_t run_lathe_lube_monitor(int32_t elapsed) {
  const int32_t cycle = par<PAR_LUBE_CYCLE_TIME>();
  const int32_t ss_cycle = par<PAR_SS_LUBE_CYCLE_TIME>();
  // 1. Way lube; with OILER ON/OFF the pump runs only with output 7.
  const bool way_low = ss_cycle == 0 ? read_input(INPUT_LOW_LUBE_PRESSURE) != 0
                                     : read_input_bank2(LINPUT2_WAY_LUBE_ROTATOR_MARK) != 0;
  const bool way_pumping =
      read_output(OUTPUT_SPINDLE_MOTOR_FAN) != 0 || (common_switch_1() & CS1_OILER_ON_OFF) == 0;
  int16_t status = check_circuit(way_low, way_pumping, cycle, elapsed, lathe_way_lube_on_time,
                                 lathe_way_lube_off_time, ALARM_LOW_LUBE);
  // A warning needs the air pressure good: low air explains a low lube switch.
  if (status == -2 && read_input(INPUT_LOW_AIR_PRESSURE) != 0) status = 0;
  if (ss_cycle == 0) return status;
  // 2. The secondary spindle's circuit, its pump on output 25.
  const bool ss_low = read_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME) != 0;
  const int16_t ss = check_circuit(ss_low, read_output(LOUTPUT_PARTS_CATCHER) != 0, ss_cycle, elapsed,
                                   ss_lube_on_time, ss_lube_off_time, LALARM_SS_LOW_LUBE);
  if (ss == -1) status = int16_t(status - 20);
  else if (ss == -2) status = int16_t(status - 10);
  // 3.
  check_oil_pressure();
  return status;
}

void reset_lathe_lube_monitor_words() {
  lathe_way_lube_on_time = 0;
  lathe_way_lube_off_time = 0;
  ss_lube_on_time = 0;
  ss_lube_off_time = 0;
  oil_pump_run_count = 0;
  oil_low_pressure_count = 0;
  lathe_lube_status = 0;
}
