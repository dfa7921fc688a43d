// The LATHE number coding: F and E with five or six decimals (codes 0x7B to
// 0x7F), the LATHE letter kinds and long codes, DEFAULT TO FLOAT's letters,
// the five-decimal offset reader and the text these codes read back as.
#include <gtest/gtest.h>

#include "program_store_support.h"

namespace {

class LatheTokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_program_store(); }
};

int32_t item_value(const bytes& items) {
  int cls = letter_class_table[items[0]];
  if (cls == 50) return get_item_value32(items.data(), 1);
  if (cls == 2) return items[1];
  return get_item_value24(items.data(), 1);
}

}  // namespace

TEST_F(LatheTokenizerTest, LongFeedAndLeadValuesTakeTheirCodesAndReadBack) {
  struct row {
    const char* line;
    bool metric;
    int code;
    int32_t value;
    const char* text;  // the block as it reads back, its ';' dropped
  } rows[] = {
      {"F0.123456", false, 0x7D, 123456, "F0.123456"},
      {"F0.12345", false, 0x7B, 12345, "F0.12345"},
      {"E0.06250", false, 0x7C, 6250, "E0.06250"},
      {"E0.062500", false, 0x7E, 62500, "E0.062500"},
      {"E-0.06250", false, 0x7C, -6250, "E-0.06250"},
      {"F9.123456", false, 0x7F, 9123456, "F9.123456"},
      {"F84.12345", false, 0x7F, 84123450, "F84.123450"},
      {"F83.80000", false, 0x7B, 8380000, "F83.80000"},
      {"F0.1234", true, 0x7B, 12340, "F0.12340"},  // metric: four decimals are five
      {"E0.0625", false, 'E', 625, "E0.0625"},     // four decimals: the plain form
      {"F0.1234", false, 'F', 1234, "F0.1234"},
  };
  for (const auto& r : rows) {
    set_metric(r.metric);
    int16_t result;
    bytes items = tokenize(r.line, &result);
    ASSERT_FALSE(items.empty()) << r.line << " result " << result;
    EXPECT_EQ(items[0], r.code) << r.line;
    EXPECT_EQ(item_value(items), r.value) << r.line;
    EXPECT_EQ(next_item(items.data(), 0), int32_t(items.size())) << r.line;
    EXPECT_EQ(detokenize_for_sending(items), std::string(r.text) + " ") << r.line;
    EXPECT_EQ(tokenize(r.text), items) << r.text << " tokenised again";
  }
}

TEST_F(LatheTokenizerTest, ValuesTheLongCodesCannotHoldAreRefused) {
  struct row {
    const char* line;
    bool metric;
  } rows[] = {
      {"X1.23456", false},   // five decimals on X
      {"X1.2345", true},     // metric: the fourth decimal makes five
      {"F1.1234567", false}, // a seventh decimal
      {"E84.12345", false},  // needs 0x7F, which reads back as F
      {"Z0.000001", false},
      {"F21474.83640", false},  // five decimals too large for six
  };
  for (const auto& r : rows) {
    set_metric(r.metric);
    EXPECT_EQ(tokenize_result(r.line), -243) << r.line << (r.metric ? " metric" : " inch");
  }
  int32_t value = 5;
  int16_t code;
  EXPECT_EQ(parse_address_value("1.1234567", 0, 9, &value, 'F', &code, 0), -1);
  EXPECT_EQ(value, -1);  // a seventh decimal
  EXPECT_EQ(parse_address_value("1.23456", 0, 7, &value, 'X', &code, 0), -1);
  EXPECT_EQ(value, 0);
  // Mode 3 (the offset file's values) takes them on any letter.
  ASSERT_EQ(parse_address_value("1.23456", 0, 7, &value, 'X', &code, 3), 0);
  EXPECT_EQ(code, 0x7C);
  EXPECT_EQ(value, 123456);
}

TEST_F(LatheTokenizerTest, ItemsAfterALongItemStayAligned) {
  bytes items = tokenize("G1 F84.12345 X1. E0.06250 Z-2.");
  ASSERT_EQ(items, (bytes{135, 1, 0x7F, 0, 0x05, 0x03, 0x9F, 0x3A, 'X', 0x10, 0x27, 0, 0x7C, 0x6A, 0x18, 0, 'Z',
                          0xE0, 0xB1, 0xFF}));
  int32_t pos = 0;
  std::vector<int> codes;
  while (pos < int32_t(items.size())) {
    codes.push_back(items[pos]);
    pos = next_item(items.data(), pos);
    ASSERT_GT(pos, 0);
  }
  EXPECT_EQ(codes, (std::vector<int>{135, 0x7F, 'X', 0x7C, 'Z'}));
  EXPECT_EQ(detokenize_for_sending(items), "G01 F84.123450 X1. E0.06250 Z-2. ");
  uint8_t out[6];
  EXPECT_EQ(encode_address_word(0x7D, 123456, out), 4);
  EXPECT_EQ(bytes(out, out + 4), (bytes{0x7D, 0x40, 0xE2, 0x01}));
  EXPECT_EQ(encode_address_word(0x7F, 84123450, out), 6);
}

TEST_F(LatheTokenizerTest, ClassTableAndDisplayCharacters) {
  struct row {
    int code;
    int cls;
    int shown;
  } rows[] = {
      {0x7B, 48, 0x7B}, {0x7C, 48, 0x7C}, {0x7D, 48, 0x7D}, {0x7E, 48, 0x7E}, {0x7F, 50, 0x7F},
      {0xA0, 0, '`'},   {0xBE, 0, '^'},   {0xC0, 0, '`'},   {0xDE, 0, '^'},   {0xE0, 0, '@'},
      {225, 0, 'A'},    {229, 0, 'E'},    {230, 50, 'F'},   {240, 50, 'P'},   {241, 50, 'Q'},
      {245, 50, 'U'},   {247, 50, 'W'},   {249, 0, 'Y'},    {'a', 16, 'A'},   {222, 0, '^'},
      {224, 0, '@'},    {128, 16, '`'},   {155, 16, '^'},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(letter_class_table[r.code], r.cls) << r.code;
    EXPECT_EQ(token_display_char(int16_t(r.code)), r.shown) << r.code;
  }
  // Letter kinds: A C H rotary, G M small, L N O S T whole, B D lengths.
  EXPECT_EQ(address_letter_kind('B'), 48);
  EXPECT_EQ(address_letter_kind('D'), 48);
  EXPECT_EQ(address_letter_kind('H'), 16);
  EXPECT_EQ(address_letter_kind('T'), 8);
  EXPECT_EQ(address_letter_kind('C'), 16);
}

TEST_F(LatheTokenizerTest, LongFormsAndChamferWordsOfTheLathe) {
  struct row {
    const char* line;
    bool metric;
    int code;
    int32_t value;
  } rows[] = {
      {"U838.0001", false, 245, 8380001},    {"Q838.0001", false, 241, 8380001},
      {"P8380.001", true, 240, 8380001},     // metric long P keeps its value
      {"Q8380.001", true, 241, 8380001},     // and so does Q
      {"X8380.001", true, 248, 83800010},    // every other letter times 10
      {",R1", false, '`', 10000},            // ,R and ,C have no whole-number codes
      {",C2", false, '^', 20000},
  };
  for (const auto& r : rows) {
    set_metric(r.metric);
    bytes items = tokenize(r.line);
    ASSERT_FALSE(items.empty()) << r.line;
    EXPECT_EQ(items[0], r.code) << r.line;
    EXPECT_EQ(item_value(items), r.value) << r.line;
  }
  set_metric(false);
  EXPECT_EQ(tokenize_result("A8380.001"), -243);  // no long A on the lathe
  EXPECT_EQ(tokenize_result("Y838.0001"), -243);  // nor long Y
  EXPECT_EQ(tokenize_result(",C#3"), -513);       // no variable form of ,C
  EXPECT_EQ(tokenize_result(",R[#1]"), -517);
}

TEST_F(LatheTokenizerTest, DefaultToFloatLetters) {
  set_setting(162, 1);
  struct row {
    const char* line;
    bytes items;
  } rows[] = {
      {"U2", {'U', 0x20, 0x4E, 0}},               // 2.0
      {"Q2", {'Q' + 64, 2}},                      // stays 2
      {"B2", {'B', 0x20, 0x4E, 0}},
      {"J2", {'J', 0x20, 0x4E, 0}},               // J is always a length here
      {"G84 J2", {135, 84, 'J', 0x20, 0x4E, 0}},
      {"G73 D3", {135, 73, 'D' + 64, 3}},         // D stays whole in G73
      {"G1 D3", {135, 1, 'D', 0x30, 0x75, 0}},
      {"G71 R2", {135, 71, 'R', 0x20, 0x4E, 0}},  // R whole only with setting 33 = 1
  };
  for (const auto& r : rows) EXPECT_EQ(tokenize(r.line), r.items) << r.line;
  set_setting(33, 1);
  EXPECT_EQ(tokenize("G71 R2"), (bytes{135, 71, 'R' + 64, 2}));
}

TEST_F(LatheTokenizerTest, OffsetValuesHaveFiveDecimals) {
  struct row {
    const char* text;
    int16_t letter;
    bool ok;
    int32_t value;
  } rows[] = {
      {"1", 'X', true, 10},
      {"1.", 'X', true, 100000},
      {"1.", 'A', true, 10000},
      {"-0.00001", 'X', true, -1},
      {"0.00001-", 'X', true, -1},   // a sign after the digits is no fraction digit
      {"0.000001", 'X', false, 0},   // a sixth fraction digit
      {"1.234567", 'X', false, 0},
      {"1.23456", 'A', false, 0},    // A has four decimals
      {"1.2345", 'A', true, 12345},
      {"2.5-", 'X', true, -250000},  // the first sign counts wherever it stands
      {"+-2", 'X', true, 20},
      {" 1 . 5", 'X', true, 150000},
      {"1x", 'X', false, 0},
      {"214748364", 'X', false, 0},  // times 10 overflows
      {"21474.83647", 'X', false, 0},
  };
  for (const auto& r : rows) {
    int32_t v = 77;
    EXPECT_EQ(parse_offset_value_lathe(r.text, 0, int16_t(std::strlen(r.text)), &v, r.letter), r.ok) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
}
