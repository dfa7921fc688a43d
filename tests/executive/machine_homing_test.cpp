// POWER UP / servo-on: the servos come on and the zero return homes the axes
// through the controller mailbox, Z alone first, then the first homing group.
// A fake controller on its own thread takes each command, logs it, marks the
// homed axes zeroed and clears pending, and keeps the tick running.
#include <atomic>
#include <thread>
#include <vector>

#include "executive/execution_reset.h"
#include "executive/startup.h"
#include "machine_fixture.h"

namespace {
struct posted_command {
  int16_t command;
  int32_t home_mask;  // bit a for every axis of kind 6
};

struct fake_controller {
  std::atomic<bool> stop{false};
  std::vector<posted_command> log;
  std::thread thread;

  void start() {
    thread = std::thread([this] {
      int step = 0;
      while (!stop.load()) {
        if (controller_mailbox.pending.load(std::memory_order_acquire)) {
          posted_command c{controller_mailbox.command, 0};
          for (int a = 0; a < 10; ++a)
            if (controller_mailbox.axis_kind[a] == 6) {
              c.home_mask |= 1 << a;
              axis_zeroed[a].store(-1);
            }
          log.push_back(c);
          controller_mailbox.pending.store(0, std::memory_order_release);
        }
        if (++step % 50 == 0) tick_count.fetch_add(1);
        std::this_thread::yield();
      }
    });
  }
  void finish() {
    stop.store(true);
    thread.join();
  }
};
}  // namespace

using machine_homing = machine_test;

TEST_F(machine_homing, ServoOnHomesZFirstThenTheOtherAxesThroughTheMailbox) {
  for (int16_t axis = 5; axis < parameter_axis_count; ++axis) axis_par(KIND_SWITCHES, axis, SW_DISABLED);
  for (int16_t axis = 0; axis < 10; ++axis) axis_zeroed[axis].store(0);
  drive_power_ok = -1;
  tool_unknown = 0;
  controller_servo_busy.store(0);
  fake_controller controller;
  controller.start();
  run_servo_on();
  // Wait for the controller to take the last post.
  for (int i = 0; i < 100000 && controller_mailbox.pending.load(); ++i) std::this_thread::yield();
  controller.finish();

  EXPECT_EQ(machine_ready.load(), 1);
  EXPECT_EQ(servo_on_pending, 0);
  ASSERT_EQ(controller.log.size(), 2u);
  EXPECT_EQ(controller.log[0].command, 0);
  EXPECT_EQ(controller.log[0].home_mask, 0x4);                       // Z alone
  EXPECT_EQ(controller.log[1].home_mask, 0x1 | 0x2 | 0x8 | 0x10);  // X Y A B
  for (int16_t axis = 0; axis < 5; ++axis) EXPECT_EQ(axis_zeroed[axis].load(), -1) << axis;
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
