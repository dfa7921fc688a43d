// Coolant and through-spindle coolant: the step chains a program queues and
// their run-time executor, the periodic monitor with its stop steps, the
// key-driven sequence of the jog-away state, and the coolant key. Output 5 is
// the flood pump; 19 purge, 20 pre-charge (piston), 27 TSC pump; input 4 reads
// low TSC pressure. CNC thread.
#include "executive/devices/coolant.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/jog_away.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/power_up.h"
#include "executive/startup.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_queue.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

int16_t tsc_step;
int16_t tsc_skip;
int16_t tsc_on;
int32_t manual_tsc_state;
int16_t tsc_request;
int32_t tsc_spindle_speed_limit = -1;

namespace {

constexpr int16_t TSC_SKIP_REST = 19;
constexpr int32_t KEY_TIMER_STOPPED = 1;     // the key sequence's timers: 1 is "not running"
constexpr int32_t MONITOR_TIMER_STOPPED = -1;  // the monitor's deadlines: -1 is "not running"

int32_t key_timer = KEY_TIMER_STOPPED;       // the key sequence's step deadline
int32_t key_pressure_timer = KEY_TIMER_STOPPED;  // and its pressure check
int32_t low_pressure_deadline = MONITOR_TIMER_STOPPED;
int32_t monitor_deadline = MONITOR_TIMER_STOPPED;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }
bool passed(int32_t deadline) { return now() - deadline >= 0; }

int32_t piston_seat() { return par<PAR_TSC_PISTON_SEAT>(); }
bool purge_enabled() { return (common_switch_3() & CS3_TSC_PURGE_ENABLE) != 0; }
int32_t coolant_override() { return get_setting(SETTING_COOLANT_OVERRIDE); }

bool spindle_stopped() {
  const int16_t stopped_level = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  return read_input(INPUT_DRIVE_SPINDLE_STOPPED) == stopped_level;
}

void reset_side_mount() {
  if constexpr (is_mill)
    if (tool_changer_type() == 10) reset_side_mount_sequencer();
}

// A fault stops the outputs and the program.
void stop_on_fault() {
  stop_machine_outputs(0);
  reset_side_mount();
  abort_program_on_fault();
}

void stop_spindle_outputs() {
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
}

// Steps 10 and 0: the piston off.
void release_piston(int16_t step) {
  if (read_output(OUTPUT_TSC_PRE_CHARGE) && piston_seat() != 0) {
    write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 0);
    if (step == 0) post_controller_dwell(piston_seat());
  }
  tsc_step = 0;
  tsc_skip = 0;
}

// Steps 16 and 18: pump off and purge.
void purge_line() {
  if (read_output(OUTPUT_TSC_PUMP)) {
    write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
    if (purge_enabled()) {
      write_output_relay_hw(OUTPUT_TSC_PURGE, 1);
      post_controller_dwell(par<PAR_TSC_CLNT_LINE_PURGE>());
    }
    tsc_step = 6;
  } else {
    tsc_step = 0;
  }
}

// Steps 14 and 4: the purge off.
void end_purge() {
  if (read_output(OUTPUT_TSC_PURGE) && purge_enabled()) {
    write_output_relay_hw(OUTPUT_TSC_PURGE, 0);
    tsc_step = 4;
  } else {
    tsc_step = 0;
  }
}

}  // namespace

// --- program side ---

void queue_through_spindle_coolant(int16_t type, int16_t state) {
  static constexpr int16_t on[] = {7, 1, 5, 3};
  static constexpr int16_t off[] = {17, 18, 4, 0};
  static constexpr int16_t piston[] = {10};
  static constexpr int16_t purge[] = {16, 14};
  static constexpr int16_t purge_piston[] = {16, 14, 10};
  const int16_t* steps = nullptr;
  int count = 0;
  switch (type) {
    case 4: steps = on, count = 4, tsc_on = 1; break;
    case 0: steps = off, count = 4, tsc_on = 0; break;
    case 1: steps = piston, count = 1, tsc_on = 0; break;
    case 2: steps = purge, count = 2; break;
    case 3: steps = purge_piston, count = 3, tsc_on = 0; break;
    default: return;
  }
  for (int i = 0; i < count; ++i) {
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
    queue_tsc_step_block(steps[i], state);
  }
}

void start_tsc_sequence(int32_t value, int16_t previous) {
  if (value != 0 && coolant_override() == 2) {
    tsc_step = previous;
    tsc_skip = TSC_SKIP_REST;
    return;
  }
  tsc_skip = 0;
  stop_spindle_outputs();
  // The step block itself becomes the spindle-running check and runs at once.
  motion_block_rec& r = motion_queue[motion_queue_read_index.load(std::memory_order_relaxed)];
  r.letter = 'T';
  r.code = INTERNAL_WORD_CODE;
  r.value = 180;
  block_parameter_a(r) = 10158;
  if constexpr (is_mill) execute_device_block(180);
}

void execute_tsc_step() {
  if (coolant_override() == 0) {
    post_alarm(ALARM_COOLANT_LOCKED_OFF);
    return;
  }
  motion_block_rec& r = motion_queue[motion_queue_read_index.load(std::memory_order_relaxed)];
  const int16_t previous = tsc_step;
  const int32_t value = block_parameter_a(r);
  tsc_step = int16_t(r.value);
  const bool skipping = tsc_skip == TSC_SKIP_REST;
  switch (tsc_step) {
    case 7:  // begin on; already on: the rest of the chain is skipped
      if (previous == 3) {
        tsc_step = 3;
        tsc_skip = TSC_SKIP_REST;
      } else {
        start_tsc_sequence(value, previous);
      }
      return;
    case 1:  // pre-charge the piston
      if (skipping) {
        tsc_step = previous;
      } else if (piston_seat() != 0) {
        write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 1);
        post_controller_dwell(piston_seat());
      }
      return;
    case 5:  // pump on; the controller side waits for the pressure
      if (skipping) {
        tsc_step = previous;
      } else {
        write_output_relay_hw(OUTPUT_TSC_PUMP, 1);
        prepare_controller_command(74);
        if (!restart_scan_flag) set_controller_mailbox_pending(1);
      }
      return;
    case 3:  // the spindle back on; the last step of the on chain ends the skip
      if (skipping) {
        tsc_step = previous;
        tsc_skip = 0;
      } else {
        apply_manual_spindle_command();
      }
      return;
    case 17:  // begin off; already off: the rest of the chain is skipped
      if (previous == 0) {
        tsc_step = 0;
        tsc_skip = TSC_SKIP_REST;
      } else {
        tsc_step = 7;
        start_tsc_sequence(value, previous);
      }
      return;
    case 6:
      if (value != 0 && coolant_override() == 2) tsc_skip = TSC_SKIP_REST;
      [[fallthrough]];
    case 18:  // purge
      if (tsc_skip == TSC_SKIP_REST) tsc_step = 0;
      else purge_line();
      return;
    case 16: purge_line(); return;
    case 4:  // purge off
      if (skipping) tsc_step = 0;
      else end_purge();
      return;
    case 14: end_purge(); return;
    case 0:  // piston off; the last step of the off chain (a skip stays until the next chain begins)
      if (skipping) {
        tsc_step = 0;
      } else {
        release_piston(0);
      }
      return;
    case 10: release_piston(10); return;
    default: tsc_step = 0; return;
  }
}

// --- supervision ---

void monitor_tsc() {
  switch (tsc_step) {
    case 3:  // on: the pressure must hold
      if (read_input(INPUT_LOW_TSC_PRESSURE)) {
        if (low_pressure_deadline == MONITOR_TIMER_STOPPED)
          low_pressure_deadline = now() + par<PAR_TSC_LOW_PR_FLT>() / 20;
        if (passed(low_pressure_deadline)) {
          low_pressure_deadline = MONITOR_TIMER_STOPPED;
          pending_fault_alarm.store(ALARM_LOW_TSC_PRESSURE);
          if constexpr (is_mill) clear_spindle_orient_state();
          else stop_spindle_outputs();
          stop_on_fault();
        }
      } else {
        low_pressure_deadline = MONITOR_TIMER_STOPPED;
      }
      [[fallthrough]];
    case 4:
    case 5:
    case 6:  // the draw bar must not close while the piston is seated
      if (read_input(INPUT_DRAW_BAR_CLOSED) && piston_seat() != 0) {
        if (monitor_deadline == MONITOR_TIMER_STOPPED) monitor_deadline = now() + 5;
        if (passed(monitor_deadline)) {
          monitor_deadline = MONITOR_TIMER_STOPPED;
          post_alarm(ALARM_PRECHARGE_FAILURE);
          tsc_step = 0;
          stop_on_fault();
        }
      } else {
        monitor_deadline = MONITOR_TIMER_STOPPED;
      }
      return;
    case 20:  // stop: wait for the spindle
      if (!spindle_stopped()) return;
      [[fallthrough]];
    case 21:  // pump off, purge
      write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
      if (purge_enabled()) write_output_relay_hw(OUTPUT_TSC_PURGE, 1);
      monitor_deadline = now() + par<PAR_TSC_CLNT_LINE_PURGE>() / 20;
      tsc_step = 22;
      return;
    case 22:  // end of the purge
      if (!passed(monitor_deadline)) return;
      if (purge_enabled()) write_output_relay_hw(OUTPUT_TSC_PURGE, 0);
      monitor_deadline = piston_seat() != 0 ? now() + 25 : MONITOR_TIMER_STOPPED;
      tsc_step = 23;
      return;
    case 23:  // piston off
      if (piston_seat() == 0) {
        tsc_step = 0;
        return;
      }
      if (!passed(monitor_deadline)) return;
      write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 0);
      monitor_deadline = MONITOR_TIMER_STOPPED;
      tsc_step = 0;
      return;
    case 2:
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19:
      tsc_step = 0;
      return;
    default: return;
  }
}

// --- keys ---

int16_t run_manual_tsc_step(int16_t step) {
  const bool timer_idle = key_timer == KEY_TIMER_STOPPED;
  switch (step) {
    case 7:  // stop the spindle for at least MIN SPIN DELAY TIME
      if (timer_idle) {
        key_timer = now() + par<PAR_MIN_SPIN_DELAY_TIME>() / 20;
        stop_spindle_outputs();
      } else if (passed(key_timer)) {
        key_timer = KEY_TIMER_STOPPED;
        if (manual_tsc_state == 1) return 1;
        if (manual_tsc_state == 2) return 6;
      }
      return step;
    case 1:  // pre-charge the piston
      if (piston_seat() == 0) return manual_tsc_state == 1 ? int16_t(5) : step;
      if (timer_idle) {
        key_timer = now() + piston_seat() / 20;
        write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 1);
      } else if (passed(key_timer)) {
        key_timer = KEY_TIMER_STOPPED;
        if (manual_tsc_state == 1) return 5;
      }
      return step;
    case 5:  // pump on: the pressure must settle for 5 ticks within 3000
      if (timer_idle) {
        write_output_relay_hw(OUTPUT_TSC_PUMP, 1);
        key_timer = now() + 3000;
        key_pressure_timer = now() + 5;
        return step;
      }
      if (passed(key_timer)) {
        post_alarm(ALARM_LOW_TSC_PRESSURE);
        key_timer = key_pressure_timer = KEY_TIMER_STOPPED;
        tsc_step = 21;
        manual_tsc_state = 3;
        stop_on_fault();
        return 21;
      }
      if (read_input(INPUT_LOW_TSC_PRESSURE)) {
        key_pressure_timer = now() + 5;
      } else if (passed(key_pressure_timer)) {
        key_timer = key_pressure_timer = KEY_TIMER_STOPPED;
        if (manual_tsc_state == 1) return 3;
      }
      return step;
    case 3:  // the spindle back on
      apply_manual_spindle_command();
      manual_tsc_state = 0;
      return step;
    case 6:  // pump off and purge
      if (timer_idle) {
        key_timer = now() + par<PAR_TSC_CLNT_LINE_PURGE>() / 20;
        write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
        if (purge_enabled()) write_output_relay_hw(OUTPUT_TSC_PURGE, 1);
      } else if (passed(key_timer)) {
        key_timer = KEY_TIMER_STOPPED;
        if (manual_tsc_state == 2) return 4;
        manual_tsc_state = 0;
        return 0;
      }
      return step;
    case 4:  // purge off
      if (timer_idle && purge_enabled()) write_output_relay_hw(OUTPUT_TSC_PURGE, 0);
      if (piston_seat() == 0) return manual_tsc_state == 2 ? int16_t(0) : step;
      if (timer_idle) {
        key_timer = now() + 25;
      } else if (passed(key_timer)) {
        key_timer = KEY_TIMER_STOPPED;
        if (manual_tsc_state == 2) return 0;
      }
      return step;
    case 0:  // piston off
      if (piston_seat() == 0) {
        manual_tsc_state = 0;
        return step;
      }
      if (timer_idle) {
        key_timer = now() + 25;
        write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 0);
      } else if (passed(key_timer)) {
        key_timer = KEY_TIMER_STOPPED;
        manual_tsc_state = 0;
      }
      return step;
    default:
      manual_tsc_state = 3;
      return 0;
  }
}

void handle_tsc_key() {
  if (coolant_override() == 0) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), -1);
    return;
  }
  if (!(common_switch_2() & CS2_TSC_ENABLE)) return;
  if (read_input(INPUT_DOOR_SAFETY_SWITCH)) {
    refuse_if_door_open();
    return;
  }
  if (jog_away_state != 0) {
    if (manual_tsc_state == 0) {
      run_state = 1;
      manual_tsc_state = tsc_step == 0 ? 1 : 2;
      tsc_step = 7;
    }
    // One step a pass: while the state is 1 or 2 the main loop offers the key again.
    if (manual_tsc_state != 0) tsc_step = run_manual_tsc_step(tsc_step);
    if (manual_tsc_state == 3) manual_tsc_state = 0;
    return;
  }
  if (refuse_if_alarm_or_busy(1) != 0 || require_axes_zeroed() != 0) return;
  reset_program_execution();
  if (tsc_step == 0) {
    tsc_on = 0;
    dispatch_m_code(88);
  } else {
    tsc_on = 1;
    dispatch_m_code(89);
  }
  run_state = 1;
}

void toggle_coolant() {
  if (coolant_override() == 0) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), -1);
    return;
  }
  if (!(common_switch_2() & (CS2_TSC_ENABLE | CS2_DISABLE_COOLANT_IN)) && read_input(INPUT_LOW_TSC_PRESSURE) &&
      coolant_override() == 1) {
    show_message(get_message_text(MESSAGE_LOW_COOLANT), -1);
    return;
  }
  write_output_relay_hw(OUTPUT_COOLANT_PUMP, read_output(OUTPUT_COOLANT_PUMP) ? 0 : 1);
}

void reset_coolant_words() {
  tsc_step = 0;
  tsc_skip = 0;
  tsc_on = 0;
  manual_tsc_state = 0;
  tsc_request = 0;
  tsc_spindle_speed_limit = -1;
  key_timer = KEY_TIMER_STOPPED;
  key_pressure_timer = KEY_TIMER_STOPPED;
  low_pressure_deadline = MONITOR_TIMER_STOPPED;
  monitor_deadline = MONITOR_TIMER_STOPPED;
}
