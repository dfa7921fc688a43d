// The file request layer against scripted boards the host's server never
// plays: a board that matches names only in their exact case, one that stops
// answering, the USB board (type 4) and boards below version 10 with their
// handle bits.
#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "../support/wait_until.h"
#include "file_client_support.h"
#include "executive/operating_modes.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"

namespace {

std::vector<uint8_t> i32(int32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// The answer of an open: the handle at 0 and the handle digit at 532.
fake_file_server::field handle_field(int32_t handle) { return {0, i32(handle)}; }

struct FileRequestBoard : file_client_test {
  ticker clock;
  void SetUp() override {
    file_client_test::SetUp();
    board(2, 12, 1);
    init_file_request_slots();
    flush_file_requests();  // the layer at rest, as after power-up
    alarm_count = 0;
  }
  static std::string alarms() {
    std::string s = "alarms:";
    for (int i = 0; i < alarm_count; ++i) s += " " + std::to_string(alarm_list[i]);
    return s;
  }
  static std::string name_sent(fake_file_server& fake, size_t n) {
    const std::vector<uint8_t> m = fake.mailbox_at(n);
    return m.empty() ? "" : reinterpret_cast<const char*>(m.data() + mbox::text);
  }
};

TEST_F(FileRequestBoard, LowerCaseNameOpensAtTheThirdTryWithoutAlarms) {
  fake_file_server fake;
  fake.answer('K', 75, {handle_field(0)});   // "Prog.Nc": not there
  fake.answer('K', 75, {handle_field(0)});   // "PROG.NC": not there
  fake.answer('K', 75, {handle_field(7)});   // "prog.nc"
  fake.answer('K', 75, {{0, i32(3)}, fake_file_server::text(4, "A\r\n")});  // the read: 3 bytes, the end
  const int16_t slot = open_file_any_case("/mnt/C/FILESTOR/Prog.Nc");
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(alarm_count, 0);
  EXPECT_EQ(name_sent(fake, 0), "/mnt/C/FILESTOR/Prog.Nc");
  EXPECT_EQ(name_sent(fake, 1), "/mnt/C/FILESTOR/PROG.NC");
  EXPECT_EQ(name_sent(fake, 2), "/mnt/C/FILESTOR/prog.nc");
  EXPECT_EQ(file_request_slots[0].handle, 7);
}

TEST_F(FileRequestBoard, NameMissingInEveryCaseRaisesOneAlarm) {
  fake_file_server fake;
  for (int i = 0; i < 3; ++i) fake.answer('K', 75, {handle_field(0)});
  EXPECT_EQ(open_file_any_case("/mnt/C/FILESTOR/NONE.NC"), 0);
  // Only the last try reports: the file, and the failed request.
  ASSERT_EQ(alarm_count, 2);
  EXPECT_TRUE(alarm_posted(ALARM_FILE_NOT_OPENED));
  EXPECT_TRUE(alarm_posted(ALARM_USB_TIMEOUT));
}

TEST_F(FileRequestBoard, SilentServerGivesAlarm486AndReturnToMemory) {
  struct {
    uint8_t type;
    int16_t status;  // device_status_state
  } table[] = {{2, 0}, {4, 'u'}};
  for (const auto& row : table) {
    fake_file_server fake;  // answers nothing
    board(row.type, 12, 1);
    device_status_state = row.status;
    alarm_count = 0;
    fnc_active = 1;
    EXPECT_EQ(open_file_slot("/mnt/C/FILESTOR/P.NC", "rb"), 0) << int(row.type);
    EXPECT_TRUE(alarm_posted(ALARM_USB_TIMEOUT)) << int(row.type);
    EXPECT_EQ(fnc_active, 0) << int(row.type);  // back to the memory program
    EXPECT_EQ(file_slot_count, 0);
    flush_file_requests();
  }
}

TEST_F(FileRequestBoard, UsbBoardOpenAndReadAnswers) {
  // Board type 4: a handle of 0xFFFF is no handle; on versions 9.00 to 9.14 a
  // read's count is the length of the text answered.
  struct {
    uint8_t major, minor;
    int32_t handle;
    int32_t count_word;
    const char* text;
    int16_t slot;
    int32_t received;
  } table[] = {
      {9, 10, 0xFFFF, 0, "", 0, 0},
      {9, 10, 5, 512, "ABC", 1, 3},     // the text's length counts
      {9, 20, 5, 4, "ABCDEFG", 1, 4},   // the count word counts
      {12, 1, 5, 2, "ABCD", 1, 2},
  };
  for (const auto& row : table) {
    fake_file_server fake;
    board(4, row.major, row.minor);
    device_status_state = 'u';
    init_file_request_slots();
    alarm_count = 0;
    fake.answer('K', 75, {handle_field(row.handle)});
    fake.answer('K', 75, {{0, i32(row.count_word)}, fake_file_server::text(4, row.text)});
    const int16_t slot = open_file_slot("/mnt/E/P.NC", "rb");
    EXPECT_EQ(slot, row.slot) << row.major << "." << row.minor << " " << row.handle;
    EXPECT_EQ(alarm_posted(ALARM_FILE_NOT_OPENED), row.slot == 0) << alarms() << " taken " << fake.commands();
    if (slot) {
      EXPECT_EQ(file_request_slots[0].received, row.received);
      EXPECT_EQ(file_request_slots[0].server_end, -1);
    }
    flush_file_requests();
    init_file_request_slots();
  }
}

TEST_F(FileRequestBoard, UsbBoardPowerUpWaitsForTheAliveAnswer) {
  struct {
    uint8_t type;
    int16_t reply;   // answer to '[' (0: none)
    int16_t state;   // after the steps
    int16_t ready;   // network_ready
  } table[] = {{4, 91, 1, 1}, {4, 0, 3, 0}, {2, 0, 1, 0}};
  // The tick stands still: the probe's deadline cannot pass, so what is
  // seen is the wait for the answer, however late the board thread runs.
  clock.held.store(true);
  for (const auto& row : table) {
    fake_file_server fake;
    board(row.type, 12, 1);
    network_ready = 0;
    reset_file_request_words();
    if (row.reply) fake.answer('[', row.reply);
    set_file_request_state(2);
    step_file_requests();  // 2 -> 3
    if (row.type == 4) { ASSERT_TRUE(fake.wait_taken(1)); }
    if (row.reply) {
      ASSERT_TRUE(wait_until([] { return file_server_reply_code.load() == 91; }));
    }
    step_file_requests();  // without an answer this step shows where it waits
    EXPECT_EQ(file_request_state, row.state) << int(row.type) << " " << row.reply;
    EXPECT_EQ(network_ready, row.ready) << int(row.type) << " " << row.reply;
    EXPECT_EQ(fake.commands(), row.type == 4 ? "[" : "") << int(row.type);
  }
}

TEST_F(FileRequestBoard, OtherBoardPassesTheHandshakeAfterAnUnansweredProbe) {
  // A USB board that never answered '[' left the ready mark clear; a board
  // found afterwards that is not type 4 still passes the handshake at once.
  fake_file_server fake;
  board(4, 12, 1);
  set_file_request_state(2);
  step_file_requests();  // 2 -> 3, '[' sent
  ASSERT_TRUE(fake.wait_taken(1));
  step_file_requests();  // no answer: waits in 3
  ASSERT_EQ(file_request_state, 3);
  board(2, 12, 1);
  set_file_request_state(2);
  step_file_requests();
  step_file_requests();
  EXPECT_EQ(file_request_state, 1);
  EXPECT_EQ(fake.commands(), "[");
}

TEST_F(FileRequestBoard, OldBoardHandleBits) {
  // Boards below version 10 answer a digit at 532 whose bits in byte 1019
  // say the handle is still busy.
  fake_file_server fake;
  board(2, 9, 0);
  fake.answer('K', 75, {handle_field(3), {532, {'2'}}});
  fake.answer('K', 75, {{0, i32(2)}, fake_file_server::text(4, "AB")});
  const int16_t slot = open_file_slot("A:\\P.NC", "rb");
  ASSERT_EQ(slot, 1);
  struct {
    uint8_t bits;     // byte 1019 before the check
    int16_t result;
    uint8_t after;
  } table[] = {{0x02, -1, 0x02}, {0x05, 0, 0x05}};
  for (const auto& row : table) {
    file_device_mailbox[1019] = row.bits;
    EXPECT_EQ(check_slot_readable(slot), row.result) << int(row.bits);
    EXPECT_EQ(file_device_mailbox[1019], row.after) << int(row.bits);
  }
  // The entry is free again: an unknown handle raises alarm 431.
  alarm_count = 0;
  EXPECT_EQ(check_slot_readable(slot), -1);
  EXPECT_TRUE(alarm_posted(ALARM_FILE_NO_PROG_NAME));
}

TEST_F(FileRequestBoard, OldBoardWithEveryHandleBitTakenFreesTheSlot) {
  fake_file_server fake;
  board(2, 9, 0);
  for (int i = 0; i < 9; ++i) {
    fake.answer('K', 75, {handle_field(10 + i), {532, {'1'}}});
    fake.answer('K', 75, {{0, i32(0)}});  // the read: empty file
  }
  for (int16_t n = 1; n <= 8; ++n) EXPECT_EQ(open_file_slot("A:\\P.NC", "rb"), n);
  EXPECT_EQ(open_file_slot("A:\\P.NC", "rb"), 0);  // the ninth: no handle bit left
  EXPECT_EQ(file_slot_count, 8);
  EXPECT_EQ(file_request_slots[8].handle, 0);
}

TEST_F(FileRequestBoard, DirectoryEntryTextsAreCopiedBoundedAndEnded) {
  fake_file_server fake;
  // A board that fills every field to its end without a NUL.
  std::vector<uint8_t> full(158, 'N');
  fake.answer('K', 75, {{0, i32(1)}, {4, full}});
  directory_entry_rec entry;
  std::memset(&entry, '#', sizeof entry);
  EXPECT_EQ(read_directory_entry(&entry), 1);
  EXPECT_EQ(std::strlen(entry.name), sizeof entry.name - 1);
  EXPECT_EQ(std::strlen(entry.size), sizeof entry.size - 1);
  EXPECT_EQ(std::strlen(entry.date), sizeof entry.date - 1);
  EXPECT_EQ(std::strlen(entry.time), sizeof entry.time - 1);
}

TEST_F(FileRequestBoard, DirectRequestsWithoutAnAnswer) {
  fake_file_server fake;  // silent
  directory_entry_rec entry;
  char text[600];
  // Each silent command is seen taken before the next fills the mailbox.
  EXPECT_EQ(find_first_file("C:\\FILESTOR\\*.*", 0), -999);
  ASSERT_TRUE(fake.wait_taken(1));
  EXPECT_EQ(find_next_file(""), -4);
  ASSERT_TRUE(fake.wait_taken(2));
  EXPECT_EQ(read_directory_entry(&entry), -1);
  ASSERT_TRUE(fake.wait_taken(3));
  EXPECT_EQ(request_file_position(3), -1);
  ASSERT_TRUE(fake.wait_taken(4));
  EXPECT_EQ(request_file_line(text, 100, 3), nullptr);
  ASSERT_TRUE(fake.wait_taken(5));
  EXPECT_EQ(request_two_names("A", "B"), 0);
  EXPECT_EQ(request_file_line(text, 513, 3), nullptr);  // refused at once
  EXPECT_EQ(fake.commands(), "KKKKKK");
}

TEST_F(FileRequestBoard, DirectRequestsWithAnswers) {
  fake_file_server fake;
  fake.answer('K', 75, {{0, i32(1234)}});
  fake.answer('K', 75, {{0, i32(1)}, fake_file_server::text(4, "G01 X1.\n")});
  fake.answer('K', 75, {{0, i32(-1)}});
  fake.answer('K', 75, {{0, i32(0)}});
  EXPECT_EQ(request_file_position(3), 1234);
  char text[64];
  EXPECT_STREQ(request_file_line(text, 60, 3), "G01 X1.\n");
  EXPECT_EQ(request_two_names("OLD.NC", "NEW.NC"), -1);
  EXPECT_EQ(find_first_file("C:\\FILESTOR\\*.NC", 1), 0);
  EXPECT_EQ(bytes(fake.mailbox_at(2), 516, 7), std::string("NEW.NC\0", 7));
  EXPECT_EQ(bytes(fake.mailbox_at(3), 4, 17), std::string("C:\\FILESTOR\\*.NC\0", 17));  // version 12.01: no kind byte
  EXPECT_EQ(fake.mailbox_at(3)[1020], 'F');
  EXPECT_EQ(fake.mailbox_at(3)[1021], 'F');
}

TEST_F(FileRequestBoard, MediumIdChanges) {
  uint8_t id[16] = {};
  EXPECT_EQ(check_medium_id(id), 0);
  file_device_mailbox[847 + 3] = 9;
  EXPECT_EQ(check_medium_id(id), -1);
  EXPECT_EQ(id[3], 9);
  EXPECT_EQ(check_medium_id(id), 0);
}

}  // namespace
