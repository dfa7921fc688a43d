// The MODIFY menu's commands on stored programs: RENUMBER ALL LINES with the
// jumps following their blocks (GOTO and M97/M99 P, more references than
// the table holds), the 24-bit limit, blocks near the block limit, aborts in
// either pass, REMOVE ALL LINE NUMBERS, RENUMBER BY TOOL, REVERSE + & - SIGNS
// and REVERSE X & Y.
#include "editor_support.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"

namespace {

struct renumber : editor_test {
  static void answer(int16_t key, const char* input = nullptr) {
    if (input) type_input(input);
    left_pending_key = key;
    run_edit_prompt(key);
    left_pending_key = 0;
  }
  static void run_pass() {
    for (int i = 0; i < 1000000 && edit_prompt_handler == run_edit_pass; ++i) run_edit_pass();
  }
  static void renumber_all(const char* start, const char* increment) {
    renumber_all_lines_command();
    answer(KWRITE, start);
    answer(KWRITE, increment);
    run_pass();
  }
  // Runs the pass in progress one block (or item) a call, count calls.
  static void step_pass(int count) {
    for (int i = 0; i < count && edit_prompt_handler == run_edit_pass; ++i) {
      pass_deadline = tick_count.load() - 1;
      pass_step();
    }
  }
  // No reference is left marked.
  static bool no_marks() {
    for (int32_t at = program_offsets[tail_program]; program_memory[at] == '@'; at += program_memory[at + 1])
      for (int32_t p = at + 2; program_memory[p] != ';'; p = next_item(program_memory, p))
        if (program_memory[p] == 'G' || program_memory[p] == 'M') return false;
    return true;
  }
  static void expect_unmarked_and_sound() {
    EXPECT_TRUE(no_marks());
    expect_sound();
  }
};

// The program text of blocks with a long tail of words: at least `bytes` bytes of items.
std::string long_block(const char* head, int bytes) {
  std::string text = head;
  for (int i = 0; int(tokenize(text).size()) < bytes; ++i) text += " Y" + std::to_string(i % 9 + 1) + ".";
  return text;
}

}  // namespace

TEST_F(renumber, BlocksGetNumbersAndJumpsFollowTheirBlocks) {
  open(1000, {"G00 X1.", "N20 G01 X2.", "GOTO20", "M97 P20", "M99 P20", "M30"});
  renumber_all("10", "10");
  EXPECT_EQ(program_text(),
            "O01000 ;\nN10 G00 X1. ;\nN20 G01 X2. ;\nN30 GOTO20 ;\nN40 M97 P20 ;\nN50 M99 P20 ;\nN60 M30 ;\n");
  expect_unmarked_and_sound();
  renumber_all("100", "5");
  EXPECT_EQ(program_text(), "O01000 ;\nN100 G00 X1. ;\nN105 G01 X2. ;\nN110 GOTO105 ;\nN115 M97 P105 ;\n"
                            "N120 M99 P105 ;\nN125 M30 ;\n");
  expect_unmarked_and_sound();
  // A one-byte N word and a jump that points backward.
  fresh_program_store();
  open(1001, {"M97 P7", "N7 G00", "GOTO7", "M30"});
  renumber_all("1", "1");
  EXPECT_EQ(program_text(), "O01001 ;\nN1 M97 P2 ;\nN2 G00 ;\nN3 GOTO2 ;\nN4 M30 ;\n");
  expect_unmarked_and_sound();
}

TEST_F(renumber, OnlyTheMarkedBlocksAreRenumbered) {
  open(1000, {"N1 G00", "N2 G01", "N3 G02", "GOTO2", "M30"});
  const int32_t start = program_offsets[tail_program];
  const int32_t second = step_block(step_block(start, 1), 1);
  block_selection = {second, step_block(step_block(second, 1), 1), 1000, second - start, 0};
  block_selection.end_rel = block_selection.end - start;
  renumber_all_lines_command();
  answer(KWRITE, "50");
  answer(KWRITE, "10");
  EXPECT_TRUE(screen_shows("RESOLVE OUTSIDE REFERENCES (Y/N) ?"));
  answer('Y');
  run_pass();
  EXPECT_EQ(program_text(), "O01000 ;\nN1 G00 ;\nN50 G01 ;\nN60 G02 ;\nGOTO50 ;\nM30 ;\n");
  expect_unmarked_and_sound();
}

TEST_F(renumber, ACounterPastTheLargestNumberStopsWithInvalidNumber) {
  open(1000, {"G00", "G01", "G02", "GOTO1", "M30"});
  renumber_all("8388600", "5");
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(program_text(), "O01000 ;\nN8388600 G00 ;\nN8388605 G01 ;\nG02 ;\nGOTO1 ;\nM30 ;\n");
  expect_unmarked_and_sound();
}

TEST_F(renumber, AnOverLongTypedIncrementIsCutAndReadWithoutOverflow) {
  open(1000, {"G00", "G01", "M30"});
  renumber_all_lines_command();
  answer(KWRITE, "10");
  const std::string digits(120, '9');
  type_input(digits.c_str());
  answer(KWRITE);
  run_pass();
  EXPECT_EQ(std::strlen(prompt_defaults[1]), size_t(prompt_default_size - 1));
  EXPECT_EQ(prompt_defaults[1], std::string(prompt_default_size - 1, '9'));
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(program_text(), "O01000 ;\nN10 G00 ;\nG01 ;\nM30 ;\n");
  expect_unmarked_and_sound();
  // An over-long start number likewise.
  renumber_all_lines_command();
  type_input(digits.c_str());
  answer(KWRITE);
  answer(KWRITE, "1");
  run_pass();
  EXPECT_EQ(message(), "INVALID NUMBER");
  expect_sound();
}

TEST_F(renumber, BlocksNearTheLimitAreRefusedBeforeAnyLengthWraps) {
  struct row {
    const char* head;
    int items;  // bytes of items: the block is 4 longer
  };
  // No N word (+4), a one-byte P to widen with the new N (+6).
  const row rows[] = {{"G01", 244}, {"M97 P5", 244}};
  for (const row& r : rows) {
    fresh_program_store();
    const std::string text = long_block(r.head, r.items);
    open(1000, {"G00", text.c_str(), "M30"});
    const bytes before = memory();
    ASSERT_LE(int(tokenize(text).size()) + 4, block_length_limit) << r.head;
    renumber_all("10", "10");
    EXPECT_EQ(message(), "BLOCK TOO LONG") << r.head;
    EXPECT_EQ(memory(), before) << r.head;
    expect_unmarked_and_sound();
  }
}

TEST_F(renumber, EightHundredReferencesResolve) {
  constexpr int blocks = 800;
  std::vector<std::string> lines;
  for (int i = 1; i <= blocks; ++i) lines.push_back("N" + std::to_string(1000 + i) + " GOTO" + std::to_string(1000 + blocks + 1 - i));
  open(1000, {"G00"});
  for (const std::string& l : lines) ASSERT_EQ(add_program_line(l), 0);
  edit(1000);
  renumber_all("10", "10");
  // Block i (after the header and G00, numbered 10) is numbered 10 (i + 1) and jumps to block 801 - i.
  int32_t at = step_block(step_block(program_offsets[tail_program], 1), 1);
  for (int i = 1; i <= blocks; ++i, at = step_block(at, 1)) {
    block_to_text(at, scratch_line_2, 0);
    const std::string expected = "N" + std::to_string(10 * (i + 1)) + " GOTO" + std::to_string(10 * (blocks + 2 - i)) + " ;";
    ASSERT_EQ(reinterpret_cast<const char*>(block_line_buffer), expected) << i;
  }
  expect_unmarked_and_sound();
  // REMOVE ALL LINE NUMBERS keeps every number a jump names.
  const bytes before = memory();
  remove_line_numbers_command();
  run_pass();
  EXPECT_EQ(memory().size(), before.size() - 4);  // only the number of the G00 block goes
  expect_unmarked_and_sound();
}

TEST_F(renumber, AnAbortInEitherPassLeavesAConsistentProgram) {
  for (int stop : {3, 40, 400}) {
    fresh_program_store();
    open(1000, {"G00"});
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(add_program_line(i % 3 ? "G01 X1." : "N" + std::to_string(i) + " GOTO" + std::to_string(i)), 0);
    edit(1000);
    renumber_all_lines_command();
    answer(KWRITE, "10");
    answer(KWRITE, "10");
    step_pass(stop);  // 201 blocks to collect: 3 and 40 stop in the first pass, 400 in the second
    ASSERT_EQ(edit_prompt_handler, run_edit_pass) << stop;
    answer(KRESET);
    EXPECT_EQ(message(), "FUNCTION ABORT") << stop;
    expect_unmarked_and_sound();
    // ... and of the removal.
    remove_line_numbers_command();
    step_pass(stop);
    answer('A');
    expect_unmarked_and_sound();
  }
}

TEST_F(renumber, RemoveAllLineNumbersKeepsTheReferencedOnes) {
  open(1000, {"N10 G00", "N20 G01", "N30 G02", "N40 M97 P30", "GOTO20", "N50 M30"});
  remove_line_numbers_command();
  run_pass();
  EXPECT_EQ(program_text(), "O01000 ;\nG00 ;\nN20 G01 ;\nN30 G02 ;\nM97 P30 ;\nGOTO20 ;\nM30 ;\n");
  expect_unmarked_and_sound();
}

TEST_F(renumber, RenumberByToolOffersOneHundredTimesTheToolAndAllSkipsTheQuestion) {
  if (!is_mill) GTEST_SKIP() << "the LATHE writes T words with four digits: its offers are tested below";
  open(1000, {"T1 M06", "G00 X1.", "T12 M06", "G01 X2.", "M30"});
  renumber_by_tool_command();
  EXPECT_TRUE(screen_shows("RENUMBER (YES/NO/ALL/CANCEL) ?"));
  EXPECT_EQ(std::string(prompt_defaults[0]), "100");
  answer('A');
  EXPECT_TRUE(screen_shows("ENTER STARTING N-CODE NUMBER:"));
  EXPECT_EQ(std::string(input_line), "100");
  answer(KWRITE);
  EXPECT_EQ(std::string(input_line), "5");
  answer(KWRITE);
  EXPECT_TRUE(screen_shows("RESOLVE OUTSIDE REFERENCES (Y/N) ?"));
  answer('Y');
  run_pass();
  // The next range asks for its start at once.
  EXPECT_TRUE(screen_shows("ENTER STARTING N-CODE NUMBER:"));
  EXPECT_EQ(std::string(input_line), "1200");
  answer(KWRITE);
  answer(KWRITE);
  answer('Y');
  run_pass();
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_EQ(program_text(), "O01000 ;\nN100 T1 M06 ;\nN105 G00 X1. ;\nN1200 T12 M06 ;\nN1205 G01 X2. ;\nN1210 M30 ;\n");
  EXPECT_EQ(block_selection.end, 0);  // the marks as they were
  expect_unmarked_and_sound();
}

// The offer is read from the T word's text as the program shows it: the LATHE's
// T0101 begins with 0 and offers nothing; T1200 offers 100 times its number.
TEST_F(renumber, RenumberByToolOnTheLatheOffersFromTheFourDigitText) {
  if (is_mill) GTEST_SKIP() << "LATHE only";
  open(1000, {"T0101", "G00 X1.", "T1200", "G01 X2.", "M30"});
  renumber_by_tool_command();
  EXPECT_TRUE(screen_shows("RENUMBER (YES/NO/ALL/CANCEL) ?"));
  EXPECT_EQ(std::string(prompt_defaults[0]), "");
  answer('N');
  EXPECT_TRUE(screen_shows("RENUMBER (YES/NO/ALL/CANCEL) ?"));
  EXPECT_EQ(std::string(prompt_defaults[0]), "120000");
  answer('C');
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_EQ(program_text(), "O01000 ;\nT0101 ;\nG00 X1. ;\nT1200 ;\nG01 X2. ;\nM30 ;\n");
}

TEST_F(renumber, ReverseSignsNegatesTheNamedLettersAndLeavesZero) {
  // One-byte and integer words stay integers.
  open(1000, {"X1.5 Y-2. Z3.", "X0 Y1 A5", "Y1000 B-7", "M30"});
  reverse_signs_command();
  EXPECT_TRUE(screen_shows("ENTER ADDRESS CODE(S) TO CHANGE:"));
  answer(KWRITE, "XYAB");
  EXPECT_EQ(program_text(), "O01000 ;\nX-1.5 Y2. Z3. ;\nX0 Y-1 A-5 ;\nY-1000 B7 ;\nM30 ;\n");
  expect_sound();
}

TEST_F(renumber, ReverseSignsRefusesToWidenAWordPastTheBlockLimit) {
  const std::string text = long_block("X1", 246);  // one-byte X1 needs two more bytes
  open(1000, {"G00", text.c_str(), "M30"});
  ASSERT_EQ(int(tokenize(text).size()) + 4, block_length_limit);
  const bytes before = memory();
  reverse_signs_command();
  answer(KWRITE, "X");
  EXPECT_EQ(message(), "BLOCK TOO LONG");
  EXPECT_EQ(memory(), before);
  expect_sound();
}

TEST_F(renumber, ReverseXAndYTwiceRestoresTheBytes) {
  open(1000, {"G01 X1.5 Y-2. Z3.", "x2.5 Y1", "#1=1 X#1", "M30"});
  const bytes before = memory();
  reverse_x_y_command();
  EXPECT_EQ(block(1), shown("G01 Y1.5 X-2. Z3."));
  EXPECT_NE(memory(), before);
  reverse_x_y_command();
  EXPECT_EQ(memory(), before);
  expect_sound();
}

TEST_F(renumber, APassDroppedFromOutsideIsEndedFirst) {
  // Leaving the edit page ends the prompt handler: the pass closes its gap first.
  for (int stop : {40, 400}) {
    fresh_program_store();
    open(1000, {"G00"});
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(add_program_line(i % 3 ? "G01 X1." : "N" + std::to_string(i) + " GOTO" + std::to_string(i)), 0);
    edit(1000);
    renumber_all("10", "10");
    const bytes numbered = memory();
    renumber_all_lines_command();
    answer(KWRITE, "5");
    answer(KWRITE, "5");
    step_pass(stop);
    ASSERT_EQ(edit_prompt_handler, run_edit_pass) << stop;
    end_edit_prompt_handler();
    EXPECT_EQ(edit_prompt_handler, nullptr);
    expect_unmarked_and_sound();
    EXPECT_EQ(memory().size(), numbered.size()) << stop;
  }
}
