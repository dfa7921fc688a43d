// The periodic service's words and the steps both configurations share (CNC
// thread). Each configuration links its own service: periodic_service_mill.cpp
// in MILL, src/lathe/control/periodic_service.cpp in LATHE. Deadlines are
// compared with "at or after", so a deadline that a slow pass jumps over
// still fires once.
#include "executive/periodic_service.h"
#include "executive/jog_away.h"

#include "diagnostics/data_collection.h"
#include "diagnostics/tool_load.h"
#include "diagnostics/online_monitor.h"
#include "emulator/clock_chip.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/nuv.h"
#include "executive/devices/spigot.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/door_supervision.h"
#include "executive/display_update.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/remote_jog_pages.h"
#include "executive/reset.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/supervision.h"
#include "executive/timed_monitors.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "offsets/position_shifts.h"
#include "screen/display_task.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/serial_transfer.h"
#include "interpreter/machine_queries.h"

#if !defined(ZELK_LATHE)
int32_t operation_time;
int32_t ready_time;
int32_t motion_time;
int32_t spindle_run_ticks;
int32_t cycle_start_time;
int32_t this_cycle_time;
int32_t tool_cycle_time[201];
int32_t feed_cutting_time[201];
#endif
int16_t no_tick_passes;
int32_t aux_link_deadline;
int16_t aux_link_flag;
int32_t cabinet_temp_f;
int32_t cabinet_temp_c;
int32_t status_lamp_deadline;
// The on-time deadline whose end has been given, so that it fires once.
static int32_t conveyor_on_deadline_given;
static bool conveyor_on_deadline_known;

int16_t elapsed_ticks(int32_t now, int32_t before) {
  int16_t d = int16_t(uint16_t(uint32_t(now) - uint32_t(before)));
  return d < 0 ? int16_t(-d) : d;
}

bool in_run_mode() {
  return operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC;
}

// The machine moves under a program: the running relay and the cycle timers.
bool program_motion() {
  return is_machine_in_motion() && execution_state == 0 && in_run_mode() && current_display != DISPLAY_GRAPHICS;
}

// The auxiliary-axis link: while the link reports lost (-3) a deadline runs;
// 150 ticks before it the link is restarted, at it AUX AXIS DISCONNECTED is posted.
void watch_aux_axis_link(int32_t now) {
  if (aux_axis_state[0] != -3) {
    aux_link_deadline = 0;
    return;
  }
  if (aux_link_deadline == 0) {
    if (!aux_link_flag) aux_link_deadline = now + 250;
    return;
  }
  if (aux_link_deadline - now <= 150) aux_channel_command_byte = 4;  // link restart
  if (now - aux_link_deadline >= 0) {
    post_alarm(ALARM_AUX_AXIS_DISCONNECTED);
    aux_link_deadline = 0;
  }
}

// The no-tick count: a pass in which no tick came counts up (alarm beyond
// 3000); a pass with ticks restarts it. False when no tick came.
bool count_no_tick_passes(int16_t elapsed) {
  if (elapsed == 0) {
    no_tick_passes = no_tick_passes < 0 ? int16_t(0) : int16_t(no_tick_passes + 1);
    if (no_tick_passes > 3000) post_alarm(ALARM_NO_INTERRUPT);
    return false;
  }
  no_tick_passes = (no_tick_passes > 0 && elapsed == 1) ? int16_t(0) : int16_t(-elapsed);
  return true;
}

void set_lamp(int16_t output, bool on) { write_output_relay_hw(output, on ? 1 : 0); }

void update_status_outputs(int32_t now) {
  if (now - status_lamp_deadline < 0) return;
  status_lamp_deadline = now + 50;
  const bool running = program_motion();
  if ((common_switch_4() & CS4_STATUS_RELAYS) && (common_switch_2() & CS2_MCODE_RELAY_BOARD)) {
    set_lamp(47, operating_mode == MODE_EDIT);
    set_lamp(46, spindle_override != 100);
    set_lamp(45, feed_override != 100);
    // The run state: the MILL lights 44 for a stop and 43 for a program
    // stop, both for a door hold, none with an alarm; the LATHE lights 44
    // with an alarm, 43 while stopped, both for a feed hold.
    bool o44 = false, o43 = false;
    if constexpr (is_mill) {
      if (alarm_count > 0) {
      } else if (door_hold_active) {
        o44 = o43 = true;
      } else if (execution_state == 1) {
        o43 = true;
      } else if (execution_state != 0) {
        o44 = true;
      }
    } else {
      if (alarm_count > 0) {
        o44 = true;
      } else if (hold_request.load() != 0) {
        o44 = o43 = true;
      } else if (execution_state != 0) {
        o43 = true;
      }
    }
    set_lamp(44, o44);
    set_lamp(43, o43);
    // 42 alone while single block (MILL: a requested run), both in MEM, 41 in MDI.
    const bool single = is_mill ? run_request_word < 0 : single_block_switch == -1;
    bool o42 = false, o41 = false;
    if (single) {
      o42 = true;
    } else if (operating_mode == MODE_MEM) {
      o42 = o41 = true;
    } else if (operating_mode == MODE_MDI) {
      o41 = true;
    }
    set_lamp(42, o42);
    set_lamp(41, o41);
    set_lamp(40, running);
  } else {
    const int32_t relay = par<PAR_RUNNING_RELAY>();
    if (relay >= 32) set_lamp(int16_t(relay), running);
  }
}

// Step 8: the controller's cabinet temperature reading.
void read_cabinet_temperature() {
  if (!(common_switch_3() & CS3_CABINET_TEMPERATURE)) return;
  uint32_t r = controller_temperature.load(std::memory_order_relaxed) >> 8;
  cabinet_temp_f = int32_t((r + 16712u) / 33423u);
  cabinet_temp_c = int32_t((r + 30051u) / 60114u) - 18;
  if (cabinet_temp_f > 140) post_alarm(ALARM_ELECTRONICS_OVERHEAT);
}

// Step 14: the chip conveyor's cycle and on-time.
void run_conveyor_cycle(int32_t now) {
  if (get_setting(SETTING_CONVEYOR_CYCLE) == 0 || !(common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR)) return;
  bool running = conveyor_command == 1 || conveyor_command == 2;
  auto renew_deadlines = [now] {
    conveyor_cycle_deadline = held_deadline(now, int64_t(get_setting(SETTING_CONVEYOR_CYCLE)) * 3000);
    conveyor_on_deadline = held_deadline(now, int64_t(get_setting(SETTING_CONVEYOR_ON_TIME)) * 3000);
  };
  if (!read_input(INPUT_DOOR_SAFETY_SWITCH) && running && now - conveyor_cycle_deadline >= 0) {
    renew_deadlines();  // the next cycle and its on-time count from this restart
    restart_conveyor_direction(int16_t(conveyor_direction));
  }
  if (operator_station_image[11] & 0x1) {
    if (conveyor_command == 2) set_chip_conveyor(3);
  } else {
    renew_deadlines();
  }
  // Sound form: the on-time end is given once at or after its tick, so a pass
  // that misses the exact tick does not leave the conveyor running.
  if (now - conveyor_on_deadline >= 0 &&
      !(conveyor_on_deadline_known && conveyor_on_deadline_given == conveyor_on_deadline)) {
    conveyor_on_deadline_given = conveyor_on_deadline;
    conveyor_on_deadline_known = true;
    if (conveyor_command == 1 || conveyor_command == 2) set_chip_conveyor(-3);
  }
}

// The minimum-oil unit and the coolant spigot count in milliseconds: each
// runs once per millisecond, 20 times for every tick that has passed.
void run_millisecond_devices(int16_t elapsed) {
  for (int32_t i = 0; i < int32_t(elapsed) * ms_per_tick; ++i) {
    run_nuv_service();
    run_coolant_spigot();
  }
}

void clear_position_shifts(int16_t axis_mask) {
  int32_t system = get_setting(SETTING_COORDINATE_SYSTEM);
  if (system == 1) return;
  for (int16_t axis = 0; axis <= 4; ++axis) {
    if (!(axis_mask & (1 << axis))) continue;
    position_shift[0][axis] = 0;
    position_shift[1][axis] = 0;
    if (system == 0) clear_common_work_offset(axis);
  }
  table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc());
}

void reset_periodic_service_words() {
  if constexpr (is_mill) {  // the lathe's counters are battery-backed
    operation_time = 0;
    ready_time = 0;
    motion_time = 0;
    spindle_run_ticks = 0;
    cycle_start_time = 0;
    this_cycle_time = 0;
    for (int t = 0; t <= 200; ++t) tool_cycle_time[t] = 0;
    for (int t = 0; t <= 200; ++t) feed_cutting_time[t] = 0;
  }
  no_tick_passes = 0;
  aux_link_deadline = 0;
  aux_link_flag = 0;
  cabinet_temp_f = 0;
  cabinet_temp_c = 0;
  status_lamp_deadline = 0;
  conveyor_on_deadline_given = 0;
  conveyor_on_deadline_known = false;
}
