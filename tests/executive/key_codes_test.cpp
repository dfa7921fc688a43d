// The key code space: names, listing texts and look-up by name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "executive/key_codes.h"

// Checks the key code table in both directions, from name to code and from code to name or listing
// text. Strictly rising codes from above 0 mean that a code has one row, so a second name for the
// same key has to be found without a row of its own.
TEST(KeyCodes, NamesAreUniqueAndCodesAscend) {
  std::set<std::string> names;
  int16_t previous = 0;
  for (const key_code_rec& k : key_code_table) {
    EXPECT_GT(k.code, previous) << k.name;
    previous = k.code;
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    EXPECT_EQ(key_code_by_name(k.name), k.code);
  }
}

// KPOFF and KTCREC share 206: look-up takes either name, the listing joins both and key_code_name
// gives the first. Look-up minds the case, so "kwrite" gives -1.
TEST(KeyCodes, NamesListingsAndLookUp) {
  struct {
    const char* name;
    int16_t code;
  } rows[] = {
      {"KHOME_ALL_SCR", 1}, {"KSFTJOGL", 10}, {"KLEFT", 128}, {"KRESET", 151}, {"KWRITE", 191},
      {"KCANCEL", 192},     {"KESTOP", 196},  {"KPOFF", 206}, {"KTCREC", 206}, {"KSCHPAL2", 238},
      {"KNOTHING", -1},     {"kwrite", -1},   {"", -1},
  };
  for (auto& r : rows) EXPECT_EQ(key_code_by_name(r.name), r.code) << r.name;
  EXPECT_STREQ(key_code_listing(206), "KPOFF/KTCREC");
  EXPECT_STREQ(key_code_name(206), "KPOFF");
  EXPECT_STREQ(key_code_listing(128), "KLEFT");
  // Codes without a name.
  for (int16_t c : {0, 7, 9, 11, 31, 65, 127, 223, 225, 230, 239, 255}) EXPECT_EQ(key_code_name(c), nullptr) << c;
  // Look-up by name must stay usable in constant expressions, or this line no longer compiles.
  static_assert(key_code_by_name("KRESET") == KRESET);
}
