// The editor's menus on the edit page: the menu bar's keys and the jog
// handle, the prompt handler's contract, CREATE NEW PROGRAM, the editor help
// window with its help text, the frame title, pad_text_to_width and the
// screen rectangles kept under a popup.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "editor_support.h"
#include "executive/alarm_numbers.h"
#include "executive/switch_bits.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "program/program_list.h"
#include "program/program_view.h"
#include "program/second_edit.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"
#include "screen/lang_texts.h"
#include "screen/popups.h"
#include "screen/widget_support.h"

namespace {

// Shared by the counting helpers: counting_handler and count_action add to the calls,
// counting_handler and count_answer append keys. SetUp clears them, and tests that loop over rows
// clear what they reuse.
int handler_calls;
int16_t handler_result;
std::vector<int16_t> handler_keys;
// Returns whatever handler_result holds, so a test chooses what the prompt code sees. It never
// ends the prompt itself, so if edit_prompt_handler becomes null, the code under test did it.
int16_t counting_handler() {
  ++handler_calls;
  handler_keys.push_back(get_pending_edit_key());
  return handler_result;
}

// Drives the edit page through its real key handler and screen pass. The menu, prompt, search and
// list words are globals that outlive a test, so SetUp resets them after the base fixture, and
// TearDown closes popups a test left open.
struct editor_menus_test : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_edit_page_words();
    reset_editor_prompt_words();
    reset_editor_menu_words();
    reset_editor_search_words();
    reset_program_list_words();
    init_screen_window_table();
    reset_viewport();
    handler_calls = 0;
    handler_result = 0;
    handler_keys.clear();
    set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 0);
  }
  void TearDown() override {
    close_all_popups(0);
    reset_editor_prompt_words();
    reset_editor_menu_words();
    reset_program_list_words();
  }
  // One key through the page key handler and one screen pass, as a main-loop pass does.
  static void key(int16_t k) {
    // The handler is also called with key 0, which stands for a pass without a key. The screen
    // pass after it matters: several effects, such as an item list opening again, show only once a
    // pass has run.
    if (page_key_handler) page_key_handler(k);
    run_screen_pass();
  }
  // The mode and display words are set before switch_page, and the screen pass then draws the
  // page, so a test can look at the screen as soon as this returns.
  static void enter_edit_display() {
    operating_mode = MODE_EDIT;
    current_display = DISPLAY_EDIT;
    edit_entry_mode = MODE_EDIT;
    switch_page(PAGE_EDIT_LEFT);
    run_screen_pass();
  }
  static void edit_page(int32_t number = 100) {
    open(number, {"G00 X1.", "G01 Y2.", "M30"});
    enter_edit_display();
  }
  // The help window's text rows (status row first), as the screen shows them.
  static std::vector<std::string> help_rows() {
    // Stays -1 when the window's title is on no row; the result is then an empty vector, which
    // callers must not index. The title can still be found after the menus close, as the F1 test
    // shows.
    int top = -1;
    for (int r = 0; r < 54; ++r)
      if (std::string(screen_text_map[r], 128).find("EDITOR HELP (PRESS F1 TO NAVIGATE)") != std::string::npos) top = r;
    std::vector<std::string> rows;
    if (top < 0) return rows;
    // Eleven rows: the status row and ten rows of text, each 45 characters from column 2. So help
    // line n stands in rows[1 + n] while the window is at its top.
    for (int r = top + 2; r < top + 13; ++r) rows.push_back(std::string(screen_text_map[r] + 2, 45));
    return rows;
  }
  // CREATE NEW PROGRAM chosen in the PROGRAM menu.
  static void choose_create_new_program() {
    // The item is made current before F1, so the menus open on it. A failed ASSERT leaves only
    // this helper, not the calling test, which therefore has to check the screen itself.
    make_menu_item_current(MENU_PROGRAM, 0);
    key(KFUN1);
    ASSERT_EQ(current_menu_item_id(), ITEM_CREATE_NEW_PROGRAM);
    key(KWRITE);
  }
  // The text must have at most 45 characters: the subtraction is unsigned, so a longer one would
  // ask for a huge number of blanks. "PROGRAM-CREATE NEW PROGRAM" has 26 and gets 19.
  static std::string padded(const std::string& s) { return s + std::string(45 - s.size(), ' '); }
  // Counts from help_first_text, so the help window must already be open on the wanted item.
  static std::string help_line(int16_t n) { return get_menu_item_text(int16_t(help_first_text + n)); }
};

// --- the prompt handler's contract ---

TEST_F(editor_menus_test, AHandlerNeverReceivesF1) {
  edit_page();
  set_edit_prompt_handler(counting_handler);
  key(KFUN1);
  EXPECT_EQ(handler_calls, 0);
  EXPECT_TRUE(editor_help_shown());  // F1 during a prompt shows the help window
  key(KFUN1);
  EXPECT_FALSE(editor_help_shown());
  EXPECT_EQ(handler_calls, 0);
  // With the window closed again, keys reach the handler. The list holds exactly KDOWN, which
  // proves that neither F1 was passed on.
  key(KDOWN);
  EXPECT_EQ(handler_keys, std::vector<int16_t>{KDOWN});
}

TEST_F(editor_menus_test, UndoWithTheHelpWindowShownOnlyClosesIt) {
  edit_page();
  set_edit_prompt_handler(counting_handler);
  key(KFUN1);
  ASSERT_TRUE(editor_help_shown());
  // The first UNDO is used up by the window and leaves the prompt installed; only the second one,
  // with the window gone, reaches the handler.
  key(KUNDO);
  EXPECT_EQ(handler_calls, 0);
  EXPECT_FALSE(editor_help_shown());
  EXPECT_EQ(edit_prompt_handler, counting_handler);
  key(KUNDO);
  EXPECT_EQ(handler_keys, std::vector<int16_t>{KUNDO});
}

TEST_F(editor_menus_test, WithoutAKeyTheHandlerRunsOnlyWithIdleCalls) {
  set_edit_prompt_handler(counting_handler);
  EXPECT_EQ(run_edit_prompt(0), 0);
  EXPECT_EQ(handler_calls, 0);
  // A nonzero value asks for calls on passes without a key, and the handler's result is then
  // handed through. Ending the prompt sets it back to 0, so the next prompt does not inherit idle
  // calls.
  edit_prompt_idle_calls = -1;
  handler_result = 1;
  EXPECT_EQ(run_edit_prompt(0), 1);
  EXPECT_EQ(handler_calls, 1);
  end_edit_prompt_handler();
  EXPECT_EQ(edit_prompt_idle_calls, 0);
}

// The blanked area, 20 cells on three rows, has to cover the place where "G01 Y2. ;" stands;
// otherwise the row that expects the line to be gone would fail.
int16_t blank_lines_then(int16_t result) {
  // The handler leaves the pane's lines blank; only a redraw brings them back.
  for (int16_t row = first_text_row; row < first_text_row + 3; ++row) {
    goto_text_cell(text_column, row);
    for (int i = 0; i < 20; ++i) put_char(' ');
  }
  return result;
}
int16_t took_key_and_moved() { return blank_lines_then(PROMPT_RESULT_MOVED); }
int16_t took_key() { return blank_lines_then(1); }

// Both handlers blank the same cells and differ only in their result. PROMPT_RESULT_MOVED brings
// the lines back within the same pass, while 1 takes the key and leaves the pane as the handler
// left it.
TEST_F(editor_menus_test, Result100RedrawsTheEditLinesAtOnce) {
  struct row {
    edit_prompt_fn handler;
    bool lines_shown;
  };
  for (const row& r : {row{took_key_and_moved, true}, row{took_key, false}}) {
    edit_page();
    ASSERT_TRUE(screen_shows("G01 Y2. ;"));
    set_edit_prompt_handler(r.handler);
    key('X');
    EXPECT_EQ(screen_shows("G01 Y2. ;"), r.lines_shown);
    end_edit_prompt_handler();
    // The next row opens program 100 again, so the store has to be emptied first.
    fresh_program_store();
  }
}

// --- the menu bar ---

TEST_F(editor_menus_test, F1OpensTheMenusWithTheHelpWindowAndCloses) {
  edit_page();
  key(KFUN1);
  // Two popups are on the stack while the menus are shown, and a single F1 takes both away.
  EXPECT_EQ(get_popup_depth(), 2);
  EXPECT_TRUE(editor_help_shown());
  EXPECT_EQ(current_menu, MENU_HELP);
  EXPECT_TRUE(screen_shows("HOW TO USE THE EDITOR"));
  EXPECT_EQ(help_rows()[0], padded("      [PAGE UP/PAGE DOWN]"));
  EXPECT_EQ(help_rows()[1], padded("HELP-HOW TO USE THE EDITOR"));
  key(KFUN1);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_FALSE(editor_help_shown());
  EXPECT_EQ(help_rows()[0], padded(""));  // the status row shows only with the menus
}

TEST_F(editor_menus_test, LeftInHelpGoesToProgramOnItsRememberedItem) {
  edit_page();
  key(KFUN1);
  // HELP is menu 0 and PROGRAM the last one, so LEFT wraps round the bar here and RIGHT wraps
  // back.
  key(KLEFT);
  EXPECT_EQ(current_menu, MENU_PROGRAM);
  key(KDOWN);
  key(KDOWN);
  EXPECT_EQ(current_menu_item_id(), 2);
  key(KRIGHT);
  EXPECT_EQ(current_menu, MENU_HELP);
  key(KLEFT);
  EXPECT_EQ(current_menu, MENU_PROGRAM);
  EXPECT_EQ(current_menu_item, 2);
  key(0);
  EXPECT_EQ(get_popup_depth(), 2);  // the item list of PROGRAM opened again on the next pass
  EXPECT_EQ(help_rows()[1], padded("PROGRAM-DUPLICATE ACTIVE PROGRAM"));
}

// Unlike the handle, the arrow keys stay in the menu at its ends: from item 0 UP goes to 5, and
// DOWN from 5 goes to 0.
TEST_F(editor_menus_test, UpAndDownWrapInsideTheMenu) {
  edit_page();
  key(KFUN1);
  key(KLEFT);  // PROGRAM, six items
  key(KUP);
  EXPECT_EQ(current_menu_item, 5);
  key(KDOWN);
  EXPECT_EQ(current_menu_item, 0);
  EXPECT_EQ(current_menu, MENU_PROGRAM);
}

TEST_F(editor_menus_test, TheHandlePastTheLastItemOpensTheNextMenuOnItsFirstItem) {
  set_parameter(common_switch_1_slot_for_tests, 0x400000 | CS1_HANDLE_CURSOR);
  edit_page();
  key(KFUN1);
  make_menu_item_current(MENU_EDIT, 6);
  last_open_menu = MENU_EDIT;
  // One step takes three counts, and a remainder is kept between passes: 2 counts do nothing, 1
  // more makes the step from item 6 to 7. Item 7 is the last in EDIT, so the next 3 counts enter
  // PROGRAM at item 0, and 3 counts back return to item 7, not to EDIT's first item.
  jog_handle_count.fetch_add(2);
  key(0);
  EXPECT_EQ(current_menu_item, 6);  // two counts are not yet a step
  jog_handle_count.fetch_add(1);
  key(0);
  EXPECT_EQ(current_menu_item, 7);
  jog_handle_count.fetch_add(3);
  key(0);
  EXPECT_EQ(current_menu, MENU_PROGRAM);
  EXPECT_EQ(current_menu_item, 0);
  jog_handle_count.fetch_sub(3);
  key(0);
  EXPECT_EQ(current_menu, MENU_EDIT);
  EXPECT_EQ(current_menu_item, 7);
  set_macro_option(true);
}

TEST_F(editor_menus_test, ResetClosesTheMenusAndStillResetsThePane) {
  edit_page();
  const int32_t start = program_offsets[tail_program];
  // Marks exactly one block, the program's first: the end is the offset of the next block and the
  // last member is the size between the two.
  block_selection = {start, step_block(start, 1), program_numbers[tail_program], 0, step_block(start, 1) - start};
  key(KFUN1);
  // One RESET has to do both jobs: close the menus and still reach the pane behind them. An empty
  // selection is one whose begin is not below its end.
  key(KRESET);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_FALSE(editor_help_shown());
  EXPECT_GE(block_selection.begin, block_selection.end);  // the pane's reset cleared the marks
}

TEST_F(editor_menus_test, EachMenuOpensOnItsFirstItemUntilMovedIn) {
  edit_page();
  key(KFUN1);
  // Going RIGHT once for each menu ends on HELP again, so the two RIGHT keys after the loop lead
  // to SEARCH.
  for (int16_t m = 0; m < editor_menu_count; ++m) {
    EXPECT_EQ(current_menu, m);
    EXPECT_EQ(current_menu_item, 0);
    key(KRIGHT);
  }
  key(KRIGHT);
  key(KRIGHT);
  key(KDOWN);  // SEARCH: FIND AGAIN
  key(KCANCEL);
  key(KFUN1);
  // Closing with CANCEL keeps both the menu and its item, so F1 comes back to SEARCH on FIND
  // AGAIN, whose id is 15. Only clear_program_list_marks sends every menu back to its first item.
  EXPECT_EQ(current_menu_item_id(), 15);
  key(KCANCEL);
  clear_program_list_marks();  // the home-all-screens key
  for (const editor_menu_rec& m : editor_menus) EXPECT_EQ(m.remembered, 0);
}

TEST_F(editor_menus_test, WriteRunsTheItemAndClearsThePromptDefaults) {
  edit_page();
  // Both defaults are filled beforehand, so finding them empty afterwards shows that choosing an
  // item clears what an earlier prompt left.
  std::strcpy(prompt_defaults[0], "100");
  std::strcpy(prompt_defaults[1], "5");
  key(KFUN1);
  key(KLEFT);
  key(KDOWN);  // SELECT PROGRAM FROM LIST
  key(KWRITE);
  EXPECT_EQ(get_popup_depth(), 0);
  EXPECT_EQ(prompt_defaults[0][0], 0);
  EXPECT_EQ(prompt_defaults[1][0], 0);
  EXPECT_TRUE(editor_flags & MENU_ITEM_SHOWS_LIST);
  EXPECT_EQ(edit_prompt_handler, on_select_list_key);
}

TEST_F(editor_menus_test, TheTablesHoldEveryItemOnceAndTheIoItemsInNoMenu) {
  // The menus offer 23 items on a mill and 22 otherwise, so in both cases five table entries
  // belong to no menu.
  EXPECT_EQ(editor_menu_item_count, is_mill ? 28 : 27);
  EXPECT_EQ(editor_menus[MENU_MODIFY].count, is_mill ? 5 : 4);
  std::vector<int> offered;
  for (const editor_menu_rec& m : editor_menus)
    for (int i = 0; i < m.count; ++i) {
      offered.push_back(m.items[i].id);
      EXPECT_NE(m.items[i].action, nullptr);
    }
  std::sort(offered.begin(), offered.end());
  std::vector<int> expected;
  for (int id = 0; id <= 21; ++id)
    if (is_mill || id != ITEM_REVERSE_X_Y) expected.push_back(id);
  // Appended last without sorting, so the comparison with the sorted list also requires this id to
  // be above 21.
  expected.push_back(ITEM_HOW_TO_USE);
  EXPECT_EQ(offered, expected);
}

// --- CREATE NEW PROGRAM ---

TEST_F(editor_menus_test, CreateNewProgramWithANumberTypedCreatesItAtOnce) {
  edit_page();
  type_input("O12345");
  // With a number already in the input line no prompt is opened: the program is created, becomes
  // the tail program, and the edit position moves to its start.
  create_program_command();
  EXPECT_EQ(edit_prompt_handler, nullptr);
  ASSERT_GE(find_program(12345), 0);
  EXPECT_EQ(program_numbers[tail_program], 12345);
  EXPECT_EQ(edit_position, program_offsets[tail_program]);
  run_screen_pass();
  EXPECT_TRUE(screen_shows("ACTIVE PROGRAM - O12345"));
  expect_sound();
}

TEST_F(editor_menus_test, CreateNewProgramAsksWithOInTheInputLine) {
  edit_page();
  create_program_command();
  EXPECT_NE(edit_prompt_handler, nullptr);
  EXPECT_EQ(std::string(input_line, size_t(input_line_length)), "O");
  EXPECT_EQ(std::string(prompt_row_text), "ENTER PROGRAM O CODE:");
  type_input("O12345");  // the O and the digits typed after it
  key(KWRITE);
  key(0);
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_TRUE(screen_shows("ACTIVE PROGRAM - O12345"));
}

TEST_F(editor_menus_test, CreateNewProgramRefusalsKeepOrEndThePrompt) {
  struct row {
    const char* what;
    const char* typed;
    const char* message;
    bool prompt_kept;
  };
  // The first three refusals can be cured by typing another name, so the prompt stays. With memory
  // or directory full no name would help, and the prompt ends.
  const row rows[] = {
      {"macro locked", "O9500", "MACRO LOCKED", true},
      {"exists", "O200", "PROG EXISTS", true},
      {"bad name", "O", "BAD NAME", true},
      {"memory full", "O12345", "MEMORY FULL", false},
      {"directory full", "O12345", "DIR FULL", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fresh_program_store();
    ASSERT_EQ(add_program(200, {"G00"}), 0);
    edit_page();
    set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, std::string(r.what) == "macro locked" ? 1 : 0);
    const int32_t size = program_memory_size;
    const int16_t count = program_count;
    // Leaves 99 bytes free, which is too little for a new program though the prompt itself still
    // opens.
    if (std::string(r.what) == "memory full") program_memory_size = memory_used_end + 99;
    choose_create_new_program();
    ASSERT_TRUE(screen_shows("ENTER PROGRAM O CODE:"));
    type_input(r.typed);
    // Set only for the WRITE and put back right after it, because the directory does not really
    // hold that many programs and later calls would rely on the count.
    if (std::string(r.what) == "directory full") program_count = 501;
    key(KWRITE);
    program_count = count;
    program_memory_size = size;
    EXPECT_EQ(message(), r.message);
    EXPECT_EQ(edit_prompt_handler != nullptr, r.prompt_kept);
    // The refusal takes the place of the prompt text for the moment. When the prompt is kept, the
    // next key brings the text back.
    EXPECT_FALSE(screen_shows("ENTER PROGRAM O CODE:"));
    if (r.prompt_kept) {
      key('1');
      EXPECT_TRUE(screen_shows("ENTER PROGRAM O CODE:"));
    }
    end_edit_prompt_handler();
    set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 0);
  }
}

TEST_F(editor_menus_test, CreateNewProgramIsRefusedWhileTheMemoryIsLocked) {
  edit_page();
  set_setting(SETTING_PROG_MEMORY_LOCK, 1);
  create_program_command();
  // Unlocked before the checks, so that a failing check cannot leave the lock set. The refusal
  // comes before any prompt is installed or drawn.
  set_setting(SETTING_PROG_MEMORY_LOCK, 0);
  EXPECT_EQ(message(), "MEMORY LOCKED");
  EXPECT_EQ(edit_prompt_handler, nullptr);
  EXPECT_EQ(prompt_row_kind, 0);
}

TEST_F(editor_menus_test, DuplicateActiveProgramCopiesUnderTheTypedNumber) {
  edit_page();
  const std::string text = program_text();
  make_menu_item_current(MENU_PROGRAM, 2);
  key(KFUN1);
  key(KWRITE);
  EXPECT_TRUE(screen_shows("ENTER NEW PROGRAM NUMBER:"));
  EXPECT_EQ(std::string(input_line, size_t(input_line_length)), "O");
  type_input("O555");
  key(KWRITE);
  EXPECT_EQ(edit_prompt_handler, nullptr);
  ASSERT_GE(find_program(555), 0);
  EXPECT_EQ(program_numbers[tail_program], 555);  // the copy opens in the editor
  const std::string copy = blocks_text(program_offsets[find_program(555)]);
  // Compared from the first line break on, since the first line holds the program number, which
  // has to differ between the two.
  EXPECT_EQ(copy.substr(copy.find('\n')), text.substr(text.find('\n')));
  expect_sound();
}

// --- the help window ---

TEST_F(editor_menus_test, CreateNewProgramHelpShowsItsSixLinesTheEndLineAndBlankRows) {
  edit_page();
  make_menu_item_current(MENU_PROGRAM, ITEM_CREATE_NEW_PROGRAM);
  open_editor_help(0);
  run_screen_pass();
  const std::vector<std::string> rows = help_rows();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(help_line_count, 5);
  EXPECT_EQ(rows[1], padded("PROGRAM-CREATE NEW PROGRAM"));
  for (int16_t line = 0; line < 6; ++line) EXPECT_EQ(rows[1 + line], padded(help_line(line)));
  EXPECT_EQ(rows[7], padded("     -- END OF HELP --"));
  for (int r = 8; r < 11; ++r) EXPECT_EQ(rows[r], padded(""));
}

TEST_F(editor_menus_test, PageDownMovesByNineAndStopsWithTheLastLineAlone) {
  edit_page();
  make_menu_item_current(MENU_SEARCH, 2);
  ASSERT_EQ(current_menu_item_id(), ITEM_FIND_AND_REPLACE);
  open_editor_help(0);
  EXPECT_EQ(help_line_count, 67);
  std::vector<int16_t> tops;
  for (int i = 0; i < 9; ++i) {
    handle_editor_help_key(KPDOWN, 0);
    tops.push_back(help_top_line);
  }
  // A page is nine lines although ten are visible, so one line carries over. Seven pages reach 63;
  // the eighth would give 72 and is held at 67, the last line's index.
  EXPECT_EQ(tops, (std::vector<int16_t>{9, 18, 27, 36, 45, 54, 63, 67, 67}));
  run_screen_pass();
  const std::vector<std::string> rows = help_rows();
  EXPECT_EQ(rows[1], padded(help_line(67)));
  EXPECT_EQ(rows[2], padded("     -- END OF HELP --"));
  handle_editor_help_key(KHOME, 0);
  EXPECT_EQ(help_top_line, 0);
  handle_editor_help_key(KEND, 0);
  EXPECT_EQ(help_top_line, 67);
}

TEST_F(editor_menus_test, WithAListItemTheArrowsLeaveTheTextAndPageKeysStepByOne) {
  make_menu_item_current(MENU_PROGRAM, ITEM_SELECT_FROM_LIST);
  // Set before the window opens, because opening picks the help topic. While a list is shown the
  // arrows are left to it, and the page keys move the text by one line instead of nine.
  editor_flags = MENU_ITEM_SHOWS_LIST;
  open_editor_help(0);
  EXPECT_EQ(help_topic, HELP_TOPIC_LIST_ITEM_HELP);
  handle_editor_help_key(KDOWN, 0);
  handle_editor_help_key(KRIGHT, 0);
  EXPECT_EQ(help_top_line, 0);
  handle_editor_help_key(KPDOWN, 0);
  handle_editor_help_key(KPDOWN, 0);
  EXPECT_EQ(help_top_line, 2);
  handle_editor_help_key(KUP, 0);
  EXPECT_EQ(help_top_line, 2);
  handle_editor_help_key(KPUP, 0);
  EXPECT_EQ(help_top_line, 1);
}

TEST_F(editor_menus_test, AScrollShowsTheTextInColour7ForThirtyTicks) {
  edit_page();
  make_menu_item_current(MENU_HELP, 0);
  open_editor_help(0);
  run_screen_pass();
  EXPECT_EQ(help_colour, 0);
  handle_editor_help_key(KDOWN, 0);
  run_screen_pass();
  EXPECT_EQ(help_colour, 7);
  EXPECT_EQ(help_redraw, 0);
  // The wait takes its end from the window's own deadline. It runs until the tick count is past
  // that value, not merely equal to it, and relies on the count advancing while this thread
  // yields.
  const int32_t until = help_colour_until;
  while (tick_count.load() <= until) std::this_thread::yield();
  run_screen_pass();
  EXPECT_EQ(help_colour, 0);
}

TEST_F(editor_menus_test, ClosingGivesTheFrameTitleBackAndTheTopicBeforeIt) {
  edit_page();
  help_topic = HELP_TOPIC_PROMPT_ENDED;
  make_menu_item_current(MENU_PROGRAM, ITEM_SELECT_FROM_LIST);
  open_editor_help(1);
  EXPECT_STREQ(frame_title, "SELECT PROGRAM FROM LIST");
  EXPECT_EQ(help_topic, HELP_TOPIC_ITEM_HELP);
  make_menu_item_current(MENU_PROGRAM, 2);
  // Opening again while the window is shown must not save the title and topic a second time;
  // otherwise closing would bring back "SELECT PROGRAM FROM LIST" instead of the program's number.
  open_editor_help(0);  // the window follows the selection
  close_editor_help();
  EXPECT_STREQ(frame_title, "O00100");
  EXPECT_EQ(help_topic, HELP_TOPIC_PROMPT_ENDED);
}

TEST_F(editor_menus_test, HowToUseTheEditorShowsItsHelpUnderItsTitle) {
  edit_page();
  key(KFUN1);
  key(KWRITE);  // HELP: HOW TO USE THE EDITOR
  EXPECT_TRUE(editor_help_shown());
  EXPECT_STREQ(frame_title, "HOW TO USE THE EDITOR");
  EXPECT_EQ(help_line_count, 43);
}

// Every block a menu offers: its indexed line count, a title first, lines of
// at most 45 upper-case characters; the blocks no item shows are empty.
TEST_F(editor_menus_test, TheHelpBodyFitsItsIndex) {
  // The index has one entry more than there are blocks: block id runs from editor_help_index[id]
  // up to, but not including, editor_help_index[id + 1], and the extra entry closes the last
  // block.
  std::vector<bool> shown(editor_help_index_count - 1, false);
  for (const editor_menu_rec& m : editor_menus)
    for (int i = 0; i < m.count; ++i) {
      const int16_t id = m.items[i].id;
      shown[id] = true;
      SCOPED_TRACE(id);
      const int16_t first = int16_t(MENU_TEXT_HELP_LINES + editor_help_index[id]);
      const int16_t count = int16_t(editor_help_index[id + 1] - editor_help_index[id]);
      ASSERT_GT(count, 0);
      const std::string title = std::string(get_menu_item_text(m.title_id)) + "-" + get_menu_item_text(id);
      EXPECT_EQ(std::string(get_menu_item_text(first)), title);
      int non_empty = 0;
      for (int16_t line = 0; line < count; ++line) {
        const std::string text = get_menu_item_text(int16_t(first + line));
        EXPECT_LE(text.size(), 45u) << text;
        for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z') << text;
        non_empty += !text.empty();
      }
      // Guards against a block that has the right length but is mostly blank. With 6 lines, at
      // least 4 must hold text.
      EXPECT_GT(non_empty, count / 2);
      // The line after the block is the next block's (or nothing): never this block's text.
      const std::string after = get_menu_item_text(int16_t(first + count));
      EXPECT_TRUE(after.empty() || after.find('-') != std::string::npos) << after;
    }
  // Starts at 22 because the ids below it are all offered, except ITEM_REVERSE_X_Y when the
  // machine is not a mill; that block is therefore not required to be empty.
  for (int16_t id = 22; id < editor_help_index_count - 1; ++id) {
    if (shown[id]) continue;
    for (int16_t n = editor_help_index[id]; n < editor_help_index[id + 1]; ++n)
      EXPECT_STREQ(get_menu_item_text(int16_t(MENU_TEXT_HELP_LINES + n)), "") << id;
  }
}

// --- prompt filters and defaults ---

void count_action() { ++handler_calls; }
void count_answer(int16_t k) { handler_keys.push_back(k); }

TEST_F(editor_menus_test, TheKeyFiltersOfThePrompts) {
  struct row {
    int16_t key;
    int16_t write_result, yanc_result, yes_no_result;
    bool write_runs, yanc_runs, yes_no_runs, closes;
  };
  // A result of -1 means the filter used up the key, 0 that the caller may still handle it. A key
  // can be used up without running anything: 'A' is swallowed by the yes/no filter, and 'Q' by
  // both letter filters. UNDO ends the prompt in all three.
  const row rows[] = {
      {KWRITE, -1, -1, -1, true, false, false, false},
      {KUNDO, -1, -1, -1, false, false, false, true},
      {'Y', 0, -1, -1, false, true, true, false},
      {'A', 0, -1, -1, false, true, false, false},
      {'N', 0, -1, -1, false, true, true, false},
      {'Q', 0, -1, -1, false, false, false, false},
      {KDOWN, 0, 0, 0, false, false, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    // The filters read the pending key themselves, so it is set directly, without a page pass.
    left_pending_key = r.key;
    struct {
      int16_t (*run)();
      int16_t result;
      bool runs;
    } filters[] = {
        {[] { return on_write_key(count_action); }, r.write_result, r.write_runs},
        {[] { return on_yanc_key(count_action); }, r.yanc_result, r.yanc_runs},
        {[] { return on_yes_no_key(count_answer); }, r.yes_no_result, r.yes_no_runs},
    };
    for (auto& f : filters) {
      handler_calls = 0;
      handler_keys.clear();
      // Installed anew for each filter, since UNDO removes it and the check for a closed prompt
      // needs one to be there at the start.
      set_edit_prompt_handler(counting_handler);
      EXPECT_EQ(f.run(), f.result);
      EXPECT_EQ(handler_calls + int(handler_keys.size()) > 0, f.runs);
      EXPECT_EQ(edit_prompt_handler == nullptr, r.closes);
    }
  }
  end_edit_prompt_handler();
}

TEST_F(editor_menus_test, FindDirectionFilter) {
  struct row {
    int16_t key;
    int16_t result;
    int16_t action;  // 0 none
    int16_t backward;
  };
  const row rows[] = {{'B', -1, 'B', -1}, {'F', -1, 'F', 0}, {'X', -1, 0, 0}, {KWRITE, -1, 0, 0}, {KDOWN, 0, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    // Cleared for each row, because only 'B' sets it to -1; a value left from the row before would
    // hide a missing or wrong change.
    search_backward = 0;
    handler_keys.clear();
    left_pending_key = r.key;
    EXPECT_EQ(filter_find_direction(count_answer), r.result);
    EXPECT_EQ(handler_keys, r.action ? std::vector<int16_t>{r.action} : std::vector<int16_t>{});
    EXPECT_EQ(search_backward, r.backward);
  }
  set_edit_prompt_handler(counting_handler);
  left_pending_key = KUNDO;
  EXPECT_EQ(filter_find_direction(count_answer), -1);
  EXPECT_EQ(edit_prompt_handler, nullptr);
}

TEST_F(editor_menus_test, PromptDefaultsFillTheInputLine) {
  std::strcpy(prompt_defaults[1], "25");
  type_input("999");
  // Loading replaces what was typed: "999" becomes "25", not "99925". An empty default likewise
  // empties the line rather than leaving the old text.
  load_prompt_default(1);
  EXPECT_EQ(std::string(input_line, size_t(input_line_length)), "25");
  clear_prompt_default(1);
  load_prompt_default(1);
  EXPECT_EQ(input_line_length, 0);
}

TEST_F(editor_menus_test, TheFrameTitleFromTheMenusAndItsSaveCopy) {
  make_menu_item_current(MENU_SEARCH, 1);
  current_display = DISPLAY_EDIT;
  set_frame_title_from_menu();
  EXPECT_STREQ(frame_title, "FIND AGAIN");
  save_frame_title();
  // On this display the title does not follow the selected menu item, which is still FIND AGAIN.
  // The saved copy was taken before, so neither this change nor the clearing touches it.
  current_display = DISPLAY_PROGRAM;
  set_frame_title_from_menu();
  EXPECT_STREQ(frame_title, "SELECT PROGRAM FROM LIST");
  clear_frame_title();
  EXPECT_STREQ(frame_title, "");
  restore_frame_title();
  EXPECT_STREQ(frame_title, "FIND AGAIN");
}

// --- text and screen helpers ---

TEST(pad_text_to_width, PadsEightAndSixteenBitTexts) {
  struct row {
    const char* text;
    int16_t width;
    const char* result;
  };
  // The width is a minimum, not a limit: "ABC" padded to 2 keeps all three characters.
  for (const row& r : {row{"ABC", 5, "ABC  "}, row{"ABC", 2, "ABC"}, row{"", 3, "   "}}) {
    char text[16] = {};
    std::strcpy(text, r.text);
    pad_text_to_width(text, r.width);
    EXPECT_STREQ(text, r.result);
  }
  char wide[32] = {};
  const char16_t units[] = {u'A', u'B'};
  make_wide_text(wide, units, 2);
  pad_text_to_width(wide, 4);
  // Unit 0 is the mark and is not counted in the length. The letters are units 1 and 2, the added
  // blanks 3 and 4, and the terminator is unit 5.
  EXPECT_EQ(get_wide_text_length(wide), 4);
  EXPECT_EQ(get_text_unit(wide, 3), u' ');
  EXPECT_EQ(get_text_unit(wide, 5), 0);
  // A negative width empties a wide text but leaves its mark, so it still reads as a wide text of
  // length 0.
  pad_text_to_width(wide, -1);
  EXPECT_EQ(get_text_unit(wide, 0), wide_text_mark);
  EXPECT_EQ(get_text_unit(wide, 1), 0);
  EXPECT_EQ(get_wide_text_length(wide), 0);
}

TEST_F(editor_menus_test, ASavedScreenRectangleRestoresCellsAndPixels) {
  // The character planes hold the text while glyph drawing is off; the
  // pixels hold it while it is on.
  for (bool glyphs : {false, true}) {
    SCOPED_TRACE(glyphs);
    glyphs ? enable_glyph_drawing() : disable_glyph_drawing();
    // With all slots free the save takes slot 0, which is the one checked at the end.
    reset_overlay_saves();
    goto_text_cell(10, 5);
    put_text("HELLO");
    // The same rectangle in pixels: a cell is 8 wide and 14 high, so column 10, row 5 starts at
    // 80, 70 and five cells are 40 wide. In the cell calls the right and bottom edges, 15 and 6,
    // are exclusive.
    const uint64_t before = pages_test::region_hash(80, 70, 40, 14);
    const auto cells = [] { return std::string(reinterpret_cast<const char*>(text_char_plane) + 5 * 128 + 10, 5); };
    const std::string cells_before = cells();
    const int16_t handle = save_screen_rect(10, 5, 15, 6);
    ASSERT_NE(handle, -1);
    goto_text_cell(10, 5);
    put_text("WORLD");
    restore_screen_rect(10, 5, 15, 6, handle);
    EXPECT_EQ(cells(), cells_before);
    // Only with glyph drawing off is the plane known to hold the letters; in the other case the
    // cells are just compared with their state before the save.
    if (!glyphs) { EXPECT_EQ(cells(), "HELLO"); }
    EXPECT_EQ(pages_test::region_hash(80, 70, 40, 14), before);
    EXPECT_EQ(overlay_saves[0].state, -1);  // the slot is free again
  }
}

TEST_F(editor_menus_test, AnOversizedRectangleGives987AndWritesNothing) {
  reset_overlay_saves();
  // Old alarms are removed first, so the one found below must come from this call.
  clear_alarms();
  goto_text_cell(0, 0);
  put_text("KEEP");
  const uint64_t before = pages_test::region_hash(0, 0, 1024, 768);
  EXPECT_EQ(save_screen_rect(0, 0, 80, 16), -1);  // 1280 cells
  EXPECT_TRUE(alarm_posted(ALARM_SCREEN_SAVE_FAULT));
  EXPECT_EQ(pages_test::region_hash(0, 0, 1024, 768), before);
  // The refused save must not keep a slot, or repeated failures would use them up.
  for (const overlay_save_rec& r : overlay_saves) EXPECT_EQ(r.state, -1);
}

}  // namespace
