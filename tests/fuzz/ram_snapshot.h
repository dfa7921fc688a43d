// The control's RAM put back to a copy after each input, instead of running
// reset_control_ram (every area's reset, each through the sanitizers, and the
// offset tables' check) for every input of a text harness.
//
// What is copied: the writable data (.data and .bss) of the control
// library's own source files, the host's files left out (src/emulator/
// except the clock chip, the date and the hardware hooks: the words
// reset_control_ram covers, as tools/check_ram_resets.py counts them). The
// linker's map of the harness (fuzz.cmake links each with -Wl,-Map) names
// each object's sections and where they lie; host_objects.txt beside it
// names the host's objects.
//
// Only the pages the reset path writes are kept (2.6 of the 5 MB): once per
// run the harness runs that path with the control's data pages read-only
// and notes each page a write faults on. Comparing all of them after every
// input cost as much as the reset itself, so they stay read-only: the first
// write of an input to one makes it "hot" (writable from then on), and a
// restore compares only the hot pages with the copy (a few hundred KB: the
// words the readers use). Pages the control shares with other data (the
// harness, the fuzzer's counters) are never made read-only and are compared
// at every restore.
//
// check() proves the restore: right after a restore it runs the reset path
// and compares all of the control's data with what the restore left; any
// byte that differs stops the run and names its object.
#pragma once
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fuzz {

class ram_snapshot {
 public:
  // Finds the control's data and the pages `reset_path` writes, runs it
  // once more without protection, keeps the state it leaves as the copy and
  // makes the watched pages read-only.
  template <typename F>
  void take(F reset_path) {
    find_control_data();
    find_written_pages(reset_path);
    reset_path();
    copy.resize(bytes_in(pieces));
    size_t offset = 0;
    for (const piece& p : pieces) {
      piece_copy_at.push_back(offset);
      copy_bytes(copy.data() + offset, p.at, p.size);
      offset += p.size;
    }
    // The pieces of each page (pieces are in address order, one page each).
    page_first_piece.assign(page_flags.size() + 1, uint32_t(pieces.size()));
    for (size_t i = pieces.size(); i-- > 0;) page_first_piece[page_of(pieces[i].at)] = uint32_t(i);
    for (size_t page = page_flags.size(); page-- > 0;)
      if (page_first_piece[page] > page_first_piece[page + 1]) page_first_piece[page] = page_first_piece[page + 1];
    for (size_t i = 0; i < pieces.size(); ++i)
      if (shared[page_of(pieces[i].at)]) shared_pieces.push_back(uint32_t(i));
    page_hot.assign(page_flags.size(), 0);
    instance = this;
    struct sigaction action {};
    action.sa_sigaction = on_write;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous);
    set_protection(PROT_READ);
  }

  // Puts back the hot pages that differ from the copy.
  void restore() {
    const uint32_t n = std::min(hot_count.load(std::memory_order_acquire), max_hot);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t page = hot_pages[k];
      for (uint32_t i = page_first_piece[page]; i < page_first_piece[page + 1]; ++i) {
        const uint8_t* from = copy.data() + piece_copy_at[i];
        if (!same_bytes(pieces[i].at, from, pieces[i].size)) copy_bytes(pieces[i].at, from, pieces[i].size);
      }
    }
    for (uint32_t i : shared_pieces) {
      const uint8_t* from = copy.data() + piece_copy_at[i];
      if (!same_bytes(pieces[i].at, from, pieces[i].size)) copy_bytes(pieces[i].at, from, pieces[i].size);
    }
  }

  // After a restore: the reset path changes no byte of the control's data.
  // The cold pages are writable while the check's reset runs.
  template <typename F>
  void check(F reset_path) {
    set_protection(PROT_READ | PROT_WRITE);  // the reset writes them all: no fault for each
    whole.resize(bytes_in(data));
    uint8_t* to = whole.data();
    for (const piece& p : data) {
      copy_bytes(to, p.at, p.size);
      to += p.size;
    }
    reset_path();
    const uint8_t* was = whole.data();
    for (const piece& p : data) {
      if (!same_bytes(p.at, was, p.size)) {
        for (size_t i = 0; i < p.size; ++i) {
          if (read_byte(p.at + i) != was[i]) {
            std::fprintf(stderr, "RAM restore differs from the reset at %s+0x%zx\n", p.object.c_str(),
                         size_t(p.at + i - p.start));
            break;
          }
        }
        std::abort();
      }
      was += p.size;
    }
    set_protection(PROT_READ, true);
  }

  size_t restored_bytes() const { return copy.size(); }
  size_t hot_bytes() const { return size_t(std::min(hot_count.load(), max_hot)) * 4096; }
  size_t data_bytes() const { return bytes_in(data); }

 private:
  struct piece {
    uint8_t* at;
    size_t size;
    std::string object;  // the archive member, for messages
    uint8_t* start;      // where the object's section starts
  };
  std::vector<piece> data;    // the control's writable data, by section
  std::vector<piece> pieces;  // the parts of it on pages the reset writes
  std::vector<piece> others;  // every other section of the program
  std::vector<uint8_t> copy, whole;
  std::vector<size_t> piece_copy_at;       // where each piece lies in `copy`
  std::vector<uint32_t> page_first_piece;  // pieces of page n: [first[n], first[n+1])
  std::vector<uint8_t> page_flags;         // watched pages the reset writes
  std::vector<uint8_t> shared;             // pages shared with other data: always restored
  std::vector<uint32_t> shared_pieces;     // the pieces on them
  // Hot pages: watched pages an input has written. They stay writable and
  // are compared with the copy at every restore; the other watched pages
  // stay read-only, and the first write to one makes it hot.
  static constexpr uint32_t max_hot = 1u << 16;
  static inline uint32_t hot_pages[max_hot];
  static inline std::atomic<uint32_t> hot_count{0};
  std::vector<uint8_t> page_hot;
  static inline ram_snapshot* instance = nullptr;

  size_t page_of(const uint8_t* p) const { return (uintptr_t(p) - first_page) / 4096; }
  // The pages `chosen` picks given `protection`, in runs of neighbouring
  // pages (each call costs a flush of the address translations).
  template <typename P>
  static void protect_runs(size_t pages, P chosen, int protection) {
    for (size_t page = 0; page < pages;) {
      if (!chosen(page)) {
        ++page;
        continue;
      }
      size_t end = page;
      while (end < pages && chosen(end)) ++end;
      mprotect(reinterpret_cast<void*>(first_page + page * 4096), (end - page) * 4096, protection);
      page = end;
    }
  }
  // The watched pages (the cold ones only when `cold_only`) given `protection`.
  void set_protection(int protection, bool cold_only = false) const {
    protect_runs(
        page_flags.size(), [&](size_t page) { return page_flags[page] && !(cold_only && page_hot[page]); },
        protection);
  }
  // A write to a cold page: the page turns hot and writable. Any other
  // fault goes to the handler that was there before (the sanitizer's).
  static void on_write(int signal, siginfo_t* info, void*) {
    const uintptr_t page_at = uintptr_t(info->si_addr) & ~uintptr_t(4095);
    ram_snapshot* self = instance;
    if (self != nullptr && page_at >= first_page && page_at < last_page &&
        self->page_flags[(page_at - first_page) / 4096]) {
      const uint32_t page = uint32_t((page_at - first_page) / 4096);
      if (!self->page_hot[page]) {
        self->page_hot[page] = 1;
        const uint32_t k = hot_count.fetch_add(1, std::memory_order_acq_rel);
        if (k < max_hot) hot_pages[k] = page;
      }
      mprotect(reinterpret_cast<void*>(page_at), 4096, PROT_READ | PROT_WRITE);
      return;
    }
    sigaction(signal, &previous, nullptr);
  }

  static size_t bytes_in(const std::vector<piece>& list) {
    size_t n = 0;
    for (const piece& p : list) n += p.size;
    return n;
  }

  // Byte loops the sanitizers do not see: the sections hold the redzones
  // between globals, which must not be read through the instrumented
  // memcmp and memcpy. The stores are volatile so that the loop does not
  // become a call to the (intercepted) memcpy.
#define ZELK_UNWATCHED __attribute__((no_sanitize("address", "undefined", "coverage")))
  ZELK_UNWATCHED static uint8_t read_byte(const uint8_t* p) { return *p; }
  ZELK_UNWATCHED static bool same_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
    uint64_t diff = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t x, y;
      __builtin_memcpy_inline(&x, a + i, 8);
      __builtin_memcpy_inline(&y, b + i, 8);
      diff |= x ^ y;
    }
    for (; i < n; ++i) diff |= uint64_t(a[i] ^ b[i]);
    return diff == 0;
  }
  ZELK_UNWATCHED static void copy_bytes(uint8_t* to, const uint8_t* from, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t x;
      __builtin_memcpy_inline(&x, from + i, 8);
      *reinterpret_cast<volatile uint64_t*>(to + i) = x;
    }
    for (; i < n; ++i) *reinterpret_cast<volatile uint8_t*>(to + i) = from[i];
  }
#undef ZELK_UNWATCHED

  static std::string own_path() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) std::abort();
    path[n] = 0;
    return path;
  }

  // The sections of the control's non-host objects from the link map.
  void find_control_data() {
    const std::string exe = own_path();
    std::set<std::string> host;
    {
      std::ifstream list(exe.substr(0, exe.rfind('/') + 1) + "host_objects.txt");
      for (std::string name; std::getline(list, name);)
        if (!name.empty()) host.insert(name);
    }
    std::ifstream map(exe + ".map");
    if (!map || host.empty()) {
      std::fprintf(stderr, "ram_snapshot: no link map or host list beside %s\n", exe.c_str());
      std::abort();
    }
    uintptr_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
          *static_cast<uintptr_t*>(out) = info->dlpi_addr;
          return 1;  // the first entry is the program itself
        },
        &bias);
    const std::string archive = "libzelk_mill.a(";
    std::string line, pending;
    while (std::getline(map, line)) {
      // An input section: " .bss.name 0xADDR 0xSIZE file", or the name on a
      // line of its own and the rest on the next.
      std::string name = pending;
      pending.clear();
      std::istringstream words(line);
      if (name.empty()) {
        if (line.size() < 2 || line[0] != ' ' || line[1] == ' ' || line[1] == '*') continue;
        words >> name;
        if (!(words >> std::ws) || words.peek() == EOF) {
          pending = name;
          continue;
        }
      }
      std::string at_text, size_text, file;
      if (!(words >> at_text >> size_text >> file) || at_text.rfind("0x", 0) != 0 || size_text.rfind("0x", 0) != 0)
        continue;
      const uintptr_t at = std::stoull(at_text, nullptr, 16), size = std::stoull(size_text, nullptr, 16);
      if (at == 0 || size == 0) continue;
      const bool writable = (name.rfind(".data", 0) == 0 && name.rfind(".data.rel.ro", 0) != 0) ||
                            name.rfind(".bss", 0) == 0;
      const bool control = file.rfind(archive, 0) == 0;
      uint8_t* p = reinterpret_cast<uint8_t*>(bias + at);
      if (!writable || !control) {
        // Not the control's data (the harness, the fuzzer's counters, the
        // sanitizers): its pages are never made read-only.
        others.push_back({p, size_t(size), file, p});
        continue;
      }
      const std::string object = file.substr(archive.size(), file.size() - archive.size() - 1);
      if (host.count(object)) continue;
      data.push_back({p, size_t(size), object, p});
    }
    if (data.empty()) {
      std::fprintf(stderr, "ram_snapshot: no section of the control in %s.map (a GNU ld map is read)\n", exe.c_str());
      std::abort();
    }
  }

  // --- the pages the reset path writes ---
  static inline uintptr_t first_page = 0, last_page = 0;  // [first, last)
  static inline std::vector<uint8_t>* written = nullptr;  // one flag per page
  static inline struct sigaction previous {};

  static void on_fault(int signal, siginfo_t* info, void* context) {
    const uintptr_t page = uintptr_t(info->si_addr) & ~uintptr_t(4095);
    if (page >= first_page && page < last_page && written != nullptr) {
      (*written)[(page - first_page) / 4096] = 1;
      mprotect(reinterpret_cast<void*>(page), 4096, PROT_READ | PROT_WRITE);
      return;
    }
    // Not ours: the fault goes to the handler that was there before.
    sigaction(signal, &previous, nullptr);
    (void)context;
  }

  template <typename F>
  void find_written_pages(F reset_path) {
    first_page = UINTPTR_MAX;
    last_page = 0;
    for (const piece& p : data) {
      first_page = std::min(first_page, uintptr_t(p.at) & ~uintptr_t(4095));
      last_page = std::max(last_page, (uintptr_t(p.at) + p.size + 4095) & ~uintptr_t(4095));
    }
    std::vector<uint8_t> flags((last_page - first_page) / 4096, 0);
    std::vector<uint8_t> ours(flags.size(), 0);
    for (const piece& p : data)
      for (uintptr_t page = uintptr_t(p.at) & ~uintptr_t(4095); page < uintptr_t(p.at) + p.size; page += 4096)
        ours[(page - first_page) / 4096] = 1;
    // Pages shared with anything else are not watched: they go back whole
    // after every input.
    shared.assign(ours.size(), 0);
    for (const piece& p : others) {
      const uintptr_t from = std::max(uintptr_t(p.at) & ~uintptr_t(4095), first_page);
      const uintptr_t to = std::min(uintptr_t(p.at) + p.size, last_page);
      for (uintptr_t page = from; page < to; page += 4096) shared[(page - first_page) / 4096] = 1;
    }
    for (size_t i = 0; i < ours.size(); ++i)
      if (shared[i]) ours[i] = 0;
    written = &flags;
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous);
    protect_runs(ours.size(), [&](size_t page) { return ours[page] != 0; }, PROT_READ);
    reset_path();
    protect_runs(ours.size(), [&](size_t page) { return ours[page] != 0; }, PROT_READ | PROT_WRITE);
    sigaction(SIGSEGV, &previous, nullptr);
    written = nullptr;
    for (size_t i = 0; i < flags.size(); ++i)
      if (shared[i]) flags[i] = 1;  // the reset path may write them: kept, unwatched
    page_flags = flags;
    for (size_t i = 0; i < flags.size(); ++i)
      if (shared[i]) page_flags[i] = 0;
    // The control's data on the written pages, in pieces of at most a page.
    for (const piece& p : data) {
      uint8_t* at = p.at;
      uint8_t* const end = p.at + p.size;
      while (at < end) {
        const uintptr_t page = uintptr_t(at) & ~uintptr_t(4095);
        uint8_t* const next = std::min(end, reinterpret_cast<uint8_t*>(page + 4096));
        if (flags[(page - first_page) / 4096]) pieces.push_back({at, size_t(next - at), p.object, p.start});
        at = next;
      }
    }
  }
};

}  // namespace fuzz
