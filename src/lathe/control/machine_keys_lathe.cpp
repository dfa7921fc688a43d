// The lathe's machine-function keys: CYCLE START with its refusals and the
// automatic door, the recovery key, coolant, the spindle jog and turret
// keys, the spindle direction keys with a typed manual speed, spindle stop,
// the calculator value, and the four program switches. A key acted on is
// consumed; a refused typed speed and CYCLE START with alarms in a feed hold
// are left for later handlers.
#include <cctype>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/global_keys.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/startup.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_parser.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/axis_targets.h"
#include "interpreter/modal_state.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/lathe_reset.h"
#include "interpreter/run_state.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/devices/turret_sequences.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/program_run.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/turret.h"
#include "pages/calculators.h"
#include "program/second_edit.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/aux_channel.h"
#include "transfer/dnc.h"

namespace {


void say(int16_t message) { show_message(get_message_text(message), -1); }
bool in_motion() { return is_machine_in_motion() != 0; }
bool ready() { return controller_ready_bits_set() != 0; }
// At a single-block stop: a cycle runs, the executor waits for cycle start and the controller is idle.
bool single_block_continuation() {
  return cycle_running && single_block_stop.load() == -1 && check_axis_faults() == 0 &&
         controller_device_command.load() == 0;
}
// A feed hold holds a block that does not wait.
bool hold_on_free_block() { return execution_state.load() == EXEC_FEED_HOLD && !(program_flag_word & 0x2); }
bool axes_zeroed() {
  for (int16_t axis = 0; axis < 10; ++axis)
    if (!axis_disabled(axis) && axis_zeroed[axis].load() == 0) return false;
  return true;
}
bool closer_fitted() { return par<LPAR_CHUCK_CLOSER_TYPE>() == 1; }
bool closer_incomplete() { return closer_requested != 0 && chuck_closer_busy.load() == 0; }
// The chuck closer refuses a spindle start: "SPINDLE LOCKED", with 298 when incomplete.
bool closer_refuses() {
  if (!closer_fitted() || (chuck_closer_busy.load() == 0 && !closer_incomplete())) return false;
  say(MESSAGE_SPINDLE_LOCKED);
  if (closer_incomplete()) post_alarm(ALARM_ATC_DOUBLE_ARM_POSITION);
  return true;
}
bool automatic_door_closes() {
  const bool run_mode = operating_mode == MODE_MDI || operating_mode == MODE_MEM || operating_mode == MODE_DNC;
  return par<PAR_A_DOOR_OPEN_ERRTIME>() != 0 && get_setting(SETTING_AUTO_DOOR) == 1 && run_mode &&
         current_display != DISPLAY_GRAPHICS && axes_zeroed() && machine_ready.load() != 0 &&
         alarm_count == 0 && read_input(INPUT_DOOR_SAFETY_SWITCH) && cycle_start_sequence == 0;
}

// Returns false when the key stays for later handlers.
bool cycle_start_key() {
  // With the tool post, CYCLE START first takes the tool the operator installed.
  if (get_setting(LSETTING_TOOL_CHANGE_METHOD) == 2 && confirm_tool_install()) return true;
  if (!ready()) return true;
  if (get_second_edit_flag() && !cycle_running && current_display != DISPLAY_BGEDITOR) commit_second_edit_copies();
  update_interlock_permission(INTERLOCK_CYCLE);
  if (get_interlock_permission(INTERLOCK_CYCLE) == 0) {
    refuse_if_door_open();
    return true;
  }
  if (!chuck_clamped() && !((common_switch_3() & LCS3_CHUCK_OPEN_CSTART) && !(common_switch_1() & CS1_SAFETY_CIRCUIT))) {
    say(LMESSAGE_CHUCK_UNCLAMPED);
    return true;
  }
  if ((common_switch_3() & LCS3_TL_SET_PROBE) && read_input(LINPUT_TOOL_SETTER_ARM)) {
    say(LMESSAGE_PROBE_IS_DOWN);
    return true;
  }
  if (get_setting(SETTING_AUX_AXIS_NUMBER) > 0 && aux_busy_slot != 0) {
    say(MESSAGE_AUX_AXIS_BUSY);
    return true;
  }
  if (get_setting(LSETTING_TS_AT_PART_FOR_CS) && (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) &&
      !(common_switch_4() & LCS4_SIMPLE_TAILSTOCK) && !tailstock_in_position() && current_display != DISPLAY_GRAPHICS) {
    show_message(get_status_text(LST_TS_NOT_AT_PART), -1);
    return true;
  }
  if (manual_function_allowed() == 0) {
    if (get_second_edit_flag() && current_display == DISPLAY_BGEDITOR) say(LMESSAGE_EXIT_BG_EDIT);
    else say(MESSAGE_WAIT_OR_RESET);
    return true;
  }
  const bool continuation = single_block_continuation();
  if (operating_mode == MODE_DNC && !continuation && execution_state.load() != EXEC_FEED_HOLD) {
    const int16_t state = execution_state.load();
    if (dnc_state.load() == 0) say(MESSAGE_NO_DNC_PROG_YET);
    else if (state != 1 && state != 2 && pending_stop_code != 0) say(MESSAGE_RESET_FIRST);
    else start_cycle();
    return true;
  }
  if (execution_state.load() == EXEC_FEED_HOLD || hold_request.load() != 0) {
    if (alarm_count != 0) {
      say(MESSAGE_ALARM_ON);
      return false;
    }
    if (automatic_door_closes()) cycle_start_sequence = 1;
    else resume_from_feed_hold();
    return true;
  }
  if (automatic_door_closes() && !continuation) {
    door_open_request = 0;
    cycle_start_sequence = 1;
    return true;
  }
  // A new start forgets any restart block; start_cycle arms it again when the restart applies.
  restart_block_position = -1;
  leave_manual_axis_mode();
  start_cycle();
  return true;
}

// Returns false when the key stays.
bool recovery_key() {
  const int16_t turret = tool_changer_type();
  if ((common_switch_3() & LCS3_SUBSPINDLE) || turret == 2 || turret == 4) {
    say(MESSAGE_FUNCTION_LOCKED);
    return false;
  }
  if (is_machine_busy()) {
    say(MESSAGE_WAIT_OR_RESET);
    return true;
  }
  recover_turret_and_gear();
  power_down_state = -4;
  idle_time = 0;
  return true;
}

void turret_or_spindle_jog_key(int16_t key) {
  if (!ready()) return;
  if (get_setting(SETTING_FRONT_PANEL_LOCK)) return say(MESSAGE_MACHINE_LOCKED);
  if (check_manual_action_allowed() == 0) return;
  if (key != KSPINO && (common_switch_1() & CS1_DISABLE_TOOL_CHANGER)) return say(MESSAGE_TOOL_CH_LOCKED);
  if (in_motion() || zero_return_active) return say(MESSAGE_WAIT_OR_RESET);
  if (get_setting(SETTING_JOG_OR_HOME_BEFORE_TC) &&
      (axis_position_regs[0][0].load() != 0 || axis_position_regs[2][0].load() != 0))
    return say(LMESSAGE_CHK_TOOL_CLEAR);
  if (key == KSPINO) {
    if (closer_refuses()) return;
    if (!chuck_clamped()) return say(LMESSAGE_CHUCK_UNCLAMPED);
    handle_turret_key(0);
    return;
  }
  if (check_turret_clamped() != 0) return;
  handle_turret_key(key == KTOOLF ? 1 : -1);
}

// Returns false when the key stays (a refused typed speed).
bool spindle_direction_key(int16_t key) {
  if (!ready() || require_axes_zeroed()) return true;
  // D15: a speed with a decimal point, a bad number or one beyond the manual-speed word is refused.
  if (!take_typed_spindle_speed()) return false;
  if (get_setting(SETTING_FRONT_PANEL_LOCK)) {
    say(MESSAGE_MACHINE_LOCKED);
    return true;
  }
  if (alarm_count != 0 || machine_ready.load() == 0 || (spindle_command_word & 0x40)) {
    say(MESSAGE_WAIT_OR_RESET);
    return true;
  }
  if (in_motion() && !single_block_continuation() && !hold_on_free_block()) {
    say(MESSAGE_WAIT_OR_RESET);
    return true;
  }
  if (execution_state.load() == 1) {
    say(MESSAGE_WAIT_OR_RESET);
    return true;
  }
  // The same test as the programmed spindle start's: the set-up macro has not run to its end.
  if (hidden_macro_incomplete()) {
    post_alarm(ALARM_MACRO_NOT_COMPLETED);
    return true;
  }
  if (current_display == DISPLAY_GRAPHICS) {
    say(MESSAGE_WRONG_MODE);
    return true;
  }
  if (read_output(LOUTPUT_SPINDLE_CLAMP)) {
    say(MESSAGE_SPINDLE_LOCKED);
    return true;
  }
  if (closer_refuses()) return true;
  if (is_c_axis_engaged()) {
    say(MESSAGE_SPINDLE_IN_USE);
    return true;
  }
  if (!chuck_clamped() &&
      int32_t(manual_spindle_speed) * spindle_override / 100 > par<LPAR_CHUCK_UNCLAMP_RPM>()) {
    post_alarm(ALARM_TOOL_UNCLAMPED);
    return true;
  }
  if (!main_spindle_selected() || check_gear_for_spindle() != 0 || check_turret_clamped() != 0) return true;
  // The controller mode word (mirror_bits) with bit 0x1000 set keeps the speed it has.
  if (!(mirror_bits & mirror_bit(AXIS_U))) {
    send_spindle_speed_hw(int16_t(clamp_spindle_speed(manual_spindle_speed)));
    update_spindle_interlock();
  }
  drive_spindle_direction(key);
  return true;
}

void spindle_stop_key() {
  if (!in_motion() || single_block_continuation() || execution_state.load() == 1 || hold_on_free_block()) {
    switch_main_spindle_off();
    if (!cycle_running) spindle_command_word = 0;
  } else {
    say(MESSAGE_SPINDLE_IN_USE);
  }
}

bool program_switch_mode() {
  return operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC ||
         operating_mode == MODE_EDIT;
}

void single_block_key() {
  if (single_block_switch != -1) {
    single_block_switch = -1;
    set_display_update_bit(4);
    single_block_stop.store(cycle_running ? int16_t(-1) : int16_t(1));
  } else {
    single_block_switch = 1;  // off at the next CYCLE START
  }
}

void dry_run_key() {
  if (is_machine_busy()) {
    say(MESSAGE_WAIT_OR_RESET);
  } else if (!dryrun_override) {
    if (get_setting(SETTING_DRY_RUN_LOCK_OUT)) return say(MESSAGE_FUNCTION_LOCKED);
    dryrun_override = -1;
    set_handle_controlled_rates();
  } else {
    dryrun_override = 0;
    set_rapid_override(rapid_override_pct);
  }
}

void toggle_program_switch(int16_t& word, int16_t lock_setting) {
  if (word) word = 0;
  else if (get_setting(lock_setting)) say(MESSAGE_FUNCTION_LOCKED);
  else word = -1;
}

}  // namespace

void handle_lathe_machine_keys() {
  const int16_t key = current_key;
  bool consume = true;
  // First switch.
  switch (key) {
    case KSTART: consume = cycle_start_key(); break;
    case KPOFF: consume = recovery_key(); break;
    case KCLNTALT: coolant_alt_key(); break;
    case KCOOL: coolant_key(); break;
    case KSPINO: case KTOOLF: case KTOOLR: turret_or_spindle_jog_key(key); break;
    case KSCW: case KSCCW: consume = spindle_direction_key(key); break;
    case KSSTP: spindle_stop_key(); break;
    case KFUN3:
      if (current_display == DISPLAY_HELP) consume = false;
      else if (operating_mode == MODE_EDIT || operating_mode == MODE_MDI) append_calculator_value_to_input();
      else consume = false;
      break;
    default: consume = false; break;
  }
  if (consume) {
    current_key = 0;
    return;
  }
  // Second switch, on the key still present.
  if (!program_switch_mode() || current_key == 0) return;
  switch (current_key) {
    case KSINGBK: single_block_key(); break;
    case KDRYRUN: dry_run_key(); break;
    case KOPTSTP: toggle_program_switch(optional_stop_word, SETTING_OPT_STOP_LOCK_OUT); break;
    case KBLKDEL: toggle_program_switch(block_delete_word, SETTING_BLOCK_DELETE_LOCK_OUT); break;
    default: return;
  }
  current_key = 0;
}
