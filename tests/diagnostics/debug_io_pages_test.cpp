// The machine I/O and data subpages of the debug windows: what each draws
// (recorded through the subpages' text hook), which rows a change redraws,
// the name rules of particular machines, the IRQ pages and their keys, the
// serial keypad bits and the controller data pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/online_monitor.h"
#include "debug_display_support.h"
#include "diagnostics_support.h"
#include "../support/ticker.h"
#include "emulator/file_server.h"
#include "emulator/host.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/switch_bits.h"
#include "screen/dual_text.h"
#include "screen/languages.h"
#include "screen/text_bases.h"
#include "transfer/file_board.h"
#include "transfer/rs232.h"

namespace {

using debug_test::drawn;
using debug_test::drawn_text;
using debug_test::record;

// Each test begins with plain_machine() and a debug display that is already running. A test that
// sets second_board_present therefore calls start() again, because SetUp started the display
// before the word changed. TearDown zeroes only the globals listed there; a test that sets others
// puts them back itself.
struct DebugIoPages : ::testing::Test {
  void SetUp() override {
    diag_test::plain_machine();
    start();
  }
  void start() { debug_test::start_debug_display(); }
  void TearDown() override {
    debug_test::stop_debug_display();
    // Words other tests read as a fresh start leaves them.
    std::memset(build_stamp, 0, sizeof build_stamp);
    std::memset(k_bits, 0, sizeof k_bits);
    board_bios_fetched = 0;
    keypad_switch_word.store(0);
    memory_lock_armed = 0;
    set_file_server_ready(0);
    file_board_version_major = 0;
  }
  void pass() { run_screen_pass(); }
  void key(int16_t k) { debug_test::press(k); }
  // Both numbers count tabs from 0 among those the strip offers, so the same pair can mean
  // different pages: enter(1, 4) is VAR > IRQ-INFO here, but with the second board present
  // enter(1, 1) is I/O 2 > M2 INPUTS.
  void enter(int tops, int nested) { debug_test::enter_tab(tops, nested); }
  static std::string at(int16_t x, int16_t y) { return debug_test::drawn_at(x, y); }
  // Reads the screen's own text and not the recording, so it still finds a row after
  // drawn.clear().
  bool shows(const std::string& text) { return pages_test::screen_text().find(text) != std::string::npos; }
};

// The input word bit that drives read_input(n).
int input_bit_of(int16_t n) {
  // Tries each of the 32 bits alone and zeroes the word again before returning, so the caller
  // starts from an unchanged input word. The result is -1 when no bit drives the input.
  for (int b = 0; b < 32; ++b) {
    input_word.store(uint32_t(1) << b);
    const bool on = read_input(n) == 1;
    input_word.store(0);
    if (on) return b;
  }
  return -1;
}

// The first draw sets the baseline, an idle pass must add nothing, and then a single input is
// switched to see how far the redraw reaches.
TEST_F(DebugIoPages, ToggledInputRedrawsItsRowAndEveryLaterRowOnly) {
  enter(0, 0);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_DISCRETE_IO);
  EXPECT_EQ(drawn.size(), 2u + 64u);  // headings and every row on the first draw
  drawn.clear();
  pass();
  EXPECT_TRUE(drawn.empty());
  const int bit = input_bit_of(9);
  ASSERT_GE(bit, 0);
  input_word.store(uint32_t(1) << bit);
  pass();
  // read_input counts from 1 and the rows from 0, so input 9 is row 8. Rows 8 to 31 make 24 input
  // rows, and the 32 output rows follow: 56 texts.
  ASSERT_EQ(drawn.size(), size_t(32 - 8 + 32));
  size_t k = 0;
  // Rows stand in two columns of 16 with a pitch of 15 pixels. Row 8 is at x 14, y 45 + 120 = 165,
  // and row 16 starts the second column at x 168, y 45.
  for (int16_t r = 8; r < 32; ++r, ++k) {
    EXPECT_EQ(drawn[k].x, r < 16 ? 14 : 168);
    EXPECT_EQ(drawn[k].y, 45 + 15 * (r % 16));
  }
  // A row is recorded as one text, the name followed by a blank and the value, so the last two
  // characters carry the state.
  EXPECT_EQ(drawn[0].text.substr(drawn[0].text.size() - 2), " 1");
  for (int16_t r = 0; r < 32; ++r, ++k) EXPECT_EQ(drawn[k].x, r < 16 ? 322 : 476);
  drawn.clear();
  pass();
  EXPECT_TRUE(drawn.empty());
  EXPECT_TRUE(shows(std::string(get_input_name_text(8)) + " 1"));
}

TEST_F(DebugIoPages, ChangedOutputShowsOnTheNextPass) {
  enter(0, 0);
  output_word.store(1u << 5);
  drawn.clear();
  pass();
  // Bit n of the output word belongs to row n, here row 5 at y 45 + 75 = 120.
  EXPECT_EQ(at(322, 45 + 15 * 5), std::string(get_output_name_text(5)) + " 1");
  // Subpage 2: output 37 (row 5), and the row stays marked afterwards.
  key(KCANCEL);
  // KCANCEL has left the subpage for its tab strip. Three steps right reach the fourth tab, and
  // KWRITE opens it. The recording is cleared just before that, so it holds the whole first draw.
  for (int i = 0; i < 3; ++i) key(KRIGHT);
  drawn.clear();
  key(KWRITE);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_DISCRETE_IO_2);
  EXPECT_EQ(at(450, 59 + 14 * 5), "0");
  // Bit 5 of the second word is output 32 + 5 = 37, drawn at y 59 + 70 = 129.
  output_word_2.store(1u << 5);
  drawn.clear();
  pass();
  EXPECT_EQ(at(450, 59 + 14 * 5), "1");
  drawn.clear();
  pass();
  EXPECT_EQ(at(450, 59 + 14 * 5), "1");  // never cleared: drawn again with the same text
  // The row above was not drawn in this pass, which shows that the repeat is limited to marked
  // rows.
  EXPECT_EQ(at(450, 59 + 14 * 4), "<none>");
}

TEST_F(DebugIoPages, LiftFramePalletChangerNamesSpareInputs) {
  if constexpr (!is_mill) GTEST_SKIP() << "MILL layout; the LATHE subpages have their own test (debug_subpages_test_lathe.cpp)";
  static discrete_io_rec rec;
  for (int16_t type : {4, 5}) {
    set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, type);
    take_discrete_io_snapshot(&rec);
    // The spare rows are not one continuous range: 21 and 24 keep their names between and beside
    // them, so a change to the rule must go row by row. Names are padded with blanks to 16
    // characters.
    for (int16_t r : {22, 23, 25}) EXPECT_STREQ(rec.input_names[r], "Spare           ") << type << " row " << r;
    EXPECT_STREQ(rec.input_names[21], "TC Door Open   *");
    EXPECT_STREQ(rec.input_names[24], "Op Stat Locked *");
  }
}

TEST_F(DebugIoPages, RelayBankSelectNamesSecondBankOutputs) {
  static discrete_io_2_rec rec;
  // Outputs on this subpage are numbered 32 + row. Bank 3 puts M21 to M28 on rows 16 to 23
  // (outputs 48 to 55), bank 2 puts M21 on row 8 (output 40), and bank 0 leaves all three checked
  // rows spare.
  struct { int32_t bank; const char* row16; const char* row23; const char* row8; } cases[] = {
      {3, "M21             ", "M28             ", "Spare Output 40 "},
      {0, "Spare Output 48 ", "Spare Output 55 ", "Spare Output 40 "},
      {2, "Spare Output 48 ", "Spare Output 55 ", "M21             "},
  };
  for (const auto& c : cases) {
    set_parameter_by_number(PAR_RELAY_BANK_SELECT, c.bank);
    take_discrete_io_2_snapshot(&rec);
    drawn.clear();
    draw_discrete_io_2_labels(find_screen_window(PAGE_DEBUG_1), &rec);
    // Rows 16 and up form the right column at x 465, so row 16 is at y 59 and row 23 seven lines
    // lower at y 157. Row 8 is still in the left column at x 315.
    EXPECT_EQ(at(465, 59), c.row16) << c.bank;
    EXPECT_EQ(at(465, 59 + 14 * 7), c.row23) << c.bank;
    EXPECT_EQ(at(315, 59 + 14 * 8), c.row8) << c.bank;
  }
}

// A 16-bit copy of the installed language: every text widened.
struct wide_language {
  // Holds the widened texts back to back, each as a mark, its characters and a closing zero, two
  // bytes per unit. The other vector holds a four-byte offset into this one for each text number.
  std::vector<char> texts;
  std::vector<uint8_t> offsets;
  // The installed table and base are noted when the object is made, before install() can replace
  // them, so that the destructor can put them back.
  const uint8_t* old_offsets = lang_offset_table;
  const char* old_base = lang_text_base;
  // Only builds the copy. It reads through get_lang_text, so the original language must still be
  // installed, and the caller can go on reading the original names until install(). The text
  // numbered question_text is swapped for one that starts with '?'.
  explicit wide_language(int16_t question_text) {
    for (int16_t n = 0; n < lang_text_count; ++n) {
      const uint32_t off = uint32_t(texts.size());
      offsets.insert(offsets.end(), reinterpret_cast<const uint8_t*>(&off), reinterpret_cast<const uint8_t*>(&off) + 4);
      const char* t = get_lang_text(n);
      std::string s = n == question_text ? std::string("?Spare Out") : std::string(t);
      char unit[2];
      auto put = [&](char16_t u) {
        std::memcpy(unit, &u, 2);
        texts.insert(texts.end(), unit, unit + 2);
      };
      put(wide_text_mark);
      // The step through uint8_t keeps characters above 0x7F from being sign-extended: 0xE9
      // becomes 0x00E9 and not 0xFFE9.
      for (char c : s) put(char16_t(uint8_t(c)));
      put(0);
    }
  }
  void install() {
    // The globals now point into this object's vectors, so it must outlive every text lookup and
    // the vectors must not grow after this.
    lang_offset_table = offsets.data();
    lang_text_base = texts.data();
  }
  // Restoring here also covers a test that leaves early on a failed ASSERT, so later tests do not
  // read freed memory.
  ~wide_language() {
    lang_offset_table = old_offsets;
    lang_text_base = old_base;
  }
};

TEST_F(DebugIoPages, SixteenBitNamesShowWholeWithoutOverrun) {
  const int16_t question = int16_t(text_category_base(TC_EXTRA_OUTPUT_NAME, is_mill) + 0);
  wide_language wide(question);
  // The expected names are copied into strings while the original language is still installed;
  // after install() the same calls would give wide texts.
  const std::string english = get_input_name_text(8);
  const std::string english_output_1 = get_extra_output_name_text(1);
  wide.install();
  auto* rec = new discrete_io_rec;  // exactly sized: an overrun past the last name reaches the marks
  // The 0x5A pattern fills the whole record, so a field that the snapshot does not write still
  // reads 0x5A5A as a 16-bit word.
  std::memset(rec, 0x5A, sizeof *rec);
  output_word.store(1u);
  take_discrete_io_snapshot(rec);
  EXPECT_TRUE(is_wide_text(rec->input_names[8]));
  EXPECT_EQ(get_wide_text_length(rec->input_names[8]), 16);
  drawn.clear();
  // Passing the stored name through the recording hook turns the wide text back into plain
  // characters, which can then be compared with the original name.
  record(0, 0, rec->input_names[8]);
  EXPECT_EQ(drawn.back().text, english);
  EXPECT_EQ(rec->output_values[0], 1);
  // Unchanged marks show that the last wide name ended inside its own field.
  for (int16_t r = 0; r < 32; ++r) EXPECT_EQ(rec->input_marks[r], 0x5A5A) << r;
  delete rec;
  // A 16-bit '?' name on the second bank is replaced by a made name.
  static discrete_io_2_rec rec2;
  take_discrete_io_2_snapshot(&rec2);
  drawn.clear();
  draw_discrete_io_2_labels(find_screen_window(PAGE_DEBUG_1), &rec2);
  EXPECT_EQ(at(315, 59), "Spare Output 32 ");
  // LATHE: every second-bank output is named from its number.
  EXPECT_EQ(at(315, 59 + 14), is_mill ? english_output_1 : std::string("Spare Output 33 "));
}

TEST_F(DebugIoPages, NamingKeepsTheFieldBounded) {
  // The four extra bytes behind the field act as a guard: they must keep 0x77 after the copy.
  char field[io_name_field_size + 4];
  std::memset(field, 0x77, sizeof field);
  // The first unit is the wide mark, units 1 to 38 are letters, and unit 39 stays 0 from the
  // initializer and ends the text.
  char16_t units[40] = {wide_text_mark};
  for (int i = 1; i < 39; ++i) units[i] = u'A';  // 38 characters: more than a field holds
  char text[sizeof units];
  std::memcpy(text, units, sizeof units);
  copy_io_name_field(field, text);
  // A mark, 16 characters and the closing zero take 18 units, or 36 bytes, so the 38 letters are
  // cut to 16.
  EXPECT_EQ(get_wide_text_length(field), 16);
  for (int i = io_name_field_size; i < io_name_field_size + 4; ++i) EXPECT_EQ(uint8_t(field[i]), 0x77);
  // The same limit for a plain text: its 47 characters are cut so that the closing zero still fits
  // in the last byte.
  copy_io_name_field(field, "A name far longer than thirty-six bytes of room");
  EXPECT_EQ(std::strlen(field), size_t(io_name_field_size - 1));
}

TEST_F(DebugIoPages, WithoutVectorDriveTheDriveCharactersShowStars) {
  enter(0, 1);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_INPUTS_ONE);
  // Covers nine lines, from y 59 to y 171 in steps of 14. Stars stand for values that have no
  // source without the drive, while the neighbouring column goes on showing 0.
  for (int16_t y = 59; y <= 171; y += 14) EXPECT_EQ(at(605, y), "*") << y;
  EXPECT_EQ(at(450, 143), "0");
  // With the vector drive the fault lines show the spindle word's bits.
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE);
  // 0x10 sets bit 4 of status word 7 alone. It lights the line at y 157, and the line below at y
  // 171 must stay 0.
  controller_status_words[7].store(int16_t(0x10));
  static axis_input_bits_rec rec;
  take_axis_input_snapshot(&rec);
  drawn.clear();
  draw_axis_input_values(find_screen_window(PAGE_DEBUG_1), &rec, 1);
  EXPECT_EQ(at(605, 157), "1");
  EXPECT_EQ(at(605, 171), "0");
}

TEST_F(DebugIoPages, IndexerBitsTwentyToTwentyThree) {
  if constexpr (!is_mill) GTEST_SKIP() << "MILL layout; the LATHE subpages have their own test (debug_subpages_test_lathe.cpp)";
  static axis_input_bits_rec rec;
  for (int bit = 20; bit <= 23; ++bit) {
    indexer_status_word.store(int32_t(1) << bit);
    take_axis_input_snapshot(&rec);
    drawn.clear();
    draw_axis_input_values(find_screen_window(PAGE_DEBUG_1), &rec, 1);
    // Bit 20 is at y 213 and each higher bit 14 pixels lower, so bit 23 is at y 255. Checking all
    // four lines each time also catches two bits that are swapped.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at(605, int16_t(213 + 14 * i)), i == bit - 20 ? "1" : "0") << bit;
  }
}

TEST_F(DebugIoPages, SecondBoardLabelsTheFifthRowTAndAxisNineB) {
  if constexpr (!is_mill) GTEST_SKIP() << "MILL layout; the LATHE subpages have their own test (debug_subpages_test_lathe.cpp)";
  second_board_present.store(1);
  start();
  drawn.clear();
  draw_axis_input_labels(find_screen_window(PAGE_DEBUG_1));
  // This subpage draws the axis letter and its suffix as two texts, at x 15 and x 22. M2 INPUTS
  // below draws them as one text at x 12.
  EXPECT_EQ(at(15, 59 + 14 * 4), "T");
  EXPECT_EQ(at(22, 59 + 14 * 4), get_axis_input_suffix_text(0));
  enter(1, 1);  // I/O 2 > M2 INPUTS
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_M2_INPUTS);
  EXPECT_EQ(at(12, 59 + 14 * 3), std::string("B ") + get_axis_input_suffix_text(0));
  EXPECT_EQ(at(12, 45), get_label_text(477));
  // Word 3 of the second board belongs to the row at y 59 + 42 = 101, and 0x400 (bit 10) drives
  // the value drawn at x 156.
  board2_axis_input_words[3].store(int16_t(0x400));
  drawn.clear();
  pass();
  EXPECT_EQ(at(156, 59 + 14 * 3), "1");  // refreshed on the next pass
  second_board_present.store(0);
}

TEST_F(DebugIoPages, IrqPageKeysAndRange) {
  static irq_info_rec rec;
  // The page stays within 1 and 2. A page outside that range first becomes 1 and then the key is
  // applied, so -3 with PAGE DOWN ends on 2.
  struct { int16_t page, key, expected; } cases[] = {
      {1, KPUP, 1}, {2, KPDOWN, 2}, {1, KPDOWN, 2}, {2, KPUP, 1}, {7, 0, 1}, {0, 0, 1}, {-3, KPDOWN, 2},
  };
  for (const auto& c : cases) {
    rec.page = c.page;
    irq_page_key = c.key;
    take_irq_info_snapshot(&rec);
    EXPECT_EQ(rec.page, c.expected) << c.page << " " << c.key;
    // The snapshot uses up the key, so one press cannot turn the page again on the next refresh.
    EXPECT_EQ(irq_page_key, 0);
  }
  // A paging key gives -1 and leaves -1 in irq_page_key_waiting; another key gives 0 and clears
  // that word.
  EXPECT_EQ(filter_irq_info_key(KPDOWN), -1);
  EXPECT_EQ(irq_page_key_waiting, -1);
  EXPECT_EQ(filter_irq_info_key('A'), 0);
  EXPECT_EQ(irq_page_key_waiting, 0);
}

TEST_F(DebugIoPages, IrqKBitsPageAndStatistics) {
  std::memset(k_bits, 0xFF, sizeof k_bits);
  k_bits[8] = 0x01;  // row 1 starts with byte 8
  static irq_info_rec rec;
  rec.page = 2;
  take_irq_info_snapshot(&rec);
  drawn.clear();
  draw_irq_info_subpage(find_screen_window(PAGE_DEBUG_1), &rec, 1);
  // Bits are drawn lowest first, so 0x01 reads 10000000. Each row holds eight bytes, 72 pixels
  // apart and 14 pixels below the previous row, so byte 8 is at x 48, y 170 + 14 = 184.
  EXPECT_EQ(at(48, 184), "10000000");
  EXPECT_EQ(at(48 + 72, 184), "11111111");
  EXPECT_EQ(at(48, 170), "11111111");
  EXPECT_EQ(at(16, 184), "8 :");
  int ones = 0;
  // The y limit and the length of 8 pick out the byte texts and leave out headings and row
  // numbers. The 32 bytes have 256 bits, and byte 8 lost seven of them.
  for (const drawn_text& d : drawn)
    if (d.y >= 170 && d.text.size() == 8)
      for (char c : d.text) ones += c == '1';
  EXPECT_EQ(ones, 256 - 7);
  // Page 1: the statistics read 0; a counter of 10^9 or more shows 0.
  serial_busy_thousands = 1000000000;
  serial_sends_given_up = 12;
  rec.page = 1;
  take_irq_info_snapshot(&rec);
  drawn.clear();
  draw_irq_info_subpage(find_screen_window(PAGE_DEBUG_1), &rec, 1);
  EXPECT_EQ(at(504, 98), "      0");
  EXPECT_EQ(at(504, 140), "      0");
  for (int16_t k = 0; k < 8; ++k) EXPECT_EQ(at(504, int16_t(182 + 14 * k)), "      0");
  EXPECT_EQ(at(248, 128), "        0");
  EXPECT_EQ(at(248, 142), "       12");
  EXPECT_EQ(at(88, 86), "    normal");
  // TearDown does not reset these two counters, so the test does it.
  serial_busy_thousands = 0;
  serial_sends_given_up = 0;
}

TEST_F(DebugIoPages, IrqPageDownThroughTheWindow) {
  if constexpr (!is_mill) GTEST_SKIP() << "MILL layout; the LATHE subpages have their own test (debug_subpages_test_lathe.cpp)";
  std::memset(k_bits, 0xFF, sizeof k_bits);
  enter(1, 4);  // VAR > IRQ-INFO
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_IRQ_INFO);
  EXPECT_TRUE(shows("PRESS PAGE DOWN TO GO TO THE SECOND PAGE OF IRQ INFORMATION"));
  key(KPUP);  // on page 1: nothing changes
  pass();
  EXPECT_TRUE(shows("Discard Cnt"));
  // Screen position of the window's point (300, 250), the window's corner being at (390, 34). It
  // is sampled before the page turns, to be compared with the same pixel afterwards.
  const uint8_t paper = pages_test::px(390 + 300, 34 + 250);  // empty on both pages
  key(KPDOWN);
  pass();
  EXPECT_EQ(pages_test::px(390 + 300, 34 + 250), paper);  // the other page's area cleared in the window's colour
  EXPECT_TRUE(shows("K-BITS"));
  EXPECT_TRUE(shows("PRESS PAGE UP TO GO TO THE FIRST PAGE OF IRQ INFORMATION"));
  EXPECT_FALSE(shows("Discard Cnt"));
  key(KPDOWN);  // on page 2: nothing changes
  pass();
  EXPECT_TRUE(shows("K-BITS"));
  key(KPUP);
  pass();
  EXPECT_TRUE(shows("Discard Cnt"));
}

TEST_F(DebugIoPages, SerialKeypadBitsOnlyWhileTheLockIsArmed) {
  static serial_keypad_rec rec;
  // 1024 is bit 10, so state 10 alone is 1. With the lock not armed even a word of all ones (-1)
  // gives sixteen zeros.
  struct { int16_t armed; int32_t word; int16_t ones_at; } cases[] = {
      {0, 1024, -1}, {0, -1, -1}, {1, 1024, 10}, {1, 0, -1},
  };
  for (const auto& c : cases) {
    memory_lock_armed = c.armed;
    keypad_switch_word.store(c.word);
    take_serial_keypad_snapshot(&rec);
    for (int16_t n = 0; n < 16; ++n) EXPECT_EQ(rec.states[n], n == c.ones_at ? 1 : 0) << c.armed << " " << n;
  }
  EXPECT_STREQ(get_serial_keypad_input_name(10), "KEY LOCK");
  EXPECT_STREQ(get_serial_keypad_input_name(17), "SERIAL KEYPAD INPUTS");
  EXPECT_STREQ(get_serial_keypad_input_name(3), "UNUSED");
  EXPECT_EQ(test_key_not_cancel(KCANCEL), 0);
  EXPECT_EQ(test_key_not_cancel('A'), 1);
}

TEST_F(DebugIoPages, SerialKeypadSubpageShowsKeyLock) {
  memory_lock_armed = 1;
  keypad_switch_word.store(1024);
  enter(0, 4);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_SERIAL_KEYPAD);
  EXPECT_EQ(at(15, 30), "SERIAL KEYPAD INPUTS");
  // Input 10 is in column 2, row 2, with four inputs to a column: x 15 + 308 = 323, y 80 + 30 =
  // 110. Its value stands 125 pixels to the right of the name.
  EXPECT_EQ(at(15 + 154 * 2, 80 + 15 * 2), "KEY LOCK");
  EXPECT_EQ(at(140 + 154 * 2, 80 + 15 * 2), "1");
  EXPECT_EQ(at(140, 80), "0");
  memory_lock_armed = 0;
}

TEST_F(DebugIoPages, SerialTestKeyFilterVariants) {
  ticker ticks;  // the loopback test waits for each echo a few ticks
  // KSEND comes back as 0 for variants 0 and 1 and passes unchanged for variant 2. The other two
  // keys pass as they are.
  struct { int16_t key, variant, expected; } cases[] = {
      {'A', 0, 'A'}, {KCANCEL, 2, KCANCEL}, {KSEND, 0, 0}, {KSEND, 1, 0}, {KSEND, 2, KSEND},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_serial_test_key(c.key, c.variant), c.expected) << c.key << c.variant;
}

TEST_F(DebugIoPages, SecondBoardDiscreteIoKeepsDiagnosticsOnSubpageThree) {
  second_board_present.store(1);
  start();
  // Set to 0 first, so that the number found afterwards can only come from opening the subpage.
  diagnostics_subpage = 0;
  enter(1, 0);  // I/O 2 > M2 DISCRETE I/O
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_M2_DISCRETE_IO);
  EXPECT_EQ(diagnostics_subpage, is_mill ? 3 : 5);  // the DIAGNOSTICS page's second-board I/O
#ifdef ZELK_MILL
  EXPECT_EQ(at(15, 59), get_input_name_text(0));
#else
  EXPECT_EQ(at(15, 59), get_first_reserved_name_text(0));
#endif
  if constexpr (is_mill) {
    // The names follow tc_class while the subpage is open: a single pass redraws them without
    // entering the tab again.
    tc_class = 1;
    drawn.clear();
    pass();
    EXPECT_EQ(at(15, 59), get_rotary_pallet_input_name_text(0));
    EXPECT_EQ(at(320, 59 + 14 * 8), get_rotary_pallet_tc_output_text(0));
    EXPECT_EQ(at(475, 59), get_spigot_pallet_output_name_text(0));
    tc_class = 0;
  }
  second_board_present.store(0);
}

// --- TELDO ONE and TWO ---

TEST_F(DebugIoPages, RunTimeText) {
  // The hours are not wrapped into days: 360000 seconds show as 100 hours. 3723 seconds are 1
  // hour, 2 minutes and 3 seconds.
  struct { int32_t seconds; const char* text; } cases[] = {
      {3723, "    1:02:03"}, {0, "    0:00:00"}, {59, "    0:00:59"}, {360000, "  100:00:00"},
  };
  for (const auto& c : cases) {
    char text[24];
    // The routine takes ticks, 50 to the second, so 3723 seconds go in as 186150.
    format_ticks_hms(c.seconds * 50, text);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
  EXPECT_STREQ(get_board2_meter_label(0), "U METERS:");
  EXPECT_STREQ(get_board2_meter_label(3), "B METERS:");
  // An index past the fourth meter gives nine blanks, as wide as a real label, so that drawing it
  // overwrites an old one.
  EXPECT_STREQ(get_board2_meter_label(4), "         ");
}

TEST_F(DebugIoPages, TeldoOneLinesAndTexts) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL analog rows; the LATHE rows have their own test (debug_views_test_lathe.cpp)";
  set_parameter_by_number(57, CS1_RIGID_TAPPING | CS1_SPINDLE_LOAD_MONITOR);
  // The negative speed is stored as its 16-bit pattern, and the number drawn below is 1200 without
  // a sign.
  spindle_speed_word.store(uint16_t(int16_t(-1200)));
  set_file_server_ready(1);
  file_board_version_major = 12;
  board_bios_fetched = 1;  // asked once already: nothing is fetched
  bios_string[0] = 0;
  enter(0, 2);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_TELDO_ONE);
  // Only the present analog lines, packed from row 2: SP LOAD, then SP SPEED.
  EXPECT_EQ(at(400, 45 + 28), get_label_text(649));
  EXPECT_EQ(at(400, 45 + 42), get_label_text(is_mill ? 231 : 225));
  EXPECT_EQ(at(540, 45 + 42), " 1200 ");
  EXPECT_EQ(at(590, 45 + 42), get_label_text(is_mill ? 219 : 226));
  EXPECT_EQ(at(15, 45 + 14 * 5), "TELDO#1 *Z4W");
  EXPECT_EQ(at(170, 45 + 14 * 5), "PC=XXXX ");
  EXPECT_EQ(at(15, 45 + 14 * 11), "<none>");  // no APC COUNT without a pallet changer
  // Drawn in full again on the next refresh.
  drawn.clear();
  pass();
  EXPECT_EQ(at(15, 45 + 14 * 5), "TELDO#1 *Z4W");
  // With a pallet changer set, the line at y 45 + 154 = 199 appears on the next pass without
  // entering the subpage again.
  set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, 2);
  drawn.clear();
  pass();
  EXPECT_EQ(at(15, 45 + 14 * 11), get_label_text(454));
  set_file_server_ready(0);
  file_board_version_major = 0;
}

TEST_F(DebugIoPages, TeldoOneGoldenPicture) {
  // The stamp is part of the picture, so it is fixed here; otherwise the hash below would change
  // with it.
  std::snprintf(build_stamp[0], 16, "Oct 09 2006");
  std::snprintf(build_stamp[1], 16, "10:00:00");
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE);
  enter(0, 2);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_TELDO_ONE);
  pages_test::save_region("debug_teldo_one", 390, 34, 630, 328);
  EXPECT_TRUE(shows("TELDO#1 *Z4W"));
  EXPECT_TRUE(shows("Link Oct 09 2006"));
  if constexpr (is_mill) {
    EXPECT_TRUE(shows("ANALOG DATA"));
    // The hash covers the same rectangle that save_region takes, so an intended change to a text,
    // position or colour in it needs a new value here.
    EXPECT_EQ(pages_test::region_hash(390, 34, 630, 328), 16272569522097788914u);
  }
}

TEST_F(DebugIoPages, TeldoTwoDrawsOnlyChangedGroups) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL groups; the LATHE system data lines have their own test (debug_views_test_lathe.cpp)";
  static teldo_two_rec live, shown;
  take_teldo_two_snapshot(&live);
  // A second snapshot of an unchanged machine must match this copy, so the record may not hold
  // anything that varies from one call to the next.
  std::memcpy(&shown, &live, sizeof live);
  take_teldo_two_snapshot(&live);
  EXPECT_EQ(compare_teldo_two(&live, &shown), -1);
  tool_change_count = 7;
  take_teldo_two_snapshot(&live);
  // Here -1 means nothing differs, and 0 is already a difference. The same 0 is passed to
  // draw_teldo_two, which then draws the changed count and nothing else.
  EXPECT_EQ(compare_teldo_two(&live, &shown), 0);
  drawn.clear();
  draw_teldo_two(find_screen_window(PAGE_DEBUG_1), &live, 0);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(at(550, 170), "       7");
  tool_change_count = 0;
}

}  // namespace
