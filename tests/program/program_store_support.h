// Test support for the program store: a fresh store in a known state, the
// tokeniser and detokeniser as plain functions, alarm checks, and a walker
// that checks all of program memory and the directory for consistency.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../support/ticker.h"
#include "emulator/memory_images.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/input_line.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"

using bytes = std::vector<uint8_t>;

inline constexpr int16_t common_switch_1_slot_for_tests = is_mill ? 460 : 552;

inline void set_metric(bool metric) { set_setting(9, metric ? 1 : 0); }
inline void set_macro_option(bool on) {
  set_parameter(common_switch_1_slot_for_tests, on ? 0x400000 : 0);
}

inline void clear_alarms() { alarm_count = 0; }
inline bool alarm_posted(int32_t n) {
  for (int i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

inline void keep_ticking() { static ticker running; }

// The battery-backed image emptied, settings for inch with the macro option,
// and the empty program store. Suites that share a test program with others
// use it directly: it starts no ticker.
inline void empty_program_store(bool metric = false, bool macro = true) {
  std::memset(bbu_image, 0, bbu_area_size);
  set_metric(metric);
  set_macro_option(macro);
  operating_mode = MODE_MEM;
  current_display = DISPLAY_PROGRAM;
  program_memory_size = default_program_memory_size();
  std::memset(program_flags, 0, sizeof program_flags);
  screen_line_count = 0;
  cursor_line = 0;
  clear_input_line();
  clear_program_memory();
  directory_checked = 0;
  clear_alarms();
}

// The same with the tick counter kept running for the whole test program.
inline void fresh_program_store(bool metric = false, bool macro = true) {
  keep_ticking();
  empty_program_store(metric, macro);
}

inline void type_input(const char* text) {
  clear_input_line();
  std::strcpy(input_line, text);
  input_line_length = int16_t(std::strlen(text));
}

// The items of one line, or an empty vector with *error set to the result.
inline bytes tokenize(const std::string& line, int16_t* result = nullptr) {
  EXPECT_LE(line.size(), size_t(token_text_buffer_size));
  std::memcpy(token_text_buffer, line.data(), line.size());
  int16_t n = tokenize_block_text(int16_t(line.size()));
  if (result) *result = n;
  if (n < 0) return {};
  return bytes(block_line_buffer, block_line_buffer + n);
}

inline int16_t tokenize_result(const std::string& line) {
  int16_t r;
  tokenize(line, &r);
  return r;
}

// Where test blocks are decoded: far above anything a test stores.
inline constexpr int32_t scratch_block = 2000000;

// Frames items as a block at the scratch offset and returns its text.
inline std::string detokenize(const bytes& items) {
  uint8_t* at = program_memory + scratch_block;
  size_t length = items.size() + 4;
  at[0] = '@';
  at[1] = uint8_t(length);
  std::memcpy(at + 2, items.data(), items.size());
  at[length - 2] = ';';
  at[length - 1] = uint8_t(length);
  at[length] = 0;
  at[length + 1] = 0;
  block_to_text(scratch_block, 29, 0);
  return reinterpret_cast<const char*>(block_line_buffer);
}

// The text a sender writes: the block's text without its closing ';'.
inline std::string detokenize_for_sending(const bytes& items) {
  std::string text = detokenize(items);
  if (!text.empty() && text.back() == ';') text.pop_back();
  return text;
}

// Walks all of program memory and the directory. Empty when consistent, else
// what is wrong first.
inline std::string check_program_store(bool headers_named = true) {
  char why[200];
  int16_t count = program_count;
  if (count < 1 || count > max_directory_count) return "program_count out of range";
  if (program_numbers[0] != mdi_program_number) return "entry 0 is not the MDI program";
  if (uint16_t(directory_check_word) != uint16_t(~program_directory_crc())) return "directory check word wrong";
  for (int16_t i = count; i < directory_entries; ++i)
    if (program_offsets[i] != -1 || program_numbers[i] != -3) {
      std::snprintf(why, sizeof why, "unused entry %d not cleared", i);
      return why;
    }
  for (int16_t i = 2; i < count; ++i)
    if (program_numbers[i] < program_numbers[i - 1]) return "directory not in number order";
  std::vector<int16_t> order(count);
  for (int16_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [](int16_t a, int16_t b) { return program_offsets[a] < program_offsets[b]; });
  const uint8_t* data = program_memory;
  int32_t expected = 0;
  for (int16_t i : order) {
    int32_t start = program_offsets[i];
    if (start != expected) {
      std::snprintf(why, sizeof why, "entry %d starts at %d, expected %d", i, start, expected);
      return why;
    }
    int32_t pos = start;
    int blocks = 0;
    while (data[pos] != 0) {
      if (pos & 1) return "block at an odd offset";
      if (data[pos] != '@') {
        std::snprintf(why, sizeof why, "entry %d: no '@' at %d", i, pos);
        return why;
      }
      int length = data[pos + 1];
      if (length < 4 || (length & 1) || data[pos + length - 2] != ';' || data[pos + length - 1] != length) {
        std::snprintf(why, sizeof why, "entry %d: bad frame at %d", i, pos);
        return why;
      }
      int32_t item = pos + 2;
      while (item < pos + length - 2) {
        if (item & 1) return "item at an odd offset";
        uint8_t code = data[item];
        if (code == ';' || code == '@' || code == 0 || letter_class_table[code] == 0) {
          std::snprintf(why, sizeof why, "entry %d: bad item %d at %d", i, code, item);
          return why;
        }
        int32_t next = next_item(data, item);
        if (next <= item) return "an item cannot be walked";
        item = next;
      }
      if (item != pos + length - 2) {
        std::snprintf(why, sizeof why, "entry %d: items overrun the block at %d", i, pos);
        return why;
      }
      if (blocks == 0 && headers_named && program_numbers[i] >= 0) {
        if (data[pos + 2] != 'O' || get_item_value24(data, pos + 3) != program_numbers[i]) {
          std::snprintf(why, sizeof why, "entry %d: header does not name %d", i, program_numbers[i]);
          return why;
        }
      }
      ++blocks;
      pos += length;
    }
    if (data[pos + 1] != 0) return "terminator is not 0 0";
    expected = pos + 2;
  }
  if (expected != memory_used_end) {
    std::snprintf(why, sizeof why, "programs end at %d, memory_used_end %d", expected, memory_used_end);
    return why;
  }
  return "";
}

// Appends one block at the end of the program stored last; -1 when the line
// does not tokenize.
inline int16_t append_block_line(const char* line) {
  std::memcpy(token_text_buffer, line, std::strlen(line));
  int16_t n = tokenize_block_text(int16_t(std::strlen(line)));
  if (n <= 0) return -1;
  int32_t end = memory_used_end - 2;
  uint8_t* at = program_memory + end;
  std::memmove(at + n + 4, at, 2);
  at[0] = '@';
  at[1] = uint8_t(n + 4);
  std::memcpy(at + 2, block_line_buffer, size_t(n));
  at[n + 2] = ';';
  at[n + 3] = uint8_t(n + 4);
  memory_used_end += n + 4;
  return 0;
}

// Appends a program with number and the given lines at memory_used_end.
inline int16_t add_program(int32_t number, std::initializer_list<const char*> lines) {
  type_input(("O" + std::to_string(number)).c_str());
  int16_t r = select_program_command(1);
  if (r != 0) return r;
  for (const char* line : lines)
    if (append_block_line(line) != 0) return -1;
  return 0;
}
