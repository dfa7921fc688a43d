// The TOOL LOAD table and the vibration monitor: row and column keys, ORIGIN
// on the header, WRITE of the limits and their refusals, the vibration field,
// the monitor's motion states, its limit message and the group actions.
#include <gtest/gtest.h>

#include "diagnostics/tool_load.h"
#include "diagnostics_support.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/control_utilities.h"
#include "executive/devices/door_hold.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/main_loop.h"
#include "executive/reset.h"
#include "interpreter/run_state.h"
#include "screen/popups.h"
#include "screen/status_bar.h"

namespace {

using diag_test::cells;

// Each test sets the cursor (tool_load_row, tool_load_column), optionally types into the input
// line, passes one key to draw_tool_load_table, and reads back the tables, the cursor and the
// message line. Row 0 is the header and row n belongs to tool n, whose values sit at index n - 1.
// The monitor tests go round the page: they store a sensor reading, a motion state and a spindle
// tool, then call check_tool_vibration. SetUp zeroes all four tables, and loops over cases call it
// again so that one case's values cannot satisfy the next.
struct ToolLoad : ::testing::Test {
  void SetUp() override {
    diag_test::plain_machine();
    for (int t = 0; t < 200; ++t) {
      tool_load_max[t] = tool_load_limit[t] = 0;
      tool_vibration_max[t] = tool_vibration_limit[t] = 0;
    }
  }
  // Only looks at the text now on the message line, so it cannot tell which call put it there.
  bool refused() { return std::string(message_line_text).find("INVALID NUMBER") != std::string::npos; }
};

// The plain machine has 20 tools, so UP from row 0 wraps to 20 and DOWN wraps back. With a number
// typed, either key jumps to that tool instead of moving one row: 7 is taken and the input line
// emptied, while 21 is refused and the cursor stays on 7.
TEST_F(ToolLoad, UpOnTheHeaderSelectsTheLastToolAndDownOnTheLastTheHeader) {
  tool_load_row = 0;
  draw_tool_load_table(KUP);
  EXPECT_EQ(tool_load_row, 20);
  draw_tool_load_table(KDOWN);
  EXPECT_EQ(tool_load_row, 0);
  diag_test::type_input("7");
  draw_tool_load_table(KDOWN);
  EXPECT_EQ(tool_load_row, 7);
  EXPECT_EQ(input_line_length, 0);
  diag_test::type_input("21");
  draw_tool_load_table(KUP);
  EXPECT_EQ(tool_load_row, 7);
  EXPECT_TRUE(refused());
}

// A machine of more than 200 tools: the page keeps to its 200-entry tables,
// so a typed tool beyond them is refused and ORIGIN on the header zeroes
// only the tables' own entries, not the battery-backed words after them.
TEST_F(ToolLoad, AToolBeyondTheTablesIsRefusedOnAMachineOfMoreTools) {
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 250);
  // Proves that the setting itself was not cut to 200; otherwise the checks below would pass
  // without testing the page's own bound.
  ASSERT_EQ(get_max_tool_number(), 250);
  tool_load_row = 0;
  draw_tool_load_table(KUP);
  EXPECT_EQ(tool_load_row, 200);
  diag_test::type_input("201");
  draw_tool_load_table(KDOWN);
  EXPECT_EQ(tool_load_row, 200);
  EXPECT_TRUE(refused());
  // The cursor is already on 200, so the emptied input line is what shows that 200 was accepted,
  // one below the refused 201.
  diag_test::type_input("200");
  draw_tool_load_table(KDOWN);
  EXPECT_EQ(tool_load_row, 200);
  EXPECT_EQ(input_line_length, 0);
  if constexpr (!is_mill) return;  // the LATHE page's columns: tool_load_test_lathe.cpp
  // The words after the tables stand where the 201st entries would.
  const uint16_t after_max = tool_load_max[200];
  const uint16_t after_vibration = tool_vibration_max[200];
  // Index 199 is the last valid entry; a nonzero value there shows that the clearing runs to the
  // very end of the tables.
  tool_load_max[199] = tool_vibration_max[199] = 9;
  tool_load_row = 0;
  // Columns 5 and 7 are the load maximum and the vibration maximum; ORIGIN clears one column per
  // key press, so each needs its own pass.
  for (int16_t column : {5, 7}) {
    tool_load_column = column;
    draw_tool_load_table(KZORIG);
  }
  EXPECT_EQ(tool_load_max[199], 0);
  EXPECT_EQ(tool_vibration_max[199], 0);
  EXPECT_EQ(tool_load_max[200], after_max);
  EXPECT_EQ(tool_vibration_max[200], after_vibration);
}

// Unlike the rows, the columns do not wrap: RIGHT stops at 8 and LEFT stops at 5.
TEST_F(ToolLoad, ColumnsStayWithinTheTableAndHomeSelectsTheFirstTool) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has two columns and its own help popup (tool_load_test_lathe.cpp)";
  tool_load_column = 8;
  draw_tool_load_table(KRIGHT);
  EXPECT_EQ(tool_load_column, 8);
  draw_tool_load_table(KHOME);
  EXPECT_EQ(tool_load_row, 1);
  EXPECT_EQ(tool_load_column, 5);
  draw_tool_load_table(KLEFT);
  EXPECT_EQ(tool_load_column, 5);
}

// Each table gets a different value, so a clear that hits the wrong column shows up at once.
TEST_F(ToolLoad, OriginOnTheHeaderZeroesOnlyTheSelectedColumn) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has two columns and its own help popup (tool_load_test_lathe.cpp)";
  for (int t = 0; t < 20; ++t) {
    tool_load_max[t] = 50;
    tool_load_limit[t] = 60;
    tool_vibration_max[t] = 7000;
    tool_vibration_limit[t] = 8000;
  }
  tool_load_row = 0;
  tool_load_column = 7;
  draw_tool_load_table(KZORIG);
  for (int t = 0; t < 20; ++t) {
    EXPECT_EQ(tool_vibration_max[t], 0) << t;
    EXPECT_EQ(tool_load_max[t], 50) << t;
    EXPECT_EQ(tool_load_limit[t], 60) << t;
    EXPECT_EQ(tool_vibration_limit[t], 8000) << t;
  }
  // On a tool's row ORIGIN clears a single cell: row 3 is index 2, and its neighbour at index 3
  // must keep its 50.
  tool_load_row = 3;
  tool_load_column = 5;
  draw_tool_load_table(KZORIG);
  EXPECT_EQ(tool_load_max[2], 0);
  EXPECT_EQ(tool_load_max[3], 50);
}

// Vibration limits are stored at 13107 per unit, so 5 gives 65535, the largest 16-bit value, and
// 5.0001 no longer fits. Load limits in column 6 are whole numbers up to 32767, which matches the
// 15 bits the table shows.
TEST_F(ToolLoad, WriteStoresLimitsAndRefusesWhatDoesNotFit) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has two columns and its own help popup (tool_load_test_lathe.cpp)";
  const struct {
    int16_t column;
    const char* typed;
    bool stored;
    uint16_t value;
  } cases[] = {
      {8, "5.0001", false, 0}, {8, "5", true, 65535}, {8, "1", true, 13107}, {8, "-1", false, 0},
      {6, "32768", false, 0},  {6, "32767", true, 32767}, {6, "150", true, 150}, {6, "1.5", false, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    tool_load_row = 4;
    tool_load_column = c.column;
    diag_test::type_input(c.typed);
    draw_tool_load_table(KWRITE);
    const uint16_t value = c.column == 8 ? tool_vibration_limit[3] : tool_load_limit[3];
    EXPECT_EQ(value, c.value) << c.typed;
    EXPECT_EQ(refused(), !c.stored) << c.typed;
    // A refused entry stays in the input line; only a stored one empties it.
    EXPECT_EQ(input_line_length == 0, c.stored) << c.typed;
  }
  // WRITE on the header or in a MAX column does nothing.
  SetUp();
  tool_load_row = 4;
  tool_load_column = 5;
  diag_test::type_input("9");
  draw_tool_load_table(KWRITE);
  EXPECT_EQ(tool_load_max[3], 0);
  EXPECT_EQ(input_line_length, 1);
}

TEST_F(ToolLoad, TableShowsItsValuesAndTheVibrationReading) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE tool load page has its own prompt texts";
  set_parameter_by_number(315, CS4_VIBRATION_SENSOR);
  // The reading sits in the upper 16 bits of the register; 13107 there is shown as 1.00.
  vibration_sensor_register.store(13107u << 16);
  tool_load_max[0] = 0x8000 | 42;  // shown in 15 bits
  tool_vibration_max[0] = 13107;
  tool_vibration_limit[0] = 65535;
  tool_load_row = 1;
  // Key 0 redraws the page without acting as a key. The line shows load maximum, load limit,
  // vibration maximum and vibration limit in that order; the 0 is the load limit left by SetUp.
  draw_tool_load_table(0);
  EXPECT_EQ(cells(5, 47, 17), "VIBRATION 1.00(G)");
  EXPECT_EQ(cells(4, 2, 39), "  1       42      0        1.00    5.00");
  EXPECT_EQ(cells(3, 2, 4), "TOOL");
  set_parameter_by_number(315, 0);
  draw_tool_load_table(0);
  EXPECT_EQ(cells(5, 47, 20), "VIBRATION: NO SENSOR");
}

TEST_F(ToolLoad, HelpPopupOffersZeroAndAddAndHandsBackTheKey) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has two columns and its own help popup (tool_load_test_lathe.cpp)";
  popup_items_rec items{};
  fill_tool_load_help(&items);
  EXPECT_STREQ(items.title, "TOOL LOAD HELP");
  ASSERT_EQ(items.count, 2);
  // The item ids are the key codes the page itself handles, so a choice can be passed on as if the
  // key had been pressed.
  EXPECT_EQ(items.items[0].id, KZORIG);
  EXPECT_EQ(items.items[1].id, KWRITE);
  EXPECT_STREQ(items.items[0].help, "Clears the current selection to zero.");
  // The choice does not come back as the return value, which is 0; it is left in tool_load_key.
  EXPECT_EQ(take_tool_load_help_choice(KWRITE), 0);
  EXPECT_EQ(tool_load_key, KWRITE);
}

// Motion states 1 and 2 count as cutting. In state 0 the reading counts only while the Z jog state
// is 10 or 11; 15 does not count, nor does motion state 3.
TEST_F(ToolLoad, MonitorKeepsTheMaximumOnlyWhileCutting) {
  const struct {
    int16_t motion, z_jog;
    bool kept;
  } cases[] = {
      {0, 0, false}, {1, 0, true}, {2, 0, true}, {3, 0, false}, {0, 10, true}, {0, 11, true}, {0, 15, false},
  };
  for (const auto& c : cases) {
    SetUp();
    tool_in_spindle.store(3);
    // The lower half is filled with ones to show that it is dropped: the stored maximum must be
    // exactly 5000.
    vibration_sensor_register.store(5000u << 16 | 0xFFFF);
    controller_motion_state.store(c.motion);
    axis_jog_states[2] = c.z_jog;
    check_tool_vibration();
    EXPECT_EQ(tool_vibration_max[2], c.kept ? 5000 : 0) << c.motion << " " << c.z_jog;
    // Put back to 0 so that the last case's 15 does not reach the checks after the loop.
    axis_jog_states[2] = 0;
  }
  // A lower reading keeps the maximum; no tool in the spindle changes nothing.
  controller_motion_state.store(1);
  tool_in_spindle.store(3);
  vibration_sensor_register.store(4000u << 16);
  check_tool_vibration();
  EXPECT_EQ(tool_vibration_max[2], 4000);
  // Raised by hand above the standing reading of 4000, so the next check would show a maximum that
  // follows the reading down.
  tool_vibration_max[2] = 6000;
  check_tool_vibration();
  EXPECT_EQ(tool_vibration_max[2], 6000);
  tool_in_spindle.store(0);
  vibration_sensor_register.store(9000u << 16);
  check_tool_vibration();
  // With tool 0 there is no entry to update, so the 9000 must not appear under any tool.
  for (int t = 0; t < 200; ++t) EXPECT_LE(tool_vibration_max[t], 6000);
}

// The limit itself is still allowed: 1000 against a limit of 1000 gives no message, 1001 does.
// Tool 2's limit is at index 1.
TEST_F(ToolLoad, MonitorWarnsAboveTheToolsLimit) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE tool load page has its own prompt texts";
  tool_in_spindle.store(2);
  controller_motion_state.store(1);
  tool_vibration_limit[1] = 1000;
  vibration_sensor_register.store(1000u << 16);
  check_tool_vibration();
  EXPECT_EQ(std::string(message_line_text).find("VIBRATION LIMIT"), std::string::npos);
  vibration_sensor_register.store(1001u << 16);
  check_tool_vibration();
  EXPECT_NE(std::string(message_line_text).find("VIBRATION LIMIT"), std::string::npos);
}

// Action 0 posts the alarm and requests a hold, 1 requests the hold and drops the door hold
// without an alarm, 2 sets only the key marker, and 3 only shows the message. Any lasting effect
// would spoil the next block's zero checks, so plain_machine runs between them.
TEST_F(ToolLoad, EachGroupActionHasItsEffect) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE tool load page has its own prompt texts";
  take_group_vibration_action(0);
  bool posted = false;
  // Searches the whole list, so the test does not depend on where the alarm was posted.
  for (int i = 0; i < alarm_count; ++i) posted |= alarm_list[i] == ALARM_TOOL_LOAD_EXCEEDED;
  EXPECT_TRUE(posted);
  EXPECT_EQ(hold_request, -2);

  diag_test::plain_machine();
  door_hold_active = 1;
  take_group_vibration_action(1);
  EXPECT_EQ(hold_request, -2);
  EXPECT_EQ(door_hold_active, 0);
  EXPECT_EQ(alarm_count, 0);

  diag_test::plain_machine();
  take_group_vibration_action(2);
  EXPECT_EQ(main_loop_key_marker, -2);
  EXPECT_EQ(hold_request, 0);

  diag_test::plain_machine();
  take_group_vibration_action(3);
  EXPECT_NE(std::string(message_line_text).find("VIBRATION LIMIT"), std::string::npos);
  EXPECT_EQ(hold_request, 0);

  diag_test::plain_machine();
  // A number outside 0 to 3 must leave the hold, the key marker and the alarm list untouched.
  take_group_vibration_action(-1);
  EXPECT_EQ(hold_request, 0);
  EXPECT_EQ(main_loop_key_marker, 0);
  EXPECT_EQ(alarm_count, 0);
}

}  // namespace
