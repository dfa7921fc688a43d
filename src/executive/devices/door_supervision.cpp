// Door, spindle-load and tool-clamp supervision. With a safety circuit the
// door lock (output 23) is unlocked only while the spindle stands and the
// machine rests, and a door opened while locked is a lock failure. The load
// monitor keeps each tool's highest load and acts on its limit: an alarm, a
// feed hold, a beep, or the automatic feed that steps the feed override down
// and back up. CNC thread; the per-tool load tables are battery-backed.
#include "executive/devices/door_supervision.h"

#include <cmath>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "diagnostics/tool_load.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "offsets/tool_management.h"
#include "pages/operator_pages.h"
#include "toolchanger/tool_changer.h"

// Each supervision routine here polls: it reads inputs and mode words afresh, combines them with a
// few words kept between passes, then drives an output, posts an alarm or sets a word for others
// to act on. Time is kept either in counters fed with the caller's elapsed ticks or as deadlines
// against the tick count. The routines meet in door_hold_active, which door supervision and the
// clamp check set and which the hold request and the automatic feed respect. An off-index rotary
// axis blocks the cycle through get_cycle_door_state, as a missing door permission does.
int16_t door_hold_word;
int16_t spindle_load_pct;
int16_t spindle_settle_timer;
int32_t autofeed_deadline;
int16_t autofeed_step_up;
int16_t autofeed_step_down;
int16_t clamp_fault_count;

namespace {

int16_t orient_release_ticks;  // how long the station asks to release the orientation
int32_t orient_release_last_tick;

constexpr int16_t DOOR_LOCK_KEEP = 1;
constexpr int16_t DOOR_LOCK_UNLOCK = 2;
constexpr int16_t DOOR_LOCK_LOCK = 3;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

bool spindle_stopped() {
  // The configuration bit picks the level that means stopped, so the input must be compared with
  // it and not just tested for nonzero.
  const int16_t stopped_level = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  return read_input(INPUT_DRIVE_SPINDLE_STOPPED) == stopped_level;
}

int16_t door_unlocked_level() { return (common_switch_3() & CS3_DOOR_SAFETY_SW_INV) ? 1 : 0; }
// Judged from the output level, not from a sensor: with the inverting bit set, 1 is unlocked and 0
// is locked.
bool door_lock_locked() { return read_output(OUTPUT_CE_DOOR_LOCK) != door_unlocked_level(); }

bool at_single_block_stop() {
  return cycle_running && single_block_stop == -1 && check_axis_faults() == 0 && controller_device_command.load() == 0;
}

// The controller is busy with a move, or holds for a door hold it has not taken yet.
bool controller_busy_or_held() {
  return (controller_mailbox.busy.load() & 0x2) || (door_hold_active && !(hold_request.load() & 0x2));
}

void send_limited_feed_override() {
  applied_feed_override = feed_override;
  // 655.36 is 65536 / 100, so 100 percent becomes 65536 and 50 percent 32768.
  controller_feed_override_word = int32_t(std::lround(feed_override * 655.36));
}

}  // namespace

// --- door ---

void supervise_door() {
  // The current state is handed back in so that it is recomputed from this pass's inputs; it is
  // read again below because this call may change it.
  update_door_state(get_door_state());
  const bool door_open = read_input(INPUT_DOOR_SAFETY_SWITCH) != 0;
  if (get_door_state() == -1 && !door_open && spindle_stopped()) {
    const bool resting = is_machine_busy() == 0 || jog_away_state != 0;
    // Kept: the DNC continuation word is not kept by this control, so it counts as 0.
    const bool may_unlock = resting || at_single_block_stop() || execution_state == 1;
    // If unlocking is not allowed, the lock is commanded only with no tool release active and a
    // display other than graphics; otherwise this branch commands neither.
    if (may_unlock) drive_door_lock_output(DOOR_LOCK_UNLOCK);
    else if (!tool_release_active && current_display != DISPLAY_GRAPHICS) drive_door_lock_output(DOOR_LOCK_LOCK);
  } else if (get_door_state() == -1 && !door_open) {
    if (!tool_release_active && current_display != DISPLAY_GRAPHICS) drive_door_lock_output(DOOR_LOCK_LOCK);
  } else {
    // Reached with the door open or with any door state but -1. Clearing jog_lock makes the stop
    // happen once per lock, not on every pass.
    if (jog_lock == -1) {
      stop_manual_motion();
      jog_lock = 0;
    }
    // The operator station asks to release the spindle orientation for more than 5 ticks.
    if ((operator_station_image[19] & 0x05) == 0x05 && (operator_station_image[24] & 0x20)) {
      // The ticks add up over passes, and a pass here that finds the request gone starts the count
      // again from 0.
      orient_release_ticks = int16_t(orient_release_ticks + (now() - orient_release_last_tick));
      if (orient_release_ticks > 5) stop_spindle_for_supervision();
    } else {
      orient_release_ticks = 0;
    }
    orient_release_last_tick = now();
    if (door_open && door_lock_locked()) {
      if (common_switch_4() & CS4_SAFETY_SWITCH) {
        door_hold_active = -1;
        door_hold_word = -1;
      } else {
        post_alarm(ALARM_DOOR_LOCK_FAILURE);
        stop_spindle_for_supervision();
        tsc_step = 0;
        reset_program_execution();
      }
    }
    // With the door open and the spindle still turning neither is commanded: locking then would
    // make the next pass see an open door with the lock on, which is the lock failure tested
    // above.
    if (spindle_stopped()) drive_door_lock_output(DOOR_LOCK_UNLOCK);
    else if (!door_open) drive_door_lock_output(DOOR_LOCK_LOCK);
  }
  drive_door_lock_output(DOOR_LOCK_KEEP);
}

int16_t get_cycle_door_state() {
  // The index check comes first, so manual motion does not excuse an axis off its index.
  if (rotary_off_index() == -1) return -1;
  if (manual_motion_active) return 0;
  // Only a full permission lets the cycle run; the restricted value 1 blocks it just as 0 does.
  return get_interlock_permission(INTERLOCK_CYCLE) == -1 ? int16_t(0) : int16_t(-1);
}

void request_door_hold(int16_t door, int16_t busy) {
  if (!door || !busy || tool_release_active) return;
  // The override setting counts only while the configuration bit is clear; with the bit set the
  // hold is requested whatever the setting says.
  if (!(common_switch_1() & CS1_DOOR_STOP_SPINDLE) && get_setting(SETTING_DOOR_HOLD_OVERRIDE) == 1) return;
  if (manual_motion_active || door_hold_active) return;
  if ((operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) && jog_axis >= 5) return;
  door_hold_word = -1;
  set_display_update_bit(2);
}

// --- spindle load ---

int16_t autofeed_step(int32_t parameter) {
  // The result is never 0, so a step always moves the feed: 250 gives 10, 57 gives 5, and 0 or a
  // negative value gives 1.
  if (parameter > 100) return 10;
  if (parameter < 10) return 1;
  return int16_t(parameter / 10);
}

int16_t supervise_spindle_load(int16_t elapsed) {
  const uint32_t raw = digital_spindle_drive() ? analog_registers[ANALOG_VECTOR_SPINDLE_LOAD].load()
                                               : analog_registers[ANALOG_COOLANT_LEVEL].load();
  // Adding 41779, half the divisor, rounds to the nearest percent. A raw 0x80000000 gives 8388608
  // after the shift and so 100; the largest raw value gives 201, which fits the word.
  spindle_load_pct = int16_t(((raw >> 8) + 41779u) / 83558u);
  if (read_input(INPUT_DRIVE_SPINDLE_AT_SPEED)) {
    spindle_settle_timer = 25;
  } else {
    spindle_settle_timer = int16_t(spindle_settle_timer - elapsed);
    // The load is judged only at exactly 0, so an overshoot must be cut off: with 10 elapsed per
    // pass the timer runs 25, 15, 5, 0.
    if (spindle_settle_timer < 0) spindle_settle_timer = 0;
  }
  const int16_t t = tool_in_spindle.load();
  int32_t limit = 0;
  int32_t action = get_setting(SETTING_TOOL_OVERLOAD_ACTION);
  // Sound form: the per-tool tables are read and written only for tools 1..200.
  const bool valid_tool = t >= 1 && t <= 200;
  if (valid_tool) limit = tool_load_limit[t - 1];
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && active_tool_group_code >= 1000 && active_tool_group_code <= 2999) {
    // A group that is found replaces both the limit and the action; otherwise the tool's own limit
    // and the setting stand.
    const int16_t g = find_tool_group(active_tool_group_code);
    if (g > 0) {
      limit = group_allowed_load[g - 1];
      action = group_load_action[g - 1];
    }
  }
  const int16_t device = controller_device_command.load();
  const int16_t z_jog = axis_jog_states[2];
  const bool cutting = device == 1 || device == 2 || z_jog == 10 || z_jog == 11;
  const bool busy = is_machine_busy() != 0;
  if (valid_tool && cutting && (common_switch_1() & CS1_SPINDLE_LOAD_MONITOR) && spindle_settle_timer == 0) {
    // The top bit is left out of the comparison, and storing a new maximum clears it. This happens
    // even when the limit is 0, which only disables the actions.
    if (spindle_load_pct > int16_t(tool_load_max[t - 1] & 0x7FFF)) tool_load_max[t - 1] = uint16_t(spindle_load_pct);
    if (action == 3 && limit != 0) {
      if (!controller_busy_or_held()) {
        // The operator's override is saved only on entry; saving it again later would keep an
        // already lowered value as the one to return to.
        if (load_limit_active == 0 && busy) {
          autofeed_deadline = now() + 5;
          load_limit_active = -1;
          saved_feed_override = feed_override;
          autofeed_step_up = autofeed_step(par<PAR_AUTOFEED_STEP_UP>());
          autofeed_step_down = autofeed_step(par<PAR_AUTOFEED_STEP_DOWN>());
        }
        const int32_t floor = par<PAR_AUTOFEED_MIN_LIMIT>();
        if (now() - autofeed_deadline > 0) {
          // With a limit of 80, a load of 85 lowers the feed and one below 76 raises it. From 76
          // to 80 it stays put, which keeps it from hunting around the limit.
          if (spindle_load_pct > limit && feed_override > floor) {
            autofeed_deadline = now() + 5;
            const int32_t lowered = feed_override - autofeed_step_down;
            // The last step is cut short at the floor: 45 less 10 with a floor of 40 gives 40.
            feed_override = int16_t(lowered > floor ? lowered : floor);
            send_limited_feed_override();
          } else if (spindle_load_pct < 0.95 * limit && feed_override < saved_feed_override) {
            autofeed_deadline = now() + 5;
            const int32_t raised = feed_override + autofeed_step_up;
            feed_override = int16_t(raised < saved_feed_override ? raised : saved_feed_override);
            send_limited_feed_override();
          }
        }
      }
    } else if (limit != 0 && spindle_load_pct > limit) {
      if (action == 0) {
        post_alarm(ALARM_TOOL_LOAD_EXCEEDED);
        abort_program_on_fault();
        stop_spindle_for_supervision();
      } else if (action == 1) {
        door_hold_word = 0;
        clear_display_update_bit(2);
      } else if (action == 2 && busy_lamp_state != -2) {
        busy_lamp_state = -2;
      }
    }
  }
  // Kept outside the cutting test so that the saved override also comes back once cutting has
  // ended or the tool no longer qualifies.
  if (load_limit_active) {
    bool moving = false;
    for (int a = 0; a < 5; ++a) moving = moving || axis_jog_states[a] == 2;
    if (!busy || action != 3 || limit == 0 || moving) {
      load_limit_active = 0;
      feed_override = saved_feed_override;
      if (!controller_busy_or_held()) send_limited_feed_override();
    }
  }
  return 0;
}

// --- tool clamp and rotary index ---

void supervise_tool_clamp(int16_t elapsed) {
  // Both switches must agree; if they contradict each other the tool does not count as released.
  const bool released = read_input(INPUT_DRAW_BAR_OPEN) && !read_input(INPUT_DRAW_BAR_CLOSED);
  int16_t drive_kind = 0;
  if constexpr (is_mill) drive_kind = tc_class;
  const bool fault = read_input(INPUT_TOOL_CHANGER_IN) && axis_jog_states[2] == 2 &&
                     axis_command_position[2].load() > 0 && get_parameter_by_number(64) > 0 && !released &&
                     drive_kind != 1;
  if (!fault) {
    clamp_fault_count = 0;
    return;
  }
  // With 1 tick per pass, three passes fill the count and the fourth posts the alarm. One pass
  // without the fault starts over.
  if (clamp_fault_count < 3) {
    clamp_fault_count = int16_t(clamp_fault_count + elapsed);
    return;
  }
  door_hold_active = -1;
  post_alarm(read_input(INPUT_LOW_AIR_PRESSURE) ? ALARM_LOW_AIR_DURING_ATC : ALARM_TOOL_CLAMP_FAULT);
}

int16_t rotary_off_index() {
  if (!(common_switch_2() & CS2_FRONT_DOOR) || !read_input(INPUT_TOOL_UNCLAMP_REMOTE)) return 0;
  if (axis_state_words[3].load() != 0) return -1;
  int32_t step = par<PAR_A_RATIO>();
  const int32_t switches = axis_switches(3);
  if (switches & SW_SCALE_FACT_X) {
    static constexpr int32_t divisors[4] = {3, 5, 7, 9};
    // The top two switch bits select the divisor, and this division truncates before the
    // multiplication below, so the order affects the step.
    step /= divisors[(uint32_t(switches) >> 30) & 3];
  }
  step *= par<PAR_ROTARY_AXIS_INCRMNT>();
  // A zero step would divide by zero in the remainder below, so it counts as on index.
  if (step == 0) return 0;
  if (step < 0) step = -step;
  int32_t position = axis_position_regs[3][1].load();
  if (position < 0) position = -position;
  const int32_t pos = position % step;
  const int32_t allowed = par<PAR_MAX_ROT_AXIS_ALLOW>();
  // The distance to the nearer index position decides. With a step of 1000 and 5 allowed, 2003 and
  // 1998 pass, while 2500 gives -1.
  return pos != 0 && pos > allowed && step - pos > allowed ? int16_t(-1) : int16_t(0);
}

// load_limit_active and saved_feed_override also steer the automatic feed but are not reset here.
void reset_door_supervision_words() {
  door_hold_word = 0;
  spindle_load_pct = 0;
  spindle_settle_timer = 0;
  autofeed_deadline = 0;
  autofeed_step_up = 0;
  autofeed_step_down = 0;
  clamp_fault_count = 0;
  orient_release_ticks = 0;
  orient_release_last_tick = 0;
}
