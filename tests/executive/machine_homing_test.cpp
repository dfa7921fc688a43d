// POWER UP / servo-on: the servos come on and the zero return queues the
// homing of the axes as 'H' blocks, Z alone first, then the first homing
// group; the executor carries them out at their turn.
#include "executive/execution_reset.h"
#include "executive/startup.h"
#include "interpreter/motion_queue.h"
#include "pallet/pallet_changer.h"
#include "machine_fixture.h"

#include <vector>

using machine_homing = machine_test;

TEST_F(machine_homing, ServoOnQueuesZHomeFirstThenTheOtherAxes) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE homes in its own order (tests/lathe/lathe_reset_test_lathe.cpp)";
  for (int16_t axis = 5; axis < parameter_axis_count; ++axis) axis_par(KIND_SWITCHES, axis, SW_DISABLED);
  for (int16_t axis = 0; axis < 10; ++axis) axis_zeroed[axis].store(0);
  reset_motion_queue();
  drive_power_ok = -1;
  tool_unknown = 0;
  controller_servo_busy.store(0);
  run_servo_on();

  EXPECT_EQ(machine_ready.load(), 1);
  EXPECT_EQ(servo_on_pending, 0);
  std::vector<int32_t> homes;
  for (int16_t slot = 0; slot != motion_queue_write_index.load(); slot = next_queue_slot(slot))
    if (motion_queue[slot].letter == 'H') homes.push_back(motion_queue[slot].value);
  ASSERT_EQ(homes.size(), 2u);
  EXPECT_EQ(homes[0], 0x4);                       // Z alone
  EXPECT_EQ(homes[1], 0x1 | 0x2 | 0x8 | 0x10);  // X Y A B
  EXPECT_EQ(controller_mailbox.pending.load(), 0);  // nothing posted before the executor takes them
  EXPECT_EQ(operating_mode, MODE_MEM);
}

TEST_F(machine_homing, UnknownToolOfAChangerThatCannotFindItRaises256) {
  parameter(PAR_TOOL_CHANGER_TYPE, 3);
  tool_unknown = -1;
  run_servo_on();
  EXPECT_TRUE(alarm_listed(256));
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(servo_on_pending, 0);
}

TEST_F(machine_homing, PalletPoolTakesTheZeroReturnOnlyWhenOneIsFitted) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE has no pallet changer";
  struct row {
    int32_t pool_pallets;  // PAL POOL PALLETS
    bool handed_to_pool;
  };
  const row rows[] = {{0, false}, {4, true}};
  for (const row& r : rows) {
    for (int16_t axis = 5; axis < parameter_axis_count; ++axis) axis_par(KIND_SWITCHES, axis, SW_DISABLED);
    for (int16_t axis = 0; axis < 10; ++axis) axis_zeroed[axis].store(0);
    reset_motion_queue();
    if constexpr (is_mill) pallet_count = 2;  // the factory value, with or without a pool
    parameter(PAR_PAL_POOL_PALLETS, r.pool_pallets);
    input_on(INPUT_TOOL_UNCLAMP_REMOTE);
    drive_power_ok = -1;
    tool_unknown = 0;
    controller_servo_busy.store(0);
    run_servo_on();
    EXPECT_EQ(motion_queue_write_index.load() == 0, r.handed_to_pool) << r.pool_pallets;
  }
}
