// The SETTINGS page driven pass by pass as the screen pass drives it: where
// the cursor lands after searches and navigation keys, what the rows read,
// and the setting changes whose after-effects reach other areas.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "transfer/file_board.h"
#include "pages/settings_page.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/file_requests.h"
#include "pages_fixture.h"
#include "settings_page_driver.h"

namespace {

// Runs the real page code on global state: SetUp fixes the switch, lock and board values, then the
// driver enters the page, so the cursor starts on GENERAL's first row. Tests then follow one of
// two paths. Navigation tests queue text with type(), feed keys through pass() and read back
// settings_group and settings_cursors. Write tests build a cursor record and hand it straight to
// write_setting(). Table-driven navigation tests call SetUp() again for each row, because a
// landing is only meaningful from the same starting point.
struct settings_page : pages_fixture, settings_page_driver {
  void SetUp() override {
    pages_fixture::SetUp();
    keypad_switch_word.store(0x400);
    memory_lock_armed = 0;
    file_board_version_major = 11;
    // Comes last, since the page is drawn during this call and the set of pages it offers depends
    // on the board version assigned above.
    open_settings_page();  // into GENERAL
  }
  // These globals outlive the fixture; a configuration row can leave the debug mode on, which
  // would add a page to a group in later tests.
  void TearDown() override {
    keypad_switch_word.store(0);
    debug_display_mode = 0;
  }
  // The cursor keeps a zero-based index while the tests speak in setting numbers: index 25 is
  // setting 26. Each group has its own cursor, so settings_group selects which one is read.
  static int16_t at() { return int16_t(settings_cursors[settings_group].index + 1); }
  static int16_t page() { return settings_cursors[settings_group].page; }
};

// The first key consumes the typed text as a search and later keys move from where it landed.
// Typing 199 and pressing KDOWN twice finds 199, then steps off the last row to 26 in group 0. A
// failed search leaves the cursor on 26, where opening the page put it.
TEST_F(settings_page, SearchAndNavigationLandWhereTheKeysSay) {
  struct row {
    const char* name;
    const char* typed;  // searched with the first key
    std::initializer_list<int16_t> keys;
    // Group and page count from 0, the setting from 1.
    int16_t group, page, setting;
  } rows[] = {
      {"number 44", "44", {KDOWN}, 1, 1, 44},
      {"name OVERRIDE", "OVERRIDE", {KUP}, 1, 0, 51},
      {"number 0 finds nothing", "0", {KDOWN}, 0, 0, 26},
      {"number 500 finds nothing", "500", {KDOWN}, 0, 0, 26},
      {"last row of POWER DEFAULTS wraps to GENERAL", "199", {KDOWN, KDOWN}, 0, 0, 26},
      {"KUP from GENERAL's first row wraps to POWER DEFAULTS", "26", {KUP, KUP}, 6, 0, 199},
      {"KEND in SYSTEM goes to COMPS", "19", {KDOWN, KEND}, 4, 3, 112},
      {"KPDOWN from MAINT DEFLTS", "167", {KDOWN, KPDOWN}, 6, 0, 1},
      {"KPDOWN from POWER DEFAULTS", "1", {KDOWN, KPDOWN}, 0, 0, 26},
      {"KHOME", "190", {KDOWN, KHOME}, 1, 0, 31},
      {"KPUP keeps the slot", "22", {KDOWN, KPUP}, 1, 0, 59},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without a fresh start, the rows that expect an unsuccessful search to stay on 26 would see
    // the previous row's landing instead.
    SetUp();
    type(r.typed);
    for (int16_t k : r.keys) pass(k);
    EXPECT_EQ(settings_group, r.group);
    EXPECT_EQ(page(), r.page);
    EXPECT_EQ(at(), r.setting);
    EXPECT_EQ(input_line_length, 0) << "the search clears the input line";
  }
}

// Hidden rows are skipped by the cursor and hidden pages by the page keys. With pallet axis 4, for
// instance, KDOWN from 34 passes over 78 and 79 to reach 38.
TEST_F(settings_page, MachineConfigurationChangesWhatIsReached) {
  if (is_lathe) GTEST_SKIP() << "MILL rules; LatheToolChangeMethodAtItsPlace";
  struct row {
    const char* name;
    int32_t pallet_axis, cs4, file_board, debug;
    const char* typed;
    std::initializer_list<int16_t> keys;
    int16_t group, page, setting;
  } rows[] = {
      {"SAFETY SWITCH: OVERRIDE finds COOLANT OVERRIDE", 0, CS4_SAFETY_SWITCH, 11, 0, "OVERRIDE", {KUP}, 1, 2, 32},
      {"pallet axis 3: PROGRAM 2 starts with 78", 3, 0, 11, 0, "190", {KDOWN, KDOWN}, 1, 1, 78},
      {"pallet axis 4: 78 and 79 hidden", 4, 0, 11, 0, "34", {KDOWN, KDOWN}, 1, 1, 38},
      {"file board 10: no NETWORK page", 0, 0, 10, 0, "157", {KDOWN, KPDOWN}, 3, 0, 6},
      {"file board 11: the NETWORK page, nearest row at or above the slot", 0, 0, 11, 0, "157", {KDOWN, KPDOWN}, 2, 1, 915},
      {"MAP 4TH AXIS off: APC PAGE 1 ends with 129", 0, 0, 11, 0, "129", {KDOWN, KDOWN}, 4, 2, 146},
      {"MAP 4TH AXIS on: 192 follows 129", 0, CS4_MAP_4TH_AXIS, 11, 0, "129", {KDOWN, KDOWN}, 4, 1, 192},
      {"debug display mode: KEND in SYSTEM reaches SPARE SETNGS", 0, 0, 11, DEBUG_DISPLAY_MODE_ON, "19",
       {KDOWN, KEND}, 4, 4, 197},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    // The configuration goes in after SetUp() and before the first typed character, so the search
    // and every following key see the same machine.
    set_parameter(parameter_slot(PAR_PALLET_CHANGER_AXIS), r.pallet_axis);
    set_parameter(parameter_slot(315), r.cs4);
    // With the second board present, the tool changer type does not hide 78 and 79, which leaves
    // the pallet axis as the condition these rows vary.
    second_board_present.store(1);
    file_board_version_major = uint8_t(r.file_board);
    debug_display_mode = int16_t(r.debug);
    type(r.typed);
    for (int16_t k : r.keys) pass(k);
    EXPECT_EQ(settings_group, r.group);
    EXPECT_EQ(page(), r.page);
    EXPECT_EQ(at(), r.setting);
  }
}

TEST_F(settings_page, RowsShowNamesAndValues) {
  if (is_lathe) GTEST_SKIP() << "MILL name of 51; LatheRowsShowTheirValueNames";
  set_parameter(parameter_slot(315), CS4_SAFETY_SWITCH);
  // The stored integer has four implied decimals, so 1000 has to read 0.1000 on the row.
  set_setting(SETTING_CAN_CYCLE_DELTA_Z, 1000);
  type("OVERRIDE");  // lands on COOLANT OVERRIDE on PROGRAM 3; PROGRAM 1 shows 51 under its other name
  pass(KUP);
  // Searching by number brings PROGRAM 1 back on screen; the text is read from the screen, so the
  // page holding the row must be the one displayed.
  type("51");
  pass(KDOWN);
  const int x = 15, y0 = 23 + 40;  // the content window's first row
  // Rows are 14 pixels apart: the fourth one starts at 63 + 3 * 14 = 105.
  std::string row51 = text_at(rec, x, y0 + 3 * 14, 30);
  EXPECT_NE(row51.find("51 SAFETY SWITCH OVERIDE"), std::string::npos) << row51;
  type("22");
  pass(KDOWN);
  std::string row22 = text_at(rec, 420 + 15, y0 + 6 * 14, 10);
  EXPECT_NE(row22.find("0.1000"), std::string::npos) << row22;
}

TEST_F(settings_page, ChoiceBlinksUntilWrittenAndLeavingDiscardsIt) {
  type("9");
  pass(KDOWN);  // DIMENSIONING
  // KRIGHT changes only the cursor's edit_value. The stored setting stays 0 until a write.
  pass(KRIGHT);
  EXPECT_EQ(settings_cursors[0].edit_value, 1);
  EXPECT_EQ(get_setting(SETTING_DIMENSIONING), 0);
  // 0x20 has the blink bit set and 0x40 has it clear, so the two passes fall in opposite phases.
  tick_count.store(0x20);
  pass(0);
  int16_t on = settings_blink_shown;
  tick_count.store(0x40);
  pass(0);
  EXPECT_NE(settings_blink_shown, on) << "the pending choice changes phase with bit 0x20 of the tick";
  // Going down and back up returns to the same row, where the pending value must have been loaded
  // afresh from the stored 0.
  pass(KDOWN);
  pass(KUP);
  EXPECT_EQ(settings_cursors[0].edit_value, 0) << "leaving the row discards the choice";
  EXPECT_EQ(get_setting(SETTING_DIMENSIONING), 0);
}

TEST_F(settings_page, FourthAxisEnableNeedsTheServosOff) {
  set_setting(SETTING_4TH_AXIS, 0);
  // Setting value 3 selects the third rotary row, which starts at 2 * rotary_table_values. Each
  // entry is 7000 plus its column, so a copied value shows which column it came from.
  for (int16_t k = 0; k < rotary_table_values; ++k) rotary_tables[2 * rotary_table_values + k] = 7000 + k;
  // The table was filled directly, so its check word has to be brought in line before the write
  // under test.
  table_check_words[CHECK_ROTARY] = int16_t(rotary_table_checksum());
  axis_zeroed[3].store(-1);
  settings_cursor_rec c{int16_t(SETTING_4TH_AXIS - 1), 3, 0, 0};

  // The same cursor record is written twice: refused with a message while the machine is ready,
  // accepted once it is not.
  machine_ready.store(1);
  message_line_text[0] = 0;
  write_setting(&c);
  EXPECT_STREQ(message_line_text, "SERVO IS ON!");
  EXPECT_EQ(get_setting(SETTING_4TH_AXIS), 0);

  machine_ready.store(0);  // E-STOP
  write_setting(&c);
  EXPECT_EQ(get_setting(SETTING_4TH_AXIS), 3);
  // The LATHE keeps no rotary tables: its load only enables the axis.
  if constexpr (is_mill) EXPECT_EQ(get_axis_parameter(KIND_RATIO, 3), 7000 + KIND_RATIO) << "the A axis took rotary row 3";
  EXPECT_EQ(axis_zeroed[3].load(), 0) << "A has to be zeroed again";
  // The power-up check compares these with fresh computations (alarms 201, 202, 261).
  EXPECT_EQ(uint16_t(table_check_words[CHECK_PARAMETERS]), parameter_checksum());
  // The check words are signed 16-bit, so a checksum such as 0xFFFF is held as -1 and would not
  // equal 65535 without the cast.
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
  EXPECT_EQ(uint16_t(table_check_words[CHECK_ROTARY]), rotary_table_checksum());
}

TEST_F(settings_page, DoorHoldOverrideAsksForTheSafetyConfirmation) {
  struct row {
    int16_t answer;
    int32_t stored;
    bool logged;
  } rows[] = {{'N', 0, false}, {'Y', 1, true}};
  for (const row& r : rows) {
    set_setting(SETTING_DOOR_HOLD_OVERRIDE, 0);
    // Wiping the history keeps an alarm logged earlier from passing as one logged by this write.
    std::memset(alarm_history, 0, 500 * sizeof(int16_t));
    clear_key_queue();
    // The answer is queued before the write because write_setting() asks its question and takes
    // the reply within the call.
    post_key(r.answer, 0);
    settings_cursor_rec c{int16_t(SETTING_DOOR_HOLD_OVERRIDE - 1), 1, 0, 0};
    write_setting(&c);
    EXPECT_EQ(get_setting(SETTING_DOOR_HOLD_OVERRIDE), r.stored) << char(r.answer);
    EXPECT_EQ(alarm_history[alarm_history_index] == ALARM_DOOR_HOLD_OVERRIDE_ON, r.logged) << char(r.answer);
    EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
  }
  // Turning it off asks nothing.
  clear_key_queue();
  // Starts from the value 1 that the 'Y' row stored, so that row has to stay last in the table.
  settings_cursor_rec off{int16_t(SETTING_DOOR_HOLD_OVERRIDE - 1), 0, 0, 0};
  write_setting(&off);
  EXPECT_EQ(get_setting(SETTING_DOOR_HOLD_OVERRIDE), 0);
}

TEST_F(settings_page, RotaryUserNameReplacesTheListWord) {
  type("30");
  pass(KDOWN);
  // Sets the pending choice directly instead of stepping to it; value 22 is the one that shows
  // rotary_user_names[0].
  settings_cursors[1].edit_value = 22;
  type("ROT1");
  pass(KFUN1);
  // Names are stored right-aligned in eight characters, so ROT1 gets four leading blanks.
  EXPECT_EQ(std::string(rotary_user_names[0]), "    ROT1");
  char value[16];
  format_setting_value(int16_t(SETTING_4TH_AXIS - 1), 22, value);
  EXPECT_STREQ(value, "    ROT1");
  type("NINECHARS");
  pass(KFUN1);
  EXPECT_EQ(std::string(rotary_user_names[0]), "    ROT1") << "nine characters store nothing";
}

// --- LATHE ---

TEST_F(settings_page, LatheToolChangeMethodAtItsPlace) {
  if (!is_lathe) GTEST_SKIP() << "LATHE page";
  const int x = 15, y0 = 23 + 40;  // the content window's first row
  struct row {
    int32_t turret;
    const char* fourth_row;  // GENERAL: 26, 82, 81, then 113 or 9
    // Where 113 is hidden the search fails and the cursor stays on 26.
    int16_t found;           // what a search for 113 lands on
  } rows[] = {{0, "   9 DIMENSIONING", 26}, {4, "   9 DIMENSIONING", 26}, {2, " 113 TOOL CHANGE METHOD", 113},
              {3, " 113 TOOL CHANGE METHOD", 113}};
  for (auto r : rows) {
    SetUp();
    set_parameter(parameter_slot(PAR_TOOL_CHANGER_TYPE), r.turret);
    // SetUp() already drew the page with the earlier turret type; a full redraw makes the fourth
    // row reflect the new one.
    settings_full_redraw = -1;
    pass(0);
    std::string fourth = text_at(rec, x, y0 + 3 * 14, int(std::strlen(r.fourth_row)));
    EXPECT_EQ(fourth, r.fourth_row) << r.turret;
    type("113");
    pass(KDOWN);
    EXPECT_EQ(at(), r.found) << r.turret;
    // The cursor steps over a hidden 113.
    type("81");
    pass(KDOWN);
    pass(KDOWN);
    // The conditional applies to the whole || expression: types 2 and 3 expect 113, the others 9.
    EXPECT_EQ(at(), r.turret == 2 || r.turret == 3 ? 113 : 9) << r.turret;
  }
}

TEST_F(settings_page, LatheRowsShowTheirValueNames) {
  if (!is_lathe) GTEST_SKIP() << "LATHE value names";
  char text[16];
  // The first argument is an index, one less than the setting number: 33 is setting 34 and 133 is
  // setting 134.
  format_setting_value(33, 1, text);
  EXPECT_STREQ(text, "       B");
  format_setting_value(33, 0, text);
  EXPECT_STREQ(text, "       A");
  format_setting_value(133, 1, text);
  EXPECT_STREQ(text, "     NET");
  format_setting_value(133, 0, text);
  EXPECT_STREQ(text, "  FLOPPY");
  format_setting_value(81, 0, text);
  EXPECT_STRNE(text, "");  // the installed language's name
}

}  // namespace
