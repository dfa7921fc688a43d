// Programs run from device files, against the host's own file-server thread
// with a prepared hard-drive folder: blocks read line by line, the start
// search, the long-comment cut, called programs beside the FNC file, the
// record and slot limits, bounded paths and the address-word searches. Runs
// under ThreadSanitizer with the other host tests (suite names starting with
// "Host").
#include "host_file_layer.h"
#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "interpreter/subprogram_calls.h"
#include "program/tokenizer.h"
#include "screen/status_bar.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/remote_program.h"

namespace {


// The block the tokeniser makes of text, framed as in program memory.
std::vector<uint8_t> block_of(const std::string& text) {
  std::memcpy(token_text_buffer, text.data(), text.size());
  const int16_t items = tokenize_block_text(int16_t(text.size()));
  EXPECT_GE(items, 0) << text;
  std::vector<uint8_t> b = {'@', uint8_t(items + 4)};
  b.insert(b.end(), block_line_buffer, block_line_buffer + items);
  b.push_back(';');
  b.push_back(uint8_t(items + 4));
  return b;
}

std::vector<uint8_t> buffer_block() { return {file_block_buffer, file_block_buffer + file_block_buffer[1]}; }

struct HostFilePrograms : host_file_layer_test {
};

TEST_F(HostFilePrograms, BlocksAreTheTokenisedLinesAfterTheFirstPercent) {
  const char* lines[] = {"G00 G90 X1. Y2.", "G01 Z-0.5 F100.", "(A COMMENT)", "M30"};
  put("MAIN.NC", "LEADER TEXT\r\nG00 X9.\r\n%\r\nG00 G90 X1. Y2.\r\nG01 Z-0.5 F100.\n(A COMMENT)\r\nM30\r\n%\r\n");
  ASSERT_EQ(open_file_program(path("MAIN.NC").c_str()), 0);
  EXPECT_EQ(current_file_program, 0);
  EXPECT_EQ(get_file_program_count(), 0);  // the FNC file alone
  for (const char* line : lines) {
    ASSERT_EQ(read_next_file_block(), 0) << line;
    EXPECT_EQ(buffer_block(), block_of(line)) << line;
  }
  EXPECT_EQ(get_file_program_offset(0), 25);  // the line after "%"
  EXPECT_EQ(read_next_file_block(), 0);        // the closing '%': an empty block
  EXPECT_EQ(buffer_block(), block_of(""));
  EXPECT_EQ(read_next_file_block(), -3);
  // Read again from a position.
  seek_file_program(25);
  ASSERT_EQ(read_next_file_block(), 0);
  EXPECT_EQ(buffer_block(), block_of(lines[0]));
}

TEST_F(HostFilePrograms, FailuresGiveTheirAlarms) {
  put("NOPCT.NC", "G00 X1.\r\nM30\r\n");
  ASSERT_EQ(open_file_program(path("NOPCT.NC").c_str()), 0);
  EXPECT_EQ(read_next_file_block(), -2);
  EXPECT_TRUE(alarm_posted(ALARM_FILE_MARKER_MISSING));
  reset_file_programs();
  alarm_count = 0;
  EXPECT_EQ(open_file_program(path("MISSING.NC").c_str()), ALARM_FNC_FILE_NOT_FOUND);
  EXPECT_EQ(file_program_count, 0);
}

TEST_F(HostFilePrograms, TooManyOpenFilesGive997) {
  for (int i = 0; i < file_slot_limit; ++i) put("P" + std::to_string(i) + ".NC", "%\nM30\n%\n");
  put("LAST.NC", "%\nM30\n%\n");
  for (int i = 0; i < file_slot_limit; ++i)
    ASSERT_EQ(open_file_program(path("P" + std::to_string(i) + ".NC").c_str()), 0) << i;
  EXPECT_EQ(get_file_program_count(), 1);  // called files are open
  // Every slot of the request layer in use: the next file cannot open.
  EXPECT_EQ(open_file_program(path("LAST.NC").c_str()), ALARM_TOO_MANY_FILES);
  // Every record in use: the 26th file is refused before a slot is asked for.
  reset_file_programs();
  for (file_program_rec& r : file_program_table) r.slot = 99;
  file_program_count = file_program_limit;
  const int16_t slots = file_slot_count;
  EXPECT_EQ(open_file_program(path("LAST.NC").c_str()), ALARM_TOO_MANY_FILES);
  EXPECT_EQ(file_slot_count, slots);
  for (file_program_rec& r : file_program_table) r.slot = 0;
}

TEST_F(HostFilePrograms, LongLineLosesTheEndOfItsComment) {
  // 100 characters: the comment from column 60 to 99.
  std::string line = "G01 X1.2345 Y2.3456 Z3.4567 F100. ";
  line += std::string(60 - line.size(), ' ');
  line += "(" + std::string(38, 'C') + ")";
  ASSERT_EQ(line.size(), 100u);
  put("LONG.NC", "%\r\n" + line + "\r\n%\r\n");
  ASSERT_EQ(open_file_program(path("LONG.NC").c_str()), 0);
  ASSERT_EQ(read_next_file_block(), 0);
  const std::string text(token_text_buffer);
  EXPECT_EQ(text.size(), 82u);
  EXPECT_EQ(text.substr(77), "..)\r\n");
  EXPECT_EQ(text.substr(0, 77), line.substr(0, 77));
  // The next line is read from after the whole line.
  EXPECT_EQ(read_next_file_block(), 0);
  EXPECT_EQ(read_next_file_block(), -3);
}

TEST_F(HostFilePrograms, CalledProgramOpensBesideTheFncFile) {
  put("JOB/MAIN.NC", "%\nM98 P12\nM30\n%\n");
  put("JOB/O00012.nc", "%\nG01 X5.\nM99\n%\n");
  put("O00012.nc", "%\nG01 X7.\nM99\n%\n");  // not this one
  ASSERT_EQ(open_file_program(path("JOB/MAIN.NC").c_str()), 0);
  char name[32];
  EXPECT_EQ(format_file_code(12, name, sizeof name), 9);
  EXPECT_STREQ(name, "O00012.nc");
  ASSERT_EQ(open_file_program(name), 0);
  EXPECT_EQ(current_file_program, 1);
  EXPECT_STREQ(file_program_table[1].path, "/mnt/C/FILESTOR/JOB/O00012.nc");
  EXPECT_STREQ(get_file_program_name(1), "O00012.nc");
  EXPECT_EQ(get_file_program_count(), 1);
  ASSERT_EQ(read_next_file_block(), 0);
  EXPECT_EQ(buffer_block(), block_of("G01 X5."));
  select_file_program(0);
  ASSERT_EQ(read_next_file_block(), 0);
  EXPECT_EQ(buffer_block(), block_of("M98 P12"));
}

TEST_F(HostFilePrograms, OverlongPathsAreRefused) {
  put("JOB/MAIN.NC", "%\nM30\n%\n");
  const std::string deep = "/mnt/C/FILESTOR/" + std::string(120, 'D') + "/X.NC";
  const int16_t slots = file_slot_count;
  EXPECT_EQ(open_file_program(deep.c_str()), ALARM_FNC_FILE_NOT_FOUND);
  EXPECT_STREQ(message_line_text, "PATH IS TOO LONG");
  EXPECT_EQ(file_slot_count, slots);
  // A called name that no longer fits beside the calling file.
  show_message("", 0);
  ASSERT_EQ(open_file_program(path("JOB/MAIN.NC").c_str()), 0);
  std::memset(file_program_table[0].path + 20, 'D', 100);
  std::strcpy(file_program_table[0].path + 120, "/M.NC");
  EXPECT_EQ(open_file_program("O00012.nc"), ALARM_FNC_FILE_NOT_FOUND);
  EXPECT_STREQ(message_line_text, "PATH IS TOO LONG");
  EXPECT_EQ(file_slot_count, slots + 1);
  set_file_program_path(deep.c_str());
  EXPECT_STREQ(get_file_program_path(), "");
}

TEST_F(HostFilePrograms, FindsAddressWordsWithTheirValuesNormalised) {
  put("FIND.NC", "%\nN0100 G00 X1.\nG01 X2. (N100 IN A COMMENT)\nN200 G01 X010.50\nN100 M30\n%\n");
  ASSERT_EQ(open_file_program(path("FIND.NC").c_str()), 0);
  ASSERT_EQ(read_next_file_block(), 0);
  const int32_t start = get_file_program_offset(0);
  ASSERT_EQ(start, 2);
  const struct {
    int32_t value, from;
    int16_t running;
    int32_t found;
  } cases[] = {
      {100, 2, 1, 2},    // N100 finds N0100 (the start line counts while a cycle runs)
      {100, 2, 0, 61},   // else the search goes on to the next N100
      {100, 62, 0, 2},   // from past the last one: again from the program start
      {200, 2, 0, 44},
      {300, 2, 0, -1},
  };
  for (const auto& c : cases) {
    cycle_running = c.running;
    EXPECT_EQ(find_code_in_file('N', c.value, c.from, c.from == 62 ? 1 : 2), c.found) << c.value << " " << c.from;
  }
  cycle_running = 0;
  // The record reads on where it was.
  ASSERT_EQ(read_next_file_block(), 0);
  EXPECT_EQ(buffer_block(), block_of("G01 X2. (N100 IN A COMMENT)"));
  EXPECT_EQ(search_file_forward(file_program_table[0].slot, 'X', "10.5", start, 1000), 44);
  EXPECT_EQ(find_end_in_file("END", 1, start), -1);
}

TEST_F(HostFilePrograms, SpreadSearchSkipsItsStartLineAndStopsOnAKey) {
  std::string text = "%\n";
  for (int i = 0; i < 40; ++i) text += (i == 5 || i == 30 ? "N100 G00 X" : "G01 X") + std::to_string(i) + ".\n";
  text += "%\n";
  put("SPREAD.NC", text);
  set_file_view_window(0, 0, 0, 40, 10, 0);
  set_file_view_path(0, path("SPREAD.NC").c_str());
  for (int i = 0; i < 50 && !file_view_is_current(0); ++i) update_file_view(0);
  ASSERT_EQ(file_view_is_current(0), -1);
  const int16_t slot = get_file_view_slot(0);
  int32_t n5 = 2;
  for (int i = 0; i < 5; ++i) n5 += int32_t(("G01 X" + std::to_string(i) + ".\n").size());
  // From the N100 line itself: the search goes on to the next one, a few lines a pass.
  start_forward_search(slot, 0, 'N', "100", n5, get_file_slot_size(slot));
  int passes = 0;
  while (file_search_task != nullptr && passes < 10) {
    run_file_search_task();
    ++passes;
  }
  EXPECT_EQ(passes, 3);  // 25 lines at 10 a step
  EXPECT_GT(get_file_view_end(0), n5);
  EXPECT_EQ(file_view_table[0].current_offset, get_file_view_end(0));
  // A key ends a search that has not found anything yet.
  start_forward_search(slot, 0, 'N', "999", 2, get_file_slot_size(slot));
  current_key = KUP;
  run_file_search_task();
  EXPECT_EQ(file_search_task, nullptr);
  EXPECT_STREQ(message_line_text, "NOT FOUND");
  // The end of the file without a match.
  current_key = 0;
  start_backward_search(slot, 0, 'N', "999", n5, get_file_view_top(0));
  for (int i = 0; i < 10 && file_search_task != nullptr; ++i) run_file_search_task();
  EXPECT_STREQ(message_line_text, "NOT FOUND");
}

}  // namespace

// The value after an address letter, as two searched values compare.
// Cycle start of an FNC program after a RESET closed its file: the file is
// opened again and read from the view's current line, or, with setting 36
// PROGRAM RESTART, from the program's first line with -1 for the restart.
TEST_F(HostFilePrograms, CycleStartReadsTheFncFileFromItsViewLine) {
  put("RUN.NC", "%\r\nG00 X1.\r\nG00 X2.\r\nG00 X3.\r\nM30\r\n%\r\n");
  struct row_rec {
    int16_t restart_setting;
    int16_t result;
    const char* first_block;
  };
  const row_rec rows[] = {{0, 0, "G00 X2."}, {1, -1, "G00 X1."}};
  for (const row_rec& row : rows) {
    SCOPED_TRACE(row.restart_setting);
    reset_file_programs();
    current_file_view = 0;
    set_file_view_window(0, 2, 3, 40, 8, 0);
    set_file_view_path(0, path("RUN.NC").c_str());
    for (int passes = 0; !file_view_is_current(0) && passes < 200; ++passes) update_file_view(0);
    ASSERT_EQ(get_file_view_top(0), 3);
    set_file_view_line(0, 12);  // the second line, "G00 X2."
    set_file_program_path(path("RUN.NC").c_str());
    run_source_flags = source_from_device;
    set_setting(SETTING_PROGRAM_RESTART, row.restart_setting);
    EXPECT_EQ(set_cycle_start_position(), row.result);
    ASSERT_EQ(read_next_file_block(), 0);
    EXPECT_EQ(buffer_block(), block_of(row.first_block));
    close_file_view(0);
    set_file_view_path(0, "");
  }
  EXPECT_EQ(alarm_count, 0);
}

// Cycle start of an FNC program whose file cannot be opened: alarm 972 and
// nothing to read.
TEST_F(HostFilePrograms, CycleStartOfAMissingFncFileGives972) {
  reset_file_programs();
  set_file_program_path(path("GONE.NC").c_str());
  run_source_flags = source_from_device;
  EXPECT_EQ(set_cycle_start_position(), 0);
  EXPECT_TRUE(alarm_posted(ALARM_FNC_FILE_NOT_FOUND));
  EXPECT_EQ(read_next_file_block(), -2);
}

TEST(NormalizeNumberText, Table) {
  const struct {
    const char* text;
    const char* out;
    int16_t length;
  } cases[] = {
      {"010", "10", 2},      {"10", "10", 2},         {"10.50", "10.5", 4}, {"10.5", "10.5", 4},
      {"0.5", ".5", 2},      {"0.05", ".05", 3},      {"1.", "1.", 2},      {"1", "1", 1},
      {"1.0", "1.", 2},      {"000", "0", 1},         {"-0010.20", "-10.2", 5}, {"+5", "5", 1},
      {"-", "", 0},          {"12 G01", "12", 2},     {"1.2.3", "1.2", 3},  {"1-2", "1", 1},
      {"123456789012345", "123456789012345", 15},     {"1234567890123456", "", -1},
  };
  for (const auto& c : cases) {
    char out[32] = "?";
    EXPECT_EQ(normalize_number_text(c.text, out), c.length) << c.text;
    if (c.length >= 0) {
      EXPECT_STREQ(out, c.out) << c.text;
    }
  }
}

TEST(FindAddressWord, NOnlyAtTheStartAndCommentsSkipped) {
  const struct {
    const char* line;
    char letter;
    int at;  // -1 none
  } cases[] = {
      {"N10 G01", 'N', 0}, {"G01 N10", 'N', -1}, {"G01 (X5.) X6.", 'X', 10},
      {"G01 XA X-2.", 'X', 7}, {"M30", 'X', -1}, {"G01 X.5", 'X', 4},
  };
  for (const auto& c : cases) {
    const char* p = find_address_word(c.line, c.letter);
    EXPECT_EQ(p == nullptr ? -1 : int(p - c.line), c.at) << c.line;
  }
}

TEST(FormatFileCode, NameAndExtensionBounded) {
  char out[16];
  EXPECT_EQ(format_file_code(12, out, sizeof out), 9);
  EXPECT_STREQ(out, "O00012.nc");
  EXPECT_EQ(format_file_code(99999, out, sizeof out), 9);
  EXPECT_STREQ(out, "O99999.nc");
  std::strcpy(out, "PART");
  EXPECT_EQ(format_file_code(-1, out, sizeof out), 7);
  EXPECT_STREQ(out, "PART.nc");
  EXPECT_EQ(format_file_code(12, out, 9), 0);  // no room for the NUL
}
