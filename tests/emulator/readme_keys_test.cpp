// The README's table of PC keys is rendered from the key translation table,
// so it cannot drift from what the program does. The test compares the
// README's block between its two marker lines with the rendering; run it
// with ZELK_UPDATE_README=1 to write the rendering into the README instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "emulator/host_key_table.h"
#include "emulator/keys.h"
#include "executive/key_codes.h"

namespace {

const std::string readme_path = std::string(ZELK_SOURCE_DIR) + "/README.md";
const std::string begin_marker =
    "<!-- key table: rendered from src/emulator/host_key_table.h by tests/emulator/readme_keys_test.cpp -->\n";
const std::string end_marker = "<!-- end of key table -->\n";

// Name of a PC key by its Windows-style virtual-key number.
std::string virtual_key_name(int vk) {
  switch (vk) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 33: return "Page Up";
    case 34: return "Page Down";
    case 35: return "End";
    case 36: return "Home";
    case 37: return "Left";
    case 38: return "Up";
    case 39: return "Right";
    case 40: return "Down";
    case 44: return "PrintScreen";
    case 45: return "Insert";
    case 46: return "Delete";
    case 106: return "numeric pad `*`";
    case 107: return "numeric pad `+`";
    case 109: return "numeric pad `-`";
    case 110: return "numeric pad `.`";
    case 111: return "numeric pad `/`";
    case 186: return "`;`";
    case 187: return "`=`";
    case 188: return "`,`";
    case 189: return "`-`";
    case 190: return "`.`";
    case 191: return "`/`";
    case 219: return "`[`";
    case 220: return "`\\`";
    case 221: return "`]`";
    default: break;
  }
  if (vk >= 112 && vk <= 123) return "F" + std::to_string(vk - 111);
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, char(vk));
  return "key " + std::to_string(vk);
}

std::string pc_key_name(int composite) {
  std::string mods;
  int m = composite / 1000;
  if (m & 1) mods += "Ctrl+";
  if (m & 2) mods += "Shift+";
  if (m & 4) mods += "Alt+";
  return mods + virtual_key_name(composite % 1000);
}

// What a control key code is: its name and the keypad legend, a character,
// or a bare code; 0 means the combination gives no control key.
std::string describe(int16_t code) {
  if (code == 0) return "no key";
  if (code >= 32 && code < 127) return code == ' ' ? "blank" : "`" + std::string(1, char(code)) + "`";
  for (const key_code_rec& k : key_code_table) {
    if (k.code != code) continue;
    std::string legend = keypad_legend(code);
    for (char& ch : legend)
      if (ch == '\n') ch = ' ';
    std::string text = "`" + std::string(k.listing) + "`" + (legend.empty() ? "" : " " + legend);
    // The same code is the changers' and the turret's recovery key.
    if (code == KTCREC) text += ", the recovery key";
    return text;
  }
  return "code " + std::to_string(code);
}

template <size_t N>
void render_rows(const std::array<host_key_rec, N>& table, std::string* out) {
  for (const host_key_rec& k : table) {
    std::string mill = describe(k.mill);
    if (k.composite == 1069)
      mill += ", and presses the emergency stop (the next Ctrl+E releases it, as the keypad's box)";
    std::string lathe = k.lathe == k.mill ? "same" : describe(k.lathe);
    *out += "| " + pc_key_name(k.composite) + " | " + mill + " | " + lathe + " |\n";
  }
}

std::string render_key_table() {
  std::string out = "| PC key | MILL | LATHE |\n|---|---|---|\n";
  out += "| A to Z, 0 to 9, Space | the characters themselves (capital letters) | same |\n";
  out += "| Shift+A to Shift+Z | the small letters a to z | same |\n";
  out += "| numeric pad 0 to 9 | the digits 0 to 9 | same |\n";
  render_rows(host_plain_keys, &out);
  render_rows(host_ctrl_keys, &out);
  render_rows(host_shift_keys, &out);
  render_rows(host_alt_keys, &out);
  out += "| PrintScreen | no key: saves the screen as `snapshots/SNAPnnnn.bmp` | same |\n";
  // The LATHE's foot pedals are held by two Ctrl keys outside the table (handle_window_key).
  out += "| Ctrl+P | no key | no key: holds the chuck's foot pedal down |\n";
  out += "| Ctrl+T | no key | no key: holds the second foot pedal (tailstock, secondary chuck) down |\n";
  out += "| left mouse button (main window) | " + describe(KWRITE) + " | same |\n";
  out += "| right mouse button (main window) | " + describe(KCANCEL) + " | same |\n";
  out += "| mouse wheel | the jog handle, one count a notch | same |\n";
  out += "| any other combination | no key | same |\n";
  return out;
}

// The rendering's fixed rows say what the translation does for the keys
// outside the table.
TEST(ReadmeKeys, RulesOutsideTheTableHold) {
  EXPECT_EQ(translate_host_key('A'), 'A');
  EXPECT_EQ(translate_host_key('7'), '7');
  EXPECT_EQ(translate_host_key(' '), ' ');
  EXPECT_EQ(translate_host_key(2000 + 'Q'), 'q');
  EXPECT_EQ(translate_host_key(96 + 5), '5');
  EXPECT_EQ(translate_host_key(3000 + 'A'), 3000 + 'A');  // Ctrl+Shift: passes unchanged
}

TEST(ReadmeKeys, TheReadmeTableIsTheTranslationTable) {
  std::ifstream in(readme_path, std::ios::binary);
  ASSERT_TRUE(in) << readme_path;
  std::string readme((std::istreambuf_iterator<char>(in)), {});
  size_t begin = readme.find(begin_marker), end = readme.find(end_marker);
  ASSERT_NE(begin, std::string::npos) << "README has no line " << begin_marker;
  ASSERT_NE(end, std::string::npos) << "README has no line " << end_marker;
  ASSERT_LT(begin, end);
  begin += begin_marker.size();
  std::string rendered = render_key_table();
  if (const char* update = std::getenv("ZELK_UPDATE_README"); update && *update == '1') {
    readme.replace(begin, end - begin, rendered);
    std::ofstream(readme_path, std::ios::binary) << readme;
    return;
  }
  EXPECT_EQ(readme.substr(begin, end - begin), rendered)
      << "The README's key table differs from the translation table; rerun this test with ZELK_UPDATE_README=1 "
         "to rewrite it.";
}

}  // namespace
