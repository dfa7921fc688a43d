// The debug command line: each word with its edge cases, the map check of
// every typed address, the flag arithmetic, the time format and the DEBUG
// SYSTEM DATA subpage's runs of the line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics/address_map.h"
#include "diagnostics/data_collection.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics_support.h"
#include "executive/key_codes.h"
#include "executive/startup.h"
#include "screen/format.h"
#include "screen/window_widget.h"

namespace {

using diag_test::type_input;

// Uppercase digits with no prefix or padding, the form in which the tests type addresses: 0x900010
// gives "900010". The buffer has room for the eight digits of the largest 32-bit address and the
// terminator.
std::string hex(uint32_t a) {
  char text[16];
  format_string(text, "%lX", a);
  return text;
}

// Each test starts from a plain machine. run() puts the line on the input line first and then
// executes it; on_write 1 is a run by the WRITE key, 0 a redraw's run, which must not poke.
struct DebugCommandLine : ::testing::Test {
  void SetUp() override { diag_test::plain_machine(); }
  void run(const std::string& line, int16_t on_write = 1) {
    type_input(line.c_str());
    run_debug_command_line(on_write);
  }
};

TEST_F(DebugCommandLine, FlagWordsReadTheDigitsAfterTheCommand) {
  // Each row sets just one of the two member pointers, l for a 32-bit flag or c for an 8-bit one;
  // the null one tells the loop which field to read. 300 is 256 + 44, so C1 keeps 44; 99999999999
  // less 23 times 2^32 leaves 1215752191.
  const struct { const char* line; int32_t debug_variables_rec::*l; int8_t debug_variables_rec::*c; int32_t want; } cases[] = {
      {"C3", nullptr, &debug_variables_rec::debug_flagC3, 3},       // nothing after: the digit itself
      {"L2 -40", &debug_variables_rec::debug_flagL2, nullptr, 40},  // no sign is read
      {"L7 250", &debug_variables_rec::debug_flagL7, nullptr, 250},
      {"C1 300", nullptr, &debug_variables_rec::debug_flagC1, 44},  // low 8 bits
      // Sums past 2^32 wrap instead of overflowing, then the flag keeps its width.
      {"L1 99999999999", &debug_variables_rec::debug_flagL1, nullptr, 1215752191},
  };
  for (const auto& c : cases) {
    // Cleared before every row, so the value found can only come from that row's line.
    clear_debug_state();
    run(c.line);
    if (c.l) { EXPECT_EQ(debug_variables.*c.l, c.want) << c.line; }
    else EXPECT_EQ(debug_variables.*c.c, c.want) << c.line;
  }
  run("S2 70000");
  // 70000 - 65536 = 4464 is what 16 bits keep.
  EXPECT_EQ(debug_variables.debug_flagS2, int16_t(70000 & 0xFFFF));
  // The whole record is compared, so a refused flag number that spilled into a neighbouring field
  // would show too.
  const debug_variables_rec before = debug_variables;
  run("C6 5");  // no flags C6 and S5
  run("S5 5");
  EXPECT_EQ(std::memcmp(&before, &debug_variables, sizeof before), 0);
}

TEST_F(DebugCommandLine, ZeroClearsFlagsTimerWatchAddressesAndMadValues) {
  run("L4 9");
  run("AD2 " + hex(debug_flag_address(0)));
  run("MAD 12");
  debug_variables.debug_timer_start = 5;
  debug_address = 0x44;
  // Text after the word does not stop ZERO from running.
  run("ZERO AND MORE");
  EXPECT_EQ(debug_variables.debug_flagL4, 0);
  EXPECT_EQ(debug_variables.debug_timer_start, 0);
  EXPECT_EQ(watch_addresses[1], 0u);
  EXPECT_EQ(debug_mad_value, 0);
  EXPECT_EQ(debug_address, 0x44u);  // kept
  EXPECT_EQ(first_controller_memory_address, 0x12);  // the controller's word is kept
}

TEST_F(DebugCommandLine, MadTwoLeavesMad) {
  run("MAD 1A");
  // MAD2 begins with the letters of MAD, so matching the shorter word first would disturb the 1A
  // stored above.
  run("MAD2 2B");
  EXPECT_EQ(debug_mad_value, 0x1A);
  EXPECT_EQ(debug_mad2_value, 0x2B);
  EXPECT_EQ(second_controller_memory_address, 0x2B);
  run("MAD G");  // kept as the control stores it: -1 for an invalid text
  EXPECT_EQ(debug_mad_value, -1);
  EXPECT_EQ(debug_mad2_value, 0x2B);
}

TEST_F(DebugCommandLine, PokesStoreTheirWidthOnlyAtValidAddresses) {
  const uint32_t s1 = debug_flag_address(5);
  run("CW " + hex(s1) + " 1234");
  EXPECT_EQ(debug_variables.debug_flagS1, 0x1234);
  // CB keeps the low byte of 1FF, which reads as -1 in the signed flag.
  run("CB " + hex(debug_flag_address(0)) + " 1FF");
  EXPECT_EQ(debug_variables.debug_flagC1, int8_t(0xFF));
  run("CL " + hex(debug_flag_address(9)) + " 12345678");
  EXPECT_EQ(debug_variables.debug_flagL1, 0x12345678);
  // In order: a bad digit in the address, a bad digit in the value, no value at all, a read-only
  // area and an address outside the map.
  const std::string refused[] = {"CW 9G0000 55", "CW " + hex(s1) + " 5G", "CW " + hex(s1),
                                 "CL A00000 1",  // the language area is read only
                                 "CW FFFFFFF 1"};
  for (const auto& line : refused) {
    run(line);
    EXPECT_EQ(debug_variables.debug_flagS1, 0x1234) << line;
  }
  // Not on a redraw's run of the line.
  run("CW " + hex(s1) + " 77", 0);
  EXPECT_EQ(debug_variables.debug_flagS1, 0x1234);
}

TEST_F(DebugCommandLine, CountersZeroOnlyWithTheZeroFifth) {
  // The fifth character decides, whatever the fourth is: "DBZX0" zeroes its counter, while "DBZ0"
  // has its 0 one place too early and "FPE 1" has another digit there.
  const struct { const char* line; int index; bool zeroed; } cases[] = {
      {"DBZ 0", 0, true}, {"DBZX0", 0, true}, {"DBZ0", 0, false}, {"XLB 0", 4, true}, {"FPE 1", 1, false}};
  for (const auto& c : cases) {
    debug_variables.error_counters[c.index] = 9;
    run(c.line);
    EXPECT_EQ(debug_variables.error_counters[c.index], c.zeroed ? 0 : 9) << c.line;
  }
}

TEST_F(DebugCommandLine, AddressWordsTakeOnlyMappedAddresses) {
  const uint32_t a = debug_flag_address(9);
  run("AD1 " + hex(a));
  EXPECT_EQ(watch_addresses[0], a);
  // No hexadecimal digits, an unmapped address, nothing typed and nine digits: each must leave the
  // earlier watch address in place.
  for (const char* bad : {"AD1 XYZ", "AD1 FFFFFF0", "AD1 ", "AD1 123456789"}) {
    run(bad);
    EXPECT_EQ(watch_addresses[0], a) << bad;
  }
  run("AD 900000");
  EXPECT_EQ(debug_address, 0x900000u);
  // AD without a number sets the first watch address along with debug_address.
  EXPECT_EQ(watch_addresses[0], 0x900000u);
  run("AD 7FFFFF");  // between the battery area and the text plane
  EXPECT_EQ(debug_address, 0x900000u);
  // A marker value, so that a refused DP can be seen to leave the address alone as well as raise
  // no request.
  memory_dump_address = 5;
  run("DP G1");
  EXPECT_EQ(memory_dump_address, 5u);
  EXPECT_EQ(memory_dump_request, 0);
  run("DP 900010");
  EXPECT_EQ(memory_dump_address, 0x900010u);
  EXPECT_EQ(memory_dump_request, 1);
}

TEST_F(DebugCommandLine, DReadsAWordThroughTheMap) {
  debug_variables.debug_flagL1 = 0x0BADCAFE;
  type_input(("D " + hex(debug_flag_address(9))).c_str());
  uint32_t value = 0;
  // The return value tells whether a word was read: 1 with the value filled in, 0 for an unmapped
  // address.
  EXPECT_EQ(run_debug_words(DEBUG_WORDS_ALL, &value), 1);
  EXPECT_EQ(value, 0x0BADCAFEu);
  type_input("D FFFFFFF");
  EXPECT_EQ(run_debug_words(DEBUG_WORDS_ALL, &value), 0);
}

TEST(DebugTime, HoursMinutesSecondsWithTheHoursWrapping) {
  // The tick rate is a global that other tests share, so it is put back at the end.
  const int16_t keep = ticks_per_second;
  ticks_per_second = 50;
  char text[32];
  // The last row is 3662 seconds and 49 ticks; at 50 ticks a second the 49 do not make another
  // second and are dropped, giving 1:01:02.
  const struct { int32_t ticks; const char* want; } cases[] = {
      {0, "    0:00:00"}, {100 * 3600 * 50, "  100:00:00"}, {(3600 + 62) * 50 + 49, "    1:01:02"}};
  for (const auto& c : cases) {
    format_debug_time(c.ticks, text);
    EXPECT_STREQ(text, c.want) << c.ticks;
  }
  ticks_per_second = 1;  // past 65535 hours only fits 32 bits at one tick a second
  format_debug_time(65536 * 3600 + 61, text);
  // The hours are cut to 16 bits, so 65536 hours become 0 and only the 61 seconds remain.
  EXPECT_STREQ(text, "    0:01:01");
  ticks_per_second = keep;
}

// live is the snapshot being drawn and shown a copy of the one drawn before; compare_system_data
// sets the first against the second.
struct SystemData : ::testing::Test {
  screen_window_rec pane{};
  system_data_rec live{}, shown{};
  void SetUp() override {
    diag_test::plain_machine();
    create_window(&pane.window, "", 0, 243, 390, 34, 630, 328);
    pane.window.shown = -1;
    debug_command_pending = 0;
  }
};

TEST_F(SystemData, FullDrawingRunsTheLineButNeverPokesOrRestarts) {
  type_input("AD 900000");
  take_system_data_snapshot(&live);
  draw_system_data(&pane, &live, 1);
  EXPECT_EQ(debug_address, 0x900000u);
  EXPECT_NE(pages_test::screen_text().find("00900000"), std::string::npos);
  type_input(("CB " + hex(debug_flag_address(0)) + " 7").c_str());
  draw_system_data(&pane, &live, 1);
  EXPECT_EQ(debug_variables.debug_flagC1, 0);
  // WRITE is taken by the filter (0 comes back) and other keys pass through. The poke typed above
  // is then carried out by the next partial drawing, which also leaves no command pending.
  EXPECT_EQ(filter_system_data_key(KWRITE), 0);
  EXPECT_EQ(filter_system_data_key(KUP), KUP);
  draw_system_data(&pane, &live, 0);
  EXPECT_EQ(debug_variables.debug_flagC1, 7);
  EXPECT_EQ(debug_command_pending, 0);
}

TEST_F(SystemData, UnchangedPassRedrawsOnlyTheSpindlePosition) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL rows; the LATHE spindle lines have their own test (debug_views_test_lathe.cpp)";
  take_system_data_snapshot(&live);
  draw_system_data(&pane, &live, 1);
  shown = live;
  // The second pass shows that a partial drawing leaves nothing behind that would make the next
  // comparison differ.
  for (int pass = 0; pass < 2; ++pass) {
    take_system_data_snapshot(&live);
    EXPECT_EQ(compare_system_data(&live, &shown), 0);
    // The counter keeps running, so only the difference across one drawing counts: a single text,
    // the spindle position.
    const int32_t before = window_text_draw_count;
    draw_system_data(&pane, &live, 0);
    EXPECT_EQ(window_text_draw_count - before, 1) << pass;
    shown = live;
  }
  // A changed controller-2 fault code alone marks nothing without the second board.
  take_system_data_snapshot(&live);
  live.fault_code_2 = 0x55;
  // Compared before the drawing, which is handed live but not shown.
  compare_system_data(&live, &shown);
  const int32_t before = window_text_draw_count;
  draw_system_data(&pane, &live, 0);
  EXPECT_EQ(window_text_draw_count - before, 1);
}

}  // namespace
