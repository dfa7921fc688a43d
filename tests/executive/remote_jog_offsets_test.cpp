// The remote jog handle's offset pages: the value format, shuttle and
// handwheel editing with its hold-off, the work row walk, SET on the work
// page, edge and bore finding, the pendant tool number's range and the
// side-mount tool search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "executive/controller_registers.h"
#include "executive/machine_parameters.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/units.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets_page.h"
#include "pendant_support.h"

namespace {

using pendant_test::pendant_fixture;

struct remote_jog_offsets : pendant_fixture {
  // Device 1 on the tool or work offset page in JOG.
  void enter(int16_t display) {
    // Mode and display are set before the passes, since the passes bring the device to the page
    // that matches them.
    operating_mode = MODE_JOG;
    current_display = display;
    run_passes(3);
  }
};

struct value_case {
  const char* label;
  int32_t value;
  int16_t metric;
  const char* text;
};

// The value always fills 8 characters after the label, padded with spaces, so a shorter number
// overwrites a longer one. Inches show four decimals, metric three. With -123456 in metric the
// minus sign takes the label's last space, which keeps the total length the same.
TEST_F(remote_jog_offsets, ValueFormat) {
  const value_case cases[] = {
      {"Length wear = ", -12345, 0, "Length wear = -1.2345 "},
      {"Length wear = ", 12345, 0, "Length wear = 1.2345  "},
      {"Length wear = ", 123456, 0, "Length wear = 12.3456 "},
      {"Length wear = ", -123456, 0, "Length wear = -12.3456"},
      {"Length wear = ", 1234567, 0, "Length wear = 23.4567 "},  // higher digits are not shown
      {"Length offset = ", 0, 0, "Length offset = 0.0000  "},
      {"Length offset =  ", 1234, 1, "Length offset =  1.234   "},
      {"Length offset =  ", -123456, 1, "Length offset = -123.456 "},
  };
  for (const value_case& c : cases) {
    char out[64];
    const int16_t n = format_pendant_value(out, c.label, c.value, c.metric);
    EXPECT_EQ(std::string(out), c.text) << c.value;
    EXPECT_EQ(n, int16_t(std::strlen(c.label) + 8)) << c.value;
  }
  char out[64];
  EXPECT_EQ(format_pendant_value(out, "Length wear = ", -12345, 0), 22);
}

// Position 40 has a step far larger than the value of 10, so the first tick would carry it below
// zero. The edit stops at 0 instead and starts a hold-off of 800 calls, which gives the operator
// time to let go at zero.
TEST_F(remote_jog_offsets, ShuttleEditStopsAtZeroThenHoldsOff) {
  enter(DISPLAY_JOG_OFFSET);
  ASSERT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_TOOL);
  pendant_tool_number = 1;
  pendant_pages[1].tool_cursor = 2;  // length offset
  set_tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, 0, 10);  // 0.0010 in
  pendant_devices[1].shuttle_position = 40;  // decrease, a tick every second call
  int calls = 0;
  // The limit of 10 calls ends the loop even if the value never reaches 0.
  while (tool_offset_table[TOOL_LENGTH_GEOMETRY][0] != 0 && calls < 10) {
    feed_handle_count();
    ++calls;
  }
  EXPECT_EQ(tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, 0), 0);  // exactly 0, not below
  for (int i = 0; i < 800; ++i) feed_handle_count();
  EXPECT_EQ(tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, 0), 0);  // 800 calls held off
  // Two calls, because at this position a tick comes only on every second one. The value may now
  // leave zero.
  for (int i = 0; i < 2; ++i) feed_handle_count();
  EXPECT_LT(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 0);
}

struct crossing_case {
  int32_t value, change, result;
};

// 10 - 102 would be -92, so the result is 0; 10 - 5 keeps its sign and gives 5. Starting from 0
// either sign is allowed, or a value could never leave zero. Landing exactly on zero, as 7 - 7
// does, also starts the hold-off.
TEST_F(remote_jog_offsets, EditsNeverCarryAValueAcrossZero) {
  const crossing_case cases[] = {{10, -102, 0}, {-10, 30, 0}, {10, -5, 5}, {0, -5, -5}, {-10, -5, -15}, {7, -7, 0}};
  for (const crossing_case& c : cases) {
    // Cleared for each case, so that an 800 seen afterwards comes from this edit and not from the
    // one before.
    pendant_edit_hold_off = 0;
    EXPECT_EQ(edit_pendant_value(c.value, c.change), c.result) << c.value << " " << c.change;
    EXPECT_EQ(pendant_edit_hold_off, c.result == 0 ? 800 : 0) << c.value << " " << c.change;
  }
}

// Rows run from 0 to 105. One handwheel count on the last row goes to row 0, while a turned
// shuttle stays at 105, so holding it cannot run round the table.
TEST_F(remote_jog_offsets, WorkRowWrapsByHandwheelNotByShuttle) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe's work page shows and edits no work offset (remote_jog_test_lathe.cpp)";
  setting(SETTING_COORDINATE_SYSTEM, 1);  // 106 rows
  enter(DISPLAY_OFFSET);
  ASSERT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_WORK);
  // With the cursor at 0 the handle walks the rows; on a field, such as 2 for Y, it edits that
  // value instead.
  pendant_pages[1].work_cursor = 0;
  work_page_view.cursor_row = 105;
  pendant_devices[1].handwheel_delta = 1;
  feed_handle_count();
  EXPECT_EQ(work_page_view.cursor_row, 0);
  EXPECT_EQ(pendant_work_row_pick, 0);
  work_page_view.cursor_row = 105;
  pendant_devices[1].shuttle_position = 0;  // increase, step 1024
  // Position 0 ticks every second call, so four calls bring two ticks.
  for (int i = 0; i < 4; ++i) feed_handle_count();
  EXPECT_EQ(work_page_view.cursor_row, 105);
}

// With the cursor at 6, SET stores minus the selected axis's position in units, so position plus
// offset is zero at this place.
TEST_F(remote_jog_offsets, SetOnTheWorkPageWritesTheSelectedAxis) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe's work page shows and edits no work offset (remote_jog_test_lathe.cpp)";
  enter(DISPLAY_OFFSET);
  work_page_view.cursor_row = 1;  // G54
  pendant_pages[1].work_cursor = 6;
  axis_at(0, 20000);
  status(0, 0, 20, 0);
  // SET takes its axis from selected_pendant_axis, which this read fills in from the selector.
  read_pendant_axis_selector();  // X
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;
  handle_pendant_page_keys(1);
  EXPECT_NE(work_offset_table[1][0], 0);
  EXPECT_EQ(work_offset_axis_value(1, 0), -counts_to_units(20000, 0));
}

TEST_F(remote_jog_offsets, SetForAnAxisWithoutAWorkValueWritesNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe's work page shows and edits no work offset (remote_jog_test_lathe.cpp)";
  enter(DISPLAY_OFFSET);
  work_page_view.cursor_row = 1;
  pendant_pages[1].work_cursor = 6;
  axis_at(5, 20000);
  selected_pendant_axis = 5;  // C
  // The checksum shows a write anywhere in the offset tables, not only in the two places a test
  // might think to look.
  const uint32_t check_before = offset_tables_crc();
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;
  handle_pendant_page_keys(1);
  EXPECT_EQ(work_offset_axis_value(2, 0), 0);  // the next row is left alone
  if constexpr (is_mill)
    EXPECT_EQ(offset_tables_crc(), check_before);
  else
    EXPECT_NE(work_offset_table[1][5], 0);  // the lathe's rows hold C
}

// The handwheel changes the page's copy in work_edited, and SET puts that copy in the table. Three
// counts at increment 10 make 30. The copy's index is the cursor less one, so cursor 2 is index 1.
TEST_F(remote_jog_offsets, EditedValueIsStoredBySet) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe's work page shows and edits no work offset (remote_jog_test_lathe.cpp)";
  enter(DISPLAY_OFFSET);
  work_page_view.cursor_row = 1;
  // Without these passes the edit would not start from the stored value.
  run_passes(20);  // the fields take the stored values
  pendant_pages[1].work_cursor = 2;  // Y
  pendant_jog_increment = 10;
  pendant_devices[1].handwheel_delta = 3;
  feed_handle_count();
  EXPECT_EQ(pendant_pages[1].work_edited[1], 30);
  pendant_devices[1].gathered_buttons = PENDANT_SOFT_KEY_1;  // mode 4: SET the edited value
  handle_pendant_page_keys(1);
  EXPECT_EQ(work_offset_axis_value(1, 1), 30);
}

struct bore_case {
  const char* what;
  float points[3][2];
  bool written;
  int32_t x, y;
};

// The centre is the point equally far from all three, and the offsets are minus its coordinates:
// (0,0), (100,100), (200,0) give centre (100,0) and so -100 and 0. The vertical chord has no
// finite slope, yet must give centre (50,50). The collinear points have equal chords of 100, but
// no circle passes through them.
TEST_F(remote_jog_offsets, BoreCentreFromThreePoints) {
  const bore_case cases[] = {
      {"the half circle", {{0, 0}, {100, 100}, {200, 0}}, true, -100, 0},
      {"a vertical chord", {{0, 0}, {0, 100}, {100, 100}}, true, -50, -50},
      {"points too close", {{0, 0}, {5, 5}, {200, 0}}, false, 0, 0},
      {"uneven chords", {{0, 0}, {10, 100}, {400, 0}}, false, 0, 0},
      {"collinear", {{0, 0}, {100, 0}, {200, 0}}, false, 0, 0},
  };
  for (const bore_case& c : cases) {
    // No case gives 12345, so finding it afterwards proves that a refused set of points wrote
    // nothing.
    set_work_offset_axis_value(1, 0, 12345);
    set_work_offset_axis_value(1, 1, 12345);
    work_page_view.cursor_row = 1;
    for (int i = 0; i < 3; ++i) {
      pendant_points[i][0] = c.points[i][0];
      pendant_points[i][1] = c.points[i][1];
      // -1 marks the point as taken; all three are marked again for each case.
      pendant_point_flags[i] = -1;
    }
    set_work_offset_from_bore();
    EXPECT_EQ(work_offset_axis_value(1, 0), c.written ? c.x : 12345) << c.what;
    EXPECT_EQ(work_offset_axis_value(1, 1), c.written ? c.y : 12345) << c.what;
  }
}

// The points lie 200 apart in X and 10 in Y, so the edge is taken along X. X gets minus the
// midpoint, -(100 + 300) / 2 = -200, while Y reads 0 and not -15.
TEST_F(remote_jog_offsets, EdgeFromTwoPoints) {
  work_page_view.cursor_row = 2;
  const float points[2][2] = {{100, 10}, {300, 20}};  // along X
  for (int i = 0; i < 2; ++i) {
    pendant_points[i][0] = points[i][0];
    pendant_points[i][1] = points[i][1];
    pendant_point_flags[i] = -1;
  }
  set_work_offset_from_edge();
  EXPECT_EQ(work_offset_axis_value(2, 0), -200);
  EXPECT_EQ(work_offset_axis_value(2, 1), 0);
  // The points are used up, so a new edge needs new ones.
  EXPECT_EQ(pendant_point_flags[0], 0);
}

// The upper limit is the smaller of the setting and 200, the lower one is 1.
TEST_F(remote_jog_offsets, PendantToolStaysWithinTheToolTables) {
  setting(SETTING_MAX_TOOLS_TO_DISPLAY, 300);
  EXPECT_EQ(clamp_pendant_tool(250), 200);
  EXPECT_EQ(clamp_pendant_tool(0), 1);
  setting(SETTING_MAX_TOOLS_TO_DISPLAY, 20);
  EXPECT_EQ(clamp_pendant_tool(25), 20);
  if constexpr (is_lathe) return;  // the lathe's page keeps the number last chosen (remote_jog_test_lathe.cpp)
  // Back to 300, since a limit of 20 would hide the 200 expected from the tool in the spindle.
  setting(SETTING_MAX_TOOLS_TO_DISPLAY, 300);
  tool_in_spindle.store(250);
  enter(DISPLAY_JOG_OFFSET);
  EXPECT_EQ(pendant_tool_number, 200);
}

// The walk covers 1 to 7, so UP from 1 goes to 7 and not to 0.
TEST_F(remote_jog_offsets, UpAndDownMoveTheToolCursorRound) {
  enter(DISPLAY_JOG_OFFSET);
  pendant_devices[1].gathered_buttons = PENDANT_DOWN;
  handle_pendant_page_keys(1);
  EXPECT_EQ(pendant_pages[1].tool_cursor, 1);
  pendant_devices[1].gathered_buttons = PENDANT_UP;
  handle_pendant_page_keys(1);
  EXPECT_EQ(pendant_pages[1].tool_cursor, 7);
}

static int16_t no_pocket(int16_t, int16_t) { return 0; }
// Returns -1 for tool 7 to show that a negative pocket also counts as found.
static int16_t pocket_for_seven(int16_t tool, int16_t) { return tool == 7 ? int16_t(-1) : int16_t(0); }

// With 20 tools the numbers go round from 1 to 21. A full round without a pocket must end and give
// the tool in the spindle: 0 at first, 3 in the last check.
TEST_F(remote_jog_offsets, SideMountSearchEndsWhenNoPocketIsFound) {
  parameter(PAR_NUMBER_OF_TOOLS, 20);
  tool_in_spindle.store(0);
  EXPECT_EQ(search_side_mount_tool(5, +1, no_pocket), 0);
  EXPECT_EQ(search_side_mount_tool(5, -1, no_pocket), 0);
  EXPECT_EQ(search_side_mount_tool(5, -1, pocket_for_seven), 7);  // down through 1 to 21
  EXPECT_EQ(search_side_mount_tool(30, +1, pocket_for_seven), 7);  // beyond 21 it starts at 1
  tool_in_spindle.store(3);
  EXPECT_EQ(search_side_mount_tool(5, -1, no_pocket), 3);
}

}  // namespace
