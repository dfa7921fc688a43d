// The device manager page: the list keys, the runner of the resumable file
// operations, the selection buffer and its UNDO copy, the summary and
// directory texts, and the USB media state against a scripted board.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "../program/program_store_support.h"
#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "emulator/file_server.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "screen/popups.h"
#include "screen/graphics_driver.h"
#include "screen/status_bar.h"
#include "screen/tab_lists.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/serial_transfer.h"

namespace {

// Builds on the executive fixture and puts the global state the page reads back to a known start
// before a test: empty program memory, input line, alarms and device lists, with board type 2 at
// version 12.1. The tests then call page functions directly and read the same globals back, so a
// global that a new test changes needs its reset here or in the test. The USB tests derive from
// this fixture and change the board type and version after this setup has run.
struct DeviceManager : exec_core_test {
  std::unique_ptr<slow_ticker> clock = std::make_unique<slow_ticker>();  // for the program store's waits
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    init_graphics(1);
    set_metric(false);
    set_macro_option(true);
    program_memory_size = default_program_memory_size();
    std::memset(program_flags, 0, sizeof program_flags);
    screen_line_count = 0;
    cursor_line = 0;
    clear_input_line();
    clear_program_memory();
    directory_checked = 0;
    clear_alarms();
    // The runner drops a running operation while this word is set, so a value left at -1 would end
    // the scripted operations of later tests.
    reset_abort_word.store(0);
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    build_device_tabs(-1);  // the strip's window, where the marks are drawn
    reset_device_lists();
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  static std::string message() { return message_line_text; }
  // Walks the selection the way its users do: 1 starts at the first selected file, 2 continues
  // from the last one found, and -1 ends the walk. The null argument skips the file size.
  static std::vector<std::string> selected_names() {
    std::vector<std::string> out;
    char name[selection_name_size];
    for (int16_t k = next_selected_file(1, name, nullptr); k != -1; k = next_selected_file(2, name, nullptr))
      out.push_back(name);
    return out;
  }
};

// --- selection buffer ---

TEST_F(DeviceManager, FullBufferRefusesEveryRowAndStaysAsItWas) {
  char name[16];
  for (int16_t i = 0; i < selection_slot_count; ++i) {
    std::snprintf(name, sizeof name, "F%03d.NC", i);
    // Spreads the files over pages of 23 rows, so that no two share a position. File 30 gets page
    // start 23 and row 7, and file 127, the last one, gets page start 115 and row 12.
    ASSERT_EQ(toggle_file_selection(DEVICE_HARD_DRIVE, "", int16_t(i - i % 23), int16_t(i % 23), name, 4, 1), 0);
  }
  EXPECT_EQ(get_selection_count(), 128);
  // Empties the message line, so the text checked below can only come from the refusal.
  show_message("", 0);
  // A new file and one already selected are both refused.
  EXPECT_EQ(toggle_file_selection(DEVICE_HARD_DRIVE, "", 138, 0, "NEW.NC", 4, 1), -1);
  EXPECT_EQ(message(), "SEL BUF FULL");
  // With a free slot this call would toggle the file off. The full buffer is tested before the
  // toggle, so the count stays at 128 instead of falling to 127.
  EXPECT_EQ(toggle_file_selection(DEVICE_HARD_DRIVE, "", 0, 5, "F005.NC", 4, 1), -1);
  EXPECT_EQ(get_selection_count(), 128);
  EXPECT_EQ(selected_names().size(), 128u);
}

TEST_F(DeviceManager, AnotherDirectoryStartsANewSelectionAndUndoBringsTheOldOne) {
  for (int16_t r = 1; r <= 3; ++r) toggle_file_selection(DEVICE_HARD_DRIVE, "", 0, r, ("A" + std::to_string(r)).c_str(), 1, 1);
  toggle_file_selection(DEVICE_HARD_DRIVE, "", 0, 2, "A2", 1, 1);  // toggled off again
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"A1", "A3"}));
  // A selection belongs to one directory. The first file from another one moves A1 and A3 to the
  // UNDO copy and starts again with B1 alone.
  toggle_file_selection(DEVICE_HARD_DRIVE, "SUB\\", 0, 1, "B1", 1, 1);
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"B1"}));
  EXPECT_STREQ(get_selection_directory(), "SUB\\");
  restore_file_selection();  // UNDO with the new selection emptied first by the page
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"A1", "A3"}));
  EXPECT_STREQ(get_selection_directory(), "");
  // UNDO on the listing: a selection is emptied, an empty one comes back.
  ASSERT_EQ(handle_device_list_key(KUNDO), 1);
  EXPECT_EQ(get_selection_count(), 0);
  ASSERT_EQ(handle_device_list_key(KUNDO), 1);
  EXPECT_EQ(get_selection_count(), 2);
}

// The limit is 81 characters: a name of 82 is refused as a whole, because a shortened name could
// point at a different file. A name holding a parent directory step is refused with the same
// message.
TEST_F(DeviceManager, SelectedNamesStayWholeOrAreRefused) {
  const std::string longest(81, 'L');
  struct {
    std::string name;
    int16_t result;
  } table[] = {
      {"MY PART.NC", 0},             // a blank is part of the name
      {longest, 0},                  // the longest name a slot holds
      {longest + "X", -1},           // one more: refused, never cut
      {"..\\OUT.NC", -1},            // would leave the directory
  };
  for (const auto& row : table) {
    // Without this the file accepted in the row before would still be selected, and the zero count
    // expected after a refusal would fail.
    clear_file_selection();
    show_message("", 0);
    EXPECT_EQ(toggle_file_selection(DEVICE_USB, "", 0, 1, row.name.c_str(), 0, 0), row.result) << row.name;
    if (row.result == 0) {
      EXPECT_EQ(selected_names(), std::vector<std::string>{row.name});
    } else {
      EXPECT_EQ(message(), "FILE NAME INVALID");
      EXPECT_EQ(get_selection_count(), 0);
    }
  }
}

TEST_F(DeviceManager, SelectAllOnAPartlySelectedMemoryListingToggles) {
  for (int32_t n : {5, 6, 7}) ASSERT_EQ(add_program(n, {"G00 X1."}), 0);
  read_device_listing(DEVICE_MEMORY, &device_lists[DEVICE_MEMORY], device_page_rows, 0);
  // Rows: "..", O00000 (the store's own), O00005, O00006, O00007, " ALL ".
  device_lists[DEVICE_MEMORY].cursor_row = 3;  // O00006, as WRITE names it
  ASSERT_EQ(handle_device_list_key(KWRITE), 1);
  // WRITE takes the name from the listing row, with leading zeros and a blank behind it, while
  // select-all stores plain numbers such as \"5\". The next key must still see both forms as the
  // same program, or O00006 would end up selected twice instead of toggled off.
  EXPECT_EQ(selected_names(), std::vector<std::string>{"00006 "});
  ASSERT_EQ(handle_device_list_key(KSELECT_ALL), 1);
  std::vector<std::string> names = selected_names();
  // Sorted because the check is about which programs are selected, not about the slots they landed
  // in.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0", "5", "7"}));  // O00006 toggled off, the others on
}

TEST_F(DeviceManager, MarksFollowTheSelectionAndTheActiveRow) {
  toggle_file_selection(DEVICE_HARD_DRIVE, "", 0, 3, "X.NC", 1, 0);
  // A selected row answers 0xFF and an unselected one 0, which lets the value serve as a mark as
  // well as a condition.
  EXPECT_EQ(is_key_selected(3), 0xFF);
  EXPECT_EQ(is_key_selected(4), 0);
  set_active_program(DEVICE_MEMORY, 2, "", "");
  EXPECT_EQ(get_active_program_row(), 2);
  char out[96];
  // The result tells the kind of row, -1 for a directory and 0 for a file, while the name alone is
  // copied out without the padding, the size or the date.
  EXPECT_EQ(split_listing_name("DIRA       <DIR>  01-01-2026", out), -1);
  EXPECT_STREQ(out, "DIRA");
  EXPECT_EQ(split_listing_name("F.NC 12", out), 0);
  EXPECT_STREQ(out, "F.NC");
}

TEST_F(DeviceManager, GlyphPaintersSetAndEraseTheirBits) {
  reset_viewport();
  set_foreground(9);
  set_background(200);
  uint8_t rows8[14] = {};
  rows8[0] = 0x81;  // the leftmost and the rightmost pixel of the first row
  // The fourth argument switches from pixels to character cells of 8 by 14: column 2 and row 1
  // become x = 2 * 8 = 16 and y = 1 * 14 = 14. The bits of 0x81 then fall on x = 16 and x = 23.
  paint_glyph_8(rows8, 2, 1, 1, 0, 0);  // in cells: (16, 14)
  EXPECT_EQ(get_pixel(16, 14), 9);
  EXPECT_EQ(get_pixel(23, 14), 9);
  EXPECT_EQ(get_pixel(17, 14), 200);  // a clear bit is erased
  // Here the position is in pixels, so 16, 14 names the same place as cell 2, 1 above.
  paint_glyph_8(rows8, 16, 14, 0, -1, 0);  // erase the whole glyph
  EXPECT_EQ(get_pixel(16, 14), 200);
  uint16_t rows16[14] = {};
  // The top bit of the second row is the leftmost pixel one line down, at (100, 101) once painted.
  rows16[1] = 0x8000;
  set_foreground(9);
  // Puts the background colour under the one pixel that the inverted glyph must leave alone, so
  // its value of 200 afterwards has a known source.
  erase_pixel(100, 101);
  // Inversion turns the second row from 0x8000 into 0x7FFF, which leaves x = 100 clear and sets x
  // = 101 to 115. The empty first row becomes 0xFFFF, so (115, 100) is painted too.
  paint_glyph_16(rows16, 100, 100, 0, 0, -1, -1);  // inverted, the background left
  EXPECT_EQ(get_pixel(100, 101), 200);  // the set bit became clear and was left alone
  EXPECT_EQ(get_pixel(101, 101), 9);
  EXPECT_EQ(get_pixel(115, 100), 9);
}

// --- list keys ---

TEST_F(DeviceManager, EndPutsTheCursorOnTheLastEntry) {
  // The last entry has index entries - 1, split into a page start in steps of 23 and a row. 30
  // entries give 29 = 23 + 6. The exact multiples 46 and 23 must stop on row 22 of the last filled
  // page and not open an empty one.
  struct {
    int16_t entries, top, row;
  } table[] = {{46, 23, 22}, {30, 23, 6}, {23, 0, 22}, {5, 0, 4}};
  current_device = DEVICE_HARD_DRIVE;
  for (const auto& row : table) {
    device_lists[DEVICE_HARD_DRIVE].entry_count = row.entries;
    device_lists[DEVICE_HARD_DRIVE].page_start = 0;
    device_lists[DEVICE_HARD_DRIVE].cursor_row = 0;
    // The result tells how much has changed: 2 when the page start moved and the listing needs
    // other rows, 1 when only the cursor moved.
    EXPECT_EQ(handle_device_list_key(KEND), row.top ? 2 : 1) << row.entries;
    EXPECT_EQ(device_lists[DEVICE_HARD_DRIVE].page_start, row.top) << row.entries;
    EXPECT_EQ(device_lists[DEVICE_HARD_DRIVE].cursor_row, row.row) << row.entries;
  }
}

TEST_F(DeviceManager, UpAndPageUpOnTheFirstRowLeaveTheListing) {
  current_device = DEVICE_HARD_DRIVE;
  device_lists[DEVICE_HARD_DRIVE].entry_count = 5;
  for (int16_t key : {KUP, KPUP}) {
    device_lists[DEVICE_HARD_DRIVE].cursor_row = 0;
    EXPECT_EQ(handle_device_list_key(key), 0);
    // The request to leave is taken by reading it: the first call returns -1 and clears it, so the
    // second finds 0. Without that the page would leave the listing again on a later pass.
    EXPECT_EQ(request_leave_list(1), -1) << key;
    EXPECT_EQ(request_leave_list(1), 0);
  }
  device_lists[DEVICE_HARD_DRIVE].cursor_row = 3;
  // PAGE UP leaves only from row 0. From row 3 it first goes to the top and makes no request.
  EXPECT_EQ(handle_device_list_key(KPUP), 1);  // first to row 0
  EXPECT_EQ(device_lists[DEVICE_HARD_DRIVE].cursor_row, 0);
  EXPECT_EQ(request_leave_list(1), 0);
  // The cursor is on row 0 here, where UP would ask to leave if no program were running.
  cycle_running = 1;  // a running program keeps the listing open
  EXPECT_EQ(handle_device_list_key(KUP), 0);
  EXPECT_EQ(request_leave_list(1), 0);
  cycle_running = 0;
}

TEST_F(DeviceManager, F4OnMemoryIsNotAvailable) {
  current_device = DEVICE_MEMORY;
  EXPECT_EQ(handle_device_list_key(KFUN4), 0);
  EXPECT_EQ(message(), "NOT AVAILABLE");
  EXPECT_STREQ(device_hint_text, "Can't do Save or Load of data from Memory.");
  EXPECT_EQ(handle_device_list_key(KINSERT), 0);  // nothing typed
  EXPECT_EQ(message(), "NO INPUT");
}

TEST_F(DeviceManager, MemorySummaryCountsPrograms) {
  char text[96];
  // The number passed in is one more than the programs reported: 2 gives one program, 1 gives none
  // and 4 gives three. Only the start of the text is compared, since the rest depends on the free
  // memory.
  format_memory_summary(text, sizeof text, 2);
  EXPECT_EQ(std::string(text).substr(0, 12), "   1 PROGRAM");
  format_memory_summary(text, sizeof text, 1);
  EXPECT_EQ(std::string(text).substr(0, 12), "  NO PROGRAM");
  // Three hundredths of the memory are in use, which the summary shows as 97% free. Dividing
  // before multiplying keeps the intermediate value small.
  memory_used_end = program_memory_size / 100 * 3;  // 97% free
  format_memory_summary(text, sizeof text, 4);
  EXPECT_EQ(std::string(text).substr(0, 24), "  3  PROGRAMS  97%  FREE");
}

TEST_F(DeviceManager, LongDirectoriesKeepTheirDeepestLevels) {
  char text[200];
  format_current_directory(text, sizeof text, "HARD DRIVE", "A\\B\\");
  EXPECT_STREQ(text, "CURRENT DIRECTORY: HARD DRIVE\\A\\B\\");
  const std::string deep = "LEVEL_ONE_NAME\\LEVEL_TWO_NAME\\LEVEL_THREE\\DEEPEST\\";
  // In full this text would take 30 + 50 = 80 characters, above the limit of 57 checked below. The
  // upper levels give way to two dots after the device name, and the end of the path stays,
  // because it tells where the user is.
  format_current_directory(text, sizeof text, "HARD DRIVE", deep.c_str());
  EXPECT_EQ(std::string(text).substr(0, 31), "CURRENT DIRECTORY: HARD DRIVE..");
  EXPECT_EQ(std::string(text).substr(std::strlen(text) - 8), "DEEPEST\\");
  EXPECT_LE(std::strlen(text), 57u);
}

// --- the operation runner ---

struct scripted_operation {
  static inline std::vector<int16_t> answers;
  static inline int16_t final_state = 0;  // a state the last step sets (4, 5), or 0
  static inline int calls = 0;
  static int16_t step(int16_t, int16_t first) {
    ++calls;
    // The starting call answers 1, for more to do, and uses up no scripted answer.
    if (first) return 1;
    const int16_t answer = answers.empty() ? int16_t(0) : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    // True on the step that takes the last answer, and on later ones. The step then sets the
    // runner's state itself and returns 1, so the end comes from the state and not from a result
    // of 0.
    if (answers.empty() && final_state) {
      list_operation_state = int8_t(final_state);
      return 1;
    }
    return answer;
  }
};

TEST_F(DeviceManager, RunnerStepsOnePerPassAndEndsAsTheOperationSays) {
  // Every end re-reads the page once the operation is gone; only state 4
  // keeps the selection.
  struct {
    int16_t final_state;
    bool keeps_selection;
  } table[] = {{0, false}, {4, true}, {5, false}};
  for (const auto& row : table) {
    // Adding the final state keeps the numbers apart between rows, 100, 104 and 105 here and 200,
    // 204 and 205 below. A repeated number would not make the listing one entry longer.
    ASSERT_EQ(add_program(int32_t(100 + row.final_state), {"G00 X1."}), 0);
    current_device = DEVICE_MEMORY;
    read_device_listing(DEVICE_MEMORY, &device_lists[DEVICE_MEMORY], device_page_rows, 0);
    const int16_t listed = device_lists[DEVICE_MEMORY].entry_count;
    toggle_file_selection(DEVICE_MEMORY, "", 0, 1, "1", 0, 0);
    // One step that wants to go on, then the last one. With a final state set, the 0 is replaced
    // by that state.
    scripted_operation::answers = {1, 0};
    scripted_operation::final_state = row.final_state;
    EXPECT_EQ(start_list_operation(scripted_operation::step), 1);
    std::vector<int> states{list_operation_state};
    ASSERT_EQ(add_program(int32_t(200 + row.final_state), {"G00 X1."}), 0);  // seen only by a re-read
    for (int pass = 0; pass < 3; ++pass) {
      run_device_list_tab(0);
      states.push_back(list_operation_state);
    }
    // The state is sampled after the start and after each pass: -1 for started, 1 while stepping,
    // 2 when finished and waiting for the re-read, 0 when idle. A 4 or 5 set inside a step does
    // not show up, because the runner has turned it into one of these by the end of the pass.
    EXPECT_EQ(states, (std::vector<int>{-1, 1, 2, 0})) << row.final_state;
    EXPECT_EQ(list_operation, nullptr);
    // The second program was added after the listing was read, so the extra entry proves that the
    // page was read again.
    EXPECT_EQ(device_lists[DEVICE_MEMORY].entry_count, listed + 1) << row.final_state;
    EXPECT_EQ(get_selection_count(), row.keeps_selection ? 1 : 0) << row.final_state;
    // The row with state 4 keeps its selection, and the next row must not start with it.
    clear_file_selection();
  }
}

TEST_F(DeviceManager, ResetDropsTheRunningOperation) {
  current_device = DEVICE_MEMORY;
  // More steps than the test runs, so the operation cannot end by itself and only the reset can
  // explain its disappearance.
  scripted_operation::answers = {1, 1, 1, 1};
  scripted_operation::final_state = 0;
  start_list_operation(scripted_operation::step);
  run_device_list_tab(0);
  EXPECT_EQ(list_operation_state, 1);
  reset_abort_word.store(-1);
  run_device_list_tab(0);
  // Cleared before the last pass. The unchanged call count then shows that the operation is gone,
  // not merely held back while the reset is active.
  reset_abort_word.store(0);
  EXPECT_EQ(list_operation_state, 0);
  EXPECT_EQ(list_operation, nullptr);
  const int calls = scripted_operation::calls;
  run_device_list_tab(0);
  EXPECT_EQ(scripted_operation::calls, calls);
}

TEST_F(DeviceManager, ProgramCycleBringsMemoryBack) {
  screen_window_rec* rec = find_screen_window(PAGE_DEVICE_MANAGER);
  ASSERT_NE(rec, nullptr);
  current_page = PAGE_DEVICE_MANAGER;
  // Zero asks for a first drawing, which builds the tab strip. 255 afterwards marks the page as
  // drawn, so the next call takes the path of a repeated pass.
  rec->drawn = 0;
  draw_device_manager_page(rec);  // the first pass builds the strip
  rec->drawn = 255;
  current_device = DEVICE_HARD_DRIVE;
  get_device_tab_list()->state = TAB_STATE_CONTENT;
  // A running cycle must switch the page from the hard drive to memory during a normal redraw,
  // with no key pressed, and leave the tab opened as it was.
  cycle_running = 1;
  draw_device_manager_page(rec);
  cycle_running = 0;
  EXPECT_EQ(current_device, DEVICE_MEMORY);
  EXPECT_EQ(get_device_tab_list()->state, TAB_STATE_CONTENT);
}

TEST_F(DeviceManager, KeyUsedByAPopupDoesNotActOnTheListingToo) {
  // A popup closing on WRITE makes the page draw again on the same pass; the
  // listing it draws takes no key (the cursor program stays unselected). A list key that stays while a popup is
  // open acts once (UNDO twice would give the selection back).
  ASSERT_EQ(add_program(12, {"G00 X1."}), 0);
  screen_window_rec* rec = find_screen_window(PAGE_DEVICE_MANAGER);
  ASSERT_NE(rec, nullptr);
  current_page = PAGE_DEVICE_MANAGER;
  rec->drawn = 0;
  draw_device_manager_page(rec);
  rec->drawn = 255;
  struct {
    void (*fill)(popup_items_rec*);
    int16_t (*handle)(int16_t);
    int16_t key;
    bool selected_before;
    int16_t pending;  // the list key the popup passes on to the next pass
  } table[] = {
      {fill_list_prog_help_menu, handle_list_prog_help_item, KWRITE, false, KINSERT},  // its first item
      {fill_list_prog_help_menu, handle_list_prog_help_item, KUNDO, true, 0},
  };
  for (const auto& row : table) {
    clear_input_line();
    clear_file_selection();
    // A list key left over from the row before would be acted on by the next drawing and change
    // the selection.
    set_pending_list_key(0);
    current_device = DEVICE_MEMORY;
    get_device_tab_list()->state = TAB_STATE_CONTENT;
    device_list_rec& list = device_lists[DEVICE_MEMORY];
    list.page_start = 0;
    read_device_listing(DEVICE_MEMORY, &list, device_page_rows, 0);
    list.cursor_row = 1;  // O00012
    if (row.selected_before) toggle_file_selection(DEVICE_MEMORY, "", 0, 1, "12", 0, 0);
    open_popup(row.fill, row.handle, -1, 0);
    // Key first, then drawing, as in one pass of the page. The popup handles the key and closes,
    // and the drawing that follows must not handle it a second time.
    handle_device_manager_page_key(row.key);
    draw_device_manager_page(rec);
    EXPECT_EQ(get_popup_depth(), 0) << row.key;
    // Zero is the right count in both rows for different reasons. WRITE starts with nothing
    // selected, and a second use by the listing would make it 1. UNDO starts with one file and
    // empties the selection, and a second use would bring it back to 1.
    EXPECT_EQ(get_selection_count(), 0) << row.key;
    EXPECT_EQ(get_pending_list_key(), row.pending) << row.key;
  }
}

// --- USB media state against a scripted board ---

std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

TEST(UsbSizes, FormatsBySize) {
  char size_line[32], free_line[32];
  // The unit follows the size in steps of 1024, and 512 MB is still shown in MB. A negative free
  // space is shown as 0.0 KB instead of a negative number.
  struct {
    double size, free_space;
    const char* size_text;
    const char* free_text;
  } table[] = {
      {1.5 * 1073741824.0, 524288.0, "   1.5 GB SIZE", " 512.0 KB FREE   "},
      {50.0 * 1048576.0, 2.0 * 1048576.0, "  50.0 MB SIZE", "   2.0 MB FREE   "},
      {512.0 * 1048576.0, -5, " 512.0 MB SIZE", "   0.0 KB FREE   "},
  };
  for (const auto& row : table) {
    // One size serves for both buffers, so they must have the same length, 32 bytes here.
    format_usb_sizes(row.size, row.free_space, size_line, free_line, sizeof size_line);
    EXPECT_STREQ(size_line, row.size_text);
    EXPECT_STREQ(free_line, row.free_text);
  }
}

struct UsbBoard : DeviceManager {
  void SetUp() override {
    DeviceManager::SetUp();
    clock.reset();  // the tick is the test's: polls and deadlines are counted exactly
    file_board_type = 4;
    file_board_version_major = 11;
    // The status poll reads its reset flag straight from this mailbox, and a byte left by another
    // test would raise an alarm.
    std::memset(file_device_mailbox, 0, mailbox_size);
  }
  // The answer of a ready medium: sectors, free sectors, kind, state, flags.
  static std::vector<fake_file_server::field> status(uint32_t sectors, uint32_t free_sectors, uint8_t state,
                                                     uint16_t flags = 0) {
    return {{0, le32(sectors)}, {4, le32(free_sectors)}, {10, {0, state}}, {12, {uint8_t(flags), uint8_t(flags >> 8)}}};
  }
};

TEST_F(UsbBoard, ReadyMediumShowsItsSizeAndFreeSpace) {
  fake_file_server fake;
  // Sectors hold 512 bytes: 3145728 * 512 is 1.5 GB and 1024 * 512 is 524288 bytes, the 512.0 KB
  // shown further down.
  fake.answer('d', 'd', status(3145728, 1024, 117));
  const double free_space = query_device_status();
  EXPECT_EQ(free_space, 524288.0);
  EXPECT_EQ(device_status_state, 117);
  EXPECT_EQ(usb_size, 1.5 * 1073741824.0);
  // Showing the status asks the board again, hence the second answer and the two commands at the
  // end. The flag 0x1000 is what brings the write protection message.
  fake.answer('d', 'd', status(3145728, 1024, 117, 0x1000));
  show_usb_media_status();
  EXPECT_STREQ(usb_status_text[0][0], " USB MEDIA");
  EXPECT_STREQ(usb_status_text[1][0], "   1.5 GB SIZE");
  EXPECT_STREQ(usb_status_text[1][1], " 512.0 KB FREE   ");
  EXPECT_EQ(usb_state, 117);
  EXPECT_EQ(message(), "WRITE PROTECTED");
  EXPECT_EQ(fake.commands(), "dd");
}

TEST_F(UsbBoard, MissingMediumEmptiesTheUsbListAndLeavesIt) {
  current_device = DEVICE_USB;
  get_device_tab_list()->state = TAB_STATE_CONTENT;
  device_list_rec& usb = device_lists[DEVICE_USB];
  std::strcpy(usb.directory, "DIR\\");
  std::strcpy(usb.rows[1].name, "F.NC");
  usb.entry_count = 2;
  usb.cursor_row = 1;
  toggle_file_selection(DEVICE_USB, "DIR\\", 0, 1, "F.NC", 0, 0);
  // The missing medium is given as a state set by hand instead of a scripted answer. Everything
  // that described the old medium must go with it: directory, rows, cursor and selection, or a
  // later key would act on files that are no longer there.
  device_status_state = 118;
  show_usb_media_status();
  EXPECT_EQ(usb_state, 118);
  EXPECT_EQ(usb.entry_count, 0);
  EXPECT_STREQ(usb.directory, "");
  EXPECT_STREQ(usb.rows[1].name, "");
  EXPECT_EQ(usb.cursor_row, 0);
  EXPECT_EQ(get_selection_count(), 0);
  EXPECT_STREQ(usb_status_text[0][0], " NO USB MEDIA");
  // The emptied list also asks the page to leave it, through the same request that UP on the first
  // row makes.
  EXPECT_EQ(request_leave_list(1), -1);
}

TEST_F(UsbBoard, ResetAlarmIsAcknowledgedOnTheSixthPoll) {
  fake_file_server fake;
  fake.answer('Y', 'Y');
  set_file_server_ready(1);
  tick_count.store(1000);
  // A nonzero byte here reports the reset and posts the alarm. It is cleared after one poll, so
  // that the following polls count towards the acknowledgement.
  file_device_mailbox[850] = 1;
  poll_device_status();
  EXPECT_TRUE(alarm_posted(ALARM_USB_RESET_OCCURRED));
  file_device_mailbox[850] = 0;
  for (int poll = 1; poll <= 5; ++poll) {
    // A poll counts once 50 ticks have passed since the last counted one. The call at 49 must
    // neither count nor restart the interval: counted, it would send the command too soon, and
    // restarted, the call one tick later would not count.
    tick_count.fetch_add(49);
    poll_device_status();  // too early: not counted
    tick_count.fetch_add(1);
    poll_device_status();
    EXPECT_EQ(fake.commands(), "") << poll;
  }
  // Five counted polls take 250 ticks, from 1000 to 1250. The sixth, at 1300, sends the
  // acknowledgement and ends the alarm count.
  tick_count.fetch_add(50);  // 300 ticks after the alarm
  poll_device_status();
  EXPECT_EQ(fake.commands(), "Y");
  EXPECT_EQ(status_poll_alarm, 0);
  set_file_server_ready(0);
}

TEST_F(UsbBoard, VersionElevenMountsAndOriginUnmounts) {
  file_board_type = 2;
  fake_file_server fake;
  fake.answer('5', 1);
  usb_state = 0;
  tick_count.store(5000);
  // The starting call sends the mount command and sets the USB state to 1. Later calls with 0 send
  // nothing and only compare the tick with the deadline.
  EXPECT_EQ(step_usb_mount(DEVICE_USB, -1), 1);
  EXPECT_EQ(usb_state, 1);
  EXPECT_EQ(fake.commands(), "5");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fake.mailbox_at(0).data()) + 514, 3), "ZIP");
  EXPECT_EQ(input_line_length, 0);
  EXPECT_EQ(step_usb_mount(DEVICE_USB, 0), 1);
  EXPECT_EQ(usb_state, 1);  // before the deadline
  // The tick moves only here, so the wait of 100 ticks is met exactly. The step then sets state 4,
  // the ending with which the runner keeps the selection.
  tick_count.fetch_add(100);
  EXPECT_EQ(step_usb_mount(DEVICE_USB, 0), 1);
  EXPECT_EQ(usb_state, 2);
  EXPECT_EQ(list_operation_state, 4);
  // ORIGIN: 'U', unmounted, the message.
  current_device = DEVICE_USB;
  EXPECT_EQ(handle_device_list_key(KZORIG), 0);
  EXPECT_EQ(usb_state, 0);
  EXPECT_EQ(message(), "USB REMOVE OK");
  // The key may return before the fake board has picked up the unmount command, so the test waits
  // for two taken commands before it compares them.
  ASSERT_TRUE(fake.wait_taken(2));
  EXPECT_EQ(fake.commands(), "5U");
}

TEST_F(UsbBoard, VersionElevenMountsWhenTheUsbTabOpens) {
  file_board_type = 2;
  fake_file_server fake;
  fake.answer('5', 1);
  usb_state = 0;
  current_device = DEVICE_USB;
  tick_count.store(7000);
  // Opening the tab both starts the mount as the list operation and runs it in the same call, so
  // the command is out and the state is 1 before any further pass.
  run_device_list_tab(-1);  // the tab's first drawing
  EXPECT_EQ(usb_state, 1);
  EXPECT_EQ(list_operation, step_usb_mount);
  EXPECT_EQ(list_operation_state, 1);
  EXPECT_EQ(fake.commands(), "5");
}

// Select-all against the host's file server: each file by its own name.
struct HostSelectAll : fs_test::FileServerTest {
  // Runs for the whole test, because waits on the file server are measured in ticks that nothing
  // else advances here.
  slow_ticker clock;
  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    reset_control_ram();
    exec_core_test::install_english();
    reset_abort_word.store(0);
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    init_file_request_slots();
    flush_file_requests();
  }
};

TEST_F(HostSelectAll, NameWithABlankSelectsItselfAndDirectoriesAreLeftOut) {
  fs_test::fsys::create_directories(root / "harddrive" / "D");
  // The two files differ in size, 1 and 2 bytes, so a name cut at the blank or paired with the
  // wrong entry would show in the names or in the sizes.
  fs_test::write_file(root / "harddrive" / "A B.NC", "1");
  fs_test::write_file(root / "harddrive" / "A.NC", "22");
  select_all_files(DEVICE_HARD_DRIVE, "");
  std::vector<std::string> names;
  char name[selection_name_size];
  int32_t size = 0;
  std::vector<int32_t> sizes;
  for (int16_t k = next_selected_file(1, name, &size); k != -1; k = next_selected_file(2, name, &size)) {
    names.push_back(name);
    sizes.push_back(size);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A B.NC", "A.NC"}));
  EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2}));
  select_all_files(DEVICE_HARD_DRIVE, "");  // all selected: all toggled off
  EXPECT_EQ(get_selection_count(), 0);
}

}  // namespace
