// The program directory and the whole-program operations. Each operation is
// followed by a walk of all program memory.
#include <gtest/gtest.h>

#include <string>

#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "emulator/resources.h"
#include "screen/fonts.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/languages.h"
#include "conversational/shape_creator.h"
#include "program/editor_commands.h"
#include "screen/status_bar.h"
#include "program_store_support.h"

namespace {

// Exercises the program directory and the operations that create, select, copy, delete, overwrite
// and rename whole programs in program memory. The fixture starts a test from an empty store, 16
// bytes holding the MDI program and O00000, and from an empty key queue. Tests then type a name or
// queue an answer, call the operation directly and compare directory tables, memory bytes and
// pointers. Directory indexes follow the program numbers, while the text in memory may lie in
// another order, so tests look an index or offset up again after an operation that can move it.
class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_program_store();
    clear_key_queue();
  }
};

// Copies 64 bytes past the used end as well, so that a refused operation which had already begun
// writing behind the last program would show up in the comparison.
bytes memory_image() { return bytes(program_memory, program_memory + memory_used_end + 64); }

}  // namespace

TEST_F(DirectoryTest, ClearGivesAnEmptyMemory) {
  // Leaves nonzero bytes where the empty programs go, so the zeros in the expected image must have
  // been written by the clear.
  std::memset(program_memory, 0x55, 64);
  clear_program_memory();
  // A block is framed by '@' (64) with its length in front and ';' (59) with the same length
  // behind, and two zero bytes end a program. The MDI program is one empty block, 4 + 2 = 6 bytes.
  // O00000 has an 8-byte header block with 'O' (79) and a three-byte number, plus its end, 10
  // bytes, which gives a used end of 16.
  EXPECT_EQ(bytes(program_memory, program_memory + 16),
            (bytes{64, 4, 59, 4, 0, 0, 64, 8, 79, 0, 0, 0, 59, 8, 0, 0}));
  EXPECT_EQ(memory_used_end, 16);
  EXPECT_EQ(program_count, 2);
  EXPECT_EQ(program_offsets[0], 0);
  EXPECT_EQ(program_numbers[0], -1);
  EXPECT_EQ(program_offsets[1], 6);
  EXPECT_EQ(program_numbers[1], 0);
  EXPECT_EQ(program_offsets[2], -1);
  // Unused entries carry offset -1 and number -3; 501 is the last index of the tables.
  EXPECT_EQ(program_numbers[501], -3);
  EXPECT_EQ(current_program, 1);
  EXPECT_EQ(selected_program, 1);
  EXPECT_EQ(tail_program, 1);
  // The check word is the NOT of the CRC over (number -1, number 0, offset 0, offset 6).
  const uint8_t words[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0};
  EXPECT_EQ(uint16_t(directory_check_word), uint16_t(~crc16_words(words, 16, 0)));
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, EntriesStayInNumberOrder) {
  // Added out of order on purpose. The MDI program holds index 0 and O00000 index 1, so 20, 300,
  // 500 and 7000 take indexes 2 to 5.
  for (int32_t n : {500, 20, 7000, 300}) ASSERT_EQ(add_program(n, {"G01 X1."}), 0);
  EXPECT_EQ(find_program(0), 1);
  EXPECT_EQ(find_program(20), 2);
  EXPECT_EQ(find_program(7000), 5);
  // The entry points at the used end, where no program text exists, so it has to be removed again
  // before the store is checked.
  ASSERT_EQ(insert_directory_entry(5, memory_used_end, true), 2);  // below all named but O00000
  remove_program_entry(5);
  EXPECT_EQ(find_program(5), -1);
  recompute_program_pointers();  // the callers renew the check word
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, ValidDirectoryIndexesAreThoseOfTheTables) {
  EXPECT_EQ(is_valid_directory_index(0), -1);
  EXPECT_EQ(is_valid_directory_index(501), -1);
  EXPECT_EQ(is_valid_directory_index(502), 0);
  EXPECT_EQ(is_valid_directory_index(-1), 0);
}

TEST_F(DirectoryTest, FullDirectoryStopsCreationBeforeAnythingIsWritten) {
  // Adds 499 programs to the MDI program and O00000, which makes 501 entries. Creating one more
  // must then fail even though the name is valid.
  for (int32_t n = 1; n < 500; ++n) ASSERT_EQ(add_program(n, {}), 0) << n;
  ASSERT_EQ(program_count, 501);  // 500 named programs and the MDI program
  bytes before = memory_image();
  int32_t used = memory_used_end;
  type_input("O777");
  EXPECT_EQ(select_program_command(1), -1);
  EXPECT_EQ(memory_used_end, used);
  EXPECT_EQ(memory_image(), before);
  EXPECT_EQ(find_program(777), -1);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, CreationChecksTheFreeMemoryFirst) {
  // An empty program needs 10 bytes, its 8-byte header block and the 2-byte end. With 16 bytes
  // used, a size of 25 refuses the creation and a size of 26 accepts it.
  program_memory_size = memory_used_end + 9;  // one byte short of a new program
  bytes before = memory_image();
  type_input("O777");
  EXPECT_EQ(select_program_command(1), -1);
  EXPECT_EQ(memory_image(), before);
  EXPECT_EQ(program_count, 2);
  program_memory_size = memory_used_end + 10;
  // The name is not typed again: the refused call has to leave O777 in the input line for this
  // one.
  EXPECT_EQ(select_program_command(1), 0);
  EXPECT_EQ(find_program(777), 2);
  EXPECT_EQ(current_program, 2);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, SelectingMakesTheProgramCurrentAndLast) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  ASSERT_EQ(add_program(20, {"G01 Y2."}), 0);
  // O10 has index 2 and O20 index 3, but O20's text lies last. Selecting O10 moves its text behind
  // O20's and leaves the number order alone, so the tail index becomes 2.
  type_input("O10");
  ASSERT_EQ(select_program_command(0), 0);
  EXPECT_EQ(current_program, find_program(10));
  EXPECT_EQ(tail_program, find_program(10));  // moved to the end for editing
  EXPECT_EQ(input_line_length, 0);
  type_input("O55");
  EXPECT_EQ(select_program_command(0), -1);  // without create nothing happens
  type_input("P10");
  EXPECT_EQ(select_program_command(1), -1);  // BAD NAME
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, DeletingTheCurrentProgramIsRefused) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  ASSERT_EQ(add_program(20, {"G01 Y2."}), 0);
  // With an empty input line the delete command works on the selected row, here the program that
  // is current.
  selected_program = current_program;
  clear_input_line();
  EXPECT_EQ(delete_program_command(), -1);  // PROGRAM IN USE
  EXPECT_EQ(find_program(20), current_program);
  // With the shape creator open the MILL lets the current program go; the LATHE never does.
  if constexpr (is_lathe) {
    shape_creator_open = -1;
    EXPECT_EQ(delete_program_command(), -1);
    EXPECT_EQ(find_program(20), current_program);
    shape_creator_open = 0;
  }
  // A typed program that is not current goes.
  type_input("O10");
  EXPECT_EQ(delete_program_command(), -1);  // the selected row is still the current program
  // Index 1 is O00000, which is not current. With the selection off the current program, the name
  // still in the input line decides what is deleted.
  selected_program = 1;
  EXPECT_EQ(delete_program_command(), 0);
  EXPECT_EQ(find_program(10), -1);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, AllRowAndYesLeavesTheEmptyMemory) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  ASSERT_EQ(add_program(20, {"G01 Y2."}), 0);
  // The ALL row is one past the last program row, so its index equals the number of rows.
  selected_program = program_list_rows;  // the ALL row
  clear_input_line();
  // The answer is queued first because the command takes its confirmation from the key queue.
  post_key('Y', 0);
  EXPECT_EQ(delete_program_command(), 0);
  EXPECT_EQ(program_count, 2);
  EXPECT_EQ(memory_used_end, 16);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, EraseAllWithTheMacroLockKeepsTheMacros) {
  // The numbers sit on both sides of the protected range: 9000 and 9999 are its inclusive ends,
  // and 10000 is already outside it.
  for (int32_t n : {10, 9000, 9500, 9999, 10000}) ASSERT_EQ(add_program(n, {"G01 X1."}), 0);
  set_setting(23, 1);
  erase_all_programs();
  EXPECT_EQ(find_program(10), -1);
  EXPECT_EQ(find_program(10000), -1);
  EXPECT_GE(find_program(9000), 0);
  EXPECT_GE(find_program(9500), 0);
  EXPECT_GE(find_program(9999), 0);
  EXPECT_GE(find_program(0), 0);  // a new O00000
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, DuplicateRefusalsAndCopy) {
  ASSERT_EQ(add_program(10, {"G01 X1. (FIRST)", "Y2."}), 0);
  ASSERT_EQ(add_program(20, {}), 0);
  selected_program = find_program(10);
  type_input("O20");
  EXPECT_EQ(duplicate_program(), -1);  // PROG EXISTS
  type_input("O30");
  // A copy takes the full length of its source, end included. One byte less is refused, and the
  // typed O30 stays in the input line for the call that succeeds.
  program_memory_size = memory_used_end + get_program_length(find_program_offset(10)) - 1;
  EXPECT_EQ(duplicate_program(), -1);  // MEMORY FULL
  EXPECT_EQ(find_program(30), -1);
  program_memory_size = default_program_memory_size();
  ASSERT_EQ(duplicate_program(), 0);
  // Offsets are read after the copy because the operation may have moved program text.
  int32_t a = find_program_offset(10), b = find_program_offset(30);
  int32_t length = get_program_length(a);
  ASSERT_EQ(get_program_length(b), length);
  // The first 6 bytes are '@', the length, 'O' and the three-byte number, which differs between
  // the copies. From the header's ';' on, the two must be identical.
  EXPECT_EQ(bytes(program_memory + a + 6, program_memory + a + length),
            bytes(program_memory + b + 6, program_memory + b + length));
  EXPECT_EQ(read_program_header_number(b), 30);
  EXPECT_EQ(current_program, find_program(30));
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, DuplicatedMdiProgramGetsAHeader) {
  operating_mode = MODE_MDI;
  // The pointers depend on the operating mode, so they are recomputed after the change to MDI and
  // before the insertion into the program at index 0.
  recompute_program_pointers();
  edit_position = program_offsets[0];
  bytes items = tokenize("G01 X1.");
  std::memcpy(block_line_buffer, items.data(), items.size());
  ASSERT_EQ(insert_items_at_cursor(0, 0, int16_t(items.size()), '.'), 0);
  operating_mode = MODE_MEM;
  selected_program = 0;
  type_input("O40");
  // The MDI program has no header block, so its copy needs 8 bytes more than the source is long.
  // Adding 7 is one byte short.
  program_memory_size = memory_used_end + get_program_length(program_offsets[0]) + 7;
  EXPECT_EQ(duplicate_program(), -1);  // the header's 8 bytes do not fit
  program_memory_size = memory_used_end + get_program_length(program_offsets[0]) + 8;
  ASSERT_EQ(duplicate_program(), 0);
  EXPECT_EQ(read_program_header_number(find_program_offset(40)), 40);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, ReceivedProgramsAreEnteredOrOverwritten) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  // A received copy of O10 written behind memory_used_end.
  auto write_received = [](const char* body) {
    int32_t end = memory_used_end;
    uint8_t header[8] = {'@', 8, 'O', 10, 0, 0, ';', 8};
    std::memcpy(program_memory + end, header, 8);
    end += 8;
    bytes items = tokenize(body);
    program_memory[end] = '@';
    program_memory[end + 1] = uint8_t(items.size() + 4);
    std::memcpy(program_memory + end + 2, items.data(), items.size());
    program_memory[end + items.size() + 2] = ';';
    program_memory[end + items.size() + 3] = uint8_t(items.size() + 4);
    return end + int32_t(items.size()) + 4;
  };
  char answer = 0;
  post_key('N', 0);
  int32_t end = write_received("G01 Y2.");
  EXPECT_EQ(store_received_program(10, end, true, &answer), 0);
  EXPECT_EQ(program_count, 3);  // N keeps the old program
  EXPECT_EQ(check_program_store(), "");
  post_key('A', 0);
  end = write_received("G01 Z3.");
  ASSERT_EQ(store_received_program(10, end, true, &answer), 0);
  EXPECT_EQ(answer, 'A');
  // Offset 12 is the letter of the second word: 8 header bytes, the block's '@' and length, then
  // two bytes for G01.
  EXPECT_EQ(program_memory[find_program_offset(10) + 12], 'Z');
  EXPECT_EQ(check_program_store(), "");
  // No key is queued for this call; the 'A' kept in answer from the previous one settles the
  // question.
  end = write_received("G01 Y4.");  // overwritten without asking now
  ASSERT_EQ(store_received_program(10, end, true, &answer), 0);
  EXPECT_EQ(program_memory[find_program_offset(10) + 12], 'Y');
  EXPECT_EQ(check_program_store(), "");
  // A new number is entered.
  uint8_t header[8] = {'@', 8, 'O', 50, 0, 0, ';', 8};
  std::memcpy(program_memory + memory_used_end, header, 8);
  // The received text is the header block alone, so a program without any further block is
  // accepted too.
  ASSERT_EQ(store_received_program(50, memory_used_end + 8, true, &answer), 0);
  EXPECT_EQ(current_program, find_program(50));
  EXPECT_EQ(check_program_store(), "");
}

// Every answer to the overwrite question takes the question off its row;
// CANCEL and an aborted wait drop the received copy.
TEST_F(DirectoryTest, OverwriteQuestionIsBlankedWhateverTheAnswer) {
  ASSERT_EQ(add_program(10, {"G01 X1."}), 0);
  // The English texts on the frame-buffer screen, so the question shows.
  std::memset(font_area, 0, 64 * 1024);
  load_fonts_from("fonts-none");
  install_fonts();
  select_startup_fonts();
  std::memset(flash_image, 0xFF, flash_image_size);
  load_languages_from("languages-none");
  set_setting(82, 0);
  choose_language();
  init_graphics(1);
  clear_screen_text_map();
  auto question_row = [] { return std::string(screen_text_map[52], 30); };
  for (int16_t key : {int16_t(KCANCEL), int16_t('N')}) {
    const int32_t used = memory_used_end;
    post_key(key, 0);
    char answer = 0;
    // Nothing is written behind the used end, since neither answer stores the copy. CANCEL returns
    // -1 and N returns 0, and the used end must not move in either case.
    EXPECT_EQ(store_received_program(10, used + 8, true, &answer), key == KCANCEL ? -1 : 0) << key;
    EXPECT_EQ(question_row(), std::string(30, ' ')) << key;
    EXPECT_EQ(memory_used_end, used) << key;
    EXPECT_EQ(check_program_store(), "");
  }
  // The other tests run without texts or a screen.
  lang_text_base = nullptr;
  lang_text_count = 0;
  current_graphics_driver = nullptr;
}

TEST_F(DirectoryTest, MdiProgramBecomesANamedProgram) {
  operating_mode = MODE_MDI;
  recompute_program_pointers();
  edit_position = program_offsets[0];
  bytes items = tokenize("G01 X1.");
  std::memcpy(block_line_buffer, items.data(), items.size());
  ASSERT_EQ(insert_items_at_cursor(0, 0, int16_t(items.size()), '.'), 0);
  int32_t mdi = program_offsets[0];
  ASSERT_EQ(save_mdi_as_program(77), 0);
  // The text keeps its offset under the new number. The header is put in front of the typed block,
  // and index 0 gets a fresh empty MDI program of 4 + 2 bytes.
  EXPECT_EQ(find_program_offset(77), mdi);
  EXPECT_EQ(read_program_header_number(mdi), 77);  // a named program has its header
  EXPECT_EQ(program_memory[mdi + 10], 135);        // the typed block follows it
  EXPECT_EQ(get_program_length(program_offsets[0]), 6);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(DirectoryTest, NamesCommentsAndNameLists) {
  type_input("O00123");
  EXPECT_EQ(parse_program_number_input(), 123);
  // In turn: no digits, six digits, a wrong letter, and a letter after the digits.
  for (const char* bad : {"O", "O123456", "X12", "O12A"}) {
    type_input(bad);
    EXPECT_EQ(parse_program_number_input(), -1) << bad;
  }
  ASSERT_EQ(add_program(10, {"G01 X1.", "(A VERY LONG COMMENT OF MORE THAN THIRTY TWO CHARACTERS)"}), 0);
  char comment[40];
  get_program_comment(comment, find_program_offset(10));
  // The first 32 characters, opening parenthesis included, are kept and a ')' is added, so the
  // buffer needs 34 bytes with its terminator. The comment is found although a G01 block comes
  // before it.
  EXPECT_STREQ(comment, "(A VERY LONG COMMENT OF MORE THA)");
  get_program_comment(comment, 0);
  EXPECT_STREQ(comment, "");
  const char* names = "O10O200O3";
  // Mode 1 only starts the scan over the 9 characters. Each call with mode 2 puts the next name
  // into the input line, until it returns zero.
  next_program_name_from_list(1, names, 9);
  std::vector<std::string> got;
  while (next_program_name_from_list(2, names, 9)) got.push_back(input_line);
  EXPECT_EQ(got, (std::vector<std::string>{"O10", "O200", "O3"}));
}
