#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/platform/platform.h"

namespace {

constexpr size_t page = platform::write_watch_page_size;
constexpr size_t area_pages = 16;
alignas(page) uint8_t area[area_pages * page - 100];  // the last page only partly the area's
alignas(page) uint8_t unwatched[2 * page];

std::vector<size_t> taken() {
  uint8_t written[area_pages] = {};
  EXPECT_TRUE(platform::take_written_pages(area, sizeof area, written));
  std::vector<size_t> pages;
  for (size_t i = 0; i < area_pages; ++i)
    if (written[i]) pages.push_back(i);
  return pages;
}

}  // namespace

// Writes of every kind reach the next take, and only that one: in place, at
// a page's first and last byte, by the kernel (read() into the area), and on
// the partial last page.
TEST(WriteWatch, TellsTheWrittenPagesOnceEach) {
  std::memset(area, 1, sizeof area);  // pages present before the watch starts
  if (!platform::start_write_watch(area, sizeof area)) GTEST_SKIP() << "this system cannot watch writes";
  EXPECT_TRUE(taken().empty());
  char name[] = "/tmp/write_watch_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "abcdef", 6), 6);
  struct row {
    const char* what;
    std::vector<size_t> offsets;  // bytes written in place
    size_t read_at;               // a read() of the file into the area there, or 0 for none
    std::vector<size_t> pages;
  } rows[] = {
      {"nothing", {}, 0, {}},
      {"first byte", {0}, 0, {0}},
      {"a page's last and the next page's first byte", {3 * page - 1, 3 * page}, 0, {2, 3}},
      {"the same byte again", {0}, 0, {0}},
      {"the partial last page", {sizeof area - 1}, 0, {area_pages - 1}},
      {"a read() across a page boundary", {}, 9 * page - 3, {8, 9}},
      {"several pages at once", {5 * page + 7, 11 * page, 14 * page + 100}, 0, {5, 11, 14}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    for (size_t at : r.offsets) ++area[at];
    if (r.read_at) ASSERT_EQ(pread(fd, area + r.read_at, 6, 0), 6);
    EXPECT_EQ(taken(), r.pages);
    EXPECT_TRUE(taken().empty());  // told once
  }
  close(fd);
  unlink(name);
  EXPECT_EQ(std::memcmp(area + 9 * page - 3, "abcdef", 6), 0);
}

TEST(WriteWatch, AnAreaNotWatchedHasEveryPageWritten) {
  uint8_t written[2] = {0, 0};
  EXPECT_FALSE(platform::take_written_pages(unwatched, sizeof unwatched, written));
  EXPECT_EQ(written[0], 1);
  EXPECT_EQ(written[1], 1);
}
