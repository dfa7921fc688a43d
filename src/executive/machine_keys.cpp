// Manual machine-function keys (CNC thread): once per main-loop pass, after
// the pages and the global keys had the key, the keys that act on the machine
// itself. Each refuses in a fixed order with a message-line text or an alarm;
// the key is consumed except where a refused entry should stay for the
// operator to correct (a spindle speed that does not fit).
#include "executive/machine_keys.h"
#ifndef ZELK_MILL
#include "lathe/control/machine_control.h"
#endif

#include <cctype>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/beacon.h"
#include "executive/devices/coolant.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/display_update.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/reset.h"
#include "executive/execution_reset.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "executive/travel_limits.h"
#include "executive/controller_registers.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_control.h"
#include "interpreter/run_state.h"
#include "offsets/pocket_table.h"
#include "pages/calculators.h"
#include "pages/position_services.h"
#include "pallet/pallet_changer.h"
#include "program/second_edit.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "executive/devices/pallet_restore.h"

int16_t optional_stop_word;
int16_t block_delete_word;
int16_t manual_spindle_speed;
int16_t restart_word;
int32_t rotary_machine_position[2];

namespace {

constexpr int16_t DEVICE_FLAG_SPINDLE_BUSY = 0x40;   // device_sequence_flags: a spindle sequence runs
constexpr int16_t DEVICE_FLAG_CHANGER_BUSY = 0x100;  // device_sequence_flags: a tool-changer sequence runs
constexpr int16_t DISPLAY_UPDATE_HOLD = 3;           // display update bit of the door hold
constexpr int16_t DISPLAY_UPDATE_SINGLE_BLOCK = 4;   // display update bit of SINGLE BLOCK
constexpr int16_t LABEL_INVALID_TOOL = 88;           // "INVALID TOOL"
constexpr int16_t LABEL_NO_TOOL_HOME = is_mill ? 199 : 193;  // "NO TOOL HOME"
constexpr int16_t PROMPT_TC_MANUAL = 513;            // "TC MANUAL"
constexpr int16_t PROMPT_CAGE_OPEN = 517;            // "CAGE OPEN"

void say(int16_t message) { show_message(get_message_text(message), -1); }
void wait_or_reset() { say(MESSAGE_WAIT_OR_RESET); }

int16_t changer_type() {
  if constexpr (is_mill) return tool_changer_type();
  return 0;
}
bool side_mount(int16_t type) { return type == 5 || type == 6 || type == 10; }
bool run_switch_mode() {
  return operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC ||
         operating_mode == MODE_EDIT;
}
bool front_panel_locked() {
  if (!get_setting(SETTING_FRONT_PANEL_LOCK)) return false;
  say(MESSAGE_MACHINE_LOCKED);
  return true;
}
bool in_motion() { return is_machine_in_motion() != 0; }
// At a single-block stop: a cycle runs, the executor waits for cycle start and the controller is idle.
bool at_single_block_stop() {
  return cycle_running && single_block_stop.load() == -1 && check_axis_faults() == 0 &&
         controller_device_command.load() == 0;
}
bool door_hold_free_to_go() { return door_hold_active && !(program_flag_word & 0x2); }
bool pallet_needs_recovery() {
  if constexpr (is_mill) return pallet_changer_needs_recovery() != 0;
  return false;
}

// --- Cycle Start ---

void cycle_start_key() {
  // 1. A controller that is not ready drops the key; so does a pallet changer that needs recovery.
  if (!controller_ready_bits_set()) return;
  if (pallet_needs_recovery()) {
    show_message(get_prompt_text(PROMPT_PRESS_RECOVER), -1);
    return;
  }
  // 2-3. The jog-away mode returns, or ends before the start.
  if (jog_away_state == 1) {
    start_jog_return();
    const bool door_override = !(common_switch_1() & (CS1_SAFETY_CIRCUIT | CS1_DOOR_STOP_SPINDLE)) &&
                               get_setting(SETTING_DOOR_HOLD_OVERRIDE) == 1;
    if (!read_input(INPUT_DOOR_SAFETY_SWITCH) || door_override) apply_manual_spindle_command();
    return;
  }
  if (jog_away_state == 4) cancel_jog_away();
  // 4.
  if (get_second_edit_flag() && !cycle_running && current_display != DISPLAY_BGEDITOR) commit_second_edit_copies();
  if constexpr (is_mill) manual_tool_change_prompt(0);
  // 5. The door must permit a cycle.
  update_interlock_permission(INTERLOCK_CYCLE);
  if (get_interlock_permission(INTERLOCK_CYCLE) == 0) {
    refuse_if_door_open();
    return;
  }
  // 6-7.
  if ((get_setting(SETTING_AUX_AXIS_NUMBER) > 0 || (changer_type() == 2 && !second_board_present.load())) &&
      aux_axis_homing) {
    say(MESSAGE_AUX_AXIS_BUSY);
    return;
  }
  if (manual_function_allowed() == 0) {
    if (get_second_edit_flag() && current_display == DISPLAY_BGEDITOR) show_message("EXIT BG EDIT", -1);
    else wait_or_reset();
    return;
  }
  // 8. DNC.
  if (operating_mode == MODE_DNC && !at_single_block_stop() && !door_hold_free_to_go()) {
    // A DNC program that stopped the interpreter (its end, an alarm) is gone
    // from the ring: only RESET takes the next one.
    const int16_t state = execution_state.load();
    if (dnc_state == 0) say(MESSAGE_NO_DNC_PROG_YET);
    else if (state != 1 && state != 2 && pending_stop_code != 0) say(MESSAGE_RESET_FIRST);
    else start_cycle();
    return;
  }
  // 9. An open automatic door closes first; the door sequence starts the cycle.
  const bool run_mode = operating_mode == MODE_MDI || operating_mode == MODE_MEM || operating_mode == MODE_DNC;
  if (!(common_switch_4() & CS4_NO_AUTO_DOOR_AT_M30) && par<PAR_A_DOOR_OPEN_ERRTIME>() != 0 &&
      get_setting(SETTING_AUTO_DOOR) == 1 && read_input(INPUT_DOOR_SAFETY_SWITCH) && run_mode &&
      current_display != DISPLAY_GRAPHICS) {
    request_auto_door_close_for_cycle();
    return;
  }
  // 10. The end of a door hold.
  if (door_hold_active) {
    apply_manual_spindle_command();
    door_hold_active = 0;
    clear_display_update_bit(DISPLAY_UPDATE_HOLD);
    restore_rates_after_hold();
    if (!(display_update_mask & 0x2)) display_update_mask = int16_t(display_update_mask | 0x20);
    set_beacon_state(1);
    if (get_setting(SETTING_CYC_START_FH_SAME)) poll_hold_to_run_key(1);
    return;
  }
  // 11.
  start_cycle();
}

// --- POWER UP / RESTART or tool-changer recovery ---

// A tool-changer recovery stands at a step (the MILL's changers only).
// The chain and hydraulic wizards keep their step at their menu once done
// and start again at step 1 on every entry, so their step word never holds
// the key (it would refuse every later recovery).
bool recovery_step_running() {
  if constexpr (is_mill) {
    const int16_t type = changer_type();
    return tc_recovery_step > 0 && type != 7 && type != 8;
  }
  return false;
}

void power_key() {
  if (!(common_switch_2() & CS2_TL_CHG_RECOV_KEYPAD)) {
    if (is_machine_busy()) {
      wait_or_reset();
      return;
    }
    power_up_restart();
    restart_word = -4;
    idle_time = 0;
    return;
  }
  const int16_t type = changer_type();
  if (is_machine_busy() || spindle_state || jog_away_state || tool_changer_step > 0) {
    wait_or_reset();
    return;
  }
  if (recovery_step_running()) {
    if constexpr (is_mill) {
      // A side-mount or cage recovery left by a display key only waits at its
      // step: the key opens its display again and it goes on from there.
      if (side_mount(type) && current_display != DISPLAY_TC_RECOVERY) {
        reset_tc_recovery_prompt();
        open_tc_recovery_display();
        return;
      }
    }
    wait_or_reset();
    return;
  }
  if (type == 9) {
    say(MESSAGE_NOT_AVAILABLE);
    return;
  }
#ifndef ZELK_MILL
  // The lathe's recovery key recovers the turret and the gearbox.
  recover_turret_and_gear();
  idle_time = 0;
#endif
  if constexpr (is_mill) {
    const int16_t pallet_type = pallet_changer_type();
    if (pallet_type >= 3 && pallet_type <= 5) {
      clear_input_line();
      enter_pallet_recovery(alarm_count || !controller_ready_bits_set() ? int16_t(-1) : choose_pallet_recovery_state());
      return;
    }
    // The recovery's prompt is drawn anew on the recovery display, then the
    // changer's own entry chooses the first step.
    reset_tc_recovery_prompt();
    open_tc_recovery_display();
    enter_tc_recovery_for_type(1);
  }
}

// --- tool release, air blast ---

void tool_release_key() {
  const int16_t type = changer_type();
  if (current_display == DISPLAY_TC_RECOVERY && (side_mount(type) || type == 7)) return;
  if (front_panel_locked()) return;
  if (read_output(OUTPUT_COOLANT_PUMP) || tsc_step != 0) {
    show_message("COOLANT ON", -1);
    return;
  }
  if (get_setting(SETTING_TOOL_RELEASE_LOCK_OUT)) {
    say(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  if (!read_input(INPUT_DOOR_SAFETY_SWITCH)) {
    say(MESSAGE_DOOR_IS_CLOSED);
    return;
  }
  request_tool_release();
}

void air_blast_key() {
  if (get_setting(SETTING_COOLANT_OVERRIDE) == 0) {
    say(MESSAGE_FUNCTION_LOCKED);
    return;
  }
  write_output_relay_hw(OUTPUT_AIR_BLAST, read_output_bank2(OUTPUT_AIR_BLAST) ? 0 : 1);
}

// --- the tool-changer keys ---

// The next or previous usable pocket from `from`, wrapping 1..NUMBER OF TOOLS; 0 after a full turn.
int16_t next_usable_pocket(int16_t from, int16_t direction, int16_t type) {
  const int16_t count = number_of_tools();
  int16_t pocket = from;
  for (int16_t tries = 0; tries < count; ++tries) {
    pocket = int16_t(pocket + direction);
    if (pocket > count) pocket = 1;
    if (pocket < 1) pocket = count;
    if (pocket >= pocket_table_size) continue;
    if (pocket_flags[pocket] == '-') continue;
    if (type == 8 && pocket_tool_table[pocket] == 0) continue;
    return pocket;
  }
  return 0;
}

// The change a tool key asks for: a side-mount changer first selects the
// pocket (by its number when the key named or stepped to one, else by the
// tool), so that its change fetches from that pocket and not from the one the
// carousel stands at. An empty pocket selects nothing: the change refuses
// tool 0 and must leave no selection behind.
void change_by_tool_key(int16_t type, int16_t tool, int16_t pocket) {
  if constexpr (is_mill) {
    if (side_mount(type) && tool > 0) {
      if (pocket != 0) select_tool_pocket(0, pocket);
      else select_tool_pocket(tool, 0);
      finish_tool_staging();
    }
    change_tool(tool);
  }
}

// KSPINO, and KTOOLF/KTOOLR of the changers without pocket stepping (step 6).
void manual_changer_key(int16_t key) {
  if (front_panel_locked()) return;
  if (check_manual_action_allowed() == 0) return;
  if (key != KSPINO && (common_switch_1() & CS1_DISABLE_TOOL_CHANGER)) {
    say(MESSAGE_TOOL_CH_LOCKED);
    return;
  }
  if (in_motion() || (tsc_step != 0 && tsc_step != 3)) {
    wait_or_reset();
    return;
  }
  if constexpr (is_mill) {
    if (check_tool_changer_home()) return;
    if (check_spindle_free()) return;
    const char first = input_line[0];
    if (first != 'P' && first != 'T' && first != 'p' && first != 't') {
      char line[40];
      std::strcpy(line, "TNNN ");
      std::strcat(line, get_message_text(MESSAGE_REQUIRED));
      show_message(line, -1);
      clear_input_line();
    }
    handle_tool_key(key == KSPINO ? 0 : key == KTOOLF ? 1 : -1);
  }
}

void tool_changer_key(int16_t key) {
  // 1.
  if (common_switch_5() & CS5_LOCK_OUT_KBD_TL_CHG) {
    say(MESSAGE_TOOL_CH_LOCKED);
    return;
  }
  if (!controller_ready_bits_set()) return;
  if (operating_mode != MODE_MDI && operating_mode != MODE_JOG && operating_mode != MODE_CONV_JOG) {
    say(MESSAGE_WRONG_MODE);
    return;
  }
  if (device_sequence_flags & DEVICE_FLAG_CHANGER_BUSY) {
    wait_or_reset();
    return;
  }
  const int16_t type = changer_type();
  if (type == 9) {
    say(MESSAGE_NOT_AVAILABLE);
    return;
  }
  if (pallet_needs_recovery()) {
    show_message(get_prompt_text(PROMPT_PRESS_RECOVER), -1);
    return;
  }
  // 2. The tool cage of a side-mount changer.
  if (side_mount(type) && (common_switch_4() & CS4_TOOL_CAGE_DOOR)) {
    if (read_input_bank2(5)) {
      show_message(get_prompt_text(PROMPT_CAGE_OPEN), -1);
    } else if (!(operator_station_image[22] & 0x4)) {
      if constexpr (is_mill) tc_mode_word = 1;
      show_message(get_prompt_text(PROMPT_TC_MANUAL), -1);
    } else {
      show_message("", -1);
    }
    return;
  }
  // 3.
  if (update_machine_inhibit_mask(12, 0, 0) != 0) {
    post_alarm(ALARM_TOOL_CHANGER_FAULT);
    return;
  }
  uncounted_tool_change = -1;
  const bool pocket_stepping = type == 5 || type == 6 || type == 7 || type == 8 || type == 10 ||
                               (common_switch_4() & CS4_EXTRA_LARGE_TOOLS);
  if (!pocket_stepping) {
    manual_changer_key(key);  // 6.
    return;
  }
  if constexpr (is_mill) {
    // 4. The refusals of the pocket-stepping changers.
    if (front_panel_locked()) return;
    if (check_manual_action_allowed() == 0) return;
    if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) {
      say(MESSAGE_TOOL_CH_LOCKED);
      return;
    }
    if (in_motion() || (tsc_step != 0 && tsc_step != 3)) {
      wait_or_reset();
      return;
    }
    if (check_spindle_free()) return;
    const bool in1 = read_input(INPUT_TOOL_CHANGER_IN) != 0, in2 = read_input(INPUT_TOOL_CHANGER_OUT) != 0;
    if (type == 5 || type == 6) {
      if (!(in1 && !in2)) {
        if (read_input(INPUT_LOW_AIR_PRESSURE)) post_alarm(ALARM_LOW_AIR_PRESSURE);
        post_alarm(!in1 && !in2 ? ALARM_ATC_SWITCH_FAULT : ALARM_TOOL_POCKET_SLIDE_ERROR);
        return;
      }
    }
    if (side_mount(type) && !(input_word_2.load() & 0x4)) {
      post_alarm(ALARM_TOOL_ARM_FAULT);
      return;
    }
    if (tc_target_pocket < 0) {
      show_message(get_label_text(LABEL_NO_TOOL_HOME), -1);
      return;
    }
    if (cycle_running || tc_change_active) {
      wait_or_reset();
      return;
    }
    if (refuse_if_alarm_or_busy(-1) || require_axes_zeroed()) return;
    // 5. The tool typed, or the next pocket.
    const bool by_pocket = toupper(static_cast<unsigned char>(input_line[0])) == 'P';
    const int16_t entry = parse_tool_entry();
    const bool pocket_pending = tc_target_pocket != 0 && tc_target_pocket != tc_current_pocket;
    if (entry < 0 || pocket_pending) return;
    if (entry > 0) {
      const int16_t tool = by_pocket ? pocket_tool_table[entry] : entry;
      if ((type == 7 || type == 8 || type == 10) && (find_tool_pocket(tool) == 0 || tool == 0)) {
        show_message(get_label_text(LABEL_INVALID_TOOL), -1);
        return;
      }
      change_by_tool_key(type, tool, by_pocket ? entry : int16_t(0));
      return;
    }
    int16_t from = tc_current_pocket;
    if (type == 7 || type == 8 || type == 10) from = find_tool_pocket(tool_in_spindle.load());
    const int16_t pocket = next_usable_pocket(from, key == KTOOLF ? 1 : -1, type);
    if (pocket == 0) {
      post_alarm(ALARM_NO_VALID_POCKETS);
      return;
    }
    change_by_tool_key(type, pocket_tool_table[pocket], pocket);
  }
}

// --- the spindle keys ---

// Moving, unless at a single-block stop or in a releasable door hold, and not at a program stop.
bool spindle_keys_busy() {
  return in_motion() && !(at_single_block_stop() || door_hold_free_to_go()) && execution_state.load() != 1;
}

// Returns false when the key must stay (a refused speed).
bool spindle_direction_key(int16_t key) {
  // 1.
  if (!controller_ready_bits_set()) return true;
  if (device_sequence_flags & DEVICE_FLAG_SPINDLE_BUSY) {
    wait_or_reset();
    return true;
  }
  if (require_axes_zeroed()) return true;
  if (alarm_count) {
    wait_or_reset();
    return true;
  }
  if (front_panel_locked()) return true;
  if (current_display == DISPLAY_GRAPHICS || operating_mode == MODE_EDIT || operating_mode == MODE_ZERO_RET ||
      operating_mode == MODE_LIST_PROG) {
    say(MESSAGE_WRONG_MODE);
    return true;
  }
  // 2-3.
  if (spindle_keys_busy()) {
    wait_or_reset();
    return true;
  }
  if (tsc_step == 0 && !read_input(INPUT_DRAW_BAR_CLOSED)) {
    show_message("TOOL UNCLAMP", -1);
    return true;
  }
  if (check_spindle_free()) return true;
  // 4. A typed speed; D15: one that does not fit the speed word is refused.
  if (!take_typed_spindle_speed()) return false;
  // 5-6.
  send_spindle_speed_hw(int16_t(clamp_spindle_speed(manual_spindle_speed)));
  if constexpr (is_mill) update_spindle_interlock();
  drive_spindle_direction(key);
  return true;
}

void spindle_stop_key() {
  if (device_sequence_flags & DEVICE_FLAG_SPINDLE_BUSY) {
    wait_or_reset();
    return;
  }
  if (spindle_keys_busy()) {
    say(MESSAGE_SPINDLE_IN_USE);
    return;
  }
  if constexpr (is_mill) clear_spindle_orient_state();
  if (!cycle_running) commanded_spindle_direction = 0;
}

// --- the run switches ---

void single_block_key() {
  if (!run_switch_mode()) return;
  if (single_block_switch != -1) {
    set_display_update_bit(DISPLAY_UPDATE_SINGLE_BLOCK);
    single_block_switch = -1;
    if (feed_motion_active.load()) {
      hold_request.store(hold_request.load() == HOLD_AT_SINGLE_BLOCK_POINT ? int16_t(0) : HOLD_AT_SINGLE_BLOCK_POINT);
    } else {
      single_block_stop.store(cycle_running ? int16_t(-1) : int16_t(1));
    }
  } else {
    single_block_switch = 1;
    if (hold_request.load() == HOLD_AT_SINGLE_BLOCK_POINT) hold_request.store(0);
  }
}

void dry_run_key() {
  if (!run_switch_mode()) return;
  if (is_machine_busy()) {
    wait_or_reset();
  } else if (!dryrun_override) {
    if (get_setting(SETTING_DRY_RUN_LOCK_OUT)) {
      say(MESSAGE_FUNCTION_LOCKED);
      return;
    }
    dryrun_override = -1;
    set_handle_controlled_rates();
  } else {
    dryrun_override = 0;
    apply_feed_override();
    set_rapid_override(rapid_override_pct);
  }
}

// OPTION STOP and BLOCK DELETE: off always; on unless their lock-out setting is set.
void toggle_run_switch(int16_t& word, int16_t lock_setting) {
  if (!run_switch_mode()) return;
  if (word) {
    word = 0;
  } else if (get_setting(lock_setting)) {
    say(MESSAGE_FUNCTION_LOCKED);
  } else {
    word = -1;
  }
}

}  // namespace

void drive_spindle_direction(int16_t key) {
  // The other direction's output goes off before this one comes on.
  if (key == KSCW) {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
    spindle_direction = 1;
  } else {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 1);
    spindle_direction = -1;
  }
}

bool take_typed_spindle_speed() {
  if (input_line_length == 0) return true;
  const int16_t start = toupper(static_cast<unsigned char>(input_line[0])) == 'S' ? 1 : 0;
  int32_t value = 0;
  int16_t code = 0;
  if (std::strchr(input_line, '.') || input_line_length == start ||
      parse_address_value(input_line, start, int16_t(input_line_length - start), &value, 'S', &code, 1) != 0 ||
      value < 0 || value > INT16_MAX) {
    say(MESSAGE_INVALID_NUMBER);
    return false;
  }
  manual_spindle_speed = int16_t(value);
  clear_input_line();
  return true;
}

int16_t handle_machine_keys() {
  const int16_t key = current_key;
  bool consume = true;
  switch (key) {
    case KSTART: cycle_start_key(); break;
    case KPOFF: power_key(); break;
    case KCOOL: toggle_coolant(); break;
    case KCLNTAU: handle_tsc_key(); break;
    case KCLNTALT: air_blast_key(); break;
    case KTLR: tool_release_key(); break;
    case KTOOLF:
    case KTOOLR: tool_changer_key(key); break;
    case KSPINO: manual_changer_key(key); break;
    case KSCW:
    case KSCCW: consume = spindle_direction_key(key); break;
    case KSSTP: spindle_stop_key(); break;
    case KFUN3:
      // Left for the page on display 3's sub-page 7 and on display 6.
      if ((current_display == DISPLAY_COMMANDS && position_subpage == 7) || current_display == DISPLAY_HELP) {
        consume = false;
      } else if (operating_mode == MODE_EDIT || operating_mode == MODE_MDI) {
        append_calculator_value_to_input();
      } else {
        consume = false;
      }
      break;
    case KSINGBK: single_block_key(); break;
    case KDRYRUN: dry_run_key(); break;
    case KOPTSTP: toggle_run_switch(optional_stop_word, SETTING_OPT_STOP_LOCK_OUT); break;
    case KBLKDEL: toggle_run_switch(block_delete_word, SETTING_BLOCK_DELETE_LOCK_OUT); break;
    default: consume = false; break;
  }
  if (consume) current_key = 0;
  return 0;
}

// --- the rotary index of the global keys ---

int16_t pallet_rotate_configured() { return int16_t(par<PAR_ROTARY_AXIS_INCRMNT>() != 0); }

void rotary_index_action() {
  if (is_machine_busy()) return;
  if constexpr (is_mill)
    if (check_lift_frame_position()) return;
  const int32_t step =
      held_word(int64_t(get_axis_parameter(KIND_RATIO, 3)) * par<PAR_ROTARY_AXIS_INCRMNT>() / get_encoder_scale_factor(3));
  const int32_t target = counts_to_units(held_word(int64_t(step) + axis_position_regs[3][0].load()), 3);
  reset_program_execution();
  manual_block_marker = -1;
  manual_block_marker_2 = -1;
  queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Z);
  queue_machine_move(0, 0, 0, rotary_machine_position[0], rotary_machine_position[1], 0, 0, 0, 0, 0, 1,
                     MOVE_A | MOVE_B);
  queue_axis_move_block(target, 90, 3, 0);
  rotary_machine_position[0] = target;
  if (operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) {
    if (jog_axis == 3) queue_axis_jog_block(3);
  } else {
    queue_axis_jog_block(jog_axis);
  }
  manual_block_marker = 0;
}

void reset_machine_key_words() {
  optional_stop_word = 0;
  block_delete_word = 0;
  manual_spindle_speed = 0;
  restart_word = 0;
  rotary_machine_position[0] = 0;
  rotary_machine_position[1] = 0;
}
