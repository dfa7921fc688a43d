// The network tab of the SETTINGS page, driven pass by pass through the
// settings page as the screen pass drives it, against a board whose class 'V'
// and list answers each test scripts: what the F4 load asks for and shows,
// how answers are stored, the refusals, the pending arrow choice and its
// blink, and both browsers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../pages/pages_fixture.h"
#include "../pages/settings_page_driver.h"
#include "diagnostics/online_monitor.h"
#include "emulator/file_server.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "pages/settings_page.h"
#include "screen/frame_buffer_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/network_settings.h"

namespace {

// A request as the board found it in the mailbox.
struct request {
  // The posted command byte. serve_one answers 'K' (one setting), 'a' (server list), '`' (share
  // list) and 'V' (the whole block); another byte is only recorded.
  char command;
  int setting;  // the letter of a 'K' request
  // In a request 1 marks a write. The same mailbox byte carries the setting number in the answer,
  // so it has to be copied before serve_one answers.
  int kind;
  // Sent beside the texts: for setting 17 it is 1 when the value is "ON" and 0 when it is "OFF".
  // In an answer the same byte holds the result, or the number of names in a list.
  int byte5;
  // Copies, not pointers, because the answer is written over the same mailbox bytes.
  std::string old_text, value;
};

// Fixture that plays the board on the test's own thread: a key pass posts a command, serve_one
// takes and answers it between passes, and a later pass reads the answer. Nothing runs
// concurrently, so a test can count passes and requests exactly and set tick_count by hand.
struct network_tab : pages_fixture, settings_page_driver {
  // The scripted board: values it keeps per setting, results per setting,
  // the names of a list answer.
  std::map<int, std::string> values;
  std::map<int, int> results;
  // At most 12 names of at most 16 characters, since serve_one copies them into a block of 12
  // cells of 16 bytes without checking.
  std::vector<std::string> list;
  // In the order the board took them. Tests that load first clear it, so that index 0 is the
  // request under test.
  std::vector<request> taken;

  // The table tests call this again for each row, so it must also undo what the row before left
  // behind: the script, the requests taken, the mailbox and the tab's words.
  void SetUp() override {
    pages_fixture::SetUp();
    values.clear();
    results.clear();
    list.clear();
    taken.clear();
    reset_network_settings_words();
    reset_network_tab_words();
    keypad_switch_word.store(KEYPAD_MEMORY_LOCK);  // unlocked
    memory_lock_armed = 0;
    fnc_active = 0;
    debug_display_mode = 0;
    file_board_version_major = 12;
    std::memset(file_device_mailbox, 0, sizeof file_device_mailbox);
    set_reply_code(0);
    // Server ready and block present, since the tab leaves its keys alone while network_ready is
    // 0.
    set_file_server_ready(1);
    network_ready = 1;
    message_line_text[0] = 0;
    open_settings_page();
    // Digits followed by KDOWN search the page by setting number, which puts the cursor on row 0;
    // the empty pass afterwards draws the tab there.
    type("900");   // the network page's first row
    pass(KDOWN);
    pass(0);
  }
  void TearDown() override {
    keypad_switch_word.store(0);
    debug_display_mode = 0;
    fnc_active = 0;
    set_file_server_ready(0);
  }

  // Fills the input line and its length directly instead of going through type(). The two must
  // agree, as the line is handed over as text plus length.
  void type_quietly(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static int16_t slot() { return settings_cursors[settings_group].slot; }
  // Moves one row per pass and ends with an empty pass that draws the new row. The input line must
  // be empty, because KDOWN with text in it searches instead of stepping, and the row must exist,
  // or the loop would not end.
  void to_row(int16_t row) {
    while (slot() < row) pass(KDOWN);
    while (slot() > row) pass(KUP);
    pass(0);
  }

  // The board takes a posted command and answers it as the scripted board.
  bool serve_one() {
    // 0 means that no command is waiting, so calling this on an idle mailbox changes nothing.
    const uint8_t c = mailbox_command();
    if (c == 0) return false;
    uint8_t* m = file_device_mailbox;
    // Taken before anything is answered: settings_old is both the request's first text and the
    // start of the answer's text.
    request r{char(c), m[mbox::request_letter], m[mbox::settings_kind], m[mbox::settings_byte],
              reinterpret_cast<const char*>(m + mbox::settings_old),
              reinterpret_cast<const char*>(m + mbox::settings_value)};
    taken.push_back(r);
    // Frees the mailbox; otherwise the next call would take the same command a second time.
    set_mailbox_command(0);
    if (c == 'K') {
      // A write is kept first and then answered like a read, so its answer carries the text just
      // written.
      if (r.kind == 1) values[r.setting] = r.value;
      std::memset(m + mbox::settings_old, 0, 256);
      // The answer names its setting here, where the request had its kind; the tab files the text
      // under this number.
      m[mbox::settings_kind] = uint8_t(r.setting);
      m[mbox::settings_byte] = uint8_t(results.count(r.setting) ? results[r.setting] : 0);
      // A setting the test did not script gets an empty entry from the map and is answered as
      // empty text, which is how the domain row comes to show stars.
      std::strcpy(reinterpret_cast<char*>(m + mbox::settings_old), values[r.setting].c_str());
      // Set last, after the data, because the tab takes no answer before it sees code 86.
      set_reply_code(86);
    } else if (c == 'a' || c == '`') {
      std::memset(m + mbox::settings_old, 0, 12 * 16);
      // Tells the two list answers apart: 88 for servers, 87 for shares.
      m[mbox::settings_kind] = c == 'a' ? 88 : 87;
      m[mbox::settings_byte] = uint8_t(list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        // Names are padded with blanks to 16 bytes and have no terminating zero, hence memcpy
        // rather than strcpy below.
        std::memset(m + mbox::settings_old + 16 * i, ' ', 16);
        std::memcpy(m + mbox::settings_old + 16 * i, list[i].data(), list[i].size());
      }
      set_reply_code(86);
    } else if (c == 'V') {
      // No reply code 86 here: the block is picked up by read_network_settings_reply, which run()
      // calls while network_ready is 0.
      m[mbox::network_mark] = 'N';  // the block again
    }
    return true;
  }
  // Passes with the board answering, until nothing is awaited.
  void run(int passes = 80) {
    // The board is served before each pass, so a command posted in one round is answered in the
    // next. The default of 80 rounds leaves about six for each of the 13 requests of an address
    // write followed by a full load.
    for (int i = 0; i < passes; ++i) {
      serve_one();
      if (!network_ready && get_file_server_ready()) read_network_settings_reply();
      pass(0);
    }
  }
  std::string settings_asked() {
    std::string s;
    // Gives for instance "1w 0 2 " for a write of setting 1 and reads of 0 and 2. List and block
    // requests are left out, so tests check those in taken.
    for (const request& r : taken)
      if (r.command == 'K') s += std::to_string(r.setting) + (r.kind == 1 ? "w " : " ");
    return s;
  }

  // The text cells of row's value, trailing blanks cut.
  std::string value_text(int16_t row) {
    const window_rec& w = settings_tabs.window;
    // Pixel position of the value column, turned into text cells 8 wide and 14 high below. Row 7,
    // for example, starts 40 + 14 * 7 = 138 pixels below the client area's top.
    const int px = rec->x + w.client_x0 + 395, py = rec->y + w.client_y0 + 40 + 14 * row;
    std::string s(&screen_text_map[py / 14][px / 8], 15);
    while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
    return s;
  }
  std::string note_text() {
    const window_rec& w = settings_tabs.window;
    // The note line under the rows. 60 cells hold the longest note checked here, which has 55
    // characters.
    const int px = rec->x + w.client_x0 + 20, py = rec->y + w.client_y0 + 320;
    std::string s(&screen_text_map[py / 14][px / 8], 60);
    while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
    return s;
  }
  static std::string message() { return message_line_text; }
  // Unlike value_text this keeps trailing blanks, so a test can also prove that an area was wiped.
  static std::string cells(int col, int row, int n) { return std::string(&screen_text_map[row][col], size_t(n)); }
};

TEST_F(network_tab, CaptionsHelpLinesAndHeadingShow) {
  EXPECT_EQ(network_selected_row, 0);
  const std::string text = pages_test::screen_text();
  for (const char* caption : {" 900 CNC NETWORK NAME", " 901 OBTAIN ADDRESS AUTOMATICALLY", " 907 REMOTE SERVER NAME",
                              " 911 ACCESS TO CNC SHARE", " 915 NET SHARE ENABLED",
                              "PRESS UP AND DOWN CURSOR TO MOVE BETWEEN SETTINGS",
                              "F4 TO REFRESH SETTINGS, PRESS WRITE/ENTER TO CHANGE"})
    EXPECT_NE(text.find(caption), std::string::npos) << caption;
  to_row(7);
  EXPECT_STREQ(get_network_row_group_text(), " - REMOTE SHARE SETUP");
  EXPECT_STREQ(get_network_row_prompt(), " ENTER TEXT");
  EXPECT_NE(pages_test::screen_text().find("NETWORK - REMOTE SHARE SETUP"), std::string::npos);
  EXPECT_STREQ(get_network_row_caption(11), "ACCESS TO CNC SHARE");
  // Rows run from 0 to 15 (settings 900 to 915); a row past the end gives an empty caption, not a
  // null pointer.
  EXPECT_STREQ(get_network_row_caption(16), "");
  // The settings page's search by name finds a row by its caption.
  type("GATEWAY");
  pass(KDOWN);
  pass(0);
  EXPECT_EQ(network_selected_row, 4);
}

TEST_F(network_tab, F4ReadsTheTwelveSettingsInOrderAndShowsThem) {
  struct row {
    const char* name;
    const char* manual;  // the board's setting 1
    // Setting numbers, not rows. The two differ: row 7 shows setting 8, row 8 setting 11, row 11
    // setting 12 and row 5 setting 18.
    const char* asked;
    const char* ip_row;
  } rows[] = {
      {"manual address", "1", "0 2 3 4 5 6 8 9 10 11 12 18 ", "192.168.1.10"},
      {"automatic address: rows 2 to 4 are not read", "0", "0 5 6 8 9 10 11 12 18 ", "********"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts each case afresh; otherwise settings_asked() would still list the requests of the
    // case before.
    SetUp();
    values = {{0, "MILL7"}, {1, r.manual}, {2, "192 168 1 10"}, {8, "server"}, {9, "username"},
              {10, "secret"}, {11, "pathname"}, {12, "REMARK"}, {18, "10 0 0 1"}};
    // The address choice is written once, which starts the F4 load itself.
    network_address_manual = int16_t(r.manual[0] - '0');
    // The load does not ask for setting 1. Whether 2, 3 and 4 are read follows from
    // network_address_manual as set above, not from the scripted value.
    pass(KFUN4);
    run();
    EXPECT_EQ(settings_asked(), r.asked);
    EXPECT_EQ(value_text(0), "MILL7");
    EXPECT_EQ(value_text(2), r.ip_row);
    EXPECT_EQ(value_text(7), "server");
    EXPECT_EQ(value_text(9), "username");
    EXPECT_EQ(value_text(10), "********");  // PASSWORD outside the debug display mode
    EXPECT_EQ(value_text(8), "pathname");
    EXPECT_EQ(value_text(11), "OFF");       // "REMARK" stands for the first access choice
    EXPECT_EQ(value_text(5), "10.0.0.1");   // DNS SERVER on a board of version 10 or later
    EXPECT_EQ(value_text(6), "********");   // no domain answered
    EXPECT_EQ(network_load_index, network_load_idle);
  }
}

// Writes the answers into the mailbox by hand, without serve_one, to try single texts, results and
// board versions. Only the first three blanks of an address become dots, so "255 255 255 0 x"
// keeps its fourth.
TEST_F(network_tab, AnswersAreStoredByTheirRules) {
  struct row {
    const char* name;
    uint8_t board;
    uint8_t kind;
    // 0 is success. Another result puts a message on the message line, 3 giving "FILE NOT FOUND".
    int8_t result;
    const char* text;
    int16_t setting;   // where the text lands
    const char* stored;
    const char* message;
  } rows[] = {
      {"IP address", 12, 2, 0, "192 168 1 10", 2, "192.168.1.10", ""},
      {"only the first three blanks", 12, 3, 0, "255 255 255 0 x", 3, "255.255.255.0 x", ""},
      {"DNS on board 10", 10, 18, 0, "10 0 0 1", 18, "10.0.0.1", ""},
      {"DNS on board 9 keeps its blanks", 9, 18, 0, "10 0 0 1", 18, "10 0 0 1", ""},
      {"REMARK is the first access choice", 12, 12, 0, "REMARK", 12, "OFF ", ""},
      {"other access texts stay", 12, 12, 0, "FULL", 12, "FULL", ""},
      {"a failed read", 12, 9, 3, "", 9, "", "FILE NOT FOUND"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    file_board_version_major = r.board;
    // Together with the posted 'K' this makes the tab believe it is waiting for a setting, though
    // no request was sent.
    network_setting_pending = 1;
    network_posted_command = 'K';
    EXPECT_EQ(read_network_setting_reply(), network_no_answer);  // nothing before reply 86
    file_device_mailbox[mbox::settings_kind] = r.kind;
    file_device_mailbox[mbox::settings_byte] = uint8_t(r.result);
    std::strcpy(reinterpret_cast<char*>(file_device_mailbox + mbox::settings_old), r.text);
    set_reply_code(86);
    pass(0);
    EXPECT_EQ(network_setting_pending, 0);
    // Reading an answer also clears its code, so that the same answer is not taken twice.
    EXPECT_EQ(file_server_reply_code.load(), 0);
    EXPECT_STREQ(network_setting_text[r.setting], r.stored);
    EXPECT_EQ(message(), r.message);
  }
}

TEST_F(network_tab, RefusedWritesSendNothing) {
  struct row {
    const char* name;
    int16_t row;
    // The long address has 17 characters, two more than the longest dotted address of four
    // numbers.
    const char* typed;
    bool locked, automatic;
    const char* message;
  } rows[] = {
      {"address row while automatic", 2, "10.0.0.5", false, true, ""},
      {"gateway row while automatic", 4, "10.0.0.1", false, true, ""},
      {"text too long for an address", 2, "192.168.100.100.1", false, false, "TEXT TOO LONG"},
      {"memory lock", 7, "OTHER", true, false, "FUNCTION LOCKED"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    network_address_manual = r.automatic ? 0 : 1;
    memory_lock_armed = r.locked ? 1 : 0;
    // The lock refuses only with both parts in place: memory_lock_armed set and the keypad switch
    // word without KEYPAD_MEMORY_LOCK.
    keypad_switch_word.store(r.locked ? 0 : KEYPAD_MEMORY_LOCK);
    to_row(r.row);
    type_quietly(r.typed);
    pass(KWRITE);
    // Gives the board four chances to take a request, so a write that slipped through would show
    // up in settings_asked().
    run(4);
    EXPECT_EQ(settings_asked(), "");
    // The typed text is dropped even when the write is refused.
    EXPECT_EQ(input_line_length, 0);
    EXPECT_EQ(message(), r.message);
  }
  // Automatic: the address rows show stars whatever the board keeps.
  EXPECT_EQ(value_text(2), "********");
}

TEST_F(network_tab, WrittenServerNameGoesOutWithTheShareBeside) {
  values[11] = "pathname";
  // Loads the tab without a key, so that the share path is known before the server name is
  // written.
  network_load_index = network_load_requested;
  set_network_tab_refresh(-1);
  run();
  taken.clear();
  to_row(7);
  type_quietly("ATLAS");
  pass(KWRITE);
  run(6);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].command, 'K');
  // Still readable after the answer, because serve_one clears only the command byte and not the
  // class.
  EXPECT_EQ(file_device_mailbox[mbox::request_class], 'V');
  EXPECT_EQ(taken[0].setting, 8);
  EXPECT_EQ(taken[0].kind, 1);
  EXPECT_EQ(taken[0].value, "ATLAS");
  // For this setting the first text is the share path, not the former server name: the two go out
  // together.
  EXPECT_EQ(taken[0].old_text, "pathname");
  EXPECT_EQ(value_text(7), "ATLAS");
  EXPECT_EQ(note_text(), "");  // board 12 acts at once
}

TEST_F(network_tab, PowerUpSettingsNoteOnBoardsBelow12) {
  file_board_version_major = 11;
  type_quietly("MILL7");
  pass(KWRITE);
  run(4);
  EXPECT_EQ(note_text(), "SETTINGS ACTIVE ON NEXT POWER UP");
}

TEST_F(network_tab, PasswordShowsOnlyInTheDebugDisplayMode) {
  std::strcpy(network_setting_text[10], "secret");
  set_network_tab_refresh(-1);
  pass(0);
  EXPECT_EQ(value_text(10), "********");
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  set_network_tab_refresh(-1);
  pass(0);
  EXPECT_EQ(value_text(10), "secret");
}

TEST_F(network_tab, FncModeLeavesTheKeysToThePage) {
  fnc_active = 1;
  set_network_tab_refresh(-1);
  pass(0);
  EXPECT_EQ(note_text(), "Network settings not available in FNC mode");
  // A key that comes back unchanged was not taken by the tab and is left to the settings page.
  for (int16_t key : {KWRITE, KFUN4, KRIGHT}) EXPECT_EQ(handle_network_settings_key(key), key);
  type_quietly("ATLAS");
  pass(KWRITE);
  run(4);
  EXPECT_EQ(settings_asked(), "");
  // The page's own moves still work.
  clear_input_line();
  pass(KDOWN);
  pass(0);
  EXPECT_EQ(network_selected_row, 1);
}

TEST_F(network_tab, KeysWaitWhileTheBlockIsAwaited) {
  network_ready = 0;
  // Far enough ahead that the wait cannot run out during the test, which does not advance the
  // ticks.
  network_reply_deadline = tick_count.load() + 3600;
  set_network_tab_refresh(-1);
  pass(0);
  EXPECT_EQ(note_text(), "WAITING FOR COMMUNICATIONS COMPUTER TO FINISH LOADING..");
  EXPECT_EQ(handle_network_settings_key(KFUN4), KFUN4);
  network_ready = 1;
  pass(0);
  EXPECT_EQ(note_text(), "");
}

TEST_F(network_tab, AccessChoiceCyclesBlinksAndIsWrittenOrDropped) {
  // The stored form has a trailing blank, as the "REMARK" answer produces it; value_text cuts it
  // off.
  std::strcpy(network_setting_text[12], "OFF ");
  to_row(11);
  tick_count.store(1000);
  // With no choice pending (-1) the first KRIGHT picks index 0, so "OFF" comes first although the
  // setting already is "OFF". Five presses give 0, 1, 2, 0, 1 and end on "READ".
  const char* cycle[] = {"OFF", "READ", "FULL", "OFF", "READ"};
  for (const char* expected : cycle) {
    pass(KRIGHT);
    pass(0);
    EXPECT_EQ(value_text(11), expected);
  }
  EXPECT_EQ(settings_asked(), "");  // arrows choose locally
  // The blink: every 20 ticks the value is drawn highlighted, then plain.
  const window_rec& w = settings_tabs.window;
  auto highlighted = [&] {
    return pixels_of(rec, w.client_x0 + 395, w.client_y0 + 40 + 14 * 11, 40, 14, 10) > 0;
  };
  std::vector<bool> phases;
  for (int step = 0; step < 4; ++step) {
    // 20 ticks are enough for a change, and the 5 that follow are not. The next step then comes 25
    // ticks after the last change, so each step flips the value exactly once.
    tick_count.fetch_add(20);
    pass(0);
    phases.push_back(highlighted());
    tick_count.fetch_add(5);
    pass(0);
    EXPECT_EQ(highlighted(), phases.back()) << "no change within 20 ticks";
  }
  EXPECT_NE(phases[0], phases[1]);
  EXPECT_NE(phases[1], phases[2]);
  EXPECT_NE(phases[2], phases[3]);
  // KWRITE writes the choice.
  pass(KWRITE);
  run(4);
  EXPECT_EQ(settings_asked(), "12w ");
  EXPECT_EQ(taken[0].value, "READ");
  EXPECT_EQ(network_pending_access, -1);
  // Another key drops a new choice.
  pass(KLEFT);
  // From no choice, KLEFT goes to the last index, the mirror image of KRIGHT starting at 0.
  EXPECT_EQ(network_pending_access, 2);
  pass(KDOWN);
  EXPECT_EQ(network_pending_access, -1);
}

TEST_F(network_tab, AddressChoiceWriteStartsTheLoad) {
  values = {{1, "1"}, {2, "10 1 1 7"}};
  to_row(1);
  EXPECT_EQ(value_text(1), "ON");
  pass(KRIGHT);
  pass(0);
  EXPECT_EQ(value_text(1), "OFF");
  pass(KWRITE);
  run();
  // The write goes out first and the twelve reads follow, with 2, 3 and 4 among them because the
  // address is now manual. Setting 1 is not read back.
  EXPECT_EQ(settings_asked(), "1w 0 2 3 4 5 6 8 9 10 11 12 18 ");
  // The row asks for an automatic address while the setting stores manual, so "OFF" on the screen
  // is sent as "1".
  EXPECT_EQ(taken[0].value, "1");
  EXPECT_EQ(network_address_manual, 1);
  EXPECT_EQ(value_text(2), "10.1.1.7");
}

TEST_F(network_tab, DeviceSwitchesFlipAndTheLinkedOnesGoOut) {
  struct row {
    int16_t row;
    const char* shown;
    // Row 12 changes only on the control and sends nothing. Rows 13 and 15 send setting 15 or 17
    // as soon as the arrow is pressed, without KWRITE.
    const char* asked;
    int byte5;
    // Where the switch state travels depends on the row: row 13 sends it as the first text, with
    // the text of setting 13 as the value, while row 15 sends it as the value.
    const char* old_text;
    const char* value;
  } rows[] = {
      {12, "OFF", "", 0, "", ""},
      {13, "OFF", "15w ", 0, "OFF", "DRIVE"},
      {15, "OFF", "17w ", 0, "WASTE", "OFF"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.row);
    SetUp();
    std::strcpy(network_setting_text[13], "DRIVE");
    to_row(r.row);
    EXPECT_EQ(value_text(r.row), "ON");
    pass(KRIGHT);
    run(4);
    EXPECT_EQ(value_text(r.row), r.shown);
    EXPECT_EQ(settings_asked(), r.asked);
    if (!taken.empty()) {
      EXPECT_EQ(taken[0].byte5, r.byte5);
      EXPECT_EQ(taken[0].old_text, r.old_text);
      EXPECT_EQ(taken[0].value, r.value);
    }
  }
  // Turning NET SHARE ENABLED on again marks byte 5.
  pass(KRIGHT);
  run(4);
  EXPECT_EQ(taken.back().byte5, 1);
  EXPECT_EQ(taken.back().value, "ON");
}

TEST_F(network_tab, ServerBrowserPagesAndStops) {
  file_board_version_major = 11;
  std::strcpy(network_setting_text[18], "10 0 0 1");
  list = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"};
  to_row(7);
  pass(KWRITE);  // empty: the server list instead of a write
  EXPECT_EQ(message(), "LOADING...");
  run(3);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken[0].command, 'a');
  EXPECT_EQ(taken[0].old_text, "10 0 0 1");
  // The index of the first name wanted, as text; the first page starts at 0.
  EXPECT_EQ(taken[0].value, "0");
  EXPECT_EQ(network_server_browser, 2);
  EXPECT_EQ(network_server_count, 5);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(cells(31, 13, 15), "Network Servers");
  EXPECT_EQ(cells(68, 13, 11), "CANCEL-Exit");
  EXPECT_EQ(cells(32, 15, 5), "ALPHA");
  EXPECT_EQ(cells(48, 15, 4), "ECHO");
  for (int i = 5; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(network_server_names[i]), std::string(16, ' '));
    EXPECT_EQ(cells(32 + 16 * (i / 4), 15 + i % 4, 16), std::string(16, ' '));
  }
  for (int k = 0; k < 8; ++k) pass(KDOWN);
  EXPECT_EQ(network_server_index, 4) << "KDOWN stops on the fifth name";
  // Five names do not fill the page of 12, so running past the end must not ask for another.
  EXPECT_EQ(taken.size(), 1u);
  // KWRITE takes the name into REMOTE SERVER NAME.
  pass(KWRITE);
  run(4);
  EXPECT_EQ(network_server_browser, 0);
  EXPECT_EQ(settings_asked(), "8w ");
  EXPECT_EQ(taken.back().value, "ECHO");
  EXPECT_STREQ(network_setting_text[8], "ECHO");
}

TEST_F(network_tab, FullServerPageAsksForTheNextOnKdown) {
  file_board_version_major = 11;
  for (int i = 0; i < 12; ++i) list.push_back("HOST" + std::to_string(i));
  to_row(7);
  pass(KWRITE);
  run(3);
  ASSERT_EQ(network_server_browser, 2);
  // Eleven steps lead from index 0 to 11, the last name of the page, still without a new request.
  for (int k = 0; k < 11; ++k) pass(KDOWN);
  EXPECT_EQ(network_server_index, 11);
  EXPECT_EQ(taken.size(), 1u);
  list = {"HOST12"};
  // Stepping past a full page closes the browser until the next page arrives, and the request
  // carries 12 as its first index.
  pass(KDOWN);
  EXPECT_EQ(network_server_browser, 0);
  EXPECT_EQ(message(), "LOADING...");
  run(3);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[1].command, 'a');
  EXPECT_EQ(taken[1].value, "12");
  EXPECT_EQ(network_server_browser, 2);
  // The index counts through all pages, while the cell comes from the place within the page: 12 is
  // drawn where 0 was.
  EXPECT_EQ(network_server_index, 12);
  EXPECT_EQ(cells(32, 15, 6), "HOST12");
  // KUP across the boundary asks for the page before.
  pass(KUP);
  run(3);
  // Only the request matters here: the page before 12 starts at 12 - 12 = 0. The script still
  // answers with "HOST12".
  EXPECT_EQ(taken.back().value, "0");
}

TEST_F(network_tab, ShareBrowserWritesThePathAndAsksForTheBlock) {
  std::strcpy(network_setting_text[8], "ATLAS");
  list = {"CNCSHARE", "PROGRAMS"};
  to_row(8);
  pass(KWRITE);
  run(3);
  ASSERT_EQ(network_share_browser, 2);
  EXPECT_EQ(taken[0].command, '`');
  // The share list is asked of the server named in setting 8, which also heads the window.
  EXPECT_EQ(taken[0].old_text, "ATLAS");
  EXPECT_EQ(cells(31, 13, 21), "ATLAS - Shared Drives");
  pass(KDOWN);
  pass(KWRITE);
  run(8);
  EXPECT_EQ(network_share_browser, 0);
  // At least three requests in this order: the list, the write of the chosen share to setting 11,
  // then the block.
  ASSERT_GE(taken.size(), 3u);
  EXPECT_EQ(taken[1].command, 'K');
  EXPECT_EQ(taken[1].setting, 11);
  EXPECT_EQ(taken[1].value, "PROGRAMS");
  EXPECT_EQ(taken[2].command, 'V') << "the block is asked for once the write is answered";
  EXPECT_EQ(network_ready, 1);
  EXPECT_EQ(message(), "DISK DONE");
}

TEST_F(network_tab, EmptyListOpensNoNameAndCancelCloses) {
  to_row(8);
  pass(KWRITE);
  run(3);
  // State 2 means that the list is open, even with no names in it; 0 is closed.
  ASSERT_EQ(network_share_browser, 2);
  EXPECT_EQ(network_share_count, 0);
  EXPECT_EQ(message(), "") << "an empty list is no failure";
  pass(KWRITE);  // nothing to take
  EXPECT_EQ(network_share_browser, 0);
  run(3);
  EXPECT_EQ(settings_asked(), "");
  pass(KWRITE);
  run(3);
  ASSERT_EQ(network_share_browser, 2);
  pass(KCANCEL);
  EXPECT_EQ(network_share_browser, 0);
  EXPECT_EQ(cells(31, 13, 15), std::string(15, ' '));
}

TEST_F(network_tab, F1ShowsLoadingThenDiskDone) {
  pass(KFUN1);
  pass(0);
  EXPECT_EQ(message(), "LOADING...");
  // Drops to 0 when the block is asked for and returns to 1 once run() has read the board's
  // answer.
  EXPECT_EQ(network_ready, 0);
  run(4);
  EXPECT_EQ(network_ready, 1);
  EXPECT_EQ(message(), "DISK DONE");
}

// The tab with a blinking access choice, kept as a golden picture (MILL).
TEST_F(network_tab, GoldenTabWithABlinkingChoice) {
  values = {{0, "MILL7"}, {8, "server"}, {9, "username"}, {11, "pathname"}, {12, "REMARK"}};
  pass(KFUN4);
  run();
  to_row(11);
  // A fixed tick count makes the blink phase, and with it the picture, the same on each run.
  tick_count.store(5000);
  pass(KRIGHT);
  // The second press moves the choice from "OFF" to "READ".
  pass(KRIGHT);
  pass(0);
  tick_count.fetch_add(20);
  pass(0);  // the plain phase
  const window_rec& w = settings_tabs.window;
  const int x = rec->x + w.x0, y = rec->y + w.y0, width = w.x1 - w.x0 + 1, height = 340;
  const std::string path = pages_test::save_region("network_tab_blink", x, y, width, height);
  EXPECT_FALSE(path.empty());
  const uint64_t hash = pages_test::region_hash(x, y, width, height);
  // The hash is compared only in the mill build; elsewhere the test just checks that the picture
  // could be saved.
  if constexpr (is_mill) {
    EXPECT_EQ(hash, 9149337173976307226ull) << hash << " " << path;
  }
}

}  // namespace
