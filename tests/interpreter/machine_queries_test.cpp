// Machine-state queries: the busy tests, the zeroing checks, the program
// lookup by number, the rapid override and the beep request.
#include "interpreter_support.h"

#include "executive/controller_mailbox.h"
#include "executive/devices/keypad_link.h"
#include "executive/jog_selection.h"
#include "executive/machine_services.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "program/directory.h"
#include "screen/status_bar.h"

namespace {

using MachineQueries = interpreter_test;

}  // namespace

// Busy here comes from main_loop_read_index differing from motion_queue_read_index. With 1 against
// 0 the machine is busy, and once the copy is also 1 it is idle again.
TEST_F(MachineQueries, BusyInThePassInWhichTheReadIndexMoved) {
  EXPECT_EQ(is_machine_busy(), 0);
  motion_queue_read_index.store(1);  // the executor took a record
  // These two queries answer -1 for yes and 0 for no, so callers must not compare them with 1.
  EXPECT_EQ(is_machine_busy(), -1);
  EXPECT_EQ(is_machine_in_motion(), -1);
  main_loop_read_index = 1;  // the end of the pass takes the copy
  EXPECT_EQ(is_machine_busy(), 0);
}

TEST_F(MachineQueries, BusyTestsInTheirOrder) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL tests; the LATHE bodies (src/lathe/interpreter/machine_state.cpp) are tested in tests/lathe/block_layer_test_lathe.cpp";
  struct row {
    const char* state;
    void (*set)();
    int16_t busy, in_motion;
  };
  // Some rows set two states to fix which test wins. A moved read index alone would mean busy, yet
  // with machine_ready at 0 the answer is 0. A pending controller command means busy, but not with
  // this value in controller_jog_word. Waiting records mean busy, but not with execution_state at
  // 98. The single-block row is the one where the two queries differ.
  const row rows[] = {
      {"nothing", [] {}, 0, 0},
      {"tool changer step", [] { tool_changer_step = 1; }, -1, -1},
      {"emergency stop", [] { machine_ready.store(0), motion_queue_read_index.store(3); }, 0, 0},
      {"Y under manual control", [] { axis_state_words[AXIS_Y].store(AXIS_MANUAL_MOTION); }, -1, -1},
      {"manual motion set up", [] { controller_jog_word = int32_t(0xFF000000u), controller_mailbox.pending.store(1); }, 0, 0},
      {"records not sent", [] { motion_queue_count.store(2), motion_queue_sent_count.store(1); }, -1, -1},
      {"at a single-block stop",
       [] { motion_queue_count.store(2), executing_block_state.store(2); }, -1, 0},
      {"feed hold", [] { motion_queue_count.store(2), execution_state = 98; }, 0, 0},
      {"controller command", [] { controller_mailbox.pending.store(1); }, -1, -1},
      {"second controller command", [] { controller_mailbox_pending_2.store(1); }, -1, -1},
  };
  for (const row& r : rows) {
    // SetUp must come before set(), so that a row starts from the idle machine and inherits
    // nothing from the row above.
    SetUp();
    r.set();
    EXPECT_EQ(is_machine_busy(), r.busy) << r.state;
    EXPECT_EQ(is_machine_in_motion(), r.in_motion) << r.state;
  }
}

TEST_F(MachineQueries, NoZeroNamesTheFirstAxisInUseNotZeroed) {
  install_english();
  // With axes 2 to 9 disabled, X and Y alone remain in use, so one missing zero decides the result
  // and the name in the message.
  for (int16_t axis = 2; axis < 10; ++axis) set_axis_parameter(KIND_SWITCHES, axis, SW_DISABLED);
  clear_axes_zeroed();
  axis_zeroed[AXIS_X].store(-1);
  EXPECT_EQ(all_axes_zeroed(), 0);
  // The two queries have opposite senses: require_axes_zeroed gives 0 when all is well and -1
  // after writing the message, while all_axes_zeroed gives 1 when all is well.
  EXPECT_EQ(require_axes_zeroed(), -1);
  EXPECT_STREQ(message_line_text, "NO ZERO Y ");
  axis_zeroed[AXIS_Y].store(-1);
  EXPECT_EQ(require_axes_zeroed(), 0);
  EXPECT_EQ(all_axes_zeroed(), 1);
}

TEST_F(MachineQueries, ClearingTheZeroesCountsDisabledAxesAndTheCarouselAsZeroed) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL tests; the LATHE bodies (src/lathe/interpreter/machine_state.cpp) are tested in tests/lathe/block_layer_test_lathe.cpp";
  set_axis_parameter(KIND_SWITCHES, AXIS_C, SW_DISABLED);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 3);
  // Starting with the flags at -1 makes X's later 0 proof that the call cleared it, while C and B
  // must still read -1 afterwards.
  for (auto& z : axis_zeroed) z.store(-1);
  clear_axes_zeroed();
  EXPECT_EQ(axis_zeroed[AXIS_X].load(), 0);
  EXPECT_EQ(axis_zeroed[AXIS_C].load(), -1);
  EXPECT_EQ(axis_zeroed[AXIS_B].load(), -1);  // the carousel on the fifth axis
}

TEST_F(MachineQueries, MacroProgramsAreFoundOnlyWhenUnlockedOrAskedForAll) {
  const int16_t index = insert_directory_entry(9001, 6, true);
  ASSERT_GT(index, 0);
  // The lock hides 9001 from a lookup whose second argument is 0; passing 1 finds it regardless. A
  // miss is -1, never 0.
  set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 1);
  EXPECT_EQ(find_program_by_number(9001, 0), -1);
  EXPECT_EQ(find_program_by_number(9001, 1), index);
  set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 0);
  EXPECT_EQ(find_program_by_number(9001, 0), index);
  EXPECT_EQ(find_program_by_number(1234, 1), -1);
  EXPECT_EQ(find_program_by_number(-1, 1), -1);  // the MDI program is not looked up
}

TEST_F(MachineQueries, TheRapidOverrideWaitsDuringFeedHoldExceptForZero) {
  // Starting from 0 lets the refused 50 show as no change. During the hold, zero still gets
  // through as state 1, and after the hold 25 gives state 3.
  controller_override_state = 0;
  hold_request = -1;
  set_rapid_override(50);
  EXPECT_EQ(controller_override_state, 0);
  set_rapid_override(0);
  EXPECT_EQ(controller_override_state, 1);
  hold_request = 0;
  set_rapid_override(25);
  EXPECT_EQ(controller_override_state, 3);
}

TEST_F(MachineQueries, ClearingTheCycleStopsTheReadAhead) {
  cycle_running = 1;
  read_ahead_running = 1;
  // One call must drop both flags; if read_ahead_running stayed set, blocks could still be read
  // for a cycle that has ended.
  clear_cycle_running();
  EXPECT_EQ(cycle_running, 0);
  EXPECT_EQ(read_ahead_running, 0);
}

TEST_F(MachineQueries, TheBeepRequestEndsAfter250Ticks) {
  // The first service call turns -2 into -3 and starts the time at tick 1000. At 1249 only 249
  // ticks have passed, so the beep goes on; at 1250 the difference reaches 250 and the request
  // returns to 0.
  beep_request = -2;
  tick_count.store(1000);
  service_beep_request();
  EXPECT_EQ(beep_request, -3);
  tick_count.store(1249);
  service_beep_request();
  EXPECT_EQ(beep_request, -3);
  tick_count.store(1250);
  service_beep_request();
  EXPECT_EQ(beep_request, 0);
}
