#include <gtest/gtest.h>

#include "emulator/board_devices.h"
#include "emulator/hw_emulation.h"
#include "executive/controller_mailbox.h"

namespace {

struct BoardDevices : ::testing::Test {
  uint64_t now = 1000;
  void SetUp() override {
    controller_mailbox.pending.store(0);
    init_hardware_emulation();
    board_changer_type.store(7);
  }
  void TearDown() override { board_changer_type.store(0); }
  void pass() { hardware_emulation_pass(++now); }
  void post_step(int32_t code) {
    controller_mailbox.command = controller_device_step;
    controller_mailbox.param[6] = code;
    controller_mailbox.pending.store(1);
  }
};

// A device command of a changer carried out here waits for the CNC thread's
// end, however many passes go by; its end completes the mailbox.
TEST_F(BoardDevices, CommandWaitsForTheStepMachinesEnd) {
  post_step(400);
  pass();
  EXPECT_EQ(board_device_state.load(), BOARD_DEVICE_POSTED);
  EXPECT_EQ(board_device_code.load(), 400);
  board_device_state.store(BOARD_DEVICE_RUNNING);
  for (int i = 0; i < 500; ++i) pass();
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  board_device_state.store(BOARD_DEVICE_DONE);
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(board_device_state.load(), BOARD_DEVICE_IDLE);
}

// Without a changer carried out here the command completes at once, as before.
TEST_F(BoardDevices, OtherChangersCompleteAtOnce) {
  board_changer_type.store(0);
  post_step(400);
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(board_device_state.load(), BOARD_DEVICE_IDLE);
}

}  // namespace
