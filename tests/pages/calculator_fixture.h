// Shared driving of the HELP/CALC calculators: keys handed one at a time to
// run_calculator_step, which draws into the viewport the page's window has on
// the screen (390, 34, 630 x 468), and the texts read back from it.
#pragma once
#include <cstdint>
#include <string>

#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "pages/calculators.h"
#include "pages_fixture.h"
#include "program/edit_cursor.h"
#include "screen/frame_buffer_driver.h"
#include "screen/status_bar.h"

namespace calc_test {

inline constexpr int page_x = 390, page_y = 34;  // the HELP/CALC window on the screen

struct calculator_fixture : pages_fixture {
  void show(int16_t calc) {
    select_calculator(calc);
    screen_restart_flag = -2;
    step(0);
  }
  void step(int16_t key) {
    current_key = key;
    run_calculator_step();
  }
  void type(const char* text) {
    for (const char* p = text; *p; ++p) step(int16_t(*p));
  }
  // Types text with the cursor on field f (the lathe's turning tab counts its
  // cursor from 1) and enters it with key.
  void enter(int16_t f, const char* text, int16_t key = KWRITE) {
    calculator_field = f;
    type(text);
    step(key);
  }
  // n characters of the text map at text cell (col, row) of the page viewport.
  static std::string cell(int col, int row, int n) {
    return std::string(&screen_text_map[page_y / 14 + row][page_x / 8 + col], size_t(n));
  }
  static std::string message() { return message_line_text; }
};

}  // namespace calc_test
