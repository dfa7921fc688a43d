// The lift-frame pallet changer (types 4 and 5): the step machine run by the
// changer test driver as the controller side of command 54, the switch and
// position checks, and the air blast's timing.
#include <gtest/gtest.h>

#include "../support/changer_driver.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/global_keys.h"
#include "executive/machine_state.h"
#include "executive/power_up.h"
#include "executive/units.h"
#include "pallet/pallet_changer.h"

namespace {

constexpr int16_t FRAME_AXIS = 3;

struct LiftFrame : ::testing::Test {
  changer_driver d;
  int32_t saved_axis = 0, saved_ratio = 0, saved_blast = 0;

  void SetUp() override {
    clear_pallet_tables();
    reset_alarm_words();
    reset_lift_frame_words();
    reset_pallet_changer_words();
    saved_axis = par<PAR_PALLET_CHANGER_AXIS>();
    saved_blast = par<PAR_APC_AIR_BLAST_TIMER>();
    configure(4);
    d.set_param(PAR_PALLET_CHANGER_AXIS, FRAME_AXIS);
    saved_ratio = get_axis_parameter(KIND_RATIO, FRAME_AXIS);
    // The unit scales are recomputed right after the ratio is written, so the counts expected
    // further down follow from 1000. TearDown does the same with the saved ratio.
    set_axis_parameter(KIND_RATIO, FRAME_AXIS, 1000);
    compute_axis_unit_scales();
    machine_ready.store(1);
    // Frame down, pallet clamped (type 4: both clamp switches on), station free.
    d.set_inputs({{27, 0}, {28, 0}, {33, 1}, {34, 1}, {25, 0}, {9, 0}, {12, 0}});
    d.entry = run_pallet_device_step;
  }
  void TearDown() override {
    d.set_param(PAR_PALLET_CHANGER_TYPE, 0);
    d.set_param(PAR_NUMBER_OF_PALLETS, 0);
    d.set_param(PAR_PALLET_CHANGER_AXIS, saved_axis);
    d.set_param(PAR_APC_AIR_BLAST_TIMER, saved_blast);
    set_axis_parameter(KIND_RATIO, FRAME_AXIS, saved_ratio);
    compute_axis_unit_scales();
    init_pallet_location_table();
  }
  void configure(int32_t type) {
    d.set_param(PAR_PALLET_CHANGER_TYPE, type);
    d.set_param(PAR_NUMBER_OF_PALLETS, 2);
    d.set_param(PAR_PAL_POOL_PALLETS, 0);
    init_pallet_location_table();
  }
  // Hands one command to the step machine; the argument must be in the mailbox before the run
  // starts. The tests read the result as 1 for a finished step, 0 for a step still under way when
  // the call limit is reached, and a negative number for minus the alarm that ended it.
  int16_t step(int16_t code, int32_t argument, int32_t limit = 2000) {
    controller_mailbox.param[3] = argument;
    return d.run(code, limit);
  }
};

TEST_F(LiftFrame, AnAlarmDuringALiftSwitchesBothLiftOutputsOffOnlyOnType5) {
  struct row {
    int16_t type;
    int16_t lift_after;  // output 2 after the alarm
  } rows[] = {{4, 1}, {5, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    configure(r.type);
    d.set_param(PAR_RP_DRAWBAR_UP_TIME, 5);
    // Unclamped (input 34 off, input 33 on); the frame never comes up.
    d.set_inputs({{33, 1}, {34, 0}});
    // No input follows the outputs here, so 27 and 28 stay at the 0 from SetUp, and the short time
    // of 5 runs out within the 50 calls allowed.
    EXPECT_EQ(step(500, 0, 50), -ALARM_APC_LIFT_FRAME_UP_TIMEOUT);
    EXPECT_EQ(read_output(2), r.lift_after);
    EXPECT_EQ(read_output(3), 0);
    EXPECT_EQ(pallet_changer_alarm, -ALARM_APC_LIFT_FRAME_UP_TIMEOUT);
    EXPECT_EQ(pallet_changer_alarm_state, 502);
    // Type 4 leaves output 2 on, so it is switched off by hand; otherwise the type 5 row would
    // begin with the lift output already set.
    changer_driver::set_output(2, 0);
  }
}

TEST_F(LiftFrame, AWholeChangeWalksItsStepsAndLoadsTheOtherPallet) {
  d.set_param(PAR_RP_DRAWBAR_UP_TIME, 50);
  d.set_param(PAR_RP_DRAWBAR_DOWN, 50);
  d.set_param(PAR_APC_PAL_CLAMP_TIME, 50);
  d.set_param(PAR_APC_PAL_UNCLAMP_TIME, 50);
  d.set_param(PAR_APC_AIR_BLAST_TIMER, 0);
  // The mechanism: unclamp output 24 moves the clamp switches, the lift
  // outputs move the frame switches.
  d.when(24, 1, 34, 0, 2);
  // Input 33 needs a rule for clamping only: SetUp leaves it on, which is already its unclamped
  // reading, so unclamping just has to drop input 34.
  d.when(24, 0, 34, 1, 2);
  d.when(24, 0, 33, 0, 2);  // clamped: input 33 off
  d.when(2, 1, 27, 1, 2);
  d.when(2, 1, 28, 1, 3);
  d.when(3, 1, 27, 0, 2);
  d.when(3, 1, 28, 0, 3);
  // The index counts from 0, so 1 is pallet 2. Making it first in the order gives the later -1
  // arguments, which name no pallet, something to pick.
  set_pallet_order(1, 1);
  set_pallet_status(1, PALLET_STATUS_SCHEDULED);
  EXPECT_EQ(step(200, 0), 1);
  EXPECT_EQ(step(800, -1), 1);
  EXPECT_EQ(step(100, 0), 1);
  EXPECT_EQ(step(400, 0), 1);
  EXPECT_EQ(pallet_change_incomplete, 1);
  EXPECT_EQ(step(500, 0), 1);
  EXPECT_EQ(step(700, -1, 3), 0);  // turning to pallet 2's station
  EXPECT_EQ(axis_command_position[FRAME_AXIS].load(), units_to_counts(-180000, FRAME_AXIS));
  // The test plays the servo: it puts the axis where the turn was commanded to and clears the
  // command word. Setting pending again and running with code -1 lets the open step 700 go on
  // instead of starting a new one.
  changer_driver::set_axis_position(FRAME_AXIS, units_to_counts(-180000, FRAME_AXIS));
  axis_command_word[FRAME_AXIS].store(0);
  controller_mailbox.pending.store(1);
  EXPECT_EQ(d.run(-1, 5), 1);
  EXPECT_EQ(current_pallet, 2);
  EXPECT_EQ(frame_turned, 1);
  EXPECT_EQ(step(600, 0), 1);
  EXPECT_EQ(read_output(39), 0);
  EXPECT_EQ(step(300, 0), 1);
  EXPECT_EQ(pallet_change_incomplete, 0);
  EXPECT_EQ(pallet_status[1], PALLET_STATUS_LOADED);
  EXPECT_EQ(pallet_order[1], 0);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(LiftFrame, TheTurnStartsNoBlastWhenTheFrameDidNotMove) {
  // A blast time above 0, so that output 25 staying off is owed to the motionless axis and not to
  // a zero time.
  d.set_param(PAR_APC_AIR_BLAST_TIMER, 1000);
  d.set_inputs({{27, 1}, {28, 1}, {33, 1}, {34, 0}});  // up and unclamped
  EXPECT_EQ(step(700, 2, 4), 0);  // 1, 2, 3 starts the turn, 4 sees no motion yet
  EXPECT_EQ(lift_frame.sub, 4);
  EXPECT_EQ(read_output(25), 0);
}

TEST_F(LiftFrame, AZeroRapidOverrideStillEndsTheAirBlast) {
  d.set_param(PAR_APC_AIR_BLAST_TIMER, 1000);
  const int16_t saved = rapid_override_pct;
  rapid_override_pct = 0;
  changer_driver::set_output(25, 1);
  // Finding the output on, this call sets the deadline. An override of 0 counts as 1 %, which
  // stretches 50 ticks by 100 / 1 to 5000; the second call, made exactly at the deadline, already
  // ends the blast.
  service_air_blast();
  const int32_t start = tick_count.load();
  EXPECT_EQ(lift_frame.air_blast_deadline - start, 50 * 100);  // as at 1 %
  tick_count.store(lift_frame.air_blast_deadline);
  service_air_blast();
  EXPECT_EQ(read_output(25), 0);
  EXPECT_EQ(lift_frame.air_blast_deadline, 0);
  rapid_override_pct = saved;
}

TEST_F(LiftFrame, SwitchAndPositionChecks) {
  changer_driver::set_axis_zeroed(FRAME_AXIS, -1);
  d.set_inputs({{27, 1}, {28, 0}});
  EXPECT_EQ(check_lift_frame_switches(), ALARM_APC_ILLEGAL_SWITCHES_FRAME);
  EXPECT_EQ(check_lift_frame_position(), -1);
  EXPECT_TRUE(alarm_count > 0 && alarm_list[0] == ALARM_APC_MISLOCATED_LIFT_FRAME);
  // Input 27 now agrees with 28 again, so the frame pair is legal and the complaint can come from
  // the clamp pair alone.
  d.set_inputs({{27, 0}, {33, 0}, {34, 0}});
  EXPECT_EQ(check_lift_frame_switches(), ALARM_APC_ILLEGAL_SWITCHES_CLAMP);
  EXPECT_EQ(test_pallet_clamp_switches(), 0);
  configure(5);
  EXPECT_EQ(check_lift_frame_switches(), 0);
  EXPECT_EQ(test_pallet_clamp_switches(), 1);  // type 5: both off is clamped
  changer_driver::set_axis_zeroed(FRAME_AXIS, 0);
}

}  // namespace
