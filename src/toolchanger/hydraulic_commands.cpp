// The hydraulic side-mount changer's (type 8) command steps: one numbered
// step of a tool change (wait for the fetched tool, arm to the spindle,
// exchange, arm back), a manual arm move of the recovery, the magazine homing
// or an arm recovery move, advanced by at most one step per call. The
// device-command dispatcher calls it with the block's step code, then with -1
// until the result is non-zero; nothing in this build drives that dispatcher
// (the controller completes the device blocks at once). CNC thread.
#include "toolchanger/tool_changer.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "offsets/pocket_table.h"

namespace {
constexpr int32_t exchange_pause = 500;  // calls of step 503: the arm settles before it goes in
constexpr int32_t manual_move_limit = 100;  // calls a manual move may take

int16_t& S = hyd_step_code;
int32_t& K = hyd_step_countdown;

// A switch of the changer (second bank): true when it reads non-zero.
bool reads(int16_t input) { return read_input_bank2(int16_t(input - 32)) != 0; }
bool at(int16_t input) { return !reads(input); }  // the switch is made (reads 0)
void on(int16_t o) { write_output_relay_hw(o, 1); }
void off(int16_t o) { write_output_relay_hw(o, 0); }
// A valve pair: the opposite valve off first, then this one on.
void valve(int16_t opposite, int16_t o) {
  off(opposite);
  on(o);
}
int32_t p63() { return par<PAR_SHUTTLE_STOP_DELAY>(); }

void go(int16_t step) {
  S = step;
  chain_tc_state.fg_state = step;
  K = p63();
}
void go_keep_count(int16_t step) {
  S = step;
  chain_tc_state.fg_state = step;
}
// One pass of the step's time-out; true when it has run out. The homing
// from 2004 on also ends when the cage is opened.
bool timed_out() {
  if (S >= 2004 && S <= 2011 && hyd_cage_open()) return true;
  return --K <= 0;
}

// The arm's position before the exchange and the return trip: at the spindle
// side, slide right and arm in, at one end, not left, out or at the magazine.
bool ready_at_spindle() {
  return at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_ARM_IN) && at(HYD_IN_SWING_SPIN) &&
         !(at(HYD_IN_ARM_CCW) && at(HYD_IN_ARM_CW)) && reads(HYD_IN_SLIDE_LEFT) && reads(HYD_IN_ARM_OUT) &&
         reads(HYD_IN_SWING_MAG);
}
// Turns the arm to the end hyd_arm_turn names (1 CCW, 0 CW).
void turn_arm(int16_t to_ccw) {
  hyd_arm_turn = to_ccw;
  if (to_ccw)
    valve(HYD_OUT_ARM_CW, HYD_OUT_ARM_CCW);
  else
    valve(HYD_OUT_ARM_CCW, HYD_OUT_ARM_CW);
}
bool turn_arrived() {
  return (hyd_arm_turn == 1 && at(HYD_IN_ARM_CCW)) || (hyd_arm_turn == 0 && at(HYD_IN_ARM_CW));
}
// Arm to the magazine side with the slide right (steps 400, 2000, 3000, 4300).
void swing_to_magazine_slide_right() {
  valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
  valve(HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG);
}

// The manual moves of the recovery: start outputs, finishing switch and the
// valves a time-out switches off.
struct manual_move {
  int16_t code;
  int16_t off_1, off_2, off_3;  // switched off at the start (0: none)
  int16_t on;                   // switched on at the start
  int16_t done;                 // finishes when this switch reads 0
  int16_t stop_1, stop_2;       // switched off by the time-out
};
constexpr manual_move manual_moves[] = {
    {1000, HYD_OUT_SLIDE_RIGHT, 0, 0, HYD_OUT_SLIDE_LEFT, HYD_IN_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT},
    {1100, HYD_OUT_SLIDE_LEFT, 0, 0, HYD_OUT_SLIDE_RIGHT, HYD_IN_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT},
    {1200, HYD_OUT_ARM_CW, 0, 0, HYD_OUT_ARM_CCW, HYD_IN_ARM_CCW, HYD_OUT_ARM_CW, HYD_OUT_ARM_CCW},
    {1300, HYD_OUT_ARM_CCW, 0, 0, HYD_OUT_ARM_CW, HYD_IN_ARM_CW, HYD_OUT_ARM_CCW, HYD_OUT_ARM_CW},
    {1400, HYD_OUT_ARM_OUT, 0, 0, HYD_OUT_ARM_IN, HYD_IN_ARM_IN, HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN},
    {1500, HYD_OUT_ARM_IN, 0, 0, HYD_OUT_ARM_OUT, HYD_IN_ARM_OUT, HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT},
    {1600, HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT, HYD_OUT_SWING_MAG, HYD_OUT_SWING_SPIN, HYD_IN_SWING_SPIN,
     HYD_OUT_SWING_MAG, HYD_OUT_SWING_SPIN},
    {1700, HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT, HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG, HYD_IN_SWING_MAG,
     HYD_OUT_SWING_MAG, HYD_OUT_SWING_SPIN},
};

const manual_move* find_manual_move(int16_t step) {
  for (const manual_move& m : manual_moves)
    if (step == m.code || step == m.code + 1) return &m;
  return nullptr;
}

int16_t run_manual_move(const manual_move& m) {
  if (S == m.code) {
    for (int16_t o : {m.off_1, m.off_2, m.off_3})
      if (o != 0) off(o);
    on(m.on);
    K = manual_move_limit;
    S = int16_t(m.code + 1);
    return 0;
  }
  if (at(m.done)) return 1;
  if (--K <= 0) {
    off(m.stop_1);
    off(m.stop_2);
    return 1;
  }
  return 0;
}

// Steps 100-612: the tool change and the arm's trips.
int16_t run_change_step() {
  chain_tc_state_rec& st = chain_tc_state;
  switch (S) {
    case 100:  // keep the background from going on after its next fetch
      hyd_hold_flag = 1;
      return 1;
    case 200:  // wait until the background has the next tool in the arm
      if (st.bg_state < 200 && st.arm_tool == hyd_pocket_entry(tc_target_pocket) && tool_in_spindle.load() != 0) {
        st.fg_state = 1;
        return 1;
      }
      return 0;
    case 201:  // wait until the arm is the command's
      if (st.bg_state < 200) {
        st.fg_state = 1;
        return 1;
      }
      return 0;
    case 300:  // the change is over
      st.fg_state = 0;
      hyd_hold_flag = 0;
      st.tc_flags = 0;
      return 1;
    case 400:  // arm to the magazine side, slide right
      go(401);
      if (reads(HYD_IN_SWING_MAG)) return stop_hyd_command();
      if (find_tool_pocket(tool_in_spindle.load()) == 0)
        post_alarm(ALARM_POCKET_TOOL_TABLE_ERROR);  // nothing moves: 401 times out
      else
        swing_to_magazine_slide_right();
      return 0;
    case 401:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_SWING_MAG)) {
        go(402);
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      }
      return 0;
    case 402:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_ARM_IN)) {
        go_keep_count(403);
        if (!hold_hyd_arm_turn()) return stop_hyd_command();
      }
      return 0;
    case 403:  // swing to the spindle
      go(404);
      off(HYD_OUT_SWING_MAG);
      off(HYD_OUT_SLIDE_RIGHT);
      on(HYD_OUT_SWING_SPIN);
      return 0;
    case 404:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_MID)) {
        go(405);
        valve(HYD_OUT_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT);
      }
      return 0;
    case 405:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_LEFT) && at(HYD_IN_SWING_SPIN)) {
        go(406);
        valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
      }
      return 0;
    case 406:
      if (timed_out()) return stop_hyd_command();
      return at(HYD_IN_SLIDE_RIGHT) ? 1 : 0;
    case 500:  // the exchange: arm out
      if (!ready_at_spindle()) return stop_hyd_command();
      go(501);
      valve(HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT);
      return 0;
    case 501:  // turn to the other end
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_ARM_OUT)) {
        go(502);
        if (at(HYD_IN_ARM_CW) && reads(HYD_IN_ARM_CCW))
          turn_arm(1);
        else if (at(HYD_IN_ARM_CCW) && reads(HYD_IN_ARM_CW))
          turn_arm(0);
        else
          return stop_hyd_command();
      }
      return 0;
    case 502:
      if (timed_out()) return stop_hyd_command();
      if (turn_arrived()) {
        go_keep_count(503);
        K = exchange_pause;
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      }
      return 0;
    case 503:  // a fixed pause, no switch looked at
      if (--K <= 0) go(504);
      return 0;
    case 504: {  // arm in: the tools have changed places
      if (timed_out()) return stop_hyd_command();
      if (!at(HYD_IN_ARM_IN)) return 0;
      const int16_t old_arm = st.arm_tool;
      st.arm_tool = tool_in_spindle.load();
      tool_in_spindle.store(old_arm);
      pocket_tool_table[0] = old_arm;
      if (at(HYD_IN_ARM_CW))
        st.arm_end = 0;
      else if (at(HYD_IN_ARM_CCW))
        st.arm_end = 1;
      else
        return stop_hyd_command();  // the exchange stays recorded
      return 1;
    }
    case 600:  // back to the magazine side
      st.fg_state = 600;
      if (!ready_at_spindle()) return stop_hyd_command();
      go(601);
      K = 1;
      return 0;
    case 601:
      if (--K <= 0) {
        go(602);
        valve(HYD_OUT_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT);
      }
      return 0;
    case 602:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_LEFT) && at(HYD_IN_ARM_IN)) {
        go(603);
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
        off(HYD_OUT_SLIDE_LEFT);
        off(HYD_OUT_SLIDE_RIGHT);
        valve(HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG);
      }
      return 0;
    case 603:
      if (timed_out()) return stop_hyd_command();
      if (reads(HYD_IN_SLIDE_MID)) {
        go(604);
        valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
      }
      return 0;
    case 604:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_SWING_MAG)) {
        go(605);
        tc_target_pocket = 0;
        return 1;
      }
      return 0;
    case 610:  // recovery: slide left at the spindle, then the return trip
      st.fg_state = 610;
      if (!hold_hyd_arm_turn()) return stop_hyd_command();
      go(611);
      valve(HYD_OUT_SLIDE_RIGHT, HYD_OUT_SLIDE_LEFT);
      return 0;
    case 611:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_LEFT)) {
        go(602);
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      }
      return 0;
    case 612:  // recovery: arm in and swing to the magazine
      st.fg_state = 612;
      if (!hold_hyd_arm_turn()) return stop_hyd_command();
      valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      valve(HYD_OUT_SWING_SPIN, HYD_OUT_SWING_MAG);
      go_keep_count(603);
      return 0;
    default:
      return stop_hyd_command();
  }
}

// Steps 2000-2011: the magazine homing. The pocket count runs down from 0
// while the magazine turns CW until pocket one is seen; then it backs up to
// that mark and drops the pin.
int16_t run_homing_step() {
  switch (S) {
    case 2000:
      chain_tc_state.fg_state = 2000;
      K = p63();
      carousel_home_request = -1;
      if (reads(HYD_IN_SWING_MAG)) return stop_hyd_command();
      go_keep_count(2001);
      swing_to_magazine_slide_right();
      return 0;
    case 2001:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_SWING_MAG)) {
        go(2002);
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      }
      return 0;
    case 2002:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_ARM_IN)) {
        go(2003);
        if (!hold_hyd_arm_turn()) return stop_hyd_command();
      }
      return 0;
    case 2003:
      if (at(HYD_IN_NOTCH_PIN) && at(HYD_IN_TOOL_ONE) && at(HYD_IN_TC_MARK)) {
        tc_current_pocket = 1;
        hyd_hold_flag = 0;
        carousel_home_request = 0;
        return 1;
      }
      on(HYD_OUT_NOTCH_PIN);
      tc_current_pocket = 0;
      go(2004);
      [[fallthrough]];
    case 2004:
      // The magazine starts only once the pin is out; until then the step
      // waits (with its time-out), so 2005 always finds the motor running.
      if (timed_out()) return stop_hyd_command();
      if (reads(HYD_IN_NOTCH_PIN)) {
        go_keep_count(2005);
        valve(HYD_OUT_MAG_CCW, HYD_OUT_MAG_CW);
      }
      return 0;
    case 2005:
      if (timed_out()) return stop_hyd_command();
      if (reads(HYD_IN_TC_MARK)) go(2006);
      return 0;
    case 2006:
      if (timed_out() || tc_current_pocket < -number_of_tools()) return stop_hyd_command();
      if (at(HYD_IN_TC_MARK)) {
        go(2007);
        --tc_current_pocket;
      }
      return 0;
    case 2007:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_TOOL_ONE) && at(HYD_IN_TC_MARK))
        go(2008);
      else if (reads(HYD_IN_TC_MARK))
        go(2006);
      return 0;
    case 2008:
      if (timed_out()) return stop_hyd_command();
      if (reads(HYD_IN_TC_MARK)) go(2009);
      return 0;
    case 2009:
      if (timed_out() || reads(HYD_IN_TOOL_RELEASE)) return stop_hyd_command();
      if (at(HYD_IN_TC_MARK)) {
        go(2010);
        valve(HYD_OUT_MAG_CW, HYD_OUT_MAG_CCW);
      }
      return 0;
    case 2010:
      if (timed_out() || reads(HYD_IN_TOOL_RELEASE)) return stop_hyd_command();
      if (reads(HYD_IN_TC_MARK)) {
        go(2011);
        off(HYD_OUT_NOTCH_PIN);
      }
      return 0;
    case 2011:
      if (timed_out() || reads(HYD_IN_TOOL_RELEASE)) return stop_hyd_command();
      if (!at(HYD_IN_NOTCH_PIN)) return 0;
      tc_current_pocket = 1;
      carousel_home_request = 0;
      off(HYD_OUT_MAG_CCW);
      off(HYD_OUT_MAG_CW);
      hyd_hold_flag = 0;
      return at(HYD_IN_TOOL_ONE) ? 1 : stop_hyd_command();
    default:
      return stop_hyd_command();
  }
}

// Steps 3000-4303: the arm home and the recovery's arm moves.
int16_t run_arm_recovery_step() {
  chain_tc_state_rec& st = chain_tc_state;
  switch (S) {
    case 3000:
      hyd_hold_flag = 1;
      go(3001);
      if (reads(HYD_IN_SWING_MAG)) return stop_hyd_command();
      swing_to_magazine_slide_right();
      return 0;
    case 3001:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_SWING_MAG)) {
        go(3002);
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      }
      return 0;
    case 3002:
      if (timed_out()) return stop_hyd_command();
      if (!at(HYD_IN_ARM_IN)) return 0;
      go_keep_count(3003);
      return hold_hyd_arm_turn() ? 1 : stop_hyd_command();
    case 4000:  // swing to the spindle
      if (!(at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_SWING_SPIN))) return stop_hyd_command();
      st.fg_state = 4000;
      valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
      valve(HYD_OUT_SWING_MAG, HYD_OUT_SWING_SPIN);
      return 1;
    case 4100:  // at the spindle: arm out and turn to the end it took its tool at
      if (!(at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_SWING_SPIN))) return stop_hyd_command();
      go(4101);
      valve(HYD_OUT_SLIDE_LEFT, HYD_OUT_SLIDE_RIGHT);
      valve(HYD_OUT_SWING_MAG, HYD_OUT_SWING_SPIN);
      valve(HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT);
      return 0;
    case 4101:
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_ARM_OUT)) {
        go(4102);
        if (st.arm_end == 1)
          turn_arm(1);
        else if (st.arm_end == 0)
          turn_arm(0);
        else
          return stop_hyd_command();
      }
      return 0;
    case 4102:
      if (timed_out()) return stop_hyd_command();
      if (!turn_arrived()) return 0;
      go(4103);
      return 1;
    case 4200:  // put the arm's tool away
      tc_target_pocket = 0;
      hyd_bg_latched_target = 0;
      hyd_hold_flag = 1;
      st.bg_state = 50;
      st.fg_state = 0;
      return 1;
    case 4300:  // take the spindle tool into the arm
      if (st.bg_state != 0) return 0;
      if (!(at(HYD_IN_SLIDE_RIGHT) && at(HYD_IN_SWING_MAG))) return stop_hyd_command();
      go(4301);
      swing_to_magazine_slide_right();
      valve(HYD_OUT_ARM_IN, HYD_OUT_ARM_OUT);
      return 0;
    case 4301:  // the turn is the opposite of 4101's
      if (timed_out()) return stop_hyd_command();
      if (at(HYD_IN_ARM_OUT)) {
        go(4302);
        if (st.arm_end == 0)
          turn_arm(1);
        else if (st.arm_end == 1)
          turn_arm(0);
        else
          return stop_hyd_command();
      }
      return 0;
    case 4302:
      if (timed_out()) return stop_hyd_command();
      if (turn_arrived()) {
        go(4303);
        valve(HYD_OUT_ARM_OUT, HYD_OUT_ARM_IN);
      }
      return 0;
    case 4303:
      if (timed_out()) return stop_hyd_command();
      if (!at(HYD_IN_ARM_IN)) return 0;
      K = p63();
      st.arm_tool = tool_in_spindle.load();
      tool_in_spindle.store(0);
      if (at(HYD_IN_ARM_CCW))
        st.arm_end = 1;
      else if (at(HYD_IN_ARM_CW))
        st.arm_end = 0;
      tc_target_pocket = 0;
      hyd_bg_latched_target = 0;
      st.bg_state = 50;
      st.fg_state = 0;
      hyd_hold_flag = 0;
      return 1;
    default:
      return stop_hyd_command();
  }
}
}  // namespace

int16_t run_hyd_command_step(int16_t code) {
  if (code != -1) S = code;
  // The change steps need a counted magazine and no background fault,
  // unless the zero return runs them.
  if (S < 1000 && !((chain_tc_state.bg_state >= 0 && tc_current_pocket >= 1) || operating_mode == MODE_ZERO_RET))
    return stop_hyd_command();
  if (S < 1000) return run_change_step();
  if (S < 2000) {
    const manual_move* m = find_manual_move(S);
    return m ? run_manual_move(*m) : stop_hyd_command();
  }
  if (S < 3000) return run_homing_step();
  return run_arm_recovery_step();
}
