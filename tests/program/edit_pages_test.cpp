// The edit pages: the cursor search with its three pattern kinds, the
// program list of the panes, the two panes with their focus and contexts,
// and the display changes that concern the editor.
#include <string>

#include "editor_support.h"
#include "executive/operating_modes.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "program/program_list.h"
#include "screen/frame_buffer_driver.h"

namespace {

// Drives the edit pages through key presses and checks cursor, directory pointers, messages and
// screen text. The base fixture resets the page, prompt, search and list state before a test,
// because these live in globals shared by the whole editor. Search tests press a key with typed
// text, list tests hand keys straight to the prompt, and pane tests send a key to the page handler
// and then run a screen pass. That pass matters, since the panes share one set of cursor variables
// and the right pane's own state is kept in a separate record. The last tests cover flags that a
// change of display sets or clears.
int not_found_calls;
// Stands in for the normal reaction to a failed search, so a test can count failures without a
// message appearing or a program being opened.
int16_t count_not_found() {
  ++not_found_calls;
  return 0;
}

struct edit_pages : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_edit_page_words();
    reset_editor_prompt_words();
    reset_editor_search_words();
    reset_program_list_words();
    not_found_calls = 0;
  }
  void TearDown() override {
    reset_editor_search_words();
    reset_program_list_words();
    reset_editor_prompt_words();
  }
  // The cursor's line and word.
  static std::pair<int16_t, int16_t> at() { return {cursor_line, cursor_word}; }
};

// --- search ---

TEST_F(edit_pages, LetterSearchDownFindsTheNextWordAndThenTheFollowingOne) {
  open(100, {"G00 X1. Y2.", "Z3.", "X4.", "G01 X5."});
  press(KDOWN, "X");
  EXPECT_EQ(at(), std::make_pair(int16_t(1), int16_t(1)));
  EXPECT_EQ(input_line_length, 0);
  press(KDOWN, "X");
  EXPECT_EQ(at(), std::make_pair(int16_t(3), int16_t(0)));
  press(KDOWN, "X");
  EXPECT_EQ(at(), std::make_pair(int16_t(4), int16_t(1)));
  press(KUP, "Y");
  EXPECT_EQ(at(), std::make_pair(int16_t(1), int16_t(2)));
}

TEST_F(edit_pages, UpWithATextOnlyAfterTheCursorCallsTheNotFoundHandler) {
  open(100, {"G00 X1.", "Z3.", "M30"});
  put_cursor(1, 0);
  search_not_found_handler = count_not_found;
  press(KUP, "Z3.");
  EXPECT_EQ(not_found_calls, 1);
  EXPECT_EQ(at(), std::make_pair(int16_t(1), int16_t(0)));
  press(KDOWN, "M30");
  EXPECT_EQ(not_found_calls, 1);
  EXPECT_EQ(at(), std::make_pair(int16_t(3), int16_t(0)));
}

TEST_F(edit_pages, NotFoundOpensTheTypedProgramOrShowsNotFound) {
  ASSERT_EQ(add_program(1234, {"G00 Z9."}), 0);
  open(100, {"G00 X1."});
  press(KDOWN, "Q7");
  EXPECT_EQ(message(), "NOT FOUND");
  EXPECT_EQ(program_numbers[tail_program], 100);
  // The text is not in O100 either, but it names a stored program. That program is opened instead,
  // becoming both the current and the last one, with the edit window at its start.
  press(KUP, "O1234");
  EXPECT_EQ(program_numbers[tail_program], 1234);
  EXPECT_EQ(program_numbers[current_program], 1234);
  EXPECT_EQ(edit_position, program_offsets[tail_program]);
  expect_sound();
}

TEST_F(edit_pages, InchAndMetricWordsOfTheSameAmountMatch) {
  struct row {
    bool stored_metric;
    const char* stored;
    bool typed_metric;
    const char* typed;
    bool found;
  };
  // The amount is compared as it is written, without converting units: X1. typed in inch finds X1.
  // stored in metric, although the two are different lengths.
  const row rows[] = {
      {true, "X1.", false, "X1.", true},    // inch pattern, metric word
      {true, "X1.", false, "X1.5", false},  // another amount
      {false, "X1.", true, "X1.", true},    // metric pattern, inch word
      {false, "X2.5", true, "X2.5", true},
      {true, "Y1.", false, "X1.", false},   // another letter
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    // The unit is chosen before the program is stored and changed only afterwards, so the stored
    // word and the typed pattern get different unit forms.
    fresh_program_store(r.stored_metric);
    set_wide_program_layout();
    open(100, {"G00", r.stored});
    set_metric(r.typed_metric);
    search_not_found_handler = count_not_found;
    not_found_calls = 0;
    press(KDOWN, r.typed);
    EXPECT_EQ(not_found_calls == 0, r.found);
    if (r.found) {
      EXPECT_EQ(at(), std::make_pair(int16_t(2), int16_t(0)));
    }
  }
}

TEST_F(edit_pages, ACommentMatchesACommentThatContainsIt) {
  // The second string is the expected result, "1" for found. The parentheses do not take part: ABC
  // lies inside XXABCYY, while XABCYYZ fails on its last letter.
  const char* cases[][2] = {{"(ABC)", "1"}, {"(XXABCYY)", "1"}, {"(ABD)", "0"}, {"(XABCYYZ)", "0"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c[0]);
    open(100, {"G00", "(XXABCYY)"});
    search_not_found_handler = count_not_found;
    not_found_calls = 0;
    press(KDOWN, c[0]);
    EXPECT_EQ(not_found_calls == 0, c[1][0] == '1');
    // Empties the store so that the next round can create O100 again.
    fresh_program_store();
    set_wide_program_layout();
  }
}

TEST_F(edit_pages, ItemCodesCompareByLetterAndUnitForm) {
  struct row {
    int16_t pattern, stored, result;
  };
  // The result is 1 for an upper-case pattern against the lower-case form of the same letter, and
  // 2 for the reverse. A result of 0 does not mean a match: X against Y gives 0 too, and only says
  // that the two are not unit forms of one letter.
  const row rows[] = {
      {'X', 'X', 0}, {'X', 'x', 1}, {'x', 'X', 2}, {'F', 'f', 1},  // decimals of one letter
      {'G', 'g', 0},                                              // a letter compared byte for byte
      {'X', 'Y', 0},
  };
  for (const row& r : rows) EXPECT_EQ(compare_item_codes(r.pattern, r.stored), r.result) << char(r.pattern);
}

// --- the program list ---

struct program_list : edit_pages {
  // Hands a key directly to the open prompt as a key of the left pane, without the page key
  // handler or a screen pass.
  static void list_key(int16_t key) {
    edit_focus = LEFT_PANE;
    left_pending_key = key;
    run_edit_prompt(key);
  }
  static void open_list() {
    operating_mode = MODE_EDIT;
    current_display = DISPLAY_EDIT;
    select_from_list_command();
  }
};

TEST_F(program_list, LockedMacroProgramsAreNeitherListedNorSelected) {
  ASSERT_EQ(add_program(1, {}), 0);
  ASSERT_EQ(add_program(9001, {}), 0);
  ASSERT_EQ(add_program(2, {}), 0);
  // Only the three programs of the case: O00000 goes.
  delete_program_text(program_offsets[find_program(0)]);
  remove_program_entry(0);
  current_program = find_program(1);
  recompute_program_pointers();
  set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 1);
  open_list();
  EXPECT_TRUE(screen_shows(" O00001"));
  EXPECT_TRUE(screen_shows(" O00002"));
  EXPECT_FALSE(screen_shows("O09001"));
  EXPECT_TRUE(screen_shows(" 2   PROGRAMS"));
  // O1, O2 and O9001 now have indexes 1 to 3, so the locked program is last, where END and the
  // wrapping keys would otherwise land. Index 0, the MDI program, must not be reached either.
  const int16_t locked = find_program(9001);
  for (int16_t key : {KDOWN, KDOWN, KDOWN, KUP, KUP, KUP, KEND, KHOME, KPDOWN, KPDOWN, KPUP, KPUP, KRIGHT, KLEFT}) {
    list_key(key);
    EXPECT_NE(selected_program, locked) << key;
    EXPECT_GE(selected_program, 1);
  }
  set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 0);
}

TEST_F(program_list, PageKeysWrapAtTheEnds) {
  ASSERT_EQ(add_program(1, {}), 0);
  ASSERT_EQ(add_program(2, {}), 0);
  current_program = find_program(0);
  recompute_program_pointers();
  open_list();
  const int16_t last = int16_t(program_list_rows - 1);
  EXPECT_EQ(selected_program, 1);
  // Paging up from the first listed row, index 1, wraps to the last row and paging down wraps
  // back. A single DOWN after END wraps in the same way.
  list_key(KPUP);
  EXPECT_EQ(selected_program, last);
  list_key(KPDOWN);
  EXPECT_EQ(selected_program, 1);
  list_key(KEND);
  list_key(KDOWN);
  EXPECT_EQ(selected_program, 1);
}

TEST_F(program_list, TheSummaryShowsBytesAndBlocksInFixedFields) {
  // A header block of 8 bytes, two comment blocks of 56 and 54 bytes and the
  // 2-byte end: 3 blocks in 120 bytes.
  ASSERT_EQ(add_program(5, {"(ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVW)", "(ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUV)"}), 0);
  const int16_t index = find_program(5);
  ASSERT_EQ(get_program_size(index), 120);
  ASSERT_EQ(count_program_blocks(index), 3);
  current_program = index;
  recompute_program_pointers();
  open_list();
  EXPECT_TRUE(screen_shows(" O00005      120 BYTES        3 BLOCKS")) << screen_text();
  EXPECT_TRUE(screen_shows(" FREE ("));
}

TEST_F(program_list, WriteOpensTheSelectedProgram) {
  ASSERT_EQ(add_program(200, {"G00 Z5."}), 0);
  open(100, {"G00 X1."});
  open_list();
  // The list opens on the current program, O100 at index 2. UP reaches O00000, and two steps down
  // from there reach O200.
  list_key(KUP);
  EXPECT_EQ(program_numbers[selected_program], 0);
  list_key(KDOWN);
  list_key(KDOWN);
  EXPECT_EQ(program_numbers[selected_program], 200);
  list_key(KWRITE);
  // Opening a program also closes the list: its column goes to -1 and the prompt handler is
  // removed, so later keys reach the editor.
  EXPECT_EQ(list_column, -1);
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_EQ(program_numbers[tail_program], 200);
  expect_sound();
}

// --- the panes ---

struct panes : edit_pages {
  // The windows and the viewport are set up anew because these tests read what the panes draw.
  void SetUp() override {
    edit_pages::SetUp();
    init_screen_window_table();
    reset_viewport();
  }
  // One key through the page key handler and one screen pass, as a main-loop pass does.
  static void key(int16_t k) {
    if (page_key_handler) page_key_handler(k);
    run_screen_pass();
  }
  static void enter_edit_display() {
    operating_mode = MODE_EDIT;
    // Display, entry mode and page are set together before the screen pass, which draws the panes
    // for the first time.
    current_display = DISPLAY_EDIT;
    edit_entry_mode = MODE_EDIT;
    switch_page(PAGE_EDIT_LEFT);
    run_screen_pass();
  }
};

TEST_F(panes, EditTwiceMovesTheFocusRightAndRedrawsBothPanes) {
  open(100, {"G00 X1."});
  enter_edit_display();
  EXPECT_TRUE(screen_shows("ACTIVE PROGRAM - O00100       (CYCLE START TO SIMULATE)"));
  key(KEDIT);
  EXPECT_EQ(edit_focus, RIGHT_PANE);
  EXPECT_EQ(get_current_page(), PAGE_EDIT_RIGHT);
  EXPECT_EQ(edit_redraw_countdown, 0);  // both panes drew themselves in full
  EXPECT_EQ(pane_redraw_mask, 0);
  EXPECT_FALSE(screen_shows("(CYCLE START TO SIMULATE)"));
  EXPECT_TRUE(screen_shows("INACTIVE PROGRAM"));
  key(KEDIT);
  EXPECT_EQ(edit_focus, LEFT_PANE);
  EXPECT_TRUE(screen_shows("(CYCLE START TO SIMULATE)"));
}

TEST_F(panes, CycleStartInTheRightPaneWithoutARunStartsNothing) {
  open(100, {"G00 X1."});
  enter_edit_display();
  key(KEDIT);
  cycle_running = 0;
  // The key is offered to the inactive pane directly. It only shows a message pointing to the main
  // editor; the display and the simulation flag stay as they were.
  EXPECT_EQ(inactive_pane_key(KSTART), 0);
  EXPECT_EQ(message(), use_main_editor_text);
  EXPECT_EQ(current_display, DISPLAY_EDIT);
  EXPECT_EQ(get_edit_simulation_flag(0), 0);
}

TEST_F(panes, EditsInBothPanesKeepEachPanesCursorTopLineAndMarks) {
  ASSERT_EQ(add_program(200, {"G00 Z5.", "G01 Z4.", "M30"}), 0);
  open(100, {"G00 X1.", "G01 Y2.", "M30"});
  enter_edit_display();
  key(KDOWN);
  key(KDOWN);

  key(KEDIT);  // the right pane takes the keys and lists the programs
  ASSERT_EQ(edit_focus, RIGHT_PANE);
  EXPECT_NE(edit_prompt_handler, nullptr);
  type_input("O200");
  key(KLOAD);
  ASSERT_EQ(right_pane.number, 200);
  EXPECT_EQ(edit_prompt_handler, nullptr);
  key(KDOWN);
  type_input("X9.");
  key(KINSERT);
  EXPECT_EQ(right_pane.cursor_line, 1);
  EXPECT_EQ(right_pane.cursor_word, 1);
  // Between passes the cursor state is the left pane's.
  EXPECT_EQ(program_numbers[tail_program], 100);
  EXPECT_EQ(cursor_line, 2);
  // Marks on the right program's second block.
  int32_t start = program_offsets[find_program(200)];
  const int32_t block = step_block(start, 1);
  // Marks are held relative to the start of the program, so they stay on the same block when an
  // edit in the other pane moves the whole program.
  right_pane.marks_begin = block - start;
  right_pane.marks_end = step_block(block, 1) - start;

  key(KEDIT);
  ASSERT_EQ(edit_focus, LEFT_PANE);
  type_input("Z7.");
  key(KINSERT);  // the left program grows; the right one, stored behind it, moves
  EXPECT_EQ(cursor_line, 2);
  EXPECT_EQ(cursor_word, 1);
  EXPECT_EQ(right_pane.cursor_line, 1);
  EXPECT_EQ(right_pane.cursor_word, 1);
  EXPECT_EQ(right_pane.top_offset, 0);
  ASSERT_TRUE(other_pane_has_selection());
  // The start is looked up again because the insertion moved O200. The selection is reported in
  // absolute offsets, so it must equal the second block's new place.
  start = program_offsets[find_program(200)];
  int32_t begin, end;
  get_other_pane_selection(&begin, &end);
  EXPECT_EQ(begin, step_block(start, 1));
  EXPECT_EQ(end, step_block(begin, 1));

  key(KEDIT);
  ASSERT_EQ(edit_focus, RIGHT_PANE);
  key(KRIGHT);  // with the pane's marks back in force, RIGHT steps a block down
  EXPECT_EQ(right_pane.cursor_line, 2);
  EXPECT_TRUE(screen_shows("G01 Z7. Y2. ;")) << screen_text();
  EXPECT_TRUE(screen_shows("G00 X9. Z5. ;"));
  EXPECT_EQ(cursor_line, 2);
  EXPECT_EQ(cursor_word, 1);
  expect_sound();
}

TEST_F(panes, UndoTakesBackOnlyTheFocusedPanesChanges) {
  // An edit in one pane moves the other pane's program: UNDO after a change
  // of focus must not take back the other pane's changes at their old offsets.
  ASSERT_EQ(add_program(200, {"G00 Z5.", "M30"}), 0);
  open(100, {"G00 X1.", "M30"});
  enter_edit_display();
  key(KEDIT);
  type_input("O200");
  key(KLOAD);
  ASSERT_EQ(right_pane.number, 200);
  key(KDOWN);
  type_input("X9.");
  key(KINSERT);
  key(KEDIT);
  ASSERT_EQ(edit_focus, LEFT_PANE);
  key(KDOWN);
  type_input("Z7.");
  key(KINSERT);
  // The first UNDO takes back Z7. in the left pane. The second finds nothing left for this pane
  // and reports it, and X9. in the right program stays.
  key(KUNDO);
  EXPECT_TRUE(screen_shows("G00 X1. ;"));
  key(KUNDO);
  EXPECT_EQ(message(), "Can't UNDO!");
  EXPECT_TRUE(screen_shows("G00 X9. Z5. ;"));
  expect_sound();
}

// --- displays ---

TEST_F(edit_pages, LeavingTheEditDisplayMarksTheEditPageEntered) {
  current_display = DISPLAY_EDIT;
  change_display(DISPLAY_POSITION);
  EXPECT_EQ(edit_page_entered, -1);
  // Cleared by hand to show that only leaving the edit display sets the mark: the second change
  // starts from the position display and leaves it at 0.
  edit_page_entered = 0;
  change_display(DISPLAY_PROGRAM);
  EXPECT_EQ(edit_page_entered, 0);
}

TEST_F(edit_pages, GraphicsReturningToTheEditDisplayKeepsTheSimulationFlag) {
  current_display = DISPLAY_GRAPHICS;
  edit_simulation_flag = -1;
  change_display(DISPLAY_EDIT);
  EXPECT_EQ(edit_simulation_flag, -1);
  // The flag is still -1 here, so the final 0 shows that going from graphics to a display other
  // than the edit display clears it.
  current_display = DISPLAY_GRAPHICS;
  change_display(DISPLAY_PROGRAM);
  EXPECT_EQ(edit_simulation_flag, 0);
}

}  // namespace
