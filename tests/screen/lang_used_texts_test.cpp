// Every text number that the control's code uses has a real text in this
// configuration's English block; an alarm the code can post or show has its
// title and its one-line description. Scans the sources, so new code is
// covered as it lands.
//
// What counts as a use:
// - a category accessor or get_lang_text called with a number
//   (get_message_text(20)), and the alarm functions called with an alarm
//   number (post_alarm, post_alarm_quietly, record_alarm_history,
//   get_alarm_text, pending_fault_alarm.store);
// - the same calls through a small wrapper of one number parameter that passes
//   it straight on (void say(int16_t m) { show_message(get_message_text(m)); });
// - the number may be a literal or a named constant (constexpr/const/enum,
//   also "is_mill ? 181 : 175"); "c ? A : B" uses both, "A + k" the sum and
//   "A + i" the first number of the run (A);
// - constants declared in one statement with a constant used as a text
//   number are texts of the same category (a status bar's list of its texts);
// - every number of an alarm table (an array named *alarm* holding only alarm
//   numbers 101..999 and 0);
// - "return -241;" in the program store and the interpreter, which report
//   alarms as negative results.
#include <gtest/gtest.h>

#include "../support/source_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "executive/settings_access.h"
#include "lang_support.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/text_bases.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Texts that are empty on purpose: showing message 6 clears the message line;
// LATHE message 163, the name setting 50 takes under COMMON SWITCH 4 bit
// 0x2000, is empty in English; so is LATHE heading 24, the TOOL LOAD help
// popup's title.
const std::set<std::pair<std::string, int>> empty_on_purpose =
    is_mill ? std::set<std::pair<std::string, int>>{{"message", 6}}
            : std::set<std::pair<std::string, int>>{{"message", 6}, {"message", 163}, {"heading", 24}};

// Files of the other configuration are not part of this program.
bool in_this_configuration(const std::string& path) {
  if (is_mill) return path.find("/src/lathe/") == std::string::npos && path.find("_lathe.") == std::string::npos;
  return path.find("/src/toolchanger/") == std::string::npos && path.find("/src/pallet/") == std::string::npos &&
         path.find("_mill.") == std::string::npos;
}

// A kind of number: a text category ("message", ...), "text" for a block
// text number, or "alarm".
std::string accessor_kind(const std::string& name) {
  if (name == "get_lang_text") return "text";
  static const char* hundreds[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  for (const char* h : hundreds)
    if (name == std::string("get_") + h + "_hundreds_alarm_text") return "alarm_hundred_" + std::string(h);
  for (int c = 0; c < TC_COUNT; ++c)
    if (name == std::string("get_") + text_categories[c].name + "_text" &&
        text_category_size(text_category(c), is_mill) > 0)
      return text_categories[c].name;
  if (name == "post_alarm" || name == "post_alarm_quietly" || name == "record_alarm_history" ||
      name == "get_alarm_text" || name == "pending_fault_alarm.store")
    return "alarm";
  return "";
}

// Block text number of (kind, n), or -1 when it lies outside its category.
int text_number(const std::string& kind, int n) {
  if (kind == "text") return n >= 0 && n < (is_mill ? mill_text_count : lathe_text_count) ? n : -1;
  if (kind == "alarm") {
    int h = n / 100, r = n % 100;
    if (n < 0 || h < 1 || h > 9) return -1;
    text_category c = text_category(TC_ALARM_100 + h - 1);
    return r < text_category_size(c, is_mill) ? text_category_base(c, is_mill) + r : -1;
  }
  if (kind.rfind("alarm_hundred_", 0) == 0) {
    static const char* hundreds[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    for (int h = 0; h < 9; ++h)
      if (kind == std::string("alarm_hundred_") + hundreds[h])
        return text_number("alarm", (h + 1) * 100 + n);
  }
  for (int c = 0; c < TC_COUNT; ++c)
    if (kind == text_categories[c].name)
      return n >= 0 && n < text_category_size(text_category(c), is_mill) ? text_category_base(text_category(c), is_mill) + n
                                                                         : -1;
  return -1;
}

struct source_file {
  std::string name;  // relative to the source tree
  std::string text;  // comments blanked, line breaks kept
};

using source_text::trim;
using source_text::without_comments;

// Position of the bracket that closes the one at `open`, or npos.
size_t closing(const std::string& s, size_t open) {
  const char o = s[open], c = o == '(' ? ')' : o == '{' ? '}' : ']';
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '"' || s[i] == '\'') {
      char q = s[i++];
      while (i < s.size() && s[i] != q) i += s[i] == '\\' ? 2 : 1;
    } else if (s[i] == o) {
      ++depth;
    } else if (s[i] == c && --depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

// Splits at the top-level occurrences of `sep` (outside brackets).
std::vector<std::string> split_top(const std::string& s, char sep) {
  std::vector<std::string> out;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(' || s[i] == '[' || s[i] == '{') ++depth;
    if (s[i] == ')' || s[i] == ']' || s[i] == '}') --depth;
    if (depth == 0 && s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(s.substr(start));
  return out;
}

bool is_identifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_')) return false;
  for (char ch : s)
    if (!(std::isalnum(uint8_t(ch)) || ch == '_')) return false;
  return true;
}

bool is_number(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (!std::isdigit(uint8_t(ch))) return false;
  return s.size() < 7;
}

// Named constants: per file, and those of the headers for every file.
struct constants {
  std::map<std::string, std::map<std::string, int>> in_file;  // file -> name -> value
  std::map<std::string, std::set<int>> anywhere;              // name -> values (headers)
  // Names declared together in one statement: file -> groups.
  std::map<std::string, std::vector<std::vector<std::string>>> groups;

  std::set<int> values(const std::string& file, const std::string& name) const {
    auto f = in_file.find(file);
    if (f != in_file.end()) {
      auto v = f->second.find(name);
      if (v != f->second.end()) return {v->second};
    }
    auto a = anywhere.find(name);
    return a == anywhere.end() ? std::set<int>{} : a->second;
  }
};

// Value of a constant's initialiser: a number, or the MILL/LATHE choice.
bool constant_value(std::string e, int& v) {
  e = trim(e);
  while (e.size() > 1 && e.front() == '(' && closing(e, 0) == e.size() - 1) e = trim(e.substr(1, e.size() - 2));
  static const std::regex choice(R"(^(is_mill|is_lathe)\s*\?\s*(\d+)\s*:\s*(\d+)$)");
  std::smatch m;
  if (std::regex_match(e, m, choice)) {
    bool first = (m[1] == "is_mill") == is_mill;
    v = std::stoi(first ? m[2].str() : m[3].str());
    return true;
  }
  if (is_number(e)) {
    v = std::stoi(e);
    return true;
  }
  return false;
}

void collect_constants(const source_file& f, constants& k) {
  const std::string& s = f.text;
  const bool header = f.name.size() > 2 && f.name.compare(f.name.size() - 2, 2, ".h") == 0;
  static const std::regex decl(R"(\b(?:constexpr|const)\s+(?:static\s+)?(?:std::)?\w+\s+(?=\w+\s*=))");
  for (std::sregex_iterator m(s.begin(), s.end(), decl), e; m != e; ++m) {
    size_t start = size_t(m->position() + m->length());
    size_t end = s.find(';', start);
    if (end == std::string::npos) continue;
    std::string stmt = s.substr(start, end - start);
    if (stmt.find('{') != std::string::npos) continue;
    std::vector<std::string> group;
    for (const std::string& d : split_top(stmt, ',')) {
      size_t eq = d.find('=');
      if (eq == std::string::npos) continue;
      std::string name = trim(d.substr(0, eq));
      int v;
      if (!is_identifier(name) || !constant_value(d.substr(eq + 1), v)) continue;
      k.in_file[f.name][name] = v;
      if (header) k.anywhere[name].insert(v);
      group.push_back(name);
    }
    if (group.size() > 1) k.groups[f.name].push_back(group);
  }
  static const std::regex enum_head(R"(\benum\b[^{;]*\{)");
  for (std::sregex_iterator m(s.begin(), s.end(), enum_head), e; m != e; ++m) {
    size_t open = size_t(m->position() + m->length() - 1);
    size_t close = closing(s, open);
    if (close == std::string::npos) continue;
    int next = 0;
    for (const std::string& d : split_top(s.substr(open + 1, close - open - 1), ',')) {
      size_t eq = d.find('=');
      std::string name = trim(eq == std::string::npos ? d : d.substr(0, eq));
      if (!is_identifier(name)) continue;
      int v = next;
      if (eq != std::string::npos && !constant_value(d.substr(eq + 1), v)) break;
      k.in_file[f.name][name] = v;
      if (header) k.anywhere[name].insert(v);
      next = v + 1;
    }
  }
}

// Numbers an argument stands for; `names` receives the constants it went through.
std::set<int> evaluate(std::string e, const std::string& file, const constants& k, std::vector<std::string>* names) {
  e = trim(e);
  static const std::regex cast(R"(^(?:u?int\d+_t|int|short|static_cast<[^>]*>)\s*\()");
  std::smatch m;
  for (bool again = true; again;) {
    again = false;
    if (e.size() > 1 && e.front() == '(' && closing(e, 0) == e.size() - 1) {
      e = trim(e.substr(1, e.size() - 2));
      again = true;
    } else if (std::regex_search(e, m, cast) && closing(e, size_t(m.length() - 1)) == e.size() - 1) {
      e = trim(e.substr(size_t(m.length()), e.size() - size_t(m.length()) - 1));
      again = true;
    }
  }
  std::vector<std::string> q = split_top(e, '?');
  if (q.size() == 2) {
    std::vector<std::string> branches = split_top(q[1], ':');
    if (branches.size() != 2) return {};
    std::set<int> a = evaluate(branches[0], file, k, names), b = evaluate(branches[1], file, k, names);
    a.insert(b.begin(), b.end());
    return a;
  }
  std::vector<std::string> terms = split_top(e, '+');
  if (terms.size() == 2) {
    std::set<int> a = evaluate(terms[0], file, k, names), b = evaluate(terms[1], file, k, names);
    if (a.empty()) return {};
    if (b.empty()) return a;  // a run that starts at a
    std::set<int> sum;
    for (int x : a)
      for (int y : b) sum.insert(x + y);
    return sum;
  }
  if (is_number(e)) return {std::stoi(e)};
  if (is_identifier(e)) {
    std::set<int> v = k.values(file, e);
    if (!v.empty() && names) names->push_back(e);
    return v;
  }
  return {};
}

struct use {
  std::string kind;
  int number;
  std::string where;
  std::string what;
};

// Calls of `callables` (name -> kind) in a file, with their numbers.
void find_calls(const source_file& f, const std::map<std::string, std::string>& callables, const constants& k,
                std::vector<use>& uses, std::map<std::string, std::set<std::string>>& used_names) {
  const std::string& s = f.text;
  for (size_t i = 0; i < s.size();) {
    if (!(std::isalpha(uint8_t(s[i])) || s[i] == '_') || (i > 0 && (std::isalnum(uint8_t(s[i - 1])) || s[i - 1] == '_'))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && (std::isalnum(uint8_t(s[j])) || s[j] == '_' || (s[j] == '.' && s.compare(i, j - i, "pending_fault_alarm") == 0)))
      ++j;
    std::string name = s.substr(i, j - i);
    size_t p = j;
    while (p < s.size() && std::isspace(uint8_t(s[p]))) ++p;
    auto c = callables.find(name);
    if (c == callables.end() || p >= s.size() || s[p] != '(') {
      i = j;
      continue;
    }
    size_t close = closing(s, p);
    if (close == std::string::npos) break;
    std::string arg = split_top(s.substr(p + 1, close - p - 1), ',')[0];
    std::vector<std::string> names;
    std::set<int> numbers = evaluate(arg, f.name, k, &names);
    int line = 1 + int(std::count(s.begin(), s.begin() + long(i), '\n'));
    for (int n : numbers)
      uses.push_back({c->second, n, f.name + ":" + std::to_string(line), name + "(" + trim(arg) + ")"});
    for (const std::string& nm : names) used_names[f.name + "\n" + nm].insert(c->second);
    i = p + 1;  // calls nested in the argument count too
  }
}

// One-parameter functions that pass their parameter straight to a callable.
void find_wrappers(const source_file& f, std::map<std::string, std::string>& callables,
                   std::map<std::string, std::map<std::string, std::string>>& local) {
  const std::string& s = f.text;
  static const std::regex head(R"(\b(\w+)\s*\(\s*(?:const\s+)?(?:u?int\d+_t|int|short)\s+(\w+)\s*\)\s*(?:const\s*)?\{)");
  for (std::sregex_iterator m(s.begin(), s.end(), head), e; m != e; ++m) {
    std::string fn = (*m)[1], param = (*m)[2];
    if (callables.count(fn) || fn == "if" || fn == "while" || fn == "switch" || fn == "for") continue;
    size_t open = size_t(m->position() + m->length() - 1);
    size_t close = closing(s, open);
    if (close == std::string::npos) continue;
    std::string body = s.substr(open, close - open);
    for (auto& [name, kind] : std::map<std::string, std::string>(callables)) {
      if (body.find(name) == std::string::npos) continue;
      std::regex call("\\b" + std::regex_replace(name, std::regex("\\."), "\\.") + "\\s*\\(\\s*(?:int16_t\\s*\\(\\s*)?" +
                      param + "\\s*[),]");
      if (std::regex_search(body, call)) {
        local[f.name][fn] = kind;
        break;
      }
    }
  }
}

// The program store and the interpreter report an alarm as its negative
// number ("return -241;"), which their callers post.
const char* const negative_alarm_folders[] = {"src/program/", "src/interpreter/"};

void find_negative_alarm_results(const source_file& f, std::vector<use>& uses) {
  bool in_folder = false;
  for (const char* folder : negative_alarm_folders) in_folder = in_folder || f.name.rfind(folder, 0) == 0;
  if (!in_folder) return;
  static const std::regex result(R"(\breturn\s+-([1-9]\d\d)\s*;)");
  for (std::sregex_iterator m(f.text.begin(), f.text.end(), result), e; m != e; ++m) {
    int line = 1 + int(std::count(f.text.begin(), f.text.begin() + m->position(), '\n'));
    uses.push_back({"alarm", std::stoi((*m)[1]), f.name + ":" + std::to_string(line), m->str()});
  }
}

// Every number of an array named *alarm* that holds only alarm numbers and 0.
void find_alarm_tables(const source_file& f, std::vector<use>& uses) {
  const std::string& s = f.text;
  static const std::regex head(R"(\b(?:const|constexpr)\s+(?:std::)?\w+\s+(\w*[Aa][Ll][Aa][Rr][Mm]\w*)\s*(?:\[[^\]]*\]\s*)+=\s*\{)");
  static const std::regex number(R"(\b\d+\b)");
  for (std::sregex_iterator m(s.begin(), s.end(), head), e; m != e; ++m) {
    size_t open = size_t(m->position() + m->length() - 1);
    size_t close = closing(s, open);
    if (close == std::string::npos) continue;
    std::string body = s.substr(open, close - open);
    std::set<int> numbers;
    bool all_alarms = true;
    for (std::sregex_iterator n(body.begin(), body.end(), number), ne; n != ne; ++n) {
      int v = std::stoi(n->str());
      if (v != 0 && (v < 101 || v > 999)) all_alarms = false;
      if (v != 0) numbers.insert(v);
    }
    if (!all_alarms || numbers.empty()) continue;
    int line = 1 + int(std::count(s.begin(), s.begin() + long(open), '\n'));
    for (int v : numbers)
      uses.push_back({"alarm", v, f.name + ":" + std::to_string(line), (*m)[1].str() + " holds " + std::to_string(v)});
  }
}

// The pieces of text n: the title and, for an alarm, its description.
std::vector<std::string> pieces(int n) {
  std::vector<std::string> out;
  const char* t = get_lang_text(int16_t(n));
  out.push_back(t);
  if (n < text_categories[TC_MESSAGE].mill_base) out.push_back(t + std::strlen(t) + 1);
  return out;
}

TEST(LangUsedTexts, EveryTextNumberTheSourcesUseHasAText) {
  temp_dir dir;
  std::memset(flash_image, 0xFF, flash_image_size);
  install_test_font();
  load_languages_from(dir.path.c_str());
  set_setting(82, 0);
  choose_language();
  ASSERT_NE(current_language_header, nullptr);

  std::vector<source_file> files;
  const std::string root = ZELK_SOURCE_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(root + "/src")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || !in_this_configuration(path)) continue;
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({path.substr(root.size() + 1), without_comments(text.str())});
  }
  ASSERT_GT(files.size(), 20u);

  constants k;
  for (const source_file& f : files) collect_constants(f, k);

  std::map<std::string, std::string> callables;
  for (const char* name : {"get_lang_text", "post_alarm", "post_alarm_quietly", "record_alarm_history", "get_alarm_text",
                           "pending_fault_alarm.store"})
    callables[name] = accessor_kind(name);
  for (int c = 0; c < TC_COUNT; ++c) {
    std::string name = std::string("get_") + text_categories[c].name + "_text";
    if (!accessor_kind(name).empty()) callables[name] = accessor_kind(name);
  }
  for (const char* h : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}) {
    std::string name = std::string("get_") + h + "_hundreds_alarm_text";
    callables[name] = accessor_kind(name);
  }
  // Wrappers, twice so that a wrapper of a wrapper is found; a name found in
  // several files with different kinds is only a wrapper in its own file.
  std::map<std::string, std::map<std::string, std::string>> local;
  std::map<std::string, std::string> global_wrappers;
  for (int round = 0; round < 2; ++round) {
    std::map<std::string, std::string> all = callables;
    all.insert(global_wrappers.begin(), global_wrappers.end());
    for (const source_file& f : files) find_wrappers(f, all, local);
    std::map<std::string, std::set<std::string>> kinds;
    for (auto& [file, fns] : local)
      for (auto& [fn, kind] : fns) kinds[fn].insert(kind);
    for (auto& [fn, ks] : kinds)
      if (ks.size() == 1) global_wrappers[fn] = *ks.begin();
  }

  std::vector<use> uses;
  std::map<std::string, std::set<std::string>> used_names;  // "file\nname" -> kinds
  for (const source_file& f : files) {
    std::map<std::string, std::string> here = callables;
    for (auto& [fn, kind] : global_wrappers) here.emplace(fn, kind);
    for (auto& [fn, kind] : local[f.name]) here[fn] = kind;
    find_calls(f, here, k, uses, used_names);
    find_alarm_tables(f, uses);
    find_negative_alarm_results(f, uses);
  }
  // Constants declared beside a used one are texts of its kind.
  for (const source_file& f : files)
    for (const auto& group : k.groups[f.name]) {
      std::set<std::string> kinds;
      for (const std::string& name : group) {
        auto u = used_names.find(f.name + "\n" + name);
        if (u != used_names.end()) kinds.insert(u->second.begin(), u->second.end());
      }
      for (const std::string& kind : kinds)
        for (const std::string& name : group)
          uses.push_back({kind, k.in_file[f.name][name], f.name, name + " (declared beside a used text)"});
    }

  std::map<std::string, std::string> missing;  // "what" -> where
  std::map<std::string, std::string> outside;  // indexes past their category: they read another category's text
  int checked = 0;
  for (const use& u : uses) {
    if (empty_on_purpose.count({u.kind, u.number})) continue;
    int n = text_number(u.kind, u.number);
    if (n < 0 && u.kind != "alarm" && u.kind != "text")
      outside[u.what + " -> " + u.kind + " " + std::to_string(u.number)] = u.where;
    if (n < 0) continue;
    ++checked;
    std::vector<std::string> p = pieces(n);
    std::string what = u.what + " -> " + u.kind + " " + std::to_string(u.number) + " (text " + std::to_string(n) + ")";
    if (p[0].empty())
      missing[what] = u.where;
    else if (p.size() > 1 && p[1].empty())
      missing[what + ": no description"] = u.where;
  }
  EXPECT_GT(checked, 100);
  for (auto& [what, where] : outside)
    std::cout << "note: " << where << ": " << what << " lies outside its category in " << config_name << "\n";
  std::ostringstream report;
  for (auto& [what, where] : missing) report << "  " << where << ": " << what << "\n";
  EXPECT_TRUE(missing.empty()) << missing.size() << " of " << checked
                               << " text uses have no text; add them to resources/texts/english*.txt:\n"
                               << report.str();
}

// The scan itself: the forms of use it must see.
TEST(LangUsedTexts, TheScanSeesTheFormsOfUse) {
  constants k;
  source_file f{"x.cpp", without_comments(R"(
constexpr int16_t ST_A = 6, ST_B = is_mill ? 7 : 8;
static constexpr int16_t MSG_X = 20;  // get_message_text(99) in a comment
const int16_t some_alarm_table[2][2] = {{103, 0}, {104, 239}};
const int16_t alarm_text_base[3] = {0, 100, 389};
void say(int16_t m) { show_message(get_message_text(m), -1); }
void f() {
  say(MSG_X);
  get_status_text(flag ? ST_A : 33);
  get_label_text(int16_t(LABEL_BASE + i));
  post_alarm(int16_t(ALARM_Q + 1));
  pending_fault_alarm.store(107);
}
)")};
  source_file g{"y.h", "inline constexpr int16_t LABEL_BASE = 129, ALARM_Q = 320;"};
  collect_constants(f, k);
  collect_constants(g, k);
  std::map<std::string, std::string> callables = {{"get_message_text", "message"}, {"get_status_text", "status"},
                                                  {"get_label_text", "label"}, {"post_alarm", "alarm"},
                                                  {"pending_fault_alarm.store", "alarm"}};
  std::map<std::string, std::map<std::string, std::string>> local;
  find_wrappers(f, callables, local);
  EXPECT_EQ(local["x.cpp"]["say"], "message");
  for (auto& [fn, kind] : local["x.cpp"]) callables[fn] = kind;
  std::vector<use> uses;
  std::map<std::string, std::set<std::string>> used_names;
  find_calls(f, callables, k, uses, used_names);
  find_alarm_tables(f, uses);
  std::set<std::string> seen;
  for (const use& u : uses) seen.insert(u.kind + " " + std::to_string(u.number));
  EXPECT_EQ(seen, (std::set<std::string>{"message 20", "status 6", "status 33", "label 129", "alarm 321", "alarm 107",
                                         "alarm 103", "alarm 104", "alarm 239"}));
  EXPECT_EQ(used_names.count("x.cpp\nST_A"), 1u);
  std::vector<use> results;
  find_negative_alarm_results({"src/program/t.cpp", "int16_t f() { if (a) return -241; return -1; }"}, results);
  find_negative_alarm_results({"src/emulator/t.cpp", "int16_t f() { return -112; }"}, results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].number, 241);
  EXPECT_EQ(k.groups["x.cpp"].size(), 1u);
  EXPECT_EQ(k.in_file["x.cpp"]["ST_B"], is_mill ? 7 : 8);
}

}  // namespace
