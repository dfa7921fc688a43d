// The cage changer's recovery (type 10): the evaluation's choices, the
// pocket matching's waits, the automatic recovery's return to the pocket it
// began at, the shuttle's F1 with no tool, and the motor carousel's
// positioning watchdog (also across a wrap of tick_count).
#include <gtest/gtest.h>

#include "../support/changer_driver.h"
#include "executive/check_words.h"
#include "executive/global_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "offsets/pocket_table.h"
#include "program/program_memory.h"
#include "tc_recovery_support.h"
#include "toolchanger/cage_changer.h"
#include "toolchanger/tool_changer.h"

using namespace tc_recovery_test;

namespace {

constexpr int16_t IN_POCKET_UP = 1, IN_POCKET_DOWN = 2, IN_POCKET_ONE = 3, IN_MOVING = 5, IN_ARM_AT_ORIGIN = 44,
                  IN_ARM_AT_CLAMP = 45, IN_SHUTTLE_AWAY = 46;
constexpr int16_t OUT_POCKET_DOWN = 26;

struct CageRecovery : ::testing::Test {
  changer_driver d;
  int32_t saved_type = 0, saved_carousel = 0;
  void SetUp() override {
    saved_carousel = par<PAR_CAROUSEL_TYPE>();
    d.set_param(PAR_CAROUSEL_TYPE, 0);  // motor carousel
    saved_type = start_recovery_fixture(d, 10);
    reset_tool_changer_words();
    ready_machine_for_recovery(d);
    // At rest: pocket up, arm at origin, shuttle home, carousel at pocket 1.
    d.set_inputs({{IN_POCKET_UP, 1}, {IN_POCKET_DOWN, 0}, {IN_POCKET_ONE, 0}, {IN_MOVING, 0},
                  {IN_ARM_AT_ORIGIN, 1}, {IN_ARM_AT_CLAMP, 0}, {IN_SHUTTLE_AWAY, 0}});
    d.set_output(OUT_POCKET_DOWN, 0);
    shuttle_tool = 0;
    staging_tool = 0;
  }
  void TearDown() override {
    d.set_param(PAR_TOOL_CHANGER_TYPE, saved_type);
    d.set_param(PAR_CAROUSEL_TYPE, saved_carousel);
    shuttle_tool = 0;
    staging_tool = 0;
  }
  void pass() {
    tick_count.fetch_add(1);
    run_tc_recovery();
  }
};

TEST_F(CageRecovery, TheEvaluationOffersTheAutomaticRecoveryOnlyOnACleanPicture) {
  for (int16_t p = 1; p <= 4; ++p) pocket_tool_table[p] = int16_t(10 + p);
  struct row {
    const char* name;
    int16_t shuttle, staging, shuttle_away, arm_away, bits, step;
  } rows[] = {
      {"nothing recorded", 0, 0, 0, 0, 0x00, 500},
      {"staging tool, shuttle home", 0, 12, 0, 0, 0x00, 500},
      {"shuttle tool, shuttle home", 13, 0, 0, 0, 0x02, 400},
      {"staging tool, shuttle out", 0, 12, 1, 0, 0x04, 400},
      {"both tools", 13, 12, 0, 0, 0x0a, 400},
      {"tool without a pocket", 0, 77, 0, 0, 0x10, 400},
      {"arm away", 0, 0, 0, 1, 0x01, 400},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    shuttle_tool = r.shuttle;
    staging_tool = r.staging;
    tool_in_spindle.store(0);
    d.set_input(IN_SHUTTLE_AWAY, r.shuttle_away);
    d.set_input(IN_ARM_AT_ORIGIN, r.arm_away ? 0 : 1);
    tc_recovery_step = 300;
    pass();
    pass();
    EXPECT_EQ(cage_condition_bits, r.bits);
    EXPECT_EQ(tc_recovery_step, r.step);
  }
}

TEST_F(CageRecovery, BothToolsRecordedOfferOnlyManualRecoveryAndExit) {
  pocket_tool_table[2] = 12;
  shuttle_tool = 13;
  staging_tool = 12;
  tc_recovery_step = 300;
  pass();
  pass();
  ASSERT_EQ(tc_recovery_step, 400);
  pass();
  EXPECT_TRUE(screen_shows("(M) Manual recovery"));
  EXPECT_TRUE(screen_shows("(E) Exit recovery"));
  EXPECT_FALSE(screen_shows("(A) Automatic recovery"));
  struct row {
    const char* typed;
    int16_t step;
  } rows[] = {{"A", 400}, {"e", 80}, {"m", 410}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    tc_recovery_step = 400;
    type_line(r.typed);
    pass();
    EXPECT_EQ(tc_recovery_step, r.step);
    EXPECT_EQ(input_line_length, 0);
  }
}

TEST_F(CageRecovery, Step126WaitsForTheDownSwitch) {
  pocket_tool_table[3] = 21;
  tc_current_pocket = 3;
  cage_return_tool = 21;
  cage_return_pocket = 3;
  // Commanded down, neither switch made: the step waits.
  d.set_output(OUT_POCKET_DOWN, 1);
  d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 0}});
  tc_recovery_step = 126;
  pass();
  pass();
  EXPECT_EQ(tc_recovery_step, 126);
  // Up again: the pocket is commanded down and step 127 waits for its switch.
  d.set_output(OUT_POCKET_DOWN, 0);
  d.set_input(IN_POCKET_UP, 1);
  pass();
  EXPECT_EQ(tc_recovery_step, 127);
  EXPECT_EQ(read_output(OUT_POCKET_DOWN), 1);
  for (int i = 0; i < 10; ++i) pass();
  EXPECT_EQ(tc_recovery_step, 127);
  d.set_inputs({{IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}});
  pass();
  EXPECT_EQ(tc_recovery_step, 130);
}

TEST_F(CageRecovery, TheAutomaticRecoveryReturnsToItsSavedPocketOnlyAboveOne) {
  struct row {
    int16_t auto_flag, saved, step, request;
  } rows[] = {{1, 3, 103, 3}, {1, 1, 600, 0}, {0, 3, 80, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.auto_flag) + "/" + std::to_string(r.saved));
    recovery_position_request = 0;
    cage_auto_flag = r.auto_flag;
    cage_saved_pocket = r.saved;
    tc_recovery_step = 98;
    pass();
    EXPECT_EQ(tc_current_pocket, 1);
    EXPECT_EQ(tc_recovery_step, r.step);
    EXPECT_EQ(recovery_position_request, r.request);
  }
}

TEST_F(CageRecovery, F1WithAnEmptyShuttleGivesTheManualStepWithFault15) {
  d.set_inputs({{IN_SHUTTLE_AWAY, 1}, {IN_POCKET_UP, 0}, {IN_POCKET_DOWN, 1}});
  d.set_output(OUT_POCKET_DOWN, 1);
  shuttle_tool = 0;
  tc_recovery_step = 58;
  current_key = KFUN1;
  pass();
  EXPECT_EQ(tc_recovery_step, 58);
  EXPECT_EQ(tc_recovery_fault_code, 15);
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(queued(), "");
}

TEST_F(CageRecovery, ThePositioningWatchdogExpiresAfterItsAllowanceAlsoAcrossAWrap) {
  struct row {
    uint32_t start;
  } rows[] = {{1000}, {0xFFFFFF00u}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.start);
    tick_count.store(r.start);
    tc_recovery_step = 710;
    pass();  // armed with 500 ticks at the first homing
    ASSERT_EQ(tc_recovery_step, 711);
    for (int i = 0; i < 500; ++i) pass();
    EXPECT_EQ(tc_recovery_step, 711);  // 500 ticks after the arming: not yet past
    // The carousel starts to move: the watchdog restarts with 250 ticks.
    d.set_input(IN_MOVING, 1);
    pass();
    for (int i = 0; i < 250; ++i) pass();
    EXPECT_EQ(tc_recovery_step, 711);
    pass();  // 251 ticks after the change: past the deadline
    EXPECT_EQ(tc_recovery_step, 58);
    EXPECT_EQ(tc_recovery_fault_code, 1);
    EXPECT_EQ(cage_error_word, 625);
    d.set_input(IN_MOVING, 0);
  }
  // A result before the expiry ends the homing at step 98.
  tc_recovery_step = 710;
  pass();
  recovery_position_result = 1;
  pass();
  EXPECT_EQ(tc_recovery_step, 98);
}

}  // namespace
