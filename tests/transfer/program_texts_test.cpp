// Programs over a pseudo-terminal: the sent text of stored programs (blank
// rules, ALL, leaders, the offsets program) and programs received into
// memory (ALL with several programs, the offsets tail, bad lines, full
// memory); with lrzsz's rx and sx for XMODEM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "../support/peer_process.h"
#include "../support/temp_dir.h"
#include "../support/ticker.h"
#include "../emulator/served_program_file.h"
#include "executive/alarm_numbers.h"
#include "executive/mode_words.h"
#include "offsets/offset_tables.h"
#include "program/program_loader.h"
#include "program/tokenizer.h"
#include "table_text_support.h"
#include "transfer/disk_read.h"
#include "transfer/program_texts.h"
#include "transfer/transfer_ops.h"

#include "program_lines_source.h"

using namespace std::chrono_literals;


namespace {


std::vector<uint8_t> program_bytes(int32_t number) {
  const int16_t i = find_program(number);
  if (i < 0) return {};
  const int32_t start = program_offsets[i];
  int32_t end = start;
  while (program_memory[end] != 0) end += program_memory[end + 1];
  return std::vector<uint8_t>(program_memory + start, program_memory + end);
}

using program_lines::line_source;
using program_lines::source_lines;

}  // namespace

struct program_texts : table_text_test {
  temp_dir dir;
  // Loads text as a device file, as the program loader does.
  void load(const std::string& text) {
    served_program_file file(text, "PROGRAMS.NC");
    save_directory_backup();
    int32_t last = -1;
    ASSERT_EQ(load_programs_from_text('2', &last), 0);
  }
  void list_prog(int16_t row) {
    operating_mode = MODE_LIST_PROG;
    current_display = DISPLAY_PROGRAM;
    selected_program = row;
  }
};

TEST_F(program_texts, BlanksOutsideCommentsBySetting41) {
  source_lines = {"%\n", "O00001\n", "G01 X1. Y2. (A  B)\n", "%\n"};
  save_directory_backup();
  int32_t last;
  ASSERT_EQ(load_programs_from_text('2', &last, line_source), 0);
  list_prog(find_program(1));
  for (int32_t spaces : {0, 1}) {
    setting(SETTING_ADD_SPACES_RS232_OUT, spaces);
    const std::string text = capture(send_programs_rs232);
    EXPECT_EQ(text, spaces ? "\r\n%\r\nO00001\r\nG01 X1. Y2. (A  B)\r\n%\r\n" : "\r\n%\r\nO00001\r\nG01X1.Y2.(A  B)\r\n%\r\n");
    EXPECT_STREQ(message_line_text, "SERIAL SND DONE");
  }
}

TEST_F(program_texts, AllSkipsLockedProgramsWithLeadersAndOffsets) {
  load("%\nO00001\nM30\nO09001\nM99\nO00002\nM30\n%\n");
  setting(SETTING_9XXX_PROGS_EDIT_LOCK, 1);
  setting(SETTING_LEADER_TO_PUNCH, 1);
  setting(SETTING_SAVE_OFFSET_WITH_PROG, 1);
  setting(SETTING_OFFSET_FORMAT_TYPE, 0);
  list_prog(program_list_rows);
  const std::string text = capture(send_programs_rs232);
  const std::string leader(240, ' '), between(120, ' ');
  // The empty O00000 of a cleared memory comes first.
  const std::string head =
      leader + "\r\n%\r\nO00000\r\n" + between + "O00001\r\nM30\r\n" + between + "O00002\r\nM30\r\nO999999\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.find("O09001"), std::string::npos);
  EXPECT_NE(text.find(is_lathe ? "(TOOL OFFSET)\r\nN0000 V" : "(TOOL OFFSET)\r\nN000 V"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 123), "%\r\n" + between);
  // Typed names: no offsets, no leaders between.
  clear_input_line();
  std::strcpy(input_line, "O1O2");
  input_line_length = 4;
  setting(SETTING_LEADER_TO_PUNCH, 0);
  EXPECT_EQ(capture(send_programs_rs232), "\r\n%\r\nO00001\r\nM30\r\nO00002\r\nM30\r\n%\r\n");
  std::strcpy(input_line, "O1O7");
  input_line_length = 4;
  EXPECT_EQ(capture(send_programs_rs232), "");
  EXPECT_STREQ(message_line_text, "PROG NOT FOUND");
  EXPECT_STREQ(input_line, "O1O7");
}

TEST_F(program_texts, ReceivesAllProgramsAndTheOffsetsTail) {
  list_prog(program_list_rows);
  alarm_count = 0;
  feed("%\r\nO00011\r\nG01 X1.\r\nO00012\r\nM30\r\nO00013\r\nG00 Z1.\r\nO999999\r\n(TOOL OFFSET)\r\nN0001 V55\r\n%\r\n",
       receive_all_programs_rs232);
  for (int32_t n : {11, 12, 13}) EXPECT_GE(find_program(n), 0) << n;
  EXPECT_EQ(tool_offset_table[0][0], 55);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{});
  // Three programs committed at the next O line and at the closing '%'.
  EXPECT_EQ(feed("%\r\nO00021\r\nM30\r\nO00022\r\nM30\r\nO00023\r\nM30\r\n%\r\n", [] {
              selected_program = program_list_rows;
              return receive_all_programs_rs232();
            }),
            0);
  for (int32_t n : {21, 22, 23}) EXPECT_GE(find_program(n), 0) << n;
  EXPECT_STREQ(message_line_text, "SERIAL RCV DONE");
}

TEST_F(program_texts, ReceiveRefusals) {
  list_prog(1);
  EXPECT_EQ(receive_all_programs_rs232(), -1);
  EXPECT_STREQ(message_line_text, "SELECT ALL");
  list_prog(program_list_rows);
  alarm_count = 0;
  EXPECT_EQ(feed("%\r\n(FIRST)\r\nO00031\r\nM30\r\n%\r\n", receive_all_programs_rs232), -1);
  // Nothing was committed and no name read: 411 follows.
  EXPECT_EQ(transfer_alarms(), (std::vector<int16_t>{ALARM_RS232_NO_PROG_NAME, ALARM_RS232_EMPTY_PROG}));
  EXPECT_STREQ(message_line_text, "RS-232 ABORT");
  EXPECT_LT(find_program(31), 0);
  // Not enough memory for the lines.
  alarm_count = 0;
  program_memory_size = memory_used_end + 24;
  selected_program = program_list_rows;
  EXPECT_EQ(feed("%\r\nO00032\r\nG01 X1. Y2. Z3.\r\nG01 X1. Y2. Z3.\r\nM30\r\n%\r\n", receive_all_programs_rs232), -1);
  EXPECT_EQ(transfer_alarms(), std::vector<int16_t>{ALARM_RS232_LOAD_NO_MEMORY});
  EXPECT_LT(find_program(32), 0);
}

TEST_F(program_texts, BadLineIsStoredAsItsCommentBlock) {
  list_prog(program_list_rows);
  alarm_count = 0;
  EXPECT_EQ(feed("%\r\nO00041\r\nG01 X1.2.3(AB)^\r\nM30\r\n%\r\n", receive_all_programs_rs232), 0);
  const std::vector<uint8_t> bytes = program_bytes(41);
  // '(' and ')' shown as '<' and '>', '^' (above ']') as '?', and a filler to an even length.
  const std::string comment = "(G01 X1.2.3<AB>?) ";
  std::vector<uint8_t> block = {'@', uint8_t(comment.size() + 4)};
  block.insert(block.end(), comment.begin(), comment.end());
  block.push_back(';');
  block.push_back(uint8_t(comment.size() + 4));
  ASSERT_GT(bytes.size(), 10u);
  const size_t header = bytes[1];
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(header), bytes.begin() + long(header + block.size())), block);
  EXPECT_FALSE(alarms().empty());  // the tokeniser's alarm
  EXPECT_STREQ(load_error_line, "O00041(?)G01 X1.2.3(AB)^\n");
}

TEST_F(program_texts, NoProgramLeftUnderTheTemporaryNumber) {
  load("%\nO00051\nM30\n%\n");
  program_numbers[find_program(51)] = 100000;
  renew_all_check_words();
  list_prog(program_list_rows);
  feed("%\r\nO00052\r\nM30\r\n%\r\n", receive_all_programs_rs232);
  for (int16_t i = 0; i < program_count; ++i) EXPECT_NE(program_numbers[i], 100000) << i;
  EXPECT_GE(find_program(52), 0);
}

TEST_F(program_texts, XmodemBothWays) {
  setting(SETTING_SYNCHRONIZATION, 3);
  load("%\nO00061\nG01 X1. (A B)\nM30\n%\n");
  list_prog(find_program(61));
  {
    // The sender's waits for rx's answers are counted in ticks.
    real_time_ticker clock;
    temp_dir folder;
    pid_t rx = spawn_on(serial_port_lines[2].name, folder.path, {"rx", "-q", "-t", "10", "got.txt"});
    EXPECT_EQ(serial_transfer_ops[12](), 0);  // operation 13
    // rx may send its first NAK before the send has begun; the send's start
    // drops what came before it, so the packet then goes at rx's second
    // NAK, some 13 s later on a loaded machine. rx also drops its waiting
    // input right after each answer it gives: a packet or an EOT that came
    // before that is lost, and goes again after the sender's wait or at
    // rx's next NAK.
    EXPECT_EQ(wait_exit(rx, 40), 0);
    std::ifstream in(folder.path + "/got.txt", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    std::string body = got.str();
    while (!body.empty() && body.back() == '\x1a') body.pop_back();
    EXPECT_EQ(body, "\r\n%\r\nO00061\r\nG01X1.(A B)\r\nM30\r\n%\r\n");
  }
  // A two-program file from sx stores the blocks a text load stores.
  const std::string file = "%\r\nO00071\r\nG01 X1. Y-2.5\r\nM30\r\nO00072\r\nG00 Z1. (NOTE)\r\nM99\r\n%\r\n";
  clear_program_memory();
  temp_dir folder;
  std::ofstream(folder.path + "/two.nc", std::ios::binary) << file;
  pid_t sx = spawn_on(serial_port_lines[2].name, folder.path, {"sx", "-q", "two.nc"});
  ASSERT_TRUE(until_terminal_raw(serial_port_lines[2].name));  // sx waits for our NAK
  selected_program = program_list_rows;
  receive_all_programs_rs232();
  kill(sx, SIGKILL);
  wait_exit(sx);
  const auto received71 = program_bytes(71), received72 = program_bytes(72);
  ASSERT_FALSE(received71.empty());
  clear_program_memory();
  load(file);
  EXPECT_EQ(received71, program_bytes(71));
  EXPECT_EQ(received72, program_bytes(72));
}

TEST(load_error_line_text, NameLineNumberAndTheLine) {
  const struct {
    const char* name;
    int32_t line;
    const char* text;
    const char* shown;
  } rows[] = {
      {"O00012\r", 12, "G01 X1.;M30\n", "O00012(12)G01 X1.\r"},
      {"PROGRAM1", 7, "M30\n", "PROGRAM(7)M30\r"},
      {"O1", -1, "G01 X1.;M30\n", "O1(?)G01 X1.;M30\n"},
      {"O1", 2147483647, "X", "O1(2147483647)X"},
  };
  for (const auto& r : rows) {
    std::memset(token_text_buffer, 0, 100);
    std::strcpy(token_text_buffer, r.text);
    format_load_error_line(r.name, r.line);
    EXPECT_STREQ(load_error_line, r.shown) << r.name;
  }
  // 80 characters of the line at most.
  std::memset(token_text_buffer, 'A', 200);
  format_load_error_line("O1", 1);
  EXPECT_EQ(std::string(load_error_line), "O1(1)" + std::string(80, 'A'));
}
