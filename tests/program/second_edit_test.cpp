// The background editor's SECOND EDIT copies and their commit, the refusals
// that leave memory untouched, the program number text, and the CLIPBOARD
// window.
#include <string>
#include <vector>

#include "../support/pass_harness.h"
#include "editor_support.h"
#include "executive/cycle_state.h"
#include "executive/machine_parameters.h"
#include "executive/operating_modes.h"
#include "program/edit_pages.h"
#include "program/second_edit.h"
#include "screen/frame_buffer_driver.h"

namespace {

// Everything a refused copy must leave as it was.
struct store_image {
  // Holds the stored bytes and a little of what lies behind them, so a stray write just past the
  // used end also counts as a change.
  std::vector<uint8_t> memory;
  int32_t used_end;
  int16_t count;
  // Both directory tables are kept at full size, not just the first count entries, so a slot
  // written and then abandoned by a refused copy still makes two images differ.
  std::vector<int32_t> offsets, numbers;
  bool operator==(const store_image&) const = default;
};
store_image take_image() {
  // The 16 extra bytes start at memory_used_end, the place where a new program would be appended.
  return {std::vector<uint8_t>(program_memory, program_memory + memory_used_end + 16), memory_used_end, program_count,
          std::vector<int32_t>(program_offsets, program_offsets + directory_entries),
          std::vector<int32_t>(program_numbers, program_numbers + directory_entries)};
}

struct background_editor : editor_test {
  pass_harness harness;  // fresh control RAM before the store is laid out
  // The store has to exist before the editor words are reset, and the window table and viewport
  // are set last so that each test draws from a known screen.
  void SetUp() override {
    editor_test::SetUp();
    reset_edit_page_words();
    reset_second_edit_words();
    init_screen_window_table();
    reset_viewport();
  }
  // The cycle is stopped first, so no later test inherits a running program or a pending copy.
  void TearDown() override {
    cycle_running = 0;
    reset_second_edit_words();
  }
  // The running cycle and the background editor's display, the right pane focused.
  static void run_cycle_with_right_pane() {
    cycle_running = 2;
    operating_mode = MODE_MEM;
    current_display = DISPLAY_BGEDITOR;
    edit_focus = RIGHT_PANE;
    edit_page_id = PAGE_EDIT_RIGHT;
    switch_page(PAGE_EDIT_RIGHT);
  }
  // Reads the number from the header block in program memory, not from the directory, so a test
  // can tell whether both were changed.
  static int32_t header_number(int32_t number) { return read_program_header_number(find_program_offset(number)); }
  // The program's blocks after its header, decoded.
  static std::string body(int32_t number) {
    // Stepping over the header leaves out the program number, which lets a copy be compared with
    // its source although their headers differ.
    return blocks_text(step_block(find_program_offset(number), 1));
  }
};

TEST_F(background_editor, OpeningTheRunningProgramCopiesItAndOpeningAgainSelectsTheCopy) {
  ASSERT_EQ(add_program(1234, {"G00 X1.", "G01 Y2. F10.", "M30"}), 0);
  const int16_t source = find_program(1234);
  run_cycle_with_right_pane();

  open_program_in_pane(source);
  // The copy is stored under the source number plus 200000: 1234 becomes 201234.
  const int16_t copy = find_program(201234);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(message(), "PROG EXISTS");
  // The flag reads -1 here while the copy is open; the tests below expect 0 once the copies are
  // committed.
  EXPECT_EQ(get_second_edit_flag(), -1);
  EXPECT_EQ(tail_program, copy);
  EXPECT_EQ(edit_position, program_offsets[copy]);
  EXPECT_EQ(body(201234), body(1234));
  EXPECT_EQ(header_number(1234), 1234);
  // A block begins with '@' and its length, so the first item's code is at offset 2 and its 24-bit
  // value at offset 3.
  EXPECT_EQ(get_item_value24(program_memory, find_program_offset(201234) + 3), 201234);
  char text[program_number_text_size];
  format_program_number(text, copy);
  EXPECT_STREQ(text, "O01234");
  run_screen_pass();
  EXPECT_TRUE(screen_shows("BACKGROUND EDITOR - O01234")) << screen_text();
  expect_sound();

  // Opening the source a second time must add no directory entry and no bytes; it only makes the
  // existing copy the tail program again.
  const int16_t count = program_count;
  const int32_t used = memory_used_end;
  open_program_in_pane(find_program(1234));
  EXPECT_EQ(message(), "SECOND EDIT");
  EXPECT_EQ(program_count, count);
  EXPECT_EQ(memory_used_end, used);
  EXPECT_EQ(program_numbers[tail_program], 201234);
  expect_sound();
}

TEST_F(background_editor, TwoCopiesWithoutSourcesBothTakeTheirNumbersInOneCommit) {
  run_cycle_with_right_pane();
  type_input("O500");
  // With -1 for the source, the number comes from the input line. The call returns 2 when a copy
  // is opened and 0 when it is refused.
  ASSERT_EQ(open_second_edit_copy(-1), 2);
  EXPECT_EQ(message(), "NEW PROGRAM");
  type_input("O600");
  ASSERT_EQ(open_second_edit_copy(-1), 2);
  ASSERT_GE(find_program(200500), 0);
  ASSERT_GE(find_program(200600), 0);
  expect_sound();

  // The cycle must be over before the commit, since the copies exist to keep edits away from a
  // program that is running.
  cycle_running = 0;
  commit_second_edit_copies();
  EXPECT_GE(find_program(500), 0);
  EXPECT_GE(find_program(600), 0);
  EXPECT_LT(find_program(200500), 0);
  EXPECT_LT(find_program(200600), 0);
  // The headers follow, so a directory rebuilt from them keeps the numbers.
  EXPECT_EQ(header_number(500), 500);
  EXPECT_EQ(header_number(600), 600);
  EXPECT_EQ(get_second_edit_flag(), 0);
  expect_sound();
}

TEST_F(background_editor, CopiesLeftOverARestartAreCommittedWithoutMovingThePanes) {
  ASSERT_EQ(add_program(77, {"G00 Z9."}), 0);
  run_cycle_with_right_pane();
  type_input("O500");
  ASSERT_EQ(open_second_edit_copy(-1), 2);
  cycle_running = 0;
  second_edit_flag = 0;  // RAM word: a restart clears it, the copy stays in memory
  operating_mode = MODE_MEM;
  // The left pane holds both an index and a number. The commit may reorder the directory, so the
  // checks below look the number up again through the index.
  current_program = find_program(77);
  left_pane.index = current_program;
  left_pane.number = 77;

  refresh_program_memory_state();
  EXPECT_GE(find_program(500), 0);
  EXPECT_LT(find_program(200500), 0);
  EXPECT_EQ(left_pane.number, 77);
  EXPECT_EQ(program_numbers[left_pane.index], 77);
  expect_sound();
}

TEST_F(background_editor, LeavingTheDisplayAfterTheRunReplacesTheSourceByTheCopy) {
  ASSERT_EQ(add_program(1234, {"G00 X1.", "M30"}), 0);
  // Replacing the source changes what is stored around it, so this neighbour shows whether a
  // program behind it comes through intact.
  ASSERT_EQ(add_program(77, {"G00 Z9."}), 0);  // a program behind the source
  run_cycle_with_right_pane();
  open_program_in_pane(find_program(1234));
  ASSERT_EQ(tail_program, find_program(201234));
  // An edit of the copy: a block after its header.
  cursor_line = 0;
  cursor_word = 0;
  type_input("G01 Y5. F20.;");
  ASSERT_EQ(insert_input_line(0, 0), 0);
  const std::string edited = body(201234);
  ASSERT_NE(edited, body(1234));

  cycle_running = 0;
  change_display(DISPLAY_PROGRAM);
  EXPECT_EQ(get_second_edit_flag(), 0);
  EXPECT_LT(find_program(201234), 0);
  EXPECT_EQ(body(1234), edited);
  EXPECT_EQ(header_number(1234), 1234);
  EXPECT_EQ(body(77), "G00 Z9. ;\n");
  // The pane was showing 201234 and has to follow the copy to its final number.
  EXPECT_EQ(right_pane.number, 1234);
  expect_sound();
}

TEST_F(background_editor, ACopyThatCannotBeStoredChangesNothing) {
  struct refusal_case {
    const char* name;
    bool source_exists;
    bool fill_directory;  // 501 entries
    // A value of -2 means one byte less than the source's length, worked out once the source is
    // stored.
    int32_t free_bytes;   // program_memory_size - memory_used_end; -1 leaves it
    const char* message;
  };
  const refusal_case cases[] = {
      {"copy of a source one byte short", true, false, -2, "MEMORY FULL"},
      {"new copy in 9 free bytes", false, false, 9, "MEMORY FULL"},
      {"copy with 501 entries", true, true, -1, "DIR FULL"},
      {"new copy with 501 entries", false, true, -1, "DIR FULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_program_store();
    reset_second_edit_words();
    ASSERT_EQ(add_program(1234, {"G00 X1.", "M30"}), 0);
    if (c.fill_directory) {
      // Filler numbers start at 2000 and end near 2500 for 501 entries, so they meet neither 1234
      // nor the 4321 typed below.
      for (int32_t n = 2000; program_count < max_directory_count; ++n) ASSERT_EQ(add_program(n, {}), 0);
    }
    if (c.free_bytes == -2) program_memory_size = memory_used_end + get_program_length(find_program_offset(1234)) - 1;
    else if (c.free_bytes >= 0) program_memory_size = memory_used_end + c.free_bytes;
    // The check word is the complement of the directory CRC; it is set to match the directory as
    // prepared, before the image is taken.
    directory_check_word = int16_t(~program_directory_crc());
    run_cycle_with_right_pane();
    // Taken after the display switch and just before the request, so that any difference comes
    // from the refused copy alone.
    const store_image before = take_image();
    type_input(c.source_exists ? "O1234" : "O4321");
    EXPECT_EQ(open_second_edit_copy(-1), 0);
    EXPECT_EQ(message(), c.message);
    EXPECT_TRUE(take_image() == before);
    EXPECT_EQ(get_second_edit_flag(), 0);
    cycle_running = 0;
    // The shrunken size would otherwise carry over into the next case, where programs are added
    // before a new limit is set.
    program_memory_size = default_program_memory_size();
  }
}

TEST_F(background_editor, ProgramNumberTextShowsTheLastFiveDigits) {
  // The text is the number modulo 100000, padded to five digits: 201234 leaves 1234, shown as
  // O01234, and 299999 leaves 99999.
  const std::pair<int32_t, const char*> cases[] = {{201234, "O01234"}, {1234, "O01234"}, {0, "O00000"},
                                                    {99999, "O99999"}, {299999, "O99999"}};
  for (const auto& [number, text] : cases) {
    fresh_program_store();
    // Only the directory number is written, with no program stored behind it, because the
    // formatter is given just an index.
    program_numbers[1] = number;
    char out[program_number_text_size];
    format_program_number(out, 1);
    EXPECT_STREQ(out, text) << number;
  }
}

// --- the CLIPBOARD window ---

struct clipboard_window : background_editor {
  screen_window_rec rec{};
  void SetUp() override {
    background_editor::SetUp();
    rec.desc = &window_desc_table[9];
    rec.x = 390;
    rec.y = 506;
    // A nonzero redraw asks for a full first draw; draw() clears it afterwards, so later calls
    // take the refresh path.
    rec.redraw = 255;
    set_viewport(rec.x, rec.y, desc_width(rec.desc), desc_height(rec.desc));
  }
  void draw() {
    draw_clipboard_page(&rec);
    rec.drawn = 255;
    rec.redraw = 0;
  }
};

TEST_F(clipboard_window, EmptyWhenTheParameterNamesNoProgram) {
  ASSERT_EQ(add_program(8997, {"G00 X1."}), 0);
  // Parameter 226 holds the number of the program to show. Here 8997 is stored but 8998 is named,
  // so the window must not fall back to a neighbour.
  set_par<226>(8998);
  draw();
  EXPECT_TRUE(screen_shows("CLIPBOARD"));
  EXPECT_FALSE(screen_shows("G00 X1."));
  for (const auto& row : clipboard_row_texts) EXPECT_STREQ(row, "");
}

TEST_F(clipboard_window, ShowsTheBlocksAfterTheHeaderAndBlanksWhatFollowsTheEnd) {
  ASSERT_EQ(add_program(8998, {"G00 X1. Y2.", "G01 Z-0.5 F10.", "M30"}), 0);
  set_par<226>(8998);
  draw();
  EXPECT_FALSE(screen_shows("O08998"));
  // The 14 characters are the block's text, its semicolon and one blank after it, which also shows
  // that the row is padded behind the block.
  EXPECT_EQ(std::string(clipboard_row_texts[0]).substr(0, 14), "G00 X1. Y2. ; ");
  EXPECT_EQ(std::string(clipboard_row_texts[1]).substr(0, 17), "G01 Z-0.5 F10. ; ");
  EXPECT_EQ(std::string(clipboard_row_texts[2]).substr(0, 6), "M30 ; ");
  EXPECT_TRUE(screen_shows("G01 Z-0.5 F10. ;"));
  const std::string png = pages_test::save_region("clipboard_window", rec.x, rec.y, 630, 188);
  EXPECT_FALSE(png.empty());

  // Shorter content later: the rows below its end are blanked at the next refresh.
  const int32_t start = find_program_offset(8998);
  // One step passes the header and the next passes the G00 block, so this is the start of the G01
  // block.
  const int32_t second = step_block(step_block(start, 1), 1);
  // The distance is the program's length without its last two bytes and without the part before
  // second, which removes exactly the G01 and M30 blocks.
  shift_memory_tail(second, -(get_program_length(start) - 2 - (second - start)), false);
  // The refresh every 20 ticks (the store's ticker keeps the clock going).
  const int32_t from = tick_count.load();
  while (tick_count.load() - from < clipboard_refresh_ticks) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // redraw is 0 since the first draw, so it is the elapsed refresh time that brings the shorter
  // text to the screen.
  draw();
  EXPECT_TRUE(screen_shows("G00 X1. Y2. ;"));
  EXPECT_FALSE(screen_shows("G01 Z-0.5")) << screen_text();
  EXPECT_FALSE(screen_shows("M30 ;"));
}

}  // namespace
