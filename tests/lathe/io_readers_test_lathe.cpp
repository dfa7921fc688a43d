// The lathe's raw word readers, the second input word through the board's
// map, the motion interlock's closed answer and the speed-variation blink.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "../executive/machine_fixture.h"
#include "executive/devices/door_interlock.h"
#include "executive/discrete_io.h"
#include "lathe/control/spindle_io.h"

namespace {

struct io_readers : machine_test {};

// Each top-counted reader sees exactly bit 31 - n of its own word and nothing
// of the other two words; numbers outside 0..31 read 0.
TEST_F(io_readers, TopCountedReadersSeeBit31MinusNOfTheirOwnWord) {
  struct reader_case {
    const char* name;
    int16_t (*read)(int16_t);
    std::atomic<uint32_t>* word;
  };
  const reader_case cases[] = {
      {"input word", read_input_word_bit, &input_word},
      {"status word", read_status_word_bit, &spindle_drive_status_word},
      {"board word", read_board_word_bit, &m2_input_word},
  };
  std::atomic<uint32_t>* words[] = {&input_word, &spindle_drive_status_word, &m2_input_word};
  for (const reader_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int bit = 0; bit < 32; ++bit) {
      for (std::atomic<uint32_t>* w : words) w->store(w == c.word ? (uint32_t(1) << bit) : ~uint32_t(0));
      for (int16_t n = -2; n <= 34; ++n) {
        const int16_t expected = (n >= 0 && n <= 31 && 31 - n == bit) ? 1 : 0;
        if (expected != c.read(n)) ADD_FAILURE() << "bit " << bit << " n " << n;
      }
    }
    // A word of all ones reads 1 for every number that has a bit, 0 beyond.
    c.word->store(~uint32_t(0));
    EXPECT_EQ(1, c.read(0));
    EXPECT_EQ(1, c.read(31));
    EXPECT_EQ(0, c.read(-1));
    EXPECT_EQ(0, c.read(32));
    EXPECT_EQ(0, c.read(INT16_MAX));
  }
}

// Input n of the second word lies in byte (n - 1) mod 4 (big-endian), bit
// (n - 1) div 4 of that byte; inputs 33..64 repeat 1..32, other numbers read 0.
TEST_F(io_readers, SecondInputWordThroughTheBoardMap) {
  for (int n = 1; n <= 32; ++n) {
    const int bit = 24 - 8 * ((n - 1) % 4) + (n - 1) / 4;
    input_word_2.store(uint32_t(1) << bit);
    input_word.store(~uint32_t(0));
    for (int16_t m = -1; m <= 66; ++m) {
      const int16_t expected = (m == n || m == n + 32) ? 1 : 0;
      if (expected != read_input_second_word(m)) ADD_FAILURE() << "input " << n << " read as " << m;
    }
    EXPECT_EQ(read_input_bank2(int16_t(n)), read_input_second_word(int16_t(n)));
  }
  input_word_2.store(input_bit_arm_at_origin);  // input 44 of the machine, 12 of the second word
  EXPECT_EQ(1, read_input_second_word(12));
  EXPECT_EQ(0, read_input_second_word(11));
}

// Closed only while the axis-motion permission is 0; the motion interlock
// refuses motion for every permission but 1 and -1 (the interlock off).
TEST_F(io_readers, MotionInterlockClosedOnlyAtPermissionZero) {
  struct permission_case {
    int16_t permission;
    bool closed;
    int16_t interlock;
  };
  const permission_case cases[] = {{0, true, -1}, {1, false, 0}, {-1, false, 0}, {2, false, -1}, {3, false, -1}};
  for (const permission_case& c : cases) {
    SCOPED_TRACE(c.permission);
    interlock_permissions[INTERLOCK_CYCLE - 1] = c.permission;
    EXPECT_EQ(c.closed, motion_interlock_closed());
    EXPECT_EQ(c.interlock, get_motion_interlock());
  }
}

// 0 while the count runs up to 100, 1 while it runs back down, then again;
// the area's reset starts a fresh dark half.
TEST_F(io_readers, SpeedVariationBlinkHundredTicksEachWay) {
  for (int round = 0; round < 2; ++round) {
    int lit = 0, dark = 0;
    for (int i = 0; i < 100; ++i) dark += speed_variation_blink() == 0;
    for (int i = 0; i < 100; ++i) lit += speed_variation_blink() == 1;
    EXPECT_EQ(100, dark) << "round " << round;
    EXPECT_EQ(100, lit) << "round " << round;
  }
  for (int i = 0; i < 150; ++i) speed_variation_blink();  // part way down
  EXPECT_EQ(1, speed_variation_blink());
  reset_io_reader_words();
  EXPECT_EQ(0, speed_variation_blink());
  EXPECT_EQ(1, speed_variation_blink_count);
}

}  // namespace
