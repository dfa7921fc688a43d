// Every G code the configuration knows and every M code its dispatcher acts
// on has a one-line description of at most 36 characters; numbers that are
// no code show a blank row.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "../screen/pages_support.h"
#include "interpreter/modal_state.h"
#include "program/code_help.h"
#include "screen/lang_texts.h"

namespace {

// The LATHE codes: the G codes its block parser takes and the M codes its dispatcher acts on.
const std::set<int> lathe_gcodes = {0,   1,   2,   3,   4,   5,   9,   10,  14,  15,  17,  18,  19,  20,  21,  28,
                                    29,  31,  32,  35,  36,  37,  40,  41,  42,  47,  50,  51,  52,  53,  54,  55,
                                    56,  57,  58,  59,  61,  64,  65,  70,  71,  72,  73,  74,  75,  76,  77,  80,
                                    90,  91,  92,  94,  96,  97,  98,  99,  100, 101, 102, 103, 105, 110, 111, 112,
                                    113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128,
                                    129, 131, 136, 154, 159, 160, 161, 187, 195, 196};
// Kept by hand and not derived from the dispatcher, so a code added there must be added here too,
// or the test expects its row to be blank. The highest entry, 155, is also where the LATHE's M
// loop stops; a higher code needs that limit raised as well.
const std::set<int> lathe_mcodes = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11,  12,  13,  14,  15,  19,  21,  22,
                                    23, 24, 30, 31, 33, 36, 37, 41, 42, 43, 44,  51,  52,  53,  54,  55,  56,  57,
                                    58, 59, 61, 62, 63, 64, 65, 66, 67, 68, 69,  76,  77,  78,  79,  85,  86,  88,
                                    89, 93, 94, 95, 96, 97, 98, 99, 109, 110, 111, 119, 121, 122, 123, 124, 125, 126,
                                    127, 128, 133, 134, 135, 143, 144, 145, 154, 155};

std::set<int> known_gcodes() {
  if (is_lathe) return lathe_gcodes;
  std::set<int> codes;
  // Both ends of a row belong to it, so a row from 54 to 59 would add six codes. Rows that overlap
  // do no harm, as the set keeps each number once.
  for (const gcode_group_row& r : gcode_group_defaults)
    for (int g = r.first; g <= r.last; ++g) codes.insert(g);
  return codes;
}

std::set<int> known_mcodes() {
  if (is_lathe) return lathe_mcodes;
  std::set<int> codes;
  for (const mcode_kind_row& r : mcode_kind_defaults)
    for (int m = r.first; m <= r.last; ++m) codes.insert(m);
  // A table row may span 20, so it is taken out after the ranges are expanded; erasing a number
  // that is absent changes nothing.
  codes.erase(20);  // no built-in M20
  return codes;
}

TEST(CodeDescriptions, EveryKnownCodeHasAShortDescription) {
  pages_test::fresh_pages();
  // Codes above the limit are not visited. On the LATHE 200 lies past the highest listed G code,
  // 196, so 197 to 200 must read blank.
  const int g_limit = is_mill ? described_gcode_limit : 200;
  const int m_limit = is_mill ? described_mcode_limit : 155;
  std::set<int> g_codes = known_gcodes(), m_codes = known_mcodes();
  for (int g = 0; g <= g_limit; ++g) {
    std::string text = get_gcode_description_text(int16_t(g));
    // Checked both ways: a known code without text fails, and so does text on a number outside the
    // set.
    if (g_codes.count(g)) { EXPECT_FALSE(text.empty()) << "G" << g; }
    else EXPECT_TRUE(text.empty()) << "G" << g << " is no code but reads " << text;
    EXPECT_LE(text.size(), 36u) << "G" << g;
    // Digits and signs pass; only the letters a to z fail, one report for each such letter.
    for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z') << "G" << g << ": " << text;
  }
  for (int m = 0; m <= m_limit; ++m) {
    std::string text = get_mcode_description_text(int16_t(m));
    if (m_codes.count(m)) { EXPECT_FALSE(text.empty()) << "M" << m; }
    else EXPECT_TRUE(text.empty()) << "M" << m << " is no code but reads " << text;
    EXPECT_LE(text.size(), 36u) << "M" << m;
  }
}

}  // namespace
