// One name per number: alarm, setting, COMMON SWITCH bit, message and
// discrete input/output numbers are named only in their lists, and each list
// gives a number one name. Scans the sources, so a local constant that comes
// in with new code fails here, naming its file and line.
#include <gtest/gtest.h>

#include "../support/source_text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The lists, relative to the source tree.
const char* const list_headers[] = {
    "src/executive/alarm_numbers.h", "src/executive/setting_numbers.h", "src/executive/switch_bits.h",
    "src/executive/io_numbers.h",    "src/screen/message_numbers.h",
};

// Which constant names stand for a listed number. An alarm name is one only
// with an alarm number (100..999): alarm view modes, blink times and colours
// are not. Lower-case names and input/output names are looked for in .cpp
// files only, where no header's own kinds (setting_count, INPUT_KIND_*) live.
struct naming_rule {
  const char* pattern;
  bool in_headers;
  bool alarm_numbers_only;
};
const naming_rule naming_rules[] = {
    {"ALARM_\\w+", true, true},     {"alarm_\\w+", false, true},   {"HISTORY_\\w+", true, true},
    {"SETTING_\\w+", true, false},  {"setting_\\w+", false, false},
    {"CS[1-9]_\\w+", true, false},  {"cs[1-9]_\\w+", false, false},
    {"MESSAGE_\\w+", true, false},  {"MSG_\\w+", true, false},     {"msg_\\w+", false, false},
    {"INPUT_\\w+", false, false},   {"OUTPUT_\\w+", false, false},
};

using source_text::trim;
using source_text::without_comments;

// A plain number (decimal or hex, a minus sign and an int32_t(...) cast allowed); false otherwise.
bool literal_value(std::string e, long long& v) {
  static const std::regex cast(R"(^(?:u?int\d+_t|int|static_cast<[^>]*>)\s*\((.*)\)$)");
  static const std::regex number(R"(^(-?(?:0[xX][0-9A-Fa-f]+|\d+))[uUlL]*$)");
  std::smatch m;
  e = trim(e);
  if (std::regex_match(e, m, cast)) e = trim(m[1].str());
  if (!std::regex_match(e, m, number)) return false;
  v = std::stoll(m[1].str(), nullptr, 0);
  return true;
}

struct declaration {
  std::string name;
  std::string value;
  int line;
};

// Every `name = value` of a constexpr or const declaration outside braces'
// bodies (functions and array initialisers are left out).
std::vector<declaration> constants_in(const std::string& text) {
  std::vector<declaration> out;
  static const std::regex head(
      R"(\b(?:constexpr|const)\s+(?:(?:inline|static|constexpr|const)\s+)*(?:std::)?\w+\s+(?=\w+\s*=))");
  for (std::sregex_iterator m(text.begin(), text.end(), head), e; m != e; ++m) {
    size_t start = size_t(m->position() + m->length());
    size_t end = text.find(';', start);
    if (end == std::string::npos) continue;
    std::string stmt = text.substr(start, end - start);
    if (stmt.find('{') != std::string::npos) continue;
    int line = 1 + int(std::count(text.begin(), text.begin() + m->position(), '\n'));
    int depth = 0;
    size_t piece = 0;
    for (size_t i = 0; i <= stmt.size(); ++i) {
      if (i < stmt.size() && stmt[i] == '(') ++depth;
      if (i < stmt.size() && stmt[i] == ')') --depth;
      if (i < stmt.size() && !(stmt[i] == ',' && depth == 0)) continue;
      std::string d = stmt.substr(piece, i - piece);
      piece = i + 1;
      size_t eq = d.find('=');
      if (eq != std::string::npos) out.push_back({trim(d.substr(0, eq)), trim(d.substr(eq + 1)), line});
    }
  }
  return out;
}

// The declarations of one file that name a listed number.
std::vector<declaration> local_number_names(const std::string& text, bool header) {
  std::vector<declaration> found;
  for (const declaration& d : constants_in(without_comments(text))) {
    for (const naming_rule& r : naming_rules) {
      if (header && !r.in_headers) continue;
      if (!std::regex_match(d.name, std::regex(r.pattern))) continue;
      long long v = 0;
      if (r.alarm_numbers_only && literal_value(d.value, v) && (v < 100 || v > 999)) continue;
      found.push_back(d);
      break;
    }
  }
  return found;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(NumberNames, NoListedNumberIsNamedOutsideItsList) {
  const std::string root = ZELK_SOURCE_DIR;
  std::set<std::string> lists;
  for (const char* h : list_headers) lists.insert(h);
  std::ostringstream report;
  int files = 0, found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root + "/src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string name = entry.path().string().substr(root.size() + 1);
    if (lists.count(name)) continue;
    ++files;
    for (const declaration& d : local_number_names(read_file(entry.path()), ext == ".h")) {
      report << "  " << name << ":" << d.line << ": " << d.name << " = " << d.value << "\n";
      ++found;
    }
  }
  ASSERT_GT(files, 100);
  EXPECT_EQ(found, 0) << "numbers named outside their lists; take the name from the owner's list "
                         "(alarm_numbers.h, setting_numbers.h, switch_bits.h, io_numbers.h, message_numbers.h):\n"
                      << report.str();
}

// Calls that take a listed number, with a literal where the name belongs.
const char* const literal_calls[] = {
    R"(\b(?:post_alarm|post_alarm_quietly|record_alarm_history|pending_fault_alarm\.store)\(\s*[1-9])",
    R"(\b(?:get_setting|set_setting)\(\s*\d)",
    R"(\b(?:read_input|read_output|write_output_relay_hw)\(\s*\d)",
    R"(\bget_message_text\(\s*\d)",
    R"(\bcommon_switch_\d\(\)\)?\s*[&|]\s*\d)",
    R"(\bdebug_display_mode\s*[!=]?=\s*\d*[1-9])",
};

// Positions ("line: text") of the literal calls in one file.
std::vector<std::string> literal_number_calls(const std::string& text) {
  std::vector<std::string> found;
  const std::string s = without_comments(text);
  for (const char* pattern : literal_calls) {
    const std::regex call(pattern);
    for (std::sregex_iterator m(s.begin(), s.end(), call), e; m != e; ++m) {
      int line = 1 + int(std::count(s.begin(), s.begin() + m->position(), '\n'));
      found.push_back(std::to_string(line) + ": " + m->str());
    }
  }
  return found;
}

TEST(NumberNames, CallsNameTheirNumbers) {
  const std::string root = ZELK_SOURCE_DIR;
  std::ostringstream report;
  int found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root + "/src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    for (const std::string& at : literal_number_calls(read_file(entry.path()))) {
      report << "  " << entry.path().string().substr(root.size() + 1) << ":" << at << "\n";
      ++found;
    }
  }
  EXPECT_EQ(found, 0) << "calls with a literal number; use the name from the owner's list:\n" << report.str();
}

TEST(NumberNames, EachListGivesANumberOneName) {
  const std::string root = ZELK_SOURCE_DIR;
  for (const char* h : list_headers) {
    std::map<std::string, std::string> seen;  // kind and value -> name
    std::ostringstream report;
    std::vector<declaration> decls = constants_in(without_comments(read_file(root + "/" + h)));
    EXPECT_GT(decls.size(), 4u) << h;
    for (const declaration& d : decls) {
      long long v = 0;
      EXPECT_TRUE(literal_value(d.value, v)) << h << ":" << d.line << ": " << d.name << " is not a plain number";
      // Inputs and outputs, and the five switch words, number apart.
      std::string kind = d.name.substr(0, d.name.find('_'));
      if (kind == "HISTORY") kind = "ALARM";
      std::string key = kind + " " + std::to_string(v);
      auto [at, fresh] = seen.emplace(key, d.name);
      if (!fresh) report << "  " << h << ":" << d.line << ": " << d.name << " and " << at->second << "\n";
    }
    EXPECT_TRUE(report.str().empty()) << "two names for one number:\n" << report.str();
  }
}

// The scan itself: what it counts as a local number name and what not.
TEST(NumberNames, TheScanSeesLocalNumberNames) {
  struct row {
    const char* text;
    bool header;
    std::vector<std::string> names;
  };
  const row rows[] = {
      {"constexpr int16_t ALARM_LOW_AIR = 120;", false, {"ALARM_LOW_AIR"}},
      {"static constexpr int alarm_rtc_not_found = 475;  // RTC", false, {"alarm_rtc_not_found"}},
      {"inline constexpr int16_t alarm_list_size = 100;", true, {}},
      {"constexpr int16_t alarm_blink_ticks = 25, alarm_line_colour = 7;", false, {}},
      {"inline constexpr int16_t ALARM_VIEW_LIST = 0;", true, {}},
      {"inline constexpr int16_t SETTING_BACKGROUND_COLOR = 198;", true, {"SETTING_BACKGROUND_COLOR"}},
      {"constexpr int16_t setting_macro_lock = 23;", false, {"setting_macro_lock"}},
      {"inline constexpr int16_t setting_count = 200;", true, {}},
      {"constexpr int32_t CS4_SERVO_ON = int32_t(0x80000000u);", false, {"CS4_SERVO_ON"}},
      {"inline constexpr int16_t MSG_WAIT = 3;\nconstexpr int16_t msg_empty = 6;", false, {"MSG_WAIT", "msg_empty"}},
      {"constexpr int16_t message_line_chars = 80;", false, {}},
      {"constexpr int16_t ST_A = 6, MESSAGE_X = 7;", false, {"MESSAGE_X"}},
      {"constexpr int16_t OUTPUT_PUMP = 5;", false, {"OUTPUT_PUMP"}},
      {"inline constexpr int32_t INPUT_KIND_CHOICE = 7;", true, {}},
      {"// constexpr int16_t ALARM_OLD = 101;\nint f() { return 0; }", false, {}},
      {"constexpr int16_t slot(int16_t n) { constexpr int ALARM_T[2] = {1, 2}; return n; }", false, {}},
  };
  for (const row& r : rows) {
    std::vector<std::string> names;
    for (const declaration& d : local_number_names(r.text, r.header)) names.push_back(d.name);
    EXPECT_EQ(names, r.names) << r.text;
  }
  struct call_row {
    const char* text;
    size_t found;
  };
  const call_row calls[] = {
      {"post_alarm(107);", 1},          {"post_alarm(ALARM_EMERGENCY_OFF);", 0},
      {"pending_fault_alarm.store(0);", 0}, {"pending_fault_alarm.store(107);", 1},
      {"if (get_setting(38) != 0)", 1}, {"x = read_input(8) || read_output(65);", 2},
      {"write_output_relay_hw(28, 1);", 1}, {"write_output_relay_hw(output, 0);", 0},
      {"(common_switch_2() & 0x8000)", 1}, {"(common_switch_2() & CS2_GREEN_BEACON)", 0},
      {"if (debug_display_mode == 25)", 1}, {"debug_display_mode = 0;", 0},
      {"// post_alarm(107) in a comment", 0},
  };
  for (const call_row& c : calls) EXPECT_EQ(literal_number_calls(c.text).size(), c.found) << c.text;
  std::vector<declaration> d = local_number_names("int a;\n\nconstexpr int16_t ALARM_X = 101;", false);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].line, 3);
}

}  // namespace
