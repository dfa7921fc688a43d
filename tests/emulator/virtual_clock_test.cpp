// The virtual clock's steps: time moves to the earliest wake of the
// registered sleepers, never past the driver's target, and each sleeper runs
// at exactly its own wake times, whether the driver or the last thread to
// fall asleep takes the step. Each case runs in a child process, since the
// clock is the whole program's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"

namespace {

// Three threads on the clock: one sleeps 1 ms at a time, one 2 ms, one sleeps
// on a word up to 7 ms and is woken by the 2 ms thread at 12 ms past each
// 20 ms. Each notes the virtual times it woke at; the driver moves the clock
// 20 ms at a time. Returns 0 when everything came out as stepped by hand.
int run_three_sleepers() {
  platform::run_options options;
  options.headless = true;
  options.virtual_clock = true;
  platform::host_callbacks callbacks;
  if (!platform::init(options, callbacks)) return 10;
  constexpr uint64_t end = 400;
  std::atomic<uint32_t> word{0};
  std::vector<uint64_t> ones, twos, worded;
  auto worker = [&](int kind) {
    platform::thread_enter_clock();
    while (platform::now_ms() < end) {
      if (kind == 1) {
        platform::sleep_ms(1);
        ones.push_back(platform::now_ms());
      } else if (kind == 2) {
        platform::sleep_ms(2);
        twos.push_back(platform::now_ms());
        if (twos.back() % 20 == 12) platform::wake_word(&word);
      } else {
        platform::sleep_until_woken(&word, word.load(), 7);
        worded.push_back(platform::now_ms());
      }
    }
    platform::thread_leave_clock();
  };
  for (int i = 0; i < 3; ++i) platform::reserve_clock_thread();
  std::thread a(worker, 1), b(worker, 2), c(worker, 3);
  bool settled = true;
  for (uint64_t t = 0; t < end; t += 20) {
    settled = platform::advance_virtual_clock(20) && settled;
    if (platform::now_ms() != t + 20) return 11;  // each advance ends at its target
  }
  // The worded thread's last sleep ends past the driver's last step.
  platform::release_clock();
  a.join();
  b.join();
  c.join();
  if (!settled) return 12;
  std::vector<uint64_t> want_ones, want_twos, want_worded{7};
  for (uint64_t t = 1; t <= end; ++t) want_ones.push_back(t);
  for (uint64_t t = 2; t <= end; t += 2) want_twos.push_back(t);
  // 7 ms sleeps, cut short at 12 past each 20: 7, 12, 19, 26, 32, 39, 46, 52 ...
  for (uint64_t t = 0; t < end; t += 20)
    for (uint64_t k : {12, 19, 26})
      if (t + k < end) want_worded.push_back(t + k);
  while (!worded.empty() && worded.back() >= end) worded.pop_back();
  if (ones != want_ones) return 13;
  if (twos != want_twos) return 14;
  if (worded != want_worded) return 15;
  return 0;
}

TEST(VirtualClock, SleepersWakeAtTheirOwnTimesAndTimeStopsAtTheTarget) {
  EXPECT_EXIT(std::exit(run_three_sleepers()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
