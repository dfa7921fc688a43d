// Helpers of the language tests: a small font record so a language can be
// installed without the built-in fonts, and the generated test blocks.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config.h"
#include "emulator/memory_images.h"
#include "executive/alarms.h"
#include "screen/format.h"
#include "screen/fonts.h"

// Writes one 8 x 14 font of character set 0 (codes 32..1169, blank glyphs)
// and the end marker into the font area, then installs the fonts.
inline void install_test_font() {
  std::memset(font_area, 0, 0x10000);
  const uint32_t glyphs = 1138, height = 14;
  const uint32_t total = font_record_size(glyphs, height);
  uint8_t* h = font_area;
  std::memset(h, ' ', 11);
  const uint32_t length = total - 3;  // glyph data ends at length + 1, the check word follows
  std::memcpy(h + font_length_offset, &length, 4);
  std::memcpy(h + font_marker_offset, "__ZELK__FONT___", 16);
  std::memcpy(h + font_name_offset, "testfont14", 10);
  auto put16 = [](uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); };
  put16(h + font_width_offset, 8);
  put16(h + font_height_offset, uint16_t(height));
  put16(h + font_segments_offset, 1);
  put16(h + font_glyphs_offset, uint16_t(glyphs));
  uint8_t* s = h + font_header_size;
  std::memcpy(s, "Segment 0", 9);
  put16(s + segment_glyphs_offset, uint16_t(glyphs));
  put16(s + segment_first_offset, 32);
  put16(s + segment_last_offset, 1169);
  uint8_t* g = s + font_segment_size;
  for (uint32_t i = 0; i < glyphs; ++i) {
    g[i * (2 * height + 2)] = uint8_t(height);
    g[i * (2 * height + 2) + 1] = 8;
  }
  std::memcpy(h + total, "__ZELK__FEND__ ", 16);
  install_fonts();
}

inline std::vector<uint8_t> read_binary(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::string generated(const std::string& file) {
  return std::string(ZELK_BINARY_DIR) + "/resources/" + config_name + "/" + file;
}

// The five version digits a language file carries ("16.01" of "VER M16.01X" as "1601").
inline std::string version_prefix() {
  const char* v = get_version_text();
  return {v[4], v[5], v[6], v[8], v[9]};
}

// A generated test block whose language letters (bytes 10 and 11) name code.
inline std::string test_block(const char* file, const char* code) {
  std::vector<uint8_t> b = read_binary(generated(file));
  b[10] = uint8_t(code[0]);
  b[11] = uint8_t(code[1]);
  return std::string(b.begin(), b.end());
}

// How often alarm n stands in the alarm history.
inline int history_count(int16_t n) {
  int count = 0;
  for (int i = 0; i < alarm_history_size; ++i) count += alarm_history[i] == n;
  return count;
}

inline uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
