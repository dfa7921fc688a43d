// Frame-buffer driver: the exact line points and dashes, markers,
// text planes and inverse codes, glyph output on a test font, fills,
// bitmaps, clipping of every primitive, and the host text map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emulator/run_stats.h"
#include "screen/dual_text.h"
#include "screen_support.h"

using namespace screen_test;

namespace {

using point_set = std::set<std::pair<int, int>>;

// Pixels that differ from white in the top-left 64 x 64 corner.
point_set drawn_points() {
  point_set s;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (pixel(x, y) != 255) s.insert({x, y});
  return s;
}

// A glyph row pattern: every pixel of the cell set, so glyph extents show.
uint16_t solid(uint16_t, int) { return 0xFFFF; }

class FrameBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_screen();
    set_colour(0x47);  // red on white
  }
};

TEST_F(FrameBuffer, LinesPlotTheirExactPoints) {
  struct row {
    int16_t x0, y0, x1, y1;
    point_set points;
  };
  const row rows[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 1}}},
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      {-1, -1, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},  // negative coordinates start at 0
  };
  for (const row& r : rows) {
    fill_rect(0, 0, 64, 64);
    draw_line(r.x0, r.y0, r.x1, r.y1);
    EXPECT_EQ(drawn_points(), r.points) << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1;
  }
}

TEST_F(FrameBuffer, DashedLineAlternatesEveryCountPixels) {
  set_colour(0x42);  // red on green
  draw_dashed_line(0, 0, 11, 0, 3);
  const uint8_t expected[12] = {7, 7, 7, 56, 56, 56, 7, 7, 7, 56, 56, 56};
  for (int x = 0; x < 12; ++x) EXPECT_EQ(pixel(x, 0), expected[x]) << x;
  // With a switch off nothing is drawn.
  dashed_line_switches[0] = 0;
  set_colour(0x40);
  draw_dashed_line(0, 1, 11, 1, 3);
  EXPECT_EQ(pixel(0, 1), 255);
  dashed_line_switches[0] = 255;
}

TEST_F(FrameBuffer, HorizontalLinesEitherWayDrawTheSamePixels) {
  draw_hline(10, 5, 0);
  point_set a = drawn_points();
  fill_rect(0, 0, 64, 64);
  draw_hline(5, 10, 0);
  EXPECT_EQ(drawn_points(), a);
  EXPECT_EQ(a.size(), 6u);
  fill_rect(0, 0, 64, 64);
  draw_vline(3, 9, 2);
  EXPECT_EQ(drawn_points().size(), 8u);
}

TEST_F(FrameBuffer, MarkersDrawnTwiceRestoreEveryPixel) {
  // A patterned background, so every toggle is visible.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) frame_buffer[y * 1024 + x] = frame_buffer_shadow[y * 1024 + x] = uint8_t((x * 7 + y) & 3 ? 255 : 7);
  std::vector<uint8_t> before(frame_buffer, frame_buffer + 64 * 1024);
  draw_plus_marker(30, 30);
  EXPECT_NE(std::vector<uint8_t>(frame_buffer, frame_buffer + 64 * 1024), before);
  EXPECT_EQ(frame_buffer[30 * 1024 + 30], before[30 * 1024 + 30]);  // the centre is toggled twice
  draw_plus_marker(30, 30);
  EXPECT_EQ(std::vector<uint8_t>(frame_buffer, frame_buffer + 64 * 1024), before);
  draw_ring_marker(30, 30);
  EXPECT_NE(std::vector<uint8_t>(frame_buffer, frame_buffer + 64 * 1024), before);
  draw_ring_marker(30, 30);
  EXPECT_EQ(std::vector<uint8_t>(frame_buffer, frame_buffer + 64 * 1024), before);
}

// The Z view's tool picture drawn and at once erased: a level tip toggled,
// a row set solid, 45-degree flutes toggled across it, all twice over, gives
// what one pass of the doubled toggles gives with the set row's points
// toggled once.
TEST_F(FrameBuffer, ToggledLinesTwiceAreOnePassWithTheSetRowsOnce) {
  struct line_case {
    int16_t x0, y0, x1, y1;
  };
  // Below the rows, on the face row; runs shorter than, as long as and a pixel longer than sixteen.
  const line_case tips[] = {{100, 140, 160, 140}, {100, 100, 160, 100}, {160, 150, 151, 150},
                            {100, 150, 115, 150}, {116, 150, 100, 150}};
  const line_case flutes[] = {{160, 100, 100, 160}, {130, 100, 100, 130}, {160, 120, 140, 140}, {100, 140, 120, 120}};
  const int16_t face = 100, work_zero = 120;
  auto background = [] {
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const uint8_t colours[4] = {0x42, 0xFF, 0x07, 0x39};
        frame_buffer[y * 1024 + x] = frame_buffer_shadow[y * 1024 + x] = colours[(x * 7 + y * 3) % 4];
      }
  };
  set_colour(0x42);
  for (const line_case& tip : tips)
    for (const bool running : {false, true}) {
      SCOPED_TRACE(testing::Message() << "tip row " << tip.y0 << (running ? ", work-zero row set" : ""));
      auto draw_rows = [&] {
        draw_line(100, face, 160, face);
        if (running) draw_line(100, work_zero, 160, work_zero);
      };
      background();
      for (int pass = 0; pass < 2; ++pass) {
        draw_toggle_line(tip.x0, tip.y0, tip.x1, tip.y1);
        draw_rows();
        for (const line_case& f : flutes) draw_toggle_line(f.x0, f.y0, f.x1, f.y1);
      }
      const std::vector<uint8_t> expected(frame_buffer, frame_buffer + 1024 * 768);
      background();
      ASSERT_TRUE(toggle_twice_possible(100, 100, 160, 160));
      draw_toggle_line_twice(tip.x0, tip.y0, tip.x1, tip.y1, INT16_MIN, INT16_MIN);
      draw_rows();
      for (const line_case& f : flutes)
        draw_toggle_line_twice(f.x0, f.y0, f.x1, f.y1, face, running ? work_zero : int16_t(INT16_MIN));
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer));
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow));
      // The whole picture in one call.
      background();
      const int16_t lines[5][4] = {{tip.x0, tip.y0, tip.x1, tip.y1},
                                   {flutes[0].x0, flutes[0].y0, flutes[0].x1, flutes[0].y1},
                                   {flutes[1].x0, flutes[1].y0, flutes[1].x1, flutes[1].y1},
                                   {flutes[2].x0, flutes[2].y0, flutes[2].x1, flutes[2].y1},
                                   {flutes[3].x0, flutes[3].y0, flutes[3].x1, flutes[3].y1}};
      draw_tool_picture_twice(lines, 5, 100, 160, face, running ? work_zero : int16_t(INT16_MIN), get_foreground());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer));
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow));
    }
}

TEST_F(FrameBuffer, PathMarkerPaintsWhatThePlusAndTheRingPaint) {
  // A background of the two toggle colours and two others, so every rule of
  // the toggle shows; markers in the middle, at the edges and over kept text.
  use_test_font(14, 8, 32, 127, [](uint16_t c, int row) { return uint16_t((0x5AC0 ^ (c << 4)) >> (row % 4)); });
  enable_glyph_drawing();
  struct marker_case {
    int16_t x, y, times;
  };
  const marker_case cases[] = {{300, 300, 1}, {300, 300, 2}, {301, 302, 3}, {5, 400, 1},     {400, 3, 2},
                               {1020, 765, 2}, {30, 2 * 14 + 5, 1}, {40, 3 * 14, 2}, {600, 200, 0}};
  auto background = [] {
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const uint8_t colours[4] = {0x42, 0xFF, 0x07, 0x39};
        frame_buffer[y * 1024 + x] = frame_buffer_shadow[y * 1024 + x] = colours[(x * 7 + y * 3) % 4];
      }
  };
  auto text = [] {
    uint16_t codes[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    uint8_t inverse[8] = {};
    goto_text_cell(2, 2);
    put_chars(codes, inverse, 8);
  };
  // Toggles between a colour of the background and another, two others, and a colour and itself.
  for (const int16_t colours : {0x42, 0x13, 0x44}) {
    for (const marker_case& c : cases) {
      set_colour(colours);
      SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " x" << c.times << " colours " << colours);
      glyph_deferral_on = true;
      background();
      text();
      for (int16_t i = 0; i < c.times; ++i) {
        draw_plus_marker(c.x, c.y);
        draw_ring_marker(c.x, c.y);
      }
      flush_deferred_glyphs();
      const std::vector<uint8_t> expected(frame_buffer, frame_buffer + 1024 * 768);
      background();
      text();
      draw_path_marker(c.x, c.y, c.times);
      flush_deferred_glyphs();
      glyph_deferral_on = false;
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer));
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow));
    }
  }
}

TEST_F(FrameBuffer, RingMarkerShape) {
  draw_ring_marker(30, 30);
  point_set s = drawn_points();
  if constexpr (is_mill) {
    EXPECT_EQ(s.size(), 52u);
    EXPECT_TRUE(s.count({30, 38}) && s.count({39, 30}) && s.count({21, 30}) && s.count({29, 22}));
  } else {
    EXPECT_EQ(s.size(), 42u);
    EXPECT_TRUE(s.count({30, 27}) && s.count({46, 15}) && s.count({33, 30}));
  }
}

TEST_F(FrameBuffer, PutCharWithGlyphsOffFillsThePlanesOnly) {
  goto_text_cell(3, 2);
  put_char('A');
  EXPECT_EQ(text_char_plane[2 * 128 + 3], 'A');
  EXPECT_EQ(text_attr_plane[2 * 128 + 3], 7);
  EXPECT_EQ(get_text_cursor_column(), 4);
  EXPECT_EQ(pixel(24, 28), 255);
  put_char(254);  // ignored
  EXPECT_EQ(get_text_cursor_column(), 4);
}

TEST_F(FrameBuffer, InverseCellsShiftCodes) {
  struct row {
    uint8_t code, inverse;
  };
  const row rows[] = {{'A', 161}, {'a', 1}, {' ', 128}, {'`', 192}, {127, 31}, {200, 200}, {10, 10}};
  for (const row& r : rows) {
    text_char_plane[5 * 128 + 9] = r.code;
    set_inverse_cells(9, 5, 1);
    EXPECT_EQ(text_char_plane[5 * 128 + 9], r.inverse) << int(r.code);
    if (r.code >= 32 && r.code <= 127) {
      clear_inverse_cells(9, 5, 1);
      EXPECT_EQ(text_char_plane[5 * 128 + 9], r.code) << int(r.code);
    }
  }
}

TEST_F(FrameBuffer, PutCharInPlaceAndGlyphRange) {
  use_test_font(14, 8, 32, 1169, solid);
  enable_glyph_drawing();
  goto_text_cell(0, 0);
  put_char_in_place('A');
  EXPECT_EQ(text_char_plane[0], 'A');
  EXPECT_EQ(get_text_cursor_column(), 0);
  EXPECT_EQ(pixel(0, 0), 255);
  put_char_in_place(200);  // drawn from the glyph data, the cursor moves one cell
  EXPECT_EQ(get_text_cursor_column(), 1);
  EXPECT_EQ(pixel(0, 0), 7);
  EXPECT_EQ(pixel(7, 13), 7);
  EXPECT_EQ(pixel(8, 0), 255);

  use_test_font(14, 8, 32, 127, solid);
  set_colour(0x47);
  goto_text_cell(0, 2);
  put_char_in_place(200);  // beyond the font: a background cell
  EXPECT_EQ(get_text_cursor_column(), 1);
  EXPECT_EQ(pixel(0, 28), 255);
}

TEST_F(FrameBuffer, GlyphWidthDecidesHowTheCursorMoves) {
  struct row {
    uint16_t width;
    int16_t columns_after_two;
    int red_run;  // a cursor glyph row draws whole groups of 4 pixels: 8 of a width of 10
  };
  const row rows[] = {{8, 2, 16}, {16, 4, 32}, {10, 0, 8}, {12, 0, 24}};
  for (const row& r : rows) {
    fresh_screen();
    set_colour(0x47);
    use_test_font(14, r.width, 32, 127, solid);
    enable_glyph_drawing();
    goto_text_cell(0, 0);
    put_text("AB");
    EXPECT_EQ(get_text_cursor_column(), r.columns_after_two) << r.width;
    int n = 0;
    while (n < 40 && pixel(n, 0) == 7) ++n;
    EXPECT_EQ(n, r.red_run) << r.width;
  }
}

TEST_F(FrameBuffer, TextAtPixelsDrawsGlyphsWithBackground) {
  use_test_font(14, 10, 32, 127, [](uint16_t, int) { return uint16_t(0x8000); });
  enable_glyph_drawing();
  set_colour(0x40);  // red on black
  draw_text_at("AB", 100, 100, 7, 0);  // an 8-bit text draws nothing
  EXPECT_EQ(pixel(100, 100), 255);
  alignas(2) char wide[8];
  set_text_unit(wide, 0, wide_text_mark);
  set_text_unit(wide, 1, 'A');
  set_text_unit(wide, 2, 'B');
  set_text_unit(wide, 3, 0);
  draw_text_at(wide, 100, 100, 7, 0);
  EXPECT_EQ(pixel(100, 100), 7);  // the set bit
  EXPECT_EQ(pixel(101, 100), 0);  // clear bits in the background
  EXPECT_EQ(pixel(111, 100), 0);  // a width of 10 draws 12 pixels
  EXPECT_EQ(pixel(110, 100), 7);  // the second glyph starts 10 pixels on
  EXPECT_EQ(pixel(121, 100), 0);
  EXPECT_EQ(pixel(122, 100), 255);
  fill_rect(0, 0, 1024, 768);
  set_background(255);
  draw_text_transparent_at(wide, 100, 100, 7, 0);
  EXPECT_EQ(pixel(100, 100), 7);
  EXPECT_EQ(pixel(101, 100), 0);  // left as it was (black)
}

// A glyph wholly on the screen and the same glyph cut by the right edge
// give the same pixels where both show, with and without background.
TEST_F(FrameBuffer, GlyphOnScreenMatchesTheClippedGlyph) {
  use_test_font(14, 10, 32, 127, [](uint16_t, int row) { return uint16_t(0xA5C0 >> (row % 3)); });
  enable_glyph_drawing();
  alignas(2) char wide[6];
  set_text_unit(wide, 0, wide_text_mark);
  set_text_unit(wide, 1, 'A');
  set_text_unit(wide, 2, 0);
  for (bool transparent : {false, true}) {
    set_colour(0x40);  // red on black
    fill_rect(0, 0, 1024, 768);
    set_background(255);
    const int16_t edge_x = 1024 - 7;  // 7 of the glyph's columns show
    if (transparent) {
      draw_text_transparent_at(wide, 100, 100, 7, 0);
      draw_text_transparent_at(wide, edge_x, 100, 7, 0);
    } else {
      draw_text_at(wide, 100, 100, 7, 0);
      draw_text_at(wide, edge_x, 100, 7, 0);
    }
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 7; ++x)
        EXPECT_EQ(pixel(100 + x, 100 + y), pixel(edge_x + x, 100 + y)) << transparent << " " << x << "," << y;
    EXPECT_EQ(pixel(100, 100), 7);  // the set bit
    EXPECT_EQ(pixel(101, 100), transparent ? 0 : 255);  // a clear bit: background, or left as it was
  }
}

TEST_F(FrameBuffer, FillTextCellsHeightIsAtLeastOneRow) {
  use_test_font(14, 8, 32, 127, solid);
  fill_text_cells(5, 0, 11, 0, 7);
  EXPECT_EQ(pixel(40, 0), 7);
  EXPECT_EQ(pixel(87, 13), 7);
  EXPECT_EQ(pixel(88, 0), 255);
  EXPECT_EQ(pixel(40, 14), 255);
}

TEST_F(FrameBuffer, PlanarBitmapPixels) {
  // 40 x 2: two groups a row; plane 0 bit for red, plane 1 green, plane 2 blue.
  uint32_t words[3 + 2 * 2 * 3] = {0x4D42, 40, 2};
  uint32_t* w = words + 3;
  w[0] = 0x80000000u;  // row 0 group 0: pixel 0 red
  w[1] = 0x40000000u;  //                pixel 1 green
  w[2] = 0x20000000u;  //                pixel 2 blue
  w[3] = 0x80000000u;  // row 0 group 1: pixel 32 red...
  w[4] = 0x80000000u;  // ...and green
  w[5] = 0x00800000u;  // bit 8 of the last group lies beyond the width of 40
  w[6] = w[7] = w[8] = 0xFFFFFFFFu;  // row 1 group 0: white
  draw_bitmap(10, 20, reinterpret_cast<const uint8_t*>(words));
  EXPECT_EQ(pixel(10, 20), 7);
  EXPECT_EQ(pixel(11, 20), 56);
  EXPECT_EQ(pixel(12, 20), 192);
  EXPECT_EQ(pixel(13, 20), 0);
  EXPECT_EQ(pixel(42, 20), 63);
  EXPECT_EQ(pixel(50, 20), 255);  // beyond the width: untouched
  EXPECT_EQ(pixel(41, 21), 255);
  EXPECT_EQ(pixel(42, 21), 0);
  words[0] = 0x4D43;  // no magic: nothing
  fill_rect(0, 0, 100, 100);
  draw_bitmap(10, 20, reinterpret_cast<const uint8_t*>(words));
  EXPECT_EQ(pixel(10, 20), 255);
}

// An 8-bit BMP of w x h whose pixel (x, y) is x + 10 y.
std::vector<uint8_t> make_bmp(int32_t w, int32_t h, uint16_t bits = 8) {
  int32_t stride = (w + 3) & ~3;
  std::vector<uint8_t> b(54 + size_t(stride * h), 0);
  b[0] = 'B';
  b[1] = 'M';
  uint32_t off = 54;
  std::memcpy(&b[10], &off, 4);
  std::memcpy(&b[18], &w, 4);
  std::memcpy(&b[22], &h, 4);
  std::memcpy(&b[28], &bits, 2);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b[54 + size_t((h - 1 - y) * stride + x)] = uint8_t(x + 10 * y);
  return b;
}

TEST_F(FrameBuffer, BmpImagesBottomUpPaddedAndTransparent) {
  std::vector<uint8_t> bmp = make_bmp(3, 2);
  draw_bmp_image(200, 300, bmp.data(), bmp.size(), -1);
  EXPECT_EQ(pixel(200, 300), 0);
  EXPECT_EQ(pixel(202, 300), 2);
  EXPECT_EQ(pixel(201, 301), 11);
  draw_bmp_image(400, 300, bmp.data(), bmp.size(), 11);  // pixel value 11 is see-through
  EXPECT_EQ(pixel(401, 301), 255);
  EXPECT_EQ(pixel(402, 301), 12);
  EXPECT_EQ(get_bmp_dimension(bmp.data(), 0), 3);
  EXPECT_EQ(get_bmp_dimension(bmp.data(), 1), 2);
  EXPECT_EQ(get_bmp_dimension(bmp.data(), 2), 0);
  bmp[0] = 'M';
  bmp[1] = 'B';
  EXPECT_EQ(get_bmp_dimension(bmp.data(), 0), 3);
  bmp[0] = 'X';
  EXPECT_EQ(get_bmp_dimension(bmp.data(), 0), 0);
  // Another bit depth, or rows reaching past the bytes, draw nothing.
  std::vector<uint8_t> deep = make_bmp(3, 2, 24);
  draw_bmp_image(600, 300, deep.data(), deep.size(), -1);
  EXPECT_EQ(pixel(601, 301), 255);
  std::vector<uint8_t> cut = make_bmp(3, 2);
  draw_bmp_image(700, 300, cut.data(), cut.size() - 1, -1);
  EXPECT_EQ(pixel(701, 301), 255);
}

// Every primitive, far outside the screen: nothing is written outside the
// visible 1024 x 768 (the shadow's hidden rows keep their sentinel) and
// every rectangle reported to the window lies on the screen.
TEST_F(FrameBuffer, EveryPrimitiveClipsToTheScreen) {
  use_test_font(20, 16, 32, 1169, solid);
  std::vector<uint8_t> bmp = make_bmp(300, 300);
  uint32_t planar[3 + 10 * 3 * 400] = {0x4D42, 300, 400};
  std::memset(planar + 3, 0x5A, sizeof planar - 12);
  alignas(2) char wide[16];
  set_text_unit(wide, 0, wide_text_mark);
  for (int i = 1; i < 7; ++i) set_text_unit(wide, size_t(i), char16_t(64 + i));
  set_text_unit(wide, 7, 0);
  const int16_t far[] = {-32768, -1000, -1, 1000, 1023, 1024, 5000, 32767};
  enable_glyph_drawing();
  for (int16_t a : far) {
    for (int16_t b : far) {
      draw_line(a, b, int16_t(-a), int16_t(b / 2));
      draw_toggle_line(a, b, b, a);
      draw_dashed_line(a, b, int16_t(a / 3), 767, 4);
      draw_hline(a, b, b);
      draw_vline(a, b, a);
      set_pixel(a, b);
      toggle_pixel(a, b);
      erase_pixel(a, b);
      (void)get_pixel(a, b);
      draw_ring_marker(a, b);
      draw_plus_marker(a, b);
      fill_rect(a, b, 32767, 32767);
      fill_rect_foreground(a, b, int16_t(a + 3), int16_t(b + 3));
      draw_bitmap(a, b, reinterpret_cast<const uint8_t*>(planar));
      draw_bmp_image(a, b, bmp.data(), bmp.size(), -1);
      goto_text_cell(int16_t(a / 8), int16_t(b / 14));
      put_text("CLIPPED TEXT");
      put_text_inverse("X");
      put_char(300);
      put_blank_cell();
      (void)read_char_at_cursor();
      draw_text_at(wide, a, b, 7, 0);
      draw_text_transparent_at(wide, a, b, 7, 1);
      set_inverse_cells(a, b, 32767);
      clear_inverse_cells(a, b, 32767);
      clear_text_rect(a, b, 32767, 32767);
      clear_text_block(a, b, 32767, 32767);
      fill_text_cells(a, b, int16_t(a + 200), int16_t(b + 200), 7);
      set_viewport(a, b, 2000, 2000);
      draw_line(0, 0, 1000, 1000);
      fill_rect(0, 0, 2000, 2000);
      goto_text_cell(0, 0);
      put_text("VIEWPORT");
      reset_viewport();
    }
  }
  for (size_t i = 768 * 1024; i < sizeof frame_buffer_shadow; ++i) ASSERT_EQ(frame_buffer_shadow[i], 0xA5) << i;
  EXPECT_EQ(screen_rect_assertions, 0);
}

TEST_F(FrameBuffer, TextMapKeepsWhatIsWritten) {
  use_test_font(14, 8, 32, 1169, solid);
  goto_text_cell(2, 1);
  put_text("NO ALARM");  // glyph drawing off: planes and map
  enable_glyph_drawing();
  goto_text_cell(0, 3);
  put_text("GLYPHS");
  alignas(2) char wide[10];
  set_text_unit(wide, 0, wide_text_mark);
  set_text_unit(wide, 1, 'Z');
  set_text_unit(wide, 2, 0x4E2D);
  set_text_unit(wide, 3, 0);
  draw_text_at(wide, 80, 70, 7, 0);
  char dump[54 * 130];
  dump_screen_text(dump, sizeof dump);
  std::string s(dump);
  EXPECT_EQ(s.substr(0, 1), "\n");
  EXPECT_NE(s.find("\n  NO ALARM\n"), std::string::npos);
  EXPECT_NE(s.find("\nGLYPHS\n"), std::string::npos);
  EXPECT_NE(s.find("\n          Z?\n"), std::string::npos);
  fill_rect(0, 0, 200, 28);  // rows 0 and 1
  dump_screen_text(dump, sizeof dump);
  s = dump;
  EXPECT_EQ(s.find("NO ALARM"), std::string::npos);
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 54);
  char small[8];
  dump_screen_text(small, sizeof small);
  EXPECT_EQ(std::strlen(small), 7u);
}

}  // namespace

namespace {

// The test pattern: lines, fills, a planar bitmap and a BMP picture, written
// as the headless snapshot writes the screen, then checked in the file.
TEST_F(FrameBuffer, TestPatternSnapshot) {
  set_colour(0x07);  // white background
  fill_rect(0, 0, 1024, 768);
  const int16_t colour_codes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < 8; ++i) {  // eight bands of the eight background colours
    set_colour(int16_t(0x70 | colour_codes[i]));
    fill_rect(int16_t(16 + 120 * i), 16, 112, 80);
  }
  set_colour(0x47);
  for (int16_t x = 0; x <= 480; x += 40) draw_line(16, 120, int16_t(16 + x), 600);  // a fan of lines
  set_colour(0x17);
  draw_line(16, 620, 1000, 740);
  set_colour(0x27);
  draw_dashed_line(16, 750, 1000, 750, 8);
  for (int16_t r = 0; r < 3; ++r) {
    set_colour(0x47);
    draw_ring_marker(int16_t(560 + 60 * r), 140);
    draw_plus_marker(int16_t(560 + 60 * r), 200);
  }
  // Planar bitmap 64 x 64: a checkerboard of 8 x 8 blocks in colours 7, 56, 192, 255.
  std::vector<uint32_t> planar = {0x4D42, 64, 64};
  for (int y = 0; y < 64; ++y)
    for (int g = 0; g < 2; ++g) {
      uint32_t p[3] = {0, 0, 0};
      for (int i = 0; i < 32; ++i) {
        int x = 32 * g + i, k = ((x / 8) + (y / 8)) % 4;
        uint32_t bit = 1u << (31 - i);
        if (k == 0 || k == 3) p[0] |= bit;
        if (k == 1 || k == 3) p[1] |= bit;
        if (k == 2 || k == 3) p[2] |= bit;
      }
      planar.insert(planar.end(), {p[0], p[1], p[2]});
    }
  draw_bitmap(560, 300, reinterpret_cast<const uint8_t*>(planar.data()));
  // BMP picture 100 x 60: a gradient of palette bytes.
  std::vector<uint8_t> bmp = make_bmp(100, 60);
  draw_bmp_image(700, 300, bmp.data(), bmp.size(), -1);

  // The window's palette as the host builds it at start (3-3-2: red bits 0-2).
  for (int i = 0; i < 256; ++i)
    screen_palette_argb[i] = 0xFF000000u | uint32_t((i & 7) * 255 / 7) << 16 | uint32_t(((i >> 3) & 7) * 255 / 7) << 8 |
                             uint32_t(((i >> 6) & 3) * 255 / 3);
  std::string path = std::string(ZELK_BINARY_DIR) + "/tests/screen_test_pattern.bmp";
  ASSERT_TRUE(write_screen_bmp(path.c_str()));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> file(snapshot_file_size);
  ASSERT_EQ(std::fread(file.data(), 1, file.size(), f), file.size());
  std::fclose(f);
  auto at = [&](int x, int y) { return file[1078 + size_t(767 - y) * 1024 + size_t(x)]; };
  const uint8_t band_bytes[8] = {0, 192, 56, 248, 7, 199, 63, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(at(70 + 120 * i, 50), band_bytes[i]) << i;
  EXPECT_EQ(at(16, 120), 7);    // the fan's apex
  EXPECT_EQ(at(496, 600), 7);   // its last line's end
  EXPECT_EQ(at(16, 620), 192);  // the blue line
  EXPECT_EQ(at(16, 750), 56);   // the dashes: 8 green, 8 white
  EXPECT_EQ(at(24, 750), 255);
  EXPECT_EQ(at(560, is_mill ? 132 : 137), 7);  // the ring's top point (LATHE: the arc's first)
  EXPECT_EQ(at(560, 300), 7);   // the checkerboard's blocks
  EXPECT_EQ(at(568, 300), 56);
  EXPECT_EQ(at(576, 300), 192);
  EXPECT_EQ(at(584, 300), 255);
  EXPECT_EQ(at(700, 300), 0);   // the gradient: x + 10 y
  EXPECT_EQ(at(799, 359), uint8_t(99 + 590));
  EXPECT_EQ(at(800, 359), 255);
}

}  // namespace

namespace {

TEST_F(FrameBuffer, ClearingAnAreaRowByRowBlanksItsText) {
  goto_text_cell(0, 2);
  put_text("KEEP ME");
  goto_text_cell(0, 3);
  put_text("CLEAR ME");
  set_colour(0x47);
  for (int16_t y = 42; y < 56; ++y) erase_hline(0, 200, y);  // row 3, as clear_area does
  char dump[54 * 130];
  dump_screen_text(dump, sizeof dump);
  std::string s(dump);
  EXPECT_NE(s.find("KEEP ME"), std::string::npos);
  EXPECT_EQ(s.find("CLEAR ME"), std::string::npos);
}

}  // namespace

// Glyphs kept back (the CNC thread's way of drawing) and painted later give
// the very pixels of glyphs painted at once, whatever is drawn over, under
// or through them in between, and whatever reads a pixel meanwhile sees every
// glyph drawn. A glyph drawn again in the same box is painted once.
TEST_F(FrameBuffer, KeptGlyphsPaintWhatImmediateGlyphsPaint) {
  use_test_font(14, 8, 32, 127, [](uint16_t c, int row) { return uint16_t((0xA5C0 ^ (c << 5)) >> (row % 3)); });
  enable_glyph_drawing();
  alignas(2) char wide[8];
  set_text_unit(wide, 0, wide_text_mark);
  set_text_unit(wide, 1, 'X');
  set_text_unit(wide, 2, 'Y');
  set_text_unit(wide, 3, 0);
  auto put = [](int16_t col, int16_t row, const char* text, bool inverse) {
    goto_text_cell(col, row);
    for (const char* p = text; *p; ++p) inverse ? put_char_inverse(uint8_t(*p)) : put_char(uint8_t(*p));
  };
  // A row handed over as one run; lower-case letters print inverse.
  auto run = [](int16_t col, int16_t row, const char* text) {
    uint16_t codes[64];
    uint8_t inverse[64];
    int16_t n = 0;
    for (const char* p = text; *p; ++p, ++n) {
      const bool lower = *p >= 'a' && *p <= 'z';
      codes[n] = uint16_t(lower ? *p - 32 : *p);
      inverse[n] = lower;
    }
    goto_text_cell(col, row);
    put_chars(codes, inverse, n);
  };
  // Each step, then the pixels it reads back.
  auto scene = [&](std::vector<int>* reads) {
    set_colour(0x47);
    fill_rect(0, 0, 200, 100);
    put(2, 3, "HELLO", false);
    put(2, 3, "WORLD", false);                          // the same boxes again
    set_colour(0x42);
    draw_line(0, 3 * 14, 120, 3 * 14 + 12);             // through the text
    put(3, 3, "AB", true);                               // inverse, over the line
    fill_rect(26, 50, 4, 4);                            // a fill into a glyph
    put(5, 4, "Q", false);
    toggle_pixel(42, 4 * 14 + 1);                       // a toggle of a glyph's pixel
    draw_text_at(wide, 30, 40, 7, 0);                   // a box of its own, overlapping
    put(2, 4, "R", false);
    draw_text_transparent_at(wide, 16, 56, 7, 0);       // transparent over a kept glyph
    reads->push_back(get_pixel(17, 3 * 14 + 2));       // a read sees the glyph
    draw_ring_marker(45, 48);
    put(2, 3, "W", false);
    draw_text_at(wide, 20, 3 * 14 + 3, 0x42, 0);       // an unaligned box over kept cells
    put(3, 3, "Z", true);                               // a cell over that box
    put(7, 3, "KLM", false);
    draw_text_at(wide, 58, 3 * 14 + 5, 0x47, 1);       // over cells kept last
    put(12, 3, "N", false);                             // beside, nothing under it
    reads->push_back(get_pixel(31, 41));
    put(2, 5, "CELLS", false);
    run(1, 5, "RUN ROW");                               // a run over kept cells
    put(3, 5, "c", true);                               // a cell over the run
    run(1, 5, "SEcOND!");                               // the same cells again
    run(1, 5, "AB");                                    // a shorter run from the same cell
    run(4, 5, "XYZW");                                  // a run overlapping from elsewhere
    draw_text_at(wide, 12, 5 * 14 + 2, 0x42, 0);       // an unaligned box over the runs
    set_colour(0x42);
    fill_rect(44, 5 * 14 + 3, 10, 3);                   // a fill into a run
    reads->push_back(get_pixel(9, 5 * 14 + 1));        // a read sees the run
    run(6, 5, "tail");
    put(8, 5, "E", false);
    goto_text_cell(1, 6);
    put_text("PUT TEXT");                               // an 8-bit text: one kept run
    goto_text_cell(3, 6);
    put_text_inverse("INV");                            // inverse, over it
    put(4, 6, "Q", true);                               // a cell over the inverse run
    goto_text_cell(2, 7);
    put_text("OVER\x7f");                               // code 127: glyph by glyph
    draw_text_at(wide, 20, 6 * 14 + 4, 0x42, 0);       // an unaligned box over the texts
  };
  std::vector<int> immediate_reads, kept_reads;
  char immediate_text[54 * 130], kept_text[54 * 130];
  scene(&immediate_reads);
  dump_screen_text(immediate_text, sizeof immediate_text);
  const std::vector<uint8_t> immediate_pixels(frame_buffer, frame_buffer + sizeof frame_buffer);
  const std::vector<uint8_t> immediate_window(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768);

  fresh_screen();
  use_test_font(14, 8, 32, 127, [](uint16_t c, int row) { return uint16_t((0xA5C0 ^ (c << 5)) >> (row % 3)); });
  enable_glyph_drawing();
  glyph_deferral_on = true;
  set_colour(0x47);
  fill_rect(0, 0, 200, 100);
  put(2, 3, "HELLO", false);
  EXPECT_EQ(pixel(16, 3 * 14), 255) << "a kept glyph is not painted yet";
  flush_deferred_glyphs();
  scene(&kept_reads);
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  dump_screen_text(kept_text, sizeof kept_text);
  EXPECT_EQ(kept_reads, immediate_reads);
  EXPECT_STREQ(kept_text, immediate_text);
  EXPECT_TRUE(std::equal(immediate_pixels.begin(), immediate_pixels.end(), frame_buffer));
  EXPECT_TRUE(std::equal(immediate_window.begin(), immediate_window.end(), frame_buffer_shadow));

  // Five glyphs drawn three times over within a tick report five boxes.
  glyph_deferral_on = true;
  const uint64_t before = screen_drawn_pixels.load();
  for (int i = 0; i < 3; ++i) put(2, 6, i == 1 ? "ABCDE" : "VWXYZ", false);
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  EXPECT_EQ(screen_drawn_pixels.load() - before, 5u * 8u * 14u);
  EXPECT_EQ(screen_text_map[6][2], 'V');  // the text map took every glyph at once

  // A row run drawn three times over within a tick is painted once, as one box.
  glyph_deferral_on = true;
  const uint64_t runs_before = screen_drawn_pixels.load();
  for (int i = 0; i < 3; ++i) run(2, 7, i == 1 ? "ABCDEF" : "UVWXYZ");
  EXPECT_EQ(screen_text_map[7][2], 'U');
  EXPECT_EQ(screen_drawn_pixels.load(), runs_before) << "a kept run is not painted yet";
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  EXPECT_EQ(screen_drawn_pixels.load() - runs_before, 6u * 8u * 14u);
}

namespace {

// Text put cell by cell at a text cell.
void put_cells_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  for (const char* p = text; *p; ++p) put_char(uint8_t(*p));
}

// Text handed over as one run at a text cell.
void put_run_at(int16_t col, int16_t row, const char* text) {
  uint16_t codes[64];
  uint8_t inverse[64] = {};
  int16_t n = 0;
  for (const char* p = text; *p; ++p, ++n) codes[n] = uint16_t(*p);
  goto_text_cell(col, row);
  put_chars(codes, inverse, n);
}

}  // namespace

TEST_F(FrameBuffer, GlyphsKeptWhollyUnderAFilledBoxAreForgottenNotPainted) {
  auto font_rows = [](uint16_t c, int row) { return uint16_t((0x5A30 ^ (c << 4)) >> (row % 4)); };
  alignas(2) char wide[8];
  set_text_unit(wide, 0, wide_text_mark);
  set_text_unit(wide, 1, 'X');
  set_text_unit(wide, 2, 'Y');
  set_text_unit(wide, 3, 0);
  const auto put = put_cells_at;
  const auto run = put_run_at;
  // Kept cells, a run and a list glyph wholly inside the box, cells and a
  // run across its edges, then the box filled row by row and text over it.
  auto scene = [&] {
    set_colour(0x47);
    fill_rect(0, 0, 400, 200);
    put(2, 3, "INSIDE");
    run(2, 5, "A RUN INSIDE");
    draw_text_at(wide, 24, 60, 0x42, 0);
    put(0, 4, "EDGE");
    run(20, 6, "ACROSS THE RIGHT EDGE");
    forget_kept_glyphs_under(10, 30, 180, 120);
    set_colour(0x42);
    for (int16_t y = 30; y <= 120; ++y) draw_hline(10, 180, y);
    put(3, 4, "AFTER");
  };
  use_test_font(14, 8, 32, 127, font_rows);
  enable_glyph_drawing();
  scene();
  char immediate_text[54 * 130], kept_text[54 * 130];
  dump_screen_text(immediate_text, sizeof immediate_text);
  const std::vector<uint8_t> immediate_pixels(frame_buffer, frame_buffer + sizeof frame_buffer);
  const std::vector<uint8_t> immediate_window(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768);

  fresh_screen();
  use_test_font(14, 8, 32, 127, font_rows);
  enable_glyph_drawing();
  glyph_deferral_on = true;
  scene();
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  dump_screen_text(kept_text, sizeof kept_text);
  EXPECT_STREQ(kept_text, immediate_text);
  EXPECT_TRUE(std::equal(immediate_pixels.begin(), immediate_pixels.end(), frame_buffer));
  EXPECT_TRUE(std::equal(immediate_window.begin(), immediate_window.end(), frame_buffer_shadow));

  // Forgotten, not painted: a paint right after the forgetting leaves the box
  // as it was, while the text map took the glyphs at once.
  fresh_screen();
  use_test_font(14, 8, 32, 127, font_rows);
  enable_glyph_drawing();
  glyph_deferral_on = true;
  set_colour(0x47);
  fill_rect(0, 0, 400, 200);
  const std::vector<uint8_t> blank(frame_buffer, frame_buffer + sizeof frame_buffer);
  put(2, 3, "INSIDE");
  run(2, 5, "A RUN INSIDE");
  draw_text_at(wide, 24, 100, 0x42, 0);  // clear of the run (a glyph kept over a run has it painted first)
  forget_kept_glyphs_under(10, 30, 180, 120);
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  const auto differs = std::mismatch(blank.begin(), blank.end(), frame_buffer);
  EXPECT_TRUE(differs.first == blank.end()) << "painted at " << (differs.first - blank.begin()) % 1024 << ", "
                                            << (differs.first - blank.begin()) / 1024;
  EXPECT_EQ(screen_text_map[3][2], 'I');
  EXPECT_EQ(screen_text_map[5][4], 'R');
}

TEST_F(FrameBuffer, RowsFilledTogetherMatchTheRowsOneByOne) {
  auto font_rows = [](uint16_t c, int row) { return uint16_t((0x6C90 ^ (c << 5)) >> (row % 3)); };
  alignas(2) char wide[8];
  set_text_unit(wide, 0, wide_text_mark);
  set_text_unit(wide, 1, 'Q');
  set_text_unit(wide, 2, 'R');
  set_text_unit(wide, 3, 0);
  const auto put = put_cells_at;
  const auto run = put_run_at;
  enum kept { nothing, cells_inside, run_across_top, glyph_just_above, glyph_far, cells_just_below, all_of_them };
  struct rows_case {
    kept what;
    int16_t x0, x1, y0, y1;
  };
  const rows_case cases[] = {
      {nothing, 10, 180, 30, 120},      {cells_inside, 10, 180, 30, 120},  {run_across_top, 10, 180, 30, 120},
      {glyph_just_above, 10, 180, 30, 120}, {glyph_far, 10, 180, 30, 120}, {cells_just_below, 10, 180, 30, 120},
      {all_of_them, 180, 10, 30, 120},  {all_of_them, 10, 180, 35, 35},    {cells_inside, 0, 1023, 700, 790},
  };
  auto scene = [&](const rows_case& c, bool together) {
    set_colour(0x47);
    fill_rect(0, 0, 400, 200);
    if (c.what == cells_inside || c.what == all_of_them) put(3, 4, "INSIDE");
    if (c.what == run_across_top || c.what == all_of_them) run(2, 2, "A RUN ACROSS THE TOP");
    if (c.what == glyph_just_above || c.what == all_of_them) draw_text_at(wide, 40, 14, 0x42, 0);
    if (c.what == glyph_far) draw_text_at(wide, 300, 170, 0x42, 0);
    if (c.what == cells_just_below || c.what == all_of_them) put(4, 9, "BELOW");
    if (c.what == cells_inside && c.y0 >= 700) put(10, 52, "LOW");
    set_colour(0x42);
    if (together) fb_hline_rows(c.x0, c.x1, c.y0, c.y1, 0x31);
    else
      for (int16_t y = c.y0; y <= c.y1; ++y) fb_hline(c.x0, c.x1, y, 0x31);
    put(5, 4, "AFTER");
  };
  auto outcome = [&](const rows_case& c, bool together) {
    fresh_screen();
    use_test_font(14, 8, 32, 127, font_rows);
    enable_glyph_drawing();
    glyph_deferral_on = true;
    scene(c, together);
    flush_deferred_glyphs();
    glyph_deferral_on = false;
    char text[54 * 130];
    dump_screen_text(text, sizeof text);
    std::string o(text);
    o.append(reinterpret_cast<const char*>(frame_buffer), 1024 * 768);
    o.append(reinterpret_cast<const char*>(frame_buffer_shadow), 1024 * 768);
    return o;
  };
  for (const rows_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kept " << c.what << " rows " << c.y0 << ".." << c.y1);
    EXPECT_TRUE(outcome(c, true) == outcome(c, false));
  }
}

namespace {

// The point-by-point walk of a line, each point clipped to the screen: what
// a solid (mode 0), toggled (1) or dashed (2) line must leave on any screen.
void walk_reference(std::vector<uint8_t>& screen, int x0, int y0, int x1, int y1, uint8_t fg, uint8_t bg, int mode,
                    int count) {
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  const bool x_major = dy < dx;
  int e = x_major ? dx : dy, x = x0, y = y0, dash = 0;
  uint8_t a = fg, b = bg;
  while (sx != 0 || sy != 0) {
    if (x >= 0 && x < 1024 && y >= 0 && y < 768) {
      uint8_t& p = screen[size_t(y) * 1024 + size_t(x)];
      if (mode == 1) {
        p = p == fg ? bg : fg;
      } else {
        p = a;
        if (mode == 2 && count > 0 && ++dash >= count) std::swap(a, b), dash = 0;
      }
    }
    if (x == x1) sx = 0;
    if (y == y1) sy = 0;
    if (x_major) {
      x += sx;
      if (e - dy <= 0) y += sy, e += dx - dy;
      else e -= dy;
    } else {
      y += sy;
      if (e - dx <= 0) x += sx, e += dy - dx;
      else e -= dx;
    }
  }
}

}  // namespace

// Boxes and upright lines filled with wide stores against a row by row
// memset of the same pixels: every width from 1 to 70 at odd and even
// starts, long rows, and boxes cut by each edge of the screen.
TEST_F(FrameBuffer, FilledBoxesAndUprightLinesMatchARowByRowFill) {
  for (int i = 0; i < 1024 * 768; ++i) frame_buffer[i] = frame_buffer_shadow[i] = uint8_t((i * 7 + i / 1024) & 3 ? 255 : 7);
  std::vector<uint8_t> expected(frame_buffer, frame_buffer + 1024 * 768);
  auto reference = [&](int x, int y, int w, int h, uint8_t colour) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, 1024), y1 = std::min(y + h, 768);
    for (int r = y0; r < y1 && x1 > x0; ++r) std::memset(expected.data() + r * 1024 + x0, colour, size_t(x1 - x0));
  };
  auto check = [&](const char* what, int x, int y, int w, int h) {
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer)) << what << " " << x << "," << y << " " << w << "x" << h;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow)) << what << " " << x << "," << y;
  };
  for (int w = 1; w <= 70; ++w) {
    const int x = 3 + (w % 2) + 12 * w % 900, y = 3 * w;
    fill_screen_rect(int16_t(x), int16_t(y), int16_t(w), int16_t(2), uint8_t(w));
    reference(x, y, w, 2, uint8_t(w));
    check("box", x, y, w, 2);
  }
  struct box {
    int x, y, w, h;
  };
  const box boxes[] = {{5, 300, 380, 40},  {0, 400, 1024, 3},  {-9, 420, 40, 5}, {1000, 430, 60, 4},
                       {-20, 440, 1100, 2}, {200, -6, 50, 10}, {300, 760, 33, 20}, {17, 500, 127, 1},
                       {40, 510, 0, 5},     {50, 520, 9, 0}};
  for (const box& b : boxes) {
    fill_screen_rect(int16_t(b.x), int16_t(b.y), int16_t(b.w), int16_t(b.h), 0x5A);
    reference(b.x, b.y, b.w, b.h, 0x5A);
    check("box", b.x, b.y, b.w, b.h);
  }
  const box lines[] = {{600, 100, 1, 200}, {601, 300, 1, -180}, {0, 0, 1, 767}, {1023, 700, 1, 100}, {610, -5, 1, 10}, {612, 50, 1, 0}};
  for (const box& l : lines) {
    fb_vline(int16_t(l.x), int16_t(l.y), int16_t(l.y + l.h), 0x33);
    reference(l.x, std::min(l.y, l.y + l.h), 1, std::abs(l.h) + 1, 0x33);
    check("upright line", l.x, l.y, 1, l.h);
  }
}

TEST_F(FrameBuffer, LinesWrittenWholeMatchThePointByPointWalk) {
  struct row {
    int16_t x0, y0, x1, y1;
    int16_t mode, count;
  };
  const row rows[] = {
      {10, 10, 200, 10, 0, 0},      // level, left to right
      {200, 12, 10, 12, 0, 0},      // level, right to left
      {30, 5, 30, 300, 0, 0},       // upright
      {40, 300, 41, 5, 0, 0},       // nearly upright, upwards
      {5, 20, 700, 90, 0, 0},       // shallow
      {600, 400, 20, 30, 0, 0},     // steep enough, backwards
      {50, 50, 150, 150, 1, 0},     // toggled diagonal
      {50, 150, 150, 50, 1, 0},     // toggled, crossing it
      {0, 60, 1023, 60, 1, 0},      // toggled across the whole screen
      {900, 64, 610, 64, 1, 0},     // toggled level, right to left
      {70, 20, 70, 260, 1, 0},      // toggled upright, downwards
      {72, 260, 72, 20, 1, 0},      // toggled upright, upwards
      {400, 100, 300, 200, 1, 0},   // toggled diagonal, down and left
      {400, 300, 320, 220, 1, 0},   // toggled diagonal, up and left
      {500, 100, 501, 160, 1, 0},   // toggled, nearly upright
      {7, 400, 300, 420, 2, 3},     // dashed
      {300, 430, 7, 500, 2, 1},     // dashed every pixel
      {7, 450, 300, 450, 2, 0},     // dashed with no count: solid
      {-40, 100, 100, 140, 0, 0},   // starts off the screen
      {1000, 700, 1100, 790, 1, 0}, // ends off the screen
      {-5, -5, -5, 900, 2, 4},      // wholly off the screen
      {9, 9, 9, 9, 0, 0},           // one point
      {11, 9, 11, 9, 1, 0},         // one point, toggled
  };
  // A patterned screen, so every toggle and every stray pixel shows.
  for (int i = 0; i < 1024 * 768; ++i) frame_buffer[i] = frame_buffer_shadow[i] = uint8_t((i * 7 + i / 1024) & 3 ? 255 : 7);
  std::vector<uint8_t> expected(frame_buffer, frame_buffer + 1024 * 768);
  for (const row& r : rows) {
    fb_line(r.x0, r.y0, r.x1, r.y1, 0x42, 0x18, r.mode, r.count);
    walk_reference(expected, r.x0, r.y0, r.x1, r.y1, 0x42, 0x18, r.mode, r.count);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer))
        << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1 << " mode " << r.mode;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow)) << r.x0 << "," << r.y0;
  }
  // Every slope up to 14 pixels either way, in each mode: the lines from the
  // centres of a grid of 30-pixel cells, so none meets another.
  for (int16_t mode = 0; mode < 3; ++mode) {
    for (int i = 0; i < 1024 * 768; ++i)
      frame_buffer[i] = frame_buffer_shadow[i] = uint8_t((i * 7 + i / 1024) & 3 ? 0x18 : 0x42);
    expected.assign(frame_buffer, frame_buffer + 1024 * 768);
    for (int dy = -14; dy <= 14; ++dy)
      for (int dx = -14; dx <= 14; ++dx) {
        const int x = 15 + 30 * (dx + 14), y = 15 + 25 * (dy + 14);
        fb_line(int16_t(x), int16_t(y), int16_t(x + dx), int16_t(y + dy), 0x42, 0x18, mode, 2);
        walk_reference(expected, x, y, x + dx, y + dy, 0x42, 0x18, mode, 2);
      }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer)) << "mode " << mode;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow)) << "mode " << mode;
  }
  // Level solid lines of every length from 1 to 40 pixels, either way.
  expected.assign(frame_buffer, frame_buffer + 1024 * 768);
  for (int n = 1; n <= 40; ++n) {
    fb_line(int16_t(100 + n), int16_t(2 * n), int16_t(100 + 2 * n - 1), int16_t(2 * n), 0x42, 0x18, 0, 0);
    walk_reference(expected, 100 + n, 2 * n, 100 + 2 * n - 1, 2 * n, 0x42, 0x18, 0, 0);
    fb_line(int16_t(500 + 2 * n - 1), int16_t(2 * n + 1), int16_t(500 + n), int16_t(2 * n + 1), 0x18, 0x42, 0, 0);
    walk_reference(expected, 500 + 2 * n - 1, 2 * n + 1, 500 + n, 2 * n + 1, 0x18, 0x42, 0, 0);
  }
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame_buffer_shadow));
}

// The solid line's own entry paints and reports what the line of mode 0
// does: lines on the screen of every direction and length, level ones of
// every run width, lines across the screen's edges, wholly off it and of one
// point, each reported alone and all inside a batch.
TEST_F(FrameBuffer, SolidLinesPaintAndReportWhatTheLineOfModeZeroDoes) {
  struct row {
    int16_t x0, y0, x1, y1;
  };
  std::vector<row> rows = {{10, 10, 200, 10},  {200, 12, 10, 12}, {30, 5, 30, 300}, {40, 300, 41, 5},
                           {5, 20, 700, 90},   {600, 400, 20, 30}, {-40, 100, 100, 140}, {1000, 700, 1100, 790},
                           {-5, -5, -5, 900},  {9, 9, 9, 9},       {1023, 767, 1023, 767}, {0, 767, 1023, 0}};
  for (int16_t d = -9; d <= 9; ++d) rows.push_back({int16_t(500 + 3 * d), 600, int16_t(510 + 5 * d), int16_t(604 + d)});
  for (int16_t n = 1; n <= 40; ++n) rows.push_back({int16_t(700 + n), int16_t(200 + 2 * n), int16_t(700 + 2 * n), int16_t(200 + 2 * n)});
  for (int batch = 0; batch < 2; ++batch) {
    std::vector<uint8_t> pixels[2], shadow[2];
    std::vector<uint64_t> reported[2];
    for (int entry = 0; entry < 2; ++entry) {
      for (int i = 0; i < 1024 * 768; ++i) frame_buffer[i] = frame_buffer_shadow[i] = uint8_t(i % 3 ? 255 : 7);
      if (batch) fb_begin_mark_batch();
      for (const row& r : rows) {
        const uint64_t before = screen_drawn_pixels.load();
        if (entry == 0)
          fb_line(r.x0, r.y0, r.x1, r.y1, 0x42, 0x42, 0, 0);
        else
          fb_draw_line(r.x0, r.y0, r.x1, r.y1, 0x42);
        reported[entry].push_back(screen_drawn_pixels.load() - before);
      }
      const uint64_t before = screen_drawn_pixels.load();
      if (batch) fb_end_mark_batch();
      reported[entry].push_back(screen_drawn_pixels.load() - before);
      pixels[entry].assign(frame_buffer, frame_buffer + 1024 * 768);
      shadow[entry].assign(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768);
    }
    EXPECT_TRUE(pixels[1] == pixels[0]) << "batch " << batch;
    EXPECT_TRUE(shadow[1] == shadow[0]) << "batch " << batch;
    EXPECT_EQ(reported[1], reported[0]) << "batch " << batch;
  }
}

TEST_F(FrameBuffer, ABatchReportsTheBoxAroundItsDrawingOnceAtItsEnd) {
  const uint64_t before = screen_drawn_pixels.load();
  fb_begin_mark_batch();
  fb_line(100, 100, 119, 100, 0x42, 0x18, 0, 0);  // 20 x 1
  fb_begin_mark_batch();                          // batches nest
  fb_line(110, 90, 110, 129, 0x42, 0x18, 1, 0);   // 1 x 40
  fb_draw_ring_marker(130, 110, 0x42, 0x18);      // 40 x 40 about it
  fb_end_mark_batch();
  EXPECT_EQ(screen_drawn_pixels.load(), before) << "nothing reported inside a batch";
  EXPECT_EQ(pixel(105, 100), 0x42) << "the pixels are written at once";
  fb_end_mark_batch();
  // The box from (100, 90) to (150, 130), end exclusive.
  EXPECT_EQ(screen_drawn_pixels.load() - before, 50u * 40u);
  // Outside a batch every operation reports its own box again.
  fb_line(100, 100, 119, 100, 0x42, 0x18, 0, 0);
  EXPECT_EQ(screen_drawn_pixels.load() - before, 50u * 40u + 20u);
  // An empty batch reports nothing.
  fb_begin_mark_batch();
  fb_end_mark_batch();
  EXPECT_EQ(screen_drawn_pixels.load() - before, 50u * 40u + 20u);
}

// A text drawn again at the same place (a window title on every pass)
// paints, maps and moves the cursor as drawn at once, whether its glyphs are
// still the last ones kept or something was kept after them, over them or
// under them, or its colours or text changed. The glyphs are 10 pixels apart
// and 12 wide, so neighbours overlap and their order shows.
TEST_F(FrameBuffer, TextDrawnAgainPaintsWhatItPaintsAtOnce) {
  auto wide = [](const char* text) {
    static char out[4][64];
    static int next = 0;
    char* w = out[next++ & 3];
    set_text_unit(w, 0, wide_text_mark);
    size_t n = 0;
    for (; text[n]; ++n) set_text_unit(w, n + 1, uint8_t(text[n]));
    set_text_unit(w, n + 1, 0);
    return w;
  };
  enum step { again, inverse, other_text, kept_over, kept_elsewhere, cell_under, cell_beside, text_map_over, forgotten, flushed };
  const std::vector<std::vector<step>> cases = {
      {again},      {again, again},   {inverse},       {again, other_text}, {kept_over, inverse},
      {kept_elsewhere, other_text}, {cell_under}, {text_map_over}, {again, kept_over, again}, {inverse, again},
      // Drawn again over and over, and after the list changed under it
      // without growing (glyphs forgotten) or was painted out.
      {again, again, again}, {again, forgotten, again}, {again, flushed, again}, {again, kept_elsewhere, again, again},
      {again, other_text, again, again},
      // A kept cell on the title's row beyond its reach, then one under it.
      {cell_beside, other_text}, {cell_beside, inverse, cell_under, other_text}, {cell_under, cell_beside, inverse}};
  auto scene = [&](const std::vector<step>& steps, std::vector<int>* reads) {
    set_colour(0x47);
    fill_rect(0, 0, 300, 120);
    goto_text_cell(0, 0);
    draw_text_at(wide("TITLE ONE"), 13, 5, 0x42, 0);
    for (step s : steps) {
      switch (s) {
        case again: break;
        case inverse: draw_text_at(wide("TITLE ONE"), 13, 5, 0x42, 1); continue;
        case other_text: draw_text_at(wide("TITLE TWO"), 13, 5, 0x42, 0); continue;
        case kept_over: draw_text_at(wide("XY"), 31, 5, 7, 0); break;        // over two of its glyphs
        case kept_elsewhere: draw_text_at(wide("FAR"), 200, 90, 7, 0); break;
        case cell_under: goto_text_cell(2, 0); put_char('C'); break;
        case cell_beside: goto_text_cell(30, 0); put_char('B'); break;
        case text_map_over: goto_text_cell(3, 0); put_blank_cell(); break;
        case forgotten: forget_kept_glyphs_under(0, 0, 299, 40); break;
        case flushed: flush_deferred_glyphs(); break;
      }
      draw_text_at(wide("TITLE ONE"), 13, 5, 0x42, 0);
      reads->push_back(text_char_cursor);
    }
  };
  struct outcome {
    std::vector<uint8_t> pixels, window;
    std::vector<int> reads;
    std::string text;
  };
  auto run = [&](const std::vector<step>& steps, bool deferred) {
    fresh_screen();
    use_test_font(14, 10, 32, 127, [](uint16_t c, int row) { return uint16_t((0xB4F0 ^ (c << 6)) >> (row % 5)); });
    enable_glyph_drawing();
    glyph_deferral_on = deferred;
    outcome o;
    scene(steps, &o.reads);
    flush_deferred_glyphs();
    glyph_deferral_on = false;
    char text[54 * 130];
    dump_screen_text(text, sizeof text);
    o.text = text;
    o.pixels.assign(frame_buffer, frame_buffer + 1024 * 768);
    o.window.assign(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768);
    return o;
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    const outcome at_once = run(cases[i], false), kept = run(cases[i], true);
    EXPECT_EQ(kept.reads, at_once.reads);
    EXPECT_EQ(kept.text, at_once.text);
    EXPECT_TRUE(kept.pixels == at_once.pixels);
    EXPECT_TRUE(kept.window == at_once.window);
  }
}

TEST_F(FrameBuffer, LinesAndMarkersOverKeptGlyphsPaintWhatTheyPaintAtOnce) {
  use_test_font(14, 8, 32, 127, [](uint16_t c, int row) { return uint16_t((0x5AC0 ^ (c << 4)) >> (row % 4)); });
  enable_glyph_drawing();
  auto run = [](int16_t col, int16_t row, const char* text) {
    uint16_t codes[64];
    uint8_t inverse[64];
    int16_t n = 0;
    for (const char* p = text; *p; ++p, ++n) codes[n] = uint8_t(*p), inverse[n] = n % 3 == 0;
    goto_text_cell(col, row);
    put_chars(codes, inverse, n);
  };
  // Text kept at the top left, then lines and markers clear of it, through
  // it and off the screen's edges, then text again over what they drew.
  auto scene = [&] {
    set_colour(0x47);
    fill_rect(0, 0, 1024, 768);
    run(2, 2, "A ROW OF TEXT");
    run(2, 3, "ANOTHER ROW");
    set_colour(0x42);
    draw_line(300, 200, 500, 260);                     // clear of the kept text
    draw_toggle_line(300, 210, 500, 210);
    draw_dashed_line(300, 220, 400, 300, 5);
    draw_line(310, 230, 600, 230);
    draw_plus_marker(320, 240);
    draw_ring_marker(360, 240);
    draw_line(0, 2 * 14 + 3, 200, 3 * 14 + 9);         // through both rows
    draw_toggle_line(20, 20, 40, 60);
    run(2, 2, "A ROW AGAIN");
    draw_ring_marker(30, 3 * 14);                       // over a row
    run(2, 3, "AND ONE MORE");
    draw_plus_marker(40, 2 * 14 + 5);
    draw_plus_marker(2, 500);                           // partly off the left edge
    draw_ring_marker(1020, 760);                        // partly off the corner
    draw_toggle_line(1000, 5, 1030, 5);
    run(60, 40, "FAR AWAY");
    draw_line(500, 5 * 14, 500, 41 * 14);               // down through the far row
    run(60, 41, "NEAR THE LINE");
  };
  glyph_deferral_on = false;
  scene();
  const std::vector<uint8_t> immediate_pixels(frame_buffer, frame_buffer + 1024 * 768);
  const std::vector<uint8_t> immediate_window(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768);

  glyph_deferral_on = true;
  scene();
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  EXPECT_TRUE(std::equal(immediate_pixels.begin(), immediate_pixels.end(), frame_buffer));
  EXPECT_TRUE(std::equal(immediate_window.begin(), immediate_window.end(), frame_buffer_shadow));
}

namespace {
// A window of three text rows that owes its painting while glyphs are kept,
// in two records taking turns, as the program view's running lines do.
struct owed_window {
  int16_t col, row, width;
  uint8_t colour;
  const char* rows[3];
};
owed_window owed_windows[2];
int owed_window_next = 0;

void paint_owed_window(const owed_window& w) {
  graphics_driver_rec* d = current_graphics_driver;
  const uint8_t drawing = d->drawing_colour;
  d->drawing_colour = w.colour;
  for (int16_t r = 0; r < 3; ++r) {
    uint16_t codes[64];
    uint8_t inverse[64];
    for (int16_t i = 0; i < w.width; ++i) {
      const char c = i < int16_t(std::strlen(w.rows[r])) ? w.rows[r][i] : ' ';
      const bool lower = c >= 'a' && c <= 'z';
      codes[i] = uint16_t(lower ? c - 32 : c);
      inverse[i] = lower;
    }
    goto_text_cell(w.col, int16_t(w.row + r));
    put_chars(codes, inverse, w.width);
  }
  d->drawing_colour = drawing;
}
// Glyph rows whose eight pixels differ from code to code.
uint16_t owed_test_glyph(uint16_t c, int row) { return uint16_t(((c * 37 + row * 11) & 0xFF) << 8); }

void pay_owed_window_0() { paint_owed_window(owed_windows[0]); }
void pay_owed_window_1() { paint_owed_window(owed_windows[1]); }

// Draws the window, owing its painting when the driver takes the debt.
void draw_owed_window(int16_t col, int16_t row, int16_t width, const char* a, const char* b, const char* c) {
  owed_window& w = owed_windows[owed_window_next];
  w = owed_window{col, row, width, current_graphics_driver->drawing_colour, {a, b, c}};
  if (owe_text_paint(owed_window_next == 0 ? pay_owed_window_0 : pay_owed_window_1, col, row, width, 3)) {
    owed_window_next ^= 1;
    goto_text_cell(col, int16_t(row + 2));
    advance_as_text_run(width);
  } else {
    paint_owed_window(w);
  }
}
}  // namespace

// A window owed its painting shows, once the kept glyphs are painted, what
// drawing it at once shows: replaced by a later drawing that covers it,
// painted first under text, fills and reads that meet it, under its own
// colours and viewport, with the cursor and the text map as drawing leaves them.
TEST_F(FrameBuffer, OwedTextPaintsWhatItPaintsAtOnce) {
  use_test_font(14, 8, 32, 127, owed_test_glyph);
  enable_glyph_drawing();
  std::vector<int> reads;
  auto scene = [&] {
    reads.clear();
    set_colour(0x47);
    fill_rect(0, 0, 400, 200);
    set_colour(0x42);
    draw_owed_window(2, 2, 12, "FIRST", "second", "THIRD");
    put_char('Z');                                      // right after the last row
    draw_owed_window(2, 2, 12, "AGAIN", "OVER", "it");  // covers the first wholly
    goto_text_cell(4, 3);
    put_char('Q');                                      // a glyph into the owed box
    for (int16_t y = 3 * 14; y < 4 * 14; ++y)           // shows over it
      for (int16_t x = 4 * 8; x < 5 * 8; ++x) reads.push_back(get_pixel(x, y));
    draw_owed_window(2, 2, 12, "ONCE", "MORE", "rows");
    set_colour(0x47);
    fill_rect(30, 2 * 14 + 3, 20, 4);                   // a fill into it
    reads.push_back(get_pixel(17, 2 * 14 + 1));         // a read of it
    set_colour(0x43);
    draw_owed_window(2, 2, 12, "BIG", "BOX", "HERE");
    draw_owed_window(3, 3, 4, "sm", "AL", "L");         // inside the owed box: paid first
    set_viewport(16, 28, 200, 100);
    set_colour(0x44);
    draw_owed_window(1, 4, 6, "VIEW", "PORT", "ROWS");  // a viewport of its own
    reset_viewport();
    set_colour(0x47);
    put_char('W');
    reads.push_back(get_text_cursor_column());
    reads.push_back(get_text_cursor_row());
  };
  glyph_deferral_on = false;
  scene();
  char immediate_text[54 * 130], owed_text[54 * 130];
  dump_screen_text(immediate_text, sizeof immediate_text);
  const std::vector<int> immediate_reads = reads;
  const std::vector<uint8_t> immediate_pixels(frame_buffer, frame_buffer + 1024 * 768);
  const std::vector<uint8_t> immediate_window(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768);

  fresh_screen();
  use_test_font(14, 8, 32, 127, owed_test_glyph);
  enable_glyph_drawing();
  glyph_deferral_on = true;
  scene();
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  dump_screen_text(owed_text, sizeof owed_text);
  EXPECT_EQ(reads, immediate_reads);
  EXPECT_STREQ(owed_text, immediate_text);
  EXPECT_TRUE(std::equal(immediate_pixels.begin(), immediate_pixels.end(), frame_buffer));
  EXPECT_TRUE(std::equal(immediate_window.begin(), immediate_window.end(), frame_buffer_shadow));

  // Owed and not yet paid, the box is drawn once however often it is owed again.
  glyph_deferral_on = true;
  const uint64_t before = screen_drawn_pixels.load();
  for (int i = 0; i < 4; ++i) draw_owed_window(2, 8, 10, i == 3 ? "LAST" : "EARLIER", "TWO", "THREE");
  EXPECT_EQ(screen_drawn_pixels.load(), before) << "an owed box is not painted yet";
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  EXPECT_EQ(screen_drawn_pixels.load() - before, 3u * 10u * 8u * 14u);
  EXPECT_EQ(screen_text_map[8][2], 'L');
}

// A run whose looks read only the text map pays the owed rows at each look
// and leaves the pixels kept: the text map at every look, the pixels read
// meanwhile and the picture once painted are those of painting at each look.
TEST_F(FrameBuffer, PixelsKeptOverLooksPaintWhatPaintingAtEachLookPaints) {
  static const char* const blocks[] = {"G01 X1.", "y2.5", "G02 X3. I1.", "M08", "Z-0.1", "s3000", "G00 Z1."};
  std::vector<std::string> maps;
  std::vector<int> reads;
  auto run = [&](bool paint_at_look) {
    maps.clear();
    reads.clear();
    set_colour(0x47);
    fill_rect(0, 0, 500, 300);
    for (int tick = 0; tick < 40; ++tick) {
      // The view scrolls by a block several times a tick, as a run moves it on.
      for (int k = 0; k < 3; ++k) {
        const int first = tick * 3 + k;
        set_colour(0x42);
        draw_owed_window(2, 2, 14, blocks[first % 7], blocks[(first + 1) % 7], blocks[(first + 2) % 7]);
      }
      set_colour(0x43);
      goto_text_cell(20, 2);
      put_char(uint16_t('0' + tick % 10));                // a kept cell beside the view
      if (tick % 9 == 4) {
        set_colour(0x47);
        fill_rect(30, 3 * 14 + 2, 12, 3);                 // a fill into the view's rows
      }
      if (tick % 13 == 6) reads.push_back(get_pixel(3 * 8 + 1, 2 * 14 + 5));  // a read of them
      // The look: the text map is read every time.
      if (paint_at_look)
        flush_deferred_glyphs();
      else
        fb_pay_owed_text_paint();
      char text[54 * 130];
      dump_screen_text(text, sizeof text);
      maps.emplace_back(text);
    }
    flush_deferred_glyphs();
  };
  use_test_font(14, 8, 32, 127, owed_test_glyph);
  enable_glyph_drawing();
  glyph_deferral_on = true;
  const uint64_t painting_from = screen_drawn_pixels.load();
  run(true);
  const uint64_t painted_at_looks = screen_drawn_pixels.load() - painting_from;
  glyph_deferral_on = false;
  const std::vector<std::string> painted_maps = maps;
  const std::vector<int> painted_reads = reads;
  const std::vector<uint8_t> painted_pixels(frame_buffer, frame_buffer + 1024 * 768);
  const std::vector<uint8_t> painted_window(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768);

  fresh_screen();
  use_test_font(14, 8, 32, 127, owed_test_glyph);
  enable_glyph_drawing();
  glyph_deferral_on = true;
  const uint64_t before = screen_drawn_pixels.load();
  run(false);
  glyph_deferral_on = false;
  EXPECT_EQ(maps, painted_maps);
  EXPECT_EQ(reads, painted_reads);
  EXPECT_TRUE(std::equal(painted_pixels.begin(), painted_pixels.end(), frame_buffer));
  EXPECT_TRUE(std::equal(painted_window.begin(), painted_window.end(), frame_buffer_shadow));
  EXPECT_LT(screen_drawn_pixels.load() - before, painted_at_looks) << "the rows the looks skipped are never painted";
}
