// Drawing primitives: the erasing line and frame styles, the clipper, the
// mapping into the views with its zero-divisor mends, word-wrapped text in
// text cells, seven-segment shapes and digits, and the axis scale units.
#include <gtest/gtest.h>

#include <algorithm>

#include "config.h"
#include "executive/parameters.h"
#include "interpreter/graphics_view.h"
#include "pages_support.h"
#include "screen/draw_primitives.h"

namespace {

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_test::fresh_pages();
    set_foreground(0);
    set_background(255);
  }
};

}  // namespace

TEST_F(Primitives, ErasingLineAndFramesLeaveTheBackground) {
  uint64_t clean = pages_test::region_hash(0, 0, 200, 200);
  draw_and_toggle_line(10, 10, 100, 60);
  EXPECT_EQ(pages_test::region_hash(0, 0, 200, 200), clean);
  draw_line(10, 10, 100, 60);
  EXPECT_NE(pages_test::region_hash(0, 0, 200, 200), clean);
  draw_and_toggle_line(10, 10, 100, 60);
  EXPECT_EQ(pages_test::region_hash(0, 0, 200, 200), clean);
  const int16_t pairs[][2] = {{1, 0}, {2, 3}};
  for (auto& p : pairs) {
    draw_frame(20, 20, 120, 90, p[0]);
    EXPECT_NE(pages_test::region_hash(0, 0, 200, 200), clean) << "style " << p[0];
    draw_frame(20, 20, 120, 90, p[1]);
    EXPECT_EQ(pages_test::region_hash(0, 0, 200, 200), clean) << "style " << p[1];
  }
  draw_frame(20, 20, 120, 90, 2);  // two rectangles, one and two pixels inside
  EXPECT_EQ(pages_test::px(20, 50), 255);
  EXPECT_EQ(pages_test::px(21, 50), 0);
  EXPECT_EQ(pages_test::px(22, 50), 0);
  draw_frame(130, 20, 190, 90, 4);  // octagon: corners cut by 5 and 7
  EXPECT_EQ(pages_test::px(130, 25), 0);
  EXPECT_EQ(pages_test::px(135, 20), 0);
  EXPECT_EQ(pages_test::px(130, 21), 255);
}

TEST_F(Primitives, ClipLine) {
  view_rect_table[1] = {10, 10, 100, 100, {0, 0}, 0x1F};
  struct row {
    int32_t x0, y0, x1, y1;
    int16_t world;
    int16_t visible;
    int32_t cx0, cy0, cx1, cy1;
  };
  const row rows[] = {
      {20, 20, 50, 60, 0, -1, 20, 20, 50, 60},      // both inside: unchanged
      {0, 20, 5, 90, 0, 0, 0, 0, 0, 0},             // both left: nothing
      {50, 0, 50, 50, 0, -1, 50, 10, 50, 50},       // crosses the top: ends on y = top
      {0, 50, 200, 50, 0, -1, 10, 50, 100, 50},     // crosses both sides
      {50, 200, 50, 50, 0, -1, 50, 100, 50, 50},    // from below
  };
  for (const row& r : rows) {
    set_clip_line(r.x0, r.y0, r.x1, r.y1, 0);
    EXPECT_EQ(clip_line(r.world), r.visible) << r.x0 << "," << r.y0;
    if (r.visible) {
      EXPECT_EQ(clip_p0.x, r.cx0);
      EXPECT_EQ(clip_p0.y, r.cy0);
      EXPECT_EQ(clip_p1.x, r.cx1);
      EXPECT_EQ(clip_p1.y, r.cy1);
    }
  }
  // World sense: "above" is y > top.
  saved_clip_bounds = {0, 100, 100, 0};
  set_clip_line(50, 150, 50, 50, 1);
  EXPECT_EQ(clip_line(1), -1);
  EXPECT_EQ(clip_p0.y, 100);
}

// A clipped line draws what the clipper's visible part drawn as a line
// draws, and leaves the clipper's end points as the clipper leaves them:
// inside, on each edge, crossing each edge, outside, a point, and in the
// world sense with the saved bounds.
TEST_F(Primitives, ClippedLinesDrawTheClippersVisiblePart) {
  view_rect_table[1] = {10, 10, 100, 100, {0, 0}, 0x1F};
  saved_clip_bounds = {10, 100, 100, 10};
  struct row {
    int32_t x0, y0, x1, y1;
    int16_t use_saved;
  };
  const row rows[] = {
      {20, 20, 50, 60, 0},  {10, 10, 100, 100, 0}, {100, 10, 10, 100, 0}, {0, 50, 200, 50, 0},
      {50, 0, 50, 150, 0},  {5, 5, 60, 120, 0},    {150, 40, 40, 40, 0},  {0, 20, 5, 90, 0},
      {60, 60, 60, 60, 0},  {-70000, 30, 70000, 40, 0}, {20, 20, 50, 60, 1}, {50, 150, 50, 50, 1},
      {0, 50, 200, 50, 1},  {30, 5, 30, 95, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1 << " saved "
                                    << r.use_saved);
    fill_rect(0, 0, 200, 200);
    set_clip_line(r.x0, r.y0, r.x1, r.y1, r.use_saved);
    if (clip_line(r.use_saved)) {
      auto clamp = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
      draw_line(clamp(clip_p0.x), clamp(clip_p0.y), clamp(clip_p1.x), clamp(clip_p1.y));
    }
    const uint64_t expected = pages_test::region_hash(0, 0, 200, 200);
    const clip_point_rec p0 = clip_p0, p1 = clip_p1;
    fill_rect(0, 0, 200, 200);
    draw_clipped_line(r.x0, r.y0, r.x1, r.y1, r.use_saved);
    EXPECT_EQ(pages_test::region_hash(0, 0, 200, 200), expected);
    EXPECT_TRUE(clip_p0.x == p0.x && clip_p0.y == p0.y && clip_p1.x == p1.x && clip_p1.y == p1.y);
  }
}

TEST_F(Primitives, ViewMappingWithZeroDivisorsMapsNothing) {
  view_rect_table[1] = {5, 30, 594, 307, {0, 0}, 0x1F};
  view_rect_table[2] = {310, 307, 594, 349, {0, 0}, 0x18};
  tool_path_view_state.origin_x = 1000;
  tool_path_view_state.origin_y = 0;
  tool_path_view_state.scale_x = 128;
  tool_path_view_state.scale_y = 256;
  int16_t x = -7, y = -7;
  EXPECT_EQ(map_world_to_graphics_view(1100, 512, &x, &y), -1);
  EXPECT_EQ(x, 594 + 100);
  EXPECT_EQ(y, 30 - 256);
  tool_path_view_state.scale_x = 0;  // mended: no division by zero
  x = y = -7;
  EXPECT_EQ(map_world_to_graphics_view(1100, 512, &x, &y), 0);
  EXPECT_EQ(x, -7);
  tool_path_view_state.extent_x = 0;
  tool_path_view_state.extent_y = 0;
  EXPECT_EQ(map_world_to_inset_view(10, 10, &x, &y), 0);
  tool_path_view_state.extent_x = -2840;  // -(extent) / 284 = 10 per pixel
  tool_path_view_state.extent_y = -420;
  EXPECT_EQ(map_world_to_inset_view(100, 50, &x, &y), -1);
  EXPECT_EQ(x, 594 + 10);
  EXPECT_EQ(y, 307 - 5);
  view_rect_table[1].y1 = view_rect_table[1].y0;  // empty view: the inset keeps its edge
  int16_t before = view_rect_table[2].x0;
  fit_inset_window_aspect();
  EXPECT_EQ(view_rect_table[2].x0, before);
  view_rect_table[1] = {5, 30, 594, 307, {0, 0}, 0x1F};
  fit_inset_window_aspect();
  EXPECT_EQ(view_rect_table[2].x0, 594 - 589 * 42 / 277);
}

TEST_F(Primitives, WrappedTextInTextCells) {
  // Width 10: the break is the last blank at or before index 10.
  int16_t last = draw_wrapped_text(1, 2, 11, 8, 1, "ONE TWO THREE FOUR");
  EXPECT_EQ(pages_test::text_row(2), " ONE TWO");
  EXPECT_EQ(pages_test::text_row(3), " THREE FOUR");
  EXPECT_EQ(last, 3);
  // After a full stop and two blanks the next row starts after both blanks,
  // after a full stop and one blank after that blank.
  clear_screen_text_map();
  draw_wrapped_text(0, 10, 10, 14, 1, "ABCDEFGHI.  XYZ");
  EXPECT_EQ(pages_test::text_row(10), "ABCDEFGHI.");
  EXPECT_EQ(pages_test::text_row(11), "XYZ");
  clear_screen_text_map();
  draw_wrapped_text(0, 10, 10, 14, 1, "ABCDEFGHI. XYZ");
  EXPECT_EQ(pages_test::text_row(10), "ABCDEFGHI.");
  EXPECT_EQ(pages_test::text_row(11), "XYZ");
  // Without word wrap the break is at the width; the text stops at the last row.
  clear_screen_text_map();
  EXPECT_EQ(draw_wrapped_text(0, 20, 4, 21, 0, "ABCDEFGHIJKL"), 21);
  EXPECT_EQ(pages_test::text_row(20), "ABCD");
  EXPECT_EQ(pages_test::text_row(21), "EFGH");
}

TEST_F(Primitives, SevenSegmentShapeOfSizeTwo) {
  seven_segment_shape_rec shape{};
  build_seven_segment_shape(&shape, 2.0, 0);
  const int16_t top[7][2] = {{5, 4}, {7, 2}, {15, 2}, {17, 4}, {15, 6}, {7, 6}, {5, 4}};
  for (int p = 0; p < 7; ++p) {
    EXPECT_EQ(shape.segment[0][p][0], top[p][0]);
    EXPECT_EQ(shape.segment[0][p][1], top[p][1]);
    EXPECT_EQ(shape.segment[3][p][1], top[p][1] + 14);  // middle: down by D = 14
    EXPECT_EQ(shape.segment[6][p][1], top[p][1] + 28);
  }
  EXPECT_EQ(shape.advance, 22);
  EXPECT_EQ(shape.height, 36);
  EXPECT_EQ(shape.point_left + shape.point_right + 1, 3);   // 3 pixels wide
  EXPECT_EQ(shape.point_bottom - shape.point_top + 1, 4);   // 4 high
}

TEST_F(Primitives, SevenSegmentTextKeepsTheDecimalPoint) {
  seven_segment_shape_rec shape{};
  build_seven_segment_shape(&shape, 2.0, 1);
  set_colour(0x07);  // black on white: unlit segments in white
  draw_seven_segment_text(&shape, "1.5", 100, 100);
  pages_test::save_region("seven_segment", 90, 90, 80, 50);
  // The point lies at the left edge of the second cell and stays.
  EXPECT_EQ(pages_test::px(122, 100 + shape.point_top + 1), 0);
  // "1": upper-right segment lit, top segment unlit.
  EXPECT_EQ(pages_test::px(100 + 4 + 12, 100 + 12), 0);
  EXPECT_EQ(pages_test::px(100 + 11, 100 + 4), 255);
  // "5" in the second cell: top lit, upper right unlit.
  EXPECT_EQ(pages_test::px(122 + 11, 100 + 4), 0);
  EXPECT_EQ(pages_test::px(122 + 4 + 12, 100 + 12), 255);
  EXPECT_EQ(get_colour(), 0x07);
}

TEST_F(Primitives, AxisScaleUnits) {
  const int16_t axes = is_mill ? 10 : 12;
  set_parameter(int16_t(5 * axes + 0), 100000);  // MAX TRAVEL (STEPS) of X
  set_parameter(int16_t(4 * axes + 0), 10000);   // RATIO (STEPS/UNIT) of X
  set_setting(SETTING_DIMENSIONING, 0);
  EXPECT_EQ(get_axis_scale_units(0), 100000);
  set_setting(SETTING_DIMENSIONING, 1);
  EXPECT_EQ(get_axis_scale_units(0), 254000);
  set_parameter(int16_t(4 * axes + 0), 0);  // mended: no ratio, no travel
  EXPECT_EQ(get_axis_scale_units(0), 0);
  set_setting(SETTING_DIMENSIONING, 0);
}
