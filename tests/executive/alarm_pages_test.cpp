/*
 * Drives the alarm and message pages by calling their key handlers directly and reading back the
 * globals they change: the 640-character note with its cursor, the alarm history ring with its
 * view slot, the typed input line and the debug mode. The tests load that state first and then
 * send keys or a typed word, so the order of calls inside a test matters: later checks start from
 * what earlier keys left behind. History results are read three ways, as the view slot, as the
 * text drawn on the screen and as formatted transfer lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/online_monitor.h"
#include "emulator/clock_chip.h"
#include "exec_core_fixture.h"
#include "executive/key_codes.h"
#include "executive/power_up.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

struct alarm_pages : exec_core_test {
  // The base set-up runs first so that the values set here stand. English is installed because
  // tests compare literal message texts, and the note is filled with 'a' so that a blank written
  // by the editor stands out from an untouched character.
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    std::memset(message_area, 'a', message_area_size);
    message_cursor = 0;
    debug_display_mode = 0;
    clock_present = 0;
  }
  // strcpy leaves the length alone, so it is set by hand. The text must fit input_line together
  // with its terminator.
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
};

// One step back from cursor 0 wraps to 639 and blanks that character; 638 keeps its 'y', so one
// cancel removes one character.
TEST_F(alarm_pages, CancelAtTheStartDeletesTheNotesLastCharacter) {
  message_area[639] = 'z';
  message_area[638] = 'y';
  edit_message_area(KCANCEL, 61);
  EXPECT_EQ(message_cursor, 639);
  EXPECT_EQ(message_area[639], ' ');
  EXPECT_EQ(message_area[638], 'y');
}

// With the cursor at 3 the character at index 2, 'C', goes: D to H move one place left, the 'a'
// from index 8 lands at 7, and a blank enters at 79, the end of the 80-character row.
TEST_F(alarm_pages, CancelInsideARowPullsTheRowLeft) {
  std::memcpy(message_area, "ABCDEFGH", 8);
  message_cursor = 3;
  edit_message_area(KCANCEL, 80);
  EXPECT_EQ(message_cursor, 2);
  EXPECT_EQ(std::string(message_area, 8), "ABDEFGHa");
  EXPECT_EQ(message_area[79], ' ');
  EXPECT_EQ(message_area[80], 'a');  // the next row keeps its characters
}

TEST_F(alarm_pages, DeleteRowStaysInsideTheNote) {
  // A sentinel in the byte right behind the note: a row move or blanking that ran past character
  // 639 would change it.
  bbu_image[bbu::message_area + message_area_size] = 0x5A;
  message_area[80] = 'B';
  message_cursor = 5;
  edit_message_area(KDELETE, 80);
  EXPECT_EQ(message_area[0], 'B');
  for (int i = 560; i < 640; ++i) EXPECT_EQ(message_area[i], ' ') << i;
  // 620 / 61 = 10, so the row starts at 610 and has only 30 characters left in the note; blanking
  // a full 61 would run to 670.
  message_cursor = 620;  // the short last row of a 61-character line
  edit_message_area(KDELETE, 61);
  for (int i = 610; i < 640; ++i) EXPECT_EQ(message_area[i], ' ') << i;
  EXPECT_EQ(bbu_image[bbu::message_area + message_area_size], 0x5A);
}

TEST_F(alarm_pages, TypingStoresAndTheCursorWraps) {
  message_cursor = 639;
  edit_message_area('Q', 80);
  EXPECT_EQ(message_area[639], 'Q');
  EXPECT_EQ(message_cursor, 0);
  // A row step that would leave the note goes to its far end and drops the column: up from 10
  // gives 639, down from 600 (680) gives 0. Inside the note a step is the row length, 100 to 20,
  // and KWRITE steps down like KDOWN, 5 to 85.
  const struct { int16_t key, from, to; } rows[] = {
      {KLEFT, 0, 639}, {KRIGHT, 639, 0}, {KUP, 10, 639}, {KDOWN, 600, 0}, {KUP, 100, 20}, {KWRITE, 5, 85}, {KHOME, 300, 0}, {KEND, 3, 639},
  };
  for (auto r : rows) {
    message_cursor = r.from;
    edit_message_area(r.key, 80);
    EXPECT_EQ(message_cursor, r.to) << r.key;
  }
}

TEST_F(alarm_pages, HistoryUpFromSlotOneReachesSlotZero) {
  alarm_history[0] = 201;
  alarm_history[1] = 202;
  alarm_history[2] = 203;
  alarm_history_index = 2;
  alarm_history_view = 1;
  draw_alarm_history_view(KUP, 2, 3, 76, 28);
  EXPECT_EQ(alarm_history_view, 0);
  draw_alarm_history_view(KUP, 2, 3, 76, 28);  // slot 499 is empty
  EXPECT_EQ(alarm_history_view, 0);
  draw_alarm_history_view(KDOWN, 2, 3, 76, 28);
  draw_alarm_history_view(KDOWN, 2, 3, 76, 28);
  draw_alarm_history_view(KDOWN, 2, 3, 76, 28);  // not past the newest slot
  EXPECT_EQ(alarm_history_view, 2);
}

// Switching to the history shows its last page: the newest entry on the last
// row with the older ones above it, or every entry when fewer are stored.
TEST_F(alarm_pages, HistoryOpensOnItsLastPage) {
  // A page holds 25 entries, so a full one starts at newest - 24: 40 gives 16, and 10 gives -14,
  // which plus the ring's 500 slots is 486.
  struct {
    int16_t stored, newest, first_shown;
  } rows[] = {
      {1, 1, 1},     // one entry: it alone
      {3, 3, 1},     // fewer than a page: from the oldest
      {25, 25, 1},   // exactly a page
      {40, 40, 16},  // more: the last 25
      {40, 10, 486}, // the ring wrapped: back over slot 0 to 486
  };
  for (auto& r : rows) {
    // A 0 marks an empty slot, and the short rows count on it to stop at their oldest entry, so
    // the entries of the row before must go first.
    for (int16_t i = 0; i < alarm_history_size; ++i) alarm_history[i] = 0;
    // The size is added before the modulo to keep the index from going negative: with newest 10, i
    // = 11 gives -1 + 500 = 499.
    for (int16_t i = 0; i < r.stored; ++i)
      alarm_history[(r.newest - i + alarm_history_size) % alarm_history_size] = int16_t(200 + i);
    alarm_history_index = r.newest;
    alarm_history_view = r.newest;
    alarm_page_view = ALARM_VIEW_LIST;
    alarm_display_key(KRIGHT, 2, 3, 76, 28);
    EXPECT_EQ(alarm_page_view, ALARM_VIEW_HISTORY);
    EXPECT_EQ(alarm_history_view, r.first_shown) << r.stored << " entries, newest in slot " << r.newest;
  }
}

// Scrolled down until the newest entry is at the top, the rows under it are
// blank to their end: no digit of an earlier date stays behind.
TEST_F(alarm_pages, HistoryRowsUnderTheNewestAreBlank) {
  clock_present = 1;
  for (int16_t slot = 1; slot <= 3; ++slot) {
    alarm_history[slot] = 107;
    const uint8_t time[4] = {0, 0x20, 0x09, 0x31}, date[4] = {0, 0x12, 0x13, 0x26};
    std::memcpy(alarm_history_time[slot], time, 4);
    std::memcpy(alarm_history_date[slot], date, 4);
  }
  alarm_history_index = 3;
  alarm_history_view = 1;
  init_graphics(1);
  clear_screen_text_map();
  // The key -1 draws without moving the view, which puts slots 1 to 3 on three rows. Each KDOWN
  // then needs one row fewer, until slot 3 stands alone.
  draw_alarm_history_view(-1, 2, 3, 76, 28);
  draw_alarm_history_view(KDOWN, 2, 3, 76, 28);
  draw_alarm_history_view(KDOWN, 2, 3, 76, 28);
  ASSERT_EQ(alarm_history_view, 3);
  static char text[54 * 130 + 1];
  dump_screen_text(text, sizeof text);
  std::string screen = text;
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < screen.size(); at = end + 1) {
    end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    lines.push_back(screen.substr(at, end - at));
  }
  // An assertion that ends the test, because lines[5] is indexed below.
  ASSERT_GT(lines.size(), 5u) << screen;
  EXPECT_NE(lines[3].find("107"), std::string::npos) << screen;
  EXPECT_EQ(lines[4].find_first_not_of(' '), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5].find_first_not_of(' '), std::string::npos) << lines[5];
}

// Slot 2 takes its details from side index 1 and slot 3 from side index 2; column 2 prints as
// "length" and 12345 as 1.2345. Number and text fill 6 + 52 = 58 characters, so the date starts at
// 58. Slot 4 lies past the newest entry and returns 0.
TEST_F(alarm_pages, HistoryTransferLines) {
  alarm_history_index = 3;
  alarm_history[1] = 202;
  param_change_numbers[1] = 57;  // the side record lies one slot behind its entry
  param_change_old_values[1] = -12;
  alarm_history[2] = HISTORY_PARAMETER_CHANGED;
  offset_change_numbers[2] = 12;
  offset_change_columns[2] = 2;
  offset_change_old_values[2] = 12345;
  alarm_history[3] = HISTORY_WEAR_OFFSET_CHANGED;
  char line[alarm_history_line_size];

  format_alarm_history_line(1, line);
  EXPECT_EQ(std::string(line), "  202 SETTING CRC ERROR" + std::string(52 - 17, ' ') + " 12:00:00 01-01-1970");
  format_alarm_history_line(2, line);
  EXPECT_EQ(std::string(line).substr(0, 58), "  900 Par No.  57 has changed.  Val was         -12       ");
  EXPECT_EQ(std::string(line).substr(58), " 12:00:00 01-01-1970");
  format_alarm_history_line(3, line);
  EXPECT_EQ(std::string(line).substr(0, 58), "  958 Wear ofs  12 length changed.  Val was   1.2345      ");
  EXPECT_EQ(format_alarm_history_line(4, line), 0);
}

TEST_F(alarm_pages, HistoryDatesComeFromTheSlot) {
  clock_present = 1;
  alarm_history_index = 1;
  alarm_history[1] = 124;
  const uint8_t time[4] = {0, 14, 5, 9}, date[4] = {0, 3, 7, 24};
  std::memcpy(alarm_history_time[1], time, 4);
  std::memcpy(alarm_history_date[1], date, 4);
  char line[alarm_history_line_size];
  format_alarm_history_line(1, line);
  EXPECT_EQ(std::string(line).substr(58), " 14:05:09 03-07-2024");
  // The year byte also decides the century: 24 printed as 2024, 97 prints as 1997.
  alarm_history_date[1][3] = 97;
  format_alarm_history_line(1, line);
  EXPECT_EQ(std::string(line).substr(58), " 14:05:09 03-07-1997");
}

TEST_F(alarm_pages, DebugWordsNeedTheParameterLockOff) {
  type("TRAVOON");
  run_alarm_page_command();
  EXPECT_EQ(debug_display_mode, 25);
  EXPECT_EQ(input_line_length, 0);
  type("TRAVOOFF");
  run_alarm_page_command();
  EXPECT_EQ(debug_display_mode, 0);
  type("TRAVO");
  run_alarm_page_command();
  EXPECT_EQ(debug_display_mode, 25);
  setting(SETTING_PARAMETER_LOCK, 1);
  type("TRAVO");
  run_alarm_page_command();
  EXPECT_EQ(debug_display_mode, 25);
  debug_display_mode = 0;
}

TEST_F(alarm_pages, UpdateAndModelWordsNeedTheDebugMode) {
  type("UPDATE");
  run_alarm_page_command();
  EXPECT_EQ(alarm_page_view, 0);
  debug_display_mode = 25;
  char model[32];
  // The word to type comes from copy_model_name, so no model is spelled out here.
  copy_model_name(model, 3);
  type(model);
  machine_ready.store(1);
  run_alarm_page_command();
  EXPECT_STREQ(message_line_text, get_message_text(108));  // "SERVO IS ON!"
  type("UPDATE");
  run_alarm_page_command();
  EXPECT_EQ(alarm_page_view, ALARM_VIEW_UPDATE);
  debug_display_mode = 0;
}

TEST_F(alarm_pages, PageKeysBecomeThePendingKey) {
  // A result of 0 means the page used the key; otherwise the key itself comes back. The cast gives
  // the list one element type, which the range-for needs to deduce it.
  for (int16_t key : {KLEFT, KUP, KHOME, KZORIG, KWRITE, KCANCEL, KFUN1, KFUN3}) EXPECT_EQ(alarms_page_key(key), 0) << key;
  for (int16_t key : {int16_t('A'), KEND, KPUP, KRESET}) EXPECT_EQ(alarms_page_key(key), key) << key;
  EXPECT_EQ(messages_page_key('A'), 0);
  EXPECT_EQ(messages_page_key(KDELETE), 0);
  EXPECT_EQ(messages_page_key(KRESET), KRESET);
}

// While a typed number is waiting, the first arrow uses it up and stays on 204; the next one steps
// to 205. At 101 and 999 the arrows that would lead outward leave the number alone.
TEST_F(alarm_pages, ViewerTakesTheNumberTypedThenTheArrowDrawsIt) {
  alarm_page_view = ALARM_VIEW_VIEWER;
  type("204");
  draw_alarm_viewer(0, 2, 3, 76, 28);
  EXPECT_EQ(viewer_alarm_number, 204);
  draw_alarm_viewer(KDOWN, 2, 3, 76, 28);
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(viewer_alarm_number, 204);
  draw_alarm_viewer(KDOWN, 2, 3, 76, 28);
  EXPECT_EQ(viewer_alarm_number, 205);
  viewer_alarm_number = 101;
  draw_alarm_viewer(KUP, 2, 3, 76, 28);
  EXPECT_EQ(viewer_alarm_number, 101);
  viewer_alarm_number = 999;
  draw_alarm_viewer(KDOWN, 2, 3, 76, 28);
  EXPECT_EQ(viewer_alarm_number, 999);
}
