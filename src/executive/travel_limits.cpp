// Travel limits, limit switches, machine inhibits and the axis alarm maps
// (CNC thread). Both checks look at every axis but report only the lowest
// one per pass; they stop all motion by clearing the mailbox and the axis
// command words rather than by posting a motion command, and leave the alarm
// in pending_fault_alarm for the periodic service.
#include "executive/travel_limits.h"

#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/jog_selection.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "interpreter/motion_queue.h"

int32_t axis_plus_limit[10];
int32_t axis_grid_offset[10];
int32_t shifted_plus_limit[10];
int32_t shifted_minus_limit[10];
int32_t machine_inhibit_mask;
int32_t overtravel_allowed;
int16_t motion_abort_word;
int32_t travel_lower_limit[12];
int32_t travel_upper_limit[12];
int32_t in_position_tolerance[6];

namespace {

// One row per axis: its alarms when disabled, at a limit switch, beyond its travel.
struct axis_alarms {
  int16_t disabled, limit_switch, over_travel;
};
constexpr axis_alarms axis_alarm_table[10] = {
    {ALARM_X_AXIS_DISABLED, ALARM_X_LIMIT_SWITCH, ALARM_X_OVER_TRAVEL_RANGE},    // 0 X
    {ALARM_Y_AXIS_DISABLED, ALARM_Y_LIMIT_SWITCH, ALARM_Y_OVER_TRAVEL_RANGE},    // 1 Y
    {ALARM_Z_AXIS_DISABLED, ALARM_Z_LIMIT_SWITCH, ALARM_Z_OVER_TRAVEL_RANGE},    // 2 Z
    {ALARM_A_AXIS_DISABLED, ALARM_A_LIMIT_SWITCH, ALARM_A_OVER_TRAVEL_RANGE},    // 3 A
    {ALARM_B_AXIS_DISABLED, ALARM_B_LIMIT_SWITCH, ALARM_B_OVER_TRAVEL_RANGE},    // 4 B
    {ALARM_C_AXIS_DISABLED, ALARM_C_LIMIT_SWITCH, ALARM_C_OVER_TRAVEL_RANGE},    // 5 C
    {ALARM_U_AXIS_DISABLED, ALARM_U_LIMIT_SWITCH, ALARM_U_OVER_TRAVEL_RANGE},    // 6 U
    {ALARM_V_AXIS_DISABLED, ALARM_V_LIMIT_SWITCH, ALARM_V_OVER_TRAVEL_RANGE},    // 7 V
    {ALARM_W_AXIS_DISABLED, ALARM_W_LIMIT_SWITCH, ALARM_W_OVER_TRAVEL_RANGE},    // 8 W
    {ALARM_TT_AXIS_DISABLED, ALARM_TT_LIMIT_SWITCH, ALARM_TT_OVER_TRAVEL_RANGE},  // 9 T
};

inline constexpr int16_t PAR_A_TOOL_CHANGE_OFFSET = 212;
inline constexpr int16_t PAR_B_TOOL_CHANGE_OFFSET = 213;
// Plus travel limits of A, B, U, V, W and T (there is no 629).
inline constexpr int16_t plus_travel_parameters[10] = {0, 0, 0, 623, 624, 0, 626, 627, 628, 630};
inline constexpr int32_t INHIBIT_KIND_SET = 11;
inline constexpr int16_t JOG_STEP_LIMIT = 100;     // the jog step while an inhibit stands

// The axes the checks watch (not C), in order.
constexpr int16_t watched_axes[9] = {0, 1, 2, 3, 4, 6, 7, 8, 9};

bool zeroed(int16_t axis) { return axis_zeroed[axis].load(std::memory_order_relaxed) != 0; }

// The stop of both checks: no device command, motion aborted, mailbox and command words cleared.
void stop_all_motion() {
  controller_device_command.store(0, std::memory_order_relaxed);
  motion_abort_word = -1;
  controller_mailbox.busy.store(0, std::memory_order_relaxed);
  controller_mailbox.pending.store(0, std::memory_order_release);
  for (auto& w : axis_command_word) w.store(0, std::memory_order_relaxed);
}

// The status bit of an axis's limit switch; false for an axis without a channel here.
bool limit_switch_bit(int16_t axis, bool* has_switch) {
  *has_switch = true;
  if (axis <= 3) return controller_status_words[axis].load(std::memory_order_relaxed) & STATUS_LIMIT_SWITCH;
  if (axis == 9) return controller_status_words[4].load(std::memory_order_relaxed) & STATUS_LIMIT_SWITCH;
  if (second_board_present.load(std::memory_order_relaxed)) {
    if (axis >= 6 && axis <= 8) return board2_axis_input_words[axis - 6].load(std::memory_order_relaxed) & STATUS_LIMIT_SWITCH;
    if (axis == 4) return board2_axis_input_words[3].load(std::memory_order_relaxed) & STATUS_LIMIT_SWITCH;
  }
  *has_switch = false;
  return false;
}

}  // namespace

// --- limits ---

void init_travel_limits() {
  const bool gimbal = (common_switch_3() & CS3_GIMBAL_SPINDLE) != 0;
  for (int16_t axis = 0; axis < 10; ++axis) {
    axis_minus_limit[axis] = -get_axis_parameter(KIND_MAX_TRAVEL, axis);
    if (plus_travel_parameters[axis]) axis_plus_limit[axis] = get_parameter_by_number(plus_travel_parameters[axis]);
  }
  axis_plus_limit[0] = 0;
  axis_plus_limit[1] = 0;
  axis_plus_limit[2] = get_parameter_by_number(PAR_Z_TOOL_CHANGE_OFFSET);
  if (gimbal) {
    axis_plus_limit[3] = get_parameter_by_number(PAR_A_TOOL_CHANGE_OFFSET);
    axis_plus_limit[4] = get_parameter_by_number(PAR_B_TOOL_CHANGE_OFFSET);
  }
}

void shift_travel_limits() {
  for (int16_t axis = 0; axis < 10; ++axis) {
    shifted_plus_limit[axis] = axis_plus_limit[axis] + axis_grid_offset[axis];
    shifted_minus_limit[axis] = axis_minus_limit[axis] - axis_grid_offset[axis];
  }
}

// --- periodic steps ---

void check_travel_limits() {
  if (machine_ready.load() == 0) return;
  // 1. X beyond its travel (by an exact-stop distance or more) inhibits the machine.
  const int32_t x = axis_position_regs[0][0].load(std::memory_order_relaxed);
  const int32_t slack = get_axis_parameter(KIND_EXACT_STOP_DIST, 0);
  if (x < shifted_plus_limit[0] + slack && x > shifted_minus_limit[0] - slack) {
    if (machine_inhibit_mask & 1) {
      machine_inhibit_mask &= ~1;
      overtravel_allowed &= ~1;
    }
  } else {
    machine_inhibit_mask |= 1;
  }
  // 2. Commanded positions outside the shifted limits.
  int32_t flags = 0;
  for (int16_t axis : watched_axes) {
    const int32_t command = axis_command_position[axis].load(std::memory_order_relaxed);
    if (command > shifted_plus_limit[axis] || command < shifted_minus_limit[axis]) flags |= 1 << axis;
  }
  if (flags == 0) return;
  // 3. A tool-change move's permission comes with the block; then the axes that may stand there.
  const int32_t link = controller_mailbox.block_link & (OVERTRAVEL_X | OVERTRAVEL_Y);
  if (link) {
    overtravel_allowed = link;
    controller_mailbox.block_link &= ~(OVERTRAVEL_X | OVERTRAVEL_Y);
  }
  for (int16_t axis : watched_axes) {
    if (!(flags & (1 << axis))) continue;
    if (axis_disabled(axis) || !zeroed(axis) || (overtravel_allowed & (1 << axis)) ||
        (axis > 2 && !(axis_switches(axis) & SW_CK_TRAVL_LIM)))
      flags &= ~(1 << axis);
  }
  // 4. The lowest: its alarm for the periodic service, back to the limit it passed, stop.
  for (int16_t axis : watched_axes) {
    if (!(flags & (1 << axis))) continue;
    pending_fault_alarm.store(axis_overtravel_alarm(axis));
    const int32_t command = axis_command_position[axis].load(std::memory_order_relaxed);
    const int32_t limit = command > shifted_plus_limit[axis] ? shifted_plus_limit[axis] : shifted_minus_limit[axis];
    axis_command_position[axis].store(limit, std::memory_order_relaxed);
    axis_position_regs[axis][2].store(limit, std::memory_order_relaxed);
    stop_all_motion();
    return;
  }
}

void check_limit_switches() {
  if (machine_ready.load() == 0) return;
  if ((operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG) && machine_inhibit_mask != 0 &&
      jog_rate > JOG_STEP_LIMIT)
    set_jog_step(JOG_STEP_LIMIT);
  for (int16_t axis : watched_axes) {
    bool has_switch = false;
    const bool bit = limit_switch_bit(axis, &has_switch);
    if (!has_switch) continue;
    const int32_t sw = axis_switches(axis);
    const bool tripped = bit != ((sw & SW_INV_HOME_SW) != 0);
    if (!tripped || !zeroed(axis) || (axis > 2 && !(sw & SW_ALM_ON_LM_SW))) continue;
    pending_fault_alarm.store(axis_limit_switch_alarm(axis));
    door_hold_active = -1;
    axis_zeroed[axis].store(0, std::memory_order_relaxed);  // it must be zeroed again
    stop_all_motion();
    return;
  }
}

int32_t update_machine_inhibit_mask(int16_t kind, int16_t on, int16_t bit) {
  if (kind == INHIBIT_KIND_SET && bit >= 0 && bit < 32) {
    if (on == 1) machine_inhibit_mask |= int32_t(1u << bit);
    if (on == 0) machine_inhibit_mask &= ~int32_t(1u << bit);
  }
  return machine_inhibit_mask;
}

// --- axis alarm maps ---

int16_t axis_disabled_alarm(int16_t axis) { return axis >= 0 && axis < 10 ? axis_alarm_table[axis].disabled : 0; }
int16_t axis_limit_switch_alarm(int16_t axis) {
  return axis >= 0 && axis < 10 ? axis_alarm_table[axis].limit_switch : 0;
}
int16_t axis_overtravel_alarm(int16_t axis) {
  return axis >= 0 && axis < 10 ? axis_alarm_table[axis].over_travel : 0;
}

void reset_travel_limit_words() {
  for (int16_t axis = 0; axis < 10; ++axis) {
    axis_plus_limit[axis] = 0;
    axis_grid_offset[axis] = 0;
    shifted_plus_limit[axis] = 0;
    shifted_minus_limit[axis] = 0;
  }
  machine_inhibit_mask = 0;
  overtravel_allowed = 0;
  motion_abort_word = 0;
  for (auto& l : travel_lower_limit) l = 0;
  for (auto& l : travel_upper_limit) l = 0;
  for (auto& t : in_position_tolerance) t = 0;
}
