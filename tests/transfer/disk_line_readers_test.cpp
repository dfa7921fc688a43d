// The disk line readers on a scripted board: the text stands in the data
// block of an opened file, the next block is answered with the end code, and
// each read line is compared with what the reader must make of it. Also the
// directory listing that RESET ends half way.
#include <string>
#include <thread>
#include <vector>

#include "../program/program_store_support.h"
#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "executive/alarm_numbers.h"
#include "executive/key_codes.h"
#include "executive/switch_bits.h"
#include "file_client_support.h"
#include "transfer/disk_read.h"
#include "transfer/disk_transfer.h"

namespace {

// The stored programs and the directory block, to see that a load changed
// nothing (the free room behind the programs may hold what it read).
std::vector<uint8_t> whole_store_image() {
  std::vector<uint8_t> image(program_memory, program_memory + memory_used_end);
  const auto add = [&image](const void* p, size_t n) {
    image.insert(image.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  add(program_offsets, directory_entries * 4);
  add(program_numbers, directory_entries * 4);
  add(&program_count, 2);
  add(&memory_used_end, 4);
  add(&directory_check_word, 2);
  return image;
}

struct disk_line_readers : file_client_test {
  // The text as the first block of an open file (disk_command_char command);
  // the board ends the file when the next block is asked for.
  static void open_text(fake_file_server& fake, const std::string& text, char command = '2') {
    ASSERT_LE(text.size(), 512u);
    std::memset(file_device_mailbox, 0, 512);
    std::memcpy(file_device_mailbox, text.data(), text.size());
    disk_command_char = command;
    disk_busy = 0;
    disk_block_pos = 0;
    fake.answer(command, -1);
  }
  static std::vector<std::string> lines_of(int16_t (*read)(int16_t, int16_t), int16_t arg, int16_t expected) {
    std::vector<std::string> lines;
    read(0, arg);
    for (int i = 0; i < expected + 1; ++i) {
      const int16_t n = read(1, arg);
      if (n < 0) break;
      lines.emplace_back(token_text_buffer, size_t(n));
    }
    return lines;
  }
};

TEST_F(disk_line_readers, ReceiveLineFiltersProgramText) {
  struct row {
    const char* text;
    char command;
    std::vector<std::string> lines;
  };
  const row rows[] = {
      {"g01 x1.;y2.\r\n", '2', {"G01 X1. Y2.\n"}},
      {"  G01  X1.\t\tY2.\r\n", '2', {"G01 X1. Y2.\n"}},
      {"(keep lower  case)x\r\n", '2', {"(keep lower case)X\n"}},
      {"%\r\nO1\r\n%\r\n", '2', {"%\n", "\n", "O1\n", "%\n", "\n"}},
      {"(50%)\r\n", '2', {"(50%)\n"}},  // a '%' inside a comment is text
      {"G01\x1a", '2', {"%\n"}},           // Ctrl-Z ends the text like '%'
      {"A\x01\x02" "B\r\n", '2', {"AB\n"}},  // other control characters are dropped
      // A listing keeps every blank; a "-100" year at the ')' loses its '1'.
      {"(PART.NC      1234    01-01-100)\r\n", '3', {"(PART.NC      1234    01-01-00)\n", "\n"}},
      {"(A  B)\r\n", '3', {"(A  B)\n", "\n"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    fake_file_server fake;
    open_text(fake, r.text, r.command);
    EXPECT_EQ(lines_of(disk_receive_line, 2, int16_t(r.lines.size())), r.lines);
    EXPECT_EQ(disk_receive_error, -1);  // the last read found the end
  }
}

TEST_F(disk_line_readers, ReceiveLineLeaderKeepsOnlyThePercent) {
  fake_file_server fake;
  open_text(fake, "ABC%DEF\nXYZ;\x1a");
  disk_receive_line(0, 0);
  EXPECT_EQ(disk_receive_line(1, 0), 1);
  EXPECT_STREQ(token_text_buffer, "%");
  EXPECT_EQ(disk_receive_line(1, 0), 0);  // ';' ends the line
  EXPECT_EQ(disk_receive_line(1, 0), -1);  // Ctrl-Z before the text: alarm 430
  EXPECT_TRUE(alarm_posted(ALARM_FILE_MARKER_MISSING));
  disk_receive_line(2, 0);
  EXPECT_NE(message(), "DISK DONE");  // a failed read does not end with "DISK DONE"
}

TEST_F(disk_line_readers, FilteredLineDropsCommentsButKeepsTheG47Text) {
  struct row {
    const char* text;
    int16_t flags;
    std::vector<std::string> lines;
  };
  const row rows[] = {
      {"%\nG47 P0 (ENGRAVE THIS)\n", 1, {"%\n", "G47 P0 (ENGRAVE THIS)\n"}},
      {"%\nG01 X1. (DROPPED) Y2.\n", 1, {"%\n", "G01 X1.  Y2.\n"}},
      {"%\nA (B (C) D) E\n", 1, {"%\n", "A  E\n"}},
      {"%\nA (KEPT) B\n", 1 | 2, {"%\n", "A (KEPT) B\n"}},
      {"\r\n%\nN1\n", 1 | 4, {"%\n", "N1\n"}},
      {"%\nN1\n%\nREST\n", 1 | 8, {"%\n", "N1\n", "%", "\n", "REST\n"}},
      {"N1 V2\n%\n", 1, {}},  // a letter before the first '%': the read fails at once
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    fake_file_server fake;
    open_text(fake, r.text);
    EXPECT_EQ(lines_of(disk_read_filtered_line, r.flags, int16_t(r.lines.size())), r.lines);
  }
}

TEST_F(disk_line_readers, FilteredLineWithoutLineFeedsFillsTheLine) {
  fake_file_server fake;
  open_text(fake, "%\nA\nB\n");
  disk_read_filtered_line(0, 0);
  EXPECT_EQ(disk_read_filtered_line(1, 0), -1);  // the end came before 512 characters
  disk_read_filtered_line(2, 0x20);
  EXPECT_EQ(message(), "DISK DONE");
}

// RESET while the listing is read: the RESET key's action runs, the read
// ends and program memory is as it was before the listing.
TEST_F(disk_line_readers, ResetDuringTheListingLeavesMemoryAsItWas) {
  slow_ticker clock;
  empty_program_store();
  install_english();
  board(2, 12, 1);
  set_file_server_ready(0);  // no device name goes into the input line
  parameter(209, CS2_FLOPPY_ENABLE);
  parameter(222, 8999);
  const std::vector<uint8_t> before = whole_store_image();
  fake_file_server fake;
  std::string first = "%\nO8999\n(A.NC 12 01-01-24 10:00)\n";
  first.resize(512, ' ');  // the listing goes on in the next block
  fake.answer('3', 3, {fake_file_server::text(0, first)});
  std::thread reset([&] {
    while (fake.commands().find('4') == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    post_key(KRESET, 0);
  });
  EXPECT_EQ(list_disk_directory(), -1);
  reset.join();
  EXPECT_EQ(fake.commands(), "34");
  EXPECT_EQ(find_program(8999), -1);
  EXPECT_EQ(whole_store_image(), before);
  EXPECT_EQ(message(), "DISK ABORT");
  reset_abort_word.store(0);
  clear_key_queue();
}

}  // namespace
