// Dual-width texts: the edge cases of length, widening and
// narrowing, copy, append, compare, search and screen width.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/dual_text.h"

namespace {

// A marked 16-bit text of the given characters, in a byte buffer.
std::vector<char> wide(std::u16string chars, size_t room = 0) {
  // Two bytes for each character, plus the mark in front and a terminator behind. The zero fill
  // supplies the terminator, and room adds spare bytes for tests that lengthen the text in place.
  std::vector<char> b(2 * (chars.size() + 2) + room, 0);
  set_text_unit(b.data(), 0, wide_text_mark);
  for (size_t i = 0; i < chars.size(); ++i) set_text_unit(b.data(), i + 1, chars[i]);
  return b;
}

std::u16string units_of(const char* text) {
  std::u16string s;
  // Starts behind the mark without checking for it, so the text must be marked and end in a zero
  // unit.
  for (size_t i = 1; get_text_unit(text, i) != 0; ++i) s += get_text_unit(text, i);
  return s;
}

TEST(DualText, Lengths) {
  struct row {
    std::vector<char> text;
    int32_t length, wide_length;
  };
  // Neither length counts the mark. An 8-bit text has a wide length of 0, which does not mean that
  // it is empty.
  std::vector<row> rows = {
      {wide(u"AB"), 2, 2},
      {{'A', 'B', 0}, 2, 0},
      {{0}, 0, 0},
      {wide(u""), 0, 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(get_text_length(r.text.data()), r.length);
    EXPECT_EQ(get_wide_text_length(r.text.data()), r.wide_length);
  }
}

TEST(DualText, WidenAndNarrow) {
  const char e_acute[] = "\xE9t\xE9";
  // Compares addresses, not characters: the very same pointer has to come back.
  EXPECT_EQ(widen_text(e_acute), e_acute);  // first byte above 127: taken as 16-bit
  // The literal is split because B is a hex digit and would otherwise be read as part of the \xE9
  // escape.
  const char* w = widen_text("A\xE9" "B");
  EXPECT_EQ(get_text_unit(w, 0), wide_text_mark);
  // The 0xE9 behind a plain first byte is widened with its sign, giving 0xFFE9.
  EXPECT_EQ(units_of(w), (std::u16string{u'A', char16_t(0xFFE9), u'B'}));
  std::vector<char> ab = wide(u"AB");
  EXPECT_STREQ(narrow_text(ab.data()), "AB");
  char plain[] = "AB";
  EXPECT_STREQ(narrow_text(plain), "AB");
  char unmarked[] = "\xE9X";  // not marked: never walked as 16-bit
  EXPECT_STREQ(narrow_text(unmarked), "\xE9X");
  EXPECT_EQ(lower_case_char('Q'), 'q');
  EXPECT_EQ(upper_case_char('q'), 'Q');
  EXPECT_EQ(lower_case_char('_'), '_');
}

TEST(DualText, CopyAndAppend) {
  char dst[16];
  std::memset(dst, 'x', sizeof dst);
  // The fill of 'x' shows which bytes are written: three characters, then zeros up to the bound of
  // 5.
  copy_string_bounded(dst, "ABX", 5);
  EXPECT_EQ(std::string(dst, 5), std::string("ABX\0\0", 5));
  std::memset(dst, 'x', sizeof dst);
  copy_string_bounded(dst, "ABX", 2);
  EXPECT_EQ(std::string(dst, 3), "ABx");  // no terminator
  // Aligned for 16-bit units, because appending a marked text turns the 8-bit contents into 16-bit
  // ones in place. The buffer needs room for that growth as well as for the added text.
  alignas(2) char big[32] = "AB";
  std::vector<char> z = wide(u"Z");
  append_string(big, z.data());
  EXPECT_EQ(get_text_unit(big, 0), wide_text_mark);
  EXPECT_EQ(units_of(big), u"ABZ");
  append_string(big, "CD");  // an 8-bit text appended to a 16-bit one is widened
  EXPECT_EQ(units_of(big), u"ABZCD");
  char eight[16] = "AB";
  append_string(eight, "CD");
  EXPECT_STREQ(eight, "ABCD");
  // The bound counts the characters added, not the size of the result, and a terminator still
  // follows them.
  append_string_bounded(eight, "EFGH", 2);
  EXPECT_STREQ(eight, "ABCDEF");
  std::vector<char> w = wide(u"QRS");
  alignas(2) char copy[16];
  copy_string(copy, w.data());
  EXPECT_EQ(units_of(copy), u"QRS");
  std::memset(copy, 0x55, sizeof copy);
  // The bound of 7 counts the mark: the mark and QRS fill units 0 to 3, and units 4 to 6 must be
  // zeroed over the 0x55 fill.
  copy_wide_text_bounded(copy, w.data(), 7);
  EXPECT_EQ(get_text_unit(copy, 4), 0);
  EXPECT_EQ(get_text_unit(copy, 6), 0);  // the rest of the n words are 0
  alignas(2) char wb[32];
  copy_wide_text(wb, wide(u"AB").data());
  // Here the bound leaves out the mark: 2 adds C and D. The temporary vector lives until the end
  // of the statement, long enough for the call.
  append_wide_text_bounded(wb, wide(u"CDEF").data(), 2);
  EXPECT_EQ(units_of(wb), u"ABCD");
}

TEST(DualText, Compare) {
  EXPECT_LT(compare_string("ABX", "ABY"), 0);
  EXPECT_EQ(compare_string_bounded("ABX", "ABY", 2), 0);
  EXPECT_EQ(compare_string("ABX", "ABX"), 0);
  // As a signed char 0xE9 would be negative and sort below 'A'.
  EXPECT_GT(compare_string("AB\xE9", "ABA"), 0);  // unsigned difference
  std::vector<char> a = wide(u"ABX"), b = wide(u"ABY");
  EXPECT_LT(compare_string(a.data(), b.data()), 0);
  // This bound does count the mark, so 3 units cover the mark, A and B and stop before the X and Y
  // that differ.
  EXPECT_EQ(compare_wide_text_bounded(a.data(), b.data(), 3), 0);
  EXPECT_EQ(compare_string(a.data(), "ABX"), 0);  // an 8-bit b is compared by its characters
  EXPECT_GT(compare_string(a.data(), "ABW"), 0);
}

TEST(DualText, Search) {
  const char text[] = "ABXABY";
  EXPECT_EQ(find_substring(text, "ABY"), text + 3);
  EXPECT_EQ(find_substring(text, ""), text);
  EXPECT_EQ(find_substring(text, nullptr), text);
  EXPECT_EQ(find_substring(text, "ABZ"), nullptr);
  // Looking for 0 finds the terminator, at index 6, instead of failing.
  EXPECT_EQ(find_char(text, 0), text + 6);
  EXPECT_EQ(find_char(text, 'X'), text + 2);
  EXPECT_EQ(find_char(text, 0x158), text + 2);  // the low byte counts ('X')
  EXPECT_EQ(find_char(text, 'Q'), nullptr);
  std::vector<char> w = wide(u"ABXABY");
  EXPECT_EQ(find_substring(w.data(), wide(u"").data()), w.data());
  EXPECT_EQ(find_substring(w.data(), wide(u"XA").data()), nullptr);  // a marked part matches only at the start
  // An unmarked part is found anywhere in a 16-bit text. The match starts at unit 4, behind the
  // mark and three characters, hence 2 * 4 bytes.
  EXPECT_EQ(find_substring(w.data(), "ABY"), w.data() + 2 * 4);
  EXPECT_EQ(find_substring(w.data(), wide(u"AB").data()), w.data());
  EXPECT_EQ(find_wide_char(w.data(), 0), w.data() + 2 * 7);
  EXPECT_EQ(find_wide_char(w.data(), 'Y'), w.data() + 2 * 6);
}

TEST(DualText, CellsByLanguageWidth) {
  std::vector<char> w = wide(u"\u4E2DA");
  // With 16-pixel cells the Chinese character takes two cells and A one, 3 in all; at width 8
  // below each takes one, giving 2.
  language_cell_width = 16;
  EXPECT_EQ(get_text_cells(w.data()), 3);
  EXPECT_EQ(get_char_pixel_width(0x4E2D), 16);
  EXPECT_EQ(get_char_cells(253), 1);
  // Starting behind the mark gives the same 3 cells.
  EXPECT_EQ(count_text_cells(w.data() + 2, nullptr), 3);
  language_cell_width = 8;
  EXPECT_EQ(get_text_cells(w.data()), 2);
  EXPECT_EQ(get_text_cells("ABCD"), 4);
  // The 8 spare bytes leave room for the padding that the second fit writes.
  std::vector<char> f = wide(u"\u4E2D\u4E2DA", 8);
  language_cell_width = 16;
  // The first character uses two of the three cells and the second would need two more, so it is
  // dropped and a space fills the last cell. Fitting to 5 then pads with three spaces.
  fit_wide_text_to_cells(f.data(), 3);
  EXPECT_EQ(units_of(f.data()), u"\u4E2D ");
  fit_wide_text_to_cells(f.data(), 5);
  EXPECT_EQ(units_of(f.data()), u"\u4E2D   ");
  // The width is global and outlives this test, so it is not left at 16.
  language_cell_width = 8;
}

TEST(DualText, FindsTheNextMark) {
  std::vector<char> t(32, 0);
  set_text_unit(t.data(), 0, 'A');
  set_text_unit(t.data(), 1, wide_text_mark);
  set_text_unit(t.data(), 2, 'B');
  // The mark at unit 1 is the first one and does not count as the next.
  EXPECT_EQ(find_next_wide_mark(t.data()), nullptr);  // no second mark
  set_text_unit(t.data(), 3, wide_text_mark);
  // With a second mark at unit 3, the pointer returned is to byte 4, the unit just before it.
  EXPECT_EQ(find_next_wide_mark(t.data()), t.data() + 4);
}

}  // namespace
