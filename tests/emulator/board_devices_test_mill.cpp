#include <gtest/gtest.h>

#include <string>

#include "emulator/board_devices.h"
#include "emulator/hw_emulation.h"
#include "emulator/tick_count.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"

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

// The tool command (4) of a carousel changer (types 1 to 4) goes to the CNC
// thread and ends when that thread ends it, however long past 2 s; the other
// changers' tool command ends at its 2 s here.
TEST_F(BoardDevices, CarouselToolCommandWaitsForTheCncThread) {
  const struct {
    int16_t type;
    bool handed_over;
  } cases[] = {{1, true}, {2, true}, {4, true}, {5, false}, {7, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    controller_mailbox.pending.store(0);
    init_hardware_emulation();
    board_changer_type.store(c.type);
    controller_mailbox.command = controller_tool_change;
    controller_mailbox.tool = 3;
    controller_mailbox.pending.store(1);
    pass();
    EXPECT_EQ(board_tool_change_state.load(), c.handed_over ? BOARD_DEVICE_POSTED : BOARD_DEVICE_IDLE);
    for (int i = 0; i < 2100; ++i) pass();
    EXPECT_EQ(controller_mailbox.pending.load() != 0, c.handed_over);
    if (!c.handed_over) continue;
    board_tool_change_state.store(BOARD_DEVICE_DONE);
    pass();
    pass();
    EXPECT_EQ(controller_mailbox.pending.load(), 0);
    EXPECT_EQ(board_tool_change_state.load(), BOARD_DEVICE_IDLE);
  }
}

// CNC thread: the vertical carousel's turret turns to the tool's pocket with
// its pocket mark (input 5) off, and the tool is in the spindle only when
// both the turn and the 2 s are over.
TEST(BoardCarousel, TurretTurnsAndReportsTheToolAfterTwoSeconds) {
  set_parameter_by_number(710, 1);
  set_parameter_by_number(65, 20);
  tool_in_spindle.store(1);
  controller_mailbox.pending.store(1);
  board_tool_change_tool.store(11);
  board_tool_change_state.store(BOARD_DEVICE_POSTED);
  const uint32_t mark = 1u << (31 - input_bit_map[INPUT_TOOL_IN_POSITION]);
  int32_t tick = tick_count.load();
  int16_t ticks_to_tool = 0, ticks_mark_off = 0;
  for (int16_t i = 1; i <= 300 && ticks_to_tool == 0; ++i) {
    tick_count.store(++tick);
    run_board_devices();
    if (board_inputs_off[0].load() & mark) ++ticks_mark_off;
    if (tool_in_spindle.load() == 11) ticks_to_tool = i;
  }
  // The first tool command turns one pocket from an unknown place (10 ticks);
  // the 2 s take longer.
  EXPECT_EQ(ticks_mark_off, 10);
  EXPECT_EQ(ticks_to_tool, 101);
  EXPECT_EQ(board_tool_change_state.load(), BOARD_DEVICE_DONE);
  // From pocket 11 to pocket 2 the shorter way is 9 pockets: 90 ticks of turning.
  board_tool_change_tool.store(2);
  board_tool_change_state.store(BOARD_DEVICE_POSTED);
  ticks_mark_off = 0;
  for (int16_t i = 1; i <= 300 && tool_in_spindle.load() != 2; ++i) {
    tick_count.store(++tick);
    run_board_devices();
    if (board_inputs_off[0].load() & mark) ++ticks_mark_off;
  }
  EXPECT_EQ(ticks_mark_off, 90);
  EXPECT_EQ(tool_in_spindle.load(), 2);
  board_tool_change_state.store(BOARD_DEVICE_IDLE);
  controller_mailbox.pending.store(0);
  set_parameter_by_number(710, 0);
  board_changer_type.store(0);
}

// The emulated auxiliary axis controller of a type-2 changer: a target
// ('S') becomes the channel's position when its move begins ('B'), and a
// poll ('P') answers with the channel's address and position.
TEST(AuxController, AnswersPollsWithThePositionOfTheLastBegunMove) {
  board_changer_type.store(2);
  EXPECT_TRUE(aux_controller_emulated());
  const struct {
    const char* line;
    const char* answer;
  } rows[] = {
      {"ZP", "Z0\r\n"},  {"WS45.000", ""}, {"WG90", ""}, {"WF100", ""}, {"WP", "W0\r\n"},
      {"WB", ""},         {"WP", "W45.000\r\n"}, {"UP", "U0\r\n"}, {"?P", ""},
  };
  for (const auto& r : rows) {
    for (const char* p = r.line; *p; ++p) aux_controller_take_byte(uint8_t(*p));
    aux_controller_take_byte('\r');
    aux_controller_take_byte('\n');
    std::string answer;
    while (aux_controller_bytes_waiting() > 0) answer += char(aux_controller_read_byte());
    EXPECT_EQ(answer, r.answer) << r.line;
  }
  board_changer_type.store(0);
  EXPECT_FALSE(aux_controller_emulated());
}

}  // namespace
