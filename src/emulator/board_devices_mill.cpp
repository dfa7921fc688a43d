// The mill's emulated changer mechanism and the run of the changer's step
// machines for the controller commands the emulation hands over (CNC thread,
// from the periodic service, once per tick). The mechanism is a healthy
// machine: each drive the step machines switch on moves its part one
// position every few ticks, and the part's switches read as a real part's
// would at each position; a part never moves without its drive, so a fault
// still times out as on the machine. The draw bar and the spindle lock follow
// their outputs at once.
#include "emulator/hw_emulation.h"
#include "emulator/board_devices.h"
#include "executive/cycle_state.h"

#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_state.h"
#include "executive/machine_parameters.h"
#include "executive/units.h"
#include "offsets/pocket_table.h"
#include "toolchanger/apc_sequence.h"
#include "toolchanger/tool_changer.h"

namespace {

// Ticks a moving part takes from one position to the next: slower than one
// step of a step machine, so every switch it passes is seen.
constexpr int16_t ticks_per_position = 3;

int32_t last_tick;  // tick of the last run
// The spindle drive's setup, published by the CNC thread for the emulation
// thread (which reads no parameter): bit 0 digital drive, bit 1 NONINV SPINDLE STOP.
std::atomic<int16_t> board_spindle_setup;

// One moving part: its position, the positions it may take and its pace.
struct part_rec {
  int16_t at;     // position
  int16_t low;    // end positions
  int16_t high;
  int16_t ticks;  // ticks spent since the last position
};

// Moves a part one position towards high (+1) or low (-1) when its pace is up.
void drive(part_rec& p, int direction, int16_t pace = ticks_per_position) {
  if (direction == 0) {
    p.ticks = 0;
    return;
  }
  if (++p.ticks < pace) return;
  p.ticks = 0;
  const int16_t next = int16_t(p.at + direction);
  if (next >= p.low && next <= p.high) p.at = next;
}

// The switch masks the mechanism publishes, built per tick.
struct switches_rec {
  uint32_t on[2];
  uint32_t off[2];
  void set(int16_t input, bool level) {
    const int bank = input > 32 ? 1 : 0;
    const uint32_t mask = 1u << (31 - input_bit_map[input - 32 * bank]);
    if (level) {
      on[bank] |= mask;
      off[bank] &= ~mask;
    } else {
      off[bank] |= mask;
      on[bank] &= ~mask;
    }
  }
};

bool out(int16_t n) { return board_output(n) != 0; }
int dir(int16_t to_high, int16_t to_low) { return (out(to_high) ? 1 : 0) - (out(to_low) ? 1 : 0); }

// --- the chain changer (type 7) ---
// The shuttle runs from the chain (-2) past the stand-by position (0) and
// two marks (2, 4) to the spindle (6); the even positions are at a mark. The
// arm's cylinder is in (0) or out (2), its rotation at the CW (0) or the CCW
// level (2); the odd positions are between the switches.
part_rec chain_shuttle = {0, -2, 6, 0};
// The chain (7) and cage (10) changers' sequences count their pauses and
// time-outs in calls, and their recoveries read the same parameters as
// milliseconds (STG SHTL MAX TIME, POCKET UP/DN DELAY: divided by 20 for
// ticks; POCKET UP SETTLE: ticks, times 20 for calls): their step machines
// run once a millisecond, 20 times a tick. The mechanism still moves once a
// tick, so a wait for a switch spans many calls.
constexpr int controller_cycles_per_tick = 20;
// A manual bump drives the shuttle for a few of those calls, less than a
// position takes: a drive that ends before the shuttle has reached its next
// position still moves it that one position.
int16_t chain_shuttle_seen;  // direction the shuttle drive was on in during the last tick's calls
bool chain_shuttle_moved;    // the shuttle changed position during the running drive

// After each call of the step machines: the shuttle drive's direction.
void note_chain_shuttle_drive() {
  if (machine_ready.load(std::memory_order_relaxed) == 0) return;  // no power, no bump
  const int d = dir(CHAIN_OUT_SHUT_TO_SPIN, CHAIN_OUT_SHUT_TO_CHAIN);
  if (d != 0) chain_shuttle_seen = int16_t(d);
}
part_rec chain_arm_stroke = {0, 0, 2, 0};
part_rec chain_arm_level = {0, 0, 2, 0};

void chain_mechanism(switches_rec& sw) {
  // Through an E-STOP the shuttle's and the arm's rotation motors have no
  // power: they stand where the E-STOP caught them, whatever the outputs
  // say (a shuttle on its way home would otherwise run on to the spindle).
  // The arm's cylinder follows its valves.
  const bool powered = machine_ready.load(std::memory_order_relaxed) != 0;
  const int shuttle_dir = powered ? dir(CHAIN_OUT_SHUT_TO_SPIN, CHAIN_OUT_SHUT_TO_CHAIN) : 0;
  const int16_t shuttle_was = chain_shuttle.at;
  drive(chain_shuttle, shuttle_dir);
  if (chain_shuttle.at != shuttle_was) chain_shuttle_moved = true;
  if (shuttle_dir == 0) {
    if (chain_shuttle_seen != 0 && !chain_shuttle_moved) {
      const int16_t next = int16_t(chain_shuttle.at + chain_shuttle_seen);
      if (next >= chain_shuttle.low && next <= chain_shuttle.high) chain_shuttle.at = next;
    }
    chain_shuttle_moved = false;
  }
  chain_shuttle_seen = 0;
  drive(chain_arm_stroke, dir(CHAIN_OUT_ARM_OUT, CHAIN_OUT_ARM_IN));
  drive(chain_arm_level, powered ? dir(CHAIN_OUT_ARM_CCW, CHAIN_OUT_ARM_CW) : 0);
  const int16_t s = chain_shuttle.at, level = chain_arm_level.at, stroke = chain_arm_stroke.at;
  sw.set(INPUT_TOOL_CHANGER_IN, level != 1);       // the arm at a level mark
  sw.set(INPUT_TOOL_CHANGER_OUT, s > 0);           // on: the shuttle is in the spindle's way
  sw.set(CHAIN_IN_ARM_IN, stroke != 0);
  sw.set(CHAIN_IN_ARM_OUT, stroke != 2);
  sw.set(CHAIN_IN_ARM_CW, level == 0);
  sw.set(CHAIN_IN_ARM_CCW, level == 2);
  sw.set(CHAIN_IN_SHUT_AT_MARK, (s & 1) == 0);
  sw.set(CHAIN_IN_SHUT_AT_CHAIN, s == -2);
  sw.set(CHAIN_IN_SHUT_AT_STAND, s == 0);
  sw.set(CHAIN_IN_SHUT_AT_SPIN, s == 6);
  // The chain's axis: a positioning command (14) ends at its end position.
  const int16_t axis = chain_tc_axis();
  if (axis_command_word[axis].load(std::memory_order_relaxed) == 14) {
    const int32_t end = axis_position_regs[axis][2].load(std::memory_order_relaxed);
    axis_position_regs[axis][0].store(end, std::memory_order_relaxed);
    axis_position_regs[axis][1].store(end, std::memory_order_relaxed);
    axis_command_word[axis].store(0);
  }
}

// --- the hydraulic side-mount changer (type 8) ---
// Its switches read 0 when made. The notch pin is in (0), riding on the
// magazine (1) or out (2); it drops fully in only at a pocket mark, and the
// magazine turns only while the pin is not in. The magazine counts half
// pockets: even positions are at a mark, position 0 is pocket one's mark, and
// MAG CW counts up. The arm's cylinder is in (0) or out (2), its turn at the
// CW (0) or the CCW end (2), its swing at the magazine (0) or the spindle
// (2); the slide is right (0), in the middle (2) or left (4), and with neither
// slide valve on it is centred by its springs while the swing is driven away
// from the magazine. With every arm valve off (a stop, RESET, E-STOP) the arm
// stays where it stands, so the recovery finds it as the stop left it. The
// changer's door is closed (0) or open (2) as its valve (output 26) says;
// its switch (input 22) reads 0 while the door is open.
part_rec hyd_pin = {0, 0, 2, 0};
part_rec hyd_magazine = {0, 0, 0, 0};
part_rec hyd_arm_stroke = {0, 0, 2, 0};
part_rec hyd_arm_level = {0, 0, 2, 0};
part_rec hyd_swing = {0, 0, 2, 0};
part_rec hyd_slide = {0, 0, 4, 0};
part_rec hyd_door = {0, 0, 2, 0};

void hyd_mechanism(switches_rec& sw) {
  const int16_t marks = int16_t(2 * (number_of_tools() > 0 ? number_of_tools() : 1));
  // The magazine turns freely round its marks.
  hyd_magazine.low = -1;
  hyd_magazine.high = marks;
  if (hyd_pin.at != 0) drive(hyd_magazine, dir(HYD_OUT_MAG_CW, HYD_OUT_MAG_CCW));
  if (hyd_magazine.at < 0) hyd_magazine.at = int16_t(marks - 1);
  if (hyd_magazine.at >= marks) hyd_magazine.at = 0;
  const bool at_mark = (hyd_magazine.at & 1) == 0;
  if (out(HYD_OUT_NOTCH_PIN))
    drive(hyd_pin, 1);
  else if (hyd_pin.at != 0)
    hyd_pin.at = at_mark ? 0 : 1;
  drive(hyd_arm_stroke, dir(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN));
  drive(hyd_arm_level, dir(HYD_OUT_ARM_CCW, HYD_OUT_ARM_CW));
  drive(hyd_swing, dir(HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG));
  int slide = dir(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
  if (!out(HYD_OUT_SLIDE_LEFT) && !out(HYD_OUT_SLIDE_RIGHT) && hyd_swing.at != 0 &&
      (out(HYD_OUT_SWING_SPIN) || out(HYD_OUT_SWING_MAG)))
    slide = hyd_slide.at < 2 ? 1 : hyd_slide.at > 2 ? -1 : 0;
  drive(hyd_slide, slide);
  drive(hyd_door, out(OUTPUT_TOOL_CHANGER_DOOR) ? 1 : -1);
  sw.set(INPUT_APC_DOOR, hyd_door.at == 0);
  sw.set(INPUT_TOOL_CHANGER_IN, false);
  sw.set(INPUT_TOOL_CHANGER_OUT, true);
  sw.set(INPUT_TOOL_IN_POSITION, true);
  sw.set(HYD_IN_NOTCH_PIN, hyd_pin.at != 0);
  sw.set(HYD_IN_TOOL_RELEASE, out(HYD_OUT_TOOL_RELEASE));
  sw.set(HYD_IN_TOOL_ONE, hyd_magazine.at != 0);
  sw.set(HYD_IN_TC_MARK, !at_mark);
  sw.set(HYD_IN_ARM_IN, hyd_arm_stroke.at != 0);
  sw.set(HYD_IN_ARM_OUT, hyd_arm_stroke.at != 2);
  sw.set(HYD_IN_ARM_CW, hyd_arm_level.at != 0);
  sw.set(HYD_IN_ARM_CCW, hyd_arm_level.at != 2);
  sw.set(HYD_IN_SWING_MAG, hyd_swing.at != 0);
  sw.set(HYD_IN_SWING_SPIN, hyd_swing.at != 2);
  sw.set(HYD_IN_SLIDE_RIGHT, hyd_slide.at != 0);
  sw.set(HYD_IN_SLIDE_MID, hyd_slide.at != 2);
  sw.set(HYD_IN_SLIDE_LEFT, hyd_slide.at != 4);
  sw.set(HYD_IN_CAGE, false);
}

// --- the side-mount changers (types 5, 6 and the cage changer 10) ---
// The tool pocket is up (0) or down (2) as its solenoid (output 26) says.
// The motor carousel counts half pockets: even positions stand at a pocket,
// position 0 at pocket one, and output 10 turns it towards rising pocket
// numbers; it turns only with the pocket up. The cam arm (type 5) runs
// round six positions, forward with output 8: origin (0) and the
// clamp/unclamp stops (2, 4), the odd ones between stops. The servo arm
// (type 6) travels to the target of each arm command in a few ticks and
// reads at origin at a whole turn, at clamp/unclamp at either of its two
// positions.
part_rec sm_pocket = {0, 0, 2, 0};
part_rec sm_carousel = {0, -1, 0, 0};
part_rec sm_cam = {0, -1, 6, 0};
// The cam's dwell at each stop: a driven cam that reaches a stop rests there
// until its motor has been switched off, as the cam's dwell and the motor's
// brake hold it. A stroke ends there anyway (its sequence switches the motor
// off at the stop switch); a bump of ARM BUMP TIME, longer than a stroke
// here, so leaves the arm at the next stop instead of carrying it past
// origin, and the recovery's ATC FWD/REV can bring it home.
bool sm_cam_resting;
int32_t sm_arm_at, sm_arm_target;  // servo arm position and goal, counts
int16_t sm_arm_travel;             // ticks left of the servo arm's travel
constexpr int16_t servo_arm_travel_ticks = 6;
// The carousel stands at a pocket, and between two, longer than the carousel
// task's guard of 15 passes, as a real carousel does.
constexpr int16_t carousel_pace = 20;

// The cage changer's staging shuttle (type 10) runs a crank: driven either
// way it leaves home (its switch, input 46, on), carries a tool between the
// pocket in front and the staging position and comes home again, where it
// rests until its drive is switched off. A round lasts longer than the
// shuttle switch's debounce.
int16_t shuttle_travelled;  // ticks of the running round, 0 at home
bool shuttle_round_done;    // home again with the drive still on
constexpr int16_t shuttle_round_ticks = 150;

void cage_shuttle(switches_rec& sw) {
  if (!out(OUTPUT_MOVE_TC_IN) && !out(OUTPUT_MOVE_TC_OUT)) {
    shuttle_round_done = false;
  } else if (!shuttle_round_done && ++shuttle_travelled >= shuttle_round_ticks) {
    shuttle_travelled = 0;
    shuttle_round_done = true;
  }
  sw.set(INPUT_SHUTTLE_AWAY, shuttle_travelled != 0);
}

// CNC thread, at the start of a handed-over servo arm command.
void start_servo_arm_move() {
  sm_arm_target = controller_mailbox.axis_value[side_mount_arm_axis()];
  sm_arm_travel = servo_arm_travel_ticks;
}

// The servo arm is a servo axis: where it stands is its axis's feedback, so
// the control's RESET and E-STOP take its real position as the axis target,
// and a plain move of the axis (the recovery's ATC FWD/REV) turns it.
void publish_arm_position(int16_t axis, int32_t at) {
  axis_position_regs[axis][0].store(at, std::memory_order_relaxed);
  axis_position_regs[axis][1].store(at, std::memory_order_relaxed);
  axis_position_regs[axis][2].store(at, std::memory_order_relaxed);
  axis_command_position[axis].store(at, std::memory_order_relaxed);
}

void side_mount_mechanism(switches_rec& sw, int16_t type) {
  // Through an E-STOP the motors and the servo arm have no power: they stand
  // where the E-STOP caught them, whatever the outputs say, and go on only
  // once the servos are on again; the switches read where they stand.
  const bool powered = machine_ready.load(std::memory_order_relaxed) != 0;
  drive(sm_pocket, out(OUTPUT_TOOL_CHANGER_DOOR) ? 1 : -1);
  const int16_t marks = int16_t(2 * (number_of_tools() > 0 ? number_of_tools() : 1));
  sm_carousel.high = marks;
  drive(sm_carousel, powered && sm_pocket.at == 0 ? dir(OUTPUT_ROTATE_TC_CW, OUTPUT_ROTATE_TC_CCW) : 0, carousel_pace);
  if (sm_carousel.at < 0) sm_carousel.at = int16_t(marks - 1);
  if (sm_carousel.at >= marks) sm_carousel.at = 0;
  sw.set(INPUT_TOOL_CHANGER_IN, sm_pocket.at == 0);
  sw.set(INPUT_TOOL_CHANGER_OUT, sm_pocket.at == 2);
  sw.set(INPUT_TOOL_IN_POSITION, (sm_carousel.at & 1) != 0);
  sw.set(INPUT_TOOL_ONE_IN_POS, sm_carousel.at != 0);
  bool at_stop, at_origin, at_clamp;
  if (type == 5) {
    const int cam_drive = powered ? dir(OUTPUT_MOVE_TC_IN, OUTPUT_MOVE_TC_OUT) : 0;
    if (cam_drive == 0) sm_cam_resting = false;
    const int16_t cam_was = sm_cam.at;
    drive(sm_cam, sm_cam_resting ? 0 : cam_drive);
    if (sm_cam.at < 0) sm_cam.at = 5;
    if (sm_cam.at > 5) sm_cam.at = 0;
    if (sm_cam.at != cam_was && (sm_cam.at & 1) == 0) sm_cam_resting = true;
    at_stop = (sm_cam.at & 1) == 0;
    at_origin = sm_cam.at == 0;
    at_clamp = sm_cam.at == 2 || sm_cam.at == 4;
  } else {
    const int16_t axis = side_mount_arm_axis();
    if (sm_arm_travel == 0) {
      // At rest the arm stands where its axis was last sent: a plain move
      // of the axis, or a shift of its count, moves it there.
      sm_arm_at = axis_command_position[axis].load(std::memory_order_relaxed);
    } else if (powered && --sm_arm_travel == 0) {
      sm_arm_at = sm_arm_target;
      publish_arm_position(axis, sm_arm_at);
    }
    const int32_t turn = units_to_counts(360000, axis);
    at_stop = sm_arm_travel == 0;
    at_origin = at_stop && turn != 0 && sm_arm_at % turn == 0;
    at_clamp = at_stop && (sm_arm_at == units_to_counts(par<PAR_SMTC2_UNCLAMP_POS>(), axis) ||
                           sm_arm_at == units_to_counts(par<PAR_SMTC2_CLAMP_POS>(), axis));
  }
  sw.set(INPUT_ARM_AT_STOP, at_stop);
  sw.set(INPUT_ARM_AT_ORIGIN, at_origin);
  sw.set(INPUT_ARM_AT_CLAMP, at_clamp);
  if (type == 10)
    cage_shuttle(sw);
  else
    sw.set(INPUT_SHUTTLE_AWAY, false);
  sw.set(INPUT_AUTO_DOOR_SWITCH_2, false);
}

// --- the carousel changers (types 1 to 4) ---
// The shuttle carries the carousel between its out (0) and in (4) positions
// while its drive is on: output 8 (or the shuttle valve, output 21) in,
// output 9 out; on a QV series machine with the QV2 or QV3 carousel an air
// valve that stays where it was last switched moves it: output 10 in,
// output 11 out. Input 1 reads in, input 2 out. The vertical carousel's
// turret (type 1) turns to the pocket of each change's tool command (4),
// some ticks a pocket, with its pocket mark (input 5) off between pockets;
// the horizontal carousels (types 2 to 4) turn on their axes, where the
// mark stands on.
part_rec carousel_shuttle = {0, 0, 4, 0};
constexpr int16_t turret_ticks_per_pocket = 10;
// At least this long from a tool command to its end (2 s of 20 ms ticks).
constexpr int32_t tool_change_least_ticks = 100;
int16_t qv_valve;           // the QV carousel's shuttle valve: 1 in, -1 out, 0 at rest
bool qv_valve_in_was_on, qv_valve_out_was_on;
int16_t turret_pocket;      // pocket at the shuttle, 0 not known yet
int32_t turret_turn_ticks;  // ticks left of the turret's turn
int32_t tool_change_start;  // tick the handed-over tool command started
int16_t tool_change_tool;   // its tool

void carousel_mechanism(switches_rec& sw) {
  const bool qv_carousel = (common_switch_2() & CS2_QV_SERIES_CNC) != 0 &&
                           (common_switch_3() & (CS3_NO_SHUTTLE_STEPS_1 | CS3_NO_SHUTTLE_STEPS_2)) != 0;
  if (qv_carousel) {
    // Its valve holds the side its solenoid last pushed it to: the in
    // output may stay on after the shuttle is in while the out output
    // drives it out, so the output switched on last decides; an output
    // that stays on pushes no more.
    const bool to_in = out(OUTPUT_ROTATE_TC_CW), to_out = out(OUTPUT_ROTATE_TC_CCW);
    if (to_in && !qv_valve_in_was_on) qv_valve = 1;
    if (to_out && !qv_valve_out_was_on) qv_valve = -1;
    qv_valve_in_was_on = to_in;
    qv_valve_out_was_on = to_out;
    drive(carousel_shuttle, qv_valve);
  } else {
    drive(carousel_shuttle, (out(OUTPUT_MOVE_TC_IN) || out(OUTPUT_QV_SHUTTLE) ? 1 : 0) - (out(OUTPUT_MOVE_TC_OUT) ? 1 : 0));
  }
  sw.set(INPUT_TOOL_CHANGER_IN, carousel_shuttle.at == 4);
  sw.set(INPUT_TOOL_CHANGER_OUT, carousel_shuttle.at == 0);
  sw.set(INPUT_TOOL_IN_POSITION, turret_turn_ticks == 0);
  if (turret_turn_ticks > 0) --turret_turn_ticks;
}

// The handed-over tool command of a carousel changer: the turret (type 1)
// turns to the tool's pocket the shorter way; the command ends no earlier
// than 2 s after it started, with the tool in the spindle. The control keeps
// no pocket table for these changers (tool n sits in pocket n), so nothing
// else is recorded.
void serve_tool_change(int16_t type, int32_t now) {
  int16_t state = board_tool_change_state.load(std::memory_order_acquire);
  if (state == BOARD_DEVICE_POSTED) {
    if (!board_tool_change_state.compare_exchange_strong(state, BOARD_DEVICE_RUNNING, std::memory_order_acq_rel))
      return;
    tool_change_start = now;
    tool_change_tool = board_tool_change_tool.load(std::memory_order_relaxed);
    const int16_t n = number_of_tools() > 0 ? number_of_tools() : int16_t(1);
    if (type == 1 && tool_change_tool >= 1 && tool_change_tool <= n) {
      int16_t d = turret_pocket >= 1 ? int16_t(tool_change_tool - turret_pocket) : int16_t(1);
      if (d < 0) d = int16_t(-d);
      if (d > n / 2) d = int16_t(n - d);
      turret_turn_ticks = int32_t(d) * turret_ticks_per_pocket;
      turret_pocket = tool_change_tool;
    }
    return;
  }
  if (state != BOARD_DEVICE_RUNNING) return;
  if (controller_mailbox.pending.load(std::memory_order_acquire) == 0) {
    // Taken back by the control (RESET): the turret stops where it stands.
    board_tool_change_state.compare_exchange_strong(state, BOARD_DEVICE_IDLE, std::memory_order_acq_rel);
    turret_turn_ticks = 0;
    return;
  }
  if (now - tool_change_start < tool_change_least_ticks || turret_turn_ticks > 0) return;
  tool_in_spindle.store(tool_change_tool);
  board_tool_change_state.compare_exchange_strong(state, BOARD_DEVICE_DONE, std::memory_order_acq_rel);
}

// The spindle of the changers run here. The draw bar opens while its
// unclamp output is on; the gearbox shifts to the gear whose solenoid is on.
void spindle_mechanism(switches_rec& sw) {
  const bool unclamp = out(OUTPUT_UNCLAMP_TOOL) || out(OUTPUT_TOOL_UNCLAMP);
  sw.set(INPUT_DRAW_BAR_OPEN, unclamp);
  sw.set(INPUT_DRAW_BAR_CLOSED, !unclamp);
  if (out(OUTPUT_SPINDLE_HIGH_GEAR) && !out(OUTPUT_SPINDLE_LOW_GEAR)) board_gear_engaged.store(0);
  if (out(OUTPUT_SPINDLE_LOW_GEAR) && !out(OUTPUT_SPINDLE_HIGH_GEAR)) board_gear_engaged.store(1);
  const int16_t gear_engaged = board_gear_engaged.load();
  const bool inverted = (common_switch_3() & CS3_INVERT_GEARBOX_SIGS) != 0;
  sw.set(INPUT_SPINDLE_HIGH_GEAR, (gear_engaged == 0) != inverted);
  sw.set(INPUT_SPINDLE_LOW_GEAR, (gear_engaged == 1) != inverted);
}

// The changer types whose commands run here: every automatic changer and the
// manual one (9), whose orientation and count of the change's tool (10172:
// TOOL CHANGES, the tool's usage and life) are device steps as well.
bool carried_out(int16_t type) { return type >= 1 && type <= 10; }
bool carousel_type(int16_t type) { return type >= 1 && type <= 4; }

// The handed-over command: started on the first tick, continued on each
// later one until it ends; an abort's alarm is posted. A command the control
// took back (it freed the mailbox) is aborted and dropped.
void serve_device_command() {
  int16_t state = board_device_state.load(std::memory_order_acquire);
  int16_t result;
  if (state == BOARD_DEVICE_POSTED) {
    if (!board_device_state.compare_exchange_strong(state, BOARD_DEVICE_RUNNING, std::memory_order_acq_rel)) return;
    machine_step_code = controller_device_step;  // the controller is carrying a device command out
    const int16_t code = int16_t(board_device_code.load(std::memory_order_relaxed));
    if (code == SMTC_SERVO_ARM) start_servo_arm_move();
    result = dispatch_tc_device_command(code);
  } else if (state == BOARD_DEVICE_RUNNING) {
    if (controller_mailbox.pending.load(std::memory_order_acquire) == 0) {
      // Taken back by the control (RESET, E-STOP): the command ends where
      // it stands, as the controller's would.
      board_device_state.compare_exchange_strong(state, BOARD_DEVICE_IDLE, std::memory_order_acq_rel);
      machine_step_code = 0;
      end_taken_back_tc_command();
      return;
    }
    result = dispatch_tc_device_command(-1);
  } else {
    return;
  }
  if (result == 0) return;
  machine_step_code = 0;
  if (result < 0) post_alarm(int16_t(-result));
  // The cage changer's pocket swap (1170) records the exchange the arm has
  // made: the staged tool is in the spindle now, and the controller reports
  // it at once, not only at the end of the change. A change taken back
  // between the swap and its end would otherwise leave the spindle's tool
  // word on the old tool while the staging word holds that same tool, and
  // POWER UP/RESTART would park 941 POCKET-TOOL TABLE ERROR for it.
  if (result > 0 && tool_changer_type() == 10 &&
      board_device_code.load(std::memory_order_relaxed) == SMTC_SWAP_POCKET_TOOL)
    tool_in_spindle.store(pocket_tool_table[0]);
  state = BOARD_DEVICE_RUNNING;
  board_device_state.compare_exchange_strong(state, BOARD_DEVICE_DONE, std::memory_order_acq_rel);
}

}  // namespace

void shift_arm_axis_count(int16_t axis, int32_t counts) {
  const int16_t type = board_changer_type.load(std::memory_order_acquire);
  if ((type != 6 && type != 10) || axis != side_mount_arm_axis()) return;
  publish_arm_position(axis, axis_command_position[axis].load(std::memory_order_relaxed) + counts);
}

void run_board_devices() {
  const int32_t now = tick_count.load(std::memory_order_acquire);
  if (now == last_tick) return;
  last_tick = now;
  const int16_t type = tool_changer_type();
  if (!carried_out(type)) {
    board_changer_type.store(0, std::memory_order_release);
    return;
  }
  switches_rec sw = {{0, 0}, {0, 0}};
  spindle_mechanism(sw);
  if (type == 7) chain_mechanism(sw);
  if (type == 8) hyd_mechanism(sw);
  if (type == 5 || type == 6 || type == 10) side_mount_mechanism(sw, type);
  if (carousel_type(type)) carousel_mechanism(sw);
  for (int bank = 0; bank < 2; ++bank) {
    board_inputs_on[bank].store(sw.on[bank], std::memory_order_relaxed);
    board_inputs_off[bank].store(sw.off[bank], std::memory_order_relaxed);
  }
  // The spindle drive's switches as the emulation thread reads them: bit 0
  // the digital drive, bit 1 NONINV SPINDLE STOP.
  board_spindle_setup.store(int16_t((digital_spindle_drive() ? 1 : 0) |
                                    ((common_switch_1() & CS1_NONINV_SPINDLE_STOP) ? 2 : 0)),
                            std::memory_order_release);
  board_changer_type.store(type, std::memory_order_release);
  // The background first, so a command sees what it has taken up this tick
  // (the side-mount carousel's request before a pocket is lowered).
  const int cycles = type == 7 || type == 10 ? controller_cycles_per_tick : 1;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    run_tool_changer_background();
    serve_device_command();
    if (type == 7) note_chain_shuttle_drive();
  }
  if (carousel_type(type)) serve_tool_change(type, now);
}

// The spindle drive of a changer run here answers on the emulation thread,
// on every pass, so a wait of the CNC thread for the spindle (its start at
// CYCLE START, its stop) sees it: the spindle reads locked at its
// orientation while the lock output is on, and stands still there;
// otherwise it turns at speed while a direction output is on and stands
// still without one. The drive word is the first input word, or the
// spindle drive's status word with the digital drive.
void board_spindle_inputs(uint32_t& on, uint32_t& off) {
  switches_rec sw = {{0, 0}, {0, 0}};
  const bool locked = out(OUTPUT_LOCK_SPINDLE);
  const bool turning = (out(OUTPUT_DRIVE_SPINDLE_FORWARD) || out(OUTPUT_DRIVE_SPINDLE_REVERSE)) && !locked;
  // The stopped switch reads 0 while stopped unless NONINV SPINDLE STOP.
  const int16_t setup = board_spindle_setup.load(std::memory_order_acquire);
  const bool stopped_level = (setup & 2) != 0;
  if (setup & 1) {
    // Status bits: 28 at orientation, 12 stopped (as the switch), 4 clear at speed.
    uint32_t set = 0, clear = 0;
    (locked ? set : clear) |= 1u << 28;
    ((turning ? !stopped_level : stopped_level) ? set : clear) |= 1u << 12;
    (turning ? clear : set) |= 1u << 4;
    spindle_drive_status_word.fetch_or(set);
    spindle_drive_status_word.fetch_and(~clear);
  } else {
    sw.set(INPUT_SPINDLE_LOCK, locked);
    sw.set(INPUT_SPINDLE_STOPPED, turning ? !stopped_level : stopped_level);
    sw.set(INPUT_SPINDLE_AT_SPEED, !turning);  // reads 0 at speed
  }
  on = sw.on[0];
  off = sw.off[0];
}

void load_shipped_changer() {
  const int16_t type = tool_changer_type();
  if (type != 5 && type != 6 && type != 7 && type != 8 && type != 10) return;
  for (int16_t p = 1; p <= pocket_count(); ++p) pocket_tool_table[p] = p;
}
