// Loading programs from a text file through the device line reader.
#include <cstring>
#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "program/program_loader.h"
#include "program_store_support.h"
#include "transfer/disk_read.h"
#include "../emulator/served_program_file.h"

namespace {

// Runs small program texts through load_programs_from_text and checks the result, the posted
// alarms and the blocks left in memory. Most tests go through load(), which serves the text as a
// device file, takes the directory backup and then calls the loader; the cut-read test hands the
// loader its own line source instead. All of them work on the global program store and key queue,
// so SetUp empties both. Operator answers must be queued before the load, because the load runs to
// its end inside one call.
class LoaderTest : public ::testing::Test {
 protected:
  temp_dir dir;
  void SetUp() override {
    fresh_program_store();
    clear_key_queue();
  }
  // Loads text as a device file; the load's result, *last the number loaded last.
  int16_t load(const std::string& text, int32_t* last = nullptr) {
    served_program_file file(text);
    // Taken after a test has added its own programs and directly before the load, so the saved
    // directory includes them.
    save_directory_backup();
    int32_t number = -1;
    int16_t r = load_programs_from_text('2', &number);
    if (last) *last = number;
    return r;
  }
};

// The texts of a program's blocks after its header.
std::vector<std::string> block_texts(int32_t number) {
  std::vector<std::string> texts;
  int32_t pos = find_program_offset(number);
  for (;;) {
    // Stepping comes before the first push, which is what leaves the header out. A step that
    // returns the same offset means the last block was reached.
    int32_t next = step_block(pos, 1);
    if (next == pos) break;
    pos = next;
    block_to_text(pos, 29, 0);
    // The text is copied out at once, since the next block_to_text call overwrites the shared
    // buffer.
    texts.push_back(reinterpret_cast<char*>(block_line_buffer));
  }
  return texts;
}

bytes whole_store() {
  // Holds the first 4096 bytes of program memory, then the battery-backed bytes from
  // memory_used_end up to the end of the directory block. Program bytes past 4096 are not
  // compared, so programs in tests that use this must stay small.
  bytes image(4096 + (bbu::directory_block_end - bbu::memory_used_end));
  std::memcpy(image.data(), program_memory, 4096);
  std::memcpy(image.data() + 4096, bbu_image + bbu::memory_used_end, bbu::directory_block_end - bbu::memory_used_end);
  return image;
}

}  // namespace

TEST_F(LoaderTest, FourLineFileStoresOneProgram) {
  int32_t last;
  EXPECT_EQ(load("%\nO1234\nG01 X1.\n%\n", &last), 0);
  EXPECT_EQ(last, 1234);
  EXPECT_EQ(block_texts(1234), (std::vector<std::string>{"G01 X1. ;"}));
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, MultiProgramFileStoresEveryProgram) {
  std::string text =
      "%\r\n"
      "O100 (FIRST PART)\r\n"
      "g00 g90 x0 y0;\r\n"
      "#1=2\r\n"
      "WHILE[#1LT10]DO1\r\n"
      "#1=#1+1\r\n"
      "END1\r\n"
      "M30\r\n"
      ":200\r\n"
      "  N10 G65 P9001 A1. B2.   \r\n"
      "DPRNT[X#1[44]]\r\n"
      "\r\n"
      "O300\r\n"
      "(only a comment)\r\n"
      "%\r\n";
  int32_t last;
  EXPECT_EQ(load(text, &last), 0);
  EXPECT_EQ(last, 300);
  EXPECT_EQ(block_texts(100), (std::vector<std::string>{"G00 G90 X0 Y0 ;", "#1= 2 ;", "WHILE [ #1 LT 10 ] DO1 ;",
                                                         "#1= #1 + 1 ;", "END1 ;", "M30 ;"}));
  // The empty line before O300 is kept as a block with nothing but its ';', and the DPRNT text
  // comes back without added blanks.
  EXPECT_EQ(block_texts(200), (std::vector<std::string>{"N10 G65 P9001 A1. B2. ;", "DPRNT[X#1[44]] ;", ";"}));
  EXPECT_EQ(block_texts(300), (std::vector<std::string>{"(only a comment) ;"}));
  // block_texts leaves the header out, so it is decoded here: O100 comes back padded to five
  // digits, with its comment.
  block_to_text(find_program_offset(100), 29, 0);
  EXPECT_STREQ(reinterpret_cast<char*>(block_line_buffer), "O00100 (FIRST PART) ;");
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, BadLineIsKeptAsACommentWithItsAlarm) {
  // 9 characters and 75 more make a line of 84, too long to be kept as a comment, so fixed text
  // takes its place.
  std::string long_line = "G01 X1. @" + std::string(75, 'Y');
  // Untokenizable lines post an alarm but do not fail the load, and the good line after them is
  // still stored.
  EXPECT_EQ(load("%\nO10\nG01 X1 @(A)\n" + long_line + "\nG01 Y2.\n%\n"), 0);
  EXPECT_TRUE(alarm_posted(241));
  std::vector<std::string> texts = block_texts(10);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "(G01 X1 @<A?) ;");
  EXPECT_EQ(texts[1], "(! COMMENT OR CODE LINE TOO LONG) ;");
  EXPECT_EQ(texts[2], "G01 Y2. ;");
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, MissingEndMarkerAfterAnEmptyLineRestoresMemory) {
  ASSERT_EQ(add_program(5, {"G01 X1."}), 0);
  // The image is taken with program 5 already stored, so the comparison also proves that O10 and
  // O20 are both gone and that 5 is untouched.
  bytes before = whole_store();
  EXPECT_EQ(load("%\nO10\nG01 X1.\nO20\nG01 Y2.\n\n"), -1);
  EXPECT_TRUE(alarm_posted(430));
  EXPECT_EQ(whole_store(), before);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, MissingEndMarkerAfterAStoredLineKeepsTheLoad) {
  // Unlike the test above, the text ends right after a stored line, and the missing '%' is then
  // accepted.
  EXPECT_EQ(load("%\nO10\nG01 X1.\n"), 0);
  EXPECT_GE(find_program(10), 0);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, TextBeforeTheStartMarkerRefusesTheLoad) {
  bytes before = whole_store();
  EXPECT_EQ(load("O10\nG01 X1.\n%\n"), -1);
  EXPECT_TRUE(alarm_posted(430));
  EXPECT_EQ(whole_store(), before);
}

TEST_F(LoaderTest, IllegalNameSkipsToTheNextProgram) {
  // Six digits are refused as a name. The G01 X1. under it is dropped too, and loading resumes at
  // O7.
  EXPECT_EQ(load("%\nO123456\nG01 X1.\nO7\nG01 Y2.\n%\n"), 0);
  EXPECT_TRUE(alarm_posted(432));
  EXPECT_EQ(block_texts(7), (std::vector<std::string>{"G01 Y2. ;"}));
  // A fresh store already counts two entries, so O7 makes three.
  EXPECT_EQ(program_count, 3);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, FileWithoutAProgramName) {
  EXPECT_EQ(load("%\nG01 X1.\n%\n"), -1);
  EXPECT_TRUE(alarm_posted(431));
}

TEST_F(LoaderTest, OffsetsProgramEndsTheLoad) {
  EXPECT_EQ(load("%\nO999999\nT1 H1.\n%\n"), -1);
  EXPECT_EQ(program_count, 2);
}

TEST_F(LoaderTest, ExistingProgramIsReplacedOnYes) {
  ASSERT_EQ(add_program(100, {"G01 X1."}), 0);
  ASSERT_EQ(add_program(200, {"G01 X2."}), 0);
  post_key('Y', 0);
  EXPECT_EQ(load("%\nO100\nG01 Y5.\n%\n"), 0);
  EXPECT_EQ(block_texts(100), (std::vector<std::string>{"G01 Y5. ;"}));
  EXPECT_EQ(block_texts(200), (std::vector<std::string>{"G01 X2. ;"}));
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, AllReplacesEveryLaterProgramWithoutAsking) {
  ASSERT_EQ(add_program(100, {"G01 X1."}), 0);
  ASSERT_EQ(add_program(200, {"G01 X2."}), 0);
  post_key('A', 0);
  // The single 'A' answers for O100, for O200 and for the second O100, whose block replaces the
  // one loaded moments before.
  EXPECT_EQ(load("%\nO100\nG01 Y5.\nO200\nG01 Y6.\nO100\nG01 Z7.\n%\n"), 0);
  EXPECT_EQ(block_texts(100), (std::vector<std::string>{"G01 Z7. ;"}));
  EXPECT_EQ(block_texts(200), (std::vector<std::string>{"G01 Y6. ;"}));
  EXPECT_EQ(program_count, 4);
  EXPECT_EQ(check_program_store(), "");
}

TEST_F(LoaderTest, NoLeavesTheExistingProgram) {
  ASSERT_EQ(add_program(100, {"G01 X1."}), 0);
  post_key('N', 0);
  EXPECT_EQ(load("%\nO100\nG01 Y5.\nO300\nG01 Y6.\n%\n"), 0);
  EXPECT_EQ(block_texts(100), (std::vector<std::string>{"G01 X1. ;"}));
  EXPECT_EQ(block_texts(300), (std::vector<std::string>{"G01 Y6. ;"}));
  EXPECT_EQ(check_program_store(), "");
}

// A file holding only the program the operator keeps: the load is done, no
// 431, memory as it was; a refused macro program (setting 23) is no answer
// of the operator and still ends with 431.
TEST_F(LoaderTest, NoToTheOnlyProgramIsADoneLoad) {
  ASSERT_EQ(add_program(100, {"G01 X1."}), 0);
  const bytes before = whole_store();
  // Both keys run on the same store without a reset; the image check at the end of each pass
  // ensures that the second starts from the same state.
  for (int16_t key : {int16_t('N'), int16_t(KCANCEL)}) {
    post_key(key, 0);
    // Starts at 0 so that the -1 checked below must come from the load.
    int32_t last = 0;
    EXPECT_EQ(load("%\nO100\nG01 Y5.\n%\n", &last), 0) << key;
    EXPECT_FALSE(alarm_posted(431)) << key;
    EXPECT_EQ(last, -1) << key;
    EXPECT_EQ(whole_store(), before) << key;
  }
  set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 1);
  EXPECT_EQ(load("%\nO9100\nG01 Y5.\n%\n"), -1);
  // The loop has shown that 431 was not posted before, so this one belongs to the O9100 load.
  EXPECT_TRUE(alarm_posted(431));
}

TEST_F(LoaderTest, MemoryRunningOutDropsTheProgramBeingLoaded) {
  ASSERT_EQ(add_program(5, {"G01 X1."}), 0);
  // Leaves 60 free bytes. A block takes four frame bytes and at least two for items, so the twenty
  // lines of O20 need at least 120 and cannot fit, while O10 can.
  program_memory_size = memory_used_end + 60;
  std::string text = "%\nO10\nG01 X1.\nO20\n";
  for (int i = 0; i < 20; ++i) text += "G01 X" + std::to_string(i) + ".5\n";
  text += "%\n";
  // Running out of memory still gives 0, because O10 was complete; only the alarm and the absent
  // O20 show it.
  EXPECT_EQ(load(text), 0);
  EXPECT_TRUE(alarm_posted(434));
  EXPECT_GE(find_program(10), 0);
  EXPECT_EQ(find_program(20), -1);
  EXPECT_EQ(check_program_store(), "");
}

namespace {

// A file read that ends early: before line cut_at, by RESET (the reader's
// flag) or by a stop of the thread (the program's exit).
constexpr const char* cut_file[] = {"%", "O10", "G01 X1.", "O20", "G01 Y2.", "O30", "G01 Z3.", "G01 Z4.", "%"};
// cut_at is an index into cut_file, and served counts the lines handed out since the last mode 0
// call.
int16_t cut_at, served;
bool cut_by_stop;

int16_t cut_source(int16_t mode, int16_t) {
  if (mode == 0) served = 0;
  if (mode != 1) return 0;
  if (served == cut_at) {
    if (cut_by_stop) throw cnc_thread_stop{};
    // A reader also returns -1 at the plain end of a text, so the flag is what marks this as a
    // reset.
    disk_receive_reset = -1;
    return -1;
  }
  const int n = std::snprintf(token_text_buffer, token_text_buffer_size, "%s\n", cut_file[served++]);
  return int16_t(n);
}

}  // namespace

TEST_F(LoaderTest, ReadCutInsideAProgramRemovesOnlyThatProgram) {
  // at: the line the read ends before; cut: the program removed (0 none);
  // existing: O30 is in memory before, so the read replaces it.
  const struct {
    int16_t at;
    bool stop, existing;
    int32_t cut;
  } cases[] = {
      {7, false, false, 30}, {7, true, false, 30}, {7, false, true, 30}, {7, true, true, 30},
      {5, false, false, 20}, {3, true, false, 10}, {5, false, true, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at << (c.stop ? " stop" : " reset") << (c.existing ? " over O30" : ""));
    // SetUp runs once per test, not per case, so each case empties the store itself.
    fresh_program_store();
    if (c.existing) ASSERT_EQ(add_program(30, {"G01 Z9."}), 0);
    cut_at = c.at;
    cut_by_stop = c.stop;
    save_directory_backup();
    int32_t last = -1;
    // The stop has to pass through the loader to the caller, and the checks below expect the cut
    // program to be removed by then.
    if (c.stop)
      EXPECT_THROW(load_programs_from_text('2', &last, cut_source), cnc_thread_stop);
    else
      EXPECT_EQ(load_programs_from_text('2', &last, cut_source), -1);
    EXPECT_EQ(cut_program_number, c.cut);
    // Holds for the cases with an earlier O30 as well: when O30 is cut, the old one does not come
    // back.
    EXPECT_EQ(find_program(c.cut), -1);
    // Programs completed before the cut stay: a cut in O30 leaves O10 and O20, a cut in O20 leaves
    // O10.
    if (c.cut > 10) EXPECT_EQ(block_texts(10), (std::vector<std::string>{"G01 X1. ;"}));
    if (c.cut > 20) EXPECT_EQ(block_texts(20), (std::vector<std::string>{"G01 Y2. ;"}));
    EXPECT_EQ(check_program_store(), "");
  }
}

TEST(LoaderLines, TrimCommentAndNameHelpers) {
  fresh_program_store();
  std::memcpy(token_text_buffer, "   G01 X1.   \n", 14);
  // The 14 characters lose three blanks in front and three before the LF, which itself stays: 7 +
  // 1 = 8.
  EXPECT_EQ(trim_text_line(14), 8);
  EXPECT_EQ(std::string(token_text_buffer, 8), "G01 X1.\n");
  std::memcpy(token_text_buffer, "(A(B)C)", 7);
  int16_t n = make_comment_line(7);
  // The line grows from 7 to 8 characters: inner parentheses become '<' and '>', the last
  // character becomes '?', and a closing ')' is added.
  EXPECT_EQ(std::string(token_text_buffer, size_t(n)), "(A<B>C?)");
  int16_t kind;
  EXPECT_EQ(parse_program_name_line("O12 (NAME)\n", &kind), 5);
  EXPECT_STREQ(program_name_digits, "00012");
  EXPECT_STREQ(program_name_comment, "(NAME)");
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(parse_program_name_line(":\n", &kind), 5);
  EXPECT_STREQ(program_name_digits, "00000");
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(parse_program_name_line("O123456\n", &kind), -1);
  EXPECT_EQ(parse_program_name_line("O G01\n", &kind), -1);
  EXPECT_EQ(parse_decimal_digits("00042"), 42);
  // Eleven digits, more than an int32_t can hold, give -1 just as a non-digit does.
  EXPECT_EQ(parse_decimal_digits("12345678901"), -1);
  EXPECT_EQ(parse_decimal_digits("1A"), -1);
}
