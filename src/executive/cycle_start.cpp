// Cycle start and its conditions (CNC thread). CYCLE START refuses with a
// message while the machine may not run, then either releases a handle axis
// selection, resumes a program standing at a single-block stop or a hold, or
// starts a new cycle from the program pointer. The checks of a real start
// include the cold-machine warning, shown at most once per power-on: the
// machine is cold when the days since the last power-off (from the
// battery-backed power-off date) reach COLD SPINDLE DAYS or the cabinet is
// below COLD SPINDLE TEMP.
#include "executive/cycle_start.h"

#include <cstdlib>

#include "config.h"
#include "emulator/date_time.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/bbu_layout.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/beacon.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/executive_services.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/units.h"
#include "executive/spindle.h"
#include "executive/execution_reset.h"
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
#include "pallet/pallet_changer.h"
#include "program/edit_cursor.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#ifndef ZELK_MILL
#include "lathe/control/run_time_blocks.h"
#endif

int16_t single_block_switch;
int16_t cold_by_calendar;
int16_t cold_by_temperature;
std::atomic<int32_t> controller_indexer_status;
int16_t run_state;
int16_t cycle_running;
int16_t feed_hold_flag;

// --- the steps both configurations' CYCLE STARTs share ---

namespace {

constexpr uint8_t long_names_version = 10;  // boards from this version join the view's folder and file name

bool at_program_stop() { return sync_marker_wait.load() == SYNC_WAIT_FOR_STOP; }

// Blocks queued that the executor has not yet taken.
int32_t blocks_unsent() { return motion_queue_count.load() - motion_queue_sent_count.load(); }

// The read-ahead waits at a stop record (M00, M01, the stop after M06)
// until the executor has taken it; standing there, the executor is at a
// program stop, which a feed hold does not replace. A hold inside a tool
// change also finds the read-ahead waiting, at the change's closing stop
// record still queued: that wait is not released by the resume, or the
// read-ahead would read past the unfinished change (an H word checked
// against the old tool); the executor ends it when it reaches the record.
bool standing_at_program_stop() { return at_program_stop() && execution_state.load() != EXEC_FEED_HOLD; }

// The read-ahead has waited at a program stop (M00, M01, M96, #3006) since
// the executor reached it: it reads on, and the single-block toggle starts
// afresh. On the LATHE the stop switched the spindle off with its own output
// blocks; the run goes on with the spindle of the program's last M03, M04 or
// M05, which the restore then brings back (the executor stands still at the stop).
void release_program_stop() {
  clear_execution_wait_flags();
  single_block_stop.store(1);
#ifndef ZELK_MILL
  spindle_output_bits.store(int16_t(commanded_spindle_direction.load() & 0x6));
#endif
}

// A new run from the program pointer.
void start_program_run() {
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
    // Program restart: the program is read from its start up to the cursor's
    // block (the file view's line for a device program).
    const bool from_device = (run_source_flags & source_from_device_mask) == source_from_device;
    arm_program_restart(from_device ? get_file_view_end(current_file_view) : cursor_line_block());
  }
  read_ahead_running = 1;
  read_ahead_state = READ_BLOCK;
  word_block_pending.store(0);
  single_block_stop.store(1);
  run_state = 1;
  if constexpr (is_mill) hold_request.store(0);
  execution_state.store(0);
}

}  // namespace

int16_t refuse_cycle_start(int16_t message) {
  show_message(get_message_text(message), 0);
  return 0;
}

bool cycle_start_mode() {
  return operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC ||
         (operating_mode == MODE_EDIT && current_display == DISPLAY_GRAPHICS);
}

// The spindle turns (input 83 off its stopped level) while no spindle output is on.
bool spindle_turns_uncommanded() {
  const int16_t stopped_level = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  if (read_input(INPUT_DRIVE_SPINDLE_STOPPED) == stopped_level) return false;
  const uint32_t word = digital_spindle_drive() ? spindle_drive_command_word.load() : output_word.load();
  return (word & 0x6) == 0;
}

bool resume_or_start_run() {
  // SINGLE BLOCK just switched off.
  if (single_block_switch == 1) {
    single_block_switch = 0;
    clear_display_update_bit(4);
  }
  bool resume = false;
  if (single_block_stop.load() < 0) {
    // One more block from a single-block stop.
    if constexpr (is_mill) apply_manual_spindle_command();
    single_block_stop.store(0);
    if (executing_block_state.load() == EXECUTING_SINGLE_BLOCK_END) {
      if (execution_state.load() > 0 && at_program_stop()) release_program_stop();
      execution_state.store(0);
      executing_block_state.store(0);
    }
    resume = true;
  } else if (execution_state.load() > 0 && (blocks_unsent() > 0 || at_program_stop())) {
    // From a hold with blocks still queued, or from a program stop. A feed
    // hold resumes its feed and spindles first.
    const bool stop = standing_at_program_stop();
    if (execution_state.load() == EXEC_FEED_HOLD) resume_from_feed_hold();
    execution_state.store(0);
    if (stop) release_program_stop();
    resume = true;
  }
  if (resume) {
    hold_request.store(0);
    in_position_stop.store(0);
    return true;
  }
  if (is_program_cycle_active() == 0) {
    // A new run; the spindle must not turn on its own.
    if (spindle_turns_uncommanded()) {
      post_alarm(ALARM_SPINDLE_TURNING);
      return false;
    }
    start_program_run();
    return true;
  }
  if (!(single_block_switch == -1 && !(program_flag_word & 1)) && is_machine_busy()) {
    refuse_cycle_start(MESSAGE_WAIT_OR_RESET);
    return false;
  }
  return true;
}

#ifdef ZELK_MILL
// The MILL's CYCLE START; the LATHE's is src/lathe/control/cycle_start_lathe.cpp.
namespace {

constexpr int32_t indexer_window = 1000;  // axis units (1 degree) around an index position

// CYCLE START resuming a feed hold with blocks still queued: the checks that
// only a new start needs are skipped (a hold inside a tool or pallet change,
// the spindle oriented, the pocket down, the lift frame up, would otherwise
// refuse its own resume for good).
bool resuming_hold_with_blocks_queued() {
  return execution_state.load() == EXEC_FEED_HOLD && blocks_unsent() > 0;
}

// One axis on the handle, or the V jog of X, Y and Z together.
bool handle_selection_only() {
  int16_t sum = 0;
  for (int16_t s : axis_jog_states) sum = int16_t(sum + s);
  const int16_t xyz_v = int16_t(vector_jog_active + axis_jog_states[0] + axis_jog_states[1] + axis_jog_states[2]);
  return sum == 1 || (vector_jog_active && xyz_v == 4);
}

bool cold_by_days() {
  const int32_t limit = par<PAR_COLD_SPINDLE_DAYS>();
  const uint8_t* off = bbu_array<uint8_t>(bbu::power_off_fields);
  // Sound form: no recorded power-off date, or no day limit, is no calendar reason.
  if (limit <= 0 || off[2] == 0 || off[3] == 0 || off[3] > 12) return false;
  update_clock_rec(false);
  const int32_t days = days_since_power_off(off[2], off[3], off[4], int16_t(clock_working.day),
                                            int16_t(clock_working.month + 1), int16_t(clock_working.year % 100));
  return days >= limit;
}

}  // namespace
#endif

int32_t days_since_power_off(int16_t off_day, int16_t off_month, int16_t off_year, int16_t day, int16_t month,
                             int16_t year) {
  // Years from 2000 on; a two-digit year below the stored one has wrapped past 99.
  if (year < off_year) year = int16_t(year + 100);
  clock_rec from{}, to{};
  from.day = off_day;
  from.month = off_month - 1;
  from.year = 100 + off_year;
  to.day = day;
  to.month = month - 1;
  to.year = 100 + year;
  const int64_t seconds = clock_to_seconds(&to, nullptr) - clock_to_seconds(&from, nullptr);
  return int32_t(seconds / 86400);
}

#ifdef ZELK_MILL
int16_t start_cycle() {
  // 1-5. The machine must be able to run.
  if (machine_ready.load() == 0) return refuse_cycle_start(MESSAGE_SERVO_IS_OFF);
  if (alarm_count != 0) return refuse_cycle_start(MESSAGE_ALARM_ON);
  if (!cycle_start_mode()) return refuse_cycle_start(MESSAGE_WRONG_MODE);
  if (require_axes_zeroed()) return 0;
  // The lift frame stands up in the middle of a pallet change: a feed hold
  // inside the change resumes with the frame where the change left it, so
  // only a new start checks it.
  const bool resuming_hold = resuming_hold_with_blocks_queued();
  if constexpr (is_mill)
    if (!resuming_hold && check_lift_frame_position()) return 0;
  // 6. A handle axis selection is only released; the next start runs.
  if (!handle_selection_only()) {
    // 7. The checks of a real start.
    if (check_cycle_start_conditions() < 0) return 0;
    // 8-11. SINGLE BLOCK, a stop or a hold resumed, or a new cycle.
    if (!resume_or_start_run()) return 0;
    // 12. A GRAPHICS run drives no spindle: the real one stays as it is.
    if (current_display != DISPLAY_GRAPHICS) apply_manual_spindle_command();
    if (get_setting(SETTING_CYC_START_FH_SAME)) poll_hold_to_run_key(1);
  } else {
    for (int16_t& s : axis_jog_states) s = 0;
    vector_jog_active = 0;
  }
  // 13.
  cycle_running = 1;
  forget_label_index();  // the program may have been edited while it stood
  if constexpr (is_mill) {
    manual_tool_change_prompt(4);
    // A new start forgets a cage change left marked by an interruption; the
    // resume from a feed hold inside a change keeps the mark, which the
    // change's next arm step needs (without it the step ends in 622).
    if (!resuming_hold) tc_change_active = 0;
  }
  set_beacon_state(1);
  return 0;
}

int16_t check_cycle_start_conditions() {
  // 1. A start into a running motion skips the checks, and so does the
  // resume from a feed hold with blocks still queued.
  if (is_machine_busy()) return 0;
  if (resuming_hold_with_blocks_queued()) return 0;
  // 2-3. The spindle and the tool changer.
  if (check_spindle_free()) return -1;
  if constexpr (is_mill)
    if (check_tool_changer_home()) return -1;
  int16_t result = 0;
  // 4. Through-spindle coolant pressure.
  if (!(common_switch_2() & (0x1000000 | 0x40000)) && read_input(INPUT_LOW_TSC_PRESSURE) &&
      get_setting(SETTING_COOLANT_OVERRIDE) == 1) {
    post_alarm(ALARM_LOW_TSC_PRESSURE);
    result = -1;
  }
  // 5. An indexer on A must stand on an index position.
  const int32_t spacing = par<PAR_A_INDEXER_INCREMENT>();
  if (spacing > 1 && !(par<PAR_A_SWITCHES>() & SW_DISABLED)) {
    const int32_t a = counts_to_units(axis_position_regs[3][0].load(), 3) % spacing;
    const int32_t off = a < 0 ? a + spacing : a;
    const bool on_index = off <= indexer_window || spacing - off <= indexer_window;
    if (!on_index || !(controller_indexer_status.load() & CONTROLLER_INDEXER_IN_POSITION)) {
      post_alarm(ALARM_INDEXER_OUT_OF_POSITION);
      result = -1;
    }
  }
  // 6. The cold machine: the warning once per power-on refuses this start.
  if (cold_by_days()) cold_by_calendar = 1;
  if (cabinet_temp_f < par<PAR_COLD_SPINDLE_TEMP>()) cold_by_temperature = 1;
  if ((cold_by_calendar || cold_by_temperature) && warm_up_warning_flag.load() == 0) {
    show_warmup_warning();
    warm_up_warning_flag.store(1);
    result = -1;
  }
  return result;
}
#endif

void reset_cycle_start_words() {
  single_block_switch = 0;
  cold_by_calendar = 0;
  cold_by_temperature = 0;
  controller_indexer_status.store(0);
  feed_hold_flag = 0;
}

void reset_cycle_state_words() {
  run_state = 0;
  cycle_running = 0;
  // serial_numbering_enabled is the lathe motion blocks' word, reset with them.
}
