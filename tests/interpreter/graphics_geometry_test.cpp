// The screen-geometry helpers of the shape pictures: angles, arc centres,
// arcs as chords and the line clipper, as tables of cases.
#include <gtest/gtest.h>

#include <cfenv>

#include "../screen/pages_support.h"
#include "interpreter/graphics_geometry.h"
#include "interpreter/graphics_ring.h"
#include "emulator/run_stats.h"
#include "screen/draw_primitives.h"
#include "screen/graphics_driver.h"
#include "screen/frame_buffer_driver.h"

namespace {

struct graphics_geometry_test : ::testing::Test {
  void SetUp() override {
    pages_test::fresh_pages();
    set_foreground(0);
  }
};

TEST_F(graphics_geometry_test, AnglesAndTheirNormalForm) {
  struct row {
    int32_t x, y, cx, cy;
    int16_t degrees;
  };
  for (const row& c : {row{10, 0, 0, 0, 0}, row{0, -10, 0, 0, 90}, row{0, 10, 0, 0, -90}, row{-10, 0, 0, 0, 180},
                       row{15, 5, 5, 5, 0}, row{10, -10, 0, 0, 45}})
    EXPECT_EQ(compute_angle_degrees(c.x, c.y, c.cx, c.cy), c.degrees) << c.x << "," << c.y;
  struct norm {
    int32_t in, out;
  };
  for (const norm& c : {norm{-90, 270}, norm{361, 0}, norm{360, 360}, norm{0, 0}, norm{45, 45}})
    EXPECT_EQ(normalize_angle_degrees(c.in), c.out) << c.in;
}

TEST_F(graphics_geometry_test, ArcCentreOffsets) {
  struct row {
    int16_t dir;
    int32_t dx, dy, r;
    int32_t ox, oy;
  };
  for (const row& c : {
           row{ARC_COUNTER_CLOCKWISE, 100, 0, 50, 50, 0},    // radius half the chord
           row{ARC_COUNTER_CLOCKWISE, 100, 0, 30, 50, 0},    // too short: half the chord
           row{ARC_COUNTER_CLOCKWISE, 100, 0, 100, 50, 87},
           row{ARC_CLOCKWISE, 100, 0, 100, 50, -87},
           row{ARC_COUNTER_CLOCKWISE, 100, 0, -100, 50, -87},  // a negative radius takes the other side
           row{ARC_COUNTER_CLOCKWISE, 0, 0, 100, 0, 0},        // mended: equal end points give no arc
       }) {
    arc_center_offset[0] = arc_center_offset[1] = 12345;
    std::feclearexcept(FE_ALL_EXCEPT);
    compute_arc_center(c.dir, c.dx, c.dy, c.r);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID)) << c.dx << "," << c.dy;
    EXPECT_EQ(arc_center_offset[0], c.ox) << c.dir << " " << c.dx << " " << c.r;
    EXPECT_EQ(arc_center_offset[1], c.oy) << c.dir << " " << c.dx << " " << c.r;
  }
}

TEST_F(graphics_geometry_test, LinesClippedToTheRectangle) {
  struct row {
    int32_t in[4];
    int32_t out[4];
  };
  for (const row& c : {
           row{{-10, 20, -10, 80}, {0, 20, 0, 80}},     // vertical, left of it: onto the left edge
           row{{-10, 5, -5, 50}, {0, 95, 0, 95}},       // sloped, wholly left: one point
           row{{-50, 50, 150, 50}, {0, 50, 100, 50}},   // across, one edge at each end
           row{{-50, 0, 50, 100}, {0, 50, 50, 100}},    // enters through the left edge
           row{{20, 30, 40, 60}, {20, 30, 40, 60}},     // inside
       }) {
    int32_t line[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    clip_line_to_rect(line, 0, 0, 100, 100);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(line[i], c.out[i]) << c.in[0] << "," << c.in[1] << " [" << i << "]";
  }
}

TEST_F(graphics_geometry_test, OnlyLinesSpanningAPixelAreDrawn) {
  set_graphics_clip_rect(0, 0, 100, 100);
  const uint64_t blank = pages_test::region_hash(0, 0, 120, 120);
  draw_clipped_shape_line(-10, 5, -5, 50, 3);  // clipped to a single point
  EXPECT_EQ(pages_test::region_hash(0, 0, 120, 120), blank);
  draw_clipped_shape_line(-10, 20, -10, 80, 3);  // drawn on the left edge
  EXPECT_EQ(pages_test::px(0, 50), 0);
  EXPECT_NE(pages_test::px(1, 50), 0);
}

TEST_F(graphics_geometry_test, ArcChordsRunThroughZeroDegreesInBothDirections) {
  struct row {
    int32_t start, end;
    int16_t dir;
  };
  for (const row& c : {row{350, 10, ARC_COUNTER_CLOCKWISE}, row{10, 350, ARC_CLOCKWISE}}) {
    pages_test::fresh_pages();  // a fresh control: the clip rectangle is set again
    set_graphics_clip_rect(0, 0, 400, 400);
    set_foreground(0);
    draw_arc_chords(c.start, c.end, 100, 200, 200, c.dir);
    EXPECT_TRUE(pages_test::px(299, 200) == 0 || pages_test::px(300, 200) == 0) << c.start;  // through 0 degrees
    EXPECT_NE(pages_test::px(200, 100), 0) << c.start;       // not round to 90
    EXPECT_NE(pages_test::px(100, 200), 0) << c.start;       // nor to 180
  }
  pages_test::fresh_pages();
  set_graphics_clip_rect(0, 0, 400, 400);
  const uint64_t blank = pages_test::region_hash(0, 0, 400, 400);
  draw_arc_chords(30, 30, 100, 200, 200, ARC_COUNTER_CLOCKWISE);
  draw_arc_chords(30, 60, 100, 200, 200, 7);
  EXPECT_EQ(pages_test::region_hash(0, 0, 400, 400), blank);
}

// The solid line as the frame buffer drew it before the replay called it
// directly: installed in place of fb_draw_line, it makes the replay take the
// clipper and the driver wrappers as it did.
void line_of_the_wrappers(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour) {
  fb_line(x0, y0, x1, y1, colour, colour, 0, 0);
}

// A replay of the tool path's markers and lines, the inset's lines and a
// drill point paints, reports and leaves the clip window and clip line as
// the same replay through the clipper and the driver wrappers: markers and
// lines inside the window, across its edges and outside it, markers held and
// erased at the same point and elsewhere, near the screen's edges, inset
// lines from negative points, in a window inside the screen and in one
// reaching left of and above it.
TEST_F(graphics_geometry_test, AReplayCallingTheFrameBufferDirectlyDrawsWhatTheWrappersDraw) {
  struct seg {
    int16_t type, x1, y1, x2, y2;
  };
  const seg segs[] = {
      {GSEG_MOVE, 100, 100, 120, 110},       {GSEG_LINE, 120, 110, 160, 118},   {GSEG_LINE, 160, 118, 163, 140},
      {GSEG_LINE, 163, 140, 150, 141},       {GSEG_INSET_LINE, 700, 20, 760, 80}, {GSEG_LINE, 150, 141, 152, 170},
      {GSEG_INSET_LINE, 140, 130, 170, 150}, {GSEG_LINE, 152, 170, 700, 180},   {GSEG_LINE, 700, 180, 40, 30},
      {GSEG_LINE, 40, 30, 10, 5},            {GSEG_MARKER, 8, 3, 0, 0},          {GSEG_MOVE, 8, 3, 1015, 760},
      {GSEG_LINE, 1015, 760, 1010, 700},     {GSEG_INSET_LINE, -30, 12, 40, -7}, {GSEG_DRILL_POINT, 300, 300, 0, 0},
      {GSEG_LINE, 300, 300, 320, 300},       {GSEG_LINE, 320, 300, 320, 280},   {GSEG_MARKER, 320, 280, 0, 0},
      {GSEG_LINE, 320, 280, -50, 290},       {GSEG_MOVE, 590, 490, 596, 497},   {GSEG_LINE, 596, 497, 598, 499},
  };
  struct window {
    int16_t x0, y0, x1, y1;
  };
  for (const window& w : {window{50, 40, 600, 500}, window{0, 0, 1023, 767}, window{-20, -10, 400, 300}}) {
    SCOPED_TRACE(testing::Message() << "window " << w.x0 << "," << w.y0 << " to " << w.x1 << "," << w.y1);
    struct outcome {
      std::vector<uint8_t> pixels, shadow;
      uint64_t reported;
      clip_window_rec window;
      clip_point_rec p0, p1;
    };
    auto replay = [&](bool wrappers) {
      for (int i = 0; i < 1024 * 768; ++i)
        frame_buffer[i] = frame_buffer_shadow[i] = uint8_t((i * 7 + i / 1024) % 3 == 0 ? 0x42 : i % 5 ? 0x18 : 0x07);
      set_foreground(0x42);
      view_rect_table[1].x0 = w.x0, view_rect_table[1].y0 = w.y0;
      view_rect_table[1].x1 = w.x1, view_rect_table[1].y1 = w.y1;
      clip_window = {};
      clip_p0 = clip_p1 = {};
      graphics_driver_rec* const installed = current_graphics_driver;
      graphics_driver_rec copy = *installed;
      copy.ops.draw_line = line_of_the_wrappers;
      if (wrappers) current_graphics_driver = &copy;
      clear_graphics_ring();
      for (const seg& s : segs) add_graphics_segment(s.type, s.x1, s.y1, s.x2, s.y2);
      const uint64_t before = screen_drawn_pixels.load();
      replay_graphics_segments();
      current_graphics_driver = installed;
      return outcome{std::vector<uint8_t>(frame_buffer, frame_buffer + 1024 * 768),
                     std::vector<uint8_t>(frame_buffer_shadow, frame_buffer_shadow + 1024 * 768),
                     screen_drawn_pixels.load() - before, clip_window, clip_p0, clip_p1};
    };
    const outcome old = replay(true), now = replay(false);
    EXPECT_TRUE(now.pixels == old.pixels);
    EXPECT_TRUE(now.shadow == old.shadow);
    EXPECT_EQ(now.reported, old.reported);
    EXPECT_NE(now.reported, 0u);
    EXPECT_EQ(now.window.left, old.window.left);
    EXPECT_EQ(now.window.top, old.window.top);
    EXPECT_EQ(now.window.right, old.window.right);
    EXPECT_EQ(now.window.bottom, old.window.bottom);
    EXPECT_EQ(now.window.index, old.window.index);
    EXPECT_EQ(now.p0.x, old.p0.x);
    EXPECT_EQ(now.p0.y, old.p0.y);
    EXPECT_EQ(now.p1.x, old.p1.x);
    EXPECT_EQ(now.p1.y, old.p1.y);
  }
}

}  // namespace
