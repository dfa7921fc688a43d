// Global keys and jog keys (CNC thread): the keys that act on every page
// after the display keys, with their refusals as message-line texts.
#include "executive/global_keys.h"
#include "interpreter/graphics_view.h"

#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_pages.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/control_utilities.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/devices/nuv.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/parameters.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "interpreter/axis_targets.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "offsets/offset_pages.h"
#include "pages/settings_page.h"
#include "offsets/tool_management.h"
#include "pages/calculators.h"
#include "pages/manual_jog.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "pages/position_boxes.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_pages.h"
#include "program/editor_commands.h"
#include "program/program_view.h"
#include "screen/graphics_driver.h"
#include "screen/input_field_focus.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "executive/devices/pallet_restore.h"

// Turns the keys that the display keys leave over into changes of overrides, jogs, zero return,
// servo-on, hold and offset pages. handle_global_keys copies the key to current_key, offers it to
// handle_display_key, then lets global_key_action dispatch it and tidies up after a change of
// display or mode. Handlers answer through current_key: 0 consumes the key, and any other value
// goes back to the caller. Jog keys pass through handle_jog_key, which chooses between a jog-away,
// an index jog and start_jog_key. The feed and rapid handlers share rapid_key_pct, from which the
// rapid override is derived.
int16_t rapid_override_pct = 100;
// Percentage chosen by the last rapid key, kept apart from the override so that the feed coupling
// can be computed from it afresh.
int16_t rapid_key_pct = 100;
// Override in force just before the last accepted rapid key; the side-mount cap falls back to it.
int16_t rapid_old_pct = 100;
int32_t rapid_step_divider = 1;
int16_t jog_lock;
// Non-zero sends the jog keys to handle_index_jog_key instead of start_jog_key. Turning it on
// clears jog_lock.
int32_t index_jog_lock;
// Axis index that the A and B jog keys act on: 3 is A, 4 is B. A press of either B key toggles it.
int16_t fourth_axis_select = 3;
// Two entries per axis, plus before minus: 0 and 1 for X, 2 and 3 for Y, 4 and 5 for Z, 6 and 7
// for whichever of A and B is selected.
int16_t jog_direction_states[8];
// Axis letter of the last call of start_jog_key. 0 equals no letter, so the first jog counts as an
// axis change.
char last_jog_axis;

namespace {


constexpr int16_t OVERRIDE_LOCK_BIT = 0x20;
constexpr int16_t JOG_STATE_LOCKED_HANDLE = 16;
constexpr int16_t FEED_PER_REVOLUTION = 95;


void say(int16_t message) { show_message(get_message_text(message), -1); }
void wait_or_reset() { say(MESSAGE_WAIT_OR_RESET); }
// Busy for the global keys: the machine moves or a DNC program arrives.
bool machine_busy_for_keys() { return is_machine_in_motion() || dnc_state == 1; }

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
bool in_mem_or_mdi() { return operating_mode == MODE_MEM || operating_mode == MODE_MDI; }
// Tool changers exist only on the mill.
bool machine_inhibited() {
  if constexpr (is_mill) return is_machine_inhibited() != 0;
  return false;
}
bool side_mount_changer() {
  int32_t t = tool_changer_type();
  return t == 5 || t == 6 || t == 10;
}

// The coupled rapid override: the rapid key's value scaled by the feed
// override, at most 100 (50 with LIMIT RAPID AT 50%).
int16_t coupled_rapid_override() {
  // The division drops the fraction: key 25 at a feed override of 90 gives 22. Key 100 at 120
  // gives 120, which the next line cuts to 100.
  int32_t value = int32_t(rapid_key_pct) * feed_override / 100;
  if (value > 100) value = 100;
  if (get_setting(SETTING_LIMIT_RAPID_50) && value > 50) value = 50;
  return int16_t(value);
}

// Busy for the jog step keys: not inside a machine-function jog, no dry run
// and no handle-locked X, Y or Z.
bool jog_step_keys_busy() {
  if (!machine_busy_for_keys() || jog_away_state == 1 || dryrun_override) return false;
  for (int16_t a = 0; a < 3; ++a)
    if (axis_jog_states[a] == JOG_STATE_LOCKED_HANDLE) return false;
  return true;
}

// The order matters: the feed override changes first, then the rapid and spindle overrides that
// settings couple to it, and last the feed value for the controller, which in feed per revolution
// also depends on the spindle override just set.
void feed_override_key(int16_t key) {
  if (get_setting(SETTING_FEED_OVERRIDE_LOCK) || (override_lock_word & OVERRIDE_LOCK_BIT)) {
    say(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  if (dryrun_override && in_mem_or_mdi()) {
    say(MESSAGE_DRYRUN_OVERRIDE);
    return;
  }
  if (key == KFEEDP) change_feed_override(10);
  else if (key == KFEEDM) change_feed_override(-10);
  else feed_override = 100;
  // Starts from rapid_key_pct and not from the present override, so repeated feed steps do not
  // compound. With key 50 and no 50% limit, feed 110 gives 55 and feed 120 gives 60.
  if (get_setting(SETTING_FEED_TO_RAPID)) {
    rapid_override_pct = coupled_rapid_override();
    set_rapid_override(rapid_override_pct);
  }
  if (get_setting(SETTING_FEED_TO_SPINDLE)) {
    spindle_override = feed_override;
    if constexpr (is_mill) update_spindle_interlock();
  }
  if (feed_mode_word == FEED_PER_REVOLUTION) {
    // Both overrides multiply here: spindle 100 and feed 90 give 90. The word is scaled so that
    // 100 percent is 65536; 90 becomes 58982.4, and adding 0.5 before the cast rounds it to 58982.
    float scaled = float(double(spindle_override) * feed_override * 0.01);
    controller_feed_override_word = int32_t(scaled * 655.36 + 0.5);
    // Recorded here because this branch calls neither of the two apply functions below.
    applied_feed_override = feed_override;
  } else if (load_limit_active) {
    apply_feed_override_under_load_limit();
  } else {
    apply_feed_override();
  }
}

// Works out the final override before set_rapid_override is called, once, at the end. The refusals
// come first and leave the stored percentages untouched.
void rapid_override_key(int16_t key) {
  if (get_setting(SETTING_RAPID_OVERRIDE_LOCK)) {
    say(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  if (dryrun_override && in_mem_or_mdi()) {
    say(MESSAGE_DRYRUN_OVERRIDE);
    return;
  }
  if (jog_away_state) {
    wait_or_reset();
    return;
  }
  switch (key) {
    // The limit is stored in rapid_key_pct itself, so after the setting is turned off the value
    // stays 50 until the key is pressed again.
    case KRAP100: rapid_key_pct = get_setting(SETTING_LIMIT_RAPID_50) ? 50 : 100; break;
    case KRAPH: rapid_key_pct = 50; break;
    case KRAP25: rapid_key_pct = 25; break;
    // KRAP5 is the only other key the dispatcher sends here.
    default: rapid_key_pct = 5; break;
  }
  // Must be saved before the next line overwrites it, since the side-mount cap compares the new
  // value with it.
  rapid_old_pct = rapid_override_pct;
  rapid_override_pct = get_setting(SETTING_FEED_TO_RAPID) ? coupled_rapid_override() : rapid_key_pct;
  if (common_switch_4() & CS4_HIGH_SPEED_RAPIDS) {
    // The divider is 100 over the key's percentage: 5 gives 20, 25 gives 4, 50 gives 2. It follows
    // the key even when the feed coupling yields another override.
    rapid_step_divider = rapid_key_pct == 5 ? 20 : rapid_key_pct == 25 ? 4 : rapid_key_pct == 50 ? 2 : 1;
  }
  if constexpr (is_mill) {
    int32_t t = tool_changer_type();
    if ((t == 6 || t == 10) && get_side_mount_rapid_limit()) {
      // The changer gets the requested value before it is capped. The override then becomes the
      // smallest of the old value, the new value and 25, so it cannot rise while the limit holds:
      // from 100 a press of 50 gives 25, and from 5 a press of 25 leaves 5.
      set_side_mount_rapid(rapid_override_pct);
      // The side-mount changer holds the rapid override at 25 % at most.
      if (rapid_override_pct > 25)
        rapid_override_pct = rapid_old_pct < 25 ? rapid_old_pct : 25;
      else if (rapid_old_pct < rapid_override_pct)
        rapid_override_pct = rapid_old_pct;
    }
  }
  set_rapid_override(rapid_override_pct);
}

// Puts the page selections back to their starting values and shows the alarm page. The key is
// consumed, because current_key is left at 0.
void home_all_screens() {
  // Comes before any change of display, as in offset_key, because it deals with a program arriving
  // for the graphics display.
  end_graphics_dnc_run();
  if (file_server_ready) reset_device_lists();
  current_key = 0;

  graphics_program_view = 0;
  position_text_flag = 0;
  commands_sub_page = 1;
  select_manual_jog_cell(1, 1);
  reset_offset_page_selections();
  reset_tool_life_load_selections();
  timers_selection = 0;
  diagnostics_subpage = 1;
  select_first_maintenance_item();
  reset_parameters_page();
  load_rotary_diameters();
  reset_settings_cursor();
  init_graphics_view(1);
  graphics_option_word = int16_t(graphics_option_word & ~0x10);
  show_machine_positions();
  clear_calculator_entry();
  alarm_page_view = 0;

  change_display(DISPLAY_ALARMS);
  switch_page(PAGE_ALARM);

  clear_program_list_marks();
  reset_conversational_page();
  if (common_switch_4() & CS4_ADVANCED_TOOL_MGMT) select_first_tool_group_view();
  if constexpr (is_mill) {
    if (pallet_changer_type() > 0) reset_schedule_page_cursor();
  }
  current_key = 0;
  clear_page_drawn(-1);
}

// Toggles index jogging, in the jog modes only. Without the advanced jog the key is rewritten to
// KJOGL, and handle_global_keys returns that code instead.
void shifted_jog_lock_key() {
  if (!advanced_jog_on()) {
    current_key = KJOGL;  // acts as the jog lock key
    return;
  }
  // Each handler here updates a permission before reading it, so that the decision does not rest
  // on an older result.
  update_interlock_permission(INTERLOCK_JOG);
  if (!get_interlock_permission(INTERLOCK_JOG)) {
    refuse_if_door_open();
  } else if (machine_busy_for_keys()) {
    wait_or_reset();
  } else if (in_jog_mode()) {
    update_manual_jog_limits();
    if (index_jog_lock == 0) {
      // Index jogging and the jog lock exclude each other, so the lock and the axis jog states are
      // cleared along with the switch.
      index_jog_lock = 1;
      jog_lock = 0;
      clear_axis_jog_states();
    } else {
      // Motion is stopped while index_jog_lock is still set; only then is the mode left.
      stop_manual_motion();
      index_jog_lock = 0;
    }
  }
}

// Outside MEM the page shown before the press decides which of two pages comes next, so repeated
// presses alternate. In MEM both views share one page and a flag chooses between them.
void offset_key() {
  end_graphics_dnc_run();
  if (operating_mode == MODE_MEM) {
    switch_page(PAGE_OFFSETS_MEM);
    // Flips on every press in MEM, also when the key is pressed from another display.
    combined_view_is_tools = combined_view_is_tools ? 0 : 0xFF;
    change_display(DISPLAY_OFFSET);
  } else if constexpr (is_lathe) {
    // The lathe shows its tool geometry first, the work zero offsets on the
    // second press.
    if (get_current_page() != PAGE_JOG_OFFSETS) {
      switch_page(PAGE_JOG_OFFSETS);
      change_display(DISPLAY_JOG_OFFSET);
    } else {
      switch_page(PAGE_WORK_OFFSETS);
      change_display(DISPLAY_OFFSET);
    }
  } else if (get_current_page() != PAGE_WORK_OFFSETS) {
    // The mill starts with the work offsets, the reverse of the lathe.
    switch_page(PAGE_WORK_OFFSETS);
    change_display(DISPLAY_OFFSET);
  } else {
    switch_page(PAGE_JOG_OFFSETS);
    change_display(DISPLAY_JOG_OFFSET);
  }
}

// The two small steps need only a machine that is not busy. KJOGH and KJOGT also need zeroed axes
// and, on the mill, no inhibit.
void jog_step_key(int16_t key) {
  if (key == KJOG1 || key == KJOG10) {
    if (jog_step_keys_busy()) wait_or_reset();
    else if (get_jog_axis_selector() == 0) set_jog_step(key == KJOG1 ? 1 : 10);
    return;
  }
  if (jog_step_keys_busy()) {
    wait_or_reset();
  } else if (require_axes_zeroed() == 0 && !machine_inhibited()) {
    if (get_jog_axis_selector() == 0) {
      int16_t step = key == KJOGH ? 100 : 1000;
      // With this setting KJOGT gives the same step as KJOGH, 100 instead of 1000.
      if (step == 1000 && get_setting(SETTING_DISABLE_01_JOG)) step = 100;
      set_jog_step(step);
    }
  }
  // Reached after a refusal too, but not by KJOG1 and KJOG10, which have already returned.
  change_feed_override(0);
}

void zero_return_key(int16_t key) {
  // Without the ready bits the key ends here with no message.
  if (!controller_ready_bits_set()) return;
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  if (get_interlock_permission(INTERLOCK_ZERO_RETURN)) {
    // KZAUTO passes 0, the same first argument that run_servo_on uses for its zero return; KZERO1
    // passes 1.
    run_zero_return(key == KZAUTO ? 0 : 1, 1);
    if (handle_axis_override) queue_internal_z_block();
  } else {
    refuse_if_door_open();
  }
}

void g28_home_key() {
  update_manual_jog_limits();
  if (!controller_ready_bits_set()) return;
  update_interlock_permission(INTERLOCK_HOME);
  // A refused press shows the door message only off the graphics display and with the door switch
  // input on; otherwise it ends without a text.
  if (get_interlock_permission(INTERLOCK_HOME))
    run_g28_home_action();
  else if (current_display != DISPLAY_GRAPHICS && read_input(INPUT_DOOR_SAFETY_SWITCH))
    refuse_if_door_open();
}

void cancel_key() {
  // With nothing typed there is no entry to cancel. On this early return current_key still holds
  // KCANCEL, so the caller sees the key.
  if (input_line_length <= 0 || current_display == DISPLAY_MESSAGES) return;
  cancel_active_input_field();
}

// The conditions form one chain, so only the first that fails shows its message and run_servo_on
// is reached only when all of them pass. The two statements after the chain run in every case,
// refusals included.
void servo_on_key() {
  update_interlock_permission(INTERLOCK_ZERO_RETURN);
  if (machine_busy_for_keys() || dnc_state == 1 || jog_away_state) {
    wait_or_reset();
  } else if ((common_switch_1() & CS1_SAFETY_CIRCUIT) && machine_ready.load() == 0) {
    say(MESSAGE_RESET_FIRST);
  } else if (pallet_recovery_needed()) {
    show_message(get_prompt_text(PROMPT_PRESS_RECOVER), -1);
  } else if (get_interlock_permission(INTERLOCK_ZERO_RETURN)) {
    // Page state is put back before run_servo_on, because that call can itself change the mode,
    // display and page before it returns.
    reset_conversational_page();
    if (common_switch_4() & CS4_CONVERSATIONAL) {
      conv_redraw_after_zero = 1;  // the page redraws once every axis is zeroed
      shape_creator_open = 0;
    }
    run_servo_on();
  } else if (read_input(INPUT_DOOR_SAFETY_SWITCH)) {
    refuse_if_door_open();
  }
  if (fnc_active == 1) invalidate_file_view(0);
  update_manual_jog_limits();
}

// A jog-away is handled alone and returns. Otherwise a locked jog is stopped first, and a hold is
// requested if anything is still moving, arriving or running.
void hold_key() {
  if (jog_away_state) {
    if (jog_lock) {
      stop_manual_motion();
      jog_lock = 0;
    }
    // Phase 1 marks a jog-away that is already held, so a second press does not call hold_jog_away
    // again.
    if (jog_away_phase != 1) {
      hold_jog_away();
      jog_away_phase = 1;
    }
    return;
  }
  // There is no return here: if the machine is still in motion after the stop, the same press also
  // requests a hold.
  if (in_jog_mode() && jog_lock) {
    stop_manual_motion();
    jog_lock = 0;
  }
  // Called before the test because it both pauses an index jog and reports it. With a non-zero
  // answer, cycle_running alone does not raise a hold request.
  bool index_jog_stopping = pause_index_jog() != 0;
  if (is_machine_in_motion() || dnc_state == 1 || (cycle_running && !index_jog_stopping)) {
    hold_request = -1;
    hold_display_word = 0;
    clear_display_update_bit(2);
  }
}

void estop_key() {
  reset_nuv_state();
  if (help_topic == 5 || help_topic == 6) refresh_editor_after_select();
  mark_servo_channels_estop();
  // The outputs are stopped ahead of reset_program_execution, so that stopping does not wait for
  // the program state to be put back.
  stop_machine_outputs(0);
  if constexpr (is_mill) {
    if (tool_changer_type() == 10)
      reset_side_mount_sequencer();
    else
      clear_side_mount_pocket_state();
  }
  reset_program_execution();
  if (sleep_time_left != 0) sleep_time_left = -1;  // a running sleep ends
  sleep_wake_countdown = 0;
}

// KFUN2 alternates between the two debug pages and works from either debug display. The other two
// keys act on the first display only: KFUN3 leads to the program page, KFUN4 to the raw page.
void debug_function_key(int16_t key) {
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  if (key == KFUN2) {
    if (current_display == DISPLAY_DEBUG_1)
      switch_page(get_current_page() == PAGE_DEBUG_1 ? PAGE_DEBUG_2 : PAGE_DEBUG_1);
    else if (current_display == DISPLAY_DEBUG_2)
      switch_page(PAGE_DEBUG_1);
  } else if (current_display == DISPLAY_DEBUG_1) {
    switch_page(key == KFUN3 ? PAGE_PROGRAM : PAGE_DEBUG_RAW);
  }
}

// A handler that does not write current_key leaves the key in place, so a key acted on here is
// still returned and later key steps can see it.
void global_key_action(int16_t key) {
  switch (key) {
    case KHOME_ALL_SCR: home_all_screens(); break;
    case KSFTJOGXZ1: case KSFTJOGXZ2: case KSFTJOGYP: case KSFTJOGYM:
      // A true answer consumes the key; otherwise it is handed back unchanged.
      current_key = toggle_manual_axis(key) ? int16_t(0) : key;
      break;
    case KSFTJOGL: shifted_jog_lock_key(); break;
    case KJOGXP: case KJOGXM: case KJOGYP: case KJOGYM: case KJOGZP: case KJOGZM:
    case KJOGAP: case KJOGAM: case KJOGBP: case KJOGBM:
      current_key = handle_jog_key(key);
      break;
    case KOFSET: offset_key(); break;
    case KJOG1: case KJOG10: case KJOGH: case KJOGT: jog_step_key(key); break;
    case KZAUTO: case KZERO1: zero_return_key(key); break;
    case KHOMEG28: g28_home_key(); break;
    case KFEEDP: case KFEEDM: case KFEEDH: feed_override_key(key); break;
    case KRAP5: case KRAP25: case KRAPH: case KRAP100: rapid_override_key(key); break;
    case KSPINP: case KSPINM: case KSPINH: change_spindle_override(key); break;
    case KCANCEL: cancel_key(); break;
    case KSERVON: servo_on_key(); break;
    case KHOLD: hold_key(); break;
    case KESTOP: estop_key(); break;
    // The reversal switch flips the sign for both keys: KCLNTUP steps by 1 normally and by -1 when
    // reversed, and KCLNTDN does the opposite.
    case KCLNTUP: step_spigot_position((common_switch_2() & CS2_SPIGOT_REVERSED) ? -1 : 1); break;
    case KCLNTDN: step_spigot_position((common_switch_2() & CS2_SPIGOT_REVERSED) ? 1 : -1); break;
    case KPTROT:
      if (pallet_rotate_configured()) rotary_index_action();
      break;
    case KPTRDY:
      if constexpr (is_mill) {
        // Types 3 to 5 take the key directly and type 2 only with its switch set; with other types
        // nothing happens.
        int32_t t = pallet_changer_type();
        if (t >= 3 && t <= 5) pallet_ready_action(1);
        else if (t == 2 && (common_switch_2() & CS2_TYPE2_PALLET_READY)) type2_pallet_ready();
      }
      break;
    case KFEEDJ:
      toggle_feed_by_handle();
      change_feed_override(0);
      break;
    case KSPINJ:
      if (spindle_command_word & 0x40) wait_or_reset();
      else toggle_spindle_by_handle();
      break;
    case KHMESW:
      update_interlock_permission(INTERLOCK_JOG);
      if (!get_interlock_permission(INTERLOCK_JOG)) {
        refuse_if_door_open();
      } else {
        run_home_switch_action();
        home_switch_flag = 1;
      }
      break;
    case KFUN2: case KFUN3: case KFUN4: debug_function_key(key); break;
    default: break;  // KCLNTAU, KROTCCW, KROTCW and the rest: the machine keys act on them
  }
}

}  // namespace

// Runs the dispatcher alone, without the display-key step and the tidying of handle_global_keys.
// It does not set current_key, so a caller that relies on that word must load it first.
void run_common_global_key(int16_t key) { global_key_action(key); }

int16_t handle_global_keys(int16_t key) {
  current_key = key;
  // With a tool cage door on a side-mount changer these three keys are dropped here, before the
  // display keys or any handler can see them.
  if ((common_switch_4() & CS4_TOOL_CAGE_DOOR) && side_mount_changer() &&
      (current_key == KTCAUXCCW || current_key == KTCAUXCW || current_key == KTCAUXMAN))
    current_key = 0;
  clear_conversational_pass_flag();
  current_key = handle_display_key(current_key);
  if (current_key == 0) return 0;

  // Any key stops an automatic power-down countdown and restarts the idle count.
  power_down_state = 0;
  idle_time = 0;

  // Taken after the display-key step, so the comparisons below see only a display change made by
  // global_key_action.
  const int16_t display_before = current_display;
  global_key_action(current_key);

  if (current_display != DISPLAY_PROGRAM || operating_mode != MODE_MEM) program_view_follow = 0;
  if (current_display != display_before) screen_redraw_request = -1;
  if (display_before == DISPLAY_GRAPHICS && current_display != DISPLAY_GRAPHICS) {
    // current_display has already left the graphics display, so on the mill this reset takes the
    // axis targets from the commanded positions and not from the graphics copy.
    reset_program_execution();
    // Has to follow the reset, which on the mill sets execution_state to 0.
    execution_state = 99;
    restore_machine_words_after_graphics();
  }
  if (previous_operating_mode == MODE_MDI && operating_mode != MODE_MDI) clear_block_selection();
  return current_key;
}

// Translates the key to a slot and an axis letter, then routes it. It returns 0 when the pallet
// changer must be recovered or for Z plus on the tool changer recovery display; in other cases the
// key comes back, even if the jog was refused.
int16_t handle_jog_key(int16_t key) {
  if (pallet_recovery_needed()) {
    show_message(get_prompt_text(PROMPT_PRESS_RECOVER), -1);
    return 0;
  }
  int16_t slot;  // entry of jog_direction_states
  char letter;
  switch (key) {
    case KJOGXP: slot = 0; letter = 'X'; break;
    case KJOGXM: slot = 1; letter = 'X'; break;
    case KJOGYP: slot = 2; letter = 'Y'; break;
    case KJOGYM: slot = 3; letter = 'Y'; break;
    case KJOGZP:
      if (current_display == DISPLAY_TC_RECOVERY) return 0;
      slot = 4; letter = 'Z'; break;
    case KJOGZM: slot = 5; letter = 'Z'; break;
    case KJOGBP:
    case KJOGBM:
      // The toggle takes effect within the same press: starting from 3, KJOGBP jogs B, and the
      // next press of it jogs A. It happens before the busy test, so a refused press toggles too.
      fourth_axis_select = fourth_axis_select == 3 ? 4 : 3;
      [[fallthrough]];
    default:
      slot = (key == KJOGAP || key == KJOGBP) ? 6 : 7;
      letter = fourth_axis_select == 3 ? 'A' : 'B';
      break;
  }
  // When the frame check answers non-zero, Z and A jogs are dropped without a message, while X, Y
  // and B carry on.
  if (letter == 'Z' || (letter == 'A' && fourth_axis_select == 3)) {
    bool frame_out = false;
    if constexpr (is_mill) frame_out = check_lift_frame_position() != 0;
    if (frame_out) return key;
  }
  // The machine-function mode takes the jogs of X, Y and Z only.
  bool jog_away_takes_it = jog_away_state != 0 && (letter == 'X' || letter == 'Y' || letter == 'Z');
  // During a jog-away the X, Y and Z keys must get past the busy test, since the machine may be
  // moving because of it. A and B are still refused then.
  if (machine_busy_for_keys() && !jog_away_takes_it) {
    wait_or_reset();
  } else if (jog_away_takes_it) {
    jog_direction_states[slot] = start_jog_away(letter, 9);
  } else if (index_jog_lock) {
    handle_index_jog_key(key);
  } else if (get_jog_axis_selector() == 0) {
    jog_direction_states[slot] = start_jog_key(letter);
  }
  return key;
}

// Clears the earlier jog, waits if the jog is not locked, and only then gives the axis its new
// state. Returns -1 for a jog started with jog_lock set and 0 for an unlocked or refused one;
// handle_jog_key keeps the answer in the slot of that direction.
int16_t start_jog_key(int16_t axis_letter) {
  const bool axis_changed = axis_letter != last_jog_axis;
  if (axis_changed) {
    set_jog_step(jog_rate);
    last_jog_axis = char(axis_letter);
  }
  if (refuse_if_alarm(operating_mode == MODE_CONV_JOG ? MODE_CONV_JOG : MODE_JOG)) return 0;

  handle_jog_word = 0;
  // The top byte is 0xFF while the jog is being set up and is cleared on both later exits; the
  // lower 24 bits are kept. The alarm refusal above returns before the byte is touched.
  controller_jog_word = int32_t((uint32_t(controller_jog_word) & 0x00FFFFFFu) | 0xFF000000u);
  start_axis_jog(axis_letter);
  update_manual_jog_limits();
  if (axis_changed) {
    sync_motion_board_hw();
    sync_second_motion_board_hw();
  }
  // A running A or B jog keeps its own state; any other start clears every axis.
  bool keep_a = axis_letter == 'A' && axis_jog_states[3] != 0;
  bool keep_b = axis_letter == 'B' && axis_jog_states[4] != 0;
  for (int16_t a = 0; a < 10; ++a) {
    if ((keep_a && a == 3) || (keep_b && a == 4)) continue;
    axis_jog_states[a] = 0;
  }
  // Comes after the old states are cleared and before the new one is set, so it ends the earlier
  // jog and not the one being started.
  stop_manual_motion();

  if (device_state_word < 0) {
    // This exit must clear the top byte as well, or the word would keep the setup mark.
    controller_jog_word = int32_t(uint32_t(controller_jog_word) & 0x00FFFFFFu);
    return 0;
  }
  if (!jog_lock) {
    // In integers 50 / 3 is 16 ticks. The call blocks for that long on each start without
    // jog_lock; a locked jog goes straight on.
    int32_t deadline = tick_count.load() + 50 / 3;  // a third of a second
    while (tick_count.load() - deadline < 0) wait_pause_hw();
  }
  set_axis_jog_state(axis_letter, 9);
  controller_jog_word = int32_t(uint32_t(controller_jog_word) & 0x00FFFFFFu);
  return jog_lock ? -1 : 0;
}

// Without a second board every channel below the count is marked, up to 16. With one, channel 0 is
// marked, and channels 1 to 3 only where the matching axis is disabled: channel 2 looks at axis 7.
// Channels from 4 up are then skipped.
void mark_servo_channels_estop() {
  for (int16_t i = 0; i < servo_channel_count && i < 16; ++i) {
    bool mark = true;
    if (second_board_present && i > 0)
      mark = i <= 3 && (axis_switches(int16_t(5 + i)) & SW_DISABLED);  // channels 1-3 follow axes 6-8
    if (mark) servo_status_letters[i] = 'E';
  }
  // This changer type has channel 3 marked even when servo_channel_count does not reach it.
  if (tool_changer_type() == 2 && !second_board_present) servo_status_letters[3] = 'E';
}

// Has to agree with the initialisers at the top: the percentages, the divider and the axis
// selection do not start at 0.
void reset_global_key_words() {
  rapid_override_pct = 100;
  rapid_key_pct = 100;
  rapid_old_pct = 100;
  rapid_step_divider = 1;
  jog_lock = 0;
  index_jog_lock = 0;
  fourth_axis_select = 3;
  for (auto& s : jog_direction_states) s = 0;
  last_jog_axis = 0;
}
