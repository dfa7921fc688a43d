// The middle of a tool change by changer type. change_tool builds the frame
// (checks, coolant, sequence marks, closing blocks); one builder here queues
// the mechanism's own blocks: the axis moves to the tool-change position, the
// spindle orientation, the draw bar, shuttle, carousel and door steps and the
// 't' block that makes the new tool the spindle tool. The builders only queue
// blocks; the executor carries them out later in this order. Also the
// run-time stop after a change. CNC thread; nothing battery-backed.
#include "toolchanger/tool_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/devices/beacon.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/home_actions.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/travel_limits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

constexpr int32_t M = MOVE_EXACT_STOP;  // the changer's moves are exact-stop machine moves

// The axis's tool-change position in units.
int32_t tc_position(int16_t axis) {
  return counts_to_units(get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, axis), axis);
}

// ZERO AXIS TC of the axis's second switch word.
bool zero_axis_tc(int16_t axis) { return (get_axis_parameter(KIND_SPARE_2, axis) & SW2_ZERO_AXIS_TC) != 0; }

// A rapid move of X Y Z A B to machine positions.
void move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t all, int32_t mask) {
  queue_machine_move(x, y, z, a, b, 0, 0, 0, 0, 0, all, mask);
}

void move_z(int32_t z) { move(0, 0, z, 0, 0, 1, MOVE_Z | M); }
void move_y(int32_t y) { move(0, y, 0, 0, 0, 1, MOVE_Y | M); }

// A straight feed move of Y alone (the draw-bar stroke of the horizontal carousels).
void feed_y(int32_t y) {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  if (build_feed_move(MOVE_Y, axis_targets[AXIS_X], y, axis_targets[AXIS_Z], axis_targets[AXIS_A],
                      axis_targets[AXIS_B], par<PAR_DRAW_BAR_Z_VEL_UNCL>(), CODE_LINE, 1) >= 0)
    commit_motion_block();
}

bool tsc_enabled() { return (common_switch_2() & CS2_TSC_ENABLE) != 0; }
void tsc_pause() {
  if (tsc_enabled()) queue_through_spindle_coolant(2, 0);
}
void tsc_resume() {
  if (tsc_enabled()) queue_through_spindle_coolant(1, 0);
}

// TOOL CHANGE DELAY: a change that starts in a running cycle first waits.
void tool_change_delay() {
  const int32_t delay = par<PAR_TOOL_CHANGE_DELAY>();
  if (delay == 0 || tool_changer_type() == 9 || cycle_running == 0) return;
  queue_attention_on_block();
  queue_dwell_block(delay);
}

bool air_door() { return par<PAR_AIR_TC_DOOR_DELAY>() != 0; }
bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }
bool graphics() { return current_display == DISPLAY_GRAPHICS; }

// The axis's tool-change position held inside its travel limits.
int32_t inside_travel(int16_t axis) {
  int32_t counts = get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, axis);
  if (counts > axis_plus_limit[axis]) counts = axis_plus_limit[axis];
  if (counts < axis_minus_limit[axis]) counts = axis_minus_limit[axis];
  return counts_to_units(counts, axis);
}

}  // namespace

void change_tool_vertical_carousel(int16_t tool) {
  const bool high_z = (common_switch_4() & CS4_G28_TOOL_CHANGE_HEIGHT) != 0;  // HIGH Z TOOL CHANGER
  const int32_t clearance = par<PAR_TC_AIR_DR_CLEARANCE>();
  const bool y_clear = zero_axis_tc(AXIS_Y) && clearance != 0;
  int32_t mask = MOVE_Z;
  int32_t x = 0, y = 0;
  if (zero_axis_tc(AXIS_X)) {
    x = tc_position(AXIS_X);
    mask |= MOVE_X;
  }
  if (zero_axis_tc(AXIS_Y)) {
    y = clearance != 0 ? counts_to_units(clearance, AXIS_Y) : tc_position(AXIS_Y);
    mask |= MOVE_Y;
  }
  const int32_t z = high_z && axis_targets[AXIS_Z] > 0 ? axis_targets[AXIS_Z] : 0;
  if (zero_axis_tc(AXIS_A)) mask |= MOVE_A;
  if (zero_axis_tc(AXIS_B)) mask |= MOVE_B;

  queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), 0);
  // A high changer keeps Z up while the other axes go to their places.
  if (high_z && (mask & (MOVE_X | MOVE_Y | MOVE_A | MOVE_B))) move(0, 0, z, 0, 0, 0, MOVE_Z | M);
  move(x, y, z, 0, 0, 0, mask | M);
  queue_spindle_orient(0, -1);
  if (air_door()) {
    queue_tc_begin_flags();
    queue_tc_door_block(0);
  }
  tsc_pause();
  tool_change_delay();
  if (high_z) move_z(0);
  if (air_door()) queue_tc_door_wait_block();
  if (y_clear) move_y(tc_position(AXIS_Y));
  if (!air_door()) queue_tc_begin_flags();
  commanded_tool = tool;
  // The exchange: shuttle in, release the old tool, Z up and the new tool in.
  queue_shuttle_in_block();
  queue_tool_unclamp_sequence();
  queue_z_move_block(tc_position(AXIS_Z));
  queue_tool_number_block(tool);
  queue_z_move_block(counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Z));
  queue_tool_clamp_sequence();
  queue_spindle_tool_count_block();
  tsc_resume();
  queue_shuttle_cycle();
  queue_z_move_block(axis_targets[AXIS_Z]);
  if (y_clear) move_y(y);
  if (air_door()) queue_tc_door_block(1);
  queue_tc_end_blocks();
}

void change_tool_horizontal_carousel(int16_t tool) {
  const int32_t cs3 = common_switch_3();
  const bool qv2 = (cs3 & CS3_NO_SHUTTLE_STEPS_1) != 0;  // QV2 SMTC CAROUSEL
  const bool qv3 = (cs3 & CS3_NO_SHUTTLE_STEPS_2) != 0;  // QV3 SMTC CAROUSEL
  const int32_t stroke_y = counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Y);
  reposition_carousel();
  tsc_pause();
  tool_change_delay();
  if (qv2 || qv3) {
    if (qv2) {
      move(tc_position(AXIS_X), tc_position(AXIS_Y), 0, 0, 0, 1, MOVE_X | MOVE_Y | MOVE_Z | M);
      if (air_door()) queue_tc_door_wait_block();
    } else {
      move_y(tc_position(AXIS_Y));
    }
    queue_precharge_output();
    queue_shuttle_in_block();
    queue_tool_unclamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    tsc_resume();
    move_z(tc_position(AXIS_Z));
  } else {
    if (air_door()) {
      queue_tc_door_wait_block();
      move_y(tc_position(AXIS_Y));
    } else {
      // The tool axis is Y: back off, feed through the draw-bar stroke, then to the changer.
      move_y(0);
      flush_pending_sync_block();
      feed_y(stroke_y);
      move_y(tc_position(AXIS_Y));
    }
    queue_precharge_output();
    queue_tool_unclamp_sequence();
    queue_z_move_block(axis_targets[AXIS_Z]);
    tsc_resume();
    queue_shuttle_in_block();
    queue_dwell_block(200);
  }
  if (tool_changer_type() == 2 && !board2()) move_carousel_to_pocket(tool, 1);
  else step_carousel(tool, 2);
  // The carousel now stands at the tool's pocket: the next change steps (or
  // takes the short way) from there, and the carousel is brought back there.
  carousel_pocket = tool;
  commanded_tool = tool;
  queue_tool_number_block(tool);
  if (qv2 || qv3) {
    move_z(counts_to_units(par<PAR_DRAW_BAR_OFFSET>(), AXIS_Z));
    queue_tool_clamp_sequence();
    queue_spindle_tool_count_block();
    queue_z_move_block(axis_targets[AXIS_Z]);
    queue_shuttle_cycle();
    return;
  }
  queue_shuttle_cycle();
  queue_tool_clamp_sequence();
  queue_spindle_tool_count_block();
  queue_z_move_block(axis_targets[AXIS_Z]);
  if (air_door()) {
    move_y(0);
  } else {
    move_y(stroke_y);
    flush_pending_sync_block();
    feed_y(0);
  }
}

void change_tool_side_mount(int16_t tool) {
  const int16_t type = tool_changer_type();
  if (graphics()) {
    commanded_tool = tool;
    queue_tool_number_block(tool);
    return;
  }
  if (tool == commanded_tool) {
    queue_side_mount_tool_change(tool);
    return;
  }
  int32_t mask = MOVE_Z;
  if (zero_axis_tc(AXIS_A)) mask |= MOVE_A;
  if (zero_axis_tc(AXIS_B) && (type == 5 || board2())) mask |= MOVE_B;
  if (type == 10) queue_mcode_block(32, 0);
  const int32_t clearance = par<PAR_TC_AIR_DR_CLEARANCE>();
  const int32_t door_type = par<PAR_TC_AIR_DOOR_TYPE>();
  const bool new_tool = tool != commanded_tool;
  if (clearance != 0) {
    // The air door: X stays clear of it until the door is open.
    const int32_t cx = counts_to_units(clearance, AXIS_X);
    const bool x_beyond = axis_targets[AXIS_X] > cx;
    queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), 0);
    if (x_beyond) move(tc_position(AXIS_X), tc_position(AXIS_Y), 0, 0, 0, 0, mask | MOVE_X | MOVE_Y | M);
    if (tc_phase != 2) {
      queue_side_tc_door_block(0);
      if (!x_beyond) {
        move(cx, tc_position(AXIS_Y), 0, 0, 0, 0, mask | MOVE_X | MOVE_Y | M);
        move(tc_position(AXIS_X), 0, 0, 0, 0, 0, MOVE_X);
      }
    } else {
      move(tc_position(AXIS_X), 0, 0, 0, 0, 0, MOVE_X | M);
    }
    queue_tc_door_wait_block();
    queue_tc_begin_flags();
    if (new_tool) {
      queue_manual_exit_block();
      if (type != 10) queue_prelower_block(tool);
    }
  } else {
    // Axes whose tool-change position lies beyond their travel first go to
    // the limit, and only the last move reaches the position itself.
    int32_t x = axis_targets[AXIS_X], xc = x, y = axis_targets[AXIS_Y], yc = y;
    if (zero_axis_tc(AXIS_X)) {
      x = tc_position(AXIS_X);
      xc = inside_travel(AXIS_X);
      mask |= MOVE_X;
    }
    if (zero_axis_tc(AXIS_Y)) {
      y = tc_position(AXIS_Y);
      yc = inside_travel(AXIS_Y);
      mask |= MOVE_Y;
    }
    queue_tc_begin_flags();
    if (new_tool) {
      queue_manual_exit_block();
      if (door_type == 3 && tc_phase != 2) queue_open_tc_door_and_wait();
      if (type != 10) queue_prelower_block(tool);
    }
    if (air_door() && door_type != 3 && tc_phase != 2) queue_side_tc_door_block(0);
    queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), 0);
    if (tc_phase != 2) {
      if (axis_targets[AXIS_Z] > 0)
        move(xc, yc, axis_targets[AXIS_Z], 0, 0, 0, (mask & (MOVE_X | MOVE_Y | MOVE_Z)) | M);
      move(xc, yc, 0, 0, 0, 0, mask | M);
      move(x, y, 0, 0, 0, 0, (mask & ~(MOVE_A | MOVE_B)) | M);
    }
    if (air_door() && door_type != 3) queue_tc_door_wait_block();
  }
  queue_spindle_orient(0, -1);
  tsc_pause();
  tool_change_delay();
  queue_side_mount_tool_change(tool);
  queue_tc_end_blocks();
}

void change_tool_by_pocket_steps(int16_t tool) {
  const int16_t spindle_tool = tool_in_spindle.load(std::memory_order_relaxed);
  if (spindle_tool == 0) {
    post_alarm(ALARM_NO_TOOL_IN_SPINDLE);
    return;
  }
  if (tool == spindle_tool) {
    if (!(chain_tc_state.tc_flags & 0x2)) queue_spindle_tool_count_block();
    return;
  }
  const int16_t pocket = find_tool_pocket(tool);
  if (pocket == 0) {
    post_alarm(ALARM_POCKET_TOOL_TABLE_ERROR);
    return;
  }
  // The chain changer's carousel axis must be hidden from the operator.
  if (tool_changer_type() == 7 && axis_unavailable(board2() ? int16_t(9) : int16_t(AXIS_B)) == 0) {
    post_alarm(ALARM_ATC_AXIS_VISIBLE);
    return;
  }
  if (restart_scan_flag != -2) tc_target_pocket = pocket;
  if (chain_tc_state.tc_flags & 0x2) {
    tc_target_pocket = pocket;
    chain_tc_state.tc_flags = int16_t(chain_tc_state.tc_flags & ~0x2);
  }
  chain_tc_state.tc_flags = int16_t(chain_tc_state.tc_flags | 0x1);  // a change is queued
  reposition_carousel();
  tsc_pause();
  tool_change_delay();
  if (zero_axis_tc(AXIS_X)) {
    move_z(0);
    queue_xy_machine_move(tc_position(AXIS_X), tc_position(AXIS_Y));
  } else {
    move(0, 0, 0, 0, 0, 1, MOVE_Z);
    move_y(tc_position(AXIS_Y));
  }
  queue_precharge_output();
  if (air_door()) queue_tc_door_wait_block();
  queue_tc_step_block(200, pocket);
  queue_tc_step_block(400, pocket);
  queue_tool_unclamp_sequence();
  tsc_resume();
  queue_tc_step_block(500, pocket);
  commanded_tool = tool;
  queue_tool_clamp_sequence();
  queue_spindle_tool_count_block();
  queue_tc_step_block(600, pocket);
  queue_tc_step_block(300, 0);
  queue_z_move_block(axis_targets[AXIS_Z]);
}

void change_tool_manual(int16_t tool) {
  if (graphics()) return;
  queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), 0);
  queue_spindle_orient(par<PAR_SPINDLE_ORIENT_OFFSET>(), -1);
  tsc_pause();
  move_z(tc_position(AXIS_Z));
  tsc_resume();
  queue_tool_number_block(tool);
  queue_spindle_tool_count_block();
  commanded_tool = tool;
}

void announce_m00_after_m06() {
  const int16_t type = tool_changer_type();
  if (manual_action_active != 0) return;
  if (get_setting(SETTING_M00_AFTER_M06) == 0 && type != 9) return;
  if (restart_scan_flag != 0) return;
  // The block that ends the change is followed by its own stop block.
  if (motion_queue[motion_queue_done_index.load(std::memory_order_acquire)].marks & MARK_MACHINE_MOVE) return;
  set_beacon_state(BEACON_STOPPED);
  if (type == 9) manual_tool_change_prompt(1);
  else show_message(get_message_text(MESSAGE_M00_AFTER_M06), 0);
}
