// Program execution reset and the servo-on sequence (CNC thread). The state
// cleared here belongs to other areas; this file only knows the order in
// which it is put back. The servo-on waits are busy loops on tick_count that
// end by their tick limits even when the controller never answers.
#include "executive/execution_reset.h"
#ifndef ZELK_MILL
#include "lathe/devices/turret.h"
#endif

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/display_update.h"
#include "executive/executive_services.h"
#include "executive/machine_conditions.h"
#include "executive/display_keys.h"
#include "emulator/keys.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_supervision.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/devices/nuv.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/power_up.h"
#include "executive/devices/smoothness.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "interpreter/machine_queries.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "program/block_store.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "screen/display_task.h"
#include "screen/message_numbers.h"
#include "transfer/remote_program.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/dnc.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/block_executor.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#ifndef ZELK_MILL
#include "lathe/control/lathe_reset.h"
#endif

int16_t tool_unknown;

static bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }

// Axes whose positions the execution reset takes over: X..B, and U..T with the second board.
static bool position_axis(int16_t axis) { return axis <= 4 || (axis >= 6 && board2()); }

// Auxiliary axes the reset looks at: with the second board only axis 0 and
// those of 1-3 whose main-board axis U, V or W is disabled.
static bool reset_aux_axis(int16_t i) {
  if (!board2()) return true;
  return i == 0 || (i <= 3 && axis_disabled(int16_t(5 + i)));
}

static void settle_aux_axis(int16_t i) {
  if (i < 0 || i >= max_aux_axes || aux_axis_state[i] == 1) return;
  aux_axis_counter[i] = aux_axis_state[i] == 0 ? aux_axis_saved_position[i] : -1;
}

void reset_execution_state() {
  // 1. Interpreter run state, door hold word, tool release.
  reset_interpreter_run_state();
  clear_executing_spindle_bits();
  door_hold_word = 0;
  tool_release_active = 0;
#ifndef ZELK_MILL
  end_remote_tool_release();  // RESET and E-STOP end a release left waiting: output 24 off
#endif
  clear_display_update_bit(2);
  screen_redraw_request = -1;
  clear_cycle_running();
  // 2-3. Execution state, special block slot, local macro variables.
  execution_state = 0;
  feed_hold_flag = 0;
  special_block_slot = -1;
  clear_local_macro_variables();
  // 4. Modal codes and the motion queue.
  reset_modal_codes();
  reset_motion_queue();
  set_display_update_bit(1);
  // 5. Auxiliary axes.
  for (int16_t i = 0; i < aux_axis_count && i < max_aux_axes; ++i)
    if (reset_aux_axis(i)) settle_aux_axis(i);
  if (tool_changer_type() == 2 && !board2()) settle_aux_axis(int16_t(main_axis_count - 2));
  // 6. Positions: the graphics copy while simulating, else the commanded positions.
  bool simulating = current_display == DISPLAY_GRAPHICS && shown_display == DISPLAY_GRAPHICS &&
                    (operating_mode == MODE_MEM || operating_mode == MODE_MDI);
  for (int16_t axis = 0; axis < 10; ++axis) {
    if (!position_axis(axis)) continue;
    if (simulating) {
      take_graphics_position_as_target(axis);
    } else {
      int32_t command = axis_command_position[axis].load(std::memory_order_relaxed);
      axis_position_regs[axis][2].store(command, std::memory_order_relaxed);
      axis_targets[axis] = counts_to_units(command, axis);
      set_axis_position_copies(axis, axis_targets[axis]);
    }
    axis_jog_increment[axis] = 0;  // 7
  }
  // 8. Gear from the gear sensors.
  gear_state = get_gear_high_hw() ? 42 : (get_gear_low_hw() ? 41 : 0);
  // 9.
  if (program_view_kind == 3) program_view_kind = 2;
  set_controller_mailbox_pending(0);
  single_block_stop = 0;
  graphics_segment_type = 3;
  plot_path_segment(0);
}

// Run position: from the editor, or from the remote device file.
static void reset_run_position() {
  if (fnc_active != 1) {
    run_position = edit_position;
    run_program_index = int16_t(tail_program);
    set_run_position(run_program_index, run_position);
    remote_flags_word = 0;
    // The interpreter reads program memory again (MDI sets an FNC program aside).
    run_source_flags = int16_t(run_source_flags & ~source_from_device_mask);
    return;
  }
  if (estop_pressed_word.load() != 0) return;  // the run position stays where it was
  remote_flags_word = int16_t(remote_flags_word | 0x40);
  run_source_flags = int16_t((run_source_flags & ~source_from_device_mask) | source_from_device);
  if (operating_mode != MODE_LIST_PROG) reselect_remote_file_view();
  current_file_program = 0;
  run_program_index = 0;
  run_position = remote_file_start_position();
  set_run_position(run_program_index, run_position);
}

void reset_program_execution() {
  // 1. A store without a last program takes the current one.
  if (tail_program == 502 && current_program != tail_program) {
    tail_program = current_program;
    screen_line_offsets[0] = program_offsets[tail_program];
  }
  // 2-5.
  alarm_already_listed = 0;
  // The emulated controller stays out of the records while they are reset.
  hold_block_executor();
  word_block_pending.store(0);
  manual_motion_active = 0;
  clear_executor_run_words();
  sync_motion_board_hw();
  if (board2()) sync_second_motion_board_hw();
#ifdef ZELK_MILL
  reset_execution_state();
#else
  end_program_reset();
#endif
  mark_executor_records_free();
  // 6-7. Spindle and M-code sequences.
  clear_spindle_sequence_words();
  clear_mcode_sequence_words();
  clear_nuv_restart_record();
  if (program_view_kind < 0) set_display_update_bit(4);
  // 8-9.
  restart_scan_flag = 0;
  door_hold_active = 0;
  aux_axis_homing = 0;
  if constexpr (is_mill) clear_tc_run_words();
#ifndef ZELK_MILL
  clear_lathe_program_words();
#endif
  if (tool_changer_type() == 2 && !board2() && get_setting(SETTING_AUX_AXIS_NUMBER) == 0)
    aux_link_channel = int16_t(main_axis_count - 2);
  else
    clear_display_update_bit(3);
  // 10. Overrides.
  apply_feed_override();
  if (dryrun_override && (operating_mode == MODE_MEM || operating_mode == MODE_MDI))
    set_handle_controlled_rates();
  else
    set_rapid_override(rapid_override_pct);
  // 11-14.
  refresh_program_memory_state();
  if (operating_mode == MODE_DNC) start_dnc();
  block_axis_mask = 0;
  dnc_state = 0;
  reset_run_position();
  // 15. Smoothness left undefined by a program is set from the settings.
  program_smoothness_active = 0;
  if (is_mill && smoothness_word == -1) {
    smoothness_word = 0;
    set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1), int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));
  }
  // 16-18.
  word_done_marker.store(-2);
  controller_mailbox.program_index = -1;
  controller_mailbox.memory_position = -1;
  if (current_display != 17) track_run_position(1);
  single_block_stop = 1;
  index_jog_lock = 0;
  restore_executor_modal_word();
  release_block_executor();
}

void start_servo_on() {
  for (int16_t axis = 0; axis < 10; ++axis) {
    int32_t first = axis_position_regs[axis][0].load(std::memory_order_relaxed);
    axis_position_regs[axis][2].store(first, std::memory_order_relaxed);
    axis_position_regs[axis][1].store(first, std::memory_order_relaxed);
  }
  int16_t last = board2() ? 9 : 4;
  axis_command_position[last].store(axis_position_regs[last][0].load(std::memory_order_relaxed));
  servo_on_pending = -1;
  show_message(get_message_text(MESSAGE_PLEASE_WAIT), 0);
}

void mark_absent_aux_axes() {
  for (int16_t i = 0; i < aux_axis_count && i < max_aux_axes; ++i)
    if (aux_axis_state[i] < 0) aux_axis_motion_state[i] = 'O';
  int16_t carousel = int16_t(main_axis_count - 2);
  if (tool_changer_type() == 2 && !board2() && aux_axis_state[carousel] < 0) aux_axis_motion_state[carousel] = 'O';
}

int16_t run_servo_on() {
  // 1. An unknown tool is accepted only by changers that find it themselves.
  if (tool_unknown == -1) {
    int16_t type = tool_changer_type();
    if (type == 1 || (type >= 5 && type <= 10)) {
      tool_unknown = 0;
    } else {
      post_alarm(ALARM_CURRENT_TOOL_UNKNOWN);
      return 0;
    }
  }
  // 2-3. Sound form: only axes in use count, since an unused axis is never
  // homed and would otherwise send every servo-on into a new zero return.
  int32_t t0 = tick_count.load(std::memory_order_relaxed);
  last_tick_seen = t0;
  int16_t unzeroed = 0;
  for (int16_t axis = 0; axis < 10; ++axis)
    if (!axis_disabled(axis) && axis_zeroed[axis].load() == 0) ++unzeroed;
  if (machine_ready.load() && unzeroed == 0) {
    power_up_restart();
    return 0;
  }
  // 4.
  if (is_machine_busy()) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
    return 0;
  }
  if (alarm_count > 0) {
    show_message(get_message_text(MESSAGE_ALARM_ON), 0);
    return 0;
  }
  // 5-7. Servos on.
  int16_t was_ready = machine_ready.load();
  if (!was_ready && drive_power_ok) {
    start_servo_on();
    if constexpr (is_mill) {
      int16_t type = tool_changer_type();
      if ((type >= 5 && type <= 8) || type == 10 || (common_switch_4() & CS4_EXTRA_LARGE_TOOLS)) check_pocket_table();
    }
  }
  mark_absent_aux_axes();
  if (get_setting(SETTING_AUX_AXIS_NUMBER) != 0) wait_ticks_since(t0, 15);
  // 8-9. Zero return mode; wait for the controller's servo-on, at most 150 ticks.
  set_operating_mode(MODE_ZERO_RET, 0);
  t0 = tick_count.load(std::memory_order_relaxed);
  while (servo_on_pending && controller_servo_busy.load() != 0 &&
         tick_count.load(std::memory_order_relaxed) - t0 < 150)
    wait_pause_hw();
  if (servo_on_pending && controller_servo_busy.load() == 0 && drive_power_ok) {
    show_message("", 0);
    machine_ready.store(1);
    servo_on_pending = 0;
  }
  // 10.
  if (run_zero_return(0, was_ready) != 0) return 0;
  // 11. The program display in MEM (or stay in zero return with the switch).
  screen_redraw_request = -1;
  if (!(uint32_t(common_switch_4()) & CS4_CONVERSATIONAL)) {
    run_state_reset_flag = 1;
    program_view_kind = 1;
    set_operating_mode(MODE_MEM, 5);
  } else {
    program_view_kind = 2;
    set_operating_mode(MODE_ZERO_RET, 5);
  }
  recompute_program_pointers();
  change_display(DISPLAY_PROGRAM);
  switch_page(33);
  // 12.
  if constexpr (is_mill) tool_changer_power_up_step();
  if (manual_motion_active) queue_internal_z_block();
  if constexpr (is_mill) {
    if (tool_changer_type() == 10) side_mount_power_up_step();
  }
  return 0;
}

void reset_execution_reset_words() {
  tool_unknown = 0;
}
