// The tool change command of the mill and the small services around it: the
// tool keys, the power-up tool load, the move to the tool-change position,
// the changer-home and Z interlock checks, the power-up checks, the changer
// class, the inhibit test and the per-type dispatchers of the diagnostics
// panel and the run-time command executors. change_tool only queues blocks;
// the block executor carries them out later in order. Runs on the CNC
// thread; owns nothing in battery-backed memory.
#include "toolchanger/tool_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/devices/coolant.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "offsets/tool_management.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {
constexpr int16_t LABEL_INVALID_TOOL = 88;   // "INVALID TOOL"
constexpr int16_t LABEL_NO_TOOL_HOME = 199;  // "NO TOOL HOME"
constexpr int16_t TOOL_CHANGE_RAPID_LIMIT = 25;  // percent

bool input_on(int16_t n) { return read_input(n) != 0; }
bool side_mount(int16_t type) { return type == 5 || type == 6 || type == 10; }
// The shuttle of a carousel changer (types 1 to 4) is out of the spindle's way.
bool shuttle_home() { return !input_on(1) && input_on(2); }

// The home check of the changers that have their own (types 5-8, 10); 1 home.
int16_t changer_home_check(int16_t type) {
  if (side_mount(type)) return check_side_mount_home();
  if (type == 7) return check_chain_shuttle_retracted();
  if (type == 8) return check_hyd_arm_home();
  return 1;
}

// A tool-change position beyond the travel of its axis (counts).
bool outside_travel(int16_t axis, int32_t position) {
  return position > axis_plus_limit[axis] || position < axis_minus_limit[axis];
}

void show_label(int16_t label) { show_message(get_label_text(label), 0); }

// Output block states: 0 off, 4 off with the state remembered, 3 back to the remembered state.
void queue_coolant_off() {
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 4);
  if (const int16_t shower = int16_t(par<PAR_SHOWER_COOLANT_RELAY>())) queue_mcode_block(shower, 4);
}
void queue_coolant_restore() {
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 3);
  if (const int16_t shower = int16_t(par<PAR_SHOWER_COOLANT_RELAY>())) queue_mcode_block(shower, 3);
}

// The middle of the change by changer type.
void queue_change_by_type(int16_t type, int16_t tool) {
  switch (type) {
    case 1: change_tool_vertical_carousel(tool); break;
    case 2: case 3: case 4: change_tool_horizontal_carousel(tool); break;
    case 5: case 6: case 10: change_tool_side_mount(tool); break;
    case 7: case 8: change_tool_by_pocket_steps(tool); break;
    case 9: change_tool_manual(tool); break;
    default: break;
  }
}
}  // namespace

int16_t current_tool_unknown;
int16_t invalid_tool_number;
int16_t tc_phase;
int16_t tc_class;
int16_t tc_command_code;
uint8_t tc_pendant_switches;
int16_t commanded_tool;
int16_t tc_saved_rapid_override;
int8_t manual_action_active;

void reset_tool_change_words() {
  commanded_tool = 0;
  current_tool_unknown = 0;
  invalid_tool_number = 0;
  manual_action_active = 0;
  tc_class = 0;
  tc_command_code = 0;
  tc_pendant_switches = 0;
  tc_phase = 0;
  tc_saved_rapid_override = 0;
}

int16_t set_tc_phase(int16_t phase) {
  if (phase >= 0) tc_phase = phase;
  return tc_phase;
}

void change_tool(int16_t tool) {
  const int16_t type = tool_changer_type();
  // 1. The changer is switched off by parameter.
  if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) {
    post_alarm(ALARM_TOOL_CHANGER_DISABLED);
    return;
  }
  // 2. One axis beyond its travel for the change is allowed, two are not.
  if (outside_travel(0, get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 0)) && outside_travel(1, get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 1))) {
    post_alarm(ALARM_SUPER_TRAVEL_MULTIPLE_AXES);
    return;
  }
  // 3. A changer that can find its tool again goes on; the carousels of
  // horizontal machines must be told by the recovery first.
  if (current_tool_unknown == -1) {
    if (type == 1 || (type >= 5 && type <= 10)) {
      current_tool_unknown = 0;
    } else {
      post_alarm(ALARM_CURRENT_TOOL_UNKNOWN);
      return;
    }
  }
  // 4. The tool number by changer type.
  if (side_mount(type)) {
    if (tool < 1 || tool > 200) {
      invalid_tool_number = tool;
      show_label(LABEL_INVALID_TOOL);
      return;
    }
    if (type == 10 && cage_door_state != 0) return;
  } else if (type != 7 && type != 8) {
    const int16_t n = number_of_tools();
    if (tool > n) tool = 1;
    else if (tool < 1) tool = n;
  }
  // 5. GRAPHICS: only the tool word, nothing moves.
  if (current_display == DISPLAY_GRAPHICS) {
    if ((chain_tc_state.tc_flags & 0x2) || restart_mode == -2) {
      commanded_tool = tool;
      return;
    }
    queue_tool_number_block(tool);
    commanded_tool = tool;
    if (get_setting(SETTING_M00_AFTER_M06)) queue_m00_after_m06_block();
    return;
  }
  // 6. The same tool again is skipped with SKIP SAME TOOL CHANGE.
  if (get_setting(SETTING_SKIP_SAME_TOOL_CHANGE) && tool == commanded_tool) return;
  // 7-8. Coolant off for the change; the restart scan forgets its coolant.
  queue_coolant_off();
  if (restart_mode == -2) restart_remembered_states.coolant = 0;
  // 9. The blocks of the change are internal machine-coordinate moves; the
  // second change of a staged pair keeps the marks of the first.
  if (tc_phase != 2) {
    force_machine_coordinates = -1;
    queued_sequence_kind = -2;
    sequence_block_marks |= 1;
    if (type != 1 && !side_mount(type)) queue_tc_begin_flags();
  }
  // 10-12. The change itself and its closing blocks.
  queue_change_by_type(type, tool);
  if (!side_mount(type)) queue_tool_change_end_block();
  if (type != 1 && !side_mount(type)) queue_tc_end_blocks();
  // 13-14. Spindle outputs off, the coolant back as it was.
  queue_mcode_block(OUTPUT_DRIVE_LOCK_SPINDLE, 0);
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  queue_coolant_restore();
}

void queue_tc_begin_flags() {
  if (tc_phase == 2) return;
  queue_controller_flag_block(1, 0x20);
  if (common_switch_3() & CS3_SPINDLE_DRIVE_LOCK) queue_controller_flag_block(1, 0x40);
}

void queue_tc_end_blocks() {
  // The first change of a staged pair leaves the marks for the second.
  if (tc_phase == 1) {
    tc_phase = 2;
    return;
  }
  tc_phase = 0;
  // The marks end before the stop block: a stop inside the sequence would be
  // a tool-change block, and CYCLE START refuses to go on from one.
  sequence_block_marks &= int16_t(~1);
  force_machine_coordinates = 0;
  queued_sequence_kind = 0;
  if (restart_mode == 0 && run_state != 0) queue_m00_after_m06_block();
  queue_controller_flag_block(0, int16_t(0xFFDB));  // clears 0x20 and 0x04
  queue_attention_off_block();
  if (common_switch_3() & CS3_SPINDLE_DRIVE_LOCK) queue_controller_flag_block(0, int16_t(0xFFBF));
}

void handle_tool_key(int16_t step) {
  const int16_t type = tool_changer_type();
  // 1. The changer must stand ready.
  if (type >= 1 && type <= 4) {
    if (!shuttle_home()) {
      post_alarm(ALARM_SHUTTLE_FAULT);
      return;
    }
  } else if (type == 10 && step != 0 && side_mount_action_allowed(0) == 0) {
    show_tc_please_wait(1);
    return;
  } else if (changer_home_check(type) == 0) {
    return;
  }
  // 2-4. Not while a cycle runs, only in MDI, JOG or conversational jog, axes zeroed.
  if (cycle_running) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
    return;
  }
  if (refuse_if_alarm_or_busy(MODE_MDI) && refuse_if_alarm_or_busy(MODE_JOG) &&
      refuse_if_alarm_or_busy(MODE_CONV_JOG))
    return;
  if (require_axes_zeroed() != 0 && !(type == 7 && current_display == DISPLAY_TC_RECOVERY)) return;
  // 5. The blocks queued now are a manual action.
  reset_program_execution();
  active_tool_group_code = -1;
  manual_action_active = -1;
  manual_block_marker = -1;
  if (tsc_step != 0) tsc_on = 1;
  if (step == 0) {
    // 6. Orient: the plain orientation, then the drive's own.
    const int32_t angle = par<PAR_SPINDLE_ORIENT_OFFSET>();
    queue_spindle_orient(angle, 0);
    queue_spindle_orient(angle, -1);
  } else if (tool_in_spindle.load() == 0) {
    // 7. Next or previous tool; an empty spindle takes tool 1.
    change_tool(1);
  } else {
    int16_t n = parse_tool_entry();
    if (n < 0) {
      manual_action_active = 0;
      manual_block_marker = 0;
      return;
    }
    if (n == 0) n = int16_t(tool_in_spindle.load() + step);
    if (type == 9) {
      tool_in_spindle.store(n);
      manual_tool_change_prompt(2);
    }
    change_tool(n);
  }
  // 8. The end of the action; the run state shows it as started.
  manual_block_marker = 0;
  manual_action_active = 0;
  run_state = 1;
}

void change_to_power_up_tool() {
  const int16_t t = int16_t(get_setting(SETTING_TOOL_AT_POWER_UP));
  if (t != 0) {
    if (tool_in_spindle.load() != t)
      change_tool(t);
    else
      tc_target_pocket = 0;
  } else if (tool_in_spindle.load() != 1) {
    change_tool(1);
  }
}

void load_power_up_tool() {
  const int16_t type = tool_changer_type();
  if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) return;
  if (common_switch_5() & CS5_LOCK_OUT_KBD_TL_CHG) {
    show_message(get_message_text(MESSAGE_TOOL_CH_LOCKED), 0);
    return;
  }
  if (type == 8) {
    restart_hyd_changer();
    return;
  }
  if (type == 7) {
    return_power_up_tool_chain();
    return;
  }
  if (type == 9) {
    commanded_tool = tool_in_spindle.load();
    return;
  }
  const int16_t t = int16_t(get_setting(SETTING_TOOL_AT_POWER_UP));
  if (t != 0) {
    mark_pocket_tick(0);
    if (type == 10) {
      start_cage_power_up_tool();
    } else if (side_mount(type)) {
      carousel_home_request = -1;
      select_tool_pocket(t, 0);
      if (invalid_tool_number != 0 || tool_in_spindle.load() == t) {
        tc_target_pocket = 1;
        invalid_tool_number = 0;
      } else {
        finish_tool_staging();
        change_tool(t);
      }
    } else if (tool_in_spindle.load() != t) {
      change_tool(t);
    } else {
      commanded_tool = tool_in_spindle.load();
    }
    return;
  }
  if (tc_class == 1) {
    change_tool(1);
  } else if (side_mount(type)) {
    carousel_home_request = -1;
    tc_target_pocket = 1;
  } else if (tool_in_spindle.load() != 1) {
    change_tool(1);
  } else {
    commanded_tool = tool_in_spindle.load();
  }
}

void move_to_tool_change_position() {
  if (get_interlock_permission(INTERLOCK_CYCLE) == 0) {
    const int16_t text = (common_switch_4() & CS4_SAFETY_SWITCH) ? MESSAGE_SAFETY_SWITCH : MESSAGE_DOOR_IS_OPEN;
    show_message(get_message_text(text), 0);
    return;
  }
  if (is_machine_busy() || cycle_running) return;
  tc_saved_rapid_override = rapid_override_pct;
  if (rapid_override_pct > TOOL_CHANGE_RAPID_LIMIT) set_rapid_override(TOOL_CHANGE_RAPID_LIMIT);
  struct axis_step { int16_t axis; int32_t position; int32_t mask; };
  const axis_step steps[3] = {{2, par<PAR_Z_TOOL_CHANGE_OFFSET>(), MOVE_Z},
                              {0, get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 0), MOVE_X},
                              {1, get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, 1), MOVE_Y}};
  for (const axis_step& s : steps) {
    if (s.position == 0) continue;
    int32_t target[3] = {0, 0, 0};
    target[s.axis] = counts_to_units(s.position, s.axis);
    queue_machine_move(target[0], target[1], target[2], 0, 0, 0, 0, 0, 0, 0, 1, s.mask);
  }
}

int16_t check_tool_changer_home() {
  if (current_display == DISPLAY_GRAPHICS) return 0;
  const int16_t type = tool_changer_type();
  if (type >= 1 && type <= 4) {
    if (!shuttle_home()) {
      post_alarm(ALARM_SHUTTLE_FAULT);
      return -1;
    }
  } else if (side_mount(type) || type == 7 || type == 8) {
    if (changer_home_check(type) == 0) return -1;
    // A parked fault does not stop the action; the operator is told.
    if (tc_target_pocket < 0) show_label(LABEL_NO_TOOL_HOME);
  }
  if (is_tool_clamped() != -1) {
    post_alarm(ALARM_TOOL_UNCLAMPED);
    return -1;
  }
  return 0;
}

int16_t check_z_tool_interlock() {
  const int32_t z = axis_position_regs[2][1].load(std::memory_order_relaxed);
  if (z == 0 || z == par<PAR_Z_TOOL_CHANGE_OFFSET>()) return 0;
  const int16_t type = tool_changer_type();
  if (type == 8) return check_hyd_arm_home() ? 0 : -1;
  if (type == 7) return check_chain_shuttle_retracted() ? 0 : -1;
  if (!side_mount(type)) {
    if (!shuttle_home()) {
      post_alarm(ALARM_Z_AND_TOOL_INTERLOCKED);
      return -1;
    }
    return 0;
  }
  // The side-mount arm must stand with its pocket up and the arm at origin.
  if (!input_on(1) || input_on(2) || !read_input_bank2(12)) {
    post_alarm(ALARM_Z_AND_TOOL_INTERLOCKED);
    return -1;
  }
  return 0;
}

void check_tool_changer_at_power_up() {
  const int16_t type = tool_changer_type();
  // 1. The changer home.
  if (type >= 1 && type <= 4) {
    if (!shuttle_home()) post_alarm(ALARM_SHUTTLE_FAULT);
  } else {
    changer_home_check(type);
  }
  // 2. The pocket mark of a carousel that counts its pockets.
  if (tc_class != 1 && par<PAR_CAROUSEL_TYPE>() < 2) {
    if (side_mount(type)) {
      if (input_on(5)) {
        tc_alarm_pointer = 11;
        tc_alarm_code = -ALARM_SIDE_MOUNT_CAROUSEL_ERROR;
        post_alarm(ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
      }
    } else if (!input_on(5)) {
      post_alarm(ALARM_NO_TURRET_MARK);
    }
  }
  // 3. The changers that remember an interrupted change.
  if (type == 8) reset_hyd_changer(0);
  if (type == 7) mark_chain_tc_interrupted(0);
  // 4. The draw bar.
  tc_pendant_switches = 15;
  if (input_on(15)) post_alarm(ALARM_TOOL_UNCLAMPED);
  if (!input_on(16)) post_alarm(ALARM_TOOL_NOT_CLAMPED);
}

void classify_tool_changer() {
  const int16_t type = tool_changer_type();
  const bool board2 = second_board_present.load(std::memory_order_relaxed) != 0;
  if (((type == 2 || type == 3) && !board2) || (type == 4 && board2) || type == 7 || type == 8) {
    tc_class = 1;
    return;
  }
  tc_class = 0;
  if (side_mount(type)) tc_class = 2;
  if (type == 6 || type == 10) tc_class = 3;
}

int16_t is_machine_inhibited() {
  if (update_machine_inhibit_mask(12, 0, 0) != 0) return -1;
  if (tool_changer_type() == 7 && input_on(2)) return -1;
  return 0;
}

void show_tc_diagnostics() {
  switch (tool_changer_type()) {
    case 8: show_hyd_diagnostics(); break;
    case 7: show_chain_tc_diagnostics(); break;
    case 10: show_cage_changer_diagnostics(); break;
    case 5: case 6: show_side_mount_diagnostics(); break;
    default: break;
  }
}

int16_t get_tc_status_word() {
  const int16_t type = tool_changer_type();
  if (type == 7) return get_chain_tc_bg_state();
  if (side_mount(type)) return carousel_task_state;
  return 0;
}

int16_t get_tc_command_code() { return tc_command_code; }

int16_t dispatch_tc_device_command(int16_t code) {
  const int16_t type = tool_changer_type();
  const bool pocket_steps = type == 7 || type == 8;
  // The command to start, or the one in progress (-1).
  int32_t command = code;
  if (code != -1) {
    tc_command_code = code;
  } else {
    command = tc_command_code;
    if (pocket_steps && command >= 20000) command -= 20000;
  }
  int16_t result;
  if (command >= 10000) {
    result = run_device_sequence(code);
  } else if (side_mount(type)) {
    result = run_side_mount_command(code);
  } else if (pocket_steps) {
    // The chain and hydraulic changers number their commands from 20000.
    if (code != -1) tc_command_code = int16_t(code + 20000);
    result = type == 7 ? run_chain_tc_command(code) : run_hyd_command_step(code);
  } else {
    tc_command_code = 0;
    result = int16_t(-ALARM_ATC_PARAMETER_ERROR);
  }
  // The fault handler's step word marks the device command while it runs.
  if (result != 0)
    tool_changer_step = 0;
  else if (code != -1)
    tool_changer_step = code;
  return result;
}

void end_taken_back_tc_command() {
  const int16_t type = tool_changer_type();
  // The changer's own abort first: its valves go off and its published step
  // is kept as interrupted, so the recovery knows where the change stopped.
  // The alarm the abort reports is not posted: the operator's key took the
  // command back.
  switch (type) {
    case 7: abort_chain_tc_command(0); break;
    case 8: stop_hyd_command(); break;
    case 10: reset_side_mount_sequencer(); break;
    default: break;
  }
  if (tc_command_code >= 10000 && tc_command_code < 20000) {
    // A device sequence stops its step machine; the outputs it left are
    // RESET's and E-STOP's to put to rest.
    active_device_code = 0;
    device_step = 0;
    device_motion_active = 0;
  } else if (type == 5 || type == 6) {
    drop_side_mount_command();
  }
  // The fault handler's step word marks a running command only: left set,
  // every key that waits for the changer would answer WAIT OR RESET for good.
  tool_changer_step = 0;
}

void run_tool_changer_background() {
  switch (tool_changer_type()) {
    case 5: case 6: case 10: run_side_mount_background_task(); break;
    case 7: run_chain_tc_background(); break;
    case 8: run_hyd_background(); break;
    default: break;
  }
}

int16_t check_tool_changer_power_up() {
  if (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) return 0;
  const int16_t type = tool_changer_type();
  if (tc_class == 1) {
    if (common_switch_3() & (CS3_NO_SHUTTLE_STEPS_1 | CS3_NO_SHUTTLE_STEPS_2)) {
      if (!shuttle_home()) queue_shuttle_cycle();
      if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) queue_mcode_block(OUTPUT_TOOL_CHANGER_DOOR, 0);
      if (input_on(5) && tool_in_spindle.load() == 0 && input_on(3)) tool_in_spindle.store(1);
    } else if (type == 8 && read_input_bank2(12)) {
      post_alarm(ALARM_TOOL_CHANGER_FAULT);
    } else if (type == 7 && !is_chain_shuttle_home()) {
      post_alarm(ALARM_ATC_SHUTTLE_OUT_OF_POSITION);
    }
    return 0;
  }
  if (side_mount(type)) {
    if (!read_input_bank2(12)) {
      post_alarm(ALARM_TOOL_ARM_FAULT);
    } else if (type == 10 && read_input_bank2(14)) {
      tc_alarm_pointer = 4;
      post_alarm(ALARM_TOOL_SHUTTLE_NOT_AT_HOME);
    } else if (par<PAR_CAROUSEL_TYPE>() == 2 && (input_on(2) || (!input_on(1) && read_output(OUTPUT_TOOL_CHANGER_DOOR)))) {
      side_mount_recovery_flag = 1;
    }
    return 0;
  }
  // The carousels: the shuttle home, then the tool in the spindle from the pocket mark.
  if (!shuttle_home()) queue_shuttle_cycle();
  if (input_on(5)) {
    if (tool_in_spindle.load() == 0 && input_on(3)) tool_in_spindle.store(1);
  } else {
    queue_tool_number_block(1);
  }
  return 0;
}
