// Every text number that the control's code uses with a literal index has a
// real text in this configuration's English block: category accessors with a
// number (get_message_text(20)), get_lang_text(n), and the alarms posted by
// number (their title). Scans the sources, so new code is covered as it lands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <cctype>

#include "executive/parameters.h"
#include "lang_support.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/text_bases.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Files of the other configuration are not part of this program.
bool in_this_configuration(const std::string& path) {
  if (is_mill) return path.find("/src/lathe/") == std::string::npos && path.find("_lathe.") == std::string::npos;
  return path.find("/src/toolchanger/") == std::string::npos && path.find("/src/pallet/") == std::string::npos &&
         path.find("_mill.") == std::string::npos;
}

// Text number of an accessor call, or -1 for a name that is no accessor.
int text_number(const std::string& accessor, int index) {
  if (accessor == "get_lang_text") return index;
  static const char* alarm_names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  for (int h = 0; h < 9; ++h)
    if (accessor == std::string("get_") + alarm_names[h] + "_hundreds_alarm_text")
      return text_category_base(text_category(TC_ALARM_100 + h), is_mill) + index;
  for (int c = 0; c < TC_COUNT; ++c)
    if (accessor == std::string("get_") + text_categories[c].name + "_text" &&
        text_category_size(text_category(c), is_mill) > 0)
      return text_category_base(text_category(c), is_mill) + index;
  return -1;
}

int alarm_text_number(int alarm) {
  int h = alarm / 100, r = alarm % 100;
  if (h < 1 || h > 9) return -1;
  text_category c = text_category(TC_ALARM_100 + h - 1);
  return r < text_category_size(c, is_mill) ? text_category_base(c, is_mill) + r : -1;
}

TEST(LangUsedTexts, EveryLiteralTextNumberInTheSourcesHasAText) {
  temp_dir dir;
  std::memset(flash_image, 0xFF, flash_image_size);
  install_test_font();
  load_languages_from(dir.path.c_str());
  set_setting(82, 0);
  choose_language();
  ASSERT_NE(current_language_header, nullptr);

  const std::regex accessor_call(R"(\b(get_\w+_text)\s*\(\s*(\d+)\s*\))");
  const std::regex alarm_call(R"(\bpost_alarm(?:_quietly)?\s*\(\s*(\w+)\s*\))");
  // Alarm numbers given names: "alarm_no_language_font = 807", "ALARM_LANGUAGE_CRC = 260".
  const std::regex alarm_name(R"(\b((?:alarm|ALARM)_\w+)\s*=\s*(\d{3})\b)");
  std::map<std::string, int> alarm_names;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(ZELK_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file() || !in_this_configuration(entry.path().string())) continue;
    std::ifstream f(entry.path());
    std::string line;
    while (std::getline(f, line))
      for (std::sregex_iterator m(line.begin(), line.end(), alarm_name), e; m != e; ++m)
        alarm_names[(*m)[1]] = std::stoi((*m)[2]);
  }
  std::map<std::string, std::string> missing;  // "what" -> where
  int uses = 0;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(ZELK_SOURCE_DIR) + "/src")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || !in_this_configuration(path)) continue;
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::ifstream f(path);
    std::string line;
    for (int lineno = 1; std::getline(f, line); ++lineno) {
      const std::string where = path.substr(std::string(ZELK_SOURCE_DIR).size() + 1) + ":" + std::to_string(lineno);
      for (std::sregex_iterator m(line.begin(), line.end(), accessor_call), e; m != e; ++m) {
        int n = text_number((*m)[1], std::stoi((*m)[2]));
        if (n < 0) continue;
        ++uses;
        if (get_lang_text(int16_t(n))[0] == 0) missing[(*m)[0].str() + " (text " + std::to_string(n) + ")"] = where;
      }
      for (std::sregex_iterator m(line.begin(), line.end(), alarm_call), e; m != e; ++m) {
        const std::string arg = (*m)[1];
        int alarm = std::isdigit(uint8_t(arg[0])) ? std::stoi(arg) : alarm_names.count(arg) ? alarm_names[arg] : -1;
        int n = alarm_text_number(alarm);
        if (n < 0) continue;
        ++uses;
        if (get_lang_text(int16_t(n))[0] == 0) missing[(*m)[0].str() + " (text " + std::to_string(n) + ")"] = where;
      }
    }
  }
  std::ostringstream report;
  for (auto& [what, where] : missing) report << "  " << where << ": " << what << "\n";
  EXPECT_TRUE(missing.empty()) << missing.size() << " of " << uses
                               << " text uses have no text; add them to resources/texts/english*.txt:\n"
                               << report.str();
}

}  // namespace
