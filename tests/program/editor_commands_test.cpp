// The editor's key commands on stored bytes: ALTER in place and by delete
// and insert, the undo ring's depth, joining blocks, marked blocks, the
// memory lock, and that memory stays consistent after every case.
#include "editor_support.h"

using editor_commands = editor_test;

TEST_F(editor_commands, AlterInPlaceOrByDeleteAndInsertAndOneUndoRestores) {
  struct row {
    int16_t word;
    const char* input;
    const char* result;  // the block as typed after the change
    bool same_size;
  };
  const row rows[] = {
      {1, "X2.", "G01 X2. Y2. F10.", true},
      {0, "G00", "G00 X1. Y2. F10.", true},
      {1, "X2. Z3.", "G01 X2. Z3. Y2. F10.", false},
      {3, "F5", "G01 X1. Y2. F5", false},
  };
  for (const row& r : rows) {
    fresh_program_store();
    open(1000, {"G01 X1. Y2. F10.", "M30"});
    bytes before = memory();
    put_cursor(1, r.word);
    press(KALTER, r.input);
    EXPECT_EQ(block(1), shown(r.result)) << r.input;
    EXPECT_EQ(memory().size() == before.size(), r.same_size) << r.input;
    EXPECT_EQ(input_line_length, 0) << r.input;
    expect_sound();
    press(KUNDO);
    EXPECT_EQ(memory(), before) << r.input;
    expect_sound();
  }
}

TEST_F(editor_commands, TwelveChangesNineUndosThenCantUndo) {
  open(1000, {"G00 X1.", "M30"});
  std::vector<bytes> states{memory()};
  for (int i = 0; i < 12; ++i) {
    // INSERT after X1., ALTER of what it inserted, DELETE of the last word.
    put_cursor(1, int16_t(1 + i % 3));
    switch (i % 3) {
      case 0: press(KINSERT, "M08"); break;
      case 1: press(KALTER, "Y2. Z3."); break;
      case 2: press(KDELETE); break;
    }
    EXPECT_EQ(message(), "") << i;
    states.push_back(memory());
  }
  EXPECT_NE(states[12], states[11]);
  for (int k = 1; k <= 9; ++k) {
    press(KUNDO);
    EXPECT_EQ(memory(), states[12 - k]) << k;
    expect_sound();
  }
  press(KUNDO);
  EXPECT_EQ(message(), "Can't UNDO!");
  EXPECT_EQ(memory(), states[3]);
}

TEST_F(editor_commands, DeleteOnEndOfBlockJoinsAndOnTheLastBlockRefuses) {
  open(1000, {"G00 X1.", "M08", "M30"});
  bytes before = memory();
  put_cursor(1, 2);  // the ';' of G00 X1.
  press(KDELETE);
  EXPECT_EQ(block(1), shown("G00 X1. M08"));
  expect_sound();
  press(KUNDO);
  EXPECT_EQ(memory(), before);

  put_cursor(3, 1);  // the ';' of M30
  press(KDELETE);
  EXPECT_EQ(message(), "END OF PROG");
  EXPECT_EQ(memory(), before);
  expect_sound();
}

TEST_F(editor_commands, InsertOnTheLastEndOfBlockAppendsABlock) {
  open(1000, {"G00 X1.", "M30"});
  put_cursor(2, 1);
  press(KINSERT, "M09");
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("G00 X1.") + "\n" + shown("M30") + "\n" + shown("M09") + "\n");
  EXPECT_EQ(cursor_line, 3);
  expect_sound();
}

TEST_F(editor_commands, MarkedBlocksGuardTheHeaderAndTheirOwnRange) {
  open(1000, {"G00 X1.", "M08", "M30"});
  bytes before = memory();
  // Marks from the header block: INSERT copies nothing.
  put_cursor(0, 0);
  press(KFUN1);
  put_cursor(1, 0);
  press(KFUN2);
  press(KINSERT);
  EXPECT_EQ(message(), "GUARDED CODE");
  EXPECT_EQ(memory(), before);

  // Marks on blocks 1 and 2; the end of block 1 lies inside them.
  put_cursor(1, 0);
  press(KFUN1);
  put_cursor(2, 0);
  press(KFUN2);
  put_cursor(1, 0);
  press(KINSERT);
  EXPECT_EQ(message(), "CAN NOT COPY");
  EXPECT_EQ(memory(), before);

  // Onto the end of the last marked block: allowed.
  put_cursor(2, 0);
  press(KINSERT);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("G00 X1.") + "\n" + shown("M08") + "\n" + shown("G00 X1.") +
                                "\n" + shown("M08") + "\n" + shown("M30") + "\n");
  expect_sound();
}

TEST_F(editor_commands, MarkedBlocksMoveAndDelete) {
  open(1000, {"G00 X1.", "M08", "M30"});
  put_cursor(1, 0);
  press(KFUN1);
  press(KFUN2);
  put_cursor(3, 0);
  press(KALTER);  // move G00 X1. behind M30
  EXPECT_EQ(program_text(),
            shown("O1000") + "\n" + shown("M08") + "\n" + shown("M30") + "\n" + shown("G00 X1.") + "\n");
  expect_sound();
  press(KDELETE);  // the moved block, still marked
  EXPECT_EQ(program_text(), shown("O1000") + "\n" + shown("M08") + "\n" + shown("M30") + "\n");
  EXPECT_EQ(block_selection.begin, program_memory_size);
  expect_sound();
}

TEST_F(editor_commands, MemoryLockRefusesEveryChangingKey) {
  open(1000, {"G00 X1.", "M30"});
  put_cursor(1, 1);
  press(KINSERT, "M08");  // a change for UNDO to take back
  set_setting(SETTING_PROG_MEMORY_LOCK, 1);
  bytes before = memory();
  block_selection_rec marks = block_selection;
  struct row {
    int16_t key;
    const char* input;
  };
  const row rows[] = {{KINSERT, "M09"}, {KWRITE, "M09"}, {KALTER, "X3."}, {KDELETE, ""},
                      {KUNDO, ""},      {KFUN1, ""},     {KFUN2, ""}};
  for (const row& r : rows) {
    show_message("", 0);
    press(r.key, r.input);
    EXPECT_EQ(message(), "MEMORY LOCKED") << r.key;
    EXPECT_EQ(memory(), before) << r.key;
    EXPECT_EQ(std::memcmp(&block_selection, &marks, sizeof marks), 0) << r.key;
  }
  expect_sound();
}

TEST_F(editor_commands, SerialKeypadLockSwitchLocksMemory) {
  EXPECT_FALSE(memory_locked());
  keypad_switches_valid = -1;
  keypad_switch_word.store(0);
  EXPECT_TRUE(memory_locked());
  keypad_switch_word.store(KEYPAD_MEMORY_LOCK);  // the key switch reads unlocked
  EXPECT_FALSE(memory_locked());
  keypad_switches_valid = 0;
}

TEST_F(editor_commands, ConsistencyCheckPostsAlarmForALostCursorLine) {
  open(1000, {"G00 X1.", "M30"});
  executing_source_flags = 0x40;
  cursor_line = 1;
  EXPECT_EQ(handle_edit_key(KRESET, 0, 0), -1);
  EXPECT_FALSE(alarm_posted(ALARM_PROG_DATA_LOST));
  screen_line_offsets[1] = -4;  // a shown block outside memory
  EXPECT_EQ(handle_edit_key(0, 0, 0), 0);  // no key: nothing is redrawn
  EXPECT_TRUE(alarm_posted(ALARM_PROG_DATA_LOST));
  executing_source_flags = 0;
}

// An edit position left in another program (the context of another edit left
// behind by a mode or display change) never lets a write land there: each
// writing key is refused with "SYSTEM ERROR", the typed line is kept, memory
// is unchanged and sound, and the next WRITE goes into the edited program.
TEST_F(editor_commands, WritesOutsideTheEditedProgramAreRefused) {
  struct row {
    int16_t key;
    const char* input;
  };
  const row rows[] = {
      {KWRITE, "G04 P1."}, {KINSERT, "(>)"}, {KALTER, "X9."}, {KDELETE, ""},
  };
  for (const row& r : rows) {
    fresh_program_store();
    ASSERT_EQ(add_program(1000, {"G01 X1. Y2. F10.", "M30"}), 0);
    // MDI: its program moved to the end and edited there; one typed block in it.
    operating_mode = MODE_MDI;
    current_display = DISPLAY_PROGRAM;
    program_view_kind = 2;
    recompute_program_pointers();
    ASSERT_EQ(tail_program, 0);
    press(KWRITE, "G00 X5.");
    const bytes before = memory();
    const int32_t mdi_start = program_offsets[0];
    // The stale position: offset 0, now the first named program.
    edit_position = 0;
    screen_line_offsets[0] = 0;
    cursor_line = 1;
    cursor_word = 0;
    if (r.input[0]) type_input(r.input);
    press(r.key);
    EXPECT_EQ(memory(), before) << r.key;
    EXPECT_NE(message().find("SYSTEM ERROR"), std::string::npos) << r.key;
    EXPECT_EQ(input_line_length, int16_t(std::strlen(r.input))) << r.key;
    expect_sound();
    // The edit position is back in the MDI program: WRITE now lands there.
    EXPECT_GE(edit_position, mdi_start) << r.key;
    press(KWRITE, "M01");
    EXPECT_NE(program_text().find("M01"), std::string::npos) << r.key;
    EXPECT_EQ(program_offsets[0], mdi_start) << r.key;
    expect_sound();
  }
}
