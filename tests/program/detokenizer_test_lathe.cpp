// The LATHE block text: a lathe corpus (chamfer and radius items, macro-call
// arguments, macro statements, the long F and E codes) through text and back
// to the same bytes; the long codes' decimals; a code no writer stores; and
// blocks decoded from a copy outside program memory.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "program_store_support.h"

namespace {

struct corpus_line {
  std::string text;
  bool metric;
};

std::vector<corpus_line> read_lathe_corpus() {
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/tests/fixtures/programs/lathe_round_trip_corpus.txt");
  std::vector<corpus_line> lines;
  bool metric = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("@@", 0) == 0) {
      if (line == "@@ metric") metric = true;
      if (line == "@@ inch") metric = false;
      continue;
    }
    lines.push_back({line, metric});
  }
  return lines;
}

class LatheBlockText : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_program_store();
    program_line_width = 44;
  }
};

}  // namespace

TEST_F(LatheBlockText, EveryLatheCorpusLineComesBackAsTheSameBytes) {
  const std::vector<corpus_line> lines = read_lathe_corpus();
  ASSERT_GE(lines.size(), 60u);
  int long_codes = 0, chamfers = 0;
  for (const corpus_line& c : lines) {
    set_metric(c.metric);
    int16_t r;
    const bytes first = tokenize(c.text, &r);
    ASSERT_GT(r, 0) << "corpus line refused: " << c.text << " (" << r << ")";
    for (int32_t pos = 0; pos >= 0 && pos < int32_t(first.size()); pos = next_item(first.data(), pos))
      if (long_value_letter(first[pos]) != 0) ++long_codes;
    const std::string shown = detokenize_for_sending(first);
    if (shown.find(",C") != std::string::npos || shown.find(",R") != std::string::npos) ++chamfers;
    EXPECT_EQ(tokenize(shown), first) << c.text << " -> " << shown;
  }
  EXPECT_GE(long_codes, 6);  // the corpus holds each long form
  EXPECT_GE(chamfers, 4);
  EXPECT_FALSE(alarm_posted(246));
}

TEST_F(LatheBlockText, LongFeedAndLeadItemsShowAllTheirDecimals) {
  struct row {
    bytes items;
    const char* text;
  } rows[] = {
      {{0x7C, 0x6A, 0x18, 0}, "E0.06250 ;"},              // code 124, 6250
      {{0x7B, 0x39, 0x30, 0}, "F0.12345 ;"},              // code 123, 12345
      {{0x7D, 0x40, 0xE2, 0x01}, "F0.123456 ;"},          // code 125
      {{0x7E, 0x24, 0xF4, 0}, "E0.062500 ;"},             // code 126, 62500
      {{0x7F, 0, 0x05, 0x03, 0x9F, 0x3A}, "F84.123450 ;"},  // code 127: a 6-byte item of 84123450
  };
  for (const row& r : rows) {
    bytes block = r.items;
    block.insert(block.end(), {'X', 0x10, 0x27, 0});  // the item after it stays aligned
    std::string text = r.text;
    text.insert(text.size() - 1, "X1. ");
    EXPECT_EQ(detokenize(block), text);
  }
  // A G99 block stored with the long F reads back with every decimal.
  set_metric(false);
  EXPECT_EQ(detokenize_for_sending(tokenize("G99 G01 Z-1. F84.12345")), "G99 G01 Z-1. F84.123450 ");
}

TEST_F(LatheBlockText, ACodeNoWriterStoresShowsAQuestionMarkAndItsBytes) {
  // The walk cannot step over a code of no class: the text ends with it and
  // the next block is found by the block's frame.
  uint8_t* at = program_memory + scratch_block;
  const uint8_t block[] = {'@', 10, 'X', 0x10, 0x27, 0, 0x5F, 0x12, ';', 10, 0, 0};
  std::memcpy(at, block, sizeof block);
  EXPECT_EQ(block_to_text(scratch_block, 29, 0), scratch_block + 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(block_line_buffer), "X1. ?5f12 ");
}

TEST_F(LatheBlockText, BlocksDecodeFromACopyOutsideProgramMemory) {
  // Two blocks copied out of program memory, as a captured profile holds them.
  const bytes first = tokenize("G01 X1. ,C0.05 F0.12345");
  const bytes second = tokenize("Z-1. ,R0.0625");
  uint8_t copy[64] = {};
  int32_t n = 0;
  for (const bytes* items : {&first, &second}) {
    const int32_t length = int32_t(items->size()) + 4;
    copy[n] = '@';
    copy[n + 1] = uint8_t(length);
    std::memcpy(copy + n + 2, items->data(), items->size());
    copy[n + length - 2] = ';';
    copy[n + length - 1] = uint8_t(length);
    n += length;
  }
  std::memset(program_memory, 0xFF, 64);  // program memory holds nothing of them
  const int32_t next = block_to_text(0, 29, 0, copy);
  EXPECT_STREQ(reinterpret_cast<const char*>(block_line_buffer), "G01 X1. ,C0.05 F0.12345 ;");
  ASSERT_EQ(next, int32_t(first.size()) + 4);
  block_to_text(next, 29, 0, copy);
  EXPECT_STREQ(reinterpret_cast<const char*>(block_line_buffer), "Z-1. ,R0.0625 ;");
}
