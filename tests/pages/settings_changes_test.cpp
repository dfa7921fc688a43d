// WRITE, LEFT/RIGHT and F1 on the current setting: what is stored, what is
// refused with which message, and that every stored change keeps the
// settings check word true.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics/online_monitor.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/devices/smoothness.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "executive/stored_tables.h"
#include "pages/settings_changes.h"
#include "pages/settings_page.h"
#include "pages/settings_table.h"
#include "screen/languages.h"
#include "screen/status_bar.h"
#include "pages_fixture.h"

namespace {

// Each test starts in the state where writes are accepted: the keypad switch word at 0x400 and
// memory_lock_armed at 0. The tests call the settings code with a hand-built cursor record whose
// first field is the setting number less one and whose second is the value being edited.
struct settings_changes : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    keypad_switch_word.store(0x400);
    memory_lock_armed = 0;
    message_line_text[0] = 0;
  }
  // The switch word is global, so it goes back to 0 before the next fixture runs.
  void TearDown() override { keypad_switch_word.store(0); }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  // Types text and writes it into setting number; the stored value after.
  static int32_t write(int16_t number, const char* text) {
    type(text);
    // The cursor starts with the value stored now, so a new number can come only from the typed
    // line. Reading the setting back afterwards makes a refused write return the old value.
    settings_cursor_rec c{int16_t(number - 1), get_setting(number), 0, 0};
    write_setting(&c);
    return get_setting(number);
  }
  static std::string message() { return message_line_text; }
};

// A decimal point scales the number, a plain integer is taken as units: in inches "0.1" on setting
// 22 gives 1000 (four places) but "1" gives 1. With DIMENSIONING 1 there are three places, so
// "761.999" gives 761999.
TEST_F(settings_changes, NumbersAreStoredOrRefusedByTheirRules) {
  struct row {
    int16_t number;
    int32_t dimensioning;
    const char* typed;
    int32_t stored;  // the value after; -77 stands for "unchanged"
  } rows[] = {
      {22, 0, "0.1", 1000},      {22, 0, "1", 1},         {22, 0, "30.", -77},     {22, 0, "-29.9999", -299999},
      {22, 1, "761.999", 761999}, {22, 1, "762.000", -77}, {85, 0, "2500", 2500},   {85, 0, "2501", -77},
      {44, 0, "0", -77},         {44, 0, "100", 100},     {34, 0, "99", -77},      {34, 0, "100", 100},
      {52, 0, "-1", -77},        {79, 0, "-100", -77},    {72, 0, "-1", -77},      {1, 0, "-5", -77},
      {22, 0, "1.2.3", -77},     {71, 0, "1.5", 1500},    {26, 0, "1234", -77},
  };
  for (auto r : rows) {
    if (is_lathe && r.number == 34) continue;  // the LATHE's G CODE SYSTEM is a letter list
    set_setting(SETTING_DIMENSIONING, r.dimensioning);
    set_setting(r.number, -77);
    // Taken afresh after the direct stores above, so the comparison below starts from a true word
    // even in the rows where the write is refused.
    table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
    EXPECT_EQ(write(r.number, r.typed), r.stored) << r.number << " " << r.typed;
    // The check word is kept signed; without the cast a sum above 32767 would compare as negative.
    EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum()) << r.number;
    // For setting 26 only the unchanged value is checked, not the message.
    if (r.stored == -77 && r.number != 26) { EXPECT_EQ(message(), "INVALID NUMBER") << r.number << " " << r.typed; }
  }
}

// With 20 tools, changer type 1 stops at 20, while types 5, 6 and 10 also take 21. Type 10 refuses
// 22, and 0 is accepted on type 1.
TEST_F(settings_changes, ToolAtPowerUpRunsToTheToolCount) {
  if (is_lathe) GTEST_SKIP() << "MILL changers; LatheToolAtAutoOffRunsToTheToolCount";
  set_parameter(parameter_slot(PAR_NUMBER_OF_TOOLS), 20);
  struct row {
    int32_t changer;
    const char* typed;
    int32_t stored;
  } rows[] = {{1, "20", 20}, {1, "21", -77}, {5, "21", 21}, {6, "21", 21}, {10, "21", 21}, {10, "22", -77}, {1, "0", 0}};
  for (auto r : rows) {
    set_parameter(parameter_slot(PAR_TOOL_CHANGER_TYPE), r.changer);
    set_setting(SETTING_TOOL_AT_POWER_UP, -77);
    EXPECT_EQ(write(SETTING_TOOL_AT_POWER_UP, r.typed), r.stored) << r.changer << " " << r.typed;
  }
}

TEST_F(settings_changes, NegativeValuesAreRefusedOnEveryPositiveOnlySetting) {
  for (int16_t n = 1; n <= 200; ++n) {
    // get_setting_type counts from 0, settings from 1.
    if (get_setting_type(int16_t(n - 1)) != SETTING_FIXED_POSITIVE) continue;
    // A positive start value, which "-1." cannot produce at any number of decimals.
    set_setting(n, 4242);
    EXPECT_EQ(write(n, "-1."), 4242) << n;
  }
}

TEST_F(settings_changes, MemoryLockRefusesEveryWrite) {
  keypad_switch_word.store(0);
  memory_lock_armed = 1;
  set_setting(22, 5);
  // "1" is a valid entry for setting 22, so the 5 that remains is due to the lock alone.
  EXPECT_EQ(write(22, "1"), 5);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
}

TEST_F(settings_changes, PivotLengthOnlyInTheDebugDisplayMode) {
  EXPECT_EQ(write(SETTING_PIVOT_LENGTH, "1"), 0);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  EXPECT_EQ(write(SETTING_PIVOT_LENGTH, "1"), 1);
  debug_display_mode = 0;
}

// Setting 12 has choices 0 to 3, so KLEFT from 0 gives 3 and KRIGHT from 3 gives 0; setting 2 has
// just 0 and 1. The key moves only the cursor's edit value.
TEST_F(settings_changes, LeftAndRightWrapAroundTheList) {
  struct row {
    int16_t number;
    int32_t from;
    int16_t key;
    int32_t to;
  } rows[] = {{12, 0, KLEFT, 3}, {12, 3, KRIGHT, 0}, {12, 1, KRIGHT, 2}, {2, 1, KRIGHT, 0}};
  for (auto r : rows) {
    settings_cursor_rec c{int16_t(r.number - 1), r.from, 0, 0};
    change_setting_choice(&c, r.key);
    EXPECT_EQ(c.edit_value, r.to) << r.number;
    EXPECT_EQ(get_setting(r.number), 0) << "a choice is stored only by WRITE";
  }
  // Index 21 is setting 22, a typed number with no list to step through.
  settings_cursor_rec c{21, 5, 0, 0};
  change_setting_choice(&c, KLEFT);
  EXPECT_EQ(message(), "NOT AVAILABLE");
  EXPECT_EQ(c.edit_value, 5);
}

// Sound form: the language list offers one choice more than there are slots.
TEST_F(settings_changes, MissingLanguageIsNotAvailable) {
  for (int32_t choice : {24, 25}) {
    // Choice 24 meets this emptied slot; choice 25 must end in the same message.
    language_slots[24] = nullptr;
    set_setting(SETTING_LANGUAGE, 0);
    settings_cursor_rec c{int16_t(SETTING_LANGUAGE - 1), choice, 0, 0};
    message_line_text[0] = 0;
    write_setting(&c);
    EXPECT_EQ(message(), "NOT AVAILABLE") << choice;
    EXPECT_EQ(get_setting(SETTING_LANGUAGE), 0);
  }
}

TEST_F(settings_changes, RotaryUserNameIsRightAlignedInEightCharacters) {
  struct row {
    int32_t choice;
    const char* typed;
    const char* name1;
  } rows[] = {{22, "ROT1", "    ROT1"}, {22, "  AB", "      AB"}, {22, "NINECHARS", "        "}, {21, "ROT1", "        "}};
  for (auto r : rows) {
    std::memset(rotary_user_names, 0, 20);
    // Nine bytes are eight blanks and the closing zero, so a name that was not stored reads as
    // eight blanks. That is the result for nine characters, one too many, and for choice 21, which
    // takes no name.
    std::memcpy(rotary_user_names[0], "        ", 9);
    type(r.typed);
    settings_cursor_rec c{int16_t(SETTING_4TH_AXIS - 1), r.choice, 0, 0};
    store_rotary_user_name(&c);
    EXPECT_EQ(std::string(rotary_user_names[0]), r.name1) << r.typed;
  }
}

TEST_F(settings_changes, ChoiceWriteStoresAndKeepsTheCheckWord) {
  settings_cursor_rec c{int16_t(SETTING_CYC_START_FH_SAME - 1), 1, 0, 0};
  // Set to 1 first so that its clearing shows: storing 1 in the other setting turns this one off,
  // and the check word must cover both changes.
  set_setting(SETTING_JOG_HANDLE_SNGL_BLK, 1);
  write_setting(&c);
  EXPECT_EQ(get_setting(SETTING_CYC_START_FH_SAME), 1);
  EXPECT_EQ(get_setting(SETTING_JOG_HANDLE_SNGL_BLK), 0);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
}

// --- LATHE ---

TEST_F(settings_changes, LatheToolAtAutoOffRunsToTheToolCount) {
  if (!is_lathe) GTEST_SKIP() << "LATHE rule";
  set_parameter(parameter_slot(PAR_NUMBER_OF_TOOLS), 20);
  // Types 5, 6 and 10 get no extra tool here, unlike on the MILL.
  for (int32_t turret : {1, 5, 6, 10}) {
    set_parameter(parameter_slot(PAR_TOOL_CHANGER_TYPE), turret);
    set_setting(SETTING_TOOL_AT_POWER_UP, -77);
    EXPECT_EQ(write(SETTING_TOOL_AT_POWER_UP, "20"), 20) << turret;
    // Not seeded again: the 20 left by the write above must survive the refusal.
    EXPECT_EQ(write(SETTING_TOOL_AT_POWER_UP, "21"), 20) << turret;
    EXPECT_EQ(message(), "INVALID NUMBER");
  }
}

TEST_F(settings_changes, LatheCornerRoundingOnlyWithDimensioning) {
  if (!is_lathe) GTEST_SKIP() << "LATHE rule";
  program_smoothness_active = 0;
  set_setting(SETTING_DIMENSIONING, 0);
  set_smoothness(2, 100);
  ASSERT_EQ(get_corner_rounding(), 100);
  // "0.02" in inches is 200 at four places.
  EXPECT_EQ(write(SETTING_MAX_CORNER_ROUNDING, "0.02"), 200);
  EXPECT_EQ(get_corner_rounding(), 100);  // stored, not applied
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
  // Storing DIMENSIONING applies it with setting 85.
  settings_cursor_rec c{int16_t(SETTING_DIMENSIONING - 1), 0, 0, 0};
  // DIMENSIONING is written with the value it already has, and that is enough to apply the 200;
  // the smoothness level stays 2.
  write_setting(&c);
  EXPECT_EQ(get_corner_rounding(), 200);
  EXPECT_EQ(get_smoothness(), 2);
}

// The choices 0, 1 and 2 stand for A, B and C: KRIGHT from 2 wraps to 0 and KLEFT goes back to 2.
TEST_F(settings_changes, LatheLetterListWrapsThroughABC) {
  if (!is_lathe) GTEST_SKIP() << "LATHE list";
  set_setting(34, 2);
  settings_cursor_rec c{33, 2, 0, 0};
  change_setting_choice(&c, KRIGHT);
  EXPECT_EQ(c.edit_value, 0);
  change_setting_choice(&c, KLEFT);
  EXPECT_EQ(c.edit_value, 2);
  c.edit_value = 1;
  write_setting(&c);
  EXPECT_EQ(get_setting(34), 1);
  char text[16];
  // Takes the index, 33 for setting 34, and right-aligns the letter in eight characters.
  format_setting_value(33, 1, text);
  EXPECT_STREQ(text, "       B");
}

}  // namespace
