// Deleting from the editor's program list: the question for the selected
// row, a typed number or the ALL row, its answers and refusals with the list
// left open; and the disk write of the programs marked in the list's mark
// table, run against a fake disk.
#include <string>

#include "editor_support.h"
#include "executive/operating_modes.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "program/program_list.h"
#include "transfer/file_mailbox.h"

namespace {

// Fixture for the list and its questions. Column, handler, selected row and marks are globals that
// outlive a test, so they are reset on the way in and out. Tests drive the list through list_key
// and read the outcome from the screen text, the message line and the directory.
struct list_delete : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_edit_page_words();
    reset_editor_prompt_words();
    reset_program_list_words();
  }
  // Also switches off the two locks the refusal cases turn on, so that a test which stops early
  // does not leave the next one locked.
  void TearDown() override {
    reset_program_list_words();
    reset_editor_prompt_words();
    set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 0);
    set_setting(SETTING_PROG_MEMORY_LOCK, 0);
  }
  // The list's key as the focused pane hands it to the prompt handler.
  static int16_t list_key(int16_t key) {
    edit_focus = LEFT_PANE;
    left_pending_key = key;
    const int16_t result = run_edit_prompt(key);
    left_pending_key = 0;
    return result;
  }
  // O00001, O00002 and O00123 in memory (O00000 removed), O00002 edited.
  static void three_programs() {
    // Stored out of number order on purpose. The directory sorts them, so O00001, O00002 and
    // O00123 become entries 1, 2 and 3, the row numbers the tests use for selected_program.
    ASSERT_EQ(add_program(1, {"G00 X1."}), 0);
    ASSERT_EQ(add_program(123, {"G01 Z-1."}), 0);
    ASSERT_EQ(add_program(2, {"M30"}), 0);
    // The text has to go first: its offset is looked up through the directory entry that the next
    // line removes.
    delete_program_text(program_offsets[find_program(0)]);
    remove_program_entry(0);
    edit(2);
    current_display = DISPLAY_EDIT;
  }
  static void open_delete_list() {
    operating_mode = MODE_EDIT;
    current_display = DISPLAY_EDIT;
    delete_from_list_command();
  }
  // Starts at entry 1 because entry 0 is the MDI program, which the list tests do not count.
  static std::vector<int32_t> numbers() {
    std::vector<int32_t> out;
    for (int16_t i = 1; i < program_count; ++i) out.push_back(program_numbers[i]);
    return out;
  }
  // Both conditions are needed: while a Y/N question is pending the handler is
  // on_delete_confirm_key, and the list does not count as open.
  static bool list_open() { return list_column != -1 && edit_prompt_handler == on_delete_list_key; }
};

// A typed number takes precedence over the selected row, even over the ALL row, and is shown with
// five digits. The test stops at the question: delete_mode records what Y would do, and the
// confirm handler waits for the answer.
TEST_F(list_delete, TheQuestionNamesTheProgramOrAllFiles) {
  struct row {
    const char* name;
    const char* typed;
    bool all_row;
    const char* question;
    int16_t mode;
  };
  const row rows[] = {
      {"selected row", "", false, "DELETE O00001 (Y/N): ", DELETE_ONE},
      {"typed number", "O123", false, "DELETE O00123 (Y/N): ", DELETE_ONE},
      {"typed number on the ALL row", "O123", true, "DELETE O00123 (Y/N): ", DELETE_ONE},
      {"the ALL row", "", true, "DELETE ALL FILES (Y/N): ", DELETE_ALL},
  };
  for (const row& r : rows) {
    fresh_program_store();
    reset_program_list_words();
    three_programs();
    open_delete_list();
    selected_program = r.all_row ? program_list_rows : int16_t(1);
    type_input(r.typed);
    list_key(KWRITE);
    EXPECT_TRUE(screen_shows(r.question)) << r.name << "\n" << screen_text();
    EXPECT_EQ(delete_mode, r.mode) << r.name;
    EXPECT_EQ(edit_prompt_handler, on_delete_confirm_key) << r.name;
  }
}

// Deletes O00123 by typed number from three different rows, among them row 2, which is the program
// being edited. Only the named program may go, and the list has to come back with an empty input
// line.
TEST_F(list_delete, YesDeletesTheNamedProgramWhateverRowIsSelected) {
  three_programs();
  open_delete_list();
  EXPECT_TRUE(screen_shows(" ALL ")) << screen_text();
  // program_list_rows is read here once, before the loop rebuilds the store, which is why the
  // programs are stored and the list opened ahead of it.
  for (int16_t row : {int16_t(1), int16_t(2), program_list_rows}) {
    fresh_program_store();
    reset_program_list_words();
    three_programs();
    open_delete_list();
    selected_program = row;
    type_input("O123");
    list_key(KWRITE);
    list_key('Y');
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2})) << row;
    EXPECT_TRUE(list_open()) << row;
    EXPECT_EQ(input_line_length, 0);
    EXPECT_FALSE(screen_shows("(Y/N)")) << row;
    list_key(0);  // the idle pass draws the list again
    EXPECT_FALSE(screen_shows("O00123")) << row;
    EXPECT_TRUE(screen_shows("O00001")) << row;
    expect_sound();
  }
}

// Goes through all the answers in one session: a key that is neither Y nor N returns -1 and leaves
// the question up, N returns to the list with memory unchanged, and Y erases.
TEST_F(list_delete, TheAllRowAsksAndNKeepsEverythingYErasesAll) {
  three_programs();
  open_delete_list();
  list_key(KEND);
  ASSERT_EQ(selected_program, program_list_rows);
  list_key(KWRITE);
  ASSERT_TRUE(screen_shows("DELETE ALL FILES (Y/N): "));
  const bytes before = memory();
  EXPECT_EQ(list_key('X'), -1);  // another printable key: nothing
  EXPECT_EQ(edit_prompt_handler, on_delete_confirm_key);
  list_key('N');
  EXPECT_EQ(memory(), before);
  EXPECT_TRUE(list_open());
  EXPECT_FALSE(screen_shows("DELETE ALL FILES"));

  // N left the ALL row selected, so WRITE asks the same question again.
  list_key(KWRITE);
  list_key('Y');
  // three_programs had taken O00000 out, so finding it here shows that erasing all puts an empty
  // one in.
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0}));  // all erased: the empty O00000 stays
  EXPECT_TRUE(list_open());
  expect_sound();
}

// With one program left, its row asks by name but sets DELETE_ALL. That matters because it is also
// the current program, which the single delete refuses with PROGRAM IN USE.
TEST_F(list_delete, TheOnlyProgramDeletedAsAll) {
  open(5, {"G00 X1."});
  delete_program_text(program_offsets[find_program(0)]);
  remove_program_entry(0);
  edit(5);
  open_delete_list();
  selected_program = 1;
  list_key(KWRITE);
  EXPECT_TRUE(screen_shows("DELETE O00005 (Y/N): "));
  EXPECT_EQ(delete_mode, DELETE_ALL);
  list_key('Y');
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0}));
  expect_sound();
}

// These refusals come at the WRITE key, before a question is asked, so the list handler must still
// be in place and no Y/N text on the screen.
TEST_F(list_delete, RefusalsKeepTheListOpenAndDeleteNothing) {
  struct row {
    const char* name;
    const char* typed;
    int16_t setting;  // set to 1 for the case, 0 none
    const char* message;
  };
  const row rows[] = {
      {"memory locked", "", SETTING_PROG_MEMORY_LOCK, "MEMORY LOCKED"},
      {"locked macro number", "O9001", SETTING_9XXX_PROGS_EDIT_LOCK, "MACRO LOCKED"},
      {"missing number", "O777", 0, "PROG NOT FOUND"},
      {"bad name", "X12", 0, "BAD NAME"},
  };
  for (const row& r : rows) {
    fresh_program_store();
    reset_program_list_words();
    three_programs();
    // O09001 really exists here, so its refusal can only come from the lock and not from a missing
    // number.
    ASSERT_EQ(add_program(9001, {"M99"}), 0);
    edit(2);
    open_delete_list();
    selected_program = 1;
    if (r.setting) set_setting(r.setting, 1);
    const bytes before = memory();
    // Empties the message line so that the text compared below was written by the WRITE key.
    show_message("", 0);
    type_input(r.typed);
    list_key(KWRITE);
    EXPECT_EQ(message(), r.message) << r.name;
    EXPECT_EQ(memory(), before) << r.name;
    EXPECT_TRUE(list_open()) << r.name;
    EXPECT_FALSE(screen_shows("(Y/N)")) << r.name;
    if (r.setting) set_setting(r.setting, 0);
  }
}

// Unlike the refusals above, this one comes after the answer: the question is still asked for the
// current program, and only Y brings the message. The list then returns with memory unchanged.
TEST_F(list_delete, TheCurrentProgramIsRefusedByTheDelete) {
  three_programs();
  open_delete_list();
  selected_program = current_program;
  const bytes before = memory();
  list_key(KWRITE);
  EXPECT_TRUE(screen_shows("DELETE O00002 (Y/N): "));
  list_key('Y');
  EXPECT_EQ(message(), "PROGRAM IN USE");
  EXPECT_EQ(memory(), before);
  EXPECT_TRUE(list_open());
}

TEST_F(list_delete, ASecondEditCopyIsNeverListed) {
  three_programs();
  // A SECOND EDIT copy of O00001 stored behind the programs.
  const int32_t copy = 200001;
  // The entry is given the offset where the header is copied next, so it has to be made before
  // memory_used_end moves on.
  ASSERT_GE(insert_directory_entry(copy, memory_used_end, true), 0);
  // An 8-byte header block with its length as second and last byte and the number low byte first,
  // followed by two 0 bytes that end the program.
  const uint8_t header[] = {'@', 8, 'O', uint8_t(copy), uint8_t(copy >> 8), uint8_t(copy >> 16), ';', 8, 0, 0};
  std::memcpy(program_memory + memory_used_end, header, sizeof header);
  memory_used_end += int32_t(sizeof header);
  edit(2);
  open_delete_list();
  EXPECT_TRUE(screen_shows("O00123")) << screen_text();
  // The copy would show as a second O00001 row.
  const std::string text = screen_text();
  // An O word shows only five digits, so 200001 would appear as O00001. First and last match at
  // the same place mean there is no second row.
  EXPECT_EQ(text.find("O00001"), text.rfind("O00001"));
}

// The ERASE key must lead to the same state as delete_from_list_command: delete mode, the list's
// help topic and the list's own key handler.
TEST_F(list_delete, KeraseOnTheEditPageOpensTheListForDeletion) {
  three_programs();
  operating_mode = MODE_EDIT;
  current_display = DISPLAY_EDIT;
  EXPECT_EQ(handle_edit_page_key(KERASE), 0);
  EXPECT_EQ(program_list_mode, LIST_MODE_DELETE);
  EXPECT_EQ(help_topic, HELP_TOPIC_LIST);
  EXPECT_TRUE(list_open());
}

// --- the disk write of marked programs ---

std::string disk_file;
int16_t fail_write_of = -1;  // directory index whose write fails
// disk_block_pos as it was when the file was begun.
int16_t block_pos_at_begin;
bool begin_fails;

// Writes the opening line even when told to fail, so a failed start still leaves a trace in
// disk_file and the tests can see that it was called.
int16_t fake_begin() {
  block_pos_at_begin = disk_block_pos;
  disk_file += "%\n";
  return begin_fails ? -1 : 0;
}
// Fails before adding anything, so disk_file ends with the last program that succeeded. The header
// block is skipped with step_block because the O line is written from the directory number.
int16_t fake_write(int16_t index) {
  if (index == fail_write_of) return -1;
  char line[16];
  std::snprintf(line, sizeof line, "O%05d:\n", int(program_numbers[index]));
  disk_file += line;
  disk_file += blocks_text(step_block(program_offsets[index], 1));
  return 0;
}
int16_t fake_save_offsets(int16_t dest) {
  disk_file += dest == 0 ? "(offsets)\n" : "(offsets elsewhere)\n";
  return 0;
}
int16_t fake_end() {
  disk_file += "%\n";
  return 0;
}
constexpr program_file_steps fake_disk = {fake_begin, fake_write, fake_save_offsets, fake_end};

// Starts disk_block_pos at 77, a value the write has to replace: seeing 0 in fake_begin proves it
// was reset before the file was begun.
struct marked_write : list_delete {
  void SetUp() override {
    list_delete::SetUp();
    disk_file.clear();
    fail_write_of = -1;
    begin_fails = false;
    block_pos_at_begin = -1;
    disk_block_pos = 77;
  }
};

TEST_F(marked_write, TheMarkedProgramsAreWrittenAndDiskDoneShown) {
  three_programs();
  // Marks are counted from 0 and directory entries from 1 behind the MDI program, hence the - 1.
  // O00002 is left unmarked and must not appear in the file.
  program_list_marks[find_program(1) - 1] = 1;
  program_list_marks[find_program(123) - 1] = 1;
  type_input("PROGS.NC");
  write_marked_programs_through(fake_disk);
  EXPECT_EQ(block_pos_at_begin, 0);
  EXPECT_EQ(disk_file, "%\nO00001:\n" + shown("G00 X1.") + "\nO00123:\n" + shown("G01 Z-1.") + "\n(offsets)\n%\n");
  EXPECT_EQ(message(), "DISK DONE");
  EXPECT_EQ(input_line_length, 0);
}

// A failed step ends the write at once, without the closing line. Only an empty memory gets a
// message from the write itself; in the other rows KEPT must survive, so that a text set by the
// failing step would not be covered.
TEST_F(marked_write, FailuresStopTheWriteAndNameOnlyAnEmptyMemory) {
  struct row {
    const char* name;
    bool no_programs;
    bool begin_fails;
    bool second_write_fails;
    const char* file;
    const char* message;
  };
  const row rows[] = {
      {"no program in memory", true, true, false, "%\n", "PROG NOT FOUND"},
      {"the file cannot begin", false, true, false, "%\n", "KEPT"},
      {"the second program fails", false, false, true, "%\nO00001:\n", "KEPT"},
  };
  for (const row& r : rows) {
    fresh_program_store();
    reset_program_list_words();
    disk_file.clear();
    three_programs();
    // Marks 0 and 1 are entries 1 and 2, O00001 and O00002. The failing index 2 below is therefore
    // the second program written.
    program_list_marks[0] = program_list_marks[1] = 1;
    if (r.no_programs) {
      for (int32_t n : {1, 2, 123}) {
        delete_program_text(program_offsets[find_program(n)]);
        remove_program_entry(n);
      }
      // With no programs left, the ALL row is the only one.
      ASSERT_EQ(program_list_rows, 1);
    }
    begin_fails = r.begin_fails;
    fail_write_of = r.second_write_fails ? int16_t(2) : int16_t(-1);
    show_message("KEPT", 0);
    write_marked_programs_through(fake_disk);
    EXPECT_EQ(disk_file.substr(0, std::string(r.file).size()), r.file) << r.name;
    // The search starts at 1 to pass over the opening percent line; any further one would be the
    // closing line of fake_end.
    EXPECT_EQ(disk_file.find("%\n", 1), std::string::npos) << r.name;  // never ended
    EXPECT_EQ(message(), r.message) << r.name;
  }
}

}  // namespace
