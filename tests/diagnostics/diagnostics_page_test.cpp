// The DIAGNOSTICS page: Page Up and Page Down with the skipped subpages and
// the results 0-3, the subpage limit, the analog and identification lines,
// the red marking of inverted inputs, run time and golden snapshots of
// subpages 0 and 1.
#include <gtest/gtest.h>

#include <functional>

#include "diagnostics/diagnostics_page.h"
#include "diagnostics/online_monitor.h"
#include "screen/format.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "screen/graphics_driver.h"

namespace {

using diag_test::cells;

// Tests set up a machine through its global words and parameters, draw a DIAGNOSTICS subpage, and
// read the result back as text cells, pixels or a hash of a screen region. Each test starts from
// the plain machine; options and inputs must be stored before show, which selects the subpage and
// then draws it completely. Paging and refresh are tested by calling draw_diagnostics_page again
// without the complete-drawing argument, checking its result, the global subpage number or the
// cells. Tests bound to the MILL layout skip themselves on a LATHE build.
struct Diagnostics : ::testing::Test {
  void SetUp() override { diag_test::plain_machine(); }
  // A complete drawing of subpage n.
  void show(int16_t n) {
    // The subpage must be chosen first, because the draw call takes only a key (0 for none) and
    // the request for a complete drawing.
    set_diagnostics_subpage(n);
    draw_diagnostics_page(0, 1);
  }
  bool screen_has(const char* text) { return pages_test::screen_text().find(text) != std::string::npos; }
};

// One row of the paging table: after fit, pressing key on subpage from must return result and
// leave subpage to selected. Result 1 means the subpage changed, 2 is Page Up on the first one and
// 3 is Page Down on the last one.
struct paging_case {
  const char* machine;
  std::function<void()> fit;  // what the machine has fitted
  int16_t from, key, to, result;
  bool mill_only;
};

// A plain machine has only 0, 1 and 7, so Page Down from 1 lands on 7. The second bank adds 2, the
// second board 3 and 4, the changer panel 5 and the pallet panel 6. At either end the subpage
// stays as it is and only the result tells the caller.
TEST_F(Diagnostics, PageKeysSkipWhatIsNotFittedAndLeaveAtTheEnds) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has its own layout and names (diagnostics_page_test_lathe.cpp)";
  const paging_case cases[] = {
      {"plain", [] {}, 1, KPDOWN, 7, 1, true},
      {"plain", [] {}, 7, KPUP, 1, 1, true},  // LATHE: its own page variant past 5
      {"plain", [] {}, 0, KPUP, 0, 2, false},
      {"plain", [] {}, 7, KPDOWN, 7, 3, true},
      {"plain", [] {}, 0, KPDOWN, 1, 1, false},
      {"second bank", [] { set_parameter_by_number(209, CS2_MCODE_RELAY_BOARD); }, 1, KPDOWN, 2, 1, false},
      {"second bank", [] { set_parameter_by_number(209, CS2_MCODE_RELAY_BOARD); }, 7, KPUP, 2, 1, true},
      {"second board", [] { second_board_present.store(1); }, 1, KPDOWN, 3, 1, false},
      {"second board", [] { second_board_present.store(1); }, 3, KPDOWN, 4, 1, false},
      {"second board", [] { second_board_present.store(1); }, 7, KPUP, 4, 1, true},
      {"changer panel", [] { set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 5); }, 1, KPDOWN, 5, 1, true},
      {"changer panel", [] { set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 8); }, 7, KPUP, 5, 1, true},
      {"pallet panel", [] { set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, 4); }, 1, KPDOWN, 6, 1, true},
      {"pallet panel", [] { set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, 5); }, 7, KPUP, 6, 1, true},
  };
  for (const paging_case& c : cases) {
    if (c.mill_only && !is_mill) continue;
    // Options are global and would add up over the cases: with the relay board of an earlier row
    // still fitted, Page Down from 1 would stop at 2 instead of 5.
    diag_test::plain_machine();
    c.fit();
    set_diagnostics_subpage(c.from);
    draw_diagnostics_page(0, 1);
    EXPECT_EQ(draw_diagnostics_page(c.key, 0), c.result) << c.machine << " from " << c.from;
    EXPECT_EQ(diagnostics_subpage, c.to) << c.machine << " from " << c.from;
    // The next call draws the new subpage completely and reports nothing.
    EXPECT_EQ(draw_diagnostics_page(0, 0), 0) << c.machine;
  }
}

// The setter clamps to the range and does not ask what is fitted: -3 becomes 0 and 9 becomes the
// last subpage, while 4 is accepted even on a plain machine, where the page keys pass over it.
TEST_F(Diagnostics, SubpageIsHeldWithinItsRange) {
  const int16_t last = is_mill ? 7 : 5;
  const int16_t cases[][2] = {{-3, 0}, {0, 0}, {4, 4}, {5, 5}, {9, last}};
  for (const auto& c : cases) {
    set_diagnostics_subpage(c[0]);
    EXPECT_EQ(diagnostics_subpage, c[1]) << c[0];
  }
}

TEST_F(Diagnostics, ValuesRefreshEveryTenTicksWithoutKey) {
  // Drawn while the input is still off, so the 0 found at tick 5 is the old text left on the
  // screen.
  show(1);
  input_word.store(input_bit_emergency_stop);  // input 8
  tick_count.store(5);
  draw_diagnostics_page(0, 0);
  EXPECT_EQ(cells(10, 16, 2), " 0");  // not yet
  tick_count.store(10);
  draw_diagnostics_page(0, 0);
  EXPECT_EQ(cells(10, 16, 2), " 1");
  EXPECT_EQ(bit_line_labels, -1);
}

// Inputs 1-16 fill rows 3-18 at column 0 and inputs 17-32 the same rows at column 19; outputs
// count from 0 at columns 38 and 57. Input 8 is therefore in row 3 + 7 = 10. A name takes 16 cells
// and its value the next two.
TEST_F(Diagnostics, FirstBankShowsNamesAndValues) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has its own layout and names (diagnostics_page_test_lathe.cpp)";
  input_word.store(input_bit_emergency_stop);
  output_word.store(1u << OUTPUT_COOLANT_PUMP);
  // Bit 23 of output_word is clear, so the 1 shown for output 23 can only come from this byte.
  relay_state_bytes[7].store(1);
  show(1);
  EXPECT_EQ(cells(2, 0, 20), "DISCRETE INPUTS     ");
  EXPECT_EQ(cells(2, 38, 16), "DISCRETE OUTPUTS");
  EXPECT_EQ(cells(20, 0, 38), "BITS IN RED ARE INVERTED BY PARAM. 734");
  EXPECT_EQ(cells(10, 0, 18), "Emergency Stop   1");
  EXPECT_EQ(cells(8, 38, 18), "Coolant Pump On  1");
  EXPECT_EQ(cells(10, 57, 18), "CE Door Lock     1");  // output 23 from relay state byte 7
  EXPECT_EQ(cells(18, 19, 18), "Conveyr Overcrnt 0");  // input 32
}

TEST_F(Diagnostics, AnalogLinesFollowTheirSwitchBits) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page variant has its own label texts";
  // The register holds a reading even though no line is expected, which shows that the missing
  // line depends on the parameter and not on a zero value.
  analog_registers[ANALOG_DC_BUS].store(0x98A9C6DD);  // the host's healthy bus
  show(0);
  EXPECT_EQ(cells(11, 39, 11), "ANALOG DATA");
  EXPECT_EQ(cells(12, 39, 17), "COOLANT LEVEL   0");
  EXPECT_FALSE(screen_has("DC BUSS"));
  EXPECT_FALSE(screen_has("SP LOAD"));
  EXPECT_FALSE(screen_has("Screw Temp"));
  EXPECT_FALSE(screen_has("APC COUNT"));

  diag_test::plain_machine();
  analog_registers[ANALOG_DC_BUS].store(0x98A9C6DD);
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE);
  set_parameter_by_number(57, CS1_SPINDLE_LOAD_MONITOR);
  // The switch bit on axis 0 alone brings up the lines of both X and Z. 0F is -17.8C, shown
  // rounded as -18C.
  set_axis_parameter(KIND_SPARE_2, 0, SW2_TEMP_SENSOR);
  set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, 2);
  show(0);
  EXPECT_EQ(cells(13, 39, 13), "DC BUSS: 300V");
  EXPECT_EQ(cells(14, 39, 27), "X Screw Temp:       0F/-18C");  // a register of 0
  EXPECT_EQ(cells(16, 39, 27), "Z Screw Temp:       0F/-18C");
  EXPECT_EQ(cells(17, 39, 12), "SP LOAD:  0%");
  EXPECT_TRUE(screen_has("APC COUNT          0"));
}

TEST_F(Diagnostics, IdentificationAndRunTime) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has its own layout and names (diagnostics_page_test_lathe.cpp)";
  show(0);
  EXPECT_EQ(cells(19, 0, 12), "TELDO#1 *Z4W");
  EXPECT_EQ(cells(16, 18, 20), "RUN TIME     0:00:00");
  EXPECT_EQ(cells(17, 18, 20), "TOOL CHANGES       0");
  EXPECT_EQ(cells(20, 0, 6), "MODEL ");
  EXPECT_EQ(cells(18, 0, 11), get_version_text());
}

// The counter runs at 50 ticks a second: 50 * 36605 ticks are 10 hours, 10 minutes and 5 seconds.
// Hours are right-aligned in five cells with blanks, but minutes and seconds keep their leading
// zero.
TEST_F(Diagnostics, RunTimeWritesBlankTensAsZeros) {
  const struct {
    int32_t ticks;
    const char* text;
  } cases[] = {
      {0, "    0:00:00"},
      {50 * 61, "    0:01:01"},
      {50 * (36000 + 600 + 5), "   10:10:05"},
  };
  for (const auto& c : cases) {
    pages_test::fresh_pages();
    // Column first, then row, the reverse of the order cells takes.
    goto_text_cell(0, 1);
    format_run_time("", c.ticks);
    EXPECT_EQ(cells(1, 0, 11), c.text) << c.ticks;
  }
}

// True when a pixel of the contrast colour lies inside the value cells of input n's line.
bool value_drawn_red(int16_t n) {
  // A text cell is 8 by 14 pixels. For input 5 the value starts at x = 16 * 8 = 128 and y = (3 +
  // 4) * 14 = 98; inputs above 16 start 19 cells further right.
  const int x0 = (n <= 16 ? 0 : 19) * 8 + 16 * 8;
  const int y0 = (3 + (n - 1) % 16) * 14;
  for (int y = y0; y < y0 + 14; ++y)
    for (int x = x0; x < x0 + 16; ++x)
      if (pages_test::px(x, y) == colour_foreground_bytes[6]) return true;
  return false;
}

// Bit n - 1 of the parameter belongs to input n. Input 4 is checked as well to catch marking that
// is off by one, and subpage 3 shows that the second board's input in the same place stays
// unmarked.
TEST_F(Diagnostics, InvertedInputIsRedOnlyOnTheFirstBank) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has its own layout and names (diagnostics_page_test_lathe.cpp)";
  set_parameter_by_number(PAR_INPUT_INVERT, 1 << 4);  // input 5
  second_board_present.store(1);
  show(1);
  EXPECT_TRUE(value_drawn_red(5));
  EXPECT_FALSE(value_drawn_red(4));
  pages_test::fresh_pages();
  show(3);
  EXPECT_EQ(cells(2, 0, 18), "M2 DISCRETE INPUTS");
  EXPECT_FALSE(value_drawn_red(5));
}

// Bank select 2 puts the relay window at output 40, where the names begin with M21. Outputs 37 and
// 48 lie on either side of it and get a made-up name with their own number.
TEST_F(Diagnostics, SecondBankMakesNamesForUnnamedOutputs) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has its own layout and names (diagnostics_page_test_lathe.cpp)";
  set_parameter_by_number(209, CS2_MCODE_RELAY_BOARD);
  set_parameter_by_number(PAR_RELAY_BANK_SELECT, 2);
  show(2);
  EXPECT_EQ(cells(2, 0, 17), "DISCRETE INPUTS 2");
  EXPECT_EQ(cells(3, 38, 18), "Washdown Coolant 0");  // output 32
  EXPECT_EQ(cells(8, 38, 18), "Spare Output 37  0");  // '?' outside the relay window
  EXPECT_EQ(cells(11, 38, 18), "M21              0");  // output 40: first of bank 2
  EXPECT_EQ(cells(3, 57, 18), "Spare Output 48  0");  // past the window
}

TEST_F(Diagnostics, SerialKeypadLinesInDebugMode) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has its own layout and names (diagnostics_page_test_lathe.cpp)";
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  set_parameter_by_number(209, CS2_MCODE_RELAY_BOARD);
  keypad_switch_word.store(1024);
  memory_lock_armed = 1;
  show(2);
  EXPECT_EQ(cells(20, 0, 20), "SERIAL KEYPAD INPUTS");
  EXPECT_EQ(cells(23, 38, 18), "KEY LOCK         1");  // bit 10
  EXPECT_EQ(cells(21, 0, 18), "UNUSED           0");
  // The mode is global and this fixture has no TearDown, so it is switched off here; failed EXPECT
  // checks do not end the test early.
  debug_display_mode = 0;
}

// Golden snapshots: the region of the page as drawn on a plain machine with
// a few inputs on. The PPM files are written for viewing.
TEST_F(Diagnostics, GoldenSnapshotsOfSubpagesZeroAndOne) {
  if constexpr (!is_mill) GTEST_SKIP() << "the LATHE page has its own layout and names (diagnostics_page_test_lathe.cpp)";
  input_word.store(input_bit_emergency_stop | input_bit_draw_bar_closed);
  output_word.store(1u << OUTPUT_POWER_SERVOS);
  set_parameter_by_number(PAR_INPUT_INVERT, 1 << 7);  // input 8 red
  show(1);
  pages_test::save_region(is_mill ? "diagnostics_1_mill" : "diagnostics_1_lathe", 0, 0, 640, 300);
  const uint64_t one = pages_test::region_hash(0, 0, 640, 300);
  pages_test::fresh_pages();
  analog_registers[ANALOG_DC_BUS].store(0x98A9C6DD);
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE);
  // 0x8000 is above the largest int16_t, so the cast is needed to store a word with only the top
  // bit set.
  controller_status_words[0].store(int16_t(0x8000));
  show(0);
  pages_test::save_region(is_mill ? "diagnostics_0_mill" : "diagnostics_0_lathe", 0, 0, 640, 330);
  const uint64_t zero = pages_test::region_hash(0, 0, 640, 330);
  // Two equal hashes would mean that both calls left the same picture, for instance an empty one.
  EXPECT_NE(one, zero);
  if constexpr (is_mill) {
    // The hash covers the whole region, so an intended change of layout, font or label needs a new
    // constant. A failure prints the new value, and the saved image shows what was drawn.
    EXPECT_EQ(one, 13404061322471620649ull) << one;
    EXPECT_EQ(zero, 13497469928163839479ull) << zero;
  }
}

}  // namespace
