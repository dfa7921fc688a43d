// The lathe's automatic door on the lathe device driver: the key, the
// opening with and without the door-open switch, the four close steps with
// their pause and bump, the time-outs, the SAFETY CIRCUIT stop with the
// front panel's door hold bits, and the two stand-alone sequences.
#include <string>

#include "../interpreter/interpreter_support.h"
#include "../support/lathe_device_driver.h"

#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/devices/auto_door.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/devices/auto_door.h"
#include "lathe/devices/device_services.h"
#include "lathe/devices/device_ticks.h"
#include "screen/status_bar.h"

namespace {

constexpr int16_t OPEN = LOUTPUT_AUTO_DOOR_MOTOR, CLOSE = LOUTPUT_AUTO_DOOR_CLOSE, CLUTCH = LOUTPUT_RELAY_M51;
constexpr int16_t DOOR = INPUT_DOOR_SAFETY_SWITCH;  // 1: not closed
constexpr int16_t FULLY_OPEN_BANK2 = 5;             // second-bank input 5: 0 fully open
constexpr int32_t MOTION_MS = 2000;                 // parameter 251: 100 ticks
// These three are counted in ticks, unlike MOTION_MS, which is in milliseconds at 20 ms a tick.
// They differ from each other, so an interval timed with the wrong parameter changes the expected
// pass numbers.
constexpr int32_t PAUSE = 7, BUMP = 9, OPEN_DELAY = 30;

// Only the first alarm_count entries are looked at, so a test forgets earlier alarms by setting
// alarm_count to 0.
bool alarm_listed(int16_t n) {
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

// Each test starts from an idle door with all three COMMON SWITCH words at 0, then sets only the
// switch bits it needs. The door runs through door_pass, called once per driver tick, so pass
// counts can be compared directly with tick parameters.
struct LatheAutoDoor : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    // The SAFETY CIRCUIT test compares the message line with English text, so the language has to
    // be in place first.
    install_english();
    set_parameter_by_number(57, 0);
    set_parameter_by_number(278, 0);
    set_parameter_by_number(315, 0);
    set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, MOTION_MS);
    set_parameter_by_number(LPAR_AUTO_DOOR_PAUSE, PAUSE);
    set_parameter_by_number(LPAR_AUTO_DOOR_BUMP, BUMP);
    set_parameter_by_number(LPAR_DOOR_OPEN_SW_DELAY, OPEN_DELAY);
    reset_lathe_supervision_words();
    reset_lathe_auto_door_words();
    auto_door_key_close = 0;
    beep_request = 0;
    current_key = 0;
    show_message("", 0);
  }
  void TearDown() override {
    set_parameter_by_number(57, 0);
    set_parameter_by_number(315, 0);
  }
  // The supervision tick's door steps 32-34 up to the cycle start.
  static void door_pass() {
    // The opening goes first, and while it reports nonzero neither the key nor a close step runs
    // in that pass. Step 5 falls to the default case, so a close made for a cycle start stays
    // there for the test to see.
    if (run_auto_door_opening() != 0) return;
    switch (cycle_start_sequence) {
      case 0: handle_auto_door_key(); break;
      case 1: start_door_close(); break;
      case 2: wait_door_closed(); break;
      case 3: pause_door_close(); break;
      case 4: bump_door_close(); break;
      default: break;
    }
  }
  // The key is handled outside any pass and only sets the request or step 1; the motor starts in
  // the next door_pass. current_key is cleared again so that the idle step does not take the same
  // key a second time.
  static void press_key() {
    current_key = KAUTODOOR;
    handle_auto_door_key();
    current_key = 0;
  }
  // Passes until cond holds (at most limit); the passes run.
  static int32_t until(lathe_device_driver& d, bool (*cond)(), int32_t limit = 2000) {
    int32_t n = 0;
    // Reaching the limit is not reported as a failure here, so the caller has to check the state
    // or the count afterwards. cond is a plain function pointer, so the lambdas given to it cannot
    // capture anything.
    while (!cond() && n < limit) {
      d.tick(door_pass, 1);
      ++n;
    }
    return n;
  }
};

// --- the key ---

TEST_F(LatheAutoDoor, KeyActsOnlyOnAnIdleFittedDoor) {
  lathe_device_driver d;
  // A motion time of 0 means that no automatic door is fitted. The key is tried with the door
  // closed and then open, because the two cases would set different words.
  set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, 0);
  press_key();
  EXPECT_EQ(door_open_request, 0) << "no automatic door";
  d.set_input(DOOR, 1);
  press_key();
  EXPECT_EQ(cycle_start_sequence, 0);

  set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, MOTION_MS);
  // A nonzero door_open_deadline is what marks an opening as running, so setting the word is
  // enough to play one.
  door_open_deadline = tick_count.load() + 50;  // an opening runs
  press_key();
  EXPECT_EQ(cycle_start_sequence, 0) << "ignored while the door opens";
  EXPECT_EQ(door_or_arm_motion_running(), -1);
  door_open_deadline = 0;
  cycle_start_sequence = 3;  // a close runs
  // With the switch at closed, a key that was not ignored would set door_open_request, so the 0
  // checked below proves that it was.
  d.set_input(DOOR, 0);
  press_key();
  EXPECT_EQ(door_open_request, 0) << "ignored while the door closes";
  EXPECT_EQ(door_or_arm_motion_running(), -1);
  cycle_start_sequence = 0;
  EXPECT_EQ(door_or_arm_motion_running(), 0);

  press_key();
  EXPECT_EQ(door_open_request, 1) << "a closed door opens";
  door_open_request = 0;
  d.set_input(DOOR, 1);
  press_key();
  EXPECT_EQ(cycle_start_sequence, 1) << "an open door closes";
  EXPECT_EQ(auto_door_key_close, 1);
}

// --- opening ---

TEST_F(LatheAutoDoor, OpeningWithoutTheOpenSwitchRunsTheMotionTime) {
  lathe_device_driver d;
  d.when(OPEN, 1, DOOR, 1, 3);  // the door leaves its closed switch
  door_open_request = 1;
  d.tick(door_pass, 1);
  EXPECT_EQ(read_output(OPEN), 1);
  EXPECT_EQ(read_output(CLUTCH), 1);
  EXPECT_EQ(beep_request, -1) << "the program waits while the door moves";
  // The starting pass was run by the tick above and is not in n, so n is 2000 / 20 = 100 passes.
  const int32_t n = until(d, [] { return door_open_deadline == 0; });
  EXPECT_EQ(n, MOTION_MS / 20) << "the motion time from the start";
  EXPECT_EQ(read_output(OPEN), 0);
  EXPECT_EQ(read_output(CLUTCH), 0);
  EXPECT_EQ(beep_request, 0);
  EXPECT_FALSE(alarm_listed(LALARM_DOOR_FAULT));
}

// A start shows as a nonzero door_open_deadline and takes the request. A blocked opening leaves
// the request at 1, so it is tried again in a later pass instead of being lost.
TEST_F(LatheAutoDoor, OpeningWaitsForTheSpindleAndTheDoorLock) {
  struct row {
    const char* what;
    int32_t p57, p278;
    int16_t spindle_input, lock;
    bool starts;
  };
  const row rows[] = {
      {"standing, lock off", 0, 0, 0, 0, true},
      {"spindle turning", 0, 0, 1, 0, false},
      {"NONINV SPINDLE STOP, input at 1", CS1_NONINV_SPINDLE_STOP, 0, 1, 0, true},
      {"lock on", 0, 0, 0, 1, false},
      {"lock on with DOOR SAFETY SW INV", 0, CS3_DOOR_SAFETY_SW_INV, 0, 1, true},
      {"lock off with DOOR SAFETY SW INV", 0, CS3_DOOR_SAFETY_SW_INV, 0, 0, false},
  };
  for (const row& c : rows) {
    lathe_device_driver d;
    set_parameter_by_number(57, c.p57);
    set_parameter_by_number(278, c.p278);
    d.set_input(19, c.spindle_input);  // input 83 reads input 19 without the vector drive
    write_output_relay_hw(OUTPUT_CE_DOOR_LOCK, c.lock);
    door_open_deadline = 0;
    door_open_request = 1;
    d.tick(door_pass, 1);
    EXPECT_EQ(door_open_deadline != 0, c.starts) << c.what;
    EXPECT_EQ(door_open_request, c.starts ? 0 : 1) << c.what << ": the request waits";
    // A row that started has left the motor and clutch on, so all is put back before the next row.
    door_open_deadline = 0;
    door_open_request = 0;
    write_output_relay_hw(OUTPUT_CE_DOOR_LOCK, 0);
    write_output_relay_hw(OPEN, 0);
    write_output_relay_hw(CLUTCH, 0);
  }
  // The fixture's TearDown does not restore parameter 278, so the test does it.
  set_parameter_by_number(278, 0);
}

TEST_F(LatheAutoDoor, DoorOpenSwitchEndsTheOpeningItsDelayAfterTheReport) {
  set_parameter_by_number(315, LCS4_DOOR_OPEN_SWITCH);
  lathe_device_driver d;
  // The input has to begin at 1, not fully open, or the opening would find its end reported from
  // the start.
  d.set_input_bank2(FULLY_OPEN_BANK2, 1);
  d.when(OPEN, 1, DOOR, 1, 3);
  d.when(OPEN, 1, int16_t(32 + FULLY_OPEN_BANK2), 0, 20);  // fully open 20 passes after the start
  door_open_request = 1;
  d.tick(door_pass, 1);
  const int32_t n = until(d, [] { return door_open_deadline == 0; });
  // Reported at pass 21 (the start is pass 1): the motor runs OPEN_DELAY ticks more.
  EXPECT_EQ(d.changed_at(OPEN, 0), 21 + OPEN_DELAY);
  EXPECT_LT(n, MOTION_MS / 20) << "well before the motion time";
  EXPECT_EQ(read_output(CLUTCH), 0);
  EXPECT_FALSE(alarm_listed(LALARM_DOOR_FAULT));
}

// No responder is set, so the door never appears to move. The deadline is read right after the
// starting pass, and the alarm is timed against it: at the deadline itself without the open
// switch, 100 ticks past it with the switch.
TEST_F(LatheAutoDoor, OpeningTimeOutsPostDoorFaultAndReleaseTheHold) {
  for (const bool open_switch : {false, true}) {
    set_parameter_by_number(315, open_switch ? LCS4_DOOR_OPEN_SWITCH : 0);
    // Without this the alarm of the first round would end the second round's wait at once.
    alarm_count = 0;
    lathe_device_driver d;
    d.set_input_bank2(FULLY_OPEN_BANK2, 1);  // never fully open; the door switch never leaves closed
    door_open_request = 1;
    d.tick(door_pass, 1);
    const int32_t deadline = door_open_deadline;
    until(d, [] { return alarm_listed(LALARM_DOOR_FAULT); });
    // Without the switch at the motion time; with it 100 ticks later.
    EXPECT_EQ(tick_count.load() - deadline, open_switch ? 100 : 0) << open_switch;
    // The alarm and the end of the opening are waited for separately, so the outputs are checked
    // only once the opening is over.
    until(d, [] { return door_open_deadline == 0; });
    EXPECT_EQ(read_output(OPEN), 0) << open_switch;
    EXPECT_EQ(read_output(CLUTCH), 0) << open_switch;
    EXPECT_EQ(beep_request, 0) << open_switch;
  }
}

// --- closing ---

TEST_F(LatheAutoDoor, CloseThatFindsTheSwitchAtOnceStillPausesAndBumps) {
  lathe_device_driver d;
  d.set_input(DOOR, 1);
  d.when(CLOSE, 1, DOOR, 0, 1);  // closed in the pass after the motor starts
  press_key();
  until(d, [] { return cycle_start_sequence == 0; });
  // The last argument of changed_at picks the occurrence, counted from 0, so 1 means the second
  // time the output took that value. For a start in pass 1 the motor stops in pass 2, bumps from
  // pass 9 and ends in pass 18.
  const int32_t start = d.changed_at(CLOSE, 1), stop = d.changed_at(CLOSE, 0);
  const int32_t bump = d.changed_at(CLOSE, 1, 1), end = d.changed_at(CLOSE, 0, 1);
  EXPECT_EQ(d.changed_at(CLUTCH, 1), start);
  EXPECT_EQ(stop, start + 1) << "the switch is seen at once";
  EXPECT_EQ(bump - stop, PAUSE);
  EXPECT_EQ(end - bump, BUMP);
  // This is the clutch's first switch-off, so the clutch stayed engaged through the pause as well
  // as the bump.
  EXPECT_EQ(d.changed_at(CLUTCH, 0), end);
  EXPECT_EQ(auto_door_key_close, 0) << "a key close returns to idle";
  EXPECT_EQ(beep_request, 0);
}

// auto_door_key_close is 0 here because no key was pressed, and that decides the ending: step 5
// for a cycle start, step 0 for a key close.
TEST_F(LatheAutoDoor, CloseForACycleStartEndsInStepFive) {
  lathe_device_driver d;
  d.set_input(DOOR, 1);
  d.when(CLOSE, 1, DOOR, 0, 4);
  cycle_start_sequence = 1;  // set by CYCLE START with the door open
  until(d, [] { return cycle_start_sequence == 5; });
  EXPECT_EQ(cycle_start_sequence, 5);
  EXPECT_EQ(read_output(CLOSE), 0);
  EXPECT_EQ(read_output(CLUTCH), 0);
}

TEST_F(LatheAutoDoor, ResetStopsACloseAndNoCycleStartFollows) {
  // RESET at each closing step: the motor and clutch go off and the steps
  // stay idle, so the close never reaches step 5 (the cycle start).
  for (int16_t step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    lathe_device_driver d;
    d.set_input(DOOR, 1);
    d.when(CLOSE, 1, DOOR, 0, 1);
    reset_lathe_auto_door_words();
    cycle_start_sequence = 1;
    // Passes run only until the wanted step is current, so RESET arrives before that step has had
    // its own pass. For step 1 no pass runs at all.
    for (int32_t n = 0; n < 500 && cycle_start_sequence != step; ++n) d.tick(door_pass, 1);
    ASSERT_EQ(cycle_start_sequence, step);
    reset_lathe_device_state();
    EXPECT_EQ(cycle_start_sequence, 0);
    // The step word is 0 straight after the reset, but the outputs are checked only after one more
    // pass.
    d.tick(door_pass, 1);
    EXPECT_EQ(read_output(CLOSE), 0);
    EXPECT_EQ(read_output(CLUTCH), 0);
    EXPECT_EQ(beep_request, 0);
    // 200 passes are more than a whole close needs here, pause and bump included, so a close that
    // was still alive would show itself.
    d.tick(door_pass, 200);
    EXPECT_EQ(cycle_start_sequence, 0);
    EXPECT_EQ(read_output(CLOSE), 0);
  }
}

TEST_F(LatheAutoDoor, CloseTimeOutPostsDoorFault) {
  lathe_device_driver d;
  d.set_input(DOOR, 1);  // never closes
  press_key();
  d.tick(door_pass, 1);
  // A close gets 100 ticks on top of the motion time: 100 + 100 = 200 ticks from its starting
  // pass.
  EXPECT_EQ(door_close_deadline - tick_count.load(), MOTION_MS / 20 + 100);
  EXPECT_EQ(beep_request, -1);
  const int32_t deadline = door_close_deadline;
  until(d, [] { return cycle_start_sequence == 0; });
  EXPECT_EQ(tick_count.load(), deadline);
  EXPECT_TRUE(alarm_listed(LALARM_DOOR_FAULT));
  EXPECT_EQ(read_output(CLOSE), 0);
  EXPECT_EQ(read_output(CLUTCH), 0);
  EXPECT_EQ(beep_request, 0);
}

// --- SAFETY CIRCUIT ---

TEST_F(LatheAutoDoor, SafetyCircuitWithoutAPanelStopsEveryMotionAtItsFirstCheck) {
  set_parameter_by_number(57, CS1_SAFETY_CIRCUIT);
  lathe_device_driver d;  // the switch matrix all ones: both door hold bits released
  door_open_request = 1;
  d.tick(door_pass, 1);
  EXPECT_EQ(door_open_deadline, 0) << "stopped in its first pass";
  EXPECT_EQ(read_output(OPEN), 0);
  EXPECT_EQ(read_output(CLUTCH), 0);
  EXPECT_EQ(beep_request, 0);

  d.set_input(DOOR, 1);
  press_key();
  // The first pass switches the close motor on and the second stops it again. This short run still
  // counts as the first on and off of CLOSE in the driver's record.
  d.tick(door_pass, 2);
  EXPECT_EQ(cycle_start_sequence, 0);
  EXPECT_EQ(read_output(CLOSE), 0);
  EXPECT_EQ(read_output(CLUTCH), 0);
  EXPECT_EQ(std::string(message_line_text), "DOOR NOT CLOSED");
  // A stop by the SAFETY CIRCUIT gives only the message; DOOR FAULT is kept for time-outs.
  EXPECT_FALSE(alarm_listed(LALARM_DOOR_FAULT));

  // A door hold bit pressed on the panel: the close runs.
  show_message("", 0);
  auto_door_key_close = 0;
  // 0xFE clears the lowest bit alone, and a cleared bit means pressed, so one of the two door hold
  // bits is enough for the close to run.
  lathe_device_driver::set_switch_matrix(13, 0xFE);
  d.when(CLOSE, 1, DOOR, 0, 2);
  press_key();
  until(d, [] { return cycle_start_sequence == 0; });
  EXPECT_EQ(std::string(message_line_text), "");
  // The stopped close took occurrence 0 of both changes and this close's main run took occurrence
  // 1, so the bump is the third switch-on, occurrence 2.
  EXPECT_EQ(d.changed_at(CLOSE, 1, 2) - d.changed_at(CLOSE, 0, 1), PAUSE) << "through the pause to the bump";
}

// --- stand-alone sequences ---

TEST_F(LatheAutoDoor, StandAloneSequencesStopTheCoolantAndEndWithOne) {
  lathe_device_driver d;
  write_output_relay_hw(LOUTPUT_HPC_PUMP, 1);
  write_output_relay_hw(OUTPUT_COOLANT_PUMP, 1);
  hpc_on = -1;
  hpc_state = 3;
  d.when(OPEN, 1, DOOR, 1, 3);
  // The pump writes above are dropped from the record, so the order checked below holds only what
  // the sequence itself wrote.
  d.hook_calls.clear();
  EXPECT_EQ(d.run([](int32_t) { return run_door_open_sequence(); }, 0), 1);
  // Outputs 27 and 5 go off before the door motor starts.
  auto first = [&](int16_t o, int16_t on) {
    for (size_t i = 0; i < d.hook_calls.size(); ++i)
      if (d.hook_calls[i].output == o && d.hook_calls[i].on == on) return int(i);
    return -1;
  };
  // first gives -1 when there was no such write, and -1 would pass the order checks below, so the
  // writes must be shown to exist beforehand.
  ASSERT_GE(first(LOUTPUT_HPC_PUMP, 0), 0);
  ASSERT_GE(first(OUTPUT_COOLANT_PUMP, 0), 0);
  EXPECT_LT(first(LOUTPUT_HPC_PUMP, 0), first(OPEN, 1));
  EXPECT_LT(first(OUTPUT_COOLANT_PUMP, 0), first(OPEN, 1));
  EXPECT_EQ(hpc_on, 0);
  EXPECT_EQ(hpc_state, 0);
  // One starting pass and the 100 ticks of the motion time make 101.
  EXPECT_EQ(d.pass, MOTION_MS / 20 + 1);
  EXPECT_EQ(read_output(OPEN), 0);
  EXPECT_EQ(door_open_sequence_step, 0);

  // The opening has left the door switch at 1, so the close starts from an open door without
  // setting the input again.
  d.when(CLOSE, 1, DOOR, 0, 5);
  EXPECT_EQ(d.run([](int32_t) { return run_door_close_sequence(); }, 0), 1);
  // The count starts anew with each run: 1 starting pass, 5 until the switch, 7 of pause and 9 of
  // bump make 22.
  EXPECT_EQ(d.pass, 1 + 5 + PAUSE + BUMP);
  EXPECT_EQ(read_output(CLOSE), 0);
  EXPECT_EQ(read_output(CLUTCH), 0);
  EXPECT_EQ(door_close_sequence_step, 0);
  EXPECT_FALSE(alarm_listed(LALARM_DOOR_FAULT));
}

}  // namespace
