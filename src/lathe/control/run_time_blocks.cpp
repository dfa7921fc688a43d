// The lathe's run-time execution of command blocks (LATHE forms of the
// executor's run-time words). Each routine acts on the block at the queue's
// read index. During a program restart scan (restart_scan_flag) commands are
// prepared but not posted and no output is switched, so the scan changes no
// hardware. Alarms go through post_alarm, which stops the program.
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/lathe_supervision.h"

#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/beacon.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/devices/smoothness.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "interpreter/axis_targets.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/dprnt.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/run_words.h"
#include "interpreter/skip_moves.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/chuck.h"
#include "lathe/execution/machine_state_functions.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/devices/turret.h"
#include "offsets/tool_life.h"
#include "pages/operator_pages.h"
#include "emulator/tick_count.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

std::atomic<int16_t> spindle_output_bits;
std::atomic<int16_t> spindle_running_flag;
std::atomic<int16_t> sub_spindle_output_bits;
int16_t css_spindle_is_main = 1;
int16_t spindle_speed_variation_on;
int16_t spindle_variation_restart;
int16_t block_mode_bits;
int16_t saved_execution_state;
int16_t feed_hold_inhibit;
int16_t saved_coolant_output;
int16_t live_tool_speed_display;
int16_t sub_spindle_speed_display;
float sub_spindle_orient_angle;
int16_t spindle_drive_busy;
int16_t bar_feeder_command_copy;
int16_t main_spindle_orient_state;
std::atomic<int16_t> css_in_force;
std::atomic<int32_t> css_surface_speed;
std::atomic<int32_t> css_spindle_rpm;
std::atomic<int32_t> css_drive_rpm{-1};
controller_block_rec controller_block;

namespace {

// Controller commands of the lathe's run-time blocks.
constexpr int16_t CMD_X_MOVE = 3, CMD_Z_MOVE = 5, CMD_ORIENT = 6, CMD_HIGH_GEAR = 7, CMD_LOW_GEAR = 8;
constexpr int16_t CMD_SPINDLE_JOG_END = 69, CMD_SUB_SPINDLE = 79, CMD_SUB_ORIENT = 98;
constexpr int16_t CMD_SUB_SPINDLE_SPEED = 101, CMD_SUB_OUTPUT = 103, CMD_BAR_FEEDER_PUSH = 105;
constexpr int16_t CMD_DOOR_OPEN = 107, CMD_DOOR_CLOSE = 108, CMD_TAILSTOCK_RETRACT = 110, CMD_LOADER_ROTATE = 112;
constexpr int16_t CMD_DOOR_485_OPEN = 118, CMD_DOOR_485_CLOSE = 119;
constexpr int16_t CMD_SPINDLE_MODE = 15, CMD_C_AXIS = 56;
constexpr int16_t FIRST_RELAY = 100;  // outputs from here are the M-FIN relays of M121-M128 (command 14)
constexpr int16_t RELAY_BASE = 84;
constexpr int16_t STATE_RESTORE = 3, STATE_SUSPEND = 4;
constexpr int16_t BEACON_PROGRAM_STOP = 2, BEACON_PROGRAM_END = 4;
constexpr int16_t MIN_CSS_DIAMETER = 100;
int32_t css_tracked_radius;  // the radius the rpm in force was computed for (RESET clears it)
constexpr int16_t tool_usage_table_entries = 200;  // the battery-backed table's int16 entries

motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }
bool restart_scan() { return restart_scan_flag != 0; }
void post() { post_controller_command(); }
int32_t& arg12() { return controller_mailbox.param[2]; }
int32_t& arg28() { return controller_mailbox.param[6]; }
int16_t& arg_short() { return controller_mailbox.tool; }

bool switch3(int32_t bit) { return (common_switch_3() & bit) != 0; }

int32_t main_spindle_rpm() {
  const int16_t s = int16_t(spindle_speed_word.load(std::memory_order_relaxed));
  return s < 0 ? -s : s;
}

bool door_open_spindle_too_fast() { return main_spindle_rpm() > par<PAR_MAX_DOOR_OPN_SP_RPM>(); }

void beep_at_stop() {
  if (get_setting(SETTING_BEEP_AT_PROGRAM_STOPS) == 1) beep_request = -1;
}

// The automatic door opens at a program stop when it is fitted and set.
void request_door_open() {
  if (par<PAR_A_DOOR_OPEN_ERRTIME>() != 0 && get_setting(SETTING_AUTO_DOOR) == 1 &&
      !(common_switch_1() & CS1_SAFETY_CIRCUIT))
    door_open_request = 1;  // the lathe tick's door step opens it
}

void program_stop() {
  request_door_open();
  execution_state.store(EXEC_PROGRAM_STOP);
  beep_at_stop();
  set_beacon_state(BEACON_PROGRAM_STOP);
  g14_active = 0;
}

void program_end_m02() {
  execution_state.store(EXEC_PROGRAM_END_M02);
  beep_at_stop();
  set_beacon_state(BEACON_PROGRAM_END);
  css_spindle_is_main = 1;
  g14_active = 0;
}

// Codes 110/111 (main chuck: the closer flag with the feed-hold inhibit) and
// 210/211 (sub-spindle chuck, without): the work-holding markers.
void chuck_wait_block(motion_block_rec& r, bool main_chuck) {
  const int32_t flag = main_chuck ? t_value(r) : 0;
  execute_work_holding_marker(r.value, flag);
  if (r.value == MARKER_BEGIN) {
    if (flag == CLOSER_FLAG) feed_hold_inhibit = 1;
    return;
  }
  hold_request.store(0);
  if (flag == CLOSER_FLAG) feed_hold_inhibit = 0;
}

void conveyor_block(const motion_block_rec& r, int16_t command, bool disable_test) {
  if (disable_test && r.value == ALARM_UNDEFINED_M_CODE) {
    post_alarm(ALARM_UNDEFINED_M_CODE);
    show_message(get_message_text(MESSAGE_CONVEYOR_DISABLED), 0);
    return;
  }
  if (get_setting(SETTING_CONVEYOR_CYCLE) != 0 && (conveyor_command == 1 || conveyor_command == 2)) return;
  set_chip_conveyor(command);
}

// Code 85: the automatic door opens (t 1) or closes (t -1).
void execute_auto_door_block(motion_block_rec& r) {
  if ((common_switch_1() & CS1_SAFETY_CIRCUIT) || par<PAR_A_DOOR_OPEN_ERRTIME>() == 0) {
    post_alarm(ALARM_M_CODE_DISABLED);
    reset_program_execution();
    return;
  }
  const bool override_on = get_setting(SETTING_DOOR_HOLD_OVERRIDE) == 1 &&
                           !(uint32_t(common_switch_1()) & uint32_t(CS1_DOOR_STOP_SPINDLE));
  if (t_value(r) == 1 && door_open_spindle_too_fast() && !override_on) {
    post_alarm(ALARM_SPINDLE_TURNING);
    return;
  }
  // The lathe tick's door step does the moving: an opening waits there until
  // the door may open; a close runs the door-closing steps as the key's close
  // does, so nothing starts after it.
  if (t_value(r) == 1) {
    prepare_controller_command(CMD_DOOR_OPEN);
    post();
    door_open_request = 1;
  } else if (t_value(r) == -1) {
    prepare_controller_command(CMD_DOOR_CLOSE);
    post();
    if (cycle_start_sequence == 0) {
      cycle_start_sequence = 1;
      auto_door_key_close = 1;
    }
  }
}

// Code 485: the door of the M85 door sequence with output 52.
void execute_door_485_block(motion_block_rec& r) {
  if (t_value(r) == 1 && door_open_spindle_too_fast()) {
    post_alarm(ALARM_SPINDLE_TURNING);
    return;
  }
  if (read_input(INPUT_DOOR_SAFETY_SWITCH) != 0) {
    post_alarm(ALARM_LOADER_DOOR_SWITCH);
    return;
  }
  if (t_value(r) == 1) {
    if (hpc_state != 0 || hpc_on != 0) {
      if (!restart_scan()) write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
      hpc_state = 0;
      hpc_on = 0;
    }
    if (!restart_scan() && read_output(OUTPUT_COOLANT_PUMP) != 0) write_output_relay_hw(OUTPUT_COOLANT_PUMP, 0);
    if (!restart_scan()) write_output_relay_hw(LOUTPUT_LOADER_DOOR, 1);
    prepare_controller_command(CMD_DOOR_485_OPEN);
  } else {
    if (!restart_scan()) write_output_relay_hw(LOUTPUT_LOADER_DOOR, 0);
    prepare_controller_command(CMD_DOOR_485_CLOSE);
  }
  door_open_timeout = int32_t(tick_count.load() + par<PAR_A_DOOR_OPEN_ERRTIME>() / 20 + 100);
  beep_request = -1;
  post();
}

}  // namespace

// The spindle start refused while the hidden macro has not completed (CHK HIDDN MACRO VAR).
bool hidden_macro_incomplete() {
  if (!(common_switch_3() & CS3_CHK_HIDDN_MACRO_VAR)) return false;
  float value = 0;
  return read_macro_variable(HIDDEN_MACRO_VARIABLE, &value) == 0 && value == 0.0f;
}

// --- the executor by letter ---

void execute_queued_word() {
  motion_block_rec& r = read_record();
  switch (r.letter) {
    case 'A': {
      // The block's text lies over its targets.
      char text[16];
      std::memcpy(text, r.target, 15);
      text[15] = 0;
      show_message(text, 0);
      break;
    }
    case 'B': execute_aux_axis_move(); break;
    case 'G': select_work_offset_code(r.code); break;
    case 'H': execute_home_block(); break;
    case 'J': execute_jog_block(); break;
    case 'K':
      if (t_value(r) == 1) {
        start_spindle_command(r.value, 1);
      } else {
        prepare_controller_command(CMD_SPINDLE_JOG_END);
        post();
      }
      break;
    case 'M': execute_m_block(r.code); break;
    case 'P': post_controller_dwell(r.value); break;
    case 'S': execute_spindle_speed_block(); break;
    case 'T': execute_device_block(r.value, t_value(r)); break;
    case 'Z': break;  // the sequence end: nothing of this control waits on it
    case 'b': run_bar_feeder_step(); break;
    case 'd': sync_marker_wait.store(0); break;
    default: break;
  }
}

void execute_m_block(int16_t code) {
  motion_block_rec& r = read_record();
  switch (code) {
    case 11:
      if (!restart_scan() && par<LPAR_CHUCK_CLOSER_TYPE>() == 0) execute_chuck_unclamp();
      return;
    case 30: count_program_end(); return;
    case 31: program_stop(); return;
    case 32: optional_stop(t_value(r)); return;
    case 33: program_end_m02(); return;
    case 38: spindle_speed_variation_on = 1; return;
    case 39:
      spindle_speed_variation_on = 0;
      spindle_variation_restart = 1;
      return;
    case 59:
    case 69: {
      const int16_t on = code == 59 ? int16_t(1) : int16_t(0);
      if (!restart_scan()) write_output_relay_hw(int16_t(r.value), on);
      return;
    }
    case 76: clear_display_update_bit(1); return;
    case 77: set_display_update_bit(1); return;
    case 78: case 79: check_skip_signal(code); return;
    case 85: execute_auto_door_block(r); return;
    case 93:
      set_capture_words(int16_t(r_value(r)), int16_t(t_value(r)));
      return;
    case 94: set_capture_words(-1, -1); return;
    case 95: start_sleep_mode(); return;
    case 96: jump_if_input_off(); return;
    case 100: execute_output_block(); return;
    case 101:
      if (restart_scan()) return;
      prepare_controller_command(CMD_SUB_OUTPUT);
      arg12() = int32_t(uint32_t(r.value) << 16);
      post();
      return;
    case 108:
      prepare_controller_command(controller_spigot_position);
      arg_short() = int16_t(r.value);
      post();
      return;
    case 109: start_user_input(); return;
    case 110: case 111: chuck_wait_block(r, true); return;
    case 210: case 211: chuck_wait_block(r, false); return;
    case 131: run_macro_stop(r); return;
    case 132: run_macro_alarm(r); return;
    case 187: set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), r.feed); return;
    case 188: execute_hpc_block(); return;
    case 212:
      if (bar_feeder_type() == 2 || restart_scan()) return;
      write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 1);
      if (r.value > 0) {
        prepare_controller_command(CMD_BAR_FEEDER_PUSH);
        arg_short() = int16_t(r.value);
        post();
      }
      return;
    case 213:
      if (bar_feeder_type() != 2 && !restart_scan()) write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 0);
      return;
    case 221: run_simple_tailstock_step(1); return;
    case 222:
      run_simple_tailstock_step(0);
      prepare_controller_command(CMD_TAILSTOCK_RETRACT);
      post();
      return;
    case 231: conveyor_block(r, 1, true); return;
    case 232: conveyor_block(r, 2, false); return;
    case 233: conveyor_block(r, 3, false); return;
    case 236:
    case 237:
      if (!restart_scan()) write_output_relay_hw(LOUTPUT_PARTS_CATCHER, code == 236 ? int16_t(1) : int16_t(0));
      return;
    case 311:
      if (!restart_scan()) execute_sub_spindle_chuck_unclamp();
      return;
    case 410:
      // The chuck closer's toggle: command 117 and the closer sequence, only while the spindle stands.
      if (spindle_drive_busy != 0 || restart_scan()) return;
      bar_feeder_command_copy = int16_t(r.value);
      execute_closer_toggle_block(r.value);
      return;
    case 485: execute_door_485_block(r); return;
    default: return;
  }
}

// --- outputs ---

void record_spindle_output_state(int16_t output, int16_t state) {
  if (output == OUTPUT_DRIVE_SPINDLE_FORWARD) {
    if (state != 0) {
      spindle_output_bits.fetch_or(0x2);
      spindle_running_flag.store(1);
    } else {
      spindle_output_bits.fetch_and(0x4);
      spindle_running_flag.store(0);
    }
  } else if (output == OUTPUT_DRIVE_SPINDLE_REVERSE) {
    if (state != 0) {
      spindle_output_bits.fetch_or(0x4);
      spindle_running_flag.store(-1);
    } else {
      spindle_output_bits.fetch_and(0x2);
      spindle_running_flag.store(0);
    }
  } else if (output == OUTPUT_COOLANT_PUMP && state == STATE_SUSPEND && !restart_scan()) {
    saved_coolant_output = read_output(OUTPUT_COOLANT_PUMP);
  }
}

void execute_output_block() {
  const motion_block_rec& r = read_record();
  int32_t value = r.value;
  int16_t output = int16_t(value / 256);
  const int16_t state = int16_t(value % 256);
  const bool spindle = output == OUTPUT_DRIVE_SPINDLE_FORWARD || output == OUTPUT_DRIVE_SPINDLE_REVERSE;
  // 1. The spindle outputs.
  if (spindle) {
    if (hidden_macro_incomplete()) {
      post_alarm(ALARM_MACRO_NOT_COMPLETED);
      return;
    }
    if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1 &&
        ((block_mode_bits & (BLOCK_MODE_CHUCK_WAIT | BLOCK_MODE_SUB_CHUCK_WAIT)) || chuck_closer_busy.load() != 0) &&
        (spindle_speed_word.load(std::memory_order_relaxed) != 0 || state != 0)) {
      post_alarm(ALARM_ATC_DOUBLE_ARM_POSITION);
      return;
    }
  }
  // 2. The coolant follows setting 32.
  if (output == OUTPUT_COOLANT_PUMP) {
    const int32_t mode = get_setting(SETTING_COOLANT_OVERRIDE);
    if (mode == 0) {
      post_alarm(ALARM_COOLANT_LOCKED_OFF);
      return;
    }
    if (mode == 2 && state < STATE_RESTORE) return;
  }
  // 3. The M-FIN relays of M121-M128 pulse through command 14.
  if (output >= FIRST_RELAY) {
    prepare_controller_command(controller_output_off);
    output = int16_t(output - RELAY_BASE);
    value = int32_t(output) * 256 + 1;
  } else {
    prepare_controller_command(controller_output_on);
  }
  // 4.
  record_spindle_output_state(output, state);
  // 5. State 3 restores the coolant only when it was on at the suspend; 4 sends off.
  if (output == OUTPUT_COOLANT_PUMP && state == STATE_RESTORE && saved_coolant_output == 0)
    value &= 0x7F00;
  else
    value &= 0x7F01;
  arg12() = int32_t(uint32_t(value) << 16);
  // 6.
  if (restart_scan()) return;
  if (spindle && state != 0 && check_chuck_open_at_cycle_start() != 0) return;
  write_output_relay_hw(output, int16_t(value & 1));
  arg12() = int32_t(uint32_t(value) << 16);
  post();
}

void execute_hpc_block() {
  const motion_block_rec& r = read_record();
  if (get_setting(SETTING_COOLANT_OVERRIDE) == 0) {
    post_alarm(ALARM_COOLANT_LOCKED_OFF);
    return;
  }
  hpc_state = int16_t(r.value);
  if (hpc_state == HPC_STEP_OFF_FOR_INDEX) {
    if (!restart_scan()) write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
    hpc_state = 0;
    return;
  }
  if (get_setting(SETTING_COOLANT_OVERRIDE) == 2) return;
  if (hpc_state == HPC_STEP_ON) {
    if (!restart_scan()) {
      write_output_relay_hw(OUTPUT_COOLANT_PUMP, 0);
      write_output_relay_hw(OUTPUT_TSC_PUMP, 1);
    }
  } else if (hpc_state == HPC_STEP_OFF) {
    if (!restart_scan()) write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
    post_controller_dwell(par<PAR_TSC_CLNT_LINE_PURGE>());
    hpc_state = 0;
  } else {
    hpc_state = 0;
  }
}

// --- stops and ends ---

void count_program_end() {
  arm_power_off_at_m30();
  beep_at_stop();
  ++m30_counter_1;
  ++m30_counter_2;
  last_cycle_times[1] = last_cycle_times[0];
  last_cycle_times[0] = this_cycle_time;
  this_cycle_time = 0;
  execution_state.store(EXEC_PROGRAM_END_M30);
  request_door_open();
  set_beacon_state(BEACON_PROGRAM_END);
  signal_stop_hw();
  clear_execution_wait_flags();
  spindle_drive_busy = 0;
  if (get_setting(SETTING_M30_RESTORE_DEFAULT_G)) reset_modal_codes();
  set_display_update_bit(1);
  css_spindle_is_main = 1;
  g14_active = 0;
  if (spindle_speed_variation_on) {
    spindle_speed_variation_on = 0;
    spindle_variation_restart = 1;
  }
}

void optional_stop(int32_t) {
  if (optional_stop_word == 0) {
    clear_execution_wait_flags();
    return;
  }
  // The stop goes behind the last block the interpreter queued; the read-ahead
  // waits on the sync word meanwhile, so the write index has one writer.
  motion_block_rec& last = motion_queue[previous_queue_slot(motion_queue_write_index.load())];
  last.flags = int16_t(last.flags - 1);
  last.ready = -1;
  last.letter = 'E';
  queue_spindle_stop();
  if (common_switch_3() & LCS3_LIVE_TOOLING) queue_live_tool_speed_block(0);
  if (common_switch_3() & LCS3_SUBSPINDLE) queue_sub_spindle_stop();
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 0);
  if (hpc_on == 1) {
    queue_hpc_block(HPC_STEP_OFF);
    hpc_on = 0;
  }
  queue_code_block('M', RUN_PROGRAM_STOP);
  motion_block_rec& stop = motion_queue[previous_queue_slot(motion_queue_write_index.load())];
  stop.flags = int16_t(stop.flags | BLOCK_END);
}

// --- devices ---

int16_t execute_device_block(int32_t code, int32_t argument) {
  motion_block_rec& r = read_record();
  const int32_t turret = par<PAR_TOOL_CHANGER_TYPE>();
  if (turret < 0 || turret > 4) return 0;
  if (code >= 1 && code <= 49) {
    const int16_t tool = check_turret_tool_number(code);
    if (tool > 0) finish_turret_t_block(tool);
    return 0;
  }
  switch (code) {
    case 50:
    case 51: {
      prepare_controller_command(code == 50 ? CMD_X_MOVE : CMD_Z_MOVE);
      controller_mailbox.axis_kind[0] = r.kind[0];
      controller_mailbox.axis_value[0] = r.target[0];
      controller_mailbox.axis_kind[2] = r.kind[2];
      controller_mailbox.axis_value[2] = r.target[2];
      if (code == 51 && !restart_scan()) {
        // Sound form: a tool outside the count table counts nothing.
        const int16_t tool = current_tool;
        if (tool >= 1 && tool <= tool_usage_table_entries) {
          int16_t& count = tool_usage_counts[tool - 1];
          count = int16_t((count + 1) % 32768);
          const int16_t limit = tool_usage_limits[tool - 1];
          if (limit != 0 && count >= limit) post_alarm(ALARM_TOOL_USAGE_ALARM);
        }
      }
      break;
    }
    case 52:
      prepare_controller_command(CMD_ORIENT);
      arg28() = t_value(r);
      arg12() = r_value(r);
      main_spindle_orient_state = 1;
      break;
    case 53: prepare_controller_command(CMD_HIGH_GEAR); break;
    case 54: prepare_controller_command(CMD_LOW_GEAR); break;
    case 55: case 56: case 57: prepare_controller_command(int16_t(code - 43)); break;
    case 58:
      prepare_controller_command(CMD_SPINDLE_MODE);
      arg_short() = int16_t(argument);
      break;
    case 59: prepare_controller_command(16); break;
    case 81:
      if (!switch3(LCS3_LIVE_TOOLING)) return 0;
      if (hidden_macro_incomplete() && t_value(r) != 0) {
        post_alarm(ALARM_MACRO_NOT_COMPLETED);
        return 0;
      }
      prepare_controller_command(81);
      live_tool_speed_display = int16_t(r_value(r));
      arg28() = t_value(r);
      break;
    case 83: prepare_controller_command(83); break;
    case 85: {
      prepare_controller_command(85);
      const int16_t output = int16_t(t_value(r) / 256);
      arg28() = output;
      record_spindle_output_state(output, int16_t(t_value(r) % 256));
      break;
    }
    case 86: {
      prepare_controller_command(CMD_SUB_SPINDLE);
      sub_spindle_running_speed = r_value(r);
      sub_spindle_speed_display = int16_t(r_value(r));
      sub_spindle_running_direction = int16_t(j_value(r));
      if (j_value(r) == 1) sub_spindle_output_bits.fetch_or(0x2);
      else if (j_value(r) == -1) sub_spindle_output_bits.fetch_or(0x4);
      else sub_spindle_output_bits.store(0);
      arg28() = t_value(r);
      int32_t speed = t_value(r);
      if (r.marks & MARK_CONSTANT_SURFACE_SPEED) speed = css_rpm_for_diameter(css_work_radius());
      arg12() = int32_t(uint32_t(clamp_sub_spindle_speed(speed < 0 ? -speed : speed)) << 16);
      set_spindle_scale_hw(100);
      break;
    }
    case 87:
      prepare_controller_command(CMD_C_AXIS);
      arg28() = t_value(r);
      break;
    case 88:
      prepare_controller_command(CMD_SUB_ORIENT);
      sub_spindle_output_bits.store(0);
      sub_spindle_running_direction = 0;
      arg28() = t_value(r);
      sub_spindle_orient_angle = float(r_value(r));
      break;
    case 89:
      prepare_controller_command(CMD_SPINDLE_MODE);
      arg_short() = int16_t(argument);
      break;
    case 90:
    case 91: return 0;
    case 159: case 160: case 161: case 162: execute_loader_t_code(int16_t(code)); return 0;
    case 164:
      prepare_controller_command(CMD_LOADER_ROTATE);
      arg28() = argument;
      break;
    case 172:
      prepare_controller_command(controller_axis_offset);
      arg_short() = int16_t(r_value(r));
      arg28() = t_value(r);
      break;
    case 180:
      show_turret_block_text(r_value(r));
      post_turret_device_command(r_value(r));
      return 0;
    case 199:
      // Sound form: a tool outside the count table counts nothing.
      if (argument >= 0 && argument < tool_usage_table_entries)
        tool_usage_counts[argument] = int16_t((tool_usage_counts[argument] + 1) % 32768);
      return 0;
    default: return 0;
  }
  post();
  return 0;
}

// --- spindles ---

// 113000 / 71 stands for 5000 / pi: with the radius in tenths of the unit,
// x x 120 is the rpm in inch (feet per minute) and x x 1000 in metric
// (metres per minute). The rpm is truncated toward zero.
int32_t css_rpm_at_radius(int32_t surface_speed, int32_t radius) {
  // Sound form: X at or near 0 computes with 100 instead of dividing by nothing.
  int32_t d = radius < 0 ? -radius : radius;
  if (d < MIN_CSS_DIAMETER) d = MIN_CSS_DIAMETER;
  const double x = (double(surface_speed) * 113000.0) / (double(d) * 71.0);
  return int32_t(get_setting(SETTING_DIMENSIONING) == 1 ? x * 1000.0 : x * 120.0);
}

int32_t css_rpm_for_diameter(int32_t diameter) {
  const int32_t s = css_spindle_is_main ? int32_t(commanded_spindle_speed) : sub_spindle_running_speed;
  return css_rpm_at_radius(s, diameter);
}

// The diameter at the tool is X in work coordinates, as the WORK position
// shows it: the commanded machine position plus the work and tool offsets
// the executor has in force (not the finish-allowance shift of a profile
// cycle, which moves the program, not the part).
int32_t css_work_radius() {
  const int32_t machine = counts_to_display_tenth_units(axis_command_position[AXIS_X].load(std::memory_order_relaxed), AXIS_X);
  const int32_t radius = machine + (work_offsets_in_effect[AXIS_X] - exec_profile_shift[AXIS_X]) * 10;
  return radius < 0 ? -radius : radius;
}

void follow_constant_surface_speed() {
  if (css_in_force.load(std::memory_order_acquire) == 0) return;
  const int32_t radius = css_work_radius();
  if (radius == css_tracked_radius) return;
  css_tracked_radius = radius;
  const int32_t rpm = css_rpm_at_radius(css_surface_speed.load(std::memory_order_relaxed), radius);
  css_spindle_rpm.store(rpm, std::memory_order_release);
  css_drive_rpm.store(clamp_spindle_speed(rpm), std::memory_order_release);
}

int32_t track_constant_surface_speed() {
  if (css_in_force.load(std::memory_order_acquire) == 0) return -1;
  return css_drive_rpm.exchange(-1, std::memory_order_acq_rel);
}

int32_t clamp_sub_spindle_speed(int32_t rpm) {
  if (rpm < 0) {
    post_alarm(ALARM_NEGATIVE_RPM);
    return 0;
  }
  const int32_t most = par<LPAR_MAX_SUBSPINDLE_RPM>();
  if (most > 0 && rpm > most) rpm = most;
  if ((block_mode_bits & (BLOCK_MODE_CHUCK_WAIT | BLOCK_MODE_SUB_CHUCK_WAIT)) && rpm > par<LPAR_CHUCK_UNCLAMP_RPM>())
    rpm = par<LPAR_CHUCK_UNCLAMP_RPM>();
  return rpm;
}

void start_spindle_command(int32_t rpm, int16_t post_it) {
  if (check_turret_clamped() == -1) return;
  if (!chuck_clamped() && int32_t(commanded_spindle_speed) > par<LPAR_CHUCK_UNCLAMP_RPM>())
    post_alarm(ALARM_TOOL_UNCLAMPED);
  if ((common_switch_3() & LCS3_SUBSPINDLE) && sub_spindle_chuck_clamped() == 0 &&
      (sub_spindle_speed < 0 ? -sub_spindle_speed : sub_spindle_speed) > par<LPAR_CHUCK_UNCLAMP_RPM>())
    post_alarm(ALARM_TOOL_UNCLAMPED);
  prepare_controller_command(controller_spindle_speed);
  arg12() = int32_t(uint32_t(clamp_spindle_speed(rpm)) << 16);
  if (post_it && !restart_scan()) set_controller_mailbox_pending(1);
}

void start_sub_spindle_command(int32_t rpm, int16_t post_it) {
  if (check_turret_clamped() == -1) return;
  prepare_controller_command(CMD_SUB_SPINDLE_SPEED);
  arg12() = int32_t(uint32_t(clamp_sub_spindle_speed(rpm)) << 16);
  if (post_it && !restart_scan()) set_controller_mailbox_pending(1);
}

void execute_spindle_speed_block() {
  const motion_block_rec& r = read_record();
  // 1. The door open while the spindle turns too fast.
  if (read_input(INPUT_DOOR_SAFETY_SWITCH) == 1 &&
      ((uint32_t(common_switch_1()) & uint32_t(CS1_DOOR_STOP_SPINDLE)) ||
       get_setting(SETTING_DOOR_HOLD_OVERRIDE) != 1) &&
      door_open_spindle_too_fast()) {
    post_alarm(ALARM_DOOR_OPEN);
    return;
  }
  // 2. The chuck must be clamped for a turning spindle above the unclamp speed.
  if (spindle_output_bits.load() != 0 &&
      (main_spindle_rpm() > par<LPAR_CHUCK_UNCLAMP_RPM>() || int32_t(commanded_spindle_speed) > par<LPAR_CHUCK_UNCLAMP_RPM>()) &&
      !chuck_clamped()) {
    post_alarm(ALARM_TOOL_UNCLAMPED);
    return;
  }
  // 3.
  if (r.code == 102) {
    css_spindle_is_main = int16_t(r.value);
    set_active_spindle(int16_t(r.value));
    return;
  }
  // 4.
  if (hidden_macro_incomplete()) {
    post_alarm(ALARM_MACRO_NOT_COMPLETED);
    return;
  }
  // 5.
  int32_t speed = r.value;
  if (r.code == 100) {
    prepare_controller_command(controller_spindle_speed);
    commanded_spindle_speed = uint16_t(r.value);
  } else {
    sub_spindle_running_speed = r.value;
  }
  // 6. Constant surface speed: the speed for the diameter at the tool. The
  // main spindle's surface speed stays in force for the moves that follow.
  if (r.marks & MARK_CONSTANT_SURFACE_SPEED) {
    const int32_t radius = css_work_radius();
    speed = css_rpm_for_diameter(radius);
    if (r.code == 100 && css_spindle_is_main) {
      css_tracked_radius = radius;
      css_drive_rpm.store(-1, std::memory_order_relaxed);
      css_surface_speed.store(r.value, std::memory_order_relaxed);
      css_spindle_rpm.store(speed, std::memory_order_relaxed);
      css_in_force.store(1, std::memory_order_release);
    }
  } else if (r.code == 100) {
    css_in_force.store(0, std::memory_order_relaxed);
    css_spindle_rpm.store(0, std::memory_order_relaxed);
  }
  // 7.
  if (r.code == 100) start_spindle_command(speed, 1);
  else start_sub_spindle_command(speed, 1);
}

// --- auxiliary axes ---

void execute_aux_axis_move() {
  const motion_block_rec& r = read_record();
  if (r.target[3] + 1 > get_setting(SETTING_AUX_AXIS_NUMBER)) {
    post_alarm(ALARM_AUX_AXIS_DISABLED);
    return;
  }
  execute_aux_axis_block();
}

// --- the hardware emulation's at-speed report ---

// The main spindle's at-speed bits are those of the spindle drive's status
// word with either drive: the discrete input word's bits 1 and 2 are E-STOP
// and LOW AIR on this control. While G14 swaps the spindles the secondary
// spindle (the second board) feeds.
int16_t spindle_at_speed() {
  if (executor_inputs.spindles_swapped.load() != 0) return (board2_status_word.load(std::memory_order_acquire) & 0x6) != 0 ? int16_t(1) : int16_t(0);
  return int16_t(spindle_drive_status_word.load(std::memory_order_acquire) & 0x6);
}

void reset_run_time_block_words() {
  // Kept: spindle_output_bits, spindle_running_flag and sub_spindle_output_bits
  // follow the outputs, which a reset leaves to the spindle stop that switches them;
  // controller_block is written by the hand-off on the hardware-emulation thread.
  css_spindle_is_main = 1;
  css_in_force.store(0);
  css_surface_speed.store(0);
  css_spindle_rpm.store(0);
  css_tracked_radius = 0;
  css_drive_rpm.store(-1);
  spindle_speed_variation_on = 0;
  spindle_variation_restart = 0;
  block_mode_bits = 0;
  saved_execution_state = 0;
  feed_hold_inhibit = 0;
  saved_coolant_output = 0;
  live_tool_speed_display = 0;
  sub_spindle_speed_display = 0;
  sub_spindle_orient_angle = 0;
  spindle_drive_busy = 0;
  bar_feeder_command_copy = 0;
  main_spindle_orient_state = 0;
}

// The lathe's H word: X, Y, Z, A, B and C of the block's mask home (kind 6)
// and count as not zeroed until the controller reports them home; without
// auxiliary axes U and W too, and V where Y and V trade channels; with them
// bit 0x40 homes auxiliary axis 0 instead.
void execute_home_block() {
  const int32_t mask = read_index_block_word_value();
  prepare_controller_command(controller_jog_home);
  for (int16_t axis = 0; axis <= AXIS_C; ++axis) {
    if (!(mask & (int32_t(1) << axis))) continue;
    controller_mailbox.axis_kind[axis] = 6;
    axis_zeroed[axis].store(0);
  }
  const bool aux = get_setting(SETTING_AUX_AXIS_NUMBER) != 0;
  if (!aux) {
    const int32_t y_channel = get_axis_parameter(KIND_AXIS_CHANNEL, AXIS_Y);
    const int32_t v_channel = get_axis_parameter(KIND_AXIS_CHANNEL, AXIS_V);
    const bool y_v_traded = (y_channel == 7 && v_channel == 1) || (y_channel == 1 && v_channel == 7);
    for (const int16_t axis : {AXIS_U, AXIS_V, AXIS_W}) {
      if (!(mask & (int32_t(1) << axis))) continue;
      if (axis == AXIS_V && (axis_disabled(AXIS_V) || !y_v_traded)) continue;
      controller_mailbox.axis_kind[axis] = 6;
      axis_zeroed[axis].store(0);
    }
  }
  post_controller_command();
  if (aux && (mask & (int32_t(1) << AXIS_U))) {
    aux_axis_motion_state[0] = 'H';
    aux_target[0] = 0;
  }
  aux_axis_homing = 0;
}
