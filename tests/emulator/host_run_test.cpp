// Runs the real program headless (its real threads) and looks at what it
// leaves behind: memory images, the window placement, restart messages.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "config.h"
#include "executive/bbu_layout.h"

namespace fs = std::filesystem;

// Each test gets a temp_dir of its own, and every path a run uses lies under it: config, data,
// script and log. Runs within one test share that data folder, so a second run starts from the
// images the first one saved.
struct HostRun : ::testing::Test {
  temp_dir dir;
  std::string program = std::string(ZELK_BINARY_DIR) + "/" + config_name + "/zelk4win";
  std::string log = dir.file("log");

  // Writes the script afresh, runs the program to its end and returns its exit status. The log is
  // truncated each time, so it holds the output of the latest run alone; check it before calling
  // run() again.
  int run(const std::string& script) {
    std::ofstream(dir.file("s.zks")) << script;
    std::string cmd = "XDG_CONFIG_HOME=" + dir.file("config") + " " + program +
                      " --headless --data-dir " + dir.file("data") + " --script " + dir.file("s.zks") +
                      " >" + log + " 2>&1";
    int status = std::system(cmd.c_str());
    return WEXITSTATUS(status);
  }
  // A file that cannot be opened gives an empty string, not a failure.
  std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(HostRun, ExitSavesBothImagesAndThePlacement) {
  ASSERT_EQ(run("wait 10\nexit\n"), 0) << read(log);
  std::string bbu = dir.file(std::string("data/memory/") + config_name + "_bbu");
  std::string flash = dir.file(std::string("data/memory/") + config_name + "_flash");
  // The battery-backed size depends on the machine type; the flash file is one byte short of 5 MiB
  // (5 * 1048576 - 1) on both.
  EXPECT_EQ(fs::file_size(bbu), is_mill ? 8520712u : 8523024u);
  EXPECT_EQ(fs::file_size(flash), 5242879u);
  std::string registry = read(dir.file("config/zelk4win/registry"));
  EXPECT_NE(registry.find("StartX=0"), std::string::npos) << registry;
  EXPECT_NE(registry.find("StartY=0"), std::string::npos) << registry;
  // A second run loads the images and saves them again; the control keeps
  // its clock and history in them, but the program memory stays byte for byte.
  std::string first = read(bbu).substr(bbu::program_memory);
  // This run overwrites the image, so the bytes to compare had to be read before it.
  ASSERT_EQ(run("wait 10\nexit\n"), 0) << read(log);
  std::string second = read(bbu);
  ASSERT_EQ(second.size(), is_mill ? 8520712u : 8523024u);
  // Compared as a bool: EXPECT_EQ would print both multi-megabyte strings on a mismatch.
  EXPECT_TRUE(second.substr(bbu::program_memory) == first);
}

// A first start writes the factory values (the LATHE: its model-1 stand-in)
// with valid check words; a second start loads them, raises no table alarm
// and saves the tables, the check words and the flash byte for byte as they
// were. (Alarm history and clock words change with every start.)
TEST_F(HostRun, FirstStartTablesSurviveASecondStartByteForByte) {
  // Both starts run this script, so the alarm check covers the freshly written tables and the
  // loaded ones alike.
  const std::string script = "wait-text \"102\" 300\nexpect-no-text \"CRC ERROR\"\nwait 50\nexit\n";
  ASSERT_EQ(run(script), 0) << read(log);
  std::string bbu = dir.file(std::string("data/memory/") + config_name + "_bbu");
  std::string flash = dir.file(std::string("data/memory/") + config_name + "_flash");
  const std::string bbu_1 = read(bbu), flash_1 = read(flash);
  ASSERT_EQ(run(script), 0) << read(log);
  const std::string bbu_2 = read(bbu), flash_2 = read(flash);
  ASSERT_EQ(bbu_2.size(), bbu_1.size());
  // The range is half-open, as the _end offsets are: byte to is not compared.
  auto same = [&](uint32_t from, uint32_t to) { return bbu_1.substr(from, to - from) == bbu_2.substr(from, to - from); };
  EXPECT_TRUE(same(bbu::check_words, bbu::check_words_end)) << "check words";
  EXPECT_TRUE(same(bbu::settings, bbu::settings_end)) << "settings";
  EXPECT_TRUE(same(bbu::parameters, bbu::parameters_end)) << "parameters";
  EXPECT_TRUE(same(bbu::program_memory, uint32_t(bbu_1.size()))) << "program memory";
  EXPECT_TRUE(flash_1 == flash_2) << "flash";
}

// The script has no exit command, so reaching its end must give status 0 as well.
TEST_F(HostRun, TwoRestartsGiveTwoMessagesAndKeepMemory) {
  // Start-up holds the first key poll for its one-second wait.
  ASSERT_EQ(run("wait 5\nrestart\nwait 60\nrestart\nwait 60\n"
                "expect-box \"CNC Application has restarted\" 2\n"),
            0)
      << read(log);
}

// Script lines count from 1: the unknown command is the second line, hence s.zks:2.
TEST_F(HostRun, ScriptErrorsNameTheLine) {
  EXPECT_NE(run("wait 1\nfrobnicate\n"), 0);
  EXPECT_NE(read(log).find("s.zks:2: unknown command 'frobnicate'"), std::string::npos) << read(log);
  EXPECT_NE(run("expect-file nothing-here\n"), 0);
  EXPECT_NE(read(log).find(":1: file nothing-here does not exist"), std::string::npos) << read(log);
}

TEST_F(HostRun, ToolingCommandsRefuseWhatTheyCannotStore) {
  struct {
    const char* line;
    const char* error;
  } rows[] = {
      {"param 9999 1", "s.zks:2: unknown parameter 9999"},
      {"param 76", "s.zks:2: 'param' needs 2 argument(s)"},
      {"setting 201 0", "s.zks:2: unknown setting 201"},
      {"setting 20 x", "s.zks:2: setting needs a number and a value"},
      {"input 65 1", "s.zks:2: input needs a number 1..64 and 0 or 1"},
      {"input 14 2", "s.zks:2: input needs a number 1..64 and 0 or 1"},
  };
  for (const auto& r : rows) {
    EXPECT_NE(run(std::string("wait 5\n") + r.line + "\nexit\n"), 0) << r.line;
    EXPECT_NE(read(log).find(r.error), std::string::npos) << read(log);
  }
  ASSERT_EQ(run("wait 5\nparam 76 0x32\nsetting 20 010\ninput 40 1\nexit\n"), 0) << read(log);
}

TEST_F(HostRun, SnapshotOfTheFullScreen) {
  // 787510 bytes fit an 8-bit BMP of 1024 x 768: 54 of headers, 1024 of palette and 786432 of
  // pixels.
  ASSERT_EQ(run("wait 50\nsnapshot shot.bmp\nexpect-file shot.bmp 787510\n"), 0) << read(log);
}

TEST_F(HostRun, SameTextComparesTheScreenWithAnEarlierDump) {
  // With nothing typed, the screen must still match its dump after the wait.
  ASSERT_EQ(run("wait 50\ndump-text a.txt\nwait 5\nexpect-same-text a.txt\nexit\n"), 0) << read(log);
  // A typed character changes the input line: the run ends at the compare.
  EXPECT_NE(run("wait-text \"102\" 300\ndump-text a.txt\ntype Q\nwait 10\nexpect-same-text a.txt\nexit\n"), 0);
  EXPECT_NE(read(log).find("s.zks:5: screen text differs from a.txt at line"), std::string::npos) << read(log);
  EXPECT_NE(run("expect-same-text missing.txt\n"), 0);
  EXPECT_NE(read(log).find(":1: could not read missing.txt"), std::string::npos) << read(log);
}

// The number is the largest signed 64-bit value. Cut to 32 bits it would become -1, which lies
// within -1000..1000, so the range has to be checked before any narrowing.
TEST_F(HostRun, ScriptNumberOutOfRangeEndsTheRunAtItsLine) {
  EXPECT_NE(run("wait 1\nwheel 9223372036854775807\nexit\n"), 0);
  EXPECT_NE(read(log).find("s.zks:2: wheel's notch count must be a number -1000..1000"), std::string::npos)
      << read(log);
}

// Opening a FIFO for reading normally blocks until a writer appears, and none ever does here: a
// program that opened either pipe that way would hang the test.
TEST_F(HostRun, PipeInPlaceOfAnImageNeitherBlocksNorLosesTheMemory) {
  fs::create_directories(dir.file("data/memory"));
  fs::create_directories(dir.file("data/harddrive"));
  std::string bbu = dir.file(std::string("data/memory/") + config_name + "_bbu");
  ASSERT_EQ(mkfifo(bbu.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.file("data/harddrive/PIPE.NC").c_str(), 0600), 0);
  std::string said = std::string("The memory image memory/") + config_name +
                     "_bbu cannot be read (it is not a regular file): the control runs on factory values. The file "
                     "is left as it is; the memory is saved beside it at exit.";
  ASSERT_EQ(run("wait 10\nexpect-box \"" + said + "\"\nexit\n"), 0) << read(log);
  // Saving over the image's own name by a rename would have replaced the pipe with a regular file.
  EXPECT_TRUE(fs::is_fifo(bbu));
  EXPECT_EQ(fs::file_size(bbu + ".1"), is_mill ? 8520712u : 8523024u);
  // Only the battery-backed image is diverted to a ".1" name; the flash is saved under its usual
  // one.
  EXPECT_EQ(fs::file_size(dir.file(std::string("data/memory/") + config_name + "_flash")), 5242879u);
  EXPECT_NE(read(log).find("saved to memory/" + std::string(config_name) + "_bbu.1"), std::string::npos) << read(log);
}
