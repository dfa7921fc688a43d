// The SEARCH menu's commands on stored programs: FIND TEXT and FIND AGAIN,
// the replacement at the cursor (a failure part way takes back every change
// of that replacement), REPLACE ALL as a background pass (time slices, abort,
// the block limit, letter replacements that keep block lengths and skip
// words the new letter cannot take).
#include "editor_support.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"

namespace {

struct search_replace : editor_test {
  // A key as the pane hands it to the prompt handler, after typing input.
  static void answer(int16_t key, const char* input = nullptr) {
    if (input) type_input(input);
    left_pending_key = key;
    run_edit_prompt(key);
    left_pending_key = 0;
  }
  // Runs the pass in progress to its end; the slices it took.
  static int run_pass() {
    int slices = 0;
    while (edit_prompt_handler == run_edit_pass && slices < 1000000) {
      run_edit_pass();
      ++slices;
    }
    return slices;
  }
  // FIND AND REPLACE TEXT answered up to the REPLACE question.
  static void find_and_replace(const char* find, const char* replacement, char direction = 'F') {
    find_and_replace_command();
    answer(KWRITE, find);
    answer(KWRITE, replacement);
    answer(direction);
  }
  static bool asks_replace() { return edit_prompt_handler != nullptr && std::string(prompt_row_text).find("REPLACE") == 0; }
};

// Appends count copies of line as blocks to the program stored last.
void append_blocks(const std::string& line, int32_t count) {
  bytes items = tokenize(line);
  ASSERT_FALSE(items.empty());
  const uint8_t length = uint8_t(items.size() + 4);
  uint8_t block[256];
  block[0] = '@';
  block[1] = length;
  std::memcpy(block + 2, items.data(), items.size());
  block[length - 2] = ';';
  block[length - 1] = length;
  int32_t at = memory_used_end - 2;
  for (int32_t i = 0; i < count; ++i, at += length) std::memcpy(program_memory + at, block, length);
  program_memory[at] = program_memory[at + 1] = 0;
  memory_used_end = at + 2;
}

// Items with code in the program stored last.
int32_t count_codes(uint8_t code) {
  int32_t n = 0;
  for (int32_t at = program_offsets[tail_program]; program_memory[at] == '@'; at += program_memory[at + 1])
    for (int32_t p = at + 2; program_memory[p] != ';'; p = next_item(program_memory, p)) n += program_memory[p] == code;
  return n;
}

// Block lengths of the program stored last, in order.
std::vector<int> block_lengths() {
  std::vector<int> out;
  for (int32_t at = program_offsets[tail_program]; program_memory[at] == '@'; at += program_memory[at + 1])
    out.push_back(program_memory[at + 1]);
  return out;
}

}  // namespace

TEST_F(search_replace, FindTextWithAnEmptyAnswerClosesAndFindAgainWithoutTextDoesNothing) {
  open(1000, {"G01 X1. Y2.", "X3.", "M30"});
  find_text_command();
  EXPECT_TRUE(screen_shows("ENTER TEXT/ITEM TO SEARCH FOR:"));
  answer(KWRITE, "");
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_EQ(search_text_length, 0);
  const int16_t line = cursor_line, word = cursor_word;
  find_again_command();
  EXPECT_EQ(cursor_line, line);
  EXPECT_EQ(cursor_word, word);
  EXPECT_EQ(input_line_length, 0);

  // With a text: the direction question, then the match; FIND AGAIN goes on to the next one.
  find_text_command();
  answer(KWRITE, "X");
  EXPECT_TRUE(screen_shows("FORWARD OR BACKWARD (F/B) ?"));
  answer('F');
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_EQ(highlighted(), "X1.");
  find_again_command();
  EXPECT_EQ(highlighted(), "X3.");
  EXPECT_EQ(editor_menus[MENU_SEARCH].remembered, 1);
}

TEST_F(search_replace, ReplacingAtTheCursorKeepsValuesOrDeletesTheWords) {
  struct row {
    const char* find;
    const char* replacement;
    const char* before;
    const char* after;
  };
  const row rows[] = {
      {"X", "Y", "G01 X1.5 Z2.", "G01 Y1.5 Z2."},
      {"G01 X1.", "", "G01 X1. Z2.", "Z2."},
      {"X1.", "X2. Y3.", "G01 X1. Z2.", "G01 X2. Y3. Z2."},
      {"G01 X1.", "G02", "G01 X1. Z2.", "G02 Z2."},
  };
  for (const row& r : rows) {
    fresh_program_store();
    open(1000, {"G00", r.before, "M30"});
    find_and_replace(r.find, r.replacement);
    ASSERT_TRUE(asks_replace()) << r.find;
    answer('Y');
    EXPECT_EQ(block(2), shown(r.after)) << r.find;
    EXPECT_FALSE(asks_replace()) << r.find;  // no second match
    expect_sound();
  }
}

TEST_F(search_replace, AReplacementFailingPartWayLeavesTheProgramAsItWas) {
  // Deleting the pattern's end of block would join two blocks past the limit.
  std::string first = "G01", second = "G01";
  for (int i = 0; i < 30; ++i) first += " Y" + std::to_string(i + 1) + ".";
  for (int i = 0; i < 30; ++i) second += " Z" + std::to_string(i + 1) + ".";
  first += " X1.";
  open(1000, {first.c_str(), second.c_str(), "M30"});
  const bytes before = memory();
  find_and_replace("X1.;", "");
  ASSERT_TRUE(asks_replace());
  answer('Y');
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(edit_prompt_handler, nullptr);
  expect_sound();
}

TEST_F(search_replace, ALetterTheNewWordCannotTakeIsNotReplaced) {
  // O has only its plain form; the one-byte N and integer X forms have no O form.
  open(1000, {"N5 X1. Y2", "M30"});
  const bytes before = memory();
  const std::pair<const char*, const char*> cases[] = {{"X", "O"}, {"N", "O"}, {"Y", "O"}};
  for (const auto& [find, replacement] : cases) {
    put_cursor(0, 0);
    search_position = -1;
    find_and_replace(find, replacement);
    ASSERT_TRUE(asks_replace()) << find;
    answer('Y');
    EXPECT_EQ(memory(), before) << find;
    answer('C');
    // REPLACE ALL skips them the same way.
    put_cursor(0, 0);
    search_position = -1;
    find_and_replace(find, replacement);
    answer('A');
    run_pass();
    EXPECT_EQ(memory(), before) << find;
    expect_sound();
  }
}

TEST_F(search_replace, ReplaceAllOfALetterKeepsEveryBlockLength) {
  open(1000, {"G01 X1. Y2.", "X3.5 Z1.", "G00 X0", "M30"});
  const std::vector<int> lengths = block_lengths();
  find_and_replace("X", "Y");
  answer('A');
  run_pass();
  EXPECT_EQ(program_text(), blocks_text(program_offsets[tail_program]));
  EXPECT_EQ(block_lengths(), lengths);
  const std::string text = program_text();
  EXPECT_EQ(text.find('X'), std::string::npos) << text;
  EXPECT_NE(text.find("Y3.5 Z1."), std::string::npos) << text;
  EXPECT_NE(text.find("G00 Y0"), std::string::npos) << text;
  expect_sound();
}

TEST_F(search_replace, ReplaceAllOfWordsGrowsAndShrinksBlocks) {
  open(1000, {"G01 X1. Y2.", "X1. Z1.", "G00", "X1.", "M30"});
  find_and_replace("X1.", "X2. Y3. Z4.");
  answer('A');
  run_pass();
  EXPECT_EQ(program_text(), "O01000 ;\nG01 X2. Y3. Z4. Y2. ;\nX2. Y3. Z4. Z1. ;\nG00 ;\nX2. Y3. Z4. ;\nM30 ;\n");
  expect_sound();
  put_cursor(0, 0);
  search_position = -1;
  find_and_replace("X2. Y3.", "");
  answer('A');
  run_pass();
  EXPECT_EQ(program_text(), "O01000 ;\nG01 Z4. Y2. ;\nZ4. Z1. ;\nG00 ;\nZ4. ;\nM30 ;\n");
  expect_sound();
}

TEST_F(search_replace, ReplaceAllStopsAtABlockThatWouldPassTheLimitAndKeepsEarlierReplacements) {
  std::string longer = "G01";
  for (int i = 0; i < 58; ++i) longer += " Y" + std::to_string(i + 1) + ".";
  longer += " X1.";
  open(1000, {"X1. Z1.", longer.c_str(), "X1.", "M30"});
  ASSERT_GT(block_lengths()[2], 236);
  const std::string long_before = blocks_text(program_offsets[tail_program]).substr(0);
  find_and_replace("X1.", "X2. Y3. Z4. A5.");
  answer('A');
  run_pass();
  EXPECT_EQ(message(), "BLOCK TOO LONG");
  EXPECT_EQ(block(0).rfind("O01000", 0), 0u);
  const std::string text = program_text();
  EXPECT_NE(text.find("X2. Y3. Z4. A5. Z1."), std::string::npos) << text;  // the earlier replacement stays
  EXPECT_NE(text.find(" X1. ;"), std::string::npos) << text;              // the long block is unchanged
  EXPECT_NE(text.find("\nX1. ;"), std::string::npos) << text;              // ... and the one after it
  EXPECT_EQ(screen_line_offsets[cursor_line], program_offsets[tail_program] + block_lengths()[0] + block_lengths()[1]);
  for (int l : block_lengths()) EXPECT_LE(l, block_length_limit);
  expect_sound();
}

// A slice ends at the first block (or, while counting, the first word) once
// tick_count has passed the slice's deadline: the calls below give every
// slice an expired deadline and check that it read no more than one block.
TEST_F(search_replace, ReplaceAllOverThreeMegabytesRunsInSlicesAndAKeyAbortsIt) {
  open(1000, {"G00"});
  append_blocks("G01 X1. Y2. F10.", 150000);  // 18 bytes a block: 2.7 MB
  ASSERT_GT(memory_used_end, 2700000);
  auto run_expired_slices = [](int limit) {
    int calls = 0;
    while (edit_prompt_handler == run_edit_pass && calls < limit) {
      const int32_t before = pass_read_pos;
      pass_deadline = tick_count.load() - 1;
      pass_step();
      ++calls;
      if (edit_prompt_handler == run_edit_pass) {
        EXPECT_LE(pass_read_pos - before, block_length_limit);
      }
    }
    return calls;
  };

  // Letter for letter.
  find_and_replace("X", "Y");
  answer('A');
  EXPECT_GE(run_expired_slices(1000000), 150000);
  int16_t count = 0;
  EXPECT_EQ(walk_program_memory(&count), 0);
  EXPECT_EQ(program_lengths_mismatch(), 0);
  EXPECT_EQ(count_codes('X'), 0);
  EXPECT_EQ(count_codes('Y'), 2 * 150000);

  // A growing replacement: the counting pass word by word, then the copying
  // pass block by block, aborted by a key half way.
  put_cursor(0, 0);
  search_position = -1;
  find_and_replace("F10.", "F10. M08");
  answer('A');
  run_expired_slices(150000 * 5 + 75000);  // five words a block, then half the blocks
  ASSERT_EQ(edit_prompt_handler, run_edit_pass);
  ASSERT_EQ(pass_finish, close_gap_and_end_pass);
  answer(KUNDO);
  EXPECT_EQ(message(), "FUNCTION ABORT");
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_EQ(walk_program_memory(&count), 0);
  EXPECT_EQ(program_lengths_mismatch(), 0);
  const int32_t replaced = count_codes(141);  // the one-byte M08 words
  EXPECT_GT(replaced, 1000);
  EXPECT_LT(replaced, 150000);
}

TEST_F(search_replace, AnAbortedCopyingPassClosesItsGap) {
  open(1000, {"G00"});
  append_blocks("G01 X1. F10.", 2000);
  find_and_replace("X1.", "X1. Y2.");
  answer('A');
  // The counting pass item by item, then a few blocks of the copying pass.
  while (pass_step != nullptr && pass_finish != close_gap_and_end_pass) {
    pass_deadline = tick_count.load() - 1;
    pass_step();
  }
  ASSERT_GT(pass_growth, 0);
  for (int i = 0; i < 50; ++i) {
    pass_deadline = tick_count.load() - 1;
    pass_step();
  }
  answer('X');
  EXPECT_EQ(message(), "FUNCTION ABORT");
  int16_t count = 0;
  EXPECT_EQ(walk_program_memory(&count), 0);
  EXPECT_EQ(program_lengths_mismatch(), 0);
  expect_sound();
  const std::string text = program_text();
  EXPECT_NE(text.find("G01 X1. Y2. F10."), std::string::npos);
  EXPECT_NE(text.find("G01 X1. F10."), std::string::npos);
}
