// The directory integrity check and the rebuild from memory.
#include <gtest/gtest.h>

#include "emulator/hw_hooks.h"
#include "program_store_support.h"
#include "transfer/memory_walk.h"

namespace {

class DirectoryCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_program_store(); }
};

struct directory_snapshot {
  int16_t count;
  std::vector<int32_t> offsets, numbers;
  int32_t used_end;
  int16_t check_word;
  bool operator==(const directory_snapshot&) const = default;
};

directory_snapshot snapshot() {
  return {program_count, std::vector<int32_t>(program_offsets, program_offsets + directory_entries),
          std::vector<int32_t>(program_numbers, program_numbers + directory_entries), memory_used_end,
          directory_check_word};
}

}  // namespace

TEST_F(DirectoryCheckTest, EmptyMemoryPassesBothChecks) {
  check_program_directory();
  EXPECT_EQ(directory_checked, -1);
  EXPECT_EQ(alarm_count, 0);
  int16_t count;
  EXPECT_EQ(walk_program_memory(&count), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(DirectoryCheckTest, DamagedCheckWordIsRepairedWithTheSameEntries) {
  for (int32_t n : {40000, 10, 9001}) ASSERT_EQ(add_program(n, {"G01 X1.", "(PART)"}), 0);
  directory_snapshot before = snapshot();
  directory_check_word = int16_t(directory_check_word ^ 0x0100);
  directory_checked = 0;
  const uint32_t pauses = wait_pause_passes.load();
  check_program_directory();
  // The second look waits through the control's waiting hook, so on the
  // virtual clock the pause is a second of the control's time, not a real-time
  // sleep the clock cannot see (which held a damaged start up for minutes).
  EXPECT_GT(wait_pause_passes.load(), pauses);
  EXPECT_TRUE(alarm_posted(205));
  EXPECT_FALSE(alarm_posted(214));
  EXPECT_EQ(snapshot(), before);  // O40000 keeps its number past 32767
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryCheckTest, LengthsThatDoNotAddUpRaise212) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  memory_used_end += 4;  // programs no longer end where the memory says
  directory_checked = 0;
  check_program_directory();
  EXPECT_TRUE(alarm_posted(212));
  EXPECT_EQ(memory_used_end, 16 + 8 + 10 + 2 + 4);  // the walk ends before it: left alone
}

TEST_F(DirectoryCheckTest, UsedEndInsideTheLastProgramIsMovedToItsEnd) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  ASSERT_EQ(add_program(20, {"G01 Y2."}), 0);
  directory_snapshot before = snapshot();
  memory_used_end -= 2;
  directory_checked = 0;
  check_program_directory();
  EXPECT_TRUE(alarm_posted(212));
  EXPECT_TRUE(alarm_posted(215));
  EXPECT_FALSE(alarm_posted(214));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryCheckTest, MoreProgramsThanEntriesAreAllListed) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  ASSERT_EQ(add_program(20, {"G01 Y2."}), 0);
  directory_snapshot before = snapshot();
  program_count = 3;  // the entry of O20 is lost
  program_offsets[3] = -1;
  program_numbers[3] = -3;
  directory_check_word = int16_t(directory_check_word ^ 1);
  directory_checked = 0;
  check_program_directory();
  EXPECT_TRUE(alarm_posted(205));
  EXPECT_TRUE(alarm_posted(214));
  EXPECT_EQ(program_count, before.count);
  EXPECT_EQ(find_program(20), 3);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryCheckTest, ProgramsWithoutHeadersAreNumberedMinusOneThenZero) {
  // Memory holding two headerless programs: the MDI program and another.
  const uint8_t memory[] = {64, 4, 59, 4, 0, 0, 64, 6, 135, 1, 59, 6, 0, 0};
  std::memcpy(program_memory, memory, sizeof memory);
  memory_used_end = sizeof memory;
  rebuild_program_directory(2);
  EXPECT_EQ(program_count, 2);
  EXPECT_EQ(program_numbers[0], -1);
  EXPECT_EQ(program_numbers[1], 0);
  EXPECT_EQ(program_offsets[1], 6);
  EXPECT_EQ(check_program_store(false), "");
}
