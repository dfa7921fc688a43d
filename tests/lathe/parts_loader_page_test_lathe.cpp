// The parts loader page: its cursor keys, WRITE into the loader cells with
// the typed number's refusals, the value formats in both unit systems, and
// the whole page with its debug lines as a golden screen region.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../screen/pages_support.h"

#include "diagnostics/online_monitor.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "lathe/devices/parts_loader.h"
#include "screen/frame_buffer_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// Plays the operator at the loader page: a test picks a row in loader_page_row, type fills the
// input line, and press runs one pass of the page with a key. The outcome is read back from the
// loader cells, the message line, the input line length and the text map. Rows 4-6, 8-10 and 12-15
// stand for cells 0-9 in that order, so row 8 is cell 3 and row 13 is cell 7. Everything touched
// is global, so SetUp brings words, cells, settings and the input line to a known start and
// TearDown puts the settings back.
struct LoaderPage : ::testing::Test {
  void SetUp() override {
    pages_test::fresh_pages();
    reset_parts_loader_words();
    reset_parts_loader_sequence_words();
    reset_parts_loader_page_words();
    for (int32_t i = 0; i < parts_loader_cell_count; ++i) parts_loader_cells()[i] = 0;
    set_setting(SETTING_DIMENSIONING, 0);
    set_setting(SETTING_MACRO_VAR_LOCK, 0);
    debug_display_mode = 0;
    message_line_text[0] = 0;
    clear_input_line();
  }
  void TearDown() override {
    set_setting(SETTING_DIMENSIONING, 0);
    set_setting(SETTING_MACRO_VAR_LOCK, 0);
    debug_display_mode = 0;
    clear_input_line();
  }
  // Replaces the whole input line. The length word must be set along with the text, since the page
  // keeps the two apart and the tests judge an emptied line by its length.
  static void type(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  // The key has to be in current_key before the page runs. With key 0 the pass handles no key and
  // just draws, which the picture test relies on.
  static void press(int16_t key) {
    current_key = key;
    run_parts_loader_page();
  }
  static int32_t cell(int16_t i) { return parts_loader_cells()[i]; }
  // The text the page left in text row `row` from column `col`, `width` cells.
  static std::string text_at(int16_t col, int16_t row, int16_t width) {
    // Built from a pointer and a width because a screen row is not a terminated string. The column
    // plus the width must stay inside the row.
    return std::string(&screen_text_map[row][col], size_t(width));
  }
  static std::string message() { return message_line_text; }
};

TEST_F(LoaderPage, CursorKeysSkipTheGapsAndWrap) {
  struct row {
    int16_t from, key, to;
  };
  // Rows 7 and 11 are blank lines between the groups, so down from 6 lands on 8 and up from 12 on
  // 10. Past the ends the cursor wraps: 15 goes down to 4 and 4 goes up to 15.
  const row rows[] = {
      {6, KDOWN, 8}, {10, KDOWN, 12}, {15, KDOWN, 4}, {4, KDOWN, 5},
      {4, KUP, 15}, {12, KUP, 10}, {8, KUP, 6}, {14, KUP, 13},
      {13, KHOME, 4}, {9, KLEFT, 9}, {9, KRIGHT, 9},
  };
  for (const row& r : rows) {
    loader_page_row = r.from;
    press(r.key);
    EXPECT_EQ(loader_page_row, r.to) << r.from << " key " << r.key;
    // The key is used up even when the row stays put, as with left and right on row 9.
    EXPECT_EQ(current_key, 0);
  }
}

TEST_F(LoaderPage, HomeAllScreensResetsTheRowWithoutDrawing) {
  loader_page_row = 13;
  press(KHOME_ALL_SCR);
  EXPECT_EQ(loader_page_row, 4);
  EXPECT_EQ(current_key, 0);
  // Row 2 carries the title once the page has drawn, so eight blanks there show that this key left
  // before any drawing.
  EXPECT_EQ(text_at(0, 2, 8), std::string(8, ' '));
}

TEST_F(LoaderPage, WriteStoresThePositionAndShowsItInItsUnit) {
  struct row {
    bool metric;
    const char* typed;
    int32_t stored;
    const char* shown;
  };
  // A cell holds ten-thousandths of the typed unit, so 1.5 is 15000 in inch and in metric, and
  // just the display differs: four decimals in inch, three in metric. Without a point the metric
  // 12 counts thousandths, 0.012 mm, and is stored as 120.
  const row rows[] = {
      {false, "1.5", 15000, "1.5000 in   "},
      {true, "1.5", 15000, "1.500 mm    "},
      {false, "-.25", -2500, "-0.2500 in  "},
      {true, "12.", 120000, "12.000 mm   "},
      {true, "12", 120, "0.012 mm    "},   // no point: last-digit units, as every typed address value
  };
  for (const row& r : rows) {
    set_setting(SETTING_DIMENSIONING, r.metric ? 1 : 0);
    loader_page_row = 4;
    type(r.typed);
    press(KWRITE);
    EXPECT_EQ(cell(0), r.stored) << r.typed << " metric " << r.metric;
    EXPECT_EQ(input_line_length, 0);
    // The full field of twelve cells is compared, trailing blanks included, so that the padding
    // after the unit is checked too.
    EXPECT_EQ(text_at(29, 4, 12), r.shown) << r.typed;
  }
}

TEST_F(LoaderPage, WriteRefusals) {
  struct row {
    int16_t page_row;
    const char* typed;
    bool locked;
    int16_t cell_index;
    int32_t before, after;
    int16_t message;   // -1 none
    bool line_kept;
  };
  // A refusal keeps the cell, but what happens to the typed line depends on the row: position rows
  // such as 4 keep it for correction, rows 13 and 14 drop it. The upper limit is that of a 32-bit
  // cell: 214748.3631 becomes 2147483631 and fits, while 214748.3648 would be 2147483648, one more
  // than the largest value.
  const row rows[] = {
      {14, "8", false, 8, 3, 3, MESSAGE_INVALID_NUMBER, false},
      {14, "7", false, 8, 3, 7, -1, false},
      {14, "-1", false, 8, 3, 3, MESSAGE_INVALID_NUMBER, false},
      {4, "1.2.3", false, 0, 7777, 7777, MESSAGE_INVALID_NUMBER, true},   // kept, not lost to 0
      {8, "", false, 3, 7777, 0, -1, false},                               // an empty line stores 0
      {4, "2", true, 0, 7777, 7777, MESSAGE_FUNCTION_LOCKED, true},        // #3200-#3202 under MACRO VAR LOCK
      {8, "2.", true, 3, 7777, 20000, -1, false},                          // the lock does not cover #3208
      {13, "5", false, 7, 0, 5, -1, false},
      // numbers beyond what the row holds are refused and the value kept
      {13, "123456", false, 7, 5, 5, MESSAGE_INVALID_NUMBER, false},      // #3207: five digits at most
      {13, "32768", false, 7, 5, 5, MESSAGE_INVALID_NUMBER, false},
      {13, "1E5", false, 7, 5, 5, MESSAGE_INVALID_NUMBER, false},
      {13, "2.9", false, 7, 5, 5, MESSAGE_INVALID_NUMBER, false},
      {4, "214748.3631", false, 0, 7777, 2147483631, -1, false},
      {4, "214748.3648", false, 0, 7777, 7777, MESSAGE_INVALID_NUMBER, true},
      {4, "999999.", false, 0, 7777, 7777, MESSAGE_INVALID_NUMBER, true},
      {4, "12345678901.", false, 0, 7777, 7777, MESSAGE_INVALID_NUMBER, true},
      {4, "1E5", false, 0, 7777, 7777, MESSAGE_INVALID_NUMBER, true},
  };
  for (const row& r : rows) {
    set_setting(SETTING_MACRO_VAR_LOCK, r.locked ? 1 : 0);
    // The old value is planted for each row, so a refused number shows as an unchanged cell. The
    // message is emptied as well, or the text of the row before would still stand.
    parts_loader_cells()[r.cell_index] = r.before;
    message_line_text[0] = 0;
    loader_page_row = r.page_row;
    type(r.typed);
    press(KWRITE);
    EXPECT_EQ(cell(r.cell_index), r.after) << r.page_row << " '" << r.typed << "'";
    EXPECT_EQ(message(), r.message < 0 ? std::string() : std::string(get_message_text(r.message)))
        << r.page_row << " '" << r.typed << "'";
    EXPECT_EQ(input_line_length != 0, r.line_kept) << r.page_row << " '" << r.typed << "'";
  }
}

TEST_F(LoaderPage, TransferKeysWantListMode) {
  operating_mode = MODE_MEM;
  press(KSEND);
  EXPECT_EQ(message(), get_message_text(MESSAGE_WRONG_MODE));
  set_setting(SETTING_MACRO_VAR_LOCK, 1);
  // The mode is still MEM here, yet the lock message appears: for receiving, the lock is looked at
  // ahead of the mode.
  press(KRECV);
  EXPECT_EQ(message(), get_message_text(MESSAGE_FUNCTION_LOCKED));
  // F2 and F3 leave their key for the function keys.
  press(KFUN2);
  EXPECT_EQ(current_key, KFUN2);
}

TEST_F(LoaderPage, PageWithDebugLinesMatchesItsPicture) {
  // One value for each cell in cell order, so the third, 1234567, appears on row 6 as 123.4567 in,
  // and the eighth, 3, on row 13 without a unit.
  const int32_t cells[] = {15000, -2500, 1234567, 0, 10, 99999, 500000, 3, 6, 42000};
  for (int16_t i = 0; i < parts_loader_cell_count; ++i) parts_loader_cells()[i] = cells[i];
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  loader_step = 112;
  loader_busy = 1;
  rotator_position = 4;
  rotator_state_shown = 3;
  loader_page_row = 9;
  press(0);
  EXPECT_EQ(text_at(0, 2, 8), "ZELK QDX");
  EXPECT_EQ(text_at(0, 8, 24), "3208 U PUTAWAY POSITION:");
  EXPECT_EQ(text_at(0, 14, 24), "3203 ROTATOR WAIT POS:  ");
  EXPECT_EQ(text_at(29, 6, 12), "123.4567 in ");
  EXPECT_EQ(text_at(29, 13, 12), "3           ");
  EXPECT_EQ(text_at(0, 17, 24), "QDX BG STATE:           ");
  EXPECT_EQ(text_at(28, 17, 3), "112");
  EXPECT_EQ(text_at(28, 18, 2), " 4");
  EXPECT_EQ(text_at(40, 21, 9), "WTARGET: ");
  // The picture is saved ahead of the hash check so that a mismatch can name the file to look at.
  // The text checks above narrow down which line moved; the hash covers the whole region and
  // changes with the drawing.
  const std::string path = pages_test::save_region("parts_loader_page", 0, 0, 640, 360);
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(pages_test::region_hash(0, 0, 640, 360), 2180001253791921416ull) << "see " << path;
}

}  // namespace
