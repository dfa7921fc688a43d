// The detokeniser: stored blocks back into text, and the round trip of a
// corpus of program lines through text and back to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "program_store_support.h"

namespace {

class DetokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_program_store();
    program_line_width = 44;
  }
};

std::string text_of(const std::string& line) {
  int16_t r;
  bytes items = tokenize(line, &r);
  EXPECT_GE(r, 0) << line;
  return detokenize(items);
}

}  // namespace

TEST_F(DetokenizerTest, WordsComeOutWithTheirValuesAndBlanks) {
  struct row {
    const char* line;
    bool metric;
    const char* text;
  } rows[] = {
      {"G1 X1.2345", false, "G01 X1.2345 ;"},
      {",R1.5", true, ",R1.5 ;"},
      {",R1.234 ,C2.", true, ",R1.234 ,C2. ;"},
      // LATHE: no whole-number ,R and ,C codes; a whole number is whole units.
      {",R1 ,C2", false, is_mill ? ",R1 ,C2 ;" : ",R1. ,C2. ;"},
      {",R300 ,C300", false, is_mill ? ",R300 ,C300 ;" : ",R300. ,C300. ;"},
      {"X#101", false, "X#101 ;"},
      {"#100=#101+2", false, "#100= #101 + 2 ;"},
      {"#[#1]=5.", false, "#[ #1 ]= 5. ;"},
      {"#1=5. #2=0.25 #3=7", false, "#1= 5. #2= 0.25 #3= 7 ;"},
      {"#1=#0", false, "#1= #0 ;"},
      {"IF[#1EQ2]GOTO5", false, "IF [ #1 EQ 2 ] GOTO5 ;"},
      {"IF[#1GT0]GOTO#9", false, "IF [ #1 GT 0 ] GOTO#9 ;"},
      {"GOTO[#1]", false, "GOTO [ #1 ] ;"},
      {"WHILE[#1LT3]DO1", false, "WHILE [ #1 LT 3 ] DO1 ;"},
      {"WH[#1]DO2", false, "WH [ #1 ] DO2 ;"},
      {"END1", false, "END1 ;"},
      {"#1=SIN[30.]", false, "#1= SIN[ 30. ] ;"},
      {"DPRNT[X#1[44]A/B]", false, "DPRNT[X#1[44]A/B] ;"},
      {"S123456 P1234567", false, "S123456 P1234567 ;"},
      {"G01 X1. (CUT)", false, "G01 X1. (CUT) ;"},
      {"/G0", false, "/ G00 ;"},
      {"O123", false, "O00123 ;"},
  };
  for (auto r : rows) {
    set_metric(r.metric);
    EXPECT_EQ(text_of(r.line), r.text) << r.line;
  }
}

TEST_F(DetokenizerTest, RecordsTheLineAndReturnsTheNextBlock) {
  bytes items = tokenize("G1 X1.");
  detokenize(items);
  int32_t next = block_to_text(scratch_block, 3, '>');
  EXPECT_EQ(next, scratch_block + int32_t(items.size()) + 4);
  EXPECT_STREQ(reinterpret_cast<char*>(block_line_buffer), ">G01 X1. ;");
  EXPECT_EQ(screen_line_offsets[3], scratch_block);
  EXPECT_EQ(screen_line_lengths[3], 10);
  EXPECT_EQ(screen_line_word_counts[3], 4);  // '@', G, X, ';'
  // At the program's end mark the offset stays and the text is the prefix only.
  EXPECT_EQ(block_to_text(next, 29, '>'), next);
  EXPECT_STREQ(reinterpret_cast<char*>(block_line_buffer), ">");
}

TEST_F(DetokenizerTest, WordsDoNotStraddleDisplayLines) {
  std::string text = text_of("G01 X1.2345 Y2.2345 Z3.2345 A4.123 B5.125 C6.25 I7.5 J8.5 K9.5");
  for (size_t start = 0; start < text.size(); start += 44) {
    size_t end = std::min(text.size(), start + 44);
    // A line break never falls inside a word: the character before the break
    // or the first of the next line is a blank.
    if (end < text.size()) {
      EXPECT_TRUE(text[end - 1] == ' ' || text[end] == ' ') << text;
    }
  }
  EXPECT_EQ(count_wrapped_lines(int16_t(text.size()), 0), int16_t((text.size() - 1) / 44 + 1));
  EXPECT_EQ(count_wrapped_lines(0, 10), 0);
}

TEST_F(DetokenizerTest, TextBeyond500CharactersEndsWithPlus) {
  std::string line;
  for (int i = 0; i < 62; ++i) line += "X-1.4567";
  bytes items = tokenize(line);
  ASSERT_EQ(items.size(), 248u);
  std::string text = detokenize(items);
  EXPECT_LE(text.size(), 500u);
  EXPECT_EQ(text.back(), '+');
  EXPECT_EQ(block_to_text(scratch_block, 29, 0), scratch_block + 252);
}

// A running program's view decodes the same blocks pass after pass; what is
// shown again must follow every change since: the block's bytes, the prefix,
// the line width, and an alarm the decoding raised is raised again.
TEST_F(DetokenizerTest, DecodingAgainShowsWhatChangedSince) {
  const char* shown = reinterpret_cast<const char*>(block_line_buffer);
  bytes items = tokenize("G1 X1. Y2.");
  EXPECT_EQ(detokenize(items), "G01 X1. Y2. ;");
  EXPECT_EQ(detokenize(items), "G01 X1. Y2. ;");
  bytes moved = tokenize("G1 X3. Y2.");
  ASSERT_EQ(moved.size(), items.size());
  EXPECT_EQ(detokenize(moved), "G01 X3. Y2. ;");  // same length, one value byte changed in place
  block_to_text(scratch_block, 0, '>');
  EXPECT_STREQ(shown, ">G01 X3. Y2. ;");
  program_line_width = 6;
  block_to_text(scratch_block, 0, 0);
  EXPECT_STREQ(shown, "G01   X3.   Y2. ;");
  program_line_width = 44;
  block_to_text(scratch_block, 0, 0);
  EXPECT_STREQ(shown, "G01 X3. Y2. ;");
  EXPECT_EQ(screen_line_lengths[0], 13);
  EXPECT_EQ(screen_line_word_counts[0], 5);
  bytes broken = {'('};
  broken.insert(broken.end(), 90, 'D');
  broken.push_back(')');
  for (int pass = 0; pass < 2; ++pass) {
    clear_alarms();
    detokenize(broken);
    EXPECT_TRUE(alarm_posted(246)) << "pass " << pass;
  }
}

// A kept text is shown again only while every byte of its block is the
// same: comments of lengths around the compare's word sizes, each of their
// bytes changed in turn, show what a fresh decoding shows, and the block put
// back shows its own text again.
TEST_F(DetokenizerTest, AKeptTextFollowsAChangeAtAnyByteOfItsBlock) {
  const char* shown = reinterpret_cast<const char*>(block_line_buffer);
  const int lengths[] = {0, 1, 2, 3, 4, 6, 7, 8, 11, 12, 13, 14, 15, 27, 28, 29, 30, 44, 60, 79};
  for (int n : lengths) {
    std::string comment(size_t(n), 'A');
    for (int i = 0; i < n; ++i) comment[size_t(i)] = char('A' + i % 26);
    const bytes items = tokenize("G4 (" + comment + ")");
    const std::string original = detokenize(items);
    ASSERT_EQ(original, "G04 (" + comment + ") ;") << n;
    uint8_t* block = program_memory + scratch_block;
    for (int i = 0; i < n; ++i) {
      uint8_t* at = std::find(block, block + items.size() + 4, uint8_t('(')) + 1 + i;
      const uint8_t was = *at;
      *at = uint8_t(was == 'Z' ? 'Y' : 'Z');
      std::string changed = comment;
      changed[size_t(i)] = char(*at);
      block_to_text(scratch_block, 29, 0);
      EXPECT_EQ(std::string(shown), "G04 (" + changed + ") ;") << n << " at " << i;
      *at = was;
      block_to_text(scratch_block, 29, 0);
      EXPECT_EQ(std::string(shown), original) << n << " at " << i;
    }
  }
}

TEST_F(DetokenizerTest, OneCommentLimitForStoreAndDisplay) {
  // The longest comment the tokeniser takes shows without an alarm.
  std::string text79(79, 'C');
  EXPECT_EQ(text_of("(" + text79 + ")"), "(" + text79 + ") ;");
  EXPECT_FALSE(alarm_posted(246));
  // A damaged comment whose ')' lies further away is cut after 81 bytes and reported.
  bytes broken = {'('};
  broken.insert(broken.end(), 90, 'D');
  broken.push_back(')');
  std::string shown = detokenize(broken);
  EXPECT_EQ(shown.substr(0, 82), "(" + std::string(81, 'D'));
  EXPECT_TRUE(alarm_posted(246));
}

TEST_F(DetokenizerTest, BlockContainsTextLeavesTheLineBufferAlone) {
  bytes items = tokenize("G76 X1.");
  detokenize(items);
  std::memcpy(block_line_buffer, "KEEP", 5);
  EXPECT_TRUE(block_contains_text(scratch_block, "G76"));
  EXPECT_FALSE(block_contains_text(scratch_block, "G84"));
  EXPECT_STREQ(reinterpret_cast<char*>(block_line_buffer), "KEEP");
}

namespace {

struct corpus_line {
  std::string text;
  bool metric;
  bool macro;
};

std::vector<corpus_line> read_corpus() {
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/tests/fixtures/programs/round_trip_corpus.txt");
  std::vector<corpus_line> lines;
  bool metric = false, macro = true;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("@@", 0) == 0) {
      if (line == "@@ metric") metric = true;
      if (line == "@@ inch") metric = false;
      if (line == "@@ macro on") macro = true;
      if (line == "@@ macro off") macro = false;
      continue;
    }
    lines.push_back({line, metric, macro});
  }
  return lines;
}

// Words of every letter form, generated over values that reach each coding.
std::vector<corpus_line> generated_lines() {
  std::vector<corpus_line> lines;
  const char* decimals[] = {"0.", "1.", "1.5", "-2.25", "0.001", "-0.0625", "838.", "838.001",
                            "900.1234", "12345.678", "-7.125", "0.0001"};
  // Rotary words are held in 0.001: a fourth decimal beyond 838. is rounded
  // away when the number is stored, so those words are not generated.
  auto stored_exactly = [](char letter, const char* v) {
    return !(std::strchr("ABC", letter) && std::strcmp(v, "900.1234") == 0);
  };
  const char* integers[] = {"0", "1", "99", "100", "255", "256", "9999", "65535"};
  for (bool metric : {false, true}) {
    for (char letter : std::string("XYZIJKRQEFUVWABC")) {
      for (const char* v : decimals)
        if (stored_exactly(letter, v)) lines.push_back({std::string("G01 ") + letter + v, metric, true});
      lines.push_back({std::string("G01 ") + letter + "#" + std::to_string(int(letter)), metric, true});
      lines.push_back({std::string("G01 ") + letter + "[#1-" + std::to_string(letter % 7) + ".5]", metric, true});
    }
    for (char letter : std::string("GMTHDSLPN")) {
      for (const char* v : integers) lines.push_back({std::string(1, letter) + v, metric, true});
    }
  }
  return lines;
}

}  // namespace

TEST(RoundTrip, EveryCorpusLineComesBackAsTheSameBytes) {
  fresh_program_store();
  std::vector<corpus_line> lines = read_corpus();
  ASSERT_GE(lines.size(), 140u);
  int refused = 0;
  for (const auto& c : lines) {
    set_metric(c.metric);
    set_macro_option(c.macro);
    int16_t r;
    bytes first = tokenize(c.text, &r);
    // The few words the lathe has no code for: long Y, A, B, C; ,R and ,C variables.
    if (is_lathe && (r == -243 || r == -513 || r == -517)) {
      ++refused;
      continue;
    }
    ASSERT_GT(r, 0) << "corpus line refused: " << c.text << " (" << r << ")";
    std::string shown = detokenize_for_sending(first);
    bytes second = tokenize(shown, &r);
    EXPECT_EQ(second, first) << c.text << " -> " << shown;
  }
  EXPECT_LE(refused, 5);
  EXPECT_FALSE(alarm_posted(246));
}

TEST(RoundTrip, GeneratedWordsComeBackAsTheSameBytes) {
  fresh_program_store();
  int tried = 0;
  for (const auto& c : generated_lines()) {
    set_metric(c.metric);
    set_macro_option(c.macro);
    int16_t r;
    bytes first = tokenize(c.text, &r);
    if (r <= 0) continue;  // numbers a unit cannot code (four decimals in metric, G256 ...)
    ++tried;
    std::string shown = detokenize_for_sending(first);
    EXPECT_EQ(tokenize(shown), first) << c.text << (c.metric ? " (metric) -> " : " (inch) -> ") << shown;
  }
  EXPECT_GE(tried, 300);
}

// The kept texts of a running view are found wherever the search starts:
// blocks asked for sliding forward and back, jumping about, with and
// without the cursor mark, more of them than are kept, and one edited in
// place along the way, always show what a fresh decoding shows.
TEST_F(DetokenizerTest, KeptTextsAreFoundInAnyOrder) {
  type_input("O4711");
  ASSERT_EQ(select_program_command(1), 0);
  constexpr int count = 100;  // more blocks than texts are kept
  for (int i = 0; i < count; ++i) {
    const std::string line = "G1 X" + std::to_string(i) + ". Y" + std::to_string(2 * i + 1) + ".";
    ASSERT_EQ(append_block_line(line.c_str()), 0);
  }
  std::vector<int32_t> blocks;
  for (int32_t at = step_block(program_offsets[find_program(4711)], 1); blocks.size() < size_t(count);
       at = step_block(at, 1))
    blocks.push_back(at);
  const char* shown = reinterpret_cast<const char*>(block_line_buffer);
  auto fresh = [&](int32_t offset, int16_t prefix) {
    reset_detokenizer_words();
    block_to_text(offset, 0, prefix);
    return std::string(shown);
  };
  std::string expected[count][2];
  for (int i = 0; i < count; ++i)
    for (int m = 0; m < 2; ++m) expected[i][m] = fresh(blocks[i], m ? '>' : 0);
  // Block 17 edited in place: one value byte of the same length changed.
  const int edited = 17;
  bytes after = tokenize("G1 X77. Y35.");
  const int32_t length = program_memory[blocks[edited] + 1];
  ASSERT_EQ(int32_t(after.size()) + 4, length);
  std::vector<uint8_t> before(program_memory + blocks[edited] + 2, program_memory + blocks[edited] + 2 + after.size());
  std::memcpy(program_memory + blocks[edited] + 2, after.data(), after.size());
  const std::string edited_text[2] = {fresh(blocks[edited], 0), fresh(blocks[edited], '>')};
  ASSERT_EQ(edited_text[0], "G01 X77. Y35. ;");
  std::memcpy(program_memory + blocks[edited] + 2, before.data(), before.size());
  reset_detokenizer_words();

  std::vector<int> order;
  for (int top = 0; top + 26 <= count; ++top)  // a view of 26 blocks moving on
    for (int k = 0; k < 26; ++k) order.push_back(top + k);
  for (int top = count - 26; top >= 0; top -= 3)  // and back
    for (int k = 0; k < 26; ++k) order.push_back(top + k);
  for (int i = 0, at = 5; i < 400; ++i, at = (at * 37 + 11) % count) order.push_back(at);  // jumps
  const size_t edit_at = order.size() / 2;
  bool is_edited = false;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == edit_at) {
      std::memcpy(program_memory + blocks[edited] + 2, after.data(), after.size());
      is_edited = true;
    }
    const int b = order[i], m = int(i % 7 == 3);
    const int32_t next = block_to_text(blocks[b], int16_t(i % 20), m ? '>' : 0);
    const std::string& want = (is_edited && b == edited) ? edited_text[m] : expected[b][m];
    ASSERT_EQ(std::string(shown), want) << "request " << i << " block " << b;
    ASSERT_EQ(next, blocks[b] + program_memory[blocks[b] + 1]) << "request " << i;
    ASSERT_EQ(screen_line_offsets[i % 20], blocks[b]);
    ASSERT_EQ(screen_line_lengths[i % 20], int16_t(want.size()));
  }
}
