// The file request layer against the host's own file-server thread: the read
// cache of an open file, the slot limit, seeks, tell and size, line ends, the
// queue limit, system commands, and names that would leave the drive folder.
// The server counts every command it takes (file_server_state.command_count);
// the test reads it only after the control has seen a reply, which orders it
// after the server's writes. Runs under ThreadSanitizer with the other host
// tests (suite names starting with "Host").
#include "host_file_layer.h"
#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "executive/alarms.h"
#include "executive/reset.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

namespace {


// Lines of text of exactly n bytes, each "Lnnnn ...\r\n".
std::string text_of_size(size_t n) {
  std::string s;
  for (int line = 0; s.size() < n; ++line) {
    char text[40];
    std::snprintf(text, sizeof text, "L%04d ABCDEFGHIJKLMNOPQR\r\n", line);
    s += text;
  }
  s.resize(n);
  return s;
}

struct HostFileRequests : host_file_layer_test {
  // Commands the server took; read after a reply the control has seen.
  static int32_t commands() { return file_server_state.command_count; }
  // Serves the queue until nothing is queued or in flight.
  static void settle() { flush_file_requests(); }
};

TEST_F(HostFileRequests, ThousandByteFileCachesOneBlockAtTheOpenAndTheRestOnce) {
  put("T1000.NC", text_of_size(1000));
  const int32_t before = commands();
  const int16_t slot = open_file_slot(path("T1000.NC").c_str(), "rb");
  ASSERT_EQ(slot, 1);
  const file_request_slot_rec& s = file_request_slots[0];
  EXPECT_EQ(s.received, 512);
  EXPECT_EQ(s.server_end, 0);
  EXPECT_EQ(commands() - before, 2);  // 'O', one 'R'
  settle();                            // the read queued behind the first block
  EXPECT_EQ(s.received, 1000);
  EXPECT_EQ(s.last_block, 488);
  EXPECT_EQ(s.server_end, -1);
  EXPECT_EQ(commands() - before, 3);
  char line[64];
  std::string all;
  while (read_slot_line(line, sizeof line, slot)) all += line;
  settle();
  EXPECT_EQ(all, text_of_size(1000));
  EXPECT_EQ(commands() - before, 3);  // the server's end stops the reads
  EXPECT_EQ(s.reader_end, -1);
}

TEST_F(HostFileRequests, FirstOpenAfterPowerUpOpensTheFile) {
  // Power-up leaves the layer in its start-up handshake; the open comes
  // before the main loop has stepped it, or after one or two passes.
  put("FIRST.NC", "G00 X1.\r\n");
  for (int passes : {0, 1, 2}) {
    set_file_request_state(2);
    for (int i = 0; i < passes; ++i) step_file_requests();
    const int16_t slot = open_file_slot(path("FIRST.NC").c_str(), "rb");
    ASSERT_EQ(slot, 1) << passes;
    char line[32];
    ASSERT_NE(read_slot_line(line, sizeof line, slot), nullptr) << passes;
    EXPECT_STREQ(line, "G00 X1.\r\n") << passes;
    EXPECT_EQ(file_request_state, 1) << passes;
    EXPECT_EQ(close_file_slot(slot), 0) << passes;
  }
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(HostFileRequests, TwelfthOpenIsRefusedWithoutARequest) {
  put("A.NC", "X\r\n");
  for (int16_t n = 1; n <= file_slot_limit; ++n) ASSERT_EQ(open_file_slot(path("A.NC").c_str(), "rb"), n);
  settle();
  const int32_t before = commands();
  EXPECT_EQ(open_file_slot(path("A.NC").c_str(), "rb"), 0);
  EXPECT_TRUE(alarm_posted(ALARM_TOO_MANY_FILES));
  EXPECT_EQ(commands(), before);
  EXPECT_EQ(close_all_file_slots(), file_slot_limit);
  EXPECT_EQ(file_slot_count, 0);
}

TEST_F(HostFileRequests, SeekTellAndSizeAgreeWithTheFile) {
  const std::string content = text_of_size(3000);
  put("S.NC", content);
  const int16_t slot = open_file_slot(path("S.NC").c_str(), "rb");
  ASSERT_GT(slot, 0);
  char line[80];
  for (int i = 0; i < 5; ++i) ASSERT_NE(read_slot_line(line, sizeof line, slot), nullptr);
  const int32_t tell = tell_file_slot(slot);
  EXPECT_EQ(tell, int32_t(5 * 26));  // five lines of 26 bytes
  settle();
  const int32_t before = commands();
  EXPECT_EQ(seek_file_slot(slot, tell, 0), 0);  // the current position: nothing sent
  EXPECT_EQ(commands(), before);
  EXPECT_EQ(get_file_slot_size(slot), 3000);
  EXPECT_EQ(tell_file_slot(slot), tell);
  ASSERT_NE(read_slot_line(line, sizeof line, slot), nullptr);
  EXPECT_EQ(std::string(line), content.substr(size_t(tell), 26));
  struct {
    int32_t position;
    int16_t whence;
    int32_t tell;
  } seeks[] = {{1560, 0, 1560}, {0, 2, 3000}, {26, 0, 26}, {2990, 0, 2990}};  // line starts, the end
  for (const auto& row : seeks) {
    EXPECT_EQ(seek_file_slot(slot, row.position, row.whence), 0) << row.position;
    EXPECT_EQ(tell_file_slot(slot), row.tell) << row.position;
    if (row.tell < 3000) {
      ASSERT_NE(read_slot_line(line, sizeof line, slot), nullptr);
      EXPECT_EQ(content.compare(size_t(row.tell), std::strlen(line), line), 0) << row.position;
    }
  }
  EXPECT_EQ(get_file_slot_size(slot), 3000);
}

// A seek to a place the slot's cache still holds is served from the cache:
// no command reaches the server, and the lines read from there on, to the
// file's end across the cache's wraps, are the file's. A place the cache no
// longer holds (before the last seek, or further back than leaves room for
// a read in flight) is asked of the server.
TEST_F(HostFileRequests, ASeekWithinTheCacheAsksTheServerNothingAndReadsOnAsTheFile) {
  const std::string content = text_of_size(12000);
  put("W.NC", content);
  struct {
    int32_t read_to;  // lines read until the position is at least this
    int32_t seek_to;  // a line start
    bool from_cache;
  } cases[] = {
      {2000, 1040, true},    // back, before the first wrap
      {2000, 2080, true},    // forward, cached and not yet read
      {6000, 5408, true},    // back across the ring's wrap
      {6000, 1040, false},   // overwritten by the ring
      {9000, 9100, true},    // forward within the read-ahead
      {500, 11700, false},   // ahead of what is cached
  };
  for (const auto& row : cases) {
    const int16_t slot = open_file_slot(path("W.NC").c_str(), "rb");
    ASSERT_GT(slot, 0);
    char line[64];
    while (tell_file_slot(slot) < row.read_to) ASSERT_NE(read_slot_line(line, sizeof line, slot), nullptr);
    settle();
    const int32_t before = commands();
    ASSERT_EQ(seek_file_slot(slot, row.seek_to, 0), 0) << row.seek_to;
    EXPECT_EQ(commands() == before, row.from_cache) << row.read_to << " " << row.seek_to;
    EXPECT_EQ(tell_file_slot(slot), row.seek_to);
    std::string rest;
    while (read_slot_line(line, sizeof line, slot)) rest += line;
    EXPECT_EQ(rest, content.substr(size_t(row.seek_to))) << row.read_to << " " << row.seek_to;
    // Back to the last lines after the file's end, from the cache: they are read again.
    settle();
    const int32_t at_end = commands();
    ASSERT_EQ(seek_file_slot(slot, 11934, 0), 0);
    EXPECT_EQ(commands(), at_end);
    rest.clear();
    while (read_slot_line(line, sizeof line, slot)) rest += line;
    EXPECT_EQ(rest, content.substr(11934));
    EXPECT_EQ(close_file_slot(slot), 0);
  }
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(HostFileRequests, LineEndsSemicolonsAndTabs) {
  struct {
    const char* file;
    std::vector<std::string> lines;
    int32_t tell;  // after the first line
  } table[] = {
      {"AB\n\r\rCD\n", {"AB\r\n", "CD\r\n"}, 5},  // LF CR CR: one line end, both CRs taken
      {"AB\r\nCD", {"AB\r\n", "CD"}, 4},
      {"AB\rCD\r", {"AB\r\n", "CD\r\n"}, 3},
      {"AB\n\n", {"AB\r\n", "\r\n"}, 3},
      {"X;Y\tZ\n", {"X Y Z\r\n"}, 6},
  };
  for (const auto& row : table) {
    put("L.NC", row.file);
    const int16_t slot = open_file_slot(path("L.NC").c_str(), "rb");
    ASSERT_GT(slot, 0);
    char line[64];
    std::vector<std::string> got;
    while (read_slot_line(line, sizeof line, slot)) {
      got.push_back(line);
      if (got.size() == 1) { EXPECT_EQ(tell_file_slot(slot), row.tell) << row.file; }
    }
    EXPECT_EQ(got, row.lines) << row.file;
    EXPECT_EQ(close_file_slot(slot), 0);
  }
}

TEST_F(HostFileRequests, LineAlwaysEndsInsideTheCallersLength) {
  put("W.NC", "ABCDEFGHIJ\r\nK\r\n");
  const int16_t slot = open_file_slot(path("W.NC").c_str(), "rb");
  ASSERT_GT(slot, 0);
  char line[8];
  std::memset(line, '#', sizeof line);
  std::vector<std::string> got;
  while (read_slot_line(line, 6, slot)) {
    EXPECT_EQ(line[6], '#');  // nothing written beyond the length
    got.push_back(line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ABCDE", "FGHIJ", "\r\n", "K\r\n"}));
}

TEST_F(HostFileRequests, BlockReadWrapsAtTheEndOfTheCache) {
  const std::string content = text_of_size(5000);
  put("B.NC", content);
  const int16_t slot = open_file_slot(path("B.NC").c_str(), "rb");
  ASSERT_GT(slot, 0);
  char line[64];
  // Read up to 100 bytes before the cache's end: the next block read crosses it.
  while (tell_file_slot(slot) < 4000) ASSERT_NE(read_slot_line(line, sizeof line, slot), nullptr);
  const int32_t at = tell_file_slot(slot);
  char block[600];
  const int32_t n = read_slot_block(block, 512, slot);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(block, size_t(n)), content.substr(size_t(at), size_t(n)));
  EXPECT_EQ(tell_file_slot(slot), at);  // the read position stays
}

TEST_F(HostFileRequests, TwentyFirstQueuedRequestRaisesAlarm971) {
  fs_cmd read{};
  read.op = FS_READ;
  for (int i = 0; i < file_queue_limit; ++i) queue_file_request(read);
  EXPECT_FALSE(alarm_posted(ALARM_FAILED_TO_LOAD));
  queue_file_request(read);
  EXPECT_TRUE(alarm_posted(ALARM_FAILED_TO_LOAD));
  settle();  // reads of a free slot are dropped unsent
}

TEST_F(HostFileRequests, SystemCommandAnswerIsCollectedByThePoll) {
  EXPECT_EQ(poll_system_command(), system_command_busy);  // nothing started
  ASSERT_EQ(find_first_file("C:\\FILESTOR\\*.*", 0), 0);  // names of the commands are relative to it
  struct {
    int32_t result;
    const char* message;
  } table[] = {{0, "DISK DONE"}, {1, "REQUEST FAILED"}};  // the second finds the folder there
  for (const auto& row : table) {
    start_system_command("mkdir NEWDIR", 0);
    EXPECT_EQ(system_command_pending, 1);
    EXPECT_EQ(std::string(message_line_text), "PROCESSING");
    int32_t result = system_command_busy;
    ASSERT_TRUE(wait_for([&] { return (result = poll_system_command()) != system_command_busy; }));
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(system_command_pending, 0);
    EXPECT_EQ(std::string(message_line_text), row.message);
    EXPECT_EQ(file_request_state, 1);
  }
  EXPECT_TRUE(fs_test::fsys::is_directory(root / "harddrive" / "NEWDIR"));
}

TEST_F(HostFileRequests, ThisServerFindsAnyCaseAtTheFirstTry) {
  put("prog.nc", "O1\r\n");
  const int32_t before = commands();
  const int16_t slot = open_file_any_case(path("PROG.NC").c_str());
  EXPECT_GT(slot, 0);
  EXPECT_EQ(commands() - before, 2);  // one 'O', one 'R'
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(HostFileRequests, PathsLeavingTheDriveFolderAreRefused) {
  fs_test::write_file(root / "sentinel.txt", "KEEP");
  put("INSIDE.NC", "IN\r\n");
  std::error_code ignored;
  fs_test::fsys::create_symlink(root / "sentinel.txt", root / "harddrive" / "LINK.NC", ignored);
  const char* refused[] = {
      "/mnt/C/FILESTOR/..\\..\\sentinel.txt", "/mnt/C/FILESTOR/a\\..\\..\\sentinel.txt",
      "/mnt/C/FILESTOR/../sentinel.txt",      "/etc/passwd",
      "C:\\FILESTOR\\..\\sentinel.txt",       "/mnt/C/FILESTOR/LINK.NC",
      "/mnt/C/FILESTOR/x\x01y.NC",
  };
  for (const char* p : refused) {
    alarm_count = 0;
    EXPECT_EQ(open_file_slot(p, "rb"), 0) << p;
    EXPECT_TRUE(alarm_posted(ALARM_FILE_NOT_OPENED)) << p;
  }
  EXPECT_EQ(file_slot_count, 0);
  EXPECT_GT(open_file_slot(path("INSIDE.NC").c_str(), "rb"), 0);
  EXPECT_EQ(fs_test::read_file(root / "sentinel.txt"), "KEEP");
}

TEST_F(HostFileRequests, ResetAndChangeOfDisplayCloseEverySlot) {
  put("R.NC", "R\r\n");
  for (int i = 0; i < 3; ++i) ASSERT_GT(open_file_slot(path("R.NC").c_str(), "rb"), 0);
  current_display = DISPLAY_PROGRAM;
  change_display(DISPLAY_LIST);
  EXPECT_EQ(file_slot_count, 0);
  for (const file_request_slot_rec& s : file_request_slots) EXPECT_EQ(s.handle, 0);
  for (int i = 0; i < 2; ++i) ASSERT_GT(open_file_slot(path("R.NC").c_str(), "rb"), 0);
  reset_abort_word.store(0);
  reset_control();
  EXPECT_EQ(file_slot_count, 0);
  // The handles went back to the server: eleven files open again.
  reset_abort_word.store(0);
  for (int16_t n = 1; n <= file_slot_limit; ++n) EXPECT_EQ(open_file_slot(path("R.NC").c_str(), "rb"), n);
}

}  // namespace
