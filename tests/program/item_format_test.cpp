// The stored item format, the address-word text and ranges, and the CRC of
// the check words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "executive/check_words.h"
#include "executive/units.h"
#include "program_store_support.h"

// Compares the whole table value, not single bits, so a stray extra bit fails too; 50, for
// instance, is 32 + 16 + 2. The class goes with the form next_item walks below: 135 has class 2
// and takes 2 bytes, 'X' has 32 and takes 4, 248 has 50 and takes 6, while 175 has 0 and cannot be
// walked.
TEST(ItemFormat, ClassesOfTheItemCodes) {
  struct row {
    int code;
    int cls;
  } rows[] = {
      {';', 1},  {'[', 1},  {',', 2},   {']', 2},   {135, 2},  {143, 0},  {158, 2},  {160, 2},
      {'!', 4},  {'(', 4},  {'@', 4},   {3, 8},     {14, 8},   {'#', 8},  {'O', 8},  {167, 8},
      {175, 0},  {190, 8},  {192, 8},   {216, 8},   {207, 0},  {222, 8},  {224, 8},  {'a', 16},
      {'o', 0},  {'~', 16}, {128, 16},  {155, 16},  {'X', 32}, {'^', 32}, {'`', 32}, {225, 50},
      {248, 50}, {251, 0},  {'$', 64},  {0, 0},     {'>', 0},
  };
  for (auto r : rows) {
    // Codes the LATHE gives other classes: tokenizer_test_lathe.cpp.
    if (is_lathe && (r.code == 160 || r.code == 190 || r.code == 192 || r.code == 222 || r.code == 224 ||
                     r.code == '~' || r.code == 225))
      continue;
    EXPECT_EQ(letter_class_table[r.code], r.cls) << "code " << r.code;
  }
}

// Checks the exact bytes as well as the values, since the two wider forms differ in byte order.
// The 4-byte form stores its 24 bits low byte first: 15000 is 0x3A98, kept as 98 3A 00. The 6-byte
// form stores 32 bits high byte first behind a 0 byte.
TEST(ItemFormat, ValuesReadBackAsStored) {
  uint8_t out[8];
  EXPECT_EQ(encode_address_word('X', 15000, out), 4);
  EXPECT_EQ(bytes(out, out + 4), (bytes{'X', 0x98, 0x3A, 0x00}));
  EXPECT_EQ(get_item_value(out, 'X'), 15000);
  EXPECT_EQ(encode_address_word(167, -1, out), 4);
  EXPECT_EQ(bytes(out, out + 4), (bytes{167, 0xFF, 0xFF, 0xFF}));
  // Three FF bytes must come back as -1, so the 24-bit read has to extend the sign.
  EXPECT_EQ(get_item_value24(out, 1), -1);
  EXPECT_EQ(encode_address_word(135, 1, out), 2);
  EXPECT_EQ(get_item_value(out, 135), 1);
  EXPECT_EQ(encode_address_word(248, 8380001, out), 6);
  EXPECT_EQ(bytes(out, out + 6), (bytes{248, 0, 0x00, 0x7F, 0xDE, 0x61}));
  // The offset is that of the 0 byte after the code, not of the first value byte: both readers are
  // given the position right after the code.
  EXPECT_EQ(get_item_value32(out, 1), 8380001);
  // 8388607 and -8388608 are the two ends of a signed 24-bit value; a larger number does not fit
  // the 4-byte form.
  encode_address_word('X', 8388607, out);
  EXPECT_EQ(get_item_value24(out, 1), 8388607);
  encode_address_word('X', -8388608, out);
  EXPECT_EQ(get_item_value24(out, 1), -8388608);
}

// Several codes share one shown character: 135 is 'G' + 64 and 167 is 'G' + 96, and both show G.
// token_letter is narrower than token_display_char: it returns 0 for 155 and 248, though these are
// shown as '^' and 'X'.
TEST(ItemFormat, DisplayCharactersKeepTheChamferAndRadiusWords) {
  struct row {
    int code;
    int shown;
  } rows[] = {
      {'X', 'X'}, {'x', 'X'}, {135, 'G'}, {167, 'G'}, {216, 'X'}, {248, 'X'}, {'^', '^'}, {'~', '^'},
      {155, '^'}, {158, '^'}, {190, '^'}, {222, '^'}, {'`', '`'}, {128, '`'}, {160, '`'}, {192, '`'},
      {224, '`'},
  };
  for (auto r : rows) {
    if (is_lathe && (r.code == '~' || r.code == 224)) continue;  // the LATHE's: tokenizer_test_lathe.cpp
    EXPECT_EQ(token_display_char(int16_t(r.code)), r.shown) << "code " << r.code;
  }
  EXPECT_EQ(token_letter(135), 'G');
  EXPECT_EQ(token_letter(216), 'X');
  EXPECT_EQ(token_letter(155), 0);
  EXPECT_EQ(token_letter(248), 0);
}

// next_item returns the offset of the following item, the same offset at a 0 byte, and -1 for
// something it cannot walk. A loop over items therefore has to stop on both an unchanged offset
// and a negative one.
TEST(ItemFormat, NextItemWalksEveryForm) {
  fresh_program_store();
  bytes comment79 = {'('};
  comment79.insert(comment79.end(), 79, 'A');
  comment79.push_back(')');
  uint8_t data[128] = {};
  std::memcpy(data, comment79.data(), comment79.size());
  EXPECT_EQ(next_item(data, 0), 82);  // 81 bytes, padded to even
  // Overwrites the old ')' at 80 and puts a new one at 81, which makes 80 letters. That is one
  // past the reach of the walk, which fails and posts an alarm.
  data[80] = 'A';
  data[81] = ')';  // ')' 81 bytes after '(' cannot be walked
  EXPECT_EQ(next_item(data, 0), -1);
  EXPECT_TRUE(alarm_posted(246));

  // Items of 2, 4, 6, 6 and 6 bytes, then the end. The '!' item carries its own length 6 as third
  // and last byte, so its size is read from the data and not from the code.
  uint8_t items[] = {135, 1, 'X', 0, 0, 0, 248, 0, 0, 0, 0, 1, '$', 255, 0, 0, 0, 0, '!', 33, 6, 'A', 34, 6, 0};
  EXPECT_EQ(next_item(items, 0), 2);
  EXPECT_EQ(next_item(items, 2), 6);
  EXPECT_EQ(next_item(items, 6), 12);
  EXPECT_EQ(next_item(items, 12), 18);
  EXPECT_EQ(next_item(items, 18), 24);
  EXPECT_EQ(next_item(items, 24), 24);  // a 0 byte stays
  uint8_t unknown[] = {175, 0};
  EXPECT_EQ(next_item(unknown, 0), -1);
}

TEST(AddressValues, TextOfEachLetterForm) {
  struct row {
    int code;
    int32_t value;
    const char* text;
    // The returned length leaves out the letter. In the S and T words it leaves out the minus as
    // well, so S-5 gives 1, while the decimal words count it: X-0.0005 gives 7.
    int length;
  } rows[] = {
      {'M' + 64, 6, "M06", 2},        {'O', 123, "O00123", 5},      {'N' + 96, 12345, "N12345", 5},
      {'T' + 96, -5, "T-5", 1},       {'G' + 64, 0, "G00", 2},      {'M' + 64, 100, "M100", 3},
      {'X', 25000, "X2.5", 3},        {'X', 20000, "X2.", 2},        {'X', 0, "X0.", 2},
      {'X', -5, "X-0.0005", 7},       {'x', 1500, "X1.5", 3},       {'a', 45000, "A45.", 3},
      {'S' + 64, 5, "S5", 1},         {'S' + 96, 1234, "S1234", 4},  {'S' + 96, 123456, "S123456", 6},
      {'S' + 96, -5, "S-5", 1},       {'L' + 96, 1234567, "L1234567", 7}, {'P' + 96, 9001, "P9001", 4},
      {'H' + 64, 1, "H01", 2},        {'H' + 96, 1000, "H1000", 4},  {'D' + 96, 300, "D300", 3},
      {'N' + 96, 99999999, "N99999999", 8}, {248, 9001234, "X900.1234", 8}, {225, 8380001, "A8380.001", 8},
      {238, 90000000, "N90000000", 8}, {'^' + 64, 5, "^5", 1},       {128, 1500, "`1.5", 3},
      {160, 2, "`2", 1},              {'X', 10, "X0.001", 5},       {'X', -123456789, "X-12345.6789", 11},
      {'X', -2147483647 - 1, "X-214748.3648", 12},
  };
  for (auto r : rows) {
    if (is_lathe && (r.code == 225 || r.code == 160)) continue;  // no such codes on the lathe
    char out[32];
    EXPECT_EQ(format_address_value(out, r.value, int16_t(r.code), -1), r.length) << r.text;
    EXPECT_STREQ(out, r.text);
  }
  // The last argument picks the letter: -1 writes the one belonging to the code, 0 writes none, so
  // 'x' with 2500 gives 2.5. A code that is no address word, such as '[', returns -1.
  char out[32];
  EXPECT_EQ(format_address_value(out, 1, '[', -1), -1);
  EXPECT_EQ(format_address_value(out, 2500, 'x', 0), 3);
  EXPECT_STREQ(out, "2.5");
}

// The integer forms are written by hand; each must read as the formatted
// print it replaces, for every sign, width and size of value.
TEST(AddressValues, IntegerFormsMatchTheFormattedPrint) {
  // Values around each change of digit count, with both signs, and the extremes of 32 and 64 bits.
  // The lowest value of each size is there because it has no positive counterpart, so code that
  // simply negates it overflows.
  const int64_t values[] = {0,         1,          -1,         5,          -5,         9,          10,
                            -10,       42,         -42,        99,         -99,        100,        -100,
                            101,       999,        -999,       1000,       -1000,      1234,       -1234,
                            9999,      10000,      99999,      100000,     -100000,    123456,     -123456,
                            1234567,   99999999,   100000000,  -99999999,  2147483647, -2147483647,
                            -2147483647 - 1, 9223372036854775807LL, -9223372036854775807LL - 1};
  for (int64_t v : values)
    for (int16_t width : {0, 1, 2, 3, 4, 5, 8, 12, 21}) {
      char expected[48], out[48];
      // The width is a minimum that counts the minus sign: -5 in width 4 gives -005, and a longer
      // number is written in full.
      const int n = std::snprintf(expected, sizeof expected, "%0*lld", int(width), (long long)v);
      EXPECT_EQ(write_padded_integer(out, v, width), n) << v << " width " << width;
      EXPECT_STREQ(out, expected) << v << " width " << width;
    }
  // The address words written with them, against the print each form used.
  struct code_row {
    int code;
    char letter;
  } codes[] = {{'G' + 64, 'G'}, {'M' + 64, 'M'}, {'H' + 64, 'H'}, {'O', 'O'}, {'S' + 96, 'S'},
               {'L' + 96, 'L'}, {'P' + 96, 'P'}, {'N' + 96, 'N'}, {'T' + 96, 'T'}};
  for (auto c : codes)
    for (int64_t wide : values) {
      // format_address_value takes a 32-bit value, so the 64-bit extremes apply only to the loop
      // above.
      if (wide > 2147483647 || wide < -2147483647 - 1) continue;
      const int32_t v = int32_t(wide);
      if (c.letter == 'O' && v == -2147483647 - 1) continue;  // no magnitude of its own
      char expected[48], out[48];
      int n;
      // G and M, and H below 1000, show the value modulo 1000: 1234 gives G234. H from 1000 up
      // falls through to the plain form and keeps all its digits, as in H1000.
      if ((c.letter == 'G' || c.letter == 'M' || c.letter == 'H') && !(c.letter == 'H' && v >= 1000)) {
        n = std::snprintf(expected, sizeof expected, v > 99 ? "%c%03d" : "%c%02d", c.letter, int(v % 1000));
      } else if (c.letter == 'O') {
        // An O word drops the sign and keeps the low five digits: -123456 gives O23456.
        n = std::snprintf(expected, sizeof expected, "O%05d", int(std::abs(v) % 100000));
      } else if (c.letter == 'T' && is_lathe && v >= 0) {
        // On the lathe a T word has at least four digits, so 5 gives T0005. Negative values take
        // the plain form below.
        n = std::snprintf(expected, sizeof expected, "T%04lld", (long long)v);
      } else {
        n = std::snprintf(expected, sizeof expected, "%c%s%lld", c.letter, v < 0 ? "-" : "", std::llabs((long long)v));
        // Takes the minus out of the expected length: S-5 prints 3 characters, n becomes 2, and n
        // - 1 is the 1 that the table test above expects.
        if (v < 0) --n;
      }
      EXPECT_EQ(format_address_value(out, v, int16_t(c.code), -1), n - 1) << expected;
      EXPECT_STREQ(out, expected);
    }
}

// A value out of range is changed in place and -1 returned; a value in range is left alone with 0.
// Most rows land on the nearest limit, X 154000001 on 154000000, but code 230 goes to 0 from both
// sides, even from 450000001.
TEST(AddressValues, ClampIntoTheLetterRange) {
  fresh_program_store();
  struct row {
    int code;
    int32_t value;
    int32_t clamped;
    int16_t result;
  } rows[] = {
      {'S' + 64, 0, 1, -1},          {'X', 154000001, 154000000, -1}, {'X', 154000000, 154000000, 0},
      {230, -1, 0, -1},              {230, 450000001, 0, -1},         {'G' + 96, -1, 0, -1},
      {'G' + 64, 255, 255, 0},       {'p', 8379937, 8379936, -1},    {'P' + 96, 8388607, 8388607, 0},
      {'#', 0, 1, -1},               {'#', 15971, 15970, -1},         {'<', 4, 3, -1},
      {'N' + 96, 100000000, 99999999, -1}, {'O', 100000, 99999, -1},  {248, 200000000, 154000000, -1},
      {'!', 99, 99, 0},
  };
  for (auto r : rows) {
    int32_t v = r.value;
    EXPECT_EQ(clamp_address_value(&v, int16_t(r.code)), r.result) << "code " << r.code;
    EXPECT_EQ(v, r.clamped) << "code " << r.code;
  }
  // Metric raises the upper limit of code 248 from 154000000 to 393000000. Code 230 still falls to
  // 0 and not to a limit.
  set_metric(true);
  int32_t v = 393000001;
  EXPECT_EQ(clamp_address_value(&v, 248), -1);
  EXPECT_EQ(v, 393000000);
  v = 393000001;
  EXPECT_EQ(clamp_address_value(&v, 230), -1);
  EXPECT_EQ(v, 0);
}

// The length is in bytes, the data is taken as 16-bit words with the low byte first, and the last
// argument is the seed. The word 0x0001 from seed 0 leaves just the polynomial, 0x8005.
TEST(CheckWords, Crc16Vectors) {
  const uint8_t one[] = {0x01, 0x00};
  EXPECT_EQ(crc16_words(one, 0, 0x1234), 0x1234);  // empty: the seed
  EXPECT_EQ(crc16_words(one, 2, 0), 0x8005);
  const uint8_t five[] = {0x01, 0x00, 0x34, 0x12, 0xFF};
  EXPECT_EQ(crc16_words(five, 5, 0), crc16_words(five, 4, 0));  // an odd last byte is ignored
  // Chaining equals one pass over both parts.
  EXPECT_EQ(crc16_words(five + 2, 2, crc16_words(five, 2, 0)), crc16_words(five, 4, 0));
  // The standard check value of CRC-16/BUYPASS ("123456789", MSB first, no
  // reflection), here over the words 0x3231 0x3433 ... read high byte first.
  const uint8_t text[] = {'2', '1', '4', '3', '6', '5', '8', '7'};
  // The same digits in the order the CRC takes them: the word of '2', '1' gives its high byte '1'
  // first. The reference loop can therefore run over plain bytes.
  const uint8_t plain[] = {'1', '2', '3', '4', '5', '6', '7', '8'};
  uint16_t crc = 0;
  for (int i = 0; i < 8; ++i) {
    // Bitwise reference over the bytes in the order the words give them.
    crc ^= uint16_t(plain[i] << 8);
    // Shifts one bit out at the top and folds in the polynomial when that bit was set; the cast
    // drops the bit that leaves the 16.
    for (int b = 0; b < 8; ++b) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
  }
  EXPECT_EQ(crc16_words(text, 8, 0), crc);
}
