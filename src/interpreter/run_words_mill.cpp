// The MILL run-time word blocks (CNC thread): the M blocks by their run-time
// code, the spindle speed word, the check before every spindle start, the
// optional stop, the end of M30 and the output block. The LATHE has its own
// forms in src/lathe/control/run_time_blocks.cpp.
#include "interpreter/program_restart.h"
#include "interpreter/run_words.h"

#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/beacon.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/devices/coolant.h"
#include "executive/devices/nuv.h"
#include "executive/devices/smoothness.h"
#include "executive/devices/spigot.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "interpreter/block_executor.h"
#include "interpreter/dprnt.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/skip_moves.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/subprogram_calls.h"
#include "pages/operator_pages.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/remote_program.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t FIRST_RELAY = 100;            // outputs from here are pulsed relays (command 14)
constexpr int16_t RELAY_BASE = 84;              // relay n - 84 of command 14
constexpr int16_t BEACON_PROGRAM_STOP = 2;
constexpr int16_t BEACON_PROGRAM_END = 4;

motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }
int16_t shower_relay() { return int16_t(par<PAR_SHOWER_COOLANT_RELAY>()); }
void say(int16_t message) { show_message(get_message_text(message), 0); }

// The argument word of a command: the value in its upper 16 bits.
void post_argument(int16_t command, int32_t value) {
  prepare_controller_command(command);
  controller_mailbox.param[2] = int32_t(uint32_t(value) << 16);
  post_controller_command();
}

// A command whose argument is the value as it is.
void post_value(int16_t command, int32_t value) {
  prepare_controller_command(command);
  controller_mailbox.param[2] = value;
  post_controller_command();
}

// The number of an input of the second bank within that bank.
int16_t second_bank_input(int16_t input) { return int16_t(input - 32); }

void beep_at_stop() {
  if (get_setting(SETTING_BEEP_AT_PROGRAM_STOPS) == 1) beep_request = -1;
}

// The automatic door opens at a program stop and at M30 when the door is closed.
void request_door_open() {
  if ((common_switch_4() & CS4_NO_AUTO_DOOR_AT_M30) || par<PAR_A_DOOR_OPEN_ERRTIME>() == 0 ||
      get_setting(SETTING_AUTO_DOOR) != 1 || (common_switch_1() & CS1_SAFETY_CIRCUIT))
    return;
  if (read_input(INPUT_DOOR_SAFETY_SWITCH) == 0 ||
      ((common_switch_4() & CS4_DOOR_INPUT_ON_BANK_2) && read_input_bank2(second_bank_input(INPUT_AUTO_DOOR_SWITCH_2)) != 0))
    auto_door_open_request = 1;
}

// The executor reached the stop: the read-ahead, waiting behind it, goes on reading.
void program_stop() {
  request_door_open();
  // The read-ahead waits on at the stop until CYCLE START releases it.
  execution_state.store(EXEC_PROGRAM_STOP);
  beep_at_stop();
  set_beacon_state(BEACON_PROGRAM_STOP);
  reset_nuv_state();
}

void program_end_without_rewind() {
  execution_state.store(EXEC_PROGRAM_END_M02);
  beep_at_stop();
  program_smoothness_active = 0;
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), get_setting(SETTING_MAX_CORNER_ROUNDING));
  set_beacon_state(BEACON_PROGRAM_END);
  reset_nuv_state();
}

// The spindle stop and the coolant off of a stop after a tool change.
void stop_spindle_and_coolant() {
  queue_spindle_stop();
  if (get_setting(SETTING_COOLANT_OVERRIDE) != 1) return;
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 0);
  if (shower_relay() != 0) queue_mcode_block(shower_relay(), 0);
  if (common_switch_2() & CS2_TSC_ENABLE) queue_through_spindle_coolant(3, 0);
}

void show_tool_change_stop() {
  if constexpr (is_mill) {
    if (tool_changer_type() == 9) {
      manual_tool_change_prompt(1);
      return;
    }
  }
  say(MESSAGE_M00_AFTER_M06);
}

// The program continues at the block found; device-file programs are sought there.
void continue_at(int32_t position) {
  if ((run_source_flags & source_from_device_mask) == source_from_device) seek_file_program(position);
  else run_position = position;
}

int16_t pallet_at_machine() {
  if constexpr (is_mill) return get_pallet_at_machine();
  return 0;
}

#ifdef ZELK_MILL
// Code 48: the running program must be the one the schedule lists for the
// pallet at the machine, called from the main program (depth 1).
void pallet_program_check(const motion_block_rec& r) {
  const int16_t pallet = pallet_at_machine();
  if (pallet < 1 || pallet > pallet_count || pallet > MAX_SCHEDULE_PALLETS) post_alarm(ALARM_APC_PAL_NUM_CONFLICT);
  else if (r.value != 1) post_alarm(ALARM_APC_ILLEGAL_NESTING);
  else if (pallet_program[pallet - 1] == 0) post_alarm(ALARM_APC_PROGRAM_NOT_LISTED);
  else if (pallet_program[pallet - 1] != r.length_2) post_alarm(ALARM_APC_PROGRAM_CONFLICT);
}

// Code 49: the status of pallet value + 1, or of the pallet at the machine.
void pallet_status_word(const motion_block_rec& r) {
  int32_t index = r.value;
  if (index < 0) {
    const int16_t pallet = pallet_at_machine();
    if (pallet < 1) return;
    index = pallet - 1;
  }
  // Only six pallets have a schedule entry.
  if (index >= MAX_SCHEDULE_PALLETS) {
    post_alarm(ALARM_APC_INVALID_NUMBER_OF_PALLETS);
    return;
  }
  pallet_status[index] = int16_t(r.length_2);
}
#endif

// Code 46: the pallet jump when the block's pallet is on the machine.
void pallet_jump(const motion_block_rec& r) {
  const int16_t pallet = pallet_at_machine();
  if (pallet >= 1 && r.length_2 == pallet) {
    const int32_t found = find_sequence_from_start(r.value);
    if (found < 0) post_alarm(ALARM_INVALID_P_CODE_IN_CALL);
    else continue_at(found);
  }
  clear_execution_wait_flags();
}


// Code 187: the smoothness and corner rounding of G187.
void apply_smoothing_block(const motion_block_rec& r) {
  int16_t level;
  if (r.length_2 > 0) level = int16_t(r.length_2);
  else if (r.length_2 == -1) level = get_smoothness();
  else if (r.length_2 == -2) level = int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1);
  else return;
  int32_t rounding;
  if (r.feed > 0) rounding = r.feed;
  else if (r.feed == -1) rounding = get_corner_rounding();
  else if (r.feed == -2) rounding = get_setting(SETTING_MAX_CORNER_ROUNDING);
  else return;
  set_smoothness(level, rounding);
  // Until the program ends, setting changes leave the program's choice alone.
  program_smoothness_active = -1;
}

void conveyor_block(const motion_block_rec& r, int16_t command) {
  if (r.value == ALARM_UNDEFINED_M_CODE) {
    post_alarm(ALARM_UNDEFINED_M_CODE);
    say(MESSAGE_CONVEYOR_DISABLED);
    return;
  }
  if (get_setting(SETTING_CONVEYOR_CYCLE) != 0 && (conveyor_command == 1 || conveyor_command == 2)) return;
  set_chip_conveyor(command);
}

}  // namespace

void execute_m_block(int16_t code) {
  motion_block_rec& r = read_record();
  switch (code) {
    case 17: case 18: case 50: case 90: case 144:
      if constexpr (is_mill) execute_pallet_step_word(r);
      return;
    case 30: count_program_end(); return;
    case 31: program_stop(); return;
    case 32: optional_stop(r.length_2); return;
    case 33: program_end_without_rewind(); return;
    case 36:
    case 60:
      if (pallet_changer_type() == 2 && pallet_at_machine() != r.radius) post_value(controller_pallet_select, r.radius);
      return;
    case 46: pallet_jump(r); return;
    case 48:
#ifdef ZELK_MILL
      pallet_program_check(r);
#endif
      clear_execution_wait_flags();
      return;
    case 49:
#ifdef ZELK_MILL
      pallet_status_word(r);
#endif
      clear_execution_wait_flags();
      return;
    case 59: write_output_relay_hw(int16_t(r.value), 1); return;
    case 69: write_output_relay_hw(int16_t(r.value), 0); return;
    case 75:
      // The probing references: the last measured positions for G136, the skip positions for G35.
      for (int16_t a = 0; a < 5; ++a) {
        probe_reference_positions[a] = measured_positions[a];
        probe_skip_reference[a] = skip_positions[a];
      }
      return;
    case 76: clear_display_update_bit(int16_t(r.value)); return;
    case 77: set_display_update_bit(int16_t(r.value)); return;
    case 78: case 79: check_skip_signal(code); return;
    case 80: execute_auto_door_block(); return;
    case 83:
      write_output_relay_hw(OUTPUT_AIR_BLAST, 1);
      if (r.value > 0) post_value(controller_air_blast_time, r.value);
      return;
    case 84: write_output_relay_hw(OUTPUT_AIR_BLAST, 0); return;
    case 88: execute_tsc_step(); return;
    case 91: case 101: case 102: case 103:
      if (code == 91 || nuv_action_pending() == 0)
        execute_nuv_block(r.value, r.radius, r.centre_i, int16_t(r.length_2), code);
      return;
    case 93:
      set_capture_words(int16_t(r.radius), int16_t(r.length_2));
      return;
    case 94: set_capture_words(-1, -1); return;
    case 95: start_sleep_mode(); return;
    case 96: jump_if_input_off(); return;
    case 100: execute_output_block(); return;
    case 108: post_argument(controller_spigot_position, r.value); return;
    case 109: start_user_input(); return;
    case 131: run_macro_stop(r); return;
    case 132: run_macro_alarm(r); return;
    case 150:
      if (pallet_changer_type() == 2) post_value(controller_pallet_change, r.radius);
      if (common_switch_4() & CS4_MAP_4TH_AXIS) post_value(controller_pallet_orient, r.radius);
      return;
    case 187: apply_smoothing_block(r); return;
    case 208: step_spigot_position(int16_t(r.value)); return;
    case 231: conveyor_block(r, 1); return;
    case 232: conveyor_block(r, 2); return;
    case 233: conveyor_block(r, 3); return;
    default: pending_stop_code = ALARM_UNDEFINED_M_CODE; return;
  }
}

void execute_spindle_speed_block() {
  if (check_tool_clamped() != 0) return;
  const int32_t speed = read_record().value;
  post_argument(controller_spindle_speed, speed);
  commanded_spindle_speed = uint16_t(speed);
  if constexpr (is_mill) update_spindle_interlock();
}

int16_t check_tool_clamped() {
  int16_t alarm = 0;
  if (is_tool_clamped() == 0) {
    alarm = ALARM_TOOL_UNCLAMPED;
  } else if constexpr (is_mill) {
    if (pallet_changer_type() != 0 && pallet_not_clamped != 0)
      alarm = is_lift_frame_pallet_changer() ? ALARM_APC_INCOMPLETE_CHANGE : ALARM_APC_PALLET_NOT_CLAMPED;
  }
  if (alarm == 0) return 0;
  post_alarm(alarm);
  if constexpr (is_mill) clear_spindle_orient_state();
  spindle_command_word = 0;
  reset_program_execution();
  return alarm;
}

void optional_stop(int32_t argument) {
  const bool graphics = current_display == DISPLAY_GRAPHICS;
  const bool stop_after_change = get_setting(SETTING_M00_AFTER_M06) != 0;
  if (argument == 1 && optional_stop_word != 0) {
    // The M01 record itself (the read-ahead waits at it) becomes an execution-control record.
    motion_block_rec& last = motion_queue[previous_queue_slot(motion_queue_write_index.load())];
    last.flags = int16_t(last.flags - 1);
    last.ready = -1;
    last.letter = 'E';
    stop_spindle_and_coolant();
    const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
    clear_motion_block(slot);
    motion_queue[slot].letter = 'M';
    motion_queue[slot].code = RUN_PROGRAM_STOP;
    motion_queue[slot].flags = int16_t(motion_queue[slot].flags | BLOCK_END);
    commit_motion_block();
    reset_nuv_state();
    clear_execution_wait_flags();
    return;
  }
  if (argument == 6) {
    if (graphics) {
      if (stop_after_change && execution_state.load() == EXEC_RUNNING) {
        execution_state.store(EXEC_PROGRAM_STOP);
        show_tool_change_stop();
      } else if (!stop_after_change) {
        clear_execution_wait_flags();
      }
    } else {
      bool manual = false;
      if constexpr (is_mill) manual = tool_changer_type() == 9;
      if (manual || stop_after_change) {
        stop_spindle_and_coolant();
        execution_state.store(EXEC_PROGRAM_STOP);
        show_tool_change_stop();
      } else {
        clear_execution_wait_flags();
      }
    }
    reset_nuv_state();
    return;
  }
  clear_execution_wait_flags();
}

void count_program_end() {
  // 1.
  arm_power_off_at_m30();
  // 2.
  reset_nuv_state();
  if constexpr (is_mill) {
    if (tool_changer_type() == 10) finish_tool_changer_program();
  }
  if (shower_relay() != 0) write_output_relay_hw(shower_relay(), 0);
  // 3-4.
  request_door_open();
  beep_at_stop();
  // 5. The M30 counters (#3901, #3902).
  ++m30_counter_1;
  ++m30_counter_2;
  // 6.
  if (get_setting(SETTING_M30_RESETS_OVERRIDE) == 1) reset_overrides_and_smoothness();
  // 7. The cycle timers (#3025, #3024, #3023).
  last_cycle_times[1] = last_cycle_times[0];
  last_cycle_times[0] = this_cycle_time;
  this_cycle_time = 0;
  // 8.
  execution_state.store(EXEC_PROGRAM_END_M30);
  program_smoothness_active = 0;
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), get_setting(SETTING_MAX_CORNER_ROUNDING));
  set_beacon_state(BEACON_PROGRAM_END);
  signal_stop_hw();
  clear_execution_wait_flags();
  // 9.
  if (get_setting(SETTING_M30_RESTORE_DEFAULT_G)) reset_modal_codes();
  screen_redraw_request = -1;
}

void execute_output_block() {
  const motion_block_rec& r = read_record();
  const int16_t n = int16_t(r.value >> 8);
  int16_t s = int16_t(r.value & 0xFF);
  // 1. A spindle start needs the tool clamped.
  if ((n == OUTPUT_DRIVE_SPINDLE_FORWARD || n == OUTPUT_DRIVE_SPINDLE_REVERSE) && s != 0 && check_tool_clamped() != 0)
    return;
  // 2. Coolant and the shower relay follow setting 32.
  const bool coolant = n == OUTPUT_COOLANT_PUMP || (shower_relay() != 0 && n == shower_relay());
  if (coolant) {
    const int32_t override_mode = get_setting(SETTING_COOLANT_OVERRIDE);
    if (override_mode == 0) {
      post_alarm(ALARM_COOLANT_LOCKED_OFF);
      return;
    }
    if (override_mode == 2 && s < 3) return;
  }
  // 3-4. The spindle direction follows its outputs.
  if (n == OUTPUT_DRIVE_SPINDLE_FORWARD || n == OUTPUT_DRIVE_SPINDLE_REVERSE) {
    const int16_t bit = n == OUTPUT_DRIVE_SPINDLE_FORWARD ? int16_t(1) : int16_t(2);
    spindle_restart_codes = s != 0 ? int16_t(spindle_restart_codes | bit) : int16_t(spindle_restart_codes & ~bit);
  }
  // 5. Only the on bit of the state reaches the controller.
  if (coolant && s == 3) s = 0;
  else s = int16_t(s & 1);
  if (n < FIRST_RELAY) post_argument(controller_output_on, int32_t(n) * 256 + s);
  else post_argument(controller_output_off, int32_t(n - RELAY_BASE) * 256 + 1);
}
