// The lathe's remote jog handle pages and keypad link, driven through the
// keypad-link test transport: the work page shows no work-offset line and
// goes on, its keys write no work offset, the tool page shows the Z and
// radius offsets in display units and keeps the tool number last chosen,
// NEXT starts no tool change, the axis positions (X on the diameter, the
// hydraulic tailstock's B to one decimal), the zero key on a diameter axis,
// and the handle selector's letters with and without the parts loader.
#include <gtest/gtest.h>

#include <string>

#include "executive/controller_mailbox.h"
#include "executive/devices/keypad_link.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "keypad_link_support.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets_page.h"
#include "pages/axis_positions.h"
#include "pendant_support.h"

namespace {

using pendant_test::frames;
using pendant_test::pendant_fixture;

struct lathe_pendant : pendant_fixture {
  void enter(int16_t display) {
    operating_mode = MODE_JOG;
    current_display = display;
    run_passes(3);
  }
  static bool any_line_has(const frames& out, const std::string& text) {
    for (const std::string& f : out)
      if (f.find(text) != std::string::npos) return true;
    return false;
  }
  // The position text of the axis as the pendant shows it, without blanks.
  static std::string position_of(int16_t axis) {
    char value[48], unit[8];
    format_pendant_axis_position(axis, value, unit);
    std::string s(value);
    return s.substr(s.find_first_not_of(' '));
  }
};

TEST_F(lathe_pendant, WorkSetupShowsNoWorkOffsetLineAndGoesOn) {
  set_work_offset_axis_value(1, 0, 12345);
  const int32_t stored = work_offset_table[1][0];
  enter(DISPLAY_OFFSET);
  ASSERT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_WORK);
  const frames out = run_passes(60);
  EXPECT_FALSE(any_line_has(out, "G code")) << out.size();
  EXPECT_FALSE(any_line_has(out, "1.2345"));
  // The page steps on round its list: 101, 107, 109 and back.
  int16_t seen_109 = 0, seen_101 = 0;
  for (int i = 0; i < 12; ++i) {
    run_passes(1);
    seen_109 += pendant_devices[1].step == 109;
    seen_101 += pendant_devices[1].step == 101;
  }
  EXPECT_GT(seen_109, 0);
  EXPECT_GT(seen_101, 0);
  // Nothing shown, nothing written: SET and the handwheel leave the table alone.
  work_page_view.cursor_row = 1;
  for (uint8_t cursor : {uint8_t(0), uint8_t(1), uint8_t(6)}) {
    pendant_pages[1].work_cursor = cursor;
    pendant_devices[1].handwheel_delta = 3;
    feed_handle_count();
    pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;
    handle_pendant_page_keys(1);
  }
  EXPECT_EQ(work_offset_table[1][0], stored);
  EXPECT_EQ(work_page_view.cursor_row, 1);
}

TEST_F(lathe_pendant, ToolPageShowsOffsetsInDisplayUnitsAndKeepsTheNumber) {
  setting(SETTING_MAX_TOOLS_TO_DISPLAY, 20);
  tool_in_spindle.store(5);
  pendant_tool_number = 3;
  tool_offset_table[TOOL_Z_GEOMETRY][2] = 100000;  // 1.0000 in, kept in 0.00001 in
  tool_offset_table[TOOL_Z_WEAR][2] = -1234;      // -0.01234 in
  tool_offset_table[TOOL_RADIUS_GEOMETRY][2] = 3125;
  tool_offset_table[TOOL_RADIUS_WEAR][2] = 5;     // half a display step: away from zero
  current_display = DISPLAY_JOG_OFFSET;
  operating_mode = MODE_JOG;
  const frames out = run_passes(40);
  ASSERT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_TOOL);
  EXPECT_EQ(pendant_tool_number, 3);  // not the tool at the cutting position
  EXPECT_TRUE(any_line_has(out, "Tool offset (Hxx) =   3")) << out.size();
  EXPECT_TRUE(any_line_has(out, "Length offset = 1.0000"));
  EXPECT_TRUE(any_line_has(out, "Length wear = -0.0123"));
  EXPECT_TRUE(any_line_has(out, "Tool diameter = 0.0313"));
  EXPECT_TRUE(any_line_has(out, "Diameter wear = 0.0001"));
  // NEXT steps the number and changes no tool.
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_2;
  handle_pendant_page_keys(1);
  EXPECT_EQ(pendant_tool_number, 4);
  EXPECT_EQ(tool_in_spindle.load(), 5);
  EXPECT_EQ(manual_motion_active, 0);
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
}

TEST_F(lathe_pendant, XPositionIsTheDiameterOfThePositionDisplay) {
  only_axes(6);
  set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
  pendant_position_system = 2;
  struct row {
    int16_t metric;
    int32_t counts;  // 1 axis unit each: X in tenths is ten times that
    const char* x;
  } rows[] = {
      {0, 12345, "2.4690"},   // radius 1.2345 in, diameter 2.4690 in
      {0, -5000, "-1.0000"},
      {1, 12345, "24.690"},   // radius 12.345 mm
  };
  for (const row& r : rows) {
    setting(SETTING_DIMENSIONING, r.metric);
    axis_at(0, r.counts);
    EXPECT_EQ(position_of(0), r.x) << r.counts;
  }
  setting(SETTING_DIMENSIONING, 0);
  axis_at(2, 12345);
  EXPECT_EQ(position_of(2), "1.2345");  // Z: tenths to the display unit, no diameter
}

TEST_F(lathe_pendant, HydraulicTailstockBShowsOneDecimalRoundedToTheNearest) {
  only_axes(6);
  pendant_position_system = 2;
  parameter(278, LCS3_HYDRAULIC_TAILSTOCK);
  struct row {
    int16_t metric;
    int32_t b;  // axis units
    const char* shown;
  } rows[] = {
      {0, 12345, "1.2"},   {0, 12500, "1.3"},   {0, 12499, "1.2"},  {0, 999, "0.1"},
      {0, 0, "0.0"},       {0, -12345, "-1.2"}, {0, -12500, "-1.3"}, {0, -12499, "-1.2"},
      {0, -400, "0.0"},    {1, 12345, "12.0"},  {1, 12500, "13.0"}, {1, -12500, "-13.0"},
  };
  for (const row& r : rows) {
    setting(SETTING_DIMENSIONING, r.metric);
    axis_at(4, r.b);
    EXPECT_EQ(position_of(4), r.shown) << r.b << (r.metric ? " mm" : " in");
  }
  parameter(278, 0);
  setting(SETTING_DIMENSIONING, 0);
  axis_at(4, 12345);
  EXPECT_EQ(position_of(4), "1.2345");  // without the hydraulic tailstock: four decimals
}

TEST_F(lathe_pendant, ZeroKeyOffsetsADiameterAxisInDiameter) {
  only_axes(6);
  set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
  operating_mode = MODE_JOG;
  run_passes(3);
  ASSERT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_JOGGING);
  pendant_position_system = 0;
  axis_at(0, 5000);  // radius 0.5 in
  selected_pendant_axis = 0;
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;
  handle_pendant_page_keys(1);
  EXPECT_EQ(operator_offsets[0], -100000);  // the diameter 1.0 in, in tenths
}

// --- keypad link ---

TEST_F(lathe_pendant, HandleSelectorLettersWithAndWithoutThePartsLoader) {
  struct row {
    uint8_t position;
    int16_t plain, loader;
  } rows[] = {{0, 0, 0},       {1, 'X', 'X'}, {2, 'Y', 'U'}, {3, 'Z', 'Z'}, {4, 'A', 'W'},
              {5, 'B', 'B'},   {6, 'C', 'C'}, {7, 'V', 'V'}, {8, 0, 0}};
  for (const row& r : rows) {
    link_handle_axis_code = r.position;
    parameter(315, 0);
    EXPECT_EQ(get_link_handle_axis(), r.plain) << int(r.position);
    parameter(315, LCS4_AUTO_PARTS_LOADER);
    EXPECT_EQ(get_link_handle_axis(), r.loader) << int(r.position);
  }
  parameter(315, 0);
}

TEST_F(lathe_pendant, HandleFramesLeaveTheWorkLightAlone) {
  parameter(737, 0x80);  // the bit the mill reads as WORKLIGHT VIA GWELP
  write_output_relay_hw(OUTPUT_RED_BEACON, 0);
  keypad_test::decode({0xFD, 0x21, 0x72, 0, 0, 0, 0, 0, 0, 0, 0x00, 0, 0, 0xFD});
  EXPECT_FALSE(read_output(OUTPUT_RED_BEACON));
  write_output_relay_hw(OUTPUT_RED_BEACON, 1);
  keypad_test::decode({0xFD, 0x21, 0x72, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0xFD});
  EXPECT_TRUE(read_output(OUTPUT_RED_BEACON));
  parameter(737, 0);
}

}  // namespace
