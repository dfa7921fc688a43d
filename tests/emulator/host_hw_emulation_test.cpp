#include <gtest/gtest.h>

#include <thread>

#include "emulator/hw_emulation.h"
#include "emulator/platform/platform.h"
#include "emulator/tick_count.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"

namespace {

struct HwEmulation : ::testing::Test {
  uint64_t now = 1000;
  void SetUp() override {
    controller_mailbox.pending.store(0);
    output_word.store(0);
    input_word.store(0);
    tool_in_spindle.store(0);
    simulated_bus_register.store(0);
    init_hardware_emulation();
  }
  void pass(uint64_t step = 1) {
    now += step;
    hardware_emulation_pass(now);
  }
  void post(int16_t command, int32_t argument, int16_t tool = 0) {
    controller_mailbox.command = command;
    controller_mailbox.param[2] = argument;
    controller_mailbox.tool = tool;
    controller_mailbox.pending.store(1);
  }
};

TEST_F(HwEmulation, StartSetsTheFixedInputs) {
  EXPECT_TRUE(input_word.load() & input_bit_tool_in_position);
  EXPECT_TRUE(input_word.load() & input_bit_tool_changer_out);
  EXPECT_FALSE(input_word.load() & input_bit_tool_changer_in);
  pass();
  uint32_t held = input_bit_14 | input_bit_draw_bar_closed | input_bit_25 | input_bit_mcode_finish;
  EXPECT_EQ(input_word.load() & held, held);
  EXPECT_EQ(keypad_switch_word.load(), 0x400);
  EXPECT_EQ(read_dc_bus_voltage(), 300u);  // analog word 0 of a healthy bus
  EXPECT_EQ(axis_zeroed[4].load(), -1);
}

TEST_F(HwEmulation, TheBusHoldsTheReadingTheStartUpChose) {
  pass();
  EXPECT_EQ(read_dc_bus_voltage(), 300u);
  set_par<PAR_MIN_BUSS_VOLTAGE>(250);
  set_simulated_bus_voltage();
  for (int i = 0; i < 20; ++i) pass();
  EXPECT_EQ(read_dc_bus_voltage(), 280u);  // 250 x 1.12, not the fixed healthy reading
  simulated_bus_register.store(0);
}

TEST_F(HwEmulation, ToolChangeTakesTwoSeconds) {
  post(controller_tool_change, 0, 7);
  pass();  // taken
  uint64_t taken = now;
  while (tool_in_spindle.load() == 0 && now < taken + 5000) pass();
  EXPECT_EQ(tool_in_spindle.load(), 7);
  EXPECT_EQ(now - taken, 2000u);  // not a millisecond earlier
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
}

TEST_F(HwEmulation, OutputCommandsSetAndClearBits) {
  struct {
    int16_t command;
    int32_t argument;
    uint32_t expected;
  } rows[] = {
      {controller_output_on, 0x05010000, 1u << 5},
      {controller_output_off, 0x05000000, 0},
      {controller_output_on, 0x25010000, 1u << 5},  // only the low 5 bits of the number count
      {controller_output_on, 0x1F7F0000, (1u << 5) | (1u << 31)},
      {controller_output_off, 0x25000000, 1u << 31},
  };
  for (auto& r : rows) {
    post(r.command, r.argument);
    pass();
    pass();
    EXPECT_EQ(controller_mailbox.pending.load(), 0);
    EXPECT_EQ(output_word.load(), r.expected) << std::hex << r.argument;
  }
}

TEST_F(HwEmulation, DwellAndUnknownCommandsComplete) {
  post(controller_dwell, 0);
  pass();  // taken
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  pass();  // completes on the pass after it was taken
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  post(controller_dwell, 100);
  pass();
  for (int i = 0; i < 99; ++i) pass();
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  post(7, 0);  // unknown code: done within two passes, nothing else changes
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(output_word.load(), 0u);
}

TEST_F(HwEmulation, EmergencyStopInputIsNeverForced) {
  input_word.fetch_or(input_bit_emergency_stop);
  for (int i = 0; i < 100; ++i) pass();
  EXPECT_TRUE(input_word.load() & input_bit_emergency_stop);
}

TEST_F(HwEmulation, OneTickPerTwentyMilliseconds) {
  int32_t start = tick_count.load();
  now = 0;
  next_tick_deadline = 0;
  for (int ms = 0; ms < 2000; ++ms) hardware_emulation_pass(uint64_t(ms));
  EXPECT_EQ(tick_count.load() - start, 100);
  // Late passes do not make up missed ticks.
  start = tick_count.load();
  hardware_emulation_pass(5000);
  hardware_emulation_pass(5001);
  EXPECT_EQ(tick_count.load() - start, 1);
}

}  // namespace

namespace {

// The emulation sleeps at rest only while nothing is posted or queued; a
// command taken and finished leaves it at rest again.
TEST_F(HwEmulation, AtRestOnlyWithNothingPosted) {
  pass();
  EXPECT_TRUE(hardware_emulation_at_rest());
  post(controller_tool_change, 0, 3);
  EXPECT_FALSE(hardware_emulation_at_rest());
  pass();
  EXPECT_FALSE(hardware_emulation_at_rest());
  pass(2000);
  pass();
  EXPECT_TRUE(hardware_emulation_at_rest());
}

// A sleeper on a word ends when another thread wakes it, long before its
// limit; a word that already moved on does not sleep at all.
TEST(SleepUntilWoken, WakeEndsTheSleepAndAChangedWordDoesNotSleep) {
  std::atomic<uint32_t> word{0};
  std::atomic<bool> woke{false};
  auto start = std::chrono::steady_clock::now();
  std::thread sleeper([&] {
    platform::sleep_until_woken(&word, 0, 60000);
    woke.store(true);
  });
  while (!woke.load()) {
    platform::wake_word(&word);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sleeper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  start = std::chrono::steady_clock::now();
  platform::sleep_until_woken(&word, word.load() + 1, 60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
