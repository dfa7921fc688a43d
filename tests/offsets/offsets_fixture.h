// A clean control for the offsets tests: fresh RAM, a zeroed battery-backed
// image with a valid offsets check word, the frame-buffer screen with the
// built-in fonts and English texts, inch units, every axis scaled so that one
// motor count is one axis unit, and the PROGRAM TOOL OFFSETS page current.
// Keys go the way of a main-loop pass: the question is dropped by a
// non-character key, the input-line editor takes characters, the page's key
// function the rest, then the page draws.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "executive/controller_registers.h"
#include "executive/display_keys.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "interpreter/execution.h"
#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_offsets_page.h"
#include "program/directory.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

struct offsets_fixture : ::testing::Test {
  screen_window_rec* rec = nullptr;

  void SetUp() override {
    std::memset(bbu_image, 0, bbu_image_size);
    pages_test::fresh_pages();
    clear_program_memory();  // a sound program store for the resets of NEXT TOOL
    clear_key_queue();
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1000);
      axis_unit_scale[a] = 1000;
      for (auto& w : axis_position_regs[a]) w.store(0);
    }
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    set_setting(SETTING_DIMENSIONING, 0);
    renew_offset_check_word();
    operating_mode = MODE_JOG;
    current_display = DISPLAY_JOG_OFFSET;
    switch_page(PAGE_JOG_OFFSETS);
    rec = find_screen_window(PAGE_JOG_OFFSETS);
    draw();
  }

  void (*draw_page)(screen_window_rec*) = draw_tool_offsets_page;

  // Another page current instead, drawn once.
  void show_page(int16_t page, void (*draw_function)(screen_window_rec*)) {
    switch_page(page);
    rec = find_screen_window(page);
    draw_page = draw_function;
    draw();
  }

  // One draw pass of the page, placed as the screen pass places it.
  void draw() {
    set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
    draw_page(rec);
    rec->drawn = 255;
    rec->redraw = 0;
  }

  // One key through a main-loop pass's key steps and the page's draw pass.
  void press(int16_t key) {
    current_key = key;
    if (offset_confirm_answer && (key < 32 || key > 127)) offset_confirm_answer = 0;
    current_key = filter_key_through_input_line(key);
    draw();
    last_key = key;
    current_key = 0;
  }
  void type(const char* text) {
    for (const char* p = text; *p; ++p) press(int16_t(*p));
  }
  static bool check_word_valid() { return uint16_t(table_check_words[CHECK_OFFSETS]) == uint16_t(~offset_tables_crc()); }
  // The message line's text.
  static std::string message() { return message_line_text; }
  // The text map of the page's client row at pixel y, from client pixel x, n cells.
  std::string text_at(int x, int y, int n) const {
    const int px = rec->x + rec->window.client_x0 + x, py = rec->y + rec->window.client_y0 + y;
    return std::string(&screen_text_map[py / 14][px / 8], size_t(n));
  }
  std::string row_text(int row) const { return text_at(0, 38 + row * 16 + 1, 76); }
};
