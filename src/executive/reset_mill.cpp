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


// Steps 1-6: stop what runs; defer while a device sequence runs.
static bool stop_running_work() {
  reset_abort_word.store(-1);
  controller_question_pending = 0;
  block_parser_pending = 0;
  if (stop_file_and_updater_work()) alarm_page_view = 0;
  if (help_topic == 6)
    redraw_view_at_current_block();
  else
    remove_edit_cursor();
  return !(device_sequence_flags > 3 && alarm_count == 0 && !(common_switch_2() & CS2_RESET_STOPS_TL_CHGR));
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

// Step 21: servos off with the drives powered and no alarm listed when RESET
// began (a press that takes back the last alarm does only that). false: wait
// for the E-STOP cycle.
static bool start_servos_after_reset(bool had_alarm) {
  if (had_alarm || alarm_count != 0 || machine_ready.load() != 0 || !drive_power_ok) return true;
  if (ask_for_estop_cycle()) return false;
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

// Kept apart from the LATHE's reset_control (src/lathe/control/lathe_reset.cpp):
// the changer, pallet and side-mount steps; the steps both take are in
// src/executive/reset.cpp.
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
  int16_t wait = take_back_newest_alarm();          // 20: one alarm per press
  if (!start_servos_after_reset(had_alarm)) return 0;  // 21
  settle_changer_tools();                           // 22
  reset_program_pointer();                          // 23

  reset_program_execution();                        // 24
  redraw_after_reset();                             // 25
  for (int16_t channel = 0; channel < servo_channel_count && channel < max_aux_axes; ++channel)
    if (aux_axis_state[channel] < 0) servo_status_letters[channel] = 'O';  // 26

  for (int16_t& state : axis_jog_states) state = 0;  // 27
  stop_manual_motion();
  handle_scroll_reference = jog_handle_count.load();

  bool aux_axis = get_setting(SETTING_AUX_AXIS_NUMBER) != 0 || (tool_changer_type() == 2 && !second_board_present.load());
  if (aux_axis) wait_ticks_from(t0, 15);            // 28: keep the auxiliary link quiet
  end_reset_wait(t0, wait);                         // 29-31

  clear_orient_retry();                             // 32
  mark_reset_done();                                // 33
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));  // 34

  character_feed_flag = 0;                          // 35
  clear_reset_run_words();
  home_switch_flag = 0;
  input_key_variable_pending = 0;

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

