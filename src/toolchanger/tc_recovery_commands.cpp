// The manual commands of the side-mount recoveries: the arm (ATC FWD/REV),
// the carousel (LEFT/RIGHT), the pocket (UP/DOWN), the air door (END), the
// staging shuttle of the cage changer (PAGE UP/DOWN, F1), Z upwards (KEY JOG
// Z PLUS) and the tool release; the arm and pocket routines and the answer
// helpers the recovery steps share. A command that queues blocks or moves an
// axis acts only while no machine step runs and the queue is drained; a key
// that cannot be served is consumed. CNC thread only.
#include "toolchanger/tool_changer.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "diagnostics/online_monitor.h"
#include "executive/block_builders.h"
#include "pages/manual_jog.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "program/edit_cursor.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/apc_sequence.h"
#include "toolchanger/cage_changer.h"

int16_t tc_recovery_release_used_basic;
int16_t bump_dir;
int16_t tc_recovery_fault_code;

namespace {

constexpr int32_t ONE_TURN = 360000;  // 0.001 degree
constexpr int16_t PROMPT_ARM_HOME = 132, PROMPT_ARM_AT_ORIGIN = 386, PROMPT_ARM_AT_CLAMP = 387,
                  PROMPT_BETWEEN_POCKETS = 389, PROMPT_TOOL_RELEASE = 390, PROMPT_POCKET_IS_DOWN = 391,
                  PROMPT_BUMPING_UNSAFE = 467, PROMPT_UP_DOWN = 382, PROMPT_PKT_DOWN = 383;
constexpr int16_t TC_FAULT_SHUTTLE_EMPTY = 15;  // the cage recovery's fault: the shuttle holds no tool
constexpr int16_t CAGE_RECOVERY_FAULT_STEP = 58;

bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
int16_t type() { return tool_changer_type(); }
bool debug_mode() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }
void say(int16_t message) { show_message(get_message_text(message), 0); }
void say_prompt(int16_t prompt) { show_message(get_prompt_text(prompt), 0); }
bool pocket_up() { return in(INPUT_TOOL_CHANGER_IN) && !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR); }
bool pocket_down_out() { return !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR); }

// The common start of a continuous Z+ jog at the controller's jog speed.
void start_z_up_jog(int16_t release_used) {
  if (!in(INPUT_DRAW_BAR_OPEN) && release_used == 0) {
    say(MESSAGE_TOOL_CLAMP);
    return;
  }
  handle_jog_word = 0;
  controller_jog_word = int32_t((uint32_t(controller_jog_word) & 0x00FFFFFFu) | 0xFF000000u);
  jog_rate_counts = mul_div(mul_div(10 * 65536, get_axis_parameter(KIND_RATIO, AXIS_Z), axis_unit_scale[AXIS_Z]),
                            jog_rate, 100);
  controller_jog_word = int32_t(uint32_t(controller_jog_word) & 0x00FFFFFFu);
  clear_axis_jog_states();
  axis_jog_states[AXIS_Z] = JOG_STATE_KEY;
}

void shuttle_key(int16_t key) {
  if (in(INPUT_TOOL_CHANGER_IN) || !in(INPUT_ARM_AT_ORIGIN)) say_prompt(PROMPT_BUMPING_UNSAFE);
  const bool pocket_down = !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR);
  const bool arm_home = in(INPUT_ARM_AT_ORIGIN);
  if (key == KFUN1) {
    if (!in(INPUT_SHUTTLE_AWAY)) {
      say_prompt(PROMPT_ARM_HOME);
    } else if (pocket_down && arm_home) {
      if (shuttle_tool != 0) {
        queue_shuttle_block(-2);
      } else {
        show_message("SHT HAS NO TOOL", 0);
        tc_recovery_fault_code = TC_FAULT_SHUTTLE_EMPTY;
        tc_recovery_step = CAGE_RECOVERY_FAULT_STEP;
      }
    }
    return;
  }
  if (debug_mode() || (pocket_down && arm_home)) queue_shuttle_block(key == KPUP ? 1 : -1);
}

}  // namespace

int16_t recovery_drained() {
  return machine_step_code == 0 && motion_queue_count.load() <= motion_queue_sent_count.load() ? 1 : 0;
}

void handle_side_mount_recovery_key() {
  const int16_t key = current_key;
  switch (key) {
    case KLEFT:
    case KRIGHT: bump_carousel(key); break;
    case KUP:
      if (in(INPUT_TOOL_CHANGER_OUT) && recovery_drained()) move_pocket_by_output(1);
      break;
    case KDOWN:
      if (par<PAR_TC_AIR_DOOR_TYPE>() == 3 && in(INPUT_APC_DOOR)) {
        say(MESSAGE_DOOR_IS_CLOSED);
      } else if (par<PAR_CAROUSEL_TYPE>() == 2 && debug_mode() && recovery_drained() &&
                 get_carousel_axis_status() == 0) {
        set_pocket_solenoid(-1);
      } else if (is_carousel_moving()) {
        say_prompt(PROMPT_BETWEEN_POCKETS);
      } else if (in(INPUT_TOOL_CHANGER_IN) && recovery_drained()) {
        queue_pocket_block(-2);
      }
      break;
    case KEND:
      if (par<PAR_AIR_TC_DOOR_DELAY>() == 0 || !recovery_drained()) break;
      if (in(INPUT_APC_DOOR)) {
        drive_tc_door(1);
        screen_restart_flag = -1;
      } else if (in(INPUT_ARM_AT_ORIGIN)) {
        drive_tc_door(-1);
        screen_restart_flag = -1;
      } else {
        say(MESSAGE_ARM_NOT_AT_ORGN);
      }
      break;
    case KPUP:
    case KPDOWN:
    case KFUN1:
      if (type() == 10 && recovery_drained()) shuttle_key(key);
      break;
    case KJOGZP: jog_z_up_for_recovery(); break;
    case KTOOLF:
    case KTOOLR:
      if (recovery_drained()) bump_tool_arm(key == KTOOLF ? 1 : -1);
      break;
    case KZORIG:
      if (debug_mode()) move_to_tool_change_position();
      break;
    case KTLR: toggle_tool_release(); break;
    default: break;
  }
  current_key = 0;
}

void handle_arm_bump_keys() {
  if (recovery_drained()) {
    if (current_key == KTOOLF) bump_tool_arm(1);
    else if (current_key == KTOOLR) bump_tool_arm(-1);
  }
  current_key = 0;
}

void bump_tool_arm(int16_t dir) {
  const int16_t t = type();
  if (t == 5) {
    queue_arm_bump_block(dir);
    return;
  }
  if (t != 6 && t != 10) return;
  if (t == 10 && in(INPUT_SHUTTLE_AWAY)) say_prompt(PROMPT_BUMPING_UNSAFE);
  const int16_t axis = side_mount_arm_axis();
  int32_t step = par<PAR_ARM_BUMP_TIME>();
  if (dir == 1) step = -step;
  const int32_t old_target = axis_targets[axis];
  int32_t target = old_target + step;
  if (target / ONE_TURN != 0) {
    // Past a whole turn: the arm goes to the turn, then the axis count is
    // unwound by the whole turns so the arm stays within one turn.
    queue_arm_axis_move(target > 0 ? ONE_TURN : -ONE_TURN, axis);
    queue_axis_offset_block(axis, units_to_counts((target / ONE_TURN) * -ONE_TURN, axis));
    return;
  }
  if ((old_target < 0 && target > 0) || (old_target > 0 && target < 0)) target = 0;
  queue_arm_axis_move(target, axis);
}

void queue_arm_axis_move(int32_t position, int16_t axis) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;
  if (axis == AXIS_B || axis == AXIS_T) {
    r.kind[axis] = 2;
    r.target[axis] = position;
    axis_targets[axis] = position;
  }
  last_move_was_feed = 0;
  commit_motion_block();
}

int16_t is_arm_at_origin() {
  const int16_t t = type();
  if (t == 6 || t == 10) {
    const int32_t target = axis_targets[side_mount_arm_axis()];
    return in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP) && target <= 10000 && target >= -10000 ? 1 : 0;
  }
  return in(INPUT_ARM_AT_STOP) && in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP) ? 1 : 0;
}

void draw_arm_position_status() {
  const int16_t t = type();
  if (t != 6 && t != 10) return;
  const bool origin = in(INPUT_ARM_AT_ORIGIN), clamp = in(INPUT_ARM_AT_CLAMP);
  if (origin && !clamp) print_recovery_prompt(PROMPT_ARM_AT_ORIGIN, 30, 20, 26);
  else if (clamp && !origin) print_recovery_prompt(PROMPT_ARM_AT_CLAMP, 30, 20, 26);
  else print_text_field("", 30, 20, 26, 0, 0);
}

void bump_carousel(int16_t key) {
  if (!recovery_drained()) return;
  if (pocket_up()) {
    if (tc_target_pocket < 0) tc_target_pocket = 0;
    bump_dir = key == KRIGHT ? 1 : -1;
    if (par<PAR_CAROUSEL_TYPE>() < 2) queue_carousel_bump_block(bump_dir);
    else if (par<PAR_CAROUSEL_TYPE>() == 2) bump_servo_carousel(bump_dir);
    return;
  }
  if (out(OUTPUT_TOOL_CHANGER_DOOR)) set_pocket_solenoid(1);
  say_prompt(PROMPT_POCKET_IS_DOWN);
}

bool carousel_bump_keys_want_home() {
  if (current_key == KLEFT || current_key == KRIGHT) {
    bump_carousel(current_key);
    return false;
  }
  return current_key == KWRITE;
}

int16_t move_pocket_by_output(int16_t dir) {
  const int16_t r = check_changer_idle_for_recovery();
  const bool servo_debug = debug_mode() && par<PAR_CAROUSEL_TYPE>() == 2;
  if (dir == 1) {
    if (r == 0 || servo_debug) return set_pocket_solenoid(1);
    return r;
  }
  if (dir == -1) {
    if (r == 0 || (servo_debug && get_carousel_axis_status() == 0)) return set_pocket_solenoid(-1);
    return r;
  }
  return dir;
}

void home_servo_carousel_axis() {
  if (par<PAR_CAROUSEL_TYPE>() != 2) return;
  const int32_t axis = par<PAR_TC_CAROUSEL_AXIS>();
  if (!in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) && in(INPUT_TOOL_CHANGER_IN) && axis > 2) {
    queue_home_axes_block(int32_t(1) << axis);
    tc_current_pocket = 0;
  }
}

void home_servo_carousel_and_forget() {
  home_servo_carousel_axis();
  tc_current_pocket = 0;
}

void answer_yes_no(int16_t yes_step, int16_t no_step, int16_t other_step) {
  if (input_line_length == 0) {
    tc_recovery_step = other_step;
    return;
  }
  const char a = input_line[0];
  tc_recovery_step = a == 'Y' ? yes_step : a == 'N' ? no_step : other_step;
  clear_input_line();
}

// The start of a side-mount or cage recovery pass: a new recovery starts on
// a blank window and the diagnostics panel is told of a step change. True
// while a recovery runs (the caller then updates its panel).
bool follow_recovery_step(int16_t& seen_step, int32_t& panel_step) {
  if (tc_recovery_step == 0) {
    seen_step = 0;
    return false;
  }
  if (seen_step == 0) clear_recovery_rows_from_2();
  if (tc_recovery_step != panel_step) {
    panel_step = tc_recovery_step;
    side_mount_panel_refresh_tick = int32_t(tick_count.load(std::memory_order_relaxed)) - 1;
  }
  return true;
}

// A fitted cage door that is open to the operator: the manual key switch is
// on, or the second automatic door switch reports it.
bool recovery_cage_door_open() {
  return (common_switch_4() & CS4_TOOL_CAGE_DOOR) && (!(tc_pendant_switches & 0x04) || in(INPUT_AUTO_DOOR_SWITCH_2));
}

// Travel restore: an axis whose tool-change position lies beyond its travel
// is brought back inside it.
void restore_travel(int16_t axis, int32_t inhibit_bit) {
  if (axis_zeroed[axis].load() != -1 || !(machine_inhibit_mask & inhibit_bit)) return;
  const int32_t tc = get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, axis);
  int32_t limit;
  if (tc < axis_minus_limit[axis]) limit = axis_minus_limit[axis];
  else if (tc > axis_plus_limit[axis]) limit = axis_plus_limit[axis];
  else return;
  int32_t x = axis_targets[AXIS_X], y = axis_targets[AXIS_Y];
  (axis == AXIS_X ? x : y) = counts_to_units(limit, axis);
  queue_machine_move(x, y, axis_targets[AXIS_Z], 0, 0, 0, 0, 0, 0, 0, 1, MOVE_X | MOVE_Y | MOVE_Z | MOVE_EXACT_STOP);
}

// The pocket's raise in the side-mount and cage recoveries: a pocket that
// is up goes on to step 96; otherwise the raise is queued once the queue has
// drained and the operator is told which way the pocket stands.
void raise_pocket_or_go_on() {
  const bool up = in(INPUT_TOOL_CHANGER_IN), down = in(INPUT_TOOL_CHANGER_OUT);
  if (up && !down) {
    tc_recovery_step = 96;
    return;
  }
  if (recovery_drained() && tc_recovery_command_sent == 0) {
    queue_pocket_block(1);
    tc_recovery_command_sent = 1;
  }
  tc_recovery_step_tick = int32_t(tick_count.load(std::memory_order_relaxed));
  say_prompt(up ? PROMPT_UP_DOWN : PROMPT_PKT_DOWN);
}

namespace {
void lock_spindle() {
  queue_mcode_block(OUTPUT_DRIVE_LOCK_SPINDLE, 1);
  queue_dwell_block(400);
}
}  // namespace

// Step 92's typed answer: O with a digital drive turns the spindle slowly
// until it is oriented (step 93) or, oriented already, locks it; N leaves it.
// True when the step is done.
bool serve_spindle_orient_answer(char a) {
  bool done = false;
  if (a == 'O' && digital_spindle_drive()) {
    if (!spindle_orient_ready) {
      spindle_speed_commands[0] = par<PAR_SP_LOW_G_MIN_SPEED>();
      write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
      tc_recovery_step = 93;
    } else {
      lock_spindle();
      done = true;
    }
  } else if (a == 'N') {
    done = true;
  }
  clear_input_line();
  return done;
}

// Step 93: once oriented the spindle stops and is locked; true then.
bool lock_spindle_once_oriented() {
  if (!spindle_orient_ready) return false;
  spindle_speed_commands[0] = 0;
  write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  lock_spindle();
  return true;
}

// Step 15 of the side-mount and cage recoveries: Z is not clear of the
// changer; Y goes on to step 49, Z+ jogs up while the home switch is off,
// TOOL RELEASE toggles the release.
void serve_z_unsafe_step(char a) {
  if (a != 0) {
    if (a == 'Y') tc_recovery_step = 49;
    tc_recovery_prompt_id = 0;
    clear_input_line();
  } else if (current_key == KJOGZP) {
    if (!(z_home_switch_word & 0x2000)) jog_z_up_for_recovery();
    current_key = 0;
  } else if (current_key == KTLR) {
    tc_recovery_release_used = 1;
    toggle_tool_release();
    current_key = 0;
  }
}

// Step 17 of the same recoveries: Y switches to JOG and goes back to step 49.
void serve_jog_mode_step(char a) {
  if (a == 0) return;
  if (a == 'Y') {
    set_operating_mode(MODE_JOG, MODE_REASON_INTERNAL);
    tc_recovery_step = 49;
    tc_recovery_prompt_id = 0;
  }
  clear_input_line();
}

// The end of step 49: with an air-door clearance and Z below zero the
// operator is asked for JOG (step 17); otherwise the door opens with its
// dwell and the recovery goes on at step 491.
void open_door_or_ask_for_jog() {
  if (par<PAR_TC_AIR_DR_CLEARANCE>() != 0 && axis_targets[AXIS_Z] < 0) {
    tc_recovery_step = 17;
    return;
  }
  if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) {
    drive_tc_door(1);
    queue_dwell_block(held_word(2 * int64_t(par<PAR_AIR_TC_DOOR_DELAY>())));
  }
  tc_recovery_step = 491;
}

int16_t set_tc_recovery_shown(int16_t value) {
  if (value >= 0) tc_recovery_shown = value;
  return tc_recovery_shown;
}

void jog_z_up_for_recovery() { start_z_up_jog(tc_recovery_release_used); }
void jog_z_up_for_basic_recovery() { start_z_up_jog(tc_recovery_release_used_basic); }

void toggle_tool_release() {
  if (get_setting(SETTING_FRONT_PANEL_LOCK)) {
    say(MESSAGE_MACHINE_LOCKED);
    return;
  }
  if (get_setting(SETTING_TOOL_RELEASE_LOCK_OUT)) {
    say(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  if (!recovery_drained()) return;
  if (refuse_if_alarm_or_busy(-1) != 0) return;
  const int16_t stopped_level = (common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 1 : 0;
  if (out(OUTPUT_DRIVE_SPINDLE_FORWARD) || out(OUTPUT_DRIVE_SPINDLE_REVERSE) ||
      read_input(INPUT_DRIVE_SPINDLE_STOPPED) != stopped_level) {
    say(MESSAGE_SPINDLE_IN_USE);
    return;
  }
  update_manual_jog_limits();
  reset_program_execution();
  tool_release_requested = 1;
  if (tool_release_active) {
    tool_release_active = 0;
  } else {
    tool_release_active = 1;
    say_prompt(PROMPT_TOOL_RELEASE);
    tc_recovery_release_used = 1;
  }
  queue_recovery_tool_release();
}

void queue_recovery_tool_release() {
  queue_tool_release_block();
  tc_recovery_command_sent = 2;
}

void reset_tc_recovery_command_words() {
  tc_recovery_release_used_basic = 0;
  bump_dir = 0;
  tc_recovery_fault_code = 0;
}
