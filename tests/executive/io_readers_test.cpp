// Discrete input and output readers: the board's bit map, the banks above 32
// and 64, the digital spindle drive, and numbers outside the maps.
#include <vector>

#include "machine_fixture.h"

using io_readers = machine_test;

TEST_F(io_readers, InputNumberSelectsItsMappedBit) {
  struct row {
    int16_t input;
    int bit;
  };
  const row rows[] = {{1, 24}, {2, 16}, {5, 25}, {8, 1}, {12, 2}, {29, 31}, {30, 23}, {32, 7}};
  for (const row& r : rows) {
    input_word.store(1u << r.bit);
    EXPECT_EQ(read_input(r.input), 1) << "input " << r.input;
    input_word.store(~(1u << r.bit));
    EXPECT_EQ(read_input(r.input), 0) << "input " << r.input;
  }
}

TEST_F(io_readers, NumbersOutsideTheMapsReadZero) {
  input_word.store(0xFFFFFFFF);
  m2_input_word.store(0xFFFFFFFF);
  encoder_z_word.store(0xFFFFFFFF);
  input_word_2.store(0xFFFFFFFF);
  for (int16_t n : {0, -1, 97, 200}) EXPECT_EQ(read_input(n), 0) << n;
  // The MILL reads inputs 33..64 through read_input_bank2 only; the LATHE's
  // map reads them from the second word (tests/lathe/spindle_io_test_lathe.cpp).
  if constexpr (is_mill)
    for (int16_t n : {33, 64}) EXPECT_EQ(read_input(n), 0) << n;
  for (int16_t n : {0, 33, -5}) EXPECT_EQ(read_input_bank2(n), 0) << n;
  for (int16_t n : {0, 33, 64, 97}) EXPECT_EQ(read_board2_input(n), 0) << n;
  EXPECT_EQ(read_encoder_z_bit(40), 0);
  EXPECT_EQ(read_controller_status_bit(8, 15), 0);
  EXPECT_EQ(read_axis_status_bit(10, 15), 0);
}

TEST_F(io_readers, InputsAbove64FollowTheDigitalSpindleDrive) {
  input_word.store(1u << 28);  // input 17's bit: read as input 81 without the digital drive
  EXPECT_EQ(read_input(81), 1);
  parameter(278, 0x800);  // ZELK VECTOR DRIVE
  EXPECT_EQ(read_input(81), 0);
  spindle_drive_status_word.store(1u << 28);
  EXPECT_EQ(read_input(81), 1);
}

TEST_F(io_readers, SecondBankAndOutputs) {
  input_word_2.store(1u << 24);
  EXPECT_EQ(read_input_bank2(1), 1);  // input 33
  output_word.store(1u << 1);
  EXPECT_EQ(read_output(65), 1);  // spindle forward through the numbering above 64
  EXPECT_EQ(read_output(1), 1);
  output_word_2.store(1u << 3);
  EXPECT_EQ(read_output(35), 1);
  EXPECT_EQ(read_output_bank2(35), 1);
  EXPECT_EQ(read_output(-1), 0);
}

TEST_F(io_readers, SecondBoardStatusReadsZeroWithoutTheBoard) {
  board2_status_word.store(0xFFFFFFFF);
  for (int16_t n : {0, 5, 31, 64, 70}) EXPECT_EQ(read_board2_status_bit(n), 0);
  second_board_present.store(1);
  board2_status_word.store(1u << 6);
  EXPECT_EQ(read_board2_status_bit(6), 1);
  EXPECT_EQ(read_board2_status_bit(70), 1);  // 64 taken off above 64
}

TEST_F(io_readers, OutputImageBitFollowsTheNumbering) {
  set_output_image_bit(5, 1);
  set_output_image_bit(37, 1);
  set_output_image_bit(66, 1);
  EXPECT_EQ(output_word.load(), (1u << 5) | (1u << 2));  // 66 is bit 2 without the digital drive
  EXPECT_EQ(output_word_2.load(), 1u << 5);
  EXPECT_EQ(read_output(37), 1);
  set_output_image_bit(5, 0);
  EXPECT_EQ(read_output(5), 0);
}

TEST_F(io_readers, SkipInputSettlesForFiveReadsAfterARestart) {
  input_word.store(0x800000);  // input 30 on, active with INVERT SKIP clear
  read_skip_input(-2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(read_skip_input(0), 0) << i;
  EXPECT_EQ(read_skip_input(0), -1);  // active when settling ended counts as a change
  EXPECT_EQ(read_skip_input(-1), -1);
  input_word.store(0);
  EXPECT_EQ(read_skip_input(0), 0);
  input_word.store(0x800000);
  EXPECT_EQ(read_skip_input(0), -1);
}

// The index/data register pair of a board chip, as a fake register file: the
// word is register index (high) and index + 1 (low), wrapping after 255.
namespace {
uint8_t fake_registers[256];
uint8_t fake_index;
std::vector<uint8_t> fake_index_writes;
void fake_write_index(uint8_t index) {
  fake_index = index;
  fake_index_writes.push_back(index);
}
uint8_t fake_read_data() { return fake_registers[fake_index]; }
}  // namespace

TEST(BoardChecks, PortWordIsTheIndexedRegisterThenTheNext) {
  for (int i = 0; i < 256; ++i) fake_registers[i] = uint8_t(i * 7 + 3);
  const indexed_port_rec port{fake_write_index, fake_read_data};
  struct row {
    uint8_t index;
    uint16_t word;
  };
  const row rows[] = {{0, 0x030A}, {10, 0x4950}, {36, 0xFF06}, {255, 0xFC03}};
  for (const row& r : rows) {
    fake_index_writes.clear();
    EXPECT_EQ(read_port_word(port, r.index), r.word) << int(r.index);
    EXPECT_EQ(fake_index_writes, (std::vector<uint8_t>{r.index, uint8_t(r.index + 1)}));
  }
}

TEST(BoardChecks, StableMemoryReadsTheSameTwice) {
  static volatile uint32_t block[64];
  for (int i = 0; i < 64; ++i) block[i] = uint32_t(i) * 0x01010101u;
  for (int32_t length : {0, 3, 4, 7, 256}) EXPECT_EQ(memory_reads_stable(block, length), 0) << length;
}

// A word that changes between its two reads is caught; a block that ends
// before that word is not.
static volatile uint32_t changing_block[4];
static uint32_t change_last_word() {
  changing_block[3] = changing_block[3] + 1;
  return 0;
}

TEST(BoardChecks, ChangingMemoryIsFound) {
  uint32_t (*const saved)() = memory_check_between_read;
  memory_check_between_read = change_last_word;
  EXPECT_EQ(memory_reads_stable(changing_block, 16), -1);
  EXPECT_EQ(memory_reads_stable(changing_block, 15), 0);
  memory_check_between_read = saved;
}
