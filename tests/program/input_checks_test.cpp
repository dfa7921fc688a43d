// Input checks, editing inside comments, the rename of the edited program,
// the directory lookup by number, and the refusals that must leave memory
// exactly as it was.
#include "editor_support.h"
#include "executive/alarm_numbers.h"
#include "interpreter/machine_queries.h"

using input_checks = editor_test;

// Calls check_input_codes directly on typed text, with no program opened. Pairs of rows differ in
// one thing only: S-100 is refused bare and accepted inside parentheses, O1234 is refused with the
// insert flags and accepted with the alter flags, and GOTO10 and #1=1 turn on the macro option
// alone.
TEST_F(input_checks, CodesRefusedByTheirFlags) {
  struct row {
    const char* text;
    int16_t flags;
    bool macros;
    // 0 accepts the text and -1 refuses it.
    int16_t result;
  };
  const row rows[] = {
      {"S-100", INPUT_CHECKS_INSERT, true, -1},
      {"S -100", INPUT_CHECKS_INSERT, true, -1},
      {"F-5.", INPUT_CHECKS_INSERT, true, -1},
      {"(S-100)", INPUT_CHECKS_INSERT, true, 0},
      {"S100 F5.", INPUT_CHECKS_INSERT, true, 0},
      {"O1234", INPUT_CHECKS_INSERT, true, -1},
      {"O1234", INPUT_CHECKS_ALTER, true, 0},
      {"X1. O12", INPUT_CHECKS_ALTER, true, -1},
      {"DPRNT[TOOL OK]", INPUT_CHECKS_INSERT, true, 0},
      {"GOTO10", INPUT_CHECKS_INSERT, true, 0},
      {"GOTO10", INPUT_CHECKS_INSERT, false, -1},
      {"#1=[#2 OR #3] OR #4", INPUT_CHECKS_INSERT, true, 0},
      {"#1=1", INPUT_CHECKS_INSERT, true, 0},
      {"#1=1", INPUT_CHECKS_INSERT, false, -1},
      {"(OPEN", INPUT_CHECKS_INSERT, true, -1},
      {"((A)B)", INPUT_CHECKS_INSERT, true, 0},
  };
  for (const row& r : rows) {
    // Set for every row, because the option outlives a row: the second GOTO10 row needs it off
    // straight after one that needs it on.
    set_macro_option(r.macros);
    EXPECT_EQ(check_input_codes(r.text, r.flags), r.result) << r.text << " macros " << r.macros;
  }
}

// The result is the index of the closing parenthesis, or -1 when it lies too far on. With 78
// letters the '(' is at 0 and the ')' at 79, which is found; one letter more puts it at 80 and the
// search gives up.
TEST_F(input_checks, CommentEndsWithinEightyCharacters) {
  std::string near = "(" + std::string(78, 'A') + ")";  // ')' 79 on
  std::string far = "(" + std::string(79, 'A') + ")";   // ')' 80 on
  EXPECT_EQ(find_comment_end(near.c_str(), 0), 79);
  EXPECT_EQ(find_comment_end(far.c_str(), 0), -1);
  // The search starts on the '(' at index 4 and counts nesting: the ')' at 8 closes the inner (B),
  // so the answer is the outer one at 10.
  EXPECT_EQ(find_comment_end("X1. (A(B)C) Y2.", 4), 10);
}

// Takes the flag check through the real INSERT key. The refusal must come before any byte moves,
// hence the comparison of the whole memory; the accepted comment then lands after the cursor word
// X1.
TEST_F(input_checks, NegativeSpeedRefusedOnInsertButNotInsideAComment) {
  open(1000, {"G00 X1.", "M30"});
  put_cursor(1, 1);
  bytes before = memory();
  press(KINSERT, "S-100");
  EXPECT_EQ(message(), "BAD CODE");
  EXPECT_EQ(memory(), before);
  press(KINSERT, "(S-100)");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(block(1), shown("G00 X1. (S-100)"));
  expect_sound();
}

// An O number is accepted only while the cursor is on the header block; the same kind of input on
// block 1 gives BAD CODE. The new number must reach the directory and the header text together,
// and the entry must move to keep the directory in number order.
TEST_F(input_checks, OnTheHeaderAnONumberRenamesTheProgram) {
  ASSERT_EQ(add_program(1000, {"M30"}), 0);
  ASSERT_EQ(add_program(3000, {"M30"}), 0);
  open(2000, {"G00 X1.", "M30"});
  put_cursor(1, 0);
  press(KALTER, "O1234");
  EXPECT_EQ(message(), "BAD CODE");
  put_cursor(0, 0);
  press(KALTER, "O5000");
  EXPECT_EQ(find_program(2000), -1);
  ASSERT_GE(find_program(5000), 0);
  EXPECT_EQ(program_numbers[tail_program], 5000);
  EXPECT_EQ(block(0), shown("O5000"));
  const int32_t order[] = {1000, 3000, 5000};
  // Looks at the last three entries, since the store holds others before them. O02000 sat between
  // 1000 and 3000; as 5000 it belongs behind 3000, so its index changes and current_program and
  // tail_program have to follow it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(program_numbers[program_count - 3 + i], order[i]);
  EXPECT_EQ(current_program, tail_program);
  expect_sound();
}

// Each row meets a different refusal: a 9xxx number under the lock, a number already in the
// directory, and further code after the O number. All of them must leave the text and the
// directory number 2000 alone.
TEST_F(input_checks, RenameRefusals) {
  struct row {
    const char* input;
    int32_t lock_setting;
    const char* message;
  };
  const row rows[] = {
      {"O9001", 1, "MACRO LOCKED"},
      {"O3000", 0, "PROG EXISTS"},
      {"O12 X1.", 0, "O CODE ONLY"},
  };
  for (const row& r : rows) {
    fresh_program_store();
    ASSERT_EQ(add_program(3000, {"M30"}), 0);
    open(2000, {"G00 X1.", "M30"});
    // Written for each row, so the 0 of the second row also takes away the lock the first row set.
    set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, r.lock_setting);
    // Taken before the cursor is placed, so the comparison also proves that moving to the header
    // writes nothing to program memory.
    bytes before = memory();
    put_cursor(0, 0);
    press(KALTER, r.input);
    EXPECT_EQ(message(), r.message) << r.input;
    EXPECT_EQ(memory(), before) << r.input;
    EXPECT_EQ(program_numbers[tail_program], 2000) << r.input;
  }
}

// With 0 as second argument a 9xxx program is hidden while the edit lock is on; with 1 it is found
// regardless. The index is fetched before the lock is set, to compare both answers with the same
// entry.
TEST_F(input_checks, FindProgramByNumberSkipsLockedMacroPrograms) {
  ASSERT_EQ(add_program(9001, {"M99"}), 0);
  int16_t index = find_program(9001);
  EXPECT_EQ(find_program_by_number(9001, 0), index);
  set_setting(SETTING_9XXX_PROGS_EDIT_LOCK, 1);
  EXPECT_EQ(find_program_by_number(9001, 0), -1);
  EXPECT_EQ(find_program_by_number(9001, 1), index);
  EXPECT_EQ(find_program_by_number(-1, 1), -1);  // the MDI program has no number to find
  EXPECT_EQ(find_program_by_number(4444, 1), -1);
}

// The limit counts the letters between the parentheses: 70 + 10 = 80 is refused and 70 + 9 = 79
// goes in. This is one more than find_comment_end allows in typed text, and the longest comment
// next_item can walk.
TEST_F(input_checks, CommentEditingWithinItsLimit) {
  std::string seventy = "(" + std::string(70, 'A') + ")";
  open(1000, {seventy.c_str(), "M30"});
  // Character 0 is the '(', so 5 is the fifth A, and inserted text goes in behind it: 5 letters
  // before, 65 after.
  put_cursor(1, 0, 5);
  bytes before = memory();
  press(KINSERT, "BBBBBBBBBB");
  EXPECT_EQ(message(), "BLOCK TOO LONG");
  EXPECT_EQ(memory(), before);
  // A refused insert leaves the typed text in the input line, where it can be corrected. The next
  // type_input replaces it, or the result would hold more than nine B.
  EXPECT_STREQ(input_line, "BBBBBBBBBB");
  press(KINSERT, "BBBBBBBBB");  // 79 characters: allowed
  EXPECT_EQ(message(), "");
  EXPECT_EQ(block(1), shown(("(" + std::string(5, 'A') + "BBBBBBBBB" + std::string(65, 'A') + ")").c_str()));
  expect_sound();
}

// Runs the three editing keys on the same character of a comment, each on a fresh store, and then
// undoes the edit. Undo has to bring back the original block in every case, whether the comment
// shrank, grew or kept its length.
TEST_F(input_checks, CharacterEditsInsideAComment) {
  struct row {
    int16_t key;
    const char* input;
    const char* result;
  };
  const row rows[] = {
      {KDELETE, "", "(ABDEF)"},      // the third character removed
      {KINSERT, "XY", "(ABCXYDEF)"}, // after it
      {KALTER, "Z", "(ABZDEF)"},     // in its place
  };
  for (const row& r : rows) {
    fresh_program_store();
    open(1000, {"G00 (ABCDEF)", "M30"});
    // Word 1 is the comment behind G00. Counting the '(' as character 0, character 3 is the C.
    put_cursor(1, 1, 3);
    EXPECT_EQ(highlighted(), "C");
    press(r.key, r.input);
    EXPECT_EQ(message(), "") << r.result;
    EXPECT_EQ(block(1), shown((std::string("G00 ") + r.result).c_str()));
    expect_sound();
    press(KUNDO);
    EXPECT_EQ(block(1), shown("G00 (ABCDEF)"));
    expect_sound();
  }
}

// Within DPRNT text a variable reference is one cursor stop: #12 is highlighted as a whole and one
// DELETE removes all three characters, joining AB and C.
TEST_F(input_checks, CharacterEditsInsideADprntText) {
  open(1000, {"DPRNT[AB#12C]", "M30"});
  put_cursor(1, 0);
  press(KRIGHT);
  press(KRIGHT);
  press(KRIGHT);
  EXPECT_EQ(highlighted(), "#12");
  press(KDELETE);
  EXPECT_EQ(block(1), shown("DPRNT[ABC]"));
  expect_sound();
}

// MDI: the MDI program becomes a named program; a refusal writes nothing.
TEST_F(input_checks, NamingTheMdiProgramChecksRoomAndEntriesFirst) {
  struct row {
    int16_t programs;    // named programs besides O00000
    int32_t free_bytes;  // -1: as it is
    const char* message;
  };
  const row rows[] = {
      {499, -1, "DIR FULL"},  // 501 entries with MDI and O00000
      {498, -1, ""},
      {0, 6, "MEMORY FULL"},  // the header and a new MDI program need 14 bytes
      {0, 14, ""},
  };
  for (const row& r : rows) {
    fresh_program_store();
    // Programs with a header and no blocks, to fill the directory. The limit is 501 entries: 498 +
    // 2 leaves room for one more, 499 + 2 does not.
    for (int16_t i = 1; i <= r.programs; ++i) ASSERT_EQ(add_program(i, {}), 0);
    operating_mode = MODE_MDI;
    program_view_kind = 2;
    recompute_program_pointers();
    type_input("G00 X1.");
    ASSERT_EQ(insert_input_line(0, 0), 0);
    // Moves the end of memory to just behind the used part. It has to follow the insert above,
    // which needs room itself. Exactly 14 free bytes must still be enough.
    if (r.free_bytes >= 0) program_memory_size = memory_used_end + r.free_bytes;
    handle_edit_key(KRESET, 0, 0);
    bytes before = memory();
    int16_t count = program_count;
    put_cursor(0, 0);
    press(KALTER, "O77777");
    EXPECT_EQ(message(), r.message) << r.programs << " " << r.free_bytes;
    if (r.message[0] != 0) {
      EXPECT_EQ(memory(), before);
      EXPECT_EQ(program_count, count);
    } else {
      int16_t index = find_program(77777);
      ASSERT_GE(index, 0);
      // The number is held both in the directory and in the stored header. find_program shows the
      // first, this read the second.
      EXPECT_EQ(read_program_header_number(program_offsets[index]), 77777);
      // One more, because the MDI entry takes the new number and a new MDI program is added.
      EXPECT_EQ(program_count, count + 1);
    }
    expect_sound();
  }
}

// Sets the size limit of undo for a deleted item: 78 letters make an 80-byte item, which comes
// back; 79 make 81 bytes, rounded up to 82, which does not. The delete itself works for both.
TEST_F(input_checks, EightyByteCommentDeletedAndTakenBack) {
  struct row {
    int chars;  // of the comment: its item is chars + 2 bytes, rounded up to even
    const char* after_undo;
  };
  const row rows[] = {{78, "UNDO"}, {79, "Can't UNDO!"}};
  for (const row& r : rows) {
    fresh_program_store();
    std::string comment = "(" + std::string(size_t(r.chars), 'C') + ")";
    open(1000, {("G00 " + comment).c_str(), "M30"});
    bytes before = memory();
    put_cursor(1, 1);
    press(KDELETE);
    EXPECT_EQ(block(1), shown("G00")) << r.chars;
    expect_sound();
    clear_alarms();
    // Clears what the delete may have left, so the message and the alarm count checked below can
    // only come from the undo.
    show_message("", 0);
    bool undone = undo_last_change() == 0;
    EXPECT_EQ(undone, r.chars == 78);
    if (undone) { EXPECT_EQ(memory(), before); }
    else EXPECT_EQ(message(), r.after_undo);
    expect_sound();
    // A refused undo reports through the message line only and posts no alarm.
    EXPECT_EQ(alarm_count, 0);
  }
}
