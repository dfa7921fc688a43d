// The write watch: user-fault write protection in its asynchronous mode (the
// kernel clears a page's protection bit itself at the first write, no fault
// reaches this program) and the pagemap scan, which reports the pages whose
// bit is clear and sets it again in the same walk. The kernel headers this
// builds against may predate both, so their few numbers are spelt out here.
#include "emulator/platform/platform.h"

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr uint64_t uffd_user_mode_only = 1;               // userfaultfd flag: faults of user code only
constexpr uint64_t uffd_feature_wp_unpopulated = 1 << 13; // pages never touched are protected too
constexpr uint64_t uffd_feature_wp_async = 1 << 15;       // the kernel lifts the protection itself

struct page_region {
  uint64_t start, end, categories;
};
struct pm_scan_arg {
  uint64_t size, flags, start, end, walk_end, vec, vec_len, max_pages, category_inverted, category_mask,
      category_anyof_mask, return_mask;
};
constexpr uint64_t page_is_written = 1 << 1;
constexpr uint64_t pm_scan_wp_matching = 1 << 0;   // protect again what is reported
constexpr uint64_t pm_scan_check_wpasync = 1 << 1;  // refuse a range not in the asynchronous mode
constexpr unsigned long pagemap_scan = _IOWR('f', 16, pm_scan_arg);

constexpr int max_watched = 8;
struct watched_area {
  uintptr_t start;
  size_t size;
};
watched_area watched[max_watched];
int watched_count;
int fault_fd = -1;
int pagemap_fd = -1;
bool watch_broken;

size_t pages_of(size_t size) { return (size + write_watch_page_size - 1) / write_watch_page_size; }

// The features the kernel offers, asked on a descriptor of its own (the
// handshake is once per descriptor).
uint64_t offered_features() {
  const int fd = int(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | uffd_user_mode_only));
  if (fd < 0) return 0;
  uffdio_api api{};
  api.api = UFFD_API;
  const uint64_t features = ioctl(fd, UFFDIO_API, &api) == 0 ? api.features : 0;
  close(fd);
  return features;
}

bool open_watch() {
  if (fault_fd >= 0) return true;
  if (sysconf(_SC_PAGESIZE) != long(write_watch_page_size)) return false;
  const uint64_t offered = offered_features();
  if (!(offered & uffd_feature_wp_async)) return false;
  const int fd = int(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | uffd_user_mode_only));
  if (fd < 0) return false;
  uffdio_api api{};
  api.api = UFFD_API;
  api.features = uffd_feature_wp_async | (offered & uffd_feature_wp_unpopulated);
  const int pm = ioctl(fd, UFFDIO_API, &api) == 0 ? open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC) : -1;
  if (pm < 0) {
    close(fd);
    return false;
  }
  fault_fd = fd;  // kept open for the life of the process: closing it ends the watch
  pagemap_fd = pm;
  return true;
}

// One scan of [start, end): the written pages' bytes set in written (indexed
// from area), their marks cleared when clear is set. False when the kernel
// refused.
bool scan(uintptr_t area, uintptr_t start, uintptr_t end, uint8_t* written, bool clear) {
  page_region found[64];
  while (start < end) {
    pm_scan_arg a{};
    a.size = sizeof a;
    a.flags = pm_scan_check_wpasync | (clear ? pm_scan_wp_matching : 0);
    a.start = start;
    a.end = end;
    a.vec = reinterpret_cast<uintptr_t>(found);
    a.vec_len = sizeof found / sizeof found[0];
    a.category_mask = page_is_written;
    a.return_mask = page_is_written;
    const long n = ioctl(pagemap_fd, pagemap_scan, &a);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || a.walk_end <= start || a.walk_end > end) return false;
    for (long i = 0; i < n; ++i)
      for (uintptr_t p = found[i].start; p < found[i].end; p += write_watch_page_size)
        if (written) written[(p - area) / write_watch_page_size] = 1;
    start = a.walk_end;
  }
  return true;
}

}  // namespace

bool start_write_watch(void* start, size_t size) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  if (at % write_watch_page_size != 0 || size == 0 || watched_count == max_watched || watch_broken || !open_watch())
    return false;
  const size_t length = pages_of(size) * write_watch_page_size;
  uffdio_register reg{};
  reg.range = {at, length};
  reg.mode = UFFDIO_REGISTER_MODE_WP;
  if (ioctl(fault_fd, UFFDIO_REGISTER, &reg) != 0) return false;
  uffdio_writeprotect protect{};
  protect.range = {at, length};
  protect.mode = UFFDIO_WRITEPROTECT_MODE_WP;
  // A look that only reads proves the scan is there before anything relies on it.
  if (ioctl(fault_fd, UFFDIO_WRITEPROTECT, &protect) != 0 || !scan(at, at, at + length, nullptr, false)) {
    uffdio_range range{at, length};
    ioctl(fault_fd, UFFDIO_UNREGISTER, &range);
    return false;
  }
  watched[watched_count++] = {at, size};
  return true;
}

bool take_written_pages(void* start, size_t size, uint8_t* written) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  bool known = false;
  for (int i = 0; i < watched_count; ++i) known = known || (watched[i].start == at && watched[i].size == size);
  if (known && !watch_broken) {
    if (scan(at, at, at + pages_of(size) * write_watch_page_size, written, true)) return true;
    watch_broken = true;  // marks may have been cleared unreported: nothing can be trusted from now on
  }
  std::memset(written, 1, pages_of(size));
  return false;
}

}  // namespace platform
