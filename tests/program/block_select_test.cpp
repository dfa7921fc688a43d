// The EDIT menu's block commands: SELECT TEXT with the cursor keys, the
// commands on marked blocks and on the cursor word, and the clipboard
// program compared byte for byte, with memory walked after every change.
#include <string>

#include "editor_support.h"
#include "executive/display_keys.h"
#include "executive/machine_parameters.h"
#include "program/block_select.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "program/program_view.h"

namespace {

// The number of the clipboard program, well above the edited program 1000. The tests write it to
// parameter 226, which tells the commands where the clipboard is.
constexpr int32_t clipboard = 8888;

// Marks are kept as a range of memory offsets whose end is exclusive. Most tests open a small
// program, mark blocks with select(), run a command and compare the memory bytes or the program
// text.
struct block_select : editor_test {
  void SetUp() override {
    // The base fixture has to run first, since the resets and the parameter below build on the
    // state it prepares. Tests that renew the program store and use the clipboard set parameter
    // 226 again.
    editor_test::SetUp();
    reset_edit_page_words();
    reset_editor_prompt_words();
    reset_editor_menu_words();
    set_par<226>(clipboard);
  }
  void TearDown() override {
    reset_editor_prompt_words();
    reset_edit_page_words();
  }

  // A key of the focused pane: the prompt handler first, the rest to the
  // editor, then the lines drawn again.
  static void pane_key(int16_t key) {
    edit_focus = LEFT_PANE;
    // The prompt handler reads its key from the pane's pending word, so the key is stored there
    // before the handler runs and removed afterwards.
    left_pending_key = key;
    const int16_t taken = run_edit_prompt(key);
    left_pending_key = 0;
    // A key that the prompt has taken is passed on as 0. The editor is still called, because the
    // same call draws the lines again.
    handle_edit_key(taken == 0 ? key : 0, -1, 0);
  }
  // SELECT TEXT on shown block `line`, the keys, then WRITE.
  static void select(int16_t line, std::initializer_list<int16_t> keys, int16_t confirm = KWRITE) {
    // The block under the cursor when the command starts becomes the fixed end of the selection,
    // so the cursor is placed first.
    put_cursor(line, 0);
    select_text_command();
    for (int16_t k : keys) pane_key(k);
    pane_key(confirm);
  }
  // Offset of block k of the edited program (0 the header).
  static int32_t block_at(int16_t k) {
    // The offsets are worked out afresh on every call, because each insertion or deletion moves
    // the blocks behind it.
    int32_t at = program_offsets[tail_program];
    for (int16_t i = 0; i < k; ++i) at = step_block(at, 1);
    return at;
  }
  static bytes bytes_between(int32_t from, int32_t to) { return bytes(program_memory + from, program_memory + to); }
  // The clipboard program as written: header, the blocks, the program end.
  static bytes clipboard_layout(int32_t number, const bytes& blocks) {
    // The header is 20 bytes long: the '@', the length, 'O', three number bytes with the lowest
    // first, 13 characters of text and the length again. For 8888 the number bytes are 0xB8, 0x22
    // and 0.
    bytes out = {'@', 20, 'O', uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16)};
    for (char c : std::string("(CLIPBOARD) ;")) out.push_back(uint8_t(c));
    out.push_back(20);
    out.insert(out.end(), blocks.begin(), blocks.end());
    // Two zero bytes end the program, so a clipboard takes 22 bytes more than the blocks it holds.
    out.push_back(0);
    out.push_back(0);
    return out;
  }
  static bytes clipboard_bytes() {
    const int16_t i = find_program(clipboard);
    // An empty result stands for a missing clipboard, so a comparison with any expected layout
    // fails instead of reading a wrong offset.
    if (i < 0) return {};
    const int32_t start = program_offsets[i];
    return bytes_between(start, start + get_program_length(start));
  }
  static bool marks_exist() { return block_selection.begin < block_selection.end; }
};

TEST_F(block_select, SelectTextMarksWholeBlocksFromTheFirstCursorBlockToTheLast) {
  struct row {
    const char* name;
    int16_t line;
    std::vector<int16_t> keys;
    int16_t confirm;
    int16_t first, last;  // marked blocks
  };
  // In the fourth row the cursor goes from 2 to 3, back to 2 and on to 1. The starting block stays
  // marked whichever side the cursor ends on, so blocks 1 and 2 are selected and 3 is released.
  const row rows[] = {
      {"two DOWN, WRITE", 1, {KDOWN, KDOWN}, KWRITE, 1, 3},
      {"two UP, WRITE", 3, {KUP, KUP}, KWRITE, 1, 3},
      {"no move, F2", 2, {}, KFUN2, 2, 2},
      {"DOWN then UP past the start", 2, {KDOWN, KUP, KUP}, KWRITE, 1, 2},
      {"HOME moves up one block", 2, {KHOME}, KFUN2, 1, 2},
  };
  for (const row& r : rows) {
    fresh_program_store();
    open(1000, {"G00 X1.", "Y2.", "Z3.", "M30"});
    put_cursor(r.line, 0);
    select_text_command();
    EXPECT_TRUE(screen_shows("SCROLL UP/DOWN, PRESS WRITE OR F2")) << r.name;
    EXPECT_EQ(help_topic, HELP_TOPIC_LIST);
    for (int16_t k : r.keys) pane_key(k);
    pane_key(r.confirm);
    EXPECT_EQ(block_selection.begin, block_at(r.first)) << r.name;
    // The end is the start of the block after the last marked one, hence the + 1.
    EXPECT_EQ(block_selection.end, block_at(int16_t(r.last + 1))) << r.name;
    EXPECT_EQ(block_selection.number, 1000) << r.name;
    // The marks are also kept relative to the program's first byte, and both forms have to name
    // the same blocks.
    EXPECT_EQ(block_selection.begin_rel, block_at(r.first) - program_offsets[tail_program]) << r.name;
    EXPECT_EQ(block_selection.end_rel, block_at(int16_t(r.last + 1)) - program_offsets[tail_program]) << r.name;
    EXPECT_EQ(edit_prompt_handler, nullptr) << r.name;
    EXPECT_FALSE(screen_shows("SCROLL UP/DOWN")) << r.name;
    EXPECT_EQ(editor_menus[MENU_MODIFY].remembered, 3) << r.name;
  }
}

TEST_F(block_select, TheJogHandleStepsTheCursorBlockWhileSelecting) {
  open(1000, {"G00 X1.", "Y2.", "Z3.", "M30"});
  // The handle steps the cursor only with this bit of parameter 57 set. The other bits are kept.
  set_par<57>(par<57>() | CS1_HANDLE_CURSOR);
  put_cursor(1, 0);
  select_text_command();
  edit_focus = LEFT_PANE;
  left_pending_key = 0;
  // Movement is measured against this reference, so it is set level with the handle before the
  // first call, which must then report no step.
  handle_scroll_reference = jog_handle_count.load();
  EXPECT_EQ(on_select_text_key(), 0);  // no key, no step
  // Three counts in one call still move the cursor by a single block, from 1 to 2. Only the
  // direction matters, not the distance.
  jog_handle_count.store(handle_scroll_reference + 3);
  EXPECT_EQ(on_select_text_key(), PROMPT_RESULT_MOVED);
  EXPECT_EQ(cursor_line, 2);
  jog_handle_count.store(handle_scroll_reference - 1);
  EXPECT_EQ(on_select_text_key(), PROMPT_RESULT_MOVED);
  EXPECT_EQ(cursor_line, 1);
  // This turn brings the cursor back to block 2, so WRITE marks blocks 1 and 2 and the range ends
  // where block 3 begins.
  jog_handle_count.store(handle_scroll_reference + 1);
  on_select_text_key();
  pane_key(KWRITE);
  EXPECT_EQ(block_selection.begin, block_at(1));
  EXPECT_EQ(block_selection.end, block_at(3));
  // Leaves the editor's own count level with the handle after the turns made here.
  handle_cursor_count = jog_handle_count.load();
}

TEST_F(block_select, AnyOtherKeyClearsTheMarksAndEndsThePrompt) {
  struct row {
    int16_t key;
    int16_t result;
  };
  // A result of 0 lets the key go on to the editor, which then acts on it as usual. UNDO returns
  // -1 and is used up by clearing the marks, so it does not also undo a change.
  const row rows[] = {{KLEFT, 0}, {KRIGHT, 0}, {KUNDO, -1}, {'X', 0}};
  for (const row& r : rows) {
    fresh_program_store();
    open(1000, {"G00 X1.", "Y2.", "M30"});
    // With older marks present, the test also shows that starting a new selection and dropping it
    // does not bring them back.
    select(1, {KDOWN});  // marks from an earlier selection
    put_cursor(1, 0);
    select_text_command();
    pane_key(KDOWN);
    ASSERT_TRUE(marks_exist());
    edit_focus = LEFT_PANE;
    left_pending_key = r.key;
    EXPECT_EQ(on_select_text_key(), r.result) << r.key;
    EXPECT_FALSE(marks_exist()) << r.key;
    EXPECT_EQ(block_selection.number, no_selection_mark) << r.key;
    EXPECT_EQ(edit_prompt_handler, nullptr) << r.key;
  }
}

TEST_F(block_select, EveryCommandIsRefusedWhileTheMemoryIsLocked) {
  const std::pair<const char*, void (*)()> commands[] = {
      {"SELECT TEXT", select_text_command},        {"MOVE", move_selected_command},
      {"COPY", copy_selected_command},             {"DELETE", delete_selected_command},
      {"CUT TO CLIPBOARD", cut_to_clipboard_command}, {"COPY TO CLIPBOARD", copy_to_clipboard_command},
      {"UNDO", undo_command},
  };
  // Both rounds are needed because the commands take different paths: with marks they act on the
  // blocks, without them on the cursor word.
  for (bool marked : {false, true}) {
    fresh_program_store();
    set_par<226>(clipboard);
    open(1000, {"G00 X1.", "Y2.", "M30"});
    put_cursor(1, 1);
    // Without a change to take back, UNDO could be refused for another reason and the lock would
    // not be tested.
    press(KINSERT, "M08");  // a change for UNDO
    if (marked) select(1, {KDOWN});
    set_setting(SETTING_PROG_MEMORY_LOCK, 1);
    const bytes before = memory();
    for (const auto& [name, command] : commands) {
      if (marked && command == undo_command) continue;  // with marks UNDO only clears them
      // The last message is removed before each command, or a command that said nothing would pass
      // on the text left by the one before.
      show_message("", 0);
      type_input("X5.");
      command();
      EXPECT_EQ(message(), "MEMORY LOCKED") << name << marked;
      EXPECT_EQ(memory(), before) << name << marked;
      EXPECT_EQ(edit_prompt_handler, nullptr) << name;
    }
    show_message("", 0);
    // PASTE does nothing and says nothing while blocks are marked, so the refusal can be seen only
    // in the round without marks.
    if (!marked) {
      paste_clipboard_command();
      EXPECT_EQ(message(), "MEMORY LOCKED");
    }
    EXPECT_EQ(memory(), before);
    set_setting(SETTING_PROG_MEMORY_LOCK, 0);
  }
}

TEST_F(block_select, WithoutMarksTheCommandsActOnTheCursorWordAsTheirKeys) {
  struct row {
    const char* name;
    void (*command)();
    int16_t key;
    const char* input;
  };
  const row rows[] = {
      {"MOVE as ALTER", move_selected_command, KALTER, "X7."},
      {"COPY as INSERT", copy_selected_command, KINSERT, "M08"},
      {"DELETE as DELETE", delete_selected_command, KDELETE, ""},
      {"MOVE of an O number on the header renames", move_selected_command, KALTER, "O2000"},
  };
  for (const row& r : rows) {
    // The line number also serves as the word position: word 0 of the header for the rename, word
    // 1 of block 1 for the others.
    const int16_t line = r.input[0] == 'O' ? 0 : 1;
    fresh_program_store();
    open(1000, {"G00 X1. Y2.", "M30"});
    put_cursor(line, int16_t(line));
    // The key itself supplies the expected result. The command then runs on a freshly built copy
    // of the same program, so its memory and message can be compared directly with the key's.
    press(r.key, r.input);
    const bytes by_key = memory();
    const std::string key_message = message();

    fresh_program_store();
    open(1000, {"G00 X1. Y2.", "M30"});
    put_cursor(line, int16_t(line));
    type_input(r.input);
    r.command();
    EXPECT_EQ(memory(), by_key) << r.name;
    EXPECT_EQ(message(), key_message) << r.name;
    // Two empty memories would also compare equal, so this makes sure that something was compared.
    EXPECT_NE(memory().size(), 0u);
    expect_sound();
  }
}

TEST_F(block_select, MoveAndDeleteRefuseTheMarksOfAnotherProgram) {
  ASSERT_EQ(add_program(2000, {"G01 Z-1.", "M09"}), 0);
  open(1000, {"G00 X1.", "Y2.", "M30"});
  select(1, {KDOWN});
  // Opening another program does not drop the marks. They still name program 1000, which is what
  // MOVE and DELETE have to notice.
  edit(2000);
  ASSERT_EQ(block_selection.number, 1000);
  const bytes before = memory();
  put_cursor(1, 0);
  for (void (*command)() : {move_selected_command, delete_selected_command}) {
    show_message("", 0);
    command();
    EXPECT_EQ(message(), "NOT AVAILABLE");
    EXPECT_EQ(memory(), before);
  }
}

TEST_F(block_select, MarkedBlocksMoveCopyAndDelete) {
  open(1000, {"G00 X1.", "Y2.", "Z3.", "M30"});
  select(1, {KDOWN});  // G00 X1. and Y2.
  // The cursor is on Z3., outside the marked blocks, and the marked blocks go after the cursor
  // block.
  put_cursor(3, 0);
  move_selected_command();
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("Z3.") + "\n" + shown("G00 X1.") + "\n" + shown("Y2.") +
                                "\n" + shown("M30") + "\n");
  expect_sound();
  // After the move M30 is block 4, so the copy lands behind it at the end of the program.
  put_cursor(4, 0);
  copy_selected_command();
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("Z3.") + "\n" + shown("G00 X1.") + "\n" + shown("Y2.") +
                                "\n" + shown("M30") + "\n" + shown("G00 X1.") + "\n" + shown("Y2.") + "\n");
  expect_sound();
  // COPY leaves the new blocks marked and not the originals. DELETE therefore takes the text back
  // to what it was after the move.
  delete_selected_command();  // the copy, marked now
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("Z3.") + "\n" + shown("G00 X1.") + "\n" + shown("Y2.") +
                                "\n" + shown("M30") + "\n");
  EXPECT_FALSE(marks_exist());
  expect_sound();
}

TEST_F(block_select, TheHeaderIsGuarded) {
  struct row {
    const char* name;
    void (*command)();
  };
  const row rows[] = {{"COPY", copy_selected_command},
                      {"CUT TO CLIPBOARD", cut_to_clipboard_command},
                      {"COPY TO CLIPBOARD", copy_to_clipboard_command}};
  for (const row& r : rows) {
    fresh_program_store();
    set_par<226>(clipboard);
    open(1000, {"G00 X1.", "M30"});
    // A selection that starts on the header would carry the program's O number block along, so
    // each of these commands has to refuse all of it and not only the header part.
    select(0, {KDOWN});  // the header and G00 X1.
    put_cursor(2, 0);
    const bytes before = memory();
    r.command();
    EXPECT_EQ(message(), "GUARDED CODE") << r.name;
    EXPECT_EQ(memory(), before) << r.name;
    // The refusal has to come before the clipboard program is created, or an empty one would be
    // left in the directory.
    EXPECT_EQ(find_program(clipboard), -1) << r.name;
  }
}

TEST_F(block_select, CutWritesTheClipboardExactlyAndASecondCutReplacesIt) {
  open(1000, {"G00 X1.", "Y2.", "Z3.", "M08", "M30"});
  int16_t count = 0;
  select(1, {KDOWN});  // G00 X1. and Y2.
  // The bytes are copied before the cut, because afterwards the same offsets hold other blocks.
  const bytes first = bytes_between(block_at(1), block_at(3));
  cut_to_clipboard_command();
  EXPECT_EQ(clipboard_bytes(), clipboard_layout(clipboard, first));
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("Z3.") + "\n" + shown("M08") + "\n" + shown("M30") + "\n");
  EXPECT_FALSE(marks_exist());
  // The cut adds a program to the directory, but the edited program has to stay the current one.
  EXPECT_EQ(program_numbers[current_program], 1000);
  EXPECT_EQ(walk_program_memory(&count), 0);
  expect_sound();

  edit(1000);
  // The first cut removed two blocks, so M08 is now block 2, after the header and Z3.
  select(2, {});  // M08
  const bytes second = bytes_between(block_at(2), block_at(3));
  cut_to_clipboard_command();
  // Only the second cut's bytes may be there. Blocks from the first cut would show that the
  // clipboard had been added to and not replaced.
  EXPECT_EQ(clipboard_bytes(), clipboard_layout(clipboard, second));
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("Z3.") + "\n" + shown("M30") + "\n");
  EXPECT_EQ(walk_program_memory(&count), 0);
  EXPECT_EQ(count, program_count);
  expect_sound();
}

TEST_F(block_select, PasteInsertsTheClipboardBlocksAfterTheCursorBlockAndMarksThem) {
  open(1000, {"G00 X1.", "Y2.", "M30"});
  select(1, {KDOWN});
  copy_to_clipboard_command();
  EXPECT_EQ(message(), "");
  edit(1000);
  int16_t count = 0;
  EXPECT_EQ(walk_program_memory(&count), 0);

  // With marks: nothing.
  select(2, {});
  const bytes before = memory();
  put_cursor(0, 0);
  paste_clipboard_command();
  EXPECT_EQ(memory(), before);

  // Without marks: after the cursor block, the copy marked.
  clear_block_selection();
  put_cursor(3, 0);  // M30
  paste_clipboard_command();
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("G00 X1.") + "\n" + shown("Y2.") + "\n" + shown("M30") + "\n" +
                                shown("G00 X1.") + "\n" + shown("Y2.") + "\n");
  EXPECT_EQ(block_selection.begin, block_at(4));
  // The pasted Y2. is the last block, so its end is taken from its own length, the second byte of
  // a block, and not from the start of a block after it.
  EXPECT_EQ(block_selection.end, block_at(5) + program_memory[block_at(5) + 1]);
  EXPECT_EQ(block_selection.number, 1000);
  EXPECT_EQ(walk_program_memory(&count), 0);
  expect_sound();
}

TEST_F(block_select, TheClipboardNamingTheEditedProgramOrNoneIsRefused) {
  struct row {
    const char* name;
    int32_t parameter;
    bool marked;
    void (*command)();
    const char* message;
  };
  // The first three rows name the edited program itself as the clipboard, where writing or reading
  // would work on the blocks being edited. In the last row no program 4321 exists.
  const row rows[] = {
      {"COPY TO CLIPBOARD into itself", 1000, true, copy_to_clipboard_command, "PROGRAM IN USE"},
      {"CUT TO CLIPBOARD into itself", 1000, true, cut_to_clipboard_command, "PROGRAM IN USE"},
      {"PASTE from the current program", 1000, false, paste_clipboard_command, "PROGRAM IN USE"},
      {"PASTE without a clipboard program", 4321, false, paste_clipboard_command, "NOT FOUND"},
  };
  for (const row& r : rows) {
    fresh_program_store();
    set_par<226>(r.parameter);
    open(1000, {"G00 X1.", "Y2.", "M30"});
    if (r.marked) select(1, {});
    put_cursor(2, 0);
    const bytes before = memory();
    r.command();
    EXPECT_EQ(message(), r.message) << r.name;
    EXPECT_EQ(memory(), before) << r.name;
  }
}

TEST_F(block_select, TheClipboardIsRefusedWithoutRoomForItsHeaderAndEnd) {
  struct row {
    int32_t spare;  // free bytes beyond the marked bytes
    bool written;
  };
  // The clipboard needs 22 bytes beyond the marked blocks, 20 for its header and 2 for its end.
  // With 21 spare bytes it is one short and has to be refused, with 22 it just fits.
  const row rows[] = {{0, false}, {21, false}, {22, true}};
  for (const row& r : rows) {
    fresh_program_store();
    set_par<226>(clipboard);
    open(1000, {"G00 X1.", "Y2.", "M30"});
    select(1, {KDOWN});
    const int32_t n = block_selection.end - block_selection.begin;
    program_memory_size = memory_used_end + n + r.spare;
    // The filling reaches past the reduced memory size, so a refused copy that had already written
    // some bytes, inside or beyond the limit, would show in the comparison.
    std::memset(program_memory + memory_used_end, 0x55, size_t(n + 40));  // what lies beyond the usable size
    const bytes before(program_memory, program_memory + memory_used_end + n + 40);
    show_message("", 0);
    copy_to_clipboard_command();
    if (r.written) {
      EXPECT_EQ(message(), "") << r.spare;
      // In the fitting case the memory is used up to its very last byte.
      EXPECT_EQ(memory_used_end, program_memory_size) << r.spare;
      expect_sound();
    } else {
      EXPECT_EQ(message(), "MEMORY FULL") << r.spare;
      EXPECT_EQ(bytes(program_memory, program_memory + before.size()), before) << r.spare;
      EXPECT_EQ(find_program(clipboard), -1) << r.spare;
    }
    // The size is shared by the whole program, so each row puts the default back before the next
    // one builds its store.
    program_memory_size = default_program_memory_size();
  }
}

TEST_F(block_select, ANewClipboardBelowTheEditedNumberKeepsTheCurrentProgram) {
  // A clipboard numbered 50 can enter the directory ahead of program 1000 and shift its index,
  // while 5000 comes after it. The current and tail indexes must lead to 1000 in both cases.
  for (int32_t number : {50, 5000}) {
    fresh_program_store();
    set_par<226>(number);
    open(1000, {"G00 X1.", "M30"});
    select(1, {});
    copy_to_clipboard_command();
    EXPECT_EQ(program_numbers[current_program], 1000) << number;
    EXPECT_EQ(program_numbers[tail_program], 1000) << number;
    EXPECT_NE(find_program(number), -1) << number;
    int16_t count = 0;
    EXPECT_EQ(walk_program_memory(&count), 0);
  }
}

TEST_F(block_select, UndoWithMarksOnlyClearsThem) {
  open(1000, {"G00 X1.", "M30"});
  put_cursor(1, 1);
  press(KINSERT, "M08");
  const bytes changed = memory();
  select(1, {});
  // The first UNDO is spent on the marks and leaves the inserted M08 in place. Only the second
  // one, with no marks left, takes the change back.
  undo_command();
  EXPECT_FALSE(marks_exist());
  EXPECT_EQ(memory(), changed);
  undo_command();
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("G00 X1.") + "\n" + shown("M30") + "\n");
  expect_sound();
}

TEST_F(block_select, TheSelectionDisplayIsTheQuickCodeDisplay) {
  const std::pair<int16_t, bool> rows[] = {{DISPLAY_QUICK_CODE, true}, {DISPLAY_EDIT, false}, {DISPLAY_PROGRAM, false}};
  for (const auto& [display, active] : rows) {
    current_display = display;
    EXPECT_EQ(block_select_display_active(), active) << display;
    // Nothing is checked after this call. It only has to run through on each of the three
    // displays.
    refresh_editor_after_select();
  }
  // The display is shared state, so the loop's last value is replaced by a fixed one at the end.
  current_display = DISPLAY_PROGRAM;
}

}  // namespace
