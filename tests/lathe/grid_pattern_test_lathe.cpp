// The parts loader's set-up frame and its GRID PATTERN screen: the transfer
// between field values and macro variables (scales, truncation, saturation),
// the checks of each field, the part count, the links, the rules two
// operations and bar work impose, and the frame's entry and keys (reload,
// defaults, WRITE, arrows, F4, the unit of setting 9).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "loader_screen_support.h"
#include "executive/input_line.h"
#include "interpreter/macro_variables.h"
#include "executive/key_codes.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "screen/lang_texts.h"

namespace {

// The template arguments tie the shared fixture to this screen: its key handler, its focus
// pointer, its field table and its value array. The tests below reach the screen through these
// four and through the macro variables.
struct grid_pattern : loader_screen_test<handle_grid_pattern_tab, grid_pattern_slot, grid_pattern_fields, grid_pattern_values> {
  // Macro variables and mode words are globals, so what one test stores would otherwise be loaded
  // by the next test's entry and change its defaults and greyed fields.
  void reset_screen_words() override {
    reset_loader_setup_words();
    reset_grid_pattern_words();
    // loader_variable gives null for a number outside its ranges, so a direct write like this is
    // only good for numbers it maps.
    for (int16_t n : {100, 101, 102}) *loader_variable(n) = 0.0f;
    // The range takes in every variable these tests read or set, from 500 for NUM OF OPS to 542
    // for WORK TYPE.
    for (int16_t n = 500; n <= 542; ++n) *loader_variable(n) = 0.0f;
    // Entry and WRITE copy fields into these words. Starting from 0 makes a later 1 proof that the
    // copy took place.
    raw_gripper_mode = 0;
    finish_gripper_mode = 0;
    grid_operations() = 0;
  }
};

// A length is scaled by 10000 in inch and by 1000 in metric, a dwell is divided by 1000 and a
// count is taken as it is. So 400000 in inch becomes 4000000000, above the int32 limit, and
// saturates, while -400000 in metric becomes -400000000 and still fits.
TEST_F(grid_pattern, LoadsTruncateTowardZeroAndSaturate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row {
    // 0.7f lies slightly below 0.7. The single-precision product with 10000 rounds to 7000, but a
    // double product would be 6999.9999 and truncate to 6999. NaN must be caught before the cast,
    // since converting it to an integer is undefined.
    float variable;
    loader_value_kind kind;
    int32_t metric;
    int32_t field;
  } rows[] = {
      {1.5f, LOADER_LENGTH, 0, 15000},        // 0.0001 in
      {1.5f, LOADER_LENGTH, 1, 1500},         // 0.001 mm
      {0.7f, LOADER_LENGTH, 0, 7000},
      {-0.25f, LOADER_LENGTH, 0, -2500},
      {3000.0f, LOADER_DWELL, 0, 3},          // milliseconds to seconds
      {2999.0f, LOADER_DWELL, 0, 2},
      {-2.7f, LOADER_COUNT, 0, -2},           // toward zero
      {6.0f, LOADER_COUNT, 0, 6},
      {1e20f, LOADER_COUNT, 0, INT32_MAX},    // beyond int32: saturated
      {-1e20f, LOADER_COUNT, 0, INT32_MIN},
      {400000.0f, LOADER_LENGTH, 0, INT32_MAX},
      {-400000.0f, LOADER_LENGTH, 1, -400000000},
      {nan, LOADER_COUNT, 0, 0},
  };
  for (const row& r : rows) {
    // The length scale is read from the setting at each call, so it has to be set before the load.
    set_setting(SETTING_DIMENSIONING, r.metric);
    EXPECT_EQ(load_loader_value(r.variable, r.kind), r.field) << r.variable << " kind " << r.kind;
  }
  set_setting(SETTING_DIMENSIONING, 0);
  // Storing is the inverse of loading: 15000 / 10000 gives 1.5, and 3 seconds go back to 3000
  // milliseconds.
  EXPECT_FLOAT_EQ(store_loader_value(15000, LOADER_LENGTH), 1.5f);
  EXPECT_FLOAT_EQ(store_loader_value(3, LOADER_DWELL), 3000.0f);
  EXPECT_FLOAT_EQ(store_loader_value(-7, LOADER_COUNT), -7.0f);
  set_setting(SETTING_DIMENSIONING, 1);
  EXPECT_FLOAT_EQ(store_loader_value(1500, LOADER_LENGTH), 1.5f);
  EXPECT_EQ(loader_variable(99), nullptr);
  EXPECT_EQ(loader_variable(200), nullptr);
  // For the 500 numbers the index is the number less 400, so 542 lands on entry 142.
  EXPECT_EQ(loader_variable(542), &macro_common_vars[142]);
}

TEST_F(grid_pattern, ChecksRefuseWithTheirMessage) {
  struct row {
    int16_t slot;
    // These three fields decide how others are checked. With bar work (work type 1) a gripper
    // refuses even 0, with text 406 instead of the range text 407, and with one part stacked a
    // stock value is refused with 412 whatever its sign.
    int32_t ops, work_type, stacked;
    const char* input;
    int16_t message;  // setup-page text, 0 accepted
  } rows[] = {
      {GRID_NUM_OPS, 1, 0, 1, "1", 0},
      {GRID_NUM_OPS, 1, 0, 1, "2", 0},
      {GRID_NUM_OPS, 1, 0, 1, "3", 404},
      {GRID_NUM_OPS, 1, 0, 1, "0", 404},
      {GRID_NUM_OPS, 1, 0, 1, "O2", 404},
      {GRID_NUM_OPS, 1, 0, 1, "2.0", 404},
      {GRID_NUM_OPS, 1, 0, 1, "000002", 404},  // more than five digits
      {GRID_U_POSITIONS, 1, 0, 1, "20", 0},
      {GRID_U_POSITIONS, 1, 0, 1, "21", 405},
      {GRID_V_POSITIONS, 1, 0, 1, "10", 0},
      {GRID_V_POSITIONS, 1, 0, 1, "11", 409},
      {GRID_V_POSITIONS, 1, 0, 1, "0", 409},
      {GRID_RAW_GRIPPER, 1, 0, 1, "1", 0},
      {GRID_RAW_GRIPPER, 1, 0, 1, "2", 407},
      {GRID_RAW_GRIPPER, 1, 1, 1, "0", 406},
      {GRID_FINISH_GRIPPER, 1, 1, 1, "0", 406},
      {GRID_FINISH_GRIPPER, 1, 0, 1, "-1", 407},
      {GRID_WORK_TYPE, 1, 0, 1, "1", 0},
      {GRID_WORK_TYPE, 1, 0, 1, "2", 407},
      {GRID_WORK_TYPE, 2, 1, 1, "1", 408},
      {GRID_STACKED, 1, 0, 1, "3", 0},
      {GRID_STACKED, 1, 0, 1, "4", 411},
      {GRID_STACKED, 1, 1, 1, "2", 410},
      {GRID_RAW_STOCK, 1, 0, 2, "-0.25", 0},
      {GRID_RAW_STOCK, 1, 0, 2, "0", 0},
      {GRID_RAW_STOCK, 1, 0, 2, "0.25", 413},
      {GRID_FINISH_STOCK, 1, 0, 3, "1", 413},
      {GRID_FINISH_STOCK, 1, 0, 2, "1..2", 0},  // malformed: the widget reports it
      {GRID_FINISH_STOCK, 1, 0, 1, "-0.25", 412},
      {GRID_U_DISTANCE, 1, 0, 1, "-99.5", 0},
      {GRID_V_DISTANCE, 1, 0, 1, "x", 0},
      {GRID_PARTS, 1, 0, 1, "99999", 0},
  };
  enter();
  for (const row& r : rows) {
    // The values are put straight into the array, so no WRITE rule runs and each row keeps exactly
    // the combination it names.
    grid_pattern_values[GRID_NUM_OPS] = r.ops;
    grid_pattern_values[GRID_WORK_TYPE] = r.work_type;
    grid_pattern_values[GRID_STACKED] = r.stacked;
    // An accepted row expects an empty message, so the text left by a refused row before it must
    // go first.
    hide_conv_message();
    focus(r.slot);
    type(r.input);
    // The check takes no argument: it judges the typed line against the focused field, so both
    // must be in place before the call.
    const int16_t got = check_grid_pattern_input();
    EXPECT_EQ(got, r.message ? -1 : 0) << "slot " << r.slot << " input " << r.input;
    EXPECT_EQ(message(), r.message ? get_setup_page_text(r.message) : "") << "slot " << r.slot << " input " << r.input;
  }
}

// The count is U x V x stacked, as in 20 x 10 x 3 = 600, and is recomputed only when the focus is
// on one of those three fields or on WORK TYPE.
TEST_F(grid_pattern, PartCountFollowsTheCountsOnly) {
  struct row {
    int16_t focused;
    int32_t u, v, stacked, parts;
  } rows[] = {
      {GRID_U_POSITIONS, 3, 2, 1, 6},
      {GRID_V_POSITIONS, 20, 10, 3, 600},
      {GRID_STACKED, 4, 1, 2, 8},
      {GRID_WORK_TYPE, 2, 2, 2, 8},
      {GRID_NUM_OPS, 3, 2, 1, 77},       // not a count: NUM OF PARTS stays
      {GRID_PARTS, 3, 2, 1, 77},
      {GRID_U_POSITIONS, INT32_MAX, 2, 1, INT32_MAX},  // loaded from a huge variable: saturated
      {GRID_U_POSITIONS, INT32_MIN, 2, 1, INT32_MIN},
  };
  enter();
  for (const row& r : rows) {
    grid_pattern_values[GRID_U_POSITIONS] = r.u;
    grid_pattern_values[GRID_V_POSITIONS] = r.v;
    grid_pattern_values[GRID_STACKED] = r.stacked;
    // 77 is no row's product, so a count left alone can be told from one computed again.
    grid_pattern_values[GRID_PARTS] = 77;
    focus(r.focused);
    update_grid_part_count();
    EXPECT_EQ(value(GRID_PARTS), r.parts) << "focus " << r.focused << " u " << r.u;
  }
}

TEST_F(grid_pattern, ArrowsFollowTheLinksAndWrap) {
  struct row {
    int16_t from, key, to;
  } rows[] = {
      {GRID_NUM_OPS, KUP, GRID_FINISH_STOCK},      {GRID_FINISH_STOCK, KDOWN, GRID_NUM_OPS},
      {GRID_STACKED, KRIGHT, GRID_NUM_OPS},        {GRID_NUM_OPS, KLEFT, GRID_STACKED},
      {GRID_NUM_OPS, KDOWN, GRID_U_POSITIONS},     {GRID_RAW_GRIPPER, KDOWN, GRID_WORK_TYPE},
      {GRID_U_POSITIONS, KRIGHT, GRID_V_POSITIONS}, {GRID_V_POSITIONS, KLEFT, GRID_U_POSITIONS},
      {GRID_FINISH_GRIPPER, KRIGHT, GRID_FINISH_STOCK},
  };
  enter();
  for (const row& r : rows) {
    focus(r.from);
    pass(r.key);
    EXPECT_EQ(grid_pattern_slot, &grid_pattern_fields[r.to]) << "from " << r.from << " key " << r.key;
    // The handler zeroes a key it has used, which keeps the page from acting on it a second time.
    EXPECT_EQ(conversational_key, 0);
  }
}

TEST_F(grid_pattern, EntryReloadsAppliesDefaultsAndFocusesTheFirstField) {
  *loader_variable(503) = 3.0f;
  *loader_variable(504) = 1.25f;
  *loader_variable(509) = 1.0f;
  *loader_variable(542) = 1.0f;
  enter();
  EXPECT_EQ(grid_pattern_slot, &grid_pattern_fields[GRID_NUM_OPS]);
  // Variable 500 was reset to 0, which is no valid number of operations, so entry puts 1 in its
  // place.
  EXPECT_EQ(value(GRID_NUM_OPS), 1);  // defaults, field and variable
  EXPECT_EQ(var(500), 1.0f);
  EXPECT_EQ(value(GRID_STACKED), 1);
  EXPECT_EQ(var(518), 1.0f);
  EXPECT_EQ(value(GRID_U_POSITIONS), 3);
  EXPECT_EQ(value(GRID_U_DISTANCE), 12500);
  EXPECT_EQ(grid_operations(), 1);
  EXPECT_EQ(raw_gripper_mode, 1);
  EXPECT_EQ(loader_picture_work_type, 1);
  // The set-up only greys: the gripper value that breaks the rule stays.
  EXPECT_EQ(value(GRID_RAW_GRIPPER), 1);
  // Bar work from variable 542 greys the gripper. WORK TYPE stays open because there is one
  // operation, and the stock field is grey because only one part is stacked.
  EXPECT_EQ(greyed(GRID_RAW_GRIPPER), 1);
  EXPECT_EQ(greyed(GRID_WORK_TYPE), 0);
  EXPECT_EQ(greyed(GRID_RAW_STOCK), 1);
  // A program changes a variable; the next entry shows it, on the first field.
  focus(GRID_V_DISTANCE);
  *loader_variable(519) = 4.0f;
  enter();
  EXPECT_EQ(value(GRID_V_POSITIONS), 4);
  EXPECT_EQ(grid_pattern_slot, &grid_pattern_fields[GRID_NUM_OPS]);
}

TEST_F(grid_pattern, WriteStoresTheFieldAndThePartCount) {
  *loader_variable(519) = 2.0f;
  enter();
  // Stacking defaulted to 1 on entry, so the count becomes 3 x 2 x 1 = 6, and both the field and
  // the count reach their variables in the same WRITE.
  write(GRID_U_POSITIONS, "3");
  EXPECT_EQ(value(GRID_PARTS), 6);
  EXPECT_EQ(var(503), 3.0f);
  EXPECT_EQ(var(502), 6.0f);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(grid_pattern_slot, &grid_pattern_fields[GRID_U_POSITIONS]);  // the focus stays
  write(GRID_U_DISTANCE, "1.5");
  EXPECT_EQ(value(GRID_U_DISTANCE), 15000);
  EXPECT_FLOAT_EQ(var(504), 1.5f);
  // A refused input is cleared and changes nothing.
  write(GRID_U_POSITIONS, "25");
  EXPECT_EQ(value(GRID_U_POSITIONS), 3);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(message(), get_setup_page_text(405));
  // The next key hides the message; NUM OF PARTS takes any number, until a count changes.
  write(GRID_PARTS, "500");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(var(502), 500.0f);
  // 3 x 1 x 1 = 3 replaces the typed 500.
  write(GRID_V_POSITIONS, "1");
  EXPECT_EQ(value(GRID_PARTS), 3);
  EXPECT_EQ(var(502), 3.0f);
}

TEST_F(grid_pattern, TwoOperationsMakeBarWork) {
  *loader_variable(503) = 3.0f;
  *loader_variable(519) = 2.0f;
  *loader_variable(502) = 18.0f;
  *loader_variable(518) = 3.0f;
  *loader_variable(509) = 1.0f;
  *loader_variable(510) = 1.0f;
  enter();
  EXPECT_EQ(greyed(GRID_RAW_STOCK), 0);
  // Unlike entry, this WRITE also changes the dependent fields: it forces bar work, clears both
  // grippers, cuts stacking to 1 and stores each result in its variable.
  write(GRID_NUM_OPS, "2");
  EXPECT_EQ(value(GRID_WORK_TYPE), 1);
  EXPECT_EQ(greyed(GRID_WORK_TYPE), 1);
  EXPECT_EQ(var(542), 1.0f);
  for (int16_t s : {GRID_RAW_GRIPPER, GRID_FINISH_GRIPPER, GRID_STACKED}) EXPECT_EQ(greyed(s), 1) << s;
  EXPECT_EQ(value(GRID_RAW_GRIPPER), 0);
  EXPECT_EQ(value(GRID_FINISH_GRIPPER), 0);
  EXPECT_EQ(value(GRID_STACKED), 1);
  EXPECT_EQ(var(509), 0.0f);
  EXPECT_EQ(var(510), 0.0f);
  EXPECT_EQ(var(518), 1.0f);
  // Stacking cut from 3 to 1 leaves 3 x 2 parts on the table: the count
  // follows although the focus is on NUM OF OPS.
  EXPECT_EQ(value(GRID_PARTS), 6);
  EXPECT_EQ(var(502), 6.0f);
  EXPECT_EQ(greyed(GRID_RAW_STOCK), 1);
  EXPECT_EQ(greyed(GRID_FINISH_STOCK), 1);
  EXPECT_EQ(var(500), 2.0f);
  EXPECT_EQ(grid_operations(), 2);
  EXPECT_EQ(raw_gripper_mode, 0);
  EXPECT_EQ(finish_gripper_mode, 0);
  // Back to one operation: WORK TYPE may be changed again, slug work opens the grippers.
  write(GRID_NUM_OPS, "1");
  EXPECT_EQ(greyed(GRID_WORK_TYPE), 0);
  write(GRID_WORK_TYPE, "0");
  EXPECT_EQ(greyed(GRID_RAW_GRIPPER), 0);
  EXPECT_EQ(var(542), 0.0f);
  write(GRID_FINISH_GRIPPER, "1");
  EXPECT_EQ(finish_gripper_mode, 1);
  // With nothing stacked, two operations keep a part count the operator typed.
  write(GRID_PARTS, "5");
  // Stacking is already 1, so nothing is cut and no recount follows. A recount would have given 3
  // x 2 x 1 = 6 instead of 5.
  write(GRID_NUM_OPS, "2");
  EXPECT_EQ(value(GRID_PARTS), 5);
  EXPECT_EQ(var(502), 5.0f);
}

TEST_F(grid_pattern, EmptyWriteArrowsAndF4KeepTheValues) {
  *loader_variable(503) = 3.0f;
  enter();
  focus(GRID_U_POSITIONS);
  clear_input_line();
  // WRITE on an empty line is used up, yet stores nothing; it does not read the empty line as 0.
  pass(KWRITE);
  EXPECT_EQ(value(GRID_U_POSITIONS), 3);
  EXPECT_EQ(conversational_key, 0);
  type("9");
  // Leaving a field by arrow drops the typed 9: only WRITE stores.
  pass(KDOWN);
  EXPECT_EQ(value(GRID_U_POSITIONS), 3);
  EXPECT_EQ(var(503), 3.0f);
  pass(KFUN4);
  EXPECT_EQ(conversational_key, 0);
  EXPECT_EQ(grid_pattern_slot, &grid_pattern_fields[GRID_U_DISTANCE]);
  // F1 is no key of this screen: it stays with the page.
  pass(KFUN1);
  EXPECT_EQ(conversational_key, KFUN1);
}

TEST_F(grid_pattern, StoredInchReadsAsTheSameNumberInMetric) {
  enter();
  write(GRID_U_DISTANCE, "1.5");
  EXPECT_FLOAT_EQ(var(504), 1.5f);
  set_setting(SETTING_DIMENSIONING, 1);
  // The variable holds a bare 1.5 without a unit. Entering again loads it at the metric scale, 1.5
  // x 1000 = 1500, with no conversion from inches, and switches the length widgets to millimetres
  // while counts keep their kind.
  enter();
  EXPECT_EQ(value(GRID_U_DISTANCE), 1500);
  EXPECT_EQ(static_cast<input_field_rec*>(grid_pattern_fields[GRID_U_DISTANCE].widget)->kind, CYCLE_KIND_MM);
  EXPECT_EQ(static_cast<input_field_rec*>(grid_pattern_fields[GRID_U_POSITIONS].widget)->kind, CYCLE_KIND_COUNT);
}

TEST_F(grid_pattern, SentFlagReturnsToConversationalJogAfterOneSecondAtRest) {
  enter();
  operating_mode = MODE_MDI;
  grid_pattern_sent_flag = 1;
  tick_count.store(100);
  // A pass without a key still runs the handler. The first one with the flag set only records the
  // tick from which the wait is measured.
  pass(0);
  EXPECT_EQ(grid_pattern_sent_tick, 100);
  EXPECT_EQ(grid_pattern_sent_flag, 1);
  tick_count.store(150);
  pass(0);
  EXPECT_EQ(grid_pattern_sent_flag, 1);
  EXPECT_EQ(operating_mode, MODE_MDI);
  // The wait must exceed 50 ticks: 150 - 100 = 50 is not enough, 151 - 100 = 51 is. Only then are
  // the flag cleared and the mode changed.
  tick_count.store(151);
  pass(0);
  EXPECT_EQ(grid_pattern_sent_flag, 0);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
}

TEST_F(grid_pattern, KeyLegendWritesOpaqueLinesInTheTopStripWindow) {
  // The tabs must be built first, because the legend's window is read through the first of them.
  build_conversational_tabs();
  window_rec* w = &conversational_tabs[0]->window;
  // The two arrays are matched by index, one flag and one text number for each legend line.
  const int16_t applies[3] = {1, 0, 1}, texts[3] = {300, 301, 302};
  draw_loader_key_legend(applies, texts);
  EXPECT_EQ(w->opaque_text, 1);
  EXPECT_EQ(w->colour, 192);
}

}  // namespace
