// Program text lines handed to the program loader as they stand (no device
// filter, so blanks stay as typed), for the transfer tests that need programs
// in memory without a device.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "program/program_loader.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"

namespace program_lines {

inline std::vector<std::string> source_lines;
inline size_t source_next;

// The loader's line reader: mode 0 starts, 1 puts the next line into
// token_text_buffer (its length, -1 after the last).
inline int16_t line_source(int16_t mode, int16_t) {
  if (mode == 0) source_next = 0;
  if (mode != 1) return 0;
  if (source_next >= source_lines.size()) return -1;
  const std::string& l = source_lines[source_next++];
  std::memcpy(token_text_buffer, l.c_str(), l.size() + 1);
  return int16_t(l.size());
}

// Loads the lines as programs, as a load from a device would, and lists them all.
inline void load_lines(const std::vector<std::string>& lines) {
  source_lines = lines;
  save_directory_backup();
  int32_t last;
  ASSERT_EQ(load_programs_from_text('2', &last, line_source), 0);
  program_list_rows = program_count;
}

}  // namespace program_lines
