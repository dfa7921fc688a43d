// Shared set-up of the debug display tests: the hidden debug display started
// on its first page in JOG, the texts its I/O pages draw recorded with their
// pixel positions, the keys that move through its tabs, and the servo data
// pages from a fresh start.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/debug_command.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/servo_pages.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "diagnostics_support.h"
#include "emulator/keys.h"
#include "diagnostics/online_monitor.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"

namespace debug_test {

struct drawn_text {
  int16_t x, y;
  std::string text;  // a 16-bit text as its low bytes
};
inline std::vector<drawn_text> drawn;

inline void record(int16_t x, int16_t y, const char* text) {
  std::string s;
  if (is_wide_text(text)) {
    for (size_t i = 1; char16_t u = get_text_unit(text, i); ++i) s += char(u);
  } else {
    s = text;
  }
  drawn.push_back({x, y, s});
}

// The text last drawn at (x, y), or "<none>".
inline std::string drawn_at(int16_t x, int16_t y) {
  std::string found = "<none>";
  for (const drawn_text& d : drawn)
    if (d.x == x && d.y == y) found = d.text;
  return found;
}

// The debug display on its first page in JOG, one pass run, then the I/O
// pages' texts recorded.
inline void start_debug_display() {
  reset_debug_windows_words();
  reset_debug_io_pages_words();
  reset_debug_command_words();
  clear_debug_state();
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  operating_mode = MODE_JOG;
  current_display = DISPLAY_DEBUG_1;
  switch_page(PAGE_DEBUG_1);
  run_screen_pass();
  debug_io_text_recorder = record;
}

// The display mode off, the recorder off and emptied.
inline void stop_debug_display() {
  debug_display_mode = 0;
  debug_io_text_recorder = nullptr;
  drawn.clear();
  second_board_present.store(0);
}

// A key handed to the page, then a pass.
inline void press(int16_t k) {
  current_key = k;
  if (page_key_handler) page_key_handler(k);
  run_screen_pass();
}

// Enters nested tab `nested` of top tab `tops` (counted in presses of KRIGHT);
// the recorder holds what the entering WRITE drew.
inline void enter_tab(int tops, int nested) {
  for (int i = 0; i < tops; ++i) press(KRIGHT);
  press(KWRITE);
  for (int i = 0; i < nested; ++i) press(KRIGHT);
  drawn.clear();
  press(KWRITE);
}

// A plain machine with the servo data pages' words, the key queue, the
// viewport and the screen's text map as a fresh start leaves them.
inline void fresh_servo_pages() {
  diag_test::plain_machine();
  reset_servo_pages_words();
  reset_servo_words();
  reset_servo_plot_words();
  reset_debug_command_words();
  clear_key_queue();
  reset_viewport();
  clear_screen_text_map();
}

}  // namespace debug_test
