// Travel limits in counts, the tool-change overtravel exception, the travel
// and limit-switch stops, the inhibit mask and the axis alarm tables.
#include <gtest/gtest.h>

#include "config.h"
#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/fault_alarm.h"
#include "executive/travel_limits.h"
#include "interpreter/motion_queue.h"
#include "machine_fixture.h"

namespace {

struct TravelLimits : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    reset_motion_queue();
    for (int16_t axis = 0; axis < 10; ++axis) {
      axis_par(KIND_MAX_TRAVEL, axis, 200000);
      axis_zeroed[axis].store(-1);
      axis_command_position[axis].store(-1000);
      axis_position_regs[axis][0].store(-1000);
    }
    machine_ready.store(1);
    init_travel_limits();
    shift_travel_limits();
  }
};

TEST_F(TravelLimits, LimitsInCountsShiftedByTheGridOffsets) {
  parameter(64, -3000);    // Z TOOL CHANGE OFFSET
  parameter(623, 90000);   // A PLUS TRAVEL LIMIT
  parameter(212, 45000);   // A TOOL CHANGE OFFSET
  parameter(630, 7000);    // T PLUS TRAVEL LIMIT
  init_travel_limits();
  EXPECT_EQ(axis_plus_limit[0], 0);
  EXPECT_EQ(axis_plus_limit[2], -3000);
  EXPECT_EQ(axis_plus_limit[3], 90000);
  EXPECT_EQ(axis_plus_limit[9], 7000);
  EXPECT_EQ(axis_minus_limit[1], -200000);
  parameter(278, CS3_GIMBAL_SPINDLE);
  init_travel_limits();
  EXPECT_EQ(axis_plus_limit[3], 45000);
  axis_grid_offset[1] = 500;
  shift_travel_limits();
  EXPECT_EQ(shifted_plus_limit[1], 500);
  EXPECT_EQ(shifted_minus_limit[1], -200500);
}

TEST_F(TravelLimits, TheLowestAxisBeyondItsLimitStopsEverything) {
  axis_command_position[1].store(10);  // Y beyond its plus limit 0
  axis_command_position[2].store(-300000);
  controller_mailbox.pending.store(1);
  axis_command_word[4].store(14);
  check_travel_limits();
  EXPECT_EQ(pending_fault_alarm.load(), 317);  // Y first
  EXPECT_EQ(axis_command_position[1].load(), 0);
  EXPECT_EQ(axis_position_regs[1][2].load(), 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(axis_command_word[4].load(), 0);
  EXPECT_EQ(motion_abort_word, -1);
}

TEST_F(TravelLimits, AxesThatMayStandBeyondAreDropped) {
  struct {
    int16_t axis;
    int32_t switches;
    int16_t zeroed;
    int16_t alarm;
  } rows[] = {
      {2, 0, -1, 318},
      {2, 0, 0, 0},                 // not zeroed
      {2, SW_DISABLED, -1, 0},
      {3, 0, -1, 0},                // above Z without CK TRAVL LIM
      {3, SW_CK_TRAVL_LIM, -1, 319},
      {5, SW_CK_TRAVL_LIM, -1, 0},  // C is not watched
  };
  for (const auto& r : rows) {
    pending_fault_alarm.store(0);
    axis_par(KIND_SWITCHES, r.axis, r.switches);
    axis_zeroed[r.axis].store(r.zeroed);
    axis_command_position[r.axis].store(1000);
    check_travel_limits();
    EXPECT_EQ(pending_fault_alarm.load(), r.alarm) << r.axis;
    axis_command_position[r.axis].store(-1000);
  }
  machine_ready.store(0);  // nothing while the servos are off
  axis_command_position[0].store(1000);
  pending_fault_alarm.store(0);
  check_travel_limits();
  EXPECT_EQ(pending_fault_alarm.load(), 0);
}

TEST_F(TravelLimits, AToolChangeMoveMayPassTheXLimit) {
  if constexpr (is_lathe) {
    GTEST_SKIP() << "the tool-change position is a MILL one";
  } else {
    parameter(210, 25000);  // X TOOL CHANGE OFFSET above X's plus limit
    queue_xy_machine_move(25000, 0);
    motion_queue_prep_index.store(0);
    EXPECT_EQ(allow_tool_change_overtravel(1, 0), 0);
    EXPECT_EQ(block_overtravel_permission(motion_queue[0]) & OVERTRAVEL_X, OVERTRAVEL_X);
    EXPECT_EQ(allow_tool_change_overtravel(-1, 0), -1);  // not below the minus limit
    EXPECT_EQ(allow_tool_change_overtravel(1, 2), -1);
    // The executor hands the permission over with the block; X reaches the offset.
    controller_mailbox.block_link = block_overtravel_permission(motion_queue[0]);
    axis_command_position[0].store(25000);
    axis_position_regs[0][0].store(25000);
    check_travel_limits();
    EXPECT_EQ(pending_fault_alarm.load(), 0);  // no 316
    EXPECT_EQ(overtravel_allowed, OVERTRAVEL_X);
    EXPECT_EQ(controller_mailbox.block_link, 0);
    EXPECT_EQ(machine_inhibit_mask & 1, 1);  // X stands beyond its travel
    // A program-side move is no tool-change move.
    clear_motion_block(0);
    EXPECT_EQ(allow_tool_change_overtravel(1, 0), -1);
  }
}

TEST_F(TravelLimits, XBackInsideClearsTheInhibitAndThePermission) {
  axis_par(KIND_EXACT_STOP_DIST, 0, 50);
  machine_inhibit_mask = 1;
  overtravel_allowed = OVERTRAVEL_X | OVERTRAVEL_Y;
  axis_position_regs[0][0].store(49);  // beyond by less than the exact-stop distance
  check_travel_limits();
  EXPECT_EQ(machine_inhibit_mask, 0);
  EXPECT_EQ(overtravel_allowed, OVERTRAVEL_Y);
  axis_position_regs[0][0].store(50);
  check_travel_limits();
  EXPECT_EQ(machine_inhibit_mask, 1);
}

TEST_F(TravelLimits, LimitSwitchesOfZeroedAxes) {
  struct {
    int16_t word;
    int16_t status;
    int32_t switches;
    int16_t zeroed;
    int16_t alarm;
  } rows[] = {
      {0, 0x2000, 0, -1, 145},
      {0, 0x0000, 0x100, -1, 145},  // INV HOME SW: a clear bit is tripped
      {0, 0x2000, 0x100, -1, 0},
      {2, 0x2000, 0, 0, 0},         // not zeroed
      {3, 0x2000, 0, -1, 0},        // A without ALM ON LM SW
      {3, 0x2000, 0x80000, -1, 148},
  };
  for (const auto& r : rows) {
    for (auto& w : controller_status_words) w.store(0);
    for (int16_t axis = 0; axis < 4; ++axis) axis_par(KIND_SWITCHES, axis, axis == r.word ? r.switches : 0);
    controller_status_words[r.word].store(r.status);
    axis_zeroed[r.word].store(r.zeroed);
    // The others read untripped.
    pending_fault_alarm.store(0);
    door_hold_active = 0;
    check_limit_switches();
    EXPECT_EQ(pending_fault_alarm.load(), r.alarm) << r.word << " " << r.status << " " << r.switches;
    if (r.alarm) {
      EXPECT_EQ(door_hold_active, -1);
      EXPECT_EQ(axis_zeroed[r.word].load(), 0);  // it must be zeroed again
    }
    axis_zeroed[r.word].store(-1);
  }
}

TEST_F(TravelLimits, InhibitMaskAndAlarmTables) {
  EXPECT_EQ(update_machine_inhibit_mask(11, 1, 3), 0x8);
  EXPECT_EQ(update_machine_inhibit_mask(12, 0, 0), 0x8);  // only read
  EXPECT_EQ(update_machine_inhibit_mask(11, 0, 3), 0);
  struct {
    int16_t axis, disabled, limit_switch, over_travel;
  } rows[] = {
      {0, 333, 145, 316}, {1, 334, 146, 317}, {2, 335, 147, 318}, {3, 336, 148, 319}, {4, 392, 191, 394},
      {5, 620, 274, 621}, {6, 664, 603, 600}, {7, 665, 604, 601}, {8, 666, 605, 602}, {9, 683, 671, 670},
      {10, 0, 0, 0},      {-1, 0, 0, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(axis_disabled_alarm(r.axis), r.disabled) << r.axis;
    EXPECT_EQ(axis_limit_switch_alarm(r.axis), r.limit_switch) << r.axis;
    EXPECT_EQ(axis_overtravel_alarm(r.axis), r.over_travel) << r.axis;
  }
}

}  // namespace
