// The display task and its services: the key held over while a fast run
// skips the screen pass, the input line as a number (16-bit refusal), the
// duration text, the linear fill of the compensation tables, the unit
// conversion of the listed settings, and the two small tests.
#include <gtest/gtest.h>

#include <cstring>

#include "executive/display_update.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/parameters.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "interpreter/read_ahead.h"
#include "pages_support.h"
#include "screen/display_formats.h"
#include "screen/display_task.h"
#include "screen/format.h"
#include "screen/lead_screw_tables.h"
#include "screen/message_text_editor.h"
#include "screen/unit_settings.h"

namespace {

class DisplayTask : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_test::fresh_pages();
    cycle_running = 0;
    execution_state = 0;
    read_ahead_running = 0;
    sync_marker_wait = 0;
    rdyq = 0;
    display_update_mask = 1;
    current_key = 0;
    deferred_display_key = 0;
  }
  void TearDown() override {
    cycle_running = 0;
    read_ahead_running = 0;
    current_key = 0;
  }
  static void type(const char* text) {
    std::memset(input_line, 0, sizeof input_line);
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
};

}  // namespace

TEST_F(DisplayTask, KeyOfASkippedPassReachesThePagesOnTheNextPass) {
  cycle_running = 1;
  read_ahead_running = 1;
  rdyq = 10;
  current_key = 'A';
  run_display_task();
  EXPECT_EQ(deferred_display_key, 'A');
  EXPECT_EQ(screen_pass_started, 0);  // no screen pass
  // Bits 0x3C of the update mask keep the screen going even in a fast run.
  display_update_mask = 0x04;
  current_key = 0;
  run_display_task();
  EXPECT_EQ(screen_pass_started, -1);
  EXPECT_EQ(current_key, 'A');  // the held key is this pass's key
  EXPECT_EQ(deferred_display_key, 0);
  EXPECT_EQ(shown_display, current_display);
}

TEST_F(DisplayTask, ScreenPassRunsUnlessTheRunIsFast) {
  struct row {
    int16_t cycle, continues, state, wait;
    int32_t ready;
    bool skipped;
  };
  // The MILL gives way at 80 ready blocks, the LATHE's shorter queue at 25.
  const int32_t limit = is_mill ? 80 : 25;
  const row rows[] = {
      {1, 1, 0, 0, limit, true},  // the limit or fewer ready: skip
      {1, 1, 0, 0, limit + 1, false},
      {0, 1, 0, 0, 10, false},
      {1, 0, 0, 0, 10, false},
      {1, 1, 98, 0, 10, false},  // feed hold
      {1, 1, 0, 131, 10, false}, // waits for a cycle start
  };
  for (const row& r : rows) {
    screen_pass_started = 0;
    cycle_running = r.cycle;
    read_ahead_running = r.continues;
    execution_state = r.state;
    sync_marker_wait = r.wait;
    rdyq = r.ready;
    run_display_task();
    EXPECT_EQ(screen_pass_started == 0, r.skipped) << r.ready << " " << r.state << " " << r.wait;
  }
  execution_state = 0;
  sync_marker_wait = 0;
}

TEST_F(DisplayTask, InputLineNumber) {
  struct row {
    const char* text;
    int16_t value;
  };
  const row rows[] = {{"", 0}, {"7", 7}, {"00012", 12}, {"32767", 32767}, {"123456", -1},
                      {"12a", -1}, {"40000", -1}, {"65535", -1}, {"-5", -1}};
  for (const row& r : rows) {
    type(r.text);
    EXPECT_EQ(get_input_line_number(), r.value) << r.text;
  }
}

TEST_F(DisplayTask, DurationText) {
  char out[32];
  format_duration_hms(3723 * 50, out);
  EXPECT_STREQ(out, "1:02:03");
  format_duration_hms(0, out);
  EXPECT_STREQ(out, "0:00:00");
  format_duration_hms((12 * 3600 + 59 * 60 + 9) * 50 + 49, out);
  EXPECT_STREQ(out, "12:59:09");
}

TEST_F(DisplayTask, LinearFillOfTheByteTable) {
  int8_t table[256] = {};
  table[14] = 40;
  EXPECT_EQ(interpolate_byte_table(table, 10, 14), 14);
  EXPECT_EQ(table[11], 10);
  EXPECT_EQ(table[12], 20);
  EXPECT_EQ(table[13], 30);
  EXPECT_EQ(interpolate_byte_table(table, 3, 0), 0);      // end 0: nothing
  EXPECT_EQ(interpolate_byte_table(table, 255, 300), 300); // start 255: nothing
  EXPECT_EQ(interpolate_byte_table(table, 20, 21), 20);   // neighbours: nothing written
  int8_t down[256] = {};
  down[0] = 0;
  down[250] = 100;
  EXPECT_EQ(interpolate_byte_table(down, 250, 400), 256);  // the end beyond the table counts as 0
  EXPECT_EQ(down[253], 100 - 3 * 100 / 6);
}

TEST_F(DisplayTask, LinearFillOfTheWordTableUsesA32BitAccumulator) {
  int16_t table[256] = {};
  table[10] = -30000;
  table[20] = 30000;
  EXPECT_EQ(interpolate_short_table(table, 20, 10), 20);  // either order
  EXPECT_EQ(table[15], 0);
  EXPECT_EQ(table[11], -24000);
  EXPECT_EQ(table[19], 24000);
}

TEST_F(DisplayTask, UnitConversionOfTheListedSettings) {
  set_setting(22, 10000);  // CAN CYCLE DELTA Z, 1 inch
  set_setting(34, 20000);  // 4TH AXIS DIAMETER (LATHE: G CODE SYSTEM, a letter that keeps its value)
  set_setting(1, 10000);   // not in the list
  set_setting(SETTING_DIMENSIONING, 1);
  convert_unit_settings();
  EXPECT_EQ(get_setting(22), inch_to_metric_units(10000));
  EXPECT_EQ(get_setting(34), is_mill ? inch_to_metric_units(20000) : 20000);
  EXPECT_EQ(get_setting(1), 10000);
  set_setting(SETTING_DIMENSIONING, 0);
  convert_unit_settings();
  EXPECT_EQ(get_setting(22), metric_to_inch_units(inch_to_metric_units(10000)));
  mark_unit_settings();
  EXPECT_EQ(unit_setting_flags[21], 1);
  EXPECT_EQ(unit_setting_flags[153], 1);
  EXPECT_EQ(unit_setting_flags[154], 0);
  int listed = 0;
  for (uint8_t f : unit_setting_flags) listed += f;
  EXPECT_EQ(listed, is_mill ? 39 : 38);
}

TEST_F(DisplayTask, SmallTests) {
  current_display = 6;
  EXPECT_EQ(is_calculator_display(), -1);
  current_display = 7;
  EXPECT_EQ(is_calculator_display(), 0);
  tick_count.store(0x20);
  EXPECT_EQ(tick_bits_set(0x20), 1);
  EXPECT_EQ(tick_bits_set(0x10), 0);
}

TEST_F(DisplayTask, MessageTextEditorKeys) {
  char* area = reinterpret_cast<char*>(bbu_image);
  std::memset(area, ' ', 640);
  std::memcpy(area, "LINE ONE", 8);
  std::memcpy(area + 80, "LINE TWO", 8);
  message_editor_cursor = 0;
  struct row {
    int16_t key;
    int16_t cursor;
  };
  const row moves[] = {{KLEFT, 639}, {KRIGHT, 0}, {KUP, 560}, {KDOWN, 0}, {KEND, 639}, {KHOME, 0}, {KDOWN, 80}};
  for (const row& m : moves) {
    EXPECT_EQ(message_text_editor_key(m.key), 0);
    EXPECT_EQ(message_editor_cursor, m.cursor) << m.key;
  }
  // Printable keys overwrite and advance.
  message_editor_cursor = 85;
  message_text_editor_key('X');
  EXPECT_EQ(std::string(area + 80, 8), "LINE XWO");
  EXPECT_EQ(message_editor_cursor, 86);
  // CANCEL deletes the character before the cursor within its line.
  message_text_editor_key(KCANCEL);
  EXPECT_EQ(std::string(area + 80, 8), "LINE WO ");
  EXPECT_EQ(area[159], ' ');
  message_editor_cursor = 80;
  message_text_editor_key(KCANCEL);  // at the line start: nothing
  EXPECT_EQ(area[79], ' ');
  EXPECT_EQ(std::string(area, 8), "LINE ONE");
  // DELETE removes the cursor's line; the lines below move up.
  message_editor_cursor = 3;
  message_text_editor_key(KDELETE);
  EXPECT_EQ(std::string(area, 8), "LINE WO ");
  EXPECT_EQ(std::string(area + 560, 80), std::string(80, ' '));
  EXPECT_EQ(message_text_editor_key(KRESET), KRESET);
  draw_message_text_editor();
  EXPECT_EQ(pages_test::text_row(0), "G-CODE ERRORS");
  EXPECT_EQ(pages_test::text_row(3), "LINE WO");
}
