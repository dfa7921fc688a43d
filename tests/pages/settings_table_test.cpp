// The settings description: kinds and limits of sample settings, the limit
// rule, the unit flags against the unit conversion's list, visibility, names
// and page counts under the machine configurations that change them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics/online_monitor.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "transfer/file_board.h"
#include "pages/settings_page.h"
#include "pages/settings_table.h"
#include "screen/lang_texts.h"
#include "screen/unit_settings.h"
#include "transfer/file_requests.h"
#include "pages_fixture.h"

namespace {

// Checks the description tables and lookup functions directly, without opening the page. Tests
// write the parameters, board state or debug mode that a lookup consults, then compare its result
// with a table of expected rows. Lookups take a zero-based index, except setting_index_if_shown(),
// which takes the setting number and returns the index. MILL and LATHE expectations are kept in
// separate tests that skip themselves on the other machine.
struct settings_table : pages_fixture {
  // Plain globals set by the visibility and page count rows; left in place they would change which
  // rows and pages later tests find.
  void TearDown() override {
    debug_display_mode = 0;
    file_board_version_major = 0;
    second_board_present.store(0);
  }
  // Parameters are addressed by slot, so the number is translated here first.
  static void set_par(int16_t number, int32_t v) { set_parameter(parameter_slot(number), v); }
};

// A kind of 0 or more is an index into setting_word_lists, while the named kinds describe numbers.
// The limit is exclusive: setting 9 with limit 2 takes 0 and 1, and setting 44 with limit 101
// takes up to 100.
TEST_F(settings_table, KindsAndLimitsOfSampleSettings) {
  if (is_lathe) GTEST_SKIP() << "MILL kinds of 34 and 113; LatheKindsAndValueNames";
  struct row {
    int16_t number, kind;
    int32_t limit;
  } rows[] = {
      {2, 0, 2},          {9, 1, 2},       {11, 2, 13},    {54, 2, 12},      {58, 12, 2},   {33, 12, 3},
      {30, 14, 24},       {82, 16, 26},    {134, 18, 3},   {191, 20, 3},     {89, 0, 1},    {105, 0, 0},
      {1, SETTING_INTEGER, 10000},         {44, SETTING_INTEGER, 101},       {167, SETTING_INTEGER, 100000},
      {22, SETTING_FIXED, 300000},         {113, SETTING_FIXED, 0},          {110, SETTING_FIXED, 21},
      {34, SETTING_FIXED_POSITIVE, 500001}, {85, SETTING_FIXED_POSITIVE, 2501}, {72, SETTING_FIXED_POSITIVE, 3600000},
  };
  for (auto r : rows) {
    EXPECT_EQ(get_setting_type(int16_t(r.number - 1)), r.kind) << r.number;
    EXPECT_EQ(setting_limits[size_t(r.number - 1)], r.limit) << r.number;
  }
}

// A value passes when its magnitude is strictly below the limit, so -1 passes a limit of 2 and -2
// does not. A limit of 0 refuses even 0. INT32_MIN has no positive counterpart in 32 bits, so it
// must be refused without relying on its negation.
TEST_F(settings_table, LimitIsAMagnitudeBelowIt) {
  struct row {
    int32_t value, limit;
    bool ok;
  } rows[] = {{0, 2, true},     {1, 2, true},     {2, 2, false},           {-1, 2, true},
              {-2, 2, false},   {299999, 300000, true}, {-300000, 300000, false}, {0, 0, false},
              {INT32_MIN, 300000, false}};
  for (auto r : rows) EXPECT_EQ(setting_within_limit(0, r.value, r.limit), r.ok) << r.value << " " << r.limit;
}

// Both lists name the settings that DIMENSIONING rescales; they may never disagree.
TEST_F(settings_table, UnitFlagsMatchTheUnitConversionList) {
  // Fills unit_setting_flags, so it has to run before the comparison below.
  mark_unit_settings();
  for (int i = 0; i < 200; ++i) EXPECT_EQ(setting_unit_flags[size_t(i)], unit_setting_flags[i]) << i + 1;
  // Rescaling makes sense only for numbers. A flagged setting with a kind of 0 or more would have
  // its word list choice converted as if it were a length.
  for (int i = 0; i < 200; ++i)
    if (setting_unit_flags[size_t(i)]) { EXPECT_LT(setting_kinds[size_t(i)], 0) << i + 1; }
}

// Counting appearances catches both a setting that was dropped from the pages and one that was
// placed twice.
TEST_F(settings_table, EverySettingOnAPageAppearsOnce) {
  // Indexed by setting number, hence 201 entries with 0 unused. Slot value 0 marks an empty row,
  // and pages flagged special are not read as slot lists.
  int seen[201] = {};
  for (const auto& g : settings_page_groups)
    for (int p = 0; p < g.page_count; ++p)
      if (!g.pages[p].special)
        for (int16_t s : g.pages[p].slots)
          if (s) ++seen[s];
  for (int s = 1; s <= 200; ++s) {
    // These settings must have no row. 113 is in the list for the MILL only; the LATHE has to show
    // it exactly once.
    bool off_page = s == 89 || (s >= 92 && s <= 99) || s == 102 || (s >= 105 && s <= 107) || (s == 113 && is_mill) ||
                    s == 132 || (s >= 134 && s <= 141) || s == 145 || s == 161 || s == 165 || s == 166;
    EXPECT_EQ(seen[s], off_page ? 0 : 1) << s;
  }
}

// A shown setting returns number - 1 and a hidden one -1. Pallet axis 3 hides 30 and 34 but keeps
// 78, while axis 4 does the reverse for 30 and 78. Changer types 3 and 6 hide 78 and 79 only
// without the second board. Number 0, an empty slot, gives -1.
TEST_F(settings_table, VisibilityFollowsTheMachine) {
  if (is_lathe) GTEST_SKIP() << "MILL rules; LatheRowIndexHidesOnlyToolChangeMethod";
  struct row {
    int32_t pallet_axis, changer;
    uint8_t second_board;
    int32_t switch4;
    int16_t number, index;
  } rows[] = {
      {0, 0, 1, 0, 30, 29},   {3, 0, 1, 0, 30, -1},  {3, 0, 1, 0, 34, -1},  {3, 0, 1, 0, 78, 77},
      {4, 0, 1, 0, 78, -1},   {4, 0, 1, 0, 79, -1},  {4, 0, 1, 0, 30, 29},  {0, 3, 0, 0, 78, -1},
      {0, 3, 1, 0, 78, 77},   {0, 6, 0, 0, 79, -1},  {0, 2, 0, 0, 79, 78},  {0, 0, 1, 0, 192, -1},
      {0, 0, 1, CS4_MAP_4TH_AXIS, 195, 194},           {0, 0, 1, 0, 0, -1},
  };
  for (auto r : rows) {
    // Every condition is written for each row, so nothing carries over from the row before.
    set_par(PAR_PALLET_CHANGER_AXIS, r.pallet_axis);
    set_par(PAR_TOOL_CHANGER_TYPE, r.changer);
    set_par(315, r.switch4);
    second_board_present.store(r.second_board);
    EXPECT_EQ(setting_index_if_shown(r.number), r.index) << r.number << " axis " << r.pallet_axis;
  }
}

// One setting can have two names, chosen at lookup time from the switch parameters. Setting 51,
// for example, reads DOOR HOLD OVERRIDE until CS4_SAFETY_SWITCH is set.
TEST_F(settings_table, DisplayNamesFollowTheSwitches) {
  if (is_lathe) GTEST_SKIP() << "MILL names; LatheSettingFiftyNameFollowsTheBit";
  struct row {
    int32_t switch3, switch4;
    int16_t number;
    const char* name;
  } rows[] = {
      {0, 0, 51, "DOOR HOLD OVERRIDE"},
      {0, CS4_SAFETY_SWITCH, 51, "SAFETY SWITCH OVERIDE"},
      {0, 0, 80, "MIRROR IMAGE B AXIS"},
      {0, CS4_MAP_4TH_AXIS, 80, "MIRROR IMAGE A AXIS"},
      {CS3_SWAP_A_C, 0, 48, "MIRROR IMAGE C AXIS"},
      {0, 0, 167, "Coolant Replacement default in power-on hours"},
  };
  for (auto r : rows) {
    // Parameter 278 holds the CS3 bits and 315 the CS4 bits.
    set_par(278, r.switch3);
    set_par(315, r.switch4);
    EXPECT_EQ(std::string(get_setting_display_name(int16_t(r.number - 1))), r.name) << r.number;
  }
}

// Only reachable pages count. Group 2 grows from one page to two with board version 11, and group
// 4 from four to five in debug mode, which is why KEND there can land on page index 4.
TEST_F(settings_table, PageCountsFollowDebugModeAndFileBoard) {
  struct row {
    int16_t debug;
    uint8_t board;
    int16_t group, pages;
  } rows[] = {{0, 10, 2, 1}, {0, 11, 2, 2}, {0, 0, 4, 4}, {25, 0, 4, 5}, {0, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 6, 1}};
  for (auto r : rows) {
    debug_display_mode = r.debug;
    file_board_version_major = r.board;
    EXPECT_EQ(count_group_pages(r.group), r.pages) << r.group << " board " << int(r.board);
  }
}

TEST_F(settings_table, ChecksumOfZeroSettingsIsAllOnes) {
  // 200 settings of four bytes each make the 800 bytes.
  std::memset(bbu_array<int32_t>(bbu::settings), 0, 800);
  // An all-zero table does not sum to 0, so a cleared settings area paired with a cleared check
  // word is not taken as matching.
  EXPECT_EQ(settings_checksum(), 0xFFFF);
}

// --- LATHE ---

TEST_F(settings_table, LatheRowIndexHidesOnlyToolChangeMethod) {
  // Turret types 2 and 3 are the ones that show 113, at index 112. The other rows use settings the
  // MILL can hide and expect them to stay visible.
  if (!is_lathe) GTEST_SKIP() << "LATHE rule";
  struct row {
    int32_t turret;
    int16_t number, index;
  } rows[] = {
      {0, 113, -1}, {1, 113, -1}, {4, 113, -1}, {2, 113, 112}, {3, 113, 112},
      {0, 112, 111}, {0, 30, 29},  {0, 78, 77},  {0, 192, 191}, {0, 0, -1},
  };
  for (auto r : rows) {
    set_par(PAR_TOOL_CHANGER_TYPE, r.turret);
    set_par(PAR_PALLET_CHANGER_AXIS, 4);  // the MILL's pallet axis hides nothing here
    EXPECT_EQ(setting_index_if_shown(r.number), r.index) << r.number << " turret " << r.turret;
  }
}

TEST_F(settings_table, LatheSettingFiftyNameFollowsTheBit) {
  if (!is_lathe) GTEST_SKIP() << "LATHE names";
  // With this bit set the name of setting 50 is replaced by a message text, so the lookup is
  // repeated with the bit clear to see the ordinary name return.
  set_par(315, 0x2000);
  EXPECT_STREQ(get_setting_display_name(49), "");  // message 163, empty in English
  set_par(315, 0);
  EXPECT_STREQ(get_setting_display_name(49), "AUX AXIS SYNC");
  // The MILL's switch-dependent names are absent.
  set_par(315, CS4_SAFETY_SWITCH | CS4_MAP_4TH_AXIS);
  // With all three MILL switches on, the display names of 51, 80 and 48 must still equal their
  // plain table names.
  set_par(278, CS3_SWAP_A_C);
  EXPECT_STREQ(get_setting_display_name(50), get_setting_name_text(50));
  EXPECT_STREQ(get_setting_display_name(79), get_setting_name_text(79));
  EXPECT_STREQ(get_setting_display_name(47), get_setting_name_text(47));
  struct row {
    int16_t number;
    const char* name;
  } rows[] = {
      {1, "AUTO POWER OFF TIMER"}, {9, "DIMENSIONING"},       {34, "G CODE SYSTEM"},       {59, "PROBE OFFSET X+"},
      {62, "PROBE OFFSET Z-"},     {63, "TOOL PROBE WIDTH"},   {64, "T OFS MEAS USES WORK"}, {81, "TOOL AT AUTO OFF"},
      {82, "LANGUAGE"},            {92, "CHUCK CLAMPING"},     {93, "TAILSTOCK X CLEARANCE"}, {107, "TS HOLD POINT"},
      {113, "TOOL CHANGE METHOD"}, {122, "SS CHUCK CLAMPING"}, {131, "AUTO DOOR"},          {134, "CONNECTION TYPE"},
  };
  for (auto r : rows) EXPECT_STREQ(get_setting_name_text(int16_t(r.number - 1)), r.name) << r.number;
}

// Setting 34 is a length on the MILL but a word choice here, so its kind, its limit and its unit
// flag all have to differ.
TEST_F(settings_table, LatheKindsAndValueNames) {
  if (!is_lathe) GTEST_SKIP() << "LATHE kinds";
  EXPECT_EQ(get_setting_type(33), word_list_letter);
  EXPECT_EQ(setting_limits[33], 3);
  EXPECT_EQ(setting_word_lists[size_t(word_list_letter)], -2);
  // A flag left on would let DIMENSIONING rescale the chosen letter.
  EXPECT_EQ(setting_unit_flags[33], 0);
  EXPECT_EQ(get_setting_type(81), word_list_languages);
  EXPECT_EQ(get_setting_type(133), word_list_setup_texts);
  EXPECT_EQ(setting_word_lists[size_t(word_list_setup_texts)], 184);
  EXPECT_EQ(get_setting_type(112), SETTING_INTEGER);
  // Exclusive again: values 0 to 2 are allowed.
  EXPECT_EQ(setting_limits[112], 3);
  // The lathe's lengths, speed and switch among the MILL's spare settings.
  const struct { int16_t number, kind; int32_t limit; } lathe_rows[] = {
      {93, SETTING_FIXED, 8380000},           {94, SETTING_FIXED, 8380000},  {97, 0, 2},
      {98, SETTING_INTEGER, 100000},          {99, SETTING_FIXED_POSITIVE, 8380000},
      {102, SETTING_FIXED_POSITIVE, 8380000}, {105, SETTING_FIXED, 8380000}, {107, SETTING_FIXED, 8380000},
  };
  for (auto r : lathe_rows) {
    EXPECT_EQ(get_setting_type(int16_t(r.number - 1)), r.kind) << r.number;
    EXPECT_EQ(setting_limits[size_t(r.number - 1)], r.limit) << r.number;
  }
}

// The words and titles the LATHE shows where its text table holds lathe texts
// at the MILL's label numbers (the MILL numbers showed "PGM ", "TELDO2", "LOW
// GEAR ", "BITS IN RED ..." and "HELP" there).
TEST_F(settings_table, LatheWordsAndTitlesAreTheLatheTables) {
  if (!is_lathe) GTEST_SKIP() << "LATHE texts";
  const struct { int16_t number; int32_t value; const char* word; } words[] = {
      {2, 1, "      ON"},  {2, 0, "     OFF"},  {9, 1, "      MM"},  {9, 0, "    INCH"},
      {13, 1, "       2"}, {13, 0, "       1"}, {40, 1, "DIAMETER"}, {40, 0, "  RADIUS"},
      {77, 0, " DEFAULT"}, {77, 1, " INTEGER"}, {77, 2, "     0.1"}, {77, 5, "  0.0001"},
      {84, 1, "FEEDHOLD"}, {33, 1, "  YASNAC"}, {25, 1, " LF ONLY"},
  };
  for (auto w : words) {
    // Words come back right-aligned in eight characters, so the expected strings carry their
    // leading blanks.
    char out[16] = {};
    format_setting_value(int16_t(w.number - 1), w.value, out);
    EXPECT_STREQ(out, w.word) << "setting " << w.number << " value " << w.value;
  }
  const struct { int16_t group, page; const char* title; } titles[] = {
      {1, 0, "PROGRAM 1"}, {3, 0, "CONTROL PANL"}, {3, 1, "EDITING"}, {0, 0, "GENERAL"},
  };
  // The page holds a label number rather than text; resolving it through get_label_text() is what
  // exposes a number that points at the wrong label.
  for (auto t : titles)
    EXPECT_STREQ(get_label_text(settings_page_groups[size_t(t.group)].pages[t.page].title), t.title) << t.title;
}

}  // namespace
