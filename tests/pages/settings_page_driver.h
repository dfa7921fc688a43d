// Drives the SETTINGS page as the screen pass does: opens its window, feeds
// it keys one pass at a time and types into the input line.
#pragma once

#include <cstdint>

#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "pages/settings_page.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"

struct settings_page_driver {
  screen_window_rec* rec = nullptr;

  // The page's window made current and drawn, then entered from its tab strip.
  void open_settings_page() {
    current_page = PAGE_SETTINGS;
    rec = find_screen_window(PAGE_SETTINGS);
    set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
    rec->drawn = 0;
    pass(0);
    rec->drawn = 255;
    pass(0);        // onto the tab strip
    pass(KWRITE);   // into the first group
    pass(0);
  }
  // One screen pass of the page with key (0: none).
  void pass(int16_t key) {
    if (key) filter_settings_key(key);
    draw_settings_page(rec);
    rec->redraw = 0;
  }
  // Each character typed into the input line, a pass per character.
  void type(const char* text) {
    for (const char* p = text; *p; ++p) {
      input_line[input_line_length++] = *p;
      input_line[input_line_length] = 0;
      pass(*p);
    }
  }
};
