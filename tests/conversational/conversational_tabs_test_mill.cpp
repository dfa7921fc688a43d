// The mill's conversational tab tree: its strips and titles, the probe tabs
// by parameter 732, the caption or the not-zeroed notice, the full redraws,
// the CANCEL refusal while busy, the PROG key's way in and out, the mode
// functions and the soft-stop reset.
#include <gtest/gtest.h>

#include <string>

#include "../screen/pages_support.h"
#include "conversational/conversational.h"
#include "conversational/soft_stops.h"
#include "conversational/templates.h"
#include "executive/input_line.h"
#include "conversational/shape_creator.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "program/program_memory.h"
#include "executive/control_ram.h"
#include "executive/cycle_state.h"
#include "executive/display_keys.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "pages/manual_jog.h"
#include "screen/frame_buffer_driver.h"
#include "screen/status_bar.h"

namespace {

// Fixture for a mill at rest: cleared control memory, an empty program directory with a matching
// check word, every axis zeroed and the conversational page current. Tests drive the tab tree
// through pass, which offers a key and runs the page once, then look at the tab records or the
// screen text.
struct conversational_tabs_test : ::testing::Test {
  void SetUp() override {
    std::memset(bbu_image, 0, bbu_image_size);
    reset_control_ram();
    // An empty program memory with its check word right: the mode changes
    // check the directory and would otherwise wait for a repair.
    directory_check_word = int16_t(~program_directory_crc());
    pages_test::fresh_pages();
    for (int16_t a = 0; a < 10; ++a) {
      set_axis_parameter(KIND_RATIO, a, 1000);
      axis_unit_scale[a] = 1000;
    }
    // The previews show their caption only with every axis zeroed; without this the captions
    // looked for in most tests would be replaced by the notice.
    zero_all(true);
    current_page = PAGE_CONVERSATIONAL;
    current_display = DISPLAY_CONVERSATIONAL;
    set_viewport(390, 34, 630, 468);
  }
  // The zeroed flags and the cycle word are globals that outlive the fixture, so they are put back
  // here even after a failed ASSERT.
  void TearDown() override {
    zero_all(false);
    cycle_running = 0;
  }
  static void zero_all(bool zeroed) {
    // -1 marks an axis as zeroed, 0 as not.
    for (auto& z : axis_zeroed) z.store(zeroed ? -1 : 0);
  }
  static std::string screen() {
    std::string out;
    for (const auto& row : screen_text_map) out.append(row, sizeof row).push_back('\n');
    return out;
  }
  static bool shows(const char* text) { return screen().find(text) != std::string::npos; }
  // One pass of the page: a key offered through the filter, then the draw.
  static void pass(int16_t key, int16_t full = 0) {
    // Key 0 stands for no key and skips the filter, which would otherwise write it over a key
    // still waiting in conversational_key.
    if (key) filter_conversational_key(key);
    run_conversational_page(full);
  }
  static std::string title(const tab_list_rec* t, int i) { return t->tabs[i].title; }
};

TEST_F(conversational_tabs_test, TheTreeHasItsStripsAndTitles) {
  // A full pass is what builds the tree; the tab records are read only after it.
  pass(0, -1);
  const tab_list_rec* top = conversational_tabs[0];
  ASSERT_EQ(top->built, -1);
  // The blanks belong to the titles and are compared exactly.
  const char* top_titles[] = {" MANUAL  ", " SETUP  ", " FACE  ", " DRILL ", "POCKET MILLING", " ENGRAVING ", "JXD"};
  // An ASSERT, because the loop below reads seven tabs.
  ASSERT_EQ(top->tab_count, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(title(top, i), top_titles[i]);
  // Tab number and strip number differ: tabs 1, 3, 4 and 5 open strips 1 to 4, and MANUAL has no
  // strip of its own.
  EXPECT_EQ(top->tabs[1].nested, conversational_tabs[1]);
  EXPECT_EQ(top->tabs[3].nested, conversational_tabs[2]);
  EXPECT_EQ(top->tabs[4].nested, conversational_tabs[3]);
  EXPECT_EQ(top->tabs[5].nested, conversational_tabs[4]);
  EXPECT_EQ(top->tabs[0].nested, nullptr);
  EXPECT_EQ(title(conversational_tabs[2], 2), "SINGLE HOLE");
  EXPECT_EQ(title(conversational_tabs[3], 2), "IRREGULAR");
  EXPECT_EQ(title(conversational_tabs[4], 1), "SERIAL NUMBER");
  EXPECT_TRUE(shows("POCKET MILLING"));
}

TEST_F(conversational_tabs_test, ProbeTabsFollowParameter732AtTheNextBuild) {
  struct probe_case {
    int32_t probe;
    int16_t setup_tabs;
  };
  // Going 0, 1, 0 shows that the probe tabs appear and also go away again.
  for (const probe_case c : {probe_case{0, 2}, probe_case{1, 4}, probe_case{0, 2}}) {
    set_parameter_by_number(PAR_KWZ_PROBE, c.probe);
    // The parameter is looked at when the tree is built, so the tree must be invalidated and a
    // full pass run before the tab count changes from 2 to 4.
    invalidate_conversational_tabs();
    pass(0, -1);
    const tab_list_rec* setup = conversational_tabs[1];
    EXPECT_EQ(setup->tab_count, c.setup_tabs);
    EXPECT_EQ(title(setup, 0), " WORK ");
    EXPECT_EQ(title(setup, 1), " TOOL ");
    if (c.probe) {
      EXPECT_EQ(title(setup, 2), "TOOL PROBE CALIBRATION");
      EXPECT_EQ(title(setup, 3), "WORK PROBE CALIBRATION");
    }
  }
}

TEST_F(conversational_tabs_test, PreviewShowsTheCaptionOnlyWhenEveryAxisIsZeroed) {
  pass(0, -1);
  pass(KRIGHT);  // enters the strip on MANUAL
  EXPECT_TRUE(shows("MANUAL MODE"));
  EXPECT_FALSE(shows("THE MILL HAS NOT BEEN ZEROED!"));
  // One axis out of all is enough to replace the caption.
  axis_zeroed[2].store(0);
  // Removes the caption drawn earlier, which the last check would otherwise find.
  clear_screen_text_map();
  // Leaving MANUAL and coming back makes its preview draw again with the changed axis state.
  pass(KRIGHT);  // SETUP
  pass(KLEFT);   // MANUAL again
  EXPECT_TRUE(shows("THE MILL HAS NOT BEEN ZEROED!"));
  EXPECT_TRUE(shows("PRESS RESET BUTTON"));
  EXPECT_FALSE(shows("MANUAL MODE"));
}

TEST_F(conversational_tabs_test, AfterPowerUpTheTreeRedrawsOnceTheAxesAreZeroed) {
  pass(0, -1);
  pass(KRIGHT);
  zero_all(false);
  // Set by hand to stand for the state after power-up. It stays pending while an axis is not
  // zeroed, and the first pass after zeroing spends it, so the redraw happens once.
  conv_redraw_after_zero = 1;
  clear_screen_text_map();
  pass(0);  // not zeroed: a key pass, nothing redrawn
  EXPECT_FALSE(shows("MANUAL MODE"));
  zero_all(true);
  pass(0);  // all zeroed and the machine at rest: the whole tree again
  EXPECT_EQ(conv_redraw_after_zero, 0);
  EXPECT_TRUE(shows("MANUAL MODE"));
}

TEST_F(conversational_tabs_test, ANewAlarmRedrawsTheTreeAndKeepsTheKeyForTheNextPass) {
  pass(0, -1);
  pass(KRIGHT);
  clear_screen_text_map();
  // A count different from the one the page last saw is what triggers the redraw.
  alarm_count = int16_t(alarm_count + 1);
  pass(KRIGHT);  // redraw: the key waits
  EXPECT_TRUE(shows("MANUAL MODE"));
  EXPECT_EQ(conversational_key, KRIGHT);
  // The strip has not moved yet: a pass that redraws the tree does not act on the key.
  EXPECT_EQ(conversational_tabs[0]->current_tab, 0);
  // Called directly and not through pass, so no new key is offered. The step from tab 0 to tab 1
  // can only come from the key kept before, which is then set to 0.
  run_conversational_page(0);
  EXPECT_EQ(conversational_tabs[0]->current_tab, 1);
  EXPECT_EQ(conversational_key, 0);
  // The count is a global; left raised it could cause a redraw in a later test.
  alarm_count = 0;
}

TEST_F(conversational_tabs_test, CancelWhileACycleRunsSaysWaitOrReset) {
  pass(0, -1);
  pass(KRIGHT);
  pass(KWRITE);  // MANUAL's content
  // The refusal concerns leaving a tab's content, so the test must really be inside it before the
  // cycle starts.
  ASSERT_EQ(conversational_tabs[0]->state, TAB_STATE_CONTENT);
  cycle_running = 1;
  pass(KCANCEL);
  EXPECT_STREQ(message_line_text, "WAIT OR RESET");
  EXPECT_EQ(conversational_tabs[0]->state, TAB_STATE_CONTENT);  // the screen stays
  cycle_running = 0;
  // The same key with the cycle stopped now goes one level up, from the content to the strip.
  pass(KCANCEL);
  EXPECT_EQ(conversational_tabs[0]->state, TAB_STATE_STRIP);
}

TEST_F(conversational_tabs_test, ProgKeyEntersConversationalJogAndAgainReturnsToMdi) {
  operating_mode = MODE_MDI;
  current_display = DISPLAY_PROGRAM;
  current_page = PAGE_PROGRAM;
  // The display key handler is called directly. PROG toggles: the first press enters
  // conversational jog, the second returns to MDI.
  handle_display_key(KPROG);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
  EXPECT_EQ(current_display, DISPLAY_CONVERSATIONAL);
  EXPECT_EQ(current_page, PAGE_CONVERSATIONAL);
  handle_display_key(KPROG);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(current_display, DISPLAY_PROGRAM);
  EXPECT_EQ(current_page, PAGE_PROGRAM);  // the MDI program's page: the next WRITE goes into the MDI program
  // A third press checks that the return left everything ready for entering again.
  handle_display_key(KPROG);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
  EXPECT_EQ(current_display, DISPLAY_CONVERSATIONAL);
}

TEST_F(conversational_tabs_test, ResetOfThePageRebuildsTheTree) {
  pass(0, -1);
  reset_conversational_page();
  // The reset only marks the tree as not built; the full pass that follows builds it.
  EXPECT_EQ(conversational_tabs[0]->built, 0);
  pass(0, -1);
  EXPECT_EQ(conversational_tabs[0]->built, -1);
}

// --- mode functions (nothing of the mill calls the three leave functions) ---

struct leave_case {
  const char* name;
  void (*leave)();
  int32_t mode_before;
  int32_t mode_after;
};

TEST_F(conversational_tabs_test, LeaveFunctionsSetTheirModesAndGiveXYBackToTheHandwheels) {
  // In the second row the mode is DNC and leaving for MDI must not change it; the other rows
  // change the mode.
  const leave_case cases[] = {
      {"mdi", leave_conversational_for_mdi, MODE_CONV_JOG, MODE_MDI},
      {"mdi from dnc", leave_conversational_for_mdi, MODE_DNC, MODE_DNC},
      {"edit", leave_conversational_for_edit, MODE_CONV_JOG, MODE_EDIT},
      {"jog", leave_conversational_for_jog, MODE_CONV_JOG, MODE_JOG},
      {"conversational jog", return_to_conversational_jog, MODE_MDI, MODE_CONV_JOG},
  };
  // The whole table runs with the MANUAL JOG bit of parameter 315 off and then on. The bit must
  // not influence the mode; it decides only whether handwheel_mode_word becomes -1.
  for (int32_t manual_jog : {0, 1}) {
    for (const leave_case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (manual_jog ? " with MANUAL JOG" : ""));
      set_parameter_by_number(315, manual_jog ? CS4_MANUAL_JOG : 0);
      operating_mode = c.mode_before;
      // Cleared for each row, otherwise the -1 of the previous row would hide a function that does
      // not set it.
      handwheel_mode_word = 0;
      axis_jog_states[0] = axis_jog_states[1] = 0;
      c.leave();
      EXPECT_EQ(operating_mode, c.mode_after);
      EXPECT_EQ(handwheel_mode_word, manual_jog ? -1 : 0);
    }
  }
  set_parameter_by_number(315, 0);
}

// --- soft stops ---

TEST_F(conversational_tabs_test, SoftStopResetTable) {
  struct axis_case {
    int16_t axis;
    int32_t max_travel;
    int32_t min_expected, max_expected;
  };
  set_parameter_by_number(PAR_Z_TOOL_CHANGE_OFFSET, 1500);
  // The lower limit is the travel with a minus sign and the upper limit is 0, so X with 30000 gets
  // -30000 to 0. Z differs: its upper limit is the tool change offset, 1500 here.
  const axis_case cases[] = {{0, 30000, -30000, 0}, {1, 16000, -16000, 0}, {2, 20000, -20000, 1500}};
  for (const axis_case& c : cases) set_axis_parameter(KIND_MAX_TRAVEL, c.axis, c.max_travel);
  // 777 is none of the expected values, so a limit that the reset leaves out shows up.
  for (int16_t a = 0; a < 3; ++a) travel_limit_min()[a] = travel_limit_max()[a] = 777;
  reset_soft_stop_limits();
  for (const axis_case& c : cases) {
    SCOPED_TRACE(c.axis);
    EXPECT_EQ(travel_limit_min()[c.axis], c.min_expected);
    EXPECT_EQ(travel_limit_max()[c.axis], c.max_expected);
    // The limits exist twice, in units and in controller counts, and the reset must set both
    // alike.
    EXPECT_EQ(controller_limit_min[c.axis], units_to_counts(c.min_expected, c.axis));  // machine view
    EXPECT_EQ(controller_limit_max[c.axis], units_to_counts(c.max_expected, c.axis));
  }
  // The tree's build resets them too.
  travel_limit_max()[0] = 5;
  // Without invalidating, the pass would find the tree built and the 5 written above could stay.
  invalidate_conversational_tabs();
  pass(0, -1);
  EXPECT_EQ(travel_limit_max()[0], 0);
}

}  // namespace

// --- the soft-stop screen (no tab opens it: driven through its callback) ---

namespace {

// One key press on the soft-stop screen. Column 0 is the lower and 1 the upper limit, and rows 0
// to 2 are X, Y and Z. Leaving the grid at one end continues at the other, as from X min up to Z
// max.
struct soft_stop_case {
  const char* what;
  int16_t column, row;  // cursor before
  int16_t key;
  const char* typed;
  int16_t column_after, row_after;
  // Four decimals are kept as whole units: a typed -1.0 becomes -10000.
  int32_t x_min, x_max;  // X limits after (from -30000 / 0)
  const char* message;
  // 0 when the screen has used the key; with an empty line F1 stays in place.
  int16_t key_after;     // conversational_key after the call
};

// Each row starts from the limits -30000 and 0. WRITE with -3.0 gives 0 - 30000 = -30000, which
// only reaches X min and is already refused. F1 puts the number in place of the limit: -2.5 gives
// -25000, where adding would have given -55000.
const soft_stop_case soft_stop_cases[] = {
    {"UP from X min goes to Z max", 0, 0, KUP, nullptr, 1, 2, -30000, 0, "", 0},
    {"DOWN from Z max goes to X min", 1, 2, KDOWN, nullptr, 0, 0, -30000, 0, "", 0},
    {"RIGHT switches the column", 0, 1, KRIGHT, nullptr, 1, 1, -30000, 0, "", 0},
    {"WRITE adds to X max", 1, 0, KWRITE, "-1.0", 1, 0, -30000, -10000, "", 0},
    {"WRITE past X min is refused", 1, 0, KWRITE, "-3.0", 1, 0, -30000, 0, "INVALID NUMBER", 0},
    {"WRITE of no number", 0, 0, KWRITE, "ABC", 0, 0, -30000, 0, "INVALID NUMBER", 0},
    {"F1 replaces X min", 0, 0, KFUN1, "-2.5", 0, 0, -25000, 0, "", 0},
    {"F1 above X max is refused", 0, 0, KFUN1, "1.0", 0, 0, -30000, 0, "INVALID NUMBER", 0},
    {"F1 with an empty line leaves the key", 0, 0, KFUN1, nullptr, 0, 0, -30000, 0, "", KFUN1},
    {"DELETE puts X back to full travel", 0, 0, KDELETE, nullptr, 0, 0, -30000, 0, "", 0},
};

}  // namespace

TEST_F(conversational_tabs_test, SoftStopKeys) {
  set_axis_parameter(KIND_MAX_TRAVEL, 0, 30000);
  set_axis_parameter(KIND_MAX_TRAVEL, 1, 20000);
  set_axis_parameter(KIND_MAX_TRAVEL, 2, 20000);
  for (const soft_stop_case& c : soft_stop_cases) {
    SCOPED_TRACE(c.what);
    // Undoes the limits changed by the previous row, so the rows stay independent.
    reset_soft_stop_limits();
    soft_stop_column = c.column;
    soft_stop_row = c.row;
    // Rows without typed text rely on the line being empty here; the others write their characters
    // straight into it.
    clear_input_line();
    if (c.typed)
      for (const char* p = c.typed; *p; ++p) input_line[input_line_length++] = *p;
    // Emptied so that a row expecting no message proves that none was written.
    message_line_text[0] = 0;
    conversational_key = c.key;
    run_soft_stops_screen(0);
    EXPECT_EQ(soft_stop_column, c.column_after);
    EXPECT_EQ(soft_stop_row, c.row_after);
    EXPECT_EQ(travel_limit_min()[0], c.x_min);
    EXPECT_EQ(travel_limit_max()[0], c.x_max);
    EXPECT_STREQ(message_line_text, c.message);
    EXPECT_EQ(conversational_key, c.key_after);
  }
  // DELETE leaves Z max at 0; the tree's reset puts the tool change position there
  set_parameter_by_number(PAR_Z_TOOL_CHANGE_OFFSET, 1500);
  conversational_key = KDELETE;
  run_soft_stops_screen(0);
  EXPECT_EQ(travel_limit_max()[2], 0);
  reset_soft_stop_limits();
  EXPECT_EQ(travel_limit_max()[2], 1500);
  // The input line is a global and is left empty for later tests.
  clear_input_line();
}

TEST_F(conversational_tabs_test, ManualScreenShowsItsHelpAndTakesNoKey) {
  pass(0, -1);
  pass(KRIGHT);
  pass(KWRITE);
  pass(0);  // the content runs on the pass after the entry
  EXPECT_TRUE(shows("X AND Y AXES"));
  EXPECT_TRUE(shows("SPINDLE"));
  EXPECT_TRUE(shows("[SHIFT]"));
  EXPECT_TRUE(shows("[CCW]"));
  // Written directly, without the filter, to see whether the screen itself touches the word.
  conversational_key = KDOWN;
  run_manual_mode_screen(0);
  EXPECT_EQ(conversational_key, KDOWN);  // left for the machine keys
}
