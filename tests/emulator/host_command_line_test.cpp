// The program as a user starts it from a shell: --help and wrong command
// lines, a relative script path, SIGTERM during a scripted run, SIGKILL a
// few seconds after a change, two starts on one data folder, a data folder
// that cannot be written, and the clock of a virtual-clock run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "../support/temp_dir.h"
#include "config.h"

namespace fs = std::filesystem;

namespace {

struct HostCommandLine : ::testing::Test {
  temp_dir dir;
  std::string program = std::string(ZELK_BINARY_DIR) + "/" + config_name + "/zelk4win";

  std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir.file(name)) << text; }
  // The shell command that runs the program with ARGS from FOLDER, its
  // settings store inside the test folder.
  std::string command(const std::string& args, const std::string& folder, const std::string& log) {
    return "cd " + folder + " && XDG_CONFIG_HOME=" + dir.file("config") + " exec " + program + " " + args + " >" +
           dir.file(log + ".out") + " 2>" + dir.file(log + ".err");
  }
  int run(const std::string& args, const std::string& log = "run", const std::string& folder = "") {
    int status = std::system(command(args, folder.empty() ? dir.path : folder, log).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t start(const std::string& args, const std::string& log) {
    std::string cmd = command(args, dir.path, log);
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // Waits until the control started on DATA holds its folder (its process id
  // is in the lock file).
  bool wait_for_holder(const std::string& data, pid_t pid) {
    for (int i = 0; i < 500; ++i) {
      if (read(dir.file(data + "/zelk4win.lock")) == std::to_string(pid) + "\n") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(HostCommandLine, HelpAndWrongCommandLines) {
  ASSERT_EQ(run("--help"), 0);
  EXPECT_EQ(read(dir.file("run.out")).rfind("usage: zelk4win", 0), 0u) << read(dir.file("run.out"));
  EXPECT_EQ(read(dir.file("run.err")), "");

  struct {
    const char* args;
    const char* complaint;
  } rows[] = {
      {"--bogus", "zelk4win: unknown option --bogus\n"},
      {"--headless --data-dir", "zelk4win: option --data-dir needs an argument\n"},
      {"--headless extra", "zelk4win: unexpected argument extra\n"},
      {"--script s.zks", "zelk4win: --script needs --headless\n"},
  };
  for (auto& r : rows) {
    EXPECT_EQ(run(r.args), 2) << r.args;
    std::string err = read(dir.file("run.err"));
    EXPECT_EQ(err.rfind(r.complaint, 0), 0u) << err;
    EXPECT_NE(err.find("usage: zelk4win"), std::string::npos) << err;
    EXPECT_EQ(read(dir.file("run.out")), "") << r.args;
  }
  EXPECT_FALSE(fs::exists(dir.file("memory")));
}

// The script is found from the folder the program was started in; the files
// the script names are taken from the script's own folder.
TEST_F(HostCommandLine, RelativeScriptAndItsFiles) {
  fs::create_directory(dir.file("scripts"));
  write("scripts/first.zks", "wait 10\nsnapshot shot.bmp\ndump-text screen.txt\nexpect-file shot.bmp 787510\nexit\n");
  ASSERT_EQ(run("--headless --script first.zks --data-dir ../data", "run", dir.file("scripts")), 0)
      << read(dir.file("run.err"));
  EXPECT_EQ(fs::file_size(dir.file("scripts/shot.bmp")), 787510u);
  EXPECT_TRUE(fs::exists(dir.file("scripts/screen.txt")));
  EXPECT_TRUE(fs::exists(dir.file(std::string("data/memory/") + config_name + "_bbu")));
}

TEST_F(HostCommandLine, AScriptThatCannotBeOpenedCreatesNothing) {
  EXPECT_EQ(run("--headless --script missing.zks --data-dir data"), 2);
  EXPECT_NE(read(dir.file("run.err")).find("cannot open script " + dir.file("missing.zks")), std::string::npos)
      << read(dir.file("run.err"));
  EXPECT_FALSE(fs::exists(dir.file("data")));
}

// A windowed start where no window system can be reached (no DISPLAY, no
// Wayland socket, no SDL driver chosen) says so, names --headless and ends
// with status 4 before the data folder is made. A headless run needs no
// display.
TEST_F(HostCommandLine, AWindowedStartWithNoDisplayEndsWithStatus4) {
  fs::create_directory(dir.file("run"));
  const std::string bare = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + dir.file("run") + " ";
  const std::string saved = program;
  program = bare + saved;
  EXPECT_EQ(run("--data-dir data"), 4);
  const std::string err = read(dir.file("run.err"));
  EXPECT_NE(err.find("no display found"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir.file("data")));
  write("short.zks", "wait 10\nexit\n");
  EXPECT_EQ(run("--headless --script short.zks --data-dir data"), 0) << read(dir.file("run.err"));
  program = saved;
}

// SIGTERM in the middle of a long wait on the real clock ends the run at
// once, with status 0 and both images saved.
TEST_F(HostCommandLine, SigtermEndsAScriptedRunInOrder) {
  write("long.zks", "wait 5000\nexit\n");
  pid_t pid = start("--headless --real-clock --script long.zks --data-dir data", "long");
  ASSERT_TRUE(wait_for_holder("data", pid)) << read(dir.file("long.err"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto sent = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_exit(pid), 0) << read(dir.file("long.err"));
  // Well inside the 100 s the script would still wait; the margin is for a
  // loaded machine or a sanitizer build saving the images.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(30));
  EXPECT_TRUE(fs::exists(dir.file(std::string("data/memory/") + config_name + "_bbu")));
  EXPECT_TRUE(fs::exists(dir.file(std::string("data/memory/") + config_name + "_flash")));
}

// A control killed (SIGKILL, as a crash or a power cut ends it) a few
// seconds after a program was loaded: the images were saved meanwhile, so
// the next start finds the program.
TEST_F(HostCommandLine, AKilledControlKeepsWhatWasEnteredSecondsBefore) {
  fs::create_directories(dir.file("data"));
  std::ofstream(dir.file("data/kept.txt")) << "%\nO04321 (KEPT)\nG00 X1.\nM30\n%\n";
  write("data/load.zks", "load-program kept.txt\nwait 30000\nexit\n");
  pid_t pid = start("--headless --real-clock --script data/load.zks --data-dir data", "load");
  ASSERT_TRUE(wait_for_holder("data", pid)) << read(dir.file("load.err"));
  const std::string image = dir.file(std::string("data/memory/") + config_name + "_bbu");
  for (int i = 0; i < 1000 && !fs::exists(image); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(image)) << read(dir.file("load.err"));
  // The longest an unsaved change waits, and a margin for the writer.
  std::this_thread::sleep_for(std::chrono::seconds(12));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  write("data/check.zks",
        "wait-text \"102\" 600\nwait 20\nkey KPROGF\nwait 20\nkey KWRITE\nwait 20\nexpect-text \"O04321 (KEPT)\"\n"
        "exit\n");
  EXPECT_EQ(run("--headless --script data/check.zks --data-dir data", "check"), 0) << read(dir.file("check.err"));
}

// A second control on a held data folder is refused; the lock goes with its
// holder, even one killed without a chance to clean up.
TEST_F(HostCommandLine, OneControlPerDataFolder) {
  write("long.zks", "wait 5000\nexit\n");
  write("short.zks", "wait 10\nexit\n");
  pid_t first = start("--headless --real-clock --script long.zks --data-dir data", "first");
  ASSERT_TRUE(wait_for_holder("data", first)) << read(dir.file("first.err"));

  EXPECT_EQ(run("--headless --script short.zks --data-dir data", "second"), 3);
  EXPECT_NE(read(dir.file("second.err"))
                .find("The data folder data is in use by another control (process " + std::to_string(first) + ")."),
            std::string::npos)
      << read(dir.file("second.err"));

  kill(first, SIGKILL);
  wait_exit(first);
  EXPECT_EQ(run("--headless --script short.zks --data-dir data", "third"), 0) << read(dir.file("third.err"));
}

// A data folder whose images cannot be written is reported at start; the
// exit box then does not claim that earlier files were kept.
TEST_F(HostCommandLine, AnUnwritableDataFolderIsReportedAtStart) {
  fs::create_directory(dir.file("data"));
  write("data/memory", "a file where the memory folder belongs");
  write("short.zks", "wait 10\nexit\n");
  EXPECT_EQ(run("--headless --script short.zks --data-dir data"), 0);
  std::string err = read(dir.file("run.err"));
  size_t at_start = err.find("The data folder data cannot be written: the memory images will not be saved at exit.");
  size_t at_exit = err.find("The memory images could not be saved.");
  EXPECT_NE(at_start, std::string::npos) << err;
  EXPECT_NE(at_exit, std::string::npos) << err;
  EXPECT_LT(at_start, at_exit) << err;
  EXPECT_EQ(err.find("previous files are kept"), std::string::npos) << err;
}

// On the virtual clock the alarm history's times follow the run: an E-STOP
// ten virtual seconds after power-up is stamped ten seconds after it,
// and the power-up of a restart six seconds later comes after it.
TEST_F(HostCommandLine, VirtualClockRunsStampTheHistoryInOrder) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "checks clock values, not threads; a virtual minute takes minutes under ThreadSanitizer";
#endif
  write("clock.zks",
        "wait-text \"102\" 300\nwait 500\npc-key 69 ctrl\nwait 300\nrestart\nwait 100\n"
        "wait-text \"102\" 300\nkey KRIGHT\nwait 10\ndump-text history.txt\nexit\n");
  ASSERT_EQ(run("--headless --script clock.zks --data-dir data"), 0) << read(dir.file("run.err"));
  std::string history = read(dir.file("history.txt"));
  auto stamp = [&](size_t at) -> long {
    size_t colon = history.find(':', at);
    int h, m, s, month, day, year;
    if (colon == std::string::npos ||
        std::sscanf(history.c_str() + colon - 2, "%d:%d:%d %d-%d-%d", &h, &m, &s, &month, &day, &year) != 6)
      return -1;
    return ((day * 24L + h) * 60 + m) * 60 + s;  // the run stays within one month
  };
  size_t first = history.find("CNC MACHINE POWERED UP"), estop = history.find("EMERGENCY OFF", first + 1),
         again = history.find("CNC MACHINE POWERED UP", estop + 1);
  ASSERT_NE(again, std::string::npos) << history;
  EXPECT_GE(stamp(estop) - stamp(first), 10) << history;
  EXPECT_LE(stamp(estop) - stamp(first), 16) << history;
  EXPECT_GE(stamp(again), stamp(estop)) << history;
}

}  // namespace
