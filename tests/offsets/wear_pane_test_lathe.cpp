// The lathe's tool wear pane: request codes, the value rule, its keys (entry,
// the views above and below, a typed tool number), NEXT TOOL's clearance
// warning and ORIGIN on the wear columns only; the OFFSET display's paging
// into and out of the pane with the windows it holds off.
#include <gtest/gtest.h>

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/keys.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/command_blocks.h"
#include "lathe/pages/offsets_pane_redraw.h"
#include "lathe/pages/wear_pane.h"
#include "offsets/work_offsets_page.h"
#include "offsets_fixture.h"

namespace {

struct WearPane : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    reset_wear_pane_words();
    current_display = DISPLAY_OFFSET;
    offset_view = OFFSET_VIEW_WEAR;
  }
  void TearDown() override { current_tool = 0; }
  // A key with the input line holding text, through one pane call.
  static void pane_key(int16_t key, const char* typed = "") {
    std::strcpy(input_line, typed);
    input_line_length = int16_t(std::strlen(typed));
    current_key = key;
    run_tool_offsets_pane(PANE_DRAW);
  }
};

TEST_F(WearPane, RequestCodes) {
  EXPECT_EQ(run_tool_offsets_pane(7), 0);
  EXPECT_EQ(wear_pane.row, 6);
  EXPECT_EQ(offset_page_redraw, -1);
  EXPECT_EQ(run_tool_offsets_pane(PANE_ROWS), wear_pane_rows_per_page());
  EXPECT_GT(wear_pane_rows_per_page(), 10);
  last_jog_letter = 'X';
  run_tool_offsets_pane(PANE_JOG_COLUMN);
  EXPECT_EQ(wear_pane.column, 1);
  last_jog_letter = 'Z';
  run_tool_offsets_pane(PANE_JOG_COLUMN);
  EXPECT_EQ(wear_pane.column, 2);
  // Drawing marks the pane shown; any other request clears the mark.
  run_tool_offsets_pane(PANE_DRAW);
  EXPECT_NE(run_tool_offsets_pane(PANE_FLAG), 0);
  run_tool_offsets_pane(0);
  EXPECT_EQ(run_tool_offsets_pane(PANE_FLAG), 0);
  EXPECT_EQ(wear_pane.row, 0);
  EXPECT_EQ(wear_pane.column, 1);
  // The third view's own selection.
  offset_view = OFFSET_VIEW_WEAR;
  tool_offsets_pane_state(12);
  EXPECT_EQ(tool_offsets_pane_state(PANE_ROW), 11);
  EXPECT_EQ(wear_pane.row, 0);
  tool_offsets_pane_state(0);
  EXPECT_EQ(tool_offsets_pane_state(PANE_ROW), 0);
  EXPECT_EQ(offset_view, OFFSET_VIEW_TOOLS);
}

// The redraw by the OFFSET display's view: the wear pane draws (and marks
// itself shown), the tool offsets view is asked for a redraw, an unknown
// view becomes the tool offsets view; the work offset entry only keeps its
// axis on a usable one and takes nothing from the input line.
TEST_F(WearPane, SelectOffsetsPaneRedrawByView) {
  offset_view = OFFSET_VIEW_WEAR;
  run_tool_offsets_pane(0);
  select_offsets_pane_redraw();
  EXPECT_NE(run_tool_offsets_pane(PANE_FLAG), 0);
  offset_view = OFFSET_VIEW_TOOLS;
  offset_page_redraw = 0;
  select_offsets_pane_redraw();
  EXPECT_EQ(offset_page_redraw, -1);
  EXPECT_EQ(offset_view, OFFSET_VIEW_TOOLS);
  offset_view = 7;
  offset_page_redraw = 0;
  select_offsets_pane_redraw();
  EXPECT_EQ(offset_view, OFFSET_VIEW_TOOLS);
  EXPECT_EQ(offset_page_redraw, 0);
  offset_view = OFFSET_VIEW_WORK;
  std::strcpy(input_line, "5.");
  input_line_length = 2;
  select_offsets_pane_redraw();
  EXPECT_EQ(offset_view, OFFSET_VIEW_WORK);
  EXPECT_EQ(input_line_length, 2) << "the entry took nothing from the input line";
  input_line[0] = 0;
  input_line_length = 0;
}

TEST_F(WearPane, ValuesShowFourDecimalsRoundedAwayFromZero) {
  struct value_case {
    int32_t value;
    const char* shown;
  };
  const value_case cases[] = {{4, "   0.     "}, {5, "   0.0001 "}, {-5, "  -0.0001 "}, {200, "   0.0020 "}, {0, "   0.     "}};
  char text[24];
  for (const value_case& c : cases) {
    format_wear_value(c.value, text);
    EXPECT_STREQ(text, c.shown) << c.value;
  }
  // The pane's row of tool 1 shows the X wear of 0.00005 as 0.0001.
  tool_offset_table[TOOL_X_WEAR][0] = 5;
  offset_page_redraw = -1;
  run_tool_offsets_pane(PANE_DRAW);
  EXPECT_NE(pages_test::text_row(4).find("0.0001"), std::string::npos) << pages_test::text_row(4);
  EXPECT_NE(pages_test::text_row(2).find("(TOOL WEAR)"), std::string::npos) << pages_test::text_row(2);
}

TEST_F(WearPane, KeysOfThePane) {
  // Tool 7, Z wear: 0.002 with WRITE adds.
  run_tool_offsets_pane(7);
  last_jog_letter = 'Z';
  run_tool_offsets_pane(PANE_JOG_COLUMN);
  tool_offset_table[TOOL_Z_WEAR][6] = 100;
  renew_offset_check_word();
  pane_key(KWRITE, "0.002");
  EXPECT_EQ(tool_offset_table[TOOL_Z_WEAR][6], 300);
  EXPECT_EQ(current_key, 0);
  EXPECT_TRUE(check_word_valid());
  // Left and Right wrap over the three columns.
  pane_key(KRIGHT);
  pane_key(KRIGHT);
  EXPECT_EQ(wear_pane.column, 1);
  pane_key(KLEFT);
  EXPECT_EQ(wear_pane.column, 3);
  // Up on tool 1: the work offset view; Down on tool 50: the tools view, the row kept.
  run_tool_offsets_pane(1);
  pane_key(KUP);
  EXPECT_EQ(offset_view, OFFSET_VIEW_WORK);
  EXPECT_EQ(wear_pane.row, 0);
  run_tool_offsets_pane(50);
  pane_key(KDOWN);
  EXPECT_EQ(offset_view, OFFSET_VIEW_TOOLS);
  EXPECT_EQ(wear_pane.row, 49);
  // A typed number: 57 goes to tool 7 of the tools view unless setting 33 is 0.
  struct typed_case {
    int32_t setting_33;
    const char* typed;
    int16_t view, pane_row, state_row;
    const char* message;
  };
  const typed_case typed[] = {
      {2, "57", OFFSET_VIEW_TOOLS, 0, 6, ""},
      {0, "57", OFFSET_VIEW_WEAR, 0, 0, "INVALID NUMBER"},
      {2, "12", OFFSET_VIEW_WEAR, 11, 0, ""},
      {2, "101", OFFSET_VIEW_WEAR, 0, 0, "INVALID NUMBER"},
      {2, "0", OFFSET_VIEW_WEAR, 0, 0, "INVALID NUMBER"},
  };
  for (const typed_case& c : typed) {
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting_33);
    offset_view = OFFSET_VIEW_WEAR;
    run_tool_offsets_pane(1);
    tool_offsets_pane_state(1);
    show_message("", 0);
    pane_key(KDOWN, c.typed);
    EXPECT_EQ(offset_view, c.view) << c.typed;
    EXPECT_EQ(wear_pane.row, c.pane_row) << c.typed;
    EXPECT_EQ(tool_offsets_pane_state(PANE_ROW), c.state_row) << c.typed;
    EXPECT_EQ(message(), c.message) << c.typed;
    // The line is kept after a refused number, cleared after a valid one.
    EXPECT_EQ(input_line_length, c.message[0] ? int16_t(std::strlen(c.typed)) : 0) << c.typed;
  }
  set_setting(SETTING_COORDINATE_SYSTEM, 0);
}

TEST_F(WearPane, NextToolWarnsUntilXOrZMoved) {
  set_setting(SETTING_JOG_OR_HOME_BEFORE_TC, 1);
  for (auto& zeroed : axis_zeroed) zeroed.store(-1);
  machine_ready.store(1);
  axis_position_regs[0][0].store(-1000);
  current_tool = 2;
  show_message("", 0);
  pane_key(KXTL);
  EXPECT_EQ(message(), "CHK TOOL CLEAR.");
  EXPECT_EQ(wear_pane_warned, -1);
  show_message("", 0);
  pane_key(KXTL);
  EXPECT_EQ(message(), "CHK TOOL CLEAR.");
  axis_position_regs[0][0].store(-2000);
  show_message("", 0);
  pane_key(KXTL);
  EXPECT_NE(message(), "CHK TOOL CLEAR.");
  EXPECT_EQ(wear_pane_warned, 0);
  EXPECT_EQ(wear_pane.row, current_tool);  // the row of the tool after tool 2
  set_setting(SETTING_JOG_OR_HOME_BEFORE_TC, 0);
  axis_position_regs[0][0].store(0);
}

TEST_F(WearPane, OriginClearsTheWearColumnsOnlyAfterYes) {
  for (int16_t c = 0; c < tool_offset_column_count; ++c) tool_offset_table[c][3] = 500;
  renew_offset_check_word();
  post_key('N', 0);
  pane_key(KZORIG);
  EXPECT_EQ(tool_offset_table[TOOL_Z_WEAR][3], 500);
  post_key('Y', 0);
  pane_key(KZORIG);
  for (int16_t c : {TOOL_X_WEAR, TOOL_Z_WEAR, TOOL_RADIUS_WEAR}) EXPECT_EQ(tool_offset_table[c][3], 0) << c;
  for (int16_t c : {TOOL_X_GEOMETRY, TOOL_Z_GEOMETRY, TOOL_RADIUS_GEOMETRY, TOOL_TAPER}) EXPECT_EQ(tool_offset_table[c][3], 500) << c;
  EXPECT_TRUE(check_word_valid());
}

// Page Down on the last row of the WORK ZERO OFFSET page pages on to the
// pane; anywhere else it moves ten rows as before.
TEST_F(WearPane, PageDownOnTheLastWorkRowOpensThePane) {
  struct page_case {
    int16_t row, row_after, view;
  };
  const int16_t last = int16_t(work_offset_page_rows() - 1);
  const page_case cases[] = {{0, 10, OFFSET_VIEW_WORK}, {int16_t(last - 3), last, OFFSET_VIEW_WORK}, {last, last, OFFSET_VIEW_WEAR}};
  for (const page_case& c : cases) {
    offset_view = OFFSET_VIEW_WORK;
    work_page_view.cursor_row = c.row;
    handle_work_view_key(&work_page_view, KPDOWN, 0);
    EXPECT_EQ(work_page_view.cursor_row, c.row_after) << c.row;
    EXPECT_EQ(offset_view, c.view) << c.row;
  }
  // The ACTIVE WORK OFFSET view of MEM mode has no pane below it.
  offset_view = OFFSET_VIEW_WORK;
  work_offset_view view{};
  view.cursor_row = last;
  handle_work_view_key(&view, KPDOWN, 1);
  EXPECT_EQ(offset_view, OFFSET_VIEW_WORK);
}

// While view 2 is up the pane owns its rows: the windows there are held off
// (the status bar stays) and the page keys reach the pane; Up on tool 1
// leaves it, and every window comes back and is drawn whole.
TEST_F(WearPane, ThePaneHoldsTheWindowsUnderItUntilItIsLeft) {
  auto held = [](int16_t page) { return find_screen_window(page)->disabled != 0; };
  switch_page(PAGE_WORK_OFFSETS);
  current_display = DISPLAY_OFFSET;
  offset_view = OFFSET_VIEW_WORK;
  run_offset_display();
  EXPECT_EQ(wear_pane_holds_screen, 0);
  EXPECT_FALSE(held(PAGE_WORK_OFFSETS));

  offset_view = OFFSET_VIEW_WEAR;
  run_offset_display();
  EXPECT_EQ(wear_pane_holds_screen, -1);
  for (int16_t page : {PAGE_WORK_OFFSETS, PAGE_JOG_OFFSETS, PAGE_PROGRAM}) EXPECT_TRUE(held(page)) << page;
  EXPECT_FALSE(screen_window_table[status_bar_record].disabled);
  EXPECT_FALSE(screen_window_table[title_bar_record].disabled);
  EXPECT_EQ(page_key_handler, nullptr);
  EXPECT_NE(pages_test::text_row(2).find("(TOOL WEAR)"), std::string::npos) << pages_test::text_row(2);

  // A page key goes to the pane: Down moves its row.
  current_key = KDOWN;
  run_offset_display();
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(wear_pane.row, 1);
  // Up twice: tool 1, then above it the work offset view.
  for (int n = 0; n < 2; ++n) {
    current_key = KUP;
    run_offset_display();
  }
  EXPECT_EQ(offset_view, OFFSET_VIEW_WORK);
  run_offset_display();
  EXPECT_EQ(wear_pane_holds_screen, 0);
  for (int i = 0; i < screen_window_table_count; ++i) {
    EXPECT_EQ(screen_window_table[i].disabled, 0) << i;
    EXPECT_NE(screen_window_table[i].redraw, 0) << i;
  }
  EXPECT_EQ(screen_pass_key, 0u);  // the next screen pass frames and draws as after a display change
  EXPECT_EQ(page_key_handler, filter_work_offset_key);
  EXPECT_EQ(pages_test::text_row(2).find("(TOOL WEAR)"), std::string::npos) << pages_test::text_row(2);

  // A display change leaves the pane as well.
  offset_view = OFFSET_VIEW_WEAR;
  run_offset_display();
  EXPECT_TRUE(held(PAGE_WORK_OFFSETS));
  current_display = DISPLAY_JOG_OFFSET;
  run_offset_display();
  EXPECT_FALSE(held(PAGE_WORK_OFFSETS));
  EXPECT_EQ(wear_pane_holds_screen, 0);
}

}  // namespace
