// The scan for the start of the language list in the flash text area: the
// "__T__END" record, then the "__T__FLS" marker; the list starts at the
// marker's NUL (MILL) or just behind it (LATHE). Areas that lack one marker
// or the other, or hold one cut by the end of the area, leave the list at
// the end of the area and are never read beyond it.
#include <gtest/gtest.h>

#include <cstring>

#include "config.h"
#include "emulator/memory_images.h"
#include "screen/languages.h"

namespace {

const uint8_t* area_end() { return get_language_area_end() + 1; }

struct FlashTextStart : ::testing::Test {
  void SetUp() override { std::memset(flash_image, '_', flash_image_size); }  // every byte a candidate
  void TearDown() override { std::memset(flash_image, 0xFF, flash_image_size); }
  static void put(const uint8_t* at, const char* text) {
    std::memcpy(const_cast<uint8_t*>(at), text, std::strlen(text) + 1);
  }
};

TEST_F(FlashTextStart, FindsTheListBehindItsMarker) {
  put(flash_image + 100, "__T__END");
  put(flash_image + 120, "__T__FLS");
  locate_language_list();
  EXPECT_EQ(language_list_start, flash_image + (is_mill ? 128 : 129));
}

TEST_F(FlashTextStart, MissingOrCutMarkersLeaveTheListAtTheEnd) {
  const uint8_t* end = area_end();
  ASSERT_LE(end, flash_image + flash_image_size);
  struct row {
    const char* what;
    int32_t end_marker_back;  // bytes before the area end, 0 none
    int32_t list_marker_back;
  } rows[] = {
      {"neither marker", 0, 0},
      {"no end marker", 0, 40},
      {"no list marker", 60, 0},
      {"the end record cut by the area end", 12, 0},
      {"the list marker in the last 8 bytes", 60, 8},
      {"the list marker with no byte behind it", 60, is_mill ? 7 : 8},
  };
  for (const row& r : rows) {
    SetUp();
    // A marker placed closer to the end than its 8 bytes is cut there: only what fits is written.
    const auto place = [end](int32_t back, const char* marker) {
      if (back) std::memcpy(const_cast<uint8_t*>(end - back), marker, size_t(back < 8 ? back : 8));
    };
    place(r.end_marker_back, "__T__END");
    place(r.list_marker_back, "__T__FLS");
    locate_language_list();
    EXPECT_EQ(language_list_start, end) << r.what;
  }
}

}  // namespace
