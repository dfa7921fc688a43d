// The LATHE block parser: its word routines (checks, scaling to tenths, the
// F scale, macro arguments, the display record), its G-code groups and
// defaults, the feed check, and lines as the editor stores them parsed with
// the LATHE rules.
#include "interpreter_support.h"

#include "executive/alarm_numbers.h"
#include "executive/machine_keys.h"
#include "executive/switch_bits.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/control/machine_functions.h"
#include "lathe/interpreter/lathe_parser.h"

namespace {

using LatheParser = interpreter_test;

void disable_axis(int16_t axis) { set_axis_parameter(KIND_SWITCHES, axis, axis_switches(axis) | SW_DISABLED); }

}  // namespace

TEST_F(LatheParser, StoreBlockWordChecksScalesAndStores) {
  struct row {
    char letter;
    int32_t value;
    int16_t item_class;
    bool metric;
    int32_t integer_f_scale;  // setting 77
    int16_t result;
    int32_t stored;  // when the result is 0
  };
  const row rows[] = {
      {'X', 123456, 48, true, 0, 0, 123460},    // (123456 + 5) / 10 = 12346, in tenths
      {'X', -123456, 48, true, 0, 0, -123460},  // halves away from zero, sign kept
      {'X', 10000, 32, false, 0, 0, 100000},    // 1. inch in tenths of 0.0001
      {'Z', 1000, 16, false, 0, 0, 100000},     // 1.000 stored as a metric decimal, read in inch
      {'U', 15, 32, true, 0, 0, 20},            // metric: (15 + 5) / 10 = 2, in tenths
      {'W', 8380001, 16, true, 0, ALARM_RANGE_ERROR, 0},
      {'D', 12345, 32, false, 0, 0, 12345},     // D is a length here, no tenths
      {'S', 100000000, 8, false, 0, ALARM_RANGE_ERROR, 0},
      {'S', 99999999, 8, false, 0, 0, 99999999},
      {'T', 303, 32, false, 0, ALARM_INVALID_ADDRESS_FORMAT, 0},
      {'N', 15, 32, false, 0, 0, 15},          // N may carry decimals
      {'G', 300, 8, false, 0, ALARM_RANGE_ERROR, 0},  // a G word wider than one byte
      {'G', 1, 32, false, 0, ALARM_INVALID_ADDRESS_FORMAT, 0},
      {'M', 3, 2, false, 0, 0, 3},
      {'A', 45000, 32, false, 0, ALARM_INVALID_ADDRESS_FORMAT, 0},
      {'P', 1000, 50, true, 0, 0, 1000},        // P keeps its metric value
      {'F', 50, 8, false, 2, 0, 50000},
      {'F', 50, 8, true, 2, 0, 5000},
      {'F', 50, 8, false, 0, 0, 50},
      {'F', 50, 8, false, 4, 0, 500},
      {'F', 8412345, 48, false, 0, 0, 8412345},  // a five-decimal F is stored as written
  };
  for (const row& r : rows) {
    SetUp();
    set_metric(r.metric);
    set_setting(SETTING_SCALE_INTEGER_F, r.integer_f_scale);
    c_axis_engaged = 1;
    int32_t values[letter_slot_count] = {};
    EXPECT_EQ(store_block_word(values, letter_slot(r.letter), r.value, r.item_class, 0), r.result)
        << r.letter << r.value;
    if (r.result == 0) EXPECT_EQ(values[letter_slot(r.letter)], r.stored) << r.letter << r.value;
    else EXPECT_EQ(values[letter_slot(r.letter)], 0) << "nothing is stored for a refused word";
  }
}

TEST_F(LatheParser, TheFWordCarriesItsScale) {
  struct row {
    uint8_t token;
    int16_t scale;
  };
  for (const row& r : {row{'F', 1}, row{'f', 1}, row{0x7B, 10}, row{0x7C, 10}, row{0x7D, 100}, row{0x7E, 100},
                       row{0x7F, 100}, row{0xE6, 1}}) {
    EXPECT_EQ(set_feed_word_scale(r.token), 0);
    EXPECT_EQ(feed_word_scale, r.scale) << int(r.token);
    int32_t values[letter_slot_count] = {};
    ASSERT_EQ(store_block_word(values, letter_slot('F'), 1234, 48, 0), 0);
    EXPECT_EQ(values[feed_scale_slot], r.scale) << int(r.token);
  }
}

TEST_F(LatheParser, AxisLettersNeedTheirAxis) {
  int32_t values[letter_slot_count] = {};
  // In polar interpolation X needs the C axis: its alarm even with X enabled.
  disable_axis(AXIS_C);
  modal_codes[GROUP_POLAR] = 112;
  EXPECT_EQ(store_block_word(values, letter_slot('X'), 10000, 32, 0), ALARM_C_AXIS_DISABLED);
  EXPECT_EQ(store_block_word(values, letter_slot('Z'), 10000, 32, 0), 0);
  modal_codes[GROUP_POLAR] = 113;
  EXPECT_EQ(store_block_word(values, letter_slot('X'), 10000, 32, 0), 0);
  EXPECT_EQ(store_block_word(values, letter_slot('C'), 90000, 16, 0), ALARM_C_AXIS_DISABLED);
  // An enabled C axis must be engaged.
  SetUp();
  c_axis_engaged = 0;
  EXPECT_EQ(is_c_axis_engaged(), 0);
  EXPECT_EQ(store_block_word(values, letter_slot('C'), 90000, 16, 0), ALARM_C_AXIS_NOT_ENGAGED);
  c_axis_engaged = 1;
  EXPECT_EQ(is_c_axis_engaged(), -1);
  EXPECT_EQ(store_block_word(values, letter_slot('C'), 90000, 16, 0), 0);
  EXPECT_EQ(values[letter_slot('C')], 90000);
}

TEST_F(LatheParser, AMacroCallKeepsItsOtherLettersRaw) {
  int32_t values[letter_slot_count] = {};
  EXPECT_EQ(store_block_word(values, letter_slot('L'), 3, 8, 1), 0);
  EXPECT_EQ(values[letter_slot('L')], 3);
  EXPECT_EQ(store_block_word(values, letter_slot('L'), 30000, 32, 1), ALARM_ILLEGAL_G65_PARAMETER);
  EXPECT_EQ(store_block_word(values, letter_slot('X'), 10000, 32, 1), ALARM_ILLEGAL_G65_PARAMETER);
}

TEST_F(LatheParser, MacroArgumentsTakeTheFormOfTheirWord) {
  struct row {
    char letter;
    uint8_t token;
    int32_t value;
    int16_t item_class;
    float local;
  };
  const row rows[] = {
      {'X', 'X', 15000, 32, 1.5f},
      {'H', 'H', 15000, 32, 1.5f},      // the LATHE's H is a decimal argument
      {'F', 0x7B, 8412345, 48, 84.12345f},
      {'F', 0x7D, 8412345, 48, 8.412345f},
      {'S', 's', 1200, 8, 1200.0f},
      {'A', 'a', 45000, 16, 45.0f},
  };
  for (const row& r : rows) {
    SetUp();
    block_word_codes[letter_slot(r.letter)] = r.token;
    const int16_t local = macro_argument_numbers[letter_slot(r.letter)];
    ASSERT_EQ(store_macro_argument(local, r.value, letter_slot(r.letter), r.item_class), 0) << r.letter;
    EXPECT_FLOAT_EQ(macro_local_vars[macro_local_level + 1][local], r.local) << r.letter << int(r.token);
  }
  EXPECT_EQ(store_macro_argument(0, 1, letter_slot('G'), 8), ALARM_ILLEGAL_G65_PARAMETER);
}

TEST_F(LatheParser, TheDisplayRecordHoldsTheFScaleAndEndsAt172Bytes) {
  clear_display_record();
  block_word_values[letter_slot('F')] = 8412345;
  block_word_values[feed_scale_slot] = 10;
  ASSERT_EQ(record_display_word(letter_slot('F')), 0);
  EXPECT_EQ(display_record_length, 7);
  int16_t scale = 0;
  std::memcpy(&scale, display_records[motion_queue_write_index.load()] + 5, 2);
  EXPECT_EQ(scale, 10);
  display_record_length = 165;  // 165 + 7 = 172 still fits
  EXPECT_EQ(record_display_word(letter_slot('X')), 0);
  display_record_length = 166;
  EXPECT_EQ(record_display_word(letter_slot('X')), -1);
}

TEST_F(LatheParser, G10TakesNoRepeatCount) {
  struct row {
    const char* line;
    int32_t repeats;
  };
  for (const row& r : {row{"G10 L2 P1 X1.", 1}, row{"M08 L3", 3}, row{"M08", 1}}) {
    SetUp();
    ASSERT_EQ(parse(r.line), 0) << r.line;
    EXPECT_EQ(block_repeat_count, r.repeats) << r.line;
  }
}

TEST_F(LatheParser, CheckFeedRate) {
  struct row {
    int16_t feed_mode;  // group 5
    int16_t flag;
    int32_t feed;
    int32_t speed;
    bool metric;
    int16_t result;
  };
  const row rows[] = {
      {98, 0, 0, 0, false, -ALARM_NO_FEED_RATE},
      {98, 1, 0, 500, false, -ALARM_NO_FEED_RATE},
      {98, 0, 6500000, 0, false, 0},                       // 650 in/min, the limit
      {98, 0, 6500001, 0, false, -ALARM_EXCEEDED_MAX_FEEDRATE},
      {98, 0, 6500001, 0, true, 0},                        // metric: 650 x 25400
      {98, 0, 16510001, 0, true, -ALARM_EXCEEDED_MAX_FEEDRATE},
      {99, 1, 100, 0, false, -ALARM_NO_SPINDLE_SPEED},
      {99, 0, 100, 0, false, 0},
      {99, 1, 100, 1000, false, 1},
      {99, 0, 10000, 651, false, -ALARM_EXCEEDED_MAX_FEEDRATE},  // 1 in/rev at 651 rpm
  };
  for (const row& r : rows) {
    SetUp();
    set_metric(r.metric);
    modal_codes[GROUP_FEED_MODE] = r.feed_mode;
    feed_word_scale = 1;
    EXPECT_EQ(check_feed_rate(r.flag, r.feed, r.speed), r.result) << r.feed << " " << r.speed;
  }
  // The F scale divides the feed first: a six-decimal 0.123456 in/rev at 1000 rpm is 123 in/min.
  modal_codes[GROUP_FEED_MODE] = 99;
  feed_word_scale = 100;
  EXPECT_EQ(check_feed_rate(0, 123456, 1000), 0);
}

TEST_F(LatheParser, BlocksGiveTheirAlarms) {
  struct row {
    const char* line;
    bool metric;
    int16_t alarm;
  };
  const row rows[] = {
      {"G20", true, ALARM_INCH_NOT_SELECTED},
      {"G21", false, ALARM_METRIC_NOT_SELECTED},
      {"G01 G02 X1. Z1.", false, ALARM_MULTIPLE_CODES},
      {"X1. X2.", false, ALARM_MULTIPLE_CODES},
      {"X1. DO1", false, ALARM_COMMAND_ON_DO_END_LINE},
      {"END1", false, ALARM_END_WITH_NO_DO},
      {"G99 G01 X1. F0", false, ALARM_NO_FEED_RATE},
      {"G98 G01 X1. F651.", false, ALARM_EXCEEDED_MAX_FEEDRATE},
      {"G98 G01 X1. F650.", false, 0},
      {"G28 V0", false, ALARM_AUX_AXIS_DISABLED},
      {"G07", false, ALARM_INVALID_G_CODE},
      {"T99", false, ALARM_INVALID_TOOL_OFFSET},  // offset 99: more than the 50 offsets
      {"T1301", false, ALARM_INVALID_TOOL_NUMBER},  // tool 13: more than the turret's stations
  };
  for (const row& r : rows) {
    SetUp();
    set_metric(r.metric);
    EXPECT_EQ(parse(r.line), r.alarm) << r.line;
  }
}

TEST_F(LatheParser, G113UnderToolNoseCompensationIsRefused) {
  modal_codes[GROUP_CUTTER_COMP] = 41;
  EXPECT_EQ(parse("G113"), ALARM_G112_ENDS_WITHOUT_CANCEL_COMP);
  SetUp();
  modal_codes[GROUP_CUTTER_COMP] = 40;
  EXPECT_EQ(parse("G113"), 0);
}

TEST_F(LatheParser, AnExpressionValueIsInTenthsAsALiteralIs) {
  // The parser stores X#100 in tenths, as a literal X; a block of the motion
  // group keeps them so for the lathe move builders.
  for (bool metric : {false, true}) {
    SetUp();
    set_metric(metric);
    write_macro_variable(100, 1.5f);
    ASSERT_EQ(parse("X#100"), 0);
    const int32_t by_expression = value('X');
    ASSERT_EQ(parse("X1.5"), 0);
    EXPECT_EQ(by_expression, value('X')) << metric;
    EXPECT_EQ(by_expression, metric ? 15000 : 150000) << metric;
  }
}

TEST_F(LatheParser, EWithoutFRunsAsTheFeed) {
  ASSERT_EQ(parse("G99 G01 Z-1. E0.01"), 0);
  EXPECT_EQ(count('F'), 1);
  EXPECT_EQ(value('F'), 100);
  EXPECT_EQ(block_word_values[feed_scale_slot], 1);
  EXPECT_NE(block_axis_mask & letter_bit('F'), 0);
  // With an F the E stays a lead.
  ASSERT_EQ(parse("G99 G01 Z-2. F0.02 E0.01"), 0);
  EXPECT_EQ(value('F'), 200);
}

TEST_F(LatheParser, TSubroutineCallsO9000OutsideIt) {
  set_parameter_by_number(209, common_switch_2() | LCS2_T_SUBROUTINE);
  ASSERT_NE(common_switch_2() & LCS2_T_SUBROUTINE, 0);
  ASSERT_EQ(parse("T0303"), 0);
  EXPECT_EQ(count('T'), 0);
  EXPECT_EQ(count('M'), 1);
  EXPECT_EQ(value('M'), 98);
  EXPECT_EQ(value('P'), 9000);
  float t = 0;
  ASSERT_EQ(read_macro_variable(149, &t), 0);
  EXPECT_FLOAT_EQ(t, 303.0f);
  // Inside O9000 the T word is a tool (of a 12-station turret).
  set_parameter_by_number(65, 12);
  const int32_t kept = program_numbers[current_program];
  program_numbers[current_program] = 9000;
  ASSERT_EQ(parse("T0303"), 0);
  EXPECT_EQ(count('T'), 1);
  EXPECT_EQ(count('M'), 0);
  program_numbers[current_program] = kept;
}

TEST_F(LatheParser, MacroStatements) {
  write_macro_variable(1, 1.0f);
  ASSERT_EQ(parse("IF [#1 EQ 1] GOTO 100"), 0);
  EXPECT_EQ(count('M'), 1);
  EXPECT_EQ(value('M'), 99);
  EXPECT_EQ(value('P'), 100);
  write_macro_variable(1, 0.0f);
  ASSERT_EQ(parse("IF [#1 EQ 1] GOTO 100"), 0);
  EXPECT_EQ(count('M'), 0);
  write_macro_variable(1, 5.0f);
  ASSERT_EQ(parse("WHILE [#1 LT 3] DO1"), 0);
  EXPECT_EQ(loop_jump_mode, 1);
  EXPECT_EQ(loop_jump_label, 1);
  // A block-delete slash: the first reading stops there, the second obeys the switch.
  block_delete_word = -1;
  ASSERT_EQ(parse("/ X1."), 0);
  EXPECT_EQ(block_delete_pending, -1);
  EXPECT_EQ(count('X'), 0);
  ASSERT_EQ(parse_block(block_at, program_memory), 0);
  EXPECT_EQ(block_delete_pending, 0);
  EXPECT_EQ(count('X'), 0);
}

TEST_F(LatheParser, GCodesBelongToTheLatheGroups) {
  struct row {
    int16_t code;
    int16_t group;  // -1 no G code
  };
  const row rows[] = {
      {0, 1},   {3, 1},    {32, 1},   {90, 1},   {92, 1},   {94, 1},   {4, 0},    {5, 0},    {9, 0},
      {10, 0},  {28, 0},   {50, 0},   {51, 0},   {53, 0},   {65, 0},   {70, 0},   {73, 0},   {77, 0},
      {103, 0}, {105, 0},  {159, 0},  {187, 0},  {196, 0},  {17, 2},   {18, 2},   {19, 2},   {112, 4},
      {113, 4}, {98, 5},   {99, 5},   {20, 6},   {21, 6},   {40, 7},   {42, 7},   {43, 8},   {49, 8},
      {80, 9},  {83, 9},   {84, 9},   {95, 9},   {184, 9},  {54, 12},  {59, 12},  {110, 12}, {111, 12},
      {114, 12}, {129, 12}, {154, 12}, {96, 13},  {97, 13},  {61, 15},  {64, 15},  {14, 17},  {15, 17},
      // MILL codes the LATHE has not: G91 (group 3 always holds 90), G93, G12, G60, G68, G107, G141, G150.
      {91, -1}, {93, -1},  {12, -1},  {60, -1},  {68, -1},  {107, -1}, {141, -1}, {150, -1}, {7, -1},
  };
  // The MILL's scaling-and-rotation switch takes nothing away: G50 and G51 are other codes here.
  ASSERT_EQ(common_switch_1() & CS1_ENABLE_ROT_AND_SCALING, 0);
  reset_modal_codes();
  for (const row& r : rows) EXPECT_EQ(gcode_group_table[r.code], r.group) << "G" << r.code;
}

TEST_F(LatheParser, ResetGivesTheLatheDefaults) {
  // Setting 56 gives every group its default back.
  set_setting(SETTING_M30_RESTORE_DEFAULT_G, 1);
  for (int16_t g = 0; g < modal_group_count; ++g) modal_codes[g] = modal_codes_kept[g] = 7;
  reset_modal_codes();
  const int16_t expected[modal_group_count] = {-1, 0, 18, 90, 113, 99, 20, 40, -1, 80,
                                               -1, -1, 54, 97, -1, 64, -1, -1, -1, -1};
  for (int16_t g = 0; g < modal_group_count; ++g) EXPECT_EQ(modal_codes[g], expected[g]) << "group " << g;
  // Without it the motion, feed mode and work offset groups keep what the machine executed.
  set_setting(SETTING_M30_RESTORE_DEFAULT_G, 0);
  modal_codes_kept[GROUP_MOTION] = 1, modal_codes[GROUP_MOTION] = 90;
  modal_codes_kept[GROUP_FEED_MODE] = 98, modal_codes[GROUP_FEED_MODE] = 99;
  modal_codes_kept[GROUP_CUTTER_COMP] = 42;
  modal_codes_kept[GROUP_CONSTANT_SURFACE_SPEED] = 96;
  reset_modal_codes();
  EXPECT_EQ(modal_codes[GROUP_MOTION], 1);
  EXPECT_EQ(modal_codes[GROUP_FEED_MODE], 98);
  EXPECT_EQ(modal_codes[GROUP_CUTTER_COMP], 40);
  EXPECT_EQ(modal_codes[GROUP_CONSTANT_SURFACE_SPEED], 97);
}

TEST_F(LatheParser, BlocksReadByTheLatheGroups) {
  struct row {
    const char* line;
    int16_t alarm;
    int16_t group, code;  // a group the block sets, when the result is 0
  };
  const row rows[] = {
      {"G90 X1. Z-1. F0.01", 0, GROUP_MOTION, 90},  // the turning cycle is a motion code
      {"G92 X1. Z-1. F0.05", 0, GROUP_MOTION, 92},
      {"G32 Z-1. F0.05", 0, GROUP_MOTION, 32},
      {"G00 G90 X1.", ALARM_MULTIPLE_CODES, 0, 0},  // two motion codes
      {"G91 X1.", ALARM_INVALID_G_CODE, 0, 0},
      {"G98 G01 X1. F10.", 0, GROUP_FEED_MODE, 98},
      {"G96 S200", 0, GROUP_CONSTANT_SURFACE_SPEED, 96},
      {"G112", 0, GROUP_POLAR, 112},
      {"G71 P10 Q20 U0.01 W0.005 D0.1", 0, GROUP_NONMODAL, 71},
      {"G70 G71", ALARM_MULTIPLE_CODES, 0, 0},
      {"G55", 0, GROUP_WORK_OFFSET, 55},
  };
  for (const row& r : rows) {
    SetUp();
    EXPECT_EQ(parse(r.line), r.alarm) << r.line;
    if (r.alarm == 0) EXPECT_EQ(modal_codes[r.group], r.code) << r.line;
    EXPECT_EQ(modal_codes[GROUP_DISTANCE], 90) << r.line;
  }
}

TEST_F(LatheParser, LongFeedAndLeadItemsAreReadAsTheFWord) {
  // Five or six decimals give the codes 0x7B-0x7F; the parser reads each as F
  // with its scale, and a macro call's E argument keeps its letter.
  ASSERT_EQ(parse("G99 G01 Z-1. F0.12345"), 0);
  EXPECT_EQ(count('F'), 1);
  EXPECT_EQ(value('F'), 12345);
  EXPECT_EQ(block_word_values[feed_scale_slot], 10);
  ASSERT_EQ(parse("G99 G01 Z-1. F0.123456"), 0);
  EXPECT_EQ(value('F'), 123456);
  EXPECT_EQ(block_word_values[feed_scale_slot], 100);
  ASSERT_EQ(parse("G32 Z-1. E0.06250"), 0);
  EXPECT_EQ(count('F'), 1);
  EXPECT_EQ(count('E'), 0);
  EXPECT_EQ(value('F'), 6250);
  EXPECT_EQ(parse("G32 Z-1. F0.1 E0.06250"), ALARM_MULTIPLE_CODES);
  ASSERT_EQ(parse("G65 P9000 E0.06250"), 0);
  EXPECT_EQ(count('F'), 0);
}

TEST_F(LatheParser, ARotaryCByExpressionEqualsItsLiteral) {
  for (bool metric : {false, true}) {
    SetUp();
    set_metric(metric);
    set_axis_parameter(KIND_SWITCHES, AXIS_C, axis_switches(AXIS_C) | LSW_ROTARY_AXIS);
    c_axis_engaged = 1;
    write_macro_variable(100, 90.5f);
    ASSERT_EQ(parse("C90.5"), 0);
    const int32_t literal = value('C');
    ASSERT_EQ(parse("C#100"), 0);
    EXPECT_EQ(value('C'), literal) << (metric ? "metric" : "inch");
  }
}

TEST_F(LatheParser, M17AndM18SetTheTurretDirection) {
  turret_direction_mode = 0;
  ASSERT_EQ(parse("M18"), 0);
  EXPECT_EQ(turret_direction_mode, 18);
  ASSERT_EQ(parse("M17"), 0);
  EXPECT_EQ(turret_direction_mode, 17);
  ASSERT_EQ(parse("M08"), 0);
  EXPECT_EQ(turret_direction_mode, 17);
}
