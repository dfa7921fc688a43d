// SYSTEM VARIABLES: moving the highlight across the gaps between the ranges,
// jumping to a typed number, the block and cell a variable is drawn in, WRITE
// with and without MACRO VAR LOCK, and zero-all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulator/keys.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/macro_variables.h"
#include "pages/macro_variables_page.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "pages_fixture.h"

namespace {

// Checks the page by what it leaves behind: the selection in macro_page_state, the message line,
// the length of the typed line, the stored values and the text map. SetUp clears the state, turns
// the lock off and opens the window; that has to come before a key is sent or the page is drawn,
// since both work on rec->window. The table tests then follow one path: store or select a
// variable, type, send a key, compare. An accepted entry empties the typed line, while one refused
// with INVALID NUMBER leaves it standing.
struct MacroPage : pages_fixture {
  screen_window_rec* rec = nullptr;
  void SetUp() override {
    pages_fixture::SetUp();
    reset_macro_variables_page_words();
    clear_local_macro_variables();
    set_setting(SETTING_MACRO_VAR_LOCK, 0);
    cycle_running = 0;
    message_line_text[0] = 0;
    clear_input_line();
    rec = find_screen_window(PAGE_MACRO_VARIABLES);
    ASSERT_NE(rec, nullptr);
    open_window(rec);
  }
  void TearDown() override { clear_key_queue(); }
  static void type(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  void key(int16_t k) { handle_macro_variables_key(&rec->window, k); }
  void draw() {
    set_window_opaque_text(&rec->window, 1);
    draw_macro_variables(&rec->window);
  }
  static std::string message() { return std::string(message_line_text); }
  // v starts at 0, so a read that stores nothing in it gives 0 here, the same as a variable that
  // holds 0.
  static float value_of(int16_t n) {
    float v = 0;
    read_macro_variable(n, &v);
    return v;
  }
};

}  // namespace

// The rows take the valid numbers as 1-33, 100-199, 500-699 and 800-999. DOWN from 199 therefore
// lands on 500, and RIGHT from 990 stays put because 990 + 15 is past 999. Typed numbers in the
// gap 700-799 differ: 720 is refused, but 750 selects 800.
TEST_F(MacroPage, HighlightMovesAcrossTheRangeGaps) {
  struct row {
    int16_t from;
    const char* typed;
    int16_t key;
    int16_t to;
    const char* message;
  } rows[] = {
      {33, "", KDOWN, 100, ""},
      {100, "", KUP, 33, ""},
      {199, "", KDOWN, 500, ""},
      {800, "", KUP, 699, ""},
      {999, "", KDOWN, 999, ""},
      {1, "", KUP, 1, ""},
      {20, "", KRIGHT, 105, ""},   // 100 + ((20 mod 15) mod 10)
      {107, "", KLEFT, 31, ""},
      {990, "", KRIGHT, 990, ""},
      {5, "", KLEFT, 1, ""},
      {1, "750", KDOWN, 800, ""},  // the clamp of range 3
      {1, "150", KUP, 150, ""},
      {1, "720", KDOWN, 1, "INVALID NUMBER"},
      {1, "1000", KDOWN, 1, "INVALID NUMBER"},
      {1, "0", KDOWN, 1, "INVALID NUMBER"},
      {40, "", KHOME, 1, ""},
      {40, "", KEND, 999, ""},
  };
  for (const row& r : rows) {
    go_to_macro_variable(r.from);
    message_line_text[0] = 0;
    type(r.typed);
    key(r.key);
    EXPECT_EQ(macro_page_state.selected, r.to) << r.from << " " << r.typed << " " << r.key;
    EXPECT_EQ(message(), r.message) << r.from << " " << r.typed;
    // The range's bounds and the position follow the selection, so it is shown.
    EXPECT_LE(macro_page_state.first, r.to);
    EXPECT_GE(macro_page_state.last, r.to);
    EXPECT_EQ(macro_page_state.position, r.to - macro_page_state.first + 1) << r.from;
    // A refused number keeps its full length on the line; otherwise the line must be empty after
    // the key.
    EXPECT_EQ(input_line_length, r.message[0] ? int16_t(std::strlen(r.typed)) : 0);
    clear_input_line();
  }
}

TEST_F(MacroPage, VariableIsShownInItsBlockColumnAndRow) {
  write_macro_variable(150, 2.5f);
  go_to_macro_variable(150);
  draw();
  // A block holds 45 variables in three columns of 15 rows, so the second block of range 2 starts
  // at 100 + 45 = 145. Variable 150 is five rows below it, and the block ends at 145 + 44 = 189.
  EXPECT_EQ(macro_page_state.first_shown, 145);  // the second block of range 2
  EXPECT_EQ(text_at(rec, 16, 45 + 15 * 5, 3), "150");  // first column, row 6
  EXPECT_EQ(text_at(rec, 56, 45 + 15 * 5, 14), "      2.500000");
  EXPECT_EQ(text_at(rec, 16, 45, 3), "145");
  EXPECT_EQ(text_at(rec, 442, 45 + 15 * 14, 3), "189");
}

TEST_F(MacroPage, RowsAfterTheLastLocalStayEmpty) {
  go_to_macro_variable(1);
  draw();
  // The third column starts at 1 + 30 = 31, so 33, the last local, falls on its third row and
  // nothing follows it.
  EXPECT_EQ(text_at(rec, 442, 45 + 15 * 2, 3), " 33");
  for (int r = 3; r < 15; ++r) EXPECT_EQ(text_at(rec, 442, 45 + 15 * r, 20), std::string(20, ' ')) << r;
  EXPECT_EQ(text_at(rec, 16, 45, 20), "  1                 ");  // vacant: the number only
}

TEST_F(MacroPage, WriteStoresTheTypedValueUnlessLocked) {
  struct row {
    int32_t lock;
    const char* typed;
    float stored;
    const char* message;
    int16_t line_left;
  } rows[] = {
      {0, "123.5", 123.5f, "", 0},
      {0, "1.2.3", 0.0f, "INVALID NUMBER", 5},
      {1, "123.5", 0.0f, "", 5},  // MACRO VAR LOCK: nothing, not even a message
  };
  for (const row& r : rows) {
    // Zeroed for each row, so that a stored value of 0 afterwards proves WRITE changed nothing.
    write_macro_variable(500, 0.0f);
    set_setting(SETTING_MACRO_VAR_LOCK, r.lock);
    go_to_macro_variable(500);
    message_line_text[0] = 0;
    type(r.typed);
    key(KWRITE);
    EXPECT_EQ(value_of(500), r.stored) << r.lock << " " << r.typed;
    EXPECT_EQ(message(), r.message) << r.typed;
    EXPECT_EQ(input_line_length, r.line_left) << r.typed;
    clear_input_line();
  }
}

TEST_F(MacroPage, ZeroAllOnYesClearsTheCommonVariablesOnly) {
  struct row {
    int16_t answer;
    int16_t running;
    bool zeroed;
  } rows[] = {{'Y', 0, true}, {'N', 0, false}, {'Y', 1, false}};
  for (const row& r : rows) {
    const int16_t numbers[] = {5, 100, 199, 500, 699, 800, 999};
    // Refilled on each pass because the 'Y' row zeroes the common variables. The numbers include
    // the first and last of each common range.
    for (int16_t n : numbers) write_macro_variable(n, 4.5f);
    cycle_running = r.running;
    clear_key_queue();
    // The answer is queued before the key, so it is already waiting when the page handles KZORIG.
    post_key(r.answer, 0);
    key(KZORIG);
    EXPECT_EQ(value_of(5), 4.5f);  // the locals stay
    for (int16_t n : numbers)
      if (n != 5) { EXPECT_EQ(value_of(n), r.zeroed ? 0.0f : 4.5f) << n << " " << r.answer; }
    cycle_running = 0;
  }
}
