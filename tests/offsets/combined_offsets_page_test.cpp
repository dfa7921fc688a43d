// The combined offsets page of MEM mode: the two views chosen by OFFSET and
// MEM, the lowest column with and without COOLANT SPIGOT, a change made
// elsewhere shown within six ticks, keys inside one throttle period, the
// keys MEM mode refuses, F4 to the calculator, the active work view's
// differences from the WORK ZERO OFFSET page, and golden snapshots of both views.
#include <gtest/gtest.h>

#include <string>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/display_keys.h"
#include "executive/global_keys.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "offsets/combined_offsets_page.h"
#include "offsets_fixture.h"
#include "pages/calculators.h"
#include "screen/popups.h"

namespace {

// Sends keys and clock ticks to the page that shares the tool offsets and the active work offsets,
// then reads the outcome from the cursor words, the offset tables and the text on the screen. One
// word, combined_view_is_tools, selects the view: zero is the work view, and the fixture starts it
// nonzero for the tool view. Tests bound to the MILL layout skip themselves on the lathe. The
// clock, parameter 57, the axis position and the spindle tool are shared state, so the tests that
// change them set them back to zero at the end.
const char* const tool_view_title = is_mill ? "PROGRAM TOOL OFFSETS" : "TOOL GEOMETRY";

struct CombinedPage : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    operating_mode = MODE_MEM;
    current_display = DISPLAY_OFFSET;
    // The tests compare this word with zero and never with 1, so the nonzero value itself carries
    // no meaning here.
    combined_view_is_tools = 0xFF;
    show_page(PAGE_OFFSETS_MEM, draw_combined_offsets_page);
  }
  // Both views space their rows 20 pixels apart but start at different heights, 72 here and 70 for
  // the work view. The extra 3 pixels move the probe inside the row: row 2 is read at y = 72 + 40
  // + 3 = 115.
  std::string tool_row(int r) const { return text_at(0, 72 + r * 20 + 3, 76); }
  std::string work_row(int r) const { return text_at(0, 70 + r * 20 + 3, 76); }
};

TEST_F(CombinedPage, OffsetTogglesTheViewsInMemAndMemSelectsTheToolView) {
  EXPECT_NE(text_at(0, 10, 76).find(tool_view_title), std::string::npos);
  handle_global_keys(KOFSET);
  EXPECT_EQ(get_current_page(), PAGE_OFFSETS_MEM);
  EXPECT_EQ(combined_view_is_tools, 0);
  // The key has only changed the view word so far; the heading can be checked once the page is
  // drawn again.
  draw();
  EXPECT_NE(text_at(0, 10, 76).find("ACTIVE WORK OFFSET"), std::string::npos);
  EXPECT_NE(work_row(1).find("G54"), std::string::npos);
  handle_global_keys(KOFSET);
  EXPECT_NE(combined_view_is_tools, 0);
  draw();
  EXPECT_NE(text_at(0, 10, 76).find(tool_view_title), std::string::npos);
  handle_global_keys(KOFSET);
  EXPECT_EQ(combined_view_is_tools, 0);
  // Sent while the work view is selected, so that MEM has something to change. It goes through the
  // display key handler, unlike OFFSET above.
  handle_display_key(KMEM);
  EXPECT_NE(combined_view_is_tools, 0);
}

TEST_F(CombinedPage, LeftAtTheLowestColumnWithAndWithoutCoolantSpigot) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL tool view; the lathe draws its program offsets page there (LatheToolPages)";
  struct column_case {
    const char* name;
    int32_t spigot;
    int16_t column, key, after;
  };
  // Without the spigot the cursor circles through columns 1 to 4, so LEFT from 1 gives 4. With it
  // column 0 joins the circle: LEFT from 1 gives 0, and RIGHT from 4 gives 0 instead of 1.
  const column_case cases[] = {
      {"no spigot: LEFT from length geometry wraps to diameter wear", 0, 1, KLEFT, 4},
      {"no spigot: RIGHT from diameter wear wraps to length geometry", 0, 4, KRIGHT, 1},
      {"spigot: LEFT from length geometry stops on the coolant column", CS1_COOLANT_SPIGOT, 1, KLEFT, 0},
      {"spigot: LEFT from the coolant column wraps", CS1_COOLANT_SPIGOT, 0, KLEFT, 4},
      {"spigot: RIGHT from diameter wear to the coolant column", CS1_COOLANT_SPIGOT, 4, KRIGHT, 0},
  };
  for (const column_case& c : cases) {
    set_parameter_by_number(57, c.spigot);
    EXPECT_EQ(combined_lowest_column(), c.spigot ? 0 : 1) << c.name;
    // The cursor is placed directly, so no case depends on where the one before it ended.
    combined_tools.cursor_column = c.column;
    press(c.key);
    EXPECT_EQ(combined_tools.cursor_column, c.after) << c.name;
  }
  set_parameter_by_number(57, 0);
}

TEST_F(CombinedPage, ChangeMadeElsewhereIsShownWithinSixTicks) {
  tick_count.store(100);
  draw();  // a comparison: the next one after tick 105
  // Written straight to the table, with no key pressed, so only the page's periodic comparison can
  // bring it to the screen. In ten-thousandths, -20 reads as -0.0020.
  set_tool_offset_axis_value(TOOL_DIAMETER_WEAR, 0, -20);  // a program's G10
  int shown_at = -1;
  for (int t = 101; t <= 106 && shown_at < 0; ++t) {
    tick_count.store(t);
    draw();
    if (tool_row(0).find("-0.0020") != std::string::npos) shown_at = t;
  }
  // An exact tick checks both sides: a refresh at 101 to 105 would be too early, and none by 106
  // leaves -1.
  EXPECT_EQ(shown_at, 106);
  tick_count.store(0);
}

TEST_F(CombinedPage, TwoKeysInsideOneThrottlePeriodBothTakeEffect) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL tool view; the lathe draws its program offsets page there (LatheToolPages)";
  // The clock stays at 200 for the whole test, so the new value seen at the end was drawn because
  // of the keys and not because a comparison fell due.
  tick_count.store(200);
  draw();
  press(KDOWN);  // the same tick: no comparison due
  press(KDOWN);
  EXPECT_EQ(combined_tools.cursor_row, 2);
  type("0.5");
  press(KFUN1);
  // Leaves row 2 after the entry; the checks below look at the row the cursor has left, for both
  // the table and the text.
  press(KDOWN);
  EXPECT_EQ(tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, 2), 5000);
  EXPECT_EQ(combined_tools.cursor_row, 3);
  EXPECT_NE(tool_row(2).find("0.5000"), std::string::npos);
  tick_count.store(0);
}

TEST_F(CombinedPage, ToolOffsetMeasureAndNextToolAreTheWrongMode) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL tool view; the lathe draws its program offsets page there (LatheToolPages)";
  for (int16_t key : {KTLM, KXTL}) {
    // Cleared before each key, or the second could pass on the text left by the first.
    show_message("", 0);
    press(key);
    EXPECT_EQ(message(), "WRONG MODE") << key;
  }
}

TEST_F(CombinedPage, F4OnTheWearOfTool7GoesToTheCalculator) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL columns; the lathe calculator takes its column codes (LatheEntry.CalculatorTakesTheColumnByCode)";
  set_setting(SETTING_MAX_TOOLS_TO_DISPLAY, 20);
  // Table indices start at zero, so tool 7 is index 6; -125 ten-thousandths is the -0.0125
  // expected in the calculator.
  set_tool_offset_axis_value(TOOL_LENGTH_WEAR, 6, -125);
  press(KEND);
  // Brings the cursor to row 0, from which six DOWN reach row 6.
  press(KHOME);
  for (int i = 0; i < 6; ++i) press(KDOWN);
  press(KRIGHT);  // length wear
  EXPECT_EQ(combined_tools.cursor_row, 6);
  EXPECT_EQ(combined_tools.cursor_column, 2);
  press(KFUN4);
  EXPECT_NEAR(calculator_value, -0.0125, 1e-9);
  EXPECT_EQ(get_current_page(), PAGE_HELP);
  EXPECT_EQ(current_display, DISPLAY_HELP);
}

TEST_F(CombinedPage, ActiveWorkViewKeysAndPartZeroSetOnlyByItsHelpList) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the lathe's ACTIVE WORK OFFSET view is its own (LatheActiveWork)";
  combined_view_is_tools = 0;
  draw();
  struct move_case {
    int16_t before, key, after;
  };
  // A page step is not a plain ten rows: 25 goes to 15, but 15 goes to 0. Row 106 is the end of
  // the list, reached by PAGE DOWN from 100 and by UP wrapping from 0.
  const move_case moves[] = {{15, KPUP, 0}, {25, KPUP, 15}, {100, KPDOWN, 106}, {0, KUP, 106}};
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
  for (const move_case& m : moves) {
    combined_work.cursor_row = m.before;
    press(m.key);
    EXPECT_EQ(combined_work.cursor_row, m.after) << m.before << " " << m.key;
  }
  // PART ZERO SET is not this page's key; its help list hands it over.
  axis_position_regs[0][0].store(-30000);
  combined_work.cursor_row = 1;
  combined_work.cursor_column = 0;
  // Getting the same key back means that the page did not consume it.
  EXPECT_EQ(filter_combined_offsets_key(KZSET), KZSET);
  press(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  EXPECT_STREQ(get_popup_items()->title, "ACTIVE WORK OFFSET");
  EXPECT_STREQ(get_popup_items()->items[1].help, "This will Zero the highlihted Axis and them move to the next Axis");
  // Moves from the first help item to item 1, the PART ZERO SET entry, which WRITE then carries
  // out.
  press(KDOWN);
  press(KWRITE);
  EXPECT_EQ(get_popup_depth(), 0);
  // The axis position of -30000 is stored with its sign turned, and the cursor moves on to the
  // next axis.
  EXPECT_EQ(work_offset_axis_value(1, 0), 30000);
  EXPECT_EQ(combined_work.cursor_column, 1);
  axis_position_regs[0][0].store(0);
}

TEST_F(CombinedPage, ToolViewHelpList) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL form: the MILL tool view; the lathe draws its program offsets page there (LatheToolPages)";
  press(KHELP);
  ASSERT_EQ(get_popup_depth(), 1);
  const popup_items_rec* items = get_popup_items();
  if constexpr (is_mill) {
    EXPECT_STREQ(items->title, "PROGRAM TOOL OFFSET HELP");
    EXPECT_EQ(items->count, 5);
    EXPECT_EQ(items->items[4].id, KFUN4);
  } else {
    EXPECT_STREQ(items->title, "WORK ZERO OFFSET");
    EXPECT_EQ(items->x, 200);
    EXPECT_EQ(items->items[1].id, KZSET);
  }
  press(KCANCEL);
  press(KWRITE);
  EXPECT_EQ(get_popup_depth(), 0);
}

// Both views with a few values set. The PPM files are written for viewing.
TEST_F(CombinedPage, GoldenSnapshotsOfBothViews) {
  for (int t = 0; t < 4; ++t) {
    // Gives lengths of 5.25, 10.5, 15.75 and 21.0, with wears from zero down to -0.0015, so the
    // rows differ in the picture.
    set_tool_offset_axis_value(TOOL_LENGTH_GEOMETRY, t, 52500 * (t + 1));
    set_tool_offset_axis_value(TOOL_DIAMETER_WEAR, t, -5 * t);
  }
  tool_in_spindle.store(2);
  set_work_offset_axis_value(1, 0, 125000);
  set_work_offset_axis_value(1, 1, -40000);
  press(KDOWN);
  press(KRIGHT);
  const int w = desc_width(rec->desc), h = desc_height(rec->desc);
  pages_test::save_region(is_mill ? "combined_tools_mill" : "combined_tools_lathe", rec->x, rec->y, w, h);
  // Taken before the view changes, because the work view is drawn into the same rectangle.
  const uint64_t tools = pages_test::region_hash(rec->x, rec->y, w, h);
  combined_view_is_tools = 0;
  press(KDOWN);
  pages_test::save_region(is_mill ? "combined_work_mill" : "combined_work_lathe", rec->x, rec->y, w, h);
  const uint64_t work = pages_test::region_hash(rec->x, rec->y, w, h);
  EXPECT_NE(work_row(1).find("12.5000"), std::string::npos);
  // Only the MILL pictures are pinned by hash; the lathe build saves its pictures and relies on
  // the text check above.
  if constexpr (is_mill) {
    EXPECT_EQ(tools, 10743190788545423591ull) << tools;
    EXPECT_EQ(work, 17756030440589595344ull) << work;
  }
  tool_in_spindle.store(0);
}

}  // namespace
