// Fonts: the generated built-in font records, the font area loader with its
// checks, the start-up scan with damaged records, font choice, and a sample
// sheet of the three fonts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/resources.h"
#include "screen/dual_text.h"
#include "screen_support.h"

using namespace screen_test;
namespace fs = std::filesystem;

namespace {

uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

std::vector<uint8_t> resource(int32_t number) {
  uint32_t size = 0;
  const uint8_t* p = find_host_resource(number, &size);
  return p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

// A folder of font files for one test, removed afterwards.
struct font_folder {
  fs::path path;
  font_folder() {
    char tmpl[] = "/tmp/zelk-fonts-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~font_folder() { fs::remove_all(path); }
  void add(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

constexpr uint32_t builtin_bytes = 34510 + 41338 + 48166;

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    std::memset(font_area, 0, font_area_size);
  }
};

TEST_F(Fonts, GeneratedRecordsHaveTheSizesOfTheirGlyphCount) {
  struct row {
    int32_t number;
    const char* name;
    uint16_t width, height;
  };
  const row rows[] = {{3000, "zfixed14", 8, 14}, {3001, "zfixed17", 10, 17}, {3002, "zfixed20", 12, 20}};
  for (const row& r : rows) {
    std::vector<uint8_t> f = resource(r.number);
    ASSERT_EQ(f.size(), font_record_size(1138, r.height)) << r.number;
    EXPECT_EQ(f.size(), std::vector<size_t>({34510, 41338, 48166})[size_t(r.number - 3000)]);
    EXPECT_EQ(be32(f.data() + 12), f.size() - 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 16)), "__ZELK__FONT___");
    EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 32), r.name);
    EXPECT_EQ(be16(f.data() + 246), r.width);
    EXPECT_EQ(be16(f.data() + 248), r.height);
    EXPECT_EQ(f[256], 0);
    EXPECT_EQ(be16(f.data() + 258), 1);
    EXPECT_EQ(be16(f.data() + 260), 1138);
    EXPECT_EQ(be16(f.data() + 328 + 24), 32);
    EXPECT_EQ(be16(f.data() + 328 + 26), 1169);
    std::string notices(reinterpret_cast<const char*>(f.data() + 64), 176);
    EXPECT_NE(notices.find("Public domain font."), std::string::npos);
    // Each glyph leads with its height and width.
    EXPECT_EQ(f[368], r.height);
    EXPECT_EQ(f[369], r.width);
  }
  EXPECT_EQ(resource(2004).size(), 20u);
}

TEST_F(Fonts, BuiltInFontsLoadAndInstallAsFontsZeroToTwo) {
  font_folder none;
  EXPECT_EQ(load_fonts_from(none.path.c_str()), builtin_bytes + 20);
  EXPECT_EQ(std::memcmp(font_area + builtin_bytes, "__ZELK__FEND__", 14), 0);
  install_fonts();
  ASSERT_EQ(font_count, 3);
  const int32_t heights[3] = {14, 17, 20}, widths[3] = {8, 10, 12};
  uint32_t offset = 0;
  for (int i = 0; i < 3; ++i) {
    const font_select_rec& f = font_select_table[i];
    EXPECT_EQ(f.height, heights[i]);
    EXPECT_EQ(f.width, widths[i]);
    EXPECT_EQ(f.first_code, 32);
    EXPECT_EQ(f.last_code, 1169);
    EXPECT_EQ(f.header, font_slots[i]);
    EXPECT_EQ(f.glyphs, font_area + offset + 368);
    // The stored check word is the one the scan computes.
    uint32_t length;
    std::memcpy(&length, font_area + offset + 12, 4);
    EXPECT_EQ(font_checks[i], le16(font_area + offset + length + 1)) << i;
    offset += length + 3;
  }
  EXPECT_EQ(font_select_table[3].height, 0);
  // The scan's last message names the last font; no check word differed.
  std::string row52(reinterpret_cast<char*>(text_char_plane) + 52 * 128, 32);
  EXPECT_EQ(row52, "zfixed20 BITMAP FOUND           ");
}

TEST_F(Fonts, ChoosingFonts) {
  font_folder none;
  load_fonts_from(none.path.c_str());
  install_fonts();
  select_startup_fonts();
  EXPECT_EQ(get_default_font(), &font_select_table[0]);
  EXPECT_EQ(get_fallback_font(), &font_select_table[0]);
  struct row {
    int32_t height, width;
    uint8_t charset;
    int best, for_charset;  // table index, -1 for null
  };
  const row rows[] = {
      {17, 10, 0, 1, 1},  // score 16
      {16, 10, 0, 1, 2},  // 13 against 10; no height 16: the last font of the set
      {20, 12, 0, 2, 2},
      {14, 8, 5, 0, -1},  // no font of set 5
  };
  for (const row& r : rows) {
    font_query_rec q{r.height, r.width, 1, {0, 0, 0}, r.charset};
    EXPECT_EQ(find_best_font(&q), &font_select_table[r.best]) << r.height << "x" << r.width;
    font_select_rec* f = find_font_for_charset(&q);
    EXPECT_EQ(f, r.for_charset < 0 ? nullptr : &font_select_table[r.for_charset]) << r.height << "x" << r.width;
  }
  font_select_rec outside{};
  EXPECT_EQ(select_font(&outside), get_default_font());
  EXPECT_EQ(select_font(nullptr), get_default_font());  // no current font yet
  EXPECT_EQ(select_font(&font_select_table[2]), nullptr);
  EXPECT_EQ(select_font(nullptr), &font_select_table[2]);
  restore_font(&font_select_table[0]);
  EXPECT_EQ(select_font(nullptr), &font_select_table[0]);
  uint16_t first, last;
  const uint8_t* glyphs;
  EXPECT_EQ(get_font_code_range(1, &first, &last, &glyphs), 0);
  EXPECT_EQ(glyphs, font_select_table[1].glyphs);
  EXPECT_EQ(get_font_code_range(7, &first, &last, &glyphs), 1);
  EXPECT_EQ(glyphs, font_select_table[0].glyphs);
  EXPECT_EQ(get_font_slot(60), nullptr);
}

TEST_F(Fonts, LanguageFontAndWideFlag) {
  font_folder none;
  load_fonts_from(none.path.c_str());
  install_fonts();
  uint8_t block[328] = {};
  auto set16 = [&](int off, uint16_t v) { std::memcpy(block + off, &v, 2); };
  set16(246, 8);
  set16(248, 14);
  std::memcpy(block + 16, "__T__ENGLISH", 12);
  EXPECT_EQ(select_language_font(block), font_slots[0]);
  EXPECT_EQ(is_wide_text_language(), 0);
  EXPECT_EQ(language_cell_width, 8);
  std::memcpy(block + 16, "__T__GERMAN\0", 12);
  set16(246, 12);
  set16(248, 20);
  EXPECT_EQ(select_language_font(block), font_slots[2]);
  EXPECT_EQ(is_wide_text_language(), 1);
  EXPECT_EQ(language_cell_width, 16);
  block[256] = 5;
  EXPECT_EQ(select_language_font(block), nullptr);
  EXPECT_EQ(alarm_count, 1);  // 807
  clear_wide_text_language();
  language_cell_width = 8;
}

TEST_F(Fonts, ValidationLimits) {
  struct row {
    uint16_t width, height, first, last;
    bool valid;
  };
  const row rows[] = {{8, 14, 32, 1169, true},  {16, 45, 32, 126, true}, {17, 14, 32, 1169, false},
                      {7, 14, 32, 1169, false}, {8, 10, 32, 1169, false}, {8, 46, 32, 1169, false},
                      {8, 14, 32, 125, false},  {8, 14, 31, 1169, false}, {8, 14, 200, 200, false}};
  for (const row& r : rows) {
    uint8_t header[328] = {}, seg[40] = {};
    uint16_t glyphs = 10;
    std::memcpy(header + 246, &r.width, 2);
    std::memcpy(header + 248, &r.height, 2);
    std::memcpy(header + 260, &glyphs, 2);
    std::memcpy(seg + 24, &r.first, 2);
    std::memcpy(seg + 26, &r.last, 2);
    EXPECT_EQ(validate_font(header, seg) != 0, r.valid) << r.width << "x" << r.height << " " << r.last;
  }
}

// Damaged records in the area: each is skipped, the scan moves forward and
// the good records around them install.
TEST_F(Fonts, DamagedRecordsAreSkippedAndTheScanMovesOn) {
  uint32_t at = put_test_font(0, "good1", 14, 8, 32, 127, [](uint16_t, int) { return uint16_t(0xF000); });
  // Length that puts the check word past the area.
  uint32_t bad_length = put_test_font(at, "far", 14, 8, 32, 127, [](uint16_t, int) { return uint16_t(0); });
  uint32_t huge = 0xFFFFFFF0u;
  std::memcpy(font_area + at + 12, &huge, 4);
  // A tiny length that would send the scan backwards.
  uint32_t tiny_at = bad_length;
  uint32_t after_tiny = put_test_font(tiny_at, "back", 14, 8, 32, 127, [](uint16_t, int) { return uint16_t(0); });
  uint32_t tiny = 20;
  std::memcpy(font_area + tiny_at + 12, &tiny, 4);
  // Glyph data longer than the record's length.
  uint32_t after_short = put_test_font(after_tiny, "short", 14, 8, 32, 1169, [](uint16_t, int) { return uint16_t(0); });
  uint32_t short_length = 2000;
  std::memcpy(font_area + after_tiny + 12, &short_length, 4);
  // A record that fails validation (width 17) keeps no selection record.
  uint32_t after_wide = put_test_font(after_short, "wide17", 14, 17, 32, 127, [](uint16_t, int) { return uint16_t(0); });
  uint32_t end = put_test_font(after_wide, "good2", 17, 10, 32, 1169, [](uint16_t, int) { return uint16_t(0); });
  put_end_marker(end);
  install_fonts();
  ASSERT_EQ(font_count, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(font_slots[0] + 32), "good1");
  EXPECT_STREQ(reinterpret_cast<const char*>(font_slots[1] + 32), "good2");
  EXPECT_EQ(font_select_table[1].height, 17);
  EXPECT_EQ(font_select_table[2].height, 0);
}

TEST_F(Fonts, AtMostSixtyFonts) {
  uint32_t at = 0;
  for (int i = 0; i < 62; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%d", i);
    at = put_test_font(at, name, 11, 8, 32, 126, [](uint16_t, int) { return uint16_t(0); });
  }
  put_end_marker(at);
  install_fonts();
  EXPECT_EQ(font_count, 60);
  EXPECT_NE(font_select_table[59].height, 0);
}

TEST_F(Fonts, NoFontsFound) {
  install_fonts();
  EXPECT_EQ(font_count, 0);
  std::string row52(reinterpret_cast<char*>(text_char_plane) + 52 * 128, 15);
  EXPECT_EQ(row52, "NO FONTS FOUND!");
}

// Font files beside the program: a good one loads after the built-in fonts;
// damaged ones are skipped whole, with nothing of them copied.
TEST_F(Fonts, CorruptedFontFilesAreSkipped) {
  std::vector<uint8_t> good = resource(3001);
  std::memcpy(good.data() + 32, "extra17\0", 8);
  std::vector<uint8_t> far_length = good;
  far_length[12] = 0x7F;  // length far beyond the file
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 5000);
  std::vector<uint8_t> too_many = good;
  too_many[328 + 26] = 0x40;  // last code 0x4091: glyphs beyond the length
  std::vector<uint8_t> no_marker = good;
  no_marker[20] = 'X';
  std::vector<uint8_t> no_segments = good;
  no_segments[258] = no_segments[259] = 0;
  font_folder dir;
  dir.add("a_far.bin", far_length);
  dir.add("b_good.BIN", good);
  dir.add("c_truncated.bin", truncated);
  dir.add("d_too_many.bin", too_many);
  dir.add("e_no_marker.bin", no_marker);
  dir.add("f_no_segments.bin", no_segments);
  dir.add("g_tiny.bin", std::vector<uint8_t>(100, '_'));
  dir.add("readme.txt", good);  // not a .bin file
  uint32_t loaded = load_fonts_from(dir.path.c_str());
  EXPECT_EQ(loaded, builtin_bytes + good.size() + 20);
  install_fonts();
  ASSERT_EQ(font_count, 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(font_slots[3] + 32), "extra17");
  EXPECT_EQ(font_select_table[3].height, 17);
}

// A built-in font that is missing or damaged stops the loading with a message
// box naming it and the error; the fonts before it stay, nothing after it
// (font files, end marker) is loaded.
TEST_F(Fonts, BadBuiltInFontStopsTheLoadingWithAMessageBox) {
  std::vector<uint8_t> damaged = resource(3001);
  damaged[20] = 'X';  // no font marker
  struct {
    int32_t number;
    bool missing;  // else damaged
    int error;
    int16_t fonts_before;
  } rows[] = {
      {3000, true, ENOENT, 0},
      {3001, true, ENOENT, 1},
      {3001, false, EINVAL, 1},
      {3002, true, ENOENT, 2},
  };
  font_folder dir;
  dir.add("a_good.bin", resource(3001));
  for (const auto& r : rows) {
    std::vector<host_resource_rec> table;
    for (const host_resource_rec* h = host_resources; h->data; ++h) {
      if (h->number != r.number) table.push_back(*h);
      else if (!r.missing) table.push_back({h->number, damaged.data(), uint32_t(damaged.size())});
    }
    table.push_back({0, nullptr, 0});
    std::memset(font_area, 0, font_area_size);
    host_resource_table = table.data();
    testing::internal::CaptureStderr();
    uint32_t loaded = load_fonts_from(dir.path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    host_resource_table = host_resources;
    EXPECT_EQ(loaded, 0u) << r.number;
    std::string box = "[Error] Could not open font resource " + std::to_string(r.number) + ": " + std::to_string(r.error);
    EXPECT_NE(err.find(box), std::string::npos) << err;
    install_fonts();
    EXPECT_EQ(font_count, r.fonts_before) << r.number;
  }
}

// A sample sheet of the three fonts, written as the screen snapshot is and
// turned into a PNG for a person to look at (tests/screen/bmp_to_png.py).
TEST_F(Fonts, SampleSheet) {
  font_folder none;
  load_fonts_from(none.path.c_str());
  install_fonts();
  select_startup_fonts();
  init_graphics(1);
  set_colour(0x07);
  fill_rect(0, 0, 1024, 768);
  enable_glyph_drawing();
  const std::u16string lines[] = {
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
      u"abcdefghijklmnopqrstuvwxyz !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
      u"\u00C0\u00C9\u00CE\u00D5\u00DC \u00E0\u00E9\u00EE\u00F5\u00FC \u00DF\u00F1\u00E7 \u0141\u0142\u0160\u0161\u017D\u017E \u00B0\u00B1\u00B5",
      u"\u0391\u0392\u0393\u0394\u03A9 \u03B1\u03B2\u03B3\u03B4\u03C9  \u0410\u0411\u0412\u0413\u042F \u0430\u0431\u0432\u0433\u044F \u0490\u0491",
      u"NO ALARM  X 12.3456  Y -0.0012  Z 0.0000  SPINDLE 1200 RPM",
  };
  int16_t y = 8;
  for (int f = 0; f < 3; ++f) {
    select_font(&font_select_table[f]);
    set_colour(f == 1 ? 0x17 : 0x07);
    for (const std::u16string& line : lines) {
      std::vector<char> text(2 * (line.size() + 2), 0);
      set_text_unit(text.data(), 0, wide_text_mark);
      for (size_t i = 0; i < line.size(); ++i) set_text_unit(text.data(), i + 1, line[i]);
      draw_text_at(text.data(), 8, y, get_foreground(), 0);
      y = int16_t(y + font_select_table[f].height + 4);
    }
    y = int16_t(y + 16);
  }
  // Inverse text at the cursor with the 14-pixel font.
  select_font(&font_select_table[0]);
  set_colour(0x47);
  goto_text_cell(1, 50);
  put_text_inverse(" INVERSE 14 ");
  goto_text_cell(20, 50);
  put_text("CURSOR TEXT 8 X 14");

  // 'A' of the 14-pixel font at (8, 8): its cross bar is set, the cell's left column is clear.
  int ink = 0;
  for (int yy = 8; yy < 22; ++yy)
    for (int xx = 8; xx < 16; ++xx) ink += pixel(xx, yy) == 0;
  EXPECT_GT(ink, 12);
  EXPECT_LT(ink, 60);
  char dump[54 * 130];
  dump_screen_text(dump, sizeof dump);
  EXPECT_NE(std::string(dump).find("CURSOR TEXT 8 X 14"), std::string::npos);

  for (int i = 0; i < 256; ++i)
    screen_palette_argb[i] = 0xFF000000u | uint32_t((i & 7) * 255 / 7) << 16 | uint32_t(((i >> 3) & 7) * 255 / 7) << 8 |
                             uint32_t(((i >> 6) & 3) * 255 / 3);
  std::string path = std::string(ZELK_BINARY_DIR) + "/tests/font_sample_sheet.bmp";
  EXPECT_TRUE(write_screen_bmp(path.c_str()));
  disable_glyph_drawing();
}

}  // namespace

// The check word of a record: each 16-bit word shifted bit by bit through the
// polynomial 0x8005, high bit first, over odd and even lengths and a carried
// start value.
TEST(FontCheck, MatchesTheBitwiseShiftOfEveryWord) {
  auto bitwise = [](const uint8_t* data, uint32_t bytes, uint16_t check) {
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
      uint16_t word;
      std::memcpy(&word, data + i, 2);
      check ^= word;
      for (int b = 0; b < 16; ++b) check = (check & 0x8000) ? uint16_t((check << 1) ^ 0x8005) : uint16_t(check << 1);
    }
    return check;
  };
  std::vector<uint8_t> data(4099);
  uint32_t seed = 12345;
  for (uint8_t& b : data) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  const struct {
    uint32_t bytes;
    uint16_t start;
  } cases[] = {{0, 0}, {1, 0x1234}, {2, 0}, {2, 0xFFFF}, {3, 0x8000}, {32, 0}, {31, 0x0001}, {4099, 0xBEEF}};
  for (const auto& c : cases)
    EXPECT_EQ(compute_font_check(data.data(), c.bytes, c.start), bitwise(data.data(), c.bytes, c.start))
        << c.bytes << " bytes from " << c.start;
  // A known value: one word 0x0001 gives the polynomial itself.
  const uint8_t one[2] = {1, 0};
  EXPECT_EQ(compute_font_check(one, 2, 0), 0x8005);
}
