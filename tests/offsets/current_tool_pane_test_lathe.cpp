// The LATHE's current-tool pane: always the tool at the cutting position
// (only the title changes in GRAPHICS), tool 0 shown without clearing the
// area below, a tool without a type clearing it below row 56 on every
// redraw, and no page test.
#include <gtest/gtest.h>

#include "diagnostics/tool_load.h"
#include "executive/mode_words.h"
#include "interpreter/graphics_view.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_life.h"
#include "offsets_fixture.h"
#include "screen/frame_buffer_driver.h"
#include "screen/window_widget.h"

namespace {

constexpr int16_t PAGE_LARGE_PANE = 31, PAGE_SMALL_PANE = 30;
constexpr uint8_t MARK = 0x33;  // a colour the pane never uses

struct LatheToolPane : offsets_fixture {
  screen_window_rec* pane = nullptr;
  void SetUp() override {
    offsets_fixture::SetUp();
    tool_in_spindle.store(0);
    operating_mode = MODE_MEM;
    current_display = DISPLAY_PROGRAM;
  }
  void TearDown() override {
    tool_in_spindle.store(0);
    current_display = DISPLAY_JOG_OFFSET;
  }
  void draw_pane(int16_t page) {
    pane = find_screen_window(page);
    set_viewport(pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
    draw_current_tool_pane(pane);
    pane->drawn = 255;
    pane->redraw = 0;
  }
  std::string pane_text() const {
    std::string text;
    const int y0 = pane->y / 14, y1 = (pane->y + desc_height(pane->desc)) / 14;
    const int x0 = pane->x / 8, n = desc_width(pane->desc) / 8;
    for (int row = y0; row <= y1 && row < 54; ++row) text += std::string(&screen_text_map[row][x0], size_t(n)) + "\n";
    return text;
  }
  // Marks a block of pixels in the client area from 70 pixels below the pane's top edge.
  void mark_lower_area() {
    const int x = pane->x + pane->window.client_x0 + 20, y = pane->y + pane->window.y0 + 70;
    for (int r = y; r < y + 10; ++r)
      for (int c = x; c < x + 10; ++c) frame_buffer[r * 1024 + c] = MARK;
  }
  bool lower_area_marked() const {
    const int x = pane->x + pane->window.client_x0 + 20, y = pane->y + pane->window.y0 + 70;
    return frame_buffer[(y + 5) * 1024 + x + 5] == MARK;
  }
};

TEST_F(LatheToolPane, ToolZeroKeepsTheAreaAndATypelessToolClearsIt) {
  for (const int16_t page : {PAGE_LARGE_PANE, PAGE_SMALL_PANE}) {
    SCOPED_TRACE(page);
    tool_in_spindle.store(0);
    current_display = DISPLAY_PROGRAM;
    draw_pane(page);
    EXPECT_NE(pane_text().find("ACTIVE TOOL"), std::string::npos) << pane_text();
    EXPECT_NE(pane_text().find("TOOL 0"), std::string::npos);
    // GRAPHICS names the simulated program's tool; tool 0 leaves the area below alone.
    mark_lower_area();
    current_display = DISPLAY_GRAPHICS;
    tool_in_spindle.store(9);
    simulated_tool = 0;
    draw_pane(page);
    EXPECT_NE(pane_text().find("SIMULATED TOOL"), std::string::npos) << pane_text();
    EXPECT_NE(pane_text().find("TOOL 0"), std::string::npos);
    EXPECT_TRUE(lower_area_marked());
    // A tool with a type keeps it too; no picture and no type name are drawn.
    tool_types[3] = 0;
    simulated_tool = 4;
    draw_pane(page);
    EXPECT_NE(pane_text().find("TOOL 4"), std::string::npos);
    EXPECT_EQ(pane_text().find("DRILL"), std::string::npos);
    EXPECT_TRUE(lower_area_marked());
    // A tool without a type (-1) clears it, on every redraw.
    tool_types[2] = -1;
    simulated_tool = 3;
    draw_pane(page);
    EXPECT_FALSE(lower_area_marked());
    mark_lower_area();
    tool_load_max[2] = 7;
    draw_pane(page);
    EXPECT_NE(pane_text().find("TOOL LOAD 7"), std::string::npos);
    EXPECT_FALSE(lower_area_marked());
    tool_load_max[2] = 0;
    simulated_tool = 0;
  }
}

TEST_F(LatheToolPane, AToolAboveTheStationsShowsZeroAndNothingRedrawsWithoutAChange) {
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 12);
  tool_in_spindle.store(13);
  draw_pane(PAGE_LARGE_PANE);
  EXPECT_NE(pane_text().find("TOOL 0"), std::string::npos);
  const int32_t before = window_text_draw_count;
  draw_pane(PAGE_LARGE_PANE);
  EXPECT_EQ(window_text_draw_count, before);
  // The MILL pane's page test is absent: the tool page does not stop it.
  switch_page(51);
  tool_in_spindle.store(5);
  draw_pane(PAGE_LARGE_PANE);
  EXPECT_NE(pane_text().find("TOOL 5"), std::string::npos);
}

}  // namespace
