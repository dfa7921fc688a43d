// The lathe's ZERO RET (CNC thread): every homing axis in two passes (the
// axes with DELAY AXIS 0 after the others) and then the auxiliary axes, the
// turret and the gearbox, or the one axis typed on the input line; and the
// machine-zero moves of all homing axes with the C axis unwound first.
#include <cstdlib>

#include "emulator/hw_hooks.h"
#include "executive/block_builders.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/input_line.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/power_up.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/home_actions.h"
#include "diagnostics/online_monitor.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/devices/device_services.h"
#include "lathe/devices/turret.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/execution/machine_state_functions.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

uint8_t zero_return_active;

namespace {

constexpr int32_t half_turn = full_turn / 2;

bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool delayed(int16_t axis) { return (axis_switches_2(axis) & SW2_DELAY_AXIS_0) != 0; }
bool no_home(int16_t axis) { return (axis_switches_2(axis) & LSW2_NO_ZERO_HOME) != 0; }
int32_t channel(int16_t axis) { return get_axis_parameter(KIND_AXIS_CHANNEL, axis) & 0xFFFF; }

// Y and V trade controller channels: Y on 7 and V on 1, or with the second
// board Y on 1 and V on 7.
bool y_v_swapped() {
  return (channel(AXIS_Y) == 7 && channel(AXIS_V) == 1) || (board2() && channel(AXIS_Y) == 1 && channel(AXIS_V) == 7);
}

void show(int16_t message) { show_message(get_message_text(message), 0); }

// One axis of a homing pass: skipped when zeroed, NO ZERO/HOME or of the
// other pass.
bool takes_part(int16_t axis, bool second_pass) {
  return delayed(axis) == second_pass && axis_zeroed[axis].load() == 0 && !no_home(axis);
}

void home_tailstock() {
  if (common_switch_4() & LCS4_SIMPLE_TAILSTOCK) {
    axis_zeroed[AXIS_B].store(-1);  // a simple tailstock has no home move
    return;
  }
  start_tailstock_zero_return();
  queue_home_axes_block(1 << AXIS_B);
}

void homing_pass(bool second_pass) {
  if (!second_pass && y_v_swapped() && takes_part(AXIS_V, false)) queue_home_axes_block(1 << AXIS_V);
  if (board2()) {
    if (takes_part(AXIS_W, second_pass)) queue_home_axes_block(1 << AXIS_W);
    if (takes_part(AXIS_U, second_pass)) queue_home_axes_block(1 << AXIS_U);
  }
  if (takes_part(AXIS_X, second_pass)) queue_home_axes_block(1 << AXIS_X);
  if (takes_part(AXIS_B, second_pass)) home_tailstock();
  if (takes_part(AXIS_Z, second_pass)) queue_home_axes_block(1 << AXIS_Z);
  if (takes_part(AXIS_Y, second_pass)) queue_home_axes_block(1 << AXIS_Y);
  if (board2() && takes_part(AXIS_C, second_pass)) queue_home_axes_block(1 << AXIS_C);
}

void home_all_axes() {
  clear_axes_zeroed();
  homing_pass(false);
  homing_pass(true);
  int32_t aux = get_setting(SETTING_AUX_AXIS_NUMBER);
  if (aux > 0) queue_home_axes_block((int32_t(64) << aux) - 64);
  home_turret_after_zero_return(current_tool);
  if (!(common_switch_1() & CS1_DISABLE_GEAR_BOX)) {
    bool b_closed = get_gear_switch_b_hw() != 0;
    queue_gear_change_block(b_closed ? 1 : 0);
    queue_gear_change_block(b_closed ? 0 : 1);
  }
}

// The A axis: a carousel turret (type 3) homes its carousel.
void home_a_axis() {
  if (tool_changer_type() == 3) {
    rotate_turret(current_tool, 1);
    if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
      show_message("CAROUSEL DONE", 0);
      queue_dwell_block(2000);
    }
  } else if (axis_disabled(AXIS_A)) {
    show(MESSAGE_DISABLED_AXIS);
  } else {
    queue_home_axes_block(1 << AXIS_A);
  }
}

// The one axis the input line names.
void home_typed_axis(char c) {
  if (c == 'T') {
    home_turret_after_zero_return(current_tool);
    clear_input_line();
    return;
  }
  static constexpr char aux_letters[] = "UVWS";
  int32_t aux = get_setting(SETTING_AUX_AXIS_NUMBER);
  for (int16_t n = 0; n < aux && n < 4 && n < max_aux_axes; ++n) {
    if (aux_letters[n] != c) continue;
    aux_axis_motion_state[n] = 'H';
    aux_axis_counter[n] = 0;
    clear_input_line();
    return;
  }
  static constexpr char letters[] = "XYZABC";
  for (int16_t axis = 0; axis < 6; ++axis) {
    if (letters[axis] != c) continue;
    if (!axis_selectable(axis) && axis != AXIS_A) {
      show(MESSAGE_DISABLED_AXIS);
      return;
    }
    clear_input_line();
    if (axis == AXIS_A)
      home_a_axis();
    else if (axis == AXIS_B)
      home_tailstock();
    else
      queue_home_axes_block(1 << axis);
    return;
  }
  if (c == 'V' && y_v_swapped()) {
    if (axis_disabled(AXIS_V)) {
      show(MESSAGE_DISABLED_AXIS);
    } else {
      clear_input_line();
      queue_home_axes_block(1 << AXIS_V);
    }
    return;
  }
  if (board2()) {
    static constexpr char board2_letters[] = "UVWS";
    for (int16_t n = 0; n < 4; ++n) {
      if (board2_letters[n] != c) continue;
      int16_t axis = int16_t(AXIS_U + n);
      if (!axis_selectable(axis)) {
        show(MESSAGE_DISABLED_AXIS);
      } else {
        clear_input_line();
        queue_home_axes_block(int32_t(64) << n);
      }
      return;
    }
  }
  show(MESSAGE_INVALID_AXIS);
}

// A machine-zero move of the C axis alone.
void queue_c_home_move() {
  int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].code = 0;
  motion_queue[slot].kind[AXIS_C] = 2;
  motion_queue[slot].target[AXIS_C] = 0;
  axis_targets[AXIS_C] = 0;
  commit_motion_block();
}

}  // namespace

int16_t run_zero_return(int16_t axis_given, int16_t no_dwell) {
  if (is_machine_busy()) {
    show(MESSAGE_WAIT_OR_RESET);
    return -1;
  }
  if (refuse_if_alarm(-1)) return -1;  // any mode: POWER UP homes from MEM
  reset_program_execution();
  zero_return_active = 255;
  if (!axis_given && !no_dwell) queue_dwell_block(500);
  if (!axis_given)
    home_all_axes();
  else if (input_line_length == 1)
    home_typed_axis(input_line[0]);
  check_tailstock_drift(1);
  return 0;
}

void move_axes_to_home(int16_t with_loader_axes) {
  for (int pass = 0; pass < 2; ++pass) {
    auto homes = [pass](int16_t axis) {
      return delayed(axis) == (pass == 1) && !no_home(axis) && !axis_disabled(axis);
    };
    if (homes(AXIS_X)) queue_single_axis_machine_move('X', 0);
    if (homes(AXIS_B)) queue_single_axis_machine_move('B', 0);
    if (homes(AXIS_Z)) queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
    if (with_loader_axes) {
      if (homes(AXIS_W)) queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_W);
      if (homes(AXIS_U)) queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_U);
      if (homes(AXIS_V)) queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_V);
    }
    if (homes(AXIS_C)) {
      // Whole turns come off first so that the home move is less than half a turn.
      int32_t c = axis_targets[AXIS_C];
      int32_t magnitude = std::abs(c);
      int32_t turns = magnitude / full_turn;
      if (magnitude - turns * full_turn > half_turn) ++turns;
      if (turns > 0) {
        int32_t shift = (c < 0 ? 1 : -1) * turns * full_turn;
        queue_axis_offset_block(AXIS_C, shift);
        axis_targets[AXIS_C] = c + shift;
      }
      queue_c_home_move();
    }
  }
}

void reset_lathe_reset_words() {
  zero_return_active = 0;
}
