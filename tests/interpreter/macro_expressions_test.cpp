// Macro expressions as programs write them: values, precedence, the vacant
// rule, every refusal, ROUND's resolution inside an address, the limits of the
// two stacks and the keyword recognisers of the tokeniser and the editor.
#include <cmath>
#include <cstring>
#include <vector>

#include "executive/alarm_numbers.h"
#include "interpreter/macro_expressions.h"
#include "interpreter_support.h"

namespace {

// Runs an expression through the whole path of tokeniser, block parser and evaluator by assigning
// it to #100, then reads the variable back.
struct MacroExpressions : interpreter_test {
  // Parses "#100=" + expression; the parser's result, the value in *value.
  static int16_t assign(const std::string& expression, float* value) {
    // The -1 is a marker: if the expression is refused, #100 still holds it, which lets the
    // refusal test show that nothing was written.
    write_macro_variable(100, -1.0f);
    const int16_t r = parse("#100=" + expression);
    read_macro_variable(100, value);
    return r;
  }
};

// Copies the float's bytes in memory order, which avoids aliasing trouble; i must be 0 to 3.
uint8_t byte_of(float f, int i) {
  uint8_t b[4];
  std::memcpy(b, &f, 4);
  return b[i];
}
// Appends a number as the six-byte item the evaluator reads: '$', 255, then the four bytes of the
// float. For 1.0 that is '$', 255, 0, 0, 128, 63 on a little-endian machine.
void real(std::vector<uint8_t>& v, float f) {
  for (uint8_t b : {uint8_t('$'), uint8_t(255), byte_of(f, 0), byte_of(f, 1), byte_of(f, 2), byte_of(f, 3)})
    v.push_back(b);
}

// Several rows settle a choice of rule. MOD takes the sign of its left operand, so -5 MOD 3 is -2.
// ROUND takes halves away from zero and FIX cuts towards zero. Angles are in degrees. In [1 LT 2 +
// 1] the sum binds first, giving 1 LT 3 = 1; comparing first would give 2. A vacant #1 equals #0,
// yet counts as 0 in [#1+1].
TEST_F(MacroExpressions, ValuesOfTheExpressionTable) {
  struct row {
    const char* expression;
    float expected;
  } rows[] = {
      {"[1+2*3]", 7.0f},         {"[[1+2]*3]", 9.0f},     {"[2--3]", 5.0f},        {"[2- -3]", 5.0f},
      {"[5 MOD -3]", 2.0f},      {"[-5 MOD 3]", -2.0f},   {"[#1 EQ #0]", 1.0f},    {"[#1+1]", 1.0f},
      {"[#1 NE #0]", 0.0f},      {"SIN[90]", 1.0f},       {"COS[0]", 1.0f},        {"ATAN[1]", 45.0f},
      {"ASIN[1]", 90.0f},        {"SQRT[16]", 4.0f},      {"ABS[-2.5]", 2.5f},     {"FIX[-2.7]", -2.0f},
      {"ROUND[1.23456]", 1.0f},  {"ROUND[-1.5]", -2.0f},  {"[6 AND 3]", 2.0f},     {"[6 OR 3]", 7.0f},
      {"[6 XOR 3]", 5.0f},       {"[3 GT 2]", 1.0f},      {"[2 GE 3]", 0.0f},      {"[1 LT 2 + 1]", 1.0f},
      {"[10/4]", 2.5f},          {"-[2+3]", -5.0f},       {"[2*ABS[-3]+1]", 7.0f},
  };
  for (const row& r : rows) {
    // The tolerance is for functions such as SIN and ATAN, whose float results need not be exact.
    float v;
    ASSERT_EQ(assign(r.expression, &v), 0) << r.expression;
    EXPECT_NEAR(v, r.expected, 1e-5f) << r.expression;
  }
}

TEST_F(MacroExpressions, RefusalsGiveTheirAlarms) {
  struct row {
    const char* expression;
    int16_t alarm;
  } rows[] = {
      {"ASIN[2]", ALARM_ILLEGAL_FUNCTIONAL_PARAMETER}, {"ACOS[-1.5]", ALARM_ILLEGAL_FUNCTIONAL_PARAMETER},
      {"SQRT[-1]", ALARM_ILLEGAL_FUNCTIONAL_PARAMETER}, {"[7/0]", ALARM_DIVISION_BY_ZERO},
      {"[7 MOD 0.4]", ALARM_DIVISION_BY_ZERO},          {"[1 2]", ALARM_OPERATOR_EXPECTED},
      {"[*2]", ALARM_TERM_EXPECTED},                    {"[1+[2]", ALARM_UNBALANCED_BRACKETS},
      {"[1+]", ALARM_TERM_EXPECTED},                    {"#[20000]", ALARM_ILLEGAL_MACRO_VARIABLE},
  };
  for (const row& r : rows) {
    float v;
    // Storing the line first separates the two kinds of refusal: parse gives -1 when the tokeniser
    // rejects a line, so this assertion shows that the alarm below comes from evaluation.
    ASSERT_TRUE(store("#100=" + std::string(r.expression))) << r.expression;
    EXPECT_EQ(assign(r.expression, &v), r.alarm) << r.expression;
    EXPECT_EQ(v, -1.0f) << r.expression << ": nothing is written";
  }
}

TEST_F(MacroExpressions, BadStartsAndSecondAssignments) {
  // Items built by hand where the tokeniser would not write them.
  const uint8_t starts_with_a_value[] = {'$', 255, 0, 0, 128, 63};  // 1.0 with nothing before it
  // The evaluator takes its reading position through this pointer and may move it, so it goes back
  // to 0 before each new item list.
  int32_t at = 0;
  float v;
  EXPECT_EQ(evaluate_macro_expression(starts_with_a_value, &at, &v, 1.0f, 1), ALARM_NOT_FIRST_TERM);
  // An assignment target is '=' followed by the variable number with its low byte first: 100, 0, 0
  // is #100. The second target in the list must be refused even though no value stands between
  // them.
  const uint8_t two_targets[] = {'=', 100, 0, 0, '=', 101, 0, 0, ';', 0};
  at = 0;
  EXPECT_EQ(evaluate_macro_expression(two_targets, &at, &v, 1.0f, 0), ALARM_TOO_MANY_ASSIGNMENTS);
  // Here the target follows an open bracket, so it is no longer the first item of the expression.
  const uint8_t late_target[] = {'[', 0, '=', 101, 0, 0, ';', 0};
  at = 0;
  EXPECT_EQ(evaluate_macro_expression(late_target, &at, &v, 1.0f, 1), ALARM_NOT_EXPECTED_OR_THEN_REQUIRED);
}

TEST_F(MacroExpressions, VacantStaysVacantWhereItIsCopiedOrCompared) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  write_macro_variable(2, MACRO_VACANT);
  float v;
  ASSERT_EQ(assign("#2", &v), 0);
  // An exact comparison works because MACRO_VACANT is equal to itself; a NaN would fail here.
  EXPECT_EQ(v, MACRO_VACANT);
  ASSERT_EQ(assign("#0", &v), 0);
  EXPECT_EQ(v, MACRO_VACANT);
  // Arithmetic reads the vacant #2 as 0, so 0 * 2 + 3 is 3. The same rule keeps Y below: 0 + 1.
  // inch is 10000 in units of 0.0001, while the lone #2 drops X.
  ASSERT_EQ(assign("#2*2+3", &v), 0);
  EXPECT_EQ(v, 3.0f);
  // An address word whose expression is a lone vacant variable is dropped.
  ASSERT_EQ(parse("G00 X[#2] Y[#2+1.]"), 0);
  EXPECT_EQ(count('X'), 0);
  EXPECT_EQ(count('Y'), 1);
  EXPECT_EQ(value('Y'), 10000);
}

TEST_F(MacroExpressions, ComputedVariableNumbers) {
  write_macro_variable(3, 7.0f);
  // The bracket is evaluated before the target is chosen: 100 + 7 names #107. The assignment
  // further down reads that same variable through #[107], so it depends on this write: 2.5 * 2 =
  // 5.
  ASSERT_EQ(parse("#[100+#3]=2.5"), 0);
  float v;
  read_macro_variable(107, &v);
  EXPECT_EQ(v, 2.5f);
  ASSERT_EQ(assign("#[107]*2", &v), 0);
  EXPECT_EQ(v, 5.0f);
}

TEST_F(MacroExpressions, RoundTakesTheResolutionOfItsAddress) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(parse("G00 X[ROUND[1.23456]]"), 0);
  EXPECT_EQ(value('X'), 12346);  // inch: 1.2346
  // The units must change before the next parse, because both tokenising and scaling use the
  // setting in force at that moment.
  set_metric(true);
  ASSERT_EQ(parse("G00 X[ROUND[1.23456]]"), 0);
  EXPECT_EQ(value('X'), 1235);  // metric: 1.235 mm
  // The rotary A rounds to thousandths: 10.12345 becomes 10.123, stored as 10123.
  ASSERT_EQ(parse("G00 A[ROUND[10.12345]]"), 0);
  EXPECT_EQ(value('A'), 10123);
  float v;
  // Without an address letter there is no resolution to follow, so ROUND goes to the nearest whole
  // number.
  ASSERT_EQ(assign("ROUND[1.23456]", &v), 0);
  EXPECT_EQ(v, 1.0f);
}

TEST_F(MacroExpressions, AnAssignmentIsNotMadeUnderAFalseCondition) {
  write_macro_variable(101, 4.0f);
  // A false condition is no error: the parser returns 0 and simply leaves #101 at 4.
  ASSERT_EQ(parse("IF [1 EQ 2] THEN #101=9"), 0);
  float v;
  read_macro_variable(101, &v);
  EXPECT_EQ(v, 4.0f);
  ASSERT_EQ(parse("IF [1 EQ 1] THEN #101=9"), 0);
  read_macro_variable(101, &v);
  EXPECT_EQ(v, 9.0f);
  // A block may hold one assignment only, even when both are valid by themselves.
  EXPECT_EQ(parse("#101=1 #102=2"), ALARM_TOO_MANY_ASSIGNMENTS);
}

TEST_F(MacroExpressions, ARefusedWriteIsAlarm522) {
  float v;
  // Zero is accepted by an ordinary variable, so the refusals below come from the variable being
  // written, not from the value alone.
  EXPECT_EQ(assign("0", &v), 0);
  EXPECT_EQ(parse("#3003=0.5"), ALARM_ILLEGAL_ASSIGNMENT);
  // A flute count of 0 (MILL); a stored cell the value does not fit (LATHE, which has no #1601).
  EXPECT_EQ(parse(is_mill ? "#1601=0" : "#1064=40000"), ALARM_ILLEGAL_ASSIGNMENT);
}

TEST_F(MacroExpressions, ASequenceLongerThanAnyBlockIsRefusedAtTheStacks) {
  // 300 open brackets, then a value: far more than a block can hold.
  std::vector<uint8_t> items = {'=', 100, 0, 0};
  // Each bracket is two bytes, so the list runs to 612 bytes. A framed block gives its length in
  // one byte, which is why the items go straight to the evaluator.
  for (int i = 0; i < 300; ++i) items.insert(items.end(), {'[', 0});
  real(items, 1.0f);
  items.insert(items.end(), {';', 0});
  int32_t at = 0;
  float v;
  const int16_t r = evaluate_macro_expression(items.data(), &at, &v, 1.0f, 0);
  // Either stack may be reported as full first, so both alarms are accepted. What matters is that
  // neither top passes the last slot, macro_stack_size - 1.
  EXPECT_TRUE(r == ALARM_OPERAND_STACK_ERROR || r == ALARM_VALUE_STACK_ERROR) << r;
  EXPECT_LE(macro_operator_top, macro_stack_size - 1);
  EXPECT_LE(macro_value_top, macro_stack_size - 1);
  // 300 unary minus signs in a row.
  items = {'=', 100, 0, 0};
  // Minus signs wait for an operand and put no value on the stack, so only the operator stack can
  // fill and just one alarm is right.
  for (int i = 0; i < 300; ++i) items.insert(items.end(), {'!', 8});
  real(items, 1.0f);
  items.insert(items.end(), {';', 0});
  at = 0;
  EXPECT_EQ(evaluate_macro_expression(items.data(), &at, &v, 1.0f, 0), ALARM_OPERAND_STACK_ERROR);
  EXPECT_LE(macro_operator_top, macro_stack_size - 1);
  // The deepest nesting a stored block can hold still evaluates.
  items = {'=', 100, 0, 0};
  // A hundred nested pairs must pass without a stack alarm, which sets a lower bound on the room
  // macro_stack_size has to give.
  for (int i = 0; i < 100; ++i) items.insert(items.end(), {'[', 0});
  real(items, 3.0f);
  for (int i = 0; i < 100; ++i) items.insert(items.end(), {']', 0});
  items.insert(items.end(), {';', 0});
  at = 0;
  ASSERT_EQ(evaluate_macro_expression(items.data(), &at, &v, 1.0f, 0), 0);
  EXPECT_EQ(v, 3.0f);
}

TEST_F(MacroExpressions, ScaleConversionsFollowTheLetterClass) {
  int32_t out;
  // The letter picks the scale: X in inch gives 1.23456 * 10000, rounded to 12346; A gives
  // thousandths, so -1.5 is -1500; T rounds to a whole number, 2.5 to 3. N is refused with -1.
  ASSERT_EQ(scale_address_value_to_int(1.23456f, 'X', &out), 0);
  EXPECT_EQ(out, 12346);
  ASSERT_EQ(scale_address_value_to_int(-1.5f, 'A', &out), 0);
  EXPECT_EQ(out, -1500);
  ASSERT_EQ(scale_address_value_to_int(2.5f, 'T', &out), 0);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(scale_address_value_to_int(1.0f, 'N', &out), -1);
  float f;
  ASSERT_EQ(scale_address_value_to_float(1500, 'P' + 128 + 1 - 1, &f, 0), 0);  // a P with decimals: thousandths
  EXPECT_FLOAT_EQ(f, 1.5f);
  // A P given by a variable (code 'P' + 128) or an expression is the integer
  // it holds: M98 P#1, G65 P#1 and G10 P#1 name program, macro and row.
  ASSERT_EQ(scale_address_value_to_int(9351.0f, 'P' + 128, &out), 0);
  // The two conversions are not inverses for this code: to float it divides 1500 by 1000, but to
  // integer it keeps 9351 unscaled. Scaling here would send M98 P#1 to the wrong program.
  EXPECT_EQ(out, 9351);
}

TEST_F(MacroExpressions, KeywordRecognisers) {
  struct row {
    const char* text;
    int16_t token;
    int16_t taken;
  } words[] = {
      {"EQ", 9, 2},    {"ne", 10, 2},   {"GE1", 11, 2},    {"GT", 12, 2},     {"LE", 13, 2},   {"LT", 14, 2},
      {"AND", 15, 3},  {"MOD", 16, 3},  {"OR", 17, 2},     {"XOR", 18, 3},    {"PCLOS", 19, 5}, {"POPEN", 20, 5},
      {"#", 22, 1},    {"ABS", 23, 3},  {"ACOS", 24, 4},   {"ASIN", 25, 4},   {"ATAN", 26, 4},  {"COS", 27, 3},
      {"ROUND", 28, 5}, {"SIN", 29, 3}, {"SQRT", 30, 4},   {"TAN", 31, 3},    {"FIX", 32, 3},  {"DPRNT", 33, 5},
      {"AN", 0, 0},    {"X", 0, 0},     {"GX", 0, 0},      {"SI", 0, 0},
  };
  for (const row& r : words) {
    // Starting at -1 shows that the matcher itself writes 0 when nothing matches. A match ignores
    // case and needs only the start of the text: GE1 takes two characters and leaves the 1.
    int16_t taken = -1;
    EXPECT_EQ(match_macro_keyword(r.text, int16_t(std::strlen(r.text)), &taken), r.token) << r.text;
    EXPECT_EQ(taken, r.taken) << r.text;
  }
  struct line_row {
    const char* text;
    int16_t token;
    int16_t taken;
  } lines[] = {{"SIN [90]", 29, 5}, {"SIN90", 0, 0}, {"EQ 2", 9, 2}, {"#[1]", 22, 2}};
  // In a line a function name needs its bracket, and the bracket counts as taken: "SIN [90]" takes
  // three letters, a space and '[', which is 5. SIN90 is therefore no keyword, while an operator
  // such as EQ takes just its letters.
  for (const line_row& r : lines) {
    // This matcher and the statement matcher read the shared token_text_buffer from the given
    // index, so the text must be copied there before the call.
    std::strcpy(token_text_buffer, r.text);
    int16_t taken = -1;
    EXPECT_EQ(match_macro_keyword_in_line(0, int16_t(std::strlen(r.text)), &taken), r.token) << r.text;
    EXPECT_EQ(taken, r.taken) << r.text;
  }
  struct statement_row {
    const char* text;
    int16_t keyword;
  } statements[] = {{"if[", 1},     {"THEN", 2},    {"WH[", 3},      {"WHILE", 4},  {"GOTO10", 6}, {"GOTO #5", 9},
                    {"GOTO#[1]", 10}, {"GOTO [1]", 10}, {"DO1", 7},    {"END 2", 8},  {"DOX", 0},    {"I", 0},
                    {"GOTOX", 0}};
  // GOTO has three codes by the form of its target: 6 for a plain number, 9 for a variable, 10 for
  // a bracketed expression, with or without '#'. DO and GOTO before a letter such as X are not
  // keywords.
  for (const statement_row& r : statements) {
    std::strcpy(token_text_buffer, r.text);
    int16_t taken = 0;
    EXPECT_EQ(match_statement_keyword(0, int16_t(std::strlen(r.text)), &taken), r.keyword) << r.text;
  }
  int16_t i = 0;
  // Found is -1 and not found is 0; the position comes back through the pointer. The search
  // ignores case, so 'c' matches the C at index 2.
  EXPECT_EQ(find_char_index("ABC", 'c', &i), -1);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(find_char_index("ABC", 'D', &i), 0);
}

}  // namespace
