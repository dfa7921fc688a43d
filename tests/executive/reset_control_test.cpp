// RESET: one alarm per press, E-STOP's alarm kept while the input is on, the
// servo-on once no alarm is left, the deferral while a device sequence runs,
// and the execution state it leaves.
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/reset.h"
#include "executive/startup.h"
#include "interpreter/run_state.h"
#include "interpreter/modal_state.h"
#include "machine_fixture.h"
#include "program/block_store.h"
#include "program/program_memory.h"

struct reset_control_test : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    input_on(14);
    input_on(10);
    for (int w = 0; w < 7; ++w) controller_status_words[w].store(int16_t(0x8000));
    parameter(278, 0x4000);
    device_sequence_flags = 0;
    drive_power_ok = -1;
    last_tick_seen = 0;
  }
};

TEST_F(reset_control_test, EachResetTakesBackTheNewestAlarmThenStartsTheServos) {
  post_alarm(201);
  post_alarm(202);
  reset_control();
  ASSERT_EQ(alarm_count, 1);
  EXPECT_EQ(alarm_list[0], 201);
  EXPECT_EQ(servo_on_pending, 0);
  reset_control();
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(servo_on_pending, 0);  // the alarm step comes before the servo-on
  reset_control();
  // no alarm, servos off, drives powered: the servos come on (the LATHE's at once)
  if constexpr (is_lathe) EXPECT_EQ(machine_ready.load(), 1);
  else EXPECT_EQ(servo_on_pending, -1);
}

TEST_F(reset_control_test, EmergencyStopAlarmStaysWhileTheInputIsOn) {
  post_alarm(107);
  input_on(8);
  reset_control();
  EXPECT_TRUE(alarm_listed(107));
  input_word.fetch_and(~(1u << (31 - input_bit_map[8])));
  reset_control();
  EXPECT_FALSE(alarm_listed(107));
}

TEST_F(reset_control_test, WaitsForARunningSequenceAndRunsLaterByItself) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE RESET has its own deferral (tests/lathe/lathe_reset_test_lathe.cpp)";
  feed_mode_word = 95;
  device_sequence_flags = 4;  // a tool-changer sequence runs
  reset_control();
  EXPECT_EQ(device_sequence_flags, 5);
  EXPECT_EQ(feed_mode_word, 95);  // nothing else was reset
  tick_count.store(1);
  run_periodic_service();
  EXPECT_EQ(feed_mode_word, 95);  // still waiting
  device_sequence_flags = 1;      // the sequence ended
  tick_count.store(2);
  run_periodic_service();
  EXPECT_EQ(feed_mode_word, 94);
  EXPECT_EQ(device_sequence_flags, 0);
}

TEST_F(reset_control_test, LeavesG94AndAnIdleMailbox) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE RESET leaves the feed mode to its interpreter";
  machine_ready.store(1);
  feed_mode_word = 95;
  restart_scan_flag = -1;
  controller_mailbox.pending.store(1);
  reset_control();
  EXPECT_EQ(feed_mode_word, 94);
  EXPECT_EQ(feed_mode_word_copy, 94);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(restart_scan_flag, 0);
  EXPECT_EQ(controller_mailbox.program_index, -1);
  EXPECT_EQ(controller_mailbox.memory_position, -1);
}

TEST_F(reset_control_test, SafetyCircuitAsksForTheEmergencyStopFirst) {
  parameter(57, 0x100);  // SAFETY CIRCUIT
  feed_mode_word = 95;
  reset_control();
  EXPECT_EQ(servo_on_pending, 0);
  EXPECT_EQ(machine_ready.load(), 0);
  estop_alarm_posted = 1;
  reset_control();
  if constexpr (is_lathe) EXPECT_EQ(machine_ready.load(), 1);
  else EXPECT_EQ(servo_on_pending, -1);
}

// RESET PROGRAM POINTER (setting 31) puts the editor back at the start of the
// last program; off, with no device-file program, the pointer stays.
TEST_F(reset_control_test, ResetProgramPointerFollowsSetting31) {
  const struct {
    int32_t setting31;
    bool back_at_start;
  } rows[] = {{1, true}, {0, false}};
  for (auto r : rows) {
    set_setting(31, r.setting31);
    const int32_t start = program_offsets[tail_program];
    edit_position = start + 40;
    screen_line_offsets[0] = start + 40;
    reset_control();
    EXPECT_EQ(edit_position, r.back_at_start ? start : start + 40) << r.setting31;
    EXPECT_EQ(screen_line_offsets[0], r.back_at_start ? start : start + 40) << r.setting31;
  }
}

// RESET RESETS OVERRIDE (setting 88) at 1 brings the overrides back to 100 %.
TEST_F(reset_control_test, ResetResetsOverridesWithSetting88) {
  const struct {
    int32_t setting88;
    int16_t feed, spindle, rapid;
  } rows[] = {{1, 100, 100, 100}, {0, 120, 80, 25}};
  for (auto r : rows) {
    set_setting(88, r.setting88);
    feed_override = 120;
    spindle_override = 80;
    rapid_override_pct = 25;
    reset_control();
    EXPECT_EQ(feed_override, r.feed) << r.setting88;
    EXPECT_EQ(spindle_override, r.spindle) << r.setting88;
    EXPECT_EQ(rapid_override_pct, r.rapid) << r.setting88;
  }
}
