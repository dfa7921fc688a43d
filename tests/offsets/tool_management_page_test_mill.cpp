// The ADVANCED TOOL MANAGEMENT page: ADD's refusals and the full table, the
// field widths of typed numbers, DELETE's question, a member's H and D codes
// and flutes, the cursor that skips the empty columns; the summary and
// current-tool panes' redraw discipline and marks; the minimum-oil setup
// page's values and mode; the TOOL LIFE page; and golden snapshots.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/tool_load.h"
#include "emulator/keys.h"
#include "executive/devices/nuv.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "interpreter/graphics_view.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "offsets_fixture.h"
#include "screen/window_widget.h"

namespace {

constexpr int16_t PAGE_TOOL_MANAGEMENT = 51;

// Fixture for page 51, started with empty group tables and the page's own words reset. Tests press
// keys as an operator would and compare the tables, the message and the text on the screen; Panes
// builds on it.
struct ToolPage : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    clear_tool_management_data();
    reset_tool_management_page();
    tool_in_spindle.store(0);
    operating_mode = MODE_MEM;
    current_display = DISPLAY_COMMANDS;
    show_page(PAGE_TOOL_MANAGEMENT, draw_tool_management_page);
  }
  void TearDown() override {
    tool_in_spindle.store(0);
    current_display = DISPLAY_JOG_OFFSET;
  }
  // Types into the field or onto the button under the cursor. Wiping the message first keeps an
  // earlier refusal from being taken for this one's.
  void write(const char* typed) {
    show_message("", 0);
    type(typed);
    press(KWRITE);
  }
  // From the buttons row of TOOL GROUP to button b.
  void to_button(int16_t b) {
    // Six presses at most, one for each button, so the walk ends even if no hint matches.
    for (int i = 0; i < 6 && !button_is(b); ++i) press(KRIGHT);
  }
  bool button_is(int16_t b) {
    // The hint of the button under the cursor tells which one it is.
    static const char* starts[6] = {"WRITE/ENTER to display the previous", "WRITE/ENTER to display the next",
                                    "Enter a four digit number and press WRITE/ENTER to add",
                                    "WRITE/ENTER to delete", "Enter a four digit number and press WRITE/ENTER to rename",
                                    "Enter a four digit number and press WRITE/ENTER to search"};
    return text_at(7, 282, 60).find(std::string(starts[b]).substr(0, 40)) != std::string::npos;
  }
  // Fills ids 1001, 1002 and so on straight into the tables, without the ADD button and its
  // checks.
  void add_groups(int16_t n) {
    for (int16_t g = 1; g <= n; ++g) tool_group_ids[g - 1] = int16_t(1000 + g);
    tool_group_count = n;
    // Direct writes leave the stored word out of date. Renewing it here means that word_valid
    // later judges what the page itself did.
    renew_tool_management_check_word();
  }
  // The stored word is the complement of the checksum. The casts are needed because ~ works on
  // int: a checksum of 0x1234 gives 0xFFFFEDCB, which must be cut to 0xEDCB before comparing.
  static bool word_valid() { return uint16_t(table_check_words[CHECK_TOOL_MGMT]) == uint16_t(~tool_management_checksum()); }
};

TEST_F(ToolPage, AddRefusesBadAndUsedIdsAndAFullTable) {
  struct add_case {
    const char* name;
    int16_t groups_before;
    const char* typed;
    const char* message;
    int16_t groups_after;
  };
  // The texts are compared whole, so the trailing blanks of the padded messages belong to the
  // expected values.
  const add_case cases[] = {
      {"999 is no group id", 0, "999", "INVALID NUMBER", 0},
      {"3000 is no group id", 0, "3000", "INVALID NUMBER", 0},
      {"an id in use", 3, "1002", "Group Exists       ", 3},
      {"nothing typed", 0, "", "Enter Group ID     ", 0},
      {"120 groups: the table is full", 120, "2500", "TABLE FULL", 120},
      {"a new id", 2, "2500", "", 3},
  };
  for (const add_case& c : cases) {
    // Starts the row from an empty table; otherwise the groups of the row before would still
    // count.
    clear_tool_management_data();
    add_groups(c.groups_before);
    to_button(2);
    write(c.typed);
    EXPECT_EQ(message(), c.message) << c.name;
    EXPECT_EQ(tool_group_count, c.groups_after) << c.name;
    EXPECT_TRUE(word_valid()) << c.name;
  }
  // Looks at what the last row left: two groups plus the new one in the third place. The page
  // selects it, and the selected group is counted from 1.
  EXPECT_EQ(tool_group_ids[2], 2500);
  EXPECT_EQ(get_selected_tool_group(), 3);
  // The full table kept group 120's id.
  clear_tool_management_data();
  add_groups(120);
  // No walk is needed: the cursor still stands on ADD from the rows above.
  write("2500");
  EXPECT_EQ(tool_group_ids[119], 1120);
}

TEST_F(ToolPage, TypedNumbersAreCheckedAgainstTheirField) {
  add_groups(1);
  // A group member is needed so that the TOOL DATA columns have a tool to write to. Tool 7 uses
  // index 6 in the tables by tool.
  tool_group_members[0][0] = 7;
  press(KFUN4);  // ALLOWED LIMITS, USAGE
  write("70000");
  EXPECT_EQ(message(), "INVALID NUMBER");
  // The limit is an unsigned 16-bit word. Without the range check 70000 would be cut to 4464 and
  // stored as if it were meant.
  EXPECT_EQ(group_allowed_usage[0], 0);
  write("65535");
  EXPECT_EQ(group_allowed_usage[0], 65535);
  press(KFUN4);  // TOOL DATA, tool number column
  struct field_case {
    int16_t column;
    const char* typed;
    bool refused;
  };
  // Every field has its own range. Tool numbers and H codes are refused at 201, flutes at 0 and at
  // 11. The number of holes takes 32767, the top of a signed word, and refuses 32768.
  const field_case cases[] = {{0, "201", true}, {3, "201", true}, {3, "200", false}, {4, "99999", true},
                              {5, "11", true},  {5, "0", true},   {7, "32768", true}, {7, "32767", false},
                              {10, "40000", true}, {11, "300", false}};
  for (const field_case& c : cases) {
    // Walk to the column by its hint.
    static const char* hints[12] = {"Holds the tool number", "Marks the tool", "", "Displays the H code",
                                    "Displays the D code", "Displays the number of flutes", "", "Displays the number of holes",
                                    "Displays the time the tool has been feeding", "Displays the total time",
                                    "Displays the number of times", "Displays the maximum load"};
    // Going by the hint text keeps the rows independent of where the previous one left the cursor.
    // Twelve presses go once round the columns.
    for (int i = 0; i < 12 && text_at(7, 282, 60).find(hints[c.column]) == std::string::npos; ++i) press(KRIGHT);
    write(c.typed);
    EXPECT_EQ(message() == "INVALID NUMBER", c.refused) << c.column << " " << c.typed;
  }
  // The refused 201 in the tool number column must not have replaced the member.
  EXPECT_EQ(tool_group_members[0][0], 7);
  EXPECT_EQ(group_tool_h_codes[6], 200);
  // The column of holes is kept in group_tool_use_counts, not in the usage counts.
  EXPECT_EQ(group_tool_use_counts[6], 32767);
  EXPECT_EQ(tool_load_max[6], 300);
}

TEST_F(ToolPage, DeleteAsksAndDeletesOnlyOnY) {
  add_groups(3);
  to_button(3);
  // The answer must be posted before WRITE, because the question comes up while the key is being
  // handled.
  post_key('N', 0);
  write("");
  EXPECT_EQ(tool_group_count, 3);
  post_key('Y', 0);
  write("");
  EXPECT_EQ(tool_group_count, 2);
  // The first group was the selected one. Those behind it move down a place, so 1002 is now first.
  EXPECT_EQ(tool_group_ids[0], 1002);
  EXPECT_TRUE(word_valid());
}

TEST_F(ToolPage, MemberToolGetsItsOwnHAndDCodesAndTwoFlutes) {
  add_groups(1);
  // Tool 12 starts with foreign codes 3 and 4 and no flutes, tool 13 with 5 flutes. Becoming a
  // member sets H and D to the tool's own number, while the flutes change to 2 just where they
  // were 0.
  group_tool_h_codes[11] = 3;
  group_tool_d_codes[11] = 4;
  tool_flutes[11] = 0;
  tool_flutes[12] = 5;
  // Settles the word after the direct writes, so that check_word_valid below judges the page's
  // edits.
  renew_offset_check_word();
  press(KFUN4);
  press(KFUN4);
  write("12");
  // WRITE leaves the cursor where it is, so DOWN is needed to reach the second place. The 0 typed
  // later goes to that same place and removes tool 13.
  press(KDOWN);
  write("13");
  EXPECT_EQ(tool_group_members[0][0], 12);
  EXPECT_EQ(tool_group_members[0][1], 13);
  EXPECT_EQ(group_tool_h_codes[11], 12);
  EXPECT_EQ(group_tool_d_codes[11], 12);
  EXPECT_EQ(tool_flutes[11], 2);
  EXPECT_EQ(tool_flutes[12], 5);
  // The map is indexed by tool number less one and holds the group counted from 1; 0 means the
  // tool is in no group.
  EXPECT_EQ(tool_group_map[11], 1);
  EXPECT_TRUE(check_word_valid());
  EXPECT_TRUE(word_valid());
  // 0 empties the place and the old tool's map entry.
  write("0");
  EXPECT_EQ(tool_group_members[0][1], 0);
  EXPECT_EQ(tool_group_map[12], 0);
}

TEST_F(ToolPage, LeftAndRightNeverStopOnColumnsTwoAndSix) {
  add_groups(1);
  tool_group_members[0][0] = 4;
  press(KFUN4);
  press(KFUN4);
  std::string seen;
  // Twelve presses to the right and twelve back pass over the twelve columns in both directions. A
  // stop on column 2 would show the pocket hint, a stop on column 6 a blank line.
  for (int i = 0; i < 24; ++i) {
    press(i < 12 ? KRIGHT : KLEFT);
    const std::string hint = text_at(7, 282, 40);
    EXPECT_EQ(hint.find("Displays the pocket"), std::string::npos) << i;
    EXPECT_FALSE(hint.find_first_not_of(' ') == std::string::npos) << i;  // column 6 has no hint
  }
}

// Page 51 with two groups, the second selected, its members in three states.
TEST_F(ToolPage, GoldenSnapshot) {
  add_groups(2);
  tool_group_rules[1] = 1;
  // 16 bytes are the 15 letters and blanks plus the closing zero.
  std::memcpy(group_descriptions[1], "ROUGHING DRILLS", 16);
  tool_group_members[1][0] = 5;
  tool_group_members[1][1] = 6;
  tool_group_members[1][2] = 7;
  group_allowed_usage[1] = 100;
  // Index 5 is tool 6: 80 of 100 uses leave it 20 %. Tool 7 is marked expired and tool 5 is in the
  // spindle, which makes the three states.
  tool_usage_counts[5] = 80;
  tool_expired_flags[6] = 1;
  tool_in_spindle.store(5);
  press(KRIGHT);  // NEXT
  write("");
  press(KFUN4);
  press(KFUN4);
  const int w = desc_width(rec->desc), h = desc_height(rec->desc);
  pages_test::save_region("tool_management_page", rec->x, rec->y, w, h);
  EXPECT_NE(text_at(3, 90, 40).find("ROUGHING DRILLS"), std::string::npos) << text_at(3, 90, 40);
  // Member rows are 15 pixels apart, so the third, expired tool 7, is at 163 + 30 = 193 and must
  // carry the mark.
  EXPECT_NE(text_at(0, 163 + 15 * 2, 20).find(" * "), std::string::npos) << text_at(0, 163 + 30, 20);
  const uint64_t hash = pages_test::region_hash(rec->x, rec->y, w, h);
  EXPECT_EQ(hash, 2763698098059657618ull) << hash;
  // Put back by hand, since this fixture's SetUp and TearDown do not touch the usage counts.
  tool_usage_counts[5] = 0;
}

// --- the summary pane ---

struct Panes : ToolPage {
  screen_window_rec* pane = nullptr;
  // Calls the pane's draw function directly, with the viewport on the pane. Setting drawn and
  // clearing redraw afterwards marks the pane as up to date, so the next call draws because of
  // changed contents and not because a redraw is still pending.
  void draw_pane(int16_t page, void (*fn)(screen_window_rec*)) {
    pane = find_screen_window(page);
    set_viewport(pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
    fn(pane);
    pane->drawn = 255;
    pane->redraw = 0;
  }
  // Takes pixels from the client area's corner and turns them into cells of the text map, which
  // are 8 pixels wide and 14 high.
  std::string pane_text(int x, int y, int n) const {
    const int px = pane->x + pane->window.client_x0 + x, py = pane->y + pane->window.client_y0 + y;
    return std::string(&screen_text_map[py / 14][px / 8], size_t(n));
  }
};

TEST_F(Panes, SummaryRedrawsOnAChangeOnlyAndMarksExpiredMembers) {
  add_groups(1);
  tool_group_members[0][0] = 3;
  tool_group_members[0][1] = 4;
  tool_expired_flags[3] = 1;
  // The members and the mark were written directly, so the life left is worked out again before
  // the pane is drawn; the same is done after tool 9 is added.
  update_all_group_life();
  operating_mode = MODE_JOG;
  switch_page(55);
  draw_pane(50, draw_group_summary_pane);
  // The counter of drawn texts shows whether a call drew anything, which the pixels could not
  // tell: redrawing the same contents gives the same picture.
  const int32_t before = window_text_draw_count;
  draw_pane(50, draw_group_summary_pane);
  EXPECT_EQ(window_text_draw_count, before);  // nothing changed, nothing drawn
  // Member rows are 16 pixels apart from y 88. Tool 4, the expired one, is in the second.
  EXPECT_NE(pane_text(69, 88 + 16, 3).find("*"), std::string::npos) << pane_text(0, 88 + 16, 20);
  // The expired row is drawn with colour attribute 7, whose text colour is
  // the one of the low-life colour 207's family apart: not the red of 207.
  const int row_x = pane->x + pane->window.client_x0 + 69 + 8, row_y = pane->y + pane->window.client_y0 + 88 + 16;
  bool red = false;
  for (int y = row_y; y < row_y + 14; ++y)
    for (int x = row_x; x < row_x + 8; ++x) red = red || (pages_test::px(x, y) != pages_test::px(row_x, row_y) && pages_test::px(x, y) != 0);
  EXPECT_FALSE(red);
  tool_group_members[0][2] = 9;  // a change on the page
  update_all_group_life();
  draw_pane(50, draw_group_summary_pane);
  EXPECT_GT(window_text_draw_count, before);
  EXPECT_NE(pane_text(5, 88 + 32, 3).find("9"), std::string::npos);
  pages_test::save_region("tool_summary_pane", pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
  const uint64_t hash = pages_test::region_hash(pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
  EXPECT_EQ(hash, 566760871651449241ull) << hash;
}

TEST_F(Panes, CurrentToolPaneShowsTypeTitleAndKeepsOffPages51And57) {
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
  operating_mode = MODE_MEM;
  current_display = DISPLAY_PROGRAM;
  switch_page(33);
  tool_in_spindle.store(4);
  tool_types[3] = 0;
  draw_pane(30, draw_current_tool_pane);
  EXPECT_NE(pages_test::screen_text().find("TOOL TYPE NOT SET"), std::string::npos);
  EXPECT_NE(pages_test::screen_text().find("ACTIVE TOOL"), std::string::npos);
  tool_types[3] = 1;
  draw_pane(30, draw_current_tool_pane);
  EXPECT_NE(pages_test::screen_text().find("DRILL"), std::string::npos);
  pages_test::save_region("current_tool_pane", pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
  const uint64_t hash = pages_test::region_hash(pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
  EXPECT_EQ(hash, 833857523922932287ull) << hash;
  current_display = DISPLAY_GRAPHICS;
  // The spindle still holds tool 4, so TOOL 9 on the screen shows that in GRAPHICS the pane takes
  // the simulated tool.
  simulated_tool = 9;
  draw_pane(30, draw_current_tool_pane);
  EXPECT_NE(pages_test::screen_text().find("SIMULATED TOOL"), std::string::npos);
  EXPECT_NE(pages_test::screen_text().find("TOOL 9"), std::string::npos);
  simulated_tool = 0;
  // Neither pane size draws while page 51 or 57 is current.
  for (const int16_t page : {PAGE_TOOL_MANAGEMENT, PAGE_POCKET_TOOL_TABLE}) {
    for (const int16_t pane_page : {int16_t(30), int16_t(31)}) {
      switch_page(page);
      // Switches the spindle between 5 and 6 so that there is something new to show on each pass.
      // With an unchanged tool the pane might stay still anyway, and an equal count would prove
      // nothing.
      tool_in_spindle.store(int16_t(tool_in_spindle.load() == 5 ? 6 : 5));
      const int32_t before = window_text_draw_count;
      draw_pane(pane_page, draw_current_tool_pane);
      EXPECT_EQ(window_text_draw_count, before) << page << " " << pane_page;
    }
  }
  current_display = DISPLAY_PROGRAM;
}

// --- the minimum-oil setup page ---

struct NuvPage : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    // Known values for the mode and the times, set before the page is shown, so that a test can
    // tell a changed value from a kept one.
    nuv_override = 0;
    nuv_canned_squirt_ms = nuv_squirt_ms = 100;
    nuv_squirt_period_ms = 1000;
    reset_nuv_setup_page_words();
    operating_mode = MODE_MEM;
    current_display = DISPLAY_COMMANDS;
    show_page(71, draw_nuv_setup_page);
  }
  void TearDown() override { current_display = DISPLAY_JOG_OFFSET; }
  // Relies on DOWN wrapping from the last row to the first: from row 2 to row 1 it passes 3 and 0.
  // The caller has to check row_now, as the walk gives up after four presses without a word.
  void at_row(int16_t row) {
    press(KHOME);  // not taken: the row stays
    for (int i = 0; i < 4; ++i) {
      if (row_now() == row) return;
      press(KDOWN);
    }
  }
  int16_t row_now() {
    // The framed row is the one whose frame is drawn in the text colour at its left edge.
    for (int16_t r = 0; r < 4; ++r) {
      // Rows are 20 pixels apart from y 144, and the probe lies 5 pixels into the row, on the left
      // side of its frame. Row 2 is probed at 144 + 40 + 5 = 189.
      const int x = rec->x + rec->window.client_x0 + 6, y = rec->y + rec->window.client_y0 + 144 + r * 20 + 5;
      if (pages_test::px(x, y) == 0) return r;
    }
    return -1;
  }
};

TEST_F(NuvPage, TypedSecondsBecomeMillisecondsWithinTheirLimits) {
  struct value_case {
    int16_t row;
    const char* typed;
    int32_t* value;
    int32_t expected;
  };
  // Values beyond a limit are held at it instead of being refused: 0.6 s would be 600 ms and
  // becomes 500, and 150.5 s becomes 100000 ms. The letters row expects the value the row before
  // it stored, so these two must stay in this order.
  const value_case cases[] = {
      {2, "0.25", &nuv_squirt_ms, 250},         {2, "25", &nuv_squirt_ms, 50},
      {1, "0.6", &nuv_canned_squirt_ms, 500},   {3, "0", &nuv_squirt_period_ms, 0},
      {3, "150.5", &nuv_squirt_period_ms, 100000}, {3, "abc", &nuv_squirt_period_ms, 100000},
  };
  for (const value_case& c : cases) {
    at_row(c.row);
    // Stops the test if the row was not reached; otherwise the typed value would go into another
    // field and the later rows would mislead.
    ASSERT_EQ(row_now(), c.row) << c.typed;
    type(c.typed);
    press(KWRITE);
    EXPECT_EQ(*c.value, c.expected) << c.typed;
  }
}

TEST_F(NuvPage, ModeChangesOnlyByLeftRightAndWriteAndIsDroppedOffRowZero) {
  at_row(0);
  type("3");
  press(KWRITE);
  EXPECT_EQ(nuv_override, 0);  // a typed number is no mode
  // LEFT and RIGHT change a choice on the page; nuv_override follows only with WRITE.
  press(KRIGHT);
  press(KRIGHT);
  press(KDOWN);  // leaving row 0 drops the choice
  press(KUP);
  press(KWRITE);
  EXPECT_EQ(nuv_override, 0);
  // LEFT from mode 0 wraps to 3. Had the two steps to the right survived leaving the row, it would
  // give 1 here instead.
  press(KLEFT);
  press(KWRITE);
  EXPECT_EQ(nuv_override, 3);
  const int w = desc_width(rec->desc), h = desc_height(rec->desc);
  pages_test::save_region("nuv_setup_page", rec->x, rec->y, w, h);
  EXPECT_NE(pages_test::screen_text().find("MINIMUM OIL MACHINING (NUV) SETUP"), std::string::npos);
  EXPECT_NE(pages_test::screen_text().find("   MANUAL"), std::string::npos);
  const uint64_t hash = pages_test::region_hash(rec->x, rec->y, w, h);
  EXPECT_EQ(hash, 15828041405189885492ull) << hash;
  // TearDown does not restore the mode.
  nuv_override = 0;
}

// --- TOOL LIFE ---

struct LifePage : offsets_fixture {
  void SetUp() override {
    offsets_fixture::SetUp();
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 200);
    for (int16_t t = 0; t < 200; ++t) {
      // Gives the tools different counts and times, index 9 for example 9 and 27000, so that a
      // cleared column differs from an untouched one.
      tool_usage_counts[t] = int16_t(t);
      tool_usage_limits[t] = 0;
      tool_feed_times[t] = tool_total_times[t] = t * 3000;
    }
    reset_tool_life_words();
    operating_mode = MODE_MEM;
    current_display = DISPLAY_COMMANDS;
    show_page(68, draw_tool_life_page);
  }
  void TearDown() override { current_display = DISPLAY_JOG_OFFSET; }
};

TEST_F(LifePage, OriginWriteAndToolSelection) {
  // ORIGIN with tool 0 selected clears the column for every tool.
  press(KRIGHT);
  press(KRIGHT);  // USAGE
  type("0");
  // A number followed by a cursor key selects that tool rather than storing a value; 0 stands for
  // all tools.
  press(KDOWN);
  EXPECT_EQ(tool_life_tool, 0);
  press(KZORIG);
  for (int16_t t = 0; t < 200; ++t) EXPECT_EQ(tool_usage_counts[t], 0) << t;
  // ORIGIN clears just the column under the cursor, so the feed times stay.
  EXPECT_EQ(tool_feed_times[9], 9 * 3000);
  // WRITE outside the ALARM column does nothing and keeps the typed line; in it the value is stored.
  type("7");
  press(KDOWN);
  type("25");
  press(KWRITE);
  EXPECT_EQ(tool_usage_limits[6], 0);
  // The 25 is still in the input line, so moving to the ALARM column and pressing WRITE again
  // stores it without retyping.
  press(KRIGHT);
  press(KWRITE);
  EXPECT_EQ(tool_usage_limits[6], 25);
  type("40000");
  press(KWRITE);
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(tool_usage_limits[6], 25);
  // 250 with 200 tools is refused.
  show_message("", 0);
  // The message from the 40000 above has the same text; if it stayed, the check below would pass
  // without a new refusal.
  type("250");
  press(KDOWN);
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(tool_life_tool, 7);
}

TEST_F(LifePage, UsageAboveThe15BitsShowsItsLowBits) {
  // Bit 15 is set and the lower 15 bits are 5. Read as a signed word this would be -32763, yet the
  // page must show 5.
  tool_usage_counts[0] = int16_t(0x8005);
  press(KHOME);
  pages_test::save_region("tool_life_page", rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
  EXPECT_NE(pages_test::text_row(rec->y / 14 + 4).find("    5"), std::string::npos) << pages_test::text_row(rec->y / 14 + 4);
  const uint64_t hash = pages_test::region_hash(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
  EXPECT_EQ(hash, 3146071096907380717ull) << hash;
}

}  // namespace
