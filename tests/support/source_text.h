// Helpers for tests that read the control's own source files as text: the
// number-name check and the used-text check scan src/ for what the code names.
#pragma once

#include <string>

namespace source_text {

// Blanks // and /* */ comments, keeping line breaks, so that commented-out
// code does not count; string and character literals are kept as they are.
inline std::string without_comments(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '"' || out[i] == '\'') {
      char q = out[i++];
      while (i < out.size() && out[i] != q && out[i] != '\n') i += out[i] == '\\' ? 2 : 1;
      ++i;
    } else if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      size_t end = out.find("*/", i + 2);
      end = end == std::string::npos ? out.size() : end + 2;
      for (; i < end; ++i)
        if (out[i] != '\n') out[i] = ' ';
    } else {
      ++i;
    }
  }
  return out;
}

inline std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace source_text
