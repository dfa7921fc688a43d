// The device manager's copy: the command text of every device-to-device
// case on this server's boards and on boards below version 10 (with and
// without the network share prefix) against a scripted board, the refusals
// before a command is sent, and the names that reach the host's own server
// thread: refused, or copied literally, with the files beside them and a
// file outside the drive folders untouched.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "../support/wait_until.h"
#include "../program/program_store_support.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "executive/setting_numbers.h"
#include "screen/graphics_driver.h"
#include "screen/popups.h"
#include "screen/status_bar.h"
#include "file_client_support.h"
#include "host_file_layer.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "transfer/network_settings.h"

namespace {

std::vector<uint8_t> i32(int32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// A find-first that found an entry, or (-1) none.
void answer_find(fake_file_server& fake, int32_t result) { fake.answer('K', 75, {{0, i32(result)}}); }

// The lists as the page leaves them: the source file under the cursor.
void place_cursor(int16_t device, const char* directory, const char* name, uint8_t is_directory, int32_t size) {
  device_list_rec& list = device_lists[device];
  std::strcpy(list.directory, directory);
  list.page_start = 0;
  list.cursor_row = 1;
  list.rows[1] = device_list_entry_rec{};
  list.rows[1].is_directory = is_directory;
  std::strcpy(list.rows[1].name, name);
  list.rows[1].size = size;
  list.entry_count = 2;
}

struct DeviceCopy : file_client_test {
  ticker clock;
  void SetUp() override {
    file_client_test::SetUp();
    board(2, 12, 1);
    init_file_request_slots();
    flush_file_requests();
    clear_file_selection();
    std::strcpy(network_share_path, "SHARE     ");
  }
  // The text of the system command ('K' 'U') the board received, or "" when
  // none was posted (the board takes a posted one within a moment).
  static std::string command_sent(fake_file_server& fake) {
    if (!system_command_pending) return "";
    std::string text;
    wait_until([&] {
      for (size_t n = 0;; ++n) {
        const std::vector<uint8_t> m = fake.mailbox_at(n);
        if (m.empty()) return false;
        if (m[mbox::request_letter] == 'U') {
          text = reinterpret_cast<const char*>(m.data() + mbox::text);
          return true;
        }
      }
    });
    return text;
  }
};

TEST_F(DeviceCopy, CommandTextOfEveryDeviceToDeviceCase) {
  struct {
    uint8_t major;
    int32_t network_type;                 // setting 135: 1 puts the share path after the F root
    int16_t source;
    const char* source_directory;
    int16_t destination;
    const char* destination_directory;
    const char* name;
    uint8_t is_directory;
    const char* typed;
    const char* text;
  } table[] = {
      {12, 0, DEVICE_HARD_DRIVE, "", DEVICE_USB, "", "A.NC", 0, "", "cp /mnt/C/FILESTOR/'A.NC' /mnt/E/A.NC"},
      {12, 0, DEVICE_HARD_DRIVE, "SUB\\", DEVICE_USB, "X\\Y\\", "A.NC", 0, "",
       "cp /mnt/C/FILESTOR/SUB/'A.NC' /mnt/E/X/Y/A.NC"},
      {12, 0, DEVICE_HARD_DRIVE, "", DEVICE_FLOPPY, "", "DIR", 0xFF, "", "cp -r /mnt/C/FILESTOR/'DIR' /mnt/A/DIR"},
      {12, 0, DEVICE_HARD_DRIVE, "", DEVICE_NET_SHARE, "", "A.NC", 0, "B.NC", "cp /mnt/C/FILESTOR/'A.NC' /mnt/F/B.NC"},
      // A duplicate under the typed name in the same directory.
      {12, 0, DEVICE_HARD_DRIVE, "SUB\\", DEVICE_HARD_DRIVE, "SUB\\", "A.NC", 0, "B.NC",
       "cp /mnt/C/FILESTOR/SUB/'A.NC' /mnt/C/FILESTOR/SUB/B.NC"},
      // A name that cannot stand unquoted: the server names the copy after its source.
      {12, 0, DEVICE_HARD_DRIVE, "", DEVICE_USB, "", "MY PART.NC", 0, "", "cp /mnt/C/FILESTOR/'MY PART.NC' /mnt/E/"},
      // Boards below version 10: DOS texts, the share path after the network root.
      {9, 0, DEVICE_HARD_DRIVE, "", DEVICE_NET_SHARE, "", "A.NC", 0, "", "copy C:\\FILESTOR\\A.NC F:\\A.NC"},
      {9, 1, DEVICE_HARD_DRIVE, "", DEVICE_NET_SHARE, "", "A.NC", 0, "", "copy C:\\FILESTOR\\A.NC F:\\SHARE\\A.NC"},
      {9, 1, DEVICE_NET_SHARE, "SUB\\", DEVICE_HARD_DRIVE, "", "A.NC", 0, "",
       "copy F:\\SHARE\\SUB\\A.NC C:\\FILESTOR\\A.NC"},
      {9, 1, DEVICE_HARD_DRIVE, "", DEVICE_USB, "", "A.NC", 0, "", "copy C:\\FILESTOR\\A.NC E:\\A.NC"},
      {9, 0, DEVICE_HARD_DRIVE, "", DEVICE_USB, "X\\", "A.NC", 0, "B.NC", "copy C:\\FILESTOR\\A.NC E:\\X\\\\B.NC"},
      {9, 1, DEVICE_HARD_DRIVE, "D\\", DEVICE_HARD_DRIVE, "D\\", "A.NC", 0, "B.NC",
       "copy C:\\FILESTOR\\D\\A.NC C:\\FILESTOR\\D\\\\B.NC"},
  };
  for (const auto& row : table) {
    fake_file_server fake;
    board(2, row.major, 1);
    setting(SETTING_NETWORK_TYPE, row.network_type);
    answer_find(fake, 0);  // the source directory
    place_cursor(row.source, row.source_directory, row.name, row.is_directory, 100);
    device_lists[row.destination].page_start = 0;
    std::strcpy(device_lists[row.destination].directory, row.destination_directory);
    if (row.source == row.destination) place_cursor(row.source, row.source_directory, row.name, row.is_directory, 100);
    current_device = row.source;
    type_name(row.typed);
    EXPECT_EQ(copy_files(row.destination, -1), 1) << row.text << " " << message();
    EXPECT_EQ(command_sent(fake), row.text);
    EXPECT_EQ(system_command_pending, 1);
    if (row.typed[0]) {
      EXPECT_EQ(input_line_length, 0);  // the typed target is taken
    }
    system_command_pending = 0;
  }
}

TEST_F(DeviceCopy, SelectedFilesAreCopiedOneCommandAStep) {
  fake_file_server fake;
  answer_find(fake, 0);
  fake.answer('K', 75, {{0, i32(0)}});  // the first command's answer
  fake.answer('K', 75, {{0, i32(0)}});  // the second
  place_cursor(DEVICE_HARD_DRIVE, "", "OTHER.NC", 0, 1);
  toggle_file_selection(DEVICE_HARD_DRIVE, "", 0, 1, "P1.NC", 10, 0);
  toggle_file_selection(DEVICE_HARD_DRIVE, "", 0, 2, "P2.NC", 20, 0);
  set_selection_source(DEVICE_HARD_DRIVE, "HARD DRIVE");
  current_device = DEVICE_USB;
  std::strcpy(device_lists[DEVICE_USB].directory, "IN\\");
  EXPECT_EQ(copy_files(DEVICE_USB, -1), 1);
  while (poll_system_command() == system_command_busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(copy_files(DEVICE_USB, 0), 1);
  while (poll_system_command() == system_command_busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(copy_files(DEVICE_USB, 0), 0);  // no file left
  std::vector<std::string> texts;
  for (size_t n = 0; n < 3; ++n) {
    const std::vector<uint8_t> m = fake.mailbox_at(n);
    if (!m.empty() && m[mbox::request_letter] == 'U') texts.push_back(reinterpret_cast<const char*>(m.data() + mbox::text));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"cp /mnt/C/FILESTOR/'P1.NC' /mnt/E/IN/P1.NC",
                                             "cp /mnt/C/FILESTOR/'P2.NC' /mnt/E/IN/P2.NC"}));
}

TEST_F(DeviceCopy, CopyToUsesTheBrowsedPlaceAndGivesBackTheDestination) {
  fake_file_server fake;
  answer_find(fake, 0);
  fake.answer('K', 75, {{0, i32(0)}});  // the copy's answer
  place_cursor(DEVICE_HARD_DRIVE, "", "A.NC", 0, 10);
  current_device = DEVICE_HARD_DRIVE;
  clear_input_line();
  file_transfer_state.destination_device = DEVICE_HARD_DRIVE;
  std::strcpy(file_transfer_state.destination_directory, "OLD\\");
  copy_chosen_device = DEVICE_USB;
  std::strcpy(copy_browse_path, "IN\\");
  EXPECT_EQ(copy_to_destination(DEVICE_USB, -1), 1);
  EXPECT_EQ(command_sent(fake), "cp /mnt/C/FILESTOR/'A.NC' /mnt/E/IN/A.NC");
  EXPECT_EQ(file_transfer_state.destination_device, DEVICE_USB);
  EXPECT_EQ(copy_to_flag, 0);
  while (poll_system_command() == system_command_busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(copy_to_destination(DEVICE_HARD_DRIVE, 0), 0);  // nothing more: the destination comes back
  EXPECT_EQ(file_transfer_state.destination_device, DEVICE_HARD_DRIVE);
  EXPECT_STREQ(file_transfer_state.destination_directory, "OLD\\");
  EXPECT_EQ(copy_chosen_device, -1);
  EXPECT_EQ(list_operation_state, 5);
  list_operation_state = 0;
}

// An operation whose first step posts a system command and whose next step ends.
int16_t command_then_done(int16_t, int16_t first) {
  if (!first) return 0;
  start_system_command("cp /mnt/C/FILESTOR/'A.NC' /mnt/E/A.NC", 1);
  return 1;
}

TEST_F(DeviceCopy, ListingAndKeysWaitForTheAnswerOfTheCommand) {
  // A copy chosen in a popup posts its command on the pass the page draws
  // again; the listing's read and a key pressed meanwhile wait until the
  // answer was taken, so the command stays in the mailbox.
  fake_file_server fake;
  place_cursor(DEVICE_HARD_DRIVE, "", "A.NC", 0, 5);
  current_device = DEVICE_HARD_DRIVE;
  ASSERT_EQ(start_list_operation(command_then_done), 1);
  ASSERT_TRUE(fake.wait_taken(1));
  run_device_list_tab(-1);  // the redraw of the pass that started it
  device_page_key = KDOWN;
  run_device_list_tab(0);   // the answer has not come
  EXPECT_EQ(fake.taken_count(), 1u);
  EXPECT_EQ(get_pending_list_key(), KDOWN);
  EXPECT_EQ(device_page_key, 0);
  set_pending_list_key(0);
  // The answer (done) comes: the operation ends, then the listing is read.
  answer_find(fake, -1);
  std::memcpy(file_device_mailbox + mbox::data, i32(0).data(), 4);
  set_reply_code(file_reply_answer);
  run_device_list_tab(0);
  EXPECT_EQ(list_operation_state, 0);
  EXPECT_EQ(list_operation, nullptr);
  ASSERT_TRUE(fake.wait_taken(2));
  EXPECT_EQ(fake.mailbox_at(1)[mbox::request_letter], 'F');
  EXPECT_EQ(listing_reread_waiting, 0);
}

TEST_F(DeviceCopy, RefusalsSendNoCommand) {
  struct {
    uint8_t major;
    const char* directory;      // source and destination directory
    int16_t destination;
    const char* name;
    uint8_t is_directory;
    const char* typed;
    const char* message;
  } table[] = {
      {12, "", DEVICE_HARD_DRIVE, "A.NC", 0, "", "NEW NAME NEEDED"},
      {12, "", DEVICE_HARD_DRIVE, "A.NC", 0, "A.NC", "FUNCTION ABORT"},
      {12, "", DEVICE_HARD_DRIVE, "DIR", 0xFF, "D2", "CAN NOT COPY"},        // no duplicate of a directory
      {9, "", DEVICE_USB, "DIR", 0xFF, "", "CAN NOT COPY"},                  // DOS copies no directory
      {12, "", DEVICE_USB, "IT'S.NC", 0, "", "FILE NAME INVALID"},
      {12, "", DEVICE_USB, "A*.NC", 0, "", "FILE NAME INVALID"},
      {12, "", DEVICE_USB, "A?.NC", 0, "", "FILE NAME INVALID"},
      {12, "", DEVICE_USB, "A.NC", 0, "B C.NC", "FILE NAME INVALID"},        // the typed target stands unquoted
      {12, "", DEVICE_USB, "A.NC", 0, "..", "FILE NAME INVALID"},
      {12, "", DEVICE_USB, "A.NC", 0, "X/B.NC", "FILE NAME INVALID"},
      {12, "", DEVICE_USB, "A.NC", 0, "X\\B.NC", "FILE NAME INVALID"},
      {12, "", DEVICE_USB, "A.NC", 0, "B'.NC", "FILE NAME INVALID"},
      {12, "A B\\", DEVICE_USB, "A.NC", 0, "", "FILE NAME INVALID"},         // directories stand unquoted
      {9, "", DEVICE_USB, "A B.NC", 0, "", "FILE NAME INVALID"},
  };
  for (const auto& row : table) {
    fake_file_server fake;
    board(2, row.major, 1);
    answer_find(fake, 0);
    place_cursor(DEVICE_HARD_DRIVE, row.directory, row.name, row.is_directory, 5);
    std::strcpy(device_lists[row.destination].directory, row.directory);
    current_device = DEVICE_HARD_DRIVE;
    type_name(row.typed);
    show_message("", 0);
    EXPECT_EQ(copy_files(row.destination, -1), -1) << row.name << " " << row.typed;
    EXPECT_EQ(message(), row.message) << row.name << " " << row.typed;
    EXPECT_EQ(command_sent(fake), "") << row.name << " " << row.typed;
    EXPECT_EQ(system_command_pending, 0);
  }
}

TEST_F(DeviceCopy, UsbBoardAsksBeforeOverwritingAndStartsTheProgress) {
  // Board type 4 below version 10: the destination file exists, the operator answers.
  struct {
    int16_t key;
    int16_t result;
  } table[] = {{'Y', 1}, {'N', -1}};
  for (const auto& row : table) {
    fake_file_server fake;
    board(4, 9, 20);
    device_free_space = 1000;
    answer_find(fake, 0);                                                     // the source directory
    fake.answer('K', 75, {{0, i32(0)}, fake_file_server::text(4, "A.NC")});   // the destination exists
    fake.answer('K', 75, {{0, i32(1)}, fake_file_server::text(4, "A       NC           12 01-02-2026 10:00")});
    place_cursor(DEVICE_USB, "", "A.NC", 0, 100);
    current_device = DEVICE_USB;
    std::strcpy(device_lists[DEVICE_HARD_DRIVE].directory, "");
    clear_input_line();
    post_key(row.key, 0);
    EXPECT_EQ(copy_files(DEVICE_HARD_DRIVE, -1), row.result);
    EXPECT_EQ(device_free_space, 900);
    if (row.result == 1) {
      EXPECT_EQ(command_sent(fake), "copy E:\\A.NC C:\\FILESTOR\\A.NC");
      EXPECT_EQ(get_file_request_state(), 6);
    } else {
      EXPECT_EQ(command_sent(fake), "");
      EXPECT_EQ(message(), "FUNCTION ABORT");
    }
    set_file_request_state(1);
    system_command_pending = 0;
  }
}

TEST_F(DeviceCopy, UsbBoardRefusesAFileLargerThanTheFreeSpace) {
  fake_file_server fake;
  board(4, 9, 20);
  device_free_space = 50;
  answer_find(fake, 0);
  place_cursor(DEVICE_USB, "", "A.NC", 0, 100);
  current_device = DEVICE_USB;
  clear_input_line();
  EXPECT_EQ(copy_files(DEVICE_HARD_DRIVE, -1), -1);
  EXPECT_EQ(message(), "INSUF DSK SPACE");
  EXPECT_EQ(command_sent(fake), "");
}

// --- the cp texts against the host's own server ---

struct DeviceCopyServer : host_file_layer_test {
  void SetUp() override {
    host_file_layer_test::SetUp();
    clear_file_selection();
    fs_test::write_file(root / "SENTINEL", "outside");
    put("SIB.NC", "sibling");
  }
  // Runs the copy's first step and, when it sent a command, waits for the server's answer.
  int16_t copy(int16_t destination) {
    const int16_t result = copy_files(destination, -1);
    if (result == 1)
      while (poll_system_command() == system_command_busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return result;
  }
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
};

TEST_F(DeviceCopyServer, NamesAreRefusedOrCopiedLiterally) {
  struct {
    const char* host_name;  // the file on the hard drive (from the host)
    const char* directory;  // its directory below the drive root
    const char* typed;      // the target typed on the input line
    int16_t result;
    const char* usb_file;   // what the USB folder holds afterwards ("" nothing)
  } table[] = {
      {"A.NC", "", "", 1, "A.NC"},
      {"A.NC", "", "B.NC", 1, "B.NC"},
      {"MY PART.NC", "", "", 1, "MY PART.NC"},
      {"A\"B.NC", "", "", 1, "A\"B.NC"},
      {"A.NC", "SUB\\", "C.NC", 1, "C.NC"},
      {"IT'S.NC", "", "", -1, ""},
      {"A*.NC", "", "", -1, ""},
      {"A?.NC", "", "", -1, ""},
      {"A.NC", "", "IT'S.NC", -1, ""},
      {"A.NC", "", "*.NC", -1, ""},
      {"A.NC", "", "?.NC", -1, ""},
      {"A.NC", "", "..", -1, ""},
      {"A.NC", "", "../SENTINEL", -1, ""},
      {"A.NC", "", "..\\SENTINEL", -1, ""},
      {"A.NC", "", "X/B.NC", -1, ""},
      {"A.NC", "", "B C.NC", -1, ""},
      {"A.NC", "", "/etc/B.NC", -1, ""},
      {"A.NC", "SP ACE\\", "", -1, ""},
  };
  for (const auto& row : table) {
    const std::string file = std::string(row.directory).empty()
                                 ? std::string(row.host_name)
                                 : std::string(row.directory).substr(0, std::strlen(row.directory) - 1) + "/" + row.host_name;
    put(file, "content");
    const std::string before = fs_test::snapshot(root / "harddrive");
    place_cursor(DEVICE_HARD_DRIVE, row.directory, row.host_name, 0, 7);
    std::strcpy(device_lists[DEVICE_USB].directory, "");
    current_device = DEVICE_HARD_DRIVE;
    type(row.typed);
    show_message("", 0);
    EXPECT_EQ(copy(DEVICE_USB), row.result) << row.host_name << " " << row.typed << " " << message_line_text;
    const std::string usb = fs_test::snapshot(root / "usb");
    EXPECT_EQ(usb, row.usb_file[0] ? std::string(row.usb_file) + "=content\n" : "") << row.host_name << " " << row.typed;
    if (row.result < 0) { EXPECT_STREQ(message_line_text, "FILE NAME INVALID"); }
    // The source, its siblings and the file outside the drive folders are untouched.
    EXPECT_EQ(fs_test::snapshot(root / "harddrive"), before) << row.host_name;
    EXPECT_EQ(fs_test::read_file(root / "SENTINEL"), "outside");
    EXPECT_EQ(fs_test::read_file(root / "harddrive" / "SIB.NC"), "sibling");
    std::filesystem::remove_all(root / "usb");
    std::filesystem::create_directories(root / "usb");
    std::filesystem::remove_all(root / "harddrive" / file);
  }
}


// --- the COPY TO dialog against the host's own server ---

struct CopyToDialog : DeviceCopyServer {
  void SetUp() override {
    DeviceCopyServer::SetUp();
    init_graphics(1);
    for (int16_t d = 0; d < device_list_count; ++d) device_tab_map[d] = uint8_t(d);
    current_device = DEVICE_HARD_DRIVE;
    network_ready = 2;
    close_all_popups(0);
  }
  void TearDown() override {
    close_all_popups(0);
    DeviceCopyServer::TearDown();
  }
  void dir(const std::string& path) { std::filesystem::create_directories(root / "harddrive" / path); }
  static void keys(int16_t key, int n = 1) {
    for (int i = 0; i < n; ++i) handle_popup_key(key);
  }
  // The texts of the top popup's items.
  static std::vector<std::string> items() {
    std::vector<std::string> out;
    const popup_items_rec* area = get_popup_items();
    for (int i = 0; i < area->count; ++i) out.push_back(area->items[i].text ? area->items[i].text : "");
    return out;
  }
  // From the device level (MEMORY, FLOPPY, HARD DRIVE, ...) into the hard drive.
  static void open_hard_drive() {
    open_copy_to_dialog();
    keys(KDOWN, 2);
    keys(KWRITE);
  }
};

TEST_F(CopyToDialog, DevicesThenDirectoriesUnderTheSelectRow) {
  dir("L1/L2");
  put("F.NC", "f");
  open_copy_to_dialog();
  EXPECT_EQ(items(), (std::vector<std::string>{"MEMORY", "FLOPPY", "HARD DRIVE", "USB DEVICE", "NETWORK"}));
  keys(KDOWN, 2);
  keys(KWRITE);
  ASSERT_EQ(get_popup_depth(), 2);
  EXPECT_EQ(items(), (std::vector<std::string>{"SELECT HARD DRIVE\\", "..", "L1"}));
  keys(KDOWN, 2);
  keys(KWRITE);
  EXPECT_EQ(items(), (std::vector<std::string>{"SELECT HARD DRIVE\\L1\\", "..", "L2"}));
  EXPECT_STREQ(copy_browse_path, "L1\\");
  keys(KDOWN, 2);
  keys(KWRITE);
  EXPECT_EQ(get_popup_depth(), 4);
  EXPECT_STREQ(copy_browse_path, "L1\\L2\\");
  // CANCEL pops one level and the level below lists its own directory again;
  // ".." goes back one more.
  keys(KCANCEL);
  EXPECT_EQ(get_popup_depth(), 3);
  EXPECT_STREQ(copy_browse_path, "L1\\");
  EXPECT_EQ(items(), (std::vector<std::string>{"SELECT HARD DRIVE\\L1\\", "..", "L2"}));
  popup_stack[popup_depth].selected = 1;
  keys(KWRITE);
  EXPECT_EQ(get_popup_depth(), 2);
  EXPECT_STREQ(copy_browse_path, "");
  EXPECT_EQ(items(), (std::vector<std::string>{"SELECT HARD DRIVE\\", "..", "L1"}));
  // Memory as the current device is not offered as a destination.
  close_all_popups(0);
  current_device = DEVICE_MEMORY;
  open_copy_to_dialog();
  EXPECT_EQ(items(), (std::vector<std::string>{"FLOPPY", "HARD DRIVE", "USB DEVICE", "NETWORK"}));
}

TEST_F(CopyToDialog, LongDirectoryHasASecondPageOfSixteen) {
  for (int i = 0; i < 20; ++i) dir("D" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  put("ZFILE.NC", "z");
  open_hard_drive();
  std::vector<std::string> first = items();
  ASSERT_EQ(first.size(), 17u);  // SELECT, "..", D00 .. D14
  EXPECT_EQ(first[2], "D00");
  EXPECT_EQ(first[16], "D14");
  keys(KDOWN, 17);  // past the last item
  EXPECT_EQ(items(), (std::vector<std::string>{"D15", "D16", "D17", "D18", "D19"}));
  EXPECT_EQ(popup_stack[popup_depth].selected, 0);
  keys(KWRITE);  // D15 is entered from the second page
  EXPECT_STREQ(copy_browse_path, "D15\\");
  keys(KCANCEL);
  // UP past the first item of the second page: the first page, on its last item.
  EXPECT_EQ(items()[0], "D15");
  keys(KUP);
  EXPECT_EQ(items().size(), 17u);
  EXPECT_EQ(popup_stack[popup_depth].selected, 16);
}

TEST_F(CopyToDialog, RefusedLevelsLeaveThePathAsItWas) {
  const std::string a(60, 'A'), b(60, 'B'), c(60, 'C');
  dir(a + "/" + b + "/" + c);
  dir("SP ACE");
  open_hard_drive();
  EXPECT_EQ(items(), (std::vector<std::string>{"SELECT HARD DRIVE\\", "..", a, "SP ACE"}));
  // A directory that could not stand unquoted in the copy command.
  popup_stack[popup_depth].selected = 3;
  keys(KWRITE);
  EXPECT_STREQ(message_line_text, "FILE NAME INVALID");
  EXPECT_EQ(get_popup_depth(), 2);
  EXPECT_STREQ(copy_browse_path, "");
  popup_stack[popup_depth].selected = 2;
  keys(KWRITE);
  popup_stack[popup_depth].selected = 2;
  keys(KWRITE);
  const std::string path = a + "\\" + b + "\\";
  EXPECT_EQ(copy_browse_path, path);
  // The label shows the last 20 characters of a longer path.
  EXPECT_EQ(items()[0], "SELECT HARD DRIVE\\.." + path.substr(path.size() - 20));
  show_message("", 0);
  popup_stack[popup_depth].selected = 2;
  keys(KWRITE);
  EXPECT_STREQ(message_line_text, "PATH IS TOO LONG");
  EXPECT_EQ(get_popup_depth(), 4);  // devices, the root, A..., B...
  EXPECT_EQ(copy_browse_path, path);
}

TEST_F(CopyToDialog, DeviceThatCannotBeReadAndServerNotRunning) {
  std::filesystem::remove_all(root / "usb");
  open_copy_to_dialog();
  keys(KDOWN, 3);  // USB DEVICE
  keys(KWRITE);
  EXPECT_STREQ(message_line_text, "DEVICE NOT READY");
  EXPECT_EQ(get_popup_depth(), 1);
  // Before the file server runs nothing is browsed.
  network_ready = 1;
  keys(KUP);  // HARD DRIVE
  keys(KWRITE);
  EXPECT_EQ(get_popup_depth(), 1);
  network_ready = 2;
}

// --- programs between memory and the hard drive, against the host's own server ---

struct MemoryCopy : DeviceCopyServer {
  void SetUp() override {
    DeviceCopyServer::SetUp();
    empty_program_store();
    exec_core_test::parameter(209, CS2_FLOPPY_ENABLE);
    for (int32_t n : {7, 12, 345}) ASSERT_EQ(add_program(n, {"G00 X1."}), 0);
    clear_input_line();
    read_device_listing(DEVICE_MEMORY, &device_lists[DEVICE_MEMORY], device_page_rows, 0);
    current_device = DEVICE_HARD_DRIVE;
    file_transfer_state.destination_device = DEVICE_HARD_DRIVE;
  }
  static void select_program(int32_t number) {
    const int16_t row = memory_index_to_row(find_program(number));
    toggle_file_selection(DEVICE_MEMORY, "", 0, row, "x", 0, 0);
    set_selection_source(DEVICE_MEMORY, "MEMORY");
  }
  std::string hard(const std::string& name) { return fs_test::read_file(root / "harddrive" / name); }
};

TEST_F(MemoryCopy, SelectedProgramsUnderATypedNameGoIntoOneFile) {
  select_program(12);
  select_program(345);
  type("BOTH.NC");
  EXPECT_EQ(copy_files(DEVICE_HARD_DRIVE, -1), 0);
  EXPECT_EQ(list_operation_state, 3);
  const std::string text = hard("BOTH.NC");
  EXPECT_NE(text.find("O00012"), std::string::npos);
  EXPECT_NE(text.find("O00345"), std::string::npos);
  EXPECT_EQ(text.find("O00007"), std::string::npos);
  list_operation_state = 0;
}

TEST_F(MemoryCopy, SelectedProgramsWithoutANameGoOneAFile) {
  select_program(12);
  select_program(345);
  selected_program = find_program(7);
  EXPECT_EQ(copy_files(DEVICE_HARD_DRIVE, -1), 1);
  EXPECT_EQ(copy_files(DEVICE_HARD_DRIVE, 0), 1);
  EXPECT_EQ(copy_files(DEVICE_HARD_DRIVE, 0), 0);
  EXPECT_NE(hard("O00012.nc").find("O00012"), std::string::npos);
  EXPECT_NE(hard("O00345.nc").find("O00345"), std::string::npos);
  EXPECT_EQ(selected_program, find_program(7));  // the remembered program comes back
}

TEST_F(MemoryCopy, CursorProgramWithoutANameIsNamedAfterItsRow) {
  device_list_rec& list = device_lists[DEVICE_MEMORY];
  // COPY TO from the memory listing: the cursor program, nothing typed.
  current_device = DEVICE_MEMORY;
  list.cursor_row = memory_index_to_row(find_program(7));
  selected_program = find_program(7);
  EXPECT_EQ(copy_files(DEVICE_HARD_DRIVE, -1), 0) << message_line_text << " " << input_line;
  EXPECT_NE(hard("O00007.nc").find("O00007"), std::string::npos);
}

TEST_F(MemoryCopy, ProgramDuplicatedInMemory) {
  current_device = DEVICE_MEMORY;
  selected_program = find_program(12);
  type("O99");
  EXPECT_EQ(copy_files(DEVICE_MEMORY, -1), 0);
  EXPECT_GE(find_program(99), 0);
  EXPECT_EQ(list_operation_state, 3);
  list_operation_state = 0;
}

TEST_F(MemoryCopy, HardDriveFileLoadsItsPrograms) {
  put("P.NC", "%\nO00500 (DISK)\nG00 X5.\nM30\n%\n");
  place_cursor(DEVICE_HARD_DRIVE, "", "P.NC", 0, 30);
  EXPECT_EQ(copy_files(DEVICE_MEMORY, -1), 1);
  EXPECT_GE(find_program(500), 0);
  EXPECT_EQ(copy_files(DEVICE_MEMORY, 0), 0);
  // Locked memory takes nothing.
  exec_core_test::setting(SETTING_PROG_MEMORY_LOCK, 1);
  EXPECT_EQ(copy_files(DEVICE_MEMORY, -1), -1);
  EXPECT_STREQ(message_line_text, "MEMORY LOCKED");
}

}  // namespace
