// Disk program and table transfers against the host's own file-server
// thread: files written in two passes (the counted size is the file's size),
// read back into the tables and program memory, DEL, DISK DIR as a program,
// the refusals, names that try to leave the drive folder, and writes that
// stop half way. Suite names start with "Host" (run under ThreadSanitizer).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "../program/program_store_support.h"
#include "../support/ticker.h"
#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "program/detokenizer.h"
#include "program/program_loader.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"

#include "program_lines_source.h"

namespace {

namespace fsys = std::filesystem;

using program_lines::line_source;
using program_lines::source_lines;

struct HostDiskTransfer : fs_test::FileServerTest {
  slow_ticker clock;
  decltype(file_transfer_state.destination_device) saved_destination{};
  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    reset_control_ram();
    empty_program_store();
    exec_core_test::install_english();
    reset_abort_word.store(0);
    clear_key_queue();
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    std::strcpy(file_board_version_text, "12.01");
    exec_core_test::parameter(209, CS2_FLOPPY_ENABLE);
    fsys::create_directories(root / "harddrive");
    saved_destination = file_transfer_state.destination_device;
    file_transfer_state.destination_device = DEVICE_HARD_DRIVE;  // the device of every transfer here
  }
  void TearDown() override {
    file_transfer_state.destination_device = saved_destination;  // the next suite's device stays its own
    clear_key_queue();
    fs_test::FileServerTest::TearDown();
  }
  static void type(const std::string& text) {
    clear_input_line();
    std::memcpy(input_line, text.data(), text.size());
    input_line_length = int16_t(text.size());
  }
  std::string hard(const std::string& name) { return fs_test::read_file(root / "harddrive" / name); }
  bool hard_exists(const std::string& name) { return fsys::exists(root / "harddrive" / name); }
  // Names in the hard-drive folder, the server's temporary files included.
  std::vector<std::string> hard_names() {
    std::vector<std::string> names;
    for (auto& e : fsys::directory_iterator(root / "harddrive")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void load_lines(const std::vector<std::string>& lines) { program_lines::load_lines(lines); }
  static std::string message() { return message_line_text; }
  static bool alarm_listed(int16_t n) {
    for (int i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
  static std::vector<uint8_t> image() { return std::vector<uint8_t>(bbu_image, bbu_image + bbu_area_size); }
};

// --- tables ---

// Everything battery-backed but the alarm history, and the history alone.
std::vector<uint8_t> tables_of(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out(image.begin(), image.begin() + bbu::alarm_history);
  out.insert(out.end(), image.begin() + bbu::alarm_history_end, image.end());
  return out;
}
std::vector<uint8_t> history_of(const std::vector<uint8_t>& image) {
  return std::vector<uint8_t>(image.begin() + bbu::alarm_history, image.begin() + bbu::alarm_history_end);
}

TEST_F(HostDiskTransfer, TableFilesAreByteExactAndReadBackUnchanged) {
  // Tables holding values, with check words that match them.
  int16_t highest = 0;
  for (int16_t n : parameter_numbers) highest = n > highest ? n : highest;
  highest_parameter_number = highest;
  for (uint32_t i = 0; i < 3 * 256; ++i) bbu_image[bbu::lead_screw_x + i] = uint8_t(i * 5);
  for (int16_t i = 0; i < rotary_table_models * rotary_table_values; ++i) rotary_tables[i] = i * 1001 - 5;
  renew_all_check_words();
  struct row {
    int16_t kind;
    bool readable;
    int16_t history;  // the record the read adds to the alarm history, 0 none
  };
  // The LATHE has no tool-management (7) or pallet (8) table: below.
  const row rows[] = {{0, true, HISTORY_PARAMETERS_LOADED_BY_DISK}, {1, true, 0}, {2, true, 0}, {3, true, 0},
                      {6, false, 0}, {7, true, 0}, {8, true, 0}};
  for (const row& r : rows) {
    if (is_lathe && r.kind >= 7) continue;
    SCOPED_TRACE(r.kind);
    const std::string name = "T" + std::to_string(r.kind) + ".TXT";
    clear_alarms();
    const std::vector<uint8_t> before = image();
    type(name);
    EXPECT_EQ(save_table_to_disk(r.kind), 0);
    EXPECT_EQ(message(), "DISK DONE");
    EXPECT_EQ(input_line_length, 0);
    const std::string text = hard(name);
    EXPECT_EQ(int32_t(text.size()), disk_byte_count);
    EXPECT_EQ(text.substr(0, 5), "\r\n%\r\n");
    EXPECT_EQ(text.substr(text.size() - 3), "%\r\n");
    if (!r.readable) continue;
    type(name);
    EXPECT_EQ(load_table_from_disk(r.kind), 0);
    EXPECT_EQ(alarm_count, 0) << alarm_list[0];
    EXPECT_TRUE(tables_of(image()) == tables_of(before));
    if (r.history == 0) {
      EXPECT_TRUE(history_of(image()) == history_of(before));
    } else {
      const int16_t newest = bbu_ref<int16_t>(bbu::alarm_history_index);
      EXPECT_EQ(bbu_array<int16_t>(bbu::alarm_history)[newest], r.history);
      EXPECT_NE(newest, int16_t(history_of(before)[bbu::alarm_history_index - bbu::alarm_history]));
    }
  }
  // The LATHE refuses kinds 7 and 8 both ways with "NOT AVAILABLE": no file
  // is opened, created or read, and the typed name stays.
  if constexpr (is_lathe) {
    for (int16_t kind : {int16_t(7), int16_t(8)}) {
      for (auto op : {save_table_to_disk, load_table_from_disk}) {
        SCOPED_TRACE(kind);
        const std::vector<uint8_t> before = image();
        type("T7.TXT");
        show_message("", 0);
        EXPECT_EQ(op(kind), 0);
        EXPECT_EQ(message(), "NOT AVAILABLE");
        EXPECT_EQ(input_line_length, 6);
        EXPECT_TRUE(tables_of(image()) == tables_of(before));
      }
    }
  }
  // Only the tables' own files are in the folder.
  const std::vector<std::string> files =
      is_mill ? std::vector<std::string>{"T0.TXT", "T1.TXT", "T2.TXT", "T3.TXT", "T6.TXT", "T7.TXT", "T8.TXT"}
              : std::vector<std::string>{"T0.TXT", "T1.TXT", "T2.TXT", "T3.TXT", "T6.TXT"};
  EXPECT_EQ(hard_names(), files);
  EXPECT_NE(hard("T6.TXT").find("Alarm History for Machine:"), std::string::npos);
}

TEST_F(HostDiskTransfer, RefusalsShowTheirMessageAndWriteNothing) {
  struct row {
    const char* what;
    int32_t switches;
    const char* name;
    const char* shown;
  };
  const row rows[] = {
      {"no FLOPPY ENABLE", 0, "T.TXT", "FLPY NOT ENBLED"},
      {"no name", CS2_FLOPPY_ENABLE, "", "FILE NAME REQ"},
      {"a bad character", CS2_FLOPPY_ENABLE, "A*B", "BAD FILE NAME"},
  };
  using op = int16_t (*)();
  const op ops[] = {
      [] { return save_table_to_disk(2); },
      [] { return load_table_from_disk(2); },
      [] { return write_programs_to_disk(0); },
      [] { return read_programs_from_disk(); },
      [] { return start_disk_dnc(); },
  };
  for (const row& r : rows) {
    for (size_t i = 0; i < std::size(ops); ++i) {
      SCOPED_TRACE(std::string(r.what) + " op " + std::to_string(i));
      exec_core_test::parameter(209, r.switches);
      // The program read also goes on without FLOPPY ENABLE while the server runs.
      if (i == 3 && r.switches == 0) set_file_server_ready(0);
      type(r.name);
      show_message("", 0);
      EXPECT_EQ(ops[i](), 0);
      EXPECT_EQ(message(), r.shown);
      EXPECT_EQ(disk_dnc_active, 0);
      set_file_server_ready(1);
    }
  }
  EXPECT_TRUE(hard_names().empty());
}

// --- programs ---

TEST_F(HostDiskTransfer, ProgramsWrittenAndReadBackByteIdentical) {
  load_lines({"%\n", "O00010 (FIRST)\n", "G01 X1. Y2. F20.\n", "M30\n", "O00020\n", "G00 Z1.\n", "M99\n", "%\n"});
  struct row {
    const char* what;
    bool single;      // O00020 alone, else the ALL line
    int32_t offsets;  // setting 156
  };
  const row rows[] = {{"single", true, 0}, {"ALL", false, 0}, {"ALL with O999999", false, 1}};
  const auto choose = [](const row& r) {
    program_list_rows = program_count;
    selected_program = r.single ? find_program(20) : program_list_rows;
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    exec_core_test::setting(SETTING_SAVE_OFFSET_WITH_PROG, r.offsets);
    choose(r);
    type("A.NC");
    EXPECT_EQ(write_programs_to_disk(0), -1);
    EXPECT_EQ(message(), "DISK DONE");
    const std::string first = hard("A.NC");
    EXPECT_EQ(int32_t(first.size()), disk_byte_count);
    EXPECT_EQ(first.substr(0, 5), "\r\n%\r\n");
    EXPECT_EQ(first.substr(first.size() - 3), "%\r\n");
    EXPECT_EQ(first.find("O999999") != std::string::npos, r.offsets != 0);
    // Read into memory (the same programs replace themselves), then written again.
    type("A.NC");
    post_key('A', 0);  // overwrite all
    EXPECT_EQ(read_programs_from_disk(), -1);
    // A load that ends with the offsets of O999999 counts as stopped.
    EXPECT_EQ(message(), r.offsets ? "DISK ABORT" : "DISK DONE");
    clear_key_queue();
    choose(r);
    type("B.NC");
    EXPECT_EQ(write_programs_to_disk(0), -1);
    EXPECT_EQ(hard("B.NC"), first);
    fsys::remove(root / "harddrive" / "A.NC");
    fsys::remove(root / "harddrive" / "B.NC");
  }
}

TEST_F(HostDiskTransfer, BlanksBySetting41AndAfterThen) {
  load_lines({"%\n", "O00001\n", "G01 X1.  Y2. (A  B)\n", "IF [#1 EQ 1] THEN #2=3\n", "%\n"});
  selected_program = find_program(1);
  struct row {
    int32_t spaces;
    const char* lines;
  };
  const row rows[] = {
      {0, "O00001\r\nG01X1.Y2.(A  B)\r\nIF[#1EQ1]THEN #2=3\r\n"},
      {1, "O00001\r\nG01 X1. Y2. (A  B)\r\nIF [ #1 EQ 1 ] THEN #2= 3\r\n"},
  };
  for (const row& r : rows) {
    exec_core_test::setting(SETTING_ADD_SPACES_RS232_OUT, r.spaces);
    type("S.NC");
    ASSERT_EQ(write_programs_to_disk(0), -1);
    EXPECT_EQ(hard("S.NC"), std::string("\r\n%\r\n") + r.lines + "%\r\n") << r.spaces;
    fsys::remove(root / "harddrive" / "S.NC");
  }
}

TEST_F(HostDiskTransfer, NoProgramsShowsProgNotFound) {
  program_list_rows = 1;
  type("E.NC");
  EXPECT_EQ(write_programs_to_disk(0), 0);
  EXPECT_EQ(message(), "PROG NOT FOUND");
  EXPECT_TRUE(hard_names().empty());
}

// --- DEL ---

TEST_F(HostDiskTransfer, DeleteChecksTheFileThenDeletesIt) {
  fs_test::write_file(root / "harddrive" / "OLD.NC", "%\n%\n");
  struct row {
    const char* typed;
    const char* shown;
    bool left;  // OLD.NC still there
  };
  const row rows[] = {
      {"DEL", "", true},                      // nothing after DEL: nothing happens
      {"DEL MISSING.NC", "PROG NOT FOUND", true},
      {"DEL A*B", "BAD FILE NAME", true},
      {"DEL OLD.NC", "", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    type(r.typed);
    show_message("", 0);
    delete_device_file();
    EXPECT_EQ(message(), r.shown);
    EXPECT_EQ(hard_exists("OLD.NC"), r.left);
    if (r.left && std::strlen(r.typed) > 3) {
      EXPECT_STREQ(input_line, r.typed);  // the line is given back
    }
  }
  EXPECT_EQ(input_line_length, 0);
}

// --- DISK DIR ---

TEST_F(HostDiskTransfer, DirectoryListingBecomesProgramO8999) {
  fs_test::write_file(root / "harddrive" / "PART1.NC", std::string(1234, 'x'));
  fsys::create_directories(root / "harddrive" / "JOBS");
  post('o');  // the server's current device: the hard drive
  exec_core_test::parameter(222, 8999);
  exec_core_test::setting(SETTING_CONNECTION_TYPE, 3);
  clear_input_line();
  EXPECT_EQ(list_disk_directory(), -1);
  EXPECT_EQ(std::string(input_line, 4), "HARD");  // the device name went first
  const int16_t index = find_program(8999);
  ASSERT_GT(index, 0);
  std::string text;
  for (int32_t pos = program_offsets[index];;) {
    const int32_t next = block_to_text(pos, 29, 0);
    if (next == pos) break;
    text += reinterpret_cast<char*>(block_line_buffer);
    text += "\n";
    pos = next;
  }
  EXPECT_NE(text.find("JOBS"), std::string::npos) << text;
  EXPECT_NE(text.find("<DIR>"), std::string::npos) << text;
  EXPECT_NE(text.find("PART1.NC"), std::string::npos) << text;
  EXPECT_NE(text.find("1234"), std::string::npos) << text;
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(HostDiskTransfer, ListingNameTakesTheLastFourPlaces) {
  exec_core_test::parameter(222, 42);
  exec_core_test::setting(SETTING_CONNECTION_TYPE, 0);
  list_disk_directory();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file_device_mailbox + mbox::fixed_name), 5), "O  42");
}

TEST_F(HostDiskTransfer, DirectoryNamesThatLeaveTheDriveAreRefused) {
  post('o');
  exec_core_test::parameter(222, 8999);
  for (const char* name : {"..\\..\\X", "/../../X", "/A/../../X", "C:\\X"}) {
    SCOPED_TRACE(name);
    forget_applied_connection_type();
    type(name);
    list_disk_directory();
    EXPECT_STREQ(file_server_current_dir, "C:\\FILESTOR\\");
  }
}

// --- names from outside ---

TEST_F(HostDiskTransfer, NamesThatTryToLeaveTheDriveFolderChangeNothingOutside) {
  const fsys::path outside = root / "outside";
  fs_test::write_file(outside / "x", "SENTINEL");
  fs_test::write_file(outside / "LINK.NC", "SENTINEL");
  fsys::create_symlink(outside / "LINK.NC", root / "harddrive" / "LINK.NC");
  const std::string before = fs_test::snapshot(outside);
  const char* names[] = {"..\\..\\outside\\x", "a\\..\\..\\outside\\x", "/tmp/x", "C:\\x", "LINK.NC"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    post_key('Y', 0);  // an overwrite question would be answered
    type(name);
    save_table_to_disk(2);
    clear_key_queue();
    type(name);
    load_table_from_disk(2);
    type(std::string("DEL ") + name);
    delete_device_file();
    type(name);
    disk_dnc_active = 0;
    start_disk_dnc();
    if (disk_dnc_active) {
      // The DNC open was posted: its answer is a refusal.
      ASSERT_EQ(wait_disk_reply(), 0);
      EXPECT_LT(finish_disk_command(), 0);
    }
    EXPECT_NE(std::string(name) == "LINK.NC", (message() == "BAD FILE NAME")) << message();
  }
  EXPECT_EQ(fs_test::snapshot(outside), before);
  EXPECT_TRUE(fsys::is_symlink(root / "harddrive" / "LINK.NC"));
}

// --- writes that stop half way ---

// Posts a key while the control waits for the server's answer to the first
// block of a write (the server asks for the folder's free room just before it
// creates its temporary file), so the key is waiting when the control goes on
// to the second block however the threads are scheduled.
struct key_at_first_block {
  decltype(folder_free_bytes) saved = folder_free_bytes;
  static inline decltype(folder_free_bytes) real_query = nullptr;
  static int64_t query_and_press(const char* folder) {
    post_key('X', 0);
    return real_query(folder);
  }
  key_at_first_block() {
    real_query = saved;
    folder_free_bytes = query_and_press;
  }
  ~key_at_first_block() { folder_free_bytes = saved; }
};

TEST_F(HostDiskTransfer, ConfirmedOverwriteStoppedByAKeyLeavesTheOldFile) {
  fs_test::write_file(root / "harddrive" / "WQF.TXT", "OLD CONTENT\r\n");
  type("WQF.TXT");
  post_key('Y', 0);  // replace it
  {
    key_at_first_block key;
    save_table_to_disk(7);
  }
  EXPECT_NE(message(), "DISK DONE");
  EXPECT_EQ(hard("WQF.TXT"), "OLD CONTENT\r\n");
  EXPECT_TRUE(wait_for([&] { return hard_names() == std::vector<std::string>{"WQF.TXT"}; }));
}

TEST_F(HostDiskTransfer, StoppedWriteOfANewFileLeavesNothing) {
  type("NEW.TXT");
  {
    key_at_first_block key;
    save_table_to_disk(7);
  }
  EXPECT_NE(message(), "DISK DONE");
  EXPECT_TRUE(wait_for([&] { return hard_names().empty(); }));
}

TEST_F(HostDiskTransfer, RefusedOverwriteKeepsTheOldFile) {
  fs_test::write_file(root / "harddrive" / "P.TXT", "OLD");
  type("P.TXT");
  post_key('N', 0);
  EXPECT_EQ(save_table_to_disk(0), 0);
  EXPECT_EQ(hard("P.TXT"), "OLD");
  EXPECT_EQ(hard_names(), std::vector<std::string>{"P.TXT"});
}

}  // namespace
