// Make directory, delete and rename of the device manager against a scripted
// board: the command text each sends, in this server's shell forms and in the
// DOS forms of boards below version 10 with and without the network share
// prefix; the one question for several selected files; the refusals (the
// FNC file, the ".." row, a name beginning with "."); and the FNC file
// chosen with SELECT PROG.
#include <string>
#include <thread>
#include <vector>

#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "file_client_support.h"
#include "host_file_layer.h"
#include "../program/program_store_support.h"
#include "executive/key_codes.h"
#include "program/directory.h"
#include "executive/mode_words.h"
#include "executive/cycle_state.h"
#include "executive/setting_numbers.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "interpreter/subprogram_calls.h"
#include "screen/graphics_driver.h"
#include "screen/screen_pass.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/network_settings.h"

namespace {

std::vector<uint8_t> i32(int32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

struct DeviceFileCommands : file_client_test {
  ticker clock;
  void SetUp() override {
    file_client_test::SetUp();
    init_graphics(1);
    clear_key_queue();
    init_file_request_slots();
    flush_file_requests();
    reset_device_lists();
    std::snprintf(network_share_path, sizeof network_share_path, "%s", "SHARE     ");
  }
  void TearDown() override {
    clear_key_queue();
    file_client_test::TearDown();
  }
  // The listing of device: directory "JOBS\", row 1 named name (a directory when dir), the cursor on it.
  static void listing(int16_t device, const char* name, bool dir) {
    current_device = device;
    device_list_rec& list = device_lists[device];
    std::snprintf(list.directory, sizeof list.directory, "JOBS\\");
    std::snprintf(file_transfer_state.destination_directory, sizeof file_transfer_state.destination_directory,
                  "JOBS\\");
    std::snprintf(list.rows[0].name, sizeof list.rows[0].name, "..");
    list.rows[0].is_directory = 0xFF;
    std::snprintf(list.rows[1].name, sizeof list.rows[1].name, "%s", name);
    list.rows[1].is_directory = dir ? 0xFF : 0;
    list.entry_count = 2;
    list.page_start = 0;
    list.cursor_row = 1;
  }
  // The texts of the system commands the board was sent, in order.
  static std::vector<std::string> commands_sent(fake_file_server& fake) {
    std::vector<std::string> out;
    for (size_t n = 0; n < fake.taken_count(); ++n) {
      const std::vector<uint8_t> m = fake.mailbox_at(n);
      if (m.size() > mbox::request_letter && m[mbox::request_letter] == 'U')
        out.push_back(reinterpret_cast<const char*>(m.data() + mbox::text));
    }
    return out;
  }
  // Every request before the last command is answered as done (found, or the command worked).
  static void answer_all(fake_file_server& fake, int n) {
    for (int i = 0; i < n; ++i) fake.answer('K', 75, {{0, i32(0)}});
  }
};

using operation = int16_t (*)(int16_t, int16_t);

TEST_F(DeviceFileCommands, EachOperationSendsItsCommandText) {
  struct row {
    const char* what;
    operation op;
    uint8_t type, major;
    int16_t device;
    int32_t network_type;  // setting 135: 1 puts the share path after the network root
    const char* name;      // the cursor row
    bool dir;
    const char* typed;
    std::vector<std::string> texts;
  } table[] = {
      // This server's shell forms (version 10 and above).
      {"mkdir", make_directory, 2, 12, DEVICE_HARD_DRIVE, 0, "A.NC", false, "NEWDIR", {"mkdir -m747 NEWDIR"}},
      {"rm file", delete_files, 2, 12, DEVICE_HARD_DRIVE, 0, "A.NC", false, "", {"rm ./'A.NC'"}},
      {"rm dir", delete_files, 2, 12, DEVICE_HARD_DRIVE, 0, "SUB", true, "", {"rm -r ./'SUB'"}},
      {"rm typed", delete_files, 2, 12, DEVICE_HARD_DRIVE, 0, "A.NC", false, "T.NC", {"rm ./'T.NC'"}},
      {"mv file", rename_file, 2, 12, DEVICE_HARD_DRIVE, 0, "A.NC", false, "B.NC", {"mv ./'A.NC' ./'B.NC'"}},
      {"mv dir", rename_file, 2, 12, DEVICE_HARD_DRIVE, 0, "SUB", true, "NEW",
       {"cd /mnt/C/FILESTOR/JOBS/", "mv ./'SUB' ./'NEW'"}},
      {"mv on the share", rename_file, 2, 12, DEVICE_NET_SHARE, 1, "A.NC", false, "B.NC", {"mv ./'A.NC' ./'B.NC'"}},
      // DOS forms below version 10, without the share prefix.
      {"MD", make_directory, 2, 9, DEVICE_HARD_DRIVE, 0, "A.NC", false, "NEWDIR", {"MD C:\\FILESTOR\\JOBS\\NEWDIR"}},
      {"DEL", delete_files, 2, 9, DEVICE_HARD_DRIVE, 0, "A.NC", false, "", {"DEL C:\\FILESTOR\\JOBS\\A.NC"}},
      {"DEL net type 0", delete_files, 2, 9, DEVICE_NET_SHARE, 0, "A.NC", false, "", {"DEL F:\\JOBS\\A.NC"}},
      {"REN", rename_file, 2, 9, DEVICE_HARD_DRIVE, 0, "A.NC", false, "B.NC", {"REN C:\\FILESTOR\\JOBS\\A.NC B.NC"}},
      {"REN dir", rename_file, 2, 9, DEVICE_HARD_DRIVE, 0, "SUB", true, "NEW", {"REN SUB NEW"}},
      {"USB DEL", delete_files, 4, 9, DEVICE_USB, 0, "PROG NC", false, "", {"DEL E:\\JOBS\\PROG.NC"}},
      {"USB RMDIR", delete_files, 4, 9, DEVICE_USB, 0, "SUB", true, "", {"RMDIR E:\\JOBS\\SUB"}},
      // ... and with it (setting 135 at 1, the network drive).
      {"MD share", make_directory, 2, 9, DEVICE_NET_SHARE, 1, "A.NC", false, "NEWDIR",
       {"MD F:\\SHARE\\JOBS\\NEWDIR"}},
      {"DEL share", delete_files, 2, 9, DEVICE_NET_SHARE, 1, "A.NC", false, "", {"DEL F:\\SHARE\\JOBS\\A.NC"}},
      {"REN share", rename_file, 2, 9, DEVICE_NET_SHARE, 1, "A.NC", false, "B.NC",
       {"REN F:\\SHARE\\JOBS\\A.NC B.NC"}},
      {"MD share on the hard drive", make_directory, 2, 9, DEVICE_HARD_DRIVE, 1, "A.NC", false, "D",
       {"MD C:\\FILESTOR\\JOBS\\D"}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.what);
    board(r.type, r.major, 1);
    setting(SETTING_NETWORK_TYPE, r.network_type);
    listing(r.device, r.name, r.dir);
    clear_file_selection();
    type_name(r.typed);
    post_key('Y', 0);  // the delete question
    fake_file_server fake;
    answer_all(fake, int(r.texts.size()));  // the find-first, and the "cd" of a directory rename
    EXPECT_EQ(r.op(r.device, -1), 1);
    ASSERT_TRUE(fake.wait_taken(r.texts.size() + 1));
    EXPECT_EQ(commands_sent(fake), r.texts);
    clear_key_queue();
    system_command_pending = 0;
  }
}

TEST_F(DeviceFileCommands, ThreeSelectedFilesAreDeletedAfterOneQuestion) {
  board(2, 12, 1);
  listing(DEVICE_HARD_DRIVE, "A.NC", false);
  for (int16_t row = 1; row <= 3; ++row)
    toggle_file_selection(DEVICE_HARD_DRIVE, "JOBS\\", 0, row, ("F" + std::to_string(row) + ".NC").c_str(), 1, 0);
  post_key('Y', 0);  // the only answer there is
  fake_file_server fake;
  answer_all(fake, 4);  // the find-first and the three commands
  // One step a pass, each after the answer of the last command, as the listing runs them.
  std::vector<int16_t> results{delete_files(DEVICE_HARD_DRIVE, -1)};
  for (int step = 0; step < 3; ++step) {
    while (poll_system_command() == system_command_busy) std::this_thread::yield();
    results.push_back(delete_files(DEVICE_HARD_DRIVE, 0));
  }
  EXPECT_EQ(results, (std::vector<int16_t>{1, 1, 1, 0}));  // none left: 0, the selection emptied
  ASSERT_TRUE(fake.wait_taken(4));
  EXPECT_EQ(commands_sent(fake), (std::vector<std::string>{"rm ./'F1.NC'", "rm ./'F2.NC'", "rm ./'F3.NC'"}));
  EXPECT_EQ(get_selection_count(), 0);
  EXPECT_EQ(peek_key_queue(), 0);
}

TEST_F(DeviceFileCommands, RefusalsSendNothing) {
  board(2, 12, 1);
  struct row {
    const char* what;
    operation op;
    const char* name;
    bool dir;
    int16_t cursor_row;
    const char* typed;
    bool fnc;
    const char* message;
  } table[] = {
      {"the .. row", delete_files, "A.NC", false, 0, "", false, "CAN'T DELETE"},
      {"the FNC file", delete_files, "A.NC", false, 1, "", true, "PROGRAM IN USE"},
      {"a hidden name", rename_file, ".PROFILE", false, 1, "B.NC", false, "FUNCTION ABORT"},
      {"a typed pattern", delete_files, "A.NC", false, 1, "*.NC", false, "FILE NAME INVALID"},
      {"an unquoted blank", make_directory, "A.NC", false, 1, "MY DIR", false, "FILE NAME INVALID"},
      {"a new name with a slash", rename_file, "A.NC", false, 1, "X/Y", false, "FILE NAME INVALID"},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.what);
    listing(DEVICE_HARD_DRIVE, r.name, r.dir);
    device_lists[DEVICE_HARD_DRIVE].cursor_row = r.cursor_row;
    fnc_active = r.fnc ? 1 : 0;
    set_active_program(DEVICE_HARD_DRIVE, -1, "JOBS\\", r.fnc ? r.name : "");
    type_name(r.typed);
    show_message("", 0);
    fake_file_server fake;
    answer_all(fake, 2);
    EXPECT_EQ(r.op(DEVICE_HARD_DRIVE, -1), -1);
    EXPECT_EQ(message(), r.message);
    EXPECT_TRUE(commands_sent(fake).empty());
    EXPECT_EQ(system_command_pending, 0);
  }
  fnc_active = 0;
}

TEST_F(DeviceFileCommands, RenameInMemoryOnlyShowsTheHint) {
  current_device = DEVICE_MEMORY;
  type_name("O123");
  EXPECT_EQ(rename_file(DEVICE_MEMORY, -1), -1);
  EXPECT_STREQ(device_hint_text, "To rename a program; select it to memory, then use the editor to change the name.");
}

}  // namespace

// --- the FNC file against the host's file server ---

namespace {

struct HostFncFile : host_file_layer_test {
  void SetUp() override {
    host_file_layer_test::SetUp();
    init_graphics(1);
    empty_program_store();
    reset_device_lists();
    put("JOB.NC", "%\nG00 X1.\nM30\n%\n");
    current_device = DEVICE_HARD_DRIVE;
    device_list_rec& list = device_lists[DEVICE_HARD_DRIVE];
    std::snprintf(list.rows[0].name, sizeof list.rows[0].name, "..");
    list.rows[0].is_directory = 0xFF;
    std::snprintf(list.rows[1].name, sizeof list.rows[1].name, "JOB.NC");
    list.entry_count = 2;
    list.cursor_row = 1;
  }
  static int16_t source_bits() {
    return int16_t((program_source_word | program_source_mirrors[0] | program_source_mirrors[1] | run_source_flags |
                    executing_source_flags) &
                   source_from_device_mask);
  }
};

TEST_F(HostFncFile, SelectProgMakesTheFileTheFncProgramAndAgainEndsIt) {
  select_fnc_file();
  EXPECT_EQ(fnc_active, 1);
  for (int16_t word : {program_source_word, program_source_mirrors[0], program_source_mirrors[1], run_source_flags,
                       executing_source_flags})
    EXPECT_EQ(word & source_from_device_mask, source_from_device);
  EXPECT_EQ(operating_mode, MODE_MEM);
  EXPECT_EQ(run_state, 1);
  EXPECT_EQ(current_file_view, 0);
  EXPECT_STREQ(get_file_view_name(0), "/mnt/C/FILESTOR/");
  EXPECT_STREQ(get_file_view_path(0), "JOB.NC");
  EXPECT_STREQ(file_transfer_state.source_file_name, "JOB.NC");
  EXPECT_EQ(get_active_device(), DEVICE_HARD_DRIVE);
  EXPECT_STREQ(get_active_file_name(), "JOB.NC");
  EXPECT_EQ(get_current_page(), PAGE_PROGRAM);
  // File view 0 reads the program's lines from the file (placed as the program page places it).
  place_file_view(0, 2, 3, 40, 10);
  for (int pass = 0; pass < 200 && file_view_is_current(0) == 0; ++pass) update_file_view(0);
  EXPECT_STREQ(file_view_table[0].text[0], "G00 X1. ;");
  EXPECT_EQ(alarm_count, 0) << alarm_list[0];
  // SELECT PROG on the FNC file again ends FNC.
  EXPECT_EQ(is_cursor_on_fnc_file(), -1);
  current_device = DEVICE_HARD_DRIVE;
  EXPECT_EQ(handle_device_list_key(KLOAD), -1);
  EXPECT_EQ(fnc_active, 0);
  EXPECT_EQ(source_bits(), 0);
  EXPECT_STREQ(get_active_file_name(), "");  // the active program is the current program again
  EXPECT_EQ(is_cursor_on_fnc_file(), 0);
}

// From version 10 on the view opens its folder joined with its path: the
// change to MEM rebuilds the path without the folder, so it is not doubled.
TEST_F(HostFncFile, TheViewOpensTheFileFromVersionTenOn) {
  for (const uint8_t major : {uint8_t(10), uint8_t(12)}) {
    file_board_version_major = major;
    alarm_count = 0;
    select_fnc_file();
    EXPECT_STREQ(get_file_view_name(0), "/mnt/C/FILESTOR/") << int(major);
    EXPECT_STREQ(get_file_view_path(0), "JOB.NC") << int(major);
    place_file_view(0, 2, 3, 40, 10);
    for (int pass = 0; pass < 200 && file_view_is_current(0) == 0; ++pass) update_file_view(0);
    EXPECT_STREQ(file_view_table[0].text[0], "G00 X1. ;") << int(major);
    EXPECT_EQ(alarm_count, 0) << int(major) << " " << alarm_list[0];
    clear_fnc_file();
  }
}

// The program view moves file view 0 to the tracked position, which for a
// device program not yet read is the file's offset 0, the opening '%' line:
// the view still shows the program from its first line.
TEST_F(HostFncFile, TheViewMovedOntoTheOpeningPercentShowsTheProgram) {
  select_fnc_file();
  place_file_view(0, 2, 3, 40, 10);
  for (int pass = 0; pass < 200 && file_view_is_current(0) == 0; ++pass) update_file_view(0);
  EXPECT_EQ(get_file_view_top(0), 2);  // after "%\n"
  set_file_view_line(0, 0);
  for (int pass = 0; pass < 200 && file_view_is_current(0) == 0; ++pass) update_file_view(0);
  EXPECT_EQ(file_view_table[0].line_count, 2);
  EXPECT_STREQ(file_view_table[0].text[0], "G00 X1. ;");
  EXPECT_STREQ(get_current_line_text(0), "G00 X1. ;");
  EXPECT_EQ(get_file_view_end(0), 2);
  EXPECT_EQ(alarm_count, 0) << alarm_list[0];
}

// WRITE refuses the FNC file itself; a file of the same name and directory
// on another device is not the FNC file and is selected.
TEST_F(HostFncFile, WriteRefusesOnlyTheFncFileItself) {
  select_fnc_file();
  device_list_rec& usb = device_lists[DEVICE_USB];
  usb = device_lists[DEVICE_HARD_DRIVE];
  const struct {
    int16_t device;
    const char* message;
    int16_t selected;
  } rows[] = {
      {DEVICE_HARD_DRIVE, "FILE IN FNC", 0},
      {DEVICE_USB, "", 1},
  };
  for (const auto& r : rows) {
    clear_file_selection();
    show_message("", 0);
    current_device = r.device;
    handle_device_list_key(KWRITE);
    EXPECT_EQ(std::string(message_line_text), r.message) << r.device;
    EXPECT_EQ(get_selection_count(), r.selected) << r.device;
  }
}

TEST_F(HostFncFile, ANameThatWouldLeaveTheDriveIsNotSelected) {
  std::snprintf(device_lists[DEVICE_HARD_DRIVE].directory, sizeof device_lists[DEVICE_HARD_DRIVE].directory, "..\\");
  select_fnc_file();
  EXPECT_EQ(fnc_active, 0);
  EXPECT_EQ(std::string(message_line_text), "FILE NAME INVALID");
  EXPECT_STREQ(get_file_view_path(0), "");
}

}  // namespace

// --- deleting programs in memory ---

namespace {

struct MemoryDelete : file_client_test {
  void SetUp() override {
    file_client_test::SetUp();
    init_graphics(1);
    clear_key_queue();
    empty_program_store();
    for (int32_t n : {5, 6, 7}) add_program(n, {"G00 X1."});
    current_program = 1;  // O00000
    reset_device_lists();
    current_device = DEVICE_MEMORY;
    read_device_listing(DEVICE_MEMORY, &device_lists[DEVICE_MEMORY], device_page_rows, 0);
  }
  void TearDown() override {
    clear_key_queue();
    file_client_test::TearDown();
  }
  static std::vector<int32_t> numbers() {
    std::vector<int32_t> out;
    for (int16_t i = 1; i < program_count; ++i) out.push_back(program_numbers[i]);
    return out;
  }
  // Runs the operation as the listing does, one step a pass, until it ends; the step results.
  static std::vector<int16_t> run_delete() {
    std::vector<int16_t> results{delete_files(DEVICE_MEMORY, -1)};
    while (results.back() > 0 && list_operation_state != 4 && results.size() < 10)
      results.push_back(delete_files(DEVICE_MEMORY, 0));
    return results;
  }
};

TEST_F(MemoryDelete, SelectedProgramsGoOneAStepThenTheSelectionIsEmptied) {
  // Rows: "..", O00000, O00005, O00006, O00007, " ALL ".
  toggle_file_selection(DEVICE_MEMORY, "", 0, 2, "00005", 0, 0);
  toggle_file_selection(DEVICE_MEMORY, "", 0, 4, "00007", 0, 0);
  for (int i = 0; i < 4; ++i) post_key('Y', 0);  // a question per program, should one be asked
  EXPECT_EQ(run_delete(), (std::vector<int16_t>{1, 1, 0}));
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0, 6}));
  EXPECT_EQ(get_selection_count(), 0);
}

TEST_F(MemoryDelete, TheCurrentProgramStopsTheWalkAndEmptiesTheSelection) {
  toggle_file_selection(DEVICE_MEMORY, "", 0, 3, "00006", 0, 0);
  current_program = find_program(6);
  post_key('Y', 0);
  EXPECT_EQ(run_delete(), (std::vector<int16_t>{-1}));
  EXPECT_EQ(message(), "PROGRAM IN USE");
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0, 5, 6, 7}));
  EXPECT_EQ(get_selection_count(), 0);
}

TEST_F(MemoryDelete, WithoutASelectionTheCursorProgramGoes) {
  device_lists[DEVICE_MEMORY].cursor_row = 3;  // O00006
  post_key('Y', 0);
  list_operation_state = 0;
  EXPECT_EQ(run_delete(), (std::vector<int16_t>{0}));
  EXPECT_EQ(list_operation_state, 4);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0, 5, 7}));
  list_operation_state = 0;
}

TEST_F(MemoryDelete, TheAllRowAsksOnceForAllPrograms) {
  device_lists[DEVICE_MEMORY].cursor_row = 5;  // " ALL "
  post_key('N', 0);
  EXPECT_EQ(run_delete(), (std::vector<int16_t>{0}));
  EXPECT_EQ(numbers(), (std::vector<int32_t>{0, 5, 6, 7}));
  EXPECT_EQ(message(), "FUNCTION ABORT");
  post_key('Y', 0);
  EXPECT_EQ(run_delete(), (std::vector<int16_t>{0}));
  EXPECT_EQ(device_lists[DEVICE_MEMORY].cursor_row, 0);
  EXPECT_LT(numbers().size(), 4u);
  list_operation_state = 0;
}

}  // namespace
