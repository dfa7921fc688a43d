#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../support/temp_dir.h"
#include "emulator/memory_images.h"
#include "executive/bbu_layout.h"

namespace fs = std::filesystem;

// One look of the autosave at ms, its writer waited for.
static void look(uint64_t ms) {
  autosave_memory_images(ms);
  finish_image_autosave();
}

static std::vector<char> read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(MemoryImages, SaveLoadSaveGivesIdenticalFiles) {
  temp_dir dir(true);
  clear_memory_images();
  for (uint32_t i = 0; i < 5000; ++i) bbu_image[i * 600] = uint8_t(i * 7 + 1);
  flash_image[12345] = 0x42;
  ASSERT_EQ(save_memory_images(), 1);
  EXPECT_EQ(fs::file_size(bbu_image_file_name()), bbu_image_size);
  EXPECT_EQ(fs::file_size(flash_image_file_name()), 5242879u);
  auto bbu1 = read_file(bbu_image_file_name());
  auto flash1 = read_file(flash_image_file_name());
  clear_memory_images();
  ASSERT_EQ(load_memory_images(), 3);
  ASSERT_EQ(save_memory_images(), 1);
  EXPECT_EQ(read_file(bbu_image_file_name()), bbu1);
  EXPECT_EQ(read_file(flash_image_file_name()), flash1);
}

// The autosave compares only the pages written since its last look (and the
// running timers' pages, which it does not watch): a change anywhere in
// either image, made in place or by the kernel (a read() into the image), is
// saved all the same.
TEST(MemoryImages, AutosaveSavesAChangeOnAnyPage) {
  temp_dir dir(true);
  clear_memory_images();
  image_autosave_enabled = true;
  const uint64_t t0 = 2'000'000'000;  // a clock of its own, later than any other test's
  look(t0);
  look(t0 + 3000);  // whatever was pending is written
  const std::string source = "autosave_source";
  {
    std::ofstream out(source, std::ios::binary);
    out << "\x11\x22\x33";
  }
  struct row {
    const char* what;
    bool flash;
    uint32_t offset;
    bool by_read;  // written by read() from a file, else in place
  } rows[] = {
      {"battery-backed first byte", false, 0, false},
      {"battery-backed last byte of a page", false, 4095, false},
      {"battery-backed last byte", false, bbu_image_size - 1, false},
      {"beside the last tick seen (its page is compared at every look)", false, bbu::last_tick_seen - 1, false},
      {"beside the idle timer", false, bbu::idle_time + 4, false},
      {"program memory by read()", false, bbu::program_memory + 10000, true},
      {"a read() across a page boundary", false, 8 * 4096 - 1, true},
      {"flash first byte", true, 0, false},
      {"flash last saved byte", true, flash_used_size - 1, false},
  };
  uint64_t t = t0 + 10000;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    uint8_t* image = r.flash ? flash_image : bbu_image;
    uint8_t expected[3];
    if (r.by_read) {
      const int fd = open(source.c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(read(fd, image + r.offset, 3), 3);
      close(fd);
      std::memcpy(expected, image + r.offset, 3);
    } else {
      expected[0] = ++image[r.offset];
    }
    look(t);
    look(t + 3000);
    t += 10000;
    const std::vector<char> saved = read_file(r.flash ? flash_image_file_name() : bbu_image_file_name());
    ASSERT_GE(saved.size(), size_t(r.offset) + (r.by_read ? 3 : 1));
    EXPECT_EQ(uint8_t(saved[r.offset]), expected[0]);
    if (r.by_read) EXPECT_EQ(std::memcmp(saved.data() + r.offset, expected, 3), 0);
  }
  image_autosave_enabled = false;
}

TEST(MemoryImages, BatteryImageLoadsOneByteShortOfTheArea) {
  temp_dir dir(true);
  fs::create_directory("memory");
  std::vector<char> full(bbu_image_size, char(0x5A));
  std::ofstream(bbu_image_file_name(), std::ios::binary).write(full.data(), full.size());
  clear_memory_images();
  EXPECT_EQ(load_memory_images(), 1);  // no flash file
  EXPECT_EQ(bbu_image[0x2FFFFE], 0x5A);
  EXPECT_EQ(bbu_image[0x2FFFFF], 0);
  EXPECT_EQ(bbu_image[bbu_image_size - 1], 0);
}

TEST(MemoryImages, EachImageLoadsOnItsOwn) {
  temp_dir dir(true);
  clear_memory_images();
  bbu_image[100] = 7;
  ASSERT_EQ(save_memory_images(), 1);
  fs::remove(flash_image_file_name());
  std::memset(bbu_image, 0, 200);
  EXPECT_EQ(load_memory_images(), 1);
  EXPECT_EQ(bbu_image[100], 7);  // the good battery-backed image is kept
}

TEST(MemoryImages, FailedSaveKeepsThePreviousFile) {
  temp_dir dir(true);
  clear_memory_images();
  bbu_image[10] = 1;
  ASSERT_EQ(save_memory_images(), 1);
  auto before = read_file(bbu_image_file_name());
  // A folder where the temporary file would go makes the write fail.
  fs::create_directory(std::string(bbu_image_file_name()) + ".tmp");
  bbu_image[10] = 2;
  EXPECT_EQ(save_memory_images(), 0);
  EXPECT_EQ(read_file(bbu_image_file_name()), before);
}

TEST(MemoryImages, FlashHooksRefuseOutsideTheArea) {
  clear_memory_images();
  EXPECT_EQ(erase_flash_from(0x4FFFFE), 0);
  EXPECT_EQ(flash_image[0x4FFFFE], 0);
  EXPECT_EQ(flash_image[0x4FFFFD], 0xFF);
  EXPECT_EQ(erase_flash_from(0x4FFFFF), -1);
  uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(write_flash(0x4FFFFB, data, 4), 0);
  EXPECT_EQ(write_flash(0x4FFFFC, data, 4), -1);
  EXPECT_EQ(write_flash(0x4FFFFF, data, 1), -1);
  EXPECT_EQ(get_flash_sector_size(), 0x20000u);
}

TEST(MemoryImages, ByteOrderHelpers) {
  uint8_t b[4];
  store_u32_be(0x01020304, b);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(load_u32_be(b), 0x01020304u);
  store_u32_le(0x01020304, b);
  EXPECT_EQ(b[0], 4);
  store_u16_be(0xABCD, b);
  EXPECT_EQ(b[0], 0xAB);
  EXPECT_EQ(load_u16_be(b), 0xABCD);
  // From a file: high byte first; bytes past the end read as 0 and set end of file.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const uint8_t data[] = {0x81, 0x02, 0x03, 0x04, 0xAB};
  std::fwrite(data, 1, sizeof data, f);
  std::rewind(f);
  EXPECT_EQ(read_file_u32_be(f), 0x81020304u);
  EXPECT_FALSE(std::feof(f));
  EXPECT_EQ(read_file_u32_be(f), 0xAB000000u);
  EXPECT_TRUE(std::feof(f));
  std::fclose(f);
}

// An idle control: its running timers change every second, which alone is
// saved at the slow cadence; any other change keeps the 2 s / 10 s rule, and
// only the image that changed is written.
TEST(MemoryImages, RunningTimersAloneAreSavedAtASlowCadence) {
  temp_dir dir(true);
  clear_memory_images();
  image_autosave_enabled = true;
  const uint64_t t0 = 1'000'000'000;  // a clock of its own, far from any other test's
  auto tick_timers = [] {
    bbu_ref<int32_t>(bbu::last_tick_seen) += 50;
    bbu_ref<int32_t>(bbu::power_on_time) += 50;
    bbu_ref<int32_t>(bbu::idle_time) += 50;
  };
  auto inode = [](const char* name) {
    struct stat st {};
    return stat(name, &st) == 0 ? st.st_ino : ino_t(0);
  };
  look(t0);
  look(t0 + 2000);  // the first look counts as a change: saved once still
  ASSERT_TRUE(fs::exists(bbu_image_file_name()));
  const uint32_t first = image_autosaves;
  const ino_t flash_file = inode(flash_image_file_name());
  struct row {
    const char* what;
    uint64_t from_s, to_s;  // the looks, a second apart
    bool other_change;      // a byte beyond the timers changes at the first look
    uint32_t saves;         // autosaves over the rows so far
  } rows[] = {
      {"a minute of timers alone", 3, 62, false, 0},
      {"a stored change is saved 2 s after it", 63, 66, true, 1},
      {"timers alone, up to the slow cadence", 67, 365, false, 1},
      {"the slow cadence reached", 366, 370, false, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    for (uint64_t s = r.from_s; s <= r.to_s; ++s) {
      tick_timers();
      if (r.other_change && s == r.from_s) ++bbu_image[bbu::memory_used_end];
      look(t0 + s * 1000);
    }
    EXPECT_EQ(image_autosaves - first, r.saves);
  }
  EXPECT_EQ(inode(flash_image_file_name()), flash_file);  // the flash never changed: never rewritten
  image_autosave_enabled = false;
}
