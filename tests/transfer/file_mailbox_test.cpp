// The file-device client against a scripted board: the mailbox bytes each
// command carries, the block reader and writer, the two name forms, the
// directory change, the outside-name check and the reports of the board's
// error codes.
#include <string>
#include <vector>

#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "executive/alarm_numbers.h"
#include "file_client_support.h"
#include "transfer/software_update.h"

namespace {

using FileMailbox = file_client_test;

// Sunday 9 September 2001, 01:46:40 on a clock that does not move.
void fix_clock() {
  clock_base_seconds = 1000000000;
  clock_base_tick = 100;
  clock_last_update_tick = 100 - 1000;
  tick_count.store(100);
  clock_present = 1;
}

uint16_t u16_at(const std::vector<uint8_t>& m, uint32_t offset) { return uint16_t(m[offset] | m[offset + 1] << 8); }

TEST_F(FileMailbox, LongNameCheckCarriesNameSizeAndDosWords) {
  fix_clock();
  board(2, 12, 1);
  disk_byte_count = 0x01020304;
  fake_file_server fake;
  fake.answer('9', -112);
  type_name("LONG NAME.NC");
  EXPECT_EQ(set_device_file_name(), 0);
  ASSERT_EQ(fake.commands(), "9");
  std::vector<uint8_t> m = fake.mailbox_at(0);
  EXPECT_EQ(bytes(m, 4, 13), std::string("LONG NAME.NC\0", 13));
  // Size at 527: not aligned, low byte first.
  EXPECT_EQ(bytes(m, 527, 4), "\x04\x03\x02\x01");
  EXPECT_EQ(u16_at(m, 896), (2001 - 1980) << 9 | 9 << 5 | 9);   // 9 September 2001
  EXPECT_EQ(u16_at(m, 898), 1 << 11 | 46 << 5 | 40 / 2);        // 01:46:40
  EXPECT_STREQ(last_device_file_name, "LONG NAME.NC");
  fake.answer('9', 9);
  EXPECT_EQ(set_device_file_name(), 2);  // the file exists
}

TEST_F(FileMailbox, ShortNamesAndTheirRefusals) {
  board(2, 9, 5);
  fake_file_server fake;
  struct row {
    const char* typed;
    int16_t result;
    const char* field;  // the 11 bytes at 514 when accepted
  };
  const row rows[] = {
      {"PROG.NC", 0, "PROG    NC "},
      {"O1234", 0, "O1234      "},
      {"ABCDEFGH.TXT", 0, "ABCDEFGHTXT"},
      {".NC", 0, "        NC "},
      {"MY PROG.NC", 1, nullptr},    // a blank
      {"A,B.NC", 1, nullptr},        // a comma
      {"ABCDEFGHI.NC", 1, nullptr},  // name part over 8
      {"PROG.NCXY", 1, nullptr},     // extension over 3
      {"A.B.C", 1, nullptr},         // two dots
      {"A*.NC", 1, nullptr},
  };
  for (const row& r : rows) {
    std::memset(file_device_mailbox + mbox::fixed_name, 'x', 11);
    type_name(r.typed);
    EXPECT_EQ(set_device_file_name(), r.result) << r.typed;
    if (r.field) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(file_device_mailbox + mbox::fixed_name), 11), r.field) << r.typed;
    }
  }
  EXPECT_EQ(fake.commands(), "");  // an 8.3 name posts nothing
}

// One name check for every name from outside; the refused character set
// besides it; a blank is a character of long names.
TEST_F(FileMailbox, NameCheckRefusesBeforeAnythingIsPosted) {
  board(2, 12, 1);
  fake_file_server fake;
  const std::string refused[] = {".", "..", "A/B", "A\\B", std::string("A\x01" "B"), std::string(128, 'N'),
                                 "A<B", "A|B", "A>B", "A*B", "A?B", "A[B", "A\"B", "A+B", "A,B", "A:B", "A;B",
                                 "A=B", "A]B"};
  for (const std::string& name : refused) {
    type_name(name);
    EXPECT_EQ(set_device_file_name(), 1) << name;
  }
  EXPECT_EQ(fake.commands(), "");
  EXPECT_EQ(check_outside_name(std::string(127, 'N').c_str(), 127), 0);
  EXPECT_EQ(check_outside_name("...", 3), 0);
  fake.answer('9', -112);
  type_name("A B");
  EXPECT_EQ(set_device_file_name(), 0);
  EXPECT_EQ(fake.commands(), "9");
}

TEST_F(FileMailbox, DirectoryChangeSendsEightThreeForm) {
  board(2, 9, 5);
  fake_file_server fake;
  const std::pair<const char*, const char*> rows[] = {
      {"..", "..         "}, {"/WORK", "/WORK      "}, {".NC", "        NC "}, {"A.B", "A       B  "}};
  for (auto [typed, field] : rows) {
    fake.answer('5', 5);
    type_name(typed);
    EXPECT_EQ(change_disk_directory(), 0) << typed;
    std::vector<uint8_t> m = fake.mailbox_at(fake.taken_count() - 1);
    EXPECT_EQ(bytes(m, mbox::fixed_name, 11), field) << typed;
  }
  fake.answer('5', -21);
  type_name("/NONE");
  EXPECT_EQ(change_disk_directory(), -1);
  EXPECT_EQ(message(), "DIR NOT FOUND");
}

// '1' opens and brings the first block, '2' each further one; the end code
// ends the read with its report, which the old 1.06 board means as "not found".
TEST_F(FileMailbox, BlockReadEndsWithTheEndCode) {
  for (bool old_board : {false, true}) {
    SetUp();
    if (old_board) board(1, 1, 6);
    else board(2, 9, 5);
    fake_file_server fake;
    std::string block(512, 'A');
    block[7] = 0;  // a NUL inside a file block is a character
    fake.answer('1', 1, {{0, std::vector<uint8_t>(block.begin(), block.end())}});
    fake.answer('2', -1);
    disk_command_char = '1';
    post_disk_command();
    disk_command_char = '2';
    disk_block_pos = 0;
    std::string got;
    int16_t r;
    while ((r = disk_block_ready()) != 1)
      if (r == -1) got += char(disk_read_char());
    EXPECT_EQ(got, block);
    EXPECT_EQ(fake.commands(), "12");
    EXPECT_EQ(message(), old_board ? "FILE NOT FOUND" : "EOF FOUND");
    EXPECT_TRUE(alarm_posted(old_board ? ALARM_DISK_FILE_NOT_FOUND : ALARM_FILE_MARKER_MISSING));
  }
}

TEST_F(FileMailbox, ListingBlocksSkipTheirNulBytes) {
  board(2, 9, 5);
  fake_file_server fake;
  std::vector<uint8_t> block(512, 0);
  std::memcpy(block.data(), "A\0\0B", 4);
  std::memcpy(block.data() + 500, "C", 1);
  fake.answer('3', 3, {{0, block}});
  fake.answer('4', -1);
  disk_command_char = '3';
  post_disk_command();
  disk_command_char = '4';
  disk_block_pos = 0;
  std::string got;
  int16_t r;
  while ((r = disk_block_ready()) != 1)
    if (r == -1) got += char(disk_read_char());
  EXPECT_EQ(got, "ABC");
  EXPECT_EQ(fake.commands(), "34");
}

// Writes 600 characters: the first block by the board's version, then the
// rest; returns the command letters the board saw.
std::string write_600(fake_file_server& fake) {
  disk_byte_count = 600;
  disk_first_block = -1;
  disk_block_pos = 0;
  std::string text(600, 'W');
  int16_t r = 0;
  for (char c : text)
    if ((r = disk_write_char(c)) != 0) break;
  if (r == 0) disk_write_last_block();
  return fake.commands();
}

TEST_F(FileMailbox, FirstBlockCommandByBoardVersion) {
  struct row {
    uint8_t type, major, minor;
    const char* commands;
  };
  const row rows[] = {
      {2, 9, 5, "967"},    // 8.3 board: '9' carries the block; new file -> again with '6'
      {2, 12, 1, "67"},    // long names: '6' at once
      {1, 1, 6, "67"},     // "1.06": '6' at once
  };
  for (const row& r : rows) {
    SetUp();
    board(r.type, r.major, r.minor);
    fake_file_server fake;
    if (r.commands[0] == '9') fake.answer('9', -112);
    fake.answer('6', 6);
    fake.answer('7', 6);
    EXPECT_EQ(write_600(fake), r.commands) << int(r.major);
    EXPECT_EQ(bytes(fake.mailbox_at(0), 0, 512), std::string(512, 'W'));
  }
}

TEST_F(FileMailbox, ExistingFileAsksUnlessTheUpdaterLoads) {
  board(2, 9, 5);
  std::strcpy(last_device_file_name, "PROG.NC");
  {
    fake_file_server fake;
    fake.answer('9', 9);
    post_key('N', 0);
    EXPECT_EQ(write_600(fake), "9");  // no block after N
    EXPECT_EQ(message(), "FUNCTION ABORT");
  }
  {
    fake_file_server fake;
    fake.answer('9', 9);
    fake.answer('6', 6);
    fake.answer('7', 6);
    post_key('Y', 0);
    EXPECT_EQ(write_600(fake), "967");
  }
  {
    updater_active = 1;
    fake_file_server fake;
    fake.answer('9', 9);
    fake.answer('6', 6);
    fake.answer('7', 6);
    EXPECT_EQ(write_600(fake), "967");  // no question: no key was queued
    updater_active = 0;
  }
}

TEST_F(FileMailbox, FreeRoomOfTypeFourBoard) {
  board(4, 12, 1);
  fake_file_server fake;
  fake.answer('6', 6, {{mbox::file_size, {0x58, 0x02, 0, 0}}});  // 600 bytes free: enough
  fake.answer('7', 6);
  EXPECT_EQ(write_600(fake), "67");
  fake.answer('6', 6, {{mbox::file_size, {0x57, 0x02, 0, 0}}});  // 599 bytes free
  EXPECT_EQ(write_600(fake), "676");  // the write ends after the first block
  EXPECT_EQ(message(), "INSUF DSK SPACE");
  EXPECT_TRUE(alarm_posted(ALARM_DISK_ABORT));
}

TEST_F(FileMailbox, EveryErrorCodeHasItsMessageAndAlarm) {
  struct row {
    int16_t code;
    int16_t alarm;
    const char* shown;
    bool recover;  // the board is told 'B'
  };
  const row rows[] = {
      {-1, ALARM_FILE_MARKER_MISSING, "EOF FOUND", false},
      {-2, ALARM_DISK_ABORT, "READ ERROR", false},
      {-3, ALARM_DISK_ABORT, "WRITE ERROR", false},
      {-4, ALARM_DISK_ABORT, "INSUF DSK SPACE", false},
      {-6, ALARM_DISK_ABORT, "DISK NOT RDABLE", false},
      {-7, ALARM_DISK_FILE_NOT_FOUND, "FILE NOT FOUND", false},
      {-14, ALARM_DISK_ABORT, "INSUF DSK SPACE", false},
      {-15, ALARM_DISK_ABORT, "DSK WRT PROTECT", false},
      {-16, ALARM_DISK_ABORT, "DISK NOT IN DRV", false},
      {-21, ALARM_DISK_ABORT, "DIR NOT FOUND", false},
      {-22, ALARM_DISK_ABORT, "DISK NOT IN DRV", true},
      {-28, ALARM_DISK_ABORT, "BAD FILE NAME", true},
      {-102, ALARM_DISK_ABORT, "WRITE ERROR", false},
      {-33, ALARM_DISK_ABORT, "FP ERR=  -33", false},
      {-1234, ALARM_DISK_ABORT, "FP ERR=-1234", false},
  };
  board(2, 12, 1);
  for (const row& r : rows) {
    SetUp();
    board(2, 12, 1);
    report_disk_error(r.code);
    EXPECT_EQ(message(), r.shown) << r.code;
    EXPECT_TRUE(alarm_posted(r.alarm)) << r.code;
    EXPECT_EQ(mailbox_command(), r.recover ? 'B' : 0) << r.code;
  }
  // The two label texts stand on the second-to-last text row.
  for (int16_t code : {int16_t(-23), int16_t(-25)}) {
    SetUp();
    report_disk_error(code);
    EXPECT_TRUE(alarm_posted(ALARM_DISK_ABORT)) << code;
    EXPECT_EQ(mailbox_command(), code == -23 ? 'B' : 0) << code;
  }
}

TEST_F(FileMailbox, ResetEndsAWaitAndLeavesTheCommand) {
  board(2, 12, 1);
  fake_file_server fake;  // silent
  reset_abort_word.store(-1);
  type_name("PROG.NC");
  EXPECT_EQ(set_device_file_name(), 0);
  EXPECT_TRUE(fake.wait_taken(1));
  EXPECT_EQ(fake.commands(), "9");
}

TEST_F(FileMailbox, PrintCharacterGoesAt527WithoutAReply) {
  fake_file_server fake;
  send_print_char('Q');
  ASSERT_TRUE(fake.wait_taken(1));
  EXPECT_EQ(fake.commands(), "T");
  EXPECT_EQ(fake.mailbox_at(0)[mbox::file_size], 'Q');
  EXPECT_EQ(file_server_reply_code.load(), 0);
}

}  // namespace
