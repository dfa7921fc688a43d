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
#include "lathe/control/lathe_keys.h"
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
constexpr int16_t sub_running_bits = 0x6;      // sub_spindle_output_bits: 0x2 forward, 0x4 reverse

// Exactly one axis jogs.
bool one_axis_jogs() {
  int16_t sum = 0;
  for (int16_t a = 0; a < jog_axis_count; ++a) sum = int16_t(sum + axis_jog_states[a]);
  return sum == 1;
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
  if (machine_ready.load() == 0) return refuse_cycle_start(MESSAGE_SERVO_IS_OFF);
  if (alarm_count != 0) return refuse_cycle_start(MESSAGE_ALARM_ON);
  if (!cycle_start_mode()) return refuse_cycle_start(MESSAGE_WRONG_MODE);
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
  // 5-8. SINGLE BLOCK, a stop or a hold resumed, or a new run.
  if (!resume_or_start_run()) return 0;
  // 9.
  begin_running();
  return 0;
}

int16_t check_cycle_start_conditions() {
  // A device command the controller still carries out.
  if (controller_device_command.load() > 0x3FFF) {
    refuse_cycle_start(MESSAGE_WAIT_OR_RESET);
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
  // The hold request ends with the hold, or the supervision would enter the
  // hold again on its next pass and the program would stay held.
  hold_request.store(0);
  feed_hold_flag = 0;
  clear_display_update_bit(3);
  restore_rates_after_hold();
  if (!(display_update_mask & 0x2)) set_display_update_bit(5);
  set_beacon_state(1);
  if (get_setting(SETTING_CYC_START_FH_SAME)) poll_hold_to_run_key(1);
}

int16_t set_handle_controlled_rates() {
  if (execution_state.load() == EXEC_FEED_HOLD && !(run_mode_marks & MARK_NO_FEED_HOLD)) return 0;
  constexpr int32_t rate_word_count = 60000;
  // The lathe's own handle step (the handle keys and the remote handle set
  // it); the MILL's applied step is written only by the MILL's scan.
  const int32_t step = handle_step;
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
  const int32_t ticks = held_word(int64_t(ticks_per_second) * par<PAR_MIN_SPIN_DELAY_TIME>() / 1000);
  const int32_t t0 = tick_count.load(std::memory_order_relaxed);
  while (tick_count.load(std::memory_order_relaxed) - t0 < ticks && reset_abort_word.load() == 0) wait_pause_hw();
}
