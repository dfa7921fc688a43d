// Shared set-up of the screen tests: a fresh frame-buffer driver on a white
// screen, and test fonts written straight into the font area.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "emulator/memory_images.h"
#include "emulator/screen_output.h"
#include "executive/alarms.h"
#include "executive/control_ram.h"
#include "screen/fonts.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"

namespace screen_test {

// Fresh control RAM and a fresh screen as start-up leaves it, fonts cleared,
// glyph drawing off.
inline void fresh_screen() {
  reset_control_ram();
  std::memset(font_area, 0, 64 * 1024);
  install_fonts();
  std::memset(frame_buffer_shadow, 0xA5, sizeof frame_buffer_shadow);  // sentinel below row 767 too
  init_graphics(1);
  set_colour(default_colour_attribute);
  disable_glyph_drawing();
  clear_wide_text_language();
  screen_rect_assertions = 0;
}

// Writes a font record (numbers native, as after loading) at `offset` in the
// font area: rows of each glyph come from `row_bits(code, row)`.
inline uint32_t put_test_font(uint32_t offset, const char* name, uint16_t height, uint16_t width, uint16_t first,
                              uint16_t last, const std::function<uint16_t(uint16_t, int)>& row_bits,
                              uint8_t charset = 0) {
  uint8_t* r = font_area + offset;
  uint32_t glyphs = uint32_t(last - first + 1);
  uint32_t size = font_record_size(glyphs, height);
  std::memset(r, 0, size);
  std::memset(r, ' ', 11);
  uint32_t length = size - 3;
  std::memcpy(r + 12, &length, 4);
  std::memcpy(r + 16, "__ZELK__FONT___", 15);
  std::memcpy(r + 32, name, std::min<size_t>(std::strlen(name), 15));
  std::memcpy(r + 48, "VER TEST", 8);
  auto put16 = [&](int off, uint16_t v) { std::memcpy(r + off, &v, 2); };
  put16(246, width);
  put16(248, height);
  r[256] = charset;
  put16(258, 1);
  put16(260, uint16_t(glyphs));
  uint8_t* seg = r + 328;
  std::memcpy(seg, "Segment 0", 9);
  seg[16] = charset;
  std::memcpy(seg + 18, &glyphs, 2);
  std::memcpy(seg + 24, &first, 2);
  std::memcpy(seg + 26, &last, 2);
  uint8_t* g = seg + 40;
  for (uint32_t c = first; c <= last; ++c) {
    g[0] = uint8_t(height);
    g[1] = uint8_t(width);
    for (int row = 0; row < height; ++row) {
      uint16_t bits = row_bits(uint16_t(c), row);
      g[2 + 2 * row] = uint8_t(bits >> 8);
      g[3 + 2 * row] = uint8_t(bits);
    }
    g += 2 * height + 2;
  }
  return offset + size;
}

inline void put_end_marker(uint32_t offset) { std::memcpy(font_area + offset, "__ZELK__FEND__ ", 16); }

// Installs one test font of the given shape and makes it the default and current font.
inline void use_test_font(uint16_t height, uint16_t width, uint16_t first, uint16_t last,
                          const std::function<uint16_t(uint16_t, int)>& row_bits) {
  std::memset(font_area, 0, 64 * 1024);
  uint32_t end = put_test_font(16, "testfont", height, width, first, last, row_bits);
  put_end_marker(end);
  install_fonts();
  set_default_font(&font_select_table[0]);
  set_fallback_font(&font_select_table[0]);
  select_font(&font_select_table[0]);
}

inline uint8_t pixel(int x, int y) { return frame_buffer_shadow[y * 1024 + x]; }

}  // namespace screen_test
