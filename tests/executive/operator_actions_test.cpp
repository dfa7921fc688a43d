// Refusal checks, the internal 'Z' and dwell blocks, and the feed and spindle
// overrides from the keys and the jog handle.
#include <gtest/gtest.h>

#include <cstring>

#include "diagnostics/tool_load.h"
#include "exec_core_fixture.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/door_supervision.h"
#include "executive/devices/keypad_link.h"
#include "executive/jog_away.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "pages/operator_pages.h"
#include "screen/status_bar.h"

namespace {

// Each case starts with English texts, an empty motion queue and a blank message line. The base
// SetUp runs first, so these settings go on top of whatever it prepares.
struct OperatorActions : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    reset_motion_queue();
    message_line_text[0] = 0;
  }
  // Returned as a std::string so that EXPECT_EQ compares the characters and not two addresses.
  static std::string message() { return message_line_text; }
};

TEST_F(OperatorActions, RefusalsInTheirOrder) {
  // The first four rows hold several reasons for refusal at once and drop them one by one, so the
  // message tells which check comes first: alarm, servo, mode, then busy. The last two rows have
  // no reason left and must return 0 with a blank line.
  struct {
    int16_t alarms, ready, mode_asked, mode;
    bool busy;
    int16_t result;
    const char* message;
  } rows[] = {
      {1, 0, 2, MODE_MEM, true, -1, "ALARM ON"},
      {0, 0, 2, MODE_MEM, true, -1, "SERVO IS OFF"},
      {0, 1, 2, MODE_MEM, true, -1, "WRONG MODE"},
      {0, 1, -1, MODE_MEM, true, -1, "WAIT OR RESET"},  // any mode; then busy
      {0, 1, MODE_MEM, MODE_MEM, false, 0, ""},
      {0, 1, -1, MODE_JOG, false, 0, ""},
  };
  for (const auto& r : rows) {
    alarm_count = r.alarms;
    machine_ready.store(r.ready);
    operating_mode = r.mode;
    controller_mailbox.pending.store(r.busy ? 1 : 0);
    message_line_text[0] = 0;
    // A mode_asked of -1 accepts any mode, which is how the JOG row passes without naming JOG.
    EXPECT_EQ(refuse_if_alarm_or_busy(r.mode_asked), r.result) << r.message;
    EXPECT_EQ(message(), r.message);
  }
  // Without the busy step a busy machine is allowed.
  alarm_count = 0;
  // The same pending word that gave "WAIT OR RESET" above; refuse_if_alarm must not look at it.
  controller_mailbox.pending.store(1);
  EXPECT_EQ(refuse_if_alarm(-1), 0);
  controller_mailbox.pending.store(0);
}

TEST_F(OperatorActions, DwellRangeAndInternalBlocks) {
  // The accepted range ends at 999999, so 1000000 and -1 each lie one step outside it, and both
  // return the code 324 instead of 0.
  EXPECT_EQ(queue_dwell_block(1000000), 324);
  EXPECT_EQ(queue_dwell_block(-1), 324);
  EXPECT_EQ(motion_queue_count.load(), 0);  // nothing queued
  EXPECT_EQ(queue_dwell_block(999999), 0);
  EXPECT_EQ(motion_queue[0].letter, 'P');
  EXPECT_EQ(motion_queue[0].code, 100);
  EXPECT_EQ(motion_queue[0].value, 999999);
  // The accepted dwell took entry 0, so this block lands in entry 1. Both carry code 100, and only
  // the letter tells them apart.
  queue_internal_z_block();
  EXPECT_EQ(motion_queue[1].letter, 'Z');
  EXPECT_EQ(motion_queue[1].code, 100);
  EXPECT_EQ(motion_queue[1].value, 0);
  EXPECT_EQ(motion_queue_count.load(), 2);
}

TEST_F(OperatorActions, FeedKeysClampAndCapTheCoarsestJog) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE caps only in its jog modes (tests/lathe/modes_overrides_test_lathe.cpp)";
  // Results are first held within 0 to 999: 995 + 10 gives 999 and 5 - 10 gives 0. At jog rate
  // 1000 while jogging, a lower cap applies, 200 or, with the metric setting, 590: 195 + 10 = 205
  // becomes 200 and 585 + 10 = 595 becomes 590. Without jogging, or at rate 100, the 205 stands.
  struct {
    int16_t start, delta, rate, mode, metric, away;
    int16_t result;
  } rows[] = {
      {995, 10, 1, MODE_MEM, 0, 0, 999},
      {5, -10, 1, MODE_MEM, 0, 0, 0},
      {195, 10, 1000, MODE_JOG, 0, 0, 200},
      {585, 10, 1000, MODE_JOG, 1, 0, 590},
      {195, 10, 1000, MODE_CONV_JOG, 0, 0, 200},
      {195, 10, 1000, MODE_MEM, 0, 1, 200},  // jogging away from a program
      {195, 10, 1000, MODE_MEM, 0, 0, 205},  // not jogging
      {195, 10, 100, MODE_JOG, 0, 0, 205},   // a finer jog rate
      {190, 5, 1000, MODE_JOG, 0, 0, 195},   // below the cap
  };
  for (const auto& r : rows) {
    feed_override = r.start;
    jog_rate = r.rate;
    operating_mode = r.mode;
    jog_away_state = r.away;
    setting(SETTING_DIMENSIONING, r.metric);
    change_feed_override(r.delta);
    EXPECT_EQ(feed_override, r.result) << r.start << " " << r.delta << " mode " << r.mode;
  }
}

TEST_F(OperatorActions, FeedOverrideReachesTheController) {
  feed_override = 150;
  apply_feed_override();
  EXPECT_EQ(applied_feed_override, 150);
  // The word holds the factor in units of 1/65536, so 100 % is 65536 and 150 % is 98304.
  EXPECT_EQ(controller_feed_override_word, 150 * 65536 / 100);
  // Held by a door hold or the dry-run override: nothing sent.
  feed_override = 80;
  // The request of 80 stays in feed_override while the applied value keeps its 150, so the two may
  // differ as long as the hold lasts.
  dryrun_override = -1;
  apply_feed_override();
  EXPECT_EQ(applied_feed_override, 150);
}

TEST_F(OperatorActions, AboveTheLoadLimitOnlyALowerFeedIsTaken) {
  // The limit is looked up by the tool in the spindle, hence entry 3 of the limit table; a load of
  // 80 against 50 is over it.
  tool_in_spindle.store(3);
  tool_load_limit[3] = 50;
  spindle_load_pct = 80;
  load_limit_active = -1;
  applied_feed_override = 100;
  feed_override = 110;
  // The request is compared with the applied value: 110 is above 100 and is refused, while the 90
  // below is a reduction and passes although the load is still too high.
  apply_feed_override_under_load_limit();
  EXPECT_EQ(message(), "TOOL OVERLOAD");
  EXPECT_EQ(feed_override, 100);  // springs back
  feed_override = 90;
  apply_feed_override_under_load_limit();
  EXPECT_EQ(applied_feed_override, 90);
  EXPECT_EQ(saved_feed_override, 90);
  EXPECT_EQ(controller_feed_override_word, 58982);  // 90 x 655.36 rounded
  // At or below the limit any value is taken.
  spindle_load_pct = 50;
  // The load now equals the limit of 50, which does not count as over, so the raise from 90 to 120
  // passes.
  feed_override = 120;
  apply_feed_override_under_load_limit();
  EXPECT_EQ(applied_feed_override, 120);
}

TEST_F(OperatorActions, HandleRaiseOverTheLoadLimitSpringsBack) {
  tool_in_spindle.store(1);
  tool_load_limit[1] = 40;
  spindle_load_pct = 70;
  load_limit_active = -1;
  feed_override = applied_feed_override = 100;
  feed_by_handle = -1;
  handle_scroll_reference = 0;
  // The step is the reference minus the count: 0 - (-5) = +5 asks for 105, which the load limit
  // refuses.
  jog_handle_count.store(-5);  // five counts up
  adjust_override_by_handle();
  EXPECT_EQ(feed_override, 100);
  EXPECT_EQ(message(), "TOOL OVERLOAD");
  // The reference moves even though the turn was refused; otherwise the same five counts would be
  // applied again on the next call.
  EXPECT_EQ(handle_scroll_reference, -5);
  jog_handle_count.store(0);  // five counts down: taken
  // The reference is -5 and the count 0, so the step is -5 and 100 becomes 95.
  adjust_override_by_handle();
  EXPECT_EQ(feed_override, 95);
  EXPECT_EQ(applied_feed_override, 95);
  EXPECT_EQ(keypad_signal, 105);
  jog_handle_count.store(0);
}

TEST_F(OperatorActions, SpindleOverrideKeysAndTheirLocks) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE body is spindle_override_key (tests/lathe/modes_overrides_test_lathe.cpp)";
  // The keys step by 10 within 0 to 999, and KSPINH returns to 100. The row with both the lock
  // setting and flag 0x40 shows that the wait message comes before the lock message. In the last
  // row the key's own step is dropped and the spindle takes the feed override's 130.
  struct {
    int16_t start, key;
    int16_t lock_setting, lock_bit, sequence_flags, feed_to_spindle;
    int16_t result;
    const char* message;
  } rows[] = {
      {100, KSPINP, 0, 0, 0, 0, 110, ""},
      {995, KSPINP, 0, 0, 0, 0, 999, ""},
      {5, KSPINM, 0, 0, 0, 0, 0, ""},
      {50, KSPINH, 0, 0, 0, 0, 100, ""},
      {100, KSPINP, 1, 0, 0, 0, 100, "FUNCTION LOCKED"},
      {100, KSPINP, 0, 0x20, 0, 0, 100, "FUNCTION LOCKED"},
      {100, KSPINP, 1, 0, 0x40, 0, 100, "WAIT OR RESET"},
      {100, KSPINP, 0, 0, 0, 1, 130, ""},  // setting 144: the spindle follows the feed override
  };
  for (const auto& r : rows) {
    spindle_override = r.start;
    feed_override = 130;
    setting(SETTING_SPINDLE_OVERRIDE_LOCK, r.lock_setting);
    setting(SETTING_FEED_TO_SPINDLE, r.feed_to_spindle);
    override_lock_word = r.lock_bit;
    device_sequence_flags = r.sequence_flags;
    message_line_text[0] = 0;
    change_spindle_override(r.key);
    EXPECT_EQ(spindle_override, r.result) << r.start << " " << r.key;
    EXPECT_EQ(message(), r.message);
  }
  device_sequence_flags = 0;
  override_lock_word = 0;
}

TEST_F(OperatorActions, SpindleKeysInG95RenewTheFeedWord) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE keeps no per-revolution feed word";
  setting(SETTING_SPINDLE_OVERRIDE_LOCK, 0);
  feed_mode_word_copy = 95;
  feed_override = 50;
  spindle_override = 90;
  // The key raises the spindle from 90 to 100 %. In G95 the feed word carries both overrides, so
  // 1.00 x 0.50 x 65536 gives 32768.
  change_spindle_override(KSPINP);  // 100 % x 50 %
  EXPECT_EQ(controller_feed_override_word, 32768);
}

TEST_F(OperatorActions, HandleTogglesRefuseInTheirOrder) {
  // The first four rows remove one obstacle at a time: setting 104, then the toggle's own lock (20
  // for the spindle, 19 for the feed), then a jogging axis. The dry run is a reason for the feed
  // handle only, and in JOG the toggle stays off without a message.
  struct {
    bool spindle;
    int16_t s104, lock, jog_state, dry, mode;
    const char* message;
    int16_t on;
  } rows[] = {
      {true, 1, 1, 1, 0, MODE_MEM, "SETTING 104 ON ", 0},
      {true, 0, 1, 1, 0, MODE_MEM, "SETTING 20 ON  ", 0},
      {false, 0, 1, 1, 0, MODE_MEM, "SETTING 19 ON  ", 0},
      {true, 0, 0, 1, 0, MODE_MEM, "NOT AVAILABLE", 0},
      {false, 0, 0, 0, -1, MODE_MDI, "DRYRUN OVERRIDE", 0},
      {true, 0, 0, 0, -1, MODE_MDI, "", -1},  // the dry run does not stop the spindle handle
      {true, 0, 0, 0, 0, MODE_JOG, "", 0},    // JOG: nothing
      {false, 0, 0, 0, 0, MODE_MEM, "", -1},
  };
  for (const auto& r : rows) {
    feed_by_handle = spindle_by_handle = 0;
    setting(SETTING_JOG_HANDLE_SNGL_BLK, r.s104);
    setting(r.spindle ? SETTING_SPINDLE_OVERRIDE_LOCK : SETTING_FEED_OVERRIDE_LOCK, r.lock);
    axis_jog_states[2] = r.jog_state;
    dryrun_override = r.dry;
    operating_mode = r.mode;
    message_line_text[0] = 0;
    // The count differs from the reference so that the check below can tell whether turning on
    // took over the present handle position. Without that, old turns of the handle would count as
    // a step.
    jog_handle_count.store(7);
    handle_scroll_reference = 0;
    if (r.spindle)
      toggle_spindle_by_handle();
    else
      toggle_feed_by_handle();
    EXPECT_EQ(message(), r.message);
    EXPECT_EQ(r.spindle ? spindle_by_handle : feed_by_handle, r.on) << r.message;
    EXPECT_EQ(r.spindle ? feed_by_handle : spindle_by_handle, 0);
    if (r.on) {
      EXPECT_EQ(handle_scroll_reference, 7);  // the reference taken as it turns on
    }
  }
  axis_jog_states[2] = 0;
  jog_handle_count.store(0);
}

TEST_F(OperatorActions, HandleStepsTheChosenOverride) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE handwheel ignores the program's override lock";
  feed_by_handle = -1;
  setting(SETTING_FEED_TO_SPINDLE, 1);
  handle_scroll_reference = 10;
  jog_handle_count.store(0);  // ten counts
  // Reference 10 minus count 0 is a step of +10, taking the feed from 100 to 110.
  adjust_override_by_handle();
  EXPECT_EQ(feed_override, 110);
  EXPECT_EQ(spindle_override, 110);  // setting 144
  EXPECT_EQ(applied_feed_override, 110);
  // Reversed crank: the same turn lowers it.
  parameter(57, CS1_REVERSE_CRANK_DIR);
  // The call before moved the reference to 0, so it is set back to 10 to repeat the same turn.
  // With the crank reversed the step is -10 and 110 returns to 100.
  handle_scroll_reference = 10;
  adjust_override_by_handle();
  EXPECT_EQ(feed_override, 100);
  // The program's lock: refused, the reference still follows the handle.
  override_lock_word = 0x20;
  handle_scroll_reference = 10;
  adjust_override_by_handle();
  EXPECT_EQ(feed_override, 100);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
  EXPECT_EQ(handle_scroll_reference, 0);
  override_lock_word = 0;
}

}  // namespace
