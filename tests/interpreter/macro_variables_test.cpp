// The macro variable number space: its edge cases in one table (each row one
// read or write with what it must give and leave), the mends of unsound
// conversions, the parameter selection and the timers.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/two_wire_bus.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/axis_loads.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "interpreter/block_parser.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "interpreter_support.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "diagnostics/tool_load.h"

namespace {

struct MacroVariables : interpreter_test {};

// Starts from 12345 instead of zero, so a read that reports success without storing a value shows
// up in the comparison.
float read(int32_t n) {
  float v = 12345.0f;
  EXPECT_EQ(read_macro_variable(n, &v), 0) << "#" << n;
  return v;
}

// E-STOP engaged and the clock started on the host's stand-in chip, as the clock tests do.
void restart_clock() {
  // Clears the base and the pending flag first, so that the time afterwards is taken from the chip
  // and not carried on from the running clock.
  clock_base_tick = clock_base_seconds = clock_last_update_tick = 0;
  clock_read_pending = 0;
  check_clock_chip();
  init_real_time_clock();
}
// Rows that set the date need E-STOP, which is machine_ready at 0. The backend is chosen and the
// offset and drift are zeroed before the restart, because the restart reads the chip and the date
// must depend on nothing but what the row writes.
void clock_in_estop() {
  machine_ready.store(0);
  tick_count.store(1000);
  two_wire_backend = bus_backend::clock_stand_in;
  set_clock_offset_seconds(0);
  set_clock_drift_factor(0);
  restart_clock();
}

// The stored check word is the complement of the table's CRC cut to 16 bits. A write that changes
// an offset table without renewing the word makes this false.
bool offsets_check_word_valid() { return table_check_words[CHECK_OFFSETS] == int16_t(~offset_tables_crc()); }

TEST_F(MacroVariables, EdgeCases) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the lathe number map has its own table (tests/lathe/macro_variables_test_lathe.cpp)";
  // A row with write set uses value and leaves the float passed to after at 12345; a read row
  // ignores value. A null after means that the result code alone is checked.
  struct row {
    const char* what;
    std::function<void()> prepare;   // state before the access
    int32_t n;
    bool write;
    float value;                     // written value
    int16_t result;                  // of the read or write
    std::function<bool(float)> after;  // holds after the access (given the value read)
  };
  const auto none = [] {};
  // Worked numbers behind the rows: #1801 scales 0..5 onto 0..65535, so 1.0 is stored as 65535 / 5
  // = 13107. #3004 shifts its value up one bit, so 7 becomes 0xE. #3020 counts 50 ticks a second:
  // 1.5 gives 75 ticks and reads back as whole seconds, 1, while 1.0e8 seconds would need 5.0e9
  // ticks, more than an int32_t holds. Work offsets are in ten-thousandths, but the B column is in
  // thousandths of a degree, so 90000 reads 90.0.
  const row rows[] = {
      {"#0 reads vacant", none, 0, false, 0, 0, [](float v) { return v == MACRO_VACANT; }},
      {"#0 refuses a write", none, 0, true, 1.0f, -1, [](float) { return read(0) == MACRO_VACANT; }},
      {"#751 without a byte leaves the destination", none, 751, false, 0, 0, [](float v) { return v == 12345.0f; }},
      {"#1100 0.5 switches output 0 on", [] { output_word.store(0); }, 1100, true, 0.5f, 0,
       [](float) { return read_output(0) == 1; }},
      {"#1100 0.0 switches it off", [] { output_word.store(1); }, 1100, true, 0.0f, 0,
       [](float) { return read_output(0) == 0; }},
      {"#1100 vacant switches it off", [] { output_word.store(1); }, 1100, true, MACRO_VACANT, 0,
       [](float) { return read_output(0) == 0; }},
      {"#1100 on GRAPHICS switches nothing", [] { output_word.store(0), current_display = DISPLAY_GRAPHICS; }, 1100,
       true, 1.0f, 0, [](float) { return read_output(0) == 0; }},
      {"#1601 refuses 0", none, 1601, true, 0.0f, -1, [](float) { return tool_flutes[0] == 0; }},
      {"#1601 takes 3 and renews the check word", none, 1601, true, 3.0f, 0,
       [](float) { return tool_flutes[0] == 3 && offsets_check_word_valid(); }},
      {"#1801 5.0 stores 65535", none, 1801, true, 5.0f, 0, [](float) { return tool_vibration_max[0] == 65535; }},
      {"#1801 refuses 5.01", none, 1801, true, 5.01f, -1, [](float) { return tool_vibration_max[0] == 0; }},
      {"#1801 1.0 reads back 1.0", [] { write_macro_variable(1801, 1.0f); }, 1801, false, 0, 0,
       [](float v) { return tool_vibration_max[0] == 13107 && v == 1.0f; }},
      {"#3003 refuses 0.5", none, 3003, true, 0.5f, -1, [](float) { return run_mode_marks == 0; }},
      {"#3004 7 sets bits 1-3", none, 3004, true, 7.0f, 0, [](float) { return run_mode_marks == 0xE; }},
      {"#3004 refuses 8", none, 3004, true, 8.0f, -1, [](float) { return run_mode_marks == 0; }},
      {"#3011 12325 in E-STOP sets January 23 2025", clock_in_estop, 3011, true, 12325.0f, 0,
       [](float) {
         // The date is written as month, day, year and read back as year, month, day: 12325 is
         // 01-23-25, and #3011 then reads 250123. Restarting the clock proves that the date
         // reached the chip.
         restart_clock();  // the chip read again, as after E-STOP
         char date[16] = {};
         format_current_date(date);
         return std::string(date) == "01-23-2025" && read(3011) == 250123.0f;
       }},
      {"#3011 refuses seven digits", clock_in_estop, 3011, true, 1234567.0f, -1, nullptr},
      {"#3011 refuses a negative value", clock_in_estop, 3011, true, -12345.0f, -1, nullptr},
      {"#3020 1.5 stores 75 ticks and reads 1", none, 3020, true, 1.5f, 0,
       [](float) { return power_on_time == 75 && read(3020) == 1.0f; }},
      {"#5221 with NEGATIVE WRK OFFSET reads negated",
       [] { set_work_offset_axis_value(1, 0, 12500), set_parameter_by_number(57, CS1_ENABLE_MACRO | CS1_NEGATIVE_WORK_OFFSET); },
       5221, false, 0, 0, [](float v) { return v == -1.25f; }},
      {"#7001 reads G154 P1 (row 7)", [] { set_work_offset_axis_value(7, 0, 20000); }, 7001, false, 0, 0,
       [](float v) { return v == 2.0f; }},
      {"#14001 reads the same row", [] { set_work_offset_axis_value(7, 0, 20000); }, 14001, false, 0, 0,
       [](float v) { return v == 2.0f; }},
      {"#7005 reads the B column in degrees", [] { set_work_offset_axis_value(7, 4, 90000); }, 7005, false, 0, 0,
       [](float v) { return v == 90.0f; }},
      {"#6998 before #6996 is alarm 503", none, 6998, false, 0, -ALARM_ILLEGAL_MACRO_VARIABLE, nullptr},
      {"#8001 1 expires tool 1 and renews the check word", none, 8001, true, 1.0f, 0,
       [](float) {
         // Tool management has its own check word, separate from that of the offset tables;
         // expiring a tool changes the table, so the word must be renewed with it.
         return tool_expired_flags[0] == 1 && table_check_words[CHECK_TOOL_MGMT] == int16_t(~tool_management_checksum());
       }},
      {"#8001 refuses 2", none, 8001, true, 2.0f, -1, [](float) { return tool_expired_flags[0] == 0; }},
      {"#8201 takes a write and changes nothing", none, 8201, true, 5.0f, 0, nullptr},
      {"#8201 does not read", none, 8201, false, 0, -ALARM_ILLEGAL_MACRO_VARIABLE, nullptr},
      {"#4110 does not read", none, 4110, false, 0, -ALARM_ILLEGAL_MACRO_VARIABLE, nullptr},
      {"#4112 does not read", none, 4112, false, 0, -ALARM_ILLEGAL_MACRO_VARIABLE, nullptr},
      // Mends.
      {"mend: #4020 reads vacant", none, 4020, false, 0, 0, [](float v) { return v == MACRO_VACANT; }},
      {"mend: #1064 refuses a load that int16 cannot hold", none, 1064, true, 40000.0f, -1,
       [](float) { return peak_load_pct[0] == 0; }},
      {"mend: #1268 takes a load that fits", none, 1268, true, 250.0f, 0, [](float) { return peak_load_pct[9] == 250; }},
      {"mend: #3000 refuses an alarm number that int16 cannot hold", none, 3000, true, 40000.0f, -1,
       [](float) { return pending_macro_alarm == 0; }},
      {"mend: #3006 takes a stop number that fits", none, 3006, true, 5.0f, 0,
       [](float) { return pending_macro_stop == 1005; }},
      {"mend: #5601 refuses a limit that int16 cannot hold", none, 5601, true, 1.0e6f, -1,
       [](float) { return tool_usage_limits[0] == 0; }},
      {"mend: #7501 refuses a load order that int16 cannot hold", none, 7501, true, 70000.0f, -1, nullptr},
      {"mend: #3020 refuses seconds whose ticks overflow", none, 3020, true, 1.0e8f, -1,
       [](float) { return power_on_time == 0; }},
      {"mend: #5401 refuses seconds whose ticks overflow", none, 5401, true, 1.0e8f, -1,
       [](float) { return tool_feed_times[0] == 0; }},
      {"mend: #1801 keeps its 0..5 check", none, 1801, true, -0.5f, -1, nullptr},
      {"mend: #751 with no byte keeps the vacant a caller set", none, 751, false, 0, 0, nullptr},
      {"mend: #3011 the clock refuses (2045) is refused", clock_in_estop, 3011, true, 12345.0f, -1,
       nullptr},
      {"mend: #3011 outside E-STOP is refused", none, 3011, true, 12325.0f, -1, nullptr},
  };
  for (const row& r : rows) {
    // The fixture is set up again for every row, since rows share variables: one row leaves 65535
    // in tool_vibration_max[0], and the next expects 0 there after its refused write.
    SetUp();
    // Has to come before prepare, because some rows set parameters by number there.
    build_parameter_slot_table();
    // The check word starts out matching the tables, so a row that finds it valid after a write
    // has seen it renewed for the changed contents.
    renew_offset_check_word();
    r.prepare();
    // The row for #751 depends on this value: with no byte waiting the read succeeds and must
    // leave the destination as it was.
    float v = 12345.0f;
    const int16_t result = r.write ? write_macro_variable(r.n, r.value) : read_macro_variable(r.n, &v);
    EXPECT_EQ(result, r.result) << r.what;
    if (r.after) {
      EXPECT_TRUE(r.after(v)) << r.what;
    }
    // The GRAPHICS row changes the display and the clock rows work with the clock offset; both are
    // put back after each row.
    current_display = DISPLAY_PROGRAM;
    set_clock_offset_seconds(0);
  }
}

// A valid number is returned as itself and any other tested number as -1. Because #0 is valid and
// gives 0, a caller has to test for a negative result, not for zero. Most rows sit on the two
// sides of a range's edge, such as 33 and 34 or 5205 and 5206.
TEST_F(MacroVariables, ValidateAcceptsExactlyTheNumberSpace) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the lathe number map has its own table (tests/lathe/macro_variables_test_lathe.cpp)";
  struct row {
    int32_t n;
    int16_t expected;
  } rows[] = {
      {0, 0},         {33, 33},       {34, -1},       {99, -1},       {751, 751},     {752, -1},
      {1068, 1068},   {1069, -1},     {1079, -1},     {1088, -1},     {1099, -1},     {1156, -1},
      {3005, -1},     {3006, 3006},   {3007, -1},     {3029, -1},     {3098, -1},     {4020, 4020},
      {4127, -1},     {5026, -1},     {5205, 5205},   {5206, -1},     {5325, 5325},   {5326, -1},
      {6200, 6200},   {6201, -1},     {6500, -1},     {6999, 6999},   {7385, 7385},   {7386, -1},
      {7401, -1},     {7507, -1},     {8000, 8000},   {8999, 8999},   {9000, -1},     {14001, 14001},
      {15965, 15965}, {15966, -1},    {15981, -1},    {-1, -1},
  };
  for (const row& r : rows) EXPECT_EQ(validate_macro_variable(r.n), r.expected) << "#" << r.n;
}

// A missing slot is marked -1, as 0 is a real slot. If the two were confused, reading an unused
// parameter number would return the contents of the first slot instead of an alarm.
TEST_F(MacroVariables, AParameterNumberThatNoSlotHoldsIsNotSlotZero) {
  build_parameter_slot_table();
  for (int16_t n = 1; n <= parameter_number_count; ++n)
    EXPECT_EQ(parameter_slot_by_number[n - 1], parameter_slot(n)) << n;  // -1 where no slot holds n
  set_parameter_by_number(1, 0x1234);
  // Parameter n is read as #6500 + n, so parameter 1 is #6501.
  EXPECT_EQ(read(6501), float(0x1234));
  // Stops at 495 because 6500 + 496 is #6996, the selection variable, which is not a parameter
  // value.
  for (int16_t n = 1; n <= 495; ++n) {
    float v;
    // A refused read returns the alarm number negated; v is left unset here and is not looked at.
    const int16_t expected = parameter_slot(n) < 0 ? -ALARM_ILLEGAL_MACRO_VARIABLE : 0;
    EXPECT_EQ(read_macro_variable(6500 + n, &v), expected) << n;
  }
}

// Writing #6996 selects a parameter and takes a copy of its bits, #6997 selects the bit, #6998
// reads the parameter's value and #6999 the chosen bit. The value is read live while the bits come
// from the copy, so after the change to 0 the two disagree.
TEST_F(MacroVariables, ParameterSelectionCapturesTheBitWord) {
  set_parameter_by_number(209, 0x5);
  ASSERT_EQ(write_macro_variable(6996, 209.0f), 0);
  set_parameter_by_number(209, 0x0);  // a later change is not seen until #6996 is written again
  EXPECT_EQ(read(6998), 0.0f);
  float v;
  // No bit has been chosen through #6997 yet, so there is nothing to read and the alarm is
  // returned.
  EXPECT_EQ(read_macro_variable(6999, &v), -ALARM_ILLEGAL_MACRO_VARIABLE);
  // Bits count from 0: the copied word 0x5 has bits 0 and 2 set, so bit 2 reads 1 and bit 1 reads
  // 0, although the parameter itself is now 0.
  ASSERT_EQ(write_macro_variable(6997, 2.0f), 0);
  EXPECT_EQ(read(6999), 1.0f);
  ASSERT_EQ(write_macro_variable(6997, 1.0f), 0);
  EXPECT_EQ(read(6999), 0.0f);
  // A number that no parameter has keeps the earlier selection.
  set_parameter_by_number(209, 77);
  // The write reports success even though it selects nothing. The 77 read next can come from
  // parameter 209 alone, which shows that the earlier selection stands.
  ASSERT_EQ(write_macro_variable(6996, 900.0f), 0);
  EXPECT_EQ(read(6998), 77.0f);
}

// The bit-switch numbers: COMMON SWITCH 1-4, 737, 734, then the first and the
// second switch word of every axis in axis order (the LATHE's twelve axes X Y
// Z A B C U V W Sp Tt Ss: 30 numbers; the MILL's ten: 26). Each axis entry is
// the number of that axis's kind-0 or kind-28 slot, and #6996 of each
// captures its word, while a parameter that is no bit word captures nothing.
TEST_F(MacroVariables, BitParameterNumbersAreTheSwitchWordsInAxisOrder) {
  const std::vector<int16_t> expected =
      is_mill ? std::vector<int16_t>{57,  209, 278, 315, 737, 734, 1,   15,  29,  43,  151, 176, 354,
                                     390, 426, 462, 266, 267, 268, 269, 270, 271, 382, 418, 454, 490}
              : std::vector<int16_t>{57,  209, 278, 315, 737, 734, 1,   15,  29,  43,  151, 498, 354, 390, 426,
                                     176, 462, 534, 266, 267, 268, 269, 270, 526, 382, 418, 454, 271, 490, 562};
  EXPECT_EQ(std::vector<int16_t>(BIT_PARAMETER_NUMBERS.begin(), BIT_PARAMETER_NUMBERS.end()), expected);
  // The six common numbers come first, then one run of parameter_axis_count entries for each
  // switch word. On the mill with its ten axes, axis 0 is therefore at index 6 (number 1) and at
  // index 16 (number 266).
  for (int16_t a = 0; a < parameter_axis_count; ++a) {
    EXPECT_EQ(BIT_PARAMETER_NUMBERS[size_t(6 + a)], parameter_numbers[size_t(KIND_SWITCHES * parameter_axis_count + a)]);
    EXPECT_EQ(BIT_PARAMETER_NUMBERS[size_t(6 + parameter_axis_count + a)],
              parameter_numbers[size_t(KIND_SPARE_2 * parameter_axis_count + a)]);
  }
  for (int16_t number : BIT_PARAMETER_NUMBERS) {
    set_parameter_by_number(number, 0x4);
    // Cleared before each selection; otherwise the word captured for the previous number, also
    // 0x4, would answer for a number that captured nothing.
    selected_bit_word = 0;
    ASSERT_EQ(write_macro_variable(6996, float(number)), 0);
    ASSERT_EQ(write_macro_variable(6997, 2.0f), 0);
    EXPECT_EQ(read(6999), 1.0f) << number;
  }
  // Parameter 59 gets the same 0x4, and bit 2 is still selected from the loop. Had its value been
  // captured, #6999 would read 1.
  set_parameter_by_number(59, 0x4);
  selected_bit_word = 0;
  ASSERT_EQ(write_macro_variable(6996, 59.0f), 0);
  EXPECT_EQ(read(6999), 0.0f) << "MAX FEED is no bit word";
}

// The numbers are the first and last of each range. Adding 0.5 gives each one a different value
// that a float holds exactly, so two numbers sharing one cell would show.
TEST_F(MacroVariables, LocalsAndCommonsKeepWhatIsWritten) {
  for (int32_t n : {1, 33, 100, 199, 500, 699, 700, 749, 800, 999}) {
    ASSERT_EQ(write_macro_variable(n, float(n) + 0.5f), 0) << n;
    EXPECT_EQ(read(n), float(n) + 0.5f) << n;
  }
  // The common array packs three ranges without gaps: 100-199 at index 0, 500-699 at 100 and
  // 800-999 at 300. So #699 is at 699 - 400 = 299 and #800 at 800 - 500 = 300. The numbers from
  // 700 to 749 live in an array of their own.
  EXPECT_EQ(macro_common_vars[0], 100.5f);
  EXPECT_EQ(macro_common_vars[299], 699.5f);
  EXPECT_EQ(macro_common_vars[300], 800.5f);
  EXPECT_EQ(macro_common_vars_700[49], 749.5f);
  clear_macro_variables();
  EXPECT_EQ(read(749), 0.0f);
  EXPECT_EQ(read(999), 0.0f);
}

// One tick is 20 ms. #3001 counts milliseconds and #3002 hours, and both advance with tick_count,
// so the test moves time by storing a new count.
TEST_F(MacroVariables, TimerOfThreeThousandOneCountsTwentyPerTick) {
  tick_count.store(500);
  ASSERT_EQ(write_macro_variable(3001, 1000.0f), 0);
  // The value may be off by up to one tick after the write, but the step from one tick to the next
  // below must be exactly 20.
  EXPECT_NEAR(read(3001), 1000.0f, 20.0f);
  const float before = read(3001);
  tick_count.store(501);
  EXPECT_EQ(read(3001), before + 20.0f);
  EXPECT_EQ(write_macro_variable(3001, -1.0f), -1);
  // The largest milliseconds read back held at the word's limit a tick
  // later, never wrapped to a negative time.
  ASSERT_EQ(access_ms_timer(2, INT32_MAX), INT32_MAX);
  tick_count.store(502);
  EXPECT_EQ(access_ms_timer(1, 0), INT32_MAX);
  tick_count.store(501);
  ASSERT_EQ(write_macro_variable(3001, 1000.0f), 0);
  ASSERT_EQ(write_macro_variable(3002, 2.0f), 0);
  // 90000 ticks of 20 ms are 1800 seconds, half an hour, so 2.0 hours become 2.5.
  tick_count.store(501 + 90000);
  EXPECT_FLOAT_EQ(read(3002), 2.5f);
  // Hours beyond the tick count's range are refused, not wrapped.
  for (const float hours : {-1.0f, 11931.0f, 3.86e14f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(write_macro_variable(3002, hours), -1) << hours;
  }
  // The refused writes must leave the running timer untouched.
  EXPECT_FLOAT_EQ(read(3002), 2.5f);
}

// The hundreds of the number choose the column and the rest the tool, counted from 1: #2003 is
// column 0, row 2, and #2601 is column 3, row 0. Values are stored in ten-thousandths with their
// sign, so -0.25 becomes -2500.
TEST_F(MacroVariables, ToolOffsetColumnsConvertWithTheLinearScaling) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: the lathe number map has its own table (tests/lathe/macro_variables_test_lathe.cpp)";
  ASSERT_EQ(write_macro_variable(2003, 1.5f), 0);  // length geometry of tool 3
  EXPECT_EQ(tool_offset_axis_value(0, 2), 15000);
  ASSERT_EQ(write_macro_variable(2601, -0.25f), 0);  // diameter wear of tool 1
  EXPECT_EQ(tool_offset_axis_value(3, 0), -2500);
  EXPECT_EQ(read(2003), 1.5f);
  EXPECT_TRUE(offsets_check_word_valid());
}

// The numbers do not follow the alphabet throughout: F, the sixth letter, is at 4109. N7 has no
// decimal point and must read as 7, without the scaling an axis word gets.
TEST_F(MacroVariables, AddressWordsReadTheLastValueOfTheirLetter) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: a block of the motion group keeps its axis words in tenths for the lathe move builders (tests/lathe/move_builders_test_lathe.cpp)";
  ASSERT_EQ(parse("G01 X1.25 F20. N7"), 0);
  EXPECT_EQ(read(4124), 1.25f);  // X
  EXPECT_EQ(read(4109), 20.0f);  // F
  EXPECT_EQ(read(4114), 7.0f);   // N, unscaled
  EXPECT_EQ(read(4001), 1.0f);   // group 1: G01
}

}  // namespace
