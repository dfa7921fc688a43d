// The PARAMETERS page driven pass by pass as the screen pass drives it:
// where the number search and the cursor keys land (across axis tabs,
// groups and DGNOS), what a write stores or refuses with which message, what
// the history and the check words hold afterwards, the B axis that follows
// TT, the page reset of the rotary axes and the colour test screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics/diagnostics_page.h"
#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "screen/display_task.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "pages_fixture.h"

namespace {

struct parameters_page_test : pages_fixture {
  screen_window_rec* rec = nullptr;
  void SetUp() override {
    pages_fixture::SetUp();
    machine_ready.store(0);
    second_board_present.store(0);
    current_page = PAGE_PARAMETERS;
    current_display = DISPLAY_PARAMETERS;
    shown_display = DISPLAY_PARAMETERS;
    rec = find_screen_window(PAGE_PARAMETERS);
    set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
    alarm_history_index = 10;
    highest_parameter_number = 829;  // as the start-up finds it
    pass(0);        // builds the tabs, onto the group strip
    pass(KWRITE);   // into COMMON
    pass(0);
    message_line_text[0] = 0;
  }
  void TearDown() override {
    debug_display_mode = 0;
    machine_ready.store(0);
  }
  void pass(int16_t key) {
    if (key) filter_parameters_page_key(key);
    draw_parameters_page(rec);
    rec->redraw = 0;
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  // Puts the cursor on parameter number through the number search.
  void go_to(int16_t number) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", number);
    type(text);
    pass(KDOWN);
    pass(0);
  }
  // Types text and writes it at the cursor.
  void write(const char* text) {
    type(text);
    pass(KWRITE);
    pass(0);
  }
  static std::string message() { return message_line_text; }
  static int16_t group() { return parameters_page.current_group; }
  static int16_t axis_tab() { return parameters_page.current_axis_tab; }
  static const parameter_cursor_rec& cursor() { return *parameters_page.cursor; }
  static int32_t value(int16_t number) { return get_parameter_by_number(number); }
};

TEST_F(parameters_page_test, NumberSearchFindsTheLineAndColumn) {
  if (!is_mill) GTEST_SKIP() << "MILL numbers: the LATHE axis tabs are laid out over its own twelve columns";
  struct row {
    const char* typed;
    int16_t group, axis_tab, line, column;
    const char* message;
  } rows[] = {
      {"57", 0, 0, 0, 0, ""},                 // COMMON SW 1, first bit line
      {"1", 4, 0, 0, 0, ""},                  // X SWITCHES: AXIS, tab X
      {"226", 1, 0, 1, 1, ""},                // EDITOR CLIPBOARD: SOFTWARE line 1
      {"462", 4, 9, 0, 0, ""},                // TT SWITCHES
      {"0", 4, 9, 0, 0, "INVALID NUMBER"},    // refused, the page stays
      {"830", 4, 9, 0, 0, "INVALID NUMBER"},
  };
  for (auto r : rows) {
    message_line_text[0] = 0;
    go_to(int16_t(std::atoi(r.typed)));
    EXPECT_EQ(group(), r.group) << r.typed;
    EXPECT_EQ(axis_tab(), r.axis_tab) << r.typed;
    EXPECT_EQ(cursor().line, r.line) << r.typed;
    EXPECT_EQ(cursor().column, r.column) << r.typed;
    EXPECT_EQ(message(), r.message) << r.typed;
  }
  // A refused number stays on the input line.
  EXPECT_STREQ(input_line, "830");
}

TEST_F(parameters_page_test, ListAndBitLinesShowTheirRows) {
  set_parameter_by_number(59, 250);
  go_to(59);
  EXPECT_EQ(text_at(rec, 3 * 8, 5 * 14, 65), "  59    MAX FEED (INCH/MIN)                                   250");
  EXPECT_EQ(text_at(rec, 3 * 8, 3 * 14, 12), "SOFTWARE    ");
  set_parameter_by_number(57, 0x5);
  go_to(57);
  EXPECT_EQ(text_at(rec, 15 * 8, 3 * 14, 30), " (PARAMETER 57:0)          5  ");
  EXPECT_EQ(text_at(rec, 3 * 8, 5 * 14, 55), "REVERSE CRANK DIR                                     1");
  EXPECT_EQ(text_at(rec, 3 * 8, 6 * 14, 55), "DISABLE TOOL CHANGR                                   0");
  // The spindle column takes its own names under the vector drive.
  set_parameter_by_number(278, 0x800);
  go_to(184);  // Sp MAX FREQ, kind 7
  EXPECT_NE(text_at(rec, 3 * 8, (5 + 6) * 14, 40).find("MAX FREQ"), std::string::npos);
}

TEST_F(parameters_page_test, EntryRefusalsAndStores) {
  struct row {
    const char* name;
    int16_t number;
    const char* typed;
    int16_t servo, debug, lock;
    int32_t before, after;
    const char* message;
  } rows[] = {
      {"truncated towards zero", 59, "1.9", 0, 0, 0, 7, 1, ""},
      {"negative truncated", 59, "-1.9", 0, 0, 0, 7, -1, ""},
      {"below the range", 59, "-2147483649", 0, 0, 0, 7, 7, "INVALID NUMBER"},
      {"top of the range", 59, "2147483647", 0, 0, 0, 7, 2147483647, ""},
      {"no number", 59, "x", 0, 0, 0, 7, 7, "INVALID NUMBER"},
      {"empty line", 59, "", 0, 0, 0, 7, 7, "NO INPUT"},
      {"servo on", 59, "5", 1, 0, 0, 7, 7, "SERVO IS ON!"},
      {"servo on in debug mode", 59, "5", 1, 1, 0, 7, 5, ""},
      {"lock lets a macro call through", 81, "9100", 0, 0, 1, 7, 9100, ""},
      {"lock refuses 80", 80, "5", 0, 0, 1, 7, 7, "FUNCTION LOCKED"},
      {"clipboard 5 characters", 226, "12345", 0, 0, 0, 7, 12345, ""},
      {"clipboard 6 characters", 226, "123456", 0, 0, 0, 7, 7, "INVALID NUMBER"},
  };
  for (auto r : rows) {
    set_parameter_by_number(r.number, r.before);
    machine_ready.store(r.servo);
    debug_display_mode = r.debug ? DEBUG_DISPLAY_MODE_ON : 0;
    set_setting(SETTING_PARAMETER_LOCK, r.lock);
    go_to(r.number);
    message_line_text[0] = 0;
    write(r.typed);
    EXPECT_EQ(value(r.number), r.after) << r.name;
    EXPECT_EQ(message(), r.message) << r.name;
    EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), r.after != r.before ? parameter_checksum() : uint16_t(table_check_words[CHECK_PARAMETERS])) << r.name;
    if (r.after == r.before && r.message[0]) {
      EXPECT_STREQ(input_line, r.typed) << r.name;  // refused input stays
    }
  }
}

TEST_F(parameters_page_test, BitEntry) {
  set_parameter_by_number(57, 0);
  go_to(57);
  struct row {
    const char* typed;
    int32_t after;
    const char* message;
  } rows[] = {{"11", 0, "ONE BIT ONLY"}, {"2", 0, "INVALID NUMBER"}, {"1", 1, ""}, {"0", 0, ""}};
  for (auto r : rows) {
    message_line_text[0] = 0;
    write(r.typed);
    EXPECT_EQ(value(57), r.after) << r.typed;
    EXPECT_EQ(message(), r.message) << r.typed;
  }
  // Rewriting an unchanged bit clears the line and records nothing.
  const int16_t index = alarm_history_index;
  write("0");
  EXPECT_EQ(alarm_history_index, index);
  EXPECT_EQ(input_line_length, 0);
}

TEST_F(parameters_page_test, ChangeSitsOneEntryBeforeItsAlarm900) {
  set_parameter_by_number(59, 400);
  go_to(59);
  write("250");
  const int16_t i = alarm_history_index;
  EXPECT_EQ(alarm_history[i], HISTORY_PARAMETER_CHANGED);
  EXPECT_EQ(param_change_old_values[i - 1], 400);
  EXPECT_EQ(param_change_numbers[i - 1], 59);
  EXPECT_EQ(controller_max_feed, int32_t(int64_t(250) * 65536 * 138718 / 60000));
  // MAX FEED at the top of its range: the controller's word is held at the
  // int32 top instead of overflowing the product.
  write("2147483647");
  EXPECT_EQ(controller_max_feed, INT32_MAX);
  write("250");
  // A bit change records the same way.
  set_parameter_by_number(209, 0);
  go_to(209);
  write("1");
  EXPECT_EQ(alarm_history[alarm_history_index], HISTORY_PARAMETER_CHANGED);
  EXPECT_EQ(param_change_old_values[alarm_history_index - 1], 0);
  EXPECT_EQ(param_change_numbers[alarm_history_index - 1], 209);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
}

TEST_F(parameters_page_test, FourthAxisBitAndDisabledBit) {
  if (!is_mill) GTEST_SKIP() << "MILL bit: the LATHE's COMMON SWITCH 4 bit 14 switches no axis (LatheBitStoreChangesNoAxis)";
  // COMMON SWITCH 4 bit 14 (FOURTH AXIS) cleared: A disabled, setting 30 back to 0.
  set_parameter_by_number(315, 0x4000);
  set_axis_parameter(KIND_SWITCHES, 3, 0);
  set_setting(SETTING_4TH_AXIS, 3);
  go_to(315);
  for (int i = 0; i < 14; ++i) pass(KDOWN);
  ASSERT_EQ(cursor().bit, 14);
  write("0");
  EXPECT_EQ(value(315), 0);
  EXPECT_TRUE(axis_disabled(3));
  EXPECT_EQ(get_setting(SETTING_4TH_AXIS), 0);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
  // Changing the DISABLED bit of Y makes Y unzeroed.
  axis_zeroed[1].store(-1);
  set_axis_parameter(KIND_SWITCHES, 1, 0);
  go_to(15);
  for (int i = 0; i < 3; ++i) pass(KDOWN);
  write("1");
  EXPECT_TRUE(axis_disabled(1));
  EXPECT_EQ(axis_zeroed[1].load(), 0);
}

TEST_F(parameters_page_test, CursorKeysWrapThroughTabsAndGroups) {
  if (!is_mill) GTEST_SKIP() << "MILL numbers: the LATHE axis tabs are laid out over its own twelve columns";
  // KLEFT on X goes to TT with the same line, column and bit.
  go_to(3);  // X D GAIN, line 4 column 1
  pass(KDOWN);
  ASSERT_EQ(cursor().column, 2);
  pass(KLEFT);
  EXPECT_EQ(group(), 4);
  EXPECT_EQ(axis_tab(), 9);
  EXPECT_EQ(cursor().line, 4);
  EXPECT_EQ(cursor().column, 2);
  EXPECT_EQ(parameter_numbers[size_t(cursor().slot)], 465);  // TT kind 3
  pass(KRIGHT);
  EXPECT_EQ(axis_tab(), 0);
  // KUP on the first COMMON line reaches DGNOS (its last subpage).
  go_to(57);
  pass(KUP);
  EXPECT_EQ(group(), parameter_dgnos_group);
  EXPECT_EQ(diagnostics_subpage, 7);
  // From DGNOS forwards to COMMON.
  step_parameter_line(1);
  EXPECT_EQ(group(), 0);
  EXPECT_EQ(cursor().line, 0);
  // KEND, KHOME and the page keys keep the column memory.
  go_to(59);
  pass(KDOWN);
  pass(KDOWN);
  pass(KPDOWN);
  EXPECT_EQ(cursor().line, 1);
  EXPECT_EQ(cursor().column, 2);
  pass(KEND);
  EXPECT_EQ(cursor().line, 3);
  EXPECT_EQ(cursor().column, 9);
  pass(KHOME);
  EXPECT_EQ(cursor().line, 0);
  EXPECT_EQ(cursor().column, 0);
}

TEST_F(parameters_page_test, PastTheVCompensationTabIntoDgnosAndBack) {
  // Onto the V compensation tab through the strips.
  parameters_page.current_group = parameter_compensation_group;
  parameters_page.current_axis_tab = 5;
  select_tab_list_page(&parameters_page.group_tabs, parameter_compensation_group, 5, 0);
  parameters_page.cursor = &compensation_axis_tabs[5].cursor;
  parameters_page.lines = compensation_axis_tabs[5].lines;
  parameters_page.lead_screw_row = 0;
  pass(KEND);
  pass(KDOWN);
  EXPECT_EQ(group(), parameter_dgnos_group);
  EXPECT_EQ(diagnostics_subpage, 0);
  step_parameter_line(-1);
  EXPECT_EQ(group(), parameter_compensation_group);
  EXPECT_EQ(axis_tab(), 5);
  EXPECT_EQ(cursor().line, compensation_axis_tabs[5].line_count - 1);
}

TEST_F(parameters_page_test, ParamKeyTogglesDgnosAndReturns) {
  go_to(5);  // X RATIO: AXIS tab X line 4
  pass(KPARAM);
  EXPECT_EQ(group(), parameter_dgnos_group);
  pass(KPARAM);
  EXPECT_EQ(group(), 4);
  EXPECT_EQ(axis_tab(), 0);
  EXPECT_EQ(cursor().line, 4);
  EXPECT_EQ(cursor().column, 3);
  EXPECT_EQ(parameters_page.group_tabs.state, TAB_STATE_CONTENT);
}

TEST_F(parameters_page_test, BAxisFollowsTtWithoutSecondBoard) {
  if (!is_mill) GTEST_SKIP() << "MILL numbers: the LATHE axis tabs are laid out over its own twelve columns";
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 7);
  const int16_t b_gain = int16_t(1 * parameter_axis_count + b_parameter_column);
  const int16_t tt_gain = int16_t(1 * parameter_axis_count + tt_parameter_column);
  set_parameter(tt_gain, 30);
  set_parameter(b_gain, 10);
  go_to(parameter_numbers[size_t(b_gain)]);  // the next key that reaches the tab syncs B
  EXPECT_EQ(get_parameter(b_gain), 30);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
  write("44");
  EXPECT_EQ(message(), "USE Tt PARAMS");
  EXPECT_EQ(get_parameter(b_gain), 30);
  EXPECT_EQ(input_line_length, 0);
  // A bit line of B is refused the same way.
  go_to(151);
  message_line_text[0] = 0;
  write("1");
  EXPECT_EQ(message(), "USE Tt PARAMS");
  // With the second board B is its own.
  second_board_present.store(1);
  set_parameter(b_gain, 10);
  go_to(parameter_numbers[size_t(b_gain)]);
  write("44");
  EXPECT_EQ(get_parameter(b_gain), 44);
}

// T as the pallet changer's axis (model 1) or T not fitted: B is the changer's
// own hidden axis, so a write on the page stores only what was written and a
// write on B is taken.
TEST_F(parameters_page_test, BKeepsItsOwnWhenTtIsPalletAxisOrUnfitted) {
  if (!is_mill) GTEST_SKIP() << "MILL numbers: the LATHE axis tabs are laid out over its own twelve columns";
  struct row_rec {
    int32_t pallet_axis;
    int32_t tt_switches;
  };
  for (const row_rec& row : {row_rec{9, 0x103}, row_rec{0, SW_DISABLED}}) {
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 6);
    set_parameter_by_number(PAR_PALLET_CHANGER_AXIS, row.pallet_axis);
    set_parameter(tt_parameter_column, row.tt_switches);
    set_parameter(b_parameter_column, 0x103 | SW_INVIS_AXIS);
    const int16_t b_gain = int16_t(1 * parameter_axis_count + b_parameter_column);
    const int16_t tt_gain = int16_t(1 * parameter_axis_count + tt_parameter_column);
    set_parameter(tt_gain, 24);
    set_parameter(b_gain, 30);
    go_to(parameter_numbers[size_t(b_gain)]);
    write("44");
    EXPECT_EQ(get_parameter(b_gain), 44) << row.pallet_axis;
    EXPECT_EQ(get_parameter(b_parameter_column), 0x103 | SW_INVIS_AXIS) << row.pallet_axis;
    EXPECT_EQ(get_parameter(tt_gain), 24) << row.pallet_axis;
  }
}

// Model 1 (changer type 6, no second board) carries a rotary table on B
// (5TH AXIS ENABLE 23): the table's column stays B's own, so a write on any
// line, even of a value to itself, leaves B enabled and shown.
TEST_F(parameters_page_test, RotaryTableOnBKeepsItsOwnParameters) {
  if (!is_mill) GTEST_SKIP() << "MILL numbers: the LATHE axis tabs are laid out over its own twelve columns";
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 6);
  set_setting(SETTING_5TH_AXIS, 23);
  const int16_t b_switches = b_parameter_column;
  const int16_t tt_switches = tt_parameter_column;
  const int16_t b_gain = int16_t(1 * parameter_axis_count + b_parameter_column);
  const int16_t tt_gain = int16_t(1 * parameter_axis_count + tt_parameter_column);
  set_parameter(b_switches, 0x2029303);
  set_parameter(tt_switches, 0x103 | SW_DISABLED);
  set_parameter(tt_gain, 30);
  set_parameter(b_gain, 10);
  go_to(59);  // MAX FEED (INCH/MIN), written to its own value
  write(std::to_string(get_parameter_by_number(59)).c_str());
  EXPECT_EQ(get_parameter(b_switches), 0x2029303);
  EXPECT_FALSE(axis_disabled(4));
  go_to(parameter_numbers[size_t(b_gain)]);
  EXPECT_EQ(get_parameter(b_gain), 10);
  write("44");
  EXPECT_EQ(get_parameter(b_gain), 44);
  set_setting(SETTING_5TH_AXIS, 0);
}

TEST_F(parameters_page_test, ResetDisablesUnconfiguredRotaryAxes) {
  if (!is_mill) GTEST_SKIP() << "MILL reset: the LATHE's reset changes no parameter (LatheResetGoesToTheFirstGroup)";
  struct row {
    int32_t setting30, setting78, pallet_axis, changer;
    bool a_disabled, b_disabled;
  } rows[] = {
      {0, 0, 0, 1, true, true},  {1, 1, 0, 1, false, false}, {0, 0, 3, 1, false, true},
      {0, 0, 4, 1, true, false}, {0, 0, 0, 7, true, false},
  };
  for (auto r : rows) {
    set_axis_parameter(KIND_SWITCHES, 3, 0);
    set_axis_parameter(KIND_SWITCHES, 4, 0);
    set_setting(SETTING_4TH_AXIS, r.setting30);
    set_setting(SETTING_5TH_AXIS, r.setting78);
    set_parameter_by_number(PAR_PALLET_CHANGER_AXIS, r.pallet_axis);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, int32_t(r.changer));
    table_check_words[CHECK_PARAMETERS] = 0;
    reset_parameters_page();
    EXPECT_EQ(axis_disabled(3), r.a_disabled);
    EXPECT_EQ(axis_disabled(4), r.b_disabled);
    if (r.a_disabled || r.b_disabled) {
      EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
    }
  }
  // The cursor goes back to the first line.
  go_to(221);
  reset_parameters_page();
  EXPECT_EQ(cursor().line, 0);
  EXPECT_EQ(cursor().column, 0);
}

TEST_F(parameters_page_test, ColourTestScreenEndsOnReset) {
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  reset_abort_word.store(-1);  // RESET already queued: the wait ends at once
  EXPECT_EQ(filter_parameters_page_key(KFUN4), KFUN4);
  EXPECT_EQ(current_display, DISPLAY_ALARMS);
  reset_abort_word.store(0);
}

// --- LATHE ---

TEST_F(parameters_page_test, LatheRowsAndBlankRows) {
  if (!is_lathe) GTEST_SKIP() << "LATHE slots";
  set_parameter(828, 77);
  draw_parameter_row(3, 5, 828, 0, 12, 829);
  EXPECT_EQ(text_at(rec, 3 * 8, 5 * 14, 65), " 829    SPARE PARAMETER                                        77");
  // A group label above 12 shows as the common one.
  draw_parameter_row(3, 6, 828, 0, 40, 829);
  EXPECT_EQ(text_at(rec, 3 * 8, 6 * 14, 10), " 829    SP");
  // Outside 0..828, or number 0: 65 blank cells.
  for (int16_t slot : {int16_t(829), int16_t(-1)}) {
    draw_parameter_row(3, 7, slot, 0, 0, 5);
    EXPECT_EQ(text_at(rec, 3 * 8, 7 * 14, 65), std::string(65, ' ')) << slot;
  }
  draw_parameter_row(3, 7, 0, 0, 0, 0);
  EXPECT_EQ(text_at(rec, 3 * 8, 7 * 14, 65), std::string(65, ' '));
  // The last common line ends with 829 and a blank place after it.
  go_to(829);
  EXPECT_EQ(group(), 0);
  EXPECT_EQ(cursor().line, 11);
  EXPECT_EQ(cursor().column, 19);
  EXPECT_EQ(text_at(rec, 3 * 8, (5 + 19) * 14, 30), " 829    SPARE PARAMETER       ");
  EXPECT_EQ(text_at(rec, 3 * 8, (5 + 20) * 14, 65), std::string(65, ' '));
}

TEST_F(parameters_page_test, LatheSpindleNamesAndAxisSwitchBits) {
  if (!is_lathe) GTEST_SKIP() << "LATHE columns";
  struct row {
    int16_t number;  // kind 4 of Sp and of Ss
    int32_t switch3;
    int16_t tab;
    const char* name;
  } rows[] = {
      {180, 0, 9, "RATIO (STEPS/UNIT)"}, {180, 0x800, 9, "SLIP GAIN"},
      {538, 0, 11, "SLIP GAIN"},         {538, 0x800, 11, "SLIP GAIN"},
  };
  for (auto r : rows) {
    set_parameter_by_number(278, r.switch3);
    go_to(r.number);
    EXPECT_EQ(group(), 4) << r.number;
    EXPECT_EQ(axis_tab(), r.tab) << r.number;
    EXPECT_EQ(cursor().column, 3) << r.number;
    std::string row = text_at(rec, 3 * 8, (5 + 3) * 14, 55);
    EXPECT_EQ(row.substr(0, 8), r.tab == 9 ? " 180 Sp " : " 538 Ss ") << r.number;
    EXPECT_EQ(row.substr(8, std::strlen(r.name)), r.name) << r.number << " " << r.switch3;
  }
  // The Ss SWITCHES in bit view: the axis-switch bit names.
  set_parameter_by_number(534, 1 << 3);
  go_to(534);
  EXPECT_EQ(axis_tab(), 11);
  EXPECT_EQ(text_at(rec, 15 * 8, 3 * 14, 30), " (PARAMETER534:0)          8  ");
  EXPECT_EQ(text_at(rec, 3 * 8, 5 * 14, 55), "REV ENCODER                                           0");
  EXPECT_EQ(text_at(rec, 3 * 8, 8 * 14, 55), "DISABLED                                              1");
  go_to(498);  // the C SWITCHES
  EXPECT_EQ(axis_tab(), 5);
  EXPECT_EQ(text_at(rec, 3 * 8, 3 * 14, 12), "C  BIT SW A ");
}

TEST_F(parameters_page_test, LatheStoreRederivesDegreesPerStationAndRefusesNoBAxis) {
  if (!is_lathe) GTEST_SKIP() << "LATHE page";
  set_parameter_by_number(65, 12);  // NUMBER OF TOOLS
  degrees_per_pocket = 1;
  go_to(59);
  write("300");
  EXPECT_EQ(degrees_per_pocket, 30000);
  set_parameter_by_number(65, 0);
  degrees_per_pocket = 7;
  write("301");
  EXPECT_EQ(value(59), 301);
  EXPECT_EQ(degrees_per_pocket, 7);  // NUMBER OF TOOLS 0 leaves it
  // A tool-changer type that the MILL's B axis follows refuses nothing here.
  set_parameter_by_number(710, 3);
  go_to(152);  // B P GAIN
  message_line_text[0] = 0;
  write("44");
  EXPECT_EQ(value(152), 44);
  EXPECT_EQ(message(), "");
}

TEST_F(parameters_page_test, LatheBitStoreChangesNoAxis) {
  if (!is_lathe) GTEST_SKIP() << "LATHE bits";
  set_parameter_by_number(315, 0x4000);
  set_axis_parameter(KIND_SWITCHES, 3, 0);
  set_setting(SETTING_4TH_AXIS, 3);
  go_to(315);
  for (int i = 0; i < 14; ++i) pass(KDOWN);
  ASSERT_EQ(cursor().bit, 14);
  write("0");
  EXPECT_EQ(value(315), 0);
  EXPECT_FALSE(axis_disabled(3));
  EXPECT_EQ(get_setting(SETTING_4TH_AXIS), 3);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
}

TEST_F(parameters_page_test, LatheResetGoesToTheFirstGroup) {
  if (!is_lathe) GTEST_SKIP() << "LATHE reset";
  set_axis_parameter(KIND_SWITCHES, 3, 0);
  set_axis_parameter(KIND_SWITCHES, 4, 0);
  set_setting(SETTING_4TH_AXIS, 0);
  set_setting(SETTING_5TH_AXIS, 0);
  go_to(538);
  parameters_page.lead_screw_row = 9;
  const uint16_t before = parameter_checksum();
  reset_parameters_page();
  EXPECT_EQ(group(), 0);
  EXPECT_EQ(axis_tab(), 0);
  EXPECT_EQ(cursor().line, 0);
  EXPECT_EQ(cursor().column, 0);
  EXPECT_EQ(parameters_page.lead_screw_row, 0);
  EXPECT_EQ(parameter_checksum(), before);  // no axis disabled
  pass(0);
  EXPECT_EQ(group(), 0);
}

}  // namespace
