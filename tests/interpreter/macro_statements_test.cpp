// Macro statements in running programs: WHILE loops, IF with GOTO, the loop
// alarms, G65 arguments in the called macro's locals, nested macro calls, a
// computed G code outside the group table and the #3000/#3006 stops.
#include <cstring>

#include "../support/temp_dir.h"
#include "calls_support.h"
#include "emulator/memory_images.h"
#include "executive/alarm_numbers.h"
#include "interpreter/macro_variables.h"
#include "interpreter/subprogram_calls.h"

namespace {

using MacroStatements = calls_test;

// A failed read is reported here, but the caller still gets 0.0, so a test that expects zero
// relies on the check inside this helper.
float var(int32_t n) {
  float v = 0.0f;
  EXPECT_EQ(read_macro_variable(n, &v), 0) << "#" << n;
  return v;
}

// Collects the end points of the moves on one axis, in order. A record whose kind for the axis is
// not above zero adds nothing, so an empty result means no block moved that axis. Targets are in
// ten-thousandths: X1. gives 10000.
std::vector<int32_t> ends(const std::vector<motion_block_rec>& trace, int16_t axis) {
  std::vector<int32_t> out;
  for (const motion_block_rec& r : calls_test::moves(trace))
    if (r.kind[axis] > 0) out.push_back(r.target[axis]);
  return out;
}

// The loop adds 1 until #100 LT 10 fails, so X#100 is read with #100 at 10 and its target is 10 x
// 10000 = 100000. One move in the trace also shows that the block after END1 ran once.
TEST_F(MacroStatements, AWhileLoopCountsToTenAndTheCountSurvivesTheMemoryImages) {
  load("%\nO00001\n#100=0\nWHILE [#100 LT 10] DO1\n#100=#100+1\nEND1\nG00 X#100\nM30\n%\n");
  start(1);
  std::vector<motion_block_rec> trace;
  step(400, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(var(100), 10.0f);
  EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{100000}));
  // The common variables are kept in the battery-backed image.
  temp_dir dir(true);
  ASSERT_NE(save_memory_images(), 0);
  // Wiping the image after the save makes the zero read below certain, so the 10 read at the end
  // can have come from the load alone.
  std::memset(bbu_image, 0, bbu_area_size);
  EXPECT_EQ(var(100), 0.0f);
  EXPECT_EQ(load_memory_images() & 1, 1);
  EXPECT_EQ(var(100), 10.0f);
}

TEST_F(MacroStatements, IfWithATrueConditionJumps) {
  load("%\nO00002\n#1=1\nIF [#1 GT 0] GOTO20\nG00 X1.\nN20 G00 Y2.\nIF [#1 GT 5] GOTO30\nG00 X3.\nN30 M30\n%\n");
  start(2);
  std::vector<motion_block_rec> trace;
  step(100, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(ends(trace, AXIS_X), (std::vector<int32_t>{30000}));  // X1. was jumped over, X3. was not
  EXPECT_EQ(ends(trace, AXIS_Y), (std::vector<int32_t>{20000}));
}

// The condition is false at once, so the control has to look for an END1 to continue after. The
// program has none, and the search ends in the alarm. No X move may appear, since the body must
// not run on the way.
TEST_F(MacroStatements, AFalseWhileWithoutItsEndIsAlarm538) {
  load("%\nO00003\nWHILE [1 EQ 2] DO1\nG00 X1.\nM30\n%\n");
  start(3);
  std::vector<motion_block_rec> trace;
  step(100, &trace);
  EXPECT_EQ(pending_stop_code, ALARM_MATCHING_END_NOT_FOUND);
  EXPECT_TRUE(ends(trace, AXIS_X).empty());
}

// The counterpart of the missing END: the same kind of false condition, but with END1 present. The
// X move in the body is left out and the Y move after END1 is made.
TEST_F(MacroStatements, AWhileFalseAtItsFirstReadingSkipsPastItsEnd) {
  load("%\nO00006\n#100=10\nWHILE [#100 LT 10] DO1\nG00 X1.\nEND1\nG00 Y1.\nM30\n%\n");
  start(6);
  std::vector<motion_block_rec> trace;
  step(100, &trace);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_TRUE(ends(trace, AXIS_X).empty());
  EXPECT_EQ(ends(trace, AXIS_Y), (std::vector<int32_t>{10000}));
}

TEST_F(MacroStatements, DoAndEndLinesHoldNoWords) {
  // A line number is not counted as a word here: N5 DO2 passes, while an axis word or a G code
  // before DO or END is refused.
  EXPECT_EQ(parse("X1. DO1"), ALARM_COMMAND_ON_DO_END_LINE);
  EXPECT_EQ(parse("N5 DO2"), 0);
  EXPECT_EQ(parse("G00 END2"), ALARM_COMMAND_ON_DO_END_LINE);
  // Words after DO n or END n are refused the same way; a comment is no word.
  const struct {
    const char* line;
    int16_t alarm;
  } after[] = {
      {"DO3 X1.", ALARM_COMMAND_ON_DO_END_LINE},
      {"DO3 G00", ALARM_COMMAND_ON_DO_END_LINE},
      {"DO3 X#1", ALARM_COMMAND_ON_DO_END_LINE},
      {"END2 M30", ALARM_COMMAND_ON_DO_END_LINE},
      {"DO3 (STEP)", 0},
      {"END2", 0},
  };
  for (const auto& r : after) EXPECT_EQ(parse(r.line), r.alarm) << r.line;
}

TEST_F(MacroStatements, G65ArgumentsAreTheCalledMacrosLocals) {
  load("%\nO09000\n#101=#1\n#104=#4\n#107=#7\n#105=#5\n#102=#2\n#106=#6\n#124=#24\nM99\n"
       "O00004\nG65 P9000 A1. I1. I2. J3.\nM30\n%\n");
  start(4);
  step(200, nullptr);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(var(101), 1.0f);
  EXPECT_EQ(var(104), 1.0f);
  EXPECT_EQ(var(107), 2.0f);
  EXPECT_EQ(var(105), 3.0f);
  // #2, #6 and #24 got no argument. They must read vacant rather than zero, and the assignment to
  // a common variable must carry the vacant value across.
  for (int32_t n : {102, 106, 124}) EXPECT_EQ(var(n), MACRO_VACANT) << "#" << n;
}

// O09001 copies its #1 before and after calling O09002, whose own #1 is 5. Were the two calls to
// share one set of locals, #111 would read 5 instead of 2.
TEST_F(MacroStatements, AnInnerMacroCallKeepsTheOuterLocals) {
  load("%\nO09001\n#110=#1\nG65 P9002 A5.\n#111=#1\nM99\nO09002\n#112=#1\nM99\nO00005\nG65 P9001 A2.\nM30\n%\n");
  start(5);
  step(300, nullptr);
  EXPECT_EQ(pending_stop_code, STOP_NORMAL);
  EXPECT_EQ(var(110), 2.0f);
  EXPECT_EQ(var(112), 5.0f);
  EXPECT_EQ(var(111), 2.0f);
  // Both M99 returns must have given their level back; a level left over would make the main
  // program read a macro's locals.
  EXPECT_EQ(macro_local_level, 0);
}

// The G number is known only after the expression is evaluated, so its range has to be checked
// then. The value 1000000000 is far beyond int16_t, so it must be refused before any narrowing
// could turn it into another number.
TEST_F(MacroStatements, AComputedGCodeOutsideTheTableIsInvalid) {
  ASSERT_EQ(parse("#1=300"), 0);
  EXPECT_EQ(parse("G#1"), ALARM_INVALID_G_CODE);
  EXPECT_EQ(parse("G[#1]"), ALARM_INVALID_G_CODE);
  EXPECT_EQ(parse("G[-1]"), ALARM_INVALID_G_CODE);
  ASSERT_EQ(parse("#1=1000000000"), 0);
  EXPECT_EQ(parse("G[#1]"), ALARM_INVALID_G_CODE);
  // The same spelling with a valid value is accepted and reaches the motion group, which shows
  // that the refusals above come from the value and not from the form G#1.
  ASSERT_EQ(parse("#1=1"), 0);
  ASSERT_EQ(parse("G#1"), 0);
  EXPECT_EQ(modal_codes[GROUP_MOTION], 1);
}

TEST_F(MacroStatements, AWordFromAnEmptySerialQueueIsLeftOut) {
  ASSERT_EQ(parse("G00 X#751 Y1."), 0);  // no byte waits: #751 gives no value
  EXPECT_EQ(count('X'), 0);
  EXPECT_EQ(count('Y'), 1);
}

// Both assignments add 1000 to the number given: 15 is left as 1015 and 2 as 1002. The block also
// gains an M word of value 0, which is what halts the program.
TEST_F(MacroStatements, MacroAlarmAndStopBecomeAnM00) {
  ASSERT_EQ(parse("#3000=15"), 0);
  EXPECT_EQ(pending_macro_alarm, 1015);
  EXPECT_EQ(count('M'), 1);
  EXPECT_EQ(value('M'), 0);
  // Cleared by hand so that the alarm left by the first assignment is not still pending while the
  // second one is parsed.
  pending_macro_alarm = 0;
  ASSERT_EQ(parse("#3006=2"), 0);
  EXPECT_EQ(pending_macro_stop, 1002);
  EXPECT_EQ(count('M'), 1);
}

// THEN needs a condition before it and cannot be followed by GOTO, and a condition followed by a
// plain word needs THEN. A vacant variable is refused as a GOTO label but may stand in a
// comparison.
TEST_F(MacroStatements, ConditionsAndGotoRefusals) {
  struct row {
    const char* line;
    int16_t alarm;
  } rows[] = {
      {"IF [1 EQ 1] THEN GOTO5", ALARM_ILLEGAL_OPERATOR},
      {"THEN #1=2", ALARM_CONDITIONAL_REQUIRED},
      {"IF [1 EQ 1] G00", ALARM_CONDITIONAL_WITHOUT_THEN},
      {"GOTO#2", ALARM_ILLEGAL_GOTO},  // #2 vacant
      {"IF [#2 EQ 1] GOTO5", 0},
  };
  for (const row& r : rows) EXPECT_EQ(parse(r.line), r.alarm) << r.line;
  ASSERT_EQ(parse("#3=5"), 0);
  ASSERT_EQ(parse("GOTO#3"), 0);  // a label in a variable
  // GOTO is turned into words of the block: the label becomes P and the jump an M99, so GOTO#3
  // with #3 at 5 parses as P5 M99.
  EXPECT_EQ(value('P'), 5);
  EXPECT_EQ(value('M'), 99);
}

}  // namespace
