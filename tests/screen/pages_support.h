// Shared set-up of the page framework tests: a fresh frame-buffer screen with
// the built-in fonts, a clean page state, region snapshots written as PPM
// files (tools/ppm_to_png.py turns them into PNG for viewing) and a hash of a
// screen region for golden checks.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "screen/languages.h"
#include "screen/fonts.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/widget_support.h"
#include "screen_support.h"

namespace pages_test {

// A white screen with the real built-in fonts, glyph drawing on, and the
// page framework in its start state.
inline void fresh_pages() {
  screen_test::fresh_screen();
  std::memset(font_area, 0, 64 * 1024);
  load_fonts_from("fonts-none");  // the three built-in fonts only
  install_fonts();
  select_startup_fonts();
  std::memset(flash_image, 0xFF, flash_image_size);  // the built-in English block only
  load_languages_from("languages-none");
  load_bitmap_resource();
  set_setting(82, 0);
  set_setting(SETTING_BACKGROUND_COLOR, 235);  // the factory default
  choose_language();
  enable_glyph_drawing();
  set_colour(default_colour_attribute);
  fill_screen_rect(0, 0, 1024, 768, 255);
  clear_screen_text_map();
  reset_screen_pass();
  reset_status_bar();
  close_all_popups(0);
  operating_mode = MODE_MEM;
  tick_count.store(0);
}

inline uint8_t px(int x, int y) { return frame_buffer[y * 1024 + x]; }

// FNV-1a over a screen region, row by row.
inline uint64_t region_hash(int x, int y, int w, int h) {
  uint64_t hash = 1469598103934665603ull;
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) {
      hash ^= frame_buffer[r * 1024 + c];
      hash *= 1099511628211ull;
    }
  return hash;
}

// Writes a screen region through the 3-3-2 palette as a binary PPM into the
// build folder's pages-snapshots directory; returns the path.
inline std::string save_region(const char* name, int x, int y, int w, int h) {
  std::string dir = std::string(ZELK_BINARY_DIR) + "/pages-snapshots";
  std::string mk = "mkdir -p '" + dir + "'";
  if (std::system(mk.c_str()) != 0) return "";
  std::string path = dir + "/" + name + ".ppm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) {
      uint8_t b = frame_buffer[r * 1024 + c];
      uint8_t rgb[3] = {uint8_t((b & 7) * 255 / 7), uint8_t(((b >> 3) & 7) * 255 / 7), uint8_t((b >> 6) * 255 / 3)};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
  return path;
}

// The text map row as a string, trailing blanks cut.
inline std::string text_row(int row) {
  std::string s(screen_text_map[row], 128);
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

inline std::string screen_text() {
  static char buffer[54 * 130 + 1];
  dump_screen_text(buffer, sizeof buffer);
  return buffer;
}

}  // namespace pages_test
