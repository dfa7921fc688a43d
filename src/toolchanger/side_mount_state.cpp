// The side-mount changers' shared words, their drives and their checks
// (types 5, 6 and 10). The drives write the outputs and keep their direction
// words; the checks read the pocket, arm, carousel and shuttle switches and
// return 0 or the negative alarm number, storing where the fault was found.
// The switches of the second bank read 0 when active. CNC thread.
#include "toolchanger/cage_changer.h"
#include "toolchanger/tool_changer.h"

#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/units.h"

int16_t carousel_request;
// Raised when a reset finds the carousel task still under way, in place of dropping its request at
// once.
int16_t carousel_abort_request;
// 1 while the CW output is on, -1 while CCW is on and 0 when both are off, as set by
// set_carousel_motor.
int16_t carousel_motor_dir;
// 1 stands for the MOVE_TC_IN output and -1 for MOVE_TC_OUT. The shuttle word below uses the same
// two outputs with the opposite signs, so the two must not be mixed up.
int16_t arm_motor_dir;
int16_t shuttle_motor_dir;
// The last direction that was not 0, recorded when set_shuttle_motor stops a moving shuttle.
int16_t shuttle_last_dir;
int16_t tc_command;
int16_t tc_step;
int16_t tc_change_active;
int16_t tc_block_arg;
int32_t tc_block_code_arg;
int16_t tc_manual_state;
int16_t tc_recovery_shown;
int16_t carousel_axis;
int16_t carousel_servo_ready;
int16_t tc_please_wait_shown;
int32_t pocket_settle_tick;
int16_t low_air_cancel_flag;
int16_t tc_alarm_pointer;
// Holds the negative alarm number. Some checks set only the pointer, so this can still be the code
// of an earlier fault.
int16_t tc_alarm_code;
int16_t carousel_home_request;
int16_t carousel_task_state;
int16_t staging_tool;
int16_t shuttle_tool;

namespace {

bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
bool tc_recovery_display() { return current_display == DISPLAY_TC_RECOVERY; }
int16_t type() { return tool_changer_type(); }

// Records where a check failed and returns the negative alarm number for the caller to pass on.
// With store false only the pointer changes and tc_alarm_code keeps its earlier value.
int16_t fault(int16_t pointer, int16_t alarm, bool store = true) {
  tc_alarm_pointer = pointer;
  if (store) tc_alarm_code = int16_t(-alarm);
  return int16_t(-alarm);
}

int16_t last_blast = -1;  // the tool-clean blast as last written, -1 never
}  // namespace

static bool arm_at_origin() { return in(INPUT_ARM_AT_ORIGIN); }
static bool arm_at_clamp() { return in(INPUT_ARM_AT_CLAMP); }

// The arm is axis 9 when the second board is present and axis 4 otherwise, so it is asked for at
// each use and not stored.
int16_t side_mount_arm_axis() { return second_board_present.load(std::memory_order_relaxed) ? int16_t(9) : int16_t(4); }

// --- drives ---

int16_t set_carousel_motor(int16_t dir) {
  // The carousel may turn only with the pocket fully up: OUT reading 0, IN not 0 and the solenoid
  // off. If one of the three disagrees, the call becomes a stop.
  const bool not_up = in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR) || !in(INPUT_TOOL_CHANGER_IN);
  // Carousel types 2 and above do not run on these relays, so for them both are held off whatever
  // direction is asked.
  if (par<PAR_CAROUSEL_TYPE>() >= 2 || dir == 0 || not_up) {
    write_output_relay_hw(OUTPUT_ROTATE_TC_CW, 0);
    write_output_relay_hw(OUTPUT_ROTATE_TC_CCW, 0);
    carousel_motor_dir = 0;
  } else if (dir == 1) {
    // The opposite relay is released before this one is switched on, so the two directions are not
    // energised together. The returned word tells the caller whether the motor was really started.
    write_output_relay_hw(OUTPUT_ROTATE_TC_CCW, 0);
    write_output_relay_hw(OUTPUT_ROTATE_TC_CW, 1);
    carousel_motor_dir = 1;
  } else if (dir == -1) {
    write_output_relay_hw(OUTPUT_ROTATE_TC_CW, 0);
    write_output_relay_hw(OUTPUT_ROTATE_TC_CCW, 1);
    carousel_motor_dir = -1;
  }
  return carousel_motor_dir;
}

int16_t get_carousel_motor() { return carousel_motor_dir; }

void set_arm_motor(int16_t dir) {
  if (dir == 1) {
    write_output_relay_hw(OUTPUT_MOVE_TC_OUT, 0);
    write_output_relay_hw(OUTPUT_MOVE_TC_IN, 1);
    arm_motor_dir = 1;
  } else if (dir == -1) {
    write_output_relay_hw(OUTPUT_MOVE_TC_IN, 0);
    write_output_relay_hw(OUTPUT_MOVE_TC_OUT, 1);
    arm_motor_dir = -1;
  } else {
    // A value other than 1 or -1 stops the arm.
    write_output_relay_hw(OUTPUT_MOVE_TC_IN, 0);
    write_output_relay_hw(OUTPUT_MOVE_TC_OUT, 0);
    arm_motor_dir = 0;
  }
}

int16_t shuttle_may_move() {
  // Down is confirmed by both switches and the solenoid together, so a pocket still on its way
  // does not pass.
  const bool pocket_down = !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR) && in(INPUT_TOOL_CHANGER_OUT);
  const bool arm_clear = arm_at_origin() && !arm_at_clamp();
  if (pocket_down && arm_clear && tc_current_pocket > 0) return 1;
  // Outside the recovery display the known pocket number is required as well; the looser
  // conditions below serve only the recovery.
  if (!tc_recovery_display()) return 0;
  if (pocket_down && arm_clear) return 1;
  // Lets an empty shuttle that is away from home move although the pocket is not down, provided
  // the solenoid is off and neither tool record holds a tool.
  if (in(INPUT_SHUTTLE_AWAY) && arm_clear && !is_pocket_down() && !out(OUTPUT_TOOL_CHANGER_DOOR) && shuttle_tool == 0 && staging_tool == 0)
    return 1;
  return debug_display_mode == DEBUG_DISPLAY_MODE_ON ? int16_t(1) : int16_t(0);
}

// Returns the direction in force, not the one asked for: a refused move leaves the outputs and the
// word as they were. A stop skips the checks and always goes through.
int16_t set_shuttle_motor(int16_t dir) {
  if (dir != 0) {
    if (!shuttle_may_move()) return shuttle_motor_dir;
    if (!tc_recovery_display()) {
      const bool pocket_down = in(INPUT_TOOL_CHANGER_OUT) && !in(INPUT_TOOL_CHANGER_IN);
      const bool changes = dir != shuttle_motor_dir;
      // With an empty shuttle, direction 1 needs an empty staging place and -1 a tool in it, and
      // the direction must be a new one. With staging_tool at 5 and shuttle_tool at 0, -1 is
      // accepted and 1 refused. A loaded shuttle may go either way, unless staging holds a tool
      // too.
      const bool ok = shuttle_tool != 0 || (dir == 1 && staging_tool == 0 && changes) ||
                      (dir == -1 && staging_tool != 0 && changes);
      if ((shuttle_tool != 0 && staging_tool != 0) || !pocket_down || !ok) return shuttle_motor_dir;
    }
  } else if (shuttle_motor_dir != 0) {
    shuttle_last_dir = shuttle_motor_dir;
  }
  shuttle_motor_dir = dir;
  if (dir == 1) {
    write_output_relay_hw(OUTPUT_MOVE_TC_IN, 0);
    write_output_relay_hw(OUTPUT_MOVE_TC_OUT, 1);
  } else if (dir == -1) {
    write_output_relay_hw(OUTPUT_MOVE_TC_OUT, 0);
    write_output_relay_hw(OUTPUT_MOVE_TC_IN, 1);
  } else if (dir == 0) {
    write_output_relay_hw(OUTPUT_MOVE_TC_IN, 0);
    write_output_relay_hw(OUTPUT_MOVE_TC_OUT, 0);
  }
  return shuttle_motor_dir;
}

// -1 lowers the pocket by switching the output on and 1 raises it by switching it off. The
// direction is returned even when the move was held back, so the result is no proof that the
// output was written.
int16_t set_pocket_solenoid(int16_t dir) {
  if (dir == -1) {
    // A servo carousel that is not standing at a known pocket must not have one lowered.
    if (par<PAR_CAROUSEL_TYPE>() == 2 && type() == 10 && get_servo_carousel_pocket() <= 0) return dir;
    write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, 1);
  } else if (dir == 1) {
    // Raising the pocket is held back while the shuttle is away from home, except during a
    // recovery.
    if (type() == 10 && in(INPUT_SHUTTLE_AWAY) && !tc_recovery_shown) return dir;
    write_output_relay_hw(OUTPUT_TOOL_CHANGER_DOOR, 0);
  }
  return dir;
}

void set_air_blast(int16_t on) { write_output_relay_hw(OUTPUT_TOOL_CLEAN_BLAST, on ? 1 : 0); }

void update_tool_clean_blast(int16_t arm_move) {
  int16_t wanted = 0;
  // For any other arm move wanted stays 0, so a blast left on is switched off by the next call.
  if (arm_move == ARM_TO_UNCLAMP || arm_move == ARM_TO_CLAMP) {
    const int16_t axis = side_mount_arm_axis();
    const int32_t p = counts_to_units(axis_position_regs[axis][1].load(std::memory_order_relaxed), axis);
    const int32_t on1 = par<PAR_TOOL_CLEAN_1_ON>(), off1 = par<PAR_TOOL_CLEAN_1_OFF>();
    const int32_t on2 = par<PAR_TOOL_CLEAN_2_ON>(), off2 = par<PAR_TOOL_CLEAN_2_OFF>();
    // Each window lies strictly between its off and on positions, and an on position of 0 disables
    // it. With off 30000 and on 90000 the blast runs at 60000 but not at 90000 itself.
    if ((on1 != 0 && off1 < on1 && off1 < p && p < on1) || (on2 != 0 && off2 < on2 && off2 < p && p < on2)) wanted = 1;
  }
  // The output is written only when the wanted state changes; the starting -1 makes sure the first
  // call writes it.
  if (wanted == last_blast) return;
  last_blast = wanted;
  set_air_blast(wanted);
}

// --- checks ---

int16_t check_pocket_up() {
  // The OUT switch must read 0 for a raised pocket. Low air pressure is tested first, as it
  // explains a pocket that did not arrive better than a slide error does.
  if (in(INPUT_TOOL_CHANGER_OUT)) {
    if (in(INPUT_LOW_AIR_PRESSURE)) return fault(1, ALARM_LOW_AIR_PRESSURE);
    return fault(1, ALARM_TOOL_POCKET_SLIDE_ERROR, false);
  }
  // The up switch is made, yet the down switch is made as well with the solenoid on, so the
  // switches contradict each other.
  if (!in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)) return fault(3, ALARM_ATC_SWITCH_FAULT, false);
  return 0;
}

int16_t check_pocket_down() {
  // Mirrors check_pocket_up with the switches exchanged; pointers 2 and 4 tell its faults from 1
  // and 3 there.
  if (in(INPUT_TOOL_CHANGER_IN)) {
    if (in(INPUT_LOW_AIR_PRESSURE)) return fault(2, ALARM_LOW_AIR_PRESSURE);
    return fault(2, ALARM_TOOL_POCKET_SLIDE_ERROR, false);
  }
  if (!in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR)) return fault(4, ALARM_ATC_SWITCH_FAULT, false);
  return 0;
}

int16_t is_pocket_down() { return !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR) ? 1 : 0; }

static bool carousel_axis_busy() {
  const int16_t axis = carousel_axis;
  if (axis < 0 || axis > 9) return false;
  return axis_command_word[axis].load(std::memory_order_relaxed) != 0;
}

// Tells whether the carousel is out of position, not whether it is being driven: a motor type asks
// the position switch, while the servo type counts as moving until it reports a pocket above 0.
int16_t is_carousel_moving() {
  const int32_t kind = par<PAR_CAROUSEL_TYPE>();
  if (kind < 2) return in(INPUT_TOOL_IN_POSITION) ? 1 : 0;
  if (kind == 2) return get_servo_carousel_pocket() > 0 ? 0 : 1;
  return 0;
}

// Asks whether a drive command is active. A carousel can be out of position without being driven,
// so the two questions are kept apart.
int16_t is_carousel_driving() {
  if (par<PAR_CAROUSEL_TYPE>() > 1) return carousel_axis_busy() ? 1 : 0;
  return out(OUTPUT_ROTATE_TC_CW) || out(OUTPUT_ROTATE_TC_CCW) || carousel_motor_dir != 0 ? 1 : 0;
}

// The first fault found is the one reported, so the order of the tests decides which alarm is seen
// when several apply.
int16_t check_changer_idle() {
  const bool motor = par<PAR_CAROUSEL_TYPE>() < 2;
  if (is_carousel_moving()) return fault(5, ALARM_CAROUSEL_POSITIONING_ERROR);
  if (motor && (out(OUTPUT_ROTATE_TC_CW) || out(OUTPUT_ROTATE_TC_CCW))) return fault(4, ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
  if (!motor && carousel_axis_busy()) return fault(5, ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
  const int16_t t = type();
  if (out(OUTPUT_MOVE_TC_IN) && t != 6 && t != 10) return fault(3, ALARM_TOOL_ARM_FAULT);
  // Both shuttle outputs must be off in any case, but a shuttle away from home is tolerated on the
  // recovery display, where it has to be brought back.
  if (t == 10 && (out(OUTPUT_MOVE_TC_OUT) || out(OUTPUT_MOVE_TC_IN) || (in(INPUT_SHUTTLE_AWAY) && !tc_recovery_display())))
    return fault(5, ALARM_TOOL_SHUTTLE_NOT_AT_HOME);
  if ((t == 5 || t == 6) && !arm_at_origin() && !tc_recovery_display()) return fault(4, ALARM_TOOL_ARM_FAULT);
  return 0;
}

// Differs from check_changer_idle in its pointers, in leaving out the servo axis test, in going by
// tc_recovery_shown instead of the display, and in testing the carousel position last.
int16_t check_changer_idle_for_recovery() {
  const int16_t t = type();
  if (par<PAR_CAROUSEL_TYPE>() < 2 && (out(OUTPUT_ROTATE_TC_CW) || out(OUTPUT_ROTATE_TC_CCW)))
    return fault(6, ALARM_SIDE_MOUNT_CAROUSEL_ERROR);
  if (out(OUTPUT_MOVE_TC_IN) && t != 6 && t != 10) return fault(5, ALARM_TOOL_ARM_FAULT);
  if (!arm_at_origin() && tc_recovery_shown == 0 && t != 10) return fault(6, ALARM_TOOL_ARM_FAULT);
  if (t == 10 && (out(OUTPUT_MOVE_TC_OUT) || out(OUTPUT_MOVE_TC_IN) || (in(INPUT_SHUTTLE_AWAY) && tc_recovery_shown == 0)))
    return fault(2, ALARM_TOOL_SHUTTLE_NOT_AT_HOME);
  if (is_carousel_moving()) return fault(6, ALARM_CAROUSEL_POSITIONING_ERROR);
  return 0;
}

// Unlike the checks above, this returns 1 for success, and on failure it posts the alarm itself
// and returns 0.
int16_t check_side_mount_home() {
  const bool pocket_up = !in(INPUT_TOOL_CHANGER_OUT) && in(INPUT_TOOL_CHANGER_IN);
  int16_t alarm;
  // The cage changer is judged by its arm alone. The other types must have the pocket up before
  // the arm is looked at, so a pocket fault is reported ahead of an arm fault.
  if (type() == 10 || pocket_up) {
    if (arm_at_origin()) return 1;
    fault(12, alarm = ALARM_TOOL_ARM_FAULT);
  } else if (in(INPUT_LOW_AIR_PRESSURE)) {
    fault(9, alarm = ALARM_LOW_AIR_PRESSURE);
  } else if (!in(INPUT_TOOL_CHANGER_IN) && !in(INPUT_TOOL_CHANGER_OUT)) {
    fault(10, alarm = ALARM_ATC_SWITCH_FAULT);
  } else {
    fault(6, alarm = ALARM_TOOL_POCKET_SLIDE_ERROR);
  }
  post_alarm(alarm);
  return 0;
}

// --- reset and small operations ---

int16_t clear_side_mount_pocket_state() {
  const int16_t t = type();
  if (t != 5 && t != 6 && t != 10) return carousel_task_state;
  saved_rapid_override = no_saved_rapid_override;
  servo_arm_busy = 0;
  tc_deferred_command = 0;
  tc_change_active = 0;
  tc_command = 0;
  tc_step = 0;
  tc_target_pocket = 0;
  // A carousel task under way is asked to abort and keeps its request for now; with none running,
  // the request can be cleared here. The returned state lets the caller see which case applied.
  if (carousel_task_state != 0) {
    carousel_abort_request = 1;
  } else {
    carousel_abort_request = 0;
    carousel_request = 0;
  }
  return carousel_task_state;
}

// The words a stopped cage sequencer leaves clear: the change, the command,
// the carousel request and every cage activity (the motors are the caller's).
void clear_cage_sequencer_words() {
  saved_rapid_override = no_saved_rapid_override;
  servo_arm_busy = 0;
  tc_recovery_shown = 0;
  tc_change_active = 0;
  tc_deferred_command = 0;
  tc_command = 0;
  tc_step = 0;
  carousel_request = 0;
  tc_target_pocket = 0;
  cage_carousel_busy = put_away_active = recovery_position_active = recovery_transfer_active = 0;
  shuttle_transfer_active = cage_manual_hold = positioning_active = pocket_shuttle_active = 0;
  shuttle_transfer_request = 0;
  // The power-up search's mark goes with the request it belonged to: kept
  // after a RESET dropped that request, it would make the next change's
  // positioning skip staging its tool (and the change end in 931).
  cage_search_found = 0;
  shuttle_motor_dir = 0;
}

void reset_side_mount_sequencer() {
  if (type() != 10) return;
  clear_cage_sequencer_words();
  carousel_task_state = 0;
  // The positionings and shuttle transfers the background had started end
  // with it: their motors are stopped below, and a step left running would
  // refuse every later start (a positioning to another pocket, 625).
  reset_cage_positioning_words();
  // A shuttle stopped away from home holds its tool: the records say so, or
  // the door cycle would refuse the lowered pocket with no shuttle tool and
  // never bring the shuttle home.
  keep_stopped_transfer_records();
  reset_cage_transfer_words();
  if (par<PAR_CAROUSEL_TYPE>() == 2) {
    // The servo axis is told to stop only if it has been zeroed and still has a command.
    if (is_carousel_axis_zeroed() && carousel_axis_busy()) stop_carousel_axis();
  } else {
    set_carousel_motor(0);
  }
  // Direction 0 bypasses the interlocks, so both shuttle outputs are switched off wherever the
  // pocket and arm stand.
  set_shuttle_motor(0);
  request_cage_door_cycle(0);
}

int32_t mark_pocket_tick(int32_t tick) {
  // A negative tick only reads the stored value; zero and above replace it.
  if (tick >= 0) pocket_settle_tick = tick;
  return pocket_settle_tick;
}

// The command is reported only while a step is active; one that has not begun shows as 0.
int16_t get_fg_state() { return tc_step != 0 ? tc_command : int16_t(0); }

int16_t get_servo_arm_status() { return axis_command_word[side_mount_arm_axis()].load(std::memory_order_relaxed); }

void reset_servo_carousel_pocket() {
  carousel_axis = int16_t(par<PAR_TC_CAROUSEL_AXIS>());
  // The pocket of a servo carousel is treated as unknown from here on. Outside the recovery
  // display shuttle_may_move then refuses until a pocket above 0 is set.
  if (par<PAR_CAROUSEL_TYPE>() == 2) tc_current_pocket = 0;
}

void request_manual_pocket_search() { manual_search_state = 1; }

int16_t get_tc_change_active() { return tc_change_active; }

// Clears the words only and writes no output. The blast mark returns to -1 so that the next update
// writes that output whatever its state.
void reset_side_mount_words() {
  carousel_request = carousel_abort_request = carousel_motor_dir = arm_motor_dir = 0;
  shuttle_motor_dir = shuttle_last_dir = tc_command = tc_step = tc_change_active = 0;
  tc_block_arg = 0;
  tc_block_code_arg = 0;
  tc_manual_state = tc_recovery_shown = carousel_axis = carousel_servo_ready = tc_please_wait_shown = 0;
  pocket_settle_tick = 0;
  low_air_cancel_flag = 0;
  tc_alarm_pointer = tc_alarm_code = carousel_home_request = carousel_task_state = 0;
  staging_tool = shuttle_tool = 0;
  last_blast = -1;
}
