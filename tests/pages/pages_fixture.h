// A clean control for the operator-page tests: fresh RAM, a zeroed
// battery-backed image, the frame-buffer screen with the built-in fonts and
// English texts, tick 0, MEM mode, and every axis scaled so that one motor
// count is one axis unit. Helpers read the text map at a window's client
// pixel and place a window as the screen pass would.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "emulator/memory_images.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/units.h"

struct pages_fixture : ::testing::Test {
  void SetUp() override {
    std::memset(bbu_image, 0, bbu_image_size);
    pages_test::fresh_pages();
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1000);
      axis_unit_scale[a] = 1000;
      for (auto& w : axis_position_regs[a]) w.store(0);
    }
    controller_mailbox.pending.store(0);
    controller_device_command.store(0);
  }
  // Places rec's window at its screen position as the screen pass does, drawn in full.
  static void open_window(screen_window_rec* rec) {
    set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
    create_window(&rec->window, "", 0, 0, 0, 0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_highlight(&rec->window, 0, 255);
    draw_window(&rec->window, -1);
  }
  // n characters of the text map from the cell under client pixel (x, y) of rec's window.
  static std::string text_at(const screen_window_rec* rec, int x, int y, int n) {
    const int px = rec->x + rec->window.client_x0 + x, py = rec->y + rec->window.client_y0 + y;
    return std::string(&screen_text_map[py / 14][px / 8], size_t(n));
  }
  // Pixels of colour c in the w x h box at client pixel (x, y) of rec's window.
  static int pixels_of(const screen_window_rec* rec, int x, int y, int w, int h, uint8_t c) {
    int n = 0;
    for (int r = 0; r < h; ++r)
      for (int col = 0; col < w; ++col)
        n += pages_test::px(rec->x + rec->window.client_x0 + x + col, rec->y + rec->window.client_y0 + y + r) == c;
    return n;
  }
};
