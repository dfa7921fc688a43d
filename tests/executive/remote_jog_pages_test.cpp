// The remote jog handle's pages: a test pendant acknowledges every frame the
// control sends it, and the tests compare the commands: page selection, the
// step machines of a plain page, the run page and the inactive page, the
// program view layout, the recovery page and the run-page keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exec_core_fixture.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/derived_values.h"
#include "pages/factory_parameters.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "executive/spindle.h"
#include "program/detokenizer.h"
#include "keypad_link_support.h"
#include "pendant_support.h"

namespace {

using pendant_test::frames;
using pendant_test::pendant_fixture;

// Steps the page machines pass by pass and checks what they send. A test sets display, mode and
// switches, run_passes returns the commands as text, row first and column second, and the page
// state carries on into the next run_passes call. A frame's index therefore depends on the passes
// before it, and a test that compares whole pages for several cases calls SetUp again between
// them.
struct remote_jog_pages : pendant_fixture {};

struct row_case {
  const char* what;
  int16_t device, display;
  int32_t mode;
  int16_t tab, sub_tab;
  int row;  // 1-based as the table reads
};

TEST_F(remote_jog_pages, PageSelectionByDisplayModeAndTabs) {
  const row_case cases[] = {
      {"JOG on DIAGNOSTICS", 1, DISPLAY_DGNOS, MODE_JOG, 0, 0, 23},
      {"MEM on DIAGNOSTICS", 1, DISPLAY_DGNOS, MODE_MEM, 0, 0, 24},
      {"MDI on the conversational display", 1, DISPLAY_CONVERSATIONAL, MODE_MDI, 0, 0, 42},
      {"work setup tab", 1, DISPLAY_CONVERSATIONAL, MODE_JOG, 1, 0, 43},
      {"tool setup tab", 1, DISPLAY_CONVERSATIONAL, MODE_JOG, 1, 1, 44},
      {"another tab", 1, DISPLAY_CONVERSATIONAL, MODE_JOG, 2, 0, 45},
      {"device 2 ignores the tabs", 2, DISPLAY_CONVERSATIONAL, MODE_JOG, 2, 0, 43},
      {"GRAPHICS", 1, DISPLAY_GRAPHICS, MODE_MEM, 0, 0, 46},
      {"an unlisted display", 1, 23, MODE_JOG, 0, 0, 46},
      {"tool offsets in JOG", 1, DISPLAY_JOG_OFFSET, MODE_JOG, 0, 0, 9},
      {"help in DNC", 1, DISPLAY_HELP, MODE_DNC, 0, 0, 35},
      {"recovery in ZERO", 1, DISPLAY_TC_RECOVERY, MODE_ZERO_RET, 0, 0, 40},
  };
  // find_pendant_page_row counts from 0, so index 22 is table row 23; the next test applies the
  // same shift to page_row.
  for (const row_case& c : cases)
    EXPECT_EQ(find_pendant_page_row(c.device, c.display, c.mode, c.tab, c.sub_tab) + 1, c.row) << c.what;
}

TEST_F(remote_jog_pages, JogOnDiagnosticsBringsUpTheJoggingPage) {
  current_display = DISPLAY_DGNOS;
  operating_mode = MODE_JOG;
  const frames out = run_passes(3);
  EXPECT_EQ(pendant_pages[1].page_row + 1, 23);
  EXPECT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_JOGGING);
  EXPECT_EQ(out[2], "148,52 f1: ' ~Manual Jogging~ '");
}

// Five texts blank the key row, row 2, before the short names of display and mode go out on row
// 148; the next test relies on these places in the stream.
TEST_F(remote_jog_pages, PlainPageGoldenStream) {
  current_display = DISPLAY_ALARMS;
  const frames expected = {
      "START",
      "CLEAR",
      "148,52 f1: '     Alarms      '",
      "2,4 f1: '     '",
      "2,52 f1: '     '",
      "2,99 f1: '     '",
      "2,147 f1: '     '",
      "2,195 f1: '     '",
      "148,4 f1: 'ALARM'",
      "148,195 f1: ' MEM '",
      "64,72 f1: 'ZKB inactive'",
  };
  EXPECT_EQ(run_passes(30), expected);  // then the page rests
}

TEST_F(remote_jog_pages, ShortNamesOfUnlistedDisplaysAndModes) {
  current_display = 23;
  operating_mode = MODE_LIST_PROG;
  const frames out = run_passes(30);
  ASSERT_GE(out.size(), 11u);
  EXPECT_EQ(out[8], "148,4 f1: '-----'");
  EXPECT_EQ(out[9], "148,195 f1: '~LIST~'");
}

// The run page sends the display and mode names before its key labels, the other way round from
// the plain page. The label of the switch set to -1 is expected in brackets, the other labels in
// quotes.
TEST_F(remote_jog_pages, RunPageGoldenStream) {
  only_axes(3);  // X Y Z
  single_block_switch = -1;
  frames out = run_passes(9);
  const frames expected = {
      "START",
      "CLEAR",
      "148,52 f1: 'Program Edit/View'",
      "148,4 f1: '~PROG~'",
      "148,195 f1: ' MEM '",
      "2,4 f1: '~COOL~'",
      "2,52 f1: [SINGL]",
      "2,99 f1: 'OPSTP'",
      "2,147 f1: 'BLK D'",
  };
  EXPECT_EQ(out, expected);
  // The page carries on where the ninth pass left it: the fifth label, then X and Y side by side
  // on row 132 and Z alone on row 120.
  out = run_passes(4);
  EXPECT_EQ(out[0], "2,195 f1: '     '");
  EXPECT_EQ(out[1], "132,10 f1: ' X   0.0000'");
  EXPECT_EQ(out[2], "132,120 f1: ' Y   0.0000'");
  EXPECT_EQ(out[3], "120,70 f1: ' Z   0.0000'");
}

TEST_F(remote_jog_pages, RunPageSendsOnlyChangedSwitchLabels) {
  only_axes(3);
  run_passes(60);  // the page and one loop of lines
  single_block_switch = -1;
  const frames out = run_passes(60);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "2,52 f1: [SINGL]");
  // The search finds "2," anywhere in a frame, so a position sent on row 132 fails here just as a
  // label on row 2 does; the axes must stand still for this check.
  for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].find("2,"), std::string::npos) << out[i];
}

// Program-view line frames (x 0) among frames.
static int line_frames(const frames& out) {
  // The comma before the 0 matters: "132,10 f1:" and "132,120 f1:" have a column ending in 0 too
  // but do not match.
  int n = 0;
  for (const std::string& f : out)
    if (f.find(",0 f1:") != std::string::npos) ++n;
  return n;
}

TEST_F(remote_jog_pages, ProgramLinesAreSentAgainAfterTheDisplayIsCleared) {
  only_axes(3);
  current_display = DISPLAY_POSITION;
  EXPECT_EQ(line_frames(run_passes(40)), 8);
  reselect_pendant_page();
  const int16_t width = program_line_width;
  EXPECT_EQ(line_frames(run_passes(40)), 8);  // the same lines on a cleared display
  EXPECT_EQ(program_line_width, width);       // the control's own line width is kept
}

struct view_case {
  int axes;
  const char* third_row;  // where the third axis goes
  int lines;
};

TEST_F(remote_jog_pages, ProgramViewLayoutByUsableAxes) {
  const view_case cases[] = {{3, "120,70 f1: ' Z", 8}, {5, "120,10 f1: ' Z", 7}};
  for (const view_case& c : cases) {
    // Without a fresh SetUp the five-axis case would carry on from the page the three-axis case
    // left, and the frame index below would not hold.
    SetUp();
    only_axes(c.axes);
    current_display = DISPLAY_POSITION;  // program view, blank keys
    const frames out = run_passes(40);
    int lines = 0;
    bool third = false;
    // Indices 0 to 9 are START, CLEAR, the title, the two names and the five key labels, as in
    // RunPageGoldenStream; the axis positions begin at 10.
    for (size_t i = 10; i < out.size(); ++i) {
      if (out[i].rfind("START", 0) == 0 || out[i].rfind("CLEAR", 0) == 0) break;
      if (out[i].find(",0 f1:") != std::string::npos) ++lines;
      if (out[i].rfind(c.third_row, 0) == 0) third = true;
      // The count is still 0 while the axis positions go by, so they do not end the loop; after
      // the first program line, the next frame of another kind does.
      if (lines && out[i].find(",0 f1:") == std::string::npos) break;  // the next loop
    }
    EXPECT_TRUE(third) << c.axes;
    EXPECT_EQ(lines, c.lines) << c.axes;
  }
}

// The reason indexes inactive_lines directly. This page sends no START: CLEAR and three texts fill
// the four passes, and bringing the page up also sets the commanded spindle direction to 0.
TEST_F(remote_jog_pages, InactivePageShowsTheLinesOfEachReason) {
  for (int32_t reason = 1; reason <= 6; ++reason) {
    SetUp();
    inactive_reason = reason;
    commanded_spindle_direction = 2;
    const frames out = run_passes(4);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], "CLEAR");
    for (int i = 0; i < 3; ++i) {
      const std::string line = inactive_lines[reason][i];
      // Centres the text in 30 columns of 8 units. The halving drops the remainder before the
      // multiplication: 17 characters give 13 / 2 = 6, so x is 48, not 52.
      const int x = (30 - int(line.size())) / 2 * 8;
      const int y[3] = {96, 84, 66};
      EXPECT_EQ(out[1 + i], std::to_string(y[i]) + "," + std::to_string(x) + " f1: '" + line + "'") << reason;
    }
    EXPECT_EQ(commanded_spindle_direction, 0);
    EXPECT_EQ(pendant_devices[1].current_page, PENDANT_PAGE_INACTIVE);
  }
}

TEST_F(remote_jog_pages, RecoveryPageShowsTheDefaultSetAndTheChangerName) {
  current_display = DISPLAY_TC_RECOVERY;
  operating_mode = MODE_ZERO_RET;
  parameter(PAR_TOOL_CHANGER_TYPE, 11);
  const frames out = run_passes(24);
  ASSERT_GE(out.size(), 20u);
  EXPECT_EQ(out[0], "START");
  EXPECT_EQ(out[1], "148,52 f1: 'Tool Chnger Recov'");
  EXPECT_EQ(out[4], "CLEAR");
  EXPECT_EQ(out[5], "2,4 f1: 'RECV0'");
  EXPECT_EQ(out[10], "133,40 f1: 'Unknown tool changer'");
  EXPECT_EQ(out[11], "115,40 f1: 'Line 1  - no message'");
  EXPECT_EQ(out[14], "79,88 f1: ' - - - '");
  EXPECT_EQ(out[19], "19,10 f1 a2: '..'");
}

// Zero and the negative matter as much as the high numbers: used as an index, -3 would read in
// front of the table.
TEST_F(remote_jog_pages, ChangerNamesOutsideTheTableReadUnknown) {
  EXPECT_STREQ(tool_changer_type_name(11), "Unknown");
  EXPECT_STREQ(tool_changer_type_name(0), "Unknown");
  EXPECT_STREQ(tool_changer_type_name(-3), "Unknown");
  EXPECT_STREQ(tool_changer_type_name(10), "Unknown");
  EXPECT_STRNE(tool_changer_type_name(1), "Unknown");
}

TEST_F(remote_jog_pages, RunPageKeysFillTheRingAndDropTheFourth) {
  run_passes(3);
  pendant_devices[1].gathered_buttons =
      PENDANT_SOFT_KEY_1 | PENDANT_SOFT_KEY_2 | PENDANT_SOFT_KEY_3 | PENDANT_SOFT_KEY_4;
  handle_pendant_page_keys(1);
  EXPECT_EQ(pop_pendant_key(), KCOOL);
  EXPECT_EQ(pop_pendant_key(), KSINGBK);
  EXPECT_EQ(pop_pendant_key(), KOPTSTP);
  EXPECT_EQ(pop_pendant_key(), 0);
  // The whole word is cleared, the dropped fourth key included, so that key is not tried again on
  // the next call.
  EXPECT_EQ(pendant_devices[1].gathered_buttons, 0);
}

// The run page has no use for PENDANT_DIV10 and leaves the bit set; the jogging page then turns it
// into an increment of 10. A handler that cleared the whole word would lose the press.
TEST_F(remote_jog_pages, UnhandledButtonsStayGatheredForTheNextPage) {
  run_passes(3);  // run page
  pendant_devices[1].gathered_buttons = PENDANT_DIV10;
  handle_pendant_page_keys(1);
  EXPECT_EQ(pendant_devices[1].gathered_buttons, PENDANT_DIV10);
  operating_mode = MODE_JOG;
  run_passes(2);  // the jogging page comes up
  handle_pendant_page_keys(1);
  EXPECT_EQ(pendant_jog_increment, 10);
}

TEST_F(remote_jog_pages, IncrementAndReselectSetThePageUpAgain) {
  run_passes(30);
  current_pendant_device = 1;
  set_pendant_jog_increment(1000);
  EXPECT_EQ(pendant_jog_increment, 1000);
  EXPECT_EQ(run_passes(2), (frames{"START", "CLEAR"}));
  run_passes(30);
  reselect_pendant_page();
  EXPECT_EQ(run_passes(1), (frames{"START"}));
}

}  // namespace

// The pendant's position text: inch lengths with four decimals, metric
// lengths and degrees with three, each at its true size.
TEST_F(remote_jog_pages, PendantPositionPrintsInItsOwnUnit) {
  if constexpr (!is_mill) GTEST_SKIP() << "the lathe formats its own";
  const struct {
    int32_t dimensioning;
    int16_t axis;
    int32_t units;  // display units: 0.0001 in, 0.001 mm, 0.001 degree
    const char* text;
  } cases[] = {
      {0, 0, 10000, "1.0000"}, {0, 1, -25400, "-2.5400"}, {1, 0, 25400, "25.400"},
      {1, 2, -1500, "-1.500"}, {0, 3, 90000, "90.000"},   {1, 3, 45500, "45.500"},
  };
  set_factory_parameters(1);
  apply_machine_parameters();
  pendant_position_system = 2;
  for (const auto& c : cases) {
    // The dimensioning is set before the conversion, since units_to_counts is given just a value
    // and an axis. A size of 25400 reads 2.5400 in inches and 25.400 in metric; axis 3 keeps three
    // decimals in both.
    set_setting(SETTING_DIMENSIONING, c.dimensioning);
    axis_position_regs[c.axis][1].store(units_to_counts(c.units, c.axis));
    char value[48], unit[8];
    format_pendant_axis_position(c.axis, value, unit);
    std::string s(value);
    EXPECT_EQ(s.substr(s.find_first_not_of(' ')), c.text) << c.dimensioning << " axis " << c.axis;
  }
  set_setting(SETTING_DIMENSIONING, 0);
}
