// The benchmark's counters and the stats file (see run_stats.h). The file is
// written at the first composed screen (CNC thread), on the key script's
// `stats` command (UI thread) and at exit; a mutex keeps the lines whole.
#include "emulator/run_stats.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "emulator/platform/platform.h"
#include "emulator/tick_count.h"
#include "screen/screen_pass.h"

std::atomic<uint64_t> screen_drawn_pixels{0};
std::atomic<int64_t> first_screen_ms{-1};

static const auto program_start = std::chrono::steady_clock::now();
static std::mutex stats_mutex;
static std::string stats_path;

int64_t run_time_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - program_start)
      .count();
}

void set_run_stats_file(const std::string& path) {
  std::lock_guard<std::mutex> lock(stats_mutex);
  stats_path = path;
}

void write_run_stats(const char* label) {
  std::lock_guard<std::mutex> lock(stats_mutex);
  if (stats_path.empty()) return;
  FILE* f = std::fopen(stats_path.c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%s ms=%lld first_screen_ms=%lld drawn_px=%llu frames=%llu ticks=%d\n", label,
               (long long)run_time_ms(), (long long)first_screen_ms.load(),
               (unsigned long long)screen_drawn_pixels.load(), (unsigned long long)platform::presented_frames(),
               int(tick_count.load(std::memory_order_relaxed)));
  std::fclose(f);
}

void note_screen_composed() {
  if (first_screen_ms.load(std::memory_order_relaxed) >= 0 || !screen_pass_started) return;
  first_screen_ms.store(run_time_ms());
  write_run_stats("first-screen");
}
