// The program view window: the split while a subprogram runs, driven through
// the run-tracking words; the rebuild decisions; the title with its N number
// and device paths; the MEM view's cursor keys; and the active-program lines.
#include <cstring>
#include <functional>
#include <string>

#include "editor_support.h"
#include "executive/cycle_state.h"
#include "executive/key_codes.h"
#include "executive/operating_modes.h"
#include "interpreter/run_tracking.h"
#include "program/program_view.h"
#include "screen/frame_buffer_driver.h"
#include "transfer/dnc.h"

namespace {

int16_t height(const window_rec& w) { return int16_t(w.y1 - w.y0 + 1); }

struct program_view : editor_test {
  int16_t main_index = 0, sub_index = 0;
  void SetUp() override {
    editor_test::SetUp();
    reset_run_tracking_words();
    reset_program_window_words();
    init_screen_window_table();
    reset_viewport();
    ASSERT_EQ(add_program(2000, {"G00 Z-1.", "G00 Z-2.", "G00 Z-3.", "M99"}), 0);
    ASSERT_EQ(add_program(1234, {"G01 X1.", "G01 X2.", "G01 X3.", "G01 X4.", "G01 X5.", "G01 X6.", "G01 X7.",
                                 "G01 X8.", "G01 X9.", "G01 X10.", "G01 X11.", "G01 X12.", "G01 X13.", "G01 X14.",
                                 "M30"}),
              0);
    main_index = find_program(1234);
    sub_index = find_program(2000);
    operating_mode = MODE_MEM;
    program_view_kind = 1;
    current_display = DISPLAY_PROGRAM;
    current_program = main_index;
    recompute_program_pointers();
    edit_position = program_offsets[main_index];
    screen_line_offsets[0] = edit_position;
    cursor_line = 0;
    tracked_program_index = main_index;
    tracked_position = edit_position;
    top_level_program_index = main_index;
    switch_page(PAGE_PROGRAM);
  }
  void TearDown() override {
    cycle_running = 0;
    reset_run_tracking_words();
  }
  // Offset of block n of a program (0 = its header).
  static int32_t block_of(int16_t index, int n) {
    int32_t at = program_offsets[index];
    for (int i = 0; i < n; ++i) at = step_block(at, 1);
    return at;
  }
  // The run inside the subprogram, called from block 5 of the main program.
  void enter_subprogram() {
    cycle_running = 2;
    tracked_depth = 1;
    tracked_program_index = sub_index;
    tracked_position = block_of(sub_index, 2);
    top_level_position = block_of(main_index, 5);
    edit_position = tracked_position;
    screen_line_offsets[0] = edit_position;
    cursor_line = 0;
  }
  static bool caller_line_shown(int n) { return screen_shows("G01 X" + std::to_string(n) + ". ;"); }
};

TEST_F(program_view, ASubprogramSplitsTheWindowAndTheReturnClosesIt) {
  run_screen_pass();
  EXPECT_EQ(program_view_split, VIEW_SINGLE);
  EXPECT_TRUE(screen_shows("MEM PROGRAM - O01234               (N00000000)")) << screen_text();
  EXPECT_EQ(height(program_view_main_window), view_full_height);

  enter_subprogram();
  run_screen_pass();
  EXPECT_EQ(program_view_split, VIEW_SPLIT);
  EXPECT_EQ(height(program_view_main_window), view_split_main_height);
  EXPECT_EQ(height(program_view_sub_window), view_sub_height);
  EXPECT_TRUE(screen_shows("SUB PROGRAM - O02000")) << screen_text();
  EXPECT_TRUE(screen_shows("MEM PROGRAM - O01234"));
  // Nine lines of the caller from the block before the call.
  for (int n = 4; n <= 12; ++n) EXPECT_TRUE(caller_line_shown(n)) << n;
  EXPECT_FALSE(caller_line_shown(3));
  EXPECT_FALSE(caller_line_shown(13));
  EXPECT_TRUE(screen_shows("G00 Z-2. ;"));
  // The layout of the window does not leak to other pages.
  EXPECT_EQ(program_line_width, 56);
  EXPECT_FALSE(pages_test::save_region("program_view_split", 4, 34, 382, 468).empty());

  // M99: depth 0 closes the split on the next draw.
  tracked_depth = 0;
  tracked_program_index = main_index;
  tracked_position = block_of(main_index, 6);
  edit_position = tracked_position;
  run_screen_pass();
  EXPECT_EQ(program_view_split, VIEW_SINGLE);
  EXPECT_EQ(height(program_view_main_window), view_full_height);
  EXPECT_FALSE(screen_shows("SUB PROGRAM"));
}

TEST_F(program_view, DebugDisplayOneGivesA93PixelWindowWithFiveCallerLines) {
  run_screen_pass();
  enter_subprogram();
  run_screen_pass();
  ASSERT_EQ(program_view_split, VIEW_SPLIT);
  clear_screen_text_map();
  change_display(DISPLAY_DEBUG_1);
  run_screen_pass();
  EXPECT_EQ(height(program_view_main_window), view_debug_1_height);
  for (int n = 4; n <= 8; ++n) EXPECT_TRUE(caller_line_shown(n)) << n;
  EXPECT_FALSE(caller_line_shown(9)) << screen_text();
}

TEST_F(program_view, AChangeOfModeDisplayOrRunProgramRebuildsTheWindow) {
  struct rebuild_case {
    const char* name;
    void (*change)(int16_t other_program);
    int16_t result;
  };
  const rebuild_case cases[] = {
      {"nothing changed", [](int16_t) {}, 0},
      {"mode MEM to MDI", [](int16_t) { operating_mode = MODE_MDI; }, -1},
      {"run program", [](int16_t other) { tracked_program_index = other; }, -1},
      {"display to DEBUG 1", [](int16_t) { current_display = DISPLAY_DEBUG_1; }, -1},
      {"display to DEBUG 2", [](int16_t) { current_display = DISPLAY_DEBUG_2; }, -1},
      {"display to POSITION", [](int16_t) { current_display = DISPLAY_POSITION; }, 0},
      {"cycle start", [](int16_t) { cycle_running = 2; }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    operating_mode = MODE_MEM;
    current_display = DISPLAY_PROGRAM;
    cycle_running = 0;
    tracked_program_index = main_index;
    reset_program_window_words();
    init_screen_window_table();
    run_screen_pass();
    run_screen_pass();
    ASSERT_EQ(program_view_split, VIEW_SINGLE);
    c.change(sub_index);
    snapshot_program_view();
    set_program_view_colours();
    EXPECT_EQ(update_program_view_split(), c.result);
  }
}

TEST_F(program_view, TitleShowsTheSequenceNumberWithinEightDigits) {
  const std::pair<int32_t, const char*> cases[] = {
      {42, "MEM PROGRAM - O01234               (N00000042)"},
      {99999999, "MEM PROGRAM - O01234               (N99999999)"},
      {100000000, "MEM PROGRAM - O01234               (N00000000)"},
      {-5, "MEM PROGRAM - O01234               (N00000000)"},
  };
  program_view_program = main_index;
  cycle_running = 2;
  for (const auto& [n, title] : cases) {
    shown_word_values['N' - 'A'] = n;
    char text[view_title_size];
    EXPECT_EQ(format_program_view_title(text, 0, 0), -1);
    EXPECT_STREQ(text, title) << n;
  }
  operating_mode = MODE_MDI;
  program_view_program = 0;  // the MDI program has no number
  char text[view_title_size];
  format_program_view_title(text, 0, 0);
  EXPECT_STREQ(text, "MDI PROGRAM                        (N00000000)");
}

// The title formatted again for every block of a run comes from the text of
// the last one while nothing it shows changed: each change, alone and back
// again, shows at once.
TEST_F(program_view, TitleFollowsEveryChangeOfWhatItShows) {
  struct step {
    const char* what;
    std::function<void()> change;
    const char* title;
  };
  const int32_t number = program_numbers[main_index];
  const step steps[] = {
      {"first", [] {}, "MEM PROGRAM - O01234               (N00000042)"},
      {"same again", [] {}, "MEM PROGRAM - O01234               (N00000042)"},
      {"sequence", [] { shown_word_values['N' - 'A'] = 43; }, "MEM PROGRAM - O01234               (N00000043)"},
      {"renumbered", [&] { program_numbers[main_index] = 4321; }, "MEM PROGRAM - O04321               (N00000043)"},
      {"number back", [&] { program_numbers[main_index] = number; }, "MEM PROGRAM - O01234               (N00000043)"},
      {"other program", [&] { program_view_program = sub_index; }, "MEM PROGRAM - O02000               (N00000043)"},
      {"no program", [] { program_view_program = -1; }, "MEM PROGRAM -                      (N00000043)"},
      {"program back", [&] { program_view_program = main_index; }, "MEM PROGRAM - O01234               (N00000043)"},
      {"MDI", [] { operating_mode = MODE_MDI; }, "MDI PROGRAM   O01234               (N00000043)"},
      {"DNC", [] { operating_mode = MODE_DNC; }, "DNC PROGRAM   O01234               (N00000043)"},
      {"MEM again", [] { operating_mode = MODE_MEM; }, "MEM PROGRAM - O01234               (N00000043)"},
      {"stopped", [] { cycle_running = 0; shown_word_values['N' - 'A'] = 7; },
       "MEM PROGRAM - O01234               (N00000043)"},
      {"running", [] { cycle_running = 2; }, "MEM PROGRAM - O01234               (N00000007)"},
  };
  program_view_program = main_index;
  cycle_running = 2;
  shown_word_values['N' - 'A'] = 42;
  for (const step& s : steps) {
    s.change();
    char text[view_title_size];
    format_program_view_title(text, 0, 0);
    EXPECT_STREQ(text, s.title) << s.what;
  }
  char text[view_title_size];
  format_program_view_title(text, 2, 0);  // no prefix, label or name
  EXPECT_STREQ(text, "                                   (N00000007)");
}

TEST_F(program_view, DevicePathsShowTwentyCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"FILESTOR/JOBS/O100.NC", "/JOBS/O100.NC       "},
      {"/mnt/hd/PARTS/O100.NC", "/PARTS/O100.NC      "},
      {"C:/WORKSHOP/JOBS/2026/BRACKET/O01234.NC", "26/BRACKET/O01234.NC"},
      {"/mnt/hd/SHOP/LONG/FOLDER/O7.NC", "OP/LONG/FOLDER/O7.NC"},
      {"O5.NC", "O5.NC               "},
  };
  for (const auto& [path, shown] : cases) {
    char text[24];
    cut_device_file_title(path, text);
    EXPECT_STREQ(text, shown) << path;
  }
}

TEST_F(program_view, ViewProgramNumberIsBlankForNoValidNumber) {
  char text[8];
  format_view_program_number(main_index, text);
  EXPECT_STREQ(text, "O01234");
  format_view_program_number(0, text);  // the MDI program
  EXPECT_STREQ(text, "      ");
  format_view_program_number(502, text);
  EXPECT_STREQ(text, "      ");
  format_view_program_number(-1, text);
  EXPECT_STREQ(text, "      ");
}

TEST_F(program_view, MemCursorKeysMoveTheHighlightedBlock) {
  run_screen_pass();
  const std::pair<int16_t, int16_t> keys[] = {{KDOWN, 1}, {KDOWN, 2}, {KUP, 1}, {KEND, -1}, {KHOME, 0}};
  for (const auto& [key, line] : keys) {
    EXPECT_EQ(program_view_key(key), key);  // the key goes on to the executive
    run_screen_pass();
    if (line >= 0) {
      EXPECT_EQ(cursor_line, line) << key;
    }
  }
  EXPECT_EQ(edit_position, program_offsets[main_index]);
  program_view_key(KFUN1);
  run_screen_pass();
  EXPECT_EQ(message(), "WRONG MODE");
}

// --- the active-program lines ---

TEST_F(program_view, ProgramLinesStartBeforeTheRunPositionAndBlankPastTheEnd) {
  struct lines_case {
    int16_t display;
    int block;        // run position: block n of O01234
    int16_t count;
    int first;        // X number of the first line (0 the header, 15 M30)
    int blank_from;   // first blank line (count: none)
  };
  const lines_case cases[] = {
      {DISPLAY_PROGRAM, 5, 4, 4, 4},
      {DISPLAY_COMMANDS, 5, 4, 2, 4},
      {DISPLAY_PROGRAM, 0, 3, 0, 3},    // nothing before the program's first block
      {DISPLAY_PROGRAM, 14, 4, 13, 3},  // X13, X14, M30, then blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    current_display = c.display;
    clear_screen_text_map();
    set_viewport(0, 0, 1024, 768);
    const int16_t drawn = draw_program_lines(block_of(main_index, c.block), 0, 2, 10, c.count);
    EXPECT_EQ(drawn, c.blank_from);
    for (int i = 0; i < c.count; ++i) {
      const std::string row = pages_test::text_row(10 + i);
      if (i >= c.blank_from) {
        EXPECT_EQ(row, "") << i;
      } else if (c.first + i == 0) {
        EXPECT_EQ(row, "  O01234 ;") << i;
      } else if (c.first + i == 15) {
        EXPECT_EQ(row, "  M30 ;") << i;
      } else {
        EXPECT_EQ(row, "  G01 X" + std::to_string(c.first + i) + ". ;") << i;
      }
    }
  }
}

// The run tracking keeps the length of the program the view follows while the
// store's layout stands; whatever changes in the store between two blocks, the
// view follows exactly the positions a walk of the program puts inside it,
// and a program that cannot be walked posts its alarm at every ask.
TEST_F(program_view, TheViewFollowsTheRunExactlyAsTheStoreChanges) {
  cycle_running = 2;  // a run places the edit position where it is told
  screen_line_count = 0;
  auto move_block = [](int16_t from, int16_t to) {
    // Block 1 of program `from` (stored after `to`) moves to `to`'s end: both
    // lengths change, memory_used_end and `to`'s start stay.
    const int32_t blk = block_of(from, 1), length = program_memory[blk + 1];
    uint8_t copy[256];
    std::memcpy(copy, program_memory + blk, size_t(length));
    std::memmove(program_memory + blk, program_memory + blk + length, size_t(memory_used_end - blk - length));
    const int32_t end = program_offsets[to] + get_program_length(program_offsets[to]) - 2;
    std::memmove(program_memory + end + length, program_memory + end, size_t(memory_used_end - length - end));
    std::memcpy(program_memory + end, copy, size_t(length));
    program_offsets[from] += length;
  };
  struct step {
    const char* what;
    std::function<void()> change;
  };
  const step steps[] = {
      {"as stored", [] {}},
      {"a block appended", [] { ASSERT_EQ(add_program_line("G01 X15."), 0); }},
      {"a program stored behind", [] { ASSERT_EQ(add_program(3000, {"G01 Y1.", "G01 Y2.", "M99"}), 0); }},
      {"a block moved in from behind", [&] { move_block(find_program(3000), find_program(1234)); }},
      {"a block moved in again", [&] { move_block(find_program(3000), find_program(1234)); }},
      {"the program before it deleted",
       [] {
         const int32_t at = program_offsets[find_program(2000)];
         remove_program_entry(2000);
         ASSERT_EQ(delete_program_text(at), 0);
       }},
  };
  for (const step& s : steps) {
    s.change();
    const int16_t index = find_program(1234);
    const int32_t start = program_offsets[index], length = get_program_length(start);
    ASSERT_GT(length, 2) << s.what;
    int16_t inside = 0;
    for (int32_t at = 0; at < memory_used_end; at += 2) {
      if (program_memory[at] != '@') continue;
      edit_position = -2;
      position_program_view(at, index);
      const bool expected = at >= start && at < start + length;
      EXPECT_EQ(edit_position == at, expected) << s.what << " at " << at;
      inside += expected;
    }
    EXPECT_GE(inside, 16) << s.what;
  }
  // A run of a program with a broken block frame: no position follows, and
  // the alarm comes at every ask.
  const int16_t index = find_program(1234);
  current_program = index;
  edit_position = program_offsets[index];
  const int32_t broken = block_of(index, 3);
  const int32_t later = block_of(index, 5);
  program_memory[broken] = 'X';
  set_cycle_start_position();
  for (int ask = 0; ask < 2; ++ask) {
    clear_alarms();
    edit_position = -2;
    position_program_view(later, index);
    EXPECT_EQ(edit_position, -2) << ask;
    EXPECT_TRUE(alarm_posted(ALARM_PROG_DATA_STRUCT_ERROR)) << ask;
  }
  program_memory[broken] = '@';
  clear_alarms();
}

}  // namespace
