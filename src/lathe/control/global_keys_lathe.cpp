// The lathe's global front-panel keys: once per main-cycle pass the key goes
// through the display keys, the zero-return and HOME G28 keys, then the
// override, mode, jog and special handlers in turn; each acts on its keys
// and passes the key on (0 drops it). The keys both configurations handle
// alike (overrides, the offsets, cancel and home-screen keys, E-STOP's common
// part) run the common global-key action.
#include <cctype>

#include "config.h"
#include "conversational/conversational.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/discrete_io.h"
#include "emulator/keys.h"
#include "lathe/control/machine_functions.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/devices/tailstock.h"
#include "lathe/execution/motion_blocks.h"
#include "pages/position_services.h"
#include "program/editor_commands.h"
#include "program/program_view.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/dnc.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"

// Routes one front-panel key per call to dispatch_lathe_global_keys through a fixed chain of
// handlers. The display keys come first and can end the pass. The zero-return or HOME G28 step
// follows, then the override, mode, jog and special handlers, each getting what the one before
// returned in panel_key. A handler that acts mostly returns the key unchanged, so later handlers
// and the caller still see it. The handlers share the jog-to-stop phase, the handle words and
// current_display, and the dispatcher compares the display before and after them to decide on a
// redraw or an execution reset.
int16_t panel_key;
// Taken after handle_display_key has run, so only a display change made by the later handlers
// counts as a change at the end of the pass.
int16_t display_at_key;
// Counts the steps that passed the key by, not those that took it. It reaches 4 in
// handle_special_keys when the zero-return step and the override, mode and jog handlers all had no
// use for the key.
int16_t key_consumed_count;
// Set to 1 at the end of home_g28_key, go_to_second_home and handle_turret_key.
int16_t manual_moves_queued;

namespace {

// Handwheel keys of Z (2, 3) and X (11, 12).
constexpr int16_t KEY_MANUAL_Z_1 = KSFTJOGXZ1, KEY_MANUAL_Z_2 = KSFTJOGXZ2, KEY_MANUAL_X_1 = 11, KEY_MANUAL_X_2 = 12;
// The lathe's meanings of keys 214-216 and 231.
constexpr int16_t KEY_PROBE_B_JOG = KCNVFWD, KEY_JOG_TO_STOP_OFF = KCNVSTP, KEY_B_JOG = KCNVREV,
                  KEY_SECOND_HOME = KHMESW;

void say(int16_t message) { show_message(get_message_text(message), -1); }
bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
// Busy for these keys: the machine moves or a DNC program arrives.
bool keys_busy() { return is_machine_in_motion() || dnc_state.load() == 1; }
// True means that the message is already on screen and the caller must start nothing.
bool refuse_busy() {
  if (!keys_busy()) return false;
  say(MESSAGE_WAIT_OR_RESET);
  return true;
}
bool remote_handle_selects() { return read_remote_jog_axis() != 0; }
// Entry 4 is the B axis, which the hydraulic tailstock uses here. While it jogs, the step keys
// leave the step as it is.
bool tailstock_jogging() {
  return (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) != 0 && axis_jog_states[4] != 0;
}
bool presetter_arm_down() {
  return (common_switch_3() & LCS3_TL_SET_PROBE) && read_input(LINPUT_TOOL_SETTER_ARM);
}

// The permission is worked out afresh before it is read, so a door opened since the last key
// counts. Without the controller ready bits the key does nothing and shows no message. A refusal
// leaves panel_key alone, unlike HOME G28.
void zero_return_key(int16_t key) {
  if (!controller_ready_bits_set()) return;
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  if (get_interlock_permission(INTERLOCK_ZERO_RETURN)) {
    run_zero_return(key == KZAUTO ? 0 : 1, 1);
    if (zero_return_active) queue_internal_z_block();
  } else {
    refuse_if_door_open();
  }
}

// Manual axis mode ends even when the key is then refused. A subspindle or a turret of type 2 or 4
// locks the function out before the interlock is asked.
void home_g28_global_key() {
  leave_manual_axis_mode();
  if (!controller_ready_bits_set()) return;
  const int16_t turret = tool_changer_type();
  if ((common_switch_3() & LCS3_SUBSPINDLE) || turret == 2 || turret == 4) {
    say(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  update_interlock_permission(INTERLOCK_HOME);
  if (get_interlock_permission(INTERLOCK_HOME)) {
    home_g28_key();
  } else {
    refuse_if_door_open();
    // The later handlers and the caller then get 0, so no page acts on a HOME G28 key that the
    // interlock refused.
    panel_key = 0;
  }
}

// The refusals run from busy, through a safety circuit that still needs RESET, to the interlock.
// Only when all three pass does lathe_power_up_restart run. If permission is missing while the
// door switch reads 0, no message appears.
void servo_on_key() {
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  if (is_machine_busy() || dnc_state.load() == 1) {
    say(MESSAGE_WAIT_OR_RESET);
  } else if ((common_switch_1() & CS1_SAFETY_CIRCUIT) && machine_ready.load() == 0) {
    say(MESSAGE_RESET_FIRST);
  } else if (get_interlock_permission(INTERLOCK_ZERO_RETURN)) {
    reset_conversational_page();
    lathe_power_up_restart();
  } else if (read_input(INPUT_DOOR_SAFETY_SWITCH)) {
    refuse_if_door_open();
  }
  // These last two steps run after a refusal as well, so the key ends manual axis mode whatever
  // came of it.
  if (fnc_active == 1) invalidate_file_view(0);
  leave_manual_axis_mode();
}

void hold_key() {
  if (in_jog_mode() && jog_to_stop_wait) clear_handle_words();
  // The phase must be read before capture_jog_start_positions, because the step from 1 to 2 is the
  // only sign that this very press captured the positions.
  const int32_t phase_before = jog_to_stop_phase;
  capture_jog_start_positions();
  const bool captured = phase_before == 1 && jog_to_stop_phase == 2;
  // A moving machine or an arriving DNC program gets the hold in any case. With serial numbering
  // alone, a press that has just captured the start positions is used up by that and requests no
  // hold.
  if (keys_busy() || (serial_numbering_enabled && !captured)) {
    hold_request.store(-1);
    clear_display_update_bit(2);
  }
}

void estop_key() {
  check_tailstock_drift(1);
  // The common E-STOP: every auxiliary axis 'E', outputs off, sleep ended, program execution reset.
  run_common_global_key(KESTOP);
}

// The two small steps need no zeroed axes but give way to the remote handle. KJOGH and KJOGT need
// zeroed axes and do not ask the remote handle. All four are refused while the machine is busy,
// unless dry run is on.
void jog_step_key(int16_t key) {
  if (tailstock_jogging()) return;
  if (key == KJOG1 || key == KJOG10) {
    bool to_stop = false;
    // A jog to a stop keeps the machine busy, yet KJOG1 and KJOG10 stay allowed if one of the
    // first three axes is in that state.
    for (int16_t a = 0; a < 3; ++a) to_stop = to_stop || axis_jog_states[a] == LJOG_STATE_TO_STOP;
    if (keys_busy() && !dryrun_override && !to_stop) {
      say(MESSAGE_WAIT_OR_RESET);
    } else if (!remote_handle_selects()) {
      apply_remote_jog_step(key == KJOG1 ? 1 : 10);
    }
  } else if (keys_busy() && !dryrun_override) {
    say(MESSAGE_WAIT_OR_RESET);
  } else if (require_axes_zeroed() == 0) {
    // KJOGH gives 100. KJOGT gives 1000, but 100 while the presetter arm is down, so the largest
    // step cannot be chosen with the arm in reach.
    apply_remote_jog_step(key == KJOGH ? 100 : presetter_arm_down() ? 100 : 1000);
  }
  // Checked after every path above, a refused key included, so a step of 1000 left from before the
  // setting was turned on also drops to 100.
  if (handle_step == 1000 && get_setting(SETTING_DISABLE_01_JOG)) handle_step = 100;
  change_feed_override(0);
}

// The jog keys of Z (136, 137, 2, 3) and X (140, 141, 11, 12).
int16_t axis_jog_key(int16_t key, bool manual_step) {
  // The handwheel keys are offered to manual axis mode first. If it takes the key, no jog starts
  // and the busy check is not reached.
  if (manual_step && enter_manual_axis_mode(key)) return key;
  if (refuse_busy()) return key;
  // In jog-to-stop the key names the direction of the move and so goes on whole, not as an axis
  // letter. This comes before the remote handle check, which therefore does not block it.
  if (jog_to_stop_phase != 0) {
    jog_manual_axis_to_stop(key);
    return key;
  }
  if (remote_handle_selects()) return key;
  // KJOGXP and KJOGXM select Z here in spite of their names. The remaining keys, KJOGZP and KJOGZM
  // among them, select X.
  const bool z = key == KJOGXP || key == KJOGXM || key == KEY_MANUAL_Z_1 || key == KEY_MANUAL_Z_2;
  lathe_start_axis_jog(z ? 'Z' : 'X');
  return key;
}

void jog_lock_key() {
  update_interlock_permission(INTERLOCK_JOG);
  if (!get_interlock_permission(INTERLOCK_JOG)) {
    refuse_if_door_open();
    return;
  }
  if (refuse_busy() || !in_jog_mode()) return;
  leave_manual_axis_mode();
  // The key toggles. From phase 0 it arms phase 1 with no axis jogging, and from phase 1 or later
  // it clears the handle words and goes back to 0.
  if (jog_to_stop_phase == 0) {
    jog_to_stop_phase = 1;
    jog_to_stop_wait = 0;
    clear_axis_jog_states();
  } else {
    clear_handle_words();
    jog_to_stop_phase = 0;
  }
}

}  // namespace

// Like the mode and jog handlers after it, this one returns the key even when it acted on it, and
// counts only a key it does not know.
int16_t handle_override_keys(int16_t key) {
  switch (key) {
    case KOFSET:
    case KFEEDP: case KFEEDM: case KFEEDH:
    case KFEEDJ:
      run_common_global_key(key);
      return key;
    default:
      ++key_consumed_count;
      return key;
  }
}

int16_t handle_mode_keys(int16_t key) {
  switch (key) {
    case KRAP5: case KRAP25: case KRAPH: case KRAP100:
    case KSPINP: case KSPINM: case KSPINH:
    case KSPINJ:
      run_common_global_key(key);
      return key;
    case KSERVON: servo_on_key(); return key;
    case KHOLD: hold_key(); return key;
    case KESTOP: estop_key(); return key;
    default:
      ++key_consumed_count;
      return key;
  }
}

int16_t handle_jog_keys(int16_t key) {
  switch (key) {
    case KCANCEL:
      // An empty line or the messages display: nothing here; the pages still get the key.
      if (input_line_length > 0 && current_display != DISPLAY_MESSAGES) run_common_global_key(KCANCEL);
      return key;
    case KJOG1: case KJOG10: case KJOGH: case KJOGT:
      jog_step_key(key);
      return key;
    case KEY_MANUAL_Z_1: case KEY_MANUAL_Z_2: case KEY_MANUAL_X_1: case KEY_MANUAL_X_2:
      return axis_jog_key(key, true);
    case KJOGXP: case KJOGXM: case KJOGZP: case KJOGZM:
      return axis_jog_key(key, false);
    default:
      ++key_consumed_count;
      return key;
  }
}

// The one handler that can change the key: KHOME_ALL_SCR goes on as KHOME, and an unused key on
// GRAPHICS in a feed hold becomes 0.
int16_t handle_special_keys(int16_t key) {
  switch (key) {
    case KJOGYP: case KJOGYM: case KJOGAP: case KJOGAM:
      enter_manual_axis_mode(key);
      return key;
    case KTLR:
      // On this page with bar feeder type 2 the key is left to the page, so neither the panel lock
      // message nor a jog follows.
      if (current_display == DISPLAY_COMMANDS && position_subpage == 5 && bar_feeder_type() == 2) return key;
      if (get_setting(SETTING_FRONT_PANEL_LOCK)) say(MESSAGE_MACHINE_LOCKED);
      else if (!refuse_busy() && !remote_handle_selects()) lathe_start_axis_jog(handle_axis == 0 ? 'Z' : 'X');
      return key;
    case KEY_PROBE_B_JOG:
      if (presetter_arm_down()) say(LMESSAGE_PROBE_IS_DOWN);
      else if (!refuse_busy() && ((common_switch_4() & LCS4_SIMPLE_TAILSTOCK) || !remote_handle_selects()))
        lathe_start_axis_jog('B');
      return key;
    case KEY_B_JOG:
      if (!refuse_busy() && !remote_handle_selects()) lathe_start_axis_jog('B');
      return key;
    case KSFTJOGL: jog_lock_key(); return key;
    case KEY_JOG_TO_STOP_OFF: jog_to_stop_phase = 0; return key;
    case KEY_SECOND_HOME: go_to_second_home(); return key;
    case KHOME_ALL_SCR:
      run_common_global_key(KHOME_ALL_SCR);
      if (common_switch_4() & LCS4_AUTO_PARTS_LOADER) {
        // Lent to the loader page for this call only. The dispatcher stores the returned KHOME in
        // current_key afterwards.
        current_key = KHOME_ALL_SCR;
        run_parts_loader_page();  // the loader page's row back to its first
      }
      return KHOME;
    case KFUN2: case KFUN3: case KFUN4:
      run_common_global_key(key);
      return key;
    default:
      // Nobody acted on a key that arrived on GRAPHICS during a feed hold:
      // only a printable key passes on.
      if (key_consumed_count == 4 && display_at_key == DISPLAY_GRAPHICS && current_display == DISPLAY_GRAPHICS &&
          hold_request.load() != 0 && (key < 32 || key > 127))
        return 0;
      return key;
  }
}

int16_t dispatch_lathe_global_keys(int16_t key) {
  // 1.
  key_consumed_count = 0;
  current_key = key;
  clear_conversational_pass_flag();
  current_key = handle_display_key(current_key);
  // A key used up by the display keys ends the pass here, so the idle time and power-down state
  // below restart only for a key that is still alive.
  if (current_key == 0) return 0;
  // 2.
  display_at_key = current_display;
  power_down_state = 0;
  idle_time = 0;
  panel_key = current_key;
  // 3-5.
  if (panel_key == KZAUTO || panel_key == KZERO1) zero_return_key(panel_key);
  else if (panel_key == KHOMEG28) home_g28_global_key();
  else ++key_consumed_count;
  // 6.
  panel_key = handle_override_keys(panel_key);
  panel_key = handle_mode_keys(panel_key);
  panel_key = handle_jog_keys(panel_key);
  panel_key = handle_special_keys(panel_key);
  current_key = panel_key;
  // 7.
  if (current_display != DISPLAY_PROGRAM || operating_mode != MODE_MEM) program_view_follow = 0;
  // 8.
  if (current_display != display_at_key) screen_redraw_request = -1;
  // Leaving GRAPHICS through one of the handlers ends the run shown there. The state is stored
  // after the reset, so 99 stands whatever the reset left in it.
  if (display_at_key == DISPLAY_GRAPHICS && current_display != DISPLAY_GRAPHICS) {
    reset_program_execution();
    execution_state = 99;
  }
  // 9.
  if (previous_operating_mode == MODE_MDI && operating_mode != MODE_MDI) clear_block_selection();
  return current_key;
}

void reset_global_key_lathe_words() {
  panel_key = 0;
  display_at_key = 0;
  key_consumed_count = 0;
  manual_moves_queued = 0;
}
