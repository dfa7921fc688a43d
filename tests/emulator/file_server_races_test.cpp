// The drive-folder jail against another local process racing it: while the
// server removes a tree or opens a file for writing, a folder on the way is
// swapped again and again for a link to a folder outside the drive. Nothing
// outside may change, and no listing shows an outside name. Also a named pipe in a drive folder: refused at once,
// and the server goes on answering.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "file_server_client.h"

using namespace fs_test;

namespace {

// Swaps folder `dir` for a link to `outside` and back until told to stop,
// holding each state a little while so that the server's steps meet both.
struct swapper {
  std::atomic<bool> stop{false};
  std::thread thread;
  swapper(const fsys::path& dir, const fsys::path& outside) {
    thread = std::thread([this, dir, outside] {
      std::string held = dir.string() + ".held";
      auto hold = [] { std::this_thread::sleep_for(std::chrono::microseconds(50)); };
      while (!stop.load()) {
        if (std::rename(dir.c_str(), held.c_str()) == 0) {
          if (symlink(outside.c_str(), dir.c_str()) == 0) {
            hold();
            unlink(dir.c_str());
          }
          std::rename(held.c_str(), dir.c_str());
        }
        hold();
      }
    });
  }
  ~swapper() {
    stop.store(true);
    thread.join();
  }
};

class FileServerRaces : public ::testing::TestWithParam<bool> {
 protected:
  fsys::path root;
  void SetUp() override {
    jail_use_openat2 = GetParam();
    root = make_temp_root();
    std::snprintf(file_server_data_root, sizeof file_server_data_root, "%s", root.c_str());
    for (const char* d : {"floppy", "harddrive", "usb", "network"}) fsys::create_directories(root / d);
    // The outside folder has the names of the drive's own folders, so that a
    // step taken by name through a swapped link finds something to harm.
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 4; ++j)
        write_file(root / "outside" / ("d" + std::to_string(i)) / ("f" + std::to_string(j)), "keep me");
    std::memset(file_device_mailbox, 0, sizeof file_device_mailbox);
    init_file_server(file_device_mailbox);
    set_global_path("C:\\FILESTOR\\*.*");
  }
  void TearDown() override {
    jail_use_openat2 = true;
    std::error_code ignored;
    fsys::remove_all(root, ignored);
  }
  static constexpr auto race_time = std::chrono::milliseconds(1200);
};

}  // namespace

TEST_P(FileServerRaces, RemoveTreeNeverFollowsASwappedFolder) {
  std::string outside_before = snapshot(root / "outside");
  fsys::path work = root / "harddrive" / "work";
  int rounds = 0;
  auto end = std::chrono::steady_clock::now() + race_time;
  while (std::chrono::steady_clock::now() < end) {
    std::error_code ignored;
    fsys::remove_all(work, ignored);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 4; ++j) write_file(work / ("d" + std::to_string(i)) / ("f" + std::to_string(j)), "x");
    {
      swapper race(work, root / "outside");
      std::this_thread::sleep_for(std::chrono::microseconds(rounds % 7 * 20));
      run_system_command("rm -r ./'work'");
    }
    ++rounds;
  }
  EXPECT_GT(rounds, 3);  // however loaded the machine, the race met several walks
  EXPECT_EQ(snapshot(root / "outside"), outside_before);
}

TEST_P(FileServerRaces, WriteOpensNeverLandOutside) {
  std::string outside_before = snapshot(root / "outside");
  fsys::path folder = root / "harddrive" / "a" / "b";
  fsys::create_directories(folder);
  int rounds = 0;
  {
    swapper race(folder, root / "outside");
    auto end = std::chrono::steady_clock::now() + race_time;
    while (std::chrono::steady_clock::now() < end) {
      // 'O' for writing.
      file_server_state.request_class = 'F';
      file_server_state.request_letter = 'O';
      std::snprintf(file_server_state.name, sizeof file_server_state.name, "/mnt/C/FILESTOR/a/b/NEW%d.TXT", rounds);
      std::snprintf(file_server_state.second_text, sizeof file_server_state.second_text, "wb");
      run_file_operation();
      if (int32_t handle = file_server_work.op_result) {
        file_server_state.request_letter = 'C';
        file_server_state.handle = handle;
        run_file_operation();
      }
      // A block write ('9' then '6') into the same folder.
      std::snprintf(file_server_state.name, sizeof file_server_state.name, "a\\b\\BLOCK%d.NC", rounds);
      file_server_state.size_or_origin = 10;
      std::memcpy(file_server_work.buffer, "0123456789", 10);
      create_block_write();
      discard_block_write();
      ++rounds;
    }
  }
  EXPECT_GT(rounds, 3);  // however loaded the machine, the race met several walks
  EXPECT_EQ(snapshot(root / "outside"), outside_before);
}

TEST_P(FileServerRaces, ListingsNeverShowOutsideNames) {
  fsys::path folder = root / "harddrive" / "a" / "b";
  for (int j = 0; j < 4; ++j) write_file(folder / ("in" + std::to_string(j)), "x");
  int rounds = 0, listed = 0;
  std::string outside_names;
  {
    swapper race(folder, root / "outside");
    auto end = std::chrono::steady_clock::now() + race_time;
    while (std::chrono::steady_clock::now() < end) {
      // find first, then 'B' and find next to the end, as the board walks a folder.
      int32_t found = find_first_entry("C:\\FILESTOR\\a\\b\\*.*");
      while (found == 0) {
        fill_directory_entry();
        std::string name = file_server_work.entry_name;
        if (name.rfind("in", 0) == 0) ++listed;
        else if (name != "..") outside_names += name + " ";
        found = find_next_entry();
      }
      ++rounds;
    }
  }
  EXPECT_GT(rounds, 3);
  EXPECT_GT(listed, 0);  // the folder itself was listed between the swaps
  EXPECT_EQ(outside_names, "");
}

INSTANTIATE_TEST_SUITE_P(OpenAt2AndWalk, FileServerRaces, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "openat2" : "descriptor_walk");
                         });

// A named pipe in a drive folder.
class FileServerPipe : public FileServerTest {
  void before_start() override {
    fsys::create_directories(root / "harddrive");
    mkfifo((root / "harddrive" / "PIPE.NC").c_str(), 0600);
  }
};

TEST_F(FileServerPipe, IsRefusedAtOnceAndTheServerGoesOn) {
  auto started = std::chrono::steady_clock::now();
  for (const char* mode : {"rb", "wb", "ab", "r+"})
    EXPECT_EQ(file_op('O', 0, 0, "/mnt/C/FILESTOR/PIPE.NC", mode), 0) << mode;
  EXPECT_EQ(system_command("cp /mnt/C/FILESTOR/PIPE.NC /mnt/C/FILESTOR/COPY.NC"), 1);
  EXPECT_EQ(file_op('F', 0, 0, "C:\\FILESTOR\\PIPE.NC"), 0);
  EXPECT_EQ(post('1'), -7);  // block read
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // The server answers the next request, and the pipe is still a pipe.
  EXPECT_EQ(post('['), 91);
  EXPECT_TRUE(fsys::is_fifo(root / "harddrive" / "PIPE.NC"));
  EXPECT_FALSE(fsys::exists(root / "harddrive" / "COPY.NC"));
  // A regular file is still served, and a new one is made as any program
  // makes it (readable and writable by its owner).
  int32_t handle = file_op('O', 0, 0, "/mnt/C/FILESTOR/NEW.NC", "wb");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(file_op('C', handle), 0);
  auto perms = fsys::status(root / "harddrive" / "NEW.NC").permissions();
  EXPECT_EQ(perms & (fsys::perms::owner_read | fsys::perms::owner_write),
            fsys::perms::owner_read | fsys::perms::owner_write);
}
