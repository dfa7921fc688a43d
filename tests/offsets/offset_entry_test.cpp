// The offset value entry: sign rules of WRITE, F1 and F2, the ranges of the
// per-tool values and of the work offsets, the question of setting 142 with
// its answers, the refusal while a cycle runs, the wear log, TOOL OFFSET
// MEASURE and ZERO ALL. After every case the offsets check word is valid.
#include <gtest/gtest.h>

#include <span>

#include "executive/alarms.h"
#include "executive/key_codes.h"
#include "executive/remote_jog_pages.h"
#include "interpreter/modal_state.h"
#include "offsets_fixture.h"

namespace {

// Checks how typed offset values reach the tables, and what happens to the message, the input line
// and the check word on the way. The Entry tests fill the shared selection, key and input line
// globals and call the entry functions directly. The Question tests send keys through the page,
// because the confirmation spans several key presses. Where a test writes a table directly, it
// renews the check word before the entry, so that a valid word afterwards is the work of the
// entry.
struct Entry : offsets_fixture {
  // Runs the entry as a page does: selection, key, input line.
  void enter(int16_t code, int16_t key, const char* text) {
    offset_tool_index = 0;
    offset_entry_column = code;
    offset_entry_key = key;
    current_key = key;
    std::strcpy(input_line, text);
    // The length is kept apart from the text and has to be set with it.
    input_line_length = int16_t(std::strlen(text));
    // An empty message line ensures that a refusal seen afterwards belongs to this entry.
    show_message("", 0);
    enter_tool_data_value();
    current_key = 0;
  }
};

// Values are in stored units. For a refused case, after equals before, since a refusal must leave
// the table alone.
struct tool_case {
  const char* name;
  int16_t metric;
  int16_t code;
  int32_t before;
  int16_t key;
  const char* typed;
  int32_t after;   // the stored value afterwards
  bool refused;    // "INVALID NUMBER"
};

// Reads back the first tool's value. Codes without a case return 0, so a new code in the tables
// below needs a branch here and in store().
int32_t stored(int16_t code) {
  switch (code) {
    case ENTRY_LENGTH_GEOMETRY: return tool_offset_table[0][0];
    case ENTRY_LENGTH_WEAR: return tool_offset_table[1][0];
    case ENTRY_FLUTES: return tool_flutes[0];
    default: return 0;
  }
}

void store(int16_t code, int32_t v) {
  if (code == ENTRY_LENGTH_GEOMETRY) tool_offset_table[0][0] = v;
  if (code == ENTRY_LENGTH_WEAR) tool_offset_table[1][0] = v;
  if (code == ENTRY_FLUTES) tool_flutes[0] = int16_t(v);
}

// The LATHE's lengths hold five decimals in inch and four in metric.
TEST_F(Entry, SignRulesAndRangesOfThePerToolValues) {
  // In inch, 0.5 is 50000, so WRITE makes 125000 into 175000 and F2 stores -50000. The wear limit
  // is tested on both sides: 10.0 in is 1000000 and passes, one unit more is refused. In metric
  // the same limit is 254.0 mm, or 2540000.
  const tool_case lathe_cases[] = {
      {"WRITE adds to a length", 0, ENTRY_LENGTH_GEOMETRY, 125000, KWRITE, "0.5", 175000, false},
      {"F1 stores five decimals", 0, ENTRY_LENGTH_GEOMETRY, 125000, KFUN1, "0.12345", 12345, false},
      {"F2 negates", 0, ENTRY_LENGTH_GEOMETRY, 125000, KFUN2, "0.5", -50000, false},
      {"six decimals refused", 0, ENTRY_LENGTH_GEOMETRY, 7, KFUN1, "0.123456", 7, true},
      {"metric four decimals", 1, ENTRY_LENGTH_GEOMETRY, 0, KFUN1, "1.2345", 12345, false},
      {"metric five decimals refused", 1, ENTRY_LENGTH_GEOMETRY, 7, KFUN1, "1.23456", 7, true},
      {"flutes 10", 0, ENTRY_FLUTES, 4, KFUN1, "10", 10, false},
      {"wear 10.00000 in", 0, ENTRY_LENGTH_WEAR, 0, KFUN1, "10.0", 1000000, false},
      {"wear 10.00001 in", 0, ENTRY_LENGTH_WEAR, 0, KFUN1, "10.00001", 0, true},
      {"wear 254.0000 mm", 1, ENTRY_LENGTH_WEAR, 0, KFUN1, "254.0", 2540000, false},
      {"wear 254.0001 mm", 1, ENTRY_LENGTH_WEAR, 0, KFUN1, "254.0001", 0, true},
      {"geometry 100 in", 0, ENTRY_LENGTH_GEOMETRY, 0, KFUN1, "100.0", 10000000, false},
      {"geometry 100.00001 in", 0, ENTRY_LENGTH_GEOMETRY, 0, KFUN1, "100.00001", 0, true},
  };
  // The mill stores one decimal less: 0.5 in is 5000 and 254.0 mm is 254000. F2 replaces the value
  // even on a wear, so 100 becomes -5000 and not -4900. Flutes are accepted from 1 to 10, tested
  // on both sides of each end.
  const tool_case mill_cases[] = {
      {"WRITE adds to a length", 0, ENTRY_LENGTH_GEOMETRY, 12500, KWRITE, "0.5", 17500, false},
      {"F1 stores as typed", 0, ENTRY_LENGTH_GEOMETRY, 12500, KFUN1, "0.5", 5000, false},
      {"F2 negates", 0, ENTRY_LENGTH_GEOMETRY, 12500, KFUN2, "0.5", -5000, false},
      {"F2 on a wear negates, not adds", 0, ENTRY_LENGTH_WEAR, 100, KFUN2, "0.5", -5000, false},
      {"flutes 0", 0, ENTRY_FLUTES, 4, KFUN1, "0", 4, true},
      {"flutes 1", 0, ENTRY_FLUTES, 4, KFUN1, "1", 1, false},
      {"flutes 10", 0, ENTRY_FLUTES, 4, KFUN1, "10", 10, false},
      {"flutes 11", 0, ENTRY_FLUTES, 4, KFUN1, "11", 4, true},
      {"wear 10.0000 in", 0, ENTRY_LENGTH_WEAR, 0, KFUN1, "10.0", 100000, false},
      {"wear 10.0001 in", 0, ENTRY_LENGTH_WEAR, 0, KFUN1, "10.0001", 0, true},
      {"wear 254.000 mm", 1, ENTRY_LENGTH_WEAR, 0, KFUN1, "254.0", 254000, false},
      {"wear 254.001 mm", 1, ENTRY_LENGTH_WEAR, 0, KFUN1, "254.001", 0, true},
      {"not a number", 0, ENTRY_LENGTH_GEOMETRY, 7, KFUN1, "1.2.3", 7, true},
  };
  // The two arrays differ in length, so both are turned into spans to give the conditional a
  // single type.
  for (const tool_case& c : is_mill ? std::span<const tool_case>(mill_cases) : std::span<const tool_case>(lathe_cases)) {
    set_setting(SETTING_DIMENSIONING, c.metric);
    store(c.code, c.before);
    // store() bypasses the entry and leaves the check word behind, so it is renewed before the
    // value is entered.
    renew_offset_check_word();
    enter(c.code, c.key, c.typed);
    EXPECT_EQ(stored(c.code), c.after) << c.name;
    EXPECT_EQ(message() == "INVALID NUMBER", c.refused) << c.name;
    EXPECT_EQ(input_line_length == 0, !c.refused) << c.name;  // a refusal keeps the line
    EXPECT_TRUE(check_word_valid()) << c.name;
  }
}

// The two columns mirror each other: entering 0.25 in either way would put 2500 in both. The test
// enters one column first and then the other, to cover both directions.
TEST_F(Entry, DiameterGeometryAndActualDiameterFollowEachOther) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no actual diameter (its column is the X geometry)";
  enter(ENTRY_DIAMETER_GEOMETRY, KFUN1, "0.25");
  EXPECT_EQ(tool_offset_table[TOOL_DIAMETER_GEOMETRY][0], 2500);
  EXPECT_EQ(actual_diameter[0], 2500);
  enter(ENTRY_ACTUAL_DIAMETER, KFUN1, "0.5");
  EXPECT_EQ(tool_offset_table[TOOL_DIAMETER_GEOMETRY][0], 5000);
  EXPECT_TRUE(check_word_valid());
}

// Holds the expected table value; the expected copy is worked out from it in the loop.
struct work_case {
  const char* name;
  int16_t metric;
  const char* typed;
  int32_t after;
  bool refused;
};

// The interpreter's copy is in axis units: the LATHE's Z holds a tenth of
// them more (1.23456 in is 123456, its copy 12346).
TEST_F(Entry, WorkOffsetLimitsReachTheInterpretersCopy) {
  // The highest accepted values are 154000000 in inch and 393000000 in metric; one unit more is
  // refused and leaves 0.
  const work_case mill_cases[] = {
      {"15400.0000 in", 0, "15400.0", 154000000, false},
      {"15400.0001 in", 0, "15400.0001", 0, true},
      {"393000.000 mm", 1, "393000.0", 393000000, false},
      {"393000.001 mm", 1, "393000.001", 0, true},
  };
  // The accepted range ends one stored unit above the round figure: 400000001 passes in inch and
  // 1016000001 in metric, and the next unit is refused. Extra decimals are refused as well, not
  // rounded away.
  const work_case lathe_cases[] = {
      {"1.23456 in", 0, "1.23456", 123456, false},
      {"1.234567 in", 0, "1.234567", 0, true},
      {"4000.00001 in", 0, "4000.00001", 400000001, false},
      {"4000.00002 in", 0, "4000.00002", 0, true},
      {"12.3456 mm", 1, "12.3456", 123456, false},
      {"12.34567 mm", 1, "12.34567", 0, true},
      {"101600.0001 mm", 1, "101600.0001", 1016000001, false},
      {"101600.0002 mm", 1, "101600.0002", 0, true},
  };
  // The LATHE's X is held as a radius (its own test): these cases take Z there.
  const int16_t axis = is_mill ? 0 : 2;
  for (const work_case& c : is_mill ? std::span<const work_case>(mill_cases) : std::span<const work_case>(lathe_cases)) {
    set_setting(SETTING_DIMENSIONING, c.metric);
    // The table and the copy both start at 0, so a refused entry must show 0 in both, and a value
    // from the previous case cannot pass for a new one.
    work_offset_table[2][axis] = 0;
    work_offset_copy[2][axis] = 0;
    renew_offset_check_word();
    work_offset_row = 2;  // G55
    work_offset_axis = axis;
    offset_entry_key = KFUN1;
    std::strcpy(input_line, c.typed);
    input_line_length = int16_t(std::strlen(c.typed));
    show_message("", 0);
    enter_work_offset_value(-1, offset_entry_key);
    EXPECT_EQ(work_offset_table[2][axis], c.after) << c.name;
    EXPECT_EQ(work_offset_copy[2][axis], offset_to_axis_units(c.after, work_offset_factor(axis))) << c.name;
    EXPECT_EQ(message() == "INVALID NUMBER", c.refused) << c.name;
    EXPECT_TRUE(check_word_valid()) << c.name;
  }
  // The G92 row goes to its own copy and stays outside the check word.
  set_setting(SETTING_DIMENSIONING, 0);
  // The G92 row takes another path: 1.5 in is stored as 15000 on both machines, without the
  // lathe's finer digit, and goes to the offset in effect at the same time.
  work_offset_row = g92_offset_row;
  work_offset_axis = 2;
  std::strcpy(input_line, "1.5");
  input_line_length = 3;
  enter_work_offset_value(-1, offset_entry_key);
  EXPECT_EQ(g92_offset[2], 15000);  // kept in axis units in both
  EXPECT_EQ(g92_offset_in_effect[2], 15000);
  EXPECT_TRUE(check_word_valid());
}

// With the work offset setting off, the machine position alone becomes the length: -100000 on the
// mill and -1000000 on the lathe. Measuring also clears the wear, seeded with 33, and moves the
// selection from column 3 to column 1.
TEST_F(Entry, ToolOffsetMeasureTakesTheMachineZ) {
  set_setting(SETTING_T_OFS_MEAS_USES_WORK, 0);
  axis_position_regs[2][0].store(-100000);  // Z at machine -10.0000
  tool_offset_table[TOOL_LENGTH_WEAR][4] = 33;
  offset_tool_index = 4;
  offset_entry_column = 3;
  measure_tool_length();
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][4], -100000 * tool_offset_factor());  // the LATHE's ten times finer
  EXPECT_EQ(tool_offset_table[TOOL_LENGTH_WEAR][4], 0);
  EXPECT_EQ(offset_entry_column, 1);
  EXPECT_TRUE(check_word_valid());
}

// TOOL OFFSET MEASURE and the pendant's SET Z take the work Z of the same
// row for every work offset code (setting 64 on, setting 33 at 1 so neither
// adds the common rows).
TEST_F(Entry, MeasureAndPendantSetZTakeTheRowOfTheActiveCode) {
  // G52 is row 0 and G54 to G59 are rows 1 to 6. G110 and G154 P1 share row 7, and P99 is 98 rows
  // further, at 105. G129 ends at row 26 on the mill but at 24 on the lathe.
  struct row_case {
    int16_t code, g154;
    int16_t row;
  } rows[] = {{52, 1, 0}, {54, 1, 1}, {59, 1, 6}, {110, 1, 7}, {129, 1, int16_t(is_mill ? 26 : 24)}, {154, 1, 7}, {154, 99, 105}};
  set_setting(SETTING_T_OFS_MEAS_USES_WORK, 1);
  set_setting(SETTING_COORDINATE_SYSTEM, 1);
  axis_position_regs[2][0].store(-100000);
  for (const row_case& c : rows) {
    EXPECT_EQ(work_offset_row_of_code(c.code, c.g154), c.row) << "G" << c.code << " P" << c.g154;
    // With the other rows at zero, a wrong row would add nothing and show up as a missing 2500.
    for (int16_t r = 0; r < work_offset_row_count; ++r) work_offset_table[r][2] = 0;
    work_offset_table[c.row][2] = 2500;
    modal_codes[GROUP_WORK_OFFSET] = c.code;
    g154_p = c.g154;
    offset_tool_index = 4;
    offset_entry_column = 3;
    measure_tool_length();
    // On the mill this is -100000 + 2500 = -97500, on the lathe -1000000 + 2500 = -997500. The
    // work Z is added in stored units, while the pendant's value below is converted to axis units.
    EXPECT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][4], -100000 * tool_offset_factor() + 2500) << "G" << c.code;
    EXPECT_EQ(get_tool_setting_work_z(), 2500 / work_offset_factor(2)) << "G" << c.code;  // axis units
  }
  // The rows were written directly and the word was not renewed here, so the measurement must
  // leave a word that covers the whole tables.
  EXPECT_TRUE(check_word_valid());
}

// An N leaves the tables as they are. After a Y the offsets and actual diameters are 0 and the
// flutes are 2, while the tool types survive until their own confirmation.
TEST_F(Entry, ZeroAllLeavesTwoFlutesAndOnlyAfterY) {
  // Flutes and types are filled over a different count than the offsets, so the filling and the
  // checking both use two loops.
  for (int16_t t = 0; t < offset_tool_count; ++t) {
    tool_flutes[t] = 5;
    tool_types[t] = 3;
  }
  for (int16_t t = 0; t < tool_offset_count; ++t) {  // the LATHE's offsets hold 50 tools
    tool_offset_table[TOOL_LENGTH_GEOMETRY][t] = 1000 + t;
    actual_diameter[t] = 7;
  }
  renew_offset_check_word();
  // The answer must be in the key queue before the call, because the confirmation reads it from
  // there.
  post_key('N', 0);
  confirm_and_zero_table(ZERO_TOOL_OFFSETS);
  EXPECT_EQ(tool_flutes[9], 5);
  post_key('Y', 0);
  confirm_and_zero_table(ZERO_TOOL_OFFSETS);
  for (int16_t t = 0; t < offset_tool_count; ++t) {
    ASSERT_EQ(tool_flutes[t], 2) << t;
    ASSERT_EQ(tool_types[t], 3) << t;  // the tool type is not an offset
  }
  for (int16_t t = 0; t < tool_offset_count; ++t) {
    ASSERT_EQ(tool_offset_table[TOOL_LENGTH_GEOMETRY][t], 0) << t;
    ASSERT_EQ(actual_diameter[t], 0) << t;
  }
  EXPECT_TRUE(check_word_valid());
  // The earlier Y was used up by the previous confirmation, so this one needs its own.
  post_key('Y', 0);
  confirm_and_clear_tool_types();
  EXPECT_EQ(tool_types[0], 0);
}

// --- the question of setting 142, through the page's keys ---

struct Question : offsets_fixture {
  // The tolerance and the cursor are set once the base fixture has drawn the page. Two steps right
  // put the cursor on the length geometry, the column that the typed values go to.
  void SetUp() override {
    offsets_fixture::SetUp();
    set_setting(SETTING_OFFSET_CHNG_TOLERANCE, 100);  // 0.0100 in
    press(KRIGHT);
    press(KRIGHT);  // length geometry
  }
};

// The expected value is in the mill's units and is scaled by the tool offset factor when compared.
struct answer_case {
  const char* name;
  const char* typed;
  int16_t answer;     // 0: none
  int32_t after;
  bool asked;
};

// With the tolerance at 100, a change of 50 is stored at once and one of 200 waits for an answer.
// Y stores 200; N and an arrow key both leave 0 and must end the question.
TEST_F(Question, ChangesAboveSetting142AskFirst) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: through the MILL page; the lathe pages ask through their own (LatheToolPages, LatheEntry)";
  const answer_case cases[] = {
      {"0.0050 stores at once", "0.005", 0, 50, false},
      {"0.0200 answered Y", "0.02", 'Y', 200, true},
      {"0.0200 answered N", "0.02", 'N', 0, true},
      {"0.0200 left by an arrow key", "0.02", KDOWN, 0, true},
  };
  for (const answer_case& c : cases) {
    // The page lists tools through tool_list, so the tool in the top row is found by its index
    // there.
    tool_offset_table[0][tool_list[0]->index] = 0;
    renew_offset_check_word();
    tool_page_cursor_row = 0;
    type(c.typed);
    press(KFUN1);
    EXPECT_EQ(tool_page_question_shown != 0, c.asked) << c.name;
    if (c.asked) {
      EXPECT_EQ(text_at(20, 210, 57), "Changes the offset by more than Setting 142? Accept(Y/N)?") << c.name;
    }
    // An arrow key reaches the page with the question already dropped, because press() clears the
    // pending answer for keys outside 32 to 127.
    if (c.answer) press(c.answer);
    EXPECT_EQ(tool_offset_table[0][0], c.after * tool_offset_factor()) << c.name;  // the LATHE's ten times finer
    EXPECT_EQ(offset_confirm_answer, 0) << c.name;
    // The input line is checked for Y and N alone; the arrow case makes no claim about it.
    if (c.answer == 'Y' || c.answer == 'N') {
      EXPECT_EQ(input_line_length, 0) << c.name;
    }
    EXPECT_TRUE(check_word_valid()) << c.name;
    // Anything still on the line would be joined to the value typed in the next case.
    clear_input_line();
  }
}

// During a cycle a change above the tolerance is refused outright. No question is left pending,
// the typed value is dropped and the offset stays at 0.
TEST_F(Question, RefusedWhileACycleRuns) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: through the MILL page; the lathe pages ask through their own (LatheToolPages, LatheEntry)";
  cycle_running = 1;
  type("0.02");
  press(KFUN1);
  EXPECT_EQ(tool_offset_table[0][0], 0);
  EXPECT_EQ(offset_confirm_answer, 0);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(text_at(20, 210, 60), "Changes may not exceed setting 142 while machine is running.");
  // If a question were still waiting, this digit would be at risk of being taken as its answer.
  type("5");  // the next digit goes to the input line
  EXPECT_STREQ(input_line, "5");
  cycle_running = 0;
}

// Both answers leave two records holding the old value 40, even N, which changes nothing. The
// change from 40 to 300 is 260, above the tolerance of 100, so the question comes up.
TEST_F(Question, AQuestionedWearChangeIsLoggedTwice) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: through the MILL page; the lathe pages ask through their own (LatheToolPages, LatheEntry)";
  press(KRIGHT);  // length wear
  for (int16_t answer : {'Y', 'N'}) {
    // Starting at 499 tests the wrap of the 500 slots: the records land in slots 0 and 1. Starting
    // at 10 they land in 11 and 12.
    alarm_history_index = answer == 'Y' ? 499 : 10;  // the first record wraps into slot 0
    const int16_t first = alarm_history_index;
    tool_offset_table[TOOL_LENGTH_WEAR][0] = 40;
    renew_offset_check_word();
    type("0.03");
    press(KFUN1);
    press(answer);
    EXPECT_EQ(tool_offset_table[TOOL_LENGTH_WEAR][0], answer == 'Y' ? 300 * tool_offset_factor() : 40);
    for (int16_t k = 1; k <= 2; ++k) {
      // The old value, tool number and column sit one slot behind the history entry. From 499 the
      // entries are in slots 0 and 1 and their details in 499 and 0.
      const int16_t slot = int16_t((first + k) % 500), side = int16_t((first + k - 1) % 500);
      EXPECT_EQ(alarm_history[slot], 958) << char(answer) << k;
      EXPECT_EQ(offset_change_old_values[side], 40) << char(answer) << k;
      EXPECT_EQ(offset_change_numbers[side], 1) << char(answer) << k;
      EXPECT_EQ(offset_change_columns[side], 2) << char(answer) << k;
    }
    EXPECT_TRUE(check_word_valid());
  }
}

}  // namespace
