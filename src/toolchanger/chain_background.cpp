// The chain changer's (type 7) background sequence: while the machine cuts it
// turns the chain to the next tool's pocket, fetches that tool into the
// double arm and carries it to the shuttle's stand-by position, then turns
// the chain to the old tool's pocket and puts that tool away. It also lets
// the operator turn the chain from the pendant of a changer with a cage door,
// and pauses while the cage door is open. Its state is bg_state of the
// battery-backed chain_tc_state. Runs on the CNC thread when a controller
// drives it through run_tool_changer_background.
#include "toolchanger/tool_changer.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "offsets/pocket_table.h"
#include "toolchanger/apc_sequence.h"

namespace {
constexpr int32_t full_turn = 360000;  // 0.001 degree
// The tolerance is exclusive on both sides and counted in axis counts: is_chain_at_pocket accepts
// 49 counts off the pocket and rejects 50.
constexpr int32_t at_pocket_counts = 50;
constexpr int16_t step_code_device = 180;  // machine_step_code while a device command runs

// One timer serves the pause before a chain move, the fetch and the put-away. A state that needs
// its own limit must load it on entry; a state entered by writing bg_state alone runs on what its
// predecessor left.
int32_t bg_timer;          // state timer, calls
int16_t bg_dest_pocket;    // destination pocket of the chain move
int16_t bg_pocket_delta;   // destination minus current pocket
int16_t bg_turn_dir;       // +1 or -1
int32_t bg_start_pocket;   // tc_target_pocket when the work was started
// Set when the cage door or the end of a jog cuts a move short, because the axis may then stand
// outside the one turn that the pocket angles cover. unwind clears it once the position is back in
// range.
int16_t bg_renormalize;    // -1: bring the axis position into one turn before the next move
int16_t bg_stop_latched;   // the cage-door stop has been issued
int16_t bg_manual_jog;     // -1 while a pendant jog runs
int16_t bg_arm_retry;      // -1: the put-away pulls the arm out again after a pause
int16_t estop_holdoff;     // passes to wait after the machine became ready again

using namespace chain_io;

bool cage_bit() { return (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0; }
// Without the cage-door bit the door switch is ignored, so cage_open() and manual() are both false
// on such a machine.
bool cage_open() { return cage_bit() && in(INPUT_AUTO_DOOR_SWITCH_2); }
bool cage_ok() { return !cage_open(); }
bool auto_switch() { return (tc_pendant_switches & 0x4) != 0; }
bool manual() { return cage_bit() && !auto_switch(); }
// The jog buttons read 0 while pressed, so a switch word of 0 means both buttons down with the
// selector away from automatic.
bool cw_pressed() { return (tc_pendant_switches & 0x2) == 0; }
bool ccw_pressed() { return (tc_pendant_switches & 0x1) == 0; }

// Returns a reference into the battery-backed record, so a write through bg() and a write through
// s.bg_state are the same write.
int16_t& bg() { return chain_tc_state.bg_state; }
int16_t axis() { return chain_tc_axis(); }
int32_t position() { return axis_position_regs[axis()][1].load(std::memory_order_relaxed); }
int32_t one_turn() { return units_to_counts(full_turn, axis()); }
int32_t p60() { return par<PAR_TURRET_START_DELAY>(); }
int32_t p61() { return par<PAR_TURRET_STOP_DELAY>(); }
int32_t p309() { return par<PAR_ARM_START_TIMEOUT>(); }
// Decrements before it tests: a timer loaded with 10 runs out on the tenth call, one loaded with 0
// or 1 on the first. Call it once per pass, or the limit shortens.
bool timed_out() { return --bg_timer <= 0; }
void go(int16_t state, int32_t timer) {
  bg() = state;
  bg_timer = timer;
}
// Low air is reported in place of the timeout, since a cylinder short of air runs into the same
// time limit.
void cylinder_fault() { fault_chain_tc_background(low_air() ? ALARM_LOW_AIR_PRESSURE : ALARM_ATC_ARM_CYLINDER_TIMEOUT); }
int16_t change_pocket() { return get_chain_pocket_at_change_position(); }
bool axis_zeroed_now() { return axis_zeroed[axis()].load(std::memory_order_relaxed) != 0; }

// Moves the chain: the target and the end position together, then command 14.
void start_chain_move(int32_t target) {
  const int16_t a = axis();
  axis_command_position[a].store(target);
  axis_position_regs[a][2].store(target);
  // The command word goes last, so both positions already hold the new target when the word shows
  // a move.
  set_chain_axis_jog_state(14);
}

// The final checks of every supervision pass; true when they fault.
bool final_checks() {
  const int16_t s = bg();
  // A foreground state above 1 is a command step in progress. Those steps and the background
  // states from 200 up switch the same arm and shuttle outputs, so both at once is a fault.
  // Foreground state 1, left by control steps 200 and 201, is tolerated.
  if (chain_tc_state.fg_state > 1 && s > 199) {
    fault_chain_tc_background(ALARM_TOOL_CHANGER_FAULT);
    return true;
  }
  if (((s > 1 && s < 58) || (s > 199 && s < 400)) && chain_tc_switches_conflict()) {
    fault_chain_tc_background(ALARM_ATC_SWITCH_FAULT);
    return true;
  }
  return false;
}

// Start new work: the tool in the arm away first, else the target's tool.
void start_new_work() {
  chain_tc_state_rec& s = chain_tc_state;
  const bool display_busy = current_display == DISPLAY_TC_RECOVERY || current_display == DISPLAY_GRAPHICS;
  // With no target, a tool left in the arm is put away on its own. This is the usual way on after
  // shuttle_back_step has cleared the target and the foreground has gone idle.
  if (s.arm_tool != 0 && s.fg_state == 0 && s.bg_state == 0 && tc_target_pocket == 0 && cage_ok() && !manual() &&
      !display_busy && axis_zeroed_now()) {
    s.bg_state = 50;
    bg_start_pocket = tc_target_pocket;
    return;
  }
  const int16_t t = tc_target_pocket;
  if (t > 0 && chain_pocket_entry(t) != tool_in_spindle.load() && s.fg_state == 0 && s.bg_state == 0 && !manual() &&
      cage_ok()) {
    if (display_busy) {
      tc_target_pocket = 0;  // nothing is fetched in graphics or during recovery
      return;
    }
    // If the target pocket's tool is 12, an arm holding tool 3 starts at 50 to put that away
    // first. An empty arm, or one already holding 12, starts at 1; with 12 in the arm, state 200
    // then skips the pick-up.
    s.bg_state = s.arm_tool != 0 && s.arm_tool != chain_pocket_entry(t) ? int16_t(50) : int16_t(1);
    bg_start_pocket = t;
  }
}

// --- positioning (1..7 fetch, 50..57 put-away) ---

void take_destination(int16_t tool) {
  bg_dest_pocket = find_tool_pocket(tool);
  if (bg_dest_pocket <= 0) {
    fault_chain_tc_background(ALARM_POCKET_TOOL_TABLE_ERROR);
    tc_target_pocket = -1;
    bg() = 0;
    return;
  }
  bg() = bg_renormalize == -1 ? int16_t(52) : int16_t(53);
}

// Shifts at most one turn per call and stays in its state until the position lies above minus one
// turn and at or below 0, the range of chain_pocket_angle. A quarter turn positive becomes minus
// three quarters, and the next call goes on.
void unwind(int16_t next) {
  const int32_t p = position();
  if (p > 0)
    shift_chain_axis_turns(-1);
  else if (p <= -one_turn())
    shift_chain_axis_turns(1);
  else {
    bg_renormalize = 0;
    bg() = next;
  }
}

// Takes the shorter way by renumbering the axis instead of changing the target. With 24 pockets,
// going from 2 to 22 gives a delta of 20, more than 12, so -15 degrees is renamed -375; the target
// of -315 is then 60 degrees, or 4 pockets, away. A delta of exactly half stays unshifted, and so
// does a position already outside the one turn.
void choose_way(int16_t next) {
  bg_pocket_delta = int16_t(bg_dest_pocket - change_pocket());
  const int16_t d = bg_pocket_delta;
  if ((d < 0 ? -d : d) > number_of_tools() / 2) {
    bg_turn_dir = d < 0 ? int16_t(1) : int16_t(-1);
    const int32_t p = position();
    if (p > -one_turn() && p <= 0) shift_chain_axis_turns(bg_turn_dir);
  }
  go(next, 10);
}

// The order of the tests matters: a command word of 0 ends the move whatever stopped it, so the
// stops below only ask for a halt and leave the state alone until the axis reports it.
void supervise_move(int16_t next) {
  const int16_t a = axis();
  if (get_chain_axis_jog_state() == 0) {
    bg_manual_jog = 0;
    bg_stop_latched = 0;
    bg() = next;
  } else if (shut_out() && chain_tc_state.fg_state == 0 && !shuttle_home()) {
    abort_chain_move_hw();
    bg() = 0;
  } else if (cage_open()) {
    // The latch issues the stop once while the door stays open. After the halt the sequence moves
    // on to state 7 or 57, which looks at the door again.
    if (bg_stop_latched == 0) {
      bg_stop_latched = -1;
      bg_renormalize = -1;
      stop_axis_motion(a);
    }
  } else if (bg_manual_jog != 0 &&
             ((cage_bit() && !auto_switch() && !cw_pressed() && !ccw_pressed()) || auto_switch() || !cage_bit())) {
    bg_manual_jog = 0;
    bg_renormalize = -1;
    stop_axis_motion(a);
  } else if (bg_manual_jog == 0 && bg_start_pocket != tc_target_pocket && bg() < 50) {
    bg() = 0;  // the target changed during a fetch move; the move goes on to its end
  }
}

// The fetch and the put-away run the same steps 50 apart: unwind, choose the way, pause, move,
// settle for a pass, then wait for the foreground.
void positioning_state() {
  chain_tc_state_rec& s = chain_tc_state;
  switch (s.bg_state) {
    case 1:
      bg_dest_pocket = tc_target_pocket;
      s.bg_state = bg_renormalize == -1 ? int16_t(2) : int16_t(3);
      return;
    case 50:
      if (s.arm_tool == 0)
        s.bg_state = 0;
      else
        take_destination(s.arm_tool);
      return;
    case 51:
      if (tool_in_spindle.load() <= 0)
        s.bg_state = 0;
      else
        take_destination(tool_in_spindle.load());
      return;
    case 2: unwind(3); return;
    case 52: unwind(53); return;
    case 3: choose_way(4); return;
    case 53: choose_way(54); return;
    case 4:
    case 54:
      if (timed_out()) {
        start_chain_move(units_to_counts(chain_pocket_angle(bg_dest_pocket), axis()));
        s.bg_state = int16_t(s.bg_state + 1);
      }
      return;
    case 5: supervise_move(6); return;
    case 55: supervise_move(56); return;
    case 6:
    case 56:
      s.bg_state = int16_t(s.bg_state + 1);
      return;
    case 7:
      // A changed target drops the finished move here. Otherwise the state waits until no command
      // runs and the chain stands still before the arm may start.
      if (cage_open() || bg_start_pocket != tc_target_pocket)
        s.bg_state = 0;
      else if (s.fg_state == 0 && get_chain_axis_jog_state() == 0)
        s.bg_state = 200;
      return;
    case 57: {
      if (cage_open()) s.bg_state = 0;
      if (bg_start_pocket != tc_target_pocket) s.bg_state = 0;
      // During a change this state is a waiting place. Say tool 12 is in the arm and the chain
      // stands at the pocket of tool 7 from the spindle: the pocket does not match the arm, but
      // the target's tool does, so the state holds. Once exchange_records has put 7 into arm_tool,
      // the pocket matches and 300 follows as soon as the foreground is idle.
      // can_put_away_on_return looks for this very state.
      const int16_t q = change_pocket();
      const bool q_holds = chain_pocket_entry(q) == s.arm_tool;
      if (!q_holds && chain_pocket_entry(tc_target_pocket) != s.arm_tool)
        s.bg_state = 0;
      else if (tc_target_pocket == q && !is_chain_at_pocket(bg_dest_pocket))
        s.bg_state = 0;
      else if (q_holds && s.fg_state == 0 && get_chain_axis_jog_state() == 0)
        s.bg_state = 300;
      return;
    }
    default:
      return;
  }
}

// --- fetching the next tool (200..209, paused 1201..1208) ---

void fetch_state() {
  chain_tc_state_rec& s = chain_tc_state;
  const int16_t state = s.bg_state;
  // State 203 is left out because its drives are already off, and it simply stops counting while
  // the door is open. The other states listed have motion to switch off, which the pause does.
  if ((state == 201 || state == 202 || (state >= 204 && state <= 208)) && cage_open()) {
    pause_chain_tc_background();
    return;
  }
  switch (state) {
    case 200: {
      if (cage_open()) {
        s.bg_state = 0;
      } else if (s.arm_tool == chain_pocket_entry(tc_target_pocket)) {
        s.bg_state = 51;
      } else if (tc_target_pocket != change_pocket() || !is_chain_at_pocket(bg_dest_pocket) || s.arm_tool != 0) {
        s.bg_state = 0;
      } else if (!at_stand()) {
        fault_chain_tc_background(ALARM_ATC_SHUTTLE_OVERSHOOT);
      } else if (!arm_mark()) {
        fault_chain_tc_background(ALARM_ATC_SHUTTLE_OUT_OF_POSITION);
      } else if (arm_cw() == arm_ccw()) {
        fault_chain_tc_background(ALARM_ATC_DOUBLE_ARM_POSITION);
      } else {
        go(201, p61());
        set_arm_drive(1);
      }
      return;
    }
    case 201:
      if (timed_out()) return cylinder_fault();
      if (!arm_mark()) return fault_chain_tc_background(ALARM_ATC_DOUBLE_ARM_POSITION);
      if (arm_in() && air_ok()) {
        set_shuttle_drive(1);
        go(202, p60());
      }
      return;
    case 202:
      if (timed_out()) return fault_chain_tc_background(ALARM_ATC_MOTOR_TIMEOUT);
      if (at_mark() && at_chain()) {
        set_shuttle_drive(2);
        // Records which end faces the chain: 1 for the CCW level, 0 for CW. Recovery step 3401
        // turns the arm back to this level.
        if (arm_ccw() && arm_mark()) {
          s.arm_end = 1;
        } else if (arm_cw() && arm_mark()) {
          s.arm_end = 0;
        } else {
          return fault_chain_tc_background(ALARM_ATC_DOUBLE_ARM_POSITION);
        }
        go(203, 15);
      }
      return;
    case 203:
      if (cage_open()) return;  // waits, no pause
      if (timed_out()) {
        go(204, p61());
        set_arm_drive(-1);
      }
      return;
    case 204:
      if (timed_out()) return cylinder_fault();
      // The raw input is on when the arm is not in. The tool is booked as soon as the arm moves,
      // not when it is fully out, so an interruption halfway out still finds it in the record.
      if (in(CHAIN_IN_ARM_IN)) {  // the arm has left its in position with the tool
        s.arm_tool = chain_pocket_entry(change_pocket());
        if (s.arm_tool < 0) s.arm_tool = 0;
        // The timer is not reloaded, so the whole outward stroke through 204 and 205 shares one
        // limit.
        s.bg_state = 205;
      }
      return;
    case 205:
      if (timed_out()) return cylinder_fault();
      if (!arm_mark()) return fault_chain_tc_background(ALARM_ATC_DOUBLE_ARM_POSITION);
      if (arm_out() && air_ok()) {
        set_shuttle_drive(0);
        go(206, p309());
      }
      return;
    case 206:
      if (timed_out()) return fault_chain_tc_background(ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT);
      // Both signals must drop before 207 looks for a mark; otherwise the mark at the chain would
      // be taken for the next one.
      if (!at_chain() && !at_mark()) go(207, p60());
      return;
    case 207:
      if (timed_out()) return fault_chain_tc_background(ALARM_ATC_MOTOR_TIMEOUT);
      // The arm is driven in while the shuttle keeps rolling; only the home position in 208 stops
      // the shuttle.
      if (at_mark()) {
        set_arm_drive(1);
        go(208, p60());
      }
      return;
    case 208:
      if (timed_out()) return fault_chain_tc_background(ALARM_ATC_MOTOR_TIMEOUT);
      if (shuttle_home()) {
        set_shuttle_drive(2);
        go(209, 200);
      }
      return;
    case 209:
      if (timed_out()) s.bg_state = 51;
      return;
    default:
      break;
  }
  // From here on only paused states are left, and they wait until the door is closed.
  if (!cage_ok()) return;
  switch (state) {
    case 1201:
      go(201, p61());
      set_arm_drive(1);
      return;
    // The pause switched the outputs off, so an interrupted approach starts again with the arm
    // stroke instead of trusting the arm to have stayed in.
    case 1202: s.bg_state = 1201; return;
    case 1204:
      set_arm_drive(-1);
      go(204, p61());
      return;
    // Goes back to the outward stroke, so the shuttle moves off only after 205 has seen the arm
    // out again.
    case 1205:
    case 1206: s.bg_state = 1204; return;
    case 1207:
      set_shuttle_drive(0);
      go(207, p60());
      return;
    case 1208:
      set_arm_drive(1);
      set_shuttle_drive(0);
      go(208, p60());
      return;
    default:
      return;
  }
}

// --- putting the old tool away (300..308, paused 1301..1307) ---

void put_away_state() {
  chain_tc_state_rec& s = chain_tc_state;
  const int16_t state = s.bg_state;
  if (state >= 301 && state <= 307 && cage_open()) {
    // An insertion cut short may leave the tool partly in the pocket, so the resume pulls the arm
    // out first and then repeats the stroke.
    if (state == 304) bg_arm_retry = -1;
    pause_chain_tc_background();
    return;
  }
  switch (state) {
    case 300: {
      const int16_t q = change_pocket();
      if (cage_open()) {
        s.bg_state = 0;
      } else if (chain_pocket_entry(q) != s.arm_tool || s.arm_tool == 0) {
        // Refusing the work must also stop the shuttle here, because step 608 can hand over to
        // state 300 with the drive to the chain still on. When the checks pass, the shuttle keeps
        // rolling through 301.
        s.bg_state = 0;
        set_shuttle_drive(2);
      } else if (!at_stand()) {
        fault_chain_tc_background(ALARM_ATC_SHUTTLE_OVERSHOOT);
      } else if (!arm_mark() || (!arm_ccw() && !arm_cw())) {
        fault_chain_tc_background(ALARM_ATC_DOUBLE_ARM_POSITION);
      } else if (tc_target_pocket == q && !is_chain_at_pocket(bg_dest_pocket)) {
        s.bg_state = 0;
        set_shuttle_drive(2);
      } else {
        bg_timer = p61();
        set_arm_drive(-1);
        s.bg_state = 301;
      }
      return;
    }
    case 301:
      if (timed_out()) return cylinder_fault();
      if (!arm_mark()) return fault_chain_tc_background(ALARM_ATC_DOUBLE_ARM_POSITION);
      if (arm_out() && air_ok()) {
        // Checked again just before the shuttle carries the tool to the chain: the pocket must
        // stand exactly at the change position, not merely be the nearest one.
        if (is_chain_at_pocket(bg_dest_pocket)) {
          set_shuttle_drive(1);
          go(302, p60());
        } else {
          s.bg_state = 0;
        }
      }
      return;
    case 302:
      if (timed_out()) return fault_chain_tc_background(ALARM_ATC_MOTOR_TIMEOUT);
      if (at_chain() && at_mark()) {
        set_shuttle_drive(2);
        go(303, 15);
      }
      return;
    case 303:
      if (timed_out()) {
        go(304, p61());
        set_arm_drive(1);  // the tool goes into the pocket
      }
      return;
    case 304:
      if (timed_out()) return cylinder_fault();
      if (arm_in() && air_ok()) {
        // The tool now belongs to its pocket; the pause of 250 calls follows before the shuttle
        // pulls away.
        s.arm_tool = 0;
        go(305, 250);
      }
      return;
    case 305:
      if (timed_out()) {
        if (!arm_mark()) return fault_chain_tc_background(ALARM_ATC_DOUBLE_ARM_POSITION);
        set_shuttle_drive(0);
        go(306, p309());
      }
      return;
    case 306:
      if (timed_out()) return fault_chain_tc_background(ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT);
      if (!at_chain() && !at_mark()) go(307, p60());
      return;
    case 307:
      if (timed_out()) return fault_chain_tc_background(ALARM_ATC_MOTOR_TIMEOUT);
      if (shuttle_home()) {
        set_shuttle_drive(2);
        go(308, 200);
      }
      return;
    case 308:
      if (timed_out()) s.bg_state = 0;
      return;
    default:
      break;
  }
  if (!cage_ok()) return;
  switch (state) {
    case 1301: s.bg_state = 300; return;
    case 1302:
      set_arm_drive(-1);
      go(301, p61());
      return;
    // A timer of 0 runs out on the next call, so the insertion is driven again at once.
    case 1303: go(303, 0); return;
    case 1304:
      if (bg_arm_retry != 0) {
        set_arm_drive(-1);
        bg_timer = p61();
        bg_arm_retry = 0;
        return;
      }
      // The timer loaded by the retry limits the outward stroke. Once the arm is out, 303 waits 50
      // calls and inserts the tool again.
      if (timed_out()) return cylinder_fault();
      if (arm_out() && air_ok()) go(303, 50);
      return;
    case 1305:
      s.bg_state = 1304;
      bg_arm_retry = -1;
      return;
    case 1306: s.bg_state = 1303; return;
    case 1307:
      set_arm_drive(1);
      set_shuttle_drive(0);
      go(307, p60());
      return;
    default:
      return;
  }
}

}  // namespace

int16_t get_chain_axis_jog_state() { return axis_command_word[axis()].load(std::memory_order_relaxed); }
void set_chain_axis_jog_state(int16_t value) { axis_command_word[axis()].store(value); }

// Renames the position by whole turns without moving the chain: the command position and every
// position word, the end position included, shift by the same amount. Axis 9 uses entry 3 of the
// second board's set registers.
void shift_chain_axis_turns(int16_t n) {
  const int16_t a = axis();
  const int32_t d = int32_t(n) * units_to_counts(full_turn, a);
  axis_command_position[a].fetch_add(d);
  for (auto& r : axis_position_regs[a]) r.fetch_add(d);
  // The controller's set registers follow the new position words.
  axis_set_registers_rec& sync = a == 9 ? board2_set_registers[a - 6] : axis_set_registers[a];
  sync.clear = 0;
  sync.set_position[0] = axis_position_regs[a][1].load(std::memory_order_relaxed);
  sync.set_position[1] = axis_position_regs[a][0].load(std::memory_order_relaxed);
}

// Compares the plain position, not its remainder within a turn. After a shift in choose_way, -375
// degrees does not count as pocket 2 of 24 at -15, although get_chain_pocket_at_change_position
// would name that pocket.
int16_t is_chain_at_pocket(int16_t pocket) {
  const int32_t want = units_to_counts(chain_pocket_angle(pocket), axis());
  const int32_t d = position() - want;
  return d > -at_pocket_counts && d < at_pocket_counts ? 1 : 0;
}

void reset_chain_background_start() { bg_start_pocket = 0; }

// Returns nonzero when the caller must not run a state in this pass. The final checks still run on
// a skipped pass, so a switch conflict is reported during a hold as well.
int16_t supervise_chain_tc_background() {
  if (tool_changer_type() != 7) return 1;
  const int16_t a = axis();
  // The service jumper shows as a combination the shuttle itself cannot give: all four position
  // switches on at once. It lets the pass go on with the chain axis disabled.
  const bool jumper = in(CHAIN_IN_SHUT_AT_STAND) && in(CHAIN_IN_SHUT_AT_SPIN) && in(CHAIN_IN_SHUT_AT_CHAIN) &&
                      in(CHAIN_IN_SHUT_AT_MARK) && !in(INPUT_TOOL_CHANGER_OUT);
  if (!jumper && (axis_switches(a) & SW_DISABLED)) {
    fault_chain_tc_background(a == 4 ? ALARM_B_AXIS_DISABLED : ALARM_TT_AXIS_DISABLED);
    return 1;
  }
  bool skip = false;
  const int16_t s = bg();
  const bool drive_on = out(CHAIN_OUT_ARM_CW) || out(CHAIN_OUT_ARM_CCW) || out(CHAIN_OUT_SHUT_TO_SPIN) ||
                        out(CHAIN_OUT_SHUT_TO_CHAIN);
  // Outside states 200 to 400 only a device command may rotate the arm or drive the shuttle. The
  // resume states do not trip this, because they enter a state in the 200s or 300s in the same
  // call that switches a shuttle drive on.
  if (drive_on && machine_step_code != step_code_device && (s < 200 || s > 400)) {
    set_shuttle_drive(2);
    write_output_relay_hw(CHAIN_OUT_ARM_CW, 0);
    write_output_relay_hw(CHAIN_OUT_ARM_CCW, 0);
    fault_chain_tc_background(ALARM_ATC_MOTOR_FAULT);
    skip = true;
  } else if (change_pocket() < 1 && get_operating_mode() != MODE_ZERO_RET) {
    skip = true;
  } else if (!axis_zeroed_now() || alarm_count != 0) {
    skip = true;
  } else if (machine_ready.load(std::memory_order_relaxed) == 0) {
    // Reloaded on every pass while the machine is not ready, so the full 1000 passes are counted
    // only after it is ready again.
    estop_holdoff = 1000;
    skip = true;
  } else if (estop_holdoff > 0) {
    --estop_holdoff;
    skip = true;
  } else if (chain_tc_hold == 1) {
    skip = true;
  } else {
    start_new_work();
  }
  if (final_checks()) return 1;
  return skip ? 1 : 0;
}

void run_chain_tc_background() {
  if (supervise_chain_tc_background()) return;
  chain_tc_state_rec& s = chain_tc_state;
  if (cage_bit() && !auto_switch() && s.fg_state == 0 && s.bg_state == 0 && !cage_open()) {
    // A pendant jog: two turns in the pressed direction until released.
    int32_t d = 0;
    // Both turns are relative, 720 degrees, with CW negative; if both buttons are down, CW wins.
    // The move then uses state 5, where supervise_move watches for the release.
    if (cw_pressed())
      d = units_to_counts(-2 * full_turn, axis());
    else if (ccw_pressed())
      d = -units_to_counts(-2 * full_turn, axis());
    else
      return;
    const int16_t a = axis();
    bg_manual_jog = -1;
    axis_command_position[a].fetch_add(d);
    axis_position_regs[a][2].fetch_add(d);
    set_chain_axis_jog_state(14);
    s.bg_state = 5;
  }
  // A faulted state is negative and matches no range, so nothing runs until the state has been
  // cleared.
  const int16_t state = s.bg_state;
  if (state >= 1 && state <= 57)
    positioning_state();
  else if ((state >= 200 && state <= 209) || (state >= 1201 && state <= 1208))
    fetch_state();
  else if ((state >= 300 && state <= 308) || (state >= 1301 && state <= 1307))
    put_away_state();
}

// Clears only the working words of this sequence. The tool in the arm and both state numbers live
// in chain_tc_state and are kept.
void reset_chain_tc_background_words() {
  bg_timer = 0;
  bg_dest_pocket = 0;
  bg_pocket_delta = 0;
  bg_turn_dir = 0;
  bg_start_pocket = 0;
  bg_renormalize = 0;
  bg_stop_latched = 0;
  bg_manual_jog = 0;
  bg_arm_retry = 0;
  estop_holdoff = 0;
}

void reset_chain_tc_words() {
  reset_chain_tc_command_words();
  reset_chain_tc_background_words();
  reset_chain_tc_panel_words();
}
