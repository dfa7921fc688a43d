// The block store: walking, measuring, moving programs, inserting items and
// the undo ring. Every change is followed by a walk of all program memory.
#include <gtest/gtest.h>

#include "program_store_support.h"

namespace {

class BlockStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_program_store(); }
};

// A program of about `size` bytes: its header and blocks of "X<n>. Y<n>. (PADDING)".
void add_large_program(int32_t number, int32_t size) {
  ASSERT_EQ(add_program(number, {}), 0);
  int i = 0;
  while (get_program_length(find_program_offset(number)) < size) {
    std::string line = "X" + std::to_string(number % 1000) + "." + std::to_string(i++ % 10) + " (PAD " +
                       std::to_string(number) + ")";
    std::memcpy(token_text_buffer, line.data(), line.size());
    int16_t n = tokenize_block_text(int16_t(line.size()));
    ASSERT_GT(n, 0);
    uint8_t* at = program_memory + memory_used_end - 2;
    at[0] = '@';
    at[1] = uint8_t(n + 4);
    std::memcpy(at + 2, block_line_buffer, size_t(n));
    at[n + 2] = ';';
    at[n + 3] = uint8_t(n + 4);
    at[n + 4] = 0;
    at[n + 5] = 0;
    memory_used_end += n + 4;
  }
}

bytes program_bytes(int32_t number) {
  int32_t start = find_program_offset(number);
  return bytes(program_memory + start, program_memory + start + get_program_length(start));
}

}  // namespace

TEST_F(BlockStoreTest, StepsAndLengthsAtTheEnds) {
  ASSERT_EQ(add_program(10, {"G01 X1.", "Y2."}), 0);
  int32_t start = find_program_offset(10);
  EXPECT_EQ(get_program_length(start), 8 + 10 + 8 + 2);
  EXPECT_EQ(get_program_length(0), 6);            // the MDI program after a clear
  EXPECT_EQ(get_program_length(6), 10);           // header only
  EXPECT_EQ(get_program_length(-2), -1);
  program_memory[memory_used_end + 10] = 0;
  EXPECT_EQ(get_program_length(memory_used_end + 10), 2);  // an empty slot
  int32_t second = step_block(start, 1);
  int32_t third = step_block(second, 1);
  EXPECT_EQ(step_block(third, 1), third);         // no block after the last
  tail_program = find_program(10);
  EXPECT_EQ(step_block(start, -1), start);        // not before the first block of tail_program
  EXPECT_EQ(step_block(third, -1), second);
  EXPECT_EQ(read_program_header_number(start), 10);
  EXPECT_EQ(read_program_header_number(0), -4);   // the empty MDI block is no sound frame
  EXPECT_EQ(read_program_header_number(second), -3);
  EXPECT_EQ(count_block_items(second), 3);        // G, X and ';'
  EXPECT_EQ(count_items_between(start, third), 5);
  int32_t at = start;
  EXPECT_EQ(find_item_with_letter(&at, 'Y'), 0);
  EXPECT_EQ(program_memory[at], 'Y');
  EXPECT_EQ(find_item_with_letter(&at, 'Q'), -1);
}

TEST_F(BlockStoreTest, BrokenBlockIsReported) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  int32_t block = step_block(find_program_offset(10), 1);
  program_memory[block + 1] = 6;  // the length no longer leads to a block start
  clear_alarms();
  EXPECT_EQ(step_block(block, 1), block);
  EXPECT_EQ(step_error, -1);
  EXPECT_TRUE(alarm_posted(251));
  EXPECT_EQ(get_program_length(find_program_offset(10)), -1);
  EXPECT_EQ(step_block(block + 2, 1), block + 2);
  EXPECT_TRUE(alarm_posted(250));
}

TEST_F(BlockStoreTest, MovingTheFirstOfThreeProgramsKeepsEveryByteAndOffset) {
  for (int32_t n : {100, 200, 300}) add_large_program(n, 3000);
  std::vector<bytes> before;
  for (int32_t n : {100, 200, 300}) before.push_back(program_bytes(n));
  int32_t used = memory_used_end;
  program_memory_size = memory_used_end;  // no free byte: only the 1000-byte reserve
  ASSERT_TRUE(move_program_to_end(find_program(100)));
  directory_check_word = int16_t(~program_directory_crc());
  EXPECT_EQ(memory_used_end, used);
  EXPECT_EQ(tail_program, find_program(100));
  EXPECT_EQ(find_program_offset(100), used - int32_t(before[0].size()));
  int k = 0;
  for (int32_t n : {100, 200, 300}) EXPECT_EQ(program_bytes(n), before[k++]) << n;
  EXPECT_EQ(check_program_store(), "");
  // And back the other way, with more behind the program than its size.
  ASSERT_TRUE(move_program_to_end(find_program(0)));
  directory_check_word = int16_t(~program_directory_crc());
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(BlockStoreTest, InsertingASeparatedLineSplitsTheBlock) {
  ASSERT_EQ(add_program(10, {"G01 Y2."}), 0);
  tail_program = find_program(10);
  edit_position = step_block(find_program_offset(10), 1);
  bytes items = tokenize("X1.;");
  std::memcpy(block_line_buffer, items.data(), items.size());
  ASSERT_EQ(insert_items_at_cursor(0, 0, int16_t(items.size()), ';'), 0);
  EXPECT_EQ(check_program_store(), "");
  int32_t first = step_block(find_program_offset(10), 1);
  EXPECT_EQ(detokenize_for_sending(bytes(program_memory + first + 2, program_memory + first + program_memory[first + 1] - 2)),
            "G01 X1. ");
  int32_t second = step_block(first, 1);
  EXPECT_NE(second, first);
  EXPECT_EQ(program_memory[second + 2], 'Y');
}

TEST_F(BlockStoreTest, AppendingAtTheProgramEndFramesANewBlock) {
  ASSERT_EQ(add_program(10, {"G01 Y2."}), 0);
  tail_program = find_program(10);
  edit_position = memory_used_end - 2;  // the terminator of the program stored last
  bytes items = tokenize("X1.");
  std::memcpy(block_line_buffer, items.data(), items.size());
  ASSERT_EQ(insert_items_at_cursor(0, 0, int16_t(items.size()), '.'), 0);
  EXPECT_EQ(check_program_store(), "");
  EXPECT_EQ(get_program_length(find_program_offset(10)), 8 + 10 + 8 + 2);
}

TEST_F(BlockStoreTest, InsertThatWouldReach250BytesChangesNothing) {
  std::string line;
  for (int i = 0; i < 61; ++i) line += "X1. ";  // 244 item bytes: a block of 248
  ASSERT_EQ(add_program(10, {line.c_str()}), 0);
  tail_program = find_program(10);
  edit_position = step_block(find_program_offset(10), 1);
  bytes before(program_memory, program_memory + memory_used_end);
  bytes items = tokenize("Y1.5");
  std::memcpy(block_line_buffer, items.data(), items.size());
  clear_undo_ring();
  EXPECT_EQ(insert_items_at_cursor(0, 0, int16_t(items.size()), '5'), -1);
  EXPECT_EQ(bytes(program_memory, program_memory + memory_used_end), before);
  int32_t offset;
  uint8_t saved[80];
  int16_t removed, inserted;
  EXPECT_EQ(take_undo(&offset, saved, &removed, &inserted), -1);
}

TEST_F(BlockStoreTest, UndoRingTakesBackNineChanges) {
  int32_t offset;
  uint8_t saved[80];
  int16_t removed, inserted;
  EXPECT_EQ(take_undo(&offset, saved, &removed, &inserted), -1);
  EXPECT_EQ(undo_index, 0);  // no step on an empty ring
  for (int i = 1; i <= 12; ++i) record_undo(i * 2, int16_t(i), 1);
  for (int i = 12; i >= 4; --i) {
    ASSERT_EQ(take_undo(&offset, saved, &removed, &inserted), 0) << i;
    EXPECT_EQ(offset, i * 2);
    EXPECT_EQ(inserted, i);
  }
  EXPECT_EQ(take_undo(&offset, saved, &removed, &inserted), -1);
}

TEST_F(BlockStoreTest, RemovalAndAmendedInsertFormOneEntry) {
  std::memcpy(program_memory + 100, "ABCDEFGH", 8);
  record_undo(100, 4, -1);
  record_undo(100, 6, 0);
  int32_t offset;
  uint8_t saved[80];
  int16_t removed, inserted;
  ASSERT_EQ(take_undo(&offset, saved, &removed, &inserted), 0);
  EXPECT_EQ(removed, 4);
  EXPECT_EQ(inserted, 6);
  EXPECT_EQ(bytes(saved, saved + 4), (bytes{'A', 'B', 'C', 'D'}));
  record_undo(100, 2, -2);
  ASSERT_EQ(take_undo(&offset, saved, &removed, &inserted), 0);
  EXPECT_EQ(removed, -2);  // overwritten in place
}

TEST_F(BlockStoreTest, RemovalLargerThanASlotClearsTheRing) {
  record_undo(10, 4, 1);
  record_undo(20, 81, -1);  // more than the 80 bytes a slot holds
  record_undo(20, 6, 0);    // its insertion has nothing to amend
  int32_t offset;
  uint8_t saved[80];
  int16_t removed, inserted;
  EXPECT_EQ(take_undo(&offset, saved, &removed, &inserted), -1);
  record_undo(30, 80, -1);  // exactly a slot is kept
  ASSERT_EQ(take_undo(&offset, saved, &removed, &inserted), 0);
  EXPECT_EQ(removed, 80);
}

TEST_F(BlockStoreTest, ShiftWithResetFindsTheEditorPositionAgain) {
  ASSERT_EQ(add_program(10, {"G01 X1.", "Y2.", "Z3."}), 0);
  tail_program = find_program(10);
  int32_t start = find_program_offset(10);
  edit_position = step_block(step_block(start, 1), 1) + 3;  // inside a block
  record_undo(5, 2, 1);
  ASSERT_EQ(shift_memory_tail(start + 8, 0, true), 0);
  EXPECT_EQ(edit_position, step_block(step_block(start, 1), 1));
  int32_t offset;
  uint8_t saved[80];
  int16_t removed, inserted;
  EXPECT_EQ(take_undo(&offset, saved, &removed, &inserted), -1);
  EXPECT_EQ(find_block_start_back(start + 4, start + 4), -257);
}

TEST_F(BlockStoreTest, OddCopyCountIsReported) {
  std::memcpy(program_memory + 1000, "ABC", 3);
  copy_program_words(1000, 2000, 3);
  EXPECT_TRUE(alarm_posted(211));
  EXPECT_EQ(program_memory[2001], 'B');
  EXPECT_EQ(program_memory[2002], 0);
}

TEST_F(BlockStoreTest, ClearMdiProgramEmptiesIt) {
  operating_mode = MODE_MDI;
  recompute_program_pointers();  // MDI is edited as the program stored last
  ASSERT_EQ(tail_program, 0);
  edit_position = program_offsets[0];
  bytes items = tokenize("G01 X1.");
  std::memcpy(block_line_buffer, items.data(), items.size());
  ASSERT_EQ(insert_items_at_cursor(0, 0, int16_t(items.size()), '.'), 0);
  EXPECT_EQ(get_program_length(program_offsets[0]), 6 + int32_t(items.size()));
  EXPECT_EQ(check_program_store(), "");
  clear_mdi_program();
  EXPECT_EQ(get_program_length(program_offsets[0]), 6);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(BlockStoreTest, ItemsOfShownLinesAndHighlight) {
  ASSERT_EQ(add_program(10, {"G01 X1.", "Y2."}), 0);
  int32_t start = find_program_offset(10);
  screen_line_offsets[0] = start;
  screen_line_offsets[1] = step_block(start, 1);
  screen_line_offsets[2] = step_block(screen_line_offsets[1], 1);
  EXPECT_EQ(count_items_on_lines(0, 1, 3, 2), 2 + 3 + 2 - 1 + 2);
  std::memcpy(block_line_buffer, "G01", 4);
  toggle_line_highlight(3);
  EXPECT_EQ(block_line_buffer[0], 'G' + 96);
  EXPECT_EQ(block_line_buffer[2], '1' + 96);
  toggle_line_highlight(3);
  EXPECT_STREQ(reinterpret_cast<char*>(block_line_buffer), "G01");
}

// The MDI program is edited as the program stored last. A block inserted
// into or removed from a program stored before it moves the MDI program;
// the edit position and the window's lines move with it, so the next write
// lands in the MDI program and memory stays sound. A change inside the MDI
// program behind the edit position leaves the position where it is.
TEST_F(BlockStoreTest, EditPositionFollowsTheEditedProgramWhenMemoryBeforeItMoves) {
  ASSERT_EQ(add_program(10, {"G01 X1.", "Y2."}), 0);
  operating_mode = MODE_MDI;
  current_display = DISPLAY_PROGRAM;
  recompute_program_pointers();
  ASSERT_EQ(tail_program, 0);
  edit_position = program_offsets[0];
  bytes items = tokenize("G01 X1.");
  std::memcpy(block_line_buffer, items.data(), items.size());
  ASSERT_EQ(insert_items_at_cursor(0, 0, int16_t(items.size()), '.'), 0);
  const bytes mdi_before = program_bytes(0);
  const int32_t relative = step_block(program_offsets[0], 1) - program_offsets[0];
  set_edit_position(program_offsets[0] + relative);
  static constexpr uint8_t empty_block[4] = {'@', 4, ';', 4};
  // Two empty blocks go into O10, then both come out again.
  const int32_t deltas[] = {4, 4, -4, -4};
  for (const int32_t delta : deltas) {
    SCOPED_TRACE(delta);
    const int32_t at = step_block(find_program_offset(10), 1);  // O10's first block
    ASSERT_LT(at, program_offsets[0]);
    shift_memory_tail_fast(at, delta);
    if (delta > 0) std::memcpy(program_memory + at, empty_block, sizeof empty_block);
    EXPECT_EQ(edit_position, program_offsets[0] + relative);
    EXPECT_EQ(screen_line_offsets[0], edit_position);
    EXPECT_TRUE(edit_write_inside(edit_position, edit_position));
    EXPECT_EQ(program_bytes(0), mdi_before);
    EXPECT_EQ(check_program_store(), "");
  }
  // Inside the MDI program, behind the edit position: nothing moves.
  const int32_t position = edit_position;
  const int32_t behind = step_block(position, 1);
  shift_memory_tail_fast(behind, 4);
  std::memcpy(program_memory + behind, empty_block, sizeof empty_block);
  EXPECT_EQ(edit_position, position);
  EXPECT_EQ(check_program_store(), "");
}

// Marks go stale when their program changes in the other pane: a copy, move
// or delete of marks that no longer frame whole blocks is refused with the
// marks dropped, and program memory stays as it was.
TEST_F(BlockStoreTest, MarksThatSplitABlockAreNeitherCopiedMovedNorDeleted) {
  ASSERT_EQ(add_program(20, {"G01 X1.", "Y2.", "Z3."}), 0);
  operating_mode = MODE_EDIT;
  current_display = DISPLAY_EDIT;
  current_program = int16_t(find_program(20));
  recompute_program_pointers();
  const int32_t first = step_block(program_offsets[tail_program], 1);
  const int32_t second = step_block(first, 1);
  const int32_t third = step_block(second, 1);
  const bytes before(program_memory, program_memory + memory_used_end);
  struct {
    const char* name;
    int16_t (*command)();
    int32_t begin, end;
  } const cases[] = {
      {"copy, begin inside a block", copy_block_selection, first + 2, third},
      {"copy, end inside a block", copy_block_selection, first, second + 2},
      {"move, begin inside a block", move_block_selection, second + 2, third},
      {"delete, end inside a block", delete_block_selection, first, third - 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edit_position = program_offsets[tail_program];
    cursor_line = 0;
    block_selection.begin = c.begin;
    block_selection.end = c.end;
    EXPECT_EQ(c.command(), -1);
    EXPECT_EQ(bytes(program_memory, program_memory + memory_used_end), before);
    EXPECT_GE(block_selection.begin, block_selection.end);  // the marks are dropped
    EXPECT_EQ(check_program_store(), "");
  }
  // Whole blocks are still copied.
  edit_position = program_offsets[tail_program];
  cursor_line = 0;
  block_selection.begin = first;
  block_selection.end = second;
  EXPECT_EQ(copy_block_selection(), 0);
  EXPECT_EQ(memory_used_end, int32_t(before.size()) + (second - first));
  EXPECT_EQ(check_program_store(), "");
}

// The two panes may leave the edited program before another one in memory:
// a write is allowed up to that program's start, not to the memory end.
TEST_F(BlockStoreTest, EditorWritesEndWhereTheNextStoredProgramBegins) {
  ASSERT_EQ(add_program(30, {"X1."}), 0);
  ASSERT_EQ(add_program(31, {"Y2."}), 0);
  const int16_t edited = int16_t(find_program(30));
  tail_program = edited;
  const int32_t start = program_offsets[edited];
  const int32_t next = find_program_offset(31);
  ASSERT_GT(next, start);
  EXPECT_TRUE(edit_write_inside(start, next));
  EXPECT_FALSE(edit_write_inside(next, next + 2));
  EXPECT_FALSE(edit_write_inside(start, next + 2));
}
