// A clean control for the interpreter tests: fresh RAM, an all-zero
// battery-backed image with an empty program store, inch units, the macro
// option on, a maximum feed of 650 in/min and the modal state reset. Lines are
// tokenised as the editor stores them and parsed from program memory.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../executive/exec_core_fixture.h"
#include "executive/alarms.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"

// Frames items as one stored block at at: '@', the length, the items, ';',
// the length again, and two zero bytes after it.
inline void frame_block_items(uint8_t* at, const uint8_t* items, int16_t n) {
  const int16_t length = int16_t(n + 4);
  at[0] = '@';
  at[1] = uint8_t(length);
  std::memcpy(at + 2, items, size_t(n));
  at[length - 2] = ';';
  at[length - 1] = uint8_t(length);
  at[length] = at[length + 1] = 0;
}

struct interpreter_test : exec_core_test {
  static constexpr int32_t block_at = 2000000;  // where test blocks are stored, far above the programs

  void SetUp() override {
    exec_core_test::SetUp();
    set_setting(SETTING_DIMENSIONING, 0);
    set_parameter_by_number(57, CS1_ENABLE_MACRO);
    set_parameter_by_number(PAR_MAX_FEED, 650);
    reset_modal_codes();
    reset_motion_queue();
    alarm_count = 0;
  }

  static void set_metric(bool metric) { set_setting(SETTING_DIMENSIONING, metric ? 1 : 0); }

  // Frames items as one block at block_at.
  static void store_items(const uint8_t* items, int16_t n) { frame_block_items(program_memory + block_at, items, n); }

  // Stores line as one block at block_at (tokenised in the units now set); false when the tokeniser refuses it.
  static bool store(const std::string& line) {
    std::memcpy(token_text_buffer, line.data(), line.size());
    int16_t n = tokenize_block_text(int16_t(line.size()));
    if (n < 0) return false;
    store_items(block_line_buffer, n);
    return true;
  }

  // Parses line as the read-ahead would; the parser's result, or -1 when the line cannot be stored.
  static int16_t parse(const std::string& line) {
    if (!store(line)) return -1;
    return parse_block(block_at, program_memory);
  }

  static bool alarm_posted(int16_t n) {
    for (int i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }

  static int32_t value(char letter) { return block_word_values[letter_slot(letter)]; }
  static int16_t count(char letter) { return block_word_counts[letter_slot(letter)]; }
};
