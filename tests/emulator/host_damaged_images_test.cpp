// Memory image files found damaged at start: what the control says, what it
// runs on, and that a file it could not read is never replaced by the save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "emulator/host.h"
#include "emulator/memory_images.h"
#include "executive/bbu_layout.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_all(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A count of 0 still creates the file, since opening the stream makes it; the zero-length row
// relies on that.
void write_bytes(const std::string& name, size_t count, char value) {
  std::string bytes(count, value);
  std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The battery-backed memory a start without any image file leaves.
std::vector<uint8_t> factory_start() {
  temp_dir dir(true);
  start_host_control();
  // Returned as a copy, because each later start in the same process writes into bbu_image again.
  return std::vector<uint8_t>(bbu_image, bbu_image + bbu_area_size);
}

// What a file looks like from outside: kind and content.
std::string fingerprint(const std::string& name) {
  struct stat st;
  // lstat needs no read permission on the file itself and does not follow a link. Folders and
  // fifos return before the read below: opening a fifo for reading would block until a writer
  // came.
  if (lstat(name.c_str(), &st) != 0) return "none";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  // A file of mode 0 could not be read for its hash. The new mode stays on the file, so a caller
  // that needs it unreadable has to take the permission away again.
  chmod(name.c_str(), 0600);
  std::string content = read_all(name);
  return "file " + std::to_string(content.size()) + " " + std::to_string(std::hash<std::string>()(content));
}

}  // namespace

TEST(DamagedImages, EachDamageIsNamedAtStartAndNoUnreadFileIsReplaced) {
  const std::vector<uint8_t> factory = factory_start();
  struct row {
    const char* kind;
    std::function<void(const std::string&)> make;
    const char* said;   // what the start says about the file ("" nothing)
    bool loaded;        // its bytes are in memory
    bool kept;          // the save goes beside it, the file stays as it was
    // The damage is a refused permission, which root is not held to, so the row is passed over
    // when the test runs as root.
    bool needs_non_root;
  } rows[] = {
      {"zero-length", [](const std::string& n) { write_bytes(n, 0, 0); }, "", false, false, false},
      {"short", [](const std::string& n) { write_bytes(n, 1000, 0x5A); }, "", true, false, false},
      {"oversized", [](const std::string& n) { write_bytes(n, bbu_image_size + 4096, 0x33); }, "", true, false,
       false},
      {"directory", [](const std::string& n) { fs::create_directory(n); },
       "cannot be read (it is a folder): the control runs on factory values", false, true, false},
      {"unreadable",
       [](const std::string& n) {
         // Filled first: once the mode is 0, opening it for writing would be refused too.
         write_bytes(n, 2000, 0x44);
         chmod(n.c_str(), 0);
       },
       "cannot be read (Permission denied): the control runs on factory values", false, true, true},
      {"fifo", [](const std::string& n) { mkfifo(n.c_str(), 0600); },
       "cannot be read (it is not a regular file): the control runs on factory values", false, true, false},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.kind);
    if (r.needs_non_root && geteuid() == 0) {
      std::printf("[ SKIPPED  ] %s: permissions do not stop root\n", r.kind);
      continue;
    }
    // A new folder for each row, so no image or .1 file of an earlier row is found by this start.
    temp_dir dir(true);
    fs::create_directory("memory");
    std::string name = bbu_image_file_name();
    r.make(name);
    std::string before = fingerprint(name);
    // fingerprint left the file at mode 0600; without this the start would read it and the row
    // would test no damage.
    if (r.needs_non_root) chmod(name.c_str(), 0);

    testing::internal::CaptureStderr();
    start_host_control();
    std::string said = testing::internal::GetCapturedStderr();
    if (r.said[0]) {
      EXPECT_NE(said.find(std::string("The memory image ") + name + " " + r.said), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("memory image"), std::string::npos) << said;
    }
    if (r.loaded) {
      // The fill byte tells whose bytes were loaded: 0x5A from the short file, 0x33 from the
      // oversized one. Wrapping the literal in std::string compares text, not pointers.
      EXPECT_EQ(bbu_image[0], r.kind == std::string("short") ? 0x5A : 0x33);
    } else {
      // Factory values, exactly as with no file.
      EXPECT_TRUE(std::equal(factory.begin(), factory.end(), bbu_image));
    }

    testing::internal::CaptureStderr();
    save_memory_images_on_exit();
    said = testing::internal::GetCapturedStderr();
    if (r.kept) {
      // Compares kind, size and content hash; the permission bits are not part of it.
      EXPECT_EQ(fingerprint(name), before);
      EXPECT_EQ(fs::file_size(name + ".1"), bbu_image_size);
      EXPECT_NE(said.find("The memory image was saved to " + name + ".1."), std::string::npos) << said;
    } else {
      // The save writes a whole image whatever the length was before: 0 and 1000 bytes grow to
      // bbu_image_size, and the oversized file loses its extra 4096.
      EXPECT_EQ(fs::file_size(name), bbu_image_size);
      EXPECT_FALSE(fs::exists(name + ".1"));
    }
  }
}

TEST(DamagedImages, ShortFlashFileLeavesTheRestErased) {
  temp_dir dir(true);
  fs::create_directory("memory");
  write_bytes(flash_image_file_name(), 100, 0x11);
  // Zeros make the 0xFF checks below meaningful: the erased value can then only come from the
  // load, not from an earlier test.
  std::memset(flash_image, 0, sizeof flash_image);  // as the process starts
  // The result is 2 with only the flash file present and 3 in the next test, where both images
  // exist.
  EXPECT_EQ(load_memory_images(), 2);
  EXPECT_EQ(flash_image[99], 0x11);
  // The 100 bytes of the file fill indexes 0 to 99, so index 100 is the first one the file does
  // not cover.
  EXPECT_EQ(flash_image[100], 0xFF);
  EXPECT_EQ(flash_image[flash_used_size - 1], 0xFF);
}

TEST(DamagedImages, TemporaryFileOfACutOffSaveGoesAtStart) {
  temp_dir dir(true);
  clear_memory_images();
  ASSERT_EQ(save_memory_images(), 1);
  auto before = read_all(bbu_image_file_name());
  for (const char* name : {bbu_image_file_name(), flash_image_file_name()})
    write_bytes(std::string(name) + ".tmp", 4096, 0x77);
  EXPECT_EQ(load_memory_images(), 3);
  EXPECT_FALSE(fs::exists(std::string(bbu_image_file_name()) + ".tmp"));
  EXPECT_FALSE(fs::exists(std::string(flash_image_file_name()) + ".tmp"));
  // Unchanged content shows that the 0x77 bytes of the temporary file were dropped, not moved over
  // the good image.
  EXPECT_EQ(read_all(bbu_image_file_name()), before);
}
