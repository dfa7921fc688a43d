// The receiver pallet changer (type 2): the stages a change walks, its
// switch checks and schedule buttons, and the two-table step machine run as
// the controller side of commands 212 and 213 by the changer test driver.
#include <gtest/gtest.h>

#include <vector>

#include "../support/changer_driver.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/apc_sequence.h"

namespace {

int16_t driver_table = 1;
int16_t two_table_entry(int16_t) { return run_two_table_pallet_step(driver_table); }

struct Receiver : ::testing::Test {
  changer_driver d;

  void SetUp() override {
    clear_pallet_tables();
    reset_alarm_words();
    d.set_param(PAR_PALLET_CHANGER_TYPE, 2);
    d.set_param(PAR_NUMBER_OF_PALLETS, 2);
    d.set_param(PAR_PAL_POOL_PALLETS, 0);
    init_pallet_location_table();
    for (int16_t s = 121; s <= 128; ++s) set_setting(s, 50000);
    set_setting(129, 10000);   // the safe zone: X from 1.0
    set_setting(154, 200000);  // to 20.0
    for (int16_t s = 146; s <= 153; ++s) set_setting(s, 50000);
    current_display = 1;
    d.entry = two_table_entry;
  }
  void TearDown() override {
    d.set_param(PAR_PALLET_CHANGER_TYPE, 0);
    d.set_param(PAR_NUMBER_OF_PALLETS, 0);
    init_pallet_location_table();
  }
  // Pallet 1 or 2 on the receiver (away from home, its pin-clear on), or none (both home).
  void pallet_on_receiver(int16_t p) {
    d.set_inputs({{28, p != 1}, {23, p == 1}, {27, p != 2}, {24, p == 2}});
  }
  // Runs step 250 and the seventeen 251 of a change; the stages after each.
  std::vector<int16_t> walk(int16_t mcode, int32_t argument) {
    std::vector<int16_t> stages;
    run_apc_step(260, 50, 0);
    run_apc_step(250, mcode, argument);
    stages.push_back(apc_change.apc_change_stage);
    for (int i = 0; i < 17; ++i) {
      controller_mailbox.pending.store(0);  // the host completes each command at once
      run_apc_step(251, 50, 0);
      stages.push_back(apc_change.apc_change_stage);
    }
    return stages;
  }
};

TEST_F(Receiver, StagesOfEachKindOfChange) {
  struct row {
    const char* what;
    int16_t on_receiver;
    int16_t mcode;
    int32_t argument;
    std::vector<int16_t> stages;
    int16_t pallet_after;
  } rows[] = {
      {"M90 unloads pallet 1", 1, 90, -1, {2, 5, 10, 15, 20, 25, 37, 38, 39, 40, 45, 50, 55, 0, 0, 0, 0, 0}, 0},
      {"M50 onto an empty receiver", 0, 50, 2, {100, 102, 103, 104, 105, 106, 107, 45, 50, 55, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    pallet_on_receiver(r.on_receiver);
    d.set_inputs({{48, 1}, {22, 0}});
    if (r.on_receiver == 0) {
      // The door opens at stage 103; load_apc_pallet at 106 needs it open.
      run_apc_step(260, 50, 0);
    }
    std::vector<int16_t> stages;
    run_apc_step(250, r.mcode, r.argument);
    stages.push_back(apc_change.apc_change_stage);
    for (int i = 0; i < 17; ++i) {
      controller_mailbox.pending.store(0);
      if (apc_change.apc_change_stage == 104) d.set_input(48, 0);
      run_apc_step(251, 50, 0);
      stages.push_back(apc_change.apc_change_stage);
    }
    EXPECT_EQ(stages, r.stages);
    EXPECT_EQ(current_pallet, r.pallet_after);
    EXPECT_EQ(pallet_change_target, r.pallet_after);
    EXPECT_EQ(pallet_change_incomplete, 0);
    EXPECT_EQ(alarm_count, 0) << alarm_list[0];
  }
}

TEST_F(Receiver, ARequestedPalletAlreadyPinnedEndsTheChangeQuietly) {
  pallet_on_receiver(0);
  d.set_input(24, 1);  // pallet 2's pin-clear switch
  run_apc_step(250, 50, 2);
  EXPECT_EQ(apc_change.apc_change_stage, 55);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(Receiver, UnderGraphicsNothingIsPostedAndTheChangeEnds) {
  pallet_on_receiver(1);
  current_pallet = 1;
  current_display = DISPLAY_GRAPHICS;
  const auto stages = walk(50, -1);
  EXPECT_EQ(stages.front(), 55);
  EXPECT_EQ(stages[1], 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(read_output(37), 0);
  EXPECT_EQ(current_pallet, 1);
}

TEST_F(Receiver, NoScheduledPalletGives916) {
  pallet_on_receiver(1);
  d.set_input(48, 1);
  run_apc_step(250, 50, -1);
  EXPECT_EQ(alarm_list[0], ALARM_APC_NEGATIVE_PRIORITY_INDEX);
}

TEST_F(Receiver, UnknownStepGives948) {
  run_apc_step(252, 50, 0);
  EXPECT_EQ(alarm_list[0], ALARM_APC_SOFTWARE_ERROR);
}

// --- switch checks ---

TEST_F(Receiver, SwitchChecksFindThePalletAndTheirFaults) {
  struct row {
    const char* what;
    int32_t pallets;
    std::vector<std::pair<int16_t, int16_t>> inputs;  // home 28 27 36 35, pin-clear 23 24 33 34
    int16_t alarm;
    int16_t pallet;  // current_pallet after, -1 unchanged (kept at 9)
  } rows[] = {
      {"both home, one pin on", 2, {{28, 1}, {27, 1}, {23, 1}, {24, 0}}, ALARM_APC_PIN_CLEAR_HOME_FAULT, 0},
      {"pallet 2 away, pinned", 2, {{28, 1}, {27, 0}, {23, 0}, {24, 1}}, 0, 2},
      {"three of four away", 4, {{28, 0}, {27, 0}, {36, 0}, {35, 1}, {23, 0}, {24, 0}, {33, 0}, {34, 0}}, ALARM_APC_MISLOCATED_PALLET, -1},
      {"two pins on", 2, {{28, 0}, {27, 1}, {23, 1}, {24, 1}}, ALARM_APC_PIN_CLEAR_FAULT, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    d.set_param(PAR_NUMBER_OF_PALLETS, r.pallets);
    init_pallet_location_table();
    current_pallet = 9;
    pallet_change_incomplete = 0;
    for (const auto& [n, v] : r.inputs) d.set_input(n, v);
    EXPECT_EQ(check_apc_switches(), r.alarm);
    EXPECT_EQ(pallet_change_incomplete, r.alarm != 0 ? 1 : 0);
    EXPECT_EQ(current_pallet, r.pallet < 0 ? 9 : r.pallet);
  }
}

TEST_F(Receiver, PositionsLeftAtZeroGive911) {
  pallet_on_receiver(1);
  set_setting(125, 0);
  EXPECT_EQ(check_apc_switches(), ALARM_APC_POSITION_AT_ZERO);
}

TEST_F(Receiver, ScheduleButtonsToggleTheOrderOnce) {
  pallet_on_receiver(1);
  current_pallet = 1;
  // Button 2 seen released, then pressed and held: it acts once.
  pallet_button_bits = 0;
  poll_pallet_schedule_buttons();
  pallet_button_bits = 0x2;
  poll_pallet_schedule_buttons();
  EXPECT_EQ(pallet_order[1], 1);
  EXPECT_EQ(pallet_status[1], PALLET_STATUS_SCHEDULED);
  pallet_button_bits = 0x2;
  poll_pallet_schedule_buttons();
  EXPECT_EQ(pallet_order[1], 1);
  // Button 4 on a two-pallet changer does nothing.
  pallet_button_bits = 0;
  poll_pallet_schedule_buttons();
  pallet_button_bits = 0x8;
  poll_pallet_schedule_buttons();
  for (int i = 0; i < MAX_SCHEDULE_PALLETS; ++i) EXPECT_EQ(pallet_order[i], i == 1 ? 1 : 0);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(Receiver, TypeOnePosts955OnEveryScan) {
  d.set_param(PAR_PALLET_CHANGER_TYPE, 1);
  supervise_pallet_changer();
  EXPECT_EQ(alarm_list[0], ALARM_APC_INVALID_CHANGER_TYPE);
  reset_alarm_words();
  supervise_pallet_changer();
  EXPECT_EQ(alarm_list[0], ALARM_APC_INVALID_CHANGER_TYPE);
}

// --- the two-table step machine as the controller side ---

TEST_F(Receiver, StepZeroGives916AndAnUndeclaredTableSwitchesNothing) {
  set_apc_sequence_step(0);
  EXPECT_EQ(run_two_table_pallet_step(1), 1);
  EXPECT_EQ(alarm_list[0], ALARM_APC_NEGATIVE_PRIORITY_INDEX);
  reset_alarm_words();
  set_apc_sequence_step(130);
  driver_table = 3;
  EXPECT_EQ(d.run(0, 10), 1);
  driver_table = 1;
  EXPECT_EQ(alarm_list[0], ALARM_APC_TABLE_NOT_DECLARED);
  EXPECT_FALSE(d.any_output_touched());
}

struct TwoTable : Receiver {
  void SetUp() override {
    Receiver::SetUp();
    for (auto [n, v] : {std::pair<int16_t, int32_t>{316, 5}, {317, 5}, {318, 100}, {319, 40}, {320, 80}, {727, 10}})
      d.set_param(n, v);
    // The mechanism: the door follows output 21, the clamp output 1, the chain output 9 brings pallet 2 on.
    // Both door switches change on the same pass: a pass with neither on is a switch fault.
    d.when(21, 1, 48, 0, 3);
    d.when(21, 1, 47, 1, 3);
    d.when(21, 0, 47, 0, 3);
    d.when(21, 0, 48, 1, 3);
    d.when(1, 1, 49, 1, 2);
    d.when(1, 0, 49, 0, 2);
    d.when(9, 1, 27, 0, 3);
    d.when(9, 1, 24, 1, 20);
  }
  void TearDown() override {
    d.set_param(320, 0);
    Receiver::TearDown();
  }
  // Carries out the command the step left pending, as the APC's controller.
  void serve() {
    const int16_t cmd = controller_mailbox.command;
    if (controller_mailbox.pending.load() == 0) return;
    if (cmd == controller_apc_step_a || cmd == controller_apc_step_b) {
      driver_table = int16_t(cmd == controller_apc_step_a ? 1 : 2);
      d.run(0, 2000);
      driver_table = 1;
    }
    controller_mailbox.pending.store(0);
  }
};

TEST_F(TwoTable, AWholeChangeOntoAnEmptyReceiverEndsAtStageZero) {
  pallet_on_receiver(0);
  d.set_inputs({{48, 1}, {47, 0}, {22, 0}, {49, 0}});
  pallet_order[1] = 1;
  pallet_status[1] = PALLET_STATUS_SCHEDULED;
  run_apc_step(260, 50, 0);
  run_apc_step(250, 50, -1);
  serve();
  for (int i = 0; i < 17; ++i) {
    run_apc_step(251, 50, 0);
    serve();
  }
  EXPECT_EQ(alarm_count, 0) << alarm_list[0];
  EXPECT_EQ(apc_change.apc_change_stage, 0);
  EXPECT_EQ(current_pallet, 2);
  EXPECT_EQ(pallet_status[1], PALLET_STATUS_LOADED);
  EXPECT_EQ(pallet_order[1], 0);
  EXPECT_EQ(pallet_usage[1], 1);
  EXPECT_EQ(get_apc_sequence_step(), 0);
  EXPECT_EQ(read_input_bank2(16), 1);  // input 48: the door closed again
}

TEST_F(TwoTable, TheSettleAfterAChainMoveIsCappedAt50Passes) {
  pallet_on_receiver(0);
  d.set_inputs({{48, 0}, {47, 1}, {49, 1}});
  set_apc_sequence_step(270);
  ASSERT_EQ(d.run(0, 2000), 1);
  EXPECT_EQ(alarm_count, 0) << alarm_list[0];
  const int32_t motor_off = d.changed_at(9, 0);
  ASSERT_GT(motor_off, 0);
  EXPECT_EQ(d.pass - motor_off, 50);
}

TEST_F(TwoTable, AnEarlyArrivalIsAPinClearFault) {
  pallet_on_receiver(0);
  d.set_inputs({{48, 0}, {47, 1}, {49, 1}});
  d.responders.clear();
  d.when(9, 1, 24, 1, 2);  // long before the chain's minimum time
  set_apc_sequence_step(270);
  ASSERT_EQ(d.run(0, 2000), 1);
  EXPECT_EQ(alarm_list[0], ALARM_APC_PIN_CLEAR_FAULT);
  EXPECT_EQ(read_output(9), 0);  // the chain stopped
}

}  // namespace
