// Jogging with the remote jog handle: the shuttle's tick rates and steps, the
// increment keys under setting 163, the axis selector walk, the handle
// service through the periodic service, and the jogging page's soft keys.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/keys.h"
#include "executive/controller_registers.h"
#include "executive/devices/keypad_link.h"
#include "executive/key_codes.h"
#include "executive/periodic_service.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "pages/axis_positions.h"
#include "pendant_support.h"

namespace {

using pendant_test::pendant_fixture;

struct remote_jog_jogging : pendant_fixture {};

// The shuttle reads 0 to 40 with its centre at 20. Positions the same distance either side share
// period and step: 10 and 30 both give 64 calls and step 32, and differ only in the sign returned.
struct shuttle_case {
  uint8_t position;
  int period;         // calls per tick
  int16_t step;       // shuttle_step after a tick
  int16_t direction;  // what a tick returns
};

// From the ends towards the centre the period grows and the step shrinks. At position 10 the
// 64-call period puts the ticks at calls 63 and 127. The first tick comes one call short of a full
// period because the call that finds the counter at period - 2 is the one that ticks.
TEST_F(remote_jog_jogging, ShuttleTicksFasterAndLargerTheFurtherItTurns) {
  const shuttle_case cases[] = {
      {0, 2, 1024, 1}, {1, 2, 724, 1}, {2, 4, 512, 1}, {10, 64, 32, 1},
      {19, 1024, 1, 1}, {21, 1024, 1, -1}, {30, 64, 32, -1}, {40, 2, 1024, -1},
  };
  for (const shuttle_case& c : cases) {
    shuttle_tick_counter = 0;
    // Cleared so that the step checked below can only come from this position's own ticks.
    shuttle_step = 0;
    pendant_devices[1].shuttle_position = c.position;
    std::vector<int> ticks;
    // Two whole periods are run, so the list shows that the tick repeats as well as when it first
    // comes.
    for (int call = 1; call <= 2 * c.period; ++call)
      if (get_shuttle_step(1) != 0) ticks.push_back(call);
    EXPECT_EQ(ticks, (std::vector<int>{c.period - 1, 2 * c.period - 1})) << int(c.position);
    EXPECT_EQ(shuttle_step, c.step) << int(c.position);
    // One call short of a tick, so the very next call must return the direction, 1 below the
    // centre and -1 above it.
    shuttle_tick_counter = uint16_t(c.period - 2);
    EXPECT_EQ(get_shuttle_step(1), c.direction) << int(c.position);
  }
}

// The old step of 512 must go on the first centred call, because a shuttle_step left over would
// still be taken as the jog step by get_pendant_jog_step.
TEST_F(remote_jog_jogging, CentredShuttleGivesStepZeroOnEveryCall) {
  pendant_devices[1].shuttle_position = 20;
  shuttle_step = 512;
  for (int call = 0; call < 5; ++call) {
    EXPECT_EQ(get_shuttle_step(1), 0);
    EXPECT_EQ(shuttle_step, 0);
  }
}

struct increment_case {
  int32_t setting_163;
  uint16_t key;
  int16_t from, to;
};

// With the setting at 1 the keys go round 1, 10 and 100, so X10 from 100 gives 1 and DIV10 from 1
// gives 100. With 0 the range reaches 1000 and the keys stop at either end.
TEST_F(remote_jog_jogging, IncrementKeysFollowSetting163) {
  const increment_case cases[] = {
      {1, PENDANT_X10, 1, 10},     {1, PENDANT_X10, 10, 100},   {1, PENDANT_X10, 100, 1},
      {1, PENDANT_DIV10, 1, 100},  {1, PENDANT_DIV10, 100, 10}, {1, PENDANT_DIV10, 10, 1},
      {0, PENDANT_X10, 100, 1000}, {0, PENDANT_X10, 1000, 1000}, {0, PENDANT_DIV10, 10, 1},
      {0, PENDANT_DIV10, 1, 1},
  };
  for (const increment_case& c : cases) {
    setting(SETTING_DISABLE_01_JOG, c.setting_163);
    pendant_jog_increment = c.from;
    pendant_devices[1].gathered_buttons = c.key;
    apply_pendant_increment_keys(1);
    EXPECT_EQ(pendant_jog_increment, c.to) << c.setting_163 << " " << c.key << " " << c.from;
    // The key is used up by the call, so one press cannot change the increment again on the next
    // one.
    EXPECT_EQ(pendant_devices[1].gathered_buttons, 0);
  }
}

// The function returns the axis letter while selected_pendant_axis keeps the index. Both use 0xFF
// for no axis, as at positions 3 and 4 here.
TEST_F(remote_jog_jogging, SelectorCountsOnlyUsableAxes) {
  only_axes(3);  // X Y Z
  const int16_t expected[5] = {'X', 'Y', 'Z', 0xFF, 0xFF};
  for (uint8_t position = 0; position < 5; ++position) {
    status(0, position, 20, 0);
    EXPECT_EQ(read_pendant_axis_selector(), expected[position]) << int(position);
    EXPECT_EQ(selected_pendant_axis, position < 3 ? position : 0xFF) << int(position);
  }
}

// Otherwise the newly chosen axis would start to move at once. The read forces the shuttle to its
// centre, 20, and keeps returning 0xFF while the selector stays at 1, even though the shuttle is
// now centred.
TEST_F(remote_jog_jogging, TurningTheSelectorWithTheShuttleTurnedStopsTheHandle) {
  status(0, 0, 20, 0);
  EXPECT_EQ(read_pendant_axis_selector(), 'X');
  status(0, 1, 25, 0);
  EXPECT_EQ(read_pendant_axis_selector(), 0xFF);
  EXPECT_EQ(inactive_reason, 4);
  EXPECT_EQ(pendant_devices[1].shuttle_position, 20);
  EXPECT_EQ(read_pendant_axis_selector(), 0xFF);  // until turned again
  status(0, 2, 20, 0);
  EXPECT_EQ(read_pendant_axis_selector(), 'Z');
  EXPECT_EQ(inactive_reason, 0);
}

// A disabled pendant answers 0 for the axis, not the 0xFF that means no axis is selected. Once
// enabled, a shuttle_step other than zero takes the place of the 100 step.
TEST_F(remote_jog_jogging, DisabledPendantLeavesTheStepAndAxisToTheBoardHandle) {
  set_pendant_enable_status(0x80);
  EXPECT_EQ(get_pendant_jog_step(), 0);
  EXPECT_EQ(read_pendant_axis_selector(), 0);
  set_pendant_enable_status(0);
  EXPECT_EQ(get_pendant_jog_step(), 100);
  shuttle_step = 23;
  EXPECT_EQ(get_pendant_jog_step(), 23);
}

// One slot is read for each tick passed: three ticks add 3 - 1 + 5 = 7, and the fourth adds the
// next slot's 7 to make 14. The 11 stays unread, with the read index at 4.
TEST_F(remote_jog_jogging, PeriodicServiceFeedsTheHandleOncePerTick) {
  set_pendant_enable_status(0x80);  // the board's handle pulses drive
  handle_over_link = 1;
  const int32_t pulses[5] = {3, -1, 5, 7, 11};
  for (int i = 0; i < 5; ++i) handle_pulse_slots[i] = pulses[i];
  jog_handle_count.store(0);
  run_periodic_service();  // tick 0: no tick passed
  EXPECT_EQ(jog_handle_count.load(), 0);
  tick_count.store(3);
  run_periodic_service();
  EXPECT_EQ(jog_handle_count.load(), 7);  // three slots
  run_periodic_service();  // the same tick
  EXPECT_EQ(jog_handle_count.load(), 7);
  tick_count.store(4);
  run_periodic_service();
  EXPECT_EQ(jog_handle_count.load(), 14);
  EXPECT_EQ(handle_pulse_read_index, 4);
}

// The delta of 4 is added and then cleared, so it is not counted twice. With the shuttle at 30 the
// delta of 2 must not reach the count.
TEST_F(remote_jog_jogging, PendantHandwheelCountsOnlyWithTheShuttleCentred) {
  jog_handle_count.store(0);
  status(4, 0, 20, 0);
  feed_handle_count();
  EXPECT_EQ(jog_handle_count.load(), 4);
  EXPECT_EQ(pendant_devices[1].handwheel_delta, 0);
  pendant_devices[1].shuttle_position = 30;
  pendant_devices[1].handwheel_delta = 2;
  feed_handle_count();
  EXPECT_EQ(jog_handle_count.load(), 4);
}

TEST_F(remote_jog_jogging, SoftKeyOneZeroesTheOperatorPositionOfTheSelectedAxis) {
  operating_mode = MODE_JOG;
  run_passes(3);
  ASSERT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_JOGGING);
  // Soft key 1 zeroes only while system 0 is already shown; from another system it just switches
  // back to 0.
  pendant_position_system = 0;
  axis_at(1, 5000);
  status(0, 1, 20, 0);
  read_pendant_axis_selector();  // Y
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;
  handle_pendant_page_keys(1);
  // Shows that the conversion does not give 0, which would let the next check pass with nothing
  // written.
  EXPECT_NE(operator_offsets[1], 0);
  EXPECT_EQ(operator_offsets[1], -counts_to_display_units(5000, 1));
  EXPECT_EQ(pendant_devices[1].step, 101);
}

// 0xFF is no index into operator_offsets, so the key must not use it. X is moved off zero so that
// a write to it by mistake would show.
TEST_F(remote_jog_jogging, SoftKeyOneWithNoAxisSelectedWritesNothing) {
  operating_mode = MODE_JOG;
  run_passes(3);
  pendant_position_system = 0;
  selected_pendant_axis = 0xFF;
  axis_at(0, 5000);
  int32_t before[config_axis_count];
  for (int a = 0; a < config_axis_count; ++a) before[a] = operator_offsets[a];
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;
  handle_pendant_page_keys(1);
  for (int a = 0; a < config_axis_count; ++a) EXPECT_EQ(operator_offsets[a], before[a]) << a;
  EXPECT_EQ(pendant_position_system, 0);
}

TEST_F(remote_jog_jogging, SoftKeysChooseThePositionSystem) {
  operating_mode = MODE_JOG;
  run_passes(3);
  const uint16_t keys[3] = {PENDANT_SOFT_KEY_2, PENDANT_SOFT_KEY_3, PENDANT_SOFT_KEY_4};
  for (int16_t i = 0; i < 3; ++i) {
    pendant_devices[1].gathered_buttons = keys[i];
    handle_pendant_page_keys(1);
    EXPECT_EQ(pendant_position_system, i + 1);
  }
  // The loop leaves system 3 chosen, so this press selects system 0, and the next pass sends one
  // frame with the changed label.
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;
  handle_pendant_page_keys(1);
  EXPECT_EQ(pendant_position_system, 0);
  EXPECT_EQ(run_passes(1), (pendant_test::frames{"2,4 f1: [~ZERO~]"}));
}

}  // namespace
