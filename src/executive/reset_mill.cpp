// The MILL's RESET (CNC thread; the LATHE builds its own in
// src/lathe/control): reset_control runs from the RESET key, from the
// periodic service when a RESET had to wait for a device sequence, and from
// the transfer and editor loops that see a RESET key. The steps keep their
// fixed order: the deferrals come before anything is changed, the alarm
// step comes before the servo-on, and nothing after "PRESS EMG. STOP" is
// done until the E-STOP cycle has posted its alarm.
#include "executive/drive_faults.h"
#include "executive/devices/door_interlock.h"
#include "executive/reset.h"

#include <cmath>

#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/devices/beacon.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/devices/coolant.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/devices/nuv.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/devices/smoothness.h"
#include "executive/devices/spigot.h"
#include "executive/devices/keypad_link.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/timed_monitors.h"
#include "interpreter/program_restart.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "pallet/pallet_changer.h"
#include "program/block_store.h"
#include "program/editor_commands.h"
#include "program/program_view.h"
#include "program/program_memory.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/language_boot.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/cage_changer.h"
#include "toolchanger/tool_changer.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"
#include "transfer/serial_transfer.h"
#include "transfer/software_update.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"


// Leaves bit 0 set so that the periodic service runs RESET again.
static int16_t defer_reset() {
  show_message(get_message_text(MESSAGE_PLEASE_WAIT), 0);
  device_sequence_flags = int16_t(device_sequence_flags | 1);
  return 0;
}

static void busy_wait_until(int32_t t0, int32_t ticks) {
  while (tick_count.load(std::memory_order_relaxed) - t0 < ticks) wait_pause_hw();
}

// Steps 1-6: stop what runs; defer while a device sequence runs.
static bool stop_running_work() {
  reset_abort_word.store(-1);
  controller_question_pending = 0;
  block_parser_pending = 0;
  close_all_file_slots();
  if (file_server_ready) clear_file_transfer_word();
  if (get_loader_screen_state()) {
    clear_text_viewport();
    clear_viewport();
    set_loader_screen_state(0);
    screen_redraw_request = -1;
  }
  if (updater_state != updater_idle) {
    updater_state = updater_idle;
    end_updater_mode();
    reset_updater_state();
    alarm_page_view = 0;
  }
  if (help_topic == 6)
    redraw_view_at_current_block();
  else
    remove_edit_cursor();
  return !(device_sequence_flags > 3 && alarm_count == 0 && !(common_switch_2() & CS2_RESET_STOPS_TL_CHGR));
}

// Step 8: the spindle-load limit lowered the feed override; put it back.
static void restore_load_limited_feed() {
  if (!load_limit_active) return;
  load_limit_active = 0;
  feed_override = saved_feed_override;
  applied_feed_override = feed_override;
  controller_feed_override_word = int32_t(std::lround(feed_override * 655.36));
}

// Steps 9-10: pallet and side-mount sequences.
static bool changers_at_rest() {
  if ((device_sequence_flags & 2) && alarm_count == 0 && !(common_switch_4() & CS4_RESET_STOPS_PAL_CHG)) return false;
  if constexpr (is_mill) {
    if (tool_changer_type() == 10) {
      show_tc_manual_status();
      if (alarm_count == 0 && tc_change_active) return false;
      if (alarm_count != 0) tc_change_active = 0;
    }
  }
  return true;
}

// Step 20: one alarm per press; 107 stays while the E-STOP input is on.
static int16_t take_back_one_alarm() {
  int16_t wait = 0;
  if (alarm_count <= 0) return wait;
  int32_t newest = alarm_list[alarm_count - 1];
  if (newest == ALARM_SPINDLE_DRIVE_FAULT) {
    if (!digital_spindle_drive()) write_output_relay_hw(OUTPUT_DRIVE_RESET_SPINDLE, 1);
    wait = 15;
  }
  if (!(newest == ALARM_EMERGENCY_OFF && read_input(INPUT_EMERGENCY_STOP))) {
    alarm_list[alarm_count - 1] = 0;
    --alarm_count;
    update_alarm_history_view();
  }
  return wait;
}

// Step 21: servos off with the drives powered and no alarm listed when RESET
// began (a press that takes back the last alarm does only that). false: wait
// for the E-STOP cycle.
static bool start_servos_after_reset(bool had_alarm) {
  if (had_alarm || alarm_count != 0 || machine_ready.load() != 0 || !drive_power_ok) return true;
  if ((common_switch_1() & CS1_SAFETY_CIRCUIT) && !estop_alarm_posted) {
    show_message(get_message_text(MESSAGE_PRESS_EMG_STOP), 0);
    set_keypad_signal(15);
    return false;
  }
  start_servo_on();
  if constexpr (is_mill) {
    if (tc_target_pocket > 0) {
      tc_sequence_step = 40;
      tc_target_pocket = tc_previous_pocket = -625;
    } else if (chain_tc_state.tc_flags) {
      tc_sequence_step = 41;
      tc_target_pocket = tc_previous_pocket = -625;
    }
    low_air_cancel_flag = 0;
    int16_t type = tool_changer_type();
    if (type == 5 || type == 6 || type == 10 || type == 8 || type == 7 || (common_switch_4() & CS4_EXTRA_LARGE_TOOLS))
      check_pocket_table();
  }
  return true;
}

// Step 22: the chain and type-8 changers settle their tool numbers.
static void settle_changer_tools() {
  if constexpr (is_mill) {
    chain_tc_state.tc_flags = 0;
    int16_t ready = machine_ready.load() ? 1 : 0;
    if (tool_changer_type() == 8) {
      tc_target_pocket = 0;
      reset_hyd_changer(ready);
    } else if (tool_changer_type() == 7) {
      tc_target_pocket = 0;
      // Positioning states (and their interrupted values) are forgotten;
      // interrupted fetch and put-away states stay for the recovery.
      mark_chain_tc_interrupted(ready);
      int16_t bg = get_chain_tc_bg_state();
      if (bg > -70 && bg < 70) set_chain_tc_bg_state(0);
    }
  }
}

int16_t reset_control() {
  if (!stop_running_work()) return defer_reset();           // steps 1-6
  update_manual_jog_limits();                               // 7
  restore_load_limited_feed();                              // 8
  if (!changers_at_rest()) return defer_reset();            // 9-10
  if constexpr (is_mill) reset_pallet_changer();      // 11
  stop_coolant_spigot();
  run_brake_oil_monitor(0);
  if (get_setting(SETTING_RESET_RESETS_OVERRIDE) == 1) reset_overrides_and_smoothness();  // 12

  // 13-15: the block start and the mailbox.
  word_block_pending.store(0);
  lookahead_count = 0;
  rdyq = 0;
  if (!(common_switch_4() & CS4_HIGH_SPEED_RAPIDS)) {
    controller_device_command.store(0);
    set_controller_mailbox_pending(0);
  }
  device_sequence_flags = 0;
  if constexpr (is_lathe) build_axis_channel_map();  // the lathe's RESET rebuilds the controller channel map
  show_message("", 0);
  if constexpr (is_mill) {
    if (pallet_fault_code) {
      pallet_fault_code = 0;
      show_message("", 0);
    }
  }
  clear_input_line();
  int32_t t0 = tick_count.load(std::memory_order_relaxed);
  if (controller_device_command.load() != 218) {
    controller_device_command.store(0);
    set_controller_mailbox_pending(0);
  }

  // 16-19: outputs, feed mode, error word.
  update_interlock_permission(INTERLOCK_ALL);
  if (common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR) set_chip_conveyor(3);
  stop_machine_outputs(1);
  feed_mode_word = 94;
  feed_mode_word_copy = 94;
  tsc_spindle_speed_limit = -1;
  cancel_cylindrical_mapping();
  restore_rotary_diameters();
  control_error_word = 0;
  jog_lock = 0;
  if constexpr (is_mill) mark_pocket_tick(0);
  spindle_restart_codes = 0;

  bool had_alarm = alarm_count > 0;
  int16_t wait = take_back_one_alarm();             // 20
  if (!start_servos_after_reset(had_alarm)) return 0;  // 21
  settle_changer_tools();                           // 22
  reset_program_pointer();                          // 23

  reset_program_execution();                        // 24
  if (file_server_ready) clear_file_transfer_word();
  if (fnc_active == 1) {
    mark_file_view_changed(current_file_view);
    invalidate_file_view(current_file_view);
  }
  set_display_update_bit(1);                        // 25
  for (int16_t channel = 0; channel < servo_channel_count && channel < max_aux_axes; ++channel)
    if (aux_axis_state[channel] < 0) servo_status_letters[channel] = 'O';  // 26

  for (int16_t& state : axis_jog_states) state = 0;  // 27
  stop_manual_motion();
  handle_scroll_reference = jog_handle_count.load();

  bool aux_axis = get_setting(SETTING_AUX_AXIS_NUMBER) != 0 || (tool_changer_type() == 2 && !second_board_present.load());
  if (aux_axis) busy_wait_until(t0, 15);            // 28: keep the auxiliary link quiet
  if (fnc_active != 1) {                 // 29
    configure_serial_ports();
    flush_serial_input();
  }
  aux_axis_command_word = 0;
  busy_wait_until(t0, wait);                        // 30
  if (!digital_spindle_drive()) write_output_relay_hw(OUTPUT_RESET_SPINDLE_DRIVE, 0);  // 31

  if constexpr (is_mill) clear_orient_retry();  // 32
  set_beacon_state(0);
  last_reset_tick = tick_count.load(std::memory_order_relaxed);
  if (aux_link_flag && !read_input(INPUT_EMERGENCY_STOP)) aux_link_flag = 0;  // 33
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));  // 34

  character_feed_flag = 0;                          // 35
  feed_by_handle = 0;
  spindle_by_handle = 0;
  spindle_overheat_time = 0;
  spindle_overheat_last_tick = 0;
  home_switch_flag = 0;
  input_key_variable_pending = 0;
  if (sleep_time_left != 0) sleep_time_left = -1;
  sleep_wake_countdown = 0;

  capture_value_index = -1;                         // 36
  capture_input_number = -1;
  if constexpr (is_mill) tc_request_word = 0;
  clear_startup_step_bytes();
  if (digital_spindle_drive()) controller_spindle_parameter = par<179>();  // 37

  reset_jog_away();                                 // 38
  if constexpr (is_mill) {
    manual_tool_change_prompt(0);
    if (tool_changer_type() == 10) {
      // The cage changer's sequencer is cleared, then its door cycle returns
      // a tool left on the staging position before the next change.
      reset_side_mount_sequencer();
      start_cage_door_cycle();
    } else {
      clear_side_mount_pocket_state();
    }
  }
  reset_nuv_state();
  goto_text_cell(10, int16_t(get_screen_metric(4) - 4));  // 39
  return 0;
}

