// The changer's device blocks: a tool change, an orientation, a gear change
// or a tool release is not done when it is programmed but written into the
// motion queue as small command blocks between the axis moves. The builders
// here fill those records at read-ahead time; execute_device_block carries a
// 'T' block out when the executor reaches it, posting its device code to the
// motion controller as command 180. Also the spindle services that belong to
// the same blocks (door interlock of the turning spindle, the orient state).
// Everything runs on the CNC thread; the controller side (the hardware
// emulation thread) completes the posted commands. Nothing battery-backed.
#include "toolchanger/tool_changer.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/machine_queries.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"

int16_t controller_flag_word;
int16_t attention_flag;
int32_t orient_angle;
int32_t last_device_code;
int32_t last_device_argument;
int16_t spindle_output_direction;
// No changer sequence sets it, so M06 and M39 always take their full paths.
int16_t tc_direct_change;

namespace {

// The record at the write index, cleared, as a 'T' block of run-time code.
motion_block_rec& device_record(int32_t code) {
  motion_block_rec& r = start_queue_record('T', INTERNAL_WORD_CODE);
  r.value = code;
  return r;
}

// One code-180 block of a device code and its argument.
motion_block_rec& device_180(int32_t device, int32_t argument) {
  motion_block_rec& r = device_record(DEVICE_COMMAND_180);
  block_parameter_a(r) = device;
  block_parameter_b(r) = argument;
  return r;
}

void queue_device(int32_t device) {
  device_180(device, 0);
  commit_motion_block();
}

// The blocks that end a step of the change carry the machine-move mark, which
// tells the end-of-change announcement the stop block follows in the queue.
// No cycle-start word is kept by the read-ahead, so every such block is marked.
void queue_marked_device(int32_t device) {
  motion_block_rec& r = device_180(device, 0);
  r.marks = int16_t(r.marks | MARK_MACHINE_MOVE);
  commit_motion_block();
}

bool qv_series() { return (common_switch_2() & CS2_QV_SERIES_CNC) != 0; }

motion_block_rec& executing_record() {
  return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)];
}

// -1 when the spindle tool's usage limit is set and its count has reached it.
int16_t usage_limit_reached() {
  const int16_t t = tool_in_spindle.load(std::memory_order_relaxed);
  if (t < 1 || t > 200) return 0;
  const int16_t limit = tool_usage_limits[t - 1];
  return limit != 0 && limit <= tool_usage_counts[t - 1] ? int16_t(-1) : int16_t(0);
}

int32_t z_tool_change_position() {
  return counts_to_units(get_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_Z), AXIS_Z);
}

// Two Z blocks at the present target, the clamp or unclamp step, the Z
// target moved by the draw-bar stroke, the dwell, and Z to the new target.
void queue_clamp_sequence(int32_t device, bool unclamp) {
  queue_z_move_block(axis_targets[AXIS_Z]);
  queue_z_move_block(axis_targets[AXIS_Z]);
  queue_device(device);
  const int32_t stroke = par<PAR_DRAW_BAR_OFFSET>();
  if (stroke != 0) {
    const int32_t units = counts_to_units(stroke, AXIS_Z);
    if (unclamp) {
      // The stroke never lifts Z past the tool-change position.
      int32_t z = axis_targets[AXIS_Z] + units;
      const int32_t top = z_tool_change_position();
      if (z > top) z = top;
      axis_targets[AXIS_Z] = z;
    } else {
      axis_targets[AXIS_Z] -= units;
    }
  }
  const int32_t delay = unclamp ? par<PAR_TOOL_UNCLAMP_DELAY>() : par<PAR_TOOL_CLAMP_DELAY>();
  if (delay != 0) queue_dwell_block(delay);
  queue_z_move_block(axis_targets[AXIS_Z]);
}

}  // namespace

// --- builders ---

int16_t queue_spindle_orient(int32_t angle, int16_t oriented) {
  if (oriented != 0 && !digital_spindle_drive()) return 0;
  device_180(oriented != 0 ? DEVICE_SPINDLE_ORIENT_DRIVE : DEVICE_SPINDLE_ORIENT, angle);
  commit_motion_block();
  spindle_direction = 0;
  return 0;
}

void queue_shuttle_in_block() { queue_device(DEVICE_SHUTTLE_IN); }
void queue_shuttle_cycle() { queue_marked_device(DEVICE_SHUTTLE_CYCLE); }

void queue_gear_change(int16_t high) {
  queue_device(high != 0 ? DEVICE_GEAR_HIGH : DEVICE_GEAR_LOW);
  gear_state = high != 0 ? int16_t(42) : int16_t(41);
}

void queue_tool_clamp_sequence() { queue_clamp_sequence(DEVICE_TOOL_CLAMP, false); }
void queue_tool_unclamp_sequence() { queue_clamp_sequence(DEVICE_TOOL_UNCLAMP, true); }
void queue_mfin_relay_block() { queue_device(DEVICE_MFIN_RELAY); }

void queue_spindle_check() {
  // With SPINDLE NOWAIT the check waits for the next move (flush_pending_sync_block).
  if (common_switch_2() & CS2_SPINDLE_NOWAIT) {
    spindle_check_pending = -1;
    return;
  }
  queue_spindle_check_block();
}

void queue_tool_release_block() { queue_device(DEVICE_TOOL_RELEASE_TOGGLE); }

void queue_qv_shuttle_in_block() {
  queue_device(DEVICE_QV_SHUTTLE_IN);
  spindle_direction = 0;
}

void queue_qv_shuttle_out_block() {
  queue_marked_device(DEVICE_QV_SHUTTLE_OUT);
  spindle_direction = 0;
}

void queue_tc_door_block(int16_t close) { queue_device(close != 0 ? DEVICE_TC_DOOR_CLOSE : DEVICE_TC_DOOR_OPEN); }

void queue_tc_door_wait_block() {
  queue_device(DEVICE_TC_DOOR_WAIT);
  spindle_direction = 0;
}

void queue_side_tc_door_block(int16_t close) {
  queue_device(close != 0 ? DEVICE_SIDE_TC_DOOR_CLOSE : DEVICE_SIDE_TC_DOOR_OPEN);
}

void queue_open_tc_door_and_wait() {
  queue_side_tc_door_block(0);
  queue_tc_door_wait_block();
}

void queue_tool_change_end_block() { queue_marked_device(DEVICE_TOOL_CHANGE_END); }
void queue_spindle_tool_count_block() { queue_device(DEVICE_SPINDLE_TOOL_COUNT); }

void queue_z_move_block(int32_t z) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = 0;
  r.kind[AXIS_Z] = 2;  // rapid to a machine position
  r.target[AXIS_Z] = z;
  axis_targets[AXIS_Z] = z;
  last_move_was_feed = 0;
  commit_motion_block();
}

void queue_tc_step_block(int16_t step, int16_t pocket) {
  motion_block_rec& r = device_180(step, pocket);
  r.marks = int16_t(r.marks | MARK_NO_FEED_HOLD);  // the changer's numbered steps are not held
  commit_motion_block();
}

void queue_tool_number_block(int16_t tool) {
  start_queue_record('t', INTERNAL_WORD_CODE).value = tool;
  commit_motion_block();
}

void queue_attention_on_block() {
  device_record(DEVICE_ATTENTION_ON);
  commit_motion_block();
}

void queue_attention_off_block() {
  device_record(DEVICE_ATTENTION_OFF);
  commit_motion_block();
}

void queue_m00_after_m06_block() {
  // The read-ahead waits until the executor has passed the stop.
  sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
  start_queue_record('M', 32).length_2 = 6;  // the stop after a tool change
  commit_motion_block();
}

// --- run time ---

int16_t execute_device_block(int32_t code) {
  motion_block_rec& r = executing_record();
  switch (code) {
    case DEVICE_157:
      prepare_controller_command(controller_output_off);
      for (int32_t& p : controller_mailbox.param) p = 0;
      post_controller_command();
      break;
    case DEVICE_CONTROLLER_FLAGS:
      if (r.kind[0] != 0) controller_flag_word = int16_t(controller_flag_word | r.kind[1]);
      else controller_flag_word = int16_t(controller_flag_word & r.kind[1]);
      break;
    case DEVICE_ATTENTION_ON: attention_flag = -1; break;
    case DEVICE_ATTENTION_OFF: attention_flag = 0; break;
    case DEVICE_AXIS_OFFSET:
      prepare_controller_command(controller_axis_offset);
      controller_mailbox.tool = int16_t(block_parameter_a(r));
      controller_mailbox.param[6] = block_parameter_b(r);
      if (!qv_series()) controller_mailbox.param[7] = block_parameter_a(r);
      post_controller_command();
      break;
    case DEVICE_TOOL_HOLE_COUNT:
      if (current_display != DISPLAY_GRAPHICS) count_tool_hole();
      break;
    case DEVICE_COMMAND_180: {
      const int32_t device = block_parameter_a(r);
      const int16_t type = tool_changer_type();
      if (device > 10000) post_device_command(device);
      else if (type == 5 || type == 6 || type == 10) post_side_mount_block();
      else if (qv_series()) post_tc_step_command(code);
      break;
    }
    default:
      // Left for the supervision, which posts it and ends the program.
      pending_fault_alarm.store(ALARM_UNKNOWN_RUN_CODE);
      break;
  }
  return 0;
}

int16_t post_device_command(int32_t device) {
  motion_block_rec& r = executing_record();
  if (device != block_parameter_a(r)) return 1;
  const bool posted = device == DEVICE_SPINDLE_ORIENT_DRIVE || (device >= 10150 && device <= 10159) ||
                      (device >= 10161 && device <= 10164) || device == 10166 || device == 10167 ||
                      (device >= 10170 && device <= 10172);
  if (!posted) return 0;
  const int32_t argument = block_parameter_b(r);
  prepare_controller_command(controller_device_step);
  controller_mailbox.param[6] = device;
  controller_mailbox.tool = int16_t(argument);
  last_device_code = device;
  last_device_argument = argument;
  if (device == DEVICE_SHUTTLE_CYCLE && qv_series()) {
    tool_life_expired = usage_limit_reached();
    announce_m00_after_m06();
  }
  if (device == DEVICE_SPINDLE_ORIENT || device == DEVICE_SPINDLE_ORIENT_DRIVE) {
    orient_angle = argument;
    spindle_output_direction = 0;
  }
  post_controller_command();
  return 0;
}

void post_tc_step_command(int32_t code) {
  motion_block_rec& r = executing_record();
  const int32_t step = block_parameter_a(r);
  const int32_t pocket = block_parameter_b(r);
  const bool scan_to_cursor = restart_scan_flag == -2;
  if (scan_to_cursor && step == 300) chain_tc_state.tc_flags = 0;
  if (step == 200 && !scan_to_cursor) tc_target_pocket = int16_t(pocket);
  if (step == 600) {
    if (get_setting(SETTING_M06_RESETS_OVERRIDE) == 1) reset_overrides_and_smoothness();
    tool_life_expired = usage_limit_reached();
  }
  prepare_controller_command(int16_t(code));
  controller_mailbox.param[6] = step;
  controller_mailbox.tool = int16_t(pocket);
  post_controller_command();
}

// --- spindle services ---

void update_spindle_interlock() {
  update_interlock_permission(INTERLOCK_SPINDLE);
  set_feed_scale_hw(spindle_override);
}

int16_t supervise_spindle_door_interlock() {
  bool turning;
  if (digital_spindle_drive())
    turning = (spindle_drive_command_word.load(std::memory_order_relaxed) & 0x6u) != 0;
  else
    turning = read_output(OUTPUT_SPINDLE_FORWARD) != 0 || read_output(OUTPUT_SPINDLE_REVERSE) != 0;
  if (!turning) return 0;
  update_interlock_permission(INTERLOCK_SPINDLE);
  switch (get_interlock_permission(INTERLOCK_SPINDLE)) {
    case -2: set_feed_scale_hw(spindle_override); return 0;  // the door closed again
    case 0: set_feed_scale_hw(0); return -1;                 // held while the door is open
    case 1: limit_door_open_spindle_speed(); return -1;      // turning slowly with the door open
    default: return 0;
  }
}

void reset_tool_changer_block_words() {
  controller_flag_word = 0;
  attention_flag = 0;
  orient_angle = 0;
  last_device_code = 0;
  last_device_argument = 0;
  spindle_output_direction = 0;
  tc_direct_change = 0;
}
