// The device step sequences that move the carousel shuttle in and out (also
// those of the horizontal series), open, wait for and close the air-operated
// changer door, end a tool change and switch an M-code relay with the M-FIN
// handshake. They run under run_device_sequence (device_sequences.cpp) with
// its rules: one step per call, countdowns in calls, a fault's alarm left in
// pending_fault_alarm, fault end 133, normal end 134. The door deadline is a
// tick_count value compared by signed difference, so the 32-bit count may
// wrap under a running wait. CNC thread.
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/reset.h"
#include "executive/spindle.h"
#include "executive/controller_mailbox.h"
#include "interpreter/axis_targets.h"
#include "toolchanger/tool_changer.h"

static int16_t shuttle_settle;     // calls the shuttle must still stay at its in switch
static int16_t shuttle_min_time;   // calls the shuttle travel must still take
static int16_t door_open_count;    // calls that saw the door open with good air
static int16_t mfin_relay;         // output of the running M-FIN sequence

static bool qv_series() { return (common_switch_2() & CS2_QV_SERIES_CNC) != 0; }
static bool qv_carousel() { return (common_switch_3() & (CS3_NO_SHUTTLE_STEPS_1 | CS3_NO_SHUTTLE_STEPS_2)) != 0; }
static bool air_drive_shuttle() { return (common_switch_3() & CS3_AIR_DRIVE_SHUTTLE) != 0; }
static bool door_switch() { return (common_switch_3() & CS3_TL_CHGR_DOOR_SWITCH) != 0; }
static void output(int16_t n, int16_t on) { write_output_relay_hw(n, on); }
static int16_t clamp16(int32_t v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }
// True once tick_count has passed the deadline, by signed difference: a wrap
// of the 32-bit count neither fires nor stalls the wait.
static bool tick_passed(int32_t deadline) {
  return int32_t(uint32_t(tick_count.load()) - uint32_t(deadline)) > 0;
}

static int16_t fault_end(int16_t alarm, bool held) { return device_fault_end(alarm, held, false); }
static int16_t normal_end() { return device_normal_end(); }
// A door fault: where it was found and its code for the diagnostics panels.
static int16_t door_fault(int16_t pointer) {
  tc_alarm_pointer = pointer;
  tc_alarm_code = int16_t(-ALARM_TOOL_DOOR_OUT_OF_POSITION);
  return fault_end(ALARM_TOOL_DOOR_OUT_OF_POSITION, false);
}

// --- shuttle in, 10150 (held) ---
static int16_t shuttle_in_end(int16_t alarm) {
  if (alarm == ALARM_SHUTTLE_IN_FAULT && qv_series()) output(OUTPUT_UNCLAMP_TOOL, 0);
  if (qv_series() && qv_carousel() && air_drive_shuttle()) output(OUTPUT_ROTATE_TC_CW, 0);
  if (!qv_series() && !air_drive_shuttle()) output(OUTPUT_MOVE_TC_IN, 0);
  return alarm ? fault_end(alarm, true) : normal_end();
}

// The Z (and the gimbal's A and B) interlock before the shuttle comes in.
static bool z_interlocked() {
  if (qv_series()) return axis_jog_states[qv_carousel() ? AXIS_Z : AXIS_Y] != 0;
  const int32_t z = axis_command_position[AXIS_Z].load();
  const int32_t tc = par<PAR_Z_TOOL_CHANGE_OFFSET>();
  if ((z > 7 || z < -7) && (z - tc > 10 || z - tc < -10)) return true;
  if ((common_switch_3() & CS3_GIMBAL_SPINDLE) &&
      (axis_command_position[AXIS_A].load() != 0 || axis_command_position[AXIS_B].load() != 0))
    return true;
  return axis_jog_states[AXIS_Z] != 0;
}

static int16_t run_shuttle_in(int16_t start) {
  if (start) {
    device_step = 1;
    device_timer = 5000;
  }
  const int16_t position = get_shuttle_position();
  if (position == 3) return shuttle_in_end(ALARM_SHUTTLE_IN_FAULT);
  switch (device_step) {
    case 1:
      if (position != 2) return shuttle_in_end(ALARM_SHUTTLE_IN_FAULT);
      if (!qv_series() && !read_input(INPUT_TOOL_IN_POSITION)) {
        tool_in_spindle.store(0);
        return shuttle_in_end(ALARM_TURRET_ROTATE_FAULT);
      }
      if (!spindle_at_orient_signal()) {
        if (--device_timer <= 0) return shuttle_in_end(ALARM_SPINDLE_ORIENTATION_LOST);
        return 0;
      }
      if (z_interlocked()) return shuttle_in_end(ALARM_Z_AND_TOOL_INTERLOCKED);
      if (qv_series()) {
        // The QV carousel's out output may still be on from the last
        // shuttle out (the air-driven shuttle's): it goes off first, or the
        // two would push against each other.
        if (qv_carousel()) output(OUTPUT_ROTATE_TC_CCW, 0);
        output(qv_carousel() ? OUTPUT_ROTATE_TC_CW : OUTPUT_QV_SHUTTLE, 1);
      } else if (air_drive_shuttle()) {
        output(OUTPUT_TOOL_CHANGER_DOOR, 0);
        output(OUTPUT_QV_SHUTTLE, 1);
      } else {
        output(OUTPUT_MOVE_TC_IN, 1);
      }
      device_motion_active = 1;
      if (!qv_series() && par<PAR_PRE_CHARGE_DELAY>()) output(OUTPUT_TSC_PRE_CHARGE, 1);
      device_timer = clamp16(par<PAR_SHUTTLE_START_DELAY>());
      device_step = 2;
      return 0;
    case 2:
      if (--device_timer <= 0) return shuttle_in_end(ALARM_SHUTTLE_IN_FAULT);
      if (position == 0) {
        device_timer = clamp16(par<PAR_SHUTTLE_STOP_DELAY>());
        shuttle_settle = clamp16(par<PAR_SHTL_SETTLE_TIME>());
        shuttle_min_time = clamp16(par<PAR_SHUTTLE_MIN_TIME_IN>());
        device_step = 3;
      }
      return 0;
    case 3:
      if (shuttle_min_time > 0) --shuttle_min_time;
      if (--device_timer <= 0) return shuttle_in_end(ALARM_SHUTTLE_IN_FAULT);
      if (!spindle_at_orient_signal()) return shuttle_in_end(ALARM_SPINDLE_ORIENTATION_LOST);
      if (!qv_series() && !read_input(INPUT_TOOL_IN_POSITION)) return shuttle_in_end(ALARM_TURRET_ROTATE_FAULT);
      if (position == 1) {
        if (shuttle_min_time > 0) return shuttle_in_end(ALARM_SHUTTLE_IN_FAULT);
        if (--shuttle_settle < 1) return shuttle_in_end(0);
      } else {
        shuttle_settle = clamp16(par<PAR_SHTL_SETTLE_TIME>());
      }
      return 0;
    default: return 1;
  }
}

// --- shuttle out, 10151 (held) ---
static int16_t shuttle_out_end(int16_t alarm) {
  if (!air_drive_shuttle()) {
    if (qv_series())
      output(qv_carousel() ? OUTPUT_ROTATE_TC_CCW : OUTPUT_QV_SHUTTLE, 0);
    else
      output(OUTPUT_MOVE_TC_OUT, 0);
  }
  return alarm ? fault_end(alarm, true) : normal_end();
}

static int16_t run_shuttle_out(int16_t start) {
  if (start) device_step = 1;
  if (get_shuttle_position() == 3) return shuttle_out_end(ALARM_SHUTTLE_IN_FAULT);
  switch (device_step) {
    case 1:
      if (!qv_series()) output(OUTPUT_UNCLAMP_TOOL, 0);
      if (get_shuttle_position() == 2) return shuttle_out_end(0);
      if (qv_series()) {
        if (qv_carousel()) {
          // The in output stays on after the shuttle is in; it goes off
          // here, so the next shuttle in switches it on again.
          output(OUTPUT_ROTATE_TC_CW, 0);
          output(OUTPUT_ROTATE_TC_CCW, 1);
        } else
          output(OUTPUT_QV_SHUTTLE, 0);
      } else if (air_drive_shuttle()) {
        output(OUTPUT_QV_SHUTTLE, 0);
        output(OUTPUT_TOOL_CHANGER_DOOR, 1);
      } else {
        output(OUTPUT_MOVE_TC_OUT, 1);
      }
      device_timer = clamp16(par<PAR_SHUTTLE_START_DELAY>());
      device_step = 2;
      return 0;
    case 2:
      if (--device_timer <= 0) return shuttle_out_end(ALARM_SHUTTLE_OUT_FAULT);
      if (!is_shuttle_in()) {
        device_timer = clamp16(par<PAR_SHUTTLE_STOP_DELAY>());
        device_step = 3;
      }
      return 0;
    case 3:
      if (--device_timer <= 0) return shuttle_out_end(ALARM_SHUTTLE_OUT_FAULT);
      if (is_shuttle_out()) return shuttle_out_end(0);
      return 0;
    default: return 1;
  }
}

// --- QV shuttle in, 10161, and out, 10162 (held) ---
static int16_t qv_shuttle_end(int16_t alarm) {
  output(qv_carousel() && air_drive_shuttle() ? OUTPUT_ROTATE_TC_CCW : OUTPUT_QV_SHUTTLE, 0);
  return alarm ? fault_end(alarm, true) : normal_end();
}

static int16_t run_qv_shuttle_in(int16_t start) {
  if (!qv_series()) return 1;
  if (start) device_step = 1;
  switch (device_step) {
    case 1:
      if (read_input(INPUT_TOOL_CHANGER_IN)) return qv_shuttle_end(0);
      controller_flag_word = int16_t(controller_flag_word | 0x4);
      output(OUTPUT_QV_SHUTTLE, 1);
      device_timer = clamp16(par<PAR_SHUTTLE_START_DELAY>());
      device_step = 2;
      return 0;
    case 2:
      if (--device_timer <= 0) {
        output(OUTPUT_UNCLAMP_TOOL, 0);
        return qv_shuttle_end(ALARM_SHUTTLE_IN_FAULT);
      }
      if (!read_input(INPUT_TOOL_CHANGER_OUT)) {
        device_timer = clamp16(par<PAR_SHUTTLE_STOP_DELAY>());
        device_step = 3;
      }
      return 0;
    case 3:
      if (--device_timer <= 0) {
        output(OUTPUT_UNCLAMP_TOOL, 0);
        return qv_shuttle_end(ALARM_SHUTTLE_IN_FAULT);
      }
      if (read_input(INPUT_TOOL_CHANGER_IN)) return qv_shuttle_end(0);
      return 0;
    default: return 1;
  }
}

static int16_t run_qv_shuttle_out(int16_t start) {
  if (!qv_series()) return 1;
  if (start) device_step = 1;
  switch (device_step) {
    case 1:
      if (!read_input(INPUT_TOOL_CHANGER_IN) || read_input(INPUT_TOOL_CHANGER_OUT))
        return qv_shuttle_end(ALARM_SHUTTLE_OUT_FAULT);
      if (axis_jog_states[AXIS_Z] != 0) return qv_shuttle_end(ALARM_Z_AND_TOOL_INTERLOCKED);
      output(OUTPUT_QV_SHUTTLE, 0);
      device_timer = clamp16(par<PAR_SHUTTLE_START_DELAY>());
      device_step = 2;
      return 0;
    case 2:
      if (--device_timer <= 0) return qv_shuttle_end(ALARM_SHUTTLE_OUT_FAULT);
      if (!read_input(INPUT_TOOL_CHANGER_IN)) {
        device_timer = clamp16(par<PAR_SHUTTLE_STOP_DELAY>());
        device_step = 3;
      }
      return 0;
    case 3:
      if (--device_timer <= 0) return qv_shuttle_end(ALARM_SHUTTLE_OUT_FAULT);
      if (read_input(INPUT_TOOL_CHANGER_OUT)) {
        controller_flag_word = int16_t(controller_flag_word & ~0x4);
        return qv_shuttle_end(0);
      }
      return 0;
    default: return 1;
  }
}

// --- air door ---
// Open, 10163 and 10170 (side-mount), in one call.
static int16_t run_door_open(int16_t code) {
  if (door_switch() && !read_input(INPUT_APC_DOOR) && par<PAR_TC_AIR_DOOR_TYPE>() != 2 && tool_changer_type() != 10)
    return door_fault(code == DEVICE_SIDE_TC_DOOR_OPEN ? 6 : 3);
  drive_tc_door(1);
  door_deadline = int32_t(uint32_t(tick_count.load()) + uint32_t(par<PAR_AIR_TC_DOOR_DELAY>()));
  return normal_end();
}

// Wait, 10166: for the deadline and good air, or with the door switch for 41
// calls that see the door open and the air good (calls between that do not,
// do not restart the count).
static int16_t run_door_wait(int16_t start) {
  if (start) door_open_count = 0;
  const bool low_air = read_input(INPUT_LOW_AIR_PRESSURE) != 0;
  if (!door_switch()) {
    if (tick_passed(door_deadline) && !low_air) return normal_end();
    return 0;
  }
  if (!read_input(INPUT_APC_DOOR) && !low_air) {
    if (++door_open_count >= 41) {
      door_open_count = 0;
      return normal_end();
    }
    return 0;
  }
  if (tick_passed(door_deadline)) return door_fault(5);
  return 0;
}

// Close, 10167 and 10171 (side-mount).
static int16_t run_door_close(int16_t code, int16_t start) {
  if (start) {
    if (par<PAR_AIR_TC_DOOR_DELAY>() == 0) return 1;
    drive_tc_door(-1);
    if (!door_switch()) return normal_end();
    device_step = 2;
    return 0;
  }
  switch (device_step) {
    case 2:
      if (read_input(INPUT_APC_DOOR) || (code == DEVICE_TC_DOOR_CLOSE && par<PAR_TC_AIR_DOOR_TYPE>() == 2))
        return normal_end();
      device_timer = clamp16(held_word(int64_t(par<PAR_AIR_TC_DOOR_DELAY>()) * 20));
      device_step = 3;
      return 0;
    case 3:
      if (read_input(INPUT_APC_DOOR)) return normal_end();
      if (--device_timer <= 0) return door_fault(code == DEVICE_SIDE_TC_DOOR_CLOSE ? 7 : 4);
      return 0;
    default: return 1;
  }
}

// --- end of tool change, 10164 ---
static int16_t run_tool_change_end(int16_t start) {
  if (start) device_step = 1;
  switch (device_step) {
    case 1: {
      const int16_t tool = tool_in_spindle.load();
      bool wait_door = false;
      if (qv_series() && tool >= 1 && tool <= 200) {
        if (par<PAR_AIR_TC_DOOR_DELAY>()) {
          drive_tc_door(-1);
          if (door_switch() && restart_scan_flag == 0 && !read_input(INPUT_APC_DOOR)) {
            device_timer = clamp16(held_word(int64_t(par<PAR_AIR_TC_DOOR_DELAY>()) * 20));
            device_step = 2;
            wait_door = true;
          }
        }
        if (tool_life_expired) post_alarm(ALARM_TOOL_USAGE_ALARM);
        announce_m00_after_m06();
      } else if (!qv_series() && tool >= 1 && tool <= number_of_tools()) {
        if (tool_life_expired) post_alarm(ALARM_TOOL_USAGE_ALARM);
        announce_m00_after_m06();
      }
      controller_flag_word = int16_t(controller_flag_word & 0xFFDB);
      return wait_door ? 0 : normal_end();
    }
    case 2:
      if (read_input(INPUT_APC_DOOR)) return normal_end();
      if (--device_timer <= 0) return door_fault(8);
      return 0;
    default: return 1;
  }
}

// --- M-FIN relay, 10157 ---
static int16_t run_mfin_relay(int16_t start) {
  if (start) {
    mfin_relay = int16_t(last_device_argument);
    output(mfin_relay, 1);
    device_step = 1;
    return 0;
  }
  switch (device_step) {
    case 1:
      if (!read_input(INPUT_M_CODE_FINISH)) {
        output(mfin_relay, 0);
        device_step = 2;
      }
      return 0;
    case 2: return read_input(INPUT_M_CODE_FINISH) ? normal_end() : int16_t(0);
    default: return 1;
  }
}

int16_t run_shuttle_door_sequence(int16_t code, int16_t start) {
  switch (code) {
    case DEVICE_SHUTTLE_IN: return run_shuttle_in(start);
    case DEVICE_SHUTTLE_CYCLE: return run_shuttle_out(start);
    case DEVICE_MFIN_RELAY: return run_mfin_relay(start);
    case DEVICE_QV_SHUTTLE_IN: return run_qv_shuttle_in(start);
    case DEVICE_QV_SHUTTLE_OUT: return run_qv_shuttle_out(start);
    case DEVICE_TC_DOOR_OPEN:
    case DEVICE_SIDE_TC_DOOR_OPEN: return run_door_open(code);
    case DEVICE_TC_DOOR_WAIT: return run_door_wait(start);
    case DEVICE_TC_DOOR_CLOSE:
    case DEVICE_SIDE_TC_DOOR_CLOSE: return run_door_close(code, start);
    case DEVICE_TOOL_CHANGE_END: return run_tool_change_end(start);
    default: return 1;
  }
}

void reset_shuttle_door_words() {
  shuttle_settle = 0;
  shuttle_min_time = 0;
  door_open_count = 0;
  mfin_relay = 0;
}
