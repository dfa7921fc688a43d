// The emulated lathe board: no input 5 and no zeroed flags held; a completed
// home command leaves exactly its axes zeroed; a tool change through the
// mailbox sets the turret tool 2000 ms after it was posted, not before; the
// twelve per-axis status bytes read 0xFF from the first pass on; the spindle
// motor's overheat switch reads healthy for either SPIN MOTOR OTEMP NC.
#include <gtest/gtest.h>

#include "emulator/hw_emulation.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"

namespace {

struct LatheBoard : ::testing::Test {
  uint64_t now = 1000;
  void SetUp() override {
    controller_mailbox.pending.store(0);
    for (int16_t& k : controller_mailbox.axis_kind) k = 0;
    input_word.store(0);
    tool_in_spindle.store(0);
    for (auto& z : axis_zeroed) z.store(0);
    init_hardware_emulation();
  }
  void pass(uint64_t step = 1) {
    now += step;
    hardware_emulation_pass(now);
  }
  // Posts a jog/home command with the kinds given per axis.
  void post_axes(std::initializer_list<std::pair<int, int16_t>> kinds) {
    for (int16_t& k : controller_mailbox.axis_kind) k = 0;
    for (auto [axis, kind] : kinds) controller_mailbox.axis_kind[axis] = kind;
    controller_mailbox.command = controller_jog_home;
    controller_mailbox.pending.store(1);
  }
  static int zeroed_mask() {
    int mask = 0;
    for (int axis = 0; axis < 10; ++axis)
      if (axis_zeroed[axis].load() == -1) mask |= 1 << axis;
    return mask;
  }
};

TEST_F(LatheBoard, HoldsNeitherInputFiveNorZeroedFlags) {
  for (int i = 0; i < 50; ++i) pass();
  EXPECT_EQ(input_word.load() & input_bit_tool_in_position, 0u);
  EXPECT_EQ(zeroed_mask(), 0);
}

TEST_F(LatheBoard, EveryPassSetsTheTwelveAxisStatusBytes) {
  static_assert(std::size(emulated_axis_status_bytes) == 12);
  for (auto& b : emulated_axis_status_bytes) EXPECT_EQ(b.load(), 0);  // thread start
  for (auto& b : emulated_axis_status_bytes) b.store(0x12);
  pass();
  for (auto& b : emulated_axis_status_bytes) EXPECT_EQ(b.load(), 0xFF);
}

TEST_F(LatheBoard, OnlyACompletedHomeZeroesItsAxes) {
  struct step {
    std::initializer_list<std::pair<int, int16_t>> kinds;
    int zeroed_after;  // axes zeroed once the command has completed
  };
  const step steps[] = {
      {{{0, 1}}, 0},                   // a jog of X zeroes nothing
      {{{0, 2}, {2, 2}}, 0},           // nor a move
      {{{0, 6}, {2, 6}}, 0x5},         // home X and Z: both
      {{{1, 6}}, 0x7},                 // home Y adds Y, the others stay
  };
  for (const step& s : steps) {
    post_axes(s.kinds);
    for (int i = 0; i < 3 && controller_mailbox.pending.load(); ++i) pass();
    EXPECT_EQ(controller_mailbox.pending.load(), 0);
    EXPECT_EQ(zeroed_mask(), s.zeroed_after);
  }
}

TEST_F(LatheBoard, ToolChangeSetsTheTurretToolAfterTwoSeconds) {
  controller_mailbox.command = controller_tool_change;
  controller_mailbox.tool = 4;
  controller_mailbox.pending.store(1);
  const uint64_t posted = now;
  while (tool_in_spindle.load() == 0 && now < posted + 5000) pass();
  EXPECT_EQ(tool_in_spindle.load(), 4);
  EXPECT_GE(now - posted, 2000u);
}

}  // namespace

namespace {

// D20: the main spindle reports at speed (bits 0x6 of the spindle drive's
// status word) while a speed command with a speed and a direction output are
// in force, and stops when either goes.
TEST_F(LatheBoard, SpindleReportsAtSpeedWhileItRunsWithASpeed) {
  spindle_drive_status_word.store(0x100);
  struct step {
    int16_t command;
    uint32_t argument;  // the value of argument +12
    uint32_t bits;      // the at-speed bits after the command completed
  };
  const step steps[] = {
      {controller_output_on, (65u * 256 + 1) << 16, 0},  // forward without a speed
      {controller_spindle_speed, 500u << 16, 0x6},       // the speed: at speed
      {controller_output_on, (5u * 256 + 1) << 16, 0x6}, // coolant changes nothing
      {controller_output_on, (65u * 256 + 0) << 16, 0},  // forward off: stopped
      {controller_output_on, (66u * 256 + 1) << 16, 0x6},// reverse at the same speed
      {controller_spindle_speed, 0u, 0},                 // speed 0
  };
  for (const step& s : steps) {
    controller_mailbox.command = s.command;
    controller_mailbox.param[2] = int32_t(s.argument);
    controller_mailbox.pending.store(1);
    for (int i = 0; i < 3 && controller_mailbox.pending.load(); ++i) pass();
    EXPECT_EQ(controller_mailbox.pending.load(), 0);
    EXPECT_EQ(spindle_drive_status_word.load() & 0x6u, s.bits) << s.command << " " << (s.argument >> 16);
    EXPECT_EQ(spindle_drive_status_word.load() & 0x100u, 0x100u);  // nothing else changes
  }
  spindle_drive_status_word.store(0);
}

// Models 3 and 4 have SPIN MOTOR OTEMP NC clear, the others set: the switch
// (controller status word 7, bit 15) reads at the healthy level for each, so
// the lathe's overheat check finds no fault.
TEST_F(LatheBoard, SpindleMotorSwitchReadsHealthyForItsPolarity) {
  for (int32_t cs3 : {0x200C7A10, int32_t(0xA4003010)}) {
    SCOPED_TRACE(cs3);
    set_parameter_by_number(278, cs3);
    load_emulated_board_setup();
    pass();
    const int16_t fault_level = (cs3 & CS3_SPIN_MOTOR_OTEMP_NC) ? 1 : 0;
    EXPECT_NE(read_controller_status_bit(7, 15), fault_level);
  }
  set_parameter_by_number(278, 0);
  load_emulated_board_setup();
}

}  // namespace
