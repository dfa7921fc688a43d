// Code help of the QUICK CODE screen (MILL): the static check of the cursor
// block with its first error on row 24, the description of the cursor word
// on row 23 and the comment lines of the selected item on rows 15-21.
#include <gtest/gtest.h>

#include <cstring>

#include "editor_support.h"
#include "executive/machine_parameters.h"
#include "interpreter/modal_state.h"
#include "program/code_help.h"
#include "program/editor_search.h"
#include "program/quick_code.h"

namespace {

// Runs the block check, the word description and the comment rows on typed blocks and reads the
// outcome from global arrays. Most tests empty the store, type a block into program 1000, put the
// cursor on it and call update_code_help with 1 and then with 0. The errors then stand in
// help_errors up to help_error_count, and the texts in help_row_text. Since this state is shared,
// fresh clears it between cases.
struct code_help : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    fresh(false);
  }
  // An empty store with a maximum feed of 500 inches per minute.
  static void fresh(bool metric) {
    fresh_program_store(metric);
    set_parameter_by_number(PAR_MAX_FEED, 500);
    reset_modal_codes();
    reset_code_help_words();
  }
  // The errors the check finds in one typed block.
  static std::vector<int16_t> errors_of(const char* line) {
    // The unit in force is read back and handed to the reset, so a caller picks inch or metric
    // beforehand and it survives into the check.
    fresh(get_setting(SETTING_DIMENSIONING) == 1);
    open(1000, {line});
    put_cursor(1, 0);
    update_code_help(1);
    update_code_help(0);
    return std::vector<int16_t>(help_errors, help_errors + help_error_count);
  }
  static std::string row(int16_t r) {
    // Trailing blanks are cut so that a blanked row compares equal to an empty string.
    std::string s = help_row_text[r];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The description of word `word` of a typed block.
  static std::string describe(const char* line, int16_t word) {
    fresh(false);
    open(1000, {line});
    put_cursor(1, word);
    update_code_help(1);
    update_code_help(0);
    return row(help_description_row);
  }
};

TEST_F(code_help, BlockCheckFindsTheInterpretersErrors) {
  struct check_case {
    const char* block;
    bool metric;
    std::vector<int16_t> errors;
  };
  // Built ahead of the table because the case holds only a pointer into this string, which must
  // outlive the loop.
  std::string eleven_i = "G65 P9000";
  for (int k = 0; k < 11; ++k) eleven_i += " I1.";
  const check_case cases[] = {
      {"G01 G02 X1.", false, {339}},
      {"X1. X2.", false, {339}},
      {"B1. C1.", false, {358}},
      {"G20", true, {383}},
      {"G21", false, {384}},
      {"G20", false, {}},
      {"G65 P9000 A1. A2.", false, {339}},
      {eleven_i.c_str(), false, {530}},
      {"A1. G65 P9000", false, {}},  // A before the call is an ordinary letter
      {"G65 P9000 A1. G65", false, {339, 528}},  // two group-0 codes, then the late call
      {"G200", false, {310}},
      {"G20 B1. C1.", true, {383, 358}},
      {"G01 X1. F10.", false, {}},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.block);
    // Sets the unit of the case, which errors_of then reads back from the setting.
    fresh(c.metric);
    EXPECT_EQ(errors_of(c.block), c.errors);
  }
}

TEST_F(code_help, OnlyTheFirstErrorShowsAndItBlinks) {
  // Metric must be in force, or G20 would raise no error and the count below would be one.
  fresh(true);
  errors_of("G20 B1. C1.");
  ASSERT_EQ(help_error_count, 2);
  // The tick is set by hand to reach both phases of the blink: inverse at 0x20, plain at 0x40.
  tick_count.store(0x20);
  show_block_error_line();
  EXPECT_EQ(row(help_error_row), "INCH IS NOT SELECTED");
  EXPECT_EQ(help_row_inverse[help_error_row], 1);
  tick_count.store(0x40);
  show_block_error_line();
  EXPECT_EQ(help_row_inverse[help_error_row], 0);
  set_metric(false);
  errors_of("G01 G02 X1.");
  tick_count.store(0x20);
  show_block_error_line();
  EXPECT_EQ(row(help_error_row), "MULTIPLE CODES");
  // A block without errors has to blank the row, which still holds the text of the block before.
  errors_of("G01 X1. F10.");
  show_block_error_line();
  EXPECT_EQ(row(help_error_row), "");
}

TEST_F(code_help, FeedErrorsFollowTheFeedOfTheBlock) {
  errors_of("G01 X1. F10.");
  // The alarm handed in is only a candidate, weighed against the F of the block checked last. F10.
  // is under the limit of 500, so nothing is recorded; F600. is over it, so the same alarm is
  // stored as the exceeded feed.
  record_block_error(ALARM_NO_FEED_RATE);
  EXPECT_EQ(help_error_count, 0);  // a feed within the limit
  errors_of("G01 X1. F600.");
  record_block_error(ALARM_NO_FEED_RATE);
  ASSERT_EQ(help_error_count, 1);
  EXPECT_EQ(help_errors[0], ALARM_EXCEEDED_MAX_FEEDRATE);
  EXPECT_EQ(errors_of("G01 X1."), std::vector<int16_t>{});
  record_block_error(-20);  // 320 as the interpreter returns it
  ASSERT_EQ(help_error_count, 1);
  EXPECT_EQ(help_errors[0], ALARM_NO_FEED_RATE);
}

TEST_F(code_help, CursorWordMeaningInItsBlock) {
  struct word_case {
    const char* block;
    int16_t word;
    const char* text;
  };
  // Words count from 0, so in G01 X1. index 2 is the end of the block. The G code of the block
  // decides the meaning of a letter: R is a radius after G02 and a reference plane after G01.
  const word_case cases[] = {
      {"G70 I1. J0. L6", 1, "RADIUS"},
      {"G73 Q.1 I.2", 2, "SIZE OF THE 1ST CUT DEPTH"},
      {"G02 X1. R.5", 2, "RADIUS"},
      {"G01 X1. R.5", 2, "CANNED CYCLE REFERENCE PLANE"},
      {"G01 X1.", 1, "X AXIS MOVE"},
      {"G01 X1.", 2, "END OF BLOCK"},
      {"G1", 0, "LINEAR INTERPOLATION MOTION"},
      {"G200", 0, ""},
      {"M30", 0, "PROGRAM END AND RESET"},
      {"N10 G00", 0, "BLOCK NUMBER"},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(describe(c.block, c.word), c.text);
  }
}

TEST_F(code_help, WordOutsideTheMeaningTableIsUndetermined) {
  open(1000, {"G01 X1."});
  put_cursor(1, 1);
  update_code_help(0);
  for (int c : {99, 100, 200, 255}) {
    SCOPED_TRACE(c);
    // Where char is signed, 200 and 255 are stored as -56 and -1, so the lookup cannot use the
    // plain character as a table index.
    replace_text[0] = char(c);
    replace_text[1] = 0;
    describe_cursor_word();
    EXPECT_EQ(row(help_description_row), "UNDETERMINED CODE");
  }
  EXPECT_EQ(code_meaning_table['@'], 0);
  EXPECT_EQ(code_meaning_table['G'], MEANING_G_CODE);
  EXPECT_EQ(code_meaning_table['c'], MEANING_UNDETERMINED);
}

TEST_F(code_help, CommentLinesOfTheSelectedItem) {
  struct comment_case {
    std::vector<const char*> after_heading;
    std::vector<std::string> shown;
  };
  // The listing ends at the next heading, at a block that is no comment, at an empty comment or
  // after seven rows. An asterisk inside a comment shows as a blank.
  const comment_case cases[] = {
      {{"(ONE)", "(TWO)", "(*NEXT GROUP)"}, {"ONE", "TWO"}},
      {{"(ONE)", "G01 X1.", "(NOT SHOWN)"}, {"ONE"}},
      {{"(A*B)", "()", "(NOT SHOWN)"}, {"A B"}},
      {{"(1)", "(2)", "(3)", "(4)", "(5)", "(6)", "(7)", "(8)"}, {"1", "2", "3", "4", "5", "6", "7"}},
  };
  for (const comment_case& c : cases) {
    fresh(false);
    std::vector<const char*> lines = {"(*GROUP)", "(**ITEM)"};
    lines.insert(lines.end(), c.after_heading.begin(), c.after_heading.end());
    lines.push_back("M30");
    type_input("O8000");
    ASSERT_EQ(select_program_command(1), 0);
    for (const char* l : lines) ASSERT_EQ(add_program_line(l), 0);
    recompute_program_pointers();
    // Names the program typed above, O8000, as the one the screen reads its groups and items from.
    set_parameter_by_number(228, 8000);
    open(1000, {"G00 X1."});
    current_display = DISPLAY_QUICK_CODE;
    open_quick_code();
    quick_code_dispatch(is_mill ? KJOGZM : KJOGXM);  // the item
    code_help_request = 1;
    refresh_code_help();
    for (int16_t r = help_first_comment_row; r <= help_last_comment_row; ++r) {
      size_t k = size_t(r - help_first_comment_row);
      // Shown lines are indented by two blanks, and rows past the last comment must be empty. With
      // only ONE shown, the first row holds it and the other six are blank.
      std::string expected = k < c.shown.size() ? "  " + c.shown[k] : "";
      EXPECT_EQ(row(r), expected) << "row " << r;
    }
    close_quick_code();
  }
}

}  // namespace
