// The conversational TOOL tab: storing a type (a tap clears point angle and
// feed and becomes material user), the materials and the computed speeds and
// feeds through the tab's keys, the value editor's columns, OFFSET LOCK,
// the focus walk, browsing with ATC FWD / ATC REV, NEXT TOOL queueing the
// change, the shown tool's range, the remote jog handle's tool and the
// cutting-data table row for row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "conversational/conversational.h"
#include "conversational/templates.h"
#include "conversational/tool_setup.h"
#include "executive/check_words.h"
#include "executive/control_ram.h"
#include "executive/cycle_state.h"
#include "executive/display_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "offsets/offset_entry.h"
#include "executive/mode_words.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/motion_queue.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"
#include "program/program_memory.h"
#include "screen/frame_buffer_driver.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

namespace {

// Fixture for driving the tab without an operator. SetUp builds a cleared machine with 20 tools,
// all carbide with two flutes, and tool 1 in the spindle. A test then changes the global tables
// directly, calls enter() to make the tab read them, sends keys through press(), and checks the
// tables, the edit words, the motion queue or the text map. Tool tables are indexed from 0, so
// tool 1 is entry 0.
struct tool_setup_tab : ::testing::Test {
  void SetUp() override {
    std::memset(bbu_image, 0, bbu_image_size);
    reset_control_ram();
    // Taken after the clearing above, so that the stored complement agrees with the directory as
    // the reset leaves it.
    directory_check_word = int16_t(~program_directory_crc());
    pages_test::fresh_pages();
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1000);
      axis_unit_scale[a] = 1000;
    }
    // -1 marks an axis as zeroed. With even one axis at 0 the tab shows tool 1 instead of the
    // spindle tool, so the tests need all of them set.
    for (auto& z : axis_zeroed) z.store(-1);
    current_page = PAGE_CONVERSATIONAL;
    current_display = DISPLAY_CONVERSATIONAL;
    set_viewport(390, 34, 630, 468);
    // This count is the upper end for browsing and for NEXT TOOL, and a spindle or pendant tool
    // above it is not shown.
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 20000);
    for (int i = 0; i < offset_tool_count; ++i) {
      tool_flutes[i] = 2;
      tool_material_table[i] = TOOL_MATERIAL_CARBIDE;
    }
    work_material = WORK_MATERIAL_NONE;
    tool_in_spindle.store(1);
    run_conversational_page(-1);  // the tree and its windows
    // Entered last, because the entry picks the shown tool from tool_in_spindle and may compute
    // speeds from the tables filled above.
    enter();
  }
  // Puts back the globals that tests change and that would otherwise carry over into other tests
  // of the same process.
  void TearDown() override {
    for (auto& z : axis_zeroed) z.store(0);
    machine_ready.store(0);
    cycle_running = 0;
    tool_in_spindle.store(0);
    set_setting(SETTING_OFFSET_LOCK, 0);
    set_setting(SETTING_DIMENSIONING, 0);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    // Parameters 57 and 737 carry the tool changer disable and keyboard lock-out bits that the
    // NEXT TOOL test sets.
    set_parameter_by_number(57, 0);
    set_parameter_by_number(737, 0);
    reset_tool_changer_words();
    show_message("", 0);
  }
  // The argument -1 asks for a full entry, while 0 is an ordinary pass. A test that changes a
  // table or the spindle tool directly must call this again, since the entry chooses the tool,
  // loads the edit words and recomputes a carbide tool's speed and feed.
  static void enter() { run_tool_setup_tab(-1); }
  // One pass of the tab with a key (0: none) and the typed text.
  static void press(int16_t key, const char* typed = nullptr) {
    // Without typed text the input line is left as it stands, which the Y/N confirmation test
    // relies on.
    if (typed) {
      std::strcpy(input_line, typed);
      input_line_length = int16_t(std::strlen(typed));
    }
    conversational_key = key;
    run_tool_setup_tab(0);
  }
  static void focus(int16_t field) {
    // The walk has twelve fields, so twelve KDOWN presses reach every one from any start. Moving
    // through the fields also reloads the choosers, so an unsaved choice does not survive a call.
    for (int i = 0; i < 12 && tool_setup_field != field; ++i) press(KDOWN);
    ASSERT_EQ(tool_setup_field, field);
  }
  // Joins the text map row by row. The newline after each row keeps a search from matching text
  // that runs from the end of one row into the next.
  static std::string screen() {
    std::string out;
    for (const auto& row : screen_text_map) out.append(row, sizeof row).push_back('\n');
    return out;
  }
  static bool shows(const char* text) { return screen().find(text) != std::string::npos; }
  // Lists the values of the 't' entries still waiting between the read and write index, joined by
  // commas. "5" therefore means exactly one queued change, to tool 5, and an empty string means
  // none.
  static std::string tool_words() {
    std::string s;
    for (int16_t i = motion_queue_read_index.load(); i != motion_queue_write_index.load(); i = next_queue_slot(i))
      if (motion_queue[i].letter == 't') s += (s.empty() ? "" : ",") + std::to_string(motion_queue[i].value);
    return s;
  }
};

TEST_F(tool_setup_tab, StoringATapClearsPointAngleAndFeedAndShowsNA) {
  tool_types[0] = TOOL_TYPE_DRILL;
  tool_point_angles[0] = 118;
  tool_feed_rates[0] = 50000;
  tool_spindle_speeds[0] = 1500;
  tool_material_table[0] = TOOL_MATERIAL_USER;  // the operator's speed and feed
  enter();
  ASSERT_EQ(tool_setup_field, 0);
  press(KRIGHT);  // drill -> tap
  EXPECT_EQ(tool_setup_edit_type, TOOL_TYPE_TAP);
  EXPECT_EQ(tool_types[0], TOOL_TYPE_DRILL);  // only chosen yet
  // The arrow keys change only the edit word; KWRITE copies it into the tool table and applies
  // what a tap requires.
  press(KWRITE);
  EXPECT_EQ(tool_types[0], TOOL_TYPE_TAP);
  EXPECT_EQ(tool_material_table[0], TOOL_MATERIAL_USER);
  EXPECT_EQ(tool_point_angles[0], 0);
  EXPECT_EQ(tool_feed_rates[0], 0);
  EXPECT_EQ(tool_spindle_speeds[0], 1500);  // a tap keeps its speed
  // A pass with no key, so that the fields are drawn from the values just stored.
  press(0);
  EXPECT_TRUE(shows("Calculated"));
  EXPECT_TRUE(shows("N/A"));
  EXPECT_FALSE(shows("User"));  // the material of a tap is not shown
}

TEST_F(tool_setup_tab, ChoosersWrapAndComingBackStartsFromTheStoredValue) {
  tool_types[0] = TOOL_TYPE_NONE;
  enter();
  press(KLEFT);
  EXPECT_EQ(tool_setup_edit_type, TOOL_TYPE_CENTER_DRILL);
  // The first KRIGHT wraps from the last type back to none, the second goes on to drill.
  press(KRIGHT);
  press(KRIGHT);
  EXPECT_EQ(tool_setup_edit_type, TOOL_TYPE_DRILL);
  press(KDOWN);  // the material field
  EXPECT_EQ(tool_setup_field, 1);
  press(KLEFT);
  EXPECT_EQ(tool_setup_edit_material, TOOL_MATERIAL_USER);
  press(KRIGHT);
  EXPECT_EQ(tool_setup_edit_material, TOOL_MATERIAL_CARBIDE);
  press(KUP);  // back onto the type: the stored type again
  EXPECT_EQ(tool_setup_field, 0);
  EXPECT_EQ(tool_setup_edit_type, TOOL_TYPE_NONE);
  EXPECT_EQ(tool_types[0], TOOL_TYPE_NONE);
}

TEST_F(tool_setup_tab, FocusWalksTheColumns) {
  // KDOWN from field 0 visits 1, then the diameter column, then the right
  // column, and from the coolant field comes back to the type.
  const int16_t down[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
  for (int16_t f : down) {
    press(KDOWN);
    EXPECT_EQ(tool_setup_field, f);
  }
  // The twelve KDOWN presses ended on field 0 again, so the first KUP wraps to 11.
  const int16_t up[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  for (int16_t f : up) {
    press(KUP);
    EXPECT_EQ(tool_setup_field, f);
  }
}

TEST_F(tool_setup_tab, MaterialUserKeepsSpeedAndFeedCarbideRecomputes) {
  tool_types[0] = TOOL_TYPE_END_MILL;
  actual_diameter[0] = 5000;  // 0.5 in
  work_material = 18;         // aluminium
  enter();                    // carbide: computed on entry
  // 1500 ft/min at 0.5 in gives 1500 x 12 / (pi x 0.5) = 11459 rpm. The feed is 11459 x 2 flutes x
  // 0.004 in = 91.672 in/min, stored in 0.0001 units as 916720.
  EXPECT_EQ(tool_spindle_speeds[0], 11459);
  EXPECT_EQ(tool_feed_rates[0], 916720);
  focus(1);
  press(KLEFT);  // carbide -> user
  press(KWRITE);
  EXPECT_EQ(tool_material_table[0], TOOL_MATERIAL_USER);
  EXPECT_EQ(tool_spindle_speeds[0], 11459);
  focus(5);
  press(KFUN1, "1234");  // the operator's own speed
  EXPECT_EQ(tool_spindle_speeds[0], 1234);
  // Typing a speed does not recompute the feed; the two stay independent while the material is
  // user.
  EXPECT_EQ(tool_feed_rates[0], 916720);
  focus(1);
  press(KRIGHT);  // user -> carbide
  press(KWRITE);
  EXPECT_EQ(tool_material_table[0], TOOL_MATERIAL_CARBIDE);
  EXPECT_EQ(tool_spindle_speeds[0], 11459);
  EXPECT_EQ(tool_feed_rates[0], 916720);
}

TEST_F(tool_setup_tab, SpeedsFromTheTabDiameterZeroAndTheRpmLimit) {
  tool_types[0] = TOOL_TYPE_END_MILL;
  // The computation reads actual_diameter, not the offset table, which is still 0 here. A diameter
  // typed into field 2 must update both.
  actual_diameter[0] = 5000;
  work_material = 18;
  set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 8000);
  enter();
  EXPECT_EQ(tool_spindle_speeds[0], 8000);  // never above parameter 131
  // The feed follows the limited speed: 8000 x 2 x 0.004 = 64 in/min, or 640000.
  EXPECT_EQ(tool_feed_rates[0], 640000);
  focus(2);
  press(KFUN1, "0");  // diameter 0
  EXPECT_EQ(actual_diameter[0], 0);
  EXPECT_EQ(tool_offset_table[TOOL_DIAMETER_GEOMETRY][0], 0);
  // A zero diameter gives zero speed and feed instead of a division by zero.
  EXPECT_EQ(tool_spindle_speeds[0], 0);
  EXPECT_EQ(tool_feed_rates[0], 0);
  press(KFUN1, "1.");  // 1 in: 5730 rpm
  EXPECT_EQ(tool_offset_table[TOOL_DIAMETER_GEOMETRY][0], 10000);
  // 18000 / pi is 5729.6, so the result is rounded to the nearest rpm, not cut off.
  EXPECT_EQ(tool_spindle_speeds[0], 5730);
}

TEST_F(tool_setup_tab, EditorColumnsOfTheFields) {
  struct column_case {
    int16_t field;
    const char* typed;
    int32_t (*read)();
    int32_t value;
  };
  // Angle and flutes are stored as whole numbers, lengths in 0.0001 in: 2.5 becomes 25000 and .001
  // becomes 10.
  const column_case cases[] = {
      {3, "118", [] { return tool_point_angles[0]; }, 118},
      {4, "4", [] { return int32_t(tool_flutes[0]); }, 4},
      {7, ".05", [] { return tool_code8_values[0]; }, 500},
      {8, "2.5", [] { return tool_offset_table[TOOL_LENGTH_GEOMETRY][0]; }, 25000},
      {9, ".001", [] { return tool_offset_table[TOOL_LENGTH_WEAR][0]; }, 10},
      {10, ".002", [] { return tool_offset_table[TOOL_DIAMETER_WEAR][0]; }, 20},
  };
  tool_material_table[0] = TOOL_MATERIAL_USER;
  for (const column_case& c : cases) {
    SCOPED_TRACE(c.field);
    focus(c.field);
    press(KFUN1, c.typed);
    EXPECT_EQ(c.read(), c.value);
  }
}

TEST_F(tool_setup_tab, OffsetLockRefusesWritesAndMeasure) {
  set_setting(SETTING_OFFSET_LOCK, 1);
  tool_types[0] = TOOL_TYPE_NONE;
  press(KRIGHT);
  press(KWRITE);
  EXPECT_EQ(tool_types[0], TOOL_TYPE_NONE);
  EXPECT_NE(std::string(message_line_text).find("FUNCTION LOCKED"), std::string::npos);
  focus(8);
  // A value that neither the typed 2. (20000) nor an untouched 0 would give, so a write that
  // slipped past the lock shows up.
  tool_offset_table[TOOL_LENGTH_GEOMETRY][0] = 1234;
  press(KFUN1, "2.");
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 1234);
  press(KTLM);
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 1234);
}

TEST_F(tool_setup_tab, AtcKeysBrowseWithinTheTools) {
  tool_setup_tool = 20;
  tool_types[0] = TOOL_TYPE_TAP;
  press(KTOOLF);
  EXPECT_EQ(tool_setup_tool, 1);  // after the last tool, tool 1
  EXPECT_EQ(tool_setup_edit_type, TOOL_TYPE_TAP);
  press(KTOOLR);
  EXPECT_EQ(tool_setup_tool, 20);
  press(KTOOLR);
  EXPECT_EQ(tool_setup_tool, 19);
  EXPECT_EQ(commanded_tool, 0);  // browsing changes no tool
}

TEST_F(tool_setup_tab, TheShownToolStaysWithinTheTools) {
  struct range_case {
    int16_t spindle, shown;
  };
  // With 20 tools, 0, 25 and -3 are all outside 1 to 20 and fall back to tool 1; 7 is shown as it
  // is.
  for (const range_case c : {range_case{0, 1}, range_case{7, 7}, range_case{25, 1}, range_case{-3, 1}}) {
    tool_in_spindle.store(c.spindle);
    enter();
    press(0);
    EXPECT_EQ(tool_setup_tool, c.shown) << c.spindle;
  }
  // Not zeroed: tool 1 is shown; the machine's spindle tool is kept.
  tool_in_spindle.store(7);
  axis_zeroed[0].store(0);
  enter();
  press(0);
  EXPECT_EQ(tool_setup_tool, 1);
  EXPECT_EQ(tool_in_spindle.load(), 7);
}

TEST_F(tool_setup_tab, NextToolQueuesTheChange) {
  machine_ready.store(1);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  tool_in_spindle.store(4);
  enter();
  ASSERT_EQ(tool_setup_tool, 4);
  // The shown tool is in the spindle: the next one.
  press(KXTL);
  EXPECT_EQ(commanded_tool, 5);
  EXPECT_EQ(tool_words(), "5");
  EXPECT_EQ(tool_setup_tool, 5);
  EXPECT_EQ(manual_block_marker, 0);
  EXPECT_EQ(manual_action_active, 0);
  // Locked out: nothing.
  set_parameter_by_number(737, CS5_LOCK_OUT_KBD_TL_CHG);
  // Cleared first, so that a change made despite the lock-out would be seen.
  commanded_tool = 0;
  press(KXTL);
  EXPECT_EQ(commanded_tool, 0);
  EXPECT_NE(std::string(message_line_text).find("TOOL CH LOCKED"), std::string::npos);
  set_parameter_by_number(737, 0);
  // DISABLE TOOL CHANGR: the shown tool moves on, no change.
  set_parameter_by_number(57, CS1_DISABLE_TOOL_CHANGER);
  tool_setup_tool = 20;
  press(KXTL);
  EXPECT_EQ(tool_setup_tool, 1);
  EXPECT_EQ(commanded_tool, 0);
}

TEST_F(tool_setup_tab, TypedToolWithAtcChangesToIt) {
  machine_ready.store(1);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  // A typed number goes straight to that tool and commands the change, where the bare key would
  // only browse to tool 2.
  press(KTOOLF, "T7");
  EXPECT_EQ(commanded_tool, 7);
  EXPECT_EQ(tool_setup_tool, 7);
  commanded_tool = 0;
  press(KTOOLF, "T500");  // out of range: the entry's message, nothing else
  EXPECT_EQ(commanded_tool, 0);
  EXPECT_EQ(tool_setup_tool, 7);
}

TEST_F(tool_setup_tab, RemoteHandleToolIsTaken) {
  pendant_tool_pick = 12;
  // One pass takes the pick and sets the word back to 9999, whether the tool was accepted or
  // dropped.
  press(0);
  EXPECT_EQ(tool_setup_tool, 12);
  EXPECT_EQ(pendant_tool_pick, 9999);
  EXPECT_EQ(conv_setup_tool(), 12);
  pendant_tool_pick = 150;  // beyond NUMBER OF TOOLS: dropped
  press(0);
  EXPECT_EQ(tool_setup_tool, 12);
  EXPECT_EQ(pendant_tool_pick, 9999);
}

TEST_F(tool_setup_tab, CuttingDataTableRowForRow) {
  struct row {
    double carbide_load, hss_load;
    int32_t carbide_speed, hss_speed;
  };
  // Index 18 is the aluminium row behind the 11459 rpm expected above. The loads are compared
  // exactly, so the table must hold them in double precision.
  const row rows[work_material_count] = {
      {0.003, 0.004, 450, 60},    {0.003, 0.004, 400, 40},   {0.003, 0.004, 325, 30},  {0.004, 0.004, 400, 40},
      {0.002, 0.0025, 250, 35},   {0.002, 0.0025, 350, 35},  {0.0015, 0.002, 200, 30}, {0.0015, 0.002, 250, 20},
      {0.002, 0.003, 300, 30},    {0.002, 0.003, 275, 25},   {0.002, 0.003, 250, 20},  {0.002, 0.002, 100, 30},
      {0.002, 0.002, 70, 25},     {0.0015, 0.002, 60, 15},   {0.002, 0.0025, 100, 25}, {0.003, 0.004, 400, 60},
      {0.003, 0.004, 350, 50},    {0.003, 0.004, 350, 70},   {0.004, 0.005, 1500, 600}, {0.003, 0.004, 800, 250},
      {0.004, 0, 5000, 0},        {0, 0, 0, 0},
  };
  for (int w = 0; w < work_material_count; ++w) {
    SCOPED_TRACE(w);
    EXPECT_EQ(cutting_data_table[0][w].chip_load, rows[w].carbide_load);
    EXPECT_EQ(cutting_data_table[1][w].chip_load, rows[w].hss_load);
    EXPECT_EQ(cutting_data_table[0][w].surface_speed, rows[w].carbide_speed);
    EXPECT_EQ(cutting_data_table[1][w].surface_speed, rows[w].hss_speed);
  }
}

}  // namespace

namespace {

// Every word first gets a value different from its reset value, so a word left out of the reset
// fails its check. The tool number returns to 1, and the shown type and last hint to -1 rather
// than 0.
TEST_F(tool_setup_tab, ScreenWordsJoinTheRamReset) {
  tool_setup_tool = 9;
  tool_setup_edit_type = 3;
  tool_setup_edit_material = 2;
  tool_setup_column = 2;
  tool_setup_row = 4;
  tool_setup_field = 11;
  tool_setup_shown_type = 4;
  tool_setup_last_hint = 6;
  tool_setup_after_next_tool = 1;
  reset_control_ram();
  EXPECT_EQ(tool_setup_tool, 1);
  EXPECT_EQ(tool_setup_edit_type, 0);
  EXPECT_EQ(tool_setup_edit_material, 0);
  EXPECT_EQ(tool_setup_column, 0);
  EXPECT_EQ(tool_setup_row, 0);
  EXPECT_EQ(tool_setup_field, 0);
  EXPECT_EQ(tool_setup_shown_type, -1);
  EXPECT_EQ(tool_setup_last_hint, -1);
  EXPECT_EQ(tool_setup_after_next_tool, 0);
}

TEST_F(tool_setup_tab, ALargeChangeAsksInTheMessageWindowOrIsDroppedWhileRunning) {
  set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 100);  // 0.0100 in
  tool_material_table[0] = TOOL_MATERIAL_USER;
  focus(8);
  // The change from 0 to 10000 is far beyond the tolerance of 100, so the entry is held and its
  // key remembered in offset_entry_key.
  press(KFUN1, "1.");
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 0);  // held for the answer
  EXPECT_TRUE(shows("Setting 142? Accept(Y/N)?"));
  EXPECT_EQ(offset_entry_key, KFUN1);
  // The answer Y hands the key back: stored.
  offset_confirm_answer = 'Y';
  // No text is passed this time: the 1. typed before must still be available for the value to be
  // stored.
  press(KFUN1);
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 10000);
  EXPECT_EQ(conv_message_shown, 0);
  // While a program cycle runs the question is not asked: the line is dropped.
  cycle_running = 1;
  // Again a change of 10000, so only the running cycle makes the difference from the first entry.
  press(KFUN1, "2.");
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][0], 10000);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(offset_confirm_answer, 0);
  // TearDown does not restore this setting, so the test does it itself.
  set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 0);
}

TEST_F(tool_setup_tab, SideMountChangerTakesTheNextToolItHolds) {
  machine_ready.store(1);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 6);
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 9);
  std::memset(pocket_flags, ' ', pocket_table_size);
  // An empty table first, so that only tools 7 and 4 are in a pocket.
  std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
  pocket_tool_table[5] = 7;
  pocket_tool_table[8] = 4;
  tool_in_spindle.store(4);
  enter();
  press(KXTL);  // 5 and 6 are in no pocket: tool 7
  EXPECT_EQ(commanded_tool, 7);  // the changer's own blocks are its sequencer's
  EXPECT_EQ(tool_setup_tool, 5);  // the tool asked for is shown
  // The pocket table is not part of TearDown either, and later tests must not find these tools in
  // it.
  std::memset(pocket_flags, 0, pocket_table_size);
  std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
}

}  // namespace
