// The LATHE code help: the block check by the LATHE parser's token rules, the
// alarm list with its feed rule, and the word meanings of the turning cycles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_support.h"
#include "executive/machine_parameters.h"
#include "interpreter/macro_variables.h"
#include "interpreter/modal_state.h"
#include "lathe/interpreter/code_help.h"
#include "program/code_help.h"
#include "program/editor_search.h"

namespace {

// Checks the turning rules on typed blocks: which help number a letter gets, which text the cursor
// word shows and which alarms a block raises. A case resets the store and modal state, sets the
// unit, modal codes or variables it needs, and then runs the check, which leaves its results in
// global lists. The last test skips the typed block and feeds the alarm list directly.
struct lathe_code_help : editor_test {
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
    reset_lathe_code_help_words();
  }
  // Does not reset anything, so modal codes, settings and macro variables set after fresh are
  // still in force when the block is checked.
  static void check(const char* line) {
    open(1000, {line});
    put_cursor(1, 0);
    update_code_help(1);
    update_code_help(0);
  }
  static std::vector<int16_t> errors_of(const char* line) {
    // Resets the store but carries the current unit over, so set_metric before the call decides
    // how the block is judged.
    fresh(get_setting(SETTING_DIMENSIONING) == 1);
    check(line);
    return std::vector<int16_t>(help_errors, help_errors + help_error_count);
  }
  static std::string row(int16_t r) {
    std::string s = help_row_text[r];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

}  // namespace

TEST_F(lathe_code_help, EachRowOfTheLetterTableGivesItsHelpNumber) {
  struct word_case {
    const char* block;
    char letter;
    int16_t cycle, motion;  // modal groups 9 and 1 in force
    int16_t setting_33;
    int16_t n;  // -1: no row applies
  };
  const word_case cases[] = {
      {"X1. Z1.", ';', 80, 0, 0, 0},
      {"G71 P10 Q20 U.02 W.01 D.1", 'D', 80, 0, 0, 20},
      {"G72 P10 Q20 D.1", 'D', 80, 0, 0, 20},
      {"G73 P10 Q20 D3", 'D', 80, 0, 0, 21},
      {"G74 X1. Z-1. D.05", 'D', 80, 0, 0, 22},
      {"G75 X1. Z-1. D.05", 'D', 80, 0, 0, 22},
      {"G76 X1. Z-1. D.01", 'D', 80, 0, 0, 12},
      {"G71 I.01", 'I', 80, 0, 0, 2},
      {"G73 I.1", 'I', 80, 0, 0, 8},
      {"G74 I.1", 'I', 80, 0, 0, 17},
      {"G76 I.1", 'I', 80, 0, 0, 4},
      {"X1. Z-1. I-.1", 'I', 80, 90, 0, 6},   // no cycle: the G90 in force
      {"X1. Z-1. I-.1", 'I', 80, 92, 0, 6},
      {"G09 X1. I-.1", 'I', 80, 90, 0, 6},    // G09 counts as no cycle
      {"X1. Z-1. I-.1", 'I', 80, 1, 0, -1},
      {"X1. Z-1. I.1", 'I', 83, 0, 0, 12},
      {"G72 K.01", 'K', 80, 0, 0, 3},
      {"G73 K.1", 'K', 80, 0, 0, 9},
      {"G75 K.1", 'K', 80, 0, 0, 18},
      {"G76 K.05", 'K', 80, 0, 0, 5},
      {"X1. Z-1. K-.1", 'K', 80, 94, 0, 7},
      {"Z-1. K.01", 'K', 83, 0, 0, 14},
      {"G70 P10 Q20", 'P', 80, 0, 0, 10},
      {"G73 P10 Q20", 'P', 80, 0, 0, 10},
      {"G76 P2", 'P', 80, 0, 0, 16},
      {"G103 P5", 'P', 80, 0, 0, 19},
      {"Z-1. P.5", 'P', 83, 0, 0, 15},
      {"G71 P10 Q20", 'Q', 80, 0, 0, 11},
      {"Z-1. Q.1", 'Q', 83, 0, 0, 15},
      {"G02 X1. Z-1. R.5", 'R', 80, 0, 0, 1},  // the block's own motion code
      {"X1. Z-1. R.5", 'R', 80, 3, 0, 1},      // the one in force
      {"G01 X1. R.5", 'R', 80, 3, 0, -1},
      {"G50 S2000", 'S', 80, 0, 0, 33},
      {"S2000", 'S', 80, 0, 0, -1},
      {"G50 T0101", 'T', 80, 0, 1, 34},
      {"G50 T0101", 'T', 80, 0, 0, -1},
      {"G50 U1.", 'U', 80, 0, 0, 29},
      {"G71 U.02", 'U', 80, 0, 0, 23},
      {"G73 U.1", 'U', 80, 0, 0, 2},
      {"G90 X1. Z-1. U.1", 'U', 80, 0, 0, 25},
      {"G94 U.1", 'U', 80, 0, 0, 25},
      {"G50 W1.", 'W', 80, 0, 0, 30},
      {"G72 W.01", 'W', 80, 0, 0, 24},
      {"G73 W.1", 'W', 80, 0, 0, 3},
      {"G92 W-1.", 'W', 80, 0, 0, 26},
      {"G50 X1.", 'X', 80, 0, 0, 31},
      {"G76 X1.", 'X', 80, 0, 0, 27},
      {"G00 X1.", 'X', 80, 0, 0, -1},
      {"G50 Z1.", 'Z', 80, 0, 0, 32},
      {"G94 Z-1.", 'Z', 80, 0, 0, 28},
      {"G00 G50 Z1.", 'Z', 80, 0, 0, 32},  // the non-modal code leads
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.letter);
    fresh(false);
    // Only the T rows depend on this setting: G50 T0101 gives 34 with 1 and no row with 0.
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting_33);
    // These go in after fresh, which resets the modal codes, and before check, which works with
    // them.
    modal_codes[GROUP_CANNED_CYCLE] = c.cycle;
    modal_codes[GROUP_MOTION] = c.motion;
    check(c.block);
    // The letter is passed in, so the cursor can stay on word 0 for all cases.
    EXPECT_EQ(help_word_number(c.letter), c.n);
  }
  // Put back to 0 so that the value of the last case cannot leak into later tests.
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
}

TEST_F(lathe_code_help, TheCursorWordShowsItsHelpText) {
  struct word_case {
    const char* block;
    int16_t word;
    const char* text;
  };
  // Words count from 0, so in the G71 block index 3 is U, 5 is D and 6 the end of the block. These
  // are the texts of numbers from the table above: D after G71 is 20, P after G76 is 16.
  const word_case cases[] = {
      {"G71 P10 Q20 U.02 W.01 D.1", 3, "X AXIS ROUGH ALLOWANCE"},
      {"G71 P10 Q20 U.02 W.01 D.1", 5, "DEPTH OF CUT EACH PASS, RADIUS"},
      {"G71 P10 Q20 U.02 W.01 D.1", 6, "END OF BLOCK"},
      {"G76 X1. Z-1. K.05 D.01 P2", 5, "THREAD PASS POSITIONING METHOD"},
      {"G50 S2000", 1, "CLAMP SPINDLE SPEED TO RPM"},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.block);
    fresh(false);
    open(1000, {c.block});
    put_cursor(1, c.word);
    update_code_help(1);
    update_code_help(0);
    EXPECT_EQ(row(help_description_row), c.text);
  }
}

TEST_F(lathe_code_help, BlockCheckFindsTheParsersAlarms) {
  struct check_case {
    const char* block;
    bool metric;
    std::vector<int16_t> errors;
  };
  // Kept in a named string because the table stores only its character pointer.
  std::string eleven_i = "G65 P9000";
  for (int k = 0; k < 11; ++k) eleven_i += " I1.";
  // Errors are expected in the order found: the last block gives the unit error, then the double
  // motion code, then the zero feed. The feed limit follows the unit: F600. in inch exceeds 500,
  // while F650. in metric is far below the same limit of 12700 mm.
  const check_case cases[] = {
      {"G01 G02 X1.", false, {339}},
      {"X1. X2.", false, {339}},
      {"G20", true, {383}},
      {"G21", false, {384}},
      {"G91 X1.", false, {310}},  // no LATHE code
      {"G07", false, {310}},
      {"G00 G90 X1.", false, {339}},  // G90 is a motion code
      {"G65 P9000 A1. A2.", false, {339}},
      {eleven_i.c_str(), false, {530}},
      {"G65 P9000 A1. G65", false, {339, 528}},
      {"X#40", false, {503}},
      {"B1. C1.", false, {}},    // the LATHE checks V words only
      {"G99 G01 X1. F0", false, {320}},
      {"G98 G01 X1. F600.", false, {309}},
      {"G98 G01 X1. F650.", true, {}},  // metric: 500 x 25400
      {"G99 G01 X1. F0.12345", false, {}},
      {"G20 G01 G02 X1. F0", true, {383, 339, 320}},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.block);
    set_metric(c.metric);
    EXPECT_EQ(errors_of(c.block), c.errors);
  }
  // A vacant variable takes its word out; a set one counts.
  set_metric(false);
  // The variable is written after the reset and check is called directly, because errors_of would
  // reset once more in between.
  fresh(false);
  write_macro_variable(100, MACRO_VACANT);
  // With the variable vacant only X1. counts, so there is no double X; with 1.0 in it both words
  // count and 339 follows.
  check("X#100 X1.");
  EXPECT_EQ(help_error_count, 0);
  fresh(false);
  write_macro_variable(100, 1.0f);
  check("X#100 X1.");
  EXPECT_EQ(std::vector<int16_t>(help_errors, help_errors + help_error_count), std::vector<int16_t>{339});
}

TEST_F(lathe_code_help, TheAlarmListKeepsTenDistinctAlarms) {
  clear_help_lists();
  // Fourteen numbers go in. The second 310 and the 339 after 39 are duplicates, which leaves
  // twelve distinct alarms; the tenth is 514, so 515 and 516 are dropped.
  for (int16_t a : {310, 310, 39, 339, 383, 384, 503, 528, 530, 311, 331, 514, 515, 516})
    add_help_alarm(a);
  // 39 is 339; the list stops at ten.
  EXPECT_EQ(std::vector<int16_t>(help_errors, help_errors + help_error_count),
            (std::vector<int16_t>{310, 339, 383, 384, 503, 528, 530, 311, 331, 514}));
  // The feed decides between 320 and 309.
  clear_help_lists();
  // The short negative form is brought to its full number, and with no feed above the limit it
  // stays the missing feed alarm.
  add_help_alarm(-20);
  EXPECT_EQ(help_errors[0], 320);
  clear_help_lists();
  // Values are indexed by letter from A, so F is slot 5. One unit above the limit is enough to
  // turn 320 into 309.
  help_values['F' - 'A'] = 5000001;  // above 500 x 10000
  add_help_alarm(ALARM_NO_FEED_RATE);
  EXPECT_EQ(help_errors[0], 309);
  clear_help_lists();
  // Exactly the limit is still allowed, so even the exceeded feed alarm is discarded and the list
  // stays empty.
  help_values['F' - 'A'] = 5000000;
  add_help_alarm(ALARM_EXCEEDED_MAX_FEEDRATE);
  EXPECT_EQ(help_error_count, 0);
}
