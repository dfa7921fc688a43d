// The LATHE's run-time G words: G102 over port 2 (a pseudo-terminal read by
// the test as a terminal program would) with X and Z cut from tenths and X
// doubled on the diameter, the G152 copy into the common work-offset row,
// G100/G101 on X and Z only, and the auxiliary-axis word test.
#include "../transfer/serial_fixture.h"

#include "executive/check_words.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/mirror_image.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"
#include "transfer/rs232.h"

namespace {

struct LatheRuntimeGWords : serial_test {
  void SetUp() override {
    serial_test::SetUp();
    configure_serial_ports();
    received(5);  // nothing left from the set-up
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    for (int16_t a = 0; a < 6; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1);  // one count per axis unit
      axis_unit_scale[a] = 1;
      work_offsets_in_effect[a] = 0;
    }
    setting(SETTING_EOB_PATTERN, 0);
    setting(SETTING_DIMENSIONING, 0);
    setting(SETTING_ADD_SPACES_RS232_OUT, 0);
    for (auto& c : block_word_counts) c = 0;
  }
  void TearDown() override {
    reset_mirror_image();
    for (auto& c : block_word_counts) c = 0;
    serial_test::TearDown();
  }
  // Names the axes of the block at the read index with their targets (counts in the registers).
  static motion_block_rec& reading(std::initializer_list<std::pair<int16_t, int32_t>> axes) {
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    for (int16_t a = 0; a < 10; ++a) r.kind[a] = 0;
    for (auto [axis, target] : axes) {
      r.kind[axis] = 3;
      r.target[axis] = target;
      axis_position_regs[axis][2].store(target);
    }
    return r;
  }
  static void words(const char* letters) {
    for (auto& c : block_word_counts) c = 0;
    for (const char* p = letters; *p; ++p) block_word_counts[letter_slot(*p)] = 1;
  }
};

TEST_F(LatheRuntimeGWords, G102SendsTheNamedAxesWithXOnTheDiameter) {
  work_offsets_in_effect[AXIS_Z] = 1000;
  work_offsets_in_effect[AXIS_C] = -500;
  const struct { int32_t x_switches; std::initializer_list<std::pair<int16_t, int32_t>> axes; const char* text; } rows[] = {
      {0, {}, "\r\n"},                                                      // no axis word: the end of block alone
      {0, {{AXIS_Z, -20000}, {AXIS_X, 12345}}, "X1.2345Z-1.9\r\n"},       // two words, X before Z
      {LSW_DIAMETER_PRG, {{AXIS_Z, -20000}, {AXIS_X, 12345}}, "X2.469Z-1.9\r\n"},  // X doubled
      {0, {{AXIS_C, 90000}, {AXIS_Y, 7}}, "Y0.0007C8.95\r\n"},             // Y and C as they are
  };
  for (const auto& r : rows) {
    set_axis_parameter(KIND_SWITCHES, AXIS_X, r.x_switches);
    reading(r.axes);
    apply_g102_output();
    EXPECT_EQ(received(), r.text);
  }
}

TEST_F(LatheRuntimeGWords, G152CopiesTheNamedAxesAndSelectsTheBlocksOffset) {
  for (int16_t a = 0; a < 6; ++a) {
    set_work_offset_axis_value(0, a, 7);
    set_work_offset_axis_value(3, a, 40 + a);
  }
  table_check_words[CHECK_OFFSETS] = 1234;
  // No axis word: row 0 and the check word stay, the block's offset still comes in.
  motion_block_rec& r = reading({});
  r.code = 152;
  r.letter = 'G';
  r.feed = 3;
  apply_g52_shift_copy();
  EXPECT_EQ(work_offset_axis_value(0, AXIS_X), 7);
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], 1234);
  EXPECT_EQ(exec_work_offset[AXIS_X], -40);  // row 3 in force
  // X and C named: both copied, the check word renewed.
  motion_block_rec& s = reading({{AXIS_X, 1500}, {AXIS_C, -2500}});
  s.feed = 3;
  apply_g52_shift_copy();
  EXPECT_EQ(work_offset_axis_value(0, AXIS_X), 1500);
  EXPECT_EQ(work_offset_axis_value(0, AXIS_Z), 7);
  EXPECT_EQ(work_offset_axis_value(0, AXIS_C), -2500);
  EXPECT_EQ(table_check_words[CHECK_OFFSETS], int16_t(~offset_tables_crc()));
}

TEST_F(LatheRuntimeGWords, MirrorImageSwitchesXAndZOnly) {
  const struct { const char* letters; int16_t bits; } rows[] = {
      {"X", 0x40}, {"Z", 0x100}, {"XZ", 0x140}, {"YAB", 0}, {"", 0},
  };
  for (const auto& r : rows) {
    reset_mirror_image();
    mirror_program_bits = 0x40;  // X mirrored before: kept unless the block names X
    words(r.letters);
    set_mirror_image(101);
    EXPECT_EQ(mirror_program_bits, int16_t(0x40 | r.bits)) << r.letters;
    EXPECT_EQ(mirror_active, -1) << r.letters;
    set_mirror_image(100);
    EXPECT_EQ(mirror_program_bits, int16_t(0x40 & ~r.bits)) << r.letters;
  }
}

TEST_F(LatheRuntimeGWords, AuxAxisWordTestByTheSetting) {
  const struct { int32_t count; const char* letters; int16_t answer; } rows[] = {
      {0, "V", 0}, {1, "V", -1}, {1, "UW", 0}, {9, "V", -1}, {9, "XUW", 0},  // 9: the table's one letter only
  };
  for (const auto& r : rows) {
    setting(SETTING_AUX_AXIS_NUMBER, r.count);
    words(r.letters);
    EXPECT_EQ(lathe_aux_axis_word_test(), r.answer) << r.count << " " << r.letters;
  }
}

}  // namespace
