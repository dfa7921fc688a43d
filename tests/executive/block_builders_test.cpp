// Internal blocks of the machine functions and the jump-target searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "executive/block_builders.h"
#include "executive/cycle_state.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "machine_fixture.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"

namespace {

struct BlockBuilders : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    reset_motion_queue();
  }
  static int16_t slot() { return motion_queue_write_index.load(); }
  // The record the last builder committed.
  static motion_block_rec& last() { return motion_queue[previous_queue_slot(slot())]; }
};

TEST_F(BlockBuilders, WordBlocksCarryTheirLetterCodeAndValue) {
  parameter(PAR_MAX_SPINDLE_RPM, 8000);  // the speed block carries the speed within the gear's maximum
  struct {
    void (*build)();
    int16_t letter, code;
    int32_t value;
  } rows[] = {
      {[] { queue_mcode_block(65, 0); }, 'M', 100, 16640},
      {[] { queue_mcode_block(20, 1); }, 'M', 100, 5121},
      {[] { queue_code_block('M', 131); }, 'M', 131, 0},
      {[] { queue_spindle_speed_block(1200); }, 'S', 100, 1200},
      {[] { queue_device_157_block(); }, 'T', 100, 157},
      {[] { queue_home_axes_block(0x7); }, 'H', 100, 7},
      {[] { queue_special_block(199); }, 0, -199, 0},
  };
  for (const auto& r : rows) {
    const int16_t before = slot();
    r.build();
    EXPECT_EQ(slot(), next_queue_slot(before));
    const motion_block_rec& b = motion_queue[before];
    EXPECT_EQ(b.letter, r.letter) << r.value;
    EXPECT_EQ(b.code, r.code) << r.value;
    EXPECT_EQ(b.value, r.value);
  }
  EXPECT_EQ(motion_queue_count.load(), 7);
}

TEST_F(BlockBuilders, ClearingBuildersStartFromAnEmptyRecordOthersKeepTheCallersFields) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  // The record at the write index holds what an earlier caller left there.
  motion_queue[slot()].target[AXIS_Y] = 777;
  motion_queue[slot()].kind[AXIS_Z] = 3;
  queue_mcode_block(8, 1);
  EXPECT_EQ(last().target[AXIS_Y], 0);
  EXPECT_EQ(last().kind[AXIS_Z], 0);
  // The marker, the axis move and the TSC step leave the slot to their caller.
  struct {
    void (*build)();
    int16_t letter, code;
  } rows[] = {
      {[] { queue_subprogram_marker(98); }, 'E', 98},
      {[] { queue_axis_move_block(100, 90, 2, 0); }, 'B', 100},
      {[] { queue_tsc_step_block(3, 9); }, 'M', 88},
  };
  for (const auto& r : rows) {
    clear_motion_block(slot());
    motion_queue[slot()].target[AXIS_Y] = 777;
    r.build();
    EXPECT_EQ(last().letter, r.letter);
    EXPECT_EQ(last().code, r.code);
    EXPECT_EQ(last().target[AXIS_Y], 777) << char(r.letter);
  }
}

TEST_F(BlockBuilders, SpecialBlockRemembersItsSlot) {
  special_block_pending = -1;
  const int16_t s = slot();
  queue_special_block(324);
  EXPECT_EQ(special_block_slot, s);
  EXPECT_EQ(special_block_pending, 0);
  EXPECT_EQ(motion_queue[s].code, -324);
}

TEST_F(BlockBuilders, AxisMoveFeedIsStoredInTheUnitsOfItsAxis) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  struct {
    int32_t metric, changer, board2;
    int16_t axis;
    int32_t stored;
  } rows[] = {
      {0, 0, 0, 1, 1234},   // inch: 0.1 units
      {1, 0, 0, 1, 12345},  // metric: as given
      {1, 2, 0, 3, 1234},   // the carousel of changer type 2 without the second board: always divided
      {1, 2, 1, 3, 12345},  // with the second board it follows the units again
      {1, 2, 0, 1, 12345},
  };
  for (const auto& r : rows) {
    set_setting(SETTING_DIMENSIONING, r.metric);
    parameter(PAR_TOOL_CHANGER_TYPE, r.changer);
    second_board_present.store(uint8_t(r.board2));
    clear_motion_block(slot());
    EXPECT_EQ(queue_axis_move_block(-5000, 91, r.axis, 12345), 0);
    EXPECT_EQ(block_parameter_c(last()), r.stored) << r.metric << r.changer << r.board2 << r.axis;
    EXPECT_EQ(last().value, -5000);
    EXPECT_EQ(last().kind[AXIS_A], 91);
    EXPECT_EQ(last().target[AXIS_A], r.axis);
  }
}

TEST_F(BlockBuilders, DeviceBlocksCarryTheirArguments) {
  queue_axis_offset_block(AXIS_A, -360000);
  EXPECT_EQ(last().letter, 'T');
  EXPECT_EQ(last().value, 172);
  if constexpr (is_lathe) {  // the lathe executor reads the axis and count from these fields
    EXPECT_EQ(last().radius, AXIS_A);
    EXPECT_EQ(last().length_2, -360000);
  } else {
    EXPECT_EQ(block_parameter_a(last()), AXIS_A);
    EXPECT_EQ(block_parameter_b(last()), -360000);
  }
  queue_controller_flag_block(0, int16_t(0xFFDB));
  EXPECT_EQ(last().value, 165);
  EXPECT_EQ(last().kind[0], 0);
  EXPECT_EQ(last().kind[1], int16_t(0xFFDB));
  clear_motion_block(slot());
  queue_tsc_step_block(5, 1234);
  EXPECT_EQ(last().value, 5);
  EXPECT_EQ(block_parameter_a(last()), 1234);
}

TEST_F(BlockBuilders, SecondBoardOutputOnlyWithTheSecondBoard) {
  queue_board2_output_block(40, 1);
  EXPECT_EQ(motion_queue_count.load(), 0);
  second_board_present.store(1);
  queue_board2_output_block(40, 1);
  EXPECT_EQ(last().code, 101);
  EXPECT_EQ(last().value, 40 * 256 + 1);
}

TEST_F(BlockBuilders, JogTakesTheCommandedTargetOfItsAxis) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  axis_targets[AXIS_Z] = -12000;
  axis_targets[7] = 3300;
  queue_axis_jog_block(AXIS_Z);
  EXPECT_EQ(last().value, AXIS_Z);
  EXPECT_EQ(last().target[AXIS_Z], -12000);
  queue_axis_jog_block(7);  // V without the second board: no target
  EXPECT_EQ(last().target[7], 0);
  second_board_present.store(1);
  queue_axis_jog_block(7);
  EXPECT_EQ(last().target[7], 3300);
  axis_par(KIND_SWITCHES, 7, SW_DISABLED);
  queue_axis_jog_block(7);
  EXPECT_EQ(last().target[7], 0);
}

TEST_F(BlockBuilders, HomingQueuesAnHBlockAndUnmarksItsAxes) {
  for (auto& z : axis_zeroed) z.store(-1);
  queue_home_axes_block(0x5);  // X and Z
  EXPECT_EQ(last().letter, 'H');
  EXPECT_EQ(controller_mailbox.pending.load(), 0);  // nothing posted: the executor runs it at its turn
  EXPECT_EQ(axis_zeroed[AXIS_X].load(), 0);
  EXPECT_EQ(axis_zeroed[AXIS_Y].load(), -1);
  EXPECT_EQ(axis_zeroed[AXIS_Z].load(), 0);
}

TEST_F(BlockBuilders, XyMachineMoveIsAMachineSideRapid) {
  queue_xy_machine_move(150000, -20000);
  EXPECT_EQ(last().code, 0);
  EXPECT_EQ(last().kind[AXIS_X], 2);
  EXPECT_EQ(last().kind[AXIS_Y], 2);
  EXPECT_EQ(last().kind[AXIS_Z], 0);
  EXPECT_EQ(last().target[AXIS_X], 150000);
  EXPECT_EQ(axis_targets[AXIS_Y], -20000);
  EXPECT_TRUE(last().marks & MARK_MACHINE_MOVE);
  EXPECT_EQ(xy_machine_move_building, 0);
}

TEST_F(BlockBuilders, PreChargeOnlyWithItsDelay) {
  EXPECT_EQ(queue_precharge_output(), 0);
  EXPECT_EQ(motion_queue_count.load(), 0);
  parameter(PAR_PRE_CHARGE_DELAY, 500);
  queue_precharge_output();
  EXPECT_EQ(last().value, 20 * 256 + 1);
}

// A program of tokenised blocks at a known offset, made the current program.
struct JumpTargets : machine_test {
  static constexpr int32_t start = 1000000;
  std::vector<int32_t> blocks;  // offset of each block
  void store(const std::vector<std::string>& lines) {
    int32_t at = start;
    for (const auto& line : lines) {
      std::memcpy(token_text_buffer, line.data(), line.size());
      int16_t n = tokenize_block_text(int16_t(line.size()));
      ASSERT_GT(n, 0) << line;
      uint8_t* p = program_memory + at;
      const int16_t length = int16_t(n + 4);
      p[0] = '@';
      p[1] = uint8_t(length);
      std::memcpy(p + 2, block_line_buffer, size_t(n));
      p[length - 2] = ';';
      p[length - 1] = uint8_t(length);
      blocks.push_back(at);
      at += length;
    }
    program_memory[at] = program_memory[at + 1] = 0;
    current_program = 3;
    program_offsets[3] = start;
  }
};

// The same blocks are found by walking (no run) and through the running
// program's index, duplicate numbers included.
TEST_F(JumpTargets, SequenceNumbersAheadAndRoundTheProgram) {
  store({"O1234", "N10 G0 X1.", "N50 M5", "N60 G1 Y2. F10.", "N70 G4 P1.", "N50 M9", "G1 X2. N80"});
  struct {
    int32_t n;
    int from_block;
    int expected_block;  // -1 not found
  } rows[] = {
      {60, 1, 3},   // ahead
      {50, 2, 2},   // the block at from itself
      {50, 3, 5},   // the next N50 ahead
      {50, 6, 2},   // behind from: the first one, found by going round
      {70, 4, 4},
      {80, 1, 6},   // an N word that does not lead its block
      {99, 3, -1},  // nowhere: -1 after one pass round
      {10, 4, 1},
  };
  for (int16_t running : {0, 1}) {
    cycle_running = running;
    forget_label_index();
    for (const auto& r : rows) {
      int32_t found = find_block_target('N', r.n, blocks[size_t(r.from_block)], start);
      EXPECT_EQ(found, r.expected_block < 0 ? -1 : blocks[size_t(r.expected_block)])
          << "N" << r.n << " running " << running;
    }
  }
  // A new run after an edit that kept every length finds the edited number.
  store({"O1234", "N10 G0 X1.", "N51 M5", "N60 G1 Y2. F10.", "N70 G4 P1.", "N50 M9", "G1 X2. N80"});
  forget_label_index();
  EXPECT_EQ(find_block_target('N', 50, blocks[1], start), blocks[5]);
  EXPECT_EQ(find_block_target('N', 51, blocks[6], start), blocks[2]);
  cycle_running = 0;
}

TEST_F(JumpTargets, SequenceSearchStopsAtItsLimit) {
  store({"O1234", "N10 G0 X1.", "N50 M5", "N60 M9"});
  EXPECT_EQ(find_sequence_number(60, start, -1), blocks[3]);
  EXPECT_EQ(find_sequence_number(60, start, blocks[2]), -1);
  EXPECT_EQ(find_sequence_number(50, start, blocks[2] + 2), blocks[2]);
}

}  // namespace
