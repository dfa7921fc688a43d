// The screen-geometry helpers of the shape pictures: angles, arc centres,
// arcs as chords and the line clipper, as tables of cases.
#include <gtest/gtest.h>

#include <cfenv>

#include "../screen/pages_support.h"
#include "interpreter/graphics_geometry.h"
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

}  // namespace
