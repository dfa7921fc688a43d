// Home actions, auxiliary axes and carousel moves (CNC thread). The home
// switch sends the machine to the home position of work offset row 26, lifting
// Z first when it stands below 0 and X or Y must move; the G28 action sends
// one typed axis, or all, to machine zero. Auxiliary axes are moved by 'B'
// blocks: their executor checks the channel and the travel, stores the target
// and sets the channel's letter, and the link step sends one line per call to
// the auxiliary axis controller (target, G90, feed, begin, then polls). The
// carousel moves bring a pocket to the tool-change position the short way.
#include "executive/home_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/devices/spigot.h"
#include "executive/machine_services.h"
#include "executive/switch_bits.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/jog_selection.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "executive/units.h"
#include "diagnostics/online_monitor.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "offsets/offset_tables.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/aux_channel.h"
#include "executive/devices/pallet_restore.h"

int16_t aux_axis_count;
int16_t aux_axis_state[max_aux_axes];
int16_t aux_axis_motion_state[max_aux_axes];
int32_t aux_axis_counter[max_aux_axes];
int32_t aux_axis_saved_position[max_aux_axes];
int32_t aux_target[aux_channels];
int32_t aux_feed[aux_channels];
int16_t aux_axis_homing;
std::atomic<int16_t> aux_axis_wait;
int16_t aux_link_channel;
int16_t aux_poll_channel;
int16_t aux_poll_timer;
int16_t aux_send_gap;
int16_t aux_axis_command_word;
uint8_t aux_channel_command_byte;
int16_t home_switch_flag;
int16_t manual_block_marker;
int16_t manual_block_marker_2;
int32_t pocket_angle;
int16_t carousel_pocket;
int32_t carousel_angle;

namespace {

constexpr int32_t SPARE2_HOME_SWITCH = 0x10;  // the axis takes part in the home-switch move
constexpr int32_t SPARE2_HOME_STAYS = 0x40;   // the axis stays for the intermediate move (Z: no lift)
constexpr int16_t DEBUG_DISPLAY_AUX_TRACE = 25;   // debug display that jogs the carousel absolutely
constexpr int16_t aux_max_travel_parameter = 240; // 1ST..4TH AUX MAX TRAVEL (240-243), MIN (244-247)
constexpr int32_t axis_masks[5] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B};
constexpr char aux_addresses[] = "ZUVW!N";        // the controller address of each channel
constexpr char aux_value_letters[] = "CUVWZUVW!N"; // the value letter of each channel's target

void say(int16_t message) { show_message(get_message_text(message), -1); }
bool board2() { return second_board_present.load() != 0; }
int16_t changer_type() {
  if constexpr (is_mill) return tool_changer_type();
  return 0;
}
bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }
bool changer_home() { return !read_input(INPUT_TOOL_CHANGER_IN) && read_input(INPUT_TOOL_CHANGER_OUT); }
int32_t spare2(int16_t axis) { return get_axis_parameter(KIND_SPARE_2, axis); }
bool homes_with_switch(int16_t axis) { return (spare2(axis) & SPARE2_HOME_SWITCH) && axis_selectable(axis); }
bool lift_frame_refuses() {
  if constexpr (is_mill) return check_lift_frame_position() != 0;
  return false;
}
bool z_interlock_refuses() {
  if constexpr (is_mill) return check_z_tool_interlock() != 0;
  return false;
}
void queue_shuttle_home() {
  if constexpr (is_mill) queue_shuttle_cycle();
}

// Step 9 of the home-switch action, shared by the G28 action.
void finish_home_action() {
  if (in_jog_mode()) queue_axis_jog_block(jog_axis);
  manual_block_marker = 0;
  manual_block_marker_2 = 0;
  run_state = 1;
}

void begin_home_moves() {
  reset_program_execution();
  manual_block_marker = -1;
  manual_block_marker_2 = -1;
}

// One axis alone to machine position 0, the others kept.
void axis_to_zero(int16_t axis) {
  queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, axis_masks[axis]);
}

// U, V, W or T to 0 with the other three of U, V, W, T kept at their targets.
void second_board_axis_to_zero(int16_t axis) {
  int32_t v[4] = {axis_targets[6], axis_targets[7], axis_targets[8], axis_targets[9]};
  v[axis - 6] = 0;
  queue_machine_move(0, 0, 0, 0, 0, 0, v[0], v[1], v[2], v[3], 1, 0x780000);
}

// The rotary axis wrapped within a turn, then to 0.
void rotary_to_zero(int16_t axis) {
  if (wrap_rotary_axis_position(axis)) clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (axis == 9) second_board_axis_to_zero(9);
  else axis_to_zero(axis);
}

// The G28 action of one character (' ' all axes).
void g28_axis(char c) {
  switch (c) {
    case 'X': case 'Y': case 'Z': {
      const int16_t axis = int16_t(c - 'X');
      if (axis_disabled(axis)) return say(MESSAGE_DISABLED_AXIS);
      if (axis == 2 && lift_frame_refuses()) return;
      axis_to_zero(axis);
      return;
    }
    case 'A':
      if (axis_disabled(3)) return say(MESSAGE_DISABLED_AXIS);
      if (lift_frame_refuses()) return;
      rotary_to_zero(3);
      return;
    case 'C':
      if (!(common_switch_3() & CS3_SWAP_A_C)) return say(MESSAGE_INVALID_AXIS);
      if (axis_disabled(3)) return say(MESSAGE_DISABLED_AXIS);
      rotary_to_zero(3);
      return;
    case 'B':
      if (axis_disabled(4)) return say(MESSAGE_DISABLED_AXIS);
      rotary_to_zero(4);
      return;
    case 'U': case 'V': case 'W': {
      if (!board2()) return say(MESSAGE_INVALID_AXIS);
      const int16_t axis = int16_t(6 + (c - 'U'));
      if (axis_disabled(axis)) {
        if (servo_channel_count == 0) say(MESSAGE_DISABLED_AXIS);
        return;
      }
      second_board_axis_to_zero(axis);
      return;
    }
    case 'T':
      if (!board2() || changer_type() == 4) return say(MESSAGE_INVALID_AXIS);
      if (axis_disabled(9)) return say(MESSAGE_DISABLED_AXIS);
      rotary_to_zero(9);
      return;
    case ' ':
      queue_return_to_zero(1, 2);
      return;
    default:
      say(MESSAGE_INVALID_AXIS);
      return;
  }
}

// Brings an angle into 0 .. 359999 by one turn.
int32_t within_turn(int32_t angle) {
  if (angle < 0) return angle + full_turn;
  if (angle >= full_turn) return angle - full_turn;
  return angle;
}

}  // namespace

// --- home actions ---

void queue_home_switch_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b) {
  int32_t mask = 0;
  for (int16_t axis = 0; axis < 5; ++axis)
    if (homes_with_switch(axis)) mask |= axis_masks[axis];
  queue_machine_move(x, y, z, a, b, 0, 0, 0, 0, 0, 1, mask);
}

void run_home_switch_action() {
  // 1-3. Refusals, in order.
  if ((common_switch_1() & CS1_SAFETY_CIRCUIT) && refuse_if_door_open()) return;
  if (aux_axis_homing) return say(MESSAGE_AUX_AXIS_BUSY);
  if (operating_mode == MODE_DNC) return say(MESSAGE_WRONG_MODE);
  if (in_jog_mode() && jog_axis == JOG_AXIS_TOOL_AXIS) return say(MESSAGE_NOT_AVAILABLE);
  if (cycle_running || is_machine_busy()) return say(MESSAGE_WAIT_OR_RESET);
  if (refuse_if_alarm(-1) || require_axes_zeroed() || z_interlock_refuses()) return;
  // 4-5.
  begin_home_moves();
  if (changer_type() == 1 && !changer_home()) queue_shuttle_home();
  // 6. p the home position; t the intermediate one (staying axes keep their targets).
  int32_t p[5], t[5];
  for (int16_t axis = 0; axis < 5; ++axis) {
    p[axis] = -work_offset_axis_value(home_switch_row, axis);
    t[axis] = (spare2(axis) & SPARE2_HOME_STAYS) ? axis_targets[axis] : p[axis];
  }
  const bool high_z = (common_switch_4() & CS4_G28_TOOL_CHANGE_HEIGHT) != 0;
  const int32_t z_change = counts_to_units(par<PAR_Z_TOOL_CHANGE_OFFSET>(), 2);
  if (axis_targets[2] < 0) {
    // 7. Z below 0: lift it alone first when X or Y must move.
    bool xy_move = false;
    for (int16_t axis = 0; axis < 2; ++axis)
      if (axis_targets[axis] != p[axis] && homes_with_switch(axis)) xy_move = true;
    const bool z_may_move = homes_with_switch(2) && !(spare2(2) & SPARE2_HOME_STAYS);
    if (xy_move && z_may_move) {
      const int32_t z_up = high_z ? z_change : 0;
      queue_machine_move(0, 0, z_up, 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Z);
      t[2] = changer_type() == 1 && high_z ? z_up : 0;
    }
    queue_home_switch_move(t[0], t[1], t[2], t[3], t[4]);
    queue_home_switch_move(p[0], p[1], p[2], p[3], p[4]);
  } else {
    // 8. Z at 0 or above: no lower than it stands, then Z alone to its home.
    const int32_t z = high_z ? z_change : (axis_targets[2] < z_change ? axis_targets[2] : z_change);
    queue_home_switch_move(t[0], t[1], z, t[3], t[4]);
    queue_home_switch_move(p[0], p[1], z, p[3], p[4]);
    if (homes_with_switch(2)) queue_machine_move(0, 0, p[2], 0, 0, 0, 0, 0, 0, 0, 1, MOVE_Z);
  }
  finish_home_action();  // 9.
}

void run_g28_home_action() {
  // 1-3. Refusals, in order.
  if (aux_axis_homing) return say(MESSAGE_AUX_AXIS_BUSY);
  if (operating_mode == MODE_DNC) return say(MESSAGE_WRONG_MODE);
  if constexpr (is_mill) {
    if (pallet_changer_needs_recovery()) {
      show_message(get_prompt_text(PROMPT_PRESS_RECOVER), -1);
      return;
    }
  }
  if (input_line_length == 0 && lift_frame_refuses()) return;
  if (in_jog_mode() && jog_axis == JOG_AXIS_TOOL_AXIS) return say(MESSAGE_NOT_AVAILABLE);
  if (cycle_running) return say(MESSAGE_WAIT_OR_RESET);
  if constexpr (is_mill) {
    if ((common_switch_4() & CS4_MAP_4TH_AXIS) && read_pallet_switch_input() == 0 && !is_rotary_axis_locked(3) &&
        !is_rotary_axis_locked(4)) {
      show_message(get_prompt_text(PROMPT_PAL_DOOR_HOLD), -1);
      return;
    }
  }
  if (refuse_if_alarm_or_busy(-1) || require_axes_zeroed() || z_interlock_refuses()) return;
  // 4. The axis typed: one character as it is, nothing for all; longer is invalid.
  if (input_line_length > 1) return say(MESSAGE_INVALID_AXIS);
  const char c = input_line_length == 1 ? input_line[0] : ' ';
  if (input_line_length == 1) clear_input_line();
  const bool known = std::strchr("XYZABCUVWT ", c) != nullptr && c != 0;
  if (!known) return say(MESSAGE_INVALID_AXIS);
  begin_home_moves();
  const int16_t type = changer_type();
  if (!changer_home() && type != 5 && type != 6 && type != 10) queue_shuttle_home();
  // 5-6.
  g28_axis(c);
  finish_home_action();
}

// --- auxiliary axes ---

// Sound form: the channel is checked against 0..3 for every changer type
// (also type 2 with the second board), so no table is indexed past its end.
int16_t aux_channel_fitted(int16_t n) {
  if (n < 0 || n >= aux_channels) return 0;
  const bool type2 = changer_type() == 2;
  return n + 1 <= servo_channel_count || (type2 && !board2() && n == 3) || (type2 && board2()) ? -1 : 0;
}

// The link sends a channel whose letter is 'H' the home command next.
static void home_aux_channel(int16_t n) {
  servo_status_letters[n] = 'H';
  aux_axis_counter[n] = 0;
}

void mark_aux_axis_for_homing() { home_aux_channel(0); }

int16_t aux_channel_count() {
  // The home block's mask has five auxiliary bits without the second board, four with it.
  const int16_t most = board2() ? aux_channels : int16_t(aux_channels + 1);
  return servo_channel_count < 0 ? int16_t(0) : servo_channel_count > most ? most : servo_channel_count;
}

int16_t mark_aux_channel_for_homing(char letter) {
  static constexpr char channel_letters[aux_channels] = {'C', 'U', 'V', 'W'};
  for (int16_t n = 0; n < aux_channels; ++n) {
    if (channel_letters[n] != letter || !aux_channel_fitted(n)) continue;
    home_aux_channel(n);
    return -1;
  }
  return 0;
}

void update_aux_axis_wait() {
  bool moving = false;
  for (int16_t n = 0; n < aux_channels; ++n)
    if (aux_channel_fitted(n) && aux_axis_state[n] > 0) moving = true;
  if ((common_switch_1() & CS1_COOLANT_SPIGOT) && spigot_mode != SPIGOT_IDLE) moving = true;
  aux_axis_wait.store(moving ? int16_t(-1) : int16_t(0));
}

void execute_aux_axis_block() {
  if (restart_scan_flag) return;
  motion_block_rec& r = motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
  const int32_t n = r.target[3];
  if (n < 0 || n >= aux_channels || !aux_channel_fitted(int16_t(n))) {
    post_alarm(ALARM_AUX_AXIS_DISABLED);
    return;
  }
  if (aux_axis_state[n] < 0) {
    post_alarm(int16_t(ALARM_AUX_AXIS_FAULT_1 - 1 - aux_axis_state[n]));
    return;
  }
  const bool incremental = r.kind[3] == 91;
  if (incremental && aux_command_position[n] != aux_target[n]) {
    post_alarm(ALARM_AUX_AXIS_POSITION_MISMATCH);
    return;
  }
  const int32_t target = r.value + (incremental ? aux_target[n] : 0);
  const int32_t max = get_parameter_by_number(int16_t(aux_max_travel_parameter + n));
  const int32_t min = get_parameter_by_number(int16_t(aux_max_travel_parameter + 4 + n));
  if (target < min || target > max) {
    if (operating_mode != MODE_JOG) post_alarm(ALARM_AUX_AXIS_TRAVEL_LIMIT);
    return;
  }
  aux_target[n] = target;
  aux_feed[n] = block_parameter_c(r);
  aux_axis_homing = -1;
  aux_axis_motion_state[n] = 'S';
  aux_link_channel = int16_t(n);
}

int16_t run_aux_axis_link(int16_t elapsed) {
  // 1. A poll waits for its answer; a line waits for its gap.
  if (aux_poll_timer > 0) {
    aux_poll_timer = int16_t(aux_poll_timer - elapsed);
    if (aux_poll_timer <= 0) {
      aux_poll_timer = 0;
      aux_axis_state[aux_poll_channel] = AUX_STATE_DISCONNECTED;
    }
    return 0;
  }
  if (aux_send_gap > 0) {
    aux_send_gap = int16_t(aux_send_gap - elapsed);
    if (aux_send_gap < 0) aux_send_gap = 0;
    return 0;
  }
  // 2. The line of the channel's letter.
  const int16_t n = aux_link_channel;
  if (n < 0 || n >= aux_channels) {
    aux_link_channel = 0;
    return 0;
  }
  const char address = aux_addresses[n];
  const int16_t letter = aux_axis_motion_state[n];
  char line[40];
  int16_t next;
  line[0] = address;
  line[1] = 0;
  if (letter == 'S') {
    // The value letter's plain code (four decimals); metric channels 1-3 three decimals.
    int16_t code = int16_t(aux_value_letters[n]);
    if (n >= 1 && get_setting(SETTING_DIMENSIONING) == 1) code = int16_t(aux_value_letters[n] + 32);
    if (changer_type() == 2 && !board2() && address == 'W') code = 'A';
    line[1] = 'S';
    format_address_value(line + 2, aux_target[n], code, 0);
    next = 'G';
    aux_axis_homing = int16_t(n + 1);
  } else if (letter == 'G') {
    std::strcat(line, "G90");
    next = 'F';
    aux_axis_homing = int16_t(n + 1);
  } else if (letter == 'F') {
    line[1] = 'F';
    std::snprintf(line + 2, sizeof line - 2, "%ld", long(aux_feed[n]));
    next = 'B';
    aux_axis_homing = int16_t(n + 1);
  } else {
    const char one[2] = {char(letter ? letter : 'P'), 0};
    std::strcat(line, one);
    next = 'P';
  }
  // 3. A refused line is sent again next time.
  if (send_line_crlf_aux(line) < 0) return 0;
  // 4-5.
  const bool poll = letter == 'P' || letter == 0;
  if (poll) {
    aux_poll_timer = ticks_per_second;
    aux_poll_channel = n;
  } else {
    aux_send_gap = 4;
  }
  aux_axis_motion_state[n] = next;
  if (poll) {
    int16_t following = int16_t(n + 1);
    if (changer_type() == 2 && !board2()) {
      if (following < 3) following = 3;
      else if (following >= 4) following = get_setting(SETTING_AUX_AXIS_NUMBER) == 0 ? 3 : 0;
    } else if (following >= servo_channel_count) {
      following = 0;
    }
    aux_link_channel = following;
  }
  return 0;
}

void jog_aux_axis_by_handle(int16_t n) {
  int32_t d = jog_handle_count.load() - handle_scroll_reference;
  if (common_switch_2() & CS2_AUX_JOG_NACC) d = d > 0 ? 1 : d < 0 ? -1 : 0;
  if (d == 0 || check_queue_space(2) != 0) return;
  if (debug_display_mode == DEBUG_DISPLAY_AUX_TRACE && n == 3 && changer_type() == 2 && !board2()) {
    const int32_t target = jog_rate * -d + aux_command_position[3] / 10;
    if (target >= 0 && target < full_turn) queue_axis_move_block(target, 90, n, 0);
  } else {
    queue_axis_move_block(jog_rate * -d * (n < 1 ? 1 : 10), 91, n, 0);
  }
  handle_scroll_reference = jog_handle_count.load();
}

// --- carousel ---

void set_pocket_angle() {
  const int16_t tools = number_of_tools();
  pocket_angle = tools > 0 ? full_turn / tools : 0;
}

int16_t reposition_carousel() {
  if constexpr (is_mill) {
    const int16_t type = changer_type();
    // 1-4. The changer's air door, the orientation and Z to machine zero.
    if ((type == 8 && par<PAR_AIR_TC_DOOR_DELAY>()) ||
        (type != 8 && !(common_switch_3() & CS3_NO_SHUTTLE_STEPS_2) && par<PAR_AIR_TC_DOOR_DELAY>()))
      queue_tc_door_block(0);
    queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), 0);
    const bool skip_z = (common_switch_2() & CS2_NO_Z_HOME_IN_TL_CHG) && !(common_switch_3() & (CS3_NO_SHUTTLE_STEPS_1 | CS3_NO_SHUTTLE_STEPS_2)) &&
                        type != 7 && type != 8;
    if (!skip_z) queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
    queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), -1);
    // 5.
    if (type == 2 && !board2()) move_carousel_to_pocket(carousel_pocket, 0);
    else if ((type == 3 && !board2()) || (type == 4 && board2())) step_carousel(carousel_pocket, 1);
  }
  spindle_direction = 0;
  return 0;
}

int16_t move_carousel_to_pocket(int16_t pocket, int16_t mode) {
  const int32_t half = number_of_tools() / 2;
  const int32_t off = par<PAR_CAROUSEL_OFFSET>();
  const int32_t current = carousel_angle - off;
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  int32_t target;
  if (mode == 0) {
    target = within_turn(carousel_pocket * pocket_angle + off);
  } else {
    const int32_t nominal = pocket * pocket_angle;
    int32_t angle;
    if (std::abs(pocket - carousel_pocket) > half) {
      if (carousel_pocket > pocket) angle = current != 0 && current > nominal ? nominal + full_turn : nominal;
      else angle = nominal - full_turn;
    } else if (carousel_pocket > pocket) {
      if (current != 0 && current > nominal && current - nominal > half * pocket_angle) angle = nominal + full_turn;
      else if (current + off > full_turn || current < pocket_angle) angle = nominal - full_turn;
      else angle = nominal;
    } else {
      angle = current != 0 && current < nominal && nominal - current > half * pocket_angle ? nominal - full_turn : nominal;
    }
    target = angle + off;
    if (std::abs(current + off - target) > full_turn / 2) {
      target += full_turn;
      if (target >= 2 * full_turn) target -= full_turn;
    }
  }
  const int16_t type = changer_type();
  if (type == 3 && !board2()) queue_machine_move(0, 0, 0, 0, target, 0, 0, 0, 0, 0, 1, MOVE_B);
  else if (type == 4 && board2()) queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, target, 1, MOVE_T);
  else queue_axis_move_block(target, 90, 3, 0);
  carousel_angle = target;
  return 0;
}

int16_t step_carousel(int16_t pocket, int16_t mode) {
  const int16_t count = number_of_tools();
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  int32_t target = 0;
  if (mode == 0) {
    target = carousel_pocket * pocket_angle + par<PAR_CAROUSEL_OFFSET>();
  } else if (mode == 2) {
    const int32_t d = pocket - carousel_pocket;
    int32_t steps;
    if (d > count / 2) steps = -(count - d);        // backwards
    else if (d > 0) steps = d;                      // forwards
    else if (d < -(count / 2)) steps = count + d;   // forwards
    else steps = d;                                 // backwards (-d steps)
    target = steps * pocket_angle;
  }
  const int16_t type = changer_type();
  int16_t axis = -1;
  if (type == 3 && !board2()) {
    axis = 4;
    queue_machine_move(0, 0, 0, 0, target, 0, 0, 0, 0, 0, 1, MOVE_B);
  } else if (type == 4 && board2()) {
    axis = 9;
    queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, target, 1, MOVE_T);
  }
  if (axis >= 0 && target != 0) {
    // The count of the carousel axis is shifted back by the move, so it stays an incremental axis.
    queue_axis_offset_block(axis, units_to_counts(-target, axis));
    clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  }
  return 0;
}

void reset_home_action_words() {
  aux_axis_wait.store(0);
  aux_axis_count = 0;
  for (auto& s : aux_axis_state) s = 0;
  for (auto& s : aux_axis_motion_state) s = 0;
  for (auto& c : aux_axis_counter) c = 0;
  for (auto& p : aux_axis_saved_position) p = 0;
  for (auto& t : aux_target) t = 0;
  for (auto& f : aux_feed) f = 0;
  aux_axis_homing = 0;
  aux_link_channel = 0;
  aux_poll_channel = 0;
  aux_poll_timer = 0;
  aux_send_gap = 0;
  aux_axis_command_word = 0;
  aux_channel_command_byte = 0;
  home_switch_flag = 0;
  manual_block_marker = 0;
  manual_block_marker_2 = 0;
  pocket_angle = 0;
  carousel_pocket = 0;
  carousel_angle = 0;
}
