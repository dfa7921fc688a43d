// The side-mount changers' blocks (types 5, 6 and 10): a change is a fixed
// series of 'T' blocks of value 180, each carrying a side-mount command code
// (1004-1180) and its argument, queued at read-ahead time. When the executor
// reaches one, post_side_mount_block posts it to the motion controller as
// command 180 - unless a background task parked a fault in tc_target_pocket,
// which the next pocket, arm or servo-arm block turns into its alarm. CNC thread.
#include "toolchanger/tool_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"

namespace {

int16_t type() { return tool_changer_type(); }

// Fills the slot at the write index but does not publish it. The caller may still add to the
// returned record, as queue_servo_arm_block does with target and kind, and must then call
// commit_motion_block.
motion_block_rec& side_mount_record(int16_t code, int16_t argument) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'T';
  r.code = INTERNAL_WORD_CODE;
  r.value = DEVICE_COMMAND_180;
  block_parameter_a(r) = code;
  block_parameter_b(r) = argument;
  return r;
}

void queue_code(int16_t code, int16_t argument = 0) {
  side_mount_record(code, argument);
  commit_motion_block();
}

// The X or Y move that brings an axis whose tool-change position lies beyond
// its travel back to the limit (the first rule that matches).
void queue_back_inside_travel() {
  const int32_t x_tc = get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_X);
  const int32_t y_tc = get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_Y);
  const bool x_rule = (axis_switches_2(AXIS_X) & SW2_ZERO_AXIS_TC) != 0;
  const bool y_rule = (axis_switches_2(AXIS_Y) & SW2_ZERO_AXIS_TC) != 0;
  constexpr int32_t mask = 0x7800000;  // X, Y, Z at machine positions
  // Limits and tool-change positions are compared in counts and converted to units for the move.
  // With a plus limit of 100000, a position of 120000 gives a move to 100000; a position below the
  // minus limit gives a move to the minus limit. Y is sent to its own tool-change position.
  if (x_rule && (x_tc > axis_plus_limit[AXIS_X] || x_tc < axis_minus_limit[AXIS_X])) {
    const int32_t x = x_tc > axis_plus_limit[AXIS_X] ? axis_plus_limit[AXIS_X] : axis_minus_limit[AXIS_X];
    queue_machine_move(counts_to_units(x, AXIS_X), counts_to_units(y_tc, AXIS_Y), 0, 0, 0, 0, 0, 0, 0, 0, 0, mask);
  } else if (y_rule && (y_tc > axis_plus_limit[AXIS_Y] || y_tc < axis_minus_limit[AXIS_Y])) {
    const int32_t y = y_tc > axis_plus_limit[AXIS_Y] ? axis_plus_limit[AXIS_Y] : axis_minus_limit[AXIS_Y];
    queue_machine_move(counts_to_units(x_tc, AXIS_X), counts_to_units(y, AXIS_Y), 0, 0, 0, 0, 0, 0, 0, 0, 0, mask);
  }
}

motion_block_rec& executing_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

}  // namespace

void queue_prelower_block(int16_t tool) {
  // With the setting on, a tool that is already commanded needs no lowered pocket, since
  // queue_side_mount_tool_change only counts a use for it.
  if (get_setting(SETTING_SKIP_SAME_TOOL_CHANGE) != 0 && tool == commanded_tool) return;
  queue_code(SMTC_PRELOWER);
}

int16_t queue_manual_exit_block() {
  if (tc_manual_state != 0) queue_code(SMTC_MANUAL_EXIT);
  return 0;
}

// On type 5 any direction other than -1 and 1 sends the arm back to its origin. Types 6 and 10
// pass the direction on to the servo arm, and other types queue nothing.
void queue_arm_block(int16_t direction) {
  const int16_t t = type();
  if (t == 5)
    queue_code(direction == -1 ? SMTC_ARM_TO_CLAMP : direction == 1 ? SMTC_ARM_SWAP : SMTC_ARM_TO_ORIGIN);
  else if (t == 6 || t == 10)
    queue_servo_arm_block(direction);
}

void queue_servo_arm_block(int16_t direction) {
  const int16_t axis = side_mount_arm_axis();
  // The arm axis must stay hidden from the operator.
  if (axis_unavailable(axis) == 0) {
    tc_alarm_pointer = 1;
    tc_alarm_code = int16_t(-ALARM_ATC_AXIS_VISIBLE);
    post_alarm(ALARM_ATC_AXIS_VISIBLE);
    return;
  }
  int16_t argument;
  int32_t target;
  switch (direction) {
    case -1: argument = ARM_TO_UNCLAMP; target = par<PAR_SMTC2_UNCLAMP_POS>(); break;
    case 1: argument = ARM_TO_CLAMP; target = par<PAR_SMTC2_CLAMP_POS>(); break;
    case 0: argument = ARM_TURN_BACK; target = -360000; break;
    // An unknown direction leaves before side_mount_record touches the queue, so no half-filled
    // slot stays behind.
    default: return;
  }
  axis_targets[axis] = target;
  motion_block_rec& r = side_mount_record(SMTC_SERVO_ARM, argument);
  r.target[axis] = units_to_counts(target, axis);
  r.kind[axis] = 2;
  commit_motion_block();
  if (argument == ARM_TURN_BACK) {
    // The turn back leaves the axis one turn down: its position is unwound.
    queue_axis_offset_block(axis, units_to_counts(360000, axis));
    // After the target of -360000 set above, this brings the read-ahead position back to 0, in
    // step with the offset block just queued.
    axis_targets[axis] += 360000;
  }
}

void queue_pocket_block(int16_t kind) {
  switch (kind) {
    case 1: queue_code(SMTC_POCKET_UP); break;
    case -1: queue_code(SMTC_POCKET_DOWN); break;
    case -2: queue_code(SMTC_LOWER_POCKET); break;
    default: queue_code(0); break;  // posts nothing
  }
}

void queue_carousel_home_block() {
  const int16_t t = type();
  if (t == 5 || t == 6 || t == 10) queue_code(SMTC_HOME_CAROUSEL);
}

void queue_carousel_bump_block(int16_t direction) {
  queue_code(direction == 1 ? SMTC_CAROUSEL_BUMP_FWD : SMTC_CAROUSEL_BUMP_REV);
}

void queue_arm_bump_block(int16_t direction) {
  const int16_t t = type();
  if (t != 5 && t != 6 && t != 10) return;
  queue_code(direction == 1 ? SMTC_ARM_BUMP_FWD : SMTC_ARM_BUMP_REV);
}

void queue_shuttle_block(int16_t kind) {
  const int16_t t = type();
  if (t != 5 && t != 6 && t != 10) return;
  switch (kind) {
    case 1: queue_code(SMTC_SHUTTLE_BUMP_FWD); break;
    case -1: queue_code(SMTC_SHUTTLE_BUMP_REV); break;
    case -2: queue_code(SMTC_SHUTTLE_TO_POCKET); break;
    case 2: queue_code(SMTC_SHUTTLE_FROM_POCKET); break;
    default: queue_code(0); break;
  }
}

void queue_tc_end_block(int16_t tool) { queue_code(SMTC_END, tool); }
void queue_air_wait_block() { queue_code(SMTC_WAIT_AIR); }
void queue_cage_ready_block() { queue_code(SMTC_CAGE_READY); }
void queue_pocket_swap_block() { queue_code(SMTC_SWAP_POCKET_TOOL); }
void queue_final_check_block() {
  queue_z_move_block(axis_targets[AXIS_Z]);
  queue_code(SMTC_FINAL_CHECK);
}
void queue_usage_count_block() { queue_code(SMTC_COUNT_TOOL_USE); }

void queue_side_mount_tool_change(int16_t tool) {
  if (tool == commanded_tool) {
    queue_usage_count_block();
    return;
  }
  // Set while queuing, not when the arm has swapped, so a later call in read-ahead compares with
  // the last tool queued.
  commanded_tool = tool;
  queue_precharge_output();
  queue_manual_exit_block();
  const int16_t t = type();
  const bool tsc = (common_switch_2() & CS2_TSC_ENABLE) != 0;
  if (t == 5) {
    // The order matters: the arm is at its clamp position before the spindle unclamps, and the
    // spindle clamps again before the pocket data is swapped and the use counted. The arm is back
    // at its origin before the pocket goes up.
    queue_pocket_block(-1);
    queue_arm_block(-1);
    queue_tool_unclamp_sequence();
    queue_arm_block(1);
    queue_tool_clamp_sequence();
    queue_pocket_swap_block();
    queue_usage_count_block();
    if (tsc) queue_through_spindle_coolant(1, 0);
    queue_arm_block(0);
    queue_pocket_block(1);
  } else if (t == 6 || t == 10) {
    if (t == 10)
      queue_cage_ready_block();
    else
      queue_pocket_block(-1);
    queue_air_wait_block();
    queue_servo_arm_block(-1);
    queue_tool_unclamp_sequence();
    queue_air_wait_block();
    queue_servo_arm_block(1);
    queue_tool_clamp_sequence();
    queue_pocket_swap_block();
    queue_usage_count_block();
    if (tsc) queue_through_spindle_coolant(1, 0);
    queue_servo_arm_block(0);
  }
  queue_final_check_block();
  queue_tc_end_block(tool);
  if (tc_phase != 1) queue_back_inside_travel();
  if (par<PAR_AIR_TC_DOOR_DELAY>() != 0 && tc_phase != 1) {
    const int32_t clearance = par<PAR_TC_AIR_DR_CLEARANCE>();
    // A clearance of 0 means no X move, and the door block follows directly. Its 1 is the opposite
    // of the 0 that opens the door in queue_tool_changer_home_steps.
    if (clearance != 0) queue_machine_move(counts_to_units(clearance, AXIS_X), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_X);
    queue_side_tc_door_block(1);
  }
  chain_tc_state.tc_flags = int16_t(chain_tc_state.tc_flags | 0x1);
}

void queue_tool_changer_home_steps() {
  const int16_t t = type();
  if (t != 6 && t != 10) return;
  // The air door opens so the arm may move; a pocket left down is raised.
  if (par<PAR_AIR_TC_DOOR_DELAY>() != 0) queue_side_tc_door_block(0);
  // One of the three signs is enough to count as not up, so a pocket standing between its two
  // switches is raised as well.
  if (read_input(INPUT_TOOL_CHANGER_OUT) || read_output(OUTPUT_TOOL_CHANGER_DOOR) || !read_input(INPUT_TOOL_CHANGER_IN)) queue_pocket_block(1);
}

int16_t post_side_mount_block() {
  motion_block_rec& r = executing_record();
  const int32_t code = block_parameter_a(r);
  const int32_t argument = block_parameter_b(r);
  if (restart_scan_flag == -2 && code == SMTC_SWAP_POCKET_TOOL) chain_tc_state.tc_flags = 0;
  // One unsigned comparison tests both ends of the code range. A code below SMTC_END, such as the
  // 0 queued for an unknown pocket or shuttle kind, gives a negative difference that wraps to a
  // huge number, so it returns here without posting anything.
  if (uint32_t(code - SMTC_END) > 176u) return 0;
  const bool guarded = code == SMTC_POCKET_DOWN || code == SMTC_ARM_TO_CLAMP || code == SMTC_ARM_SWAP ||
                       code == SMTC_ARM_TO_ORIGIN || code == SMTC_POCKET_UP || code == SMTC_SERVO_ARM;
  // Only guarded codes react to a parked fault. Other codes are posted as usual and leave it in
  // tc_target_pocket for the next guarded block.
  if (guarded && tc_target_pocket < 0) {
    // A fault a background task parked: its alarm instead of the block.
    const int16_t alarm = int16_t(-tc_target_pocket);
    // The parked value already has the negative form kept in tc_alarm_code, while post_alarm gets
    // it positive: a parked -130 posts alarm 130. Clearing tc_target_pocket then keeps the same
    // fault from raising its alarm again at the next guarded block.
    tc_alarm_code = tc_target_pocket;
    post_alarm(alarm);
    tc_target_pocket = 0;
    return 0;
  }
  prepare_controller_command(controller_device_step);
  controller_mailbox.param[6] = code;
  if (code == SMTC_POCKET_UP) {
    announce_m00_after_m06();
  } else {
    controller_mailbox.tool = int16_t(argument);
    tc_block_arg = int16_t(argument);
    // Code in the high half, argument in the low half: code 1004 with argument 5 gives 65798149.
    // The uint16_t cast keeps the sign bits of a negative argument out of the code.
    tc_block_code_arg = int32_t(uint32_t(code) << 16 | uint16_t(argument));
    if (code == SMTC_SERVO_ARM) {
      const int16_t axis = side_mount_arm_axis();
      controller_mailbox.axis_value[axis] = r.target[axis];
      controller_mailbox.axis_kind[axis] = r.kind[axis];
    }
  }
  // The command is marked pending last, when the mailbox fields are complete. While
  // restart_scan_flag is non-zero the fields are filled in but the command is not handed over.
  if (restart_scan_flag == 0) set_controller_mailbox_pending(1);
  return 0;
}
