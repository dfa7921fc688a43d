// The hydraulic tailstock on the lathe device driver: the valve patterns
// and their switching order, the foot switch of the full form (advance from
// the retract point, retract elsewhere, a second press stops), the door-open
// hold-to-run with its back-off, the simple form's release timing, the drift
// supervision, the conversions of large settings, the M21/M22 blocks of both
// forms, the zero-return start and the motion-state handlers driven by
// moving axis 4 by hand.
#include <cstring>
#include <string>
#include <vector>

#include "../interpreter/interpreter_support.h"
#include "../support/lathe_device_driver.h"

#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/tailstock.h"
#include "screen/status_bar.h"

namespace {

// Short names for the three valve outputs, in the order high pressure, reverse, forward that
// full_valves and the rows of expected valves use.
constexpr int16_t HIGH = LOUTPUT_TAILSTOCK_HIGH_PRESSURE, REV = LOUTPUT_TAILSTOCK_REVERSE, FWD = LOUTPUT_TAILSTOCK_FORWARD;
constexpr int32_t RATIO = 20000;  // counts per inch: one setting unit (0.0001 in) is 2 counts
// The hold point is the origin and the other two are distances added to it: retract at -50000 +
// 20000 = -30000 units (-60000 counts), advance at -40000 units (-80000 counts), hold at -100000
// counts. Moving forward towards the part therefore lowers the axis 4 count.
constexpr int32_t HOLD = -50000, RETRACT = 20000, ADVANCE = 10000;  // settings 107, 105, 106 (units)
constexpr int32_t MARGIN = 300;                                     // counts
constexpr int32_t DRIFT_TOL = 100;                                  // 0.0001 units: 200 counts

// An alarm counts as raised when it is listed or waits in the pending fault word, through
// which the tailstock posts the alarms that must also stop the spindle.
bool alarm_listed(int16_t n) {
  // A tailstock alarm may wait here without being in the list yet, so a test that looked at
  // alarm_list alone could miss it.
  if (pending_fault_alarm.load() == n) return true;
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

// Gives every test a zeroed, idle machine in jog mode with the full hydraulic form selected. The
// simple form is chosen in a test by setting parameter 315 on top of 278, since its patterns are
// expected to work with both bits set.
struct LatheTailstock : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    // alarm_listed reads this word, so an alarm left from an earlier test would count as raised in
    // the next one.
    pending_fault_alarm.store(0);
    install_english();
    pending_stop_code = 0;
    set_parameter_by_number(278, LCS3_HYDRAULIC_TAILSTOCK);
    set_parameter_by_number(315, 0);
    // Ratio 20000, encoder scale factor 1 and axis unit scale 10000 together give the 2 counts per
    // setting unit that counts() assumes.
    set_axis_parameter(KIND_RATIO, AXIS_B, RATIO);
    set_axis_parameter(KIND_ENC_SCALE_FACTOR, AXIS_B, 1);
    set_axis_parameter(KIND_SWITCHES, AXIS_B, 0);
    axis_unit_scale[AXIS_B] = 10000;
    set_setting(LSETTING_TS_HOLD_POINT, HOLD);
    set_setting(LSETTING_TS_RETRACT_DISTANCE, RETRACT);
    set_setting(LSETTING_TS_ADVANCE_DISTANCE, ADVANCE);
    set_setting(LSETTING_FOOT_PEDAL_LOCK_OUT, 0);
    set_parameter_by_number(LPAR_HYD_TS_RTRACT_MARGN, MARGIN);
    set_parameter_by_number(LPAR_HYD_TS_DRIFT_TOLER, DRIFT_TOL);
    // 10 units are 20 counts, the distance that ApproachMeetsThePartAndHolds moves a holding
    // tailstock to raise its alarm.
    set_parameter_by_number(LPAR_HYD_TS_RATE_TOLER, 10);
    set_parameter_by_number(LPAR_HYD_TS_NO_MOT_TIME, 5);
    // The approach test stops 999 counts short of the advance target, just inside this distance,
    // to make the fast approach change to the slow one.
    set_parameter_by_number(LPAR_HYD_TS_SLOW_DISTNCE, 1000);
    // The simple form's release test holds the pedal 10 and 60 ticks, one on each side of these 50
    // ticks.
    set_parameter_by_number(LPAR_TS_HYD_RETRACT_TIME, 1000);  // 50 ticks
    reset_tailstock_words();
    // An axis 4 that is not zeroed refuses the pedal, so the tests start with all axes marked
    // zeroed (-1) and clear the mark where they need the refusal.
    for (auto& z : axis_zeroed) z.store(-1);
    estop_pressed_word.store(0);
    door_hold_active = 0;
    cycle_running = 0;
    operating_mode = MODE_JOG;
    machine_ready.store(0);
    execution_state.store(0);
    sync_marker_wait.store(0);
    manual_function_active = 0;
  }
  // Takes the tailstock option away again, so that a test of another fixture does not start with
  // it switched on.
  void TearDown() override { set_parameter_by_number(278, 0); }

  static void full_valves(int16_t h, int16_t r, int16_t f, const char* what) {
    EXPECT_EQ(read_output(HIGH), h) << what;
    EXPECT_EQ(read_output(REV), r) << what;
    EXPECT_EQ(read_output(FWD), f) << what;
  }
  // The factor 2 holds only for the ratio and scales set in SetUp. A test that changes them, such
  // as LargeSettingsConvertWithoutOverflow, has to state its counts as literals.
  static int32_t counts(int32_t units) { return units * 2; }
};

// --- valve patterns ---

TEST_F(LatheTailstock, ValvePatternsSwitchOffBeforeOnAndKeepTheirGuards) {
  struct row {
    const char* what;
    void (*pattern)();
    int32_t p278, p315;
    // A pattern whose guard refuses it leaves 1, 1, 1 here, because each row starts with all three
    // outputs on. An expected 0 therefore proves that the pattern switched that output off itself.
    int16_t h, r, f;  // the outputs after the pattern, from all three on
  };
  const int32_t H = LCS3_HYDRAULIC_TAILSTOCK, S = LCS4_SIMPLE_TAILSTOCK;
  const row rows[] = {
      {"forward slow", tailstock_forward_slow, H, 0, 0, 0, 1},
      {"reverse slow", tailstock_reverse_slow, H, 0, 0, 1, 0},
      {"forward fast", tailstock_forward_fast, H, 0, 1, 0, 1},
      {"reverse fast", tailstock_reverse_fast, H, 0, 1, 1, 0},
      {"valves off", tailstock_valves_off, H, 0, 0, 0, 0},
      {"forward slow without HYDRAULIC", tailstock_forward_slow, 0, 0, 1, 1, 1},
      {"reverse fast with SIMPLE", tailstock_reverse_fast, H, S, 1, 1, 1},
      {"valves off with SIMPLE", tailstock_valves_off, H, S, 1, 1, 1},
      {"simple forward", simple_tailstock_forward, H, S, 0, 0, 1},
      {"simple reverse", simple_tailstock_reverse, H, S, 1, 1, 0},
      {"simple off", simple_tailstock_off, H, S, 0, 0, 0},
      {"simple off without SIMPLE", simple_tailstock_off, H, 0, 1, 1, 1},
  };
  for (const row& c : rows) {
    set_parameter_by_number(278, c.p278);
    set_parameter_by_number(315, c.p315);
    lathe_device_driver d;
    // Starting from all on makes both a refused pattern and a forgotten off visible. The call list
    // is cleared afterwards, so that the order check below sees only the pattern's own switching.
    for (int16_t o : {HIGH, REV, FWD}) write_output_relay_hw(o, 1);
    d.hook_calls.clear();
    tailstock_holding = -1;
    d.tick(c.pattern, 1);
    full_valves(c.h, c.r, c.f, c.what);
    // Every output that goes off is switched before any that comes on.
    bool seen_on = false;
    for (const auto& call : d.hook_calls) {
      if (call.on) seen_on = true;
      else EXPECT_FALSE(seen_on) << c.what << ": output " << call.output << " off after an on";
    }
  }
  // The simple patterns' flags.
  set_parameter_by_number(315, LCS4_SIMPLE_TAILSTOCK);
  // The forward call follows the reverse call with no reset between them, which shows that each
  // direction clears the flag the other one set.
  simple_tailstock_reverse();
  EXPECT_EQ(simple_tailstock_reversed_flag, -1);
  EXPECT_EQ(simple_tailstock_pressure_flag, -1);
  EXPECT_EQ(simple_tailstock_forward_flag, 0);
  simple_tailstock_forward();
  EXPECT_EQ(simple_tailstock_forward_flag, -1);
  EXPECT_EQ(simple_tailstock_reversed_flag, 0);
}

// --- the full form's foot switch ---

TEST_F(LatheTailstock, APressNearTheRetractPointAdvancesElsewhereRetractsAndASecondPressStops) {
  // -60000 counts. With the margin of 300 a press advances from -60300 to -59700, both ends
  // included.
  const int32_t retract = counts(HOLD + RETRACT);
  struct row {
    int32_t position;
    bool advances;
  };
  // One count outside the margin, -59699, already retracts. From there and from -10 the retract
  // point lies at a lower count, so the valves go forward to reach it; from -65000 they go in
  // reverse.
  for (const row& c : {row{retract, true}, row{retract + MARGIN, true}, row{retract - MARGIN, true},
                       row{retract + MARGIN + 1, false}, row{retract - 5000, false}, row{-10, false}}) {
    reset_tailstock_words();
    lathe_device_driver d;
    d.set_axis_position(AXIS_B, c.position);
    // The pedal input reads 0 while pressed and 1 when released.
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 0);
    d.tick(run_tailstock_tick, 1);  // the press
    // The press tick has done its switching by now. Two more ticks with the pedal down must add no
    // call, since the tick acts on the change of the input and not on its level.
    const size_t first = d.hook_calls.size();
    d.tick(run_tailstock_tick, 2);  // still held: nothing more
    EXPECT_EQ(d.hook_calls.size(), first) << "one press acts once";
    if (c.advances) {
      full_valves(1, 0, 1, "advance");
      // Target -80000 counts. State 8 is the fast approach, which ApproachMeetsThePartAndHolds
      // follows further; the pedal direction is 2 for an advance and 1 for a retract.
      EXPECT_EQ(tailstock_target, counts(HOLD + ADVANCE)) << c.position;
      EXPECT_EQ(tailstock_motion_state, 8);
      EXPECT_EQ(tailstock_pedal_direction, 2);
    } else {
      EXPECT_EQ(tailstock_target, retract) << c.position;
      EXPECT_EQ(tailstock_pedal_direction, 1);
      EXPECT_EQ(tailstock_motion_state, 2);
      if (c.position > retract) full_valves(1, 0, 1, "forward to the retract point");
      else full_valves(1, 1, 0, "reverse to the retract point");
    }
    EXPECT_EQ(machine_wait_state, -1);
    EXPECT_EQ(manual_function_active, -1);
    // Release, move a little, press again: it stops where it is.
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 1);
    // The tick with the pedal up is needed: without it the next 0 would be the same press still
    // held, and nothing would stop.
    d.tick(run_tailstock_tick, 1);
    // The 40 counts tell a stop from a motion that merely lost its valves: from -60000 the target
    // must become -60040, the place where the axis stands, and no longer -80000.
    d.set_axis_position(AXIS_B, c.position - 40);
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 0);
    d.tick(run_tailstock_tick, 1);
    full_valves(0, 0, 0, "second press");
    EXPECT_EQ(tailstock_pedal_direction, 0);
    EXPECT_EQ(tailstock_motion_state, 0);
    EXPECT_EQ(tailstock_target, c.position - 40);
    EXPECT_EQ(machine_wait_state, 0);
  }
}

// Each row spoils one condition of an otherwise good press, and the press must then switch no
// valve and leave the pedal direction at 0. Rows with a null message check the valves and the
// direction but not the message line.
TEST_F(LatheTailstock, RefusedPressesLeaveTheValves) {
  struct row {
    const char* what;
    void (*set)();
    const char* message;
  };
  const row rows[] = {
      {"lock out", [] { set_setting(LSETTING_FOOT_PEDAL_LOCK_OUT, 1); }, "FUNCTION LOCKED"},
      {"edit", [] { operating_mode = MODE_EDIT; }, "WRONG MODE"},
      {"arm down", [] { set_parameter_by_number(278, LCS3_HYDRAULIC_TAILSTOCK | LCS3_TL_SET_PROBE); }, "PROBE IS DOWN"},
      {"cycle", [] { cycle_running = 1; }, nullptr},
      {"not zeroed", [] { axis_zeroed[AXIS_B].store(0); }, nullptr},
      {"e-stop", [] { estop_pressed_word.store(-1); }, nullptr},
  };
  for (const row& c : rows) {
    // The rows change settings, modes and machine words that outlast the row, so the whole fixture
    // is set up again; otherwise the edit row, for one, would run with the pedal still locked out.
    SetUp();
    lathe_device_driver d;
    d.set_input(LINPUT_TOOL_SETTER_ARM, 1);
    c.set();
    // Only the arm row keeps this input at 1, which with the probe option in parameter 278 counts
    // as the arm being down. The other rows put it to 0, so that their own condition is what
    // refuses the press.
    if (std::string(c.what) != "arm down") d.set_input(LINPUT_TOOL_SETTER_ARM, 0);
    // Cleared so that the text compared below comes from this press and not from an earlier row.
    message_line_text[0] = 0;
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 0);
    d.tick(run_tailstock_tick, 2);
    EXPECT_TRUE(d.hook_calls.empty()) << c.what;
    EXPECT_EQ(tailstock_pedal_direction, 0) << c.what;
    if (c.message) EXPECT_STREQ(message_line_text, c.message) << c.what;
  }
}

// --- the door-open hold-to-run ---

TEST_F(LatheTailstock, DoorOpenReleaseBacksOffHalfAnInchButNotPastMinusTwoCounts) {
  set_parameter_by_number(57, CS1_SAFETY_CIRCUIT);
  // 10000 counts, half an inch at 20000 counts per inch.
  const int32_t back = counts(5000);
  struct row {
    int32_t stop_at;  // where the advance is when the switch is released
    int32_t target;   // the back-off target, or 0 for no back-off
  };
  const int32_t retract = counts(HOLD + RETRACT);
  // Released at -100000 it backs off to -90000. From -600 and -10000 the half inch would end at
  // 9400 and 0, so the target is cut to -2; from -10002 it is exactly -2. In the last row -70290 +
  // 10000 = -60290 lies within 300 counts of the retract point, and no back-off starts.
  for (const row& c : {row{-100000, -100000 + back}, row{-600, -2}, row{-back, -2}, row{-back - 2, -2},
                       row{retract - MARGIN - back + 10, 0}}) {
    reset_tailstock_words();
    lathe_device_driver d;
    // A 1 on this input is the open door, which turns the pedal into hold-to-run: state 1 while it
    // advances, 2 while it backs off, 0 when idle.
    d.set_input(INPUT_DOOR_SAFETY_SWITCH, 1);
    // The press has to come at the retract point, since elsewhere it would retract and there would
    // be no advance to release.
    d.set_axis_position(AXIS_B, retract);
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 0);
    d.tick(run_tailstock_tick, 2);
    ASSERT_EQ(tailstock_door_pedal_state, 1);
    full_valves(1, 0, 1, "advancing while held");
    d.set_axis_position(AXIS_B, c.stop_at);
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 1);
    d.tick(run_tailstock_tick, 1);
    if (c.target == 0) {
      EXPECT_EQ(tailstock_door_pedal_state, 0) << c.stop_at;
      full_valves(0, 0, 0, "no back-off near the retract point");
      continue;
    }
    EXPECT_EQ(tailstock_target, c.target) << c.stop_at;
    EXPECT_EQ(tailstock_door_pedal_state, 2);
    full_valves(1, 1, 0, "backing off");
    // It stops once the position reaches the target.
    d.tick(run_tailstock_tick, 1);
    // The axis has not moved since the release, so a tick alone must not end the back-off; the
    // position does.
    EXPECT_EQ(tailstock_door_pedal_state, 2);
    d.set_axis_position(AXIS_B, c.target);
    d.tick(run_tailstock_tick, 1);
    EXPECT_EQ(tailstock_door_pedal_state, 0);
    full_valves(0, 0, 0, "backed off");
  }
}

// --- the simple form ---

TEST_F(LatheTailstock, SimpleFormReleaseTiming) {
  set_parameter_by_number(315, LCS4_SIMPLE_TAILSTOCK);
  struct row {
    const char* what;
    bool forward_first;  // the tailstock is forward: the press reverses it
    int32_t held;        // ticks held
    int16_t h, r, f;     // valves after the release
  };
  // Releasing a reverse press after 10 ticks, before the retract time of 50 is up, switches all
  // valves off; after 60 ticks the reverse valves stay on. A forward press keeps its forward valve
  // however short it was.
  for (const row& c : {row{"short reverse press", true, 10, 0, 0, 0}, row{"long reverse press", true, 60, 1, 1, 0},
                       row{"short forward press", false, 10, 0, 0, 1}}) {
    reset_tailstock_words();
    // Sets the forward flag, from which the next press takes its direction: reverse if the
    // tailstock is forward, otherwise forward.
    if (c.forward_first) simple_tailstock_forward();
    lathe_device_driver d;
    d.tick(run_tailstock_tick, 2);  // released: the press tick follows
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 0);
    d.tick(run_tailstock_tick, c.held);
    // In the simple form the direction is 1 for reverse and -1 for forward, unlike the full form,
    // where an advance is 2.
    EXPECT_EQ(tailstock_pedal_direction, c.forward_first ? 1 : -1) << c.what;
    EXPECT_EQ(manual_function_active, -1) << c.what;
    d.set_input(LINPUT_SUB_CHUCK_PEDAL, 1);
    d.tick(run_tailstock_tick, 1);
    full_valves(c.h, c.r, c.f, c.what);
    EXPECT_EQ(tailstock_pedal_direction, 0);
    EXPECT_EQ(manual_function_active, 0);
  }
  // Pressed while a cycle runs: "WAIT OR RESET".
  reset_tailstock_words();
  cycle_running = 1;
  lathe_device_driver d;
  d.set_input(LINPUT_SUB_CHUCK_PEDAL, 0);
  d.tick(run_tailstock_tick, 1);
  EXPECT_STREQ(message_line_text, "WAIT OR RESET");
  EXPECT_TRUE(d.hook_calls.empty());
}

// --- drift ---

TEST_F(LatheTailstock, DriftIsCheckedFrom500To180000TicksAfterAReReference) {
  lathe_device_driver d;
  d.set_axis_position(AXIS_B, -1000);
  // An argument of 1 takes the present position and tick as the new reference and returns 0; the
  // later calls with 2 compare against it.
  EXPECT_EQ(check_tailstock_drift(1), 0);
  const int32_t tol = counts(DRIFT_TOL);
  // Exactly 200 counts from the reference. That is enough to raise the alarm, while 199 counts,
  // tried below, are not.
  d.set_axis_position(AXIS_B, -1000 + tol);
  tick_count.fetch_add(500);
  EXPECT_EQ(check_tailstock_drift(2), 0) << "500 ticks: not yet";
  tick_count.fetch_add(1);
  EXPECT_EQ(check_tailstock_drift(2), LALARM_TAILSTOCK_EXCESSIVE_DRIFT);
  d.set_axis_position(AXIS_B, -1000 + tol - 1);
  EXPECT_EQ(check_tailstock_drift(2), 0) << "below the tolerance";
  d.set_axis_position(AXIS_B, -1000 + tol);
  // 501 ticks have passed since the reference, so this brings the total to exactly 180000, the
  // last tick at which the old reference still counts.
  tick_count.fetch_add(180000 - 501);
  EXPECT_EQ(check_tailstock_drift(2), LALARM_TAILSTOCK_EXCESSIVE_DRIFT) << "180000 ticks: still checked";
  // At 180001 ticks the present position, -800, becomes the reference, and the same 200 counts are
  // no longer drift.
  tick_count.fetch_add(1);
  EXPECT_EQ(check_tailstock_drift(2), 0) << "past an hour: re-referenced";
  tick_count.fetch_add(600);
  EXPECT_EQ(check_tailstock_drift(2), 0) << "quiet since the new reference";
  // Re-reference conditions: a running cycle, an unzeroed axis, axis 4 moving.
  d.set_axis_position(AXIS_B, 0);
  tick_count.fetch_add(600);
  cycle_running = 1;
  // The axis stands 800 counts from the reference, four times the tolerance, yet the running cycle
  // makes this call move the reference to 0. The check after the cycle ends is quiet for that
  // reason.
  EXPECT_EQ(check_tailstock_drift(2), 0);
  cycle_running = 0;
  tick_count.fetch_add(600);
  EXPECT_EQ(check_tailstock_drift(2), 0);
  // The tick posts it.
  d.set_axis_position(AXIS_B, 5000);
  tick_count.fetch_add(600);
  d.tick(run_tailstock_tick, 1);
  EXPECT_TRUE(alarm_listed(LALARM_TAILSTOCK_EXCESSIVE_DRIFT));
  // A disabled axis or no HYDRAULIC: nothing.
  set_axis_parameter(KIND_SWITCHES, AXIS_B, SW_DISABLED);
  EXPECT_EQ(check_tailstock_drift(2), 0);
}

TEST_F(LatheTailstock, MovedUnderEmergencyStopUnzeroesAxis4) {
  lathe_device_driver d;
  d.set_axis_position(AXIS_B, 0);
  check_tailstock_drift(1);
  // Under E-STOP the limit is three times the tolerance, 600 counts. The test adds no ticks before
  // 601 counts raise the alarm, so the 500-tick wait of the normal check plays no part here.
  d.set_input(INPUT_EMERGENCY_STOP, 1);
  const int32_t tol = counts(DRIFT_TOL);
  d.set_axis_position(AXIS_B, 3 * tol);
  EXPECT_EQ(check_tailstock_drift(2), 0) << "3 x tolerance is allowed";
  EXPECT_EQ(axis_zeroed[AXIS_B].load(), -1);
  d.set_axis_position(AXIS_B, 3 * tol + 1);
  EXPECT_EQ(check_tailstock_drift(2), LALARM_TAILSTOCK_MUST_BE_ZEROED);
  // The zeroed mark goes together with the alarm, and a pedal press is refused from then on until
  // the axis is zeroed again.
  EXPECT_EQ(axis_zeroed[AXIS_B].load(), 0);
}

// --- conversions ---

TEST_F(LatheTailstock, LargeSettingsConvertWithoutOverflow) {
  // 2000000 / 10000 makes one unit 200 counts. 50000 units are then 10000000 counts, but the
  // product with the ratio on the way is 10^11, beyond 32 bits.
  set_axis_parameter(KIND_RATIO, AXIS_B, 2000000);
  EXPECT_EQ(tailstock_setting_counts(int64_t(50000)), 10000000);
  // The first operand is widened so that the sum of 4000000000 is formed in 64 bits; at 200 counts
  // a unit it is far past the int32_t range and must stop at its end.
  EXPECT_EQ(tailstock_setting_counts(int64_t(2000000000) + 2000000000), INT32_MAX) << "clamped, not wrapped";
  EXPECT_EQ(tailstock_setting_counts(-int64_t(3000000)), -600000000);
  set_parameter_by_number(LPAR_HYD_TS_DRIFT_TOLER, 5000);
  EXPECT_EQ(tailstock_tolerance_counts(5000, 10000), 1000000);
  set_axis_parameter(KIND_ENC_SCALE_FACTOR, AXIS_B, 4);
  // The tolerance is divided by the encoder scale factor: 1000000 / 4 = 250000.
  EXPECT_EQ(tailstock_tolerance_counts(5000, 10000), 250000);
  set_axis_parameter(KIND_ENC_SCALE_FACTOR, AXIS_B, 0);
  EXPECT_GT(tailstock_tolerance_counts(5000, 10000), 0) << "a scale factor of 0 divides by at least 1";
}

// --- M21 / M22 ---

struct block_line {
  int16_t letter, code, kind4;
  int32_t target4, value, length_2, feed, feed_scale;
  bool operator==(const block_line&) const = default;
};
// Lets gtest print the blocks of a failed comparison as numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const block_line& b) {
  return os << b.letter << ' ' << b.code << " k" << b.kind4 << ' ' << b.target4 << ' ' << b.value << ' '
            << b.length_2 << ' ' << b.feed << ' ' << b.feed_scale;
}
// Walks from slot 0 to the write index and ignores how far the queue has been read. It therefore
// gives a command's blocks alone only if the queue was reset before the command.
std::vector<block_line> queued() {
  std::vector<block_line> list;
  for (int16_t i = 0; i != motion_queue_write_index.load(); i = next_queue_slot(i)) {
    const motion_block_rec& b = motion_queue[i];
    list.push_back({b.letter, b.code, b.kind[AXIS_B], b.target[AXIS_B], b.value, b.length_2, b.feed, b.feed_scale});
  }
  return list;
}

TEST_F(LatheTailstock, M21AndM22GoldenBlocks) {
  // Full form: M21 rapids to hold + advance, then feeds to the hold point; M22 rapids to hold + retract.
  dispatch_m_code(21);
  EXPECT_EQ(tailstock_command, 21);
  // Targets in the queue are setting units, not counts: a rapid to -40000, then a feed block to
  // -50000.
  const std::vector<block_line> m21 = {{0, 0, 2, HOLD + ADVANCE, 0, 0, 0, 0}, {0, 1, 3, HOLD, 0, 7, 100, 60000}};
  EXPECT_EQ(queued(), m21);
  reset_motion_queue();
  dispatch_m_code(22);
  EXPECT_EQ(tailstock_command, 22);
  const std::vector<block_line> m22 = {{0, 0, 2, HOLD + RETRACT, 0, 0, 0, 0}};
  EXPECT_EQ(queued(), m22);
  // RAPID EXSTOP marks the rapid as an exact stop.
  reset_motion_queue();
  set_parameter_by_number(209, LCS2_RAPID_EXSTOP);
  dispatch_m_code(22);
  EXPECT_TRUE(motion_queue[0].flags & BLOCK_EXACT_STOP);
  set_parameter_by_number(209, 0);
  // Simple form: one 'M' block of code 221 or 222.
  set_parameter_by_number(315, LCS4_SIMPLE_TAILSTOCK);
  for (int16_t m : {21, 22}) {
    reset_motion_queue();
    dispatch_m_code(m);
    // Asserted, because with an empty queue the lines below would read whatever slot 0 held
    // before.
    ASSERT_EQ(motion_queue_write_index.load(), 1) << m;
    EXPECT_EQ(motion_queue[0].letter, 'M');
    EXPECT_EQ(motion_queue[0].code, 200 + m);
  }
  // Without HYDRAULIC TAILSTOCK M21 is undefined.
  set_parameter_by_number(278, 0);
  reset_motion_queue();
  dispatch_m_code(21);
  // The refusal shows in two places: the stop code is posted and no block has been queued.
  EXPECT_EQ(pending_stop_code, ALARM_UNDEFINED_M_CODE);
  EXPECT_EQ(motion_queue_write_index.load(), 0);
}

TEST_F(LatheTailstock, SimpleRunTimeStepsSwitchTheValves) {
  set_parameter_by_number(315, LCS4_SIMPLE_TAILSTOCK);
  lathe_device_driver d;
  // The argument chooses the direction, 1 for forward and 0 for reverse.
  run_simple_tailstock_step(1);
  full_valves(0, 0, 1, "code 221");
  run_simple_tailstock_step(0);
  full_valves(1, 1, 0, "code 222");
}

// --- stop, zero return, motion-state handlers ---

TEST_F(LatheTailstock, StopHaltsUnlessHoldingOrSimple) {
  lathe_device_driver d;
  tailstock_forward_fast();
  tailstock_motion_state = 2;
  tailstock_pedal_direction = 1;
  stop_tailstock_motion();
  full_valves(0, 0, 0, "stopped");
  EXPECT_EQ(tailstock_motion_state, 0);
  EXPECT_EQ(tailstock_pedal_direction, 0);
  // This time the halt must do nothing: with the holding flag set, the forward valve that presses
  // on the part stays on.
  tailstock_forward_slow();
  tailstock_holding = -1;
  stop_tailstock_motion();
  full_valves(0, 0, 1, "a holding tailstock keeps its pressure");
}

TEST_F(LatheTailstock, ZeroReturnStartQueuesTheValveBlocks) {
  // Both words start away from 0, so that the checks below prove the start clears them.
  tailstock_holding = -1;
  tailstock_home_count = 7;
  start_tailstock_zero_return();
  EXPECT_EQ(tailstock_holding, 0);
  EXPECT_EQ(tailstock_home_count, 0);
  ASSERT_EQ(motion_queue_write_index.load(), 3);
  // Each block carries the output number times 256 plus its new state, so switching REV on is REV
  // * 256 + 1. High pressure and forward go off before reverse comes on, the same order as in the
  // valve patterns.
  const int32_t expect[3][2] = {{HIGH, 0}, {FWD, 0}, {REV, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(motion_queue[i].letter, 'M') << i;
    EXPECT_EQ(motion_queue[i].value, expect[i][0] * 256 + expect[i][1]) << i;
  }
}

TEST_F(LatheTailstock, ApproachMeetsThePartAndHolds) {
  // A pedal advance driven through states 8 and 7 by moving axis 4 by hand.
  lathe_device_driver d;
  const int32_t retract = counts(HOLD + RETRACT);
  d.set_axis_position(AXIS_B, retract);
  d.set_input(LINPUT_SUB_CHUCK_PEDAL, 0);
  d.tick(run_tailstock_tick, 1);
  // No tick runs until the last part of the test, so this release is not seen yet and the state
  // steps called directly work undisturbed.
  d.set_input(LINPUT_SUB_CHUCK_PEDAL, 1);
  ASSERT_EQ(tailstock_motion_state, 8);
  // -79001 counts, 999 short of the advance target. One step from here hands over to state 7 with
  // the hold point as the new target and high pressure off.
  d.set_axis_position(AXIS_B, counts(HOLD + ADVANCE) + 999);
  step_tailstock_fast_approach();
  EXPECT_EQ(tailstock_motion_state, 7);
  EXPECT_EQ(tailstock_target, counts(HOLD));
  full_valves(0, 0, 1, "slow approach");
  // The part stops the tailstock: after more than NO MOT. TIME calls without motion it holds.
  d.set_axis_position(AXIS_B, counts(HOLD) + 4000);
  // The first call still sees the move to -96000 and restarts the watch. Seven calls in all leave
  // the tailstock moving; the eighth makes it hold at that position, 4000 counts short of the hold
  // point.
  for (int i = 0; i < 7; ++i) step_tailstock_slow_approach();
  EXPECT_EQ(tailstock_holding, 0) << "the watch renews on the move, then waits NO MOT. TIME calls";
  step_tailstock_slow_approach();
  EXPECT_EQ(tailstock_holding, -1);
  EXPECT_EQ(tailstock_hold_position, counts(HOLD) + 4000);
  EXPECT_EQ(tailstock_motion_state, 0);
  EXPECT_EQ(tailstock_in_position(), -1) << "holding counts as in position";
  // Released while holding, a move of the rate tolerance posts 438.
  d.set_axis_position(AXIS_B, counts(HOLD) + 4000 + counts(10));
  d.tick(run_tailstock_tick, 1);
  EXPECT_TRUE(alarm_listed(LALARM_TAILSTOCK_MOVED_WHILE_HOLDING));
  EXPECT_EQ(tailstock_holding, 0);
}

TEST_F(LatheTailstock, SlowApproachPastTheHoldPointFindsNoPart) {
  lathe_device_driver d;
  // The approach state is built by hand instead of through a pedal press, with a cycle marked as
  // running.
  tailstock_target = counts(HOLD);
  tailstock_forward_slow();
  tailstock_motion_state = 7;
  cycle_running = 1;
  // One count beyond the hold point is enough: the tailstock came all the way without a part
  // stopping it.
  d.set_axis_position(AXIS_B, counts(HOLD) - 1);
  step_tailstock_slow_approach();
  EXPECT_TRUE(alarm_listed(LALARM_TAILSTOCK_FOUND_NO_PART));
  EXPECT_EQ(tailstock_motion_state, 0);
  full_valves(0, 0, 0, "halted");
}

TEST_F(LatheTailstock, PositionTextAndAtHome) {
  set_parameter_by_number(LPAR_HYD_TS_POS_TOLER, 100);  // 100 x 20000 / 20000: at home below 3 x 100 counts
  char text[16];
  struct row {
    int16_t metric;
    int32_t counts;
    const char* text;
    int16_t result;
  };
  // The value with the decimals of its unit: four in inch, three in metric.
  for (const row& c : {row{0, -123456, "  -12.3456", -1}, row{0, -299, "    0.0000", 0}, row{0, -300, "   -0.0300", -1},
                       row{1, -123456, "  -123.456", -1}, row{1, 250, "     0.000", 0}}) {
    set_setting(SETTING_DIMENSIONING, c.metric);
    lathe_device_driver::set_axis_position(AXIS_B, c.counts);
    EXPECT_EQ(format_tailstock_position(c.counts, text), c.result) << c.counts;
    EXPECT_STREQ(text, c.text) << c.counts;
  }
  set_setting(SETTING_DIMENSIONING, 0);
  axis_zeroed[AXIS_B].store(0);
  lathe_device_driver::set_axis_position(AXIS_B, 0);
  // Position 0 would be home, but without a zeroed axis the answer is no. Here 0 means not at
  // home, the reverse of the formatter's result above, where 0 marks home.
  EXPECT_EQ(tailstock_at_home(), 0) << "not zeroed";
}

}  // namespace
