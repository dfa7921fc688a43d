// The window widget: geometry, scroll ranges, the created and shown rules,
// titles, colours, field and wrapped text, and a golden snapshot of a window
// of each style.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "emulator/screen_output.h"
#include "pages_support.h"
#include "screen/frame_buffer_driver.h"
#include "screen/window_widget.h"

namespace {

class Window : public ::testing::Test {
 protected:
  window_rec win{};
  void SetUp() override {
    pages_test::fresh_pages();
    win = {};
  }
};

}  // namespace

TEST_F(Window, GeometryFollowsTheStyleBits) {
  struct row {
    uint32_t style;
    int16_t x, y, w, h;
    int16_t x0, y0, x1, y1, cx0, cy0, cx1, cy1;
  };
  const row rows[] = {
      {0, 10, 20, 100, 50, 10, 20, 109, 69, 12, 22, 107, 67},
      {0, -5, 3, 10, 5, 0, 3, 41, 16, 2, 5, 39, 14},             // at least 42 x 14, from x 0
      {WINDOW_TITLE_BAND, 0, 0, 100, 100, 0, 0, 99, 99, 2, 18, 97, 97},
      {WINDOW_TITLE_TEXT, 0, 0, 100, 100, 0, 0, 99, 99, 2, 18, 97, 97},
      {WINDOW_VSCROLL, 0, 0, 100, 100, 0, 0, 99, 99, 2, 2, 87, 97},  // 10 left of the plain client end
      {WINDOW_HSCROLL, 0, 0, 100, 100, 0, 0, 99, 99, 2, 2, 97, 87},
  };
  for (const row& r : rows) {
    create_window(&win, "", r.style, 0, r.x, r.y, r.w, r.h);
    EXPECT_EQ(win.x0, r.x0);
    EXPECT_EQ(win.y0, r.y0);
    EXPECT_EQ(win.x1, r.x1);
    EXPECT_EQ(win.y1, r.y1);
    EXPECT_EQ(win.client_x0, r.cx0);
    EXPECT_EQ(win.client_y0, r.cy0);
    EXPECT_EQ(win.client_x1, r.cx1);
    EXPECT_EQ(win.client_y1, r.cy1);
    EXPECT_EQ(win.created, -1);
    EXPECT_EQ(win.shown, 0);
  }
  create_window(&win, "", 0, 0, 9, 15, 100, 50);  // 9..108, 15..64
  EXPECT_EQ(win.col0, 1);
  EXPECT_EQ(win.row0, 1);
  EXPECT_EQ(win.col1, 14);  // 108 / 8 = 13, plus 1 for the remainder
  EXPECT_EQ(win.row1, 5);   // 64 / 14 = 4, plus 1
}

TEST_F(Window, ScrollRangeAndPosition) {
  create_window(&win, "", WINDOW_VSCROLL, 0, 0, 0, 100, 135);
  // Track from client y0 + 9 = 11 to client y1 - 9 = 123.
  EXPECT_EQ(win.vbar.track_y1 - win.vbar.track_y0, 112);
  set_window_scroll_range(&win, 5, 5, WINDOW_VSCROLL, 0);  // first = last: nothing
  EXPECT_EQ(win.vbar.last, 0);
  set_window_scroll_range(&win, 0, 1, WINDOW_VSCROLL, 0);
  EXPECT_EQ(win.vbar.step, 108);
  create_window(&win, "", WINDOW_VSCROLL, 0, 0, 0, 100, 127);  // a track 104 pixels long
  set_window_scroll_range(&win, 0, 1, WINDOW_VSCROLL, 0);
  EXPECT_EQ(win.vbar.track_y1 - win.vbar.track_y0, 104);
  EXPECT_EQ(win.vbar.thumb_y1 - win.vbar.thumb_y0, 100);
  set_window_scroll_range(&win, 10, 20, WINDOW_VSCROLL, 0);
  set_window_scroll_position(&win, WINDOW_VSCROLL, 13, 0);
  EXPECT_EQ(win.vbar.thumb_offset, 3 * win.vbar.step);
  set_window_scroll_position(&win, WINDOW_VSCROLL, 21, 0);  // outside: the thumb stays
  EXPECT_EQ(win.vbar.thumb_offset, 3 * win.vbar.step);
  // A horizontal range on a window without the horizontal bar does nothing.
  set_window_scroll_range(&win, 0, 10, WINDOW_HSCROLL, 0);
  EXPECT_EQ(win.hbar.last, 0);
}

TEST_F(Window, TitlesColoursAndModes) {
  std::string long_title(160, 'T');
  create_window(&win, long_title.c_str(), 0, 0, 0, 0, 100, 50);
  EXPECT_STREQ(win.title, "");
  std::string fits(159, 'T');
  create_window(&win, fits.c_str(), 0, 0, 0, 0, 100, 50);
  EXPECT_EQ(std::string(win.title), fits);
  EXPECT_EQ(set_window_colour(&win, 300), 0);
  EXPECT_EQ(set_window_colour(&win, 200), 200);
  set_window_highlight(&win, 112, 191);
  create_window(&win, "", 0, 5, 0, 0, 100, 50);  // keeps frame colour and background
  EXPECT_EQ(win.frame_colour, 112);
  EXPECT_EQ(win.background, 191);
  EXPECT_EQ(win.custom_colours, 0);
  // Sound form: set_window_title cuts a text longer than the buffer.
  std::string too_long(300, 'X');
  set_window_title(&win, too_long.c_str(), 0);
  EXPECT_EQ(std::string(win.title), std::string(159, 'X'));
}

TEST_F(Window, TextIsDrawnOnlyWhileCreatedAndShown) {
  create_window(&win, "", 0, 0, 100, 100, 200, 100);
  set_window_highlight(&win, 0, 255);
  set_window_colour(&win, 0);
  uint64_t before = pages_test::region_hash(100, 100, 200, 100);
  draw_window_text(&win, 10, 10, "HELLO", 10);
  draw_window_field_text(&win, 10, 30, "HELLO", 100, 0);
  EXPECT_EQ(pages_test::region_hash(100, 100, 200, 100), before);
  draw_window(&win, -1);
  EXPECT_EQ(win.shown, -1);
  uint64_t framed = pages_test::region_hash(100, 100, 200, 100);
  draw_window_text(&win, 10, 10, "HELLO", 10);
  EXPECT_NE(pages_test::region_hash(100, 100, 200, 100), framed);
  draw_window(&win, 0);  // erase
  EXPECT_EQ(win.shown, 0);
  uint64_t erased = pages_test::region_hash(100, 100, 200, 100);
  draw_window_text(&win, 10, 10, "HELLO", 10);
  EXPECT_EQ(pages_test::region_hash(100, 100, 200, 100), erased);
}

TEST_F(Window, FieldTextAlignsAndFillsOnlyWhatTheTextLeaves) {
  create_window(&win, "", 0, 0, 0, 0, 400, 100);
  set_window_highlight(&win, 0, 63);  // yellow inside
  draw_window(&win, -1);
  set_window_colour(&win, 0);
  set_window_opaque_text(&win, 1);
  fill_screen_rect(0, 0, 400, 100, 200);
  // "AB" (16 pixels) right-aligned in 100: the 84 pixels on its left are filled.
  draw_window_field_text(&win, 10, 10, "AB", 100, FIELD_RIGHT);
  EXPECT_EQ(pages_test::px(12, 12), 63);
  EXPECT_EQ(pages_test::px(95, 25), 63);
  EXPECT_EQ(pages_test::px(112, 12), 200);  // past the field
  // A text wider than the field is drawn whole from x and fills nothing.
  draw_window_field_text(&win, 10, 40, "ABCDEFGHIJ", 40, FIELD_CENTRE);
  EXPECT_EQ(pages_test::px(11, 42), 200);
  EXPECT_EQ(pages_test::px(92, 42), 200);
  int glyph_ground = 0;
  for (int x = 12; x < 92; ++x) glyph_ground += pages_test::px(x, 43) == 63;
  EXPECT_GT(glyph_ground, 0);
}

TEST_F(Window, WrappedTextRows) {
  create_window(&win, "", 0, 0, 0, 0, 400, 200);
  set_window_highlight(&win, 0, 255);
  draw_window(&win, -1);
  set_window_colour(&win, 0);
  int16_t cell = font_cell_width(), height = font_height();
  // A row is drawn only while its top is above y + h - font height.
  EXPECT_EQ(draw_window_wrapped_text(&win, 0, 0, int16_t(10 * cell), int16_t(2 * height), "AAAA BBBB CCCC", 0),
            height);
  EXPECT_EQ(draw_window_wrapped_text(&win, 0, 0, int16_t(10 * cell), int16_t(2 * height + 1), "AAAA BBBB CCCC", 0),
            2 * height);
  // Mended: a word longer than the line breaks at the line width.
  EXPECT_EQ(draw_window_wrapped_text(&win, 0, 0, int16_t(4 * cell), int16_t(10 * height), "ABCDEFGHIJ", 0),
            3 * height);
  EXPECT_EQ(draw_window_wrapped_text(&win, 0, 0, int16_t(4 * cell), int16_t(10 * height), "ABCDEFGHIJ", 1),
            3 * height);
  // No room for a character: nothing drawn.
  EXPECT_EQ(draw_window_wrapped_text(&win, 0, 0, int16_t(cell - 1), 100, "ABC", 0), 0);
}

TEST_F(Window, GoldenWindowOfEachStyle) {
  struct sample {
    uint32_t style;
    const char* title;
    int16_t x, y;
  };
  const sample samples[] = {
      {0, "", 8, 8},
      {WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, "TITLED WINDOW", 264, 8},
      {WINDOW_VSCROLL, "", 520, 8},
      {WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT | WINDOW_VSCROLL | WINDOW_HSCROLL, "SCROLLING", 776, 8},
  };
  window_rec wins[4];
  for (int i = 0; i < 4; ++i) {
    wins[i] = {};
    create_window(&wins[i], samples[i].title, samples[i].style, 243, samples[i].x, samples[i].y, 240, 160);
    set_window_highlight(&wins[i], 0, i % 2 ? 255 : 191);
    draw_window(&wins[i], -1);
    set_window_scroll_range(&wins[i], 0, 10, WINDOW_VSCROLL, 0);
    set_window_scroll_range(&wins[i], 0, 10, WINDOW_HSCROLL, 0);
    set_window_scroll_position(&wins[i], WINDOW_VSCROLL, 3, -1);
    set_window_scroll_position(&wins[i], WINDOW_HSCROLL, 6, -1);
    set_window_colour(&wins[i], 0);
    set_window_opaque_text(&wins[i], 1);
    draw_window_text(&wins[i], 6, 4, "CLIENT TEXT", 40);
    draw_window_box(&wins[i], 6, 40, 100, 80, 0);
  }
  // A window drawn without custom colours: the attribute's colours.
  window_rec plain{};
  create_window(&plain, "", 0, 0x17, 8, 180, 240, 100);
  draw_window(&plain, -1);
  pages_test::save_region("window_styles", 0, 0, 1024, 290);

  // Outer ring: top edge from x0 + 7, corner pixel (x0 + 6, y0); inner ring one inside.
  EXPECT_EQ(pages_test::px(8 + 7, 8), 0);
  EXPECT_EQ(pages_test::px(8 + 6, 8), 0);
  EXPECT_EQ(pages_test::px(8, 8), 255);           // the cut corner stays as it was
  EXPECT_EQ(pages_test::px(8 + 5, 8 + 5), 191);   // inside the curve: the background
  EXPECT_EQ(pages_test::px(8 + 100, 8 + 100), 191);
  // Title band in the frame colour, title text in the background value.
  EXPECT_EQ(pages_test::px(264 + 200, 8 + 10), 0);
  EXPECT_EQ(pages_test::px(264 + 100, 8 + 100), 255);
  // Vertical scroll bar: the track's inside in white (attribute 113), its
  // outline and the thumb in black (attribute 7).
  const window_rec& v = wins[2];
  EXPECT_EQ(pages_test::px(v.vbar.track_x0, v.vbar.track_y0 + 50), 0);
  EXPECT_EQ(pages_test::px(v.vbar.track_x0 + 1, v.vbar.track_y1 - 1), 255);
  EXPECT_EQ(pages_test::px(v.vbar.thumb_x0, v.vbar.thumb_y0 + v.vbar.thumb_offset), 0);
  // The plain window: frame in the attribute's foreground (blue), inside in its background (white).
  EXPECT_EQ(pages_test::px(8 + 7, 180), 192);
  EXPECT_EQ(pages_test::px(8 + 100, 180 + 50), 255);
  EXPECT_EQ(pages_test::region_hash(0, 0, 1024, 290), 16258833885423278110ull) << "golden hash of the window styles";
}

TEST_F(Window, ShorterFieldTextClearsTheLongerOnesTailInTheTextMap) {
  create_window(&win, "", 0, 0, 0, 0, 600, 200);
  draw_window(&win, -1);
  set_window_opaque_text(&win, 1);
  // Every pixel row of a cell: the map reads as the picture shows.
  for (int16_t y = 20; y < 34; ++y) {
    clear_screen_text_map();
    draw_window_field_text(&win, 400, y, "OPERATION: MEM", 14 * 8, 0);
    draw_window_field_text(&win, 400, y, "EDIT: EDIT", 14 * 8, 0);
    std::string map;
    for (int row = 0; row < 54; ++row) map += pages_test::text_row(row) + "\n";
    EXPECT_NE(map.find("EDIT: EDIT"), std::string::npos) << "y " << y;
    EXPECT_EQ(map.find("MEM"), std::string::npos) << "y " << y << "\n" << map;
  }
}

// A window drawn only where the two windows drawn over it at once leave it
// (draw_window_under) leaves the same pixels, window copy, text planes and
// text map as the window drawn in full, with glyphs kept back from the text
// drawn before, between and after, for the program view's split and for
// geometries where the shortcut must draw more or all of it.
namespace {

struct rect {
  int16_t x, y, w, h;
};
struct under_case {
  const char* name;
  rect whole;
  uint32_t whole_style;
  rect single, main, sub;  // sub.w 0: no second window
};

struct screen_copy {
  std::vector<uint8_t> pixels, shadow, chars, attrs;
  std::string text_map;
};

screen_copy draw_split(const under_case& c, bool under) {
  pages_test::fresh_pages();
  glyph_deferral_on = true;
  window_rec whole{}, main_win{}, sub_win{};
  create_window(&whole, "ACTIVE PROGRAM", c.whole_style, 255, c.whole.x, c.whole.y, c.whole.w, c.whole.h);
  set_window_highlight(&whole, 112, 191);
  const uint32_t style = WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT;
  create_window(&main_win, "ACTIVE PROGRAM", style, 0, c.single.x, c.single.y, c.single.w, c.single.h);
  set_window_highlight(&main_win, 0, 255);
  set_window_opaque_text(&main_win, 1);
  window_rec* sub = nullptr;
  if (c.sub.w) {
    create_window(&sub_win, "SUB PROGRAM", style, 0, c.sub.x, c.sub.y, c.sub.w, c.sub.h);
    set_window_highlight(&sub_win, 0, 255);
    set_window_opaque_text(&sub_win, 1);
    sub = &sub_win;
  }
  // The single view with its lines kept back.
  draw_window(&whole, -1);
  draw_window(&main_win, -1);
  for (int i = 0; i < 40; ++i)
    draw_window_text(&main_win, 0, int16_t(i * 14), ("N" + std::to_string(100 + i) + " G01 X" + std::to_string(i) + ".").c_str(), 40);
  // The split.
  set_window_rect(&main_win, c.main.x, c.main.y, c.main.w, c.main.h);
  if (under) draw_window_under(&whole, &main_win, sub);
  else draw_window(&whole, -1);
  draw_window(&main_win, -1);
  for (int i = 0; i < 12; ++i) draw_window_text(&main_win, 0, int16_t(i * 14), ("G00 Z-" + std::to_string(i)).c_str(), 40);
  if (sub) {
    draw_window(sub, -1);
    set_window_title(sub, "SUB PROGRAM - O02000", 1);
    for (int i = 0; i < 22; ++i) draw_window_text(sub, 0, int16_t(i * 14), ("G02 Y" + std::to_string(i)).c_str(), 40);
  }
  flush_deferred_glyphs();
  glyph_deferral_on = false;
  screen_copy out;
  out.pixels.assign(frame_buffer, frame_buffer + sizeof frame_buffer);
  out.shadow.assign(frame_buffer_shadow, frame_buffer_shadow + sizeof frame_buffer_shadow);
  out.chars.assign(text_char_plane, text_char_plane + text_plane_size);
  out.attrs.assign(text_attr_plane, text_attr_plane + text_plane_size);
  out.text_map.assign(&screen_text_map[0][0], sizeof screen_text_map);
  return out;
}

}  // namespace

TEST_F(Window, DrawnUnderTwoWindowsLeavesTheScreenOfTheFullDrawing) {
  const under_case cases[] = {
      {"the program view's split", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 382, 166}, {0, 170, 382, 298}},
      {"the first debug display", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 382, 93}, {0, 170, 382, 298}},
      {"the second debug display", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 382, 189}, {0, 170, 382, 298}},
      {"no second window", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 382, 166}, {0, 0, 0, 0}},
      {"away from the screen's corner", {37, 45, 300, 400}, 0, {37, 45, 300, 400}, {37, 45, 300, 150}, {37, 200, 300, 245}},
      {"windows meeting without a gap", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 382, 170}, {0, 170, 382, 298}},
      {"windows overlapping", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 382, 200}, {0, 150, 382, 318}},
      {"a narrower window over it", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 300, 166}, {0, 170, 382, 298}},
      {"one moved right", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 0, 382, 166}, {8, 170, 374, 298}},
      {"windows below its top and above its end", {0, 0, 382, 468}, 0, {0, 0, 382, 468}, {0, 20, 382, 140}, {0, 170, 382, 280}},
      {"windows past its end", {0, 0, 382, 300}, 0, {0, 0, 382, 300}, {0, 0, 382, 166}, {0, 170, 382, 298}},
      {"short windows", {0, 0, 382, 60}, 0, {0, 0, 382, 60}, {0, 0, 382, 20}, {0, 26, 382, 34}},
      {"a titled window under them", {0, 0, 382, 468}, WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, {0, 0, 382, 468},
       {0, 0, 382, 166}, {0, 170, 382, 298}},
  };
  for (const under_case& c : cases) {
    const screen_copy full = draw_split(c, false), under = draw_split(c, true);
    EXPECT_TRUE(full.pixels == under.pixels) << c.name;
    EXPECT_TRUE(full.shadow == under.shadow) << c.name;
    EXPECT_TRUE(full.chars == under.chars) << c.name;
    EXPECT_TRUE(full.attrs == under.attrs) << c.name;
    EXPECT_EQ(full.text_map, under.text_map) << c.name;
  }
}
