// The formatter with 32-bit arguments, 8-bit and 16-bit texts and its error
// path; fixed-width fields; the general routines' edge cases.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/modal_state.h"
#include "program/tokenizer.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen_support.h"

using namespace screen_test;

namespace {

// Reading starts at unit 1 because unit 0 holds the 16-bit mark, and it stops at the first 0 unit.
// The mark itself is not checked here, so a test that cares about it reads unit 0 separately.
std::u16string units_of(const char* text) {
  std::u16string s;
  for (size_t i = 1; get_text_unit(text, i) != 0; ++i) s += get_text_unit(text, i);
  return s;
}

// The buffer holds the mark, the characters and a closing 0 unit, so "AB" takes 8 bytes. The
// closing 0 comes from the zero fill. The vector owns the bytes: a pointer taken from a temporary
// is good only until the end of that statement.
std::vector<char> wide(std::u16string chars) {
  std::vector<char> b(2 * (chars.size() + 2), 0);
  set_text_unit(b.data(), 0, wide_text_mark);
  for (size_t i = 0; i < chars.size(); ++i) set_text_unit(b.data(), i + 1, chars[i]);
  return b;
}

TEST(Format, ControlFormatsWithInt32Arguments) {
  struct row {
    const char* format;
    int32_t value;
    const char* expected;
  };
  // The lowest int32 is written as a subtraction because 2147483648 does not fit an int. For %hd
  // only the low 16 bits count: 70000 - 65536 = 4464. In %05ld the sign takes one of the five
  // places. The last row passes an argument that no conversion uses, which is accepted.
  const row rows[] = {
      {"%ld", -2147483647 - 1, "-2147483648"},
      {"%ld", 2147483647, "2147483647"},
      {"%5ld", 42, "   42"},
      {"%5ld", -123456, "-123456"},
      {"%-8ld|", 42, "42      |"},
      {"%05ld", -42, "-0042"},
      {"%+d", 7, "+7"},
      {"%lu", -1, "4294967295"},
      {"%lx", -1, "ffffffff"},
      {"%08lX", 0xBEEF, "0000BEEF"},
      {"%#x", 255, "0xff"},
      {"%o", 8, "10"},
      {"%hd", 70000, "4464"},
      {"%.3d", 5, "005"},
      {"%c", 'G', "G"},
      {"%3c|", 'G', "  G|"},
      {"100%%", 0, "100%"},
  };
  for (const row& r : rows) {
    char out[64];
    int32_t n = format_string(out, r.format, r.value);
    // The returned count is the length of the text without its closing 0.
    EXPECT_STREQ(out, r.expected) << r.format;
    EXPECT_EQ(n, int32_t(std::strlen(r.expected))) << r.format;
  }
}

TEST(Format, StarWidthRealsAndTextsInTheCLocale) {
  char out[128];
  format_string(out, "%*d|%-*d|", 6, int32_t(-5), 4, int32_t(3));
  EXPECT_STREQ(out, "    -5|3   |");
  format_string(out, "%*d", -4, int32_t(9));  // a negative width aligns left
  EXPECT_STREQ(out, "9   ");
  format_string(out, "%8.*f", int32_t(3), 12.345);
  EXPECT_STREQ(out, "  12.345");
  format_string(out, "%.4f %e %g %G", 1.5, 12345.678, 0.0001, 1e20);
  EXPECT_STREQ(out, "1.5000 1.234568e+04 0.0001 1E+20");
  // 2.25 and 2.5 are exact in binary, so both are true ties and go to the even digit: 2.2 and +2.
  format_string(out, "%10.4f|%-9.1f|%+.0f", -3.14159, 2.25, 2.5);
  EXPECT_STREQ(out, "   -3.1416|2.2      |+2");
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale changes nothing
  format_string(out, "%.2f", 0.5);
  EXPECT_STREQ(out, "0.50");
  // The locale belongs to the whole process, so it is put back before other tests format numbers.
  std::setlocale(LC_NUMERIC, "C");
  format_string(out, "%s-%5s-%-5s-%.2s", "AB", "CD", "EF", "GHIJ");
  EXPECT_STREQ(out, "AB-   CD-EF   -GH");
  format_string(out, "%c %s", 'X', "AXIS");
  EXPECT_STREQ(out, "X AXIS");
}

TEST(Format, SixteenBitArgumentMakesASixteenBitResult) {
  // The result may consist of 16-bit units, so the byte buffer is aligned for them.
  alignas(2) char out[256];
  std::vector<char> w = wide(u"\u4E2D\u6587");
  int32_t n = format_string(out, "%c %s!", 'X', static_cast<const char*>(w.data()));
  EXPECT_EQ(get_text_unit(out, 0), wide_text_mark);
  EXPECT_EQ(units_of(out), u"X \u4E2D\u6587!");  // one mark only
  // Five characters are counted: X, the blank, the two wide ones and the exclamation mark. The
  // leading mark is not among them.
  EXPECT_EQ(n, 5);
  // An 8-bit text beside it is widened, not read as 16-bit.
  format_string(out, "%s=%s", "AB", static_cast<const char*>(w.data()));
  EXPECT_EQ(units_of(out), u"AB=\u4E2D\u6587");
  // A char16_t argument is a 16-bit text too, mark or not.
  format_string(out, "<%s>", u"OK");
  EXPECT_EQ(units_of(out), u"<OK>");
  // A 16-bit format gives a 16-bit result.
  std::vector<char> f = wide(u"%ld\u4E2D");
  format_string(out, static_cast<const char*>(f.data()), int32_t(12));
  EXPECT_EQ(units_of(out), u"12\u4E2D");
}

TEST(Format, FormatErrorsKeepTheFormat) {
  char out[64];
  std::vector<char> w = wide(u"A");
  // The literal is split because a hex escape takes in every hex digit that follows, and A and B
  // are hex digits.
  const char malformed[] = "\xFE" "AB";
  format_error_flag = 0;
  // The first argument makes the result 16-bit, so the malformed 8-bit text would have to be
  // widened. The call fails instead, and the buffer gets the format text itself.
  EXPECT_EQ(format_string(out, "%s %s", static_cast<const char*>(w.data()), malformed), -1);
  EXPECT_STREQ(out, "%s %s");
  EXPECT_EQ(format_error_flag, -1);
  EXPECT_STREQ(format_error_text, "%s %s");
  // A malformed text alone is printed as bytes.
  format_error_flag = 0;
  EXPECT_EQ(format_string(out, "%s", malformed), 3);
  EXPECT_EQ(format_error_flag, 0);
  // %n, a missing argument and an argument of the wrong kind are refused.
  int32_t n = 0;
  EXPECT_EQ(format_string(out, "ab%n", &n), -1);
  // The refused %n has stored nothing through its pointer.
  EXPECT_EQ(n, 0);
  EXPECT_STREQ(out, "ab%n");
  EXPECT_EQ(format_string(out, "%d %d", int32_t(1)), -1);
  EXPECT_EQ(format_string(out, "%s", int32_t(1)), -1);
  EXPECT_EQ(format_string(out, "%d", 1.5), -1);
  // The star takes its width from the argument list, so a text in that place is refused even
  // though the value after it is valid.
  EXPECT_EQ(format_string(out, "%*d", "x", int32_t(1)), -1);
  // An integer for a real conversion is exact and allowed.
  EXPECT_EQ(format_string(out, "%.1f", int32_t(3)), 3);
  EXPECT_STREQ(out, "3.0");
}

TEST(Format, ResultsAreCutToTheirBuffers) {
  // No size is passed, so the limit comes from the array's type: 7 characters and the 0. A cut
  // result returns a negative number, yet it is still terminated.
  char small[8];
  EXPECT_LT(format_string(small, "%s", "ABCDEFGHIJ"), 0);
  EXPECT_STREQ(small, "ABCDEFG");
  std::string longer(600, 'x');
  char big[1000];
  EXPECT_LT(format_string(big, "%s", longer.c_str()), 0);
  // A larger array does not raise the limit above 512 bytes.
  EXPECT_EQ(std::strlen(big), 511u);  // 512 bytes with the 0
  alignas(2) char w16[12];  // room for the mark, 4 characters and the 0 word
  std::vector<char> w = wide(u"ABCDEF");
  EXPECT_LT(format_string(w16, "%s", static_cast<const char*>(w.data())), 0);
  EXPECT_EQ(units_of(w16), u"ABCD");
  // Here the size is given in 16-bit units: three digits and the 0 fit in 4. This result carries
  // no mark, so it is compared from its first unit.
  char16_t wout[4];
  const format_arg args[] = {format_arg(int32_t(123456))};
  EXPECT_LT(wide_format(wout, 4, u"%ld", args), 0);
  EXPECT_EQ(std::u16string(wout), u"123");
}

class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    set_colour(0x47);
  }
  // Reads the codes straight from the character plane, 128 cells to a row, so row 4, column 10
  // starts at byte 522. The plane has no terminators, which is why the length is passed.
  std::string row_text(int row, int col, int n) { return std::string(reinterpret_cast<char*>(text_char_plane) + row * 128 + col, size_t(n)); }
};

TEST_F(Fields, PrintTextFieldJustifies) {
  struct row {
    int16_t width, justify;
    const char* shown;
  };
  // Justify 0 is left, 1 right and 2 centred. Centring 5 characters in 8 leaves 3 blanks, the odd
  // one on the right. A text too long for the width keeps its first characters under every
  // setting.
  const row rows[] = {{8, 1, "   ABCDE"}, {8, 2, " ABCDE  "}, {8, 0, "ABCDE   "}, {3, 0, "ABC"}, {3, 1, "ABC"}, {3, 2, "ABC"}};
  for (const row& r : rows) {
    clear_text_rect(0, 4, 128, 5);
    print_text_field("ABCDE", r.width, 10, 4, 0, r.justify);
    EXPECT_EQ(row_text(4, 10, r.width), r.shown) << r.width << " " << r.justify;
    // The cursor ends just past the field, not past the text: column 18 for a width of 8.
    EXPECT_EQ(get_text_cursor_column(), 10 + r.width);
  }
  clear_text_rect(0, 4, 128, 5);
  print_text_field("ABCDE", 8, -1, 4, 0, 0);  // a negative column prints nothing
  EXPECT_EQ(row_text(4, 0, 8), "        ");
}

TEST_F(Fields, PrintTextPaddedFillsTheWidth) {
  goto_text_cell(0, 6);
  print_text_padded("AB", 5);
  EXPECT_EQ(row_text(6, 0, 5), "AB   ");
  EXPECT_EQ(get_text_cursor_column(), 5);
  goto_text_cell(0, 7);
  print_text_padded("ABCDEFG", 3);
  // The fourth cell is read as well, to show that nothing is printed beyond the width of 3.
  EXPECT_EQ(row_text(7, 0, 4), "ABC ");
}

TEST(TextFields, AlignAndCentre) {
  // Both routines work in place, so the buffer needs room for the padded width, not just for the
  // text.
  char t[40] = "ABC";
  EXPECT_STREQ(align_text_right(t, 6), "   ABC");
  std::strcpy(t, "ABCDEFG");
  EXPECT_STREQ(align_text_right(t, 4), "ABCD");
  std::strcpy(t, "AB");
  // Of the 5 spare blanks 2 go left and 3 go right.
  EXPECT_STREQ(centre_text(t, 7), "  AB   ");
  alignas(2) char w[40];
  copy_wide_text(w, wide(u"AB").data());
  align_text_right(w, 4);
  EXPECT_EQ(units_of(w), u"  AB");
  copy_wide_text(w, wide(u"AB").data());
  centre_text(w, 5);
  EXPECT_EQ(units_of(w), u" AB  ");
}

TEST(Utilities, FixedDecimalsAndGeneralCases) {
  char out[48];
  EXPECT_EQ(format_fixed_decimals(12345, out, 3), 8);
  EXPECT_STREQ(out, "  12.345");
  format_fixed_decimals(12345, out, 0);
  EXPECT_STREQ(out, "12345");
  // The MILL rounds halves away from zero unless the rounding-mode flag is
  // set; the LATHE always rounds them towards zero.
  struct round_row {
    double x;
    int16_t flag;
    int32_t mill, lathe;
  };
  // With the flag set only exact halves change; 2.6 still gives 3 on either machine. Values beyond
  // int32 stop at its limits, and NAN gives 0.
  const round_row rounds[] = {
      {2.5, 0, 3, 2},   {-2.5, 0, -3, -2}, {2.5, 1, 2, 2},  {-2.5, 1, -2, -2}, {2.6, 0, 3, 3},
      {2.6, 1, 3, 3},   {-2.6, 1, -3, -3}, {0.5, 0, 1, 0},  {1.5, 0, 2, 1},    {-0.49, 0, 0, 0},
      {-0.51, 0, -1, -1}, {2.51, 0, 3, 3}, {1e12, 0, 2147483647, 2147483647},
      {-1e12, 0, -2147483647 - 1, -2147483647 - 1}, {NAN, 0, 0, 0}};
  for (const round_row& r : rounds) {
    rounding_mode_flag = r.flag;
    EXPECT_EQ(round_to_int(r.x), is_mill ? r.mill : r.lathe) << r.x << " " << r.flag;
  }
  // The flag is a global, so it is cleared again for whatever runs next.
  rounding_mode_flag = 0;
  EXPECT_EQ(parse_hex_text("1F"), 31);
  EXPECT_EQ(parse_hex_text("1f"), -1);
  EXPECT_EQ(parse_hex_text(""), 0);
  EXPECT_EQ(parse_hex_text(wide(u"FF").data()), 255);
  std::memcpy(token_text_buffer, "123456789ABC", 12);
  // The range is start to end, end exclusive, so this is the nine digits 123456789. They need more
  // than 32 bits and are refused.
  EXPECT_EQ(parse_hex_field(0, 9), -1);
  EXPECT_EQ(parse_hex_field(9, 12), 0xABC);
  EXPECT_EQ(inch_to_metric_units(10000), 25400);
  EXPECT_EQ(metric_to_inch_units(25400), 10000);
  // Starting from -1 shows that a blank text really stores 0.0 and counts as a success.
  double v = -1;
  EXPECT_EQ(parse_real_text("   ", &v), 1);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(parse_real_text(" -1.25 ", &v), 1);
  EXPECT_EQ(v, -1.25);
  EXPECT_EQ(parse_real_text("X1", &v), 0);
  EXPECT_EQ(compare_text_prefix("ABC", "ABC", 1), 0);
  EXPECT_GT(compare_text_prefix("ABCD", "ABCA", 2), 0);  // the difference after n still counts
  EXPECT_EQ(compare_text_prefix("ABCD", "ABCA", -1), 0);
  EXPECT_EQ(in_range(5, 1, 5), -1);
  EXPECT_EQ(in_range(6, 1, 5), 0);
  EXPECT_EQ(is_not_digit('7'), 0);
  EXPECT_EQ(is_not_digit('x'), -1);
  // The lowest int32 has no positive counterpart, so it comes back unchanged.
  EXPECT_EQ(abs_int(-2147483647 - 1), -2147483647 - 1);
  EXPECT_EQ(scale_to_unsigned(-1.0, 10), 0u);
  EXPECT_EQ(scale_to_unsigned(1e12, 10), 4294967295u);
  EXPECT_EQ(clamp_int(50, 10, 0), 10);
  // Positions count from 1, also when the search starts later in the text, and 0 means not found.
  EXPECT_EQ(find_substring_from(1, "ABXABY", "AB"), 1);
  EXPECT_EQ(find_substring_from(2, "ABXABY", "AB"), 4);
  EXPECT_EQ(find_substring_from(9, "ABXABY", "AB"), 0);
  char t[32] = "   AB  ";
  // Only the trailing blanks are left out of this length: 3 leading blanks and 2 letters. The trim
  // after it removes both ends and returns 2.
  EXPECT_EQ(get_trimmed_length(t), 5);
  EXPECT_EQ(trim_blanks(t), 2);
  EXPECT_STREQ(t, "AB");
  char c[16];
  copy_string_count("ABCDEF", c, 3);
  EXPECT_STREQ(c, "ABC");
  EXPECT_STREQ(substring_copy("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(substring_copy("ABC", 5, 1), nullptr);
  EXPECT_EQ(int_sqrt_rounded(10), 3);
  EXPECT_EQ(int_sqrt_rounded(-4), 0);
  EXPECT_STREQ(get_version_text(), is_mill ? "VER M16.01X" : "VER L09.01X");
}

// Inch and metric units round to the nearest unit, halves away from zero and
// symmetric in sign, so a value that goes inch -> mm -> inch comes back whole.
TEST(Utilities, InchMetricConversionRoundsToNearest) {
  struct Row { int32_t inch; int32_t mm; };
  static constexpr Row rows[] = {
      {10000, 25400}, {1234, 3134}, {-1234, -3134}, {1, 3}, {-1, -3}, {2, 5}, {3, 8},
      {11000, 27940}, {-26000, -66040}, {0, 0}, {99999, 253997},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(inch_to_metric_units(r.inch), r.mm) << r.inch;
    // The way back is exact because rounding moves the millimetre value by at most 0.5, which is
    // about 0.2 of an inch unit. For example 1234 gives 3134, and 3134 / 2.54 = 1233.86 rounds to
    // 1234.
    EXPECT_EQ(metric_to_inch_units(r.mm), r.inch) << r.mm;
  }
  // 0.0025 in is 63.5 um: the half goes away from zero on either sign.
  EXPECT_EQ(inch_to_metric_units(25), 64);
  EXPECT_EQ(inch_to_metric_units(-25), -64);
  EXPECT_EQ(metric_to_inch_units(381), 150);  // 150.0 exactly
  EXPECT_EQ(metric_to_inch_units(-127), -50);
  // Every inch value of a wide band comes back from millimetres unchanged.
  for (int32_t v = -200000; v <= 200000; v += 7)
    ASSERT_EQ(metric_to_inch_units(inch_to_metric_units(v)), v) << v;
}

TEST(Utilities, ScanNextCodeCharSkipsBlanksAndTurnsColonIntoO) {
  // Seven bytes take in the closing 0.
  std::memcpy(token_text_buffer, "  \t:12", 7);
  int16_t skipped = -1;
  char ch = 0;
  EXPECT_EQ(scan_next_code_char(0, 6, &skipped, &ch), -1);
  EXPECT_EQ(ch, 'O');
  EXPECT_EQ(skipped, 3);
  // The colon is replaced in the buffer too, so later readers of the buffer see the O.
  EXPECT_EQ(token_text_buffer[3], 'O');
  // The range 0 to 2 holds only blanks, so nothing is found and the skipped count is 0, not 2.
  EXPECT_EQ(scan_next_code_char(0, 2, &skipped, &ch), 0);
  EXPECT_EQ(skipped, 0);
}

}  // namespace
