// The control address map: accesses at the start and end of each area and
// across its end, the read-only language area, and random monitor command
// lines that never reach a byte outside the map.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "diagnostics/address_map.h"
#include "diagnostics/online_monitor.h"
#include "emulator/memory_images.h"
#include "executive/control_ram.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "screen/frame_buffer_driver.h"
#include "screen/screen_pass.h"

namespace {

constexpr uint32_t text_plane_end = ADDRESS_TEXT_PLANE + text_plane_size;
constexpr uint32_t debug_end = ADDRESS_DEBUG_VARIABLES + sizeof(debug_variables_rec);

uint32_t language_end() {
  return ADDRESS_LANGUAGE + (memory_area_table.language.last - memory_area_table.language.first + 1);
}

struct AddressMap : ::testing::Test {
  void SetUp() override { reset_control_ram(); }
};

}  // namespace

TEST_F(AddressMap, AccessesAtTheEdgesOfEachArea) {
  const uint32_t lang_end = language_end();
  const struct { uint32_t address; int width; bool read_ok, write_ok; } rows[] = {
      // battery-backed area 0..0x2FFFFF
      {0, 1, true, true},                  {0, 4, true, true},
      {0x2FFFFF, 1, true, true},           {0x2FFFFE, 2, true, true},
      {0x2FFFFC, 4, true, true},           {0x2FFFFF, 2, false, false},
      {0x2FFFFD, 4, false, false},         {0x300000, 1, false, false},
      // text character plane
      {ADDRESS_TEXT_PLANE - 1, 1, false, false}, {ADDRESS_TEXT_PLANE, 1, true, true},
      {text_plane_end - 2, 2, true, true}, {text_plane_end - 1, 2, false, false},
      {text_plane_end, 1, false, false},
      // debug variables
      {ADDRESS_DEBUG_VARIABLES, 4, true, true}, {debug_end - 4, 4, true, true},
      {debug_end - 3, 4, false, false},    {debug_end, 1, false, false},
      // language area: read only
      {ADDRESS_LANGUAGE, 1, true, false},  {lang_end - 4, 4, true, false},
      {lang_end - 1, 2, false, false},     {lang_end, 1, false, false},
      // nowhere
      {0x7FFFFF, 1, false, false},         {0xFFFFFFFF, 1, false, false},
      {0xFFFFFFFE, 4, false, false},
  };
  for (const auto& r : rows) {
    uint32_t v = 0;
    int16_t read = r.width == 1 ? read_address_byte(r.address, reinterpret_cast<uint8_t*>(&v))
                   : r.width == 2 ? read_address_word(r.address, reinterpret_cast<uint16_t*>(&v))
                                  : read_address_long(r.address, &v);
    int16_t write = r.width == 1 ? write_address_byte(r.address, 0x5A)
                    : r.width == 2 ? write_address_word(r.address, 0x5A5A)
                                   : write_address_long(r.address, 0x5A5A5A5A);
    EXPECT_EQ(read == 0, r.read_ok) << std::hex << r.address << " width " << r.width;
    EXPECT_EQ(write == 0, r.write_ok) << std::hex << r.address << " width " << r.width;
  }
}

// The search finds the first place upwards from the address where a whole
// word of the width lies inside the area and holds the value (a word crossing
// the area's end is not found); a value wider than the word is never found.
TEST_F(AddressMap, SearchFindsTheFirstWholeWordInsideItsArea) {
  // The text plane full of a few byte values, so that partial matches come often.
  std::mt19937 random(7);
  for (uint32_t a = ADDRESS_TEXT_PLANE; a < text_plane_end; ++a)
    ASSERT_EQ(write_address_byte(a, uint8_t(random() % 4)), 0);
  ASSERT_EQ(write_address_word(text_plane_end - 2, 0x0504), 0);
  const auto word_at = [](uint32_t a, uint32_t width) {
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t l = 0;
    if (width == 1) return read_address_byte(a, &b) == 0 ? uint32_t(b) : ~0u;
    if (width == 2) return read_address_word(a, &w) == 0 ? uint32_t(w) : ~0u;
    return read_address_long(a, &l) == 0 ? l : ~0u;
  };
  const auto first_match = [&](uint32_t from, uint32_t value, uint32_t width) {
    for (uint32_t a = from; a + width <= text_plane_end; ++a)
      if (word_at(a, width) == value) return a;
    return text_plane_end;
  };
  const struct { uint32_t value, width; } cases[] = {
      {0, 1},      {3, 1},      {4, 1},      {5, 1},          {0x100, 1},      {0x0201, 2},
      {0x0504, 2}, {0x0405, 2}, {0x10000, 2}, {0x03020100, 4}, {0x05040000, 4}, {0x05040302, 4},
  };
  for (const auto& c : cases)
    for (uint32_t from : {ADDRESS_TEXT_PLANE, ADDRESS_TEXT_PLANE + 1, text_plane_end - 5, text_plane_end - 2,
                          text_plane_end - 1})
      EXPECT_EQ(search_address_area(from, c.value, c.width), first_match(from, c.value, c.width))
          << std::hex << c.value << " width " << c.width << " from " << from;
  EXPECT_EQ(search_address_area(text_plane_end - 2, 0x0504, 2), text_plane_end - 2);
  // The last word of the battery-backed area, found from its start.
  ASSERT_EQ(write_address_long(0x2FFFFC, 0xA5C3E17F), 0);
  EXPECT_EQ(search_address_area(0, 0xA5C3E17F, 4), 0x2FFFFCu);
  EXPECT_EQ(search_address_area(0x7FFFFF, 0, 1), 0u);  // no area holds the address
}

TEST_F(AddressMap, AddressesNameTheirBytes) {
  ASSERT_EQ(write_address_long(0x1000, 0x11223344), 0);
  uint32_t l;
  std::memcpy(&l, bbu_image + 0x1000, 4);
  EXPECT_EQ(l, 0x11223344u);  // host order
  ASSERT_EQ(write_address_byte(ADDRESS_TEXT_PLANE + 130, 'Q'), 0);
  EXPECT_EQ(text_char_plane[130], 'Q');
  ASSERT_EQ(write_address_word(ADDRESS_DEBUG_VARIABLES + 10, 0x1234), 0);
  EXPECT_EQ(debug_variables.debug_flagS2, 0x1234);
  ASSERT_EQ(write_address_long(ADDRESS_DEBUG_VARIABLES + 56 + 8, 9), 0);
  EXPECT_EQ(debug_variables.error_counters[2], 9);
  uint8_t b = 0;
  ASSERT_EQ(read_address_byte(ADDRESS_LANGUAGE + 5, &b), 0);
  EXPECT_EQ(b, flash_image[memory_area_table.language.first + 5]);
  EXPECT_EQ(address_area_end(0x1234), 0x300000u);
  EXPECT_EQ(address_area_end(0x500000), 0u);
}

// Random command lines, every letter, long and bad hexadecimal numbers and
// separators, on an unlocked monitor with the queries on: nothing crashes
// (run it under AddressSanitizer) and no byte outside the map changes.
TEST_F(AddressMap, RandomCommandLinesStayInsideTheMap) {
  set_setting(SETTING_MACHINE_DATA_COLLECT, 1);
  monitor_unlock_count = MONITOR_UNLOCKED;
  // A clean snapshot of what lies outside the map.
  static uint8_t bbu_tail[bbu_image_size - bbu_area_size];
  static uint8_t flash_copy[flash_image_size];
  static uint8_t attr_copy[text_plane_size];
  std::memcpy(bbu_tail, bbu_image + bbu_area_size, sizeof bbu_tail);
  std::memcpy(flash_copy, flash_image, sizeof flash_copy);
  std::memcpy(attr_copy, text_attr_plane, sizeof attr_copy);

  std::mt19937 rng(6302);
  const char pieces[][12] = {"0", "1", "F", "FF", "2FFFFF", "300000", "800000", "801B7F", "900000", "A00000",
                             "FFFFFFFF", "123456789", "G", "-", "7FFFFFFF", "1B80", "4C", " ", ",", "  ", "1.5", "x"};
  int16_t keys = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line(1, char('A' + rng() % 26));
    const int n = int(rng() % 6);
    for (int k = 0; k < n; ++k) line += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    if (rng() % 8 == 0) line += char(rng() % 256);
    if (line[0] == 'G' || line[0] == 'T' || line[0] == 'V') continue;  // dumps: tested on their own
    line.resize(std::min<size_t>(line.size(), monitor_line_limit));
    std::memset(monitor_line, 0, sizeof monitor_line);
    std::memcpy(monitor_line, line.data(), line.size());
    keys = int16_t(keys + run_monitor_command());
  }
  EXPECT_EQ(std::memcmp(bbu_tail, bbu_image + bbu_area_size, sizeof bbu_tail), 0);
  EXPECT_EQ(std::memcmp(flash_copy, flash_image, sizeof flash_copy), 0);
  EXPECT_EQ(std::memcmp(attr_copy, text_attr_plane, sizeof attr_copy), 0);
}
