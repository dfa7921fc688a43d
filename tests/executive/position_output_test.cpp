// G102 position output on port 2 (a pseudo-terminal read by the test as a
// terminal program would), the end-of-block patterns, the overflow alarm of
// a refused byte, G100/G101 mirror bits with MAP 4TH AXIS, the G92 and code
// 192 offset rows with their check word, the second-board letter check and
// the diameter scaling.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../support/wait_until.h"
#include "../transfer/serial_fixture.h"
#include "executive/alarm_numbers.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/mirror_image.h"
#include "executive/position_output.h"
#include "executive/setting_numbers.h"
#include "executive/supervision.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "offsets/offset_tables.h"
#include "transfer/rs232.h"

namespace {

struct PositionOutput : serial_test {
  void SetUp() override {
    serial_test::SetUp();
    configure_serial_ports();
    received(5);  // nothing left from the set-up
    for (int16_t a = 0; a < 5; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1);  // one count per axis unit
      axis_unit_scale[a] = 1;
    }
  }
  // Names the axes of the executing record with their targets (counts in the registers).
  static void executing(std::initializer_list<std::pair<int16_t, int32_t>> axes) {
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    for (int16_t a = 0; a < 10; ++a) r.kind[a] = 0;
    for (auto [axis, target] : axes) {
      r.kind[axis] = 3;
      r.target[axis] = target;
      axis_position_regs[axis][2].store(target);
    }
  }
  static bool alarm_listed(int16_t n) {
    for (int i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
};

TEST_F(PositionOutput, EndOfBlockPatterns) {
  const struct { int32_t pattern; const char* bytes; } rows[] = {
      {0, "\r\n"}, {1, "\n"}, {2, "\n\r\r"}, {3, "\r"}, {4, ""}, {-1, ""},
  };
  for (const auto& r : rows) {
    setting(SETTING_EOB_PATTERN, r.pattern);
    send_end_of_block();
    EXPECT_EQ(received(), r.bytes) << "pattern " << r.pattern;
  }
}

TEST_F(PositionOutput, G102WithoutAxisWordsSendsOnlyTheEndOfBlock) {
  setting(SETTING_EOB_PATTERN, 2);
  executing({});
  send_axis_positions();
  EXPECT_EQ(received(), "\n\r\r");
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(PositionOutput, G102SendsTheNamedAxesInOrderWithTheirWorkOffsets) {
  work_offsets_in_effect[0] = 1000;
  work_offsets_in_effect[3] = -500;
  executing({{3, 90000}, {0, 12345}, {2, -20000}});
  const struct { int32_t metric, spaces; const char* text; } rows[] = {
      {0, 0, "X1.3345Z-2.A8.95\r\n"},
      {1, 0, "X13.345Z-20.A89.5\r\n"},
      {0, 1, "X1.3345 Z-2. A8.95 \r\n"},  // a blank after every word, the last one too
  };
  for (const auto& r : rows) {
    setting(SETTING_DIMENSIONING, r.metric);
    setting(SETTING_ADD_SPACES_RS232_OUT, r.spaces);
    send_axis_positions();
    EXPECT_EQ(received(), r.text) << "metric " << r.metric << " spaces " << r.spaces;
  }
}

TEST_F(PositionOutput, ARefusedBytePostsOverflowAndDropsTheRest) {
  // A terminal device whose other end the test holds; it stops the line with XOFF.
  close(peer);
  peer = -1;
  close_serial_ports();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  ASSERT_TRUE(attach_serial_port(2, ptsname(master)));
  configure_serial_ports();  // XON/XOFF: the line honours XOFF
  write_all(master, "\x13");
  ASSERT_TRUE(wait_until([] { return write_serial_byte_hw(2, '.') == 1; }));  // the line has taken the XOFF
  send_abort_flag = -1;  // as after RESET gave a busy send up
  const int32_t given_up = serial_sends_given_up;
  EXPECT_EQ(send_serial_text("X1.0 Y2.0"), 0);
  EXPECT_TRUE(alarm_listed(ALARM_RS232_BUFFER_OVERFLOW));
  EXPECT_EQ(serial_sends_given_up - given_up, 1) << "no byte after the refused one is tried";
  alarm_count = 0;
  send_serial_byte('Z');
  EXPECT_TRUE(alarm_listed(ALARM_RS232_BUFFER_OVERFLOW));
  close_serial_ports();
  close(master);
}

TEST_F(PositionOutput, MirrorBitsOfTheNamedAxes) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE mirrors X and Z only (runtime_gwords_test_lathe)";
  const struct { bool map_4th; const char* letters; int16_t bits; } rows[] = {
      {false, "X", 0x40}, {false, "YZ", 0x180}, {false, "A", 0x200}, {false, "B", 0x400},
      {true, "A", 0x600}, {true, "B", 0x600}, {true, "X", 0x40},
  };
  for (const auto& r : rows) {
    parameter(315, r.map_4th ? CS4_MAP_4TH_AXIS : 0);
    reset_mirror_image();
    for (auto& c : block_word_counts) c = 0;
    for (const char* p = r.letters; *p; ++p) block_word_counts[letter_slot(*p)] = 1;
    set_mirror_image(101);
    EXPECT_EQ(mirror_program_bits, r.bits) << r.letters;
    EXPECT_EQ(mirror_active, -1);
    set_mirror_image(100);
    EXPECT_EQ(mirror_program_bits, 0) << r.letters;
    EXPECT_EQ(mirror_active, 0);
  }
}

TEST_F(PositionOutput, OffsetRowsTakeTheNamedAxesWithAFreshCheckWord) {
  for (int16_t a = 0; a < 5; ++a) set_work_offset_axis_value(0, a, 7);
  table_check_words[CHECK_OFFSETS] = 0;
  executing({{0, 1500}, {4, -2500}});
  store_common_offset_row();  // G92 and code 152
  EXPECT_EQ(work_offset_axis_value(0, 0), 1500);
  EXPECT_EQ(work_offset_axis_value(0, 1), 7);
  EXPECT_EQ(work_offset_axis_value(0, 4), -2500);
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc()));

  executing({{1, 300}});
  table_check_words[CHECK_OFFSETS] = 0;
  move_common_offset_row();  // code 192
  EXPECT_EQ(work_offset_axis_value(0, 1), 0);
  EXPECT_EQ(g92_offset[1], 300);
  EXPECT_EQ(work_offset_axis_value(0, 0), 1500) << "an axis not named keeps its row 0 entry";
  EXPECT_EQ(g92_offset[0], 0);
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc()));

  executing({});
  table_check_words[CHECK_OFFSETS] = 0;
  store_common_offset_row();
  move_common_offset_row();
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], 0) << "no axis named: the word is left alone";
}

TEST_F(PositionOutput, BlockNamesBoardAxis) {
  const struct { int16_t channels; bool board2; bool u_disabled; int32_t changer; char letter; int16_t want; } rows[] = {
      {0, false, false, 0, 'C', 0},
      {1, false, false, 0, 'C', -1},
      {1, false, false, 0, 'U', 0},   // channel 1 is not counted
      {2, false, false, 0, 'U', -1},
      {2, true, false, 0, 'U', 0},    // the second board's own U
      {2, true, true, 0, 'U', -1},    // U disabled: channel 1 is the auxiliary axis
      {5, false, false, 0, 'Z', -1},
      {10, false, false, 0, 'N', -1},
      {10, false, false, 0, 'X', 0},
      {0, false, false, 2, 'W', is_mill ? -1 : 0},
      {0, true, false, 2, 'W', 0},
  };
  for (const auto& r : rows) {
    servo_channel_count = r.channels;
    second_board_present.store(r.board2 ? 1 : 0);
    set_axis_parameter(KIND_SWITCHES, 6, r.u_disabled ? SW_DISABLED : 0);
    if constexpr (is_mill) parameter(PAR_TOOL_CHANGER_TYPE, r.changer);
    for (auto& c : block_word_counts) c = 0;
    block_word_counts[letter_slot(r.letter)] = 1;
    EXPECT_EQ(block_names_board_axis(), r.want) << r.channels << " " << r.letter;
  }
  second_board_present.store(0);
}

TEST_F(PositionOutput, ScaleForDiameter) {
  set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
  set_axis_parameter(KIND_SWITCHES, 2, 0);
  EXPECT_EQ(scale_for_diameter(1001, 0, 1), 500);
  EXPECT_EQ(scale_for_diameter(-1001, 0, 1), -501);  // an arithmetic shift
  EXPECT_EQ(scale_for_diameter(1001, 0, 0), 2002);
  EXPECT_EQ(scale_for_diameter(1001, 2, 1), 1001);
  EXPECT_EQ(scale_for_diameter(1001, 2, 0), 1001);
}

}  // namespace
