// Test support for the editor: a program store with one program opened for
// editing in EDIT mode, the edit window placed at the ACTIVE PROGRAM pane's
// rectangle (window row 20: 506 x 468 at 4, 34) on a screen with the built-in
// fonts and English texts, and helpers that press keys and read the result.
#pragma once
#include "../screen/pages_support.h"
#include "emulator/keys.h"
#include "executive/check_words.h"
#include "executive/devices/keypad_link.h"
#include "executive/machine_state.h"
#include "interpreter/execution.h"
#include "executive/key_codes.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "program/edit_cursor.h"
#include "program/editor_commands.h"
#include "program/input_checks.h"
#include "program_store_support.h"
#include "screen/status_bar.h"
#include "transfer/memory_walk.h"

// Every block from the one at `at` to the program's end, one text a line.
inline std::string blocks_text(int32_t at) {
  std::string out;
  while (program_memory[at] == '@') {
    block_to_text(at, scratch_line_2, 0);
    out += reinterpret_cast<const char*>(block_line_buffer);
    out += '\n';
    int32_t next = step_block(at, 1);
    if (next == at) break;
    at = next;
  }
  return out;
}

// The whole text screen, one row a line, and whether it shows `text`.
inline std::string screen_text() {
  std::string out;
  for (const auto& row : screen_text_map) {
    out.append(row, sizeof row);
    out += '\n';
  }
  return out;
}
inline bool screen_shows(const std::string& text) { return screen_text().find(text) != std::string::npos; }

inline constexpr int16_t pane_x = 4, pane_y = 34, pane_w = 506, pane_h = 468;

struct editor_test : ::testing::Test {
  void SetUp() override {
    pages_test::fresh_pages();
    fresh_program_store();
    set_setting(SETTING_BACKGROUND_COLOR, 235);
    set_viewport(pane_x, pane_y, pane_w, pane_h);
    set_wide_program_layout();
    handle_cursor_count = jog_handle_count.load();
  }

  // Stores program number with the lines (one block each) and opens it for
  // editing with the cursor on its header.
  static void open(int32_t number, std::initializer_list<const char*> lines) {
    ASSERT_EQ(add_program(number, lines), 0);
    edit(number);
  }
  // Appends one block to the program stored last.
  static int16_t add_program_line(const std::string& line) {
    bytes items = tokenize(line);
    if (items.empty()) return -1;
    int32_t end = memory_used_end - 2;
    uint8_t* at = program_memory + end;
    uint8_t length = uint8_t(items.size() + 4);
    at[0] = '@';
    at[1] = length;
    std::memcpy(at + 2, items.data(), items.size());
    at[length - 2] = ';';
    at[length - 1] = length;
    at[length] = at[length + 1] = 0;
    memory_used_end += length;
    return 0;
  }
  static void edit(int32_t number) {
    operating_mode = MODE_EDIT;
    program_view_kind = 0;
    current_program = find_program(number);
    recompute_program_pointers();
    clear_alarms();
    handle_edit_key(0, -1, 0);
  }
  static void press(int16_t key) { handle_edit_key(key, 0, 0); }
  static void press(int16_t key, const char* input) {
    type_input(input);
    press(key);
  }
  static void put_cursor(int16_t line, int16_t word, int16_t character = 0) {
    cursor_line = line;
    cursor_word = word;
    cursor_char = character;
    handle_edit_key(0, -1, 0);
  }
  static std::string message() { return message_line_text; }
  static bytes memory() { return bytes(program_memory, program_memory + memory_used_end); }

  // The text of shown block k as decoded from memory now.
  static std::string block(int16_t k) {
    block_to_text(screen_line_offsets[k], scratch_line_2, 0);
    return reinterpret_cast<const char*>(block_line_buffer);
  }
  // Every block of the edited program, one text a line.
  static std::string program_text() { return blocks_text(program_offsets[tail_program]); }
  // The text a line would show for typed program text.
  static std::string shown(const char* line) { return detokenize(tokenize(line)); }
  // The highlighted characters of the cursor block, shifted back.
  static std::string highlighted() {
    block_to_text(screen_line_offsets[cursor_line], scratch_line_2, 0);
    highlight_cursor_word();
    std::string out;
    for (int16_t i = 0; i < screen_line_lengths[scratch_line_2]; ++i) {
      uint8_t c = block_line_buffer[i];
      if (c >= 128) out += char(c - 96);
      else if (c < 32) out += char(c + 96);
    }
    return out;
  }
  static void expect_sound() {
    int16_t count = 0;
    EXPECT_EQ(walk_program_memory(&count), 0);
    EXPECT_EQ(program_lengths_mismatch(), 0);
    EXPECT_EQ(check_program_store(), "");
  }
};
