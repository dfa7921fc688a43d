// The lathe's CYCLE START, its checks and the resume from a feed hold (CNC
// thread). CYCLE START refuses with a message while the machine may not run,
// releases a single jogged axis, goes on from a single-block stop or a held
// run, or starts a new run from the program pointer. The resume from a feed
// hold brings the spindles back before the feed goes on.
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/devices/beacon.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_queue.h"
#include "interpreter/program_restart.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_control.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/program_run.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/spindle_io.h"
#include "lathe/devices/turret.h"
#include "lathe/execution/motion_blocks.h"
#include "program/edit_cursor.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"

namespace {

constexpr int16_t jog_axis_count = 9;          // X Y Z A B C U V W
constexpr int16_t turret_type_checked = 4;     // the turret whose position CYCLE START checks
constexpr uint8_t long_names_version = 10;     // boards from this version join the view's folder and file name
constexpr int16_t sub_running_bits = 0x6;      // sub_spindle_output_bits: 0x2 forward, 0x4 reverse

int16_t refuse(int16_t message) {
  show_message(get_message_text(message), 0);
  return 0;
}

bool run_mode() {
  return operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC ||
         (operating_mode == MODE_EDIT && current_display == DISPLAY_GRAPHICS);
}

// Exactly one axis jogs.
bool one_axis_jogs() {
  int16_t sum = 0;
  for (int16_t a = 0; a < jog_axis_count; ++a) sum = int16_t(sum + axis_jog_states[a]);
  return sum == 1;
}

// The spindle turns (input 83 off its stopped level) while no spindle output is on.
bool spindle_turns_uncommanded() {
  const int16_t stopped_level = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  if (read_input(INPUT_DRIVE_SPINDLE_STOPPED) == stopped_level) return false;
  const uint32_t word = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  return (word & 0x6) == 0;
}

bool at_program_stop() { return sync_marker_wait.load() == SYNC_WAIT_FOR_STOP; }

// The read-ahead waited at a program stop (M00, M01, M96): it reads on, and
// the single-block toggle starts afresh. The stop switched the spindle off
// with its own output blocks; the run goes on with the spindle of the
// program's last M03, M04 or M05, which the restore then brings back (the
// executor stands still at the stop).
void release_program_stop() {
  clear_execution_wait_flags();
  single_block_stop.store(1);
  spindle_output_bits.store(int16_t(commanded_spindle_direction.load() & 0x6));
}

// Step 8: a new run from the program pointer.
void start_new_run() {
  this_cycle_time = 0;
  const bool device = fnc_active == 1;
  // Older boards open the device file by the view's path alone.
  if (device && file_board_version_major < long_names_version)
    set_file_program_path(get_file_view_path(current_file_view));
  if (run_state == 1) reset_program_execution();
  if (device) file_view_read_end = get_file_view_end(current_file_view);
  clear_execution_wait_flags();
  // The tracking starts from the run position before a restart moves the
  // program back to its start.
  track_run_position(1);
  if (set_cycle_start_position() < 0) {
    // Program restart: the program is read from its start up to the cursor's block.
    const bool from_device = (run_source_flags & source_from_device_mask) == source_from_device;
    arm_program_restart(from_device ? get_file_view_end(current_file_view) : cursor_line_block());
  }
  read_ahead_running = 1;
  read_ahead_state = READ_BLOCK;
  word_block_pending.store(0);
  single_block_stop.store(1);
  run_state = 1;
  execution_state.store(0);
}

// Step 9: the spindle back, the turret checked, the cycle running.
void begin_running() {
  // A door-closing sequence brings the spindle back when it starts the cycle.
  if (cycle_start_sequence == 0) restore_spindle_state();
  if (get_setting(SETTING_CYC_START_FH_SAME)) poll_hold_to_run_key(1);
  if (tool_changer_type() == turret_type_checked) check_turret_position();
  cycle_running = 1;
  forget_label_index();  // the program may have been edited while it stood
  clear_hold_state();  // a run lets go of an earlier hold or fault stop
  serial_numbering_enabled = 1;  // a run's blocks get their own serials
  set_beacon_state(1);
}

}  // namespace

int16_t start_cycle() {
  // 2. The machine must be able to run.
  if (machine_ready.load() == 0) return refuse(MESSAGE_SERVO_IS_OFF);
  if (alarm_count != 0) return refuse(MESSAGE_ALARM_ON);
  if (!run_mode()) return refuse(MESSAGE_WRONG_MODE);
  if (require_axes_zeroed()) return 0;
  // 3. One jogging axis is only stopped; the cycle-running flag is set. A
  // handle axis that JOG armed while nothing moves is not jogging: its
  // selection is let go and the start goes on.
  if (one_axis_jogs()) {
    for (int16_t a = 0; a < jog_axis_count; ++a) axis_jog_states[a] = 0;
    if (is_machine_in_motion() != 0) {
      begin_running();
      return 0;
    }
  }
  // 4.
  leave_manual_axis_mode();
  if (check_cycle_start_conditions() < 0) return 0;
  // 5. SINGLE BLOCK just switched off.
  if (single_block_switch == 1) {
    single_block_switch = 0;
    clear_display_update_bit(4);
  }
  if (single_block_stop.load() < 0) {
    // 6. One more block from a single-block stop.
    single_block_stop.store(0);
    if (executing_block_state.load() == EXECUTING_SINGLE_BLOCK_END) {
      if (execution_state.load() > 0 && at_program_stop()) release_program_stop();
      execution_state.store(0);
      executing_block_state.store(0);
    }
    hold_request.store(0);
    in_position_stop.store(0);
  } else if (execution_state.load() > 0 &&
             (motion_queue_count.load() - motion_queue_sent_count.load() > 0 || at_program_stop())) {
    // 7. From a hold with blocks still queued, or from a program stop. A feed
    // hold resumes its feed and spindles first.
    if (execution_state.load() == EXEC_FEED_HOLD) resume_from_feed_hold();
    const bool stop = at_program_stop();
    execution_state.store(0);
    if (stop) release_program_stop();
    hold_request.store(0);
    in_position_stop.store(0);
  } else if (is_program_cycle_active() == 0) {
    // 8. A new run; the spindle must not turn on its own.
    if (spindle_turns_uncommanded()) {
      post_alarm(ALARM_SPINDLE_TURNING);
      return 0;
    }
    start_new_run();
  } else if (!(single_block_switch == -1 && !(program_flag_word & 1)) && is_machine_busy()) {
    return refuse(MESSAGE_WAIT_OR_RESET);
  }
  // 9.
  begin_running();
  return 0;
}

int16_t check_cycle_start_conditions() {
  // A device command the controller still carries out.
  if (controller_device_command.load() > 0x3FFF) {
    refuse(MESSAGE_WAIT_OR_RESET);
    return -1;
  }
  // A start into running motion goes on without the gearbox check.
  if (is_machine_busy()) return 0;
  return check_gear_for_spindle();
}

void resume_from_feed_hold() {
  restore_spindle_state();
  restore_secondary_spindle();
  if (tool_changer_type() == turret_type_checked) check_turret_position();
  // The door hold ends with the hold it raised, or the supervision would raise it again.
  door_hold_active = 0;
  feed_hold_flag = 0;
  clear_display_update_bit(3);
  if (!dryrun_override) {
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
  } else {
    set_handle_controlled_rates();
  }
  if (execution_state.load() == EXEC_FEED_HOLD) execution_state.store(0);
  if (!(display_update_mask & 0x2)) set_display_update_bit(5);
  set_beacon_state(1);
  if (get_setting(SETTING_CYC_START_FH_SAME)) poll_hold_to_run_key(1);
}

int16_t set_handle_controlled_rates() {
  if (execution_state.load() == EXEC_FEED_HOLD && !(run_mode_marks & MARK_NO_FEED_HOLD)) return 0;
  constexpr int32_t rate_word_count = 60000;
  const int32_t step = handle_step_applied;
  for (int16_t a = 0; a < jog_axis_count; ++a) send_motion_word_hw(units_to_counts(step * 1000, a), rate_word_count, a);
  controller_rate_mode = 3;
  int32_t factor = (step * 65536 / 250 + 2) / 4;
  if (factor < 2) factor = 2;
  controller_handle_scale = factor;
  return 0;
}

void restore_secondary_spindle() {
  if (!(common_switch_3() & LCS3_SUBSPINDLE)) return;
  const int16_t remembered = sub_spindle_running_direction > 0 ? 2 : sub_spindle_running_direction < 0 ? 4 : 0;
  if ((sub_spindle_output_bits.load() & sub_running_bits) != remembered && restart_mode != -2) {
    if (remembered == 2) {
      write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
      write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
      sub_spindle_output_bits.store(2);
      sub_spindle_direction = 1;
    } else if (remembered == 4) {
      write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
      write_secondary_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 1);
      sub_spindle_output_bits.store(4);
      sub_spindle_direction = -1;
    } else {
      stop_secondary_spindle();
    }
  }
  // The spindle comes up to speed before the feed goes on.
  const int32_t ticks = int32_t(ticks_per_second) * par<PAR_MIN_SPIN_DELAY_TIME>() / 1000;
  const int32_t t0 = tick_count.load(std::memory_order_relaxed);
  while (tick_count.load(std::memory_order_relaxed) - t0 < ticks && reset_abort_word.load() == 0) wait_pause_hw();
}
