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
#include <unistd.h>
#include <vector>

#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"

namespace {

// The headless back end on the virtual clock, as every case here runs.
bool start_virtual_clock() {
  platform::run_options options;
  options.headless = true;
  options.virtual_clock = true;
  return platform::init(options, platform::host_callbacks{});
}

// Three threads on the clock: one sleeps 1 ms at a time, one 2 ms, one sleeps
// on a word up to 7 ms and is woken by the 2 ms thread at 12 ms past each
// 20 ms. Each notes the virtual times it woke at; the driver moves the clock
// 20 ms at a time. Returns 0 when everything came out as stepped by hand.
int run_three_sleepers() {
  if (!start_virtual_clock()) return 10;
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

// A thread hands its 3 ms beat to the clock while another sleeps 2 ms at a
// time and a third sleeps on a word the beat wakes at 30 ms. The beat runs at
// exactly its times, on whichever thread moved the clock, while the others
// sleep; it hands the loop back at 60 ms, and the thread's own loop sleeps
// from there. A release hands back a beat still running on the clock.
std::atomic<int> beat_calls{0};
std::vector<uint64_t> beats;
std::atomic<uint32_t> beat_word{0};
std::atomic<int> running_beside_beat{0};

uint32_t beat_step() {
  if (running_beside_beat.load() != 0) std::_Exit(30);  // another thread ran during the step
  const uint64_t now = platform::now_ms();
  beats.push_back(now);
  if (now == 30) platform::wake_word(&beat_word);
  return now >= 60 ? 0 : 3;
}

uint32_t endless_beat() {
  beat_calls.fetch_add(1);
  return 1;
}

int run_handed_beat() {
  if (!start_virtual_clock()) return 10;
  std::vector<uint64_t> twos, worded, after;
  bool handed_back_first = false, handed_back_second = false;
  auto beat = [&] {
    platform::thread_enter_clock();
    handed_back_first = platform::run_steps_on_clock(beat_step, 3);
    while (platform::now_ms() < 80) {
      platform::sleep_ms(5);
      after.push_back(platform::now_ms());
    }
    handed_back_second = platform::run_steps_on_clock(endless_beat, 1);
    platform::thread_leave_clock();
  };
  auto twice = [&] {
    platform::thread_enter_clock();
    while (platform::now_ms() < 100) {
      running_beside_beat.fetch_add(1);
      twos.push_back(platform::now_ms());
      running_beside_beat.fetch_sub(1);
      platform::sleep_ms(2);
    }
    platform::thread_leave_clock();
  };
  auto worded_sleeper = [&] {
    platform::thread_enter_clock();
    platform::sleep_until_woken(&beat_word, beat_word.load(), 1000);
    worded.push_back(platform::now_ms());
    platform::thread_leave_clock();
  };
  for (int i = 0; i < 3; ++i) platform::reserve_clock_thread();
  std::thread a(beat), b(twice), c(worded_sleeper);
  for (int t = 0; t < 120; t += 10)
    if (!platform::advance_virtual_clock(10)) return 11;
  const int calls_before_release = beat_calls.load();
  platform::release_clock();
  a.join();
  b.join();
  c.join();
  std::vector<uint64_t> want_beats, want_after{65, 70, 75, 80};
  for (uint64_t t = 3; t <= 60; t += 3) want_beats.push_back(t);
  if (beats != want_beats) return 12;
  if (!handed_back_first || !handed_back_second) return 13;
  if (after != want_after) return 14;
  if (worded != std::vector<uint64_t>{30}) return 15;
  if (twos.size() != 50 || twos.back() != 98) return 16;
  if (calls_before_release != 40) return 17;  // 81 .. 120
  return 0;
}

TEST(VirtualClock, AHandedBeatRunsAtItsTimesWhileTheOthersSleepUntilHandedBack) {
  EXPECT_EXIT(std::exit(run_handed_beat()), ::testing::ExitedWithCode(0), "");
}

// An idle server hands its 5 ms look to the clock with its command word: a
// command posted at any time is taken at that time, not at the next look.
std::atomic<uint32_t> command_word{0};
std::atomic<int> commands_waiting{0};

uint32_t idle_look() { return commands_waiting.load() != 0 ? 0 : 5; }

int run_worded_beat() {
  if (!start_virtual_clock()) return 10;
  const std::vector<uint64_t> post_times{3, 4, 11, 12, 13, 27, 41};
  std::vector<uint64_t> taken;
  std::atomic<bool> stop{false};
  auto server = [&] {
    platform::thread_enter_clock();
    while (!stop.load()) {
      const uint32_t seen = command_word.load();
      if (commands_waiting.load() != 0) {
        commands_waiting.fetch_sub(1);
        taken.push_back(platform::now_ms());
        continue;
      }
      if (!platform::run_steps_on_clock(idle_look, 5, &command_word, seen)) platform::sleep_ms(5);
    }
    platform::thread_leave_clock();
  };
  auto poster = [&] {
    platform::thread_enter_clock();
    for (uint64_t t : post_times) {
      while (platform::now_ms() < t) platform::sleep_ms(1);
      commands_waiting.fetch_add(1);
      platform::wake_word(&command_word);
    }
    while (platform::now_ms() < 60) platform::sleep_ms(1);
    stop.store(true);
    platform::wake_word(&command_word);
    platform::thread_leave_clock();
  };
  for (int i = 0; i < 2; ++i) platform::reserve_clock_thread();
  std::thread a(server), b(poster);
  for (int t = 0; t < 80; t += 10)
    if (!platform::advance_virtual_clock(10)) return 11;
  platform::release_clock();
  a.join();
  b.join();
  if (taken != post_times) return 12;
  return 0;
}

TEST(VirtualClock, AWordWakesAHandedBeatAtTheTimeOfTheWake) {
  EXPECT_EXIT(std::exit(run_worded_beat()), ::testing::ExitedWithCode(0), "");
}

// Four threads wake a word every millisecond while a fifth sleeps on it again
// and again: a wake made just before the sleeper looks at the word can reach
// its next sleep and take the word's sleeper bit. The sleep must go on and
// end at the next wake, every millisecond, never lost (a lost one leaves the
// sleeper asleep for good: the alarm ends the case).
int run_crowded_word() {
  alarm(60);
  if (!start_virtual_clock()) return 10;
  constexpr uint64_t end = 20000;
  std::atomic<uint32_t> word{0};
  std::vector<uint64_t> woken;
  auto waker = [&] {
    platform::thread_enter_clock();
    while (platform::now_ms() < end) {
      platform::sleep_ms(1);
      platform::wake_word(&word);
    }
    platform::thread_leave_clock();
  };
  auto sleeper = [&] {
    platform::thread_enter_clock();
    while (platform::now_ms() < end) {
      platform::sleep_until_woken(&word, word.load(), 1000);
      if (woken.empty() || woken.back() != platform::now_ms()) woken.push_back(platform::now_ms());
    }
    platform::thread_leave_clock();
  };
  for (int i = 0; i < 5; ++i) platform::reserve_clock_thread();
  std::thread a(waker), b(waker), d(waker), e(waker), c(sleeper);
  bool settled = true;
  for (uint64_t t = 0; t < end; t += 20) settled = platform::advance_virtual_clock(20) && settled;
  platform::release_clock();
  a.join();
  b.join();
  d.join();
  e.join();
  c.join();
  if (!settled) return 11;
  while (!woken.empty() && woken.back() > end) woken.pop_back();
  if (woken.size() != end) return 12;  // once at every millisecond, 1 .. end
  return 0;
}

TEST(VirtualClock, ASleepOnAWordWokenFromFourThreadsEndsAtEveryWake) {
  EXPECT_EXIT(std::exit(run_crowded_word()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
