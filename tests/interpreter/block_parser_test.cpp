// The block parser: lines as the editor stores them, parsed into values,
// counts, the letter mask, the modal groups and the parser's alarms.
#include "interpreter_support.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_keys.h"
#include "interpreter/read_ahead.h"

namespace {

struct alarm_row {
  const char* line;
  bool metric;
  int16_t alarm;
};

struct value_row {
  const char* line;
  bool metric;
  int32_t integer_f_scale;  // setting 77
  char letter;
  int32_t value;
};

using BlockParser = interpreter_test;

}  // namespace

TEST_F(BlockParser, BlocksGiveTheirAlarms) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL G-code groups; the LATHE's own are in lathe_parser_test_lathe.cpp";
  const alarm_row rows[] = {
      {"X1. X2.", false, ALARM_MULTIPLE_CODES},
      {"G01 G02 X1. Y1. R1.", false, ALARM_MULTIPLE_CODES},
      {"G00 G81 Z-1. R0.1", false, ALARM_MULTIPLE_CODES},
      {"G20", true, ALARM_INCH_NOT_SELECTED},
      {"G21", false, ALARM_METRIC_NOT_SELECTED},
      {"M06 G81 Z-1. R0.1", false, ALARM_TOOL_CHANGE_IN_CANNED_CYCLE},
      {"N10 DPRNT[X]", false, ALARM_ILLEGAL_DPRNT},
      {"X8380.", true, 0},
      {"G01 X1. F0", false, ALARM_NO_FEED_RATE},
      {"G01 X1. F651.", false, ALARM_EXCEEDED_MAX_FEEDRATE},
      {"G01 X1. F650.", false, 0},
      {"G51 X1.", false, ALARM_INVALID_G_CODE},  // without ENABLE ROT & SCALNG
      {"G254", false, ALARM_INVALID_G_CODE},
      {"X1. DO1", false, ALARM_COMMAND_ON_DO_END_LINE},
      {"END1", false, ALARM_END_WITH_NO_DO},
      {"G65 P9000 X1. X2.", false, ALARM_MULTIPLE_CODES},
      {"G65 P9000 I1 I2 I3 I4 I5 I6 I7 I8 I9 I10 I11", false, ALARM_TOO_MANY_IJK_IN_G65},
      {"X1. ,C0.1 ,R0.1", false, ALARM_MULTIPLE_CODES},
  };
  for (const alarm_row& r : rows) {
    SetUp();
    set_metric(r.metric);
    EXPECT_EQ(parse(r.line), r.alarm) << r.line;
  }
  // The mill's D is a whole number and its B has three decimals; the lathe
  // reads both as lengths with four decimals. Its aux-axis and inverse-time
  // rules are the mill's (the lathe's: tests/interpreter/lathe_parser_test_lathe.cpp).
  if constexpr (is_mill) {
    const alarm_row mill_rows[] = {
        {"B1. U1.", false, ALARM_MULTIPLE_AUX_AXIS},
        {"G93 G01 X1. U1. F1.", false, ALARM_AUX_AXIS_IN_G93},
        {"G93 G81 Z-1. R0.1 F1.", false, ALARM_MOTION_IN_G93},
    };
    for (const alarm_row& r : mill_rows) {
      SetUp();
      set_metric(r.metric);
      EXPECT_EQ(parse(r.line), r.alarm) << r.line;
    }
    for (const char* line : {"D1.5", "B1.2345"}) {
      SetUp();
      EXPECT_EQ(parse(line), ALARM_INVALID_ADDRESS_FORMAT) << line;
    }
  }
}

TEST_F(BlockParser, ValuesInInternalUnits) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  const value_row rows[] = {
      {"X1.", false, 0, 'X', 10000},
      {"X1.", true, 0, 'X', 1000},
      {"X838.001", false, 0, 'X', 8380010},  // an inch value stored in 0.001 is made 0.0001
      {"A45.", false, 0, 'A', 45000},
      {"A45.", true, 0, 'A', 45000},
      {"F10", false, 0, 'F', 10},
      {"F10", false, 1, 'F', 100000},
      {"F10", false, 4, 'F', 100},
      {"F10", true, 1, 'F', 10000},
      {"F12.5", false, 1, 'F', 125000},
      {"S1000", false, 0, 'S', 1000},
  };
  for (const value_row& r : rows) {
    SetUp();
    set_metric(r.metric);
    set_setting(SETTING_SCALE_INTEGER_F, r.integer_f_scale);
    EXPECT_EQ(parse(r.line), 0) << r.line;
    EXPECT_EQ(value(r.letter), r.value) << r.line;
    EXPECT_EQ(count(r.letter), 1) << r.line;
  }
}

TEST_F(BlockParser, AMetricDecimalAboveTheLimitIsARangeError) {
  // The tokeniser keeps such values in the long form; a 0.001 item above
  // 8380000 can only come from stored data, and is refused.
  set_metric(true);
  struct row {
    int32_t value;
    int16_t alarm;
  };
  for (const row& r : {row{8380000, 0}, row{8380001, ALARM_RANGE_ERROR}, row{8388607, ALARM_RANGE_ERROR},
                       row{-8380001, 0}}) {
    const uint8_t items[4] = {'x', uint8_t(r.value), uint8_t(r.value >> 8), uint8_t(r.value >> 16)};
    store_items(items, 4);
    EXPECT_EQ(parse_block(block_at, program_memory), r.alarm) << r.value;
  }
}

TEST_F(BlockParser, AnIntegerFThatDoesNotFitIsARangeError) {
  // Sound form: F400000 times 10000 does not fit the word and is refused, not wrapped.
  set_setting(SETTING_SCALE_INTEGER_F, 1);
  EXPECT_EQ(parse("F400000"), ALARM_RANGE_ERROR);
}

TEST_F(BlockParser, AMetricFeedTooLargeForTheDisplayRecordIsHeldAtItsLimit) {
  // F[412345] in metric is 412345000 in the word; the record's x10 would wrap.
  struct row {
    int32_t value, shown;
  };
  for (const row& r : {row{1234, 12340}, row{-1234, -12340}, row{412345000, INT32_MAX},
                       row{-412345000, INT32_MIN}}) {
    EXPECT_EQ(metric_display_value(r.value), r.shown) << r.value;
  }
}

TEST_F(BlockParser, AStoredInchValueIsConvertedInMetric) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_TRUE(store("X1.5"));  // stored in 0.0001 in
  set_metric(true);
  EXPECT_EQ(parse_block(block_at, program_memory), 0);
  EXPECT_EQ(value('X'), 1500);
}

TEST_F(BlockParser, ALetterTheBlockDoesNotGiveKeepsItsValue) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(parse("X1. Y2."), 0);
  EXPECT_NE(block_axis_mask & letter_bit('X'), 0);
  ASSERT_EQ(parse("Y3."), 0);
  EXPECT_EQ(value('X'), 10000);
  EXPECT_EQ(count('X'), 0);
  EXPECT_EQ(block_axis_mask & letter_bit('X'), 0);
  EXPECT_EQ(block_axis_mask, letter_bit('Y'));
}

TEST_F(BlockParser, GCodesSetTheirGroupsAndTheMask) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL G-code groups; the LATHE's own are in lathe_parser_test_lathe.cpp";
  ASSERT_EQ(parse("G91 G01 X1. F10."), 0);
  EXPECT_EQ(modal_codes[GROUP_DISTANCE], 91);
  EXPECT_EQ(modal_codes[GROUP_MOTION], 1);
  EXPECT_EQ(modal_codes[GROUP_NONMODAL], -1);
  EXPECT_EQ(block_axis_mask, gcode_present_bit | letter_bit('X') | letter_bit('F'));
  ASSERT_EQ(parse("G28 Z0"), 0);
  EXPECT_EQ(modal_codes[GROUP_NONMODAL], 28);
  EXPECT_EQ(modal_codes[GROUP_LENGTH_COMP], 49);  // G28 cancels the tool length offset
}

TEST_F(BlockParser, AMotionCodeOrG80CancelsTheCannedCycle) {
  ASSERT_EQ(parse("G81 Z-1. R0.1"), 0);
  EXPECT_EQ(modal_codes[GROUP_CANNED_CYCLE], 81);
  ASSERT_EQ(parse("G00 X1."), 0);
  EXPECT_EQ(modal_codes[GROUP_CANNED_CYCLE], 80);
  EXPECT_EQ(modal_codes_kept[GROUP_CANNED_CYCLE], 80);
}

TEST_F(BlockParser, AGotoBecomesM99WithItsLabel) {
  ASSERT_EQ(parse("GOTO100"), 0);
  EXPECT_EQ(value('M'), 99);
  EXPECT_EQ(value('P'), 100);
  EXPECT_EQ(count('M'), 1);
  EXPECT_EQ(count('P'), 1);
}

TEST_F(BlockParser, DoRecordsItsBlockAndEndAsksForTheJumpBack) {
  ASSERT_EQ(parse("DO1"), 0);
  EXPECT_EQ(do_positions[1], block_at);
  EXPECT_EQ(loop_jump_mode, 0);
  // END1 in a block of its own further on.
  ASSERT_TRUE(store("END1"));
  EXPECT_EQ(parse_block(block_at, program_memory), 0);
  EXPECT_EQ(loop_jump_mode, -1);
  EXPECT_EQ(loop_jump_label, 1);
  EXPECT_EQ(end_positions[1], block_at + program_memory[block_at + 1]);
}

TEST_F(BlockParser, G65ArgumentsGoToTheNextLevelsLocals) {
  ASSERT_EQ(parse("G65 P9000 A1. I1. I2. J3."), 0);
  const float* locals = macro_local_vars[1];
  EXPECT_FLOAT_EQ(locals[1], 1.0f);
  EXPECT_FLOAT_EQ(locals[4], 1.0f);
  EXPECT_FLOAT_EQ(locals[7], 2.0f);
  EXPECT_FLOAT_EQ(locals[5], 3.0f);
  for (int i : {0, 2, 3, 6, 8, 9, 10, 24, 33}) EXPECT_EQ(locals[i], MACRO_VACANT) << "#" << i;
  EXPECT_EQ(value('P'), 9000);  // the program number is a block word
  EXPECT_EQ(count('A'), 0);     // arguments are not block words
}

TEST_F(BlockParser, MacroArgumentsKeepTheirWrittenValue) {
  ASSERT_EQ(parse("G65 P9000 D5 X1 Y1.5 S2.5"), 0);
  const float* locals = macro_local_vars[1];
  EXPECT_FLOAT_EQ(locals[7], 5.0f);       // D written as an integer
  EXPECT_FLOAT_EQ(locals[24], 0.0001f);   // X without a point counts in 0.0001
  EXPECT_FLOAT_EQ(locals[25], 1.5f);
  EXPECT_FLOAT_EQ(locals[19], 2.5f);
}

TEST_F(BlockParser, G65WithoutTheMacroOptionIsRefused) {
  set_parameter_by_number(57, 0);
  // The line was stored while the option was on.
  set_parameter_by_number(57, CS1_ENABLE_MACRO);
  ASSERT_TRUE(store("G65 P9000 A1."));
  set_parameter_by_number(57, 0);
  EXPECT_EQ(parse_block(block_at, program_memory), ALARM_INVALID_G_CODE);
}

TEST_F(BlockParser, ABlockDeleteSlashIsReadTwice) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(parse("/X1."), 0);
  EXPECT_EQ(block_delete_pending, -1);
  EXPECT_EQ(count('X'), 0);  // the first reading ends at the slash
  block_delete_word = 0;      // BLOCK DELETE off: the second reading runs the words
  EXPECT_EQ(parse_block(block_at, program_memory), 0);
  EXPECT_EQ(block_delete_pending, 0);
  EXPECT_EQ(value('X'), 10000);
  block_delete_word = -1;     // on: both readings end at the slash
  block_word_values[letter_slot('X')] = 0;
  parse_block(block_at, program_memory);
  parse_block(block_at, program_memory);
  EXPECT_EQ(count('X'), 0);
  EXPECT_EQ(value('X'), 0);
}

TEST_F(BlockParser, TheIntegerCornerRadiusIsACornerRadius) {
  // Kept sound: ",R" stored as an integer must not be read as a block start and dropped.
  ASSERT_EQ(parse("G01 X1. ,R5 F10."), 0);
  EXPECT_EQ(block_word_counts[corner_slot], 1);
  // The lathe's ,R has no whole-number code: a whole number is whole units,
  // held in tenths for the lathe builders that take the corner.
  EXPECT_EQ(block_word_values[corner_slot], is_mill ? 5 : 500000);
}

TEST_F(BlockParser, ParseNextBlockLeavesTheResultInThePendingStopCode) {
  ASSERT_TRUE(store("X1. X2."));
  run_position = block_at;
  EXPECT_EQ(parse_next_block(), 0);
  EXPECT_EQ(pending_stop_code, ALARM_MULTIPLE_CODES);
}
