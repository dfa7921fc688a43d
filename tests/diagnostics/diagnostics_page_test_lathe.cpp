// The LATHE DIAGNOSTICS page: Page Up and Page Down wrapping round with the
// subpages the machine lacks passed over, the names and values of the axis
// bits, the drive bits and the discrete I/O by the machine's options, the
// analog lines and the identification block.
#include <gtest/gtest.h>

#include <functional>

#include "diagnostics/diagnostics_page.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "lathe/control/servo_power.h"
#include "lathe/diagnostics/diagnostics_lathe.h"
#include "screen/format.h"

namespace {

using diag_test::cells;

// Checks the LATHE layout of the DIAGNOSTICS page by storing status words, parameters and option
// flags, drawing a subpage and comparing text cells at fixed rows and columns. All of that state
// is global, so SetUp restores the plain machine and clears the axis words, and TearDown clears
// them again for whatever runs next. Tests that need a second configuration call plain_machine
// again midway and then show, since the page reflects the options present when it is drawn.
struct LatheDiagnostics : ::testing::Test {
  void SetUp() override {
    diag_test::plain_machine();
    for (int16_t& w : servo_axis_status_words) w = 0;
    reset_lathe_diagnostics_words();
  }
  void TearDown() override {
    for (int16_t& w : servo_axis_status_words) w = 0;
  }
  // A complete drawing of subpage n over what the screen holds.
  void show(int16_t n) {
    set_diagnostics_subpage(n);
    draw_diagnostics_page(0, 1);
  }
  bool screen_has(const char* text) { return pages_test::screen_text().find(text) != std::string::npos; }
};

// This and the next two helpers each fit one option; they serve both as fit entries in the paging
// table and as direct calls in the tests.
void relay_board() { set_parameter_by_number(209, CS2_MCODE_RELAY_BOARD); }
void second_board() { second_board_present.store(1); }
void vector_drive() { set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE); }

// The keys go round in a ring here: Page Down on the last subpage selects 0 and returns 3, and
// Page Up on 0 selects the last one and returns 2. The last one is 3 on a plain machine and 5 with
// the second board; subpage 2 takes part only with the relay board.
TEST_F(LatheDiagnostics, PageKeysWrapRoundAndPassOverWhatIsNotFitted) {
  const struct {
    const char* machine;
    std::function<void()> fit;
    int16_t from, key, to, result;
  } cases[] = {
      {"plain", [] {}, 3, KPDOWN, 0, 3},
      {"plain", [] {}, 0, KPUP, 3, 2},
      {"plain", [] {}, 1, KPDOWN, 3, 1},
      {"plain", [] {}, 3, KPUP, 1, 1},
      {"plain", [] {}, 0, KPDOWN, 1, 1},
      {"relay board", relay_board, 1, KPDOWN, 2, 1},
      {"relay board", relay_board, 3, KPUP, 2, 1},
      {"second board", second_board, 3, KPDOWN, 4, 1},
      {"second board", second_board, 5, KPDOWN, 0, 3},
      {"second board", second_board, 0, KPUP, 5, 2},
      {"second board", second_board, 4, KPUP, 3, 1},
  };
  for (const auto& c : cases) {
    diag_test::plain_machine();
    c.fit();
    show(c.from);
    EXPECT_EQ(draw_diagnostics_page(c.key, 0), c.result) << c.machine << " from " << c.from;
    EXPECT_EQ(diagnostics_subpage, c.to) << c.machine << " from " << c.from;
    // The result of a key is reported once; the following call without a key must return 0 even
    // after a wrap.
    EXPECT_EQ(draw_diagnostics_page(0, 0), 0) << c.machine;
  }
}

// The draw at tick 100 sets the next refresh to 110, so the input switched on in between is not
// seen at 105 and appears exactly at 110.
TEST_F(LatheDiagnostics, TwoCallsWithinTenTicksDrawOnce) {
  show(1);
  tick_count.store(100);
  draw_diagnostics_page(0, 0);  // draws; next refresh at 110
  input_word.store(input_bit_emergency_stop);  // input 8
  tick_count.store(105);
  EXPECT_EQ(draw_diagnostics_page(0, 0), 0);
  EXPECT_EQ(cells(10, 16, 2), " 0");
  tick_count.store(110);
  draw_diagnostics_page(0, 0);
  EXPECT_EQ(cells(10, 16, 2), " 1");
}

// Each status word belongs to one axis, and the lines are grouped by bit with six axes to a group.
// The C axis, index 5, thus has its Z channel in row 3 + 5 = 8 and its drive fault, second group
// of the next column, in row 3 + 6 + 5 = 14.
TEST_F(LatheDiagnostics, AxisBitsAndDriveBits) {
  servo_axis_status_words[0] = 0x400;   // X Z channel
  servo_axis_status_words[5] = 0x4000;  // C drive fault
  servo_axis_status_words[2] = 0x10;    // Z cable input
  // The spindle's Z channel line reads this flag of its own, not one of the axis words.
  spindle_z_channel_flag.store(1);
  show(0);
  EXPECT_EQ(cells(2, 0, 20), "INPUTS2             ");
  EXPECT_EQ(cells(3, 0, 18), "X Axis Z Channel 1");
  EXPECT_EQ(cells(8, 0, 18), "C Axis Z Channel 0");
  EXPECT_EQ(cells(9, 0, 18), "X Home Switch    0");
  EXPECT_EQ(cells(3, 19, 18), "X Over Heat      0");
  EXPECT_EQ(cells(14, 19, 18), "C Drive Fault    1");
  EXPECT_EQ(cells(5, 38, 18), "Z Cable Input    1");
  EXPECT_EQ(cells(10, 38, 18), "Spindle Z Chan.  1");
  EXPECT_EQ(cells(2, 57, 17), "ZELK Vector Bits ");
  EXPECT_EQ(cells(3, 57, 18), "Spindle Forward  *");
  // Without the vector drive the two fault bits show '*'.
  EXPECT_EQ(cells(10, 57, 18), "Sp. Cable Fault  *");
  EXPECT_EQ(cells(11, 57, 18), "Sp. Over Heat    *");

  diag_test::plain_machine();
  vector_drive();
  // Only the top bit is set, so the over heat line must turn to 1 while the cable fault line above
  // it shows 0. With the vector drive fitted both show digits in place of the star.
  servo_axis_status_words[12] = int16_t(0x8000);  // the spindle drive's over heat
  show(0);
  EXPECT_EQ(cells(10, 74, 1), "0");
  EXPECT_EQ(cells(11, 74, 1), "1");
}

// Lines that do not apply leave no gap. COOLANT LEVEL is in row 11 on the plain machine and moves
// down to row 14 once the bus, Z temperature and spindle load lines come before it.
TEST_F(LatheDiagnostics, AnalogLinesStartAtRowElevenInTheirOrder) {
  show(0);
  EXPECT_EQ(cells(11, 38, 17), "COOLANT LEVEL   0");
  EXPECT_EQ(cells(12, 38, 19), "AX LB CYL         0");
  EXPECT_EQ(cells(15, 38, 19), "SP LB ALM         0");
  EXPECT_FALSE(screen_has("DC BUSS"));

  diag_test::plain_machine();
  analog_registers[ANALOG_DC_BUS].store(0x98A9C6DD);
  vector_drive();
  set_parameter_by_number(57, CS1_SPINDLE_LOAD_MONITOR);
  // Index 2 is Z, and only its line appears: SP LOAD follows directly in the next row.
  set_axis_parameter(KIND_SPARE_2, 2, 0x8);  // Z thermal sensor
  show(0);
  EXPECT_EQ(cells(11, 38, 13), "DC BUSS: 300V");
  EXPECT_EQ(cells(12, 38, 16), "Z Temp:  0F/-18C");
  EXPECT_EQ(cells(13, 38, 16), "SP LOAD:      0%");
  EXPECT_EQ(cells(14, 38, 13), "COOLANT LEVEL");
}

TEST_F(LatheDiagnostics, IdentificationBlock) {
  tool_change_count = 42;
  show(0);
  EXPECT_EQ(cells(15, 0, 5), "Link ");
  EXPECT_EQ(cells(17, 0, 10), "VER 09.01X");  // the fifth character left out
  EXPECT_EQ(cells(18, 0, 12), "TELDO#1 *Z4W");
  EXPECT_EQ(cells(19, 0, 6), "MODEL ");
  EXPECT_EQ(cells(15, 17, 20), "RUN TIME     0:00:00");
  EXPECT_EQ(cells(16, 17, 20), "TOOL CHANGES      42");
  EXPECT_EQ(cells(19, 17, 23), "X METERS:            0 ");
  EXPECT_EQ(cells(22, 17, 7), "SP REV:");
  // The count is global and neither SetUp nor TearDown writes it by name, so the test puts it back
  // itself.
  tool_change_count = 0;
}

TEST_F(LatheDiagnostics, FirstBankNamesFollowTheMachine) {
  input_word.store(input_bit_emergency_stop);
  show(1);
  EXPECT_EQ(cells(2, 0, 20), "DISCRETE INPUTS     ");
  EXPECT_EQ(cells(2, 38, 16), "DISCRETE OUTPUTS");
  EXPECT_EQ(cells(20, 0, 38), "BITS IN RED ARE INVERTED BY PARAM. 734");
  EXPECT_EQ(cells(10, 0, 18), "Emergency Stop   1");

  diag_test::plain_machine();
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  vector_drive();
  // This stores the whole parameter again, so the drive bit is repeated beside the new one to keep
  // the vector drive fitted.
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE | CS3_DEL_Y_SWITCH_ENABLE);
  // Output 15 takes its value from this byte; the test sets no bit in the output word.
  output15_state_byte.store(1);
  show(1);
  // The star here is the sixteenth cell and so part of the name; the value cells come after it,
  // unlike the star on subpage 0, which stands in place of a value.
  EXPECT_EQ(cells(3, 0, 16), "Turret Home    *");
  EXPECT_EQ(cells(4, 0, 16), "Turret On Pos  *");
  EXPECT_EQ(cells(5, 0, 16), "Tur. Slow/Unclmp");
  EXPECT_EQ(cells(3, 19, 16), "SPARE           ");  // input 17
  EXPECT_EQ(cells(6, 19, 16), "SPARE           ");  // input 20
  EXPECT_EQ(cells(4, 38, 16), "SPARE           ");  // output 1
  EXPECT_EQ(cells(18, 38, 18), "Spindle D:Y      1");
  EXPECT_EQ(cells(3, 57, 16), "Tool Turret CW  ");
  EXPECT_EQ(cells(4, 57, 16), "Tool Turret CCW ");
}

TEST_F(LatheDiagnostics, SecondBankRelayWindowByBankSelect) {
  relay_board();
  set_parameter_by_number(PAR_RELAY_BANK_SELECT, 1);
  show(2);
  // Outputs 32-55 run down rows 3-18 at column 38 and go on at column 57 from k = 16. Bank select
  // 1 puts the relay window at the start, so k = 0-7 give M21 to M28, and k = 8 gives Spare Output
  // 40. Both formats fill exactly 16 cells.
  for (int16_t k = 0; k < 24; ++k) {
    char want[20];
    if (k < 8) format_string(want, "M%-15d", int32_t(21 + k));
    else format_string(want, "Spare Output %2d ", int32_t(32 + k));
    EXPECT_EQ(cells(3 + k % 16, k < 16 ? 38 : 57, 16), want) << "output " << 32 + k;
  }
}

TEST_F(LatheDiagnostics, SecondBoardPages) {
  second_board();
  vector_drive();
  show(5);
  EXPECT_EQ(cells(2, 0, 18), "M2 DISCRETE INPUTS");
  EXPECT_EQ(cells(8, 0, 16), "Ss High Gear    ");
  EXPECT_EQ(cells(10, 0, 16), "M2Emergency Stop");
  // Inputs are counted from 0 on this subpage, so input 16 stands where subpage 1 has input 17.
  EXPECT_EQ(cells(3, 19, 16), "SPARE           ");  // input 16 with the vector drive
  EXPECT_EQ(cells(2, 38, 19), "M2 DISCRETE OUTPUTS");
  EXPECT_EQ(cells(3, 57, 16), "Reserved        ");

  diag_test::plain_machine();
  second_board();
  // Bit 1 of the command word feeds the first line of the list, in row 3.
  second_spindle_drive_command_word.store(1u << 1);
  // The sign gives the direction: -120 is shown as 120 with CCW.
  second_spindle_speed_word.store(-120);
  show(4);
  EXPECT_EQ(cells(2, 0, 6), "TELDO2");
  EXPECT_EQ(cells(2, 57, 17), "ZELK Vector2 Bits");
  EXPECT_EQ(cells(3, 74, 1), "1");  // never '*' on the second drive
  EXPECT_EQ(cells(10, 74, 1), "0");
  EXPECT_TRUE(screen_has("SP SPEED:  120 CCW"));
}

TEST_F(LatheDiagnostics, GoldenSnapshotsOfSubpagesZeroAndOne) {
  input_word.store(input_bit_emergency_stop);
  // Bit 7 belongs to input 8, the one switched on above, so the image includes an inverted value
  // that is on.
  set_parameter_by_number(PAR_INPUT_INVERT, 1 << 7);
  show(1);
  pages_test::save_region("diagnostics_1_lathe", 0, 0, 640, 300);
  pages_test::fresh_pages();
  show(0);
  // This subpage reaches down to row 22, which ends at pixel 23 * 14 = 322, hence a taller region
  // than the 300 used for subpage 1.
  pages_test::save_region("diagnostics_0_lathe", 0, 0, 640, 340);
}

}  // namespace
