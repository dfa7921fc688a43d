// Battery-backed and flash images: their storage, the image files and the
// flash hooks. Loading runs on the UI thread before the workers start; saving
// runs at exit after the CNC thread has stopped at a pass boundary, and a few
// seconds after the images last changed, from a copy the CNC thread takes
// between main-loop passes and a short-lived writer thread writes.
#include "emulator/memory_images.h"

#include "emulator/platform/platform.h"
#include "executive/bbu_layout.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

// On page boundaries, so the autosave's write watch covers each image with
// pages of its own.
alignas(platform::write_watch_page_size) uint8_t bbu_image[bbu_image_size];
alignas(platform::write_watch_page_size) uint8_t flash_image[flash_image_size];
alignas(16) uint8_t font_area[font_area_size];

memory_area_table_rec memory_area_table = {
    {0, flash_used_size}, {0, bbu_area_last}, bbu_area_last, {0, flash_used_size}, {0, font_area_size - 1}};

uint32_t memory_top_word;

const char* bbu_image_file_name() { return is_mill ? "memory/mill_bbu" : "memory/lathe_bbu"; }
const char* flash_image_file_name() { return is_mill ? "memory/mill_flash" : "memory/lathe_flash"; }

void clear_memory_images() {
  std::memset(bbu_image, 0, sizeof bbu_image);
  std::memset(flash_image, 0xFF, sizeof flash_image);
}

image_file_rec bbu_image_file;
image_file_rec flash_image_file;

// Result of reading one image file.
enum class image_read { loaded, missing, unreadable };

static image_read refuse(image_file_rec* rec, const char* reason) {
  rec->unreadable = 1;
  std::snprintf(rec->reason, sizeof rec->reason, "%s", reason);
  return image_read::unreadable;
}

// Reads at most `limit` bytes of a file into the start of an area; the rest
// of the area keeps what it held. The file is opened without blocking and
// must be a regular file: a pipe or device in its place is refused, never
// waited on. An empty file counts as missing.
static image_read load_image_file(const char* name, uint8_t* area, size_t limit, size_t* got,
                                  image_file_rec* rec) {
  *got = 0;
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? image_read::missing : refuse(rec, std::strerror(errno));
  struct stat st;
  image_read result = image_read::loaded;
  if (fstat(fd, &st) != 0) {
    result = refuse(rec, std::strerror(errno));
  } else if (S_ISDIR(st.st_mode)) {
    result = refuse(rec, "it is a folder");
  } else if (!S_ISREG(st.st_mode)) {
    result = refuse(rec, "it is not a regular file");
  } else if (st.st_size == 0) {
    result = image_read::missing;
  } else {
    while (*got < limit) {
      ssize_t n = read(fd, area + *got, limit - *got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = refuse(rec, std::strerror(errno));
        break;
      }
      if (n == 0) break;  // a short file fills only its beginning
      *got += size_t(n);
    }
  }
  close(fd);
  return result;
}

// A temporary file of a save that was cut off (killed, power lost) is
// never a complete image: it goes at the next start.
static void remove_stale_temp(const char* name) {
  std::string tmp = std::string(name) + ".tmp";
  struct stat st;
  if (lstat(tmp.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  if (unlink(tmp.c_str()) == 0)
    std::fprintf(stderr, "zelk4win: removed %s left by an unfinished save\n", tmp.c_str());
}

uint8_t load_memory_images() {
  uint8_t loaded = 0;
  size_t got = 0;
  bbu_image_file = {};
  flash_image_file = {};
  remove_stale_temp(bbu_image_file_name());
  remove_stale_temp(flash_image_file_name());
  // The battery-backed file stops one byte short of the addressed area.
  if (load_image_file(bbu_image_file_name(), bbu_image, bbu_area_last, &got, &bbu_image_file) == image_read::loaded)
    loaded |= 1;
  if (load_image_file(flash_image_file_name(), flash_image, flash_used_size, &got, &flash_image_file) ==
      image_read::loaded) {
    loaded |= 2;
    // Flash that the file does not reach stays erased, as with no file.
    std::memset(flash_image + got, 0xFF, flash_used_size - got);
  }
  return loaded;
}

// Writes a file through "<name>.tmp", flushed to disk, then renamed over the
// old file, so a failed save never leaves a half-written image.
static bool save_image_file(const char* name, const uint8_t* data, size_t size) {
  std::string tmp = std::string(name) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "zelk4win: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = (std::fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (ok && std::rename(tmp.c_str(), name) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "zelk4win: saving %s failed: %s; the previous file is kept\n", name,
                 std::strerror(errno));
    std::remove(tmp.c_str());
  }
  return ok;
}

// Saves one image: over its file, or, when that file could not be read at
// start, under the first free "<name>.N" beside it, which is then named on
// standard error.
static bool save_image(const char* name, const uint8_t* data, size_t size, image_file_rec* rec) {
  if (!rec->unreadable) return save_image_file(name, data, size);
  if (rec->saved_as[0]) return save_image_file(rec->saved_as, data, size);  // the name found by an earlier save
  for (int n = 1; n < 1000; ++n) {
    char other[64];
    std::snprintf(other, sizeof other, "%s.%d", name, n);
    struct stat st;
    if (lstat(other, &st) == 0 || errno != ENOENT) continue;
    if (!save_image_file(other, data, size)) return false;
    std::snprintf(rec->saved_as, sizeof rec->saved_as, "%s", other);
    std::fprintf(stderr, "zelk4win: %s could not be read at start and is left as it is; saved to %s\n", name,
                 other);
    return true;
  }
  std::fprintf(stderr, "zelk4win: no free name beside %s; nothing saved\n", name);
  return false;
}

// One writer of the image files at a time: the save at exit and the
// autosave writer.
static std::mutex image_save_mutex;

constexpr uint8_t bbu_image_bit = 1, flash_image_bit = 2;

// Saves the images of mask (bbu_image_bit, flash_image_bit).
static bool save_images_from(const uint8_t* bbu, const uint8_t* flash, uint8_t mask) {
  std::lock_guard<std::mutex> lock(image_save_mutex);
  mkdir("memory", 0777);  // an existing folder is fine
  bool ok = true;
  if (mask & bbu_image_bit) ok = save_image(bbu_image_file_name(), bbu, bbu_image_size, &bbu_image_file);
  if (mask & flash_image_bit) ok = save_image(flash_image_file_name(), flash, flash_used_size, &flash_image_file) && ok;
  return ok;
}

// --- autosave ---
// The copy of the images as last seen by autosave_memory_images; the writer
// thread writes from it while autosave_writing is set, and nothing else
// touches it then.
static uint8_t seen_bbu[bbu_image_size];
static uint8_t seen_flash[flash_used_size];
static bool seen_valid;
static uint8_t unsaved;            // images whose copy holds changes not yet written (bbu_image_bit, flash_image_bit)
static bool timers_unsaved;        // the copy holds running-timer changes alone not yet written
static uint64_t first_unsaved_ms;  // when the oldest unwritten change was seen (the running timers aside)
static uint64_t last_change_ms;    // when the copy last changed (the running timers aside)
static uint64_t first_timer_change_ms;  // when the oldest unwritten running-timer change was seen
static uint64_t last_look_ms;
static std::atomic<bool> autosave_writing;
static std::atomic<bool> autosave_failed;  // a save failed: the next try is the one at exit
std::atomic<bool> image_autosave_enabled;
std::atomic<uint32_t> image_autosaves;

// The battery-backed words that change by themselves while the control
// stands or runs, in ascending order: the last tick seen, the LATHE's time
// counters (none in MILL), the power-on and idle timers.
struct image_range {
  uint32_t first, end;
};
static constexpr image_range running_timer_words[] = {
    {bbu::last_tick_seen, bbu::last_tick_seen + 4},
    {bbu::lathe_time_counters, bbu::lathe_time_counters + bbu::lathe_time_counter_bytes},
    {bbu::power_on_time, bbu::idle_time + 4},
};
static_assert(bbu::last_tick_seen + 4 <= bbu::lathe_time_counters &&
              bbu::lathe_time_counters + bbu::lathe_time_counter_bytes <= bbu::power_on_time &&
              bbu::power_on_time + 4 == bbu::idle_time);

// The writer is detached: however the program ends, no thread object is
// left joinable; finish_image_autosave waits on autosave_writing instead.
static void start_autosave_writer() {
  const uint8_t images = unsaved;
  const bool timers = timers_unsaved;
  const uint8_t mask = uint8_t(images | (timers ? bbu_image_bit : 0));
  unsaved = 0;
  timers_unsaved = false;
  autosave_writing.store(true, std::memory_order_release);
  image_autosaves.fetch_add(1);
  try {
    std::thread([mask] {
      if (!save_images_from(seen_bbu, seen_flash, mask)) autosave_failed.store(true);
      autosave_writing.store(false, std::memory_order_release);
    }).detach();
  } catch (const std::system_error&) {
    autosave_writing.store(false, std::memory_order_release);  // tried again at the next look
    unsaved = images;
    timers_unsaved = timers;
  }
}

// The pages of each image written since the last look (one byte a page),
// as the write watch tells them; a page it does not mark holds what the copy
// holds. Where the system cannot watch, every page is marked at every look,
// and the look compares everything as it did before the watch.
constexpr size_t image_page = platform::write_watch_page_size;
constexpr size_t bbu_pages = (bbu_image_size + image_page - 1) / image_page;
constexpr size_t flash_pages = (flash_used_size + image_page - 1) / image_page;
static uint8_t written_bbu[bbu_pages];
static uint8_t written_flash[flash_pages];

// The battery-backed image is watched in the stretches between the pages of
// the running timers: those pages are written every tick, so watching them
// would cost a fault in the kernel each second for nothing; they are
// compared at every look instead.
constexpr int max_bbu_stretches = 4;
struct page_stretch {
  size_t first, end;  // pages
};
static page_stretch bbu_stretches[max_bbu_stretches];
static int bbu_stretch_count;

static bool is_timer_page(size_t page) {
  for (const image_range& r : running_timer_words)
    if (r.end > r.first && page >= r.first / image_page && page <= (r.end - 1) / image_page) return true;
  return false;
}

static void start_bbu_watch() {
  bbu_stretch_count = 0;
  size_t first = 0;
  for (size_t page = 0; page <= bbu_pages; ++page) {
    if (page < bbu_pages && !is_timer_page(page)) continue;
    if (page > first && bbu_stretch_count < max_bbu_stretches) {
      const size_t end = page * image_page < bbu_image_size ? page * image_page : bbu_image_size;
      if (platform::start_write_watch(bbu_image + first * image_page, end - first * image_page))
        bbu_stretches[bbu_stretch_count++] = {first, page};
    }
    first = page + 1;
  }
}

// Every page is marked written but those of a stretch the watch tells.
static void take_written_bbu_pages() {
  std::memset(written_bbu, 1, sizeof written_bbu);
  for (int i = 0; i < bbu_stretch_count; ++i) {
    const page_stretch& st = bbu_stretches[i];
    const size_t end = st.end * image_page < bbu_image_size ? st.end * image_page : bbu_image_size;
    std::memset(written_bbu + st.first, 0, st.end - st.first);
    platform::take_written_pages(bbu_image + st.first * image_page, end - st.first * image_page,
                                 written_bbu + st.first);
  }
}

// The first written page from page up to last_page, or last_page + 1 when
// none is (at rest nearly every page is unwritten).
static size_t next_written_page(const uint8_t* written, size_t page, size_t last_page) {
  if (page > last_page) return page;
  const void* found = std::memchr(written + page, 1, last_page - page + 1);
  return found ? size_t(static_cast<const uint8_t*>(found) - written) : last_page + 1;
}

// True when [from, end) of live differs from seen on a written page.
static bool written_range_differs(const uint8_t* seen, const uint8_t* live, const uint8_t* written, size_t from,
                                  size_t end) {
  if (from >= end) return false;
  const size_t last_page = (end - 1) / image_page;
  while (from < end) {
    const size_t page = next_written_page(written, from / image_page, last_page);
    if (page > last_page) return false;
    if (page * image_page > from) from = page * image_page;
    const size_t page_end = (page + 1) * image_page;
    const size_t to = page_end < end ? page_end : end;
    if (std::memcmp(seen + from, live + from, to - from) != 0) return true;
    from = to;
  }
  return false;
}

// True when the battery-backed image differs from the copy outside the
// running timers.
static bool bbu_changed_beyond_timers() {
  uint32_t from = 0;
  for (const image_range& r : running_timer_words) {
    if (written_range_differs(seen_bbu, bbu_image, written_bbu, from, r.first)) return true;
    from = r.end;
  }
  return written_range_differs(seen_bbu, bbu_image, written_bbu, from, bbu_image_size);
}

// Copies the running timers into the copy; whether any changed.
static bool take_changed_timers() {
  bool changed = false;
  for (const image_range& r : running_timer_words) {
    if (std::memcmp(seen_bbu + r.first, bbu_image + r.first, r.end - r.first) == 0) continue;
    std::memcpy(seen_bbu + r.first, bbu_image + r.first, r.end - r.first);
    changed = true;
  }
  return changed;
}

// Copies the pages of live that differ from seen; whether any did. At rest
// the battery-backed counters change a few bytes a second: copying only
// their pages, and writing only the image that changed, keeps the look and
// the save from moving megabytes each time.
static bool take_changed_pages(uint8_t* seen, const uint8_t* live, const uint8_t* written, size_t size) {
  constexpr size_t page = image_page;
  const size_t last_page = (size - 1) / page;
  bool changed = false;
  for (size_t p = next_written_page(written, 0, last_page); p <= last_page;
       p = next_written_page(written, p + 1, last_page)) {
    const size_t at = p * page;
    const size_t n = size - at < page ? size - at : page;
    if (std::memcmp(seen + at, live + at, n) == 0) continue;
    std::memcpy(seen + at, live + at, n);
    changed = true;
  }
  return changed;
}

void autosave_memory_images(uint64_t now_ms) {
  if (!image_autosave_enabled.load(std::memory_order_relaxed) || autosave_failed.load()) return;
  if (seen_valid && now_ms - last_look_ms < image_look_interval_ms) return;
  if (autosave_writing.load(std::memory_order_acquire)) return;  // the copy is being written
  last_look_ms = now_ms;
  uint8_t changed = 0;
  if (!seen_valid) {
    // The first look counts as a change too: the start itself may have
    // written the images (factory values, the built-in programs). The watch
    // starts before the copy is taken, so no write after it goes unseen.
    start_bbu_watch();
    platform::start_write_watch(flash_image, flash_used_size);
    std::memcpy(seen_bbu, bbu_image, bbu_image_size);
    std::memcpy(seen_flash, flash_image, flash_used_size);
    changed = bbu_image_bit | flash_image_bit;
  } else {
    // A change beyond the running timers takes its pages (the timers with
    // them); the timers alone are taken as timer changes. Only pages written
    // since the last look can differ from the copy.
    std::memset(written_flash, 0, sizeof written_flash);
    take_written_bbu_pages();
    platform::take_written_pages(flash_image, flash_used_size, written_flash);
    if (bbu_changed_beyond_timers()) {
      take_changed_pages(seen_bbu, bbu_image, written_bbu, bbu_image_size);
      changed |= bbu_image_bit;
    } else if (take_changed_timers()) {
      if (!timers_unsaved) first_timer_change_ms = now_ms;
      timers_unsaved = true;
    }
    if (take_changed_pages(seen_flash, flash_image, written_flash, flash_used_size)) changed |= flash_image_bit;
  }
  if (changed) {
    if (!unsaved) first_unsaved_ms = now_ms;
    unsaved = uint8_t(unsaved | changed);
    last_change_ms = now_ms;
    seen_valid = true;
  }
  // Saved once they have been still for a moment, and in any case at the
  // latest image_save_longest_ms after the first unsaved change (words that
  // change all the time never hold still); the running timers alone wait
  // image_timer_save_ms, so an idle control does not rewrite its files all day.
  if (unsaved && (now_ms - last_change_ms >= image_save_quiet_ms || now_ms - first_unsaved_ms >= image_save_longest_ms))
    start_autosave_writer();
  else if (!unsaved && timers_unsaved && now_ms - first_timer_change_ms >= image_timer_save_ms)
    start_autosave_writer();
}

void finish_image_autosave() {
  while (autosave_writing.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

uint8_t save_memory_images() {
  finish_image_autosave();
  return save_images_from(bbu_image, flash_image, bbu_image_bit | flash_image_bit) ? 1 : 0;
}

uint32_t get_flash_end() { return flash_used_size; }
uint32_t get_flash_sector_size() { return flash_sector_size; }

int erase_flash_from(uint32_t offset) {
  if (offset >= flash_used_size) return -1;
  std::memset(flash_image + offset, 0, flash_used_size - offset);
  return 0;
}

int write_flash(uint32_t offset, const void* source, uint32_t length) {
  if (offset >= flash_used_size) return -1;
  if (length > flash_used_size - offset) return -1;
  std::memcpy(flash_image + offset, source, length);
  return 0;
}

void store_u16_be(uint16_t value, uint8_t* d) {
  d[0] = uint8_t(value >> 8);
  d[1] = uint8_t(value);
}
void store_u32_be(uint32_t value, uint8_t* d) {
  d[0] = uint8_t(value >> 24);
  d[1] = uint8_t(value >> 16);
  d[2] = uint8_t(value >> 8);
  d[3] = uint8_t(value);
}
void store_u32_le(uint32_t value, uint8_t* d) {
  d[0] = uint8_t(value);
  d[1] = uint8_t(value >> 8);
  d[2] = uint8_t(value >> 16);
  d[3] = uint8_t(value >> 24);
}
uint16_t load_u16_be(const uint8_t* s) { return uint16_t((s[0] << 8) | s[1]); }
uint32_t load_u32_be(const uint8_t* s) {
  return (uint32_t(s[0]) << 24) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 8) | s[3];
}
uint32_t read_file_u32_be(std::FILE* file) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    int byte = std::fgetc(file);
    value = (value << 8) | uint32_t(byte == EOF ? 0 : byte);
  }
  return value;
}
