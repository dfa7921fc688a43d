// The LATHE's offset entries: the eight tool columns with the diameter X,
// the keys' sign rules, the ranges, the tip digit, the wear log, the
// question of setting 142 and the diameter WRITE; the work offset entry's
// units, the X radius, the rotary axes, the walk past unusable axes; ZERO ALL
// of the work offsets with the G50 and common rows; the running refusal's
// texts. After every stored case the offsets check word is valid.
#include <gtest/gtest.h>

#include "executive/alarms.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "pages/calculators.h"
#include "offsets_fixture.h"

namespace {

// Puts typed text on the input line, runs an offset entry and compares the stored cell, the
// message and the check word with what is expected. Row, axis, key and confirmation answer travel
// through shared words, so the helpers set them before each call; enter() works on tool index 3.
// Set-up turns on diameter programming for X, which makes the tool entry halve a typed X. Tests
// that write a table directly and later test the check word renew it first, so that a mismatch can
// only come from the code under test.
struct LatheEntry : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
  }
  void line(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
    show_message("", 0);
  }
  int32_t enter(int16_t column, int16_t key, const char* text, int16_t x_mode = 0) {
    line(text);
    offset_entry_key = key;
    current_key = key;
    const int32_t r = enter_tool_offset_value(3, column, x_mode);
    current_key = 0;
    return r;
  }
  void enter_work(int16_t row, int16_t axis, int16_t key, const char* text) {
    line(text);
    work_offset_row = row;
    work_offset_axis = axis;
    offset_entry_key = key;
    enter_work_offset_value(-1, key);
  }
};

// Reads back by column code. The tip sits in an array of its own, and any code not listed falls
// through to the radius wear, so a new column needs its own case here.
int32_t stored(int16_t column, int16_t tool) {
  switch (column) {
    case LATHE_X_GEOMETRY: return tool_offset_table[TOOL_X_GEOMETRY][tool];
    case LATHE_Z_GEOMETRY: return tool_offset_table[TOOL_Z_GEOMETRY][tool];
    case LATHE_RADIUS_GEOMETRY: return tool_offset_table[TOOL_RADIUS_GEOMETRY][tool];
    case LATHE_TAPER: return tool_offset_table[TOOL_TAPER][tool];
    case LATHE_TIP: return tool_tips[tool];
    case LATHE_X_WEAR: return tool_offset_table[TOOL_X_WEAR][tool];
    case LATHE_Z_WEAR: return tool_offset_table[TOOL_Z_WEAR][tool];
    default: return tool_offset_table[TOOL_RADIUS_WEAR][tool];
  }
}

// Writes past the entry code, so neither the check word nor the wear log follows. The tip returns
// early because it has no row in the offset table.
void put(int16_t column, int16_t tool, int32_t v) {
  if (column == LATHE_TIP) {
    tool_tips[tool] = uint8_t(v);
    return;
  }
  // Position in this list is the column code. The zeros at 0 and 5 only fill places: code 5 is the
  // tip, handled above, and code 0 must not be passed in.
  const int16_t index[] = {0, TOOL_X_GEOMETRY, TOOL_Z_GEOMETRY, TOOL_RADIUS_GEOMETRY, TOOL_TAPER, 0,
                           TOOL_X_WEAR,      TOOL_Z_WEAR,      TOOL_RADIUS_WEAR};
  tool_offset_table[index[column]][tool] = v;
}

// before and after are in table units, while result is the typed number as the entry returns it.
// The two differ for a diameter X: 2.0 returns 200000 but stores 100000.
struct column_case {
  const char* name;
  int16_t metric, column;
  int32_t before;
  int16_t key;
  const char* typed;
  int32_t after;
  int32_t result;  // the entry's return value
};

TEST_F(LatheEntry, ToolColumnsKeysAndRanges) {
  constexpr int32_t bad = OFFSET_ENTRY_INVALID;
  const column_case cases[] = {
      {"X 2.0 on a diameter X is a radius", 0, LATHE_X_GEOMETRY, 0, KFUN1, "2.0", 100000, 200000},
      {"WRITE adds to a Z wear", 0, LATHE_Z_WEAR, 1000, KWRITE, "0.001", 1100, 100},
      {"F2 negates", 0, LATHE_Z_WEAR, 1000, KFUN2, "0.001", -100, 100},
      {"F1 replaces", 0, LATHE_Z_WEAR, 1000, KFUN1, "0.001", 100, 100},
      {"taper 0.005", 0, LATHE_TAPER, 0, KFUN1, "0.005", 500, 500},
      {"taper 0.00501", 0, LATHE_TAPER, 7, KFUN1, "0.00501", 7, bad},
      {"taper keeps five decimals in metric", 1, LATHE_TAPER, 0, KFUN1, "0.00123", 123, 123},
      {"tip 5", 0, LATHE_TIP, 1, KFUN1, "5", 5, 50},
      {"tip 5.0", 0, LATHE_TIP, 1, KFUN1, "5.0", 1, bad},
      {"tip 10", 0, LATHE_TIP, 1, KFUN1, "10", 1, bad},
      {"tip 9 with WRITE is not added", 0, LATHE_TIP, 4, KWRITE, "9", 9, 90},
      {"X limit 50 in less a unit", 0, LATHE_X_GEOMETRY, 0, KFUN1, "99.99998", 4999999, 9999998},
      {"X limit 50 in", 0, LATHE_X_GEOMETRY, 0, KFUN1, "100.00002", 0, bad},
      {"Z limit 100 in", 0, LATHE_Z_GEOMETRY, 0, KFUN1, "100.00001", 0, bad},
      {"metric radius 2540.0000", 1, LATHE_RADIUS_GEOMETRY, 0, KFUN1, "2540.0", 25400000, 25400000},
      {"X wear as typed", 0, LATHE_X_WEAR, 0, KFUN1, "0.02", 2000, 2000},
      {"radius wear 10.00001 in", 0, LATHE_RADIUS_WEAR, 0, KFUN1, "10.00001", 0, bad},
      {"WRITE sum beyond the limit", 0, LATHE_Z_WEAR, 999000, KWRITE, "0.02", 999000, bad},
      {"not a number", 0, LATHE_Z_GEOMETRY, 5, KFUN1, "1.2.3", 5, bad},
  };
  for (const column_case& c : cases) {
    set_setting(SETTING_DIMENSIONING, c.metric);
    put(c.column, 3, c.before);
    // put() changed the table directly; without this the validity check below would fail whatever
    // the entry did.
    renew_offset_check_word();
    EXPECT_EQ(enter(c.column, c.key, c.typed), c.result) << c.name;
    EXPECT_EQ(stored(c.column, 3), c.after) << c.name;
    // Compares two conditions, so the message must appear on a refusal and must be absent
    // otherwise.
    EXPECT_EQ(message() == "INVALID NUMBER", c.result == bad) << c.name;
    EXPECT_EQ(input_line_length == 0, c.result != bad) << c.name;  // a refusal keeps the line
    EXPECT_TRUE(check_word_valid()) << c.name;
  }
  // Without DIAMETER PRG the X geometry is stored as typed.
  set_setting(SETTING_DIMENSIONING, 0);
  set_axis_parameter(KIND_SWITCHES, 0, 0);
  // The same text stored 100000 in the first case; with the switch off it is not halved.
  enter(LATHE_X_GEOMETRY, KFUN1, "2.0");
  EXPECT_EQ(stored(LATHE_X_GEOMETRY, 3), 200000);
}

TEST_F(LatheEntry, OffsetLockAndEmptyLineStoreNothing) {
  set_setting(SETTING_OFFSET_LOCK, 1);
  // A lock returns 0 and not the invalid code, as do the empty line and column 0 below, so a
  // caller can tell "nothing entered" from "bad number".
  EXPECT_EQ(enter(LATHE_Z_GEOMETRY, KFUN1, "1.0"), 0);
  EXPECT_EQ(message(), "FUNCTION LOCKED");
  EXPECT_EQ(stored(LATHE_Z_GEOMETRY, 3), 0);
  set_setting(SETTING_OFFSET_LOCK, 0);
  // The lock is off again here, so the empty line alone accounts for the 0.
  EXPECT_EQ(enter(LATHE_Z_GEOMETRY, KFUN1, ""), 0);
  EXPECT_EQ(enter(0, KFUN1, "1.0"), 0);
  EXPECT_EQ(stored(LATHE_Z_GEOMETRY, 3), 0);
}

// A wear change leaves record 958 with the old value, the tool number and
// the column code; a geometry change leaves none.
TEST_F(LatheEntry, WearChangesAreLogged) {
  // A known index makes the log slots predictable: the record number lands at the new index 11,
  // while the old value, tool number and column go to slot 10.
  alarm_history_index = 10;
  put(LATHE_X_WEAR, 3, 77);
  enter(LATHE_X_WEAR, KFUN1, "0.01");
  EXPECT_EQ(alarm_history[11], 958);
  EXPECT_EQ(offset_change_old_values[10], 77);
  // Tool index 3 is logged as tool number 4.
  EXPECT_EQ(offset_change_numbers[10], 4);
  EXPECT_EQ(offset_change_columns[10], LATHE_X_WEAR);
  EXPECT_EQ(alarm_history_index, 11);
  enter(LATHE_Z_GEOMETRY, KFUN1, "0.01");
  enter(LATHE_TIP, KFUN1, "3");
  // Still 11: neither the geometry change nor the tip change added a record.
  EXPECT_EQ(alarm_history_index, 11);
}

// Setting 142 = 100 is 0.0100 in: 1000 units, 500 on the X radius.
TEST_F(LatheEntry, Setting142AsksBeforeALargerChange) {
  set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 100);
  // A change of exactly 1000 units equals the tolerance and is stored without a question.
  enter(LATHE_Z_WEAR, KWRITE, "0.01");
  EXPECT_EQ(stored(LATHE_Z_WEAR, 3), 1000);
  EXPECT_EQ(offset_confirm_needed, 0);
  // 1010 units is over the tolerance, so the entry returns 0 with the table untouched and waits.
  // The key stays in offset_entry_key for the repeat.
  EXPECT_EQ(enter(LATHE_Z_WEAR, KWRITE, "0.0101"), 0);
  EXPECT_EQ(stored(LATHE_Z_WEAR, 3), 1000);
  EXPECT_EQ(offset_confirm_needed, OFFSET_CONFIRM_WAITING);
  EXPECT_EQ(offset_entry_key, KWRITE);
  // N must come first: it leaves 1000 in place, and Y then adds 1010 to make 2010.
  for (int16_t answer : {'N', 'Y'}) {
    offset_confirm_answer = uint8_t(answer);
    // Typed again for each answer, because an answered question empties the line, as the check
    // below shows.
    line("0.0101");
    current_key = 0;  // the re-issued key counts through offset_entry_key
    enter_tool_offset_value(3, LATHE_Z_WEAR, 0);
    EXPECT_EQ(stored(LATHE_Z_WEAR, 3), answer == 'Y' ? 2010 : 1000) << char(answer);
    EXPECT_EQ(offset_confirm_answer, 0);
    EXPECT_EQ(input_line_length, 0);
    EXPECT_TRUE(check_word_valid());
  }
  // The X radius: 0.0100 in as a diameter is 500 units of radius.
  offset_confirm_needed = 0;
  enter(LATHE_X_GEOMETRY, KFUN1, "0.01");
  EXPECT_EQ(offset_confirm_needed, 0);
  // 0.0202 is 1010 units of radius; against the stored 500 the change is 510, just over the 500
  // allowed for X.
  enter(LATHE_X_GEOMETRY, KFUN1, "0.0202");
  EXPECT_EQ(offset_confirm_needed, OFFSET_CONFIRM_WAITING);
  EXPECT_EQ(stored(LATHE_X_GEOMETRY, 3), 500);
  // The answer word is shared with later entries, so none may be left behind.
  offset_confirm_answer = 0;
  // The diameter WRITE (x_mode -1) asks nothing.
  offset_confirm_needed = 0;
  enter(LATHE_X_GEOMETRY, KWRITE, "0.5", -1);
  EXPECT_EQ(offset_confirm_needed, 0);
}

// The diameter WRITE after X DIA MEASURE: the typed diameter comes off the
// measured X (setting 33 = 0) or is added (setting 33 = 1).
TEST_F(LatheEntry, DiameterWriteSubtractsTheTypedDiameter) {
  // The typed 2.0 is halved before it is applied: 300000 - 100000 = 200000, or 300000 + 100000 =
  // 400000 with the setting at 1. The return value stays 200000 in both cases because it is the
  // typed number.
  for (int16_t coordinates : {0, 1}) {
    set_setting(SETTING_COORDINATE_SYSTEM, coordinates);
    put(LATHE_X_GEOMETRY, 3, 300000);
    EXPECT_EQ(enter(LATHE_X_GEOMETRY, KWRITE, "2.0", -1), 200000);
    EXPECT_EQ(stored(LATHE_X_GEOMETRY, 3), coordinates == 0 ? 200000 : 400000) << coordinates;
  }
}

// Has a refused flag where the tool cases have a return value, since these tests judge the work
// entry by its message and the table.
struct work_case {
  const char* name;
  int16_t metric;
  int16_t axis;
  int32_t switches;  // of that axis
  int16_t key;
  int32_t before;
  const char* typed;
  int32_t after;
  bool refused;
};

// The largest value accepted lies one unit above the round limit: 400000001 in inches and
// 1016000001 in metric. A linear A axis is scaled down, 1.0 giving 10000 in inches, and a rotary
// axis stores thousandths in both modes, so 90.0 is 90000.
TEST_F(LatheEntry, WorkOffsetUnitsAndLimits) {
  const work_case cases[] = {
      {"Z five decimals", 0, 2, 0, KFUN1, 0, "1.23456", 123456, false},
      {"Z six decimals refused", 0, 2, 0, KFUN1, 0, "1.234567", 0, true},
      {"Z 4000.00001 in", 0, 2, 0, KFUN1, 0, "4000.00001", 400000001, false},
      {"Z 4000.00002 in", 0, 2, 0, KFUN1, 0, "4000.00002", 0, true},
      {"Z 101600.0001 mm", 1, 2, 0, KFUN1, 0, "101600.0001", 1016000001, false},
      {"Z 101600.0002 mm", 1, 2, 0, KFUN1, 0, "101600.0002", 0, true},
      {"X stored as a radius", 0, 0, 0, KFUN1, 0, "2.0", 100000, false},
      {"X WRITE adds the radius", 0, 0, 0, KWRITE, 100000, "1.0", 150000, false},
      {"X F2 negates", 0, 0, 0, KFUN2, 100000, "1.0", -50000, false},
      {"A 1.0 in is 0.0001 in", 0, 3, 0, KFUN1, 0, "1.0", 10000, false},
      {"A 1.0 mm is 0.001 mm", 1, 3, 0, KFUN1, 0, "1.0", 1000, false},
      {"rotary C 90.0 inch mode", 0, 5, LSW_ROTARY_AXIS, KFUN1, 0, "90.0", 90000, false},
      {"rotary C 90.0 metric mode", 1, 5, LSW_ROTARY_AXIS, KFUN1, 0, "90.0", 90000, false},
      {"rotary C five decimals refused", 0, 5, LSW_ROTARY_AXIS, KFUN1, 0, "90.00001", 0, true},
      {"WRITE sum beyond the limit", 0, 2, 0, KWRITE, 400000000, "0.5", 400000000, true},
  };
  for (const work_case& c : cases) {
    set_setting(SETTING_DIMENSIONING, c.metric);
    // Rewrites the switches of all six axes, which also clears the diameter switch from set-up.
    // The X cases still expect half the typed value, so here the halving does not depend on that
    // switch.
    for (int16_t a = 0; a < 6; ++a) set_axis_parameter(KIND_SWITCHES, a, a == c.axis ? c.switches : 0);
    work_offset_table[2][c.axis] = c.before;
    renew_offset_check_word();
    enter_work(2, c.axis, c.key, c.typed);
    EXPECT_EQ(work_offset_table[2][c.axis], c.after) << c.name;
    EXPECT_EQ(message() == "INVALID NUMBER", c.refused) << c.name;
    EXPECT_TRUE(check_word_valid()) << c.name;
    // Cases share row 2, so the cell is emptied for the next one.
    work_offset_table[2][c.axis] = 0;
  }
}

TEST_F(LatheEntry, WorkOffsetRowsAndAxisWalk) {
  // Row 107 is the common row, row 106 the G50 row (axis units).
  enter_work(common_work_offset_row, 2, KFUN1, "0.5");
  EXPECT_EQ(common_work_offset[2], 50000);
  enter_work(g92_offset_row, 2, KFUN1, "0.5");
  // The same 0.5 is a tenth of the common row's 50000, because this row is kept in coarser units.
  EXPECT_EQ(g92_offset[2], 5000);
  EXPECT_TRUE(check_word_valid());
  // A disabled Y: the second shown axis is Z.
  set_axis_parameter(KIND_SWITCHES, 1, SW_DISABLED);
  // Asks for axis 1 and ends on axis 2: the walk updates work_offset_axis, and the value goes to Z
  // while Y stays at zero.
  enter_work(4, 1, KFUN1, "0.25");
  EXPECT_EQ(work_offset_axis, 2);
  EXPECT_EQ(work_offset_table[4][2], 25000);
  EXPECT_EQ(work_offset_table[4][1], 0);
  // Flags not negative only walk.
  work_offset_axis = 1;
  line("0.75");
  // The helper passes -1 as the first argument; with 0 the axis still moves from 1 to 2, but the
  // 0.75 is not stored.
  enter_work_offset_value(0, KFUN1);
  EXPECT_EQ(work_offset_axis, 2);
  EXPECT_EQ(work_offset_table[4][2], 25000);
  // With no usable axis the walk ends past the row and nothing is stored.
  for (int16_t a = 0; a < 6; ++a) set_axis_parameter(KIND_SWITCHES, a, SW_DISABLED);
  // The walk starts on the last axis of row 4, so a store made after running off the row could
  // show up in the next one.
  const int32_t next_row_x = work_offset_table[5][0];
  enter_work(4, 5, KFUN1, "0.5");
  // Z keeps the 25000 stored earlier in this test; the other axes must still be zero.
  for (int16_t a = 0; a < 6; ++a) EXPECT_EQ(work_offset_table[4][a], a == 2 ? 25000 : 0) << a;
  EXPECT_EQ(work_offset_table[5][0], next_row_x);
  EXPECT_TRUE(check_word_valid());
}

TEST_F(LatheEntry, ZeroAllOfTheWorkOffsetsClearsTheG50AndCommonRows) {
  // Marks are spread over separate arrays, so a clear that misses one of them shows up.
  work_offset_table[105][5] = 9;
  g92_offset[0] = 4;
  common_work_offset[2] = 5;
  tool_offset_table[TOOL_TAPER][49] = 3;
  tool_tips[49] = 2;
  renew_offset_check_word();
  // The key is queued before the call, since the confirmation takes its answer from the keyboard.
  post_key('N', 0);
  confirm_and_zero_table(ZERO_WORK_OFFSETS);
  EXPECT_EQ(common_work_offset[2], 5);
  post_key('Y', 0);
  confirm_and_zero_table(ZERO_WORK_OFFSETS);
  EXPECT_EQ(work_offset_table[105][5], 0);
  EXPECT_EQ(g92_offset[0], 0);
  EXPECT_EQ(common_work_offset[2], 0);
  // Clearing the work offsets must leave the tool table alone; the next call clears it together
  // with the tips.
  EXPECT_EQ(tool_offset_table[TOOL_TAPER][49], 3);
  post_key('Y', 0);
  confirm_and_zero_table(ZERO_TOOL_OFFSETS);
  EXPECT_EQ(tool_offset_table[TOOL_TAPER][49], 0);
  EXPECT_EQ(tool_tips[49], 0);
  EXPECT_TRUE(check_word_valid());
  // Another kind reads the key and clears nothing.
  work_offset_table[1][1] = 6;
  post_key('Y', 0);
  confirm_and_zero_table(3);
  EXPECT_EQ(work_offset_table[1][1], 6);
}

// The second work offset entry (no page calls it): letter A for the axes
// after Z, strict limits, the question drawn on the current page, and no
// common row.
TEST_F(LatheEntry, TheSecondWorkOffsetEntry) {
  // The rows build on each other, as nothing is cleared between them. A refused row therefore
  // expects what is already there: 90000 on C from the row before, and 0 on Z, which has not been
  // stored yet.
  struct prompt_case {
    const char* name;
    int16_t row, axis, key;
    const char* typed;
    int32_t after;
    bool refused;
  } cases[] = {
      {"X halved", 3, 0, KFUN1, "2.0", 100000, false},
      {"C four decimals, a tenth stored", 3, 5, KFUN1, "90.0", 90000, false},
      {"C five decimals refused (keeps 90.000)", 3, 5, KFUN1, "90.00001", 90000, true},
      {"Z 4000.00001 refused (strict)", 3, 2, KFUN1, "4000.00001", 0, true},
      {"F2 negates", 3, 2, KFUN2, "0.5", -50000, false},
      {"G50 row in axis units", g92_offset_row, 2, KFUN1, "0.5", 5000, false},
  };
  for (const prompt_case& c : cases) {
    line(c.typed);
    work_offset_row = c.row;
    work_offset_axis = c.axis;
    offset_entry_key = c.key;
    enter_work_offset_value_with_prompt();
    // The G50 row lives in its own array, so the row number decides where to look.
    const int32_t stored_value = c.row == g92_offset_row ? g92_offset[c.axis] : work_offset_table[c.row][c.axis];
    EXPECT_EQ(stored_value, c.after) << c.name;
    EXPECT_EQ(message() == "INVALID NUMBER", c.refused) << c.name;
  }
  // Row 107 is no row of this entry: nothing is stored anywhere.
  line("0.5");
  work_offset_row = common_work_offset_row;
  work_offset_axis = 2;
  enter_work_offset_value_with_prompt();
  EXPECT_EQ(common_work_offset[2], 0);
  // The question is drawn on the current page.
  set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 100);
  line("0.5");
  work_offset_row = 3;
  work_offset_axis = 2;
  offset_entry_key = KFUN1;
  // Z holds -50000 from the F2 case above, so storing 50000 is a change of 100000 units against a
  // tolerance of 1000, and the entry has to ask.
  enter_work_offset_value_with_prompt();
  EXPECT_EQ(offset_confirm_needed, OFFSET_CONFIRM_WAITING);
  EXPECT_EQ(work_offset_table[3][2], -50000);
  // Position is given in pixels, from cells 8 wide and 14 high; 26 is the length of the expected
  // text.
  EXPECT_EQ(text_at(38 * 8, 16 * 14, 26), "This changes the offset by");
  offset_confirm_answer = 'Y';
  line("0.5");
  // The key word still holds F1 from the first attempt, so the answered entry replaces the value
  // and does not add to it.
  enter_work_offset_value_with_prompt();
  EXPECT_EQ(work_offset_table[3][2], 50000);
  EXPECT_TRUE(check_word_valid());
}

TEST_F(LatheEntry, AxisStepsWrapPastUnusableAxes) {
  // Leaves axes 0, 2 and 5 in use, and the steps form a ring over them: 5 is followed by 0, and 0
  // is preceded by 5.
  for (int16_t a = 0; a < 6; ++a) set_axis_parameter(KIND_SWITCHES, a, a == 1 || a == 3 || a == 4 ? SW_DISABLED : 0);
  struct step {
    int16_t from, next, previous;
  } steps[] = {{0, 2, 5}, {2, 5, 0}, {5, 0, 2}};
  for (const step& s : steps) {
    EXPECT_EQ(next_offset_axis(s.from), s.next) << s.from;
    EXPECT_EQ(previous_offset_axis(s.from), s.previous) << s.from;
  }
}

TEST_F(LatheEntry, CalculatorTakesTheColumnByCode) {
  set_axis_parameter(KIND_SWITCHES, 0, LSW_DIAMETER_PRG);
  tool_offset_table[TOOL_X_GEOMETRY][3] = 100000;
  tool_offset_table[TOOL_RADIUS_WEAR][3] = -1500;
  tool_offset_table[TOOL_TAPER][3] = 500;
  struct calc_case {
    int16_t code;
    double value;
  } cases[] = {{LATHE_X_GEOMETRY, 2.0}, {LATHE_RADIUS_WEAR, -0.015}, {LATHE_TAPER, 0.0}};
  // X is doubled back to a diameter: 100000 becomes 1.0 and then 2.0. The radius wear of -1500
  // goes over as it is, -0.015. The taper row expects 0.0 although 500 is stored, and since the
  // row before left -0.015, the calculator value must really have been set to zero.
  for (const calc_case& c : cases) {
    offset_tool_index = 3;
    offset_entry_column = c.code;
    send_tool_offset_to_calculator();
    EXPECT_DOUBLE_EQ(calculator_value, c.value) << c.code;
  }
}

}  // namespace
