// The edit cursor: word, character, block and page moves, the jog handle,
// placing the cursor on an offset, the redraw's line tables and the picture
// of the edit window.
#include <cstdlib>

#include "editor_support.h"
#include "emulator/screen_output.h"
#include "screen/window_widget.h"

using edit_cursor = editor_test;

namespace {

struct cursor_state {
  int32_t top;
  int16_t line, word, character;
  bool operator==(const cursor_state&) const = default;
};
cursor_state state() { return {edit_position, cursor_line, cursor_word, cursor_char}; }

}  // namespace

TEST_F(edit_cursor, LeftAtTheStartAndRightAtTheEndDoNothing) {
  open(1000, {"G00 X1.", "M30"});
  cursor_state start = state();
  press(KLEFT);
  EXPECT_EQ(state(), start);
  put_cursor(2, 1);  // the ';' of M30, the last word
  cursor_state end = state();
  press(KRIGHT);
  EXPECT_EQ(state(), end);
  press(KDOWN);
  EXPECT_EQ(state(), end);
}

TEST_F(edit_cursor, WordMovesCrossBlocks) {
  open(1000, {"G00 X1.", "M30"});
  press(KRIGHT);  // the header's ';'
  EXPECT_EQ(state(), (cursor_state{edit_position, 0, 1, 0}));
  press(KRIGHT);
  EXPECT_EQ(state(), (cursor_state{edit_position, 1, 0, 0}));
  press(KLEFT);
  EXPECT_EQ(state(), (cursor_state{edit_position, 0, 1, 0}));
}

TEST_F(edit_cursor, CommentEnteredFromTheRightShowsWholeThenPerCharacter) {
  open(1000, {"G00 X1. (ABCDEF)", "M30"});
  put_cursor(1, 3);  // the ';' after the comment
  press(KLEFT);
  EXPECT_EQ(cursor_word, 2);
  EXPECT_EQ(highlighted(), "(ABCDEF)");
  press(KLEFT);
  EXPECT_EQ(highlighted(), "F");  // the second last character
  press(KLEFT);
  EXPECT_EQ(highlighted(), "E");
  press(KRIGHT);
  press(KRIGHT);
  EXPECT_EQ(highlighted(), "(ABCDEF)");  // on its ')': the whole comment
  press(KRIGHT);
  EXPECT_EQ(cursor_word, 3);
  EXPECT_EQ(cursor_char, 0);
}

TEST_F(edit_cursor, DprntFieldsMoveAsUnits) {
  open(1000, {"DPRNT[AB#12[23]C]", "M30"});
  put_cursor(1, 0);
  EXPECT_EQ(highlighted(), "DPRNT[AB#12[23]C]");
  const char* fields[] = {"A", "B", "#12", "[23]", "C", "DPRNT[AB#12[23]C]"};
  for (const char* f : fields) {
    press(KRIGHT);
    EXPECT_EQ(highlighted(), f);
  }
  press(KLEFT);
  EXPECT_EQ(highlighted(), "C");
  press(KLEFT);
  EXPECT_EQ(highlighted(), "[23]");
}

TEST_F(edit_cursor, BlockLongerThanTheRowsKeepsThePrintedLength) {
  open(1000, {"G01 X1.1111 Y2.2222 Z3.3333 A4.444 B5.555 F10.1 S1000 M03 M08 G90 G54 G17 G40 G49 G80 G94 "
              "G98 T1 H1 D1 N10 X6.6666 Y7.7777 Z8.8888"});
  std::string text = block(1);
  ASSERT_GT(text.size(), size_t(2 * program_line_width));
  last_text_row = int16_t(first_text_row + 3);  // the header's row and two more
  handle_edit_key(KRESET, 0, 0);
  EXPECT_EQ(screen_line_count, 2);
  EXPECT_EQ(screen_line_lengths[1], 2 * program_line_width);
  EXPECT_EQ(screen_line_lengths[2], -1);  // the window is full
}

TEST_F(edit_cursor, PageDownOnFourBlocksGoesToTheLastWithoutScrolling) {
  open(1000, {"G00 X1.", "M08", "M30"});
  int32_t top = edit_position;
  press(KPDOWN);
  EXPECT_EQ(edit_position, top);
  EXPECT_EQ(cursor_line, 3);
  EXPECT_EQ(screen_line_lengths[4], -2);  // the program ends on the screen
}

TEST_F(edit_cursor, EndOnAHundredBlocksShowsTheLastTwenty) {
  ASSERT_EQ(add_program(1000, {}), 0);
  for (int i = 1; i < 100; ++i) ASSERT_EQ(add_program_line("X" + std::to_string(i) + ". Y1."), 0);
  edit(1000);
  press(KEND);
  EXPECT_EQ(screen_line_count, 20);
  EXPECT_EQ(cursor_line, 19);
  EXPECT_EQ(block(0), shown("X80. Y1."));
  EXPECT_EQ(block(19), shown("X99. Y1."));
  EXPECT_EQ(cursor_word, 2);  // the ';' of the last block
  EXPECT_EQ(highlighted(), ";");
  press(KHOME);
  EXPECT_EQ(state(), (cursor_state{program_offsets[tail_program], 0, 0, 0}));
}

TEST_F(edit_cursor, ThreeWheelNotchesMoveThreeWords) {
  open(1000, {"G01 X1. Y2. Z3. F10.", "M30"});
  put_cursor(1, 0);
  jog_handle_count.fetch_add(3);
  handle_edit_key(0, 0, 0);
  EXPECT_EQ(cursor_word, 3);
  jog_handle_count.fetch_sub(2);
  handle_edit_key(0, 0, 0);
  EXPECT_EQ(cursor_word, 1);
  EXPECT_EQ(handle_cursor_count, jog_handle_count.load());
}

TEST_F(edit_cursor, OddOffsetPostsAlarmAndLeavesTheCursor) {
  open(1000, {"G00 X1.", "M30"});
  put_cursor(1, 1);
  cursor_state before = state();
  EXPECT_EQ(place_cursor_at(screen_line_offsets[2] + 1), -1);
  EXPECT_TRUE(alarm_posted(ALARM_PROG_DATA_BEGINS_ODD));
  EXPECT_EQ(message(), "SYSTEM ERROR");
  EXPECT_EQ(state(), before);
}

// Five blocks below the top, unless the program ends inside the window: then
// earlier blocks fill the rows down to the program's last block.
TEST_F(edit_cursor, PlacingTheCursorOffTheScreenScrollsItFiveBelowTheTop) {
  struct row {
    int16_t rows;    // of the window
    int16_t blocks;  // of the program after its header
    int16_t line;    // where block 40 shows
  };
  const row rows[] = {{31, 100, 5}, {31, 50, 20}, {4, 50, 3}};
  for (const row& r : rows) {
    fresh_program_store();
    ASSERT_EQ(add_program(1000, {}), 0);
    for (int i = 1; i <= r.blocks; ++i) ASSERT_EQ(add_program_line("M" + std::to_string(i)), 0);
    edit(1000);
    last_text_row = int16_t(first_text_row + r.rows);
    handle_edit_key(KRESET, 0, 0);
    int32_t block40 = program_offsets[tail_program];
    for (int i = 0; i < 40; ++i) block40 = step_block(block40, 1);
    ASSERT_EQ(place_cursor_at(block40 + 2), 0);
    handle_edit_key(KRESET, 0, 0);
    EXPECT_EQ(cursor_line, r.line) << r.rows;
    EXPECT_EQ(block(cursor_line), shown("M40")) << r.rows;
    EXPECT_EQ(last_placed_block, block40);
  }
}

// The edit window at the ACTIVE PROGRAM pane's place with a four-block
// program and the cursor word highlighted, saved for a person to look at.
TEST_F(edit_cursor, FourBlockProgramPicture) {
  open(1000, {"G00 G90 G54 X1. Y2.", "(FACE MILL THE TOP)", "M30"});
  reset_viewport();
  window_rec window;
  create_window(&window, "ACTIVE PROGRAM - O01000", 3, 243, pane_x, pane_y, pane_w, pane_h);
  set_window_highlight(&window, 0, 255);  // the focused pane's colours
  draw_window(&window, 1);
  set_viewport(pane_x, pane_y, pane_w, pane_h);
  put_cursor(1, 3);  // X1.
  EXPECT_EQ(highlighted(), "X1.");
  EXPECT_NE(pages_test::text_row(2 + first_text_row).find("O01000"), std::string::npos);
  EXPECT_NE(pages_test::text_row(2 + first_text_row + 2).find("(FACE MILL THE TOP)"), std::string::npos);
  for (int i = 0; i < 256; ++i)
    screen_palette_argb[i] = 0xFF000000u | uint32_t((i & 7) * 255 / 7) << 16 | uint32_t(((i >> 3) & 7) * 255 / 7) << 8 |
                             uint32_t(((i >> 6) & 3) * 255 / 3);
  std::string path = std::string(ZELK_BINARY_DIR) + "/tests/edit_window_four_blocks.bmp";
  ASSERT_TRUE(write_screen_bmp(path.c_str()));
}
