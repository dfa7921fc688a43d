// The pallet steps of the rotary and lift-frame changers (controller command
// 54) on the emulated controller: handed to the CNC thread and completed
// only at their end while a changer is carried out, at once otherwise; the
// mechanism's switches reach the input words unless a script holds them.
#include <gtest/gtest.h>

#include "emulator/board_devices.h"
#include "emulator/hw_emulation.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"

namespace {

struct PalletBoardDevices : ::testing::Test {
  uint64_t now = 1000;
  void SetUp() override {
    controller_mailbox.pending.store(0);
    init_hardware_emulation();
    board_pallet_type.store(3);
  }
  void TearDown() override {
    board_pallet_type.store(0);
    mechanism_inputs_live.store(0);
    for (int bank = 0; bank < 2; ++bank) {
      mechanism_inputs_on[bank].store(0);
      mechanism_inputs_off[bank].store(0);
    }
    init_hardware_emulation();
  }
  void pass() { hardware_emulation_pass(++now); }
  void post_step(int32_t code) {
    controller_mailbox.command = controller_pallet_step;
    controller_mailbox.param[2] = code;
    controller_mailbox.param[3] = 2;
    controller_mailbox.pending.store(1);
  }
  static uint32_t bit(int16_t n) { return 1u << (31 - input_bit_map[n]); }
};

TEST_F(PalletBoardDevices, StepWaitsForTheStepMachinesEnd) {
  post_step(400);
  pass();
  EXPECT_EQ(pallet_device_state.load(), BOARD_DEVICE_POSTED);
  EXPECT_EQ(pallet_device_code.load(), 400);
  pallet_device_state.store(BOARD_DEVICE_RUNNING);
  for (int i = 0; i < 500; ++i) pass();
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  pallet_device_state.store(BOARD_DEVICE_DONE);
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(pallet_device_state.load(), BOARD_DEVICE_IDLE);
}

TEST_F(PalletBoardDevices, WithoutAChangerCarriedOutTheStepCompletesAtOnce) {
  board_pallet_type.store(0);
  post_step(400);
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(pallet_device_state.load(), BOARD_DEVICE_IDLE);
}

TEST_F(PalletBoardDevices, MechanismSwitchesReachTheInputsUnderHeldOnes) {
  mechanism_inputs_on[0].store(bit(INPUT_APC_PALLET_2_HOME));
  mechanism_inputs_off[0].store(bit(INPUT_APC_PALLET_1_HOME));
  input_word.fetch_or(bit(INPUT_APC_PALLET_1_HOME));
  mechanism_inputs_live.store(1);
  pass();
  EXPECT_EQ(read_input(INPUT_APC_PALLET_2_HOME), 1);
  EXPECT_EQ(read_input(INPUT_APC_PALLET_1_HOME), 0);
  hold_script_input(INPUT_APC_PALLET_2_HOME, 0);  // a script's held input wins
  pass();
  EXPECT_EQ(read_input(INPUT_APC_PALLET_2_HOME), 0);
  mechanism_inputs_live.store(0);  // not live: the words are left as they are
  hold_script_input(INPUT_APC_PALLET_2_HOME, 1);
  input_word.fetch_or(bit(INPUT_APC_PALLET_1_HOME));
  pass();
  EXPECT_EQ(read_input(INPUT_APC_PALLET_1_HOME), 1);
}

}  // namespace
