// The lathe's axis-jog start, HOME G28, the second-home key, POWER
// UP/RESTART and the turret keys with their typed tool number.
#include <cctype>

#include "config.h"
#include "conversational/conversational.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/execution_reset.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/machine_conditions.h"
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
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "executive/block_builders.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/machine_control.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/turret.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/pages/tool_offset_pages.h"
#include "lathe/pages/wear_pane.h"
#include "offsets/offset_tables.h"
#include "program/editor_commands.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/aux_channel.h"

namespace {

constexpr int16_t SECOND_HOME_ROW = 24;         // work_offset_table row of the second home (G129)
constexpr int16_t AXIS_C_MOVE = 0x4;            // queue_machine_move's bit of C
constexpr int32_t HOME_G28_MASK = MOVE_X | MOVE_Y | MOVE_Z | MOVE_A | MOVE_B | AXIS_C_MOVE;
// The extra bit goes along only when B is the axis being homed.
constexpr int32_t HOME_G28_B_MASK = HOME_G28_MASK | 0x80;

void say(int16_t message) { show_message(get_message_text(message), -1); }
bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
bool hydraulic_tailstock() {
  return (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK) && !(common_switch_4() & LCS4_SIMPLE_TAILSTOCK);
}

// The busy wait of about a third of a second on the tick count.
void wait_third_second() {
  // Comparing the difference from t0 makes the wait independent of the count's starting value. The
  // tick count must be advanced from outside this loop, or it never ends.
  const int32_t t0 = tick_count.load(std::memory_order_relaxed);
  while (tick_count.load(std::memory_order_relaxed) - t0 < ticks_per_second / 3) wait_pause_hw();
}

// The move of HOME G28: the named axis to 0, the others at their targets.
void queue_home_axis(int16_t axis) {
  int32_t t[10];
  // The other axes get their own current targets, so they stay where they are although the mask
  // names them too.
  for (int16_t a = 0; a < 10; ++a) t[a] = axis_targets[a];
  t[axis] = 0;
  queue_machine_move(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], 0,
                     axis == 4 ? HOME_G28_B_MASK : HOME_G28_MASK);
}

// A servo turret (types 1 and 4) that stopped part-way through an index: the
// tool it holds is not the one last indexed to, and its inputs do not read
// locked. Homing then would move the axes with the turret between stations.
bool turret_stopped_mid_index() {
  const int16_t type = tool_changer_type();
  if (type != 1 && type != 4) return false;
  // Equal tool numbers settle it before any input is read. If they differ, either input alone is
  // enough: unlocked reading 1, or locked reading 0.
  if (tool_in_spindle.load() == current_tool) return false;
  return read_input(LINPUT_TURRET_UNLOCKED) == 1 || read_input(LINPUT_TURRET_LOCKED) == 0;
}

// With a clearance of -100000, X at -120000 is in the way, while X at exactly -100000 is not.
bool x_in_the_way() { return axis_position_regs[0][0].load(std::memory_order_relaxed) < tailstock_x_clearance; }

// Highest number that a two-digit tool entry may name. Turret types 2 and 3 under tool change
// method 1 or 2 accept up to 50, whatever the parameter says.
int16_t station_count() {
  const int16_t turret = tool_changer_type();
  const int32_t method = get_setting(LSETTING_TOOL_CHANGE_METHOD);
  if ((turret == 2 || turret == 3) && (method == 1 || method == 2)) return 50;
  return int16_t(par<PAR_NUMBER_OF_TOOLS>());
}

// A manual move ends in JOG with the handle axis selected again.
void reselect_handle_after_moves(bool mark_last) {
  // Outside the jog modes, or with no handle axis chosen, nothing is added and the last block gets
  // no exact stop.
  if (!in_jog_mode() || handle_axis < 0) return;
  if (mark_last) {
    // The slot before the write index is the block queued last. It must be marked before the jog
    // block is queued, or the flag would land on the jog block.
    const int16_t last = previous_queue_slot(motion_queue_write_index.load());
    motion_queue[last].flags = int16_t(motion_queue[last].flags | BLOCK_EXACT_STOP);
  }
  queue_axis_jog_block(handle_axis);
}

}  // namespace

// Ends whatever jog was going on, selects the axis for `letter` and starts its jog. The top byte
// of controller_jog_word is FF while the selection changes, so each exit after that point has to
// clear it. The result is 0 when refused, and otherwise -1 or 0 as the last two lines decide.
int16_t lathe_start_axis_jog(int16_t letter) {
  // 1.
  if (refuse_if_alarm(operating_mode == MODE_CONV_JOG ? MODE_CONV_JOG : MODE_JOG)) return 0;
  // 2.
  controller_jog_word = int32_t((uint32_t(controller_jog_word) & 0x00FFFFFFu) | 0xFF000000u);
  handle_jog_word = 0;
  if (!(common_switch_4() & LCS4_SIMPLE_TAILSTOCK)) end_tailstock_jog(letter == 'B' ? int16_t(4) : int16_t(-1));
  // 3.
  leave_manual_axis_mode();
  // The pending command is read before check_turret_jog_state, which may clear it. Only a change
  // from nonzero to 0 during that call means a turret jog has just ended and needs finishing.
  const int16_t pending = get_tc_command_code();
  check_turret_jog_state();
  if (pending != 0 && get_tc_command_code() == 0) finish_turret_jog_command();
  clear_axis_jog_states();
  // 4.
  select_handle_axis(letter);
  // No axis was selected for this letter. The top byte is cleared here as well, for example from
  // FF123456 back to 00123456.
  if (handle_axis < 0) {
    controller_jog_word = int32_t(uint32_t(controller_jog_word) & 0x00FFFFFFu);
    return 0;
  }
  // 5.
  if (!jog_to_stop_wait) wait_third_second();
  // 6.
  lathe_select_jog_axis(letter, JOG_STATE_KEY);
  if (letter == 'X' || letter == 'Z') {
    tool_offsets_pane_state(-3);
    run_tool_offsets_pane(-3);
  }
  last_jog_letter = char(letter);
  // Takes the present count as the starting point, so handle counts from before the selection, or
  // from the wait above, are not taken as new movement of this axis.
  handle_count_seen = jog_handle_count.load(std::memory_order_relaxed);
  controller_jog_word = int32_t(uint32_t(controller_jog_word) & 0x00FFFFFFu);
  // 7.
  if (letter == 'B' && hydraulic_tailstock()) return axis_available_for_jog(4) ? int16_t(-1) : int16_t(0);
  return jog_to_stop_wait ? int16_t(-1) : int16_t(0);
}

// Homes the axis typed on the input line, or all axes when the line is empty. Every refusal comes
// before the execution reset, so a refused key leaves a running state and the typed letter
// untouched. The result is 0 on every path, so it tells the caller nothing.
int16_t home_g28_key() {
  // 1.
  if (aux_busy_slot != 0) {
    say(MESSAGE_AUX_AXIS_BUSY);
    return 0;
  }
  if (operating_mode == MODE_DNC) {
    say(MESSAGE_WRONG_MODE);
    return 0;
  }
  if (serial_numbering_enabled) {
    say(MESSAGE_WAIT_OR_RESET);
    return 0;
  }
  if (refuse_if_alarm_or_busy(-1) || require_axes_zeroed()) return 0;
  // 2.
  if (turret_stopped_mid_index()) {
    post_alarm(ALARM_SHUTTLE_FAULT);
    return 0;
  }
  // 4 (read first: two letters typed home nothing and keep the line).
  if (input_line_length > 1) return 0;
  // A blank stands for the empty line and later leads to move_axes_to_home. Only capital letters
  // match below; a small x gets the invalid-axis message.
  const int16_t letter = input_line_length == 1 ? int16_t(input_line[0]) : ' ';
  // 5 (refusals before anything is reset).
  int16_t axis = -1;
  switch (letter) {
    case 'X': axis = AXIS_X; break;
    case 'Z': axis = AXIS_Z; break;
    case 'B': axis = AXIS_B; break;
    case 'U': axis = AXIS_U; break;
    case 'W': axis = AXIS_W; break;
    case 'V': axis = AXIS_V; break;
    case ' ': break;
    default:
      say(MESSAGE_INVALID_AXIS);
      return 0;
  }
  // With an empty line the axis is still -1, and the test of the sign keeps it from being used as
  // an index.
  if (axis >= 0 && axis_disabled(axis)) {
    say(MESSAGE_DISABLED_AXIS);
    return 0;
  }
  // Z and B move along the tailstock's path, so X must be clear of it first. X itself may always
  // home, which is the way out of this refusal.
  if ((letter == 'Z' || letter == 'B') && x_in_the_way()) {
    say(LMESSAGE_X_IN_THE_WAY);
    return 0;
  }
  // Cleared only now, so after a refusal the letter is still there for another try.
  if (input_line_length == 1) clear_input_line();
  // 3. A turret found unlocked is seated again before anything homes.
  reset_program_execution();
  // Both markers stand at -1 while the blocks are being queued and go back to 0 once the last one
  // is in.
  manual_block_marker = -1;
  manual_block_marker_2 = -1;
  reclamp_turret();
  // 5.
  switch (letter) {
    case 'X': case 'Z': case 'B': queue_home_axis(axis); break;
    case 'U': case 'W': queue_single_axis_machine_move(char(letter), 0); break;
    case 'V':
      // With auxiliary axes set up, V homes them instead of a V axis, one block each and at most
      // three: a setting of 5 queues blocks for 0, 1 and 2.
      if (get_setting(SETTING_AUX_AXIS_NUMBER) > 0) {
        for (int16_t a = 0; a < get_setting(SETTING_AUX_AXIS_NUMBER) && a < 3; ++a) queue_axis_move_block(0, 90, a, 0);
      } else {
        queue_single_axis_machine_move('V', 0);
      }
      break;
    default: move_axes_to_home(0); break;
  }
  // 6-7.
  reselect_handle_after_moves(true);
  manual_block_marker = 0;
  manual_block_marker_2 = 0;
  manual_moves_queued = 1;
  return 0;
}

// Queues one block that moves the axes to the given targets. An axis without the second-home
// switch bit, or one that cannot be selected, is left out and keeps its old target. The block is
// committed even if no axis qualified.
void queue_second_home_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c) {
  const int32_t targets[6] = {x, y, z, a, b, c};
  const int16_t slot = motion_queue_write_index.load();
  // The slot comes round again in the queue, so anything left from its earlier block must go
  // before single axes are filled in.
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  for (int16_t axis = 0; axis < 6; ++axis) {
    if (!(axis_switches_2(axis) & SW2_2ND_HOME_BTN) || !axis_selectable(axis)) continue;
    r.kind[axis] = 2;
    r.target[axis] = targets[axis];
    // Keeps the target table in step with the queue, so later blocks built from axis_targets hold
    // the axis at its new place.
    axis_targets[axis] = targets[axis];
  }
  commit_motion_block();
}

// Runs in three blocks so that the axes do not all move at once: X, Z and B first, then Y, then A
// and C. The refusals come before the reset, as in home_g28_key. With SAFETY CIRCUIT the key
// queues nothing.
void go_to_second_home() {
  // 1.
  if (common_switch_1() & CS1_SAFETY_CIRCUIT) {
    refuse_if_door_open();
    return;
  }
  // 2.
  if (aux_busy_slot != 0) return say(MESSAGE_AUX_AXIS_BUSY);
  if (operating_mode == MODE_DNC) return say(MESSAGE_WRONG_MODE);
  if (serial_numbering_enabled || is_machine_busy()) return say(MESSAGE_WAIT_OR_RESET);
  if (refuse_if_alarm(-1) || require_axes_zeroed()) return;
  // A turret standing between stations (alarm 125) keeps every axis where it is.
  if (check_turret_position() == 0) return;
  // 3.
  reset_program_execution();
  manual_block_marker = -1;
  manual_block_marker_2 = -1;
  reclamp_turret();
  // 4.
  const int32_t* home = work_offset_table[SECOND_HOME_ROW];
  // Y, A and C are given their present targets, so they stand still during this first block.
  queue_second_home_move(home[AXIS_X], axis_targets[AXIS_Y], home[AXIS_Z], axis_targets[AXIS_A], home[AXIS_B],
                         axis_targets[AXIS_C]);
  queue_second_home_move(home[AXIS_X], home[AXIS_Y], home[AXIS_Z], axis_targets[AXIS_A], home[AXIS_B],
                         axis_targets[AXIS_C]);
  queue_second_home_move(home[AXIS_X], home[AXIS_Y], home[AXIS_Z], home[AXIS_A], home[AXIS_B], home[AXIS_C]);
  // 5.
  reselect_handle_after_moves(false);
  manual_block_marker = 0;
  manual_block_marker_2 = 0;
  manual_moves_queued = 1;
}

// Makes registers 1 and 2 and the command position of all ten axes equal to register 0 before
// machine_ready goes to 1. Otherwise an old command would differ from the position just as the
// servos come on.
void power_up_servos() {
  for (int16_t axis = 0; axis < 10; ++axis) {
    const int32_t at = axis_position_regs[axis][0].load(std::memory_order_relaxed);
    axis_position_regs[axis][1].store(at, std::memory_order_relaxed);
    axis_position_regs[axis][2].store(at, std::memory_order_relaxed);
    axis_command_position[axis].store(at, std::memory_order_relaxed);
  }
  servo_on_pending = 0;
  machine_ready.store(1);
  show_message("", 0);
}

void mark_aux_axes_off() {
  // The setting is battery-backed and may exceed the arrays, hence the second limit in the loop.
  // Only an axis with a negative state is marked.
  const int16_t n = int16_t(get_setting(SETTING_AUX_AXIS_NUMBER));
  for (int16_t i = 0; i < n && i < max_aux_axes; ++i)
    if (aux_axis_state[i] < 0) aux_axis_motion_state[i] = 'O';
}

// On a machine that is ready and fully zeroed this only recovers the turret and gear. Otherwise it
// brings up the servos if drive power is there, runs the zero return and, if that reports 0,
// switches to the program display.
int16_t lathe_power_up_restart() {
  // 1. Sound form: only axes in use count (an unused axis is never homed).
  bool all_zeroed = true;
  for (int16_t axis = 0; axis < 10; ++axis)
    if (!axis_disabled(axis) && axis_zeroed[axis].load() == 0) all_zeroed = false;
  if (machine_ready.load() && all_zeroed) {
    recover_turret_and_gear();
    return 0;
  }
  // 2.
  if (is_machine_busy()) {
    say(MESSAGE_WAIT_OR_RESET);
    return 0;
  }
  if (alarm_count != 0) {
    say(MESSAGE_ALARM_ON);
    return 0;
  }
  // 3.
  const int16_t was_ready = machine_ready.load();
  // was_ready was read before this call, because power_up_servos sets machine_ready and
  // run_zero_return must still learn the earlier state.
  if (!was_ready && drive_power_ok) power_up_servos();
  // 4.
  mark_aux_axes_off();
  set_operating_mode(MODE_ZERO_RET, 0);
  if (run_zero_return(0, was_ready) != 0) return 0;
  // 5.
  screen_redraw_request = -1;
  set_operating_mode(MODE_ZERO_RET, 5);
  recompute_program_pointers();
  change_display(DISPLAY_PROGRAM);
  switch_page(33);
  if (zero_return_active) queue_internal_z_block();
  return 0;
}

// Reads T and one or two digits from the input line. An empty line gives 0, a number is returned
// as it is, a malformed entry gives -1 and a number out of range gives -2, both with a message. T7
// gives 7, T12 gives 12 and T0 gives -2.
int16_t read_tool_number_entry() {
  // 1.
  if (input_line_length <= 0) return 0;
  const bool t = input_line[0] == 'T' || input_line[0] == 't';
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  int16_t value = -1;
  if (t && input_line_length == 2 && digit(input_line[1])) {
    // 2.
    value = int16_t(input_line[1] - '0');
    clear_input_line();
    if (value == 0) value = -2;
  } else if (t && input_line_length == 3 && digit(input_line[1]) && digit(input_line[2])) {
    // 3.
    value = int16_t(10 * (input_line[1] - '0') + (input_line[2] - '0'));
    if (value == 0) {
      clear_input_line();
      value = -2;
    } else if (value > station_count()) {
      // The line is kept here, unlike after T00, so an entry such as T60 with 50 stations can be
      // corrected.
      value = -2;
    } else {
      clear_input_line();
    }
  } else {
    // 4.
    char line[40];
    format_string(line, "%s%s", "TNN ", get_message_text(MESSAGE_REQUIRED));
    show_message(line, -1);
    return -1;
  }
  // 5.
  if (value == -2) say(MESSAGE_INVALID_NUMBER);
  return value;
}

// Direction 0 jogs the spindle, a positive one indexes forward and a negative one back. An
// unlocked turret stops the key at once, with an alarm unless the turret is type 2 or 3 under
// method 1 or 2. The alarm and busy check passes as soon as one of MDI, JOG or CONV JOG accepts.
void handle_turret_key(int16_t direction) {
  const int16_t turret = tool_changer_type();
  const int32_t method = get_setting(LSETTING_TOOL_CHANGE_METHOD);
  // 1.
  if (!is_turret_locked()) {
    if (!((turret == 2 || turret == 3) && (method == 1 || method == 2))) post_alarm(ALARM_SHUTTLE_FAULT);
    return;
  }
  // 2.
  if (serial_numbering_enabled) return say(MESSAGE_WAIT_OR_RESET);
  if ((common_switch_3() & LCS3_TL_SET_PROBE) && read_input(LINPUT_TOOL_SETTER_ARM) && read_input(INPUT_SKIP)) return say(LMESSAGE_PROBE_IN_WAY);
  // 3.
  if (refuse_if_alarm_or_busy(MODE_MDI) && refuse_if_alarm_or_busy(MODE_JOG) && refuse_if_alarm_or_busy(MODE_CONV_JOG))
    return;
  if (require_axes_zeroed()) return;
  // 4.
  reset_program_execution();
  zero_return_active = 255;
  // 5-6.
  if (direction == 0) {
    queue_spindle_jog_block(get_setting(LSETTING_SPINDLE_JOG_RPM));
  } else if (current_tool == 0) {
    // With no current tool there is nothing to count from, so the turret goes to tool 1 and a
    // typed number is not read.
    index_turret_to_tool(1);
  } else {
    // The direction mode is changed for this one index and put back on every path, a rejected
    // entry included.
    const int16_t saved = turret_direction_mode;
    turret_direction_mode = direction > 0 ? 17 : 18;
    const int16_t typed = read_tool_number_entry();
    // A typed number wins over the step. With an empty line the turret goes one station on: tool 5
    // and direction -1 ask for tool 4. A negative result indexes nothing, since its message is
    // already shown.
    if (typed > 0) index_turret_to_tool(typed);
    else if (typed == 0) index_turret_to_tool(int16_t(current_tool + direction));
    turret_direction_mode = saved;
  }
  // 7.
  queue_internal_z_block();
  if (current_tool != 0) {
    tool_offsets_pane_state(current_tool);
    run_tool_offsets_pane(current_tool);
  }
  manual_moves_queued = 1;
}

int16_t read_typed_tool_number() {
  const int16_t n = read_tool_number_entry();
  // Folds -2 into -1, so callers have one failure value to test, while 0 still means that nothing
  // was typed.
  return n < 0 ? int16_t(-1) : n;
}
