#include <gtest/gtest.h>

#include <cstring>

#include "emulator/screen_output.h"
#include "emulator/screen_output_640.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"

namespace {

uint8_t& px(int x, int y) { return frame_buffer_shadow[y * 1024 + x]; }
int cell(int col, int row) { return row * 128 + col; }

struct HostScreen640 : ::testing::Test {
  void SetUp() override {
    create_frame_buffers();
    install_host_driver();
    clear_text_screen_640();
    set_text_cursor_640(0, 0);
  }
};

TEST_F(HostScreen640, ColourCodesOfPixelBytes) {
  struct row { uint8_t byte; int16_t code; };
  for (row r : {row{255, 7}, row{192, 1}, row{56, 2}, row{7, 4}, row{0, 0}, row{248, 3}}) {
    px(5, 5) = r.byte;
    EXPECT_EQ(get_pixel_colour_640(5, 5), r.code) << int(r.byte);
  }
  // Every code drawn in its window colour reads back as the same code.
  for (int16_t code = 0; code < 8; ++code) {
    set_pixel_640(6, 6, uint8_t(code));
    EXPECT_EQ(get_pixel(6, 6), code);
  }
  EXPECT_EQ(colour_code_to_rgb(3), 0x3FFFFFu);
  EXPECT_EQ(colour_code_to_rgb(9), 0u);
}

TEST_F(HostScreen640, InstallerFillsTheDriverSlots) {
  const graphics_driver_ops& o = host_screen_driver.ops;
  EXPECT_EQ(current_graphics_driver, &host_screen_driver);
  EXPECT_EQ(host_screen_driver.video_type, 2);
  EXPECT_EQ(host_screen_driver.viewport_columns, 80);
  EXPECT_EQ(host_screen_driver.viewport_rows, 34);
  EXPECT_EQ(o.put_char, &put_text_char_640);
  EXPECT_EQ(o.set_pixel, o.erase_pixel);
  EXPECT_EQ(o.open_screen, o.reset_screen);
  EXPECT_EQ(o.set_cursor_cell, &set_hardware_cursor_640);
  EXPECT_NE(o.draw_bitmap, nullptr);
  EXPECT_NE(o.draw_ring_marker, nullptr);
  EXPECT_NE(o.set_colour, nullptr);
  EXPECT_EQ(o.put_char_inverse, nullptr);
  EXPECT_EQ(o.hline, nullptr);
  EXPECT_EQ(o.vline_alt, nullptr);
  EXPECT_EQ(o.vline, nullptr);
  EXPECT_EQ(o.clear_text_block, nullptr);
  EXPECT_EQ(o.fill_rect, nullptr);
}

TEST_F(HostScreen640, TextGoesToTheCursorCell) {
  set_colour(0x17);
  goto_text_cell(3, 2);
  put_text("AB");
  put_char_in_place('C');
  EXPECT_EQ(host_text_chars[cell(3, 2)], 'A');
  EXPECT_EQ(host_text_chars[cell(4, 2)], 'B');
  EXPECT_EQ(host_text_chars[cell(5, 2)], 'C');
  EXPECT_EQ(host_text_attrs[cell(3, 2)], 192);  // the drawing colour of code 1
  EXPECT_EQ(get_text_cursor_packed_640(), 5 * 65536 + 2);
  put_text_inverse("A");
  EXPECT_EQ(host_text_chars[cell(5, 2)], 'A' + 96);
}

TEST_F(HostScreen640, WritesOutsideTheTextScreenChangeNothing) {
  uint8_t chars[7040], attrs[7040];
  std::memcpy(chars, host_text_chars, sizeof chars);
  std::memcpy(attrs, host_text_attrs, sizeof attrs);
  set_text_cursor_640(128, 0);
  put_text_char_640('X', 1);
  set_text_cursor_640(0, 55);
  put_text_char_640('X', 1);
  set_text_cursor_640(-1, 3);
  put_text_char_640('X', 1);
  clear_text_block_640(120, 50, 200, 70);  // the part on the screen is already blank
  highlight_text_cells_640(128, 0, 5);
  highlight_text_cells_640(127, 54, 1000);  // runs to the last cell only
  EXPECT_EQ(std::memcmp(attrs, host_text_attrs, sizeof attrs), 0);
  chars[cell(127, 54)] = ' ' + 96;
  EXPECT_EQ(std::memcmp(chars, host_text_chars, sizeof chars), 0);
}

TEST_F(HostScreen640, HighlightAddsAndUnhighlightTakes96) {
  struct row { uint8_t before, highlighted, unhighlighted; };
  const row rows[] = {
      {'A', 'A' + 96, 'A'},  // below 127: shifted into the alternate set and back
      {126, 222, 126},
      {127, 127, 127},       // 127 is not below 127, and bit 7 is clear
      {200, 200, 104},       // bit 7 set: only unhighlight changes it
  };
  for (int i = 0; i < 4; ++i) host_text_chars[cell(10 + i, 4)] = rows[i].before;
  set_inverse_cells(10, 4, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(host_text_chars[cell(10 + i, 4)], rows[i].highlighted) << i;
  for (int i = 0; i < 4; ++i) host_text_chars[cell(10 + i, 4)] = rows[i].before;
  clear_inverse_cells(10, 4, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(host_text_chars[cell(10 + i, 4)], rows[i].unhighlighted) << i;
  EXPECT_EQ(host_text_chars[cell(14, 4)], ' ');
}

TEST_F(HostScreen640, ClearTextBlockIsEndExclusive) {
  std::memset(host_text_chars, 'x', 7040);
  std::memset(host_text_attrs, 0, 7040);
  clear_text_rect(2, 1, 4, 3);
  EXPECT_EQ(host_text_chars[cell(2, 1)], ' ');
  EXPECT_EQ(host_text_attrs[cell(3, 2)], 255);
  EXPECT_EQ(host_text_chars[cell(4, 1)], 'x');
  EXPECT_EQ(host_text_chars[cell(2, 3)], 'x');
  EXPECT_EQ(host_text_chars[cell(1, 1)], 'x');
}

TEST_F(HostScreen640, PackedCursor) {
  set_text_cursor_packed_640(7 * 65536 + 9);
  EXPECT_EQ(host_text_cursor_column, 7);
  EXPECT_EQ(host_text_cursor_row, 9);
  EXPECT_EQ(get_text_cursor_packed_640(), 7 * 65536 + 9);
  set_text_cursor_packed_640(int32_t(0xFFFF0003u));  // the column shifts arithmetically
  EXPECT_EQ(host_text_cursor_column, -1);
  EXPECT_EQ(host_text_cursor_row, 3);
  set_text_cursor_packed_640(0x0002FFFF);
  EXPECT_EQ(host_text_cursor_row, -1);
}

TEST_F(HostScreen640, TextModeStringPaintsWholeGlyphsAndMovesTheCursor) {
  host_glyph_background = 0;
  std::memset(frame_buffer_shadow, 77, 1024 * 838);
  set_colour(0x41);  // foreground red, background blue
  set_text_cursor_640(2, 1);
  draw_text_mode_string("I ");
  EXPECT_EQ(host_text_cursor_column, 4);
  EXPECT_EQ(host_glyph_background, 0) << "the flag is left as it was";
  // The blank's cell has no pixel left as it was: unset pixels are painted too.
  for (int y = 14; y < 28; ++y)
    for (int x = 24; x < 32; ++x) ASSERT_NE(px(x, y), 77) << x << "," << y;
  int set = 0;
  for (int y = 14; y < 28; ++y)
    for (int x = 16; x < 24; ++x) set += px(x, y) != px(24, 14);
  EXPECT_GT(set, 0) << "the I has pixels of its own";
}

TEST_F(HostScreen640, HostTextIsCopiedOnlyWhenThereIsOne) {
  char out[256] = "kept";
  host_stored_text[0] = 0;
  EXPECT_EQ(copy_host_text(out), 0);
  EXPECT_STREQ(out, "kept");
  std::strcpy(host_stored_text, "HOST TEXT");
  EXPECT_EQ(copy_host_text(out), -1);
  EXPECT_STREQ(out, "HOST TEXT");
  host_stored_text[0] = 0;
}

TEST_F(HostScreen640, HardwareCursorSetsTheInputCursorPair) {
  set_cursor_cell(12, 30);
  EXPECT_EQ(input_cursor_column, 12);
  EXPECT_EQ(input_cursor_row, 30);
}

TEST_F(HostScreen640, FillLeavesRows756To767) {
  std::memset(frame_buffer_shadow, 77, 1024 * 838);
  set_colour(0x41);  // foreground red, background blue
  clear_viewport();
  EXPECT_EQ(px(0, 0), 7);
  EXPECT_EQ(px(1023, 11), 7);
  EXPECT_EQ(px(0, 12), 192);
  EXPECT_EQ(px(1023, 755), 192);
  EXPECT_EQ(px(0, 756), 77);
  EXPECT_EQ(px(1023, 767), 77);
  fill_frame_buffer_640(3, 6);
  EXPECT_EQ(px(5, 5), 248);
  EXPECT_EQ(px(5, 500), 63);
}

TEST_F(HostScreen640, LinesIncludeTheirEndPixelAndStayOnThePicture) {
  draw_line_640(10, 10, 20, 15, 4);
  EXPECT_EQ(px(10, 10), 7);
  EXPECT_EQ(px(20, 15), 7);
  draw_hline_640(30, 25, 40, 1);
  for (int x = 25; x <= 30; ++x) EXPECT_EQ(px(x, 40), 192);
  EXPECT_EQ(px(31, 40), 255);
  std::memset(frame_buffer_shadow + 768 * 1024, 9, 70 * 1024);
  draw_line_640(-50, 760, 2000, 780, 0);  // crosses the bottom edge and both sides
  draw_hline_640(0, 1023, 800, 0);
  for (int i = 768 * 1024; i < 838 * 1024; ++i) ASSERT_EQ(frame_buffer_shadow[i], 9) << i;
}

TEST_F(HostScreen640, ToggleLine) {
  struct row { uint8_t start_code; uint8_t expected_pen; };
  // Pen a (red, 4) when the start pixel already has colour b (blue, 1), else b.
  for (row r : {row{1, 7}, row{7, 192}}) {
    set_pixel_640(100, 100, r.start_code);
    draw_toggle_line_640(100, 100, 105, 100, 4, 1);
    EXPECT_EQ(px(100, 100), r.expected_pen);
    EXPECT_EQ(px(104, 100), r.expected_pen);
    EXPECT_EQ(px(105, 100), 7);  // the end pixel always gets a
  }
}

TEST_F(HostScreen640, PlusMarkerTwiceRestores) {
  // On a background of colour b the arms turn a, and the centre, toggled by
  // both arms, ends as it was; a second marker puts every pixel back.
  set_colour(0x41);  // a red, b blue
  fill_frame_buffer_640(1, 1);
  set_pixel_640(52, 50, 7);  // another colour becomes a
  uint8_t before[20 * 20];
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) before[y * 20 + x] = px(40 + x, 40 + y);
  draw_plus_marker(50, 50);
  EXPECT_EQ(px(46, 50), 7);
  EXPECT_EQ(px(54, 50), 7);
  EXPECT_EQ(px(50, 46), 7);
  EXPECT_EQ(px(50, 54), 7);
  EXPECT_EQ(px(52, 50), 7);
  EXPECT_EQ(px(50, 50), 192);
  EXPECT_EQ(px(55, 50), 192);
  draw_plus_marker(50, 50);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (!(x == 12 && y == 10)) {
        EXPECT_EQ(px(40 + x, 40 + y), before[y * 20 + x]) << x << "," << y;
      }
  EXPECT_EQ(px(52, 50), 192);  // a toggles to b, not back to the other colour
  draw_plus_marker_640(2, 2, 4, 1);  // arms off the picture are dropped
  EXPECT_EQ(px(0, 2), 7);
}

TEST_F(HostScreen640, PixelBitsOfThreePlanes) {
  // Three pixels from the low 3 bits, most significant first:
  // first plane (bit 2) 1 0 1, second (bit 1) 1 1 0, third (bit 0) 0 1 1.
  put_pixel_bits_640(200, 300, 0b101, 0b110, 0b011, 3);
  EXPECT_EQ(plane_bits[0], 6);
  EXPECT_EQ(plane_bits[1], 3);
  EXPECT_EQ(plane_bits[2], 5);
  EXPECT_EQ(get_pixel_colour_640(200, 300), 6);
  EXPECT_EQ(get_pixel_colour_640(201, 300), 3);
  EXPECT_EQ(get_pixel_colour_640(202, 300), 5);
  EXPECT_EQ(px(203, 300), 255);
  std::memset(frame_buffer_shadow + 768 * 1024, 9, 1024);
  put_pixel_bits_640(1020, 767, 0xFF, 0, 0, 8);  // the part off the picture is dropped
  EXPECT_EQ(px(1023, 767), 7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(frame_buffer_shadow[768 * 1024 + i], 9);
}

TEST_F(HostScreen640, PlanarBitmapGoesThroughThePlaneWriter) {
  // 40 x 1: one full group then 8 pixels; plane 0 (red) on the first pixel
  // of each group, plane 2 (blue) on the last pixel of the row.
  uint32_t bmp[3 + 6] = {0x4D42, 40, 1, 0x80000000u, 0, 0, 0x80000000u, 0, 0x01000000u};
  draw_bitmap(13, 20, reinterpret_cast<const uint8_t*>(bmp));  // x is taken to its cell: 8
  EXPECT_EQ(get_pixel_colour_640(8, 20), 4);
  EXPECT_EQ(get_pixel_colour_640(9, 20), 0);
  EXPECT_EQ(get_pixel_colour_640(40, 20), 4);
  EXPECT_EQ(get_pixel_colour_640(47, 20), 1);
  EXPECT_EQ(px(48, 20), 255);
}

TEST_F(HostScreen640, BigTextIsFourByThreeCells) {
  set_colour(0x17);
  goto_text_cell(10, 5);
  put_text_large("I");
  EXPECT_EQ(host_text_cursor_column, 14);
  EXPECT_EQ(host_text_cursor_row, 5);
  int blocks = 0;
  for (int r = 5; r < 8; ++r)
    for (int c = 10; c < 14; ++c) {
      uint8_t ch = host_text_chars[cell(c, r)];
      EXPECT_TRUE(ch == ' ' || ch == 128) << c << "," << r;
      blocks += ch == 128;
    }
  EXPECT_GT(blocks, 0);
  EXPECT_EQ(host_text_chars[cell(14, 5)], ' ');
}

TEST_F(HostScreen640, GlyphTablesComeFromTheFont) {
  int ink = 0;
  for (int r = 0; r < 14; ++r) ink += host_glyph_table['A'][r] != 0;
  EXPECT_GT(ink, 5);
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(host_glyph_table[' '][r], 0);
    EXPECT_EQ(host_glyph_table[' ' + 96][r], 0xFF);
    EXPECT_EQ(host_glyph_table['A' + 96][r], uint8_t(~host_glyph_table['A'][r]));
  }
}

TEST_F(HostScreen640, GlyphsAndWindowOperations) {
  set_colour(0x47);  // red on white
  set_text_cursor_640(2, 1);
  host_glyph_background = 1;
  draw_text_inverse_640(" ");  // the inverse blank: every pixel foreground
  for (int y = 14; y < 28; ++y)
    for (int x = 16; x < 24; ++x) ASSERT_EQ(get_pixel_colour_640(x, y), 4);
  EXPECT_EQ(host_text_cursor_column, 3);
  host_glyph_background = 0;
  draw_glyph_advance_640(' ');
  EXPECT_EQ(get_pixel_colour_640(24, 14), 7);

  draw_window_line_640(0, 0, 3, 0);
  EXPECT_EQ(px(324, 244), 0);
  EXPECT_EQ(px(327, 244), 0);
  draw_window_white_hline(0, 1, 0);
  EXPECT_EQ(px(325, 244), 255);
  set_window_pixel(1, 1, 3);
  set_window_pixel_alt(2, 1, 7);
  EXPECT_EQ(px(325, 245), 0);
  EXPECT_EQ(px(326, 245), 255);
  set_window_pixel(800, 600, 0);  // off the picture: nothing
  draw_glyph_to_snapshot(128, 0, 'A', 9);
  draw_glyph_to_snapshot(0, 0, ' ' + 96, 9);
  EXPECT_EQ(snapshot_bits[0], 9);
  EXPECT_EQ(snapshot_bits[8], 1);
  fill_window_background();
  EXPECT_EQ(px(324, 244), 255);
}

}  // namespace
