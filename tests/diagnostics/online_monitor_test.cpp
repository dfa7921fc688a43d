// The on-line monitor over a pseudo-terminal: the unlock sequence and the
// lock, echo, line editing and recall, the argument rules, the data queries
// and macro writes, and the memory commands through the address map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "config.h"
#include "diagnostics/address_map.h"
#include "transfer/rs232.h"
#include "executive/alarms.h"
#include "executive/devices/door_hold.h"
#include "executive/executive_services.h"
#include "executive/jog_away.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "pages/operator_pages.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "executive/setting_numbers.h"
#include "interpreter/macro_variables.h"
#include "interpreter/run_state.h"
#include "monitor_support.h"
#include "program/program_memory.h"
#include "screen/screen_pass.h"

namespace {

const std::string banner =
    "\r\n                CAUTION!!!\r\nTHIS ON-LINE MONITOR SHOULD BE USED BY ZELK ONLY!\r\n"
    "     USE CTRL-X TO DISABLE IT, THANK YOU.\r\n";
const std::string stx = "\x02", etb = "\x17";
const std::string end_prompt = "\r\n>";

}  // namespace

using OnlineMonitor = monitor_test;

TEST_F(OnlineMonitor, UnlockSequenceSendsTheBanner) {
  EXPECT_EQ(type("K_W_P_"), "");  // locked: nothing echoed
  EXPECT_EQ(monitor_unlock_count, 6);
  EXPECT_EQ(type("T"), banner);
  EXPECT_EQ(monitor_unlock_count, MONITOR_UNLOCKED);
  EXPECT_EQ(monitor_line_length, 0);
}

TEST_F(OnlineMonitor, WrongCharacterRestartsTheCount) {
  // The wrong character (a K) is not taken as the first of a new attempt.
  type("K_W_K");
  EXPECT_EQ(monitor_unlock_count, 0);
  type("_W_P_T");
  EXPECT_EQ(monitor_unlock_count, 0);
  EXPECT_EQ(type("K_W_P_T"), banner);
}

TEST_F(OnlineMonitor, ControlCharactersLockTheMonitor) {
  const struct { const char* bytes; bool locks; } rows[] = {
      {"\x18", true}, {"\x01", true}, {"a", false}, {"{", true}, {"\x7f", true}, {"\xc8", true},
      {"_", false},   {"\n", false},  {"\b", false}, {">", false},
  };
  for (const auto& r : rows) {
    unlock();
    type(r.bytes);
    EXPECT_EQ(monitor_unlock_count == MONITOR_UNLOCKED, !r.locks) << int(uint8_t(r.bytes[0]));
    type("\x18\r");
    take();
  }
}

TEST_F(OnlineMonitor, LockedMonitorAnswersOnlyEAndQ) {
  setting(SETTING_MACHINE_DATA_COLLECT, 1);
  setting(SETTING_SERIAL_NUMBER, 12345);
  // No echo while locked (setting 187 is 0), but the line ends and the prompt.
  EXPECT_EQ(type("A\r"), "\r\n" + end_prompt);
  EXPECT_EQ(type("Q100\r"), "\r\n" + stx + "S/N, 12345" + etb + end_prompt);
  // With MACHINE DATA ECHO the locked monitor echoes.
  setting(SETTING_MACHINE_DATA_ECHO, 1);
  EXPECT_EQ(type("R\r"), "R\r\r\n" + end_prompt);
}

TEST_F(OnlineMonitor, QueriesNeedMachineDataCollect) {
  unlock();
  EXPECT_EQ(reply("Q100"), end_prompt);
  EXPECT_EQ(reply("E100 2"), end_prompt);
}

TEST_F(OnlineMonitor, QueryTable) {
  setting(SETTING_MACHINE_DATA_COLLECT, 1);
  setting(SETTING_SERIAL_NUMBER, 1234567);
  m30_counter_1 = 0x10005;
  m30_counter_2 = 7;
  tool_change_count = 42;
  tool_in_spindle.store(3);
  power_on_time = (12 * 3600 + 3 * 60 + 7) * 50;
  last_cycle_times[0] = 65 * 50;
  last_cycle_times[1] = 0;
  operating_mode = MODE_JOG;
  write_macro_variable(100, 1.25f);
  float value = 0;
  std::strcpy(model_name, "MODEL ONE");
  const struct { const char* line; std::string want; } rows[] = {
      {"Q100", "S/N, 1234567"},
      {"Q100,1", "S/N, 1234567"},
      {"Q100 1", "S/N, 1234567"},
      {"Q102", "MODEL, MODEL ONE"},
      {"Q105", "UNKNOWN"},
      {"Q200", "TOOL CHANGES, 42"},
      {"Q201", "USING TOOL, 3"},
      {"Q300", "P.O. TIME, 00012:03:07"},
      {"Q303", "LAST CYCLE, 000:01:05"},
      {"Q304", "PREV CYCLE, 000:00:00"},
      {"Q402", "M30 #1, 5"},
      {"Q403", "M30 #2, 7"},
      {"Q600 3005", "MACRO, 3005, INVALID"},  // a number no variable has
  };
  unlock();
  for (const auto& r : rows) EXPECT_EQ(reply(r.line), stx + r.want + etb + end_prompt) << r.line;
  if (read_macro_variable(100, &value) == 0) {
    EXPECT_EQ(reply("Q600 100"), stx + "MACRO, 100, " + "      1.250000" + etb + end_prompt);
    EXPECT_EQ(reply("Q600,100"), stx + "MACRO, 100, " + "      1.250000" + etb + end_prompt);
  }
  if constexpr (is_mill) { EXPECT_EQ(reply("Q104"), stx + "MODE, (JOG)" + etb + end_prompt); }
  EXPECT_EQ(reply("Q101"), stx + "SOFTWARE, " + get_version_text() + etb + end_prompt);
}

TEST_F(OnlineMonitor, ProgramStatusQuery) {
  setting(SETTING_MACHINE_DATA_COLLECT, 1);
  m30_counter_1 = 4;
  unlock();
  EXPECT_EQ(reply("Q500"), stx + "PROGRAM,O000000,IDLE,PARTS,4" + etb + end_prompt);
  tail_program = 0;
  EXPECT_EQ(reply("Q500"), stx + "PROGRAM,MDI,IDLE,PARTS,4" + etb + end_prompt);
  feed_hold_flag = 1;
  EXPECT_EQ(reply("Q500"), stx + "PROGRAM,MDI,FEED HOLD,PARTS,4" + etb + end_prompt);
  door_hold_active = 1;
  EXPECT_EQ(reply("Q500"), stx + "PROGRAM,MDI,DOOR HOLD,PARTS,4" + etb + end_prompt);
  feed_hold_flag = 0;
  post_alarm(ALARM_LOW_AIR_PRESSURE);
  EXPECT_EQ(reply("Q500"), stx + "ALARM ON" + etb + end_prompt);
}

// #n is written through the interpreter's macro variables. While their store
// is a stand-in that refuses every write, the refusal is what comes back.
TEST_F(OnlineMonitor, MacroWrites) {
  setting(SETTING_MACHINE_DATA_COLLECT, 1);
  unlock();
  const bool store_built = write_macro_variable(101, 3.0f) == 0;
  float v = 0;
  if (store_built) {
    EXPECT_EQ(reply("E100 1.5"), end_prompt);
    ASSERT_EQ(read_macro_variable(100, &v), 0);
    EXPECT_FLOAT_EQ(v, 1.5f);
    if constexpr (is_mill) {
      EXPECT_EQ(reply("E2001 -2.25"), end_prompt);
      ASSERT_EQ(read_macro_variable(2001, &v), 0);
      EXPECT_FLOAT_EQ(v, -2.25f);
    } else {
      // The LATHE's offsets are written by a running program's offset block only.
      EXPECT_EQ(reply("E2001 -2.25"), stx + "MACRO, 2001, INVALID" + etb + end_prompt);
      ASSERT_EQ(read_macro_variable(2001, &v), 0);
      EXPECT_FLOAT_EQ(v, 0.0f);
    }
  } else {
    EXPECT_EQ(reply("E100 1.5"), stx + "MACRO, 100, INVALID" + etb + end_prompt);
  }
  // Outside 1..999 and 2001..2800, a missing or unreadable value: refused, nothing written.
  const struct { const char* line; const char* n; } refused[] = {
      {"E3000 1", "3000"}, {"E0 1", "0"}, {"E2801 1", "2801"}, {"E101", "101"}, {"E101 ", "101"}, {"E101 X", "101"},
  };
  for (const auto& r : refused)
    EXPECT_EQ(reply(r.line), stx + "MACRO, " + r.n + ", INVALID" + etb + end_prompt) << r.line;
  if (store_built) {
    ASSERT_EQ(read_macro_variable(101, &v), 0);
    EXPECT_EQ(v, 3.0f);  // not written as 0
  }
}

TEST_F(OnlineMonitor, InvalidFirstArgument) {
  unlock();
  for (const char* line : {"BX 1", "D123456789", "S-1 2", "QG"})
    EXPECT_EQ(reply(line), "INVALID NUMBER\r\n" + end_prompt) << line;
}

TEST_F(OnlineMonitor, RecallAndLineLimit) {
  unlock();
  reply("ABCDE");
  // Five characters come back one by one; the sixth '>' sends nothing.
  EXPECT_EQ(type(">>>>>>"), "ABCDE");
  EXPECT_EQ(monitor_line_length, 5);
  type("\x18\r");
  unlock();
  // A 21st character is dropped; the command runs on the first 20.
  const std::string line20 = "Q600 123456789ABCDEF";
  type(line20 + "Z");
  EXPECT_EQ(monitor_line_length, 20);
  EXPECT_EQ(std::string(monitor_line, 20), line20);
  type("\r");
  // At most 15 characters of a longer command are recalled.
  EXPECT_EQ(type(std::string(20, '>')), line20.substr(0, 15));
}

TEST_F(OnlineMonitor, BackspaceAndQuestionMarkKeepTheLine) {
  unlock();
  type("AX\b");
  EXPECT_EQ(monitor_line_length, 1);
  // '?' runs the line, then shows it again behind the prompt to be continued.
  const std::string got = type("?");
  EXPECT_EQ(got.substr(got.size() - 2), ">A");
  EXPECT_EQ(monitor_line_length, 1);
}

TEST_F(OnlineMonitor, KeyCommandReturnsTheTypedCode) {
  unlock();
  std::vector<int16_t> keys;
  type("K97\r", &keys);
  type("K1C4\r", &keys);
  EXPECT_EQ(keys, (std::vector<int16_t>{KRESET, 0x1C4}));
  // A byte clears the main loop's key marker.
  main_loop_key_marker = -2;
  type("X");
  EXPECT_EQ(main_loop_key_marker, 0);
}

TEST_F(OnlineMonitor, AlarmLine) {
  unlock();
  EXPECT_EQ(reply("A"), "(0) CT=0.00\r\n" + end_prompt);
  // Servos off (an emergency stop): 102 heads the list.
  machine_ready.store(0);
  EXPECT_EQ(reply("A"), "(1 102 )" " CT=0.00\r\n" + end_prompt);
  post_alarm(ALARM_LOW_AIR_PRESSURE);
  EXPECT_EQ(reply("A"), "(2 102 120 ) CT=0.00\r\n" + end_prompt);
  machine_ready.store(1);
  post_alarm(ALARM_SERVOS_OFF);
  last_cycle_times[0] = 125;
  EXPECT_EQ(reply("A"), "(2  120 102 ) CT=2.50\r\n" + end_prompt);
}

TEST_F(OnlineMonitor, TextDumpRequest) {
  unlock();
  for (const char* line : {"T", "V"}) {
    screen_text_dump_request = 0;
    reply(line);
    EXPECT_EQ(screen_text_dump_request, -1) << line;
  }
}

// --- memory commands through the address map ---

TEST_F(OnlineMonitor, SearchFindsBytesWordsAndLongs) {
  unlock();
  std::memset(text_char_plane, ' ', text_plane_size);
  bbu_image[0x1003] = 0x41;
  bbu_image[0x1010] = 0xC8;
  const uint16_t w = 0x1234;
  std::memcpy(bbu_image + 0x1021, &w, 2);
  const uint32_t l = 0xCAFE0001;
  std::memcpy(bbu_image + 0x1031, &l, 4);
  const struct { const char* line; std::string want; } rows[] = {
      {"S1000 41", "ADDRESS=    1003"},
      {"S1000 C8", "ADDRESS=    1010"},
      {"S1000 1234", "ADDRESS=    1021"},
      {"S1000 CAFE0001", "ADDRESS=    1031"},
      {"S2FFFF0 77", "NOT FOUND\r\nADDRESS=  300000"},
      {"S800000 FF", "NOT FOUND\r\nADDRESS=  801b80"},
  };
  for (const auto& r : rows) EXPECT_EQ(reply(r.line), r.want + "\r\n" + end_prompt) << r.line;
}

TEST_F(OnlineMonitor, StoreAndFill) {
  unlock();
  EXPECT_EQ(reply("B2000 1AB"), end_prompt);
  EXPECT_EQ(bbu_image[0x2000], 0xAB);
  EXPECT_EQ(reply("C2002 ABCD"), end_prompt);
  uint16_t w = 0;
  std::memcpy(&w, bbu_image + 0x2002, 2);
  EXPECT_EQ(w, 0xABCD);
  EXPECT_EQ(reply("F2002 8"), end_prompt);
  for (int a : {0x2004, 0x2006, 0x2008}) {
    std::memcpy(&w, bbu_image + a, 2);
    EXPECT_EQ(w, 0xABCD) << a;
  }
  EXPECT_EQ(bbu_image[0x200A], 0);
  // The text plane at 0x800000 and the debug variables are writable too.
  reply("B800005 41");
  EXPECT_EQ(text_char_plane[5], 0x41);
  reply("B900000 7");
  EXPECT_EQ(debug_variables.debug_flagC1, 7);
}

TEST_F(OnlineMonitor, MemoryCommandsOutsideTheMapAreRefused) {
  unlock();
  const uint8_t before = bbu_image[0x2FFFFF];
  const struct { const char* line; } rows[] = {
      {"B300000 1"},  {"B7FFFFF 1"},  {"C2FFFFF 1"},  {"BA00000 1"},   {"CA00010 1"}, {"B1000 G"},
      {"B1000 -1"},   {"F2FFFFC 8"},  {"F300000 4"},  {"D300000 10"},  {"H7FFFFF 2"}, {"S300000 41"},
      {"SFFFFFFF 1"}, {"DF000000 4"}, {"F1000 FFFFFFFF"},
  };
  for (const auto& r : rows) EXPECT_EQ(reply(r.line), "INVALID NUMBER\r\n" + end_prompt) << r.line;
  EXPECT_EQ(bbu_image[0x2FFFFF], before);
  EXPECT_EQ(bbu_image[0x2FFFFE], 0);
}

TEST_F(OnlineMonitor, DumpFormats) {
  unlock();
  const uint8_t bytes[16] = {'A', 'B', 0x85, 0xC1, 0x01, 0xFF, 0x7B, 'z', 0x00, 0x80, '0', '1', '2', '3', 0xFE, 0xFF};
  std::memcpy(bbu_image + 0x3000, bytes, 16);
  bbu_image[0x3010] = 0x10;
  std::string printable = "AB%@@@@z@ 0123@@";
  printable[2] = char(0x85 - 96);
  uint16_t w[8];
  std::memcpy(w, bytes, 16);
  char words_d[128] = "", words_h[128] = "";
  for (int i = 0; i < 8; ++i) {
    std::snprintf(words_d + std::strlen(words_d), 16, "%6d ", int(int16_t(w[i])));
    std::snprintf(words_h + std::strlen(words_h), 16, "%4x ", unsigned(w[i]));
  }
  EXPECT_EQ(reply("D3000 12"), "[    3000] " + printable + " " + words_d + "\r\n[    3010] @@ " +
                                   std::string("    16 ") + "\r\n" + end_prompt);
  EXPECT_EQ(reply("H3000 10"), "[    3000] " + printable + " " + words_h + "\r\n" + end_prompt);
  // A count below 2 dumps one word; a dump stops at the end of its area.
  EXPECT_EQ(reply("H3000"), "[    3000] AB 4241 \r\n" + end_prompt);
  EXPECT_EQ(reply("H2FFFFE 100"), "[  2ffffe] @@    0 \r\n" + end_prompt);
  // The last byte of an area holds no whole word: nothing to show.
  EXPECT_EQ(reply("H2FFFFF 100"), end_prompt);
  // Every width of a word in both forms: signs, the ends of the range, each
  // digit count.
  const uint16_t edges[][8] = {
      {0x8000, 0x8001, 0xFFFF, 0x0000, 0x7FFF, 0x0009, 0x000A, 0xFFF6},
      {0xD8F0, 0x2710, 0x0FFF, 0x1000, 0x00FF, 0x0100, 0xFC18, 0x03E8},
  };
  for (const auto& row : edges) {
    std::memcpy(bbu_image + 0x3000, row, 16);
    char expect_d[128] = "", expect_h[128] = "";
    for (uint16_t v : row) {
      std::snprintf(expect_d + std::strlen(expect_d), 16, "%6d ", int(int16_t(v)));
      std::snprintf(expect_h + std::strlen(expect_h), 16, "%4x ", unsigned(v));
    }
    EXPECT_EQ(reply("D3000 10").substr(28, std::strlen(expect_d)), expect_d);
    EXPECT_EQ(reply("H3000 10").substr(28, std::strlen(expect_h)), expect_h);
  }
}

TEST_F(OnlineMonitor, ListStoredBlocks) {
  unlock();
  EXPECT_EQ(reply("L-1"), "INVALID NUMBER\r\n" + end_prompt);
  char big[16];
  std::snprintf(big, sizeof big, "L%X", unsigned(program_memory_size));
  EXPECT_EQ(reply(big), "INVALID NUMBER\r\n" + end_prompt);
  // An empty program memory: the listing stops at once.
  const std::string got = reply("L0 5");
  EXPECT_NE(got.find("POINTER="), std::string::npos) << got;
}

// Bytes typed ahead of a dump: CTRL-C ends the dump after the word it was
// seen at (and is taken), any other byte stays for the next command line,
// which then runs as typed.
TEST_F(OnlineMonitor, DumpKeepsTypedAheadBytesAndStopsAtCtrlC) {
  unlock();
  const struct { const char* ahead; bool whole_dump; int prompts; uint16_t stored; } rows[] = {
      {"C3020 1234\r", true, 2, 0x1234},  // the store after the dump is kept whole
      {"\x03", false, 1, 0},               // CTRL-C ends the dump after its first word
  };
  for (const auto& r : rows) {
    std::memset(bbu_image + 0x3000, 0, 0x22);
    write_all(peer, std::string("H3000 20\r") + r.ahead);
    until_waiting(2, int32_t(9 + std::strlen(r.ahead)));
    while (serial_bytes_waiting() || monitor_held_byte >= 0) poll_online_monitor();
    const std::string got = take();
    EXPECT_EQ(got.find("[    3010]") != std::string::npos, r.whole_dump) << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '>'), r.prompts) << got;
    uint16_t w = 0;
    std::memcpy(&w, bbu_image + 0x3020, 2);
    EXPECT_EQ(w, r.stored) << r.ahead;
  }
}
