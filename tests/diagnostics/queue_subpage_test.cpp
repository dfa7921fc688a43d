// The command block queue subpage: the slot shown around the ring, the
// offset keys and their wrap at +-60, the record's words as the subpage
// draws them (class letters, kinds, the program line only for occupied
// slots), the hint line of the current page and LOAD by operating mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/ticker.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics/queue_subpage.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "interpreter/motion_queue.h"
#include "screen/status_bar.h"

namespace {

// The fixture draws the queue subpage into the screen's text cells, and the tests read the rows
// back as strings. SetUp puts the machine on the debug page and runs one screen pass, after which
// the page's window can be looked up. draw() then takes a queue snapshot into rec and draws it in
// that window's viewport. The record lives through the whole test, so an offset or key set between
// two draws takes effect in the next one. The QueueSlots tests need none of this and call the slot
// and formatting functions directly.
struct QueueSubpage : ::testing::Test {
  ticker clock;  // the debug display mode's passes wait for ticks
  screen_window_rec* pane = nullptr;
  queue_view_rec rec{};
  void SetUp() override {
    diag_test::plain_machine();
    reset_debug_windows_words();
    reset_queue_subpage_words();
    reset_motion_queue();
    debug_display_mode = DEBUG_DISPLAY_MODE_ON;
    operating_mode = MODE_JOG;
    current_display = DISPLAY_DEBUG_1;
    switch_page(PAGE_DEBUG_1);
    run_screen_pass();
    pane = find_screen_window(PAGE_DEBUG_1);
    // A fatal failure here keeps the test body from running, so draw() can use pane without a
    // check.
    ASSERT_NE(pane, nullptr);
    rec = {};
  }
  void TearDown() override { debug_display_mode = 0; }
  void draw(int16_t full) {
    take_queue_view_snapshot(&rec);
    set_viewport(pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
    pane->window.shown = -1;
    draw_queue_subpage(pane, &rec, full);
    reset_viewport();
  }
  // Gives the first whole row that contains the text, or an empty string, so comparing with ""
  // tests whether the text is on the screen.
  static std::string row_with(const std::string& text) {
    for (int r = 0; r < 54; ++r) {
      std::string s = pages_test::text_row(r);
      if (s.find(text) != std::string::npos) return s;
    }
    return "";
  }
};

TEST(QueueSlots, TheShownSlotWrapsAroundTheRing) {
  // With 120 slots, 119 + 1 wraps to 0, 100 + 60 = 160 gives 40, and 10 - 60 = -50 gives 70.
  const struct { int16_t offset, read, slot; } rows[] = {
      {1, 119, 0}, {-1, 0, 119}, {0, 5, 5}, {60, 100, 40}, {-60, 10, 70}, {-60, 60, 0}};
  for (const auto& r : rows) EXPECT_EQ(queue_view_slot(r.offset, r.read), r.slot) << r.offset << " " << r.read;
}

TEST(QueueSlots, OccupiedSlotsLieBetweenReadAndWriteIndex) {
  // The read index is occupied and the write index is not: with read 3 and write 8, slot 5 counts
  // and slot 8 doesn't. With read 110 and write 4 the range runs over the end of the ring, so 119
  // and 0 count but 50 doesn't. Equal indexes mean an empty queue.
  const struct { int16_t s, read, write; bool occupied; } rows[] = {
      {5, 5, 5, false},   {5, 3, 8, true},    {8, 3, 8, false},   {2, 3, 8, false},
      {119, 110, 4, true}, {0, 110, 4, true}, {50, 110, 4, false}, {0, 0, 0, false}};
  for (const auto& r : rows) EXPECT_EQ(queue_slot_occupied(r.s, r.read, r.write), r.occupied) << r.s;
}

TEST(QueueSlots, WordRowsConvertByTheLetterAndKeepKindlessRowsShort) {
  const struct { char letter; int16_t axis; } axes[] = {{'I', 0}, {'X', 0}, {'J', 1}, {'Y', 1}, {'K', 2}, {'Z', 2},
                                                       {'R', 2}, {'A', 3}, {'B', 4}, {'C', 5}, {'U', 6}, {'V', 7},
                                                       {'W', 8}, {'F', 0}, {'t', 0}};
  for (const auto& a : axes) EXPECT_EQ(word_row_axis(a.letter), a.axis) << a.letter;
  char text[64];
  format_block_word_row(text, sizeof text, 'F', NO_WORD_KIND, 123456);
  // A row without a kind is the value alone, right-aligned in 14 columns; a kind takes the first
  // two of them and adds a second value in brackets.
  EXPECT_STREQ(text, "        123456");
  format_block_word_row(text, sizeof text, 'F', NO_WORD_KIND, -2147483647);
  EXPECT_STREQ(text, "   -2147483647");
  format_block_word_row(text, sizeof text, 'X', 3, 0);
  EXPECT_STREQ(text, " 3           0 (          0)");
}

TEST_F(QueueSubpage, OffsetKeysWrapAtSixtyAndHomeReturnsToTheMonitorsOffset) {
  // The record starts zeroed, so the 7 seen after the first draw comes from this word; KHOME must
  // later return to the same 7.
  queue_view_offset = 7;
  switch_page(PAGE_DEBUG_1);
  draw(1);
  EXPECT_EQ(rec.view_offset, 7);
  // Offsets 60 and -60 lie 120 apart, a full ring, so the wrap from one to the other shows the
  // same slot.
  const struct { int16_t from, key, to; } rows[] = {
      {60, KUP, -60}, {-60, KDOWN, 60}, {10, KUP, 11}, {10, KDOWN, 9}, {-33, KHOME, 7}};
  for (const auto& r : rows) {
    rec.view_offset = r.from;
    // The filter only records the key and returns 0 for taken; the offset changes in the next
    // draw, which also clears the recorded key.
    ASSERT_EQ(filter_queue_subpage_key(r.key), 0);
    draw(1);
    EXPECT_EQ(rec.view_offset, r.to) << r.from << " " << r.key;
    EXPECT_EQ(queue_subpage_key, 0);
  }
  // Not the current page: the offset stays, the key is dropped.
  current_page = PAGE_ALARM;
  rec.view_offset = 3;
  filter_queue_subpage_key(KUP);
  draw(1);
  EXPECT_EQ(rec.view_offset, 3);
  EXPECT_EQ(queue_subpage_key, 0);
}

TEST_F(QueueSubpage, TheFilterTakesOnlyItsFourKeys) {
  const struct { int16_t key; int16_t result; } rows[] = {
      {KUP, 0}, {KDOWN, 0}, {KHOME, 0}, {KLOAD, 0}, {KSEND, 1}, {KCANCEL, 1}, {KWRITE, 1}, {KLEFT, 1}};
  for (const auto& r : rows) {
    queue_subpage_key = 0;
    EXPECT_EQ(filter_queue_subpage_key(r.key), r.result) << r.key;
    EXPECT_EQ(queue_subpage_key, r.result == 0 ? r.key : 0);
  }
  queue_subpage_key = 0;
}

TEST_F(QueueSubpage, ClassLettersAndNumbersAndTheShownSlot) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL right column; the LATHE value rows have their own test (debug_views_test_lathe.cpp)";
  // Equal indexes leave the queue empty, yet slot 0 (119 + 1) must still show its words, because
  // only the program line depends on occupancy.
  motion_queue_read_index.store(119);
  motion_queue_write_index.store(119);
  // Marks the record as already set up, so the draw keeps the offset of 1 set below instead of
  // loading the monitor's offset.
  rec.initialised = -1;
  rec.view_offset = 1;
  motion_queue[0].letter = 'M';
  motion_queue[0].value = 5;
  motion_queue[0].target[0] = 1234;
  motion_queue[0].kind[0] = 3;
  draw(1);
  EXPECT_NE(row_with("THIS ITM:  0"), "");
  EXPECT_NE(row_with("M: M           5"), "");
  EXPECT_NE(row_with("X: 3        1234"), "");
  // Values outside 'A'..'Z' and 'a'..'z' are shown as numbers; 'd' (98 is 'b') stays a letter.
  const struct { int16_t letter; const char* shown; } rows[] = {
      {2, "M: 2           5"}, {123, "M:123           5"}, {'Z' + 1, "M:91           5"}, {'d', "M: d           5"}};
  for (const auto& r : rows) {
    motion_queue[0].letter = r.letter;
    // Drawn with full at 0: a changed class letter must appear without a full draw being asked
    // for.
    draw(0);
    EXPECT_NE(row_with(r.shown), "") << r.letter;
  }
}

TEST_F(QueueSubpage, AnEmptyQueueShowsNoProgramLine) {
  motion_queue_read_index.store(4);
  motion_queue_write_index.store(4);
  // The slot holds a memory position although the queue is empty, so a draw that looked at the
  // position alone would print a program line.
  motion_queue[4].memory_position = 100;
  // The counter keeps running from earlier draws, so the test compares the difference: 76 cells,
  // the width checked below.
  const int32_t cleared = window_cell_clear_count;
  draw(1);
  EXPECT_EQ(window_cell_clear_count - cleared, 76);
  // The program line (the row under LAPTR) stays blank across the subpage.
  for (int r = 0; r < 53; ++r) {
    const std::string s = pages_test::text_row(r);
    const size_t col = s.find("LAPTR:");
    if (col == std::string::npos) continue;
    std::string below = pages_test::text_row(r + 1);
    // Padding or cutting the row to col + 76 keeps substr(col) in range on a short row and leaves
    // out anything to the right of the subpage.
    below.resize(col + 76, ' ');
    EXPECT_EQ(below.substr(col).find_first_not_of(' '), std::string::npos) << below;
    return;
  }
  ADD_FAILURE() << "no LAPTR row";
}

TEST_F(QueueSubpage, TheHintLineOnlyWhileTheWindowsPageIsCurrent) {
  const std::string hint = "Key SELECT PROG -> FLOPPY or key SEND -> RS232-SERIAL";
  current_page = PAGE_ALARM;
  // The screen pass in SetUp ran with the debug page current, so its text has to go before the
  // absence of the hint means anything.
  clear_screen_text_map();
  draw(1);
  EXPECT_EQ(row_with(hint), "");
  current_page = PAGE_DEBUG_1;
  draw(1);
  EXPECT_NE(row_with(hint), "");
}

TEST_F(QueueSubpage, LoadIsRefusedOutsideMemAndMdi) {
  const struct { int16_t mode; bool refused; } rows[] = {
      {MODE_JOG, true}, {MODE_MEM, false}, {MODE_MDI, false}, {MODE_EDIT, true}, {MODE_ZERO_RET, true}};
  for (const auto& r : rows) {
    operating_mode = r.mode;
    // Without this, the "WRONG MODE" from the MODE_JOG row would still be there when MODE_MEM is
    // checked.
    message_line_text[0] = 0;
    queue_subpage_key = KLOAD;
    run_queue_subpage_key();
    EXPECT_EQ(std::string(message_line_text) == "WRONG MODE", r.refused) << r.mode;
    EXPECT_EQ(queue_subpage_key, 0);
  }
}

TEST_F(QueueSubpage, TheListingHasALineForEachOfTheHundredTwentySlots) {
  // Being static, the vector can be filled by a lambda that captures nothing; it also outlives a
  // run of the test, hence the clear().
  static std::vector<std::string> lines;
  lines.clear();
  ASSERT_EQ(write_block_queue_lines([](const char* line) -> int16_t {
              lines.emplace_back(line);
              return 0;
            }),
            0);
  // The size is unsigned, so this check must stop a short listing before the subtraction of 4
  // could wrap to a huge number. The 4 are the lines written besides those of the slots.
  ASSERT_GE(lines.size(), size_t(motion_queue_size));
  EXPECT_EQ(lines.size() - 4, size_t(motion_queue_size));
}

}  // namespace
