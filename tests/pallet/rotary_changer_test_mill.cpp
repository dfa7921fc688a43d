// The rotary pallet changer (type 3): the step machine run by the changer
// test driver as the controller side of command 54, the pallet-ready key's
// schedule toggle, the ready light, the recovery test, and the blocks M50
// and the zero return queue.
#include <gtest/gtest.h>

#include <vector>

#include "../support/changer_driver.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/machine_state.h"
#include "executive/power_up.h"
#include "executive/units.h"
#include "interpreter/motion_queue.h"
#include "pallet/pallet_changer.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

namespace {

constexpr int16_t PALLET_AXIS = 3;  // A

struct Rotary : ::testing::Test {
  changer_driver d;
  int32_t saved_axis = 0;
  int32_t saved_ratio = 0;

  void SetUp() override {
    clear_pallet_tables();
    reset_alarm_words();
    reset_rotary_changer_words();
    reset_pallet_changer_words();
    saved_axis = par<PAR_PALLET_CHANGER_AXIS>();
    d.set_param(PAR_PALLET_CHANGER_TYPE, 3);
    d.set_param(PAR_NUMBER_OF_PALLETS, 4);
    d.set_param(PAR_PAL_POOL_PALLETS, 0);
    d.set_param(PAR_PALLET_CHANGER_AXIS, PALLET_AXIS);
    saved_ratio = get_axis_parameter(KIND_RATIO, PALLET_AXIS);
    set_axis_parameter(KIND_RATIO, PALLET_AXIS, 1000);
    compute_axis_unit_scales();
    init_pallet_location_table();
    machine_ready.store(1);
    pallet_prompt_code = 0;
    // Unclamped (drawbar switch on), air, door and pallet door closed.
    d.set_inputs({{27, 1}, {12, 0}, {9, 0}, {24, 0}});
    d.entry = run_pallet_device_step;
    at_station(1);
  }
  void TearDown() override {
    d.set_param(PAR_PALLET_CHANGER_TYPE, 0);
    d.set_param(PAR_NUMBER_OF_PALLETS, 0);
    d.set_param(PAR_PALLET_CHANGER_AXIS, saved_axis);
    set_axis_parameter(KIND_RATIO, PALLET_AXIS, saved_ratio);
    compute_axis_unit_scales();
    init_pallet_location_table();
  }
  // The pallet axis standing at pallet n's station ((n - 1) quarter turns back).
  static void at_angle(int32_t units) {
    changer_driver::set_axis_position(PALLET_AXIS, units_to_counts(units, PALLET_AXIS));
    axis_command_word[PALLET_AXIS].store(0);
  }
  static void at_station(int16_t n) { at_angle(-(n - 1) * 90000); }
  // One step through the driver: its argument in the mailbox, then the step.
  int16_t step(int16_t code, int32_t argument, int32_t limit = 2000) {
    controller_mailbox.param[3] = argument;
    return d.run(code, limit);
  }
};

TEST_F(Rotary, APalletAlreadyAtTheMachineEndsEveryStepAtOnce) {
  at_station(2);
  ASSERT_EQ(get_pallet_at_machine(), 2);
  EXPECT_EQ(step(200, 2), 1);
  EXPECT_EQ(d.pass, 2);  // 200 checks the air, 201 finds the pallet
  EXPECT_EQ(rotary_change.already_at_machine, -1);
  EXPECT_EQ(read_output(1), 0);  // the drawbar never unclamped
  EXPECT_EQ(step(400, 2), 1);
  EXPECT_EQ(d.pass, 1);
  EXPECT_EQ(step(100, 0), 1);
  EXPECT_EQ(d.pass, 1);
  EXPECT_EQ(rotary_change.already_at_machine, 0);
  EXPECT_FALSE(d.output_touched(1));
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(Rotary, AWholeChangeUnclampsTurnsAndClamps) {
  d.set_param(PAR_RP_DRAWBAR_UP_TIME, 10);
  d.set_param(PAR_RP_DRAWBAR_DOWN, 10);
  d.set_param(PAR_APC_PAL_CLAMP_TIME, 4);
  d.set_param(PAR_APC_PAL_UNCLAMP_TIME, 4);
  d.set_input(27, 0);  // clamped
  set_pallet_order(2, 1);
  set_pallet_status(2, PALLET_STATUS_SCHEDULED);
  // The drawbar switch follows output 1 two passes later.
  d.when(1, 1, 27, 1, 2);
  d.when(1, 0, 27, 0, 2);
  EXPECT_EQ(step(300, -1), 1);
  EXPECT_EQ(get_rotary_target_pallet(), 3);
  EXPECT_EQ(step(200, -1), 1);
  EXPECT_EQ(read_output(1), 1);
  EXPECT_EQ(pallet_change_incomplete, 1);
  EXPECT_EQ(step(400, -1, 3), 0);  // the rotation is under way
  EXPECT_EQ(axis_command_word[PALLET_AXIS].load(), 2);
  EXPECT_EQ(axis_command_position[PALLET_AXIS].load(), units_to_counts(-180000, PALLET_AXIS));
  at_station(3);  // the axis arrives
  controller_mailbox.pending.store(1);
  EXPECT_EQ(d.run(-1, 5), 1);
  EXPECT_EQ(current_pallet, 3);
  EXPECT_EQ(pallet_usage[2], 1);
  EXPECT_EQ(step(100, 0), 1);
  EXPECT_EQ(read_output(1), 0);
  EXPECT_EQ(pallet_change_incomplete, 0);
  EXPECT_EQ(pallet_order[2], 0);
  EXPECT_EQ(pallet_status[2], PALLET_STATUS_LOADED);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(Rotary, NoneScheduledWaitsInStep300WithItsAlert) {
  EXPECT_EQ(step(300, -1, 50), 0);
  EXPECT_EQ(rotary_change.rotary_step, 300);
  EXPECT_EQ(get_no_pallet_scheduled(), -1);
  EXPECT_EQ(pallet_prompt_code, PROMPT_NONE_SCHEDULED);
  EXPECT_EQ(read_output(18), 1);
  // Scheduling a pallet ends the wait with it.
  set_pallet_order(1, 1);
  controller_mailbox.pending.store(1);
  EXPECT_EQ(d.run(-1, 5), 1);
  EXPECT_EQ(get_rotary_target_pallet(), 2);
  EXPECT_EQ(get_no_pallet_scheduled(), 0);
}

TEST_F(Rotary, TheDoorOpenedDuringTheTurnHoldsAndResumesTheSameTarget) {
  ASSERT_EQ(run_rotary_step(400, 4), 0);
  ASSERT_EQ(run_rotary_step(-1, 0), 0);  // 401: the turn starts
  const int32_t target = units_to_counts(-270000, PALLET_AXIS);
  EXPECT_EQ(axis_command_position[PALLET_AXIS].load(), target);
  ASSERT_EQ(run_rotary_step(-1, 0), 0);  // 402: moving
  changer_driver::set_axis_position(PALLET_AXIS, units_to_counts(-100000, PALLET_AXIS));
  d.set_input(9, 1);  // the door opens
  ASSERT_EQ(run_rotary_step(-1, 0), 0);
  EXPECT_EQ(rotary_change.rotary_step, 404);
  EXPECT_EQ(rotary_change.saved_axis_target, target);
  EXPECT_EQ(axis_command_position[PALLET_AXIS].load(), units_to_counts(-100000, PALLET_AXIS));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(run_rotary_step(-1, 0), 0);
  EXPECT_EQ(pallet_prompt_code, PROMPT_PAL_DOOR_HOLD);
  d.set_input(9, 0);  // closed again
  ASSERT_EQ(run_rotary_step(-1, 0), 0);
  EXPECT_EQ(rotary_change.rotary_step, 402);
  EXPECT_EQ(axis_command_position[PALLET_AXIS].load(), target);
  EXPECT_EQ(axis_command_word[PALLET_AXIS].load(), 2);
  at_station(4);
  EXPECT_EQ(run_rotary_step(-1, 0), 1);
  EXPECT_EQ(current_pallet, 4);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(Rotary, StepFaultsEndWithTheirAlarms) {
  struct row {
    const char* what;
    int16_t code;
    int32_t argument;
    int16_t drawbar;
    int16_t result;
  } rows[] = {
      {"400 with a pallet outside 1..4", 400, 7, 1, -ALARM_APC_NEGATIVE_PRIORITY_INDEX},
      {"400 clamped", 400, 3, 0, -ALARM_APC_PALLET_UNCLAMP_TIMEOUT},
      {"an unknown step", 700, 0, 1, -ALARM_APC_PALLET_NOT_CLAMPED},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    d.set_input(27, r.drawbar);
    EXPECT_EQ(step(r.code, r.argument, 10), r.result);
  }
  // Unclamp commanded but the switch stays off: the clamp switch fault.
  changer_driver::set_output(1, 1);
  d.set_input(27, 0);
  EXPECT_EQ(step(200, 3, 10), -ALARM_APC_CLAMP_SWITCH_FAULT);
  changer_driver::set_output(1, 0);
  // Another changer type has no step machine here.
  d.set_param(PAR_PALLET_CHANGER_TYPE, 2);
  EXPECT_EQ(step(100, 0, 10), -ALARM_APC_INVALID_CHANGER_TYPE);
}

TEST_F(Rotary, ThePalletReadyKeyTogglesTheLoadStationPallet) {
  at_station(1);
  pallet_ready_action(1);
  EXPECT_EQ(pallet_order[2], 1);
  EXPECT_EQ(pallet_status[2], PALLET_STATUS_SCHEDULED);
  update_pallet_ready_light();
  pallet_ready_action(1);
  EXPECT_EQ(pallet_order[2], 0);
  EXPECT_EQ(pallet_status[2], PALLET_STATUS_UNSCHEDULED);
  // Between stations there is no load-station pallet: nothing changes.
  at_angle(-45000);
  pallet_ready_action(1);
  for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS; ++i) EXPECT_EQ(pallet_order[i], 0) << i;
  // A change left open asks the operator to wait.
  at_station(1);
  pallet_change_incomplete = 1;
  pallet_ready_action(1);
  EXPECT_EQ(pallet_order[2], 0);
  pallet_change_incomplete = 0;
}

TEST_F(Rotary, RecoveryIsNeededOnlyUnclampedAndOffAStation) {
  struct row {
    int16_t zeroed;
    int32_t angle;
    int16_t drawbar;
    int16_t needed;
  } rows[] = {{-1, 0, 1, 0}, {-1, -45000, 1, -1}, {0, 0, 1, -1}, {0, 0, 0, 0}, {-1, -45000, 0, 0}};
  for (const row& r : rows) {
    changer_driver::set_axis_zeroed(PALLET_AXIS, r.zeroed);
    at_angle(r.angle);
    d.set_input(27, r.drawbar);
    EXPECT_EQ(pallet_changer_needs_recovery(), r.needed) << r.zeroed << " " << r.angle << " " << r.drawbar;
    // The zero return's shuttle test agrees: home unless a recovery is needed.
    EXPECT_EQ(pallet_shuttle_home(), r.needed ? 0 : 1);
  }
  d.set_param(PAR_PALLET_CHANGER_TYPE, 4);
  EXPECT_EQ(pallet_changer_needs_recovery(), 0);
}

TEST_F(Rotary, TheStationIndexUsesTheInPositionLimit) {
  const int32_t saved = get_axis_parameter(KIND_IN_POSITION_LIMIT, PALLET_AXIS);
  set_axis_parameter(KIND_IN_POSITION_LIMIT, PALLET_AXIS, 500);
  at_angle(-90000 + 400);
  EXPECT_EQ(get_rotary_station_index(), 2);
  at_angle(-90000 + 600);
  EXPECT_EQ(get_rotary_station_index(), -1);
  set_axis_parameter(KIND_IN_POSITION_LIMIT, PALLET_AXIS, saved);
}

}  // namespace
