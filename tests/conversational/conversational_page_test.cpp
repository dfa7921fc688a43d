// The conversational page's key filter, its hint and message windows and the
// rebuild of the program display's line tables, in both configurations.
#include <gtest/gtest.h>

#include <string>

#include "../program/editor_support.h"
#include "../screen/pages_support.h"
#include "conversational/conversational.h"
#include "conversational/shape_creator.h"
#include "executive/control_ram.h"
#include "executive/key_codes.h"
#include "program/detokenizer.h"
#include "screen/frame_buffer_driver.h"
#include "screen/lang_texts.h"
#include "screen/window_widget.h"

namespace {

// The page's place on the screen: page coordinates are relative to it.
constexpr int page_x = 390, page_y = 34;

// Fixture for the page tests. SetUp puts the pages, the page's own words and the shape creator's
// words back to their start state, then sets the viewport, so no test depends on the one before.
// The two static helpers read the screen's text map rather than pixels.
struct conversational_page : ::testing::Test {
  void SetUp() override {
    pages_test::fresh_pages();
    reset_conversational_page_words();
    reset_shape_creator_words();
    // The viewport starts at the same page_x and page_y that text_at and the marker functions add.
    // If the two differed, they would look at the wrong part of the screen.
    set_viewport(page_x, page_y, 630, 468);
  }
  // Text of the screen's text map from page pixel (x, y), n cells.
  static std::string text_at(int x, int y, int n) {
    // A text cell is 8 pixels wide and 14 high, and the division drops the rest: page pixel (0,
    // 400) is row 434 / 14 = 31, column 390 / 8 = 48. The n cells are read straight from one row
    // with no range check, so they must fit in it.
    return std::string(&screen_text_map[(page_y + y) / 14][(page_x + x) / 8], size_t(n));
  }
  static std::string screen() {
    std::string out;
    // The newline between rows keeps a search from matching text that runs over from one row into
    // the next.
    for (const auto& row : screen_text_map) out.append(row, sizeof row).push_back('\n');
    return out;
  }
};

// --- the key filter as one table ---

struct filter_case {
  int16_t key;
  bool creator_running;
  // In this table the popup changes the outcome for HELP alone; KJOGT is taken by the running
  // creator even with a popup open.
  bool popup_open;
  int16_t left;  // what the filter returns: 0 taken, else the key passed on
};

// Every row carries its whole state, so the order of rows is free. A key that depends on the
// creator appears both ways: KJOGXP is passed on without it and taken with it, while KJOGZP is
// passed on even when it runs.
constexpr filter_case filter_cases[] = {
    // always taken: cursor, edit and function keys
    {KLEFT, false, false, 0}, {KRIGHT, false, false, 0}, {KUP, false, false, 0}, {KDOWN, false, false, 0},
    {KHOME, false, false, 0}, {KEND, false, false, 0}, {KPUP, false, false, 0}, {KPDOWN, false, false, 0},
    {KINSERT, false, false, 0}, {KALTER, false, false, 0}, {KDELETE, false, false, 0}, {KUNDO, false, false, 0},
    {KTOOLF, false, false, 0}, {KTOOLR, false, false, 0}, {KZORIG, false, false, 0}, {KWRITE, false, false, 0},
    {KCANCEL, false, false, 0}, {KTLM, false, false, 0}, {KXTL, false, false, 0}, {KFUN1, false, false, 0},
    {KFUN2, false, false, 0}, {KFUN3, false, false, 0}, {KFUN4, false, false, 0}, {KZSET, false, false, 0},
    {KWRITE, true, true, 0},
    // jog and jog-step keys: only while the shape creator runs
    {KJOGXP, false, false, KJOGXP}, {KJOGXM, false, false, KJOGXM}, {KJOGYP, false, false, KJOGYP},
    {KJOGYM, false, false, KJOGYM}, {KJOG1, false, false, KJOG1}, {KJOG10, false, false, KJOG10},
    {KJOGH, false, false, KJOGH}, {KJOGT, false, false, KJOGT},
    {KJOGXP, true, false, 0}, {KJOGXM, true, false, 0}, {KJOGYP, true, false, 0}, {KJOGYM, true, false, 0},
    {KJOG1, true, false, 0}, {KJOG10, true, false, 0}, {KJOGH, true, false, 0}, {KJOGT, true, true, 0},
    // HELP: only with the creator running and no popup open
    {KHELP, false, false, KHELP}, {KHELP, true, false, 0}, {KHELP, true, true, KHELP},
    // everything else passes
    {KPROG, false, false, KPROG}, {KPROG, true, false, KPROG}, {KRESET, false, false, KRESET},
    {KSTART, false, false, KSTART}, {KJOGZP, true, false, KJOGZP}, {'X', false, false, 'X'},
};


// The return value and conversational_key are separate results: the key is stored even when the
// filter also passes it on.
TEST_F(conversational_page, KeyFilterTakesPassesAndAlwaysKeepsTheKey) {
  for (const filter_case& c : filter_cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + (c.creator_running ? " creator" : "") +
                 (c.popup_open ? " popup" : ""));
    // Popups of the previous row are closed first, otherwise the depth would grow and the HELP
    // rows would see a popup they did not ask for.
    close_all_popups(0);
    if (c.popup_open) open_popup(nullptr, nullptr, 0, 0);
    ASSERT_EQ(get_popup_depth() != 0, c.popup_open);
    shape_creator_running = c.creator_running ? 255 : 0;
    // Cleared so that the key check below cannot succeed on a value left by the previous row; the
    // three HELP rows follow each other with the same key.
    conversational_key = 0;
    EXPECT_EQ(filter_conversational_key(c.key), c.left);
    EXPECT_EQ(conversational_key, c.key);
  }
  close_all_popups(0);
}

// The creator's word is set by hand and then cleared by the step under test; a jog key that the
// creator would have taken is passed on again.
TEST_F(conversational_page, ThePassFlagIsClearedByTheGlobalKeysStep) {
  shape_creator_running = 255;
  clear_conversational_pass_flag();
  EXPECT_EQ(shape_creator_running, 0);
  EXPECT_EQ(filter_conversational_key(KJOGXP), KJOGXP);  // no longer the creator's
}

// --- the hint window ---

TEST_F(conversational_page, TheExitLegendFollowsTheCellsOfPress) {
  show_hint_window();
  // The second argument decides about the legend: -1 draws it under the text, 0 leaves it out.
  show_hint_text("FIELD HELP", -1);
  const window_rec& w = conv_hint_window;
  const int x = w.client_x0, y = w.client_y0;
  EXPECT_EQ(text_at(x, y + 5, 10), "FIELD HELP");
  // The word comes from the status texts, at another index in each configuration. The ASSERT stops
  // the test if it is not five letters long as expected, because the cell positions below are
  // counted from its end.
  const std::string press = get_status_text(is_mill ? 138 : 174);
  ASSERT_EQ(press, "Press");
  EXPECT_EQ(text_at(x, y + 54, 5), press);
  if (is_mill) {
    // Press fills cells 0 to 4, so this piece starts at cell 5; it is 8 cells long with its
    // blanks, which puts the next one at 5 + 8 = 13.
    EXPECT_EQ(text_at(x + 8 * 5, y + 54, 8), " CANCEL ");
    EXPECT_EQ(text_at(x + 8 * 13, y + 54, 20), "to exit current mode");
  } else {
    // The LATHE's three language texts, one cell apart.
    EXPECT_EQ(text_at(x + 8 * 6, y + 54, 6), "CANCEL");
    // CANCEL starts at cell 6 after a gap and ends at 11, so this text starts at 12 and brings its
    // own leading blank.
    EXPECT_EQ(text_at(x + 8 * 12, y + 54, 22), " to exit current mode ");
  }
}

// Two things are checked at once: a shorter text must wipe the rest of a longer one, and the
// wiping must stop above the legend row.
TEST_F(conversational_page, HintTextClearsNothingBeyondItsTextArea) {
  show_hint_window();
  show_hint_text("FIRST", 0);
  EXPECT_EQ(screen().find("Press"), std::string::npos);  // no legend asked for
  show_hint_text("FIRST", -1);
  show_hint_text("NEW", 0);  // the window is not redrawn: the legend row stays
  const window_rec& w = conv_hint_window;
  // The two blanks after NEW are where the S and T of FIRST stood.
  EXPECT_EQ(text_at(w.client_x0, w.client_y0 + 5, 5), "NEW  ");
  EXPECT_NE(screen().find("Press CANCEL to exit current mode"), std::string::npos);
}

// The cut is not reported as a failure: the call still returns 0, and the first 37 cells of the
// text area are filled.
TEST_F(conversational_page, AHintLongerThanItsBufferIsCutAndStillDrawn) {
  std::string text(3000, 'A');
  show_hint_window();
  EXPECT_EQ(show_hint_text(text.c_str(), 0), 0);
  const window_rec& w = conv_hint_window;
  EXPECT_EQ(text_at(w.client_x0, w.client_y0 + 5, 37), std::string(37, 'A'));
}

TEST_F(conversational_page, CursorKeysHintJoinsItsPiecesWithTheLegend) {
  show_hint_window();
  show_tab_navigation_hint();
  // The pieces are searched for anywhere on the screen, but each must stand whole on one row.
  const std::string s = screen();
  EXPECT_NE(s.find("Use the [LEFT / RIGHT] cursor keys to"), std::string::npos);
  EXPECT_NE(s.find("[WRITE / ENTER] to activate mode."), std::string::npos);
  EXPECT_NE(s.find("Press CANCEL to exit current mode"), std::string::npos);
}

TEST_F(conversational_page, ActivateHintIsTwoLinesAtTheirPlaces) {
  show_hint_window();
  show_activate_tabs_hint();
  const window_rec& w = conv_hint_window;
  // The two lines start 1 and 15 pixels below the client edge, 14 apart, which is one row of the
  // text map.
  EXPECT_EQ(text_at(w.client_x0 + 2, w.client_y0 + 1, 30), "Press PRGRM/CONVRS to Activate");
  EXPECT_EQ(text_at(w.client_x0 + 2, w.client_y0 + 15, 18), "the JXD/KWZ tab(s)");
}

// --- the message window ---

// A marker pixel inside the message window, away from its text: it survives
// a redraw of the same text and goes with a clearing.
constexpr uint8_t marker = 0x1C;
void put_marker() {
  const window_rec& w = conv_message_window;
  // The frame buffer is addressed with 1024 pixels to a row. Window coordinates are relative to
  // the page, so page_x and page_y are added; marker_there must use the same expression.
  frame_buffer[(page_y + w.client_y1 - 2) * 1024 + page_x + w.client_x1 - 4] = marker;
}
bool marker_there() {
  const window_rec& w = conv_message_window;
  return frame_buffer[(page_y + w.client_y1 - 2) * 1024 + page_x + w.client_x1 - 4] == marker;
}

TEST_F(conversational_page, MessageWindowClearsOnlyForANewTextOrAfterHiding) {
  // The two state words run opposite ways: created goes from -1 to 0 with the first message, while
  // shown is -1 when the window is visible and 0 when it is hidden.
  EXPECT_EQ(conv_message_window_created, -1);
  show_conv_message("TOOL TOO LONG", 0);
  EXPECT_EQ(conv_message_window_created, 0);
  EXPECT_EQ(conv_message_shown, -1);
  EXPECT_EQ(conv_message_window.x0, 0);
  EXPECT_EQ(conv_message_window.y0, 400);
  // x1 is the last column inside the window, hence the + 1: from 0 to 304 makes 305.
  EXPECT_EQ(conv_message_window.x1 - conv_message_window.x0 + 1, 305);
  EXPECT_NE(screen().find("TOOL TOO LONG"), std::string::npos);

  struct step {
    const char* what;
    const char* text;
    bool hide_first;
    bool cleared;
  };
  // The steps build on each other and must keep their order: the third is a repeat only because
  // the second has just shown the same text, and the last differs from it only by the hiding.
  const step steps[] = {
      {"same text again", "TOOL TOO LONG", false, false},
      {"a new text", "DEPTH TOO DEEP", false, true},
      {"the new text again", "DEPTH TOO DEEP", false, false},
      {"the same text after hiding", "DEPTH TOO DEEP", true, true},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.hide_first) {
      hide_conv_message();
      EXPECT_EQ(conv_message_shown, 0);
    }
    // Placed after the hiding, so that only the following show call can remove it.
    put_marker();
    show_conv_message(s.text, 0);
    EXPECT_EQ(!marker_there(), s.cleared);
    EXPECT_STREQ(conv_message_kept_text, s.text);
  }
}

// With 1 as second argument the window shows the fixed offset question. The text passed still
// counts for deciding whether this is a repeat, so the second call with the same X leaves the
// marker.
TEST_F(conversational_page, TheOffsetQuestionIgnoresItsTextButForClearing) {
  show_conv_message("X", 1);
  const std::string s = screen();
  EXPECT_NE(s.find("Changes the offset by more than"), std::string::npos);
  EXPECT_NE(s.find("Setting 142? Accept(Y/N)?"), std::string::npos);
  put_marker();
  show_conv_message("X", 1);
  EXPECT_TRUE(marker_there());
}

TEST_F(conversational_page, ATextLongerThanTheKeptOneClearsOnEveryCall) {
  // The length must stay above conv_message_text_size. The kept copy is cut there, so it can never
  // equal the full text and each call looks like a new message.
  std::string text(300, 'M');
  show_conv_message(text.c_str(), 0);
  EXPECT_EQ(std::string(conv_message_kept_text).size(), size_t(conv_message_text_size));
  put_marker();
  show_conv_message(text.c_str(), 0);
  EXPECT_FALSE(marker_there());
}

TEST_F(conversational_page, RunPromptOnlyOnTheCurrentPageWithNoShapeWindowOpen) {
  window_rec* w = &conversational_tabs[0]->window;
  create_window(w, "", 0, 0, 0, 0, 628, 376);
  // No page pass runs in this test, so it makes the top strip's window itself and marks it as
  // shown.
  w->shown = -1;
  struct prompt_case {
    int16_t page;
    int16_t creator, selector;
    bool drawn;
  };
  // Only the first row meets every condition; each other row changes one of them, so a failing row
  // names the condition that broke.
  const prompt_case cases[] = {
      {PAGE_CONVERSATIONAL, 0, 0, true},
      {PAGE_CONVERSATIONAL, -1, 0, false},
      {PAGE_CONVERSATIONAL, 0, -1, false},
      {PAGE_PROGRAM, 0, 0, false},
  };
  for (const prompt_case& c : cases) {
    // Without this the prompt drawn by the first row would still be found in the rows that must
    // not draw it.
    clear_screen_text_map();
    current_page = c.page;
    shape_creator_open = c.creator;
    shape_selector_open = c.selector;
    show_run_prompt();
    EXPECT_EQ(screen().find("Press <CYCLE") != std::string::npos, c.drawn);
  }
  *w = window_rec{};
}

// --- the program display's line tables ---

using program_display = editor_test;

TEST_F(program_display, FillsTheTablesUntilTheProgramEnds) {
  open(1000, {"G00 X1.", "M08", "M30"});
  screen_line_offsets[0] = 12345;  // stale entries are rewritten
  // Beyond the last line on purpose, to see the cursor pulled back.
  cursor_line = 9;
  EXPECT_EQ(rebuild_program_display(), 4);
  EXPECT_EQ(screen_line_count, 4);
  // The expected offsets are found by walking the program from edit_position one block at a time,
  // independently of the table.
  int32_t at = edit_position;
  for (int16_t line = 0; line < 4; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(screen_line_offsets[line], at);
    EXPECT_EQ(screen_line_lengths[line], int16_t(block(line).size()));
    at = step_block(at, 1);
  }
  // The entry after the last line closes the tables. Its offset and word count are -1, and its
  // length tells why the lines stopped: -2 for the end of the program, -1 for a full window.
  EXPECT_EQ(screen_line_offsets[4], -1);
  EXPECT_EQ(screen_line_word_counts[4], -1);
  EXPECT_EQ(screen_line_lengths[4], -2);  // the program ended on the screen
  EXPECT_EQ(cursor_line, 3);              // brought back to the last line shown
}

TEST_F(program_display, AFullWindowEndsWithMinusOneAndCutsTheLastBlock) {
  open(1000, {"G01 X1.1111 Y2.2222 Z3.3333 A4.444 B5.555 F10.1 S1000 M03 M08 G90 G54 G17 G40 G49 G80 G94 "
              "G98 T1 H1 D1 N10 X6.6666 Y7.7777 Z8.8888",
              "M30"});
  // Guards the setup: a block that fitted into two rows would not be cut, and the length check
  // below would prove nothing.
  ASSERT_GT(block(1).size(), size_t(2 * program_line_width));
  last_text_row = int16_t(first_text_row + 3);  // the header's row and two more
  cursor_line = 1;
  // The header takes one of the three rows and the long block the other two, so M30 no longer fits
  // and is not counted.
  EXPECT_EQ(rebuild_program_display(), 2);
  // The table holds the length shown, not the length of the block in the program.
  EXPECT_EQ(screen_line_lengths[1], 2 * program_line_width);
  EXPECT_EQ(screen_line_lengths[2], -1);
  EXPECT_EQ(screen_line_offsets[2], -1);
  EXPECT_EQ(cursor_line, 1);  // within the lines shown: left alone
}

TEST_F(program_display, ManyShortBlocksTakeOneRowEach) {
  ASSERT_EQ(add_program(1000, {}), 0);
  // 59 lines and the header make 60 blocks, which must be more than the window has rows for it to
  // fill up.
  for (int i = 1; i < 60; ++i) ASSERT_EQ(add_program_line("X" + std::to_string(i) + ". Y1."), 0);
  edit(1000);
  const int16_t rows = int16_t(last_text_row - first_text_row);
  EXPECT_EQ(rebuild_program_display(), rows);
  EXPECT_EQ(screen_line_lengths[rows], -1);
  // With the header as block 0, block number and X value agree: block 1 is X1., so the last row
  // shows X followed by rows - 1.
  EXPECT_EQ(block(rows - 1), shown(("X" + std::to_string(rows - 1) + ". Y1.").c_str()));
}

}  // namespace
