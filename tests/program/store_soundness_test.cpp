// Program memory stays sound: loads and removals at the edges of the store's
// limits, each followed by a walk of all program memory; and programs
// surviving a save and load of the memory images.
#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"
#include "emulator/keys.h"
#include "program/program_loader.h"
#include "program_store_support.h"
#include "transfer/disk_read.h"
#include "../emulator/served_program_file.h"

namespace {

// Puts programs into a freshly reset store, by the text loader or by add_program, makes one load
// or removal near a limit, and then expects check_program_store to return an empty string. The
// fixture's load serves the text as a file and runs the same loader on it each time. Stored blocks
// are read back through the shared block_line_buffer, which the next block_to_text call
// overwrites. The last test stands outside the fixture and compares memory bytes taken before and
// after a save and load.
class StoreSoundnessTest : public ::testing::Test {
 protected:
  temp_dir dir;
  void SetUp() override {
    fresh_program_store();
    clear_key_queue();
  }
  int16_t load(const std::string& text) {
    served_program_file file(text, "MEND.NC");
    save_directory_backup();
    int32_t last;
    return load_programs_from_text('2', &last);
  }
  // The text of the first block after the header of program number.
  std::string first_block_text(int32_t number) {
    // One step from the program's offset passes the header. The returned std::string is a copy, so
    // it outlives the next use of the buffer.
    block_to_text(step_block(find_program_offset(number), 1), 29, 0);
    return reinterpret_cast<char*>(block_line_buffer);
  }
};

}  // namespace

TEST_F(StoreSoundnessTest, CommentLongerThanTheWalkableLimitIsKeptAsAShortComment) {
  std::string c79(79, 'C');
  // The first comment holds 79 characters and is kept whole; the second holds 80 and is replaced
  // by a note. The load still returns 0, so only the alarm tells of the replacement.
  ASSERT_EQ(load("%\nO10\n(" + c79 + ")\n(" + c79 + "C)\n%\n"), 0);
  EXPECT_TRUE(alarm_posted(246));
  // Without this the alarm from the load would still be posted when the quiet read-back is checked
  // below.
  clear_alarms();
  EXPECT_EQ(first_block_text(10), "(" + c79 + ") ;");
  EXPECT_FALSE(alarm_posted(246));  // what the store accepted shows quietly
  block_to_text(step_block(step_block(find_program_offset(10), 1), 1), 29, 0);
  EXPECT_STREQ(reinterpret_cast<char*>(block_line_buffer), "(! COMMENT OR CODE LINE TOO LONG) ;");
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(StoreSoundnessTest, IntegerRadiusWordsReadBack) {
  ASSERT_EQ(load("%\nO10\nG01 X1. ,R1 ,C2\nG01 Y1. ,R300\n%\n"), 0);
  std::string shown = first_block_text(10);
  EXPECT_EQ(shown, is_mill ? "G01 X1. ,R1 ,C2 ;" : "G01 X1. ,R1. ,C2. ;");
  // What the sender writes loads back as the same program.
  bytes before(program_memory + find_program_offset(10), program_memory + memory_used_end);
  // Only the first block was read back, so the second is given again by hand.
  std::string second = "G01 Y1. ,R300";
  ASSERT_EQ(load("%\nO20\n" + shown.substr(0, shown.size() - 1) + "\n" + second + "\n%\n"), 0);
  // Both offsets are looked up after the second load, so neither can be stale if that load moved
  // anything.
  int32_t a = find_program_offset(10), b = find_program_offset(20);
  int32_t length = get_program_length(a);
  // The first 8 bytes are left out because the programs have different numbers. O10's length
  // bounds both ranges.
  EXPECT_EQ(bytes(program_memory + a + 8, program_memory + a + length),
            bytes(program_memory + b + 8, program_memory + b + length));
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(StoreSoundnessTest, SpindleSpeedsOfMoreThanFiveDigitsKeepThemAll) {
  ASSERT_EQ(load("%\nO10\nS123456 M03\nS-5\n%\n"), 0);
  EXPECT_EQ(first_block_text(10), "S123456 M03 ;");
  block_to_text(step_block(step_block(find_program_offset(10), 1), 1), 29, 0);
  EXPECT_STREQ(reinterpret_cast<char*>(block_line_buffer), "S-5 ;");
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(StoreSoundnessTest, NegativeGIsRefusedAndKeptAsAComment) {
  // A refused block does not fail the load: the result is 0, and the block's text stays in
  // parentheses with a question mark.
  ASSERT_EQ(load("%\nO10\nG-1 X1.\n%\n"), 0);
  EXPECT_TRUE(alarm_posted(248));
  EXPECT_EQ(first_block_text(10), "(G-1 X1.?) ;");
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(StoreSoundnessTest, LargeRemovalClearsTheUndoRingAndMemoryStaysSound) {
  std::string line;
  // Each "X1. " codes to 4 bytes, so 25 of them make 100 bytes of items.
  for (int i = 0; i < 25; ++i) line += "X1. ";  // a block of 104 bytes
  ASSERT_EQ(add_program(10, {"G01 Y1.", line.c_str()}), 0);
  // A small record goes in first; with an empty ring, the -1 from take_undo below would prove
  // nothing about clearing.
  record_undo(20, 4, 1);
  int32_t block = step_block(step_block(find_program_offset(10), 1), 1);
  int16_t length = program_memory[block + 1];
  // The record is made before the tail shifts down, while the block's bytes are still in place.
  record_undo(block, length, -1);  // more than a slot's 80 bytes
  shift_memory_tail(block, -length, false);
  int32_t offset;
  uint8_t saved[80];
  int16_t removed, inserted;
  EXPECT_EQ(take_undo(&offset, saved, &removed, &inserted), -1);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(StoreSoundnessTest, FullDirectoryAndLastIndexStaySound) {
  // The assertion stops at the first program refused, so the index checks run only once all 499
  // are stored.
  for (int32_t n = 1; n < 500; ++n) ASSERT_EQ(add_program(n, {}), 0);
  EXPECT_EQ(is_valid_directory_index(program_count), -1);  // 501: the last entry of the tables
  EXPECT_EQ(is_valid_directory_index(program_count + 1), 0);  // 502 lies past both tables
  recompute_program_pointers();
  EXPECT_EQ(tail_program, program_count - 1);  // a full directory still finds the program stored last
  EXPECT_EQ(check_program_store(), "");
}

TEST(ProgramImages, ProgramsSurviveSavingAndLoadingTheImages) {
  temp_dir dir(true);
  std::filesystem::create_directory("memory");
  fresh_program_store();
  ASSERT_EQ(add_program(10, {"G01 X1. Y2. (PART)", "#1=#1+1", "DPRNT[X#1[44]]"}), 0);
  ASSERT_EQ(add_program(40000, {"G02 X0. Y0. I1. J0. F20.", "M30"}), 0);
  // Copies, not pointers: the load below writes over the live memory.
  bytes before(program_memory, program_memory + memory_used_end);
  bytes directory_before(bbu_image + bbu::memory_used_end, bbu_image + bbu::directory_block_end);
  ASSERT_NE(save_memory_images(), 0);
  // Zeroed so that the directory bytes can match again only if the load brings them back.
  std::memset(bbu_image, 0, bbu_area_size);
  ASSERT_EQ(load_memory_images() & 1, 1);
  // memory_used_end is read again after the load, so a wrongly restored end fails the comparison
  // too.
  EXPECT_EQ(bytes(program_memory, program_memory + memory_used_end), before);
  EXPECT_EQ(bytes(bbu_image + bbu::memory_used_end, bbu_image + bbu::directory_block_end), directory_before);
  directory_checked = 0;
  clear_alarms();
  check_program_directory();
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(check_program_store(), "");
}
