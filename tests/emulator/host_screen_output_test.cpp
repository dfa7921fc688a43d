/*
 * Checks how the bytes of the 1024 by 768 screen turn into colours, a bitmap file and colour
 * codes. The tests put pixels straight into frame_buffer_shadow and compare what the output
 * functions make of them. Buffer, palette and assertion counter are globals, so a test writes the
 * pixels it reads and counts from a starting value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "../support/temp_dir.h"
#include "emulator/screen_output.h"

// Red takes bits 0 to 2 of the index, green bits 3 to 5 and blue bits 6 and 7, so full green is 7
// << 3 = 56 and full blue 3 << 6 = 192.
TEST(HostScreenOutput, PaletteIsThreeThreeTwo) {
  create_frame_buffers();
  EXPECT_EQ(screen_palette_argb[255], 0xFFFFFFFFu);
  EXPECT_EQ(screen_palette_argb[0], 0xFF000000u);
  EXPECT_EQ(screen_palette_argb[7], 0xFFFF0000u);   // red
  EXPECT_EQ(screen_palette_argb[56], 0xFF00FF00u);  // green
  EXPECT_EQ(screen_palette_argb[192], 0xFF0000FFu); // blue
  EXPECT_EQ(screen_palette_argb[1], 0xFF240000u);   // 255 / 7 truncated
}

TEST(HostScreenOutput, RectangleChecksAtTheEdges) {
  int before = screen_rect_assertions;
  show_screen_rect(0, 0, 1024, 768);
  show_screen_rect(1000, 700, 24, 68);
  EXPECT_EQ(screen_rect_assertions, before);
  show_screen_rect(1, 0, 1024, 768);
  EXPECT_EQ(screen_rect_assertions, before + 1);
  // Left and top both lie outside, and each counts once: two more.
  show_screen_rect(-5, -5, 10, 10);
  EXPECT_EQ(screen_rect_assertions, before + 3);
}

TEST(HostScreenOutput, SnapshotMatchesTheScreen) {
  temp_dir dir;
  create_frame_buffers();
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) frame_buffer_shadow[y * 1024 + x] = uint8_t(x ^ (y * 3));
  frame_buffer_shadow[800 * 1024] = 99;  // beyond the visible rows: not in the file
  std::string name = dir.file("snap.bmp");
  ASSERT_TRUE(write_screen_bmp(name.c_str()));
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> f(std::istreambuf_iterator<char>(in), {});
  // 54 header bytes, 256 palette entries of 4 bytes and 786432 pixels. Fatal, because the checks
  // below index into f.
  ASSERT_EQ(f.size(), 787510u);
  auto u32 = [&](size_t o) { return f[o] | f[o + 1] << 8 | f[o + 2] << 16 | uint32_t(f[o + 3]) << 24; };
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(u32(2), 787510u);
  EXPECT_EQ(u32(10), 1078u);
  EXPECT_EQ(u32(18), 1024u);
  EXPECT_EQ(u32(22), 768u);
  EXPECT_EQ(f[28], 8);
  // Palette entry 7 is red (blue, green, red, 0).
  EXPECT_EQ(f[54 + 28 + 2], 255);
  EXPECT_EQ(f[54 + 28 + 0], 0);
  // Rows are stored bottom-up.
  for (int y : {0, 1, 383, 767})
    for (int x : {0, 5, 1023})
      EXPECT_EQ(f[1078 + size_t(767 - y) * 1024 + x], frame_buffer_shadow[y * 1024 + x]);
}

// The code's bits run opposite to the pixel's: red is 4 and blue is 1.
TEST(HostScreenOutput, PixelColourCodes) {
  frame_buffer_shadow[0] = 255;
  frame_buffer_shadow[1] = 192;
  frame_buffer_shadow[2] = 7;
  frame_buffer_shadow[3] = 0;
  EXPECT_EQ(get_pixel_colour_640(0, 0), 7);
  EXPECT_EQ(get_pixel_colour_640(1, 0), 1);
  EXPECT_EQ(get_pixel_colour_640(2, 0), 4);
  EXPECT_EQ(get_pixel_colour_640(3, 0), 0);
}
