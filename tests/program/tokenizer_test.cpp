// The tokeniser: the exact bytes of program lines, every error it
// returns, and the limits of the number coding.
#include <gtest/gtest.h>

#include <cstring>

#include "program_store_support.h"

namespace {

// Runs program lines and typed numbers through the tokeniser and its number readers, and compares
// the resulting bytes, codes, values and error results. The small helpers here build expected byte
// strings, with floats in the host's own byte order. Inch or metric, the macro option and the
// settings are shared state that changes the coding, so tests set them before the calls that
// depend on them. The fixture resets the program store before each test, and a few rows apply to
// just one of the two machine types.
bytes float_bytes(float f) {
  uint8_t b[4];
  std::memcpy(b, &f, 4);
  return bytes(b, b + 4);
}

bytes cat(std::initializer_list<bytes> parts) {
  bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A macro number takes six bytes: '$', a decimals byte and the four float bytes. The decimals byte
// is 255 unless given; "-2.5" is expected with 1.
bytes real(float f, uint8_t decimals = 255) { return cat({{'$', decimals}, float_bytes(f)}); }

// The items are the whole expected result, filler included: "(AB)" fills four bytes, while "(A)"
// fills three and gets a space to make the count even.
struct golden {
  const char* line;
  bool metric;
  bool macro;
  bytes items;
};

class TokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_program_store(); }
};

}  // namespace

TEST_F(TokenizerTest, LinesGiveTheirExactBytes) {
  // Short values are 24-bit two's complement, low byte first: X1.5 in inch is 15000, 0x3A98, so 98
  // 3A 00, and Y-2. is -20000, so E0 B1 FF. In metric X1.5 is 1500 under the lower-case code. The
  // long form, code 248, has a zero byte and then 32 bits, high byte first: 838.0001 is 8380001,
  // or 00 7F DE 61.
  const golden rows[] = {
      {"G1 X1.5 Y-2.", false, true, {135, 1, 'X', 0x98, 0x3A, 0x00, 'Y', 0xE0, 0xB1, 0xFF}},
      {"G1 X1.5 Y-2.", true, true, {135, 1, 'x', 0xDC, 0x05, 0x00, 'y', 0x30, 0xF8, 0xFF}},
      {"G100", false, true, {135, 100}},
      {"N1", false, true, {174, 1, 0, 0}},
      {"N10", false, false, {174, 10, 0, 0}},
      {"X838.0", false, true, {'X', 0x60, 0xDE, 0x7F}},
      {"X838.001", false, true, {'x', 0x71, 0xC9, 0x0C}},
      {"X838.0001", false, true, {248, 0, 0x00, 0x7F, 0xDE, 0x61}},
      {"X9999.9999", false, true, {248, 0, 0x05, 0xF5, 0xE0, 0xFF}},
      {"#1=2", false, true, cat({{'=', 1, 0, 0}, real(2.0f)})},
      {"X[#1+2]", false, true, cat({{216, 0, 0, 0, '[', 0, '#', 1, 0, 0, '!', 1}, real(2.0f), {']', 0}})},
      {"IF[#1EQ2]GOTO5", false, true,
       cat({{'?', 0, '[', 0, '#', 1, 0, 0, '!', 9}, real(2.0f), {']', 0, '.', 5, 0, 0}})},
      {"G01 X1 (CUT)", false, true, {135, 1, 152, 1, '(', 'C', 'U', 'T', ')', ' '}},
      {"(AB)", false, false, {'(', 'A', 'B', ')'}},
      {"(A)", false, false, {'(', 'A', ')', ' '}},
      {"G1;X1.", false, true, {135, 1, ';', 0, '@', 0, 'X', 0x10, 0x27, 0}},
      {"M30 %", false, false, {'M' + 64, 30}},
      {"/G0", false, false, {'!', 4, 135, 0}},
      {"T5 S1000 F12.5 D300", false, true,
       {'T' + 64, 5, 'S' + 96, 0xE8, 0x03, 0, 'F', 0x48, 0xE8, 0x01, 'D' + 96, 0x2C, 0x01, 0}},
      {"A45. B1.2345", false, true, {'a', 0xC8, 0xAF, 0, 'B', 0x39, 0x30, 0}},
      {",R1 ,C2.", false, true, {160, 1, '^', 0x20, 0x4E, 0}},
      {",R1. ,C2.", true, true, {128, 0xE8, 0x03, 0, 155, 0xD0, 0x07, 0}},
      {",C#3 ,R[#1]", false, true, {222, 3, 0, 0, 224, 0, 0, 0, '[', 0, '#', 1, 0, 0, ']', 0}},
      {"G65 P9001 A1.", false, true, {'G' + 64, 65, 'P' + 96, 0x29, 0x23, 0, 'a', 0xE8, 0x03, 0}},
      {"#[#1]=#0", false, true, {'!', 22, '#', 1, 0, 0, '=', 0, 0, 0, '%', 0}},
      {"#1=-2.5", false, true, cat({{'=', 1, 0, 0}, real(-2.5f, 1)})},
      {"#2=-0", false, true, cat({{'=', 2, 0, 0}, real(0.0f)})},
      {"WHILE[#1LT3]DO1", false, true, cat({{'&', 5, '[', 0, '#', 1, 0, 0, '!', 14}, real(3.0f), {']', 0, '<', 1}})},
      {"WH[#1]DO2", false, true, {'&', 2, '[', 0, '#', 1, 0, 0, ']', 0, '<', 2}},
      {"END3", false, true, {',', 3}},
      {"GOTO#5", false, true, {'\'', 5, 0, 0}},
      {"GOTO[#5]", false, true, {'\'', 0, 0, 0, '[', 0, '#', 5, 0, 0, ']', 0}},
      {"#3=ABS[#4]*2", false, true, cat({{'=', 3, 0, 0, '!', 23, '#', 4, 0, 0, ']', 0, '!', 3}, real(2.0f)})},
      {"DPRNT[X#1[44]]", false, true, {'!', 33, 12, 'X', '#', 1, 0, 0, '[', 44, 34, 12}},
      {"DPRNT[AB]", false, true, {'!', 33, 7, 'A', 'B', 34, 7, ' '}},
      {"POPEN", false, true, {'!', 20}},
      {"g1 x1.", false, true, {135, 1, 'X', 0x10, 0x27, 0}},
  };
  for (const auto& r : rows) {
    // The LATHE has no whole-number or variable ,R and ,C codes: tokenizer_test_lathe.cpp.
    if (is_lathe && (std::strcmp(r.line, ",R1 ,C2.") == 0 || std::strcmp(r.line, ",C#3 ,R[#1]") == 0)) continue;
    // Both options are set for every row, so no row inherits them from the one before.
    set_metric(r.metric);
    set_macro_option(r.macro);
    int16_t result;
    bytes items = tokenize(r.line, &result);
    EXPECT_EQ(items, r.items) << r.line << (r.metric ? " (metric)" : " (inch)") << " result " << result;
  }
}

TEST_F(TokenizerTest, EveryErrorHasItsCase) {
  // Several rows sit one past a limit: G256 no longer fits a byte, L32768 a signed 16-bit number,
  // and GOTO8388608 a signed 24-bit one. DO4 is refused while END3 is accepted in the table above.
  struct row {
    const char* line;
    bool macro;
    int16_t result;
  } rows[] = {
      {"G1 X1 @", true, -241},      {"G1 X1.2.3", true, -242},    {"G1 X", true, -242},
      {"O12.5", true, -243},        {"(A(B)", true, -244},        {"G1 (A", true, -244},
      {"#1=2", false, -245},        {"X[1]", false, -245},        {"N#1", true, -513},
      {"O-[1]", true, -517},        {"G-1", true, -248},          {"G256", true, -248},
      {"L32768", true, -248},       {"N-1", true, -248},   {"DO4", true, -248},
      {"#15971=1", true, -248},     {"GOTO8388608", true, -243},  {"DPRNT[#1[63]]", true, -258},
      {"DPRNT[X", true, -258},      {"DPRNT[;]", true, -258},     {",X1", true, -241},
  };
  for (auto r : rows) {
    // "#1=2" and "X[1]" give -245 because the macro option is off; "#1=2" tokenises when it is on.
    set_macro_option(r.macro);
    EXPECT_EQ(tokenize_result(r.line), r.result) << r.line;
  }
  // These bytes go straight into the tokeniser's buffer, and the argument is their count.
  token_text_buffer[0] = char(0xFF);
  token_text_buffer[1] = char(0xFE);
  EXPECT_EQ(tokenize_block_text(2), -466);
}

TEST_F(TokenizerTest, LineOf250ItemBytesIsTooLong) {
  std::string line;
  for (int i = 0; i < 62; ++i) line += "X1. ";  // 248 bytes
  // A good line returns its item byte count, here 62 times 4. This positive 248 is not the error
  // -248.
  EXPECT_EQ(tokenize_result(line), 248);
  // G1 adds two bytes, and the total of 250 is already refused.
  EXPECT_EQ(tokenize_result(line + "G1"), -246);
}

TEST_F(TokenizerTest, CommentWhoseCloseLiesMoreThan80BytesAwayIsRefused) {
  std::string text79(79, 'C');
  // 79 characters and two parentheses make 81 bytes, and one filler byte makes 82. One more
  // character puts the close 81 bytes from the open, which is refused.
  bytes items = tokenize("(" + text79 + ")");
  EXPECT_EQ(items.size(), 82u);
  EXPECT_EQ(tokenize_result("(" + text79 + "C)"), -246);
}

TEST_F(TokenizerTest, NumberCodingBoundaries) {
  // The short form in ten-thousandths ends at 838 although 8380001 would still fit 24 bits.
  // X838.001 then goes to thousandths, and X838.0001, needing its fourth decimal, to the long
  // form. Whole numbers take one byte up to 255 and three bytes beyond; X-1 takes three because
  // the one-byte form has no sign. X8380.001 in metric is multiplied by 10, giving 83800010.
  struct row {
    const char* line;
    bool metric;
    int code;
    int32_t value;
  } rows[] = {
      {"X838.", false, 'X', 8380000},         {"X838.0001", false, 248, 8380001},
      {"X838.001", false, 'x', 838001},        {"X8380.", true, 'x', 8380000},
      {"X8380.001", true, 248, 83800010},      {"X8388607", false, 184, 8388607},
      {"X8388608", false, 248, 8388608},       {"X99999", false, 184, 99999},
      {"X255", false, 152, 255},               {"X256", false, 184, 256},
      {"X-1", false, 184, -1},                 {"A8380.001", false, 225, 8380001},
      {"A8380.", false, 'a', 8380000},         {"P8379.936", false, 'p', 8379936},
      {"N5", false, 174, 5},                   {"N12345678", false, 238, 12345678},
      {"N12345678", true, 238, 12345678},      {"X214748.3631", false, 248, 2147483631},
  };
  for (auto r : rows) {
    if (is_lathe && r.code == 225) continue;  // no long A on the lathe
    set_metric(r.metric);
    bytes items = tokenize(r.line);
    // Stops the test before items[0] is read from an empty result.
    ASSERT_FALSE(items.empty()) << r.line;
    EXPECT_EQ(items[0], r.code) << r.line;
    // The class of the code tells how wide the value is: class 50 holds 32 bits, class 2 one byte,
    // and the other codes in these rows 24 bits.
    int cls = letter_class_table[items[0]];
    int32_t v = cls == 50 ? get_item_value32(items.data(), 1) : cls == 2 ? items[1] : get_item_value24(items.data(), 1);
    EXPECT_EQ(v, r.value) << r.line;
  }
  set_metric(false);
  // The last row above, 2147483631, is accepted and one more is refused, so the limit lies 16
  // below the largest int32_t.
  EXPECT_EQ(tokenize_result("X214748.3632"), -243);  // beyond the long form
  set_metric(true);
  EXPECT_EQ(tokenize_result("X1.2345"), -243);      // four decimals in metric
  // 214748364 thousandths times 10 is 2147483640, which fits an int32_t but passes the limit of
  // 2147483631.
  EXPECT_EQ(tokenize_result("X214748.364"), -243);  // too large for the metric long form
}

TEST_F(TokenizerTest, DefaultToFloatReadsWholeNumbersAsDecimals) {
  // With this setting on, X1 is read as 1.0, which is 10000 or 0x2710. G codes and variable
  // numbers stay whole, and X0 keeps its one-byte form.
  set_setting(162, 1);
  EXPECT_EQ(tokenize("X1"), (bytes{'X', 0x10, 0x27, 0}));
  EXPECT_EQ(tokenize("G1"), (bytes{135, 1}));
  EXPECT_EQ(tokenize("#1"), (bytes{'#', 1, 0, 0}));
  EXPECT_EQ(tokenize("X0"), (bytes{152, 0}));
  if constexpr (is_mill) EXPECT_EQ(tokenize("G84 J2"), (bytes{135, 84, 'J' + 64, 2}));  // J stays whole under G84
  EXPECT_EQ(tokenize("G1 J2"), (bytes{135, 1, 'J', 0x20, 0x4E, 0}));
}

TEST_F(TokenizerTest, ParseAddressValueForTypedEntries) {
  int32_t value;
  int16_t code;
  const char* text = "1.5";
  ASSERT_EQ(parse_address_value(text, 0, 3, &value, 'X', &code, 1), 0);
  EXPECT_EQ(value, 15000);
  set_metric(true);
  ASSERT_EQ(parse_address_value(text, 0, 3, &value, 'X', &code, 1), 0);
  EXPECT_EQ(value, 15000);  // an X read in metric is scaled to 0.0001
  set_metric(false);
  // The value is rounded, not cut: 1.2345 is 1234.5 thousandths and becomes 1235.
  ASSERT_EQ(parse_address_value("1.2345", 0, 6, &value, 'A', &code, 1), 0);
  EXPECT_EQ(value, 1235);  // A read to 0.001
  if constexpr (is_mill) {
    // Beyond the short forms a typed A keeps its thousandths, in inch and metric alike.
    struct row {
      bool metric;
      const char* text;
      int32_t value;
    } rows[] = {{false, "1000.1234", 1000123}, {true, "8380.001", 8380001}, {true, "12345.678", 12345678},
                {true, "99999.999", 99999999}};
    for (const row& r : rows) {
      set_metric(r.metric);
      ASSERT_EQ(parse_address_value(r.text, 0, int16_t(std::strlen(r.text)), &value, 'A', &code, 1), 0) << r.text;
      EXPECT_EQ(value, r.value) << r.text;
    }
    // The last row left metric on, and the calls below are meant for inch.
    set_metric(false);
  }
  EXPECT_EQ(parse_address_value("1.23456", 0, 7, &value, 'X', &code, 0), -1);
  // A space inside the number is accepted, while the fifth decimal above is not.
  EXPECT_EQ(parse_address_value("1 .5", 0, 4, &value, 'X', &code, 0), 0);
}

TEST_F(TokenizerTest, TypedNumberReaders) {
  int32_t v;
  // In inch a number with a point is counted in hundred-thousandths, so 1.5 gives 150000. One
  // without a point is multiplied by 10, so -2 gives -20.
  EXPECT_TRUE(parse_fixed_point_number("1.5", 0, 3, &v, 0));
  EXPECT_EQ(v, 150000);
  EXPECT_TRUE(parse_fixed_point_number("-2", 0, 2, &v, 0));
  EXPECT_EQ(v, -20);
  EXPECT_FALSE(parse_fixed_point_number("1.234567", 0, 8, &v, 0));
  EXPECT_FALSE(parse_fixed_point_number("1x", 0, 2, &v, 0));
  set_metric(true);
  // Metric keeps four decimals and cuts the fifth: 1.23456 gives 12345, not 12346.
  EXPECT_TRUE(parse_fixed_point_number("1.23456", 0, 7, &v, 0));
  EXPECT_EQ(v, 12345);
  if constexpr (is_mill) {  // the LATHE's five decimals: tokenizer_test_lathe.cpp
    // Metric is still on here. X is read to 0.0001 and A to 0.001, so a fourth decimal on A is
    // refused. A number without a point is taken as it stands: 42 stays 42.
    EXPECT_TRUE(parse_offset_value("-1.25", 0, 5, &v, 'X'));
    EXPECT_EQ(v, -12500);
    EXPECT_TRUE(parse_offset_value("1.25", 0, 4, &v, 'A'));
    EXPECT_EQ(v, 1250);
    EXPECT_FALSE(parse_offset_value("1.2345", 0, 6, &v, 'A'));
    EXPECT_TRUE(parse_offset_value("42", 0, 2, &v, 'X'));
    EXPECT_EQ(v, 42);
  }

  std::memcpy(token_text_buffer, "  X1 ", 5);
  int16_t found;
  // The scan stops at the X, index 2, and reports 0. In " 5" below it stops at the digit, index 1,
  // and reports -1. The copied texts have no terminator; the length argument bounds the scan.
  EXPECT_EQ(skip_to_next_word(0, 5, &found), 2);
  EXPECT_EQ(found, 0);
  std::memcpy(token_text_buffer, " 5", 2);
  EXPECT_EQ(skip_to_next_word(0, 2, &found), 1);
  EXPECT_EQ(found, -1);
  int16_t end, decimals;
  std::memcpy(token_text_buffer, " -12.50X", 8);
  // The leading space and the sign are passed over, and the end is the index of the X. The
  // trailing zero counts as a decimal.
  EXPECT_TRUE(scan_number_text(0, 8, &end, &decimals));
  EXPECT_EQ(end, 7);
  EXPECT_EQ(decimals, 2);
}
